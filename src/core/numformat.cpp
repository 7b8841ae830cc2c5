/*
 * Turns doubles into display text, and reads edited numbers and digit counts back. FormatNumber is
 * the central path: it settles the limit markers, hands an explicit style to FormatReal, and for
 * Auto lets AutoDisplayFormat pick style and decimals. Fixed and scientific text both start from
 * the shortest round-trip digits and are rounded as decimal text. That text is built with '.',
 * then given DecimalSeparator, and grouped last, because the grouping looks for that separator.
 * AutoSignificantDigits and the DoThousandsSeparator option are shared state, which two of the
 * wrappers change for the length of one call.
 */
#include "core/numformat.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "core/arith.h"
#include "core/charsets.h"
#include "core/errors.h"
#include "core/handles.h"
#include "core/numtext.h"
#include "core/options.h"
#include "core/values.h"

namespace zor {

// Read by FormatNumber for the Auto style only; FormatSignificant replaces it during its call.
int AutoSignificantDigits = 4;

namespace {

// A finite, non-zero |x| as decimal digits d1 d2 d3 ... meaning d1.d2d3... x 10^exp10.
struct DecimalDigits {
  std::string digits;
  int exp10 = 0;
};

// The shortest decimal form that reads back as the same double.
DecimalDigits ShortestDigits(double ax) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, ax, std::chars_format::scientific);
  DecimalDigits d;
  const char* p = buf;
  for (; p < r.ptr && *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9') d.digits += *p;
  // from_chars rejects a leading plus sign, so for "e+05" reading starts after it; a minus is left
  // in place.
  if (p < r.ptr) std::from_chars(p + 1 + (p[1] == '+'), r.ptr, d.exp10);
  return d;
}

// Rounds digits to `keep` leading digits (keep >= 1), halves away from zero.
void RoundToDigits(DecimalDigits& d, size_t keep) {
  // Digits beyond the shortest form are zeros, not the binary expansion: 0.1 with 20 decimals ends
  // in zeros.
  if (d.digits.size() <= keep) {
    d.digits.append(keep - d.digits.size(), '0');
    return;
  }
  bool up = d.digits[keep] >= '5';
  d.digits.resize(keep);
  if (!up) return;
  size_t i = keep;
  while (i > 0 && d.digits[i - 1] == '9') d.digits[--i] = '0';
  if (i > 0) {
    ++d.digits[i - 1];
  } else {
    // All kept digits were nines. 9.96 kept to two digits turns 99 into 00, then into 10 with the
    // exponent one higher, so the length stays `keep`.
    d.digits.insert(d.digits.begin(), '1');
    d.digits.pop_back();
    ++d.exp10;
  }
}

const char* NonFiniteText(double x) {
  if (std::isnan(x)) return "NaN";
  return x > 0 ? "infinity" : "-infinity";
}

bool HasInfNoCase(std::string_view s) {
  // Written as i + 3 so that a text shorter than three characters cannot wrap the unsigned size.
  for (size_t i = 0; i + 3 <= s.size(); ++i) {
    if ((s[i] == 'I' || s[i] == 'i') && (s[i + 1] == 'N' || s[i + 1] == 'n') &&
        (s[i + 2] == 'F' || s[i + 2] == 'f'))
      return true;
  }
  return false;
}

int ClampDigits(int digits) { return std::clamp(digits, 0, kMaxFormatDigits); }

void UseDecimalSeparator(std::string& s) {
  if (DecimalSeparator == '.') return;
  size_t p = s.find('.');
  if (p != std::string::npos) s[p] = DecimalSeparator;
}

// Pads to at least two digits and leaves longer numbers alone, so it serves minutes and seconds as
// well as exponents such as 123.
std::string TwoDigits(long long v) {
  std::string s = std::to_string(v);
  if (s.size() < 2) s.insert(s.begin(), '0');
  return s;
}

std::string TimeText(DecForm f, double x) {
  if (!std::isfinite(x)) return NonFiniteText(x);
  std::string out;
  if (x < 0) {
    out.assign(1, '-');
    x = -x;
  }
  double d = std::trunc(x);
  double m = std::trunc((x - d) * 60);
  double s = RoundHalfEven((x - d - m / 60) * 3600);
  // Rounding can fill the minute, and that the hour: 1.9999 has 59 minutes and 59.64 seconds,
  // which becomes 2:00:00 instead of 1:59:60.
  if (s >= 60) {
    s = 0;
    if (m >= 59) {
      m = 0;
      d += 1;
    } else {
      m += 1;
    }
  }
  if (s < 0) s = 0;
  out += FixedNotation(d, 0);
  out += ':';
  out += TwoDigits(static_cast<long long>(m));
  // Below two digits the seconds are left out, not rounded into the minutes; only the carry above
  // affects those.
  if (f.Digits >= 2) {
    out += ':';
    out += TwoDigits(static_cast<long long>(s));
  }
  return out;
}

std::string StringConstantText(double x) {
  double n = std::isfinite(x) ? RoundHalfEven(x) : 0;
  // Negative, non-finite and too large values all fall back to string 0; the negated comparison
  // keeps the index within the table before the cast.
  if (x < 0 || !(n <= StringTableCount())) n = 0;
  return StringByIndex(static_cast<int>(n));
}

// EngDecimal: the exponent moved down to a multiple of 3, the mantissa given
// `digits` significant digits in all.
std::string EngineeringText(double x, int digits, const std::string& scientific) {
  size_t e = scientific.find('E');
  int exp10 = 0;
  if (e == std::string::npos) return scientific;
  const char* p = scientific.data() + e + 1;
  const char* end = scientific.data() + scientific.size();
  std::from_chars(p + (*p == '+'), end, exp10);
  if (exp10 % 3 == 0) return scientific;
  // Integer division truncates toward zero, so a negative exponent lands too high: for 1.2345E-04,
  // f is -3 and h is 0.12345. The step below then moves it to 123.45 and -6.
  int f = 3 * (exp10 / 3);
  double h = f >= 0 ? x / IntPower(f, 10.0) : x * IntPower(-f, 10.0);
  if (std::fabs(h) < 1) {
    h *= 1000;
    f -= 3;
  }
  // The rounded logarithm estimates the digits before the point after the first one, and these
  // come off the decimals: 12.345 with digits 3 gives lead 1 and two decimals.
  double lead = RoundHalfEven(std::log(std::fabs(h)) / 2.303);
  int decimals = std::max(0, digits - static_cast<int>(lead));
  std::string out = FixedNotation(h, decimals);
  out += 'E';
  out += std::to_string(f);
  return out;
}

}  // namespace

