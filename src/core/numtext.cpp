#include "core/numtext.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

#include "core/charsets.h"
#include "core/options.h"
#include "core/textutil.h"
#include "core/values.h"

namespace zor {
namespace {

// Blanks, tabs and line ends around a number.
std::string_view TrimLineBlanks(std::string_view s) { return TrimView(s, " \t\r\n"); }

std::string Without(std::string_view s, char c) {
  std::string out;
  out.reserve(s.size());
  for (char ch : s)
    if (ch != c) out += ch;
  return out;
}

// Reads s as [sign] digits [. digits] [E [sign] digits] (at least one mantissa
// digit). Answers 0 and the value, or the 1-based position of the first
// character that does not fit. A number other than 0 too small for a double
// (below about 4.9E-324, where even the denormal numbers end) is no 0: its
// reading fails at its first character and tooSmall tells why.
int ConvertDecimal(std::string_view s, double& value, bool* tooSmall = nullptr) {
  value = 0;
  if (tooSmall != nullptr) *tooSmall = false;
  size_t i = 0, n = s.size();
  bool negative = false;
  if (i < n && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  size_t mantStart = i;
  int intDigits = 0, leadingFracZeros = 0, fracDigits = 0;
  bool seenNonZero = false;
  while (i < n && IsDigit(s[i])) {
    if (s[i] != '0') seenNonZero = true;
    if (seenNonZero) ++intDigits;
    ++i;
  }
  int mantDigits = static_cast<int>(i - mantStart);
  if (i < n && s[i] == '.') {
    ++i;
    while (i < n && IsDigit(s[i])) {
      if (!seenNonZero) {
        if (s[i] == '0') ++leadingFracZeros; else seenNonZero = true;
      }
      ++fracDigits;
      ++i;
    }
  }
  if (mantDigits + fracDigits == 0) return static_cast<int>(i) + 1;
  size_t mantEnd = i;
  long long exponent = 0;
  if (i < n && (s[i] == 'E' || s[i] == 'e')) {
    ++i;
    bool expNeg = false;
    if (i < n && (s[i] == '+' || s[i] == '-')) expNeg = s[i++] == '-';
    size_t expStart = i;
    while (i < n && IsDigit(s[i])) {
      if (exponent < 100000000) exponent = exponent * 10 + (s[i] - '0');
      ++i;
    }
    if (i == expStart) return static_cast<int>(i) + 1;
    if (expNeg) exponent = -exponent;
  }
  if (i != n) return static_cast<int>(i) + 1;
  if (!seenNonZero) {
    value = negative ? -0.0 : 0.0;
    return 0;
  }
  // from_chars does not take a leading '+'; the sign is applied afterwards.
  std::string_view body = s.substr(mantStart);
  double v = 0;
  auto r = std::from_chars(body.data(), body.data() + body.size(), v,
                           std::chars_format::general);
  if (r.ec == std::errc::result_out_of_range) {
    // Beyond the range of a double: decide by the decimal exponent of the
    // leading significant digit.
    long long lead = exponent + (intDigits > 0 ? intDigits : -leadingFracZeros);
    if (lead <= 0) {
      if (tooSmall != nullptr) *tooSmall = true;
      return 1;
    }
    v = std::numeric_limits<double>::infinity();
  } else if (r.ec != std::errc() || r.ptr != body.data() + body.size()) {
    return static_cast<int>(mantEnd) + 1;
  }
  value = negative ? -v : v;
  return 0;
}

// A decimal integer with blanks around it ignored.
std::optional<int32_t> PlainStrToInt(std::string_view s) {
  s = TrimLineBlanks(s);
  size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  if (i == s.size()) return std::nullopt;
  int64_t v = 0;
  for (; i < s.size(); ++i) {
    if (!IsDigit(s[i])) return std::nullopt;
    v = v * 10 + (s[i] - '0');
    if (v > int64_t{1} << 32) return std::nullopt;
  }
  if (negative) v = -v;
  if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
    return std::nullopt;
  return static_cast<int32_t>(v);
}

// text with the digit-grouping characters of its whole-number part taken
// out. They are read only where they group: between digits of the part before
// the decimal separator (and before an exponent), the first group of one to
// three digits and every later group of exactly three. Anywhere else a
// grouping character is a mistake, not a mark to skip: "2.5" under the
// decimal comma is not 25, nor "2,5" under the decimal point. badPos is then
// its 1-based position in text, else 0.
std::string DropDigitGrouping(std::string_view text, int& badPos) {
  badPos = 0;
  const char g = DigitGroupingChar;
  if (text.find(g) == std::string_view::npos) return std::string(text);
  size_t i = 0, n = text.size();
  while (i < n && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')) ++i;
  if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
  const size_t runStart = i;
  int groupDigits = 0;
  bool grouped = false;
  for (; i < n && (IsDigit(text[i]) || text[i] == g); ++i) {
    if (IsDigit(text[i])) {
      ++groupDigits;
      continue;
    }
    // A mark must close a group: the first of one to three digits, the others of three.
    if (groupDigits == 0 || (grouped ? groupDigits != 3 : groupDigits > 3)) {
      badPos = static_cast<int>(i) + 1;
      return std::string(text);
    }
    grouped = true;
    groupDigits = 0;
  }
  // "0,001" is no grouped number: a group of thousands does not begin with 0.
  if (grouped && text[runStart] == '0') {
    badPos = static_cast<int>(text.find(g, runStart)) + 1;
    return std::string(text);
  }
  if (grouped && groupDigits != 3) {
    // The last group is short or long ("2.5", "1.0000"), or the text ends in a mark.
    size_t last = text.rfind(g, i == 0 ? 0 : i - 1);
    badPos = static_cast<int>(last) + 1;
    return std::string(text);
  }
  std::string out(text.substr(0, runStart));
  for (size_t k = runStart; k < i; ++k)
    if (text[k] != g) out += text[k];
  // A mark after the whole-number part (in the fraction or the exponent).
  if (const size_t later = text.find(g, i); later != std::string_view::npos) {
    badPos = static_cast<int>(later) + 1;
    return std::string(text);
  }
  out += text.substr(i);
  return out;
}

// d:m[:s] with units after a '[' ignored; nullopt when a part is not an integer.
std::optional<double> ParseDegreesMinutesSeconds(std::string_view s) {
  size_t bracket = s.find('[');
  if (bracket != std::string_view::npos) s = s.substr(0, bracket);
  size_t c1 = s.find(':');
  if (c1 == std::string_view::npos) return std::nullopt;
  std::string_view degText = s.substr(0, c1);
  std::string_view rest = s.substr(c1 + 1);
  size_t c2 = rest.find(':');
  std::string_view minText = c2 == std::string_view::npos ? rest : rest.substr(0, c2);
  std::string_view secText = c2 == std::string_view::npos ? std::string_view{} : rest.substr(c2 + 1);
  auto d = GroupedStrToInt(degText);
  auto m = GroupedStrToInt(minText);
  std::optional<int32_t> sec = 0;
  if (!TrimLineBlanks(secText).empty()) sec = GroupedStrToInt(secText);
  if (!d || !m || !sec) return std::nullopt;
  double fraction = *m / 60.0 + *sec / 3600.0;
  // "-0:30" is -0.5: the sign is taken from the text, not from d.
  if (TrimLineBlanks(degText).front() == '-') return -(std::fabs(static_cast<double>(*d)) + fraction);
  return *d + fraction;
}

}  // namespace

void ParseReal(std::string_view text, double& value, int& errorPos) {
  bool tooSmall = false;
  ReadReal(text, value, errorPos, tooSmall);
}

void ReadReal(std::string_view text, double& value, int& errorPos, bool& tooSmall) {
  tooSmall = false;
  int badGrouping = 0;
  std::string s = DropDigitGrouping(text, badGrouping);
  if (badGrouping != 0) {
    value = 0;
    errorPos = badGrouping;
    return;
  }
  if (DecimalSeparator != '.') {
    size_t p = s.find(DecimalSeparator);
    if (p != std::string::npos) s[p] = '.';
  }
  std::string_view t = TrimLineBlanks(s);
  errorPos = ConvertDecimal(t, value, &tooSmall);
  if (errorPos == 0) return;
  value = 0;
  if (tooSmall || t.find(':') == std::string_view::npos) return;
  if (auto v = ParseDegreesMinutesSeconds(t)) {
    value = *v;
    errorPos = 0;
  }
}

bool TryParsePointReal(std::string_view text, double& value) {
  std::string_view t = TrimLineBlanks(text);
  if (ConvertDecimal(t, value) == 0) return true;
  value = 0;
  return false;
}

bool TryParseRealEitherForm(std::string_view text, double& value) {
  return TryParsePointReal(text, value) || TryParseReal(text, value);
}

bool TryParseReal(std::string_view text, double& value) {
  int pos = 0;
  ParseReal(text, value, pos);
  return pos == 0;
}

bool TooSmallForANumber(std::string_view text) {
  double v = 0;
  int pos = 0;
  bool tooSmall = false;
  ReadReal(text, v, pos, tooSmall);
  if (!tooSmall) {
    // The point form that directives also take.
    ConvertDecimal(TrimLineBlanks(text), v, &tooSmall);
  }
  return tooSmall;
}

double ParseRealOrInf(std::string_view text, bool& ok) {
  std::string s(TrimLineBlanks(text));
  ok = false;
  // "2." reads as 2; a mark with no digit before it ("." or "-.") is no
  // number, not 0.
  if (s.size() >= 2 && s.back() == DecimalSeparator && IsDigit(s[s.size() - 2])) s += '0';
  auto startsWithNoCase = [&](std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
      if (std::toupper(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
  };
  if (startsWithNoCase("INF")) {
    ok = true;
    return kOpenUpper;
  }
  if (startsWithNoCase("-INF")) {
    ok = true;
    return kOpenLower;
  }
  double v = 0;
  if (TryParseReal(s, v)) {
    ok = true;
    return v;
  }
  return kNotSet;
}

void TryParseInteger(std::string_view text, int& value, bool& ok) {
  value = 0;
  ok = false;
  double v = 0;
  if (!TryParseReal(text, v)) return;
  double r = RoundHalfEven(v);
  if (!(r >= std::numeric_limits<int32_t>::min() && r <= std::numeric_limits<int32_t>::max()))
    return;
  value = static_cast<int>(r);
  ok = true;
}

std::optional<int32_t> GroupedStrToInt(std::string_view text) {
  if (!FormatInfo().DoThousandsSeparator) return PlainStrToInt(text);
  int badGrouping = 0;
  const std::string s = DropDigitGrouping(text, badGrouping);
  if (badGrouping != 0) return std::nullopt;
  return PlainStrToInt(s);
}

std::string RemoveDigitGrouping(std::string_view text) { return Without(text, DigitGroupingChar); }

double RoundReal(double x) {
  if (!std::isfinite(x)) return x;
  double whole = std::trunc(x);
  double frac = x - whole;
  if (x > 0) return frac >= 0.5 ? whole + 1 : whole;
  double r = frac >= -0.5 ? whole : whole - 1;
  return r == 0 ? 0.0 : r;  // no negative zero
}

double RoundHalfEven(double x) {
  if (!std::isfinite(x)) return x;
  double f = std::floor(x);
  double d = x - f;
  if (d > 0.5) return f + 1;
  if (d < 0.5) return f;
  return std::fmod(f, 2.0) == 0 ? f : f + 1;
}

std::string IntToShortStr(int64_t n, int maxLen) {
  std::string s = std::to_string(n);
  if (maxLen < 0) maxLen = 0;
  if (s.size() > static_cast<size_t>(maxLen)) s.resize(static_cast<size_t>(maxLen));
  return s;
}

std::string IntToUnicodeStr(int64_t n) { return std::to_string(n); }

}  // namespace zor
