// Run mode, the rest: "Browse for filename" string inputs, the inputs after a
// document is read (drop-downs restored without lookup dialogs), and where the
// edit-mode tool palette appears.
#include <gtest/gtest.h>

#include <iterator>

#include "core/handles.h"
#include "core/numformat.h"
#include "core/run_context.h"
#include "diagram/controls.h"
#include "diagram/dialogs/text_item.h"
#include "diagram/modes.h"
#include "diagram/input_browse.h"
#include "diagram/install.h"
#include "diagram/palette_place.h"
#include "diagram/run_items.h"
#include "documents/doc_io.h"
#include "documents/doc_test_support.h"
#include "equations/vartable.h"

namespace zor {
namespace {

// Counts the Diagram updates and whether drop-downs were being restored.
class CountingControls : public DiagramControlHost {
 public:
  void DiagramUpdate() override {
    ++updates;
    restoring = ActiveRun().RestoringDropDowns;
  }
  int updates = 0;
  bool restoring = false;
};

class RunRestTest : public doctest::DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    InstallDiagramModel();
    InstallDiagramControlHost(&controls);
    InstallFileDialogHost(&files);
    DiagramEdit() = DiagramEditBox{};
  }
  void TearDown() override {
    InstallFileDialogHost(nullptr);
    InstallDiagramControlHost(nullptr);
    DiagramEdit() = DiagramEditBox{};
    UninstallDiagramModel();
    DocumentTest::TearDown();
  }
  int Var(const char* name, double value, bool isString = false) {
    const int k = FindOrAddVariable(name);
    VariableRec& v = MainBlock().Var(k);
    v.isStringVar = isString;
    v.Value = value;
    return k;
  }
  DiagramTextRec& Input(int k) {
    DiagramTextRec t;
    t.TextType = static_cast<uint8_t>(DiagTextType::inputvar);
    t.VarNo = static_cast<int16_t>(k);
    t.theRect = {20, static_cast<int16_t>(20 + 30 * TheDiagram().TextList.size()), 9999, 9999};
    TheDiagram().TextList.push_back(t);
    return TheDiagram().TextList.back();
  }
  std::string StringValue(int k) { return StringByIndex(static_cast<int>(MainBlock().Var(k).Value)); }
  CountingControls controls;
  ScriptedFileDialogHost files;
};

TEST_F(RunRestTest, BrowseForFilenamePutsTheChosenFileIntoTheStringInput) {
  const int f = Var("DataFile$", InternString("old.txt"), true);
  Input(f).SliderShowValue = true;  // "Browse for filename"
  DiagramEditBox& box = DiagramEdit();
  LoadShow(TheDiagram(), box, 0, false);
  ASSERT_TRUE(BrowsesForFileName(TheDiagram(), box));

  files.answer = [](const FileDialogRequest&) { return std::string("/data/pumps.txt"); };
  EXPECT_TRUE(BrowseForInputFile(TheDiagram(), box));
  EXPECT_EQ(files.last.Title, "Enter filename into string variable DataFile$");
  EXPECT_TRUE(files.last.InitialFile.empty());
  EXPECT_EQ(StringValue(f), "/data/pumps.txt");
  EXPECT_EQ(TheDiagram().TextList[0].theText, "/data/pumps.txt");
  EXPECT_FALSE(box.Visible);  // stored: the box closed

  // Cancel keeps the value; the item edited last is the one browsed for.
  files.answer = nullptr;
  EXPECT_FALSE(BrowseForInputFile(TheDiagram(), box));
  EXPECT_EQ(StringValue(f), "/data/pumps.txt");
  EXPECT_EQ(files.count, 2);

  // A long variable name: the title stops at 66 characters.
  const int longName = Var("A_very_long_string_variable_name_for_a_data_file$", 0, true);
  Input(longName).SliderShowValue = true;
  EXPECT_EQ(BrowseRequest(TheDiagram(), 1).Title.size(), 66u);
}

