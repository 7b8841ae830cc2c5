// The Curve Fit dialog's model on a plot tab: fitting a curve by a built-in
// form and by a user equation with its guesses and bounds, and plotting the
// fitted curve with its equation.
#include <gtest/gtest.h>

#include <cmath>

#include "plots/curve_fit_dialog.h"
#include "plots/model/plot_list.h"
#include "solver/text_test_fixture.h"

namespace zor {
namespace {

class CurveFitDialogTest : public testing_support::EquationTextTest {
 protected:
  void SetUp() override {
    EquationTextTest::SetUp();
    held_ = CurveFitInfo();
    ASSERT_EQ(Compile("q = 1\n"), 0);
    Plots().DisposeAll();
    PlotTab& t = Plots().CreateTab();
    Plots().Select(0);
    PlotCurve c;
    c.TableNo = 2;
    c.AxisName = {"t [s]", "v"};
    // v = 2 + 3 t^2 at t = 0..5, and a sixth point.
    for (int i = 0; i <= 5; ++i) {
      c.X.push_back(i);
      c.Y.push_back(2 + 3.0 * i * i);
    }
    c.NPts = 6;
    t.Curves.push_back(c);
  }
  void TearDown() override {
    Plots().DisposeAll();
    CurveFitInfo() = held_;
    EquationTextTest::TearDown();
  }
  CurveFitInfoRec held_;
};

TEST_F(CurveFitDialogTest, PolynomialFitPlotsItsCurveAndEquation) {
  CurveFitDialogModel m;
  m.Activate();
  ASSERT_EQ(m.CurveLines().size(), 1u);
  EXPECT_EQ(m.XName, "t[s]");
  m.SetNames("t", "v");
  EXPECT_EQ(m.LastPt, 6);
  m.SetForm(kFitPolynomial);
  CurveFitInfo().PolyOrder = 6;
  EXPECT_FALSE(m.Fit());
  EXPECT_EQ(alerts.last_text, "A minimum of 7 data points are required.");
  m.StepOrder(+1);  // 6 wraps to 0
  EXPECT_EQ(m.Order(), 0);
  m.StepOrder(+2);
  ASSERT_TRUE(m.Fit());
  EXPECT_EQ(m.EquationText(false, false), "v=a0 + a1*t + a2*t^2");
  EXPECT_EQ(m.ClipboardText().rfind("v=2", 0), 0u) << m.ClipboardText();
  EXPECT_NE(m.ClipboardText().find(" + 3*t^2"), std::string::npos) << m.ClipboardText();
  EXPECT_NEAR(static_cast<double>(m.Engine().A[2]), 3, 1e-12);
  ASSERT_TRUE(m.MakePlot(true));
  ASSERT_TRUE(m.MakePlot(true));
  const PlotTab& t = *Plots().Tab(1);
  ASSERT_EQ(t.Curves.size(), 3u);
  const PlotCurve& fit = t.Curves[1];
  EXPECT_EQ(fit.NPts, 31);
  EXPECT_EQ(fit.TableNo, 2 - 1000);
  EXPECT_EQ(fit.PlotNo, 2);
  EXPECT_NEAR(fit.Y[30], 2 + 3 * 25.0, 1e-9);
  ASSERT_EQ(t.Texts.size(), 2u);
  EXPECT_EQ(t.Texts[0].theRect.Left, t.H0 + 50);
  EXPECT_EQ(t.Texts[0].theRect.Top, t.VMax + 12);
  EXPECT_EQ(t.Texts[1].theRect.Top, t.VMax + 24);  // the second one 12 lower
  EXPECT_EQ(t.Texts[0].LegendPlotNo, 2);
}

// The equation is placed clear of the texts already on the plot (here a
// legend entry where it would go), and an operator right after a subscripted
// name stays on the line.
// A plot of the Integral table takes its names from the axis titles, which
// hold units and markup: the names are the variables' own.
TEST_F(CurveFitDialogTest, NamesFromAxisTitlesLeaveUnitsAndMarkupOut) {
  PlotTab& t = Plots().Tabs[0];
  t.Curves[0].TableNo = 4;
  const std::pair<const char*, const char*> cases[] = {{"time  \\[s]", "time"}, {"T_gas  [K]", "T_gas"}};
  for (const auto& [title, name] : cases) {
    t.Texts.clear();
    t.Texts.push_back(Plots().NewText(-999, title, 0, 0, 0, 10, 0, 0, false));
    t.Texts.push_back(Plots().NewText(-999, "v  [m/s]", 0, 0, 0, 10, 0, 0, false));
    CurveFitDialogModel m;
    m.Activate();
    EXPECT_EQ(m.XName, name) << title;
    EXPECT_EQ(m.YName, "v");
  }
}

TEST_F(CurveFitDialogTest, EquationTextCoversNoOtherTextAndEndsItsSubscripts) {
  PlotTab& tab = *Plots().Tab(1);
  PlotText legend;
  legend.theText = "Runs of the cycle";
  legend.theRect = {static_cast<int16_t>(tab.H0 + 30), static_cast<int16_t>(tab.VMax + 18), 999, 999};
  tab.Texts.push_back(legend);
  CurveFitDialogModel m;
  m.Activate();
  m.SetNames("t_1", "v");
  m.SetForm(kFitUserEquation);
  m.SetUserEquation("v = a2*t_1*t_1-a0");
  ASSERT_TRUE(m.CompileUser()) << alerts.last_text;
  ASSERT_TRUE(m.Fit());
  const std::string drawn = m.EquationText(true, true), copied = m.EquationText(true, false);
  EXPECT_NE(drawn.find("*t_1 *t_1 +2"), std::string::npos) << drawn;
  EXPECT_NE(copied.find("*t_1*t_1+2"), std::string::npos) << copied;
  ASSERT_TRUE(m.MakePlot(true));
  const PlotTab& t = *Plots().Tab(1);
  ASSERT_EQ(t.Texts.size(), 2u);
  EXPECT_EQ(t.Texts[1].theRect.Left, t.H0 + 50);
  EXPECT_GE(t.Texts[1].theRect.Top, t.VMax + 18 + 12);
}

TEST_F(CurveFitDialogTest, UserEquationWithGuessesAndBounds) {
  CurveFitDialogModel m;
  m.Activate();
  m.SetNames("t", "v");
  m.SetForm(kFitUserEquation);
  m.SetUserEquation("v = a0 + a2*t^2");
  ASSERT_TRUE(m.CompileUser()) << alerts.last_text;
  auto grid = m.GuessGrid();
  ASSERT_EQ(grid.size(), 11u);
  EXPECT_EQ(grid[2][1], "");  // a1 is not used
  grid[1] = {"    a0", "1", "-100", "100"};
  grid[3] = {"    a2", "1", "0", "10"};
  int row = 0, col = 0;
  ASSERT_TRUE(m.ApplyGuesses(grid, "50", "1E-6", row, col));
  EXPECT_EQ(CurveFitInfo().MaxIt, 50);
  ASSERT_TRUE(m.Fit());
  EXPECT_NEAR(static_cast<double>(m.Engine().A[0]), 2, 1e-6);
  EXPECT_NEAR(static_cast<double>(m.Engine().A[1]), 3, 1e-6);
  EXPECT_EQ(m.StatisticsLabels()[3].rfind("No. iterations = ", 0), 0u);
  EXPECT_NE(m.StatisticsGrid()[3][1], "");  // a2's row holds its value
  EXPECT_EQ(m.EquationText(false, false), "v = a0 + a2*t^2");
  EXPECT_EQ(m.EquationText(true, false).rfind("v = 2 + 3*t^2", 0), 0u) << m.EquationText(true, false);

  // A guess outside its bounds, a bad number, a bad iteration limit.
  grid[3] = {"    a2", "20", "0", "10"};
  EXPECT_FALSE(m.ApplyGuesses(grid, "50", "1E-6", row, col));
  EXPECT_EQ(row, 3);
  EXPECT_NE(alerts.last_text.find("The guess value for a2 (20) is not within"), std::string::npos)
      << alerts.last_text;
  grid[3] = {"    a2", "x", "0", "10"};
  EXPECT_FALSE(m.ApplyGuesses(grid, "50", "1E-6", row, col));
  EXPECT_EQ(col, 1);
  grid[3] = {"    a2", "1", "0", "10"};
  EXPECT_FALSE(m.ApplyGuesses(grid, "1", "1E-6", row, col));
  EXPECT_EQ(col, 3);
}

}  // namespace
}  // namespace zor
