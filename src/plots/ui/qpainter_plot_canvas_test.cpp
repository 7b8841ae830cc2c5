// Sample plots drawn through the QPainter canvas into images, saved as
// screenshots for review, with pixel probes of the background and border.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>
#include <cmath>

#include "core/values.h"
#include "plots/draw/plot_draw.h"
#include "plots/ui/qpainter_plot_canvas.h"

namespace zor {
namespace {

PlotCurve BaseCurve(int n, double x0, double x1) {
  PlotCurve c;
  c.NPts = static_cast<int16_t>(n);
  for (int i = 0; i < n; ++i) c.X.push_back(x0 + (x1 - x0) * i / (n - 1));
  c.Y.resize(static_cast<size_t>(n));
  c.MinV = {x0, 0};
  c.MaxV = {x1, 10};
  c.Style = {3, 3};
  c.PlotDigits = {3, 3};
  c.LineNo = 1;
  c.SymbolShowEvery = 1;
  c.SymbolSize = 7;
  c.ColorNo = 1;
  return c;
}

PlotTab BaseTab() {
  PlotTab t;
  t.H0 = 90, t.HMax = 560, t.V0 = 400, t.VMax = 60;
  t.Settings.PlotClipRect = {90, 60, 560, 400};
  t.Settings.AxisSizeNo = {10, 10, 10, 10};
  t.Settings.AxisFontNo = {1, 1, 1, 1};
  t.Settings.MajorTickSize = 6;
  t.Settings.MinorTickSize = 3;
  t.Settings.BorderColorNo = 0;
  t.Settings.GridLineNo = 1;
  t.Settings.GridLineColorNo = 10;
  return t;
}

// A spline through noisy points with error bars, a log right axis and a
// dashed second curve on it, minor grid lines.
PlotTab SplineTab() {
  PlotTab t = BaseTab();
  PlotCurve a = BaseCurve(11, 0, 10);
  for (int i = 0; i < 11; ++i) a.Y[static_cast<size_t>(i)] = 5 + 3 * std::sin(i * 0.6);
  a.DoSpline = 1, a.CanSmooth = 1, a.SymbolNo = 8, a.ColorNo = 2, a.PlotNo = 1;
  a.MinorTicks = {-4, 1};
  a.DoUncertainty[1] = true;
  a.Uncertainty[1] = std::vector<double>(11, 0.6);
  PlotCurve b = BaseCurve(20, 0, 10);
  for (int i = 0; i < 20; ++i) b.Y[static_cast<size_t>(i)] = std::pow(10.0, 0.2 * i / 1.9 + 0.1);
  b.YScale = 2, b.LogLinear = {0, 1}, b.MinV[1] = 1, b.MaxV[1] = 1000, b.Ticksat239 = {0, 1};
  b.LineNo = 4, b.ColorNo = 3, b.SymbolNo = 3, b.SymbolShowEvery = 3, b.PlotNo = 2;
  t.Curves = {a, b};
  auto text = [](const std::string& s, int16_t l, int16_t top, uint8_t orient) {
    PlotText x;
    x.theText = s;
    x.theRect = {l, top, 999, 999};
    x.SizeNo = 12, x.FontNo = 1, x.Orientation = orient;
    return x;
  };
  t.Texts.push_back(text("Heat flux q_wall [W/m\\u2\\n] against \\iT\\i_sat", 150, 20, 0));
  t.Texts.push_back(text("Temperature T_1 [C] at the angle \\sq\\n = 0", 220, 430, 0));
  t.Texts.push_back(text("Pressure P [kPa]", 40, 170, 1));
  t.Texts.back().HoldWidth = 110;
  PlotText legend = text("measured \\fc02 with errors", 400, 340, 0);
  legend.LegendPlotNo = 1, legend.Box = true, legend.Opaque = true, legend.SizeNo = 10;
  t.Texts.push_back(legend);
  PlotText second = text("\\fs08log scale", 400, 360, 0);
  second.LegendPlotNo = 2, second.SizeNo = 10;
  t.Texts.push_back(second);
  return t;
}

PlotTab BarsTab() {
  PlotTab t = BaseTab();
  PlotCurve a = BaseCurve(5, 1, 5);
  a.MinV[0] = 0, a.MaxV[0] = 6, a.Interval[0] = 1;
  a.Y = {3, 5, 7, 4, 6};
  a.SymbolNo = 16, a.SymbolSize = 8, a.LineNo = 0, a.ColorNo = 1, a.PlotNo = 1;
  PlotCurve b = a;
  b.Y = {2, 6, 5, 8, 3};
  b.SymbolNo = 18, b.ColorNo = 2, b.PlotNo = 2;
  t.Curves = {a, b};
  t.Settings.SidebySideBars = true;
  t.Settings.ScaleAxisBy[2] = 0;
  // Drawn objects: an arrow, a rounded box, an ellipse, a filled triangle
  // and a picture that cannot be read (a grey box).
  auto object = [](PlotObjectKind k, SmallRect r, uint32_t line, uint32_t fill, int16_t fillStyle) {
    PlotObject o;
    o.ObjectType = static_cast<uint8_t>(k);
    o.theRect = r, o.LineColor = line, o.FillColor = fill, o.FillStyleNo = fillStyle, o.LineNo = 1;
    return o;
  };
  PlotObject arrow = object(PlotObjectKind::Line, {400, 90, 330, 140}, 0x000080, 0, 0);
  arrow.ArrowHead = 1, arrow.Curvature = 10, arrow.SingleArrow = true, arrow.LineNo = 2;
  t.Objects.push_back(arrow);
  PlotObject box = object(PlotObjectKind::Box, {410, 70, 540, 110}, 0x000000, 0xCCFFFF, 1);
  box.Curvature = 16;
  t.Objects.push_back(box);
  t.Objects.push_back(object(PlotObjectKind::Circle, {120, 80, 200, 120}, 0x008000, 0x00FF00, 3));
  PlotObject tri = object(PlotObjectKind::PolyLine, {}, 0x800080, 0xFFCCFF, 1);
  tri.NPts = 3;
  tri.Points.assign(4000, 0);
  const int xy[6] = {250, 80, 290, 80, 270, 110};
  for (int i = 0; i < 6; ++i) {
    const uint32_t v = static_cast<uint32_t>(xy[i]);
    for (int b = 0; b < 4; ++b) tri.Points[static_cast<size_t>(4 * i + b)] = static_cast<uint8_t>(v >> (8 * b));
  }
  t.Objects.push_back(tri);
  PlotObject pic = object(PlotObjectKind::Meta, {470, 130, 540, 170}, 0, 0, 0);
  pic.Picture = {1, 0, 0, 0, 99};
  t.Objects.push_back(pic);
  return t;
}

// A logarithmic lower X axis with an exponent-style upper X axis of a
// second curve, and a scaled left Y axis with its note.
PlotTab LogAxesTab() {
  PlotTab t = BaseTab();
  PlotCurve a = BaseCurve(30, 1, 1e4);
  for (int i = 0; i < 30; ++i) {
    a.X[static_cast<size_t>(i)] = std::pow(10.0, 4.0 * i / 29);
    a.Y[static_cast<size_t>(i)] = 2000 + 1500 * std::log10(a.X[static_cast<size_t>(i)]);
  }
  a.LogLinear = {1, 0}, a.Ticksat239 = {1, 0}, a.MinV = {1, 0}, a.MaxV = {1e4, 9000}, a.Interval = {0, 1500};
  a.GridLines = {true, true}, a.SymbolNo = 0, a.ColorNo = 1, a.PlotNo = 1, a.LineNo = 3;
  PlotCurve b = BaseCurve(6, 0, 5e5);
  b.Y = {1000, 3000, 4000, 6000, 8500, 7000};
  b.XScale = 2, b.MinV = {0, 0}, b.MaxV = {5e5, 9000}, b.Interval = {1e5, 1500};
  b.Style = {0, 3}, b.PlotDigits = {1, 3};
  b.SymbolNo = 9, b.ColorNo = 5, b.LineNo = 7, b.PlotNo = 2;
  t.Curves = {a, b};
  t.Settings.ScaleAxisBy[2] = 3;
  return t;
}

QImage Render(PlotTab& t, const QString& name) {
  QImage img(640, 480, QImage::Format_RGB32);
  img.fill(QColor(240, 240, 240));
  {
    QPainter p(&img);
    QPainterPlotCanvas canvas(p, true);
    DrawPlot(t, canvas, {});
  }
  const QString dir = ZOR_SCREENSHOT_DIR;
  QDir().mkpath(dir);
  img.save(dir + "/" + name + ".png");
  return img;
}

TEST(PlotCanvasGui, SplineWithErrorBarsAndLogSecondAxis) {
  PlotTab t = SplineTab();
  const QImage img = Render(t, "plot_spline_errorbars");
  EXPECT_EQ(img.pixelColor(95, 65), QColor(Qt::white));  // inside the plot, in a corner
  EXPECT_EQ(img.pixelColor(t.H0, 230), QColor(Qt::black));  // the border along H0
  EXPECT_EQ(img.pixelColor(20, 20), QColor(240, 240, 240));  // outside: untouched
  EXPECT_EQ(t.Curves[0].DoSpline, 1);
}

TEST(PlotCanvasGui, LogarithmicAndSecondXAxes) {
  PlotTab t = LogAxesTab();
  const QImage img = Render(t, "plot_log_second_axes");
  EXPECT_EQ(img.pixelColor(t.H0, 230), QColor(Qt::black));
  EXPECT_EQ(img.pixelColor(t.H0 + 3, t.VMax + 3), QColor(Qt::white));
}

TEST(PlotCanvasGui, SideBySideBars) {
  PlotTab t = BarsTab();
  const QImage img = Render(t, "plot_side_by_side_bars");
  EXPECT_EQ(img.pixelColor(t.H0, 230), QColor(Qt::black));
  // The first bar of the first curve is solid blue just left of x = 1.
  const int x = 90 + (560 - 90) / 6 + t.Curves[0].BarOffset;
  EXPECT_EQ(img.pixelColor(x, 380), QColor(Qt::blue));
}

// A banded plot of z = x y - y^2 / 2 on a 20 x 20 grid with arrows and its
// legend, and a contour line on top.
PlotTab BandedTab() {
  PlotTab t = BaseTab();
  t.HMax = 500, t.Settings.PlotClipRect.Right = 500;
  t.Settings.BandedLegend = true;
  PlotCurve c = BaseCurve(2, 0, 10);
  c.PlotType = static_cast<uint8_t>(PlotKind::BandedPlot);
  const int n = 20;
  c.X = {double(n), 0, 10};
  for (int i = 0; i <= n; ++i)
    for (int j = 0; j <= n; ++j) {
      const double x = 10.0 * i / n, y = 10.0 * j / n;
      c.X.push_back(x * y - y * y / 2);
    }
  c.Y = {double(n), 0, 10, -40, 60, 10, 1, 0, 0, 0, 0, 3, 0, 20, 3, 1};
  c.NPts = static_cast<int16_t>(c.X.size());
  c.Style = {3, 3};
  PlotCurve line = BaseCurve(4, 0, 10);
  line.PlotType = static_cast<uint8_t>(PlotKind::ContourPlot);
  line.X = {0, 10, 10, 0};
  line.Y = {0, 10, 0, 10};
  line.LineNo = 3, line.ContourColorVarNo = 0, line.PlotNo = 2;
  t.Curves = {c, line};
  return t;
}

// A polar plot in radians with 8 radial lines and 4 circles.
PlotTab PolarTab() {
  PlotTab t = BaseTab();
  t.H0 = 150, t.HMax = 490, t.VMax = 60, t.V0 = 400;
  PlotCurve c = BaseCurve(60, 0, 6.2);
  c.PlotType = static_cast<uint8_t>(PlotKind::PolarPlot);
  c.LogLinear = {1, 0};
  c.MaxV = {0, 2};
  c.MajorTicks = {8, 4};
  c.GridLines = {true, true};
  for (int i = 0; i < 60; ++i) c.Y[static_cast<size_t>(i)] = 1 + 0.8 * std::cos(3 * c.X[static_cast<size_t>(i)]);
  c.ColorNo = 2, c.LineNo = 3, c.SymbolNo = 0;
  t.Curves = {c};
  return t;
}

TEST(PlotCanvasGui, BandedContourAndPolar) {
  PlotTab b = BandedTab();
  const QImage banded = Render(b, "plot_banded_legend");
  EXPECT_EQ(banded.pixelColor(b.H0, 230), QColor(Qt::black));
  PlotTab p = PolarTab();
  const QImage polar = Render(p, "plot_polar_radians");
  EXPECT_EQ(polar.pixelColor(440, 300), QColor(Qt::white));  // inside the outer circle
  EXPECT_EQ(polar.pixelColor(p.H0, 230), QColor(Qt::black));  // the outer circle
}

TEST(PlotCanvasGui, VectorTargetsWrite) {
  const QString dir = ZOR_SCREENSHOT_DIR;
  QDir().mkpath(dir);
  PlotTab t = SplineTab();
  {
    QSvgGenerator svg;
    svg.setFileName(dir + "/plot_spline.svg");
    svg.setSize(QSize(640, 480));
    QPainter p(&svg);
    QPainterPlotCanvas canvas(p, false);
    DrawPlot(t, canvas, {});
  }
  {
    QPdfWriter pdf(dir + "/plot_spline.pdf");
    pdf.setResolution(96);
    QPainter p(&pdf);
    QPainterPlotCanvas canvas(p, false);
    DrawPlot(t, canvas, {});
  }
  EXPECT_GT(QFileInfo(dir + "/plot_spline.svg").size(), 1000);
  EXPECT_GT(QFileInfo(dir + "/plot_spline.pdf").size(), 1000);
}

// A Windows metafile 200 × 100 units: a red rectangle over all of it and a
// blue ellipse in its right half; with the 22-byte placeable header or
// without, as pictures store it.
std::vector<uint8_t> SampleMetafile(bool placeable) {
  std::vector<uint8_t> records;
  auto word = [&records](int v) {
    records.push_back(static_cast<uint8_t>(v & 0xFF));
    records.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
  };
  auto record = [&](int function, std::initializer_list<int> params) {
    const int size = 3 + static_cast<int>(params.size());
    word(size & 0xFFFF), word(size >> 16), word(function);
    for (int p : params) word(p);
  };
  record(0x020B, {0, 0});                    // window origin
  record(0x020C, {100, 200});                // window extent (y, x)
  record(0x02FC, {0, 0x00FF, 0x0000, 0});    // red solid brush
  record(0x012D, {0});
  record(0x02FA, {5, 0, 0, 0, 0});           // no pen
  record(0x012D, {1});
  record(0x041B, {100, 200, 0, 0});          // rectangle (bottom, right, top, left)
  record(0x02FC, {0, 0x0000, 0x00FF, 0});    // blue solid brush
  record(0x012D, {2});
  record(0x0418, {90, 190, 10, 110});        // ellipse
  record(0x0000, {});                        // end
  std::vector<uint8_t> out;
  auto put = [&out](int v) {
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
  };
  if (placeable) {
    const int header[10] = {0xCDD7, 0x9AC6, 0, 0, 0, 200, 100, 96, 0, 0};
    int sum = 0;
    for (int v : header) put(v), sum ^= v;
    put(sum);
  }
  const int words = static_cast<int>(9 + records.size() / 2);
  for (int v : {1, 9, 0x0300, words & 0xFFFF, words >> 16, 3, 8, 0, 0}) put(v);
  out.insert(out.end(), records.begin(), records.end());
  return out;
}

TEST(PlotCanvasGui, WindowsMetafilesDrawAndDamagedOnesShowAGreyBox) {
  const std::vector<uint8_t> good = SampleMetafile(true);
  std::vector<uint8_t> cut(good.begin(), good.begin() + 70);
  std::vector<uint8_t> overlong = good;
  overlong[22 + 18] = 0xFF, overlong[22 + 19] = 0x7F;  // the first record runs past the end
  std::vector<uint8_t> noEnd = good;
  noEnd.resize(noEnd.size() - 6);  // no end record
  std::vector<uint8_t> hugeCount = SampleMetafile(false);
  hugeCount[10] = 0xFF, hugeCount[11] = 0xFF;  // 65535 objects claimed
  const QColor grey(200, 200, 200);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    QColor left, right;  // probes at (20, 50) and (150, 50) of the 200 × 100 box
  };
  const Case cases[] = {
      {"placeable", good, Qt::red, Qt::blue},
      {"plain", SampleMetafile(false), Qt::red, Qt::blue},
      {"claims many objects", hugeCount, Qt::red, Qt::blue},
      {"cut short", cut, grey, grey},
      {"record past the end", overlong, grey, grey},
      {"no end record", noEnd, grey, grey},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsWindowsMetafile(c.bytes), c.left != grey);
    for (int pass = 0; pass < 2; ++pass) {  // the second drawing comes from the cache
      QImage img(240, 140, QImage::Format_RGB32);
      img.fill(Qt::white);
      {
        QPainter p(&img);
        QPainterPlotCanvas canvas(p, true);
        canvas.Picture({20, 20, 220, 120}, c.bytes);
      }
      EXPECT_EQ(img.pixelColor(40, 70), c.left);
      EXPECT_EQ(img.pixelColor(170, 70), c.right);
      EXPECT_EQ(img.pixelColor(10, 10), QColor(Qt::white));
    }
  }
  // On a vector target the metafile is drawn as such.
  QImage img(240, 140, QImage::Format_RGB32);
  img.fill(Qt::white);
  {
    QPainter p(&img);
    QPainterPlotCanvas canvas(p, false);
    canvas.Picture({20, 20, 220, 120}, good);
  }
  EXPECT_EQ(img.pixelColor(170, 70), QColor(Qt::blue));
}

