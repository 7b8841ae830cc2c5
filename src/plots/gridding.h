// Turning scattered X-Y-Z samples into a regular grid of Z values, and the
// grid into the curves of an X-Y-Z plot: contour segments of one level, the
// single curve of a colour-band or gradient plot, a 3-D surface and a 3-D
// point set. Everything here works on plain arrays and knows no dialog or
// table; the X-Y-Z plot setup model (plots/dialogs/contour_setup.h) gathers
// the samples and writes the curves into the plot.
//
// Grids are square: n intervals along X and Y (n <= 100), node (i, j) at
// x = XMin + i/n (XMax - XMin), y = YMin + j/n (YMax - YMin), stored at
// i (n + 1) + j.
//
// Long loops report progress (0..100) through a ProgressHost and poll its
// AbortRequested at fixed points: every tenth row or column of the radial
// basis decomposition and back substitution, every grid column of both grid
// evaluations. All on the calling thread.
#pragma once
#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "plots/model/plot_records.h"

namespace zor {

class ProgressHost;

inline constexpr int kMaxGridIntervals = 100;
// Fewest samples a gridded plot is made from (after thinning; 2-D table data
// need more cells than this less one).
inline constexpr int kMinContourSamples = 20;

// Sample points; C (the colour values) is empty or as long as X.
struct SamplePoints {
  std::vector<double> X, Y, Z, C;
  int Count() const { return static_cast<int>(X.size()); }
  bool HasColor() const { return !C.empty(); }
};

// The plotting rectangle of the grid.
struct GridRect {
  double XMin = 0, XMax = 1, YMin = 0, YMax = 1;
};

struct ZGrid {
  int N = 0;
  std::vector<double> Z;  // (N + 1)^2 values
  std::vector<double> C;  // colour values 0..1, empty when there is no colour grid
  void Resize(int n, bool withColor);
  size_t Index(int i, int j) const { return static_cast<size_t>(i) * static_cast<size_t>(N + 1) + static_cast<size_t>(j); }
  double At(int i, int j) const { return Z[Index(i, j)]; }
};

// How a gridding ended.
enum class GridOutcome { Done, Aborted, Singular, NoMemory };

// Points at the same (X, Y) become one point with the mean Z and mean colour,
// kept at the place of the first of them: equal rows would make the radial
// basis system singular. Answers the number of points merged away.
int MergeCoincidentPoints(SamplePoints& s);

// Thins dense data to at most one point per cell of a t x t table
// (t = min(nGrid, 100)); applies only when there are at least t^2 - 6
// points. A point outside the rectangle is dropped; one exactly on an upper
// limit goes into the last cell. The kept points are ordered by X cell, then
// Y cell. Answers false when thinning applied and fewer than 20 points remain.
bool ThinScatteredPoints(SamplePoints& s, const GridRect& r, int nGrid);

// The colour values normalised to 0..1 over lo..hi; every value 0.5 when the
// range is empty.
void NormaliseColors(std::vector<double>& c, double lo, double hi);

// The multiquadric radial basis interpolant through all samples (shape
// constant sigma), solved by Crout LU decomposition with implicit partial
// pivoting, evaluated at every node; with a colour grid wanted (grid.C sized)
// the colour values are interpolated too. The samples' X and Y are
// normalised to 0..1 in place. NoMemory carries the failed size in
// `failedSize` (a text for the message).
GridOutcome GridByRadialBasis(SamplePoints& s, const GridRect& r, double sigma, ZGrid& grid, ProgressHost* progress,
                              std::string* failedSize = nullptr);

// At every node a weighted least-squares quadratic in x and y through the
// nearest max(25, 3n/2) samples inside the rectangle (weights 1/(d^2 + 1)),
// solved by Gauss-Jordan elimination with full pivoting.
GridOutcome GridByBiquadratic(const SamplePoints& s, const GridRect& r, ZGrid& grid, ProgressHost* progress);

// Samples that lie on a rectangular grid (every pair of their distinct X and
// Y values present once, at least 2 of each) are their own surface: the node
// values come from the bilinear surface through them, so contours pass
// through the samples as they stand. Nodes outside the samples' range hold
// kNotSet (no contour is traced there). False, and the grid unchanged, when
// the samples are scattered.
bool GridFromRectangularSamples(const SamplePoints& s, const GridRect& r, ZGrid& grid);

// The contour levels first, first + interval, ... up to last: n levels, n as
// |round((last - first) / interval + 1)| less any level beyond last. Each
// level is computed from its index, so rounding never drops the last one.
std::vector<double> ContourLevels(double first, double last, double interval);
// The count that limits the levels a dialog accepts.
int ContourLevelCount(double first, double last, double interval);

// The segments where the grid crosses `level`, two points per segment, in
// data units, from the two triangles of every cell.
void TraceContourLevel(const ZGrid& g, const GridRect& r, double level, std::vector<double>& xs,
                       std::vector<double>& ys);

// The band settings of a colour-band or gradient curve that an update keeps.
struct BandedSettings {
  double First = 0, Last = 1, Interval = 0.1;
  bool Gradient = false;
  std::array<int, 4> AxisVar{};  // X, Y, Z (-99 for 2-D table data) and colour columns
};
// Fills a colour-band or gradient curve: NPts = (n + 1)^2 + 3. With `keep`
// (an update) the full-spectrum flag, the magnitude of the gradient setting
// and settings 13..16 of the curve stay.
void BuildBandedCurve(PlotCurve& c, const ZGrid& g, const GridRect& r, const BandedSettings& b, bool keep);

// Fills a 3-D surface curve: NPts = (n + 1)^2 + 20, node heights normalised
// over zMin..zMax, colours from the colour grid when `ownColor`, else the
// heights again. colorLo..colorHi is the colour variable's range.
struct Surface3DSettings {
  double ZMin = 0, ZMax = 1, ZInterval = 0.1;
  bool Legend = true;
  bool OwnColor = false;
  double ColorLo = 0, ColorHi = 1;
};
void BuildSurfaceCurve(PlotCurve& c, const ZGrid& g, const GridRect& r, const Surface3DSettings& s);

// Fills a 3-D point curve with the samples whose three values lie within
// the limits (each scaled to -1..1): NPts = 20 + 2m.
struct Box3D {
  double XMin = 0, XMax = 1, YMin = 0, YMax = 1, ZMin = 0, ZMax = 1;
};
void BuildPointsCurve(PlotCurve& c, const SamplePoints& s, const Box3D& box, const Surface3DSettings& z);

}  // namespace zor
