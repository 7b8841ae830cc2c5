// The bracket update of regula falsi with the Illinois modification, shared
// by the state solvers that close a sign change of a residual in T.
#pragma once

namespace zor {

// The trial X (residual fx) replaces the end of [a, b] whose residual has
// the same sign; the end left standing a second time running has its
// residual halved, so the next trial falls on its side. `side` starts at 0
// for a new bracket and is kept between steps.
inline void IllinoisStep(double X, double fx, double& a, double& fa, double& b, double& fb,
                         int& side) {
  if ((fx < 0) == (fb < 0)) {
    b = X, fb = fx;
    if (side == -1) fa /= 2;
    side = -1;
  } else {
    a = X, fa = fx;
    if (side == 1) fb /= 2;
    side = 1;
  }
}

}  // namespace zor
