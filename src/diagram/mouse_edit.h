// The edit-mode mouse of a Diagram window as a state machine the window
// feeds with its events (Diagram coordinates, event time stamps in
// milliseconds): a press picks what to drag, moves carry the drag out, the
// release ends it. The rubber band and the frame of a new hot area are
// states the view paints; nothing is drawn in XOR mode. Also the drag steps
// themselves, the making of a hot area and the zoom of a window's drawing.
#pragma once
#include <cstdint>
#include <string>

#include "diagram/hit_testing.h"

namespace zor {

struct DiagramKeys {
  bool shift = false, ctrl = false, alt = false;
};

// What a drag does.
enum class DiagramDrag : uint8_t { None, Items, Controls, ControlResize, Background, HotArea, Band };

// What a press asks of the window.
enum class PressAction : uint8_t {
  None,
  ObjectMenu,      // right click: the object pop-up menu
  GroupMenu,       // right click: the group pop-up menu
  DoubleClick,     // right click on empty space: act as a double click there
  OpenHotArea,     // a hot area was clicked: show its child window (HotArea())
  Dragging,        // a drag started (Drag())
  DoneSelection,   // the selection changed, no drag
  ControlDialog,   // right click on a control: its dialog, or its group's (PressedControl())
};

// A button, check box or radio group hit by a press.
struct DiagramControlHit {
  PSelectType kind = PSelectType::pNone;  // PButton, PCB or PRG
  int index = -1;
  int group = -1;  // its outermost group, -1 none
};

// The right-click menus' item states.
struct DiagramMenuState {
  bool FlipH = false, FlipV = false, Rotate = false, Ungroup = false, AddPoint = false, DeletePoint = false;
  bool FlipHChecked = false, FlipVChecked = false;
  bool Group = false;  // the group menu's Group entry
};

// Objects and texts do not follow the pointer before this long after the press.
inline constexpr int64_t kDragDelayMs = 250;

class DiagramMouseEditor {
 public:
  DiagramMouseEditor(DiagramModel& m, DiagramSelection& sel, int windowNo) : m_(m), sel_(sel), windowNo_(windowNo) {}
  void SetWindowNo(int n) { windowNo_ = n; }
  // The window's client size, for the undo copy.
  void SetClientSize(int w, int h) { clientW_ = w, clientH_ = h; }

  PressAction Press(CanvasPoint p, bool right, DiagramKeys keys, int64_t timeMs, bool editMode = true);
  void Move(CanvasPoint p, DiagramKeys keys, int64_t timeMs);
  // Ends the drag. A finished hot-area frame asks its questions here (see
  // FinishHotArea); answers the new hot area's index or -1.
  int Release(CanvasPoint p, DiagramKeys keys, int64_t timeMs);
  // Escape: a rubber band or a hot-area frame ends with nothing done.
  void Escape();

  DiagramDrag Drag() const { return drag_; }
  // The band or the new hot area's frame, normalised (while dragging).
  CanvasRect Frame() const { return Normalized({down0_.x, down0_.y, cur_.x, cur_.y}); }
  // The background picture's rectangle where the drag has taken it.
  CanvasRect PictureFrame() const {
    const int dx = cur_.x - down0_.x, dy = cur_.y - down0_.y;
    return {picture_.left + dx, picture_.top + dy, picture_.right + dx, picture_.bottom + dy};
  }
  CanvasPoint LastClickPt() const { return down0_; }
  int HotArea() const { return hotArea_; }
  bool MadeBackup() const { return madeBackup_; }
  const DiagramMenuState& Menu() const { return menu_; }
  // Which handle or part the press hit (cursor choice).
  ObjectPart PressedPart() const { return part_; }
  const DiagramControlHit& PressedControl() const { return control_; }

 private:
  DiagramWindowRef Ref(bool edit = true) { return {m_, sel_, windowNo_, edit}; }
  PressAction RightPress(CanvasPoint p, DiagramKeys keys);
  bool PressControl(CanvasPoint p, DiagramKeys keys, bool right);
  bool PressedControlLocked() const;

