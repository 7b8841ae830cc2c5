#include "plots/output/plot_print.h"

#include <algorithm>
#include <cmath>

#include "plots/output/plot_output.h"

namespace zor {

CanvasRect PrintExtent(const PlotTab& tab, int screenWidth, int screenHeight) {
  const SmallRect& c = tab.Settings.PlotClipRect;
  CanvasRect r{c.Left, c.Top, c.Right, c.Bottom};
  if (!tab.Curves.empty() && tab.Curves[0].PlotType == static_cast<uint8_t>(PlotKind::PolarPlot))
    r.bottom = c.Top + 2 * ((c.Right - c.Left) / 2);
  auto widen = [&](const SmallRect& s) {
    if (s.Left >= 0) r.left = std::min<int>(r.left, s.Left);
    if (s.Top >= 0) r.top = std::min<int>(r.top, s.Top);
    if (s.Right <= screenWidth && s.Right != 999) r.right = std::max<int>(r.right, s.Right);
    if (s.Bottom < screenHeight && s.Bottom != 999) r.bottom = std::max<int>(r.bottom, s.Bottom);
  };
  for (const PlotText& t : tab.Texts) widen(t.theRect);
  for (const PlotObject& o : tab.Objects) widen(o.theRect);
  return r;
}

double PlotPrintScale(const CanvasRect& extent, const PrintPage& page, double windowDpi) {
  const int w = std::max(extent.right - extent.left, 1);
  const double fit = static_cast<double>(page.Width - 2 * page.LeftMargin - page.RightMargin) / w;
  const double cap = page.PixelsPerInch * 0.95 / (windowDpi > 0 ? windowDpi : 96.0);
  return std::max(std::min(fit, cap), 0.01);
}

int PlotPrintLeft(const PrintPage& page, int transformedLeft, int w) {
  return (page.Width + transformedLeft - w) / 2 - page.RightMargin / 4;
}

int PlotPrintLines(int printedHeight, const PrintPage& page, bool withDescription) {
  int n = static_cast<int>(std::lround(static_cast<double>(printedHeight) / std::max(page.LineHeight, 1) + 2));
  if (withDescription) n += 3;
  return n;
}

namespace {

bool IsBreak(char c) { return c == ' ' || c == '+' || c == '-' || c == '^'; }

// The first line of text by the scan: up to a carriage return, or up to the
// break character whose candidate first crosses the width (that candidate is
// the line), or all of it. `from`: break characters count from there on.
size_t FirstLineEnd(const std::string& s, int width, size_t from, bool returns,
                    const std::function<int(const std::string&)>& measure, bool& atReturn) {
  atReturn = false;
  for (size_t i = 0; i < s.size(); ++i) {
    if (returns && s[i] == '\r') {
      atReturn = true;
      return i;
    }
    if ((i >= from && IsBreak(s[i])) || i + 1 == s.size()) {
      if (measure(s.substr(0, i + 1)) > width || i + 1 == s.size()) return i + 1;
    }
  }
  return s.size();
}

}  // namespace

std::vector<std::string> DescriptionPrintLines(const std::string& text, int width, int pageWidth,
                                               const std::function<int(const std::string&)>& measure) {
  std::vector<std::string> lines;
  if (text.empty()) return lines;
  if (measure(text) < pageWidth && text.find('\r') == std::string::npos && text.find('\n') == std::string::npos)
    return {text};
  std::string rest = text;
  bool atReturn = false;
  // The first line; text before a carriage return is a line of its own.
  for (;;) {
    const size_t end = FirstLineEnd(rest, width, 0, true, measure, atReturn);
    if (atReturn) {
      lines.push_back(rest.substr(0, end));
      rest = rest.substr(end + 1);
      if (!rest.empty() && rest[0] == '\n') rest.erase(0, 1);
      if (lines.size() >= 3) return lines;
      continue;
    }
    lines.push_back(rest.substr(0, end));
    rest = rest.substr(end);
    break;
  }
  if (!rest.empty() && lines.size() < 3) {
    const size_t end = FirstLineEnd(rest, width, 49, false, measure, atReturn);
    lines.push_back(rest.substr(0, end));
    rest = rest.substr(end);
  }
  const size_t lead = rest.find_first_not_of(' ');
  rest = lead == std::string::npos ? std::string() : rest.substr(lead);
  if (!rest.empty() && lines.size() < 3) lines.push_back(rest);
  for (std::string& l : lines) {
    while (!l.empty() && (l.back() == '\r' || l.back() == '\n')) l.pop_back();
  }
  return lines;
}

}  // namespace zor
