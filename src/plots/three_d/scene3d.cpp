/*
 * Turns the data of a 3-D tab into what the renderer and the view's controls need. ViewOfTab
 * decodes the stored settings into a View3DState, replacing unusable values, and StoredViewOf
 * encodes them again; small conversions link slider positions with scales, limits and grid places.
 * The remaining functions supply surface samples and colours, point sets, axis texts, the colour
 * legend, the orbiting camera and the coordinates line. Surface positions lie in a -1..1 frame.
 */
#include "plots/three_d/scene3d.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/numformat.h"
#include "plots/draw/draw_context.h"
#include "plots/draw/plot_pens.h"
#include "plots/model/curve_layouts.h"

namespace zor {

namespace {

constexpr size_t kLead = 20;  // leading elements of a 3-D curve's arrays

bool Is3D(const PlotCurve& c) { return c.PlotType == static_cast<uint8_t>(PlotKind::Plot3D); }

double At(const std::vector<double>& a, size_t i, double fallback = 0) { return i < a.size() ? a[i] : fallback; }

DecForm Auto(int digits) {
  DecForm f;
  f.Style = DecStyle::Auto;
  f.Digits = static_cast<int16_t>(digits);
  return f;
}

std::string Auto4(double v) { return FormatNumber(v, Auto(4)); }

// Ties go to the even neighbour in the default rounding mode: 2.5 gives 2 and 3.5 gives 4. The
// clamp keeps the cast within int, and NaN or infinity gives 0.
int RoundEven(double v) {
  if (!std::isfinite(v)) return 0;
  return static_cast<int>(std::clamp(std::nearbyint(v), -2e9, 2e9));
}

uint32_t Rgb(int r, int g, int b) {
  auto c = [](int v) { return static_cast<uint32_t>(std::clamp(v, 0, 255)); };
  return (c(r) << 16) | (c(g) << 8) | c(b);
}

}  // namespace

// At half of kColorBarMax f equals v; a higher bar reaches the end of the scale sooner. Gray and
// two-colour results are not clamped here.
ColorF SurfaceColor(double v, int bar, SurfaceColoring mode) {
  const double f = bar * v / (kColorBarMax / 2.0);
  switch (mode) {
    case SurfaceColoring::Gray: return {f, f, f};
    case SurfaceColoring::TwoColor: return {f, 0, 1 - f};
    case SurfaceColoring::Rainbow: break;
  }
  // Red at g = 0, yellow at 1/3, green at 2/3 and blue at 1; f = 0.5 gives (0.5, 1, 0).
  const double g = std::clamp(1 - f, 0.0, 1.0);
  if (g <= 1.0 / 3) return {1, 3 * g, 0};
  if (g <= 2.0 / 3) return {1 - 3 * (g - 1.0 / 3), 1, 0};
  return {0, 1 - 3 * (g - 2.0 / 3), 3 * (g - 2.0 / 3)};
}

// Takes the nearest grid node without interpolating: with n = 10, x = 0.25 gives 6.25 and so i =
// 6. Positions outside the frame use the edge node. Without a grid or a value at the node the
// sample keeps its defaults, so callers must test node first.
SurfaceSample SampleSurface(const PlotCurve& first, double x, double y, int colorBar, SurfaceColoring mode) {
  SurfaceSample s;
  const auto grid = Surface3DOf(first);
  if (!grid) return s;
  const int c = grid->n, d = grid->n;
  const int i = std::clamp(RoundEven((x / 2 + 0.5) * c), 0, c);
  const int j = std::clamp(RoundEven((y / 2 + 0.5) * d), 0, d);
  const auto h = SurfaceHeight(first, *grid, i, j);
  const auto v = SurfaceColor(first, *grid, i, j);
  if (!h || !v) return s;
  s.z = *h * 2 - 1;
  s.color = SurfaceColor(*v, colorBar, mode);
  // The index counts the leading elements: n = 10, i = 6 and j = 3 give 20 + 66 + 3 = 89.
  s.node = static_cast<int>(kLead) + i * (c + 1) + j;
  return s;
}

// PlotNo 1 to 3 picks the slot, and another number goes to slot 1. Curves sharing a slot add their
// points to it, and the later one's colour replaces the earlier one's.
std::array<ScenePointSet, 3> BuildPointSets(const PlotTab& tab) {
  std::array<ScenePointSet, 3> sets;
  for (const PlotCurve& c : tab.Curves) {
    if (!Is3D(c) || c.YScale != 2) continue;
    const int p = c.PlotNo >= 1 && c.PlotNo <= 3 ? c.PlotNo : 1;
    ScenePointSet& s = sets[static_cast<size_t>(p - 1)];
    s.used = true;
    switch (c.SymbolNo) {
      case 0: s.pointSize = 1; s.round = false; break;
      case 1: s.pointSize = c.SymbolSize; s.round = true; break;
      case 2: s.pointSize = c.SymbolSize; s.round = false; break;
      default: break;
    }
    s.rgb = PlotColorRGB(c.ColorNo);
    if (c.LineNo > 0) {
      s.lines = true;
      s.lineWidth = c.LineNo;
    }
    const int m = PointSet3DCount(c);
    const int every = std::max<int>(1, c.SymbolShowEvery);
    int counter = 0;
    for (int q = 0; q < m; ++q) {
      // Shows the last point of each group: with every = 3, points 3, 6 and 9; with 1, no point is
      // skipped.
      if (++counter >= every) counter = 0;
      if (counter != 0) continue;
      const auto pt = PointSet3DPoint(c, q);
      if (!pt) break;
      s.points.push_back({pt->X, pt->Y, pt->Z});
      s.shown.push_back(q + 1);
      if (c.LineNo != 0) s.lineNodes.push_back({pt->X, pt->Y, pt->Z});
    }
  }
  return sets;
}

// Eleven values from zmax / l down to zmin / l: 0 to 100 with l = 2 gives 50, 45 and so on to 0.
// colorBar ends up as a divisor and must not be 0.
std::vector<double> LegendValues(double zmin, double zmax, int colorBar) {
  const double l = colorBar / (kColorBarMax / 2.0);
  std::vector<double> out;
  double v = zmax / l;
  const double step = (zmin - zmax) / 10 / l;
  const double first = v;
  const double unit = zmax / l / 1000;
  out.push_back(v);
  for (int k = 1; k < 11; ++k) {
    v += step;
    double shown = v;
    // Rounds to a thousandth of the top value, so a sum that ends near 0 does not show a tiny
    // remainder. v stays unrounded, so the rounding does not add up.
    if (first != 0 && unit != 0) shown = std::round(v / unit) * unit;
    out.push_back(shown);
  }
  return out;
}

// The steps depend on each other: the font must be set before the numbers are measured, their
// width fixes the frame, and the texts in its way fix its top.
void Draw3DLegend(PlotCanvas& c, const PlotCurve& first, int colorBar, SurfaceColoring mode, double s,
                  const std::vector<PlotText>* items) {
  // The whole legend, its places as well as its texts, grows with the output
  // scale, so that a picture at a higher resolution shows it as the screen does.
  auto at = [s](double v) { return PixelRound(v * s); };
  CanvasFont font;
  font.fontIndex = 0;
  font.size = 11;
  font.scale = s;
  font.style = 1;
  c.SetFont(font);
  const auto values = LegendValues(At(first.X, 3), At(first.Y, 3), colorBar);
  std::vector<std::string> texts;
  int widest = 0;
  for (double v : values) {
    texts.push_back(FormatNumber(v, Auto(3)));
    widest = std::max(widest, c.TextWidth(texts.back()));
  }
  // A frame a little in from the view's edge; the eleven colour bands fill
  // its height on its left, each number sits centred on its band to their
  // right, and the frame widens to hold the widest number.
  const int left = at(4);
  const int bandRight = left + at(20), x = bandRight + at(10);
  // widest is not passed through at(), because it was measured with the font already scaled.
  const int right = std::max(left + at(70), x + widest + at(6));
  // Its place is a little below the top; a text item there (the axis ranges
  // of a new plot, at any resolution) pushes it down below that text.
  int top = at(100);
  const int height = at(200), gap = at(6);
  // Repeats until a pass moves nothing, as going below one text can run into another already
  // checked. top only grows, so the loop ends.
  for (bool moved = items != nullptr; moved;) {
    moved = false;
    for (const PlotText& t : *items) {
      const SmallRect& r = t.theRect;
      if (t.theText.empty() || r.Right == 999 || r.Bottom == 999) continue;
      const int tl = std::min(r.Left, r.Right), tr = std::max(r.Left, r.Right);
      const int tt = std::min(r.Top, r.Bottom), tb = std::max(r.Top, r.Bottom);
      // Skips texts clear of the frame. With top 100 and gap 6, a text in its way from 90 to 120
      // moves top to 126.
      if (tr < left || tl > right || tb + gap <= top || tt >= top + height) continue;
      top = tb + gap;
      moved = true;
    }
  }
  const int bottom = top + height;
  // Edges are taken from the full height, so the bands meet without gaps and the last ends at
  // bottom; a height of 200 puts the first edges at 0, 18 and 36.
  auto bandEdge = [&](int i) { return top + PixelRound((bottom - top) * i / 11.0); };
  c.SetPen({PenKind::Solid, 1, 0});
  c.SetBrush({BrushKind::Solid, 0xFFFFFF});
  c.Rectangle({left, top, right, bottom});
  for (int k = 10; k >= 0; --k) {
    uint32_t rgb = 0;
    if (mode == SurfaceColoring::Gray) {
      if (k > 0) {
        const int g = (k - 1) * 254 / 10 + 1;
        rgb = Rgb(g, g, g);
      }
    } else {
      const int b = RoundEven(k / 10.0 * 255);
      if (mode == SurfaceColoring::Rainbow) {
        // The rainbow of SurfaceColor in 0..255 steps: k = 10 gives red, k = 5 (b = 128, cc = 127)
        // gives (129, 255, 0) and k = 0 gives blue.
        const int cc = 255 - b;
        if (cc <= 85)
          rgb = Rgb(255, RoundEven(3.0 * cc), 0);
        else if (cc <= 170)
          rgb = Rgb(255 - RoundEven(510 - 3.0 * b), 255, 0);
        else
          rgb = Rgb(0, 255 - RoundEven(255 - 3.0 * b), RoundEven(255 - 3.0 * b));
      } else {
        rgb = Rgb(b, 0, 255 - b);
      }
    }
    const int bandTop = bandEdge(10 - k), bandBottom = bandEdge(11 - k);
    c.SetPen({PenKind::Solid, 1, rgb});
    c.SetBrush({BrushKind::Solid, rgb});
    c.Polygon({{left, bandTop}, {bandRight, bandTop}, {bandRight, bandBottom}, {left, bandBottom}});
  }
  // The bands painted over the frame's left side: the frame is drawn again,
  // with the line width of the plot's own lines at this scale.
  c.SetPen({PenKind::Solid, BasePenWidth(s), 0});
  // The clear brush keeps this second frame from covering the bands.
  c.SetBrush({BrushKind::Clear, 0xFFFFFF});
  c.Rectangle({left, top, right, bottom});
  for (size_t i = 0; i < texts.size(); ++i) {
    const int middle = (bandEdge(static_cast<int>(i)) + bandEdge(static_cast<int>(i) + 1)) / 2;
    c.Text(x, middle - c.TextHeight(texts[i]) / 2, texts[i], false);
  }
  c.SetBrush({BrushKind::Solid, 0xFFFFFF});
}

double ScaleOfBar(int position) { return std::pow(10.0, position / 10.0); }
// Inverse of ScaleOfBar, rounded to a whole position: scale 2 gives 3.01 and so 3. Zero, a
// negative scale or NaN gives 0, the position of scale 1.
int BarOfScale(double scale) {
  if (!(scale > 0)) return 0;
  return std::clamp(RoundEven(10 * std::log10(scale)), -kScaleBarMax, kScaleBarMax);
}
// Resolution 0 gives a step of 0.025 and 100 gives 0.005.
double SamplingStep(int resolution) { return resolution / 100.0 * (-0.02) + 0.025; }
double FocalLength(int position, bool perspective) { return perspective ? position : position / 10.0; }
// Changes by 5 percent, rounded: 100 goes up to 105 or down to 95, while 10 down gives 10 again.
// No limit is applied here; ViewOfTab replaces stored values outside 10..500.
int SteppedFocalLength(int focalLength, bool up) {
  return static_cast<int>(std::lround(up ? focalLength * 105.0 / 100.0 : focalLength * 100.0 / 105.0));
}
double GridOrigin(int position) { return position / static_cast<double>(kGridPositionMax); }

// The middle position gives the mean of lo and hi. On a log axis these are exponents, so 0 and 2
// give 10 there.
double GridPositionValue(int position, double lo, double hi, bool logAxis) {
  const double v = lo + (position + kGridPositionMax) / (2.0 * kGridPositionMax) * (hi - lo);
  return logAxis ? std::pow(10.0, v) : v;
}

// Inverse of GridPositionValue on a linear axis; for a log axis v has to be the exponent. Equal
// limits give the centre.
int GridPositionOfValue(double v, double lo, double hi) {
  if (!(hi != lo)) return 0;
  return std::clamp(RoundEven((v - lo) / (hi - lo) * (2.0 * kGridPositionMax)) - kGridPositionMax, -kGridPositionMax,
                    kGridPositionMax);
}

// min is measured from lo and max from hi, so -1 and 1 return the limits themselves. For 0 to 10,
// {-0.5, 1} becomes {2.5, 10}, and SamplingOfLimits turns that back.
Range ScaleLimitsShown(Range s, double lo, double hi) {
  return {lo + (s.min + 1) / 2 * (hi - lo), hi + (s.max - 1) / 2 * (hi - lo)};
}

Range SamplingOfLimits(Range t, double lo, double hi) {
  if (!(hi != lo)) return {};
  return {(t.min - lo) * 2 / (hi - lo) - 1, (t.max - hi) * 2 / (hi - lo) + 1};
}

View3DState ViewOfTab(const PlotTab& tab) {
  View3DState v;
  const Plot3DView s = Stored3DView(tab);
  v.gridX = s.Switches[0] != 0;
  v.gridY = s.Switches[1] != 0;
  v.gridZ = s.Switches[2] != 0;
  // 1 stands for scales, 2 for names and 3 for both, the sum that StoredViewOf writes.
  v.axisScales = s.Switches[3] == 1 || s.Switches[3] == 3;
  v.axisNames = s.Switches[3] >= 2;
  v.perspective = s.Switches[4] != 0;
  v.axes = s.Switches[5] <= 2 ? s.Switches[5] : 1;
  v.gridLinesX = (s.Switches[6] & 1) != 0;
  v.gridLinesY = (s.Switches[6] & 2) != 0;
  v.coloring = s.Switches[7] <= 2 ? static_cast<SurfaceColoring>(s.Switches[7]) : SurfaceColoring::Rainbow;
  for (size_t i = 0; i < 3; ++i)
    v.gridPosition[i] = std::clamp<int>(s.TrackBars[i], -kGridPositionMax, kGridPositionMax);
  v.focalLength = s.TrackBars[3] >= 10 && s.TrackBars[3] <= 500 ? s.TrackBars[3] : kFocalLengthStart;
  v.resolution = std::clamp<int>(s.TrackBars[4], 0, 100);
  v.colorBar = s.TrackBars[5] >= kColorBarMin && s.TrackBars[5] <= kColorBarMax ? s.TrackBars[5] : kColorBarStart;
  v.mx = s.mx;
  v.my = s.my;
  // With fewer than ten elements in either array, the defaults of View3DState stand for camera,
  // scaling, sampling and legend. The read of X[4] below relies on this test.
  if (!tab.Curves.empty() && tab.Curves[0].X.size() >= 10 && tab.Curves[0].Y.size() >= 10) {
    const auto finite = [](double a, double fallback) { return std::isfinite(a) ? a : fallback; };
    v.camera = {finite(s.Camera[0], 3), finite(s.Camera[1], 4), finite(s.Camera[2], 8)};
    // A camera on the point it looks at sees nothing: the starting place.
    if (std::hypot(v.camera.x, v.camera.y, v.camera.z - 1) < 1e-3) v.camera = {3, 4, 8};
    const auto scale = [&](double a) { return std::isfinite(a) && a > 0 ? a : 1.0; };
    v.scaling = {scale(s.Scaling[0]), scale(s.Scaling[1]), scale(s.Scaling[2])};
    v.samplingX = {finite(s.SampleMin[0], -1), finite(s.SampleMax[0], 1)};
    v.samplingY = {finite(s.SampleMin[1], -1), finite(s.SampleMax[1], 1)};
    v.legend = RoundEven(tab.Curves[0].X[4]) >= 1;
  }
  return v;
}

// Starts from the stored view, so what View3DState does not carry is kept. The tab is not changed,
// and the legend switch is not written to the result.
Plot3DView StoredViewOf(const View3DState& v, const PlotTab& tab) {
  Plot3DView s = Stored3DView(tab);
  s.Switches[0] = v.gridX;
  s.Switches[1] = v.gridY;
  s.Switches[2] = v.gridZ;
  s.Switches[3] = static_cast<uint8_t>((v.axisScales ? 1 : 0) + (v.axisNames ? 2 : 0));
  s.Switches[4] = v.perspective;
  s.Switches[5] = static_cast<uint8_t>(v.axes);
  s.Switches[6] = static_cast<uint8_t>((v.gridLinesX ? 1 : 0) + (v.gridLinesY ? 2 : 0));
  s.Switches[7] = static_cast<uint8_t>(v.coloring);
  for (size_t i = 0; i < 3; ++i) s.TrackBars[i] = v.gridPosition[i];
  s.TrackBars[3] = v.focalLength;
  s.TrackBars[4] = v.resolution;
  s.TrackBars[5] = v.colorBar;
  s.Camera = {v.camera.x, v.camera.y, v.camera.z};
  s.Scaling = {v.scaling.x, v.scaling.y, v.scaling.z};
  s.SampleMin = {v.samplingX.min, v.samplingY.min};
  s.SampleMax = {v.samplingX.max, v.samplingY.max};
  s.mx = v.mx;
  s.my = v.my;
  return s;
}

// Converts the position to angles about the centre, adds the degrees and converts back at the same
// distance. From (0, 0, 11) a turn of 90 gives (10, 0, 1).
Vec3 OrbitCamera(Vec3 cam, double pitch, double turn) {
  // Around the surface's centre, which the camera looks at.
  const double tx = 0, ty = 0, tz = 1;
  const double dx = cam.x - tx, dy = cam.y - ty, dz = cam.z - tz;
  const double r = std::sqrt(dx * dx + dy * dy + dz * dz);
  if (!(r > 0)) return cam;
  constexpr double kRad = 3.14159265358979323846 / 180;
  double azimuth = std::atan2(dx, dz) + turn * kRad;
  double elevation = std::asin(std::clamp(dy / r, -1.0, 1.0)) + pitch * kRad;
  // Stops short of the poles, where the view would be parallel to the up vector of
  // Camera3D::Project.
  elevation = std::clamp(elevation, -89.9 * kRad, 89.9 * kRad);
  return {tx + r * std::cos(elevation) * std::sin(azimuth), ty + r * std::sin(elevation),
          tz + r * std::cos(elevation) * std::cos(azimuth)};
}

// x and y come from the exact grid positions, while height and colour are read at the nearest
// node. Without a grid or a value there, the caller gets back the text it passed in.
std::string Do3DCoordinates(const PlotCurve& first, const View3DState& v, const std::string& unchanged) {
  const auto grid = Surface3DOf(first);
  if (!grid) return unchanged;
  const double span = 2.0 * kGridPositionMax;
  const double fx = (v.gridPosition[0] + kGridPositionMax) / span;
  const double fy = (v.gridPosition[1] + kGridPositionMax) / span;
  double x = grid->XMin + fx * (grid->XMax - grid->XMin);
  double y = grid->YMin + fy * (grid->YMax - grid->YMin);
  if (first.LogLinear[0] == 1) x = std::pow(10.0, x);
  if (first.LogLinear[1] == 1) y = std::pow(10.0, y);
  const int i = RoundEven(fx * grid->n), j = RoundEven(fy * grid->n);
  if (i < 0 || i > grid->n || j < 0 || j > grid->n) return unchanged;
  const auto h = SurfaceHeight(first, *grid, i, j);
  const auto cv = zor::SurfaceColor(first, *grid, i, j);
  if (!h || !cv) return unchanged;
  const double z = grid->ZMin + *h * (grid->ZMax - grid->ZMin);
  std::string s = "at " + first.AxisName[0] + "=" + Auto4(x) + " and " + first.AxisName[1] + "=" + Auto4(y) +
                  ",   " + first.ContourVarAxisName + "=" + Auto4(z);
  // The colour variable is added when its name differs from the height's; element 10 of X and Y
  // holds its range.
  if (first.ContourColorVarName != first.ContourVarAxisName) {
    const double lo = At(first.X, 10), hi = At(first.Y, 10);
    s += " and  " + first.ContourColorVarName + "=" + Auto4(lo + *cv * (hi - lo));
  }
  if (s.size() > 255) s.resize(255);
  return s;
}

// Positions are world coordinates, with data y = -1 at world z = sy + 1. Texts stay empty unless
// switched on, and the renderer skips empty ones.
SceneTexts TextsOf(const PlotCurve& first, const View3DState& v) {
  SceneTexts t;
  const double sx = v.scaling.x, sy = v.scaling.y, sz = v.scaling.z;
  t.XText1.at = {-sx, -sz, sy + 1};
  t.XText2.at = {sx, -sz, sy + 1};
  t.YText1.at = {sx, -sz, sy + 1};
  t.YText2.at = {sx, -sz, 1 - sy};
  t.ZText1.at = {-sx, -sz, sy + 1};
  t.ZText2.at = {-sx, sz, sy + 1};
  t.XName.at = {0, -sz, sy + 1};
  t.YName.at = {sx, -sz, 1};
  t.ZName.at = {-sx, 0, sy + 1};
  // Element 3 is the highest one read, hence at least four.
  if (v.axisScales && first.X.size() >= 4 && first.Y.size() >= 4) {
    t.XText1.text = Auto4(At(first.X, 1));
    t.XText2.text = Auto4(At(first.X, 2));
    t.YText1.text = Auto4(At(first.Y, 1));
    t.YText2.text = Auto4(At(first.Y, 2));
    t.ZText1.text = Auto4(At(first.X, 3));
    t.ZText2.text = Auto4(At(first.Y, 3));
  }
  if (v.axisNames) {
    t.XName.text = first.AxisName[0];
    t.YName.text = first.AxisName[1];
    t.ZName.text = first.ContourVarAxisName;
  }
  return t;
}

}  // namespace zor
