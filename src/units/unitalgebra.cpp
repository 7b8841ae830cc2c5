#include "units/unitalgebra.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "core/textutil.h"
#include "core/arith.h"
#include "core/errors.h"
#include "core/numformat.h"
#include "core/options.h"
#include "units/unitexpr.h"
#include "units/unitlib.h"

namespace zor {

namespace {

constexpr std::size_t kMaxText = 255;
constexpr std::size_t kMaxTermName = 30;
constexpr int kMaxNesting = 20;

bool IsUpperLetter(char c) { return c >= 'A' && c <= 'Z'; }


std::string Cut(std::string s) {
  if (s.size() > kMaxText) s.resize(kMaxText);
  return s;
}

bool NameChar(char c) {
  return IsLetter(c) || IsDigit(c) || c == '_' || c == '$' || c == '.' || c == '%' ||
         c == '#' || static_cast<unsigned char>(c) >= 0x80;
}

// The leading number of an exponent text ("2-" gives 2); 1 when none.
double LeadingNumber(std::string_view s) {
  std::size_t i = 0;
  std::string t;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) t.push_back(s[i++]);
  bool point = false;
  while (i < s.size() && (IsDigit(s[i]) || (!point && (s[i] == '.' || s[i] == ',')))) {
    if (s[i] == '.' || s[i] == ',') {
      point = true;
      t.push_back('.');
    } else {
      t.push_back(s[i]);
    }
    ++i;
  }
  if (t.empty() || t == "-" || t == "+") return 1.0;
  return std::strtod(t.c_str(), nullptr);
}

void EraseAllNoCase(std::string& s, std::string_view find) {
  std::string u = UpperCase(s);
  std::string f = UpperCase(find);
  std::size_t p;
  while ((p = u.find(f)) != std::string::npos) {
    s.erase(p, f.size());
    u.erase(p, f.size());
  }
}

void ParseNestedAt(std::string_view s, double sign, UnitTermList& list, int level) {
  if (level > kMaxNesting) return;
  std::size_t i = 0;
  double running = sign;
  while (i < s.size()) {
    std::size_t open = s.find('(', i);
    // An exponent in parentheses (m^(-2), m^(1/3)) belongs to the name
    // before it, which ParseUnitTerms reads with it: no group.
    while (open != std::string_view::npos && open > i && s[open - 1] == '^') {
      const std::size_t close = s.find(')', open);
      open = close == std::string_view::npos ? close : s.find('(', close + 1);
    }
    std::size_t textEnd = open == std::string_view::npos ? s.size() : open;
    // The text before the group; an operator that ends it decides the sign
    // of what follows.
    std::string_view before = s.substr(i, textEnd - i);
    char lastOp = 0;
    std::size_t k = before.find_last_not_of(' ');
    if (open != std::string_view::npos && k != std::string_view::npos &&
        (before[k] == '/' || before[k] == '*' || before[k] == '-')) {
      lastOp = before[k];
      before = before.substr(0, k);
    }
    // A leading '*' keeps the sign, a leading '/' negates it.
    std::size_t b = before.find_first_not_of(' ');
    if (b != std::string_view::npos && before[b] == '/') {
      running = -running;
      before = before.substr(b + 1);
    } else if (b != std::string_view::npos && before[b] == '*') {
      before = before.substr(b + 1);
    }
    UnitTermList part;
    part.reserve(8);
    ParseUnitTerms(before, running, part);
    // A '/' inside the text before a group sends the group to the
    // denominator as it does for the names after it.
    int slashes = 0;
    for (char c : before) slashes += c == '/';
    double groupSign = (slashes % 2 == 1) ? -running : running;
    if (lastOp == '/') groupSign = -groupSign;
    for (const auto& t : part) AddUnitTerm(list, t.name, t.exponent);
    if (open == std::string_view::npos) break;
    // The group up to its matching ')'.
    int depth = 0;
    std::size_t close = std::string_view::npos;
    for (std::size_t j = open; j < s.size(); ++j) {
      if (s[j] == '(') ++depth;
      if (s[j] == ')' && --depth == 0) {
        close = j;
        break;
      }
    }
    if (close == std::string_view::npos) close = s.size();
    UnitTermList group;
    ParseNestedAt(s.substr(open + 1, close - open - 1), groupSign, group, level + 1);
    std::size_t next = close + 1;
    if (next < s.size() && s[next] == '^') {
      std::size_t e = next + 1;
      bool wrapped = e < s.size() && s[e] == '(';
      std::size_t stop = e;
      if (wrapped) {
        stop = s.find(')', e);
        if (stop == std::string_view::npos) stop = s.size();
        std::string_view inner = s.substr(e + 1, stop - e - 1);
        std::size_t slash = inner.find('/');
        double x = LeadingNumber(inner.substr(0, slash));
        if (slash != std::string_view::npos) {
          double d = LeadingNumber(inner.substr(slash + 1));
          if (d != 0) x /= d;
        }
        for (auto& t : group) t.exponent *= x;
        next = stop + 1;
      } else {
        while (stop < s.size() && (IsDigit(s[stop]) || s[stop] == '.' || s[stop] == ',' ||
                                   (stop == e && s[stop] == '-'))) {
          ++stop;
        }
        double x = LeadingNumber(s.substr(e, stop - e));
        for (auto& t : group) t.exponent *= x;
        next = stop;
      }
    }
    for (const auto& t : group) AddUnitTerm(list, t.name, t.exponent);
    i = next;
  }
}

}  // namespace

