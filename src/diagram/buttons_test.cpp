// The Diagram's push buttons: the tools that make them, the properties that
// pass to and from their dialogs, the run-mode click through a recording
// host, the Calculate dialog's model, and the Diagram inputs file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/shell_state.h"
#include "core/document_state.h"
#include "core/handles.h"
#include "core/host.h"
#include "core/message_ids.h"
#include "core/numformat.h"
#include "core/paths.h"
#include "core/prefs.h"
#include "core/print_options.h"
#include "core/programs.h"
#include "core/run_context.h"
#include "diagram/buttons.h"
#include "diagram/calc_button_model.h"
#include "diagram/diagram_model.h"
#include "diagram/inputs_file.h"
#include "documents/doc_model.h"
#include "documents/doc_test_support.h"
#include "equations/vartable.h"
#include "reports/print/print_plan.h"
#include "reports/print/recording_surface.h"
#include "windows/solution/varinfo_file.h"

namespace zor {
namespace {

// Text 6 pixels a character; a picture reads when its file holds "BM" or
// "JPG" and is 40 by 30.
struct FakeMetrics : ButtonFaceMetrics {
  // Every character counts the same, so expected widths are plain arithmetic: "Calculate" has 9
  // characters and measures 54.
  int TextWidth(const std::string& text) const override { return 6 * static_cast<int>(text.size()); }
  // Only the first whitespace-delimited word of the file counts, so "BM" has to stand alone. A
  // missing file leaves that word empty and fails the same way as a wrong one, with the caller's
  // width and height untouched.
  bool ReadPicture(const std::string& path, const std::string&, int& w, int& h) const override {
    std::ifstream in(path);
    std::string head;
    in >> head;
    if (head != "BM" && head != "JPG") return false;
    w = 40;
    h = 30;
    return true;
  }
};

// Answers every dialog from a script and keeps what it was given.
struct ScriptedDialogs : DiagramButtonDialogs {
  // The fields are copied into given before the script changes them, so given shows what the tool
  // passed in and not the answer. The script also runs when the result is Cancel, which lets a
  // test prove that cancelled edits are dropped.
  int EditButton(TButtonType t, ButtonDialogFields& f) override {
    ++opened;
    kinds.push_back(t);
    given = f;
    if (edit) edit(f);
    return result;
  }
  // In the tests below kModalOk asks for a button, kModalYes for the animation bar, and
  // kModalCancel for nothing.
  int SelectCalcType() override {
    ++typeAsked;
    return typeAnswer;
  }
  int result = kModalOk;
  // The script stays in place for later dialogs until a test replaces it, so a second edit in the
  // same test repeats the first one's changes unless a new script is set.
  std::function<void(ButtonDialogFields&)> edit;
  int typeAnswer = kModalOk;
  int opened = 0, typeAsked = 0;
  std::vector<TButtonType> kinds;
  ButtonDialogFields given;
};

// Records every request of a click.
struct RecordingHost : DiagramButtonHost {
  int PlotCount() override { return plots; }
  void ShowPlot(int tab, int w) override { Log("plot " + std::to_string(tab) + " from " + std::to_string(w)); }
  // Writes one line from the three arguments, so action 5 with table 2 and confirmations skipped
  // becomes "calc 5 2 skip".
  void Calculate(int a, int t, bool s) override {
    Log("calc " + std::to_string(a) + " " + std::to_string(t) + " " + (s ? "skip" : "ask"));
  }
  void PrintDiagram(int w) override { Log("print diagram " + std::to_string(w)); }
  void OpenPrintDialog() override { Log("print dialog"); }
  // The two macro flags are read here, during the call, because they are expected to be off again
  // once the click has returned. The arguments are kept apart from the log, which gets only the
  // word "macro".
  void RunMacro(const std::string& path, const std::vector<std::string>& args) override {
    macroPath = path;
    macroArgs = args;
    macroAsDiagram = Routes().DiagramMacroRunning && ActiveRun().DocumentMacro;
    Log("macro");
  }
  // Questions go to their own list and not to calls, so an empty calls list proves that nothing
  // was started even when something was asked.
  bool AskRunMacro(const std::string& path) override {
    macrosAsked.push_back(FileNamePart(path));
    return macroConsent;
  }
  bool AskRunProgram(const std::vector<std::string>& argv, const std::string& folder) override {
    asked.push_back(argv);
    askedFolders.push_back(folder);
    return consent;
  }
  // Using at() makes an empty command line throw instead of reading past the end.
  void RunProgram(const std::vector<std::string>& argv) override { Log("run " + argv.at(0)); }
  bool CanClear() override { return true; }
  void OpenDocumentFile(const std::string& p) override { Log("open " + FileNamePart(p)); }
  bool DistributableMode() override { return distributable; }
  void OpenEmbeddedDocument(int n) override { Log("embedded " + std::to_string(n)); }
  void ShowDiagramWindow(int n) override { Log("window " + std::to_string(n)); }
  void OpenLink(const std::string& url) override { Log("link " + url); }
  void ShowHelpFile(const std::string& p, const std::string& c) override { Log("help " + FileNamePart(p) + " " + c); }
  void ReadLookupFile(const std::string& p) override { Log("lookup " + FileNamePart(p)); }
  void InputsLoaded() override { Log("inputs loaded"); }
  void Log(const std::string& s) { calls.push_back(s); }
  int plots = 0;
  // Programs are refused by default while macros are agreed to, so a program test has to set
  // consent before it can expect a run.
  bool consent = false, distributable = false, macroAsDiagram = false, macroConsent = true;
  std::vector<std::string> calls, macroArgs, macrosAsked;
  std::string macroPath;
  std::vector<std::vector<std::string>> asked;
  std::vector<std::string> askedFolders;
};

// Keeps every message with its kind and help context.
struct RecordingAlerts : AlertHost {
  // The text, kind and help context are pushed together, so the same index in the three lists
  // belongs to one message.
  int ShowMessage(const std::string& text, int kind, int help) override {
    texts.push_back(text);
    helps.push_back(help);
    kinds.push_back(kind);
    return kModalOk;
  }
  std::vector<std::string> texts;
  std::vector<int> helps, kinds;
};

class DiagramButtonsTest : public doctest::DocumentTest {
 protected:
  // Program consent, search folders and the saved mark live outside the fixture, so they are reset
  // here or one test's Yes or folder would leak into the next. Marking the document saved comes
  // last, so that none of the setup counts as a change in tests that read DocumentSaved().
  void SetUp() override {
    DocumentTest::SetUp();
    ResetDiagram(m);
    InstallAlertHost(&messages);
    InstallFileDialogHost(&files);
    ForgetDocumentProgramConsent();
    ClearSearchFolders();
    MarkDocumentSaved();
  }
  // The file dialog host is a member of this fixture, so its pointer has to be withdrawn before
  // the fixture goes away. The base class tears down last, in the reverse order of SetUp.
  void TearDown() override {
    InstallFileDialogHost(nullptr);
    ClearSearchFolders();
    ResetDiagram(m);
    DocumentTest::TearDown();
  }
  // Appends straight to the list, without a tool's dialog or its placement, and returns the index.
  // That index holds until a button before it is deleted.
  int Add(TButtonType t, int window = 0) {
    m.ButtonList.push_back(NewDiagramButton(t, window));
    return static_cast<int>(m.ButtonList.size()) - 1;
  }
  // Tests call this afresh each time and do not hold the reference, since adding or deleting
  // buttons can leave it stale. A wrong index throws.
  DiagramButtonRec& B(int i) { return m.ButtonList.at(static_cast<size_t>(i)); }
  // The stream is a temporary, so the file is flushed and closed by the end of the statement and
  // the next line can read it.
  void Write(const std::string& name, const std::string& text) { std::ofstream(Path(name)) << text; }
  // Compares whole messages, so a text with anything added to it does not count.
  bool Said(int id) const {
    for (const std::string& t : messages.texts)
      if (t == LoadMessage(id)) return true;
    return false;
  }
  // Sets Value and Guess alike, so a test does not depend on which of the two the code reads. A
  // name that exists already is reused. Leaving out the form gives the default, which the inputs
  // file writes as E3.
  int MainVar(const char* name, double value, DecForm f = {}) {
    const int k = FindOrAddVariable(name);
    MainBlock().Var(k).Value = value;
    MainBlock().Var(k).Guess = value;
    MainBlock().Var(k).DisplayF = f;
    return k;
  }

