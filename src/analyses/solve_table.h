// Solve Table: the equations are solved once per run (row) of the current
// Parametric table. The input cells of a run fix their variables, the rest is
// solved and written back into the row as computed cells. The same loop
// carries the uncertainty table (one propagation per run) and the Diagram
// animation (runs shown one after another, optionally looping).
//
// How to use it:
//   SolveTableRequest r;
//   r.FirstRun = 1; r.LastRun = 10;      // clamped to the table's rows
//   r.StopOnError = false;
//   SolveTableOutcome o = SolveTable(r); // current Parametric table
//   // o.FailedRuns == {4} when run 4 failed; its row is empty
//
// The equations are compiled once in table mode; a base state of the Main
// set is taken after that and put back before every run, so that a run
// never sees what the run before it solved. Blocking is reused while the
// pattern of input cells stays the same. Every variable's guess is as it was
// before the command when it returns.
#pragma once
#include <string>
#include <vector>

namespace zor {

struct MultipleTableRec;
using TableRec = MultipleTableRec;

// What a caller asks of the runs.
struct SolveTableRequest {
  int FirstRun = 1, LastRun = 0;  // LastRun 0 or beyond the rows: the last row
  bool SolveBackwards = false;
  bool StopOnError = false;
  bool UpdateGuessValues = false;
  bool UncertaintyTableMode = false;  // one propagation per run (uncertainty.h)
  bool MinMaxTableMode = false;       // one optimisation per run (minmax/minmax.h)
  bool DiagramAnimating = false;      // pace the runs through the animation host
  // A command of the window started the runs (the Solve Table, Min/Max
  // Table and Uncertainty Table dialogs, the table's corner arrow): the
  // summary of failed runs is shown in a message box, as a failure of the
  // command, except that the Solve Table dialog lists it in the warnings
  // when more than one table is solved (SelectedTableCount tables chosen)
  // and the runs go on after errors. Other callers (console, macro) report
  // the outcome themselves.
  bool FromDialog = false;
  int SelectedTableCount = 1;
  // Name put in front of run messages ("Table 2, Run 4: "); "" for "Run 4: ".
  std::string TableBeingSolved;
  // The runs end with every row of the range computed by them or emptied
  // (a stopped or failed sequence leaves no earlier results in the rows it
  // did not reach): the Diagram's table runs, whose rows are the front end.
  bool EmptyRunsNotSolved = false;
};

// The range and options of the last table run, kept for the next command:
// the Min/Max and Uncertainty dialogs and the Diagram's table runs start
// from them. SolveTable writes them when its runs start (the range clamped
// to the table), with the table they were for.
struct TableRunChoices {
  int FirstRun = 1, LastRun = 0;  // LastRun 0: the last row
  bool SolveBackwards = false, UpdateGuessValues = false, StopOnError = false;
  // The table of the range (its ID, name and rows when its runs started).
  int TableID = 0, TableRows = 0;
  std::string TableName;
};
TableRunChoices& TableRuns();
// The runs a command without a range of its own takes for table t: the kept
// range when the last runs were t's with the rows it has now, otherwise
// every row. Never a range kept for another table or another document.
struct RunRange {
  int First = 1, Last = 1;
};
RunRange KeptRunRange(const TableRec& t);
// Keeps runs first..last as the range chosen for table t.
void KeepRunRange(const TableRec& t, int first, int last);

// Whether Solve Table's runs or the Diagram's animation are going on; no
// other table run may start then. Read from the run context, which holds
// the state of the running command (ActiveRun().TableRunNumber is the run).
bool TableRunsBusy();

struct SolveTableOutcome {
  std::vector<int> FailedRuns, WarnedRuns, ConstrainedRuns;
  std::vector<int> RunsSolved;  // in the order they were solved
  std::vector<int> RunsStored;  // runs whose results were written into their rows
  int Error = 0;                // error left for the caller (0: none)
  bool CompileFailed = false;
  int StoppedAtRun = 0;         // Stop on error: the run that stopped the sequence
  std::string Summary;          // text of the summary message, "" none
  std::string FirstRunError;    // the message of the first failed run (runs that go on after errors)
  // Files the runs' directives could not write ($EXPORT, $COPYTOLOOKUP,
  // $SAVELOOKUP and $SAVETABLE, per run and after the runs): one message each,
  // "Run 3: " in front of those of a run. Each is in the warnings list too.
  std::vector<std::string> WriteFailures;
};

// The write failures of every table run since the list was last cleared
// (SolveTable adds to it): a caller that runs tables through a command it
// does not see into (the /SOLVETABLE batch run) clears it before and reads it after.
std::vector<std::string>& TableRunWriteFailures();

// Solves the current Parametric table. Without a table: error 361 reported.
SolveTableOutcome SolveTable(const SolveTableRequest& request);

// How a calculation command compiles the equations before its runs, the
// same for every caller of the command (the window's check before its
// dialog, a macro line, the console): in the mode its runs compile in
// (Min/Max, uncertainty) and, for a table, as its first run, so that $IF
// MINMAX, $IF MINMAXTABLE, $IF UNCERTAINTY, $IF PARAMETRIC and TableRun#
// choose the equations the runs solve. Sets the modes in the run context
// (the caller keeps it scoped) and compiles without solving; false when the
// compile failed (it has been reported).
struct CommandCompile {
  bool minMax = false;
  bool uncertainty = false;
  int tableRun = 0;  // the table's first run; 0 for a single calculation
};
bool CompileForCommand(const CommandCompile& how);

// A table command's warnings: the list starts empty when the command starts
// (its runs, each table of several, add to it), and the Warnings window shows
// it after the runs when they warned, no error stopped them and the
// preferences' warnings option is on.
void BeginTableCommandWarnings();
void ShowTableCommandWarnings();

// The range of runs clamped to a table of `rows` rows: 1 <= first <= last <= rows.
void ClampRunRange(int rows, int& first, int& last);

// The run list text of the summaries: every number followed by one blank,
// cut before a number that would pass 255 characters.
std::string RunListText(const std::vector<int>& runs);

// ---- Animation ----------------------------------------------------------------

// The Diagram's animation controls as the run loop sees them. Default: no
// Diagram; nothing is shown, nothing waits, Stop and Step are never down.
class AnimationHost {
 public:
  virtual ~AnimationHost() = default;
  virtual bool StopDown() { return false; }
  virtual bool StepDown() { return false; }
  virtual bool Loop() { return false; }
  virtual int Interval() { return 8; }
  virtual bool RecordingMovie() { return false; }
  virtual void ShowRunText(const std::string& /*text*/) {}
  virtual void ShowLoopText(const std::string& /*text*/) {}
  virtual void Redraw() {}
  // Waits up to ms milliseconds (the event loop kept alive), ending early
  // when StepDown() or an error is set. Timers, never a busy loop.
  virtual void Wait(int /*ms*/) {}
  // An animated calculation begins: the controls show it running, so that
  // an idle Stop no longer reads as the user's. Answers false when one was
  // running already (then End is not called). End puts the controls back
  // at rest (Stop down). AnimatedRunScope calls both.
  virtual bool BeginAnimatedRun() { return false; }
  virtual void EndAnimatedRun() {}
};
AnimationHost& Animation();
void InstallAnimationHost(AnimationHost* h);  // nullptr: the default

// The one owner of "the Diagram animates this calculation": for the scope's
// life the run context's animation flag is set and the animation controls
// show a running calculation; leaving the scope, on every way out, puts
// both back as they were. A scope inside another animated run changes
// nothing of the controls. `animate` false: the scope does nothing.
//   { AnimatedRunScope animated(barVisible); SolveTable(rq); }
class AnimatedRunScope {
 public:
  explicit AnimatedRunScope(bool animate = true);
  ~AnimatedRunScope();
  AnimatedRunScope(const AnimatedRunScope&) = delete;
  AnimatedRunScope& operator=(const AnimatedRunScope&) = delete;

