/*
 * Implements the editor rules as functions of plain text, numbers and state passed in, so nothing
 * is remembered between calls. Word breaking is written once as templates over bytes or UTF-16
 * units, with thin overloads on top; all of it rests on IsWordDelimiter. ToggleComment is the one
 * function that changes an EquationsText, while CopyMacroLine only reads one. The other functions
 * return texts, offsets or widths that the caller applies.
 */
#include "windows/equations/editing.h"

#include <algorithm>
#include <vector>

#include "core/charsets.h"
#include "windows/equations/text_model.h"

namespace zor {

bool IsWordDelimiter(uint32_t c) {
  switch (c) {
    case '+': case '-': case '*': case '/': case '^': case '<': case '>': case ' ': case '(':
    case ')': case '=': case ':': case ';': case '"': case '\t': case '\n': case '\r': case 0:
    case ',': case '\'':
      return true;
    default:
      return false;
  }
}

namespace {

bool IsLineSpace(uint32_t c) { return c == '\t' || c == '\n' || c == '\r'; }
bool IsBlank(uint32_t c) { return c == ' ' || IsLineSpace(c); }

// Reads a code unit as unsigned: byte 0xCE gives 206, not the sign-extended 0xFFFFFFCE it could
// give where char is signed. The index must lie inside the text.
template <class View>
uint32_t At(View t, int i) {
  using U = std::make_unsigned_t<typename View::value_type>;
  return static_cast<U>(t[static_cast<size_t>(i)]);
}

template <class View>
int WordStartOf(View t, int pos) {
  int i = pos;
  while (i > 0 && !IsWordDelimiter(At(t, i - 1))) --i;
  return i;
}

template <class View>
int WordEndOf(View t, int pos) {
  const int n = static_cast<int>(t.size());
  // The scan also ends at control characters below 0x20 that are not in the delimiter table.
  int i = pos;
  while (i < n && !IsWordDelimiter(At(t, i)) && At(t, i) >= 0x20) ++i;
  return i;
}

template <class View>
int WordBreak(View t, int pos, int code, bool ctrl) {
  const int n = static_cast<int>(t.size());
  pos = std::clamp(pos, 0, n);
  switch (code) {
    case 0:
    case 6:
      return WordStartOf(t, pos);
    case 1:
    case 7:
      return WordEndOf(t, pos);
    case 2:
    case 3:
      return pos < n && IsWordDelimiter(At(t, pos)) ? 1 : 0;
    case 4: {
      // Back over blanks and line breaks, then to the start of the word; a
      // delimiter such as "(" is a stop of its own, so the caret always moves.
      int i = pos;
      while (i > 0 && IsBlank(At(t, i - 1))) --i;
      // In "f(x" from 2 this gives 1, the parenthesis itself; from 3 the word rule below gives 2.
      if (i > 0 && IsWordDelimiter(At(t, i - 1))) return i - 1;
      return WordStartOf(t, i);
    }
    case 5: {
      int i = pos;
      // An operator or parenthesis is passed as one step; from anywhere else the rest of the word
      // is passed, which is nothing when the caret is on a blank.
      if (i < n && IsWordDelimiter(At(t, i)) && !IsBlank(At(t, i))) ++i;
      else i = WordEndOf(t, i);
      while (i < n && At(t, i) == ' ') ++i;
      if (ctrl)
        while (i < n && IsBlank(At(t, i))) ++i;
      // Guarantees progress before the end of the text: in "a\nb" from 1 without ctrl, neither
      // loop moves over the line break, so the answer is 2.
      return i == pos && i < n ? i + 1 : i;
    }
    default:
      return 0;
  }
}

template <class View>
std::pair<int, int> WordAround(View t, int pos) {
  const int n = static_cast<int>(t.size());
  if (n == 0) return {0, 0};
  pos = std::clamp(pos, 0, n);
  if (pos == n || IsWordDelimiter(At(t, pos))) {
    // A click just after a word's last character selects that word.
    if (pos > 0 && !IsWordDelimiter(At(t, pos - 1))) return {WordStartOf(t, pos), pos};
    if (pos == n) return {pos, pos};
    return {pos, pos + 1};
  }
  return {WordStartOf(t, pos), WordEndOf(t, pos)};
}

}  // namespace

int EquationWordBreak(std::string_view text, int pos, int code, bool ctrl) {
  return WordBreak(text, pos, code, ctrl);
}
int EquationWordBreak(std::u16string_view text, int pos, int code, bool ctrl) {
  return WordBreak(text, pos, code, ctrl);
}
std::pair<int, int> WordAt(std::string_view text, int pos) { return WordAround(text, pos); }
std::pair<int, int> WordAt(std::u16string_view text, int pos) { return WordAround(text, pos); }

TabStops ComputeTabStops(const std::array<int32_t, 5>& tabWidth, int pixelsPerInch) {
  TabStops r;
  auto& w = r.widthA;
  // Guards the division further down against zero.
  if (pixelsPerInch <= 0) pixelsPerInch = 96;
  int k = 1;
  for (; k <= 5; ++k) {
    // The first width that is not positive ends the list; later ones are ignored even if positive.
    if (tabWidth[static_cast<size_t>(k - 1)] <= 0) break;
    w[static_cast<size_t>(k)] = tabWidth[static_cast<size_t>(k - 1)] / 100;
  }
  if (k == 1) {
    // Entries 6 to 15 and all points stay 0 on this path, so the caller must heed apply.
    for (int c = 1; c <= 5; ++c) w[static_cast<size_t>(c)] = 20 * c;
    r.apply = false;
    return r;
  }
  if (k == 2) {
    for (int c = 2; c <= 5; ++c) w[static_cast<size_t>(c)] = c * w[1];
  } else {
    // Each missing entry repeats the last step: 10, 25, 45 goes on with 65 and 85.
    for (int c = k; c <= 5; ++c)
      w[static_cast<size_t>(c)] = 2 * w[static_cast<size_t>(c - 1)] - w[static_cast<size_t>(c - 2)];
  }
  // The step between entries 4 and 5 carries on to entry 15.
  for (int j = 6; j <= 15; ++j) w[static_cast<size_t>(j)] = w[static_cast<size_t>(j - 1)] + (w[5] - w[4]);
  // Integer division drops the fraction at each stage, so the order matters: width 30 at 120
  // pixels per inch gives 210 / 8 = 26, then 2496 / 120 = 20.
  for (int j = 1; j <= 15; ++j)
    r.points[static_cast<size_t>(j - 1)] = ((w[static_cast<size_t>(j)] * 7) / 8 * 96) / pixelsPerInch;
  r.apply = true;
  return r;
}

int UnbalancedParenthesis(std::string_view line) {
  // Offsets of the "(" still open, innermost last; a ")" removes the latest one.
  std::vector<int> open;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '(') {
      open.push_back(static_cast<int>(i));
    } else if (line[i] == ')') {
      if (open.empty()) return static_cast<int>(i);
      open.pop_back();
    }
  }
  return open.empty() ? -1 : open.back();
}

