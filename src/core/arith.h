// Guarded arithmetic: functions that never raise. A domain error sets
// ErrorState (core/errors.h) to a message id and the function answers a
// harmless value; the caller tests ErrorState afterwards. Also the
// safeguarded secant step used to solve one equation in one unknown.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace zor {

// v held to the range of a 16-bit field (window coordinates and offsets
// stored in 16-bit records).
inline int16_t SaturateInt16(long v) { return static_cast<int16_t>(std::clamp<long>(v, INT16_MIN, INT16_MAX)); }

// Largest argument of exp whose result is a finite double.
inline constexpr double kMaxExpArgument = 709.782712893384;

// x^y for x > 0; 0 for x <= 0 (no error).
double Power(double x, double y);
// ln x for x > 0; otherwise error 6 and 1.
double SafeLn(double x);
// 0 for x < -10000; error 323 (%%1 = x in the automatic display format) and 1
// when e^x is beyond the range of a double (x > kMaxExpArgument); else e^x.
double SafeExp(double x);
// x to the integer power n (1 for n = 0); 0 to a negative power answers
// infinity (no error).
double IntPower(int n, double x);
// Powers x^k of one base for several exponents, as Power gives them (0 for
// x <= 0): half-integer exponents from 0 to 16 by multiplication from x and
// sqrt(x), the others as exp(k ln x) from one logarithm. Saturation
// correlations are sums of such terms, and pow per term was most of their
// cost.
class PowersOf {
 public:
  explicit PowersOf(double x) : x_(x) {}
  double operator()(double k) {
    if (x_ <= 0) return 0;
    const double k2 = 2 * k;
    if (k2 >= 0 && k2 <= 32 && static_cast<double>(static_cast<int>(k2)) == k2) {
      int n = static_cast<int>(k2);
      double p = 1;
      if (n & 1) {
        if (!(root_ >= 0)) root_ = std::sqrt(x_);
        p = root_;
      }
      n >>= 1;
      for (double b = x_; n > 0; n >>= 1, b *= b)
        if (n & 1) p *= b;
      return p;
    }
    if (!haveLog_) {
      log_ = std::log(x_);
      haveLog_ = true;
    }
    return std::exp(k * log_);
  }

 private:
  double x_, root_ = -1, log_ = 0;
  bool haveLog_ = false;
};
// Square root for x >= 0; otherwise error 8 and 1.
double SafeSqrt(double x);
// e^x; error 317 and 1 when the result is not a finite number.
double GuardedExp(double x);
// b when b <= a, else a.
inline double MinReal(double a, double b) { return b <= a ? b : a; }
// b when b >= a, else a.
inline double MaxReal(double a, double b) { return b >= a ? b : a; }
inline int IntegerSign(int n) { return n < 0 ? -1 : 1; }
// The decimal logarithm to full accuracy (no guard for x <= 0). The plot
// axes and the animation delay keep their own fixed divisor.
double DecimalLog(double x);

// The next estimate of the unknown of f(x) = 0 from the current point (x, f),
// the previous point and the last points with positive and negative residual:
// a secant step, replaced by the midpoint of the bracket when it would leave
// the bracket or cannot be taken (equal x or equal f). The caller keeps the
// values and the flag between calls and passes iteration 1 on the first call.
// On return x holds the new estimate and (xPrev, fPrev) the point just used.
// Polls for a user abort (sets AbortFlag).
void NextSecantEstimate(int iteration, double& x, double& f, double& xPrev, double& fPrev,
                        double& xPos, double& fPos, double& xNeg, double& fNeg,
                        bool& bisected);

}  // namespace zor
