// End to end: a Diagram as the front end of steam equations. The user types
// the temperature into an input item, presses a Solve button, and the
// output item shows the entropy of saturated vapour (steam tables: 7.354
// kJ/kg-K at 100 C, 8.075 at 50 C).
#include <gtest/gtest.h>

#include "app/child_windows.h"
#include "app/commands.h"
#include "core/numformat.h"
#include "diagram/diagram_draw_rules.h"
#include "diagram/install.h"
#include "diagram/run_items.h"
#include "documents/doc_test_support.h"
#include "equations/solution_state.h"
#include "equations/vartable.h"
#include "shell/solve_command.h"

namespace zor {
namespace {

class DiagramEndToEnd : public doctest::DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    InstallDiagramModel();
    windows.Create(kSlotEquations, "Equations");
    windows.Create(kSlotSolution, "Solution");
    windows.Create(kSlotDiagram, "Diagram Window");
    windows.ShowChild(kSlotDiagram);
    InstallChildWindows(&windows);
    RegisterShellCommands(Commands());
    DiagramEdit() = DiagramEditBox{};
  }
  void TearDown() override {
    Commands().Clear();
    InstallChildWindows(nullptr);
    DiagramEdit() = DiagramEditBox{};
    UninstallDiagramModel();
    DiagramInputs() = DiagramInputModel{};
    DocumentTest::TearDown();
  }
  // What the output item of variable k shows.
  std::string Output(int k) {
    const VariableRec& v = MainBlock().Var(k);
    OutputItemState s;
    s.hasValueOrHold = true;
    s.solutionCurrent = SolutionAvailable();
    s.value = v.Value;
    return OutputItemText(s, [&](double x) { return FormatNumber(x, v.DisplayF); }, false);
  }
  HeadlessChildWindows windows;
};

TEST_F(DiagramEndToEnd, TypedInputSolveButtonOutput) {
  editor.SetText("sg = Entropy(Steam_IAPWS, T=T1, x=1)");
  const int t1 = FindOrAddVariable("T1");
  MainBlock().Var(t1).Value = 20;
  DiagramModel& m = TheDiagram();
  m.MainVisible = true;
  DiagramTextRec in;
  in.TextType = static_cast<uint8_t>(DiagTextType::inputvar);
  in.VarNo = static_cast<int16_t>(t1);
  in.theText = "20";
  m.TextList.push_back(in);
  DiagramButtonRec solve;
  solve.Caption = "Solve";
  m.ButtonList.push_back(solve);

  auto typeAndSolve = [&](const std::string& text) {
    DiagramEditBox& box = DiagramEdit();
    LoadShow(m, box, 0, /*editMode=*/false);
    box.Text = text;
    // The button's press takes the typed value first, as the Solve command does.
    ASSERT_TRUE(ChildWindows().CommitDiagramInput());
    ASSERT_TRUE(UnloadHide(m, box));
    DoCalcButtonSolve(solve.Tag, solve.CalcButtonTableID, solve.SkipCalcButtonConfirms, false);
    ASSERT_EQ(ErrorState, 0) << alerts.last_text;
    ASSERT_TRUE(SolutionAvailable()) << alerts.last_text;
  };
  typeAndSolve("100");
  const int sg = VariableIndexByName(MainBlock(), "SG");
  ASSERT_GT(sg, 0);
  EXPECT_NEAR(MainBlock().Var(sg).Value, 7.354, 5e-4);
  EXPECT_EQ(Output(sg), "7.354");
  typeAndSolve("50");
  EXPECT_NEAR(MainBlock().Var(sg).Value, 8.075, 5e-4);
  EXPECT_EQ(Output(sg), "8.075");
  EXPECT_EQ(windows.FrontSlot(), kSlotDiagram);  // the Diagram was in front: it stays there
}

}  // namespace
}  // namespace zor
