// A search that ends short of its tolerance has one outcome whichever
// command runs it: the console's minimize alone and with a table, the macro
// lines MINIMIZE and MINIMIZETABLE, the Min/Max dialog and the Min/Max Table
// window. Each shows and keeps the best point that solved, records the
// search's message as the command's failure, and a table goes on to its
// later runs.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "analyses/install.h"
#include "analyses/minmax/minmax.h"
#include "analyses/minmax/minmax_dialog.h"
#include "analyses/solve_table.h"
#include "app/child_windows.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/model.h"
#include "core/random.h"
#include "core/run_context.h"
#include "core/warning_list.h"
#include "equations/compile_state.h"
#include "equations/driver.h"
#include "equations/solution_state.h"
#include "macros/macro_engine.h"
#include "shell/calculate_commands.h"
#include "shell/program.h"
#include "tables/table_model.h"

namespace zor {
namespace {

const char* kBowl =
    "y = (x - a)^2 + (z - 1)^2 + 1\n"
    "$VarInfo x GUESS=0 LOWER=-10 UPPER=10\n$VarInfo z GUESS=0 LOWER=-10 UPPER=10\n";

// The message boxes a command showed, in order.
class RecordingAlerts : public HeadlessAlertHost {
 public:
  int ShowMessage(const std::string& text, int kind, int helpContext) override {
    texts.push_back(text);
    return HeadlessAlertHost::ShowMessage(text, kind, helpContext);
  }
  std::vector<std::string> texts;
};

class MinMaxOutcomeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ProgramSetup setup;
    setup.Engine.Hosts.Editor = &editor;
    setup.Engine.Hosts.Alerts = &alerts;
    setup.Engine.Hosts.Warnings = &warnings;
    StartProgram(setup);
    windows.Create(kSlotEquations, "Equations");
    windows.Create(kSlotSolution, "Solution");
    InstallChildWindows(&windows);
    SeedRandom(0);
  }
  void TearDown() override {
    InstallChildWindows(nullptr);
    ActiveMinMaxLog().Close();
    ResetProgramState();
  }
  double Value(const char* name) { return MainBlock().Var(VariableIndexByName(MainBlock(), name)).Value; }
  // The document: the bowl, a table of a = 1, 2, 3 and the search's settings
  // (10 calls of conjugate directions, far too few).
  void Open(int method, int32_t calls, bool forTable) {
    // Alone, a is 1 (the table's first run).
    editor.SetText(std::string(kBowl) + (forTable ? "" : "a = 1\n"));
    CompileOnly = true;
    CompileEquations(false, false);
    CompileOnly = false;
    ASSERT_EQ(ErrorState, 0);
    const BlockRec& m = MainBlock();
    table = NewParametricTable(3,
                               {VariableIndexByName(m, "a"), VariableIndexByName(m, "x"),
                                VariableIndexByName(m, "z"), VariableIndexByName(m, "y")},
                               "T");
    for (int r = 1; r <= 3; ++r) table->SetCell(r, 1, r, true);
    MinMaxRec rec = LoadMinMaxRec();
    rec.MethodNo = static_cast<int16_t>(method);
    rec.CallLimit = calls;
    rec.MaxCallsShort = static_cast<uint16_t>(calls);
    rec.ObjectiveVarNo = static_cast<int16_t>(VariableIndexByName(m, "y"));
    rec.NFree = 2;
    rec.FreeVars[0] = static_cast<int16_t>(VariableIndexByName(m, "x"));
    rec.FreeVars[1] = static_cast<int16_t>(VariableIndexByName(m, "z"));
    StoreMinMaxRec(rec);
    TableRuns().FirstRun = 1;
    TableRuns().LastRun = 3;
  }

