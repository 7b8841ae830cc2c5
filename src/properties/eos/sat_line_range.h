#pragma once
// The values a property takes along the saturation line at a fixed quality,
// for the refusal of a (property, quality) pair whose value no saturated
// state has: h and u of the vapour rise to a maximum and fall again towards
// the critical point, v_f has a minimum for water, so the reach of the line
// is not always at one of its ends.

#include <cmath>
#include <string>

#include "core/errors.h"
#include "core/message_ids.h"
#include "core/numformat.h"
#include "core/unitconv.h"

namespace zor {

struct SatLineRange {
  double lo = 0, Tlo = 0;  // smallest value and its temperature (K)
  double hi = 0, Thi = 0;  // largest value and its temperature (K)
  bool ok = false;         // some point of the line could be evaluated
};

// y(T) along [a, b]: a scan of n steps, then each interior extreme refined by
// golden sections over the two steps around it, to 1e-7 of T (at an
// extreme the value then errs by the square of that, far inside the margin
// callers allow). Points where y is not a number are left out.
template <class Fn>
SatLineRange RangeAlongSatLine(Fn&& y, double a, double b, int n = 48) {
  SatLineRange r;
  int iLo = -1, iHi = -1;
  auto at = [&](int i) { return i >= n ? b : a + (b - a) * i / n; };
  for (int i = 0; i <= n; ++i) {
    const double T = at(i), v = y(T);
    if (!std::isfinite(v)) continue;
    if (!r.ok || v < r.lo) r.lo = v, r.Tlo = T, iLo = i;
    if (!r.ok || v > r.hi) r.hi = v, r.Thi = T, iHi = i;
    r.ok = true;
  }
  if (!r.ok) return r;
  auto refine = [&](int i, double sign, double& best, double& Tbest) {
    if (i <= 0 || i >= n) return;
    constexpr double g = 0.6180339887498949;
    auto G = [&](double T) {
      const double v = sign * y(T);
      if (!std::isfinite(v)) return -HUGE_VAL;
      if (v > best) best = v, Tbest = T;
      return v;
    };
    double l = at(i - 1), h = at(i + 1);
    double c = h - g * (h - l), d = l + g * (h - l);
    double gc = G(c), gd = G(d);
    for (int k = 0; k < 60 && h - l > 1e-7 * h; ++k) {
      if (gc > gd) {
        h = d, d = c, gd = gc, c = h - g * (h - l), gc = G(c);
      } else {
        l = c, c = d, gc = gd, d = l + g * (h - l), gd = G(d);
      }
    }
  };
  // sign = 1 seeks the largest value, -1 the smallest.
  double hiS = r.hi, loS = -r.lo;
  refine(iHi, 1.0, hiS, r.Thi);
  refine(iLo, -1.0, loS, r.Tlo);
  r.hi = hiS;
  r.lo = -loS;
  return r;
}

// Error kMsgNoSaturatedState for the value `given` (SI, mass basis) of the
// property `code` at quality x, beyond `range`. toUser turns an SI value of
// a code into the user's units (and basis); forName is " for <fluid>" or
// empty (the property object may fill it in afterwards).
template <class ToUser>
void RefuseBeyondSatLine(int code, double given, double x, const SatLineRange& range,
                         ToUser&& toUser, const std::string& forName) {
  static const char* const letters[] = {"", "T", "P", "h", "u", "s", "v", "x"};
  const DecForm form{DecStyle::Auto, 4};
  const std::string letter = letters[code];
  const std::string units = PropertyUnitsText(code);
  const bool above = given > range.hi;
  // A value just beyond the reach is shown with the digits that tell it
  // from the bound it passes (2803.4 against a largest 2803.3).
  const double bound = above ? range.hi : range.lo;
  int digits = 0;  // 0: the digits messages show
  for (int d = AutoSignificantDigits + 1;
       d <= 12 && FormatSignificant(toUser(code, given), d - 1) ==
                      FormatSignificant(toUser(code, bound), d - 1);
       ++d)
    digits = d;
  auto num = [&](double si) {
    const double u = toUser(code, si);
    return digits ? FormatSignificant(u, digits) : FormatNumber(u, form);
  };
  double T = above ? range.Thi : range.Tlo;
  ConvertFromSI(1, T);
  SetPlaceholder(1, FormatNumber(x, form));
  SetPlaceholder(2, letter + "=" + num(given) + (units.empty() ? "" : " " + units));
  SetPlaceholder(3, forName);
  SetPlaceholder(4, num(range.lo) + " <= " + letter + (units.empty() ? "" : " [" + units + "]") +
                        " <= " + num(range.hi) + ", the " + (above ? "largest" : "smallest") +
                        " at " + FormatNumber(T, form) + " " + PropertyUnitsText(1));
  SetError(kMsgNoSaturatedState);
}

}  // namespace zor
