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

// num / den when that is a finite number, else fallback (den zero, either
// operand not finite, or a quotient beyond the range of a double).
inline double QuotientOr(double num, double den, double fallback) {
  if (!std::isfinite(num) || !std::isfinite(den) || den == 0) return fallback;
  const double an = std::fabs(num), ad = std::fabs(den);
  if (ad < 1 && an >= ad * std::numeric_limits<double>::max()) return fallback;
  return num / den;
}

}  // namespace zor
