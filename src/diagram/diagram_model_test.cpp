// The Diagram model's rules (visibility, bindings by name, clearing, undo,
// variable references, plot buttons) and the model in charge of a document's
// Diagram sections: reading, saving, compiling with its inputs.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "core/handles.h"
#include "diagram/clip_streams.h"
#include "diagram/diagram_codec.h"
#include "diagram/diagram_model.h"
#include "diagram/diagram_test_fixture.h"
#include "diagram/editing.h"
#include "diagram/grouping.h"
#include "diagram/install.h"
#include "diagram/modes.h"
#include "documents/doc_test_support.h"
#include "documents/rich_text.h"
#include "equations/services.h"
#include "equations/vartable.h"
#include "plots/model/install.h"
#include "plots/window/plot_window_hosts.h"
#include "plots/window/tab_ops.h"

namespace zor {
namespace {

using namespace diagramtest;

class DiagramModelTest : public doctest::DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    InstallPlotModel();
    InstallDiagramModel();
  }
  void TearDown() override {
    UninstallDiagramModel();
    UninstallPlotModel();
    DiagramInputs() = DiagramInputModel{};
    DocumentTest::TearDown();
  }
  // A Main variable with a value.
  int Var(const char* name, double value) {
    const int k = FindOrAddVariable(name);
    MainBlock().Var(k).Value = value;
    return k;
  }
  DiagramModel Fixture() {
    DiagramModel m;
    std::string err;
    DiagramReadOptions opt;
    opt.Version = kV;
    EXPECT_TRUE(DecodeDiagramSection(DiagramFixture(), opt, m, err)) << err;
    EXPECT_TRUE(DecodeDiagramObjects(ObjectsFixture(), opt, m, err)) << err;
    return m;
  }
};

TEST_F(DiagramModelTest, HiddenTextItems) {
  DiagramModel m;
  const int h = Var("h", 0.5);
  DiagramTextRec t;
  t.HideVarNo = static_cast<int16_t>(h);
  m.TextList.push_back(t);
  EXPECT_TRUE(TextItemHidden(m, m.TextList[0]));  // any value but 0 hides
  // In a group whose hide variable is 0.5 the item is shown, whatever its own.
  DiagramObject g;
  g.Rec.ObjectType = static_cast<uint8_t>(PlotObjectKind::Group);
  g.Rec.HideVarNo = static_cast<int16_t>(h);
  m.ObjectList.push_back(g);
  m.TextList[0].inGroup = 0;
  EXPECT_FALSE(TextItemHidden(m, m.TextList[0]));
  MainBlock().Var(h).Value = 1;
  EXPECT_TRUE(TextItemHidden(m, m.TextList[0]));
  // Without a counting hide variable: the Hidden flag (the group's Hide).
  m.TextList[0].inGroup = -1;
  m.TextList[0].HideVarNo = 0;
  m.TextList[0].Hidden = true;
  EXPECT_TRUE(TextItemHidden(m, m.TextList[0]));
}

TEST_F(DiagramModelTest, BindingsByName) {
  DiagramNameBinding b;
  ASSERT_TRUE(BindDiagramName("X[3]", {}, b));
  EXPECT_EQ(MainBlock().Var(b.Left).Name, "X.left[3]");
  EXPECT_EQ(MainBlock().Var(b.Top).Name, "X.top[3]");
  EXPECT_EQ(MainBlock().Var(b.Hide).Name, "X.hide[3]");
  EXPECT_EQ(b.Color, 0);
  ASSERT_TRUE(BindDiagramName("G", {true, true, true}, b));
  EXPECT_EQ(MainBlock().Var(b.Text).Name, "G.text$");
  EXPECT_EQ(MainBlock().Var(b.Height).Name, "G.height");
  const int before = MainBlock().NVars();
  for (const char* refused : {"a.b", "X]", "1abc", ""}) {
    EXPECT_FALSE(BindDiagramName(refused, {}, b)) << refused;
    EXPECT_EQ(b.Left, 0);
  }
  EXPECT_EQ(MainBlock().NVars(), before);
  EXPECT_EQ(ErrorState, 0);
  // Names are cut to 30 characters with their suffix.
  EXPECT_EQ(DiagramSuffixedName(std::string(28, 'a'), ".left").size(), 30u);
}

