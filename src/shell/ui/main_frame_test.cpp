// The main window as a user meets it: its child windows in the window table,
// Solve from the tool bar, the coalesced update of the commands, the narrow
// screen, AutoSave, the placement file, the multiple-copy warning, the key
// filter and an error box closed with Return. Screenshots of the main window
// and of the warning are saved.
#include <gtest/gtest.h>

#include <unistd.h>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTabBar>
#include <QTextBrowser>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "app/commands.h"
#include "app/engine.h"
#include "shell/program.h"
#include "app/placement.h"
#include "shell/solve_command.h"
#include "shell/ui/key_filter.h"
#include "shell/ui/main_frame.h"
#include "windows/solution/ui/debug_form.h"
#include "shell/ui/stand_in_windows.h"
#include "shell/ui/warn_mult_copy.h"
#include "windows/solution/ui/solution_form.h"
#include "core/charsets.h"
#include "core/errors.h"
#include "core/document_state.h"
#include "core/host.h"
#include "core/options.h"
#include "core/ui/alert_window.h"
#include "core/ui/compiling_window.h"
#include "core/ui/qt_hosts.h"
#include "core/write_access.h"
#include "core/ui/warnings_window.h"
#include "core/warning_list.h"
#include "documents/doc_model.h"
#include "equations/compile_state.h"
#include "equations/solution_state.h"
#include "core/ui/when_modal.h"
#include "core/ui/screenshot.h"

namespace zor {
namespace {

class MainFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ProgramSetup setup;
    setup.Engine.Hosts.Editor = &editor;
    setup.Engine.Hosts.Alerts = &alerts;
    setup.Engine.Hosts.Warnings = &warnings;
    StartProgram(setup);
  }
  void TearDown() override {
    InstallWarningHost(nullptr);
    InstallEditorHost(nullptr);
    InstallAlertHost(nullptr);
    ResetProgramState();
  }
  // A main window with the Equations and Solution windows, as the program makes it.
  std::unique_ptr<MainFrame> MakeFrame(int screenWidth = 1024) {
    auto frame = std::make_unique<MainFrame>("ZOR", screenWidth);
    frame->resize(900, 620);
    equations = new EquationsStandIn;
    editor.Attach(equations);
    frame->AddChildWindow(equations, kSlotEquations);
    solution = new TSolutionForm;
    frame->AddChildWindow(solution, kSlotSolution);
    return frame;
  }
  PlainTextEditorHost editor;
  HeadlessAlertHost alerts;
  ModelWarningHost warnings;
  EngineSolutionListing listing;
  EquationsStandIn* equations = nullptr;
  TSolutionForm* solution = nullptr;
};

TEST_F(MainFrameTest, StartsWithHiddenChildrenAndSolvesFromTheToolBar) {
  auto frame = MakeFrame();
  EXPECT_EQ(&ChildWindows(), &frame->Children());
  EXPECT_TRUE(ChildWindows().Exists(kSlotEquations));
  EXPECT_TRUE(ChildWindows().Exists(kSlotSolution));
  EXPECT_FALSE(ChildWindows().Exists(kSlotPlot));
  EXPECT_FALSE(ChildWindows().IsShown(kSlotEquations));
  EXPECT_FALSE(ChildWindows().IsShown(kSlotSolution));
  frame->show();
  ChildWindows().ShowChild(kSlotEquations);
  ChildWindows().BringToFront(kSlotEquations);
  QApplication::processEvents();
  EXPECT_EQ(ChildWindows().ActiveChild(), kSlotEquations);
  ASSERT_NE(frame->Action("ShowSolution"), nullptr);
  EXPECT_FALSE(frame->Action("ShowSolution")->isEnabled());
  EXPECT_FALSE(frame->Action("ShowPlotWindow")->isEnabled());

  equations->EditorWidget()->setPlainText("{Pump work}\nW = m*dP/rho\nm = 2 [kg/s]\ndP = 500 [kPa]\nrho = 1000 [kg/m^3]\n");
  frame->Action("Solve")->trigger();
  QApplication::processEvents();
  EXPECT_TRUE(SolutionAvailable());
  EXPECT_TRUE(ChildWindows().IsShown(kSlotSolution));
  EXPECT_EQ(ChildWindows().ActiveChild(), kSlotSolution);
  const std::string shown = listing.ListingText("\n");
  EXPECT_NE(shown.find("W=1 [kW]\n"), std::string::npos) << shown;
  EXPECT_GE(solution->TabBar()->count(), 0);
  EXPECT_TRUE(frame->Action("ShowSolution")->isEnabled());
  equations->Frame()->setGeometry(10, 10, 400, 300);
  solution->Frame()->setGeometry(420, 60, 460, 330);
  QApplication::processEvents();
  EXPECT_TRUE(SaveScreenshot(frame.get(), "main_window"));

  // A failed solve: the Solution window's caption says so.
  equations->EditorWidget()->setPlainText("x = 1/(y - y)\ny = 2\n");
  frame->Action("Solve")->trigger();
  EXPECT_EQ(ChildWindows().Caption(kSlotSolution), "Last Iteration Values");
  EXPECT_GE(alerts.count, 1);
}

