// Nothing of the user's work is discarded without asking, whatever empties or
// replaces the document: every macro statement that does (NEW, OPEN, QUIT),
// from the user's own macro and from a document's Diagram macro, with every
// answer (Yes saves, No discards, Cancel keeps the edit and stops the macro,
// nobody to ask keeps it and stops the macro with its reason); the command
// socket's RUN; and what a run changed itself, which it may discard.
#include <gtest/gtest.h>

#include <unistd.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/child_windows.h"
#include "app/commands.h"
#include "app/discard_guard.h"
#include "core/document_state.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/macro_recorder.h"
#include "core/model.h"
#include "core/paths.h"
#include "core/run_context.h"
#include "documents/doc_model.h"
#include "macros/command_server.h"
#include "macros/macro_engine.h"
#include "shell/file_commands.h"
#include "shell/program.h"

namespace zor {
namespace {

namespace fs = std::filesystem;

// The save question answered from a script: an answer of 0 stands for
// nobody at the screen (a console), as the default host answers.
class ScriptedSaveAlerts : public HeadlessAlertHost {
 public:
  int AskToSaveChanges(const std::string& question) override {
    questions.push_back(question);
    const int a = answers.empty() ? 0 : answers.front();
    if (!answers.empty()) answers.pop_front();
    return a;
  }
  std::deque<int> answers;
  std::vector<std::string> questions;
};

std::string ReadAll(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class DiscardGuardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ProgramSetup setup;
    setup.Engine.Hosts.Editor = &editor;
    setup.Engine.Hosts.Alerts = &alerts;
    StartProgram(setup);
    InstallFileDialogHost(&dialogs);
    windows.Create(kSlotEquations, "Equations");
    windows.Create(kSlotSolution, "Solution");
    InstallChildWindows(&windows);
    // The main window's Exit closes it, which runs Exit's work.
    Commands().Add({"Exit", "Exit", "", {}, [this] { exited = Exit1Click(); }});
    dir = (fs::temp_directory_path() / ("zor_discard_guard_" + std::to_string(::getpid()))).string();
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(Path("a.txt"), std::ios::binary) << "x = 1\n";
    std::ofstream(Path("b.txt"), std::ios::binary) << "z = 3\n";
  }
  void TearDown() override {
    InstallFileDialogHost(nullptr);
    InstallChildWindows(nullptr);
    InstallEditorHost(nullptr);
    InstallAlertHost(nullptr);
    SetMacroUnattended(false);
    ResetProgramState();
    ClearSearchFolders();
    fs::remove_all(dir);
  }
  std::string Path(const std::string& name) const { return dir + "/" + name; }
  // The user's a.txt, opened and then edited by typing (not saved).
  void UserEditsA() {
    ASSERT_TRUE(OpenFileName(Path("a.txt")));
    editor.SetText("x = 1\ny = 2\n");
    MarkDocumentChanged();
    ASSERT_TRUE(UsersWorkUnsaved());
    alerts.questions.clear();
  }
  // A macro run as the user's own (the Macro window's Play) or as a
  // document's Diagram button runs it (the user agreed to run it; it is
  // watched, and under the document's rules).
  void Run(const std::string& text, bool documents) {
    ScopedRunContext run;
    const bool heldDiagram = Routes().DiagramMacroRunning;
    if (documents) {
      ActiveRun().DocumentMacro = true;
      ActiveRun().DocumentMacroOwner = Path("sender.zor");
      Routes().DiagramMacroRunning = true;
      SetMacroUnattended(true);
    }
    RunMacroText("m", text, dir);
    Routes().DiagramMacroRunning = heldDiagram;
    SetMacroUnattended(false);
    // A document's QUIT asks Exit after its run, as the main window does.
    if (FileShell().ExitAfterRun) Commands().Run("Exit");
  }

