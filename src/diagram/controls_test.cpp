// The item controls' rules: slider mapping, entries files, drop-down input
// switching and text form, formatted entries as runs, check box and radio
// group clicks and what they contribute to the equations.
#include <gtest/gtest.h>

#include <fstream>

#include "core/handles.h"
#include "core/numformat.h"
#include "diagram/controls.h"
#include "diagram/install.h"
#include "diagram/run_items.h"
#include "documents/doc_test_support.h"
#include "equations/compile_state.h"
#include "equations/diagram_inputs.h"
#include "equations/solution_state.h"
#include "equations/vartable.h"

namespace zor {
namespace {

// Counts the host calls instead of compiling or drawing, so a test can tell a click that
// recalculates from one that only changes state. The counters add up over a whole test, so later
// expectations include the calls of earlier steps.
class RecordingControls : public DiagramControlHost {
 public:
  void DiagramUpdate() override { ++updates; }
  void RedrawAll() override { ++redraws; }
  void CheckShowWindow() override { ++shows; }
  int updates = 0, redraws = 0, shows = 0;
};

// The model, the edit box, the inputs and the control host are reached through global functions,
// so the fixture puts fresh ones in place before each test and clears them afterwards. A test that
// skipped this would see the items of the one before it.
class ControlsTest : public doctest::DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    InstallDiagramModel();
    InstallDiagramControlHost(&host);
    DiagramEdit() = DiagramEditBox{};
  }
  // The installed host is a member of the fixture. It has to be uninstalled here, or the global
  // pointer would outlive the object it points to.
  void TearDown() override {
    InstallDiagramControlHost(nullptr);
    DiagramEdit() = DiagramEditBox{};
    UninstallDiagramModel();
    DiagramInputs() = DiagramInputModel{};
    DocumentTest::TearDown();
  }
  // Answers the variable's index in the main block. Tests keep this index and look the variable up
  // again each time, rather than holding a reference.
  int Var(const char* name, double value) {
    const int k = FindOrAddVariable(name);
    MainBlock().Var(k).Value = value;
    return k;
  }
  // Adds an item of the given type for variable k and answers its position in TextList. A position
  // survives later additions, whereas a reference could dangle once the vector grows.
  int Item(DiagTextType type, int k) {
    DiagramTextRec t;
    t.TextType = static_cast<uint8_t>(type);
    t.VarNo = static_cast<int16_t>(k);
    TheDiagram().TextList.push_back(t);
    return static_cast<int>(TheDiagram().TextList.size()) - 1;
  }
  RecordingControls host;
};

// The track is 200 steps wide, so position 5 is 105/200 of the way: 0 + 0.525 * 10 = 5.25, which
// rounds to 5 for whole numbers. The other way, 50 on limits 0 to 10 would lie at 900 and stops at
// 100.
TEST(SliderTest, PositionsMapOntoTheLimits) {
  EXPECT_DOUBLE_EQ(SliderValue(-100, 0, 10, false), 0);
  EXPECT_DOUBLE_EQ(SliderValue(0, 0, 10, false), 5);
  EXPECT_DOUBLE_EQ(SliderValue(100, 0, 10, false), 10);
  EXPECT_DOUBLE_EQ(SliderValue(5, 0, 10, false), 5.25);
  EXPECT_DOUBLE_EQ(SliderValue(5, 0, 10, true), 5);
  EXPECT_EQ(SliderPosition(5, 0, 10), 0);
  EXPECT_EQ(SliderPosition(50, 0, 10), 100);  // clamped to the track
}

// The middle of 2 to 4 gives 3. After Hi changes to 12 the right end gives 12, which shows that
// the limits are read from their variables at each move and not kept from the first one.
TEST_F(ControlsTest, SliderLimitsFollowTheirVariablesAndTheHint) {
  const int x = Var("X", 0);
  const int lo = Var("Lo", 2), hi = Var("Hi", 4);
  MainBlock().Var(x).LowerVarNo = static_cast<int16_t>(lo);
  MainBlock().Var(x).UpperVarNo = static_cast<int16_t>(hi);
  const int i = Item(DiagTextType::inputvar, x);
  TheDiagram().TextList[static_cast<size_t>(i)].Slider = DiagramSlider{};
  EXPECT_EQ(SliderMoved(TheDiagram(), i, 0), FormatNumber(3, MainBlock().Var(x).DisplayF));
  EXPECT_DOUBLE_EQ(MainBlock().Var(x).Value, 3);
  MainBlock().Var(hi).Value = 12;
  TheDiagram().TextList[static_cast<size_t>(i)].SliderShowValue = true;  // value shown above: no hint
  EXPECT_EQ(SliderMoved(TheDiagram(), i, 100), "");
  EXPECT_DOUBLE_EQ(MainBlock().Var(x).Value, 12);
}

