#include "solver/bessel.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <numbers>
#include <stdexcept>
#include <string>

#include "core/arith.h"
#include "core/errors.h"
#include "core/values.h"

namespace zor {

namespace {

using LD = long double;

constexpr LD kPiReal = 3.141592653589793L;

// sin(pi m) and cos(pi m) with m reduced exactly modulo 2 (fmod rounds
// nothing): 0 and 1 exactly at the whole and half orders, where the product
// m * pi would leave its rounding.
double SinPi(double m) {
  double r = std::fmod(m, 2.0);  // (-2, 2)
  if (r > 1) r -= 2;
  if (r < -1) r += 2;  // [-1, 1]
  if (r > 0.5) r = 1 - r;
  if (r < -0.5) r = -1 - r;  // [-0.5, 0.5], the same sine
  return r == 0.5 ? 1.0 : r == -0.5 ? -1.0 : std::sin(std::numbers::pi * r);
}

double CosPi(double m) {
  double r = std::fabs(std::fmod(m, 2.0));  // [0, 2)
  if (r > 1) r = 2 - r;  // [0, 1], the same cosine
  if (r == 0.5) return 0.0;
  return r < 0.5 ? std::cos(std::numbers::pi * r) : -std::cos(std::numbers::pi * (1 - r));
}

double OutOfRange(const char* name, int help) {
  SetPlaceholder(1, name);
  MessageHelpContext = help;
  SetError(kMsgArgumentRange);
  return -1.0;
}

std::string NumberText(double v) {
  char buf[40];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 10);
  return std::string(buf, r.ptr);
}

void BesselArgumentError(double order, double x) {
  SetPlaceholder(1, "Bessel");
  SetPlaceholder(2, NumberText(order) + ", " + NumberText(x));
  SetError(kMsgBadFunctionArguments);
}

// Exponential of the large-argument forms: 0 below -10000, error 323 above 10000.
LD GuardExp(LD x) {
  if (x < -10000) return 0;
  if (x > 10000) return SafeExp(static_cast<double>(x));
  return std::exp(x);
}

constexpr double kEps = 1e-16;
constexpr double kFpMin = 1e-30;
constexpr int kMaxIt = 10000;
// Most recurrence steps down from the order (about the order itself): a
// larger order is refused before it is made an integer.
constexpr double kMaxOrderSteps = 1e6;
constexpr double kXMin = 2.0;

// Chebyshev coefficients of the gamma terms of Temme's series.
constexpr double kGam1[7] = {-1.142022680371168e0, 6.5165112670737e-3, 3.087090173086e-4,
                             -3.4706269649e-6,     6.9437664e-9,       3.67795e-11,
                             -1.356e-13};
constexpr double kGam2[8] = {1.843740587300905e0, -7.68528408447867e-2, 1.2719271366546e-3,
                             -4.9717367042e-6,    -3.31261198e-8,       2.423096e-10,
                             -1.702e-13,          -1.49e-15};

}  // namespace

// ---- order 0 and 1 ----------------------------------------------------------------

// J0, J1, Y0 and Y1 come from the C library (rational approximations near
// the origin, the asymptotic forms with their phase computed accurately
// beyond), to about 1E-16 absolute; I and K of orders 0 and 1 from the C++
// library's modified Bessel functions, to about 1E-15 relative. The domains
// are the equation language's: J0 and J1 refuse x < -3, Y0, Y1, K0 and K1
// x <= 0, I0 and I1 x < -3.75.

double BesselJ0(double x) {
  if (x < -3) return OutOfRange("Bessel_J0", 94);
  return ::j0(x);
}

double BesselY0(double x) {
  if (x <= 0) return OutOfRange("Bessel_Y0", 98);
  return ::y0(x);
}

double BesselJ1(double x) {
  if (x < -3) return OutOfRange("Bessel_J1", 95);
  return ::j1(x);
}

double BesselY1(double x) {
  if (x <= 0) return OutOfRange("Bessel_Y1", 99);
  return ::y1(x);
}

