// NEWPLOT, OVERLAYPLOT, RENAMEPLOT, DUPLICATEPLOT, MODIFYPLOT, ADDPLOTTEXT,
// DELETEPLOT, the min/max commands and RUN as statements: the lines the
// dialogs record replay to the same result, and the failures stop or log as
// each command does.
#include "macros/macro_plot_tab_commands.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>

#include "analyses/minmax/minmax.h"
#include "analyses/minmax/minmax_dialog.h"
#include "analyses/minmax/minmax_rec.h"
#include "core/errors.h"
#include "core/macro_recorder.h"
#include "core/message_ids.h"
#include "core/paths.h"
#include "core/run_context.h"
#include "core/text_measure.h"
#include "core/unattended.h"
#include "diagram/buttons.h"
#include "equations/vartable.h"
#include "macros/install.h"
#include "macros/macro_minmax_commands.h"
#include "plots/dialogs/plot_setup.h"
#include "plots/model/plot_list.h"
#include "plots/model/plot_section.h"
#include "plots/model/regression_plot.h"
#include "plots/window/tab_ops.h"
#include "solver/text_test_fixture.h"
#include "tables/table_model.h"

namespace zor {
namespace {

class MacroPlotTabTest : public testing_support::EquationTextTest {
 protected:
  void SetUp() override {
    EquationTextTest::SetUp();
    InstallMacroEngine();
    ResetAllTables();
    Plots().DisposeAll();
  }
  void TearDown() override {
    InstallMacroRecorder(nullptr);
    Plots().DisposeAll();
    ResetAllTables();
    EquationTextTest::TearDown();
  }
  int Run(const std::string& statement) {
    ClearError();
    MacroCommandContext ctx;
    ctx.inRun = false;
    ExecuteMacroCommand(statement, ctx);
    return ErrorState;
  }
  // The setup dialog's X and Y: the columns x and y.
  static void ChooseXY(PlotSetupModel& m) {
    auto item = [&](const char* name) {
      for (size_t i = 0; i < m.Items.size(); ++i)
        if (m.Items[i].Name == name) return static_cast<int>(i);
      return -1;
    };
    m.ChooseX(item("x"));
    m.ChooseY({item("y")});
  }
  // x = 1..rows and y = x^2 in Parametric table "Table 1".
  TableRec* SquaresTable(int rows) {
    EXPECT_EQ(Compile("y = x^2"), 0);
    const BlockRec& m = MainBlock();
    TableRec* t = NewParametricTable(rows, {VariableIndexByName(m, "x"), VariableIndexByName(m, "y")}, "Table 1");
    for (int r = 1; r <= rows; ++r) {
      t->SetCell(r, 1, r, true);
      t->SetCell(r, 2, r * r, false);
    }
    SelectTable(kTableParametric, t->ID);
    return t;
  }
};

// A curve keeps its rows in 16-bit fields: a table longer than they reach is
// refused with the limit, never plotted from wrapped row numbers.
TEST_F(MacroPlotTabTest, RowsPastTheCurveFieldsAreRefused) {
  SquaresTable(40000);
  EXPECT_EQ(Run("NEWPLOT TABLE='Table 1' X=x Y=y"), kMsgStoredText);
  EXPECT_EQ(LoadMessage(kMsgStoredText), LoadMessage(kMsgTooManyPlotPoints));
  EXPECT_EQ(Plots().Count(), 0);
  EXPECT_EQ(Run("NEWPLOT TABLE='Table 1' X=x Y=y 35000..36000"), kMsgStoredText);
  EXPECT_EQ(Plots().Count(), 0);
  ASSERT_EQ(Run("NEWPLOT TABLE='Table 1' X=x Y=y 1..32767"), 0) << LoadMessage(ErrorState);
  ASSERT_EQ(Plots().Count(), 1);
  EXPECT_EQ(Plots().Tab(1)->Curves.at(0).NPts, 32767);
  EXPECT_EQ(Plots().Tab(1)->Curves.at(0).LastRun, 32767);

  // The setup dialog refuses the same rows.
  PlotSetupModel m;
  ASSERT_TRUE(m.Activate(PlotSetupModel::Mode::XY));
  ChooseXY(m);
  m.SpinFirst = 35000;
  m.SpinLast = 36000;
  alerts.last_text.clear();
  EXPECT_FALSE(m.Ok());
  EXPECT_EQ(alerts.last_text, LoadMessage(kMsgTooManyPlotPoints));
}

TEST_F(MacroPlotTabTest, NewPlotMakesTheCurveTheDialogMakes) {
  SquaresTable(5);
  ASSERT_EQ(Run("NEWPLOT TABLE='Table 1' X=x Y=y"), 0) << LoadMessage(ErrorState);
  ASSERT_EQ(Plots().Count(), 1);
  const PlotCurve written = Plots().Tab(1)->Curves.at(0);
  EXPECT_EQ(written.NPts, 5);
  EXPECT_EQ(written.FirstRun, 1);
  EXPECT_EQ(written.LastRun, 5);
  EXPECT_EQ(written.LineNo, 1);
  EXPECT_EQ(written.SymbolNo, 1);
  EXPECT_EQ(written.ColorNo, 1);
  EXPECT_EQ(written.SymbolSize, 6);
  const PlotAxisScale ys = ScaleDataRange(1, 25, false);
  EXPECT_DOUBLE_EQ(written.MinV[1], ys.Min);
  EXPECT_DOUBLE_EQ(written.MaxV[1], ys.Max);

  // The dialog over rows 2..4 with line 2, symbol 3, colour 4 records its
  // line; the line replays to the same curve.
  CollectingMacroRecorder recorder;
  InstallMacroRecorder(&recorder);
  PlotSetupModel m;
  ASSERT_TRUE(m.Activate(PlotSetupModel::Mode::XY));
  ChooseXY(m);
  m.SpinFirst = 2;
  m.SpinLast = 4;
  m.LineNo = 2;
  m.SymbolNo = 3;
  m.ColorNo = 4;
  m.MinMax(1);
  m.MinMax(2);
  ASSERT_TRUE(m.Ok());
  InstallMacroRecorder(nullptr);
  ASSERT_EQ(recorder.lines.size(), 1u);
  const PlotCurve dialog = Plots().Tab(2)->Curves.at(0);
  ASSERT_EQ(Run(recorder.lines[0]), 0) << recorder.lines[0] << ": " << LoadMessage(ErrorState);
  ASSERT_EQ(Plots().Count(), 3);
  const PlotCurve replayed = Plots().Tab(3)->Curves.at(0);
  EXPECT_EQ(replayed.X, dialog.X);
  EXPECT_EQ(replayed.Y, dialog.Y);
  EXPECT_EQ(replayed.AxisVar, dialog.AxisVar);
  EXPECT_EQ(replayed.FirstRun, 2);
  EXPECT_EQ(replayed.LastRun, 4);
  EXPECT_EQ(replayed.LineNo, dialog.LineNo);
  EXPECT_EQ(replayed.SymbolNo, dialog.SymbolNo);
  EXPECT_EQ(replayed.ColorNo, dialog.ColorNo);
  EXPECT_EQ(replayed.MinV, dialog.MinV);
  EXPECT_EQ(replayed.MaxV, dialog.MaxV);
}

TEST_F(MacroPlotTabTest, ArgumentsAndTheirFailures) {
  SquaresTable(5);
  ASSERT_EQ(Run("S = 25"), 0);
  // SYMBOLSIZE: 25 is ignored, a macro variable holding 25 is limited to 18.
  ASSERT_EQ(Run("NEWPLOT X=x Y=y SYMBOLSIZE=25"), 0);
  EXPECT_EQ(Plots().Tab(1)->Curves.at(0).SymbolSize, 6);
  ASSERT_EQ(Run("NEWXYPLOT X=x Y=y SYMBOLSIZE=S COLOR=Red 2..3"), 0);
  const PlotCurve& c = Plots().Tab(2)->Curves.at(0);
  EXPECT_EQ(c.SymbolSize, 18);
  EXPECT_EQ(c.ColorNo, 2);
  EXPECT_EQ(c.NPts, 2);
  // A minus sign does not start a number: -1 is looked up as a variable; the
  // curve is still made.
  EXPECT_EQ(Run("NEWPLOT X=x Y=y LINE=-1"), kMsgNotDefined);
  EXPECT_EQ(LoadMessage(ErrorState), "-1 has not been defined.");
  EXPECT_EQ(Plots().Tab(3)->Curves.size(), 1u);
  // A Y the table lacks takes the new tab away again; no error.
  EXPECT_EQ(Run("NEWPLOT X=x Y=nope"), 0);
  EXPECT_EQ(Plots().Count(), 3);
  // An X the table lacks stops with the message.
  EXPECT_EQ(Run("NEWPLOT X=nope Y=y"), kMsgStoredText);
  EXPECT_EQ(LoadMessage(ErrorState), "nope is not in the Parametric table.");
  const struct {
    const char* statement;
    const char* message;
  } failures[] = {
      // ARR alone is the first Arrays table.
      {"NEWPLOT TABLE=ARR X=A Y=B", "A is not in the Arrays table."},
      {"NEWPLOT TABLE='Nope' X=x Y=y", "Table NOPE was not found."},
      {"NEWPLOT TABLE=SOMETHING X=x Y=y", "Unrecognized plot option: NEWPLOT TABLE=SOMETHING X=x Y=y."},
      {"OVERLAYPLOT 9 X=x Y=y", "Plot Window 9 does not currently exist."},
  };
  for (const auto& f : failures) {
    EXPECT_EQ(Run(f.statement), kMsgStoredText) << f.statement;
    EXPECT_EQ(LoadMessage(ErrorState), f.message);
  }
  // A non-numeric table number is a conversion failure of the run.
  EXPECT_EQ(Run("NEWPLOT TABLE=PARx X=x Y=y"), kMsgStoredText);
  EXPECT_EQ(LoadMessage(ErrorState).rfind("The argument X is not an integer", 0), 0u) << LoadMessage(ErrorState);
}

// A string of the equations names the table only with a solution of them:
// without one the plot is refused, naming the variable, and leaves no tab; a
// name the macro gave is taken as it is.
TEST_F(MacroPlotTabTest, ATableNamedByAStringWithoutASolutionMakesNoPlot) {
  SquaresTable(3);
  ASSERT_EQ(Compile("y = x^2\nt$ = 'Table 1'"), 0);
  EXPECT_EQ(Run("NEWPLOT TABLE=t$ X=x Y=y"), kMsgStoredText);
  EXPECT_EQ(LoadMessage(ErrorState),
            "NEWPLOT TABLE=t$ X=x Y=y: there is no solution of the equations as they now stand, so t$ has no solved "
            "value.");
  EXPECT_EQ(Plots().Count(), 0);
  ASSERT_EQ(Run("t$ = 'Table 1'"), 0);
  EXPECT_EQ(Run("NEWPLOT TABLE=t$ X=x Y=y"), 0) << LoadMessage(ErrorState);
  EXPECT_EQ(Plots().Count(), 1);
}

// A run that nobody may watch: the question about the blank row takes its
// answer (No) without a dialog, the log records both, the refused plot
// leaves no tab, and the macro goes on.
TEST_F(MacroPlotTabTest, QuestionInARunIsAnsweredAndARefusedPlotLeavesNoTab) {
  TableRec* t = SquaresTable(4);
  t->ClearTableRun(2);
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("zor_macro_question_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const int asked = alerts.count;
  RunMacroText("q.zmf", "NEWPLOT X=x Y=y\nONERROR GOTO 9\nNEWPLOT X=nope Y=y\n9: LOG went on\n", dir.string());
  EXPECT_EQ(ErrorState, 0) << LoadMessage(ErrorState);
  EXPECT_EQ(alerts.count, asked) << alerts.last_text;
  EXPECT_EQ(Plots().Count(), 0);
  std::ifstream in(dir / "ZORMacro.log", std::ios::binary);
  const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(log.find("Question: Missing data in row 2"), std::string::npos) << log;
  EXPECT_NE(log.find(" - answered No\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("\r\nwent on\r\n"), std::string::npos) << log;
  std::filesystem::remove_all(dir);
}

// A document stores its plots in a 16-bit count: at that many, every way of
// adding one is refused with the limit named, a macro's statement failing.
TEST_F(MacroPlotTabTest, PlotsPastTheStoredCountAreRefused) {
  SquaresTable(5);
  ASSERT_EQ(Run("NEWPLOT X=x Y=y"), 0);
  Plots().Tabs.resize(kMaxPlotRecords);
  const std::string limit = "A document holds at most 32767 plots";
  {
    MacroStatementScope statement;
    for (const char* line : {"NEWPLOT X=x Y=y", "DUPLICATEPLOT 'Plot 1'", "PROPPLOT R134a TH 1 200 0"}) {
      SCOPED_TRACE(line);
      EXPECT_EQ(Run(line), kMsgPlotsFull);
      EXPECT_EQ(LoadMessage(ErrorState).rfind(limit, 0), 0u) << LoadMessage(ErrorState);
      EXPECT_EQ(Plots().Count(), kMaxPlotRecords);
    }
  }
  // The windows' own paths show the message.
  const RegressionPlotInput fit{{1, 2}, {1, 2}, 1, 2, "y", ""};
  const std::vector<std::function<bool()>> windowPaths = {
      [] { return DuplicateTab(Plots(), 1, false) >= 0; },
      [&] { return AddRegressionPlot(fit, 0, FixedPitchMeasure()) > 0; },
  };
  for (const auto& adds : windowPaths) {
    alerts.last_text.clear();
    EXPECT_FALSE(adds());
    EXPECT_EQ(alerts.last_text.rfind(limit, 0), 0u) << alerts.last_text;
    EXPECT_EQ(Plots().Count(), kMaxPlotRecords);
  }
}

TEST_F(MacroPlotTabTest, OverlayRenameDuplicateAndDelete) {
  SquaresTable(5);
  ASSERT_EQ(Run("NEWPLOT X=x Y=y"), 0);
  ASSERT_EQ(Run("NEWPLOT X=y Y=x"), 0);
  Plots().Select(0);
  // A caption no tab has overlays the current plot, with its limits.
  ASSERT_EQ(Run("OVERLAYPLOT 'Nope' X=x Y=x Line=3"), 0) << LoadMessage(ErrorState);
  ASSERT_EQ(Plots().Tab(1)->Curves.size(), 2u);
  const PlotCurve& over = Plots().Tab(1)->Curves[1];
  EXPECT_EQ(over.PlotNo, 2);
  EXPECT_EQ(over.LineNo, 3);
  EXPECT_EQ(over.MaxV, Plots().Tab(1)->Curves[0].MaxV);

  EXPECT_EQ(Run("RENAMEPLOT 1 ''"), 0);
  EXPECT_EQ(Plots().Tab(1)->UserCaption, "Plot 1");
  EXPECT_EQ(Run("RENAMEPLOT 2 'Inverse'"), 0);
  EXPECT_EQ(Plots().Tab(2)->UserCaption, "Inverse");
  EXPECT_EQ(Run("RENAMEPLOT 'Gone' 'X'"), kMsgNameNotFound);

  // The shown plot, zoomed in place: its copy keeps the zoom and the other
  // plot's record stays as it was.
  Plots().Select(0);
  Plots().Tab(1)->Curves[0].MinV = {2, 5};
  const PlotTab other = *Plots().Tab(2);
  ASSERT_EQ(Run("DUPLICATEPLOT NAME='Plot 1' 'Zoomed'"), 0);
  ASSERT_EQ(Plots().Count(), 3);
  EXPECT_EQ(Plots().Tab(3)->UserCaption, "Zoomed");
  EXPECT_EQ(Plots().Tab(3)->Curves[0].MinV, (std::array<double, 2>{2, 5}));
  EXPECT_EQ(Plots().Tab(2)->Curves, other.Curves);
  EXPECT_EQ(Plots().Tab(2)->Settings.PlotClipRect, other.Settings.PlotClipRect);
  EXPECT_EQ(Plots().Current, 2);
  EXPECT_EQ(Run("DUPLICATEPLOT 'Nope'"), kMsgNameNotFound);

  // A plot not found deletes nothing and is no error (the log says it
  // failed); 0 deletes the plot shown.
  EXPECT_EQ(Run("DELETEPLOT 'nope'"), 0);
  EXPECT_EQ(Plots().Count(), 3);
  Plots().Select(1);
  EXPECT_EQ(Run("DELETEPLOT 0"), 0);
  ASSERT_EQ(Plots().Count(), 2);
  EXPECT_EQ(Plots().Tab(2)->UserCaption, "Zoomed");
  EXPECT_EQ(Run("DELETEPLOT NAME='Zoomed'"), 0);
  EXPECT_EQ(Plots().Count(), 1);
  // A statement that only mentions the word later is someone else's.
  MacroCommandContext ctx;
  ctx.inRun = false;
  std::string s = "LOG DELETEPLOT 1";
  MacroDeletePlotCommand(s, ctx);
  EXPECT_FALSE(ctx.handled);
}

TEST_F(MacroPlotTabTest, ModifyPlotSizesAndAddPlotText) {
  SquaresTable(5);
  ASSERT_EQ(Run("NEWPLOT X=x Y=y"), 0);
  PlotTab& tab = *Plots().Tab(1);
  const SmallRect before = tab.Settings.PlotClipRect;
  ASSERT_EQ(Run("MODIFYPLOT NAME 1 WIDTH 10 CM HEIGHT 4 IN"), 0);
  const SmallRect& r = tab.Settings.PlotClipRect;
  EXPECT_EQ(r.Left, before.Left);
  EXPECT_EQ(r.Right - r.Left, std::lround(10 / 2.54 * kMacroPlotPixelsPerInch));
  EXPECT_EQ(r.Bottom - r.Top, 4 * kMacroPlotPixelsPerInch);
  EXPECT_EQ(tab.HMax, r.Right);
  EXPECT_EQ(tab.V0, r.Bottom);
  // Without HEIGHT the height stays; BLACK is no grid colour.
  const int height = r.Bottom - r.Top;
  const int grid = tab.Settings.GridLineColorNo;
  ASSERT_EQ(Run("MODIFYPLOT WIDTH 3 IN GRIDCOLOR BLACK"), 0);
  EXPECT_EQ(r.Right - r.Left, 3 * kMacroPlotPixelsPerInch);
  EXPECT_EQ(r.Bottom - r.Top, height);
  EXPECT_EQ(tab.Settings.GridLineColorNo, grid);
  ASSERT_EQ(Run("MODIFYPLOT NAME 1 GRIDCOLOR RED"), 0);
  EXPECT_EQ(tab.Settings.GridLineColorNo, 2);
  EXPECT_EQ(Run("MODIFYPLOT NAME 4 WIDTH 3 IN"), kMsgStoredText);
  EXPECT_EQ(LoadMessage(ErrorState), "PLOT 4 is not defined");
  EXPECT_EQ(Run("MODIFYPLOT WIDTH wide IN"), kMsgStoredText);
  EXPECT_EQ(LoadMessage(ErrorState), "Unrecognized Width WIDE");

  // x and y are fractions of the rectangle from its left and bottom edges.
  const size_t texts = tab.Texts.size();
  ASSERT_EQ(Run("ADDPLOTTEXT 0 0.5 0.5 'T'"), 0);
  ASSERT_EQ(tab.Texts.size(), texts + 1);
  const PlotText& t = tab.Texts.back();
  EXPECT_EQ(t.theText, "T");
  EXPECT_EQ(t.theRect.Left, tab.H0 + std::lround((tab.HMax - tab.H0) * 0.5));
  EXPECT_EQ(t.theRect.Top, tab.V0 + std::lround((tab.VMax - tab.V0) * 0.5) - 16);
  EXPECT_EQ(t.SizeNo, 16);
  EXPECT_EQ(t.ColorNo, 0);
  EXPECT_EQ(t.StyleNo, 0);
  EXPECT_FALSE(t.Opaque);
  ASSERT_EQ(Run("ADDPLOTTEXT 1 0 1 'Big' 20 BOLD Red"), 0);
  EXPECT_EQ(tab.Texts.back().SizeNo, 20);
  EXPECT_EQ(tab.Texts.back().StyleNo, 1);
  EXPECT_EQ(tab.Texts.back().ColorNo, 2);
  EXPECT_EQ(Run("ADDPLOTTEXT 1 left 1 'No'"), 0);  // nothing added, no error
  EXPECT_EQ(tab.Texts.size(), texts + 2);
  EXPECT_EQ(Run("ADDPLOTTEXT 5 0 0 'No'"), kMsgStoredText);
  EXPECT_EQ(LoadMessage(ErrorState), "Plot Window 5 does not currently exist.");
  EXPECT_EQ(Run("ADDPLOTTEXT 1 0 0 'No' 1x"), kMsgStoredText);
  EXPECT_EQ(LoadMessage(ErrorState).rfind("The argument 1x is not an integer", 0), 0u) << LoadMessage(ErrorState);
}

TEST_F(MacroPlotTabTest, MinMaxStatementsReadAsTheDialogWroteThem) {
  ASSERT_EQ(Compile("COST = (D - A)^2 + 1\nF = A + B\nX = 1\nY = 2"), 0);
  const BlockRec& main = MainBlock();
  NewParametricTable(5, {VariableIndexByName(main, "A")}, "Table 1");
  NewParametricTable(5, {VariableIndexByName(main, "A")}, "Table 2");
  SelectTable(kTableParametric, 1);
  const struct {
    const char* statement;
    bool maximize, table;
    int method;
    std::vector<std::string> names;
    int first, last;
  } cases[] = {
      {"MINIMIZE X /METHOD=GOLDEN Y", false, false, kMethodConjugate, {"X", "Y"}, 0, 0},
      {"MAXIMIZE /METHOD NELDERMEAD F A B", true, false, kMethodNelderMead, {"F", "A", "B"}, 0, 0},
      {"MINIMIZE  /DIRECT F A B", false, false, kMethodDirect, {"F", "A", "B"}, 0, 0},
      {"MINIMIZE  /Method = VariableMetric F A B", false, false, kMethodVariableMetric, {"F", "A", "B"}, 0, 0},
      {"MAXIMIZE  /Method=Genetic F A B", true, false, kMethodGenetic, {"F", "A", "B"}, 0, 0},
      {"MINIMIZETABLE /TABLE='Table 2' /ROWS=2..4 COST D", false, true, -1, {"COST", "D"}, 2, 4},
      {"MINIMIZETABLE  /Method=Golden /Table='Table 2'  /Rows=5  COST D", false, true, kMethodConjugate,
       {"COST", "D"}, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.statement);
    ClearError();
    MinimizeRequest q;
    ASSERT_TRUE(MacroMinMaxRequest(c.statement, q)) << LoadMessage(ErrorState);
    EXPECT_EQ(q.maximize, c.maximize);
    EXPECT_EQ(q.table, c.table);
    if (c.method > 0) EXPECT_EQ(q.method, c.method);
    std::vector<std::string> names = {q.objective};
    names.insert(names.end(), q.freeVariables.begin(), q.freeVariables.end());
    EXPECT_EQ(names, c.names);
    if (c.table) {
      EXPECT_EQ(CurrentTableID(kTableParametric), 2);
      EXPECT_EQ(q.firstRun, c.first);
      EXPECT_EQ(q.lastRun, c.last);
      SelectTable(kTableParametric, 1);
    }
    // The analyses' own reader of recorded lines agrees.
    MinimizeRequest r;
    ASSERT_TRUE(MinimizeRequestFromMacroLine(c.statement, r));
    EXPECT_EQ(r.method, q.method);
    if (c.table) {
      EXPECT_EQ(r.firstRun, c.first);
      EXPECT_EQ(r.lastRun, c.last);
    }
  }
  EXPECT_EQ(Run("MINIMIZE NOSUCHVAR X"), kMsgVariableMissing);
  EXPECT_EQ(Run("MINIMIZE F X NOSUCH"), kMsgVariableMissing);
  EXPECT_EQ(Run("MINIMIZETABLE /TABLE='Nope' COST D"), kMsgTableMissing);
  EXPECT_EQ(LoadMessage(ErrorState), "Parametric table Nope does not exist.");
}

TEST_F(MacroPlotTabTest, MinimizeFindsTheOptimumAlsoPerTableRun) {
  InstallMinMax();  // the table runs optimise as the program's start-up sets them to
  ASSERT_EQ(Compile("F = (X - 3)^2 + 1\n$VarInfo X GUESS=0 LOWER=-10 UPPER=10\n"), 0);
  ASSERT_EQ(Run("MINIMIZE F X"), 0) << alerts.last_text;
  EXPECT_NEAR(MainBlock().Var(VariableIndexByName(MainBlock(), "X")).Value, 3, 1e-3);

  // Each run of rows 2..4 of Table 2 minimises COST over D.
  const char* text = "COST = (D - A)^2 + 1\n$VarInfo D GUESS=0 LOWER=-10 UPPER=10\n";
  ASSERT_EQ(Compile(text), 0);
  const BlockRec& main = MainBlock();
  const std::vector<int> cols = {VariableIndexByName(main, "A"), VariableIndexByName(main, "D")};
  NewParametricTable(5, cols, "Table 1");
  TableRec* t2 = NewParametricTable(5, cols, "Table 2");
  for (int r = 1; r <= 5; ++r) t2->SetCell(r, 1, r, true);
  SelectTable(kTableParametric, 1);
  editor.SetText(text);
  ASSERT_EQ(Run("MINIMIZETABLE /TABLE='Table 2' /ROWS=2..4 COST D"), 0) << alerts.last_text;
  EXPECT_FALSE(t2->IsSet(1, 2));
  for (int r = 2; r <= 4; ++r) EXPECT_NEAR(t2->Cell(r, 2), r, 1e-3) << r;
  EXPECT_FALSE(t2->IsSet(5, 2));
}

TEST_F(MacroPlotTabTest, RunStartsAProgramWithoutAShell) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("zor_macro_run_test_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string held = WorkingFolder();
  SetWorkingFolder(dir.string());
  // The program runs in the working folder.
  EXPECT_EQ(Run("RUN touch made.txt"), 0);
  EXPECT_TRUE(std::filesystem::exists(dir / "made.txt"));
  // No shell: "$HOME", ">" and "out.txt" are arguments of echo.
  EXPECT_EQ(Run("RUN echo $HOME > out.txt"), 0);
  EXPECT_FALSE(std::filesystem::exists(dir / "out.txt"));
  // A missing program is reported and fails the statement, naming it.
  alerts.last_text.clear();
  EXPECT_EQ(Run("RUN no_such_program_zor --flag"), kMsgStoredText);
  EXPECT_EQ(alerts.last_text, "File no_such_program_zor --flag was not found.");
  EXPECT_EQ(LoadMessage(ErrorState), "RUN: the program no_such_program_zor could not be started.");
  // Started by a document, the macro asks before it starts a program, once
  // for each command line; refused, nothing runs.
  struct Consent : DiagramButtonHost {
    int asked = 0;
    bool answer = false;
    bool AskRunProgram(const std::vector<std::string>&, const std::string&) override {
      ++asked;
      return answer;
    }
  } consent;
  InstallDiagramButtonHost(&consent);
  ForgetDocumentProgramConsent();
  {
    ScopedRunContext run;
    ActiveRun().DocumentMacro = true;
    ActiveRun().DocumentMacroOwner = (dir / "doc.zor").string();
    EXPECT_EQ(Run("RUN touch refused.txt"), kMsgCancelled);
    EXPECT_FALSE(std::filesystem::exists(dir / "refused.txt"));
    ClearError();
    consent.answer = true;
    EXPECT_EQ(Run("RUN touch agreed.txt"), 0);
    EXPECT_EQ(Run("RUN touch agreed.txt"), 0);
    EXPECT_EQ(consent.asked, 2);
    consent.answer = false;
    EXPECT_EQ(Run("RUN touch other.txt"), kMsgCancelled);
    EXPECT_FALSE(std::filesystem::exists(dir / "other.txt"));
    EXPECT_EQ(consent.asked, 3);
    ClearError();
  }
  ForgetDocumentProgramConsent();
  InstallDiagramButtonHost(nullptr);
  SetWorkingFolder(held);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace zor