TEST_F(ControlsTest, EntriesFilesAndTheTextForm) {
  // Blank lines vanish and quotes come off in pairs, but a line that is a single quote stays as it
  // is, since it is not longer than one character.
  EXPECT_EQ(ParseEntriesText("'Water'\r\nAir\r\n\r\n'\r\n"), (std::vector<std::string>{"Water", "Air", "'"}));
  const std::string path = Path("fluids.txt");
  std::ofstream(path) << "'Water'\nAir\n\n";
  DiagramTextRec t;
  t.DropDown = DiagramDropDown{{"old"}};
  // No entry is chosen at first, so the read below must also set the index to 0.
  t.DropDownIndex = -1;
  t.FileNo = static_cast<int16_t>(InternString(path));
  EXPECT_TRUE(RefreshDropDownEntries(t));
  EXPECT_EQ(t.DropDown->Items, (std::vector<std::string>{"Water", "Air"}));
  EXPECT_EQ(t.DropDownIndex, 0);
  EXPECT_FALSE(RefreshDropDownEntries(t));  // same file time: not read again
  // A missing file clears FileNo and keeps the entries, without a word.
  t.FileNo = static_cast<int16_t>(InternString(Path("gone.txt")));
  EXPECT_FALSE(RefreshDropDownEntries(t));
  EXPECT_EQ(t.FileNo, 0);
  EXPECT_EQ(t.DropDown->Items.size(), 2u);
  EXPECT_EQ(alerts.count, 0);

  const std::vector<std::string> entries{"a", "b", "c"};
  const std::string form = DropDownTextForm(entries);
  // Every number is followed by a blank, the last one too. The exact string is compared because
  // the stored form has to survive a round trip unchanged.
  EXPECT_EQ(form, std::to_string(InternString("a")) + " " + std::to_string(InternString("b")) + " " +
                      std::to_string(InternString("c")) + " ");
  EXPECT_EQ(DropDownEntriesFromTextForm(form), entries);
  EXPECT_EQ(DropDownTextForm(DropDownEntriesFromTextForm(form)), form);
}

TEST_F(ControlsTest, DropDownEntriesSwitchOutputsIntoInputs) {
  const int s = Var("Pump$", 0);
  MainBlock().Var(s).isStringVar = true;
  const int p = Var("P_in", 101.3);
  const int d = Item(DiagTextType::inputvar, s);
  const int out = Item(DiagTextType::outputvar, p);
  // Both items are already in TextList, so this reference stays valid: nothing is added to the
  // list after it is taken.
  DiagramTextRec& dd = TheDiagram().TextList[static_cast<size_t>(d)];
  dd.DropDown = DiagramDropDown{{"Pump B", "Pump A//P_in=?", "Pump C"}};
  dd.DropDownIndex = 0;
  dd.theText = "Pump B";
  // Moving from a plain entry to the one with "//" turns the P_in item into an input. It takes
  // over the variable's present value, 101.3, both as number and as ungrouped text.
  DropDownChanged(TheDiagram(), d, 1);
  const DiagramTextRec& o = TheDiagram().TextList[static_cast<size_t>(out)];
  EXPECT_EQ(o.TextType, static_cast<uint8_t>(DiagTextType::inputvar));
  EXPECT_EQ(o.theText, FormatNumberUngrouped(101.3, MainBlock().Var(p).DisplayF));
  EXPECT_EQ(o.Value, 101.3);
  EXPECT_EQ(host.updates, 1);
  EXPECT_EQ(host.shows, 1);
  // Back to a plain entry: the input is an output again, the update runs.
  DropDownChanged(TheDiagram(), d, 2);
  EXPECT_EQ(TheDiagram().TextList[static_cast<size_t>(out)].TextType, static_cast<uint8_t>(DiagTextType::outputvar));
  EXPECT_EQ(host.updates, 2);
  // Between plain entries: the string value only, nothing recalculated.
  DropDownChanged(TheDiagram(), d, 0);
  // Entries 2 and 0 are both plain, so the update count stays at 2 while the string variable takes
  // the number of the new entry's text.
  EXPECT_EQ(host.updates, 2);
  EXPECT_EQ(MainBlock().Var(s).Value, InternString("Pump B"));
  EXPECT_FALSE(SolutionAvailable());
  // The list shows each entry's caption; the whole entry stays the value.
  for (const auto& [entry, caption] : std::vector<std::pair<std::string, std::string>>{
           {"Pump A//P_in=?", "Pump A"}, {"Water // T=300; P=100", "Water"}, {"higher//", "higher"},
           {"Pump C", "Pump C"}, {"//P_in=?", ""}})
    EXPECT_EQ(DropDownCaption(entry), caption) << entry;
}