UnitValue UnitProduct(const UnitValue& a, const UnitValue& b) {
  UnitValue r;
  r.factor = a.factor * b.factor;
  for (int k = 0; k < kUnitDims; ++k) r.dims[k] = a.dims[k] + b.dims[k];
  return r;
}

UnitValue UnitQuotient(const UnitValue& a, const UnitValue& b) {
  UnitValue r;
  r.factor = b.factor != 0 ? a.factor / b.factor : a.factor;
  for (int k = 0; k < kUnitDims; ++k) r.dims[k] = a.dims[k] - b.dims[k];
  return r;
}

UnitValue UnitPower(const UnitValue& a, double x) {
  UnitValue r;
  if (x == 0) return r;
  r.factor = Power(a.factor, x);
  for (int k = 0; k < kUnitDims; ++k) r.dims[k] = a.dims[k] * x;
  return r;
}

UnitValue UnitSqrt(const UnitValue& a) {
  UnitValue r;
  r.factor = std::sqrt(std::fabs(a.factor));
  for (int k = 0; k < kUnitDims; ++k) r.dims[k] = a.dims[k] / 2;
  return r;
}

bool IsDimensionless(const UnitDims& d) {
  for (double e : d) {
    if (e != 0) return false;
  }
  return true;
}

bool HasAnyDimension(const UnitDims& d) { return !IsDimensionless(d); }

bool IsTemperatureDifferencePair(const UnitDims& a, const UnitDims& b) {
  for (int k = 0; k < kUnitDims; ++k) {
    if (a[k] != b[k]) return false;
    if (k != kDimD && a[k] != 0) return false;
  }
  return a[kDimD] != 0;
}

std::string UnitTextOrDim(std::string_view s) { return s.empty() ? "dim" : std::string(s); }

std::string Parenthesize(std::string_view s) { return Cut("(" + std::string(s) + ")"); }

std::string ParenthesizeUnitText(std::string_view s) {
  if (s.size() >= 2 && s.front() == '(' && s.back() == ')' &&
      s.substr(1, s.size() - 2).find('(') == std::string_view::npos) {
    return std::string(s);
  }
  bool wrap = (!s.empty() && s[0] == '-') || s.find_first_of("*/^") != std::string_view::npos;
  return wrap ? Parenthesize(s) : std::string(s);
}

std::string ParenthesizePowerBase(std::string_view s) {
  // A hyphen or a middle dot after the first character joins a product, and
  // a power raises the whole product: (N-m)^2, not N-m^2.
  const bool product = s.size() > 1 && (s.find('-', 1) != std::string_view::npos ||
                                        s.find("\xC2\xB7", 1) != std::string_view::npos);
  if (product && !(s.size() >= 2 && s.front() == '(' && s.back() == ')' &&
                   s.substr(1, s.size() - 2).find('(') == std::string_view::npos))
    return Parenthesize(s);
  return ParenthesizeUnitText(s);
}

