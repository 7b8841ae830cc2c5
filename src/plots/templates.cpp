#include "plots/templates.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>

#include "core/arith.h"
#include "core/binio.h"
#include "core/paths.h"
#include "plots/tools/plot_tools.h"
#include "plots/window/plot_geometry.h"

namespace zor {

namespace {

// The file's axis order (bottom, left, top, right) in the settings' order
// (upper X, lower X, left Y, right Y).
constexpr std::array<size_t, 4> kFileAxis{1, 2, 0, 3};

// ParsePlotTemplate looks at the first two characters only, so the rest of this line may differ.
constexpr const char* kHeader = "V1    \\\\version number for .zpt file - do not change";

// The comment of each value line 2..28, in order.
constexpr std::array<const char*, 27> kComments{
    "  \\\\plot window width and height",
    "  \\\\left and top of plot rectangle",
    "  \\\\plot rectangle width and height",
    "  \\\\auto axis scaling; bottom, left, top, right (0=off, 1=on)",
    "  \\\\border thickness (0=thin, 1=thick)",
    "  \\\\border color number  (See color list below)",
    "  \\\\plot window background color number  (See color list below)",
    "  \\\\grid line type  (0=solid, 1 = dotted)",
    "  \\\\grid line color number (See color list below)",
    "  \\\\major tick size (default=5, can be <0 for ticks outside of the plot rectangle)",
    "  \\\\minor tick size (default=3)",
    "  \\\\axis font number (See font list below)",
    "  \\\\axis font size number (default=16, use a negative number to center text wrt axis)",
    "  \\\\axis style number (see list below)",
    "  \\\\axis color number (See color list below)",
    "  \\\\angle of axis text, bottom, left, top, right",
    "  \\\\reverseshift axis position, 0 is default position",
    "  \\\\symbol size (4 to 18)",
    "  \\\\Axis label text font number (See font list below)",
    "  \\\\Axis label size number (default = 14)",
    "  \\\\Axis label style number (See style number list below)",
    "  \\\\Axis label color number (See color list below)",
    "  \\\\Legend text font number (See font list below)",
    "  \\\\Legend size number (Default=12)",
    "  \\\\Legend style number (See style list below)",
    "  \\\\Legend color number (See color number below)",
    "  \\\\number of template plot lines in template",
};

// How many numbers each value line 2..28 holds.
constexpr std::array<int, 27> kCounts{2, 2, 2, 4, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 4, 4, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};

// The most curve lines a template may announce (a curve count is 16 bits).
constexpr int kMaxTemplateCurves = 32767;

std::string Numbers(std::initializer_list<int> v) {
  std::string s;
  for (int x : v) {
    if (!s.empty()) s += ' ';
    s += std::to_string(x);
  }
  return s;
}

// The style bits a text's leading codes give: at positions 1, 3 and 5 a
// backslash followed by b (1), i (2), ? (3) or - (4).
int StyleFromCodes(const std::string& text) {
  // The place in this string plus one is the amount added: a text starting with \b\i gives 1 + 2 =
  // 3, bold italic in the file's style list.
  static constexpr std::string_view kCodes = "bi?-";
  int style = 0;
  for (size_t pos : {size_t{0}, size_t{2}, size_t{4}}) {
    if (pos + 1 >= text.size() || text[pos] != '\\') continue;
    const size_t k = kCodes.find(text[pos + 1]);
    if (k != std::string_view::npos) style += static_cast<int>(k) + 1;
  }
  return style;
}

bool ParseInt(std::string_view tok, int& v) {
  if (tok.empty() || tok.size() > 11) return false;
  std::string s(tok);
  char* end = nullptr;
  // strtol sets errno on overflow but does not reset it on success, so an old value would reject a
  // good number.
  errno = 0;
  const long x = std::strtol(s.c_str(), &end, 10);
  // end must reach the end of the token, or 12x would pass as 12. The lower bound leaves out
  // -2147483648, so a parsed number can always be negated, as ApplyPlotTemplate does with the axis
  // size.
  if (errno != 0 || end != s.c_str() + s.size() || x < -2147483647L || x > 2147483647L) return false;
  if (!(std::isdigit(static_cast<unsigned char>(s.back())))) return false;
  v = static_cast<int>(x);
  return true;
}

// The numbers of a value line (everything before its comment); false when
// one of them is not an integer or there are not `count` of them.
bool LineNumbers(std::string_view line, int count, std::vector<int>& out) {
  const size_t c = line.find('\\');
  if (c != std::string_view::npos) line = line.substr(0, c);
  // Emptied first, so one vector can serve line after line, as in the curve loop of
  // ParsePlotTemplate. After a failure it may hold the numbers read so far.
  out.clear();
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    size_t e = i;
    while (e < line.size() && line[e] != ' ' && line[e] != '\t') ++e;
    if (e > i) {
      int v = 0;
      if (!ParseInt(line.substr(i, e - i), v)) return false;
      out.push_back(v);
    }
    i = e;
  }
  return static_cast<int>(out.size()) == count;
}

// The pieces are views into text, which has to outlive them. Blank lines are kept, since
// ParsePlotTemplate finds values by line number; a final line break adds no empty line.
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t e = text.find('\n', start);
    if (e == std::string_view::npos) e = text.size();
    std::string_view l = text.substr(start, e - start);
    if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    lines.push_back(l);
    start = e + 1;
  }
  return lines;
}

