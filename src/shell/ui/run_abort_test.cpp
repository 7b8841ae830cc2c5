// Long work in the windowed program as a user stops it: Escape ends every
// long run (a macro a Diagram link started, however it loops, a Solve, the
// tables and Min/Max a macro runs) with the cancel message, and Exit during
// a run stops the run first and then asks about the unsaved document.
#include <gtest/gtest.h>

#include <unistd.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <memory>

#include "app/commands.h"
#include "app/shell_state.h"
#include "core/abort.h"
#include "core/document_state.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/message_ids.h"
#include "core/paths.h"
#include "diagram/buttons.h"
#include "macros/macro_engine.h"
#include "shell/program.h"
#include "shell/ui/key_filter.h"
#include "shell/ui/main_frame.h"
#include "shell/ui/program_screen.h"
#include "windows/equations/ui/equations_window.h"

namespace zor {
namespace {

namespace fs = std::filesystem;

// A routine that runs for hours: only a cancel ends a run that calls it.
const char* kSlow =
    "FUNCTION slow(x)\n  i := 0\n  REPEAT\n    i := i + 1\n  UNTIL (i > 1e12)\n  slow := x + i\nEND\n";

// Answers every message at once and keeps what was asked; the save
// question is answered Cancel.
struct RecordingAlerts : AlertHost {
  int ShowMessage(const std::string& text, int kind, int) override {
    texts.push_back(text);
    if (kind == kAlertInformationYesNoCancel) {
      saveQuestions.push_back(text);
      askedDuringRun = askedDuringRun || CancellableRunActive() || MacroRunActive();
      return kModalCancel;
    }
    return kModalOk;
  }
  std::vector<std::string> texts, saveQuestions;
  bool askedDuringRun = false;
};

class RunAbortTest : public ::testing::Test {
 protected:
  void SetUp() override {
    screen = std::make_unique<WindowedScreen>("ZOR");
    ProgramSetup setup;
    setup.Screen = screen.get();
    StartProgram(setup);
    InstallAlertHost(&alerts);
    // The program's key filter, as the program's start installs it.
    qApp->installEventFilter(&keys);
    screen->Frame().resize(1000, 700);
    screen->Frame().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen->Frame()));
    dir = fs::path(::testing::TempDir()) / ("zor_run_abort_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    SetWorkingFolder(dir.string());
  }
  void TearDown() override {
    qApp->removeEventFilter(&keys);
    FileShell().ExitAfterRun = false;
    InstallAlertHost(nullptr);
    screen.reset();
    ResetProgramState();
    SetWorkingFolder("");
    fs::remove_all(dir);
  }
  // A Diagram link runs the macro text, after the user's Yes to the
  // document's question.
  void RunFromDiagramLink(const std::string& macro) {
    std::ofstream(dir / "RUN.ZMF") << macro;
    QTimer yes;
    QObject::connect(&yes, &QTimer::timeout, [] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
        if (box->objectName() == "AllowMacro") box->button(QMessageBox::Yes)->click();
    });
    yes.start(20);
    RunLinkedMacro((dir / "RUN.ZMF").string(), DiagramButtons());
  }
  // Runs `start` while `act` fires every 300 ms (the user's key); a run that
  // has not ended after 30 s is ended by force and reported.
  bool StopsWhile(const std::function<void()>& start, const std::function<void()>& act) {
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
      if (QApplication::activeModalWidget() == nullptr) act();
    });
    user.start(300);
    bool forced = false;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
      forced = true;
      RequestMacroStop();
      RequestRunEnd();
    });
    guard.start(30000);
    start();
    user.stop();
    guard.stop();
    return !forced;
  }
  void PressEscape() {
    QWidget* to = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : &screen->Frame();
    QTest::keyClick(to, Qt::Key_Escape);
  }

  std::unique_ptr<WindowedScreen> screen;
  RecordingAlerts alerts;
  ShellKeyFilter keys;
  fs::path dir;
};

