/*
 * Checks the read-out on small hand-built tabs whose pixel positions give round values. LinearTab
 * and BandedPlane build the plot and the curve, SetupCrossHairs takes the scales, and CoordInfo or
 * a single helper is compared with the expected text or number. A test that alters limits or
 * reverse flags calls SetupCrossHairs again, because the scales do not follow the tab.
 */
#include "plots/readout/readout.h"

#include <gtest/gtest.h>

#include "core/values.h"

namespace zor {
namespace {

// A 500 x 300 plot rectangle at (50, 100).
PlotTab LinearTab(double xmin, double xmax, double ymin, double ymax, bool logY = false) {
  PlotTab t;
  t.H0 = 50;
  t.HMax = 550;
  t.VMax = 100;
  // The lower edge has the larger number because canvas y grows downward.
  t.V0 = 400;
  PlotCurve c;
  c.MinV = {xmin, ymin};
  c.MaxV = {xmax, ymax};
  c.LogLinear = {0, static_cast<uint8_t>(logY ? 1 : 0)};
  c.YScale = 1;
  c.XScale = 1;
  t.Curves.push_back(c);
  return t;
}

TEST(CrossHairsReadout, AxesReadTheirValues) {
  PlotTab t = LinearTab(0, 100, 1, 1000, true);
  // Halfway along, X reads 250 / 500 * 100 = 50 and Y reads 10 to the power 150 / 300 * 3, which
  // is 31.62.
  CrossHairsReadout r = SetupCrossHairs(t);
  // 250 pixels right of H0, halfway up.
  EXPECT_EQ(CoordInfo(t, r, {300, 250}), "X=50.00   Y=31.62");

  t.Settings.ReverseScale[1] = true;
  r = SetupCrossHairs(t);
  EXPECT_EQ(CoordInfo(t, r, {50, 400}).substr(0, 8), "X=100.00");

  // A right axis equal to the left one adds nothing; a logarithmic upper X
  // axis reads its values, not their logarithms.
  t.Settings.ReverseScale[1] = false;
  PlotCurve right = t.Curves[0];
  right.YScale = 2;
  t.Curves.push_back(right);
  PlotCurve upper = t.Curves[0];
  upper.XScale = 2;
  upper.MinV[0] = 1;
  upper.MaxV[0] = 100;
  // Limits 1 to 100 make the upper axis run from 0 to 2 in log10, so the middle is 1 and reads 10.
  upper.LogLinear[0] = 1;
  t.Curves.push_back(upper);
  r = SetupCrossHairs(t);
  EXPECT_FALSE(r.HasDoubleY);
  EXPECT_TRUE(r.HasDoubleX);
  const std::string s = CoordInfo(t, r, {300, 250});
  EXPECT_EQ(s.find("Y2="), std::string::npos);
  EXPECT_NE(s.find("X2=10 "), std::string::npos) << s;
  EXPECT_EQ(s.substr(0, 9), "X1=50.00 ");

  // A different right axis is read as well.
  t.Curves[1].MaxV[1] = 2000;
  r = SetupCrossHairs(t);
  EXPECT_TRUE(r.HasDoubleY);
  EXPECT_NE(CoordInfo(t, r, {300, 250}).find("Y2="), std::string::npos);
}

TEST(CrossHairsReadout, ClampKeepsTheCrossOnTheNearestEdge) {
  const PlotTab t = LinearTab(0, 100, 0, 10);
  EXPECT_EQ(ClampToPlotArea(t, {10, 500}), (CanvasPoint{50, 400}));
  EXPECT_EQ(ClampToPlotArea(t, {900, 20}), (CanvasPoint{550, 100}));
  EXPECT_EQ(ClampToPlotArea(t, {300, 200}), (CanvasPoint{300, 200}));
  // Scrolling by 10 and 5 moves the corner (550, 100) to (540, 95).
  EXPECT_EQ(ClampToPlotArea(t, {900, 20}, 10, 5), (CanvasPoint{540, 95}));
}

TEST(CrossHairsReadout, PolarAngleAndRadius) {
  PlotTab t = LinearTab(0, 10, 0, 10);
  t.HMax = 450;  // r0 = 200, centre (250, 300)
  t.Curves[0].PlotType = static_cast<uint8_t>(PlotKind::PolarPlot);
  const CrossHairsReadout r = SetupCrossHairs(t);
  // The point lies 100 pixels straight above the centre, half of r0, so the radius is half of 10.
  EXPECT_EQ(CoordInfo(t, r, {250, 200}), "Angle=90\xC2\xB0   R=5.000");
  EXPECT_EQ(CoordInfo(t, r, {10, 10}), "");  // outside the circle
  t.Curves[0].LogLinear[0] = 1;  // radians
  EXPECT_EQ(CoordInfo(t, r, {250, 200}).substr(0, 13), "Angle=0.50*pi");
  // The zero-line code turns the angle: 2 measures clockwise.
  t.Curves[0].ZeroLine[0] = 2;
  // pi/2 turned clockwise is -pi/2, and adding 2 pi brings it to 1.5 pi.
  const auto pv = PolarPointValues(t, {250, 200});
  ASSERT_TRUE(pv);
  EXPECT_NEAR(pv->Theta, 1.5 * kPi12Digits, 1e-9);
}

// A colour-band curve over z = x + y on -1..1 with n intervals.
PlotCurve BandedPlane(int n) {
  PlotCurve c;
  c.PlotType = static_cast<uint8_t>(PlotKind::BandedPlot);
  c.X = {static_cast<double>(n), -1, 1};
  c.Y = {static_cast<double>(n), -1, 1, -2, 2, 0.5, 0};
  // X holds the interval count and the limits, then (n + 1)^2 node values with j running fastest.
  for (int i = 0; i <= n; ++i)
    for (int j = 0; j <= n; ++j) c.X.push_back((-1 + 2.0 * i / n) + (-1 + 2.0 * j / n));
  return c;
}

TEST(CrossHairsReadout, BandedZIsThePlaneEverywhere) {
  const PlotCurve c = BandedPlane(10);
  const double pts[][2] = {{0, 0}, {0, 0.37}, {0.41, 0}, {-1, -1}, {1, 1}, {1, -1}, {-0.93, 0.98}, {0.55, -0.26}};
  for (const auto& p : pts) EXPECT_NEAR(BandedZAt(c, p[0], p[1]), p[0] + p[1], 1e-12) << p[0] << "," << p[1];
  // No grid: not set.
  PlotCurve bad = c;
  // That leaves 17 node values where the grid needs 121.
  bad.X.resize(20);
  EXPECT_TRUE(IsNotSet(BandedZAt(bad, 0, 0)));

  PlotTab t = LinearTab(-1, 1, -1, 1);
  t.Curves[0] = c;
  t.Curves[0].MinV = {-1, -1};
  t.Curves[0].MaxV = {1, 1};
  // Pixel 175 is 225 of 300 pixels above V0, so y is 0.5 and Z = 0 + 0.5.
  const CrossHairsReadout r = SetupCrossHairs(t);
  // x = 0 at the middle of the plot.
  const std::string s = CoordInfo(t, r, {300, 175});
  EXPECT_NE(s.find("   Z=0.5"), std::string::npos) << s;
}

TEST(CrossHairsReadout, PropertyPlotAxesCarryTheirLabels) {
  PlotTab t = LinearTab(0, 10, 300, 900);
  t.Curves[0].TableNo = -11;
  const CrossHairsReadout r = SetupCrossHairs(t);
  const std::string s = CoordInfo(t, r, {300, 250});
  EXPECT_EQ(s.substr(0, 2), "s=") << s;
  EXPECT_NE(s.find("   T="), std::string::npos) << s;
  // -73 has no case of its own, so the default label comes back.
  EXPECT_EQ(PropertyAxisLabel(-73, {}).X, "X=");
  EXPECT_EQ(PropertyAxisLabel(-51, {}).YUnits, " ");
}

}  // namespace
}  // namespace zor
