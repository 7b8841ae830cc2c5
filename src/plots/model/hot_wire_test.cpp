/*
 * Runs the refresh on one small table and a tab with one curve, and checks points, limits and
 * texts afterwards. The fixture fills four rows with known numbers, AddCurve adds a curve whose
 * points are all zero, and each test changes the table or the curve before refreshing. Zero points
 * make it visible which values really came from the table.
 */
#include "plots/model/hot_wire.h"

#include <gtest/gtest.h>

#include "core/numformat.h"
#include "tables/table_model.h"

namespace zor {
namespace {

class HotWireTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Tables are global: clearing them before and after each test makes "Data" table 1, the number
    // AddCurve relies on.
    ResetAllTables();
    table = NewTable(2, 4, 2, "Data");
    ASSERT_TRUE(table);
    const double x[4] = {1, 2, 3, 4}, y[4] = {3.2, 50, 97, 20};
    for (int r = 1; r <= 4; ++r) {
      table->SetCell(r, 1, x[r - 1]);
      table->SetCell(r, 2, y[r - 1]);
    }
    tab.H0 = 100;
    tab.HMax = 500;
    tab.V0 = 400;
    // VMax lies below V0, so the vertical extent is -300 and larger Y values come out higher up.
    tab.VMax = 100;
  }
  void TearDown() override { ResetAllTables(); }

  // The reference points into tab.Curves and is lost when another curve is added. FormerTableName
  // stays empty, so the table is first found by number.
  PlotCurve& AddCurve(int npts, bool allRows) {
    PlotCurve c;
    c.NPts = static_cast<int16_t>(npts);
    c.TableNo = 2;
    c.PlotTableID = 1;
    c.AxisVar = {1, 2};
    c.FirstRun = 1;
    c.LastRun = static_cast<int16_t>(npts);
    c.HotWire = true;
    c.PlotAllRowsinTable = allRows;
    c.XScale = c.YScale = 1;
    c.PlotNo = 1;
    c.MinV = {0, 0};
    c.MaxV = {10, 100};
    c.X.assign(static_cast<size_t>(npts), 0);
    c.Y.assign(static_cast<size_t>(npts), 0);
    tab.Curves.push_back(c);
    return tab.Curves.back();
  }

  TableRec* table = nullptr;
  PlotTab tab;
};

TEST_F(HotWireTest, AllRowsCurveIsRebuiltWhenTheTableGrows) {
  PlotCurve& c = AddCurve(2, true);
  c.Uncertainty[1] = std::vector<double>{0.5, 0.5};
  table->SetCell(3, 2, kNotSet);  // an empty cell is passed over
  EXPECT_TRUE(RefreshHotWiredCurves(tab));
  EXPECT_EQ(tab.Curves[0].NPts, 3);
  EXPECT_EQ(tab.Curves[0].X, (std::vector<double>{1, 2, 4}));
  EXPECT_EQ(tab.Curves[0].Y, (std::vector<double>{3.2, 50, 20}));
  EXPECT_EQ(tab.Curves[0].Uncertainty[1], (std::vector<double>{0.5, 0.5, 0}));
  // LastRun is now 3, equal to 4 rows less 1 empty one, so no rebuild follows.
  EXPECT_FALSE(RefreshHotWiredCurves(tab));  // nothing changes a second time
}

TEST_F(HotWireTest, OtherCurvesKeepTheirPointsAndStringColumnsGiveRowNumbers) {
  PlotCurve& c = AddCurve(2, false);
  c.Style[0] = DecStyle::StrVar;
  EXPECT_TRUE(RefreshHotWiredCurves(tab));
  EXPECT_EQ(tab.Curves[0].NPts, 2);
  EXPECT_EQ(tab.Curves[0].X, (std::vector<double>{1, 2}));  // row numbers
  EXPECT_EQ(tab.Curves[0].Y, (std::vector<double>{3.2, 50}));
}

TEST_F(HotWireTest, AutomaticScaleAndATextOnAPoint) {
  AddCurve(4, false);
  // Element 2 is the first Y axis. X keeps its limits 0 to 10, on which the pixel sums below rest.
  tab.Settings.AutoAxisScaling[2] = true;
  PlotText label;
  label.theText = "peak";
  label.PointNo = 3;
  label.LegendPlotNo = -1;
  tab.Texts.push_back(label);
  EXPECT_TRUE(RefreshHotWiredCurves(tab));
  const PlotCurve& c = tab.Curves[0];
  EXPECT_DOUBLE_EQ(c.MinV[1], 0);
  EXPECT_DOUBLE_EQ(c.MaxV[1], 100);
  EXPECT_EQ(c.MajorTicks[1], 5);
  EXPECT_DOUBLE_EQ(c.Interval[1], 20);
  // Point 3 is (3, 97): X 3 of 0..10 over 400 pixels, Y 97 of 0..100 over -300.
  EXPECT_EQ(tab.Texts[0].theRect.Left, 100 + 120 + 6);
  EXPECT_EQ(tab.Texts[0].theRect.Top, 400 - 291 - 10);
  // X of point 3 becomes 5, half of 0 to 10, hence 200 pixels from the left edge.
  table->SetCell(3, 2, 40);
  table->SetCell(3, 1, 5);
  EXPECT_TRUE(RefreshHotWiredCurves(tab));
  EXPECT_EQ(tab.Texts[0].theRect.Left, 100 + 200 + 6);
}

TEST_F(HotWireTest, IntegralTextsAreRenewed) {
  AddCurve(3, false);
  PlotText t;
  t.theText = "Area = old [m2]";
  // VarNo -1 asks for the integral of the curve with PlotNo 1.
  t.VarNo = -1;
  tab.Texts.push_back(t);
  RefreshHotWiredCurves(tab);
  // Points (1, 3.2), (2, 50), (3, 97): Simpson 2 * (3.2 + 200 + 97) / 6 = 100.07
  EXPECT_EQ(tab.Texts[0].theText, "Area = 100.1 [m2]");
}

TEST_F(HotWireTest, ARenamedTableIsFoundAgainByName) {
  PlotCurve& c = AddCurve(2, false);
  c.FormerTableName = "Data";
  NewTable(2, 1, 2, "Other");
  // The curve still holds number 1, which is now "Other". The name does not agree, so the search
  // by name has to lead to table 2.
  ASSERT_TRUE(MoveTable(2, 2, 1));  // "Data" is now table 2
  RefreshHotWiredCurves(tab);
  EXPECT_EQ(tab.Curves[0].PlotTableID, 2);
  EXPECT_EQ(tab.Curves[0].Y, (std::vector<double>{3.2, 50}));
}

}  // namespace
}  // namespace zor
