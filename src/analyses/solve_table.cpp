#include "analyses/solve_table.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "analyses/run_solver.h"
#include "analyses/uncertainty.h"
#include "core/abort.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/model.h"
#include "core/model_events.h"
#include "core/options.h"
#include "core/progress_model.h"
#include "core/run_context.h"
#include "core/warning_list.h"
#include "equations/compile_only_scope.h"
#include "equations/compile_state.h"
#include "equations/directives.h"
#include "equations/driver.h"
#include "equations/funccalls.h"
#include "equations/import_export.h"
#include "equations/names.h"
#include "equations/report.h"
#include "equations/summary.h"
#include "equations/vartable.h"
#include "solver/blocking.h"
#include "solver/guesslimits.h"
#include "solver/integrals.h"
#include "solver/newton.h"
#include "solver/single_unknown.h"
#include "solver/solve_driver.h"
#include "solver/solver_state.h"
#include "tables/functions/tablecalls.h"
#include "tables/table_model.h"
#include "tables/table_view.h"

namespace zor {

namespace {

// The choices of the last table run: the next command's dialogs start from
// them, so they outlive every run.
TableRunChoices g_choices;
AnimationHost g_noAnimation;
AnimationHost* g_animation = &g_noAnimation;
PlotRefreshHost g_noPlots;
PlotRefreshHost* g_plots = &g_noPlots;
TableRunOptimizer g_noOptimizer;
TableRunOptimizer* g_optimizer = &g_noOptimizer;
std::vector<std::string> g_writeFailures;

}  // namespace

std::vector<std::string>& TableRunWriteFailures() { return g_writeFailures; }

TableRunChoices& TableRuns() { return g_choices; }

RunRange KeptRunRange(const TableRec& t) {
  const int rows = std::max(t.NR, 1);
  const TableRunChoices& c = g_choices;
  const bool kept = c.TableID == t.ID && c.TableRows == t.NR && c.TableName == t.Name;
  if (!kept) return {1, rows};
  int first = c.FirstRun, last = c.LastRun;
  ClampRunRange(rows, first, last);
  return {first, last};
}

void KeepRunRange(const TableRec& t, int first, int last) {
  TableRunChoices& c = g_choices;
  c.FirstRun = first;
  c.LastRun = last;
  c.TableID = t.ID;
  c.TableRows = t.NR;
  c.TableName = t.Name;
}

bool TableRunsBusy() { return ActiveRun().TableRunsBusy || ActiveRun().DiagramAnimating; }
AnimationHost& Animation() { return *g_animation; }
void InstallAnimationHost(AnimationHost* h) { g_animation = h != nullptr ? h : &g_noAnimation; }

AnimatedRunScope::AnimatedRunScope(bool animate) : animate_(animate), outerFlag_(ActiveRun().DiagramAnimating) {
  if (!animate_) return;
  ActiveRun().DiagramAnimating = true;
  began_ = Animation().BeginAnimatedRun();
}

AnimatedRunScope::~AnimatedRunScope() {
  if (!animate_) return;
  if (began_) Animation().EndAnimatedRun();
  ActiveRun().DiagramAnimating = outerFlag_;
}
PlotRefreshHost& PlotRefresh() { return *g_plots; }
void InstallPlotRefreshHost(PlotRefreshHost* h) { g_plots = h != nullptr ? h : &g_noPlots; }
TableRunOptimizer& RunOptimizer() { return *g_optimizer; }
void InstallTableRunOptimizer(TableRunOptimizer* o) { g_optimizer = o != nullptr ? o : &g_noOptimizer; }

void ClampRunRange(int rows, int& first, int& last) {
  if (rows < 1) rows = 1;
  if (last < 1 || last > rows) last = rows;
  if (first < 1) first = 1;
  if (first > last) first = last;
}

std::string RunListText(const std::vector<int>& runs) {
  std::string s;
  for (int r : runs) {
    std::string piece = std::to_string(r) + " ";
    if (s.size() + piece.size() > 255) break;
    s += piece;
  }
  return s;
}

AnimationPacing PaceOfInterval(int interval, int rows) {
  if (interval < 1 || interval > 12) interval = 8;
  AnimationPacing p;
  if (interval < 8) {
    const double d = (5.0 - 2.49 * std::log10(interval * 100.0 / 12.0)) * 500.0;
    p.PauseMs = static_cast<int>(std::nearbyint(d)) - 228;
    p.Every = 1;
  } else {
    p.PauseMs = 1;
    p.Every = static_cast<int>(std::lround(std::pow(2.0, interval - 8)));
    if (rows > 0 && p.Every > rows / 4) p.Every = rows;
  }
  return p;
}

bool NextRun(int& run, int first, int last, bool backwards, bool loop) {
  if (!backwards) {
    if (run <= last) {
      ++run;
      if (run <= last) return true;
    }
    if (loop) {
      run = 1;
      return true;
    }
    return false;
  }
  if (run > first) {
    --run;
    return true;
  }
  if (loop) {
    run = last;
    return true;
  }
  return false;
}

void AnimateIntegrationStep(int n, const std::string& valueText) {
  if (!ActiveRun().DiagramAnimating || ActiveRun().TableRunsBusy) return;
  const AnimationPacing pace = PaceOfInterval(Animation().Interval(), 0);
  if (pace.Every >= 2 && n % pace.Every != 0) return;
  PlotRefresh().UpdateAnimate(n);
  if (ErrorState > 0) return;
  Animation().ShowRunText(valueText);
  Animation().Redraw();
  if (!Animation().StepDown()) Animation().Wait(pace.PauseMs);
}

// ---- The run loop ---------------------------------------------------------------

namespace {

// Blocking needs to be redone when some row of the range has other input
// cells than row `first`.
bool InputPatternChanges(const TableRec& t, int first, int last) {
  for (int c = 1; c <= t.ColumnCount(); ++c) {
    const bool base = t.IsInput(first, c) && t.IsSet(first, c);
    for (int r = first + 1; r <= last; ++r)
      if ((t.IsInput(r, c) && t.IsSet(r, c)) != base) return true;
  }
  return false;
}

void AnimateTableRun(const SolveTableRequest& rq, int run, const TableRec& t, bool& stop) {
  if (!rq.DiagramAnimating || rq.MinMaxTableMode || rq.UncertaintyTableMode || AbortFlag) return;
  AnimationHost& a = Animation();
  if (a.StopDown() && !a.RecordingMovie()) {
    // Stop pressed: the runs end as cancelled, never quietly.
    AbortFlag = true;
    stop = true;
    if (ErrorState <= 0) SetError(kMsgCancelled);
  }
  const AnimationPacing pace = PaceOfInterval(a.Interval(), t.NR);
  PlotRefresh().UpdateAnimate(run);
  if (pace.Every > 1 && run % pace.Every != 0 && !a.RecordingMovie()) return;
  if (ErrorState > 0) return;
  a.ShowRunText("Run " + std::to_string(run));
  a.Redraw();
  if (!a.StepDown()) a.Wait(pace.PauseMs);
}

// The message of the error a run failed with, as its report shows it.
std::string RunFailureText() {
  return ErrorState == kMsgErrorInRun ? StoredMessageText : EquationErrorText(ErrorState);
}

// Shows a failure of a run when the sequence stops on it.
void ReportRunFailure() {
  const EquationRec* e = MainBlock().LastEqnHndl;
  int err = ErrorState;
  if (err == kMsgErrorInRun) {
    ErrorState = 0;
    // A calculate button without confirmations reports the failure only.
    if (ActiveRun().SkipCalcConfirms) {
      Alert(StoredMessageText, kAlertError, true);
      return;
    }
    const std::string text = StoredMessageText + LoadMessage(kMsgShowDebugQuestion);
    if (Alert(text, kAlertErrorYesNo, true) == kModalYes) {
      AbortFlag = false;
      BlockEquations(nullptr);
      ErrorState = 0;
      Windows().ShowWindow("Debug");
    }
    ErrorState = 0;
    return;
  }
  if (e != nullptr) ReportEquationError(err, e->SelBeg, e->SelEnd, e->LineNo);
  else ReportEquationError(err, 0, 0, -4);
  ErrorState = 0;
}

// A file a directive of the runs could not write (the error state tells
// which): its message, with the run in front while a run is going on, goes
// to the warnings list and to the outcome, and the error is cleared so that
// the runs go on. A cancel has been shown already.
void NoteWriteFailure(SolveTableOutcome& out) {
  if (ErrorState <= 0) return;
  if (ErrorState != kMsgCancelled) {
    const std::string text = EquationErrorText(ErrorState);
    ErrorState = 0;
    Warnings().AddWarning(text);
    // A looping animation may fail at every run without end: the lists keep
    // the first ones.
    constexpr size_t kKept = 1000;
    if (out.WriteFailures.size() < kKept) out.WriteFailures.push_back(text);
    if (g_writeFailures.size() < kKept) g_writeFailures.push_back(text);
  }
  ErrorState = 0;
}

// The summary after the runs: failures, warnings, constrained runs.
void Summarise(const SolveTableRequest& rq, const TableRec& t, SolveTableOutcome& out) {
  auto route = [&](int id, const std::string& list, const std::string& what, bool alwaysShow,
                   bool showInDialog) {
    ErrorState = 0;
    SetPlaceholder(1, list);
    SetPlaceholder(2, what);
    SetPlaceholder(3, t.Name);
    std::string text = LoadMessage(id);
    // The summary of failed runs names the first reason; the warnings list
    // holds the reason of every run.
    if (id == kMsgErrorsInRuns && alwaysShow && !out.FirstRunError.empty()) text += "  " + out.FirstRunError;
    out.Summary = text;
    ActiveRun().TableRunNumber = 0;
    if (showInDialog) {
      Alert(text, kAlertError, true);
    } else if (alwaysShow || FormatInfo().ShowWarnings) {
      Warnings().AddWarning(text);
    }
    ErrorState = 0;
  };
  if (!out.FailedRuns.empty() && out.StoppedAtRun == 0) {
    const bool show = rq.FromDialog && (rq.StopOnError || rq.SelectedTableCount <= 1);
    if (out.Error == kMsgCancelled) {
      ErrorState = 0;
      return;
    }
    route(kMsgErrorsInRuns, RunListText(out.FailedRuns), "One or more errors", true, show);
    out.Error = 0;
  } else if (!out.WarnedRuns.empty() && FormatInfo().ShowWarnings) {
    const bool show = rq.FromDialog && (rq.StopOnError || rq.SelectedTableCount <= 1);
    route(kMsgErrorsInRuns, RunListText(out.WarnedRuns), "One or more warnings", false, show);
  } else if (out.Error == 0 && !out.ConstrainedRuns.empty()) {
    // Listed in the warnings while the dialog solves without stopping;
    // shown otherwise. The message names the table.
    const bool listed = rq.FromDialog && !rq.StopOnError;
    route(kMsgConstrainedInRuns, RunListText(out.ConstrainedRuns), t.Name, true, !listed);
  }
}

// The failure that constrained runs make of the table command: the runs and
// the table they belong to.
std::string ConstrainedRunsText(const TableRec& t, const SolveTableOutcome& out) {
  SetPlaceholder(1, RunListText(out.ConstrainedRuns));
  SetPlaceholder(2, t.Name);
  return LoadMessage(kMsgConstrainedInRuns);
}

// A variable that a macro or the command socket set (in-use mark -4) keeps
// its value through a compile; when the table's input column in runs
// first..last names it, the runs take it over: the mark goes.
void ReleaseTableInputsFromOutside(const TableRec& t, int first, int last) {
  BlockRec& m = MainBlock();
  for (int c = 1; c <= t.ColumnCount(); ++c) {
    const int k = VariableIndexByName(m, t.ColumnName(c));
    if (k < 1 || m.Var(k).InUse != -4) continue;
    for (int r = first; r <= last; ++r) {
      if (t.IsInput(r, c) && t.IsSet(r, c)) {
        // With the mark the compile would fix the value for every run.
        m.Var(k).InUse = 0;
        break;
      }
    }
  }
}

// After the runs: the $SAVELOOKUP and $SAVETABLE files are written once
// more (entries that wait for the end of the table, such as the Parametric
// table, only now), and the $DOLAST section solves with the values of the
// last run held. A sequence that failed at its first run writes nothing.
void FinishRuns(const SolveTableRequest& rq, int first, int last, SolveTableOutcome& out) {
  const int sequenceStart = rq.SolveBackwards ? last : first;
  if (!SaveLookupList.empty() && !(out.Error > 0 && out.StoppedAtRun == sequenceStart)) {
    const int held = ErrorState;
    ErrorState = 0;
    ActiveRun().TableRunNumber = 0;
    ExecuteSaveLookup(0);
    NoteWriteFailure(out);
    ErrorState = held;
  }
  if (DoLastPresent && out.Error == 0 && out.RunsSolved.size() > out.FailedRuns.size()) {
    ActiveRun().TableRunNumber = 0;
    IndexEnv().TableRunNo = 0;
    // A failure of the section has been reported by its solve; the table
    // command ends with it.
    std::optional<SolveReport> doLast;
    {
      const CompileOnlyScope solving(false);
      doLast = RecompileForTableRun();
    }
    if (doLast && doLast->error > 0) out.Error = doLast->error;
    ErrorState = 0;
  }
}

}  // namespace

// The runs of one Solve Table: what was asked, the range clamped to the
// table, and the solver every run goes through (the uncertainty table solves
// the current run again through it with one input moved). What other code
// needs of the runs while they go on, it reads from the run context.
class TableRunLoop {
 public:
  TableRunLoop(TableRec& t, const SolveTableRequest& rq, int first, int last)
      : t_(t), rq_(rq), first_(first), last_(last) {}

