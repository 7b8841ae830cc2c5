// State of one compilation of the Equations text, shared by the statement
// reader, the dispatcher, the directives, the equation compiler and the Solve
// command driver. Everything here lives for the whole run of the program and is
// touched only on the user-interface thread.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zor {

struct EquationRec;

// 1 during the first pass over the text, 2 during the second.
extern int CompilePass;
// Set during pass 1 by code that can settle something only after the whole
// text has been read; the compile entry then runs pass 2.
extern bool SecondPassNeeded;
// Compile, do not solve.
extern bool CompileOnly;
// The compiled equations are current. (Whether a solution of them stands is
// the solution state's: equations/solution_state.h.)
extern bool EquationsCompiled;

// $DOLAST section: present in the text; statements being read between $DOLAST
// and $ENDDOLAST; the section's statements being compiled and solved.
extern bool DoLastPresent;
extern bool InDoLastBlock;
extern bool InDoLastRun;
// Statements of the $DOLAST section, in text order, each with where it stands
// in the text (its selection and line), so that a failure of the section
// names the statement that failed.
struct DoLastStatement {
  std::string text;
  int start = 0, end = 0, line = 0;
};
extern std::vector<DoLastStatement> DoLastStatements;
// Set during the $DOLAST run: the Solve command driver keeps the clock of the
// main solution instead of restarting it.
extern bool DoLastKeepsClock;

// The whole text being compiled, each line ended by a carriage return.
extern std::string CompileText;
// Length of the editor's text plus 1.
extern int CompileTextLength;
// 0-based text positions of the first and last character of the statement
// being compiled; -1 for statements made from the Diagram window.
extern int StatementStart;
extern int StatementEnd;
// Editor line of the statement (0-based from the driver, 1-based once the
// dispatcher has seen a statement that begins a line).
extern int CompileLineNo;
// Number of "&" joins in the current statement.
extern int ContinuationCount;
// Counts the runs of the driver, nested ones too: what was worked out from
// the equations of one run tells by it that they may have been made anew.
extern uint64_t CompileRunSerial;
// Tick counts (ms) when the driver started and when its statement loop ended.
extern uint64_t CompileStartTick;
extern uint64_t CompileEndTick;
// Tick count when the last Solve ended; with CompileStartTick it times the
// whole calculation (the Solution window's "Calculation time").
extern uint64_t CalculationEndTick;
// Milliseconds from the start of the last compile to the end of its solution
// (0 before the first solution).
uint64_t LastCalculationMs();
// Ends the calculation's time when it goes, whatever the way out: a search
// (Min/Max) that compiled and then solved its equations is timed from its
// compile to its end as a Solve is. Not timed (timed false), it does nothing.
class CalculationEndScope {
 public:
  explicit CalculationEndScope(bool timed = true) : timed_(timed) {}
  ~CalculationEndScope();
  CalculationEndScope(const CalculationEndScope&) = delete;
  CalculationEndScope& operator=(const CalculationEndScope&) = delete;

 private:
  bool timed_;
};

// Statements come from a file named by $INCLUDE.
extern bool ReadingInclude;
// The current statement came from the Diagram window / from a block's list of
// variable-information equations.
extern bool FromDiagramInput;
extern bool FromVarInfoEquation;
// The Diagram window's animation loop and its pass number.
extern bool AnimationLoop;
extern int LoopCounter;

// The equation being compiled or evaluated; nullptr when none.
extern EquationRec* CurrentEquation;

// The Diagram statement being compiled is noted before it is offered, so an
// error report names it: the equation it made, or its own text when it made
// none (the current equation then still belongs to an earlier statement).
void NoteDiagramStatement(const std::string& text);
std::string DiagramStatementShown();

// Routines and modules: the number of the routine or module whose body is
// being read (0 none).
extern int CurrentRoutineNo;
extern int CurrentModuleNo;

// $IF state: true while the statements read belong to an active branch.
extern bool IfActive;
// Open $IF / $IFNOT directives, innermost last: the directive text (upper
// case, without "$") and the outcome of its condition (toggled by $ELSE).
extern std::vector<std::pair<std::string, bool>> OpenIfDirectives;
// Nesting depth of $IF directives met while a false branch is skipped.
extern int IfSkipDepth;
// Main-block statements skipped in false $IF branches.
extern std::vector<std::string> SkippedStatements;
// One entry per $INCLUDE carried out: "$Include " + file name, with the
// 0-based line of the directive.
extern std::vector<std::pair<std::string, int>> IncludeList;

// Units written in square brackets at the start of the last comment, and the
// line of that comment.
extern std::string CommentUnits;
extern int CommentUnitsLine;

// Statements contributed by the Diagram window, each with the number of the
// Main variable that controls it (-1 none); filled before a compilation.
extern std::vector<std::pair<std::string, int>> DiagramInputStatements;
// Number of variables set by Diagram-window inputs, and whether the Diagram
// window's inputs take part in the calculation.
extern int DiagramSetCount;
extern bool UseDiagramInput;

// Degrees of freedom of the last block summarised or solved: unknowns less
// equations (less variables set from outside and integration variables).
// Zero means a properly specified block.
extern int32_t DegreesOfFreedom;

// Line starts of the editor text, filled by the driver as it reads: entry k is
// the text position (1-based read position) just after line k. Grows as
// needed.
extern std::vector<int> LineStarts;

// Puts every item above back to its start-up value (tests, new document).
void ResetCompileState();

}  // namespace zor
