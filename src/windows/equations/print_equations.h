// Printing the equations line by line: the fonts of code and comments, the
// optional line numbers, tab stops and the wrapping of long lines before an
// operator or blank, onto a line-printer surface that measures and draws.
// The surface (ui/) is a printer or PDF page of the shared line printer;
// tests use one with fixed-width characters.
//
// How to use it:
//   LinePrintSettings s;  s.LineNumbers = true;  s.ScreenPpi = 96;
//   PrintEquationLines(text, surface, s);          // every line of the text
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace zor {

// The font of a print state: 1 code, 2 a comment of type 0, 3 a comment of
// type 1 (opened with "!").
struct EquationPrintFont {
  std::string Face;
  int Points = 10;
  bool Bold = false, Italic = false, Underline = false;
  uint32_t Rgb = 0;  // 0xRRGGBB
  bool operator==(const EquationPrintFont&) const = default;
};
EquationPrintFont SelectPrintFont(int state);
// Directive text ("$...") prints in this colour.
inline constexpr uint32_t kDirectiveRgb = 0x008080;

// The page of the line printer as the equations use it (device units).
class EquationPrintSurface {
 public:
  virtual ~EquationPrintSurface() = default;
  virtual int LeftMargin() = 0;
  virtual int RightMargin() = 0;
  virtual int PageWidth() = 0;
  // Average character width of the print font.
  virtual int CharWidth() = 0;
  virtual int PixelsPerInch() = 0;
  // Width of a text without tabs.
  virtual int TextWidth(std::string_view text, const EquationPrintFont& font) = 0;
  // Draws a text without tabs at x on the current line.
  virtual void DrawText(int x, std::string_view text, const EquationPrintFont& font) = 0;
  // Moves on one line (a new page when the page is full).
  virtual void NewLine() = 0;
  // The user asked to stop printing.
  virtual bool Aborted() { return false; }
};

struct LinePrintSettings {
  bool LineNumbers = false;
  // Pixels per inch of the screen the tab widths were measured on.
  double ScreenPpi = 96.0;
};

// The prefix of line n (from 1) with line numbers: "   7:  ".
std::string LineNumberPrefix(int n);
// Prints the whole text, each line of it on a new output line.
void PrintEquationLines(std::string_view text, EquationPrintSurface& s, const LinePrintSettings& settings);
// Print Selection: the selected text character by character in the code
// font, breaking before " +-/*({" near the right edge; a tab prints 5 blanks.
void PrintSelectionText(std::string_view text, EquationPrintSurface& s);

}  // namespace zor
