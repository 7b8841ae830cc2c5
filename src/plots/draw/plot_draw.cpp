/*
 * Draws a plot on a PlotCanvas: frame, ticks, numbers, grid, curves, error bars and symbols, with
 * objects and texts on top. DrawPlot builds a PlotDrawer per call, and Run takes the curves in
 * order; c_ and plotNo_ name the current one, and most helpers read it from there. Values become
 * pixels through MapToPixel, so the axis limits have to be settled before anything is placed.
 * Drawing is not read-only: title places, the frame position, bar offsets and a smoothing that
 * failed are written back to the tab and its curves, and stay there for the next drawing.
 */
#include "plots/draw/plot_draw.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/model.h"
#include "core/numformat.h"
#include "core/values.h"
#include "plots/draw/plot_pens.h"
#include "plots/draw/plot_objects.h"
#include "plots/draw/plot_special.h"
#include "plots/draw/plot_text.h"
#include "plots/model/plot_math.h"

namespace zor {

namespace {

// Bounds the tick loop of an axis, so that an interval far too small for its range still ends. For
// 0 to 1 by 0.001, step 1001 is the tick at 1.
constexpr int kMaxTicks = 1001;

bool IsKind(const PlotCurve& c, PlotKind k) { return c.PlotType == static_cast<uint8_t>(k); }
// XPos and YPos give the position that indexes the per-axis settings: 0 upper X, 1 lower X, 2 left
// Y, 3 right Y. This differs from the axis argument used below (1 for X, 2 for Y) and from the
// index into a curve's own arrays (0 or 1).
int XPos(const PlotCurve& c) { return c.XScale == 2 ? 0 : 1; }
int YPos(const PlotCurve& c) { return c.YScale == 2 ? 3 : 2; }
// Points a curve really has: NPts, cut to its arrays.
int PointCount(const PlotCurve& c) {
  // The shorter array wins and a negative NPts counts as 0, so an index below the result is valid
  // in both X and Y.
  const size_t n = std::min(c.X.size(), c.Y.size());
  return std::max(0, std::min<int>(c.NPts, static_cast<int>(n)));
}
// Under these styles an axis gets no numbers, and DrawAxisScaleNote leaves out its power of ten
// too.
bool NoLabels(uint8_t style) { return style == DecStyle::NoShow || style == DecStyle::StrVar; }

}  // namespace

// The value's share of the axis range is scaled by the frame's span t and added to the starting
// edge u. With H0 = 100, HMax = 500 and limits 0 to 10, 2.5 gives 0.25 x 400 + 100 = 200; on a
// reversed axis u is 500 and t is -400, which gives 400.
int MapToPixel(const PlotTab& tab, const PlotCurve& c, int axis, double v) {
  const int a = axis == 1 ? 0 : 1;
  double t, u;
  if (axis == 1) {
    t = tab.HMax - tab.H0;
    u = tab.H0;
    if (tab.Settings.ReverseScale[XPos(c)]) u = tab.HMax, t = -t;
  } else {
    // V0 is the bottom of the frame and has the larger pixel y, so this span is negative and
    // larger values lie higher up.
    t = tab.VMax - tab.V0;
    u = tab.V0;
    if (tab.Settings.ReverseScale[YPos(c)]) u = tab.VMax, t = -t;
  }
  double r;
  if (c.LogLinear[a] == 1)
    r = (PlotLog10(v) - PlotLog10(c.MinV[a])) / (PlotLog10(c.MaxV[a]) - PlotLog10(c.MinV[a])) * t;
  else
    r = (v - c.MinV[a]) / (c.MaxV[a] - c.MinV[a]) * t;
  // A value that has no place, such as one on an axis whose limits are equal, comes back as
  // kPixelLimit. DrawAxisErrorBars tests for exactly this number.
  if (!std::isfinite(r) || std::fabs(r) > 3.0e38) return kPixelLimit;
  return std::clamp(SafeRound(r) + static_cast<int>(u), -kPixelLimit, kPixelLimit);
}

// A logarithmic axis needs a value above zero, and there an index past the array also fails. On
// linear axes neither the value nor the index is checked.
bool PointOnScale(const PlotCurve& c, size_t i) {
  if (c.LogLinear[0] == 1 && !(i < c.X.size() && c.X[i] > 0)) return false;
  if (c.LogLinear[1] == 1 && !(i < c.Y.size() && c.Y[i] > 0)) return false;
  return true;
}

// Cuts a segment to the frame by moving its ends in place, for targets without a clip region. At
// least one end must lie inside the rectangle grown by a pixel, otherwise the segment is dropped.
bool ClipSegment(const PlotTab& tab, const CanvasRect& rect, CanvasPoint& p1, CanvasPoint& p2) {
  const CanvasRect r{rect.left - 1, rect.top - 1, rect.right + 1, rect.bottom + 1};
  auto inside = [&](CanvasPoint p) { return r.left <= p.x && p.x < r.right && r.top <= p.y && p.y < r.bottom; };
  if (!inside(p1) && !inside(p2)) return false;
  const bool horizontal = p1.y == p2.y, vertical = p1.x == p2.x;
  double m = 0, k = 0;
  // Slope and intercept are taken from the untouched ends, so that cutting one end does not tilt
  // the line for the other. Horizontal and vertical lines are kept apart because m would be
  // useless or a division by zero.
  if (!horizontal && !vertical) {
    m = double(p2.y - p1.y) / (p2.x - p1.x);
    k = p1.y - m * p1.x;
  }
  const int h0 = tab.H0, hm = tab.HMax, v0 = tab.V0, vm = tab.VMax;
  // Moves an outside end e to where the line meets the frame, first trying the left and right
  // sides, then the top and bottom. With the frame's right side at 500, a line from (300, 200) to
  // (700, 400) has m = 0.5 and k = 50, so its end moves to (500, 300).
  auto fix = [&](CanvasPoint& e, const CanvasPoint& o) {
    if (inside(e)) return true;
    int x;
    if (e.x >= h0 && e.x <= hm && o.x >= h0 && o.x <= hm) x = e.x;
    else if (e.x < h0) x = h0;
    else if (e.x > hm) x = hm;
    else x = e.x > o.x ? hm : h0;
    // A vertical line has no single y for an x; 32766 lies beyond the pixel limit, fails the
    // inside test and sends the end on to the top and bottom sides.
    int y = horizontal ? o.y : vertical ? 32766 : SafeRound(m * x + k);
    if (inside({x, y})) {
      e = {x, y};
      return true;
    }
    if (e.y >= vm && e.y <= v0 && o.y >= vm && o.y <= v0) y = e.y;
    else if (e.y > v0) y = v0;
    else if (e.y < vm) y = vm;
    else y = e.y > o.y ? v0 : vm;
    x = horizontal ? 32766 : vertical ? o.x : SafeRound((y - k) / m);
    if (inside({x, y})) {
      e = {x, y};
      return true;
    }
    return false;
  };
  if (!fix(p2, p1)) return false;
  return fix(p1, p2);
}

namespace {

class PlotDrawer {
 public:
  // With 200 samples there are 201 bins, because the rounded positions in CollectSplineKnots run
  // from 0 to 200 inclusive.
  PlotDrawer(PlotTab& tab, PlotCanvas& canvas, const PlotDrawOptions& o)
      : tab_(tab), s_(tab.Settings), cv_(canvas), ctx_(o.Context), textOptions_(o.Texts), objectOptions_(o.Objects),
        knotBins_(o.SampleCount + 1) {}

  PlotDrawResult Run();

 private:
  // Frame.
  void ApplyAxisVariables(PlotCurve& c);
  void DrawCurveWithAxes(PlotCurve& c);
  bool NextTick(int axis, int n, double& value, bool& done, bool& label, std::string& text, int& pixel,
                double prev);
  std::string TickLabel(int axis, double value);
  void DrawAxisLabel(int p, int x, int y, std::string label);
  void DrawXMinorTicks(int a, int b, int count, bool log);
  void DrawYMinorTicks(int a, int b, int count, bool mirror, bool log);
  void DrawVerticalGridLine(int x);
  void DrawHorizontalGridLine(int y);
  void DrawAxisScaleNote(int p);
  void KeepYAxisTitlesOffLabels();
  void KeepXAxisTitlesOffLabels();
  void DrawPlotBorder();
  void DrawZeroLines();
  void AxisFont(int p, double sizeOverride = 0);
  void Widen(int x, int y);
  bool InX(int x) const { return tab_.H0 <= x && x <= tab_.HMax; }
  bool InY(int y) const { return tab_.VMax <= y && y <= tab_.V0; }
  int Map(int axis, double v) const { return MapToPixel(tab_, *c_, axis, v); }
  CanvasRect ClipRect() const {
    return {s_.PlotClipRect.Left, s_.PlotClipRect.Top, s_.PlotClipRect.Right, s_.PlotClipRect.Bottom};
  }
  bool ClipsSegments() const { return ctx_.PrintCanvasMode || ctx_.Exporting; }
  SpecialPlotDraw Special() {
    return SpecialPlotDraw{tab_, cv_, ctx_, ClipsSegments(), ctx_.Printing || ctx_.DoingBitmap ? nullptr : &minMax_,
                           textOptions_.StdLineHeight, textOptions_.StdAvgCharWidth};
  }

