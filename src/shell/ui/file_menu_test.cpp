// The File and Help menus on the screen: recent files and the Save mark,
// the AutoSave timer and its dialog, and the update check against a local
// server. Screenshots of both menus and of the AutoSave dialog are saved.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "app/child_windows.h"
#include "app/commands.h"
#include "app/engine.h"
#include "core/programs.h"
#include "shell/program.h"
#include "shell/file_commands.h"
#include "app/help_files.h"
#include "shell/ui/file_menu.h"
#include "shell/ui/main_frame.h"
#include "shell/ui/stand_in_windows.h"
#include "core/document_state.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/options.h"
#include "core/paths.h"
#include "core/prefs.h"
#include "documents/doc_model.h"
#include "windows/solution/ui/solution_form.h"
#include "core/ui/when_modal.h"
#include "core/ui/screenshot.h"

namespace zor {
namespace {

namespace fs = std::filesystem;

// Answers one HTTP GET with a fixed body (or a status without one).
class VersionServer : public QObject {
 public:
  // Listens on the loopback address at a port the system picks, so test runs side by side don't
  // collide. The connections are handled on the test's own thread, so a reply goes out only while
  // the code under test turns the event loop.
  explicit VersionServer(QByteArray body) : body_(std::move(body)) {
    server_.listen(QHostAddress::LocalHost);
    QObject::connect(&server_, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* s = server_.nextPendingConnection()) {
        QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] {
          // The blank line ends a GET's header, so only then is there a request to count and
          // answer.
          if (!s->readAll().contains("\r\n\r\n")) return;
          ++requests;
          s->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\nContent-Length: " +
                   QByteArray::number(body_.size()) + "\r\n\r\n" + body_);
          // Pending bytes are still sent before the socket closes, so the reply isn't cut short.
          s->disconnectFromHost();
        });
      }
    });
  }
  QString Url() const { return QString("http://127.0.0.1:%1/zor_version.txt").arg(server_.serverPort()); }
  int requests = 0;

 private:
  QTcpServer server_;
  QByteArray body_;
};

class FileMenuTest : public ::testing::Test {
 protected:
  // Gives the test a settings folder of its own. XDG_CONFIG_HOME is set before StartProgram, so a
  // lookup of it during the start already finds the temporary folder.
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's folders.
    dir = (fs::temp_directory_path() / ("zor_gui_file_menu_" + std::to_string(::getpid()))).string();
    fs::remove_all(dir);
    fs::create_directories(dir + "/config");
    // The value is copied, because the pointer from getenv may go stale at the setenv below.
    // hadConfig tells an unset variable from an empty one, which both leave heldConfig empty.
    const char* held = std::getenv("XDG_CONFIG_HOME");
    heldConfig = held != nullptr ? held : "";
    hadConfig = held != nullptr;
    ::setenv("XDG_CONFIG_HOME", (dir + "/config").c_str(), 1);
    ProgramSetup setup;
    setup.Engine.Hosts.Editor = &editor;
    setup.Engine.Hosts.Alerts = &alerts;
    StartProgram(setup);
    InstallFileDialogHost(&dialogs);
    Preferences().RecentFiles.clear();
    OpenDocument().FileName.clear();
    // The list length is shared state, so it is held here and put back in TearDown. Four places
    // are enough for the three files the menu test saves.
    heldFileList = DefaultFormatInfo().NFileList;
    DefaultFormatInfo().NFileList = 4;
  }
  // The hosts are members of this fixture, so they are uninstalled here, before the fixture goes
  // and leaves the engine with dangling pointers.
  void TearDown() override {
    DefaultFormatInfo().NFileList = heldFileList;
    Preferences().RecentFiles.clear();
    InstallFileDialogHost(nullptr);
    InstallEditorHost(nullptr);
    InstallAlertHost(nullptr);
    ResetProgramState();
    if (hadConfig) {
      ::setenv("XDG_CONFIG_HOME", heldConfig.c_str(), 1);
    } else {
      ::unsetenv("XDG_CONFIG_HOME");
    }
    fs::remove_all(dir);
  }
  // Also sets `equations` and attaches it to the editor host, so a test calls this before it types
  // any text. The pointer is meant for use while the frame lives.
  std::unique_ptr<MainFrame> MakeFrame() {
    auto frame = std::make_unique<MainFrame>("ZOR", 1024);
    frame->resize(760, 520);
    equations = new EquationsStandIn;
    editor.Attach(equations);
    frame->AddChildWindow(equations, kSlotEquations);
    frame->AddChildWindow(new TSolutionForm, kSlotSolution);
    return frame;
  }
  std::string Path(const std::string& name) const { return dir + "/" + name; }
  // Each call replaces the whole file, so addresses from an earlier call are gone. The temporary
  // stream closes at the end of the statement, which puts the text on disk before the next step
  // reads it. A stream makes no folders, so config/zor must exist by then.
  void WriteWebFile(const std::string& text) { std::ofstream(dir + "/config/zor/" + kWebAddressesFile) << text; }

  PlainTextEditorHost editor;
  HeadlessAlertHost alerts;
  ScriptedFileDialogHost dialogs;
  EquationsStandIn* equations = nullptr;
  std::string dir, heldConfig;
  bool hadConfig = false;
  int16_t heldFileList = 0;
};

