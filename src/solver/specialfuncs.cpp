#include "solver/specialfuncs.h"

#include <chrono>

#include <sys/stat.h>

#include <cfenv>
#include <cmath>
#include <ctime>
#include <numbers>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/abort.h"
#include "core/errors.h"
#include "core/handles.h"
#include "core/model.h"
#include "core/numformat.h"
#include "core/run_context.h"
#include "equations/compile_state.h"

namespace zor {

namespace {
using LD = long double;
}  // namespace

// ---- error function -----------------------------------------------------------

double ErfFunction(double x) { return std::erf(x); }

// erfc keeps its full relative accuracy in the far tail, where 1 - erf(x)
// would have lost every digit.
double ErfcFunction(double x) { return std::erfc(x); }

// ---- gamma ----------------------------------------------------------------------

double GammaFunction(double x) {
  if (std::isnan(x)) return x;
  if (x <= 0 && x == std::floor(x)) {
    // A pole: 0 and the negative integers divide by zero, as 1 / Gamma
    // vanishes there.
    volatile double zero = 0.0;
    return 1.0 / zero;
  }
  // The library's gamma is exact at the integers up to 23 and within a few
  // units of the last digit elsewhere; above about 171.6 it overflows (with
  // the fault flag), far below -171 it underflows to 0.
  return std::tgamma(x);
}

// ---- chi-square -------------------------------------------------------------------

double ChiSquareProbability(double x2d, double kd) {
  if (!(kd > 0)) {
    RefuseNotPositive("number of degrees of freedom", "chi_square", kd);
    return 0.0;
  }
  if (!(x2d > 0)) return 0.0;
  const LD x2 = x2d, k = kd;
  // ln of the prefactor (x2/2)^(k/2) e^(-x2/2) / Gamma((k+2)/2).
  const LD a = (k + 2) / 2;
  LD lnGamma;
  if (a > 0 && a < 170) {
    lnGamma = std::log(std::fabs(static_cast<LD>(GammaFunction(static_cast<double>(a)))));
  } else {
    lnGamma = std::lgamma(a);
  }
  const LD half = x2 / 2, shape = k / 2;
  LD lnPre = shape * std::log(half) - half - lnGamma;
  // Long sums poll for a cancel request; a cancelled sum answers 0.
  auto cancelled = [](long i) {
    if ((i & 0xFFFF) != 0) return false;
    PollAbort();
    if (!AbortFlag) return false;
    SetError(kMsgCancelled);
    return true;
  };
  if (shape > 0 && half > shape + 1) {
    // Beyond the peak the series needs about x2 terms (1E8 and more for a
    // large x2); the continued fraction of the upper tail Q = 1 - P
    // converges in a few steps there (modified Lentz).
    constexpr LD kTiny = 1e-300L;
    LD b = half + 1 - shape, c = 1 / kTiny, d = 1 / b, h = d;
    for (long i = 1; i <= 10000000; ++i) {
      if (cancelled(i)) return 0.0;
      const LD an = -static_cast<LD>(i) * (static_cast<LD>(i) - shape);
      b += 2;
      d = an * d + b;
      if (std::fabs(d) < kTiny) d = kTiny;
      c = b + an / c;
      if (std::fabs(c) < kTiny) c = kTiny;
      d = 1 / d;
      const LD del = d * c;
      h *= del;
      if (std::fabs(del - 1) <= 1e-19L) break;
    }
    // ln Gamma(k/2) = ln Gamma(k/2 + 1) - ln(k/2).
    const LD q = std::exp(lnPre + std::log(shape) + std::log(h));
    return static_cast<double>(1 - q);
  }
  // S = 1 + sum x2^i / prod_{j<=i} (2j + k): each term is the one before times
  // x2 / (2i + k). Summed until a term no longer changes the sum; the sum is
  // rescaled as it grows so that large x2 cannot overflow it.
  LD S = 1, t = 1, lnScale = 0;
  const long maxTerms = 2000000 + static_cast<long>(std::fmin(x2d, 1e8));
  for (long i = 1; i <= maxTerms; ++i) {
    if (cancelled(i)) return 0.0;
    const LD d = 2 * static_cast<LD>(i) + k;
    if (d == 0) {
      volatile double zero = 0.0;
      return 1.0 / zero;
    }
    t *= x2 / d;
    S += t;
    if (S > 1e300L) {
      S *= 1e-300L;
      t *= 1e-300L;
      lnScale += 300 * std::log(10.0L);
    }
    if (d > x2 && std::fabs(t) <= std::fabs(S) * 1e-19L) break;
  }
  const LD r = std::exp(lnPre + lnScale + std::log(S));
  return static_cast<double>(r);
}

namespace {

// erfc(A / sqrt 2) and erf(A / sqrt 2) for the double A. The quotient rounds,
// and in the far tail erfc magnifies that rounding (a relative error of
// 2 t^2 times it at t = A / sqrt 2): the part lost, e, is put back with the
// first term of the Taylor series, erfc(t + e) = erfc(t) - e 2/sqrt(pi) e^(-t^2).
struct HalfSqrtArgument {
  double t, e;
  explicit HalfSqrtArgument(double A) {
    constexpr double kSqrtHalf = 0.7071067811865476;
    constexpr double kSqrtHalfRest = -4.8336466567264565e-17;  // sqrt(1/2) - kSqrtHalf
    t = A * kSqrtHalf;
    e = std::fma(A, kSqrtHalf, -t) + A * kSqrtHalfRest;
  }
  // 2/sqrt(pi) e^(-t^2); beyond |t| = 40 it is below the smallest double (and
  // t^2 must not overflow on the way there).
  double Slope() const { return std::fabs(t) > 40 ? 0.0 : 1.1283791670955126 * std::exp(-t * t); }
};

double ErfcOfHalfSqrt(double A) {
  const HalfSqrtArgument a(A);
  return std::erfc(a.t) - a.e * a.Slope();
}

double ErfOfHalfSqrt(double A) {
  const HalfSqrtArgument a(A);
  return std::erf(a.t) + a.e * a.Slope();
}

}  // namespace

double NormalProbability(double x1, double x2, double avg, double sigma) {
  if (!(sigma > 0)) {
    RefuseNotPositive("standard deviation sigma_x", "Probability", sigma);
    return 0.0;
  }
  const double A = (x1 - avg) / sigma;
  const double B = (x2 - avg) / sigma;
  // (erf(B / sqrt 2) - erf(A / sqrt 2)) / 2. Where both ends lie on one side
  // of the mean the two values of erf are nearly equal in the tail and their
  // difference loses the digits; the difference of the two tails, from erfc,
  // keeps them.
  if (A >= 0 && B >= 0) return (ErfcOfHalfSqrt(A) - ErfcOfHalfSqrt(B)) / 2;
  if (A <= 0 && B <= 0) return (ErfcOfHalfSqrt(-B) - ErfcOfHalfSqrt(-A)) / 2;
  return (ErfOfHalfSqrt(B) - ErfOfHalfSqrt(A)) / 2;
}

// ---- guarded trigonometry ------------------------------------------------------------

double GuardedTan(double r) { return std::tan(r); }

double GuardedArcSin(double x) {
  if (x >= 1) return std::numbers::pi / 2;
  if (x <= -1) return -std::numbers::pi / 2;
  return std::asin(x);
}

double GuardedArcCos(double x) {
  if (x >= 1) return 0.0;
  if (x <= -1) return std::numbers::pi;
  return std::acos(x);
}

void RefuseNotPositive(const char* what, const char* function, double value) {
  // "... The value of the parameter is -1 in Probability: the standard
  // deviation sigma_x must be greater than zero."
  SetPlaceholder(1, FormatNumber(value, DecForm{DecStyle::Auto, 6}));
  SetPlaceholder(2, std::string(function) + ": the " + what + " must be greater than zero");
  MessageHelpContext = 0;
  SetError(kMsgParameterOutOfRange);
}

// ---- temperature scales ---------------------------------------------------------------

namespace {

int ScaleIndex(std::string_view s) {
  if (s.size() != 1) return 0;
  switch (s[0]) {
    case 'C': case 'c': return 1;
    case 'F': case 'f': return 2;
    case 'K': case 'k': return 3;
    case 'R': case 'r': return 4;
    default: return 0;
  }
}

double BadScale() {
  MessageHelpContext = 323;
  SetError(kMsgConvertTempScales);
  return -999.0;
}

}  // namespace

double ConvertTempByName(std::string_view from, std::string_view to, double T) {
  const int f = ScaleIndex(from);
  if (f == 0) return BadScale();
  double K = T;
  switch (f) {
    case 1: K = T + 273.15; break;
    case 2: K = (T - 32) / 1.8 + 273.15; break;
    case 3: K = T; break;
    case 4: K = T / 1.8; break;
  }
  const int t = ScaleIndex(to);
  if (t == 0) return BadScale();
  // A temperature below absolute zero is converted all the same, with the
  // range warning of a temperature out of range.
  if (K < -1e-9) {
    static constexpr const char* kZero[] = {"", "-273.15 C", "-459.67 F", "0 K", "0 R"};
    static constexpr const char* kLetter[] = {"", " C", " F", " K", " R"};
    AddMessageWarning(kMsgTemperatureRange,
                      {std::string("T >= ") + kZero[f], FormatAuto(T) + kLetter[f], " for ConvertTemp"}, 323);
  }
  switch (t) {
    case 1: return K - 273.15;
    case 2: return (K - 273.15) * 1.8 + 32;
    case 3: return K;
    default: return K * 1.8;
  }
}

double ConvertTempFunction(double from, double to, double T) {
  auto text = [](double v) -> const std::string& {
    double n = std::round(v);
    if (n > 216006) n -= 216006;
    if (!(n >= 1 && n < 2147483647.0)) return StringByIndex(0);
    return StringByIndex(static_cast<int>(n));
  };
  const std::string& f = text(from);
  if (ScaleIndex(f) == 0) return BadScale();
  return ConvertTempByName(f, text(to), T);
}

// ---- random values -----------------------------------------------------------------------

namespace {

std::mt19937_64& Generator() {
  static std::mt19937_64 g(5489u);
  return g;
}

// Values by key, and a fast path by equation record and run so that repeated
// evaluations do no string work.
std::unordered_map<std::string, double>& ValuesByKey() {
  static std::unordered_map<std::string, double> m;
  return m;
}
struct FastKey {
  const EquationRec* eqn;
  int run;
  bool operator==(const FastKey&) const = default;
};
struct FastKeyHash {
  size_t operator()(const FastKey& k) const {
    return std::hash<const void*>()(k.eqn) ^ (static_cast<size_t>(k.run) * 0x9e3779b97f4a7c15ULL);
  }
};
std::unordered_map<FastKey, double, FastKeyHash>& ValuesByRecord() {
  static std::unordered_map<FastKey, double, FastKeyHash> m;
  return m;
}

double Draw(int kind, double p1, double p2) {
  if (kind == 0) {
    const double R = std::uniform_real_distribution<double>(0.0, 1.0)(Generator());
    return p2 + R * (p1 - p2);
  }
  if (!(p2 > 0)) return p1;
  return std::normal_distribution<double>(p1, p2)(Generator());
}

}  // namespace

std::string RandomValueKey(std::string_view equationText, int run) {
  std::string key(equationText.substr(0, 255));
  for (char& c : key)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return key + std::to_string(run);
}

void ClearRandomValueMemory() {
  ValuesByKey().clear();
  ValuesByRecord().clear();
}

void SeedRandomValuesFromClock() {
  const auto ticks = std::chrono::high_resolution_clock::now().time_since_epoch().count();
  Generator().seed(static_cast<uint64_t>(ticks));
}

double RandomValue(const EquationRec* eqn, int kind, double p1, double p2, double seed,
                   bool remember) {
  if (seed != 99999 && seed != 0 && std::isfinite(seed))
    Generator().seed(static_cast<uint64_t>(std::llround(std::fabs(seed))));
  if (!remember || eqn == nullptr) return Draw(kind, p1, p2);
  const FastKey fk{eqn, ActiveRun().TableRunNumber};
  auto fast = ValuesByRecord().find(fk);
  if (fast != ValuesByRecord().end()) return fast->second;
  const std::string key = RandomValueKey(eqn->PEqn, ActiveRun().TableRunNumber);
  auto it = ValuesByKey().find(key);
  double v;
  if (it != ValuesByKey().end()) {
    v = it->second;
  } else {
    v = Draw(kind, p1, p2);
    ValuesByKey().emplace(key, v);
  }
  ValuesByRecord().emplace(fk, v);
  return v;
}

// ---- file time stamp -------------------------------------------------------------------------

std::string FileDateText(const std::string& fileName) {
  // The time comes from the file's entry: the file is not opened (a pipe
  // would wait for a writer).
  struct stat st {};
  if (::stat(fileName.c_str(), &st) != 0) return "File not found";
  std::tm tmv{};
  const std::time_t t = st.st_mtime;
  localtime_r(&t, &tmv);
  char buf[80] = {};
  std::strftime(buf, sizeof buf, "%x %X", &tmv);
  return buf;
}

}  // namespace zor
