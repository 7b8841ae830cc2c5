// The command server's texts and answers, headless: statements in brackets,
// PLAY, RUN, SOLVE, QUIT, the busy guard and the client's answer without a
// server, and the client's refusal of a socket that is not surely the user's.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "app/commands.h"
#include "app/shell_state.h"
#include "core/abort.h"
#include "core/document_state.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/model.h"
#include "core/paths.h"
#include "documents/doc_io.h"
#include "macros/command_server.h"
#include "macros/macro_engine.h"
#include "macros/macro_print_commands.h"
#include "shell/program.h"
#include "tables/table_model.h"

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

// A printer that counts the ends of runs, where a run's PDF file is written.
class RunEndCounter : public MacroPrintService {
 public:
  bool EndRun() override {
    ++ends;
    return true;
  }
  int ends = 0;
};

// Each command is a run of its own: what a bracketed line or a played macro
// printed is in its file when the answer comes, not at some later run's end.
TEST_F(CommandServerTest, EachCommandEndsItsPrintRun) {
  RunEndCounter printing;
  InstallMacroPrintService(&printing);
  EXPECT_EQ(server.HandleCommand("[x=3]"), kCommandDone);
  EXPECT_EQ(printing.ends, 1);
  EXPECT_EQ(server.HandleCommand("PLAY " + Write("p.zmf", "w=1\n")), kCommandDone);
  EXPECT_EQ(printing.ends, 2);
  InstallMacroPrintService(nullptr);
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
  EXPECT_EQ(server.Problem(), "");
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

// PLAY and RUN take a name without a folder from the working folder only:
// a file of that name in a search folder (a received document's folder) is
// never run as the user's own.
TEST_F(CommandServerTest, PlayAndRunNeverTakeAFileFromASearchFolder) {
  const fs::path received = dir / "received", user = dir / "user";
  fs::create_directories(received);
  fs::create_directories(user);
  std::ofstream(received / "run.zmf", std::ios::binary) << "planted = 1\n";
  editor.SetText("planted = 2\n");
  ASSERT_TRUE(SaveDocument((received / "pump.zor").string()));
  editor.SetText("");
  AddSearchDirectory(received.string());
  SetWorkingFolder(user.string());
  EXPECT_EQ(server.HandleCommand("PLAY run.zmf"), kCommandError);
  EXPECT_EQ(server.HandleCommand("RUN pump.zor"), kCommandError);
  EXPECT_EQ(Value("PLANTED"), -12345);
  EXPECT_FALSE(fs::exists(received / "pump.TXT"));
  // The working folder's own file runs.
  std::ofstream(user / "run.zmf", std::ios::binary) << "mine = 1\n";
  EXPECT_EQ(server.HandleCommand("PLAY run.zmf"), kCommandDone);
  EXPECT_EQ(Value("MINE"), 1);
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
  // So does one whose solve fails after the report of its failure cleared
  // the error state (no convergence).
  editor.SetText("x^2 + y^2 = -1\nx = y + 1\n");
  ASSERT_TRUE(SaveDocument((dir / "diverge.zor").string()));
  EXPECT_EQ(server.HandleCommand("RUN " + (dir / "diverge.zor").string()), kCommandError);
  EXPECT_EQ(server.HandleCommand("SOLVE"), kCommandError);
  EXPECT_EQ(server.HandleCommand("[SOLVE]"), kCommandError);
}

// Nobody may be at the screen when a command comes: no command shows a box
// or waits for an answer. The user's unsaved work is never given up
// unasked: NEW and OPEN over it fail and say why; a failing SOLVE's message
// is the reply's text; the hosts in force come back afterwards.
TEST_F(CommandServerTest, NoCommandWaitsForAPerson) {
  const std::string other = Write("other.zor", "");
  editor.SetText("a = 1\n");
  ASSERT_TRUE(SaveDocument(other));
  editor.SetText("x = 3\nx = 4\n");
  MarkDocumentChanged();  // the user's own edit
  AlertHost* before = &Alerts();
  struct Case {
    std::string command;
    const char* says;  // in the reply's text
  } cases[] = {
      {"[NEW]", "has changed"},
      {"[OPEN '" + other + "']", "has changed"},
      {"RUN " + other, "has changed"},
      {"SOLVE", ""},
      {"[SOLVE]", ""},
      {"[x = undefined_var + 1]", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    const int shown = alerts.count;
    const std::string reply = server.ReplyLine(server.HandleCommand(c.command));
    EXPECT_EQ(reply.rfind(std::string(kCommandError) + ": ", 0), 0u) << reply;
    EXPECT_FALSE(server.Problem().empty());
    EXPECT_NE(server.Problem().find(c.says), std::string::npos) << server.Problem();
    EXPECT_EQ(reply.find('\n'), std::string::npos);
    EXPECT_EQ(alerts.count, shown) << alerts.last_text;
    EXPECT_EQ(&Alerts(), before);
    EXPECT_EQ(&MacroScreen(), static_cast<MacroHost*>(&screen));
    // The user's work is still there.
    EXPECT_EQ(editor.Text(), "x = 3\nx = 4\n");
  }
  // A macro's message box takes its first button instead of waiting.
  editor.SetText("x = 2\n");
  MarkDocumentSaved();
  screen.answers = {3};
  EXPECT_EQ(server.ReplyLine(server.HandleCommand("PLAY " + Write("box.zmf", "r = MessageDialog([Yes No Maybe] Go on?)\nw = 5\n"))),
            kCommandDone);
  EXPECT_TRUE(screen.texts.empty());
  EXPECT_EQ(Value("R"), 1);
  EXPECT_EQ(Value("W"), 5);
  EXPECT_EQ(server.Problem(), "");
}

// A macro's own variables are real numbers whatever the document's mode: a
// counter set and read in a loop beside a complex document, the loop that
// opens documents one after the other included.
TEST_F(CommandServerTest, AMacrosVariablesStayRealBesideAComplexDocument) {
  Write("c.txt", "$Complex On i\nz = (2 + 3*i)*x\nx = 2\n");
  const std::string macro = Write("count.zmf",
                                  "NDOC = 0\n"
                                  "10: OPEN 'c.txt'\n"
                                  "NDOC = NDOC + 1\n"
                                  "N = 1\n"
                                  "S$ = 'run'\n"
                                  "IF NDOC < 3 THEN GOTO 10\n"
                                  "SOLVE\n"
                                  "M = N * 2 + NDOC\n");
  EXPECT_EQ(server.ReplyLine(server.HandleCommand("PLAY " + macro)), kCommandDone);
  EXPECT_EQ(Value("NDOC"), 3);
  EXPECT_EQ(Value("N"), 1);
  EXPECT_EQ(Value("M"), 5);
  EXPECT_EQ(VariableIndexByName(MainBlock(), "N_I"), 0);
  EXPECT_TRUE(MainBlock().doComplex) << "the document's own mode is kept";
  EXPECT_NEAR(Value("Z_R"), 4, 1e-9);
  EXPECT_NEAR(Value("Z_I"), 6, 1e-9);
}

// A solve that fills the Integral table is no edit of the document: the
// commands after it open and quit without a save question nobody answers.
TEST_F(CommandServerTest, ASolveFillingTheIntegralTableLeavesTheDocumentSaved) {
  const std::string doc = Write("int.txt", "$IntegralTable t:0.5, y\ny = INTEGRAL(2*t, t, 0, 2, 0.1)\n");
  const std::string other = Write("other.txt", "a = 1\n");
  ASSERT_EQ(server.ReplyLine(server.HandleCommand("[OPEN '" + doc + "']")), kCommandDone);
  ASSERT_EQ(server.ReplyLine(server.HandleCommand("SOLVE")), kCommandDone);
  EXPECT_NEAR(Value("Y"), 4, 1e-6);
  EXPECT_GT(TableCount(kTableIntegral), 0);
  EXPECT_TRUE(DocumentSaved());
  EXPECT_EQ(server.ReplyLine(server.HandleCommand("[OPEN '" + other + "']")), kCommandDone);
}

// A command that comes while a calculation runs or a box waits for the user
// would run inside them (an OPEN under a running Solve pulls its document
// away): it is refused at once and touches nothing, not even the error
// state and the cancel flag, which belong to what runs.
TEST_F(CommandServerTest, CommandsAreRefusedWhileACalculationOrAQuestionIsUnderWay) {
  const std::string other = Write("other.zor", "");
  editor.SetText("a = 1\n");
  ASSERT_TRUE(SaveDocument(other));
  editor.SetText("x = 3\ny = x*2\n");
  MarkDocumentSaved();
  const std::string commands[] = {"[OPEN '" + other + "']", "[x2 = 5]", "SOLVE", "RUN " + other, "QUIT"};
  const struct {
    const char* state;
    std::function<void()> set, clear;
  } states[] = {
      {"Solve", [] { Shell().SolveInProgress = true; }, [] { Shell().SolveInProgress = false; }},
      {"calculation", [] { Shell().CalculationsRunning = true; }, [] { Shell().CalculationsRunning = false; }},
      {"box", [this] { server.PersonAsked = [] { return true; }; }, [this] { server.PersonAsked = nullptr; }},
  };
  auto refusedUntouched = [&](const std::string& command) {
    SCOPED_TRACE(command);
    ErrorState = 7;
    AbortFlag = true;
    EXPECT_EQ(server.ReplyLine(server.HandleCommand(command)), std::string(kCommandError) + ": " + kCommandBusy);
    EXPECT_EQ(ErrorState, 7);
    EXPECT_TRUE(AbortFlag);
    EXPECT_EQ(editor.Text(), "x = 3\ny = x*2\n");
    EXPECT_EQ(VariableIndexByName(MainBlock(), "X2"), 0);
    EXPECT_FALSE(server.TakeQuitRequest());
  };
  for (const auto& st : states) {
    SCOPED_TRACE(st.state);
    st.set();
    for (const std::string& c : commands) refusedUntouched(c);
    st.clear();
  }
  {
    SCOPED_TRACE("a run the user may stop");
    const CancellableRun run;
    for (const std::string& c : commands) refusedUntouched(c);
  }
  ClearError();
  AbortFlag = false;

  // The real thing: commands that arrive while the user's own Solve polls
  // for a cancel are refused, and the Solve ends with its solution.
  class SendingWhileSolving : public ProgressHost {
   public:
    bool AbortRequested() override {
      if (replies.empty())
        for (const std::string& c : sends) replies.push_back(server->HandleCommand(c));
      return false;
    }
    CommandServer* server = nullptr;
    std::vector<std::string> sends, replies;
  } progress;
  progress.server = &server;
  progress.sends = {commands[0], "SOLVE"};
  InstallProgressHost(&progress);
  editor.SetText(
      "FUNCTION slow(a)\n  s := 0\n  i := 0\n  REPEAT\n    i := i + 1\n    s := s + a\n  UNTIL (i >= 20000)\n"
      "  slow := s\nEND\ny = slow(x)\nx = 3\n");
  Commands().Run("Solve");
  InstallProgressHost(nullptr);
  EXPECT_EQ(ErrorState, 0) << LoadMessage(ErrorState);
  EXPECT_EQ(Value("Y"), 60000);
  EXPECT_EQ(progress.replies, std::vector<std::string>(2, kCommandError));
  EXPECT_NE(editor.Text().find("slow(x)"), std::string::npos);
  // Afterwards commands run again.
  EXPECT_EQ(server.HandleCommand("[x2 = 5]"), kCommandDone);
}

// QUIT over unsaved work answers the save question as an unattended macro
// does: nobody is there, so the work is kept, the reply says why and the
// program goes on. Over a saved document it answers and quits.
TEST_F(CommandServerTest, QuitKeepsUnsavedWorkAndSaysWhy) {
  editor.SetText("x = 3\n");
  MarkDocumentChanged();
  EXPECT_EQ(server.HandleCommand("QUIT"), kCommandError);
  EXPECT_NE(server.Problem().find("has changed"), std::string::npos) << server.Problem();
  EXPECT_FALSE(server.TakeQuitRequest());
  EXPECT_EQ(editor.Text(), "x = 3\n");
  EXPECT_EQ(alerts.count, 0) << alerts.last_text;
  MarkDocumentSaved();
  EXPECT_EQ(server.HandleCommand("QUIT"), kCommandDone);
  EXPECT_TRUE(server.TakeQuitRequest());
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

// Another user could make the socket folder (/tmp/zor-UID without
// XDG_RUNTIME_DIR) and listen in it: the client sends nothing there.
TEST(CommandClient, SendsOnlyToASocketOfTheUsersOwnInAFolderOnlyTheUserWrites) {
  const fs::path base = fs::temp_directory_path() / ("zor_cmd_client_" + std::to_string(getpid()));
  fs::remove_all(base);
  fs::create_directories(base / "zor");
  std::optional<std::string> heldRuntime;
  if (const char* r = std::getenv("XDG_RUNTIME_DIR")) heldRuntime = r;
  ::setenv("XDG_RUNTIME_DIR", base.c_str(), 1);
  const std::string folder = (base / "zor").string(), path = CommandSocketPath(1);
  ASSERT_EQ(path, folder + "/zor.sock");
  const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(listen(listener, 4), 0);
  auto connected = [&] {
    const int c = accept(listener, nullptr, nullptr);
    if (c >= 0) close(c);
    return c >= 0;
  };
  std::string problem;
  ::chmod(folder.c_str(), 0777);
  EXPECT_EQ(SendCommand("SOLVE", 1, &problem), kSendRefused);
  EXPECT_NE(problem.find("others may write in the socket folder"), std::string::npos) << problem;
  EXPECT_FALSE(connected());
  ::chmod(folder.c_str(), 0700);
  if (getuid() == 0) {  // only root can give the folder or the socket to someone else here
    ASSERT_EQ(::chown(folder.c_str(), 4242, static_cast<gid_t>(-1)), 0);
    EXPECT_EQ(SendCommand("SOLVE", 1, &problem), kSendRefused);
    EXPECT_NE(problem.find("folder " + folder + " belongs to another user"), std::string::npos) << problem;
    ASSERT_EQ(::chown(folder.c_str(), 0, static_cast<gid_t>(-1)), 0);
    ASSERT_EQ(::lchown(path.c_str(), 4242, static_cast<gid_t>(-1)), 0);
    EXPECT_EQ(SendCommand("SOLVE", 1, &problem), kSendRefused);
    EXPECT_NE(problem.find("socket " + path + " belongs to another user"), std::string::npos) << problem;
    ASSERT_EQ(::lchown(path.c_str(), 0, static_cast<gid_t>(-1)), 0);
    EXPECT_FALSE(connected());
  }
  // The user's own: the command goes through and the reply comes back.
  std::string line;
  std::thread program([&] {
    pollfd p{listener, POLLIN, 0};
    if (poll(&p, 1, 10000) != 1) return;
    const int c = accept(listener, nullptr, nullptr);
    char ch = 0;
    while (read(c, &ch, 1) == 1 && ch != '\n') line += ch;
    const std::string reply = std::string(kCommandDone) + "\n";
    (void)!write(c, reply.data(), reply.size());
    close(c);
  });
  EXPECT_EQ(SendCommand("SOLVE", 1, &problem), 0);
  program.join();
  EXPECT_EQ(line, "SOLVE");
  close(listener);
  if (heldRuntime) ::setenv("XDG_RUNTIME_DIR", heldRuntime->c_str(), 1);
  else ::unsetenv("XDG_RUNTIME_DIR");
  fs::remove_all(base);
}

// PLAY and RUN send a relative name, quoted or not, as absolute from the
// client's folder; other commands and absolute names go as they are.
TEST(CommandClient, RelativeFileNamesGoFromTheClientsFolder) {
  const std::string here = AbsolutePath("x");
  const std::string folder = here.substr(0, here.size() - 1);
  const struct {
    std::string sent, expected;
  } cases[] = {
      {"PLAY run.zmf", "PLAY " + folder + "run.zmf"},
      {"play 'my run.zmf'", "PLAY '" + folder + "my run.zmf'"},
      {"RUN 'sub/doc.zor'", "RUN '" + folder + "sub/doc.zor'"},
      {"PLAY '/abs/my run.zmf'", "PLAY '/abs/my run.zmf'"},
      {"PLAY /abs/run.zmf", "PLAY /abs/run.zmf"},
      {"SOLVE", "SOLVE"},
      {"PRINT 'table.csv'", "PRINT 'table.csv'"},
  };
  for (const auto& c : cases) EXPECT_EQ(CommandWithFilesFromHere(c.sent), c.expected) << c.sent;
}

}  // namespace
}  // namespace zor