namespace {

// Beyond it I0 and I1 are near the top of the double range.
constexpr double kLargeI = 700;

// I of order nu (0 or 1) beyond kLargeI from the asymptotic series
// e^x/sqrt(2 pi x) * sum (-1)^k a_k(nu)/x^k, in long double so that e^x does
// not overflow before the quotient is taken: at x >= 700 a dozen terms reach
// the long double's rounding.
double LargeI(int nu, double xd) {
  const LD x = xd;
  const LD mu = 4.0L * nu * nu;
  LD term = 1, sum = 1;
  for (int k = 1; k <= 30; ++k) {
    const LD odd = 2.0L * k - 1;
    term *= -(mu - odd * odd) / (8.0L * k * x);
    sum += term;
    if (std::fabs(term) < 1e-21L * std::fabs(sum)) break;
  }
  const LD r = std::exp(x) / std::sqrt(2 * std::numbers::pi_v<LD> * x) * sum;
  if (!(r <= static_cast<LD>(std::numeric_limits<double>::max()))) return SafeExp(xd);
  return static_cast<double>(r);
}

// The C++ library's modified Bessel functions throw where their own series
// give up; those arguments lie where the forms below take over, so a throw
// is an argument out of reach, never a message of the library's.
double LibraryBessel(bool first, double order, double x, const char* name, int help) {
  try {
    return first ? std::cyl_bessel_i(order, x) : std::cyl_bessel_k(order, x);
  } catch (const std::exception&) {
    return OutOfRange(name, help);
  }
}

// Below it K0 = -ln(x/2) - gamma and K1 = 1/x to the double's rounding (the
// next terms are of order x^2 ln x).
constexpr double kTinyK = 1e-10;

}  // namespace

double BesselI0(double x) {
  if (x < -3.75) return OutOfRange("Bessel_I0", 92);
  if (x > kLargeI) return LargeI(0, x);
  return std::isnan(x) ? x : LibraryBessel(true, 0.0, std::fabs(x), "Bessel_I0", 92);
}

double BesselI1(double x) {
  if (x < -3.75) return OutOfRange("Bessel_I1", 93);
  if (x > kLargeI) return LargeI(1, x);
  if (std::isnan(x)) return x;
  const double r = LibraryBessel(true, 1.0, std::fabs(x), "Bessel_I1", 93);
  return x < 0 ? -r : r;
}

double BesselK0(double x) {
  if (!(x > 0)) return std::isnan(x) ? x : OutOfRange("Bessel_K0", 96);
  if (x > 750) return 0.0;  // below the smallest double
  if (x < kTinyK) return -std::log(x / 2) - std::numbers::egamma;
  return LibraryBessel(false, 0.0, x, "Bessel_K0", 96);
}

double BesselK1(double x) {
  if (!(x > 0)) return std::isnan(x) ? x : OutOfRange("Bessel_K1", 97);
  if (x > 750) return 0.0;
  if (x < kTinyK) {
    if (x < 1 / std::numeric_limits<double>::max()) return OutOfRange("Bessel_K1", 97);  // 1/x overflows
    return 1 / x;
  }
  return LibraryBessel(false, 1.0, x, "Bessel_K1", 97);
}

double BesselOrder01(int sub, double x) {
  switch (sub) {
    case 1: return BesselI0(x);
    case 2: return BesselI1(x);
    case 3: return BesselJ0(x);
    case 4: return BesselJ1(x);
    case 5: return BesselK0(x);
    case 6: return BesselK1(x);
    case 7: return BesselY0(x);
    case 8: return BesselY1(x);
    default: return -1.0;
  }
}

// ---- real order -----------------------------------------------------------------------

double ChebyshevValue(const double* c, int m, double y, double a, double b) {
  if ((y - a) * (y - b) > 0) {
    SetPlaceholder(1, "Bessel");
    SetPlaceholder(2, NumberText(y));
    SetError(kMsgBadFunctionArguments);
    return -999.0;
  }
  const double y1 = (2 * y - a - b) / (b - a);
  const double y2 = 2 * y1;
  double d = 0, dd = 0;
  for (int j = m - 1; j >= 1; --j) {
    const double sv = d;
    d = y2 * d - dd + c[j];
    dd = sv;
  }
  return y1 * d - dd + 0.5 * c[0];
}