std::string FixedNotation(double x, int decimals) {
  if (!std::isfinite(x)) return NonFiniteText(x);
  decimals = ClampDigits(decimals);
  std::string n;  // round(|x| * 10^decimals) as decimal digits
  if (x == 0) {
    n.assign(1, '0');
  } else {
    DecimalDigits d = ShortestDigits(std::fabs(x));
    // Number of leading digits that survive: 12.345 with two decimals has exp10 1, so 4 are kept
    // and n becomes 1235.
    long long keep = static_cast<long long>(d.exp10) + decimals + 1;
    if (keep <= 0) {
      // With keep 0 the first digit lies just past the last decimal and decides alone: 0.06 with
      // one decimal gives 0.1, 0.04 gives 0.0. A negative keep is too small to round up.
      n.assign(1, keep == 0 && d.digits[0] >= '5' ? '1' : '0');
    } else {
      int exp0 = d.exp10;
      RoundToDigits(d, static_cast<size_t>(keep));
      n = d.digits;
      // 9.96 with one decimal comes back as 10 with a raised exponent; the extra zero makes it
      // 100, hence 10.0.
      if (d.exp10 > exp0) n += '0';  // the carry added a leading digit
    }
  }
  // Leaves at least one digit before the point: 5 with two decimals becomes 005, then 0.05.
  if (n.size() <= static_cast<size_t>(decimals)) n.insert(0, decimals + 1 - n.size(), '0');
  if (decimals > 0) n.insert(n.size() - decimals, 1, '.');
  if (x < 0) n.insert(n.begin(), '-');
  return n;
}

std::string ScientificNotation(double x, int decimals) {
  if (!std::isfinite(x)) return NonFiniteText(x);
  decimals = ClampDigits(decimals);
  DecimalDigits d;
  if (x == 0) {
    d.digits = "0";
  } else {
    d = ShortestDigits(std::fabs(x));
  }
  RoundToDigits(d, static_cast<size_t>(decimals) + 1);
  std::string s;
  if (x < 0) s += '-';
  s += d.digits[0];
  if (decimals > 0) {
    s += '.';
    s.append(d.digits, 1);
  }
  s += d.exp10 < 0 ? "E-" : "E+";
  s += TwoDigits(std::abs(d.exp10));
  return s;
}