TEST_F(MainFrameTest, HiddenMenuItemsKeepTheirKeysOnTheMainWindow) {
  auto frame = MakeFrame();
  for (const char* id : {"ShowResidualsCtrl", "ShowHideToolbars"}) {
    QAction* hidden = frame->Action(id);
    ASSERT_NE(hidden, nullptr) << id;
    EXPECT_FALSE(hidden->isVisible()) << id;
    int keys = 0;
    for (const QShortcut* key : frame->findChildren<QShortcut*>())
      if (key->key() == hidden->shortcut()) ++keys;
    EXPECT_EQ(keys, 1) << id;
  }
}

TEST_F(MainFrameTest, UpdatesAreCoalesced) {
  auto frame = MakeFrame();
  QApplication::processEvents();
  const int before = frame->UpdateCount();
  frame->ScheduleUpdate();
  frame->ScheduleUpdate();
  frame->ScheduleUpdate();
  EXPECT_EQ(frame->UpdateCount(), before);
  QApplication::processEvents();
  EXPECT_EQ(frame->UpdateCount(), before + 1);
  // A child window activated asks for one.
  frame->show();
  ChildWindows().ShowChild(kSlotSolution);
  ChildWindows().BringToFront(kSlotSolution);
  QApplication::processEvents();
  EXPECT_GT(frame->UpdateCount(), before + 1);
}

TEST_F(MainFrameTest, NarrowScreenLeavesOutThreeButtonsAndAutoSaveFollowsThePreference) {
  auto buttonOf = [](MainFrame& f, const char* id) { return f.ToolBar()->actions().contains(f.Action(id)); };
  {
    auto narrow = MakeFrame(640);
    EXPECT_TRUE(buttonOf(*narrow, "Solve"));
    for (const char* id : {"ShowPlotWindow", "ShowIntegralTable", "ShowArrays"}) EXPECT_FALSE(buttonOf(*narrow, id)) << id;
  }
  auto wide = MakeFrame(1024);
  for (const char* id : {"ShowPlotWindow", "ShowIntegralTable", "ShowArrays"}) EXPECT_TRUE(buttonOf(*wide, id)) << id;

  const int held = FormatInfo().AutoSaveMinutes;
  FormatInfo().AutoSaveMinutes = 0;
  wide->ApplyAutoSavePreference();
  EXPECT_FALSE(wide->AutoSaveActive());
  FormatInfo().AutoSaveMinutes = 5;
  wide->ApplyAutoSavePreference();
  EXPECT_TRUE(wide->AutoSaveActive());
  FormatInfo().AutoSaveMinutes = held;
}

TEST_F(MainFrameTest, PlacementIsRestoredAndWrittenAtExit) {
  const std::string dir = (std::filesystem::temp_directory_path() / ("zor_gui_placement_" + std::to_string(::getpid()))).string();
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string ini = dir + "/ZOR.ini";
  std::ofstream(ini) << "1\r\n0 40 30 700 500\r\n";
  {
    auto frame = MakeFrame();
    ASSERT_TRUE(frame->RestorePlacement(ini));
    EXPECT_EQ(frame->geometry().size(), QSize(700, 500));
    frame->SetPlacementFile(ini);
    frame->show();
    frame->setGeometry(50, 60, 640, 480);
    QApplication::processEvents();
    frame->close();
  }
  const auto p = ReadPlacementFile(ini);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->State, 0);
  EXPECT_EQ(p->Width, 640);
  EXPECT_EQ(p->Height, 480);
  {
    // A hidden start leaves the file as it was.
    auto frame = MakeFrame();
    frame->SetPlacementFile(ini);
    frame->SetHiddenStart(true);
    frame->show();
    frame->setGeometry(1, 1, 300, 300);
    frame->close();
  }
  EXPECT_EQ(ReadPlacementFile(ini)->Width, 640);
  std::ofstream(ini) << "1\r\n0 40 30 0 500\r\n";
  auto frame = MakeFrame();
  EXPECT_FALSE(frame->RestorePlacement(ini));
  std::filesystem::remove_all(dir);
}