int16_t FontSize(int v) { return static_cast<int16_t>(std::clamp(v, 1, 99)); }

// Only the upper left corner counts, so a text that starts inside and runs out is still inside.
bool InsideClip(const PlotTab& tab, const PlotText& t) {
  return InRect(ToCanvas(tab.Settings.PlotClipRect), {t.theRect.Left, t.theRect.Top});
}

// 999 in Right or Bottom is a marker and not a coordinate, so it must not be shifted. The sums are
// formed as int and then limited to 16 bits, which avoids wrap-around.
void OffsetText(PlotText& t, int dx, int dy) {
  SmallRect& r = t.theRect;
  r.Left = SaturateInt16(r.Left + dx);
  r.Top = SaturateInt16(r.Top + dy);
  if (r.Right != 999) r.Right = SaturateInt16(r.Right + dx);
  if (r.Bottom != 999) r.Bottom = SaturateInt16(r.Bottom + dy);
}

}  // namespace

std::string TemplateColorName(int n) {
  static constexpr std::array<const char*, 17> kNames{"Black", "Blue",  "Red",    "Green",  "Purple", "Maroon",
                                                      "Yellow", "Lime", "Olive",  "Aqua",   "Gray",   "Fuchsia",
                                                      "Navy",  "Teal",  "Silver", "LtGray", "White"};
  return n >= 0 && n < 17 ? kNames[static_cast<size_t>(n)] : "";
}

std::string TemplateSymbolName(int n) {
  static constexpr std::array<const char*, 22> kNames{
      "none",           "open circle",         "open square",           "open triangle (up)",
      "open butterfly (horz)", "open triangle (down)", "open butterfly (vert)", "open diamond",
      "filled circle",  "filled square",       "filled triangle (up)",  "filled butterfly (horz)",
      "filled triangle (down)", "filled butterfly (vert)", "filled diamond", "x",
      "filled bar",     "crosshatched bar",    "diagonal bar (NE)",     "diagonal bar (NW)",
      "rectangular fill bar", "open bar"};
  return n >= 0 && n < 22 ? kNames[static_cast<size_t>(n)] : "";
}

