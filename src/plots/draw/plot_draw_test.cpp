#include "plots/draw/plot_draw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include "core/values.h"
#include "plots/draw/plot_pens.h"

namespace zor {
namespace {

using Op = RecordingCanvas::Op;

// A 400 x 300 plot with one curve whose Y axis writes no numbers, so the
// texts recorded are the X scale numbers.
PlotTab SampleTab() {
  PlotTab t;
  t.H0 = 100, t.HMax = 500, t.V0 = 400, t.VMax = 100;
  t.Settings.PlotClipRect = {100, 100, 500, 400};
  t.Settings.AxisSizeNo = {10, 10, 10, 10};
  t.Settings.MajorTickSize = 5;
  t.Settings.MinorTickSize = 3;
  PlotCurve c;
  c.NPts = 2;
  c.X = {0, 10};
  c.Y = {0, 10};
  c.MinV = {0, 0};
  c.MaxV = {10, 10};
  c.Style = {3, 2};
  c.PlotDigits = {3, 3};
  c.LineNo = 1;
  c.SymbolShowEvery = 1;
  c.PlotNo = 1;
  t.Curves.push_back(c);
  return t;
}

std::vector<std::string> Draw(PlotTab& t, RecordingCanvas& rc, const PlotDrawOptions& o = {}) {
  DrawPlot(t, rc, o);
  return rc.Texts();
}

using Labels = std::vector<std::string>;

TEST(PlotAxes, LinearTicksAndStoredInterval) {
  struct Case {
    double lo, hi, interval;
    Labels labels;
    double storedInterval;
  } cases[] = {
      {0, 10, 0, {"0", "2", "4", "6", "8", "10"}, 2},
      {0.3, 10.3, 1, {"0.3", "1.3", "2.3", "3.3", "4.3", "5.3", "6.3", "7.3", "8.3", "9.3", "10.3"}, 1},
      {0.25, 9.9, 1, {"1", "2", "3", "4", "5", "6", "7", "8", "9"}, 1},
      {-1, 1, 0.2, {"-1", "-0.8", "-0.6", "-0.4", "-0.2", "0", "0.2", "0.4", "0.6", "0.8", "1"}, 0.2},
  };
  for (const Case& k : cases) {
    PlotTab t = SampleTab();
    t.Curves[0].MinV[0] = k.lo, t.Curves[0].MaxV[0] = k.hi, t.Curves[0].Interval[0] = k.interval;
    RecordingCanvas rc;
    EXPECT_EQ(Draw(t, rc), k.labels) << k.lo << ".." << k.hi;
    EXPECT_DOUBLE_EQ(t.Curves[0].Interval[0], k.storedInterval);
  }
}

TEST(PlotAxes, EmptyRangeEndsAndBadValuesDoNotHang) {
  PlotTab t = SampleTab();
  t.Curves[0].MinV = {5, 5};
  t.Curves[0].MaxV = {5, 5};
  RecordingCanvas rc;
  const PlotDrawResult r = DrawPlot(t, rc, {});
  EXPECT_EQ(r.EmptyAxes, 2);
  EXPECT_TRUE(rc.Texts().empty());

  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  PlotTab b = SampleTab();
  b.Curves[0].MinV = {0, nan};
  b.Curves[0].MaxV = {inf, 1};
  b.Curves[0].Interval = {1e-300, 0};
  b.Curves[0].NPts = 500;  // beyond its arrays
  b.Curves[0].Y = {nan, inf};
  b.Curves[0].SymbolNo = 3;
  b.Curves[0].DoSpline = 1;
  RecordingCanvas rb;
  DrawPlot(b, rb, {});
  for (const auto& it : rb.items)
    for (CanvasPoint p : it.pts) EXPECT_LE(std::abs(p.x) + std::abs(p.y), 2 * kPixelLimit);
}

std::vector<int> LowerTickColumns(const RecordingCanvas& rc, const PlotTab& t) {
  std::vector<int> xs;
  for (const auto* it : rc.Of(Op::Line))
    if (it->pts[0].y == t.V0 && it->pts[1].y == t.V0 - 5 && it->pts[0].x == it->pts[1].x) xs.push_back(it->pts[0].x);
  return xs;
}

TEST(PlotAxes, LogarithmicTicksAndLabels) {
  PlotTab t = SampleTab();
  PlotCurve& c = t.Curves[0];
  c.LogLinear[0] = 1;
  c.MinV[0] = 1, c.MaxV[0] = 1000;
  RecordingCanvas plain;
  EXPECT_EQ(Draw(t, plain), (Labels{"1", "10", "100", "1000"}));
  EXPECT_EQ(LowerTickColumns(plain, t).size(), 4u);

  t.Curves[0].Ticksat239[0] = 1;
  RecordingCanvas dense;
  EXPECT_EQ(Draw(t, dense), (Labels{"1", "10", "100", "1000"}));
  EXPECT_EQ(LowerTickColumns(dense, t).size(), 28u);  // 1, then 2..10 in each of three decades

  PlotTab one = SampleTab();
  one.Curves[0].LogLinear[0] = 1;
  one.Curves[0].Ticksat239[0] = 1;
  one.Curves[0].MinV[0] = 2, one.Curves[0].MaxV[0] = 30;
  RecordingCanvas rc;
  EXPECT_EQ(Draw(one, rc), (Labels{"2", "5", "10", "20", "30"}));
  EXPECT_EQ(LowerTickColumns(rc, one).size(), 11u);
}

// A log axis writes its decades as powers of ten however far they lie from
// 1 (never "0"), and decades too close to tick each are ticked every few
// decades, apart, never run together into a bar along the frame.
TEST(PlotAxes, LogDecadesFarFromOneKeepTheirValues) {
  struct Case {
    double lo, hi;
    int firstExponent;
  } cases[] = {{1e-24, 1e3, -24}, {1e-300, 1e270, -300}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.lo);
    PlotTab t = SampleTab();
    PlotCurve& c = t.Curves[0];
    c.LogLinear[0] = 1;
    c.MinV[0] = k.lo, c.MaxV[0] = k.hi;
    RecordingCanvas rc;
    const Labels got = Draw(t, rc);
    std::string all;
    for (const std::string& s : got) all += s + " ";
    EXPECT_EQ(std::count(got.begin(), got.end(), "0"), 0) << all;
    // The first decade is written with its exponent, and so are decades
    // beyond it (where no number before them is in the way).
    EXPECT_NE(std::find(got.begin(), got.end(), std::to_string(k.firstExponent)), got.end()) << all;
    EXPECT_GE(std::count(got.begin(), got.end(), "10"), 3) << all;
    std::vector<int> ticks = LowerTickColumns(rc, t);
    std::sort(ticks.begin(), ticks.end());
    ASSERT_GE(ticks.size(), 3u);
    for (size_t i = 1; i < ticks.size(); ++i) EXPECT_GE(ticks[i] - ticks[i - 1], 4) << ticks[i];
  }
  // The window's Y axis: 10^(3x) for x from -8 to 1.
  PlotTab t = SampleTab();
  PlotCurve& c = t.Curves[0];
  c.Style = {2, 3};  // numbers on Y only
  c.LogLinear[1] = 1;
  c.MinV[1] = 1e-24, c.MaxV[1] = 1e3;
  RecordingCanvas rc;
  const Labels got = Draw(t, rc);
  EXPECT_EQ(std::count(got.begin(), got.end(), "0"), 0);
  EXPECT_NE(std::find(got.begin(), got.end(), "-24"), got.end());
}

// Decades too close for their numbers leave some out: no number on a Y axis
// overlaps the one before it, and the ends of the axis keep theirs.
TEST(PlotAxes, CrowdedLogYNumbersDoNotOverlap) {
  PlotTab t = SampleTab();
  t.V0 = 200;
  t.Settings.PlotClipRect = {100, 100, 500, 200};
  t.Settings.AxisSizeNo = {20, 20, 20, 20};
  PlotCurve& c = t.Curves[0];
  c.Style = {2, 3};  // numbers on Y only
  c.LogLinear[1] = 1;
  c.MinV[1] = 1e-9, c.MaxV[1] = 1e9;
  RecordingCanvas rc;
  DrawPlot(t, rc, {});
  // The rows written (a number in the power form is several texts).
  std::vector<int> rows;
  std::string all;
  for (const auto* it : rc.Of(Op::Text)) {
    all += it->text + "@" + std::to_string(it->pts[0].y) + " ";
    if (rows.empty() || std::abs(it->pts[0].y - rows.back()) > 3) rows.push_back(it->pts[0].y);
  }
  ASSERT_GE(rows.size(), 3u) << all;
  CanvasFont f = rc.Font();
  f.size = 20;
  rc.SetFont(f);
  const int height = rc.TextHeight("Ag");
  for (size_t i = 1; i < rows.size(); ++i) EXPECT_GE(std::abs(rows[i] - rows[i - 1]), height) << all;
}

TEST(PlotAxes, ExponentLabels) {
  PlotTab t = SampleTab();
  PlotCurve& c = t.Curves[0];
  c.Style[0] = 0;  // exponential
  c.PlotDigits[0] = 1;
  c.MinV[0] = 0, c.MaxV[0] = 3e5, c.Interval[0] = 1.5e5;
  RecordingCanvas rc;
  EXPECT_EQ(Draw(t, rc), (Labels{"0.0", "1.5", "x", "10", "5", "3.0", "x", "10", "5"}));

  PlotTab lg = SampleTab();
  lg.Curves[0].LogLinear[0] = 1;
  lg.Curves[0].Style[0] = 0;
  lg.Curves[0].PlotDigits[0] = 0;
  lg.Curves[0].MinV[0] = 1, lg.Curves[0].MaxV[0] = 1000;
  RecordingCanvas rl;
  const Labels got = Draw(lg, rl);
  ASSERT_GE(got.size(), 2u);
  EXPECT_EQ(Labels(got.end() - 2, got.end()), (Labels{"10", "3"}));
  EXPECT_EQ(std::count(got.begin(), got.end(), "x"), 0);
  // Ends between decades keep the times sign between the number and its power.
  PlotTab ends = lg;
  ends.Curves[0].MinV[0] = 2, ends.Curves[0].MaxV[0] = 5000;
  RecordingCanvas re;
  const Labels endLabels = Draw(ends, re);
  ASSERT_GE(endLabels.size(), 4u);
  EXPECT_EQ(Labels(endLabels.end() - 4, endLabels.end()), (Labels{"5", "x", "10", "3"}));

  PlotTab one = SampleTab();
  one.Curves[0].Style[0] = 0;
  one.Curves[0].PlotDigits[0] = 1;
  one.Curves[0].MinV[0] = 2.5, one.Curves[0].MaxV[0] = 7.5, one.Curves[0].Interval[0] = 2.5;
  RecordingCanvas r1;
  EXPECT_EQ(Draw(one, r1), (Labels{"2.5", "5.0", "7.5"}));
}

// The left Y axis title stands left of the widest scale number, whatever
// place it was given; a title already clear of the numbers stays where it is.
TEST(PlotAxes, YAxisTitleStaysLeftOfTheWidestNumber) {
  for (int left : {80, 20}) {
    PlotTab t = SampleTab();
    t.Curves[0].Style = {2, 3};  // numbers on Y only
    t.Curves[0].MinV[1] = 0, t.Curves[0].MaxV[1] = 25000, t.Curves[0].Interval[1] = 5000;
    PlotText title;
    title.theText = "W_net [kW] (predicted)";
    title.Orientation = 1;
    title.IsAxisTitle = 2;
    title.SizeNo = 12;
    title.theRect = {static_cast<int16_t>(left), 150, 999, 999};
    t.Texts.push_back(title);
    RecordingCanvas rc;
    DrawPlot(t, rc, {});
    int numbersLeft = 1 << 30;
    for (const auto* it : rc.Of(Op::Text))
      if (it->text.find_first_not_of("0123456789") == std::string::npos) numbersLeft = std::min(numbersLeft, it->pts[0].x);
    ASSERT_LT(numbersLeft, 100);
    const PlotText& drawn = t.Texts.back();
    EXPECT_LT(drawn.theRect.Right, numbersLeft) << "title placed at " << left;
    if (left == 20) {
      EXPECT_EQ(drawn.theRect.Left, 20);
    }
    // Drawn again (the next paint, a print), it keeps its place.
    const SmallRect kept = drawn.theRect;
    RecordingCanvas again;
    DrawPlot(t, again, {});
    EXPECT_EQ(t.Texts.back().theRect, kept);
  }
  // In a picture at a high resolution the numbers are wide: the title moves
  // as far left as they need, past the plot's left edge (the picture grows to
  // hold it), where the window stops it at its edge.
  for (bool exporting : {true, false}) {
    PlotTab t = SampleTab();
    t.Curves[0].Style = {2, 3};
    t.Curves[0].MinV[1] = 0, t.Curves[0].MaxV[1] = 25000, t.Curves[0].Interval[1] = 5000;
    PlotText title;
    title.theText = "T [C]";
    title.Orientation = 1, title.IsAxisTitle = 2, title.SizeNo = 12;
    title.theRect = {20, 150, 999, 999};
    t.Texts.push_back(title);
    PlotDrawOptions o;
    o.Context.PlotScale = 4;
    o.Context.Exporting = exporting;
    RecordingCanvas rc;
    DrawPlot(t, rc, o);
    int numbersLeft = 1 << 30;
    for (const auto* it : rc.Of(Op::Text))
      if (it->text.find_first_not_of("0123456789") == std::string::npos) numbersLeft = std::min(numbersLeft, it->pts[0].x);
    const SmallRect& r = t.Texts.back().theRect;
    if (exporting) {
      EXPECT_LT(r.Right, numbersLeft);
      EXPECT_LT(r.Left, 0);
      std::vector<int> titleAt;
      for (const auto* it : rc.Of(Op::Text))
        if (it->text == "T [C]") titleAt.push_back(it->pts[0].x);
      ASSERT_FALSE(titleAt.empty());
      EXPECT_LT(titleAt.front(), numbersLeft);
    } else {
      EXPECT_EQ(r.Left, 0);
    }
  }
}

// The lower X axis title stands below the axis's numbers, whatever place it
// was given; a title already clear of them stays where it is.
TEST(PlotAxes, XAxisTitleStaysBelowTheNumbers) {
  for (int top : {402, 470}) {
    PlotTab t = SampleTab();
    t.Curves[0].Style = {3, 2};  // numbers on X only
    PlotText title;
    title.theText = "T [C]";
    title.IsAxisTitle = 1;
    title.SizeNo = 12;
    title.theRect = {250, static_cast<int16_t>(top), 999, 999};
    t.Texts.push_back(title);
    RecordingCanvas rc;
    DrawPlot(t, rc, {});
    int numbersBottom = 0;
    for (const auto* it : rc.Of(Op::Text))
      if (it->text.find_first_not_of("0123456789") == std::string::npos)
        numbersBottom = std::max(numbersBottom, it->pts[0].y + PixelRound(it->font.size * it->font.scale));
    ASSERT_GT(numbersBottom, 400);
    const PlotText& drawn = t.Texts.back();
    EXPECT_GE(drawn.theRect.Top, numbersBottom) << "title placed at " << top;
    if (top == 470) EXPECT_EQ(drawn.theRect.Top, 470);
    // The title is drawn where it now stands.
    bool seen = false;
    for (const auto* it : rc.Of(Op::Text))
      if (it->text.find("T") != std::string::npos) seen = seen || it->pts[0].y >= numbersBottom;
    EXPECT_TRUE(seen);
  }
}

TEST(PlotAxes, ScaleAxisByWritesScaledNumbersAndNote) {
  PlotTab t = SampleTab();
  t.Curves[0].Style = {2, 3};  // numbers on Y only
  t.Curves[0].MinV[1] = 0, t.Curves[0].MaxV[1] = 3000, t.Curves[0].Interval[1] = 1500;
  t.Settings.ScaleAxisBy[2] = 3;
  RecordingCanvas rc;
  const PlotDrawResult r = DrawPlot(t, rc, {});
  const Labels got = rc.Texts();
  EXPECT_EQ(got, (Labels{"x", " ", "1", "0", "3", "0", "1.5", "3"}));
  EXPECT_FALSE(r.ForceRedraw);

  PlotTab high = t;
  high.VMax = 30, high.Settings.PlotClipRect.Top = 30;
  RecordingCanvas rh;
  EXPECT_TRUE(DrawPlot(high, rh, {}).ForceRedraw);
  EXPECT_EQ(high.VMax, 40);
}

TEST(PlotAxes, ScaleNoteClearsTheUpperAxisNumbers) {
  PlotTab t = SampleTab();
  t.Curves[0].Style = {3, 3};
  t.Curves[0].MinV[1] = 0, t.Curves[0].MaxV[1] = 3000, t.Curves[0].Interval[1] = 1500;
  t.Settings.ScaleAxisBy[2] = 3;
  PlotCurve upper = t.Curves[0];
  upper.XScale = 2, upper.Style = {3, 3}, upper.PlotNo = 2;
  t.Curves.push_back(upper);
  RecordingCanvas rc;
  DrawPlot(t, rc, {});
  int noteBottom = -1, upperTop = 100000;
  for (const auto* it : rc.Of(RecordingCanvas::Op::Text)) {
    const int y = it->pts[0].y;
    if (it->text == "x") noteBottom = y + static_cast<int>(it->font.size * it->font.scale);
    else if (y < t.VMax && it->text != " " && it->text != "1" && it->text != "0" && it->text != "3")
      upperTop = std::min(upperTop, y);
  }
  ASSERT_GE(noteBottom, 0);
  ASSERT_LT(upperTop, 100000);
  EXPECT_LE(noteBottom, upperTop);
}

TEST(PlotAxes, ReversedAxisThinsFromTheRightAndMinorGridLines) {
  PlotTab t = SampleTab();
  t.Settings.ReverseScale[1] = true;
  t.Curves[0].Interval[0] = 0.25;  // 10 pixels apart: labels overlap
  RecordingCanvas rc;
  const Labels got = Draw(t, rc);
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got.front(), "0");
  EXPECT_LT(got.size(), 41u);
  EXPECT_GT(got.size(), 5u);
  const auto texts = rc.Of(Op::Text);
  for (size_t i = 1; i < texts.size(); ++i) EXPECT_LT(texts[i]->pts[0].x, texts[i - 1]->pts[0].x);

