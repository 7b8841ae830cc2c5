/*
 * Answers what lies under a pointer position and carries edits back into the tab, working in
 * content coordinates. The hit tests also change state: they set the Selected flags, and the
 * object test rewrites rectangles and a polyline's chosen vertex, so a drag that follows relies on
 * what the press left behind. Object rectangles are stored in 16 bits but computed on as
 * CanvasRect, with ToCanvas and ToSmall at the borders. PixelToValue and ValueToPixel convert
 * between screen and axis values, and ZoomTabToBand chains them to carry a tab's items from old
 * limits to new ones.
 */
#include "plots/window/plot_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/arith.h"
#include "plots/draw/draw_context.h"
#include "plots/draw/plot_objects.h"
#include "plots/model/plot_math.h"

namespace zor {

// Under the default rounding mode 2.5 gives 2 and 3.5 gives 4. A NaN or infinity gives 0, and the
// clamp comes before the cast because converting a double beyond the int range is undefined.
int RoundEven(double v) {
  if (!std::isfinite(v)) return 0;
  return static_cast<int>(std::clamp(std::nearbyint(v), -2.0e9, 2.0e9));
}

CanvasRect Normalized(CanvasRect r) {
  if (r.right < r.left) std::swap(r.left, r.right);
  if (r.bottom < r.top) std::swap(r.top, r.bottom);
  return r;
}

bool InRect(const CanvasRect& r, CanvasPoint p) { return r.left <= p.x && p.x < r.right && r.top <= p.y && p.y < r.bottom; }

CanvasRect ToCanvas(const SmallRect& r) { return {r.Left, r.Top, r.Right, r.Bottom}; }

SmallRect ToSmall(const CanvasRect& r) {
  return {SaturateInt16(r.left), SaturateInt16(r.top), SaturateInt16(r.right), SaturateInt16(r.bottom)};
}

// Resets the two remembered indices along with the flags, so neither points at an item that is no
// longer selected. A polyline's SelectedPt is left alone; OnObject handles that.
void ClearPlotSelection(PlotTab& tab) {
  for (PlotText& t : tab.Texts) t.Selected = false;
  for (PlotObject& o : tab.Objects) o.Selected = false;
  tab.SelectedTextNo = -1;
  tab.FirstSelected = -1;
}

int SelectedTextCount(const PlotTab& tab) {
  return static_cast<int>(std::count_if(tab.Texts.begin(), tab.Texts.end(), [](const PlotText& t) { return t.Selected; }));
}

int SelectedObjectCount(const PlotTab& tab) {
  return static_cast<int>(
      std::count_if(tab.Objects.begin(), tab.Objects.end(), [](const PlotObject& o) { return o.Selected; }));
}

// With Top 50, Bottom 40 and SizeNo 10, the swap gives 40 to 50 and the shift then gives 50 to 60,
// so the hit area starts at the stored Top.
CanvasRect TextHitRect(const PlotText& t) {
  CanvasRect r = ToCanvas(t.theRect);
  if (r.right < r.left) std::swap(r.left, r.right);
  if (r.bottom < r.top) {
    std::swap(r.top, r.bottom);
    r.top += t.SizeNo;
    r.bottom += t.SizeNo;
  }
  return r;
}

int InTextRect(PlotTab& tab, CanvasPoint p, bool shift) {
  int result = -1;
  for (size_t i = 0; i < tab.Texts.size(); ++i) {
    if (!InRect(TextHitRect(tab.Texts[i]), p)) continue;
    result = static_cast<int>(i);
    PlotText& t = tab.Texts[i];
    if (shift) {
      t.Selected = !t.Selected;
    } else {
      // Pressing an item that is already selected keeps the others, so a group survives the press.
      // Where unselected items overlap, each hit clears the one before it and only the last stays
      // selected.
      if (!t.Selected) ClearPlotSelection(tab);
      tab.Texts[i].Selected = true;
    }
  }
  return result;
}

namespace {

// Tested with the half-open InRect, this covers x - 3 to x + 2, six pixels each way.
CanvasRect HandleSquare(int x, int y) { return {x - 3, y - 3, x + 3, y + 3}; }

// The eight handle points of a rectangle, clockwise from the top-left.
std::array<CanvasPoint, 8> BoxHandles(const CanvasRect& r) {
  // The order must match Box1 to Box8 in ObjectPart, because OnObject adds the array index to Box1
  // to name the handle.
  const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  return {{{r.left, r.top}, {cx, r.top}, {r.right, r.top}, {r.right, cy},
           {r.right, r.bottom}, {cx, r.bottom}, {r.left, r.bottom}, {r.left, cy}}};
}

bool InRoundRect(const CanvasRect& r, int curvature, CanvasPoint p) {
  if (!InRect(r, p)) return false;
  // Curvature acts as the diameter of the corner arcs, and each radius is held to half the side so
  // that opposite corners cannot overlap.
  const double rx = std::min(curvature / 2.0, (r.right - r.left) / 2.0);
  const double ry = std::min(curvature / 2.0, (r.bottom - r.top) / 2.0);
  if (rx <= 0 || ry <= 0) return true;
  // Takes the pixel's centre and finds the nearest point of the rectangle shrunk by the radii; the
  // pixel is inside when it lies within one radius of that point. In a 100 by 100 box with
  // curvature 20, pixel (0, 0) is 0.95 radii away on both axes, a sum of about 1.8, so the corner
  // misses.
  const double px = p.x + 0.5, py = p.y + 0.5;
  const double cx = px < r.left + rx ? r.left + rx : (px > r.right - rx ? r.right - rx : px);
  const double cy = py < r.top + ry ? r.top + ry : (py > r.bottom - ry ? r.bottom - ry : py);
  const double dx = (px - cx) / rx, dy = (py - cy) / ry;
  return dx * dx + dy * dy <= 1.0;
}

bool InEllipse(const CanvasRect& r, CanvasPoint p) {
  if (!InRect(r, p)) return false;
  const double a = (r.right - r.left) / 2.0, b = (r.bottom - r.top) / 2.0;
  if (a <= 0 || b <= 0) return false;
  const double dx = (p.x + 0.5 - (r.left + a)) / a, dy = (p.y + 0.5 - (r.top + b)) / b;
  return dx * dx + dy * dy <= 1.0;
}

}  // namespace

bool LineBodyHit(int x1, int y1, int x2, int y2, CanvasPoint p, bool* nearVerticalMiss) {
  if (nearVerticalMiss) *nearVerticalMiss = false;
  CanvasRect box = Normalized({x1, y1, x2, y2});
  // A vertical or flat line has an empty half-open box, which nothing could hit without this
  // widening.
  if (box.right - box.left < 6) {
    box.left -= 3;
    box.right += 3;
  }
  if (y1 == y2) {
    box.top -= 3;
    box.bottom += 3;
  }
  if (!InRect(box, p)) return false;
  // Handled apart because the slope formula below divides by x2 - x1 and is meaningless for steep,
  // narrow lines. For x1 = 10 and x2 = 13 the widened box spans 7 to 15, so x = 14 is in the box
  // but 4 away from x1 and counts as a near miss.
  if (std::abs(x2 - x1) < 4) {
    if (std::abs(p.x - x1) <= 3) return true;
    if (nearVerticalMiss) *nearVerticalMiss = true;
    return false;
  }
  // The distance is measured vertically, not at right angles to the line. For (0, 0)-(100, 50) and
  // p.x = 40 the line is at y = 20, so p.y from 14 to 26 hits.
  const int y = y1 + (p.x - x1) * (y2 - y1) / (x2 - x1);
  return std::abs(y - p.y) <= 6;
}

std::vector<CanvasPoint> PolyVertices(const PlotObject& o) { return PlotObjectPoints(o); }

void SetPolyVertices(PlotObject& o, const std::vector<CanvasPoint>& pts) {
  // Holds at most 500 vertices of 8 bytes, x then y, each a little-endian 32-bit integer; further
  // points are dropped. A block that is too short grows straight to full size, and bytes past the
  // last vertex keep old data, so NPts alone tells how many are valid.
  const size_t n = std::min<size_t>(pts.size(), 500);
  if (o.Points.size() < 8 * n) o.Points.resize(8 * 500, 0);
  auto put = [&](size_t at, int v) {
    const uint32_t u = static_cast<uint32_t>(static_cast<int32_t>(v));
    for (int b = 0; b < 4; ++b) o.Points[at + b] = static_cast<uint8_t>(u >> (8 * b));
  };
  for (size_t i = 0; i < n; ++i) {
    put(8 * i, pts[i].x);
    put(8 * i + 4, pts[i].y);
  }
  o.NPts = static_cast<int16_t>(n);
}

void RefreshPolyBounds(PlotObject& o) {
  const std::vector<CanvasPoint> pts = PolyVertices(o);
  if (pts.empty()) {
    // Inverted on purpose: left exceeds right, so InRect fails for every point, even after
    // OnObject widens the box by 3.
    o.theRect = {32766, 32766, -32766, -32766};
    return;
  }
  CanvasRect r{pts[0].x, pts[0].y, pts[0].x, pts[0].y};
  for (const CanvasPoint& q : pts) {
    r.left = std::min(r.left, q.x);
    r.right = std::max(r.right, q.x);
    r.top = std::min(r.top, q.y);
    r.bottom = std::max(r.bottom, q.y);
  }
  o.theRect = ToSmall(r);
}

// Even-odd rule: counts the edges crossed by a ray going right from p. In a square from 0 to 10,
// point (5, 5) crosses only the edge at x = 10, so it is inside. The comparison of the two y sides
// skips horizontal edges, which also keeps the division from meeting zero.
bool PointInPolygon(const std::vector<CanvasPoint>& pts, CanvasPoint p) {
  bool inside = false;
  const size_t n = pts.size();
  if (n < 3) return false;
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    const CanvasPoint& a = pts[i];
    const CanvasPoint& b = pts[j];
    if ((a.y > p.y) != (b.y > p.y)) {
      const double x = a.x + static_cast<double>(p.y - a.y) * (b.x - a.x) / static_cast<double>(b.y - a.y);
      if (p.x < x) inside = !inside;
    }
  }
  return inside;
}

