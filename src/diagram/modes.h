// Edit and run modes of the Diagram windows: a window with its tool bar
// shown is in edit mode, without it in run mode. The switch, the refresh of
// the input items from their variables, and what a window does when it
// becomes active, as rules over the model; the windows carry them out on the
// screen.
//
// How to use it:
//   ModeSwitchResult r = SwitchMode(TheDiagram(), windowNo, DiagramMode::Edit, ctx);
//   UpdateInputs(TheDiagram());                 // after a load or a calculation
//   ActivationReport a = ActivateDiagramWindow(TheDiagram(), windowNo, runMode);
#pragma once
#include <string>
#include <vector>

#include "diagram/diagram_model.h"

namespace zor {

enum class DiagramMode { Edit, Run };

// Whether window `windowNo` (0 main) shows its tool bar (edit mode). The
// Diagram and its child windows have one mode: a switch from any of them
// switches all (SwitchMode).
bool DiagramWindowEditMode(const DiagramModel& m, int windowNo);

// What the window reports of itself for a switch.
struct ModeSwitchContext {
  int clientWidth = 600, clientHeight = 350;
  bool animationRunning = false;   // an animated calculation is going on
  bool movieShowsButtons = false;  // the current movie button shows the player's buttons
};
// What the window must do afterwards.
struct ModeSwitchResult {
  bool showMediaPlayer = false, hideMediaPlayer = false;
  bool stoppedCalculation = false;  // error 58 was set
};
// The switch of one window, in the order of its steps: the error state
// cleared; to run mode the undo copy discarded and transparent-faced buttons
// hidden; to edit mode a running animation stopped (error 58), the media
// player hidden and the tool bar kept inside the client area. Both clear
// the selection and mark the document changed.
ModeSwitchResult SwitchMode(DiagramModel& m, int windowNo, DiagramMode to, const ModeSwitchContext& ctx);
// Show/Hide Toolbars: every window's tool bar on or off at once; never shown
// in a distributable program. Clears the selection.
void SetAllToolBars(DiagramModel& m, bool on, bool distributable);
// Every item, object and control unselected.
void ClearDiagramSelection(DiagramModel& m);

// After a document or an inputs file is read, or a calculation: the edit box
// is committed, the items take their variables' values (a variable that holds
// none takes its guess), and drop-down inputs
// show the entry stored for their variable (the change handler runs for each
// one that showed another entry). Answers the number of drop-downs changed.
int UpdateInputs(DiagramModel& m);
// A document was just read: its variables are those the items were stored
// with, so each input and output item keeps the variable of its stored
// number (as a calculation takes its inputs) and its name becomes that
// variable's; the name then rebinds it after the equations change.
void NameItemsByStoredNumbers(DiagramModel& m);

// A window became active: input items are bound again by their variable's
// name (an item whose name no longer is a variable is kept, shown unbound
// and named in the warnings) and show their variables' values.
struct ActivationReport {
  std::vector<std::string> unbound;  // names of the items left unbound
  int rebound = 0;                   // items that found their variable by name
};
ActivationReport ActivateDiagramWindow(DiagramModel& m, int windowNo);
// The text an unbound input shows.
inline constexpr char kUnboundInputText[] = "????";
// An input whose variable is gone (drawn greyed).
bool InputUnbound(const DiagramTextRec& t);
// An input or output item that names a variable the document does not have
// (a paste from another document): drawn greyed, its name and "????".
bool ItemUnbound(const DiagramTextRec& t);
// Whether an output item's variable is one the equations no longer have:
// after a compilation that did not reference it (drawn greyed, "????").
bool OutputVariableGone(const VariableRec& v);
// After a compilation for a calculation: each variable of an output item
// that the equations no longer have is named in the calculation's warnings,
// once. Answers the names told now.
std::vector<std::string> NameGoneOutputs(const DiagramModel& m);

}  // namespace zor