  // Every way a search is started: the console, alone and as a table, the
  // macro lines, the Min/Max dialog and the Min/Max Table dialog. Each
  // answers whether the command succeeded; the window's commands show a
  // failure in a message box.
  struct Caller {
    const char* name;
    bool table;
    std::function<bool()> run;
    bool window = false;
  };
  static std::vector<Caller> EveryCaller(const std::string& objective, const std::vector<std::string>& free,
                                         const std::string& rows) {
    auto request = [objective, free](bool table) {
      MinimizeRequest q;
      q.objective = objective;
      q.freeVariables = free;
      q.method = LoadMinMaxRec().MethodNo;
      q.table = table;
      return q;
    };
    std::string names = objective;
    for (const std::string& f : free) names += " " + f;
    auto macro = [](const std::string& line) {
      ClearError();
      RunMacroText("t.zmf", line + "\n", ::testing::TempDir());
      return ErrorState <= 0;
    };
    return {
        {"console", false, [request] { return MinimizeCommand(request(false)); }},
        {"console table", true, [request] { return MinimizeCommand(request(true)); }},
        {"macro", false, [macro, names] { return macro("MINIMIZE " + names); }},
        {"macro table", true,
         [macro, names, rows] { return macro("MINIMIZETABLE /Table='T' /Rows=" + rows + " " + names); }},
        {"dialog", false,
         [] {
           MinMax1Click();
           return LastSolveReport().error == 0;
         },
         true},
        {"Min/Max Table", true,
         [] {
           MinMaxTable1Click();
           return LastSolveReport().error == 0;
         },
         true},
    };
  }

  // The command's message is told whole: the window's failure is the last
  // box it showed, a macro stops with it.
  void ExpectOutcomeTold(const Caller& c) {
    const std::string& message = LastSolveReport().message;
    if (std::string(c.name).rfind("macro", 0) == 0) {
      EXPECT_EQ(LastMacroStop().message, message);
    }
    if (!c.window) return;
    ASSERT_FALSE(alerts.texts.empty()) << "no message box";
    EXPECT_EQ(alerts.texts.back(), message);
  }

  TextBufferEditor editor;
  RecordingAlerts alerts;
  CollectingWarningHost warnings;
  HeadlessChildWindows windows;
  TableRec* table = nullptr;
};

TEST_F(MinMaxOutcomeTest, ASearchThatEndsShortHasOneOutcomeThroughEveryCaller) {
  const std::vector<Caller> callers = EveryCaller("y", {"x", "z"}, "1..3");
  // The call limit (the doubling refused) and the genetic search's own
  // limit end the search short alike.
  struct Short {
    int method;
    int32_t calls;
    const char* says;
  };
  for (const Short s : {Short{kMethodConjugate, 10, "not found within 10 function calls"},
                        Short{kMethodGenetic, 300, "The genetic search reached the limit of 300 function calls"}})
    for (const Caller& c : callers) {
      SCOPED_TRACE(std::string(c.name) + ", method " + std::to_string(s.method));
      if (s.method == kMethodGenetic && c.name == std::string("dialog")) continue;  // its limit is not shown
      ResetAllTables();
      Open(s.method, s.calls, c.table);
      alerts.answer = kModalNo;
      alerts.texts.clear();
      warnings.items.clear();
      // The genetic search keeps to a limit given for the command.
      const GivenCallLimitScope given(s.method == kMethodGenetic);
      const bool ok = c.run();
      alerts.answer = 0;
      EXPECT_FALSE(ok);
      EXPECT_FALSE(AbortFlag);
      const SolveReport& r = LastSolveReport();
      EXPECT_TRUE(r.available);
      EXPECT_NE(r.error, 0);
      EXPECT_NE(r.message.find(s.says), std::string::npos) << r.message;
      ExpectOutcomeTold(c);
      if (c.table) {
        // Every run keeps its best point, the later runs too.
        ASSERT_EQ(table->NR, 3);
        for (int run = 1; run <= 3; ++run) {
          SCOPED_TRACE(run);
          ASSERT_TRUE(table->IsSet(run, 2) && table->IsSet(run, 3) && table->IsSet(run, 4));
          const double x = table->Cell(run, 2), z = table->Cell(run, 3);
          EXPECT_DOUBLE_EQ(table->Cell(run, 4), (x - run) * (x - run) + (z - 1) * (z - 1) + 1);
          EXPECT_LT(table->Cell(run, 4), 3);
        }
        ASSERT_GE(warnings.items.size(), 3u);
        EXPECT_EQ(r.message.rfind("Searches that ended short of an optimum within the tolerance occurred in runs 1 2 3", 0),
                  0u)
            << r.message;
      } else {
        // The best point stands solved.
        const double x = Value("x"), z = Value("z");
        EXPECT_DOUBLE_EQ(Value("y"), (x - 1) * (x - 1) + (z - 1) * (z - 1) + 1);
        EXPECT_LT(Value("y"), 3);
        EXPECT_TRUE(SolutionAvailable());
        EXPECT_TRUE(MinMaxEndedShort());
        if (c.name == std::string("dialog")) {
          EXPECT_EQ(windows.Caption(kSlotSolution), kBestPointCaption);
        }
      }
    }
}

