// Every calculation command ends the same way whoever starts it: the
// window's command, a macro line and the console's call give the same
// outcome (solved or failed, a solution standing or not) and leave the same
// values, on a document where the command succeeds and on one where it
// fails. A command that fails leaves no solution and the values as they
// were before it ran.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "analyses/install.h"
#include "analyses/minmax/minmax.h"
#include "analyses/minmax/minmax_rec.h"
#include "analyses/solve_table.h"
#include "analyses/uncertainty.h"
#include "app/child_windows.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/model.h"
#include "core/random.h"
#include "core/warning_list.h"
#include "core/window_slots.h"
#include "equations/compile_state.h"
#include "equations/driver.h"
#include "equations/solution_state.h"
#include "macros/macro_engine.h"
#include "shell/calculate_commands.h"
#include "shell/program.h"
#include "shell/solve_command.h"
#include "tables/table_model.h"

namespace zor {
namespace {

// The dialogs answered as a user would: the uncertainty dialog with y
// calculated from x measured to 0.1; the others with their defaults.
class ChoosingDialogs : public AnalysesDialogs {
 public:
  std::optional<UncertaintyChoice> Uncertainty(UncertaintyDialogModel& m) override {
    for (UncertaintyItem& i : m.Calculated) i.Chosen = i.Name == "y";
    for (UncertaintyItem& i : m.Measured) {
      i.Chosen = i.Name == "x";
      if (i.Chosen) {
        VariableRec& v = MainBlock().Var(i.VarNo);
        v.Uncertainty = 0.1;
        v.RelativeUC = false;
      }
    }
    bool openGrid = false;
    if (!m.Ok(openGrid, false)) return std::nullopt;
    return m.Choice();
  }
};

enum class Command { Solve, SolveTable, MinMax, MinMaxTable, Uncertainty };

struct Case {
  const char* name;
  Command command;
  const char* text;                // the equations
  std::vector<double> tableInputs;  // the table's first column, for a table command
  bool succeeds;
};

// What a command left: its outcome and every value it shows.
struct Left {
  bool failed = false;
  bool available = false;
  std::vector<double> values;  // x, y (and the table's cells)
};

class CommandCallersTest : public ::testing::Test {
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
    InstallAnalysesDialogs(&dialogs);
  }
  void TearDown() override {
    InstallAnalysesDialogs(nullptr);
    InstallChildWindows(nullptr);
    ActiveMinMaxLog().Close();
    ResetProgramState();
  }

  static double Value(const char* name) {
    const int k = VariableIndexByName(MainBlock(), name);
    return k > 0 ? MainBlock().Var(k).Value : std::nan("");
  }

  // The document as each caller finds it: the text compiled, its table and
  // its Min/Max settings (y over x).
  void Open(const Case& c) {
    ResetAllTables();
    ClearSolveReport();
    editor.SetText(c.text);
    CompileOnly = true;
    CompileEquations(false, false);
    CompileOnly = false;
    ASSERT_EQ(ErrorState, 0);
    const BlockRec& m = MainBlock();
    const bool table = c.command == Command::SolveTable || c.command == Command::MinMaxTable;
    if (table) {
      const char* input = c.command == Command::SolveTable ? "x" : "a";
      std::vector<int> columns = {VariableIndexByName(m, input)};
      if (c.command == Command::MinMaxTable) columns.push_back(VariableIndexByName(m, "x"));
      columns.push_back(VariableIndexByName(m, "y"));
      TableRec* t = NewParametricTable(static_cast<int>(c.tableInputs.size()), columns, "T");
      for (size_t r = 0; r < c.tableInputs.size(); ++r) t->SetCell(static_cast<int>(r + 1), 1, c.tableInputs[r], true);
      TableRuns().FirstRun = 1;
      TableRuns().LastRun = static_cast<int>(c.tableInputs.size());
    }
    MinMaxRec rec = LoadMinMaxRec();
    rec.ObjectiveVarNo = static_cast<int16_t>(VariableIndexByName(m, "y"));
    rec.NFree = 1;
    rec.FreeVars.fill(0);
    rec.FreeVars[0] = static_cast<int16_t>(VariableIndexByName(m, "x"));
    StoreMinMaxRec(rec);
    SeedRandom(0);
  }

  Left What(const Case& c) {
    Left l;
    const SolveReport& r = LastSolveReport();
    l.failed = r.error != 0;
    l.available = SolutionAvailable();
    l.values = {Value("x"), Value("y")};
    if (const TableRec* t = ParametricTable(); t != nullptr && (c.command == Command::SolveTable || c.command == Command::MinMaxTable))
      for (int row = 1; row <= t->NR; ++row)
        for (int col = 1; col <= t->ColumnCount(); ++col) l.values.push_back(t->IsSet(row, col) ? t->Cell(row, col) : -1e99);
    return l;
  }

  static void Macro(const std::string& line) {
    ClearError();
    RunMacroText("t.zmf", line + "\n", ::testing::TempDir());
  }