std::string InsertDigitGrouping(std::string_view text) {
  if (!FormatInfo().DoThousandsSeparator || HasInfNoCase(text)) return std::string(text);
  // npos is the largest value, so the minimum picks whichever mark comes first; only the whole
  // part before it is grouped.
  size_t end = std::min(text.find(DecimalSeparator), text.find('E'));
  if (end == std::string_view::npos) end = text.size();
  std::string rev;
  int run = 0;
  for (size_t i = end; i-- > 0;) {
    char c = text[i];
    rev += c;
    if (c >= '0' && c <= '9') {
      ++run;
      if (run % 3 == 0 && i > 0 && text[i - 1] >= '0' && text[i - 1] <= '9')
        rev += DigitGroupingChar;
    } else {
      run = 0;
    }
  }
  std::string out(rev.rbegin(), rev.rend());
  if (!out.empty() && out[0] == DigitGroupingChar) out.erase(0, 1);
  out.append(text.substr(end));
  return out;
}

std::string FormatReal(DecForm f, double x) {
  using namespace DecStyle;
  // These two styles deal with non-finite values themselves and skip the separator and grouping
  // steps.
  if (f.Style == StrVar) return StringConstantText(x);
  if (f.Style == TimeForm) return TimeText(f, x);
  if (!std::isfinite(x)) return NonFiniteText(x);
  int digits = ClampDigits(f.Digits);
  std::string s;
  if (f.Style == FixedDecimal) {
    // Without this cut a tiny negative value would keep its sign and print as -0.00.
    s = FixedNotation(std::fabs(x) < 1e-200 ? 0.0 : x, digits);
  } else {
    s = ScientificNotation(x, digits);
    if (f.Style == EngDecimal) s = EngineeringText(x, digits, s);
  }
  UseDecimalSeparator(s);
  return InsertDigitGrouping(s);
}

void AutoDisplayFormat(DecForm& f, int n, double x) {
  f.Style = DecStyle::FixedDecimal;
  f.Digits = 1;
  if (x == 0) {
    f.Digits = 2;
    return;
  }
  double ax = std::fabs(x);
  if (ax < 1e-6) {
    f.Style = DecStyle::FloatDecimal;
    // One significant digit stands before the point, so n digits need n - 1 decimals.
    f.Digits = static_cast<int16_t>(std::clamp(n - 1, 0, kMaxFormatDigits));
    return;
  }
  // Roughly n minus the base-10 logarithm: 12.345 with n 4 gives 2.9, cut to 2 decimals. The range
  // test on the next line keeps the cast to int defined.
  double t = -std::log(ax) / 2.3025 + n;
  int digits = std::isfinite(t) && std::fabs(t) < 32000 ? static_cast<int>(std::trunc(t)) : 0;
  if (digits > n || digits < 0) {
    if (ax > IntPower(n, 10.0)) {
      digits = 0;
    } else if (ax > IntPower(n - 1, 10.0)) {
      digits = n;
    }
  }
  f.Digits = static_cast<int16_t>(std::clamp(digits, -32000, 32000));
  if (ax > 1e6) {
    f.Style = DecStyle::FloatDecimal;
    f.Digits = static_cast<int16_t>(std::clamp(n - 1, 0, kMaxFormatDigits));
  }
}

// Differs from AutoDisplayFormat at both ends: large values stay in fixed form, and small ones get
// at most n + 1 decimals. With n 4, 0.001234 gets 5 decimals here and 6 there.
void ChooseDisplayFormat(DecForm& f, int n, double x) {
  f.Style = DecStyle::FixedDecimal;
  f.Digits = 1;
  if (x == 0) {
    f.Digits = 2;
    return;
  }
  double ax = std::fabs(x);
  if (ax < 1e-8) {
    f.Style = DecStyle::FloatDecimal;
    f.Digits = 3;
    return;
  }
  double t = -std::log(ax) / 2.3025 + n;
  int digits = std::isfinite(t) && std::fabs(t) < 32000 ? static_cast<int>(std::trunc(t)) : 0;
  if (digits > n || digits < 0) {
    if (ax > IntPower(n, 10.0)) {
      digits = 0;
    } else if (ax > IntPower(n - 1, 10.0)) {
      digits = n;
    } else {
      digits = n + 1;
    }
  }
  f.Digits = static_cast<int16_t>(std::clamp(digits, -32000, 32000));
}