ObjectHit OnObject(PlotTab& tab, CanvasPoint p, bool shift) {
  ObjectHit hit;
  // Runs from the end of the list because later objects lie on top, and stops at the first hit.
  for (int i = static_cast<int>(tab.Objects.size()) - 1; i >= 0 && hit.index < 0; --i) {
    PlotObject& o = tab.Objects[static_cast<size_t>(i)];
    const auto kind = static_cast<PlotObjectKind>(o.ObjectType);
    ObjectPart part = ObjectPart::None;
    bool handle = false;
    switch (kind) {
      case PlotObjectKind::Line: {
        const SmallRect& r = o.theRect;
        if (InRect(HandleSquare(r.Left, r.Top), p)) {
          part = ObjectPart::Corner1;
          handle = true;
        } else if (InRect(HandleSquare(r.Right, r.Bottom), p)) {
          part = ObjectPart::Corner2;
          handle = true;
        } else {
          bool miss = false;
          if (LineBodyHit(r.Left, r.Top, r.Right, r.Bottom, p, &miss)) part = ObjectPart::Line;
          if (miss) hit.errorSound = true;
        }
        break;
      }
      case PlotObjectKind::Box:
      case PlotObjectKind::Circle:
      case PlotObjectKind::Meta: {
        const CanvasRect r = Normalized(ToCanvas(o.theRect));
        // The ordered rectangle is written back so that the handle names match the stored sides;
        // otherwise dragging Box1 of a flipped box would move the wrong edges.
        o.theRect = ToSmall(r);
        const auto handles = BoxHandles(r);
        for (size_t h = 0; h < 8 && part == ObjectPart::None; ++h)
          if (InRect(HandleSquare(handles[h].x, handles[h].y), p)) {
            part = static_cast<ObjectPart>(static_cast<int>(ObjectPart::Box1) + static_cast<int>(h));
            handle = true;
          }
        if (part != ObjectPart::None) break;
        if (kind == PlotObjectKind::Box && InRoundRect(r, o.Curvature, p)) part = ObjectPart::Box;
        if (kind == PlotObjectKind::Circle && InEllipse(r, p)) part = ObjectPart::Circle;
        if (kind == PlotObjectKind::Meta && InRect(r, p)) part = ObjectPart::Meta;
        break;
      }
      case PlotObjectKind::PolyLine: {
        RefreshPolyBounds(o);
        // SelectedPt is 1-based: a positive value names a vertex and 0 the whole body. An earlier
        // vertex choice is dropped here before the new test.
        if (o.SelectedPt > 0) o.SelectedPt = -1;
        CanvasRect b = ToCanvas(o.theRect);
        b = {b.left - 3, b.top - 3, b.right + 3, b.bottom + 3};
        if (!InRect(b, p)) break;
        // This must come before the body test sets anything, and it is why the common clearing
        // further down leaves polylines out.
        if (!o.Selected && !shift) ClearPlotSelection(tab);
        const std::vector<CanvasPoint> pts = PolyVertices(o);
        for (size_t v = 0; v < pts.size(); ++v)
          if (InRect(HandleSquare(pts[v].x, pts[v].y), p)) {
            // Grabbing a vertex always makes this the sole selection, even with Shift.
            ClearPlotSelection(tab);
            o.SelectedPt = static_cast<int16_t>(v + 1);
            o.Selected = true;
            part = ObjectPart::PolyLinePt;
            break;
          }
        if (part != ObjectPart::None) break;
        bool body = false;
        // With SingleArrow set the points form an open path and each segment is tested; otherwise
        // they enclose an area and its inside counts. Vertex and body hits both answer PolyLinePt,
        // so callers tell them apart by SelectedPt.
        if (o.SingleArrow) {
          for (size_t v = 0; v + 1 < pts.size() && !body; ++v)
            body = LineBodyHit(pts[v].x, pts[v].y, pts[v + 1].x, pts[v + 1].y, p);
        } else {
          body = PointInPolygon(pts, p);
        }
        if (body) {
          o.SelectedPt = 0;
          part = ObjectPart::PolyLinePt;
        }
        break;
      }
      default:
        break;
    }
    if (part == ObjectPart::None) continue;
    hit.index = i;
    hit.part = part;
    // A handle acts on one object, so the rest is deselected even with Shift. The Shift toggle
    // below then finds this object unselected and turns it on.
    if (handle) {
      ClearPlotSelection(tab);
    } else if (!o.Selected && !shift && kind != PlotObjectKind::PolyLine) {
      ClearPlotSelection(tab);
    }
  }
  if (hit.index >= 0) {
    PlotObject& o = tab.Objects[static_cast<size_t>(hit.index)];
    // A vertex hit is exempt from the toggle because its branch has already selected the object,
    // and toggling would deselect it again.
    if (shift && !(hit.part == ObjectPart::PolyLinePt && o.SelectedPt > 0))
      o.Selected = !o.Selected;
    else
      o.Selected = true;
    hit.selected = o.Selected;
    // A near miss on a line higher up does not matter once an object beneath it was hit.
    hit.errorSound = false;
  }
  return hit;
}