std::string UnitExponentText(double x) {
  const double whole = std::round(x);
  if (std::fabs(x - whole) <= 1e-9 * std::max(1.0, std::fabs(x))) {
    const std::string t = FormatSignificant(whole, 15);
    return whole < 0 ? "(" + t + ")" : t;
  }
  // A number that 4 digits write exactly (0.5, 1.5, 0.265) is written so.
  const std::string digits = FormatSignificant(x, 4);
  if (std::fabs(std::strtod(digits.c_str(), nullptr) - x) <= 1e-12 * std::fabs(x))
    return x < 0 ? "(" + digits + ")" : digits;
  for (int q = 2; q <= 12; ++q) {
    const double p = std::round(x * q);
    if (std::fabs(x - p / q) <= 1e-9 * std::max(1.0, std::fabs(x)))
      return "(" + FormatSignificant(p, 15) + "/" + std::to_string(q) + ")";
  }
  const std::string t = FormatSignificant(x, 4);
  return x < 0 ? "(" + t + ")" : t;
}

std::string ParenthesizeSum(std::string_view s) {
  return s.find_first_of("-+") != std::string_view::npos ? Parenthesize(s) : std::string(s);
}

std::string RemoveRedundantParentheses(std::string_view s) { return RemoveRedundantParens(s); }

std::string SpaceMultiplySigns(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (c == '*') {
      out += " * ";
    } else {
      out.push_back(c);
    }
  }
  return Cut(out);
}

std::string StripDimFactor(std::string_view s) {
  std::string u = UpperCase(s);
  EraseAllNoCase(u, "DIM*");
  EraseAllNoCase(u, "*DIM");
  return u;
}

bool IsStringTerm(std::string_view s) {
  return (!s.empty() && s.back() == '$') || s.find("$[") != std::string_view::npos;
}

char TemperatureScaleLetter(std::string_view in) {
  std::string s(in);
  std::size_t p;
  while ((p = s.find("\xC2\xB0")) != std::string::npos) s.erase(p, 2);
  for (std::size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c != 'F' && c != 'C' && c != 'R' && c != 'K') continue;
    bool before = i > 0 && IsLetter(s[i - 1]);
    bool after = i + 1 < s.size() && IsLetter(s[i + 1]);
    if (!before && !after) return c;
  }
  return ' ';
}

bool IsStandaloneLetter(std::string_view s, std::size_t i) {
  if (i >= s.size()) return false;
  auto up = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
  if (i > 0 && IsUpperLetter(up(s[i - 1]))) return false;
  if (i + 1 < s.size() && IsUpperLetter(up(s[i + 1]))) return false;
  return true;
}

namespace {

// Whether two names that differ in letter case only read the same unit: kJ
// and KJ do, H (henry) and h (hour) do not, nor Nm (no unit) and nm.
bool SameUnitReading(std::string_view a, std::string_view b) {
  const SavedErrorState saved;
  UnitDims da, db;
  ClearError();
  const double fa = FindUnitByName(a, da);
  const bool knownA = ErrorState <= 0;
  ClearError();
  const double fb = FindUnitByName(b, db);
  const bool knownB = ErrorState <= 0;
  saved.Restore();
  if (!knownA || !knownB) return !knownA && !knownB;
  return fa == fb && da == db;
}

}  // namespace

int FindUnitTerm(const UnitTermList& list, std::string_view name) {
  const auto sameUpper = [name](std::string_view other) {
    if (other.size() != name.size()) return false;
    for (std::size_t k = 0; k < name.size(); ++k)
      if (UpperAscii(other[k]) != UpperAscii(name[k])) return false;
    return true;
  };
  int caseBlind = -1;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i].name == name) return static_cast<int>(i);
    if (caseBlind < 0 && sameUpper(list[i].name) && SameUnitReading(list[i].name, name))
      caseBlind = static_cast<int>(i);
  }
  return caseBlind;
}

