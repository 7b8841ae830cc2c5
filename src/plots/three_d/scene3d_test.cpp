#include "plots/three_d/scene3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "plots/three_d/render3d.h"

namespace zor {
namespace {

// A surface of n cells over x 0..10, y 0..5, z 0..100 with height and colour
// fraction (i + j) / 2n at node (i, j).
PlotCurve Surface(int n) {
  PlotCurve c;
  c.PlotType = static_cast<uint8_t>(PlotKind::Plot3D);
  c.YScale = 1;
  c.X.assign(20, 0);
  c.Y.assign(20, 0);
  c.X[0] = c.Y[0] = n;
  c.X[1] = 0, c.X[2] = 10, c.X[3] = 0;
  c.Y[1] = 0, c.Y[2] = 5, c.Y[3] = 100;
  c.X[5] = 3, c.X[6] = 4, c.X[7] = 8;
  c.Y[5] = c.Y[6] = c.Y[7] = 1;
  c.X[8] = c.Y[8] = -1;
  c.X[9] = c.Y[9] = 1;
  for (int i = 0; i <= n; ++i)
    for (int j = 0; j <= n; ++j) {
      c.X.push_back((i + j) / (2.0 * n));
      c.Y.push_back((i + j) / (2.0 * n));
    }
  c.NPts = static_cast<int16_t>(c.X.size());
  c.AxisName = {"X", "Y"};
  c.ContourVarAxisName = c.ContourColorVarName = "Z";
  return c;
}

PlotCurve Points(int m, int plotNo, int every) {
  PlotCurve c;
  c.PlotType = static_cast<uint8_t>(PlotKind::Plot3D);
  c.YScale = 2;
  c.PlotNo = static_cast<int16_t>(plotNo);
  c.SymbolNo = 1;
  c.SymbolSize = 6;
  c.SymbolShowEvery = static_cast<int16_t>(every);
  c.LineNo = 1;
  c.X.assign(20, 0);
  c.Y.assign(20, 0);
  for (int q = 0; q < m; ++q) {
    c.X.push_back(q / 10.0);
    c.Y.push_back(-q / 10.0);
  }
  for (int q = 0; q < m; ++q) c.X.push_back(q / 20.0);
  c.Y.resize(c.X.size(), 0);
  c.NPts = static_cast<int16_t>(20 + 2 * m);
  return c;
}

TEST(Scene3D, SamplingReadsTheNodeUnderThePoint) {
  const PlotCurve c = Surface(50);
  EXPECT_EQ(SampleSurface(c, -1, -1, 500, SurfaceColoring::Gray).node, 20);  // element 21
  const SurfaceSample last = SampleSurface(c, 1, 1, 500, SurfaceColoring::Gray);
  EXPECT_EQ(last.node, 20 + 50 * 51 + 50);
  EXPECT_DOUBLE_EQ(last.z, 1);
  EXPECT_DOUBLE_EQ(SampleSurface(c, -1, -1, 500, SurfaceColoring::Gray).z, -1);
  // Beyond the edges the edge node is read.
  EXPECT_EQ(SampleSurface(c, 3, 3, 500, SurfaceColoring::Gray).node, last.node);
  // A point set and a curve whose arrays are shorter than the grid: out of sight.
  EXPECT_EQ(SampleSurface(Points(5, 1, 1), 0, 0, 500, SurfaceColoring::Gray).z, -100);
  PlotCurve shortArrays = c;
  shortArrays.X.resize(20 + 51 * 51 - 1);
  EXPECT_EQ(SampleSurface(shortArrays, 0, 0, 500, SurfaceColoring::Gray).node, -1);
}

TEST(Scene3D, ColourBarScalesTheColourValue) {
  EXPECT_DOUBLE_EQ(SurfaceColor(0.3, 500, SurfaceColoring::Gray).r, 0.3);
  EXPECT_DOUBLE_EQ(SurfaceColor(0.3, 1000, SurfaceColoring::Gray).g, 0.6);
  const ColorF two = SurfaceColor(0.25, 500, SurfaceColoring::TwoColor);
  EXPECT_DOUBLE_EQ(two.r, 0.25);
  EXPECT_DOUBLE_EQ(two.b, 0.75);
  // Rainbow: high values red, low values blue.
  const ColorF high = SurfaceColor(1, 500, SurfaceColoring::Rainbow), low = SurfaceColor(0, 500, SurfaceColoring::Rainbow);
  EXPECT_DOUBLE_EQ(high.r, 1);
  EXPECT_DOUBLE_EQ(high.b, 0);
  EXPECT_DOUBLE_EQ(low.r, 0);
  EXPECT_DOUBLE_EQ(low.b, 1);
  const ColorF mid = SurfaceColor(0.5, 500, SurfaceColoring::Rainbow);
  EXPECT_DOUBLE_EQ(mid.g, 1);
}

TEST(Scene3D, PointSetsShowEveryNthPointInTheirSet) {
  PlotTab t;
  t.Curves.push_back(Points(10, 5, 3));  // PlotNo 5 counts as 1
  t.Curves.push_back(Points(4, 2, 1));
  t.Curves[1].LineNo = 0;
  const auto sets = BuildPointSets(t);
  ASSERT_TRUE(sets[0].used);
  EXPECT_EQ(sets[0].shown, (std::vector<int>{3, 6, 9}));
  EXPECT_EQ(sets[0].lineNodes.size(), 3u);
  EXPECT_TRUE(sets[0].round);
  EXPECT_EQ(sets[0].pointSize, 6);
  EXPECT_DOUBLE_EQ(sets[0].points[0].z, 2 / 20.0);
  EXPECT_EQ(sets[1].shown.size(), 4u);
  EXPECT_FALSE(sets[1].lines);
  EXPECT_FALSE(sets[2].used);
}

TEST(Scene3D, TrackBarsAndLimitDialogs) {
  EXPECT_DOUBLE_EQ(ScaleOfBar(0), 1);
  EXPECT_DOUBLE_EQ(ScaleOfBar(-10), 0.1);
  EXPECT_DOUBLE_EQ(ScaleOfBar(10), 10);
  EXPECT_EQ(BarOfScale(0.1), -10);
  EXPECT_DOUBLE_EQ(SamplingStep(0), 0.025);
  EXPECT_DOUBLE_EQ(SamplingStep(100), 0.005);
  EXPECT_DOUBLE_EQ(FocalLength(100, true), 100);
  EXPECT_DOUBLE_EQ(FocalLength(100, false), 10);
  EXPECT_DOUBLE_EQ(GridPositionValue(0, 0, 10, false), 5);
  EXPECT_DOUBLE_EQ(GridPositionValue(500, 0, 2, true), 100);
  EXPECT_EQ(GridPositionOfValue(7.5, 0, 10), 250);
  // The scale-limits dialog shows the sampled part of the axis and maps typed
  // limits back to the same sampling range.
  const Range shown = ScaleLimitsShown({-0.5, 0.5}, 0, 10);
  EXPECT_DOUBLE_EQ(shown.min, 2.5);
  EXPECT_DOUBLE_EQ(shown.max, 7.5);
  const Range back = SamplingOfLimits(shown, 0, 10);
  EXPECT_DOUBLE_EQ(back.min, -0.5);
  EXPECT_DOUBLE_EQ(back.max, 0.5);
}

TEST(Scene3D, LegendValuesRunFromTopToBottom) {
  const auto v = LegendValues(0, 100, 500);
  ASSERT_EQ(v.size(), 11u);
  EXPECT_DOUBLE_EQ(v[0], 100);
  EXPECT_NEAR(v[5], 50, 1e-9);
  EXPECT_NEAR(v[10], 0, 1e-9);
  EXPECT_DOUBLE_EQ(LegendValues(0, 100, 1000)[0], 50);
  RecordingCanvas rc;
  Draw3DLegend(rc, Surface(4), 500, SurfaceColoring::Rainbow);
  EXPECT_EQ(rc.Of(RecordingCanvas::Op::Polygon).size(), 11u);
  const auto texts = rc.Texts();
  ASSERT_EQ(texts.size(), 11u);
  EXPECT_EQ(texts.front(), "100");
  EXPECT_EQ(texts.back(), "0");
  // At every output scale the legend's frame stands clear of the view's edge,
  // its bands fill the frame's height one after the other, and each number
  // sits centred on its band, wholly inside the frame, even a wide one.
  for (double scale : {1.0, 3.125, 6.25}) {
    for (int zmax : {100, -123456}) {
      SCOPED_TRACE(testing::Message() << "scale " << scale << ", Zmax " << zmax);
      PlotCurve surface = Surface(4);
      surface.Y[3] = zmax;
      RecordingCanvas big;
      Draw3DLegend(big, surface, 500, SurfaceColoring::Rainbow, scale);
      const auto frames = big.Of(RecordingCanvas::Op::Rectangle);
      const auto numbers = big.Of(RecordingCanvas::Op::Text);
      const auto bands = big.Of(RecordingCanvas::Op::Polygon);
      ASSERT_FALSE(frames.empty());
      ASSERT_EQ(numbers.size(), 11u);
      ASSERT_EQ(bands.size(), 11u);
      const CanvasPoint topLeft = frames.front()->pts[0], bottomRight = frames.front()->pts[1];
      EXPECT_GT(topLeft.x, 0);
      EXPECT_EQ(bands.front()->pts[0].y, topLeft.y);
      EXPECT_EQ(bands.back()->pts[2].y, bottomRight.y);
      const int height = static_cast<int>(std::lround(11 * scale));
      for (size_t k = 0; k < 11; ++k) {
        if (k > 0) {
          EXPECT_EQ(bands[k]->pts[0].y, bands[k - 1]->pts[2].y) << k;
        }
        EXPECT_EQ(bands[k]->pts[0].x, topLeft.x) << k;
        const int bandMiddle = (bands[k]->pts[0].y + bands[k]->pts[2].y) / 2;
        EXPECT_NEAR(numbers[k]->pts[0].y + height / 2, bandMiddle, 1) << k;
        EXPECT_GT(numbers[k]->pts[0].y, topLeft.y) << k;
        EXPECT_LT(numbers[k]->pts[0].y + height, bottomRight.y) << k;
        const int width = static_cast<int>(std::lround(5.5 * scale)) * static_cast<int>(numbers[k]->text.size());
        EXPECT_LT(numbers[k]->pts[0].x + width, bottomRight.x) << k;
      }
    }
  }
}

// The legend stands clear of the text items above it (the axis ranges a new
// plot writes at its top left, placed as the picture's resolution puts them):
// it moves down below any it would cover, and only those.
TEST(Scene3D, LegendStandsBelowTheTextsItWouldCover) {
  for (double scale : {1.0, 3.125, 6.25}) {
    SCOPED_TRACE(testing::Message() << "scale " << scale);
    auto at = [scale](double v) { return static_cast<int16_t>(std::lround(v * scale)); };
    std::vector<PlotText> texts(4);
    const char* words[] = {"x-axis: 1 < x < 5", "y-axis: 1 < y < 5", "z-axis: -3.086E+06 < z < -123457", "far"};
    for (int k = 0; k < 3; ++k) {
      texts[k].theText = words[k];
      texts[k].theRect = {at(40), at(80 + 14 * k), at(300), at(93 + 14 * k)};
    }
    texts[3].theText = words[3];
    texts[3].theRect = {at(600), at(150), at(640), at(163)};  // right of the legend
    RecordingCanvas rc;
    PlotCurve surface = Surface(4);
    surface.Y[3] = -123456;
    Draw3DLegend(rc, surface, 500, SurfaceColoring::Rainbow, scale, &texts);
    const auto frames = rc.Of(RecordingCanvas::Op::Rectangle);
    ASSERT_FALSE(frames.empty());
    const CanvasPoint a = frames.front()->pts[0], b = frames.front()->pts[1];
    for (const PlotText& t : texts) {
      const bool apart = t.theRect.Right < a.x || t.theRect.Left > b.x || t.theRect.Bottom < a.y || t.theRect.Top > b.y;
      EXPECT_TRUE(apart) << t.theText;
    }
    EXPECT_LE(a.y, at(140));  // just below the third text, not further
    // With no text in its way it keeps its place.
    RecordingCanvas alone;
    const std::vector<PlotText> away{texts[3]};
    Draw3DLegend(alone, surface, 500, SurfaceColoring::Rainbow, scale, &away);
    EXPECT_NEAR(alone.Of(RecordingCanvas::Op::Rectangle).front()->pts[0].y, at(100), 1);
  }
}

TEST(Scene3D, CoordinateReadout) {
  PlotCurve c = Surface(10);
  View3DState v;
  v.gridPosition = {0, 0, 0};  // the middle: node (5, 5)
  EXPECT_EQ(Do3DCoordinates(c, v, "caption"), "at X=5 and Y=2.5,   Z=50");
  c.ContourColorVarName = "T";
  c.X[10] = 0;
  c.Y[10] = 10;
  EXPECT_EQ(Do3DCoordinates(c, v, "caption"), "at X=5 and Y=2.5,   Z=50 and  T=5");
  v.gridPosition[0] = 600;  // beyond the grid
  EXPECT_EQ(Do3DCoordinates(c, v, "caption"), "caption");
  v.gridPosition[0] = 0;
  c.X.resize(30);
  EXPECT_EQ(Do3DCoordinates(c, v, "caption"), "caption");
}

TEST(Scene3D, OrbitKeepsTheDistanceToTheTarget) {
  for (const Vec3& p : {kCameraFront, kCameraSide, kCameraTop, kCameraIsometric}) {
    const double d = std::hypot(p.x, p.y, p.z - 1);
    EXPECT_NEAR(d, 8.6, 0.02);
    const Vec3 q = OrbitCamera(p, 20, 30);
    EXPECT_NEAR(std::hypot(q.x, q.y, q.z - 1), d, 1e-9);
  }
  // Turning a quarter round from the front brings the camera to the side.
  const Vec3 side = OrbitCamera({8.6, 0, 1}, 0, -90);
  EXPECT_NEAR(side.x, 0, 1e-9);
  EXPECT_NEAR(side.z, 9.6, 1e-9);
}

TEST(Scene3D, ViewStateRoundTripsThroughTheTab) {
  PlotTab t;
  t.Curves.push_back(Surface(4));
  View3DState v = ViewOfTab(t);
  EXPECT_DOUBLE_EQ(v.camera.z, 8);
  v.gridX = true;
  v.axisNames = true;
  v.coloring = SurfaceColoring::TwoColor;
  v.gridLinesY = true;
  v.colorBar = 800;
  v.camera = kCameraIsometric;
  v.scaling = {2, 1, 0.5};
  v.samplingX = {-0.5, 1};
  const Plot3DView stored = StoredViewOf(v, t);
  PlotList list;
  list.Tabs.push_back(t);
  list.Current = 0;
  list.Freshen(1, &stored);
  const View3DState back = ViewOfTab(list.Tabs[0]);
  EXPECT_TRUE(back.gridX);
  EXPECT_TRUE(back.axisNames);
  EXPECT_FALSE(back.axisScales);
  EXPECT_EQ(back.coloring, SurfaceColoring::TwoColor);
  EXPECT_TRUE(back.gridLinesY);
  EXPECT_FALSE(back.gridLinesX);
  EXPECT_EQ(back.colorBar, 800);
  EXPECT_EQ(back.camera, kCameraIsometric);
  EXPECT_EQ(back.scaling, (Vec3{2, 1, 0.5}));
  EXPECT_DOUBLE_EQ(back.samplingX.min, -0.5);
}

TEST(Render3D, SurfaceAndPointsReachTheCanvas) {
  PlotTab t;
  t.Curves.push_back(Surface(20));
  View3DState v = ViewOfTab(t);
  v.resolution = 0;  // step 0.025: 80 cells a side
  v.axisScales = v.axisNames = true;
  RecordingCanvas rc;
  const CanvasRect vp{0, 0, 600, 400};
  Render3DStats s = RenderScene3D(t, v, rc, vp);
  EXPECT_EQ(s.quads, 80 * 80);
  EXPECT_EQ(s.texts, 9);
  // Every quad lies in the view.
  for (const auto* q : rc.Of(RecordingCanvas::Op::Polygon))
    for (const CanvasPoint& p : q->pts) {
      EXPECT_GE(p.x, 0);
      EXPECT_LE(p.x, 600);
      EXPECT_GE(p.y, 0);
      EXPECT_LE(p.y, 400);
    }

  // Arrays too short for the grid: no surface.
  t.Curves[0].X.resize(100);
  RecordingCanvas empty;
  EXPECT_EQ(RenderScene3D(t, v, empty, vp).quads, 0);

  PlotTab pts;
  pts.Curves.push_back(Points(10, 1, 3));
  RecordingCanvas rp;
  s = RenderScene3D(pts, ViewOfTab(pts), rp, vp);
  EXPECT_EQ(s.quads, 0);
  EXPECT_EQ(s.points, 3);
  EXPECT_EQ(s.lineSegments, 2);
}

// The grid limits shorten the planes' lines along their axis; the number of
// lines stays.
TEST(Render3D, GridLimitsShortenThePlanesLines) {
  PlotTab t;
  t.Curves.push_back(Surface(20));
  View3DState v = ViewOfTab(t);
  v.gridZ = true;
  v.camera = kCameraTop;
  auto gridExtent = [&](const View3DState& view, int& lines) {
    RecordingCanvas rc;
    lines = RenderScene3D(t, view, rc, {0, 0, 600, 400}).gridLines;
    int lo = 1 << 30, hi = -(1 << 30);
    for (const auto* l : rc.Of(RecordingCanvas::Op::Line))
      if (l->pen.rgb == 0x808080)
        for (const CanvasPoint& p : l->pts) {
          lo = std::min(lo, p.x);
          hi = std::max(hi, p.x);
        }
    return hi - lo;
  };
  int fullLines = 0, halfLines = 0;
  const int full = gridExtent(v, fullLines);
  v.gridSpan[0] = {0, 1};
  const int half = gridExtent(v, halfLines);
  EXPECT_EQ(halfLines, fullLines);
  EXPECT_GT(full, 0);
  EXPECT_NEAR(half, full / 2.0, full * 0.05);
}

TEST(Render3D, PerspectiveAndOrthographicAgreeAtTheTarget) {
  View3DState v;
  v.camera = kCameraIsometric;
  const CanvasRect vp{0, 0, 400, 400};
  Camera3D c = CameraOf(v, vp);
  EXPECT_EQ(c.Project({0, 0, 1}), (CanvasPoint{200, 200}));
  v.perspective = true;
  c = CameraOf(v, vp);
  EXPECT_EQ(c.Project({0, 0, 1}), (CanvasPoint{200, 200}));
  // Front view: world x points at the camera, the height runs up the screen.
  v.perspective = false;
  v.camera = kCameraFront;
  c = CameraOf(v, vp);
  const auto up = c.Project(WorldOf({0, 0, 1}, v));
  ASSERT_TRUE(up);
  EXPECT_LT(up->y, 200);
}

}  // namespace
}  // namespace zor

