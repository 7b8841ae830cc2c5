/*
 * Carries the contents of a plot tab along when its rectangle is resized or moved, and turns an
 * axis edge drag into new curve limits. PlotClipRect holds the rectangle; H0, HMax, V0 and VMax
 * mirror it and must be refreshed after it changes. FinishResize runs a whole resize: it stores
 * the new corner first, because the mapping functions read the new rectangle from the tab and get
 * the old one as an argument, then maps texts, objects and symbols and shifts the plot if needed.
 */
#include "plots/window/keep_on_data.h"

#include <algorithm>
#include <cmath>

#include "core/arith.h"
#include "plots/model/plot_math.h"
#include "plots/window/plot_geometry.h"

namespace zor {

namespace {
// V0 takes the bottom and VMax the top, so in an upright rectangle VMax - V0 is negative while
// HMax - H0 is positive.
void SetRectFromClip(PlotTab& tab) {
  const SmallRect& r = tab.Settings.PlotClipRect;
  tab.H0 = r.Left;
  tab.VMax = r.Top;
  tab.HMax = r.Right;
  tab.V0 = r.Bottom;
}
}  // namespace

double ResizeLengthFactor(const PlotTab& tab) {
  const SmallRect& r = tab.Settings.PlotClipRect;
  const double a = static_cast<double>(r.Right - r.Left) * (r.Bottom - r.Top);
  const double a0 = static_cast<double>(tab.oldRight - r.Left) * (tab.oldBottom - r.Top);
  // Going from 200 x 100 to 400 x 200 gives sqrt(80000 / 20000) = 2. A flipped or empty rectangle
  // has no usable ratio and leaves sizes unchanged.
  if (a <= 0 || a0 <= 0) return 1.0;
  return std::sqrt(a / a0);
}

void MapPlotText(PlotTab& tab, const CanvasRect& old, bool ctrl) {
  const SmallRect& r = tab.Settings.PlotClipRect;
  const double f = ResizeLengthFactor(tab);
  if (!ctrl)
    for (int16_t& s : tab.Settings.AxisSizeNo) s = SaturateInt16(RoundEven(s * f));
  const double L = r.Left, T = r.Top, R = r.Right, B = r.Bottom;
  for (PlotText& t : tab.Texts) {
    const double left = t.theRect.Left, top = t.theRect.Top;
    // The upper left corner is taken as fixed, so L and T serve for the old rectangle too. With L
    // = 100, a right edge going from 300 to 500 and a text at 200, dx is 400 * 100 / 200 + 100 -
    // 200 = 100, and the text lands at 300.
    const int dx = old.right != r.Left ? RoundEven((R - L) * (left - L) / (old.right - L) + L - left) : 0;
    const int dy = old.bottom != r.Top ? RoundEven((B - T) * (top - T) / (old.bottom - T) + T - top) : 0;
    t.theRect.Left = SaturateInt16(t.theRect.Left + dx);
    t.theRect.Top = SaturateInt16(t.theRect.Top + dy);
    if (!ctrl) t.SizeNo = SaturateInt16(RoundEven(t.SizeNo * f));
    // 999 marks a side without a known extent, which MovePlot and PlotAndTextBounds then skip; the
    // old extent no longer fits the moved and rescaled text.
    t.theRect.Right = 999;
    t.theRect.Bottom = 999;
  }
}

void MapObjects(PlotTab& tab, const CanvasRect& old) {
  const SmallRect& r = tab.Settings.PlotClipRect;
  const double L = r.Left, T = r.Top, R = r.Right, B = r.Bottom;
  auto mx = [&](int x) { return old.right != r.Left ? RoundEven((R - L) * (x - L) / (old.right - L) + L) : x; };
  auto my = [&](int y) { return old.bottom != r.Top ? RoundEven((B - T) * (y - T) / (old.bottom - T) + T) : y; };
  for (PlotObject& o : tab.Objects) {
    if (o.Locked) continue;
    switch (static_cast<PlotObjectKind>(o.ObjectType)) {
      case PlotObjectKind::Line: {
        o.theRect = ToSmall({mx(o.theRect.Left), my(o.theRect.Top), mx(o.theRect.Right), my(o.theRect.Bottom)});
        const double oldArea = std::abs(static_cast<double>(old.right - old.left) * (old.bottom - old.top));
        const double newArea = std::abs((R - L) * (B - T));
        // An old rectangle without area would mean a division by zero, so the curvature then stays
        // as it is.
        if (oldArea > 0)
          o.Curvature = SaturateInt16(std::clamp(RoundEven(std::sqrt(newArea / oldArea) * o.Curvature), 1, 10));
        break;
      }
      case PlotObjectKind::Box:
      case PlotObjectKind::Circle:
      case PlotObjectKind::Meta:
        o.theRect = ToSmall({mx(o.theRect.Left), my(o.theRect.Top), mx(o.theRect.Right), my(o.theRect.Bottom)});
        break;
      case PlotObjectKind::PolyLine: {
        std::vector<CanvasPoint> pts = PolyVertices(o);
        for (CanvasPoint& p : pts) p = {mx(p.x), my(p.y)};
        SetPolyVertices(o, pts);
        break;
      }
      default:
        break;
    }
  }
}

void RescaleSymbols(PlotTab& tab, const CanvasRect& old) {
  const SmallRect& r = tab.Settings.PlotClipRect;
  const double ow = old.right - old.left, oh = old.bottom - old.top;
  if (ow == 0 || oh == 0) return;
  const double q = ((r.Right - r.Left) / ow) * ((r.Bottom - r.Top) / oh);
  // Written as a negation so that a NaN stops here too, as does the negative ratio of a rectangle
  // flipped in one direction.
  if (!(q > 0)) return;
  const double s = std::sqrt(q);
  for (PlotCurve& c : tab.Curves) c.SymbolSize = SaturateInt16(std::clamp(RoundEven(s * c.SymbolSize), 4, 18));
}

void MovePlot(PlotTab& tab, int dx, int dy) {
  for (PlotText& t : tab.Texts) {
    t.theRect.Left = SaturateInt16(t.theRect.Left + dx);
    t.theRect.Top = SaturateInt16(t.theRect.Top + dy);
    if (t.theRect.Right != 999) t.theRect.Right = SaturateInt16(t.theRect.Right + dx);
    if (t.theRect.Bottom != 999) t.theRect.Bottom = SaturateInt16(t.theRect.Bottom + dy);
  }
  for (PlotObject& o : tab.Objects) MoveObjectBy(o, dx, dy, false);
  SmallRect& r = tab.Settings.PlotClipRect;
  r = {SaturateInt16(r.Left + dx), SaturateInt16(r.Top + dy), SaturateInt16(r.Right + dx), SaturateInt16(r.Bottom + dy)};
  // Must follow the change of the rectangle, or the axis positions would still be those before the
  // move.
  SetRectFromClip(tab);
}

void ApplyAxisLimitDrag(PlotTab& tab, int zoomIt, int p) {
  if (zoomIt < 1 || zoomIt > 4 || tab.Curves.empty()) return;
  const int axis = zoomIt <= 2 ? 1 : 2;
  const size_t a = static_cast<size_t>(axis - 1);
  const int origin = axis == 1 ? tab.H0 : tab.V0;
  const int extent = axis == 1 ? tab.HMax - tab.H0 : tab.VMax - tab.V0;
  if (extent == 0) return;
  for (PlotCurve& c : tab.Curves) {
    double value;
    // Reads p on the curve's present scale, so curves with different limits get different values.
    // With H0 = 100, HMax = 300 and p = 150, limits 0 ... 10 give 50 * (10 / 200) = 2.5. On a log
    // axis the same is done between the logarithms. For Y both differences are negative and the
    // signs cancel.
    if (c.LogLinear[a] == 1) {
      const double lo = PlotLog10(c.MinV[a]), hi = PlotLog10(c.MaxV[a]);
      value = std::pow(10.0, (p - origin) * ((hi - lo) / extent) + lo);
    } else {
      value = (p - origin) * ((c.MaxV[a] - c.MinV[a]) / extent) + c.MinV[a];
    }
    if (!std::isfinite(value)) continue;
    if (zoomIt == 1 || zoomIt == 3)
      c.MinV[a] = value;
    else
      c.MaxV[a] = value;
  }
}

CanvasRect PlotAndTextBounds(const PlotTab& tab) {
  CanvasRect b = ToCanvas(tab.Settings.PlotClipRect);
  for (const PlotText& t : tab.Texts) {
    const int l = t.theRect.Left, tp = t.theRect.Top;
    b.left = std::min(b.left, l);
    b.top = std::min(b.top, tp);
    // The upper left corner counts for the right and bottom too, so a text marked 999 still enters
    // as a point.
    b.right = std::max(b.right, l);
    b.bottom = std::max(b.bottom, tp);
    if (t.theRect.Right != 999) b.right = std::max<int>(b.right, t.theRect.Right);
    if (t.theRect.Bottom != 999) b.bottom = std::max<int>(b.bottom, t.theRect.Bottom);
  }
  return b;
}

void FinishResize(PlotTab& tab, const CanvasRect& oldRect, int right, int bottom, bool ctrl) {
  SmallRect& r = tab.Settings.PlotClipRect;
  r.Right = SaturateInt16(right);
  r.Bottom = SaturateInt16(bottom);
  SetRectFromClip(tab);
  MapPlotText(tab, oldRect, ctrl);
  MapObjects(tab, oldRect);
  RescaleSymbols(tab, oldRect);
  const CanvasRect b = PlotAndTextBounds(tab);
  // Runs after the texts are mapped, since only then is their leftmost position known; a text at
  // -12 moves the whole plot 12 to the right.
  if (b.left < 0) MovePlot(tab, -b.left, 0);
}

int ArrowStep(bool ctrl, long long nowMs, long long lastMoveMs) {
  // A gap of 2999 ms still gives 5, one of 3000 ms gives 1.
  if (ctrl || nowMs - lastMoveMs >= 3000) return 1;
  return 5;
}

void MoveSelectedBy(PlotTab& tab, int dx, int dy) {
  for (PlotText& t : tab.Texts) {
    if (!t.Selected) continue;
    t.theRect.Left = SaturateInt16(t.theRect.Left + dx);
    t.theRect.Top = SaturateInt16(t.theRect.Top + dy);
    if (t.theRect.Right != 999) t.theRect.Right = SaturateInt16(t.theRect.Right + dx);
    if (t.theRect.Bottom != 999) t.theRect.Bottom = SaturateInt16(t.theRect.Bottom + dy);
    if (t.PointNo < 1) {
      t.PointOffsetX = 0;
      t.PointOffsetY = 0;
    }
  }
  for (PlotObject& o : tab.Objects)
    if (o.Selected) MoveObjectBy(o, dx, dy, false);
}

}  // namespace zor
