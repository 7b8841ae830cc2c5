/*
 * Turns a unit text such as kJ/(kg-K) into a factor to SI and a set of dimension exponents, and
 * builds conversions between two unit texts on top of that. The parser rewrites the text into a
 * plainer form, splits it at the top level into parts, resolves the parentheses of each part and
 * looks up the names; factors multiply and exponents add on the way. Failures travel through the
 * shared ErrorState and not through return values, so a caller must test it before using a result.
 * A conversion compares the exponents of both texts and divides their factors, while C, K, F and R
 * get formulas with offsets. Parses can be remembered while a memo scope is open, and the outcome
 * also depends on the global search direction and decimal separator.
 */
#include "units/unitexpr.h"

#include <charconv>
#include <unordered_map>
#include <cmath>
#include <numbers>
#include <vector>

#include "core/arith.h"
#include "core/charsets.h"
#include "core/errors.h"
#include "core/held_warnings.h"
#include "core/numformat.h"
#include "core/numtext.h"
#include "core/textutil.h"

namespace zor {

namespace {

constexpr char kMiddleDot[] = "\xC2\xB7";  // '·' in UTF-8
constexpr char kDegreeSign[] = "\xC2\xB0"; // '°' in UTF-8


// The marker stands for the minus sign of an exponent inside a prepared text; here it turns back
// into '-' before the text is quoted in a message or parsed further.
std::string MarkersShown(std::string_view s) {
  std::string t(s);
  for (char& c : t) {
    if (c == kNegExponentMarker) c = '-';
  }
  return t;
}

// A plain decimal number: optional sign, digits with at most one decimal
// point ('.' or the decimal separator in effect), optional E exponent. The
// whole text must be the number.
bool ReadNumber(std::string_view text, double& v) {
  std::string t = TrimBlanks(text);
  for (char& c : t) {
    if (c == DecimalSeparator) c = '.';
    if (c == kNegExponentMarker) c = '-';
  }
  // std::from_chars accepts a leading '-' but no '+', so the plus sign has to go first.
  if (!t.empty() && t[0] == '+') t.erase(0, 1);
  if (t.empty()) return false;
  const char* b = t.data();
  const char* e = t.data() + t.size();
  auto res = std::from_chars(b, e, v);
  // The pointer test refuses trailing characters, as in "2x", and isfinite refuses the words inf
  // and nan, which from_chars would read as numbers.
  return res.ec == std::errc() && res.ptr == e && std::isfinite(v);
}

// Exponent text written into an expression in place of a parenthesised
// exponent: fixed with 5 decimals and a '.' point whatever the decimal
// separator, a minus sign written as the marker.
std::string ExponentText(double x) {
  // As many decimals as a double holds: m^(1/3) cubed is m.
  std::string t = FixedNotation(std::fabs(x), 15);
  if (x < 0) t.insert(t.begin(), kNegExponentMarker);
  return t;
}

// The message text is stored only when id is the error actually in force after SetError, so that
// the text and the number stay together.
void LoadUnitMessage(int id) {
  SetError(id);
  if (ErrorState == id) StoredMessageText = LoadMessage(id);
}

// Looks up one unit name and merges its factor and exponents, raised to power, into f and d. With
// ft, power 2 and divide set, f is divided by 0.3048^2 and the length exponent falls by 2. After a
// failed lookup f and d are left as they were.
void Apply(const std::string& name, double power, bool divide, double& f, UnitDims& d) {
  UnitDims ud;
  double uf = FindUnitByName(CutToChars(name, kMaxUnitName), ud);
  if (ErrorState > 0) return;
  if (power != 1.0) {
    uf = Power(uf, power);
    for (double& e : ud) e *= power;
  }
  if (divide) {
    // A unit factor of 0 is skipped to avoid a division by zero; the exponents are still
    // subtracted.
    if (uf != 0) f /= uf;
    for (int k = 0; k < kUnitDims; ++k) d[k] -= ud[k];
  } else {
    f *= uf;
    for (int k = 0; k < kUnitDims; ++k) d[k] += ud[k];
  }
}

// One term without parentheses that matter: its units multiply f and add to d.
void ParseUnitTerm(std::string_view termIn, double& f, UnitDims& d) {
  std::string term(termIn);
  bool denom = false;
  // A leading slash puts the term in the denominator. ParseUnitGroup relies on this when it writes
  // '/' before the content of a group that is divided by.
  if (!term.empty() && term[0] == '/') {
    denom = true;
    term.erase(0, 1);
  }
  if (term.empty()) return;
  {
    // A term may hold one slash, so "m/s/kg" is refused. The leading slash was removed before this
    // count, which lets a divided group have a slash of its own.
    int slashes = 0, depth = 0;
    for (char c : term) {
      if (c == '(') ++depth;
      if (c == ')' && depth > 0 && --depth == 0) slashes = 0;
      if (c == '/' && ++slashes >= 2) {
        LoadUnitMessage(kMsgOneSlashPerTerm);
        return;
      }
    }
  }
  const std::string shown = term;
  std::string t;
  t.reserve(term.size() + 1);
  for (char c : term) {
    if (c != ' ') t.push_back(c);
  }
  // The closing hyphen acts as a separator after the last name, so the loop needs no extra step at
  // the end of the text.
  t.push_back('-');
  bool negExp = false;
  std::size_t i = 0;
  while (i < t.size() && ErrorState <= 0) {
    char c = t[i];
    if (c == '*' || c == '-' || c == kNegExponentMarker) {
      // A sign right before a digit belongs to an exponent and does not separate two names. For
      // "s^-2" the '^' is dropped, then the '-' is dropped and negExp set, and the digit branch
      // finds the name "s" with the number 2.
      if (i + 1 < t.size() && (IsDigit(t[i + 1]) || t[i + 1] == DecimalSeparator || t[i + 1] == '.')) {
        negExp = true;
        t.erase(i, 1);
        continue;
      }
      std::string name = t.substr(0, i);
      if (!name.empty()) Apply(name, 1.0, denom, f, d);
      negExp = false;
      t.erase(0, i + 1);
      i = 0;
      continue;
    }
    if (c == '/') {
      std::string name = TrimBlanks(t.substr(0, i));
      if (!name.empty()) Apply(name, 1.0, denom, f, d);
      negExp = false;
      t.erase(0, i + 1);
      i = 0;
      // The slash toggles the side instead of setting it: the content "/m/s" of a divided group
      // starts in the denominator with m, and its inner slash brings s back to the numerator.
      denom = !denom;
      continue;
    }
    if (c == '^') {
      t.erase(i, 1);
      continue;
    }
    if (IsDigit(c) || c == '.' || c == DecimalSeparator) {
      std::size_t j = i;
      while (j < t.size() && (IsDigit(t[j]) || t[j] == '.' || t[j] == DecimalSeparator)) ++j;
      char follow = j < t.size() ? t[j] : '\0';
      // A run of digits is an exponent only when a separator or the end follows it. In "in.H2O"
      // the point is followed by 'H' and the 2 by 'O', so both stay in the name.
      bool isExponent = follow == '\0' || follow == ' ' || follow == '*' || follow == '-' ||
                        follow == '/' || follow == '^' || follow == kNegExponentMarker;
      if (!isExponent) {  // digits inside a unit name (mmH2O, in.H2O)
        i = j;
        continue;
      }
      std::string name = t.substr(0, i);
      // A number without a name is accepted only as a 1, as in "1/s": the 1 is dropped and the
      // slash that is left moves s to the denominator. A text such as "2/s" ends in an error.
      if (name.empty()) {
        if (t[j - 1] == '1') {
          t.erase(j - 1, 1);
          continue;
        }
        SetPlaceholder(1, shown);
        LoadUnitMessage(kMsgBadUnitSpec);
        return;
      }
      std::string run = t.substr(i, j - i);
      double x = 0;
      if (!ReadNumber(run, x)) {
        // Names the offending character for the message: the second decimal point of a run such as
        // "1.2.3", else the last character of the run.
        std::size_t firstPoint = run.find_first_of(std::string(".") + DecimalSeparator);
        std::size_t bad = run.find_first_of(std::string(".") + DecimalSeparator, firstPoint + 1);
        SetPlaceholder(1, std::string(1, bad == std::string::npos ? run.back() : run[bad]));
        SetPlaceholder(2, shown);
        LoadUnitMessage(kMsgIllegalCharacter);
        return;
      }
      // A negative exponent and a denominator cancel each other, so "1/s^-1" multiplies by s. The
      // exponent itself is passed on without its sign.
      Apply(name, x, denom != negExp, f, d);
      negExp = false;
      t.erase(0, j);
      i = 0;
      continue;
    }
    ++i;
  }
}

// Reads the exponent that follows a group's ')' (text after the '^'):
// answers the characters used, or npos after an error.
std::size_t ReadGroupExponent(const std::string& rest, double& x) {
  std::size_t j = 0;
  while (j < rest.size()) {
    char c = rest[j];
    // A minus sign counts only at the start or right after '('. In "2-m" the reading stops at the
    // hyphen, which joins the next unit.
    bool ok = IsDigit(c) || c == '.' || c == DecimalSeparator || c == '(' || c == ')' ||
              ((c == '-' || c == kNegExponentMarker) && (j == 0 || rest[j - 1] == '('));
    if (!ok) break;
    ++j;
  }
  std::string e = rest.substr(0, j);
  int open = 0, close = 0;
  for (char c : e) {
    open += c == '(';
    close += c == ')';
  }
  std::size_t used = j;
  // One surplus ')' at the end closes something outside the exponent, so it is given back and not
  // counted as used. Any other imbalance is an error.
  if (close == open + 1 && !e.empty() && e.back() == ')') {
    e.pop_back();  // the ')' belongs to the text around
    --used;
  } else if (open != close) {
    SetError(kMsgUnmatchedParens);
    return std::string::npos;
  }
  if (e.size() >= 2 && e.front() == '(' && e.back() == ')') e = e.substr(1, e.size() - 2);
  if (!e.empty() && e[0] == kNegExponentMarker) e[0] = '-';
  if (!ReadNumber(e, x)) {
    SetPlaceholder(1, MarkersShown(rest));
    SetError(kMsgUnitsFileNumber);
    return std::string::npos;
  }
  return used;
}

// One part of an expression (split at the top level): multiplies f, adds to d.
void ParseUnitGroup(std::string p, double& f, UnitDims& d) {
  int opens = 0, closes = 0;
  for (char c : p) {
    opens += c == '(';
    closes += c == ')';
  }
  if (opens != closes) {
    SetError(kMsgImproperParens);
    return;
  }
  // One pair of parentheses around the whole part changes nothing. The count of 1 matters:
  // "(m)/(s)" also begins and ends with a parenthesis, but these are not a pair.
  if (opens == 1 && p.size() >= 2 && p.front() == '(' && p.back() == ')') p = p.substr(1, p.size() - 2);
  // Parenthesised exponents ^(a) and ^(a/b) become their value.
  for (std::size_t k = p.find("^("); k != std::string::npos; k = p.find("^(", k + 1)) {
    std::size_t q = p.find(')', k + 2);
    if (q == std::string::npos) {
      SetError(kMsgUnmatchedParens);
      return;
    }
    std::string inner = p.substr(k + 2, q - k - 2);
    std::size_t slash = inner.find('/');
    double a = 0, b = 1;
    if (!ReadNumber(inner.substr(0, slash), a) ||
        (slash != std::string::npos && (!ReadNumber(inner.substr(slash + 1), b) || b == 0))) {
      SetError(kMsgSyntax);
      return;
    }
    // The value replaces the parentheses too, so "m^(1/2)" becomes "m^0.500000000000000". This
    // must happen before the loop below, which would take the parentheses of an exponent for a
    // group of units.
    p.replace(k + 1, q - k, ExponentText(a / b));
  }
  // Parenthesised groups, each with the text before it.
  for (;;) {
    std::size_t o = p.find('(');
    if (o == std::string::npos) break;
    std::string before = TrimBlanks(p.substr(0, o));
    if (before.find(')') != std::string::npos) {
      SetError(kMsgImproperParens);
      return;
    }
    if (!before.empty() && (before[0] == '-' || before[0] == '*')) before.erase(0, 1);
    // Only a slash at either end of the text before the group puts the group in the denominator.
    // That text is parsed as a term of its own first, where a bare "/" adds nothing.
    bool groupDenom = !before.empty() && (before.front() == '/' || before.back() == '/');
    ParseUnitTerm(before, f, d);
    if (ErrorState > 0) return;
    std::size_t q = std::string::npos;
    for (std::size_t k = o + 1; k < p.size(); ++k) {
      if (p[k] == '(') {
        SetError(kMsgNestedParens);
        return;
      }
      if (p[k] == ')') {
        q = k;
        break;
      }
    }
    if (q == std::string::npos) {
      SetError(kMsgImproperParens);
      return;
    }
    std::string content = p.substr(o + 1, q - o - 1);
    if (groupDenom) {
      content.insert(content.begin(), '/');
      if (content.size() >= 2 && content[1] == '/') content.erase(0, 1);
    }
    // The group is collected in its own factor and exponents, because an exponent after the ')'
    // must not touch what f and d already hold.
    double gf = 1.0;
    UnitDims gd{};
    ParseUnitTerm(TrimBlanks(content), gf, gd);
    if (ErrorState > 0) return;
    std::string rest = p.substr(q + 1);
    std::size_t b = rest.find_first_not_of(' ');
    rest = b == std::string::npos ? std::string() : rest.substr(b);
    if (!rest.empty() && rest[0] == '^') {
      rest.erase(0, 1);
      double x = 0;
      std::size_t used = ReadGroupExponent(rest, x);
      if (used == std::string::npos) return;
      // The exponent raises this group only.
      gf = Power(gf, x);
      for (double& e : gd) e *= x;
      rest.erase(0, used);
    }
    f *= gf;
    for (int k = 0; k < kUnitDims; ++k) d[k] += gd[k];
    // What follows the group and its exponent is handled by the next round, or by the final term
    // once no parenthesis is left.
    p = rest;
  }
  ParseUnitTerm(TrimBlanks(p), f, d);
}

}  // namespace

// Drops text between two backslashes and between braces, together with the marks. An opening brace
// inside a comment has no meaning of its own: the first closing mark ends the comment.
std::string StripUnitCommentParts(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    char c = s[i];
    if (c == '\\' || c == '{') {
      char close = c == '\\' ? '\\' : '}';
      std::size_t e = s.find(close, i + 1);
      if (e == std::string_view::npos) {  // an unclosed comment mark stays
        out.push_back(c);
        ++i;
        continue;
      }
      i = e + 1;
      continue;
    }
    out.push_back(c);
    ++i;
  }
  return out;
}

