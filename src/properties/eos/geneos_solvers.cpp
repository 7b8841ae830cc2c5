// The state of a GenEOS fluid from two independent properties, the state at
// temperature and density, and the saturation helpers TSat and Improve_rho.
//
// Below the critical temperature the two-phase region comes from the fluid's
// saturation ancillaries: the saturated end states at T are the states at the
// ancillary densities, a two-phase state is their linear mixture in quality.
// Single-phase solves use the analytic derivatives of one Helmholtz
// evaluation: Newton in density for (T, P), Newton in temperature around it
// for (P, h), (P, u), (P, s), each kept inside a bracket; the pairs whose
// residual crosses the dome use Brent's method on a bracket.
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <optional>
#include <tuple>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "core/arith.h"
#include "core/errors.h"
#include "core/numformat.h"
#include "core/options.h"
#include "core/substances.h"
#include "core/unitconv.h"
#include "properties/eos/geneos_internal.h"
#include "properties/eos/safe_quotient.h"
#include "properties/eos/sat_line_range.h"

namespace zor {

namespace {
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Highest reduced density a state search visits.
constexpr double kMaxDelta = 6.0;
// Lowest given temperature solved, as a fraction of the lowest temperature
// of the fluid's range (its triple point or correlation limit).
constexpr double kReachFloor = 0.8;

double Prop(const GenEOSState& s, int code) {
  switch (code) {
    case 3: return s.h;
    case 4: return s.u;
    case 5: return s.s;
    case 6: return s.v;
    default: return s.P;
  }
}
double SatProp(const SatEnds& e, int code, bool vapour) {
  switch (code) {
    case 3: return vapour ? e.hg : e.hf;
    case 4: return vapour ? e.ug : e.uf;
    case 5: return vapour ? e.sg : e.sf;
    default: return vapour ? e.vg : e.vf;
  }
}
// Brent on [a, b]; when the ends do not bracket a root, the first sign
// change found by scanning n sub-intervals (logarithmic in T) is used. Where
// no sign change is seen, a point `edge` (the triple point, where a state on
// the saturated-liquid line can be a root that touches zero without
// crossing it, as water's does) is the root when its residual is within ftol.
template <class Fn>
bool BracketAndSolve(Fn&& f, double a, double b, int n, double xtol, double ftol, double& root,
                     int& passes, bool geometric = true, double edge = kNaN) {
  auto AtEdge = [&]() {
    if (!(edge >= a && edge <= b)) return false;
    const int keep = ErrorState;
    const double fe = f(edge);
    if (std::fabs(fe) <= ftol) {
      root = edge;
      return true;
    }
    ErrorState = keep;
    return false;
  };
  double fa = f(a), fb = f(b);
  if (std::isnan(fa) || std::isnan(fb)) return false;
  if (fa * fb > 0) {
    const double r = geometric ? std::pow(b / a, 1.0 / n) : (b - a) / n;
    double x0 = a, f0 = fa;
    bool found = false;
    for (int i = 1; i <= n; ++i) {
      const double x1 = i == n ? b : (geometric ? x0 * r : a + i * r);
      const double f1 = f(x1);
      if (std::isnan(f1)) return AtEdge();
      if (f0 * f1 <= 0) { a = x0; fa = f0; b = x1; fb = f1; found = true; break; }
      x0 = x1; f0 = f1;
    }
    if (!found) return AtEdge();
  }
  return BrentSolve(f, a, b, fa, fb, xtol, ftol, 200, root, passes);
}

// Newton inside the bracket [a, b], whose ends' residuals have opposite
// signs (fa that of a): fn(x, slope) gives the residual at x and its slope
// there. A step that leaves the bracket (or an unusable slope) bisects it.
// Done when a step or the bracket is within xtol.
template <class Fn>
bool BracketedNewton(Fn&& fn, double a, double b, double fa, double fb, double xtol,
                     int maxPass, double& root) {
  double x = a - QuotientOr(fa * (b - a), fb - fa, a - 0.5 * (a + b));
  if (!(x > a && x < b)) x = 0.5 * (a + b);
  for (int it = 0; it < maxPass; ++it) {
    double slope = kNaN;
    const double fx = fn(x, slope);
    if (std::isnan(fx)) return false;
    if (fx == 0) { root = x; return true; }
    if ((fx < 0) == (fa < 0)) { a = x; fa = fx; } else { b = x; }
    double xn = x - QuotientOr(fx, slope, x - 0.5 * (a + b));
    if (!(xn > a && xn < b)) xn = 0.5 * (a + b);
    if (std::fabs(xn - x) <= xtol || b - a <= xtol) { root = xn; return true; }
    x = xn;
  }
  return false;
}

// Lowest temperature of the fluid's range: its triple point or the lower
// limit of its correlation, whichever is lower (0.2 Tc when neither is set).
double LowestTemperature(const GenEOS& F) {
  double lo = F.TCorrMin > 0 ? F.TCorrMin : 0;
  if (F.Tf > 0 && (lo <= 0 || F.Tf < lo)) lo = F.Tf;
  if (lo <= 0) lo = 0.2 * F.TCC;
  return lo;
}

// Whether T lies within two near-critical bands below Tc (defined below).
bool NearCriticalT(GenEOS& F, double T);

// How far the saturated ends at T, spread apart by `spread` in a property,
// may stand from those of a call at a temperature a relative 1e-10 away: the
// saturation temperature of a pressure is the ancillary's inverse to
// rounding, and near Tc the ends from the equation's equilibrium carry
// rounding of their own, both amplified there, where the ends move as a
// power of Tc - T (that of the spread below 1). A saturated value carried
// from a call at T that far outside the ends is that end. (No wider: near Tc
// the isotherms are so flat that a single-phase state 1e-4 beside an end in
// density has nearly the P and h of the end a fraction of a millikelvin
// away, and a window ten times this one takes it for the end.)
double EndsWindow(const GenEOS& F, double T, double spread) {
  const double dT = 1e-10 * T;
  return std::fabs(spread) * dT / std::max(F.TCC - T, dT);
}

double Tol(int code, double target) {
  return code == 5 ? 1e-10 * (1.0 + std::fabs(target)) : 1e-10 * (1.0 + std::fabs(target));
}

// Whether a value y of h, u or s (code 3, 4, 5; kJ/kg and kJ/(kg K)) or v
// (code 6) is the end's yEnd to a part in 1e9: of v itself, of h and u beside
// R Tc, of s beside R, so that a reference state putting h or s near zero
// does not widen the match. A genuine single-phase state beside an end
// differs by far more: a vapour a part in 1e5 below the saturation pressure
// by some 1e-6 of its h and s.
bool MatchesEnd(const GenEOS& F, int code, double y, double yEnd) {
  const double scale = code == 6 ? 0 : code == 5 ? F.Rs() : F.Rs() * F.TCC;
  return std::fabs(y - yEnd) <= 1e-9 * (std::fabs(y) + scale);
}
}  // namespace

std::string MsgNumber(double x) { return FormatNumber(x, DecForm{DecStyle::Auto, 4}); }

std::string MsgQuantity(double x, int code) {
  std::string u = PropertyUnitsText(code);
  return u.empty() ? MsgNumber(x) : MsgNumber(x) + " " + u;
}

const char* PropLetter(int code) {
  static const char* const names[] = {"?", "T", "P", "h", "u", "s", "v", "x"};
  return code >= 1 && code <= 7 ? names[code] : "?";
}

// ---------------------------------------------------------------------------
// Ancillaries

double Ancillary::Evaluate(double T) const {
  if (kind == None) return 999;
  const double theta = 1.0 - T / Tr;
  double sum = 0;
  if (theta > 0) {
    PowersOf pow(theta);
    for (size_t i = 0; i < n.size(); ++i) sum += n[i] * pow(t[i]);
  }
  switch (kind) {
    case PressureExp: return reducing * std::exp((useTauR ? Tr / T : 1.0) * sum);
    case DensityPoly: return reducing * (1.0 + sum);
    case DensityExp: return reducing * std::exp((useTauR ? Tr / T : 1.0) * sum);
    default: return 999;
  }
}

// ---------------------------------------------------------------------------
// State at temperature and density

void GenEOS::StateAt(double T, double rho, GenEOSState& st) {
  HelmholtzDerivs d;
  const double tau = TCC / T, delta = rho * VCC;
  Helmholtz(tau, delta, d);
  const double RT = Rs() * T;
  st.T = T;
  st.v = 1.0 / rho;
  st.P = rho * RT * (1.0 + delta * d.ar_d);
  st.u = RT * tau * (d.a0_t + d.ar_t);
  st.h = st.u + st.P * st.v;
  st.s = Rs() * (tau * (d.a0_t + d.ar_t) - d.a0 - d.ar);
}

namespace {
// u, h, s from the Helmholtz derivatives d at (tau, delta), with the
// pressure P of the caller.
void Energies(const GenEOS& f, double tau, double delta, const HelmholtzDerivs& d, double P,
              GenEOSState& st) {
  const double T = f.TCC / tau, v = f.VCC / delta;
  const double RT = f.Rs() * T;
  st.u = RT * tau * (d.a0_t + d.ar_t);
  st.h = P * v + st.u;
  st.s = f.Rs() * (tau * (d.a0_t + d.ar_t) - d.a0 - d.ar);
}

// False (error 217 naming T and v) below a thousandth of the critical
// temperature, where the energies are not evaluated.
bool EnergyInReach(GenEOS& f, double tau, double delta, GenEOSState& st) {
  if (tau <= 1000) return true;
  SetPlaceholder(1, "T");
  SetPlaceholder(2, MsgQuantity(FromSI(Qty::Temperature, f.TCC / tau), 1));
  SetPlaceholder(3, "v");
  SetPlaceholder(4, MsgQuantity(FromSI(Qty::SpecificVolume, f.VCC / delta), 6));
  SetError(kMsgNoConvergenceWithInputs);
  st.u = st.h = st.s = -999;
  return false;
}

// u, h, s at (tau, delta) with the pressure P of the caller; false (error 217
// naming T and v) below a thousandth of the critical temperature.
bool EnergyStep(GenEOS& f, double tau, double delta, double P, GenEOSState& st) {
  if (!EnergyInReach(f, tau, delta, st)) return false;
  HelmholtzDerivs d;
  f.Helmholtz(tau, delta, d);
  Energies(f, tau, delta, d, P, st);
  return true;
}

// The ideal part at one tau (at delta = 1: ln delta is added per state),
// shared by the two saturated ends of a temperature.
struct IdealAtTau {
  double tau = -1;
  HelmholtzDerivs d;
};

// u, h, s of a saturated end at T and reduced density delta, with the
// pressure P of the caller. For a fluid with a coefficient table: the
// residual terms the refinement of that end left (same T, same density
// rho), else one residual evaluation, and the ideal part of the
// temperature; otherwise as EnergyStep.
bool SaturatedEnergy(GenEOS& f, double T, double rho, int side, double delta, double P,
                     IdealAtTau& ideal, GenEOSState& st) {
  const double tau = f.TCC / T;
  if (!f.Equation) return EnergyStep(f, tau, delta, P, st);
  if (!EnergyInReach(f, tau, delta, st)) return false;
  const GenEOS::RefinedDensity& r = f.LastRefined(side);
  HelmholtzDerivs d;
  if (r.T == T && r.rho == rho) d = r.d;
  else f.Equation->residual.EvaluateEnergy(tau, delta, d);  // adds to the zeros of d
  if (ideal.tau != tau) {
    ideal.tau = tau;
    ideal.d = HelmholtzDerivs{};
    f.Equation->ideal.Evaluate(tau, 1.0, ideal.d);
  }
  d.a0 = ideal.d.a0 + std::log(delta);
  d.a0_t = ideal.d.a0_t;
  d.a0_tt = ideal.d.a0_tt;
  Energies(f, tau, delta, d, P, st);
  return true;
}

// Phase of a density at T < Tc judged from the estimates rf, rg of the
// saturated densities (their refinements left out) and the pressure P and
// dP/drho of the state itself: -1 liquid, +1 vapour, 0 when only the refined
// densities can tell. A refinement ends on the estimate or on a density
// whose pressure is the saturation pressure to 0.1 %, on the branch of the
// estimate, where the pressure rises with density. A state beyond the
// estimate whose pressure is further from the saturation pressure than that,
// on a rising isotherm, therefore lies beyond the refined density too; it
// must also be clear of the saturated-end windows of the phase test (a
// relative 1e-9 in v at the liquid end, 1e-9 m^3/kg at the vapour end).
int PhaseBeyondEstimates(GenEOS& f, double T, double rho, double rf, double rg, double P,
                         double dPdrho) {
  if (!(dPdrho > 0) || !std::isfinite(P)) return 0;
  const double rhoc = 1.0 / f.VCC;
  if (rho > rhoc && rho > rf) {
    const double Pf = f.SatPressure(T, 0);
    if (P > Pf * 1.002 && P - Pf > 1e-8 * rho * dPdrho) return -1;
  } else if (rho < rhoc && rho < rg) {
    const double Pg = f.SatPressure(T, 1);
    if (P < Pg * 0.998 && Pg - P > std::max(1e-8 * rho, 4e-9 * rho * rho) * dPdrho) return 1;
  }
  return 0;
}
}  // namespace

void GenEOS::StateTV(double T, double v, GenEOSState& st) {
  st.P = st.u = st.h = st.s = -999;
  const double tau = TCC / T, delta = VCC / v;
  st.T = T;
  st.v = v;
  st.x = 100;
  HelmholtzDerivs d;
  bool evaluated = false;
  auto pressure = [&] { return (1.0 + delta * d.ar_d) * Rs() * T / v; };
  if (T < TCC) {
    double rf, rg;
    int phase = 0;
    const double rho = 1.0 / v;
    const bool estimated = SaturatedDensityEstimates(T, rf, rg);
    // Near the critical point the ends come from the equilibrium, which the
    // estimates do not bound.
    const bool nearCritical = NearCriticalT(*this, T);
    const double rf0 = rf, rg0 = rg;
    if (estimated && !nearCritical && (rho > rf || rho < rg)) {
      // Estimates only, and the state beyond one of them: its own
      // evaluation may settle the phase without the refinements.
      Helmholtz(tau, delta, d);
      evaluated = true;
      const int side = rho > rf ? 0 : 1;
      if (skipped_[side].T == T) {
        const double dPdrho = Rs() * T * (1.0 + 2.0 * delta * d.ar_d + delta * delta * d.ar_dd);
        phase = PhaseBeyondEstimates(*this, T, rho, rf, rg, pressure(), dPdrho);
      } else {
        // That side's estimate is the fluid's answer (no refinement left
        // out): its end is final once kept to the vapour pressure, and the
        // state is beyond it or is decided below.
        const double end = OnVapourPressure(T, side, side ? rg : rf);
        if (side == 0 && rho > end * (1 + 2e-9)) phase = -1;
        if (side == 1 && v - 1.0 / end > 2e-9) phase = 1;
      }
    }
    if (phase == 0) {
      if (estimated) {
        rf = RefinedFromEstimate(T, 0, rf);
        rg = RefinedFromEstimate(T, 1, rg);
      }
      rf = NearCriticalDensity(T, 0, rf0, OnVapourPressure(T, 0, rf));
      rg = NearCriticalDensity(T, 1, rg0, OnVapourPressure(T, 1, rg));
      double vf = 1.0 / rf;
      const double vg = 1.0 / rg;
      if (v < vf) st.x = -100;
      else if (v <= vg) st.x = vf < vg ? (v - vf) / (vg - vf) : 1.0;
      if (std::fabs((v - vf) / vf) < 1e-9) {
        st.v = std::fabs(v);
        st.P = SatPressure(T, 0);
        EnergyStep(*this, tau, VCC / st.v, st.P, st);
        return;
      }
      if (std::fabs(v - vg) < 1e-9) {
        st.P = SatPressure(T, 1);
        EnergyStep(*this, tau, VCC / v, st.P, st);
        return;
      }
      if (vf <= v && v <= vg) {
        const double x = vf < vg ? (v - vf) / (vg - vf) : 1.0;
        st.P = SatPressure(T, x);
        vf = std::fabs(vf);
        GenEOSState a, b;
        IdealAtTau ideal;
        if (!SaturatedEnergy(*this, T, rf, 0, VCC / vf, st.P, ideal, a)) return;
        if (!SaturatedEnergy(*this, T, rg, 1, VCC / vg, st.P, ideal, b)) return;
        st.u = (1 - x) * a.u + x * b.u;
        st.s = (1 - x) * a.s + x * b.s;
        st.h = st.P * v + st.u;
        // A blend's ends stand at different pressures (bubble and dew):
        // its enthalpy mixes theirs, as that of the state of the same T and
        // quality does.
        if (isBlend)
          st.h = (1 - x) * (a.u + SatPressure(T, 0) * vf) + x * (b.u + SatPressure(T, 1) * vg);
        return;
      }
    } else {
      st.x = phase < 0 ? -100 : 100;
    }
  }
  if (!evaluated) Helmholtz(tau, delta, d);
  st.P = pressure();
  if (EnergyInReach(*this, tau, delta, st)) Energies(*this, tau, delta, d, st.P, st);
}

// ---------------------------------------------------------------------------
// Saturation helpers

namespace {
// The vapour pressure may leave PSat within kJoinZone below Tc, blending back
// to it by kPressureZone (the equation's curve is known there, as for the
// near-critical ends). PSat is compared with the equation's vapour pressure
// at kJoinPoints distances z = 1 - T/Tc evenly in ln z from kPressureZone in
// to kJoinInner. A fit keeps to its equation to some level, a few parts in
// 1e4 to a percent; over the outer part of the zone (beyond kJoinZone) it is
// seen to keep to that level. It strays near Tc where it is further off than
// that by more than kJoinAgreement (relative), or where it reaches Pc.
// (Twice the widest near-critical band of the ends, and the widest band.)
constexpr double kPressureZone = 0.04, kJoinZone = 0.02;
constexpr double kJoinInner = 1e-9, kJoinAgreement = 2e-3;
constexpr int kJoinPoints = 61;
constexpr double kWidthPerDistance = 0.5;
// A fit ends at Pc where it is within this (relative) of it at the innermost
// point; one that does not is joined to the equation's vapour pressure from
// there, with a blend this many times the distance it closes.
constexpr double kEndAgreement = 1e-7, kWidthPerDistanceAtTc = 2;
}  // namespace

double GenEOS::TSat(double P, double Q) {
  // Secant on the ancillary vapour pressure. An error set before the call
  // stays (the first error wins); only this routine's failure is added.
  // The ancillary is not followed far below the range (it overflows there):
  // a pressure below its value there ends at that floor, which the callers
  // find out of range.
  // The critical pressure is that of Tc where the fit ends at or below it:
  // a fit held at Pc over its last part below Tc is flat there, and the
  // secant would stop anywhere on that part (n-dodecane: 1.2 K below Tc). A
  // fit that ends above Pc (toluene's) keeps its own temperature of Pc,
  // unless the equation's vapour pressure takes over from it near Tc (see
  // VapourPressure), which ends at Pc.
  // The secant runs on the fit; only where its root lies within the part
  // below Tc where VapourPressure may differ from it, or it finds none, is
  // the root sought on VapourPressure (see the end).
  const double nearTc = TCC * (1 - 1e-12);
  if (P >= PCC && (PSat(nearTc, Q) <= PCC || VapourPressure(nearTc, Q) <= PCC)) return TCC;
  const double Tfloor = kReachFloor * LowestTemperature(*this);
  double T1 = 0.7 * TCC, f1 = P - PSat(T1, Q);
  double T2 = 1.01 * T1, f2 = P - PSat(T2, Q);
  // A fit held at Pc in its last part below Tc is flat there: a trial
  // temperature on that flat part for a pressure below Pc is treated as one
  // beyond Tc, so that the secant steps back to where the fit rises.
  auto resid = [&](double T) {
    if (T > TCC) return 9.99e9;
    const double Ps = PSat(T, Q);
    return P < PCC && Ps >= PCC ? 9.99e9 : P - Ps;
  };
  double T = T2;
  int counter = 0;
  for (;;) {
    ++counter;
    double step = (f2 != f1) ? (T2 - T1) * f2 / (f2 - f1) : 0.5 * (T2 - T1);
    T = T2 - step;
    if (T < Tfloor) { step = T2 - Tfloor; T = Tfloor; }
    double f = resid(T);
    for (int k = 0; k < 11 && (std::fabs(f) > std::fabs(f2) || T > TCC); ++k) {
      step /= 2;
      T = T2 - step;
      f = resid(T);
    }
    T1 = T2; f1 = f2; T2 = T; f2 = f;
    // The residual is small against the pressure, not against 1e-6 kPa
    // alone: near a triple point whose vapour pressure is below that, any
    // trial temperature would pass (tens of kelvins off). Nor is a step of a
    // millikelvin, or 1e-6 kPa near Tc: the ends at the temperature found
    // here must carry a saturated h or s taken at T (within the tolerance of
    // the state solvers, where h_f rises steeply just below Tc), so the
    // secant runs to the rounding of the vapour pressure.
    // The (h|u, s) search keeps the stop after a millikelvin step: it
    // looks for the pressure of a state that may lie on the edge of the
    // dome, and with the ends at the exact saturation temperature a
    // saturated vapour or liquid sits on the kink where the mixture meets
    // the single phase; near Tc its Newton on ln P then runs out of steps
    // or leaves for a single-phase state of nearly the same h and s
    // hundredths of a kelvin away.
    const bool done = coarseTSat_ > 0
                          ? std::fabs(f) < std::min(1e-6, 1e-4 * P) || std::fabs(T1 - T2) < 0.001
                          : std::fabs(f) < 1e-13 * P || std::fabs(T1 - T2) < 1e-12 * T2;
    if (done || counter > 100) break;
  }
  // Where the fit strays from the equation, the vapour pressure is the
  // equation's (FitOrEquationPressure): its root lies close to the fit's,
  // which the secant on ln P finishes.
  if (!isBlend && P < PCC && counter <= 100 && T < TCC) {
    const double Pv = VapourPressure(T, Q);
    if (Pv > 0 && std::isfinite(Pv) && Pv != PSat(T, Q)) {
      double ta = T, ga = std::log(P / Pv);
      double tb = T * (1 + 1e-6 * (ga > 0 ? 1 : -1));
      if (tb >= TCC) tb = 0.5 * (T + TCC);
      double gb = std::log(P / VapourPressure(tb, Q));
      for (int it = 0; it < 40 && std::isfinite(ga) && std::isfinite(gb); ++it) {
        if (gb == ga) break;
        double tn = tb - gb * (tb - ta) / (gb - ga);
        if (!(tn < TCC)) tn = 0.5 * (tb + TCC);
        if (!(tn > Tfloor)) tn = 0.5 * (tb + Tfloor);
        ta = tb;
        ga = gb;
        tb = tn;
        const double Pn = VapourPressure(tb, Q);
        gb = Pn > 0 ? std::log(P / Pn) : kInf;
        if (std::fabs(gb) < 1e-14 || std::fabs(tb - ta) < 1e-12 * tb) break;
      }
      if (std::isfinite(gb) && std::fabs(gb) < 1e-9) T = tb;
    }
  }
  // Close to Tc: where the fit strays there, the root of VapourPressure,
  // which is the fit's beyond its join and rises with T: the fit's root
  // stands where it lies beyond the join, else Brent between the outer end
  // of the join and Tc.
  const double z = 1 - T / TCC;
  if (!isBlend && P < PCC && (counter > 100 || z < kPressureZone)) {
    double width = 0;
    const double join = PressureJoin(&width);
    const double Tout = TCC * (1 - join - width);
    if (join > 0 && (counter > 100 || T > Tout)) {
      auto g = [&](double t) {
        const double Ps = VapourPressure(t, Q);
        return Ps > 0 ? std::log(P / Ps) : kInf;
      };
      const double ga = g(Tout), gb = g(nearTc);
      double root = 0;
      int passes = 0;
      // (The coarse stop as the secant's: a residual under 1e-6 kPa or 1e-4
      // of P.)
      const double xtol = 1e-12 * TCC;
      const double ftol = coarseTSat_ > 0 ? std::min(1e-6 / P, 1e-4) : 1e-14;
      if (ga > 0 && gb < 0 && BrentSolve(g, Tout, nearTc, ga, gb, xtol, ftol, 200, root, passes))
        return root;
      if (!(ga > 0)) counter = std::min(counter, 100);  // the fit's root stands
    }
  }
  if (counter > 100) SetError(kMsgNoConvergence);
  return T;
}

bool GenEOS::SaturatedDensityEstimates(double T, double& rf, double& rg) {
  skipRefinement_ = true;
  refinementSkipped_ = false;
  skipped_[0].T = skipped_[1].T = -1;
  rf = rho_f(T);
  rg = rho_g(T);
  skipRefinement_ = false;
  return refinementSkipped_;
}

void GenEOS::EstimatesAside(double T, double& rf, double& rg) {
  const bool wasSkip = skipRefinement_, wasSkipped = refinementSkipped_;
  const SkippedRefinement keep[2] = {skipped_[0], skipped_[1]};
  skipRefinement_ = true;
  rf = rho_f(T);
  rg = rho_g(T);
  skipRefinement_ = wasSkip;
  refinementSkipped_ = wasSkipped;
  skipped_[0] = keep[0];
  skipped_[1] = keep[1];
}

double GenEOS::RefinedFromEstimate(double T, int side, double estimate) {
  if (!PlainRefinement()) return side ? rho_g(T) : rho_f(T);
  const SkippedRefinement& k = skipped_[side != 0];
  // Not left out at this T: the estimate was the fluid's answer.
  if (k.T != T) return estimate;
  return Improve_rho(T, k.rho0, k.Q);
}

double GenEOS::SatPressure(double T, double Q) {
  if (!satMemo_.on || fitPressureOnly_ > 0) return VapourPressure(T, Q);
  const double q = isBlend ? Q : 0;
  if (satMemo_.valid && satMemo_.T == T && satMemo_.Q == q) return satMemo_.P;
  const int before = ErrorState;
  const double P = VapourPressure(T, Q);
  if (ErrorState == before) {
    satMemo_.valid = true;
    satMemo_.T = T;
    satMemo_.Q = q;
    satMemo_.P = P;
  }
  return P;
}

// Starts for the saturated-density refinement: per fluid and side, the ratio
// of the refined density to the fluid's own estimate at 1024 temperatures
// evenly spaced in sqrt(1 - T/Tc), found once by the refinement itself.
// Interpolated, the ratio turns an estimate into a start within rounding of
// the refined density in most of the range, so that one Newton step settles
// it; where the start is poorer, Newton takes its usual steps. The answer is
// the same root either way: the start changes only how fast it is reached.
struct SaturatedDensityStarts {
  struct Key {
    const std::type_info* type;
    int id;
    const void *equation, *ancillaries;
    double tc;
    int side;
    bool operator<(const Key& o) const {
      return std::tie(id, side, equation, ancillaries, tc) <
                 std::tie(o.id, o.side, o.equation, o.ancillaries, o.tc) ||
             (std::tie(id, side, equation, ancillaries, tc) ==
                  std::tie(o.id, o.side, o.equation, o.ancillaries, o.tc) &&
              type->before(*o.type));
    }
  };
  struct Table {
    double zLo = 0, dz = 0;
    std::vector<double> ratio;  // NaN where the node has none
  };
  static constexpr int kNodes = 1024;