TEST_F(DiagramModelTest, ClearingWindows) {
  DiagramModel m = Fixture();
  // Items of child window 1 besides those of the main window.
  DiagramTextRec child;
  child.WindowNo = 1;
  child.theText = "child";
  m.TextList.push_back(child);
  DiagramButtonRec childButton;
  childButton.WindowNo = 1;
  m.ButtonList.push_back(childButton);
  const DiagramModel held = m;

  alerts.answer = kModalNo;  // No to message 400 changes nothing
  EXPECT_FALSE(ClearDiagramWindow(m, 1));
  EXPECT_EQ(alerts.last_text, LoadMessage(kMsgConfirmDeleteContents));
  EXPECT_EQ(m, held);

  alerts.answer = kModalYes;
  ASSERT_TRUE(ClearDiagramWindow(m, 1));
  EXPECT_EQ(m.TextList.size(), held.TextList.size() - 1);
  EXPECT_EQ(m.ButtonList.size(), held.ButtonList.size() - 1);
  EXPECT_EQ(m.HotAreaList.size(), 2u);  // the hot area stays
  EXPECT_FALSE(m.HotAreaWindows[0].Background);
  // The group still names the same members after the removal.
  EXPECT_EQ(m.ObjectList[4].GroupList, held.ObjectList[4].GroupList);

  ASSERT_TRUE(ClearDiagramWindow(m, 0));
  EXPECT_TRUE(m.TextList.empty());
  EXPECT_TRUE(m.ObjectList.empty());
  EXPECT_TRUE(m.HotAreaList.empty());
  EXPECT_FALSE(m.Background);
  EXPECT_EQ(m.ButtonList.size(), 9u);  // the main window's controls stay
  EXPECT_EQ(m.CheckButtonList.size(), 1u);
  EXPECT_EQ(m.RadioGroupList.size(), 1u);
  EXPECT_EQ(m.RadioGroupList[0].inGroup, -1);
}

TEST_F(DiagramModelTest, OneLevelUndoToggles) {
  DiagramModel m = Fixture();
  MakeBackup(m, 0);
  m.ObjectList[0].Rec.theRect = {100, 100, 140, 140};  // the rectangle moved
  ASSERT_TRUE(RestoreBackup(m));
  EXPECT_EQ(m.ObjectList[0].Rec.theRect, (SmallRect{10, 10, 50, 50}));
  ASSERT_TRUE(RestoreBackup(m));
  EXPECT_EQ(m.ObjectList[0].Rec.theRect, (SmallRect{100, 100, 140, 140}));
  // Rich text and points are copies, not shared.
  MakeBackup(m, 0);
  m.ObjectList[3].RichText.push_back('!');
  m.ObjectList[2].Rec.Points[0] = 99;
  EXPECT_NE(m.Backup->ObjectList[3].RichText, m.ObjectList[3].RichText);
  EXPECT_EQ(m.Backup->ObjectList[2].Rec.Points[0], 10);
  // Adding a button discards the copy: Undo then does nothing.
  m.ButtonList.push_back({});
  DisposeBackup(m);
  const DiagramModel held = m;
  EXPECT_FALSE(RestoreBackup(m));
  EXPECT_EQ(m, held);
}

TEST_F(DiagramModelTest, VariableReferencesAndPlotButtons) {
  DiagramModel m = Fixture();
  std::vector<int> refs;
  CollectDiagramReferences(m, refs);
  for (int v : {1, 2, 3, 4, 5, 6}) EXPECT_NE(std::find(refs.begin(), refs.end(), v), refs.end()) << v;
  // Variable 2 goes; those after it move down.
  RenumberDiagramReferences(m, {0, 1, 0, 2, 3, 4, 5, 6});
  EXPECT_EQ(m.TextList[3].VarNo, 2);
  EXPECT_EQ(m.TextList[3].HideVarNo, 5);
  EXPECT_EQ(m.ButtonList[8].LinkButtonNo, 2);  // the load button's variable
  EXPECT_EQ(m.ButtonList[7].LinkButtonNo, 3);  // the save button's number is no variable

  // Plot buttons of tabs 1, 2, 3; tab 2 of three deleted in the plot list.
  DiagramModel& p = TheDiagram();
  for (int tab : {1, 2, 3}) {
    Plots().CreateTab();
    DiagramButtonRec b;
    b.ButtonType = TButtonType::PlotBButton;
    b.Tag = tab;
    p.ButtonList.push_back(b);
  }
  DeleteTab(Plots(), 2);
  ASSERT_EQ(p.ButtonList.size(), 2u);
  EXPECT_EQ(p.ButtonList[0].Tag, 1);
  EXPECT_EQ(p.ButtonList[1].Tag, 2);
  PlotButtons().RenumberPlotButtons({2, 1});
  EXPECT_EQ(p.ButtonList[0].Tag, 2);
  EXPECT_EQ(p.ButtonList[1].Tag, 1);
}

