// Edit-mode commands of a Diagram window that need no screen: selection
// counts, Select All, the one-level undo, nudging by the arrow keys, drawing
// order, flipping and rotating pictures, deleting and cutting the selection,
// and alignment. Each works on the items of one window (DiagramWindowRef).
#pragma once
#include <vector>

#include "diagram/hit_testing.h"

namespace zor {

int NButtonsSelected(const DiagramModel& m, int windowNo);
int NCheckBoxesSelected(const DiagramModel& m, int windowNo);
int NRadioGroupsSelected(const DiagramModel& m, int windowNo);
// Selected drawn objects of the window. Keeps sel.SelectedObjectNo: none
// gives -1, one gives that object, several keep it while it is selected and
// otherwise take the last selected one.
int NObjectItemsSelected(DiagramWindowRef w);
// Every selected item of the window, all kinds.
int NAllSelected(const DiagramModel& m, int windowNo);

// Selects every item of the window. Answers false (nothing done) when a
// selected rich-text object is there: its own text is selected instead.
bool SelectAllItems(DiagramWindowRef w);

// ---- Undo ----

// Takes the undo copy for window `windowNo` with its client size.
void TakeUndoCopy(DiagramModel& m, int windowNo, int clientWidth = 0, int clientHeight = 0);
// Undo (and, called again, Redo): exchanges texts, objects, background and
// offset with the copy; in the window that took the copy also the client size
// (*clientWidth, *clientHeight, when given and known). Without a copy nothing
// changes and the answer is false. Afterwards every group link is made
// consistent with the groups now in ObjectList.
bool UndoDiagram(DiagramModel& m, int windowNo, int* clientWidth = nullptr, int* clientHeight = nullptr);
// Links that name no group listing the item are cleared; items a group lists
// name it again. Answers the number of links cleared.
int RepairGroupLinks(DiagramModel& m);

// ---- Keys ----

// The arrow keys: moves the selection of the window by (dx, dy). Controls and
// texts move even when locked; unlocked objects move unless exactly one is
// selected and the caret is in a rich-text item (`caretInRichText`).
void NudgeSelection(DiagramWindowRef w, int dx, int dy, bool caretInRichText);
// Ctrl+Shift+arrow: hot area `index` moves by (dx, dy).
void NudgeHotArea(DiagramModel& m, int index, int dx, int dy);

// ---- Drawing order ----

enum class DrawOrder : uint8_t { Forward, ToFront, Backward, ToBack };
// Moves the one selected object (or, with no single object, the one selected
// text item) in its list. Group links follow. Answers whether anything moved.
bool ChangeDrawingOrder(DiagramWindowRef w, DrawOrder how);

// ---- Pictures ----

// Flip and rotate sel.SelectedObjectNo when it is a picture; each takes the
// undo copy and marks the document changed. Answer whether they acted.
bool FlipSelectedPicture(DiagramWindowRef w, bool horizontal);
bool RotateSelectedPicture(DiagramWindowRef w);

// ---- Delete and cut ----

// What a cut takes out of the window (and a copy copies).
struct DiagramClipItems {
  std::vector<DiagramTextRec> Texts;
  std::vector<DiagramObject> Objects;
  std::vector<DiagramButtonRec> Buttons;
  std::vector<DiagramCheckBoxRec> CheckBoxes;
  std::vector<DiagramRadioGroupRec> RadioGroups;
  bool Empty() const {
    return Texts.empty() && Objects.empty() && Buttons.empty() && CheckBoxes.empty() && RadioGroups.empty();
  }
};
// Copies of the selected items of the window, unselected, links to groups
// outside the copy cleared and member lists renumbered into the copy.
DiagramClipItems CopySelection(const DiagramModel& m, int windowNo);
// Takes the selected items out (after the undo copy) and answers them; the
// lists are packed and the group links renumbered. Nothing selected: nothing
// changes, no copy is taken.
DiagramClipItems CutSelection(DiagramWindowRef w, int clientWidth = 0, int clientHeight = 0);

// Whether `items` more items and `objects` more objects fit the counts a
// document stores; when not, says so (naming the limit) and answers false.
bool RoomInDiagram(const DiagramModel& m, int items, int objects);

// Appends clipboard items to the window, selected and bound to it (the
// window's selection cleared first). The copies move 10 pixels right and
// down; a polyline's points move 5 when it came from this window, else stay.
// Answers the number of items added (none when they would not fit).
int PasteItems(DiagramWindowRef w, DiagramClipItems items);

// ---- Alignment ----

// Horizontal and vertical codes: 0 no change, 1 left/top, 2 right/bottom,
// 3 centres, 4 equal spacing (needs three items; fewer change nothing).
void AlignSelection(DiagramWindowRef w, int h, int v);

// ---- The grid and zoom dialogs ----

// What the grid dialog opens with: each spacing 24 when unset (0 or less),
// the colour number 9 when the horizontal spacing was unset.
struct GridDialogValues {
  int X = 24, Y = 24, Color = 9;
};
GridDialogValues GridDialogStart(const DiagramSettings& s);
// The zoom dialog's entries: 50 %, 75 %, 125 %, 150 %, 200 %, fit to the
// window, a value typed in. The scale factor in per cent; fit is -100.
enum class ZoomChoice : uint8_t { P50, P75, P125, P150, P200, Fit, Value };
int ZoomDialogScale(ZoomChoice choice, int value);

}  // namespace zor
