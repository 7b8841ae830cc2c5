// Run mode of the Diagram: the in-place input's checks, the Tab order and
// the calculate buttons (with a scripted calculation host and the headless
// window table).
#include <gtest/gtest.h>

#include <cmath>

#include <functional>

#include "analyses/solve_table_dialog.h"
#include "app/child_windows.h"
#include "core/charsets.h"
#include "core/handles.h"
#include "core/numformat.h"
#include "core/run_context.h"
#include "core/values.h"
#include "diagram/install.h"
#include "diagram/run_items.h"
#include "documents/doc_test_support.h"
#include "equations/compile_state.h"
#include "equations/solution_state.h"
#include "equations/vartable.h"
#include "tables/table_model.h"

namespace zor {
namespace {

// The base setup the input and button tests share. The Diagram model, the edit box, the clock and
// the window table are program-wide, so SetUp puts known ones in and TearDown takes them out
// again; no test sees the box or the windows of the one before.
class RunItemsTest : public doctest::DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    InstallDiagramModel();
    // The clock reads `now` at each call, so a test moves time by adding to it. It captures this
    // object, which is why TearDown must remove it.
    SetDiagramClock([this] { return now; });
    // A fresh box has LastErrorTime -1000000. With `now` at 100000 the difference is 1100000 ms,
    // well over the gate's 1000, so the first refusal in a test shows its message.
    DiagramEdit() = DiagramEditBox{};
    InstallChildWindows(&windows);
  }
  void TearDown() override {
    InstallChildWindows(nullptr);
    SetDiagramClock(nullptr);
    DiagramEdit() = DiagramEditBox{};
    UninstallDiagramModel();
    DiagramInputs() = DiagramInputModel{};
    DocumentTest::TearDown();
  }
  // A name already known gives the existing variable, whose value is then overwritten. Callers
  // keep the number, not a reference, as adding variables may move the records.
  int Var(const char* name, double value) {
    const int k = FindOrAddVariable(name);
    MainBlock().Var(k).Value = value;
    return k;
  }
  // An input item of variable k in window w.
  int Input(int k, int window = 0) {
    DiagramTextRec t;
    t.TextType = static_cast<uint8_t>(DiagTextType::inputvar);
    t.VarNo = static_cast<int16_t>(k);
    t.WindowNo = static_cast<int16_t>(window);
    TheDiagram().TextList.push_back(t);
    return static_cast<int>(TheDiagram().TextList.size()) - 1;
  }
  // Types text into input item i and leaves the box.
  bool Type(int i, const std::string& text) {
    DiagramEditBox& box = DiagramEdit();
    // After a refusal the box still has Item i, so typing goes on in the open box. Otherwise
    // LoadShow must come first: with the box not visible, UnloadHide would return true and store
    // nothing.
    if (box.Item != i) LoadShow(TheDiagram(), box, i, false);
    box.Text = text;
    return UnloadHide(TheDiagram(), box);
  }
  int64_t now = 100000;
  HeadlessChildWindows windows;
};

TEST_F(RunItemsTest, IllegalTextShowsOneMessageASecond) {
  const int x = Var("X", 3);
  const int i = Input(x);
  EXPECT_FALSE(Type(i, "abc"));
  EXPECT_EQ(alerts.count, 1);
  EXPECT_EQ(alerts.last_text, "Illegal input for X.");
  EXPECT_TRUE(DiagramEdit().Visible);  // the box stays open
  EXPECT_TRUE(DiagramEdit().HasError);
  now += 500;  // the Tab within a second: refused without a word
  // The box still holds "abc". Only 500 ms have passed, so the text is refused again but the gate
  // keeps the alert count at 1.
  EXPECT_FALSE(UnloadHide(TheDiagram(), DiagramEdit()));
  EXPECT_EQ(alerts.count, 1);
  EXPECT_EQ(MainBlock().Var(x).Value, 3);
  now += 1500;
  EXPECT_TRUE(Type(i, "4"));
  EXPECT_FALSE(DiagramEdit().Visible);
  EXPECT_EQ(DiagramEdit().Item, -1);
  EXPECT_EQ(MainBlock().Var(x).Value, 4);
  EXPECT_EQ(TheDiagram().TextList[static_cast<size_t>(i)].Value, 4);
}