void AddUnitTerm(UnitTermList& list, std::string_view name, double exponent) {
  int k = FindUnitTerm(list, name);
  if (k >= 0) {
    list[static_cast<std::size_t>(k)].exponent += exponent;
    return;
  }
  UnitTerm t;
  t.name = std::string(name.substr(0, std::min(name.size(), kMaxTermName)));
  t.exponent = exponent;
  list.push_back(std::move(t));
}

void ParseUnitTerms(std::string_view s, double sign, UnitTermList& list) {
  std::size_t i = 0;
  while (i < s.size()) {
    char c = s[i];
    if (c == '/') {
      sign = -sign;
      ++i;
      continue;
    }
    if (!NameChar(c) || IsDigit(c)) {
      // '*', '-', blanks and stray characters separate names; a number
      // standing alone (as the 1 of 1/s) is no name.
      if (IsDigit(c)) {
        while (i < s.size() && (IsDigit(s[i]) || s[i] == '.')) ++i;
      } else {
        ++i;
      }
      continue;
    }
    std::size_t j = i;
    while (j < s.size() && NameChar(s[j])) ++j;
    std::string name(s.substr(i, j - i));
    double e = sign;
    if (j + 1 < s.size() && s[j] == '^' && s[j + 1] == '(') {
      // An exponent in parentheses: a number, negative or not, or a fraction.
      const std::size_t close = s.find(')', j + 2);
      const std::string_view inner = s.substr(j + 2, (close == std::string_view::npos ? s.size() : close) - j - 2);
      const std::size_t slash = inner.find('/');
      double x = LeadingNumber(inner.substr(0, slash));
      if (slash != std::string_view::npos) {
        const double d = LeadingNumber(inner.substr(slash + 1));
        if (d != 0) x /= d;
      }
      e = sign * x;
      j = close == std::string_view::npos ? s.size() : close + 1;
    } else if (j < s.size() && s[j] == '^') {
      std::size_t k = j + 1;
      std::size_t st = k;
      while (k < s.size() && (IsDigit(s[k]) || s[k] == '.' || s[k] == ',' || s[k] == '-')) ++k;
      e = sign * LeadingNumber(s.substr(st, k - st));
      j = k;
    }
    AddUnitTerm(list, name, e);
    i = j;
  }
}

void ParseNestedUnitTerms(std::string_view s, double sign, UnitTermList& list) {
  // Room for the terms of a usual text at once.
  if (list.capacity() < 8) list.reserve(8);
  ParseNestedAt(s, sign, list, 1);
}

std::string FormatUnitTerms(const UnitTermList& list) {
  std::string num, den;
  for (const auto& t : list) {
    if (t.exponent > 0) {
      if (!num.empty()) num += '-';
      num += t.name;
      if (t.exponent != 1) num += "^" + UnitExponentText(t.exponent);
    }
  }
  for (const auto& t : list) {
    if (t.exponent < 0) {
      if (!den.empty()) den += '-';
      den += t.name;
      if (t.exponent != -1) den += "^" + UnitExponentText(-t.exponent);
    }
  }
  std::string s = num;
  if (!den.empty()) s = (num.empty() ? "1/" : num + "/") + den;
  if (s.empty()) s = "-";
  return Cut(s);
}