// Spaces and tabs at the end stay. The cast keeps UTF-8 bytes from 0x80 up from counting as
// negative, and so as control characters, where char is signed.
std::string_view WithoutTrailingBreaks(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.back()) < 0x20 && s.back() != '\t') s.remove_suffix(1);
  return s;
}

bool ToggleComment(EquationsText& t, char open, char close) {
  const int s = t.SelMin();
  const int e = t.SelMax();
  if (e <= s) return false;
  const std::string& text = t.Str();
  // The last real character of the selection.
  int last = std::min(e, t.Length()) - 1;
  if (last < s) return false;
  const int q = last + 1;
  // Requiring last > s keeps a single selected quote from counting as both marks.
  if (last > s && text[static_cast<size_t>(s)] == open && text[static_cast<size_t>(last)] == close) {
    // The closing mark goes first, so that s and last still fit the text. For "{ab}" at 0, q is 4
    // and the bare text ends at q - 2 = 2.
    t.Edit(last, 1, "");
    t.Edit(s, 1, "");
    t.SetNormal(s, q - 2);
    t.Select(s, q - 2);
    return true;
  }
  // Again the end comes first, since inserting at s would shift q. The two marks make the new
  // range end at q + 2.
  t.Edit(q, 0, std::string(1, close));
  t.Edit(s, 0, std::string(1, open));
  t.SetComment(s, q + 2, 0);
  t.Select(s, q + 2);
  return true;
}

std::string BraceCommentCaption(std::string_view selected) {
  selected = WithoutTrailingBreaks(selected);
  const bool braced = selected.size() >= 2 && selected.front() == '{' && selected.back() == '}';
  return braced ? "Undo Comment { }" : "Comment { }";
}

std::string QuoteCommentCaption(std::string_view selected) {
  selected = WithoutTrailingBreaks(selected);
  const bool quoted = selected.size() >= 2 && selected.front() == '"' && selected.back() == '"';
  return quoted ? "Undo Comment \" \"" : "Comment \" \"";
}

