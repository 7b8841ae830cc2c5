/*
 * Trims, splits, searches, replaces and converts text, at two levels. The byte-level functions
 * scan for ASCII characters, which works on UTF-8 because no ASCII byte occurs inside a multi-byte
 * letter. The letter-level functions count, cut, find and change case by code point, and all of
 * them step through the text with LetterBytes. State beyond the arguments is touched in few
 * places: StripQuotes sets the program's error state, DisplayVariableName reads the block list,
 * and TextDecimalSeparator is a default argument of ConvertDecimalNotation.
 */
#include "core/textutil.h"

#include <charconv>

#include "core/binio.h"

#include "core/errors.h"
#include "core/model.h"

namespace zor {

// Being a default argument, it is read anew at each call of ConvertDecimalNotation, so a reader
// has to set it before it converts text.
char TextDecimalSeparator = '.';

namespace {

// The limit counts bytes. A limit of npos cuts nothing, which is how ReplaceAllAnsi shares the
// loop below.
void CutTo(std::string& s, std::size_t maxLen) {
  if (s.size() > maxLen) s.resize(maxLen);
}

bool IsTokenSeparator(char c, char listSep) {
  return c == '\t' || c == '\n' || c == ' ' || c == ':' || c == ';' || c == '=' || c == listSep;
}

void EraseLeadingBlanks(std::string& s) {
  size_t b = s.find_first_not_of(' ');
  s.erase(0, b == std::string::npos ? s.size() : b);
}

void EraseTrailingBlanks(std::string& s) {
  size_t e = s.find_last_not_of(' ');
  s.resize(e == std::string::npos ? 0 : e + 1);
}

// Replacement shared by the short and long forms.
void ReplaceAllImpl(std::string_view find, std::string_view repl, std::string& s, std::size_t maxLen) {
  // An empty find would match at every position, and the loop could run without end.
  if (find.empty()) return;
  // Searching the joined text again is allowed only when each replacement shortens s, which is
  // what makes the loop end. With two blanks replaced by one, "a    b" shrinks by one blank per
  // round until "a b" is left.
  const bool rescan = repl.size() < find.size();
  size_t from = 0;
  for (;;) {
    size_t p = s.find(find, from);
    if (p == std::string::npos) break;
    s.replace(p, find.size(), repl);
    CutTo(s, maxLen);
    // The first occurrence was at p, so a new one can only overlap the
    // inserted text: searching from p - (|find| - 1) equals starting over.
    from = rescan ? (p + 1 >= find.size() ? p + 1 - find.size() : 0) : p + repl.size();
    // The cut can remove part of the text just inserted. With maxLen 5, replacing "e" by "xyz" in
    // "abcde" leaves "abcdx" while from is 7.
    if (from > s.size()) break;
  }
}

// Integer subscript of a name part inside [...]; false when not a 1-D integer.
bool SubscriptValue(std::string_view name, char listSep, long long& v) {
  size_t open = name.find('[');
  if (open == std::string_view::npos) return false;
  size_t close = name.rfind(']');
  // A missing closing bracket is tolerated: the subscript then runs to the end of the name.
  if (close == std::string_view::npos || close < open) close = name.size();
  std::string_view sub = name.substr(open + 1, close - open - 1);
  // The prefix goes before the test for a list separator. Otherwise, with ',' as separator,
  // "X[I,5]" would count as two-dimensional instead of giving 5.
  if (sub.size() >= 2 && UpperAscii(sub[0]) == 'I' && sub[1] == ',') sub.remove_prefix(2);
  if (sub.find(listSep) != std::string_view::npos) return false;
  while (!sub.empty() && sub.front() == ' ') sub.remove_prefix(1);
  while (!sub.empty() && sub.back() == ' ') sub.remove_suffix(1);
  // from_chars accepts a minus sign but no plus sign.
  if (!sub.empty() && sub.front() == '+') sub.remove_prefix(1);
  if (sub.empty()) return false;
  auto r = std::from_chars(sub.data(), sub.data() + sub.size(), v);
  // The number must fill the whole subscript: "3.5" stops at the point and fails, as does a value
  // too large for long long.
  return r.ec == std::errc() && r.ptr == sub.data() + sub.size();
}

}  // namespace

// Keeps the length and every byte position, because only single ASCII bytes change;
// ReplaceAllNoCase relies on this.
std::string UpperCase(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = UpperAscii(c);
  return out;
}

std::string LowerCase(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return out;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
  return true;
}

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

bool EndsWith(std::string_view s, std::string_view suffix) {
  // The size test comes first, since the subtraction would wrap round for a suffix longer than s
  // and substr would throw.
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

bool StartsWithUpper(std::string_view s, std::string_view upperText) {
  if (s.size() < upperText.size()) return false;
  for (size_t i = 0; i < upperText.size(); ++i)
    if (UpperAscii(s[i]) != upperText[i]) return false;
  return true;
}

bool EndsWithUpper(std::string_view s, std::string_view upperText) {
  return s.size() >= upperText.size() && StartsWithUpper(s.substr(s.size() - upperText.size()), upperText);
}

// The result points into the caller's text and is valid only as long as that text is. A text made
// up wholly of chars gives an empty view.
std::string_view TrimLeftView(std::string_view s, std::string_view chars) {
  const size_t b = s.find_first_not_of(chars);
  return b == std::string_view::npos ? std::string_view() : s.substr(b);
}

std::string_view TrimRightView(std::string_view s, std::string_view chars) {
  const size_t e = s.find_last_not_of(chars);
  return e == std::string_view::npos ? std::string_view() : s.substr(0, e + 1);
}

std::string_view TrimView(std::string_view s, std::string_view chars) {
  return TrimLeftView(TrimRightView(s, chars), chars);
}

// The cast to unsigned char matters here and in the two functions below: where char is signed, the
// bytes of accented letters are negative and would be trimmed as control characters.
std::string TrimLeft(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && static_cast<unsigned char>(s[i]) <= ' ') ++i;
  return std::string(s.substr(i));
}

std::string TrimRight(std::string_view s) {
  size_t n = s.size();
  while (n > 0 && static_cast<unsigned char>(s[n - 1]) <= ' ') --n;
  return std::string(s.substr(0, n));
}

std::string Trim(std::string_view s) {
  // The right end is found first and bounds the left scan, so a text of blanks alone gives n = 0
  // and an empty result.
  size_t n = s.size();
  while (n > 0 && static_cast<unsigned char>(s[n - 1]) <= ' ') --n;
  size_t i = 0;
  while (i < n && static_cast<unsigned char>(s[i]) <= ' ') ++i;
  return std::string(s.substr(i, n - i));
}

std::string TrimBlanks(std::string_view s) { return std::string(TrimView(s, " ")); }
std::string TrimLeftBlanks(std::string_view s) { return std::string(TrimLeftView(s, " ")); }
std::string TrimRightBlanks(std::string_view s) { return std::string(TrimRightView(s, " ")); }
std::string TrimBlanksTabs(std::string_view s) { return std::string(TrimView(s, " \t")); }
std::string TrimRightBlanksTabs(std::string_view s) { return std::string(TrimRightView(s, " \t")); }

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t e = text.find('\n', start);
    const size_t stop = e == std::string_view::npos ? text.size() : e;
    std::string_view line = text.substr(start, stop - start);
    // Drops one CR at most, also from a last line without LF: "a\r" gives "a", and "a\r\r\n" gives
    // "a\r".
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
    if (e == std::string_view::npos) break;
    start = e + 1;
  }
  return lines;
}