// A number typed in an input is read as the convention means, or refused:
// a grouping mark that groups nothing is never skipped (2.5 under the
// decimal comma is not 25).
TEST_F(RunItemsTest, TypedNumbersFollowTheConventionOrAreRefused) {
  const int x = Var("X", 3);
  const int i = Input(x);
  struct Case {
    bool comma;
    const char* text;
    double value;  // NaN: refused, the value stays
  };
  // The accepted values are exact in binary, so the == comparison below needs no tolerance.
  const Case cases[] = {
      {false, "2.5", 2.5},     {false, "1,234.5", 1234.5}, {false, "-2.5E-1", -0.25},
      {false, "2,5", NAN},     {false, "1,000.5.1", NAN},
      {true, "2,5", 2.5},      {true, "1.234,5", 1234.5},  {true, "-2,5E-1", -0.25},
      {true, "2.5", NAN},      {true, "1.2345", NAN},      {true, "0.5", NAN},
  };
  for (const Case& c : cases) {
    if (c.comma) SetDecimalCommaCharsets(); else SetDecimalPointCharsets();
    // Starting from 3 each time shows whether a refused text left the variable alone.
    MainBlock().Var(x).Value = 3;
    now += 2000;
    EXPECT_EQ(Type(i, c.text), !std::isnan(c.value)) << c.text;
    EXPECT_EQ(MainBlock().Var(x).Value, std::isnan(c.value) ? 3 : c.value) << c.text;
    // A refused case leaves the box open on the item. "3" is valid under both conventions and
    // closes it, so the next case opens the box afresh.
    if (DiagramEdit().Visible) {
      now += 2000;
      Type(i, "3");
    }
  }
  // The character sets are program-wide; later tests expect the decimal point.
  SetDecimalPointCharsets();
}

TEST_F(RunItemsTest, LimitsAreCheckedUnlessCleared) {
  const int x = Var("X", 3);
  MainBlock().Var(x).Lower = 0;
  MainBlock().Var(x).Upper = 100;
  const int i = Input(x);
  EXPECT_TRUE(Type(i, "100"));  // a limit itself is accepted
  // An accepted value also sets LastErrorTime. Without this step the refusal of 150 would come 0
  // ms later, and no message would reach last_text.
  now += 2000;
  EXPECT_FALSE(Type(i, "150"));
  EXPECT_EQ(alerts.last_text, "The value of X must be between 0 and 100.");
  EXPECT_EQ(MainBlock().Var(x).Value, 100);
  now += 2000;
  // Only the upper limit is left to check, and -1E6 is below 100.
  MainBlock().Var(x).Lower = -9999;  // not checked
  EXPECT_TRUE(Type(i, "-1E6"));
  EXPECT_EQ(MainBlock().Var(x).Value, -1e6);
}

TEST_F(RunItemsTest, InfinityStringsAndBadVariableNumbers) {
  const int x = Var("X", 3);
  const int i = Input(x);
  EXPECT_TRUE(Type(i, "INF"));
  EXPECT_TRUE(std::isinf(MainBlock().Var(x).Value));
  EXPECT_EQ(TheDiagram().TextList[static_cast<size_t>(i)].theText, FormatNumberUngrouped(kInfinity, MainBlock().Var(x).DisplayF));

  const int s = FindOrAddVariable("F$");
  // Must be set before typing: UnloadHide interns the text of a string variable, skipping the
  // number parse and the limits, and stores the index as Guess too.
  MainBlock().Var(s).isStringVar = true;
  const int j = Input(s);
  EXPECT_TRUE(Type(j, "Water"));
  const double index = InternString("Water");
  EXPECT_EQ(MainBlock().Var(s).Value, index);
  EXPECT_EQ(MainBlock().Var(s).Guess, index);
  EXPECT_EQ(TheDiagram().TextList[static_cast<size_t>(j)].Value, index);

  // An item whose variable is out of range: the box closes, nothing stored.
  const int k = Input(MainBlock().NVars() + 5);
  // Five past the last variable fails the range check, so UnloadHide skips the storing part and,
  // with no error standing, goes straight to closing.
  EXPECT_TRUE(Type(k, "7"));
  EXPECT_FALSE(DiagramEdit().Visible);
  EXPECT_EQ(TheDiagram().TextList[static_cast<size_t>(k)].Value, 0);
}

