/*
 * Moves a plot's texts and drawn objects after an axis has changed its limits. The entry points
 * compare the held limits with those of the first curve and stop if they are equal. Each pixel is
 * otherwise turned into a value under the held limits, then back into a pixel under the new ones.
 * The caller must therefore store the new limits in the first curve and pass copies of the old
 * ones.
 */
#include "plots/dialogs/remap.h"

#include "core/arith.h"
#include "plots/window/plot_geometry.h"

namespace zor {

namespace {

bool IsPolarTab(const PlotTab& tab) {
  return !tab.Curves.empty() && tab.Curves[0].PlotType == static_cast<uint8_t>(PlotKind::PolarPlot);
}

// k counts from 1, so it must be 1 or 2 here. The first curve decides for the whole tab, and a tab
// without curves counts as linear.
bool LogScale(const PlotTab& tab, int k) {
  return !tab.Curves.empty() && tab.Curves[0].LogLinear[static_cast<size_t>(k - 1)] == 1;
}

// A curve that carries only the limits and scale kind of one coordinate, for
// the geometry's value/pixel mapping.
PlotCurve LimitsCurve(int k, double min, double max, bool log) {
  // The other coordinate keeps its defaults, so the result is fit only for mapping along k.
  PlotCurve c;
  const size_t a = static_cast<size_t>(k - 1);
  c.MinV[a] = min;
  c.MaxV[a] = max;
  c.LogLinear[a] = log ? 1 : 0;
  return c;
}

// The plot rectangle as the window last laid it out: left H0, top VMax,
// right HMax, bottom V0.
struct PlotBox {
  int left, top, right, bottom;
};
PlotBox PlotBoxOf(const PlotTab& tab) { return {tab.H0, tab.VMax, tab.HMax, tab.V0}; }

// Reads the first curve unchecked: callers must have ruled out an empty curve list. The comparison
// is exact, so the smallest difference counts as a change.
bool LimitsChanged(const PlotTab& tab, int k, const std::array<double, 2>& heldMin,
                   const std::array<double, 2>& heldMax) {
  const size_t a = static_cast<size_t>(k - 1);
  return tab.Curves[0].MinV[a] != heldMin[a] || tab.Curves[0].MaxV[a] != heldMax[a];
}

void ShiftText(PlotText& t, int dx, int dy) {
  SmallRect& r = t.theRect;
  r.Left = SaturateInt16(r.Left + dx);
  r.Top = SaturateInt16(r.Top + dy);
  // 999 marks an edge not measured yet: it stays so.
  if (r.Right != 999) r.Right = SaturateInt16(r.Right + dx);
  if (r.Bottom != 999) r.Bottom = SaturateInt16(r.Bottom + dy);
}

}  // namespace

int AxisValueToPixel(const PlotTab& tab, int k, double v, double min, double max) {
  if (k > 2) k = 2;
  const bool log = LogScale(tab, k) && !IsPolarTab(tab);
  if (log && min <= 0) return 0;
  return ValueToPixel(tab, k, LimitsCurve(k, min, max, log), v);
}

double AxisPixelToValue(const PlotTab& tab, int k, int p, double min, double max) {
  if (k > 2) k = 2;
  // 1 is positive, so a later step back to a logarithmic pixel still has a logarithm to take.
  if (LogScale(tab, k) && min <= 0) return 1;
  return PixelToValue(tab, k, p, LimitsCurve(k, min, max, LogScale(tab, k)));
}

void RemapTextsToScale(PlotTab& tab, int axisNo, const std::array<double, 2>& heldMin,
                       const std::array<double, 2>& heldMax) {
  if (tab.Curves.empty()) return;
  if (IsPolarTab(tab)) {
    if (!tab.Texts.empty() && tab.Texts[0].isPolarLabel) tab.Texts[0].PolarMoved = false;
    return;
  }
  const int k = axisNo <= 1 ? 1 : 2;
  if (!LimitsChanged(tab, k, heldMin, heldMax)) return;
  const size_t a = static_cast<size_t>(k - 1);
  const PlotCurve& first = tab.Curves[0];
  const PlotBox box = PlotBoxOf(tab);
  for (PlotText& t : tab.Texts) {
    // r refers to the live rectangle, so each check after a shift sees the moved text.
    const SmallRect& r = t.theRect;
    if (r.Left < box.left || r.Left > box.right || r.Top < box.top || r.Top > box.bottom) continue;
    const int p = k == 1 ? r.Left : r.Top;
    // With log limits 1 to 100 over pixels 100 to 500, pixel 300 gives 10; new limits 1 to 10000
    // put 10 at pixel 200.
    const double v = AxisPixelToValue(tab, k, p, heldMin[a], heldMax[a]);
    const int q = AxisValueToPixel(tab, k, v, first.MinV[a], first.MaxV[a]);
    // A text that stood inside the frame (a line's label) stays inside it
    // when its value has left the new range: it stops at the frame's edge,
    // where a label is placed when the plot is made, never beyond it.
    if (k == 1) {
      ShiftText(t, q - r.Left, 0);
      // With the frame's right edge at 500, a text now spanning 480 to 540 moves by -40 to 440 to
      // 500.
      if (r.Right != 999 && r.Right > box.right) ShiftText(t, box.right - r.Right, 0);
      else if (r.Right == 999 && r.Left > box.right) ShiftText(t, box.right - r.Left, 0);
      // This check comes last, so a text wider than the frame ends up flush with the left edge.
      if (r.Left < box.left) ShiftText(t, box.left - r.Left, 0);
    } else {
      ShiftText(t, 0, q - r.Top);
      if (r.Bottom != 999 && r.Bottom > box.bottom) ShiftText(t, 0, box.bottom - r.Bottom);
      else if (r.Bottom == 999 && r.Top > box.bottom) ShiftText(t, 0, box.bottom - r.Top);
      if (r.Top < box.top) ShiftText(t, 0, box.top - r.Top);
    }
  }
}

void RemapObjectsToScale(PlotTab& tab, int axisNo, const std::array<double, 2>& heldMin,
                         const std::array<double, 2>& heldMax) {
  if (tab.Curves.empty() || axisNo == 0) return;
  // Axis 0 has already returned, so axes 1 to 3 give a k of 1 or 2 and the index below cannot
  // wrap.
  const int k = axisNo == 3 ? 2 : axisNo;
  if (!LimitsChanged(tab, k, heldMin, heldMax)) return;
  const size_t a = static_cast<size_t>(k - 1);
  const double newMin = tab.Curves[0].MinV[a], newMax = tab.Curves[0].MaxV[a];
  auto map = [&](int p) {
    return AxisValueToPixel(tab, k, AxisPixelToValue(tab, k, p, heldMin[a], heldMax[a]), newMin, newMax);
  };
  const PlotBox box = PlotBoxOf(tab);
  const CanvasRect clip = ToCanvas(tab.Settings.PlotClipRect);
  for (PlotObject& o : tab.Objects) {
    if (o.Locked) continue;
    const CanvasRect r = ToCanvas(o.theRect);
    // Only the top-left and bottom-right corners are tested; an object that spans the plot with
    // both outside stays put.
    if (!InRect(clip, {r.left, r.top}) && !InRect(clip, {r.right, r.bottom})) continue;
    const bool poly = static_cast<PlotObjectKind>(o.ObjectType) == PlotObjectKind::PolyLine;
    // Vertices are read while theRect still holds the old edges, and written back after the new
    // ones are set.
    std::vector<CanvasPoint> pts = poly ? PolyVertices(o) : std::vector<CanvasPoint>{};
    int lo = k == 1 ? r.left : r.top, hi = k == 1 ? r.right : r.bottom;
    lo = map(lo);
    hi = map(hi);
    for (CanvasPoint& q : pts) (k == 1 ? q.x : q.y) = map(k == 1 ? q.x : q.y);
    if (k == 1) {
      if (lo < 0) {
        hi -= lo;
        lo = 0;
      } else if (hi > box.right) {
        // The object slides back with its length kept: with the edge at 500, 450 to 560 becomes
        // 390 to 500.
        lo -= hi - box.right;
        hi = box.right;
      }
      o.theRect.Left = SaturateInt16(lo);
      o.theRect.Right = SaturateInt16(hi);
    } else {
      if (lo < box.top) {
        hi -= lo;
        lo = 0;
      } else if (hi > box.bottom) {
        lo -= hi - box.bottom;
        hi = box.bottom;
      }
      if (lo < box.top) lo = box.top;
      if (hi < box.top) hi = box.top;
      o.theRect.Top = SaturateInt16(lo);
      o.theRect.Bottom = SaturateInt16(hi);
    }
    if (poly) SetPolyVertices(o, pts);
  }
}

}  // namespace zor
