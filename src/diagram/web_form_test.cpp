// The web-form description of a distributable program: the checks and their
// order, the lines written for each kind of item, the 255-character cut, the
// display-format codes, the description's name, and the files written (code
// page 1252, CR LF, the IMGS folder, failures reported).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <unistd.h>

#include "core/errors.h"
#include "core/host.h"
#include "core/message_ids.h"
#include "core/paths.h"
#include "core/numformat.h"
#include "core/values.h"
#include "diagram/web_form.h"

namespace zor {
namespace {

namespace fs = std::filesystem;

// The rectangle holds 16-bit values, and braces do not allow an int variable to be narrowed
// without a cast. The order is left, top, right, bottom, not width and height.
SmallRect R(int l, int t, int r, int b) {
  return {static_cast<int16_t>(l), static_cast<int16_t>(t), static_cast<int16_t>(r), static_cast<int16_t>(b)};
}

// Two fixed decimals are what shows up as "F2" in the expected lines. The limits stay at the
// defaults, which print as -infinity and infinity.
VariableRec Var(const std::string& name, const std::string& units = "") {
  VariableRec v;
  v.Name = name;
  v.Units = units;
  v.DisplayF = {DecStyle::FixedDecimal, 2};
  return v;
}

// Everything not set here keeps the record's default, so the expected lines of such items end in
// four zeros and the fill colour 16777215. A varNo of 0 ties the item to no variable.
DiagramTextRec Item(DiagTextType kind, int varNo, const std::string& text = "") {
  DiagramTextRec t;
  t.TextType = static_cast<uint8_t>(kind);
  t.VarNo = static_cast<int16_t>(varNo);
  t.theText = text;
  return t;
}

// Colours, line number and arrow head keep their defaults unless the test sets them.
DiagramObject Obj(PlotObjectKind kind, SmallRect r) {
  DiagramObject o;
  o.Rec.ObjectType = static_cast<uint8_t>(kind);
  o.Rec.theRect = r;
  return o;
}

// Window 0 is the main window, the only one whose buttons are written. The place and size given
// here come back in the expected lines as 5, 6, 70, 22.
DiagramButtonRec Button(TButtonType kind, int window = 0) {
  DiagramButtonRec b;
  b.ButtonType = kind;
  b.WindowNo = window;
  b.Caption = "Go";
  b.HoldLeft = 5, b.HoldTop = 6, b.Width = 70, b.Height = 22;
  return b;
}

// Binary mode keeps CR LF as it is on disk. A file that cannot be opened reads as an empty string,
// so a comparison with real content fails without a separate check.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class WebFormTest : public ::testing::Test {
 public:  // the table of cases changes the fixture
  void SetUp() override {
    InstallAlertHost(&alerts);
    // The order gives the numbers the items use: T is 1, P is 2, Name$ is 3 and Lim is 4. Lim only
    // serves as the variable that sets another one's limit or guess.
    main.Variable = {Var("T", "C"), Var("P", "kPa"), Var("Name$"), Var("Lim")};
    settings = DefaultDistributableSettings();
    // Exactly one document, so a case that adds a second is the one that gets refused.
    settings.Slots[0].FileName = "/docs/rankine.zor";
    src.diagram = &m;
    src.main = &main;
    src.clientWidth = 640;
    src.clientHeight = 480;
    src.version = "9.457";
    src.id1 = "Rankine";
    src.id2 = "rankine.zor";
  }
  void TearDown() override {
    // The host is a member of the fixture, so it has to be taken out before the fixture goes away.
    InstallAlertHost(nullptr);
    if (!dir.empty()) fs::remove_all(dir);
  }
  fs::path TempDir() {
    // The process number keeps test programs running at the same time apart, and the removal
    // clears what an earlier run with the same number left. The folder is remembered so that
    // TearDown can delete it; a second call in one test would wipe the first one's files.
    dir = fs::temp_directory_path() / ("zor_web_form_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
  }
  std::vector<std::string> Lines() {
    // WebFormDescriptionLines only appends to files, so a second call would otherwise mix two
    // results. The folder "/out/IMGS" need not exist, as building the lines writes nothing.
    files.clear();
    return WebFormDescriptionLines(src, "/out/IMGS", files);
  }
  // The lines after the six of the head.
  std::vector<std::string> Body() {
    std::vector<std::string> l = Lines();
    return {l.begin() + 6, l.end()};
  }

  HeadlessAlertHost alerts;
  DiagramModel m;
  BlockRec main;
  DistributableSettings settings;
  WebFormSource src;
  std::vector<WebFormFile> files;
  fs::path dir;
};

TEST_F(WebFormTest, ChecksRefuseInTheirOrder) {
  // A case names one change to a plain document and the refusal it should give; an empty result
  // means the document passes. The change takes the fixture because it may touch settings, diagram
  // or variables.
  struct Case {
    const char* what;
    std::string program;
    std::function<void(WebFormTest&)> change;
    WebFormRefusal expected;
  };
  const std::vector<Case> cases = {
      {"a plain document passes", "/apps/Rankine.exe", nullptr, {}},
      {"blank in the file name", "/apps/Rankine cycle.exe", nullptr, {kMsgDistributableNameSpaces, ""}},
      {"blank in the folder only", "/my apps/Rankine.exe", nullptr, {}},
      {"two documents", "/a/R",
       [](WebFormTest& t) { t.settings.Slots[2].FileName = "/docs/b.zor"; },
       {kMsgWebDistributableOneFile, ""}},
      {"a separator is no document", "/a/R",
       [](WebFormTest& t) { t.settings.Slots[1].FileName = "-"; },
       {}},
      {"the name is tested before the documents", "/a/R x",
       [](WebFormTest& t) { t.settings.Slots[2].FileName = "/docs/b.zor"; },
       {kMsgDistributableNameSpaces, ""}},
      {"a hot area", "/a/R",
       [](WebFormTest& t) { t.m.HotAreaList.emplace_back(); },
       {kMsgWebDistributableUnsupported, "Child Diagram windows"}},
      {"a print button passes", "/a/R",
       [](WebFormTest& t) { t.m.ButtonList.push_back(Button(TButtonType::PrintBButton)); },
       {}},
      {"the first bad button names its kind, on any window", "/a/R",
       [](WebFormTest& t) {
         // Three buttons show two things at once: the calculate button is passed over, and the
         // movie button on window 2 is reported ahead of the link button on the main window
         // because the list order decides.
         t.m.ButtonList.push_back(Button(TButtonType::CalcBButton));
         t.m.ButtonList.push_back(Button(TButtonType::MovieBButton, 2));
         t.m.ButtonList.push_back(Button(TButtonType::LinkBButton));
       },
       {kMsgWebDistributableUnsupported, "Movie buttons"}},
      {"a plot button", "/a/R",
       [](WebFormTest& t) { t.m.ButtonList.push_back(Button(TButtonType::PlotBButton)); },
       {kMsgWebDistributableUnsupported, "Plot buttons"}},
      {"a slider", "/a/R",
       [](WebFormTest& t) {
         t.m.TextList.push_back(Item(DiagTextType::inputvar, 1));
         // Giving the item a slider record, even a default one, is enough for the refusal.
         t.m.TextList.back().Slider = DiagramSlider{};
       },
       {kMsgWebDistributableUnsupported, "Slider controls"}},
      {"an input limit set by another variable", "/a/R",
       [](WebFormTest& t) {
         // A limit variable number above 0 is what counts; 4 is Lim. The refusal names P, the
         // variable shown, not the one that sets the limit.
         t.main.Var(2).UpperVarNo = 4;
         t.m.TextList.push_back(Item(DiagTextType::inputvar, 2));
       },
       {kMsgWebDistributableGuessVariables, "P"}},
      {"input units from a string variable", "/a/R",
       [](WebFormTest& t) {
         // Ends in "$" with a letter before it, so it is taken for a string variable.
         t.main.Var(1).Units = "U$";
         t.m.TextList.push_back(Item(DiagTextType::inputvar, 1));
       },
       {kMsgWebDistributableUnitVariables, "T"}},
      {"units of one \"$\" alone pass", "/a/R",
       [](WebFormTest& t) {
         // The counterpart of the case above: one character long, so it is an ordinary unit.
         t.main.Var(1).Units = "$";
         t.m.TextList.push_back(Item(DiagTextType::inputvar, 1));
       },
       {}},
      {"an output guess set by another variable", "/a/R",
       [](WebFormTest& t) {
         // Outputs are tested for guesses as well as limits; for an input the guess is not looked
         // at.
         t.main.Var(2).GuessVarNo = 4;
         t.m.TextList.push_back(Item(DiagTextType::outputvar, 2));
       },
       {kMsgWebDistributableGuessVariables, "P"}},
      {"output units are not tested", "/a/R",
       [](WebFormTest& t) {
         // The same units that refuse an input.
         t.main.Var(1).Units = "U$";
         t.m.TextList.push_back(Item(DiagTextType::outputvar, 1));
       },
       {}},
      {"a hidden item is not tested", "/a/R",
       [](WebFormTest& t) {
         // The same kind of limit that refuses a shown input, so only the hidden flag can make
         // this case pass.
         t.main.Var(2).LowerVarNo = 4;
         t.m.TextList.push_back(Item(DiagTextType::inputvar, 2));
         t.m.TextList.back().Hidden = true;
       },
       {}},
  };
  for (const Case& c : cases) {
    // The cases share one fixture, so variables and settings are put back before each. SetUp only
    // points src at the model and does not clear it, which is why the model is emptied separately.
    SetUp();
    m = DiagramModel{};
    if (c.change) c.change(*this);
    EXPECT_EQ(FindWebFormRefusal(c.program, settings, m, main), c.expected) << c.what;
  }
}

TEST_F(WebFormTest, CheckShowsTheMessageWithItsSubject) {
  // CheckWebFormLimits reads the process-wide diagram, not the fixture's own model, so the hot
  // area has to be put there.
  TheDiagram().HotAreaList.emplace_back();
  EXPECT_TRUE(CheckWebFormLimits("/a/R", settings));
  EXPECT_EQ(alerts.count, 1);
  EXPECT_EQ(alerts.last_kind, kAlertError);
  EXPECT_EQ(alerts.last_text, "Child Diagram windows are not implemented in the web-based distributable. ");
  // Makes the second check pass and also leaves the shared diagram empty for the tests that
  // follow.
  ResetDiagram(TheDiagram());
  EXPECT_FALSE(CheckWebFormLimits("/a/R", settings));
  // Still one: a document that passes shows no message.
  EXPECT_EQ(alerts.count, 1);
}

TEST_F(WebFormTest, HeadAndDefaultButtonOfAnEmptyDiagram) {
  // A calculate button on a child window is neither written nor counted.
  m.ButtonList.push_back(Button(TButtonType::CalcBButton, 3));
  m.ButtonList.push_back(Button(TButtonType::PrintBButton));
  // The default button follows from the client area: 640 - 100 is 540 and 480 - 50 is 430. Neither
  // of the two buttons in the model adds a line.
  const std::vector<std::string> want = {"1.1", "Version=9.457", "ID=Rankine\trankine.zor", "Reserved 1",
                                         "Reserved 2", "SCREEN\t640\t480", "CALCBUTTON\tSolve\t540\t430\t100\t25\t"};
  EXPECT_EQ(Lines(), want);
}

TEST_F(WebFormTest, TextItemLines) {
  // Infinite limits of T; P limits formatted by its display format; Name$ a drop-down.
  main.Var(2).Lower = 0;
  // With four digits in the automatic style this limit is written as 2501, which shows that limits
  // go through the variable's display format.
  main.Var(2).Upper = 2500.5;
  main.Var(2).DisplayF = {DecStyle::Auto, 4};
  DiagramTextRec label = Item(DiagTextType::justtext, 0, "Rankine cycle");
  label.theRect = R(10, 20, 110, 36);
  // The two colours test the signed form: 0xFF stays 255, and 0x80000005 becomes -2147483643.
  label.SizeNo = 12, label.FontNo = 1, label.StyleNo = 2, label.TextColor = 0xFF, label.FillColor = 0x80000005;
  DiagramTextRec in = Item(DiagTextType::inputvar, 1, "T_1");
  in.theRect = R(10, 50, 210, 70);
  // The rectangle is 200 wide from 10. Name and units leave the field at 10 + 30 = 40 with a width
  // of 200 - 20 - 30 = 150.
  in.ShowVar = true, in.WithUnits = true, in.VarNameWidth = 30, in.UnitsWidth = 20;
  DiagramTextRec inP = Item(DiagTextType::inputvar, 2, "P_1");
  inP.theRect = R(10, 80, 210, 100);
  DiagramTextRec drop = Item(DiagTextType::inputvar, 3);
  drop.theRect = R(10, 110, 210, 130);
  // The left edge moves to 10 + 40 = 50, and the width is the 90 given here, not the 200 of the
  // rectangle.
  drop.ShowVar = true, drop.VarNameWidth = 40, drop.DropDownWidth = 90, drop.DropDownIndex = 1;
  drop.DropDown = DiagramDropDown{{"Water", "R134a"}};
  DiagramTextRec out = Item(DiagTextType::outputvar, 2, "P_2");
  out.theRect = R(10, 140, 110, 160);
  out.ShowVar = true, out.VarNameWidth = 25;
  DiagramTextRec hidden = Item(DiagTextType::justtext, 0, "secret");
  hidden.Hidden = true;
  // A button kind in the text list gives no line, and neither does the hidden label, so seven
  // items make five head lines plus the two drop-down entries.
  DiagramTextRec printItem = Item(DiagTextType::PrintButton, 0, "Print");
  m.TextList = {label, in, hidden, inP, drop, out, printItem};
  const std::vector<std::string> body = Body();
  const std::vector<std::string> want = {
      "LABEL\tRankine cycle\t10\t20\t100\t16\t12\t1\t2\t255\t-2147483643",
      "INPUT\tT\tC\t1\t1\tT_1\t-infinity\tinfinity\tF2\t40\t50\t150\t20\t0\t0\t0\t0\t16777215",
      "INPUT\tP\tkPa\t0\t0\tP_1\t0\t2501\tA4\t10\t80\t200\t20\t0\t0\t0\t0\t16777215",
      "DROPDOWN\tName$\t\t1\t0\t2\t1\t50\t110\t90\t20\t0\t0\t0\t0\t16777215",
      "Water",
      "R134a",
      "OUTPUT\tP\tkPa\t1\t0\tP_2\tA4\t35\t140\t100\t20\t0\t0\t0\t0\t16777215",
      "CALCBUTTON\tSolve\t540\t430\t100\t25\t"};
  EXPECT_EQ(body, want);
}

TEST_F(WebFormTest, LinesAreCutAt255ButListCopiesAreNot) {
  // "LABEL" and its tab take 6 of the 255 characters, so 249 of these 250 letters remain and all
  // the later fields are lost.
  const std::string text(250, 'a');
  m.TextList.push_back(Item(DiagTextType::justtext, 0, text));
  DiagramTextRec drop = Item(DiagTextType::inputvar, 3);
  // Longer than the limit on purpose: as a copied list entry it has to arrive whole.
  const std::string longEntry(300, 'w');
  drop.DropDown = DiagramDropDown{{longEntry}};
  m.TextList.push_back(drop);
  DiagramCheckBoxRec cb;
  // The caption alone is past the limit, so the head line is cut to exactly 255.
  cb.Caption = std::string(260, 'c');
  cb.DoWhenChecked = {std::string(300, 's')};
  m.CheckButtonList.push_back(cb);
  const std::vector<std::string> body = Body();
  // The label, the drop-down head and its entry, the check box head, its statement, "--", "<>" and
  // the default button.
  ASSERT_EQ(body.size(), 8u);
  EXPECT_EQ(body[0], "LABEL\t" + text.substr(0, 249));
  EXPECT_EQ(body[2], longEntry);
  EXPECT_EQ(body[3].size(), 255u);
  EXPECT_EQ(body[3].rfind("CHECKBOX\t", 0), 0u);
  EXPECT_EQ(body[4], std::string(300, 's'));
  // The limit counts code page 1252 characters, not UTF-8 bytes.
  m = DiagramModel{};
  // Each euro sign takes three bytes in UTF-8 and one, 0x80, in code page 1252. Were the 750 bytes
  // measured before conversion, far fewer than 249 signs would be left.
  std::string euros;
  for (int i = 0; i < 250; ++i) euros += "\xE2\x82\xAC";
  m.TextList.push_back(Item(DiagTextType::justtext, 0, euros));
  EXPECT_EQ(Body()[0], "LABEL\t" + std::string(249, '\x80'));
}

TEST_F(WebFormTest, DrawnObjectLinesAndTheirFiles) {
  // Top equals Bottom, so this one is level and becomes a Rule line; the three copies made from it
  // each change one thing that calls for a picture.
  DiagramObject rule = Obj(PlotObjectKind::Line, R(10, 40, 110, 40));
  rule.Rec.LineNo = 1;
  rule.Rec.LineColor = 0xFF0000;
  DiagramObject arrow = rule;
  arrow.Rec.theRect = R(10, 90, 110, 30);  // slanted, drawn upwards
  // Level like the rule, so only the arrow head makes it a picture.
  DiagramObject headed = rule;
  headed.Rec.ArrowHead = 1;
  DiagramObject thick = rule;
  // One above the highest line number a rule can have.
  thick.Rec.LineNo = 3;
  DiagramObject box = Obj(PlotObjectKind::Box, R(5, 5, 55, 35));
  box.Rec.FillColor = 0xFFFFFF;
  box.Rec.LineColor = 0x80000008;
  DiagramObject circle = Obj(PlotObjectKind::Circle, R(200, 210, 240, 250));
  DiagramObject memo = Obj(PlotObjectKind::RichText, R(300, 10, 500, 60));
  // Size 24 in half-points is 16 pixels and is written as 17. Bold holds at the start of the text
  // though it ends later, and red 255 is written as 255 because red goes into the low byte.
  const std::string rtf =
      "{\\rtf1\\ansi{\\fonttbl{\\f0 Times New Roman;}}{\\colortbl;\\red255\\green0\\blue0;}"
      "\\pard\\f0\\fs24\\b\\cf1 Caf\\'e9 one\\line two\\par\\b0 three\\par}";
  memo.RichText.assign(rtf.begin(), rtf.end());
  DiagramObject plainMemo = Obj(PlotObjectKind::RichText, R(0, 0, 10, 10));
  // No font and no colour are named, so the line falls back on the control font Arial and on the
  // window-text colour, -16777208. Size 20 gives 13 pixels, written as 14.
  const std::string plain = "{\\rtf1\\ansi\\pard\\i\\fs20 x\\par}";
  plainMemo.RichText.assign(plain.begin(), plain.end());
  // A group has neither line nor file but still counts as object 9, so the next picture is IMG10.
  DiagramObject group = Obj(PlotObjectKind::Group, R(0, 0, 9, 9));
  // The kinds are mixed so that the numbers in the file names can only come from the position in
  // the list. The last rectangle runs backwards and shows that picture lines take Left and Top as
  // stored.
  m.ObjectList = {rule, memo, arrow, headed, plainMemo, thick, box, circle, group,
                  Obj(PlotObjectKind::PolyLine, R(1, 2, 3, 4)), Obj(PlotObjectKind::Meta, R(7, 8, 9, 10)),
                  Obj(PlotObjectKind::PolyBox, R(4, 3, 2, 1))};
  const std::vector<std::string> body = Body();
  const std::vector<std::string> want = {
      "Rule\t10\t40\t100\t0\t1\t16711680\t",
      "MEMO\t/out/IMGS/MEMO2.txt\t300\t10\t200\t50\tTimes New Roman\t17\t1\t0\t255\t",
      "LINE\tIMG3.gif\t10\t30",
      "LINE\tIMG4.gif\t10\t40",
      "MEMO\t/out/IMGS/MEMO5.txt\t0\t0\t10\t10\tArial\t14\t0\t1\t-16777208\t",
      "LINE\tIMG6.gif\t10\t40",
      "BOX\t5\t5\t50\t30\t16777215\t-2147483640\t\t",
      "JPG\tIMG8.gif\t200\t210",
      "JPG\tIMG10.gif\t1\t2",
      "JPG\tIMG11.gif\t7\t8",
      "JPG\tIMG12.gif\t4\t3",
      "CALCBUTTON\tSolve\t540\t430\t100\t25\t"};
  EXPECT_EQ(body, want);
  std::vector<std::string> names;
  // The name counts from 1 and the object index after "#" from 0, so IMG3.gif belongs to #2.
  for (const WebFormFile& f : files) names.push_back(f.path + (f.picture ? " #" + std::to_string(f.object) : ""));
  // Rule, box and group are missing here because they need no file; texts and pictures stay in
  // list order.
  const std::vector<std::string> wantFiles = {
      "/out/IMGS/MEMO2.txt",       "/out/IMGS/IMG3.gif #2",    "/out/IMGS/IMG4.gif #3",
      "/out/IMGS/MEMO5.txt",       "/out/IMGS/IMG6.gif #5",    "/out/IMGS/IMG8.gif #7",
      "/out/IMGS/IMG10.gif #9",    "/out/IMGS/IMG11.gif #10",  "/out/IMGS/IMG12.gif #11"};
  EXPECT_EQ(names, wantFiles);
  // The text file: plain text in code page 1252, CR LF lines.
  EXPECT_EQ(files[0].text, "Caf\xE9 one\r\ntwo\r\nthree\r\n");
}

TEST_F(WebFormTest, CheckBoxRadioGroupAndButtonBlocks) {
  DiagramCheckBoxRec cb;
  cb.Caption = "Superheat";
  cb.HoldLeft = 10, cb.HoldTop = 300, cb.Width = 90, cb.Height = 17, cb.FontSize = 9;
  // The bits add up to 7, and only the lower two are written, hence the 3 in the expected line.
  cb.FontStyle = 1 | 2 | 4, cb.FontColor = 0, cb.Color = 0x80000005;
  DiagramCheckBoxRec cb2 = cb;
  // The first check box has no statements and still gives "--" and "<>"; this copy has some on
  // both sides, so the pair covers the empty and the filled block.
  cb2.DoWhenChecked = {"T = 300", "P = 100"};
  cb2.DowhenNotChecked = {"T = 400"};
  DiagramRadioGroupRec rg;
  rg.HoldLeft = 200, rg.HoldTop = 300, rg.Width = 120, rg.Height = 80, rg.Columns = 2, rg.FontSize = 10;
  rg.FontStyle = 1, rg.FontColor = 0xFF, rg.Color = 0xFFFFFF;
  rg.Items = {"Water", "Air", "R134a"};
  // The empty list in the middle gives two "--" in a row: the choice for Air keeps its place
  // without any statement.
  rg.DowhenChecked = {{"F$ = 'Water'", "x = 1"}, {}, {"F$ = 'R134a'"}};
  DiagramButtonRec help = Button(TButtonType::HelpBButton);
  // Only the help button writes this name, as a last field closed by a tab.
  help.LinkButtonFileName = "help.htm";
  m.CheckButtonList = {cb, cb2};
  m.RadioGroupList = {rg};
  // The lines follow the order of the list, not the kind, and the print button at the end gives
  // none.
  m.ButtonList = {Button(TButtonType::SaveBButton), Button(TButtonType::CalcBButton), Button(TButtonType::LoadBButton),
                  help, Button(TButtonType::PrintBButton)};
  // Differs from the default face, so the expected lines prove that check boxes and radio groups
  // take it from the source.
  src.controlFont = "Segoe UI";
  const std::vector<std::string> want = {
      "CHECKBOX\tSuperheat\t10\t300\t90\t17\t9\tSegoe UI\t3\t0\t-2147483643",
      "--",
      "<>",
      "CHECKBOX\tSuperheat\t10\t300\t90\t17\t9\tSegoe UI\t3\t0\t-2147483643",
      "T = 300",
      "P = 100",
      "--",
      "T = 400",
      "<>",
      "RADIO\t200\t300\t120\t80\t3\t2\t10\tSegoe UI\t1\t255\t16777215\t",
      "Water",
      "Air",
      "R134a",
      "F$ = 'Water'",
      "x = 1",
      "--",
      "--",
      "F$ = 'R134a'",
      "<>",
      "SAVEBUTTON\tGo\t5\t6\t70\t22\t",
      "CALCBUTTON\tGo\t5\t6\t70\t22\t",
      "LOADBUTTON\tGo\t5\t6\t70\t22\t",
      "HELPBUTTON\tGo\t5\t6\t70\t22\thelp.htm\t"};
  EXPECT_EQ(Body(), want);  // a calculate button written: no default line
}

// A document's texts that hold tabs or line breaks could add fields and
// lines (a fake calculate button, a radio group, an end of a block): they
// are written as blanks, and a warning names each item.
TEST_F(WebFormTest, TabsAndLineBreaksInTextsAddNoFieldsOrLines) {
  CollectingWarningHost warnings;
  InstallWarningHost(&warnings);
  // Index 0 of the vector is the variable that items address as number 1. The input item below
  // gets its name from here, not from a text of its own.
  main.Variable[0].Name = "T\nRADIO";
  // Each control character gives one blank, so the CR LF turns into two and the tabs into one
  // each.
  DiagramTextRec label = Item(DiagTextType::justtext, 0, "Flow\r\nCALCBUTTON\tEvil\t1\t1\t1\t1\t");
  DiagramTextRec input = Item(DiagTextType::inputvar, 1, "300");
  DiagramCheckBoxRec cb;
  cb.Caption = "Superheat";
  // Holds the mark that ends a block; written unchanged, it would close the check box early and
  // start a button.
  cb.DoWhenChecked = {"x = 1\n<>\nCALCBUTTON\tEvil"};
  DiagramRadioGroupRec rg;
  rg.Items = {"Water\r\n<>"};
  rg.DowhenChecked = {{"y = 2"}};
  DiagramButtonRec b = Button(TButtonType::HelpBButton);
  b.Caption = "Go\tHELPBUTTON";
  b.LinkButtonFileName = "help.htm\r\nCALCBUTTON";
  m.TextList = {label, input};
  m.CheckButtonList = {cb};
  m.RadioGroupList = {rg};
  m.ButtonList = {b};
  const std::vector<std::string> body = Body();
  // label, input, check box (caption, statement, --, <>), radio (head, item,
  // statement, <>), help button, the default calculate button.
  ASSERT_EQ(body.size(), 12u);
  for (const std::string& line : body) EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
  EXPECT_EQ(body[0].rfind("LABEL\tFlow  CALCBUTTON Evil 1 1 1 1 \t", 0), 0u) << body[0];
  EXPECT_EQ(body[1].rfind("INPUT\tT RADIO\tC\t", 0), 0u) << body[1];
  EXPECT_EQ(body[3], "x = 1 <> CALCBUTTON Evil");
  EXPECT_EQ(body[7], "Water  <>");
  EXPECT_EQ(body[10], "HELPBUTTON\tGo HELPBUTTON\t5\t6\t70\t22\thelp.htm  CALCBUTTON\t");
  EXPECT_EQ(body[11].rfind("CALCBUTTON\tSolve\t", 0), 0u);
  // One tab after the keyword and one after each of nine fields; the fill colour at the end has
  // none.
  EXPECT_EQ(std::count(body[0].begin(), body[0].end(), '\t'), 10);  // the fields of any label
  // One warning for each item, though the help button is affected in both caption and file name.
  EXPECT_EQ(warnings.items.size(), 5u);
  for (const char* item : {"the text item \"Flow  CALCBUTTON", "the item of \"T RADIO\"", "the check box \"Superheat\"",
                           "radio group 1", "the button \"Go HELPBUTTON\""}) {
    bool named = false;
    // Each item is looked for among all the warnings, so their order is not tested.
    for (const std::string& w : warnings.items) named = named || w.find(item) != std::string::npos;
    EXPECT_TRUE(named) << item;
  }
  // The host is a local object and must not stay installed after the test returns.
  InstallWarningHost(nullptr);
}

TEST_F(WebFormTest, FormatCodesAndDescriptionNames) {
  // Covers each style that has a letter and NoShow, which gives the digits alone. Zero and
  // two-digit counts are included to show that the number is written as it is.
  const std::vector<std::pair<DecForm, std::string>> codes = {
      {{DecStyle::FloatDecimal, 5}, "E5"}, {{DecStyle::FixedDecimal, 3}, "F3"}, {{DecStyle::NoShow, 2}, "2"},
      {{DecStyle::Auto, 4}, "A4"},         {{DecStyle::StrVar, 0}, "S0"},       {{DecStyle::EngDecimal, 12}, "G12"},
      {{DecStyle::TimeForm, 1}, "T1"}};
  for (const auto& [f, code] : codes) EXPECT_EQ(FormatCodeText(f), code);
  // The extension is found in either case and may be followed by more, which is dropped. An ".exe"
  // in the folder name must not be touched, and a name without one only gains the ending.
  const std::vector<std::pair<std::string, std::string>> names = {
      {"/apps/Rankine.exe", "/apps/Rankine.DLY"},
      {"/apps/Rankine.EXE", "/apps/Rankine.DLY"},
      {"/apps/Rankine", "/apps/Rankine.DLY"},
      {"/apps/a.exe.old", "/apps/a.DLY"},
      {"/apps/x.exe.d/calc", "/apps/x.exe.d/calc.DLY"},
      {"calc", "calc.DLY"}};
  for (const auto& [program, dly] : names) EXPECT_EQ(WebFormDescriptionName(program), dly) << program;
}

TEST_F(WebFormTest, WritesTheFolderTheFilesAndTheDescription) {
  const fs::path d = TempDir();
  // The literals are split because a hex escape takes in every hex digit that follows: "b" and
  // "e", or the "C" after the degree sign, would otherwise become part of it.
  DiagramTextRec label = Item(DiagTextType::justtext, 0, "Dampf \xC3\xBC" "ber 100 \xC2\xB0" "C");
  m.TextList.push_back(label);
  m.ObjectList.push_back(Obj(PlotObjectKind::Circle, R(0, 0, 20, 20)));
  DiagramObject memo = Obj(PlotObjectKind::RichText, R(0, 0, 10, 10));
  const std::string rtf = "{\\rtf1\\ansi\\pard x\\par}";
  memo.RichText.assign(rtf.begin(), rtf.end());
  m.ObjectList.push_back(memo);
  std::vector<std::string> drawn;
  // Stands in for the screen: it notes which object was asked for and where, and leaves a small
  // file there.
  auto pictures = [&drawn](const DiagramModel&, int object, const std::string& path) {
    drawn.push_back(std::to_string(object) + " " + path);
    std::ofstream(path) << "GIF89a";
    return true;
  };
  DiagramTextRec heat = Item(DiagTextType::justtext, 0, "\xCE\x94T");  // a letter the 8-bit set lacks
  heat.theRect = R(0, 40, 40, 60);
  m.TextList.push_back(heat);
  CollectingWarningHost warnings;
  InstallWarningHost(&warnings);
  const std::string program = (d / "Rankine.exe").string();
  const bool written = WriteWebFormDescription(src, program, pictures);
  // Taken out before the assertion, which would leave the test at once on failure while the local
  // host was still installed.
  InstallWarningHost(nullptr);
  ASSERT_TRUE(written);
  // Only the Greek letter is listed, since the umlaut and the degree sign exist in code page 1252.
  // The warning gives the description's file name without its folder.
  EXPECT_EQ(warnings.items, std::vector<std::string>{"Rankine.DLY cannot store these characters, written as ?: \xCE\x94"});
  EXPECT_EQ(alerts.count, 0);
  const std::string imgs = (d / "IMGS").string();
  // The rich-text item is not drawn; its file is written from the converted text.
  EXPECT_EQ(drawn, std::vector<std::string>{"0 " + imgs + "/IMG1.gif"});
  EXPECT_EQ(ReadFile(d / "IMGS" / "MEMO2.txt"), "x\r\n");
  const std::string text = ReadFile(d / "Rankine.DLY");
  EXPECT_EQ(text.substr(0, 5), "1.1\r\n");
  EXPECT_NE(text.find("LABEL\tDampf \xFC" "ber 100 \xB0" "C\t"), std::string::npos);
  EXPECT_NE(text.find("LABEL\t?T\t"), std::string::npos);
  EXPECT_NE(text.find("MEMO\t" + imgs + "/MEMO2.txt\t"), std::string::npos);
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
  EXPECT_EQ(text.find("\n\n"), std::string::npos);

  // A picture that cannot be drawn is reported, and no description follows.
  fs::remove(d / "Rankine.DLY");
  // Without a picture writer the circle, first in the list of files, fails, and that ends the
  // writing. The description was removed beforehand so that its absence afterwards means
  // something.
  EXPECT_FALSE(WriteWebFormDescription(src, program, nullptr));
  EXPECT_EQ(alerts.count, 1);
  EXPECT_NE(alerts.last_text.find(imgs + "/IMG1.gif"), std::string::npos);
  EXPECT_FALSE(fs::exists(d / "Rankine.DLY"));

  // An IMGS that cannot be made: message 616 naming the folder, nothing written.
  const fs::path other = d / "other";
  fs::create_directories(other);
  // An ordinary file holds the name, so it is no folder and none can be created there.
  std::ofstream(other / "IMGS") << "a file in the way";
  EXPECT_FALSE(WriteWebFormDescription(src, (other / "calc").string(), pictures));
  EXPECT_EQ(alerts.count, 2);
  EXPECT_EQ(alerts.last_kind, kAlertError);
  // The closing slash shows that the message is about the folder and not about a file in it.
  EXPECT_NE(alerts.last_text.find("save file " + (other / "IMGS").string() + "/."), std::string::npos);
  EXPECT_FALSE(fs::exists(other / "calc.DLY"));
}

// Links beside the chosen program file (planted at a memo's, a picture's or
// the description's name, or at IMGS itself) are never written through; a
// linked IMGS is refused and nothing is written.
TEST_F(WebFormTest, LinksBesideTheProgramFileAreNeverWrittenThrough) {
  const fs::path d = TempDir();
  const fs::path victims = d / "victims", program = d / "prog";
  fs::create_directories(victims);
  fs::create_directories(program / "IMGS");
  // The known content makes any change to these files visible in the comparison below.
  for (const char* v : {"memo.txt", "img.gif", "hard.txt"}) std::ofstream(victims / v) << "keep";
  // The circle is object 1 and the rich text object 2, which gives exactly the names IMG1.gif and
  // MEMO2.txt that are linked below.
  m.ObjectList.push_back(Obj(PlotObjectKind::Circle, R(0, 0, 20, 20)));
  DiagramObject memo = Obj(PlotObjectKind::RichText, R(0, 0, 10, 10));
  const std::string rtf = "{\\rtf1\\ansi\\pard x\\par}";
  memo.RichText.assign(rtf.begin(), rtf.end());
  m.ObjectList.push_back(memo);
  fs::create_symlink(victims / "memo.txt", program / "IMGS" / "MEMO2.txt");
  fs::create_symlink(victims / "img.gif", program / "IMGS" / "IMG1.gif");
  // A hard link is not seen as a link at all. The content elsewhere stays only if the description
  // is put in place as a new file instead of being written into the old one.
  fs::create_hard_link(victims / "hard.txt", program / "calc.DLY");
  // The picture writer of the program replaces what is at the name.
  auto pictures = [](const DiagramModel&, int, const std::string& path) {
    AtomicWriteOptions exactly;
    exactly.FollowLink = false;
    return WriteFileAtomic(path, "GIF89a", nullptr, exactly);
  };
  ASSERT_TRUE(WriteWebFormDescription(src, (program / "calc.exe").string(), pictures));
  for (const char* v : {"memo.txt", "img.gif", "hard.txt"}) EXPECT_EQ(ReadFile(victims / v), "keep") << v;
  EXPECT_EQ(ReadFile(program / "IMGS" / "MEMO2.txt"), "x\r\n");
  // The description did arrive under its name, so the unchanged files are not due to nothing
  // having been written.
  EXPECT_NE(ReadFile(program / "calc.DLY").find("MEMO"), std::string::npos);

  // IMGS a link to another folder: refused, nothing written there or beside.
  const fs::path other = d / "other";
  fs::create_directories(other);
  // The target is a real folder, so a plain test for a folder would accept it; only the link test
  // made beforehand refuses it.
  fs::create_symlink(victims, other / "IMGS");
  // Counted from here, so exactly one message must come from the refused folder.
  const int alertsBefore = alerts.count;
  EXPECT_FALSE(WriteWebFormDescription(src, (other / "calc.exe").string(), pictures));
  EXPECT_EQ(alerts.count, alertsBefore + 1);
  EXPECT_NE(alerts.last_text.find((other / "IMGS").string()), std::string::npos);
  // Neither side file may turn up in the folder the link points to, and no description beside it.
  EXPECT_FALSE(fs::exists(victims / "MEMO2.txt"));
  EXPECT_FALSE(fs::exists(victims / "IMG1.gif"));
  EXPECT_FALSE(fs::exists(other / "calc.DLY"));
}

}  // namespace
}  // namespace zor
