/*
 * Turns mouse and key events into new Diagram shapes, edits single polyline points, and places and
 * creates check boxes and radio groups. A DiagramShapeTool passes its events to one entry, shape_
 * or poly_, which builds the object in scratch_ in window coordinates. Once the entry has
 * finished, Store takes the object out of scratch_, adds the scroll offsets and appends it to the
 * model. The entry's own state decides when that happens, while cancelled_ and finished_ override
 * it for the tool as a whole.
 */
#include "diagram/draw_tools.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "core/document_state.h"
#include "core/errors.h"
#include "core/message_ids.h"
#include "diagram/editing.h"

namespace zor {

namespace {

bool IsKind(const PlotObject& o, PlotObjectKind k) { return o.ObjectType == static_cast<uint8_t>(k); }
// Clamps instead of wrapping: 40000 becomes 32767, where a bare cast would give -25536.
int16_t Sat16(int v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }

// Begin asks this for lines, rectangles and ellipses only; a polygon has no kind of its own and
// shares PolyLine.
PlotObjectKind KindOf(DiagramTool t) {
  switch (t) {
    case DiagramTool::Line: return PlotObjectKind::Line;
    case DiagramTool::Rectangle: return PlotObjectKind::Box;
    case DiagramTool::Ellipse: return PlotObjectKind::Circle;
    default: return PlotObjectKind::PolyLine;
  }
}

void WarnTooManyPoints() { Alert(LoadMessage(kMsgTooManyPolyPoints), kAlertWarning, true); }

}  // namespace

PlotObject NewDiagramObjectLike(const DiagramModel& m, int windowNo, PlotObjectKind kind) {
  const bool line = kind == PlotObjectKind::Line;
  PlotTab scratch;
  scratch.PlotWindowNo = windowNo;
  // A line copies the last line of any window; a rectangle or ellipse the
  // last of its kind in this window.
  for (const DiagramObject& o : m.ObjectList)
    if (IsKind(o.Rec, kind) && (line || o.Rec.WindowNo == windowNo)) scratch.Objects.push_back(o.Rec);
  // The fill is set only when there was nothing to copy, so a copied shape keeps its own.
  const bool copied = !scratch.Objects.empty();
  PlotObject o = NewPlotObjectLike(scratch, kind);
  if (!copied) {
    o.FillColor = kStoredWhite;
    o.FillStyleNo = 0;
  }
  // Only the look is inherited. Angle, variable bindings, lock and hidden state are cleared, or
  // the new shape would turn, recolour or vanish along with settings meant for the one it copies.
  o.Angle = o.AngleVarNo = 0;
  o.LineColorVarNo = o.FillColorVarNo = 0;
  o.VarNo = {};
  o.Locked = o.Hide = false;
  o.Selected = false;
  o.WindowNo = static_cast<int16_t>(windowNo);
  return o;
}

// The undo copy is taken once, before anything is stored, so in repeat mode it precedes the whole
// series of shapes. The tool keeps a reference to the model, which must outlive it.
DiagramShapeTool::DiagramShapeTool(DiagramWindowRef w, DiagramTool tool, PixelPoint scroll, bool repeat)
    : m_(w.m), windowNo_(w.windowNo), tool_(tool), scroll_(scroll), repeat_(repeat) {
  UnselectAll(w);
  TakeUndoCopy(m_, windowNo_);
  scratch_.PlotWindowNo = windowNo_;
  Begin();
}

// Builds a fresh entry and reads the look again, so in repeat mode a line copies the one just
// stored. cancelled_ is left alone: a cancelled tool cannot be restarted.
void DiagramShapeTool::Begin() {
  shape_.reset();
  poly_.reset();
  finished_ = false;
  if (tool_ == DiagramTool::PolyLine || tool_ == DiagramTool::Polygon) {
    poly_ = std::make_unique<PolylineEntry>(scratch_, tool_ == DiagramTool::PolyLine);
    look_ = NewPolylineObject(tool_ == DiagramTool::PolyLine, windowNo_);
  } else {
    look_ = NewDiagramObjectLike(m_, windowNo_, KindOf(tool_));
    shape_ = std::make_unique<ShapeEntry>(scratch_, KindOf(tool_));
  }
}

EntryState DiagramShapeTool::State() const {
  if (cancelled_) return EntryState::Cancelled;
  if (finished_) return EntryState::Finished;
  return shape_ ? shape_->State() : poly_->State();
}

// Needs shape_. From (0, 0), a pointer at (100, 40) gives the corner (40, 40); one at (-30, 50)
// gives (-30, -30), because the shorter side's sign is used for both directions.
PixelPoint DiagramShapeTool::BoxCorner(PixelPoint p, bool shift) const {
  if (!shift) return p;
  const PixelPoint s = shape_->Start();
  const int dx = p.x - s.x, dy = p.y - s.y;
  // The square follows the shorter side's signed length.
  if (std::abs(dx) < std::abs(dy)) return {p.x, s.y + dx};
  return {s.x + dy, p.y};
}

void DiagramShapeTool::Press(PixelPoint p, bool usable) {
  if (cancelled_ || finished_) return;
  if (shape_) {
    // A line pressed outside the window or on the tool bar is cancelled; a
    // rectangle or ellipse waits for a usable press.
    if (!usable) {
      if (tool_ == DiagramTool::Line) Escape();
      return;
    }
    shape_->Press(p);
  } else {
    poly_->Press(p, usable);
    // The entry can cancel itself; Escape carries that over to the tool, empties scratch_ and ends
    // repeat mode.
    if (poly_->State() == EntryState::Cancelled) Escape();
  }
}

// A line can be cancelled this way only before its first point; rectangles and ellipses ignore the
// right button.
void DiagramShapeTool::RightPress() {
  if (tool_ == DiagramTool::Line && shape_->State() == EntryState::Waiting) Escape();
  if (poly_) {
    poly_->RightPress();
    if (poly_->State() == EntryState::Cancelled) Escape();
  }
}

void DiagramShapeTool::Move(PixelPoint p, bool shift) {
  if (shape_) {
    if (tool_ == DiagramTool::Line) shape_->Move(p, shift);
    else shape_->Move(BoxCorner(p, shift), false);
  } else if (poly_) {
    poly_->Move(p, shift);
  }
}

// Answers the new index, or -1 when the entry left no object or the Diagram has no room. In repeat
// mode it replaces the entry, so callers must not rely on the old one afterwards.
int DiagramShapeTool::Store() {
  if (scratch_.Objects.empty()) return -1;
  if (!RoomInDiagram(m_, 0, 1)) {
    scratch_.Objects.clear();
    return -1;
  }
  DiagramObject o;
  o.Rec = std::move(scratch_.Objects.back());
  // Begin does not empty scratch_, so it has to be done here before the next shape starts.
  scratch_.Objects.clear();
  PlotObject& r = o.Rec;
  r.WindowNo = static_cast<int16_t>(windowNo_);
  // The entry supplies only the rectangle and look_ everything else. A polyline, in contrast,
  // keeps the record its entry made.
  if (shape_) {
    const PlotObject look = look_;
    const SmallRect drawn = r.theRect;
    r = look;
    r.theRect = drawn;
    if (tool_ != DiagramTool::Line) {
      // A rectangle or ellipse keeps its corners in the order drawn.
      r.theRect = {Sat16(shape_->Start().x), Sat16(shape_->Start().y), Sat16(shape_->End().x), Sat16(shape_->End().y)};
    }
    r.theRect = {Sat16(r.theRect.Left + scroll_.x), Sat16(r.theRect.Top + scroll_.y),
                 Sat16(r.theRect.Right + scroll_.x), Sat16(r.theRect.Bottom + scroll_.y)};
  } else {
    std::vector<PixelPoint> pts = PolylineVertices(r);
    for (PixelPoint& q : pts) q = {q.x + scroll_.x, q.y + scroll_.y};
    SetPolylineVertices(r, pts);
    // The bounds follow from the vertices, so they are updated after the shift.
    UpdatePolylineBounds(r);
  }
  // r refers into o and must not be used after this move.
  m_.ObjectList.push_back(std::move(o));
  MarkDocumentChanged();
  const int index = static_cast<int>(m_.ObjectList.size()) - 1;
  if (repeat_) Begin();
  else finished_ = true;
  return index;
}

int DiagramShapeTool::Release(PixelPoint p, bool shift, int64_t timeMs) {
  if (cancelled_ || finished_) return -1;
  if (shape_) {
    if (shape_->State() != EntryState::Drawing) return -1;
    if (tool_ == DiagramTool::Line) shape_->Release(p, shift);
    else shape_->Release(BoxCorner(p, shift), false);
    return Store();
  }
  poly_->Release(p, shift, timeMs);
  // Checked before the state, since the release that exceeds the limit can also finish the shape:
  // the 501st point warns and the first 500 are stored.
  if (poly_->TooManyPoints()) WarnTooManyPoints();
  if (poly_->State() != EntryState::Finished) return -1;
  if (poly_->ObjectIndex() < 0) {
    // Fewer than two points make no shape.
    if (repeat_) Begin();
    else finished_ = true;
    return -1;
  }
  return Store();
}

// Does nothing for a line, rectangle or ellipse; otherwise it finishes as Release does.
int DiagramShapeTool::Enter() {
  if (!poly_ || cancelled_ || finished_) return -1;
  poly_->Enter();
  if (poly_->State() != EntryState::Finished) return -1;
  if (poly_->ObjectIndex() < 0) {
    finished_ = !repeat_;
    if (repeat_) Begin();
    return -1;
  }
  return Store();
}

// Drops only the shape under way; those already stored in repeat mode stay in the model.
void DiagramShapeTool::Escape() {
  if (shape_) shape_->Escape();
  if (poly_) poly_->Escape();
  scratch_.Objects.clear();
  cancelled_ = true;
  repeat_ = false;
}

PixelPoint DiagramShapeTool::Start() const { return shape_ ? shape_->Start() : poly_->StartPoint(); }
PixelPoint DiagramShapeTool::End() const { return shape_ ? shape_->End() : poly_->Pointer(); }
std::vector<PixelPoint> DiagramShapeTool::Vertices() const {
  return poly_ ? poly_->Vertices() : std::vector<PixelPoint>{};
}
PixelPoint DiagramShapeTool::Anchor() const { return poly_ ? poly_->Anchor() : Start(); }
PixelPoint DiagramShapeTool::Pointer() const { return poly_ ? poly_->Pointer() : End(); }

namespace {

// Answers null unless the selected index is valid, the object is a polyline or polygon, and a
// point is picked (SelectedPt above 0). The pointer leads into ObjectList and holds only until
// that list changes.
PlotObject* PickedPolyline(DiagramWindowRef w) {
  const int i = w.sel.SelectedObjectNo;
  if (i < 0 || static_cast<size_t>(i) >= w.m.ObjectList.size()) return nullptr;
  PlotObject& o = w.m.ObjectList[static_cast<size_t>(i)].Rec;
  if (!IsKind(o, PlotObjectKind::PolyLine) || o.SelectedPt <= 0) return nullptr;
  return &o;
}

}  // namespace

bool DiagramAddPoint(DiagramWindowRef w) {
  PlotObject* o = PickedPolyline(w);
  if (o == nullptr) return false;
  const VertexEdit r = AddPolylinePoint(*o, o->SelectedPt);
  if (r == VertexEdit::TooManyPoints) WarnTooManyPoints();
  return r == VertexEdit::Done;
}

bool DiagramDeletePoint(DiagramWindowRef w) {
  PlotObject* o = PickedPolyline(w);
  if (o == nullptr) return false;
  return DeletePolylinePoint(*o, o->SelectedPt) == VertexEdit::Done;
}

// ---- The check box and radio group tools ----

CanvasRect ControlDragRect(PixelPoint a, PixelPoint b, PixelPoint scroll) {
  // Sorting the corners lets a drag go in any direction: (210, 90) to (10, 10) with scroll (30,
  // 50) gives 40, 60, 240, 140.
  return {std::min(a.x, b.x) + scroll.x, std::min(a.y, b.y) + scroll.y, std::max(a.x, b.x) + scroll.x,
          std::max(a.y, b.y) + scroll.y};
}

void PlaceCheckBoxDialog(CheckBoxDialogModel& d, const CanvasRect& r) {
  // ActivateNew must come first, as it resets the dialog for a new control.
  d.ActivateNew();
  d.Left = std::to_string(std::max(0, r.left));
  d.Top = std::to_string(std::max(0, r.top));
}

void PlaceRadioDialog(RadioDialogModel& d, const CanvasRect& r) {
  d.ActivateNew();
  d.Left = std::to_string(std::max(0, r.left));
  d.Top = std::to_string(std::max(0, r.top));
  // Both sides must reach the minimum: a drag of 200 by 5 pixels leaves the default width and
  // height.
  if (r.right - r.left >= kMinControlDrag && r.bottom - r.top >= kMinControlDrag) {
    d.Width = r.right - r.left;
    d.Height = r.bottom - r.top;
  }
}

int SelectedCheckBox(const DiagramModel& m, int windowNo) {
  for (size_t i = 0; i < m.CheckButtonList.size(); ++i)
    if (m.CheckButtonList[i].WindowNo == windowNo && m.CheckButtonList[i].Selected) return static_cast<int>(i);
  return -1;
}

int SelectedRadioGroup(const DiagramModel& m, int windowNo) {
  for (size_t i = 0; i < m.RadioGroupList.size(); ++i)
    if (m.RadioGroupList[i].WindowNo == windowNo && m.RadioGroupList[i].Selected) return static_cast<int>(i);
  return -1;
}

DiagramCheckBoxRec NewDiagramCheckBox(const CheckBoxDialogModel& d, int windowNo, int captionWidth,
                                      int captionHeight) {
  DiagramCheckBoxRec c;
  // StoreTo comes first so that the values below have the last word.
  d.StoreTo(c);
  c.WindowNo = Sat16(windowNo);
  // A caption 60 wide in size 14 gives 60 + 28 + 25 = 113.
  c.Width = Sat16(captionWidth + 2 * d.FontSize + 25);
  c.Height = Sat16(captionHeight);
  c.inGroup = -1;
  c.Locked = c.HoldLocked = c.HoldHidden = false;
  c.Selected = false;
  return c;
}

// Unlike a check box, the group keeps the size stored from its dialog, so no caption measurement
// is needed.
DiagramRadioGroupRec NewDiagramRadioGroup(const RadioDialogModel& d, int windowNo) {
  DiagramRadioGroupRec g;
  d.StoreTo(g);
  g.WindowNo = Sat16(windowNo);
  g.inGroup = -1;
  g.Locked = g.HoldLocked = g.HoldHidden = false;
  g.Selected = false;
  return g;
}

}  // namespace zor