PlotTemplate PlotTemplateOf(const PlotTab& tab, const FormatInfoRec& defaults) {
  const PlotSettings& s = tab.Settings;
  PlotTemplate t;
  t.WindowWidth = s.PlotWindowWidth;
  t.WindowHeight = s.PlotWindowHeight;
  t.RectLeft = s.PlotClipRect.Left;
  t.RectTop = s.PlotClipRect.Top;
  t.RectWidth = s.PlotClipRect.Right - s.PlotClipRect.Left;
  t.RectHeight = s.PlotClipRect.Bottom - s.PlotClipRect.Top;
  // For i = 0, the bottom axis in the file, kFileAxis gives 1, the lower X axis in the settings.
  for (size_t i = 0; i < 4; ++i) {
    t.AutoScaling[i] = s.AutoAxisScaling[kFileAxis[i]] ? 1 : 0;
    t.Angle[i] = s.Angle[kFileAxis[i]];
    t.Shift[i] = s.ShiftAxis[kFileAxis[i]];
  }
  t.BorderThick = s.BorderPenThick ? 1 : 0;
  t.BorderColor = s.BorderColorNo;
  t.Background = s.PlotWindowBackgroundColor;
  t.GridLine = s.GridLineNo;
  t.GridLineColor = s.GridLineColorNo;
  t.MajorTick = s.MajorTickSize;
  t.MinorTick = s.MinorTickSize;
  // The file has one font for the four axes, so the lower X axis speaks for them;
  // ApplyPlotTemplate fills the whole array from it.
  t.AxisFont = s.AxisFontNo[1];
  // The minus sign asks ApplyPlotTemplate to centre the axis titles: 16 is written as -16.
  t.AxisSize = -s.AxisSizeNo[1];
  t.AxisStyle = s.AxisStyleNo[1];
  t.AxisColor = s.AxisColorNo[1];
  // 0 stands for no curve to ask, and ApplyPlotTemplate leaves symbol sizes alone at 0.
  t.SymbolSize = tab.Curves.empty() ? 0 : tab.Curves[0].SymbolSize;
  if (!tab.Texts.empty()) {
    const PlotText& x = tab.Texts.front();
    t.TitleFont = x.FontNo;
    t.TitleSize = x.SizeNo;
    // The style number wins; the codes in the text count only when it is 0.
    t.TitleStyle = x.StyleNo != 0 ? x.StyleNo : StyleFromCodes(x.theText);
    t.TitleColor = x.ColorNo;
  } else {
    t.TitleFont = defaults.AxisFontNo[1];
    t.TitleSize = defaults.AxisSizeNo[1];
    t.TitleStyle = defaults.AxisStyleNo[1];
    t.TitleColor = defaults.AxisColorNo[1];
  }
  int legendColor = t.TitleColor;
  // The first two texts are treated as the axis titles, so the last one counts as a legend only
  // from three texts on. Otherwise the legend follows the title, two sizes smaller: 14 gives 12.
  if (tab.Texts.size() > 2) {
    const PlotText& x = tab.Texts.back();
    t.LegendFont = x.FontNo;
    t.LegendSize = x.SizeNo;
    t.LegendStyle = x.StyleNo;
    legendColor = x.ColorNo;
  } else {
    t.LegendFont = t.TitleFont;
    t.LegendSize = t.TitleSize - 2;
    t.LegendStyle = t.TitleStyle;
  }
  // Since ApplyPlotTemplate skips a negative legend colour, a positive number stored this way
  // leaves the legends' colours as they are; 0 has no sign and is applied.
  t.LegendColor = -legendColor;
  for (const PlotCurve& c : tab.Curves) t.Curves.push_back({c.LineNo, c.SymbolNo, c.ColorNo});
  return t;
}

std::string PlotTemplateText(const PlotTemplate& t) {
  const std::array<std::string, 27> values{
      Numbers({t.WindowWidth, t.WindowHeight}),
      Numbers({t.RectLeft, t.RectTop}),
      Numbers({t.RectWidth, t.RectHeight}),
      Numbers({t.AutoScaling[0], t.AutoScaling[1], t.AutoScaling[2], t.AutoScaling[3]}),
      Numbers({t.BorderThick}),
      Numbers({t.BorderColor}),
      Numbers({t.Background}),
      Numbers({t.GridLine}),
      Numbers({t.GridLineColor}),
      Numbers({t.MajorTick}),
      Numbers({t.MinorTick}),
      Numbers({t.AxisFont}),
      Numbers({t.AxisSize}),
      Numbers({t.AxisStyle}),
      Numbers({t.AxisColor}),
      Numbers({t.Angle[0], t.Angle[1], t.Angle[2], t.Angle[3]}),
      Numbers({t.Shift[0], t.Shift[1], t.Shift[2], t.Shift[3]}),
      Numbers({t.SymbolSize}),
      Numbers({t.TitleFont}),
      Numbers({t.TitleSize}),
      Numbers({t.TitleStyle}),
      Numbers({t.TitleColor}),
      Numbers({t.LegendFont}),
      Numbers({t.LegendSize}),
      Numbers({t.LegendStyle}),
      Numbers({t.LegendColor}),
      Numbers({static_cast<int>(t.Curves.size())}),
  };
  std::string out;
  auto line = [&](const std::string& l) { out += l + "\r\n"; };
  line(kHeader);
  for (size_t i = 0; i < values.size(); ++i) line(values[i] + kComments[i]);
  for (size_t i = 0; i < t.Curves.size(); ++i)
    line(Numbers({t.Curves[i][0], t.Curves[i][1], t.Curves[i][2]}) +
         "  \\\\ LineNo, SymbolNo, ColorNo for plot line " + std::to_string(i + 1) + "  (See lists below)");
  // From here on the text is for people who edit the file: ParsePlotTemplate stops after the
  // announced curve lines and reads neither the terminator nor the lists.
  line("-999  \\\\terminator");
  line("\\\\");
  line("\\\\------  Color Numbers ------");
  for (int j = 0; j <= 16; ++j) line("\\\\ " + std::to_string(j) + ". " + TemplateColorName(j));
  line("\\\\");
  line("\\\\------  Font Numbers ------");
  // The font list of the plots (0 the default, Arial).
  static constexpr std::array<const char*, 8> kFonts{"Arial",           "Arial",       "Times New Roman",
                                                     "Courier New",     "Symbol",      "Century SchoolBk",
                                                     "Bookman Old Style", "MS Sans Serif"};
  for (int j = 0; j <= 7; ++j) line("\\\\ " + std::to_string(j) + ". " + kFonts[static_cast<size_t>(j)]);
  line("\\\\");
  line("\\\\------  Style Numbers ------");
  for (const char* s : {"0. none", "1. bold", "2. italic", "3. bold italic", "4. underline", "5. bold underline",
                        "6. italic underline", "7. bold italic underline"})
    line(std::string("\\\\") + s);
  line("\\\\");
  line("\\\\------  Symbol Numbers ------");
  for (int j = 0; j <= 21; ++j) line("\\\\ " + std::to_string(j) + ". " + TemplateSymbolName(j));
  line("\\\\");
  line("\\\\Enter -99 in any field if you do not wish to change that plot characteristic");
  return Utf8ToCp1252(out);
}

