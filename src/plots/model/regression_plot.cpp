/*
 * Turns the actual and predicted values of a fit into a new two-curve plot tab. The points are
 * laid out first, and one rounded range is taken over both value lists and used on both axes. The
 * diagonal is then a copy of the points' curve, so it carries the same axis settings. The titles
 * come last, because their positions depend on the clip rectangle and the width of the scale
 * numbers.
 */
#include "plots/model/regression_plot.h"

#include <algorithm>
#include <cmath>

#include "analyses/fit/regression.h"
#include "core/document_state.h"
#include "core/numformat.h"
#include "core/options.h"
#include "core/text_measure.h"
#include "plots/model/plot_list.h"
#include "plots/model/plot_section.h"

namespace zor {

namespace {

PlotCurve RegressionCurve(const RegressionPlotInput& in) {
  PlotCurve c;
  c.PlotNo = 1;
  c.SymbolNo = 8;
  c.SymbolSize = 7;
  c.SymbolShowEvery = 1;
  c.XScale = c.YScale = 1;
  c.TableNo = kRegressionCurveTable;
  c.GridLines = {true, true};
  c.MinorTicks = {1, 1};
  c.Style = {DecStyle::Auto, DecStyle::Auto};
  c.PlotDigits = {3, 3};
  c.ConstValue = -999;
  c.ContourColorVarNo = -1;
  c.IdenticalUpperandLowerUncertainty = true;
  c.FirstRun = static_cast<int16_t>(in.FirstRow);
  c.LastRun = static_cast<int16_t>(in.LastRow);
  c.X = in.Actual;
  c.Y = in.Predicted;
  c.NPts = static_cast<int16_t>(c.X.size());
  c.AxisName = {in.DependentName, in.DependentName + " (predicted)"};
  return c;
}

}  // namespace

int AddRegressionPlot(const RegressionPlotInput& in, int replaceTab, const TextMeasure& measure) {
  PlotList& plots = Plots();
  // Only the last tab can be replaced, since the new tab is numbered by the count after creation.
  // Deleting first frees its place, so the check for room is needed only in the other branch.
  if (replaceTab > 0 && replaceTab == plots.Count())
    plots.Dispose(replaceTab);
  else if (!RoomForAnotherPlot(plots))
    return 0;
  PlotTab& tab = plots.CreateTab();
  const int number = plots.Count();
  // Select counts from 0, while the other calls here take the 1-based number.
  plots.Select(number - 1);

  PlotCurve c = RegressionCurve(in);
  double lo = 1e308, hi = -1e308;
  for (double v : c.X) lo = std::min(lo, v), hi = std::max(hi, v);
  for (double v : c.Y) lo = std::min(lo, v), hi = std::max(hi, v);
  // Without points the extremes would stay at their inverted starting values.
  if (c.X.empty()) lo = hi = 0;
  const RegressionAxes axes = RoundRegressionAxes(lo, hi);
  // Equal limits on both axes make the diagonal run from corner to corner. Limits 0 and 10 with 5
  // major ticks give an interval of 2.
  for (size_t a = 0; a < 2; ++a) {
    c.MinV[a] = axes.Min;
    c.MaxV[a] = axes.Max;
    c.MajorTicks[a] = static_cast<int16_t>(axes.MajorTicks);
    c.Interval[a] = (axes.Max - axes.Min) / axes.MajorTicks;
  }

  // The line of perfect correlation across the common range.
  PlotCurve line = c;
  line.SymbolNo = 0;
  line.LineNo = 1;
  line.ColorNo = 2;
  line.FirstRun = 1;
  line.LastRun = 2;
  // Must match the two end points set below, as the copy still holds the count of the first curve.
  line.NPts = 2;
  line.TableNo = kPerfectCorrelationTable;
  line.AxisName = {"Line of perfect correlation", ""};
  line.X = {axes.Min, axes.Max};
  line.Y = {axes.Min, axes.Max};
  line.PlotNo = 2;

  const FormatInfoRec& f = FormatInfo();
  tab.Settings.PlotClipRect = {f.PlotLeft, static_cast<int16_t>(f.PlotTop + plots.TabStripHeight),
                               static_cast<int16_t>(f.PlotLeft + f.PlotWidth),
                               static_cast<int16_t>(f.PlotTop + f.PlotHeight + plots.TabStripHeight)};
  const SmallRect r = tab.Settings.PlotClipRect;
  tab.Curves = {c, line};

  // Axis titles: centred under the plot and, turned, left of the scale numbers.
  const std::string xTitle = in.DependentName + (in.UnitsText.empty() ? "" : " " + in.UnitsText);
  const std::string yTitle = xTitle + " (predicted)";
  plots.NewText(number, xTitle, 0, 0, tab.Settings.AxisFontNo[1],
                static_cast<int16_t>(tab.Settings.AxisSizeNo[1] * 5 / 4), 1, 0, false);
  plots.NewText(number, yTitle, 1, 0, tab.Settings.AxisFontNo[2],
                static_cast<int16_t>(tab.Settings.AxisSizeNo[2] * 5 / 4), 1, 0, false);
  const int numbers = std::max(measure.TextWidth(kFontNormal, FormatAuto(axes.Min)),
                               measure.TextWidth(kFontNormal, FormatAuto(axes.Max)));
  // Both titles are added before either reference is taken, because adding a text could move the
  // earlier ones.
  PlotText& xt = tab.Texts[tab.Texts.size() - 2];
  xt.IsAxisTitle = 1;
  xt.theRect = {static_cast<int16_t>((r.Left + r.Right + 1) / 2 - measure.TextWidth(kFontBold, xTitle) / 2),
                static_cast<int16_t>(measure.TextHeight() * 6 / 5 + r.Bottom + 5), 999, 999};
  PlotText& yt = tab.Texts.back();
  yt.IsAxisTitle = 2;
  // The turned title runs vertically, so half its text width is taken from the middle height.
  yt.theRect = {static_cast<int16_t>(r.Left - numbers - 25),
                static_cast<int16_t>((r.Top + r.Bottom) / 2 - measure.TextWidth(kFontBold, yTitle) / 2), 999, 999};
  plots.Freshen(number);
  MarkDocumentChanged();
  return number;
}

}  // namespace zor