// The x of the result follows the pointer and only y is snapped, except for a vertical line. From
// (0, 0), the pointer at (100, 30) gives a horizontal end since 100 > 90, while (100, 40) snaps to
// slope 1/2 and ends at (100, 50).
CanvasPoint SnapLineEnd(CanvasPoint fixed, CanvasPoint q) {
  const int u = q.x - fixed.x, v = q.y - fixed.y;
  const int au = std::abs(u), av = std::abs(v);
  if (au > 3 * av) return {q.x, fixed.y};
  if (av > 3 * au) return {fixed.x, q.y};
  const int sv = v > 0 ? 1 : (v < 0 ? -1 : 0);
  int w;
  if (av <= au / 2)
    w = (au * sv) / 2;
  else if (av >= 2 * au)
    w = 2 * au * sv;
  else
    w = au * sv;
  return {q.x, fixed.y + w};
}

void DragObjectHandle(PlotObject& o, ObjectPart part, CanvasPoint q, bool shift) {
  SmallRect& r = o.theRect;
  // The proportions for Shift come from this copy, not from the rectangle being changed, so the
  // caller must have filled myCopyRect first.
  const SmallRect old = o.myCopyRect;
  const int ow = old.Right - old.Left, oh = old.Bottom - old.Top;
  CanvasRect n = ToCanvas(r);
  switch (part) {
    case ObjectPart::Corner1: {
      // The snap pivots on the opposite end, which stays where it is.
      const CanvasPoint e = shift ? SnapLineEnd({r.Right, r.Bottom}, q) : q;
      n.left = e.x;
      n.top = e.y;
      break;
    }
    case ObjectPart::Corner2: {
      const CanvasPoint e = shift ? SnapLineEnd({r.Left, r.Top}, q) : q;
      n.right = e.x;
      n.bottom = e.y;
      break;
    }
    case ObjectPart::Box1: n.left = q.x; n.top = q.y; break;
    case ObjectPart::Box2: n.top = q.y; break;
    case ObjectPart::Box3: n.right = q.x; n.top = q.y; break;
    case ObjectPart::Box4: n.right = q.x; break;
    case ObjectPart::Box5: n.right = q.x; n.bottom = q.y; break;
    case ObjectPart::Box6: n.bottom = q.y; break;
    case ObjectPart::Box7: n.left = q.x; n.bottom = q.y; break;
    case ObjectPart::Box8: n.left = q.x; break;
    default: return;
  }
  // Keeps the old proportions by deriving one side from the other. A 200 by 100 box dragged at
  // Box5 to a width of 300 becomes 150 high. The upper corners adjust the top so that the bottom
  // stays put, and the lower corners the reverse. A zero old side skips the step, as there is no
  // ratio to keep.
  if (shift) {
    const int nw = n.right - n.left, nh = n.bottom - n.top;
    switch (part) {
      case ObjectPart::Box1:
      case ObjectPart::Box3:
        if (ow != 0) n.top = n.bottom - RoundEven(static_cast<double>(nw) * oh / ow);
        break;
      case ObjectPart::Box5:
      case ObjectPart::Box7:
        if (ow != 0) n.bottom = n.top + RoundEven(static_cast<double>(nw) * oh / ow);
        break;
      case ObjectPart::Box4:
      case ObjectPart::Box8:
        if (ow != 0) n.bottom = n.top + RoundEven(static_cast<double>(oh) * nw / ow);
        break;
      case ObjectPart::Box2:
      case ObjectPart::Box6:
        if (oh != 0) n.right = n.left + RoundEven(static_cast<double>(nh) / oh * ow);
        break;
      default:
        break;
    }
  }
  r = ToSmall(n);
}

