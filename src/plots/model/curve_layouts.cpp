#include "plots/model/curve_layouts.h"

#include <cmath>

#include "core/substances.h"

namespace zor {

std::optional<PropertyPlotCode> PropertyPlotCodeOf(const PlotCurve& c) {
  if (c.TableNo >= 0 || c.TableNo < -79) return std::nullopt;
  const int code = -c.TableNo;
  PropertyPlotCode p{code / 10, code % 10};
  if (p.Diagram < 1 || p.Diagram > 7) return std::nullopt;
  return p;
}

int CheckedSubstanceNo(const PlotSettings& s) {
  if (s.SubstanceNo <= 0) return 0;
  return static_cast<size_t>(s.SubstanceNo) < SubstanceTable().size() ? s.SubstanceNo : 0;
}

std::optional<BandedGrid> BandedGridOf(const PlotCurve& c) {
  if (c.PlotType != static_cast<uint8_t>(PlotKind::BandedPlot)) return std::nullopt;
  if (c.X.size() < 4 || c.Y.size() < 7) return std::nullopt;
  const double nx = std::round(c.X[0]), ny = std::round(c.Y[0]);
  if (!(nx >= 1) || !(ny >= 1) || nx > kMaxPlotPoints || ny > kMaxPlotPoints) return std::nullopt;
  // The heights: (nx + 1) rows of nx + 1 values from element 4.
  const double needed = 3 + (nx + 1) * (nx + 1);
  if (needed > static_cast<double>(c.X.size())) return std::nullopt;
  BandedGrid g;
  g.nx = static_cast<int>(nx);
  g.ny = static_cast<int>(ny);
  g.X0 = c.X[1];
  g.X1 = c.X[2];
  g.Y0 = c.Y[1];
  g.Y1 = c.Y[2];
  g.Lmin = c.Y[3];
  g.Lmax = c.Y[4];
  g.dL = c.Y[5];
  g.Rainbow = c.Y[6] > 0.1;
  return g;
}

std::optional<double> BandedZ(const PlotCurve& c, const BandedGrid& g, int i, int j) {
  if (i < 0 || j < 0 || i > g.nx || j > g.nx) return std::nullopt;
  const size_t at = 3 + static_cast<size_t>(g.nx + 1) * static_cast<size_t>(i) + static_cast<size_t>(j);
  if (at >= c.X.size()) return std::nullopt;
  return c.X[at];
}

}  // namespace zor