  DiagramModel& m_;
  DiagramSelection& sel_;
  int windowNo_;
  int clientW_ = 0, clientH_ = 0;
  DiagramDrag drag_ = DiagramDrag::None;
  CanvasPoint down0_, down_, cur_;
  int64_t downTime_ = 0;
  bool madeBackup_ = false;
  int hotArea_ = -1;
  ObjectPart part_ = ObjectPart::None;
  DiagramMenuState menu_;
  DiagramControlHit control_;
  CanvasRect picture_{};  // the background picture's rectangle at the press
};

// The rectangle of window windowNo's background picture in a client area of
// clientW x clientH; false when the window has no picture of any size.
bool BackgroundRect(DiagramModel& m, int windowNo, int clientW, int clientH, CanvasRect& r);
// Moves window windowNo's background picture by (dx, dy); unless
// pictureOnly, the window's text items, objects and hot areas and its
// buttons (kept at 0 or more) move with it. The undo copy is taken first.
void MoveBackground(DiagramModel& m, int windowNo, int dx, int dy, bool pictureOnly, int clientW, int clientH);

// ---- Drag steps ----

// Moves or resizes the selected objects of the window by (dx, dy); pointer is
// the pointer position (handle drags follow it). Several selected objects,
// or a text anchor: every selected, unlocked object moves. Otherwise the
// anchor object (sel.SelectedObjectNo) by the part hit (sel.ObjectID);
// keepProportions (Shift) snaps line ends and keeps a rectangle's aspect.
void MoveOrResizeObjects(DiagramWindowRef w, int dx, int dy, CanvasPoint pointer, bool keepProportions);
// Moves the selected unlocked texts; an ungrouped one stays at 0 or more.
void MoveSelectedTexts(DiagramWindowRef w, int dx, int dy);
// Moves the selected buttons, check boxes and radio groups; the position is
// recorded as home. Dragged with a button, a text or an object: locked
// buttons stay and an ungrouped control stops at 0. Dragged with a check box
// or radio group (byCheckOrRadio): locked buttons move along and nothing
// stops at 0.
void MoveSelectedControls(DiagramWindowRef w, int dx, int dy, bool byCheckOrRadio = false);

// ---- Hot areas ----

// The names of the window's hot areas that r overlaps.
std::vector<std::string> HotAreaOverlaps(const DiagramModel& m, int windowNo, CanvasRect r);
// A drawn frame becomes a hot area: below 50 square pixels it is dropped;
// each overlap asks message 401 (any answer but Yes cancels); the name is
// asked with message 444 (empty cancels). A name equal in upper case to an
// existing area's shares its child window; otherwise a new one is made.
// Answers the new area's index in HotAreaList, -1 when none was made.
int FinishHotArea(DiagramModel& m, int windowNo, CanvasRect r);

// ---- Zoom ----

// The window's drawing extent: its texts, objects, buttons, check boxes and
// radio groups; empty (all 0) when there is nothing.
CanvasRect DrawingExtent(const DiagramModel& m, int windowNo);
// Scales the window's drawing by f so that its extent starts at (0, 0); f < 0
// fits the extent into the client area less 15 pixels (nothing to fit: no
// change, answers false). With backgroundOnly (Ctrl) only the background
// picture is scaled. Takes the undo copy.
bool ZoomWindow(DiagramModel& m, int windowNo, double f, int clientWidth, int clientHeight, bool backgroundOnly);

// ---- Controls ----

// The check box or radio group of window windowNo under p, the front one
// first (the one added last); kind pNone when there is none.
DiagramControlHit CheckOrRadioAt(const DiagramModel& m, int windowNo, CanvasPoint p);

// ---- Status bar ----

// The third status panel's text for the item under p (edit mode).
std::string DescribeItemAt(DiagramModel& m, int windowNo, CanvasPoint p);
// The text of a button, check box or radio group: its kind, then its group
// or its name.
std::string DescribeControl(const DiagramModel& m, const DiagramControlHit& c);

}  // namespace zor
