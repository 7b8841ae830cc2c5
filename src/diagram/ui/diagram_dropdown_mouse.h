// The mouse over a drop-down list of a Diagram window. A left press with Ctrl
// (and not Shift) belongs to the Diagram: the press, the moves and the
// release are handed to the window's own mouse handling at the matching
// point of the item under the list, so the item is selected and dragged like
// any other. Without Ctrl,
// in edit mode a left press toggles the item's selection instead of opening
// the list, and a right press or a double click opens the item's dialog; in
// run mode the list drops down as usual.
//
// How to use it (the run view's event filter of each drop-down):
//   if (DropDownMouseEvent(form, combo, item, event, runMode)) return true;
#pragma once

class QComboBox;
class QEvent;

namespace zor {

class TDiagramForm;

// True when the event was taken (the list must not see it).
bool DropDownMouseEvent(TDiagramForm* form, QComboBox* combo, int item, QEvent* e, bool runMode);

}  // namespace zor