// A binary save says which letters of its texts the 8-bit set lacks, before
// the window would write it and in the console's warning, whichever text
// holds them; the file is written whole and the rest reads back as it was.
// A rich-text item keeps every letter.
TEST_F(DiagramModelTest, ABinarySaveNamesTheLettersItsTextsCannotHold) {
  const auto plotText = [](const std::string& text, int16_t axis, int16_t legend) {
    PlotTab& tab = Plots().CreateTab();
    PlotCurve c;
    c.NPts = 2;
    c.X = {0, 10};
    c.Y = {0, 10};
    c.MinV = {0, 0};
    c.MaxV = {10, 10};
    c.LineNo = 1;
    c.SymbolShowEvery = 1;
    tab.Curves.push_back(c);
    PlotText t;
    t.theText = text;
    t.theRect = {50, 60, 190, 75};
    t.IsAxisTitle = axis;
    t.LegendPlotNo = legend;
    tab.Texts.push_back(t);
  };
  const auto plotTextBack = [] { return Plots().Tabs.at(0).Texts.at(0).theText; };
  const auto diagramText = [](const std::string& text) {
    DiagramTextRec t;
    t.theRect = {30, 80, 190, 100};
    t.theText = text;
    TheDiagram().TextList = {t};
  };
  const auto diagramTextBack = [] { return TheDiagram().TextList.at(0).theText; };
  const std::string title = "Druck \xCE\x94p \xC3\xBC" "ber Zeit";  // Δ lacking, ü held
  const std::string heat = "\xE6\xB8\xA9\xE5\xBA\xA6 [C]";
  struct Case {
    const char* what;
    std::function<void()> put;
    std::function<std::string()> back;
    std::string lost, expected;
  } cases[] = {
      {"plot title", [&] { plotText(title, 0, 0); }, plotTextBack, "\xCE\x94", "Druck ?p \xC3\xBC" "ber Zeit"},
      {"axis title", [&] { plotText(heat, 2, 0); }, plotTextBack, "\xE6\xB8\xA9 \xE5\xBA\xA6", "?? [C]"},
      {"legend text", [&] { plotText(title, 0, 1); }, plotTextBack, "\xCE\x94", "Druck ?p \xC3\xBC" "ber Zeit"},
      {"Diagram text item", [&] { diagramText(heat); }, diagramTextBack, "\xE6\xB8\xA9 \xE5\xBA\xA6", "?? [C]"},
      {"rich-text item",
       [&] {
         DiagramSelection sel;
         ASSERT_GE(AddPastedText(DiagramWindowRef{TheDiagram(), sel, 0, true}, title, 400, 200), 0);
       },
       [] {
         for (const DiagramObject& o : TheDiagram().ObjectList)
           if (!o.RichText.empty()) {
             RichText text;
             std::string reason;
             EXPECT_TRUE(ReadRichText(std::string(o.RichText.begin(), o.RichText.end()), text, reason)) << reason;
             return RichTextPlain(text.paragraphs);
           }
         return std::string("(none)");
       },
       "", title},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetDocument();
    c.put();
    const std::string path = Path("letters.zor");
    EXPECT_EQ(LettersTheFormCannotHold(path), c.lost);
    warnings.items.clear();
    ASSERT_TRUE(SaveDocument(path)) << alerts.last_text;
    const std::string said = "letters.zor cannot store these characters, written as ?: " + c.lost;
    EXPECT_EQ(std::count(warnings.items.begin(), warnings.items.end(), said), c.lost.empty() ? 0 : 1)
        << (warnings.items.empty() ? std::string() : warnings.items.back());
    ResetDocument();
    ASSERT_TRUE(ReadDocumentFile(false, path)) << alerts.last_text;
    EXPECT_EQ(c.back(), c.expected);
  }
}