std::vector<std::string> SplitLinesAtCrOrLf(std::string_view text, bool keepEmptyLast) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    lines.emplace_back(text.substr(start, i - start));
    // Takes CR LF as one line end; otherwise "a\r\nb" would give an empty line between "a" and
    // "b".
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  // start may equal the text's size here; substr then gives the empty last line.
  if (keepEmptyLast || start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

std::string JoinLines(const std::vector<std::string>& lines, std::string_view sep) {
  std::string t;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i) t += sep;
    t += lines[i];
  }
  return t;
}

std::string TextFromFile(std::string_view bytes) {
  // A UTF-8 byte-order mark is a mark of the file, not text.
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  // UTF-8 is tested first because code page text with accented letters rarely happens to be valid
  // UTF-8, while pure ASCII reads the same either way.
  return IsValidUtf8(bytes) ? std::string(bytes) : Cp1252ToUtf8(bytes);
}

TextFormHeader ReadTextFormHeader(std::string_view text) {
  const std::size_t mark = text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
  // mark is 3 only when three bytes are there, so substr cannot throw; a short text gives fewer
  // than 6 bytes and is refused before h is indexed.
  const std::string_view h = text.substr(mark, 6);
  if (h.size() < 6 || h[0] != '{' || h[1] != '$' || (h[2] != 'D' && h[2] != 'd') || (h[3] != 'S' && h[3] != 's') ||
      h[5] != '}')
    return {};
  return {mark + 6, h[4] == ',' ? ',' : '.'};
}

