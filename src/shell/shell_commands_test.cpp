// The Solve command and its window steps on the headless window table, the
// command registry, and the batch runs.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>

#include "shell/batch_run.h"
#include "app/child_windows.h"
#include "app/commands.h"
#include "shell/console_hosts.h"
#include "app/engine.h"
#include "shell/solve_command.h"
#include "shell/start_document.h"
#include "core/command_runner.h"
#include "core/errors.h"
#include "core/document_state.h"
#include "core/host.h"
#include "core/macro_recorder.h"
#include "core/message_ids.h"
#include "core/model.h"
#include "core/paths.h"
#include "documents/doc_model.h"
#include "equations/compile_state.h"
#include "equations/directives.h"
#include "equations/solution_state.h"
#include "equations/driver.h"
#include "equations/services.h"
#include "documents/doc_io.h"
#include "shell/program.h"
#include "tables/table_model.h"
#include "windows/solution/solution_listing.h"

namespace zor {
namespace {

// Counts how often the text is read: every compilation reads it once.
class CountingEditor : public TextBufferEditor {
 public:
  std::string Text() const override {
    ++reads;
    if (fail) throw std::runtime_error("the editor is gone");
    return TextBufferEditor::Text();
  }
  mutable int reads = 0;
  bool fail = false;
};

class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ProgramSetup setup;
    setup.Engine.Hosts.Editor = &editor;
    setup.Engine.Hosts.Alerts = &alerts;
    setup.Engine.Hosts.Warnings = &warnings;
    StartProgram(setup);
    windows.Create(kSlotEquations, "Equations");
    windows.Create(kSlotSolution, "Solution", {"Main", "Cycle"});
    windows.SetActive(kSlotEquations);
    InstallChildWindows(&windows);
    InstallMacroRecorder(&macro);
    InstallWindowHost(&windowHost);
  }
  void TearDown() override {
    InstallChildWindows(nullptr);
    InstallMacroRecorder(nullptr);
    InstallWindowHost(nullptr);
    InstallEditorHost(nullptr);
    InstallAlertHost(nullptr);
    InstallWarningHost(nullptr);
    Routes() = AlertRoutes{};
    ResetProgramState();
  }
  int Compilations() const { return editor.reads; }
  double Value(const char* name) {
    const int k = VariableIndexByName(MainBlock(), name);
    return k > 0 ? MainBlock().Var(k).Value : -1e300;
  }

  CountingEditor editor;
  HeadlessAlertHost alerts;
  CollectingWarningHost warnings;
  HeadlessChildWindows windows;
  CollectingMacroRecorder macro;
  WindowTableHost windowHost;
};

TEST_F(ShellTest, SolveShowsTheSolutionAndRecordsItsMacroLine) {
  windows.Create(kSlotResiduals, "Residuals");
  windows.ShowChild(kSlotResiduals);
  macro.lines.clear();
  editor.SetText("x = 3*4\ny = x + 1\n");
  const SolveReport report = Solve1Click();
  EXPECT_EQ(ErrorState, 0);
  EXPECT_TRUE(report.available);
  EXPECT_TRUE(report.converged);
  EXPECT_TRUE(SolutionAvailable());
  EXPECT_DOUBLE_EQ(Value("y"), 13);
  EXPECT_EQ(windows.FrontSlot(), kSlotSolution);
  EXPECT_EQ(windows.Caption(kSlotSolution), "Solution");
  // The result windows of the last solution are closed.
  EXPECT_FALSE(windows.IsShown(kSlotResiduals));
  EXPECT_EQ(macro.lines, std::vector<std::string>{"Solve"});
  EXPECT_FALSE(Shell().CalculationsRunning);
  EXPECT_FALSE(Shell().SolveInProgress);
}