TEST_F(MinMaxOutcomeTest, ASearchWhoseTrialPointsAllFailIsAFailureThroughEveryCaller) {
  // sqrt(2 - a) fails at every point once a > 2: no trial point solves, so
  // there is no optimum to show, whether the search ends by its own test or
  // at a call limit too small for it (the doubling refused). Alone (a = 3)
  // the command fails with the solve's message; in a table (a = 1, 2, 3)
  // run 3 is listed failed with its row empty, and runs 1 and 2 keep their
  // points. More calls are not offered to a search none of whose points
  // solved, and the window shows the failure in a message box.
  const std::vector<std::vector<std::string>> frees = {{"x"}, {"x", "z"}};
  for (const auto& free : frees)
    for (const int method :
         {kMethodConjugate, kMethodVariableMetric, kMethodNelderMead, kMethodDirect, kMethodGenetic})
      for (const int32_t calls : {7, 10, 400}) {
        // Below its first population and one generation the genetic search
        // refuses to start, which fails the command too, with its own message.
        const bool refused = method == kMethodGenetic && free.size() > 1 && calls < 65;
        for (const Caller& c : EveryCaller("y", free, "1..3")) {
          SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(free.size()) + " variables, method " +
                       std::to_string(method) + ", " + std::to_string(calls) + " calls");
          ResetAllTables();
          std::string text = "y = (x - 3)^2 + (z - 1)^2 + 1 + sqrt(2 - a)\n$VarInfo x GUESS=0 LOWER=-10 UPPER=10\n";
          text += free.size() > 1 ? "$VarInfo z GUESS=0 LOWER=-10 UPPER=10\n" : "z = 1\n";
          editor.SetText(text + (c.table ? "" : "a = 3\n"));
          CompileOnly = true;
          CompileEquations(false, false);
          CompileOnly = false;
          ASSERT_EQ(ErrorState, 0);
          const BlockRec& m = MainBlock();
          std::vector<int> columns = {VariableIndexByName(m, "a")};
          for (const std::string& f : free) columns.push_back(VariableIndexByName(m, f.c_str()));
          columns.push_back(VariableIndexByName(m, "y"));
          table = NewParametricTable(3, columns, "T");
          for (int r = 1; r <= 3; ++r) table->SetCell(r, 1, r, true);
          MinMaxRec rec = LoadMinMaxRec();
          rec.MethodNo = static_cast<int16_t>(method);
          rec.CallLimit = calls;
          rec.MaxCallsShort = static_cast<uint16_t>(calls);
          rec.ObjectiveVarNo = static_cast<int16_t>(VariableIndexByName(m, "y"));
          rec.NFree = static_cast<int16_t>(free.size());
          rec.FreeVars.fill(0);
          for (size_t i = 0; i < free.size(); ++i)
            rec.FreeVars[i] = static_cast<int16_t>(VariableIndexByName(m, free[i].c_str()));
          StoreMinMaxRec(rec);
          TableRuns().FirstRun = 1;
          TableRuns().LastRun = 3;
          alerts.answer = kModalNo;
          alerts.texts.clear();
          const GivenCallLimitScope given(true);
          const bool ok = c.run();
          alerts.answer = 0;
          EXPECT_FALSE(ok);
          EXPECT_FALSE(AbortFlag);
          const SolveReport& r = LastSolveReport();
          EXPECT_NE(r.error, 0);
          // (A table's runs 1 and 2 solve: those may be asked.)
          if (!c.table) {
            for (const std::string& shown : alerts.texts) EXPECT_NE(shown, LoadMessage(kMsgOptimumNotFound));
          }
          ExpectOutcomeTold(c);
          if (refused) {
            EXPECT_NE(r.message.find("needs at least"), std::string::npos) << r.message;
            continue;
          }
          EXPECT_NE(r.message.find("could not be solved at any trial point"), std::string::npos) << r.message;
          // A table names the run once, in front of the run's message.
          EXPECT_EQ(r.message.find(", Call "), std::string::npos) << r.message;
          EXPECT_NE(r.message.find("A square root of a negative number"), std::string::npos) << r.message;
          if (c.table) {
            EXPECT_EQ(r.message.rfind("One or more errors occurred in runs 3 ", 0), 0u) << r.message;
            const int yc = static_cast<int>(columns.size());
            for (int run = 1; run <= 2; ++run) EXPECT_TRUE(table->IsSet(run, yc)) << run;
            for (int col = 2; col <= yc; ++col) EXPECT_FALSE(table->IsSet(3, col)) << col;
          } else {
            EXPECT_FALSE(r.available);
            EXPECT_FALSE(SolutionAvailable());
            EXPECT_FALSE(LastMinMaxOutcome().solved);
          }
        }
      }
}

