/*
 * Edits marked-up plot text as pure functions: a text and its byte selection go in, a changed copy
 * comes out. The editing actions clip the selection into the text, put backslash codes around or
 * beside it, and set the new selection by counting the bytes added. Font and colour share one pass
 * that drops overridden codes, while size tidies up beside the selection itself. Other functions
 * work on plain strings, such as those building markup from a style number or from an integral's
 * names and units.
 */
#include "plots/dialogs/text_markup.h"

#include <algorithm>

#include "core/message_ids.h"
#include "core/textutil.h"

namespace zor {

namespace {

// The selection clipped into the text.
MarkupEdit Clipped(MarkupEdit e) {
  const int n = static_cast<int>(e.Text.size());
  e.SelStart = std::clamp(e.SelStart, 0, n);
  // The start is clamped first because the room for the length depends on it: in a text of 5
  // bytes, start 3 and length 9 become 3 and 2.
  e.SelLength = std::clamp(e.SelLength, 0, n - e.SelStart);
  return e;
}

std::string Selected(const MarkupEdit& e) {
  return e.Text.substr(static_cast<size_t>(e.SelStart), static_cast<size_t>(e.SelLength));
}

// The whole replacement, codes included, ends up selected, so a style can be toggled off again
// right away.
MarkupEdit ReplaceSelection(MarkupEdit e, const std::string& with) {
  e.Text.replace(static_cast<size_t>(e.SelStart), static_cast<size_t>(e.SelLength), with);
  e.SelLength = static_cast<int>(with.size());
  return e;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Whether a code "\f" + kind followed by `digits` digits starts at i.
bool CodeAt(const std::string& t, size_t i, char kind, int digits) {
  // This bound also lets callers probe an offset at or past the end, as the look-ahead in
  // RemoveDoubledCodes does.
  if (i + 3 + static_cast<size_t>(digits) > t.size()) return false;
  if (t[i] != '\\' || t[i + 1] != 'f' || t[i + 2] != kind) return false;
  for (int k = 0; k < digits; ++k)
    if (!IsDigit(t[i + 3 + static_cast<size_t>(k)])) return false;
  return true;
}

// Removes every code of `kind` that is directly followed by another code of
// the same kind (the earlier one has no effect), keeping the selection on
// the same characters.
MarkupEdit RemoveDoubledCodes(MarkupEdit e, char kind, int digits) {
  const size_t len = 3 + static_cast<size_t>(digits);
  for (size_t i = 0; i < e.Text.size();) {
    if (CodeAt(e.Text, i, kind, digits) && CodeAt(e.Text, i + len, kind, digits)) {
      e.Text.erase(i, len);
      const int at = static_cast<int>(i);
      // An erased code before the selection shifts its start left; one inside it shortens its
      // length instead.
      if (at < e.SelStart)
        e.SelStart = std::max(at, e.SelStart - static_cast<int>(len));
      else if (at < e.SelStart + e.SelLength)
        e.SelLength = std::max(0, e.SelLength - static_cast<int>(len));
      // i stays put, since the next code now stands at i; a run of three codes shrinks to the
      // last.
      continue;
    }
    ++i;
  }
  return e;
}

// Leaves just the body selected, without the codes, so a later font or colour change wraps the
// same characters.
MarkupEdit WrapInCodes(MarkupEdit e, const std::string& open, const std::string& close) {
  const std::string body = Selected(e);
  e.Text.replace(static_cast<size_t>(e.SelStart), static_cast<size_t>(e.SelLength), open + body + close);
  e.SelStart += static_cast<int>(open.size());
  e.SelLength = static_cast<int>(body.size());
  return e;
}

}  // namespace

bool IsPartialSelection(const MarkupEdit& e) {
  return e.SelLength > 0 && e.SelLength < static_cast<int>(e.Text.size());
}

MarkupEdit ToggleStyleCode(MarkupEdit e, char code) {
  e = Clipped(std::move(e));
  if (e.SelLength == 0) {
    e.SelStart = 0;
    e.SelLength = static_cast<int>(e.Text.size());
  }
  std::string sel = Selected(e);
  if (sel.find('_') != std::string::npos && sel.find('\\') == std::string::npos) sel += '\\';
  const std::string mark = std::string("\\") + code;
  const size_t first = sel.find(mark);
  // The search resumes after the two bytes of the first code; without a first code, npos is passed
  // on rather than npos + 2, which would wrap round.
  const size_t second = first == std::string::npos ? first : sel.find(mark, first + 2);
  if (second != std::string::npos) {
    // The later code goes first, so that the offset of the earlier one still holds: \babc\b has
    // them at 0 and 5.
    sel.erase(second, 2);
    sel.erase(first, 2);
  } else {
    sel = mark + sel + mark;
  }
  return ReplaceSelection(std::move(e), sel);
}

MarkupEdit WrapScript(MarkupEdit e, bool superscript) {
  e = Clipped(std::move(e));
  if (e.SelLength == 0) return e;
  return ReplaceSelection(e, (superscript ? "\\u" : "\\d") + Selected(e) + "\\n");
}

MarkupEdit InsertNewLine(MarkupEdit e) {
  e = Clipped(std::move(e));
  e.Text.insert(static_cast<size_t>(e.SelStart), "\\m");
  e.SelStart += 2;
  e.SelLength = 0;
  return e;
}

int SymbolGridCode(int grid, int cell) {
  if (cell < 1 || cell > 24) return 0;
  static constexpr char kGreek[] = "abgdezhqiklmnxoprstufcyw";  // alpha to omega in the Symbol font
  static constexpr int kUseful[24] = {0xB1, 0xA5, 0xD5, 0xE5, 0xF2, 0xA8, 0xB0, 0xB6, 0xB7, 0xB9, 0xBB, 0xA3,
                                      0xAB, 0xAC, 0xAD, 0xAE, 0xAF, 0xB3, 0xDB, 0xDE, 0xD0, 0,    0,    0};
  switch (grid) {
    case 1: return kGreek[cell - 1];
    case 2: return kGreek[cell - 1] - 'a' + 'A';
    case 3: return kUseful[cell - 1];
    default: return 0;
  }
}

// Codes from 80 up become two UTF-8 bytes: F2 gives C0 | 3 = C3 and 80 | 32 = B2, all in hex.
std::string SymbolCodeText(int code) {
  if (code < 0x80) return std::string(1, static_cast<char>(code));
  // Codes A0..FF are the same characters in code page 1252 and Unicode.
  return {static_cast<char>(0xC0 | (code >> 6)), static_cast<char>(0x80 | (code & 0x3F))};
}

SymbolCellResult ActOnSymbolCell(MarkupEdit e, int grid, int cell) {
  SymbolCellResult r;
  e = Clipped(std::move(e));
  if (grid == 3 && cell >= 22 && cell <= 24) {
    static const char* const kWords[3] = {"dot", "bar", "hat"};
    static const char* const kCodes[3] = {"\\.", "\\_", "\\^"};
    if (e.SelLength == 0) {
      r.Edit = e;
      r.MessageId = kMsgSelectTextFirst;
      r.Placeholder = kWords[cell - 22];
      return r;
    }
    r.Edit = WrapInCodes(e, "\\\x01", kCodes[cell - 22]);
    return r;
  }
  const int code = SymbolGridCode(grid, cell);
  // Unknown grids and cells outside 1..24 come back unchanged, with MessageId 0.
  if (code == 0) {
    r.Edit = e;
    return r;
  }
  std::string insert;
  int caret = 0;
  if (grid == 3 && cell == 7) {
    insert = SymbolCodeText(code);  // the degree sign is an ordinary character
    caret = static_cast<int>(insert.size());
  } else {
    insert = "\\s" + SymbolCodeText(code);
    // The caret is measured before the closing code is added, so further typing stays inside the
    // symbol run.
    caret = static_cast<int>(insert.size());
    insert += "\\n";
  }
  e.Text.insert(static_cast<size_t>(e.SelStart), insert);
  e.SelStart += caret;
  e.SelLength = 0;
  r.Edit = e;
  return r;
}

std::string TwoDigits(int n) {
  const std::string s = std::to_string(n);
  // CodeAt expects exactly two digits after \fc and \fs, which this width keeps for 0 and up.
  return s.size() == 1 ? "0" + s : s.substr(0, 2);
}

MarkupEdit ApplyFontToSelection(MarkupEdit e, int font, int baseFont) {
  e = WrapInCodes(Clipped(std::move(e)), "\\fn" + std::to_string(font), "\\fn" + std::to_string(baseFont));
  // Choosing font 3 for bcd in a\fn2bcd\fn1e first gives a\fn2\fn3bcd\fn1\fn1e; this pass drops
  // the \fn2 and one \fn1.
  return RemoveDoubledCodes(std::move(e), 'n', 1);
}

MarkupEdit ApplyColorToSelection(MarkupEdit e, int color, int baseColor) {
  e = WrapInCodes(Clipped(std::move(e)), "\\fc" + TwoDigits(color), "\\fc" + TwoDigits(baseColor));
  return RemoveDoubledCodes(std::move(e), 'c', 2);
}

MarkupEdit ApplySizeToSelection(MarkupEdit e, int size, int baseSize) {
  e = Clipped(std::move(e));
  std::string sel = Selected(e);
  // A selection that is already one sized run loses its codes first.
  if (sel.size() > 10 && CodeAt(sel, 0, 's', 2) && CodeAt(sel, sel.size() - 5, 's', 2)) {
    // Five bytes go at each end, so the 13 bytes of \fs09bcd\fs14 leave bcd.
    sel = sel.substr(5, sel.size() - 10);
  }
  const std::string open = "\\fs" + TwoDigits(size), close = "\\fs" + TwoDigits(baseSize);
  size_t start = static_cast<size_t>(e.SelStart);
  e.Text.replace(start, static_cast<size_t>(e.SelLength), open + sel + close);
  const size_t after = start + open.size() + sel.size() + close.size();
  if (CodeAt(e.Text, after, 's', 2)) e.Text.erase(after, 5);
  // The check on start keeps the unsigned subtraction from wrapping; after the erase, start
  // follows the text five bytes to the left.
  if (start >= 5 && CodeAt(e.Text, start - 5, 's', 2)) {
    e.Text.erase(start - 5, 5);
    start -= 5;
  }
  e.SelStart = static_cast<int>(start + open.size());
  e.SelLength = static_cast<int>(sel.size());
  return e;
}

InclinedCheck CheckInclined(const std::string& text, int orientation) {
  InclinedCheck c;
  c.Orientation = orientation;
  if (text.find('\\') != std::string::npos || text.find('_') != std::string::npos) {
    c.InclinedEnabled = false;
    if (orientation == kTextInclined) c.Orientation = kTextVertical;
  }
  return c;
}

std::string RemoveNewLineCodes(std::string text) {
  for (size_t i = text.find("\\m"); i != std::string::npos; i = text.find("\\m", i)) text.erase(i, 2);
  return text;
}

std::string StyleToMarkup(std::string text, int styleNo) {
  text = TrimRight(text);
  if (text.find('_') != std::string::npos && text.find('\\') == std::string::npos) text += '\\';
  // Later entries wrap earlier ones: style 3 turns abc into \babc\b and then \i\babc\b\i.
  static const std::pair<int, const char*> kCodes[3] = {{1, "\\b"}, {2, "\\i"}, {4, "\\-"}};
  for (const auto& [bit, code] : kCodes) {
    if ((styleNo & bit) == 0) continue;
    const std::string c = code;
    if (text.rfind(c, 0) != 0) text = c + text;
    // Below 4 bytes one code could count as both opening and closing, so a text of just \b gets a
    // second one.
    if (text.size() < 4 || text.compare(text.size() - 2, 2, c) != 0) text += c;
  }
  return text;
}

std::string WrapUnitsForIntegral(std::string units) {
  units = Trim(units);
  if (units.size() >= 2 && units.front() == '[' && units.back() == ']') units = units.substr(1, units.size() - 2);
  if (units.find('/') != std::string::npos) units = "(" + units + ")";
  return units;
}

std::string IntegralItemText(const std::string& yName, const std::string& xName, const std::string& value,
                             const std::string& yUnits, const std::string& xUnits, bool showName, bool showUnits) {
  std::string t;
  if (showName) {
    auto cut = [&t](size_t n) {
      if (t.size() > n) t.resize(n);
    };
    // The limits count bytes. The sign and its codes take 7, which leaves 29 for yName; the next 5
    // reach 41, xName then ends at 71 at the latest and the closing part at 75. Value and units
    // are added uncut.
    t = "\\s" + SymbolCodeText(0xF2) + "\\n " + yName;
    cut(36);
    t += "\\n d(";
    cut(41);
    t += xName;
    cut(71);
    t += ") = ";
    cut(75);
  }
  t += value;
  if (showUnits) t += " [" + WrapUnitsForIntegral(yUnits) + "-" + WrapUnitsForIntegral(xUnits) + "]";
  return t;
}

}  // namespace zor