  static const Table& Of(GenEOS& f, int side) {
    // The object keeps the table it was given last with the fields that
    // chose it (the map's key compares a type and five fields per step).
    GenEOS::StartTableRef& ref = f.startTable_[side != 0];
    if (ref.table && ref.identity == f.Identity()) return *static_cast<const Table*>(ref.table);
    static std::map<Key, Table> tables;
    const Key key{&typeid(f), f.ID, f.Equation, f.Ancillaries, f.TCC, side};
    auto it = tables.find(key);
    if (it == tables.end()) it = tables.emplace(key, Build(f, side)).first;
    ref = {&it->second, f.Identity()};
    return it->second;
  }

  static Table Build(GenEOS& f, int side) {
    Table t;
    const double Tc = f.TCC;
    const double Tlo = kReachFloor * LowestTemperature(f);
    if (!(Tc > 0) || !(Tlo > 0) || !(Tlo < Tc)) return t;
    const double zHi = std::sqrt(1 - Tlo / Tc), zLo = 1e-3;
    if (!(zHi > zLo)) return t;
    t.zLo = zLo;
    t.dz = (zHi - zLo) / (kNodes - 1);
    t.ratio.assign(kNodes, kNaN);
    const SavedErrorState saved;
    const GenEOS::FitPressureScope onFit(f);
    const bool was = f.recordingStarts_;
    f.recordingStarts_ = true;
    for (int i = 0; i < kNodes; ++i) {
      const double z = zLo + i * t.dz, T = Tc * (1 - z * z);
      ErrorState = 0;
      f.startSeen_ = false;
      const double r = side ? f.rho_g(T) : f.rho_f(T);
      if (ErrorState == 0 && f.startSeen_ && r == f.seenResult_ && f.seenStart_ > 0 &&
          std::isfinite(r / f.seenStart_))
        t.ratio[static_cast<size_t>(i)] = r / f.seenStart_;
    }
    f.recordingStarts_ = was;
    saved.Restore();
    return t;
  }

