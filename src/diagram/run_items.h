// The Diagram in run mode: the one in-place edit box that is laid over the
// input item being typed into, the Tab order through inputs and buttons, and
// what a calculate button runs. No screen here: the windows show the edit
// box's state and ask these functions what to do.
//
// How to use it:
//   DiagramEditBox& box = DiagramEdit();
//   LoadShow(TheDiagram(), box, item, /*editMode=*/false);  // box over item
//   box.Text = "12.5";                                       // the user types
//   if (!UnloadHide(TheDiagram(), box)) { /* refused: the box stays open */ }
//   TabStop next = NextTabStop(TheDiagram(), 0, current);
//   DoCalcButtonSolve(button.Tag, button.CalcButtonTableID, button.SkipCalcButtonConfirms, false);
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "analyses/solve_table.h"
#include "diagram/diagram_model.h"

namespace zor {

// ---- The in-place edit box ---------------------------------------------------

struct DiagramEditBox {
  int Item = -1;      // the input item being edited (TextList index); -1 closed
  int LastItem = -1;  // the one edited last
  std::string Text;   // what the box holds
  bool Visible = false;
  bool HasError = false;  // the last value was refused; the box stays open
  int64_t LastErrorTime = -1000000;  // clock time (ms) of the last message
  bool ChangingEdit = false;         // the program itself sets the text
};
// The program's one edit box (all Diagram windows share it).
DiagramEditBox& DiagramEdit();

// Milliseconds of a steady clock; tests put their own clock in (nullptr: the
// steady clock again).
void SetDiagramClock(std::function<int64_t()> clock);
int64_t DiagramClockMs();

// Opens the box over input item `item`: its text becomes the item's (a
// drop-down's chosen entry); shown in run mode only.
void LoadShow(const DiagramModel& m, DiagramEditBox& box, int item, bool editMode);

// Takes the typed text: parse, check against the variable's limits (a limit
// of -9999 is not checked), store in the item and its Main variable, close.
// False when the text was refused (messages 437 and 438, at most one a
// second); the box then stays open with HasError set.
bool UnloadHide(DiagramModel& m, DiagramEditBox& box);

// The edit box's text changed by the user: the document changed, and shown
// results become out of date. Answers true when the results were current
// until now (the windows then redraw once).
bool InputTyped(const DiagramEditBox& box);

// Where the edit box goes over an item: its left and top (less the scroll
// position), the measured text width w, line height h and blank width sp.
struct EditBoxGeometry {
  int Left = 0, Top = 0, Width = 0, Height = 0;
};
EditBoxGeometry EditBoxPlace(const DiagramTextRec& t, bool runMode, int textWidth, int lineHeight, int spaceWidth,
                             int scrollX, int scrollY);
// Width of the box after a key: text width + "G" width + 10 when the box got
// too narrow, else the current width.
int EditBoxWidthAfterKey(int boxWidth, int textWidth, int gWidth);

// ---- Tab order ---------------------------------------------------------------

struct TabStop {
  enum Kind { None, Input, Button } kind = None;
  int index = -1;  // TextList or ButtonList position
  bool operator==(const TabStop&) const = default;
};
// Where Tab goes from `current` in window `windowNo`: the window's visible
// inputs in list order, then its visible buttons, then the first input again.
// Without a visible input only the buttons take turns. None when the window
// has neither.
TabStop NextTabStop(const DiagramModel& m, int windowNo, TabStop current);
// Whether an input item is skipped by Tab (its hide variable above 0.99,
// Hidden, or its group hidden).
bool TabHidden(const DiagramModel& m, const DiagramTextRec& t);

// The Diagram window has an input: it is shown and holds an input item, a
// check box or a radio group.
bool DiagramHasInput(const DiagramModel& m, bool windowVisible);

// ---- Calculate buttons ---------------------------------------------------------

// What a calculate button needs of the program. The default runs the menu
// commands through the command registry and Solve Table directly; the
// program's screen adds the window steps after a calculation.
class CalcButtonHost {
 public:
  virtual ~CalcButtonHost() = default;
  // A Calculate menu command by id ("Solve", "SolveTable", "MinMax",
  // "MinMaxTable", "Uncertainty", "UncertaintyTable").
  virtual void RunCommand(std::string_view id);
  virtual SolveTableOutcome RunSolveTable(const SolveTableRequest& request) { return SolveTable(request); }
  // The Parametric table window commits a cell being edited; false refused.
  virtual bool CommitTableEdit() { return true; }
  // The windows $SHOWWINDOW / $HIDEWINDOW ask for after a calculation.
  virtual void CheckShowWindow() {}
  virtual void CheckHideWindow() {}
  // The main Diagram window's animation bar is shown.
  virtual bool AnimationBarVisible();
};
CalcButtonHost& CalcButtons();
void InstallCalcButtonHost(CalcButtonHost* host);  // nullptr: the default

// Presses a calculate button: `tag` 0 Solve, 1 Solve Table, 2 Min/Max,
// 3 Min/Max Table, 4 Uncertainty, 5 Uncertainty Table; tableId 0 every
// Parametric table, n the n-th. Afterwards the window that was in front (the
// Diagram window when none was) comes to the front again, unless a failed
// calculation showed the Residuals window.
void DoCalcButtonSolve(int tag, int tableId, bool skipConfirms, bool editMode);
// Runs Solve Table on the current Parametric table without its dialog,
// the range from the table's run variables. False when nothing ran.
bool RunCalcButtonTable(bool minMaxTableMode, bool uncertaintyTableMode = false);

// The table modes and "Use input from Diagram" for one table run, put back
// on leaving.
class ScopedDiagramTableRun {
 public:
  ScopedDiagramTableRun();
  ~ScopedDiagramTableRun();
  ScopedDiagramTableRun(const ScopedDiagramTableRun&) = delete;
  ScopedDiagramTableRun& operator=(const ScopedDiagramTableRun&) = delete;

 private:
  bool dialogSetting_, compileSetting_;
};

}  // namespace zor
