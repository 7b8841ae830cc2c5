// The Macro window in the main window (menus, recorder, Play, files with
// their head lines, Find, comments, closing) and the command socket over a
// real Unix socket.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAction>
#include <QPrinter>
#include <QElapsedTimer>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <QToolButton>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/child_commands.h"
#include "app/child_windows.h"
#include "app/commands.h"
#include "app/shell_state.h"
#include "core/document_state.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/macro_recorder.h"
#include "core/model.h"
#include "core/paths.h"
#include "core/run_context.h"
#include "core/write_access.h"
#include "diagram/buttons.h"
#include "documents/doc_io.h"
#include "equations/driver.h"
#include "core/ui/qt_file_dialogs.h"
#include "core/ui/qt_hosts.h"
#include "core/ui/screenshot.h"
#include "core/unattended.h"
#include "core/text_query.h"
#include "core/abort.h"
#include "core/programs.h"
#include "tables/ui/table_windows.h"
#include "plots/output/ui/qt_plot_pictures.h"
#include "reports/print/ui/print_surfaces.h"
#include "reports/ui/macro_printing.h"
#include "macros/macro_print_commands.h"
#include "macros/command_server.h"
#include "macros/ui/command_socket.h"
#include "macros/ui/macro_message_box.h"
#include "diagram/diagram_model.h"
#include "diagram/ui/diagram_animation_bar.h"
#include "diagram/ui/diagram_form.h"
#include "macros/macro_engine.h"
#include "macros/ui/macro_window.h"
#include "shell/program.h"
#include "shell/ui/diagram_button_host.h"
#include "shell/ui/main_frame.h"
#include "shell/ui/textbook_menu.h"
#include "windows/equations/find_replace.h"
#include "windows/equations/ui/equations_window.h"

namespace zor {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class MacroWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ProgramSetup setup;
    setup.Engine.Hosts.Alerts = &alerts;
    StartProgram(setup);
    InstallFileDialogHost(&files);
    frame = std::make_unique<MainFrame>("ZOR", 1280);
    frame->resize(1000, 640);
    equations = new TEquationForm;
    frame->AddChildWindow(equations, kSlotEquations);
    equations->InstallInEngine();
    RegisterEquationsWindowCommands(equations);
    InstallMacroScreen(frame.get());
    frame->show();
    ChildWindows().ShowChild(kSlotEquations);
    QApplication::processEvents();
    dir = fs::temp_directory_path() / ("zor_macro_window_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    if (TMacroWindow* w = MacroWindow()) {
      w->MacroMemo->document()->setModified(false);
      CloseMacroWindow(w);
    }
    QApplication::processEvents();
    frame.reset();
    InstallMacroHost(nullptr);
    InstallFileDialogHost(nullptr);
    InstallAlertHost(nullptr);
    InstallMacroRecorder(nullptr);
    SetWorkingFolder("");
    ClearSearchFolders();
    fs::remove_all(dir);
    ResetProgramState();
  }
  void Answer(const fs::path& p) {
    files.answer = [p](const FileDialogRequest&) { return p.string(); };
  }
  QAction* PlayTool() { return frame->findChild<QAction*>("PlayMacro"); }
  std::string Text() { return MacroWindow()->MacroMemo->toPlainText().toStdString(); }
  double Value(const char* name) {
    const int k = VariableIndexByName(MainBlock(), name);
    return k > 0 ? MainBlock().Var(k).Value : -12345;
  }
  HeadlessAlertHost alerts;
  ScriptedFileDialogHost files;
  std::unique_ptr<MainFrame> frame;
  TEquationForm* equations = nullptr;
  fs::path dir;
};