TEST_F(MainFrameTest, AutoSaveWritesABackupOfAChangedNamedDocumentUntilExit) {
  const std::string dir = (std::filesystem::temp_directory_path() / ("zor_gui_autosave_" + std::to_string(::getpid()))).string();
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  auto frame = MakeFrame();
  equations->EditorWidget()->setPlainText("x = 1\n");
  // Unchanged: nothing to back up (an untitled document: file_menu_test).
  OpenDocument().FileName = dir + "/cycle.zor";
  MarkDocumentSaved();
  EXPECT_EQ(frame->SaveBackupCopy(), "");
  MarkDocumentChanged();
  const std::string backup = frame->SaveBackupCopy();
  EXPECT_EQ(backup, dir + "/~cycle.zor");
  EXPECT_TRUE(std::filesystem::exists(backup));
  // The document itself is left as it was, and still counts as changed.
  EXPECT_FALSE(std::filesystem::exists(dir + "/cycle.zor"));
  EXPECT_FALSE(DocumentSaved());
  frame->close();
  EXPECT_FALSE(std::filesystem::exists(backup));
  std::filesystem::remove_all(dir);
}

// A document's $EXPORT outside its folder asks in the window; a Yes lasts for
// the document, a No leaves the file unwritten.
TEST_F(MainFrameTest, AnExportOutsideTheDocumentsFolderAsksFirst) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("zor_gui_write_access_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "doc");
  fs::create_directories(dir / "outside");
  fs::create_directories(dir / "other");
  auto frame = MakeFrame();
  frame->show();
  QtAlertHost qtAlerts;
  qtAlerts.Parent = frame.get();
  InstallAlertHost(&qtAlerts);
  ForgetAllowedWriteFolders();
  OpenDocument().FileName = (dir / "doc" / "w.zor").string();
  const std::string beside = (dir / "doc" / "beside.csv").string();
  const std::string outside = (dir / "outside" / "out.csv").string();
  const std::string other = (dir / "other" / "out.csv").string();
  auto solveWith = [&](const std::string& target) {
    equations->EditorWidget()->setPlainText(QString::fromStdString(
        "$Export '" + beside + "' x\n$Export '" + target + "' x\nx = 2\n"));
    frame->Action("Solve")->trigger();
    QApplication::processEvents();
  };
  // Yes: written, and the folder is not asked about again.
  std::string question;
  int asked = 0;
  WhenModal([&](QWidget* w) {
    ++asked;
    auto* box = qobject_cast<QMessageBox*>(w);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->objectName(), "AllowWriting");
    question = box->text().toStdString();
    QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
  });
  solveWith(outside);
  EXPECT_EQ(asked, 1);
  EXPECT_NE(question.find("wants to write " + outside), std::string::npos) << question;
  EXPECT_NE(question.find("Allow writing into " + (dir / "outside").string()), std::string::npos) << question;
  EXPECT_TRUE(fs::exists(outside));
  EXPECT_TRUE(fs::exists(beside));
  fs::remove(outside);
  solveWith(outside);
  EXPECT_TRUE(fs::exists(outside));
  EXPECT_EQ(asked, 1);
  // No: the file is not written and the solve reports why.
  std::string error;
  WhenModal([&](QWidget* w) {
    ++asked;
    auto* box = qobject_cast<QMessageBox*>(w);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->objectName(), "AllowWriting");
    WhenModal([&](QWidget* shown) {
      if (auto* d = qobject_cast<TAlert2*>(shown)) error = d->AlertMemo->toPlainText().toStdString();
      else if (auto* m = qobject_cast<QMessageBox*>(shown)) error = m->text().toStdString();
      shown->close();
    });
    QTest::mouseClick(box->button(QMessageBox::No), Qt::LeftButton);
  });
  solveWith(other);
  EXPECT_EQ(asked, 2);
  EXPECT_FALSE(fs::exists(other));
  EXPECT_NE(error.find(other + " was not written"), std::string::npos) << error;
  InstallAlertHost(&alerts);
  ForgetAllowedWriteFolders();
  fs::remove_all(dir);
}