TEST_F(RunItemsTest, TabVisitsInputsThenButtonsThenTheFirstInput) {
  DiagramModel& m = TheDiagram();
  const int h = Var("H", 1);
  const int a = Input(Var("A", 1));
  const int hidden = Input(Var("B", 1));
  // H is 1, above the 0.99 threshold, so this item is hidden. Window 0 is left with the inputs at
  // positions 0 and 3.
  m.TextList[static_cast<size_t>(hidden)].HideVarNo = static_cast<int16_t>(h);
  Input(Var("C", 1), 1);  // another window's
  const int c = Input(Var("D", 1));
  DiagramButtonRec b;
  m.ButtonList = {b, b, b};
  m.ButtonList[1].Hidden = true;
  using S = TabStop;
  EXPECT_EQ(NextTabStop(m, 0, {}), (S{S::Input, a}));
  EXPECT_EQ(NextTabStop(m, 0, {S::Input, a}), (S{S::Input, c}));
  EXPECT_EQ(NextTabStop(m, 0, {S::Input, c}), (S{S::Button, 0}));
  EXPECT_EQ(NextTabStop(m, 0, {S::Button, 0}), (S{S::Button, 2}));
  EXPECT_EQ(NextTabStop(m, 0, {S::Button, 2}), (S{S::Input, a}));
  // Without a visible input only the buttons take turns.
  for (DiagramTextRec& t : m.TextList) t.Hidden = true;
  m.TextList[static_cast<size_t>(hidden)].HideVarNo = 0;
  // No button follows 2 and the input list is empty, so the wrap to the first input falls through
  // to the first button.
  EXPECT_EQ(NextTabStop(m, 0, {S::Button, 2}), (S{S::Button, 0}));
  EXPECT_EQ(NextTabStop(m, 0, {}), (S{S::Button, 0}));
  EXPECT_FALSE(DiagramHasInput(m, false));
  // Hidden inputs still count here, unlike in the Tab order.
  EXPECT_TRUE(DiagramHasInput(m, true));
}

// A calculation host that records what runs and what the table modes were.
class ScriptedCalc : public CalcButtonHost {
 public:
  void RunCommand(std::string_view id) override {
    commands.emplace_back(id);
    // Must be noted during the call, since the run context puts the flag back when the button's
    // work ends.
    skipSeen.push_back(ActiveRun().SkipCalcConfirms);
    if (onCommand) onCommand(id);
  }
  SolveTableOutcome RunSolveTable(const SolveTableRequest& r) override {
    tables.push_back(CurrentTableID(kTableParametric));
    useDiagram.push_back(SolveTableSettings().UseDiagramInput && UseDiagramInput);
    requests.push_back(r);
    buttonFlag.push_back(ActiveRun().DiagramButtonSolving);
    // An outcome without an error leaves ErrorState at 0, so the loop over the tabs goes on to the
    // next table.
    return {};
  }
  void CheckShowWindow() override { ++shows; }
  bool AnimationBarVisible() override { return false; }
  std::vector<std::string> commands;
  std::vector<bool> skipSeen, useDiagram, buttonFlag;
  std::vector<int> tables;
  std::vector<SolveTableRequest> requests;
  std::function<void(std::string_view)> onCommand;
  int shows = 0;
};

class CalcButtonTest : public RunItemsTest {
 protected:
  void SetUp() override {
    // The base comes first: it installs the window table that the slots below are created in.
    RunItemsTest::SetUp();
    InstallCalcButtonHost(&calc);
    windows.Create(kSlotDiagram, "Diagram Window");
    windows.Create(kSlotResiduals, "Residuals");
    windows.Create(kSlotParametric, "Parametric Table", {"Table 1", "Table 2", "Table 3"});
    windows.SetActive(kSlotDiagram);
  }
  void TearDown() override {
    // The installed pointer refers to a member of this object and must not outlast it.
    InstallCalcButtonHost(nullptr);
    RunItemsTest::TearDown();
  }
  void Tables(int n) {
    const int x = Var("X", 1);
    for (int i = 0; i < n; ++i) NewParametricTable(4, {x}, "Table " + std::to_string(i + 1));
  }
  ScriptedCalc calc;
};