// The sample document's equations.
constexpr const char* kSampleEquations = "$IFNOT DiagramWindow\r\nx = 3\r\nf = 2\r\nk = 1\r\n$ENDIF\r\ny = 2*x*f + k";
// The same as the editor holds it: CR LF is one line break.
constexpr const char* kSampleEquationsInEditor = "$IFNOT DiagramWindow\nx = 3\nf = 2\nk = 1\n$ENDIF\ny = 2*x*f + k";

// A document that holds the fixture's Diagram sections.
DocumentData DiagramDocument() {
  DocumentData d = doctest::RichDocument();
  d.Opaque.Diagram = DiagramFixture();
  d.Opaque.StringList = {1, 0, 0, 0, 0};
  d.Opaque.DiagramObjects = ObjectsFixture();
  return d;
}

// Copied through the clipboard's streams and pasted, a group of a box and a
// text item is saved and reopened as a group.
TEST_F(DiagramModelTest, APastedGroupIsSavedAndReopened) {
  DiagramModel& m = TheDiagram();
  DiagramSelection sel;
  DiagramObject box;
  box.Rec.ObjectType = static_cast<uint8_t>(PlotObjectKind::Box);
  box.Rec.theRect = {10, 20, 110, 70};
  box.Rec.LineNo = 1;
  box.Rec.Selected = true;
  DiagramTextRec text;
  text.theRect = {30, 80, 90, 100};
  text.theText = "pump";
  text.Selected = true;
  m.ObjectList = {box};
  m.TextList = {text};
  const DiagramWindowRef w{m, sel, 0, true};
  ASSERT_EQ(GroupSelection(w), 1);
  DiagramClipItems items;
  std::string error;
  ASSERT_TRUE(DecodeDiagramClipStreams(EncodeDiagramClipStreams(CopySelection(m, 0)), items, error)) << error;
  ASSERT_EQ(PasteItems(w, std::move(items)), 3);
  const std::vector<int32_t> members = m.ObjectList[3].GroupList;
  ASSERT_TRUE(SaveDocument(Path("pasted.zor")));
  ResetDocument();
  ASSERT_TRUE(ReadDocumentFile(false, Path("pasted.zor")));
  ASSERT_EQ(m.ObjectList.size(), 4u);
  ASSERT_EQ(m.TextList.size(), 2u);
  EXPECT_EQ(m.ObjectList[3].GroupList, members);
  EXPECT_EQ(m.ObjectList[2].InGroup, 3);
  EXPECT_EQ(m.TextList[1].inGroup, 3);
  EXPECT_EQ(m.ObjectList[2].Rec.theRect, (SmallRect{20, 30, 120, 80}));
  EXPECT_EQ(m.TextList[1].theText, "pump");
}

TEST_F(DiagramModelTest, DocumentsReadAndSaveThroughTheModel) {
  const auto original = EncodeDocumentBytes(DiagramDocument(), DocumentForm::Binary, false);
  ASSERT_TRUE(ReadDocumentFromBytes(original, ".ZOR", Path("in.zor")));
  EXPECT_TRUE(OpenDocument().Opaque.Diagram.empty());
  // The model holds the fixture, its backgrounds turned into pictures, its
  // inputs and outputs named by the variables they were stored with and its
  // inputs showing their variables' values.
  DiagramModel expected = Fixture();
  ConvertOldBackgrounds(expected);
  NameItemsByStoredNumbers(expected);
  UpdateInputs(expected);
  expected.MainVisible = TheDiagram().MainVisible;
  EXPECT_EQ(TheDiagram(), expected);

  ASSERT_TRUE(SaveDocument(Path("a.zor")));
  const auto first = doctest::ReadBytes(Path("a.zor"));
  EXPECT_NE(first, original);
  ASSERT_TRUE(ReadDocumentFile(false, Path("a.zor")));
  // The values the inputs took on the first read are stored in bits of their own.
  ASSERT_EQ(TheDiagram().TextList.size(), expected.TextList.size());
  for (size_t i = 0; i < expected.TextList.size(); ++i)
    expected.TextList[i].ValueBits = TheDiagram().TextList[i].ValueBits;
  EXPECT_EQ(TheDiagram(), expected);
  ASSERT_TRUE(SaveDocument(Path("b.zor")));
  EXPECT_EQ(doctest::FirstDifference(doctest::ReadBytes(Path("b.zor")), first), -1);
  // The older form too.
  ASSERT_TRUE(SaveDocument(Path("old.zor"), true, true)) << alerts.last_text;
  ASSERT_TRUE(ReadDocumentFile(false, Path("old.zor")));
  EXPECT_EQ(TheDiagram().ButtonList, expected.ButtonList);
  ASSERT_TRUE(SaveDocument(Path("old2.zor"), true, true));
  EXPECT_EQ(doctest::FirstDifference(doctest::ReadBytes(Path("old2.zor")), doctest::ReadBytes(Path("old.zor"))),
            -1);
  // A new document empties the model.
  ResetDocument();
  EXPECT_TRUE(TheDiagram().TextList.empty());
  EXPECT_TRUE(TheDiagram().ObjectList.empty());
}

