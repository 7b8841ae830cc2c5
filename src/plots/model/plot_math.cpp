/*
 * Numeric helpers for plots: axis limits, curve smoothing, polynomial fits and the area under a
 * curve. AutomaticAxisScale turns a data range into axis limits, on a linear axis by trying
 * NiceAxisScale with several label counts and keeping the tightest result. CubicSpline needs a
 * successful Fit before Value gives numbers, and FitPolynomialCurve produces the coefficients that
 * EvalFitPolynomial reads. Apart from the error state, which the polynomial fit saves and
 * restores, the functions work on their arguments alone.
 */
#include "plots/model/plot_math.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/errors.h"
#include "core/numformat.h"
#include "solver/least_squares.h"

namespace zor {

// Finds n labels, so n - 1 intervals, with a step of 1, 2, 5 or 10 times a power of ten. For n = 5
// and 12 to 47 the raw interval 8.75 becomes 10, the span 40, and the axis 10 to 50. The result
// need not enclose the data; the caller has to check. Note that hi comes before lo.
AxisScale NiceAxisScale(int n, double hi, double lo) {
  AxisScale s;
  if (lo > hi || n < 2) {
    s.Min = lo;
    s.Max = hi;
    s.Interval = (hi - lo) / 5;
    s.TakenAsGiven = true;
    return s;
  }
  const int m1 = n - 1;
  const double a = hi == 0 ? 1.0 : std::fabs(hi);
  // A span that is tiny against hi is widened, 7 to 7 becoming 0 to 7, as a zero interval would
  // never leave the scaling loop below.
  if ((hi - lo) / a <= 5e-6) {
    if (hi < 0) hi = 0;
    if (hi == 0) hi = 1;
    if (hi > 0) lo = 0;
  }
  double interval = (hi - lo) / m1;
  double m = interval;
  while (m >= 10) m /= 10;
  while (m < 1) m *= 10;
  double step = 10;
  // The small tolerance lets a mantissa such as 2.00005 still take step 2 instead of jumping to 5.
  for (double st : {1.0, 2.0, 5.0, 10.0})
    if (st >= m - 0.0001) {
      step = st;
      break;
    }
  interval = interval * step / m;
  const double u = m1 * interval;
  // Centres the span on the data and rounds its start to a multiple of the interval; truncation
  // goes towards zero, hence the correction for negative v.
  const double v = ((hi + lo - u) / interval + 1) * 0.5;
  double b = std::trunc(static_cast<float>(v - 0.0001));
  if (v < 0) b -= 1;
  s.Min = b * interval;
  // Data that fits between 0 and u starts at zero; the case below mirrors this for data that is
  // not positive.
  if (lo >= 0 && hi <= u) s.Min = 0;
  s.Max = s.Min + u;
  if (hi <= 0 && u >= -lo) {
    s.Min = -u;
    s.Max = 0;
  }
  s.Interval = interval;
  return s;
}

double PlotLog10(double x) {
  if (x <= 0) x = 1e-9;
  return std::log(x) / 2.3025851;
}

double PlotPower(double base, double exponent) {
  if (base <= 0) return 0;
  return std::exp(exponent * std::log(base));
}

// x must run in one direction: descending input is recognised by its first two values and
// reversed, and equal neighbours are refused because they would divide by zero. After a failure x_
// is empty and Value returns NaN.
bool CubicSpline::Fit(const std::vector<double>& x, const std::vector<double>& y) {
  const size_t n = std::min(x.size(), y.size());
  x_.clear();
  if (n < 2) return false;
  x_.assign(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(n));
  y_.assign(y.begin(), y.begin() + static_cast<std::ptrdiff_t>(n));
  if (x_[1] < x_[0]) {
    std::reverse(x_.begin(), x_.end());
    std::reverse(y_.begin(), y_.end());
  }
  b_.assign(n, 0);
  c_.assign(n, 0);
  d_.assign(n, 0);
  for (size_t i = 0; i + 1 < n; ++i)
    if (x_[i + 1] == x_[i]) {
      x_.clear();
      return false;
    }
  if (n == 2) {
    b_[0] = b_[1] = (y_[1] - y_[0]) / (x_[1] - x_[0]);
    return true;
  }
  // Forsythe, Malcolm and Moler, SPLINE (0-based).
  const size_t nm1 = n - 1;
  d_[0] = x_[1] - x_[0];
  c_[1] = (y_[1] - y_[0]) / d_[0];
  for (size_t i = 1; i < nm1; ++i) {
    d_[i] = x_[i + 1] - x_[i];
    b_[i] = 2 * (d_[i - 1] + d_[i]);
    c_[i + 1] = (y_[i + 1] - y_[i]) / d_[i];
    c_[i] = c_[i + 1] - c_[i];
  }
  // During the solve b_ is the diagonal, d_ the interval widths and c_ the right-hand side. With
  // four or more points the end conditions come from the cubics through the first and last four;
  // with three they stay zero.
  b_[0] = -d_[0];
  b_[nm1] = -d_[n - 2];
  c_[0] = 0;
  c_[nm1] = 0;
  if (n > 3) {
    c_[0] = c_[2] / (x_[3] - x_[1]) - c_[1] / (x_[2] - x_[0]);
    c_[nm1] = c_[n - 2] / (x_[nm1] - x_[n - 3]) - c_[n - 3] / (x_[n - 2] - x_[n - 4]);
    c_[0] = c_[0] * d_[0] * d_[0] / (x_[3] - x_[0]);
    c_[nm1] = -c_[nm1] * d_[n - 2] * d_[n - 2] / (x_[nm1] - x_[n - 4]);
  }
  for (size_t i = 1; i < n; ++i) {
    const double t = d_[i - 1] / b_[i - 1];
    b_[i] = b_[i] - t * d_[i - 1];
    c_[i] = c_[i] - t * c_[i - 1];
  }
  c_[nm1] = c_[nm1] / b_[nm1];
  for (size_t ib = 1; ib < n; ++ib) {
    const size_t i = nm1 - ib;
    c_[i] = (c_[i] - d_[i] * c_[i + 1]) / b_[i];
  }
  // Computed before the loop because the loop overwrites d_[n - 2], still an interval width here,
  // with a cubic coefficient.
  b_[nm1] = (y_[nm1] - y_[n - 2]) / d_[n - 2] + d_[n - 2] * (c_[n - 2] + 2 * c_[nm1]);
  for (size_t i = 0; i < nm1; ++i) {
    b_[i] = (y_[i + 1] - y_[i]) / d_[i] - d_[i] * (c_[i + 1] + 2 * c_[i]);
    d_[i] = (c_[i + 1] - c_[i]) / d_[i];
    c_[i] = 3 * c_[i];
  }
  c_[nm1] = 3 * c_[nm1];
  d_[nm1] = d_[n - 2];
  return true;
}

// Bisection finds the knot at or below x. Values outside the knots are extrapolated from the first
// or the last knot's cubic.
double CubicSpline::Value(double x) const {
  if (x_.empty()) return std::numeric_limits<double>::quiet_NaN();
  const size_t n = x_.size();
  size_t i = 0, j = n;
  do {
    const size_t k = (i + j) / 2;
    if (x < x_[k]) j = k;
    else i = k;
  } while (j > i + 1);
  const double dx = x - x_[i];
  return y_[i] + dx * (b_[i] + dx * (c_[i] + dx * d_[i]));
}

namespace {
// Rounding to single precision first absorbs small errors: 2.99999999 truncates to 3, not 2.
double TruncF(double v) { return std::trunc(static_cast<float>(v)); }
double RoundF(double v) { return std::round(static_cast<float>(v)); }
double Sign(double v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }
}  // namespace

AutoScale AutomaticAxisScale(double lo, double hi, bool logarithmic) {
  const double L0 = lo, U0 = hi;
  double L = lo, U = hi;
  AutoScale r;
  if (logarithmic) {
    if (!(L > 0)) L = 1e-6;
    const double g = std::log10(L);
    // The formula gives only a first guess at the decade and the loops correct it: 3 to 450 gives
    // 1 and 10000, and the upper limit then drops to 1000.
    L = std::pow(10.0, Sign(g) * TruncF(std::fabs(g) + 0.99) - 1);
    for (int guard = 0; guard < 800 && L > L0 && L > 1e-99; ++guard) L /= 10;
    for (int guard = 0; guard < 800 && L < L0 / 10; ++guard) L *= 10;
    const double h = std::log10(U) + 1;
    U = std::pow(10.0, Sign(h) * TruncF(std::fabs(h) + 0.99));
    for (int guard = 0; guard < 800 && U > U0 * 10; ++guard) U /= 10;
    for (int guard = 0; guard < 800 && U < U0; ++guard) U *= 10;
    r.Min = L;
    r.Max = U;
    r.MajorTicks = 5;
    return r;
  }
  const double R = U - L;
  if (!(R > 0) || !std::isfinite(R) || U >= 9.99e307 || L <= -9.99e307) {
    r.Min = lo;
    r.Max = hi;
    return r;
  }
  // The exponent is truncated towards zero, so below 1 the step can exceed the span: 0.15 gives 1,
  // which is then cut to 0.2.
  double S = std::pow(10.0, TruncF(std::log10(R)));
  if (R < S / 5) S /= 5;
  else if (R < S / 2) S /= 2;
  L = TruncF(L / S) * S;
  for (int guard = 0; guard < 100 && L > L0; ++guard) L -= S;
  U = TruncF((U + 0.99 * S) / S) * S;
  for (int guard = 0; guard < 100 && U < U0; ++guard) U += S;
  // Looks for a tick count that divides the range evenly: 10 to 50 in steps of 10 gives B = 4,
  // scaled to 40, and T = 8.
  double B = (U - L) / S;
  for (int guard = 0; guard < 100 && B < 10; ++guard) B *= 10;
  int T = 5;
  for (int n = 9; n >= 3; --n) {
    const double c = RoundF(B / n);
    if (std::fabs(n * c - B) < 1e-6) {
      T = n;
      break;
    }
  }
  double best = 0;
  AxisScale chosen;
  bool have = false, lastFlagClear = false;
  // The scale that the data fills best wins, and a tie keeps the fewer labels. For 12 to 47, five
  // labels give 10 to 50 (fill 0.875) and beat six with 0 to 50 (0.7).
  for (int n = 4; n <= 8; ++n) {
    AxisScale s = NiceAxisScale(n, U0, L0);
    lastFlagClear = !s.TakenAsGiven;
    if (s.TakenAsGiven || s.Min > L0 || s.Max < U0) continue;
    const double fill = std::fabs((U0 - L0) / (s.Max - s.Min));
    if (fill > best) {
      best = fill;
      chosen = s;
      have = true;
    }
  }
  if (have && lastFlagClear) {
    L = chosen.Min;
    U = chosen.Max;
    T = static_cast<int>(RoundF((U - L) / chosen.Interval));
  } else {
    // Removes whole intervals lying beyond the data at either end; lowering T with the range keeps
    // the interval width unchanged.
    auto trim = [&] {
      while (T >= 3 && U - U0 > (U - L) / T) {
        U -= (U - L) / T;
        --T;
      }
      while (T > 4 && std::fabs(L - L0) > (U - L) / T) {
        L += (U - L) / T;
        --T;
      }
    };
    trim();
    if (T < 4) {
      // Doubling T halves the interval, which may allow more to be trimmed.
      T *= 2;
      trim();
    }
  }
  r.Min = L;
  r.Max = U;
  r.MajorTicks = T;
  r.Interval = T > 0 ? (U - L) / T : 0;
  return r;
}

// k counts the equally spaced intervals not yet summed. A run closes with the trapezoid, Simpson's
// 1/3 or Simpson's 3/8 rule for one, two or three of them. Five even points are two Simpson pairs:
// points 1 to 3 are summed at i = 4, points 3 to 5 at the end.
std::string CurveIntegral(const PlotCurve& c) {
  const int N = c.NPts;
  if (c.X.empty() || c.Y.empty()) return "?";
  if (N > static_cast<int>(c.X.size()) || N > static_cast<int>(c.Y.size())) return "?";
  // 1-based access as the rules are written.
  auto X = [&](int i) { return c.X[static_cast<size_t>(i - 1)]; };
  auto Y = [&](int i) { return c.Y[static_cast<size_t>(i - 1)]; };
  long double S = 0;
  if (N >= 2) {
    double h = X(2) - X(1);
    int k = 1;
    for (int i = 2; i <= N; ++i) {
      // The zero after the last point never matches h, so the final run is always closed.
      const double h2 = i < N ? X(i + 1) - X(i) : 0;
      if (std::fabs(h2 - h) < 1e-6 * std::fabs(h)) {
        if (k == 3) {
          S += 2 * h * (Y(i - 3) + 4 * Y(i - 2) + Y(i - 1)) / 6;
          k = 2;
        } else {
          ++k;
        }
      } else {
        if (k == 1) S += (Y(i - 1) + Y(i)) * h / 2;
        else if (k == 2) S += 2 * h * (Y(i - 2) + 4 * Y(i - 1) + Y(i)) / 6;
        else S += 3 * h * (Y(i - 3) + 3 * Y(i - 2) + 3 * Y(i - 1) + Y(i)) / 8;
        k = 1;
      }
      h = h2;
    }
  }
  const double s = static_cast<double>(S);
  if (!std::isfinite(s)) return "?";
  return FormatSignificant(s, 4);
}

bool FitPolynomialCurve(const std::vector<double>& x, const std::vector<double>& y, int degree,
                        std::vector<double>& coef) {
  const int n = static_cast<int>(std::min(x.size(), y.size()));
  if (n < 1) return false;
  if (degree <= 0) {
    double mean = 0;
    for (int i = 0; i < n; ++i) mean += y[static_cast<size_t>(i)];
    coef.assign(1, mean / n);
    return true;
  }
  // Orders above 8 are not offered by the fit; they are smoothed as 8.
  const int d = std::min({degree, 8, n - 1});
  if (d <= 0) {
    coef.assign(1, y[0]);
    return true;
  }
  std::vector<double> in(static_cast<size_t>(2 * n));
  for (int i = 0; i < n; ++i) {
    in[static_cast<size_t>(i)] = x[static_cast<size_t>(i)];
    in[static_cast<size_t>(n + i)] = y[static_cast<size_t>(i)];
  }
  std::vector<double> out(static_cast<size_t>(d + 1));
  // The caller's error state is put back whether or not the fit succeeds; on failure coef is left
  // unchanged.
  const SavedErrorState held;
  ClearError();
  const bool ok = FitArraysByType("POLY" + std::to_string(d), out.data(), d + 1, in.data(), 2 * n);
  held.Restore();
  if (!ok) return false;
  coef = out;
  return true;
}

// Coefficients run from the constant term upwards: {1, 0, 2} at x = 3 gives 19.
double EvalFitPolynomial(const std::vector<double>& coef, double x) {
  if (coef.empty()) return 0;
  long double s = coef[0];
  for (size_t k = 1; k < coef.size(); ++k) s += coef[k] * IntPower(x, static_cast<int>(k));
  return static_cast<double>(s);
}

}  // namespace zor
