/*
 * Exercises the plot list, the numeric helpers and the checked readers of curve arrays. The list
 * tests drive a PlotList only through its own calls and then inspect the tabs, and one of them
 * also sends a tab through the section writer and reader. The numeric tests compare results with
 * values that can be worked out by hand. The layout tests fill raw X and Y arrays and then spoil a
 * count or a length, which must give an empty result and not a read past the arrays.
 */
#include <gtest/gtest.h>

#include "plots/model/plot_list.h"
#include "plots/model/plot_math.h"
#include "plots/model/plot_section.h"

namespace zor {
namespace {

class PlotListTest : public ::testing::Test {
 protected:
  PlotList list;
};

TEST_F(PlotListTest, TabsAreNumberedAndDeletingRenumbersOnStore) {
  // Tab, Dispose and Freshen count tabs from 1, while Select and Current count from 0, so
  // Select(2) picks the third tab.
  for (int i = 0; i < 3; ++i) list.CreateTab();
  list.Select(2);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(list.Tab(i)->UserCaption, "Plot " + std::to_string(i));
    EXPECT_EQ(list.Tab(i)->PlotWindowNo, i);
  }
  // Captions stay with their tabs, so "Plot 3" moves to position 2 unchanged. Current falls back
  // to 0 and does not follow the tab that was selected. PlotWindowNo is checked only after Freshen
  // has stored the tab at its new position.
  list.Dispose(2);
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Tab(1)->UserCaption, "Plot 1");
  EXPECT_EQ(list.Tab(2)->UserCaption, "Plot 3");
  EXPECT_EQ(list.Current, 0);
  list.Freshen(2);
  EXPECT_EQ(list.Tab(2)->PlotWindowNo, 2);
  list.Freshen(0);  // out of range: nothing
  list.Freshen(9);
  list.Dispose(1);
  // The former second tab has moved to position 1, so the same call removes it too and leaves
  // Current at -1.
  list.Dispose(1);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.Current, -1);
}

TEST_F(PlotListTest, NewTabSettingsAndPolarRectangle) {
  PlotTab& t = list.CreateTab();
  EXPECT_EQ(t.Settings.TickWidth, 1);
  EXPECT_TRUE(t.Settings.BandedLegend);
  EXPECT_EQ(t.Settings.TabColor, kButtonFaceColor);
  EXPECT_EQ(t.Settings.PlotWindowWidth, t.HMax + 105);
  // CreateTab reads this flag, so it has to be set before the call.
  list.MakePolarPlot = true;
  PlotTab& p = list.CreateTab();
  EXPECT_EQ(p.V0, p.HMax);
  EXPECT_EQ(p.Settings.PlotClipRect.Bottom, p.HMax);
}

TEST_F(PlotListTest, NewTextAndTextUndo) {
  list.CreateTab();
  list.Select(0);
  // With -999 as the tab number the text is only returned and no tab receives it; its right and
  // bottom edges are 999.
  PlotText loose = list.NewText(-999, "free", 0, 0, 1, 2, 3, 4, true);
  EXPECT_TRUE(list.CurrentTab()->Texts.empty());
  EXPECT_EQ(loose.theRect.Right, 999);
  EXPECT_EQ(loose.theRect.Bottom, 999);
  list.NewText(0, "kept", 0, 0, 1, 2, 3, 4, true);
  ASSERT_EQ(list.CurrentTab()->Texts.size(), 1u);
  list.ClearUndo();
  // The snapshot must be taken before the change. DoUndo exchanges it with the present texts, so
  // the first call brings "kept" back and the second empties the list again.
  list.MakeUndo(PlotUndo::Texts);
  list.CurrentTab()->Texts.clear();  // delete the item
  list.DoUndo();
  ASSERT_EQ(list.CurrentTab()->Texts.size(), 1u);
  EXPECT_EQ(list.CurrentTab()->Texts[0].theText, "kept");
  list.DoUndo();
  EXPECT_TRUE(list.CurrentTab()->Texts.empty());
}