TEST_F(DiagramModelTest, CompileTakesTheDiagramsInput) {
  DocumentData d = doctest::RichDocument();
  d.Equations = "Y = 2*X";
  VariableRec x = d.MainVariables[0];
  x.Name = "X";
  x.UCName = "X";
  x.Value = x.HoldValue = 5;
  x.Units = "";
  VariableRec y = x;
  y.Name = "Y";
  y.UCName = "Y";
  y.Value = y.HoldValue = 1;
  d.MainVariables = {x, y};
  d.StringValues = {"", "", ""};
  d.Tables = {};
  d.Subprograms.clear();
  d.VarInfoLists.clear();
  d.Uncertainty = {};
  ByteWriter w;
  w.I32(0);
  w.I16(2);
  w.I32(397);
  PutItem(w, Settings(0, true));
  PutItem(w, WindowItem(1, "5").i16(1, 1));
  d.Opaque.Diagram = w.data();
  d.Opaque.StringList = {1, 0, 0, 0, 0};
  ByteWriter o;
  WriteEmptyDiagramObjects(o, false);
  d.Opaque.DiagramObjects = o.data();
  ASSERT_TRUE(ReadDocumentFromBytes(EncodeDocumentBytes(d, DocumentForm::Binary, false), ".ZOR", Path("c.zor")));
  ASSERT_EQ(TheDiagram().TextList.size(), 1u);
  TheDiagram().MainVisible = true;
  EXPECT_TRUE(Diagram().Visible());
  DiagramInputs().TakesInputs = true;
  ASSERT_EQ(Solve("Y = 2*X"), 0) << alerts.last_text;
  EXPECT_DOUBLE_EQ(Value("Y"), 10);
}

// The fixture's items of the main window set apart as a user lays them out:
// the inputs, the output and the label in a column under the picture, the
// rich text beside the picture (the hot areas stay over it).
void LayOutSampleDiagram(DiagramModel& m) {
  int top = 130;
  for (DiagramTextRec& t : m.TextList) {
    if (t.WindowNo != 0) continue;
    t.theRect = {10, static_cast<int16_t>(top), 9999, 9999};
    top += t.Slider ? 60 : 35;
  }
  for (DiagramObject& o : m.ObjectList)
    if (o.Rec.ObjectType == static_cast<uint8_t>(PlotObjectKind::RichText) && o.Rec.WindowNo == 0)
      o.Rec.theRect = {180, 60, 280, 110};
  for (DiagramRadioGroupRec& g : m.RadioGroupList) g.Height = 75;
}

