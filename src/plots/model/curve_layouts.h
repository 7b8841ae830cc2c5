// Values that curves of special plots carry inside their ordinary fields,
// read through checks: a document may hold anything there, and every value
// later used as an index answers "not set" (nullopt or 0) when out of range.
#pragma once
#include <optional>

#include "plots/model/plot_records.h"

namespace zor {

// Property plots: a negative TableNo whose tens digit names the diagram
// (1 TS, 2 TV, 3 PV, 4 PH, 5 psychrometric chart, 6 HS, 7 TH) and whose
// units digit the kind of curve (1 the first saturation branch, 3 and up
// isolines; -59 the exchanged-axes psychrometric chart).
struct PropertyPlotCode {
  int Diagram = 0;
  int CurveKind = 0;
};
std::optional<PropertyPlotCode> PropertyPlotCodeOf(const PlotCurve& c);

// The substance of a property plot tab; 0 when none or not a known number.
int CheckedSubstanceNo(const PlotSettings& s);

// The grid block of a banded curve: nx x ny cells between the first and last
// grid lines, heights Z(i, j) for i, j = 0..nx (the block is square), and the
// contour levels.
struct BandedGrid {
  int nx = 0, ny = 0;
  double X0 = 0, X1 = 0, Y0 = 0, Y1 = 0;
  double Lmin = 0, Lmax = 0, dL = 0;
  bool Rainbow = false;
};
// nullopt when the curve is not banded or its arrays cannot hold the grid.
std::optional<BandedGrid> BandedGridOf(const PlotCurve& c);
// Z(i, j) of a checked grid; nullopt out of range.
std::optional<double> BandedZ(const PlotCurve& c, const BandedGrid& g, int i, int j);

// The square grid of a 3-D surface curve: n cells along X and Y, node
// heights in X elements 21.. and colour values in Y elements 21.. (both as
// fractions 0..1), the axis ranges in elements 2..4.
struct Surface3D {
  int n = 0;
  double XMin = 0, XMax = 0, YMin = 0, YMax = 0, ZMin = 0, ZMax = 0, ZInterval = 0;
  bool Legend = false;
};
std::optional<Surface3D> Surface3DOf(const PlotCurve& c);
// Height and colour fraction of node (i, j); nullopt out of range.
std::optional<double> SurfaceHeight(const PlotCurve& c, const Surface3D& s, int i, int j);
std::optional<double> SurfaceColor(const PlotCurve& c, const Surface3D& s, int i, int j);

// A 3-D point set (a Plot3D curve with YScale 2): m points after the 20
// leading elements, x and y in the X and Y arrays, z after the x values.
struct Point3D {
  double X = 0, Y = 0, Z = 0;
};
int PointSet3DCount(const PlotCurve& c);  // 0 when not a point set
std::optional<Point3D> PointSet3DPoint(const PlotCurve& c, int k);  // k from 0

}  // namespace zor
