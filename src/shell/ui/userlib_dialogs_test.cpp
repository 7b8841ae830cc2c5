// The start-up box, the library manager, the textbook menu with its problem
// dialog and TSelTXB, with a screenshot of each.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "app/engine.h"
#include "app/userlib/ui/library_manager_dialog.h"
#include "shell/ui/startup_box.h"
#include "shell/ui/textbook_menu.h"
#include "app/userlib/textbook.h"
#include "core/document_state.h"
#include "core/host.h"
#include "core/paths.h"
#include "core/programs.h"
#include "core/ui/links.h"
#include "core/ui/qt_hosts.h"
#include "core/ui/screenshot.h"
#include "core/ui/when_modal.h"

namespace zor {
namespace {

namespace fs = std::filesystem;

// Gives each test a started engine, an alert host that records messages in place of showing them,
// and a new temporary folder that is deleted afterwards.
class UserLibraryDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EngineSetup setup;
    setup.Hosts.Alerts = &alerts;
    StartEngine(setup);
    // mkdtemp writes the final name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char tmpl[] = "/tmp/zor_uldlg_XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    root_ = tmpl;
  }
  void TearDown() override {
    // Textbook() outlives the test, so it is emptied here to keep one test's index and problem
    // from reaching the next.
    Textbook() = {};
    // The host is a member of this fixture; it is detached before the fixture is destroyed so that
    // no dangling pointer stays installed.
    InstallAlertHost(nullptr);
    std::error_code ec;
    // The error_code form reports a failed removal without throwing out of TearDown.
    fs::remove_all(root_, ec);
  }
  HeadlessAlertHost alerts;
  fs::path root_;
};

TEST_F(UserLibraryDialogsTest, TheStartUpBoxWaitsForKeysAndClosesByItself) {
  StartupBoxInfo info;
  info.VersionLine = "9.457-3D";
  info.UserLine = "User: ann";
  info.OfferPreferences = true;
  TAboutBox both(info);
  both.show();
  QApplication::processEvents();
  EXPECT_TRUE(both.PreferencesButton()->isVisible());
  EXPECT_TRUE(SaveScreenshot(&both, "startup_box"));

  info.OfferPreferences = false;
  // A distributable program's box: its maker's lines above the version.
  StartupBoxInfo made = info;
  made.SplashLines = {"Pump sizing", "Acme Engineering"};
  TAboutBox splash(made);
  splash.show();
  QApplication::processEvents();
  const QList<QLabel*> lines = splash.findChildren<QLabel*>("SplashLine");
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(lines[1]->text(), "Acme Engineering");
  EXPECT_TRUE(lines[0]->isVisible());
  EXPECT_TRUE(SaveScreenshot(&splash, "startup_box_distributable"));
  splash.hide();

  TAboutBox box(info);
  box.show();
  QApplication::processEvents();
  EXPECT_FALSE(box.PreferencesButton()->isVisible());
  const QRect ok = box.ContinueButton()->geometry();
  // The tolerance of 4 pixels leaves room for rounding in the layout.
  EXPECT_NEAR(ok.center().x(), box.width() / 2, 4);  // Continue alone, centred
  EXPECT_TRUE(SaveScreenshot(&box, "startup_box_continue_only"));

  EXPECT_EQ(box.WaitEvent(30), StartupKey::None);  // the time runs out
  struct Case {
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    StartupKey want;
  };
  // One box serves all five cases, so a wait must not return the answer of the one before. Ctrl+C
  // comes last and expects None: the key is ignored and the 300 ms run out.
  const Case cases[] = {{Qt::Key_Return, Qt::NoModifier, StartupKey::Continue},
                        {Qt::Key_Escape, Qt::NoModifier, StartupKey::Continue},
                        {Qt::Key_C, Qt::NoModifier, StartupKey::Continue},
                        {Qt::Key_P, Qt::NoModifier, StartupKey::Preferences},
                        {Qt::Key_C, Qt::ControlModifier, StartupKey::None}};
  for (const Case& c : cases) {
    // WaitEvent blocks, so the key press is scheduled beforehand and arrives about 10 ms into the
    // wait, well inside the 300 ms.
    QTimer::singleShot(10, &box, [&box, c] { QTest::keyClick(&box, c.key, c.mods); });
    EXPECT_EQ(box.WaitEvent(300), c.want) << c.key;
  }
}