void MoveObjectBy(PlotObject& o, int dx, int dy, bool clampTopLeft) {
  CanvasRect r = ToCanvas(o.theRect);
  int mx = dx, my = dy;
  // Shortens the step instead of cutting the rectangle: with left at 5 and dx = -8 the object
  // moves by -5. The test reads theRect, so a polyline's bounds must match its vertices
  // beforehand.
  if (clampTopLeft) {
    if (r.left + mx < 0) mx = -r.left;
    if (r.top + my < 0) my = -r.top;
  }
  r = {r.left + mx, r.top + my, r.right + mx, r.bottom + my};
  o.theRect = ToSmall(r);
  // The vertices take the shortened step, not dx and dy, and the bounds are then rebuilt from
  // them.
  if (static_cast<PlotObjectKind>(o.ObjectType) == PlotObjectKind::PolyLine) {
    std::vector<CanvasPoint> pts = PolyVertices(o);
    for (CanvasPoint& q : pts) {
      q.x += mx;
      q.y += my;
    }
    SetPolyVertices(o, pts);
    RefreshPolyBounds(o);
  }
}

namespace {
struct AxisFrame {
  int origin, extent;
};
// The extent is signed. With V0 = 400 and VMax = 100 it is -300, so pixel 250 lies at one half and
// the same formula serves both axes.
AxisFrame FrameOf(const PlotTab& tab, int axis) {
  return axis == 1 ? AxisFrame{tab.H0, tab.HMax - tab.H0} : AxisFrame{tab.V0, tab.VMax - tab.V0};
}
bool LogAxis(const PlotTab& tab, int axis) {
  return !tab.Curves.empty() && tab.Curves[0].LogLinear[static_cast<size_t>(axis - 1)] == 1;
}
}  // namespace