TEST_F(MacroWindowTest, MenusOpenTheWindowThatRecordsPlaysAndFinds) {
  ASSERT_TRUE(Commands().IsEnabled("MakeMacro"));
  ASSERT_TRUE(Commands().IsEnabled("ShowMacroWindow"));
  ASSERT_NE(PlayTool(), nullptr);
  EXPECT_FALSE(PlayTool()->isVisible());
  EXPECT_FALSE(Recorder().Recording());

  // Windows > Macro Window without a window asks for the file as File > Open
  // or Create Macro File does; a name without extension gets ".zmf".
  Answer(dir / "record");
  ASSERT_TRUE(Commands().Run("ShowMacroWindow"));
  TMacroWindow* w = MacroWindow();
  ASSERT_NE(w, nullptr);
  QApplication::processEvents();
  EXPECT_EQ(w->MacroFileName, (dir / "record.zmf").string());
  EXPECT_EQ(w->windowTitle().toStdString(), "Macro Command List in " + (dir / "record.zmf").string());
  EXPECT_TRUE(PlayTool()->isVisible());
  EXPECT_EQ(ChildWindows().ActiveChild(), kMacroWindowTag);
  EXPECT_EQ(w->height(), 86);

  // Recording: what the user does is appended; Play records none of its own.
  ASSERT_TRUE(Recorder().Recording());
  // The File menu's macro item ends the recording; no textbook loads meanwhile.
  frame->UpdateNow();
  EXPECT_EQ(frame->Action("MakeMacro")->text().toStdString(), "Close Macro");
  RegisterTextbookCommands(Commands(), frame.get());
  EXPECT_FALSE(Commands().IsEnabled("LoadTextbook"));
  Recorder().Record("SOLVE");
  Recorder().Record("x = 3  // first");
  Recorder().Record("y = x*2");
  EXPECT_EQ(Text(), "SOLVE\nx = 3  // first\ny = x*2");
  equations->MainEditor()->setPlainText("a = 1");
  ASSERT_TRUE(Commands().Run("PlayMacro")) << alerts.last_text;
  EXPECT_EQ(ErrorState, 0) << alerts.last_text;
  EXPECT_EQ(Value("X"), 3);
  EXPECT_EQ(Value("Y"), 6);
  EXPECT_EQ(Value("A"), 1);
  EXPECT_EQ(Text(), "SOLVE\nx = 3  // first\ny = x*2");
  EXPECT_FALSE(w->PlayB->isChecked());
  EXPECT_TRUE(Recorder().Recording());

  // A failing line is selected and its message shown.
  w->MacroMemo->setPlainText("x = 1\nbogus statement\nx = 2");
  w->PlayBClick();
  EXPECT_EQ(w->MacroMemo->textCursor().selectedText().toStdString(), "bogus statement");
  EXPECT_EQ(alerts.last_kind, kAlertError);
  EXPECT_EQ(Value("X"), 1);
  // Played again, the same failure is shown again: only a message this run
  // showed already is not repeated.
  ClearError();
  const int shown = alerts.count;
  w->PlayBClick();
  EXPECT_EQ(alerts.count, shown + 1) << alerts.last_text;

  // Escape while the run waits in Pause stops it, as Stop does.
  std::string longMacro;
  for (int i = 1; i <= 400; ++i) longMacro += "x = " + std::to_string(i) + "\n";
  w->MacroMemo->setPlainText(QString::fromStdString(longMacro));
  bool paused = false;
  QTimer pauser;
  pauser.setSingleShot(true);
  QObject::connect(&pauser, &QTimer::timeout, [&] {
    if (!MacroRunActive()) return;
    paused = true;
    QTimer::singleShot(0, [] { QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : MacroWindow(), Qt::Key_Escape); });
    w->PauseB->setChecked(true);
    w->PauseBClick();
  });
  pauser.start(0);
  w->PlayBClick();
  ASSERT_TRUE(paused);
  EXPECT_EQ(alerts.last_kind, kAlertError);
  EXPECT_LT(Value("X"), 400);
  EXPECT_FALSE(w->PauseB->isChecked());

  // Search > Find goes to the Macro window's text.
  w->MacroMemo->setPlainText("SOLVE\nx = 1 // Solve again\nsolve");
  TextSearchTarget* target = SearchTargetFor(kSearchMacro);
  ASSERT_NE(target, nullptr);
  target->CaretToTop();
  target->StepPastSelectionStart();
  target->Find("solve", SearchOptions{false, true}, true);
  EXPECT_EQ(w->MacroMemo->textCursor().selectionStart(), 27);
  ChildCommands(kMacroWindowTag)->SelectAll();
  EXPECT_TRUE(ChildCommands(kMacroWindowTag)->Queries().hasSelection);

  // Comment or Uncomment over a blank line, "//x" and "y".
  w->MacroMemo->setPlainText("keep\n  \n//x\ny\nlast");
  QTextCursor c(w->MacroMemo->document()->findBlockByNumber(1));
  c.setPosition(w->MacroMemo->document()->findBlockByNumber(3).position() + 1, QTextCursor::KeepAnchor);
  w->MacroMemo->setTextCursor(c);
  w->doMacroCommentClick();
  EXPECT_EQ(Text(), "keep\n  \nx\n//y\nlast");
  w->MacroMemo->undo();
  EXPECT_EQ(Text(), "keep\n  \n//x\ny\nlast");

  // File > Open or Create Macro File again closes the window, the recorder
  // with it.
  w->MacroMemo->document()->setModified(false);
  ASSERT_TRUE(Commands().Run("MakeMacro"));
  QApplication::processEvents();
  EXPECT_EQ(MacroWindow(), nullptr);
  EXPECT_FALSE(Recorder().Recording());
  EXPECT_FALSE(PlayTool()->isVisible());
  frame->UpdateNow();
  EXPECT_EQ(frame->Action("MakeMacro")->text().toStdString(), "Open or Create Macro");
}

TEST_F(MacroWindowTest, OpenOrCreateIsRefusedWhileTheDiagramAnimates) {
  frame->Children().SetForm(kSlotDiagram, AttachDiagramWindow(frame.get()));
  DiagramAnimationBar* bar = MainAnimationBar(true);
  ASSERT_NE(bar, nullptr);
  bar->State().BeginRun();
  Answer(dir / "refused.zmf");
  Commands().Run("MakeMacro");
  EXPECT_EQ(ErrorState, kMsgCancelled);
  EXPECT_EQ(MacroWindow(), nullptr);
  bar->State().EndRun();
  ClearError();
  ASSERT_TRUE(Commands().Run("MakeMacro"));
  EXPECT_NE(MacroWindow(), nullptr);
  frame->Children().SetForm(kSlotDiagram, nullptr);
  ResetDiagram(TheDiagram());
}