  void Run(SolveTableOutcome& out);

 private:
  TableRec& t_;
  const SolveTableRequest& rq_;
  const int first_, last_;
  RunSolver solver_;
};

void TableRunLoop::Run(SolveTableOutcome& out) {
  const int first = first_, last = last_;
  const bool backwards = rq_.SolveBackwards;
  const int sequenceStart = backwards ? last : first;

  // The results of an earlier table run go first: a failure before the
  // first run leaves no old value standing for this one.
  {
    ModelEvents::Batch notices(TableEvents());
    for (int r = first; r <= last; ++r) t_.ClearTableRun(r);
  }
  solver_.Attach(&t_);
  solver_.MinMaxRuns = rq_.MinMaxTableMode;
  solver_.UncertaintyRuns = rq_.UncertaintyTableMode;
  if (!solver_.CompileForRun(sequenceStart)) {
    // (Equations that cannot be run so are reported as the runs' failure.)
    if (ErrorState != kMsgTableIntegralsNotPossible) out.CompileFailed = true;
    return;
  }
  // The runs' numbers are in the units this compile gives: the columns are
  // headed so from the first run on. Numbers of another unit system (the
  // inputs, the rows not run) are converted into them first.
  ConvertHeldNumbers(kTableParametric, t_);
  RecordFilledUnits(kTableParametric, t_);
  solver_.SaveGuesses();
  // The uncertainty table moves measured variables inside a run: nothing
  // computed from them may be fixed in the base state.
  if (rq_.UncertaintyTableMode) solver_.SaveBase();
  else solver_.SolveSingleUnknownsAndSaveBase();
  if (ErrorState > 0) {
    out.Error = ErrorState;
    solver_.RestoreGuesses();
    return;
  }
  // The Integral table that $IntegralTable names is made as a solve makes
  // it, whether or not a solve came before the runs (IntegralValue reads it
  // in the runs of an uncertainty table too).
  solver_.MakeIntegralTable();
  if (ErrorState > 0) {
    out.Error = ErrorState;
    solver_.RestoreGuesses();
    return;
  }

  AbortFlag = false;
  ExportTableRuns() = TableRunRange{sequenceStart, backwards ? first : last, false};
  MainBlock().FirstBlock = 0;
  MainBlock().Blocks = 0;
  solver_.BlockingNeeded = true;
  const char* caption = rq_.MinMaxTableMode ? "Table Optimization Progress" : "Table Solution Progress";
  // The progress window's caption names the table and its current run.
  const ProgressSourceScope tableSource([this](ProgressReport& r) { r.tableName = t_.Name; });
  Progress().ShowProgress(caption, 0.0);
  int animationLoops = 0;
  // The log of a min/max table is closed after the run that ends the sequence.
  const int sequenceEnd = backwards ? first : last;

  int run = backwards ? last + 1 : first - 1;
  const bool loop = rq_.DiagramAnimating && Animation().Loop();
  int done = 0;
  const int total = last - first + 1;
  bool stop = false;
  while (!stop && NextRun(run, first, last, backwards, loop) && !AbortFlag && ErrorState <= 0) {
    bool failed = false;
    ActiveRun().TableRunNumber = run;
    if (rq_.DiagramAnimating && run == sequenceStart) {
      ++animationLoops;
      Animation().ShowLoopText("#" + std::to_string(animationLoops));
      PlotRefresh().CheckHotWire();
    }
    Progress().ShowProgress(caption, total > 0 ? static_cast<double>(done) / total : 0.0);
    PollAbortSolver();
    if (ErrorState == kMsgCancelled) break;

    solver_.Solve(run, 0, 0.0);
    if (rq_.MinMaxTableMode && ErrorState <= 0) {
      // A run whose search ended short of its tolerance keeps its best point
      // and says why, as the single command does.
      for (const std::string& why : RunOptimizer().OptimizeRun(sequenceEnd))
        if (ErrorState <= 0 && !why.empty()) Warnings().AddWarning("Run " + std::to_string(run) + ": " + why);
    }
    ++done;
    out.RunsSolved.push_back(run);

    if (ErrorState <= 0 && rq_.UncertaintyTableMode) PropagateRunUncertainty(solver_, run);

    if ((ErrorState == kMsgNoConvergenceInBlock || ErrorState == kMsgStepsKeptLeavingRange ||
         ErrorState == kMsgBlockInconsistency) &&
        rq_.StopOnError) {
      Progress().HideProgress();
      const std::string prefix = rq_.TableBeingSolved.empty() ? "Run " : rq_.TableBeingSolved + ", Run ";
      const std::string text = prefix + std::to_string(run) + ": " + LoadMessage(ErrorState);
      if (out.FirstRunError.empty()) out.FirstRunError = text;
      ErrorState = 0;
      if (ActiveRun().SkipCalcConfirms) Alert(text, kAlertWarning, true);
      else if (Alert(text, kAlertWarningOkCancel, true) == kModalOk) Windows().ShowWindow("Residuals");
      ErrorState = kMsgCancelled;
      out.FailedRuns.push_back(run);
      out.StoppedAtRun = run;
    }

    if (ErrorState > 0 && rq_.StopOnError) {
      AbortFlag = true;
      t_.ClearTableRun(run);
      AcceptTableIntegralRun(MainBlock());
      if (ErrorState != kMsgCancelled) {
        out.FailedRuns.push_back(run);
        out.StoppedAtRun = run;
        out.Error = ErrorState;
        if (out.FirstRunError.empty()) out.FirstRunError = RunFailureText();
        ReportRunFailure();
        out.Summary.clear();
        ErrorState = kMsgCancelled;
      }
    }
    if (!AbortFlag) {
      if (ErrorState < 0) {
        out.WarnedRuns.push_back(run);
        ErrorState = 0;
        solver_.StoreRunResults(run);
        out.RunsStored.push_back(run);
        AcceptTableIntegralRun(MainBlock());
      } else if (ErrorState > 0) {
        // The sequence goes on: the run's reason is kept in the warnings.
        const std::string why = RunFailureText();
        Warnings().AddWarning(why);
        if (out.FirstRunError.empty()) out.FirstRunError = why;
        out.FailedRuns.push_back(run);
        failed = true;
        t_.ClearTableRun(run);
        AcceptTableIntegralRun(MainBlock());
        if (!rq_.DiagramAnimating) {
          ErrorState = 0;
          SetCurrentBlock(nullptr);
        }
      } else {
        ReportConstrainedVariables(true);
        if (ErrorState != 0) {
          out.ConstrainedRuns.push_back(run);
          ErrorState = 0;
        }
        solver_.StoreRunResults(run);
        out.RunsStored.push_back(run);
        AcceptTableIntegralRun(MainBlock());
      }
      if (rq_.UpdateGuessValues && !failed) solver_.UpdateGuessesFromValues();
    }
    if (ErrorState > 0) {
      AbortFlag = true;
    } else {
      if (run == first && !solver_.RecompileEachRun()) solver_.BlockingNeeded = InputPatternChanges(t_, first, last);
      if (!failed) RunPostSolveDirectives(run, true);
      // A file the run could not write is told, naming the run; the runs go on.
      NoteWriteFailure(out);
      AnimateTableRun(rq_, run, t_, stop);
    }
  }
  if (ErrorState == kMsgCancelled && out.Error == 0 && out.FailedRuns.empty()) out.Error = kMsgCancelled;
  solver_.RestoreGuesses();
  {
    ModelEvents::Batch notices(TableEvents());
    for (int c = 1; c <= t_.ColumnCount(); ++c) t_.FillSumAvg(c);
  }
  // The window's end-of-run summary ("Calculations Completed") follows runs
  // that all solved; after a failed run the report of the failures that
  // follows is the answer.
  const SavedErrorState held;
  if (!out.FailedRuns.empty() && ErrorState <= 0) ErrorState = kMsgErrorsInRuns;
  Progress().HideProgress();
  held.Restore();
}

bool CompileForCommand(const CommandCompile& how) {
  ActiveRun().MinMaxMode = how.minMax;
  ActiveRun().UncertaintyMode = how.uncertainty;
  // The propagation's runs keep the equations with one unknown: only a
  // variable set by an assignment is fixed by the compile.
  if (how.uncertainty) ActiveRun().KeepOneUnknownEquations = true;
  ActiveRun().TableRunNumber = how.tableRun;
  ClearError();
  {
    const CompileOnlyScope compileOnly(true);
    CompileEquations(false, false);
  }
  // A compile error has been shown and leaves the abort flag, not always
  // the error state.
  return ErrorState <= 0 && !AbortFlag;
}

void BeginTableCommandWarnings() { WarningsModel().SetupForWarnings(); }

void ShowTableCommandWarnings() {
  if (ErrorState <= 0 && WarningsModel().Count() > 0 && FormatInfo().ShowWarnings) Windows().ShowWindow("Warnings");
}

SolveTableOutcome SolveTable(const SolveTableRequest& rq) {
  SolveTableOutcome out;
  TableRec* t = ParametricTable();
  if (t == nullptr || t->NR < 1) {
    int e = kMsgSolveTableNoTable;
    ReportEquationError(e, 0, 0, 0);
    out.Error = kMsgSolveTableNoTable;
    return out;
  }
  int first = rq.FirstRun, last = rq.LastRun;
  ClampRunRange(t->NR, first, last);
  g_choices = TableRunChoices{first, last, rq.SolveBackwards, rq.UpdateGuessValues, rq.StopOnError, t->ID, t->NR,
                              t->Name};
  // Runs that leave no solution leave the values as they were.
  const StartingValues starting;
  ClearError();
  ReleaseTableInputsFromOutside(*t, first, last);

  {
    ScopedRunContext ctx;
    ActiveRun().TableRunsBusy = true;
    ActiveRun().DiagramAnimating = rq.DiagramAnimating;
    ActiveRun().RunName = rq.TableBeingSolved;
    ActiveRun().QuietCompile = true;
    ActiveRun().OutsideErrorsSilent = !rq.StopOnError;
    ActiveRun().UncertaintyMode = rq.UncertaintyTableMode;
    ActiveRun().MinMaxMode = rq.MinMaxTableMode;
    ActiveRun().KeepOneUnknownEquations = rq.UncertaintyTableMode;
    ModelEvents::ChangeScope solutionChanged(SolutionEvents());
    ModelEvents::ChangeScope tablesChanged(TableEvents());
    TableRunLoop loop(*t, rq, first, last);
    loop.Run(out);
    // Rows of the range that no run of this command computed hold what
    // an earlier solve left: they are emptied, never shown as computed.
    if (rq.EmptyRunsNotSolved) {
      ModelEvents::Batch notices(TableEvents());
      for (int r = first; r <= last; ++r)
        if (std::find(out.RunsStored.begin(), out.RunsStored.end(), r) == out.RunsStored.end()) t->ClearTableRun(r);
    }
    if (!out.CompileFailed) {
      // The Arrays table shows the values the runs left, as the Solution
      // window does (those of the last run solved), not an earlier solve's.
      const int held = ErrorState;
      BuildArraysTable(false);
      ErrorState = held;
    }
    const bool reported = ErrorState == kMsgCancelled;
    if (ErrorState > 0 && !reported && !out.CompileFailed) {
      out.Error = ErrorState;
      if (out.FirstRunError.empty()) out.FirstRunError = RunFailureText();
      ReportRunFailure();
    }
    // A compile error has been reported (and the report may have cleared
    // it): the report of the command keeps it.
    if (out.CompileFailed) RecordAnalysisReport(false, ErrorState > 0 ? ErrorState : kMsgCancelled);
    ErrorState = 0;
    if (!out.CompileFailed) {
      Summarise(rq, *t, out);
      FinishRuns(rq, first, last, out);
    }
    FreeSparseMatrices(nullptr);
  }
  if (rq.MinMaxTableMode) RunOptimizer().RunsEnded();  // also when the runs stopped early
  IndexEnv().TableRunNo = 0;
  if (!out.CompileFailed) {
    // The values of the last run stand as the solution when it solved; the
    // report keeps the failure the runs ended with, failed runs the summary
    // of them. Runs that all failed, a sequence stopped by a failed run and
    // a cancel leave no solution, as a Solve that fails.
    const bool lastRunSolved = !out.RunsSolved.empty() &&
                               std::find(out.FailedRuns.begin(), out.FailedRuns.end(), out.RunsSolved.back()) ==
                                   out.FailedRuns.end();
    const bool solved = lastRunSolved && out.StoppedAtRun == 0 && out.Error != kMsgCancelled;
    if (out.Error == 0 && !out.FailedRuns.empty())
      RecordAnalysisReport(solved, kMsgErrorsInRuns, out.Summary.empty() ? out.FirstRunError : out.Summary);
    else if (out.Error == 0 && !out.WriteFailures.empty())
      RecordAnalysisReport(solved, kMsgStoredText, out.WriteFailures.front());
    // A run whose equations were constrained is not solved within the
    // tolerance: the command fails, as a solve that ends so does.
    else if (out.Error == 0 && !out.ConstrainedRuns.empty())
      RecordAnalysisReport(solved, kMsgConstrainedInRuns, ConstrainedRunsText(*t, out));
    else
      RecordAnalysisReport(solved, out.Error, out.FirstRunError);
    MarkTablesChanged();
    if (!rq.DiagramAnimating && out.Error == 0) Windows().ShowWindow("Parametric Table");
  }
  return out;
}

}  // namespace zor