// out is written only at the very end, so a template that fails anywhere leaves the caller's copy
// as it was, with the reason in why.
bool ParsePlotTemplate(std::string_view text, PlotTemplate& out, std::string& why) {
  const std::vector<std::string_view> lines = SplitLines(text);
  if (lines.empty() || lines[0].substr(0, 2) != "V1") {
    why = "it is not a plot template: its first line does not begin with V1";
    return false;
  }
  std::vector<std::vector<int>> v(kCounts.size());
  for (size_t i = 0; i < kCounts.size(); ++i) {
    const size_t n = i + 1;  // 0-based line index
    if (n >= lines.size() || !LineNumbers(lines[n], kCounts[i], v[i])) {
      why = "line " + std::to_string(n + 1) + " does not hold " + std::to_string(kCounts[i]) +
            (kCounts[i] == 1 ? " whole number" : " whole numbers");
      return false;
    }
  }
  PlotTemplate t;
  t.WindowWidth = v[0][0];
  t.WindowHeight = v[0][1];
  t.RectLeft = v[1][0];
  t.RectTop = v[1][1];
  t.RectWidth = v[2][0];
  t.RectHeight = v[2][1];
  for (size_t i = 0; i < 4; ++i) {
    t.AutoScaling[i] = v[3][i];
    t.Angle[i] = v[15][i];
    t.Shift[i] = v[16][i];
  }
  t.BorderThick = v[4][0];
  t.BorderColor = v[5][0];
  t.Background = v[6][0];
  t.GridLine = v[7][0];
  t.GridLineColor = v[8][0];
  t.MajorTick = v[9][0];
  t.MinorTick = v[10][0];
  t.AxisFont = v[11][0];
  t.AxisSize = v[12][0];
  t.AxisStyle = v[13][0];
  t.AxisColor = v[14][0];
  t.SymbolSize = v[17][0];
  t.TitleFont = v[18][0];
  t.TitleSize = v[19][0];
  t.TitleStyle = v[20][0];
  t.TitleColor = v[21][0];
  t.LegendFont = v[22][0];
  t.LegendSize = v[23][0];
  t.LegendStyle = v[24][0];
  t.LegendColor = v[25][0];
  const int n = v[26][0];
  // Checked before the loop, so a negative count does not pass as no curves at all and a huge one
  // is reported as such.
  if (n < 0 || n > kMaxTemplateCurves) {
    why = "line 28 announces " + std::to_string(n) + " plot lines";
    return false;
  }
  std::vector<int> c;
  for (int i = 0; i < n; ++i) {
    const size_t at = 28 + static_cast<size_t>(i);
    if (at >= lines.size() || !LineNumbers(lines[at], 3, c)) {
      why = "line " + std::to_string(at + 1) + " does not hold 3 whole numbers";
      return false;
    }
    t.Curves.push_back({c[0], c[1], c[2]});
  }
  out = std::move(t);
  return true;
}