TEST_F(PlotListTest, StoringCopiesSettingsToUndoAndKeeps3DState) {
  PlotTab& t = list.CreateTab();
  PlotCurve c;
  c.NPts = 12;
  c.PlotType = static_cast<uint8_t>(PlotKind::Plot3D);
  c.X.assign(12, 0);
  c.Y.assign(12, 0);
  t.Curves.push_back(c);
  t.Settings.Description = "changed";
  Plot3DView v;
  v.Left = 5;
  v.Top = 6;
  v.Width = 300;
  v.Height = 200;
  v.Switches = {1, 0, 1, 3, 1, 2, 3, 1};
  v.TrackBars = {1, 2, 3, 4, 5, 6};
  v.Camera = {1.5, 2.5, 3.5};
  v.Scaling = {1, 1, 2};
  v.SampleMin = {-1, -2};
  v.SampleMax = {1, 2};
  list.Freshen(1, &v);
  // Equality after a changed Description and a stored 3D view shows that the undo copy is made
  // from the settings as they stand once storing is complete.
  EXPECT_EQ(list.Tab(1)->UndoSettings, list.Tab(1)->Settings);
  // Through the document section and back.
  std::vector<PlotTab> back;
  // Both temporary buffers live until the end of the full expression, so data() stays valid during
  // the read. The length comes from a second write, which must produce the same number of bytes.
  ReadPlotSection(WritePlotSection(list.Tabs, false).data(), WritePlotSection(list.Tabs, false).size(), {}, back);
  ASSERT_EQ(back.size(), 1u);
  Plot3DView r = Stored3DView(back[0]);
  EXPECT_EQ(r.Switches, v.Switches);
  EXPECT_EQ(r.TrackBars, v.TrackBars);
  EXPECT_EQ(r.Camera, v.Camera);
  EXPECT_EQ(r.SampleMax, v.SampleMax);
  EXPECT_EQ(r.Width, 300);
}

TEST(PlotMath, NiceAxisScale) {
  struct Case {
    int n;
    double hi, lo, min, max, step;
    bool flag;
  } cases[] = {
      {6, 9.7, 0.3, 0, 10, 2, false},
      {6, 5, 5, 0, 5, 1, false},
      {6, 0, 0, 0, 1, 0.2, false},
      {6, 2, 3, 3, 2, -0.2, true},
  };
  // Six boundaries make five intervals. 0.3..9.7 widens to 0..10 in steps of 2, and equal limits
  // of 5 become 0..5. With lo 3 above hi 2 the limits stay as given, and the step is (2 - 3) / 5 =
  // -0.2.
  for (const Case& c : cases) {
    AxisScale s = NiceAxisScale(c.n, c.hi, c.lo);
    EXPECT_DOUBLE_EQ(s.Min, c.min) << c.hi << " " << c.lo;
    EXPECT_DOUBLE_EQ(s.Max, c.max) << c.hi << " " << c.lo;
    EXPECT_NEAR(s.Interval, c.step, 1e-12) << c.hi << " " << c.lo;
    EXPECT_EQ(s.TakenAsGiven, c.flag);
  }
  EXPECT_NEAR(PlotLog10(0), -9, 1e-6);
  EXPECT_NEAR(PlotLog10(100), 2, 1e-7);
  EXPECT_EQ(PlotPower(-2, 3), 0);
  EXPECT_NEAR(PlotPower(2, 10), 1024, 1e-9);
}

