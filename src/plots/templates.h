// Plot templates (.ZPT): the look of a plot without its data, as a small text
// file of numbered value lines with comments and reference lists, in code
// page 1252 with CR LF line ends. A template holds the window and plot
// rectangle sizes, the scaling flags, border, background, grid, ticks, the
// axis labels' font, the fonts of axis titles and legend texts, and each
// curve's line, symbol and colour.
//
// How to use it:
//   PlotTemplate t = PlotTemplateOf(tab, FormatInfo());
//   WritePlotTemplateFile(path, t, why);
//   PlotTemplate u;
//   if (ReadPlotTemplateFile(path, u, why)) ApplyPlotTemplate(tab, u, screen);
// The reader parses the whole file before anything is applied: a damaged
// file changes nothing.
#pragma once
#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/options.h"
#include "plots/model/plot_list.h"

namespace zor {

// The values of a template file, line by line. Four-entry arrays are in the
// file's axis order: bottom, left, top, right.
struct PlotTemplate {
  int WindowWidth = 0, WindowHeight = 0;              // line 2
  int RectLeft = 0, RectTop = 0;                      // line 3
  int RectWidth = 0, RectHeight = 0;                  // line 4
  std::array<int, 4> AutoScaling{};                   // line 5
  int BorderThick = 0, BorderColor = 0, Background = 0;  // lines 6-8
  int GridLine = 0, GridLineColor = 0;                // lines 9-10
  int MajorTick = 0, MinorTick = 0;                   // lines 11-12
  int AxisFont = 0, AxisSize = 0, AxisStyle = 0, AxisColor = 0;  // lines 13-16 (size negated: centred)
  std::array<int, 4> Angle{}, Shift{};                // lines 17-18
  int SymbolSize = 0;                                 // line 19
  int TitleFont = 0, TitleSize = 0, TitleStyle = 0, TitleColor = 0;      // lines 20-23
  int LegendFont = 0, LegendSize = 0, LegendStyle = 0, LegendColor = 0;  // lines 24-27 (colour negated)
  std::vector<std::array<int, 3>> Curves;             // LineNo, SymbolNo, ColorNo
  bool operator==(const PlotTemplate&) const = default;
};

// The template of a tab; `defaults` (the display options for new plots) give
// the axis title values of a plot without text items.
PlotTemplate PlotTemplateOf(const PlotTab& tab, const FormatInfoRec& defaults);

// The file's text (CR LF line ends).
std::string PlotTemplateText(const PlotTemplate& t);
// Parses a template file's text. False with `why` (and `out` untouched) when
// the "V1" header is missing or a value line does not hold the numbers it
// should.
bool ParsePlotTemplate(std::string_view text, PlotTemplate& out, std::string& why);

bool WritePlotTemplateFile(const std::string& path, const PlotTemplate& t, std::string& why);
bool ReadPlotTemplateFile(const std::string& path, PlotTemplate& out, std::string& why);

// The largest sizes a template may set: the screen's (0: no limit known,
// 4000 pixels used).
// Repaint draws the tab once (the window's repaint), so that the sizes of
// its texts are measured before the axis titles are centred; without it
// titles whose size is not known yet stay where they are.
struct TemplateLimits {
  int ScreenWidth = 0, ScreenHeight = 0;
  std::function<void(PlotTab&)> Repaint;
};
// Applies a template to a tab: only what its values name, by the keep rules
// of each line (-99 or a negative value keeps a field); window and rectangle
// sizes are clamped to the screen and font sizes to 1 ... 99.
void ApplyPlotTemplate(PlotTab& tab, const PlotTemplate& t, const TemplateLimits& limits);

// Names of the reference lists: colours 0..16 and symbols 0..21.
std::string TemplateColorName(int n);
std::string TemplateSymbolName(int n);

}  // namespace zor
