// The New Plot Setup model over real tables: automatic scales, the curves and
// titles OK builds, the recorded macro lines, the questions it asks and the
// fields it refuses; deleting plots and the small dialogs' rules.
#include "plots/dialogs/plot_setup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/handles.h"
#include "core/macro_recorder.h"
#include "core/text_query.h"
#include "core/text_measure.h"
#include "plots/window/plot_window_hosts.h"
#include "solver/text_test_fixture.h"
#include "tables/table_model.h"
#include "tables/table_view.h"

namespace zor {
namespace {

TEST(PlotSetupScaling, AutomaticScalesOfDataRanges) {
  struct Case {
    double lo, hi;
    bool log;
    double min, max;
    int ticks, digits;
  } cases[] = {
      {0, 37, false, 0, 40, 4, 0},
      {3, 470, true, 1, 1000, 5, 0},
      {5, 5, false, 5, 5, 5, 4},
      {kNotSet, -kNotSet, false, kNotSet, -kNotSet, 5, 4},
      {-40, -3, false, -40, 0, 4, 0},
  };
  for (const Case& c : cases) {
    // For 3..470 on a log axis the limits go out to whole powers of ten, 1 and 1000, while the
    // tick count stays at the default 5.
    const PlotAxisScale s = ScaleDataRange(c.lo, c.hi, c.log);
    // Logarithmic limits come from powers through exp and ln: nearly exact.
    EXPECT_NEAR(s.Min, c.min, std::fabs(c.min) * 1e-12) << c.lo << ".." << c.hi;
    // The tolerance is relative to the expected limit, so an expected limit of 0 has a tolerance
    // of 0 and must be met exactly.
    EXPECT_NEAR(s.Max, c.max, std::fabs(c.max) * 1e-12) << c.lo << ".." << c.hi;
    EXPECT_EQ(s.MajorTicks, c.ticks) << c.lo << ".." << c.hi;
    EXPECT_EQ(s.Digits, c.digits) << c.lo << ".." << c.hi;
  }
  // Small values are first rounded to multiples of 0.02, then the nice scale
  // fills the range.
  const PlotStepLimits step = LinearStepLimits(0.012, 0.024);
  // The range is 0.012 wide. With a step of 0.02 the lower end 0.012 goes down to 0 and the upper
  // end 0.024 goes up to 0.04, the next multiples outside the data.
  EXPECT_DOUBLE_EQ(step.Step, 0.02);
  EXPECT_DOUBLE_EQ(step.Min, 0);
  EXPECT_DOUBLE_EQ(step.Max, 0.04);
  const PlotAxisScale small = ScaleDataRange(0.012, 0.024, false);
  // The final limits are checked just for enclosing the data, because the nice scale may choose
  // other round numbers than the step limits above.
  EXPECT_LE(small.Min, 0.012);
  EXPECT_GE(small.Max, 0.024);
  EXPECT_EQ(small.Digits, 3);
  // A log axis over data from -2 starts near 1E-99.
  const PlotAxisScale neg = ScaleDataRange(-2, 50, true);
  // The logarithm of -2 does not exist, so a tiny positive minimum stands in for it. The upper end
  // still follows the data: 50 goes up to the next power of ten, 100.
  EXPECT_LT(neg.Min, 1.01e-99);
  EXPECT_GT(neg.Min, 0.99e-101);
  EXPECT_NEAR(neg.Max, 100, 1e-10);
}

TEST(PlotSetupScaling, MinorTicksAndSmallDialogs) {
  // The divisors are tried from 9 downwards: 10/9, 10/8 = 1.25, 10/7 and 10/6 need more than one
  // digit, 10/5 = 2 does not. Five parts are separated by four minor ticks, hence 4 and not 5.
  EXPECT_EQ(MinorTicksFor(10, 4), 4);   // 10 / 5 = 2
  EXPECT_EQ(MinorTicksFor(0.5, 5), 4);  // 0.5 / 5 = 0.1
  // Eight major intervals are more than 6, so the divisor search is skipped and one minor tick is
  // used.
  EXPECT_EQ(MinorTicksFor(10, 8), 1);
  EXPECT_EQ(SkipLabelCaption(3), "String labels will collide unless you skip at least 3 between each one");
  double v = 0;
  EXPECT_TRUE(ParsePlainNumber("1e-3", v));
  EXPECT_DOUBLE_EQ(v, 1e-3);
  // The refused texts are a decimal comma, an empty text, trailing text, digit grouping, an
  // exponent without a mantissa and an exponent without digits.
  for (const char* bad : {"1,5", "", "1.5x", "1 000", "e5", "1e"}) EXPECT_FALSE(ParsePlainNumber(bad, v)) << bad;
  EXPECT_EQ(ColorNameByIndex(1), "Blue");
  EXPECT_EQ(ColorNameByIndex(15), "ltGray");
  EXPECT_EQ(ColorNameByIndex(0), "Black");
}

// Text questions answered from a queue (true = OK; empty: OK).
class QueueText : public TextQueryHost {
 public:
  // Takes the answers from the front of the queue. With an empty queue it returns before looking
  // at `replaceWith`, so the proposed text is accepted unchanged; a replacement needs a queued
  // true as well as a non-empty `replaceWith`. The count and the caption are noted in either case.
  bool AskText(const std::string& caption, const std::string&, std::string& text) override {
    ++asked;
    lastCaption = caption;
    if (textAnswers.empty()) return true;
    const bool ok = textAnswers.front();
    textAnswers.erase(textAnswers.begin());
    if (ok && !replaceWith.empty()) text = replaceWith;
    return ok;
  }
  std::vector<bool> textAnswers;
  std::string replaceWith, lastCaption;
  int asked = 0;
};

// Common ground of the model tests: it installs hosts that answer questions and collect macro
// lines, starts with no tables or plots, and compiles the variables that MakeTable looks up by
// name.
class PlotSetupTest : public testing_support::EquationTextTest {
 protected:
  void SetUp() override {
    // The base fixture goes first and the hosts after it. Tables and plots are shared by the whole
    // program, so whatever an earlier test left is cleared before the equations are compiled.
    EquationTextTest::SetUp();
    InstallAlertHost(&queue);
    InstallTextQueryHost(&text);
    InstallMacroRecorder(&recorder);
    ResetAllTables();
    Plots().DisposeAll();
    ASSERT_EQ(Compile("T = 1\nP = 2\nQ = 3\nR = 4\nS = 5\nU = 6\nW = 7\nName$ = 'a'\n"), 0);
  }
  // The recorder and the text host are members of the fixture, so they are uninstalled before it
  // is destroyed. The button host goes before the plots are disposed of, because the one the
  // deletion test installs is a local of that test and no longer exists here.
  void TearDown() override {
    InstallMacroRecorder(nullptr);
    InstallTextQueryHost(nullptr);
    InstallPlotButtons(nullptr);
    Plots().DisposeAll();
    ResetAllTables();
    EquationTextTest::TearDown();
  }
  int Var(const char* name) { return VariableIndexByName(MainBlock(), name); }
  // A Parametric table "Table 1" of `rows` runs: T = r, P = 2r, Q = r^2,
  // R = 10 - r, S = 3, U = r + 1, W = 100r, Name$ = "name r".
  TableRec* MakeTable(int rows) {
    // The order of this list fixes the column numbers used by the SetCell calls below: T is column
    // 1 and Name$ is column 8. The tests that overwrite cells count on the same numbers.
    TableRec* t = NewParametricTable(rows, {Var("T"), Var("P"), Var("Q"), Var("R"), Var("S"), Var("U"), Var("W"),
                                            Var("Name$")},
                                     "Table 1");
    for (int r = 1; r <= rows; ++r) {
      t->SetCell(r, 1, r);
      t->SetCell(r, 2, 2.0 * r);
      t->SetCell(r, 3, 1.0 * r * r);
      t->SetCell(r, 4, 10.0 - r);
      t->SetCell(r, 5, 3);
      t->SetCell(r, 6, r + 1.0);
      t->SetCell(r, 7, 100.0 * r);
      t->SetStringCell(r, 8, "name " + std::to_string(r));
    }
    t->FirstR = 1;
    t->LastR = rows;
    return t;
  }
  // Item index of a column name.
  int Item(const PlotSetupModel& m, const std::string& name) {
    // Returns the position of the first item with this name, as the Choose methods expect it. A
    // missing name is reported as a non-fatal failure, since gtest's ASSERT macros cannot be used
    // in a function that returns a value; the caller then goes on with -1.
    for (size_t i = 0; i < m.Items.size(); ++i)
      if (m.Items[i].Name == name) return static_cast<int>(i);
    ADD_FAILURE() << name;
    return -1;
  }
  HeadlessAlertHost queue;
  QueueText text;
  CollectingMacroRecorder recorder;
};

TEST_F(PlotSetupTest, NewPlotRecordsItsLineAndBuildsTheCurveWithTitles) {
  MakeTable(10);
  PlotSetupModel m;
  ASSERT_TRUE(m.Activate(PlotSetupModel::Mode::XY));
  EXPECT_EQ(Plots().Count(), 1);  // the tab exists from activation on
  EXPECT_EQ(m.Title, "Plot 1");
  EXPECT_FALSE(m.OkEnabled);
  m.ChooseX(Item(m, "T"));
  m.ChooseY({Item(m, "P")});
  EXPECT_TRUE(m.OkEnabled);
  // T runs from 1 to 10 and P from 2 to 20, and both lower limits are drawn down to 0. The limits
  // are texts because they stand in the dialog's edit fields.
  EXPECT_EQ(m.MinText[0], "0");
  EXPECT_EQ(m.MaxText[0], "10");
  EXPECT_EQ(m.MinText[1], "0");
  EXPECT_EQ(m.MaxText[1], "20");
  ASSERT_TRUE(m.Ok()) << static_cast<int>(m.RefusedField);
  ASSERT_EQ(recorder.lines.size(), 1u);
  // The line is compared whole, so the spacing and the order of its parts are fixed too. A change
  // to this text also changes what recorded macros contain.
  EXPECT_EQ(recorder.lines[0],
            "NewPlot Name='Plot 1' Table='Table 1'  X=T  Y=P  Rows=1..10  Line=1  Symbol=0  Color=0");
  const PlotTab& tab = *Plots().Tab(1);
  ASSERT_EQ(tab.Curves.size(), 1u);
  const PlotCurve& c = tab.Curves[0];
  EXPECT_EQ(c.NPts, 10);
  EXPECT_EQ(c.PlotNo, 1);
  EXPECT_EQ(c.TableNo, 1);
  EXPECT_EQ(c.AxisVar[0], Var("T"));
  // Index 9 is run 10, where P = 2 * 10.
  EXPECT_EQ(c.Y[9], 20);
  EXPECT_DOUBLE_EQ(c.MaxV[1], 20);
  EXPECT_DOUBLE_EQ(c.ConstValue, -999);
  EXPECT_EQ(c.ContourColorVarNo, -1);
  // The titles are added X first, then Y, and other tests rely on that order when they read
  // Texts[0] and Texts[1]. The Y title has orientation 1, so it stands upright along its axis.
  ASSERT_EQ(tab.Texts.size(), 2u);
  EXPECT_EQ(tab.Texts[0].theText, "T");
  EXPECT_EQ(tab.Texts[0].IsAxisTitle, 1);
  EXPECT_EQ(tab.Texts[1].theText, "P");
  EXPECT_EQ(tab.Texts[1].IsAxisTitle, 2);
  EXPECT_EQ(tab.Texts[1].Orientation, 1);
}

// Units with powers become superscripts in the axis titles; a script ends
// before the hyphen or power that follows it, which stays text of its own.
TEST_F(PlotSetupTest, AxisTitleUnitsEndTheirScriptsBeforeAHyphen) {
  MakeTable(3);
  MainBlock().Var(Var("T")).Units = "kg/m^3-s";
  MainBlock().Var(Var("P")).Units = "W/m^2-K";
  PlotSetupModel m;
  ASSERT_TRUE(m.Activate(PlotSetupModel::Mode::XY));
  m.ChooseX(Item(m, "T"));
  m.ChooseY({Item(m, "P")});
  ASSERT_TRUE(m.Ok()) << static_cast<int>(m.RefusedField);
  const PlotTab& tab = *Plots().Tab(1);
  ASSERT_GE(tab.Texts.size(), 2u);
  // In the stored title a backslash and u open the superscript and a backslash and n close it; the
  // doubled backslashes here make two plain characters, not a line break. The search starts at the
  // bracket, so the name and spacing before it do not matter.
  EXPECT_NE(tab.Texts[0].theText.find("[kg/m\\u3\\n-s]"), std::string::npos) << tab.Texts[0].theText;
  EXPECT_NE(tab.Texts[1].theText.find("[W/m\\u2\\n-K]"), std::string::npos) << tab.Texts[1].theText;
}

// A second Y column added with Ctrl held (the list's multiple choice): the
// Y scale covers every chosen column, as the curves it will hold need; Y
// limits the user typed stay through such a click.
TEST_F(PlotSetupTest, CtrlClickOnASecondColumnScalesYOverBoth) {
  MakeTable(10);
  PlotSetupModel m;
  ASSERT_TRUE(m.Activate(PlotSetupModel::Mode::XY));
  m.ChooseX(Item(m, "T"));
  m.ChooseY({Item(m, "P")});
  ASSERT_EQ(m.MaxText[1], "20");
  // The list passed is the complete selection, P included, not just the column added by the click.
  m.ChooseY({Item(m, "P"), Item(m, "W")}, /*ctrl=*/true);
  EXPECT_EQ(m.MinText[1], "0");
  EXPECT_EQ(m.MaxText[1], "1000");  // W up to 1000
  ASSERT_TRUE(m.Ok());
  // The first curve is P, whose own data end at 20. It carries 1000 because curves on the same
  // scale must share their limits.
  EXPECT_DOUBLE_EQ(Plots().Tab(1)->Curves[0].MaxV[1], 1000);

  PlotSetupModel typed;
  ASSERT_TRUE(typed.Activate(PlotSetupModel::Mode::XY));
  typed.ChooseX(Item(typed, "T"));
  typed.ChooseY({Item(typed, "P")});
  // Writing the field directly is what the view does after typing. The text now differs from the
  // 20 the model showed last, and that difference marks the limit as typed by the user.
  typed.MaxText[1] = "25";
  typed.ChooseY({Item(typed, "P"), Item(typed, "W")}, /*ctrl=*/true);
  EXPECT_EQ(typed.MaxText[1], "25");
  // Activation has already made a tab for this second dialog, and Cancel takes it away again.
  typed.Cancel();
}

TEST_F(PlotSetupTest, SeveralYColumnsAskTheLabelAndAutoColoursCount) {
  MakeTable(10);
  {
    PlotSetupModel m;
    ASSERT_TRUE(m.Activate(PlotSetupModel::Mode::XY));
    m.ChooseX(Item(m, "T"));
    m.ChooseY({Item(m, "P"), Item(m, "Q")});
    EXPECT_TRUE(m.SymbolAuto);
    ASSERT_TRUE(m.Ok());
    EXPECT_EQ(m.ProposedYLabel, "P,  Q");
    EXPECT_EQ(text.lastCaption, "Enter the Y-Axis label");
    // One OK with two Y columns records two lines: NewPlot for the first column, then OverlayPlot
    // for the second on the same tab. The second curve takes symbol 2 and colour index 1, which is
    // written as Blue.
    ASSERT_EQ(recorder.lines.size(), 2u);
    EXPECT_EQ(recorder.lines[0].rfind("NewPlot Name='Plot 1'", 0), 0u);
    EXPECT_EQ(recorder.lines[1],
              "OverlayPlot Name='Plot 1' Table='Table 1'  X=T  Y=Q  Rows=1..10  Line=1  Symbol=2  Color=Blue");
    EXPECT_EQ(Plots().Tab(1)->Texts[1].theText, "P,  Q");
  }
  // Three more with "Auto" colours on the plot of 2 curves.
  PlotSetupModel o;
  ASSERT_TRUE(o.Activate(PlotSetupModel::Mode::Overlay));
  EXPECT_EQ(o.Caption, "Setup Overlay on Plot 1");
  o.ChooseY({Item(o, "R"), Item(o, "S"), Item(o, "U")});
  ASSERT_TRUE(o.Ok()) << static_cast<int>(o.RefusedField);
  const PlotTab& tab = *Plots().Tab(1);
  ASSERT_EQ(tab.Curves.size(), 5u);
  for (int k = 0; k < 3; ++k) {
    // Automatic colours count from 0 and automatic symbols from 1. The third curve of the tab
    // therefore gets colour 2 and symbol 3, and the fifth gets colour 4 and symbol 5.
    EXPECT_EQ(tab.Curves[static_cast<size_t>(k + 2)].ColorNo, 2 + k);
    EXPECT_EQ(tab.Curves[static_cast<size_t>(k + 2)].PlotNo, 3 + k);
    EXPECT_EQ(tab.Curves[static_cast<size_t>(k + 2)].SymbolNo, 3 + k);
  }
  // The overlay kept the plot's scales.
  EXPECT_DOUBLE_EQ(tab.Curves[4].MaxV[1], tab.Curves[0].MaxV[1]);
}

TEST_F(PlotSetupTest, AutoColourAndSymbolWrap) {
  MakeTable(10);
  PlotTab& t = Plots().CreateTab();
  Plots().Select(0);
  // A hand-made curve stands in for fourteen passes through the dialog. It needs a table, limits,
  // ticks and axis variables because the overlay reads the existing scale and columns from the
  // curves on the tab.
  PlotCurve base;
  base.TableNo = 1;
  base.MaxV = {10, 100};
  base.MajorTicks = {5, 5};
  base.AxisVar = {static_cast<int16_t>(Var("T")), static_cast<int16_t>(Var("P"))};
  for (int k = 0; k < 14; ++k) t.Curves.push_back(base);
  PlotSetupModel o;
  ASSERT_TRUE(o.Activate(PlotSetupModel::Mode::Overlay));
  o.ChooseY({Item(o, "P"), Item(o, "Q"), Item(o, "R")});
  ASSERT_TRUE(o.Ok());
  const PlotTab& tab = *Plots().Tab(1);
  ASSERT_EQ(tab.Curves.size(), 17u);
  // The new curves are numbers 15, 16 and 17. Colours run over the 16 indices 0..15, so number 17
  // is back at 0. Symbols run over 1..15, so number 16 is back at 1; symbol 0 is not part of the
  // automatic cycle.
  EXPECT_EQ(tab.Curves[14].ColorNo, 14);
  EXPECT_EQ(tab.Curves[15].ColorNo, 15);
  EXPECT_EQ(tab.Curves[16].ColorNo, 0);
  EXPECT_EQ(tab.Curves[14].SymbolNo, 15);
  EXPECT_EQ(tab.Curves[15].SymbolNo, 1);
  // An overlay on a plot of 16 and of 17 curves (a property plot with its
  // isobars): the colour starts again at black and blue, never the white of
  // index 16 nor an index past the list the dialogs show.
  for (auto [curves, expected] : {std::pair{16, 0}, std::pair{17, 1}}) {
    // The tab holds 17 curves here, so the first pass cuts it to 16 and its overlay brings it to
    // 17 again. The second pass finds 17 already and adds an eighteenth curve.
    Plots().Tab(1)->Curves.resize(static_cast<size_t>(curves));
    PlotSetupModel more;
    ASSERT_TRUE(more.Activate(PlotSetupModel::Mode::Overlay));
    more.ChooseY({Item(more, "P")});
    ASSERT_TRUE(more.Ok());
    EXPECT_EQ(Plots().Tab(1)->Curves.back().ColorNo, expected);
  }
}

TEST_F(PlotSetupTest, RefusedFieldsBuildNothing) {
  MakeTable(10);
  PlotSetupModel m;
  ASSERT_TRUE(m.Activate(PlotSetupModel::Mode::XY));
  // ChooseX is not called, so X is the column the model presets. The missing-data test below shows
  // by its X values that this is T, the first column.
  m.ChooseY({Item(m, "P"), Item(m, "Q")});
  // Cancelling the Y-axis label keeps the dialog open; a second OK makes one set.
  text.textAnswers = {false};
  // This uses up the one queued answer. The next OK finds the queue empty and accepts the proposed
  // label.
  EXPECT_FALSE(m.Ok());
  EXPECT_EQ(m.RefusedField, PlotSetupField::Label);
  EXPECT_TRUE(Plots().Tab(1)->Curves.empty());
  ASSERT_TRUE(m.Ok());
  // Exactly two curves show that the refused attempt left nothing behind that the second OK would
  // have doubled.
  EXPECT_EQ(Plots().Tab(1)->Curves.size(), 2u);

  PlotSetupModel x;
  // This dialog's tab is number 2, as the first one's plot stays on tab 1. The refusals below are
  // corrected one at a time, so each OK gets past the earlier checks and stops at the next one.
  ASSERT_TRUE(x.Activate(PlotSetupModel::Mode::XY));
  x.ChooseY({Item(x, "P")});
  x.MinText[0] = "10";
  x.MaxText[0] = "5";
  EXPECT_FALSE(x.Ok());
  EXPECT_EQ(x.RefusedField, PlotSetupField::MaxX);
  x.MaxText[0] = "20";
  x.IntervalText[0] = "1,5";
  EXPECT_FALSE(x.Ok());
  EXPECT_EQ(x.RefusedField, PlotSetupField::IntervalX);
  x.IntervalText[0] = "50";  // wider than the span
  EXPECT_FALSE(x.Ok());
  EXPECT_EQ(x.RefusedField, PlotSetupField::IntervalX);
  x.IntervalText[0] = "2";
  x.SpinFirst = 1;
  x.SpinLast = 40000;
  EXPECT_FALSE(x.Ok());
  EXPECT_NE(queue.last_text.find("32766"), std::string::npos);
  // After four refusals the tab must still be without curves, whichever check stopped the OK.
  EXPECT_TRUE(Plots().Tab(2)->Curves.empty());
  x.SpinLast = 10;
  ASSERT_TRUE(x.Ok());
  // The limits are now 10..20 with an interval of 2, and (20 - 10) / 2 gives 5 major ticks.
  EXPECT_EQ(Plots().Tab(2)->Curves[0].MajorTicks[0], 5);
}

TEST_F(PlotSetupTest, ScaleLimitNamedByANewVariable) {
  MakeTable(10);
  PlotSetupModel m;
  ASSERT_TRUE(m.Activate(PlotSetupModel::Mode::XY));
  m.ChooseY({Item(m, "P")});
  // A limit that is not a number is read as the name of a variable. This one is unknown, so OK has
  // to ask whether to create it.
  m.MinText[1] = "ymin";
  ASSERT_TRUE(m.Ok()) << static_cast<int>(m.RefusedField);
  EXPECT_NE(queue.last_text.find("Variable ymin does not exist."), std::string::npos) << queue.last_text;
  const int k = Var("ymin");
  ASSERT_GT(k, 0);
  EXPECT_EQ(MainBlock().Var(k).Value, kCleared);
  const PlotTab& tab = *Plots().Tab(1);
  // The tab stores the number of the variable next to the numeric limit, here in entry 6 for the
  // minimum of the left Y scale. The variable has no value yet, so the curve gets the usable
  // minimum 0.01 in place of the cleared marker.
  EXPECT_EQ(tab.Settings.MinMaxVarNo[6], k);
  EXPECT_DOUBLE_EQ(tab.Curves[0].MinV[1], 0.01);
}

TEST_F(PlotSetupTest, EmptyColumnShowsNoDataAndOkRefusesIt) {
  TableRec* t = MakeTable(6);
  // Column 3 is Q, so the table has six runs but Q has no value in any of them.
  for (int r = 1; r <= 6; ++r) t->SetCell(r, 3, kNotSet);
  PlotSetupModel m;
  ASSERT_TRUE(m.Activate(PlotSetupModel::Mode::XY));
  m.ChooseY({Item(m, "Q")});
  // The notice is written into the minimum field itself. That is why the refusal below points to
  // MinY.
  EXPECT_EQ(m.MinText[1], "No data.");
  EXPECT_EQ(m.MaxText[1], "");
  EXPECT_FALSE(m.Ok());
  EXPECT_EQ(m.RefusedField, PlotSetupField::MinY);
}

TEST_F(PlotSetupTest, MissingDataIsAskedOnceAndDropsItsPairs) {
  TableRec* t = MakeTable(10);
  // P lacks rows 3 and 7 and Q lacks row 5, so each curve has gaps of its own and must drop
  // different points.
  for (int r : {3, 7}) t->SetCell(r, 2, kNotSet);
  t->SetCell(5, 3, kNotSet);
  PlotSetupModel m;
  ASSERT_TRUE(m.Activate(PlotSetupModel::Mode::XY));
  m.ChooseY({Item(m, "P"), Item(m, "Q")});
  const int before = queue.count;
  ASSERT_TRUE(m.Ok());
  // One question (answered Yes) for both curves.
  EXPECT_EQ(queue.count - before, 1);
  EXPECT_NE(queue.last_text.find("Missing data in row 3 for P"), std::string::npos) << queue.last_text;
  const PlotTab& tab = *Plots().Tab(1);
  ASSERT_EQ(tab.Curves.size(), 2u);
  EXPECT_EQ(tab.Curves[0].NPts, 8);
  // A missing Y value takes its X value along, which keeps the two arrays the same length and
  // paired. P is left with 10 - 2 = 8 points, Q with 10 - 1 = 9.
  EXPECT_EQ(tab.Curves[0].X, (std::vector<double>{1, 2, 4, 5, 6, 8, 9, 10}));
  EXPECT_EQ(tab.Curves[1].NPts, 9);

  // No to the question: no curve, the tab as it was, the dialog stays open.
  PlotSetupModel n;
  ASSERT_TRUE(n.Activate(PlotSetupModel::Mode::XY));
  n.ChooseY({Item(n, "P")});
  // The question comes up again for this dialog: the Yes given to the first model does not carry
  // over to a new one.
  queue.answer = kModalNo;
  EXPECT_FALSE(n.Ok());
  EXPECT_EQ(n.RefusedField, PlotSetupField::Curve);
  EXPECT_TRUE(Plots().Tab(2)->Curves.empty());
  EXPECT_TRUE(Plots().Tab(2)->Texts.empty());
}

TEST_F(PlotSetupTest, LogAxisRefusesNonPositiveDataAndVanishedColumns) {
  TableRec* t = MakeTable(10);
  // Cells (4, 4) and (5, 4) belong to R. R is also 0 in run 10, as 10 - 10, but the message names
  // the first offending row, 4.
  t->SetCell(4, 4, 0);
  t->SetCell(5, 4, -1);
  PlotSetupModel m;
  ASSERT_TRUE(m.Activate(PlotSetupModel::Mode::XY));
  m.ChooseY({Item(m, "R")});
  // SetLog counts the axes from 1, so 2 is Y, while the text arrays count from 0 and hold Y at
  // index 1. The positive minimum typed next lets the limits pass, so that the refusal comes from
  // the data.
  m.SetLog(2, true);
  m.MinText[1] = "0.1";
  ASSERT_FALSE(m.Ok());
  EXPECT_EQ(queue.last_text, "Log of zero or negative number in row 4");
  EXPECT_TRUE(Plots().Tab(1)->Curves.empty());

  // The macro path: a template naming a column that is not in the table.
  PlotSetupModel macro;
  // No Activate here: the macro path fills the template itself, sets `MacroRunning` so that MinMax
  // finds the column by its variable, and must make the tab before it calls NewPlotLine.
  macro.TN = kTableParametric;
  macro.MacroRunning = true;
  // An index five past the last variable cannot belong to any column of the table, while T for the
  // X axis is still found.
  macro.aPlotInfo.AxisVar = {static_cast<int16_t>(Var("T")), static_cast<int16_t>(MainBlock().NVars() + 5)};
  macro.aPlotInfo.AxisName = {"T", "Gone"};
  macro.aPlotInfo.FirstRun = 1;
  macro.aPlotInfo.LastRun = 10;
  macro.MinMax(1);
  EXPECT_DOUBLE_EQ(macro.tMaxV[0], 10);
  Plots().CreateTab();
  EXPECT_FALSE(macro.NewPlotLine(Plots().Count()));
  EXPECT_NE(queue.last_text.find("was not found"), std::string::npos) << queue.last_text;
  EXPECT_TRUE(Plots().Tab(Plots().Count())->Curves.empty());
}

TEST_F(PlotSetupTest, StringXColumnGetsSkippedLabelsAtTheOrdinals) {
  MakeTable(30);
  // Thirty labels on a plot only 200 wide are bound to collide, which makes the model ask for a
  // skip. The width is a shared setting, so it is set to 535 again right after OK.
  FormatInfo().PlotWidth = 200;
  PlotSetupModel m;
  int proposed = -1;
  m.AskSkip = [&](int s) {
    proposed = s;
    return 2;
  };
  ASSERT_TRUE(m.Activate(PlotSetupModel::Mode::XY));
  m.ChooseX(Item(m, "Name$"));
  EXPECT_TRUE(m.AxisLabelsVisible);
  m.ChooseY({Item(m, "P")});
  // A string column chosen as Y is refused.
  m.ChooseY({Item(m, "P"), Item(m, "Name$")});
  // The refusal drops the string column alone; P stays selected and OK can go on.
  EXPECT_EQ(m.YItems.size(), 1u);
  ASSERT_TRUE(m.Ok());
  FormatInfo().PlotWidth = 535;
  EXPECT_GE(proposed, 1);
  ASSERT_GE(m.LabelRows.size(), 3u);
  // Skipping 2 labels between neighbours leaves each third row labelled, beginning with row 3.
  EXPECT_EQ(m.LabelRows[0], 3);
  EXPECT_EQ(m.LabelRows[1], 6);
  EXPECT_EQ(m.LabelRows[2], 9);
  const PlotCurve& c = Plots().Tab(1)->Curves[0];
  EXPECT_EQ(c.Style[0], 4);
  // String labels stand at the ordinals 1..30. Half a unit of room on either side gives 0.5 and
  // 30.5 and keeps the first and last points off the frame.
  EXPECT_DOUBLE_EQ(c.MinV[0], 0.5);
  EXPECT_DOUBLE_EQ(c.MaxV[0], 30.5);
  EXPECT_EQ(c.MajorTicks[0], 3);
  EXPECT_EQ(c.X[0], 1);

  // A range from row 11: points, limits and labels agree on ordinals 1..n.
  PlotSetupModel later;
  later.AskSkip = [](int) { return 0; };
  ASSERT_TRUE(later.Activate(PlotSetupModel::Mode::XY));
  later.ChooseX(Item(later, "Name$"));
  later.ChooseY({Item(later, "P")});
  later.SpinFirst = 11;
  later.SpinLast = 14;
  ASSERT_TRUE(later.Ok());
  const PlotTab& tab = *Plots().Tab(2);
  // Rows 11..14 are plotted at 1..4, with the upper limit at 4 + 0.5. `LabelRows` still holds
  // table rows, because the label texts are read from there.
  EXPECT_EQ(tab.Curves[0].X, (std::vector<double>{1, 2, 3, 4}));
  EXPECT_DOUBLE_EQ(tab.Curves[0].MaxV[0], 4.5);
  EXPECT_EQ(later.LabelRows, (std::vector<int>{11, 12, 13, 14}));
  EXPECT_EQ(tab.Texts.back().theText, "name 14");
}

// The array indices of the points stand up and to the right of each point,
// and elsewhere where another text (an isotherm's label of a property plot)
// already stands there.
TEST_F(PlotSetupTest, ArrayIndicesKeepClearOfTextsAlreadyThere) {
  // The solved equations give x = 1..4 and y = 1, 4, 9, 16, and the Arrays table is then built
  // from them.
  ASSERT_EQ(Solve("$ARRAYS ON\nDUPLICATE i=1,4\n x[i] = i\n y[i] = i^2\nEND\n"), 0);
  BuildArraysTable(false);
  ASSERT_EQ(TableCount(kTableArrays), 1);
  // Builds the same labelled plot as a new tab or as an overlay. A failing ASSERT leaves just this
  // lambda, so the test itself goes on with the checks that follow.
  auto plot = [this](PlotSetupModel::Mode mode) {
    PlotSetupModel m;
    EXPECT_TRUE(m.Activate(mode));
    m.ChooseTableKind(kTableArrays);
    ASSERT_TRUE(m.LabelPointsEnabled);
    m.ChooseX(Item(m, "x[i]"));
    m.ChooseY({Item(m, "y[i]")});
    m.LabelPoints = true;
    ASSERT_TRUE(m.Ok()) << static_cast<int>(m.RefusedField);
  };
  plot(PlotSetupModel::Mode::XY);
  PlotTab& tab = *Plots().Tab(1);
  // Finds the index labels of one curve: they carry its number negated in `LegendPlotNo` and have
  // a point number above 0. The pointers lead into `tab.Texts`, so they must be fetched anew after
  // texts are added or erased.
  auto labels = [&tab](int plotNo) {
    std::vector<PlotText*> v;
    for (PlotText& t : tab.Texts)
      if (t.LegendPlotNo == -plotNo && t.PointNo > 0) v.push_back(&t);
    return v;
  };
  ASSERT_EQ(labels(1).size(), 4u);
  // Copied by value, because the label itself is erased in the next step.
  const SmallRect second = labels(1)[1]->theRect;
  // The indices go; a label of another curve now stands where index 2 stood.
  std::erase_if(tab.Texts, [](const PlotText& t) { return t.PointNo > 0; });
  PlotText isotherm = tab.Texts.front();
  isotherm.IsAxisTitle = 0;
  isotherm.theText = "-7.8 C";
  isotherm.theRect = {static_cast<int16_t>(second.Left - 4), second.Top, 999, 999};
  tab.Texts.push_back(isotherm);

  // The overlay repeats the same points on the same scale, so its second index would land exactly
  // on the remembered place if the isotherm's text were not there.
  plot(PlotSetupModel::Mode::Overlay);
  const std::vector<PlotText*> now = labels(2);
  ASSERT_EQ(now.size(), 4u);
  EXPECT_NE(now[1]->theRect, second) << "moved off the other text";
  const int left = now[1]->theRect.Left, top = now[1]->theRect.Top;
  // Compares estimated boxes: 8 by 14 for the index and six characters of 8, 48 by 14, for the
  // other text. They are clear of each other when they lie apart in at least one direction.
  const bool clear = left + 8 <= isotherm.theRect.Left || left >= isotherm.theRect.Left + 6 * 8 ||
                     top + 14 <= isotherm.theRect.Top || top >= isotherm.theRect.Top + 14;
  EXPECT_TRUE(clear) << left << "," << top;
}

TEST_F(PlotSetupTest, OverlayOnANewRightScaleKeepsItForTheFollowingColumns) {
  MakeTable(10);
  PlotSetupModel first;
  ASSERT_TRUE(first.Activate(PlotSetupModel::Mode::XY));
  first.ChooseY({Item(first, "P")});
  ASSERT_TRUE(first.Ok());
  PlotSetupModel m;
  ASSERT_TRUE(m.Activate(PlotSetupModel::Mode::Overlay));
  EXPECT_FALSE(m.HasY2Scale);
  // Chosen before the columns. The right scale does not exist yet, so choosing Q and R gives it an
  // automatic range, and Q's largest value of 100 sets the maximum.
  m.ChooseScaleSlot(2, 2);
  m.ChooseY({Item(m, "Q"), Item(m, "R")});
  EXPECT_EQ(m.MaxText[1], "100");
  ASSERT_TRUE(m.Ok()) << static_cast<int>(m.RefusedField);
  const PlotTab& tab = *Plots().Tab(1);
  ASSERT_EQ(tab.Curves.size(), 3u);
  EXPECT_EQ(tab.Curves[1].YScale, 2);
  EXPECT_EQ(tab.Curves[2].YScale, 2);
  // R alone would need a far smaller maximum. Once the first of the two curves has created the
  // right scale, the second must take it over and not propose its own.
  EXPECT_DOUBLE_EQ(tab.Curves[2].MaxV[1], tab.Curves[1].MaxV[1]);
  ASSERT_EQ(recorder.lines.size(), 3u);
  EXPECT_EQ(recorder.lines[1].substr(recorder.lines[1].size() - 7), "  RIGHT");
  EXPECT_EQ(recorder.lines[2].substr(recorder.lines[2].size() - 7), "  RIGHT");
  // One right title; the right scale is now the dialog's stored one, and the
  // template carries its maximum.
  EXPECT_EQ(std::count_if(tab.Texts.begin(), tab.Texts.end(), [](const PlotText& t) { return t.IsAxisTitle == 3; }),
            1);
  EXPECT_TRUE(m.HasY2Scale);
  EXPECT_TRUE(m.YSlots[1].Exists);
  EXPECT_DOUBLE_EQ(m.YSlots[1].Max, tab.Curves[1].MaxV[1]);
  EXPECT_DOUBLE_EQ(m.aPlotInfo.MaxV[1], tab.Curves[1].MaxV[1]);
}

TEST_F(PlotSetupTest, StringLabelsOfAnOverlayGoAboveThePlot) {
  MakeTable(6);
  PlotSetupModel first;
  ASSERT_TRUE(first.Activate(PlotSetupModel::Mode::XY));
  first.ChooseY({Item(first, "P")});
  ASSERT_TRUE(first.Ok());
  // Copies, not references: the overlays below add texts to this tab and may move its plot
  // rectangle.
  const PlotText lowerTitle = Plots().Tab(1)->Texts[0];
  const SmallRect before = Plots().Tab(1)->Settings.PlotClipRect;
  ASSERT_EQ(lowerTitle.IsAxisTitle, 1);
  // The model is made without a measure of its own. The exact positions below hold only if its
  // fallback measures text as this one does.
  const FixedPitchMeasure fixed;
  const int h = fixed.TextHeight();
  for (int orientation : {0, 1}) {
    SCOPED_TRACE(orientation);
    PlotSetupModel m;
    m.AskSkip = [](int) { return 0; };
    ASSERT_TRUE(m.Activate(PlotSetupModel::Mode::Overlay));
    // An overlay offers string labels only on a new upper X scale.
    m.ChooseX(Item(m, "Name$"));
    EXPECT_TRUE(m.AxisLabelsVisible);
    EXPECT_FALSE(m.AxisLabelsEnabled);
    m.ChooseScaleSlot(1, 2);
    EXPECT_TRUE(m.AxisLabelsEnabled);
    m.ChooseY({Item(m, "Q")});
    m.LabelOrientation = orientation;
    // Both rounds draw on the same tab, so the labels of the first round are still there in the
    // second. Counting from this index looks at the new ones alone.
    const size_t textsBefore = Plots().Tab(1)->Texts.size();
    ASSERT_TRUE(m.Ok()) << static_cast<int>(m.RefusedField);
    const PlotTab& tab = *Plots().Tab(1);
    EXPECT_EQ(m.LabelRows, (std::vector<int>{1, 2, 3, 4, 5, 6}));
    const SmallRect& r = tab.Settings.PlotClipRect;
    std::vector<const PlotText*> labels;
    for (size_t i = textsBefore; i < tab.Texts.size(); ++i)
      if (tab.Texts[i].theText.rfind("name ", 0) == 0) labels.push_back(&tab.Texts[i]);
    ASSERT_EQ(labels.size(), 6u);
    for (size_t k = 0; k < labels.size(); ++k) {
      // Above the plot, at the points' ordinals 1..6.
      EXPECT_EQ(labels[k]->theRect.Top, r.Top - h * 3 / 4);
      // Half the horizontal extent of a label, needed to centre it on its point. An upright label
      // extends sideways by its text height, a level one by its text width.
      const double half = orientation == 1 ? h / 2.0 : fixed.TextWidth(kFontNormal, labels[k]->theText) / 2.0;
      // With limits 0.5..6.5 the point k + 1 lies at (k + 0.5) / 6 of the plot's width. The first
      // label is thus centred at 1/12, the last at 11/12.
      EXPECT_EQ(labels[k]->theRect.Left, std::lround((r.Right - r.Left) * (k + 0.5) / 6 + r.Left - half));
    }
    // The lower X title keeps its place under the plot.
    EXPECT_EQ(tab.Texts[0].theRect.Top - r.Bottom, lowerTitle.theRect.Top - before.Bottom);
  }
}

TEST_F(PlotSetupTest, IntegralTableColumnsNameTheBlockVariables) {
  // The Parametric table is there so that two kinds are offered below; the plot itself is made
  // from the Integral table.
  MakeTable(5);
  MainBlock().Var(Var("T")).Units = "s";
  MainBlock().Var(Var("P")).Units = "kPa";
  TableRec* in = MakeIntegralTable("Main", 2, 4);
  ASSERT_NE(in, nullptr);
  in->Columns[0].VarNo = Var("T");
  in->Columns[1].VarNo = Var("P");
  for (int r = 1; r <= 4; ++r) {
    in->SetCell(r, 1, r - 1.0, false);
    in->SetCell(r, 2, 4.0 + r, false);
  }
  PlotSetupModel m;
  ASSERT_TRUE(m.Activate(PlotSetupModel::Mode::XY));
  EXPECT_EQ(m.TableKinds(), (std::vector<int>{kTableParametric, kTableIntegral}));
  m.ChooseTableKind(kTableIntegral);
  EXPECT_EQ(m.TableTabs(), (std::vector<std::string>{"Main"}));
  ASSERT_EQ(m.Items.size(), 2u);
  EXPECT_EQ(m.Items[0].Name, "T");
  EXPECT_EQ(m.Items[1].Name, "P");
  EXPECT_EQ(m.SpinLast, 4);
  m.ChooseX(0);
  m.ChooseY({1});
  EXPECT_EQ(m.MaxText[0], "3");
  ASSERT_TRUE(m.Ok()) << static_cast<int>(m.RefusedField);
  ASSERT_EQ(recorder.lines.size(), 1u);
  // An Integral table is recorded by kind and number, INT1 without quotes, where a Parametric
  // table is recorded by its quoted name.
  EXPECT_EQ(recorder.lines[0], "NewPlot Name='Plot 1' Table=INT1  X=T  Y=P  Rows=1..4  Line=1  Symbol=0  Color=0");
  const PlotTab& tab = *Plots().Tab(1);
  ASSERT_EQ(tab.Curves.size(), 1u);
  const PlotCurve& c = tab.Curves[0];
  EXPECT_EQ(c.TableNo, kTableIntegral);
  EXPECT_EQ(c.AxisVar[0], Var("T"));
  EXPECT_EQ(c.AxisVar[1], Var("P"));
  // These columns were given no titles with units, so the units come from the variables. The next
  // test covers titles that name their own.
  EXPECT_EQ(c.AxisUnits[0], "s");
  EXPECT_EQ(c.AxisUnits[1], "kPa");
  EXPECT_EQ(c.PlotTableID, 1);
  EXPECT_EQ(c.X, (std::vector<double>{0, 1, 2, 3}));
  EXPECT_EQ(c.Y, (std::vector<double>{5, 6, 7, 8}));
  ASSERT_GE(tab.Texts.size(), 2u);
  EXPECT_EQ(tab.Texts[0].theText, "T  \\[s]");
  EXPECT_EQ(tab.Texts[1].theText, "P  [kPa]");
}

// A table that outlives the run that made it keeps the units its values were
// worked out in (its titles'), whatever its variables' units are now.
TEST_F(PlotSetupTest, IntegralTableAxesTakeTheUnitsOfTheValues) {
  MakeTable(5);
  MainBlock().Var(Var("T")).Units = "min";
  MainBlock().Var(Var("P")).Units = "bar";
  TableRec* in = MakeIntegralTable("Main", 2, 4);
  ASSERT_NE(in, nullptr);
  in->Columns[0].VarNo = Var("T");
  // The title holds the name, a carriage return and then the units. Seconds here against minutes
  // on the variable tell which source the axis used.
  in->Columns[0].Title = "T\rs";
  in->Columns[1].VarNo = Var("P");
  in->Columns[1].Title = "P\rkPa";
  for (int r = 1; r <= 4; ++r) {
    in->SetCell(r, 1, r - 1.0, false);
    in->SetCell(r, 2, 4.0 + r, false);
  }
  PlotSetupModel m;
  ASSERT_TRUE(m.Activate(PlotSetupModel::Mode::XY));
  m.ChooseTableKind(kTableIntegral);
  m.ChooseX(0);
  m.ChooseY({1});
  ASSERT_TRUE(m.Ok()) << static_cast<int>(m.RefusedField);
  const PlotCurve& c = Plots().Tab(1)->Curves.at(0);
  EXPECT_EQ(c.AxisUnits[0], "s");
  EXPECT_EQ(c.AxisUnits[1], "kPa");
}

TEST_F(PlotSetupTest, CancelRemovesTheNewTabAndReturnsToTheFrontOne) {
  MakeTable(5);
  PlotSetupModel first;
  ASSERT_TRUE(first.Activate(PlotSetupModel::Mode::XY));
  first.ChooseY({Item(first, "P")});
  ASSERT_TRUE(first.Ok());
  // With a second tab at the end and the first one in front, Cancel must really remember the front
  // tab; going to the last tab would give 1, not 0.
  Plots().CreateTab();
  Plots().Select(0);
  PlotSetupModel m;
  ASSERT_TRUE(m.Activate(PlotSetupModel::Mode::Bar));
  EXPECT_EQ(Plots().Count(), 3);
  m.Cancel();
  EXPECT_EQ(Plots().Count(), 2);
  EXPECT_EQ(Plots().Current, 0);
}

// Notes the plot numbers in the order in which their buttons are freed, so the test can check the
// order as well as the set.
class RecordingButtons : public PlotButtonHost {
 public:
  void DeletePlotButtons(int number) override { freed.push_back(number); }
  std::vector<int> freed;
};

TEST_F(PlotSetupTest, DeletingPlotsRecordsAndFreesButtonsFromTheLast) {
  RecordingButtons buttons;
  InstallPlotButtons(&buttons);
  for (int k = 1; k <= 5; ++k) Plots().CreateTab().UserCaption = "Tab " + std::to_string(k);
  // The numbers are given in rising order, yet tab 4 must go first: removing tab 2 first would
  // turn the old tab 4 into number 3 and the wrong plot would be deleted. Afterwards Tab 5 has
  // moved down two places to number 3.
  EXPECT_EQ(DeletePlots(Plots(), {2, 4}), 0);
  EXPECT_EQ(recorder.lines, (std::vector<std::string>{"DeletePlot 'Tab 4'", "DeletePlot 'Tab 2'"}));
  EXPECT_EQ(buttons.freed, (std::vector<int>{4, 2}));
  ASSERT_EQ(Plots().Count(), 3);
  EXPECT_EQ(Plots().Tab(3)->UserCaption, "Tab 5");
  EXPECT_EQ(DeletePlots(Plots(), {1, 2, 3}), -1);
  EXPECT_EQ(Plots().Count(), 0);
}

}  // namespace
}  // namespace zor