TEST(PlotMath, SplineThroughACubicInEitherOrder) {
  std::vector<double> x = {1, 2, 3, 4, 5}, y;
  // A spline with these end conditions takes its end third derivatives from cubics through the
  // outer four points, so it reproduces x^3 exactly: 2.5^3 = 15.625. A natural spline would miss,
  // because the second derivative of x^3 is not zero at the ends.
  for (double v : x) y.push_back(v * v * v);
  CubicSpline up, down;
  ASSERT_TRUE(up.Fit(x, y));
  EXPECT_NEAR(up.Value(2.5), 15.625, 1e-9);
  std::vector<double> xr(x.rbegin(), x.rend()), yr(y.rbegin(), y.rend());
  ASSERT_TRUE(down.Fit(xr, yr));
  EXPECT_NEAR(down.Value(2.5), 15.625, 1e-9);
  EXPECT_NEAR(down.Value(4.2), up.Value(4.2), 1e-12);
  CubicSpline bad;
  EXPECT_FALSE(bad.Fit({1, 2, 2, 3}, {1, 2, 3, 4}));
  EXPECT_FALSE(bad.Fit({1}, {1}));
}

TEST(PlotMath, AutomaticAxisScale) {
  AutoScale lin = AutomaticAxisScale(3.2, 97, false);
  EXPECT_DOUBLE_EQ(lin.Min, 0);
  EXPECT_DOUBLE_EQ(lin.Max, 100);
  EXPECT_EQ(lin.MajorTicks, 5);
  EXPECT_DOUBLE_EQ(lin.Interval, 20);
  // 0.5 lies in the decade that starts at 0.1, and 30 in the one that ends at 100.
  AutoScale log = AutomaticAxisScale(0.5, 30, true);
  EXPECT_NEAR(log.Min, 0.1, 1e-12);
  EXPECT_NEAR(log.Max, 100, 1e-9);
  EXPECT_NEAR(AutomaticAxisScale(1, 30, true).Min, 0.1, 1e-12);
  AutoScale flat = AutomaticAxisScale(4, 4, false);  // no range: unchanged
  EXPECT_EQ(flat.Min, 4);
  EXPECT_EQ(flat.Max, 4);
}

TEST(PlotMath, IntegralOfACurve) {
  auto curve = [](std::vector<double> x, std::vector<double> y) {
    PlotCurve c;
    // The size has to be taken before x is moved from.
    c.NPts = static_cast<int16_t>(x.size());
    c.X = std::move(x);
    c.Y = std::move(y);
    return c;
  };
  EXPECT_EQ(CurveIntegral(curve({3}, {4})), "0");
  // Simpson's rule gives (0 + 4 * 1 + 4) / 3 = 2.667. It is also exact for cubics, hence 4^4 / 4 =
  // 64 on the next line.
  EXPECT_EQ(CurveIntegral(curve({0, 1, 2}, {0, 1, 4})), "2.667");
  EXPECT_EQ(CurveIntegral(curve({0, 1, 2, 3, 4}, {0, 1, 8, 27, 64})), "64");
  // Width 1 on points 1-3 (1/3 rule), width 2 on points 3-6 (3/8 rule): exact for x^2.
  std::vector<double> x = {0, 1, 2, 4, 6, 8}, y;
  for (double v : x) y.push_back(v * v);
  // The exact integral is 8^3 / 3 = 170.67.
  EXPECT_EQ(CurveIntegral(curve(x, y)), "170.7");
  // The integral is signed: X running from 2 down to 0 makes it negative.
  EXPECT_EQ(CurveIntegral(curve({2, 1, 0}, {1, 1, 1})), "-2");
  EXPECT_EQ(CurveIntegral(curve({0, 1e300}, {1e300, 1e300})), "?");
  EXPECT_EQ(CurveIntegral(PlotCurve{}), "?");
}

}  // namespace
}  // namespace zor

#include "plots/model/curve_layouts.h"