// Writes testdata/diagram.zor, the document of the console program's
// conversion check and of the sample Diagram's screenshots, with the
// fixture's Diagram laid out and bound as a user builds it, as this program
// saves it. Its equations take the Diagram's inputs while the Diagram is
// shown and their own values otherwise, so both programs solve it.
TEST_F(DiagramModelTest, DISABLED_RegenerateDiagramDocument) {
  DocumentData d = DiagramDocument();
  d.Password.clear();
  d.NoUnitCheck.clear();
  d.VarInfoLists.clear();
  d.Equations = kSampleEquations;
  ASSERT_TRUE(ReadDocumentFromBytes(EncodeDocumentBytes(d, DocumentForm::Binary, false), ".ZOR", Path("in.zor")))
      << alerts.last_text;
  // The items bound as a user would: the drop-down chooses the string s$,
  // the slider sets x, the output shows y, the label hides by nothing.
  DiagramModel& m = TheDiagram();
  for (DiagramTextRec& t : m.TextList) {
    if (t.WindowNo != 0) continue;
    if (t.TextType == static_cast<uint8_t>(DiagTextType::inputvar)) t.VarNo = t.DropDown ? 2 : 1;
    if (t.TextType == static_cast<uint8_t>(DiagTextType::outputvar)) t.VarNo = 3;
    if (t.TextType == static_cast<uint8_t>(DiagTextType::justtext)) t.HideVarNo = 0;
  }
  // Each input and output names its variable, as the item's dialog stores it.
  NameItemsByStoredNumbers(m);
  // The check box adds k, the radio group chooses the factor f; the load
  // button's file name goes to a string variable of its own, as its dialog
  // names it.
  m.CheckButtonList[0].DoWhenChecked = {"k = 1"};
  m.CheckButtonList[0].DowhenNotChecked = {"k = 0"};
  m.RadioGroupList[0].DowhenChecked = {{"f = 1"}, {"f = 2"}};
  for (DiagramButtonRec& b : m.ButtonList)
    if (b.ButtonType == TButtonType::LoadBButton) b.LinkButtonNo = static_cast<int16_t>(FindOrAddVariable("Load.filename$"));
  LayOutSampleDiagram(m);
  ASSERT_TRUE(SaveDocument(std::string(ZOR_TESTDATA_DIR) + "/testdata/diagram.zor", false, true));
}

// The sample document solves with the Diagram hidden, as the console program
// solves it, from its own values, and with the Diagram shown from the
// Diagram's inputs: the slider's x, the radio group's f = 2, the checked k = 1
// and the drop-down's entry in s$.
TEST_F(DiagramModelTest, TheSampleDocumentOpensAndCalculates) {
  for (bool shown : {false, true}) {
    SCOPED_TRACE(shown);
    ASSERT_TRUE(ReadDocumentFile(false, std::string(ZOR_TESTDATA_DIR) + "/testdata/diagram.zor"));
    TheDiagram().MainVisible = shown;
    EXPECT_EQ(editor.Text(), kSampleEquationsInEditor);
    // A reported error leaves ErrorState at 0: no message may be shown.
    const int messages = alerts.count;
    ASSERT_EQ(Solve(editor.Text()), 0) << alerts.last_text;
    ASSERT_EQ(alerts.count, messages) << alerts.last_text;
    if (!shown) {
      EXPECT_DOUBLE_EQ(Value("y"), 13);
      continue;
    }
    EXPECT_NE(Value("x"), 3);
    EXPECT_DOUBLE_EQ(Value("y"), 4 * Value("x") + 1);
    const int s = VariableIndexByName(MainBlock(), "s$");
    ASSERT_GT(s, 0);
    for (const DiagramTextRec& t : TheDiagram().TextList)
      if (t.DropDown && t.WindowNo == 0)
        EXPECT_EQ(StringByIndex(static_cast<int>(MainBlock().Var(s).Value)),
                  t.DropDown->Items[static_cast<size_t>(t.DropDownIndex)]);
  }
}

// A Diagram statement that fails names itself, not the equation of the
// statement before it.
TEST_F(DiagramModelTest, AFailingDiagramStatementIsNamed) {
  ASSERT_TRUE(ReadDocumentFile(false, std::string(ZOR_TESTDATA_DIR) + "/testdata/diagram.zor"));
  TheDiagram().MainVisible = true;
  TheDiagram().CheckButtonList[0].DoWhenChecked = {"k = 1", "CALL Missing"};
  const int shown = alerts.count;
  Solve(editor.Text());
  EXPECT_EQ(alerts.count, shown + 1);
  EXPECT_EQ(alerts.last_text.rfind("Diagram input error: ", 0), 0u) << alerts.last_text;
  EXPECT_NE(alerts.last_text.find("CALL Missing"), std::string::npos) << alerts.last_text;
  EXPECT_EQ(alerts.last_text.find("k = 1"), std::string::npos) << alerts.last_text;
}

}  // namespace
}  // namespace zor