TEST_F(CalcButtonTest, TableButtonsRunTheirTabsWithTheDiagramInput) {
  Tables(3);
  // Starting from false makes both effects visible: true during the run, false again after it.
  SolveTableSettings().UseDiagramInput = false;
  DoCalcButtonSolve(1, 2, true, false);
  EXPECT_EQ(calc.tables, std::vector<int>{2});
  EXPECT_EQ(calc.useDiagram, std::vector<bool>{true});
  EXPECT_EQ(calc.buttonFlag, std::vector<bool>{true});
  EXPECT_FALSE(SolveTableSettings().UseDiagramInput);  // back after the run
  EXPECT_FALSE(UseDiagramInput);
  EXPECT_FALSE(ActiveRun().DiagramButtonSolving);
  EXPECT_FALSE(ActiveRun().SkipCalcConfirms);
  EXPECT_TRUE(calc.commands.empty());

  calc.tables.clear();
  DoCalcButtonSolve(1, 0, true, false);  // every tab
  EXPECT_EQ(calc.tables, (std::vector<int>{1, 2, 3}));
  calc.tables.clear();
  DoCalcButtonSolve(3, 3, true, false);  // min/max table mode on tab 3
  // The requests are not cleared between presses: one for tab 2, three for every tab, one for tab
  // 3.
  ASSERT_EQ(calc.requests.size(), 5u);
  EXPECT_TRUE(calc.requests.back().MinMaxTableMode);
  DoCalcButtonSolve(5, 1, true, false);
  EXPECT_TRUE(calc.requests.back().UncertaintyTableMode);
  EXPECT_FALSE(calc.requests.back().MinMaxTableMode);

  // With confirmations: the dialog command after choosing the tab.
  DoCalcButtonSolve(1, 2, false, false);
  EXPECT_EQ(calc.commands, std::vector<std::string>{"SolveTable"});
  EXPECT_EQ(CurrentTableID(kTableParametric), 2);
  DoCalcButtonSolve(0, 0, true, false);
  DoCalcButtonSolve(4, 0, false, false);
  EXPECT_EQ(calc.commands, (std::vector<std::string>{"SolveTable", "Solve", "Uncertainty"}));
  // Solve Table and Uncertainty were pressed with confirmations, Solve without.
  EXPECT_EQ(calc.skipSeen, (std::vector<bool>{false, true, false}));
}

TEST_F(CalcButtonTest, NoTableEditModeAndTheResidualsWindow) {
  windows.BringToFront(kSlotSolution);
  windows.SetActive(kSlotSolution);
  const int before = windows.At(kSlotSolution).frontOrder;
  // With no table the press returns right after its alert, before the window steps, so neither the
  // front order nor the show count changes.
  DoCalcButtonSolve(1, 0, true, false);
  EXPECT_EQ(alerts.last_text, "SOLVETABLE command issued but Parametric table does not exist.");
  EXPECT_EQ(windows.At(kSlotSolution).frontOrder, before);  // not brought again
  EXPECT_EQ(calc.shows, 0);

  DoCalcButtonSolve(0, 0, false, true);  // edit mode calculates nothing
  EXPECT_TRUE(calc.commands.empty());

  // A failed solve that showed the Residuals window keeps it in front.
  calc.onCommand = [this](std::string_view) {
    windows.ShowChild(kSlotResiduals);
    windows.BringToFront(kSlotResiduals);
    windows.SetActive(kSlotResiduals);
  };
  DoCalcButtonSolve(0, 0, false, false);
  EXPECT_EQ(windows.FrontSlot(), kSlotResiduals);
  EXPECT_EQ(calc.shows, 1);  // only the edit-mode press got to the window steps
}

TEST_F(CalcButtonTest, FirstRunVariableOutOfRangeAsks479) {
  Tables(1);
  const int first = Var("First", 0);
  CurrentTable(kTableParametric)->FirstRunVarNo = static_cast<int16_t>(first);
  // Answering No gives up before any request is made. Answering Yes below replaces the run 0 by 1
  // in the request only; the variable keeps its value, so the question comes again.
  alerts.answer = kModalNo;
  EXPECT_FALSE(RunCalcButtonTable(false));
  EXPECT_TRUE(calc.requests.empty());
  EXPECT_EQ(alerts.last_text,
            "The value of First must be between 1 and 4.  Its current value is 0.  Continue with default value?");
  alerts.answer = kModalYes;
  EXPECT_TRUE(RunCalcButtonTable(false));
  ASSERT_EQ(calc.requests.size(), 1u);
  EXPECT_EQ(calc.requests[0].FirstRun, 1);
}

}  // namespace
}  // namespace zor