  PlotTab g = SampleTab();
  g.Curves[0].Interval[0] = 5;
  g.Curves[0].MinorTicks[0] = -4;
  RecordingCanvas rg;
  Draw(g, rg);
  int grid = 0;
  for (const auto* it : rg.Of(Op::Line)) grid += it->pen.mode == PenMode::Mask;
  EXPECT_EQ(grid, 8);
}

// ---- Curves ----

TEST(PlotCurves, MovingAverageWeights) {
  PlotTab t = SampleTab();
  PlotCurve& c = t.Curves[0];
  c.NPts = 3, c.X = {0, 5, 10}, c.Y = {0, 3, 0}, c.DoSpline = 3;
  RecordingCanvas rc;
  Draw(t, rc);
  const auto lines = rc.Of(Op::Line);
  // (0 x 1/2 + 3 + 0 x 1/2) / 2 = 1.5 -> row 400 - 45.
  bool found = false;
  for (const auto* l : lines)
    if (l->pts[0] == CanvasPoint{100, 400} && l->pts[1] == CanvasPoint{300, 355}) found = true;
  EXPECT_TRUE(found);
}

TEST(PlotCurves, PointsALogScaleCannotShowAreLeftOut) {
  // Y on a log axis: points 1 and 3 (-5 and 0) have no place on it. Only the
  // segments between two shown points may be drawn, and only those points get
  // symbols; a moving average and a spline leave them out the same way.
  struct Case {
    int doSpline;
    size_t segments;
  } cases[] = {{0, 1}, {3, 1}, {1, 0}};
  for (const Case& k : cases) {
    PlotTab t = SampleTab();
    PlotCurve& c = t.Curves[0];
    c.NPts = 6, c.X = {0, 2, 4, 6, 8, 10}, c.Y = {1, -5, 10, 0, 100, 1000};
    c.LogLinear[1] = 1, c.MinV[1] = 0.1, c.MaxV[1] = 1000;
    c.SymbolNo = 1, c.SymbolSize = 4, c.DoSpline = k.doSpline;
    RecordingCanvas rc;
    Draw(t, rc);
    std::set<int> columns;
    for (double x : c.X) columns.insert(MapToPixel(t, c, 1, x));
    size_t segments = 0;  // lines from one point's column to another's
    for (const auto* l : rc.Of(Op::Line)) {
      for (CanvasPoint p : l->pts) EXPECT_LE(p.y, t.V0) << k.doSpline << ": a line runs below the plot";
      segments += l->pts[0].x != l->pts[1].x && columns.count(l->pts[0].x) && columns.count(l->pts[1].x);
    }
    EXPECT_EQ(segments, k.segments) << k.doSpline;
    for (const auto* p : rc.Of(Op::Polyline))
      for (CanvasPoint q : p->pts) EXPECT_LE(q.y, t.V0) << k.doSpline;
    EXPECT_EQ(rc.Of(Op::Ellipse).size(), 4u) << k.doSpline;
    for (const auto* e : rc.Of(Op::Ellipse)) EXPECT_LT(e->pts[1].y, t.V0) << k.doSpline;
  }
}

