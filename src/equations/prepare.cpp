#include "equations/prepare.h"
#include <algorithm>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/charsets.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/model.h"
#include "core/textutil.h"
#include "core/working_marks.h"
#include "equations/compile_state.h"
#include "equations/compiler.h"
#include "equations/names.h"
#include "equations/tokencode.h"

namespace zor {

bool StringOutputTarget = false;

namespace {

inline constexpr int kHelpString = 190;

// Masked contents of a string constant; never part of a statement (control
// characters are removed with the blanks).
inline constexpr char kMaskedStringChar = '\x03';
inline constexpr char kExaminedGroup = '\x08';

bool Contains(const std::string& s, std::string_view p) { return s.find(p) != std::string::npos; }

// Replaces each occurrence; answers whether one was found.
bool Fold(std::string& s, std::string_view from, std::string_view to) {
  if (!Contains(s, from)) return false;
  // Folding can make a new pair ("---"), so repeat until none is left.
  while (Contains(s, from)) ReplaceAll(s, from, to);
  return true;
}

std::string WithSep(std::string_view pattern) {
  std::string p(pattern);
  for (char& c : p)
    if (c == ',') c = ListSeparator;
  return p;
}

// Whether the pair ab begins one of the patterns SyntaxChecks looks for.
bool IsCheckedPair(char a, char b) {
  const char sep = ListSeparator;
  switch (a) {
    case '=': return b == '*' || b == '/';
    case '^': return b == '+' || b == ')';
    case '(': return b == ')' || b == '*' || b == '/';
    case '*': return b == ')' || b == '+' || b == '-';
    case '/': case '+': case '-': return b == ')';
    case ')': return b == '(';
    default: return a == sep && (b == ')' || b == sep || b == ':');
  }
}

// The pairs the folds of PreprocessEquation replace: "**", "--", "+-", "-+", "++".
bool IsFoldedPair(char a, char b) {
  return (a == '*' && b == '*') || ((a == '+' || a == '-') && (b == '+' || b == '-'));
}

// What one pass over the adjacent pairs of a statement tells: most statements
// hold none of the pairs SyntaxChecks looks for nor any the folds replace.
struct PairScan {
  bool checked = false;
  bool folded = false;
};

// Both characters of every pair looked for are operator characters: when the
// second is none, neither the pair nor the next one is looked for.
PairScan ScanPairs(std::string_view t) {
  PairScan scan;
  for (size_t k = 0; k + 1 < t.size(); ++k) {
    const char b = t[k + 1];
    if (OperatorCode(b) == 0) {
      ++k;
      continue;
    }
    const char a = t[k];
    scan.checked = scan.checked || IsCheckedPair(a, b);
    scan.folded = scan.folded || IsFoldedPair(a, b);
  }
  return scan;
}

// Whether the "(" at open begins the argument list of Convert or ConvertTemp.
bool IsConvertCallAt(std::string_view text, size_t open) {
  size_t e = open;
  while (e > 0 && text[e - 1] == ' ') --e;
  size_t b = e;
  while (b > 0 && (IsLetter(text[b - 1]) || IsDigit(text[b - 1]) || text[b - 1] == '_')) --b;
  const std::string name = UpperCase(text.substr(b, e - b));
  return name == "CONVERT" || name == "CONVERTTEMP";
}

// Whether every "-)" of t is a hyphen standing alone as the last argument of
// Convert or ConvertTemp: the unit of pure numbers, as in Convert(deg, -).
bool LoneHyphensAreUnits(std::string_view t) {
  for (size_t p = t.find("-)"); p != std::string_view::npos; p = t.find("-)", p + 1)) {
    if (p == 0 || t[p - 1] != ListSeparator) return false;
    int depth = 0;
    size_t open = p;
    while (open > 0) {
      const char c = t[--open];
      if (c == ')') ++depth;
      if (c == '(' && depth-- == 0) break;
    }
    if (t[open] != '(' || !IsConvertCallAt(t, open)) return false;
  }
  return true;
}

// anyPair: whether t holds a pair IsCheckedPair accepts.
void SyntaxChecks(std::string& t, bool anyPair) {
  auto fail = [] { SetError(kMsgSyntax); };
  if (!t.empty() && std::string_view("=+-(^*/").find(t.back()) != std::string_view::npos) fail();
  if (!anyPair) return;
  if (Contains(t, "=*") || Contains(t, "^+") || Contains(t, "=/")) fail();
  if (ErrorState == 0 && Contains(t, "()")) fail();
  const std::string sepClose = WithSep(",)");
  for (size_t p = t.find(sepClose); p != std::string::npos; p = t.find(sepClose, p + 2)) {
    if (p > 0 && t[p - 1] == '%') {
      t.insert(p + 1, "1");
    } else {
      fail();
      break;
    }
  }
  for (const char* pat : {"^)", ",,", ",:", "*)", "(*", "*+", "*-", "/)", "(/", "+)"})
    if (ErrorState <= 0 && Contains(t, WithSep(pat))) {
      // A negative factor wants its parentheses (x*(-2)), and the message
      // says so.
      if (std::string_view(pat) == "*-") {
        const size_t at = t.find(WithSep(pat));
        SetPlaceholder(1, at > 0 && t[at - 1] == '*' ? "**" : "*");
        SetError(kMsgSyntaxNegativeOperand);
      } else {
        fail();
      }
    }
  if (Contains(t, "-)") && !Contains(t, WithSep("%,-)")) && !LoneHyphensAreUnits(t)) fail();
  if (Contains(t, ")(")) fail();
}

bool IsOperatorChar(char c) { return OperatorCode(c) > 0; }

// Whether any byte of s lies outside ASCII; eight bytes at a time.
bool HasNonAsciiByte(std::string_view s) {
  size_t k = 0;
  for (; k + 8 <= s.size(); k += 8) {
    std::uint64_t word;
    std::memcpy(&word, s.data() + k, sizeof word);
    if ((word & 0x8080808080808080ull) != 0) return true;
  }
  for (; k < s.size(); ++k)
    if (static_cast<unsigned char>(s[k]) >= 0x80) return true;
  return false;
}

// A "-" right after "=" or "(" is a unary minus. The mark written is none of
// "=", "(" and "-", so marking each in one pass equals replacing all "=-" and
// then all "(-".
void MarkUnaryMinusAt(std::string& text, size_t k) {
  if (k > 0 && text[k] == '-' && (text[k - 1] == '=' || text[k - 1] == '('))
    text[k] = kUnaryMinusChar;
}

// The characters the depth and "=" scan of PreprocessEquation looks at, and
// the NUL after the text.
constexpr std::array<bool, 256> kDepthScanStops = [] {
  std::array<bool, 256> marks{};
  for (char c : {'(', ')', '[', ']', '=', '-', '+', '\0'})
    marks[static_cast<unsigned char>(c)] = true;
  return marks;
}();

// Appends part to out with its signs read: a "+" or "-" after an operator
// other than ")" and the end mark is unary, and then "-" becomes the unary
// minus mark and "+" goes. prev is the character before part. out has room
// for part at out[kept].
void AppendReadingSigns(std::string_view part, char prev, char* out, size_t& kept) {
  size_t o = kept;  // a local: the writes to out cannot touch it
  for (const char c : part) {
    if ((c == '+' || c == '-') && OperatorCode(prev) > 2) {
      prev = c;
      if (c == '+') {
        --TextShift;
        continue;
      }
      out[o++] = kUnaryMinusChar;
      continue;
    }
    prev = c;
    out[o++] = c;
  }
  kept = o;
}

// Position of the first ")[" at or after from; npos when none. Brackets are
// fewer than closing parentheses, so they are the ones looked for.
size_t FindGroupUnits(const std::string& text, size_t from) {
  for (size_t q = text.find('[', from + 1); q != std::string::npos; q = text.find('[', q + 1))
    if (text[q - 1] == ')') return q - 1;
  return std::string::npos;
}

// Whether the "[" at open holds the units of a number or of a parenthesised
// group (5 [m], (a+b) [m]) rather than the subscript of a name (X[2]).
bool IsUnitBracketAt(std::string_view text, size_t open) {
  size_t e = open;
  while (e > 0 && text[e - 1] == ' ') --e;
  if (e == 0) return false;
  if (text[e - 1] == ')') return true;
  size_t b = e;
  while (b > 0 && (IsLetter(text[b - 1]) || IsDigit(text[b - 1]) || text[b - 1] == '_' || text[b - 1] == '.')) --b;
  return b < e && (IsDigit(text[b]) || text[b] == '.');
}

// The unit text around position at: a bracket's contents, or one argument of
// a Convert call; the blanks kept in it shown as blanks.
std::string UnitTextAround(std::string_view text, size_t at, bool bracket) {
  size_t b = at, e = at;
  if (bracket) {
    while (b > 0 && text[b - 1] != '[') --b;
    while (e < text.size() && text[e] != ']') ++e;
  } else {
    while (b > 0 && text[b - 1] != '(' && text[b - 1] != ListSeparator) --b;
    while (e < text.size() && text[e] != ')' && text[e] != ListSeparator) ++e;
  }
  std::string unit(text.substr(b, e - b));
  for (char& c : unit)
    if (c == kMiddleDot) c = ' ';
  return TrimBlanks(unit);
}

// Names and operators are plain ASCII: any other character outside the
// string constants (and the compiler's own codes) cannot be read. A unit (in
// brackets after a number or a group, or an argument of Convert or
// ConvertTemp) may hold the degree sign (°F) and the middle dot, which joins a
// product as a hyphen does (N·m is read as N-m); any other character there
// makes an unknown unit, named as written. The degree sign stays allowed in
// any brackets.
void ReadNonAsciiCharacters(std::string& text) {
  static constexpr char kDegree[] = "\xC2\xB0";
  static constexpr char kDot[] = "\xC2\xB7";
  std::vector<bool> convertCall;  // one entry for each open "("
  int brackets = 0;
  bool unitBracket = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char u = static_cast<unsigned char>(text[i]);
    if (u == '(') {
      convertCall.push_back(brackets == 0 && IsConvertCallAt(text, i));
      continue;
    }
    if (u == ')') {
      if (!convertCall.empty()) convertCall.pop_back();
      continue;
    }
    if (u == '[') {
      if (brackets++ == 0) unitBracket = IsUnitBracketAt(text, i);
      continue;
    }
    if (u == ']') {
      if (brackets > 0) --brackets;
      continue;
    }
    if (u < 192) continue;
    // The bytes of one character: its lead byte says how many follow.
    size_t len = u >= 0xF0 ? 4 : u >= 0xE0 ? 3 : 2;
    for (size_t k = 1; k < len; ++k)
      if (i + k >= text.size() || (static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) len = k;
    const std::string_view ch(text.data() + i, len);
    const bool inUnitBracket = brackets > 0 && unitBracket;
    const bool inUnit = inUnitBracket || (brackets == 0 && !convertCall.empty() && convertCall.back());
    if (ch == kDegree && (brackets > 0 || inUnit)) {
      i += len - 1;
      continue;
    }
    if (ch == kDot && inUnit) {
      text.replace(i, len, "-");
      continue;
    }
    if (inUnit) {
      SetPlaceholder(1, CutUtf8(UnitTextAround(text, i, inUnitBracket), kMaxPlaceholder));
      MessageHelpContext = 182;
      SetError(kMsgUnknownUnit);
      if (ErrorState == kMsgUnknownUnit) StoredMessageText = LoadMessage(kMsgUnknownUnit);
      return;
    }
    SetPlaceholder(1, std::string(ch));
    MessageHelpContext = 2;
    SetError(kMsgIllegalName);
    return;
  }
}

}  // namespace

void MaskStringConstants(std::string& text) {
  size_t open = text.find('\'');
  while (open != std::string::npos) {
    size_t close = text.find('\'', open + 1);
    if (close == std::string::npos) {
      SetPlaceholder(1, "in " + (StringMaskList.empty() ? text : StringMaskList[0]));
      SetError(kMsgUnmatchedQuote);
      return;
    }
    std::string content = text.substr(open + 1, close - open - 1);
    const size_t width = content.empty() ? 1 : content.size();
    StringMaskList.push_back(std::move(content));
    text.replace(open + 1, close - open - 1, std::string(width, kMaskedStringChar));
    open = text.find('\'', open + width + 2);
  }
}

void RestoreStringConstants(std::string& text) {
  size_t from = 0;
  for (size_t k = 1; k < StringMaskList.size(); ++k) {
    size_t q = from;
    for (;;) {
      q = text.find('\'', q);
      if (q == std::string::npos || (q + 1 < text.size() && text[q + 1] == kMaskedStringChar)) break;
      ++q;
    }
    if (q == std::string::npos) break;
    size_t close = text.find('\'', q + 1);
    if (close == std::string::npos) break;
    text.replace(q + 1, close - q - 1, StringMaskList[k]);
    from = q + 1 + StringMaskList[k].size() + 1;
  }
  if (StringMaskList.size() > 1)
    StringMaskList.erase(StringMaskList.begin() + 1, StringMaskList.end());
}

void ExpandHideShow(std::string& text) {
  const std::string uc = UpperCase(text);
  size_t h = uc.find(".HIDE");
  size_t s = uc.find(".SHOW");
  if (h == std::string::npos && s == std::string::npos) return;
  size_t at = h != std::string::npos ? h : s;
  std::string name = uc.substr(0, std::min<size_t>(at, kMaxNameLength));
  const bool subscripted = !name.empty() && name.back() == ']' && Contains(name, "[");
  const std::string value = h != std::string::npos ? "=1" : "=0";
  if (subscripted) {
    size_t lb = name.find('[');
    text = name.substr(0, lb) + ".HIDE" + name.substr(lb) + value;
  } else if (h != std::string::npos) {
    text += "=1";
  } else {
    text = name + ".Hide=0";
  }
}

void RewritePolarForm(std::string& text) {
  for (size_t lt = text.find('<'); lt != std::string::npos; lt = text.find('<')) {
    int a = static_cast<int>(lt) - 1;
    if (a >= 0 && text[a] == ')') {
      // A magnitude in parentheses, (a+b)<30: the whole group.
      int depth = 0;
      for (; a >= 0; --a) {
        if (text[a] == ')') ++depth;
        else if (text[a] == '(' && --depth == 0) break;
      }
      --a;
      // A call, sqrt(4)<30: its name belongs to the magnitude.
      while (a >= 0 && !IsOperatorChar(text[a])) --a;
    } else {
      while (a >= 0 && !IsOperatorChar(text[a])) --a;
    }
    int depth = 0;
    int b = -1;
    for (size_t j = lt + 1; j < text.size(); ++j) {
      char c = text[j];
      if (c == '(') {
        ++depth;
      } else if (c == ')') {
        if (depth == 0) {
          b = static_cast<int>(j);
          break;
        }
        --depth;
      } else if (depth == 0 && IsOperatorChar(c)) {
        b = static_cast<int>(j);
        break;
      }
    }
    if (b < 0) b = static_cast<int>(text.size()) - 1;
    std::string magnitude = text.substr(static_cast<size_t>(a + 1), lt - (a + 1));
    std::string angle = text.substr(lt + 1, static_cast<size_t>(b) - lt - 1);
    if (magnitude.empty() || angle.empty()) {
      SetError(kMsgSyntax);
      return;
    }
    text = text.substr(0, static_cast<size_t>(a + 1)) + "PolarToRect(" + magnitude +
           ListSeparator + angle + ")" + text.substr(static_cast<size_t>(b));
  }
}

std::vector<std::string> ImaginaryPartsKept;

void RewriteComplexParts(char letter, std::string& text) {
  const std::string func = letter == 'R' ? "Real(" : "Imag(";
  for (size_t u = 1; u + 1 < text.size(); ++u) {
    if (text[u] != '_' || UpperAscii(text[u + 1]) != letter) continue;
    if (u + 2 < text.size() && !IsNameDelimiter(text[u + 2])) continue;
    int d = static_cast<int>(u) - 1;
    if (text[u - 1] == ']') {
      // A part of an array element, z[k]_r: the name starts before its
      // subscripts, which may hold brackets of their own.
      int depth = 0;
      while (d >= 0) {
        if (text[d] == ']') ++depth;
        else if (text[d] == '[' && --depth == 0) break;
        --d;
      }
      if (d < 1 || IsNameDelimiter(text[d - 1])) continue;
      --d;
    } else if (IsNameDelimiter(text[u - 1])) {
      continue;
    }
    while (d >= 1 && !IsNameDelimiter(text[d])) --d;
    if (d < 1) continue;
    if (letter == 'I' && !ImaginaryPartsKept.empty() &&
        std::find(ImaginaryPartsKept.begin(), ImaginaryPartsKept.end(),
                  UpperCase(text.substr(static_cast<size_t>(d) + 1, u + 2 - static_cast<size_t>(d) - 1))) !=
            ImaginaryPartsKept.end())
      continue;
    text.erase(u + 1, 1);
    text[u] = ')';
    text.insert(static_cast<size_t>(d) + 1, func);
    u += func.size();
  }
}

void AttachUnitsToGroups(std::string& text) {
  for (size_t p = FindGroupUnits(text, 0); p != std::string::npos;
       p = FindGroupUnits(text, p + 1)) {
    int depth = 0;
    int open = -1;
    bool letter = false;
    for (int j = static_cast<int>(p); j >= 0; --j) {
      char c = text[j];
      if (c == ')') ++depth;
      else if (c == '(' && --depth == 0) {
        open = j;
        break;
      } else if (IsLetter(c)) {
        letter = true;
      }
    }
    if (open < 0 || letter) {
      text.insert(p + 1, 1, kExaminedGroup);
      continue;
    }
    size_t close = text.find(']', p + 1);
    if (close == std::string::npos) continue;
    text.insert(close + 1, ")");
    text.insert(p + 1, "*1");
    text.insert(static_cast<size_t>(open), "(");
    p += 3;
  }
  if (text.find(kExaminedGroup) != std::string::npos) std::erase(text, kExaminedGroup);
}

void PreprocessEquation(std::string& text) {
  ClearError();
  // A statement made from another's working copy (an element of an array
  // literal, for one) may hold its marks: they are read back as written.
  RestoreWorkingMarks(text);
  // The first entry keeps the statement as written (its buffer serves the
  // next statement too).
  if (StringMaskList.empty()) StringMaskList.emplace_back();
  StringMaskList.erase(StringMaskList.begin() + 1, StringMaskList.end());
  StringMaskList[0] = text;

  MaskStringConstants(text);
  for (size_t q = text.find('\x05'); q != std::string::npos; q = text.find('\x05', q + 1))
    text[q] = '\'';
  // The scan below only reports bytes beyond ASCII: most statements hold none.
  if (ErrorState == 0 && HasNonAsciiByte(text)) ReadNonAsciiCharacters(text);
  if (ErrorState != 0) return;

  if (!text.empty() && text[0] == '-') text[0] = kUnaryMinusChar;
  while (!text.empty() && text.back() == ' ') text.pop_back();

  // Inserting the "1" of "%,1)" makes no folded pair: the scan holds for the folds.
  const PairScan pairs = ScanPairs(text);
  SyntaxChecks(text, pairs.checked);
  bool groupUnits = false;
  if (ErrorState == 0) {
    if (pairs.folded) {
      Fold(text, "**", "^");
      if (Fold(text, "--", "+")) {
        SetPlaceholder(1, StringMaskList[0]);
        Warnings().AddWarning(LoadMessage(kMsgDoubleMinus));
        PrefixTildeToEquation();
      }
      Fold(text, "+-", "-");
      Fold(text, "-+", "-");
      Fold(text, "++", "+");
    }

    // The unary minus marks are written in the same pass; the "=" check reads
    // the character before, marked already. The scan stops at the first error
    // (only ")" and "=" can set one); past it the pass only marks.
    // The pass also tells whether the framed text will hold a sign for the
    // sign reading below (a "+" or "-" after an operator other than ")" and the
    // end mark: "(" before each side and "=" give the same answer), and
    // whether it holds a ")[" for AttachUnitsToGroups (the framing and the
    // sign reading make none).
    int depth = 0, brackets = 0;
    int eq = -1;
    bool signsToRead = false;
    const size_t n = text.size();
    size_t at = 0;  // the next character to scan
    if (ErrorState == 0) {
      for (const char* d = text.data();;) {
        while (!kDepthScanStops[static_cast<unsigned char>(d[at])]) ++at;  // d[n] is a stop
        if (at >= n) break;
        const char c = d[at++];
        if (c == '(') {
          ++depth;
        } else if (c == ')') {
          if (--depth < 0) SetError(kMsgSyntax);
          if (ErrorState != 0) break;
        } else if (c == '[') {
          ++brackets;
          groupUnits = groupUnits || (at >= 2 && d[at - 2] == ')');
        } else if (c == ']') {
          --brackets;
        } else if (c == '-' || c == '+') {
          if (c == '-') MarkUnaryMinusAt(text, at - 1);
          const char prev = at >= 2 ? d[at - 2] : '(';
          if (d[at - 1] != kUnaryMinusChar && OperatorCode(prev) > 2) signsToRead = true;
        } else if (c == '=' && depth == 0) {
          if (eq >= 0) {
            SetError(kMsgTwoEquals);
          } else {
            eq = static_cast<int>(at - 1);
            if (at > 1 && std::string_view("+-*/^").find(text[at - 2]) != std::string_view::npos)
              SetError(kMsgSyntax);
          }
          if (ErrorState != 0) break;
        }
      }
    }
    for (; at < n; ++at) MarkUnaryMinusAt(text, at);
    if (ErrorState == 0 && depth != 0) SetError(kMsgUnmatchedParens);
    if (eq < 0 && ErrorState == 0) {
      signsToRead = groupUnits = true;  // the text may change
      ExpandHideShow(text);
      eq = static_cast<int>(text.find('='));
      if (eq >= 0) {
        // Only an "=" at depth 0 counts.
        int d = 0;
        eq = -1;
        for (size_t i = 0; i < text.size(); ++i) {
          if (text[i] == '(') ++d;
          else if (text[i] == ')') --d;
          else if (text[i] == '=' && d == 0) {
            eq = static_cast<int>(i);
            break;
          }
        }
      }
    }
    if (eq < 0 && ErrorState == 0) {
      if (CurrentRoutineNo == 0 && UpperCase(text.substr(0, 2)) == "IF") {
        MessageHelpContext = 150;
        SetError(kMsgIfOutsideRoutine);
      } else {
        SetError(kMsgNoEqualSign);
      }
    }
    if (ErrorState == 0 && brackets != 0) SetError(kMsgUnmatchedBrackets);
    if (ErrorState != 0) return;

    // Framed as (left)=(right) and the end mark, with the signs read while
    // copying: each side follows a "(", and the framing holds no sign.
    std::string framed(text.size() + 5, ' ');
    size_t kept = 0;
    auto appendSide = [&](std::string_view side) {
      if (signsToRead) {
        AppendReadingSigns(side, '(', framed.data(), kept);
      } else {
        std::memcpy(framed.data() + kept, side.data(), side.size());
        kept += side.size();
      }
    };
    const std::string_view whole(text);
    framed[kept++] = '(';
    appendSide(whole.substr(0, static_cast<size_t>(eq)));
    for (char c : {')', '=', '('}) framed[kept++] = c;
    appendSide(whole.substr(static_cast<size_t>(eq) + 1));
    framed[kept++] = ')';
    framed[kept++] = kEndMarkChar;
    framed.resize(kept);
    text.swap(framed);
  }

  // String use: each pattern below holds a "$" or a quote.
  if (text.find('$') != std::string::npos || text.find('\'') != std::string::npos) {
    auto fail = [](int id) {
      MessageHelpContext = kHelpString;
      ErrorState = id;
    };
    bool stop = false;
    size_t sl = text.find("$)=(");
    if (sl != std::string::npos) {
      if (!StringOutputTarget) {
        bool ok = false;
        for (size_t i = sl + 4; i < text.size(); ++i) {
          char c = text[i];
          if (c == '\'' || c == '$') {
            ok = true;
            break;
          }
          if (IsNameDelimiter(c) || c == kEndMarkChar) break;
        }
        if (!ok) fail(kMsgStringAssign);
      }
    } else if (Contains(text, ")=('") && !Contains(text, "$[") &&
               !Contains(UpperCase(text), "LOOKUP")) {
      fail(kMsgStringUse);
      stop = true;
    }
    if (!stop) {
      if (Contains(text, "')=") && !Contains(text, "$")) fail(kMsgStringUse);
      if (Contains(text, "$+") || Contains(text, "$^")) fail(kMsgStringUse);
      if ((Contains(text, "$*") || Contains(text, "$/") || Contains(text, "$-")) &&
          !Contains(UpperCase(text), "CONVERT") && !Contains(text, "["))
        fail(kMsgStringUse);
    }
    if (stop) return;
  }

  if (ErrorState == 0 && CurrentBlock().doComplex) {
    RewritePolarForm(text);
    RewriteComplexParts('R', text);
    RewriteComplexParts('I', text);
  }
  // Without a ")[" the groups only lose the marks of examined ones.
  if (ErrorState == 0 &&
      (groupUnits || CurrentBlock().doComplex || text.find(kExaminedGroup) != std::string::npos))
    AttachUnitsToGroups(text);
  RestoreStringConstants(text);
}

}  // namespace zor
