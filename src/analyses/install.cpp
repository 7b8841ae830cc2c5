#include "analyses/install.h"

#include <string>

#include "analyses/solve_table.h"
#include "analyses/solve_table_dialog.h"
#include "analyses/uncertainty.h"
#include "core/document_resets.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/model.h"
#include "core/numformat.h"
#include "core/run_context.h"
#include "equations/compile_state.h"
#include "equations/driver.h"
#include "equations/solver_service.h"
#include "equations/varinfo_directive.h"
#include "solver/integrals.h"
#include "tables/table_view.h"
#include "solver/guesslimits.h"
#include "solver/solve_driver.h"

namespace zor {

namespace {
// The installed dialogs: one per process, as the other host services.
AnalysesDialogs g_headless;
AnalysesDialogs* g_dialogs = &g_headless;

void IntegrationRow(int row, double value, int varNo) {
  const BlockRec& b = CurrentBlock();
  const std::string text = varNo >= 1 && varNo <= b.NVars() ? FormatNumber(value, b.Var(varNo).DisplayF)
                                                            : FormatAuto(value);
  AnimateIntegrationStep(row, text);
}

// The table window's corner arrow: the rows it shows, with the kept options.
class CornerSolver final : public TableSolveService {
 public:
  bool Available() override { return !TableRunsBusy(); }
  void SolveRuns(int first, int last) override {
    const SolveTableOptions& o = SolveTableSettings();
    SolveTableRequest rq;
    rq.FirstRun = first;
    rq.LastRun = last;
    rq.StopOnError = o.StopOnError;
    rq.UpdateGuessValues = o.UpdateGuessValues;
    rq.FromDialog = true;
    BeginTableCommandWarnings();
    zor::SolveTable(rq);
    ShowTableCommandWarnings();
  }
};

}  // namespace

std::optional<SolveTablePlan> AnalysesDialogs::SolveTable(SolveTableDialogModel& m) { return m.Ok(); }

std::optional<UncertaintyChoice> AnalysesDialogs::Uncertainty(UncertaintyDialogModel& m) {
  bool openGrid = false;
  if (!m.Ok(openGrid)) return std::nullopt;
  return m.Choice();
}

AnalysesDialogs& AnalysisDialogs() { return *g_dialogs; }
void InstallAnalysesDialogs(AnalysesDialogs* d) { g_dialogs = d != nullptr ? d : &g_headless; }

void InstallAnalysesCommands() {
  IntegralRowWritten = IntegrationRow;
  // Installed once for the process, as the other services of the start-up.
  static CornerSolver corner;
  InstallTableSolveService(&corner);
  // The propagation's lists are Main variable numbers of the document that
  // made them: the next document starts with none chosen.
  // The range of the last runs is the document's: another document's
  // tables run whole until a range is chosen for them.
  static const bool resetAdded = (RegisterDocumentReset([] {
                                    Uncertainties() = UncertaintyLists{};
                                    TableRuns() = TableRunChoices{};
                                  }),
                                  true);
  (void)resetAdded;
}

}  // namespace zor