TEST_F(MacroWindowTest, HeadLinesLockAndTheCloseQuestion) {
  std::ofstream(dir / "run.zmf", std::ios::binary) << "//WINDOWSIZE 10 20 300\r\n// comment\r\nx = 3 // set\r\nSOLVE\r\n";
  TMacroWindow* w = OpenMacroWindow((dir / "run.zmf").string());
  QApplication::processEvents();
  EXPECT_EQ(Text(), "// comment\nx = 3 // set\nSOLVE");
  MacroWindowGeometry g = w->Geometry();
  EXPECT_EQ(g.left, 10);
  EXPECT_EQ(g.top, 20);
  EXPECT_EQ(g.width, 300);
  EXPECT_EQ(g.height, 86);
  EXPECT_FALSE(w->Locked());
  w->resize(w->width(), w->height());
  SaveScreenshot(w, "macro_window_unlocked");

  // Locked: read-only, grey, nothing recorded; saved with both head lines.
  w->LockBClick();
  EXPECT_TRUE(w->MacroMemo->isReadOnly());
  EXPECT_FALSE(Recorder().Recording());
  Recorder().Record("NEW");
  EXPECT_EQ(Text(), "// comment\nx = 3 // set\nSOLVE");
  SaveScreenshot(w, "macro_window_locked");
  Answer(dir / "saved.zmf");
  ASSERT_TRUE(w->SaveBClick());
  g = w->Geometry();
  const std::string head = "//LOCKED\r\n//WINDOWSIZE " + std::to_string(g.left) + " " + std::to_string(g.top) + " " +
                           std::to_string(g.width) + " " + std::to_string(g.height) + "\r\n";
  EXPECT_EQ(ReadAll(dir / "saved.zmf"), head + "// comment\r\nx = 3 // set\r\nSOLVE\r\n");
  EXPECT_EQ(w->MacroFileName, (dir / "saved.zmf").string());

  // Loading it again locks the window and applies the size.
  std::ofstream(dir / "sized.zmf", std::ios::binary) << "//LOCKED\r\n//WINDOWSIZE 10 20 300 200\r\nSOLVE\r\n";
  w = OpenMacroWindow((dir / "sized.zmf").string());
  QApplication::processEvents();
  EXPECT_TRUE(w->Locked());
  EXPECT_EQ(Text(), "SOLVE");
  g = w->Geometry();
  EXPECT_EQ(g.left, 10);
  EXPECT_EQ(g.top, 20);
  EXPECT_EQ(g.width, 300);
  EXPECT_EQ(g.height, 200);

  // A changed window asks on closing and keeps its head lines in the file.
  w->LockBClick();
  EXPECT_TRUE(Recorder().Recording());
  Recorder().Record("UpdateGuesses");
  alerts.count = 0;
  CloseMacroWindow(w);
  QApplication::processEvents();
  EXPECT_EQ(alerts.count, 1);
  EXPECT_EQ(alerts.last_text, "Save macro in file " + (dir / "sized.zmf").string() + "?");
  EXPECT_EQ(ReadAll(dir / "sized.zmf"), "//WINDOWSIZE 10 20 300 200\r\nSOLVE\r\nUpdateGuesses\r\n");
  EXPECT_EQ(MacroWindow(), nullptr);
}

// QUIT played in the Macro window is logged and does nothing more: the run
// goes on and the program stays. Whatever ends the program asks about the
// changed macro first: Cancel keeps the program and the macro, Yes saves the
// macro and lets the program end.
TEST_F(MacroWindowTest, QuitInPlayKeepsTheProgramAndExitAsksAboutTheMacro) {
  Answer(dir / "quit");
  ASSERT_TRUE(Commands().Run("MakeMacro"));
  TMacroWindow* w = MacroWindow();
  ASSERT_NE(w, nullptr);
  QApplication::processEvents();
  w->MacroMemo->insertPlainText("QUIT\nLOG after quit\nx = 4");
  ASSERT_TRUE(w->MacroMemo->document()->isModified());
  alerts.count = 0;
  w->PlayBClick();
  QApplication::processEvents();
  EXPECT_EQ(ErrorState, 0) << LoadMessage(ErrorState);
  EXPECT_TRUE(frame->isVisible());
  EXPECT_FALSE(FileShell().DidMenuExit);
  EXPECT_EQ(MacroWindow(), w);
  EXPECT_EQ(alerts.count, 0) << alerts.last_text;
  EXPECT_DOUBLE_EQ(Value("X"), 4);
  const std::string log = ReadAll(dir / "ZORMacro.log");
  EXPECT_NE(log.find("Quitting\r\nafter quit\r\n"), std::string::npos) << log;
  EXPECT_FALSE(fs::exists(dir / "quit.zmf"));
  SaveScreenshot(frame.get(), "macro_window_after_quit_in_play");

  // Ending the program: Cancel at the macro's question keeps both. (The
  // document's own question, about what the run changed, is not this test's.)
  MarkDocumentSaved();
  alerts.answer = kModalCancel;
  frame->close();
  QApplication::processEvents();
  EXPECT_EQ(alerts.last_text, "Save macro in file " + (dir / "quit.zmf").string() + "?");
  EXPECT_TRUE(frame->isVisible());
  EXPECT_EQ(MacroWindow(), w);
  EXPECT_FALSE(fs::exists(dir / "quit.zmf"));
  // Yes saves the macro, and the program ends.
  alerts.answer = kModalYes;
  frame->close();
  QApplication::processEvents();
  EXPECT_FALSE(frame->isVisible());
  EXPECT_EQ(ReadAll(dir / "quit.zmf").rfind("//WINDOWSIZE ", 0), 0u) << "saved with its head line";
  EXPECT_NE(ReadAll(dir / "quit.zmf").find("QUIT\r\nLOG after quit\r\nx = 4\r\n"), std::string::npos)
      << ReadAll(dir / "quit.zmf");
  alerts.answer = 0;
}