bool WritePlotTemplateFile(const std::string& path, const PlotTemplate& t, std::string& why) {
  return WriteFileAtomic(path, PlotTemplateText(t), &why);
}

bool ReadPlotTemplateFile(const std::string& path, PlotTemplate& out, std::string& why) {
  std::string text;
  if (!ReadWholeFile(path, text, std::size_t{1} << 20)) {
    why = "the file could not be read";
    return false;
  }
  return ParsePlotTemplate(text, out, why);
}

// Fields are judged one by one, so a template can change one trait and leave others. Negative
// font, style and colour numbers mean no change; numbers beyond the lists are cut to the last
// entry, except the axis style and axis colour, which are then ignored.
void ApplyPlotTemplate(PlotTab& tab, const PlotTemplate& t, const TemplateLimits& limits) {
  PlotSettings& s = tab.Settings;
  // Without a known screen size 4000 is the limit, so the right and bottom edges below reach at
  // most 8000 and fit 16 bits.
  const int maxW = limits.ScreenWidth > 0 ? limits.ScreenWidth : 4000;
  const int maxH = limits.ScreenHeight > 0 ? limits.ScreenHeight : 4000;
  // Window and plot rectangle.
  s.PlotWindowWidth = static_cast<int16_t>(std::clamp(t.WindowWidth, 100, maxW));
  s.PlotWindowHeight = static_cast<int16_t>(std::clamp(t.WindowHeight, 100, maxH));
  if (!tab.Is3D()) {
    const int left = std::clamp(t.RectLeft, 0, maxW), top = std::clamp(t.RectTop, 0, maxH);
    const int width = std::clamp(t.RectWidth, 10, maxW), height = std::clamp(t.RectHeight, 10, maxH);
    ApplyPlotTemplateRect(tab, {static_cast<int16_t>(left), static_cast<int16_t>(top),
                                static_cast<int16_t>(left + width), static_cast<int16_t>(top + height)},
                          false);
  }
  for (size_t i = 0; i < 4; ++i) {
    const size_t ax = kFileAxis[i];
    if (t.AutoScaling[i] == 0 || t.AutoScaling[i] == 1) s.AutoAxisScaling[ax] = t.AutoScaling[i] == 1;
    // -99 is tested before the clamp, which would turn it into -90.
    if (t.Angle[i] != -99) s.Angle[ax] = static_cast<int16_t>(std::clamp(t.Angle[i], -90, 90));
    if (t.Shift[i] != -99) s.ShiftAxis[ax] = SaturateInt16(t.Shift[i]);
  }
  if (t.BorderThick >= 0) s.BorderPenThick = t.BorderThick > 0;
  if (t.BorderColor >= 0) s.BorderColorNo = static_cast<int16_t>(std::min(t.BorderColor, 16));
  if (t.Background >= 0) s.PlotWindowBackgroundColor = static_cast<int16_t>(std::min(t.Background, 16));
  if (t.GridLine == 0 || t.GridLine == 1) s.GridLineNo = static_cast<int16_t>(t.GridLine);
  if (t.GridLineColor >= 0) s.GridLineColorNo = static_cast<int16_t>(std::min(t.GridLineColor, 16));
  // Negative tick sizes are valid and put the ticks outside the plot rectangle, so only -99 means
  // no change here.
  if (t.MajorTick != -99) s.MajorTickSize = static_cast<int16_t>(std::clamp(t.MajorTick, -99, 99));
  if (t.MinorTick != -99) s.MinorTickSize = static_cast<int16_t>(std::clamp(t.MinorTick, -99, 99));
  if (t.AxisFont >= 0) s.AxisFontNo.fill(static_cast<int16_t>(std::min(t.AxisFont, 7)));
  const bool centre = t.AxisSize < 0;
  s.AxisSizeNo.fill(FontSize(t.AxisSize < 0 ? -t.AxisSize : t.AxisSize));
  if (t.AxisStyle >= 0 && t.AxisStyle <= 7) s.AxisStyleNo.fill(static_cast<int16_t>(t.AxisStyle));
  if (t.AxisColor >= 0 && t.AxisColor <= 16) s.AxisColorNo.fill(static_cast<int16_t>(t.AxisColor));
  if (t.SymbolSize > 0)
    for (PlotCurve& c : tab.Curves) c.SymbolSize = static_cast<int16_t>(std::clamp(t.SymbolSize, 4, 18));
  // Axis titles (outside the plot rectangle), then legend texts (inside).
  const int titleFont = std::min(t.TitleFont, 7), titleStyle = std::min(t.TitleStyle, 7);
  // min caps only the top, so a negative number stays negative and still reads as no change in the
  // loop below.
  const int titleColor = std::min(t.TitleColor, 16);
  const int legendFont = std::min(t.LegendFont, 7), legendColor = std::min(t.LegendColor, 16);
  for (PlotText& x : tab.Texts) {
    if (!InsideClip(tab, x)) {
      if (titleFont >= 0) x.FontNo = static_cast<int16_t>(titleFont);
      if (t.TitleSize >= 0) x.SizeNo = FontSize(t.TitleSize);
      if (titleColor >= 0) x.ColorNo = static_cast<int16_t>(titleColor);
      // A title style of 0 leaves the text's own style, while a legend takes 0 as well.
      if (titleStyle > 0) x.StyleNo = static_cast<int16_t>(titleStyle);
    } else {
      if (legendFont >= 0) x.FontNo = static_cast<int16_t>(legendFont);
      if (t.LegendSize >= 0) x.SizeNo = FontSize(t.LegendSize);
      if (t.LegendStyle >= 0) x.StyleNo = static_cast<int16_t>(std::min(t.LegendStyle, 7));
      if (legendColor >= 0) x.ColorNo = static_cast<int16_t>(legendColor);
    }
  }
  // Centred axis titles: the bottom title across the plot, the left one
  // along it; a title wrapped in the bold code loses it on a plain axis.
  if (centre && tab.Texts.size() >= 2) {
    // Texts 0 and 1 belong to settings axes 1 and 2, lower X and left Y, hence the i + 1.
    for (size_t i = 0; i < 2; ++i) {
      std::string& text = tab.Texts[i].theText;
      // Four characters are the least that hold both codes without overlap; \bTime\b becomes Time.
      if (s.AxisStyleNo[i + 1] == 0 && text.size() >= 4 && text.compare(0, 2, "\\b") == 0 &&
          text.compare(text.size() - 2, 2, "\\b") == 0)
        text = text.substr(2, text.size() - 4);
    }
    // Repainting comes before the centring because the shifts are computed from theRect and the
    // plot edges as they stand afterwards. Without a callback the present rectangles are used.
    if (limits.Repaint) limits.Repaint(tab);
    // The bottom title moves sideways only. With H0 = 50 and HMax = 550 the middle is 300, so a
    // title from 100 to 200 shifts by 150.
    PlotText& bottom = tab.Texts[0];
    if (bottom.Orientation == 0 && bottom.theRect.Right != 999)
      OffsetText(bottom, (tab.H0 + tab.HMax) / 2 - (bottom.theRect.Left + bottom.theRect.Right) / 2, 0);
    // The left title moves only along its axis, and a Bottom of 999 rules it out, as there is no
    // height to halve.
    PlotText& left = tab.Texts[1];
    if (left.Orientation == 1 && left.theRect.Bottom != 999)
      OffsetText(left, 0, (tab.VMax + tab.V0) / 2 - (left.theRect.Top + left.theRect.Bottom) / 2);
  }
  // Curves pair up by index; surplus ones on either side are passed over.
  const size_t n = std::min(t.Curves.size(), tab.Curves.size());
  for (size_t i = 0; i < n; ++i) {
    PlotCurve& c = tab.Curves[i];
    // The three numbers are independent, and a negative one leaves its trait. The caps 21 and 16
    // are the last entries of the symbol and colour lists.
    if (t.Curves[i][0] >= 0) c.LineNo = static_cast<int16_t>(std::min(t.Curves[i][0], 8));
    if (t.Curves[i][1] >= 0) c.SymbolNo = static_cast<int16_t>(std::min(t.Curves[i][1], 21));
    if (t.Curves[i][2] >= 0) c.ColorNo = static_cast<int16_t>(std::min(t.Curves[i][2], 16));
  }
}

}  // namespace zor