// Leaves out separators and hidden items, so a test sees the entries as the user would.
QStringList Texts(QMenu* menu) {
  QStringList t;
  for (QAction* a : menu->actions())
    if (!a->isSeparator() && a->isVisible()) t << a->text();
  return t;
}

TEST_F(FileMenuTest, FileAndHelpMenusShowRecentFilesAndTheSaveMark) {
  auto frame = MakeFrame();
  frame->show();
  // Saves three documents in turn, each with a text made from its file's first letter: pump.zor
  // holds "x_p = 1", cycle.zor "x_c = 1". That text later proves which document was opened.
  for (const char* n : {"pump.zor", "boiler.zor", "cycle.zor"}) {
    equations->EditorWidget()->setPlainText(QString("x_%1 = 1\n").arg(n[0]));
    MarkDocumentChanged();
    dialogs.answer = [this, n](const FileDialogRequest&) { return Path(n); };
    ASSERT_TRUE(SaveAs1Click());
  }
  QMenu* file = frame->Menu("&File");
  ASSERT_NE(file, nullptr);
  // popup returns at once, unlike exec, so the test can go on while the menu is open. Opening it
  // is what rebuilds the recent-file items.
  file->popup(frame->mapToGlobal(QPoint(4, frame->menuBar()->height())));
  QApplication::processEvents();
  const QStringList items = Texts(file);
  EXPECT_TRUE(items.contains("1. " + QString::fromStdString(Path("cycle.zor")))) << items.join("|").toStdString();
  // The newest file comes first: cycle is 1, boiler 2 and pump, saved first, is 3 and closes the
  // menu.
  EXPECT_EQ(items.last(), "3. " + QString::fromStdString(Path("pump.zor")));
  EXPECT_TRUE(frame->Action("Save")->isChecked());
  EXPECT_EQ(frame->Action("Save")->text(), "&Save cycle.zor");
  EXPECT_TRUE(frame->Action("LoadLibrary")->isEnabled());
  EXPECT_FALSE(frame->Action("MakeDistributable")->isEnabled());
  EXPECT_TRUE(SaveScreenshot(file, "file_menu"));
  file->hide();
  // An edit takes the mark away.
  MarkDocumentChanged();
  RefreshFileMenu(frame.get());
  EXPECT_FALSE(frame->Action("Save")->isChecked());

  // A recent-file item opens its document.
  ASSERT_TRUE(Save1Click());
  // Saving cycle.zor again leaves it in first place, so pump.zor is still item 3.
  file->popup(QPoint(0, 0));
  QApplication::processEvents();
  for (QAction* a : file->actions())
    if (a->text().startsWith("3. ")) a->trigger();
  file->hide();
  EXPECT_EQ(OpenDocument().FileName, Path("pump.zor"));
  EXPECT_EQ(equations->EditorWidget()->toPlainText(), "x_p = 1\n");

  // The Help menu: without addresses no web items and no update check.
  QMenu* help = frame->Menu("&Help");
  ASSERT_NE(help, nullptr);
  help->popup(frame->mapToGlobal(QPoint(200, frame->menuBar()->height())));
  QApplication::processEvents();
  // No address file has been written in this test's folder yet. The next opening of the menu,
  // after WriteWebFile, must pick up the addresses without a restart.
  EXPECT_FALSE(Texts(help).contains("ZOR Instant Update"));
  help->hide();
  WriteWebFile("UpdateVersion=https://updates.example.org/zor_version.txt\nWebsite=https://example.org/zor\n");
  help->popup(frame->mapToGlobal(QPoint(200, frame->menuBar()->height())));
  QApplication::processEvents();
  const QStringList helpItems = Texts(help);
  EXPECT_TRUE(helpItems.contains("ZOR Instant Update")) << helpItems.join("|").toStdString();
  EXPECT_TRUE(helpItems.contains("Help for External &Libraries"));
  // Forbids just one case, an enabled item without a manual. The check holds whether or not a
  // manual is installed where the test runs.
  EXPECT_FALSE(frame->Action("Manual")->isEnabled() && ManualPath().empty());
  EXPECT_TRUE(SaveScreenshot(help, "help_menu"));
  help->hide();

  // No program shows the manual: the message names the file, so that the
  // user can open it with a program of their own.
  if (!ManualPath().empty()) {
    // The opener is held and put back at the end of this block. The path set in its place names no
    // program, so starting it fails and the message must come.
    const std::vector<std::string> opener = DocumentOpener();
    SetDocumentOpener({"/nonexistent/zor-test-opener"});
    alerts.last_text.clear();
    frame->Action("Manual")->trigger();
    QApplication::processEvents();
    EXPECT_NE(alerts.last_text.find("A PDF viewer was not found to show " + ManualPath()), std::string::npos)
        << alerts.last_text;
    // The item stays disabled through the next update of the menus.
    EXPECT_FALSE(Commands().IsEnabled("Manual"));
    RefreshHelpMenu(frame.get());
    EXPECT_FALSE(frame->Action("Manual")->isEnabled());
    SetDocumentOpener(opener);
  }
}