TEST_F(MainFrameTest, CheckUnitsListsTheUnitProblems) {
  auto frame = MakeFrame();
  frame->show();
  equations->EditorWidget()->setPlainText("L = 3 [m]\nt = 2 [s]\nv = L + t\n");
  InstallDebugWindow(frame.get());
  frame->Action("CheckUnits")->trigger();
  QApplication::processEvents();
  // The Debug window opens in the frame on its Check Units page.
  TDebugForm* debug = DebugForm();
  ASSERT_NE(debug, nullptr);
  EXPECT_TRUE(frame->Children().IsShown(kSlotDebug));
  EXPECT_EQ(debug->Mode(), kDebugModeCheckUnits);
  EXPECT_EQ(debug->Page().unitProblems, 1);
  const auto lines = DebugPageText(debug->Page());
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[1], "v=L+t");
  EXPECT_TRUE(SaveScreenshot(frame.get(), "check_units_debug_window"));
  frame->Children().ReleaseChild(kSlotDebug);
  QApplication::processEvents();
  InstallDebugWindowHost(nullptr);
}

// An error box closed with its key gives the keyboard back to the main
// window: the command's key runs the command again once the error is mended.
// Each command stops on a syntax error with the same box.
TEST_F(MainFrameTest, AnErrorBoxClosedWithReturnLeavesTheCommandKeysWorking) {
  auto frame = MakeFrame();
  ShellKeyFilter keys;
  qApp->installEventFilter(&keys);
  QtAlertHost boxes;
  boxes.Parent = frame.get();
  InstallAlertHost(&boxes);
  frame->show();
  frame->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
  ChildWindows().ShowChild(kSlotEquations);
  ChildWindows().BringToFront(kSlotEquations);
  QPlainTextEdit* edit = equations->EditorWidget();
  struct Case {
    const char* command;
    Qt::Key key;
  };
  const Case cases[] = {{"Solve", Qt::Key_F2}, {"CheckUnits", Qt::Key_F8}};
  int boxesShown = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    ForgetSolution();
    EquationsCompiled = false;
    int runs = 0;
    QAction* action = frame->Action(c.command);
    ASSERT_NE(action, nullptr);
    const auto counted = QObject::connect(action, &QAction::triggered, [&runs] { ++runs; });
    edit->setPlainText("x = 2\ny = x + 1\n+\n");
    edit->setFocus();
    QApplication::processEvents();
    boxesShown = 0;
    WhenModal([&](QWidget* box) {
      ++boxesShown;
      QTest::keyClick(box->focusWidget() != nullptr ? box->focusWidget() : box, Qt::Key_Return);
    });
    QTest::keyClick(edit, c.key);
    EXPECT_EQ(boxesShown, 1);
    // The box is gone; the platform hands the keyboard on after it.
    QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeModalWidget() == nullptr, 2000);
    QTest::qWait(50);
    edit->setPlainText("x = 2\ny = x + 1\n");
    EXPECT_EQ(QApplication::activeWindow(), frame.get());
    QTest::keyClick(edit, c.key);
    QApplication::processEvents();
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(boxesShown, 1);  // no second error
    if (std::string(c.command) == "Solve") {
      EXPECT_TRUE(SolutionAvailable());
    }
    QObject::disconnect(counted);
    ClearError();
  }
  InstallAlertHost(&alerts);
  qApp->removeEventFilter(&keys);
}

// While a compile (the Compiling window) or a run (the progress window)
// goes on, a command's key starts nothing inside it; once it has ended the
// key works again.
TEST_F(MainFrameTest, CommandKeysWaitForTheCompileOrRunGoingOn) {
  auto frame = MakeFrame();
  frame->show();
  ChildWindows().ShowChild(kSlotEquations);
  ChildWindows().BringToFront(kSlotEquations);
  QPlainTextEdit* edit = equations->EditorWidget();
  edit->setPlainText("x = 2\ny = x + 1\n");
  int runs = 0;
  QObject::connect(frame->Action("Solve"), &QAction::triggered, [&runs] { ++runs; });
  auto pressF2 = [&] {
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_F2);
    QApplication::processEvents();
  };
  TCompiling compiling(frame.get());
  const std::function<void()> starts[] = {[&] { compiling.ShowCompiling(); },
                                          [] { InputWatch().SetMode(InputWatchMode::Progress, nullptr); }};
  const std::function<void()> ends[] = {[&] { compiling.HideCompiling(); },
                                        [] { InputWatch().SetMode(InputWatchMode::Off, nullptr); }};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i == 0 ? "compiling" : "running");
    ForgetSolution();
    runs = 0;
    starts[i]();
    pressF2();
    EXPECT_EQ(runs, 0);
    EXPECT_FALSE(SolutionAvailable());
    ends[i]();
    InputWatch().TakeRequest();
    AbortFlag = false;
    ClearError();
    pressF2();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(SolutionAvailable());
  }
}