TEST(PlotCurves, PolynomialAndSplineSmoothing) {
  PlotTab t = SampleTab();
  PlotCurve& c = t.Curves[0];
  c.NPts = 4, c.X = {0, 2, 4, 10}, c.Y = {1, 1, 3, 3}, c.DoSpline = 255;
  RecordingCanvas rc;
  Draw(t, rc);
  const auto polys = rc.Of(Op::Polyline);
  const auto curve = std::find_if(polys.begin(), polys.end(), [](auto* p) { return p->pts.size() == 200; });
  ASSERT_NE(curve, polys.end());
  // Least-squares line y = 8/7 + 3/14 x: 1.143 at x 0 and 3.286 at x 10.
  EXPECT_EQ((*curve)->pts.front(), (CanvasPoint{100, 366}));
  EXPECT_EQ((*curve)->pts.back(), (CanvasPoint{500, 301}));

  PlotTab many = SampleTab();
  PlotCurve& m = many.Curves[0];
  m.NPts = 1000;
  m.X.clear(), m.Y.clear();
  for (int i = 999; i >= 0; --i) m.X.push_back(i / 99.9), m.Y.push_back(5 + 4 * std::sin(i / 99.9));
  m.DoSpline = 1;
  RecordingCanvas rm;
  Draw(many, rm);
  EXPECT_EQ(m.DoSpline, 1);
  const auto mp = rm.Of(Op::Polyline);
  EXPECT_TRUE(std::any_of(mp.begin(), mp.end(), [](auto* p) { return p->pts.size() == 200 && p->pts[0].x <= 101; }));

  PlotTab bad = SampleTab();
  bad.Curves[0].NPts = 3, bad.Curves[0].X = {1, 1, 2}, bad.Curves[0].Y = {1, 2, 3};
  bad.Curves[0].DoSpline = 1, bad.Curves[0].CanSmooth = 1;
  RecordingCanvas rb;
  Draw(bad, rb);
  EXPECT_EQ(bad.Curves[0].DoSpline, 0);
  EXPECT_EQ(bad.Curves[0].CanSmooth, 0);
}