std::string CutUtf8(std::string_view s, std::size_t maxBytes) {
  if (s.size() <= maxBytes) return std::string(s);
  // s[cut] is the first byte left out; if it is a continuation byte, the cut lies inside a letter.
  // For "aé" (61 C3 A9) and maxBytes 2, s[2] is A9, so cut moves back to 1 and "a" remains.
  size_t cut = maxBytes;
  while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;
  return std::string(s.substr(0, cut));
}

std::string ShownBytes(std::string_view s) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(s.size());
  for (char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    // Bytes from 0x80 up pass unchanged, so accented letters stay readable. A backslash already in
    // the text is not doubled, so the result cannot be turned back with certainty.
    if (c >= ' ' && c != 0x7F) {
      out += ch;
      continue;
    }
    out += "\\x";
    out += kHex[c >> 4];
    out += kHex[c & 15];
  }
  return out;
}

// The order matters: leading blanks go first so that they use up none of the limit, and trailing
// blanks go after the cut, which can expose new ones. With maxLen 3, "  ab cd" becomes "ab cd",
// then "ab ", then "ab".
void TrimShortString(std::string& s, std::size_t maxLen) {
  EraseLeadingBlanks(s);
  CutTo(s, maxLen);
  EraseTrailingBlanks(s);
  CutTo(s, maxLen);
}

void RemoveBlanks(std::string& s) { std::erase(s, ' '); }

std::string StripSquareBrackets(std::string_view s) {
  if (!s.empty() && s.front() == '[') {
    if (s.size() < 2) return {};
    return std::string(s.substr(1, s.size() - 2));
  }
  return std::string(s);
}

void StripQuotes(std::string& s) {
  // The quotes are gone even when the error is reported, and ErrorState is left as it was when the
  // count is right.
  size_t n = std::erase(s, '\'');
  if (n != 0 && n != 2) {
    SetPlaceholder(1, "");
    ErrorState = kMsgUnmatchedQuote;
  }
}

// An empty token comes back only when text is used up, so a caller can loop on that. From "a := b"
// the first call takes "a" and leaves ":= b"; the second passes over ':' and '=' as empty tokens
// and takes "b".
void NextToken(std::string& text, std::string& token, char listSeparator) {
  token.clear();
  EraseLeadingBlanks(text);
  for (;;) {
    int depth = 0;
    bool inQuote = false;
    size_t sep = std::string::npos;
    for (size_t i = 0; i < text.size(); ++i) {
      char c = text[i];
      if (c == '\'') inQuote = !inQuote;
      else if (c == '[') ++depth;
      else if (c == ']') --depth;
      // Depth may be negative, so a stray ']' does not hide the separators after it. Brackets are
      // counted inside quotes too.
      if (!inQuote && depth <= 0 && IsTokenSeparator(c, listSeparator)) {
        sep = i;
        break;
      }
    }
    // An unclosed quote or bracket also ends here, and the rest of the text becomes one token.
    if (sep == std::string::npos) {
      token = std::move(text);
      text.clear();
      return;
    }
    token = text.substr(0, sep);
    EraseTrailingBlanks(token);
    text.erase(0, sep + 1);
    EraseLeadingBlanks(text);
    if (!token.empty() || text.empty()) return;
  }
}

void ReplaceAllShort(std::string_view find, std::string_view repl, std::string& s, std::size_t maxLen) {
  // Cutting before the search keeps s within maxLen even when find does not occur; an occurrence
  // beyond the limit is lost before it could be replaced.
  CutTo(s, maxLen);
  ReplaceAllImpl(find, repl, s, maxLen);
}

void ReplaceAllAnsi(std::string_view find, std::string_view repl, std::string& s) {
  ReplaceAllImpl(find, repl, s, std::string::npos);
}

void ReplaceAll(std::string& s, std::string_view find, std::string_view repl) {
  if (find.empty()) return;
  size_t p = 0;
  while ((p = s.find(find, p)) != std::string::npos) {
    s.replace(p, find.size(), repl);
    // Going on behind the inserted text makes one pass only: four blanks with two replaced by one
    // give two blanks, where ReplaceAllAnsi would give one.
    p += repl.size();
  }
}