TEST_F(FileMenuTest, AutoSaveTimerBacksUpAndAsksForANameOnce) {
  auto frame = MakeFrame();
  frame->show();
  // A named, edited document: the timer writes "~" + its name beside it.
  equations->EditorWidget()->setPlainText("x = 1\n");
  MarkDocumentChanged();
  dialogs.answer = [this](const FileDialogRequest&) { return Path("a.zor"); };
  ASSERT_TRUE(SaveAs1Click());
  equations->EditorWidget()->setPlainText("x = 2\n");
  MarkDocumentChanged();
  frame->AutoSaveTimer().start(30);
  // Waits for a real tick of the 30 ms timer; the 20 seconds are only the limit for a slow
  // machine.
  EXPECT_TRUE(QTest::qWaitFor([&] { return fs::exists(Path("~a.zor")); }, 20000));
  // Stopped so that no tick comes between the next steps; from here the test calls the backup
  // itself.
  frame->AutoSaveTimer().stop();

  // New removes it; the untitled edit asks for a name.
  alerts.answer = kModalNo;
  ASSERT_TRUE(New1Click());
  alerts.answer = 0;
  EXPECT_FALSE(fs::exists(Path("~a.zor")));
  equations->EditorWidget()->setPlainText("y = 1\n");
  MarkDocumentChanged();
  int dialogsShown = 0;
  // Set up beforehand, because SaveBackupCopy doesn't return until the dialog is closed.
  WhenModal([&](QWidget* w) {
    ++dialogsShown;
    auto* dlg = qobject_cast<TAutoSaveDlg*>(w);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->windowTitle(), "Message from  AutoSave");
    EXPECT_TRUE(SaveScreenshot(dlg, "autosave_dialog"));
    dlg->DisableBtn->click();
  });
  // The timer runs so that its stopping can be seen. No events are handled before the direct call
  // below, so the one dialog counted comes from that call and not from a tick.
  frame->AutoSaveTimer().start(30);
  EXPECT_EQ(frame->SaveBackupCopy(), "");
  EXPECT_EQ(dialogsShown, 1);
  EXPECT_FALSE(frame->AutoSaveActive());
  // Disabled: further ticks do nothing.
  EXPECT_EQ(frame->SaveBackupCopy(), "");
  EXPECT_EQ(dialogsShown, 1);

  // "Save File As..." names the document and the timer runs again.
  frame->ApplyAutoSavePreference();
  dialogs.answer = [this](const FileDialogRequest&) { return Path("named.zor"); };
  WhenModal([](QWidget* w) {
    if (auto* dlg = qobject_cast<TAutoSaveDlg*>(w)) dlg->SaveAsBtn->click();
  });
  // A minute is far longer than the rest of the test, so no tick interferes and AutoSaveActive
  // shows just whether the timer was left running.
  frame->AutoSaveTimer().start(60000);
  // Still "", since the document itself was saved under its new name and no backup was written.
  EXPECT_EQ(frame->SaveBackupCopy(), "");
  EXPECT_EQ(OpenDocument().FileName, Path("named.zor"));
  EXPECT_TRUE(fs::exists(Path("named.zor")));
  EXPECT_TRUE(frame->AutoSaveActive());
}