double PixelToValue(const PlotTab& tab, int axis, int p, const PlotCurve& c) {
  const AxisFrame f = FrameOf(tab, axis);
  const size_t a = static_cast<size_t>(axis - 1);
  // An axis without extent answers the lower limit. Pixels outside the frame are not clamped and
  // extrapolate beyond the limits.
  const double t = f.extent != 0 ? static_cast<double>(p - f.origin) / f.extent : 0.0;
  const double lo = c.MinV[a], hi = c.MaxV[a];
  if (LogAxis(tab, axis)) {
    // Interpolates the exponents: halfway between limits 1 and 100 gives 10, not 50.5.
    const double l = PlotLog10(lo), h = PlotLog10(hi);
    return std::pow(10.0, l + t * (h - l));
  }
  return lo + t * (hi - lo);
}

int ValueToPixel(const PlotTab& tab, int axis, const PlotCurve& c, double v) {
  const AxisFrame f = FrameOf(tab, axis);
  const size_t a = static_cast<size_t>(axis - 1);
  double frac;
  // The logarithmic flag is read from c, whereas PixelToValue reads the tab's first curve. The two
  // undo each other only while these flags agree.
  if (c.LogLinear[a] == 1) {
    const double l = PlotLog10(c.MinV[a]), h = PlotLog10(c.MaxV[a]);
    frac = (PlotLog10(v) - l) / (h - l);
  } else {
    frac = (v - c.MinV[a]) / (c.MaxV[a] - c.MinV[a]);
  }
  const double px = f.origin + std::nearbyint(frac * f.extent);
  // Equal limits divide by zero and end here; the test must precede the clamp and cast, which
  // cannot handle a NaN.
  if (!std::isfinite(px)) return kPixelLimit;
  return static_cast<int>(std::clamp(px, -static_cast<double>(kPixelLimit), static_cast<double>(kPixelLimit)));
}

