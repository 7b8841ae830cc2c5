#include "analyses/install.h"

#include "analyses/menu_service.h"
#include "analyses/minmax/minmax.h"
#include "analyses/minmax/minmax_dialog.h"
#include "analyses/solve_table.h"
#include "analyses/solve_table_dialog.h"
#include "analyses/uncertainty.h"
#include "app/commands.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/macro_recorder.h"
#include "core/model.h"
#include "core/run_context.h"
#include "core/numformat.h"
#include "equations/report.h"
#include "solver/integrals.h"
#include "tables/table_model.h"

namespace zor {

namespace {
AnalysesDialogs g_headless;
AnalysesDialogs* g_dialogs = &g_headless;

bool CanSolveTable() {
  return ParametricTable() != nullptr && !TableRunsBusy();
}

void NoTable() {
  int e = kMsgSolveTableNoTable;
  ReportEquationError(e, 0, 0, 0);
}
void IntegrationRow(int row, double value, int varNo) {
  const BlockRec& b = CurrentBlock();
  const std::string text = varNo >= 1 && varNo <= b.NVars() ? FormatNumber(value, b.Var(varNo).DisplayF)
                                                            : FormatAuto(value);
  AnimateIntegrationStep(row, text);
}
}  // namespace

bool AnalysesDialogs::SolveTable(SolveTableDialogModel& m) { return m.Ok(); }
bool AnalysesDialogs::Uncertainty(UncertaintyDialogModel& m) {
  bool openGrid = false;
  return m.Ok(openGrid);
}

bool AnalysesDialogs::MinMax(MinMaxDialogModel& m) { return m.Ok(); }

AnalysesDialogs& AnalysisDialogs() { return *g_dialogs; }
void InstallAnalysesDialogs(AnalysesDialogs* d) { g_dialogs = d != nullptr ? d : &g_headless; }

void InstallAnalysesCommands() {
  IntegralRowWritten = IntegrationRow;
  InstallAnalysesMenuService();
  InstallMinMaxResults();
  // The Calculate menu registers its own "SolveTable" and "UncertaintyTable"
  // (through the service above); these stand in only where it has not.
  auto add = [](CommandSpec c) {
    if (Commands().Find(c.Id) == nullptr) Commands().Add(std::move(c));
  };
  add({"SolveTable", "Solve &Table", "", CanSolveTable, [] {
                    if (ParametricTable() == nullptr) return NoTable();
                    SolveTableDialogModel m;
                    m.Activate();
                    AnalysisDialogs().SolveTable(m);
                  }});
  add({"Uncertainties", "&Uncertainty Propagation...", "", {}, [] {
                    UncertaintyDialogModel m;
                    m.Activate(false);
                    if (!AnalysisDialogs().Uncertainty(m)) return;
                    if (PropagateUncertainty() && Recorder().Recording()) Recorder().Record(m.MacroLine());
                  }});
  add({"UncertaintyTable", "Uncertainty Propagation &Table...", "", CanSolveTable, [] {
                    if (ParametricTable() == nullptr) return NoTable();
                    UncertaintyDialogModel m;
                    m.Activate(true);
                    if (!AnalysisDialogs().Uncertainty(m)) return;
                    SolveTableRequest rq;
                    rq.FirstRun = m.FirstRun;
                    rq.LastRun = m.LastRun;
                    rq.UncertaintyTableMode = true;
                    SolveTable(rq);
                  }});
}

}  // namespace zor