TEST_F(FileMenuTest, UpdateCheckAgainstALocalServer) {
  auto frame = MakeFrame();
  frame->show();
  {
    // The served texts differ in form on purpose: a leading V with CR LF here, a bare number
    // further down. The check has to read both.
    VersionServer same(QByteArray("V") + kDocumentProgramVersion + "\r\n");
    WriteWebFile("UpdateVersion=" + same.Url().toStdString() + "\n");
    RunUpdateCheck(frame.get());
    EXPECT_EQ(same.requests, 1);
    EXPECT_NE(alerts.last_text.find(std::string("ZOR is ") + kDocumentProgramVersion + " and that is the most"),
              std::string::npos)
        << alerts.last_text;
    EXPECT_TRUE(fs::exists(dir + "/config/zor/" + kVersionFileName));
  }
  {
    // Newer, and the save that comes first is cancelled: the program stays.
    VersionServer newer("99.0\n");
    WriteWebFile("UpdateVersion=" + newer.Url().toStdString() + "\n");
    equations->EditorWidget()->setPlainText("x = 1\n");
    MarkDocumentChanged();
    // Yes answers each alert, but the untitled document needs a name and the file dialog has no
    // answer, so the save fails and the exit is called off.
    alerts.answer = kModalYes;
    dialogs.answer = nullptr;
    RunUpdateCheck(frame.get());
    EXPECT_NE(alerts.last_text.find("version 99.0"), std::string::npos) << alerts.last_text;
    EXPECT_TRUE(frame->isVisible());
    EXPECT_FALSE(DocumentSaved());
    alerts.answer = 0;
  }
  {
    // Compares the count, because last_text still holds the message about 99.0 and couldn't show
    // that nothing new appeared.
    const int before = alerts.count;
    VersionServer older("9.0\n");
    WriteWebFile("UpdateVersion=" + older.Url().toStdString() + "\n");
    RunUpdateCheck(frame.get());
    EXPECT_EQ(alerts.count, before);
  }
  // Nobody listens: message 689.
  QTcpServer closed;
  closed.listen(QHostAddress::LocalHost);
  // Read before close, after which serverPort gives 0. The port was free a moment ago, so a
  // connection to it is refused.
  const quint16 port = closed.serverPort();
  closed.close();
  WriteWebFile("UpdateVersion=http://127.0.0.1:" + std::to_string(port) + "/v.txt\n");
  RunUpdateCheck(frame.get());
  EXPECT_EQ(alerts.last_text, LoadMessage(kMsgUpdateSiteUnreachable));

  // Yes with a saved document: the program leaves (no update page is set, so
  // no browser opens).
  VersionServer newer("V99.1\n");
  WriteWebFile("UpdateVersion=" + newer.Url().toStdString() + "\n");
  // Saved first, so that the Yes below answers the update question and no save stands in the way
  // of leaving.
  dialogs.answer = [this](const FileDialogRequest&) { return Path("saved.zor"); };
  ASSERT_TRUE(SaveAs1Click());
  alerts.answer = kModalYes;
  RunUpdateCheck(frame.get());
  alerts.answer = 0;
  EXPECT_FALSE(frame->isVisible());
  EXPECT_TRUE(FileShell().DidMenuExit);
}

TEST_F(FileMenuTest, ClosingTheWindowAsksAndCancelKeepsItOpen) {
  auto frame = MakeFrame();
  frame->show();
  equations->EditorWidget()->setPlainText("x = 1\n");
  MarkDocumentChanged();
  // Cancel must undo the whole exit: the window stays, DidMenuExit stays false and the text is
  // kept.
  alerts.answer = kModalCancel;
  frame->Action("Exit")->trigger();
  EXPECT_TRUE(frame->isVisible());
  EXPECT_FALSE(FileShell().DidMenuExit);
  EXPECT_EQ(equations->EditorWidget()->toPlainText(), "x = 1\n");
  // No gives up the edit, so this time closing goes through. It uses close() where the first try
  // used the Exit command, so both ways out are covered.
  alerts.answer = kModalNo;
  EXPECT_TRUE(frame->close());
  EXPECT_FALSE(frame->isVisible());
  alerts.answer = 0;
}

}  // namespace
}  // namespace zor