TEST(FormattedEntries, MarkupBecomesRuns) {
  using A = AccentKind;
  struct Case {
    const char* entry;
    std::vector<EntryRun> runs;
  };
  // A subscript is drawn at size 8 for a font size of 10 and lowered by 10 * 3 / 8 = 3.75. The
  // superscript plus sign below is raised by 2 instead.
  const double lo = -10.0 * 3 / 8;
  const Case cases[] = {
      {"T_1_2", {{"T", false, 10, 0, A::None}, {"1,2", false, 8, lo, A::None}}},
      {"_INFINITY", {{"\u221E", true, 8, lo, A::None}}},
      {"ALPHA_1", {{"\u03B1", true, 10, 0, A::None}, {"1", false, 8, lo, A::None}}},
      {"x//y", {{"x", false, 10, 0, A::None}}},
      {"??", {{" ", false, 10, 0, A::None}}},
      {"P|STAR", {{"P*", false, 10, 0, A::None}}},
      {"P|PLUS", {{"P", false, 10, 0, A::None}, {"+", false, 8, 2, A::None}}},
      {"V_DOT", {{"V", false, 10, 0, A::Dot}}},
      {"x_BAR y_HAT", {{"x", false, 10, 0, A::Bar}, {" ", false, 10, 0, A::None}, {"y", false, 10, 0, A::Hat}}},
      {"'a_b^c'", {{"a_b^c", false, 10, 0, A::None}}},
      {"T_1 [C]", {{"T", false, 10, 0, A::None}, {"1", false, 8, lo, A::None}, {" [C]", false, 10, 0, A::None}}},
  };
  for (const Case& c : cases) EXPECT_EQ(FormattedEntryRuns(c.entry), c.runs) << c.entry;
  EntryRunOptions plain;
  // With name formatting off, a leading Greek letter name stays as plain letters.
  plain.formattedNames = false;
  EXPECT_EQ(EntryRunsText(FormattedEntryRuns("ALPHA", plain)), "ALPHA");
}

TEST_F(ControlsTest, CheckBoxesAndRadioGroupsContributeByTheirState) {
  DiagramModel& m = TheDiagram();
  m.MainVisible = true;
  DiagramCheckBoxRec c;
  c.DoWhenChecked = {"a=1"};
  // The list for the unchecked state is empty on purpose: the click below must run the update
  // although it adds no statement.
  c.DowhenNotChecked = {};
  m.CheckButtonList.push_back(c);
  // A run-mode click with an empty list for the new state still updates.
  m.CheckButtonList[0].Checked = true;
  EXPECT_TRUE(CheckBoxClicked(m, 0, false));
  EXPECT_FALSE(m.CheckButtonList[0].Checked);
  EXPECT_EQ(host.updates, 1);
  EXPECT_FALSE(CheckBoxClicked(m, 0, true));  // edit mode: nothing
  EXPECT_EQ(host.updates, 1);

  DiagramRadioGroupRec g;
  ASSERT_TRUE(SetRadioButtons(g, {"A", "B", "C", "D", "E"}, {{"b=1"}, {"b=2"}, {}, {}, {"b=5"}}));
  // Setting three captions over five must shrink both lists together, so that no statements of the
  // removed buttons stay behind. The refused call with nine captions then leaves these three
  // untouched.
  ASSERT_TRUE(SetRadioButtons(g, {"A", "B", "C"}, {{"b=1"}, {"b=2"}, {"b=3"}}));
  EXPECT_EQ(g.Items.size(), 3u);
  EXPECT_EQ(g.DowhenChecked.size(), 3u);
  EXPECT_FALSE(SetRadioButtons(g, std::vector<std::string>(9, "x"), {}));  // more than eight refused
  EXPECT_EQ(g.Items.size(), 3u);
  g.LastButtonChecked = 1;
  g.ItemIndex = 1;
  m.RadioGroupList.push_back(g);
  m.RadioGroupList[0].ItemIndex = 2;  // the click moved it in edit mode ...
  EXPECT_FALSE(RadioGroupClicked(m, 0, 2, true));
  EXPECT_EQ(m.RadioGroupList[0].ItemIndex, 1);  // ... and the previous one stays checked
  EXPECT_TRUE(RadioGroupClicked(m, 0, 2, false));
  EXPECT_EQ(m.RadioGroupList[0].LastButtonChecked, 2);
  // This total covers both run-mode clicks so far, the one on the check box and the one on the
  // radio group.
  EXPECT_EQ(host.shows, 1);

  // What the compile takes: hidden contributes nothing; without "Execute
  // ... when changed" a control counts for Solve but not for the update.
  auto collected = [&](bool update) {
    // Refills the global inputs from the model on each call, so a change made to the model between
    // two calls shows in the next result.
    DiagramInputModel& view = DiagramInputs();
    FillDiagramInputs(m, view);
    view.TakesInputs = true;
    view.UpdateRunning = update;
    CollectDiagramInputs();
    std::vector<std::string> s;
    for (const auto& e : DiagramInputStatements) s.push_back(e.first);
    return s;
  };
  m.CheckButtonList[0].Checked = true;
  EXPECT_EQ(collected(false), (std::vector<std::string>{"a=1", "b=3"}));
  // Neither control has ExecuteonChange set yet, so the update takes nothing although a plain
  // Solve has just taken both statements.
  EXPECT_TRUE(collected(true).empty());
  m.CheckButtonList[0].ExecuteonChange = true;
  EXPECT_EQ(collected(true), std::vector<std::string>{"a=1"});
  m.CheckButtonList[0].Hidden = true;
  m.RadioGroupList[0].ItemIndex = -1;  // no checked button
  EXPECT_TRUE(collected(false).empty());
}

}  // namespace
}  // namespace zor