TEST(PlotCurves, SideBySideBars) {
  PlotTab t = SampleTab();
  PlotCurve c = t.Curves[0];
  c.NPts = 5, c.X = {0, 1, 2, 3, 4}, c.Y = {1, 2, 3, 4, 5};
  c.MaxV[0] = 4, c.SymbolNo = 16, c.SymbolSize = 8, c.LineNo = 0;
  t.Curves = {c, c};
  t.Curves[1].PlotNo = 2;
  t.Settings.SidebySideBars = true;
  RecordingCanvas rc;
  Draw(t, rc);
  EXPECT_EQ(t.Curves[0].BarOffset, -20);
  EXPECT_EQ(t.Curves[1].BarOffset, 20);
  EXPECT_EQ(t.Settings.MajorTickSize, 0);
  const auto bars = rc.Of(Op::Polygon);
  // The first curve's bar at x = 0 and the second's at x = 4 lie outside the plot.
  ASSERT_EQ(bars.size(), 8u);
  EXPECT_EQ(bars[0]->pts[0].x, 200 - 20 - 18);
  EXPECT_EQ(bars[0]->pts[1].x, 200 - 20 + 18);
  EXPECT_EQ(bars[4]->pts[0].x, 100 + 20 - 18);
}

TEST(PlotCurves, UnsetErrorBarDrawsCapsAndCopiesDropOutsideSegments) {
  PlotTab t = SampleTab();
  PlotCurve& c = t.Curves[0];
  c.NPts = 1, c.X = {5}, c.Y = {5};
  c.DoUncertainty[1] = true;
  c.Uncertainty[1] = std::vector<double>{kNotSet};
  RecordingCanvas rc;
  Draw(t, rc);
  int caps = 0, bar = 0;
  for (const auto* l : rc.Of(Op::Line)) {
    if (l->pts[0] == CanvasPoint{300, 250} && l->pts[1] == CanvasPoint{300, 250}) ++bar;
    if (l->pts[0] == CanvasPoint{297, 250} && l->pts[1] == CanvasPoint{304, 250}) ++caps;
  }
  EXPECT_EQ(bar, 1);
  EXPECT_EQ(caps, 2);

  PlotTab s = SampleTab();
  CanvasPoint a{50, 50}, b{600, 450};
  EXPECT_FALSE(ClipSegment(s, {100, 100, 500, 400}, a, b));
  CanvasPoint p{300, 250}, q{600, 250};
  ASSERT_TRUE(ClipSegment(s, {100, 100, 500, 400}, p, q));
  EXPECT_EQ(q, (CanvasPoint{500, 250}));
}

