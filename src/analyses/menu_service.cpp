// The analyses behind the Calculate menu's commands (app/analyses_service.h):
// the Solve Table dialog, the uncertainty dialog with the single-solution
// propagation, and the table runs in the mode the run context holds.
#include "analyses/install.h"
#include "analyses/menu_service.h"
#include "analyses/minmax/minmax.h"
#include "analyses/minmax/minmax_dialog.h"
#include "analyses/solve_table.h"
#include "analyses/solve_table_dialog.h"
#include "analyses/uncertainty.h"
#include "app/analyses_service.h"
#include "core/errors.h"
#include "core/model.h"
#include "core/run_context.h"
#include "equations/compile_state.h"
#include "equations/driver.h"
#include "equations/solver_service.h"
#include "equations/varinfo_directive.h"
#include "solver/guesslimits.h"
#include "solver/solve_driver.h"
#include "tables/table_view.h"

namespace zor {

namespace {

// Holds no state of its own. UncertaintyDialog leaves its run range in TableRuns(), and a later
// SolveTable call reads it from there, so the dialog has to come first.
class TableAnalyses final : public AnalysesService {
 public:
  bool Offers(AnalysisCommand c) const override {
    (void)c;
    return true;
  }
  bool CheckFreeVariables(bool table) override {
    // The zor:: prefix is needed because the member of the same name hides the free function. A
    // table check also passes the count taken for the first run of the range; a single solution
    // passes 0.
    return zor::CheckFreeVariables(table, table ? CountTableSetVariables(TableRuns().FirstRun) : 0);
  }
  int MinMaxTableDialog(bool& stopOnError) override {
    MinMaxDialogModel m;
    m.Activate(true);
    if (!AnalysisDialogs().MinMax(m)) {
      m.Cancel();
      return kModalCancel;
    }
    stopOnError = m.StopIfError;
    return kModalOk;
  }
  void MinMax() override {
    ClearError();
    // CompileOnly is global, so it is switched off again before the error check below can return.
    CompileOnly = true;
    CompileEquations(false, false);
    CompileOnly = false;
    ForgetSolution();
    if (ErrorState > 0) return;
    ReadVariableInfoComment(1);
    SolverService* s = SolverServices();
    SetCurrentBlock(nullptr);
    // Skipped when no solver service is installed. The check that follows also catches an error
    // left by ReadVariableInfoComment.
    if (ErrorState <= 0 && s != nullptr) s->SolveSingleUnknownEquations(true);
    if (ErrorState > 0) {
      ReportErrorAtLastEquation();
      return;
    }
    if (!zor::CheckFreeVariables(false)) return;
    MinMaxDialogModel m;
    m.Activate(false);
    if (!AnalysisDialogs().MinMax(m)) {
      m.Cancel();
      return;
    }
    CheckAllGuessLimits();
    if (ErrorState <= 0) RunMinMax(0);
    // Has to precede the alert below, whose ClearError would wipe the code recorded here.
    RecordAnalysisReport(LastMinMaxOutcome().valid, ErrorState > 0 ? ErrorState : 0);
    if (ErrorState > 0) {
      // kMsgStoredText means the text is already in StoredMessageText; other codes are looked up.
      Alert(ErrorState == kMsgStoredText ? StoredMessageText : LoadMessage(ErrorState), kAlertError, true);
      ClearError();
    }
  }
  int SolveTableDialog(bool& showUnitWarnings) override {
    SolveTableDialogModel m;
    m.Activate();
    const bool ok = AnalysisDialogs().SolveTable(m);
    // After Cancel this is false, whatever the model's box says.
    showUnitWarnings = ok && m.ShowUnitWarnings;
    return ok ? kModalOk : kModalCancel;
  }
  int UncertaintyDialog(bool table, UncertaintyChoice& choice) override {
    UncertaintyDialogModel m;
    m.Activate(table);
    if (!AnalysisDialogs().Uncertainty(m)) return kModalCancel;
    const UncertaintyLists& u = Uncertainties();
    choice = UncertaintyChoice{};
    // The numbers are 1-based positions in the Main block, and those out of range are skipped:
    // with 5 variables, {2, 7} yields only the name of variable 2.
    for (int k : u.CalcVars)
      if (k >= 1 && k <= MainBlock().NVars()) choice.Calculated.push_back(MainBlock().Var(k).Name);
    choice.Measured = u.MeasVars;
    // For a table only the range is kept here and nothing is solved yet. The single solution is
    // propagated at once, and a failure there answers kModalCancel, just as a cancelled dialog
    // does.
    if (table) {
      TableRuns().FirstRun = m.FirstRun;
      TableRuns().LastRun = m.LastRun;
      return kModalOk;
    }
    const bool done = PropagateUncertainty();
    RecordAnalysisReport(done, ErrorState > 0 ? ErrorState : 0);
    return done ? kModalOk : kModalCancel;
  }
  void SolveTable() override {
    SolveTableRequest rq;
    rq.FirstRun = TableRuns().FirstRun;
    rq.LastRun = TableRuns().LastRun;
    rq.UncertaintyTableMode = ActiveRun().UncertaintyMode;
    // Uncertainty wins when both modes are on, so a request never carries both.
    rq.MinMaxTableMode = ActiveRun().MinMaxMode && !rq.UncertaintyTableMode;
    // Other modes leave these three fields at the request's defaults.
    if (rq.MinMaxTableMode) {
      rq.StopOnError = TableRuns().StopOnError;
      rq.UpdateGuessValues = TableRuns().UpdateGuessValues;
      rq.SolveBackwards = TableRuns().SolveBackwards;
    }
    zor::SolveTable(rq);
  }
};

TableAnalyses g_service;

// The table window's corner arrow: the rows it shows, with the kept options.
class CornerSolver final : public TableSolveService {
 public:
  // Refuses while table runs are busy or the Diagram is animating.
  bool Available() override { return !TableRuns().TableRunsBusy && !TableRuns().DiagramAnimating; }
  void SolveRuns(int first, int last) override {
    const SolveTableOptions& o = SolveTableSettings();
    SolveTableRequest rq;
    rq.FirstRun = first;
    rq.LastRun = last;
    rq.StopOnError = o.StopOnError;
    rq.UpdateGuessValues = o.UpdateGuessValues;
    zor::SolveTable(rq);
  }
};
CornerSolver g_corner;

}  // namespace

void InstallAnalysesMenuService() {
  // Both objects have static storage, so the installed pointers stay valid after this returns.
  InstallAnalysesService(&g_service);
  InstallTableSolveService(&g_corner);
}

}  // namespace zor
