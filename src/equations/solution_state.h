// Whether a solution of the compiled equations stands, and the report of the
// solve that made it. This file is the only owner of that state: the Solve
// command driver (solver/solve_driver.h) records its report here, the
// analyses that solve on their own (Solve Table, Min/Max, uncertainty) record
// theirs, and every change that makes the values stale forgets the solution
// through one named function. Readers (the Solution window, the menus, the
// batch listing) ask SolutionAvailable() or read LastSolveReport().
//
// It does not hold the values themselves (they stay in the equation sets) nor
// the solver's working counters (solver/solver_state.h).
//
// How to use it
// -------------
//   const SolveReport r = CompileEquations(false, true);  // a Solve
//   if (r.available) ShowSolution(); else ShowLastIterationValues();
//
//   ForgetSolution();           // an edit, a compile error, a new document
//
//   const SolutionHold held = HoldSolution();
//   CompileEquations(false, false);  // a check compile that must not cost it
//   RestoreSolution(held);
#pragma once
#include <string>
#include <vector>

namespace zor {

struct VariableRec;

// The outcome of one solve, as a value.
struct SolveReport {
  // A solve was attempted; false when the run stopped before it (a compile
  // error, a compile-only run) or found nothing to solve (no variable: the
  // empty solution stands).
  bool ran = false;
  // A solution stands: its values are shown as the Solution. A solve that
  // ended with an error after the values were found (a post-solve file that
  // could not be written, a variable at its bound) keeps it.
  bool available = false;
  bool converged = false;      // every block solved, no error
  int error = 0;               // message id of the failure, 0 when it solved
  std::string message;         // the failure's message as it was reported, "" when it solved
  int failedBlock = 0;         // block that stopped the solution, 0 none
  long iterations = 0;         // Newton iterations over all blocks
  double largestResidual = 0;  // largest residual of the Main set at the end
  double elapsedSeconds = 0;   // calculation time, compilation included
};

// A solution of the compiled equations stands.
bool SolutionAvailable();

// The equations' text changed since it was last compiled: the blocks, the
// residuals and the computational flow that the last solve left describe
// equations that are no more, and the windows that show them show nothing
// until the text is compiled again. An edit records the change; a compile
// of the text without error, or a new document, ends it.
void RecordEquationsEdited();
void RecordEquationsCompiled();
bool EquationsEditedSinceCompile();
// The report of the last solve, its `available` kept current by the functions
// below. Before the first solve (and after an engine reset) nothing solved.
const SolveReport& LastSolveReport();

// The last solve ran and found no solution: the unknowns hold its last
// iteration's values (and the tables made from a solution are an older
// solution's). Nothing writes, prints or computes with them as results.
bool LastSolveFailed();
// Whether a variable holds such a last iteration's value: an unknown of the
// equations (a variable in use that no statement gave a value) after a
// solve that failed.
bool HoldsUnsolvedValue(const VariableRec& v);
// The message of a command refused for want of a solution: command + ": the
// last Solve found no solution, so " + what + "." after that Solve, and
// command + ": there is no solution of the equations as they now stand, so "
// + what + "." in every other state without one (never solved, after a
// change, after CLEAR).
std::string NoSolutionMessage(const std::string& command, const std::string& what);

// The rule every output of values asks (files, copies, prints, reports): a
// value is written as what it is only when it is a value of the solution of
// the equations as they now stand, or one given from outside the equations
// (a macro's assignment or IMPORT, a Diagram input), or, after a Solve that
// failed and while nothing changed since, a value its equations gave
// directly (not an unknown). The not-set marker is never a value.
bool ValueStands(const VariableRec& v);
// A Main variable whose value was given from outside the equations.
bool GivenFromOutside(const VariableRec& v);
// The question every output of a table asks: the Arrays and Integral tables
// hold what a solve made, so they are shown as current, written, copied,
// printed and reported only while a solution of the equations as they now
// stand exists; the Parametric and Lookup tables are the user's own.
bool TableValuesStand(int kind);
// No solve has run since the document was read or begun: the values the
// variables hold came with the document (or from its guesses), not from any
// calculation the user has seen. Result items show no value rather than them.
bool NothingSolvedYet();
// A result shown of v has no value to show: nothing was solved yet and v's
// value does not stand (it is no input given from outside).
bool NoResultYet(const VariableRec& v);

// A Diagram update ended: the changed inputs were compiled in and the
// equations with a single unknown solved, so the variables those equations
// gave directly hold values of the equations as they now stand, while the
// others keep the last solution's values. No solution stands.
void RecordDiagramUpdate();
// v's value was given directly by its equations (not an unknown) in the last
// Diagram update, and nothing changed since: a result shown of it is current
// although no solution stands.
bool DirectValueCurrent(const VariableRec& v);

// A solve ended: its report becomes the solution state.
void RecordSolveReport(const SolveReport& report);
// A change made the solution stale (the report of how it went stays).
void ForgetSolution();
// Back to nothing solved (engine reset, a document read or begun).
void ClearSolveReport();

// The solution state around a compile that must not cost it.
class SolutionHold {
 private:
  friend SolutionHold HoldSolution();
  friend void RestoreSolution(const SolutionHold&);
  SolutionHold(bool available, bool changed) : available_(available), changed_(changed) {}
  bool available_;
  bool changed_;
};
SolutionHold HoldSolution();
void RestoreSolution(const SolutionHold& held);

// The values of the Main variables as a calculation command found them. A
// command that ends without a solution (every run of a table failed, a search
// none of whose points solved, a cancel) puts them back when it ends, so that
// it leaves what a failed Solve leaves: the values the user gave (a Diagram's
// typed inputs among them) as they were, and nothing of its trial points for
// a later command to start from. Every caller of a command (the window, a
// macro, the console) goes through the command's engine function, which
// holds one of these.
class StartingValues {
 public:
  StartingValues();
  ~StartingValues();
  StartingValues(const StartingValues&) = delete;
  StartingValues& operator=(const StartingValues&) = delete;

 private:
  struct Held {
    std::string name;
    double value, hold;
  };
  std::vector<Held> held_;
};

}  // namespace zor