TEST_F(ShellTest, ShowWindowSelectsTheTabItNames) {
  windows.Create(kSlotPlot, "Plot", {"Plot 1", "Cycle T-s", "Pressure"});
  windows.Create(kSlotLookup, "Lookup", {"Steam", "Air"});
  struct Case {
    const char* text;
    int slot, tab;
  };
  const Case cases[] = {
      // A plot tab by its number, and by the beginning of its caption.
      {"x = 1\n$SHOWWINDOW Plot 2\n", kSlotPlot, 1},
      {"x = 1\n$SHOWWINDOW Plot pres\n", kSlotPlot, 2},
      {"x = 1\n$SHOWWINDOW Solution cyc\n", kSlotSolution, 1},
      // A name ending in "$" follows the value of that string variable.
      {"Which$ = 'air'\n$SHOWWINDOW Lookup Which$\n", kSlotLookup, 1},
      {"Which$ = 'Cycle'\n$SHOWWINDOW Plot Which$\n", kSlotPlot, 1},
  };
  for (const Case& c : cases) {
    windows.SelectTab(kSlotPlot, 0);
    windows.SelectTab(kSlotSolution, 0);
    windows.SelectTab(kSlotLookup, 0);
    for (int slot : {kSlotPlot, kSlotSolution, kSlotLookup}) windows.HideChild(slot);
    editor.SetText(c.text);
    Solve1Click();
    EXPECT_EQ(ErrorState, 0) << c.text;
    EXPECT_TRUE(windows.IsShown(c.slot)) << c.text;
    EXPECT_EQ(windows.CurrentTab(c.slot), c.tab) << c.text;
    EXPECT_EQ(windows.FrontSlot(), c.slot) << c.text;
  }
}

TEST_F(ShellTest, HideWindowClosesTheWindowAfterTheSolve) {
  windows.ShowChild(kSlotEquations);
  editor.SetText("x = 2\n$HIDEWINDOW Equations\n");
  Solve1Click();
  EXPECT_TRUE(SolutionAvailable());
  EXPECT_FALSE(windows.IsShown(kSlotEquations));
  EXPECT_TRUE(windows.IsShown(kSlotSolution));
}

TEST_F(ShellTest, FailedSolveCaptionsTheSolutionWindowLastIterationValues) {
  editor.SetText("x = 1/(y - y)\ny = 2\n");
  const SolveReport failed = Solve1Click();
  EXPECT_FALSE(failed.available);
  EXPECT_NE(failed.error, 0);
  EXPECT_FALSE(SolutionAvailable());
  EXPECT_EQ(windows.Caption(kSlotSolution), "Last Iteration Values");
  EXPECT_FALSE(windows.IsShown(kSlotSolution));
  EXPECT_FALSE(Shell().CalculationsRunning);
  // The next good solve gives the caption back.
  editor.SetText("x = 1\n");
  Solve1Click();
  EXPECT_EQ(windows.Caption(kSlotSolution), "Solution");
}

TEST_F(ShellTest, SolveWhileRunningOnlySetsErrorFiftyEight) {
  editor.SetText("x = 1\n");
  const int before = Compilations();
  Shell().CalculationsRunning = true;
  EXPECT_FALSE(Solve1Click().ran);
  EXPECT_EQ(ErrorState, kMsgCancelled);
  EXPECT_EQ(Compilations(), before);
  EXPECT_FALSE(SolutionAvailable());
  CheckUnitsClick();
  EXPECT_EQ(ErrorState, kMsgCancelled);
  EXPECT_EQ(Compilations(), before);
}

TEST_F(ShellTest, OnlyARefusedDiagramInputStopsTheSolve) {
  editor.SetText("x = 5\n");
  // No active child window (a macro, a batch run): still solved.
  windows.SetActive(0);
  Solve1Click();
  EXPECT_TRUE(SolutionAvailable());
  EXPECT_DOUBLE_EQ(Value("x"), 5);

  windows.refuseDiagramInput = true;
  windows.ShowChild(kSlotEquations);
  const int before = Compilations();
  editor.SetText("x = 6\n");
  Solve1Click();
  EXPECT_EQ(Compilations(), before);
  EXPECT_TRUE(windows.IsShown(kSlotSolution));  // nothing was closed
  EXPECT_FALSE(Shell().SolveInProgress);
}

