// Minimisation and maximisation of a Main variable over the free variables
// of the equations: the degrees-of-freedom check, the run over the compiled
// equations (once, or once per run of a table) and the command that compiles
// and runs from a settings request (the console and the macro line).
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "analyses/minmax/minmax_rec.h"
#include "analyses/minmax/minmax_run.h"
#include "analyses/solve_table.h"
#include "windows/solution/solution_analyses.h"

namespace zor {

// Refreshes DegreesOfFreedom of the compiled Main set and tells whether
// optimisation is possible; otherwise reports 385 or 386 with the Debug
// window question (the error state stays set).
bool CheckFreeVariables(bool forTable, int tableSetVariables = 0);

// The log of the command in progress (kept open over the runs of a table).
MinMaxLog& ActiveMinMaxLog();

// One optimisation with the settings of the open document over the compiled
// equations; ActiveRun().TableRunNumber tells the table run (0: none) and
// lastRun the last run of the range (the log is closed after it). On return
// the objective holds the optimum and the error state any failure.
void RunMinMax(int lastRun = 0);

// What the last run did (for the Solution window's heading).
struct MinMaxOutcome {
  bool valid = false;   // a solution at the best point, the tolerance met
  bool solved = false;  // the equations stand solved at the best point found
  int callCount = 0;
  std::string unmet;    // why the tolerance was not met (empty: it was)
  std::string note;     // why a search ended by a rule of its own
};
const MinMaxOutcome& LastMinMaxOutcome();
// Lets the Solution window head the solution of the last run with its
// summary (MinMaxHeading) until the next solution.
void InstallMinMaxResults();
// The summary that heading, while the last run's solution stands.
const MinMaxSummary* ShownMinMaxSummary();
// Kept through a compile that kept the solution, as KeepShownUncertaintyResults.
void KeepShownMinMaxSummary(uint64_t before);
// The Solution window's heading of the last run ("Minimization of f(x,y) ...");
// empty before the first run.
std::string MinMaxHeading();

// Min/Max of the current equations: compiles, solves the one-unknown
// equations, checks the free variables, asks in the dialog and runs; its
// messages shown. SolutionAvailable tells whether a point was found; a
// search that ended short leaves its best point as the solution, with its
// message as the report's error (MinMaxEndedShort).
void MinMaxWithDialog();
// Whether the last report is of a search that ended short at the best
// point it found: the solution stands, no optimum within the tolerance.
bool MinMaxEndedShort();
// (The Solution window's caption then is kBestPointCaption.)

// A Min/Max table: one search per run of the request's range through
// SolveTable. A run whose search ended short of its tolerance (the call
// limit, a refused doubling, a population that did not settle) keeps its
// best point in its row and says why in the warnings; the later runs go on.
// The command fails when a run failed or ended short: the report records
// the summary and the first such run's message, shown through the alert
// host (a macro's log). True when every run reached its optimum.
bool RunMinMaxTable(const SolveTableRequest& request);

// Min/Max Table of the current equations and Parametric table: compiles,
// takes the document's variable information, checks the free variables,
// asks in the dialog and runs the table. False when the compile failed
// (its error shown): nothing else was done.
bool MinMaxTableWithDialog();

// Min/Max's start-up (a step of StartProgram): its results and the
// uncertainty propagation's in the Solution window, and the optimisation of
// each run of a Min/Max table.
void InstallMinMax();

// Whether the command in progress was given its call limit (the console's
// --calls, a limit typed in the dialog). The genetic search keeps to a
// given limit; otherwise its budget is its population and generations,
// with the calls of the stored limit for the check of its fittest point.
// The other searches keep to the stored limit either way. A command run
// inside another that was given its limit keeps it.
bool CallLimitGiven();
class GivenCallLimitScope {
 public:
  explicit GivenCallLimitScope(bool given);
  ~GivenCallLimitScope();
  GivenCallLimitScope(const GivenCallLimitScope&) = delete;
  GivenCallLimitScope& operator=(const GivenCallLimitScope&) = delete;

 private:
  bool was_;
};
// The calls a run may make: the stored limit, or for the genetic search
// without a given limit its first population and generations (each child
// and the elite) and the stored limit for the check after them.
int32_t RunCallLimit(const MinMaxRec& rec);

// The command as the console and a recorded macro line give it.
struct MinimizeRequest {
  std::string objective;
  std::vector<std::string> freeVariables;
  bool maximize = false;
  int method = kMethodVariableMetric;
  std::optional<int32_t> callLimit;
  std::optional<double> tolerance;
  bool stopIfError = false;
  std::string logFile;
  bool logBestOnly = false;
  // Min/Max Table: one optimisation per run firstRun..lastRun (0: the last
  // row) of the current Parametric table.
  bool table = false;
  int firstRun = 1, lastRun = 0;
  std::string tableName;  // as a macro line names it ("" the current table)
};
// Columns of the current Parametric table whose cell in run r was entered
// and whose variable the equations use: values the runs set from outside.
int CountTableSetVariables(int r);
// Compiles the Equations text, stores the request in the document's settings
// and checks the degrees of freedom; false with the message shown.
bool PrepareMinMax(const MinimizeRequest& request);
// PrepareMinMax, the log (when asked) and one run (or the table's runs);
// false with the message shown (through the alert host) when it could not
// run or failed.
bool MinimizeCommand(const MinimizeRequest& request);

// The method code of a name ("golden", "quadratic", "conjugate",
// "variable-metric", "nelder-mead", "genetic", "direct"); 0 when unknown.
int MinMaxMethodByName(const std::string& name);

}  // namespace zor