// Removes inner pairs that only group a product, as in "(kg-(m-K)-s)", which becomes "(kg-m-K-s)".
// A pair stays when it follows '/', stands before '/' or '^', or touches either end of the text,
// since there it decides what is divided or raised. Each removal shortens the text and starts a
// new scan, so the loop ends.
std::string RemoveRedundantParens(std::string_view in) {
  std::string s = MarkersShown(in);
  bool again = true;
  while (again) {
    again = false;
    int depth = 0;
    std::vector<std::size_t> openAt;
    for (std::size_t i = 0; i < s.size(); ++i) {
      if (s[i] == '(') {
        ++depth;
        openAt.push_back(i);
      } else if (s[i] == ')') {
        if (openAt.empty()) {
          depth = 0;
          continue;
        }
        std::size_t o = openAt.back();
        openAt.pop_back();
        if (depth >= 2) {
          bool keep = o == 0 || s[o - 1] == '/' || i + 1 >= s.size() || s[i + 1] == '/' ||
                      s[i + 1] == '^';
          if (!keep) {
            // The ')' goes first; erasing the '(' before it would shift the position i.
            s.erase(i, 1);
            s.erase(o, 1);
            again = true;
            break;
          }
        }
        --depth;
      }
    }
  }
  return s;
}

// Makes '-' the one sign that joins names. A star between two groups, ")*(", is kept because the
// top-level split looks for it, and a star at either end of the text is left alone.
std::string StarToHyphen(std::string_view in) {
  std::string s(in);
  for (std::size_t i = 1; i + 1 < s.size(); ++i) {
    if (s[i] == '*' && !(s[i - 1] == ')' && s[i + 1] == '(')) s[i] = '-';
  }
  return s;
}

