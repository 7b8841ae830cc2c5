// Pieces shared by the GenEOS sources: the solver of the state from two
// properties and small numeric helpers. Not for use outside the engine.
#pragma once
#include <cmath>
#include <limits>
#include <string>

#include "properties/eos/geneos.h"

namespace zor {

// Message number format of the property messages (automatic, 4 digits).
std::string MsgNumber(double x);
// "value units" of a quantity code (the value already in the user's units).
std::string MsgQuantity(double x, int code);
// One-letter names of the property codes 1..7.
const char* PropLetter(int code);

// Saturated end states at one temperature (SI).
struct SatEnds {
  double T = 0, Pf = 0, Pg = 0;
  double vf = 0, vg = 0, uf = 0, ug = 0, hf = 0, hg = 0, sf = 0, sg = 0;
};

// The saturation-pressure memo of a fluid on while one state is solved
// (the fluid's parameters cannot change meanwhile); the previous setting
// back at the end.
class SatPressureMemoScope {
 public:
  explicit SatPressureMemoScope(GenEOS& f) : f_(f), was_(f.satMemo_) {
    f.satMemo_.on = true;
    f.satMemo_.valid = false;
  }
  ~SatPressureMemoScope() { f_.satMemo_ = was_; }
  SatPressureMemoScope(const SatPressureMemoScope&) = delete;
  SatPressureMemoScope& operator=(const SatPressureMemoScope&) = delete;

 private:
  GenEOS& f_;
  GenEOS::SatPressureMemo was_;
};

class GenEOSSolver {
 public:
  GenEOSSolver(GenEOS& f, GenEOSState& st) : F(f), S(st) {}
  GenEOS& F;
  GenEOSState& S;
  // Codes and values of the call in the user's units (for messages).
  int code1 = 0, code2 = 0;
  double user1 = 0, user2 = 0;
  // The reference offsets of h (and u) and s, to show SI values as the user's.
  double hoff = 0, soff = 0;
  int passes = 0;  // iterations of the last solve (tests, diagnostics)
  // Whether (P, h|u|s) looks for a stable single-phase state of the
  // equation where the fluid's dome or a failed search would answer (off
  // while the (h|u, s) search visits its pressures).
  bool besideEnds = true;

  // Runs the solver of the ordered pair (in1 < in2) on SI values a, b.
  void Solve(int in1, int in2, double a, double b);

  // ---- building blocks ----
  void Fail217();
  // An SI value of the property of a code in the user's units and basis.
  double UserValue(int code, double si) const;
  // " for <fluid>" for the range messages.
  std::string ForName() const;
  // Single-phase state at T, rho from one Helmholtz evaluation; d receives
  // the derivatives.
  void Single(double T, double rho, HelmholtzDerivs& d);
  // Density at (T, P) on the branch phase (-1 liquid, +1 vapour, 0 any
  // single root); rho0 the start; d receives the residual part there (no
  // ideal part). False when it does not converge.
  bool DensityTP(double T, double P, double rho0, int phase, double& rho, HelmholtzDerivs& d);
  // The (T, P) state with the phase chosen by the ancillary vapour pressure.
  bool StateTP(double T, double P, double rhoStart, HelmholtzDerivs& d, int forcePhase = 0);
  bool Saturation(double T, SatEnds& e);
  void Mix(const SatEnds& e, double x);  // two-phase state at e.T