  // The command through the window (its menu command), a macro line and
  // the engine call the console makes.
  void Run(const Case& c, const std::string& caller) {
    MinimizeRequest q;
    q.objective = "y";
    q.freeVariables = {"x"};
    q.method = LoadMinMaxRec().MethodNo;
    switch (c.command) {
      case Command::Solve:
        if (caller == "window") Solve1Click();
        else if (caller == "macro") Macro("SOLVE");
        else CompileEquations(false, true);
        break;
      case Command::SolveTable:
        if (caller == "window") SolveTable1Click();
        else if (caller == "macro") Macro("SOLVETABLE 'T'");
        else SolveTable(SolveTableRequest{});
        break;
      case Command::MinMax:
        if (caller == "window") MinMax1Click();
        else if (caller == "macro") Macro("MINIMIZE y x");
        else MinimizeCommand(q);
        break;
      case Command::MinMaxTable:
        q.table = true;
        if (caller == "window") MinMaxTable1Click();
        else if (caller == "macro") Macro("MINIMIZETABLE /Table='T' /Rows=1.." + std::to_string(c.tableInputs.size()) + " y x");
        else MinimizeCommand(q);
        break;
      case Command::Uncertainty:
        if (caller == "window") UncertaintyPropagation1Click();
        else if (caller == "macro") Macro("UNCERTAINTY y, x=A0.1");
        else RunUncertaintyCommand({"y"}, {MeasuredSpec{"x", 0.1, false, ""}});
        break;
    }
  }

  TextBufferEditor editor;
  HeadlessAlertHost alerts;
  CollectingWarningHost warnings;
  HeadlessChildWindows windows;
  ChoosingDialogs dialogs;
};

void ExpectSameValues(const std::vector<double>& a, const std::vector<double>& b) {
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::isnan(a[i]) && std::isnan(b[i])) continue;
    EXPECT_NEAR(a[i], b[i], 1e-6 * std::max(1.0, std::fabs(a[i]))) << "value " << i;
  }
}

TEST_F(CommandCallersTest, EveryCallerOfACommandHasTheSameOutcomeAndValues) {
  const char* bowl = "y = (x - a)^2 + 1\n$VarInfo x GUESS=0 LOWER=-5 UPPER=5\n";
  // Every trial point fails once a > 2.
  const char* noPoint = "y = (x - a)^2 + 1 + sqrt(2 - a)\n$VarInfo x GUESS=0 LOWER=-5 UPPER=5\n";
  const std::vector<Case> cases = {
      {"Solve", Command::Solve, "x = 12\ny = ln(x - 10)\n", {}, true},
      {"Solve failing", Command::Solve, "x = 3\ny = ln(x - 10)\n", {}, false},
      {"Solve Table", Command::SolveTable, "y = ln(x - 10)\n", {12, 13}, true},
      {"Solve Table, every run failing", Command::SolveTable, "y = ln(x - 10)\n", {3, 4}, false},
      {"Min/Max", Command::MinMax, "a = 1\n", {}, true},
      {"Min/Max, no point solving", Command::MinMax, "a = 3\n", {}, false},
      {"Min/Max Table", Command::MinMaxTable, "", {1, 2}, true},
      {"Min/Max Table, every run failing", Command::MinMaxTable, "", {3, 4}, false},
      {"Uncertainty", Command::Uncertainty, "x = 3\ny = x^2 + 1\n", {}, true},
      {"Uncertainty failing", Command::Uncertainty, "x = 3\ny = ln(x - 10)\n", {}, false},
  };
  for (const Case& base : cases) {
    Case c = base;
    std::string text = c.text;
    if (c.command == Command::MinMax || c.command == Command::MinMaxTable)
      text = std::string(c.succeeds ? bowl : noPoint) + c.text;
    c.text = text.c_str();
    std::optional<Left> first;
    for (const std::string caller : {"window", "macro", "console"}) {
      SCOPED_TRACE(std::string(c.name) + " through the " + caller);
      Open(c);
      if (HasFatalFailure()) return;
      const std::vector<double> before = What(c).values;
      Run(c, caller);
      const Left l = What(c);
      EXPECT_EQ(l.failed, !c.succeeds) << LastSolveReport().message;
      EXPECT_EQ(l.available, c.succeeds);
      // A command that leaves no solution leaves the values as they were.
      if (!c.succeeds) {
        EXPECT_TRUE(std::isnan(before[0]) || std::fabs(l.values[0] - before[0]) < 1e-12 ||
                    (IsNotSet(before[0]) && IsNotSet(l.values[0])))
            << "x " << before[0] << " became " << l.values[0];
      }
      if (!first) {
        first = l;
        continue;
      }
      EXPECT_EQ(l.failed, first->failed);
      EXPECT_EQ(l.available, first->available);
      // After a failure the unknowns hold no value (shown as not set, in
      // whichever form the caller's compile left it): the inputs and the
      // table's cells are compared.
      std::vector<double> mine = l.values, theirs = first->values;
      if (!c.succeeds) mine[1] = theirs[1] = 0;
      ExpectSameValues(mine, theirs);
    }
  }
}

}  // namespace
}  // namespace zor