// Slashes are counted together only while no parenthesis opens between them and no group closes
// back to the top level. So "a/b/c" is an error, while "a/(b/c)" and "(a/b)/(c/d)" pass.
void CheckOneSlashPerTerm(std::string_view s) {
  int opens = 0, depth = 0, slashes = 0, opensAtSlash = -1;
  for (char c : s) {
    if (c == '(') {
      ++opens;
      ++depth;
    } else if (c == ')') {
      if (depth > 0 && --depth == 0) {
        opens = 0;
        slashes = 0;
        opensAtSlash = -1;
      }
    } else if (c == '/') {
      if (opens != opensAtSlash) slashes = 0;
      opensAtSlash = opens;
      if (++slashes >= 2) {
        LoadUnitMessage(kMsgOneSlashPerTerm);
        return;
      }
    }
  }
}

namespace {

struct ParsedUnits {
  double factor;
  UnitDims dims;
};
// The depth counts the open scopes, and parsed is filled only while at least one of them is open.
struct UnitParseMemo {
  int depth = 0;
  std::unordered_map<std::string, ParsedUnits> parsed;
};
UnitParseMemo g_unitParseMemo;

// The text with what else decides its parse: the search direction and the
// decimal separator.
std::string MemoKey(std::string_view text) {
  std::string key;
  key.reserve(text.size() + 3);
  key.append(text);
  // The array holds a NUL and has no terminator, so it must be appended with its length and not as
  // a C string.
  const char tail[3] = {'\0', UnitSearchFromEnd ? '1' : '0', DecimalSeparator};
  key.append(tail, sizeof tail);
  return key;
}

double ParseUnitExpressionUncached(std::string_view text, UnitDims& d);

}  // namespace

