// NEWCONTOURPLOT and PROPPLOT as statements: written forms and recorded
// lines replay to the same plots as the dialogs' models make, and their
// failures stop with a macro error and no plot.
#include "macros/macro_plot_commands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <unistd.h>

#include "analyses/solve_table.h"
#include "analyses/uncertainty.h"
#include "app/commands.h"
#include "core/errors.h"
#include "core/macro_recorder.h"
#include "core/paths.h"
#include "core/message_ids.h"
#include "core/host.h"
#include "core/unattended.h"
#include "macros/install.h"
#include "plots/dialogs/contour_setup.h"
#include "plots/dialogs/modify_axis.h"
#include "plots/dialogs/propplot.h"
#include "plots/model/curve_layouts.h"
#include "plots/model/plot_list.h"
#include "plots/output/plot_output.h"
#include "equations/compile_state.h"
#include "equations/driver.h"
#include "equations/solution_state.h"
#include "solver/solver_state.h"
#include "solver/text_test_fixture.h"
#include "tables/table_model.h"
#include "equations/vartable.h"

namespace zor {
namespace {

class MacroPlotCommandsTest : public testing_support::EquationTextTest {
 protected:
  void SetUp() override {
    EquationTextTest::SetUp();
    InstallMacroEngine();
    ResetAllTables();
    Plots().DisposeAll();
    ContourKept() = ContourKeptSettings{};
    PropPlotSettings() = PropPlotMemory{};
  }
  void TearDown() override {
    Plots().DisposeAll();
    ResetAllTables();
    ContourKept() = ContourKeptSettings{};
    EquationTextTest::TearDown();
  }
  // Scattered samples of z = x on [0, 1]^2 in a Lookup table "Plane".
  void PlaneTable(int rows) {
    TableRec* t = NewTable(kTableLookup, rows, 3, "Plane");
    for (int r = 1; r <= rows; ++r) {
      const double x = std::fmod(r * 0.618034, 1.0), y = std::fmod(r * 0.7548777, 1.0);
      t->SetCell(r, 1, x);
      t->SetCell(r, 2, y);
      t->SetCell(r, 3, x);
    }
  }
  // Runs one statement as a macro would; the error state after it.
  int Run(const std::string& statement) {
    ClearError();
    MacroCommandContext ctx;
    ctx.inRun = false;
    ExecuteMacroCommand(statement, ctx);
    return ErrorState;
  }
};

TEST_F(MacroPlotCommandsTest, NewContourPlotMatchesTheRecordedLine) {
  PlaneTable(60);
  ASSERT_TRUE(ReplayContourLine("NEWCONTOURPLOT  TABLE='Plane'  X=Column1  Y=Column2  Z=Column3  TYPE=Isometric"
                                "  LEGEND=NO  RESOLUTION=30  XMAX=1.5  ZINT=0.2"));
  ASSERT_EQ(Plots().Count(), 1);
  // Written by hand: single blanks, "=" left out, any case; RESOLUTION 150
  // is out of range and ignored.
  ASSERT_EQ(Run("NewContourPlot Name='Iso' Table 'plane' X=Column1 Y Column2 Z=Column3 TYPE=ISOMETRIC "
                "LEGEND=NO RESOLUTION=30 XMAX=1.5 ZINT=0.2"),
            0);
  ASSERT_EQ(Plots().Count(), 2);
  const std::vector<PlotCurve> first = Plots().Tab(1)->Curves;
  const PlotTab& b = *Plots().Tab(2);
  EXPECT_EQ(b.UserCaption, "ISO");
  ASSERT_EQ(first.size(), b.Curves.size());
  EXPECT_EQ(first[0].X, b.Curves[0].X);
  EXPECT_EQ(first[0].Y, b.Curves[0].Y);
  // The recorded line itself, as a statement, makes the same plot again.
  ASSERT_EQ(Run("NEWCONTOURPLOT  TABLE='Plane'  X=Column1  Y=Column2  Z=Column3  TYPE=Isometric  LEGEND=NO"
                "  RESOLUTION=30  XMAX=1.5  ZINT=0.2"),
            0);
  ASSERT_EQ(Plots().Count(), 3);
  EXPECT_EQ(Plots().Tab(3)->Curves[0].Y, first[0].Y);
  // LOOK1 names the same table.
  ASSERT_EQ(Run("NEWCONTOURPLOT TABLE=LOOK1 X=COLUMN1 Y=COLUMN2 Z=COLUMN3 TYPE=COLORBANDS RESOLUTION 150"), 0);
  EXPECT_EQ(Plots().Count(), 4);
  // The 3-D kinds by their recorded words: points keep their own curve form.
  ASSERT_EQ(Run("NEWCONTOURPLOT  TABLE='Plane'  X=Column1  Y=Column2  Z=Column3  TYPE=3DPoints  LEGEND=NO"), 0);
  ASSERT_EQ(Plots().Count(), 5);
  EXPECT_EQ(Plots().Tab(5)->Curves[0].YScale, 2);
  EXPECT_FALSE(Surface3DOf(Plots().Tab(5)->Curves[0]).has_value());
  ASSERT_EQ(Run("NEWCONTOURPLOT  TABLE='Plane'  X=Column1  Y=Column2  Z=Column3  TYPE=3DSurface  LEGEND=NO"), 0);
  ASSERT_EQ(Plots().Count(), 6);
  EXPECT_TRUE(Surface3DOf(Plots().Tab(6)->Curves[0]).has_value());
}

TEST_F(MacroPlotCommandsTest, NewContourPlotFailuresMakeNoPlot) {
  PlaneTable(30);
  const struct {
    const char* statement;
    const char* message;  // part of the macro error
  } cases[] = {
      {"NEWCONTOURPLOT TABLE='Plane' X=Column1 Z=Column3", "NEWCONTOURPLOT needs both X and Y."},
      {"NEWCONTOURPLOT TABLE='Nowhere' X=Column1 Y=Column2", "NOWHERE was not found."},
      {"NEWCONTOURPLOT TABLE=PAR1 X=Column1 Y=Column2", "Parametric table does not exist."},
      {"NEWCONTOURPLOT TABLE=SIDEWAYS X=Column1 Y=Column2", "Unrecognized plot option"},
      {"NEWCONTOURPLOT TABLE='Plane' X=Column1 Y=Column9 Z=Column3", "is not in the Lookup table."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Run(c.statement), kMsgStoredText) << c.statement;
    EXPECT_NE(LoadMessage(kMsgStoredText).find(c.message), std::string::npos) << LoadMessage(kMsgStoredText);
  }
  EXPECT_EQ(Plots().Count(), 0);
}

TEST_F(MacroPlotCommandsTest, PropPlotReplaysTheRecordedLine) {
  const std::string line = "PropPlot R134a PH 2 -20 40 1 1 DoQLines";
  const auto request = ParsePropPlotMacroLine(line);
  ASSERT_TRUE(request.has_value());
  ASSERT_TRUE(RunPropPlotMacro(*request));
  ASSERT_EQ(Plots().Count(), 1);
  ASSERT_EQ(Run(line), 0);
  ASSERT_EQ(Plots().Count(), 2);
  const PlotTab& a = *Plots().Tab(1);
  const PlotTab& b = *Plots().Tab(2);
  ASSERT_EQ(a.Curves.size(), b.Curves.size());
  for (size_t i = 0; i < a.Curves.size(); ++i) EXPECT_EQ(a.Curves[i].X, b.Curves[i].X) << i;
  EXPECT_EQ(b.UserCaption, "P-h: R134a");
  EXPECT_EQ(PropPlotSettings().Kind, PropPlotKind::PH);

  // T-h diagram; the psychrometric chart with its pressure and Mollier form.
  ASSERT_EQ(Run("PROPPLOT R134a TH 1 200 0"), 0);
  EXPECT_EQ(PropPlotSettings().Kind, PropPlotKind::TH);
  ASSERT_EQ(Run("PROPPLOT AirH2O PSY 0 0 P 101.3 MOLLIER"), 0);
  EXPECT_EQ(PropPlotSettings().Kind, PropPlotKind::Psy);
  EXPECT_EQ(Plots().Count(), 4);
}

// An assignment's record dies when the statement is done: the engine must
// not keep pointing at it, or the property plot after it reads freed memory.
TEST_F(MacroPlotCommandsTest, AssignmentLeavesNoPointerToItsRecordForAPropertyPlot) {
  ASSERT_EQ(Run("x = 4"), 0);
  const BlockRec& main = MainBlock();
  auto known = [&](const EquationRec* e) {
    if (e == nullptr) return true;
    for (const auto& own : main.Equations)
      if (own.get() == e) return true;
    return false;
  };
  EXPECT_TRUE(known(CurrentEquation));
  EXPECT_TRUE(known(PendingWarningEquation));
  EXPECT_TRUE(known(main.LastEqnHndl));
  for (const TracebackRec& t : TracebackList) EXPECT_TRUE(known(t.eqn));
  ASSERT_EQ(Run("PROPPLOT R134a TH 1 200 0"), 0);
  EXPECT_EQ(Plots().Count(), 1);
}

TEST_F(MacroPlotCommandsTest, PropPlotListBeyondTheLimitDrawsNothing) {
  EXPECT_EQ(Run("PROPPLOT R134a PH 11 1 2 3 4 5 6 7 8 9 10 11 0"), kMsgStoredText);
  EXPECT_NE(LoadMessage(kMsgStoredText).find("at most"), std::string::npos);
  EXPECT_EQ(Run("PROPPLOT R134a PH 0 7 1 2 3 4 5 6 7"), kMsgStoredText);
  EXPECT_EQ(Run("PROPPLOT NoSuchFluid PH 1 20 0"), kMsgNotASubstance);
  EXPECT_EQ(Plots().Count(), 0);
}

// A tab framed from x 100 to 500 and y 100 to 400 with one straight curve.
void AddLineTab() {
  PlotTab& t = Plots().CreateTab();
  t.H0 = 100;
  t.HMax = 500;
  t.V0 = 400;
  t.VMax = 100;
  t.Settings.PlotClipRect = {100, 100, 500, 400};
  PlotCurve c;
  c.NPts = 2;
  c.PlotType = static_cast<uint8_t>(PlotKind::Both);
  c.MinV = {0, 0};
  c.MaxV = {100, 10};
  c.MajorTicks = {4, 5};
  c.Interval = {0, 0};
  c.Style = {1, 1};
  c.PlotDigits = {1, 1};
  c.MinorTicks = {1, 1};
  c.TableNo = 1;
  c.XScale = 1;
  c.YScale = 1;
  c.X = {0, 100};
  c.Y = {0, 10};
  t.Curves.push_back(c);
}

class MacroModifyAxisTest : public MacroPlotCommandsTest {
 protected:
  void SetUp() override {
    MacroPlotCommandsTest::SetUp();
    InstallMacroRecorder(&recorder);
    AddLineTab();
    AddLineTab();
    Plots().Select(0);
  }
  void TearDown() override {
    InstallMacroRecorder(nullptr);
    MacroPlotCommandsTest::TearDown();
  }
  CollectingMacroRecorder recorder;
};

TEST_F(MacroModifyAxisTest, RecordedLineReplaysToTheSameAxis) {
  const PlotTab untouched = *Plots().Tab(2);
  Plots().Select(1);
  ModifyAxisModel m(Plots());
  ASSERT_TRUE(m.Activate(2));
  m.ChooseLog();
  m.MinText = "1";
  m.MaxText = "100";
  m.GridLines = true;
  m.SizeText = "14";
  m.Bold = true;
  m.ColorNo = 2;
  m.StyleLetter = 'E';
  m.Digits = 2;
  ASSERT_EQ(m.Ok(), AxisField::None);
  ASSERT_EQ(recorder.lines.size(), 1u);
  const std::string line = recorder.lines[0];
  const PlotTab made = *Plots().Tab(2);

  // The same line on the untouched plot, with plot 1 shown: NAME finds plot 2.
  *Plots().Tab(2) = untouched;
  Plots().Select(0);
  ASSERT_EQ(Run(line), 0) << line << " " << LoadMessage(ErrorState);
  const PlotTab& replayed = *Plots().Tab(2);
  const PlotCurve& a = made.Curves[0];
  const PlotCurve& b = replayed.Curves[0];
  EXPECT_EQ(a.MinV, b.MinV);
  EXPECT_EQ(a.MaxV, b.MaxV);
  EXPECT_EQ(a.Interval, b.Interval);
  EXPECT_EQ(a.LogLinear, b.LogLinear);
  EXPECT_EQ(a.Style, b.Style);
  EXPECT_EQ(a.PlotDigits, b.PlotDigits);
  EXPECT_EQ(b.LogLinear[1], 1);
  EXPECT_EQ(Plots().Tab(1)->Curves[0].LogLinear[1], 0);  // plot 1 kept
}

TEST_F(MacroModifyAxisTest, WithoutNameTheCurrentPlotChangesAndFormatDigits) {
  Plots().Select(1);
  ASSERT_EQ(Run("MODIFYAXIS X MIN=0 MAX=50"), 0);
  EXPECT_EQ(Plots().Tab(2)->Curves[0].MaxV[0], 50);
  EXPECT_EQ(Plots().Tab(1)->Curves[0].MaxV[0], 100);
  ASSERT_EQ(Run("MODIFYAXIS Y PLOT 1 FORMAT E5"), 0);
  EXPECT_EQ(Plots().Tab(1)->Curves[0].PlotDigits[1], 5);
  ASSERT_EQ(Run("MODIFYAXIS Y PLOT 1 FORMAT E"), 0);  // the digits stay
  EXPECT_EQ(Plots().Tab(1)->Curves[0].PlotDigits[1], 5);
  ASSERT_EQ(Run("MODIFYAXIS Y PLOT 1 FORMAT EX"), 0);
  EXPECT_EQ(Plots().Tab(1)->Curves[0].PlotDigits[1], 3);
}

TEST_F(MacroModifyAxisTest, FailuresApplyNothing) {
  const struct {
    const char* statement;
    int error;
    const char* message;
  } cases[] = {
      {"MODIFYAXIS Z MIN=0", kMsgStoredText, "Unrecognized AXIS=Z"},
      {"MODIFYAXIS X NAME='Nope' MIN=0", kMsgNameNotFound, "Plot 'NOPE' was not found."},
      {"MODIFYAXIS X PLOT 3 MIN=0", kMsgStoredText, "PLOT 3 is not defined."},
      {"MODIFYAXIS X PLOT 1 MIN=7 MAX=abc", kMsgStoredText, "Illegal MAX=ABC"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Run(c.statement), c.error) << c.statement;
    EXPECT_NE(LoadMessage(ErrorState).find(c.message), std::string::npos) << LoadMessage(ErrorState);
  }
  EXPECT_EQ(Plots().Tab(1)->Curves[0].MinV[0], 0);
  EXPECT_EQ(Plots().Tab(1)->Curves[0].MaxV[0], 100);
}

// Keeps what it was asked to write.
class KeptPictures : public PlotPictureService {
 public:
  bool WritePicture(PlotTab&, const PictureRequest& request, std::string&) override {
    requests.push_back(request);
    return true;
  }
  std::vector<PictureRequest> requests;
};

TEST_F(MacroModifyAxisTest, SavePlotWritesByExtension) {
  // A relative name is placed in the working folder (a macro's own folder
  // while it runs), as the other files a macro writes.
  const std::string heldFolder = WorkingFolder();
  const std::string folder = JoinPath(heldFolder, "zor_saveplot_" + std::to_string(::getpid()));
  SetWorkingFolder(folder);
  KeptPictures pictures;
  InstallPlotPictureService(&pictures);
  Plots().Tab(2)->UserCaption = "Flow";
  const struct {
    const char* statement;
    PictureFormat format;
    const char* path;
  } cases[] = {
      {"SAVEPLOT 'Flow' 'out.bmp'", PictureFormat::Bmp, "out.bmp"},
      {"SavePlot 1 'c.jpg'", PictureFormat::Jpeg, "c.jpg"},
      {"SAVEPLOT 0 'p.png'", PictureFormat::Png, "p.png"},
      {"SAVEPLOT 2 'x.dat'", PictureFormat::Emf, "x.dat"},
  };
  for (const auto& c : cases) EXPECT_EQ(Run(c.statement), 0) << c.statement;
  ASSERT_EQ(pictures.requests.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(pictures.requests[i].Format, cases[i].format) << cases[i].statement;
    EXPECT_EQ(std::filesystem::absolute(pictures.requests[i].Path).lexically_normal(),
              std::filesystem::absolute(JoinPath(folder, cases[i].path)).lexically_normal());
  }
  SetWorkingFolder(heldFolder);
  EXPECT_EQ(pictures.requests[1].JpegQuality, 99);
  EXPECT_EQ(Plots().Current, 1);  // the plot saved last is shown
  // The line a recorded Save Picture leaves writes the same file again.
  const std::string recorded = SavePlotMacroLine(2, "/tmp/My Plots/flow.png");
  EXPECT_EQ(Run(recorded), 0) << recorded;
  ASSERT_EQ(pictures.requests.size(), 5u);
  EXPECT_EQ(pictures.requests[4].Path, "/tmp/My Plots/flow.png");
  EXPECT_EQ(Plots().Current, 1);
  pictures.requests.pop_back();
  EXPECT_EQ(Run("SAVEPLOT 'Nope' 'out.bmp'"), kMsgNameNotFound);
  EXPECT_EQ(LoadMessage(ErrorState), "Plot NOPE was not found.");
  EXPECT_EQ(pictures.requests.size(), 4u);
  InstallPlotPictureService(nullptr);
  // Without a renderer the command stops with the reason.
  EXPECT_EQ(Run("SAVEPLOT 1 'out.bmp'"), kMsgStoredText);
}

TEST_F(MacroPlotCommandsTest, SolveTableRunsTheRangeGiven) {
  ASSERT_EQ(Compile("y = x^2"), 0);
  const std::vector<int> columns = {VariableIndexByName(MainBlock(), "x"), VariableIndexByName(MainBlock(), "y")};
  const struct {
    const char* statement;
    int first, last;
  } cases[] = {
      {"SOLVETABLE 'Table 1' Runs=3..5", 3, 5},
      {"SOLVETABLE 'Table 1' 3 5", 3, 5},
      {"SOLVETABLE 'Table 1' ROWS=0..99", 1, 10},
      {"SOLVETABLE 'Table 1' 8..2", 2, 2},
      {"SOLVETABLE 'Table 1'", 1, 10},
  };
  for (const auto& c : cases) {
    ResetAllTables();
    TableRec* a = NewParametricTable(10, columns, "Table 1");
    for (int r = 1; r <= 10; ++r) a->SetCell(r, 1, r, true);
    ASSERT_TRUE(SelectTable(kTableParametric, a->ID));
    ASSERT_EQ(Run(c.statement), 0) << c.statement;
    for (int r = 1; r <= 10; ++r) {
      const bool inRange = r >= c.first && r <= c.last;
      if (inRange) EXPECT_DOUBLE_EQ(a->Cell(r, 2), r * r) << c.statement << " run " << r;
      else EXPECT_FALSE(a->IsSet(r, 2)) << c.statement << " run " << r;
    }
  }
  // The name from a string variable the macro gave; a table that was not
  // current runs its own remembered range.
  ASSERT_EQ(Compile("y = x^2"), 0);
  ASSERT_EQ(Run("T$ = 'Table 2'"), 0);
  ResetAllTables();
  TableRec* a = NewParametricTable(10, columns, "Table 1");
  TableRec* b = NewParametricTable(4, columns, "Table 2");
  for (int r = 1; r <= 4; ++r) b->SetCell(r, 1, r, true);
  b->FirstR = 2;
  b->LastR = 3;
  ASSERT_TRUE(SelectTable(kTableParametric, a->ID));
  ASSERT_EQ(Run("SOLVETABLE T$"), 0);
  EXPECT_FALSE(b->IsSet(1, 2));
  EXPECT_DOUBLE_EQ(b->Cell(2, 2), 4);
  EXPECT_DOUBLE_EQ(b->Cell(3, 2), 9);
  EXPECT_FALSE(b->IsSet(4, 2));
  // An unknown table solves nothing and is no error.
  EXPECT_EQ(Run("SOLVETABLE 'Nope' 1..2"), 0);
  ResetAllTables();
  EXPECT_EQ(Run("SOLVETABLE 'Table 1'"), kMsgSolveTableNoTable);
}

// A table run whose input column names a variable the macro gave a value
// takes it over while it runs; when it ends the macro's value is back, so a
// later SOLVE takes it as the input the macro gave.
TEST_F(MacroPlotCommandsTest, ATableRunPutsTheMacrosValueBack) {
  Commands().Add({"Solve", "Solve", "F2", nullptr, [] { CompileEquations(false, true); }});
  ASSERT_EQ(Compile("y = 2*x + b"), 0);
  ASSERT_EQ(Run("x = 5"), 0) << LoadMessage(ErrorState);
  ASSERT_EQ(Run("b = 100"), 0) << LoadMessage(ErrorState);
  const BlockRec& m = MainBlock();
  TableRec* t = NewParametricTable(3, {VariableIndexByName(m, "x"), VariableIndexByName(m, "y")}, "T");
  for (int r = 1; r <= 3; ++r) t->SetCell(r, 1, r, true);
  ASSERT_TRUE(SelectTable(kTableParametric, t->ID));
  ASSERT_EQ(Run("SOLVETABLE 'T'"), 0) << LoadMessage(ErrorState);
  for (int r = 1; r <= 3; ++r) EXPECT_DOUBLE_EQ(t->Cell(r, 2), 2 * r + 100) << "run " << r;
  EXPECT_DOUBLE_EQ(Value("X"), 5);
  ASSERT_EQ(Run("SOLVE"), 0) << LoadMessage(ErrorState);
  EXPECT_DOUBLE_EQ(Value("Y"), 110);
}

// Remembers whether the end-of-run summary would wait for Continue.
class SummaryWaits : public ProgressHost {
 public:
  bool AbortRequested() override { return false; }
  void HideProgress() override { waits.push_back(SummaryWaitsForContinue()); }
  std::vector<bool> waits;
};

// No box waits for a click while a macro runs; the menu's table does wait.
TEST_F(MacroPlotCommandsTest, SolveTableSummaryDoesNotWaitInAMacroRun) {
  ASSERT_EQ(Compile("y = x^2"), 0);
  SummaryWaits progress;
  InstallProgressHost(&progress);
  const auto dir = std::filesystem::temp_directory_path() / ("zor_macro_summary_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  RunMacroText("t.zmf", "NEWTABLE 'T' 3 X Y\nALTERVAL 'T' X ROWS=1..3 FIRST=0 LAST=2\nSOLVETABLE 'T'\n",
               dir.string());
  std::filesystem::remove_all(dir);
  EXPECT_EQ(ErrorState, 0) << LoadMessage(ErrorState);
  ASSERT_FALSE(progress.waits.empty());
  EXPECT_EQ(progress.waits, std::vector<bool>(progress.waits.size(), false));
  SolveTable(SolveTableRequest{});
  ASSERT_GE(progress.waits.size(), 2u);
  EXPECT_TRUE(progress.waits.back());
  InstallProgressHost(nullptr);
}

// A value the macro gave a variable yields to the table's column of it in
// every run, the first table solved included.
TEST_F(MacroPlotCommandsTest, SolveTableColumnWinsOverAMacroValue) {
  ASSERT_EQ(Compile("y = (x-3)^2 + 1"), 0);
  for (const char* s : {"x=1", "NEWTABLE 'T' 5 X Y", "ALTERVAL 'T' X ROWS=1..5 FIRST=0 LAST=4", "SOLVETABLE 'T'"})
    ASSERT_EQ(Run(s), 0) << s << ": " << LoadMessage(ErrorState);
  const TableRec* t = ParametricTable();
  ASSERT_NE(t, nullptr);
  const double want[] = {10, 5, 2, 1, 2};
  for (int r = 1; r <= 5; ++r) EXPECT_DOUBLE_EQ(t->Cell(r, 2), want[r - 1]) << "run " << r;
  // A column without input cells leaves the macro's value standing.
  ASSERT_EQ(Run("x=1"), 0);
  ASSERT_EQ(Run("NEWTABLE 'U' 2 Y"), 0);
  ASSERT_EQ(Run("SOLVETABLE 'U'"), 0);
  EXPECT_DOUBLE_EQ(ParametricTable()->Cell(2, 1), 5);
}

TEST_F(MacroPlotCommandsTest, UncertaintyPropagatesAbsoluteAndRelative) {
  ASSERT_EQ(Compile("Y = X1*X2\nX1 = 2\nX2 = 5"), 0);
  ASSERT_EQ(Run("UNCERTAINTY Y, X1=A0.5, X2=R0.01"), 0) << LoadMessage(ErrorState);
  // sqrt((0.5*5)^2 + (2*0.05)^2)
  EXPECT_NEAR(MainBlock().Var(VariableIndexByName(MainBlock(), "Y")).Uncertainty, 2.50200, 1e-4);
  EXPECT_EQ(Run("UNCERTAINTY Y, X1=Aabc"), kMsgUncertaintySetFailed);
  // The text as given, without its A or R.
  EXPECT_EQ(LoadMessage(kMsgUncertaintySetFailed), "Attempt to set X1 to abc in the Uncertainty Macro command failed.");
  EXPECT_EQ(Run("UNCERTAINTY Y, NOSUCH=A1"), kMsgVariableMissing);
}

// Equations that read UncertaintyOf hold the uncertainties a propagation has
// just found, right after it, and the dialog's lists, the macro statement and
// the console's command leave the same values: V = 20 +- sqrt(0.5^2 + 0.2^2).
TEST_F(MacroPlotCommandsTest, UncertaintyOfReadsTheNewUncertaintiesOnEveryPath) {
  const std::string text =
      "V = I*R\nI = 2\nR = 10\nu = UncertaintyOf(V)\nuR = UncertaintyOf(R)\nV_hi = V + 2*UncertaintyOf(V)\n";
  const double uV = std::hypot(10 * 0.05, 2 * 0.1);
  auto var = [](const char* n) -> VariableRec& { return MainBlock().Var(VariableIndexByName(MainBlock(), n)); };
  auto check = [&](const char* path) {
    SCOPED_TRACE(path);
    EXPECT_NEAR(var("V").Uncertainty, uV, 1e-9);
    EXPECT_NEAR(var("u").Value, uV, 1e-9);
    EXPECT_NEAR(var("uR").Value, 0.1, 1e-12);
    EXPECT_NEAR(var("V_hi").Value, 20 + 2 * uV, 1e-9);
  };
  // The dialog: V calculated, I and R measured with their uncertainties.
  editor.SetText(text);
  UncertaintyDialogModel d;
  d.Activate(false);
  for (UncertaintyItem& i : d.Calculated) i.Chosen = i.Name == "V";
  for (UncertaintyItem& i : d.Measured) {
    i.Chosen = true;
    VariableRec& v = MainBlock().Var(i.VarNo);
    v.RelativeUC = i.Name == "R";
    v.Uncertainty = v.RelativeUC ? 0.01 : 0.05;
  }
  bool openGrid = false;
  ASSERT_TRUE(d.Ok(openGrid, false));
  ASSERT_TRUE(PropagateUncertainty());
  check("dialog");
  ASSERT_EQ(Compile(text), 0);
  ASSERT_EQ(Run("UNCERTAINTY V, I=A0.05, R=R0.01"), 0) << LoadMessage(ErrorState);
  check("macro");
  editor.SetText(text);
  ASSERT_TRUE(RunUncertaintyCommand({"V"}, {{"I", 0.05, false, ""}, {"R", 0.01, true, ""}}));
  check("console");
}

// A failed propagation ends the statement with its message, as a failed
// SOLVE does, so that the run stops or ONERROR takes over: an unsolvable
// base point (one that fails, one whose iteration stops short of a solution),
// and a perturbed point outside the equations' domain.
TEST_F(MacroPlotCommandsTest, FailedUncertaintyEndsTheStatement) {
  struct Case {
    const char* text;
    const char* statement;
  } cases[] = {
      {"X = 2\nY^2 = -X", "UNCERTAINTY Y, X=A0.1"},
      {"X = 2\nexp(Y) = -X", "UNCERTAINTY Y, X=A0.1"},  // stops with the equation unsatisfied
      {"Y = sqrt(X)\nX = 0", "UNCERTAINTY Y, X=A0.5"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(Compile(c.text), 0) << c.text;
    EXPECT_EQ(Run(c.statement), kMsgStoredText) << c.text;
    EXPECT_FALSE(StoredMessageText.empty()) << c.text;
  }
}

// A SOLVE that ends with equations left constrained at a variable's limit
// ends the statement with message 54, so that ONERROR catches it and nothing
// after it works on values that do not satisfy the equations. Outside a
// macro the Solve command still shows the message and keeps the last
// iteration's values.
TEST_F(MacroPlotCommandsTest, ConstrainedSolveEndsTheStatement) {
  const char* texts[] = {
      "x + y = 3\nx - y = 1\n$VarInfo x LOWER=0 UPPER=1.5",  // a block held at a limit
      "X = 2\nexp(Y) = -X",                                  // an equation with no root
  };
  Commands().Add({"Solve", "Solve", "F2", nullptr, [] { CompileEquations(false, true); }});
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    editor.SetText(text);
    EXPECT_EQ(Run("SOLVE"), kMsgStoredText);
    EXPECT_EQ(StoredMessageText, LoadMessage(kMsgConstrained));
    // The window's Solve: the message with its question, the values kept.
    alerts.count = 0;
    EXPECT_EQ(Solve(text), kMsgConstrained);
    EXPECT_EQ(alerts.count, 1);
    EXPECT_EQ(alerts.last_text, LoadMessage(kMsgConstrained) + LoadMessage(kMsgMoreInformationQuestion));
    EXPECT_EQ(ErrorState, 0);
    EXPECT_TRUE(SolutionAvailable());
  }
}

// A file the runs cannot write ends SOLVETABLE with its message, naming the run.
TEST_F(MacroPlotCommandsTest, SolveTableEndsOnAFileItsRunsCannotWrite) {
  const std::filesystem::path missing =
      std::filesystem::temp_directory_path() / ("zor_no_folder_" + std::to_string(getpid())) / "e.csv";
  ASSERT_EQ(Compile("y = 2*x\n$Export '" + missing.string() + "' x y"), 0);
  for (const char* s : {"NEWTABLE 'T' 2 X Y", "ALTERVAL 'T' X ROWS=1..2 FIRST=1 LAST=2"})
    ASSERT_EQ(Run(s), 0) << s << ": " << LoadMessage(ErrorState);
  EXPECT_EQ(Run("SOLVETABLE 'T'"), kMsgStoredText);
  EXPECT_EQ(StoredMessageText.rfind("Run 1: ", 0), 0u) << StoredMessageText;
  EXPECT_DOUBLE_EQ(ParametricTable()->Cell(2, 2), 4);
}

}  // namespace
}  // namespace zor
