/*
 * Turns mouse presses, moves and releases in a diagram window into selection changes and edits of
 * the model. Press decides what was hit and sets drag_; Move applies each step to selected items
 * at once, while a selection band, a new hot area and a shift of the background take effect only
 * in Release. The drag steps work on the selection flags stored in the model's lists, so a press
 * must have settled the selection first. The later functions move and zoom a whole window, create
 * hot areas and word the status bar text, with the same hit order for controls as a press.
 */
#include "diagram/mouse_edit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/document_state.h"
#include "core/errors.h"
#include "core/message_ids.h"
#include "core/model.h"
#include "core/text_query.h"
#include "core/textutil.h"
#include "diagram/modes.h"
#include "diagram/diagram_draw_rules.h"
#include "diagram/editing.h"
#include "diagram/grouping.h"
#include "plots/tools/plot_tools.h"

namespace zor {

namespace {

bool IsKind(const PlotObject& o, PlotObjectKind k) { return o.ObjectType == static_cast<uint8_t>(k); }
bool IsPoly(const PlotObject& o) { return IsKind(o, PlotObjectKind::PolyLine) || IsKind(o, PlotObjectKind::PolyBox); }
// Model rectangles hold 16-bit coordinates, so a sum is held at the limit instead of wrapping:
// 40000 becomes 32767, where a plain cast would give -25536 and throw the item to the far side.
int16_t Sat16(int v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }

// Moves an object with everything it carries: a polyline's points (only the
// selected one when `onlyPoint`), a figure's parts.
void MoveObject(DiagramObject& o, int dx, int dy, bool onlyPoint) {
  PlotObject& r = o.Rec;
  if (IsPoly(r)) {
    std::vector<CanvasPoint> pts = PolyVertices(r);
    // SelectedPt counts from 1, with 0 for no point: point 1 is pts[0]. With no valid point
    // selected the whole line moves, even when onlyPoint is set.
    if (onlyPoint && r.SelectedPt > 0 && static_cast<size_t>(r.SelectedPt) <= pts.size()) {
      CanvasPoint& q = pts[static_cast<size_t>(r.SelectedPt - 1)];
      q = {q.x + dx, q.y + dy};
    } else {
      for (CanvasPoint& q : pts) q = {q.x + dx, q.y + dy};
    }
    SetPolyVertices(r, pts);
    // theRect is derived from the points, so it is worked out again after they are written;
    // otherwise hit tests and extents would use the old place.
    RefreshPolyBounds(r);
    return;
  }
  OffsetPlotObject(r, dx, dy);
  for (DiagramObject& part : o.Members) {
    // The parts to shift end at a separator record; whatever follows it in Members is left where
    // it is.
    if (IsKind(part.Rec, PlotObjectKind::TextSeparator)) break;
    OffsetPlotObject(part.Rec, dx, dy);
  }
  for (DiagramTextRec& t : o.MemberTexts) {
    t.theRect.Left = Sat16(t.theRect.Left + dx), t.theRect.Right = Sat16(t.theRect.Right + dx);
    t.theRect.Top = Sat16(t.theRect.Top + dy), t.theRect.Bottom = Sat16(t.theRect.Bottom + dy);
  }
}

// Resizes by one of eight handles, numbered clockwise from the top left corner: odd ones are
// corners, even ones sides. Each dragged edge stops one pixel short of its opposite edge, so the
// box cannot turn inside out. The rectangle from before the step is left in myCopyRect.
void ResizeBox(PlotObject& o, ObjectPart part, CanvasPoint q, bool keep) {
  SmallRect& r = o.theRect;
  o.myCopyRect = r;
  int l = r.Left, t = r.Top, rt = r.Right, b = r.Bottom;
  switch (part) {
    case ObjectPart::Box1: l = std::min(q.x, rt - 1), t = std::min(q.y, b - 1); break;
    case ObjectPart::Box2: t = std::min(q.y, b - 1); break;
    case ObjectPart::Box3: rt = std::max(q.x, l + 1), t = std::min(q.y, b - 1); break;
    case ObjectPart::Box4: rt = std::max(q.x, l + 1); break;
    case ObjectPart::Box5: rt = std::max(q.x, l + 1), b = std::max(q.y, t + 1); break;
    case ObjectPart::Box6: b = std::max(q.y, t + 1); break;
    case ObjectPart::Box7: l = std::min(q.x, rt - 1), b = std::max(q.y, t + 1); break;
    case ObjectPart::Box8: l = std::min(q.x, rt - 1); break;
    default: return;
  }
  const double ratio = o.AspectRatio;
  // AspectRatio is height over width. The handle decides which side gives way: the top and bottom
  // handles set the width from the height, the others set the height from the width. With a box
  // 10,10 to 110,60 and ratio 0.5, dragging Box5 to 210,70 gives width 200, so the bottom becomes
  // 10 + 100 = 110, not 70.
  if (keep && ratio > 0 && ratio < 1e99) {
    if (part == ObjectPart::Box2 || part == ObjectPart::Box6) {
      rt = l + RoundEven((b - t) / ratio);
    } else if (part == ObjectPart::Box1 || part == ObjectPart::Box3) {
      // The top handles at the corners keep the bottom edge fixed, so the corrected height is laid
      // off upwards from it.
      t = b - RoundEven((rt - l) * ratio);
    } else {
      b = t + RoundEven((rt - l) * ratio);
    }
  }
  r = {Sat16(l), Sat16(t), Sat16(rt), Sat16(b)};
}

}  // namespace

// ---- Drag steps ----

void MoveOrResizeObjects(DiagramWindowRef w, int dx, int dy, CanvasPoint pointer, bool keepProportions) {
  DiagramModel& m = w.m;
  // The count includes locked objects and group records. A selected group record with one selected
  // member therefore counts two and takes the branch that moves everything, never the one that
  // resizes.
  int selected = 0;
  for (const DiagramObject& o : m.ObjectList)
    if (o.Rec.WindowNo == w.windowNo && o.Rec.Selected) ++selected;
  // Several objects, or an anchor that is not an object (a text or a control
  // being dragged): every selected object moves along.
  if (selected > 1 || (w.sel.FirstSelectedType != PSelectType::PObject && w.sel.FirstSelectedType != PSelectType::pNone)) {
    for (DiagramObject& o : m.ObjectList) {
      if (o.Rec.WindowNo != w.windowNo || !o.Rec.Selected || o.Rec.Locked) continue;
      // A group record is not moved itself; its member objects move because they are selected in
      // the list on their own.
      if (IsKind(o.Rec, PlotObjectKind::Group)) continue;
      MoveObject(o, dx, dy, false);
    }
    MarkDocumentChanged();
    return;
  }
  const int i = w.sel.SelectedObjectNo;
  // The index is remembered from an earlier press and may be negative or past the end of the list,
  // in which case there is nothing to drag.
  if (i < 0 || static_cast<size_t>(i) >= m.ObjectList.size()) return;
  DiagramObject& obj = m.ObjectList[static_cast<size_t>(i)];
  PlotObject& o = obj.Rec;
  if (o.Locked || IsKind(o, PlotObjectKind::Group)) return;
  // A plot picture whose keep-proportions flag is set always keeps them.
  const bool keep = keepProportions || (IsKind(o, PlotObjectKind::Meta) && o.DiagPlotWindowNo > 0 && o.SingleArrow);
  // One object alone: the part grabbed decides between moving a line's end, resizing a box and
  // moving the object. Ends and box handles follow the pointer's position, a move uses the step
  // dx, dy.
  switch (w.sel.ObjectID) {
    case ObjectPart::Corner1:
    case ObjectPart::Corner2: {
      const bool start = w.sel.ObjectID == ObjectPart::Corner1;
      // The end not being dragged is the fixed point that ConstrainLineEnd works from when
      // proportions are kept.
      const PixelPoint fixed = start ? PixelPoint{o.theRect.Right, o.theRect.Bottom}
                                     : PixelPoint{o.theRect.Left, o.theRect.Top};
      PixelPoint q{pointer.x, pointer.y};
      if (keep) q = ConstrainLineEnd(fixed, q);
      if (start) o.theRect.Left = Sat16(q.x), o.theRect.Top = Sat16(q.y);
      else o.theRect.Right = Sat16(q.x), o.theRect.Bottom = Sat16(q.y);
      break;
    }
    case ObjectPart::Box1: case ObjectPart::Box2: case ObjectPart::Box3: case ObjectPart::Box4:
    case ObjectPart::Box5: case ObjectPart::Box6: case ObjectPart::Box7: case ObjectPart::Box8:
      ResizeBox(o, w.sel.ObjectID, pointer, keep);
      break;
    // Grabbed elsewhere, the object moves; a polyline with a selected point moves only that point,
    // which reshapes the line.
    default: MoveObject(obj, dx, dy, true); break;
  }
  MarkDocumentChanged();
}

// Moves the selected, unlocked texts of the window by one step, keeping those outside a group from
// passing the left and top edges.
void MoveSelectedTexts(DiagramWindowRef w, int dx, int dy) {
  for (DiagramTextRec& t : w.m.TextList) {
    if (t.WindowNo != w.windowNo || !t.Selected || t.Locked) continue;
    int ddx = dx, ddy = dy;
    if (t.inGroup < 0) {
      // The step is cut, not the position, so that the right edge moves by the same amount and the
      // width is kept: Left 5 with dx -12 gives ddx -5 and Left 0. A grouped text takes the full
      // step, since a cut one would shift it against the rest of its group.
      ddx = std::max(dx, -t.theRect.Left);
      ddy = std::max(dy, -t.theRect.Top);
    }
    t.theRect.Left = Sat16(t.theRect.Left + ddx);
    t.theRect.Top = Sat16(t.theRect.Top + ddy);
    // kUnmeasuredEdge marks an edge whose place is not known yet. It is a marker, not a
    // coordinate, and adding to it would make it look like a measured edge.
    if (t.theRect.Right != kUnmeasuredEdge) t.theRect.Right = Sat16(t.theRect.Right + ddx);
    if (t.theRect.Bottom != kUnmeasuredEdge) t.theRect.Bottom = Sat16(t.theRect.Bottom + ddy);
  }
}

// byCheckOrRadio says the drag began on a check box or radio group. Selected buttons then move
// along even if locked, and nothing is held at the left and top edges.
void MoveSelectedControls(DiagramWindowRef w, int dx, int dy, bool byCheckOrRadio) {
  for (DiagramButtonRec& b : w.m.ButtonList) {
    if (b.WindowNo != w.windowNo || !b.Selected || (b.Locked && !byCheckOrRadio)) continue;
    b.HoldLeft += dx, b.HoldTop += dy;
    // Only items outside a group are held at 0; a member stopped at the edge would lose its place
    // relative to the other members.
    if (b.inGroup < 0 && !byCheckOrRadio) b.HoldLeft = std::max(b.HoldLeft, 0), b.HoldTop = std::max(b.HoldTop, 0);
  }
  auto control = [&](DiagramControlRec& c) {
    if (c.WindowNo != w.windowNo || !c.Selected) return;
    int l = c.HoldLeft + dx, t = c.HoldTop + dy;
    if (c.inGroup < 0 && !byCheckOrRadio) l = std::max(l, 0), t = std::max(t, 0);
    c.HoldLeft = Sat16(l), c.HoldTop = Sat16(t);
  };
  for (DiagramRadioGroupRec& r : w.m.RadioGroupList) control(r);
  for (DiagramCheckBoxRec& c : w.m.CheckButtonList) control(c);
}

// ---- Controls ----

DiagramControlHit CheckOrRadioAt(const DiagramModel& m, int windowNo, CanvasPoint p) {
  // Both lists are searched from the end, so where two controls overlap the later one in the list
  // wins, and a radio group wins over a check box. The result carries the outermost group, so that
  // nested groups are treated as one.
  for (size_t i = m.RadioGroupList.size(); i-- > 0;) {
    const DiagramRadioGroupRec& r = m.RadioGroupList[i];
    if (r.WindowNo == windowNo && InRect(ControlRect(r), p))
      return {PSelectType::PRG, static_cast<int>(i), OutermostGroup(m, r.inGroup)};
  }
  for (size_t i = m.CheckButtonList.size(); i-- > 0;) {
    const DiagramCheckBoxRec& c = m.CheckButtonList[i];
    if (c.WindowNo == windowNo && InRect(ControlRect(c), p))
      return {PSelectType::PCB, static_cast<int>(i), OutermostGroup(m, c.inGroup)};
  }
  // A default hit means that no check box or radio group lies under the point.
  return {};
}

// ---- The press, move and release ----

PressAction DiagramMouseEditor::RightPress(CanvasPoint p, DiagramKeys keys) {
  // Chooses the menu for a right click. A text is looked for first and an object only when no text
  // was hit. With at most one item selected, the item hit gets its own menu, or its group's;
  // otherwise the menu concerns the selection as a whole.
  DiagramWindowRef w = Ref();
  down0_ = cur_ = p;
  drag_ = DiagramDrag::None;
  menu_ = {};
  const int text = TextHitTest(w, p, keys.shift, keys.ctrl);
  int object = -1;
  if (text < 0) object = OnObject(w, p, true, keys.shift);
  const int nText = NTextSelected(w);
  const int nObj = NObjectItemsSelected(w);
  if (nText + nObj <= 1 && (text >= 0 || object >= 0)) {
    if (object >= 0) {
      DiagramObject& o = m_.ObjectList[static_cast<size_t>(object)];
      o.Rec.Selected = true;
      sel_.SelectedObjectNo = object;
      if (IsKind(o.Rec, PlotObjectKind::Group)) {
        SelectGroup(m_, object);
        menu_.Ungroup = true;
        return PressAction::GroupMenu;
      }
      if (IsFigurePicture(o)) menu_.Ungroup = true;
      if (IsPoly(o.Rec) && o.Rec.SelectedPt > 0) {
        // Point commands need a picked point. A point can be deleted only while more than two
        // exist, so that at least two remain to make a line.
        menu_.AddPoint = true;
        menu_.DeletePoint = o.Rec.NPts > 2;
      }
      // Flipping and rotating are offered for a picture that holds its own data, not for one tied
      // to a plot window.
      if (IsKind(o.Rec, PlotObjectKind::Meta) && o.Rec.DiagPlotWindowNo <= 0 && !o.Rec.Picture.empty()) {
        menu_.FlipH = menu_.FlipV = menu_.Rotate = true;
        menu_.FlipHChecked = o.Rec.FlipHoriz;
        menu_.FlipVChecked = o.Rec.FlipVert;
      }
      return PressAction::ObjectMenu;
    }
    const int g = OutermostGroup(m_, m_.TextList[static_cast<size_t>(text)].inGroup);
    if (g >= 0) {
      SelectGroup(m_, g);
      menu_.Ungroup = true;
      return PressAction::GroupMenu;
    }
    return PressAction::ObjectMenu;
  }
  // Reached with several items selected or with nothing under the pointer. Group and Ungroup
  // exclude each other here: whichever applies to the present selection is offered.
  const bool grouped = IsInGroup(m_, windowNo_);
  menu_.Group = !grouped;
  menu_.Ungroup = grouped;
  if (nText + nObj > 0) return PressAction::GroupMenu;
  // Nothing hit and nothing selected: the click is answered as a double click on the window would
  // be.
  return PressAction::DoubleClick;
}

// Finds the topmost control under the point, radio groups first, then check boxes, then buttons,
// and prepares its drag. Answers false when none is there, leaving drag_ and control_ as they
// were.
bool DiagramMouseEditor::PressControl(CanvasPoint p, DiagramKeys keys, bool right) {
  DiagramWindowRef w = Ref();
  // Shared by the three control kinds. A right press only records the control for its dialog and
  // leaves the selection alone. A left press also makes the control the anchor when there is none
  // yet; MoveOrResizeObjects reads the anchor's type to decide whether objects move along.
  auto pick = [&](auto& item, PSelectType type, int index) {
    control_ = {type, index, OutermostGroup(m_, item.inGroup)};
    if (right) return;
    if (sel_.FirstSelectedType == PSelectType::pNone) {
      sel_.FirstSelectedType = type;
      sel_.FirstSelected = index;
    }
    if (keys.ctrl) {
      item.Selected = !item.Selected;
    } else {
      // Pressing a control that is already selected keeps the others selected, so that a selection
      // of several can be dragged by any of its controls. Otherwise, without Shift, the selection
      // starts anew and the anchor is set again after UnselectAll.
      if (!item.Selected && !keys.shift) {
        UnselectAll(w);
        sel_.FirstSelectedType = type;
        sel_.FirstSelected = index;
      }
      item.Selected = true;
    }
    if (control_.group >= 0 && item.Selected) SelectGroup(m_, control_.group);
  };
  for (size_t i = m_.RadioGroupList.size(); i-- > 0;) {
    DiagramRadioGroupRec& r = m_.RadioGroupList[i];
    if (r.WindowNo != windowNo_ || !InRect(ControlRect(r), p)) continue;
    pick(r, PSelectType::PRG, static_cast<int>(i));
    // Within 4 pixels of the bottom-right corner the group is resized.
    const int rx = r.HoldLeft + r.Width, by = r.HoldTop + r.Height;
    // Both distances must be small. A group at 100,50 of size 80 by 40 has its corner at 180,90: a
    // press at 177,87 resizes it, one at 177,60 moves it.
    drag_ = rx - p.x <= 4 && by - p.y <= 4 ? DiagramDrag::ControlResize : DiagramDrag::Controls;
    return true;
  }
  for (size_t i = m_.CheckButtonList.size(); i-- > 0;) {
    DiagramCheckBoxRec& c = m_.CheckButtonList[i];
    if (c.WindowNo != windowNo_ || !InRect(ControlRect(c), p)) continue;
    pick(c, PSelectType::PCB, static_cast<int>(i));
    drag_ = DiagramDrag::Controls;
    return true;
  }
  for (size_t i = m_.ButtonList.size(); i-- > 0;) {
    DiagramButtonRec& b = m_.ButtonList[i];
    if (b.WindowNo != windowNo_ || !InRect(ButtonRect(b), p)) continue;
    pick(b, PSelectType::PButton, static_cast<int>(i));
    drag_ = DiagramDrag::Controls;
    return true;
  }
  return false;
}

bool DiagramMouseEditor::PressedControlLocked() const {
  // A negative index becomes a huge size_t, fails the bounds test in each case and so counts as
  // not locked.
  const size_t i = static_cast<size_t>(control_.index);
  switch (control_.kind) {
    case PSelectType::PButton: return i < m_.ButtonList.size() && m_.ButtonList[i].Locked;
    case PSelectType::PCB: return i < m_.CheckButtonList.size() && m_.CheckButtonList[i].Locked;
    case PSelectType::PRG: return i < m_.RadioGroupList.size() && m_.RadioGroupList[i].Locked;
    default: return false;
  }
}

PressAction DiagramMouseEditor::Press(CanvasPoint p, bool right, DiagramKeys keys, int64_t timeMs, bool editMode) {
  // What the last press left is cleared first, so that this drag takes its own undo copy and no
  // earlier hot area, part or control is reported for it.
  madeBackup_ = false;
  hotArea_ = -1;
  part_ = ObjectPart::None;
  control_ = {};
  // The controls lie over the drawing: they answer first. A right click
  // opens a control's dialog (its group's when it is grouped).
  if (editMode && PressControl(p, keys, right)) {
    if (!right) {
      down0_ = down_ = cur_ = p;
      downTime_ = timeMs;
      return PressAction::Dragging;
    }
    // PressControl sets a drag kind for either mouse button; it is taken back here, or moving the
    // mouse after a right click would drag the control.
    drag_ = DiagramDrag::None;
    return PressAction::ControlDialog;
  }
  if (right) {
    if (!editMode) return PressAction::None;
    return RightPress(p, keys);
  }
  // While the flag is set, one left press that hits no control is swallowed and the flag cleared,
  // so that the press starts no drag.
  if (sel_.IsDblClick) {
    sel_.IsDblClick = false;
    return PressAction::None;
  }
  DiagramWindowRef w = Ref(editMode);
  down0_ = down_ = cur_ = p;
  downTime_ = timeMs;
  drag_ = DiagramDrag::None;
  const int hot = InHotArea(m_, windowNo_, p, keys.ctrl && keys.shift);
  if (editMode) {
    // Texts come before hot areas in edit mode, so a text lying on a hot area can still be
    // dragged.
    const int text = TextHitTest(w, p, keys.shift, keys.ctrl);
    if (text >= 0) {
      drag_ = DiagramDrag::Items;
      return PressAction::Dragging;
    }
    // Ctrl+Shift starts a new hot area, and is tested before the existing ones so that drawing may
    // begin on top of one.
    if (keys.ctrl && keys.shift) {
      drag_ = DiagramDrag::HotArea;
      return PressAction::Dragging;
    }
  }
  // Opening a hot area works in both modes, and an object beneath it does not get the press. In
  // run mode nothing further can be hit by the mouse.
  if (hot >= 0) {
    hotArea_ = hot;
    return PressAction::OpenHotArea;
  }
  if (!editMode) return PressAction::None;
  const int object = OnObject(w, p, true, keys.shift);
  if (object >= 0) {
    DiagramObject& o = m_.ObjectList[static_cast<size_t>(object)];
    if (sel_.FirstSelectedType == PSelectType::pNone) {
      sel_.FirstSelectedType = PSelectType::PObject;
      sel_.FirstSelected = object;
    }
    const bool group = IsKind(o.Rec, PlotObjectKind::Group);
    // Ctrl toggles the object; a group is switched together with its members. The new state is
    // computed before SetGroupSelected changes the record it is read from.
    if (keys.ctrl) {
      const bool on = !o.Rec.Selected;
      if (group) SetGroupSelected(m_, object, on);
      else o.Rec.Selected = on;
    } else {
      o.Rec.Selected = true;
      if (group) SelectGroup(m_, object);
    }
    // Ctrl may just have switched the pressed object off, which leaves nothing to drag by it. If
    // no object stays selected the anchor is dropped too, so that the next press sets a new one.
    if (NObjectItemsSelected(w) == 0 || !m_.ObjectList[static_cast<size_t>(object)].Rec.Selected) {
      if (NObjectItemsSelected(w) == 0) {
        sel_.FirstSelected = -1;
        sel_.FirstSelectedType = PSelectType::pNone;
      }
      sel_.SelectedObjectNo = NObjectItemsSelected(w) > 0 ? sel_.SelectedObjectNo : -1;
      return PressAction::DoneSelection;
    }
    sel_.SelectedObjectNo = object;
    // The part hit is kept with this press; the drag steps themselves read sel_.ObjectID.
    part_ = sel_.ObjectID;
    drag_ = DiagramDrag::Items;
    return PressAction::Dragging;
  }
  UnselectAll(w);
  // A press on the background picture moves it, with everything on it.
  if (!keys.shift && BackgroundRect(m_, windowNo_, clientW_, clientH_, picture_) && p.x >= picture_.left &&
      p.x < picture_.right && p.y >= picture_.top && p.y < picture_.bottom) {
    // BackgroundRect fills picture_, so it has to run before the bounds are compared. The left and
    // top edges belong to the picture, the right and bottom ones do not.
    drag_ = DiagramDrag::Background;
    return PressAction::Dragging;
  }
  // Shift over the picture, or a press beside it, draws a selection band instead.
  drag_ = DiagramDrag::Band;
  return PressAction::Dragging;
}

void DiagramMouseEditor::Move(CanvasPoint p, DiagramKeys keys, int64_t timeMs) {
  // Each call handles only the distance since the last one, because the steps are added to
  // positions already moved.
  cur_ = p;
  const int dx = p.x - down_.x, dy = p.y - down_.y;
  DiagramWindowRef w = Ref();
  switch (drag_) {
    case DiagramDrag::Items:
    case DiagramDrag::Controls:
      // A locked control stops the drag as a whole: the rest of the selection does not move
      // without it.
      if (drag_ == DiagramDrag::Controls && PressedControlLocked()) break;
      // Texts and objects wait a moment, so that a click moves nothing; a
      // button, check box or radio group follows the pointer at once.
      if ((drag_ == DiagramDrag::Controls || timeMs - downTime_ > kDragDelayMs) && (dx != 0 || dy != 0)) {
        // One undo copy serves the whole drag. It is taken just before the first real step, so one
        // undo takes back the entire drag and a plain click makes no copy.
        if (!madeBackup_) {
          TakeUndoCopy(m_, windowNo_, clientW_, clientH_);
          madeBackup_ = true;
        }
        // All three kinds get the same step, so a mixed selection moves together; each function
        // picks out its own selected items in this window.
        MoveOrResizeObjects(w, dx, dy, p, keys.shift);
        MoveSelectedTexts(w, dx, dy);
        MoveSelectedControls(w, dx, dy,
                             drag_ == DiagramDrag::Controls && control_.kind != PSelectType::PButton);
        MarkDocumentChanged();
      }
      break;
    case DiagramDrag::ControlResize: {
      const size_t i = static_cast<size_t>(control_.index);
      if (control_.kind == PSelectType::PRG && i < m_.RadioGroupList.size()) {
        DiagramRadioGroupRec& r = m_.RadioGroupList[i];
        // The size grows by the step and stops at 10 pixels, so the group stays large enough to be
        // grabbed again.
        r.Width = Sat16(std::max(10, r.Width + dx));
        r.Height = Sat16(std::max(10, r.Height + dy));
        MarkDocumentChanged();
      }
      break;
    }
    default: break;
  }
  // Advanced even when nothing moved. Travel during the waiting time is therefore not made up in a
  // jump once the delay is over.
  down_ = p;
}

// Ends the drag and answers the index of a newly made hot area, or -1 for any other drag or a
// refused area.
int DiagramMouseEditor::Release(CanvasPoint p, DiagramKeys keys, int64_t) {
  cur_ = p;
  const DiagramDrag was = drag_;
  drag_ = DiagramDrag::None;
  DiagramWindowRef w = Ref();
  // drag_ is already None here: FinishHotArea may ask the user questions, and mouse moves
  // meanwhile must not continue the drag.
  if (was == DiagramDrag::HotArea) return FinishHotArea(m_, windowNo_, Frame());
  if (was == DiagramDrag::Background && !(p == down0_))
    MoveBackground(m_, windowNo_, p.x - down0_.x, p.y - down0_.y, keys.ctrl, clientW_, clientH_);
  if (was == DiagramDrag::Band) {
    UnselectAll(w);
    SelectInBand(w, Frame());
  }
  return -1;
}

// Gives up a band or hot area, which have changed nothing in the model yet, and collapses the
// frame to its starting point. Other drags go on.
void DiagramMouseEditor::Escape() {
  if (drag_ == DiagramDrag::Band || drag_ == DiagramDrag::HotArea) {
    drag_ = DiagramDrag::None;
    cur_ = down0_;
  }
}

// ---- The background picture ----

namespace {

// Finds the picture and offset of a window, 0 being the main one. For an unknown window it answers
// null while offset still points at the main window's, so callers must test the result before
// using offset.
std::optional<DiagramPicture>* BackgroundOf(DiagramModel& m, int windowNo, DiagramPoint*& offset) {
  offset = &m.DiagramOffset;
  if (windowNo == 0) return &m.Background;
  for (HotAreaWindow& hw : m.HotAreaWindows)
    if (hw.DiagramWindowNo == windowNo) {
      offset = &hw.DiagramOffset;
      return &hw.Background;
    }
  return nullptr;
}

}  // namespace

// Answers false, with r untouched, when the window is unknown, has no picture or the picture has
// no size. Otherwise r is the picture's place from the stored offset and its prepared size.
bool BackgroundRect(DiagramModel& m, int windowNo, int clientW, int clientH, CanvasRect& r) {
  DiagramPoint* offset = nullptr;
  std::optional<DiagramPicture>* bg = BackgroundOf(m, windowNo, offset);
  if (bg == nullptr || !bg->has_value()) return false;
  const PixelSize size = PrepareBackground(**bg, clientW, clientH, 1, false);
  if (size.width <= 0 && size.height <= 0) return false;
  r = {offset->X, offset->Y, offset->X + size.width, offset->Y + size.height};
  return true;
}

void MoveBackground(DiagramModel& m, int windowNo, int dx, int dy, bool pictureOnly, int clientW, int clientH) {
  DiagramPoint* offset = nullptr;
  if (BackgroundOf(m, windowNo, offset) == nullptr) return;
  // The undo copy must come before the first change, or it would hold the shifted offset.
  TakeUndoCopy(m, windowNo, clientW, clientH);
  offset->X = Sat16(offset->X + dx);
  offset->Y = Sat16(offset->Y + dy);
  // Selection and locks are not looked at here: what lies on the picture follows it so that it
  // keeps its place over the image.
  if (!pictureOnly) {
    for (DiagramTextRec& t : m.TextList) {
      if (t.WindowNo != windowNo) continue;
      t.theRect.Left = Sat16(t.theRect.Left + dx);
      t.theRect.Top = Sat16(t.theRect.Top + dy);
      if (t.theRect.Right != kUnmeasuredEdge) t.theRect.Right = Sat16(t.theRect.Right + dx);
      if (t.theRect.Bottom != kUnmeasuredEdge) t.theRect.Bottom = Sat16(t.theRect.Bottom + dy);
    }
    for (DiagramObject& o : m.ObjectList)
      if (o.Rec.WindowNo == windowNo) MoveObject(o, dx, dy, false);
    for (HotAreaRec& h : m.HotAreaList)
      if (h.inWindowNo == windowNo)
        h.theRect = {Sat16(h.theRect.Left + dx), Sat16(h.theRect.Top + dy), Sat16(h.theRect.Right + dx),
                     Sat16(h.theRect.Bottom + dy)};
    for (DiagramButtonRec& b : m.ButtonList) {
      if (b.WindowNo != windowNo) continue;
      // Buttons are held at the left and top edges: one at 5 moved by -20 lands at 0.
      b.HoldLeft = std::max(0, b.HoldLeft + dx);
      b.HoldTop = std::max(0, b.HoldTop + dy);
    }
  }
  MarkDocumentChanged();
}

// ---- Hot areas ----

std::vector<std::string> HotAreaOverlaps(const DiagramModel& m, int windowNo, CanvasRect r) {
  std::vector<std::string> names;
  r = Normalized(r);
  for (const HotAreaRec& h : m.HotAreaList) {
    if (h.inWindowNo != windowNo) continue;
    const CanvasRect q = Normalized(ToCanvas(h.theRect));
    // The comparisons are strict, so areas that only share an edge do not overlap: one ending at
    // 100 and one starting at 100 are neighbours.
    if (q.left < r.right && r.left < q.right && q.top < r.bottom && r.top < q.bottom) names.push_back(h.Name);
  }
  return names;
}

// Makes a hot area of the drawn frame and answers its index, or -1 when it is too small, there is
// no room or the user declines. The model is not touched until a name has been accepted.
int FinishHotArea(DiagramModel& m, int windowNo, CanvasRect r) {
  r = Normalized(r);
  // The area in square pixels decides, not the sides: 7 by 7 is 49 and refused, 10 by 5 is 50 and
  // accepted.
  if ((r.right - r.left) * (r.bottom - r.top) < 50) return -1;
  // A hot area is stored as three records of the item count.
  if (!RoomInDiagram(m, 3, 0)) return -1;
  for (const std::string& name : HotAreaOverlaps(m, windowNo, r)) {
    SetPlaceholder(1, name);
    if (Alert(LoadMessage(kMsgHotAreaOverlap), kAlertWarningYesNo, true) != kModalYes) return -1;
  }
  std::string name;
  if (!TextQueries().AskText(LoadMessage(kMsgEnterHotAreaName), "Name: ", name)) return -1;
  // Leading blanks are dropped. For a name of blanks only the search finds nothing, std::min turns
  // that into the full length, and the empty name left is refused below.
  name.erase(0, std::min(name.size(), name.find_first_not_of(' ')));
  if (name.empty()) return -1;
  DisposeBackup(m);
  HotAreaRec h;
  h.Name = name;
  h.theRect = ToSmall(r);
  h.Enabled = true;
  h.doPrint = false;
  h.inWindowNo = windowNo;
  // A hot area of the same name, in any case and any window, shares its child window, so several
  // areas can lead to one place.
  for (const HotAreaRec& other : m.HotAreaList)
    if (UpperCase(other.Name) == UpperCase(name) && other.Form >= 0) {
      h.Form = other.Form;
      break;
    }
  if (h.Form < 0) {
    HotAreaWindow win;
    // With two hot areas stored the new window gets number 3. The number is never 0, which stands
    // for the main window.
    win.DiagramWindowNo = static_cast<int>(m.HotAreaList.size()) + 1;
    win.Caption = name;
    win.InWindowNo = windowNo;
    // Drawn while the window it stands in is designed: its own window opens
    // for design too.
    win.ToolBarVisible = DiagramWindowEditMode(m, windowNo);
    // Form is an index into HotAreaWindows, so it is taken before the push, when the size equals
    // the index the new window will get.
    h.Form = static_cast<int>(m.HotAreaWindows.size());
    m.HotAreaWindows.push_back(std::move(win));
  }
  m.HotAreaList.push_back(std::move(h));
  MarkDocumentChanged();
  return static_cast<int>(m.HotAreaList.size()) - 1;
}

// ---- Zoom ----

CanvasRect DrawingExtent(const DiagramModel& m, int windowNo) {
  // The first rectangle replaces e instead of being merged with it; merging with the initial value
  // would stretch the extent to a point where nothing is drawn.
  bool any = false;
  CanvasRect e;
  auto grow = [&](CanvasRect r) {
    r = Normalized(r);
    if (!any) e = r;
    else e = {std::min(e.left, r.left), std::min(e.top, r.top), std::max(e.right, r.right), std::max(e.bottom, r.bottom)};
    any = true;
  };
  for (const DiagramTextRec& t : m.TextList) {
    if (t.WindowNo != windowNo) continue;
    SmallRect r = t.theRect;
    // An unmeasured edge would count as a huge or senseless coordinate, so such a text adds only
    // its left or top position.
    if (r.Right == kUnmeasuredEdge) r.Right = r.Left;
    if (r.Bottom == kUnmeasuredEdge) r.Bottom = r.Top;
    grow(ToCanvas(r));
  }
  for (const DiagramObject& o : m.ObjectList)
    if (o.Rec.WindowNo == windowNo && !IsKind(o.Rec, PlotObjectKind::Group)) grow(ToCanvas(o.Rec.theRect));
  for (const DiagramButtonRec& b : m.ButtonList)
    if (b.WindowNo == windowNo) grow(ButtonRect(b));
  for (const DiagramCheckBoxRec& c : m.CheckButtonList)
    if (c.WindowNo == windowNo) grow(ControlRect(c));
  for (const DiagramRadioGroupRec& r : m.RadioGroupList)
    if (r.WindowNo == windowNo) grow(ControlRect(r));
  return e;
}

// Scales the window's drawing by f and shifts it so that its top left corner lands at 0,0. A
// negative f asks for the factor that fits the client area. Answers false, with nothing changed,
// when no usable factor results.
bool ZoomWindow(DiagramModel& m, int windowNo, double f, int clientWidth, int clientHeight, bool backgroundOnly) {
  const CanvasRect e = DrawingExtent(m, windowNo);
  if (f < 0) {
    const int w = e.right - e.left, h = e.bottom - e.top;
    if (w <= 0 || h <= 0) return false;
    // The smaller factor fits both ways, leaving 15 pixels free. A drawing of 400 by 200 in a
    // client area of 615 by 215 allows 1.5 across and 1.0 down, so 1.0 is taken.
    f = std::min(static_cast<double>(clientWidth - 15) / w, static_cast<double>(clientHeight - 15) / h);
  }
  // Written as a negation so that NaN is refused along with zero. A fitted factor is also refused
  // here when the client area is 15 pixels or less in one direction.
  if (!(f > 0) || !std::isfinite(f)) return false;
  TakeUndoCopy(m, windowNo, clientWidth, clientHeight);
  const int L = RoundEven(e.left * f), T = RoundEven(e.top * f);
  // X and Y place positions, S scales lengths, which must not be shifted. With the drawing's left
  // at 100 and f 1.5, L is 150: x 100 goes to 0 and x 300 to 300, while a width of 200 becomes
  // 300.
  auto X = [&](int x) { return Sat16(RoundEven(x * f) - L); };
  auto Y = [&](int y) { return Sat16(RoundEven(y * f) - T); };
  auto S = [&](int v) { return Sat16(RoundEven(v * f)); };
  auto rect = [&](SmallRect& r) { r = {X(r.Left), Y(r.Top), X(r.Right), Y(r.Bottom)}; };
  // The background picture and its place.
  std::optional<DiagramPicture>* bg = &m.Background;
  DiagramPoint* offset = &m.DiagramOffset;
  for (HotAreaWindow& hw : m.HotAreaWindows)
    if (windowNo != 0 && hw.DiagramWindowNo == windowNo) {
      bg = &hw.Background;
      offset = &hw.DiagramOffset;
    }
  if (bg->has_value()) {
    (*bg)->xExt = S((*bg)->xExt);
    (*bg)->yExt = S((*bg)->yExt);
  }
  *offset = {X(offset->X), Y(offset->Y)};
  if (!backgroundOnly) {
    for (DiagramTextRec& t : m.TextList) {
      if (t.WindowNo != windowNo) continue;
      // A text's extent follows from its font size, so the old right and bottom edges no longer
      // hold and are marked unmeasured.
      t.theRect = {X(t.theRect.Left), Y(t.theRect.Top), kUnmeasuredEdge, kUnmeasuredEdge};
      // Sizes stop at 6, so zooming out and back need not restore them: size 10 at 0.5 gives 6,
      // and at 2 then 12.
      t.SizeNo = static_cast<int16_t>(std::max(6, RoundEven(t.SizeNo * f)));
    }
    for (DiagramObject& o : m.ObjectList) {
      PlotObject& r = o.Rec;
      if (r.WindowNo != windowNo || IsKind(r, PlotObjectKind::Group)) continue;
      // The points are what defines a polyline; they are scaled one by one and the bounds worked
      // out from them, not scaled separately.
      if (IsPoly(r)) {
        std::vector<CanvasPoint> pts = PolyVertices(r);
        for (CanvasPoint& q : pts) q = {X(q.x), Y(q.y)};
        SetPolyVertices(r, pts);
        RefreshPolyBounds(r);
        continue;
      }
      rect(r.theRect);
      if (IsKind(r, PlotObjectKind::Line)) r.Curvature = static_cast<int16_t>(std::clamp(RoundEven(r.Curvature * f), 1, 10));
    }
    for (HotAreaRec& h : m.HotAreaList)
      if (h.inWindowNo == windowNo) rect(h.theRect);
    // These two rectangles belong to a child window itself, so they are scaled only when that
    // window is the one zoomed.
    for (HotAreaWindow& hw : m.HotAreaWindows) {
      if (hw.DiagramWindowNo != windowNo) continue;
      rect(hw.GotoDRect);
      rect(hw.UpaLevelRect);
    }
    for (DiagramButtonRec& b : m.ButtonList) {
      if (b.WindowNo != windowNo) continue;
      b.Width = S(b.Width), b.Height = S(b.Height);
      b.HoldLeft = std::max<int>(0, X(b.HoldLeft)), b.HoldTop = std::max<int>(0, Y(b.HoldTop));
    }
    auto control = [&](DiagramControlRec& c) {
      if (c.WindowNo != windowNo) return;
      c.Width = S(c.Width), c.Height = S(c.Height);
      c.HoldLeft = X(c.HoldLeft), c.HoldTop = Y(c.HoldTop);
      c.FontSize = static_cast<int16_t>(std::max(6, RoundEven(c.FontSize * f)));
    };
    for (DiagramCheckBoxRec& c : m.CheckButtonList) control(c);
    for (DiagramRadioGroupRec& r : m.RadioGroupList) control(r);
  }
  MarkDocumentChanged();
  return true;
}

// ---- Status bar ----

namespace {

std::string VarNameOf(int n) {
  BlockRec& b = MainBlock();
  // Variables are numbered from 1; an unbound item, with number 0, is shown as unknown.
  if (n < 1 || n > b.NVars()) return "????";
  return b.Var(n).Name;
}

// " name: X" when the item's left-position variable is named X.LEFT.
std::string NameSuffix(int leftVar, const char* label) {
  if (leftVar < 1 || leftVar > MainBlock().NVars()) return {};
  const std::string n = MainBlock().Var(leftVar).Name;
  const std::string u = UpperCase(n);
  // The search runs on the upper-case copy but the name is cut from the original, which keeps its
  // spelling: a variable Valve.left gives "Valve" after the label.
  const size_t at = u.find(".LEFT");
  if (at == std::string::npos) return {};
  return std::string(label) + n.substr(0, at);
}

std::string GroupText(const DiagramModel& m, int g) {
  std::string s = " Group ";
  if (g >= 0 && static_cast<size_t>(g) < m.ObjectList.size()) {
    const int hv = m.ObjectList[static_cast<size_t>(g)].Rec.HideVarNo;
    if (hv >= 1 && hv <= MainBlock().NVars()) {
      const std::string n = MainBlock().Var(hv).Name;
      // A group is named after its hide variable: Pump.hide gives " Group Pump". A variable
      // without that ending is shown whole, and a group without a variable stays plain " Group ".
      const size_t at = UpperCase(n).find(".HIDE");
      s += at == std::string::npos ? n : n.substr(0, at);
    }
  }
  return s;
}

}  // namespace

std::string DescribeControl(const DiagramModel& m, const DiagramControlHit& c) {
  // An index outside its list matches no branch below, so the description stays empty apart from
  // the group's name.
  const size_t i = static_cast<size_t>(c.index);
  std::string s;
  int leftVar = 0;
  if (c.kind == PSelectType::PButton && i < m.ButtonList.size()) {
    const DiagramButtonRec& b = m.ButtonList[i];
    leftVar = b.VarNo[0];
    static const char* const kLinks[] = {" Run ", " Run ZOR file ", " Run distributable file ", " Open child window ",
                                         " Play macro ", " Open Lookup file "};
    static const char* const kCalc[] = {" Solve ", " Solve table ", "Min/Max ", "Min/Max table ",
                                        "Uncertainty calculation ", "Uncertainty table "};
    switch (b.ButtonType) {
      case TButtonType::PlotBButton: s = " Show plot " + std::to_string(b.Tag); break;
      case TButtonType::LinkBButton:
        // LinkButtonNo counts from 1 and is checked against the six texts; another number leaves
        // the text empty.
        if (b.LinkButtonNo >= 1 && b.LinkButtonNo <= 6) s = kLinks[b.LinkButtonNo - 1] + b.LinkButtonFileName;
        break;
      case TButtonType::PrintBButton: s = " Print "; break;
      case TButtonType::MovieBButton: s = " Audio-visual: " + b.LinkButtonFileName; break;
      case TButtonType::CalcBButton:
        if (b.Tag >= 0 && b.Tag <= 5) {
          s = kCalc[b.Tag];
          // The odd entries of kCalc are the table calculations, and only they name a table: Tag 3
          // with table 2 reads "Min/Max table 2".
          if (b.Tag % 2 == 1) s += std::to_string(b.CalcButtonTableID);
        }
        break;
      case TButtonType::HelpBButton: s = " Open help file " + b.LinkButtonFileName; break;
      case TButtonType::SaveBButton: s = " Save "; break;
      case TButtonType::LoadBButton: s = " Load "; break;
    }
  } else if (c.kind == PSelectType::PCB && i < m.CheckButtonList.size()) {
    s = " Check box ";
    leftVar = m.CheckButtonList[i].VarNo[0];
  } else if (c.kind == PSelectType::PRG && i < m.RadioGroupList.size()) {
    s = " Radio button group ";
    leftVar = m.RadioGroupList[i].VarNo[0];
  }
  // For a grouped control the group's name is shown in place of its own.
  if (c.group >= 0) return s + GroupText(m, c.group);
  const std::string name = NameSuffix(leftVar, "");
  return s + name;
}

// Words the status bar text for the item under the pointer. Controls are tried in the order
// PressControl uses, so the text names the one a press would pick; then come texts, then objects.
std::string DescribeItemAt(DiagramModel& m, int windowNo, CanvasPoint p) {
  auto control = [&](PSelectType kind, size_t i, int inGroup) {
    return DescribeControl(m, {kind, static_cast<int>(i), OutermostGroup(m, inGroup)});
  };
  for (size_t i = m.RadioGroupList.size(); i-- > 0;)
    if (m.RadioGroupList[i].WindowNo == windowNo && InRect(ControlRect(m.RadioGroupList[i]), p))
      return control(PSelectType::PRG, i, m.RadioGroupList[i].inGroup);
  for (size_t i = m.CheckButtonList.size(); i-- > 0;)
    if (m.CheckButtonList[i].WindowNo == windowNo && InRect(ControlRect(m.CheckButtonList[i]), p))
      return control(PSelectType::PCB, i, m.CheckButtonList[i].inGroup);
  for (size_t i = m.ButtonList.size(); i-- > 0;)
    if (m.ButtonList[i].WindowNo == windowNo && InRect(ButtonRect(m.ButtonList[i]), p))
      return control(PSelectType::PButton, i, m.ButtonList[i].inGroup);
  for (const DiagramTextRec& t : m.TextList) {
    if (t.WindowNo != windowNo || !InRect(TextRect(t), p)) continue;
    if (t.inGroup >= 0) return GroupText(m, OutermostGroup(m, t.inGroup));
    if (t.TextType == static_cast<uint8_t>(DiagTextType::inputvar))
      return " Text input for variable " + VarNameOf(t.VarNo) + NameSuffix(t.VarNo_Left, "   Name: ");
    if (t.TextType == static_cast<uint8_t>(DiagTextType::outputvar))
      return " Text output for variable " + VarNameOf(t.VarNo) + NameSuffix(t.VarNo_Left, "   Name: ");
    return " Static text item" + NameSuffix(t.VarNo_Left, " name: ");
  }
  // The hit test gets a selection of its own, so that passing the pointer over an object leaves
  // the window's real selection record as it is.
  DiagramSelection scratch;
  DiagramWindowRef w{m, scratch, windowNo, false};
  // The test may deselect a polyline's point: it is looked at, not changed.
  std::vector<int16_t> picked;
  for (const DiagramObject& o : m.ObjectList) picked.push_back(o.Rec.SelectedPt);
  std::vector<bool> sel;
  for (const DiagramObject& o : m.ObjectList) sel.push_back(o.Rec.Selected);
  const int i = OnObject(w, p, false, false);
  // Points and flags are put back by position, which relies on the hit test neither adding nor
  // removing objects.
  for (size_t k = 0; k < m.ObjectList.size(); ++k) {
    m.ObjectList[k].Rec.SelectedPt = picked[k];
    m.ObjectList[k].Rec.Selected = sel[k];
  }
  if (i < 0) return {};
  const DiagramObject& o = m.ObjectList[static_cast<size_t>(i)];
  if (o.InGroup >= 0) return GroupText(m, OutermostGroup(m, o.InGroup));
  std::string s;
  switch (static_cast<PlotObjectKind>(o.Rec.ObjectType)) {
    case PlotObjectKind::Line: s = " Line"; break;
    case PlotObjectKind::Box: s = " Rectangle"; break;
    case PlotObjectKind::Circle: s = " Circle"; break;
    // A picture with members is a figure made of parts, so it is announced as a group.
    case PlotObjectKind::Meta: s = o.Members.empty() ? " Picture (metafile)" : " Group"; break;
    case PlotObjectKind::RichText: s = " Formatted text"; break;
    // SingleArrow depends on the object's kind: here it tells an open line from a closed one,
    // while for a plot picture it is the keep-proportions flag.
    case PlotObjectKind::PolyLine: s = o.Rec.SingleArrow ? " Polyline" : " Polygon"; break;
    case PlotObjectKind::PolyBox: s = " Polygon"; break;
    case PlotObjectKind::Group: return GroupText(m, i);
    default: break;
  }
  return s + NameSuffix(o.Rec.VarNo[0], " name: ");
}

}  // namespace zor