UnitParseMemoScope::UnitParseMemoScope() { ++g_unitParseMemo.depth; }
UnitParseMemoScope::~UnitParseMemoScope() {
  // Scopes may be nested; the results go when the outermost one ends, so a later scope starts
  // empty.
  if (--g_unitParseMemo.depth == 0) g_unitParseMemo.parsed.clear();
}

double ParseUnitExpression(std::string_view text, UnitDims& d) {
  // No units: nothing to parse.
  if (text.empty()) {
    d = UnitDims{};
    return 1.0;
  }
  // With an error already set the parser stops early and answers an incomplete result, which must
  // neither be stored nor replaced by a stored one.
  if (g_unitParseMemo.depth == 0 || ErrorState != 0) return ParseUnitExpressionUncached(text, d);
  std::string key = MemoKey(text);
  if (auto it = g_unitParseMemo.parsed.find(key); it != g_unitParseMemo.parsed.end()) {
    d = it->second.dims;
    return it->second.factor;
  }
  double factor = 0.0;
  int warnings = 0;
  {
    const CountedWarnings raised;
    factor = ParseUnitExpressionUncached(text, d);
    warnings = raised.Count();
  }
  // A parse with an error or a warning is not kept, since a stored answer would return without
  // raising it again.
  if (ErrorState == 0 && warnings == 0)
    g_unitParseMemo.parsed.emplace(std::move(key), ParsedUnits{factor, d});
  return factor;
}

