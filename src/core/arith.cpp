#include "core/arith.h"

#include <cmath>
#include <limits>

#include "core/abort.h"
#include "core/errors.h"
#include "core/numformat.h"

namespace zor {

double Power(double x, double y) {
  if (x <= 0) return 0;
  return std::pow(x, y);
}

double SafeLn(double x) {
  if (x > 0) return std::log(x);
  SetError(kMsgLogOfNonPositive);
  return 1;
}

double SafeExp(double x) {
  if (x < -10000) return 0;
  if (x > kMaxExpArgument) {
    // Only the first error is kept: leave a pending message and its
    // placeholders alone.
    if (ErrorState <= 0) {
      SetPlaceholder(1, FormatNumber(x, DecForm{DecStyle::Auto, 4}));
      SetError(kMsgExpTooLarge);
    }
    return 1;
  }
  return std::exp(x);
}

double IntPower(int n, double x) {
  // Repeated multiplication keeps small powers exact (10^n up to 10^22); long
  // exponents go through pow so that the work stays bounded.
  if (n > 64 || n < -64) return std::pow(x, static_cast<double>(n));
  double r = 1;
  if (n > 0) {
    for (int i = 0; i < n; ++i) r *= x;
  } else {
    for (int i = 0; i < -n; ++i) r /= x;
  }
  return r;
}

double SafeSqrt(double x) {
  if (x >= 0) return std::sqrt(x);
  SetError(kMsgSqrtOfNegative);
  return 1;
}

double GuardedExp(double x) {
  double r = std::exp(x);
  if (std::isfinite(r)) return r;
  SetError(kMsgInvalidOperation);
  return 1;
}

double DecimalLog(double x) { return std::log10(x); }

void NextSecantEstimate(int iteration, double& x, double& f, double& xPrev, double& fPrev,
                        double& xPos, double& fPos, double& xNeg, double& fNeg,
                        bool& bisected) {
  double xNew = x;
  PollAbort();
  bool restart = false;
  if (iteration == 1) {
    restart = true;
    bisected = false;
  } else if (bisected && ((f > 0 && f > fPos) || (f <= 0 && f < fNeg))) {
    restart = true;
  }
  if (restart) {
    fPos = 0;
    fNeg = 0;
  }
  if (f >= 0) {
    fPos = f;
    xPos = x;
  } else {
    fNeg = f;
    xNeg = x;
  }
  double r;
  if (x != xPrev && f != fPrev) {
    double slope = (f - fPrev) / (x - xPrev);
    xNew = x - f / slope;
    r = (fPos > 0 && std::fabs(fNeg) > 0) ? (xPos - xNew) / (xPos - xNeg) : 0.5;
    bisected = false;
  } else {
    r = -1;
  }
  // Not "r in [0, 1]" so that a NaN ratio also takes the safe branch.
  if (!(r >= 0 && r <= 1)) {
    bisected = true;
    xNew = (fPos != 0 && fNeg != 0) ? (xPos + xNeg) / 2 : x;
    if (!(std::fabs(xNew) <= std::numeric_limits<double>::max())) xNew = x;
    // The positive end counts only when it holds a point: after a restart
    // with a negative residual it is empty (fPos = 0 but xPos left over from
    // before), and moving there would make a stale x with a residual of 0
    // the previous point of the next secant step.
    if (fPos < std::fabs(fNeg) && (fPos > 0 || f >= 0)) {
      x = xPos;
      f = fPos;
    } else if (fNeg != 0) {
      x = xNeg;
      f = fNeg;
    }
  }
  xPrev = x;
  fPrev = f;
  x = xNew;
}

}  // namespace zor