// A key that a menu command carries never edits the text, whether the
// command can run or not: Ctrl+D (Diagram Window, disabled without a
// Diagram) is no Delete in the Equations window, and the editor's own
// clipboard keys stay its own.
TEST_F(MainFrameTest, MenuKeysNeverEditTheEquations) {
  auto frame = MakeFrame();
  frame->show();
  frame->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
  ChildWindows().ShowChild(kSlotEquations);
  ChildWindows().BringToFront(kSlotEquations);
  QPlainTextEdit* edit = equations->EditorWidget();
  edit->setPlainText("$IFNOT x\ny = 2\n");
  edit->setFocus();
  edit->moveCursor(QTextCursor::Start);
  QApplication::processEvents();
  ASSERT_NE(frame->Action("ShowDiagram"), nullptr);
  ASSERT_EQ(frame->Action("ShowDiagram")->shortcut(), QKeySequence("Ctrl+D"));
  for (int i = 0; i < 3; ++i) QTest::keyClick(edit, Qt::Key_D, Qt::ControlModifier);
  EXPECT_EQ(edit->toPlainText().toStdString(), "$IFNOT x\ny = 2\n");
  // An editing key no command carries still edits: Delete.
  QTest::keyClick(edit, Qt::Key_Delete);
  EXPECT_EQ(edit->toPlainText().toStdString(), "IFNOT x\ny = 2\n");
  // Select All and Copy are the editor's own.
  QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(edit->textCursor().selectedText().size(), edit->toPlainText().size());
}

TEST(WarnMultCopy, ShowsTheQuestionAndAnswersWithTheCheckBox) {
  {
    TWarnMultCopy dlg(kMsgAlreadyRunningQuestion);
    dlg.show();
    QApplication::processEvents();
    EXPECT_TRUE(Shell().DialogActive);
    EXPECT_EQ(dlg.MemoText(), "\nZOR is currently running.  Start up another copy?");
    EXPECT_TRUE(SaveScreenshot(&dlg, "warn_mult_copy"));
    dlg.hide();
    EXPECT_FALSE(Shell().DialogActive);
  }
  DialogMultipleCopyQuestion ask;
  WhenModal([](QWidget* w) {
    auto* d = qobject_cast<TWarnMultCopy*>(w);
    ASSERT_NE(d, nullptr);
    d->NoMoreCheckBox()->setChecked(true);
    QTest::mouseClick(d->YesButton(), Qt::LeftButton);
  });
  MultipleCopyAnswer a = ask.Ask(kMsgAlreadyRunningQuestion);
  EXPECT_TRUE(a.Start);
  EXPECT_TRUE(a.NoMoreWarnings);
  WhenModal([](QWidget* w) { QTest::mouseClick(qobject_cast<TWarnMultCopy*>(w)->NoButton(), Qt::LeftButton); });
  a = ask.Ask(kMsgAlreadyRunningQuestion);
  EXPECT_FALSE(a.Start);
  EXPECT_FALSE(a.NoMoreWarnings);
}