  // Curves.
  void DrawCurve();
  void Segment(CanvasPoint a, CanvasPoint b);
  void DrawCurveLines();
  void DrawAveragedCurve();
  void CollectSplineKnots();
  void FitCurveSmoothing();
  void DrawSmoothedCurve();
  void DrawCurveSymbols();
  void LayoutSideBySideBars();
  void DrawErrorBars();
  void DrawAxisErrorBars(int a);

  PlotTab& tab_;
  // Refers to the tab's own settings, so a change made here, such as MajorTickSize = 0, outlasts
  // the drawing.
  PlotSettings& s_;
  PlotCanvas& cv_;
  // A copy, so the justification set for the labels does not reach the caller's context.
  DrawContext ctx_;
  TextItemOptions textOptions_;
  ObjectDrawOptions objectOptions_;
  PlotDrawResult result_;
  int knotBins_;
  int sampleCount_ = 200;

  // An upper X or right Y axis is drawn for the first curve that uses it; these flags keep later
  // curves from drawing it again. hasYGrid_ is set once a curve with Y grid lines is done and
  // suppresses later ticks on the right border.
  bool processedX2_ = false, processedY2_ = false, hasYGrid_ = false;
  int nDecades_[2] = {0, 0};
  // A log axis whose decades lie too close to tick each: ticks on every
  // decadeStep_-th decade only, and no ticks at 2 to 9 where a decade is short.
  int decadeStep_[2] = {1, 1};
  bool decadeSubTicks_[2] = {true, true};
  // Colour of the axis whose number was written last. The grid line methods and DrawCurveWithAxes
  // set the pen back to it.
  int globalColor_ = 0;
  int barHalfWidth_ = 0;
  // The area taken up by the drawing, starting as the frame. When printing or drawing a bitmap it
  // is neither widened nor passed to the helpers.
  CanvasRect minMax_;