bool GammaChebyshev(double mu, double& gam1, double& gam2, double& gampl, double& gammi) {
  const double xx = 8 * mu * mu - 1;
  gam1 = ChebyshevValue(kGam1, 7, xx, -1, 1);
  gam2 = ChebyshevValue(kGam2, 8, xx, -1, 1);
  gampl = gam2 - mu * gam1;
  gammi = gam2 + mu * gam1;
  return ErrorState <= 0;
}

void BesselJY(double nu, double x, double& J, double& Y, double& Jp, double& Yp) {
  J = Y = Jp = Yp = -999.0;
  if (nu < 0 || x <= 0 || !std::isfinite(nu) || !std::isfinite(x)) {
    BesselArgumentError(nu, x);
    return;
  }
  const double steps = x < kXMin ? std::trunc(nu + 0.5) : std::max(0.0, std::trunc(nu - x + 1.5));
  if (steps > kMaxOrderSteps) {
    BesselArgumentError(nu, x);
    return;
  }
  const int nl = static_cast<int>(steps);
  const double mu = nu - nl;
  const double xi = 1 / x, xi2 = 2 * xi;
  const double w = xi2 / kPiReal;
  // CF1: J'/J by the modified Lentz method.
  int isign = 1;
  double h = std::max(nu * xi, kFpMin);
  double b = xi2 * nu, d = 0, c = h;
  int i = 1;
  for (; i <= kMaxIt; ++i) {
    b += xi2;
    d = b - d;
    if (std::fabs(d) < kFpMin) d = kFpMin;
    c = b - 1 / c;
    if (std::fabs(c) < kFpMin) c = kFpMin;
    d = 1 / d;
    const double del = c * d;
    h = del * h;
    if (d < 0) isign = -isign;
    if (std::fabs(del - 1) < kEps) break;
  }
  if (i > kMaxIt) {
    BesselArgumentError(nu, x);
    return;
  }
  // Downward recurrence to order mu.
  double rjl = isign * kFpMin, rjpl = h * rjl;
  const double rjl1 = rjl, rjp1 = rjpl;
  double fact = nu * xi;
  for (int l = nl; l >= 1; --l) {
    const double t = fact * rjl + rjpl;
    fact -= xi;
    rjpl = fact * t - rjl;
    rjl = t;
  }
  if (rjl == 0) rjl = kEps;
  const double f = rjpl / rjl;
  double rjmu, rymu, rymup, ry1;
  if (x < kXMin) {
    // Temme's series.
    const double x2 = 0.5 * x, pimu = kPiReal * mu;
    fact = std::fabs(pimu) < kEps ? 1 : pimu / std::sin(pimu);
    d = -std::log(x2);
    double e = mu * d;
    const double fact2 = std::fabs(e) < kEps ? 1 : std::sinh(e) / e;
    double gam1, gam2, gampl, gammi;
    if (!GammaChebyshev(mu, gam1, gam2, gampl, gammi)) {
      ErrorState = 0;
      BesselArgumentError(nu, x);
      return;
    }
    double ff = 2 / kPiReal * fact * (gam1 * std::cosh(e) + gam2 * fact2 * d);
    e = std::exp(e);
    double p = e / (gampl * kPiReal);
    double q = 1 / (e * kPiReal * gammi);
    const double pimu2 = 0.5 * pimu;
    const double fact3 = std::fabs(pimu2) < kEps ? 1 : std::sin(pimu2) / pimu2;
    const double r = kPiReal * pimu2 * fact3 * fact3;
    c = 1;
    d = -x2 * x2;
    double sum = ff + r * q, sum1 = p;
    for (i = 1; i <= kMaxIt; ++i) {
      ff = (i * ff + p + q) / (i * i - mu * mu);
      c *= d / i;
      p /= i - mu;
      q /= i + mu;
      const double del = c * (ff + r * q);
      sum += del;
      const double del1 = c * p - i * del;
      sum1 += del1;
      if (std::fabs(del) < (1 + std::fabs(sum)) * kEps) break;
    }
    if (i > kMaxIt) {
      BesselArgumentError(nu, x);
      return;
    }
    rymu = -sum;
    ry1 = -sum1 * xi2;
    rymup = mu * xi * rymu - ry1;
    rjmu = w / (rymup - f * rymu);
  } else {
    // Steed's CF2 for p + iq.
    double a = 0.25 - mu * mu, p = -0.5 * xi, q = 1;
    const double br = 2 * x;
    double bi = 2;
    fact = a * xi / (p * p + q * q);
    double cr = br + q * fact, ci = bi + p * fact;
    double den = br * br + bi * bi;
    double dr = br / den, di = -bi / den;
    double dlr = cr * dr - ci * di, dli = cr * di + ci * dr;
    double temp = p * dlr - q * dli;
    q = p * dli + q * dlr;
    p = temp;
    for (i = 2; i <= kMaxIt; ++i) {
      a += 2 * (i - 1);
      bi += 2;
      dr = a * dr + br;
      di = a * di + bi;
      if (std::fabs(dr) + std::fabs(di) < kFpMin) dr = kFpMin;
      fact = a / (cr * cr + ci * ci);
      cr = br + cr * fact;
      ci = bi - ci * fact;
      if (std::fabs(cr) + std::fabs(ci) < kFpMin) cr = kFpMin;
      den = dr * dr + di * di;
      dr /= den;
      di = -di / den;
      dlr = cr * dr - ci * di;
      dli = cr * di + ci * dr;
      temp = p * dlr - q * dli;
      q = p * dli + q * dlr;
      p = temp;
      if (std::fabs(dlr - 1) + std::fabs(dli) < kEps) break;
    }
    if (i > kMaxIt) {
      BesselArgumentError(nu, x);
      return;
    }
    const double gam = (p - f) / q;
    rjmu = std::sqrt(w / ((p - f) * gam + q));
    rjmu = std::copysign(rjmu, rjl);
    rymu = rjmu * gam;
    rymup = rymu * (p + q / gam);
    ry1 = mu * xi * rymu - rymup;
  }
  fact = rjmu / rjl;
  J = rjl1 * fact;
  Jp = rjp1 * fact;
  for (i = 1; i <= nl; ++i) {
    const double t = (mu + i) * xi2 * ry1 - rymu;
    rymu = ry1;
    ry1 = t;
  }
  Y = rymu;
  Yp = nu * xi * rymu - ry1;
}

