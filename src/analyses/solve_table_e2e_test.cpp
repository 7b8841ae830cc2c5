// Solve Table and uncertainty propagation end to end: real equation texts,
// real Parametric tables, numbers checked against independent solutions.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "analyses/install.h"
#include "analyses/run_solver.h"
#include "analyses/solve_table.h"
#include "analyses/solve_table_dialog.h"
#include "analyses/uncertainty.h"
#include "core/macro_recorder.h"
#include "core/run_context.h"
#include "core/prefs.h"
#include "equations/special_names.h"
#include "core/uncertainty_amount.h"
#include "core/write_access.h"
#include "equations/solution_state.h"
#include "shell/program.h"
#include "solver/funcs_eval.h"
#include "solver/solver_state.h"
#include "solver/text_test_fixture.h"
#include "tables/table_model.h"
#include "tables/table_view.h"

namespace zor {
namespace {

using testing_support::EquationTextTest;

class SolveTableTest : public EquationTextTest {
 protected:
  void SetUp() override {
    StartProgram();
    EquationTextTest::SetUp();
    ResetAllTables();
    TableRuns() = TableRunChoices{};
    SolveTableSettings() = SolveTableOptions{};
  }
  void TearDown() override {
    InstallAnimationHost(nullptr);
    InstallMacroRecorder(nullptr);
    ResetAllTables();
    EquationTextTest::TearDown();
  }
  // Compiles text and makes a Parametric table of `rows` rows over the named
  // variables; inputs[c] gives column c's input per row (NAN: computed).
  TableRec* MakeTable(const std::string& text, const std::vector<std::string>& names, int rows,
                      const std::vector<std::vector<double>>& inputs, const char* name = "Table 1") {
    EXPECT_EQ(Compile(text), 0) << text;
    std::vector<int> vars;
    for (const std::string& n : names) {
      int k = VariableIndexByName(MainBlock(), n);
      EXPECT_GT(k, 0) << n;
      vars.push_back(k);
    }
    TableRec* t = NewParametricTable(rows, vars, name);
    for (size_t c = 0; c < inputs.size(); ++c)
      for (int r = 1; r <= rows && r <= static_cast<int>(inputs[c].size()); ++r)
        if (!std::isnan(inputs[c][r - 1])) t->SetCell(r, static_cast<int>(c) + 1, inputs[c][r - 1], true);
    return t;
  }
  // OK in the Solve Table dialog as it opens, and the runs it plans.
  void SolveFromTheDialog() {
    SolveTableDialogModel d;
    d.Activate();
    alerts.last_text.clear();
    std::optional<SolveTablePlan> plan = d.Ok();
    ASSERT_TRUE(plan.has_value());
    SolveChosenTables(*plan);
  }
  double SolveAlone(const std::string& text, const char* name) {
    EXPECT_EQ(Solve(text), 0) << text;
    return Value(name);
  }
  static std::vector<double> Range(int n, double first, double step) {
    std::vector<double> v;
    for (int i = 0; i < n; ++i) v.push_back(first + step * i);
    return v;
  }
};

TEST_F(SolveTableTest, FailedRunIsEmptiedListedAndTheOthersSolve) {
  std::vector<double> x = Range(10, 1, 1);
  x[3] = 0;  // run 4 divides by zero
  TableRec* t = MakeTable("y = 1/x", {"x", "y"}, 10, {x});
  SolveTableRequest rq;
  rq.FirstRun = 1;
  rq.LastRun = 10;
  SolveTableOutcome o = SolveTable(rq);
  EXPECT_EQ(o.FailedRuns, std::vector<int>{4});
  for (int r = 1; r <= 10; ++r) {
    if (r == 4) {
      EXPECT_FALSE(t->IsSet(r, 2));
    }
    else EXPECT_NEAR(t->Cell(r, 2), 1.0 / r, 1e-12) << r;
  }
  EXPECT_TRUE(HasWarning("One or more errors occurred in runs 4  of Table 1.")) << o.Summary;

  // Stop on error: the sequence ends at run 4 and says so.
  SetUp();
  warnings.items.clear();
  t = MakeTable("y = 1/x", {"x", "y"}, 10, {x});
  rq.StopOnError = true;
  o = SolveTable(rq);
  EXPECT_EQ(o.StoppedAtRun, 4);
  for (int r = 1; r <= 3; ++r) EXPECT_TRUE(t->IsSet(r, 2));
  for (int r = 4; r <= 10; ++r) EXPECT_FALSE(t->IsSet(r, 2)) << r;
  EXPECT_EQ(alerts.last_text.rfind("Run 4: ", 0), 0u) << alerts.last_text;
  EXPECT_FALSE(HasWarning("One or more errors"));
}

// After the runs the Arrays table shows the values the last run left, as the
// Solution window (and a report made of both) does, not those of the single
// solve before the table.
TEST_F(SolveTableTest, TheArraysTableShowsTheLastRunAsTheSolutionDoes) {
  const std::string arrays = "$ARRAYS ON\nDUPLICATE i=1,3\n a[i] = i*k\nEND\ns = sum(a[1..3])\n";
  ASSERT_EQ(Solve("k = 10\n" + arrays), 0);
  BuildArraysTable(false);
  auto arrayValue = [](int row) -> double {
    const TableRec* t = CurrentTable(kTableArrays);
    if (t == nullptr) return NAN;
    for (int c = 1; c <= t->ColumnCount(); ++c)
      if (t->Col(c)->Name() == "a[i]") return t->Cell(row, c);
    return NAN;
  };
  EXPECT_DOUBLE_EQ(arrayValue(3), 30);
  MakeTable(arrays, {"k", "s"}, 3, {{1, 2, 3}});
  SolveTableRequest rq;
  rq.FirstRun = 1;
  rq.LastRun = 3;
  SolveTable(rq);
  EXPECT_DOUBLE_EQ(Value("s"), 18);
  EXPECT_DOUBLE_EQ(arrayValue(3), 9) << "the last run's a[3]";
}

TEST_F(SolveTableTest, ColumnVariableSetByAnEquationNamesItAndTheRun) {
  MakeTable("y = 2*x\nx = 3", {"x", "y"}, 3, {{1, 2, 3}});
  SolveTableRequest rq;
  rq.StopOnError = true;
  SolveTable(rq);
  EXPECT_NE(alerts.last_text.find("Run 1: x is previously set to a value"), std::string::npos)
      << alerts.last_text;
}

TEST_F(SolveTableTest, ComplexColumnsGiveTheRealAndTheImaginaryPart) {
  // Columns of both parts vary both; a column of the real part alone leaves
  // the imaginary part 0.
  TableRec* t = MakeTable("$Complex On i\nV = 2*ZL", {"ZL_r", "ZL_i", "V_r", "V_i"}, 2, {{1, 2}, {3, -4}});
  SolveTableRequest rq;
  rq.StopOnError = true;
  SolveTable(rq);
  EXPECT_TRUE(alerts.last_text.empty()) << alerts.last_text;
  for (int r = 1; r <= 2; ++r) {
    EXPECT_NEAR(t->Cell(r, 3), 2 * t->Cell(r, 1), 1e-12) << r;
    EXPECT_NEAR(t->Cell(r, 4), 2 * t->Cell(r, 2), 1e-12) << r;
  }
  ResetAllTables();
  t = MakeTable("$Complex On i\nV = 2*ZL", {"ZL_r", "V_r", "V_i"}, 2, {{1, 2}});
  SolveTable(rq);
  EXPECT_TRUE(alerts.last_text.empty()) << alerts.last_text;
  EXPECT_NEAR(t->Cell(2, 2), 4.0, 1e-12);
  EXPECT_EQ(t->Cell(2, 3), 0.0);
}

TEST_F(SolveTableTest, RunsThatGoOnAfterErrorsListEachReasonAndTheSummaryNamesTheFirst) {
  MakeTable("y = 2*x\nx = 3", {"x", "y"}, 3, {{1, 2, 3}});
  const std::string summary =
      "One or more errors occurred in runs 1 2 3  of Table 1.  Run 1: x is previously set to a value in "
      "the Equations window or the Diagram window.";
  SolveFromTheDialog();
  EXPECT_EQ(alerts.last_text, summary);
  for (const char* run : {"Run 1: x is previously set", "Run 2: x is previously set", "Run 3: x is previously set"})
    EXPECT_TRUE(HasWarning(run)) << run;
  // The table window's corner arrow shows the failure as the dialog does.
  alerts.last_text.clear();
  TableSolver().SolveRuns(1, 3);
  EXPECT_EQ(alerts.last_text, summary);
}

TEST_F(SolveTableTest, EveryRowEqualsAnIndependentSolveWhenTheInputPatternChanges) {
  // Rows 1-4 give x, rows 5-8 give y: the blocking changes between them.
  const std::string eq = "y = x^3 + 2*x + z\nz = ln(x + 3)";
  const double nan = NAN;
  std::vector<double> xs = {0.5, 1, 1.5, 2, nan, nan, nan, nan};
  std::vector<double> ys = {nan, nan, nan, nan, 3, 7, 12, 20};
  TableRec* t = MakeTable(eq, {"x", "y", "z"}, 8, {xs, ys});
  const int kx = VariableIndexByName(MainBlock(), "x");
  MainBlock().Var(kx).Guess = 1;
  const double guessBefore = MainBlock().Var(kx).Guess;
  SolveTableOutcome o = SolveTable(SolveTableRequest{});
  ASSERT_TRUE(o.FailedRuns.empty());
  EXPECT_DOUBLE_EQ(MainBlock().Var(kx).Guess, guessBefore);
  std::vector<std::vector<double>> rows;
  for (int r = 1; r <= 8; ++r) rows.push_back({t->Cell(r, 1), t->Cell(r, 2), t->Cell(r, 3)});
  for (int r = 1; r <= 8; ++r) {
    SetUp();
    const std::string in = r <= 4 ? "x = " + std::to_string(xs[r - 1]) : "y = " + std::to_string(ys[r - 1]);
    ASSERT_EQ(Solve(eq + "\n" + in), 0) << in;
    EXPECT_NEAR(rows[r - 1][0], Value("x"), 1e-9 * std::fabs(Value("x"))) << r;
    EXPECT_NEAR(rows[r - 1][1], Value("y"), 1e-9 * std::fabs(Value("y"))) << r;
    EXPECT_NEAR(rows[r - 1][2], Value("z"), 1e-9 * std::fabs(Value("z"))) << r;
  }
}

TEST_F(SolveTableTest, IdealGasTableMatchesPublishedAirDensity) {
  // Ideal-gas air at 101.325 kPa: density 1.2041 kg/m3 at 20 C, 1.2754 at 0 C
  // (R = 0.287042 kJ/kg-K).
  const std::string eq = "R = 0.287042\nP = 101.325\nrho = P/(R*(T + 273.15))";
  TableRec* t = MakeTable(eq, {"T", "rho"}, 3, {{0, 20, 100}});
  ASSERT_TRUE(SolveTable(SolveTableRequest{}).FailedRuns.empty());
  EXPECT_NEAR(t->Cell(1, 2), 1.2923, 1e-3);
  EXPECT_NEAR(t->Cell(2, 2), 1.2041, 1e-3);
  EXPECT_NEAR(t->Cell(3, 2), 0.9458, 1e-3);
}

TEST_F(SolveTableTest, EquationsThatDependOnTheRunAreCompiledForEachRun) {
  const std::string eq = "$IF TableRun# < 3\ny = 2*x\n$ELSE\ny = 3*x\n$ENDIF";
  TableRec* t = MakeTable(eq, {"x", "y"}, 4, {{1, 2, 3, 4}});
  SolveTableOutcome o = SolveTable(SolveTableRequest{});
  ASSERT_TRUE(o.FailedRuns.empty()) << o.Summary;
  EXPECT_DOUBLE_EQ(t->Cell(1, 2), 2);
  EXPECT_DOUBLE_EQ(t->Cell(2, 2), 4);
  EXPECT_DOUBLE_EQ(t->Cell(3, 2), 9);
  EXPECT_DOUBLE_EQ(t->Cell(4, 2), 12);
  // TableRun# inside an expression that the compile solves at once: each
  // run has its own value (the runs compile again, taking the record over).
  for (const char* text : {"y = 10 + 10*TableRun#", "y = 10 + 10*TableRun#\nz = y"}) {
    SetUp();
    ASSERT_EQ(Compile("q = 1"), 0);
    t = MakeTable(text, {"y"}, 3, {});
    o = SolveTable(SolveTableRequest{});
    ASSERT_TRUE(o.FailedRuns.empty()) << o.Summary;
    for (int r = 1; r <= 3; ++r) EXPECT_DOUBLE_EQ(t->Cell(r, 1), 10 + 10 * r) << text << " run " << r;
  }
}

TEST_F(SolveTableTest, BackwardsRangeSolvesFromTheLastRunDown) {
  TableRec* t = MakeTable("y = x^2", {"x", "y"}, 10, {Range(10, 1, 1)});
  SolveTableRequest rq;
  rq.FirstRun = 3;
  rq.LastRun = 7;
  rq.SolveBackwards = true;
  SolveTableOutcome o = SolveTable(rq);
  EXPECT_EQ(o.RunsSolved, (std::vector<int>{7, 6, 5, 4, 3}));
  EXPECT_FALSE(t->IsSet(2, 2));
  EXPECT_DOUBLE_EQ(t->Cell(5, 2), 25);
  EXPECT_FALSE(t->IsSet(8, 2));
}

TEST_F(SolveTableTest, AfterTheRunsTheTableIsSavedAndTheDoLastSectionSolves) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("zor_solve_table_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  WriteAccess().AllowedFolders = {dir.string()};
  const std::string runs = (dir / "runs.csv").string(), total = (dir / "total.csv").string();
  // The table's name is known inside its runs; the section after the runs
  // reads the whole table.
  TableRec* t = MakeTable("y = x^2\nn = StringLen(TableName$)\n$SaveTable Parametric '" + runs +
                              "'\n$DoLast\ntotal = SumParametric('Squares', 'y')\n$Export '" + total +
                              "' total\n$EndDoLast\n",
                          {"x", "y", "n"}, 3, {{1, 2, 3}}, "Squares");
  SolveTableOutcome o = SolveTable(SolveTableRequest{});
  EXPECT_EQ(o.Error, 0) << o.Summary;
  EXPECT_DOUBLE_EQ(t->Cell(3, 3), 7);
  auto read = [](const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  EXPECT_EQ(read(runs), "\"x\",\"y\",\"n\"\r\n1,1,7\r\n2,4,7\r\n3,9,7\r\n");
  EXPECT_NEAR(std::strtod(read(total).c_str(), nullptr), 14, 1e-6);
  EXPECT_NEAR(Value("total"), 14, 1e-6);
  WriteAccess().AllowedFolders.clear();
  std::error_code ec;
  fs::remove_all(dir, ec);
}

// A table that cannot be written where named (a folder, a FIFO: nothing is
// written into either) fails the solution with a message naming the file.
TEST_F(SolveTableTest, SavingATableOntoAFolderOrAFifoIsAnError) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("zor_save_special_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "folder.csv");
  ASSERT_EQ(::mkfifo((dir / "pipe.csv").c_str(), 0600), 0);
  WriteAccess().AllowedFolders = {dir.string()};
  MakeTable("y = 2*x\nx = 1\n", {"x", "y"}, 2, {{1, 2}});
  for (const char* name : {"folder.csv", "pipe.csv"}) {
    const std::string target = (dir / name).string();
    EXPECT_NE(Solve("y = 2*x\nx = 1\n$SaveTable Parametric '" + target + "'\n"), 0) << name;
    EXPECT_NE(alerts.last_text.find(target), std::string::npos) << name << ": " << alerts.last_text;
  }
  EXPECT_TRUE(fs::is_directory(dir / "folder.csv"));
  EXPECT_TRUE(fs::is_empty(dir / "folder.csv"));
  EXPECT_TRUE(fs::is_fifo(dir / "pipe.csv"));
  WriteAccess().AllowedFolders.clear();
  fs::remove_all(dir);
}

// Every file the runs' directives cannot write is told: per run as a
// warning naming the run, after the runs without one; the table command's
// report fails with the first, so that a macro or a console run ends on it.
TEST_F(SolveTableTest, FilesTheRunsCannotWriteAreEachReported) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("zor_table_writes_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  WriteAccess().AllowedFolders = {dir.string()};
  const std::string missing = (dir / "nofolder").string();
  struct Case {
    std::string directive;
    std::vector<std::string> told;  // the warnings' beginnings, in order
  } cases[] = {
      {"$Export '" + missing + "/e.csv' x y", {"Run 1: Can not write", "Run 2: Can not write", "Run 3: Can not write"}},
      {"$SaveTable Parametric '" + missing + "/p.csv'", {"Can not write"}},
  };
  for (const Case& c : cases) {
    SetUp();
    warnings.items.clear();
    TableRunWriteFailures().clear();
    MakeTable("y = x^2\n" + c.directive + "\n", {"x", "y"}, 3, {{1, 2, 3}});
    SolveTableOutcome o = SolveTable(SolveTableRequest{});
    EXPECT_EQ(o.Error, 0) << c.directive;
    EXPECT_DOUBLE_EQ(ParametricTable()->Cell(3, 2), 9) << c.directive;
    std::vector<std::string> told;
    for (const std::string& w : warnings.items)
      if (w.find("Can not write") != std::string::npos) told.push_back(w.substr(0, w.find("write") + 5));
    EXPECT_EQ(told, c.told) << c.directive;
    ASSERT_EQ(o.WriteFailures.size(), c.told.size()) << c.directive;
    EXPECT_EQ(TableRunWriteFailures(), o.WriteFailures);
    EXPECT_NE(LastSolveReport().error, 0) << c.directive;
    EXPECT_EQ(LastSolveReport().message, o.WriteFailures.front());
    EXPECT_NE(o.WriteFailures.front().find("nofolder"), std::string::npos) << o.WriteFailures.front();
  }
  // A file outside the folders the document (in dir/doc) may write in is
  // refused, and the refusal is told the same way, per run and after the runs.
  struct DocumentNames : SpecialNameService {
    std::string folder;
    std::string Text(const std::string& uc) override {
      if (uc == "ZORFILEDIR$") return folder;
      if (uc == "ZORFILENAME$") return "d.zor";
      return SpecialNameService::Text(uc);
    }
  } names;
  fs::create_directories(dir / "doc");
  names.folder = (dir / "doc").string();
  InstallSpecialNameService(&names);
  const std::vector<std::string> heldFolders = Preferences().WriteFolders;
  Preferences().WriteFolders.clear();
  WriteAccess().AllowedFolders.clear();
  const std::string outside = (dir / "escape.csv").string();
  for (const std::string& directive : {"$Export '" + outside + "' x", "$SaveTable Parametric '" + outside + "'"}) {
    SetUp();
    warnings.items.clear();
    alerts.write_answer = kModalNo;  // nobody allows it
    ForgetAllowedWriteFolders();
    MakeTable("y = x^2\n" + directive + "\n", {"x", "y"}, 2, {{1, 2}});
    SolveTableOutcome o = SolveTable(SolveTableRequest{});
    EXPECT_FALSE(fs::exists(outside)) << directive;
    EXPECT_EQ(o.WriteFailures.size(), directive[1] == 'E' ? 2u : 1u) << directive;
    for (const std::string& w : o.WriteFailures) EXPECT_TRUE(HasWarning(w)) << w;
    EXPECT_NE(LastSolveReport().error, 0) << directive;
  }
  InstallSpecialNameService(nullptr);
  Preferences().WriteFolders = heldFolders;
  WriteAccess().AllowedFolders.clear();
  std::error_code ec;
  fs::remove_all(dir, ec);
}

// $Export writes one line per run in the order the runs go, the first run
// solved starting the file: backwards, and a range that starts past row 1
// (a file of an earlier command is not added to).
TEST_F(SolveTableTest, ExportWritesEveryRunInTheOrderTheRunsGo) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("zor_table_export_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  WriteAccess().AllowedFolders = {dir.string()};
  const std::string file = (dir / "runs.txt").string();
  auto read = [&] {
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  // The runs' x, in the order the file holds their lines.
  auto runsInFile = [&] {
    std::vector<double> xs;
    std::istringstream in(read());
    for (std::string line; std::getline(in, line);) xs.push_back(std::strtod(line.c_str(), nullptr));
    return xs;
  };
  struct Case {
    int first, last;
    bool backwards;
    std::vector<double> xs;
  } cases[] = {
      {1, 4, true, {4, 3, 2, 1}},
      {2, 3, false, {2, 3}},
      {2, 4, true, {4, 3, 2}},
  };
  for (const Case& c : cases) {
    SetUp();
    std::ofstream(file) << "a file of an earlier command\n";
    MakeTable("y = x^2\n$Export /H '" + file + "' x y\n", {"x", "y"}, 4, {{1, 2, 3, 4}});
    SolveTableRequest rq;
    rq.FirstRun = c.first;
    rq.LastRun = c.last;
    rq.SolveBackwards = c.backwards;
    SolveTableOutcome o = SolveTable(rq);
    EXPECT_EQ(o.Error, 0);
    EXPECT_EQ(runsInFile(), c.xs) << c.first << ".." << c.last << (c.backwards ? " backwards" : "") << "\n" << read();
  }
  // /F exports once, in the run that ends the sequence (run 1 going back).
  SetUp();
  MakeTable("y = x^2\n$Export /F /H '" + file + "' x y\n", {"x", "y"}, 4, {{1, 2, 3, 4}});
  SolveTableRequest rq;
  rq.SolveBackwards = true;
  SolveTable(rq);
  EXPECT_EQ(runsInFile(), std::vector<double>{1});
  WriteAccess().AllowedFolders.clear();
  std::error_code ec;
  fs::remove_all(dir, ec);
}

// A statement of the $DoLast section that fails is the one named: its line
// and its text are selected, after a single solution and after table runs.
TEST_F(SolveTableTest, FailingDoLastStatementIsNamed) {
  const std::string text = "x = 2\n$DoLast\nz = x + 1\nbad = sqrt(-1) + y\n$EndDoLast\ny = 3*x\n";
  const std::string stmt = "bad = sqrt(-1) + y";
  EXPECT_NE(Solve(text), 0);
  EXPECT_EQ(editor.SelectionStart(), static_cast<int>(text.find(stmt)));
  EXPECT_EQ(editor.SelectionLength(), static_cast<int>(stmt.size()));
  SetUp();
  const std::string table = "y = 3*a\n$DoLast\nz = y + 1\nbad = sqrt(-1) + y\n$EndDoLast\n";
  MakeTable(table, {"a", "y"}, 2, {{1, 2}});
  editor.Select(0, 0);
  SolveTableOutcome o = SolveTable(SolveTableRequest{});
  EXPECT_NE(o.Error, 0);
  EXPECT_EQ(editor.SelectionStart(), static_cast<int>(table.find(stmt)));
  EXPECT_EQ(editor.SelectionLength(), static_cast<int>(stmt.size()));
}

TEST(AnimationPacing, PausesAndSkipsFollowTheInterval) {
  EXPECT_EQ(PaceOfInterval(1, 40).PauseMs, 1126);
  EXPECT_EQ(PaceOfInterval(2, 40).PauseMs, 751);
  EXPECT_EQ(PaceOfInterval(7, 40).PauseMs, 73);
  EXPECT_EQ(PaceOfInterval(7, 40).Every, 1);
  EXPECT_EQ(PaceOfInterval(12, 40).Every, 40);  // 16 > 40 div 4
  EXPECT_EQ(PaceOfInterval(9, 40).Every, 2);
  EXPECT_EQ(PaceOfInterval(0, 40).Every, 1);    // counts as 8
  EXPECT_EQ(PaceOfInterval(13, 40).PauseMs, 1);
}

// A Diagram that records what the loop asked of it and presses Stop after
// a number of runs.
class ScriptedAnimation : public AnimationHost {
 public:
  bool StopDown() override { return shown.size() >= stopAfter; }
  bool Loop() override { return loop; }
  int Interval() override { return interval; }
  void ShowRunText(const std::string& text) override {
    shown.push_back(text);
    busy.push_back(TableRunsBusy());
    runNumbers.push_back(ActiveRun().TableRunNumber);
  }
  void Wait(int ms) override { waits.push_back(ms); }
  bool loop = true;
  int interval = 1;
  size_t stopAfter = 8;
  std::vector<std::string> shown;
  std::vector<int> waits;
  std::vector<bool> busy;       // TableRunsBusy() as each run was shown
  std::vector<int> runNumbers;  // the run context's run as each run was shown
};

TEST_F(SolveTableTest, RunsAreBusyWhileTheyGoOnAndLeaveTheirChoicesBehind) {
  MakeTable("y = 2*x", {"x", "y"}, 6, {Range(6, 1, 1)});
  ScriptedAnimation a;
  a.loop = false;
  a.interval = 7;  // every run drawn
  a.stopAfter = 100;
  InstallAnimationHost(&a);
  SolveTableRequest rq;
  rq.FirstRun = 3;
  rq.LastRun = 99;  // beyond the table: its last row
  rq.SolveBackwards = true;
  rq.UpdateGuessValues = true;
  rq.DiagramAnimating = true;
  EXPECT_FALSE(TableRunsBusy());
  ASSERT_EQ(SolveTable(rq).RunsSolved, (std::vector<int>{6, 5, 4, 3}));
  EXPECT_EQ(a.busy, std::vector<bool>(4, true));
  EXPECT_EQ(a.runNumbers, (std::vector<int>{6, 5, 4, 3}));
  // Over: another table run may start, also after an animation, and the
  // context is back outside the runs.
  EXPECT_FALSE(TableRunsBusy());
  EXPECT_EQ(ActiveRun().TableRunNumber, 0);
  // The next command's dialogs start from the range that ran.
  const TableRunChoices& kept = TableRuns();
  EXPECT_EQ(kept.FirstRun, 3);
  EXPECT_EQ(kept.LastRun, 6);
  EXPECT_TRUE(kept.SolveBackwards);
  EXPECT_TRUE(kept.UpdateGuessValues);
  EXPECT_FALSE(kept.StopOnError);
}

TEST_F(SolveTableTest, LoopingAnimationRestartsAtRunOneAndPacesEveryRun) {
  MakeTable("y = 2*x", {"x", "y"}, 6, {Range(6, 1, 1)});
  ScriptedAnimation a;
  InstallAnimationHost(&a);
  SolveTableRequest rq;
  rq.FirstRun = 3;
  rq.LastRun = 5;
  rq.DiagramAnimating = true;
  SolveTableOutcome o = SolveTable(rq);
  ASSERT_GE(o.RunsSolved.size(), 6u);
  EXPECT_EQ(std::vector<int>(o.RunsSolved.begin(), o.RunsSolved.begin() + 6),
            (std::vector<int>{3, 4, 5, 1, 2, 3}));
  ASSERT_FALSE(a.waits.empty());
  EXPECT_EQ(a.waits[0], 1126);
  EXPECT_EQ(a.shown[0], "Run 3");
}

TEST_F(SolveTableTest, FastAnimationDrawsOnlyTheLastOfFortyRuns) {
  MakeTable("y = 2*x", {"x", "y"}, 40, {Range(40, 1, 1)});
  ScriptedAnimation a;
  a.loop = false;
  a.interval = 12;
  a.stopAfter = 100;
  InstallAnimationHost(&a);
  SolveTableRequest rq;
  rq.DiagramAnimating = true;
  SolveTable(rq);
  EXPECT_EQ(a.shown, std::vector<std::string>{"Run 40"});
}

TEST_F(SolveTableTest, AnimatedIntegrationPacesEveryIntegralTableRow) {
  ScriptedAnimation a;
  a.stopAfter = 1000;
  InstallAnimationHost(&a);
  {
    ScopedRunContext animating;
    ActiveRun().DiagramAnimating = true;
    EXPECT_EQ(Solve("$IntegralTable t:0.25, y\ny = Integral(2*t, t, 0, 1, 0.05)"), 0);
  }
  EXPECT_NEAR(Value("y"), 1.0, 1e-9);
  EXPECT_EQ(a.shown.size(), 5u);
  EXPECT_EQ(a.waits, std::vector<int>(5, 1126));
  // Not animating: the rows are written without any pause.
  a.shown.clear();
  a.waits.clear();
  EXPECT_EQ(Solve("$IntegralTable t:0.25, y\ny = Integral(2*t, t, 0, 1, 0.05)"), 0);
  EXPECT_TRUE(a.waits.empty());
}

TEST_F(SolveTableTest, TheDialogKeepsARangeOnlyForTheTableAndRowCountItWasChosenFor) {
  TableRec* t1 = MakeTable("y = 3*x", {"x", "y"}, 8, {Range(8, 1, 1)}, "Table 1");
  SolveTableDialogModel d;
  d.Activate();
  EXPECT_EQ(d.LastRun, 8);
  d.FirstRun = 3;
  d.LastRun = 6;
  ASSERT_TRUE(d.Ok().has_value());
  // The same table again: the range chosen is offered.
  SolveTableDialogModel again;
  again.Activate();
  EXPECT_EQ(again.FirstRun, 3);
  EXPECT_EQ(again.LastRun, 6);
  // Another table of 25 runs: all of its runs.
  std::vector<int> vars = {VariableIndexByName(MainBlock(), "x"), VariableIndexByName(MainBlock(), "y")};
  TableRec* t2 = NewParametricTable(25, vars, "Table 2");
  for (int r = 1; r <= 25; ++r) t2->SetCell(r, 1, r, true);
  SolveTableDialogModel other;
  other.Activate();
  EXPECT_EQ(other.FirstRun, 1);
  EXPECT_EQ(other.LastRun, 25);
  EXPECT_EQ(other.MaxRun, 25);
  std::optional<SolveTablePlan> plan = other.Ok();
  ASSERT_TRUE(plan.has_value());
  SolveChosenTables(*plan);
  EXPECT_DOUBLE_EQ(t2->Cell(25, 2), 75);
  // Back to the first table in the dialog: all of its runs, as it is not the
  // table the kept range belongs to now.
  SolveTableDialogModel back;
  back.Activate();
  back.ClickItem(1, false);
  EXPECT_EQ(back.FirstRun, 1);
  EXPECT_EQ(back.LastRun, 8);
  // A table whose row count changed since: all of its runs.
  back.LastRun = 5;
  ASSERT_TRUE(back.Ok().has_value());
  ASSERT_TRUE(t1->SetRowCount(12));
  SolveTableDialogModel grown;
  grown.Activate();
  EXPECT_EQ(grown.LastRun, 12);
}

TEST_F(SolveTableTest, HeadlessDialogsAnswerTheirFieldsAndTheCornerArrowSolvesItsRows) {
  TableRec* t = MakeTable("y = 3*x", {"x", "y"}, 4, {{1, 2, 3, 4}});
  SolveTableDialogModel m;
  m.Activate();
  // Headless: OK as opened, and the dialog itself solves nothing.
  const std::optional<SolveTablePlan> plan = AnalysisDialogs().SolveTable(m);
  ASSERT_TRUE(plan.has_value());
  EXPECT_EQ(plan->Tables, std::vector<int>{1});
  EXPECT_EQ(plan->Runs.FirstRun, 1);
  EXPECT_EQ(plan->Runs.LastRun, 4);
  EXPECT_FALSE(t->IsSet(4, 2));
  SolveChosenTables(*plan);
  EXPECT_DOUBLE_EQ(t->Cell(4, 2), 12);
  // The table window's corner arrow solves the rows it shows.
  ASSERT_TRUE(TableSolver().Available());
  t->ClearTableRun(4);
  TableSolver().SolveRuns(4, 4);
  EXPECT_DOUBLE_EQ(t->Cell(4, 2), 12);
  // Headless, nothing is chosen: the uncertainty dialog cannot end with OK.
  MainBlock().Var(VariableIndexByName(MainBlock(), "x")).Uncertainty = 0.5;
  UncertaintyDialogModel u;
  u.Activate(true);
  EXPECT_FALSE(AnalysisDialogs().Uncertainty(u).has_value());
}

// Saturated states over T = Tm + A*sin(30*(k-1)) deg: the runs whose T is above
// the critical point fail, and every other row, forwards and backwards, is
// exactly what a single solve of its T gives (a property call that failed
// leaves nothing for the runs after it).
TEST_F(SolveTableTest, RunsAfterAFailedPropertyCallSolveAsSingleSolvesDo) {
  struct Case {
    const char* fluid;
    double mid, amplitude;
    std::vector<int> failing;
  };
  const Case cases[] = {{"Steam_IAPWS", 300, 100, {3, 4, 5}},
                        {"Steam", 300, 100, {3, 4, 5}},
                        {"R134a", 50, 60, {3, 4, 5}}};
  for (const Case& c : cases) {
    const std::string fluid = c.fluid;
    const std::string text = "$UnitSystem SI C kPa kJ mass deg\nP_s = P_sat(" + fluid + ", T=T)\n" +
                             "h_fg = Enthalpy(" + fluid + ", T=T, x=1) - Enthalpy(" + fluid + ", T=T, x=0)\n";
    std::vector<double> T;
    for (int k = 1; k <= 7; ++k) T.push_back(c.mid + c.amplitude * std::sin((30.0 * (k - 1)) * M_PI / 180));
    // The single solves first.
    std::vector<std::pair<double, double>> alone(7);
    for (int k = 1; k <= 7; ++k) {
      if (std::find(c.failing.begin(), c.failing.end(), k) != c.failing.end()) continue;
      SetUp();
      char tText[64];
      std::snprintf(tText, sizeof tText, "T = %.17g\n", T[static_cast<size_t>(k - 1)]);
      ASSERT_EQ(Solve(text + tText), 0) << fluid << " T = " << T[static_cast<size_t>(k - 1)] << ": " << alerts.last_text;
      alone[static_cast<size_t>(k - 1)] = {Value("P_s"), Value("h_fg")};
    }
    for (const bool backwards : {false, true}) {
      SetUp();
      TableRec* t = MakeTable(text, {"T", "P_s", "h_fg"}, 7, {T});
      SolveTableRequest rq;
      rq.FirstRun = 1;
      rq.LastRun = 7;
      rq.SolveBackwards = backwards;
      const SolveTableOutcome o = SolveTable(rq);
      std::vector<int> failed = o.FailedRuns;
      std::sort(failed.begin(), failed.end());
      EXPECT_EQ(failed, c.failing) << fluid << (backwards ? " backwards" : "");
      for (int k = 1; k <= 7; ++k) {
        if (std::find(c.failing.begin(), c.failing.end(), k) != c.failing.end()) continue;
        EXPECT_EQ(t->Cell(k, 2), alone[static_cast<size_t>(k - 1)].first) << fluid << " run " << k;
        EXPECT_EQ(t->Cell(k, 3), alone[static_cast<size_t>(k - 1)].second) << fluid << " run " << k;
      }
      EXPECT_FALSE(HasWarning("nested property functions")) << fluid;
    }
  }
}

// A run whose unknown starts outside a fluid's range fails naming the run
// and the guess, as a solve does; the runs that start inside it solve.
TEST_F(SolveTableTest, ARunStartingOutsideAFluidsRangeNamesItsGuess) {
  const std::string text = "$UnitSystem SI K kPa kJ mass\n$VarInfo T GUESS=Tg\nP_sat(R134a, T=T) = P + 0*Tg\n";
  // R134a's critical temperature is 374.21 K.
  TableRec* t = MakeTable(text, {"Tg", "P", "T"}, 2, {{300, 380}, {1000, 1000}});
  SolveTableRequest rq;
  rq.FirstRun = 1;
  rq.LastRun = 2;
  const SolveTableOutcome o = SolveTable(rq);
  EXPECT_EQ(o.FailedRuns, (std::vector<int>{2}));
  EXPECT_NEAR(t->Cell(1, 3), 312.5, 0.1);  // T_sat(1 MPa) = 39.37 C
  EXPECT_TRUE(HasWarning("Run 2: This equation cannot be evaluated at the guess values from which the solution starts (T=380")) << o.Summary;
}

// The runs keep the guesses and limits $VarInfo writes, and a run that can
// not be solved within them fails as a solve does, named by its run.
TEST_F(SolveTableTest, RunsKeepTheLimitsOfVarInfoAndFailAsASolveDoes) {
  const std::string text = "x^2 = 9 + 0*a\n$VarInfo x GUESS=1 LOWER=0 UPPER=2\n";
  ASSERT_NE(Solve(text + "a = 1\n"), 0);
  const std::string solveError = alerts.last_text;
  EXPECT_NE(solveError.find("limits for variable x"), std::string::npos) << solveError;
  SetUp();
  TableRec* t = MakeTable(text, {"a", "x"}, 2, {{1, 2}});
  SolveTableRequest rq;
  rq.FirstRun = 1;
  rq.LastRun = 2;
  // The progress window is told the runs failed: it shows no "Calculations
  // Completed" before the failures are reported.
  struct EndOfRun : ProgressHost {
    int hiddenWithError = -1;
    bool AbortRequested() override { return false; }
    void HideProgress() override { hiddenWithError = ErrorState > 0 ? 1 : 0; }
  } progress;
  InstallProgressHost(&progress);
  const SolveTableOutcome o = SolveTable(rq);
  InstallProgressHost(nullptr);
  EXPECT_EQ(progress.hiddenWithError, 1);
  EXPECT_EQ(o.FailedRuns, (std::vector<int>{1, 2}));
  EXPECT_FALSE(t->IsSet(1, 2));
  EXPECT_FALSE(t->IsSet(2, 2));
  EXPECT_TRUE(HasWarning("Run 2: ")) << o.Summary;
  EXPECT_TRUE(HasWarning("limits for variable x")) << o.Summary;
}

// Limits that the runs compute judge the guesses by each run's own values,
// not by what a restored guess or the run before left in the limit
// variables, whether the equations are compiled once or for each run: a
// guess inside every run's limits is neither reported nor moved, and one
// outside a run's limits is reported with those limits.
TEST_F(SolveTableTest, GuessesAreJudgedByTheLimitsEachRunComputes) {
  const std::string limits = "lo = a - 5\nhi = a + 5\n$VarInfo x GUESS=0 LOWER=lo UPPER=hi\n";
  for (const std::string& perRun : {std::string(), std::string("n = 10*TableRun#\n")}) {
    // One unknown: from the guess 0 the root -1 of the two, in every run.
    SetUp();
    warnings.items.clear();
    TableRec* t = MakeTable(limits + "(x - 1)^2 = 4\n" + perRun, {"a", "x"}, 3, {{2, -2, 3}});
    SolveTableOutcome o = SolveTable(SolveTableRequest{});
    ASSERT_TRUE(o.FailedRuns.empty()) << perRun << o.Summary;
    EXPECT_FALSE(HasWarning("is not within")) << perRun << o.Summary;
    for (int r = 1; r <= 3; ++r) EXPECT_NEAR(t->Cell(r, 2), -1, 1e-9) << perRun << "run " << r;
    // A block: the guess 0 lies within the limits of run 1 only.
    SetUp();
    warnings.items.clear();
    t = MakeTable(limits + "x + y = 2*a\nx - y = 0\n" + perRun, {"a", "x"}, 2, {{2, 10}});
    o = SolveTable(SolveTableRequest{});
    ASSERT_TRUE(o.FailedRuns.empty()) << perRun << o.Summary;
    EXPECT_NEAR(t->Cell(1, 2), 2, 1e-9) << perRun;
    EXPECT_NEAR(t->Cell(2, 2), 10, 1e-9) << perRun;
    int outside = 0;
    for (const std::string& w : warnings.items) {
      if (w.find("is not within") == std::string::npos) continue;
      ++outside;
      EXPECT_NE(w.find("lower (5) and upper (15)"), std::string::npos) << perRun << w;
    }
    EXPECT_EQ(outside, 1) << perRun << o.Summary;
  }
}

// A run whose equations were held at a limit is not solved: the command
// fails (its report says so) and the message names the runs and the table.
TEST_F(SolveTableTest, ConstrainedRunsFailTheCommandNamingTheTable) {
  TableRec* t = MakeTable("$VarInfo y GUESS=1 LOWER=0 UPPER=100\ny^2 = a\n", {"a", "y"}, 3, {{4, -1, 9}});
  SolveTableRequest rq;
  rq.FirstRun = 1;
  rq.LastRun = 3;
  const SolveTableOutcome o = SolveTable(rq);
  EXPECT_EQ(o.ConstrainedRuns, std::vector<int>{2});
  EXPECT_NEAR(t->Cell(1, 2), 2.0, 1e-6);
  EXPECT_NEAR(t->Cell(3, 2), 3.0, 1e-6);
  const std::string text = "One or more equations in run(s) 2  of Table 1 were constrained";
  EXPECT_EQ(alerts.last_text.rfind(text, 0), 0u) << alerts.last_text;
  EXPECT_EQ(LastSolveReport().error, kMsgConstrainedInRuns);
  EXPECT_EQ(LastSolveReport().message.rfind(text, 0), 0u) << LastSolveReport().message;
}

// The values the Solution window shows after the runs are the last run's:
// they are greyed as failed only when that run failed, not because a run
// before it did (a block held at a limit, a block that does not converge).
TEST_F(SolveTableTest, OnlyTheLastRunsFailureGreysTheValuesShown) {
  struct Case {
    const char* text;
    std::vector<double> a;
    bool lastFails;
  };
  const char* held = "$VarInfo x GUESS=1 LOWER=0 UPPER=3\nx*x + y = 30\ny - x = a\n";
  const char* noRoot = "x^2 + y^2 = a\nx - y = 1\n";
  for (const Case& c : {Case{held, {25, 1, 25}, false}, Case{held, {25, 1}, true}, Case{noRoot, {5, -1, 5}, false}}) {
    SCOPED_TRACE(std::string(c.text) + " runs " + std::to_string(c.a.size()));
    SetUp();
    MakeTable(c.text, {"a", "x"}, static_cast<int>(c.a.size()), {c.a});
    SolveTableRequest rq;
    rq.FirstRun = 1;
    rq.LastRun = static_cast<int>(c.a.size());
    const SolveTableOutcome o = SolveTable(rq);
    EXPECT_EQ(o.ConstrainedRuns.size() + o.FailedRuns.size(), 1u) << o.Summary;
    EXPECT_EQ(LastSolveReport().failedBlock > 0, c.lastFails) << LastSolveReport().failedBlock;
  }
}

// A table run that fails before its first run (here the equation with one
// unknown, solved once for all runs, can not be solved within the limits the
// text now gives) leaves none of the earlier run's results standing.
TEST_F(SolveTableTest, AFailureBeforeTheRunsLeavesNoOldResults) {
  const std::string text = "x^2 = 9\ny = a*x\n$VarInfo x GUESS=1 LOWER=0 UPPER=";
  TableRec* t = MakeTable(text + "10\n", {"a", "x", "y"}, 2, {{1, 2}});
  SolveTableRequest rq;
  rq.FirstRun = 1;
  rq.LastRun = 2;
  ASSERT_TRUE(SolveTable(rq).FailedRuns.empty());
  ASSERT_NEAR(t->Cell(2, 3), 6.0, 1e-6);
  editor.SetText(text + "2\n");
  const SolveTableOutcome o = SolveTable(rq);
  EXPECT_TRUE(o.Error > 0 || !o.FailedRuns.empty()) << o.Summary;
  for (int r = 1; r <= 2; ++r) {
    EXPECT_TRUE(t->IsSet(r, 1)) << r;  // the inputs stay
    EXPECT_FALSE(t->IsSet(r, 2)) << r;
    EXPECT_FALSE(t->IsSet(r, 3)) << r;
  }
}

// The Time stop criterion counts from the start of each run: runs that come
// after the table has been going on longer than the limit solve.
TEST_F(SolveTableTest, TheTimeLimitCountsFromTheStartOfEachRun) {
  TableRec* t = MakeTable("x^3 + y = a\ny = 2*x^2 + x\n", {"a", "x"}, 3, {{4, 10, 36}});
  // Before each run: the table has been running for longer than the limit.
  struct LongTable : ProgressHost {
    bool AbortRequested() override { return false; }
    void ShowProgress(std::string_view, double) override { StartCalculationClock(StopCriteria().Time + 10.0); }
  } progress;
  InstallProgressHost(&progress);
  SolveTableRequest rq;
  rq.FirstRun = 1;
  rq.LastRun = 3;
  const SolveTableOutcome o = SolveTable(rq);
  InstallProgressHost(nullptr);
  EXPECT_TRUE(o.FailedRuns.empty()) << o.Summary;
  // x^3 + 2x^2 + x = a: x = 1, 1.5173..., 2.7... checked by the equation.
  for (int r = 1; r <= 3; ++r) {
    const double x = t->Cell(r, 2), a = t->Cell(r, 1);
    EXPECT_NEAR(x * x * x + 2 * x * x + x, a, 1e-6) << r;
  }
}

// The runs write the Integral table that $IntegralTable names, as a solve
// does, also when no solve came before them: after the last run (k = 2) it
// holds that run's steps.
TEST_F(SolveTableTest, RunsWriteTheIntegralTableAsASolveDoes) {
  MakeTable("$IntegralTable t:0.25, y\ny = Integral(2*t, t, 0, k, 0.05)\n", {"k", "y"}, 2, {{1, 2}});
  SolveTableRequest rq;
  rq.FirstRun = 1;
  rq.LastRun = 2;
  const SolveTableOutcome o = SolveTable(rq);
  EXPECT_TRUE(o.FailedRuns.empty()) << o.Summary;
  const TableRec* integral = CurrentTable(kTableIntegral);
  ASSERT_NE(integral, nullptr);
  ASSERT_EQ(integral->NR, 9);
  EXPECT_NEAR(integral->Cell(9, 1), 2.0, 1e-12);
  EXPECT_NEAR(integral->Cell(9, 2), 4.0, 1e-9);

  // Also when each run is compiled for itself (the equations read the run
  // number), with equations that read the table: every run has it.
  TableRec* t = MakeTable(
      "$IntegralTable t:0.25, y\ny = Integral(2*t, t, 0, k)\nz = IntegralValue(0.5, y) + 0*n\nn = TableRun#\n",
      {"k", "z"}, 3, {{1, 2, 3}}, "Table 2");
  rq.LastRun = 3;
  const SolveTableOutcome each = SolveTable(rq);
  EXPECT_TRUE(each.FailedRuns.empty()) << each.Summary;
  for (int r = 1; r <= 3; ++r) EXPECT_NEAR(t->Cell(r, 2), 0.25, 1e-3) << r;
  integral = CurrentTable(kTableIntegral);
  ASSERT_NE(integral, nullptr);
  EXPECT_NEAR(integral->Cell(integral->NR, 1), 3.0, 1e-12);
}

// The table form of Integral adds up along the runs that are solved: the
// first of them gives 0, whichever run it is, and the runs before it are
// not counted (trapezoids of x^2 over x = 0.2, 0.3, ..., 1).
TEST_F(SolveTableTest, TableIntegralStartsAtTheFirstRunSolved) {
  for (const int first : {1, 3}) {
    TableRec* t = MakeTable("f = x^2\nS = Integral(f, x)\n", {"x", "S"}, 11, {Range(11, 0, 0.1)});
    SolveTableRequest rq;
    rq.FirstRun = first;
    rq.LastRun = 11;
    const SolveTableOutcome o = SolveTable(rq);
    EXPECT_TRUE(o.FailedRuns.empty()) << o.Summary;
    double want = 0;
    for (int r = first; r <= 11; ++r) {
      const double x = 0.1 * (r - 1);
      if (r > first) want += (x * x + (x - 0.1) * (x - 0.1)) / 2 * 0.1;
      EXPECT_NEAR(t->Cell(r, 2), want, 1e-12) << "runs " << first << "..11, run " << r;
    }
    // Solved again: it starts again.
    const SolveTableOutcome again = SolveTable(rq);
    EXPECT_TRUE(again.FailedRuns.empty()) << again.Summary;
    EXPECT_NEAR(t->Cell(first, 2), 0.0, 1e-12);
    EXPECT_NEAR(t->Cell(11, 2), want, 1e-12);
  }
}

// A run whose input cell is empty fails naming the cell.
TEST_F(SolveTableTest, EmptyInputCellIsNamed) {
  MakeTable("y = 2*x", {"x", "y"}, 3, {{1, NAN, 3}});
  const SolveTableOutcome o = SolveTable(SolveTableRequest{});
  EXPECT_EQ(o.FailedRuns, std::vector<int>{2});
  EXPECT_NE(o.FirstRunError.find("The cell of x in run 2 is empty."), std::string::npos) << o.FirstRunError;
}

// The table form of Integral over the runs in the order they are solved:
// the integral from the first run solved, over ascending and descending
// columns, forward and in reverse order, with and without run 1, for every
// form of integrand: one of the column (2*x, whose trapezoids are exact: x^2
// - x0^2), and a constant 3 (3*(x - x0)) written as a number, as a variable
// set to it, through a parameter, solved from constants, or given by a table
// column. An integrand that does not change with the runs still steps with
// them. Runs that are compiled anew (a DUPLICATE limit or a $IF on the run
// number) cannot carry it: 228.
TEST_F(SolveTableTest, TableIntegralFollowsTheOrderOfTheRuns) {
  struct Case {
    const char* label;
    std::vector<double> x;
    int first, last;
    bool backwards;
  };
  struct Integrand {
    const char* text;
    bool column;  // a column c of 3s between x and G
    double (*F)(double);  // an antiderivative
  };
  const std::vector<double> up = {1, 2, 3, 4}, down = {4, 3, 2, 1};
  const Integrand integrands[] = {
      {"f = 2*x\nG = Integral(f, x)\n", false, [](double x) { return x * x; }},
      {"G = Integral(3, x)\n", false, [](double x) { return 3 * x; }},
      {"f = 3\nG = Integral(f, x)\n", false, [](double x) { return 3 * x; }},
      {"k = 3\nf = k\nG = Integral(f, x)\n", false, [](double x) { return 3 * x; }},
      {"f^2 = 9\nG = Integral(f, x)\n$VarInfo f GUESS=2", false, [](double x) { return 3 * x; }},
      {"G = Integral(c, x)\n", true, [](double x) { return 3 * x; }},
  };
  for (const Integrand& in : integrands) {
    for (const Case& c : {Case{"ascending", up, 1, 4, false}, Case{"ascending reversed", up, 1, 4, true},
                          Case{"ascending 2..4 reversed", up, 2, 4, true}, Case{"ascending 2..4", up, 2, 4, false},
                          Case{"descending", down, 1, 4, false}, Case{"descending reversed", down, 1, 4, true},
                          Case{"descending 1..3 reversed", down, 1, 3, true}}) {
      SetUp();
      const std::string label = std::string(in.text) + c.label;
      TableRec* t = in.column ? MakeTable(in.text, {"x", "c", "G"}, 4, {c.x, {3, 3, 3, 3}})
                              : MakeTable(in.text, {"x", "G"}, 4, {c.x});
      const int g = in.column ? 3 : 2;
      SolveTableRequest rq;
      rq.FirstRun = c.first;
      rq.LastRun = c.last;
      rq.SolveBackwards = c.backwards;
      const SolveTableOutcome o = SolveTable(rq);
      EXPECT_TRUE(o.FailedRuns.empty()) << label << ": " << o.Summary << " " << o.FirstRunError;
      const double x0 = c.x[static_cast<size_t>((c.backwards ? c.last : c.first) - 1)];
      for (int r = 1; r <= 4; ++r) {
        if (r < c.first || r > c.last) {
          EXPECT_FALSE(t->IsSet(r, g)) << label << " run " << r;
          continue;
        }
        const double x = c.x[static_cast<size_t>(r - 1)];
        EXPECT_NEAR(t->Cell(r, g), in.F(x) - in.F(x0), 1e-12) << label << " run " << r;
      }
    }
  }
  for (const char* text : {"DUPLICATE i=1,N\na[i] = i\nEND\nf = x + 0*a[1]\nG = Integral(f, x)\n",
                           "$IF TableRun# < 4\nf = x\n$ELSE\nf = 2*x\n$ENDIF\nG = Integral(f, x)\n"}) {
    SetUp();
    const bool duplicate = std::string(text).rfind("DUPLICATE", 0) == 0;
    // (The DUPLICATE limit has its value only in a run: the columns are made
    // from equations that name them, then the runs compile the text.)
    TableRec* t = duplicate ? MakeTable("N = 1\nx = 1\nG = 1", {"N", "x", "G"}, 4, {{1, 2, 3, 4}, up})
                            : MakeTable(text, {"x", "G"}, 4, {up});
    editor.SetText(text);
    const SolveTableOutcome o = SolveTable(SolveTableRequest{});
    EXPECT_EQ(o.Error, kMsgTableIntegralsNotPossible) << text << o.Summary << " " << o.FirstRunError;
    for (int r = 1; r <= 4; ++r) EXPECT_FALSE(t->IsSet(r, duplicate ? 3 : 2)) << text << " run " << r;
  }
}

// What a table run compiles for an integral (the integration variable stepped,
// not solved for) ends with the run: a second Solve Table and a solve after it
// give the first table's values, also when the integration variable is used
// in another equation and with an Integral table.
TEST_F(SolveTableTest, IntegralDocumentsSolveTheSameAfterATableRun) {
  const std::string warmup = "u = 1 - exp(-t)\ndydt = (u - y)/k\ny = Integral(dydt, t, 0, 2)\n";
  const std::string texts[] = {
      warmup,
      "$IntegralTable t:0.5, y\n" + warmup,
      "y = Integral(k, t, 0, 1)\n",
      // Compiled again for every run.
      "y = Integral(k, t, 0, 1) + 0*n\nn = TableRun#\n",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    SetUp();
    std::vector<double> alone;
    for (int k = 1; k <= 3; ++k) alone.push_back(SolveAlone(text + "k = " + std::to_string(k) + "\n", "y"));
    TableRec* t = MakeTable(text, {"k", "y"}, 3, {{1, 2, 3}});
    SolveTableRequest rq;
    rq.FirstRun = 1;
    rq.LastRun = 3;
    for (int pass = 1; pass <= 2; ++pass) {
      const SolveTableOutcome o = SolveTable(rq);
      EXPECT_TRUE(o.FailedRuns.empty()) << "pass " << pass << ": " << o.Summary;
      for (int r = 1; r <= 3; ++r) {
        EXPECT_TRUE(t->IsSet(r, 2)) << "pass " << pass << " run " << r;
        if (t->IsSet(r, 2)) EXPECT_NEAR(t->Cell(r, 2), alone[r - 1], 1e-9) << "pass " << pass << " run " << r;
      }
    }
    EXPECT_NEAR(SolveAlone(text + "k = 1\n", "y"), alone[0], 1e-9) << alerts.last_text;
  }
}

// ---- Uncertainty ------------------------------------------------------------------

class UncertaintyTest : public SolveTableTest {
 protected:
  double Propagate(const std::string& text, const std::vector<std::string>& calc,
                   const std::vector<MeasuredSpec>& meas) {
    editor.SetText(text);
    EXPECT_TRUE(RunUncertaintyCommand(calc, meas)) << text << " " << alerts.last_text;
    return MainBlock().Var(VariableIndexByName(MainBlock(), calc[0])).Uncertainty;
  }
};

TEST_F(UncertaintyTest, SingleSolutionPropagatesRootSumSquare) {
  // The propagation leaves its base solution as the document's solution, so
  // a macro's PRINT SOL after UNCERTAINTY finds one.
  ForgetSolution();
  EXPECT_NEAR(Propagate("x = 10\ny = 2*x", {"y"}, {{"x", 0.1, false, ""}}), 0.2, 1e-9);
  EXPECT_TRUE(SolutionAvailable());
  EXPECT_NEAR(Propagate("x = 10\ny = 2*x", {"y"}, {{"x", 0.01, true, ""}}), 0.2, 1e-9);
  EXPECT_NEAR(Propagate("a = 3\nb = 4\nc = a*b", {"c"}, {{"a", 0.1, false, ""}, {"b", 0.2, false, ""}}),
              std::sqrt(0.52), 1e-6);
  EXPECT_NEAR(Propagate("V = 10\nR = 5\nW = V^2/R", {"W"}, {{"V", 0.1, false, ""}, {"R", 0.05, false, ""}}),
              0.44722, 5e-6);
  // A measured variable that is a table-free input of a nonlinear block.
  EXPECT_NEAR(Propagate("x = 2\ny^3 + y = x", {"y"}, {{"x", 0.01, false, ""}}), 0.01 / (3 * 1 + 1), 1e-6);
  // With complex numbers on, R = 4 + 3i sets both parts, each measurable:
  // V = 2 R^2 has dV_r/dR_r = 4 R_r, dV_r/dR_i = -4 R_i.
  EXPECT_NEAR(Propagate("$Complex On i\nR = 4 + 3*i\nV = 2*R*R", {"V_r"},
                        {{"R_r", 0.1, false, ""}, {"R_i", 0.2, false, ""}}),
              std::hypot(16 * 0.1, 12 * 0.2), 1e-6);
  // The whole name stands for both parts: R measured to 0.1 in each, V
  // calculated in each (dV_i/dR_r = 4 R_i, dV_i/dR_i = 4 R_r).
  editor.SetText("$Complex On i\nR = 4 + 3*i\nV = 2*R*R");
  ASSERT_TRUE(RunUncertaintyCommand({"V"}, {{"R", 0.1, false, ""}})) << alerts.last_text;
  const BlockRec& m = MainBlock();
  EXPECT_NEAR(m.Var(VariableIndexByName(m, "V_r")).Uncertainty, std::hypot(16 * 0.1, 12 * 0.1), 1e-6);
  EXPECT_NEAR(m.Var(VariableIndexByName(m, "V_i")).Uncertainty, std::hypot(12 * 0.1, 16 * 0.1), 1e-6);
  MainBlock().doComplex = false;
  FormatInfo().doComplex = false;
}

// A document that reads the Integral table with IntegralValue propagates as
// any other, and a solve, a table run, a solve again and the propagation
// again give the same answers: y(1) = exp(-1/tau), dy/dtau = y(1)/tau^2.
TEST_F(UncertaintyTest, IntegralValueDocumentsPropagateAlsoAfterATableRun) {
  const std::string text =
      "$IntegralTable t:0.25, y\n"
      "dydt = -y/tau\n"
      "y = 1 + Integral(dydt, t, 0, 2)\n"
      "y_at_1 = IntegralValue(1, y)\n";
  const std::string withTau = text + "tau = 1\n";
  const double y1 = SolveAlone(withTau, "y_at_1");
  EXPECT_NEAR(y1, std::exp(-1.0), 1e-4);
  const double u = Propagate(withTau, {"y_at_1"}, {{"tau", 0.1, false, ""}});
  EXPECT_NEAR(u, 0.1 * std::exp(-1.0), 2e-4) << alerts.last_text;

  TableRec* t = MakeTable(text, {"tau", "y_at_1"}, 2, {{1, 2}});
  SolveTableRequest rq;
  rq.FirstRun = 1;
  rq.LastRun = 2;
  const SolveTableOutcome o = SolveTable(rq);
  EXPECT_TRUE(o.FailedRuns.empty()) << o.Summary;
  EXPECT_NEAR(t->Cell(1, 2), y1, 1e-12);
  EXPECT_NEAR(t->Cell(2, 2), std::exp(-0.5), 1e-4);

  EXPECT_NEAR(SolveAlone(withTau, "y_at_1"), y1, 1e-12) << alerts.last_text;
  EXPECT_NEAR(Propagate(withTau, {"y_at_1"}, {{"tau", 0.1, false, ""}}), u, 1e-12);
}

TEST_F(UncertaintyTest, LimitsCutTheBandAndAZeroBandGivesNoDerivative) {
  // x held at its lower limit 10: the quotient is taken over 10..10.1.
  ASSERT_EQ(Compile("x = 10\ny = x^2"), 0);
  MainBlock().Var(VariableIndexByName(MainBlock(), "x")).Lower = 10;
  EXPECT_NEAR(Propagate("x = 10\ny = x^2", {"y"}, {{"x", 0.2, false, ""}}), 20.1 * 0.2, 1e-6);
  EXPECT_NEAR(Uncertainties().Partials[0][0], 20.1, 1e-6);
  // Relative uncertainty on a value 0: no band, derivative 0, and said so
  // (no limit holds x).
  EXPECT_NEAR(Propagate("x = 0\ny = 3*x + 1", {"y"}, {{"x", 0.01, true, ""}}), 0.0, 0.0);
  EXPECT_EQ(alerts.last_text, "The value of x is 0: its relative uncertainty is 0, and it adds nothing to the uncertainties.");
}

TEST_F(UncertaintyTest, ImplicitEquationSolvesFromItsGuessAndTheSolution) {
  // Colebrook's friction factor: solvable from the guess written in the text,
  // and each perturbed solution starts from the solution. Reference: fixed
  // point iteration of the same equation at V = 1.98 and 2.02.
  const char* colebrook =
      "D = 0.05\nL = 10\nrho = 1000\nmu = 0.001\neps = 0.00005\nV = 2\nRe = rho*V*D/mu\n"
      "1/sqrt(f) = -2*log10(eps/D/3.7 + 2.51/(Re*sqrt(f)))\nDELTAP = f*L/D*rho*V^2/2\n"
      "$VarInfo f GUESS=0.02\n";
  EXPECT_NEAR(Propagate(colebrook, {"DELTAP", "f"}, {{"V", 0.02, true, ""}}), 338.000156445, 338 * 1e-6);
  EXPECT_NEAR(MainBlock().Var(VariableIndexByName(MainBlock(), "f")).Uncertainty, 4.198398e-5, 1e-10);
  // Too few equations: the verdict a solve gives, not a bare "Error in run."
  editor.SetText("x = 2\ny = x + z\n");
  EXPECT_FALSE(RunUncertaintyCommand({"y"}, {{"x", 0.1, false, ""}}));
  EXPECT_EQ(alerts.last_text, "There are 2 equations and 3 variables.  The problem is underspecified and cannot be solved.");
}

// A perturbed point that can not be solved says which measured variable was
// moved, and to what, besides the equation's own error.
TEST_F(UncertaintyTest, AFailedPerturbedPointNamesTheVariableMoved) {
  editor.SetText("a = 2\nx = 2\ny = a/(x - 1.5)\n");
  EXPECT_FALSE(RunUncertaintyCommand({"y"}, {{"a", 0.1, false, ""}, {"x", 1, false, ""}}));
  const std::string& said = alerts.last_text;
  EXPECT_NE(said.find("could not be solved with x = 1.5: "), std::string::npos) << said;
  EXPECT_NE(said.find("ivision by zero"), std::string::npos) << said;
}

TEST_F(UncertaintyTest, BadRequestsAndUncomputableUncertaintiesAreSaid) {
  const char* text = "x = 2\nw = 3\ns$ = 'abc'\ny = x^2\nz = 1e100*x + 1e100*w\n";
  struct Case {
    std::vector<std::string> calc;
    std::vector<MeasuredSpec> meas;
    const char* message;
  };
  const Case cases[] = {
      {{"y"}, {{"x", 0.1, false, ""}, {"x", 0.1, false, ""}}, "x is named twice as a measured variable."},
      {{"y", "y"}, {{"x", 0.1, false, ""}}, "y is named twice as a calculated variable."},
      {{"s$"}, {{"x", 0.1, false, ""}}, "s$ is a string variable: it can not be a calculated variable."},
      {{"y"}, {{"s$", 0.1, false, ""}}, "s$ is a string variable: it can not be a measured variable."},
      {{"y"}, {{"x", 1e-17, true, ""}},
       "The uncertainty of x is too small to change its value: the propagation can not be computed."},
      {{"y"}, {{"x", 0, false, "s$"}}, "s$ is a string variable: it can not give the uncertainty of x."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    editor.SetText(text);
    EXPECT_FALSE(RunUncertaintyCommand(c.calc, c.meas));
    EXPECT_EQ(alerts.last_text, c.message);
  }
  // A propagation that fails says why.
  editor.SetText("V = 10\nR = 5\nW = V^2/R\n");
  alerts.last_text.clear();
  EXPECT_FALSE(RunUncertaintyCommand({"W"}, {{"V", 1e308, false, ""}}));
  EXPECT_EQ(alerts.last_text,
            "The uncertainty of V is not set or is too large (9E307 or more): the propagation can not be computed.");
  editor.SetText("V = 1e308\nR = 5\nW = V^2/R\n");
  alerts.last_text.clear();
  EXPECT_FALSE(RunUncertaintyCommand({"W"}, {{"V", 1e306, false, ""}}));
  EXPECT_FALSE(alerts.last_text.empty());
  // Terms whose squares overflow still give their root-sum-square.
  EXPECT_NEAR(Propagate(text, {"z"}, {{"x", 1e100, false, ""}, {"w", 1e100, false, ""}}) / 1e200, std::sqrt(2.0),
              1e-9);
}

TEST_F(UncertaintyTest, TheCommandsCompileIsTakenOnlyWhileItStands) {
  // The lists as the command makes them, after the compile it held.
  auto choose = [] {
    UncertaintyLists& u = Uncertainties();
    u.CalcVars = {VariableIndexByName(MainBlock(), "y")};
    u.MeasVars = {VariableIndexByName(MainBlock(), "x")};
    u.ValueVars = {0};
    MainBlock().Var(u.MeasVars[0]).Uncertainty = 0.1;
    MainBlock().Var(u.MeasVars[0]).RelativeUC = false;
  };
  auto uncertaintyOfY = [] { return MainBlock().Var(VariableIndexByName(MainBlock(), "y")).Uncertainty; };
  const std::string twice = "x = 10\ny = 2*x", thrice = "x = 10\ny = 3*x";
  // The text changed after the held compile: compiled anew.
  editor.SetText(twice);
  ASSERT_TRUE(CompileForPropagation());
  editor.SetText(thrice);
  choose();
  ASSERT_TRUE(PropagateUncertainty()) << alerts.last_text;
  EXPECT_NEAR(uncertaintyOfY(), 0.3, 1e-9);
  // A solve in between (it solves while compiling): compiled anew.
  editor.SetText(twice);
  ClearUncertaintyPos(false);
  ASSERT_TRUE(CompileForPropagation());
  ASSERT_EQ(Solve(twice), 0);
  choose();
  ASSERT_TRUE(PropagateUncertainty()) << alerts.last_text;
  EXPECT_NEAR(uncertaintyOfY(), 0.2, 1e-9);
  // The same command twice gives the same numbers to the last bit.
  const std::vector<MeasuredSpec> meas = {{"x", 0.1, false, ""}};
  editor.SetText(thrice);
  ASSERT_TRUE(RunUncertaintyCommand({"y"}, meas));
  const double first = uncertaintyOfY();
  ASSERT_TRUE(RunUncertaintyCommand({"y"}, meas));
  EXPECT_EQ(uncertaintyOfY(), first);
  // A text that does not compile leaves the last propagation's roles and lists.
  const int kx = VariableIndexByName(MainBlock(), "x");
  editor.SetText("x = 10\ny = 3*x +");
  EXPECT_FALSE(RunUncertaintyCommand({"y"}, meas));
  EXPECT_EQ(MainBlock().Var(kx).UncertaintyPos, 1);
  EXPECT_EQ(Uncertainties().MeasVars, std::vector<int>{kx});
}

TEST_F(UncertaintyTest, TooManyCalculatedVariablesIsRefused) {
  std::string text = "x = 1\n";
  std::vector<std::string> calc;
  for (int i = 1; i <= 51; ++i) {
    text += "y" + std::to_string(i) + " = " + std::to_string(i) + "*x\n";
    calc.push_back("y" + std::to_string(i));
  }
  editor.SetText(text);
  EXPECT_FALSE(RunUncertaintyCommand(calc, {{"x", 0.1, false, ""}}));
  EXPECT_EQ(alerts.last_text, "Uncertainty analysis is limited to a maximum of 50 calculated variables.");
  // 201 measured variables, as the console and a macro name them.
  text = "y = 0\n";
  std::vector<MeasuredSpec> meas;
  for (int i = 1; i <= 201; ++i) {
    text += "x" + std::to_string(i) + " = " + std::to_string(i) + "\ny = y + x" + std::to_string(i) + "\n";
    meas.push_back({"x" + std::to_string(i), 0.1, false, ""});
  }
  editor.SetText(text);
  EXPECT_FALSE(RunUncertaintyCommand({"y"}, meas));
  EXPECT_EQ(alerts.last_text, "Uncertainty analysis is limited to a maximum of 200 measured variables.");
}

TEST_F(UncertaintyTest, TableRunsGetUncertaintyColumnsAndABandPastALimitFailsTheRun) {
  TableRec* t = MakeTable("y = 2*x", {"x", "y"}, 3, {{1, 2, 3}});
  const int kx = VariableIndexByName(MainBlock(), "x"), ky = VariableIndexByName(MainBlock(), "y");
  MainBlock().Var(kx).Lower = 1.5;  // run 2's band 1.95..2.05 fits; run 1 is below
  UncertaintyDialogModel m;
  m.Activate(true);
  ASSERT_EQ(m.Measured.size(), 1u);
  ASSERT_EQ(m.Calculated.size(), 1u);
  m.Measured[0].Chosen = true;
  m.Calculated[0].Chosen = true;
  MainBlock().Var(kx).Uncertainty = 0.1;
  bool openGrid = false;
  ASSERT_TRUE(m.Ok(openGrid));
  SolveTableRequest rq;
  rq.UncertaintyTableMode = true;
  SolveTableOutcome o = SolveTable(rq);
  EXPECT_EQ(o.FailedRuns, std::vector<int>{1});
  EXPECT_NEAR(t->Col(2)->UncertData[2], 0.2, 1e-9);
  EXPECT_NEAR(t->Col(2)->UncertData[3], 0.2, 1e-9);
  EXPECT_NEAR(t->Col(1)->UncertData[3], 0.1, 1e-12);
  EXPECT_DOUBLE_EQ(t->Cell(3, 2), 6);
  EXPECT_NE(MainBlock().Var(ky).UncertaintyPos, kNoUncertaintyRole);
}

// A module's variables are listed by the names the other windows give them,
// never by their internal names.
TEST_F(UncertaintyTest, AModulesVariablesAreListedByTheirShownNames) {
  editor.SetText("MODULE CounterPass(C_h : C_c)\n  C_c = 2*C_h\nEND\nC_1 = 3\nCALL CounterPass(C_1 : C_2)\n");
  UncertaintyDialogModel m;
  m.Activate(false);
  std::vector<std::string> names;
  for (const auto* list : {&m.Calculated, &m.Measured})
    for (const UncertaintyItem& i : *list) names.push_back(i.Name);
  EXPECT_NE(std::find(names.begin(), names.end(), "CounterPass\\1: C_c"), names.end()) << ::testing::PrintToString(names);
  for (const std::string& n : names) EXPECT_EQ(n.find('@'), std::string::npos) << n;
  // The console and the macro take that name too (with or without its blank).
  for (const char* name : {"CounterPass\\1: C_c", "counterpass\\1:C_C"}) {
    ASSERT_TRUE(RunUncertaintyCommand({name}, {{"C_1", 0.1, false, ""}})) << name << " " << alerts.last_text;
    EXPECT_NEAR(MainBlock().Var(Uncertainties().CalcVars.at(0)).Uncertainty, 0.2, 1e-9);
  }
}

// Right after a propagation, UncertaintyOf reads the uncertainty each
// variable was just given: a measured one whose uncertainty a variable
// gives, and any variable read inside a module (whose copy is renumbered).
TEST_F(UncertaintyTest, UncertaintyOfReadsUncertaintyVariablesAndModuleVariables) {
  auto value = [](const char* n) { return MainBlock().Var(VariableIndexByName(MainBlock(), n)).Value; };
  const std::string ohm = "V = I*R\nI = 2\nR = 10\nsig = 0.3\nu = UncertaintyOf(V)\nuR = UncertaintyOf(R)\n";
  EXPECT_NEAR(Propagate(ohm, {"V", "u", "uR"}, {{"I", 0.05, false, ""}, {"R", 0, false, "sig"}}),
              std::hypot(0.5, 0.6), 1e-9);
  EXPECT_NEAR(value("u"), std::hypot(0.5, 0.6), 1e-9);
  EXPECT_NEAR(value("uR"), 0.3, 1e-12);
  // A relative uncertainty through a variable: 3 % of R.
  EXPECT_NEAR(Propagate(ohm + "rel = 0.03\n", {"V", "uR"}, {{"I", 0.05, false, ""}, {"R", 0, true, "rel"}}),
              std::hypot(0.5, 0.6), 1e-9);
  EXPECT_NEAR(value("uR"), 0.3, 1e-12);
  // Inside a module, called twice: each copy reads its own variables.
  const std::string mod =
      "MODULE Sq(a : z)\n  z = a^2\n  uz = UncertaintyOf(z)\n  ua = UncertaintyOf(a)\nEND\n"
      "x = 3\nw = 5\nCALL Sq(x : zz)\nCALL Sq(w : ww)\nt = UncertaintyOf(zz)\n";
  editor.SetText(mod);
  ASSERT_TRUE(RunUncertaintyCommand({"Sq\\1: z", "Sq\\2: z", "Sq\\1: a"}, {{"x", 0.1, false, ""}, {"w", 0.2, false, ""}}))
      << alerts.last_text;
  EXPECT_NEAR(value("@1\\1.uz"), 0.6, 1e-6);
  EXPECT_NEAR(value("@1\\2.uz"), 2.0, 1e-6);
  EXPECT_NEAR(value("@1\\1.ua"), 0.1, 1e-9);
  EXPECT_NEAR(value("@1\\2.ua"), 0.2, 1e-9);  // an input's: its argument w's
  EXPECT_NEAR(value("t"), 0, 1e-12);           // zz is not in the lists either
  // UnitsOf$ inside a module names the units of the module's own variable.
  editor.SetText("MODULE Un(a : z)\n  z = 2*a\n  b = 4 [kg]\n  s$ = UnitsOf$(b)\nEND\nq = 1 [m]\nx = 3\nCALL Un(x : zz)\n");
  ASSERT_TRUE(RunUncertaintyCommand({"zz"}, {{"x", 0.1, false, ""}})) << alerts.last_text;
  const int k = UncertaintyVariableByName("Un\\1: s$");
  ASSERT_GT(k, 0);
  EXPECT_EQ(StringOperandText(MainBlock().Var(k).Value), "kg");
}

// The propagation against closed forms: U, and each partial derivative as
// the central difference of the formula over the same band (x +- u/2).
TEST_F(UncertaintyTest, PropagationMatchesClosedFormCentralDifferences) {
  struct Case {
    const char* text;
    std::vector<MeasuredSpec> meas;
    std::vector<double> (*partials)(double, double, double, double);  // x1, u1, x2, u2
  };
  const Case cases[] = {
      {"a = 3\nb = 4\ny = a + b", {{"a", 0.1, false, ""}, {"b", 0.2, false, ""}},
       [](double, double, double, double) { return std::vector<double>{1, 1}; }},
      {"a = 3\nb = 4\ny = a*b", {{"a", 0.1, false, ""}, {"b", 0.02, true, ""}},
       [](double a, double, double b, double) { return std::vector<double>{b, a}; }},
      {"a = 3\nb = 4\ny = a^3/b", {{"a", 0.3, false, ""}, {"b", 0.4, false, ""}},
       [](double a, double ua, double b, double ub) {
         auto f = [](double x, double y) { return x * x * x / y; };
         return std::vector<double>{(f(a + ua / 2, b) - f(a - ua / 2, b)) / ua,
                                    (f(a, b + ub / 2) - f(a, b - ub / 2)) / ub};
       }},
      {"a = 2\nb = 5\ny = ln(a)*b", {{"a", 0.2, false, ""}, {"b", 0.5, false, ""}},
       [](double a, double ua, double b, double) {
         return std::vector<double>{b * (std::log(a + ua / 2) - std::log(a - ua / 2)) / ua, std::log(a)};
       }},
      // A negative value with a relative uncertainty: the band is its magnitude.
      {"a = -5\nb = 2\ny = a*b", {{"a", 0.01, true, ""}, {"b", 0.1, false, ""}},
       [](double, double, double, double) { return std::vector<double>{2, -5}; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    editor.SetText(c.text);
    ASSERT_TRUE(RunUncertaintyCommand({"y"}, c.meas)) << alerts.last_text;
    const double x1 = MainBlock().Var(Uncertainties().MeasVars[0]).Value;
    const double x2 = MainBlock().Var(Uncertainties().MeasVars[1]).Value;
    const double u1 = std::fabs(c.meas[0].Relative ? c.meas[0].Uncertainty * x1 : c.meas[0].Uncertainty);
    const double u2 = std::fabs(c.meas[1].Relative ? c.meas[1].Uncertainty * x2 : c.meas[1].Uncertainty);
    const std::vector<double> d = c.partials(x1, u1, x2, u2);
    for (size_t j = 0; j < 2; ++j) EXPECT_NEAR(Uncertainties().Partials[0][j], d[j], 1e-7 * std::fabs(d[j]) + 1e-12);
    EXPECT_NEAR(MainBlock().Var(Uncertainties().CalcVars[0]).Uncertainty, std::hypot(d[0] * u1, d[1] * u2), 1e-7);
  }
  // The measured variable's own band prints as a magnitude.
  EXPECT_NEAR(UncertaintyAmount(0.01, true, -5), 0.05, 1e-15);
}

// The table form offers, after the table's input columns, the variables
// the equations set to a value, and carries their uncertainty into each run.
TEST_F(UncertaintyTest, TableFormOffersVariablesSetByTheEquations) {
  TableRec* t = MakeTable("a = 2\ny = a*x", {"x", "y"}, 2, {{1, 3}});
  UncertaintyDialogModel m;
  m.Activate(true);
  std::vector<std::string> measured;
  for (const UncertaintyItem& i : m.Measured) measured.push_back(i.Name);
  EXPECT_EQ(measured, (std::vector<std::string>{"x", "a"}));
  for (UncertaintyItem& i : m.Measured) {
    i.Chosen = true;
    MainBlock().Var(i.VarNo).Uncertainty = 0.1;
  }
  m.Calculated.at(0).Chosen = true;
  bool openGrid = false;
  ASSERT_TRUE(m.Ok(openGrid));
  SolveTableRequest rq;
  rq.UncertaintyTableMode = true;
  const SolveTableOutcome o = SolveTable(rq);
  EXPECT_TRUE(o.FailedRuns.empty()) << o.Summary;
  // U_y = sqrt((a*0.1)^2 + (x*0.1)^2)
  EXPECT_NEAR(t->Col(2)->UncertData[1], std::hypot(0.2, 0.1), 1e-9);
  EXPECT_NEAR(t->Col(2)->UncertData[2], std::hypot(0.2, 0.3), 1e-9);
}

// A calculated variable that an equation with one unknown finds may be
// moved to the measured list (Include or a drag); one that a block of
// equations finds is refused at the drag. Moved, it is held as an input.
TEST_F(UncertaintyTest, MovableCalculatedVariablesMoveToTheMeasuredList) {
  editor.SetText("y = a + b\nb = 2*a\na = 3\nx + z = y\nx - z = 1\n");
  UncertaintyDialogModel m;
  m.Activate(false);
  auto index = [&m](const char* name) {
    for (size_t i = 0; i < m.Calculated.size(); ++i)
      if (m.Calculated[i].Name == name) return static_cast<int>(i);
    return -1;
  };
  ASSERT_GE(index("b"), 0);
  EXPECT_TRUE(m.AnyMovable());
  EXPECT_TRUE(m.Calculated[index("b")].Movable);
  EXPECT_TRUE(m.Calculated[index("y")].Movable);
  EXPECT_FALSE(m.Calculated[index("x")].Movable);
  EXPECT_FALSE(m.CanDrop(index("x")));
  EXPECT_FALSE(m.Drop(index("x")));
  EXPECT_GE(index("x"), 0);
  // Include takes the chosen movable items and unchooses the others.
  m.Calculated[index("b")].Chosen = true;
  m.Calculated[index("z")].Chosen = true;
  EXPECT_TRUE(m.IncludeEnabled());
  m.Include();
  EXPECT_EQ(index("b"), -1);
  EXPECT_FALSE(m.Calculated[index("z")].Chosen);
  ASSERT_EQ(m.Measured.size(), 2u);
  EXPECT_EQ(m.Measured[1].Name, "b");
  EXPECT_TRUE(m.Measured[1].Chosen);
  ASSERT_TRUE(m.Drop(index("y")));
  EXPECT_EQ(m.Measured.back().Name, "y");
  m.Measured.back().Chosen = false;
  m.Measured[0].Chosen = true;  // a
  m.Calculated[index("x")].Chosen = true;
  for (const UncertaintyItem& i : m.Measured) MainBlock().Var(i.VarNo).Uncertainty = 0.1;
  bool openGrid = false;
  ASSERT_TRUE(m.Ok(openGrid));
  ASSERT_TRUE(PropagateUncertainty()) << alerts.last_text;
  // b held: x = (y + 1)/2 with y = a + b, so dx/da = dx/db = 1/2.
  EXPECT_NEAR(Uncertainties().Partials[0][0], 0.5, 1e-9);
  EXPECT_NEAR(Uncertainties().Partials[0][1], 0.5, 1e-9);
  EXPECT_NEAR(MainBlock().Var(VariableIndexByName(MainBlock(), "x")).Value, 5, 1e-9);
  // Opened again, the dialog keeps b in the measured list, chosen.
  UncertaintyDialogModel again;
  again.Activate(false);
  for (const UncertaintyItem& i : again.Calculated) EXPECT_NE(i.Name, "b");
  const auto b = std::find_if(again.Measured.begin(), again.Measured.end(),
                              [](const UncertaintyItem& i) { return i.Name == "b"; });
  ASSERT_NE(b, again.Measured.end());
  EXPECT_TRUE(b->Chosen);
  openGrid = false;
  ASSERT_TRUE(again.Ok(openGrid));
  ASSERT_TRUE(PropagateUncertainty()) << alerts.last_text;
  EXPECT_NEAR(Uncertainties().Partials[0][1], 0.5, 1e-9);
  // The console and the macro take the same variable as measured.
  ASSERT_TRUE(RunUncertaintyCommand({"x"}, {{"b", 0.1, false, ""}})) << alerts.last_text;
  EXPECT_NEAR(MainBlock().Var(VariableIndexByName(MainBlock(), "x")).Uncertainty, 0.05, 1e-9);
  EXPECT_FALSE(RunUncertaintyCommand({"y"}, {{"x", 0.1, false, ""}}));
  EXPECT_EQ(alerts.last_text, "x must be set to a value in the equations to be a measured variable.");
}

TEST_F(UncertaintyTest, MeasuredVariableWithoutUncertaintyKeepsTheDialogOpen) {
  editor.SetText("x = 10\ny = 2*x");
  UncertaintyDialogModel m;
  m.Activate(false);
  ASSERT_EQ(m.Measured.size(), 1u);
  m.Measured[0].Chosen = true;
  m.Calculated[0].Chosen = true;
  alerts.answer = kModalNo;
  bool openGrid = true;
  EXPECT_FALSE(m.Ok(openGrid));
  EXPECT_FALSE(openGrid);
  EXPECT_NE(alerts.last_text.find("must be specified"), std::string::npos);
}

TEST_F(UncertaintyTest, MeasuredGridChecksEachEntry) {
  editor.SetText("x = 200\nsigma = 0.5\ny = 2*x + sigma");
  ASSERT_EQ(Compile("x = 200\nsigma = 0.5\ny = 2*x + sigma"), 0);
  const int kx = VariableIndexByName(MainBlock(), "x");
  Uncertainties().MeasVars = {kx};
  Uncertainties().ValueVars = {0};
  MeasuredGridModel g;
  g.Activate(false, 1);
  struct Case {
    const char* entry;
    bool ok;
    const char* message;
  } cases[] = {{"0.5", true, ""},
               {"-0.5", false, "Unrecognized variable: -0.5"},
               {"0", false, "The uncertainty must be greater than zero."},
               {"sigma", true, ""},
               {"nosuch", false, "Unrecognized variable: nosuch"}};
  for (const Case& c : cases) {
    g.SetEditText(1, 3, c.entry);
    EXPECT_EQ(g.CheckEntry(), c.ok) << c.entry;
    if (!c.ok) {
      EXPECT_EQ(g.LastMessage, c.message);
      EXPECT_EQ(g.CellText(1, 3), c.entry);  // the rejected text stays in its cell
    }
  }
  g.SetEditText(1, 3, "sigma");
  ASSERT_TRUE(g.CheckEntry());
  EXPECT_EQ(g.CellText(1, 3), "sigma");
  EXPECT_DOUBLE_EQ(MainBlock().Var(kx).Uncertainty, 0.5);
  // A rejected entry cleared away is gone, and the cell has what it had.
  g.SetEditText(1, 3, "5%");
  EXPECT_FALSE(g.CheckEntry());
  g.SetEditText(1, 3, "");
  EXPECT_TRUE(g.CheckEntry());
  EXPECT_FALSE(g.EditError());
  EXPECT_EQ(g.CellText(1, 3), "sigma");
  // Relative 0.01 on 200, then Absolute: 2.
  g.SetEditText(1, 3, "0.01");
  ASSERT_TRUE(g.CheckEntry());
  MainBlock().Var(kx).RelativeUC = true;
  g.ClickColumn(1, 3);
  EXPECT_FALSE(MainBlock().Var(kx).RelativeUC);
  EXPECT_NEAR(MainBlock().Var(kx).Uncertainty, 2.0, 1e-12);
  g.Cancel();
  EXPECT_TRUE(IsNotSet(MainBlock().Var(kx).Uncertainty));
}

// ---- The Solve Table dialog ---------------------------------------------------------

TEST_F(SolveTableTest, RunVariableOutsideTheRowsAsksAndNoKeepsTheDialog) {
  MakeTable("N = 0\ny = 2*x", {"x", "y"}, 10, {Range(10, 1, 1)});
  SolveTableDialogModel d;
  d.Activate();
  d.FirstVarNo = VariableIndexByName(MainBlock(), "N");
  alerts.answer = kModalNo;
  EXPECT_FALSE(d.Ok().has_value());
  EXPECT_EQ(alerts.last_text,
            "The value of N must be between 1 and 10.  Its current value is 0.  Continue with default value?");
  EXPECT_FALSE(ParametricTable()->IsSet(1, 2));
}

TEST_F(SolveTableTest, DialogShowsOneTablesFailuresAndListsSeveralTablesFailures) {
  MakeTable("y = 1/x", {"x", "y"}, 3, {{1, 0, 2}}, "Table 1");
  SolveFromTheDialog();
  EXPECT_EQ(alerts.last_text.rfind("One or more errors occurred in runs 2  of Table 1.  Run 2: ", 0), 0u)
      << alerts.last_text;
  EXPECT_TRUE(HasWarning("Run 2: "));
  EXPECT_FALSE(HasWarning("One or more errors"));

  std::vector<int> vars = {VariableIndexByName(MainBlock(), "x"), VariableIndexByName(MainBlock(), "y")};
  TableRec* t2 = NewParametricTable(3, vars, "Table 2");
  for (int r = 1; r <= 3; ++r) t2->SetCell(r, 1, r - 3.0, true);  // run 3 fails
  SolveTableDialogModel two;
  two.Activate();
  two.ClickItem(0, false);
  alerts.last_text.clear();
  std::optional<SolveTablePlan> plan = two.Ok();
  ASSERT_TRUE(plan.has_value());
  SolveChosenTables(*plan);
  EXPECT_TRUE(alerts.last_text.empty()) << alerts.last_text;
  EXPECT_TRUE(HasWarning("One or more errors occurred in runs 2  of Table 1."));
  EXPECT_TRUE(HasWarning("One or more errors occurred in runs 3  of Table 2."));
}

TEST_F(SolveTableTest, TwoTablesRecordTwoLinesAndClampTheRangeToEachTable) {
  MakeTable("y = 2*x", {"x", "y"}, 10, {Range(10, 1, 1)}, "Table 1");
  std::vector<int> vars = {VariableIndexByName(MainBlock(), "x"), VariableIndexByName(MainBlock(), "y")};
  TableRec* t2 = NewParametricTable(5, vars, "Table 2");
  for (int r = 1; r <= 5; ++r) t2->SetCell(r, 1, r * 10.0, true);
  CollectingMacroRecorder rec;
  InstallMacroRecorder(&rec);
  SolveTableDialogModel d;
  d.Activate();
  d.ClickItem(0, false);
  EXPECT_EQ(d.SelectionText(), "All (2) tables selected");
  d.FirstRun = 1;
  d.LastRun = 10;
  const std::optional<SolveTablePlan> plan = d.Ok();
  ASSERT_TRUE(plan.has_value());
  EXPECT_TRUE(rec.lines.empty());  // each table's line when it runs
  SolveChosenTables(*plan);
  EXPECT_EQ(rec.lines, (std::vector<std::string>{"SolveTable 'Table 1' Rows=1..10", "SolveTable 'Table 2' Rows=1..5"}));
  EXPECT_DOUBLE_EQ(TableByID(kTableParametric, 1)->Cell(10, 2), 20);
  EXPECT_DOUBLE_EQ(TableByID(kTableParametric, 2)->Cell(5, 2), 100);
}

}  // namespace
}  // namespace zor