  // The start for the estimate rho0 at T, or rho0 where the table has none.
  static double Start(GenEOS& f, double T, double rho0, int side) {
    const Table& t = Of(f, side);
    if (t.ratio.empty() || !(T < f.TCC)) return rho0;
    const double pos = (std::sqrt(1 - T / f.TCC) - t.zLo) / t.dz;
    if (!(pos >= 1) || !(pos < kNodes - 2)) return rho0;
    const int i = static_cast<int>(pos);
    const double u = pos - i;
    const double* y = &t.ratio[static_cast<size_t>(i - 1)];
    // Cubic through the nodes i - 1 .. i + 2.
    const double r = -u * (u - 1) * (u - 2) / 6 * y[0] + (u + 1) * (u - 1) * (u - 2) / 2 * y[1] -
                     (u + 1) * u * (u - 2) / 2 * y[2] + (u + 1) * u * (u - 1) / 6 * y[3];
    return std::isfinite(r) && std::fabs(r - 1) < 0.05 ? rho0 * r : rho0;
  }
};

namespace {
// The density the last refinement of each side returned, and for which
// fluid and temperature: a saturated density equal to it needs no check
// against the vapour pressure.
struct ImprovedDensity {
  const GenEOS* fluid = nullptr;
  double T = -1, rho = 0;
  bool onTarget = false;
};
// Whether the last RefineDensity settled on the vapour pressure (to
// rounding) rather than stopping at its looser tolerance or giving up.
bool refinedOnTarget = false;
ImprovedDensity lastImproved[2];
}  // namespace

double GenEOS::Improve_rho(double T, double rho0, double Q) {
  const int side = Q >= 1 ? 1 : 0;
  if (skipRefinement_) {
    refinementSkipped_ = true;
    skipped_[side] = {T, rho0, Q};
    return rho0;
  }
  refined_[side].T = -1;
  if (recordingStarts_) {
    const double r = RefineDensity(T, rho0, Q, rho0, nullptr);
    startSeen_ = true;
    seenStart_ = rho0;
    seenResult_ = r;
    return r;
  }
  const double start = Q == 0 || Q == 1 ? SaturatedDensityStarts::Start(*this, T, rho0, side) : rho0;
  const double r = RefineDensity(T, rho0, Q, start, &refined_[side]);
  lastImproved[side] = {this, T, r, refinedOnTarget};
  return r;
}

// Near the critical point the refinement to the ancillary vapour pressure
// stops being a good saturated density: the isotherm flattens, a small error
// of the ancillary moves the density a long way, and the refinement of one
// end meets the critical density, where it is held. There both ends come
// from the equation itself: the densities of equal pressure and equal Gibbs
// energy. The equation's own critical point lies a little away from the
// stated one (a few mK and a fraction of a percent in density for most
// fluids, more for some), so that its equilibrium at T either still has a
// finite enthalpy of vaporisation at the stated Tc or ends short of it.
// Within the band the ends are therefore the equilibrium at the same
// reduced distance 1 - T/Tc below the equation's critical temperature,
// with the densities scaled by the ratio of the two critical densities:
// they close at the stated critical point, and differ from the equilibrium
// at T by about the offset over the distance, which the band keeps small.
// Over the next band they are blended smoothly into the fluid's own ends.
namespace {
// Narrowest band, and how many times the relative offset of the two
// critical temperatures a band is wide at least.
constexpr double kEquilibriumBand = 2e-3;
constexpr double kOffsetsPerBand = 25, kOffsetsPerMapBand = 5;
// The equation's coexistence curve is followed in from kCurveStart down to
// kCurveEnd in steps of the factor kCurveStep.
constexpr double kCurveStart = 0.05, kCurveEnd = 1e-9, kCurveStep = 0.7;
// Widest band, and how closely (a fraction of the difference of the two
// end densities) the fluid's own ends agree with the equilibrium where the
// band ends.
constexpr double kWidestBand = 0.02, kBandAgreement = 0.01;
// The scaled equilibrium holds where half the difference of the reduced end
// densities is below this many times the offset of the critical density.
constexpr double kHalfOverOffset = 3;
// The vapour pressure's scaling band is at least |ln(Pc/Pce)| over this.
constexpr double kScalingSlope = 4;
// Without an equilibrium: the estimate where it lies on its side of the
// critical density, else the critical density.
double HeldFallback(int side, double rho0, double rhoc) {
  return side ? std::min(rho0, rhoc) : std::max(rho0, rhoc);
}
// (Beyond twice the widest band first: the fluid's own curve, dear to
// build, is not needed further down.)
bool NearCriticalT(GenEOS& F, double T) {
  const double z = 1 - T / F.TCC;
  return T < F.TCC && z < 2 * kWidestBand && z < 2 * F.NearCriticalBand();
}
}  // namespace

double GenEOS::SaturatedDensity(double T, int side) {
  const double r = side ? rho_g(T) : rho_f(T);
  return NearCriticalDensity(T, side, r, OnVapourPressure(T, side, r));
}

namespace {
// The last phase equilibrium OnVapourPressure found, and for which fluid.
struct VapourPressureEquilibrium {
  const GenEOS* fluid = nullptr;
  int id = 0;
  double tc = 0, vc = 0, T = -1, rl = 0, rv = 0;
  bool ok = false;
};
VapourPressureEquilibrium lastEquilibrium;
// Whether the fluid's residual table is the equation its states are
// evaluated with (see StrayOf below).
bool ResidualIsTheEquation(GenEOS& f);
// An end is on the vapour pressure once Newton's step falls below this
// (relative to the density): the rounding of the pressure.
constexpr double kOnIsotherm = 1e-13;
}  // namespace

double GenEOS::OnVapourPressure(double T, int side, double r) {
  if (isBlend || SaturatedDensitiesHoldTheEquation() || !(T < TCC) || !(T > 0) ||
      !std::isfinite(r) || !(r > 0))
    return r;
  const double z = 1 - T / TCC;
  // Within the near-critical band the ends are the equation's (mapped)
  // equilibrium, whatever the fluid's own ends are (NearCriticalDensity).
  if (z < 2 * kWidestBand && !(z > NearCriticalBand())) return r;
  const ImprovedDensity& k = lastImproved[side != 0];
  if (k.fluid == this && k.T == T && k.rho == r && k.onTarget) return r;
  if (!ResidualIsTheEquation(*this)) return r;
  // Every end, refined by its fluid or not, lies on its isotherm at the
  // vapour pressure the state reports: an ancillary density that strays
  // from the equation, or a refinement that stopped short of it, would
  // leave the saturated state off its own isotherm, and a single-phase
  // state just outside the dome apart from the dome.
  const double Psat = SatPressure(T, side);
  if (!(Psat > 0) || !std::isfinite(Psat)) return r;
  const double tau = TCC / T, RT = Rs() * T, rhoc = 1.0 / VCC;
  auto onSide = [&](double x) { return side ? x < rhoc : x > rhoc; };
  double rho = onSide(r) ? r : (side ? 0.9 * rhoc : 1.1 * rhoc);
  for (int it = 0; it < 50; ++it) {
    const double delta = rho * VCC;
    HelmholtzDerivs d;
    HelmholtzResidual(tau, delta, d);
    const double f = (1.0 + delta * d.ar_d) * RT * rho - Psat;
    const double dPdrho = RT * (1.0 + 2.0 * delta * d.ar_d + delta * delta * d.ar_dd);
    if (!std::isfinite(f) || !(dPdrho > 0)) break;
    // Newton on the end's side of the critical density; a step across it
    // or to a non-positive density goes half way to that bound.
    double next = rho - f / dPdrho;
    if (std::fabs(next - rho) <= kOnIsotherm * rho && onSide(next)) return next;
    if (!onSide(next) || !(next > 0)) next = side && !(next > 0) ? 0.5 * rho : 0.5 * (rho + rhoc);
    rho = next;
  }
  // No root on the end's side (a vapour pressure beyond the isotherm's
  // reach): the equation's own equilibrium where it is found, else the end
  // as it was.
  VapourPressureEquilibrium& m = lastEquilibrium;
  if (!(m.fluid == this && m.id == ID && m.tc == TCC && m.vc == VCC && m.T == T)) {
    const int before = ErrorState;
    double rl = 0, rv = 0;
    EstimatesAside(T, rl, rv);
    ErrorState = before;
    const bool ok = SaturationEquilibrium(T, rl, rv) && rl > rhoc && rv < rhoc;
    m = {this, ID, TCC, VCC, T, rl, rv, ok};
  }
  return m.ok ? (side ? m.rv : m.rl) : r;
}

bool GenEOS::EquationCriticalPoint(double& T, double& rho) {
  const CriticalCurve& c = OwnCurve();
  T = c.Tc;
  rho = c.rhoc;
  return c.ok;
}

double GenEOS::NearCriticalBand() { return OwnCurve().band; }

const GenEOS::CriticalCurve& GenEOS::OwnCurve() {
  if (curve_.set && curve_.identity == Identity()) return curve_;
  // The curve depends on the fluid's class, equation, ancillaries and
  // critical constants alone: every object of the same fluid shares the one
  // built first (a property call may make a new object each time).
  using Key = std::tuple<std::type_index, int, const void*, const void*, double, double>;
  static std::map<Key, CriticalCurve> kept;
  const Key key{std::type_index(typeid(*this)), ID, Equation, Ancillaries, TCC, VCC};
  auto it = kept.find(key);
  if (it != kept.end()) {
    curve_ = it->second;
    curve_.identity = Identity();
    return curve_;
  }
  BuildOwnCurve();
  kept.emplace(key, curve_);
  return curve_;
}

void GenEOS::BuildOwnCurve() {
  const FitPressureScope onFit(*this);
  curve_ = {};
  curve_.set = true;
  curve_.identity = Identity();
  curve_.Tc = TCC;
  curve_.rhoc = 1.0 / VCC;
  if (!(TCC > 0) || !(VCC > 0)) return;
  const SavedErrorState saved;
  // The build evaluates the fluid's own ends at other temperatures: what the
  // refinements of the call in progress left stays as it was.
  struct KeepRefined {
    GenEOS& f;
    RefinedDensity r[2];
    SatPressureMemo memo;
    explicit KeepRefined(GenEOS& g) : f(g), r{g.refined_[0], g.refined_[1]}, memo(g.satMemo_) {}
    ~KeepRefined() {
      f.refined_[0] = r[0];
      f.refined_[1] = r[1];
      f.satMemo_ = memo;
    }
  } keepRefined(*this);
  // dP/ddelta over R T at (tau, delta); the critical point is where its
  // minimum over delta (the inflection of the isotherm) is zero.
  auto jd = [&](double tau, double delta) {
    HelmholtzDerivs d;
    HelmholtzResidual(tau, delta, d);
    return 1 + 2 * delta * d.ar_d + delta * delta * d.ar_dd;
  };
  auto inflection = [&](double tau, double& delta, double& jmin) {
    constexpr double h = 1e-4;
    // From the lowest of a coarse scan around the start.
    double x = delta, best = kInf;
    for (int i = -40; i <= 40; ++i) {
      const double t = delta * std::exp(0.004 * i), j = jd(tau, t);
      if (std::isfinite(j) && j < best) { best = j; x = t; }
    }
    for (int it = 0; it < 60; ++it) {
      const double jm = jd(tau, x - h), j0 = jd(tau, x), jp = jd(tau, x + h);
      const double d1 = (jp - jm) / (2 * h), d2 = (jp - 2 * j0 + jm) / (h * h);
      if (!std::isfinite(d1) || !std::isfinite(d2) || !(d2 > 0)) return false;
      const double step = std::clamp(-d1 / d2, -0.1, 0.1);
      x += step;
      if (!(x > 0.2 && x < 3)) return false;
      if (std::fabs(step) < 1e-10 || (it > 40 && std::fabs(step) < 1e-8)) {
        delta = x;
        jmin = jd(tau, x);
        return std::isfinite(jmin);
      }
    }
    return false;
  };
  // (Started off the stated point, where some equations' terms are singular.)
  double tau0 = 1.0005, tau1 = 1.001, delta = 1.001, g0 = 0, g1 = 0;
  bool found = inflection(tau0, delta, g0) && inflection(tau1, delta, g1);
  for (int it = 0; found && it < 60; ++it) {
    if (g1 == g0) break;
    double tau2 = tau1 - g1 * (tau1 - tau0) / (g1 - g0);
    if (!std::isfinite(tau2)) { found = false; break; }
    tau2 = std::clamp(tau2, tau1 - 0.05, tau1 + 0.05);
    double g2 = 0;
    if (!inflection(tau2, delta, g2)) { found = false; break; }
    tau0 = tau1; g0 = g1; tau1 = tau2; g1 = g2;
    if (std::fabs(tau1 - tau0) < 1e-13) break;
  }
  // Where it is not found (the equation's terms singular there), the
  // stated point stands for it.
  if (!found || std::fabs(g1) > 1e-8 || !(std::fabs(tau1 - 1) < 0.05)) {
    tau1 = 1;
    delta = 1;
  }
  const double Tce = TCC / tau1, deltaC = delta;
  // The coexistence curve, followed in from the fluid's estimates.
  double z = kCurveStart;
  double T0 = Tce * (1 - z);
  ErrorState = 0;
  double l = 0, v = 0;
  EstimatesAside(T0, l, v);
  ErrorState = 0;
  bool ok = std::isfinite(l) && std::isfinite(v) && SaturationEquilibrium(T0, l, v) &&
            l * VCC > deltaC && v * VCC < deltaC;
  while (ok) {
    const double m = (l + v) / 2 * VCC, h = (l - v) / 2 * VCC;
    curve_.lnz.push_back(std::log(z));
    curve_.mean.push_back(m);
    curve_.lnHalf.push_back(std::log(h));
    if (z < kCurveEnd) break;
    // The next start: the half difference carried on by the local exponent
    // (0.5 close to the equation's critical point), the mean linearly.
    const size_t n = curve_.lnz.size();
    double beta = 0.35;
    if (n >= 2) beta = std::clamp((curve_.lnHalf[n - 1] - curve_.lnHalf[n - 2]) /
                                      (curve_.lnz[n - 1] - curve_.lnz[n - 2]), 0.3, 0.55);
    // One step from (zs, ls, vs) by the factor f; false where it fails or
    // lands on another pair (or a near-trivial one).
    auto step = [&](double zs, double& ls, double& vs, double f) {
      const double ms = (ls + vs) / 2 * VCC, hs = (ls - vs) / 2 * VCC;
      const double mn = deltaC + (ms - deltaC) * f, hn = hs * std::pow(f, beta);
      double a = (mn + hn) / VCC, b = (mn - hn) / VCC;
      if (!SaturationEquilibrium(Tce * (1 - zs * f), a, b)) return false;
      const double h2 = (a - b) / 2 * VCC;
      if (!(h2 < hs && h2 > 0.5 * hn && a * VCC > deltaC && b * VCC < deltaC)) return false;
      ls = a;
      vs = b;
      return true;
    };
    // Where the whole step fails it is taken in four.
    const double zn = z * kCurveStep;
    double ln = l, vn = v;
    if (!step(z, ln, vn, kCurveStep)) {
      ln = l;
      vn = v;
      const double f = std::pow(kCurveStep, 0.25);
      double zs = z;
      bool ok4 = true;
      for (int k = 0; k < 4 && ok4; ++k, zs *= f) ok4 = step(zs, ln, vn, f);
      if (!ok4) break;
    }
    l = ln;
    v = vn;
    z = zn;
  }
  ErrorState = 0;
  saved.Restore();
  if (curve_.lnz.size() < 4) {
    curve_.lnz.clear();
    curve_.mean.clear();
    curve_.lnHalf.clear();
    return;
  }
  curve_.ok = true;
  curve_.Tc = Tce;
  curve_.rhoc = deltaC / VCC;
  {
    HelmholtzDerivs d;
    HelmholtzResidual(tau1, deltaC, d);
    curve_.Pc = (1.0 + deltaC * d.ar_d) * Rs() * Tce * curve_.rhoc;
  }
  // The band: wide enough for the offset of the two critical points, and
  // reaching out to where the fluid's own ends agree with the equilibrium
  // (an ancillary used unrefined may stray from it close to Tc), so that
  // the blend joins two curves that agree.
  // The mapping band: where the offsets of the critical temperature and
  // density matter (the half difference of the ends within a few times the
  // density offset).
  const double offT = std::fabs(1 - Tce / TCC), offR = std::fabs(deltaC - 1);
  double zHalf = kCurveStart;
  for (size_t i = curve_.lnz.size(); i-- > 0;) {
    if (std::exp(curve_.lnHalf[i]) >= kHalfOverOffset * offR) {
      zHalf = std::exp(curve_.lnz[i]);
      break;
    }
  }
  curve_.mapBand = std::clamp(std::max(kOffsetsPerMapBand * offT, zHalf), 1e-5, kWidestBand / 2);
  // The vapour pressure is carried from the equation's critical pressure to
  // Pc as the ends are, over the mapping band, widened where the scaling
  // could outrun the rise of the pressure itself (its reduced slope is
  // about 5 or more, the scaling's at most 0.86 |ln(Pc/Pce)| / band).
  const double offP = std::isfinite(curve_.Pc) && curve_.Pc > 0 && PCC > 0
                          ? std::fabs(std::log(PCC / curve_.Pc))
                          : 0.0;
  curve_.pressureBand = std::max(curve_.mapBand, offP / kScalingSlope);
  auto agree = [&](double z) {
    const double T = TCC * (1 - z);
    double el = 0, ev = 0;
    ErrorState = 0;
    if (!EquationEnds(z, el, ev)) return false;
    const double rl = rho_f(T), rv = rho_g(T);
    const double tol = kBandAgreement * (el - ev);
    return ErrorState == 0 && std::fabs(rl - el) < tol && std::fabs(rv - ev) < tol;
  };
  double band = std::max({kEquilibriumBand, 2 * curve_.mapBand, kOffsetsPerBand * offT});
  while (band < kWidestBand && !(agree(band) && agree(1.5 * band) && agree(2 * band))) band *= 1.25;
  curve_.band = std::min(band, kWidestBand);
  CloseEndsInOrder();
  ErrorState = 0;
  saved.Restore();
  return;
}

namespace {
// The ends are checked from the outer edge of the bands in to this distance
// 1 - T/Tc, where half their reduced difference must have fallen below
// kClosedHalf (the coexistence law leaves about 0.01 there at most). Half
// their difference falls no faster than z itself on a coexistence curve
// (as z^0.3 to z^0.5 close to Tc): a steeper fall between two points is a
// kink of the mapping.
constexpr double kCheckInnermost = 1e-7, kClosedHalf = 0.025, kSteepestFall = 1;
constexpr double kIsothermRounding = 1e-9;
constexpr int kCheckPoints = 80, kIsothermPoints = 40;
}  // namespace

void GenEOS::CloseEndsInOrder() {
  const double rhoc = 1.0 / VCC, outer = 2 * curve_.band;
  // The ends are sampled as a state is served them: on the vapour pressure
  // the state reports (not the fit's alone, as while the curve is built)
  // and, beyond the band, kept to their isotherm at it. The last refined
  // ends of the call in progress stay as they were.
  struct ServedScope {
    GenEOS& f;
    int fitOnly;
    ImprovedDensity improved[2];
    explicit ServedScope(GenEOS& g)
        : f(g), fitOnly(g.fitPressureOnly_), improved{lastImproved[0], lastImproved[1]} {
      f.fitPressureOnly_ = 0;
    }
    ~ServedScope() {
      f.fitPressureOnly_ = fitOnly;
      lastImproved[0] = improved[0];
      lastImproved[1] = improved[1];
    }
    ServedScope(const ServedScope&) = delete;
    ServedScope& operator=(const ServedScope&) = delete;
  } servedScope(*this);
  // The ends NearCriticalDensity gives at z while no law is set: the
  // equilibrium carried on within the band, blended into the fluid's own
  // ends beyond it.
  auto served = [&](double zs, double& ls, double& vs) {
    ErrorState = 0;
    if (!(zs > curve_.band)) return EquationEnds(zs, ls, vs);
    const double T = TCC * (1 - zs);
    ls = SaturatedDensity(T, 0);
    vs = SaturatedDensity(T, 1);
    return ErrorState == 0;
  };
  // The last three points in order (z, liquid, vapour), outermost first.
  double z[3] = {0, 0, 0}, l[3] = {kInf, kInf, kInf}, v[3] = {0, 0, 0};
  int n = 0;
  bool inOrder = true;
  double zi = outer;
  for (int i = 0; i <= kCheckPoints && inOrder; ++i) {
    zi = outer * std::pow(kCheckInnermost / outer, static_cast<double>(i) / kCheckPoints);
    double li = 0, vi = 0;
    if (!served(zi, li, vi)) return;  // (the fluid's own ends stand then)
    inOrder = li > rhoc && vi < rhoc && li <= l[2] * (1 + 1e-12) && vi >= v[2] * (1 - 1e-12) &&
              !(n > 0 && std::log((l[2] - v[2]) / (li - vi)) > kSteepestFall * std::log(z[2] / zi));
    if (!inOrder) break;
    for (int k = 0; k < 2; ++k) z[k] = z[k + 1], l[k] = l[k + 1], v[k] = v[k + 1];
    z[2] = zi, l[2] = li, v[2] = vi;
    ++n;
  }
  if (inOrder && (l[2] - v[2]) / 2 / rhoc < kClosedHalf) return;
  // The law from the two points in order before the last where the ends
  // fail within the band (the equilibrium carried on, smooth between the
  // points; the ends may already turn between the last point in order and
  // the first out of it, so the law starts a point further out); where
  // they fail over the blend beyond it (which the points may not resolve),
  // or do not close although in order, from the fluid's own ends at the
  // outer edge and a little inside it.
  if (n < 3 || inOrder || zi > curve_.band) {
    // (The ends as served there, blend included, so that the law meets
    // them at lawZ.)
    z[0] = outer;
    z[1] = 0.9 * outer;
    for (int k = 0; k < 2; ++k)
      if (!served(z[k], l[k], v[k])) return;
  }
  if (!(l[1] > rhoc && v[1] < rhoc && l[1] - v[1] < l[0] - v[0])) return;
  // The mean starts from the ends' own mean at lawZ (no step there). It
  // moves linearly to the critical density where its slope stays below that
  // of half the difference, so that both ends move towards the critical
  // density all the way in; where the mean lies further off it falls as a
  // power between beta and 1 that keeps it so (beta always does, as the
  // ends lie on either side of the critical density).
  const double half = (l[1] - v[1]) / 2 / rhoc;
  const double beta =
      std::clamp(std::log((l[0] - v[0]) / (l[1] - v[1])) / std::log(z[0] / z[1]), 0.3, 0.5);
  const double offset = (l[1] + v[1]) / 2 / rhoc - 1, limit = 0.9 * beta * half;
  CriticalCurve law = curve_;
  law.law = true;
  law.lawZ = z[1];
  law.lawHalf = half;
  law.lawBeta = beta;
  law.lawSlope = offset;
  law.lawMeanPower = std::fabs(offset) <= limit ? 1.0 : std::max(beta, limit / std::fabs(offset));
  // The law takes over only where its ends lie no further off their
  // isotherm than the fluid's own ends over the same stretch: the
  // equation's pressure at each end against the vapour pressure reported
  // there. Ends further off put a compressed liquid or a superheated vapour
  // just beside them inside the dome.
  double ownOff = 0, lawOff = 0;
  for (int i = 0; i <= kIsothermPoints; ++i) {
    const double zs =
        law.lawZ * std::pow(kCheckInnermost / law.lawZ, static_cast<double>(i) / kIsothermPoints);
    const double T = TCC * (1 - zs);
    double ls = 0, vs = 0;
    if (!served(zs, ls, vs)) return;
    const double Ps = VapourPressure(T, 0);
    if (ErrorState != 0 || !(Ps > 0) || !std::isfinite(Ps)) return;
    const double s = zs / law.lawZ;
    const double mean = 1 + law.lawSlope * std::pow(s, law.lawMeanPower);
    const double dh = law.lawHalf * std::pow(s, law.lawBeta);
    ownOff = std::max({ownOff, IsothermOffset(T, ls, Ps), IsothermOffset(T, vs, Ps)});
    lawOff = std::max({lawOff, IsothermOffset(T, rhoc * (mean + dh), Ps),
                       IsothermOffset(T, rhoc * (mean - dh), Ps)});
  }
  // (At lawZ the two are the same ends, to rounding.)
  if (!(lawOff <= ownOff + kIsothermRounding)) return;
  curve_.law = true;
  curve_.lawZ = law.lawZ;
  curve_.lawHalf = law.lawHalf;
  curve_.lawBeta = law.lawBeta;
  curve_.lawSlope = law.lawSlope;
  curve_.lawMeanPower = law.lawMeanPower;
}

double GenEOS::IsothermOffset(double T, double rho, double P) {
  HelmholtzDerivs d;
  const double delta = rho * VCC;
  HelmholtzResidual(TCC / T, delta, d);
  const double Pe = (1.0 + delta * d.ar_d) * Rs() * T * rho;
  return std::isfinite(Pe) && Pe > 0 ? std::fabs(std::log(Pe / P)) : kInf;
}

bool GenEOS::OwnEquilibrium(double ze, double& rl, double& rv) {
  const CriticalCurve& c = OwnCurve();
  if (!c.ok || !(ze > 0)) return false;
  const double deltaC = c.rhoc * VCC, Te = c.Tc * (1 - ze);
  if (equilibrium_.T == Te && equilibrium_.identity == Identity()) {
    rl = equilibrium_.rl;
    rv = equilibrium_.rv;
    return equilibrium_.ok;
  }
  const double y = std::log(ze);
  const size_t n = c.lnz.size();
  double mean = 0, half = 0;
  if (y >= c.lnz[0]) {
    // Beyond the curve (a fluid's end held far below Tc): Newton from the
    // fluid's estimates at that temperature.
    const SavedErrorState saved;
    double l = 0, v = 0;
    EstimatesAside(Te, l, v);
    const bool ok = std::isfinite(l) && std::isfinite(v) && SaturationEquilibrium(Te, l, v);
    saved.Restore();
    if (ok) {
      rl = l;
      rv = v;
    }
    equilibrium_ = {Te, l, v, ok, Identity()};
    return ok;
  } else if (y <= c.lnz[n - 1]) {
    // Below the last pair: the classical law of an analytic equation at
    // its own critical point (exponent 1/2, the mean linear).
    const double s = ze / std::exp(c.lnz[n - 1]);
    mean = deltaC + (c.mean[n - 1] - deltaC) * s;
    half = std::exp(c.lnHalf[n - 1]) * std::sqrt(s);
    rl = (mean + half) / VCC;
    rv = (mean - half) / VCC;
    equilibrium_ = {Te, rl, rv, true, Identity()};
    return true;
  } else {
    // Cubic through the four nearest nodes (evenly spaced in ln z, falling).
    const double step = c.lnz[1] - c.lnz[0];
    double pos = (y - c.lnz[0]) / step;
    size_t i = static_cast<size_t>(pos);
    i = std::min(std::max<size_t>(i, 1), n - 3);
    const double u = pos - static_cast<double>(i);
    auto cubic = [&](const std::vector<double>& f) {
      const double* q = &f[i - 1];
      return -u * (u - 1) * (u - 2) / 6 * q[0] + (u + 1) * (u - 1) * (u - 2) / 2 * q[1] -
             (u + 1) * u * (u - 2) / 2 * q[2] + (u + 1) * u * (u - 1) / 6 * q[3];
    };
    mean = cubic(c.mean);
    half = std::exp(cubic(c.lnHalf));
  }
  rl = (mean + half) / VCC;
  rv = (mean - half) / VCC;
  double l = rl, v = rv;
  const SavedErrorState saved;
  // Newton from the curve; kept only when it lands close to it (the curve
  // is accurate to far better than that).
  if (SaturationEquilibrium(Te, l, v) && std::fabs((l - v) / 2 * VCC / half - 1) < 0.02 &&
      std::fabs((l + v) / 2 * VCC - mean) < 0.02 * half) {
    rl = l;
    rv = v;
  }
  saved.Restore();
  equilibrium_ = {Te, rl, rv, true, Identity()};
  return true;
}

bool GenEOS::EquationEnds(double z, double& rl, double& rv) {
  const CriticalCurve& c = OwnCurve();
  if (!c.ok || !(z > 0)) return false;
  // The weight of the offsets falls from 1 at Tc to nothing a few mapping
  // bands below it (as exp(-(z/band)^2)): the temperature of the equilibrium moves from the
  // equation's critical temperature to T itself (staying below the former,
  // as the band is at least the offset), the density scale from the ratio of
  // the critical densities to 1.
  const double q = z / c.mapBand, w = std::exp(-q * q);
  const double Te = TCC * (1 - z) + (c.Tc - TCC) * w;
  if (!OwnEquilibrium(1 - Te / c.Tc, rl, rv)) return false;
  const double scale = 1 + (1 / (VCC * c.rhoc) - 1) * w;
  rl *= scale;
  rv *= scale;
  return true;
}

bool GenEOS::EquationVapourPressure(double z, double& P) {
  const CriticalCurve& c = OwnCurve();
  if (!c.ok || !(z > 0) || !(c.Pc > 0)) return false;
  // The temperature of the ends EquationEnds gives at z (the same weight).
  const double q = z / c.mapBand, w = std::exp(-q * q);
  const double Te = TCC * (1 - z) + (c.Tc - TCC) * w;
  double rl = 0, rv = 0;
  if (!OwnEquilibrium(1 - Te / c.Tc, rl, rv)) return false;
  // The mean of the pressures of the two ends (one pressure where Newton
  // settled; close to the equation's critical point, where the curve's law
  // stands, both within rounding of the flat isotherm's).
  const double tau = TCC / Te, RT = Rs() * Te;
  auto pressure = [&](double rho) {
    HelmholtzDerivs d;
    const double delta = rho * VCC;
    HelmholtzResidual(tau, delta, d);
    return (1.0 + delta * d.ar_d) * RT * rho;
  };
  const double p = 0.5 * (pressure(rl) + pressure(rv));
  const double qp = z / c.pressureBand, wp = std::exp(-qp * qp);
  P = p * std::exp(std::log(PCC / c.Pc) * wp);
  return std::isfinite(P) && P > 0;
}


double GenEOS::PressureJoin(double* width) {
  // The join depends on the fluid's class, equation, ancillaries and
  // critical constants alone: every object of the same fluid shares the one
  // measured first, as the critical curve is shared.
  using Key = std::tuple<std::type_index, int, const void*, const void*, double, double, double>;
  static std::map<Key, PressureJoinMemo> kept;
  const Key key{std::type_index(typeid(*this)), ID, Equation, Ancillaries, TCC, VCC, PCC};
  if (!(pressureJoin_.set && pressureJoin_.identity == Identity() && pressureJoin_.pc == PCC)) {
    if (const auto it = kept.find(key); it != kept.end()) {
      pressureJoin_ = it->second;
      pressureJoin_.identity = Identity();
      if (width) *width = pressureJoin_.width;
      return pressureJoin_.z;
    }
    pressureJoin_ = {true, 0.0, 0.0, PCC, Identity()};
    const CriticalCurve* c = isBlend || !(TCC > 0) || !(PCC > 0) ? nullptr : &OwnCurve();
    if (c && c->ok) {
      const SavedErrorState saved;
      // (What the measure evaluates at other temperatures leaves the call
      // in progress as it was.)
      const RefinedDensity keep[2] = {refined_[0], refined_[1]};
      const EquilibriumMemo keepEquilibrium = equilibrium_;
      // The distance |ln(PSat / equation)| at each point, outermost first
      // (NaN where the equation's has none), and whether PSat reaches Pc.
      std::array<double, kJoinPoints> zs{}, off{}, pa{};
      std::array<bool, kJoinPoints> atPc{};
      for (int i = 0; i < kJoinPoints; ++i) {
        const double z = kPressureZone * std::pow(kJoinInner / kPressureZone,
                                                  static_cast<double>(i) / (kJoinPoints - 1));
        ErrorState = 0;
        const double Pa = PSat(TCC * (1 - z), 0);
        double Pe = 0;
        zs[i] = z;
        pa[i] = Pa;
        off[i] = !EquationVapourPressure(z, Pe) ? kNaN
                 : Pa > 0 && std::isfinite(Pa) ? std::fabs(std::log(Pa / Pe))
                                               : kInf;
        atPc[i] = !(Pa < PCC);
      }
      refined_[0] = keep[0];
      refined_[1] = keep[1];
      equilibrium_ = keepEquilibrium;
      ErrorState = 0;
      saved.Restore();
      double level = 0, join = 0;
      int j = 0;
      for (; j < kJoinPoints; ++j) {
        if (std::isnan(off[j])) continue;
        if (zs[j] > kJoinZone) {
          level = std::max(level, off[j]);
        } else if (atPc[j] || !(off[j] <= level + kJoinAgreement)) {
          // The join at the point before it, where PSat still agreed (it
          // may stray anywhere between the two).
          if (j > 0) --j;
          join = zs[j];
          break;
        }
      }
      // A fit that keeps to the equation down to Tc but does not end at Pc
      // there (its own critical pressure differs from the stated one, or a
      // fractional power makes it run up to Pc only in the last
      // microkelvins) is left for the equation's vapour pressure, which
      // ends at Pc, from the innermost point out; its blend is wider, so
      // that it bends the slope of the vapour pressure by a small part only.
      double perDistance = kWidthPerDistance;
      if (constexpr int inner = kJoinPoints - 1;
          !(join > 0) && !std::isnan(off[inner]) &&
          !(std::fabs(std::log(pa[inner] / PCC)) <= kEndAgreement)) {
        j = inner;
        join = zs[j];
        perDistance = kWidthPerDistanceAtTc;
      }
      // The blend P = Pe (Pa / Pe)^w over z from the join to join + width
      // rises with T where the distance ln(Pa / Pe) it closes, times the
      // slope of the smoothstep w (at most 1.5 / width), stays below the
      // reduced slope of the vapour pressures themselves (d ln P / dz,
      // about 5 or more near Tc): a width of at least kWidthPerDistance
      // times the largest distance over the blend.
      double w = join;
      for (int pass = 0; join > 0 && pass < kJoinPoints; ++pass) {
        double widest = 0;
        for (int k = j - 1; k >= 0 && zs[k] <= join + w * (1 + 1e-9); --k)
          if (!std::isnan(off[k])) widest = std::max(widest, off[k]);
        // (and the first point beyond the blend, which bounds it there)
        for (int k = j - 1; k >= 0; --k) {
          if (zs[k] > join + w * (1 + 1e-9) && !std::isnan(off[k])) {
            widest = std::max(widest, off[k]);
            break;
          }
        }
        if (!(perDistance * widest > w)) break;
        w = perDistance * widest;
      }
      pressureJoin_.z = join;
      pressureJoin_.width = join > 0 ? std::min(w, kPressureZone - join) : 0.0;
    }
    kept.emplace(key, pressureJoin_);
  }
  if (width) *width = pressureJoin_.width;
  return pressureJoin_.z;
}

namespace {
// A fit keeps to its equation's own vapour pressure within this (relative):
// beyond it the equation's pressure stands, joined smoothly over the next
// as much again.
constexpr double kFitAccuracy = 1e-3;
// Close to Tc no fit strays further than this from its equation (ln of a
// factor 1.25).
const double kFarthestStray = std::log(1.25);
// The distance |ln(PSat / equation)| is measured once per fluid, where first
// needed, at kStrayNodes points evenly in sqrt(1 - T/Tc) from Tc down to the
// floor of the range; between two points that both lie within half the
// accuracy the fit is kept without solving for the equilibrium.
constexpr int kStrayNodes = 64;
struct StrayTable {
  double sHi = 0;
  // ln(PSat / equation) at each point: NaN not yet measured, +-inf no
  // equilibrium there.
  std::vector<double> off;
  // Whether the residual table the pressure and the equilibrium are found
  // on is the equation the states are evaluated with (a fluid whose
  // Helmholtz is built of regions of its own has one that is not).
  bool sameEquation = false;
};
// The table of the fluid (shared by every object of it).
StrayTable& StrayOf(GenEOS& f) {
  using Key = std::tuple<std::type_index, int, const void*, const void*, double, double>;
  static std::map<Key, StrayTable> kept;
  static const GenEOS* lastFluid = nullptr;
  static StrayTable* last = nullptr;
  static Key lastKey{std::type_index(typeid(void)), 0, nullptr, nullptr, 0.0, 0.0};
  const Key key{std::type_index(typeid(f)), f.ID, f.Equation, f.Ancillaries, f.TCC, f.VCC};
  if (lastFluid == &f && last && lastKey == key) return *last;
  auto it = kept.find(key);
  if (it == kept.end()) {
    StrayTable t;
    const double Tlo = kReachFloor * LowestTemperature(f);
    t.sHi = Tlo > 0 && Tlo < f.TCC ? std::sqrt(1 - Tlo / f.TCC) : 0.0;
    t.off.assign(kStrayNodes, kNaN);
    // (An equation built of regions has more than one pair of equal
    // pressure and Gibbs energy near the fit: the fit and the fluid's own
    // ends stand.)
    t.sameEquation = f.SinglePairEquilibrium();
    for (const auto& [tau, delta] : {std::pair{1.05, 0.05}, std::pair{1.05, 0.6},
                                     std::pair{1.05, 1.6}, std::pair{1.6, 2.6}}) {
      HelmholtzDerivs a, b;
      f.Helmholtz(tau, delta, a);
      f.HelmholtzResidual(tau, delta, b);
      if (!(std::fabs(a.ar_d - b.ar_d) <= 1e-12 * (1 + std::fabs(a.ar_d))) ||
          !(std::fabs(a.ar_dd - b.ar_dd) <= 1e-12 * (1 + std::fabs(a.ar_dd))))
        t.sameEquation = false;
    }
    it = kept.emplace(key, std::move(t)).first;
  }
  lastFluid = &f;
  last = &it->second;
  lastKey = key;
  return *last;
}
bool ResidualIsTheEquation(GenEOS& f) { return StrayOf(f).sameEquation; }
// The last plain equilibrium EquationPressureAt found, and for which fluid.
struct PlainEquilibrium {
  const GenEOS* fluid = nullptr;
  int id = 0;
  double tc = 0, vc = 0, T = -1, P = 0;
  bool ok = false;
};
PlainEquilibrium lastPlain;
}  // namespace

bool GenEOS::EquationPressureAt(double T, double& P) {
  const double z = 1 - T / TCC;
  if (!(z > 0) || !(T > 0)) return false;
  PlainEquilibrium& m = lastPlain;
  if (!(m.fluid == this && m.id == ID && m.tc == TCC && m.vc == VCC && m.T == T)) {
    // Newton from the fluid's estimates (unrefined), leaving the call in
    // progress as it was.
    const SavedErrorState saved;
    double l = 0, v = 0;
    EstimatesAside(T, l, v);
    const double rhoc = 1.0 / VCC;
    // Newton starts from the estimates carried onto the fit's pressure: an
    // equation built of pieces (xenon's, krypton's) has other pairs of equal
    // pressure and Gibbs energy, which a start from a poorer estimate finds.
    if (std::isfinite(l) && std::isfinite(v)) {
      const FitPressureScope onFit(*this);
      const bool wasOnTarget = refinedOnTarget;
      l = RefineDensity(T, l, 0, l, nullptr);
      v = RefineDensity(T, v, 1, v, nullptr);
      refinedOnTarget = wasOnTarget;
    }
    bool ok = std::isfinite(l) && std::isfinite(v) && l > v && SaturationEquilibrium(T, l, v) &&
              l > rhoc && v < rhoc;
    saved.Restore();
    double Pe = 0;
    if (ok) {
      const double tau = TCC / T, RT = Rs() * T;
      auto pressure = [&](double rho) {
        HelmholtzDerivs d;
        const double delta = rho * VCC;
        HelmholtzResidual(tau, delta, d);
        return (1.0 + delta * d.ar_d) * RT * rho;
      };
      // (The vapour's: far below Tc the liquid's pressure is the rounding
      // of a small difference of large terms.)
      Pe = pressure(v);
      ok = std::isfinite(Pe) && Pe > 0;
    }
    m = {this, ID, TCC, VCC, T, Pe, ok};
  }
  P = m.P;
  return m.ok;
}

namespace {
// The signed stray ln(PSat / equation) at node k of the fluid's table,
// measured where first needed; infinite where no equilibrium was found.
double StrayNode(GenEOS& f, StrayTable& t, int k, double (GenEOS::*psat)(double, double),
                 bool (GenEOS::*equation)(double, double&)) {
  double& o = t.off[static_cast<size_t>(k)];
  if (!std::isnan(o)) return o;
  const double s = t.sHi * k / (kStrayNodes - 1), zk = std::max(s * s, 1e-9);
  const double Tk = f.TCC * (1 - zk);
  const SavedErrorState saved;
  ErrorState = 0;
  const double Pk = (f.*psat)(Tk, 0);
  double Pe = 0;
  o = Pk > 0 && std::isfinite(Pk) && (f.*equation)(Tk, Pe) ? std::log(Pk / Pe) : kInf;
  saved.Restore();
  return o;
}
}  // namespace

double GenEOS::FitStrayNear(double T) {
  const double Pa = PSat(T, 1);
  if (isBlend || fitPressureOnly_ > 0 || SaturatedDensitiesHoldTheEquation() || !(T < TCC) ||
      !(T > 0) || !(Pa > 0) || !std::isfinite(Pa))
    return 0;
  StrayTable& t = StrayOf(*this);
  if (!t.sameEquation || !(t.sHi > 0)) return 0;
  const double pos = std::sqrt(1 - T / TCC) / t.sHi * (kStrayNodes - 1);
  const int i = std::clamp(static_cast<int>(pos), 0, kStrayNodes - 2);
  const double a = StrayNode(*this, t, i, &GenEOS::PSat, &GenEOS::EquationPressureAt);
  const double b = StrayNode(*this, t, i + 1, &GenEOS::PSat, &GenEOS::EquationPressureAt);
  return std::max(std::fabs(a), std::fabs(b));
}

double GenEOS::FitOrEquationPressure(double T, double Q) {
  const double Pa = PSat(T, Q);
  if (isBlend || fitPressureOnly_ > 0 || SaturatedDensitiesHoldTheEquation() || !(T < TCC) ||
      !(T > 0) || !(Pa > 0) || !std::isfinite(Pa))
    return Pa;
  StrayTable& t = StrayOf(*this);
  if (!t.sameEquation) return Pa;
  if (!(t.sHi > 0)) return Pa;
  auto node = [&](int k) {
    return StrayNode(*this, t, k, &GenEOS::PSat, &GenEOS::EquationPressureAt);
  };
  const double pos = std::sqrt(1 - T / TCC) / t.sHi * (kStrayNodes - 1);
  const int i = std::clamp(static_cast<int>(pos), 0, kStrayNodes - 2);
  const double a = node(i), b = node(i + 1);
  // (No equilibrium at a point: the fit is checked at T itself.)
  if (std::fabs(a) < 0.5 * kFitAccuracy && std::fabs(b) < 0.5 * kFitAccuracy) return Pa;
  // Within the near-critical band the ends are the equation's, carried onto
  // the stated critical point, and so is the vapour pressure where the fit
  // strays there (PressureJoin): the equilibrium at T itself fades out from
  // twice the band in to the band.
  const double z = 1 - T / TCC;
  double q = 1;
  if (z < 2 * kWidestBand) {
    const double band = NearCriticalBand();
    q = std::clamp((z - band) / band, 0.0, 1.0);
    q = q * q * (3 - 2 * q);
  }
  if (!(q > 0)) return Pa;
  // The stray between the two points, linear in between; a point with no
  // equilibrium counts as one where the fit holds, so that the pressure
  // stays continuous where the equilibrium is lost. (Close to Tc no fit
  // strays by a quarter: a pair that far off is another pair of equal
  // pressure and Gibbs energy, not the vapour pressure.)
  const double f = std::clamp(pos - i, 0.0, 1.0);
  auto held = [](double o) { return std::fabs(o) <= kFarthestStray ? o : 0.0; };
  const double between = held(a) + f * (held(b) - held(a));
  // Close to Tc the equilibrium at T itself is found from some starts and
  // not from others a millikelvin away, so that the pressure would jump
  // between the fit and the equation: there the stray comes from the two
  // points alone. Further out the equilibrium at T is taken where it is
  // found.
  double d = between;
  double Pe = 0;
  const bool atT = !(z < 2 * kWidestBand) && EquationPressureAt(T, Pe);
  if (atT) d = std::log(Pa / Pe);
  if (!std::isfinite(d)) return Pa;
  const double u = std::clamp((std::fabs(d) - kFitAccuracy) / kFitAccuracy, 0.0, 1.0);
  const double w = q * u * u * (3 - 2 * u);
  if (w >= 1 && atT) return Pe;
  return Pa * std::exp(-w * d);
}

namespace {
// No fit strays from its equation by more than this factor where
// VapourPressure leaves it.
constexpr double kLargestCorrection = 1.25;
}  // namespace

double GenEOS::VapourPressureFor(double T, double Q, double P) {
  const double Pa = PSat(T, Q);
  const double z = 1 - T / TCC;
  if (isBlend) return Pa;
  // Far from the fit, P lies on the side the fit names; where the fit strays
  // from the equation by more than that margin (some fits near the triple
  // point do, by a factor of two), the margin grows by the stray measured
  // at the nodes around T.
  if (Pa > 0 && P > 0 && !(P < Pa * kLargestCorrection && Pa < P * kLargestCorrection)) {
    const double margin = kLargestCorrection * std::exp(FitStrayNear(T));
    if (!(P < Pa * margin && Pa < P * margin)) return Pa;
  }
  if (!(z < kPressureZone)) return VapourPressure(T, Q);
  // Before the fit has been measured: VapourPressure lies between PSat and
  // the equation's own vapour pressure at T (held at Pc), whatever the
  // measurement finds; a P well outside both (by more than the margins the
  // callers compare with) is on the side PSat names, and the measurement is
  // left to a call that needs it.
  const bool measured = pressureJoin_.set && pressureJoin_.identity == Identity() &&
                        pressureJoin_.pc == PCC;
  if (!measured && z > 0 && Pa > 0 && P > 0 && fitPressureOnly_ == 0) {
    const SavedErrorState saved;
    const RefinedDensity keep[2] = {refined_[0], refined_[1]};
    const EquilibriumMemo keepEquilibrium = equilibrium_;
    double Pe = 0;
    const bool known = EquationVapourPressure(z, Pe);
    refined_[0] = keep[0];
    refined_[1] = keep[1];
    equilibrium_ = keepEquilibrium;
    ErrorState = 0;
    saved.Restore();
    if (known) {
      constexpr double kSideMargin = 1.02;
      Pe = std::min(Pe, PCC);
      if (P * kSideMargin < std::min(Pa, Pe) || P > kSideMargin * std::max(Pa, Pe)) return Pa;
    }
  }
  return VapourPressure(T, Q);
}

double GenEOS::VapourPressure(double T, double Q) {
  if (isBlend || fitPressureOnly_ > 0) return PSat(T, Q);
  const double Pa = FitOrEquationPressure(T, Q);
  const double z = 1 - T / TCC;
  if (!(z < kPressureZone) || !(z > 0)) return Pa;
  double width = 0;
  const double join = PressureJoin(&width);
  if (!(join > 0) || !(z < join + width)) return Pa;
  double Pe = 0;
  if (!EquationVapourPressure(z, Pe)) return Pa;
  // (Below Pc however the rounding of the scaling falls.)
  Pe = std::min(Pe, PCC);
  if (z <= join || !(Pa > 0) || !std::isfinite(Pa)) return Pe;
  const double t = (z - join) / width, w = t * t * (3 - 2 * t);
  return Pe * std::exp(w * std::log(Pa / Pe));
}

double GenEOS::NearCriticalDensity(double T, int side, double rho0, double r) {
  if (!std::isfinite(r) || !std::isfinite(T) || !(T < TCC) || !(T > 0)) return r;
  const double rhoc = 1.0 / VCC;
  const bool held = side ? !(r < rhoc) : !(r > rhoc);
  const double z = 1 - T / TCC;
  double rl = 0, rv = 0;
  if (isBlend) {
    // A blend's ends differ in composition, not only in density: its own
    // ancillaries stand wherever they keep to their side of the critical
    // density, and within the last part of the band they are carried on
    // from its edge.
    if (!held && !(z < 0.1 * kEquilibriumBand)) return r;
    if (z < 0.1 * kEquilibriumBand && CriticalApproach(T, rl, rv)) return side ? rv : rl;
    if (!held) return r;
    // Held: the equilibrium of the pseudo-pure equation at T.
    if (equilibrium_.T == T && equilibrium_.identity == Identity()) {
      if (equilibrium_.ok) return side ? equilibrium_.rv : equilibrium_.rl;
      return HeldFallback(side, rho0, rhoc);
    }
    const int before = ErrorState;
    const double other = side ? rho_f(T) : rho_g(T);
    ErrorState = before;
    rl = side ? other : rho0;
    rv = side ? rho0 : other;
    const bool ok = SaturationEquilibrium(T, rl, rv);
    equilibrium_ = {T, rl, rv, ok, Identity()};
    if (!ok) return HeldFallback(side, rho0, rhoc);
    return side ? rv : rl;
  }
  // Far below Tc (beyond any band) an end on its own side stands as it is:
  // the equation's own curve, dear to build, is not needed there.
  if (!held && !(z < 2 * kWidestBand)) return r;
  const double band = NearCriticalBand();
  if (!held && !(z < 2 * band)) return r;
  const CriticalCurve& c = OwnCurve();
  if (c.law && z < c.lawZ) {
    const double s = z / c.lawZ;
    const double mean = 1 + c.lawSlope * (c.lawMeanPower == 1 ? s : std::pow(s, c.lawMeanPower));
    const double half = c.lawHalf * std::pow(s, c.lawBeta);
    return rhoc * (side ? mean - half : mean + half);
  }
  if (!c.ok) return held ? HeldFallback(side, rho0, rhoc) : r;
  if (!EquationEnds(z, rl, rv)) return held ? HeldFallback(side, rho0, rhoc) : r;
  const double e = side ? rv : rl;
  if (held || z <= band) return e;
  // Smoothstep from the equilibrium at the band's edge to the fluid's own
  // ends at twice the band.
  const double t = (z - band) / band;
  const double w = t * t * (3 - 2 * t);
  return w * r + (1 - w) * e;
}

// A blend within the last part of its band: each of its ends at the band's
// edge, z0 = 1 - T/Tc (its own bubble or dew density there), carried to the
// critical density as |rho - rho_c| = |rho(z0) - rho_c| (z/z0)^beta, with
// beta the end's own d ln|rho - rho_c| / d ln z at z0: the ends meet their
// own curves in value and slope at z0 (no kink in h or s there) and move
// towards rho_c all the way to Tc. The bubble and dew curves differ in
// composition, so each keeps its own exponent (their mean need not follow a
// straight diameter; made to, the dew end of a blend whose curves lean the
// same way at z0 turned back on itself). An end that at z0 no longer moves
// towards rho_c takes 0.35, the exponent of the coexistence curve.
bool GenEOS::CriticalApproach(double T, double& rl, double& rv) {
  const double rhoc = 1.0 / VCC;
  const double z0 = 0.1 * kEquilibriumBand;
  if (!(approach_.set && approach_.identity == Identity())) {
    approach_ = {};
    approach_.set = true;
    approach_.identity = Identity();
    auto ends = [&](double z, double& l, double& v) {
      const double Tz = TCC * (1 - z);
      const int before = ErrorState;
      l = rho_f(Tz);
      v = rho_g(Tz);
      ErrorState = before;
      return l > rhoc && v < rhoc;
    };
    // (The slope from a step of 1e-3 z0 inward: the curves are smooth there.)
    constexpr double kStep = 1e-3;
    double l0 = 0, v0 = 0, l1 = 0, v1 = 0;
    if (!ends(z0, l0, v0)) return false;
    approach_.liquid = (l0 - rhoc) / rhoc;
    approach_.vapour = (rhoc - v0) / rhoc;
    approach_.betaL = approach_.betaV = 0.35;
    if (ends(z0 * (1 - kStep), l1, v1)) {
      const double ln = -std::log1p(-kStep);
      const double bl = std::log((l0 - rhoc) / (l1 - rhoc)) / ln;
      const double bv = std::log((rhoc - v0) / (rhoc - v1)) / ln;
      if (std::isfinite(bl) && bl > 0) approach_.betaL = bl;
      if (std::isfinite(bv) && bv > 0) approach_.betaV = bv;
    }
    approach_.ok = true;
  }
  if (!approach_.ok) return false;
  const double s = (1 - T / TCC) / z0;
  if (!(s > 0)) return false;
  rl = rhoc * (1 + approach_.liquid * std::pow(s, approach_.betaL));
  rv = rhoc * (1 - approach_.vapour * std::pow(s, approach_.betaV));
  return rv > 0;
}

bool GenEOS::SaturationEquilibrium(double T, double& rl, double& rv) {
  // Newton on the reduced densities with the functions J = delta (1 + delta
  // ar_d) (the pressure over rho_c R T) and K = delta ar_d + ar + ln delta
  // (the Gibbs energy over R T less the terms of T alone): the two ends have
  // equal J and equal K. The steps are shortened to keep the liquid denser
  // than the vapour and both positive.
  // (The equation's own critical temperature may lie a little above Tc.)
  if (!(T > 0) || !(T < 1.1 * TCC) || !(rl > rv) || !(rv > 0)) return false;
  const double tau = TCC / T;
  double dl = rl * VCC, dv = rv * VCC;
  struct JK {
    double J, K, Jd, Kd;
  };
  auto eval = [&](double delta, JK& o) {
    HelmholtzDerivs d;
    HelmholtzResidual(tau, delta, d);
    o.J = delta * (1 + delta * d.ar_d);
    o.K = delta * d.ar_d + d.ar + std::log(delta);
    o.Jd = 1 + 2 * delta * d.ar_d + delta * delta * d.ar_dd;
    o.Kd = 2 * d.ar_d + delta * d.ar_dd + 1 / delta;
    return std::isfinite(o.J) && std::isfinite(o.K) && std::isfinite(o.Jd) && std::isfinite(o.Kd);
  };
  JK L, V;
  if (!eval(dl, L) || !eval(dv, V)) return false;
  for (int it = 0; it < 60; ++it) {
    const double dJ = V.J - L.J, dK = V.K - L.K;
    const double det = V.Jd * L.Kd - L.Jd * V.Kd;
    if (!(det != 0) || !std::isfinite(det)) return false;
    const double sl = (dK * V.Jd - dJ * V.Kd) / det;
    const double sv = (dK * L.Jd - dJ * L.Kd) / det;
    double g = 1;
    JK L2, V2;
    double nl = 0, nv = 0;
    bool moved = false;
    for (int k = 0; k < 30; ++k, g *= 0.5) {
      nl = dl + g * sl;
      nv = dv + g * sv;
      if (!(nv > 0) || !(nl > nv) || !(nl < kMaxDelta)) continue;
      if (!eval(nl, L2) || !eval(nv, V2)) continue;
      moved = true;
      break;
    }
    if (!moved) return false;
    const double step = std::max(std::fabs(nl - dl) / nl, std::fabs(nv - dv) / nv);
    dl = nl;
    dv = nv;
    L = L2;
    V = V2;
    // Close to Tc the two ends differ little and rounding limits how far
    // the residuals fall: steps below 1e-11, or residuals below 1e-12, end it.
    if (step < 1e-11 ||
        (std::fabs(V.J - L.J) <= 1e-12 * L.J && std::fabs(V.K - L.K) <= 1e-12)) {
      // Both ends on one density are no equilibrium.
      if (!((dl - dv) > 1e-9 * dl)) return false;
      rl = dl / VCC;
      rv = dv / VCC;
      return true;
    }
  }
  if (std::fabs(V.J - L.J) <= 1e-9 * L.J && std::fabs(V.K - L.K) <= 1e-9 && (dl - dv) > 1e-9 * dl) {
    rl = dl / VCC;
    rv = dv / VCC;
    return true;
  }
  return false;
}

double GenEOS::RefineDensity(double T, double rho0, double Q, double start, RefinedDensity* out) {
  const double Psat = SatPressure(T, Q);
  const double tau = TCC / T, rhoc = 1.0 / VCC;
  const double RT = Rs() * T;
  refinedOnTarget = false;
  {
    // Newton with the analytic dP/drho from the estimate, on the estimate's
    // side of the critical density. Where it settles within four
    // evaluations the start was close and the isotherm regular, and the
    // secant below converges to the same density well before its ninth
    // pass; anything slower is left to the secant, whose stopping rule
    // decides the result there.
    // Once the steps shrink quadratically, the error after a step is about
    // step^3 / (previous step)^2: below 1e-12 of the density the step is
    // the last.
    double r = start, last = 0;
    HelmholtzDerivs d;
    for (int it = 0; it < 4 && Psat != 0; ++it) {
      const double delta = r * VCC;
      HelmholtzResidual(tau, delta, d);
      const double f = (1.0 + delta * d.ar_d) * RT * r - Psat;
      const double df = RT * (1.0 + 2.0 * delta * d.ar_d + delta * delta * d.ar_dd);
      if (!(df > 0) || !std::isfinite(f)) break;
      const double step = f / df, rn = r - step, a = std::fabs(step);
      if (!(rn > 0) || (Q >= 1 && rn > rhoc) || (Q <= 0 && rn < rhoc)) break;
      const bool good = std::fabs(f / Psat) < 0.001;
      if (a <= 1e-10 * r) {
        if (!good) break;  // a pressure lost in rounding: the secant decides
        if (out && Equation) {
          // The residual terms carried to rn: the energies there need ar
          // and ar_t, whose next terms are of order step^2 (below 1e-20).
          const double dd = -step * VCC;
          out->T = T;
          out->rho = rn;
          out->d = d;
          out->d.ar += dd * (d.ar_d + 0.5 * dd * d.ar_dd);
          out->d.ar_t += dd * d.ar_dt;
          out->d.ar_d += dd * d.ar_dd;
        }
        refinedOnTarget = true;
        return rn;
      }
      if (good && it > 0 && a <= 1e-5 * r && a <= 0.1 * last &&
          a * a * a <= 1e-12 * r * last * last) {
        refinedOnTarget = true;
        return rn;
      }
      last = a;
      r = rn;
    }
  }
  auto F = [&](double r) {
    HelmholtzDerivs d;
    HelmholtzResidual(tau, r * VCC, d);
    return (1.0 + r * VCC * d.ar_d) * Rs() * T * r - Psat;
  };
  const double guess = rho0;
  double f0 = F(rho0);
  double rho1 = Q >= 1 ? 0.999 * rho0 : 1.001 * rho0;
  double newRho = rho0;
  bool good = false;
  for (int pass = 1; pass <= 35; ++pass) {
    const double f1 = F(rho1);
    if (f1 == f0) {
      double est = pass == 1 ? rho0 : newRho;
      if (Q >= 1) est = std::min(est, rhoc);
      if (Q <= 0) est = std::max(est, rhoc);
      return est;
    }
    newRho = rho1 - f1 * (rho1 - rho0) / (f1 - f0);
    // A step to a negative density goes half way to zero instead (no random
    // restart: the result must not depend on anything but the inputs).
    if (newRho < 0) newRho = 0.5 * rho1;
    if (Q >= 1) newRho = std::min(newRho, rhoc);
    if (Q <= 0) newRho = std::max(newRho, rhoc);
    // Converged: two successive densities agree (a further secant step
    // would divide rounding noise by rounding noise).
    const bool settled = std::fabs(newRho - rho1) <= 1e-13 * rho1;
    rho0 = rho1; f0 = f1; rho1 = newRho;
    if (Psat != 0 && (pass >= 9 || settled) && std::fabs(f0 / Psat) < 0.001) {
      good = true;
      refinedOnTarget = settled;
      break;
    }
  }
  if (!good && Psat != 0 && std::fabs(f0 / Psat) < 0.001) good = true;
  return good && newRho > 0 ? newRho : guess;
}

// ---------------------------------------------------------------------------
// Solver building blocks

double GenEOSSolver::TSearchMin() const { return 0.999 * LowestTemperature(F); }

double GenEOSSolver::TSearchMax() const {
  // Twice the equation's upper temperature; a fluid without one searches to
  // 20 Tc (helium's range reaches 290 Tc, so the range, not Tc, must bound it).
  return F.TCorrMax > 0 && F.TCorrMax < 99999 ? 2.0 * F.TCorrMax : 20.0 * F.TCC;
}

void GenEOSSolver::Fail217() {
  SetPlaceholder(1, PropLetter(code1));
  SetPlaceholder(2, MsgQuantity(user1, code1));
  SetPlaceholder(3, PropLetter(code2));
  SetPlaceholder(4, MsgQuantity(user2, code2));
  SetError(kMsgNoConvergenceWithInputs);
}

void GenEOSSolver::Single(double T, double rho, HelmholtzDerivs& d) {
  const double tau = F.TCC / T, delta = rho * F.VCC;
  F.Helmholtz(tau, delta, d);
  const double Rs = F.Rs(), RT = Rs * T;
  S.T = T;
  S.v = 1.0 / rho;
  S.P = rho * RT * (1.0 + delta * d.ar_d);
  S.u = RT * tau * (d.a0_t + d.ar_t);
  S.h = S.u + S.P * S.v;
  S.s = Rs * (tau * (d.a0_t + d.ar_t) - d.a0 - d.ar);
}

bool GenEOSSolver::DensityTP(double T, double P, double rho0, int phase, double& rho,
                             HelmholtzDerivs& d) {
  if (!(T > 0) || !(P > 0)) return false;
  const double tau = F.TCC / T, vcc = F.VCC, rhoc = 1.0 / vcc;
  const double RT = F.Rs() * T;
  // No fluid is denser than kMaxDelta times its critical density inside any
  // equation's range; beyond that the fits turn over (the pressure falls
  // again and runs to minus infinity), so the search never leaves it.
  double lo = 0, hi = kMaxDelta * rhoc;
  const bool below = T < F.TCC;
  if (below) {
    if (phase > 0) hi = rhoc;
    if (phase < 0) lo = rhoc;
  }
  // Below Tc an unstable density (dP/drho <= 0) of the liquid branch lies
  // either in the spinodal loop, below the liquid root, or beyond the
  // densest liquid the equation describes, above it. A density seen stable
  // on the liquid side separates the two.
  double stableLiquid = kInf, liquidRef = -1;
  auto Overdense = [&](double r) {
    if (!below) return r > 1.5 * rhoc;
    if (r > stableLiquid) return true;
    if (liquidRef < 0) {
      liquidRef = F.rho_f(T);
      if (!(liquidRef > rhoc) || !std::isfinite(liquidRef)) liquidRef = 2.0 * rhoc;
    }
    return r > liquidRef;
  };
  double r = rho0;
  if (!(r > lo) || !(r < hi)) r = phase > 0 || !below ? std::min(P / RT, 0.5 * (lo + hi)) : 0.5 * (lo + hi);
  if (!(r > lo) || !(r < hi)) r = 0.5 * (lo + hi);
  const double ftol = 1e-11 * P + 1e-12;
  // A dense liquid's pressure is the small difference of terms some 1e4 kPa
  // large, so at a low pressure its rounding (~1e-8 kPa) exceeds ftol and the
  // root is never met in pressure. A stable density whose Newton correction
  // is below 1e-13 of itself is then the root: the best such one is kept for
  // when the loop ends without meeting ftol.
  double rSettled = -1, fSettled = kInf;
  for (int it = 1; it <= 100; ++it) {
    const double delta = r * vcc;
    F.HelmholtzResidual(tau, delta, d);
    const double f = r * RT * (1.0 + delta * d.ar_d) - P;
    const double df = RT * (1.0 + 2.0 * delta * d.ar_d + delta * delta * d.ar_dd);
    if (!std::isfinite(f) || !std::isfinite(df)) {
      // Outside what the equation can evaluate: a density that high is too
      // dense, one that low too thin.
      if (r > rhoc) hi = r; else lo = r;
    } else {
      if (std::fabs(f) <= ftol && df > 0) { rho = r; return true; }
      if (df > 0 && std::fabs(f) <= 1e-13 * r * df && std::fabs(f) < fSettled) {
        rSettled = r;
        fSettled = std::fabs(f);
      }
      if (df > 0) {
        if (r > rhoc && r < stableLiquid) stableLiquid = r;
        if (f < 0) lo = r; else hi = r;
      } else if (phase > 0) {
        hi = r;
      } else if (r > rhoc && Overdense(r)) {
        hi = r;  // beyond the densest state the equation describes
      } else if (below && (phase < 0 || r > rhoc)) {
        lo = r;  // inside the spinodal loop: the liquid root is denser
      } else {
        if (f < 0) lo = r; else hi = r;
      }
    }
    double rn = std::isfinite(f) && df > 0 ? r - f / df : kNaN;
    if (!(rn > lo && rn < hi)) rn = 0.5 * (lo + hi);
    // A step that no longer moves settles the root only where the pressure
    // is met to rounding: beside a spinodal, where the branch asked for ends
    // short of P, the bracket closes on the spinodal with P unmet.
    if (std::isfinite(f) && df > 0 && std::fabs(rn - r) <= 1e-14 * r &&
        std::fabs(f) <= 1e-8 * P) {
      rho = rn;
      F.HelmholtzResidual(tau, rn * vcc, d);
      return true;
    }
    if (hi - lo <= 1e-15 * hi) break;
    r = rn;
  }
  if (rSettled > 0) {
    rho = rSettled;
    F.HelmholtzResidual(tau, rSettled * vcc, d);
    return true;
  }
  return false;
}

bool GenEOSSolver::StateTP(double T, double P, double rhoStart, HelmholtzDerivs& d,
                           int forcePhase) {
  int phase = forcePhase;
  if (phase == 0 && T < F.TCC) phase = P > F.VapourPressureFor(T, 1, P) ? -1 : 1;
  double rho0 = rhoStart;
  if (!(rho0 > 0)) {
    if (phase < 0) rho0 = F.rho_f(T);
    else rho0 = std::min(P / (F.Rs() * T), 3.0 / F.VCC);
  }
  double rho;
  if (!DensityTP(T, P, rho0, phase, rho, d)) {
    // Second try from the other classic start.
    rho0 = phase < 0 ? 3.0 / F.VCC : 0.5 * P / (F.Rs() * T);
    if (!DensityTP(T, P, rho0, phase, rho, d)) return false;
  }
  Single(T, rho, d);
  S.P = P;
  return true;
}

bool GenEOSSolver::Saturation(double T, SatEnds& e) {
  e.T = T;
  const double rf = F.SaturatedDensity(T, 0), rg = F.SaturatedDensity(T, 1);
  e.vf = std::fabs(1.0 / rf);
  e.vg = 1.0 / rg;
  e.Pf = F.SatPressure(T, 0);
  e.Pg = F.isBlend ? F.SatPressure(T, 1) : e.Pf;
  GenEOSState a, b;
  IdealAtTau ideal;
  if (!SaturatedEnergy(F, T, rf, 0, F.VCC / e.vf, e.Pf, ideal, a)) return false;
  if (!SaturatedEnergy(F, T, rg, 1, F.VCC / e.vg, e.Pg, ideal, b)) return false;
  e.uf = a.u; e.hf = a.h; e.sf = a.s;
  e.ug = b.u; e.hg = b.h; e.sg = b.s;
  return true;
}

void GenEOSSolver::Mix(const SatEnds& e, double x) {
  S.T = e.T;
  S.x = x;
  S.P = F.isBlend ? F.SatPressure(e.T, x) : e.Pf;
  S.v = e.vf + x * (e.vg - e.vf);
  S.u = e.uf + x * (e.ug - e.uf);
  S.h = e.hf + x * (e.hg - e.hf);
  S.s = e.sf + x * (e.sg - e.sf);
}

// ---------------------------------------------------------------------------
// The pair solvers

void GenEOSSolver::SolveTP(double T, double P) {
  if (T <= 0) { SetError(kMsgNegativeTemperature); return; }
  if (P <= 0) { SetError(kMsgNegativePressure); return; }
  HelmholtzDerivs d;
  int phase = 0;
  if (T < F.TCC) {
    const double Psat = F.VapourPressureFor(T, 1, P);
    // Far below the triple point the saturation pressure underflows to 0.
    if (Psat > 0 && std::fabs(P - Psat) < 1e-7 * Psat) {
      SetPlaceholder(1, MsgQuantity(user2 = FromSI(Qty::Pressure, P), 2));
      SetPlaceholder(2, MsgQuantity(FromSI(Qty::Temperature, T), 1));
      SetError(kMsgSaturatedTP);
      return;
    }
    phase = P > Psat ? -1 : 1;
  }
  // Close to the critical point the vapour-pressure ancillary and the
  // equation may put (T, P) on different sides of the dome; where the side
  // the ancillary names has no stable density, the other side's is the state.
  if (!StateTP(T, P, 0, d, phase) && !(phase != 0 && StateTP(T, P, 0, d, -phase))) {
    if (phase > 0) {
      SetPlaceholder(1, MsgQuantity(FromSI(Qty::Pressure, P), 2));
      SetPlaceholder(2, MsgQuantity(FromSI(Qty::Temperature, T), 1));
      SetError(kMsgSaturatedTP);
    } else {
      Fail217();
    }
    return;
  }
  S.x = (T < F.TCC && S.v < F.VCC) ? -100 : 100;
}

void GenEOSSolver::SolveTV(double T, double v) {
  if (T <= 0) { SetError(kMsgNegativeTemperature); return; }
  F.StateTV(T, v, S);  // with the phase in S.x
}

void GenEOSSolver::SolveTX(double T, double x) {
  if (T <= 0) { SetError(kMsgDivZero); return; }
  if (T > F.TCC) { SetError(kMsgAboveCritical); return; }
  if (x > -1e-6 && x < 0) x = 0;
  if (x < 0 || x > 1) { SetError(kMsgQualityRange); return; }
  SatEnds e;
  if (!Saturation(std::min(T, F.TCC * (1 - 1e-12)), e)) return;
  e.T = T;
  Mix(e, x);
}

void GenEOSSolver::SolvePX(double P, double x) {
  if (P <= 0) { SetError(kMsgNegativePressure); return; }
  if (P > F.PCC) { SetError(kMsgAboveCritical); return; }
  if (x > -1e-6 && x < 0) x = 0;
  if (x < 0 || x > 1) { SetError(kMsgQualityRange); return; }
  double T = F.TSat(P, x);
  if (ErrorState > 0) return;
  // The inverse of the vapour pressure at an edge of the range may land a
  // rounding outside it: such a temperature is the edge.
  const double slack = 1e-12 * T;
  if (T < F.TCorrMin && T >= F.TCorrMin - slack) T = F.TCorrMin;
  if (T > F.TCorrMax && T <= F.TCorrMax + slack) T = F.TCorrMax;
  if (T < F.TCorrMin || T > F.TCorrMax) {
    SetPlaceholder(1, MsgNumber(T) + " K");
    SetPlaceholder(2, MsgNumber(P) + " kPa");
    SetPlaceholder(3, MsgNumber(F.TCorrMin) + " < T [K] < " + MsgNumber(F.TCorrMax));
    if (F.HelpContext > 0) MessageHelpContext = F.HelpContext;
    SetError(kMsgSaturationTemperatureRange);
    return;
  }
  SatEnds e;
  if (!Saturation(std::min(T, F.TCC * (1 - 1e-12)), e)) return;
  e.T = T;
  Mix(e, x);
  S.P = P;
}

void GenEOSSolver::SolveTProp(double T, double target, int code) {
  if (T <= 0) { SetError(kMsgNegativeTemperature); return; }
  const double rhoc = 1.0 / F.VCC;
  double lnLo, lnHi;
  int phase = 0;
  // Highest density searched: that of the upper pressure limit.
  const double Pmax = std::min(2.0 * F.PCorrMax, 1000.0 * F.PCC);  // as far as T: twice the range
  HelmholtzDerivs d;
  double rhoMax;
  if (!DensityTP(T, Pmax, 3.0 * rhoc, T < F.TCC ? -1 : 0, rhoMax, d)) rhoMax = 4.0 * rhoc;
  if (T < F.TCC) {
    SatEnds e;
    if (!Saturation(T, e)) return;
    const double pf = SatProp(e, code, false), pg = SatProp(e, code, true);
    const double eps = 1e-12 * (std::fabs(pf) + std::fabs(pg) + 1);
    if (pf - eps <= target && target <= pg + eps) {
      Mix(e, pg != pf ? std::clamp((target - pf) / (pg - pf), 0.0, 1.0) : 0.0);
      return;
    }
    if (target < pf) { phase = -1; lnLo = std::log(1.0 / e.vf); lnHi = std::log(rhoMax); }
    else { phase = 1; lnLo = std::log(1e-12 * rhoc); lnHi = std::log(1.0 / e.vg); }
  } else {
    lnLo = std::log(1e-12 * rhoc);
    lnHi = std::log(rhoMax);
  }
  auto f = [&](double y) {
    Single(T, std::exp(y), d);
    return Prop(S, code) - target;
  };
  double root;
  // Along an isotherm h and u have a minimum in the dense fluid: a value
  // just above it has two roots close together, which a coarse scan steps
  // over; a finer scan looks again before giving up.
  if (!BracketAndSolve(f, lnLo, lnHi, 64, 1e-14, Tol(code, target), root, passes, false) &&
      !BracketAndSolve(f, lnLo, lnHi, 1024, 1e-14, Tol(code, target), root, passes, false)) {
    Fail217();
    return;
  }
  Single(T, std::exp(root), d);
  S.x = phase < 0 ? -100 : 100;
}

bool GenEOSSolver::NewtonPT(double P, double target, int code, double T, double rho,
                            double Tlo, double Thi, int mode) {
  const double Rs = F.Rs(), vcc = F.VCC, rhoc = 1.0 / vcc;
  const double ftol = Tol(code, target);
  HelmholtzDerivs d;
  for (int it = 1; it <= 30; ++it) {
    const double tau = F.TCC / T, delta = rho * vcc;
    F.Helmholtz(tau, delta, d);
    const double RT = Rs * T;
    const double A = 1.0 + delta * d.ar_d - delta * tau * d.ar_dt;
    const double B = 1.0 + 2.0 * delta * d.ar_d + delta * delta * d.ar_dd;
    const double cv = -Rs * tau * tau * (d.a0_tt + d.ar_tt);
    const double p = rho * RT * (1.0 + delta * d.ar_d);
    const double u = RT * tau * (d.a0_t + d.ar_t);
    double X, Xt, Xr;
    switch (code) {
      case 3: X = u + p / rho; Xt = cv + Rs * A; Xr = RT * (B - A) / rho; break;
      case 4: X = u; Xt = cv; Xr = (p - T * rho * Rs * A) / (rho * rho); break;
      default:
        X = Rs * (tau * (d.a0_t + d.ar_t) - d.a0 - d.ar);
        Xt = cv / T;
        Xr = -Rs * A / rho;
        break;
    }
    const double Pt = rho * Rs * A, Pr = RT * B;
    const double fP = p - P, fX = X - target;
    if (!(B > 0)) return false;
    if (std::fabs(fP) <= 1e-11 * P + 1e-12 && std::fabs(fX) <= ftol) {
      S.T = T;
      S.v = 1.0 / rho;
      S.u = u;
      S.h = u + p / rho;
      S.s = Rs * (tau * (d.a0_t + d.ar_t) - d.a0 - d.ar);
      S.P = P;
      passes = it;
      return true;
    }
    const double det = Pt * Xr - Pr * Xt;
    if (det == 0 || !std::isfinite(det)) return false;
    double dT = -(fP * Xr - Pr * fX) / det;
    double dr = -(Pt * fX - fP * Xt) / det;
    // Damping: at most 20 % in T and 50 % in density per step.
    double k = 1.0;
    if (std::fabs(dT) > 0.2 * T) k = std::min(k, 0.2 * T / std::fabs(dT));
    if (std::fabs(dr) > 0.5 * rho) k = std::min(k, 0.5 * rho / std::fabs(dr));
    double Tn = T + k * dT, rn = rho + k * dr;
    if (Tn < Tlo) Tn = 0.5 * (T + Tlo);
    if (Tn > Thi) Tn = 0.5 * (T + Thi);
    if (Tn < F.TCC) {
      if (mode < 0 && rn < rhoc) rn = 0.5 * (rho + std::max(rhoc, rho));
      if (mode > 0 && rn > rhoc) rn = 0.5 * (rho + std::min(rhoc, rho));
    }
    if (!(rn > 0)) rn = 0.5 * rho;
    T = Tn;
    rho = rn;
  }
  return false;
}

// A blend's two-phase state at pressure P whose h, u or s (code) is the
// target, between the bubble end eb and the dew end ed of P. As for a state
// given by T and x, its two ends lie at one temperature, on the bubble and
// the dew line there, and its pressure is theirs interpolated in the
// quality: the temperature between the bubble and dew temperatures of P is
// sought where the quality that gives P also gives the target. x0 is the
// quality the target has between eb and ed, for where both ends coincide.
bool GenEOSSolver::BlendMixAtP(double P, double target, int code, const SatEnds& eb,
                               const SatEnds& ed, double x0) {
  const double Tb = eb.T, Td = ed.T;
  SatEnds e;
  auto quality = [&](const SatEnds& s) {
    return s.Pg != s.Pf ? std::clamp((P - s.Pf) / (s.Pg - s.Pf), 0.0, 1.0) : x0;
  };
  auto f = [&](double T) {
    if (!Saturation(T, e)) return kNaN;
    const double x = quality(e);
    return SatProp(e, code, false) + x * (SatProp(e, code, true) - SatProp(e, code, false)) - target;
  };
  double T = Tb;
  if (Td > Tb) {
    const int keep = ErrorState;
    const double fa = f(Tb), fb = f(Td);
    if (std::isnan(fa) || std::isnan(fb)) { ErrorState = keep; return false; }
    if (fa >= 0) T = Tb;
    else if (fb <= 0) T = Td;
    else {
      int n = 0;
      if (!BrentSolve(f, Tb, Td, fa, fb, 1e-13 * Td, Tol(code, target), 200, T, n)) {
        ErrorState = keep;
        return false;
      }
      passes += n;
    }
  }
  if (!Saturation(T, e)) return false;
  Mix(e, Td > Tb ? quality(e) : x0);
  S.T = T;
  S.P = P;
  return true;
}

void GenEOSSolver::SolvePProp(double P, double target, int code) {
  if (P <= 0) { SetError(kMsgNegativePressure); return; }
  double lo = TSearchMin(), hi = TSearchMax();
  int mode = 0;  // -1 liquid side, +1 vapour side, 0 supercritical pressure
  SatEnds eb, ed;
  double T0 = F.TCC;
  bool dome = false;
  // The dome reaches up to the ancillary vapour pressure at Tc, which for
  // some fluids lies a little above the stated critical pressure.
  const double nearTc = F.TCC * (1 - 1e-12);
  const double Ptop = P < F.PCC || !(F.PSat(nearTc, 0) > F.PCC)
                          ? F.PCC
                          : std::max(F.PCC, F.SatPressure(nearTc, 0));
  double Tb = P < Ptop ? F.TSat(P, 0) : F.TCC;
  bool belowRange = P < Ptop && Tb < lo;
  if (ErrorState > 0) {
    // The ancillary cannot be inverted far below the range; a pressure
    // under the dew pressure at the lower limit of the correlation is then
    // treated as one without a dome in the range.
    const double tAnc = std::max(F.TCorrMin, lo / 0.999);
    if (!(P < Ptop && tAnc < F.TCC)) return;
    const int keep = ErrorState;
    ErrorState = 0;
    const double Plow = F.VapourPressure(tAnc, 1);
    if (ErrorState > 0 || !(P < Plow)) { if (ErrorState == 0) ErrorState = keep; return; }
    belowRange = true;
  }
  if (belowRange) {
    // The saturation temperature lies below the range: every state of the
    // range is vapour at this pressure.
    mode = 1;
    T0 = std::max(lo, std::min(hi, F.TCC));
  } else if (P < Ptop) {
    dome = true;
    if (!Saturation(Tb, eb)) return;
    double Td = Tb;
    ed = eb;
    if (F.isBlend) {
      Td = F.TSat(P, 1);
      if (ErrorState > 0 || !Saturation(Td, ed)) return;
    }
    const double pf = SatProp(eb, code, false), pg = SatProp(ed, code, true);
    // The saturation temperature of P is the ancillary's inverse to within
    // its own tolerance, so the ends at it may miss a saturated h, u or s
    // carried from a call at T by a few parts in 1e11. The single-phase
    // search below accepts any state within Tol of the target: a target that
    // close to an end is that end. Otherwise the search leaves the dome and,
    // where the equation's isotherms are flat near Tc, finds a compressed
    // liquid or superheated state of the same P and h tenths of a kelvin away.
    const double eps = std::max({1e-12 * (std::fabs(pf) + std::fabs(pg) + 1), Tol(code, target),
                                 EndsWindow(F, Tb, pg - pf)});
    if (pf - eps <= target && target <= pg + eps) {
      const double x = pg != pf ? std::clamp((target - pf) / (pg - pf), 0.0, 1.0) : 0.0;
      if (F.isBlend && BlendMixAtP(P, target, code, eb, ed, x)) return;
      // Clear of both ends, the mixture stands only where no stable
      // single-phase state of the equation has this P and target, as for
      // (P, v): the ends need not carry the equation's own equilibrium at P,
      // so a compressed liquid or a vapour beside an end may fall inside
      // them. Such a state lies within what the saturation temperature of P
      // may be off by, which widens towards Tc: looked for only that close
      // to an end, and only within the band below Tc where the ends are
      // carried onto the stated critical point (further from Tc a mixture
      // stands as its (T, x) gave it). In the middle half of the dome only a
      // supercritical state is taken (see SinglePhaseAtP).
      const double w = std::min(eps / (pg - pf), 0.25), z = 1 - Tb / F.TCC;
      const double reach = z < 2 * kWidestBand ? std::min(0.5, 2e-3 / std::max(z, 1e-12)) : 0.0;
      const double near = std::min(x, 1 - x);
      if (besideEnds && !F.isBlend && pg > pf && x > w && x < 1 - w && near < reach &&
          SinglePhaseAtP(P, code, target, Tb, x < 0.5 ? 1 / eb.vf : 1 / ed.vg, x))
        return;
      SatEnds m = eb;
      m.vg = ed.vg; m.ug = ed.ug; m.hg = ed.hg; m.sg = ed.sg;
      Mix(m, x);
      S.T = (1 - x) * Tb + x * Td;
      S.P = P;
      return;
    }
    if (target < pf) { mode = -1; hi = Tb; T0 = Tb * 0.97; }
    else { mode = 1; lo = Td; T0 = Td * 1.05; }
  }
  HelmholtzDerivs d;
  const double Rs = F.Rs();
  {
    // First try: Newton on (T, rho) from an estimate off the saturation line.
    double Ts = T0, rs = -1;
    if (mode != 0 && !dome) {
      rs = -1;  // no saturation line to start from: the nested iteration
    } else if (mode != 0) {
      const SatEnds& e = mode < 0 ? eb : ed;
      const double rhoSat = 1.0 / (mode < 0 ? e.vf : e.vg);
      GenEOSState sat;
      F.StateAt(e.T, rhoSat, sat);
      HelmholtzDerivs ds;
      F.Helmholtz(F.TCC / e.T, rhoSat * F.VCC, ds);
      const double tau = F.TCC / e.T, delta = rhoSat * F.VCC;
      const double A = 1.0 + delta * ds.ar_d - delta * tau * ds.ar_dt;
      const double B = 1.0 + 2.0 * delta * ds.ar_d + delta * delta * ds.ar_dd;
      const double cp = -Rs * tau * tau * (ds.a0_tt + ds.ar_tt) + (B > 0 ? Rs * A * A / B : 0.0);
      const double pSat = SatProp(e, code, mode > 0);
      if (cp > 0 && std::isfinite(cp)) {
        if (code == 5) Ts = e.T * std::exp((target - pSat) / cp);
        else Ts = e.T + (target - pSat) / cp;
      }
      Ts = std::clamp(Ts, lo, hi);
      if (mode < 0) Ts = std::clamp(Ts, lo, e.T);
      rs = mode < 0 ? F.rho_f(std::min(Ts, e.T)) : P / (Rs * Ts) * (rhoSat * Rs * e.T / P);
      if (mode > 0 && rs > rhoSat) rs = rhoSat;
    } else {
      if (DensityTP(Ts, P, std::min(P / (Rs * Ts), 3.0 / F.VCC), 0, rs, d)) {
      } else {
        rs = -1;
      }
    }
    if (rs > 0 && NewtonPT(P, target, code, Ts, rs, lo, hi, mode)) {
      const bool onBranch =
          S.T >= F.TCC || mode == 0 || (mode < 0 ? S.v < F.VCC : S.v > F.VCC);
      if (onBranch) {
        S.x = (S.T < F.TCC && S.v < F.VCC) ? -100 : 100;
        if (mode < 0) S.x = -100;
        if (mode > 0) S.x = 100;
        return;
      }
    }
  }
  double T = std::clamp(T0, lo, hi);
  double rho = -1;
  const double ftol = Tol(code, target);
  bool ok = false;
  int misses = 0;
  for (passes = 1; passes <= 60; ++passes) {
    int phase = mode;
    if (mode == 0 && T < F.TCC) phase = -1;
    if (T >= F.TCC && mode != 0) phase = 0;
    if (!StateTP(T, P, rho, d, phase)) {
      // No root on this branch at T: move back inside the bracket.
      if (++misses > 8) break;
      if (mode < 0) hi = T; else lo = T;
      T = 0.5 * (lo + hi);
      rho = -1;
      continue;
    }
    rho = 1.0 / S.v;
    const double f = Prop(S, code) - target;
    if (std::fabs(f) <= ftol) { ok = true; break; }
    const double tau = F.TCC / T, delta = rho * F.VCC;
    const double cv = -Rs * tau * tau * (d.a0_tt + d.ar_tt);
    const double A = 1.0 + delta * d.ar_d - delta * tau * d.ar_dt;
    const double B = 1.0 + 2.0 * delta * d.ar_d + delta * delta * d.ar_dd;
    if (f < 0) lo = T; else hi = T;
    // At the critical point the pressure is flat in density (B = 0) and
    // the heat capacity unbounded: the step is then a bisection.
    double Tn = 0.5 * (lo + hi);
    if (B != 0 && !std::isnan(B)) {
      const double cp = cv + Rs * A * A / B;
      double df = cp;
      if (code == 5) df = cp / T;
      if (code == 4) df = cp - P * S.v * A / (T * B);
      const double step = std::isfinite(df) && df > 0 ? QuotientOr(f, df, kNaN) : kNaN;
      if (std::isfinite(step) && T - step > lo && T - step < hi) Tn = T - step;
    }
    // A Newton step lost in a huge heat capacity (dP/drho near zero) while
    // the bracket is still open: bisect instead.
    if (std::fabs(Tn - T) <= 1e-13 * T && hi - lo > 1e-12 * T) Tn = 0.5 * (lo + hi);
    if (std::fabs(Tn - T) <= 1e-13 * T) {
      // The step vanished: converged only when the residual did too (a
      // bracket pinned at the end of the temperature range is no solution).
      ok = std::fabs(f) <= 1e-6 * (1.0 + std::fabs(target));
      break;
    }
    T = Tn;
  }
  // No state found on the branch: where the fluid's end is off the
  // equation's own equilibrium at P, the state may lie on the other side of
  // the end's temperature (a vapour just below the dew temperature of P);
  // above the stated critical pressure, the equation's own critical
  // pressure may be higher still (a liquid just below Tc). Sought along the
  // isobar from the end, or from the critical density.
  if (!ok && besideEnds && !F.isBlend && (dome || mode == 0)) {
    const double Ts = dome ? (mode < 0 ? eb.T : ed.T) : std::clamp(F.TCC, TSearchMin(), TSearchMax());
    const double rs = dome ? 1 / (mode < 0 ? eb.vf : ed.vg) : 1 / F.VCC;
    if (SinglePhaseAtP(P, code, target, Ts, rs, -1)) return;
  }
  if (!ok && dome) {
    // The branch ends at the saturation temperature: the state lies on the
    // edge of the dome. Take the two-phase mixture with the quality clamped.
    const double pf = SatProp(eb, code, false), pg = SatProp(ed, code, true);
    const double raw = pg != pf ? (target - pf) / (pg - pf) : 0.0;
    const double x = std::clamp(raw, 0.0, 1.0);
    // Near Tc the ends carry the vapour pressure while the equation's own
    // pressure at their densities is a little off it, so the branch's state
    // at P stands apart from the end: at the end's temperature, or where the
    // branch has no state of P there, at the nearest temperature on the
    // branch's side of it that has one. A value in the gap between the two
    // has no state on the branch and is that end, as long as it misses the
    // end's value by no more than a thousandth: the end returned does not
    // carry the value given, and a wider miss is refused rather than
    // answered in silence. (Not while the (h|u, s) search visits its
    // pressures: a refusal there tells it to move on.)
    auto inGap = [&] {
      const double Tend = mode < 0 ? eb.T : ed.T;
      if (!besideEnds || F.isBlend || mode == 0 || !(1 - Tend / F.TCC < 2 * kWidestBand)) return false;
      const double end = mode < 0 ? pf : pg;
      if (!(std::fabs(target - end) <= 1e-3 * (std::fabs(end) + 1))) return false;
      HelmholtzDerivs dg;
      const GenEOSState kept = S;
      bool gap = false;
      double step = 1e-6 * Tend;
      for (double t = Tend; t >= TSearchMin() && t <= TSearchMax(); t = Tend + mode * step, step *= 2) {
        // (Above Tc the density found need not be on the branch's side.)
        if (!StateTP(t, P, 0, dg, mode) || (mode < 0 ? S.v > F.VCC : S.v < F.VCC)) {
          if (step > 0.05 * Tend) break;
          continue;
        }
        const double g = Prop(S, code);
        gap = mode < 0 ? (target >= g && target <= end) : (target <= g && target >= end);
        break;
      }
      S = kept;
      return gap;
    };
    if (std::fabs(raw - (mode < 0 ? 0.0 : 1.0)) < 1e-3 || inGap()) {
      if (F.isBlend && BlendMixAtP(P, target, code, eb, ed, x)) return;
      SatEnds m = eb;
      m.vg = ed.vg; m.ug = ed.ug; m.hg = ed.hg; m.sg = ed.sg;
      Mix(m, x);
      S.P = P;
      return;
    }
  }
  if (!ok) { Fail217(); return; }
  S.P = P;
  S.x = (S.T < F.TCC && S.v < F.VCC) ? -100 : 100;
  if (mode < 0) S.x = -100;
  if (mode > 0) S.x = 100;
}

// (P, v) inside the dome of a pure fluid: the mixture at the saturation
// temperature of P, as (P, h) takes it. The search over T alone would meet
// the dome's edge where the ends near Tc (the equation's own equilibrium)
// carry a pressure a little off the vapour pressure: a saturated v then
// finds a superheated or compressed state of the same P and v hundredths
// of a kelvin away. A v within what the ends move over a relative 1e-10 in
// T (the saturation temperature of P is the ancillary's inverse to
// rounding) is that end. False where the state is not saturated, the
// error state as it was.
bool GenEOSSolver::SaturatedPV(double P, double v, DomeEdge& edge) {
  if (F.isBlend) {
    // A blend's liquid end stands at the bubble pressure and its vapour end
    // at the dew pressure, and the equation's own pressure at their densities
    // is neither: the search on T meets a jump there, and a v carried from an
    // end came back as a single-phase state tenths of a kelvin away. A v at
    // the end of the temperature whose bubble (or dew) pressure is P is that
    // end; anything else is left to the search.
    // (The ends' own estimates, a blend's bubble and dew densities, lie
    // within a few percent of the ends up to Tc: a v a quarter away from
    // its side's estimate is no end, and the ends are not worked out.)
    const SavedErrorState saved;
    for (int side = 0; side < 2; ++side) {
      ErrorState = 0;
      const double T = F.TSat(P, side);
      if (ErrorState > 0 || !(T >= TSearchMin()) || !(T < F.TCC)) continue;
      double rf = 0, rg = 0;
      F.SaturatedDensityEstimates(T, rf, rg);
      const double r = side ? rg : rf;
      if (ErrorState == 0 && r > 0 && std::isfinite(r) && !(std::fabs(v * r - 1) < 0.25)) continue;
      ErrorState = 0;
      SatEnds e;
      if (!Saturation(T, e)) continue;
      const double end = side ? e.vg : e.vf;
      if (std::fabs(v - end) <= 1e-9 * end) {
        Mix(e, side);
        S.P = P;
        return true;
      }
    }
    saved.Restore();
    return false;
  }
  const double Ptop = P < F.PCC ? F.PCC : std::max(F.PCC, F.SatPressure(F.TCC * (1 - 1e-12), 0));
  if (!(P < Ptop)) return false;
  const SavedErrorState saved;
  ErrorState = 0;
  const double Tb = F.TSat(P, 0);
  if (ErrorState > 0 || !(Tb >= TSearchMin()) || !(Tb < F.TCC)) {
    saved.Restore();
    return false;
  }
  // Far from both estimates of the ends (half or twice their volumes away
  // from Tc, a quarter or four times near it, where some fluids' estimates
  // stray further from their ends) the state is single-phase whatever the
  // refinements give, and the search needs nothing from here.
  const bool awayFromTc = 1 - Tb / F.TCC > 2 * kWidestBand;
  const double k = awayFromTc ? 2 : 4;
  double rf = 0, rg = 0;
  F.SaturatedDensityEstimates(Tb, rf, rg);
  if (ErrorState > 0 || (rf > 0 && rg > 0 && (v * rf * k < 1 || v * rg > k))) {
    saved.Restore();
    return false;
  }
  // The state at Tb first, as the search would see it (from the estimates
  // of the ends where they settle it): a single-phase state whose pressure
  // there is well off P (a quarter: some vapour-pressure fits end 10 % above
  // the equation's near Tc) lies clear of both ends.
  GenEOSState at;
  F.StateTV(Tb, v, at);
  if (ErrorState > 0) {
    saved.Restore();
    return false;
  }
  // Liquid above P or vapour below it at Tb: the search may start there,
  // away from Tc (near it some vapour-pressure fits turn over or are held
  // at Pc, and Tb need not be the temperature of the ends that hold v).
  if (((at.x < 0 && at.P > P) || (at.x > 1 && at.P < P)) && awayFromTc) {
    edge.T = Tb;
    edge.f = at.P - P;
    edge.side = at.x < 0 ? -1 : 1;
  }
  if ((at.x < 0 || at.x > 1) && !(std::fabs(at.P - P) < 0.25 * P)) {
    saved.Restore();
    return false;
  }
  SatEnds e;
  if (!Saturation(Tb, e) || !(e.vf < e.vg)) {
    saved.Restore();
    return false;
  }
  const double eps = 1e-12 * (e.vf + e.vg) + EndsWindow(F, Tb, e.vg - e.vf);
  if (!(e.vf - eps <= v && v <= e.vg + eps)) {
    saved.Restore();
    return false;
  }
  // Inside the ends at Tb, clear of both: the mixture only where no
  // single-phase state of the equation has this P and v. The ends need not
  // carry the vapour pressure exactly (some fluids' liquid ends sit a few
  // tenths of a per cent below it, and some vapour-pressure fits run above
  // the equation's own curve near Tc), so a compressed liquid or vapour
  // beside an end, or a supercritical state just above Tc, may also fall
  // between the ends at the saturation temperature of its pressure.
  // (Within nanokelvins of Tc the window spans the dome: it then keeps only
  // the outer quarters to the ends.) Near Tc the equation's pressure
  // between the ends lies close to the vapour pressure, and a mixture may
  // also have a single-phase state of the same P and v hundredths of a
  // kelvin away: it wins only where it lies outside the equation's own
  // equilibrium ends, and in the middle half of the dome only where it is
  // supercritical (see SinglePhaseAtP).
  const double w = std::min(eps, 0.25 * (e.vg - e.vf));
  const double x = (v - e.vf) / (e.vg - e.vf);
  if (v > e.vf + w && v < e.vg - w && SinglePhaseAtP(P, 6, v, Tb, 1 / v, x)) return true;
  Mix(e, std::clamp((v - e.vf) / (e.vg - e.vf), 0.0, 1.0));
  S.P = P;
  return true;
}

bool GenEOSSolver::IsochoreAtP(double P, double v, double T0, bool aboveTc, double& T, int& n) {
  // The equation's own pressure along the isochore rises with T, inside the
  // dome as well: its root is the only single-phase candidate.
  const double delta = F.VCC / v, Rs = F.Rs();
  HelmholtzDerivs d;
  auto g = [&](double t) {
    F.HelmholtzResidual(F.TCC / t, delta, d);
    const double p = (1.0 + delta * d.ar_d) * Rs * t / v;
    return std::isfinite(p) ? p - P : kNaN;
  };
  const double a = TSearchMin(), b = TSearchMax();
  // Only a supercritical root: none where the isochore is above P at Tc.
  if (aboveTc) T0 = std::max(T0, F.TCC);
  if (!(T0 >= a && T0 <= b)) return false;
  double lo = T0, flo = g(lo);
  if (std::isnan(flo) || (aboveTc && flo > 0)) return false;
  double hi = lo, fhi = flo;
  // Out from T0 in widening steps until the sign changes.
  const int dir = flo < 0 ? 1 : -1;
  double step = 1e-5 * T0;
  for (int k = 0; k < 60 && (flo < 0) == (fhi < 0) && fhi != 0; ++k) {
    lo = hi;
    flo = fhi;
    hi = std::clamp(lo + dir * step, a, b);
    if (hi == lo) return false;
    fhi = g(hi);
    if (std::isnan(fhi)) return false;
    step *= 2;
  }
  if ((flo < 0) == (fhi < 0) && fhi != 0) return false;
  return BrentSolve(g, lo, hi, flo, fhi, 1e-12 * F.TCC, 1e-10 * P, 200, T, n) &&
         !(aboveTc && !(T >= F.TCC));
}

bool GenEOSSolver::SinglePhaseAtP(double P, int code, double target, double T0, double rho0,
                                  double x) {
  // In the middle half of the dome only a supercritical state beats the
  // mixture: there the mixture is what its (T, x) gave, even near Tc where
  // the fluid's ends may stand off the equation's own equilibrium (a
  // supercritical state never comes back as a mixture).
  const bool aboveTc = x > 0.25 && x < 0.75;
  const SavedErrorState saved;
  const GenEOSState kept = S;
  ErrorState = 0;
  auto fail = [&] {
    S = kept;
    saved.Restore();
    return false;
  };
  double T = 0, v = target;
  int n = 0;
  if (code == 6) {
    if (!IsochoreAtP(P, v, T0, aboveTc, T, n)) return fail();
  } else {
    // Along the isobar, parameterized by the density: each density has one
    // temperature of pressure P (the isochore's root), and h, u and s fall
    // as the density rises wherever the isobar is stable. Out from rho0 in
    // widening steps of ln rho until the sign changes, then Brent.
    GenEOSState st;
    double Tlast = T0;
    auto f = [&](double lr) {
      double t = 0;
      int k = 0;
      if (!IsochoreAtP(P, std::exp(-lr), Tlast, false, t, k)) return kNaN;
      n += k;
      Tlast = t;
      F.StateAt(t, std::exp(lr), st);
      const double y = Prop(st, code);
      return ErrorState == 0 && std::isfinite(y) ? y - target : kNaN;
    };
    const double top = std::log(kMaxDelta / F.VCC);
    double lo = std::log(rho0), flo = f(lo);
    if (std::isnan(flo)) return fail();
    double hi = lo, fhi = flo;
    const int dir = flo > 0 ? 1 : -1;
    double step = 1e-5;
    for (int k = 0; k < 40 && (flo < 0) == (fhi < 0) && fhi != 0; ++k) {
      lo = hi;
      flo = fhi;
      hi = std::min(lo + dir * step, top);
      if (hi == lo) return fail();
      fhi = f(hi);
      if (std::isnan(fhi)) return fail();
      step *= 2;
    }
    if ((flo < 0) == (fhi < 0) && fhi != 0) return fail();
    double root = 0;
    int m = 0;
    if (!BrentSolve(f, lo, hi, flo, fhi, 1e-15, Tol(code, target), 200, root, m)) return fail();
    const double r = f(root);
    if (!(std::fabs(r) <= 1e-8 * (1 + std::fabs(target)))) return fail();
    T = Tlast;
    v = std::exp(-root);
  }
  if (aboveTc && !(T >= F.TCC)) return fail();
  GenEOSState st;
  F.StateTV(T, v, st);
  if (ErrorState > 0 || !(st.x < 0 || st.x > 1) || !(std::fabs(st.P - P) <= 1e-8 * P)) return fail();
  // Below the equation's own critical temperature, a state between its own
  // equilibrium ends there is not stable: the mixture stands. (The fluid's
  // ends near Tc are carried onto the stated critical point and its vapour
  // pressure may be a fit, so a root just above Tc, or beside the fluid's
  // end, can still lie inside the equation's dome.)
  if (!F.isBlend) {
    const GenEOS::CriticalCurve& own = F.OwnCurve();
    double rl = 0, rv = 0;
    if (own.ok && T < own.Tc && F.OwnEquilibrium(1 - T / own.Tc, rl, rv) && 1 / v > rv &&
        1 / v < rl)
      return fail();
  }
  passes += n;
  S = st;
  S.P = P;
  return true;
}

void GenEOSSolver::SolvePV(double P, double v) {
  if (P <= 0) { SetError(kMsgNegativePressure); return; }
  if (v <= 0) {
    SetPlaceholder(1, "specific volume");
    SetPlaceholder(2, MsgNumber(v));
    SetError(kMsgPropertyValueRange);
    return;
  }
  DomeEdge edge;
  if (SaturatedPV(P, v, edge)) return;
  auto f = [&](double T) {
    F.StateTV(T, v, S);
    return ErrorState > 0 ? kNaN : S.P - P;
  };
  const double a = TSearchMin(), b = TSearchMax();
  double root;
  bool solved = false;
  if (edge.side != 0) {
    // A liquid denser than the bubble end lies below its temperature, a
    // vapour thinner than the dew end above it: where the pressure at the
    // end's temperature brackets P with that of the range's end, the root
    // is sought there first (fewer evaluations, none inside the dome).
    const SavedErrorState saved;
    const double lo = edge.side > 0 ? edge.T : a, hi = edge.side > 0 ? b : edge.T;
    const double flo = edge.side > 0 ? edge.f : f(lo), fhi = edge.side > 0 ? f(hi) : edge.f;
    if (flo * fhi < 0)
      solved = BrentSolve(f, lo, hi, flo, fhi, 1e-12 * F.TCC, 1e-10 * P, 200, root, passes);
    if (!solved) saved.Restore();
  }
  if (!solved &&
      !BracketAndSolve(f, a, b, 120, 1e-12 * F.TCC, 1e-10 * P, root, passes, true,
                       F.Tf > 0 ? F.Tf : LowestTemperature(F))) {
    if (ErrorState == 0) Fail217();
    return;
  }
  f(root);
  // Where the ends' pressure is off the vapour pressure, the state's
  // pressure jumps at the edge of the dome, and the search may close in on
  // the jump instead of a root.
  const bool jump = !(std::fabs(S.P - P) <= 1e-6 * P);
  S.P = P;
  SolveTV(root, v);
  S.P = P;
  // A mixture found by the search, or a jump, stands only where no
  // single-phase state of the equation has this P and v (see SaturatedPV);
  // a mixture within what the ends move over a relative 1e-10 in T of one of
  // them is that end.
  if (ErrorState > 0) return;
  const double w = std::min(1e-12 + EndsWindow(F, root, 1.0), 0.25);
  const bool mixture = S.x >= 0 && S.x <= 1, atEnd = mixture && (S.x <= w || S.x >= 1 - w);
  if (jump || (mixture && !atEnd)) SinglePhaseAtP(P, 6, v, root, 1 / v, mixture ? S.x : -1);
}

// A blend's liquid end stands at the bubble pressure, and the equation's own
// pressure at a density beside it is not that pressure (near the bottom of
// R410A's range it is below zero): the searches on T or P for a pair carried
// from the end met the liquid beside it, with a pressure out of range or a
// state hundredths of a kelvin away. The end is the temperature whose
// bubble-line y (h, u or s, each rising with T) is the given one, where z is
// that end's to a rounding.
bool GenEOSSolver::BlendLiquidEnd(int codeY, double y, int codeZ, double z, double a, double b) {
  if (codeZ == 6 && !(z < F.VCC)) return false;
  const SavedErrorState saved;
  const GenEOSState kept = S;
  SatEnds e;
  auto g = [&](double T) {
    ErrorState = 0;
    return Saturation(T, e) && ErrorState <= 0 ? SatProp(e, codeY, false) - y : kNaN;
  };
  if (!(a > 0)) a = LowestTemperature(F), b = (1 - 1e-6) * F.TCC;
  b = std::min(b, (1 - 1e-6) * F.TCC);
  const double fa = g(a), fb = g(b);
  double T = 0;
  int n = 0;
  bool end = a < b && fa <= 0 && fb >= 0 && BrentSolve(g, a, b, fa, fb, 1e-12 * F.TCC, Tol(codeY, y), 200, T, n) &&
             !std::isnan(g(T));
  if (end) {
    const double zf = SatProp(e, codeZ, false);
    end = MatchesEnd(F, codeZ, z, zf);
  }
  if (!end) {
    S = kept;
    saved.Restore();
    return false;
  }
  Mix(e, 0);
  return true;
}

bool GenEOSSolver::EndOfVolumeNear(int side, double T0, int codeY, double y, double z) {
  const SavedErrorState saved;
  const GenEOSState kept = S;
  SatEnds e;
  auto g = [&](double T) {
    ErrorState = 0;
    return Saturation(T, e) && ErrorState <= 0 ? (side ? e.vg : e.vf) - z : kNaN;
  };
  const double a = T0 * (1 - 1e-3), b = std::min(T0 * (1 + 1e-3), (1 - 1e-6) * F.TCC);
  const double fa = g(a), fb = g(b);
  double T = 0;
  int n = 0;
  bool end = a < b && !std::isnan(fa) && !std::isnan(fb) && fa * fb <= 0 &&
             BrentSolve(g, a, b, fa, fb, 1e-13 * F.TCC, 1e-13 * z, 200, T, n) && !std::isnan(g(T)) &&
             std::fabs((side ? e.vg : e.vf) - z) <= 1e-9 * z;
  if (end) {
    const double yEnd = SatProp(e, codeY, side);
    end = MatchesEnd(F, codeY, y, yEnd);
  }
  if (!end) {
    S = kept;
    saved.Restore();
    return false;
  }
  Mix(e, side);
  return true;
}

void GenEOSSolver::SolveEV(double target, double v, int code) {
  if (v <= 0) {
    SetPlaceholder(1, "specific volume");
    SetPlaceholder(2, MsgNumber(v));
    SetError(kMsgPropertyValueRange);
    return;
  }
  auto f = [&](double T) {
    F.StateTV(T, v, S);
    return ErrorState > 0 ? kNaN : Prop(S, code) - target;
  };
  const double a = TSearchMin(), b = TSearchMax();
  double root;
  if (!BracketAndSolve(f, a, b, 120, 1e-12 * F.TCC, Tol(code, target), root, passes, true,
                       F.Tf > 0 ? F.Tf : LowestTemperature(F))) {
    if (ErrorState == 0) Fail217();
    return;
  }
  SolveTV(root, v);
  // Where the ends' pressure is off the equation's own at their densities
  // (Steam_IAPWS: the vapour end's by a part in 1e4), h = u + P v jumps at
  // the edge of the dome, and a pair carried from an end came back as the
  // single-phase state beside it, millikelvins away. A single-phase answer
  // within a thousandth of an end's volume is checked against that end.
  if (ErrorState <= 0 && (S.x < 0 || S.x > 1) && root < (1 - 1e-6) * F.TCC) {
    const int side = S.x > 1 ? 1 : 0;
    const SavedErrorState before;
    const double vEnd = std::fabs(1.0 / F.SaturatedDensity(root, side));
    const bool nearEnd = ErrorState <= 0 && std::fabs(v - vEnd) <= 1e-3 * v;
    before.Restore();
    if (nearEnd) EndOfVolumeNear(side, root, code, target, v);
  }
}

void GenEOSSolver::SolveSV(double s, double v) { SolveEV(s, v, 5); }

bool GenEOSSolver::NewtonES(double target, double s, int code, double& T, double& rho) {
  const double Rs = F.Rs(), vcc = F.VCC;
  const double tMin = TSearchMin(), tMax = TSearchMax();
  const double ftol = 1e-12 * (1.0 + std::fabs(target)), stol = 1e-13 * (1.0 + std::fabs(s));
  HelmholtzDerivs d;
  for (int it = 1; it <= 40; ++it) {
    const double tau = F.TCC / T, delta = rho * vcc;
    F.Helmholtz(tau, delta, d);
    const double RT = Rs * T;
    const double A = 1.0 + delta * d.ar_d - delta * tau * d.ar_dt;
    const double B = 1.0 + 2.0 * delta * d.ar_d + delta * delta * d.ar_dd;
    const double cv = -Rs * tau * tau * (d.a0_tt + d.ar_tt);
    const double p = rho * RT * (1.0 + delta * d.ar_d);
    const double u = RT * tau * (d.a0_t + d.ar_t);
    const double S = Rs * (tau * (d.a0_t + d.ar_t) - d.a0 - d.ar);
    // Residuals and their slopes in T and in ln rho.
    double X, XT, XL;
    if (code == 4) { X = u; XT = cv; XL = (p - T * rho * Rs * A) / rho; }
    else { X = u + p / rho; XT = cv + Rs * A; XL = RT * (B - A); }
    const double ST = cv / T, SL = -Rs * A;
    const double fX = X - target, fS = S - s;
    if (!std::isfinite(fX) || !std::isfinite(fS)) return false;
    if (std::fabs(fX) <= ftol && std::fabs(fS) <= stol) return B > 0;
    const double det = XT * SL - XL * ST;
    if (det == 0 || !std::isfinite(det)) return false;
    double dT = -(fX * SL - XL * fS) / det;
    double dL = -(XT * fS - fX * ST) / det;
    double k = 1.0;
    if (std::fabs(dT) > 0.3 * T) k = 0.3 * T / std::fabs(dT);
    if (std::fabs(k * dL) > 2.0) k = 2.0 / std::fabs(dL);
    const double Tn = T + k * dT;
    const double rn = rho * std::exp(k * dL);
    if (!std::isfinite(Tn) || !std::isfinite(rn)) return false;
    if (Tn < tMin || Tn > tMax || rn <= 0 || rn * vcc > kMaxDelta) return false;
    if (std::fabs(Tn - T) <= 1e-15 * T && std::fabs(rn - rho) <= 1e-15 * rho) {
      T = Tn; rho = rn;
      return B > 0 && std::fabs(fX) <= 1e3 * ftol && std::fabs(fS) <= 1e3 * stol;
    }
    T = Tn;
    rho = rn;
  }
  return false;
}

int GenEOSSolver::SinglePhaseAnswer(double T, double rho) {
  HelmholtzDerivs d;
  Single(T, rho, d);
  const double P = S.P;
  if (!std::isfinite(P) || P <= 0 || !std::isfinite(S.h) || !std::isfinite(S.s)) return 0;
  if (T < TSearchMin() || T > TSearchMax()) return 0;
  // (P, h) at this pressure finds the state on its branch when the state
  // lies clearly off the ancillary dome: above Tc, or below it a liquid
  // denser than the saturated liquid 0.1 % above the bubble pressure or a
  // vapour less dense than the saturated vapour 0.1 % below the dew
  // pressure (not a metastable state, nor one of the loops the equation
  // draws inside the dome); its phase flag is the one (P, h) gives.
  if (T >= F.TCC) {
    S.x = 100;
    return 1;
  }
  if (S.v < F.VCC) {
    if (P > 1.001 * F.VapourPressureFor(T, 0, P) && rho > F.rho_f(T)) {
      S.x = -100;
      return 1;
    }
    return 0;
  }
  const double Pd = F.VapourPressureFor(T, 1, P);
  if (P < 0.999 * Pd && rho < F.rho_g(T)) {
    S.x = 100;
    return P > 0.99 * Pd ? 2 : 1;
  }
  return 0;
}

namespace {
// u and s at (T, rho) as StateAt gives them (T and v set, P not): for a fluid
// with a coefficient table from the energies-only residual evaluation.
void EnergiesAt(GenEOS& f, double T, double rho, GenEOSState& st) {
  if (!f.Equation) {
    f.StateAt(T, rho, st);
    return;
  }
  const double tau = f.TCC / T, delta = rho * f.VCC;
  HelmholtzDerivs d;
  f.Equation->ideal.Evaluate(tau, delta, d);
  f.Equation->residual.EvaluateEnergy(tau, delta, d);
  const double RT = f.Rs() * T;
  st.T = T;
  st.v = 1.0 / rho;
  st.u = RT * tau * (d.a0_t + d.ar_t);
  st.s = f.Rs() * (tau * (d.a0_t + d.ar_t) - d.a0 - d.ar);
}
}  // namespace

// What the fluid kept for the (h|u, s) solver is forgotten once any of the
// fields it was computed from changed.
void GenEOSSolver::ForgetStaleKeptStates() {
  if (F.endsIdentity_ == F.Identity()) return;
  F.endsMemo_ = {};
  F.criticalKept_ = false;
  F.endsIdentity_ = F.Identity();
}

namespace {
// The estimated saturated densities at T; near the critical point (where the
// saturated ends come from the equation, not from the estimates) the ends
// SaturatedDensity gives, so that a search over the estimated ends looks
// for the dome the answer will have.
void EndEstimates(GenEOS& F, double T, double& rf, double& rg) {
  const bool estimated = F.SaturatedDensityEstimates(T, rf, rg);
  if (!estimated) {
    // The fluid's own answers: kept to the vapour pressure as the answer's.
    rf = F.OnVapourPressure(T, 0, rf);
    rg = F.OnVapourPressure(T, 1, rg);
  }
  if (!NearCriticalT(F, T)) return;
  // There the ends are what the answer takes: the estimates refined (an
  // estimate may stray from its refinement near Tc) and passed on.
  const double rf0 = rf, rg0 = rg;
  if (estimated) {
    rf = F.OnVapourPressure(T, 0, F.RefinedFromEstimate(T, 0, rf0));
    rg = F.OnVapourPressure(T, 1, F.RefinedFromEstimate(T, 1, rg0));
  }
  rf = F.NearCriticalDensity(T, 0, rf0, rf);
  rg = F.NearCriticalDensity(T, 1, rg0, rg);
}
}  // namespace

double GenEOSSolver::EstimatedEnds(double T, GenEOSState& liq, GenEOSState* vap) {
  ForgetStaleKeptStates();
  for (const GenEOS::EstimatedEndsMemo& m : F.endsMemo_) {
    if (m.T != T || (vap && !m.vap)) continue;
    liq = m.liq;
    if (vap) *vap = m.vapour;
    return m.rf;
  }
  const int before = ErrorState;
  double rf, rg;
  EndEstimates(F, T, rf, rg);
  EnergiesAt(F, T, rf, liq);
  liq.h = liq.u + F.SatPressure(T, 0) * liq.v;
  if (vap) {
    EnergiesAt(F, T, rg, *vap);
    vap->h = vap->u + F.SatPressure(T, 1) * vap->v;
  }
  if (ErrorState == before) {
    GenEOS::EstimatedEndsMemo& m = F.endsMemo_[F.endsNext_++ % F.endsMemo_.size()];
    m.T = T;
    m.rf = rf;
    m.vap = vap != nullptr;
    m.liq = liq;
    if (vap) m.vapour = *vap;
  }
  return rf;
}

double GenEOSSolver::CriticalEntropy() {
  ForgetStaleKeptStates();
  if (!F.criticalKept_) {
    GenEOSState crit;
    F.StateAt(F.TCC, 1.0 / F.VCC, crit);
    F.criticalS_ = crit.s;
    F.criticalKept_ = true;
  }
  return F.criticalS_;
}

void GenEOSSolver::SolveES(double target, double s, int code) {
  // At constant enthalpy (or internal energy) the entropy falls as the
  // pressure rises, so the answer is the state of (P, h) at the pressure
  // whose entropy is s. A single-phase answer comes from Newton on (T, rho)
  // together, in a few Helmholtz evaluations; clear of the dome it is the
  // answer as it stands. A two-phase one starts from the saturation line
  // (inside the dome h - T s is the Gibbs energy of the saturated ends) and
  // Newton on ln P over (P, h) states closes in; the bracketed scan is the
  // last resort. On the edge of the dome, where the ancillary ends and the
  // equation disagree a little and two states can carry the same h and s,
  // the saturated one is taken, as the scan from low pressures finds it.
  struct CoarseTSat {
    int& depth;
    explicit CoarseTSat(int& d) : depth(d) { ++depth; }
    ~CoarseTSat() { --depth; }
  } coarse(F.coarseTSat_);
  // The (P, h) states visited keep the fluid's dome as it stands: the search
  // takes the saturated state where the equation also has a single-phase one
  // of nearly the same h and s.
  struct KeepDome {
    bool& on;
    const bool was;
    explicit KeepDome(bool& b) : on(b), was(b) { on = false; }
    ~KeepDome() { on = was; }
  } keepDome(besideEnds);
  const int c1 = code1, c2 = code2;
  const double tMin = TSearchMin(), tMax = TSearchMax();
  const double Tlo = std::max(tMin, LowestTemperature(F)), Thi = (1 - 1e-6) * F.TCC;
  const bool dome = Thi > Tlo;
  // The pressure searches keep the temperature of the state nearest the
  // root on the vapour's edge of the dome (a mixture of quality 0.9 or more,
  // or a vapour): the saturated vapour end is sought from there when they
  // fail.
  double dewT = 0, dewMiss = kInf;
  auto f = [&](double P) {
    ErrorState = 0;
    SolvePProp(P, target, code);
    code1 = c1; code2 = c2;
    if (ErrorState > 0) { ErrorState = 0; return kNaN; }
    if (!(S.T >= tMin && S.T <= tMax)) return kNaN;
    const double r = S.s - s;
    if (((S.x >= 0.9 && S.x <= 1) || (S.x >= 100 && S.v > F.VCC)) && std::fabs(r) < dewMiss) {
      dewMiss = std::fabs(r);
      dewT = S.T;
    }
    return r;
  };
  // The saturated ends at T from their estimated densities, with the
  // ancillary vapour pressures (as the saturated ends are formed).
  auto ends = [&](double T, GenEOSState& liq, GenEOSState* vap) {
    return EstimatedEnds(T, liq, vap);
  };
  // The saturated liquid as ends gives it, with the slopes along that line
  // of its entropy and of its Gibbs energy h - T s (the estimated density
  // and the vapour pressure differenced over 1e-7 T; the rest analytic).
  auto liquidSlopes = [&](double T, GenEOSState& liq, double& dsdT, double& dgdT) {
    double rf, rg, rf2, rg2;
    const double dT = 1e-7 * T;
    EndEstimates(F, T, rf, rg);
    EndEstimates(F, T + dT, rf2, rg2);
    const double Ps = F.VapourPressure(T, 0), dPs = (F.VapourPressure(T + dT, 0) - Ps) / dT;
    const double drho = (rf2 - rf) / dT;
    const double tau = F.TCC / T, delta = rf * F.VCC, Rs = F.Rs();
    HelmholtzDerivs d;
    F.Helmholtz(tau, delta, d);
    const double RT = Rs * T;
    liq.T = T;
    liq.v = 1.0 / rf;
    liq.P = rf * RT * (1.0 + delta * d.ar_d);
    liq.u = RT * tau * (d.a0_t + d.ar_t);
    liq.s = Rs * (tau * (d.a0_t + d.ar_t) - d.a0 - d.ar);
    liq.h = liq.u + Ps * liq.v;
    const double cv = -Rs * tau * tau * (d.a0_tt + d.ar_tt);
    const double A = 1.0 + delta * d.ar_d - delta * tau * d.ar_dt;
    const double dudrho = Rs * F.TCC * d.ar_dt * F.VCC;
    dsdT = cv / T - Rs * A / rf * drho;
    const double dhdT = cv + dudrho * drho + dPs / rf - Ps / (rf * rf) * drho;
    dgdT = dhdT - liq.s - T * dsdT;
  };
  // (NaN is never compared: an ordered comparison with it raises the
  // invalid-operation flag.)
  auto finite = [](double a, double b) { return std::isfinite(a) && std::isfinite(b); };
  // The energy of the pair: h, or u for (u, s).
  auto energy = [code](const GenEOSState& st) { return code == 4 ? st.u : st.h; };
  const bool liquidSide = dome && s < CriticalEntropy();
  // Liquid side: the temperature Ts of the saturated liquid of entropy s.
  // Along the isentrope h rises with pressure: below hf(Ts) the state lies
  // inside the dome, above it in the liquid; near it on the edge.
  double Ts = 0;
  bool edge = false, twoPhaseFirst = !liquidSide && dome && code == 3;
  // The estimated ends may put the saturated liquid of entropy s a little
  // below the lowest temperature (they stray by a few hundredths of a kelvin
  // at some triple points): the end is then sought from just above it.
  bool belowLowest = false;
  if (liquidSide) {
    auto sl = [&](double T) {
      GenEOSState st;
      ends(T, st, nullptr);
      return st.s - s;
    };
    auto slSlope = [&](double T, double& slope) {
      GenEOSState st;
      double dg;
      liquidSlopes(T, st, slope, dg);
      return st.s - s;
    };
    const double a = sl(Tlo), b = sl(Thi);
    // Close to Tc the saturated liquid's entropy is steep in T and the
    // saturation temperature of the two-phase state lies within
    // millikelvins of Ts, which bounds its search: Ts is then found to
    // the solver's accuracy.
    auto liquidTs = [&]() {
      if (!BracketedNewton(slSlope, Tlo, Thi, a, b, 1e-5 * F.TCC, 40, Ts)) return false;
      return !NearCriticalT(F, Ts) ||
             BracketedNewton(slSlope, Tlo, Thi, a, b, 1e-11 * F.TCC, 80, Ts);
    };
    if (finite(a, b) && a < 0 && b > 0 && liquidTs()) {
      GenEOSState liq;
      ends(Ts, liq, nullptr);
      const double e = energy(liq), eps = 1e-3 * (std::fabs(e) + F.Rs() * F.TCC);
      if (std::isfinite(e) && target < e + eps) {
        twoPhaseFirst = code == 3;
        edge = target > e - eps;
      }
    } else {
      Ts = 0;
      belowLowest = finite(a, b) && !(a < 0) && b > 0;
      // Between the entropy of the saturated liquid just below Tc and that
      // of the critical point (the ends close onto it within the last
      // microkelvins): no saturated liquid of entropy s lies below Thi, and
      // the state is looked for in the dome first, as on the vapour side.
      if (finite(a, b) && a < 0 && !(b > 0)) twoPhaseFirst = code == 3;
    }
  }
  bool twoPhaseTried = false;
  // Near Tc a saturated end carried at full precision has single-phase
  // neighbours of nearly the same h and s (the ends there come from the
  // equation's own equilibrium, not from the isotherm at T), and the
  // searches below may settle on one of them. The same holds further down
  // for u: the saturated liquid's u is the equation's at its density, but
  // the vapour pressure it is saturated at is not that density's pressure,
  // so the (P, u) states on either side of the bubble line jump in entropy
  // and the pressure searches miss the end. The end whose entropy is s is
  // therefore tried first (near Tc always, elsewhere for a value on the
  // edge of the liquid side): found by a secant in T on the states (T, x)
  // give, it is the answer when it carries the target as well, to well
  // within the accuracy of the searches.
  // (Far from Tc too where the estimated ends put the liquid end below the
  // lowest temperature, and the searches, bounded by it, miss the end.)
  auto savedEnd = [&](double T0, double x, bool anyT = false) {
    if (!(T0 > Tlo && T0 < F.TCC) ||
        !(anyT || NearCriticalT(F, T0) || (x == 0 && belowLowest)))
      return false;
    const int before = ErrorState;
    // (The secant may step far from T0, even below the lowest temperature,
    // where the ends are not formed: there it stops.)
    auto sAt = [&](double T) {
      ErrorState = 0;
      if (!(T > Tlo && T < F.TCC)) return kNaN;
      SolveTX(T, x);
      return ErrorState > 0 ? kNaN : S.s - s;
    };
    double T1 = T0, T2 = T0 * (1 - 1e-9), f1 = sAt(T1), f2 = sAt(T2);
    for (int it = 0; it < 20 && finite(f1, f2) && f2 != 0 && f2 != f1 &&
                     std::fabs(T2 - T1) > 1e-15 * T2;
         ++it) {
      const double T3 = T2 - f2 * (T2 - T1) / (f2 - f1);
      T1 = T2;
      f1 = f2;
      T2 = T3;
      f2 = sAt(T2);
    }
    // (Away from Tc, where the dome is steep for few fluids only, the end
    // must carry the values to a rounding: a liquid a hundred-thousandth
    // denser than the end is no saturated state. Along an isentrope u
    // moves with the density by only P v per unit of dv/v (du = -P dv; h
    // moves by v dP, far more), which for a liquid at a low vapour pressure
    // is far below the rounding of u itself: the mismatch is also held to
    // that scale (beside the rounding of T s that the search in T leaves),
    // so that a compressed liquid well above the vapour pressure is not
    // taken for the end it shares u and s with.)
    const bool nearTc = NearCriticalT(F, T0);
    const double tol = nearTc ? 1e-8 : 1e-11, de = std::fabs(energy(S) - target);
    if (finite(f1, f2) && ErrorState == 0 && de <= tol * (std::fabs(target) + F.Rs() * F.TCC) &&
        (nearTc || de <= 1e-10 * S.P * S.v + 1e-14 * S.T * (std::fabs(S.s) + F.Rs())) &&
        std::fabs(S.s - s) <= tol * (std::fabs(s) + F.Rs())) {
      ErrorState = before;
      passes = 0;
      return true;
    }
    ErrorState = before;
    return false;
  };
  // The saturated vapour end and a vapour a little warmer than it may carry
  // the same h and s as well: the end's h is formed with the vapour
  // pressure, not with the equation's pressure at its density, and for u the
  // two share T and v and differ only in P. A vapour answer close to the dew
  // pressure therefore gives way to the saturated vapour end of entropy s
  // (sought from its temperature) when that end carries the target too,
  // as on the liquid side.
  // Whether v lies within a thousandth of the saturated vapour's estimated
  // volume at T (the end itself is refined from the estimate): the
  // equation's state at that end, which (u, s) reaches on its own, may be
  // the answer.
  auto atVapourEnd = [&](double T, double v) {
    if (!dome || !(v > F.VCC) || !(T < F.TCC)) return false;
    const int before = ErrorState;
    GenEOSState liq, vap;
    EstimatedEnds(T, liq, &vap);
    const bool failed = ErrorState != before;
    ErrorState = before;
    return !failed && std::fabs(v - vap.v) <= 1e-3 * vap.v;
  };
  auto dewFirst = [&]() {
    if (!dome || !(S.x >= 100) || !(S.v > F.VCC) || !(S.T < F.TCC) ||
        !(S.P > 0.95 * F.VapourPressureFor(S.T, 1, S.P)))
      return;
    // (The end must carry the pair as closely as the answer does, or to a
    // rounding: near Tc savedEnd accepts a wider miss.)
    auto miss = [&](const GenEOSState& st) {
      return std::fabs(energy(st) - target) / (std::fabs(target) + F.Rs() * F.TCC) +
             std::fabs(st.s - s) / (std::fabs(s) + F.Rs());
    };
    const GenEOSState answer = S;
    const int p = passes;
    // First a cheap look: the ends at the answer's T and just below it,
    // extended to the entropy s, must carry the target to 1e-4; an ordinary
    // vapour near the dew line misses by far more.
    const int before = ErrorState;
    const double T1 = answer.T, T2 = T1 * (1 - 1e-3);
    SolveTX(T1, 1);
    const GenEOSState e1 = S;
    SolveTX(T2, 1);
    const GenEOSState e2 = S;
    const bool failed = ErrorState != before;
    ErrorState = before;
    const double k = QuotientOr(s - e1.s, e1.s - e2.s, kNaN);
    const double eAtS = energy(e1) + k * (energy(e1) - energy(e2));
    if (failed || !(std::fabs(eAtS - target) <= 1e-4 * (std::fabs(target) + F.Rs() * F.TCC)) ||
        !savedEnd(answer.T, 1, true) || miss(S) > std::max(miss(answer), 1e-12)) {
      S = answer;
      passes = p;
    }
  };
  if (dome && Ts > 0 && savedEnd(Ts, 0, edge)) return;
  if (dome && belowLowest && savedEnd(Tlo * (1 + 1e-4), 0)) return;
  // Above Thi, within a millionth of Tc, the ends close onto the critical
  // point and no search below reaches them: an end whose entropy is s lies
  // there when s falls between that end's entropy at Thi and the critical
  // one. It is bracketed on (Thi, Tc) and taken as above.
  auto endAboveThi = [&](int side) {
    if (!dome) return false;
    const int before = ErrorState;
    GenEOSState e[2];
    ends(Thi, e[0], &e[1]);
    const bool failed = ErrorState != before;
    ErrorState = before;
    const double sc = CriticalEntropy();
    if (failed || !finite(e[side].s, sc) ||
        !(side == 0 ? s > e[0].s && s < sc : s < e[1].s && s > sc))
      return false;
    auto sAt = [&](double T) {
      ErrorState = 0;
      SolveTX(T, side);
      return ErrorState > 0 ? kNaN : S.s - s;
    };
    const double Ttop = F.TCC * (1 - 1e-13);
    const double fa = sAt(Thi), fb = sAt(Ttop);
    double Te = 0;
    int k = 0;
    const bool found = finite(fa, fb) && (fa < 0) != (fb < 0) &&
                       BrentSolve(sAt, Thi, Ttop, fa, fb, 1e-15 * F.TCC, 0.0, 100, Te, k);
    ErrorState = before;
    return found && savedEnd(Te, side);
  };
  // Whether the pair can lie near the ends of the near-critical band at
  // all: within the span of the ends at twice the widest band below Tc,
  // widened by a margin and, where the vapour's entropy or energy still
  // rises with T there (it may peak inside the band), by its tangent up to
  // Tc (above the curve, which bends down onto the critical point). The
  // ends there need no near-critical curve of the fluid, dear to build.
  auto nearTheBand = [&]() {
    const double T40 = F.TCC * (1 - 2 * kWidestBand), dT = 1e-4 * T40;
    if (!(T40 > Tlo)) return true;
    const int before = ErrorState;
    GenEOSState liq, vap, liq2, vap2;
    ends(T40, liq, &vap);
    ends(T40 + dT, liq2, &vap2);
    const bool failed = ErrorState != before;
    ErrorState = before;
    const double ds = 0.25 * (vap.s - liq.s), dE = 0.25 * (energy(vap) - energy(liq));
    const double reach = (F.TCC - T40) / dT;
    const double sUp = std::max(0.0, vap2.s - vap.s) * reach;
    const double eUp = std::max(0.0, energy(vap2) - energy(vap)) * reach;
    if (failed || !finite(ds, dE) || !finite(sUp, eUp)) return true;
    return s > liq.s - ds && s < vap.s + ds + sUp && target > energy(liq) - dE &&
           target < energy(vap) + dE + eUp;
  };
  // The ends above Thi lie within that span too: they are sought only for a
  // pair inside it.
  const bool band = dome && nearTheBand();
  if (band && (endAboveThi(0) || endAboveThi(1))) return;
  if (band) {
    // Within the near-critical band the entropy of an end need not be
    // monotonic in T (the ends there are carried onto the stated critical
    // point, and for some fluids s_g has its maximum inside the band): the
    // band is scanned, evenly in ln(1 - T/Tc), for every crossing of s by
    // either end. The ends at the nodes are kept for the last few fluids,
    // so that a pair outside their span costs nothing more.
    constexpr int n = 40;
    struct Node {
      double T, s[2], h[2], u[2];
    };
    struct Grid {
      const GenEOS* fluid = nullptr;
      GenEOS::MemoIdentity identity;
      bool ok = false;
      std::array<Node, n + 1> node;
      double sLo, sHi, hLo, hHi, uLo, uHi;
    };
    static std::array<Grid, 4> grids;
    static size_t nextGrid = 0;
    const double lower =
        std::max(Tlo, F.TCC * (1 - 1.999 * std::min(F.NearCriticalBand(), kWidestBand)));
    const double zLo = 1 - Thi / F.TCC, zHi = 1 - lower / F.TCC;
    Grid* kept = nullptr;
    for (Grid& g : grids)
      if (g.fluid == &F && g.identity == F.Identity()) kept = &g;
    Grid& grid = kept ? *kept : grids[nextGrid++ % grids.size()];
    if (!kept) {
      grid.fluid = &F;
      grid.identity = F.Identity();
      grid.ok = zHi > zLo && NearCriticalT(F, lower);
      const int before = ErrorState;
      grid.sLo = grid.hLo = grid.uLo = kInf;
      grid.sHi = grid.hHi = grid.uHi = -kInf;
      for (int i = 0; i <= n && grid.ok; ++i) {
        Node& nd = grid.node[static_cast<size_t>(i)];
        nd.T = i == 0 ? Thi : F.TCC * (1 - zLo * std::pow(zHi / zLo, static_cast<double>(i) / n));
        GenEOSState e[2];
        ends(nd.T, e[0], &e[1]);
        for (int k = 0; k < 2; ++k) {
          nd.s[k] = e[k].s;
          nd.h[k] = e[k].h;
          nd.u[k] = e[k].u;
          grid.sLo = std::min(grid.sLo, e[k].s);
          grid.sHi = std::max(grid.sHi, e[k].s);
          grid.hLo = std::min(grid.hLo, e[k].h);
          grid.hHi = std::max(grid.hHi, e[k].h);
          grid.uLo = std::min(grid.uLo, e[k].u);
          grid.uHi = std::max(grid.uHi, e[k].u);
        }
        grid.ok = ErrorState == before && finite(grid.sHi - grid.sLo, grid.hHi - grid.hLo) &&
                  std::isfinite(grid.uHi - grid.uLo);
      }
      ErrorState = before;
    }
    const double eLo = code == 4 ? grid.uLo : grid.hLo, eHi = code == 4 ? grid.uHi : grid.hHi;
    const double ds = 0.01 * (grid.sHi - grid.sLo), dE = 0.01 * (eHi - eLo);
    const bool inBand = grid.ok && s > grid.sLo - ds && s < grid.sHi + ds && target > eLo - dE &&
                        target < eHi + dE;
    for (int i = 1; i <= n && inBand; ++i) {
      const Node& na = grid.node[static_cast<size_t>(i - 1)];
      const Node& nb = grid.node[static_cast<size_t>(i)];
      for (int side = 0; side < 2; ++side) {
        const double fa = na.s[side] - s, fb = nb.s[side] - s;
        if ((fa < 0) == (fb < 0)) continue;
        auto se = [&](double T) {
          GenEOSState e[2];
          ends(T, e[0], &e[1]);
          return e[side].s - s;
        };
        double Te = 0;
        int k = 0;
        if (BrentSolve(se, nb.T, na.T, fb, fa, 1e-11 * F.TCC, 0.0, 100, Te, k) &&
            savedEnd(Te, side))
          return;
      }
    }
  }
  auto twoPhase = [&]() {
    twoPhaseTried = true;
    // The saturation temperature: the root of g_f(T) - (h - T s), which
    // rises with T up to Ts. Close to the critical point the ends come from
    // the equation carried onto the stated critical point, their Gibbs
    // energies differ a little, and h_fg is small: the root is then taken
    // where the state lies on the chord between the two ends, T replaced by
    // the chord's slope c = h_fg / s_fg (the same function where g_f = g_g).
    // For (u, s) the chord of u is the only form (u - T s is no potential
    // the ends share), looked for close to Tc alone.
    bool chord = code == 4;
    auto slopeOf = [&](double T, GenEOSState& liq) {
      if (!chord) return T;
      GenEOSState vap;
      ends(T, liq, &vap);
      const double c = QuotientOr(energy(vap) - energy(liq), vap.s - liq.s, T);
      return std::isfinite(c) ? c : T;
    };
    auto phi = [&](double T) {
      GenEOSState st;
      ends(T, st, nullptr);
      const double c = slopeOf(T, st);
      return energy(st) - c * st.s - (target - c * s);
    };
    // (The slope of the h form; for u it is a guide the bracket corrects.)
    auto phiSlope = [&](double T, double& slope) {
      GenEOSState st;
      double ds;
      liquidSlopes(T, st, ds, slope);
      const double c = slopeOf(T, st);
      slope += s + (T - c) * ds;
      return energy(st) - c * st.s - (target - c * s);
    };
    auto pressureAt = [&](double Tr) {
      GenEOSState liq, vap;
      ends(Tr, liq, &vap);
      const double x = QuotientOr(target - energy(liq), energy(vap) - energy(liq), kNaN);
      return std::isfinite(x) && x > -0.02 && x < 1.02 ? F.VapourPressure(Tr, std::clamp(x, 0.0, 1.0)) : 0.0;
    };
    const double upper = Ts > 0 ? Ts : Thi;
    double T = 0, P = 0;
    for (int pass = chord ? 1 : 0; pass < 2 && !(P > 0); ++pass) {
      chord = pass > 0;
      const double lower = code == 4 ? std::max(Tlo, F.TCC * (1 - 2 * F.NearCriticalBand())) : Tlo;
      if (!(lower < upper)) break;
      const double fa = phi(lower), fb = phi(upper);
      bool found = finite(fa, fb) && (fa < 0) != (fb < 0) &&
                   BracketedNewton(phiSlope, lower, upper, fa, fb, 1e-7 * F.TCC, 60, T);
      if (found && (chord || !NearCriticalT(F, T))) P = pressureAt(T);
      if (chord && !(P > 0) && code == 3) {
        // The ends of a fluid whose ancillaries stray near Tc need not keep
        // the function monotonic there: scan the near-critical part of the
        // range (evenly in ln(1 - T/Tc)) for a root that lies in the dome.
        const double zHi = std::min(2 * F.NearCriticalBand(), 1 - lower / F.TCC);
        const double zLo = 1 - upper / F.TCC;
        const int n = 48;
        double Ta = upper, pa = fb;
        for (int i = 1; i <= n && zHi > zLo && !(P > 0); ++i) {
          const double Tb = F.TCC * (1 - zLo * std::pow(zHi / zLo, static_cast<double>(i) / n));
          const double pb = phi(Tb);
          if (finite(pa, pb) && (pa < 0) != (pb < 0) &&
              BracketedNewton(phiSlope, Tb, Ta, pb, pa, 1e-7 * F.TCC, 60, T)) {
            found = true;
            P = pressureAt(T);
          }
          Ta = Tb;
          pa = pb;
        }
      }
      // Far from the critical point the first pass decides.
      if (found ? !NearCriticalT(F, T) : !NearCriticalT(F, upper)) break;
    }
    if (!(P > 0) && edge && code == 3) P = F.VapourPressure(Ts, 0);
    return std::isfinite(P) && P > 0 && NewtonLogP(f, P, s, target, code == 4);
  };
  // (u, s): the near-critical part of the dome first (its search covers no
  // more), unless the saturated liquid of entropy s lies below it; away
  // from Tc the single phase comes first as before.
  if (dome && code == 4 && !twoPhaseFirst && NearCriticalT(F, Ts > 0 ? Ts : Thi)) {
    twoPhaseFirst = true;
  }
  // Whether the answer carries the pair: beside the ends (P, h) may give an
  // end that misses the energy by up to a thousandth.
  auto carries = [&]() {
    return std::fabs(energy(S) - target) <= 1e-8 * (std::fabs(target) + F.Rs() * F.TCC) &&
           std::fabs(S.s - s) <= 1e-8 * (std::fabs(s) + F.Rs());
  };
  // A two-phase answer that misses the pair is kept only for want of a
  // better one: the searches below may find the vapour that carries it.
  std::optional<GenEOSState> inexact;
  if (twoPhaseFirst && twoPhase()) {
    if (carries()) {
      dewFirst();
      return;
    }
    inexact = S;
  }
  double P0 = 0, newtonDewT = 0, vapourT = 0, vapourRho = 0;
  {
    // A single phase: Newton on (T, rho) from the saturated liquid of
    // entropy s on the liquid side, else from a dilute gas at the critical
    // temperature.
    double T = F.TCC, rho = 1e-3 / F.VCC;
    const bool fromLiquid = Ts > 0;
    if (fromLiquid) {
      GenEOSState liq;
      rho = ends(Ts, liq, nullptr);
      T = Ts;
    }
    bool ok = NewtonES(target, s, code, T, rho);
    if (!ok && fromLiquid) {
      T = F.TCC;
      rho = 1e-3 / F.VCC;
      ok = NewtonES(target, s, code, T, rho);
    }
    if (ok) {
      const int answer = SinglePhaseAnswer(T, rho);
      if (answer == 1 || (answer == 2 && (twoPhaseTried || code != 3))) {
        passes = 0;
        if (answer == 2 || atVapourEnd(T, S.v)) dewFirst();
        return;
      }
      if (answer == 2) {
        // Near the dew line: a saturated answer first.
        const GenEOSState single = S;
        if (twoPhase()) { dewFirst(); return; }
        S = single;
        passes = 0;
        dewFirst();
        return;
      }
      if (std::isfinite(S.P) && S.P > 0) P0 = S.P;
      // A vapour on the edge of the dome: for (u, s) the saturated vapour
      // end of this T and v when the equation's pressure there is off the
      // vapour pressure (u and s depend on T and v alone).
      if (S.v > F.VCC && T < F.TCC) {
        newtonDewT = T;
        // The state itself, when the fluid's own saturated vapour at T is
        // denser: (T, v) names it a vapour, though its pressure lies on the
        // dome's side of the vapour pressure (near Tc, and where the vapour
        // pressure is off the equation), so that no (P, h) state is it.
        const int before = ErrorState;
        const double rg = F.SaturatedDensity(T, 1);
        if (ErrorState == before && rho < rg) {
          vapourT = T;
          vapourRho = rho;
        }
        ErrorState = before;
      }
    }
  }
  // The vapour Newton found, as the answer (see below).
  auto newtonVapour = [&]() {
    if (!(vapourT > 0)) return false;
    HelmholtzDerivs d;
    ErrorState = 0;
    Single(vapourT, vapourRho, d);
    S.x = 100;
    passes = 0;
    return true;
  };
  if (!twoPhaseTried && dome && (code == 3 || code == 4) && twoPhase()) {
    if (!carries() && newtonVapour()) return;
    dewFirst();
    return;
  }
  if (P0 > 0 && NewtonLogP(f, P0, s, target)) {
    if (!carries() && newtonVapour()) return;
    dewFirst();
    return;
  }
  // The saturated vapour's own h and s: s(P) at constant h steps at the
  // dew pressure (the saturated end is not the equation's state of its
  // density at the vapour pressure), the Newton steps straddle the step
  // without closing, and the scan below may close on it or on nothing. The
  // end is sought from the searches' nearest state on that edge.
  if (dome && dewT > 0 && savedEnd(dewT, 1, true)) return;
  if (dome && newtonDewT > 0 && newtonDewT != dewT && savedEnd(newtonDewT, 1, true)) return;
  ScanES(target, s, code);
  if (ErrorState == 0) dewFirst();
  // The scan found no state, or took the step of s(P) at the dew pressure
  // for one: the vapour Newton found carries both values exactly.
  if (ErrorState > 0 || !carries()) newtonVapour();
  if (inexact && (ErrorState > 0 || !carries())) {
    // The closer of the two misses.
    auto miss = [&](const GenEOSState& st) {
      return std::fabs(energy(st) - target) / (std::fabs(target) + F.Rs() * F.TCC) +
             std::fabs(st.s - s) / (std::fabs(s) + F.Rs());
    };
    if (ErrorState > 0 || miss(*inexact) <= miss(S)) {
      S = *inexact;
      ErrorState = 0;
      passes = 0;
    }
  }
  if (ErrorState > 0 && edge && code == 3 && Ts > 0) {
    // A saturated liquid's own h and s where the vapour pressure is tiny:
    // at constant h the liquid's entropy hardly moves with pressure, so the
    // pressure searches above find no root. The saturated liquid of entropy
    // s (a secant in T from Ts, on the ends the answer takes) is the answer
    // when it carries h.
    const int failed = ErrorState;
    auto sAt = [&](double T) {
      ErrorState = 0;
      SolveTX(T, 0);
      return ErrorState > 0 ? kNaN : S.s - s;
    };
    double T1 = Ts, T2 = Ts * (1 + 1e-4), f1 = sAt(T1), f2 = sAt(T2);
    for (int it = 0; it < 30 && finite(f1, f2) && f2 != f1 && std::fabs(T2 - T1) > 1e-12 * T2; ++it) {
      const double T3 = T2 - f2 * (T2 - T1) / (f2 - f1);
      T1 = T2;
      f1 = f2;
      T2 = T3;
      f2 = sAt(T2);
    }
    if (finite(f1, f2) && ErrorState == 0 && std::fabs(S.h - target) <= 1e-9 * (1.0 + std::fabs(target)) &&
        std::fabs(S.s - s) <= 1e-9 * (1.0 + std::fabs(s)))
      return;
    ErrorState = failed;
  }
}

template <class Fn>
bool GenEOSSolver::NewtonLogP(Fn&& f, double P, double s, double target, bool secant) {
  // Newton on y = ln P with the slope ds/dln P = -P v / T of constant h
  // (exact for a single phase and an equilibrium mixture; near enough for
  // the mixture of the ancillary ends and for constant u), inside the
  // bracket the residuals have shown. Done when the residual is within the
  // accuracy of the (P, h) state or the step within 1e-13 in ln P. With
  // secant, from the second step on the slope is that of the last two
  // residuals (for constant u, where the slope of constant h is too far
  // off to converge in the passes allowed).
  double y = std::log(P), lo = -kInf, hi = kInf, yPrev = 0, rPrev = kNaN;
  const double stol = 1e-13 * (1.0 + std::fabs(s));
  for (int it = 1; it <= 12; ++it) {
    const double r = f(std::exp(y));
    if (std::isnan(r)) return false;
    passes = it;
    // A single-phase (P, h) state holds h to 1e-10 (1 + |h|): its entropy
    // no closer than that over T.
    const bool single = S.x <= -100 || S.x >= 100;
    if (std::fabs(r) <= (single ? std::max(stol, 1e-10 * (1.0 + std::fabs(target)) / S.T) : stol))
      return true;
    if (r > 0) lo = y; else hi = y;
    // The step: in P for a dense state (s nearly linear in P there), in
    // ln P for a gas (s nearly linear in ln P).
    const double P = std::exp(y), dP = r * S.T / S.v;
    double yn;
    if (S.v < F.VCC) {
      yn = P + dP > 0 ? std::log(P + dP) : y - 2.0;
    } else {
      yn = y + dP / P;
    }
    if (secant && std::isfinite(rPrev) && r != rPrev) {
      const double ys = y - r * (y - yPrev) / (r - rPrev);
      if (std::isfinite(ys)) yn = ys;
    }
    yPrev = y;
    rPrev = r;
    if (!std::isfinite(yn)) return false;
    yn = std::clamp(yn, y - 2.0, y + 2.0);
    if (!(yn > lo && yn < hi)) {
      if (!std::isfinite(lo) || !std::isfinite(hi)) return false;
      yn = 0.5 * (lo + hi);
    }
    if (std::fabs(yn - y) <= 1e-13) {
      // The root lies within 1e-13 of y: the state there is the answer
      // (the scan's bracket closes to the same width).
      f(std::exp(yn));
      return ErrorState == 0 && std::fabs(S.s - s) <= 1e-7 * (1.0 + std::fabs(s));
    }
    y = yn;
  }
  return false;
}

void GenEOSSolver::ScanES(double target, double s, int code) {
  // At constant enthalpy (or internal energy) the entropy falls as the
  // pressure rises (ds/dP = -v/T at constant h), through the dome as well, so
  // s(P) - s has one root in ln P. The pressures are scanned upwards for its
  // sign change and Brent's method closes the bracket. A pressure at which no
  // state of the given h lies inside the temperature range is skipped by the
  // scan (it proves nothing about the side of the root); the bracket is
  // formed by the two nearest pressures that have a state.
  const double Pmax = std::min(2.0 * F.PCorrMax, 1000.0 * F.PCC);  // as far as T: twice the range
  if (!(Pmax > 0) || !(F.PCC > 0)) { Fail217(); return; }
  const double yLo = std::log(1e-9 * F.PCC), yHi = std::log(Pmax);
  const int c1 = code1, c2 = code2;
  const double tMin = TSearchMin(), tMax = TSearchMax();
  int inner = 0;
  auto f = [&](double y) {
    ++inner;
    ErrorState = 0;
    SolvePProp(std::exp(y), target, code);
    code1 = c1; code2 = c2;
    if (ErrorState > 0) { ErrorState = 0; return kNaN; }
    // A state below the temperature range (a saturation temperature of the
    // ancillaries far outside it) counts as none.
    if (!(S.T >= tMin && S.T <= tMax)) return kNaN;
    return S.s - s;
  };
  // Scan upwards; remember the first and the last pressure with a state.
  const int n = 40;
  double ya = 0, fa = kNaN, yb = yLo, fb = kNaN, root = 0;
  double yFirst = 0, fFirst = kNaN, yLast = 0, fLast = kNaN;
  int iFirst = -1, iLast = -1;
  bool bracketed = false;
  auto at = [&](int i) { return i >= n ? yHi : yLo + (yHi - yLo) * i / n; };
  for (int i = 0; i <= n; ++i) {
    yb = at(i);
    fb = f(yb);
    if (std::isnan(fb)) continue;
    if (fb == 0) { passes = inner; return; }
    if (iFirst < 0) { iFirst = i; yFirst = yb; fFirst = fb; }
    iLast = i; yLast = yb; fLast = fb;
    if (!std::isnan(fa) && (fa > 0) != (fb > 0)) { bracketed = true; break; }
    ya = yb; fa = fb;
  }
  // The pressures with a state may form a window narrower than the scan's
  // step (a state near the lower temperature limit): when the residual has
  // one sign across the window, the root may lie between its edge and the
  // next scanned pressure. Bisect towards the edge for a point of the other
  // sign.
  auto edge = [&](double yIn, double fIn, double yOut) {
    for (int k = 0; k < 40; ++k) {
      const double ym = 0.5 * (yIn + yOut);
      const double fm = f(ym);
      if (std::isnan(fm)) { yOut = ym; continue; }
      if (fm == 0 || (fm > 0) != (fIn > 0)) {
        ya = std::min(ym, yIn); yb = std::max(ym, yIn);
        fa = ya == ym ? fm : fIn; fb = yb == ym ? fm : fIn;
        return true;
      }
      yIn = ym; fIn = fm;
      if (std::fabs(yIn - yOut) < 1e-14) break;
    }
    return false;
  };
  if (!bracketed && iFirst > 0 && fFirst < 0) bracketed = edge(yFirst, fFirst, at(iFirst - 1));
  if (!bracketed && iLast >= 0 && iLast < n && fLast > 0) bracketed = edge(yLast, fLast, at(iLast + 1));
  int brentPasses = 0;
  if (bracketed) {
    const bool ok = BrentSolve(f, ya, yb, fa, fb, 1e-13, 1e-13 * (1.0 + std::fabs(s)), 100, root,
                               brentPasses);
    double fr = f(root);
    // The bracket may close on a jump of s(P) instead of a root: where the
    // ancillary dome and the equation disagree (near the lower limit, and
    // beside the ends of the dome, where the saturated ends are not the
    // states of their density at the vapour pressure) s(P) jumps at the
    // saturation pressure. The bracket then holds a root on one side of
    // the jump as well (it changed sign an odd number of times): either side
    // with a sign change is closed in turn, from the lower pressure up, and
    // a state that has the given entropy there is the answer.
    const double exact = 1e-8 * (1.0 + std::fabs(s));
    if (ok && !std::isnan(fr) && std::fabs(fr) > exact) {
      // Beside the jump the (P, h) states are those of a direct call: the
      // saturation temperature to full precision (the search's coarse one
      // moves the dew and bubble lines by up to a millikelvin) and the
      // single-phase state the equation has next to a saturated end, where
      // the root the dome hid may lie.
      struct Beside {
        bool& on;
        int& coarse;
        const bool was;
        const int depth;
        Beside(bool& b, int& c) : on(b), coarse(c), was(b), depth(c) { on = true; coarse = 0; }
        ~Beside() { on = was; coarse = depth; }
      };
      std::optional<Beside> beside(std::in_place, besideEnds, F.coarseTSat_);
      // The jump may be a narrow spike (the saturated end at exactly the
      // pressure whose dew or bubble state carries the value): each side is
      // probed at widening distances for a residual of the other sign.
      const double jump = root;
      for (int dir = -1; dir <= 1; dir += 2) {
        const double yOut = dir < 0 ? ya : yb, fOut = f(yOut);
        if (!std::isfinite(fOut)) continue;
        double yIn = jump, fIn = kNaN;
        for (double d = 1e-9; d < 1e-4 && std::fabs(d) < std::fabs(yOut - jump); d *= 10) {
          yIn = jump + dir * d;
          fIn = f(yIn);
          if (std::isfinite(fIn) && (fIn > 0) != (fOut > 0)) break;
        }
        int k = 0;
        double r = 0;
        if (!std::isfinite(fIn) || (fIn > 0) == (fOut > 0) ||
            !BrentSolve(f, std::min(yIn, yOut), std::max(yIn, yOut), dir < 0 ? fOut : fIn,
                        dir < 0 ? fIn : fOut, 1e-13, 1e-13 * (1.0 + std::fabs(s)), 100, r, k))
          continue;
        const double fs = f(r);
        if (!std::isnan(fs) && std::fabs(fs) <= exact) {
          passes = inner;
          return;
        }
      }
      beside.reset();
      fr = f(root);
    }
    passes = inner;
    // Failing that, the jump itself is taken when it is small: a state on
    // the edge of the dome, which (P, h) takes as saturated.
    const double tol = (ok ? 1e-5 : 1e-7) * (1.0 + std::fabs(s));
    if (!std::isnan(fr) && std::fabs(fr) <= tol) return;
  }
  passes = inner;
  ErrorState = 0;
  Fail217();
}

void GenEOSSolver::SolveXProp(double target, double x, int code) {
  if (x > -1e-6 && x < 0) x = 0;
  if (x < 0 || x > 1) { SetError(kMsgQualityRange); return; }
  double Tlo = F.Tf > 0 ? F.Tf : F.TCorrMin;
  if (F.TCorrMin > 0 && F.TCorrMin < Tlo) Tlo = F.TCorrMin;
  if (!(Tlo > 0)) Tlo = 0.3 * F.TCC;
  const double Thi = F.TCC * (1 - 1e-9);
  SatEnds e;
  auto f = [&](double T) {
    if (!Saturation(T, e)) return kNaN;
    return SatProp(e, code, false) + x * (SatProp(e, code, true) - SatProp(e, code, false)) -
           target;
  };
  // Scan from the low end for the first sign change (the mixture property
  // need not be monotonic in T near the critical point).
  const int n = 16;
  double a = Tlo, fa = f(a);
  if (std::isnan(fa)) { if (ErrorState == 0) Fail217(); return; }
  double root = 0;
  bool found = false;
  for (int i = 1; i <= n && !found; ++i) {
    const double b = Tlo + (Thi - Tlo) * i / n;
    const double fb = f(b);
    if (std::isnan(fb)) break;
    if (fa * fb <= 0) {
      found = BrentSolve(f, a, b, fa, fb, 1e-12 * F.TCC, Tol(code, target), 200, root, passes);
      break;
    }
    a = b; fa = fb;
  }
  if (!found && !std::isnan(fa)) {
    // Near Tc the mixture property of a quality in the middle rises to a
    // maximum and falls again to the critical value within the last steps
    // of the scan, so a value there crosses twice between two points and
    // no sign change is seen. The last two steps are scanned again with
    // points closing in on Tc geometrically (down to 1e-9 Tc from it).
    const double top = F.TCC;
    double aa = Tlo + (Thi - Tlo) * (n - 2) / n, faa = f(aa);
    double d = top - aa;
    while (!std::isnan(faa) && !found && d > 2e-9 * top) {
      d *= 0.85;
      const double b = top - d;
      if (!(b > aa)) continue;
      const double fb = f(b);
      if (std::isnan(fb)) break;
      if (faa * fb <= 0) {
        found = BrentSolve(f, aa, b, faa, fb, 1e-12 * F.TCC, Tol(code, target), 200, root, passes);
        break;
      }
      aa = b; faa = fb;
    }
  }
  if (!found) {
    // No sign change seen: either no saturated state of this quality has
    // the value (it lies beyond the line's reach, which for h and u of the
    // vapour is a maximum inside the range), or the line reaches it only
    // around an extreme between two points of the scan.
    ErrorState = 0;
    const SatLineRange range = RangeAlongSatLine(
        [&](double T) {
          const double v = f(T);
          ErrorState = 0;
          return std::isnan(v) ? v : v + target;
        },
        Tlo, Thi);
    const double margin = 1e-9 * (1.0 + std::fabs(target));
    if (range.ok && (target > range.hi + margin || target < range.lo - margin)) {
      RefuseBeyondSatLine(code, target, x, range,
                          [&](int c, double si) { return UserValue(c, si); }, ForName());
      return;
    }
    if (range.ok) {
      const double ta = std::min(range.Tlo, range.Thi), tb = std::max(range.Tlo, range.Thi);
      const double fa = f(ta), fb = f(tb);
      if (!std::isnan(fa) && !std::isnan(fb) && fa * fb <= 0)
        found = BrentSolve(f, ta, tb, fa, fb, 1e-12 * F.TCC, Tol(code, target), 200, root, passes);
    }
    if (!found) { ErrorState = 0; Fail217(); return; }
  }
  if (!Saturation(root, e)) return;
  Mix(e, x);
}

double GenEOSSolver::UserValue(int code, double si) const {
  if (code == 3 || code == 4) si -= hoff;
  if (code == 5) si -= soff;
  if (UnitInfo().Specific == SpecificType::Molar && code >= 3 && code <= 6) si *= F.MW;
  ConvertFromSI(code, si);
  return si;
}

std::string GenEOSSolver::ForName() const {
  const auto& table = SubstanceTable();
  const std::string name =
      F.ID >= 0 && F.ID < static_cast<int>(table.size()) ? table[static_cast<size_t>(F.ID)].Name : "";
  return name.empty() ? std::string() : (" for " + name).substr(0, 35);
}

bool GenEOSSolver::RefuseBelowRange(int in1, int in2, double a, double b) {
  const double Tmin = F.TCorrMin;
  if (!(Tmin > 0)) return false;
  // The property held and the one that rises with T along it: h, u, s and v
  // at constant P; h and u at constant s; h, u and s at constant v. A value
  // below the one of the state at Tmin on the same P, s or v is colder.
  int held = 0, mono = 0;
  double heldV = 0, monoV = 0;
  if (in1 == 2 && in2 >= 3 && in2 <= 6) {
    held = 2, heldV = a, mono = in2, monoV = b;
  } else if ((in1 == 3 || in1 == 4) && in2 == 5) {
    held = 5, heldV = b, mono = in1, monoV = a;
  } else if (in1 >= 3 && in1 <= 5 && in2 == 6) {
    held = 6, heldV = b, mono = in1, monoV = a;
  } else {
    return false;
  }
  // The value of the rising property at temperature T on the held line;
  // NaN when that state cannot be computed.
  auto valueAt = [&](double T) {
    GenEOSState at;
    GenEOSSolver probe(F, at);
    // A failing probe words its message as the call's (which then stands).
    probe.code1 = code1, probe.code2 = code2, probe.user1 = user1, probe.user2 = user2;
    probe.hoff = hoff, probe.soff = soff;
    const int saved = ErrorState;
    ErrorState = 0;
    if (held == 2) probe.SolveTP(T, heldV);
    else if (held == 5) probe.SolveTProp(T, heldV, 5);
    else probe.SolveTV(T, heldV);
    const bool probed = ErrorState <= 0;
    ErrorState = saved;
    if (!probed) return kNaN;
    return mono == 3 ? at.h : mono == 4 ? at.u : mono == 5 ? at.s : at.v;
  };
  // (NaN is tested first: an ordered comparison with it raises the invalid
  // flag.)
  const double ref = valueAt(Tmin);
  if (std::isnan(ref) || !(monoV < ref)) return false;
  // Where the property falls as T rises from Tmin (water's volume below its
  // density maximum, and what follows from it along an isentrope), a value
  // below the one at Tmin may belong to a warmer state: no verdict then.
  const double warmer = valueAt(Tmin * (1 + 1e-3));
  if (std::isnan(warmer) || !(warmer > ref)) return false;
  auto fmt = [](double x) { return FormatNumber(x, DecForm{DecStyle::Auto, 4}); };
  ErrorState = 0;
  SetPlaceholder(1, fmt(F.TCorrMin) + " < T [K] < " + fmt(F.TCorrMax));
  SetPlaceholder(2, "below " + fmt(Tmin) + " K (" + PropLetter(code1) + "=" + MsgQuantity(user1, code1) +
                        ", " + PropLetter(code2) + "=" + MsgQuantity(user2, code2) + ")");
  SetPlaceholder(3, ForName());
  if (F.HelpContext > 0) MessageHelpContext = F.HelpContext;
  SetError(kMsgTemperatureRange);
  return true;
}

bool GenEOSSolver::TemperatureInReach(double T) {
  // Far below the fluid's range the ancillaries and the Helmholtz terms
  // (powers of tau, exponentials in Tc/T) overflow before any solver could
  // judge the state: such a temperature is refused with the range message.
  if (!(T > 0) || T >= kReachFloor * LowestTemperature(F)) return true;
  auto fmt = [](double x) { return FormatNumber(x, DecForm{DecStyle::Auto, 4}); };
  SetPlaceholder(1, fmt(F.TCorrMin) + " < T [K] < " + fmt(F.TCorrMax));
  SetPlaceholder(2, fmt(T) + " K");
  SetPlaceholder(3, ForName());
  if (F.HelpContext > 0) MessageHelpContext = F.HelpContext;
  SetError(kMsgTemperatureRange);
  return false;
}

void GenEOSSolver::Solve(int in1, int in2, double a, double b) {
  if (in1 == 1 && !TemperatureInReach(a)) return;
  switch (in1 * 10 + in2) {
    case 12: SolveTP(a, b); break;
    case 13: SolveTProp(a, b, 3); break;
    case 14: SolveTProp(a, b, 4); break;
    case 15: SolveTProp(a, b, 5); break;
    case 16: SolveTV(a, b); break;
    case 17: SolveTX(a, b); break;
    case 23: SolvePProp(a, b, 3); break;
    case 24: SolvePProp(a, b, 4); break;
    case 25: SolvePProp(a, b, 5); break;
    case 26: SolvePV(a, b); break;
    case 27: SolvePX(a, b); break;
    case 34: SetError(kMsgEnergyInputs); break;
    case 35: SolveES(a, b, 3); break;
    case 45: SolveES(a, b, 4); break;
    case 36: SolveEV(a, b, 3); break;
    case 46: SolveEV(a, b, 4); break;
    case 37: SolveXProp(a, b, 3); break;
    case 47: SolveXProp(a, b, 4); break;
    case 56: SolveSV(a, b); break;
    case 57: SolveXProp(a, b, 5); break;
    case 67: SolveXProp(a, b, 6); break;
    default: SetError(kMsgPropIndicator); break;
  }
  // A blend's (h, s) or (u, s) carried from its liquid end: the searches
  // meet the liquid beside the end (see BlendLiquidEnd), a few hundredths of
  // a kelvin away, or fail; a liquid answer is checked against the end of
  // its entropy nearby, a failure against the whole bubble line.
  if (F.isBlend && (in2 == 5 && (in1 == 3 || in1 == 4))) {
    if (ErrorState <= 0 && S.x < 0 && S.T < F.TCC)
      BlendLiquidEnd(5, b, in1, a, S.T * (1 - 1e-3), S.T * (1 + 1e-3));
    else if (ErrorState > 0)
      BlendLiquidEnd(5, b, in1, a);
  }
  if (ErrorState == kMsgNoConvergenceWithInputs) RefuseBelowRange(in1, in2, a, b);
}

}  // namespace zor