TEST_F(RunRestTest, OnlyFlaggedStringInputsWithoutAListBrowse) {
  const int s = Var("S$", 0, true);
  const int x = Var("X", 1);
  Input(s);                                   // 0: not flagged
  Input(x).SliderShowValue = true;            // 1: a number (a slider's "show value")
  DiagramTextRec& list = Input(s);            // 2: a string list
  list.SliderShowValue = true;
  list.DropDown = DiagramDropDown{{"a", "b"}};
  DiagramTextRec& out = Input(s);             // 3: an output
  out.TextType = static_cast<uint8_t>(DiagTextType::outputvar);
  out.SliderShowValue = true;
  DiagramEditBox box;
  for (int item : {0, 1, 2, 3, -1}) {
    box.Item = item;
    EXPECT_FALSE(BrowsesForFileName(TheDiagram(), box)) << item;
  }
  EXPECT_FALSE(BrowseForInputFile(TheDiagram(), box));
  EXPECT_EQ(files.count, 0);
}

TEST_F(RunRestTest, ReadingADocumentShowsTheStoredInputsAndRestoresDropDowns) {
  editor.SetText("Y = 2*X");
  const int x = Var("X", 5);
  MainBlock().Var(x).Guess = 1;
  const int fluid = Var("Fluid$", InternString("Air"), true);
  Input(x).theText = "1";  // shown before the last value was typed
  DiagramTextRec& dd = Input(fluid);
  dd.DropDown = DiagramDropDown{{"Water//a=?", "Air"}};
  dd.DropDownIndex = 0;
  dd.theText = "Water//a=?";
  ASSERT_TRUE(SaveDocument(Path("d.zor"))) << alerts.last_text;

  ASSERT_TRUE(ReadDocumentFile(false, Path("d.zor"))) << alerts.last_text;
  const DiagramModel& m = TheDiagram();
  ASSERT_EQ(m.TextList.size(), 2u);
  const int xr = VariableIndexByName(MainBlock(), "X");
  ASSERT_GT(xr, 0);
  EXPECT_EQ(MainBlock().Var(xr).Value, 5);  // the typed value, not the guess
  EXPECT_EQ(m.TextList[0].theText, FormatNumber(5, MainBlock().Var(xr).DisplayF));
  EXPECT_EQ(m.TextList[1].DropDownIndex, 1);
  EXPECT_EQ(controls.updates, 1);  // leaving "Water//a=?" ran the change handler once
  EXPECT_TRUE(controls.restoring);
  EXPECT_FALSE(ActiveRun().RestoringDropDowns);

  // Read again: the drop-down already shows its entry, nothing runs.
  ASSERT_TRUE(SaveDocument(Path("e.zor")));
  ASSERT_TRUE(ReadDocumentFile(false, Path("e.zor")));
  EXPECT_EQ(controls.updates, 1);
}

// Items added to a Diagram that already has an input are bound to their own
// variables after the document is saved and read again, whatever kind they
// are; the value typed into an input reaches the equations as typed.
TEST_F(RunRestTest, NewItemsKeepTheirOwnVariablesThroughSaveAndRead) {
  editor.SetText("A = pi*D^2/4\nQ = A*V\n");
  const int tin = Var("T_in", 300);
  DiagramModel& m = TheDiagram();
  struct Made {
    TextItemKind kind;
    const char* name;
    bool slider;
  } made[] = {
      {TextItemKind::Input, "T_in", true},  // the item the document had
      {TextItemKind::Input, "D", false},
      {TextItemKind::Input, "V", true},
      {TextItemKind::Output, "Q", false},
      {TextItemKind::Input, "Fluid$", false},
  };
  const int fluid = Var("Fluid$", InternString("Air"), true);
  (void)fluid;
  for (const Made& k : made) {
    const int v = VariableIndexByName(MainBlock(), k.name) > 0 ? VariableIndexByName(MainBlock(), k.name)
                                                              : Var(k.name, 1);
    TextItemDialogModel d(m, 0);
    d.Activate(-1);
    d.ChooseKind(k.kind);
    d.ChooseVariable(v);
    d.WithUnits = false;
    d.Slider = k.slider;
    d.Minimum = "0";
    d.Maximum = "1000";
    ASSERT_TRUE(d.Ok().Stored) << k.name;
    d.Close();
  }
  ASSERT_EQ(m.TextList.size(), std::size(made));
  EXPECT_EQ(m.TextList[0].VarNo, tin);
  // D typed with more digits than the item shows.
  DiagramEditBox& box = DiagramEdit();
  box.Item = 1;
  box.Visible = true;
  box.Text = "0.123456789";
  ASSERT_TRUE(UnloadHide(m, box));
  ASSERT_TRUE(SaveDocument(Path("pipe.zor"))) << alerts.last_text;

  ASSERT_TRUE(ReadDocumentFile(false, Path("pipe.zor"))) << alerts.last_text;
  ActivateDiagramWindow(TheDiagram(), 0);
  ASSERT_EQ(TheDiagram().TextList.size(), std::size(made));
  for (size_t i = 0; i < std::size(made); ++i) {
    const DiagramTextRec& t = TheDiagram().TextList[i];
    SCOPED_TRACE(made[i].name);
    EXPECT_EQ(t.VarName, made[i].name);
    ASSERT_GT(t.VarNo, 0);
    EXPECT_EQ(MainBlock().Var(t.VarNo).Name, made[i].name);
  }
  // The typed value is kept whole.
  const int d = VariableIndexByName(MainBlock(), "D");
  ASSERT_GT(d, 0);
  EXPECT_EQ(MainBlock().Var(d).Value, 0.123456789);
}