std::string FormatNumber(double x, DecForm f) {
  // The open limits and the not-set marker read "infinity"; a finite value
  // near the top of the range (1E+308) is a number like any other.
  if (x == kNotSet || x == kOpenUpper) return "infinity";
  if (x == -kNotSet || x == kOpenLower) return "-infinity";
  // Values below 1E-306 (subnormal ones too) are numbers the calculations
  // keep and use: they are written as such, never as 0, so that a listing,
  // an export and what is imported back agree with the solution.
  if (f.Style != DecStyle::Auto) return FormatReal(f, x);
  // Explicit styles have returned by now, so this text appears for Auto only.
  if (x == kUndefined) return "not defined";
  if (std::isnan(x)) return NonFiniteText(x);
  // A whole number from 1 to below a million is written with all its digits
  // and no decimals whatever the number of significant digits: its digits
  // are written out at once.
  if (const double ax = std::fabs(x); ax >= 1 && ax < 1e6 && x == std::trunc(x)) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, static_cast<long long>(x)).ptr;
    return InsertDigitGrouping(std::string_view(digits, static_cast<std::size_t>(end - digits)));
  }
  AutoDisplayFormat(f, AutoSignificantDigits, x);
  std::string s;
  if (f.Style == DecStyle::FixedDecimal) {
    s = FixedNotation(x, f.Digits);
    // Only decimals may be trimmed: 250000.4 at four digits is written as 250000, which would
    // otherwise shrink to 25.
    if (f.Digits > 0) {
      while (!s.empty() && s.back() == '0') s.pop_back();
    }
  } else {
    s = ScientificNotation(x, f.Digits);
  }
  if (!s.empty() && s.back() == '.') s.pop_back();
  UseDecimalSeparator(s);
  return InsertDigitGrouping(s);
}

// Precision comes from AutoSignificantDigits, since AutoDisplayFormat overwrites the Digits of the
// form.
std::string FormatAuto(double x) { return FormatNumber(x, DecForm{DecStyle::Auto, 4}); }

std::string FormatSignificant(double x, int digits) {
  const int saved = AutoSignificantDigits;
  AutoSignificantDigits = digits;
  std::string s = FormatNumber(x, DecForm{DecStyle::Auto, static_cast<int16_t>(digits)});
  AutoSignificantDigits = saved;
  return s;
}

// Shortest text that reads back as the same double, with the decimal separator applied but no
// grouping.
std::string ExactNumberText(double x) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, x);
  std::string t(buf, r.ptr);
  for (char& c : t) {
    if (c == 'e') c = 'E';
    else if (c == '.') c = DecimalSeparator;
  }
  return t;
}

// The reference changes the shared option itself, which InsertDigitGrouping consults, so it must
// be put back after the call.
std::string FormatNumberUngrouped(double x, DecForm f) {
  bool& grouping = FormatInfo().DoThousandsSeparator;
  bool saved = grouping;
  grouping = false;
  std::string s = FormatNumber(x, f);
  grouping = saved;
  return s;
}

void ReadEditNumber(std::string_view text, double& value, bool& ok, int kind, double lo,
                    double hi) {
  ok = true;
  std::string t(text);
  if (t.empty()) t.assign(1, ' ');
  double v = 0;
  int pos = 0;
  ParseReal(t, v, pos);
  if (pos != 0 || kind < 0) ok = false;
  if (ok) {
    // The kind selects which limits apply and whether they are included: with limits 0 and 1, the
    // value 1 passes kinds 3 and 4 but fails 5 and 65. Unlisted kinds from 0 up accept whatever
    // parsed.
    switch (kind) {
      case 1: ok = v > lo; break;
      case 2: ok = v >= lo; break;
      case 3:
      case 6: ok = lo <= v && v <= hi; break;
      case 4: ok = v <= hi; break;
      case 5: ok = lo < v && v < hi; break;
      case 65: ok = lo <= v && v < hi; break;
      default: break;
    }
  }
  // Every refusal, from parsing or from the limits, sounds and yields 0, so callers must look at
  // ok to tell it from an entered 0.
  if (!ok) PlaySound(Routes().Sounds[1]);
  value = ok ? v : 0;
}

FormatDigits ReadFormatDigits(std::string_view afterLetter, int& digits, size_t* used) {
  size_t n = 0;
  int value = 0;
  while (n < afterLetter.size() && afterLetter[n] >= '0' && afterLetter[n] <= '9') {
    // Once past the limit the value stops growing, so a long run cannot overflow, while n still
    // counts the whole run for `used`.
    if (value <= kMaxDisplayDigits) value = value * 10 + (afterLetter[n] - '0');
    ++n;
  }
  if (used != nullptr) *used = n;
  if (n == 0) return FormatDigits::None;
  // digits is written only on Read; the caller's value survives the other two results.
  if (value > kMaxDisplayDigits) return FormatDigits::TooMany;
  digits = value;
  return FormatDigits::Read;
}

// Too large a count is cut to kMaxDisplayDigits, and only a missing one gives the fallback.
int FormatDigitsOr(std::string_view afterLetter, int fallback, size_t* used) {
  int digits = fallback;
  switch (ReadFormatDigits(afterLetter, digits, used)) {
    case FormatDigits::Read: return digits;
    case FormatDigits::TooMany: return kMaxDisplayDigits;
    case FormatDigits::None: break;
  }
  return fallback;
}

}  // namespace zor