TEST(ShellKeys, EscapeDuringACalculationAndTheKeypadDecimalKey) {
  ShellKeyFilter filter;
  qApp->installEventFilter(&filter);
  QLineEdit edit;
  edit.show();
  edit.setFocus();
  // Escape outside a calculation does nothing.
  QTest::keyClick(&edit, Qt::Key_Escape);
  EXPECT_EQ(ErrorState, 0);
  Shell().CalculationsRunning = true;
  QTest::keyClick(&edit, Qt::Key_Escape);
  EXPECT_EQ(ErrorState, kMsgCancelled);
  EXPECT_TRUE(AbortFlag);
  Shell().CalculationsRunning = false;
  ClearError();
  AbortFlag = false;

  // A dialog that a calculation opened and waits on (Find Minimum or
  // Maximum) closes on Escape, and the calculation is not cancelled.
  Shell().CalculationsRunning = true;
  {
    QDialog dialog;
    dialog.setLayout(new QVBoxLayout);
    dialog.layout()->addWidget(new QLineEdit);
    QTimer::singleShot(3000, &dialog, [&dialog] { dialog.done(7); });  // never hang on it
    WhenModal([](QWidget* w) { QTest::keyClick(w->focusWidget() != nullptr ? w->focusWidget() : w, Qt::Key_Escape); });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
  }
  EXPECT_EQ(ErrorState, 0);
  EXPECT_FALSE(AbortFlag);
  Shell().CalculationsRunning = false;
  ClearError();
  AbortFlag = false;

  const char held = DecimalSeparator;
  DecimalSeparator = ',';
  QTest::keyClick(&edit, Qt::Key_Period, Qt::KeypadModifier);
  EXPECT_EQ(edit.text(), ",");
  DecimalSeparator = '.';
  QTest::keyClick(&edit, Qt::Key_Period, Qt::KeypadModifier);
  EXPECT_EQ(edit.text(), ",.");
  DecimalSeparator = held;
  qApp->removeEventFilter(&filter);
}

// A solve that warns, as a user meets it: with "Always display warnings" the
// Warnings window comes up with the warning; the Solution window's note and
// Windows > Warnings bring back the same lines; a solve without warnings
// starts an empty list.
TEST_F(MainFrameTest, WarningsOfASolveCanBeSeen) {
  auto frame = MakeFrame();
  frame->show();
  WindowTableHost requests;
  InstallWindowHost(&requests);
  WarningsModel().AlwaysDisplay = true;
  TAddHelpDlg& window = WarningsWindow();
  window.hide();
  equations->EditorWidget()->setPlainText("y = 3 -- 2\nz = y^2\n");
  frame->Action("Solve")->trigger();
  QApplication::processEvents();
  ASSERT_TRUE(SolutionAvailable());
  ASSERT_GE(WarningsModel().Count(), 1);
  const QString first = QString::fromStdString(WarningsModel().Lines()[0].Text);
  EXPECT_TRUE(window.isVisible()) << "shown after the solve";
  EXPECT_EQ(window.windowTitle(), "Warnings");
  EXPECT_TRUE(window.HelpMemo->toPlainText().contains(first)) << window.HelpMemo->toPlainText().toStdString();
  EXPECT_TRUE(SaveScreenshot(&window, "warnings_after_solve"));

  // The Solution window's "1 warning  (Click to show)".
  window.hide();
  const PageRect box = solution->Model().WarningBox();
  ASSERT_FALSE(box.Empty());
  const QPoint off = solution->PageView()->PageOffset();
  QTest::mouseClick(solution->PageView()->viewport(), Qt::LeftButton, {}, QPoint(box.left + 20, box.top + 8) - off);
  EXPECT_TRUE(window.isVisible()) << "the note opens the window";
  EXPECT_TRUE(window.HelpMemo->toPlainText().contains(first));

  // Windows > Warnings shows the list, not an emptied one.
  window.hide();
  QMenu* windows = frame->Menu("&Windows");
  ASSERT_NE(windows, nullptr);
  emit windows->aboutToShow();
  ASSERT_TRUE(frame->Action("ShowWarnings")->isEnabled());
  frame->Action("ShowWarnings")->trigger();
  EXPECT_TRUE(window.isVisible());
  EXPECT_TRUE(window.HelpMemo->toPlainText().contains(first));
  EXPECT_GE(WarningsModel().Count(), 1);

  // Without "Always display warnings" a solve leaves the window closed.
  window.hide();
  WarningsModel().AlwaysDisplay = false;
  frame->Action("Solve")->trigger();
  QApplication::processEvents();
  EXPECT_FALSE(window.isVisible());
  EXPECT_GE(WarningsModel().Count(), 1);
  WarningsModel().AlwaysDisplay = true;

  // A solve that does not warn leaves no warnings of the one before.
  equations->EditorWidget()->setPlainText("x = 2\ny = x^2\n");
  frame->Action("Solve")->trigger();
  QApplication::processEvents();
  EXPECT_EQ(WarningsModel().Count(), 0);
  EXPECT_FALSE(window.isVisible());
  emit windows->aboutToShow();
  EXPECT_FALSE(frame->Action("ShowWarnings")->isEnabled());
  InstallWindowHost(nullptr);
}

}  // namespace
}  // namespace zor
