// A quotient that raises no floating-point flag. The state solvers divide by
// differences that vanish at the critical point (h_g - h_f, s_g - s_f, the
// pressure's slope in density) and by slopes that a search may meet at
// zero; the equation solver reports any division by zero or overflow met
// while a property is evaluated as an error of the user's equation, even
// when the solver would have discarded the value. Such a quotient therefore
// goes through this guard, which gives the caller's fallback instead.
#pragma once
#include <cmath>
#include <limits>

namespace zor {

// num / den, except where that division would raise a flag (a zero
// denominator, infinity over infinity, a quotient beyond the range of a
// double): there the fallback. A NaN operand passes through as NaN and an
// infinite one gives what the division gives, as neither raises a flag, so
// every value the plain division gave without a flag is kept.
inline double QuotientOr(double num, double den, double fallback) {
  if (std::isnan(num) || std::isnan(den)) return num + den;
  const bool infNum = std::isinf(num), infDen = std::isinf(den);
  if (den == 0 || (infNum && infDen)) return fallback;
  if (infNum || infDen) return num / den;
  const double an = std::fabs(num), ad = std::fabs(den);
  if (ad < 1 && an >= ad * std::numeric_limits<double>::max()) return fallback;
  return num / den;
}

}  // namespace zor
