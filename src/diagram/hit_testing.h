// What lies under the pointer in a Diagram window, and the selection that a
// click keeps: the drawn object and its handle (OnObject), the hot area
// (InHotArea), the text item (TextHitTest), the group of a double click
// (GroupAtClick), and the selection helpers every editing command shares.
//
// Points are Diagram coordinates: the window's client point plus its scroll
// positions. A window tests only the items whose window number is its own.
// Every rectangle test is half-open: the right and bottom edges are outside.
#pragma once
#include <vector>

#include "diagram/diagram_model.h"
#include "plots/window/plot_geometry.h"

namespace zor {

// The selection state a Diagram window keeps between events.
struct DiagramSelection {
  int SelectedObjectNo = -1;                  // the object the last OnObject found
  ObjectPart ObjectID = ObjectPart::None;     // the part of it that was hit
  int SelectedText = -1;                      // the text item the last click found
  int FirstSelected = -1;                     // the anchor of a multiple selection
  PSelectType FirstSelectedType = PSelectType::pNone;
  int FirstSelectedText = -1;                 // the anchoring text item
  bool IsDblClick = false;                    // a handled double click: the next press only clears it
};

// Where an edit-mode click is tested.
struct DiagramWindowRef {
  DiagramModel& m;
  DiagramSelection& sel;
  int windowNo = 0;
  bool editMode = true;
};

// The rectangles of the items (normalised where the item allows a turned one).
CanvasRect TextRect(const DiagramTextRec& t);
CanvasRect ButtonRect(const DiagramButtonRec& b);
CanvasRect ControlRect(const DiagramControlRec& c);
// Whether r lies inside band, edges included.
bool RectInsideRect(CanvasRect r, const CanvasRect& band);

// The body test of a line in the Diagram: 6 pixels above and below the line
// (a nearly vertical line: 3 pixels beside it; a point 4 to 6 pixels beside
// such a line is a miss that sets *soundMiss).
bool DiagramLineHit(int x1, int y1, int x2, int y2, CanvasPoint p, bool* soundMiss = nullptr);

// Whether p lies in the rounded rectangle of corner size `corner` (the
// corners are quarter ellipses of that width and height).
bool InRoundRect(const CanvasRect& r, int corner, CanvasPoint p);
// Whether p lies in the ellipse inscribed in r.
bool InEllipse(const CanvasRect& r, CanvasPoint p);

struct DiagramObjectHitInfo {
  bool soundMiss = false;  // a nearly vertical line was missed beside it
};
// The object under p, top-most first (-1 none); sets sel.SelectedObjectNo and
// sel.ObjectID. With `clear` a handle hit clears every other selection, and a
// body hit does when the object is not selected yet and Shift is not held. A
// hit object is selected only by the polyline rules (the press code selects
// the rest). In edit mode a grouped object answers its (outermost) group.
int OnObject(DiagramWindowRef w, CanvasPoint p, bool clear, bool shift, DiagramObjectHitInfo* info = nullptr);

// The 0-based position in HotAreaList of the first hot area of the window
// holding p, -1 none. Disabled areas count only with Ctrl and Shift held;
// nothing counts while printing.
int InHotArea(const DiagramModel& m, int windowNo, CanvasPoint p, bool ctrlShift, bool printing = false);

// The outermost group of an object / a text item / a button, check box or
// radio group (a member's group may itself be a member of a later group).
int OutermostGroup(const DiagramModel& m, int group);

// Selects group `g` of ObjectList and every member (nested groups too).
void SelectGroup(DiagramModel& m, int g);
// Selects (on) or deselects group `g` with all its members.
void SetGroupSelected(DiagramModel& m, int g, bool on);
// Selected text items of the window; exactly one becomes sel.SelectedText.
int NTextSelected(DiagramWindowRef w);
// Keeps sel.FirstSelectedText consistent: a text no longer selected is
// dropped; then, when none is set, the last selected text of the window in
// list order becomes it (and the anchor).
void SetFirstSelectedText(DiagramWindowRef w);
// Clears every selection: objects of all windows, the window's texts and
// controls, and the anchor.
void UnselectAll(DiagramWindowRef w);

// The text test of a press: the text items from last to first; in run mode
// only inputs that are laid out and shown. Edit mode: Ctrl toggles, else an
// unselected item clears the others unless Shift is held and is selected.
// Answers the item hit (-1 none); a grouped item also selects its group in
// edit mode.
int TextHitTest(DiagramWindowRef w, CanvasPoint p, bool shift, bool ctrl);

// The group under p of a double click: a grouped object of the window whose
// rectangle holds p (a flat line's grown by 1 up and down) and which is
// selected or is what OnObject finds there, else a grouped text item holding
// p. Answers the group's index in ObjectList, -1 none.
int GroupAtClick(DiagramWindowRef w, CanvasPoint p);

// Selects every text item, object, button, check box and radio group of the
// window lying wholly inside the band (edges included), in that order of
// kinds; the first found anchors the selection; grouped items select their
// groups. Answers the number selected.
int SelectInBand(DiagramWindowRef w, CanvasRect band);

}  // namespace zor