namespace {

// A letter of a unit name: ASCII letters, '_' and the bytes of other
// characters (the degree sign of °F).
bool UnitNameLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || static_cast<unsigned char>(c) >= 0x80;
}

// The unknown name that a message names must be one the user wrote: a name
// the preparation of the text made up (the "ba" of bar(g)) gives way to the
// whole text as written.
void NameUnknownUnitAsWritten(std::string_view text) {
  const std::string& name = Placeholder[1];
  const std::string written = MarkersShown(text);
  if (name.empty()) return;
  for (std::size_t at = written.find(name); at != std::string::npos; at = written.find(name, at + 1)) {
    const std::size_t end = at + name.size();
    // The name must stand alone in the written text. For bar(g) the "ba" is found at position 0,
    // but the letter 'r' follows it, so the search goes on and finally the whole text is named.
    const bool startsName = at == 0 || !UnitNameLetter(written[at - 1]);
    const bool endsName = end >= written.size() || !UnitNameLetter(written[end]);
    if (startsName && endsName) return;
  }
  SetPlaceholder(1, CutUtf8(TrimBlanks(written), kMaxPlaceholder));
  StoredMessageText = LoadMessage(ErrorState);
}

double ParseUnitExpressionUncached(std::string_view text, UnitDims& d) {
  d = UnitDims{};
  double factor = 1.0;
  // Comments go first, so that a slash or parenthesis inside them is not read as part of the
  // units.
  std::string s = StripUnitCommentParts(text);
  s = RemoveRedundantParens(s);
  s = StarToHyphen(s);
  // The order matters here: the middle dot has to be a hyphen before "-(" is replaced, so that
  // "kg·(m)" ends as "kg*(m)". The star gives the split below a product sign before a group.
  ReplaceAll(s, kMiddleDot, "-");
  ReplaceAll(s, "-(", "*(");
  for (char& c : s) {
    if (c == kNegExponentMarker) c = '-';
  }
  std::size_t p = s.find('(');
  if (p != std::string::npos && p >= 2 && s[p - 1] != '^') {
    // Text before the first group becomes a group itself: "kJ/(kg-K)" turns into "(kJ)/(kg-K)".
    // The character before the parenthesis is taken as the joining sign whatever it is, so
    // "bar(g)" turns into "(ba)r(g)".
    s = "(" + s.substr(0, p - 1) + ")" + s.substr(p - 1);
  }
  // Split at the top level into parts.
  int depth = 0;
  std::size_t start = 0;
  auto parsePart = [&](std::size_t from, std::size_t to) {
    std::string part = s.substr(from, to - from);
    // Blank parts are normal: in "(kg)*(m)" nothing stands between the ')' that ended the first
    // part and the star.
    if (TrimBlanks(part).empty()) return;
    CheckOneSlashPerTerm(part);
    if (ErrorState > 0) return;
    double f = 1.0;
    UnitDims pd{};
    ParseUnitGroup(part, f, pd);
    factor *= f;
    for (int k = 0; k < kUnitDims; ++k) d[k] += pd[k];
  };
  std::size_t i = 0;
  while (i < s.size() && ErrorState <= 0) {
    char c = s[i];
    if (c == '(') {
      ++depth;
    } else if (c == ')') {
      if (--depth < 0) {
        SetError(kMsgImproperParens);
        break;
      }
      if (depth == 0) {
        // A part ends with the ')' that returns to the top level, and an exponent after it belongs
        // to the same part: "(m/s)^2/(kg)" gives "(m/s)^2" and "/(kg)". The slash stays at the
        // head of the second part and marks it as divided.
        std::size_t end = i + 1;
        if (end < s.size() && s[end] == '^') {
          while (end < s.size() && s[end] != '*' && s[end] != '(' && s[end] != '/') ++end;
        }
        parsePart(start, end);
        start = end;
        i = end;
        continue;
      }
    } else if (c == '*' && depth == 0) {
      parsePart(start, i);
      start = i + 1;
    }
    ++i;
  }
  if (ErrorState <= 0) {
    if (depth > 0) {
      SetError(kMsgImproperParens);
    } else {
      parsePart(start, s.size());
    }
  }
  if (ErrorState == kMsgUnknownUnit || ErrorState == kMsgUnknownUnitStar) NameUnknownUnitAsWritten(text);
  return factor;
}

}  // namespace

