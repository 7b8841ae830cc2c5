#include "properties/eos/steam_state.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/arith.h"
#include "core/errors.h"
#include "core/handles.h"
#include "core/held_warnings.h"
#include "core/model.h"
#include "core/numformat.h"
#include "core/options.h"
#include "core/unitconv.h"
#include "properties/eos/regula_falsi.h"
#include "properties/eos/safe_quotient.h"
#include "properties/eos/sat_line_range.h"
#include "properties/eos/steam_hgk.h"

namespace zor {

SteamStateRec LastSteamState;

void InvalidateLastSteamState() {
  SteamStateRec& r = LastSteamState;
  r.T = r.P = r.h = r.u = r.s = r.v = r.x = -999;
  r.Valid = 0;
}

namespace {

using hgk::SatState;
using hgk::SinglePhaseState;

constexpr double kTcTop = kSteamTcrit;  // upper end of the saturation-line solvers
constexpr double kTol = 1e-7;
constexpr double kTriple = 273.16;  // K, the lower end of the liquid-vapour line
constexpr double kLowestSatT = 173.15;  // K, the lowest vapour over ice

// Working state of one call: the state in SI on a mass basis.
struct Work {
  double T = 0, P = 0, h = 0, u = 0, s = 0, v = 0, x = 0;
  bool isIce = false;
  double& At(int c) { return (&T)[c - 1]; }
};

double SatValue(const SatState& s, int code, bool vapour) {
  switch (code) {
    case 3: return vapour ? s.hg : s.hf;
    case 4: return vapour ? s.ug : s.uf;
    case 5: return vapour ? s.sg : s.sf;
    default: return vapour ? s.vg : s.vf;
  }
}

double StateValue(const SinglePhaseState& st, int code) {
  switch (code) {
    case 3: return st.h;
    case 4: return st.u;
    case 5: return st.s;
    default: return st.v;
  }
}

// A two-phase state at quality x with the pressure w.P; the property of code
// `given` keeps its value, the others follow by x, u = h - P v (or h = u + P v
// when u is given).
void FillByQuality(Work& w, const SatState& ss, double x, int given) {
  w.x = x;
  if (given != 6) w.v = ss.vf + x * (ss.vg - ss.vf);
  if (given != 5) w.s = ss.sf + x * (ss.sg - ss.sf);
  if (given == 4) {
    w.h = w.u + w.P * w.v;
  } else {
    if (given != 3) w.h = ss.hf + x * (ss.hg - ss.hf);
    w.u = w.h - w.P * w.v;
  }
}

// Writes a single-phase state into the working state, the given property
// excepted.
void TakeSinglePhase(Work& w, const SinglePhaseState& st, int given) {
  if (given != 3) w.h = st.h;
  if (given != 4) w.u = st.u;
  if (given != 5) w.s = st.s;
  if (given != 6) w.v = st.v;
  w.x = st.code;
}

// The phase code of a fluid state at (T, p in MPa) as the state at (T, P)
// has it: above the top of the saturation routines vapour; near the critical
// point and above the critical pressure by the vapour pressure of T (which is
// the auxiliary curve there); elsewhere `domeSide`, the side of the dome the
// caller found the state on.
int FluidPhaseCode(double T, double p, int domeSide) {
  if (!(T < hgk::kTSatMax)) return 100;
  if (T > 646.3 || p > kSteamPcrit / 1000.0) return p > hgk::AuxSatPressure(T) ? -100 : 100;
  return domeSide;
}

// Whether a fluid of density rho (g/cm^3) at T (K) and p (MPa) is the phase
// the state at (T, P) has. Below 273.15 K that state is ice between the
// sublimation and the melting pressure, liquid above the melting pressure and
// vapour below the sublimation pressure; a density of the other fluid phase
// there (a liquid of the extrapolated formulation far below its melting
// point, say) is no state of the fluid.
bool PhaseOfTP(double T, double p, double rho) {
  if (!(T < 273.15)) return true;
  if (p > hgk::IceIhMeltingPressure(T)) return rho > 0.3;
  return p <= hgk::AuxSatPressure(T) && rho < 0.3;
}

// Between 646.3 K and the top of the dome the saturation line is the
// auxiliary vapour-pressure curve, not the formulation's own: below the
// critical pressure a density there may lie in the formulation's loop on the
// far side of that line, and the state at (T, P) is then another density. Such
// states are left to the searches over (T, P) states.
bool NearCriticalDome(double T, double p) {
  return T > 646.3 && T <= kSteamTcrit && p <= kSteamPcrit / 1000.0;
}

// The single-phase fluid state of temperature T and volume v (m^3/kg),
// straight from the formulation, which takes T and density as its
// variables. False (nothing written) where v is out of the formulation's
// reach, the pressure there is not positive or the fluid is not
// mechanically stable; the caller then searches as for other pairs.
bool FluidStateAtTv(Work& w, double T, double v, int domeSide) {
  const double rho = 0.001 / v;
  if (!(rho > 0 && rho <= 1.9) || !(T >= 273.15)) return false;
  double P, dPd;
  hgk::PressureAt(T, rho, P, dPd);
  if (!(P > 0) || !(dPd > 0) || !std::isfinite(P) || NearCriticalDome(T, P)) return false;
  SinglePhaseState st;
  w.P = hgk::SteamStateTRho(T, rho, st);
  st.code = FluidPhaseCode(T, P, domeSide);
  TakeSinglePhase(w, st, 6);
  return true;
}

// Safeguarded secant iteration shared by all root finders. F(X) may move X
// (the saturated-vapour retry of (s, v)). Each step halves back toward the
// previous point while |F| grows, with at most maxEvals evaluations per step.
// Stops when |F| < tol, after step 21, or when an error is set.
struct SecantResult {
  double X = 0, F = 0;
  int n = 0;
  bool converged = false;  // |F| < tol with no error set
};

// With fine > 0, a point within tol is taken a step or two further while
// its residual is above fine (the secant then gains several digits a
// step); a step that falls back beyond tol returns to that point.
template <class Fn>
SecantResult Secant(Fn&& F, double x0, double x1, int maxEvals, double tol,
                    double (*afterStep)(double X, double Xprev, int n) = nullptr,
                    double fine = 0) {
  SecantResult r;
  double Xprev = x0;
  double Fprev = F(Xprev);
  double X = x1;
  double Fv = F(X);
  double Xpos = 0, Fpos = 0, Xneg = 0, Fneg = 0;
  bool flag = false;
  int n = 0, extra = 0;
  double within = 0;  // the last point within tol while polishing
  for (;;) {
    ++n;
    NextSecantEstimate(n, X, Fv, Xprev, Fprev, Xpos, Fpos, Xneg, Fneg, flag);
    if (afterStep) X = afterStep(X, Xprev, n);
    Fv = F(X);
    int evals = 1;
    while (std::fabs(Fv) > std::fabs(Fprev) && evals < maxEvals && ErrorState <= 0) {
      X = Xprev + (X - Xprev) / 2;
      Fv = F(X);
      ++evals;
    }
    if (ErrorState > 0) break;
    if (extra > 0 && !(std::fabs(Fv) < tol)) {
      X = within;
      Fv = F(X);
      break;
    }
    if (std::fabs(Fv) < tol && fine > 0 && std::fabs(Fv) >= fine && extra < 2 && n <= 20) {
      ++extra;
      within = X;
      continue;
    }
    if (std::fabs(Fv) < tol || n > 20) break;
  }
  r.X = X;
  r.F = Fv;
  r.n = n;
  r.converged = ErrorState <= 0 && std::fabs(Fv) < tol;
  return r;
}

// ---------------------------------------------------------------------------
// T family: (T, h), (T, u), (T, s), (T, v); y in SI on a mass basis.
void SolveT(Work& w, double T, int code, double y) {
  w.T = T;
  w.At(code) = y;
  double P0;
  if (T > kSteamTcrit) {
    if (code == 6 && FluidStateAtTv(w, T, y, 100)) return;
    P0 = 500;
  } else {
    const SatState ss = hgk::SatStateAtT(T);
    w.P = ss.P;
    if (code == 6 && ErrorState > 0) return;
    const double yf = SatValue(ss, code, false), yg = SatValue(ss, code, true);
    // An h, u or s carried from an end at full precision is taken as that
    // end: it may differ from it by a rounding (a state at quality 1 has
    // y_f + (y_g - y_f), and u from it h - P v), and the single-phase search
    // beyond it cannot close on a root at the dome itself. The window is a
    // rounding only: along an isotherm a liquid's s and u, and a
    // low-pressure vapour's h and u, hardly move with P, and a margin of
    // 1e-8 of y there takes a liquid 1 % above the saturation pressure, or a
    // vapour 3e-5 below it, for the end.
    const double mf = code == 6 ? 0 : 1e-12 * std::fabs(yf), mg = code == 6 ? 0 : 1e-12 * std::fabs(yg);
    if (yf - mf <= y && y <= yg + mg) {
      // At the critical temperature the two ends meet: quality 0.
      const double x = QuotientOr(y - yf, yg - yf, 0.0);
      FillByQuality(w, ss, std::clamp(x, 0.0, 1.0), code);
      return;
    }
    if (code == 6 && FluidStateAtTv(w, T, y, y < yf ? -100 : 100)) return;
    // Below the saturated-liquid value the state is a compressed liquid. For
    // h this happens only where h falls with pressure along the isotherm
    // (from about 500 K up to the critical point); where it rises, no
    // liquid state has such an h and the search below finds none.
    P0 = y > yg ? 0.9 * ss.P : 5 * ss.P;
  }
  auto F = [&](double& P) {
    SinglePhaseState st;
    st.v = w.v;
    hgk::SteamStateTP(T, P, st);
    TakeSinglePhase(w, st, code);
    return y - StateValue(st, code);
  };
  const SecantResult r = Secant(F, P0, 1.01 * P0, 20, kTol);
  if (r.converged) {
    w.P = r.X;
  } else {
    SetError(kMsgNoConvergence);
  }
}

// P family: (P, h), (P, u), (P, s), (P, v).
void SolveP(Work& w, double P, int code, double y) {
  if (code == 3) ClearError();
  w.P = P;
  w.At(code) = y;
  double T0;
  SatState ss;
  double Tsat = 0;
  // The dome is tested up to the critical pressure: above 22050 kPa a
  // saturated state (within 0.05 K of Tc) was otherwise searched as a single
  // phase and came back as a state up to 20 mK away.
  const bool sub = P <= kSteamPcrit;
  if (!sub) {
    T0 = 400;
  } else {
    Tsat = hgk::SatTemperature(P);
    if (code == 5 && ErrorState > 0) return;
    ss = hgk::SatStateAtT(Tsat);
    if ((code == 5 || code == 6) && ErrorState > 0) return;
    const double yf = SatValue(ss, code, false), yg = SatValue(ss, code, true);
    // A value on the dew point (h_g, u_g or s_g carried at full precision
    // from a call at T) is saturated vapour: the saturation temperature of P
    // is the inverse of the vapour pressure only to its tolerance, so such a
    // value may lie a part in 1e9 above this h_g, and the secant below
    // cannot close on a root at the saturation temperature itself. The same
    // holds for u_f and s_f on the bubble line (within 0.05 K of Tc an s_f
    // so carried otherwise came back as a liquid 2 to 13 mK away).
    // Within 0.8 K of Tc the ends' volumes are fits that change fast with T,
    // and a volume carried from an end misses this one by the tolerance of
    // the saturation temperature; the formulation's own fluid of that volume
    // lies millikelvins away. Elsewhere a v_f so carried may lie a part in
    // 1e13 below this one: below about 277 K the liquid expands as it cools,
    // no liquid of P is denser than v_f, and the search for one failed; a
    // liquid within that margin lies microkelvins below the saturation
    // temperature.
    const double mv = Tsat > 646.3 ? 1e-8 : 0;
    const double lo = code == 3   ? 0.99999 * yf
                      : code == 6 ? yf * (1 - std::max(mv, 1e-9))
                                  : yf - 1e-8 * std::fabs(yf);
    const double hi = code == 6 ? yg * (1 + std::max(mv, 1e-9)) : yg + 1e-8 * std::fabs(yg);
    if (lo <= y && y <= hi) {
      w.T = Tsat;
      const double x = QuotientOr(y - yf, yg - yf, 0.0);
      FillByQuality(w, ss, std::min(1.0, code == 3 ? x : std::max(0.0, x)), code);
      return;
    }
    T0 = y > yg ? 1.1 * Tsat : 0.95 * Tsat;
  }
  if (code == 6 && y > 0) {
    // A fluid state of this volume: the temperature at which its density has
    // the pressure P, on the formulation at that density (where (T, P) is
    // ice, or the other fluid phase, it is left to the search below, which
    // knows ice).
    const int side = sub && y < ss.vf ? -100 : 100;
    const double p = P / 1000.0, rho = 0.001 / y;
    double T, Pr = 0, dPd = 0;
    const bool found =
        rho <= 1.9 && hgk::TemperatureAtDensity(p, rho, sub ? Tsat : hgk::kTSatMax, T);
    if (found) hgk::PressureAt(T, rho, Pr, dPd);
    if (found && dPd > 0 && PhaseOfTP(T, p, rho) && !NearCriticalDome(T, p)) {
      w.T = T;
      SinglePhaseState st;
      hgk::SteamStateTRho(T, rho, st);
      st.code = FluidPhaseCode(T, p, side);
      TakeSinglePhase(w, st, 6);
      return;
    }
  }
  auto F = [&](double& T) {
    SinglePhaseState st;
    st.v = w.v;
    hgk::SteamStateTP(T, P, st);
    TakeSinglePhase(w, st, code);
    return y - StateValue(st, code);
  };
  const SecantResult r = Secant(F, T0, 1.01 * T0, 20, kTol);
  bool ok = r.converged;
  // A compressed liquid at high pressure may stall a little above the
  // tolerance: accept it when close.
  if (!ok && code == 3 && r.n >= 20 && ErrorState <= 0 && w.x < 0 && std::fabs(r.F) < 1e-4)
    ok = true;
  if (ok) {
    w.T = r.X;
    return;
  }
  SetError(kMsgNoConvergence);
  if (code == 6 && sub && ErrorState == kMsgNoConvergence && y > ss.vg && std::fabs(y - ss.vg) < 1e-6) {
    // Saturated vapour within a micro-litre per kilogram of the dew volume.
    ClearError();
    w.T = Tsat;
    w.x = 1;
    w.h = ss.hg;
    w.s = ss.sg;
    w.u = w.h - w.P * w.v;
  }
}

// ---------------------------------------------------------------------------
// Saturation-line solvers (h, x), (u, x), (s, x), (v, x): a secant on T.
double InitialSatTemperature(double v, double x, bool isIce) {
  double T = 350;
  if (x > 0) {
    auto r = [&](double t) { return 1.0 - (v / x) * hgk::AuxSatPressure(t) / (4.61519887562114e-4 * t); };
    double Ta = 350, Tb = 355;
    double ra = r(Ta), rb = r(Tb);
    for (int i = 1; i <= 15 && std::fabs(rb) >= 1e-4; ++i) {
      if (rb == ra) break;
      double Tn = Tb - rb * (Tb - Ta) / (rb - ra);
      if (Tn < 273.15) Tn = 273.15 + 0.1 * i;
      if (Tn > kTcTop) Tn = kTcTop - 0.1 * i;
      Ta = Tb;
      ra = rb;
      Tb = Tn;
      rb = r(Tb);
    }
    T = Tb;
  }
  if (isIce) T = 250;
  return T;
}

// h and u along the liquid-vapour line at a fixed quality rise from the
// triple point and, near x = 1, fall again towards the critical point, so a
// value can have two saturation temperatures. The line is scanned upward from
// the triple point and the lowest temperature where F changes sign is closed
// in by regula falsi (Illinois), so the answer does not depend on where an
// open secant happens to wander. False when no sign change is seen.
template <class Fn>
bool BracketedSatRoot(Fn&& F, SecantResult& r) {
  constexpr double kLo = kTriple;
  constexpr int kSteps = 24;
  double a = kLo, Fa = F(a);
  if (ErrorState > 0) {
    ClearError();
    return false;
  }
  if (Fa == 0) {
    r.X = a, r.F = 0, r.converged = true;
    return true;
  }
  double b = a, Fb = Fa;
  bool found = false;
  // At 646.3 K the ends switch from the formulation's equilibrium to the
  // fits and the line steps (h_g by some 4 kJ/kg): the last interval is
  // split there, and a value met at that point (carried from the end just
  // below the step) is its root, which a bracket across the step would
  // close on only from the far side.
  constexpr double kStep = 646.3;
  for (int i = 1; i <= kSteps && !found; ++i) {
    const bool last = i == kSteps;
    b = last ? kTcTop : kLo + (kTcTop - kLo) * i / kSteps;
    if (last && a < kStep) {
      Fb = F(b = kStep);
      if (ErrorState > 0) {
        ClearError();
        return false;
      }
      if (std::fabs(Fb) < kTol) {
        r.X = kStep, r.F = Fb, r.converged = true;
        return true;
      }
      if ((Fa < 0) != (Fb < 0)) {
        found = true;
        break;
      }
      a = b, Fa = Fb, b = kTcTop;
    }
    Fb = F(b);
    if (ErrorState > 0) {
      ClearError();
      return false;
    }
    if ((Fa < 0) != (Fb < 0) || Fb == 0) {
      found = true;
    } else {
      a = b, Fa = Fb;
    }
  }
  if (!found) return false;
  int side = 0;
  double X = b, Fv = Fb;
  for (int n = 1; n <= 100 && std::fabs(Fv) >= kTol && b - a > 1e-12 * b; ++n) {
    X = (a * Fb - b * Fa) / (Fb - Fa);
    if (!(X > a && X < b)) X = (a + b) / 2;
    Fv = F(X);
    if (ErrorState > 0) return false;
    r.n = n;
    IllinoisStep(X, Fv, a, Fa, b, Fb, side);
  }
  // The last evaluation was at X: it is the state the caller fills in.
  r.X = X;
  r.F = Fv;
  r.converged = ErrorState <= 0 && std::fabs(Fv) < kTol;
  return r.converged;
}

void SolveX(Work& w, int code, double y, double x) {
  w.At(code) = y;
  if (x < 0 || x > 1) {
    SetError(kMsgQualityRange);
    return;
  }
  SatState last;
  auto F = [&](double& T) {
    if (code == 5 && ErrorState > 0) ClearError();
    last = hgk::SatStateAtT(T);
    const double yf = SatValue(last, code, false), yg = SatValue(last, code, true);
    // A volume's residual is relative (times 1e3, to the tolerance of the
    // others): a liquid's v is a thousandth of a m^3/kg, and 1e-7 of it
    // absolute left T tens of millikelvins off.
    const double r = y - (yf + x * (yg - yf));
    return code == 6 && y > 0 ? 1e3 * r / y : r;
  };
  auto openSecant = [&]() {
    return code == 3 ? Secant(F, 500, 505, 20, kTol,
                              [](double T, double Tp, int n) {
                                if (T < 100) return Tp / 2;
                                if (T > kTcTop) return Tp + (kTcTop - Tp) / (n + 1);
                                return T;
                              })
                     : Secant(F, 500, 505, 20, kTol,
                              [](double T, double, int) { return T > kTcTop ? kTcTop : T; });
  };
  // The open secant is cheap and mostly lands on the rising part of the
  // line, below the maximum of h or u, where the root is the lowest one
  // above the triple point: F (the value asked minus the line's) is then
  // larger a little below the root. Elsewhere (the falling part near the
  // critical point, vapour over ice, no convergence) the line is scanned.
  auto onRisingPart = [&](const SecantResult& s) {
    if (!s.converged || ErrorState > 0 || !(s.X >= kTriple && s.X < kTcTop)) return false;
    // h and u of every quality rise from the triple point to at least 505 K
    // (the maxima: h_g near 507 K, u_g near 509 K, higher for x < 1).
    if (s.X <= 500) return true;
    const SatState atRoot = last;
    double below = s.X * (1 - 1e-4);
    const double Fbelow = F(below);
    last = atRoot;
    return ErrorState <= 0 && Fbelow > std::fabs(s.F);
  };
  SecantResult r;
  bool found = false;
  if ((code == 3 || code == 4) && !w.isIce) {
    {
      const HeldWarnings trials;
      const SavedErrorState before;
      r = openSecant();
      found = onRisingPart(r);
      if (!found) before.Restore();
    }
    if (!found) found = BracketedSatRoot(F, r);
  }
  if (found) {
    // on the liquid-vapour line
  } else switch (code) {
    case 3:
    case 4:
      r = openSecant();
      break;
    case 5: {
      // The start pair leans toward the side with the smaller residual. An
      // error in the start points or the first evaluation after a step ends
      // the solve with that error.
      double Ta = 500;
      double Fa = F(Ta);
      if (ErrorState > 0) return;
      double Tb = 505;
      double Fb = F(Tb);
      if (ErrorState > 0) return;
      if (std::fabs(Fb) > std::fabs(Fa)) Tb = 495;
      double Xprev = Ta, Fprev = Fa, X = Tb;
      double Fv = F(X);
      if (ErrorState > 0) return;
      double Xpos = 0, Fpos = 0, Xneg = 0, Fneg = 0;
      bool flag = false;
      int n = 0;
      for (;;) {
        ++n;
        NextSecantEstimate(n, X, Fv, Xprev, Fprev, Xpos, Fpos, Xneg, Fneg, flag);
        if (X > kTcTop) X = kTcTop;
        // s_g is convex in T: from the start near 500 K a step for a vapour
        // near the triple point overshoots far below the lowest saturation
        // temperature (173 K); it goes half way there instead.
        if (X < kLowestSatT) X = (Xprev + kLowestSatT) / 2;
        Fv = F(X);
        if (ErrorState > 0) return;
        int evals = 1;
        while (std::fabs(Fv) > std::fabs(Fprev) && evals < 20) {
          X = Xprev + (X - Xprev) / 2;
          Fv = F(X);
          ++evals;
        }
        if (std::fabs(Fv) < kTol || n > 20 || ErrorState > 0) break;
      }
      r.X = X;
      r.F = Fv;
      r.n = n;
      r.converged = ErrorState <= 0 && std::fabs(Fv) < kTol;
      break;
    }
    default: {
      const double T0 = InitialSatTemperature(y, x, w.isIce);
      double T1 = 1.01 * T0;
      if (T1 > kTcTop) T1 = 647.133;
      r = Secant(F, T0, T1, 10, kTol, [](double T, double, int n) {
        return T > kTcTop ? kTcTop - 0.001 / n : T;
      });
      break;
    }
  }
  const bool ok = r.converged && (code == 3 || code == 5 ? r.X < kTcTop : r.X <= kTcTop);
  if (!ok) {
    ErrorState = kMsgNoConvergence;
    return;
  }
  if (code != 6) ClearError();
  w.T = r.X;
  w.P = last.P;
  FillByQuality(w, last, x, code);
}

// After (y, x) failed: error kMsgNoSaturatedState when no saturated state of
// quality x between the triple and the critical point has the value y (SI,
// mass basis); false, with the error as it was, when one has.
bool RefuseBeyondSatLine(int code, double y, double x, bool molar) {
  const int failed = ErrorState;
  ErrorState = 0;
  const SatLineRange range = RangeAlongSatLine(
      [&](double T) {
        const SatState ss = hgk::SatStateAtT(T);
        const bool bad = ErrorState > 0;
        ErrorState = 0;
        const double yf = SatValue(ss, code, false), yg = SatValue(ss, code, true);
        return bad ? std::nan("") : yf + x * (yg - yf);
      },
      kTriple, kTcTop);
  const double margin = 1e-9 * (1.0 + std::fabs(y));
  if (!range.ok || (y <= range.hi + margin && y >= range.lo - margin)) {
    ErrorState = failed;
    return false;
  }
  RefuseBeyondSatLine(code, y, x, range,
                      [&](int c, double si) {
                        if (molar && c >= 3 && c <= 6) si *= kSteamMolarMass;
                        ConvertFromSI(c, si);
                        return si;
                      },
                      "");
  return true;
}

// ---------------------------------------------------------------------------
// Two-phase states of a given pair of h, u, s and v, searched along the
// liquid-vapour line in T. Between 646.3 K and the top of the dome the ends
// come from the auxiliary vapour-pressure curve and fits, not from the
// formulation's phase equilibrium: h_g - h_f is not exactly T (s_g - s_f)
// there, the fitted volumes are not those of the formulation at the
// auxiliary pressure, and the two-phase lines of neighbouring temperatures
// cross. A pair of values may lie on two lines a few millikelvins apart,
// and the search on P, which meets the lines by their pressure (and meets a
// single-phase state of the formulation just beyond an end), may miss both.
// Here the line is scanned in T with the quality eliminated,
//   R(T) = (z - z_f)(y_g - y_f) - (y - y_f)(z_g - z_f),
// with z the entropy or the volume (z_g > z_f and y_g > y_f below the top, so
// R has the sign of the residual in z at the quality that y gives), and, for
// a value carried from an end, z - z_f and z - z_g, whose roots give the
// temperature of that end directly (s_f and v_f rise with T up to the top,
// s_g and v_g fall).
struct DomeRoot {
  double T = 0, x = 0;
  bool atEnd = false;
  double endMiss = 0;  // |y - y_end| relative to |y| for an end root
};

// y of code codeY (h, u or s) and z of code codeZ (s or v, after codeY). The
// scan starts at Tlo (from 510 K up to the band); with endsOnly only the ends
// are sought, whose z are monotonic in T, on a coarser grid.
std::vector<DomeRoot> DomeStatesOfPair(int codeY, double y, int codeZ, double z, double Tlo,
                                       bool endsOnly) {
  std::vector<DomeRoot> roots;
  // Coarse below the fitted band, where the ends are in equilibrium and the
  // lines do not cross; fine within it, where roots lie millikelvins apart.
  constexpr double kBand = 646.3, kCoarse = 2.0;
  const double kFine = endsOnly ? 0.05 : 0.002;
  std::vector<double> grid;
  Tlo = std::clamp(Tlo, 510.0, kBand);
  const int nCoarse = static_cast<int>(std::ceil((kBand - Tlo) / kCoarse));
  for (int i = 0; i < nCoarse; ++i) grid.push_back(Tlo + (kBand - Tlo) * i / nCoarse);
  const int nFine = static_cast<int>(std::ceil((kTcTop - kBand) / kFine));
  for (int i = 0; i <= nFine; ++i) grid.push_back(kBand + (kTcTop - kBand) * i / nFine);

  struct Vals {
    bool ok = false;
    double r[3] = {0, 0, 0};
  };
  auto eval = [&](double T, SatState& ss) {
    Vals v;
    ss = hgk::SatStateAtT(T);
    if (ErrorState > 0) {
      ClearError();
      return v;
    }
    const double yf = SatValue(ss, codeY, false), yg = SatValue(ss, codeY, true);
    const double zf = SatValue(ss, codeZ, false), zg = SatValue(ss, codeZ, true);
    v.r[0] = (z - zf) * (yg - yf) - (y - yf) * (zg - zf);
    v.r[1] = z - zf;
    v.r[2] = z - zg;
    v.ok = true;
    return v;
  };
  SatState ss;
  // Above about 510 K s_f, h_f, u_f and v_f rise with T up to the top of the
  // dome and s_g, h_g, u_g and v_g fall, so a two-phase state at or above Tlo
  // has both values between the ends at Tlo: values outside them have no
  // root to scan for.
  if (const Vals v = eval(Tlo, ss); v.ok) {
    const double ym = 1e-7 * (std::fabs(y) + 1), zm = 1e-7 * (std::fabs(z) + 1);
    if (z < SatValue(ss, codeZ, false) - zm || z > SatValue(ss, codeZ, true) + zm ||
        y < SatValue(ss, codeY, false) - ym || y > SatValue(ss, codeY, true) + ym)
      return roots;
  }
  std::vector<Vals> at(grid.size());
  for (size_t i = 0; i < grid.size(); ++i) at[i] = eval(grid[i], ss);

  for (int k = endsOnly ? 1 : 0; k < 3; ++k) {
    for (size_t i = 0; i + 1 < grid.size(); ++i) {
      if (!at[i].ok || !at[i + 1].ok) continue;
      double a = grid[i], b = grid[i + 1], Fa = at[i].r[k], Fb = at[i + 1].r[k];
      if (Fa == 0 && i > 0) continue;  // counted as the end of the previous interval
      if ((Fa < 0) == (Fb < 0) && Fa != 0 && Fb != 0) continue;
      // Regula falsi (Illinois) to the resolution of T.
      double X = Fa == 0 ? a : b, Fx = Fa == 0 ? 0 : Fb;
      int side = 0;
      bool failed = false;
      for (int n = 0; n < 200 && Fx != 0 && b - a > 4e-15 * b; ++n) {
        X = (a * Fb - b * Fa) / (Fb - Fa);
        if (!(X > a && X < b)) X = (a + b) / 2;
        const Vals v = eval(X, ss);
        if (!v.ok) {
          failed = true;
          break;
        }
        Fx = v.r[k];
        IllinoisStep(X, Fx, a, Fa, b, Fb, side);
      }
      if (failed || !eval(X, ss).ok) continue;
      const double yf = SatValue(ss, codeY, false), yg = SatValue(ss, codeY, true);
      DomeRoot d;
      d.T = X;
      if (k == 0) {
        d.x = (y - yf) / (yg - yf);
        if (!(d.x >= -1e-9 && d.x <= 1 + 1e-9)) continue;
        d.x = std::clamp(d.x, 0.0, 1.0);
      } else {
        d.atEnd = true;
        d.x = k == 1 ? 0.0 : 1.0;
        d.endMiss = std::fabs(y - (k == 1 ? yf : yg)) / std::max(std::fabs(y), 1.0);
        // An end fits when y agrees with it to a rounding of the value.
        if (!(d.endMiss <= 1e-7)) continue;
      }
      roots.push_back(d);
    }
  }
  return roots;
}

// ---------------------------------------------------------------------------
// A pair carried from the saturated liquid: the temperature whose h_f (u_f or
// s_f) is y, where z (s or v) is that end's to a rounding. h_f, u_f and s_f
// rise along the whole line, so the temperature is a regula falsi away; v_f,
// which has a minimum near 277 K, is only checked. Near the triple point the
// search on P cannot close on such a pair: the entropy and the volume of a
// liquid of given h hardly move with P, and below 277 K a liquid of given v
// has two temperatures, the warmer one a vapour at the pressures there.
bool SaturatedLiquidOfPair(int codeY, double y, int codeZ, double z, double& T, SatState& ss) {
  auto F = [&](double t) {
    ss = hgk::SatStateAtT(t);
    return ErrorState > 0 ? std::nan("") : SatValue(ss, codeY, false) - y;
  };
  double a = kTriple, b = kTcTop - 1e-3;
  double Fa = F(a), Fb = F(b);
  if (!(Fa <= 0 && Fb >= 0)) return false;
  int side = 0;
  T = Fa == 0 ? a : b;
  double Fv = Fa == 0 ? 0 : Fb;
  for (int n = 0; n < 100 && Fv != 0 && b - a > 1e-13 * b; ++n) {
    T = (a * Fb - b * Fa) / (Fb - Fa);
    if (!(T > a && T < b)) T = (a + b) / 2;
    Fv = F(T);
    if (std::isnan(Fv)) return false;
    IllinoisStep(T, Fv, a, Fa, b, Fb, side);
  }
  F(T);
  // (Within what a rounding of T moves y: h_f and u_f near the triple point
  // are tens of J/kg.)
  const double scale = codeY == 5 ? 1e3 : 1e6;
  if (ErrorState > 0 || !(std::fabs(Fv) <= 1e-9 * (std::fabs(y) + scale))) return false;
  const double zf = SatValue(ss, codeZ, false);
  return codeZ == 6 ? std::fabs(z - zf) <= 1e-9 * zf : std::fabs(z - zf) <= 1e-7 * std::max(std::fabs(z), 1.0);
}

// ---------------------------------------------------------------------------
// Pairs without T or P: a secant on P over a P-family solve.
void SolveNested(Work& w, int codeA, double ya, int codeB, double yb) {
  // The sub-solve takes the volume when one is given, else the enthalpy or
  // energy; the residual is on the other property.
  int subCode, resCode;
  double subY, resY;
  if (codeB == 6) {
    subCode = 6, subY = yb, resCode = codeA, resY = ya;
  } else {
    subCode = codeA, subY = ya, resCode = codeB, resY = yb;
  }
  const int maxEvals = subCode == 6 ? 10 : 20;
  auto F = [&](double& P) {
    SolveP(w, P, subCode, subY);
    if (resCode == 5 && subCode == 6 && ErrorState == kMsgNoConvergence) {
      // No single-phase state of this volume at P: retry on the dew line.
      ClearError();
      Work wx = w;
      SolveX(wx, 6, subY, 1.0);
      if (ErrorState <= 0) {
        P = wx.P;
        SolveP(w, P, 6, subY);
      }
    }
    return resY - w.At(resCode);
  };
  // A vapour of a large volume (near the triple point) would be thousands of
  // kelvins hot at 100 kPa, beyond the formulation: the search then starts
  // at the pressure of that volume at about 600 K.
  const double P0 = subCode == 6 && subY > 0 ? std::min(100.0, 4.615e-1 * 600 / subY) : 100.0;
  // Near the critical point the entropy at constant h hardly moves with P
  // (ds/dP = -v/T): a residual of 1e-7 there leaves P some ten pascals and
  // T tens of microkelvins off, so the root is polished a little further.
  SecantResult r = Secant(F, P0, 1.05 * P0, maxEvals, kTol,
                          [](double P, double, int) { return P < 0.001 ? 0.001 : P; }, 1e-10);
  bool ok = r.converged && r.n <= 20;
  if (!ok && subCode == 6 && resCode != 5 && ErrorState <= 0 &&
      std::fabs(r.F) < 5e-5 * std::fabs(resY))
    ok = true;
  // Where the search on P fails, or answers within the band where the
  // dome's ends are fitted, the liquid-vapour line is scanned in T. A root at
  // an end that the values match to a rounding (a saturated state carried
  // from a call at T) is taken first; a failed search takes the lowest
  // two-phase root; an answer of the search on P stands otherwise.
  if (!ok || (w.T > 646.3 && w.T <= hgk::kTSatMax)) {
    const SavedErrorState before;
    ClearError();
    // y is h, u or s; z, the other, is s or v.
    const bool zGiven = subCode == 6;
    const int codeY = zGiven ? resCode : subCode, codeZ = zGiven ? 6 : resCode;
    const double y = zGiven ? resY : subY, z = zGiven ? subY : resY;
    // After an answer in the band only an end near it is sought.
    const std::vector<DomeRoot> roots = DomeStatesOfPair(codeY, y, codeZ, z, ok ? 644.0 : 640.0, ok);
    const DomeRoot* pick = nullptr;
    for (const DomeRoot& d : roots)
      if (d.atEnd && (!pick || d.endMiss < pick->endMiss)) pick = &d;
    if (!pick && !ok)
      for (const DomeRoot& d : roots)
        if (!pick || d.T < pick->T) pick = &d;
    bool taken = false;
    if (pick) {
      const SatState ss = hgk::SatStateAtT(pick->T);
      if (ErrorState <= 0) {
        w.T = pick->T;
        w.P = ss.P;
        w.At(codeY) = y;
        FillByQuality(w, ss, pick->x, codeY);
        w.At(codeZ) = z;
        // u = h - P v holds with the given volume.
        if (codeZ == 6 && codeY == 4) w.h = w.u + w.P * w.v;
        if (codeZ == 6 && codeY != 4) w.u = w.h - w.P * w.v;
        taken = ok = true;
      }
    }
    if (taken) {
      ClearError();
    } else {
      before.Restore();
    }
  }
  if (!ok && codeA >= 3 && codeA <= 5 && codeB > codeA && codeB <= 6) {
    const SavedErrorState before;
    ClearError();
    double T;
    SatState ss;
    if (SaturatedLiquidOfPair(codeA, ya, codeB, yb, T, ss)) {
      w.T = T;
      w.P = ss.P;
      w.At(codeA) = ya;
      FillByQuality(w, ss, 0, codeA);
      w.At(codeB) = yb;
      if (codeB == 6 && codeA == 4) w.h = w.u + w.P * w.v;
      if (codeB == 6 && codeA != 4) w.u = w.h - w.P * w.v;
      ok = true;
    } else {
      before.Restore();
    }
  }
  if (!ok) {
    SetError(kMsgNoConvergence);
    w.At(codeA) = ya;
    w.At(codeB) = yb;
  }
}

// ---------------------------------------------------------------------------
int cachedPhase[4] = {0, 0, 0, 0};
const char* const kPhaseWords[4] = {"superheated", "supercritical", "saturated", "liquid"};

int PhaseIndexOf(int k) {
  const int idx = cachedPhase[k];
  if (idx > 0) {
    const std::string& s = StringByIndex(idx);
    if (s == kPhaseWords[k]) return idx;
  }
  cachedPhase[k] = InternString(kPhaseWords[k]);
  return cachedPhase[k];
}

std::string NumberWithUnits(double si, int code, bool molar) {
  if (molar && code >= 3 && code <= 6) si *= kSteamMolarMass;
  ConvertFromSI(code, si);
  return FormatNumber(si, DecForm{DecStyle::Auto, 4}) + " " + PropertyUnitsText(code);
}

const char* const kLetters[8] = {"", "T", "P", "h", "u", "s", "v", "x"};

}  // namespace

void SteamNBSState(bool checking, bool isIce, int nIndVar, int wanted, int ind1, int ind2,
                   double x1, double x2) {
  // A message pending from before the call is kept: it wins over anything
  // this call sets, although the state is still computed and recorded.
  PriorError prior;

  if (nIndVar != 2) {
    ErrorState = ind1 == 0 ? kMsgPropIndicator : kMsgNeedsTwoInputs;
    MessageHelpContext = 129;
    prior.Restore();
    return;
  }
  if (ind1 == ind2) {
    ErrorState = kMsgIdenticalInputs;
    prior.Restore();
    return;
  }
  if (wanted == ind1 || wanted == ind2) {
    ErrorState = kMsgSameAsDependent;
    MessageHelpContext = 129;
    prior.Restore();
    return;
  }
  if (checking) {
    prior.Restore();
    return;
  }
  int A = ind1, B = ind2;
  double a = x1, b = x2;
  if (B < A) {
    std::swap(A, B);
    std::swap(a, b);
  }
  if (A < 1 || B > 7) {
    // Codes outside 1..7 name no property of water.
    ErrorState = kMsgPropIndicator;
    prior.Restore();
    return;
  }

  // The last state is taken again for the same inputs, to the rounding of a
  // value carried through the user's units: a liquid volume of 1e-3 m^3/kg
  // that differs in its seventh digit is another state, some 2 kPa away.
  SteamStateRec& rec = LastSteamState;
  auto same = [](double x, double r) { return std::fabs(x - r) <= 1e-12 * std::fabs(r); };
  if (rec.Valid < 0 && std::lround(rec.IceFlag) == (isIce ? 1 : 0) && same(a, rec.ByCode(A)) &&
      same(b, rec.ByCode(B)) &&
      !(A == 1 && B == 2 && std::fabs(rec.x) <= 1)) {
    ErrorState = prior.id();
    return;
  }

  ConvertToSI(A, a);
  ConvertToSI(B, b);
  const bool molar = UnitInfo().Specific == SpecificType::Molar;
  auto mass = [&](int code, double val) {
    return molar && code >= 3 && code <= 6 ? val / kSteamMolarMass : val;
  };

  Work w;
  w.isIce = isIce;
  const int pair = A * 10 + B;
  // A pressure of zero has no state: every route to one takes its logarithm.
  // (The caller names the fluid in placeholder 3.)
  const bool zeroPressure = (A == 2 && a == 0) || (B == 2 && b == 0);
  if (zeroPressure) {
    SetPlaceholder(1, "P > 0 " + PropertyUnitsText(Qty::Pressure));
    SetPlaceholder(3, "");
    SetError(kMsgPressureRange);
  } else switch (pair) {
    case 12: {
      double T = a;
      const double P = b;
      if (std::fabs(T - 273.15) < 1e-6) T = isIce ? 273.149999 : 273.150001;
      w.T = T;
      w.P = P;
      if (T < kSteamTcrit) {
        double rl = 0, rv = 0;
        const double Psat = 1000.0 * hgk::SatPressureAtT(T, rl, rv);
        if (std::fabs(P - Psat) / Psat < 1e-6) {
          SetPlaceholder(1, NumberWithUnits(P, 2, false));
          SetPlaceholder(2, NumberWithUnits(T, 1, false));
          SetError(kMsgSaturatedTP);
          break;
        }
      }
      if (P < 0) {
        SetError(kMsgNegativePressure);
        break;
      }
      SinglePhaseState st;
      hgk::SteamStateTP(T, P, st);
      TakeSinglePhase(w, st, 0);
      break;
    }
    case 13: case 14: case 15: case 16:
      SolveT(w, a, B, mass(B, b));
      break;
    case 17: {
      double T = a;
      const double x = b;
      if (T > 647.134001) {
        SetError(kMsgAboveCritical);
        break;
      }
      const bool adjusted = std::fabs(T - 273.15) < 1e-6;
      if (adjusted) T = isIce ? 273.149999 : 273.150001;
      if (x < 0 || x > 1) {
        SetError(kMsgQualityRange);
        break;
      }
      const SatState ss = hgk::SatStateAtT(T);
      w.T = T;
      w.P = ss.P;
      FillByQuality(w, ss, x, 0);
      if (adjusted) w.T = 273.15;
      break;
    }
    case 23: case 24: case 25: case 26:
      SolveP(w, a, B, mass(B, b));
      break;
    case 27: {
      const double P = a, x = b;
      if (P > kSteamPcrit) {
        SetError(kMsgAboveCritical);
      } else if (x < 0 || x > 1) {
        SetError(kMsgQualityRange);
      } else {
        double T = hgk::SatTemperature(P);
        if (ErrorState == kMsgAboveCritical) {
          T = kSteamTcrit;
          ClearError();
        }
        if (ErrorState <= 0) {
          const SatState ss = hgk::SatStateAtT(T);
          w.T = T;
          w.P = P;
          FillByQuality(w, ss, x, 0);
        }
      }
      if (ErrorState > 0) {
        w.x = 0;
        w.T = w.h = w.s = w.v = w.u = -999;
      }
      break;
    }
    case 34:
      SetError(kMsgEnergyInputs);
      break;
    case 35: case 45: case 36: case 46: case 56:
      SolveNested(w, A, mass(A, a), B, mass(B, b));
      break;
    case 37: case 47: case 57: case 67:
      SolveX(w, A, mass(A, a), b);
      if (ErrorState > 0 && ErrorState != kMsgQualityRange && !isIce)
        RefuseBeyondSatLine(A, mass(A, a), b, molar);
      break;
    default:
      break;
  }

  if (ErrorState > 0) {
    if (ErrorState == kMsgNoConvergence && pair != 34) {
      SetPlaceholder(1, kLetters[A]);
      SetPlaceholder(2, NumberWithUnits(mass(A, a), A, molar));
      SetPlaceholder(3, kLetters[B]);
      // A quality has no unit.
      SetPlaceholder(4, B == 7 ? FormatNumber(b, DecForm{DecStyle::Auto, 4})
                               : NumberWithUnits(mass(B, b), B, molar));
      ErrorState = kMsgNoConvergenceWithInputs;
    }
    rec.T = rec.P = rec.h = rec.u = rec.s = rec.v = rec.x = 999;
    rec.Spare1 = rec.Spare2 = rec.Valid = rec.IceFlag = 999;
    prior.Restore();
    return;
  }

  int phase = 0;
  if (w.P > kSteamPcrit && w.T > kSteamTcrit) phase = 1;
  if (w.x < 100) phase = 2;
  if (w.x < 0) phase = 3;
  rec.PhaseIndex = PhaseIndexOf(phase);
  ConvertFromSI(Qty::Temperature, w.T);
  ConvertFromSI(Qty::Pressure, w.P);
  ConvertFromSI(Qty::Enthalpy, w.h);
  ConvertFromSI(Qty::InternalEnergy, w.u);
  ConvertFromSI(Qty::Entropy, w.s);
  ConvertFromSI(Qty::SpecificVolume, w.v);
  if (molar) {
    w.h *= kSteamMolarMass;
    w.u *= kSteamMolarMass;
    w.s *= kSteamMolarMass;
    w.v *= kSteamMolarMass;
  }
  rec.T = w.T;
  rec.P = w.P;
  rec.h = w.h;
  rec.u = w.u;
  rec.s = w.s;
  rec.v = w.v;
  rec.x = w.x;
  rec.Valid = -1;
  rec.IceFlag = isIce ? 1 : 0;
  prior.Restore();
}

}  // namespace zor
