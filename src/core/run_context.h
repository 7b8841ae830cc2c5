// The context of the command that is compiling or solving: which table run,
// which analysis, which mode. Solve Table, min/max, uncertainty, the Diagram's
// buttons and macros re-enter compile and solve; each sets the context it runs
// in through a ScopedRunContext, which puts the outer context back on every
// way out.
//
// How to use it:
//   ScopedRunContext run;                 // a copy of the current context
//   ActiveRun().TableRunNumber = row;     // ... changed for this run only
//   CompileEquations(...);                // reads ActiveRun()
//   // leaving the scope restores the outer context
#pragma once
#include <string>

namespace zor {

struct RunContext {
  // Number of the table run being solved (0 outside table runs) and the name
  // of the running analysis (empty outside the table, uncertainty and min/max
  // drivers).
  int TableRunNumber = 0;
  std::string RunName;
  // A minimisation / maximisation or an uncertainty calculation is prepared
  // or running.
  bool MinMaxMode = false;
  bool UncertaintyMode = false;
  // Table runs and saving compile quietly: no "underspecified" verdict.
  bool QuietCompile = false;
  // A library file is compiled in place of the Equations text: what it makes
  // (routines, blocks, lookup files) belongs to the library.
  bool LoadingLibrary = false;
  // The library being compiled was named by the open document (its $INCLUDE,
  // or one its library includes): what it makes ends with the document.
  bool LoadingDocumentLibrary = false;
  // The New Parametric Table command compiles to learn the variables.
  bool NewTableCompiling = false;
  // The Solve command is running (not a compile alone).
  bool SolveCommandRunning = false;
  // The Check Units command compiles; the automatic check then stays quiet.
  bool CheckUnitsCompiling = false;
  // Purge Unused Variables compiles; the driver then keeps its verdicts and
  // message 70 stays quiet.
  bool PurgeVariablesRunning = false;
  // A table or min/max run whose "Stop if error occurs" option is off: an
  // exception inside an outside routine gives a failed value without a message.
  bool OutsideErrorsSilent = false;
  // A calculate button of the Diagram window is solving: errors do not
  // select text in the Equations window.
  bool DiagramButtonSolving = false;
  // Solve Table's runs are going on (from the first compile to the summary):
  // no other table run may start.
  bool TableRunsBusy = false;
  // The Diagram shows a calculation as an animation: table runs and the rows
  // of an Integral table are paced through the animation host.
  bool DiagramAnimating = false;
  // Uncertainty propagation compiles: equations with one unknown are not
  // solved while compiling, so that moving a measured variable reaches every
  // variable computed from it.
  bool KeepOneUnknownEquations = false;
  // A min/max search or an uncertainty propagation solves many times under
  // one progress window: the solves draw into it, and the driver ends it
  // once, with the summary of the whole run.
  bool ProgressHeldByDriver = false;
  // The objective evaluations of the running min/max search so far; the
  // end-of-run summary counts them as its iterations.
  int MinMaxCallCount = 0;
  // A calculate button of the Diagram runs its command with the stored
  // settings: the command asks no questions it can do without, and the
  // progress window does not wait for Continue.
  bool SkipCalcConfirms = false;
  // The Diagram's drop-down inputs are being restored after a load: a lookup
  // file named "?" then opens no file dialog.
  bool RestoringDropDowns = false;
  // A macro that a document started (a Diagram button's link) or brought
  // (a macro file its $INCLUDE opened in the Macro window) is running,
  // on behalf of the document at DocumentMacroOwner ("" untitled). Its
  // statements write, rename and delete files only where that document's
  // directives may write (MacroWriteTarget, core/write_access.h), whatever
  // document it opens meanwhile, and load routine libraries only from the
  // user's library folders. The user's own macros (the Macro
  // window, zor-cli macro, a macro named on the program's command line) run
  // without this rule.
  bool DocumentMacro = false;
  std::string DocumentMacroOwner;
};

// The context of the running command.
RunContext& ActiveRun();

// Whether the progress window's end-of-run summary waits for Continue: not
// after an uncertainty propagation, nor while a calculate button runs its
// command without confirmations.
inline bool ProgressSummaryWaits() { return !ActiveRun().UncertaintyMode && !ActiveRun().SkipCalcConfirms; }

// Back to the start-up context (tests, new document, engine reset).
void ResetRunContext();

// Keeps the context on entry and restores it on leaving; the running code may
// change ActiveRun() freely in between.
class ScopedRunContext {
 public:
  ScopedRunContext() : outer_(ActiveRun()) {}
  explicit ScopedRunContext(const RunContext& inner) : outer_(ActiveRun()) { ActiveRun() = inner; }
  ~ScopedRunContext() { ActiveRun() = outer_; }
  ScopedRunContext(const ScopedRunContext&) = delete;
  ScopedRunContext& operator=(const ScopedRunContext&) = delete;

 private:
  RunContext outer_;
};

}  // namespace zor
