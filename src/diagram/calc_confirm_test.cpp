// Calculate buttons set to skip confirmations: the commands they run take
// their stored settings and ask nothing, and the progress window's summary
// does not wait for Continue. Real equations, tables and commands.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "analyses/install.h"
#include "analyses/minmax/minmax_rec.h"
#include "analyses/solve_table.h"
#include "analyses/uncertainty.h"
#include "app/child_windows.h"
#include "app/commands.h"
#include "core/run_context.h"
#include "core/values.h"
#include "diagram/install.h"
#include "diagram/run_items.h"
#include "documents/doc_test_support.h"
#include "equations/vartable.h"
#include "shell/calculate_commands.h"
#include "shell/solve_command.h"
#include "tables/table_model.h"

namespace zor {
namespace {

// Remembers whether the end-of-run summary would wait for Continue.
class RecordingProgress : public ProgressHost {
 public:
  bool AbortRequested() override { return false; }
  void ShowProgress(std::string_view, double) override { shown = true; }
  void HideProgress() override {
    if (shown) waits.push_back(ProgressSummaryWaits());
    shown = false;
  }
  bool shown = false;
  std::vector<bool> waits;
};

// Dialogs that must not open: each one counts and answers Cancel.
class NoDialogs : public AnalysesDialogs {
 public:
  std::optional<SolveTablePlan> SolveTable(SolveTableDialogModel&) override {
    ++opened;
    return std::nullopt;
  }
  std::optional<UncertaintyChoice> Uncertainty(UncertaintyDialogModel&) override {
    ++opened;
    return std::nullopt;
  }
  std::optional<SolveTableRequest> MinMax(MinMaxDialogModel&) override {
    ++opened;
    return std::nullopt;
  }
  int opened = 0;
};

class SkipConfirmsTest : public doctest::DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    InstallDiagramModel();
    windows.Create(kSlotEquations, "Equations");
    windows.Create(kSlotSolution, "Solution");
    windows.Create(kSlotDiagram, "Diagram Window");
    windows.ShowChild(kSlotDiagram);
    windows.SetActive(kSlotDiagram);
    InstallChildWindows(&windows);
    RegisterShellCommands(Commands());
    RegisterCalculateCommands(Commands());
    InstallProgressHost(&progress);
    InstallAnalysesDialogs(&dialogs);
    TheDiagram().Settings.AnimationBarHidden = true;
  }
  void TearDown() override {
    InstallAnalysesDialogs(nullptr);
    InstallProgressHost(nullptr);
    Commands().Clear();
    InstallChildWindows(nullptr);
    ResetAllTables();
    TableRuns() = TableRunChoices{};
    UninstallDiagramModel();
    DocumentTest::TearDown();
  }
  int Var(const char* name) { return VariableIndexByName(MainBlock(), name); }
  HeadlessChildWindows windows;
  RecordingProgress progress;
  NoDialogs dialogs;
};

TEST_F(SkipConfirmsTest, TableButtonRunsEveryRunAndAsksNothing) {
  // Run 2 cannot be solved (x = 0): without confirmations the failure is
  // listed in the summary, no question comes up.
  ASSERT_EQ(Solve("y = 1/x + 2\nx = 1"), 0);
  editor.SetText("y = 1/x + 2");
  TableRec* t = NewParametricTable(3, {Var("x"), Var("y")}, "Table 1");
  const double xs[] = {1, 0, 4};
  for (int r = 1; r <= 3; ++r) t->SetCell(r, 1, xs[r - 1], true);
  windows.Create(kSlotParametric, "Parametric Table", {"Table 1"});
  TableRuns().FirstRun = 1;  // the range set earlier
  TableRuns().LastRun = 3;
  alerts.count = 0;
  progress.waits.clear();

  DoCalcButtonSolve(/*tag=*/1, /*tableId=*/0, /*skipConfirms=*/true, /*editMode=*/false);
  EXPECT_EQ(alerts.count, 0) << alerts.last_text;
  EXPECT_EQ(dialogs.opened, 0);
  ASSERT_FALSE(progress.waits.empty());
  EXPECT_EQ(progress.waits, std::vector<bool>(progress.waits.size(), false));
  EXPECT_NEAR(t->Cell(1, 2), 3, 1e-9);
  EXPECT_NEAR(t->Cell(3, 2), 2.25, 1e-9);
  EXPECT_FALSE(ActiveRun().SkipCalcConfirms);  // put back after the press
  // The summary waits again for the commands of the menu.
  EXPECT_TRUE(ProgressSummaryWaits());
}

TEST_F(SkipConfirmsTest, MinMaxButtonUsesTheStoredSettingsWithoutItsDialog) {
  ASSERT_EQ(Solve("y = (x - 2)^2 + 3\nx = 0"), 0);
  editor.SetText("y = (x - 2)^2 + 3");
  VariableRec& x = MainBlock().Var(Var("x"));
  x.Lower = -10;
  x.Upper = 10;
  MinMaxRec rec = LoadMinMaxRec();
  rec.Maximize = false;
  rec.ObjectiveVarNo = static_cast<int16_t>(Var("y"));
  rec.NFree = 1;
  rec.FreeVars.fill(0);
  rec.FreeVars[0] = static_cast<int16_t>(Var("x"));
  rec.MethodNo = kMethodVariableMetric;
  StoreMinMaxRec(rec);
  alerts.count = 0;

  DoCalcButtonSolve(/*tag=*/2, 0, /*skipConfirms=*/true, false);
  EXPECT_EQ(dialogs.opened, 0);
  EXPECT_EQ(alerts.count, 0) << alerts.last_text;
  EXPECT_NEAR(MainBlock().Var(Var("x")).Value, 2, 1e-3);
  EXPECT_NEAR(MainBlock().Var(Var("y")).Value, 3, 1e-6);

  // With confirmations the dialog asks (and Cancel runs nothing).
  DoCalcButtonSolve(2, 0, /*skipConfirms=*/false, false);
  EXPECT_EQ(dialogs.opened, 1);

  // Stored settings that do not suffice: the error, still no dialog.
  rec.NFree = 2;
  rec.FreeVars[1] = static_cast<int16_t>(Var("y"));
  StoreMinMaxRec(rec);
  DoCalcButtonSolve(2, 0, true, false);
  EXPECT_EQ(dialogs.opened, 1);
  EXPECT_EQ(alerts.last_text, "Select 1 independent variable");
}

TEST_F(SkipConfirmsTest, UncertaintyButtonTakesTheStoredChoiceWhenComplete) {
  ASSERT_EQ(Solve("y = 2*x\nx = 3"), 0);
  MainBlock().Var(Var("x")).Uncertainty = 0.1;
  Uncertainties().CalcVars = {Var("y")};
  Uncertainties().MeasVars = {Var("x")};
  Uncertainties().ValueVars = {0};
  alerts.count = 0;
  DoCalcButtonSolve(/*tag=*/4, 0, /*skipConfirms=*/true, false);
  EXPECT_EQ(dialogs.opened, 0);
  EXPECT_EQ(alerts.count, 0) << alerts.last_text;
  EXPECT_NEAR(MainBlock().Var(Var("y")).Uncertainty, 0.2, 1e-9);

  // A measured variable without an uncertainty: the dialog, not question 712.
  MainBlock().Var(Var("x")).Uncertainty = kNotSet;
  DoCalcButtonSolve(4, 0, true, false);
  EXPECT_EQ(dialogs.opened, 1);
  EXPECT_EQ(alerts.count, 0) << alerts.last_text;
}

}  // namespace
}  // namespace zor