namespace zor {
namespace {

TEST(CurveLayouts, CodesAndGridsAreReadThroughChecks) {
  PlotCurve c;
  c.TableNo = -43;
  ASSERT_TRUE(PropertyPlotCodeOf(c));
  EXPECT_EQ(PropertyPlotCodeOf(c)->Diagram, 4);
  EXPECT_EQ(PropertyPlotCodeOf(c)->CurveKind, 3);
  // Covers zero, a positive number, and negative numbers of one, two and three digits.
  for (int bad : {0, 2, -477, -5, -85}) {
    c.TableNo = static_cast<int16_t>(bad);
    EXPECT_FALSE(PropertyPlotCodeOf(c)) << bad;
  }
  PlotSettings s;
  s.SubstanceNo = 30000;
  EXPECT_EQ(CheckedSubstanceNo(s), 0);

  PlotCurve b;
  b.PlotType = static_cast<uint8_t>(PlotKind::BandedPlot);
  b.X = {2, 0, 1};  // 2 x 2 cells need 9 heights
  // Each height equals its own position, so a result shows which element was read: node (2, 1)
  // gives 2 * 3 + 1 = 7. The last valid index is 2, so (3, 0) has no height.
  for (int k = 0; k < 9; ++k) b.X.push_back(k);
  b.Y = {2, 0, 1, 0, 8, 2, 0.5};
  auto g = BandedGridOf(b);
  ASSERT_TRUE(g);
  EXPECT_EQ(g->nx, 2);
  EXPECT_TRUE(g->Rainbow);
  EXPECT_EQ(BandedZ(b, *g, 2, 1), 7);
  EXPECT_FALSE(BandedZ(b, *g, 3, 0));
  b.X[0] = 3;  // the block is too short for 3 x 3 cells
  EXPECT_FALSE(BandedGridOf(b));
  // Converting a double this large to an integer is undefined in C++, so the count has to be
  // refused while it is still a double.
  b.X[0] = -1e300;
  EXPECT_FALSE(BandedGridOf(b));

  // A 2 x 2 surface: 9 nodes after 20 leading elements.
  PlotCurve surf;
  surf.PlotType = static_cast<uint8_t>(PlotKind::Plot3D);
  surf.YScale = 1;
  surf.X.assign(29, 0);
  surf.Y.assign(29, 0);
  surf.X[0] = surf.Y[0] = 2;
  // Element 27 is node (2, 1): 20 leading elements, then rows of 3 nodes.
  surf.X[20 + 3 * 2 + 1] = 0.75;
  auto s3 = Surface3DOf(surf);
  ASSERT_TRUE(s3);
  EXPECT_EQ(SurfaceHeight(surf, *s3, 2, 1), 0.75);
  // Element 20 + 3 exists in the array, so this passes only if each index is checked against the
  // grid and not just the final position.
  EXPECT_FALSE(SurfaceHeight(surf, *s3, 0, 3));
  surf.X[0] = 50;  // claims more nodes than the arrays hold
  EXPECT_FALSE(Surface3DOf(surf));
  // Two points: x in X 21..22, y in Y 21..22, z in X 23..24.
  PlotCurve pts;
  pts.PlotType = static_cast<uint8_t>(PlotKind::Plot3D);
  pts.YScale = 2;
  pts.NPts = 24;
  pts.X.assign(24, 0);
  pts.Y.assign(24, 0);
  // The ranges above count from one and the C++ index from zero, so X[21], Y[21] and X[23] belong
  // to the second point, which PointSet3DPoint calls 1. NPts is 20 + 2 * 2 = 24.
  pts.X[21] = 1;
  pts.Y[21] = 2;
  pts.X[23] = 3;
  EXPECT_EQ(PointSet3DCount(pts), 2);
  auto p = PointSet3DPoint(pts, 1);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->X, 1);
  EXPECT_EQ(p->Y, 2);
  EXPECT_EQ(p->Z, 3);
  EXPECT_FALSE(PointSet3DPoint(pts, 2));
  pts.X.resize(22);  // arrays shorter than NPts claims
  EXPECT_EQ(PointSet3DCount(pts), 0);
}

}  // namespace
}  // namespace zor
