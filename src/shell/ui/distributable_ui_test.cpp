// Distributable programs on the screen: the setup dialog builds a program
// and saves and loads its settings, and a program started in distributable
// mode gets its documents menu, its Help items and the restrictions of the
// open document. Screenshots of the setup dialog's three tabs, the agreement
// and the start-up picture window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolBar>
#include <filesystem>
#include <fstream>

#include "app/child_windows.h"
#include "core/paths.h"
#include "app/commands.h"
#include "shell/distributable_rules.h"
#include "shell/library_commands.h"
#include "app/userlib/outside_loader.h"
#include "app/engine.h"
#include "shell/program.h"
#include "shell/ui/main_frame.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/model.h"
#include "core/options.h"
#include "core/prefs.h"
#include "core/ui/screenshot.h"
#include "core/ui/when_modal.h"
#include "diagram/diagram_model.h"
#include "diagram/ui/diagram_form.h"
#include "documents/constants_file.h"
#include "documents/distributable.h"
#include "units/unitlib.h"
#include "documents/doc_io.h"
#include "documents/doc_model.h"
#include "documents/doc_reset.h"
#include "shell/ui/distributable_dialogs.h"
#include "shell/ui/distributable_shell.h"
#include "equations/driver.h"
#include "reports/print/print_plan.h"
#include "windows/equations/ui/equations_window.h"

