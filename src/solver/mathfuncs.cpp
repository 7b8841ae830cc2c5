#include "solver/mathfuncs.h"

#include <cfenv>
#include <cmath>
#include <random>
#include <unordered_map>

#include "core/angles.h"
#include "core/errors.h"
#include "core/options.h"
#include "core/run_context.h"
#include "core/tokens.h"
#include "solver/solver_state.h"

namespace zor {

namespace {

constexpr int kHelpMath = 388;

double RDConv() { return AngleToRadians(UnitInfo()); }

struct RandomKey {
  const EquationRec* eqn;
  int kind;
  int run;
  bool operator==(const RandomKey&) const = default;
};
struct RandomKeyHash {
  size_t operator()(const RandomKey& k) const {
    return std::hash<const void*>()(k.eqn) ^ (static_cast<size_t>(k.kind) << 1) ^
           (static_cast<size_t>(k.run) << 3);
  }
};
std::unordered_map<RandomKey, double, RandomKeyHash> g_randomCache;
std::mt19937_64 g_userRng(20240601);

double DrawRandom(int kind, double a, double b) {
  if (kind == 0) {
    double u = std::uniform_real_distribution<double>(0.0, 1.0)(g_userRng);
    return a + u * (b - a);
  }
  std::normal_distribution<double> nd(a, b > 0 ? b : 0.0);
  return b > 0 ? nd(g_userRng) : a;
}

}  // namespace

void ClearRandomCache() { g_randomCache.clear(); }

namespace {

// sinh and cosh overflow beyond asinh(largest double): there the argument is
// refused the way exp refuses one (error 323 through SafeExp).
constexpr double kMaxSinhArgument = 710.4758600739439;

// Sine and cosine of an angle in degrees. The angle is reduced to [-45, 45]
// around a multiple of 90 exactly (fmod and the subtraction round nothing),
// so the multiples of 90 give exact zeros and ones and a huge angle keeps its
// true place on the circle. quadrant is that multiple of 90, modulo 4.
void DegreesSinCos(double a, double& s, double& c, int& quadrant, double& reduced) {
  double r = std::fmod(a, 360.0);
  if (r < 0) r += 360.0;
  const double k = std::nearbyint(r / 90.0);
  reduced = r - 90.0 * k;
  quadrant = static_cast<int>(k) & 3;
  const double x = reduced * kExactDegreesToRadians;
  const double s0 = std::sin(x), c0 = std::cos(x);
  switch (quadrant) {
    case 0: s = s0; c = c0; break;
    case 1: s = c0; c = -s0; break;
    case 2: s = -s0; c = -c0; break;
    default: s = -c0; c = s0; break;
  }
}

bool InDegrees() { return AngleToRadians(UnitInfo()) == kExactDegreesToRadians; }

FuncEnd TrigFunction(int code, double a, double& r) {
  UnitSettingsUsed = true;
  if (!InDegrees() || !std::isfinite(a)) {
    const double x = RDConv() * a;
    r = code == tok::Sin ? std::sin(x) : code == tok::Cos ? std::cos(x) : std::tan(x);
    return FuncEnd::Ok;
  }
  double s, c, d;
  int q;
  DegreesSinCos(a, s, c, q, d);
  if (code == tok::Sin) {
    r = s;
  } else if (code == tok::Cos) {
    r = c;
  } else if (d == 0 && (q & 1) != 0) {
    // An odd multiple of 90 degrees is a pole of the tangent.
    SetPlaceholder(1, "tan");
    MessageHelpContext = kHelpMath;
    SetError(kMsgArgumentRange);
    return FuncEnd::AtOnce;
  } else {
    // tan of the reduced angle, turned by the quadrant: exact at 0 and 45.
    const double t0 =
        std::fabs(d) == 45 ? (d > 0 ? 1.0 : -1.0) : std::tan(d * kExactDegreesToRadians);
    r = (q & 1) == 0 ? t0 : -1.0 / t0;
  }
  return FuncEnd::Ok;
}

}  // namespace

double RealSinh(double a) {
  if (std::fabs(a) > kMaxSinhArgument) return (SafeExp(a) - SafeExp(-a)) * 0.5;
  return std::sinh(a);
}

double RealCosh(double a) {
  if (std::fabs(a) > kMaxSinhArgument) return (SafeExp(-a) + SafeExp(a)) * 0.5;
  return std::cosh(a);
}

FuncEnd ElementaryFunction(int code, double a, double& r) {
  switch (code) {
    case tok::Exp: r = SafeExp(a); return FuncEnd::Ok;
    case tok::Log10:
    case tok::Ln:
      if (a <= 0) {
        MessageHelpContext = kHelpMath;
        SetError(kMsgLogOfNonPositive);
        return FuncEnd::AtOnce;
      }
      r = code == tok::Log10 ? DecimalLog(a) : std::log(a);
      return FuncEnd::Ok;
    case tok::Sin:
    case tok::Cos:
    case tok::Tan: return TrigFunction(code, a, r);
    case tok::Sqrt:
      if (a < 0) {
        MessageHelpContext = kHelpMath;
        SetError(kMsgSqrtOfNegative);
        return FuncEnd::AtOnce;
      }
      r = std::sqrt(a);
      return FuncEnd::Ok;
    case tok::Abs: r = std::fabs(a); return FuncEnd::Ok;
    case tok::ArcSin:
    case tok::ArcCos:
      UnitSettingsUsed = true;
      if (std::fabs(a) > 1) {
        SetError(kMsgArcsinRange);
        return FuncEnd::Loop;
      }
      r = (code == tok::ArcSin ? std::asin(a) : std::acos(a)) / RDConv();
      return FuncEnd::Ok;
    case tok::ArcTan: UnitSettingsUsed = true; r = std::atan(a) / RDConv(); return FuncEnd::Ok;
    // sinh and cosh as (e^a - e^-a) / 2 and (e^a + e^-a) / 2, computed by the
    // library: the difference loses every digit for a small a, and e^a
    // overflows before sinh and cosh do.
    case tok::Sinh: r = RealSinh(a); return FuncEnd::Ok;
    case tok::Cosh: r = RealCosh(a); return FuncEnd::Ok;
    case tok::Tanh: {
      // tanh: for large |a| the quotient of exponentials overflows; the
      // library function gives the same value without that.
      r = std::tanh(a);
      return FuncEnd::Ok;
    }
    default: return FuncEnd::Ok;
  }
}

double FactorialOf(double a) {
  double n = RoundReal(a);
  if (!(n >= 1)) return 1.0;
  if (n > 170) {
    // 171! exceeds the double range: report the overflow the way the
    // hardware would, without multiplying n times.
    std::feraiseexcept(FE_OVERFLOW);
    return HUGE_VAL;
  }
  double r = n;
  for (double k = n - 1; k >= 1; k -= 1) r *= k;
  return r;
}

namespace {

// How far a number typed in decimals may lie from the double that holds it:
// nothing for a whole number (every one below 2^53 is held exactly), one
// unit in the last place otherwise (0.1 is not a binary fraction).
double DecimalSlack(double x) {
  x = std::fabs(x);
  if (x == std::trunc(x)) return 0.0;
  return std::nextafter(x, HUGE_VAL) - x;
}

}  // namespace

double ModFunction(double a, double b) {
  // a - trunc(a / b) * b, the remainder with the sign of a, computed exactly:
  // the quotient rounds once a / b passes 2^53, and the product cancels.
  const double r = std::fmod(a, b);
  if (!std::isfinite(r) || r == 0) return r;
  // The exact remainder of the doubles is not the remainder of the decimals
  // the user typed: 10 is a whole multiple of 0.1, yet the double nearest 0.1
  // is a little larger, and fmod gives 0.0999999999999995. The doubles can
  // stray from the decimals by the slack of a plus the slack of b times the
  // quotient; a remainder within that of 0 or of b is a whole multiple, 0.
  // Whole numbers have no slack, so mod(1E17, 3) keeps its remainder 1.
  // Where the slack is a good part of b (mod(1E20, 0.3)) no remainder of the
  // decimals can be told, and the exact one of the doubles stands.
  // With a quotient of 0 there is no multiple to take away: the remainder
  // is the dividend itself, however small (mod(1E-20, 0.1) is 1E-20).
  if (std::trunc(a / b) == 0) return r;
  const double q = std::fabs(std::trunc(a / b)) + 1;
  const double tolerance = 2 * (DecimalSlack(a) + q * DecimalSlack(b));
  const double ar = std::fabs(r), ab = std::fabs(b);
  if (!(tolerance < ab / 4)) return r;
  if (ar <= tolerance || ab - ar <= tolerance) return 0.0;
  return r;
}

FuncEnd OneArgFunction(int sel, double a, double& r, bool& handled) {
  handled = true;
  switch (sel) {
    case 1: r = RoundReal(a); break;
    case 2: r = std::trunc(a); break;
    case 3:
      // ln(a + sqrt(a^2 - 1)), by the library: a^2 overflows above 1.3E154.
      // Below 1 (and so for every a <= -1, where the logarithm's argument
      // is not positive) there is no real value.
      if (!(a >= 1)) {
        SetPlaceholder(1, "Arccosh");
        SetError(kMsgArccoshRange);
        r = 1;
        return FuncEnd::AtOnce;
      }
      r = std::acosh(a);
      break;
    case 4: r = std::asinh(a); break;
    case 5:
      // (ln(1 + a) - ln(1 - a)) / 2, by the library: the difference of the
      // logarithms loses every digit for a small a.
      if (!(std::fabs(a) < 1)) {
        SetPlaceholder(1, "arctanh");
        MessageHelpContext = kHelpMath;
        SetError(kMsgArgumentRange);
        r = 1;
        return FuncEnd::AtOnce;
      }
      r = std::atanh(a);
      break;
    case 8: r = std::erf(a); break;
    case 9: r = std::erfc(a); break;
    case 10: r = a >= 0 ? 1.0 : 0.0; break;
    case 15: r = std::tgamma(a); break;
    case 16: r = std::floor(a); break;
    case 17: r = RealSignOf(a); break;
    case 21: r = FactorialOf(a); break;
    case 26: r = std::ceil(a); break;
    default: handled = sel >= 1 && sel <= 35 ? false : true; break;
  }
  return FuncEnd::Ok;
}

FuncEnd TwoArgFunction(int sel, double a, double b, double& r, bool& handled) {
  handled = true;
  switch (sel) {
    case 4:
      if (b == 0) {
        SetError(kMsgDivZero);
        return FuncEnd::Loop;
      }
      r = ModFunction(a, b);
      break;
    default: handled = !(sel >= 1 && sel <= 14 && sel != 9 && sel != 10); break;
  }
  return FuncEnd::Ok;
}

FuncEnd ThreeArgFunction(int sel, double a, double b, double c, const EquationRec* eqn,
                         double& r, bool& handled) {
  handled = true;
  switch (sel) {
    case 3:
    case 5: {
      int kind = sel == 3 ? 0 : 1;
      if (c != 99999 && c != 0) g_userRng.seed(static_cast<uint64_t>(std::llround(std::fabs(c))));
      RandomKey key{eqn, kind, ActiveRun().TableRunNumber};
      auto it = g_randomCache.find(key);
      if (it == g_randomCache.end()) {
        it = g_randomCache.emplace(key, DrawRandom(kind, a, b)).first;
      }
      r = it->second;
      break;
    }
    case 4: {
      auto byte = [](double v) {
        if (v < 0) v = 0;
        if (v > 255) v = 255;
        return std::round(v);
      };
      r = byte(a) + 256.0 * byte(b) + 65536.0 * byte(c);
      break;
    }
    default: handled = !(sel >= 1 && sel <= 5); break;
  }
  return FuncEnd::Ok;
}

double UnitSystemQuery(int sel) {
  const UnitInfoRec& u = UnitInfo();
  bool si = u.Units == UnitType::SI, en = u.Units == UnitType::Eng;
  bool t = false;
  switch (sel) {
    case 1: t = si; break;
    case 2: t = en; break;
    case 3: t = u.Specific == SpecificType::Mass; break;
    case 4: t = u.Specific == SpecificType::Molar; break;
    case 5: t = u.Trig == TrigType::Degrees; break;
    case 6: t = u.Trig == TrigType::Radians; break;
    case 7: t = u.PUnits == PUnitType::kP && si; break;
    case 8: t = u.PUnits == PUnitType::baratm && si; break;
    case 9: t = u.PUnits == PUnitType::kP && en; break;
    case 10: t = u.PUnits == PUnitType::baratm && en; break;
    case 11: t = u.TUnits == TUnitType::CF && si; break;
    case 12: t = u.TUnits == TUnitType::KR && si; break;
    case 13: t = u.TUnits == TUnitType::CF && en; break;
    case 14: t = u.TUnits == TUnitType::KR && en; break;
    case 15: t = u.PUnits == PUnitType::Pa; break;
    case 16: t = u.PUnits == PUnitType::MPa; break;
    case 17: t = u.EUnits == EnergyType::kJoule; break;
    case 18: t = u.EUnits == EnergyType::Joule; break;
    default: break;
  }
  return t ? 1.0 : 0.0;
}

}  // namespace zor