bool InPlotArea(const PlotTab& tab, CanvasPoint p, bool polar) {
  if (polar) {
    // The diameter comes from the horizontal extent alone, and the centre is one radius below
    // VMax, the circle's top.
    const int r = (tab.HMax - tab.H0) / 2;
    const long dx = p.x - (tab.H0 + r), dy = p.y - (tab.VMax + r);
    return dx * dx + dy * dy <= static_cast<long>(r) * r;
  }
  return InRect(ToCanvas(tab.Settings.PlotClipRect), p);
}

bool BandTooSmall(const CanvasRect& band) {
  // Judges the area, not the sides: 10 by 39 is too small, 2 by 200 is not. The absolute value
  // allows a band dragged in any direction.
  return std::abs(static_cast<long long>(band.right - band.left) * (band.bottom - band.top)) < 400;
}

// Adds to the present selection without clearing it. Texts are visited first, so a text is
// reported as first whenever both kinds are inside.
BandResult SelectInBand(PlotTab& tab, const CanvasRect& bandIn) {
  const CanvasRect band = Normalized(bandIn);
  auto inside = [&](CanvasRect r) {
    r = Normalized(r);
    return r.left >= band.left && r.right <= band.right && r.top >= band.top && r.bottom <= band.bottom;
  };
  BandResult res;
  for (size_t i = 0; i < tab.Texts.size(); ++i)
    if (inside(ToCanvas(tab.Texts[i].theRect))) {
      tab.Texts[i].Selected = true;
      if (res.first < 0) res = {static_cast<int>(i), true};
    }
  for (size_t i = 0; i < tab.Objects.size(); ++i)
    if (inside(ToCanvas(tab.Objects[i].theRect))) {
      tab.Objects[i].Selected = true;
      if (res.first < 0) res = {static_cast<int>(i), false};
    }
  return res;
}