// From the moment the box shows, while the library still loads, the keys
// are its own: an Enter types nothing into the empty document behind it, and
// it answers the box once the wait begins.
TEST_F(UserLibraryDialogsTest, EnterOnTheStartUpBoxTypesNothingBehindIt) {
  QMainWindow main;
  auto* editor = new QPlainTextEdit(&main);
  main.setCentralWidget(editor);
  main.show();
  main.activateWindow();
  editor->setFocus();
  QApplication::processEvents();
  StartupBoxInfo info;
  info.VersionLine = "9.457-3D";
  TAboutBox box(info, &main);
  box.show();
  QApplication::processEvents();
  // Sent to the main window's window handle rather than to the editor widget, so the key takes
  // Qt's window-level route, where the open box can keep it from the editor.
  QTest::keyClick(main.windowHandle(), Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_EQ(editor->toPlainText(), "");
  // Pressed before WaitEvent is called: the box has to remember the answer and return Continue,
  // not wait for a second key until the time runs out.
  QTest::keyClick(&box, Qt::Key_Return);  // while the library loads
  EXPECT_EQ(box.WaitEvent(300), StartupKey::Continue);
  EXPECT_EQ(editor->toPlainText(), "");
}

TEST_F(UserLibraryDialogsTest, TheLibraryManagerShowsSystemLinesFixedAndSavesNone) {
  // The stream is a temporary that closes at the end of this statement, so the file is complete
  // before the dialog reads it. The user's two lines carry Y and y, and both count as switched on.
  std::ofstream(root_ / "LibraryManager.txt", std::ios::binary)
      << "/opt/zor/USERLIB/ZOR_SYSTEM/steam.LIB N\r\n/home/ann/USERLIB/pumps.dlf Y\r\n/home/ann/USERLIB/cycle.lib y\r\n";
  TLibMangDlg dlg(root_.string());
  dlg.show();
  QApplication::processEvents();
  QListWidget* list = dlg.List();
  ASSERT_EQ(list->count(), 3);
  // The system library stands first in the file but last in the list. It was stored with N, yet it
  // shows as checked and cannot be changed.
  EXPECT_EQ(list->item(2)->text().toStdString(), "/opt/zor/USERLIB/ZOR_SYSTEM/steam.LIB");
  EXPECT_EQ(list->item(2)->checkState(), Qt::Checked);
  EXPECT_FALSE(list->item(2)->flags() & Qt::ItemIsEnabled);
  EXPECT_EQ(list->item(0)->checkState(), Qt::Checked);
  EXPECT_TRUE(SaveScreenshot(&dlg, "library_manager"));
  dlg.findChild<QPushButton*>("NoneButton")->click();
  EXPECT_EQ(list->item(0)->checkState(), Qt::Unchecked);
  dlg.accept();
  std::string text;
  ReadWholeFile((root_ / "LibraryManager.txt").string(), text);
  // None turned both user libraries to N, while the system line is written as Y although it was
  // read as N. The lines are saved in the list's order, not in that of the file read.
  EXPECT_EQ(text,
            "/home/ann/USERLIB/cycle.lib N\r\n/home/ann/USERLIB/pumps.dlf N\r\n/opt/zor/USERLIB/ZOR_SYSTEM/steam.LIB Y\r\n");
}

TEST_F(UserLibraryDialogsTest, TheTextbookMenuAndTheProblemDialog) {
  const fs::path index = root_ / "BOOK.TXB";
  // A line with > starts an entry of the textbook menu and one with >> a section inside it.
  // Problem lines give the caption, the document and, where there is one, the help file, parted by
  // bars.
  std::ofstream(index, std::ios::binary)
      << "Thermodynamics\r\n1\r\nChapter problems\r\nSelect a problem and press OK\r\nhttps://example.org/book\r\n\r\n"
      << ">Chapter 1\r\nProblem 1-1|p1.txt|p1.htm|\r\nProblem 1-2|p2.txt|\r\n"
      << ">Chapter 2\r\n>>Section 2.1\r\nOnly one|p1.txt|\r\n>Chapter 3\r\n";
  std::ofstream(root_ / "p1.txt") << "x = 2";
  std::ofstream(root_ / "p1.htm") << "help";
  QMainWindow w;
  // The title must be exactly this, since the problem's help item is added to the menu found by
  // that text.
  w.menuBar()->addMenu("&Help");
  Textbook().FileName = index.string();
  BuildTextbookMenu(&w);
  QMenu* book = nullptr;
  for (QAction* a : w.menuBar()->actions())
    if (a->menu() != nullptr && a->menu()->objectName() == "TextbookMenu") book = a->menu();
  ASSERT_NE(book, nullptr);
  EXPECT_EQ(book->title(), "Thermodynamics");
  // Three chapters; Section 2.1 sits inside the second and is not counted here.
  ASSERT_EQ(book->actions().size(), 3);
  ASSERT_NE(book->actions()[1]->menu(), nullptr);  // Chapter 2 holds its section
  EXPECT_EQ(book->actions()[1]->menu()->actions()[0]->text(), "Section 2.1");

  TIndexDlg dlg(index.string(), 1, &w);
  dlg.show();
  QApplication::processEvents();
  // Chapter 1 has two problems, so none is chosen in advance and OK stays off until a row is
  // selected.
  EXPECT_FALSE(dlg.OkButton()->isEnabled());
  dlg.List()->setCurrentRow(0);
  EXPECT_TRUE(dlg.OkButton()->isEnabled());
  EXPECT_TRUE(dlg.HelpButton()->isVisible());
  EXPECT_TRUE(SaveScreenshot(&dlg, "textbook_problem_dialog"));
  // Numbers count chapters and sections together: Chapter 1 is 1, Chapter 2 is 2 and Section 2.1
  // is 3, which holds the single problem.
  TIndexDlg single(index.string(), 3, &w);
  EXPECT_TRUE(single.OkButton()->isEnabled());  // the one problem is selected

  // A problem opens as a document and adds its help to the Help menu.
  MarkDocumentSaved();
  // Has to be set up before the click below, because TextbookItemClick does not return until its
  // dialog is closed.
  WhenModalDialog([](QDialog* d) {
    if (auto* list = d->findChild<QListWidget*>("theList")) list->setCurrentRow(0);
    d->accept();
  });
  TextbookItemClick(&w, 1);
  EXPECT_EQ(Textbook().ProblemName, "Problem 1-1");
  bool helpItem = false;
  // The Help menu was added first and the textbook menu after it, so Help is at index 0.
  for (QAction* a : w.menuBar()->actions()[0]->menu()->actions()) helpItem |= a->text() == "Help for Problem 1-1";
  EXPECT_TRUE(helpItem);

  RemoveTextbookMenu(&w);
  for (QAction* a : w.menuBar()->actions()) EXPECT_NE(a->text(), "Thermodynamics");
}

// Whatever is handed to an outside viewer (a textbook's help from its menu
// item or its problem dialog, a web link) tells the user when no program
// shows it: an
// opener that gives up at once, and one that gives up only after a search
// (told from the event loop). An opener that shows it says nothing.
TEST_F(UserLibraryDialogsTest, WhenNoViewerStartsTheUserIsToldWhereverItWasAskedFor) {
  InstallQtHosts();  // the windowed program's watch on a searching opener
  // Comes after InstallQtHosts, so that the recording host is the one in force whatever that call
  // installed.
  InstallAlertHost(&alerts);
  const fs::path index = root_ / "BOOK.TXB";
  std::ofstream(index, std::ios::binary) << "Thermodynamics\r\n1\r\nChapter problems\r\nSelect a problem\r\n\r\n\r\n"
                                         << ">Chapter 1\r\nProblem 1-1|p1.txt|p1.pdf|\r\n";
  std::ofstream(root_ / "p1.txt") << "x = 2";
  std::ofstream(root_ / "p1.pdf") << "%PDF-1.4";
  QMainWindow w;
  w.menuBar()->addMenu("&Help");
  Textbook().FileName = index.string();
  BuildTextbookMenu(&w);
  MarkDocumentSaved();
  WhenModalDialog([](QDialog* d) {
    if (auto* list = d->findChild<QListWidget*>("theList")) list->setCurrentRow(0);
    d->accept();
  });
  TextbookItemClick(&w, 1);
  QAction* problemHelp = nullptr;
  for (QAction* a : w.menuBar()->actions()[0]->menu()->actions())
    if (a->text() == "Help for Problem 1-1") problemHelp = a;
  ASSERT_NE(problemHelp, nullptr);

  struct Place {
    const char* name;
    std::function<void()> ask;
  };
  // Three ways to ask for a viewer, each run against each of the three openers below, nine runs in
  // all.
  const std::vector<Place> places = {
      {"textbook problem's Help menu item", [&] { problemHelp->trigger(); }},
      {"textbook problem dialog's Help button",
       [&] {
         // The dialog is destroyed when this function returns. With the slow opener the failure
         // comes about 1.8 seconds later, so the message must not depend on the dialog still being
         // there.
         TIndexDlg dlg(index.string(), 1, &w);
         dlg.show();
         dlg.List()->setCurrentRow(0);
         ASSERT_TRUE(dlg.HelpButton()->isEnabled());
         dlg.HelpButton()->click();
       }},
      {"web link", [&] { OpenLink("https://example.org/pumps"); }},
  };
  const struct {
    const char* opener;
    bool fails;
  } openers[] = {{"exit 3", true}, {"sleep 1.8; exit 3", true}, {"exit 0", false}};
  for (const auto& o : openers) {
    // With sh -c, the word after the script becomes $0, so "opener" is just the name the script
    // runs under.
    SetDocumentOpener({"/bin/sh", "-c", o.opener, "opener"});
    for (const Place& p : places) {
      SCOPED_TRACE(std::string(p.name) + " / " + o.opener);
      alerts.last_text.clear();
      // The count runs on through all the runs, so each one is measured against its own starting
      // value.
      const int before = alerts.count;
      p.ask();
      if (o.fails) {
        // Keeps the event loop running, which the late failure needs to be noticed, and ends as
        // soon as a message arrives; 5000 ms leaves ample room for the 1.8 second opener.
        EXPECT_TRUE(QTest::qWaitFor([&] { return alerts.count > before; }, 5000));
        EXPECT_NE(alerts.last_text.find("A program to show"), std::string::npos) << alerts.last_text;
        EXPECT_NE(alerts.last_text.find("was not found."), std::string::npos) << alerts.last_text;
      } else {
        // Success gives nothing to wait for, so a fixed time is allowed in which an unwanted
        // message could still appear.
        QTest::qWait(400);
      }
      // Exactly one message for a failure: a second report of the same one would fail here too.
      EXPECT_EQ(alerts.count, before + (o.fails ? 1 : 0)) << alerts.last_text;
    }
  }
  // The opener and the descriptor watch are program-wide and TearDown does not reset them, so the
  // test puts them back itself.
  SetDocumentOpener({"xdg-open"});
  InstallDescriptorWatchHost(nullptr);
  RemoveTextbookMenu(&w);
}

TEST_F(UserLibraryDialogsTest, SeveralTextbooksAreOfferedInTSelTXB) {
  WhenModalDialog([](QDialog* d) {
    auto* list = d->findChild<QListWidget*>("ListBox1");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->count(), 2);
    // The second index is selected in advance. The test moves to row 0 before accepting, so the
    // expected answer 0 proves that the user's choice is returned and not the preset one.
    EXPECT_EQ(list->currentRow(), 1);
    // The list shows the file name without folder and extension: /a/First.TXB appears as First.
    EXPECT_EQ(list->item(0)->text(), "First");
    SaveScreenshot(d, "select_textbook");
    list->setCurrentRow(0);
    d->accept();
  });
  EXPECT_EQ(SelectTextbookFile(nullptr, {"/a/First.TXB", "/b/Second.txb"}), 0);
}

}  // namespace
}  // namespace zor
