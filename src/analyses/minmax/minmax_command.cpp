// The Min/Max command of the Calculate menu, the default of its dialog, and
// Min/Max's part of the program start-up.
#include "analyses/install.h"
#include "analyses/minmax/minmax.h"
#include "analyses/minmax/minmax_dialog.h"
#include "analyses/minmax/minmax_rec.h"
#include "analyses/solve_table.h"
#include "analyses/uncertainty.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/model.h"
#include "core/run_context.h"
#include "core/work_clock.h"
#include "equations/compile_only_scope.h"
#include "equations/compile_state.h"
#include "equations/driver.h"
#include "equations/solver_service.h"
#include "equations/varinfo_directive.h"
#include "solver/guesslimits.h"
#include "solver/solve_driver.h"
#include "tables/table_model.h"

namespace zor {

std::optional<SolveTableRequest> AnalysesDialogs::MinMax(MinMaxDialogModel& m) {
  if (!m.Ok()) return std::nullopt;
  return m.TableRequest();
}

namespace {
// Compiles the equations for a search (the unit check and the automatic
// units included), reads their $VarInfo lines and the limits held over
// them, and solves what the equations fix alone; false when a message
// has been shown.
bool CompileForSearch() {
  const bool compiled = CompileForCommand({.minMax = true});
  const CompileOnlyScope solving(false);
  ForgetSolution();
  if (!compiled) return false;  // a compile error has been shown
  ReadVariableInfoComment(1);
  SolverService* s = SolverServices();
  SetCurrentBlock(nullptr);
  if (ErrorState <= 0 && s != nullptr) s->SolveSingleUnknownEquations(true);
  if (ErrorState > 0) {
    ReportErrorAtLastEquation();
    return false;
  }
  return CheckFreeVariables(false);
}
}  // namespace

void MinMaxWithDialog() {
  // A search that leaves no solution leaves the values as they were.
  const StartingValues starting;
  // The compile after the Bounds editor asks for no file chosen before it.
  const HeldFileChoices chosenFiles;
  const CompileOnlyScope solving(false);
  if (!CompileForSearch()) return;
  if (ActiveRun().SkipCalcConfirms) {
    // A calculate button without confirmations: the stored settings, without
    // the dialog and the guess check, when they choose as many independent
    // variables as the equations leave free.
    if (LoadMinMaxRec().NFree != DegreesOfFreedom) {
      const std::string n = std::to_string(DegreesOfFreedom);
      Alert("Select " + n + " independent variable" + (DegreesOfFreedom > 1 ? "s" : ""), kAlertError, true);
      return;
    }
    RunMinMax(0);
  } else {
    MinMaxDialogModel m;
    m.Activate(false);
    bool chosen = false;
    {
      // The time the dialog stays open is the user's, not the calculation's.
      const UserWait choosing;
      chosen = AnalysisDialogs().MinMax(m).has_value();
    }
    if (!chosen) {
      m.Cancel();
      return;
    }
    const HeldVariableLimits bounds(m.BoundsEdits);
    // The Bounds button's editor changes variables after the compile has
    // checked the units and given the automatic ones: what it set (units
    // too) is compiled again, so that this run reads the units as the next
    // run and a macro's line do, and the check does not judge the old ones.
    if (!m.BoundsEdits.empty() && !CompileForSearch()) return;
    CheckAllGuessLimits();
    const GivenCallLimitScope given(m.CallLimitGiven || CallLimitGiven());
    if (ErrorState <= 0) RunMinMax(0);
  }
  const MinMaxOutcome& o = LastMinMaxOutcome();
  if (ErrorState > 0) {
    const std::string text = ErrorState == kMsgStoredText ? StoredMessageText : LoadMessage(ErrorState);
    RecordAnalysisReport(o.valid, ErrorState, text);
    Alert(text, kAlertError, true);
    ClearError();
    return;
  }
  // As the console says them: why a search ended by a rule of its own, and
  // why its best point is no optimum within the tolerance. A search that
  // ended short leaves the equations solved at its best point: that
  // solution stands (the Solution window shows it as the best point
  // found) and the command's outcome is its message.
  if (!o.note.empty()) Alert(o.note, kAlertInformation, true);
  if (!o.unmet.empty()) {
    RecordAnalysisReport(o.solved, kMsgStoredText, o.unmet);
    Alert(o.unmet, kAlertError, true);
    return;
  }
  RecordAnalysisReport(o.valid, 0);
}

bool MinMaxTableWithDialog() {
  // As the runs compile: from the first run of the range.
  if (ParametricTable() == nullptr) return false;
  const int first = KeptRunRange(*ParametricTable()).First;
  if (!CompileForCommand({.minMax = true, .tableRun = first})) return false;  // a compile error has been shown
  // The bounds and guesses the text gives, as the dialog shows them and
  // the runs search within.
  ReadVariableInfoComment(1);
  if (ErrorState > 0) return true;  // its message has been shown
  if (!CheckFreeVariables(true, CountTableSetVariables(first))) return true;
  MinMaxDialogModel dialog;
  dialog.Activate(true);
  const std::optional<SolveTableRequest> runs = AnalysisDialogs().MinMax(dialog);
  if (!runs) {
    dialog.Cancel();
    return true;
  }
  if (ParametricTable() == nullptr) return true;
  DisposeUncertainty(*ParametricTable());
  ActiveRun().OutsideErrorsSilent = !runs->StopOnError;
  const GivenCallLimitScope given(dialog.CallLimitGiven || CallLimitGiven());
  // The runs compile and read the text's $VarInfo lines again: the bounds
  // the user set in the dialog stand over them, as they do for Min/Max.
  const HeldVariableLimits bounds(dialog.BoundsEdits);
  RunMinMaxTable(*runs);
  return true;
}

namespace {
// What the Solution window shows of the last Min/Max and uncertainty
// propagation, each while the solution it left stands.
class ShownAnalyses final : public SolutionAnalyses {
 public:
  const MinMaxSummary* MinMax() const override { return ShownMinMaxSummary(); }
  const UncertaintyResultsView* Uncertainty() const override { return ShownUncertaintyResults(); }
};

// A Min/Max table run: one optimisation after each run is solved, the
// log kept open over the runs.
class TableMinMax final : public TableRunOptimizer {
 public:
  std::vector<std::string> OptimizeRun(int lastRun) override {
    MainBlock().FirstBlock = 0;
    RunMinMax(lastRun);
    const MinMaxOutcome& o = LastMinMaxOutcome();
    return {o.unmet, o.note};
  }
  void RunsEnded() override { ActiveMinMaxLog().Close(); }
};
}  // namespace

void InstallMinMax() {
  // Installed once for the process, as the other services of the start-up.
  static const ShownAnalyses shown;
  InstallSolutionAnalyses(&shown);
  static TableMinMax table;
  InstallTableRunOptimizer(&table);
}

}  // namespace zor
