// The macro engine: reads a macro (a .ZMF file or a text), rewrites its
// REPEAT ... UNTIL loops into labels and jumps, records its labels and runs
// it statement by statement through a fixed dispatch table, with the macro
// log, ONERROR and the error report at the end. No windows: whatever a
// statement needs of the screen goes through the hosts of core/host.h.
//
// How to use it:
//   RunMacro("/path/run.zmf");            // ErrorState tells how it ended
//   RunMacro("/path/run.zmf", {"3", "'Pump'"});   // %%1, %%2 arguments
//   RegisterMacroCommand(6, MySolveTableCommand); // a command family plugs in
//
// Only one macro runs at a time; a second RunMacro during a run is refused.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zor {

// What every command routine receives with its statement: it sets handled
// when the statement is its own (also when it then fails); inRun is true
// inside RunMacro (statements then go to the log).
struct MacroCommandContext {
  bool handled = false;
  bool inRun = true;
};

// The statement form a routine receives: as written (blanks removed on the
// left) or its upper-case copy.
enum class MacroForm { Written, Upper };

// A command routine: it applies its own recognition test to the statement,
// and may rewrite the statement for the routines after it (the GETFIRSTFILE$
// and GETNEXTFILE$ steps).
using MacroCommand = std::function<void(std::string& statement, MacroCommandContext& ctx)>;

struct MacroDispatchEntry {
  int number;             // 1..67, the order of recognition
  std::string statement;  // what the entry stands for, e.g. "SOLVETABLE ..."
  MacroForm form;
  MacroCommand handler;   // empty: none installed (the statement goes on)
};

// The 67 entries in their order of recognition.
std::vector<MacroDispatchEntry>& MacroDispatchTable();
// Puts a handler at entry number (1..67); an empty handler takes it out.
void RegisterMacroCommand(int number, MacroCommand handler);
// The entry that took the last statement dispatched (0 none).
int LastMacroDispatchEntry();

// Runs a macro file (found with LocateFile). Arguments replace %%1, %%2 ...
// The outcome is the error state (0 when the run ended normally).
void RunMacro(const std::string& fileName, const std::vector<std::string>& arguments = {});
// Runs a macro text; source names it in the log, folder is where a log
// without a folder is written ("" the current folder).
// file is the file the text came from (the Macro window's own file; "" for
// an untitled window): what the run names after itself takes its name.
void RunMacroText(const std::string& source, const std::string& text, const std::string& folder,
                  const std::vector<std::string>& arguments = {}, const std::string& file = {});
bool MacroRunActive();

// How the last run ended: the message of the error that stopped it ("" none)
// and, when a statement stopped it, the line (0-based, of the macro as given)
// with where, the sentence that names it.
struct MacroStop {
  std::string message;
  int line = -1;
  std::string where;
  bool fromWindow = false;  // the run played the Macro window's text
  // The message with the line it stopped at, as the user is told.
  std::string Text() const;
};
const MacroStop& LastMacroStop();
// Tells the user who watched a run how it ended, when an error stopped it:
// the Macro window selects the line, and the message with its line is shown
// (unless shownBefore, the count of errors shown before the run, tells that
// the run showed that message already; -1 shows it in any case). The Play
// button and a Diagram button's macro end here; the console and the socket
// read the error sink and the error state.
void ShowMacroStop(int shownBefore);
// The running macro's file name (or the source name of a text); "" between runs.
const std::string& RunningMacroName();
// The file of the running macro, however it was started (a file run, the
// socket's PLAY, the Macro window's Play of the file it holds): what the run
// names after itself, the PDF file of its PRINT, takes this file's name. ""
// between runs and for an untitled Macro window.
const std::string& RunningMacroFile();

// Whether nobody watches the run (the console, a command-line macro): the
// stopping error is then also reported through UnattendedMacroError.
void SetMacroUnattended(bool on);
bool MacroUnattended();
// Holds the run unattended for the life of a scope and puts the old value
// back on every way out.
class UnattendedMacroScope {
 public:
  UnattendedMacroScope() : held_(MacroUnattended()) { SetMacroUnattended(true); }
  ~UnattendedMacroScope() { SetMacroUnattended(held_); }
  UnattendedMacroScope(const UnattendedMacroScope&) = delete;
  UnattendedMacroScope& operator=(const UnattendedMacroScope&) = delete;

 private:
  bool held_;
};
// Called with the text of the error that stopped an unattended run (and of
// a missing macro file); the console prints it on standard error.
void SetUnattendedMacroErrorSink(std::function<void(const std::string&)> sink);