// A macro file that a document's $INCLUDE opens in the Macro window opens
// only on a Yes and stays the document's: the title says so, Play asks before
// it runs it, and it runs under the document's rules. The user's own macro
// file stays the user's.
TEST_F(MacroWindowTest, AMacroADocumentIncludesRunsOnlyOnAYesAndUnderTheDocumentsRules) {
  struct Host : DiagramButtonHost {
    bool answer = false, open = false;
    std::vector<std::string> asked, openAsked;
    bool AskRunMacro(const std::string& path) override {
      asked.push_back(path);
      return answer;
    }
    bool AskOpenMacro(const std::string& path) override {
      openAsked.push_back(path);
      return open;
    }
  } host;
  DiagramButtonHost* heldHost = &DiagramButtons();
  InstallDiagramButtonHost(&host);
  ForgetDocumentProgramConsent();
  ForgetAllowedWriteFolders();
  alerts.write_answer = kModalNo;
  const fs::path doc = dir / "DOC", outside = dir / "OUTSIDE";
  fs::create_directories(doc);
  fs::create_directories(outside);
  std::ofstream(outside / "VICTIM.TXT") << "keep";
  std::ofstream(doc / "setup.zmf") << "SAVESOL 'IN.TXT'\nDELETE '../OUTSIDE/VICTIM.TXT'\n";
  SetWorkingFolder(doc.string());
  equations->MainEditor()->setPlainText("$INCLUDE 'setup.zmf'\nx = 1");
  ASSERT_TRUE(SaveDocument((doc / "calc.zor").string()));
  ASSERT_TRUE(ReadDocumentFile(false, (doc / "calc.zor").string()));
  // The include asks before the window opens; a No is kept for the document.
  CompileEquations(false, true);
  CompileEquations(false, true);
  ClearError();
  EXPECT_EQ(host.openAsked, std::vector<std::string>{(doc / "setup.zmf").string()});
  EXPECT_EQ(MacroWindow(), nullptr);
  ForgetDocumentProgramConsent();  // the document is opened again
  host.open = true;
  CompileEquations(false, true);
  ClearError();
  EXPECT_EQ(host.openAsked.size(), 2u);
  TMacroWindow* w = MacroWindow();
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(w->BroughtBy.has_value());
  EXPECT_EQ(*w->BroughtBy, (doc / "calc.zor").string());
  EXPECT_NE(w->windowTitle().toStdString().find("brought by calc.zor"), std::string::npos);
  EXPECT_TRUE(host.asked.empty()) << "opening it runs nothing";

  w->PlayBClick();  // No: nothing runs
  ASSERT_EQ(host.asked, std::vector<std::string>{(doc / "setup.zmf").string()});
  EXPECT_FALSE(fs::exists(doc / "IN.TXT"));
  EXPECT_FALSE(w->PlayB->isChecked());
  host.answer = true;
  w->PlayBClick();
  EXPECT_TRUE(fs::exists(doc / "IN.TXT")) << "inside the document's folder without a question";
  EXPECT_EQ(ReadAll(outside / "VICTIM.TXT"), "keep");
  EXPECT_NE(alerts.last_write_question.find("This document wants to delete"), std::string::npos);
  EXPECT_FALSE(ActiveRun().DocumentMacro);
  ClearError();
  w->PlayBClick();
  EXPECT_EQ(host.asked.size(), 2u) << "asked once per macro";

  // Saved under the name it came with, it is the document's write: a link
  // planted there is not written through.
  fs::remove(doc / "setup.zmf");
  fs::create_symlink(outside / "VICTIM.TXT", doc / "setup.zmf");
  EXPECT_FALSE(w->SaveIt(w->MacroFileName, true));
  EXPECT_NE(alerts.last_write_question.find("This document wants to write " + (outside / "VICTIM.TXT").string()),
            std::string::npos);
  EXPECT_EQ(ReadAll(outside / "VICTIM.TXT"), "keep");
  w->MacroMemo->document()->setModified(false);

  // The same file opened by the user is the user's own macro.
  std::ofstream(doc / "mine.zmf") << "DELETE '../OUTSIDE/VICTIM.TXT'\n";
  w = OpenMacroWindow((doc / "mine.zmf").string());
  EXPECT_FALSE(w->BroughtBy.has_value());
  w->PlayBClick();
  EXPECT_EQ(host.asked.size(), 2u);
  EXPECT_FALSE(fs::exists(outside / "VICTIM.TXT"));
  InstallDiagramButtonHost(heldHost);
  ForgetDocumentProgramConsent();
}