std::string UnitsInsertion(std::string_view text, int caret, const std::string& units) {
  // Starts on the character before the caret; at caret 0 this is -1 and the units get brackets.
  int i = std::clamp(caret, 0, static_cast<int>(text.size())) - 1;
  int steps = 0;
  while (i >= 0 && text[static_cast<size_t>(i)] == ' ' && steps < 6) {
    --i;
    ++steps;
  }
  // After seven blanks i still rests on a blank, so "(" before them no longer counts.
  const bool bare = i >= 0 && (text[static_cast<size_t>(i)] == '(' || text[static_cast<size_t>(i)] == ListSeparator);
  return bare ? units : "[" + units + "]";
}

std::string TrimmedName(std::string_view s, bool keepOne) {
  static constexpr std::string_view kStrip = "+-*/^<>()= ";
  // The front is stripped before the back, so "+-" leaves "-" with keepOne and nothing without it.
  const size_t minLen = keepOne ? 1 : 0;
  while (s.size() > minLen && kStrip.find(s.front()) != std::string_view::npos) s.remove_prefix(1);
  while (s.size() > minLen && kStrip.find(s.back()) != std::string_view::npos) s.remove_suffix(1);
  if (!keepOne && s.size() == 1 && kStrip.find(s.front()) != std::string_view::npos) return {};
  return std::string(s);
}

std::string CopyMacroLine(const EquationsText& t, int start, int end) {
  if (end < start) std::swap(start, end);
  const int l1 = t.LineFromChar(start);
  const int l2 = t.LineFromChar(end);
  const int c1 = t.CharactersBetween(t.LineIndex(l1), start) + 1;
  // No + 1 here: end is exclusive, so its offset equals the column of the last selected character.
  // An end at the start of a line gives C0.
  const int c2 = t.CharactersBetween(t.LineIndex(l2), end);
  std::string line = "COPY Equations L" + std::to_string(l1 + 1) + " C" + std::to_string(c1) + ":L" +
                     std::to_string(l2 + 1) + " C" + std::to_string(c2);
  if (line.size() > 255) line.resize(255);
  return line;
}

std::array<std::string, 9> StatusTexts(const StatusState& s, const std::array<std::string, 9>& previous) {
  std::array<std::string, 9> p = previous;
  // Turning the bar off also wipes the Caps Lock panel, which stays blank until capsLock is 0 or 1
  // again if these texts come back as `previous`.
  if (!s.statusOn) {
    p.fill(std::string());
    p[0] = "  ";
    return p;
  }
  p[0] = " X";
  p[1] = " Line: " + std::to_string(s.line) + "    Char: " + std::to_string(s.column);
  p[2] = std::string(" Wrap: ") + (s.wordWrap ? "On" : "Off");
  p[3] = s.overwrite ? " Overwrite" : " Insert";
  if (s.capsLock == 0) p[4] = " Caps Lock: Off";
  else if (s.capsLock == 1) p[4] = " Caps Lock: On";
  p[5] = " " + s.unitSystem;
  p[6] = std::string(" Warnings: ") + (s.warningsOn ? "On" : "Off");
  p[7] = std::string(" Unit Chk: ") + (!s.autoCheckUnits ? "Off" : s.doAutoSetUnits ? "Auto" : "On");
  p[8] = std::string(" Complex: ") + (s.complex ? std::string("On (") + s.imaginaryUnit + ")" : "Off");
  return p;
}

int StatusPanelAt(int x, const std::array<int, 9>& widths) {
  // With widths 16 and 125, panel 0 takes 2 to 16 and panel 1 takes 19 to 142; 17 and 18 are
  // borders.
  int lo = 1;
  for (int i = 0; i <= 7; ++i) {
    const int hi = lo + widths[static_cast<size_t>(i)];
    if (x > lo && x < hi) return i;
    lo = hi + 1;
  }
  // lo - 1 is the right edge of panel 7, so that border already counts as panel 8, whose own width
  // is not used.
  return x >= lo - 1 ? 8 : -1;
}

void StepComplexMode(bool& complex, bool& usingJ, char& imaginaryUnit) {
  // Both values are reset on entry because switching off leaves usingJ true and the unit at 'j'.
  if (!complex) {
    complex = true;
    usingJ = false;
    imaginaryUnit = 'i';
  } else if (!usingJ) {
    usingJ = true;
    imaginaryUnit = 'j';
  } else {
    complex = false;
  }
}

}  // namespace zor
