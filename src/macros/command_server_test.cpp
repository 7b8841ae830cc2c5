// The command server's texts and answers, headless: statements in brackets,
// PLAY, RUN, SOLVE, QUIT, the busy guard and the client's answer without a
// server.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/errors.h"
#include "core/host.h"
#include "core/model.h"
#include "core/paths.h"
#include "documents/doc_io.h"
#include "macros/command_server.h"
#include "macros/macro_engine.h"
#include "shell/program.h"

namespace zor {
namespace {

namespace fs = std::filesystem;

// A macro screen that hands the server a command between two statements of
// a running macro, as the event loop would.
class InterruptingScreen : public ScriptedMacroHost {
 public:
  void ProcessEvents() override {
    if (server != nullptr && !command.empty() && replies.empty()) replies.push_back(server->HandleCommand(command));
  }
  CommandServer* server = nullptr;
  std::string command;
  std::vector<std::string> replies;
};

class CommandServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ProgramSetup setup;
    setup.Engine.Hosts.Editor = &editor;
    setup.Engine.Hosts.Alerts = &alerts;
    StartProgram(setup);
    InstallMacroHost(&screen);
    dir = fs::temp_directory_path() / ("zor_cmd_server_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    InstallMacroHost(nullptr);
    InstallEditorHost(nullptr);
    InstallAlertHost(nullptr);
    SetWorkingFolder("");
    ClearSearchFolders();
    fs::remove_all(dir);
    ResetProgramState();
  }
  double Value(const char* name) {
    const int k = VariableIndexByName(MainBlock(), name);
    return k > 0 ? MainBlock().Var(k).Value : -12345;
  }
  std::string Write(const std::string& name, const std::string& text) {
    std::ofstream(dir / name, std::ios::binary) << text;
    return (dir / name).string();
  }
  TextBufferEditor editor;
  HeadlessAlertHost alerts;
  InterruptingScreen screen;
  fs::path dir;
  CommandServer server;
};

TEST_F(CommandServerTest, StatementsInBracketsRunAsOneMacroLine) {
  EXPECT_EQ(server.HandleCommand("[x=3; y=x*2]"), kCommandDone);
  EXPECT_EQ(Value("X"), 3);
  EXPECT_EQ(Value("Y"), 6);
  EXPECT_EQ(server.HandleCommand("[x=undefined_var+1]"), kCommandError);
  EXPECT_EQ(Value("X"), 3);
  // An IF's branch runs before the answer and is not left for a later run.
  EXPECT_EQ(server.HandleCommand("  [IF x < 4 THEN z=x+1 ELSE z=0]"), kCommandDone);
  EXPECT_EQ(Value("Z"), 4);
  const std::string macro = Write("after.zmf", "w=1\n");
  EXPECT_EQ(server.HandleCommand("PLAY " + macro), kCommandDone);
  EXPECT_EQ(Value("Z"), 4);
  EXPECT_EQ(Value("W"), 1);
  EXPECT_EQ(server.HandleCommand("[]"), kCommandError);
}

TEST_F(CommandServerTest, WordsFilesAndTheBusyGuard) {
  const std::string macro = Write("Set.zmf", "a=7\n");
  struct {
    std::string text;
    const char* reply;
  } cases[] = {
      {"play " + macro, kCommandDone},
      {"PLAY " + (dir / "missing.zmf").string(), kCommandError},
      {"PLAY", kCommandError},
      {"HELLO", kCommandError},
      {"", kCommandError},
      {"RUN " + (dir / "nothing.zor").string(), kCommandError},
  };
  for (const auto& c : cases) EXPECT_EQ(server.HandleCommand(c.text), c.reply) << c.text;
  EXPECT_EQ(Value("A"), 7);
  EXPECT_FALSE(MacroUnattended());

  // While a macro runs, every command is refused at once, without running.
  screen.server = &server;
  screen.command = "[b=1]";
  const std::string slow = Write("slow.zmf", "c=1\nc=2\n");
  EXPECT_EQ(server.HandleCommand("PLAY " + slow), kCommandDone);
  EXPECT_EQ(screen.replies, std::vector<std::string>{kCommandError});
  EXPECT_EQ(Value("B"), -12345);
  screen.replies.clear();
  screen.command = "PLAY " + macro;
  RunMacro(slow);
  EXPECT_EQ(screen.replies, std::vector<std::string>{kCommandError});
  screen.server = nullptr;

  EXPECT_FALSE(server.TakeQuitRequest());
  EXPECT_EQ(server.HandleCommand("Quit"), kCommandDone);
  EXPECT_TRUE(server.TakeQuitRequest());
  EXPECT_FALSE(server.TakeQuitRequest());
}

TEST_F(CommandServerTest, RunSolvesTheDocumentAndWritesItsListingBesideIt) {
  editor.SetText("x = 3\ny = x*2 + q\nq = 0.5\n");
  ASSERT_TRUE(SaveDocument((dir / "pump.zor").string()));
  editor.SetText("");
  EXPECT_EQ(server.HandleCommand("run " + (dir / "pump.zor").string()), kCommandDone);
  std::ifstream in(dir / "pump.TXT", std::ios::binary);
  std::stringstream listing;
  listing << in.rdbuf();
  EXPECT_NE(listing.str().find("y=6.5"), std::string::npos) << listing.str();
  EXPECT_EQ(Value("Y"), 6.5);
  EXPECT_EQ(server.HandleCommand("SOLVE"), kCommandDone);

  // A document whose equations cannot be solved answers Error.
  editor.SetText("x = 3\nx = 4\n");
  ASSERT_TRUE(SaveDocument((dir / "bad.zor").string()));
  EXPECT_EQ(server.HandleCommand("RUN " + (dir / "bad.zor").string()), kCommandError);
}

TEST(CommandServerNames, ListingNamesAndSocketPaths) {
  struct {
    const char* doc;
    const char* listing;
  } cases[] = {{"/w/pump.zor", "/w/pump.TXT"},
               {"/w/Pump.ZOR", "/w/Pump.TXT"},
               {"/w/pump.zoz", "/w/pump.zoz.TXT"},
               {"/w.zor/pump", "/w.zor/pump.TXT"},
               {"pump.zor.bak", "pump.TXT"}};
  for (const auto& c : cases) EXPECT_EQ(SolutionListingName(c.doc), c.listing) << c.doc;
  EXPECT_EQ(CommandSocketPath(1), CommandSocketFolder() + "/zor.sock");
  EXPECT_EQ(CommandSocketPath(3), CommandSocketFolder() + "/zor-3.sock");
  // Nobody listens for instance 9 here.
  EXPECT_EQ(SendCommand("SOLVE", 9), 2);
}

}  // namespace
}  // namespace zor