  TextBufferEditor editor;
  ScriptedSaveAlerts alerts;
  ScriptedFileDialogHost dialogs;
  HeadlessChildWindows windows;
  std::string dir;
  bool exited = false;
};

// The guard holds for every statement that empties or replaces the
// document, from either kind of macro, for every answer.
TEST_F(DiscardGuardTest, EveryStatementThatReplacesTheDocumentAsksAboutTheUsersWork) {
  struct Statement {
    const char* name;
    std::string text;
    // The text the document holds once the statement did its work.
    std::string after;
  };
  const std::vector<Statement> statements = {
      {"NEW", "NEW", ""},
      {"OPEN", "OPEN '" + Path("b.txt") + "'", "z = 3\n"},
      {"QUIT", "QUIT", ""},
  };
  enum class Answer { Yes, No, Cancel, Nobody };
  const std::vector<std::pair<Answer, int>> answers = {
      {Answer::Yes, kModalYes}, {Answer::No, kModalNo}, {Answer::Cancel, kModalCancel}, {Answer::Nobody, 0}};
  for (const Statement& s : statements)
    for (const bool documents : {false, true})
      for (const auto& [answer, modal] : answers) {
        const std::string label = std::string(s.name) + (documents ? " (document's macro)" : " (user's macro)") +
                                  " answered " + std::to_string(modal);
        std::ofstream(Path("a.txt"), std::ios::binary) << "x = 1\n";
        UserEditsA();
        exited = false;
        FileShell().ExitAfterRun = false;
        alerts.answers = {modal};
        // A line after the statement shows whether the macro went on.
        Run(s.text + "\nNEW\n", documents);
        const std::string stop = LastMacroStop().message;
        ASSERT_EQ(alerts.questions.size(), 1u) << label;
        EXPECT_EQ(alerts.questions.front(), "File " + Path("a.txt") + " has changed.  Save?") << label;
        const bool saved = ReadAll(Path("a.txt")).find("y = 2") != std::string::npos;
        EXPECT_EQ(saved, answer == Answer::Yes) << label;
        switch (answer) {
          case Answer::Yes:
          case Answer::No:
            if (std::string(s.name) == "QUIT") EXPECT_TRUE(exited) << label;
            else EXPECT_EQ(editor.Text(), "") << label << ": the statement did its work and the macro went on";
            break;
          case Answer::Cancel:
          case Answer::Nobody:
            EXPECT_EQ(editor.Text(), "x = 1\ny = 2\n") << label << ": the edit is kept";
            EXPECT_FALSE(DocumentSaved()) << label;
            EXPECT_EQ(OpenDocument().FileName, Path("a.txt")) << label;
            EXPECT_FALSE(exited) << label;
            if (!documents || std::string(s.name) != "QUIT") {
              // The macro stopped at the statement, saying why.
              EXPECT_EQ(LastMacroStop().line, 0) << label;
              EXPECT_NE(stop.find(answer == Answer::Cancel ? "Cancel" : "nobody"), std::string::npos)
                  << label << ": " << stop;
            }
            break;
        }
        ClearError();
        MarkDocumentSaved();
      }
}

// What a run changed itself is its own: its NEW and OPEN go without a
// question, as batch macros rely on. Once the run has ended, what it left is
// the user's document, which the next run asks about.
TEST_F(DiscardGuardTest, ARunDiscardsItsOwnChangesButNotWhatAnEarlierRunLeft) {
  ASSERT_TRUE(OpenFileName(Path("a.txt")));
  Run("UNITS SI C KPA\nOPEN '" + Path("b.txt") + "'\nUNITS ENG\nNEW\n", false);
  EXPECT_EQ(ErrorState, 0) << LastMacroStop().message;
  EXPECT_TRUE(alerts.questions.empty());
  EXPECT_TRUE(DocumentSaved());

  Run("UNITS SI C KPA\n", false);
  ASSERT_FALSE(DocumentSaved());
  EXPECT_TRUE(UsersWorkUnsaved()) << "the run's changes are the user's once it ended";
  alerts.answers = {kModalCancel};
  Run("NEW\n", true);
  EXPECT_EQ(alerts.questions.size(), 1u);
  EXPECT_FALSE(DocumentSaved());
  EXPECT_GT(ErrorState, 0);
}

// Outside a macro, nothing changed: the menus ask as they did, and a console
// (nobody to ask) keeps the work.
TEST_F(DiscardGuardTest, TheMenusAskAndNobodyToAskKeepsTheWork) {
  UserEditsA();
  alerts.answers = {kModalNo};
  EXPECT_TRUE(MayDiscardDocument());
  alerts.answers = {0};
  EXPECT_FALSE(MayDiscardDocument());
  EXPECT_EQ(ErrorState, 0) << "a menu's refusal is no error";
  alerts.answers = {kModalCancel};
  EXPECT_FALSE(New1Click());
  EXPECT_EQ(editor.Text(), "x = 1\ny = 2\n");
  EXPECT_EQ(alerts.questions.size(), 3u);
}

// The command socket's RUN opens a document as OPEN does, but nobody at the
// screen is asked: the user's unsaved work is kept and the client is told
// Error.
TEST_F(DiscardGuardTest, TheSocketsRunKeepsUnsavedWorkWithoutAsking) {
  UserEditsA();
  CommandServer server;
  EXPECT_EQ(server.HandleCommand("RUN " + Path("b.txt")), kCommandError);
  EXPECT_EQ(editor.Text(), "x = 1\ny = 2\n");
  EXPECT_TRUE(alerts.questions.empty());
  EXPECT_EQ(server.HandleCommand("[NEW]"), kCommandError);
  EXPECT_EQ(editor.Text(), "x = 1\ny = 2\n");
  EXPECT_TRUE(alerts.questions.empty());
}

}  // namespace
}  // namespace zor
