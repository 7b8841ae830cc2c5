/*
 * Fits a plot tab's contents to a new plot rectangle and shifts a whole plot. ApplyPlotRect reads
 * the old rectangle from H0, VMax, HMax and V0, maps texts and unlocked objects through MapCoord,
 * rescales curve symbols, then stores the new rectangle both in PlotClipRect and in those four
 * fields. MovePlotItems runs last, when the plot or a text would start left of 0, and keeps both
 * copies of the rectangle equal. Coordinates are rounded and saturated to the 16 bits of the
 * records.
 */
#include "plots/tools/plot_resize.h"

#include <algorithm>
#include <cmath>

#include "plots/tools/plot_tools.h"

namespace zor {

namespace {

int16_t Sat16(double v) { return static_cast<int16_t>(std::clamp(std::nearbyint(v), -32768.0, 32767.0)); }

// Maps one coordinate from [o0, o1] to [n0, n1]; a degenerate old extent
// leaves it where it is.
double MapCoord(double v, double o0, double o1, double n0, double n1) {
  if (o1 == o0) return v;
  // With [100, 300] mapped to [100, 500], 150 lies a quarter of the way along and becomes 200.
  return n0 + (n1 - n0) * (v - o0) / (o1 - o0);
}

}  // namespace

void MovePlotItems(PlotTab& tab, int dx, int dy) {
  for (PlotText& t : tab.Texts) {
    t.theRect.Left = Sat16(t.theRect.Left + dx);
    t.theRect.Right = Sat16(t.theRect.Right + dx);
    t.theRect.Top = Sat16(t.theRect.Top + dy);
    t.theRect.Bottom = Sat16(t.theRect.Bottom + dy);
  }
  for (PlotObject& o : tab.Objects) OffsetPlotObject(o, dx, dy);
  SmallRect& r = tab.Settings.PlotClipRect;
  r = {Sat16(r.Left + dx), Sat16(r.Top + dy), Sat16(r.Right + dx), Sat16(r.Bottom + dy)};
  tab.H0 = r.Left, tab.VMax = r.Top, tab.HMax = r.Right, tab.V0 = r.Bottom;
}

void ApplyPlotRect(PlotTab& tab, SmallRect n, bool keepTextSizes) {
  const SmallRect o{tab.H0, tab.VMax, tab.HMax, tab.V0};
  const double oldArea = static_cast<double>(o.Right - o.Left) * (o.Bottom - o.Top);
  const double newArea = static_cast<double>(n.Right - n.Left) * (n.Bottom - n.Top);
  // The square root turns an area ratio into a length factor: 200 x 100 to 400 x 200 gives
  // sqrt(80000 / 20000) = 2, so a size of 12 becomes 24.
  const double f = oldArea > 0 && newArea > 0 ? std::sqrt(newArea / oldArea) : 1.0;
  auto mx = [&](double x) { return MapCoord(x, o.Left, o.Right, n.Left, n.Right); };
  auto my = [&](double y) { return MapCoord(y, o.Top, o.Bottom, n.Top, n.Bottom); };

  if (!keepTextSizes)
    for (int16_t& s : tab.Settings.AxisSizeNo) s = Sat16(s * f);
  for (PlotText& t : tab.Texts) {
    const int16_t left = Sat16(mx(t.theRect.Left)), top = Sat16(my(t.theRect.Top));
    t.theRect.Left = left;
    t.theRect.Top = top;
    if (!keepTextSizes) t.SizeNo = Sat16(t.SizeNo * f);
    // Measured again when drawn.
    t.theRect.Right = 999;
    t.theRect.Bottom = 999;
  }
  for (PlotObject& ob : tab.Objects) {
    if (ob.Locked) continue;
    const auto kind = static_cast<PlotObjectKind>(ob.ObjectType);
    auto mapRect = [&] {
      ob.theRect = {Sat16(mx(ob.theRect.Left)), Sat16(my(ob.theRect.Top)), Sat16(mx(ob.theRect.Right)),
                    Sat16(my(ob.theRect.Bottom))};
    };
    switch (kind) {
      case PlotObjectKind::Line:
        mapRect();
        if (oldArea != 0) {
          const double c = std::nearbyint(std::sqrt(std::fabs(newArea / oldArea)) * ob.Curvature);
          // Held to 1..10: at four times the area a curvature of 3 becomes 6, and 6 stops at 10.
          ob.Curvature = static_cast<int16_t>(std::clamp(c, 1.0, 10.0));
        }
        break;
      case PlotObjectKind::Box:
      case PlotObjectKind::Circle:
      case PlotObjectKind::Meta: mapRect(); break;
      case PlotObjectKind::PolyLine: {
        std::vector<PixelPoint> pts = PolylineVertices(ob);
        for (PixelPoint& p : pts) p = {Sat16(mx(p.x)), Sat16(my(p.y))};
        SetPolylineVertices(ob, pts);
        // Hit tests and selection frames use the bounds: they follow the points.
        UpdatePolylineBounds(ob);
        break;
      }
      default: break;
    }
  }
  const double ow = o.Right - o.Left, oh = o.Bottom - o.Top;
  if (ow != 0 && oh != 0) {
    // A product below zero, from one flipped axis, gives NaN here, which the test below rejects so
    // that symbols keep their size.
    const double s = std::sqrt(((n.Right - n.Left) / ow) * ((n.Bottom - n.Top) / oh));
    if (std::isfinite(s) && s > 0)
      for (PlotCurve& c : tab.Curves)
        c.SymbolSize = static_cast<int16_t>(std::clamp(std::nearbyint(s * c.SymbolSize), 4.0, 18.0));
  }
  // Stored before the move below, which shifts PlotClipRect and derives the four edge fields from
  // it.
  tab.Settings.PlotClipRect = n;
  tab.H0 = n.Left, tab.VMax = n.Top, tab.HMax = n.Right, tab.V0 = n.Bottom;
  tab.oldRight = n.Right;
  tab.oldBottom = n.Bottom;
  int left = n.Left;
  for (const PlotText& t : tab.Texts) left = std::min<int>(left, std::min(t.theRect.Left, t.theRect.Right));
  if (left < 0) MovePlotItems(tab, -left, 0);
}

}  // namespace zor