// The angle slot is ignored, so rad and deg agree with a pure number.
bool SameDimensionsExceptAngle(const UnitDims& a, const UnitDims& b) {
  for (int k = 0; k < kUnitDims; ++k) {
    if (k == kDimA) continue;
    // Exponents are compared exactly up to the rounding of decimal fractions
    // such as 0.33333 + 0.66667.
    if (std::fabs(a[k] - b[k]) > 1e-9) return false;
  }
  return true;
}

// Corrects a conversion between a rate with an angle and one without, where the plain rate counts
// revolutions. From rad/s to 1/s angles is 1 and the answer is 1/(2 pi), about 0.159; in the other
// direction it is 2 pi. Units with a dimension besides time and angle, or without time, get 1.
double RevolutionsPerRadianFactor(const UnitDims& from, const UnitDims& to) {
  const double angles = from[kDimA] - to[kDimA];
  if (std::fabs(angles) <= 1e-9 || !SameDimensionsExceptAngle(from, to)) return 1.0;
  // A rate or its inverse (rpm, or min per revolution against s): a time
  // and nothing else but the angle.
  for (int k = 0; k < kUnitDims; ++k) {
    if (k == kDimA || k == kDimT) continue;
    if (std::fabs(from[k]) > 1e-9) return 1.0;
  }
  if (std::fabs(from[kDimT]) <= 1e-9) return 1.0;
  return std::pow(2 * std::numbers::pi, -angles);
}

namespace {

// On a mismatch the message gets both texts and both dimension texts through the four
// placeholders, and the error is left set for the caller.
bool CheckSameDimensions(std::string_view a, const UnitDims& da, std::string_view b,
                         const UnitDims& db) {
  if (SameDimensionsExceptAngle(da, db)) return true;
  SetPlaceholder(1, MarkersShown(a));
  SetPlaceholder(2, UnitDimensionText(da));
  SetPlaceholder(3, MarkersShown(b));
  SetPlaceholder(4, UnitDimensionText(db));
  SetError(kMsgInconsistentUnits);
  MessageHelpContext = kConversionHelpContext;
  return false;
}

std::string WithoutBrackets(std::string_view s) {
  if (s.size() >= 2 && s.front() == '[' && s.back() == ']') return std::string(s.substr(1, s.size() - 2));
  return std::string(s);
}

}  // namespace