std::string ReplaceAllNoCase(std::string_view find, std::string_view repl, std::string_view text) {
  if (find.empty()) return std::string(text);
  // The search runs on upper-case copies, but the pieces are taken from the original text, so the
  // case of everything kept survives. This needs positions to agree in both.
  std::string uText = UpperCase(text), uFind = UpperCase(find);
  std::string out;
  out.reserve(text.size());
  size_t from = 0;
  for (;;) {
    size_t p = uText.find(uFind, from);
    if (p == std::string::npos) break;
    out.append(text.substr(from, p - from));
    out.append(repl);
    from = p + find.size();
  }
  out.append(text.substr(from));
  return out;
}

bool MaskQuotedChar(std::string& s, std::size_t p) {
  if (p >= s.size()) return false;
  size_t i = 0;
  while (i < s.size() && i <= p) {
    size_t open = s.find('\'', i);
    // The next quote lies beyond p, so p is outside every pair.
    if (open == std::string::npos || open > p) return false;
    size_t limit = open + 1 + 255;
    size_t close = s.find('\'', open + 1);
    if (close == std::string::npos || close >= limit) {
      // An opening quote without a closing one makes no pair.
      i = open + 1;
      continue;
    }
    // In "a 'b;c' d" the pair spans 2 to 6, so position 4 is masked. Position 8 lies behind it,
    // and the search goes on from 7 and finds no further quote.
    if (p <= close) {
      s[p] = kMaskedChar;
      return true;
    }
    // Continues behind the closing quote, which would otherwise be taken for the opening quote of
    // a new pair.
    i = close + 1;
  }
  return false;
}

std::string_view UnquoteView(std::string_view s) {
  // The size test keeps a lone quote, which is both first and last character, from being taken for
  // a pair.
  if (s.size() >= 2 && s.front() == '\'' && s.back() == '\'') return s.substr(1, s.size() - 2);
  return s;
}

std::string Unquote(std::string_view s) { return std::string(UnquoteView(s)); }

std::string DeleteQuotes(std::string_view s) {
  std::string out(s);
  std::erase(out, '\'');
  return out;
}

std::size_t SeparatorPos(std::string_view s, char listSeparator) {
  int depth = 0;
  bool inQuote = false;
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c == '\'') inQuote = !inQuote;
    else if (c == '[') ++depth;
    else if (c == ']') --depth;
    // Depth must be exactly 0, unlike in NextToken: after an unmatched ']' it is -1, and no
    // separator counts until a '[' balances it.
    if (depth == 0 && !inQuote && (c == listSeparator || c == ' ')) return i;
  }
  return s.size();
}

std::string StripGroupingIfNumeric(std::string_view s, char decimalSeparator, char groupingChar) {
  for (char c : s) {
    bool ok = (c >= '0' && c <= '9') || c == decimalSeparator || c == 'E' || c == '+' || c == '-' ||
              c == groupingChar;
    // One foreign character keeps the whole text, grouping included. A lower-case 'e' is foreign,
    // so "1,234e5" stays as it is while "1,234E5" loses its comma when that is the grouping
    // character.
    if (!ok) return std::string(s);
  }
  std::string out(s);
  std::erase(out, groupingChar);
  return out;
}

std::string LocalizeDecimalPoint(std::string_view s, char decimalSeparator) {
  std::string out(s);
  if (decimalSeparator == ',') {
    size_t p = out.find('.');
    if (p != std::string::npos) out[p] = ',';
  }
  return out;
}

bool IsNumericContext(std::size_t p, std::string_view s) {
  auto in = [](char c, std::string_view set) { return set.find(c) != std::string_view::npos; };
  // The ends of the text count as numeric, so ",5" at 0 qualifies. "1,5" at 1 does too, but "A,5"
  // does not, because 'A' stands before the comma.
  bool before = p == 0 || (p - 1 < s.size() && in(s[p - 1], "0123456789+-"));
  bool after = p + 1 >= s.size() || in(s[p + 1], "0123456789E+-");
  return before && after;
}