// The macro a document brought ends with that document: the next document
// opened (or New) closes its window, after its play when the macro itself
// opened the next one. The user's own macro stays open.
TEST_F(MacroWindowTest, AMacroADocumentBroughtEndsWithTheDocument) {
  struct Host : DiagramButtonHost {
    bool AskRunMacro(const std::string&) override { return true; }
    bool AskOpenMacro(const std::string&) override { return true; }
  } host;
  DiagramButtonHost* heldHost = &DiagramButtons();
  InstallDiagramButtonHost(&host);
  ForgetDocumentProgramConsent();
  const fs::path doc = dir / "DOC";
  fs::create_directories(doc);
  std::ofstream(doc / "next.txt") << "y = 2\n";
  std::ofstream(doc / "setup.zmf") << "OPEN '" << (doc / "next.txt").string() << "'\nSOLVE\n";
  std::ofstream(doc / "mine.zmf") << "SOLVE\n";
  SetWorkingFolder(doc.string());
  auto openBringing = [&]() -> TMacroWindow* {
    equations->MainEditor()->setPlainText("$INCLUDE 'setup.zmf'\nx = 1");
    EXPECT_TRUE(SaveDocument((doc / "calc.zor").string()));
    EXPECT_TRUE(ReadDocumentFile(false, (doc / "calc.zor").string()));
    ForgetDocumentProgramConsent();
    CompileEquations(false, true);
    ClearError();
    TMacroWindow* w = MacroWindow();
    EXPECT_TRUE(w != nullptr && w->BroughtBy.has_value());
    return w;
  };

  ASSERT_NE(openBringing(), nullptr);
  ASSERT_TRUE(ReadDocumentFile(false, (doc / "next.txt").string()));
  QApplication::processEvents();
  EXPECT_EQ(MacroWindow(), nullptr) << "Open ends the macro the last document brought";

  // Playing, the macro opens the next document itself: it runs to its end,
  // then its window closes.
  TMacroWindow* w = openBringing();
  ASSERT_NE(w, nullptr);
  QPointer<TMacroWindow> alive(w);
  w->PlayBClick();
  QApplication::processEvents();
  EXPECT_EQ(Value("y"), 2) << "the macro ran to its SOLVE";
  EXPECT_EQ(MacroWindow(), nullptr);
  EXPECT_TRUE(alive.isNull());

  // The user's own macro is no document's.
  w = OpenMacroWindow((doc / "mine.zmf").string());
  ASSERT_TRUE(ReadDocumentFile(false, (doc / "next.txt").string()));
  QApplication::processEvents();
  EXPECT_EQ(MacroWindow(), w);
  InstallDiagramButtonHost(heldHost);
  ForgetDocumentProgramConsent();
}

// ---- The command socket ----

class CommandSocketTest : public MacroWindowTest {
 protected:
  void SetUp() override {
    MacroWindowTest::SetUp();
    runtime = dir / "run";
    fs::create_directories(runtime);
    held = std::getenv("XDG_RUNTIME_DIR") ? std::getenv("XDG_RUNTIME_DIR") : "";
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    Commands().Add({"Exit", "Exit", "", {}, [this] { ++exits; }});
  }
  void TearDown() override {
    if (held.empty()) unsetenv("XDG_RUNTIME_DIR");
    else setenv("XDG_RUNTIME_DIR", held.c_str(), 1);
    MacroWindowTest::TearDown();
  }
  // Sends from another thread while this one serves.
  int Send(const std::string& text) {
    std::atomic<int> status{-1};
    std::thread client([&] { status = SendCommand(text, 1); });
    while (status < 0) QApplication::processEvents(QEventLoop::AllEvents, 10);
    client.join();
    return status;
  }
  fs::path runtime;
  std::string held;
  int exits = 0;
};