// When an error is already set, or the first reading of either text fails, factor and factorText
// stay untouched. Later failures, which are differing dimensions and numbers out of range, give 1
// and "1" with the error set.
void ConversionFactor(std::string_view fromIn, std::string_view toIn, double& factor,
                      std::string& factorText) {
  if (ErrorState > 0) return;
  std::string a = WithoutBrackets(fromIn);
  std::string b = WithoutBrackets(toIn);
  StripQuotes(a);
  if (ErrorState > 0) return;
  StripQuotes(b);
  if (ErrorState > 0) return;
  a = StarToHyphen(a);
  b = StarToHyphen(b);
  UnitDims da, db;
  double fa = ParseUnitExpression(a, da);
  if (ErrorState > 0) return;
  double fb = ParseUnitExpression(b, db);
  if (ErrorState > 0) return;
  bool same = CheckSameDimensions(a, da, b, db);
  if (!same) {
    // A second reading from the other end of the unit list (the power ton
    // for "ton" to "kW") serves this conversion only: every other unit text
    // of the document reads the same whatever conversions it holds.
    struct SearchDirection {
      // The direction is saved before it is flipped below, and the destructor puts it back on
      // whichever return is taken.
      bool held = UnitSearchFromEnd;
      ~SearchDirection() { UnitSearchFromEnd = held; }
    } restore;
    // The flipped direction is tried on the first text alone, against the first reading of the
    // second one. Only if that does not match is the second text read again too. ErrorState is
    // cleared before each attempt because the parser stops at once on an error.
    UnitSearchFromEnd = !UnitSearchFromEnd;
    ClearError();
    fa = ParseUnitExpression(a, da);
    if (ErrorState <= 0) same = CheckSameDimensions(a, da, b, db);
    if (!same) {
      ClearError();
      fb = ParseUnitExpression(b, db);
      if (ErrorState <= 0) same = CheckSameDimensions(a, da, b, db);
    }
  }
  if (!same) {
    factor = 1.0;
    factorText = "1";
    if (ErrorState <= 0) CheckSameDimensions(a, da, b, db);
    return;
  }
  // Each unit's factor and their quotient must be numbers: m^650 to
  // ft^650 is about 1E+335.
  const double q = fb != 0 ? fa / fb : fa;
  if (!std::isfinite(fa) || !std::isfinite(fb) || fb == 0 || !std::isfinite(q) || q == 0) {
    factor = 1.0;
    factorText = "1";
    SetPlaceholder(1, a);
    SetPlaceholder(2, b);
    SetError(kMsgConversionFactorOutOfRange);
    return;
  }
  factor = q * RevolutionsPerRadianFactor(da, db);
  factorText = RemoveDigitGrouping(FactorText(factor));
}

// Unlike TryConvertValue, this leaves the error of a failed conversion set. With an error already
// set it answers false and writes nothing.
bool TryConversionFactor(std::string_view from, std::string_view to, double& factor,
                         std::string* factorText) {
  if (ErrorState > 0) return false;
  std::string text;
  ConversionFactor(from, to, factor, text);
  if (factorText) *factorText = text;
  return ErrorState <= 0;
}

double ConvertValue(std::string_view fromIn, std::string_view toIn, double x) {
  std::string a = TrimBlanks(fromIn);
  std::string b = TrimBlanks(toIn);
  // No target unit gives 0 without an error, whereas a missing source unit is an error.
  if (b.empty()) return 0.0;
  if (a.empty()) {
    SetError(kMsgStoredText);
    return 0.0;
  }
  if (!a.empty() && a.front() == '[') a.erase(0, 1);
  if (!a.empty() && a.back() == ']') a.pop_back();
  // The scales are told by their letters in any case; the conversion reads
  // the names as written, so that a unit written in its own case is found.
  if (a.rfind(kDegreeSign, 0) == 0) a.erase(0, 2);
  // The degree sign takes two bytes in UTF-8, hence the erase of 2; rfind at position 0 tests the
  // prefix only.
  if (b.rfind(kDegreeSign, 0) == 0) b.erase(0, 2);
  const std::string fromText = a, toText = b;
  a = UpperCase(a);
  b = UpperCase(b);
  auto isScale = [](const std::string& s) {
    return s.size() == 1 && std::string_view("CKFR").find(s[0]) != std::string_view::npos;
  };
  // Two different scales are converted as temperature readings, offsets included, and this happens
  // even while an error is set. Equal scales go on to the ordinary factor conversion.
  if (isScale(a) && isScale(b) && a != b) {
    // To kelvin first, then to the target scale.
    double k = 0;
    switch (a[0]) {
      case 'C': k = x + 273.15; break;
      case 'K': k = x; break;
      case 'F': k = (x - 32) / 1.8 + 273.15; break;
      default: k = x / 1.8; break;
    }
    switch (b[0]) {
      case 'C':
        // The direct formulas avoid adding and then subtracting 273.15, which would cost digits:
        // 212 F gives (212 - 32) / 1.8 = 100 C.
        if (a[0] == 'F') return (x - 32) / 1.8;
        if (a[0] == 'R') return x / 1.8 - 273.15;
        return k - 273.15;
      case 'K': return k;
      case 'F':
        if (a[0] == 'C') return x * 9 / 5 + 32;
        if (a[0] == 'R') return x - 459.67;
        return (k - 273.15) * 1.8 + 32;
      default:
        if (a[0] == 'F') return x + 459.67;
        if (a[0] == 'C') return (x + 273.15) * 1.8;
        return k * 1.8;
    }
  }
  if (ErrorState > 0) return x;
  double f = 1.0;
  std::string text;
  ConversionFactor(fromText, toText, f, text);
  // With differing dimensions the value comes back unconverted, with other errors it is 0; the
  // error stays set in both cases, so the number alone does not tell a failure.
  if (ErrorState > 0) return ErrorState == kMsgInconsistentUnits ? x : 0.0;
  return x * f;
}

