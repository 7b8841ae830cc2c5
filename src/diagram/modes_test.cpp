// Edit and run modes: the switch's steps, the refresh of inputs after a
// load, typing that puts results out of date, and activation after the
// equations changed.
#include <gtest/gtest.h>

#include "core/document_state.h"
#include "core/charsets.h"
#include "core/handles.h"
#include "core/numformat.h"
#include "core/prefs.h"
#include "core/run_context.h"
#include "core/textutil.h"
#include "diagram/controls.h"
#include "diagram/install.h"
#include "diagram/modes.h"
#include "diagram/run_items.h"
#include "documents/doc_test_support.h"
#include "equations/solution_state.h"
#include "equations/vartable.h"

namespace zor {
namespace {

class ModesTest : public doctest::DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    InstallDiagramModel();
    InstallDiagramControlHost(&host);
    DiagramEdit() = DiagramEditBox{};
  }
  void TearDown() override {
    InstallDiagramControlHost(nullptr);
    DiagramEdit() = DiagramEditBox{};
    UninstallDiagramModel();
    DocumentTest::TearDown();
  }
  int Var(const char* name, double value) {
    const int k = FindOrAddVariable(name);
    MainBlock().Var(k).Value = value;
    MainBlock().Var(k).Guess = value;
    return k;
  }
  int Input(int k) {
    DiagramTextRec t;
    t.TextType = static_cast<uint8_t>(DiagTextType::inputvar);
    t.VarNo = static_cast<int16_t>(k);
    TheDiagram().TextList.push_back(t);
    return static_cast<int>(TheDiagram().TextList.size()) - 1;
  }
  class Host : public DiagramControlHost {
   public:
    void DiagramUpdate() override {
      ++updates;
      restoring = ActiveRun().RestoringDropDowns;
    }
    int updates = 0;
    bool restoring = false;
  } host;
};

TEST_F(ModesTest, SwitchingKeepsTheToolBarInsideAndHidesTransparentButtons) {
  DiagramModel& m = TheDiagram();
  m.Settings.ToolBar = SmallRect{500, 300, 560, 330};
  DiagramButtonRec clear, plain;
  clear.GlyphInd = 3;
  m.ButtonList = {clear, plain};
  m.TextList.push_back({});
  m.TextList[0].Selected = true;
  MakeBackup(m, 0);
  MarkDocumentSaved();
  ModeSwitchContext ctx;
  ModeSwitchResult r = SwitchMode(m, 0, DiagramMode::Run, ctx);
  EXPECT_FALSE(DiagramWindowEditMode(m, 0));
  EXPECT_TRUE(m.ButtonList[0].Hidden);
  EXPECT_FALSE(m.ButtonList[1].Hidden);
  EXPECT_FALSE(m.Backup.has_value());
  EXPECT_FALSE(m.TextList[0].Selected);
  EXPECT_FALSE(DocumentSaved());
  EXPECT_FALSE(r.stoppedCalculation);
  // The window was made smaller meanwhile.
  ctx.clientWidth = 300;
  ctx.clientHeight = 200;
  ctx.animationRunning = true;
  r = SwitchMode(m, 0, DiagramMode::Edit, ctx);
  EXPECT_TRUE(DiagramWindowEditMode(m, 0));
  EXPECT_EQ(m.Settings.ToolBar, (SmallRect{240, 170, 300, 200}));
  EXPECT_TRUE(r.stoppedCalculation);
  EXPECT_TRUE(r.hideMediaPlayer);
  EXPECT_EQ(ErrorState, kMsgCancelled);
  ErrorState = 0;

  SetAllToolBars(m, true, /*distributable=*/true);
  EXPECT_FALSE(m.Settings.ToolBarVisible);

  // A document stored in edit mode, main window and a child alike, opens in
  // a distributable program with every window in run mode.
  m.Settings.ToolBarVisible = true;
  HotAreaWindow child;
  child.DiagramWindowNo = 2;
  child.ToolBarVisible = true;
  m.HotAreaWindows.push_back(child);
  EXPECT_TRUE(DiagramWindowEditMode(m, 0));
  EXPECT_TRUE(DiagramWindowEditMode(m, 2));
  DistributableMode = true;
  EXPECT_FALSE(DiagramWindowEditMode(m, 0));
  EXPECT_FALSE(DiagramWindowEditMode(m, 2));
  DistributableMode = false;

  // One mode for the Diagram and its child windows: a child stored in
  // another mode follows the main window, and a switch from either window
  // switches both.
  m.HotAreaWindows[0].ToolBarVisible = false;
  EXPECT_TRUE(DiagramWindowEditMode(m, 2));
  SwitchMode(m, 2, DiagramMode::Run, ModeSwitchContext{});
  EXPECT_FALSE(DiagramWindowEditMode(m, 0));
  EXPECT_FALSE(DiagramWindowEditMode(m, 2));
  SwitchMode(m, 0, DiagramMode::Edit, ModeSwitchContext{});
  EXPECT_TRUE(DiagramWindowEditMode(m, 2));
  EXPECT_TRUE(m.HotAreaWindows[0].ToolBarVisible);
  ErrorState = 0;
  m.HotAreaWindows.clear();
}

TEST_F(ModesTest, TypingPutsResultsOutOfDateOnce) {
  SolveReport solved;
  solved.ran = solved.available = true;
  RecordSolveReport(solved);
  DiagramEditBox box;
  EXPECT_TRUE(InputTyped(box));   // redraw once
  EXPECT_FALSE(InputTyped(box));  // no more until the next solution
  box.ChangingEdit = true;
  RecordSolveReport(solved);
  EXPECT_FALSE(InputTyped(box));  // the program's own text is not typing
}