TEST_F(RunAbortTest, EscapeEndsEveryLongRunWithTheCancelMessage) {
  struct Case {
    const char* name;
    std::string equations;
    std::string macro;  // run from a Diagram link; empty: the Solve command
  };
  const std::string table = "NEWTABLE 'T' 3 X Y\nALTERVAL 'T' X ROWS=1..3 FIRST=0 LAST=2\n";
  const Case cases[] = {
      {"a GOTO loop", "", "10: X = 1\nGOTO 10\n"},
      {"a loop that ONERROR keeps going", "", "ONERROR GOTO 10\nX = 0\n10: X = X + 1\nGOTO 10\n"},
      {"a macro's SOLVE", std::string(kSlow) + "y = slow(2)\n", "SOLVE\nLOG 'after'\n"},
      {"a macro's Solve Table", std::string(kSlow) + "y = slow(x)\n", table + "SOLVETABLE 'T'\n"},
      {"a macro's Min/Max", std::string(kSlow) + "y = slow(x)\n", "VARINFO X LOWER=-10 UPPER=10\nMINIMIZE Y X\n"},
      {"the Solve command on a long integral", "y = Integral(t, t, 0, 1, 1e-12)\n", ""},
  };
  for (const Case& c : cases) {
    Editor().SetText(c.equations);
    MarkDocumentSaved();
    ClearError();
    int escapes = 0;
    const bool stopped = StopsWhile(
        [&] {
          if (c.macro.empty()) Commands().Run("Solve");
          else RunFromDiagramLink(c.macro);
        },
        [&] { PressEscape(); ++escapes; });
    EXPECT_TRUE(stopped) << c.name;
    if (c.macro.empty()) {
      ASSERT_FALSE(alerts.texts.empty()) << c.name << " error " << ErrorState << " " << escapes;
      EXPECT_EQ(alerts.texts.back(), LoadMessage(kMsgCancelled)) << c.name;
    } else {
      EXPECT_EQ(ErrorState, kMsgCancelled) << c.name << ": " << LoadMessage(ErrorState);
    }
    EXPECT_FALSE(CancelRequested()) << c.name;
    QApplication::processEvents();
  }
}

// A typed edit, a Diagram link's endless macro (or a long Solve), then
// Ctrl+Q: the run stops, and only after it the usual question about the
// changed document comes; Cancel keeps the program and the edit.
TEST_F(RunAbortTest, ExitDuringARunStopsItAndThenAsksAboutTheUnsavedDocument) {
  for (const bool macro : {true, false}) {
    alerts.saveQuestions.clear();
    alerts.askedDuringRun = false;
    Editor().SetText(macro ? "" : "y = Integral(t, t, 0, 1, 1e-12)\n");
    MarkDocumentSaved();
    EquationsEditor* editor = screen->Equations().MainEditor();
    editor->setFocus();
    editor->moveCursor(QTextCursor::End);
    QTest::keyClicks(editor, "{my edit}");
    QApplication::processEvents();
    ASSERT_FALSE(DocumentSaved());
    ClearError();
    const bool stopped = StopsWhile(
        [&] {
          if (macro) RunFromDiagramLink("10: X = 1\nGOTO 10\n");
          else Commands().Run("Solve");
        },
        [&] {
          if (!FileShell().ExitAfterRun) screen->Frame().Action("Exit")->trigger();
        });
    EXPECT_TRUE(stopped) << macro;
    // Nothing was asked or hidden while the run went on.
    EXPECT_TRUE(alerts.saveQuestions.empty()) << macro;
    EXPECT_TRUE(screen->Frame().isVisible()) << macro;
    EXPECT_TRUE(QTest::qWaitFor([&] { return !alerts.saveQuestions.empty(); }, 30000)) << macro;
    EXPECT_FALSE(alerts.askedDuringRun) << macro;
    ASSERT_EQ(alerts.saveQuestions.size(), 1u) << macro;
    // Cancel: the program and the typed edit stay.
    QApplication::processEvents();
    EXPECT_TRUE(screen->Frame().isVisible()) << macro;
    EXPECT_FALSE(FileShell().ExitAfterRun) << macro;
    EXPECT_NE(Editor().Text().find("{my edit}"), std::string::npos) << macro;
    EXPECT_FALSE(DocumentSaved()) << macro;
  }
}

}  // namespace
}  // namespace zor