std::optional<double> TryConvertValue(std::string_view from, std::string_view to, double value) {
  // The conversion reports through the error state, which belongs to the
  // command running: it is cleared for the conversion and put back after.
  const SavedErrorState held;
  ClearError();
  const double x = ConvertValue(from, to, value);
  // The outcome has to be read before the restore, which overwrites the state the conversion left.
  const bool failed = ErrorState != 0;
  held.Restore();
  if (failed) return std::nullopt;
  return x;
}

// Writes positive exponents first and negative ones after a slash. An exponent is shown only when
// its size is above 1, rounded to a whole number, so 0.5 appears as the bare letter. Without
// dimensions the text is "()".
std::string UnitDimensionText(const UnitDims& d) {
  auto rounded = [](double v) { return static_cast<long long>(std::nearbyint(v)); };
  std::string num, den;
  for (int k = 0; k < kUnitDims; ++k) {
    double e = d[k];
    if (e > 0) {
      if (!num.empty()) num += '-';
      num += kUnitDimLetters[k];
      if (e > 1) num += "^" + std::to_string(rounded(e));
    }
  }
  for (int k = 0; k < kUnitDims; ++k) {
    double e = d[k];
    if (e < 0) {
      if (!den.empty()) den += '-';
      den += kUnitDimLetters[k];
      if (e < -1) den += "^" + std::to_string(rounded(-e));
    }
  }
  std::string s = num;
  if (!den.empty()) s += "/" + den;
  return "(" + s + ")";
}

std::string FactorText(double x) {
  double ax = std::fabs(x);
  int decimals = 9;
  if (ax > 1e-4) {
    // Dividing the natural logarithm by 2.3025 gives about log10, so larger numbers get fewer
    // decimals: 3.6 gives 9 - 0.56 = 8.44, hence 8. Numbers below 1 would get more than 9 and are
    // held at 9.
    double t = 9 - std::log(ax) / 2.3025;
    decimals = (t > 9 || t < 0 || !std::isfinite(t)) ? 9 : static_cast<int>(std::trunc(t));
  }
  std::string s = FormatReal(DecForm{DecStyle::FixedDecimal, static_cast<int16_t>(decimals)}, x);
  // Zeros are cut only after a decimal separator; a whole number such as 100 would otherwise lose
  // its own.
  if (s.find(DecimalSeparator) != std::string::npos) {
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == DecimalSeparator) s.pop_back();
  }
  // Very large and very small numbers are formatted again with an exponent, and the steps below
  // shorten that form: "2.00000E+7" becomes "2.E+7", then "2E+7", then "2E7".
  if (ax > 1e6 || ax < 0.001) {
    s = FormatReal(DecForm{DecStyle::FloatDecimal, 5}, x);
    std::size_t e;
    while ((e = s.find('E')) != std::string::npos && e > 0 && s[e - 1] == '0') s.erase(e - 1, 1);
  }
  std::string u = UpperCase(s);
  if (u.size() >= 3 && u.compare(u.size() - 3, 3, "E+0") == 0) s.erase(s.size() - 3);
  // The upper-case copy is made again after each edit, because the positions found in it are used
  // to erase from s.
  u = UpperCase(s);
  std::size_t p = u.find(std::string(1, DecimalSeparator) + "E");
  if (p != std::string::npos) s.erase(p, 1);
  u = UpperCase(s);
  p = u.find("E+");
  if (p != std::string::npos) s.erase(p + 1, 1);
  return s;
}

}  // namespace zor
