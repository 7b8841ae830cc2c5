/*
 * Edits the texts and objects stored in a PlotTab, without drawing anything. Selection is a flag
 * on each item, and alignment, copy and cut work on the flagged ones; FirstSelected and
 * SelectedTextNo are indices beside these flags and are reset when items are cut. Polyline
 * vertices live as bytes in Points, so an edit decodes them with PolylineVertices, changes the
 * list, writes it back with SetPolylineVertices and, where the shape can change, calls
 * UpdatePolylineBounds. Alignment first normalises object rectangles, then moves items one axis at
 * a time, and at the end restores the direction of lines.
 */
#include "plots/tools/plot_tools.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "core/textutil.h"
#include "plots/window/keep_on_data.h"

namespace zor {

namespace {

// The wide parameter lets callers add an offset to a 32-bit vertex without overflow before the
// result is clamped.
int16_t Sat16(long long v) { return static_cast<int16_t>(std::clamp<long long>(v, -32768, 32767)); }

// Moves polyline vertices: a stored vertex may hold any 32-bit value, and a
// moved one stays within the plot's 16-bit coordinates, as its bounds do.
void ShiftVertices(std::vector<PixelPoint>& pts, int dx, int dy) {
  for (PixelPoint& p : pts) {
    p.x = Sat16(static_cast<long long>(p.x) + dx);
    p.y = Sat16(static_cast<long long>(p.y) + dy);
  }
}

// Each edge saturates on its own, so a rectangle pushed against the 16-bit limit shrinks instead
// of wrapping round: 32760..32766 moved by 5 becomes 32765..32767.
void OffsetRect(SmallRect& r, int dx, int dy) {
  r.Left = Sat16(r.Left + dx);
  r.Right = Sat16(r.Right + dx);
  r.Top = Sat16(r.Top + dy);
  r.Bottom = Sat16(r.Bottom + dy);
}

int Sign(long long v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

bool IsKind(const PlotObject& o, PlotObjectKind k) { return o.ObjectType == static_cast<uint8_t>(k); }

// Little-endian whatever the host's byte order. The index is not checked: b must hold at least at
// + 4 bytes.
int32_t GetI32(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<int32_t>(static_cast<uint32_t>(b[at]) | (static_cast<uint32_t>(b[at + 1]) << 8) |
                              (static_cast<uint32_t>(b[at + 2]) << 16) | (static_cast<uint32_t>(b[at + 3]) << 24));
}

void PutI32(std::vector<uint8_t>& b, size_t at, int32_t v) {
  const auto u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(u >> (8 * i));
}

}  // namespace

// ---- New objects ----

PlotObject NewPlotObjectLike(const PlotTab& tab, PlotObjectKind kind, size_t before) {
  const size_t end = std::min(before, tab.Objects.size());
  // Runs from the end so that the last match wins; testing i before the decrement stops the
  // unsigned index at 0. Fields not reset below, theRect included, come over from the found
  // object.
  for (size_t i = end; i-- > 0;) {
    if (!IsKind(tab.Objects[i], kind)) continue;
    PlotObject o = tab.Objects[i];
    o.Selected = false;
    o.SelectedPt = 0;
    o.IsZoomPlotObj = false;
    o.WindowNo = static_cast<int16_t>(tab.PlotWindowNo);
    return o;
  }
  PlotObject o;
  o.ObjectType = static_cast<uint8_t>(kind);
  o.LineNo = 1;
  o.SingleArrow = true;
  o.AspectRatio = 1.0f;
  o.WindowNo = static_cast<int16_t>(tab.PlotWindowNo);
  o.LineColor = kStoredBlack;
  if (kind == PlotObjectKind::Line) {
    o.Curvature = 3;
    o.FillColor = kStoredBlack;
  } else {
    o.Curvature = 0;
    o.FillColor = kStoredWhite;
  }
  return o;
}

PlotObject NewPolylineObject(bool open, int windowNo) {
  PlotObject o;
  o.ObjectType = static_cast<uint8_t>(PlotObjectKind::PolyLine);
  o.LineNo = 1;
  o.LineColor = kStoredBlack;
  o.FillColor = open ? kStoredWhite : kStoredGreen;
  o.SingleArrow = open;
  o.Curvature = 3;
  o.AspectRatio = 1.0f;
  o.WindowNo = static_cast<int16_t>(windowNo);
  o.Points.assign(kPolylinePointBytes, 0);
  return o;
}

// ---- Shift constraints ----

PixelPoint ConstrainLineEnd(PixelPoint s, PixelPoint e) {
  const long long dx = e.x - s.x, dy = e.y - s.y;
  if (std::llabs(dx) > 2 * std::llabs(dy)) return {e.x, s.y};
  if (std::llabs(dy) > 2 * std::llabs(dx)) return {s.x, e.y};
  // Neither direction dominates, so |dy| is set to |dx| and the sign of the product keeps the
  // vertical direction: from (0, 0), a drag to (30, -20) ends at (30, -30). The sign is 0 only for
  // a drag of no length.
  return {e.x, static_cast<int>(s.y + Sign(dx * dy) * dx)};
}

PixelPoint ConstrainBoxCorner(PixelPoint p, PixelPoint c) {
  // The square keeps the side of the press point the pointer is on.
  const int dx = c.x - p.x, dy = c.y - p.y;
  // The shorter side decides: from (0, 0), a corner at (30, -50) becomes (30, -30). A drag with no
  // height or no width collapses to the press point.
  if (std::abs(dx) < std::abs(dy)) return {c.x, p.y + (dy < 0 ? -1 : 1) * std::abs(dx)};
  return {p.x + (dx < 0 ? -1 : 1) * std::abs(dy), c.y};
}

PixelPoint ConstrainPolylineSegment(PixelPoint l, PixelPoint p) {
  const long long dx = p.x - l.x, dy = p.y - l.y;
  if (2 * std::llabs(dy) < std::llabs(dx)) return {p.x, l.y};
  if (2 * std::llabs(dx) < std::llabs(dy)) return {l.x, p.y};
  return {p.x, static_cast<int>(l.y + dx * Sign(dy * dx))};
}

// ---- Selection ----

int NTextItemsSelected(const PlotTab& tab) {
  return static_cast<int>(std::count_if(tab.Texts.begin(), tab.Texts.end(), [](const PlotText& t) { return t.Selected; }));
}

int NObjectItemsSelected(const PlotTab& tab) {
  return static_cast<int>(
      std::count_if(tab.Objects.begin(), tab.Objects.end(), [](const PlotObject& o) { return o.Selected; }));
}

int FirstSelectedText(const PlotTab& tab, int firstText) {
  const int n = NTextItemsSelected(tab);
  if (n > 1 && firstText >= 0 && firstText < static_cast<int>(tab.Texts.size()) &&
      tab.Texts[static_cast<size_t>(firstText)].Selected)
    return firstText;
  for (size_t i = tab.Texts.size(); i-- > 0;)
    if (tab.Texts[i].Selected) return static_cast<int>(i);
  return -1;
}

PlotItemRef FirstSelectedItem(const PlotTab& tab) {
  const int n = static_cast<int>(tab.Objects.size());
  // FirstSelected is only a remembered index, so its range and the object's flag are tested before
  // it is used; a stale value falls through to the searches below.
  if (tab.FirstSelected >= 0 && tab.FirstSelected < n && tab.Objects[static_cast<size_t>(tab.FirstSelected)].Selected)
    return {PlotItemKind::Object, tab.FirstSelected};
  for (size_t i = 0; i < tab.Texts.size(); ++i)
    if (tab.Texts[i].Selected) return {PlotItemKind::Text, static_cast<int>(i)};
  for (size_t i = 0; i < tab.Objects.size(); ++i)
    if (tab.Objects[i].Selected) return {PlotItemKind::Object, static_cast<int>(i)};
  return {};
}

void UnselectAllItems(PlotTab& tab) {
  for (PlotText& t : tab.Texts) t.Selected = false;
  for (PlotObject& o : tab.Objects) {
    o.Selected = false;
    o.SelectedPt = 0;
  }
  tab.FirstSelected = -1;
  tab.SelectedTextNo = -1;
}

int SelectAllTextItems(PlotTab& tab, int firstText) {
  for (PlotText& t : tab.Texts) t.Selected = true;
  return FirstSelectedText(tab, firstText);
}

// ---- Alignment ----

void OffsetPlotObject(PlotObject& o, int dx, int dy) {
  // The rectangle and the vertices both record where a polyline is, so both must move or its
  // bounds would no longer match its points.
  OffsetRect(o.theRect, dx, dy);
  if (!IsKind(o, PlotObjectKind::PolyLine)) return;
  std::vector<PixelPoint> pts = PolylineVertices(o);
  ShiftVertices(pts, dx, dy);
  SetPolylineVertices(o, pts);
}

namespace {

// One selected item seen by the alignment: its normalised edges.
struct AlignItem {
  bool isText = false;
  size_t index = 0;
  int lo = 0, hi = 0;  // left/right or top/bottom
  bool locked = false;
};

std::vector<AlignItem> SelectedEdges(const PlotTab& tab, bool horizontal) {
  std::vector<AlignItem> items;
  for (size_t i = 0; i < tab.Texts.size(); ++i) {
    const PlotText& t = tab.Texts[i];
    if (!t.Selected) continue;
    const int a = horizontal ? t.theRect.Left : t.theRect.Top;
    const int b = horizontal ? t.theRect.Right : t.theRect.Bottom;
    items.push_back({true, i, std::min(a, b), std::max(a, b), false});
  }
  for (size_t i = 0; i < tab.Objects.size(); ++i) {
    const PlotObject& o = tab.Objects[i];
    if (!o.Selected) continue;
    const int a = horizontal ? o.theRect.Left : o.theRect.Top;
    const int b = horizontal ? o.theRect.Right : o.theRect.Bottom;
    items.push_back({false, i, std::min(a, b), std::max(a, b), o.Locked});
  }
  return items;
}

void MoveItem(PlotTab& tab, const AlignItem& it, int d, bool horizontal) {
  if (d == 0) return;
  const int dx = horizontal ? d : 0, dy = horizontal ? 0 : d;
  if (it.isText)
    OffsetRect(tab.Texts[it.index].theRect, dx, dy);
  else
    OffsetPlotObject(tab.Objects[it.index], dx, dy);
}

// Works from edges read once at the start. Mode 4 spreads the items; the others compute one target
// coordinate and move each unlocked item's matching edge or centre onto it.
void AlignOneWay(PlotTab& tab, int mode, PlotItemRef ref, bool horizontal) {
  if (mode <= 0 || mode > 5) return;
  std::vector<AlignItem> items = SelectedEdges(tab, horizontal);
  if (items.empty()) return;
  if (mode == 4) {
    if (items.size() < 2) return;
    int smallest = items[0].lo, far = items[0].lo, farHi = items[0].hi;
    for (const AlignItem& it : items) {
      smallest = std::min(smallest, it.lo);
      if (it.hi > farHi) {
        farHi = it.hi;
        far = it.lo;
      }
    }
    // Low edges are spaced evenly from the smallest to that of the item reaching furthest. Items
    // at 0..20, 35..60 and 100..130 give a step of 100 / 2 = 50 and start at 0, 50 and 100. The
    // division truncates, so the last item can land a few pixels short.
    const int step = (far - smallest) / static_cast<int>(items.size() - 1);
    // Texts come first in `items`, so a stable sort puts a text before an
    // object on equal edges.
    std::stable_sort(items.begin(), items.end(), [](const AlignItem& a, const AlignItem& b) { return a.lo < b.lo; });
    for (size_t k = 0; k < items.size(); ++k)
      MoveItem(tab, items[k], smallest + static_cast<int>(k) * step - items[k].lo, horizontal);
    return;
  }
  int target = 0;
  if (mode == 5) {
    target = horizontal ? (tab.H0 + tab.HMax) / 2 : (tab.VMax + tab.V0) / 2;
  } else {
    const AlignItem* r = nullptr;
    // Only selected items are in the list, so an unselected reference finds nothing and this axis
    // stays unchanged. The test for None is needed because None also differs from Text and would
    // otherwise match an object of the same index.
    for (const AlignItem& it : items)
      if (static_cast<int>(it.index) == ref.Index && it.isText == (ref.Kind == PlotItemKind::Text) &&
          ref.Kind != PlotItemKind::None)
        r = &it;
    if (r == nullptr) return;
    target = mode == 1 ? r->lo : (mode == 2 ? r->hi : (r->lo + r->hi) / 2);
  }
  for (const AlignItem& it : items) {
    if (it.locked) continue;
    const int at = (mode == 1) ? it.lo : (mode == 2 ? it.hi : (it.lo + it.hi) / 2);
    MoveItem(tab, it, target - at, horizontal);
  }
}

}  // namespace

void DoAlign(PlotTab& tab, int hMode, int vMode, PlotItemRef reference) {
  // Normalise the selected objects, remembering how each line was drawn.
  for (PlotObject& o : tab.Objects) {
    if (!o.Selected) continue;
    o.myCopyRect = o.theRect;
    SmallRect& r = o.theRect;
    const bool isLine = IsKind(o, PlotObjectKind::Line);
    // Cleared first because flags left from an earlier alignment would flip the line at the end. A
    // line with Left 80 and Right 20 is handled as 20..80; moved by 10 it is 30..90 and is swapped
    // back to 90..30.
    if (isLine) o.NormalizeH = o.NormalizeV = false;
    if (r.Left > r.Right) {
      std::swap(r.Left, r.Right);
      if (isLine) o.NormalizeH = true;
    }
    if (r.Top > r.Bottom) {
      std::swap(r.Top, r.Bottom);
      if (isLine) o.NormalizeV = true;
    }
  }
  AlignOneWay(tab, hMode, reference, true);
  AlignOneWay(tab, vMode, reference, false);
  for (PlotObject& o : tab.Objects) {
    if (!o.Selected || !IsKind(o, PlotObjectKind::Line)) continue;
    if (o.NormalizeH) std::swap(o.theRect.Left, o.theRect.Right);
    if (o.NormalizeV) std::swap(o.theRect.Top, o.theRect.Bottom);
  }
}

// ---- Cut, copy and paste ----

PlotClipItems CopySelectedItems(const PlotTab& tab) {
  PlotClipItems out;
  for (const PlotText& t : tab.Texts)
    if (t.Selected) {
      out.Texts.push_back(t);
      out.Texts.back().Selected = false;
    }
  for (const PlotObject& o : tab.Objects)
    if (o.Selected) {
      out.Objects.push_back(o);
      out.Objects.back().Selected = false;
      out.Objects.back().SelectedPt = 0;
      out.Objects.back().Locked = false;
    }
  return out;
}

PlotClipItems CutSelectedItems(PlotTab& tab) {
  // Copied before the erase, while the flags still mark the items. Erasing shifts the indices of
  // what stays, so the remembered FirstSelected and SelectedTextNo must be cleared afterwards.
  PlotClipItems out = CopySelectedItems(tab);
  std::erase_if(tab.Texts, [](const PlotText& t) { return t.Selected; });
  std::erase_if(tab.Objects, [](const PlotObject& o) { return o.Selected; });
  UnselectAllItems(tab);
  return out;
}

int& LastCopyTextObjectWindow() {
  static int window = 0;
  return window;
}

void PasteTextItems(PlotTab& tab, std::vector<PlotText> texts, bool sameTab) {
  for (PlotText& t : texts) {
    if (sameTab) OffsetRect(t.theRect, 10, 10);
    t.Selected = false;
    tab.Texts.push_back(std::move(t));
  }
}

void PasteObjectItems(PlotTab& tab, std::vector<PlotObject> objects, bool sameTab, int windowNo) {
  for (PlotObject& o : objects) {
    o.IsZoomPlotObj = false;
    o.Selected = false;
    o.SelectedPt = 0;
    o.WindowNo = static_cast<int16_t>(windowNo);
    if (sameTab) OffsetRect(o.theRect, 10, 10);
    if (IsKind(o, PlotObjectKind::PolyLine)) {
      std::vector<PixelPoint> pts = PolylineVertices(o);
      // Vertices move by 5 even into another tab. The bounds are then recomputed from them and
      // replace the 10-pixel shift above, except with fewer than two vertices, where
      // UpdatePolylineBounds leaves theRect alone.
      ShiftVertices(pts, 5, 5);
      SetPolylineVertices(o, pts);
      UpdatePolylineBounds(o);
    }
    if (IsKind(o, PlotObjectKind::Meta)) o.aMetaSize = static_cast<int32_t>(o.Picture.size());
    tab.Objects.push_back(std::move(o));
  }
}

PlotObject& PastePictureObject(PlotTab& tab, std::vector<uint8_t> bytes, int width, int height, int clientWidth,
                               int clientHeight, bool keepSize, int windowNo) {
  PlotObject o;
  o.ObjectType = static_cast<uint8_t>(PlotObjectKind::Meta);
  o.WindowNo = static_cast<int16_t>(windowNo);
  o.AspectRatio = 1.0f;
  o.Locked = false;
  width = std::max(width, 1);
  height = std::max(height, 1);
  if (clientWidth > 0 && clientHeight > 0 && !keepSize) {
    const double r = std::max(static_cast<double>(width) / clientWidth, static_cast<double>(height) / clientHeight);
    // The larger ratio makes both sides fit and keeps the proportions: 1600 x 900 in a client area
    // of 800 x 600 gives r = 2 and 800 x 450. A picture that already fits is not enlarged.
    if (r > 1) {
      width = std::max(1, static_cast<int>(std::nearbyint(width / r)));
      height = std::max(1, static_cast<int>(std::nearbyint(height / r)));
    }
  }
  o.theRect = {20, 20, Sat16(20LL + width), Sat16(20LL + height)};
  o.Picture = std::move(bytes);
  o.aMetaSize = static_cast<int32_t>(o.Picture.size());
  tab.Objects.push_back(std::move(o));
  // The reference can become invalid when another object is added to the tab.
  return tab.Objects.back();
}

// ---- Polylines ----

std::vector<PixelPoint> PolylineVertices(const PlotObject& o) {
  std::vector<PixelPoint> pts;
  // Takes the smallest of three limits, so a negative NPts gives no vertices and a short Points
  // block is not read past its end. A vertex is 8 bytes, x then y: 20 bytes yield two vertices
  // even if NPts says 3.
  const size_t n = std::min<size_t>(
      {static_cast<size_t>(std::max<int>(0, o.NPts)), static_cast<size_t>(kMaxPolylinePoints), o.Points.size() / 8});
  pts.reserve(n);
  for (size_t i = 0; i < n; ++i) pts.push_back({GetI32(o.Points, 8 * i), GetI32(o.Points, 8 * i + 4)});
  return pts;
}

void SetPolylineVertices(PlotObject& o, const std::vector<PixelPoint>& pts) {
  const size_t n = std::min<size_t>(pts.size(), kMaxPolylinePoints);
  // Rewrites the whole block, with zeros after the last vertex, so no old vertices remain. PutI32
  // does not check its index: kPolylinePointBytes must cover 8 bytes for each of
  // kMaxPolylinePoints vertices.
  o.Points.assign(kPolylinePointBytes, 0);
  for (size_t i = 0; i < n; ++i) {
    PutI32(o.Points, 8 * i, pts[i].x);
    PutI32(o.Points, 8 * i + 4, pts[i].y);
  }
  o.NPts = static_cast<int16_t>(n);
}

void UpdatePolylineBounds(PlotObject& o) {
  const std::vector<PixelPoint> pts = PolylineVertices(o);
  if (pts.size() < 2) return;
  int l = pts[0].x, r = pts[0].x, t = pts[0].y, b = pts[0].y;
  for (const PixelPoint& p : pts) {
    l = std::min(l, p.x);
    r = std::max(r, p.x);
    t = std::min(t, p.y);
    b = std::max(b, p.y);
  }
  o.theRect = {Sat16(l), Sat16(t), Sat16(r), Sat16(b)};
}

VertexEdit AddPolylinePoint(PlotObject& o, int k) {
  std::vector<PixelPoint> pts = PolylineVertices(o);
  const int n = static_cast<int>(pts.size());
  if (!IsKind(o, PlotObjectKind::PolyLine) || k < 1 || k > n) return VertexEdit::NotApplicable;
  if (n >= kMaxPolylinePoints) return VertexEdit::TooManyPoints;
  auto mid = [](PixelPoint a, PixelPoint b) {
    // The sum is taken in 64 bits because stored vertices may hold any 32-bit value. Between (0,
    // 0) and (100, 40) the new vertex is (60, 30).
    return PixelPoint{static_cast<int>((static_cast<long long>(a.x) + b.x) / 2 + 10),
                      static_cast<int>((static_cast<long long>(a.y) + b.y) / 2 + 10)};
  };
  if (n == 1) {
    pts.push_back({pts[0].x + 10, pts[0].y + 10});
  } else if (k == 1) {
    pts.insert(pts.begin() + 1, mid(pts[0], pts[1]));
  } else {
    // With k = 3 the new vertex lies between the old second and third and becomes the third.
    // SelectedPt is not changed and, if it was k, now names the new vertex.
    const auto at = static_cast<size_t>(k - 1);
    pts.insert(pts.begin() + static_cast<std::ptrdiff_t>(at), mid(pts[at - 1], pts[at]));
  }
  SetPolylineVertices(o, pts);
  UpdatePolylineBounds(o);
  return VertexEdit::Done;
}

VertexEdit DeletePolylinePoint(PlotObject& o, int k) {
  std::vector<PixelPoint> pts = PolylineVertices(o);
  const int n = static_cast<int>(pts.size());
  if (!IsKind(o, PlotObjectKind::PolyLine) || k < 1 || k > n || n <= 2) return VertexEdit::NotApplicable;
  pts.erase(pts.begin() + (k - 1));
  // Lowers NPts, which the limit on SelectedPt below depends on: deleting the last of 4 vertices
  // while SelectedPt is 4 leaves 3.
  SetPolylineVertices(o, pts);
  // The deleted vertex cannot stay selected beyond the end.
  o.SelectedPt = static_cast<int16_t>(std::min<int>(o.SelectedPt, o.NPts));
  UpdatePolylineBounds(o);
  return VertexEdit::Done;
}

VertexMenuState PolylineVertexMenu(const PlotTab& tab) {
  VertexMenuState s;
  if (NObjectItemsSelected(tab) != 1) return s;
  for (size_t i = 0; i < tab.Objects.size(); ++i) {
    const PlotObject& o = tab.Objects[i];
    if (!o.Selected) continue;
    // SelectedPt counts from 1, so 0 means no vertex is picked and both commands stay off.
    if (!IsKind(o, PlotObjectKind::PolyLine) || o.SelectedPt <= 0) return s;
    s.Object = static_cast<int>(i);
    s.AddPoint = true;
    s.DeletePoint = o.NPts > 2;
  }
  return s;
}

// ---- Tab strip ----

std::string PlotTabHintText(const PlotTab& tab, bool distributable) {
  if (distributable) return {};
  // A description of blanks alone trims to nothing and falls through to the axis names. Index 0 is
  // the X name and 1 the Y name: Time and Volts give "Volts vs Time".
  std::string text(Trim(tab.Settings.Description));
  if (!text.empty()) return text;
  if (tab.Curves.empty() || tab.Is3D()) return {};
  const PlotCurve& c = tab.Curves[0];
  if (c.AxisName[0].empty() || c.AxisName[1].empty()) return {};
  return c.AxisName[1] + " vs " + c.AxisName[0];
}

// ---- Plot rectangle ----

void ApplyPlotTemplateRect(PlotTab& tab, SmallRect n, bool keepTextSizes) {
  SmallRect& clip = tab.Settings.PlotClipRect;
  // A copy, because clip refers to the live rectangle and its left and top are overwritten before
  // FinishResize gets the old one.
  const CanvasRect old{clip.Left, clip.Top, clip.Right, clip.Bottom};
  // As when a resize drag begins: the old corner is what the sizes scale from.
  tab.oldRight = clip.Right;
  tab.oldBottom = clip.Bottom;
  clip.Left = n.Left;
  clip.Top = n.Top;
  FinishResize(tab, old, n.Right, n.Bottom, keepTextSizes);
}

}  // namespace zor
