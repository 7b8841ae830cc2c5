/*
 * Turns mouse and key events into new plot objects through two state machines that go from Waiting
 * to Drawing and end as Finished or Cancelled. A press fixes the start, moves change the preview,
 * and releases commit points; events that do not suit the current state are ignored. The tab is
 * held by reference and must outlive the entry. It is changed, and the document marked as changed,
 * when a figure is completed.
 */
#include "plots/tools/shape_entry.h"

#include <algorithm>
#include <cstdlib>

#include "core/document_state.h"

namespace zor {

namespace {
// Clamps before narrowing: 40000 becomes 32767, where a plain cast would wrap to -25536.
int16_t Sat16(int v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }
}  // namespace

ShapeEntry::ShapeEntry(PlotTab& tab, PlotObjectKind kind)
    : tab_(tab), kind_(kind), object_(NewPlotObjectLike(tab, kind)) {}

PixelPoint ShapeEntry::Constrained(PixelPoint p, bool shift) const {
  if (!shift) return p;
  return kind_ == PlotObjectKind::Line ? ConstrainLineEnd(start_, p) : ConstrainBoxCorner(start_, p);
}

void ShapeEntry::Press(PixelPoint p) {
  if (state_ != EntryState::Waiting) return;
  start_ = end_ = p;
  state_ = EntryState::Drawing;
}

void ShapeEntry::Move(PixelPoint p, bool shift) {
  if (state_ == EntryState::Drawing) end_ = Constrained(p, shift);
}

int ShapeEntry::Release(PixelPoint p, bool shift) {
  if (state_ != EntryState::Drawing) return -1;
  end_ = Constrained(p, shift);
  PlotObject o = object_;
  if (kind_ == PlotObjectKind::Line) {
    // A line keeps its direction: the first end is the press point.
    o.theRect = {Sat16(start_.x), Sat16(start_.y), Sat16(end_.x), Sat16(end_.y)};
  } else {
    // A box may be dragged in any direction, so the corners are sorted: a drag from (50, 60) to
    // (10, 20) gives {10, 20, 50, 60}.
    o.theRect = {Sat16(std::min(start_.x, end_.x)), Sat16(std::min(start_.y, end_.y)),
                 Sat16(std::max(start_.x, end_.x)), Sat16(std::max(start_.y, end_.y))};
  }
  tab_.Objects.push_back(std::move(o));
  state_ = EntryState::Finished;
  MarkDocumentChanged();
  return static_cast<int>(tab_.Objects.size()) - 1;
}

void ShapeEntry::Escape() {
  if (state_ == EntryState::Waiting || state_ == EntryState::Drawing) state_ = EntryState::Cancelled;
}

PolylineEntry::PolylineEntry(PlotTab& tab, bool open) : tab_(tab), open_(open) {}

void PolylineEntry::Press(PixelPoint p, bool usable) {
  if (state_ != EntryState::Waiting) return;
  if (!usable) {
    state_ = EntryState::Cancelled;
    return;
  }
  start_ = pointer_ = p;
  state_ = EntryState::Drawing;
}

void PolylineEntry::RightPress() {
  // After the first press the right button is ignored.
  if (state_ == EntryState::Waiting) state_ = EntryState::Cancelled;
}

void PolylineEntry::Move(PixelPoint p, bool shift) {
  if (state_ != EntryState::Drawing) return;
  pointer_ = shift ? ConstrainPolylineSegment(Anchor(), p) : p;
}

void PolylineEntry::Release(PixelPoint p, bool shift, int64_t timeMs) {
  if (state_ != EntryState::Drawing) return;
  const PixelPoint q = shift ? ConstrainPolylineSegment(Anchor(), p) : p;
  pointer_ = q;
  // Tested before the vertex limit, so a figure with the full number of vertices can still be
  // ended on its last one without the warning.
  if (!pts_.empty() && std::abs(q.x - pts_.back().x) < 2 && std::abs(q.y - pts_.back().y) < 2) {
    Finish();
    return;
  }
  if (static_cast<int>(pts_.size()) >= kMaxPolylinePoints) {
    tooMany_ = true;
    Finish();
    return;
  }
  // The vertex goes in before the time test, so the quick second release is itself the last vertex
  // of an open polyline.
  pts_.push_back(q);
  if (open_) {
    if (lastRelease_ && timeMs - *lastRelease_ < 100) {
      Finish();
      return;
    }
  } else if (pts_.size() > 2 && std::abs(q.x - pts_.front().x) < 4 && std::abs(q.y - pts_.front().y) < 4) {
    pts_.back() = pts_.front();
    Finish();
    return;
  }
  lastRelease_ = timeMs;
}

void PolylineEntry::Enter() {
  if (state_ == EntryState::Drawing) Finish();
}

void PolylineEntry::Escape() {
  if (state_ == EntryState::Waiting || state_ == EntryState::Drawing) state_ = EntryState::Cancelled;
}

// The state becomes Finished even when no object is made; ObjectIndex then stays at -1.
void PolylineEntry::Finish() {
  state_ = EntryState::Finished;
  // A figure of fewer than two vertices can be neither seen nor picked: it is
  // not kept.
  if (pts_.size() < 2) return;
  PlotObject o = NewPolylineObject(open_, tab_.PlotWindowNo);
  SetPolylineVertices(o, pts_);
  UpdatePolylineBounds(o);
  tab_.Objects.push_back(std::move(o));
  index_ = static_cast<int>(tab_.Objects.size()) - 1;
  MarkDocumentChanged();
}

}  // namespace zor