TEST_F(RunRestTest, RestoringDropDownsOpensNoLookupDialog) {
  const std::string text = "$OPENLOOKUP ?.LKT\nx = 1";
  {
    ScopedRunContext restoring;
    ActiveRun().RestoringDropDowns = true;
    EXPECT_EQ(Solve(text), 0) << alerts.last_text;
    EXPECT_EQ(files.count, 0);
  }
  // Otherwise the dialog asks (and Cancel cancels the calculation).
  Solve(text);
  EXPECT_EQ(files.count, 1);
  EXPECT_EQ(files.last.Title, "Open Lookup File");
}

TEST(PalettePlace, StoredPlaceUnlessItCoversAnItemThenAFreeCorner) {
  const int w = 60, h = 160, cw = 600, ch = 400;
  const CanvasRect topLeftItem{10, 10, 120, 40};
  const CanvasRect topRightItem{500, 10, 590, 40};
  const CanvasRect bottomRightItem{500, 300, 590, 390};
  struct Case {
    const char* what;
    std::vector<CanvasRect> items;
    CanvasPoint stored, expected;
  };
  const Case cases[] = {
      {"stored place free", {topLeftItem}, {200, 100}, {200, 100}},
      {"stored place covers an item", {topLeftItem}, {15, 15}, {cw - w - kPaletteMargin, kPaletteMargin}},
      {"stored place outside the window", {}, {580, 15}, {cw - w - kPaletteMargin, kPaletteMargin}},
      {"top right taken", {topLeftItem, topRightItem}, {15, 15}, {cw - w - kPaletteMargin, ch - h - kPaletteMargin}},
      {"both right corners taken",
       {topLeftItem, topRightItem, bottomRightItem},
       {15, 15},
       {kPaletteMargin, ch - h - kPaletteMargin}},
      {"nowhere free", {{0, 0, cw, ch}}, {15, 15}, {cw - w - kPaletteMargin, kPaletteMargin}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PalettePlaceAmong(c.items, cw, ch, w, h, c.stored), c.expected) << c.what;
}

TEST(PalettePlace, ObstaclesAreThisWindowsItemsWithoutTheBackground) {
  DiagramModel m;
  DiagramTextRec t;
  t.theRect = {10, 10, 9999, 9999};  // not measured yet
  m.TextList.push_back(t);
  t.WindowNo = 1;
  m.TextList.push_back(t);  // another window
  DiagramObject background;
  background.Rec.theRect = {0, 0, 600, 400};
  m.ObjectList.push_back(background);
  DiagramObject pump;
  pump.Rec.theRect = {300, 200, 250, 150};  // drawn from its bottom right
  m.ObjectList.push_back(pump);
  const std::vector<CanvasRect> r = PaletteObstacles(m, 0, 600, 400);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0], (CanvasRect{10, 10, 70, 30}));
  EXPECT_EQ(r[1], (CanvasRect{250, 150, 300, 200}));
}

}  // namespace
}  // namespace zor
