// The Solve command and $TRACE: after each solution the Lookup table TRACE
// holds the traced variables' values, iteration by iteration, and only the
// last solution's.
#include <gtest/gtest.h>

#include <cmath>

#include "app/child_windows.h"
#include "app/engine.h"
#include "shell/solve_command.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/model.h"
#include "core/varupkeep.h"
#include "equations/compile_state.h"
#include "equations/solution_state.h"
#include "tables/table_model.h"

namespace zor {
namespace {

class TraceSolveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EngineSetup setup;
    setup.Hosts.Editor = &editor;
    setup.Hosts.Alerts = &alerts;
    StartEngine(setup);
    windows.Create(kSlotEquations, "Equations");
    windows.Create(kSlotSolution, "Solution");
    windows.SetActive(kSlotEquations);
    InstallChildWindows(&windows);
  }
  void TearDown() override {
    InstallChildWindows(nullptr);
    InstallEditorHost(nullptr);
    InstallAlertHost(nullptr);
    ResetEngineState();
  }
  TextBufferEditor editor;
  HeadlessAlertHost alerts;
  HeadlessChildWindows windows;
};

TEST_F(TraceSolveTest, SolvingTwiceLeavesOneTraceTableOfTheSecondSolution) {
  NewTable(kTableLookup, 2, 2, "Lookup 1");
  editor.SetText("$TRACE x y\nx^2 + y = 11\nx + y^2 = 7\n");
  Solve1Click();
  ASSERT_TRUE(SolutionAvailable()) << alerts.last_text;
  ASSERT_EQ(TableCount(kTableLookup), 2);
  editor.SetText("$TRACE x y\nx^2 + y = 11\nx + y^2 = 7.5\n");
  Solve1Click();
  ASSERT_TRUE(SolutionAvailable()) << alerts.last_text;
  EXPECT_TRUE(TraceVariables.empty());  // the trace buffers are released
  ASSERT_EQ(TableCount(kTableLookup), 2);
  EXPECT_EQ(TableByID(kTableLookup, 1)->Name, "Lookup 1");
  const TableRec* t = TableByID(kTableLookup, 2);
  EXPECT_EQ(t->Name, "TRACE");
  EXPECT_EQ(CurrentTable(kTableLookup), t);
  ASSERT_EQ(t->ColumnCount(), 3);
  EXPECT_EQ(t->Columns[0].Title, "Iteration");
  EXPECT_EQ(t->Columns[1].Title.substr(0, 6), "x\rBlk ");
  EXPECT_EQ(t->Columns[2].Title.substr(0, 6), "y\rBlk ");
  ASSERT_GE(t->NR, 3);
  for (int r = 1; r <= t->NR; ++r) EXPECT_EQ(t->Cell(r, 1), r);
  // The last value traced is the solution of the second text.
  int last = 0;
  for (int r = 1; r <= t->NR; ++r)
    if (t->IsSet(r, 2)) last = r;
  ASSERT_GT(last, 1);
  const double x = t->Cell(last, 2);
  const double y = [&] {
    int ly = 0;
    for (int r = 1; r <= t->NR; ++r)
      if (t->IsSet(r, 3)) ly = r;
    return t->Cell(ly, 3);
  }();
  EXPECT_NEAR(x + y * y, 7.5, 1e-6);
  EXPECT_NEAR(x * x + y, 11, 1e-6);
  // Without $TRACE the old TRACE table stays as it was.
  editor.SetText("z = 2\n");
  Solve1Click();
  EXPECT_EQ(TableCount(kTableLookup), 2);
}

}  // namespace
}  // namespace zor