namespace {

// Factors equal to the digits the units file gives (kPa-m^2 and kN, lbm and
// lb_m); the texts compared always stand for the same quantity.
bool SameFactor(double a, double b) {
  return std::fabs(a - b) <= 1e-9 * std::max(std::fabs(a), std::fabs(b));
}

bool SameDims(const UnitDims& a, const UnitDims& b) {
  for (size_t k = 0; k < a.size(); ++k)
    if (std::fabs(a[k] - b[k]) > 1e-9) return false;
  return true;
}

// The factor and dimensions of a units text; false when it is no valid unit
// expression. The error state is cleared.
bool ValueOfText(const std::string& text, UnitValue& out) {
  ClearError();
  out.factor = ParseUnitExpression(text, out.dims);
  const bool ok = ErrorState <= 0 && out.factor > 0 && std::isfinite(out.factor);
  ClearError();
  return ok;
}

// The one unit of the units file that equals the product of two or more
// terms in dimensions and factor; "" when there is none.
std::string SingleUnitOf(const UnitTermList& terms) {
  if (terms.size() < 2) return "";
  UnitDims dims;
  const double factor = ParseUnitExpression(FormatUnitTerms(terms), dims);
  if (ErrorState > 0 || IsDimensionless(dims) || !(factor > 0)) return "";
  auto same = [&dims, factor](double f, const UnitDims& d) { return SameFactor(f, factor) && SameDims(d, dims); };
  for (const UnitDefRec& u : UnitList()) {
    if (!same(u.ToSI, u.Exponents)) continue;
    // The name must find this unit again (names may repeat in other groups).
    UnitDims back;
    const double f = ParseUnitExpression(u.Name, back);
    if (ErrorState > 0 || !same(f, back)) {
      ClearError();
      continue;
    }
    return u.Name;
  }
  return "";
}

// Takes out the largest group of terms (two or more, not all) whose product
// is a pure number of 1: lbm/lb_m, psi-in^2/lbf. The other terms keep their
// order and exponents, so the text still stands for the same quantity.
void CancelPureNumberGroups(UnitTermList& list) {
  const size_t n = list.size();
  if (n < 3 || n > 12) return;
  std::vector<UnitValue> values(n);
  for (size_t i = 0; i < n; ++i) {
    if (!ValueOfText(list[i].name, values[i])) return;
    values[i].factor = std::pow(values[i].factor, list[i].exponent);
    for (double& d : values[i].dims) d *= list[i].exponent;
  }
  const unsigned all = (1u << n) - 1;
  unsigned best = 0;
  int bestCount = 0;
  for (unsigned mask = 1; mask < all; ++mask) {
    int count = 0;
    UnitValue product;
    for (size_t i = 0; i < n; ++i) {
      if (!(mask & (1u << i))) continue;
      ++count;
      product.factor *= values[i].factor;
      for (size_t k = 0; k < product.dims.size(); ++k) product.dims[k] += values[i].dims[k];
    }
    if (count < 2 || count <= bestCount) continue;
    if (SameFactor(product.factor, 1.0) && SameDims(product.dims, UnitDims{})) {
      best = mask;
      bestCount = count;
    }
  }
  if (best == 0) return;
  UnitTermList kept;
  for (size_t i = 0; i < n; ++i)
    if (!(best & (1u << i))) kept.push_back(list[i]);
  list = std::move(kept);
}

// The units of the unit system, one for each base dimension: the unit of the
// text for a dimension that one of its own terms measures alone (the kg of
// kW-kg/kJ), else the system's.
std::array<std::string, kUnitDims> BaseUnitNames(bool english, const UnitTermList* own) {
  const UnitInfoRec& u = UnitInfo();
  const bool kelvin = u.TUnits == TUnitType::KR;
  std::array<std::string, kUnitDims> names;
  names[kDimL] = english ? "ft" : "m";
  names[kDimM] = english ? "lbm" : "kg";
  names[kDimT] = english ? "hr" : "s";
  names[kDimD] = english ? (kelvin ? "R" : "F") : (kelvin ? "K" : "C");
  names[kDimA] = "rad";
  names[kDimC] = "coulomb";
  names[kDimN] = english ? "lbmol" : "kmol";
  names[kDimCost] = "$";
  names[kDimI] = "lumen";
  if (own != nullptr) {
    for (const UnitTerm& t : *own) {
      UnitValue v;
      if (!ValueOfText(t.name, v)) continue;
      int only = -1;
      for (int k = 0; k < kUnitDims; ++k) {
        if (std::fabs(v.dims[static_cast<size_t>(k)]) <= 1e-9) continue;
        if (only >= 0 || std::fabs(v.dims[static_cast<size_t>(k)] - 1) > 1e-9) {
          only = -2;
          break;
        }
        only = k;
      }
      if (only >= 0) names[static_cast<size_t>(only)] = t.name;
    }
  }
  return names;
}

// The dimensions written in the given units, mass first and time and
// temperature last (kg/s, kg/m-s, m^2/s^2-K).
UnitTermList BaseUnitTerms(const UnitDims& dims, const std::array<std::string, kUnitDims>& names) {
  static const int order[] = {kDimM, kDimN, kDimL, kDimCost, kDimI, kDimC, kDimA, kDimT, kDimD};
  UnitTermList list;
  for (int k : order) {
    const double e = dims[static_cast<size_t>(k)];
    if (std::fabs(e) > 1e-9) list.push_back({names[static_cast<size_t>(k)], e});
  }
  return list;
}

// The text written in the units of the unit system (SI after the English
// ones) when that stands for the same quantity with no factor: kW-kg/kJ is
// kg/s. Empty when no such writing has the same factor.
UnitTermList InSystemUnits(const UnitTermList& list) {
  UnitValue whole;
  if (list.empty() || !ValueOfText(FormatUnitTerms(list), whole) || IsDimensionless(whole.dims)) return {};
  const bool english = UnitInfo().Units == UnitType::Eng;
  std::vector<std::array<std::string, kUnitDims>> sets = {BaseUnitNames(english, &list),
                                                          BaseUnitNames(english, nullptr)};
  if (english) {
    sets.push_back(BaseUnitNames(false, &list));
    sets.push_back(BaseUnitNames(false, nullptr));
  }
  for (const auto& names : sets) {
    UnitTermList terms = BaseUnitTerms(whole.dims, names);
    UnitValue v;
    if (!terms.empty() && ValueOfText(FormatUnitTerms(terms), v) && SameFactor(v.factor, whole.factor) &&
        SameDims(v.dims, whole.dims))
      return terms;
  }
  return {};
}

// Whole, numerator or denominator as one unit of the file (m^3-kPa/kg gives
// kJ/kg); the list as it was when none is.
UnitTermList WithSingleUnits(const UnitTermList& list) {
  ClearError();
  if (std::string whole = SingleUnitOf(list); !whole.empty()) return {{whole, 1}};
  ClearError();
  UnitTermList top, bottom;
  for (const UnitTerm& t : list) (t.exponent > 0 ? top : bottom).push_back({t.name, std::fabs(t.exponent)});
  const std::string upper = SingleUnitOf(top);
  ClearError();
  const std::string lower = SingleUnitOf(bottom);
  ClearError();
  if (upper.empty() && lower.empty()) return list;
  UnitTermList simpler;
  if (!upper.empty()) simpler.push_back({upper, 1});
  else simpler.insert(simpler.end(), top.begin(), top.end());
  if (!lower.empty()) simpler.push_back({lower, -1});
  else
    for (const UnitTerm& t : bottom) simpler.push_back({t.name, -t.exponent});
  return simpler;
}

}  // namespace

