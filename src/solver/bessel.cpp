#include "solver/bessel.h"

#include <algorithm>
#include <cfenv>
#include <charconv>
#include <cmath>
#include <limits>
#include <numbers>
#include <stdexcept>
#include <string>

#include "core/arith.h"
#include "core/errors.h"
#include "core/fp_status.h"
#include "core/values.h"

namespace zor {

namespace {

using LD = long double;

// sin(pi m) and cos(pi m) with m reduced exactly modulo 2 (fmod rounds
// nothing): 0 and 1 exactly at the whole and half orders, where the product
// m * pi would leave its rounding.
LD SinPi(LD m) {
  LD r = std::fmod(m, 2.0L);  // (-2, 2)
  if (r > 1) r -= 2;
  if (r < -1) r += 2;  // [-1, 1]
  if (r > 0.5L) r = 1 - r;
  if (r < -0.5L) r = -1 - r;  // [-0.5, 0.5], the same sine
  return r == 0.5L ? 1.0L : r == -0.5L ? -1.0L : std::sin(std::numbers::pi_v<LD> * r);
}

LD CosPi(LD m) {
  LD r = std::fabs(std::fmod(m, 2.0L));  // [0, 2)
  if (r > 1) r = 2 - r;  // [0, 1], the same cosine
  if (r == 0.5L) return 0.0L;
  return r < 0.5L ? std::cos(std::numbers::pi_v<LD> * r)
                  : -std::cos(std::numbers::pi_v<LD> * (1 - r));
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

namespace {

// Convergence of the real-order kernels: the long double's rounding, so that
// the double result keeps all its digits.
constexpr LD kEpsLong = 1e-19L;
constexpr LD kPiLong = std::numbers::pi_v<LD>;

// Taylor coefficients of 1/Gamma(1 + z) about 0 (to 25 digits): for
// |z| <= 0.5 the 28 terms reach the long double's rounding.
constexpr LD kRecipGamma[28] = {
    1.0L,
    0.5772156649015328606065121L,
    -0.6558780715202538810770195L,
    -0.04200263503409523552900393L,
    0.1665386113822914895017008L,
    -0.0421977345555443367482083L,
    -9.621971527876973562114922e-3L,
    7.21894324666309954239501e-3L,
    -1.165167591859065112113971e-3L,
    -2.1524167411495097281573e-4L,
    1.280502823881161861531986e-4L,
    -2.013485478078823865568939e-5L,
    -1.250493482142670657345359e-6L,
    1.13302723198169588237413e-6L,
    -2.056338416977607103450154e-7L,
    6.116095104481415817862499e-9L,
    5.002007644469222930055665e-9L,
    -1.181274570487020144588127e-9L,
    1.04342671169110051049154e-10L,
    7.782263439905071254049937e-12L,
    -3.696805618642205708187816e-12L,
    5.100370287454475979015481e-13L,
    -2.05832605356650678322243e-14L,
    -5.348122539423017982370017e-15L,
    1.226778628238260790158894e-15L,
    -1.181259301697458769513765e-16L,
    1.186692254751600332579777e-18L,
    1.412380655318031781555804e-18L};

// The gamma terms of Temme's series for |mu| <= 0.5 in long double:
// gampl = 1/Gamma(1 + mu), gammi = 1/Gamma(1 - mu), gam1 = (gammi - gampl)/(2 mu),
// gam2 = (gammi + gampl)/2, from the even and odd parts of the series (the
// Chebyshev fits give only the double's digits).
void GammaTermsLong(LD mu, LD& gam1, LD& gam2, LD& gampl, LD& gammi) {
  LD even = 0, odd = 0;
  for (int k = 27; k >= 1; k -= 2) {  // Horner in mu^2
    odd = odd * mu * mu + kRecipGamma[k];
    even = even * mu * mu + kRecipGamma[k - 1];
  }
  gam1 = -odd;
  gam2 = even;
  gampl = gam2 - mu * gam1;
  gammi = gam2 + mu * gam1;
}

// J, Y, J' and Y' of order nu >= 0 at x > 0 by continued fractions and
// Temme's series, in long double (its wider exponent also keeps the
// recurrences in range at small x). False when a fraction or series does not
// converge or the order is beyond reach.
bool JYLong(LD nu, LD x, LD& J, LD& Y, LD& Jp, LD& Yp) {
  const LD steps = x < kXMin ? std::trunc(nu + 0.5L) : std::max(0.0L, std::trunc(nu - x + 1.5L));
  if (steps > kMaxOrderSteps) return false;
  const int nl = static_cast<int>(steps);
  const LD mu = nu - nl;
  const LD xi = 1 / x, xi2 = 2 * xi;
  const LD w = xi2 / kPiLong;
  // CF1: J'/J by the modified Lentz method. It takes about x passes beyond
  // the order, so its limit grows with x (to a million passes).
  const int maxCf1 = static_cast<int>(std::clamp<LD>(2 * x + 100, kMaxIt, 1e6));
  int isign = 1;
  LD h = std::max(nu * xi, static_cast<LD>(kFpMin));
  LD b = xi2 * nu, d = 0, c = h;
  int i = 1;
  for (; i <= maxCf1; ++i) {
    b += xi2;
    d = b - d;
    if (std::fabs(d) < kFpMin) d = kFpMin;
    c = b - 1 / c;
    if (std::fabs(c) < kFpMin) c = kFpMin;
    d = 1 / d;
    const LD del = c * d;
    h = del * h;
    if (d < 0) isign = -isign;
    if (std::fabs(del - 1) < kEpsLong) break;
  }
  if (i > maxCf1) return false;
  // Downward recurrence to order mu.
  LD rjl = isign * kFpMin, rjpl = h * rjl;
  const LD rjl1 = rjl, rjp1 = rjpl;
  LD fact = nu * xi;
  for (int l = nl; l >= 1; --l) {
    const LD t = fact * rjl + rjpl;
    fact -= xi;
    rjpl = fact * t - rjl;
    rjl = t;
  }
  if (rjl == 0) rjl = kEpsLong;
  const LD f = rjpl / rjl;
  LD rjmu, rymu, rymup, ry1;
  if (x < kXMin) {
    // Temme's series.
    const LD x2 = 0.5L * x, pimu = kPiLong * mu;
    fact = std::fabs(pimu) < kEpsLong ? 1 : pimu / std::sin(pimu);
    d = -std::log(x2);
    LD e = mu * d;
    const LD fact2 = std::fabs(e) < kEpsLong ? 1 : std::sinh(e) / e;
    LD gam1, gam2, gampl, gammi;
    GammaTermsLong(mu, gam1, gam2, gampl, gammi);
    LD ff = 2 / kPiLong * fact * (gam1 * std::cosh(e) + gam2 * fact2 * d);
    e = std::exp(e);
    LD p = e / (gampl * kPiLong);
    LD q = 1 / (e * kPiLong * gammi);
    const LD pimu2 = 0.5L * pimu;
    const LD fact3 = std::fabs(pimu2) < kEpsLong ? 1 : std::sin(pimu2) / pimu2;
    const LD r = kPiLong * pimu2 * fact3 * fact3;
    c = 1;
    d = -x2 * x2;
    LD sum = ff + r * q, sum1 = p;
    for (i = 1; i <= kMaxIt; ++i) {
      ff = (i * ff + p + q) / (i * static_cast<LD>(i) - mu * mu);
      c *= d / i;
      p /= i - mu;
      q /= i + mu;
      const LD del = c * (ff + r * q);
      sum += del;
      const LD del1 = c * p - i * del;
      sum1 += del1;
      if (std::fabs(del) < (1 + std::fabs(sum)) * kEpsLong) break;
    }
    if (i > kMaxIt) return false;
    rymu = -sum;
    ry1 = -sum1 * xi2;
    rymup = mu * xi * rymu - ry1;
    rjmu = w / (rymup - f * rymu);
  } else {
    // Steed's CF2 for p + iq.
    LD a = 0.25L - mu * mu, p = -0.5L * xi, q = 1;
    const LD br = 2 * x;
    LD bi = 2;
    fact = a * xi / (p * p + q * q);
    LD cr = br + q * fact, ci = bi + p * fact;
    LD den = br * br + bi * bi;
    LD dr = br / den, di = -bi / den;
    LD dlr = cr * dr - ci * di, dli = cr * di + ci * dr;
    LD temp = p * dlr - q * dli;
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
      if (std::fabs(dlr - 1) + std::fabs(dli) < kEpsLong) break;
    }
    if (i > kMaxIt) return false;
    const LD gam = (p - f) / q;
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
    const LD t = (mu + i) * xi2 * ry1 - rymu;
    rymu = ry1;
    ry1 = t;
  }
  Y = rymu;
  Yp = nu * xi * rymu - ry1;
  return true;
}

// I, K, I' and K' of order nu >= 0 at x > 0, the same way.
bool IKLong(LD nu, LD x, LD& I, LD& K, LD& Ip, LD& Kp) {
  if (std::trunc(nu + 0.5L) > kMaxOrderSteps) return false;
  const int nl = static_cast<int>(std::trunc(nu + 0.5L));
  const LD mu = nu - nl;
  const LD xi = 1 / x, xi2 = 2 * xi;
  LD h = std::max(nu * xi, static_cast<LD>(kFpMin));
  LD b = xi2 * nu, d = 0, c = h;
  int i = 1;
  for (; i <= kMaxIt; ++i) {
    b += xi2;
    d = 1 / (b + d);
    c = b + 1 / c;
    const LD del = c * d;
    h = del * h;
    if (std::fabs(del - 1) < kEpsLong) break;
  }
  if (i > kMaxIt) return false;
  LD ril = kFpMin, ripl = h * ril;
  const LD ril1 = ril, ripl1 = ripl;
  LD fact = nu * xi;
  for (int l = nl; l >= 1; --l) {
    const LD t = fact * ril + ripl;
    fact -= xi;
    ripl = fact * t + ril;
    ril = t;
  }
  const LD f = ripl / ril;
  LD rkmu, rk1;
  if (x < kXMin) {
    const LD x2 = 0.5L * x, pimu = kPiLong * mu;
    fact = std::fabs(pimu) < kEpsLong ? 1 : pimu / std::sin(pimu);
    d = -std::log(x2);
    LD e = mu * d;
    const LD fact2 = std::fabs(e) < kEpsLong ? 1 : std::sinh(e) / e;
    LD gam1, gam2, gampl, gammi;
    GammaTermsLong(mu, gam1, gam2, gampl, gammi);
    LD ff = fact * (gam1 * std::cosh(e) + gam2 * fact2 * d);
    LD sum = ff;
    e = std::exp(e);
    LD p = 0.5L * e / gampl, q = 0.5L / (e * gammi);
    c = 1;
    d = x2 * x2;
    LD sum1 = p;
    for (i = 1; i <= kMaxIt; ++i) {
      ff = (i * ff + p + q) / (i * static_cast<LD>(i) - mu * mu);
      c *= d / i;
      p /= i - mu;
      q /= i + mu;
      const LD del = c * ff;
      sum += del;
      const LD del1 = c * (p - i * ff);
      sum1 += del1;
      if (std::fabs(del) < std::fabs(sum) * kEpsLong) break;
    }
    if (i > kMaxIt) return false;
    rkmu = sum;
    rk1 = sum1 * xi2;
  } else {
    b = 2 * (1 + x);
    d = 1 / b;
    LD hh = d, delh = d, q1 = 0, q2 = 1;
    const LD a1 = 0.25L - mu * mu;
    LD q = a1;
    c = a1;
    LD a = -a1;
    LD s = 1 + q * delh;
    for (i = 2; i <= kMaxIt; ++i) {
      a -= 2 * (i - 1);
      c = -a * c / i;
      const LD qnew = (q1 - b * q2) / a;
      q1 = q2;
      q2 = qnew;
      q += c * qnew;
      b += 2;
      d = 1 / (b + a * d);
      delh = (b * d - 1) * delh;
      hh += delh;
      const LD dels = q * delh;
      s += dels;
      if (std::fabs(dels / s) < kEpsLong) break;
    }
    if (i > kMaxIt) return false;
    hh = a1 * hh;
    rkmu = std::sqrt(kPiLong / (2 * x)) * std::exp(-x) / s;
    rk1 = rkmu * (mu + x + 0.5L - hh) * xi;
  }
  const LD rkmup = mu * xi * rkmu - rk1;
  const LD rimu = xi / (f * rkmu - rkmup);
  I = rimu * ril1 / ril;
  Ip = rimu * ripl1 / ril;
  for (i = 1; i <= nl; ++i) {
    const LD t = (mu + i) * xi2 * rk1 + rkmu;
    rkmu = rk1;
    rk1 = t;
  }
  K = rkmu;
  Kp = nu * xi * rkmu - rk1;
  return true;
}

// J (sign -1) or I (sign +1) of order nu >= 0 from the power series
// (x/2)^nu / Gamma(nu + 1) * sum (sign x^2/4)^k / (k! (nu + 1)...(nu + k)).
// Used for x^2 < 4 (nu + 1), where every term is smaller than the one before
// and J has no zero; the leading factor is taken through its logarithm, so
// that neither the power nor the gamma function leaves the range however small
// x or large nu.
LD PowerSeries(LD nu, LD x, int sign) {
  const LD z = sign * x * x / 4;
  LD term = 1, sum = 1;
  for (int k = 1; k < 1000; ++k) {
    term *= z / (k * (nu + k));
    sum += term;
    if (std::fabs(term) < kEpsLong * std::fabs(sum)) break;
  }
  return std::exp(nu * std::log(x / 2) - std::lgamma(nu + 1)) * sum;
}

// J and Y of order nu for x >= 25 and nu^2 <= 16x from Hankel's asymptotic
// expansion: there its terms stay below a few hundred before they fall to the
// long double's rounding, which leaves the double's digits whole. The phase
// x - (nu/2 + 1/4) pi is split into the sine and cosine of x (the library
// reduces x exactly) and of the exact multiple of pi: written as one
// difference it would lose the digits of x times the rounding of pi.
void HankelJY(LD nu, LD x, LD& J, LD& Y) {
  const LD mu = 4 * nu * nu, x8 = 8 * x;
  LD P = 1, Q = 0, term = 1;
  for (int k = 1; k < 2000; ++k) {
    const LD odd = 2.0L * k - 1;
    const LD next = term * (mu - odd * odd) / (k * x8);
    // Past the order the terms shrink until about k = 2x, then grow.
    if (odd * odd > mu && std::fabs(next) > std::fabs(term)) break;
    term = next;
    const LD signed_term = (k / 2) % 2 == 0 ? term : -term;
    if (k % 2 == 1) Q += signed_term; else P += signed_term;
    if (std::fabs(term) < kEpsLong * (std::fabs(P) + std::fabs(Q))) break;
  }
  const LD a = nu / 2 + 0.25L;
  const LD ca = CosPi(a), sa = SinPi(a), cx = std::cos(x), sx = std::sin(x);
  const LD cosChi = cx * ca + sx * sa, sinChi = sx * ca - cx * sa;
  const LD amp = std::sqrt(2 / (kPiLong * x));
  J = amp * (P * cosChi - Q * sinChi);
  Y = amp * (P * sinChi + Q * cosChi);
}

// One of J, Y, I, K of order nu >= 0 at x > 0 in long double; false where
// the kernel cannot reach it.
bool OrderPositive(char which, LD nu, LD x, LD& r) {
  const bool first = which == 'J' || which == 'I';
  if (first) {
    if (x * x < 4 * (nu + 1)) {
      r = PowerSeries(nu, x, which == 'J' ? -1 : 1);
      return true;
    }
    // |J| <= (x/2)^nu / Gamma(nu + 1) and I <= that times e^x: well below the
    // smallest double, where the recurrences of the kernels would leave even
    // the long double's range.
    const LD bound = nu * std::log(x / 2) - std::lgamma(nu + 1) + (which == 'I' ? x : 0);
    if (bound < -800) {
      r = 0;
      return true;
    }
  } else if (x < nu && std::lgamma(nu) + nu * std::log(2 / x) > 11000) {
    // Y and K near the origin, about Gamma(nu) (2/x)^nu: beyond the long
    // double's range, so far beyond the double's.
    r = which == 'Y' ? -HUGE_VALL : HUGE_VALL;
    return true;
  }
  if (which == 'J' || which == 'Y') {
    LD J, Y, Jp, Yp;
    if (x >= 25 && nu * nu <= 16 * x) {
      HankelJY(nu, x, J, Y);
    } else if (x >= 25 && nu < 0.9L * x) {
      // Hankel's expansion at the fractional order and one above, then up
      // the recurrence C(n+1) = 2n/x C(n) - C(n-1), stable for Y always and
      // for J while the order stays below x; the continued fractions would
      // take some x passes and lose digits on the way.
      const LD base = nu - std::floor(nu);
      LD j0, y0, j1, y1;
      HankelJY(base, x, j0, y0);
      HankelJY(base + 1, x, j1, y1);
      for (LD n = base + 1; n < nu - 0.5L; n += 1) {
        const LD jn = 2 * n / x * j1 - j0, yn = 2 * n / x * y1 - y0;
        j0 = j1;
        j1 = jn;
        y0 = y1;
        y1 = yn;
      }
      J = nu == base ? j0 : j1;
      Y = nu == base ? y0 : y1;
    } else if (!JYLong(nu, x, J, Y, Jp, Yp)) {
      return false;
    }
    r = which == 'J' ? J : Y;
    return true;
  }
  LD I, K, Ip, Kp;
  if (!IKLong(nu, x, I, K, Ip, Kp)) return false;
  r = which == 'I' ? I : K;
  return true;
}


}  // namespace

void BesselJY(double nu, double x, double& J, double& Y, double& Jp, double& Yp) {
  J = Y = Jp = Yp = -999.0;
  LD j, y, jp, yp;
  if (nu < 0 || x <= 0 || !std::isfinite(nu) || !std::isfinite(x) || !JYLong(nu, x, j, y, jp, yp)) {
    BesselArgumentError(nu, x);
    return;
  }
  J = static_cast<double>(j);
  Y = static_cast<double>(y);
  Jp = static_cast<double>(jp);
  Yp = static_cast<double>(yp);
}

void BesselIK(double nu, double x, double& I, double& K, double& Ip, double& Kp) {
  I = K = Ip = Kp = -999.0;
  LD i, k, ip, kp;
  if (nu < 0 || x <= 0 || !std::isfinite(nu) || !std::isfinite(x) || !IKLong(nu, x, i, k, ip, kp)) {
    BesselArgumentError(nu, x);
    return;
  }
  I = static_cast<double>(i);
  K = static_cast<double>(k);
  Ip = static_cast<double>(ip);
  Kp = static_cast<double>(kp);
}

// Negative orders by reflection with sin and cos of m pi reduced exactly, a
// term whose factor is 0 left out (at a whole order Y_m or K_m may be beyond
// the range while J_m or I_m is not). J and I of a whole order n are even or
// odd: J_n(-x) = (-1)^n J_n(x), and both are 0 at x = 0 (J and I of a
// positive order too); Y and K, and J and I of other orders, refuse x <= 0.
// An answer beyond the double's range raises the overflow flag, as the
// hardware would.
double BesselRealOrder(char which, double order, double x) {
  // Order 0: J0 and I0 are even, so a negative argument of any size is
  // answered here (the functions Bessel_J0 and Bessel_I0 keep their own
  // narrower domains).
  if (order == 0) {
    switch (which) {
      case 'J': return BesselJ0(std::fabs(x));
      case 'Y': return BesselY0(x);
      case 'I': return BesselI0(std::fabs(x));
      default: return BesselK0(x);
    }
  }
  const bool first = which == 'J' || which == 'I';
  const bool whole = order == std::trunc(order);
  if (!std::isfinite(order) || !std::isfinite(x) || std::fabs(order) > kMaxOrderSteps ||
      (x < 0 && !(first && whole)) || (x == 0 && !(first && (whole || order > 0)))) {
    BesselArgumentError(order, x);
    return -999.0;
  }
  if (x == 0) return 0.0;
  const double sign = x < 0 && std::fmod(order, 2.0) != 0 ? -1.0 : 1.0;
  const LD ax = std::fabs(x), m = std::fabs(order);
  // K far out decays below the smallest double long before the continued
  // fraction converges: by the uniform expansion ln K = ln sqrt(pi/2) -
  // ln(nu^2+x^2)/4 - sqrt(nu^2+x^2) + nu asinh(nu/x) to within a few units,
  // so an exponent well under the subnormals' (-745) is answered 0.
  if (which == 'K' && ax > 1000) {
    const LD root = std::sqrt(m * m + ax * ax);
    const LD lnK = 0.5L * std::log(kPiLong / 2) - 0.25L * std::log(m * m + ax * ax) - root + m * std::asinh(m / ax);
    if (lnK < -760) return 0.0;
  }
  LD r = 0;
  bool ok = true;
  {
    // The kernels may overflow or divide by zero in a long double
    // intermediate that never reaches the answer, and the evaluator takes a
    // raised flag for a fault of the equation: the flags are put back.
    const FloatingPointStatusScope held;
    // r += coef * (function w of order m), skipped when coef is 0.
    auto add = [&](char w, LD coef) {
      if (!ok || coef == 0) return;
      LD v;
      ok = OrderPositive(w, m, ax, v);
      if (ok) r += coef * v;
    };
    if (order > 0 || which == 'K') {
      add(which, 1);
    } else {
      const LD c = CosPi(m), s = SinPi(m);
      switch (which) {
        case 'J': add('J', c); add('Y', -s); break;
        case 'Y': add('J', s); add('Y', c); break;
        default: add('I', 1); add('K', 2 / kPiLong * s); break;
      }
    }
  }
  if (!ok || std::isnan(r)) {
    BesselArgumentError(order, x);
    return -999.0;
  }
  if (!(std::fabs(r) <= static_cast<LD>(std::numeric_limits<double>::max()))) {
    std::feraiseexcept(FE_OVERFLOW);
    return std::copysign(HUGE_VAL, static_cast<double>(r)) * sign;
  }
  return sign * static_cast<double>(r);
}

}  // namespace zor