  void SolveTP(double T, double P);
  void SolveTProp(double T, double target, int code);  // code 3 h, 4 u, 5 s
  void SolveTV(double T, double v);
  void SolveTX(double T, double x);
  void SolvePProp(double P, double target, int code);  // 3 h, 4 u, 5 s
  bool BlendMixAtP(double P, double target, int code, const SatEnds& eb, const SatEnds& ed,
                   double x0);
  // Newton on (T, rho) together for (P, h|u|s), kept inside [Tlo, Thi] and
  // on the branch mode (-1 liquid, +1 vapour, 0 any); false when it does not
  // converge (the caller falls back on the nested iteration).
  bool NewtonPT(double P, double target, int code, double T, double rho, double Tlo,
                double Thi, int mode);
  void SolvePV(double P, double v);
  // Where (P, v) is single-phase at the saturation temperature of P: that
  // temperature, the pressure there less P, and -1 liquid or +1 vapour.
  struct DomeEdge {
    double T = 0, f = 0;
    int side = 0;
  };
  bool SaturatedPV(double P, double v, DomeEdge& edge);
  // The temperature where the equation's pressure on the isochore v is P,
  // sought out from T0 (aboveTc: only a supercritical one); n receives the
  // passes. False where there is none in the range.
  bool IsochoreAtP(double P, double v, double T0, bool aboveTc, double& T, int& n);
  // The guard of every pair with the pressure, where the fluid's dome (or a
  // failed search beside it) would answer a mixture or nothing: a
  // single-phase state of the equation with pressure P whose h, u, s or v
  // (code 3 to 6) is the target, sought from T0 and the density rho0 (for
  // v, on its isochore; else along the isobar), and kept only where it is
  // stable, outside the equation's own equilibrium ends at its temperature.
  // x is the quality of the mixture it would replace (-1 for none). True
  // with the state in S, else false with S and the error state as they were.
  bool SinglePhaseAtP(double P, int code, double target, double T0, double rho0, double x);
  void SolvePX(double P, double x);
  void SolveEV(double target, double v, int code);     // (h or u, v)
  // A blend's liquid end of the given h, u or s (codeY, value y) and s or v
  // (codeZ, value z), at a temperature in [a, b] (the whole dome when a is
  // 0): true with the end in S, else false with S and the error state as
  // they were.
  bool BlendLiquidEnd(int codeY, double y, int codeZ, double z, double a = 0, double b = 0);
  // The saturated end (side 0 liquid, 1 vapour) whose v is z, sought within
  // a thousandth of T0, where the given h, u or s (codeY, value y) is that
  // end's: true with the end in S, else false with S and the error state as
  // they were.
  bool EndOfVolumeNear(int side, double T0, int codeY, double y, double z);
  void SolveES(double target, double s, int code);     // (h or u, s)
  // Newton on ln P for (h|u, s) from P: f(P) solves (P, h|u) into S and
  // gives its entropy less s (NaN when there is no state). True when it
  // converges, with the state in S.
  template <class Fn>
  bool NewtonLogP(Fn&& f, double P, double s, double target, bool secant = false);
  // The single-phase state at (T, rho) into S; 1 when (P, h) at its
  // pressure gives it (clear of the ancillary dome), with the phase flag
  // (P, h) gives, 2 the same for a vapour within 1 % of the dew pressure,
  // 0 otherwise.
  int SinglePhaseAnswer(double T, double rho);
  // The saturated liquid (and, with vap, the vapour) at T from the
  // estimated densities with the ancillary vapour pressures: T, v, u, h, s
  // (not P); answers the liquid's density. Kept by the fluid for the
  // temperatures the (h|u, s) solver visits on every call.
  double EstimatedEnds(double T, GenEOSState& liq, GenEOSState* vap);
  // The entropy at the critical point (kept by the fluid).
  double CriticalEntropy();
  void ForgetStaleKeptStates();
  // The bracketed search of (h|u, s): a scan of ln P and Brent's method.
  void ScanES(double target, double s, int code);
  // Newton on (T, rho) together for (h|u, s) from (T, rho); false when it
  // does not reach a stable single-phase state inside the temperature range.
  bool NewtonES(double target, double s, int code, double& T, double& rho);
  void SolveXProp(double target, double x, int code);  // (h|u|s|v, x)
  void SolveSV(double s, double v);

  // False with error 137 (the range message) for a temperature so far below
  // the fluid's range that its functions cannot be evaluated there.
  bool TemperatureInReach(double T);
  // After the pair's search failed: error 137 when the state given lies
  // colder than the lowest temperature of the fluid's range (the search does
  // not go there; the state at (T, P) there is computed with a warning).
  bool RefuseBelowRange(int in1, int in2, double a, double b);

  double TSearchMin() const;
  double TSearchMax() const;
};

// Brent's method on [a, b] with f(a), f(b) of opposite signs. Stops when the
// bracket is below xtol or |f| below ftol; false when the bracket is not
// valid, the pass limit is reached or f reports failure (returns NaN).
template <class Fn>
bool BrentSolve(Fn&& f, double a, double b, double fa, double fb, double xtol, double ftol,
                int maxPass, double& root, int& passes) {
  passes = 0;
  if (std::isnan(fa) || std::isnan(fb) || fa * fb > 0) return false;
  if (fa == 0) { root = a; return true; }
  if (fb == 0) { root = b; return true; }
  double c = a, fc = fa, d = b - a, e = d;
  for (int it = 0; it < maxPass; ++it) {
    ++passes;
    if ((fb > 0) == (fc > 0)) { c = a; fc = fa; d = e = b - a; }
    if (std::fabs(fc) < std::fabs(fb)) { a = b; b = c; c = a; fa = fb; fb = fc; fc = fa; }
    const double tol1 = 2 * std::numeric_limits<double>::epsilon() * std::fabs(b) + 0.5 * xtol;
    const double xm = 0.5 * (c - b);
    if (std::fabs(xm) <= tol1 || std::fabs(fb) <= ftol) { root = b; return true; }
    if (std::fabs(e) >= tol1 && std::fabs(fa) > std::fabs(fb)) {
      double s = fb / fa, p, q;
      if (a == c) { p = 2 * xm * s; q = 1 - s; }
      else {
        double qq = fa / fc, r = fb / fc;
        p = s * (2 * xm * qq * (qq - r) - (b - a) * (r - 1));
        q = (qq - 1) * (r - 1) * (s - 1);
      }
      if (p > 0) q = -q;
      p = std::fabs(p);
      const double m1 = 3 * xm * q - std::fabs(tol1 * q), m2 = std::fabs(e * q);
      if (2 * p < (m1 < m2 ? m1 : m2)) { e = d; d = p / q; }
      else { d = xm; e = d; }
    } else { d = xm; e = d; }
    a = b; fa = fb;
    b += std::fabs(d) > tol1 ? d : (xm > 0 ? tol1 : -tol1);
    fb = f(b);
    if (std::isnan(fb)) return false;
  }
  root = b;
  return false;
}

}  // namespace zor