std::string SimplifiedUnitText(std::string_view canon) {
  const SavedErrorState saved;
  ClearError();
  UnitTermList list;
  ParseNestedUnitTerms(canon, 1.0, list);
  std::erase_if(list, [](const UnitTerm& t) { return t.exponent == 0; });
  std::string out(canon);
  UnitValue given;
  if (list.size() >= 2 && ValueOfText(std::string(canon), given)) {
    CancelPureNumberGroups(list);
    UnitTermList best = WithSingleUnits(list);
    // Fewer terms in the unit system's units win (kg/s for kW-kg/kJ); the
    // names the text was written in stay on a tie.
    const UnitTermList system = InSystemUnits(best);
    if (!system.empty() && system.size() < best.size()) best = system;
    // Only a text that stands for the very quantity is offered: a variable's
    // number stays what it was.
    UnitValue check;
    const std::string text = FormatUnitTerms(best);
    if (ValueOfText(text, check) && SameFactor(check.factor, given.factor) && SameDims(check.dims, given.dims))
      out = text;
  }
  saved.Restore();
  return out;
}

std::string CanonicalUnitText(std::string_view s) {
  UnitTermList list;
  ParseNestedUnitTerms(s, 1.0, list);
  std::string t = FormatUnitTerms(list);
  EraseAllNoCase(t, "dim-");
  EraseAllNoCase(t, "-dim");
  ClearError();
  UnitDims d;
  double f = ParseUnitExpression(t, d);
  if (ErrorState <= 0 && f == 1.0 && IsDimensionless(d)) t = "-";
  return t;
}

}  // namespace zor
