/*
 * Lays out equation text on a line-printer surface. PrintEquationLines splits the text and sends
 * each non-empty line to PrintEquationLine, which follows the comment marks, collects pieces of
 * one font and wraps them. LineWriter holds the geometry shared by all lines of one print and both
 * measures and draws, so wrapping and output use the same tab rules. PrintSelectionText is a
 * simpler path with one font and no tab stops.
 */
#include "windows/equations/print_equations.h"

#include <array>
#include <cmath>
#include <vector>

#include "core/drawing.h"
#include "core/options.h"
#include "windows/equations/editing.h"

namespace zor {

namespace {

constexpr size_t kMaxPrintLine = 4096;
constexpr std::string_view kBreakCharacters = "\t\r )*+,-/;=]^";
// Continuation lines without line numbers, with PrintIndentEquations on.
constexpr int kEquationIndent = 45;

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// One line of the print with its origin, tab stops and fonts.
class LineWriter {
 public:
  LineWriter(EquationPrintSurface& s, const LinePrintSettings& settings) : s_(s) {
    // At least 1, so that the fallback tab step in NextTab stays positive.
    cw_ = std::max(1, s.CharWidth());
    left_ = s.LeftMargin();
    // The number hangs into the left margin: with a margin of 100 and characters 10 wide, the
    // origin is 50 and a 7-character prefix puts the code at 120.
    origin_ = settings.LineNumbers ? left_ - 5 * cw_ : left_;
    limit_ = s.PageWidth() - s.RightMargin();
    const int screen = settings.ScreenPpi > 0 ? static_cast<int>(std::lround(settings.ScreenPpi)) : 96;
    const TabStops ts = ComputeTabStops(FormatInfo().TabWidth, screen);
    // Converts screen pixels to device units: at 600 per inch against a 96 ppi screen the factor
    // is 1.076 * 6.25 = 6.725, so a stop at 40 lands at 269.
    const double scale = 1.076 * s.PixelsPerInch() / screen;
    for (int k = 1; k <= 15; ++k)
      stops_[static_cast<size_t>(k - 1)] = static_cast<int>(std::lround(ts.widthA[static_cast<size_t>(k)] * scale)) +
                                           (settings.LineNumbers ? 6 * cw_ : 0);
    lineNumbers_ = settings.LineNumbers;
    indent_ = settings.LineNumbers ? 3 * cw_ : (FormatInfo().PrintIndentEquations ? kEquationIndent : 0);
  }

  // x after a tab at x.
  int NextTab(int x) const {
    const int rel = x - origin_;
    for (int stop : stops_)
      if (stop > rel) return origin_ + stop;
    int step = stops_[14] - stops_[13];
    if (step <= 0) step = 8 * cw_;
    int stop = stops_[14];
    while (stop <= rel) stop += step;
    return origin_ + stop;
  }
  // x after the text drawn (or measured) from x.
  int Advance(int x, std::string_view text, const EquationPrintFont& f, bool draw) {
    // Tabs are resolved here because the surface takes only text without them. Their width depends
    // on x, so a piece must be measured from the place where it will be drawn.
    size_t a = 0;
    while (a <= text.size()) {
      size_t tab = text.find('\t', a);
      if (tab == std::string_view::npos) tab = text.size();
      const std::string_view piece = text.substr(a, tab - a);
      if (!piece.empty()) {
        if (draw) s_.DrawText(x, piece, f);
        x += s_.TextWidth(piece, f);
      }
      if (tab == text.size()) break;
      x = NextTab(x);
      a = tab + 1;
    }
    return x;
  }

