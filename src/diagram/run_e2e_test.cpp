// End to end: a Diagram as the front end of steam equations. The user types
// the temperature into an input item, presses a Solve button, and the
// output item shows the entropy of saturated vapour (steam tables: 7.354
// kJ/kg-K at 100 C, 8.075 at 50 C).
#include <gtest/gtest.h>

#include "app/child_windows.h"
#include "app/commands.h"
#include "core/numformat.h"
#include "diagram/diagram_draw_rules.h"
#include "diagram/draw/diagram_text.h"
#include "diagram/install.h"
#include "diagram/rich_items.h"
#include "diagram/run_items.h"
#include "documents/doc_test_support.h"
#include "equations/solution_state.h"
#include "equations/vartable.h"
#include "shell/file_commands.h"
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

// A document saved with a solution standing and opened again shows no result
// before a solve: the values it brings are no calculation of this session.
// The typed input keeps its value, and a solve shows the results again.
TEST_F(DiagramEndToEnd, ResultsOfAReopenedDocumentShowNoValueUntilSolved) {
  const std::string path = Path("heater.zor");
  editor.SetText("A = pi*D^2/4\nQ = 5*A");
  const int d = FindOrAddVariable("D");
  MainBlock().Var(d).Value = 0.4;
  DiagramModel& m = TheDiagram();
  m.MainVisible = true;
  DiagramTextRec in;
  in.TextType = static_cast<uint8_t>(DiagTextType::inputvar);
  in.VarNo = static_cast<int16_t>(d);
  in.theText = "0.4";
  m.TextList.push_back(in);
  DoDiagramUpdate();
  const int a = VariableIndexByName(MainBlock(), "A");
  ASSERT_GT(a, 0);
  DiagramTextRec out;
  out.TextType = static_cast<uint8_t>(DiagTextType::outputvar);
  out.VarNo = static_cast<int16_t>(a);
  out.ShowVar = true;
  m.TextList.push_back(out);
  ASSERT_EQ(Solve(editor.Text()), 0) << alerts.last_text;
  ASSERT_TRUE(SolutionAvailable());
  ASSERT_TRUE(SaveDocument(path));

  DiagramTextContext ctx;
  ctx.draw.editMode = false;
  auto shown = [&](bool printing) {
    ctx.solutionCurrent = SolutionAvailable();
    std::string items;
    for (const DiagramTextRec& t : TheDiagram().TextList) {
      const std::string s = DiagramItemText(t, ctx, MainBlockVars(), {});
      items += (printing ? PrintedGreyText(s) : s) + "|";
    }
    RichParagraph p;
    p.runs.push_back(RichRun{});
    p.runs[0].text = "Area #1A, duty #1Q, bore #1D";
    const auto rich = ProcessRichTextMarkers({p}, MainBlockMarkerLookup(printing));
    for (const RichRun& r : rich[0].runs) items += r.text;
    return items;
  };
  const std::string solved = shown(false);
  EXPECT_EQ(solved, "0.4|A = 0.1257|Area 0.1257, duty 0.6283, bore 0.4") << solved;

  const struct {
    const char* reader;
    std::function<bool()> open;
  } readers[] = {
      {"the window's", [&] { return OpenFileName(path); }},
      {"the console's", [&] { return ReadDocumentFile(false, path); }},
  };
  for (const auto& r : readers) {
    SCOPED_TRACE(r.reader);
    ResetDocument();
    ASSERT_TRUE(r.open()) << alerts.last_text;
    ASSERT_FALSE(SolutionAvailable());
    for (bool printing : {false, true}) {
      SCOPED_TRACE(printing ? "printed" : "shown");
      const std::string s = shown(printing);
      EXPECT_NE(s.find("|????|Area ????, duty ????, bore "), std::string::npos) << s;
      EXPECT_EQ(s.find("0.1257"), std::string::npos) << s;
      EXPECT_EQ(s.find("0.6283"), std::string::npos) << s;
    }
    ASSERT_EQ(Solve(editor.Text()), 0) << alerts.last_text;
    EXPECT_EQ(shown(false), solved);
  }
}

}  // namespace
}  // namespace zor