void ConvertDecimalNotation(std::string& s, char textDecimalSeparator, char decimalSeparator) {
  // Returns before the trimming, so text already in the right notation keeps its outer blanks.
  if (textDecimalSeparator == decimalSeparator) return;
  size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) {
    s.clear();
    return;
  }
  s.erase(0, b);
  EraseTrailingBlanks(s);
  auto isAssign = [&](size_t i) { return i + 1 < s.size() && s[i + 1] == '='; };
  // The steps must run in this order, since each frees the character that the next one writes.
  // "x:=f(1,5;2):y" becomes "x:=f(1.5;2):y", then "x:=f(1.5,2):y", then "x:=f(1.5,2);y". If ';'
  // were changed first, the new comma in "5,2" would be read as a decimal one.
  if (decimalSeparator == '.') {
    for (size_t i = 0; i < s.size(); ++i)
      if (s[i] == ',' && IsNumericContext(i, s)) s[i] = '.';
    for (char& c : s)
      if (c == ';') c = ',';
    for (size_t i = 0; i < s.size(); ++i)
      if (s[i] == ':' && !isAssign(i)) s[i] = ';';
  } else {
    // The mirrored order for a decimal comma: "f(1.5,2);y" becomes "f(1.5,2):y", then
    // "f(1.5;2):y", then "f(1,5;2):y". An existing ":=" needs no test, as no step changes ':'.
    for (size_t i = 0; i < s.size(); ++i)
      if (s[i] == ';') s[i] = ':';
    for (char& c : s)
      if (c == ',') c = ';';
    for (size_t i = 0; i < s.size(); ++i)
      if (s[i] == '.' && IsNumericContext(i, s)) s[i] = ',';
  }
}

std::string CutToChars(std::string_view s, std::size_t maxChars) {
  // No more bytes than the limit: no more characters either.
  if (s.size() <= maxChars) return std::string(s);
  return std::string(s.substr(0, LetterOffset(s, maxChars)));
}

// Gives at least 1 before the end of s and never reaches beyond it; the loops that add it up
// depend on both to end and to stay in range.
std::size_t LetterBytes(std::string_view s, std::size_t at) {
  if (at >= s.size()) return 0;
  const auto c = static_cast<unsigned char>(s[at]);
  // The leading bits give the length: C3 >> 5 is 6, so two bytes. A continuation byte such as A9
  // fits no pattern and counts as 1.
  const std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
  if (at + len > s.size()) return 1;
  for (std::size_t k = 1; k < len; ++k)
    if ((static_cast<unsigned char>(s[at + k]) & 0xC0) != 0x80) return 1;
  // Only the shortest form of a letter is one: an overlong form, a surrogate
  // or a code point beyond U+10FFFF is bytes of their own.
  const auto c1 = static_cast<unsigned char>(s[at + (len > 1 ? 1 : 0)]);
  // For example C0 AF, an overlong '/', counts as two letters of one byte, and ED A0 80, a
  // surrogate, as three.
  if ((len == 2 && c < 0xC2) || (len == 3 && c == 0xE0 && c1 < 0xA0) || (len == 3 && c == 0xED && c1 > 0x9F) ||
      (len == 4 && c == 0xF0 && c1 < 0x90) || (len == 4 && (c > 0xF4 || (c == 0xF4 && c1 > 0x8F))))
    return 1;
  return len;
}

std::size_t LetterCount(std::string_view s) {
  std::size_t n = 0;
  for (std::size_t at = 0; at < s.size(); at += LetterBytes(s, at)) ++n;
  return n;
}

std::size_t LetterOffset(std::string_view s, std::size_t n) {
  std::size_t at = 0;
  for (; n > 0 && at < s.size(); --n) at += LetterBytes(s, at);
  return at;
}

std::string_view LetterSpan(std::string_view s, std::size_t first, std::size_t count) {
  const std::size_t from = LetterOffset(s, first);
  // LetterOffset gives at most s.size(), so substr cannot throw even when first lies far beyond
  // the end.
  const std::string_view rest = s.substr(from);
  return rest.substr(0, LetterOffset(rest, count));
}

std::size_t FindLetters(std::string_view s, std::string_view sub) {
  std::size_t at = 0, n = 0;
  for (;;) {
    if (s.substr(at, sub.size()) == sub) {
      // A match ends where a letter of s ends, not inside one.
      std::size_t end = at;
      while (end < at + sub.size()) end += LetterBytes(s, end);
      // The lone byte C3 equals the first byte of "é", but the letter there ends two bytes on, so
      // this is no match.
      if (end == at + sub.size()) return n;
    }
    // Tested after the comparison, so that an empty sub is found even in an empty s.
    if (at >= s.size()) return std::string_view::npos;
    at += LetterBytes(s, at);
    ++n;
  }
}