TEST_F(ShellTest, ReportAndLookupWindowsComeBackAfterTheSolve) {
  windows.Create(kSlotReport, "Report");
  windows.Create(kSlotLookup, "Lookup", {"A", "B"});
  windows.Create(kSlotDebug, "Debug");
  windows.ShowChild(kSlotLookup);
  windows.SelectTab(kSlotLookup, 1);
  windows.ShowChild(kSlotReport);
  windows.SetActive(kSlotReport);
  editor.SetText("x = 1\n");
  Solve1Click();
  EXPECT_TRUE(windows.IsShown(kSlotLookup));
  EXPECT_EQ(windows.CurrentTab(kSlotLookup), 1);
  EXPECT_EQ(windows.FrontSlot(), kSlotReport);
  // The Debug window of the last solution is released.
  EXPECT_FALSE(windows.Exists(kSlotDebug));
}

TEST_F(ShellTest, CheckUnitsWithACurrentSolutionDoesNotRecompile) {
  editor.SetText("x = 3 [m]\ny = x*2\n");
  Solve1Click();
  ASSERT_TRUE(SolutionAvailable());
  int before = Compilations();
  CheckUnitsClick();
  EXPECT_EQ(Compilations(), before);
  EXPECT_EQ(windows.unitListingShown, 1);
  EXPECT_TRUE(SolutionAvailable());
  EXPECT_DOUBLE_EQ(Value("y"), 6);
  // Without a solution the equations are compiled (not solved) first.
  editor.SetText("x = 4 [m]\n");
  ForgetSolution();
  before = Compilations();
  CheckUnitsClick();
  EXPECT_GT(Compilations(), before);
  EXPECT_FALSE(SolutionAvailable());
  EXPECT_EQ(windows.unitListingShown, 2);
  // A compile error opens no listing.
  editor.SetText("x = = 4\n");
  CheckUnitsClick();
  EXPECT_EQ(windows.unitListingShown, 2);
}

TEST_F(ShellTest, DiagramUpdateSolvesSingleUnknownsAndClearsErrors) {
  editor.SetText("a = 2\nb = a*3\nc + d = 1\n");
  DoDiagramUpdate();
  EXPECT_EQ(ErrorState, 0);
  EXPECT_DOUBLE_EQ(Value("b"), 6);
  EXPECT_FALSE(CompileOnly);  // the update's compile-only run ends with it
  // A compile error is told once; it is not followed by a cancellation.
  editor.SetText("a = = 2\n");
  const int before = alerts.count;
  DoDiagramUpdate();
  EXPECT_EQ(ErrorState, 0);
  EXPECT_FALSE(EquationsCompiled);
  EXPECT_EQ(alerts.count, before + 1);
  EXPECT_NE(alerts.last_text, LoadMessage(kMsgCancelled));
  CompileOnly = false;
}

// Every command that compiles or solves leaves the compile-only flag as it
// found it, on success and after a compile error alike.
TEST_F(ShellTest, CommandsLeaveTheCompileOnlyFlagAsTheyFoundIt) {
  const std::pair<const char*, std::function<void()>> commands[] = {
      {"diagram update", [] { DoDiagramUpdate(); }},
      {"check units", [] { CheckUnitsClick(); }},
      {"ensure compiled", [] { EnsureCompiled(true); }},
      {"solve", [] { Solve1Click(); }},
  };
  for (const char* text : {"a = 2\nb = a*3\n", "a = = 2\n"})
    for (bool before : {false, true})
      for (const auto& [name, run] : commands) {
        editor.SetText(text);
        EquationsCompiled = false;
        ForgetSolution();
        CompileOnly = before;
        run();
        EXPECT_EQ(CompileOnly, before) << name << " on " << text;
        ClearError();
      }
  CompileOnly = false;
}

