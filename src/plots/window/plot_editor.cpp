/*
 * Turns mouse and key input on the current plot tab into selections, drags, dialogs and zooms, and
 * answers with an EditOutcome that tells the host what to repaint or do next. Press picks a
 * DragMode, Move advances it, and Release passes through Finish, which applies what was so far
 * only drawn as an overlay. Texts and objects are the exception: they change during Move itself.
 * An active tool is offered the input before the editor's own handling. The drag state, above all
 * mode_, down_ and plotRect_, lives from one call to the next, so the order press, move, release
 * matters.
 */
#include "plots/window/plot_editor.h"

#include <algorithm>
#include <cstdlib>

#include "core/arith.h"
#include "core/document_resets.h"
#include "core/document_state.h"
#include "core/errors.h"
#include "core/message_ids.h"
#include "plots/model/hot_wire.h"
#include "plots/window/keep_on_data.h"
#include "plots/window/plot_window_hosts.h"
#include "windows/solution/varinfo.h"

namespace zor {

// The answer lasts until a document reset sets it back to true. The reset is registered once, on
// the first call; it must not run while it is being registered, because it calls this function
// again during the initialization of a static.
bool& ConfirmZoomDuplicate() {
  static bool confirm = true;
  static const bool registered = [] {
    RegisterDocumentReset([] { ConfirmZoomDuplicate() = true; });
    return true;
  }();
  (void)registered;
  return confirm;
}

// Both selection fields are indexes, which point at other items or past the end once elements are
// erased, so they go back to -1.
void DeleteSelectedItems(PlotTab& tab) {
  std::erase_if(tab.Texts, [](const PlotText& t) { return t.Selected; });
  std::erase_if(tab.Objects, [](const PlotObject& o) { return o.Selected; });
  tab.SelectedTextNo = -1;
  tab.FirstSelected = -1;
}

namespace {

// These numbers go into selectionKind_, where 1 means a text and 0 nothing selected.
int KindOfObject(const PlotObject& o) {
  switch (static_cast<PlotObjectKind>(o.ObjectType)) {
    case PlotObjectKind::Line: return 2;
    case PlotObjectKind::Box: return 3;
    case PlotObjectKind::Circle: return 4;
    case PlotObjectKind::Meta: return 5;
    case PlotObjectKind::PolyLine: return 7;
    default: return 0;
  }
}

// Handles facing each other across the box share a cursor, as Box1 and Box5 do. A polyline hit
// shows SizeAll only when a vertex is picked (SelectedPt counts from 1); otherwise the drag moves
// the whole line.
PlotCursor CursorOfPart(ObjectPart part, const PlotObject* o) {
  switch (part) {
    case ObjectPart::Corner1:
    case ObjectPart::Corner2: return PlotCursor::SizeAll;
    case ObjectPart::Box1:
    case ObjectPart::Box5: return PlotCursor::SizeNWSE;
    case ObjectPart::Box2:
    case ObjectPart::Box6: return PlotCursor::SizeNS;
    case ObjectPart::Box3:
    case ObjectPart::Box7: return PlotCursor::SizeNESW;
    case ObjectPart::Box4:
    case ObjectPart::Box8: return PlotCursor::SizeWE;
    case ObjectPart::PolyLinePt: return o != nullptr && o->SelectedPt >= 1 ? PlotCursor::SizeAll : PlotCursor::Drag;
    default: return PlotCursor::Drag;
  }
}

// The first curve decides for the whole tab; a tab without curves is not polar.
bool IsPolar(const PlotTab& t) {
  return !t.Curves.empty() && t.Curves[0].PlotType == static_cast<uint8_t>(PlotKind::PolarPlot);
}


}  // namespace

// Ends a drag without Finish, so a pending outline, band or axis edge is dropped and not applied.
void PlotEditor::Reset() {
  mode_ = DragMode::None;
  zoomIt_ = 0;
  cursor_ = PlotCursor::Arrow;
}

// A tool's cursor wins unless it is the plain arrow, which lets the editor's own cursor through.
PlotCursor PlotEditor::Cursor() const {
  if (tool_ != nullptr && tool_->Cursor() != PlotCursor::Arrow) return tool_->Cursor();
  return cursor_;
}

void PlotEditor::ClearSelection(PlotTab& t) {
  ClearPlotSelection(t);
  selectionKind_ = 0;
  firstIsText_ = false;
}

// Has to be called before the edit it covers, and what names the parts of the tab that the edit
// will touch.
void PlotEditor::StartUndo(uint8_t what) {
  plots_.ClearUndo();
  plots_.MakeUndo(what);
}

// The branches below run from the topmost target to the background, and the first hit wins:
// panels, resize corner, texts, objects, axis edges, then the plot area. Whatever leaves mode_ at
// None and gets to the end starts a rubber band, unless skipBand_ is set.
EditOutcome PlotEditor::Press(const PlotMouse& m, const PlotEditEnv& env) {
  EditOutcome out;
  PlotTab* tp = Tab();
  if (tp == nullptr || env.printing || (tp->Is3D() && !env.scene3D)) return out;
  const bool scene = tp->Is3D();
  const bool hitItems = env.toolBarVisible || scene;
  if (tool_ != nullptr && tool_->Press(*tp, m)) {
    out.repaint = true;
    return out;
  }
  PlotTab& t = *tp;
  const CanvasPoint p{m.x, m.y};
  if (m.button == PlotMouseButton::Right) {
    // During an animation a right press only stops it; the dialogs need a second press.
    if (env.animating) {
      out.stopAnimation = true;
      return out;
    }
    return RunDialogs(t, m, env, true);
  }
  if (m.button != PlotMouseButton::Left) return out;
  const bool polar = IsPolar(t);
  const SmallRect clip = t.Settings.PlotClipRect;
  // ResizeLengthFactor takes the old area from these two, so they must be stored before a resize
  // changes the rectangle.
  t.oldRight = clip.Right;
  t.oldBottom = clip.Bottom;
  int textHit = -1;
  // Without the tool bar a 2D plot offers no items to pick: the selection is dropped, and a drag
  // over the plot zooms.
  if (hitItems)
    textHit = InTextRect(t, p, m.shift);
  else
    ClearSelection(t);
  t.SelectedTextNo = textHit;
  down_ = p;
  mode_ = DragMode::None;
  zoomIt_ = 0;
  cursor_ = PlotCursor::Arrow;
  const PlotHitAreas areas = MakeHitAreas(t);
  // Tells whether this press begins a selection. Only then is an undo made for texts and objects;
  // adding further items or dragging the selected ones again keeps the one from the start.
  const bool nothingBefore = t.FirstSelected < 0;
  if (env.toolBarVisible && InRect(env.toolBarRect, p)) {
    out.stopAnimation = env.animating;
    ClearSelection(t);
    mode_ = DragMode::MoveToolBar;
    cursor_ = PlotCursor::Drag;
  } else if (env.animPanelVisible && InRect(env.animPanelRect, p)) {
    out.stopAnimation = env.animating;
    ClearSelection(t);
    mode_ = DragMode::MoveAnimatePanel;
    cursor_ = PlotCursor::Drag;
  } else if (!scene && InRect(areas.ReSize, p) && !polar) {
    ClearSelection(t);
    out.stopAnimation = env.animating;
    // oldClip_ keeps the rectangle from before the drag for FinishResize, while plotRect_ is the
    // outline that follows the pointer.
    oldClip_ = ToCanvas(clip);
    plotRect_ = oldClip_;
    StartUndo(PlotUndo::Texts | PlotUndo::Objects | PlotUndo::Curves);
    mode_ = DragMode::Resize;
    cursor_ = PlotCursor::SizeNWSE;
    out.overlay = true;
  } else if (textHit >= 0) {
    out.stopAnimation = env.animating;
    if (nothingBefore) {
      t.FirstSelected = textHit;
      firstIsText_ = true;
      StartUndo(PlotUndo::Texts | PlotUndo::Objects);
    }
    if (SelectedTextCount(t) == 0) {
      // The press toggled the only selected text off.
      if (SelectedObjectCount(t) == 0) t.FirstSelected = -1;
      out.repaint = true;
      return out;
    }
    selectionKind_ = 1;
    mode_ = DragMode::MoveText;
    cursor_ = PlotCursor::Drag;
    out.repaint = true;
  } else if (hitItems && (objectHit_ = OnObject(t, p, m.shift)).index >= 0) {
    out.stopAnimation = env.animating;
    PlotObject& o = t.Objects[static_cast<size_t>(objectHit_.index)];
    // The hit switched the object off, so there is nothing to drag. FirstSelected is given up only
    // when no text or object is left selected.
    if (!objectHit_.selected) {
      if (SelectedTextCount(t) + SelectedObjectCount(t) == 0) t.FirstSelected = -1;
      out.repaint = true;
      return out;
    }
    if (nothingBefore || t.FirstSelected < 0) {
      t.FirstSelected = objectHit_.index;
      firstIsText_ = false;
      StartUndo(PlotUndo::Texts | PlotUndo::Objects);
    }
    selectionKind_ = KindOfObject(o);
    mode_ = DragMode::MoveObject;
    // The part that was hit is kept in lastPart_, because DragSelected needs it on later moves to
    // tell a shift from a handle or vertex drag.
    cursor_ = CursorOfPart(objectHit_.part, &o);
    o.myCopyRect = o.theRect;
    lastPart_ = objectHit_.part;
    // A locked object can be selected, but alone it gives the drag nothing to move.
    if (o.Locked && SelectedObjectCount(t) == 1) mode_ = DragMode::None;
    out.repaint = true;
  } else if (scene) {
    ClearSelection(t);
    out.repaint = true;
    // An edge is caught within one pixel on either side: with clip.Left at 100, x from 99 to 101.
    // zoomIt_ numbers the edges as ApplyAxisLimitDrag expects them, 1 and 2 for X, 3 and 4 for Y,
    // and zoomV_ holds the position along that axis.
    skipBand_ = true;  // the scene has no axes to drag and no band to draw
  } else if (std::abs(p.x - clip.Left) < 2) {
    mode_ = DragMode::AxisEdge, zoomIt_ = 1, zoomV_ = p.x, cursor_ = PlotCursor::SizeWE;
  } else if (std::abs(p.x - clip.Right) < 2) {
    mode_ = DragMode::AxisEdge, zoomIt_ = 2, zoomV_ = p.x, cursor_ = PlotCursor::SizeWE;
  } else if (std::abs(p.y - clip.Bottom) < 2) {
    mode_ = DragMode::AxisEdge, zoomIt_ = 3, zoomV_ = p.y, cursor_ = PlotCursor::SizeNS;
  } else if (std::abs(p.y - clip.Top) < 2) {
    mode_ = DragMode::AxisEdge, zoomIt_ = 4, zoomV_ = p.y, cursor_ = PlotCursor::SizeNS;
  } else if (InPlotArea(t, p, polar) && (m.ctrl || env.movePlotButton)) {
    out.stopAnimation = env.animating;
    ClearSelection(t);
    StartUndo(PlotUndo::Texts | PlotUndo::Objects | PlotUndo::Curves);
    mode_ = DragMode::MovePlot;
    cursor_ = PlotCursor::SizeAll;
  } else {
    ClearSelection(t);
    out.repaint = true;
  }
  // For a plot move this is the starting outline; the stored rectangle stays put until Finish.
  if (mode_ != DragMode::Resize) plotRect_ = ToCanvas(clip);
  if (objectHit_.errorSound) {
    PlaySound(1);
    out.errorSound = true;
  }
  if (mode_ == DragMode::None) {
    // Nothing to drag: a rubber band, unless a dialog just closed over the press.
    if (!skipBand_) {
      mode_ = DragMode::Band;
      bandA_ = bandB_ = p;
    }
    // The flag holds for a single band: once it has held one back, the next press on the
    // background starts one again.
    skipBand_ = false;
  }
  // OnObject is called only when the branches before it fail, so an old hit left here could sound
  // the error again on a later press.
  objectHit_ = ObjectHit{};
  return out;
}

// Moves the selection by the distance from down_, which Move sets to the pointer after each call,
// so every call adds one step. Several objects, or a selection begun with a text, are shifted
// whole; one object alone follows the part that was grabbed.
void PlotEditor::DragSelected(PlotTab& t, const PlotMouse& m) {
  const int dx = m.x - down_.x, dy = m.y - down_.y;
  const int nObjects = SelectedObjectCount(t);
  if (nObjects > 1 || firstIsText_) {
    for (PlotObject& o : t.Objects)
      if (o.Selected && !o.Locked) {
        MoveObjectBy(o, dx, dy, true);
        // No single vertex stays picked once the line moves as a whole.
        if (static_cast<PlotObjectKind>(o.ObjectType) == PlotObjectKind::PolyLine) o.SelectedPt = 0;
      }
  } else if (t.FirstSelected >= 0 && t.FirstSelected < static_cast<int>(t.Objects.size()) && nObjects == 1) {
    // FirstSelected may index Objects here, because the branch above has taken the selections that
    // began with a text.
    PlotObject& o = t.Objects[static_cast<size_t>(t.FirstSelected)];
    if (!o.Locked) {
      switch (lastPart_) {
        case ObjectPart::Line:
        case ObjectPart::Box:
        case ObjectPart::Circle:
        case ObjectPart::Meta:
          MoveObjectBy(o, dx, dy, false);
          break;
        case ObjectPart::PolyLinePt:
          if (o.SelectedPt > 0) {
            std::vector<CanvasPoint> pts = PolyVertices(o);
            // SelectedPt counts from 1, so vertex 3 is pts[2]; a number beyond the vertices
            // changes no point.
            if (o.SelectedPt <= static_cast<int>(pts.size())) {
              pts[static_cast<size_t>(o.SelectedPt - 1)].x += dx;
              pts[static_cast<size_t>(o.SelectedPt - 1)].y += dy;
              SetPolyVertices(o, pts);
            }
            RefreshPolyBounds(o);
          } else {
            MoveObjectBy(o, dx, dy, false);
          }
          break;
        case ObjectPart::RTF:
        case ObjectPart::None:
          break;
        default:
          // A handle goes where the pointer is now.
          o.myCopyRect = o.theRect;
          DragObjectHandle(o, lastPart_, {m.x, m.y}, m.shift);
          break;
      }
    }
  }
  for (PlotText& x : t.Texts) {
    if (!x.Selected) continue;
    int mx = dx, my = dy;
    // A text stops at the left and top of the content: at Left = 5 a step of -8 becomes -5. Each
    // text is limited on its own, so the distances within a group can change at the border.
    if (x.theRect.Left + mx < 0) mx = -x.theRect.Left;
    if (x.theRect.Top + my < 0) my = -x.theRect.Top;
    x.theRect.Left = SaturateInt16(x.theRect.Left + mx);
    x.theRect.Top = SaturateInt16(x.theRect.Top + my);
    if (x.theRect.Right != 999) x.theRect.Right = SaturateInt16(x.theRect.Right + mx);
    if (x.theRect.Bottom != 999) x.theRect.Bottom = SaturateInt16(x.theRect.Bottom + my);
    // A text with a point number also takes the step into its offset, and it takes the limited
    // step, so that offset and position agree.
    if (x.PointNo > 0) {
      x.PointOffsetX = SaturateInt16(x.PointOffsetX + mx);
      x.PointOffsetY = SaturateInt16(x.PointOffsetY + my);
    }
  }
}

// The deltas count from down_, and the modes that add them up must set it to the pointer, or the
// same distance would be added again on the next call.
EditOutcome PlotEditor::Move(const PlotMouse& m, const PlotEditEnv& env) {
  EditOutcome out;
  PlotTab* tp = Tab();
  if (tp == nullptr || env.printing) return out;
  if (tool_ != nullptr && tool_->Move(*tp, m)) {
    out.overlay = true;
    return out;
  }
  PlotTab& t = *tp;
  const int dx = m.x - down_.x, dy = m.y - down_.y;
  switch (mode_) {
    case DragMode::MoveToolBar:
      t.Settings.ToolBar_Left = SaturateInt16(std::max(0, t.Settings.ToolBar_Left + dx));
      t.Settings.ToolBar_Top = SaturateInt16(std::max(0, t.Settings.ToolBar_Top + dy));
      down_ = {m.x, m.y};
      out.panelsMoved = true;
      break;
    case DragMode::MoveAnimatePanel:
      t.Settings.AnimatePanelLeft = SaturateInt16(std::max(0, t.Settings.AnimatePanelLeft + dx));
      t.Settings.AnimatePanelTop = SaturateInt16(std::max(0, t.Settings.AnimatePanelTop + dy));
      down_ = {m.x, m.y};
      out.panelsMoved = true;
      break;
    case DragMode::MoveText:
    case DragMode::MoveObject:
      MarkDocumentChanged();
      DragSelected(t, m);
      down_ = {m.x, m.y};
      out.repaint = true;
      break;
    case DragMode::AxisEdge:
      // Only the marker line moves; the curves keep their limits until the button is released.
      zoomV_ = zoomIt_ <= 2 ? m.x : m.y;
      out.overlay = true;
      break;
    case DragMode::MovePlot: {
      int mx = dx, my = dy;
      // The outline may not go left of 50 or higher than 15 below the tab strip. From left = 60 a
      // step of -30 is cut to -10.
      if (plotRect_.left + mx < 50) mx = 50 - plotRect_.left;
      if (plotRect_.top + my < env.tabStripHeight + 15) my = env.tabStripHeight + 15 - plotRect_.top;
      plotRect_ = {plotRect_.left + mx, plotRect_.top + my, plotRect_.right + mx, plotRect_.bottom + my};
      down_ = {m.x, m.y};
      MarkDocumentChanged();
      out.overlay = true;
      break;
    }
    case DragMode::Resize: {
      int y = m.y;
      // Shift keeps the proportions and ignores the pointer's y. For a rectangle from (100, 50) to
      // (300, 150) the ratio is 0.5, so x = 500 gives y = 0.5 * 400 + 50 = 250. A zero width has
      // no ratio and is left to the pointer.
      if (m.shift && plotRect_.right != plotRect_.left)
        y = RoundEven(static_cast<double>(plotRect_.bottom - plotRect_.top) / (plotRect_.right - plotRect_.left) *
                          (m.x - plotRect_.left) +
                      plotRect_.top);
      plotRect_.right = m.x;
      plotRect_.bottom = y;
      down_ = {m.x, y};
      MarkDocumentChanged();
      out.overlay = true;
      break;
    }
    case DragMode::Band: {
      CanvasPoint b{m.x, m.y};
      // Shift gives the band the proportions of the plot: in a plot of 400 x 200, 100 to the right
      // means 50 down, wherever the pointer's y is.
      if (m.shift && t.HMax != t.H0)
        b.y = bandA_.y + RoundEven(static_cast<double>(t.V0 - t.VMax) / (t.HMax - t.H0) * (m.x - bandA_.x));
      bandB_ = b;
      out.overlay = true;
      break;
    }
    // No drag is on, so this only shows what a press would take hold of. The corner is tested
    // before the edges, in the order Press uses.
    case DragMode::None: {
      const SmallRect& clip = t.Settings.PlotClipRect;
      const CanvasPoint p{m.x, m.y};
      cursor_ = PlotCursor::Arrow;
      if (InRect(MakeHitAreas(t).ReSize, p))
        cursor_ = PlotCursor::SizeNWSE;
      else if (std::abs(p.x - clip.Left) < 2 || std::abs(p.x - clip.Right) < 2)
        cursor_ = PlotCursor::SizeWE;
      else if (std::abs(p.y - clip.Top) < 2 || std::abs(p.y - clip.Bottom) < 2)
        cursor_ = PlotCursor::SizeNS;
      break;
    }
  }
  return out;
}

EditOutcome PlotEditor::Release(const PlotMouse& m, const PlotEditEnv& env) {
  EditOutcome out;
  PlotTab* tp = Tab();
  if (tp == nullptr) {
    Reset();
    return out;
  }
  if (tool_ != nullptr && tool_->Release(*tp, m)) {
    out.repaint = true;
    return out;
  }
  if (m.button != PlotMouseButton::Left) return out;
  // The release position is the last one: the drag ends where the pointer was let go.
  if (mode_ != DragMode::None && mode_ != DragMode::MoveToolBar && mode_ != DragMode::MoveAnimatePanel &&
      (m.x != down_.x || m.y != down_.y)) {
    const EditOutcome moved = Move(m, env);
    out.panelsMoved = moved.panelsMoved;
  }
  return Finish(*tp, m, env);
}

// Cases that break out of the switch go on to the storing code at the end; those that return have
// changed nothing there is to store, or have stored it themselves.
EditOutcome PlotEditor::Finish(PlotTab& t, const PlotMouse& m, const PlotEditEnv& env) {
  EditOutcome out;
  const DragMode mode = mode_;
  // Cleared before anything else, so the drag is over on each way out; the switch works on the
  // copy.
  mode_ = DragMode::None;
  cursor_ = PlotCursor::Arrow;
  switch (mode) {
    case DragMode::MoveToolBar:
    case DragMode::MoveAnimatePanel:
      return out;
    case DragMode::AxisEdge: {
      const int zoomIt = zoomIt_;
      zoomIt_ = 0;
      if (IsPolar(t) || t.Curves.empty()) break;
      // Copied before ApplyAxisLimitDrag overwrites them, since MapAxisChange is given the limits
      // as they were.
      const std::array<double, 2> heldMin = t.Curves[0].MinV, heldMax = t.Curves[0].MaxV;
      ApplyAxisLimitDrag(t, zoomIt, zoomV_);
      PlotDialogs().MapAxisChange(t, zoomIt <= 2 ? 1 : 2, heldMin, heldMax);
      MarkDocumentChanged();
      out.repaint = true;
      break;
    }
    case DragMode::MovePlot: {
      const SmallRect& c = t.Settings.PlotClipRect;
      const int dx = plotRect_.left - c.Left, dy = plotRect_.top - c.Top;
      // A plot that has not moved sideways and by at most one pixel up or down counts as not
      // moved; only the outline is taken away.
      if (dx == 0 && std::abs(dy) <= 1) {
        out.overlay = true;
        return out;
      }
      MovePlot(t, dx, dy);
      out.repaint = true;
      break;
    }
    // Ctrl is read at the release, not at the press, and keeps text and axis sizes as they are.
    case DragMode::Resize:
      FinishResize(t, oldClip_, plotRect_.right, plotRect_.bottom, m.ctrl);
      out.repaint = true;
      break;
    case DragMode::MoveText:
    case DragMode::MoveObject:
      out.repaint = true;
      break;
    case DragMode::Band: {
      const CanvasRect band = BandRect();
      out.overlay = true;
      if (BandTooSmall(band)) return out;
      if (env.toolBarVisible && !env.zoomButton) {
        // Counted before SelectInBand changes the selection: only a selection that starts with
        // this band sets the first item.
        const bool nothingBefore = SelectedTextCount(t) + SelectedObjectCount(t) == 0;
        const BandResult r = SelectInBand(t, band);
        if (r.first >= 0 && nothingBefore) {
          t.FirstSelected = r.first;
          firstIsText_ = r.firstIsText;
          selectionKind_ = r.firstIsText ? 1 : KindOfObject(t.Objects[static_cast<size_t>(r.first)]);
        }
        out.repaint = true;
        return out;
      }
      if (ZoomIntoDuplicate(band, env) >= 0) {
        out.tabsChanged = true;
        out.repaint = true;
      }
      return out;
    }
    case DragMode::None:
      return out;
  }
  MarkDocumentChanged();
  // Freshen takes the tab's number counted from 1, while Current counts from 0.
  plots_.Freshen(plots_.Current + 1);
  out.stored = true;
  return out;
}

// Answers the index of the new tab, or -1 when there is no curve, the user declines or no
// duplicate is made. The source tab keeps its limits, as only the duplicate is zoomed.
int PlotEditor::ZoomIntoDuplicate(const CanvasRect& band, const PlotEditEnv& env) {
  PlotTab* t = Tab();
  if (t == nullptr || t->Curves.empty()) return -1;
  const bool polar = IsPolar(*t);
  if (!env.toolBarVisible && ConfirmZoomDuplicate() && !polar) {
    bool checked = false;
    if (AskYesNoWithCheckBox(kMsgConfirmNewPlotWindow, kMsgZoomedViewQuestion, kMsgDoNotShowAgain, checked) !=
        kModalYes)
      return -1;
    // Reached only after a yes, so a tick in the box together with a no is not remembered.
    ConfirmZoomDuplicate() = !checked;
  }
  plots_.Freshen(plots_.Current + 1);
  // A copy taken before the list of tabs changes; after DuplicateTab the old pointer is not used
  // again, and the new tab is fetched through CurrentTab.
  const PlotCurve oldFirst = t->Curves[0];
  const int index = DuplicateTab(plots_, plots_.Current + 1, true);
  if (index < 0) return -1;
  plots_.Select(index);
  PlotTab& z = *plots_.CurrentTab();
  ClearPlotSelection(z);
  ZoomTabToBand(z, oldFirst, band);
  plots_.Freshen(index + 1);
  return index;
}

EditOutcome PlotEditor::DoubleClick(const PlotMouse& m, const PlotEditEnv& env) {
  PlotTab* tp = Tab();
  if (tp == nullptr || env.printing) return {};
  if (tool_ != nullptr && tool_->DoubleClick(*tp, m)) {
    EditOutcome out;
    out.repaint = true;
    return out;
  }
  // The press of the double click may have started a band or a drag: drop it.
  Reset();
  return RunDialogs(*tp, m, env, false);
}

// Serves both the right press and the double click; where the pointer is decides which dialog
// opens.
EditOutcome PlotEditor::RunDialogs(PlotTab& t, const PlotMouse& m, const PlotEditEnv& env, bool /*rightClick*/) {
  EditOutcome out;
  const CanvasPoint p{m.x, m.y};
  const DblClickTarget target = ClassifyDoubleClick(t, p, env.toolBarVisible, IsPolar(t));
  switch (target.action) {
    case DblClickAction::TextDialog: {
      // The undo is made before the dialog can change the text, and thrown away again if the
      // dialog is cancelled.
      StartUndo(PlotUndo::Texts);
      if (PlotDialogs().FormatText(t, target.index)) {
        t.UndoType = PlotUndo::Texts;
        MarkDocumentChanged();
      } else {
        plots_.ClearUndo();
      }
      if (PlotTab* now = plots_.CurrentTab()) ClearSelection(*now);
      out.repaint = true;
      break;
    }
    case DblClickAction::ObjectMenu:
      StartUndo(PlotUndo::Objects);
      selectionKind_ = KindOfObject(t.Objects[static_cast<size_t>(target.index)]);
      t.FirstSelected = target.index;
      firstIsText_ = false;
      out.objectMenu = true;
      // The menu takes the client position, unlike the hit tests, which use m.x and m.y.
      out.menuAt = {m.clientX, m.clientY};
      out.repaint = true;
      break;
    case DblClickAction::AxisDialog:
      plots_.ClearUndo();
      ClearSelection(t);
      if (PlotDialogs().ModifyAxis(t, target.axisPosition)) RefreshHotWiredCurves(t);
      out.repaint = true;
      break;
    case DblClickAction::ModifyPlot: {
      plots_.ClearUndo();
      ClearSelection(t);
      const bool ok = PlotDialogs().ModifyPlot(plots_);
      out.tabsChanged = true;
      out.repaint = true;
      // The dialog works on the whole list and can leave it empty, so t must not be used from here
      // on; the current tab is asked for again each time.
      if (plots_.Count() == 0) {
        out.noTabLeft = true;
        skipBand_ = true;
        break;
      }
      if (ok && plots_.CurrentTab() != nullptr) RefreshHotWiredCurves(*plots_.CurrentTab());
      if (plots_.CurrentTab() != nullptr) ClearSelection(*plots_.CurrentTab());
      break;
    }
    case DblClickAction::ToggleToolBar:
      plots_.ClearUndo();
      t.Settings.ShowToolBar = !t.Settings.ShowToolBar;
      ClearSelection(t);
      out.toggleToolBar = true;
      out.repaint = true;
      break;
    case DblClickAction::None:
      break;
  }
  return out;
}

EditOutcome PlotEditor::Key(const PlotKey& k, const PlotEditEnv& env) {
  EditOutcome out;
  if (env.printing) return out;
  PlotTab* tp = Tab();
  if (tp != nullptr && tool_ != nullptr && tool_->Key(*tp, k)) {
    out.repaint = true;
    return out;
  }
  // Handled before the test for a tab, so the error and the abort flag are cleared even with no
  // plot open. A band is given up, while other drags go on.
  if (k.code == PlotKeyCode::Escape) {
    ClearError();
    AbortFlag = false;
    if (mode_ == DragMode::Band) {
      mode_ = DragMode::None;
      out.overlay = true;
    }
    return out;
  }
  if (tp == nullptr) return out;
  PlotTab& t = *tp;
  if (k.code == PlotKeyCode::Delete) {
    // Nothing is deleted here; the host is asked to cut the selection.
    if (SelectedTextCount(t) + SelectedObjectCount(t) > 0) out.cutSelection = true;
    return out;
  }
  if (k.code == PlotKeyCode::Other || t.Is3D()) return out;
  const bool horizontal = k.code == PlotKeyCode::Left || k.code == PlotKeyCode::Right;
  // Up counts as -1 because y grows downwards.
  const int sign = (k.code == PlotKeyCode::Left || k.code == PlotKeyCode::Up) ? -1 : 1;
  // Without a selection, Ctrl with an arrow shifts the second X or Y axis by one if the tab has
  // it. Otherwise left and right change the tab, with Ctrl too when there is no second Y axis.
  if (SelectedTextCount(t) + SelectedObjectCount(t) == 0) {
    if (k.ctrl && !horizontal && t.X2ScaleExists()) {
      t.Settings.ShiftAxis[0] = SaturateInt16(t.Settings.ShiftAxis[0] + sign);
      plots_.Freshen(plots_.Current + 1);
      out.stored = out.repaint = true;
    } else if (k.ctrl && horizontal && t.Y2ScaleExists()) {
      t.Settings.ShiftAxis[3] = SaturateInt16(t.Settings.ShiftAxis[3] + sign);
      plots_.Freshen(plots_.Current + 1);
      out.stored = out.repaint = true;
    } else if (horizontal) {
      out.changeTab = sign;
    }
    return out;
  }
  // A run of arrow presses shares one undo, as a new one is made only when the tab's present undo
  // is of another type.
  if (t.UndoType != PlotUndo::Texts) StartUndo(PlotUndo::Texts);
  MarkDocumentChanged();
  const int step = ArrowStep(k.ctrl, k.nowMs, lastArrowMs_);
  MoveSelectedBy(t, horizontal ? sign * step : 0, horizontal ? 0 : sign * step);
  // Set after ArrowStep has read the old time; set earlier, the gap would be zero and each step
  // without Ctrl would be 5.
  lastArrowMs_ = k.nowMs;
  out.repaint = true;
  return out;
}

void PlotEditor::PaintOverlay(PlotCanvas& c, const PlotEditEnv& env) const {
  const PlotList& plots = plots_;
  if (plots.Current < 0 || plots.Current >= plots.Count()) return;
  const PlotTab& t = plots.Tabs[static_cast<size_t>(plots.Current)];
  // Stored positions are content coordinates, so the scroll offset comes off before drawing: x =
  // 500 with scrollX = 120 is drawn at 380.
  auto shift = [&](CanvasRect r) {
    return CanvasRect{r.left - env.scrollX, r.top - env.scrollY, r.right - env.scrollX, r.bottom - env.scrollY};
  };
  auto outline = [&](const CanvasRect& r) {
    c.Line({r.left, r.top}, {r.right, r.top});
    c.Line({r.right, r.top}, {r.right, r.bottom});
    c.Line({r.right, r.bottom}, {r.left, r.bottom});
    c.Line({r.left, r.bottom}, {r.left, r.top});
  };
  // Selected texts: a red dotted frame.
  c.SetBrush({BrushKind::Clear, 0xFFFFFF});
  for (const PlotText& x : t.Texts) {
    // A text whose right side is 999 has no known extent to frame.
    if (!x.Selected || x.theRect.Right == 999) continue;
    CanvasRect r = Normalized(ToCanvas(x.theRect));
    // Very thin frames are widened by 3 on both sides to stay visible: a width of 2 becomes 8.
    if (r.right - r.left < 4) r.left -= 3, r.right += 3;
    c.SetPen({PenKind::Dot, 1, 0xFF0000});
    if (r.bottom - r.top <= 4) r.top -= 3, r.bottom += 3;
    outline(shift(r));
  }
  switch (mode_) {
    case DragMode::Band:
      c.SetPen({PenKind::Dot, 1, 0x000000});
      outline(shift(BandRect()));
      break;
    case DragMode::MovePlot:
    case DragMode::Resize:
      c.SetPen({PenKind::Solid, 1, 0x000000});
      // Press starts no resize on a polar plot, so only a move gets here, and the circle keeps the
      // diameter of the stored plot while its corner follows plotRect_.
      if (IsPolar(t)) {
        const int r = (t.HMax - t.H0) / 2;
        c.Ellipse(shift({plotRect_.left, plotRect_.top, plotRect_.left + 2 * r, plotRect_.top + 2 * r}));
      } else {
        outline(shift(Normalized(plotRect_)));
      }
      break;
    case DragMode::AxisEdge: {
      c.SetPen({PenKind::Solid, 1, 0xFF0000});
      const SmallRect& clip = t.Settings.PlotClipRect;
      if (zoomIt_ <= 2)
        c.Line({zoomV_ - env.scrollX, clip.Top - env.scrollY}, {zoomV_ - env.scrollX, clip.Bottom - env.scrollY});
      else
        c.Line({clip.Left - env.scrollX, zoomV_ - env.scrollY}, {clip.Right - env.scrollX, zoomV_ - env.scrollY});
      break;
    }
    default:
      break;
  }
  // Drawn last, so the tool's marks lie over the editor's own.
  if (tool_ != nullptr) tool_->PaintOverlay(c);
}

}  // namespace zor
