/*
 * Checks banded and polar plots by drawing a small PlotTab into a RecordingCanvas and reading back
 * the polygons, colours and texts it recorded. The banded cases share a helper that builds their
 * tab and spoil or flatten single entries of it before DrawPlot runs; the polar cases fill a tab
 * by hand. Expected pixels follow from the plot rectangle, so the two must be changed together. A
 * draw can also write to the tab, which the radius title case uses by drawing one tab twice.
 */
#include "plots/draw/plot_special.h"

#include <gtest/gtest.h>

#include <cmath>

#include "plots/draw/plot_draw.h"

namespace zor {
namespace {

using Op = RecordingCanvas::Op;

// A banded plot over a 2 x 2 grid of Z = 10 (i + j) with the given levels.
PlotTab BandedTab(double lmin, double lmax, double dl, double scheme) {
  PlotTab t;
  t.H0 = 100, t.HMax = 500, t.V0 = 400, t.VMax = 100;
  t.Settings.PlotClipRect = {100, 100, 500, 400};
  t.Settings.AxisSizeNo = {10, 10, 10, 10};
  t.Settings.BandedLegend = true;
  PlotCurve c;
  c.PlotType = static_cast<uint8_t>(PlotKind::BandedPlot);
  c.LineNo = 1;
  // X opens with a count, a start and an end, and the heights begin at X[3]. A count of 2 cells
  // means 3 points a side, so 3 * 3 = 9 heights follow, from 0 up to 40.
  c.X = {2, 0, 10};
  for (int i = 0; i <= 2; ++i)
    for (int j = 0; j <= 2; ++j) c.X.push_back(10.0 * (i + j));
  c.Y = {2, 0, 10, lmin, lmax, dl, scheme, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  c.NPts = static_cast<int16_t>(c.X.size());
  c.MinV = {0, 0}, c.MaxV = {10, 10};
  c.Style = {2, 2};  // no axis numbers
  t.Curves.push_back(c);
  return t;
}

std::vector<const RecordingCanvas::Item*> LegendBoxes(const RecordingCanvas& rc) {
  std::vector<const RecordingCanvas::Item*> out;
  for (const auto* p : rc.Of(Op::Polygon))
    if (p->pts[0].x == 520 && p->pts[1].x == 540) out.push_back(p);
  return out;
}

TEST(BandedPlots, LegendBoxesLabelsAndColours) {
  PlotTab t = BandedTab(0, 100, 20, 1);
  RecordingCanvas rc;
  DrawPlot(t, rc, {});
  // Levels 0 to 100 in steps of 20 make 5 bands. The 2 further boxes are for heights outside the
  // levels, and the 6 labels name the limits between the boxes.
  EXPECT_EQ(LegendBoxes(rc).size(), 7u);
  EXPECT_EQ(rc.Texts(), (std::vector<std::string>{"100", "80", "60", "40", "20", "0"}));
  EXPECT_EQ(BandCount(0, 100, 20), 5);
  DrawContext ctx;
  EXPECT_EQ(BandColor(ctx, 3, 5, true), 0xCCFF00u);   // 204, 255, 0
  EXPECT_EQ(BandColor(ctx, 3, 5, false), 0x990066u);  // 153, 0, 102
  EXPECT_EQ(BandColorRamp(0, true), 0x0000FFu);
  EXPECT_EQ(BandColorRamp(255, true), 0xFF0000u);
}

TEST(BandedPlots, LegendLevelsCarryNoResidue) {
  PlotTab t = BandedTab(-40, 60, 10, 1);
  RecordingCanvas rc;
  DrawPlot(t, rc, {});
  EXPECT_EQ(rc.Texts(), (std::vector<std::string>{"60", "50", "40", "30", "20", "10", "0", "-10", "-20", "-30", "-40"}));
}

TEST(BandedPlots, WholeTrianglesBelowAndAtTheLevels) {
  struct Case {
    double lmin, lmax;
    uint32_t rgb;
  } cases[] = {{50, 100, 0x0000FF}, {-100, -50, 0xFF0000}, {-40, 0, 0xFF0000}};
  // Heights of 0 under levels from 50 give the blue end of the ramp, and heights of 10 over levels
  // up to -50 the red end. Heights of 0 with Lmax = 0 show that a height equal to the top level
  // counts as above it.
  for (const Case& k : cases) {
    PlotTab t = BandedTab(k.lmin, k.lmax, (k.lmax - k.lmin) / 5, 1);
    // Flatten the grid to Z = 0 ... 0 below 50, or to exactly Lmax.
    for (size_t e = 3; e < t.Curves[0].X.size(); ++e) t.Curves[0].X[e] = k.lmax == 0 ? 0 : (k.lmin > 0 ? 0 : 10);
    t.Settings.BandedLegend = false;
    RecordingCanvas rc;
    DrawPlot(t, rc, {});
    const auto polys = rc.Of(Op::Polygon);
    ASSERT_EQ(polys.size(), 8u) << k.lmin;  // two triangles in each of four cells
    for (const auto* p : polys) EXPECT_EQ(p->brush.rgb, k.rgb) << k.lmin;
  }
}

TEST(BandedPlots, BadGridsDrawNothing) {
  for (int variant = 0; variant < 3; ++variant) {
    PlotTab t = BandedTab(0, 100, variant == 0 ? 0 : 20, 1);
    // 50 cells by 2 would need 51 * 3 = 153 heights where 9 are stored.
    if (variant == 1) t.Curves[0].X[0] = 50;   // a grid larger than its arrays
    if (variant == 2) t.Curves[0].Y[0] = std::nan("");
    RecordingCanvas rc;
    DrawPlot(t, rc, {});
    EXPECT_TRUE(rc.Of(Op::Polygon).empty()) << variant;
  }
}

TEST(PolarPlots, AngleLabels) {
  std::vector<std::string> got;
  // Steps of a quarter of pi. The fractions come out in lowest terms, so k = 6 reads "3p/2", and a
  // factor of 1 is left out.
  for (int k = 0; k < 8; ++k) got.push_back(PolarAngleText(k * 3.14159265359 / 4, 8, false));
  EXPECT_EQ(got, (std::vector<std::string>{"0", "p/4", "p/2", "3p/4", "p", "5p/4", "3p/2", "7p/4"}));
  EXPECT_EQ(PolarAngleText(2 * 3.14159265359 / 3, 12, false), "2p/3");
  EXPECT_EQ(PolarAngleText(3.14159265359 / 2, 12, true), "90\xC2\xB0");
}

TEST(PolarPlots, OrientationThreeStartsAtTheTopClockwise) {
  PlotTab t;
  t.H0 = 100, t.HMax = 500, t.VMax = 50, t.V0 = 450;
  t.Settings.PlotClipRect = {100, 50, 500, 450};
  t.Settings.AxisSizeNo = {10, 10, 10, 10};
  PlotCurve c;
  c.PlotType = static_cast<uint8_t>(PlotKind::PolarPlot);
  // With orientation 3 a data angle is 90 less the screen angle: the line at screen angle 180
  // reads 90 - 180 = -90, which is 270.
  c.ZeroLine = {3, 0, 0, 0};
  c.MaxV = {0, 10};
  c.MajorTicks = {4, 2};
  c.GridLines = {true, true};
  // Both radii equal the axis maximum of 10, so the points lie on the outer circle, 200 pixels
  // from its centre at (300, 250).
  c.NPts = 2, c.X = {0, 90}, c.Y = {10, 10};
  c.SymbolNo = 2, c.SymbolSize = 4, c.SymbolShowEvery = 1, c.LineNo = 1;
  t.Curves.push_back(c);
  RecordingCanvas rc;
  DrawPlot(t, rc, {});
  const auto squares = rc.Of(Op::Polygon);
  ASSERT_EQ(squares.size(), 2u);
  EXPECT_EQ(squares[0]->pts[0], (CanvasPoint{300 - 2, 50 - 2}));   // angle 0 at the top
  EXPECT_EQ(squares[1]->pts[0], (CanvasPoint{500 - 2, 250 - 2}));  // 90 degrees to the right
  EXPECT_TRUE(t.Texts.empty());
  const auto texts = rc.Texts();
  // Radial lines at screen angles 0, 90, 180, 270 read the data angles.
  EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + 4),
            (std::vector<std::string>{"90\xC2\xB0", "0\xC2\xB0", "270\xC2\xB0", "180\xC2\xB0"}));
}

TEST(PolarPlots, RadiusTitlePlacedOnce) {
  PlotTab t;
  t.H0 = 100, t.HMax = 500, t.VMax = 50, t.V0 = 450;
  t.Settings.AxisSizeNo = {10, 10, 10, 10};
  PlotCurve c;
  c.PlotType = static_cast<uint8_t>(PlotKind::PolarPlot);
  c.MaxV = {0, 10};
  c.MajorTicks = {4, 4};
  c.Style = {3, 3};
  t.Curves.push_back(c);
  PlotText title;
  title.theText = "radius";
  title.isPolarLabel = true;
  title.SizeNo = 10;
  t.Texts.push_back(title);
  RecordingCanvas rc;
  // The first draw places the title and sets PolarMoved; with the flag set, the second draw leaves
  // the rectangle alone.
  DrawPlot(t, rc, {});
  // Centre 300, radius 200: d = 100 - 15 from the centre along angle 0.
  EXPECT_TRUE(t.Texts[0].PolarMoved);
  EXPECT_EQ(t.Texts[0].theRect.Left, 300 + 85);
  EXPECT_EQ(t.Texts[0].Orientation, 0);
  t.Texts[0].theRect.Left = 10;  // moved by the user: stays
  RecordingCanvas again;
  DrawPlot(t, again, {});
  EXPECT_EQ(t.Texts[0].theRect.Left, 10);
}

TEST(PolarPlots, HostileSettingsDrawWithoutFault) {
  for (int variant = 0; variant < 3; ++variant) {
    PlotTab t;
    t.H0 = 100, t.HMax = 500, t.VMax = 50, t.V0 = 450;
    PlotCurve c;
    c.PlotType = static_cast<uint8_t>(PlotKind::PolarPlot);
    c.MaxV = {0, variant == 0 ? 0.0 : std::nan("")};
    c.MajorTicks = {static_cast<int16_t>(variant == 1 ? -5 : 30000), static_cast<int16_t>(variant == 2 ? 30000 : 0)};
    c.GridLines = {true, true};
    c.NPts = 3, c.X = {0, std::nan(""), 1e308}, c.Y = {1, 2, -1e308};
    c.LineNo = 4, c.SymbolNo = 3, c.SymbolShowEvery = 1;
    t.Curves.push_back(c);
    RecordingCanvas rc;
    DrawPlot(t, rc, {});
    // Converting a NaN or an overflowing double to an int has no defined result, so the recorded x
    // values are held to a bound of 1 << 20 = 1048576 pixels.
    for (const auto& it : rc.items)
      for (CanvasPoint p : it.pts) EXPECT_LE(std::abs(p.x), 1 << 20) << variant;
  }
}

}  // namespace
}  // namespace zor