TEST_F(ModesTest, TypingPutsDirectValuesOutOfDateOnce) {
  // c was given directly by its equation: after a control's update, and
  // after a Solve that failed, it is drawn as current until an input is typed.
  const int c = Var("c", 2);
  MainBlock().Var(c).InUse = -1;
  SolveReport failed;
  failed.ran = true;
  failed.error = kMsgCancelled;
  for (const bool update : {true, false}) {
    SCOPED_TRACE(update ? "after a control's update" : "after a failed Solve");
    if (update) RecordDiagramUpdate();
    else RecordSolveReport(failed);
    ASSERT_TRUE(update ? DirectValueCurrent(MainBlock().Var(c)) : ValueStands(MainBlock().Var(c)));
    DiagramEditBox box;
    EXPECT_TRUE(InputTyped(box));  // redraw once: c is now drawn out of date
    EXPECT_FALSE(DirectValueCurrent(MainBlock().Var(c)));
    EXPECT_FALSE(ValueStands(MainBlock().Var(c)));
    EXPECT_FALSE(InputTyped(box));
  }
}

TEST_F(ModesTest, UpdateInputsRestoresDropDownsOnce) {
  const int x = Var("X", 7);
  const int s = Var("Fluid$", 0);
  MainBlock().Var(s).isStringVar = true;
  MainBlock().Var(s).Value = InternString("Air");
  const int i = Input(x);
  const int d = Input(s);
  DiagramTextRec& dd = TheDiagram().TextList[static_cast<size_t>(d)];
  dd.DropDown = DiagramDropDown{{"Water//a=?", "Air"}};
  dd.DropDownIndex = 0;
  EXPECT_EQ(UpdateInputs(TheDiagram()), 1);
  EXPECT_EQ(TheDiagram().TextList[static_cast<size_t>(d)].DropDownIndex, 1);
  EXPECT_EQ(host.updates, 1);  // leaving "Water//a=?" ran the update once
  EXPECT_TRUE(host.restoring);
  EXPECT_FALSE(ActiveRun().RestoringDropDowns);
  EXPECT_EQ(TheDiagram().TextList[static_cast<size_t>(i)].theText, FormatNumber(7, MainBlock().Var(x).DisplayF));
  // Already showing the stored entry: nothing runs.
  EXPECT_EQ(UpdateInputs(TheDiagram()), 0);
  EXPECT_EQ(host.updates, 1);
}

TEST_F(ModesTest, UpdateInputsWritesAnEntrysStatementsInTheDecimalConventionInForce) {
  const char heldText = TextDecimalSeparator, held = DecimalSeparator;
  TextDecimalSeparator = '.';
  DecimalSeparator = ',';
  const int s = Var("Case$", 0);
  MainBlock().Var(s).isStringVar = true;
  MainBlock().Var(s).Value = InternString("Hot // T=1.5; P=2");
  const int d = Input(s);
  DiagramTextRec& dd = TheDiagram().TextList[static_cast<size_t>(d)];
  dd.DropDown = DiagramDropDown{{"Cold // T=0,5", "Hot // T=1,5: P=2"}};
  dd.DropDownIndex = 0;
  UpdateInputs(TheDiagram());
  TextDecimalSeparator = heldText;
  DecimalSeparator = held;
  EXPECT_EQ(TheDiagram().TextList[static_cast<size_t>(d)].DropDownIndex, 1);
  EXPECT_EQ(TheDiagram().TextList[static_cast<size_t>(d)].theText, "Hot // T=1,5: P=2");
}

TEST_F(ModesTest, ActivationRebindsByNameAndKeepsLostInputs) {
  const int x = Var("X", 1);
  const int y = Var("Y", 2);
  const int ix = Input(x);
  const int iy = Input(y);
  ActivationReport r = ActivateDiagramWindow(TheDiagram(), 0);
  EXPECT_TRUE(r.unbound.empty());
  EXPECT_EQ(TheDiagram().TextList[static_cast<size_t>(iy)].VarName, "Y");
  // The equations lose X and Y moves to another number.
  TheDiagram().TextList[static_cast<size_t>(ix)].VarName = "GONE";
  TheDiagram().TextList[static_cast<size_t>(iy)].VarNo = static_cast<int16_t>(x);
  r = ActivateDiagramWindow(TheDiagram(), 0);
  EXPECT_EQ(r.unbound, std::vector<std::string>{"GONE"});
  EXPECT_EQ(r.rebound, 1);
  ASSERT_EQ(TheDiagram().TextList.size(), 2u);  // kept, not deleted
  const DiagramTextRec& lost = TheDiagram().TextList[static_cast<size_t>(ix)];
  EXPECT_TRUE(InputUnbound(lost));
  EXPECT_EQ(lost.theText, kUnboundInputText);
  ASSERT_EQ(warnings.items.size(), 1u);
  EXPECT_NE(warnings.items[0].find("GONE"), std::string::npos);
  EXPECT_EQ(TheDiagram().TextList[static_cast<size_t>(iy)].VarNo, y);
  EXPECT_EQ(TheDiagram().TextList[static_cast<size_t>(iy)].theText, FormatNumber(2, MainBlock().Var(y).DisplayF));
}

}  // namespace
}  // namespace zor
