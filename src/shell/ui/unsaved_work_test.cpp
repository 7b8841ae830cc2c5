// The user's work in the whole windowed program: a typed edit survives a
// received document's Diagram macro and the user's own Macro window macro
// that empty or replace the document (the save question comes first, and
// Exit asks after them), and a macro a document brought neither records the
// user's actions nor is saved over without the user's deliberate Yes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <QApplication>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/document_state.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/paths.h"
#include "diagram/buttons.h"
#include "documents/doc_io.h"
#include "equations/driver.h"
#include "macros/ui/macro_window.h"
#include "shell/file_commands.h"
#include "shell/ui/windowed_program_test_fixture.h"

namespace zor {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Every message kept; the save question answered as scripted.
struct SaveAlerts : HeadlessAlertHost {
  int ShowMessage(const std::string& text, int kind, int help) override {
    texts.push_back(text);
    return HeadlessAlertHost::ShowMessage(text, kind, help);
  }
  int AskToSaveChanges(const std::string& question) override {
    questions.push_back(question);
    return saveAnswer;
  }
  std::vector<std::string> texts, questions;
  int saveAnswer = kModalCancel;
};

class UnsavedWorkTest : public testing_support::WindowedProgramTest {
 protected:
  void SetUp() override {
    WindowedProgramTest::SetUp();
    if (HasFatalFailure()) return;
    InstallAlertHost(&save);
    dir = fs::path(::testing::TempDir()) / ("zor_unsaved_work_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "sender");
    fs::create_directories(dir / "b");
    std::ofstream(dir / "b" / "b.txt") << "x = 1\n";
    std::ofstream(dir / "sender" / "other.txt") << "z = 3\n";
    SetWorkingFolder((dir / "sender").string());
  }
  void TearDown() override {
    if (TMacroWindow* w = MacroWindow()) {
      w->MacroMemo->document()->setModified(false);
      CloseMacroWindow(w);
    }
    QApplication::processEvents();
    SetWorkingFolder("");
    ClearSearchFolders();
    fs::remove_all(dir);
    WindowedProgramTest::TearDown();
  }
  // Clicks Yes on the document's question (the named box) whenever it shows.
  void AgreeTo(QTimer& timer, const char* box) {
    QObject::connect(&timer, &QTimer::timeout, [box] {
      if (auto* b = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); b && b->objectName() == box)
        b->button(QMessageBox::Yes)->click();
    });
    timer.start(20);
  }
  // The user's b.txt, opened with File > Open and then typed into.
  void TypeIntoB() {
    ASSERT_TRUE(OpenFileName((dir / "b" / "b.txt").string()));
    SetText("x = 1\ny = 2\n");
    ASSERT_FALSE(DocumentSaved());
    save.questions.clear();
  }
  std::string Equations() { return screen->Equations().MainEditor()->toPlainText().toStdString(); }

  SaveAlerts save;
  fs::path dir;
};

// The Equations text without the line end its last line may keep.
std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

TEST_F(UnsavedWorkTest, ADiagramMacroAndTheMacroWindowAskBeforeTheTypedEditGoes) {
  const std::string question = "File " + (dir / "b" / "b.txt").string() + " has changed.  Save?";
  for (const char* statement : {"NEW", "OPEN 'other.txt'"}) {
    SCOPED_TRACE(statement);
    // A received document's Diagram link runs its macro on the user's Yes.
    std::ofstream(dir / "sender" / "RUN.ZMF") << statement << "\n";
    TypeIntoB();
    save.saveAnswer = kModalCancel;
    {
      QTimer yes;
      AgreeTo(yes, "AllowMacro");
      RunLinkedMacro((dir / "sender" / "RUN.ZMF").string(), DiagramButtons());
    }
    ASSERT_EQ(save.questions, std::vector<std::string>{question});
    EXPECT_EQ(Trimmed(Equations()), "x = 1\ny = 2") << "Cancel keeps the typed edit";
    EXPECT_FALSE(DocumentSaved());
    // Exit still knows the work is unsaved.
    EXPECT_FALSE(Exit1Click());
    EXPECT_EQ(save.questions.size(), 2u);

    // The user's own macro, played from the Macro window, asks the same; No
    // lets it go on.
    std::ofstream(dir / "sender" / "mine.zmf") << statement << "\n";
    TMacroWindow* w = OpenMacroWindow((dir / "sender" / "mine.zmf").string());
    ASSERT_NE(w, nullptr);
    save.saveAnswer = kModalNo;
    w->PlayBClick();
    QApplication::processEvents();
    EXPECT_EQ(save.questions.size(), 3u);
    EXPECT_EQ(Trimmed(Equations()), std::string(statement) == "NEW" ? "" : "z = 3");
    EXPECT_EQ(ReadAll(dir / "b" / "b.txt"), "x = 1\n") << "No discards without writing";
    w->MacroMemo->document()->setModified(false);
    CloseMacroWindow(w);
    QApplication::processEvents();
  }
}

TEST_F(UnsavedWorkTest, AMacroADocumentBroughtIsNoRecordingTarget) {
  const fs::path setup = dir / "sender" / "setup.zmf";
  std::ofstream(setup) << "SOLVE\n";
  const std::string sent = ReadAll(setup);
  QTimer yes;
  AgreeTo(yes, "AllowMacroWindow");
  SetText("$INCLUDE 'setup.zmf'\nq = 1\n");
  ASSERT_TRUE(SaveDocument((dir / "sender" / "calc.zor").string()));
  ASSERT_TRUE(OpenFileName((dir / "sender" / "calc.zor").string()));
  QApplication::processEvents();
  TMacroWindow* w = MacroWindow();
  ASSERT_TRUE(w != nullptr && w->BroughtBy.has_value());

  // The user opens their own b.txt: nothing goes into the sender's macro,
  // and nothing asks to save it.
  save.texts.clear();
  ASSERT_TRUE(OpenFileName((dir / "b" / "b.txt").string()));
  QApplication::processEvents();
  EXPECT_EQ(ReadAll(setup), sent);
  for (const std::string& t : save.texts) EXPECT_EQ(t.find("Save macro"), std::string::npos) << t;

  // Changed by the user, the sender's macro is saved only on a deliberate
  // Yes: the question's default is No.
  ASSERT_TRUE(OpenFileName((dir / "sender" / "calc.zor").string()));
  QApplication::processEvents();
  w = MacroWindow();
  ASSERT_TRUE(w != nullptr && w->BroughtBy.has_value());
  w->MacroMemo->appendPlainText("DELETE 'x'");
  bool asked = false, defaultNo = false;
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&] {
    if (auto* b = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        b && b->objectName() == "SaveBroughtMacro") {
      asked = true;
      defaultNo = b->defaultButton() == b->button(QMessageBox::No);
      b->defaultButton()->click();
    }
  });
  answer.start(20);
  CloseMacroWindow(w);
  QApplication::processEvents();
  answer.stop();
  EXPECT_TRUE(asked);
  EXPECT_TRUE(defaultNo);
  EXPECT_EQ(ReadAll(setup), sent);
}

}  // namespace
}  // namespace zor
