/*
 * Turns the loosely filled arrays of special plot curves into small checked records. Callers first
 * ask for a record or a point count, which tests the curve's type and whether its arrays are long
 * enough, and then read single values by index. The readers test the index again, so a record kept
 * while the curve's arrays shrink still cannot lead to a read beyond them. Nothing is written back
 * to the curve.
 */
#include "plots/model/curve_layouts.h"

#include <algorithm>
#include <cmath>

#include "core/substances.h"

namespace zor {

// -43 gives diagram 4 and kind 3. Numbers from -1 to -9 pass the first test but give diagram 0,
// which the second one turns away.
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
  // Written as !(nx >= 1) so that NaN fails too. The upper bound keeps the later casts to int in
  // range.
  if (!(nx >= 1) || !(ny >= 1) || nx > kMaxPlotPoints || ny > kMaxPlotPoints) return std::nullopt;
  // The heights: (nx + 1) rows of nx + 1 values from element 4.
  const double needed = 3 + (nx + 1) * (nx + 1);
  // For nx = 50 this asks for 3 + 51 * 51 = 2604 elements.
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
  // Rows follow i: Z(7, 12) with nx = 50 lies at 3 + 51 * 7 + 12 = 372.
  const size_t at = 3 + static_cast<size_t>(g.nx + 1) * static_cast<size_t>(i) + static_cast<size_t>(j);
  if (at >= c.X.size()) return std::nullopt;
  return c.X[at];
}

namespace {
constexpr size_t kLead3D = 20;  // leading elements of a 3-D curve's arrays
bool Is3D(const PlotCurve& c) { return c.PlotType == static_cast<uint8_t>(PlotKind::Plot3D); }

std::optional<size_t> NodeIndex(const Surface3D& s, int i, int j) {
  if (i < 0 || j < 0 || i > s.n || j > s.n) return std::nullopt;
  return kLead3D + static_cast<size_t>(i) * static_cast<size_t>(s.n + 1) + static_cast<size_t>(j);
}
}  // namespace

std::optional<Surface3D> Surface3DOf(const PlotCurve& c) {
  if (!Is3D(c) || c.YScale == 2) return std::nullopt;
  if (c.X.size() < kLead3D || c.Y.size() < kLead3D) return std::nullopt;
  const double n = std::round(c.X[0]);
  if (!(n >= 1) || n > 1000) return std::nullopt;
  const double nodes = (n + 1) * (n + 1);
  // Heights in X and colours in Y share the same indexes, so the shorter array decides.
  if (kLead3D + nodes > static_cast<double>(std::min(c.X.size(), c.Y.size()))) return std::nullopt;
  Surface3D s;
  s.n = static_cast<int>(n);
  s.XMin = c.X[1];
  s.XMax = c.X[2];
  s.YMin = c.Y[1];
  s.YMax = c.Y[2];
  s.ZMin = c.X[3];
  s.ZMax = c.Y[3];
  s.Legend = c.X[4] == 1;
  s.ZInterval = c.Y[4];
  return s;
}

std::optional<double> SurfaceHeight(const PlotCurve& c, const Surface3D& s, int i, int j) {
  auto k = NodeIndex(s, i, j);
  if (!k || *k >= c.X.size()) return std::nullopt;
  return c.X[*k];
}

std::optional<double> SurfaceColor(const PlotCurve& c, const Surface3D& s, int i, int j) {
  auto k = NodeIndex(s, i, j);
  if (!k || *k >= c.Y.size()) return std::nullopt;
  return c.Y[*k];
}

int PointSet3DCount(const PlotCurve& c) {
  if (!Is3D(c) || c.YScale != 2 || c.NPts <= static_cast<int>(kLead3D)) return 0;
  // NPts counts the leading elements and two values per point: 26 gives 3 points, which need 26
  // elements in X but 23 in Y.
  const size_t m = static_cast<size_t>(c.NPts - static_cast<int>(kLead3D)) / 2;
  // x and z in the X array, y in the Y array.
  if (kLead3D + 2 * m > c.X.size() || kLead3D + m > c.Y.size()) return 0;
  return static_cast<int>(m);
}

std::optional<Point3D> PointSet3DPoint(const PlotCurve& c, int k) {
  const int m = PointSet3DCount(c);
  if (k < 0 || k >= m) return std::nullopt;
  const size_t i = kLead3D + static_cast<size_t>(k);
  // With three points, x fills X[20] to X[22] and the z of point 0 is X[23].
  return Point3D{c.X[i], c.Y[i], c.X[i + static_cast<size_t>(m)]};
}

}  // namespace zor
