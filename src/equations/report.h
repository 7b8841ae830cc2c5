// Reporting errors found while compiling or solving equations: the message of
// the error state, with the offending statement selected in the Equations
// editor, and the Compiling window's model (the line being compiled and the
// user's wish to cancel).
#pragma once
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "core/abort.h"
#include "core/host.h"
#include "core/progress_model.h"

namespace zor {

// Shows the message of `error` (prefixed by the table run and by "Diagram
// input error: " for Diagram statements) and selects the statement
// [start - 1, end - 1) of the Equations text when line > 0; an error set with
// the statement it is about (SetErrorAt) selects that one instead. Errors 58 pass
// silently. On return error is 0, except when a macro took the message (the
// error then stays set) and for a warning (900) that is not shown.
void ReportEquationError(int& error, int start, int end, int line);
// Selects in the Equations text the statement given for the pending error
// (ErrorPlace), for an error shown apart from ReportEquationError (one of a
// directive carried out after the solution), and forgets it.
void SelectPlaceOfError(int error);
// Selects the statement being read (as ReportEquationError selects the one
// of a compile error), so that a question about it names its line.
void SelectStatementBeingRead();
// The text ReportEquationError shows for an error, with the table run's
// prefix while a table run is solved (without the Diagram input note).
std::string EquationErrorText(int error);

// Edits of the Equations text that the program makes while the text it
// took is compiled or solved (a file chosen for a directive, a unit
// conversion factor put in): each is one edit of the editor (an undo step,
// refused while the text is protected). The compile goes on over the text
// it took, so every place it keeps (statements, equations, $VarInfo lines)
// stays a place of that text; EditorPlace gives the place of the same
// character in the Equations text now, which is where selections go. The
// edits are forgotten when a compile takes the text again.
//
//   EditCompiledText({{at, n, chosen}});
//   Editor().Select(EditorPlace(start), EditorPlace(end));
void EditCompiledText(const std::vector<TextReplacement>& edits);
// A 0-based place of the compiled text in the Equations text now; a place
// inside a replaced run goes to the end of its replacement at most.
int EditorPlace(int compiledPlace);
// Forgets the edits (the compile took the text as it stands).
void ForgetCompiledTextEdits();

// The compile driver's report of ErrorState at StatementStart,
// StatementEnd + 1 and CompileLineNo; error 251 (wrong number of equations)
// offers the Debug window instead. The current equation's text is released so
// that it is compiled afresh next time.
void ReportCompileError();
// Number of errors reported by ReportCompileError since the program started;
// the compile driver compares it to tell whether a run reported an error.
extern int CompileErrorsReported;

// What the reports of warnings (error 900) need to know.
struct ReportSettings {
  // Warnings (error 900) are shown.
  bool ShowWarnings = true;
  // Equation being evaluated (error 900 takes its position).
  const struct EquationRec* EvaluatedEquation = nullptr;
};
ReportSettings& ReportContext();

// Model of the Compiling window: up for the time of a compilation that goes
// on past the appearance delay (AppearGate, core/progress_model.h: a short
// compile never shows it); each statement then updates the line and polls
// the user's wish to cancel. The window that shows it is the installed
// CompilingView (core/host.h). Drawing the line and polling the screen cost
// far more than compiling a short statement, so both happen at most once
// per RefreshMs (the first line once the window is up, and the last line,
// always show).
struct CompilingWindowModel {
  bool ShowIt = false;
  bool Visible = false;
  int Line = 0;
  bool RunHidden = false;
  int RefreshMs = 100;
  int AppearAfterMs = static_cast<int>(kAppearAfterMs);
  void Show() {
    ShowIt = true;
    Visible = true;
    shownLine_ = -1;
    appear_.Start(MonotonicMs());
    if (!RunHidden && appear_.Due(MonotonicMs(), AppearAfterMs)) CompilingViewHost().ShowCompiling();
  }
  void Hide() {
    if (Visible && !RunHidden && appear_.Appeared() && shownLine_ != Line) CompilingViewHost().ShowLine(Line);
    ShowIt = false;
    Visible = false;
    CompilingViewHost().HideCompiling();
  }
  // Once the window is up: shows the line and polls for a cancel
  // (Progress().AbortRequested()); a cancel sets AbortFlag, error 58 and
  // forgets the block's last equation.
  void Update(int line);
  // Whether the window of this compilation has appeared.
  bool Appeared() const { return appear_.Appeared(); }

 private:
  int shownLine_ = -1;
  std::chrono::steady_clock::time_point shownAt_{};
  AppearGate appear_;
};
CompilingWindowModel& CompilingWindow();

}  // namespace zor