// ---- Pens and symbols ----

TEST(PlotPens, WidthsAndSymbolSizes) {
  EXPECT_EQ(BasePenWidth(1), 1);
  EXPECT_EQ(ThickPenWidth(1), 2);
  EXPECT_EQ(BasePenWidth(6.25), 5);
  EXPECT_EQ(ThickPenWidth(6.25), 11);
  EXPECT_EQ(SymbolHalfSize(7, 1), 3);
  EXPECT_EQ(SymbolHalfSize(7, 6.25), 19);
  EXPECT_EQ(WrapSymbolNumber(22), 1);
  EXPECT_EQ(WrapSymbolNumber(43), 1);
  EXPECT_EQ(WrapSymbolNumber(99), 99);
  EXPECT_EQ(SafeRound(2.5), 2);
  EXPECT_EQ(SafeRound(3.5), 4);
  EXPECT_EQ(SafeRound(1e12), kPixelLimit);
  EXPECT_EQ(SafeRound(std::nan("")), 0);

  DrawContext ctx;
  RecordingCanvas rc;
  const CanvasRect plot{0, 0, 400, 300};
  DrawPlotSymbol(ctx, rc, 50, 50, 22, 1, 7, 1, plot, 0);
  ASSERT_EQ(rc.Of(Op::Ellipse).size(), 1u);
  EXPECT_EQ(rc.Of(Op::Ellipse)[0]->pts[0], (CanvasPoint{47, 48}));
  DrawPlotSymbol(ctx, rc, 50, 50, 16, 1, -4, 3, plot, 500);
  const auto bar = rc.Of(Op::Polygon).back();
  EXPECT_EQ(bar->pts[0], (CanvasPoint{46, 50}));
  EXPECT_EQ(bar->pts[2], (CanvasPoint{54, 300}));  // base clamped to the plot

  DrawContext bw;
  bw.Exporting = true, bw.CopyInColor = false;
  RecordingCanvas rb;
  SetPlotPen(bw, rb, 1, 2);
  EXPECT_EQ(rb.Pen().rgb, 0u);
}

// Columns inked along y = 0.
std::set<int> InkedColumns(const RecordingCanvas& rc) {
  std::set<int> xs;
  for (const auto* l : rc.Of(Op::Line))
    for (int x = std::min(l->pts[0].x, l->pts[1].x); x < std::max(l->pts[0].x, l->pts[1].x); ++x) xs.insert(x);
  return xs;
}

TEST(PlotPens, DashPatternRunsOnAcrossSegments) {
  for (PenKind kind : {PenKind::Dot, PenKind::Dash, PenKind::DashDot}) {
    DrawContext ctx;
    RecordingCanvas one, parts;
    CanvasPen pen;
    pen.kind = kind;
    one.SetPen(pen);
    parts.SetPen(pen);
    DashState s1;
    DrawDottedLine(ctx, one, {0, 0}, {100, 0}, s1);
    DashState s2;
    int x = 0;
    for (int step : {7, 13, 1, 29, 50}) {
      DrawDottedLine(ctx, parts, {x, 0}, {x + step, 0}, s2);
      x += step;
    }
    EXPECT_EQ(InkedColumns(one), InkedColumns(parts));
    EXPECT_EQ(parts.Pen().kind, kind);
  }
}

}  // namespace
}  // namespace zor