namespace zor {
namespace {

namespace fs = std::filesystem;


// Builds small distributable programs through the setup dialog, then runs them in this same
// process to check menus, windows and restrictions. A test saves its documents in the temporary
// folder, lets the dialog write the program file there, reads that file back and enters
// distributable mode before it creates the main window. Mode, access rules, stored sources and
// hosts are process-wide state, so TearDown has to put them back for the next test. The alert host
// shows nothing on the screen; it counts the messages and keeps the last one, which is how the
// tests see what the user would be told.
class DistributableUiTest : public ::testing::Test {
 protected:
  // The alert host goes into the setup record before StartProgram, so messages raised during the
  // start are recorded too. The process number in the folder name keeps test processes running
  // side by side out of each other's files.
  void SetUp() override {
    ProgramSetup setup;
    setup.Engine.Hosts.Alerts = &alerts;
    StartProgram(setup);
    dir = fs::temp_directory_path() / ("zor_dist_ui_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Builds take this file as their program part. Its bytes are never executed, so plain filler
    // is enough.
    std::ofstream(Path("program"), std::ios::binary) << std::string(1000, 'P');
  }
  // The window goes first, while the command gate, the access record and the hosts it works with
  // still exist. The alert host is a member of the fixture, so it must be uninstalled before the
  // fixture is destroyed.
  void TearDown() override {
    frame.reset();
    Commands().SetGate(nullptr);
    DistributableAccess() = DistributableAccessRec{};
    DistributableMode = false;
    Distributable() = DistributableRun{};
    SetStoredConstantsSource("", 0);
    SetStoredUnitListSource("", 0);
    InstallAlertHost(nullptr);
    ResetProgramState();
    fs::remove_all(dir);
  }
  std::string Path(const std::string& n) const { return (dir / n).string(); }
  // Replaces whatever document is open, so a test must not count on its earlier text afterwards.
  // The check is an EXPECT because gtest's ASSERT macros cannot be used in a function that returns
  // a value.
  std::string SaveDoc(const std::string& name, const std::string& text) {
    ResetDocument();
    Editor().SetText(text);
    EXPECT_TRUE(SaveDocument(Path(name)));
    return Path(name);
  }
  // A program with documents in slots 1 and 3 and a separator in slot 2,
  // made through the setup dialog.
  std::string BuildThroughDialog(bool solutionAllowed) {
    const std::string a = SaveDoc("first.zor", "x = 3\r\n");
    const std::string c = SaveDoc("third.zor", "y = 4\r\nz = y + 1\r\n");
    // The document given here fills slot 1, so the lines below set only slots 2 and 3.
    TStandAloneDlg dlg(a);
    dlg.programFile = Path("program");
    // Takes the place of the modal notice, which would wait for a user. True lets the build go on;
    // false cancels it.
    dlg.runNotice = [](TStdAloneMsgDlg&) { return true; };
    // The spin box chooses the slot that the fields and flags belong to, so it has to be set
    // before them. It counts from 1, while Record().Slots counts from 0.
    dlg.FileSpin()->setValue(2);
    dlg.FileNameEdit()->setText("-");
    dlg.FileSpin()->setValue(3);
    dlg.FileNameEdit()->setText(QString::fromStdString(c));
    dlg.MenuTextEdit()->setText("Third problem");
    dlg.HelpFileEdit()->setText(QString::fromStdString(Path("third.htm")));
    // Slot 3 is still selected, so these flags restrict the third document alone. Slot 1 keeps its
    // defaults, which the running-program test uses to see the rules change between documents.
    dlg.Flag(kDistEquationsVisible)->setChecked(false);
    dlg.Flag(kDistSolutionWindows)->setChecked(solutionAllowed);
    dlg.MessageRadio()->setChecked(true);
    dlg.MessageMemo()->setPlainText("Welcome");
    dlg.ProgramName()->setText(QString::fromStdString(Path("calc")));
    const int before = alerts.count;
    EXPECT_TRUE(dlg.Build());
    // The user is told that the program was made.
    EXPECT_EQ(alerts.count, before + 1);
    // The separator in slot 2 is not counted: three slots are in use, but the message says 2
    // documents.
    EXPECT_EQ(alerts.last_text, "The distributable program " + Path("calc") + " was made with 2 documents.");
    EXPECT_EQ(alerts.last_kind, kAlertInformation);
    return Path("calc");
  }
  HeadlessAlertHost alerts;
  fs::path dir;
  std::unique_ptr<MainFrame> frame;
};

TEST_F(DistributableUiTest, SetupDialogTabsAndAgreementScreenshots) {
  const std::string a = SaveDoc("first.zor", "x = 3\r\n");
  TStandAloneDlg dlg(a);
  // The defaults come from the document's path: first.zor gives a program named first in the same
  // folder and the menu text "first".
  EXPECT_EQ(dlg.ProgramName()->text().toStdString(), Path("first"));
  EXPECT_EQ(dlg.Record().Slots[0].FileName, a);
  EXPECT_EQ(dlg.Record().Slots[0].MenuText, "first");
  EXPECT_EQ(dlg.MenuName()->text(), "Distributable Files");
  dlg.MessageRadio()->setChecked(true);
  dlg.MessageMemo()->setPlainText("Welcome to the calculator.");
  EXPECT_TRUE(ShowAndSaveScreenshot(&dlg, "distributable_setup_startup"));
  // Whatever the start-up choice, the page's controls sit together at its
  // top: no wide gap between the choice, the splash lines, the menu name and
  // the two check boxes under it.
  const std::pair<QRadioButton*, const char*> choices[] = {
      {dlg.NoneRadio(), "distributable_setup_startup_none"},
      {dlg.PictureRadio(), "distributable_setup_startup_picture"},
      {dlg.MessageRadio(), nullptr}};
  for (const auto& [radio, shot] : choices) {
    SCOPED_TRACE(radio->text().toStdString());
    radio->setChecked(true);
    // A hidden control re-lays its group first, then the page: let both run.
    for (int pass = 0; pass < 3; ++pass) QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QWidget* page = dlg.Tabs()->widget(0);
    // The controls sit inside different group boxes, so their own y() values cannot be compared.
    // Mapping both edges to the page gives them one origin.
    auto top = [page](QWidget* w) { return w->mapTo(page, QPoint(0, 0)).y(); };
    auto bottom = [page](QWidget* w) { return w->mapTo(page, QPoint(0, w->height())).y(); };
    // The lowest control of the start-up group depends on the choice: the memo for a message, the
    // file name for a picture, otherwise the last radio button. isVisible() is also false for a
    // child of a hidden window, so the dialog must be on screen here.
    QWidget* last = dlg.MessageMemo()->isVisible() ? static_cast<QWidget*>(dlg.MessageMemo())
                    : dlg.PictureName()->isVisible() ? static_cast<QWidget*>(dlg.PictureName())
                                                     : static_cast<QWidget*>(dlg.PictureRadio());
    const int wide = 3 * dlg.SplashLine(0)->height();
    EXPECT_LT(top(dlg.SplashLine(0)) - bottom(last), wide);
    EXPECT_LT(top(dlg.MenuName()) - bottom(dlg.SplashLine(2)), wide);
    EXPECT_LT(top(dlg.WebInterface()) - bottom(dlg.MenuName()), wide);
    // The message choice has no name because its picture was already taken before the loop.
    if (shot != nullptr) {
      EXPECT_TRUE(SaveScreenshot(&dlg, shot));
    }
  }
  dlg.Tabs()->setCurrentIndex(1);
  // "Adjust Diagram Windows to Fit Screen" only under "Maximize windows".
  dlg.Flag(kDistMaximize)->setChecked(false);
  EXPECT_FALSE(dlg.Flag(kDistFitDiagram)->isEnabled());
  dlg.Flag(kDistMaximize)->setChecked(true);
  dlg.Flag(kDistFitDiagram)->setChecked(true);
  // Clearing "Maximize windows" must also uncheck the dependent box, not just disable it, or the
  // setting would stay in the slot unseen.
  dlg.Flag(kDistMaximize)->setChecked(false);
  EXPECT_FALSE(dlg.Flag(kDistFitDiagram)->isChecked());
  EXPECT_TRUE(ShowAndSaveScreenshot(&dlg, "distributable_setup_files"));
  dlg.Tabs()->setCurrentIndex(2);
  EXPECT_EQ(dlg.ReorderList()->count(), 1);
  EXPECT_TRUE(ShowAndSaveScreenshot(&dlg, "distributable_setup_reorder"));
  dlg.hide();
  TIAgreeForm agree;
  EXPECT_TRUE(ShowAndSaveScreenshot(&agree, "distributable_agreement"));
}

TEST_F(DistributableUiTest, ReorderTabMovesSlotsAndClearsTheRest) {
  const std::string a = SaveDoc("a.zor", "x=1");
  const std::string b = SaveDoc("b.zor", "x=2");
  TStandAloneDlg dlg(a);
  dlg.FileSpin()->setValue(2);
  dlg.FileNameEdit()->setText(QString::fromStdString(b));
  dlg.MenuTextEdit()->setText("B");
  // A flag that differs from document a's, to show later that flags move together with their slot.
  dlg.Flag(kDistPlotMenu)->setChecked(false);
  dlg.FileSpin()->setValue(4);
  dlg.FileNameEdit()->setText("-");
  dlg.MenuTextEdit()->setText("sep");
  dlg.Tabs()->setCurrentIndex(2);
  QListWidget* list = dlg.ReorderList();
  // Slots 1, 2 and 4 are filled, so the list has three rows; the empty slot 3 gets none. The
  // separator's row shows "-" and not its menu text.
  ASSERT_EQ(list->count(), 3);
  EXPECT_EQ(list->item(2)->text(), "-");
  // Move "B" to the top and delete the separator.
  list->insertItem(0, list->takeItem(1));
  // Deleting a QListWidgetItem also takes it out of its list. The rows a, B, - became B, a, - by
  // the move and are now B, a.
  delete list->item(2);
  // Leaving the Reorder tab is what carries the list's order back to the slots, so the record is
  // read only after this.
  dlg.Tabs()->setCurrentIndex(0);
  const auto& s = dlg.Record().Slots;
  EXPECT_EQ(s[0].FileName, b);
  EXPECT_FALSE(s[0].Flags[kDistPlotMenu]);
  EXPECT_EQ(s[1].FileName, a);
  EXPECT_TRUE(s[1].Flags[kDistPlotMenu]);
  // The two remaining rows fill slots 1 and 2 without gaps, and the separator's old place in slot
  // 4 is emptied as well.
  EXPECT_TRUE(s[2].Empty());
  EXPECT_TRUE(s[3].Empty());
}

TEST_F(DistributableUiTest, MdiFileSavedAndLoadedByTheDialog) {
  const std::string a = SaveDoc("first.zor", "x = 3\r\n");
  TStandAloneDlg dlg(a);
  dlg.PictureRadio()->setChecked(true);
  dlg.PictureName()->setText("/pics/start.jpg");
  dlg.SplashLine(0)->setText("Line one");
  dlg.FileSpin()->setValue(2);
  dlg.FileNameEdit()->setText("-");
  dlg.FileSpin()->setValue(1);
  ASSERT_TRUE(dlg.SaveMdi(Path("s.mdi")));
  // A second dialog reads the file, so the values checked below cannot be left over from the one
  // that saved it.
  TStandAloneDlg other("");
  ASSERT_TRUE(other.LoadMdi(Path("s.mdi")));
  EXPECT_EQ(other.ProgramName()->text().toStdString(), Path("first"));
  EXPECT_TRUE(other.PictureRadio()->isChecked());
  EXPECT_EQ(other.PictureName()->text(), "/pics/start.jpg");
  EXPECT_EQ(other.SplashLine(0)->text(), "Line one");
  EXPECT_EQ(other.Record().Slots[0].FileName, a);
  EXPECT_EQ(other.Record().Slots[1].FileName, "-");
  // The picture choice is recorded as Bmp although the name ends in .jpg; the extension does not
  // decide the kind here.
  EXPECT_EQ(other.Record().Startup, StartupKind::Bmp);
  EXPECT_EQ(other.FileNameEdit()->text().toStdString(), a);
  // A file that is not one.
  std::ofstream(Path("bad.mdi")) << "hello";
  const int before = alerts.count;
  EXPECT_FALSE(other.LoadMdi(Path("bad.mdi")));
  EXPECT_EQ(alerts.count, before + 1);
}

TEST_F(DistributableUiTest, BuildRefusesBadNamesAndKeepsTheDialogOpen) {
  const std::string a = SaveDoc("first.zor", "x = 3\r\n");
  TStandAloneDlg dlg(a);
  dlg.programFile = Path("program");
  int notices = 0;
  // The comma expression counts the call and then returns false, so every notice is cancelled and
  // no program gets written.
  dlg.runNotice = [&notices](TStdAloneMsgDlg&) { return ++notices, false; };
  dlg.ProgramName()->setText(QString::fromStdString(Path("calc.zor")));
  int before = alerts.count;
  EXPECT_FALSE(dlg.Build());
  EXPECT_EQ(alerts.count, before + 1);  // message 420
  // The bad name is refused before the notice is reached, so the user is not asked about a build
  // that cannot happen.
  EXPECT_EQ(notices, 0);
  dlg.ProgramName()->setText(QString::fromStdString(Path("calc.EXE")));
  EXPECT_FALSE(dlg.Build());  // the notice was cancelled
  EXPECT_EQ(notices, 1);
  EXPECT_FALSE(fs::exists(Path("calc.EXE")));
  // Another tab shown: OK goes back to "Startup" and builds in the same
  // click (here up to the notice, cancelled again).
  for (int tab : {1, 2}) {
    dlg.Tabs()->setCurrentIndex(tab);
    EXPECT_FALSE(dlg.Build());
    EXPECT_EQ(dlg.Tabs()->currentIndex(), 0);
    // One notice was counted before the loop, so tab 1 brings the count to 2 and tab 2 to 3: one
    // click, one notice.
    EXPECT_EQ(notices, tab + 1);
  }
}

TEST_F(DistributableUiTest, NoticeCopiesCheckedFoldersKeepingExistingCopies) {
  const std::string lib = Path("USERLIB");
  fs::create_directories(lib + "/Pumps/sub");
  fs::create_directories(lib + "/.hidden");
  std::ofstream(lib + "/Pumps/pump.lib") << "new";
  std::ofstream(lib + "/Pumps/sub/deep.txt") << "deep";
  fs::create_directories(Path("out/UserLib/Pumps"));
  std::ofstream(Path("out/UserLib/Pumps/pump.lib")) << "kept";
  TStdAloneMsgDlg notice(Path("out/calc"), lib);
  // Only Pumps counts: .hidden is left out, and sub is part of Pumps, not an entry of its own.
  ASSERT_EQ(notice.NDirectories, 1);
  notice.List()->item(0)->setCheckState(Qt::Checked);
  EXPECT_TRUE(ShowAndSaveScreenshot(&notice, "distributable_notice"));
  ASSERT_TRUE(notice.CopyChecked());
  std::ifstream kept(Path("out/UserLib/Pumps/pump.lib"));
  std::string text;
  kept >> text;
  EXPECT_EQ(text, "kept");
  EXPECT_TRUE(fs::exists(Path("out/UserLib/Pumps/sub/deep.txt")));
}

// The documents of a program call routines of a library file loaded in this
// program: the notice lists that file, checked, so that its copy goes
// beside the program; a library no document calls is not listed.
TEST_F(DistributableUiTest, NoticeListsTheLibraryFilesTheDocumentsCall) {
  const std::string used = Path("DENSITY.LIB"), unused = Path("OTHER.LIB");
  std::ofstream(used, std::ios::binary) << "FUNCTION Dens(T)\r\n  Dens := 1000 - T/10\r\nEND\r\n"
                                           "MODULE Flow(a : b)\r\n  b = 3*a\r\nEND\r\n";
  std::ofstream(unused, std::ios::binary) << "FUNCTION Visc(T)\r\n  Visc := T\r\nEND\r\n";
  ASSERT_TRUE(LoadOneLibraryFile(used)) << alerts.last_text;
  ASSERT_TRUE(LoadOneLibraryFile(unused)) << alerts.last_text;
  // The call is in lower case while the library defines Dens, so the match must ignore case.
  const std::string calls = SaveDoc("calls.zor", "rho = dens(20)\r\n");
  const std::string module = SaveDoc("module.zor", "CALL Flow(2 : q)\r\n");
  const std::string none = SaveDoc("none.zor", "x = 3\r\n\"Dens\" y = 2\r\n");
  const std::vector<std::string> usedOnly = LibraryFilesCalledBy({calls, none});
  ASSERT_EQ(usedOnly.size(), 1u);
  EXPECT_EQ(FileNamePart(usedOnly[0]), "DENSITY.LIB");
  // A module reached through CALL counts like a function: both routines are in DENSITY.LIB, so the
  // same single path comes back.
  EXPECT_EQ(LibraryFilesCalledBy({module}), usedOnly);
  // A document that cannot be found adds nothing to the list and does not stop the search.
  EXPECT_TRUE(LibraryFilesCalledBy({none, Path("missing.zor")}).empty());  // a comment names no call

  // The USERLIB folder is not created in this test, so the one row in the list can only be the
  // called library.
  TStdAloneMsgDlg notice(Path("out/calc"), Path("USERLIB"), nullptr, usedOnly);
  ASSERT_EQ(notice.List()->count(), 1);
  EXPECT_EQ(notice.List()->item(0)->checkState(), Qt::Checked);
  EXPECT_TRUE(ShowAndSaveScreenshot(&notice, "distributable_notice_called_library"));
  ASSERT_TRUE(notice.CopyChecked());
  EXPECT_TRUE(fs::exists(Path("out/UserLib/DENSITY.LIB")));
  UnloadUserLibraries();
}

TEST_F(DistributableUiTest, RunningProgramRestrictsMenusByTheOpenDocument) {
  const std::string calc = BuildThroughDialog(false);
  DistributableProgram p;
  ASSERT_EQ(RecognizeDistributableProgram(calc, p), DistributableCheck::Distributable) << p.Damage;
  // The mode has to be on before the window is made, because the caption and what
  // InstallDistributableUi sets up depend on it.
  EnterDistributableMode(p);
  ResetDocument();
  frame = std::make_unique<MainFrame>(DistributableTitle(), 1280);
  auto* equations = new TEquationForm;
  frame->AddChildWindow(equations, kSlotEquations);
  equations->InstallInEngine();
  InstallDistributableUi(frame.get());
  frame->show();
  // rfind with position 0 tests for a prefix, so the caption may go on after the program's path.
  EXPECT_EQ(frame->windowTitle().toStdString().rfind("ZOR Distributable  " + calc, 0), 0u);

  // Started with /5: slots 4 and 5 are empty, slot 3 opens.
  ASSERT_EQ(OpenStartupDistributableDocument({"/5"}), 3);
  AfterDistributableDocument(frame.get());
  // The text was saved with CR LF line ends; the editor gives it back with LF alone.
  EXPECT_EQ(Editor().Text(), "y = 4\nz = y + 1\n");

  QMenu* docs = frame->menuBar()->findChild<QMenu*>("DistributableFiles");
  ASSERT_NE(docs, nullptr);
  EXPECT_EQ(docs->title(), "Distributable Files");
  ASSERT_EQ(docs->actions().size(), 3);
  EXPECT_EQ(docs->actions()[0]->text(), "first");
  EXPECT_TRUE(docs->actions()[1]->isSeparator());
  EXPECT_EQ(docs->actions()[2]->text(), "Third problem");
  EXPECT_FALSE(frame->Menu("&Options")->menuAction()->isEnabled());
  EXPECT_TRUE(frame->Menu("&Calculate")->menuAction()->isEnabled());
  EXPECT_FALSE(frame->ToolBar()->isVisible());

  QList<QAction*> help = frame->Menu("&Help")->actions();
  // The two items added for a distributable program come last, at indexes 6 and 7, after six
  // others.
  ASSERT_EQ(help.size(), 8);
  EXPECT_EQ(help[6]->text(), "Help for Third problem");
  EXPECT_EQ(help[7]->text(), "View startup message");
  // The help file is not there: message 374.
  int before = alerts.count;
  help[6]->trigger();
  EXPECT_EQ(alerts.count, before + 1);
  EXPECT_NE(alerts.last_text.find("third.htm"), std::string::npos);

  // Slot 3 hides the Equations window and keeps the Solution windows shut.
  frame->UpdateNow();
  EXPECT_FALSE(Commands().IsEnabled("ShowEquations"));
  EXPECT_FALSE(Commands().IsEnabled("SearchFind"));
  // Shows the window directly, past the disabled command, to prove that the rule also holds for
  // other callers. Events run twice because handling the first round can queue more.
  ChildWindows().ShowChild(kSlotEquations);
  ChildWindows().BringToFront(kSlotEquations);
  QApplication::processEvents();
  QApplication::processEvents();
  EXPECT_FALSE(ChildWindows().IsShown(kSlotEquations));
  ClearError();
  // Solving itself stays allowed; what must not follow from it is access to the Solution window.
  Commands().Run("Solve");
  frame->UpdateNow();
  EXPECT_FALSE(Commands().IsEnabled("ShowSolution"));
  EXPECT_FALSE(frame->Action("ShowSolution")->isEnabled());
  EXPECT_FALSE(DistributableAccess().solutionAndResiduals);
  EXPECT_TRUE(SaveScreenshot(frame.get(), "distributable_running"));

  // Slot 1 from the documents menu: visible, read-only Equations window.
  docs->actions()[0]->trigger();
  QApplication::processEvents();
  EXPECT_EQ(Distributable().Slot, 1);
  EXPECT_EQ(Editor().Text(), "x = 3\n");
  // actions() returns a copy of the list, so it is fetched again after the document changed.
  help = frame->Menu("&Help")->actions();
  EXPECT_EQ(help[6]->text(), "Help for first");
  frame->UpdateNow();
  EXPECT_TRUE(Commands().IsEnabled("ShowEquations"));
  ChildWindows().ShowChild(kSlotEquations);
  ChildWindows().BringToFront(kSlotEquations);
  QApplication::processEvents();
  EXPECT_TRUE(ChildWindows().IsShown(kSlotEquations));
  EXPECT_TRUE(equations->MainEditor()->isReadOnly());
}

// Units the full program suggests for a variable (from the equation that
// gives it its value) show in the distributable program too.
TEST_F(DistributableUiTest, SuggestedUnitsShowAsInTheFullProgram) {
  const std::string doc = SaveDoc("pipe.zor", "D = 5 [cm]\r\nL = 4*D\r\n");
  // The full program.
  ResetDocument();
  ASSERT_TRUE(ReadDocumentFile(false, doc));
  ClearError();
  Commands().Run("Solve");
  const int l = VariableIndexByName(MainBlock(), "L");
  ASSERT_GT(l, 0);
  // Kept as a copy, because the document is reset and solved again in distributable mode below. L
  // has no unit of its own: it gets cm from D through L = 4*D.
  const std::string full = MainBlock().Var(l).Units;
  EXPECT_EQ(full, "cm");
  EXPECT_TRUE(MainBlock().Var(l).AutoSetUnits);

  TStandAloneDlg dlg(doc);
  dlg.programFile = Path("program");
  dlg.runNotice = [](TStdAloneMsgDlg&) { return true; };
  dlg.Flag(kDistSolutionWindows)->setChecked(true);
  dlg.ProgramName()->setText(QString::fromStdString(Path("pipe")));
  ASSERT_TRUE(dlg.Build());
  DistributableProgram p;
  ASSERT_EQ(RecognizeDistributableProgram(Path("pipe"), p), DistributableCheck::Distributable) << p.Damage;
  EnterDistributableMode(p);
  ResetDocument();
  frame = std::make_unique<MainFrame>(DistributableTitle(), 1280);
  auto* equations = new TEquationForm;
  frame->AddChildWindow(equations, kSlotEquations);
  equations->InstallInEngine();
  InstallDistributableUi(frame.get());
  frame->show();
  ASSERT_EQ(OpenStartupDistributableDocument({}), 1);
  AfterDistributableDocument(frame.get());
  ClearError();
  Commands().Run("Solve");
  // This is L again, now in the stored document. An index of 0 or less would mean that the
  // variable was not found.
  const int d = VariableIndexByName(MainBlock(), "L");
  ASSERT_GT(d, 0);
  EXPECT_EQ(MainBlock().Var(d).Units, full);
  EXPECT_TRUE(MainBlock().Var(d).AutoSetUnits);
  // Its unit check stays off: no unit warnings reach its user.
  EXPECT_FALSE(FormatInfo().AutoCheckUnits);
}

// A document set to open with its Diagram foremost starts with the Diagram
// window in front, not the Equations window.
TEST_F(DistributableUiTest, ADocumentOpenedInItsDiagramStartsWithTheDiagramInFront) {
  const std::string doc = SaveDoc("pump.zor", "x = 3\r\n");
  TStandAloneDlg dlg(doc);
  dlg.programFile = Path("program");
  dlg.runNotice = [](TStdAloneMsgDlg&) { return true; };
  dlg.Flag(kDistDiagramForemost)->setChecked(true);
  dlg.ProgramName()->setText(QString::fromStdString(Path("pump")));
  ASSERT_TRUE(dlg.Build());
  DistributableProgram p;
  ASSERT_EQ(RecognizeDistributableProgram(Path("pump"), p), DistributableCheck::Distributable) << p.Damage;
  EnterDistributableMode(p);
  ResetDocument();
  frame = std::make_unique<MainFrame>(DistributableTitle(), 1280);
  auto* equations = new TEquationForm;
  frame->AddChildWindow(equations, kSlotEquations);
  equations->InstallInEngine();
  frame->Children().SetForm(kSlotDiagram, AttachDiagramWindow(frame.get()));
  InstallDistributableUi(frame.get());
  frame->show();
  ASSERT_EQ(OpenStartupDistributableDocument({}), 1);
  AfterDistributableDocument(frame.get());
  // Must follow AfterDistributableDocument, which applies the open document's flags; the choice of
  // the front window depends on them.
  ShowStartupWindows(frame.get(), equations);
  QApplication::processEvents();
  EXPECT_EQ(ChildWindows().ActiveChild(), kSlotDiagram);
  EXPECT_TRUE(SaveScreenshot(frame.get(), "distributable_diagram_first"));
  // The Diagram window was put in its slot by hand, so it is taken out by hand before the frame
  // goes. The diagram is reset last, when no window shows it any more.
  frame->Children().SetForm(kSlotDiagram, nullptr);
  frame.reset();
  ResetDiagram(TheDiagram());
}

TEST_F(DistributableUiTest, AgreementIsAskedOncePerRun) {
  // The acceptance lasts for the whole process, so it is cleared before the test and again at its
  // end to keep the tests independent of their order.
  ForgetAgreement();
  frame = std::make_unique<MainFrame>("ZOR", 1280);
  InstallDistributableUi(frame.get());
  frame->UpdateNow();
  ASSERT_TRUE(frame->Action("MakeDistributable")->isEnabled());
  QStringList seen;
  // "No thanks": no setup dialog.
  WhenModalDialog([&seen](QDialog* d) {
    seen << d->windowTitle();
    d->reject();
  });
  frame->Action("MakeDistributable")->trigger();
  EXPECT_EQ(seen, QStringList{"Agreement "});
  EXPECT_FALSE(AgreementAccepted());
  // "I agree", then the setup dialog; the next time only the setup dialog.
  seen.clear();
  WhenModalDialog([&seen](QDialog* d) {
    seen << d->windowTitle();
    // accept() only marks the agreement as finished; its modal loop ends after this handler
    // returns. The handler for the setup dialog is therefore in place before that dialog opens.
    d->accept();
    WhenModalDialog([&seen](QDialog* setup) {
      seen << setup->windowTitle();
      setup->reject();
    });
  });
  frame->Action("MakeDistributable")->trigger();
  EXPECT_TRUE(AgreementAccepted());
  WhenModalDialog([&seen](QDialog* d) {
    seen << d->windowTitle();
    d->reject();
  });
  frame->Action("MakeDistributable")->trigger();
  // One agreement and two setup dialogs: the second command went straight to the setup.
  EXPECT_EQ(seen, (QStringList{"Agreement ", "Distributable Program Setup", "Distributable Program Setup"}));
  ForgetAgreement();
}

TEST_F(DistributableUiTest, StartupPictureWindowShowsTheStoredPicture) {
  QImage img(240, 120, QImage::Format_RGB32);
  img.fill(QColor(30, 90, 160));
  QPainter painter(&img);
  painter.setPen(Qt::white);
  painter.drawText(img.rect(), Qt::AlignCenter, "Pump sizing");
  painter.end();
  QByteArray bmp;
  QBuffer buf(&bmp);
  buf.open(QIODevice::WriteOnly);
  img.save(&buf, "BMP");
  TSAStartup window;
  // A stream that runs on past the picture, as in the program file.
  ASSERT_TRUE(window.LoadPicture(bmp + QByteArray(500, 'x'), StartupKind::Bmp));
  // The same bytes that load as Bmp are refused as Wmf, so the stored kind must match the picture.
  EXPECT_FALSE(window.LoadPicture(bmp, StartupKind::Wmf));
  EXPECT_FALSE(window.LoadPicture(QByteArray("not a picture"), StartupKind::Jpeg));
  EXPECT_TRUE(ShowAndSaveScreenshot(&window, "distributable_startup_picture"));
  // The size is that of the first picture: the 500 extra bytes did not disturb it, and the two
  // refused loads did not replace it.
  EXPECT_EQ(window.Image()->pixmap().size(), QSize(240, 120));
}

}  // namespace
}  // namespace zor