  EquationPrintSurface& s_;
  int cw_ = 1, left_ = 0, origin_ = 0, limit_ = 0, indent_ = 0;
  bool lineNumbers_ = false;
  std::array<int, 15> stops_{};
};

// One source line (with its number prefix) with wrapping, fonts and colours.
void PrintEquationLine(LineWriter& w, std::string_view prefix, std::string_view line) {
  EquationPrintSurface& s = w.s_;
  if (line.size() > kMaxPrintLine) {
    // Steps back to a character start: a 3-byte character beginning at 4095 is dropped whole and
    // 4095 bytes remain.
    size_t cut = kMaxPrintLine;
    while (cut > 0 && IsContinuationByte(line[cut])) --cut;
    line = line.substr(0, cut);
  }
  const EquationPrintFont code = SelectPrintFont(1);
  EquationPrintFont font = code;
  int x = w.origin_;
  const int textStart = prefix.empty() ? w.origin_ : w.Advance(x, prefix, code, true);
  x = textStart;
  bool lineFresh = true;       // nothing of the line printed on this output line yet
  bool inComment = false;
  bool directive = false;      // the code piece being printed is a directive
  int depth = 0, level = 0;
  size_t pieceStart = 0;
  const size_t n = line.size();

  auto fontOf = [&](bool comment) {
    if (!comment) {
      EquationPrintFont f = code;
      if (directive) f.Rgb = kDirectiveRgb;
      return f;
    }
    return font;
  };
  // Prints the pending text from pieceStart up to end. A code piece starting with "$" sets the
  // directive colour, which lasts across wraps until a comment begins or ends.
  auto flush = [&](size_t end) {
    if (end <= pieceStart) return;
    const std::string_view piece = line.substr(pieceStart, end - pieceStart);
    if (!inComment && piece[0] == '$') directive = true;
    x = w.Advance(x, piece, fontOf(inComment), true);
    lineFresh = false;
    pieceStart = end;
  };

  for (size_t i = 0; i < n && !s.Aborted(); ++i) {
    if (IsContinuationByte(line[i])) continue;
    size_t next = i + 1;
    while (next < n && IsContinuationByte(line[next])) ++next;
    // Does the pending text through this character still fit?
    const int width = w.Advance(x, line.substr(pieceStart, next - pieceStart), fontOf(inComment), false) - x;
    // A character alone on a fresh output line is kept even if it is too wide; breaking there
    // would only add an empty line.
    if (x + width > w.limit_ && !(lineFresh && pieceStart == i)) {
      size_t k = i;
      bool found = false;
      // Looks back for the last break character, which then starts the next output line: if
      // "a+bcd" overflows at "d", "a" is printed and "+bcd" goes on. k stays above pieceStart, so
      // something is printed before the break. With none found, the cut falls before the character
      // that did not fit.
      while (k > pieceStart + 1) {
        --k;
        if (kBreakCharacters.find(line[k]) != std::string_view::npos) {
          found = true;
          break;
        }
      }
      const size_t cut = found ? k : i;
      flush(cut);
      pieceStart = cut;
      s.NewLine();
      x = textStart + w.indent_;
      lineFresh = true;
      // A blank at the break is dropped.
      if (found && line[k] == ' ') ++pieceStart;
    }
    // Comment state.
    const char c = line[i];
    // level tells comment from code and depth counts open braces, so a quote inside braces is
    // plain text. An opening mark as the last character of the line opens nothing.
    const int before = level;
    bool bang = false;
    if (c == '{' && i + 1 < n) {
      ++depth;
      ++level;
      bang = line[i + 1] == '!';
    } else if (c == '}') {
      depth = std::max(0, depth - 1);
      --level;
    } else if (c == '"' && depth == 0) {
      if (level == 0) {
        if (i + 1 < n) {
          level = 1;
          bang = line[i + 1] == '!';
        }
      } else {
        level = 0;
      }
    }
    if (level < 0) level = 0;
    if (before == 0 && level > 0) {
      // The opening mark ends the code piece; the comment font follows.
      flush(next);
      inComment = true;
      directive = false;
      font = SelectPrintFont(bang ? 3 : 2);
    } else if (before > 0 && level == 0) {
      // Flushing before the state changes prints the closing mark in the comment font: "x=1 {note}
      // y=2" splits into "x=1 {", "note}" and " y=2".
      flush(next);
      inComment = false;
      directive = false;
    }
  }
  if (!s.Aborted()) flush(n);
}

}  // namespace

EquationPrintFont SelectPrintFont(int state) {
  const FormatInfoRec& f = FormatInfo();
  EquationPrintFont spec;
  spec.Face = FontNameByIndex(f.PFontNo);
  spec.Points = FontPointsForSize(f.PFontSizeNo);
  int c = 1;
  // The stored style counts from 0, so 0 is plain, 1 bold, 2 italic and 3 underlined. Code keeps c
  // at 1 and is always plain.
  if (state == 2 || state == 3) c = f.PrintCommentStyleNo[static_cast<size_t>(state - 2)] + 1;
  spec.Bold = c == 2;
  spec.Italic = c == 3;
  spec.Underline = c == 4;
  if ((state == 2 || state == 3) && f.PrintColor)
    spec.Rgb = ColorRGBByIndex(f.CommentColorNo[static_cast<size_t>(state - 2)]);
  return spec;
}

std::string LineNumberPrefix(int n) {
  std::string s = std::to_string(n);
  // Numbers above 9999 are not cut; their prefix grows and moves the code to the right.
  if (s.size() < 4) s.insert(0, 4 - s.size(), ' ');
  return s + ":  ";
}

void PrintEquationLines(std::string_view text, EquationPrintSurface& s, const LinePrintSettings& settings) {
  LineWriter w(s, settings);
  int number = 0;
  size_t a = 0;
  // Every line ends at a line break; text after the last one is a line too.
  while (a < text.size() && !s.Aborted()) {
    size_t e = text.find('\n', a);
    if (e == std::string_view::npos) e = text.size();
    std::string_view line = text.substr(a, e - a);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    ++number;
    const std::string prefix = settings.LineNumbers ? LineNumberPrefix(number) : std::string();
    s.NewLine();
    if (line.empty()) {
      if (settings.LineNumbers) {
        w.Advance(w.origin_, prefix, SelectPrintFont(1), true);
      } else {
        s.DrawText(w.left_, " ", SelectPrintFont(1));
      }
    } else {
      PrintEquationLine(w, prefix, line);
    }
    // Skipping the break means that a final one adds no line: "a\n" prints one line, "a\n\n" two.
    a = e + 1;
  }
}

void PrintSelectionText(std::string_view text, EquationPrintSurface& s) {
  const EquationPrintFont f = SelectPrintFont(1);
  const int left = s.LeftMargin();
  const int page = s.PageWidth();
  s.NewLine();
  int x = left;
  for (size_t i = 0; i < text.size() && !s.Aborted(); ++i) {
    const char c = text[i];
    if (c == '\n') {
      s.NewLine();
      x = left;
      continue;
    }
    if (c == '\r') continue;
    // The zone for breaks begins two left margins before the page edge: with a page of 800 and a
    // margin of 50, past x = 700. The break character moves to the new line, but a blank is
    // dropped.
    if (x + 2 * left > page && std::string_view(" +-/*({").find(c) != std::string_view::npos) {
      s.NewLine();
      x = left;
      if (c == ' ') continue;
    }
    if (c == '\t') {
      s.DrawText(x, "     ", f);
      x += s.TextWidth("     ", f);
      continue;
    }
    size_t next = i + 1;
    while (next < text.size() && IsContinuationByte(text[next])) ++next;
    const std::string_view ch = text.substr(i, next - i);
    s.DrawText(x, ch, f);
    x += s.TextWidth(ch, f);
    // The loop's own step then lands on the next character start.
    i = next - 1;
  }
}

}  // namespace zor