// Splits a line at the statement separator and dispatches each statement
// until an error is set.
void ExecuteMacroLine(const std::string& line, MacroCommandContext& ctx);
// Offers one statement to the dispatch table; 359 when nothing took it.
void ExecuteMacroCommand(std::string statement, MacroCommandContext& ctx);
// Runs the statements an IF left queued outside a run (a line given to
// ExecuteMacroLine directly), until the queue is empty or an error is set.
void RunQueuedMacroStatements(MacroCommandContext& ctx);
// The index of the macro line the last run read last (the failing line
// when the run stopped with an error); -1 before any run.
int LastMacroLineRead();

// The statement separator: ";" with the decimal point, ": " with the comma.
std::string MacroStatementSeparator();
// Writes text to the macro log when ctx.inRun.
void LogMacroStatement(const std::string& text, const MacroCommandContext& ctx);
// Sets error 100 with text as its message and logs it.
void SetMacroError(const std::string& text);
// After a Solve that found no solution (equations/solution_state.h), a
// command that would write, print or compute with its values refuses:
// sets the error "command: the last Solve found no solution, so what." and
// answers true. Answers false, and does nothing, while no such Solve stands.
bool RefusedWithoutSolution(const std::string& command, const std::string& what);
// A command that writes, copies or prints the solution (SAVESOL, SAVEARR,
// SAVEINT, COPY SOLUTION, ...) refuses the same way whenever no solution of
// the equations as they now stand exists: never solved, after CLEAR, after a
// change, after a Solve that failed.
bool RefusedWithoutCurrentSolution(const std::string& command, const std::string& what);
// A command that writes, copies or prints a table refuses the same way when
// the table's values do not stand (TableValuesStand: the Arrays and Integral
// tables without a current solution): "command: ... so there is no Arrays
// table of it to verb." True when it refused.
bool RefusedTableWithoutSolution(const std::string& command, int kind, const std::string& verb);
// Runs a calculation for a statement (SOLVE, SOLVETABLE, the Min/Max and
// uncertainty commands). A calculation reports its own failure, and that
// report may clear the error state: the calculation's recorded report
// decides, and its failure stays the statement's error (with the message it
// was reported with), so that a run ends there unless ONERROR catches it.
void RunMacroCalculation(const std::function<void()>& calculate);

// The pieces of a run, open for the tests and the fuzzer.
// Rewrites REPEAT ... UNTIL loops into label lines and jumps (85001, ...);
// false with the error state set for a REPEAT without its UNTIL.
// origin, when given, holds the given line of each line and is kept in step.
bool ExpandRepeatUntil(std::vector<std::string>& lines, std::vector<int>* origin = nullptr);
// Records the labels of the lines (rewriting the label lines); false with
// the error state set (87, 92, or 100 for a 101st label).
bool CollectMacroLabels(std::vector<std::string>& lines);
// A line's statement: "" for a line that begins with "//", else the text
// before a "//" (noLog tells whether that "//" is "//NOLOG").
std::string CutMacroComment(const std::string& line, bool& noLog);
// The statements of a line, split at the statement separator (blanks
// removed on the left of each after the first).
std::vector<std::string> SplitMacroLine(const std::string& line);
// Replaces %%n by argument n in one pass from left to right; "%%" without a
// number in range stays.
std::string SubstituteMacroArguments(const std::string& statement,
                                     const std::vector<std::string>& arguments);
// Evaluates an IF condition (comparisons joined by AND and OR, left to right).
bool EvaluateMacroCondition(const std::string& condition);

// The Main variables that statements of the run gave a value.
const std::vector<std::string>& MacroAssignedVariables();
// Adds a Main variable's upper-case name (once); empties the list (OPEN,
// LOAD).
void NoteMacroAssignedVariable(const std::string& ucName);
// Takes one upper-case name out of the list (RESET).
void ForgetMacroAssignedVariable(const std::string& ucName);
void ClearMacroAssignedVariables();

// The user's cancel (Escape, Ctrl-C in the console): ONERROR takes the first
// one of a run and goes on; a later one, or Exit, ends the run past ONERROR
// with the cancel message, and MacroRunInterrupted tells so.
bool MacroRunInterrupted();

// The Stop button's request: the statement loop ends before the next
// statement; PAUSE stops waiting.
void RequestMacroStop();
bool MacroStopRequested();

// A command's integer argument that is not an integer ends the run at once,
// past ONERROR: the run reports "*** Error *** " with the statement and
// cleans up. Throw it from a command routine.
struct MacroConversionFailure {
  std::string text;  // what could not be read
};

// A command's argument names a Main variable whose value the macro may not
// read (ValueStands in equations/solution_state.h): a string of the
// equations with no solution of the equations as they now stand, or a name
// only macros use that nothing gave a value. The statement fails as a
// statement computing with it fails, and ONERROR takes it as any error.
// Thrown by the argument readers (macro_arguments.h), never by a command.
struct MacroValueNotStanding {
  int variable;  // Main variable number
};

}  // namespace zor
