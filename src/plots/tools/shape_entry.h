// Drawing a new line, rectangle, ellipse, polyline or polygon with the mouse,
// as states the Plot window feeds with its events (content coordinates, event
// time stamps in milliseconds). The new object joins the tab only when the
// entry ends well; a cancelled entry leaves no trace.
#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "plots/tools/plot_tools.h"

namespace zor {

enum class EntryState : uint8_t { Waiting, Drawing, Finished, Cancelled };

// A line (kind Line), rectangle (Box) or ellipse (Circle) dragged from the
// press point; Shift constrains the end (ConstrainLineEnd, ConstrainBoxCorner).
class ShapeEntry {
 public:
  ShapeEntry(PlotTab& tab, PlotObjectKind kind);

  PlotObjectKind Kind() const { return kind_; }
  EntryState State() const { return state_; }
  // The rubber band: from the press point to the (constrained) pointer.
  PixelPoint Start() const { return start_; }
  PixelPoint End() const { return end_; }
  // What the new object will look like (colours, arrow head, curvature).
  const PlotObject& Object() const { return object_; }

  void Press(PixelPoint p);
  void Move(PixelPoint p, bool shift);
  // Ends the drag: the object is appended to the tab. Answers its index.
  int Release(PixelPoint p, bool shift);
  void Escape();

 private:
  PixelPoint Constrained(PixelPoint p, bool shift) const;
  PlotTab& tab_;
  PlotObjectKind kind_;
  EntryState state_ = EntryState::Waiting;
  PixelPoint start_, end_;
  PlotObject object_;
};

// A polyline (open) or polygon (closed) entered vertex by vertex: a release
// adds a vertex; an open polyline ends at two releases within 100 ms, a
// polygon at a release within 3 pixels of its first vertex (which closes it);
// both end at Enter or at a release on the last vertex. Escape cancels; so
// does a right press, a press outside the window or on the tool bar before
// the first vertex.
class PolylineEntry {
 public:
  PolylineEntry(PlotTab& tab, bool open);

  bool Open() const { return open_; }
  EntryState State() const { return state_; }
  const std::vector<PixelPoint>& Vertices() const { return pts_; }
  // The rubber segment: from the last vertex (or the press point) to the
  // (constrained) pointer. Meaningful while Drawing.
  PixelPoint Anchor() const { return pts_.empty() ? start_ : pts_.back(); }
  PixelPoint Pointer() const { return pointer_; }
  PixelPoint StartPoint() const { return start_; }
  // Set when the 501st vertex was refused (the caller shows the warning).
  bool TooManyPoints() const { return tooMany_; }

  // usable: the press lies in the client area and not on the tool bar.
  void Press(PixelPoint p, bool usable);
  void RightPress();
  void Move(PixelPoint p, bool shift);
  void Release(PixelPoint p, bool shift, int64_t timeMs);
  void Enter();
  void Escape();
  // Index of the new object in the tab after a finished entry, else -1.
  int ObjectIndex() const { return index_; }

 private:
  void Finish();
  PlotTab& tab_;
  bool open_;
  EntryState state_ = EntryState::Waiting;
  PixelPoint start_, pointer_;
  std::vector<PixelPoint> pts_;
  std::optional<int64_t> lastRelease_;
  bool tooMany_ = false;
  int index_ = -1;
};

}  // namespace zor