TEST_F(ShellTest, CommandsRunThroughTheRegistry) {
  CommandRegistry registry;
  RegisterShellCommands(registry);
  EXPECT_TRUE(registry.IsEnabled("Solve"));
  EXPECT_FALSE(registry.IsEnabled("ShowSolution"));  // no solution yet
  EXPECT_FALSE(registry.Run("ShowSolution"));
  EXPECT_FALSE(registry.Run("NoSuchCommand"));
  editor.SetText("z = 7\n");
  EXPECT_TRUE(registry.Run("Solve"));
  EXPECT_DOUBLE_EQ(Value("z"), 7);
  EXPECT_TRUE(registry.IsEnabled("ShowSolution"));
  windows.HideChild(kSlotSolution);
  macro.lines.clear();
  EXPECT_TRUE(registry.Run("ShowSolution"));
  EXPECT_TRUE(registry.Run("ShowEquations"));
  EXPECT_EQ(windows.FrontSlot(), kSlotEquations);
  EXPECT_TRUE(windows.IsShown(kSlotSolution));
  EXPECT_EQ(macro.lines, (std::vector<std::string>{"ShowWindow Solution", "ShowWindow EquationWindow"}));
  EXPECT_EQ(registry.Find("Solve")->Shortcut, "F2");

  // An exception in a command is an internal error naming it, never a cancel.
  registry.Add({"Broken", "Broken", "", {}, [] { throw std::runtime_error("out of range"); }});
  EXPECT_TRUE(registry.Run("Broken"));
  EXPECT_EQ(alerts.last_text, InternalErrorText("Broken", "out of range"));
  EXPECT_NE(ErrorState, kMsgCancelled);
  ClearError();

  // A Solve that throws leaves no command refused.
  editor.SetText("z = 8\n");
  editor.fail = true;
  EXPECT_TRUE(registry.Run("Solve"));
  EXPECT_EQ(alerts.last_text, InternalErrorText("Solve", "the editor is gone"));
  EXPECT_FALSE(Shell().CalculationsRunning);
  EXPECT_FALSE(Shell().SolveInProgress);
  editor.fail = false;
  EXPECT_TRUE(registry.Run("Solve"));
  EXPECT_DOUBLE_EQ(Value("z"), 8);
}

TEST_F(ShellTest, EngineWindowRequestsReachTheTable) {
  // The Debug window is made on demand by its own service, on the page of
  // missing equations.
  struct DebugRequests : DebugWindowHost {
    void ShowDebugWindow(DebugWindowMode mode, BlockRec* block) override {
      modes.push_back(mode);
      EXPECT_EQ(block, nullptr);
    }
    std::vector<DebugWindowMode> modes;
  } debug;
  InstallDebugWindowHost(&debug);
  Windows().ShowWindow("Debug");
  InstallDebugWindowHost(nullptr);
  EXPECT_EQ(debug.modes, std::vector<DebugWindowMode>{kDebugModeMissing});
  Windows().HideWindow("solution");
  EXPECT_FALSE(windows.IsShown(kSlotSolution));
  EXPECT_EQ(WindowSlotByName("Computational Flow"), kSlotCompFlow);
  EXPECT_EQ(WindowSlotByName("Nothing"), 0);
}

// ---- Batch runs ----

class EngineListing : public SolutionListingService {
 public:
  std::string ListingText(const char* eol) override {
    return SolutionListingText(MainBlock(), ListingStyle::Text, eol);
  }
};

class BatchTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    dir_ = (std::filesystem::temp_directory_path() /
            ("zor_batch_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name()))
               .string();
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    out_ = std::tmpfile();
    err_ = std::tmpfile();
    console = std::make_unique<ConsoleAlertHost>(err_);
    InstallAlertHost(console.get());
    setup.BatchFolder = dir_;
    setup.Listing = &listing;
    setup.Alerts = console.get();
    setup.Out = out_;
    setup.Err = err_;
  }
  void TearDown() override {
    InstallAlertHost(nullptr);
    std::fclose(out_);
    std::fclose(err_);
    std::filesystem::remove_all(dir_);
    ShellTest::TearDown();
  }
  static std::string Contents(std::FILE* f) {
    std::fflush(f);
    std::rewind(f);
    std::string s;
    char buf[512];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
    return s;
  }
  std::string File(const std::string& name) {
    std::ifstream f(JoinPath(dir_, name), std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  void Write(const std::string& name, const std::string& text) {
    std::ofstream(JoinPath(dir_, name), std::ios::binary) << text;
  }
  int Run(std::vector<std::string> args) { return RunBatch(ParseCommandLine(args), setup); }

  std::string dir_;
  std::FILE* out_ = nullptr;
  std::FILE* err_ = nullptr;
  std::unique_ptr<ConsoleAlertHost> console;
  EngineListing listing;
  BatchRunSetup setup;
};

TEST_F(BatchTest, SolveEquationsFileWritesTheSolutionFile) {
  Write("IW_ZOR_Eqns.txt", "x=3*4\n");
  EXPECT_EQ(Run({"/SOLVEIW_ZOR"}), kBatchSolved);
  EXPECT_EQ(File("IW_ZOR_Solution.csv"), "x=12\r\n\r\n");
  EXPECT_EQ(Contents(out_), "");
  EXPECT_EQ(alerts.count, 0);
}

TEST_F(BatchTest, SolveEquationsFileFailuresLeaveTheMessageInTheSolutionFile) {
  // No equations file: reported by its own name.
  EXPECT_EQ(Run({"/SOLVEIW_ZOR"}), kBatchFailed);
  EXPECT_NE(File("IW_ZOR_Solution.csv").find("IW_ZOR_Eqns.txt was not found."), std::string::npos)
      << File("IW_ZOR_Solution.csv");
  // A solve that fails.
  ResetEngineState();
  Write("IW_ZOR_Eqns.txt", "x = 1/(y-y)\ny = 2\n");
  EXPECT_EQ(Run({"/SOLVEIW_ZOR"}), kBatchFailed);
  const std::string csv = File("IW_ZOR_Solution.csv");
  EXPECT_NE(csv.find("division by zero"), std::string::npos) << csv;
  EXPECT_EQ(csv.find("x="), std::string::npos);
  EXPECT_EQ(alerts.count, 0);
}

// Every failure of a /SOLVEIW_ZOR run leaves its message as the solution
// file's only line, whichever route reported it (a stale file never stands),
// and a solve whose $EXPORT writes onto the solution file succeeds with the
// solution written last.
TEST_F(BatchTest, SolveEquationsFileAlwaysEndsWithItsAnswer) {
  const std::string solution = JoinPath(dir_, "IW_ZOR_Solution.csv");
  struct Case {
    std::string equations;
    int status;
    std::string file;  // expected within the solution file
  } cases[] = {
      {"$Include missing_part.txt\nx = 1\n", kBatchFailed, "File missing_part.txt was not found."},
      {"$OpenLookup 'missing_table.lkt' T$\nx = 1\n", kBatchFailed, "File missing_table.lkt was not found."},
      {"$Export '" + solution + "' x\nx = 2\n", kBatchSolved, "x=2\r\n\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.equations);
    ResetEngineState();
    Write("IW_ZOR_Solution.csv", "stale=1\r\n");
    Write("IW_ZOR_Eqns.txt", c.equations);
    EXPECT_EQ(Run({"/SOLVEIW_ZOR"}), c.status);
    const std::string csv = File("IW_ZOR_Solution.csv");
    EXPECT_NE(csv.find(c.file), std::string::npos) << csv;
    EXPECT_EQ(csv.find("stale"), std::string::npos) << csv;
    if (c.status == kBatchFailed) EXPECT_EQ(csv.find("x="), std::string::npos) << csv;
    else EXPECT_EQ(csv, c.file);
  }
}

// The solution file is written as UTF-8 (any letters kept), and one marked
// read-only is kept byte for byte: the run fails before solving, saying why,
// whether the solve would succeed or fail.
TEST_F(BatchTest, SolveEquationsFileKeepsLettersAndAReadOnlySolutionFile) {
  Write("IW_ZOR_Eqns.txt", "s$ = '\xce\x94p \xe6\xb8\xa9\xe5\xba\xa6'\n");
  EXPECT_EQ(Run({"/SOLVEIW_ZOR"}), kBatchSolved);
  EXPECT_NE(File("IW_ZOR_Solution.csv").find("\xce\x94p \xe6\xb8\xa9\xe5\xba\xa6"), std::string::npos)
      << File("IW_ZOR_Solution.csv");
  const std::string solution = JoinPath(dir_, "IW_ZOR_Solution.csv");
  size_t refusals = 0;
  for (const char* equations : {"x = 2\n", "x = 1/(y-y)\ny = 2\n"}) {
    SCOPED_TRACE(equations);
    ResetEngineState();
    Write("IW_ZOR_Eqns.txt", equations);
    std::filesystem::remove(solution);
    Write("IW_ZOR_Solution.csv", "OLD\r\n");
    std::filesystem::permissions(solution, std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
    EXPECT_EQ(Run({"/SOLVEIW_ZOR"}), kBatchFailed);
    EXPECT_EQ(File("IW_ZOR_Solution.csv"), "OLD\r\n");
    EXPECT_EQ(std::filesystem::status(solution).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
    // Each run says it once, naming the file.
    const std::string err = Contents(err_);
    const std::string said = LoadMessage(kMsgAccessDenied) + "  (" + solution + ")";
    size_t n = 0;
    for (size_t at = err.find(said); at != std::string::npos; at = err.find(said, at + 1)) ++n;
    EXPECT_EQ(n, ++refusals) << err;
  }
}

// A folder or a pipe at the solution file's name cannot take the message of
// a failed solve: the run says the equations' error, and why the file was
// not written, on the error stream, once.
TEST_F(BatchTest, SolveEquationsFileSaysTheErrorWhenTheSolutionFileCannotBeWritten) {
  const std::string solution = JoinPath(dir_, "IW_ZOR_Solution.csv");
  const std::function<void()> blockers[] = {[&] { std::filesystem::create_directory(solution); },
                                            [&] { ASSERT_EQ(::mkfifo(solution.c_str(), 0644), 0); }};
  for (const auto& block : blockers) {
    ResetEngineState();
    std::filesystem::remove_all(solution);
    block();
    Write("IW_ZOR_Eqns.txt", "x = 1/(y-y)\ny = 2\n");
    const long before = std::ftell(err_);
    EXPECT_EQ(Run({"/SOLVEIW_ZOR"}), kBatchFailed);
    const std::string err = Contents(err_).substr(static_cast<size_t>(before));
    const size_t said = err.find("division by zero");
    EXPECT_NE(said, std::string::npos) << err;
    EXPECT_EQ(err.find("division by zero", said + 1), std::string::npos) << err;
    EXPECT_NE(err.find("not a regular file"), std::string::npos) << err;
    EXPECT_FALSE(IsRegularFile(solution));
  }
}

TEST_F(BatchTest, SolvePrintsTheSolutionAndCopiesIt) {
  Write("pump doc.txt", "W = m*dP/rho\nm = 2 [kg/s]\ndP = 500 [kPa]\nrho = 1000 [kg/m^3]\n");
  EXPECT_EQ(Run({JoinPath(dir_, "pump doc.txt"), "/solve"}), kBatchSolved);
  const std::string out = Contents(out_);
  EXPECT_NE(out.find("W=1 [kW]\n"), std::string::npos) << out;
  EXPECT_NE(out.find("m=2 [kg/s]\n"), std::string::npos) << out;
  EXPECT_EQ(Clipboard().GetText(), out);
  // Nothing is written beside it and nothing is left unsaved.
  EXPECT_FALSE(IsRegularFile(JoinPath(dir_, "IW_ZOR_Solution.csv")));
  EXPECT_TRUE(DocumentSaved());
}

TEST_F(BatchTest, SolveFailuresExitWithStatusOne) {
  EXPECT_EQ(Run({JoinPath(dir_, "missing.zor"), "/SOLVE"}), kBatchFailed);
  EXPECT_NE(Contents(err_).find("was not found"), std::string::npos);
  ResetEngineState();
  Write("bad.txt", "x = = 2\n");
  EXPECT_EQ(Run({JoinPath(dir_, "bad.txt"), "/SOLVE"}), kBatchFailed);
  ResetEngineState();
  Write("under.txt", "x + y = 2\n");
  EXPECT_EQ(Run({JoinPath(dir_, "under.txt"), "/SOLVE"}), kBatchFailed);
  EXPECT_EQ(Run({"/SOLVE"}), kBatchFailed);
  EXPECT_EQ(Contents(out_), "");
  EXPECT_EQ(alerts.count, 0);
}

TEST_F(BatchTest, StartupOpensTheNamedDocumentOrTheGreeting) {
  Write("doc.txt", "named = 1\n");
  // No greeting in the program folder: nothing is opened, and that is no error.
  EXPECT_EQ(OpenStartupDocument(ParseCommandLine({}), dir_), "");
  EXPECT_EQ(console->errors, 0);
  Write("hello.txt", "greeting = 2\n");
  EXPECT_NE(OpenStartupDocument(ParseCommandLine({}), dir_), "");
  EXPECT_NE(Editor().Text().find("greeting"), std::string::npos);
  // A macro file named beside a document: the greeting, not the document.
  EXPECT_NE(OpenStartupDocument(ParseCommandLine({"m.zmf", JoinPath(dir_, "doc.txt")}), dir_), "");
  EXPECT_NE(Editor().Text().find("greeting"), std::string::npos);
  EXPECT_EQ(OpenStartupDocument(ParseCommandLine({JoinPath(dir_, "doc.txt")}), dir_), JoinPath(dir_, "doc.txt"));
  EXPECT_NE(Editor().Text().find("named"), std::string::npos);
  EXPECT_TRUE(DocumentSaved());
  // A document that cannot be read is reported and opens nothing.
  EXPECT_EQ(OpenStartupDocument(ParseCommandLine({JoinPath(dir_, "none.zor")}), dir_), "");
  EXPECT_EQ(console->errors, 1);
}

TEST_F(BatchTest, ADistributableProgramRunsNoMacroFromItsCommandLine) {
  EXPECT_FALSE(CommandLineMacroRuns(ParseCommandLine({JoinPath(dir_, "doc.txt")}), false));
  EXPECT_TRUE(CommandLineMacroRuns(ParseCommandLine({"run.zmf"}), false));
  EXPECT_EQ(Contents(err_), "");
  EXPECT_FALSE(CommandLineMacroRuns(ParseCommandLine({"run.zmf"}), true));
  SetPlaceholder(1, "run.zmf");
  EXPECT_NE(Contents(err_).find(LoadMessage(kMsgMacroNotRunDistributable)), std::string::npos) << Contents(err_);
}

// Plot pictures as the batch asks for them after the runs.
class CountingPlotExport : public PlotExportService {
 public:
  void ExportPlots() override { ++calls; }
  int calls = 0;
};

class BatchSolveTableTest : public BatchTest {
 protected:
  // Saves a document of the equations with a Parametric table over x and y
  // (x given in each row) and starts afresh, as a new program would.
  std::string SaveTableDocument(const std::string& equations, const std::vector<double>& xs) {
    editor.SetText(equations);
    CompileOnly = true;
    CompileEquations(false, false);
    CompileOnly = false;
    EXPECT_EQ(ErrorState, 0) << equations;
    const std::vector<int> vars = {VariableIndexByName(MainBlock(), "x"), VariableIndexByName(MainBlock(), "y")};
    TableRec* t = NewParametricTable(static_cast<int>(xs.size()), vars, "Runs");
    for (size_t r = 0; r < xs.size(); ++r) t->SetCell(static_cast<int>(r) + 1, 1, xs[r], true);
    const std::string path = JoinPath(dir_, "table.zor");
    EXPECT_TRUE(SaveDocument(path));
    ResetProgramState();
    return path;
  }
};

TEST_F(BatchSolveTableTest, SolvesEveryRunAndRunsTheDirectivesAfterASolve) {
  const std::string csv = JoinPath(dir_, "rows.csv");
  const std::string doc =
      SaveTableDocument("$Export '" + csv + "' x, y\n$ExportPlot 'p.png' 1\ny = x^2 + 1\n", {1, 2, 3});
  CountingPlotExport pictures;
  InstallPlotExportService(&pictures);
  const int status = Run({doc, "/SOLVETABLE"});
  InstallPlotExportService(nullptr);
  EXPECT_EQ(status, kBatchSolved) << Contents(err_);
  // $EXPORT after each run: one line per run.
  const std::string rows = File("rows.csv");
  EXPECT_NE(rows.find("1.00000000E+00,2.00000000E+00"), std::string::npos) << rows;
  EXPECT_NE(rows.find("3.00000000E+00,1.00000000E+01"), std::string::npos) << rows;
  EXPECT_EQ(std::count(rows.begin(), rows.end(), '\n'), 3) << rows;
  EXPECT_DOUBLE_EQ(ParametricTable()->Cell(3, 2), 10);
  EXPECT_EQ(pictures.calls, 1);
  EXPECT_EQ(Contents(out_), "");
  EXPECT_TRUE(DocumentSaved());
}

TEST_F(BatchSolveTableTest, FailuresExitWithStatusOneAndTheirMessage) {
  // A run that fails: its row stays empty and the summary is the message.
  std::string doc = SaveTableDocument("y = 1/x\n", {1, 0, 2});
  EXPECT_EQ(Run({doc, "/SOLVETABLE"}), kBatchFailed);
  EXPECT_NE(Contents(err_).find("One or more errors occurred in runs 2  of Runs."), std::string::npos)
      << Contents(err_);
  EXPECT_DOUBLE_EQ(ParametricTable()->Cell(3, 2), 0.5);
  EXPECT_TRUE(DocumentSaved());

  // A run held at a limit is not solved: the message names the run and the table.
  ResetProgramState();
  doc = SaveTableDocument("$VarInfo y GUESS=1 LOWER=0 UPPER=100\ny^2 = x\n", {4, -1, 9});
  EXPECT_EQ(Run({doc, "/SOLVETABLE"}), kBatchFailed);
  EXPECT_NE(Contents(err_).find("One or more equations in run(s) 2  of Runs were constrained"), std::string::npos)
      << Contents(err_);

  // No Parametric table at all.
  ResetProgramState();
  Write("plain.txt", "x = 1\n");
  EXPECT_EQ(Run({JoinPath(dir_, "plain.txt"), "/SOLVETABLE"}), kBatchFailed);
  EXPECT_NE(Contents(err_).find("SOLVETABLE command issued but Parametric table does not exist."),
            std::string::npos)
      << Contents(err_);
  EXPECT_EQ(Contents(out_), "");
}

}  // namespace
}  // namespace zor