TEST(PlotCanvasGui, APlotTabDrawsItsWindowsMetafilePicture) {
  // The bars' tab with its unreadable picture (a grey box) replaced by the
  // metafile, in the same place (470, 130)-(540, 170).
  PlotTab t = BarsTab();
  for (PlotObject& o : t.Objects)
    if (o.ObjectType == static_cast<uint8_t>(PlotObjectKind::Meta)) o.Picture = SampleMetafile(true);
  const QImage img = Render(t, "plot_wmf_picture");
  EXPECT_EQ(img.pixelColor(480, 150), QColor(Qt::red));
  EXPECT_EQ(img.pixelColor(522, 150), QColor(Qt::blue));
}

// Curves reach the canvas as batches of lines: each batch must leave the
// pixels one Line call per segment leaves, for every pen a curve uses.
TEST(PlotCanvasGui, BatchedLinesDrawTheSamePixelsAsOneLineEach) {
  const std::vector<CanvasPoint> ends = {
      {10, 10}, {60, 40},  {60, 40},  {90, 12},  {90, 12},  {90, 12},  // joined, then zero length
      {20, 70}, {120, 70}, {70, 20},  {70, 95},  {119, 99}, {5, 1},    // crossing, reversed
      {-30, 50}, {40, 140}, {100, 5},  {100, 6},  {33, 33},  {34, 35},  // outside, one-pixel steps
  };
  const CanvasPen pens[] = {
      {PenKind::Solid, 1, 0x0000FF, PenMode::Copy}, {PenKind::Solid, 0, 0x00FF00, PenMode::Copy},
      {PenKind::Solid, 3, 0xFF0000, PenMode::Copy}, {PenKind::Solid, 2, 0x808080, PenMode::Mask},
  };
  for (const CanvasPen& pen : pens) {
    QImage one(128, 112, QImage::Format_ARGB32_Premultiplied), batch(one.size(), one.format());
    one.fill(QColor(200, 220, 255));
    batch.fill(QColor(200, 220, 255));
    {
      QPainter p(&one);
      QPainterPlotCanvas c(p, true);
      c.SetPen(pen);
      for (size_t i = 0; i + 1 < ends.size(); i += 2) c.Line(ends[i], ends[i + 1]);
    }
    {
      QPainter p(&batch);
      QPainterPlotCanvas c(p, true);
      c.SetPen(pen);
      c.Lines(ends);
    }
    EXPECT_TRUE(one == batch) << "pen width " << pen.width << " mode " << static_cast<int>(pen.mode);
  }
}

}  // namespace
}  // namespace zor