TEST_F(CommandSocketTest, CommandsOverTheSocketAndItsPermissions) {
  EXPECT_EQ(SendCommand("SOLVE", 1), 2) << "nobody listens yet";
  CommandSocket socket;
  ASSERT_TRUE(socket.Listen(CommandSocketPath(1))) << socket.Problem();
  struct stat st{};
  ASSERT_EQ(stat((runtime / "zor").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(stat((runtime / "zor" / "zor.sock").c_str(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // A second program cannot take the socket over.
  CommandSocket second;
  EXPECT_FALSE(second.Listen(CommandSocketPath(1)));

  EXPECT_EQ(Send("[x=3; y=x*2]"), 0);
  EXPECT_EQ(Value("X"), 3);
  EXPECT_EQ(Value("Y"), 6);
  EXPECT_EQ(Send("[x=undefined_var+1]"), 1);
  EXPECT_EQ(Send("HELLO"), 1);
  EXPECT_EQ(Send(std::string(kMaxCommandBytes + 10, 'x')), 1);
  // While a box waits for the user nothing is served inside its loop.
  {
    QMessageBox box(QMessageBox::Question, "ZOR", "Save?", QMessageBox::Yes | QMessageBox::No);
    box.setWindowModality(Qt::ApplicationModal);
    box.show();
    EXPECT_EQ(Send("[x=9]"), 1);
    EXPECT_EQ(Value("X"), 3);
  }
  EXPECT_EQ(exits, 0);
  EXPECT_EQ(Send("quit"), 0);
  (void)QTest::qWaitFor([this] { return exits > 0; }, 10000);
  EXPECT_EQ(exits, 1) << "QUIT runs the Exit command after its reply";
}

// A macro whose Solve fails stops there, whichever way it is run: nothing
// after it runs or writes, and what the user is shown names the line.
TEST_F(CommandSocketTest, AFailedSolveStopsTheMacroEveryWayItIsRun) {
  CommandSocket socket;
  ASSERT_TRUE(socket.Listen(CommandSocketPath(1))) << socket.Problem();
  InstallProgramDiagramButtons(frame.get());
  // The loop before it is rewritten into more lines: the line named is the
  // one the user wrote.
  std::ofstream(dir / "run.zmf") << "REPEAT\nn = 1\nUNTIL n = 1\nm_h = 3.5\nSolve\nEXPORT 'out.csv' y\nafter = 1\n";
  const std::string run = (dir / "run.zmf").string();
  std::string sunk;
  const std::vector<std::pair<std::string, std::function<void()>>> ways = {
      {"Play",
       [&] {
         TMacroWindow* w = OpenMacroWindow(run);
         QApplication::processEvents();
         w->PlayBClick();
         EXPECT_EQ(w->MacroMemo->textCursor().selectedText().toStdString(), "Solve");
         w->MacroMemo->document()->setModified(false);
         CloseMacroWindow(w);
         QApplication::processEvents();
       }},
      {"Diagram button",
       [&] {
         QTimer::singleShot(0, [] {
           for (QWidget* top : QApplication::topLevelWidgets())
             if (auto* box = qobject_cast<QMessageBox*>(top); box && box->objectName() == "AllowMacro")
               box->button(QMessageBox::Yes)->click();
         });
         RunLinkedMacro(run, DiagramButtons());
       }},
      {"console",
       [&] {
         SetMacroUnattended(true);
         SetUnattendedMacroErrorSink([&](const std::string& t) { sunk = t; });
         RunMacro(run);
         SetUnattendedMacroErrorSink(nullptr);
         SetMacroUnattended(false);
       }},
      {"socket", [&] { EXPECT_EQ(Send("PLAY " + run), 1); }},
  };
  for (const auto& [name, play] : ways) {
    SCOPED_TRACE(name);
    equations->MainEditor()->setPlainText("m_h = 3.0\ny = 2*m_h");
    ClearError();
    alerts.last_text.clear();
    sunk.clear();
    fs::remove(dir / "out.csv");
    play();
    EXPECT_FALSE(fs::exists(dir / "out.csv"));
    EXPECT_EQ(VariableIndexByName(MainBlock(), "AFTER"), 0);
    const std::string log = ReadAll(dir / "ZORMacro.log");
    EXPECT_NE(log.find("*** Error *** The value of variable m_h has been previously set."), std::string::npos) << log;
    EXPECT_NE(log.find("line 5: Solve"), std::string::npos) << log;
    const std::string shown = name == "console" ? sunk : alerts.last_text;
    if (name != "socket") {
      EXPECT_NE(shown.find("previously set"), std::string::npos) << shown;
      EXPECT_NE(shown.find("line 5: Solve"), std::string::npos) << shown;
    }
  }
  UninstallProgramDiagramButtons();
}

// Values a macro set before OPEN apply to the document it opens while the
// macro runs, played in the Macro window as on the console: a name the
// document uses without a value of its own takes the macro's, a name it does
// not use comes along, and one its equations set keeps the document's.
TEST_F(MacroWindowTest, ValuesSetBeforeOpenApplyToTheOpenedDocumentEveryWayItIsRun) {
  std::ofstream(dir / "sqw.txt") << "y = x^2\nz = W*2\n";
  std::ofstream(dir / "own.txt") << "W = 5\nu = W*2\n";
  std::ofstream(dir / "run.zmf") << "W = 7\nQ = 4\nOPEN sqw.txt\nx = 3\nSOLVE\nV = W + Q\n"
                                    "EXPORT 'first.csv' y, z, V\nOPEN own.txt\nSOLVE\nEXPORT 'second.csv' u, W\n";
  const std::string run = (dir / "run.zmf").string();
  const std::vector<std::pair<std::string, std::function<void()>>> ways = {
      {"Play",
       [&] {
         TMacroWindow* w = OpenMacroWindow(run);
         QApplication::processEvents();
         w->PlayBClick();
         w->MacroMemo->document()->setModified(false);
         CloseMacroWindow(w);
         QApplication::processEvents();
       }},
      {"console",
       [&] {
         SetMacroUnattended(true);
         RunMacro(run);
         SetMacroUnattended(false);
       }},
  };
  for (const auto& [name, play] : ways) {
    SCOPED_TRACE(name);
    // Each way starts on an empty document with nothing of the user's unsaved.
    equations->MainEditor()->setPlainText("");
    MarkDocumentSaved();
    ClearError();
    alerts.last_text.clear();
    fs::remove(dir / "first.csv");
    fs::remove(dir / "second.csv");
    play();
    EXPECT_EQ(ErrorState, 0) << LoadMessage(ErrorState) << " " << alerts.last_text;
    EXPECT_EQ(ReadAll(dir / "first.csv"), "9.00000000E+00,1.40000000E+01,1.10000000E+01\n");
    EXPECT_EQ(ReadAll(dir / "second.csv"), "1.00000000E+01,5.00000000E+00\n");
  }
}

// ---- Runs nobody watches, and one macro every way it is run ----

// The windowed program's own screen: its message boxes, its file dialogs and
// the table windows with their dialogs, as the program installs them. A
// watchdog closes a modal dialog still open after two seconds and notes its
// title: a run that needed it has waited on a dialog.
class ProgramScreenTest : public CommandSocketTest {
 protected:
  void SetUp() override {
    CommandSocketTest::SetUp();
    InstallQtHosts();
    realFiles.Parent = frame.get();
    InstallFileDialogHost(&realFiles);
    AttachTableWindows(frame.get());
    QObject::connect(&watchdog, &QTimer::timeout, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      if (modal == nullptr) {
        openSince.invalidate();
        return;
      }
      if (!openSince.isValid()) {
        openSince.start();
      } else if (openSince.elapsed() > 2000) {
        waitedOn.push_back(modal->windowTitle().toStdString());
        if (auto* d = qobject_cast<QDialog*>(modal)) d->reject();
        else modal->close();
        openSince.invalidate();
      }
    });
    watchdog.start(100);
  }
  void TearDown() override {
    watchdog.stop();
    DetachTableWindows();
    InstallTextQueryHost(nullptr);
    InstallProgressHost(nullptr);
    InstallWarningHost(nullptr);
    InstallKeyStateHost(nullptr);
    InstallClipboardHost(nullptr);
    InstallCompilingView(nullptr);
    InstallDescriptorWatchHost(nullptr);
    CommandSocketTest::TearDown();
  }
  QtFileDialogHost realFiles;
  QTimer watchdog;
  QElapsedTimer openSince;
  std::vector<std::string> waitedOn;
};

// Every question a reader of a file can ask a run gets the answer the
// console gives, on the program's own screen, whether the socket's PLAY or
// the command line started the run: an answer, never a wait, and no dialog
// opened to be closed again.
TEST_F(ProgramScreenTest, AnUnattendedRunNeverWaitsOnAReadersDialog) {
  CommandSocket socket;
  ASSERT_TRUE(socket.Listen(CommandSocketPath(1))) << socket.Problem();
  std::ofstream(dir / "head.txt") << "T\tP\n1\t2\n3\t4\n5\t6\n";
  std::ofstream(dir / "row2.txt") << "1\t2\nabc\t4\n";
  std::ofstream(dir / "inc.txt") << "$INCLUDE gone.txt\ny = 2\n";
  std::ofstream(dir / "openlk.txt") << "$OPENLOOKUP 'gone.txt' L\ny = 2\n";
  std::ofstream(dir / "lkdoc.txt") << "$OPENLOOKUP 'head.txt' L\ny = 2\n";
  const struct {
    const char* reader;
    const char* macro;
    const char* logged;  // in the macro log
  } cases[] = {
      {"lookup file with a header line", "OPENLOOKUP 'head.txt' L", "has been aborted"},
      {"lookup file with text in its second row", "OPENLOOKUP 'row2.txt' L", "has been aborted"},
      {"lookup file that is not there", "OPENLOOKUP 'gone.txt' L", "gone.txt"},
      {"document including a file that is not there", "OPEN inc.txt\nSOLVE", "gone.txt"},
      {"document opening a lookup file that is not there", "OPEN openlk.txt\nSOLVE", "gone.txt"},
      {"document opening a lookup file with a header line", "OPEN lkdoc.txt\nSOLVE", "has been aborted"},
  };
  const fs::path run = dir / "run.zmf";
  for (const auto& c : cases) {
    std::ofstream(run) << c.macro << "\nafter = 1\n";
    for (const char* way : {"socket", "command line"}) {
      SCOPED_TRACE(std::string(c.reader) + ", " + way);
      equations->MainEditor()->setPlainText("");
      MarkDocumentSaved();
      ClearError();
      QElapsedTimer took;
      took.start();
      if (std::string(way) == "socket") {
        EXPECT_EQ(Send("PLAY " + run.string()), 1);
      } else {
        SetMacroUnattended(true);
        RunMacro(run.string());
        SetMacroUnattended(false);
        EXPECT_GT(ErrorState, 0);
      }
      EXPECT_LT(took.elapsed(), 2000);
      EXPECT_TRUE(waitedOn.empty()) << waitedOn.front();
      waitedOn.clear();
      EXPECT_EQ(VariableIndexByName(MainBlock(), "AFTER"), 0) << "the run stops at the reader's failure";
      const std::string log = ReadAll(dir / "ZORMacro.log");
      EXPECT_NE(log.find(c.logged), std::string::npos) << log;
      EXPECT_EQ(log.find("closed as cancelled"), std::string::npos) << log;
    }
  }
  // A dialog no reader's own answer spares is closed all the same.
  {
    const SentCommandScope sent;  // nobody at the screen
    QDialog d(frame.get());
    d.setWindowTitle("Some Question");
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(d.exec(), QDialog::Rejected);
    EXPECT_LT(t.elapsed(), 1000);
  }
  EXPECT_TRUE(waitedOn.empty());
}

// One macro, run the four ways a macro runs (the console program, the
// socket's PLAY, the command line, the Macro window's Play), writes the same
// files: its named plot is found by name, and its PRINT goes to a PDF file of
// the macro's own name, never into the file an earlier macro printed to.
TEST_F(ProgramScreenTest, OneMacroWritesTheSameFilesEveryWayItIsRun) {
  CommandSocket socket;
  ASSERT_TRUE(socket.Listen(CommandSocketPath(1))) << socket.Problem();
  InstallQtPlotPictures();
  InstallProgramMacroPrinting();
  SharedPrinter().setOutputFormat(QPrinter::PdfFormat);
  SharedPrinter().setOutputFileName(QString());
  const std::string macro =
      "OPEN decay.txt\n"
      "NEWTABLE 'Decay' 11 t y\n"
      "ALTERVAL 'Decay' t ROWS=1..11 FIRST=0 LAST=10\n"
      "SOLVETABLE 'Decay' ROWS=1..11\n"
      "SAVETABLE 'Decay' 'decay.csv'\n"
      "NEWPLOT NAME='Decay' TABLE='Decay' X=t Y=y\n"
      "ADDPLOTTEXT 'Decay' 0.5 0.8 'y = exp(-t/2)' 14\n"
      "SAVEPLOT 'Decay' 'decay.png'\n"
      "PRINT PLOT1\n";
  const std::string cli = std::string(ZOR_SCREENSHOT_DIR) + "/../bin/zor-cli";
  const std::vector<std::pair<std::string, std::function<void(const fs::path&)>>> ways = {
      {"console",
       [&](const fs::path& m) {
         if (fs::exists(cli)) EXPECT_EQ(std::system((cli + " macro '" + m.string() + "' 2>&1").c_str()), 0);
         else fs::remove(m);  // not built: this way is left out
       }},
      {"socket", [&](const fs::path& m) { EXPECT_EQ(Send("PLAY " + m.string()), 0); }},
      {"command line",
       [&](const fs::path& m) {
         SetMacroUnattended(true);
         RunMacro(m.string());
         SetMacroUnattended(false);
         EXPECT_EQ(ErrorState, 0) << LoadMessage(ErrorState);
       }},
      {"Play",
       [&](const fs::path& m) {
         TMacroWindow* w = OpenMacroWindow(m.string());
         QApplication::processEvents();
         w->PlayBClick();
         EXPECT_EQ(ErrorState, 0) << LoadMessage(ErrorState) << " " << alerts.last_text;
         w->MacroMemo->document()->setModified(false);
         CloseMacroWindow(w);
         QApplication::processEvents();
       }},
  };
  std::string firstCsv;
  for (const auto& [way, run] : ways) {
    SCOPED_TRACE(way);
    const fs::path folder = dir / (way == "command line" ? "line" : way);
    fs::create_directories(folder);
    std::ofstream(folder / "decay.txt") << "y = exp(-t/2)\n";
    const std::string name = way == "command line" ? "line" : way;
    std::ofstream(folder / (name + ".zmf")) << macro;
    equations->MainEditor()->setPlainText("");
    MarkDocumentSaved();
    ClearError();
    run(folder / (name + ".zmf"));
    if (!fs::exists(folder / (name + ".zmf"))) continue;
    const std::string log = ReadAll(folder / "ZORMacro.log");
    EXPECT_EQ(log.find("*** Error"), std::string::npos) << log;
    const std::string csv = ReadAll(folder / "decay.csv");
    EXPECT_NE(csv.find("10,0.006738"), std::string::npos) << csv;
    if (firstCsv.empty()) firstCsv = csv;
    EXPECT_EQ(csv, firstCsv);
    EXPECT_EQ(ReadAll(folder / "decay.png").substr(1, 3), "PNG");
    EXPECT_EQ(ReadAll(folder / (name + ".pdf")).substr(0, 5), "%PDF-");
    EXPECT_FALSE(fs::exists(folder / "MACROWINDOW.pdf"));
    EXPECT_FALSE(fs::exists(folder / "ZORMacro.pdf"));
  }
  // A second macro played in the same folder prints into its own file.
  const fs::path play = dir / "Play";
  const std::string first = ReadAll(play / "Play.pdf");
  std::ofstream(play / "second.zmf") << "PRINT PLOT1\n";
  TMacroWindow* w = OpenMacroWindow((play / "second.zmf").string());
  QApplication::processEvents();
  w->PlayBClick();
  w->MacroMemo->document()->setModified(false);
  CloseMacroWindow(w);
  QApplication::processEvents();
  EXPECT_EQ(ReadAll(play / "second.pdf").substr(0, 5), "%PDF-");
  EXPECT_EQ(ReadAll(play / "Play.pdf"), first);
  InstallMacroPrintService(nullptr);
}

// A long run in the window frees what each statement let go of as it goes:
// a table window made and deleted two hundred times leaves the program's
// widgets as ten times do, while the run still goes on (the run goes on
// inside one event of the loop, as a click on Play starts it).
TEST_F(ProgramScreenTest, LookupTablesMadeAndDeletedByAMacroAreFreedAsItRuns) {
  auto grown = [&](int cycles) {
    std::ofstream(dir / "cycles.zmf") << "N = 0\n"
                                         "10: NEWLOOKUP 'L' ROWS=100 COLS=3\n"
                                         "DELETELOOKUP 'L'\n"
                                         "N = N + 1\n"
                                         "IF N < "
                                      << cycles << " THEN GOTO 10\n"
                                                   "DONE = 1\n";
    TMacroWindow* w = OpenMacroWindow((dir / "cycles.zmf").string());
    QApplication::processEvents();
    qsizetype before = -1, after = -1;
    QTimer::singleShot(0, [&] {
      before = QApplication::allWidgets().size();
      w->PlayBClick();
      after = QApplication::allWidgets().size();
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return after >= 0; }, 120000));
    EXPECT_EQ(Value("N"), cycles);
    w->MacroMemo->document()->setModified(false);
    CloseMacroWindow(w);
    QApplication::processEvents();
    return after - before;
  };
  const qsizetype ten = grown(10);
  const qsizetype many = grown(200);
  EXPECT_LE(many, ten + 2) << "ten cycles: +" << ten << " widgets";
}

TEST_F(CommandSocketTest, AnotherUserIsDisconnectedWithoutAReply) {
  if (getuid() != 0) GTEST_SKIP() << "needs root to run a client as another user";
  CommandSocket server;
  const std::string path = CommandSocketPath(1);
  ASSERT_TRUE(server.Listen(path)) << server.Problem();
  // Open the way for the test's client, so that only the peer check stands.
  chmod(dir.c_str(), 0755);
  chmod(runtime.c_str(), 0755);
  chmod((runtime / "zor").c_str(), 0755);
  chmod(path.c_str(), 0777);
  // The address is made before the fork: the child of a threaded process
  // keeps to plain system calls.
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
  const pid_t child = fork();
  if (child == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) _exit(4);
    // The server may cut the connection off before the command is sent:
    // the send then fails (without SIGPIPE) and the read below sees the end.
    (void)!send(fd, "[x=5]\n", 6, MSG_NOSIGNAL);
    char c = 0;
    const ssize_t n = read(fd, &c, 1);
    _exit(n <= 0 ? 0 : 5);  // closed (or reset) without a byte of reply
  }
  ASSERT_GT(child, 0);
  int status = -1;
  pid_t waited = 0;
  while ((waited = waitpid(child, &status, WNOHANG)) == 0) QApplication::processEvents(QEventLoop::AllEvents, 10);
  ASSERT_EQ(waited, child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(server.Refused(), 1);
  EXPECT_EQ(VariableIndexByName(MainBlock(), "X"), 0);
}

}  // namespace
}  // namespace zor