void BesselIK(double nu, double x, double& I, double& K, double& Ip, double& Kp) {
  I = K = Ip = Kp = -999.0;
  if (nu < 0 || x <= 0 || !std::isfinite(nu) || !std::isfinite(x)) {
    BesselArgumentError(nu, x);
    return;
  }
  if (std::trunc(nu + 0.5) > kMaxOrderSteps) {
    BesselArgumentError(nu, x);
    return;
  }
  const int nl = static_cast<int>(std::trunc(nu + 0.5));
  const double mu = nu - nl;
  const double xi = 1 / x, xi2 = 2 * xi;
  double h = std::max(nu * xi, kFpMin);
  double b = xi2 * nu, d = 0, c = h;
  int i = 1;
  for (; i <= kMaxIt; ++i) {
    b += xi2;
    d = 1 / (b + d);
    c = b + 1 / c;
    const double del = c * d;
    h = del * h;
    if (std::fabs(del - 1) < kEps) break;
  }
  if (i > kMaxIt) {
    BesselArgumentError(nu, x);
    return;
  }
  double ril = kFpMin, ripl = h * ril;
  const double ril1 = ril, ripl1 = ripl;
  double fact = nu * xi;
  for (int l = nl; l >= 1; --l) {
    const double t = fact * ril + ripl;
    fact -= xi;
    ripl = fact * t + ril;
    ril = t;
  }
  const double f = ripl / ril;
  double rkmu, rk1;
  if (x < kXMin) {
    const double x2 = 0.5 * x, pimu = kPiReal * mu;
    fact = std::fabs(pimu) < kEps ? 1 : pimu / std::sin(pimu);
    d = -std::log(x2);
    double e = mu * d;
    const double fact2 = std::fabs(e) < kEps ? 1 : std::sinh(e) / e;
    double gam1, gam2, gampl, gammi;
    if (!GammaChebyshev(mu, gam1, gam2, gampl, gammi)) {
      ErrorState = 0;
      BesselArgumentError(nu, x);
      return;
    }
    double ff = fact * (gam1 * std::cosh(e) + gam2 * fact2 * d);
    double sum = ff;
    e = std::exp(e);
    double p = 0.5 * e / gampl, q = 0.5 / (e * gammi);
    c = 1;
    d = x2 * x2;
    double sum1 = p;
    for (i = 1; i <= kMaxIt; ++i) {
      ff = (i * ff + p + q) / (i * i - mu * mu);
      c *= d / i;
      p /= i - mu;
      q /= i + mu;
      const double del = c * ff;
      sum += del;
      const double del1 = c * (p - i * ff);
      sum1 += del1;
      if (std::fabs(del) < std::fabs(sum) * kEps) break;
    }
    if (i > kMaxIt) {
      BesselArgumentError(nu, x);
      return;
    }
    rkmu = sum;
    rk1 = sum1 * xi2;
  } else {
    b = 2 * (1 + x);
    d = 1 / b;
    double hh = d, delh = d, q1 = 0, q2 = 1;
    const double a1 = 0.25 - mu * mu;
    double q = a1;
    c = a1;
    double a = -a1;
    double s = 1 + q * delh;
    for (i = 2; i <= kMaxIt; ++i) {
      a -= 2 * (i - 1);
      c = -a * c / i;
      const double qnew = (q1 - b * q2) / a;
      q1 = q2;
      q2 = qnew;
      q += c * qnew;
      b += 2;
      d = 1 / (b + a * d);
      delh = (b * d - 1) * delh;
      hh += delh;
      const double dels = q * delh;
      s += dels;
      if (std::fabs(dels / s) < kEps) break;
    }
    if (i > kMaxIt) {
      BesselArgumentError(nu, x);
      return;
    }
    hh = a1 * hh;
    rkmu = std::sqrt(kPiReal / (2 * x)) * std::exp(-x) / s;
    rk1 = rkmu * (mu + x + 0.5 - hh) * xi;
  }
  const double rkmup = mu * xi * rkmu - rk1;
  const double rimu = xi / (f * rkmu - rkmup);
  I = rimu * ril1 / ril;
  Ip = rimu * ripl1 / ril;
  for (i = 1; i <= nl; ++i) {
    const double t = (mu + i) * xi2 * rk1 + rkmu;
    rkmu = rk1;
    rk1 = t;
  }
  K = rkmu;
  Kp = nu * xi * rkmu - rk1;
}

double BesselRealOrder(char which, double order, double x) {
  if (order == 0) {
    switch (which) {
      case 'J': return BesselJ0(x);
      case 'Y': return BesselY0(x);
      case 'I': return BesselI0(x);
      default: return BesselK0(x);
    }
  }
  const double m = std::fabs(order);
  double J, Y, Jp, Yp;
  if (which == 'J' || which == 'Y') {
    BesselJY(m, x, J, Y, Jp, Yp);
    if (ErrorState > 0) return -999.0;
    if (order > 0) return which == 'J' ? J : Y;
    const double c = CosPi(m), sn = SinPi(m);
    if (which == 'J') return c * J - sn * Y;
    return sn * J + c * Y;
  }
  double I, K, Ip, Kp;
  BesselIK(m, x, I, K, Ip, Kp);
  if (ErrorState > 0) return -999.0;
  if (which == 'K' || order > 0) return which == 'I' ? I : K;
  return I + 2 / std::numbers::pi * SinPi(m) * K;
}

}  // namespace zor