TEST_F(MinMaxOutcomeTest, IntegralValueDocumentsOptimiseThroughEveryCaller) {
  // f reads the Integral table: z = y(0.5) = 0.25 whatever k, so the least
  // f is at k = c. Every caller makes the table as a solve does before the
  // first trial point, and leaves it holding the integration of the point
  // shown (y = t^2 up to k).
  const std::string text =
      "$IntegralTable t:0.25, y\n"
      "y = Integral(2*t, t, 0, k)\n"
      "z = IntegralValue(0.5, y)\n"
      "f = (k - c)^2 + z\n"
      "$VarInfo k GUESS=2 LOWER=0.6 UPPER=3\n";
  const std::vector<Caller> callers = EveryCaller("f", {"k"}, "1..2");
  // A table's runs are also compiled one by one when the equations read the
  // run number.
  const std::string eachRun = text + "n = TableRun#\n";
  for (const Caller& c : callers)
    for (const bool compiledEachRun : {false, true}) {
      if (compiledEachRun && !c.table) continue;
      SCOPED_TRACE(std::string(c.name) + (compiledEachRun ? ", compiled for each run" : ""));
      ResetAllTables();
      editor.SetText((compiledEachRun ? eachRun : text) + (c.table ? "" : "c = 1\n"));
      CompileOnly = true;
      CompileEquations(false, false);
      CompileOnly = false;
      ASSERT_EQ(ErrorState, 0);
      const BlockRec& m = MainBlock();
      table = NewParametricTable(
          2, {VariableIndexByName(m, "c"), VariableIndexByName(m, "k"), VariableIndexByName(m, "f")}, "T");
      for (int r = 1; r <= 2; ++r) table->SetCell(r, 1, r, true);
      MinMaxRec rec = LoadMinMaxRec();
      rec.ObjectiveVarNo = static_cast<int16_t>(VariableIndexByName(m, "f"));
      rec.NFree = 1;
      rec.FreeVars.fill(0);
      rec.FreeVars[0] = static_cast<int16_t>(VariableIndexByName(m, "k"));
      StoreMinMaxRec(rec);
      TableRuns().FirstRun = 1;
      TableRuns().LastRun = 2;
      alerts.count = 0;
      EXPECT_TRUE(c.run()) << LastSolveReport().message;
      EXPECT_EQ(alerts.count, 0) << alerts.last_text;
      const double cLast = c.table ? 2 : 1;
      if (c.table)
        for (int r = 1; r <= 2; ++r) {
          EXPECT_NEAR(table->Cell(r, 2), r, 1e-2) << r;
          EXPECT_NEAR(table->Cell(r, 3), 0.25, 1e-3) << r;
        }
      EXPECT_NEAR(Value("k"), cLast, 1e-2);
      EXPECT_NEAR(Value("z"), 0.25, 1e-3);
      const TableRec* integral = CurrentTable(kTableIntegral);
      if (integral == nullptr || integral->NR < 2) {
        ADD_FAILURE() << "no Integral table";
        continue;
      }
      // (An end within a small part of the output step of the row before it
      // is not given a row of its own.)
      const double tEnd = integral->Cell(integral->NR, 1);
      EXPECT_NEAR(tEnd, Value("k"), 0.01);
      EXPECT_NEAR(integral->Cell(integral->NR, 2), tEnd * tEnd, 1e-4);
    }
}

}  // namespace
}  // namespace zor