  DiagramModel m;
  FakeMetrics metrics;
  ScriptedDialogs dialogs;
  RecordingHost host;
  RecordingAlerts messages;
  ScriptedFileDialogHost files;
  DiagramViewport view;
  PrintToolState printState;
};

// ---- Tools --------------------------------------------------------------------

TEST_F(DiagramButtonsTest, CalculateButtonsStepDownFromTheCornerAndHoldTheirPlace) {
  const int first = CalcButtonTool(m, 0, view, metrics, dialogs);
  view.ScrollX = 40;  // the window was scrolled before the second one
  const int second = CalcButtonTool(m, 0, view, metrics, dialogs);
  ASSERT_EQ(second, 1);
  EXPECT_EQ(B(first).HoldLeft, 25);
  EXPECT_EQ(B(first).HoldTop, 25);
  // Each new Calculate button sits 10 right of and 10 below the one before, so 25 becomes 35. The
  // scroll offset of 40 must not get into the held position, or the button would shift when the
  // window scrolls back.
  EXPECT_EQ(B(second).HoldLeft, 35);
  EXPECT_EQ(B(second).HoldTop, 35);
  EXPECT_EQ(B(first).Caption, "Calculate");
  EXPECT_EQ(B(first).Width, SizeButtonCaption(metrics, "Calculate", true));
  // Pins the sizing rule that the other width checks reuse through SizeButtonCaption: 9 letters
  // plus room for 4 more at 6 pixels each, plus 20, gives 98.
  EXPECT_EQ(B(first).Width, 6 * 13 + 20);
  EXPECT_EQ(B(first).Height, 25);
  EXPECT_FALSE(DocumentSaved());
  // A button below the client area moves up to end at its bottom.
  view = {};
  // Stepping on from 35 would put the top at 45, and a height of 25 would then end at 70, far
  // below a client area of 30. The top therefore becomes 5.
  view.ClientHeight = 30;
  const int third = CalcButtonTool(m, 0, view, metrics, dialogs);
  EXPECT_EQ(B(third).HoldTop, 30 - 25);
}

TEST_F(DiagramButtonsTest, SelectTypeCancelAddsNothingAndTheBarAddsNoButton) {
  // The tool returns -1 when it adds no button. Here the document also has to stay saved, because
  // nothing changed.
  dialogs.typeAnswer = kModalCancel;
  EXPECT_EQ(CalcButtonTool(m, 0, view, metrics, dialogs), -1);
  EXPECT_TRUE(m.ButtonList.empty());
  EXPECT_TRUE(DocumentSaved());
  dialogs.typeAnswer = kModalYes;
  // A bar left of the window edge would be out of reach when shown, so -5 has to come back as 10.
  m.Settings.AnimationBarLeft = -5;
  EXPECT_EQ(CalcButtonTool(m, 0, view, metrics, dialogs), -1);
  EXPECT_TRUE(m.ButtonList.empty());
  EXPECT_FALSE(m.Settings.AnimationBarHidden);
  EXPECT_EQ(m.Settings.AnimationBarLeft, 10);
  EXPECT_FALSE(DocumentSaved());
  // With the bar shown, and in a child window, no question is asked.
  const int asked = dialogs.typeAsked;
  // The scripted answer is still Yes, so if the question were asked this call would return -1.
  // Index 0 shows that a visible bar skips the question.
  EXPECT_EQ(CalcButtonTool(m, 0, view, metrics, dialogs), 0);
  // The bar is hidden again so that only the child window can be the reason for not asking.
  m.Settings.AnimationBarHidden = true;
  EXPECT_EQ(CalcButtonTool(m, 2, view, metrics, dialogs), 1);
  EXPECT_EQ(dialogs.typeAsked, asked);
  // Stepping counts the buttons of one window only. Button 0 belongs to the main window, so this
  // one starts at 25 and not at 35.
  EXPECT_EQ(B(1).HoldLeft, 25);  // the first of window 2
}

TEST_F(DiagramButtonsTest, PrintButtonTakesTheLastOnesPlaceAndCaptionWithinTheEdges) {
  const int first = PrintButtonTool(m, 0, view, metrics, printState);
  EXPECT_EQ(B(first).HoldLeft, 10);
  EXPECT_EQ(B(first).Caption, "Print");
  EXPECT_EQ(B(first).LinkButtonNo, 0);
  // The place and caption are set by hand to values outside the limits. The next Print button
  // copies them and then has to bring them back in range.
  B(first).HoldLeft = 590;
  B(first).HoldTop = 345;
  B(first).Caption = "Print the whole diagram on paper now please";
  const int second = PrintButtonTool(m, 0, view, metrics, printState);
  // From 590 and 345 the new button is pulled back to 575 and 335, so that it starts at least 25
  // before the right edge and 15 above the bottom.
  EXPECT_EQ(B(second).HoldLeft, 600 - 25);
  EXPECT_EQ(B(second).HoldTop, 350 - 15);
  // The copied caption is cut at 30 characters, which here ends in the middle of a word: "Print
  // the whole diagram on pap".
  EXPECT_EQ(B(second).Caption, std::string("Print the whole diagram on paper now please").substr(0, 30));
  EXPECT_EQ(m.ButtonList.size(), 2u);  // the older one stays
}

TEST_F(DiagramButtonsTest, CancelledSetupOfANewHelpSaveOrLoadButtonLeavesNoButton) {
  dialogs.result = kModalCancel;
  EXPECT_EQ(HelpButtonTool(m, 0, view, metrics, dialogs), -1);
  EXPECT_EQ(LoadSaveButtonTool(m, 0, TButtonType::SaveBButton, view, metrics, dialogs), -1);
  EXPECT_EQ(LoadSaveButtonTool(m, 0, TButtonType::LoadBButton, view, metrics, dialogs), -1);
  EXPECT_TRUE(m.ButtonList.empty());
  // given holds the fields of the latest dialog only, so this is the kind for the Load button.
  // IsNew tells the dialog that Cancel drops the button instead of just closing.
  EXPECT_EQ(dialogs.given.LoadSaveKind, 1);
  EXPECT_TRUE(dialogs.given.IsNew);

  dialogs.result = kModalOk;
  // The spaces around the name are part of the test: the stored name has to come back trimmed.
  dialogs.edit = [](ButtonDialogFields& f) { f.FileName = "  guide.txt "; };
  const int help = HelpButtonTool(m, 0, view, metrics, dialogs);
  ASSERT_EQ(help, 0);
  EXPECT_TRUE(B(help).Visible);
  EXPECT_EQ(B(help).LinkButtonFileName, "guide.txt");
  // An empty help file name keeps the one the button has.
  dialogs.edit = [](ButtonDialogFields& f) { f.FileName = "  "; };
  EditButtonProperties(m, help, view, metrics, dialogs, host);
  EXPECT_EQ(B(help).LinkButtonFileName, "guide.txt");
  // Delete removes an existing button; Cancel keeps it.
  dialogs.result = kModalCancel;
  EditButtonProperties(m, help, view, metrics, dialogs, host);
  EXPECT_EQ(m.ButtonList.size(), 1u);
  // The button index is no longer valid after this call, because the deletion leaves the list
  // empty.
  dialogs.result = kButtonDelete;
  EditButtonProperties(m, help, view, metrics, dialogs, host);
  EXPECT_TRUE(m.ButtonList.empty());
}

TEST_F(DiagramButtonsTest, PlotToolDoesNothingWithoutAPlot) {
  EXPECT_EQ(PlotButtonTool(m, 0, metrics, dialogs, host), -1);
  // The count shows that the tool gave up before it opened the dialog, and not after a cancelled
  // one.
  EXPECT_EQ(dialogs.opened, 0);
  host.plots = 2;
  dialogs.edit = [](ButtonDialogFields& f) {
    // The chosen plot number ends up in the button's Tag, which is what a click passes to the host
    // later.
    f.PlotWindowNo = 2;
    f.Caption = "Show the plot";
    f.Width = 20;
  };
  const int i = PlotButtonTool(m, 0, metrics, dialogs, host);
  ASSERT_EQ(i, 0);
  EXPECT_EQ(B(i).Tag, 2);
  // A width of 20 is too narrow for the caption, so the caption's own size wins over the dialog's
  // value.
  EXPECT_EQ(B(i).Width, SizeButtonCaption(metrics, "Show the plot", true));
}

TEST_F(DiagramButtonsTest, LinkToolTakesTheDialogsFace) {
  Write("face.bmp", "BM");
  dialogs.edit = [&](ButtonDialogFields& f) {
    f.LinkKind = 5;
    f.FileName = "RUN.ZMF";
    f.Face = kFacePicture;
    f.GlyphFileName = Path("face.bmp");
    f.Width = 90;
  };
  const int pic = LinkButtonTool(m, 0, metrics, dialogs);
  EXPECT_EQ(B(pic).Width, 90);
  EXPECT_EQ(B(pic).GlyphInd, kFacePicture);
  // The bitmap number tells the faces apart: -1 for a picture from a file, 0 for the transparent
  // button below, which has none.
  EXPECT_EQ(B(pic).LinkBitmapNo, -1);
  EXPECT_EQ(B(pic).Caption, "");  // a picture takes the caption's place
  EXPECT_EQ(B(pic).LinkButtonNo, 5);
  // This script sets the face alone, so the width checked below is the one the tool offered to the
  // dialog.
  dialogs.edit = [](ButtonDialogFields& f) { f.Face = kFaceTransparent; };
  const int clear = LinkButtonTool(m, 0, metrics, dialogs);
  EXPECT_EQ(B(clear).GlyphInd, kFaceTransparent);
  EXPECT_FALSE(B(clear).HasGlyph);
  EXPECT_EQ(B(clear).LinkBitmapNo, 0);
  EXPECT_EQ(B(clear).Width, 60);  // the dialog's width: wider than the caption needs
  dialogs.edit = [](ButtonDialogFields& f) {
    f.Caption = "A much longer caption";
    f.Face = kFacePlain;
  };
  const int wide = LinkButtonTool(m, 0, metrics, dialogs);
  // A plain face is measured with false as the last argument, where the icon face of the Calculate
  // button is measured with true.
  EXPECT_EQ(B(wide).Width, SizeButtonCaption(metrics, "A much longer caption", false));
}

TEST_F(DiagramButtonsTest, AssignGlyphFindsThePictureOrClearsTheFace) {
  const int i = Add(TButtonType::LinkBButton);
  B(i).Caption = "Go";
  Write("pic.jpg", "JPG");
  AddSearchDirectory(dir.string());
  // The folder in this name does not hold the file, so AssignGlyph has to drop the folder and look
  // for pic.jpg where AddSearchDirectory pointed.
  B(i).GlyphFileName = "/elsewhere/pic.jpg";  // found by its name in the search folders
  EXPECT_TRUE(AssignGlyph(B(i), metrics));
  EXPECT_EQ(B(i).Caption, "");
  EXPECT_TRUE(B(i).HasGlyph);
  Write("bad.bmp", "XX");
  B(i).GlyphFileName = Path("bad.bmp");
  // The file exists but its first word is neither "BM" nor "JPG", so it is found and then fails to
  // read.
  EXPECT_FALSE(AssignGlyph(B(i), metrics));
  EXPECT_EQ(B(i).GlyphFileName, "");  // unreadable: the name goes too
  EXPECT_FALSE(B(i).HasGlyph);
  B(i).GlyphFileName = "missing.bmp";
  EXPECT_FALSE(AssignGlyph(B(i), metrics));
  // A file that is not found keeps its name on the button, unlike one that is found but
  // unreadable, so the two failures leave different states behind.
  EXPECT_EQ(B(i).GlyphFileName, "missing.bmp");
}

// ---- Properties -----------------------------------------------------------------

TEST_F(DiagramButtonsTest, PropertiesOpenOnlyWhereTheyMay) {
  const int plot = Add(TButtonType::PlotBButton);
  // The host has no plots yet, so there is nothing for a plot button's dialog to choose from.
  EXPECT_FALSE(EditButtonProperties(m, plot, view, metrics, dialogs, host));
  host.distributable = true;
  const int print = Add(TButtonType::PrintBButton);
  const int calc = Add(TButtonType::CalcBButton);
  EXPECT_FALSE(EditButtonProperties(m, print, view, metrics, dialogs, host));
  EXPECT_FALSE(EditButtonProperties(m, calc, view, metrics, dialogs, host));
  // All three refusals have to come before any dialog is shown, so a check made after the dialog
  // would fail here.
  EXPECT_EQ(dialogs.opened, 0);
  host.distributable = false;
  EXPECT_TRUE(EditButtonProperties(m, calc, view, metrics, dialogs, host));
  EXPECT_EQ(dialogs.opened, 1);
}

TEST_F(DiagramButtonsTest, CalculateButtonWidthFollowsItsCaptionUnlessItShowsAPicture) {
  const int i = CalcButtonTool(m, 0, view, metrics, dialogs);
  // The window is scrolled before the edit so that an offset of 15 wrongly added to or taken from
  // the dialog's 60 would show in HoldTop.
  view.ScrollY = 15;
  dialogs.edit = [](ButtonDialogFields& f) {
    f.Caption = "OK";
    f.Face = kFaceIcon;
    f.Width = 10;
    f.Left = 100;
    f.Top = 60;
    f.Action = 3;
    f.TableID = 2;
    f.SkipConfirms = true;
  };
  EditButtonProperties(m, i, view, metrics, dialogs, host);
  EXPECT_EQ(B(i).Width, SizeButtonCaption(metrics, "OK", true));
  // The dialog's action is stored in Tag, the same field a plot button uses for its plot number.
  EXPECT_EQ(B(i).Tag, 3);
  EXPECT_EQ(B(i).CalcButtonTableID, 2);
  EXPECT_TRUE(B(i).SkipCalcButtonConfirms);
  // The button stays where the dialog put it when the window scrolls.
  EXPECT_EQ(B(i).HoldLeft, 100);
  EXPECT_EQ(B(i).HoldTop, 60);
  Write("calc.bmp", "BM");
  dialogs.edit = [&](ButtonDialogFields& f) {
    f.Face = kFacePicture;
    f.GlyphFileName = Path("calc.bmp");
    f.Width = 10;
  };
  EditButtonProperties(m, i, view, metrics, dialogs, host);
  // The same width of 10 that the icon face ignored above is kept here, since a picture replaces
  // the caption and there is no text to fit.
  EXPECT_EQ(B(i).Width, 10);
}

TEST_F(DiagramButtonsTest, EveryChangeAndDeletionMarksTheDocumentChanged) {
  // One plot is enough to let the plot button's properties open; without it the first round would
  // be refused.
  host.plots = 1;
  for (TButtonType t : {TButtonType::PlotBButton, TButtonType::LinkBButton, TButtonType::PrintBButton,
                        TButtonType::CalcBButton, TButtonType::HelpBButton, TButtonType::SaveBButton,
                        TButtonType::MovieBButton}) {
    for (int result : {static_cast<int>(kModalOk), kButtonDelete}) {
      SCOPED_TRACE(static_cast<int>(t) * 10 + result);
      // Starting each round from an empty diagram keeps the index at 0 and makes the expected size
      // 0 or 1.
      ResetDiagram(m);
      const int i = Add(t);
      // The saved mark is set after Add, so that only the dialog's result can clear it.
      MarkDocumentSaved();
      dialogs.result = result;
      dialogs.edit = [](ButtonDialogFields& f) { f.Left = 77; };
      EXPECT_TRUE(EditButtonProperties(m, i, view, metrics, dialogs, host));
      EXPECT_FALSE(DocumentSaved());
      EXPECT_EQ(m.ButtonList.size(), result == kButtonDelete ? 0u : 1u);
      // After a deletion the list is empty and B(i) would throw, so the position is checked only
      // for the button that stays.
      if (result == kModalOk) {
        EXPECT_EQ(B(i).HoldLeft, 77);
      }
    }
  }
  // Cancel changes nothing.
  ResetDiagram(m);
  Add(TButtonType::LinkBButton);
  MarkDocumentSaved();
  dialogs.result = kModalCancel;
  EditButtonProperties(m, 0, view, metrics, dialogs, host);
  EXPECT_TRUE(DocumentSaved());
}

TEST_F(DiagramButtonsTest, DeletingAGroupedButtonRenumbersTheGroupsButtons) {
  Add(TButtonType::HelpBButton);
  Add(TButtonType::HelpBButton);
  DiagramObject g;
  // The separators divide the list into sections, and the buttons' indices stand between the
  // second and the third. Both buttons belong to the group, so deleting button 0 has to take out
  // its entry and lower the remaining 1 to 0; otherwise the group would point past the end of the
  // button list.
  g.GroupList = {kGroupKindSeparator, kGroupKindSeparator, 0, 1, kGroupKindSeparator, kGroupKindSeparator};
  m.ObjectList.push_back(g);
  dialogs.result = kButtonDelete;
  // Calls the Help setup directly, so the renumbering is shown to belong to it and not to
  // EditButtonProperties.
  HelpButtonSetup(m, 0, view, metrics, dialogs);
  EXPECT_EQ(m.ObjectList[0].GroupList,
            (std::vector<int32_t>{kGroupKindSeparator, kGroupKindSeparator, 0, kGroupKindSeparator, kGroupKindSeparator}));
}

// ---- Run mode ----------------------------------------------------------------------

TEST_F(DiagramButtonsTest, ClicksOfEachKindReachTheHost) {
  host.plots = 2;
  struct Case {
    TButtonType type;
    int tag, link;
    std::string text, expect;
  };
  // An empty expect means that the host hears nothing. Plot 3 is ignored because the host has two
  // plots. For link kind 4 the text is a window index: "0" is the main window, "1" is the first
  // entry of the hot area list, whose window number is 7, and "2" lies beyond the single entry.
  const std::vector<Case> cases = {
      {TButtonType::PlotBButton, 2, 0, "", "plot 2 from 3"},
      {TButtonType::PlotBButton, 3, 0, "", ""},
      {TButtonType::PrintBButton, 0, 0, "", "print diagram 3"},
      {TButtonType::PrintBButton, 0, 1, "", "print dialog"},
      {TButtonType::CalcBButton, 5, 0, "", "calc 5 2 skip"},
      {TButtonType::MovieBButton, 0, 0, "a.avi", ""},
      {TButtonType::HelpBButton, 0, 0, "https://example.org/help", "link https://example.org/help"},
      {TButtonType::LinkBButton, 0, 4, "0", "window 0"},
      {TButtonType::LinkBButton, 0, 4, "1", "window 7"},
      {TButtonType::LinkBButton, 0, 4, "2", ""},
      {TButtonType::LinkBButton, 0, 0, "x", ""},
  };
  m.HotAreaList.resize(1);
  m.HotAreaList[0].Form = 0;
  m.HotAreaWindows.resize(1);
  m.HotAreaWindows[0].DiagramWindowNo = 7;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " " + std::to_string(static_cast<int>(c.type)));
    // The button is placed in window 3, which is where the 3 in "plot 2 from 3" and "print diagram
    // 3" comes from.
    const int i = Add(c.type, 3);
    B(i).Tag = c.tag;
    B(i).LinkButtonNo = c.link;
    B(i).LinkButtonFileName = c.text;
    // The Calculate fields are set for every type, which also shows that the other kinds do not
    // act on them.
    B(i).CalcButtonTableID = 2;
    B(i).SkipCalcButtonConfirms = true;
    host.calls.clear();
    ButtonAction(m, i, host);
    EXPECT_EQ(host.calls, c.expect.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.expect});
  }
  // The ignored clicks have to stay silent as well: no message for a plot, window or link kind
  // that leads nowhere.
  EXPECT_TRUE(messages.texts.empty());
}