 private:
  bool animate_;
  bool outerFlag_;
  bool began_ = false;
};

// The plot window's refresh after runs. Default: no plot window.
class PlotRefreshHost {
 public:
  virtual ~PlotRefreshHost() = default;
  virtual void CheckHotWire() {}
  virtual void UpdateAnimate(int /*run*/) {}
};
PlotRefreshHost& PlotRefresh();
void InstallPlotRefreshHost(PlotRefreshHost* h);

// What a Min/Max table run does after each run is solved: the optimizer
// installs it. Default: no optimizer; the runs are solved only.
class TableRunOptimizer {
 public:
  virtual ~TableRunOptimizer() = default;
  // Optimizes the run just solved (lastRun: the last run of the range);
  // answers why the search ended short of its tolerance or by a rule of its
  // own (empty texts when it did not). The error state tells a failure.
  virtual std::vector<std::string> OptimizeRun(int /*lastRun*/) { return {}; }
  // The runs ended (also when they stopped early).
  virtual void RunsEnded() {}
};
TableRunOptimizer& RunOptimizer();
void InstallTableRunOptimizer(TableRunOptimizer* o);  // nullptr: the default

// Pacing of an animation step: the pause after it and which steps are drawn.
struct AnimationPacing {
  int PauseMs = 1;
  int Every = 1;  // only steps that are multiples of this are drawn
};
// interval outside 1..12 counts as 8; rows > 0 caps Every at the row count
// when Every passes rows / 4 (the table runs; integration steps pass 0).
AnimationPacing PaceOfInterval(int interval, int rows);

// Moves the run variable to the next run; false when the sequence is done.
// A looping animation restarts at run 1 going forward, at last going back.
bool NextRun(int& run, int first, int last, bool backwards, bool loop);

// One integration step of an animated Diagram run (n = row written, value
// of the first column, shown formatted as given). Installed into the
// integral output at start-up.
void AnimateIntegrationStep(int n, const std::string& valueText);

}  // namespace zor