namespace {

// The upper-case partner of an 8-bit set's lower-case letter, 0 for none.
uint32_t UpperPartner(uint32_t cp) {
  if (cp < 0x80) return cp >= 'a' && cp <= 'z' ? cp - 32 : 0;
  // F7 is the division sign, which would otherwise turn into the multiplication sign D7. FF is
  // handled below, because FF - 20 would be DF, the sharp s, which has no partner here and stays
  // as it is.
  if (cp >= 0xE0 && cp <= 0xFE && cp != 0xF7) return cp - 0x20;
  switch (cp) {
    case 0xFF: return 0x178;
    case 0x153: return 0x152;
    case 0x161: return 0x160;
    case 0x17E: return 0x17D;
    default: return 0;
  }
}

uint32_t LowerPartner(uint32_t cp) {
  if (cp < 0x80) return cp >= 'A' && cp <= 'Z' ? cp + 32 : 0;
  if (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7) return cp + 0x20;
  switch (cp) {
    case 0x178: return 0xFF;
    case 0x152: return 0x153;
    case 0x160: return 0x161;
    case 0x17D: return 0x17E;
    default: return 0;
  }
}

// Letters for which partner gives 0 are copied byte for byte. With the two tables above, a mapped
// letter takes as many UTF-8 bytes as before, so the text keeps its length.
std::string MapLetters(std::string_view s, uint32_t (*partner)(uint32_t)) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t at = 0; at < s.size();) {
    const std::size_t len = LetterBytes(s, at);
    const std::string_view letter = s.substr(at, len);
    at += len;
    // A stray byte is no letter of any case.
    const bool whole = len > 1 || static_cast<unsigned char>(letter[0]) < 0x80;
    const uint32_t to = whole ? partner(Utf8LetterCodePoint(letter)) : 0;
    if (to != 0) AppendUtf8(out, to);
    else out += letter;
  }
  return out;
}

}  // namespace

std::string UpperCaseLetters(std::string_view s) { return MapLetters(s, UpperPartner); }
std::string LowerCaseLetters(std::string_view s) { return MapLetters(s, LowerPartner); }

// With a block 2 named "Pump", "@2\A.B" gives digits "2" and rest "\A.B", shown as "Pump\A: B".
std::string DisplayVariableName(std::string_view name) {
  constexpr size_t kMax = 30;
  if (name.empty() || name.front() != '@') return CutToChars(name, kMax);
  size_t bs = name.find('\\');
  // Without a backslash there is no block part, and the name comes back whole, not cut to kMax.
  if (bs == std::string_view::npos) return std::string(name);
  std::string_view digits = name.substr(1, bs - 1);
  std::string out;
  int n = -1;
  auto r = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  const auto& blocks = Blocks().blocks;
  // The digits must be a whole number within the list, and the entry must be set; otherwise they
  // are shown themselves in place of the block's name.
  if (r.ec == std::errc() && r.ptr == digits.data() + digits.size() && n >= 0 &&
      static_cast<size_t>(n) < blocks.size() && blocks[n]) {
    out = blocks[n]->Name;
  } else {
    out = std::string(digits);
  }
  std::string rest(name.substr(bs));
  size_t dot = rest.find('.');
  if (dot != std::string::npos) rest.replace(dot, 1, ": ");
  out += rest;
  return CutToChars(out, kMax);
}

// ASCII characters become bytes from 0x80 up, so the result is not to be handled as UTF-8 until it
// has been inverted again.
std::string InvertChars(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(255 - static_cast<unsigned char>(c));
  return out;
}

int CompareVariableNameStrings(std::string_view a, std::string_view b, char listSeparator) {
  std::string ba = UpperCase(a.substr(0, a.find('[')));
  std::string bb = UpperCase(b.substr(0, b.find('[')));
  if (ba != bb) return CompareShortStrings(ba, bb);
  long long va = 0, vb = 0;
  // Two names without subscripts that differ only in case, such as "X" and "x", also end here with
  // 0.
  if (!SubscriptValue(a, listSeparator, va) || !SubscriptValue(b, listSeparator, vb)) return 0;
  // Compared as numbers, "X[2]" comes before "X[10]"; by bytes it would come after. Equal
  // subscripts give 1 in either order of the arguments, so 1 alone does not prove that a belongs
  // behind b.
  return va < vb ? -1 : 1;
}

int CompareVariableNames(const std::vector<std::string>& list, int a, int b, char listSeparator) {
  if (a < 0 || b < 0 || a == b) return 0;
  if (static_cast<size_t>(a) >= list.size() || static_cast<size_t>(b) >= list.size()) return 0;
  return CompareVariableNameStrings(list[a], list[b], listSeparator);
}

int CompareShortStrings(std::string_view a, std::string_view b) {
  size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    // Compared as unsigned, so that accented letters sort after ASCII whether or not char is
    // signed. When one text begins the other, the shorter comes first.
    auto ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[i]);
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

}  // namespace zor
