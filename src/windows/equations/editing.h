// The Equations editor's rules that do not need a screen: word breaking,
// tab stops, the parenthesis scan, the comment commands, the Units List
// insertion, the Copy macro line and the status-bar texts.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace zor {

class EquationsText;

// ---- Word breaking ----
// The 21 delimiters: + - * / ^ < > blank ( ) = : ; " tab LF CR NUL , '
// Square brackets, letters, digits, '.', '_', '$', braces and every other
// character belong to words, so X[3] is one word.
bool IsWordDelimiter(uint32_t c);

enum class WordBreakCode {
  Left = 0, Right = 1, IsDelimiter = 2, Classify = 3, MoveWordLeft = 4, MoveWordRight = 5,
  LeftBreak = 6, RightBreak = 7
};
// The editor's word-break request on a text (bytes or UTF-16 units; every
// delimiter is ASCII). Positions are clamped to the text; codes above 7 and
// unknown requests answer 0.
int EquationWordBreak(std::string_view text, int pos, int code, bool ctrl = true);
int EquationWordBreak(std::u16string_view text, int pos, int code, bool ctrl = true);
// The word a double click at `pos` selects: [first, second). A click on a
// delimiter selects that character alone.
std::pair<int, int> WordAt(std::string_view text, int pos);
std::pair<int, int> WordAt(std::u16string_view text, int pos);

// ---- Tab stops ----
// From the five stored widths (hundredths of the tab unit): the widths
// TabWidthA[1..15] and the editor's stops in points. When the first width is
// not positive the widths become 20, 40, 60, 80, 100 and the editor's stops
// are left alone (apply = false).
struct TabStops {
  bool apply = false;
  std::array<int, 16> widthA{};  // entries 1..15
  std::array<int, 15> points{};  // stop k - 1 for k = 1..15
};
TabStops ComputeTabStops(const std::array<int32_t, 5>& tabWidth, int pixelsPerInch);

// ---- Parentheses ----
// The offset in a line of the parenthesis to mark bold: the innermost "(" left
// open, or the first ")" that closes nothing (the scan stops there); -1 when
// the line is balanced.
int UnbalancedParenthesis(std::string_view line);

// ---- Comment commands ----
// Comment with braces (open '{', close '}') or with double quotes (both
// '"') on the selection: removes the marks when the selection starts with the
// opening one and ends with the closing one (the text goes back to black),
// otherwise encloses the selection and colours it as a comment. Nothing
// without a selection. Answers whether it changed the text.
bool ToggleComment(EquationsText& t, char open, char close);
// The popup captions of the two comment items and of the highlight item.
std::string BraceCommentCaption(std::string_view selected);
std::string QuoteCommentCaption(std::string_view selected);
// The selection with its trailing line breaks dropped (the popup's view).
std::string_view WithoutTrailingBreaks(std::string_view selected);

// ---- Units List ----
// The text that goes in at the caret for a chosen units text: bare after "("
// or the list separator (looking back over at most six blanks), otherwise in
// square brackets.
std::string UnitsInsertion(std::string_view text, int caret, const std::string& units);

// ---- Names under the selection ----
// The selection stripped of leading and trailing characters among
// "+-*/^<>()= " (Variable Info keeps at least one character).
std::string TrimmedName(std::string_view selected, bool keepOne = false);

// ---- Copy ----
// "COPY Equations L<l1> C<c1>:L<l2> C<c2>" for a selection [start, end):
// lines from 1, c1 the column (from 1) of the first selected character, c2
// the end's offset from the start of its line; at most 255 characters.
std::string CopyMacroLine(const EquationsText& t, int start, int end);

// ---- Status bar ----
inline constexpr std::array<int, 9> kStatusPanelWidths96{16, 125, 65, 65, 85, 130, 80, 85, 50};
struct StatusState {
  bool statusOn = true;
  int line = 1, column = 1;  // of the character under the pointer, from 1
  bool wordWrap = true;
  bool overwrite = false;
  int capsLock = -1;  // -1 unknown: the panel keeps its text
  std::string unitSystem;
  bool warningsOn = true;
  bool autoCheckUnits = true, doAutoSetUnits = true;
  bool complex = false;
  char imaginaryUnit = 'i';
};
// The nine panel texts; panels the state does not decide keep `previous`.
std::array<std::string, 9> StatusTexts(const StatusState& s, const std::array<std::string, 9>& previous);
// The panel under a click at x (from the bar's left edge): panel i spans the
// open interval (lo_i, hi_i) with lo_0 = 1, hi_i = lo_i + width_i,
// lo_(i+1) = hi_i + 1; 8 for any x beyond panel 7; -1 on a border.
int StatusPanelAt(int x, const std::array<int, 9>& widths);
// Steps complex mode: off -> on (i) -> on (j) -> off.
void StepComplexMode(bool& complex, bool& usingJ, char& imaginaryUnit);

}  // namespace zor
