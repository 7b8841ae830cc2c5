/*
 * Checks the dialog model for 3-D plots against three tabs, each with three point-set curves and
 * texts tied to them by number. The tests open the model on the current tab, drive it as the
 * dialog would and look at its controls or at the tab in the list, which Delete and Apply change
 * at once. Ok settles the edits or deletes a tab left without curves, and Cancel puts the opened
 * state back.
 */
#include "plots/three_d/modify3d.h"

#include <gtest/gtest.h>

#include "app/engine.h"
#include "core/errors.h"

namespace zor {
namespace {

PlotCurve PointSet(const std::string& z) {
  PlotCurve c;
  c.PlotType = static_cast<uint8_t>(PlotKind::Plot3D);
  c.YScale = 2;
  c.NPts = 26;  // three points
  c.X.assign(26, 0.5);
  c.Y.assign(26, 0.5);
  c.AxisName = {"x", "y"};
  c.ContourVarAxisName = z;
  c.TableNo = 1;
  c.SymbolShowEvery = 1;
  c.SymbolSize = 6;
  c.DoSpline = 1;
  return c;
}

// In these tests a positive legend number marks a legend, a negative one a label, and a negative
// varNo an integral. The size of the number is the curve's one-based place.
PlotText Text(int16_t legend, int16_t varNo, const std::string& s) {
  PlotText t;
  t.LegendPlotNo = legend;
  t.VarNo = varNo;
  t.theText = s;
  return t;
}

class Modify3D : public ::testing::Test {
 protected:
  void SetUp() override {
    StartEngine();
    list.Tabs.clear();
    for (int n = 1; n <= 3; ++n) {
      PlotTab t;
      t.UserCaption = "Points " + std::to_string(n);
      t.PlotWindowNo = n;
      t.Curves = {PointSet("a"), PointSet("b"), PointSet("c")};
      // Only the first curve has grid lines, so a test can see whether they pass on when it is
      // deleted.
      t.Curves[0].GridLines = {true, false};
      t.Texts = {Text(2, 0, "legend 2"), Text(-2, 0, "label 2"), Text(0, -2, "integral 2"), Text(3, 0, "legend 3"),
                 Text(-3, 0, "label 3"), Text(0, -3, "integral 3"), Text(1, 0, "legend 1")};
      list.Tabs.push_back(t);
    }
    list.Current = 2;
  }
  PlotList list;
  Modify3DModel m;
};

TEST_F(Modify3D, OpensOnTheCurrentTab) {
  ASSERT_TRUE(m.Open(list));
  EXPECT_EQ(m.Caption(), "Modify Plot 3: Points 3");
  EXPECT_EQ(m.Lines(), (std::vector<std::string>{"a vs x and y (Parametric table)", "b vs x and y (Parametric table)",
                                                 "c vs x and y (Parametric table)"}));
  EXPECT_EQ(m.Shown(), 2);
  EXPECT_EQ(ErrorState, 0);
  PlotList none;
  // A failed Open also drops the lines of the tab opened before.
  EXPECT_FALSE(m.Open(none));
  EXPECT_TRUE(m.Lines().empty());
}

TEST_F(Modify3D, DeletingCurveTwoRenumbersTheTexts) {
  ASSERT_TRUE(m.Open(list));
  // Delete takes zero-based indexes while the texts hold one-based numbers. Index 1 removes curve
  // 2 with its texts 2 and -2; then 3 becomes 2 and -3 becomes -2.
  m.Delete({1});
  const PlotTab& t = list.Tabs[2];
  ASSERT_EQ(t.Curves.size(), 2u);
  EXPECT_EQ(t.Curves[1].ContourVarAxisName, "c");
  EXPECT_EQ(t.Curves[1].PlotNo, 2);
  std::vector<std::string> left;
  for (const PlotText& x : t.Texts) left.push_back(x.theText);
  EXPECT_EQ(left, (std::vector<std::string>{"legend 3", "label 3", "integral 3", "legend 1"}));
  EXPECT_EQ(t.Texts[0].LegendPlotNo, 2);
  EXPECT_EQ(t.Texts[1].LegendPlotNo, -2);
  EXPECT_EQ(t.Texts[2].VarNo, -2);
  EXPECT_EQ(t.Texts[3].LegendPlotNo, 1);
}

TEST_F(Modify3D, DeletingOneAndThreeKeepsTheGridLines) {
  ASSERT_TRUE(m.Open(list));
  // The indexes come in descending order and leave b as curve 1. Its texts change from 2 to 1, and
  // it takes over grid lines it did not have itself.
  m.Delete({2, 0});
  const PlotTab& t = list.Tabs[2];
  ASSERT_EQ(t.Curves.size(), 1u);
  EXPECT_EQ(t.Curves[0].ContourVarAxisName, "b");
  EXPECT_TRUE(t.Curves[0].GridLines[0]);
  ASSERT_EQ(t.Texts.size(), 3u);
  for (const PlotText& x : t.Texts) EXPECT_TRUE(x.LegendPlotNo == 1 || x.LegendPlotNo == -1 || x.VarNo == -1);
}

TEST_F(Modify3D, ApplyChangesOnlyTheCurveShown) {
  ASSERT_TRUE(m.Open(list));
  m.Choose(0);
  m.LineNo = 2;
  m.SymbolNo = 1;
  m.ColorNo = 4;
  m.SymbolSize = 12;
  m.Apply();
  const PlotTab& t = list.Tabs[2];
  EXPECT_EQ(t.Curves[0].LineNo, 2);
  EXPECT_EQ(t.Curves[0].ColorNo, 4);
  // Apply cleared the spline that PointSet switched on, though the test set no spline control.
  EXPECT_EQ(t.Curves[0].DoSpline, 0);
  EXPECT_EQ(t.Curves[1].LineNo, 0);
  EXPECT_EQ(t.Curves[1].DoSpline, 1);
  // Choosing another line first applies the controls to the curve shown.
  m.ColorNo = 7;
  m.Choose(1);
  EXPECT_EQ(t.Curves[0].ColorNo, 7);
  EXPECT_EQ(m.ColorNo, 0);  // the controls show curve 2
}

TEST_F(Modify3D, SpacingStaysWithinThePoints) {
  ASSERT_TRUE(m.Open(list));
  m.SpinDown();
  EXPECT_EQ(m.ShowEvery, 1);
  for (int i = 0; i < 50; ++i) m.SpinUp();
  EXPECT_EQ(m.ShowEvery, 25);  // NPts - 1
  m.ShowEveryExit("0");
  EXPECT_EQ(m.ShowEvery, 1);
  // The value is held at 1, but the typed text stays as it was.
  EXPECT_EQ(m.ShowEveryText, "0");
  m.ShowEveryExit("");
  EXPECT_EQ(m.ShowEvery, 1);
  m.ShowEveryExit("999");
  EXPECT_EQ(m.ShowEvery, 25);
  // The blank is dropped and the digits are joined.
  m.ShowEveryExit("1 2");
  EXPECT_EQ(m.ShowEvery, 12);
}

TEST_F(Modify3D, OkKeepsEightyCharactersOfTheTitle) {
  ASSERT_TRUE(m.Open(list));
  m.Title = std::string(100, 'T');
  EXPECT_EQ(m.Ok(), Modify3DModel::Outcome::Kept);
  EXPECT_EQ(list.Tabs[2].UserCaption, std::string(80, 'T'));
  // The undo copy holds the tab as it was before the dialog.
  EXPECT_TRUE(list.Tabs[2].UndoCurves.has_value());
}

TEST_F(Modify3D, DeletingEveryCurveAndOkDeletesTheTab) {
  ASSERT_TRUE(m.Open(list));
  m.Delete({0, 1, 2});
  EXPECT_TRUE(m.Lines().empty());
  EXPECT_EQ(m.Ok(), Modify3DModel::Outcome::TabDeleted);
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Current, 0);

  PlotList single;
  single.Tabs.push_back(list.Tabs[0]);
  single.Current = 0;
  Modify3DModel last;
  ASSERT_TRUE(last.Open(single));
  last.Delete({0, 1, 2});
  EXPECT_EQ(last.Ok(), Modify3DModel::Outcome::LastTabDeleted);
  EXPECT_EQ(single.Count(), 0);
}

TEST_F(Modify3D, CancelRestoresTheTabExactly) {
  // A copy by value taken before Open, so later edits in the list cannot change what Cancel is
  // compared with.
  const PlotTab opened = list.Tabs[2];
  ASSERT_TRUE(m.Open(list));
  m.LineNo = 2;
  m.Apply();
  m.Delete({0});
  m.Title = "changed";
  m.Cancel();
  EXPECT_EQ(list.Tabs[2].Curves, opened.Curves);
  EXPECT_EQ(list.Tabs[2].Texts, opened.Texts);
  EXPECT_EQ(list.Tabs[2].UserCaption, "Points 3");
  EXPECT_EQ(list.Tabs[2].UndoCurves, opened.UndoCurves);
}

}  // namespace
}  // namespace zor