namespace zor {
namespace {

TEST(Render3D, HostileDataDrawsWhatItCanAndNeverFails) {
  PlotTab t;
  t.Curves.push_back(Surface(10));
  PlotCurve& c = t.Curves[0];
  c.X[20 + 5 * 11 + 5] = std::nan("");  // one height not a number
  c.Y[20 + 6 * 11 + 6] = std::numeric_limits<double>::infinity();
  c.X[3] = std::nan("");                 // Z minimum
  View3DState v = ViewOfTab(t);
  v.resolution = 0;
  v.axisScales = v.axisNames = true;
  v.legend = true;
  RecordingCanvas rc;
  const Render3DStats s = DrawPlot3D(t, v, rc, {0, 0, 300, 200}, DrawContext{});
  EXPECT_GT(s.quads, 0);
  EXPECT_LT(s.quads, 80 * 80);  // the quads round the bad node are left out
  EXPECT_EQ(Do3DCoordinates(c, v, "caption").substr(0, 3), "at ");

  // Grid sizes a document cannot hold, and a camera that is not a number.
  PlotTab bad;
  bad.Curves.push_back(Surface(4));
  bad.Curves[0].X[0] = 1e9;
  bad.Curves[0].X[5] = std::nan("");
  View3DState bv = ViewOfTab(bad);
  RecordingCanvas rb;
  EXPECT_EQ(RenderScene3D(bad, bv, rb, {0, 0, 300, 200}).quads, 0);
  EXPECT_EQ(Do3DCoordinates(bad.Curves[0], bv, "caption"), "caption");
  PlotCurve pts = Points(4, 1, 1);
  pts.NPts = 30000;  // more points than the arrays hold
  PlotTab points;
  points.Curves.push_back(pts);
  EXPECT_LE(BuildPointSets(points).at(0).points.size(), 4u);
}

}  // namespace
}  // namespace zor
