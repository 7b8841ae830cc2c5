// The state of the main window's commands that other commands and the
// windows test: whether a calculation or a Solve is running, whether a dialog
// holds the keyboard, and the File menu's state (AutoSave backup, the title,
// whether Exit is under way). The commands themselves live in the shell; this
// header is what the layers below it may read.
#pragma once
#include <string>

namespace zor {

// State of the main window's commands that other commands test.
struct ShellState {
  // A calculation command is running: other commands only set error 58.
  bool CalculationsRunning = false;
  // The Solve command (or the Diagram update) is between its first and last step.
  bool SolveInProgress = false;
  // DoDiagramUpdate is compiling.
  bool DiagramUpdating = false;
  // A dialog that takes the keyboard is up (the key filter and the idle
  // update leave the user's keys alone then).
  bool DialogActive = false;
};
ShellState& Shell();

// Whether a calculation command, a Solve or a Diagram update is under way.
// It only asks: the gates of the commands (CalculationRunning in the shell,
// PassCalculationGate below) also set error 58, which stops that
// calculation, so what may come in the middle of one (a timer, a command
// sent by another program) asks here.
bool CalculationUnderWay();

// Commands that open a dialog first test for a running calculation: while
// one runs they only set error 58. Answers true when the command may go on.
bool PassCalculationGate();

struct FileShellState {
  // The AutoSave backup written for the open document; "" when none.
  std::string AutoSaveFileName;
  // 2 after a save in the backward-compatible form (preselects it in Save As).
  int LastSaveForm = 1;
  // The title the desktop shows for the program (the file name after a save,
  // "ZOR (New)" after New).
  std::string ApplicationTitle = "ZOR";
  // AutoSave asked for a name and the user declined: no more ticks until the
  // preference is applied again.
  bool AutoSaveDisabled = false;
  // Exit writes the preferences file (the windowed program sets it; tests
  // and batch runs leave the user's file alone).
  bool WritePreferencesAtExit = false;
  // Exit ran to its end: the main window may close.
  bool DidMenuExit = false;
  bool Exiting = false;
  // Exit came while a run went on: the run was told to stop, and Exit goes
  // on once it has ended.
  bool ExitAfterRun = false;
  // The running macro's own QUIT (of a macro the user started) is calling
  // Exit: the run ends itself, so Exit does not wait for it.
  bool MacroQuitting = false;
};
FileShellState& FileShell();

}  // namespace zor