void ZoomTabToBand(PlotTab& tab, const PlotCurve& oldFirst, const CanvasRect& bandIn) {
  const CanvasRect b = Normalized(bandIn);
  for (PlotCurve& c : tab.Curves) {
    // The copy is needed because MinV is overwritten before MaxV is computed from the same old
    // limits. With limits 0 to 10 over pixels 100 to 300, a band from 150 to 250 gives 2.5 to 7.5.
    const PlotCurve was = c;
    c.MinV[0] = PixelToValue(tab, 1, b.left, was);
    c.MaxV[0] = PixelToValue(tab, 1, b.right, was);
    c.MinV[1] = PixelToValue(tab, 2, b.bottom, was);
    c.MaxV[1] = PixelToValue(tab, 2, b.top, was);
    for (size_t a = 0; a < 2; ++a) {
      const double range = c.MaxV[a] - c.MinV[a];
      // For a range of 5, an interval of 2 becomes 1, since 4 times 2 exceeds 5 but 4 times 1 does
      // not. The guard bounds the halving when the range is zero or negative and no positive
      // interval could satisfy the test.
      int guard = 0;
      while (c.Interval[a] > 0 && 4 * c.Interval[a] > range && guard++ < 200) c.Interval[a] /= 2;
    }
  }
  if (tab.Curves.empty() || tab.Curves[0].PlotType == static_cast<uint8_t>(PlotKind::PolarPlot)) return;
  const PlotCurve& nf = tab.Curves[0];
  // Goes from old pixel to axis value by the old limits, then to the new pixel. The oldFirst
  // argument must be a separate copy, because the loop above has already changed the tab's own
  // first curve.
  auto mapX = [&](int x) { return ValueToPixel(tab, 1, nf, PixelToValue(tab, 1, x, oldFirst)); };
  auto mapY = [&](int y) { return ValueToPixel(tab, 2, nf, PixelToValue(tab, 2, y, oldFirst)); };
  for (PlotObject& o : tab.Objects) {
    o.IsZoomPlotObj = true;
    const auto kind = static_cast<PlotObjectKind>(o.ObjectType);
    // Only kinds fully described by theRect are mapped; a polyline gets the mark but keeps its
    // vertices.
    if (kind != PlotObjectKind::Line && kind != PlotObjectKind::Box && kind != PlotObjectKind::Circle &&
        kind != PlotObjectKind::Meta)
      continue;
    const SmallRect r = o.theRect;
    o.theRect = ToSmall({mapX(r.Left), mapY(r.Top), mapX(r.Right), mapY(r.Bottom)});
  }
  const CanvasRect plot = ToCanvas(tab.Settings.PlotClipRect);
  std::vector<PlotText> kept;
  kept.reserve(tab.Texts.size());
  for (PlotText& t : tab.Texts) {
    const CanvasPoint tl{t.theRect.Left, t.theRect.Top};
    // Texts that start outside the plot rectangle do not belong to the scales and stay where they
    // are.
    if (!InRect(plot, tl)) {
      kept.push_back(t);
      continue;
    }
    // A Bottom of 999 means that no size is known. Otherwise the lower edge is mapped and the
    // height subtracted, so the text keeps its size: with height 20 and the lower edge mapped to
    // 300, Top becomes 280.
    const int height = t.theRect.Bottom != 999 ? t.theRect.Bottom - t.theRect.Top : 0;
    const int left = mapX(t.theRect.Left);
    const int top = mapY(t.theRect.Bottom != 999 ? t.theRect.Bottom : t.theRect.Top) - height;
    if (!InRect(plot, {left, top})) continue;
    t.theRect.Left = static_cast<int16_t>(std::clamp(left, -32768, 32767));
    t.theRect.Top = static_cast<int16_t>(std::clamp(top, -32768, 32767));
    t.theRect.Right = 999;
    t.theRect.Bottom = 999;
    kept.push_back(t);
  }
  // Dropped texts shift the indices of those after them, so a text index held from before is no
  // longer valid.
  tab.Texts = std::move(kept);
}

}  // namespace zor