TEST_F(DiagramButtonsTest, HelpButtonFindsItsFileBesideTheDocument) {
  // SetUp leaves no search folder, so the folder of this document name is what leads to guide.txt.
  OpenDocument().FileName = Path("TEST.ZOR");
  Write("guide.txt", "help");
  const int i = Add(TButtonType::HelpBButton);
  B(i).Caption = "Guide";
  B(i).LinkButtonFileName = "guide.txt";
  ButtonAction(m, i, host);
  // The caption travels with the file name as the second argument of ShowHelpFile.
  EXPECT_EQ(host.calls, std::vector<std::string>{"help guide.txt Guide"});
  B(i).LinkButtonFileName = "gone.txt";
  ButtonAction(m, i, host);
  EXPECT_TRUE(Said(kMsgFileNotFound));
  EXPECT_EQ(messages.kinds.back(), kAlertError);
}

TEST_F(DiagramButtonsTest, MacroLinksPassTheirArguments) {
  Write("run.zmf", "x=1");
  AddSearchDirectory(dir.string());
  // The form decides how the variable reaches the macro: 2.5 with two fixed decimals is passed as
  // "2.50", not as "2.5".
  MainVar("X", 2.5, DecForm{DecStyle::FixedDecimal, 2});
  struct Case {
    std::string text;
    std::vector<std::string> args;
    int message;  // 0 none
    bool runs;
  };
  // A variable's name is replaced by its formatted value, while a number passes as written. A
  // comma inside brackets does not split an argument, and empty arguments are dropped. At "3 ( 4"
  // the bad name ends the list with a message, yet the macro still runs with what came before it.
  // A wrong extension or a missing file stops the run.
  const std::vector<Case> cases = {
      {"run.zmf X 5", {"2.50", "5"}, 0, true},
      {"RUN.ZMF A[1,2]", {"A[1,2]"}, 0, true},
      {"RUN.ZMF 3,,4", {"3", "4"}, 0, true},
      {"RUN.ZMF 3 ( 4", {"3"}, kMsgIllegalName, true},
      {"RUN.TXT", {}, kMsgMacroFileExtension, false},
      {"OTHER.ZMF 1", {}, kMsgFileNotFound, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    messages = {};
    host.calls.clear();
    // Without this, a case that does not run would still show the arguments of the case before it.
    host.macroArgs.clear();
    const int i = Add(TButtonType::LinkBButton);
    B(i).LinkButtonNo = 5;
    B(i).LinkButtonFileName = c.text;
    ButtonAction(m, i, host);
    EXPECT_EQ(!host.calls.empty(), c.runs);
    EXPECT_EQ(host.macroArgs, c.args);
    if (c.message != 0) {
      ASSERT_FALSE(messages.texts.empty());
      EXPECT_EQ(messages.texts[0], LoadMessage(c.message));
      EXPECT_EQ(messages.kinds[0], kAlertError);
    } else {
      EXPECT_TRUE(messages.texts.empty());
    }
    if (c.message == kMsgMacroFileExtension) {
      EXPECT_EQ(messages.helps[0], 221);
    }
  }
  // Both flags were on while the host ran the macro and are off again after the click. If they
  // stayed on, later work would be taken for a macro of the diagram.
  EXPECT_TRUE(host.macroAsDiagram);
  EXPECT_FALSE(Routes().DiagramMacroRunning);
  EXPECT_FALSE(ActiveRun().DocumentMacro);
  EXPECT_EQ(FileNamePart(host.macroPath), "run.zmf");
  // The document's macro was asked for once; after No nothing runs.
  EXPECT_EQ(host.macrosAsked, std::vector<std::string>{"run.zmf"});
  ForgetDocumentProgramConsent();
  host.macroConsent = false;
  host.calls.clear();
  const int i = Add(TButtonType::LinkBButton);
  B(i).LinkButtonNo = 5;
  B(i).LinkButtonFileName = "run.zmf";
  ButtonAction(m, i, host);
  EXPECT_TRUE(host.calls.empty());
  // The second entry shows that forgetting the consent brings the question back, and that the
  // empty log comes from the No.
  EXPECT_EQ(host.macrosAsked.size(), 2u);
}

TEST_F(DiagramButtonsTest, DocumentAndLookupLinksAskForTheFile) {
  // Only the lookup dialog gets a file; every other one gets an empty name, which counts as
  // Cancel. That is why the document links below open nothing.
  files.answer = [&](const FileDialogRequest& r) { return r.Title == "Open Lookup File" ? Path("DATA.CSV") : ""; };
  const int doc = Add(TButtonType::LinkBButton);
  B(doc).LinkButtonNo = 2;
  B(doc).LinkButtonFileName = "*.ZOR";
  ButtonAction(m, doc, host);
  EXPECT_EQ(files.count, 1);
  EXPECT_EQ(files.last.Title, "Open ZOR File");
  EXPECT_EQ(files.last.FilterIndex, 1);
  EXPECT_TRUE(messages.texts.empty());  // a pattern is not a missing file
  B(doc).LinkButtonFileName = "gone.zor";
  ButtonAction(m, doc, host);
  EXPECT_TRUE(Said(kMsgFileNotFound));
  // A missing document is only a warning, while a missing help file or macro is an error.
  EXPECT_EQ(messages.kinds.back(), kAlertWarning);

  const int lookup = Add(TButtonType::LinkBButton);
  B(lookup).LinkButtonNo = 6;
  B(lookup).LinkButtonFileName = "*.CSV";
  ButtonAction(m, lookup, host);
  EXPECT_EQ(files.last.FilterIndex, 3);
  EXPECT_TRUE(files.last.MustExist);
  // The button keeps the chosen file's name without folder or extension, while the host receives
  // the file itself.
  EXPECT_EQ(B(lookup).LinkButtonFileName, "DATA");
  EXPECT_EQ(host.calls, std::vector<std::string>{"lookup DATA.CSV"});
}

TEST_F(DiagramButtonsTest, EmbeddedDocumentLinksWorkOnlyInADistributableProgram) {
  const int i = Add(TButtonType::LinkBButton);
  B(i).LinkButtonNo = 3;
  B(i).LinkButtonFileName = "2";
  ButtonAction(m, i, host);
  // Outside a distributable program the click only explains itself; the number in the text is used
  // once the mode is on.
  EXPECT_TRUE(Said(kMsgDistributableButtonHint));
  EXPECT_TRUE(host.calls.empty());
  host.distributable = true;
  ButtonAction(m, i, host);
  EXPECT_EQ(host.calls, std::vector<std::string>{"embedded 2"});
}

TEST_F(DiagramButtonsTest, ProgramLinksAskOncePerCommandLineAndDocument) {
  // The rest of the test compares against this full path, so it stops here on a system that has no
  // echo.
  const std::string echo = ProgramOnPath("echo");
  ASSERT_FALSE(echo.empty());
  std::error_code ec;
  const std::string here = std::filesystem::current_path(ec).string();
  const int i = Add(TButtonType::LinkBButton);
  B(i).LinkButtonNo = 1;
  // The single quotes keep the blank inside one argument and are removed from it, so the command
  // has three parts.
  B(i).LinkButtonFileName = "echo 'my file.txt' -x";
  ButtonAction(m, i, host);
  ASSERT_EQ(host.asked.size(), 1u);
  // The question names the program that runs and the folder it runs in.
  EXPECT_EQ(host.asked[0], (std::vector<std::string>{echo, "my file.txt", "-x"}));
  EXPECT_EQ(host.askedFolders[0], here);
  EXPECT_TRUE(host.calls.empty());  // No starts nothing
  host.consent = true;
  ButtonAction(m, i, host);
  ButtonAction(m, i, host);
  // The first click was refused, which is not remembered. The second asked again and got Yes, and
  // the third ran on that answer, which makes two questions and two runs.
  EXPECT_EQ(host.asked.size(), 2u);  // asked again after No, then once only
  EXPECT_EQ(host.calls, (std::vector<std::string>{"run " + echo, "run " + echo}));
  // The Yes was for that program and its arguments: another program, or the
  // same program with other arguments, is asked for again.
  host.consent = false;
  const int j = Add(TButtonType::LinkBButton);
  B(j).LinkButtonNo = 1;
  // Neither command runs: consent is off again, and the recording host starts no process in any
  // case. Only the questions matter here.
  for (const char* other : {"sh -c 'rm -rf x'", "echo 'my file.txt' -y"}) {
    B(j).LinkButtonFileName = other;
    ButtonAction(m, j, host);
  }
  EXPECT_EQ(host.asked.size(), 4u);
  EXPECT_EQ(host.asked[2], (std::vector<std::string>{ProgramOnPath("sh"), "-c", "rm -rf x"}));
  EXPECT_EQ(host.calls.size(), 2u);
  // A program that is nowhere on PATH is not found, and nothing is asked.
  B(j).LinkButtonFileName = "no_such_program_zor -x";
  ButtonAction(m, j, host);
  EXPECT_EQ(host.asked.size(), 4u);
  EXPECT_TRUE(Said(kMsgFileNotFound));
  ForgetDocumentProgramConsent();  // another document was opened
  ButtonAction(m, i, host);
  // Consent is still off, so the command that had run twice before is asked for a fifth time and
  // then not started.
  EXPECT_EQ(host.asked.size(), 5u);
  EXPECT_EQ(host.calls.size(), 2u);
}

// The Diagram's print routine as the Print dialog registers it.
struct FakeDiagramPrint : PrintableWindow {
  // The font number is read during printing because it is put back to 0 afterwards. The text drawn
  // here comes after the page header, which is why the test finds the header as the first text.
  void Print(LinePrinter& lp, int item, const PrintContext& context) override {
    printed.push_back(item);
    whole = context.justPrintingDiagram;
    font = PrintFontNo;
    lp.DrawText(kPrintFontNormal, lp.LeftMargin(), lp.Y(), "diagram");
  }
  std::vector<int> printed;
  bool whole = false;
  int font = 0;
};

TEST_F(DiagramButtonsTest, PrintButtonPrintsTheDiagramWithoutTheDialog) {
  RecordingSurface surface;
  // No print routine: nothing printed.
  EXPECT_EQ(PrintDiagramFromButton(surface, 0), DiagramPrintOutcome::NoPrintRoutine);
  EXPECT_FALSE(surface.opened);
  FakeDiagramPrint diagram;
  // This hands out a pointer to a local object, so it has to be withdrawn again before the test
  // can leave.
  RegisterPrintableWindow(kPrintDiagram, &diagram);
  // An empty file name is what produces "(Untitled)" in both the job title and the page header.
  OpenDocument().FileName.clear();
  // A printer that does not start the job is told as such, not as printed.
  RecordingSurface failing;
  failing.failOpen = true;
  EXPECT_EQ(PrintDiagramFromButton(failing, 2), DiagramPrintOutcome::PrinterFailed);
  // A job that cannot start must not reach the print routine, and must leave the font number as it
  // was.
  EXPECT_TRUE(diagram.printed.empty());
  EXPECT_EQ(PrintFontNo, 0);
  // The result is kept and checked only after the routine is unregistered. A failing ASSERT
  // returns at once, and would otherwise leave the registry pointing at a destroyed object.
  const DiagramPrintOutcome printed = PrintDiagramFromButton(surface, 2);
  RegisterPrintableWindow(kPrintDiagram, nullptr);
  ASSERT_EQ(printed, DiagramPrintOutcome::Printed);
  // The number given to PrintDiagramFromButton arrives as the item to print.
  EXPECT_EQ(diagram.printed, std::vector<int>{2});
  EXPECT_TRUE(diagram.whole);
  EXPECT_EQ(diagram.font, kPrintFontNormal);
  EXPECT_EQ(PrintFontNo, 0);
  EXPECT_EQ(surface.title, "(Untitled)");
  EXPECT_EQ(surface.copies, 1);
  ASSERT_FALSE(surface.pages.empty());
  ASSERT_FALSE(surface.pages[0].texts.empty());
  EXPECT_EQ(surface.pages[0].texts[0].text, "File:(Untitled)");
  EXPECT_TRUE(surface.closed);
}

// ---- The Calculate dialog -----------------------------------------------------------

TEST_F(DiagramButtonsTest, CalculateDialogPlacesTheTableBoxAndTheSkipBox) {
  CalcButtonDialogModel d;
  d.SkipConfirms = true;
  // The tables follow an entry for all of them, so table 1 has index 1 and index 0 stands for
  // every table. With no action chosen yet, the box is enabled but hidden.
  d.Activate({"Table 1", "Table 2"}, 1);
  EXPECT_EQ(d.TableEntries, (std::vector<std::string>{"All Parametric Tables", "Table 1", "Table 2"}));
  EXPECT_TRUE(d.TableEnabled);
  EXPECT_FALSE(d.TableVisible);
  EXPECT_TRUE(d.SkipChecked);
  d.ChooseAction(3);
  EXPECT_TRUE(d.TableVisible);
  EXPECT_EQ(d.TableBeside, 3);
  EXPECT_TRUE(d.SkipEnabled);
  // Action 4 takes no table and has no confirmations to skip, so the skip box is cleared as well
  // as disabled even though it was checked on opening.
  d.ChooseAction(4);
  EXPECT_FALSE(d.TableVisible);
  EXPECT_FALSE(d.SkipEnabled);
  EXPECT_FALSE(d.SkipChecked);

  CalcButtonDialogModel none;
  // The action is set before Activate, which therefore has to show the table box itself, without a
  // call to ChooseAction.
  none.theAction = 1;
  none.TableID = 4;
  none.Activate({}, 0);
  EXPECT_EQ(none.TableEntries, std::vector<std::string>{"No Parametric Table"});
  EXPECT_FALSE(none.TableEnabled);
  EXPECT_TRUE(none.TableVisible);
  EXPECT_EQ(none.TableIndex, 0);  // a table number beyond the entries
}

TEST_F(DiagramButtonsTest, CalculateDialogNamesBindVariables) {
  {
    CalcButtonDialogModel d;
    d.Activate({}, 0);
    // One name stands for three variables, B1.left, B1.top and B1.hide. OK creates those that do
    // not exist and stores their indices.
    d.NameText = "B1";
    EXPECT_TRUE(d.NameBound());
    ASSERT_TRUE(d.OK());
    const int hide = VariableIndexByName(MainBlock(), "B1.hide");
    EXPECT_EQ(d.VarNo[0], VariableIndexByName(MainBlock(), "B1.left"));
    EXPECT_EQ(d.VarNo[1], VariableIndexByName(MainBlock(), "B1.top"));
    EXPECT_EQ(d.HideVarNo, hide);
    ASSERT_GT(hide, 0);
    // The new hide variable starts at 0, so binding a name does not make the button vanish.
    EXPECT_EQ(MainBlock().Var(hide).Guess, 0.0);
  }
  CalcButtonDialogModel d;
  d.Activate({}, 0);
  // The leading blank is dropped, and the subscript moves behind the suffix: "B[2]" gives
  // "B.left[2]", not "B[2].left".
  d.NameText = " B[2]";
  d.CaptionText = "Run";
  d.LeftText = "40";
  d.ChooseAction(2);
  ASSERT_TRUE(d.OK());
  EXPECT_GT(VariableIndexByName(MainBlock(), "B.left[2]"), 0);
  EXPECT_GT(VariableIndexByName(MainBlock(), "B.top[2]"), 0);
  EXPECT_EQ(d.HideVarNo, VariableIndexByName(MainBlock(), "B.hide[2]"));
  EXPECT_EQ(d.theCaption, "Run");
  EXPECT_EQ(d.LB, 40);
  EXPECT_EQ(d.theAction, 2);
  // Reopened, the dialog shows the name.
  CalcButtonDialogModel again;
  // Only the variable indices are handed over, so the dialog has to rebuild "B[2]" from names such
  // as "B.left[2]".
  again.VarNo = d.VarNo;
  again.Activate({}, 0);
  EXPECT_EQ(again.NameText, "B[2]");

  for (const char* bad : {"B.x", "B2]", "2B"}) {
    SCOPED_TRACE(bad);
    // The count is taken before OK, so a variable created before the name was rejected would be
    // noticed.
    const int vars = MainBlock().NVars();
    CalcButtonDialogModel r;
    r.Activate({}, 0);
    r.NameText = bad;
    r.CaptionText = "changed";
    EXPECT_FALSE(r.OK());
    EXPECT_EQ(r.theCaption, "Calculate");  // nothing taken
    EXPECT_EQ(MainBlock().NVars(), vars);
  }
}

TEST_F(DiagramButtonsTest, CalculateDialogDeleteAndAutoSave) {
  // The model claims Shell().DialogActive for as long as it lives. The earlier value is kept here
  // because leaving the block has to restore that value and not simply clear the flag.
  const bool held = Shell().DialogActive;
  {
    CalcButtonDialogModel d;
    EXPECT_TRUE(Shell().DialogActive);
    d.theCaption = "Go";
    d.theAction = 4;
    // Delete puts the model back to the state of a new one, so the caption and action set above
    // are gone.
    d.Delete();
    EXPECT_EQ(d.theCaption, "Calculate");
    EXPECT_EQ(d.theAction, 0);
  }
  EXPECT_EQ(Shell().DialogActive, held);
}

// ---- The inputs file -----------------------------------------------------------------

class DiagramInputsFileTest : public DiagramButtonsTest {
 protected:
  // The names are in mixed case and added out of order, so that both the upper-casing and the
  // sorting of the file have work to do. Only Alpha gets a lower limit and units, which leaves the
  // defaults visible in the other lines.
  void SetUp() override {
    DiagramButtonsTest::SetUp();
    MainVar("zeta", 2.5, DecForm{DecStyle::FixedDecimal, 3});
    const int a = MainVar("Alpha", 1234.5);
    MainBlock().Var(a).Lower = 0;
    MainBlock().Var(a).Units = "kPa";
    const int s = FindOrAddVariable("name$");
    MainBlock().Var(s).isStringVar = true;
    // A string variable's Value is an index into the string table, so the text is interned first
    // and the index stored as a number.
    MainBlock().Var(s).Value = InternString("Pump A");
    MainBlock().Var(s).DisplayF = DecForm{DecStyle::StrVar, 0};
    DiagramRadioGroupRec g1, g2;
    g1.Items = {"a", "b"};
    // The second group keeps its default of no selection, which the file writes as -1.
    g1.ItemIndex = 0;
    g2.Items = {"c", "d"};
    m.RadioGroupList = {g1, g2};
    m.CheckButtonList.resize(1);
  }
};

TEST_F(DiagramInputsFileTest, LinesAreSortedWithTheControlsAfterThem) {
  // The fields are separated by tabs, and the units come last even when empty, which leaves a
  // trailing tab. Values are written with four decimals in exponent form whatever the display form
  // is, so zeta with its three fixed decimals still reads 2.5000E+00 and the form follows in a
  // field of its own.
  EXPECT_EQ(DiagramInputsFileLines(m, ""),
            (std::vector<std::string>{
                "ALPHA\t1.2345E+03\t0.0000E+00\tinfinity\tE3\t1\tkPa",
                "NAME$\t'Pump A'\t-infinity\tinfinity\tS0\t1\t",
                "ZETA\t2.5000E+00\t-infinity\tinfinity\tF3\t1\t",
                "//RG1=0",
                "//RG2=-1",
                "//CB1=0",
            }));
  const std::vector<std::string> titled = DiagramInputsFileLines(m, "/work/Test.zor");
  // The first two slashes mark the title line and the third belongs to the path, which is put in
  // upper case.
  EXPECT_EQ(titled.front(), "///WORK/TEST.ZOR");
  // Only the extension is replaced; the rest of the name keeps its case, unlike in the title line.
  EXPECT_EQ(ProposedInputsFileName("/work/TEST.ZOR"), "/work/TEST.VAR");
  EXPECT_EQ(ProposedInputsFileName("/work/Test.zor"), "/work/Test.VAR");
}

TEST_F(DiagramInputsFileTest, SavedFileReadsBackAndLoadingSetsTheControls) {
  OpenDocument().FileName = Path("TEST.ZOR");
  const int save = Add(TButtonType::SaveBButton);
  const int load = Add(TButtonType::LoadBButton);
  std::string proposed;
  files.answer = [&](const FileDialogRequest& r) {
    proposed = JoinPath(r.InitialFolder, r.InitialFile);  // the dialog opens in its folder
    return Path("saved.var");
  };
  ASSERT_TRUE(SaveDiagramInputs(m, save));
  EXPECT_EQ(proposed, Path("TEST.VAR"));
  // The button remembers the file that was chosen and not the one proposed.
  EXPECT_EQ(B(save).LinkButtonFileName, Path("saved.var"));

  // Change everything, then load the file back.
  BlockRec& main = MainBlock();
  const int a = VariableIndexByName(main, "ALPHA");
  // Every property checked after loading is first given another value here, as it would otherwise
  // pass without the file having been read.
  main.Var(a).Guess = 7;
  main.Var(a).Units = "bar";
  main.Var(a).Lower = -3;
  main.Var(VariableIndexByName(main, "ZETA")).DisplayF = DecForm{0, 5};
  m.RadioGroupList[0].ItemIndex = 1;
  m.CheckButtonList[0].Checked = true;
  Write("OTHER.VAR", "");
  std::ifstream in(Path("saved.var"), std::ios::binary);
  // Copied in binary so that the line ends stay as written. The second name lets the test tell the
  // loaded file from the saved one.
  std::ofstream(Path("OTHER.VAR"), std::ios::binary) << in.rdbuf();
  files.answer = [&](const FileDialogRequest&) { return Path("OTHER.VAR"); };
  // Goes through the click and not through LoadDiagramInputs, so that the notice to the host is
  // covered too.
  ButtonAction(m, load, host);
  EXPECT_EQ(host.calls, std::vector<std::string>{"inputs loaded"});
  EXPECT_DOUBLE_EQ(main.Var(a).Guess, 1234.5);
  EXPECT_EQ(main.Var(a).Units, "kPa");
  EXPECT_EQ(main.Var(a).Lower, 0);
  EXPECT_EQ(main.Var(VariableIndexByName(main, "ZETA")).DisplayF, (DecForm{DecStyle::FixedDecimal, 3}));
  // The number may differ from the index stored before saving, so the text it stands for is
  // compared.
  EXPECT_EQ(StringByIndex(static_cast<int>(main.Var(VariableIndexByName(main, "NAME$")).Value)), "Pump A");
  EXPECT_EQ(m.RadioGroupList[0].ItemIndex, 0);
  EXPECT_FALSE(m.CheckButtonList[0].Checked);
  // The save buttons now propose the loaded file.
  EXPECT_EQ(B(save).LinkButtonFileName, Path("OTHER.VAR"));
  files.answer = [&](const FileDialogRequest& r) {
    proposed = JoinPath(r.InitialFolder, r.InitialFile);  // the dialog opens in its folder
    // An empty name is a cancelled dialog; the save then reports false, but the proposal has
    // already been recorded.
    return std::string();
  };
  EXPECT_FALSE(SaveDiagramInputs(m, save));
  EXPECT_EQ(proposed, Path("OTHER.VAR"));
}

TEST_F(DiagramInputsFileTest, ControlLinesMatchByOrderAndSkipBadNumbers) {
  m.RadioGroupList[1].ItemIndex = 1;
  // The digits after RG and CB are not used; the order of the lines decides. "//RG7=1" is the
  // first radio line and sets group 1. "//RG1=x" takes the turn of group 2 but changes nothing, so
  // "//RG9=0" is a third line with no group left. "//CB3= 2 " sets the first check button, since
  // blanks are accepted and 2 is not zero. The title and variable lines are passed over.
  ApplyDiagramControlLines(m, {"//X.ZOR", "A\t1", "//RG7=1", "//RG1=x", "//RG9=0", "//CB3= 2 "});
  EXPECT_EQ(m.RadioGroupList[0].ItemIndex, 1);
  EXPECT_EQ(m.RadioGroupList[1].ItemIndex, 1);  // a bad number leaves it
  EXPECT_TRUE(m.CheckButtonList[0].Checked);
  // A third //RG line for two groups is ignored; a missing file changes nothing.
  ApplyDiagramControlLines(m, {"", "//RG1=1", "//RG2=0", "//RG3=1"});
  EXPECT_EQ(m.RadioGroupList[1].ItemIndex, 0);
  // A full copy, taken before the button is added, so the comparison below is limited to the radio
  // groups.
  const DiagramModel before = m;
  const int load = Add(TButtonType::LoadBButton);
  files.answer = [&](const FileDialogRequest&) { return Path("none.var"); };
  EXPECT_FALSE(LoadDiagramInputs(m, load));
  EXPECT_EQ(m.RadioGroupList, before.RadioGroupList);
  // Loading a file that does not exist is reported through the return value alone, with no
  // message.
  EXPECT_TRUE(messages.texts.empty());
}

}  // namespace
}  // namespace zor