namespace zor {
namespace {

TEST_F(MinMaxOutcomeTest, MinMaxTableSearchesWithinTheBoundsTheTextGives) {
  // The only bounds are those of $VarInfo: the runs search within them (the
  // optimum of the first two runs lies on the upper one).
  editor.SetText("y = (phi - a)^2\n$VarInfo phi GUESS=0.5 LOWER=0.1 UPPER=0.9\n");
  CompileOnly = true;
  CompileEquations(false, false);
  CompileOnly = false;
  const BlockRec& m = MainBlock();
  table = NewParametricTable(
      3, {VariableIndexByName(m, "a"), VariableIndexByName(m, "phi"), VariableIndexByName(m, "y")}, "T");
  for (int r = 1; r <= 3; ++r) table->SetCell(r, 1, 0.5 * r, true);
  MinMaxRec rec = LoadMinMaxRec();
  rec.ObjectiveVarNo = static_cast<int16_t>(VariableIndexByName(m, "y"));
  rec.NFree = 1;
  rec.FreeVars[0] = static_cast<int16_t>(VariableIndexByName(m, "phi"));
  StoreMinMaxRec(rec);
  TableRuns().FirstRun = 1;
  TableRuns().LastRun = 3;
  MinMaxTable1Click();
  EXPECT_EQ(alerts.count, 0) << alerts.last_text;
  EXPECT_EQ(LastSolveReport().error, 0) << LastSolveReport().message;
  for (int r = 1; r <= 3; ++r) {
    SCOPED_TRACE(r);
    ASSERT_TRUE(table->IsSet(r, 2));
    EXPECT_NEAR(table->Cell(r, 2), std::min(0.5 * r, 0.9), 1e-4);
  }
}

TEST_F(MinMaxOutcomeTest, MinMaxTableTakesLimitsTheRunsCompute) {
  // Limits computed from the table's input: each run searches within its
  // own (the guess 0 within each), and no warning speaks of limits before
  // the run computed them.
  editor.SetText("y = (x - a)^2 + 1\nlo = a - 5\nhi = a + 5\n$VarInfo x GUESS=0 LOWER=lo UPPER=hi\n");
  CompileOnly = true;
  CompileEquations(false, false);
  CompileOnly = false;
  const BlockRec& m = MainBlock();
  table = NewParametricTable(
      3, {VariableIndexByName(m, "a"), VariableIndexByName(m, "x"), VariableIndexByName(m, "y")}, "T");
  for (int r = 1; r <= 3; ++r) table->SetCell(r, 1, r, true);
  MinMaxRec rec = LoadMinMaxRec();
  rec.ObjectiveVarNo = static_cast<int16_t>(VariableIndexByName(m, "y"));
  rec.NFree = 1;
  rec.FreeVars[0] = static_cast<int16_t>(VariableIndexByName(m, "x"));
  StoreMinMaxRec(rec);
  TableRuns().FirstRun = 1;
  TableRuns().LastRun = 3;
  warnings.items.clear();
  MinMaxTable1Click();
  EXPECT_EQ(alerts.count, 0) << alerts.last_text;
  EXPECT_TRUE(warnings.items.empty()) << warnings.items.front();
  for (int r = 1; r <= 3; ++r) EXPECT_NEAR(table->Cell(r, 2), r, 1e-4) << r;
}

TEST_F(MinMaxOutcomeTest, TheGeneticSearchMakesItsGenerationsUnlessALimitIsGiven) {
  // The dialog's defaults: 32 individuals, 128 generations, the new
  // document's 400 calls (not shown for this method).
  editor.SetText(std::string(kBowl) + "a = 1\n");
  CompileOnly = true;
  CompileEquations(false, false);
  CompileOnly = false;
  const BlockRec& m = MainBlock();
  MinMaxRec rec = LoadMinMaxRec();
  rec.MethodNo = kMethodGenetic;
  rec.ObjectiveVarNo = static_cast<int16_t>(VariableIndexByName(m, "y"));
  rec.NFree = 2;
  rec.FreeVars[0] = static_cast<int16_t>(VariableIndexByName(m, "x"));
  rec.FreeVars[1] = static_cast<int16_t>(VariableIndexByName(m, "z"));
  StoreMinMaxRec(rec);
  ASSERT_EQ(EffectiveCallLimit(rec), 400);
  MinMax1Click();
  EXPECT_EQ(LastSolveReport().error, 0) << LastSolveReport().message;
  EXPECT_EQ(LoadMinMaxRec().GenerationsDone, 128);
  EXPECT_GT(LoadMinMaxRec().CallCount, 4096);
  EXPECT_NEAR(Value("y"), 1, 1e-3);
  EXPECT_EQ(windows.Caption(kSlotSolution), "Solution");

  // A limit typed in the dialog (before the method was switched to the
  // genetic one) binds it, as --calls does.
  MinimizeRequest q;
  q.objective = "y";
  q.freeVariables = {"x", "z"};
  q.method = kMethodGenetic;
  ASSERT_TRUE(PrepareMinMax(q)) << alerts.last_text;
  MinMaxDialogModel dialog;
  dialog.Activate(false);
  dialog.Method = kMethodGenetic;
  dialog.MaxCalls = "300";
  ASSERT_TRUE(dialog.Ok());
  EXPECT_TRUE(dialog.CallLimitGiven);
  EXPECT_EQ(LoadMinMaxRec().CallLimit, 300);
  dialog.Activate(false);
  ASSERT_TRUE(dialog.Ok());
  EXPECT_FALSE(dialog.CallLimitGiven);
  q.callLimit = 300;
  EXPECT_FALSE(MinimizeCommand(q));
  EXPECT_EQ(LastSolveReport().message.rfind("The genetic search reached the limit of 300 function calls", 0), 0u)
      << LastSolveReport().message;
  EXPECT_TRUE(MinMaxEndedShort());
}

TEST_F(MinMaxOutcomeTest, TheWarningsShownWithTheOptimumAreItsOwn) {
  // The trial points at the upper bound warn "far out"; every point below 5
  // warns of itself (a routine of two arguments: no call is answered from
  // the memo of an earlier one, each warns). Shown with the optimum (x = 1) are the warnings of its
  // own solution, in the console and in the window alike, whatever the
  // search tried on the way.
  const std::string text =
      "FUNCTION edge(x, k)\n"
      "  IF x > 8 THEN CALL WARNING('far out: XXXF2', x)\n"
      "  IF x < 5 THEN CALL WARNING('inside: XXXF2', x)\n"
      "  edge := x*k\n"
      "END\n"
      "y = (edge(x, 1) - 1)^2 + (z - 2)^2 + 1\n"
      "$VarInfo x GUESS=0 LOWER=-10 UPPER=10\n$VarInfo z GUESS=0 LOWER=-10 UPPER=10\n";
  struct Search {
    int method;
    std::vector<std::string> free;
    const char* fixed;  // the equation that fixes the other variable
  };
  const std::vector<Search> searches = {
      {kMethodVariableMetric, {"x"}, "z = 2\n"},  // the quadratic search tries both bounds first
      {kMethodConjugate, {"x"}, "z = 2\n"},
      {kMethodConjugate, {"x", "z"}, ""},
      {kMethodDirect, {"x", "z"}, ""},
  };
  ModelWarningHost window;
  for (const Search& s : searches)
    for (const bool inWindow : {false, true}) {
      SCOPED_TRACE(std::to_string(s.method) + (s.free.size() > 1 ? " two" : " one") +
                   (inWindow ? " window" : " console"));
      editor.SetText(text + s.fixed);
      MinimizeRequest q;
      q.objective = "y";
      q.freeVariables = s.free;
      q.method = s.method;
      q.callLimit = 2000;
      warnings.items.clear();
      std::vector<std::string> shown;
      if (inWindow) {
        // The dialog's run, with the settings the request stored.
        ASSERT_TRUE(PrepareMinMax(q)) << alerts.last_text;
        InstallWarningHost(&window);
        MinMax1Click();
        InstallWarningHost(&warnings);
        for (const WarningLine& l : WarningsModel().Lines()) shown.push_back(l.Text);
        EXPECT_EQ(LastSolveReport().error, 0) << LastSolveReport().message;
      } else {
        EXPECT_TRUE(MinimizeCommand(q)) << alerts.last_text;
        shown = warnings.items;
      }
      EXPECT_NEAR(Value("x"), 1, 1e-3);
      EXPECT_EQ(shown, std::vector<std::string>{"inside: 1.00"});
    }
}

}  // namespace
}  // namespace zor