  // The curve being drawn.
  PlotCurve* c_ = nullptr;
  int plotNo_ = 0;
  int majorLen_ = 0, gridStyle_ = 15;
  // Pixel of the first tick of a linear axis, where its minor ticks start counting.
  int prevTickPixel_[2] = {0, 0};
  // Where the axis number written last ended, used to leave out numbers that would run into it.
  // The start value -1000 means none yet.
  int penX_ = -1000, penY_ = -1000;
  // The left edge of the widest number drawn on the left Y axis (none yet:
  // the largest int).
  int leftLabelX_ = std::numeric_limits<int>::max();
  // The lowest bottom of the lower X axis's horizontal numbers.
  int bottomLabelY_ = std::numeric_limits<int>::min();
  int knotCount_ = 0;
  std::vector<double> kx_, ky_;
  CubicSpline spline_;
  std::vector<double> poly_;
  bool smoothOk_ = false;
  // Position in the dash pattern; DrawCurve resets it once per curve rather than per segment.
  DashState dash_;
};

// Draws the curves in order, then settles the axis titles, then puts objects and texts on top. A
// tab without curves returns the bare frame as its extent and draws nothing.
PlotDrawResult PlotDrawer::Run() {
  minMax_ = {tab_.H0, tab_.VMax, tab_.HMax, tab_.V0};
  result_.Extent = minMax_;
  if (tab_.Curves.empty()) return result_;
  processedX2_ = processedY2_ = hasYGrid_ = false;
  cv_.SetBrush({BrushKind::Solid, 0xFFFFFF});
  // The first curve decides for the whole tab whether it is drawn as a polar plot.
  const bool polar = IsKind(tab_.Curves[0], PlotKind::PolarPlot);
  SpecialPlotDraw special = Special();
  if (polar)
    DrawPolarGrid(special);
  else
    cv_.FillRect(ClipRect(), 0xFFFFFF);
  sampleCount_ = 200;
  bool anyX2 = false, anyY2 = false;
  for (size_t i = 0; i < tab_.Curves.size(); ++i) {
    PlotCurve& c = tab_.Curves[i];
    plotNo_ = static_cast<int>(i) + 1;
    c_ = &c;
    anyX2 = anyX2 || c.XScale == 2;
    anyY2 = anyY2 || c.YScale == 2;
    // Has to come before the curve is drawn, because mapping, ticks and smoothing read the limits
    // it may replace.
    ApplyAxisVariables(c);
    if (polar)
      DrawPolarCurve(special, c);
    else
      DrawCurveWithAxes(c);
    if (anyY2) processedY2_ = true;
    if (anyX2) processedX2_ = true;
  }
  Widen(tab_.H0 - 25, tab_.VMax - 25);
  Widen(tab_.HMax + 25, tab_.V0 + 25);
  // The titles can be placed only now that the axes have recorded how far their numbers reach, and
  // must be placed before DrawPlotTexts draws them.
  KeepYAxisTitlesOffLabels();
  KeepXAxisTitlesOffLabels();
  // Objects and text items lie on top of the curves.
  DrawPlotObjects(ctx_, cv_, tab_, objectOptions_, ctx_.Printing || ctx_.DoingBitmap ? nullptr : &minMax_);
  DrawPlotTexts(ctx_, cv_, tab_, textOptions_, ctx_.Printing || ctx_.DoingBitmap ? nullptr : &minMax_);
  result_.Extent = minMax_;
  return result_;
}

// A vertical title of the left Y axis lies left of the axis's widest
// number, on screen, in print and in pictures: when its place (set when the
// plot was made, from the axis limits) would reach into the numbers, it moves
// left, and keeps that place. On the screen and the page it stops at the left
// edge; a picture grows to take it in wherever it goes, so there it moves as
// far as the numbers drawn at the picture's size need.
void PlotDrawer::KeepYAxisTitlesOffLabels() {
  // No number was written on the left axis, so there is nothing to avoid.
  if (leftLabelX_ == std::numeric_limits<int>::max()) return;
  const int gap = std::max(2, PixelRound(4 * ctx_.PlotScale));
  for (PlotText& t : tab_.Texts) {
    if (t.IsAxisTitle != 2 || t.Orientation != 1) continue;
    // 999 marks an edge that has not been measured. The item goes through DrawPlotTextItem first,
    // because the overlap below is worked out from its right edge.
    if (t.theRect.Right == 999 || t.theRect.Bottom == 999) DrawPlotTextItem(ctx_, cv_, t, &tab_, textOptions_, false);
    // With the title's right edge at 60, a gap of 4 and the numbers starting at 55, it moves 9
    // pixels left. If its left edge is at 6 and this is no export, it moves 6 and stops at 0.
    int over = t.theRect.Right + gap - leftLabelX_;
    if (!ctx_.Exporting) over = std::min<int>(over, t.theRect.Left);
    if (over <= 0) continue;
    t.theRect.Left = static_cast<int16_t>(t.theRect.Left - over);
    t.theRect.Right = static_cast<int16_t>(t.theRect.Right - over);
  }
}

// The horizontal title of the lower X axis lies below that axis's numbers
// in the same way: when its top would reach into them it moves down, and keeps
// that place.
void PlotDrawer::KeepXAxisTitlesOffLabels() {
  if (bottomLabelY_ == std::numeric_limits<int>::min()) return;
  const int gap = std::max(1, PixelRound(2 * ctx_.PlotScale));
  for (PlotText& t : tab_.Texts) {
    if (t.IsAxisTitle != 1 || t.Orientation != 0) continue;
    // With numbers ending at y = 370, a gap of 2 and the title's top at 365, the title moves down
    // 7 pixels.
    const int over = bottomLabelY_ + gap - t.theRect.Top;
    if (over <= 0) continue;
    t.theRect.Top = static_cast<int16_t>(std::min(t.theRect.Top + over, 32000));
    // An unmeasured bottom keeps its 999 mark; shifting it would make it look like a real edge.
    // The cap at 32000 keeps the sum within 16 bits.
    if (t.theRect.Bottom != 999) t.theRect.Bottom = static_cast<int16_t>(std::min(t.theRect.Bottom + over, 32000));
  }
}

void PlotDrawer::Widen(int x, int y) {
  if (ctx_.Printing || ctx_.DoingBitmap) return;
  minMax_.left = std::min(minMax_.left, x);
  minMax_.right = std::max(minMax_.right, x);
  minMax_.top = std::min(minMax_.top, y);
  minMax_.bottom = std::max(minMax_.bottom, y);
}

// Replaces axis limits and the interval by the values of document variables, written into the
// curve itself. A variable number out of range, or a variable that is unused, undefined or not
// finite, leaves the curve's own value.
void PlotDrawer::ApplyAxisVariables(PlotCurve& c) {
  auto apply = [&](int pos, int a) {
    for (int j = 0; j < 3; ++j) {
      // Three entries belong to each position, in the order minimum, maximum, interval: the left Y
      // axis (position 2) uses entries 6, 7 and 8.
      const int vn = s_.MinMaxVarNo[static_cast<size_t>(pos * 3 + j)];
      if (vn <= 0 || vn > MainBlock().NVars()) continue;
      const VariableRec& v = MainBlock().Var(vn);
      if (v.InUse == 0 || v.Value == -9999 || v.Value == kUndefined || !std::isfinite(v.Value)) continue;
      (j == 0 ? c.MinV : j == 1 ? c.MaxV : c.Interval)[static_cast<size_t>(a)] = v.Value;
    }
  };
  apply(XPos(c), 0);
  apply(YPos(c), 1);
}

// Selects the font of position p, with sizeOverride for small parts such as exponents. The angle
// starts at 0 here, so a call also undoes the rotation left by an earlier label.
void PlotDrawer::AxisFont(int p, double sizeOverride) {
  CanvasFont f;
  f.fontIndex = s_.AxisFontNo[static_cast<size_t>(p)];
  const int size = s_.AxisSizeNo[static_cast<size_t>(p)];
  f.size = sizeOverride > 0 ? sizeOverride : (size > 0 ? size : 10);
  f.scale = ctx_.PlotScale;
  f.style = s_.AxisStyleNo[static_cast<size_t>(p)];
  f.rgb = PlotColorRGB(ctx_.OutputColorIndex(s_.AxisColorNo[static_cast<size_t>(p)]));
  cv_.SetFont(f);
}

std::string PlotDrawer::TickLabel(int axis, double value) {
  const int a = axis - 1;
  const PlotCurve& c = *c_;
  DecForm f;
  f.Digits = c.PlotDigits[static_cast<size_t>(a)];
  const uint8_t style = c.Style[static_cast<size_t>(a)];
  f.Style = style == 1 ? DecStyle::FixedDecimal : style == 3 ? DecStyle::Auto : DecStyle::FloatDecimal;
  // A tick of a linear axis within 1E-15 of zero is the rounding left by
  // adding up its interval: it reads 0. A log axis has no such ticks, and a
  // decade of 1E-20 is written as itself.
  if (std::fabs(value) < 1e-15 && f.Style == DecStyle::Auto && c.LogLinear[static_cast<size_t>(a)] != 1) {
    if (std::fabs(c.Interval[static_cast<size_t>(a)]) <= 1e-6)
      f.Style = DecStyle::FloatDecimal;
    else
      value = 0;
  }
  const int pos = axis == 1 ? XPos(c) : YPos(c);
  // The numbers are written divided by this power of ten, which DrawAxisScaleNote shows beside the
  // axis: with 3, the tick at 25000 reads 25.
  const int by = s_.ScaleAxisBy[static_cast<size_t>(pos)];
  if (by != 0) value /= std::pow(10.0, by);
  std::string text = FormatNumber(value, f);
  if (text.size() > 255) text.resize(255);
  // A number that rounds to zero loses its minus sign: -0.001 with two decimals would read -0.00
  // and becomes 0.00.
  if (!text.empty() && text[0] == '-' && text.find_first_of("123456789", 1) == std::string::npos) text.erase(0, 1);
  return text;
}

// Steps to tick n of an axis from the previous value prev, giving its pixel, whether it is
// labelled, and its text. The caller passes the returned value back as prev and stops at done;
// false means the axis has no usable interval and gets no ticks.
bool PlotDrawer::NextTick(int axis, int n, double& value, bool& done, bool& label, std::string& text, int& pixel,
                          double prev) {
  const size_t a = static_cast<size_t>(axis - 1);
  PlotCurve& c = *c_;
  done = false;
  const bool hide = NoLabels(c.Style[a]);
  if (c.LogLinear[a] == 1) {
    int k = 0;
    if (n == 1) {
      value = c.MinV[a];
    } else if (decadeStep_[a] > 1) {
      // Every m-th decade, on the powers of ten whose exponent m divides.
      const double m = decadeStep_[a];
      // The small addend keeps a logarithm of 2.9999999999 in decade 3. With m = 5 and prev =
      // 1E-3, e is -3, floor(-3 / 5) + 1 is 0, and the next tick is 1.
      const double e = std::floor(std::log10(prev) + 1e-9);
      value = std::pow(10.0, (std::floor(e / m) + 1) * m);
      k = 10;
    } else {
      // Splits prev into f x 10^d with f from 1 to below 10, then looks for the next whole
      // multiplier g above f.
      double v = prev;
      double d = std::trunc(PlotLog10(v));
      double f = v / PlotPower(10, d);
      // Truncation rounds towards zero, which is too high for values below 1: 0.05 first gives d =
      // -1 and f = 0.5, and is corrected to d = -2 and f = 5.
      if (f < 1) d -= 1, f *= 10;
      // A decade that came out slightly below its power, such as 9.99999999, is taken as 1 of the
      // next decade; otherwise the search would find the same tick again.
      if (f >= 9.9999999) d += 1, f /= 10;
      double g = 0;
      bool found = false;
      while (!found && g < 10) {
        g += 1;
        ++k;
        // From 2 the search stops at g = 3, giving a tick at 3. Without ticks inside the decade it
        // keeps going, with f following g, until g = 10 gives the next power of ten. The factor
        // 1.001 absorbs rounding in f.
        if (g > 1.001 * f) {
          found = true;
          f = g;
          if (!c.Ticksat239[a] || !decadeSubTicks_[a]) found = false;
        }
      }
      value = PlotPower(10, d) * f;
      // If rounding gave back the same value, a whole decade is skipped so that the loop moves on.
      if (value == v) value = v * 10;
    }
    // The axis ends on a tick at the maximum itself, even between decades: 1 to 50 without inner
    // ticks gives 1, 10 and 50.
    if (value >= c.MaxV[a]) {
      value = c.MaxV[a];
      done = true;
    }
    pixel = Map(axis, value);
    // The ends and the decades carry numbers; on an axis of about one decade, 2 and 5 do as well.
    label = n == 1 || done || k == 1 || k == 10 || (nDecades_[a] == 1 && (k == 2 || k == 5));
    if (hide) label = false;
  } else {
    label = !hide;
    // A missing interval becomes a fifth of the range and is stored in the curve: 0 to 10 gives 2.
    if (c.Interval[a] == 0) c.Interval[a] = (c.MaxV[a] - c.MinV[a]) / 5;
    const double iv = c.Interval[a];
    if (n == 1) {
      // The interval is still 0 when both limits are equal. That beeps and counts as an empty
      // axis, while an interval that is not finite ends the axis silently.
      if (iv == 0 || !std::isfinite(iv)) {
        if (iv == 0) {
          ErrorBeep();
          ++result_.EmptyAxes;
        }
        value = c.MinV[a];
        pixel = Map(axis, value);
        prevTickPixel_[a] = pixel;
        label = false;
        return false;
      }
      const double h = std::fabs((c.MaxV[a] - c.MinV[a]) / iv);
      // If a whole number of intervals fits the range, ticks start at the minimum; otherwise at
      // the nearest multiple of the interval. For 1.3 to 10 by 2, h is 4.35 and the first tick is
      // 2. For 0.3 it would be 0, outside the frame, where the callers leave it out.
      value = std::fabs(h - std::nearbyint(h)) < 1e-4 ? c.MinV[a] : std::nearbyint(c.MinV[a] / iv) * iv;
      pixel = Map(axis, value);
      prevTickPixel_[a] = pixel;
    } else {
      value = prev + iv;
    }
    // The tolerance keeps a last tick that adding up has pushed just past the maximum. The tick
    // beyond is still returned, unlabelled, so that the callers can draw the minor ticks between
    // the last major one and the frame.
    if (value - c.MaxV[a] > 0.001 * iv) {
      label = false;
      done = true;
    }
    pixel = Map(axis, value);
  }
  if (label) text = TickLabel(axis, value);
  return true;
}

// Writes one number at axis position p. A horizontal number with an exponent is put together from
// mantissa, times sign, 10 and raised exponent; others go out as a single text. The reach is
// recorded in penX_, penY_, leftLabelX_ and bottomLabelY_ for later numbers and for the titles.
void PlotDrawer::DrawAxisLabel(int p, int x, int y, std::string label) {
  AxisFont(p);
  globalColor_ = s_.AxisColorNo[static_cast<size_t>(p)];
  const int angle = s_.Angle[static_cast<size_t>(p)];
  const bool isX = p <= 1;
  const bool reversed = isX && s_.ReverseScale[static_cast<size_t>(p)];
  const double sc = ctx_.PlotScale;
  const size_t ePos = label.find('E');
  if (ePos == std::string::npos || angle != 0) {
    // Shortens the exponent of a rotated number: 5E+03 becomes 5E3 and 2E-05 becomes 2E-5.
    // Something must follow the matched part, so a lone zero exponent keeps its digit.
    auto cut = [&](const std::string& from, const std::string& to) {
      const size_t i = label.find(from);
      if (i != std::string::npos && i + from.size() < label.size()) label.replace(i, from.size(), to);
    };
    cut("E+0", "E");
    cut("E-0", "E-");
    cut("E+", "E");
    const int w = cv_.TextWidth(label);
    bool skip = false;
    const int lh = cv_.TextHeight("Ag");
    const double rad = angle * 3.14159265359 / 180;
    if (isX) {
      if (angle == 0) {
        SetTextJustify(ctx_, 2, 3);
        // These numbers are centred on x and penX_ is the previous centre plus the width. One
        // centred at 200 and 40 wide sets 240, so the next is left out at 230 and written at 250.
        // Copying with ToClip writes them regardless.
        if (!ctx_.ToClip && penX_ > 0) skip = reversed ? penX_ < x : penX_ > x;
      } else {
        CanvasFont f = cv_.Font();
        f.angle = angle;
        cv_.SetFont(f);
        SetTextJustify(ctx_, 1, 3);
        // Text turned counter-clockwise climbs from its starting point, so the start moves down by
        // the height it climbs, 40 pixels for a width of 40 at 90 degrees, and left by half its
        // horizontal extent.
        if (angle > 0) {
          x -= PixelRound((std::cos(rad) * w + lh * sc) * 1.01) / 2;
          y += PixelRound(std::sin(rad) * w);
        } else {
          x += lh / 2;
        }
      }
    } else if (p == 2) {
      if (angle == 0) {
        x -= 3 * (PixelRound(sc) - 1);
        SetTextJustify(ctx_, 3, 2);
      } else {
        CanvasFont f = cv_.Font();
        f.angle = angle;
        cv_.SetFont(f);
        SetTextJustify(ctx_, 1, 2);
        if (angle > 0) {
          x -= PixelRound(std::sin(rad) * lh * sc + 1.01 * std::cos(rad) * w);
          y += PixelRound(std::sin(rad) * w);
        } else {
          x = x - PixelRound(1.01 * std::cos(rad) * w) + 3 * (PixelRound(sc) - 1);
          y -= PixelRound(lh / 2.0 * sc);
        }
      }
    } else {
      if (angle == 0) {
        SetTextJustify(ctx_, 1, 2);
      } else {
        CanvasFont f = cv_.Font();
        f.angle = angle;
        cv_.SetFont(f);
        SetTextJustify(ctx_, 1, 3);
        if (angle > 0) {
          y += PixelRound(std::sin(rad) * w + lh / 2.0 * sc);
        } else {
          x += PixelRound(lh / 2.0 * sc);
          y += PixelRound(lh / 2.0 * sc);
        }
      }
    }
    if (skip) return;
    OutTextxyP(ctx_, cv_, x, y, label, false);
    // Right-aligned text ends 4 pixels short of x (OutTextxyP).
    if (p == 2) leftLabelX_ = std::min(leftLabelX_, angle == 0 ? x - w - 4 : x);
    if (p == 1 && angle == 0) bottomLabelY_ = std::max(bottomLabelY_, y);
    // A number that was skipped has returned above without changing this, so the next one is
    // compared with the last number really written.
    penX_ = reversed ? x - w : x + w;
    penY_ = y;
    return;
  }
  // Mantissa, "x", "10" and a raised exponent.
  const int h10 = cv_.TextHeight("10");
  const int size = s_.AxisSizeNo[static_cast<size_t>(p)] > 0 ? s_.AxisSizeNo[static_cast<size_t>(p)] : 10;
  // The exponent is two points smaller up to size 15 and two thirds of the size above it: 10 gives
  // 8, 18 gives 12.
  const double expSize = size <= 15 ? size - 2 : 2 * size / 3;
  std::string mant = label.substr(0, ePos);
  std::string expo = label.substr(ePos + 1);
  const bool log = (isX ? c_->LogLinear[0] : c_->LogLinear[1]) == 1;
  bool writeX = !log, write10 = true;
  // On a log axis a mantissa of 1 is dropped, so 1E+03 is written as 10 with a raised 3.
  if (log) {
    if (mant == "1") mant.clear();
    else if (mant == "-1") mant = "-";
  }
  // Strips the plus sign and a leading zero: +03 becomes 3, -05 becomes -5, +12 becomes 12.
  if (expo.rfind("+0", 0) == 0) expo.erase(0, 2);
  else if (expo.rfind("-0", 0) == 0) expo.erase(1, 1);
  else if (expo.rfind("+", 0) == 0) expo.erase(0, 1);
  if (expo.empty()) expo = "0";
  // On a linear axis a zero exponent adds nothing, so 5E+00 is written as 5.
  if (expo == "0" && !mant.empty() && !log) writeX = write10 = false, expo.clear();
  // A log axis writes its decades as powers of ten alone; a number between
  // them (at the axis's ends, 5E3) keeps its times sign: 5x10^3, not 510^3.
  if (log && !mant.empty() && mant != "-") writeX = true;
  const int wm = cv_.TextWidth(mant), w10 = write10 ? cv_.TextWidth("10") : 0;
  // The times sign and exponent are measured in the small font they are drawn in; the normal font
  // has to be set again afterwards, since the mantissa and 10 come next.
  AxisFont(p, expSize);
  const int wx = writeX ? cv_.TextWidth("x") : 0, we = cv_.TextWidth(expo);
  const int hx = cv_.TextHeight("10") / 10;
  AxisFont(p);
  const int W = wm + wx + w10 + we;
  if (isX) {
    SetTextJustify(ctx_, 1, 3);
    // The pieces are drawn from left to right, so centring is done by hand with the total width.
    x -= W / 2;
    if (penX_ > 0 && !ctx_.ToClip) {
      // Half a width must stay free between neighbours: after a number ending at 220, one 40 wide
      // has to start at 240 or later.
      if (reversed ? x + W > penX_ - W / 2 : x < penX_ + W / 2) return;
    }
  } else if (p == 2) {
    SetTextJustify(ctx_, 1, 2);
    x -= W;
  } else {
    SetTextJustify(ctx_, 1, 2);
  }
  const int x0 = x;
  if (p == 2) leftLabelX_ = std::min(leftLabelX_, x0);
  if (p == 1) bottomLabelY_ = std::max(bottomLabelY_, y);
  if (!mant.empty()) OutTextxyP(ctx_, cv_, x, y, mant, false);
  x += wm;
  if (writeX) {
    AxisFont(p, expSize);
    OutTextxyP(ctx_, cv_, x, y - hx, "x", false);
    x += wx;
    AxisFont(p);
  }
  if (write10) {
    OutTextxyP(ctx_, cv_, x, y, "10", false);
    x += w10;
  }
  if (!expo.empty()) {
    AxisFont(p, expSize);
    // The exponent sits three eighths of the digit height higher, less a scaled pixel: with a
    // height of 16 at scale 1 that is 5 pixels.
    OutTextxyP(ctx_, cv_, x, y - (3 * h10) / 8 + PixelRound(ctx_.PlotScale), expo, false);
    AxisFont(p);
  }
  penX_ = reversed ? x0 : x0 + W;
  penY_ = y;
}

// Lines on or outside the frame's sides are left out, as the border is drawn there. The pen is
// left solid in globalColor_, so callers drawing ticks afterwards have to set the border colour
// again.
void PlotDrawer::DrawVerticalGridLine(int x) {
  if (!(tab_.H0 < x && x < tab_.HMax)) return;
  SetPlotPen(ctx_, cv_, gridStyle_, s_.GridLineColorNo);
  CanvasPen pen = cv_.Pen();
  // The mask mode is added after SetPlotPen has chosen style and colour, so that grid lines darken
  // what they cross without whitening it.
  pen.mode = PenMode::Mask;
  cv_.SetPen(pen);
  cv_.Line({x, tab_.VMax}, {x, tab_.V0 - 1});
  SetPlotPen(ctx_, cv_, 1, globalColor_);
}

void PlotDrawer::DrawHorizontalGridLine(int y) {
  if (!(tab_.VMax < y && y < tab_.V0)) return;
  SetPlotPen(ctx_, cv_, gridStyle_, s_.GridLineColorNo);
  CanvasPen pen = cv_.Pen();
  pen.mode = PenMode::Mask;
  cv_.SetPen(pen);
  cv_.Line({tab_.HMax - 1, y}, {tab_.H0 + 1, y});
  SetPlotPen(ctx_, cv_, 1, globalColor_);
}

// Divides the stretch between the major ticks at pixels a and b. A positive count gives short
// ticks, a negative one full grid lines. The lower axis takes them from the first curve, the upper
// one from the first curve that uses it.
void PlotDrawer::DrawXMinorTicks(int a, int b, int count, bool log) {
  SetPlotPen(ctx_, cv_, 1, s_.BorderColorNo);
  const int l = PixelRound(s_.MinorTickSize * ctx_.PlotScale);
  // On a log axis NextTick already delivers the ticks at 2 to 9 as steps of their own.
  if (count == 0 || log) return;
  const bool upper = c_->XScale == 2;
  if (!upper && plotNo_ > 1) return;
  if (upper && processedX2_) return;
  const int n = std::abs(count);
  for (int i = 1; i <= n; ++i) {
    // Between 100 and 200 a count of 4 gives 120, 140, 160 and 180. Multiplying before dividing
    // keeps the integer rounding from adding up.
    const int x = a + (i * (b - a)) / (n + 1);
    if (!InX(x)) continue;
    if (count < 0) {
      DrawVerticalGridLine(x);
      SetPlotPen(ctx_, cv_, 1, s_.BorderColorNo);
    } else if (tab_.H0 < x && x < tab_.HMax) {
      if (!upper) {
        cv_.Line({x, tab_.V0}, {x, tab_.V0 - l});
        if (!tab_.X2ScaleExists()) cv_.Line({x, tab_.VMax}, {x, tab_.VMax + l});
      } else {
        cv_.Line({x, tab_.VMax}, {x, tab_.VMax + l});
      }
    }
  }
}

// Works like DrawXMinorTicks for a stretch of the Y axis; mirror repeats the left ticks on the
// right border when no later curve has its scale there.
void PlotDrawer::DrawYMinorTicks(int a, int b, int count, bool mirror, bool log) {
  SetPlotPen(ctx_, cv_, 1, s_.BorderColorNo);
  const int l = PixelRound(s_.MinorTickSize * ctx_.PlotScale);
  if (count == 0 || log) return;
  const bool right = c_->YScale == 2;
  if (!right && plotNo_ > 1) return;
  if (right && (processedY2_ || hasYGrid_)) return;
  const int n = std::abs(count);
  for (int i = 1; i <= n; ++i) {
    const int y = a + (i * (b - a)) / (n + 1);
    if (!(tab_.VMax < y && y < tab_.V0)) continue;
    if (count < 0) {
      DrawHorizontalGridLine(y);
      SetPlotPen(ctx_, cv_, 1, s_.BorderColorNo);
    } else if (!right) {
      cv_.Line({tab_.H0, y}, {tab_.H0 + l, y});
      if (mirror) cv_.Line({tab_.HMax, y}, {tab_.HMax - l, y});
    } else {
      cv_.Line({tab_.HMax, y}, {tab_.HMax - l, y});
    }
  }
}

// Writes the power of ten that TickLabel divided out, as an underlined note near the end of the
// axis. It may move the whole plot down, so it is called before the ticks and numbers of its axis
// are placed.
void PlotDrawer::DrawAxisScaleNote(int p) {
  const int n = s_.ScaleAxisBy[static_cast<size_t>(p)];
  if (n == 0) return;
  if (NoLabels(c_->Style[p <= 1 ? 0 : 1])) return;
  AxisFont(p);
  const int h10 = cv_.TextHeight("10");
  const int wPrefix = cv_.TextWidth("x 10^");
  int left = 0, top = 0;
  switch (p) {
    case 1: left = tab_.HMax - wPrefix, top = tab_.V0 + PixelRound(1.5 * h10); break;
    case 2: left = tab_.H0 - wPrefix, top = tab_.VMax - PixelRound(1.7 * h10); break;
    case 3: left = tab_.HMax + 5, top = tab_.VMax - PixelRound(1.7 * h10); break;
    default: left = tab_.H0 + (tab_.HMax - tab_.H0) / 2, top = tab_.VMax - 3 * h10; break;
  }
  // Above an upper X axis the Y notes go over its numbers, which would
  // otherwise touch the note at the plot's corners.
  if ((p == 2 || p == 3) && tab_.X2ScaleExists())
    top -= h10 + PixelRound(std::max<int>(s_.MajorTickSize, 0) * ctx_.PlotScale);
  // With VMax = 35 and a text height of 12, the left note would start at 15. The frame, the clip
  // rectangle and the texts move down 12 and the note starts at 27. What was already painted is in
  // the old place, hence ForceRedraw.
  if (top < 20) {
    // Make room above the plot; the window paints again with the new place.
    tab_.V0 = static_cast<int16_t>(tab_.V0 + h10);
    tab_.VMax = static_cast<int16_t>(tab_.VMax + h10);
    s_.PlotClipRect.Top = static_cast<int16_t>(s_.PlotClipRect.Top + h10);
    s_.PlotClipRect.Bottom = static_cast<int16_t>(s_.PlotClipRect.Bottom + h10);
    for (PlotText& t : tab_.Texts) {
      t.theRect.Top = static_cast<int16_t>(t.theRect.Top + h10);
      t.theRect.Bottom = static_cast<int16_t>(t.theRect.Bottom + h10);
    }
    result_.ForceRedraw = true;
    top += h10;
  }
  PlotText note;
  note.theText = "x 10\\u" + std::to_string(n);
  note.ColorNo = s_.AxisColorNo[static_cast<size_t>(p)];
  note.StyleNo = s_.AxisStyleNo[static_cast<size_t>(p)];
  note.SizeNo = static_cast<int16_t>(s_.AxisSizeNo[static_cast<size_t>(p)] > 0 ? s_.AxisSizeNo[static_cast<size_t>(p)] : 10);
  note.FontNo = s_.AxisFontNo[static_cast<size_t>(p)];
  // The 999 edges are filled in when the note is drawn; the underline and the widening of the
  // extent below need the measured values.
  note.theRect = {static_cast<int16_t>(std::clamp(left, -32000, 32000)), static_cast<int16_t>(std::clamp(top, -32000, 32000)),
                  999, 999};
  TextItemOptions opt = textOptions_;
  opt.ShowSubscripts = true;  // the raised power is markup
  DrawPlotTextItem(ctx_, cv_, note, nullptr, opt, true);
  SetPlotPen(ctx_, cv_, 1, note.ColorNo);
  cv_.Line({note.theRect.Left, note.theRect.Bottom}, {note.theRect.Right, note.theRect.Bottom});
  Widen(note.theRect.Left, note.theRect.Top);
  Widen(note.theRect.Right, note.theRect.Bottom);
}

void PlotDrawer::DrawPlotBorder() {
  SetPlotPen(ctx_, cv_, s_.BorderPenThick ? 3 : 1, s_.BorderColorNo);
  // Both paths run from the lower left to the upper right corner, one by way of the lower right,
  // the other by way of the upper left.
  cv_.Polyline({{tab_.H0, tab_.V0}, {tab_.HMax, tab_.V0}, {tab_.HMax, tab_.VMax}});
  cv_.Polyline({{tab_.H0, tab_.V0}, {tab_.H0, tab_.VMax}, {tab_.HMax, tab_.VMax}});
}

void PlotDrawer::DrawZeroLines() {
  const PlotCurve& c = *c_;
  // Two 16-bit flags in the record's four bytes: X = 0, then Y = 0.
  const bool zeroX = c.ZeroLine[0] || c.ZeroLine[1], zeroY = c.ZeroLine[2] || c.ZeroLine[3];
  // A zero line is drawn only if 0 falls within the frame, and it runs between the limits of the
  // other axis.
  if (zeroX) {
    const int x = Map(1, 0);
    if (InX(x)) cv_.Line({x, Map(2, c.MinV[1])}, {x, Map(2, c.MaxV[1])});
  }
  if (zeroY) {
    const int y = Map(2, 0);
    if (InY(y)) cv_.Line({Map(1, c.MinV[0]), y}, {Map(1, c.MaxV[0]), y});
  }
}

// Draws the axes this curve is responsible for, then the curve itself. The first curve sets up the
// X axis and the left Y axis; a later one adds an upper X or right Y axis if it is the first to
// use it.
void PlotDrawer::DrawCurveWithAxes(PlotCurve& c) {
  const double sc = ctx_.PlotScale;
  majorLen_ = PixelRound(s_.MajorTickSize * sc);
  gridStyle_ = s_.GridLineNo == 1 ? 16 : 15;
  penX_ = penY_ = -1000;
  knotCount_ = PointCount(c);
  smoothOk_ = false;
  // Smoothing is fitted before drawing, because a failed fit changes DoSpline and thereby the way
  // DrawCurve draws.
  if (c.DoSpline == 1 || c.DoSpline > 240) {
    CollectSplineKnots();
    FitCurveSmoothing();
  }
  // Both X limits at 0 mean there is no scale to map to, so neither axes nor curve nor border are
  // drawn for it.
  if (c.MinV[0] == 0 && c.MaxV[0] == 0) return;
  for (int a = 0; a < 2; ++a) {
    decadeStep_[a] = 1;
    decadeSubTicks_[a] = true;
    if (c.LogLinear[static_cast<size_t>(a)] != 1) continue;
    const double lo = c.MinV[static_cast<size_t>(a)], hi = c.MaxV[static_cast<size_t>(a)];
    const double span = PlotLog10(hi) - PlotLog10(lo);
    nDecades_[a] = PixelRound(span);
    // Ticks closer than a few pixels run together into a bar: 1E-300 to
    // 1E270 on a frame of some hundred pixels. Every 1, 2, 5, 10, 20 ...
    // decades then, the fewest that leave the ticks apart.
    if (!(span > 0)) continue;
    // For 570 decades on 400 pixels this is about 0.7 pixels. At scale 1 at least 6 are wanted, so
    // steps of 1, 2 and 5 fail and 10, with 7 pixels, is taken.
    const double perDecade = std::abs(Map(a + 1, hi) - Map(a + 1, lo)) / span;
    const double least = 6 * ctx_.PlotScale;
    for (int m = 1; m <= 1000; m *= 10) {
      for (int f : {1, 2, 5}) {
        decadeStep_[a] = m * f;
        if (decadeStep_[a] * perDecade >= least) break;
      }
      // The break above leaves only the inner loop, so the test is repeated to end the outer one.
      if (decadeStep_[a] * perDecade >= least) break;
    }
    decadeSubTicks_[a] = perDecade >= 10 * ctx_.PlotScale;
  }

  const bool upperX = c.XScale == 2;
  if (plotNo_ == 1 || (upperX && !processedX2_)) {
    const int p = plotNo_ == 1 && !upperX ? 1 : 0;
    DrawAxisScaleNote(plotNo_ == 1 ? 1 : 0);
    AxisFont(p);
    SetTextJustify(ctx_, 1, 3);
    // With a text height of 10, d is 12 and the lower numbers end 13 pixels below the frame,
    // leaving about 3 pixels free above them.
    int d = PixelRound(1.2 * cv_.TextHeight("TEST"));
    // A negative tick size draws the ticks outwards, so the numbers move away by half that length.
    if (s_.MajorTickSize < 0) d += std::abs(PixelRound(s_.MajorTickSize * sc / 2));
    double prev = c.MinV[0];
    int prevX = 0;
    for (int n = 1; n <= kMaxTicks; ++n) {
      double v = 0;
      bool done = false, label = false;
      std::string text;
      int x = 0;
      if (!NextTick(1, n, v, done, label, text, x, prev)) break;  // an empty range
      if (n == 1) prevX = prevTickPixel_[0];
      if (label && InX(x)) {
        if (p == 1)
          DrawAxisLabel(1, x, tab_.V0 + (8 * d) / 7, text);
        else
          DrawAxisLabel(0, x, tab_.VMax + PixelRound(s_.ShiftAxis[0] * sc) - (2 * d) / 7, text);
      }
      // Inward ticks would be hidden by the grid lines and are left out with them; outward ticks
      // stay visible and are drawn.
      if (!c.GridLines[0] || s_.MajorTickSize < 0) {
        SetPlotPen(ctx_, cv_, 1, s_.BorderColorNo);
        if (p == 1) {
          if (InX(x)) {
            cv_.Line({x, tab_.V0}, {x, tab_.V0 - majorLen_});
            if (!tab_.X2ScaleExists()) cv_.Line({x, tab_.VMax}, {x, tab_.VMax + majorLen_});
          }
        } else if (InX(x)) {
          cv_.Line({x, tab_.VMax}, {x, tab_.VMax + majorLen_});
        }
      }
      if (c.GridLines[0]) DrawVerticalGridLine(x);
      DrawXMinorTicks(prevX, x, c.MinorTicks[0], c.LogLinear[0] == 1);
      prevX = x;
      prev = v;
      if (done) break;
    }
  }

  // Y axis.
  // Every curve after the first on the left Y axis: the left ticks are
  // mirrored on the right border.
  bool mirror = true;
  for (size_t i = 1; i < tab_.Curves.size(); ++i)
    if (tab_.Curves[i].YScale == 2) mirror = false;
  int xl = tab_.H0 - PixelRound(sc), xr = tab_.HMax + PixelRound(3 * sc);
  // Outward ticks push the numbers away on both sides: the negative size lowers xl and raises xr.
  if (s_.MajorTickSize < 0) {
    xl += PixelRound(s_.MajorTickSize * sc);
    xr -= PixelRound(s_.MajorTickSize * sc);
  }
  if (plotNo_ == 1) DrawAxisScaleNote(2);
  const bool rightY = c.YScale == 2;
  if (rightY && !processedY2_) DrawAxisScaleNote(3);
  LayoutSideBySideBars();
  // Taken again because LayoutSideBySideBars may just have set MajorTickSize to 0.
  majorLen_ = PixelRound(s_.MajorTickSize * sc);
  {
    // A number is left out where it would overlap the one written before it.
    AxisFont(rightY ? 3 : 2);
    const int labelGap = std::max(PixelRound(10 * sc), cv_.TextHeight("Ag"));
    int lastLabelY = -(1 << 20);
    // penY_ is the place of the last number written and lastLabelY the tick it belongs to. With a
    // text height of 14, a number at 288 after one at 300 is only 12 away and is left out.
    auto clear = [&](int y) { return std::abs(y - penY_) > 10 * sc && std::abs(y - lastLabelY) >= labelGap; };
    double prev = c.MinV[1];
    int prevY = 0;
    for (int n = 1; n <= kMaxTicks; ++n) {
      double v = 0;
      bool done = false, label = false;
      std::string text;
      int y = 0;
      if (!NextTick(2, n, v, done, label, text, y, prev)) break;
      if (n == 1) prevY = prevTickPixel_[1];
      if (label && InY(y)) {
        if (plotNo_ == 1 && !rightY) {
          if (clear(y)) {
            DrawAxisLabel(2, xl, PixelRound(y - sc), text);
            lastLabelY = y;
          }
        } else if (rightY && !processedY2_) {
          if (clear(y)) {
            DrawAxisLabel(3, xr + PixelRound(s_.ShiftAxis[3] * sc), PixelRound(y - sc), text);
            lastLabelY = y;
          }
        }
      }
      // A first tick below the frame draws nothing. One above the top still gets through to the
      // minor ticks, which fill the stretch up to the frame.
      if (y <= tab_.V0) {
        SetPlotPen(ctx_, cv_, 1, s_.BorderColorNo);
        if (plotNo_ == 1 && (!c.GridLines[1] || s_.MajorTickSize < 0) && y >= tab_.VMax)
          cv_.Line({tab_.H0, y}, {tab_.H0 + majorLen_, y});
        if (((rightY && !processedY2_) || mirror) && !c.GridLines[1] && !hasYGrid_ && y >= tab_.VMax)
          cv_.Line({tab_.HMax, y}, {tab_.HMax - majorLen_, y});
        if ((plotNo_ == 1 || (rightY && !processedY2_)) && c.GridLines[1] && y >= tab_.VMax)
          DrawHorizontalGridLine(y);
        DrawYMinorTicks(prevY, y, c.MinorTicks[1], mirror, c.LogLinear[1] == 1);
      }
      prevY = y;
      prev = v;
      if (done) break;
    }
  }
  // Set after the loop, since the tick test inside it must still see whether an earlier curve drew
  // a grid.
  if (c.GridLines[1]) hasYGrid_ = true;
  if (rightY) processedY2_ = true;

  DrawCurve();
  DrawErrorBars();
  SetPlotPen(ctx_, cv_, 1, globalColor_);
  if (c.SymbolNo > 0) DrawCurveSymbols();
  // The border comes after the curve and symbols, so they do not cover it.
  DrawPlotBorder();
  SetPlotPen(ctx_, cv_, 1, globalColor_);
  DrawZeroLines();
  kx_.clear();
  ky_.clear();
}

// ---- Curves ----

void PlotDrawer::Segment(CanvasPoint a, CanvasPoint b) {
  // The ends are copies, so cutting them here leaves the caller's points alone. Styles 1, 3, 15
  // and 16 go straight to the canvas; the others are split by DrawDottedLine.
  if (ClipsSegments() && !ClipSegment(tab_, ClipRect(), a, b)) return;
  const int ln = c_->LineNo;
  if (ln == 1 || ln == 3 || ln == 15 || ln == 16)
    cv_.Line(a, b);
  else
    DrawDottedLine(ctx_, cv_, a, b, dash_);
}

void PlotDrawer::DrawCurve() {
  PlotCurve& c = *c_;
  // Either the canvas clips or the segments are cut one by one. The clip is lifted again at the
  // end, because numbers, titles and symbols may lie outside it.
  if (!ClipsSegments()) cv_.SetClip(ClipRect());
  int color = c.ColorNo;
  // Without colour output index 0 replaces the curve's colour; a bitmap follows the copy switch
  // here, as an export does.
  if ((ctx_.Printing && !ctx_.PrintColor) || ((ctx_.Exporting || ctx_.DoingBitmap) && !ctx_.CopyInColor)) color = 0;
  dash_ = DashState{};
  // A line number outside 1 to 16 draws no line, while error bars and symbols still follow.
  if (c.LineNo >= 1 && c.LineNo <= 16 && PointCount(c) > 0) {
    SetPlotPen(ctx_, cv_, c.LineNo, color);
    if (IsKind(c, PlotKind::Plot3D)) {
      // Drawn by the 3-D view.
    } else if (IsKind(c, PlotKind::BandedPlot)) {
      SpecialPlotDraw special = Special();
      DrawBandedPlot(special, c);
    } else if (IsKind(c, PlotKind::ContourPlot)) {
      if (c.ContourColorVarNo != -1) SetPlotPen(ctx_, cv_, c.LineNo, c.ContourColorVarNo);
      SpecialPlotDraw special = Special();
      DrawContourSegments(special, c);
    } else if ((c.DoSpline == 1 || c.DoSpline > 240) && smoothOk_) {
      DrawSmoothedCurve();
    } else if (c.DoSpline >= 2 && c.DoSpline <= 240) {
      DrawAveragedCurve();
    } else {
      DrawCurveLines();
    }
  }
  if (!ClipsSegments()) cv_.SetClip(std::nullopt);
}

void PlotDrawer::DrawCurveLines() {
  const PlotCurve& c = *c_;
  const int n = PointCount(c);
  if (n < 2) return;
  // Each point is mapped once; the solid lines of a curve go to the canvas in
  // batches (the same lines, in the same order, as one Line call each).
  const int ln = c.LineNo;
  const bool solid = ln == 1 || ln == 3 || ln == 15 || ln == 16;
  const bool clips = ClipsSegments();
  const CanvasRect clip = ClipRect();
  std::vector<CanvasPoint> ends;
  if (solid) ends.reserve(2 * static_cast<size_t>(std::min(n, 4096)));
  CanvasPoint last{Map(1, c.X[0]), Map(2, c.Y[0])};
  bool lastOn = PointOnScale(c, 0);
  for (int i = 1; i < n; ++i) {
    const CanvasPoint next{Map(1, c.X[static_cast<size_t>(i)]), Map(2, c.Y[static_cast<size_t>(i)])};
    const bool nextOn = PointOnScale(c, static_cast<size_t>(i));
    if (!lastOn || !nextOn) {
      // The line breaks at a point the log scale cannot show.
    } else if (!solid) {
      Segment(last, next);
    } else {
      // Copies, because ClipSegment moves the ends while the next segment has to start from the
      // uncut point.
      CanvasPoint a = last, b = next;
      if (!clips || ClipSegment(tab_, clip, a, b)) {
        ends.push_back(a);
        ends.push_back(b);
        // A batch holds 8192 ends, that is 4096 lines; what remains goes out after the loop.
        if (ends.size() >= 8192) {
          cv_.Lines(ends);
          ends.clear();
        }
      }
    }
    last = next;
    lastOn = nextOn;
  }
  if (!ends.empty()) cv_.Lines(ends);
}

// Replaces each Y after the first by a weighted mean over up to h neighbours on either side, fewer
// near the ends. The first point stays as it is. DrawCurve has checked that there is at least one
// point.
void PlotDrawer::DrawAveragedCurve() {
  const PlotCurve& c = *c_;
  const int n = PointCount(c);
  // DoSpline 2 gives h = 0 and leaves the points unchanged, 3 gives 1, and 5 gives 4.
  const int h = static_cast<int>(RoundSingleEven(std::pow(2.0, c.DoSpline - 2))) / 2;
  // Points the log scale cannot show take no part in the averages, and the
  // curve breaks where they lie.
  CanvasPoint last{Map(1, c.X[0]), Map(2, c.Y[0])};
  bool lastOn = PointOnScale(c, 0);
  for (int g = 1; g < n; ++g) {
    double sum = 0, wsum = 0;
    for (int i = std::max(0, g - h); i <= std::min(n - 1, g + h); ++i) {
      if (!PointOnScale(c, static_cast<size_t>(i))) continue;
      // Weights fall with distance: 1, 1/2, 1/3 and so on. With h = 1, the values 2, 6, 4 give (1
      // + 6 + 2) / 2 = 4.5 for the middle point.
      const double w = 1.0 / (std::abs(i - g) + 1);
      sum += w * c.Y[static_cast<size_t>(i)];
      wsum += w;
    }
    const bool on = PointOnScale(c, static_cast<size_t>(g));
    const CanvasPoint p{Map(1, c.X[static_cast<size_t>(g)]), Map(2, on ? sum / wsum : c.Y[static_cast<size_t>(g)])};
    if (lastOn && on) Segment(last, p);
    last = p;
    lastOn = on;
  }
}

// Gathers the points to fit, in axis units (the logarithm on a log axis). Up to sampleCount_
// points are taken as they are; a larger set is thinned to one point per bin along X.
void PlotDrawer::CollectSplineKnots() {
  const PlotCurve& c = *c_;
  const int n = PointCount(c);
  kx_.clear();
  ky_.clear();
  auto axisValue = [&](int a, double v) { return c.LogLinear[static_cast<size_t>(a)] == 1 ? PlotLog10(v) : v; };
  auto add = [&](int i) {
    if (!PointOnScale(c, static_cast<size_t>(i))) return;
    kx_.push_back(axisValue(0, c.X[static_cast<size_t>(i)]));
    ky_.push_back(axisValue(1, c.Y[static_cast<size_t>(i)]));
  };
  if (n <= sampleCount_) {
    for (int i = 0; i < n; ++i) add(i);
  } else {
    double lo = 1e300, hi = -1e300;
    for (int i = 0; i < n; ++i) {
      const double x = c.X[static_cast<size_t>(i)];
      if (!std::isfinite(x)) continue;
      lo = std::min(lo, x);
      hi = std::max(hi, x);
    }
    // If the data span no range the axis limits serve instead; otherwise the range is narrowed to
    // the part of the data on the axis.
    if (lo >= hi) lo = c.MinV[0], hi = c.MaxV[0];
    if (c.MinV[0] > lo) lo = c.MinV[0];
    if (c.MaxV[0] < hi) hi = c.MaxV[0];
    std::vector<int> owner(static_cast<size_t>(knotBins_) + 1, -1);
    for (int i = 0; i < n; ++i) {
      if (!PointOnScale(c, static_cast<size_t>(i))) continue;
      const double r = (c.X[static_cast<size_t>(i)] - lo) / (hi - lo) * sampleCount_;
      // The size is checked before the conversion to int, which is undefined for a number that
      // does not fit.
      if (!std::isfinite(r) || std::fabs(r) > 1e9) continue;
      // With the range 0 to 10 and 200 samples, X = 2.52 gives r = 50.4 and bin 51. The first
      // point to reach a bin keeps it, and reading the bins in order puts the knots in rising X.
      const int bin = static_cast<int>(RoundSingleEven(r)) + 1;
      if (bin >= 1 && bin <= knotBins_ && owner[static_cast<size_t>(bin)] < 0) owner[static_cast<size_t>(bin)] = i;
    }
    for (int b = 1; b <= knotBins_; ++b)
      if (owner[static_cast<size_t>(b)] >= 0) add(owner[static_cast<size_t>(b)]);
  }
  knotCount_ = static_cast<int>(kx_.size());
}

// Fits the spline or polynomial to the collected knots. It needs at least two knots with finite
// coordinates.
void PlotDrawer::FitCurveSmoothing() {
  PlotCurve& c = *c_;
  bool ok = knotCount_ >= 2;
  for (size_t i = 0; ok && i < kx_.size(); ++i) ok = std::isfinite(kx_[i]) && std::isfinite(ky_[i]);
  if (ok) {
    if (c.DoSpline == 1) {
      ok = spline_.Fit(kx_, ky_);
    } else {
      // The error state is held and put back around the polynomial fit, so that a failure is told
      // through ok alone.
      const SavedErrorState held;
      // The order is counted down from 256: DoSpline 254 is a parabola, and 248 and below give
      // order 8.
      const int order = std::min(8, 256 - c.DoSpline);
      ok = FitPolynomialCurve(kx_, ky_, order, poly_);
      for (double v : poly_) ok = ok && std::isfinite(v);
      held.Restore();
    }
  }
  // Smoothing is switched off in the curve itself, so later drawings use straight lines without
  // trying again. knotCount_ goes back to the point count, which DrawCurveSymbols passes on.
  if (!ok) {
    c.DoSpline = 0;
    c.CanSmooth = 0;
    knotCount_ = PointCount(c);
  }
  smoothOk_ = ok;
}

// Samples the fitted curve at even steps between the first and last knot. It relies on smoothOk_,
// which guarantees at least two knots.
void PlotDrawer::DrawSmoothedCurve() {
  const PlotCurve& c = *c_;
  double lo[2], hi[2];
  for (size_t a = 0; a < 2; ++a) {
    const bool log = c.LogLinear[a] == 1;
    lo[a] = log ? PlotLog10(c.MinV[a]) : c.MinV[a];
    hi[a] = log ? PlotLog10(c.MaxV[a]) : c.MaxV[a];
  }
  double tx = tab_.HMax - tab_.H0, ux = tab_.H0, ty = tab_.VMax - tab_.V0, uy = tab_.V0;
  if (s_.ReverseScale[static_cast<size_t>(XPos(c))]) ux = tab_.HMax, tx = -tx;
  if (s_.ReverseScale[static_cast<size_t>(YPos(c))]) uy = tab_.VMax, ty = -ty;
  // Maps without MapToPixel, because on a log axis the knots and fitted values are logarithms
  // already.
  auto pix = [&](double x, double y) {
    return CanvasPoint{SafeRound((x - lo[0]) / (hi[0] - lo[0]) * tx + ux),
                       SafeRound((y - lo[1]) / (hi[1] - lo[1]) * ty + uy)};
  };
  const bool poly = c.DoSpline > 240;
  auto value = [&](double x) { return poly ? EvalFitPolynomial(poly_, x) : spline_.Value(x); };
  const double x1 = kx_.front(), xn = kx_.back();
  // The polynomial need not pass through the first knot, so its own value is taken there.
  const double y1 = poly ? value(x1) : ky_.front();
  std::vector<CanvasPoint> pts{pix(x1, y1)};
  for (int i = 2; i <= sampleCount_; ++i) {
    // Line style 2 uses every second sample, giving DrawDottedLine longer pieces to work on.
    if (c.LineNo == 2 && i % 2 == 0) continue;
    const double x = x1 + (xn - x1) / (sampleCount_ - 1) * (i - 1);
    pts.push_back(pix(x, value(x)));
  }
  const int ln = c.LineNo;
  const bool solid = ln == 1 || ln == 3 || ln == 15 || ln == 16;
  if (solid && !ClipsSegments()) {
    cv_.Polyline(pts);
    return;
  }
  for (size_t i = 1; i < pts.size(); ++i) Segment(pts[i - 1], pts[i]);
}

void PlotDrawer::DrawCurveSymbols() {
  const PlotCurve& c = *c_;
  if (!ClipsSegments()) cv_.SetClip(ClipRect());
  const CanvasRect pr = ClipRect();
  // One pixel wider than the clip rectangle, so that a symbol centred on the frame's edge is still
  // drawn.
  const CanvasRect test{pr.left - 1, pr.top - 1, pr.right + 1, pr.bottom + 1};
  const int step = c.SymbolShowEvery;
  const int n = PointCount(c);
  // Guards the loop as well: a step of 0 would not advance, so it means no symbols.
  if (step > 0) {
    const int base = Map(2, 0);
    for (int i = 0; i < n; i += step) {
      if (!PointOnScale(c, static_cast<size_t>(i))) continue;
      int x = Map(1, c.X[static_cast<size_t>(i)]);
      const int y = Map(2, c.Y[static_cast<size_t>(i)]);
      int size = c.SymbolSize;
      // Symbol numbers above 15 are bars. Side by side they are shifted by the curve's offset, and
      // their half width is passed as a negative size in place of the symbol size.
      if (c.SymbolNo > 15 && s_.SidebySideBars) {
        x += c.BarOffset;
        size = -barHalfWidth_;
      }
      if (test.left <= x && x <= test.right && test.top <= y && y <= test.bottom)
        DrawPlotSymbol(ctx_, cv_, x, y, c.SymbolNo, c.ColorNo, size, knotCount_, pr, base);
    }
  }
  if (!ClipsSegments()) cv_.SetClip(std::nullopt);
}

// Shares the space of one data point among the bar curves. It works on all curves of the tab at
// once, so BarOffset is set for every bar curve before the first one draws its symbols.
void PlotDrawer::LayoutSideBySideBars() {
  std::vector<PlotCurve*> bars;
  for (PlotCurve& b : tab_.Curves)
    if (b.SymbolNo > 15) bars.push_back(&b);
  auto clear = [&] {
    for (PlotCurve* b : bars) b->BarOffset = 0;
  };
  if (!s_.SidebySideBars) {
    clear();
    return;
  }
  const int k = static_cast<int>(bars.size());
  // A single bar curve has nothing to stand beside, so the setting itself is switched off.
  if (k < 2) {
    clear();
    s_.SidebySideBars = false;
    return;
  }
  const int g = PixelRound((18 - bars.back()->SymbolSize) * ctx_.PlotScale);
  const int n = PointCount(*bars.back());
  s_.MajorTickSize = 0;
  if (n < 1) return;
  int offset = 0, w = 0;
  for (int j = 1; j <= k; ++j) {
    PlotCurve& b = *bars[static_cast<size_t>(j - 1)];
    if (j == 1) {
      // The last bar curve supplies n, so the first must have that many points before X[n - 1] is
      // read. If not, the offsets stay as they were.
      if (PointCount(b) < n) return;
      const int x1 = MapToPixel(tab_, b, 1, b.X[0]);
      const int xn = MapToPixel(tab_, b, 1, b.X[static_cast<size_t>(n - 1)]);
      // Two curves of 4 points from pixel 100 to 400 with g = 4: s = 375, the space per point w =
      // 94, the half width (376 - 40) / 16 = 21. The offsets are -47 + 4 + 21 = -22 and -22 + 45 =
      // 23, so the bars lie on either side of the point.
      const int s = PixelRound(double(xn - x1) * (n + 1) / n);
      w = PixelRound(double(s) / n);
      barHalfWidth_ = static_cast<int>(std::trunc(double(w * n - (2 * n + 2) * g) / (2.0 * n * k)));
      offset = PixelRound(-w / 2.0 + g + barHalfWidth_);
    } else {
      offset += PixelRound((w - (n - 2) / 2.0 * g) / k);
    }
    if (barHalfWidth_ < 2) barHalfWidth_ = 2;
    b.BarOffset = static_cast<int16_t>(std::clamp(offset, -32000, 32000));
  }
}

void PlotDrawer::DrawErrorBars() {
  SetPlotPen(ctx_, cv_, 1, c_->ColorNo);
  if (!ClipsSegments()) cv_.SetClip(ClipRect());
  DrawAxisErrorBars(1);
  DrawAxisErrorBars(2);
  if (!ClipsSegments()) cv_.SetClip(std::nullopt);
}

// Draws the bars of one axis, at the same points that carry symbols. The uncertainties are held by
// reference, since entries may be reset below.
void PlotDrawer::DrawAxisErrorBars(int axis) {
  PlotCurve& c = *c_;
  const size_t a = static_cast<size_t>(axis - 1);
  if (!c.DoUncertainty[a] || !c.Uncertainty[a]) return;
  const int step = c.SymbolShowEvery;
  if (step <= 0) return;
  std::vector<double>& up = *c.Uncertainty[a];
  std::vector<double>* down = nullptr;
  // Without a separate lower list the upper value serves both directions.
  if (!c.IdenticalUpperandLowerUncertainty && c.MUncertainty[a]) down = &*c.MUncertainty[a];
  const int h = PixelRound(3 * ctx_.PlotScale);
  const int n = PointCount(c);
  for (int i = 0; i < n; i += step) {
    const size_t k = static_cast<size_t>(i);
    if (!PointOnScale(c, k)) continue;
    const int x = Map(1, c.X[k]), y = Map(2, c.Y[k]);
    double u = k < up.size() ? up[k] : 0;
    // A missing or unusable entry counts as 0, which leaves just the two caps at the point.
    if (u >= kNotSet || !std::isfinite(u)) u = 0;
    double v = u;
    if (down) {
      v = k < down->size() ? (*down)[k] : 0;
      if (v >= kNotSet || !std::isfinite(v)) v = 0;
    }
    if (axis == 2) {
      int t = Map(2, c.Y[k] + u), e = Map(2, c.Y[k] - v);
      // An end that MapToPixel could not place collapses the bar onto its point. The stored
      // uncertainty is set to 0 as well, so the change outlasts this drawing.
      if (t == kPixelLimit || e == kPixelLimit) {
        t = e = y;
        if (k < up.size()) up[k] = 0;
        if (down && k < down->size()) (*down)[k] = 0;
      }
      cv_.Line({x, t}, {x, e});
      // A line leaves out its last pixel, so the extra 1 makes the cap symmetrical: h = 3 gives 7
      // pixels.
      cv_.Line({x - h, t}, {x + h + 1, t});
      cv_.Line({x - h, e}, {x + h + 1, e});
    } else {
      const int r = Map(1, c.X[k] + u), l = Map(1, c.X[k] - v);
      cv_.Line({r, y}, {l, y});
      cv_.Line({r, y - h}, {r, y + h + 1});
      cv_.Line({l, y - h}, {l, y + h + 1});
    }
  }
}

}  // namespace

PlotDrawResult DrawPlot(PlotTab& tab, PlotCanvas& canvas, const PlotDrawOptions& options) {
  PlotDrawer d(tab, canvas, options);
  return d.Run();
}

}  // namespace zor
