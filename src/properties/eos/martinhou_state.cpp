// The Martin-Hou state from two independent properties: one solver per pair
// of indicator codes, working in English units on FreonWork, and FreonState,
// which checks, caches, converts, dispatches and publishes.
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>

#include "core/abort.h"
#include "core/arith.h"
#include "core/errors.h"
#include "core/handles.h"
#include "core/host.h"
#include "core/model.h"
#include "core/numformat.h"
#include "core/options.h"
#include "core/substances.h"
#include "core/unitconv.h"
#include "core/values.h"
#include "equations/compile_state.h"
#include "properties/eos/martinhou.h"
#include "properties/eos/regula_falsi.h"
#include "properties/eos/safe_quotient.h"
#include "properties/eos/sat_line_range.h"
#include "properties/framework/propwarn.h"

namespace zor {

std::array<double, 13> FreonResult{};
int FreonLastFluid = 0;

void InvalidateFreonResult() {
  FreonLastFluid = 0;
  for (int i = 1; i <= 7; ++i) FreonResult[i] = -999;
}

int FreonPhaseWordIndex(const char* word) {
  // Interned once, and again after the string table was reset: no hashing
  // per property call.
  struct Slot {
    const char* w;
    int idx;
  };
  static Slot slots[] = {{"superheated", 0}, {"supercritical", 0}, {"saturated", 0},
                         {"liquid", 0},      {"undefined", 0}};
  for (Slot& s : slots) {
    if (std::strcmp(s.w, word) != 0) continue;
    if (s.idx <= 0 || StringByIndex(s.idx) != word) s.idx = InternString(word);
    return s.idx;
  }
  return InternString(word);
}

void SelectFreonFluid(int refNo, const FreonPropDataRec* rec) {
  FreonFluidIndex = refNo;
  if (rec) FreonQQ = rec->QQ;
}

namespace {

constexpr double kTol = 1e-5;
constexpr double Ju = kFreonJu;

// Inputs of the solver running, sorted and in English units.
struct Inputs {
  double a = 0, b = 0;
  bool blend = false;
  int substanceNo = 0;
  bool checking = false;
  double MW = 1;
  bool energyIsU = false;
};
Inputs In;
FreonWorkRec& Wk = FreonWork;

inline double Tc() { return FreonQQ[MHQ::Tc]; }
inline double Pc() { return FreonQQ[MHQ::Pc]; }
inline double vc() { return FreonQQ[MHQ::vc]; }
inline bool DewCurve() { return In.blend && FreonQQ[MHQ::G] > 0.001; }

inline double Psat(double T) { return FreonVaporPressure(T); }
inline double Pdew(double T) { return DewCurve() ? FreonDewPressure(T) : FreonVaporPressure(T); }
inline double vf(double T) { return 1.0 / FreonLiquidDensity(T); }
inline double vvap(double T, double P) { return FreonVolumeOf(T, P); }

void AboveCritical() {
  if (In.substanceNo > 0 && In.substanceNo <= SubstanceCount())
    MessageHelpContext = SubstanceTable()[In.substanceNo].HelpContext;
  SetError(kMsgAboveCritical);
}

std::string UserNumber(int code, double english) {
  ConvertFromEnglish(code, english, In.MW);
  return FormatNumber(english, DecForm{DecStyle::Auto, 4}) + " " + PropertyUnitsText(code);
}

std::string ForFluid() {
  const std::string name = In.substanceNo > 0 && In.substanceNo <= SubstanceCount()
                               ? SubstanceTable()[In.substanceNo].Name
                               : FreonFluidName(FreonFluidIndex);
  return name.empty() ? std::string() : " for " + name;
}

// The fitted saturated-liquid density of some fluids turns over just below
// the critical point: first it gives a liquid lighter than its own vapour (a
// negative latent heat), then, within millikelvins, a density through zero.
// Neither is a liquid: a state that holds a part of such a saturated liquid
// is refused.
bool LiquidFitHolds(double vfl, double vg) { return vfl > 0 && vfl < vg; }

bool LiquidFitHoldsAt(double T) {
  const int before = ErrorState;
  const double P = Psat(T);
  const double vg = ErrorState > 0 ? 0 : vvap(T, P);
  const bool bad = ErrorState > 0;
  ErrorState = before;
  return bad || LiquidFitHolds(vf(T), vg);
}

// A value found once for a fluid, kept for the last eight fluids asked and
// known by their coefficient set (so a user's own coefficients get their
// own) and whether they are a blend.
class PerFluidValue {
 public:
  template <class Find>
  double Get(bool blend, Find find) {
    for (const Kept& k : kept_)
      if (k.known && k.blend == blend && k.qq == FreonQQ) return k.value;
    const double value = find();
    kept_[next_++ % kept_.size()] = {FreonQQ, blend, true, value};
    return value;
  }

 private:
  struct Kept {
    QQArray qq{};
    bool blend = false, known = false;
    double value = 0;
  };
  std::array<Kept, 8> kept_{};
  size_t next_ = 0;
};

// The temperature above which the fitted saturated liquid of the current
// fluid no longer holds (Tc when it holds up to Tc), kept for the last
// fluid asked: found by halving once per fluid.
double LiquidFitLimit() {
  static PerFluidValue kept;
  return kept.Get(In.blend, [] {
    double lo = Tc(), hi = Tc();
    if (!LiquidFitHoldsAt(Tc() * (1 - 1e-9))) {
      for (double d = 1e-6 * Tc(); lo > 0.5 * Tc(); d *= 2) {
        hi = lo;
        lo = Tc() - d;
        if (LiquidFitHoldsAt(lo)) break;
      }
      for (int i = 0; i < 60 && hi - lo > 1e-9 * hi; ++i) {
        const double m = 0.5 * (lo + hi);
        (LiquidFitHoldsAt(m) ? lo : hi) = m;
      }
    }
    return lo;
  });
}

// Error 137 for the saturated liquid at T, naming the fluid and the
// temperature up to which its fitted liquid holds. (A fit that fails lower
// than the search for that temperature reaches, as a user's coefficients
// may, has no such temperature to name.)
void RefuseLiquidFit(double T) {
  const double lo = LiquidFitLimit();
  auto number = [&](double t) {
    ConvertFromEnglish(1, t, In.MW);
    return FormatNumber(t, DecForm{DecStyle::FixedDecimal, 4}) + " " + PropertyUnitsText(1);
  };
  const std::string range =
      lo < T ? number(lo) + " at most for a liquid (the fitted liquid density fails above)"
             : "a temperature where the fitted liquid density gives a liquid denser than "
               "its vapour";
  SetPlaceholder(1, range);
  SetPlaceholder(2, number(T));
  SetPlaceholder(3, ForFluid());
  SetError(kMsgTemperatureRange);
}

// A state of quality x at T that holds a part of a saturated liquid of
// volume vfl the fit does not give: only the saturated vapour itself (x = 1)
// holds none. (Where the liquid is lighter than the vapour the latent heat
// is negative, and a quality from it may come out above 1.)
bool LiquidFitLacking(double x, double vfl, double vg) {
  return x != 1 && !LiquidFitHolds(vfl, vg);
}

// LiquidFitLacking, with error 137 when true.
bool LiquidFitFails(double T, double x, double vfl, double vg) {
  if (!LiquidFitLacking(x, vfl, vg)) return false;
  if (ErrorState <= 0) RefuseLiquidFit(T);
  return true;
}

// The two ends of the dome at T as the (T, x) pair gives them: the liquid
// at the bubble pressure, the vapour at the dew pressure (one pressure for a
// pure fluid). False when they cannot be had; the error state is kept.
struct DomeEnds {
  double vf = 0, vg = 0, hf = 0, hg = 0;
};

bool DomeEndsAt(double T, bool blend, DomeEnds& e) {
  const int before = ErrorState;
  ErrorState = 0;
  const bool dew = blend && FreonQQ[MHQ::G] > 0.001;
  const double Pb = FreonVaporPressure(T);
  const double Pd = dew ? FreonDewPressure(T) : Pb;
  e.vf = 1.0 / FreonLiquidDensity(T);
  const double vb = FreonVolumeOf(T, Pb);
  const double hb = FreonEnthalpy(Pb, vb, T);
  e.hf = hb - FreonHfg(T, vb, e.vf, Pb);
  e.vg = dew ? FreonVolumeOf(T, Pd) : vb;
  e.hg = dew ? FreonEnthalpy(Pd, e.vg, T) : hb;
  const bool ok = ErrorState <= 0 && std::isfinite(e.vf) && std::isfinite(e.vg) &&
                  std::isfinite(e.hf) && std::isfinite(e.hg);
  ErrorState = before;
  return ok;
}

// Ends that are no saturated states at all: no positive liquid volume, a
// liquid no denser than its vapour, or no latent heat.
bool DomeEndsPhysical(const DomeEnds& e) { return e.vf > 0 && e.vf < e.vg && e.hg > e.hf; }

// Ends of a sound dome: the critical volume lies between them.
bool DomeEndsSound(const DomeEnds& e) {
  return DomeEndsPhysical(e) && e.vf < vc() && vc() < e.vg;
}

// Towards the critical point (from `lo` to `hi`, a higher temperature) the
// liquid expands, the vapour contracts and the latent heat falls.
bool DomeEndsCloseIn(const DomeEnds& lo, const DomeEnds& hi) {
  return hi.vf > lo.vf && hi.vg < lo.vg && hi.hg - hi.hf < lo.hg - lo.hf;
}

// Walks the dome from Tc - dFar towards Tc - dNear, the distance shrinking
// by `ratio` at each step, and answers the distance of the last point up to
// which the dome is sound (its ends are sound and close in on the way); 0
// when it is sound all the way.
double SoundDomeDistance(bool blend, double dFar, double dNear, double ratio) {
  const double tc = Tc();
  DomeEnds prev;
  bool havePrev = false;
  double dPrev = dFar, dPrevPrev = dFar;
  for (double d = dFar; d >= dNear; d /= ratio) {
    DomeEnds e;
    const bool ok = DomeEndsAt(tc - d, blend, e);
    if (!ok || !DomeEndsSound(e)) return havePrev ? dPrev : d;
    if (havePrev && !DomeEndsCloseIn(prev, e)) return dPrevPrev;
    dPrevPrev = dPrev;
    dPrev = d;
    prev = e;
    havePrev = true;
  }
  return 0;
}

// The temperature up to which the saturated states of the current fluid
// form a sound dome (Tc when they do up to the critical point). The fitted
// liquid density, the vapour-pressure fit and the equation of state of the
// vapour are fitted apart and part ways just below Tc: there the ends may
// cross the critical volume, the latent heat stop falling or turn negative,
// and the liquid volume run through zero. Found once per fluid by a coarse
// walk down from a tenth of Tc below it and a fine one across the step
// where it first fails; kept for the last fluids asked.
double SoundDomeLimit(bool blend) {
  static PerFluidValue kept;
  return kept.Get(blend, [&] {
    const double tc = Tc();
    const double coarse = 1.25, fine = 1.01;
    double limit = tc;
    const double d = SoundDomeDistance(blend, 0.1 * tc, 1e-7 * tc, coarse);
    if (d > 0) {
      // The fine walk starts a coarse step further out: a turn of the latent
      // heat or of a volume may lie anywhere beside the coarse points.
      const double dFar = MinReal(d * coarse, 0.1 * tc);
      const double dFine = SoundDomeDistance(blend, dFar, d / (coarse * coarse), fine);
      limit = tc - (dFine > 0 ? dFine : d);
    }
    return limit;
  });
}

// Saturated states, and liquids taken from the saturated liquid, at a
// temperature where the dome is not sound: error 137 where the ends are no
// saturated states at all (only the saturated vapour itself, which holds no
// liquid, still stands), warning 137 otherwise. Both name the fluid and the
// temperature up to which its saturated states are sound. False after the
// error.
bool CheckDomeBand(double Tuser) {
  const double T = Wk.T;
  const bool onDome = Wk.x == -100 || (Wk.x >= 0 && Wk.x <= 1);
  // Far below Tc every fluid's dome is sound; the limit is not sought there.
  if (!onDome || !(T > 0.9 * Tc()) || T > Tc()) return true;
  const double limit = SoundDomeLimit(In.blend);
  // A state put on the line at the limit (a pressure found there, a
  // temperature through the user's units) may come back a rounding above it.
  if (!(T > limit + 1e-9 * Tc())) return true;
  double lim = limit;
  ConvertFromEnglish(Qty::Temperature, lim, In.MW);
  const std::string range = "T <= " + FormatNumber(lim, DecForm{DecStyle::FixedDecimal, 4}) + " " +
                            PropertyUnitsText(Qty::Temperature) +
                            " for saturated states (the fitted forms disagree nearer Tc)";
  const std::string given =
      FormatNumber(Tuser, DecForm{DecStyle::FixedDecimal, 4}) + " " + PropertyUnitsText(Qty::Temperature);
  DomeEnds e;
  if (Wk.x != 1 && (!DomeEndsAt(T, In.blend, e) || !DomeEndsPhysical(e))) {
    SetPlaceholder(1, range);
    SetPlaceholder(2, given);
    SetPlaceholder(3, ForFluid());
    SetError(kMsgTemperatureRange);
    return false;
  }
  if (!In.checking) AddMessageWarning(kMsgTemperatureRange, {range, given, ForFluid()});
  return true;
}

// A quality found from a property at the saturation temperature: rounding
// beyond either end is taken back to it, so that a state given on the line
// comes out on it.
double SnapQuality(double x) {
  if (std::fabs(x) <= 1e-10) return 0;
  if (std::fabs(x - 1) <= 1e-10) return 1;
  return x;
}

bool BadQuality(double& x) {
  x = ClampQuality(x);
  if (x < 0 || x > 1) {
    SetError(kMsgQualityRange);
    return true;
  }
  return false;
}

// Two-phase closing at Wk.T, Wk.P, Wk.x; `given` names the input (3..6) that
// keeps its value, 0 none.
void Close(double vg, double vfl, int given) {
  const double T = Wk.T, P = Wk.P, x = Wk.x;
  if (LiquidFitFails(T, x, vfl, vg)) return;
  const double H = FreonHfg(T, vg, vfl, P);
  const double hg = FreonEnthalpy(P, vg, T);
  const double sg = FreonEntropy(T, vg);
  if (given != 6) Wk.v = vg - (1 - x) * (vg - vfl);
  if (given != 5) Wk.s = sg - (1 - x) * H / T;
  if (given == 4) {
    Wk.h = Wk.u + Ju * P * Wk.v;
  } else {
    if (given != 3) Wk.h = hg - (1 - x) * H;
    Wk.u = Wk.h - Ju * P * Wk.v;
  }
}

void SinglePhaseTV(double T, double v) {
  Wk.T = T;
  Wk.v = v;
  Wk.x = 100;
  Wk.P = FreonPressure(T, v);
  Wk.h = FreonEnthalpy(Wk.P, v, T);
  Wk.s = FreonEntropy(T, v);
  Wk.u = Wk.h - Ju * Wk.P * v;
}

// Starting value by a scan: from X stepping by `step` while |residual| keeps
// falling, at most n steps, never to X <= 0. A fault at a trial point ends the
// scan; at the first point it ends it there when `firstFaultEnds`, and is
// forgotten otherwise.
template <class Residual>
double ScanStart(Residual& residual, double X, double step, int n, bool firstFaultEnds) {
  double R = residual(X);
  if (!firstFaultEnds) {
    ClearError();
  } else if (ErrorState > 0) {
    ClearError();
    return X;
  }
  for (int i = 0; i < n; ++i) {
    const double Xn = X + step;
    if (Xn <= 0) break;
    const double Rn = residual(Xn);
    if (ErrorState > 0) {
      ClearError();
      break;
    }
    if (std::fabs(Rn) >= std::fabs(R)) break;
    X = Xn;
    R = Rn;
  }
  return X;
}

double Scan(FreonResidual res, double given, double target, double start, double step, int n) {
  auto residual = [&](double X) {
    double R = 0;
    res(R, given, target, X);
    return R;
  };
  return ScanStart(residual, start, step, n, true);
}

// Newton's stop on a step of 1e-5 T leaves a saturation temperature off by
// up to that much, enough to miss a state on the line that (T, x) formed; a
// few Newton steps on the closed-form pressure `p` (rising with T) settle it
// to the precision of T. Steps that would not are not taken.
void SettleSatTemperature(double (*p)(double), double P, double& T) {
  for (int i = 0; i < 4 && ErrorState <= 0; ++i) {
    const double r = p(T) - P;
    const double dT = 1e-7 * T;
    const double d = (p(T + dT) - (r + P)) / dT;
    if (ErrorState > 0 || r == 0 || !(d > 0) || !std::isfinite(r / d)) break;
    T -= r / d;
    if (std::fabs(r / d) <= 1e-14 * T) break;
  }
  ClearError();
}

void SatTemps(double P, double& Tbub, double& Tdew) {
  Tbub = 0.8 * Tc();
  FreonNewton(Tbub, ResPsat, 0, P, kTol);
  if (ErrorState <= 0) SettleSatTemperature(FreonVaporPressure, P, Tbub);
  Tdew = Tbub;
  if (DewCurve() && ErrorState <= 0) {
    FreonNewton(Tdew, ResPdew, 0, P, kTol);
    if (ErrorState <= 0) SettleSatTemperature(FreonDewPressure, P, Tdew);
  }
}

// ---------------------------------------------------------------------------
// Quality pairs.

// Pressure of a saturated state at T and quality x.
double SatPressure(double T, double x) {
  double P = Psat(T);
  if (DewCurve()) P += x * (FreonDewPressure(T) - P);
  return P;
}

// Opens a quality pair: x from In.b (error 211 outside 0..1) and property
// `given` set to In.a; false when the quality is refused.
bool OpenQuality(int given, double& x) {
  x = In.b;
  if (BadQuality(x)) return false;
  Wk.At(given) = In.a;
  Wk.x = x;
  return true;
}

// The state of the pair (T, x) = (In.a, In.b). `ends`, when given, holds the
// bubble and dew pressures at T already at hand; the quality's pressure is
// formed from them as SatPressure forms it.
void StateTXWith(const double* ends) {
  const double T = In.a;
  double x = 0;
  if (!OpenQuality(1, x)) return;
  if (T > Tc()) {
    AboveCritical();
    return;
  }
  const double vfl = vf(T);
  const double P = ends ? ends[0] + x * (ends[1] - ends[0]) : SatPressure(T, x);
  if (ErrorState > 0) return;
  Wk.P = P;
  const double vg = vvap(T, P);
  Close(vg, vfl, 0);
}

void StateTX() { StateTXWith(nullptr); }

// Error 140 for a blend's state of quality x at P below Pc whose fitted
// saturation temperature lies above Tc (R407C's dew line reaches Tc below
// its critical pressure): the forms give no such state, and the message
// names the fluid and the highest pressure of that quality, found by
// bisection from the dew pressure at Tc, where it lies below Tc.
void RefuseQualityPastTc(double P, double x) {
  double lo = MinReal(FreonDewPressure(Tc()), P), hi = P;
  for (int i = 0; i < 60 && hi - lo > 1e-10 * hi; ++i) {
    const double mid = 0.5 * (lo + hi);
    double Tb = 0, Td = 0;
    SatTemps(mid, Tb, Td);
    if (ErrorState > 0) {
      ClearError();
      hi = mid;
      continue;
    }
    (Tb + x * (Td - Tb) > Tc() ? hi : lo) = mid;
  }
  ClearError();
  double top = lo;
  ConvertFromEnglish(Qty::Pressure, top, In.MW);
  SetPlaceholder(1, "P <= " + FormatNumber(top, DecForm{DecStyle::FixedDecimal, 1}) + " " +
                        PropertyUnitsText(Qty::Pressure) + " for quality " +
                        FormatNumber(x, DecForm{DecStyle::Auto, 4}) +
                        " (its fitted saturation temperature passes Tc above)");
  SetPlaceholder(3, ForFluid());
  SetError(kMsgPressureRange);
}

void StatePX() {
  const double P = In.a;
  double x = 0;
  if (!OpenQuality(2, x)) return;
  // A blend's fitted bubble line may end above its critical pressure: its
  // states of quality x reach up to the pressure of that quality at Tc.
  if (P > Pc() && !(DewCurve() && P <= SatPressure(Tc(), x))) {
    ClearError();
    AboveCritical();
    return;
  }
  double Tb = 0, Td = 0;
  SatTemps(P, Tb, Td);
  if (ErrorState > 0) return;
  Wk.T = Tb + x * (Td - Tb);
  if (Wk.T > Tc()) {
    if (P < Pc() && DewCurve()) {
      RefuseQualityPastTc(P, x);
      return;
    }
    AboveCritical();
    return;
  }
  const double vfl = vf(Tb);
  const double vg = vvap(Wk.T, P);
  Close(vg, vfl, 0);
}

// Error kMsgNoSaturatedState when no saturated state of quality x between
// the lowest temperature of the fluid's data and the critical point has the
// value `target` of property `given` (English units); false, with the error
// as it was, otherwise.
bool RefuseBeyondLine(int given, FreonResidual res, double x, double target) {
  const int failed = ErrorState;
  const double Tt = FreonQQ[MHQ::Tt];
  const double Tlow = Tt > 0 && Tt < Tc() ? Tt : 0.5 * Tc();
  ErrorState = 0;
  SatLineRange range = RangeAlongSatLine(
      [&](double T) {
        double R = 0;
        res(R, x, target, T);
        // The residuals are value - target, -999 where the saturated
        // state at T cannot be had.
        const bool bad = ErrorState > 0 || R == -999;
        ErrorState = 0;
        return bad ? std::nan("") : target + R;
      },
      Tlow, Tc());
  const double margin = 1e-9 * (1.0 + std::fabs(target));
  if (!range.ok || (target <= range.hi + margin && target >= range.lo - margin)) {
    ErrorState = failed;
    return false;
  }
  // The message tells temperatures from kelvin.
  range.Tlo /= 1.8;
  range.Thi /= 1.8;
  const std::string forName = In.substanceNo > 0 && In.substanceNo <= SubstanceCount()
                                  ? " for " + SubstanceTable()[In.substanceNo].Name
                                  : std::string();
  RefuseBeyondSatLine(given, target, x, range,
                      [&](int c, double e) {
                        ConvertFromEnglish(c, e, In.MW);
                        return e;
                      },
                      forName);
  return true;
}

// Temperature of the saturated state of quality x whose residual `res`
// meets `target`, where Newton could not reach it: near Tc the saturated
// properties steepen so that Newton's trials step past the critical point,
// where there is no saturated state. Nodes that close in on Tc (the highest
// first) bracket the highest root, which regula falsi closes to the
// precision of T. False when no node pair brackets a root; the error state
// is left at 0.
bool SatLineBracket(FreonResidual res, double x, double target, double& T) {
  auto f = [&](double t) {
    double R = 0;
    ErrorState = 0;
    res(R, x, target, t);
    const bool bad = ErrorState > 0 || !std::isfinite(R) || R == -999;
    ErrorState = 0;
    return bad ? std::nan("") : R;
  };
  static constexpr double kDrops[] = {1e-9, 1e-8, 1e-7, 1e-6, 1e-5, 1e-4, 3e-4, 1e-3,
                                      3e-3, 0.01, 0.03, 0.06, 0.1,  0.2,  0.3,  0.5};
  double hi = Tc() * (1 - kDrops[0]), fhi = f(hi);
  for (size_t k = 1; k < std::size(kDrops); ++k) {
    double lo = Tc() * (1 - kDrops[k]), flo = f(lo);
    if (std::isfinite(flo) && std::isfinite(fhi) && (flo < 0) != (fhi < 0)) {
      const double ends = std::max(std::fabs(flo), std::fabs(fhi));
      int side = 0;
      double r = flo;
      T = lo;
      for (int it = 0; it < 200 && hi - lo > 1e-13 * hi && r != 0; ++it) {
        T = hi - fhi * (hi - lo) / (fhi - flo);
        if (!(T > lo && T < hi)) T = 0.5 * (lo + hi);
        r = f(T);
        if (!std::isfinite(r)) break;
        IllinoisStep(T, r, lo, flo, hi, fhi, side);
      }
      if (std::isfinite(r) && std::fabs(r) <= 1e-6 * ends) return true;
    }
    hi = lo;
    fhi = flo;
  }
  return false;
}

// Saturated state of quality In.b whose property `given` (3..6) is In.a: T by
// Newton on `res`, started by a scan of `scanSteps` steps of `scanStep` * Tc
// down from 0.95 Tc, or at 0.8 Tc when scanSteps is 0. `refuseAboveTc` turns a
// temperature above the critical one into error 209.
void StateQuality(int given, FreonResidual res, double scanStep, int scanSteps,
                  bool refuseAboveTc) {
  const double target = In.a;
  double x = 0;
  if (!OpenQuality(given, x)) return;
  double T = scanSteps > 0 ? Scan(res, x, target, 0.95 * Tc(), scanStep * Tc(), scanSteps)
                           : 0.8 * Tc();
  FreonNewton(T, res, x, target, kTol);
  if (ErrorState > 0 || T > Tc()) {
    // Newton failed, or ended above Tc where no saturated state is.
    const int failed = ErrorState;
    double Tr = 0;
    if (SatLineBracket(res, x, target, Tr)) T = Tr;
    else ErrorState = failed;
  }
  Wk.T = T;
  // A search that failed, or ended above the critical point where no
  // saturated state is, may have chased a value the line never reaches.
  if ((ErrorState > 0 || T > Tc()) && RefuseBeyondLine(given, res, x, target)) return;
  if (ErrorState > 0) return;
  if (refuseAboveTc && T > Tc()) {
    AboveCritical();
    return;
  }
  // A blend publishes the pressure of its quality, as its residual used.
  Wk.P = SatPressure(T, x);
  if (ErrorState > 0) return;
  Close(vvap(T, Wk.P), vf(T), given);
}

void StateVX() { StateQuality(6, ResVolumeTx, -0.05, 16, false); }
void StateSX() { StateQuality(5, ResEntropyTx, -0.05, 16, true); }
void StateHX() { StateQuality(3, ResEnthalpyTx, -0.1, 9, false); }
void StateUX() { StateQuality(4, ResIntEnergyTx, 0, 0, false); }

// The saturated liquid whose property is `given`, by the quality solver
// `state` of that property; true when it was found.
bool SaturatedLiquid(void (*state)(), double given) {
  In.a = given;
  In.b = 0;
  state();
  return ErrorState <= 0;
}

// The liquid at T and P as the (T, P) pair forms it: the saturated (bubble)
// liquid at T, its energy carried to P at the saturated volume; P <= 0 keeps
// the saturation pressure. The solver's inputs and state are left as they
// were; false when the saturated liquid fails.
bool LiquidAt(double T, double P, FreonWorkRec& st) {
  const Inputs in = In;
  const FreonWorkRec wk = Wk;
  const bool ok = SaturatedLiquid(StateTX, T);
  st = Wk;
  In = in;
  Wk = wk;
  if (!ok) return false;
  if (P > 0) {
    st.P = P;
    st.h = st.u + Ju * P * st.v;
  }
  return true;
}

// Drops below Tmax, relative, of the nodes that bracket a liquid's root.
constexpr double kLiquidDrop[] = {1e-8, 1e-7, 1e-6, 1e-5, 1e-4, 3e-4, 1e-3, 3e-3, 0.01, 0.03,
                                  0.06, 0.1,  0.15, 0.2,  0.3,  0.4,  0.5,  0.6};

// Below this fraction of Tc the fitted liquid of every fluid in the table
// rises with T in u, s and v (the steepest exception, a blend's energy, turns
// near 0.976 Tc), and its saturated liquid is found down to 0.3 Tc: a liquid
// property there has a single root in T.
constexpr double kLiquidRisesBelow = 0.95;
constexpr double kLiquidFoundAbove = 0.3;

// Residual of the liquid at t and P (P <= 0: saturated) in property `code`
// (3 h, 5 s, 6 v); NaN where there is no liquid. Leaves ErrorState at 0.
// The saturated liquid at T as LiquidAt forms it, kept for the last few
// temperatures met: the nodes below Tc are the same for every search of a
// fluid that starts there, whatever the target or the pressure. Only liquids
// that were found are kept.
bool KeptLiquidAt(double T, double P, FreonWorkRec& st) {
  struct Kept {
    double T = 0;
    int fluid = 0;
    bool blend = false;
    QQArray qq{};
    FreonWorkRec st;
  };
  static std::array<Kept, 32> kept;
  static size_t next = 0;
  const Kept* hit = nullptr;
  for (const Kept& k : kept)
    if (k.T == T && k.fluid == FreonFluidIndex && k.blend == In.blend && k.qq == FreonQQ) hit = &k;
  if (hit) {
    st = hit->st;
  } else {
    if (!LiquidAt(T, 0, st)) return false;
    Kept& k = kept[next++ % kept.size()];
    k = {T, FreonFluidIndex, In.blend, FreonQQ, st};
  }
  if (P > 0) {
    st.P = P;
    st.h = st.u + Ju * P * st.v;
  }
  return true;
}

double LiquidResidual(int code, double target, double P, double t) {
  FreonWorkRec st;
  ErrorState = 0;
  const bool ok = KeptLiquidAt(t, P, st);
  const double r = st.At(code) - target;
  ErrorState = 0;
  return ok && std::isfinite(r) ? r : std::nan("");
}

enum class NodeScan { kFound, kNone, kReached };

// Node k of the search below Tmax (k < 0: Tmax itself).
double LiquidNode(double Tmax, int k) { return k < 0 ? Tmax : Tmax * (1 - kLiquidDrop[k]); }

// Closes the sign change of `f` on [lo, hi] by regula falsi (Illinois),
// whatever the slope's sign, to the precision of T, never leaving the
// bracket: the last trial in T, its residual returned.
template <class Residual>
double CloseLiquidBracket(Residual& f, double lo, double hi, double flo, double fhi, double& T) {
  int side = 0;
  double r = 0;
  for (int it = 0; it < 200; ++it) {
    T = hi - fhi * (hi - lo) / (fhi - flo);
    if (!(T > lo && T < hi)) T = 0.5 * (lo + hi);
    r = f(T);
    if (!std::isfinite(r) || r == 0 || hi - lo <= 1e-12 * hi) break;
    IllinoisStep(T, r, lo, flo, hi, fhi, side);
  }
  return r;
}

// CloseLiquidBracket on the liquid's residual, its closures kept for the
// last few brackets: a solve evaluates the same property call again and
// again, and a bracket that holds a pole costs many trials to close.
double CloseLiquid(int code, double target, double P, double lo, double hi, double flo,
                   double fhi, double& T) {
  struct Kept {
    std::array<double, 6> key{};
    int code = 0, fluid = 0;
    bool blend = false;
    QQArray qq{};
    double T = 0, r = 0;
  };
  static std::array<Kept, 8> kept;
  static size_t next = 0;
  const std::array<double, 6> key{target, P, lo, hi, flo, fhi};
  for (const Kept& k : kept) {
    if (k.key == key && k.code == code && k.fluid == FreonFluidIndex && k.blend == In.blend &&
        k.qq == FreonQQ) {
      T = k.T;
      return k.r;
    }
  }
  auto f = [&](double t) { return LiquidResidual(code, target, P, t); };
  const double r = CloseLiquidBracket(f, lo, hi, flo, fhi, T);
  kept[next++ % kept.size()] = {key, code, FreonFluidIndex, In.blend, FreonQQ, T, r};
  return r;
}

// The node search for the liquid whose property `code` is `target`, at or
// below Tmax. The liquid's h, s and v rise with T, steeply near the critical
// point, where the fitted saturated enthalpy may even turn down over the last
// millikelvins: the highest root is bracketed by nodes that step down from
// Tmax, close to it first, and is closed by regula falsi to the precision of
// the temperature. Just below Tc the fitted liquid of a blend may run to a
// pole or jump, changing sign across it: a bracket whose residual, closed to
// the precision of T, is still not small beside the residuals at its ends
// held a pole or a step, not a root, and the search goes on below it, as it
// does past a root that `accept` (when given) turns down. The search stops at
// the first node at or below `stop` once the bracket above it is settled
// (kReached: that node's index in `node`, its residual in `fNode`). The
// error state is left untouched.
NodeScan ScanLiquidNodes(int code, double target, double P, double Tmax, double stop,
                         const std::function<bool(double)>& accept, double& T, int& node,
                         double& fNode) {
  const int before = ErrorState;
  auto f = [&](double t) { return LiquidResidual(code, target, P, t); };
  double hi = Tmax, fhi = f(hi), lo = hi, flo = fhi;
  int k = -1;
  NodeScan out = NodeScan::kNone;
  auto reached = [&] {
    if (lo > stop) return false;
    node = k;
    fNode = flo;
    out = NodeScan::kReached;
    return true;
  };
  if (fhi == 0) {
    T = hi;
    out = NodeScan::kFound;
  } else if (reached()) {
    ErrorState = before;
    return out;
  }
  for (k = 0; k < (int)std::size(kLiquidDrop); ++k) {
    if (out == NodeScan::kFound) break;
    lo = LiquidNode(Tmax, k);
    flo = f(lo);
    if (!std::isfinite(flo)) {
      // A node without a liquid (the very top, at Tc): the next one starts.
      if (std::isfinite(fhi)) break;
      hi = lo;
      fhi = flo;
      if (reached()) break;
      continue;
    }
    if (std::isfinite(fhi) && (flo < 0) != (fhi < 0)) {
      const double ends = std::max(std::fabs(flo), std::fabs(fhi));
      const double r = CloseLiquid(code, target, P, lo, hi, flo, fhi, T);
      if (std::fabs(r) <= 1e-3 * ends && (!accept || accept(T))) {
        out = NodeScan::kFound;
        break;
      }
    }
    hi = lo;
    fhi = flo;
    if (reached()) break;
  }
  ErrorState = before;
  return out;
}

// The node search below node `top`, a node in the rising range whose liquid
// lies above the target: there the root is the only one, and the nodes that
// bracket it are found by halving the run of nodes down to 0.3 Tc (where the
// liquid is still found), then closed as the node search closes them.
// 1 with the root in T, 0 when no root lies above the lowest node, -1 when
// neither could be settled.
int RisingLiquidRoot(int code, double target, double P, double Tmax, int top, double fTop,
                     const std::function<bool(double)>& accept, double& T) {
  const int before = ErrorState;
  auto f = [&](double t) { return LiquidResidual(code, target, P, t); };
  const int last = (int)std::size(kLiquidDrop) - 1;
  int bottom = last;
  while (bottom > top && LiquidNode(Tmax, bottom) < kLiquidFoundAbove * Tc()) --bottom;
  int result = -1;
  if (bottom > top) {
    int a = top, b = bottom;
    double fa = fTop, fb = f(LiquidNode(Tmax, b));
    if (std::isfinite(fb) && fb > 0) {
      result = b == last ? 0 : -1;
    } else if (std::isfinite(fb) && fb < 0) {
      bool sound = true;
      while (sound && b - a > 1) {
        const int m = (a + b) / 2;
        const double fm = f(LiquidNode(Tmax, m));
        sound = std::isfinite(fm) && fm != 0;
        if (fm > 0) {
          a = m;
          fa = fm;
        } else {
          b = m;
          fb = fm;
        }
      }
      if (sound) {
        const double ends = std::max(std::fabs(fa), std::fabs(fb));
        const double r =
            CloseLiquid(code, target, P, LiquidNode(Tmax, b), LiquidNode(Tmax, a), fb, fa, T);
        if (std::fabs(r) <= 1e-3 * ends && (!accept || accept(T))) result = 1;
      }
    }
  }
  ErrorState = before;
  return result;
}

// Temperature of the liquid at P (P <= 0: saturated) whose property `code`
// (3 h, 5 s, 6 v) is `target`, at or below Tmax, as the node search finds it.
// Its nodes are walked only down into the rising range; below, the single
// root's bracket is found by halving, and the whole node search runs only
// when that cannot be settled. False, with the error state untouched, when
// no liquid below Tmax carries the target.
bool LiquidTemperature(int code, double target, double P, double Tmax, double& T,
                       const std::function<bool(double)>& accept = {}) {
  // No liquid lies above the temperature where the fitted liquid fails.
  Tmax = MinReal(Tmax, LiquidFitLimit());
  int node = 0;
  double fNode = 0;
  switch (ScanLiquidNodes(code, target, P, Tmax, kLiquidRisesBelow * Tc(), accept, T, node,
                          fNode)) {
    case NodeScan::kFound: return true;
    case NodeScan::kNone: return false;
    case NodeScan::kReached: break;
  }
  if (std::isfinite(fNode) && fNode > 0) {
    const int quick = RisingLiquidRoot(code, target, P, Tmax, node, fNode, accept, T);
    if (quick >= 0) return quick == 1;
  }
  return ScanLiquidNodes(code, target, P, Tmax, 0, accept, T, node, fNode) == NodeScan::kFound;
}

// Publishes the liquid at T and P (P above the bubble pressure: compressed,
// flagged -100), with the given property `code` kept at `value`.
void PublishLiquid(double T, double P, int code, double value) {
  FreonWorkRec st;
  if (!LiquidAt(T, 0, st)) {
    SetError(kMsgNoConvergence);
    return;
  }
  const bool compressed = P > st.P;
  Wk = st;
  if (compressed) {
    Wk.P = P;
    Wk.h = Wk.u + Ju * P * Wk.v;
    Wk.x = -100;
  }
  Wk.At(code) = value;
}

// The two-phase state of a blend at P whose property `code` (3 h, 5 s, 6 v)
// is `target`, formed as the (T, x) pair forms it, so that each answer is
// that pair's state: along the isobar T runs from the bubble temperature Tb
// to the dew temperature Td (both to the precision of T), the quality at T
// being where P falls between the bubble and dew pressures there; h, s and
// v rise from one end to the other. A dew end above Tc is cut where the
// two-phase states end: at Tc, or below it where the fitted liquid fails
// first. 1 with the state in Wk, 0 when the target lies
// below the bubble end (a liquid), 2 when above the dew end or where that
// end has no state, -1 when the bubble end has none (its error left set).
int BlendTwoPhaseAtP(int code, double target, double P, double Tb, double Td) {
  Td = MinReal(Td, Tc());
  // The fitted liquid fails only above a temperature: where it holds at the
  // dew end it holds along the whole isobar.
  if (!LiquidFitHoldsAt(Td)) Td = MinReal(Td, LiquidFitLimit());
  if (!(Td >= Tb)) return 2;
  auto stateAt = [&](double T, FreonWorkRec& st) {
    const Inputs in = In;
    const FreonWorkRec wk = Wk;
    const double ends[2] = {Psat(T), FreonDewPressure(T)};
    const double Pb = ends[0], Pd = ends[1];
    bool ok = ErrorState <= 0;
    if (ok) {
      In.a = T;
      In.b = SnapQuality(MinReal(MaxReal(QuotientOr(P - Pb, Pd - Pb, 0.0), 0.0), 1.0));
      StateTXWith(ends);
      ok = ErrorState <= 0;
    }
    st = Wk;
    In = in;
    Wk = wk;
    return ok;
  };
  // An end that carries the target to rounding is the state: the bubble
  // end's liquid may run on the other side of it.
  const double near = 1e-11 * std::fabs(target);
  FreonWorkRec st;
  if (!stateAt(Tb, st)) {
    // Without a liquid at the bubble end only the saturated vapour itself,
    // which holds none, is a state.
    const int err = ErrorState;
    ClearError();
    if (Td < Tc() && stateAt(Td, st) && std::fabs(st.At(code) - target) <= near) {
      Wk = st;
      Wk.P = P;
      Wk.At(code) = target;
      Wk.u = Wk.h - Ju * P * Wk.v;
      return 1;
    }
    ErrorState = err;
    return -1;
  }
  double flo = st.At(code) - target;
  if (std::fabs(flo) <= near) flo = 0;
  if (flo > 0) return 0;
  double fhi = 1;
  if (flo != 0) {
    if (!stateAt(Td, st)) {
      ClearError();
      return 2;
    }
    fhi = st.At(code) - target;
    if (std::fabs(fhi) <= near) fhi = 0;
    if (fhi < 0) return 2;
  }
  double T = flo == 0 ? Tb : Td;
  // The closing's last trial is the answer: its state is kept, not formed
  // again.
  bool kept = false;
  double keptT = 0;
  if (flo != 0 && fhi != 0) {
    auto f = [&](double t) {
      const int before = ErrorState;
      const bool ok = stateAt(t, st);
      ErrorState = before;
      kept = ok;
      keptT = t;
      return ok ? st.At(code) - target : std::nan("");
    };
    CloseLiquidBracket(f, Tb, Td, flo, fhi, T);
  }
  if (!(kept && keptT == T) && !stateAt(T, st)) return -1;
  Wk = st;
  Wk.P = P;
  Wk.At(code) = target;
  Wk.u = Wk.h - Ju * P * Wk.v;
  return 1;
}

// A blend's state at P whose `code` is `target` from its two-phase states, or
// near Tc from the fitted liquid beyond either end: true with the state in
// Wk (or the bubble end's error set); false where a liquid, a gas or a
// bubble end without a liquid is left to the caller.
bool BlendStateAtP(int code, double target, double P, double Tb, double Td) {
  const int side = BlendTwoPhaseAtP(code, target, P, Tb, Td);
  if (side == 1) return true;
  if (side < 0) {
    if (LiquidFitHoldsAt(Tb)) return true;
    ClearError();
  }
  double TL = 0;
  if (side == 2 && LiquidTemperature(code, target, P, Tb, TL)) {
    PublishLiquid(TL, P, code, target);
    return true;
  }
  return false;
}

// ---------------------------------------------------------------------------
// Temperature pairs.

void Subcooled(double T, double P) {
  if (!SaturatedLiquid(StateTX, T)) return;
  Wk.P = P;
  Wk.h = Wk.u + Ju * P * Wk.v;
  Wk.x = -100;
}

void VapourTP(double T, double P) {
  Wk.T = T;
  Wk.P = P;
  Wk.v = vvap(T, P);
  // Close to Tc the volume function falls back to an estimate where the
  // equation has no gas volume at P (searches pass through such trials);
  // given by the user, such a (T, P) is no state of the equation.
  if (ErrorState <= 0 && !(std::fabs(FreonPressure(T, Wk.v) - P) <= 1e-4 * P)) {
    SetError(kMsgNoConvergence);
    return;
  }
  Wk.h = FreonEnthalpy(P, Wk.v, T);
  Wk.s = FreonEntropy(T, Wk.v);
  Wk.x = 100;
  Wk.u = Wk.h - Ju * P * Wk.v;
}

void StateTP() {
  const double T = In.a, P = In.b;
  Wk.T = T;
  Wk.P = P;
  double Ps = -999;
  if (T <= Tc()) {
    Ps = Psat(T);
    if (ErrorState <= 0 && std::fabs(P - Ps) / Ps < 1e-7) {
      SetPlaceholder(1, UserNumber(2, P));
      SetPlaceholder(2, UserNumber(1, T));
      SetError(kMsgSaturatedTP);
    }
  }
  if (ErrorState > 0) return;
  if (P > Ps && T <= Tc()) Subcooled(T, P);
  else VapourTP(T, P);
}

void StateTPBlend() {
  const double T = In.a, P = In.b;
  // The side of the state is decided against these temperatures: a state
  // given a few parts in a million off the bubble pressure lies within
  // Newton's tolerance of the bubble temperature.
  double Tb = 0, Td = 0;
  SatTemps(P, Tb, Td);
  if (ErrorState > 0) return;
  if (T < Tb && T <= Tc()) {
    Subcooled(T, P);
  } else if (T >= Tb && T <= Td && T <= Tc()) {
    // Bubble and dew temperatures that coincide leave the quality open; the
    // state is then taken on the bubble line.
    const double x = Tb != Td ? 1 - (T - Td) / (Tb - Td) : 0.0;
    In.a = T;
    In.b = x;
    StateTX();
  } else {
    VapourTP(T, P);
  }
}

void StateTV() {
  const double T = In.a, v = In.b;
  if (T > Tc()) {
    SinglePhaseTV(T, v);
    return;
  }
  const double P1 = Psat(T);
  const double Pv = Pdew(T);
  if (ErrorState > 0) return;
  const double vg = vvap(T, Pv);
  if (v > vg) {
    SinglePhaseTV(T, v);
    return;
  }
  const double vfl = vf(T);
  double x = QuotientOr(v - vfl, vg - vfl, 0.0);  // 0 where the ends meet at Tc
  if (LiquidFitFails(T, x, vfl, vg)) return;
  bool below = false;
  if (x < 0) {
    x = 0;
    below = true;
    if (ErrorState <= 0 && !In.checking && FormatInfo().ShowWarnings) {
      SetPlaceholder(1, FreonFluidName(FreonFluidIndex));
      AddPropertyWarning(
          "The specific volume provided to this routine is less than the specific volume for "
          "saturated liquid at the same temperature.  " +
          LoadMessage(kMsgSubcooledEstimated));
      ClearError();
    }
  }
  Wk.T = T;
  Wk.v = v;
  Wk.x = x;
  Wk.P = DewCurve() ? P1 + x * (Pv - P1) : Pv;
  const double H = FreonHfg(T, vg, vfl, Wk.P);
  const double hg = FreonEnthalpy(Wk.P, vg, T), sg = FreonEntropy(T, vg);
  Wk.h = hg - (1 - x) * H;
  Wk.s = sg - (1 - x) * H / T;
  Wk.u = Wk.h - Ju * Wk.P * v;
  if (below) Wk.x = -100;
}

// Saturated vapour volume of quality x at T: a blend moves Wk.P from the dew
// pressure Pv to the pressure of its quality (P1 the bubble pressure) and
// takes the vapour volume there; vg otherwise.
double GlideVapour(double T, double x, double P1, double Pv, double vg) {
  if (!DewCurve()) return vg;
  Wk.P = P1 + x * (Pv - P1);
  return vvap(T, Wk.P);
}

// The first crossing of `f` above lo, whose residual flo is negative: steps
// from lo that double from `step` until the residual turns non-negative,
// closed by regula falsi (Illinois) to the precision of T or an exact zero.
// T is the last trial and r its residual; false when no crossing is met
// within 60 steps or a residual is not finite.
template <class Residual>
bool CrossingAbove(Residual& f, double lo, double flo, double step, double& T, double& r) {
  double hi = lo, fhi = flo;
  for (int i = 0;; ++i) {
    if (i >= 60) return false;
    hi = lo + step;
    fhi = f(hi);
    if (!std::isfinite(fhi)) return false;
    if (fhi >= 0) break;
    lo = hi;
    flo = fhi;
    step *= 2;
  }
  T = hi;
  r = fhi;
  int side = 0;
  for (int it = 0; it < 200 && hi - lo > 1e-13 * hi && r != 0; ++it) {
    T = hi - fhi * (hi - lo) / (fhi - flo);
    if (!(T > lo && T < hi)) T = 0.5 * (lo + hi);
    r = f(T);
    if (!std::isfinite(r)) return false;
    if (r == 0) break;
    IllinoisStep(T, r, lo, flo, hi, fhi, side);
  }
  return true;
}

// Internal energy at (T, v) minus the target u.
void ResIntEnergyTv(double& Res, double T, double u, double v) {
  ResEnthalpyTv(Res, T, u, v);
  if (ErrorState > 0) return;
  Res -= Ju * FreonPressure(T, v) * v;
}

// Volume at T where the property of residual `res` (entropy or internal
// energy, both rising with v at constant T on the fluid's branch) meets its
// target: a doubling scan from v of at most n steps while the residual
// falls, then Newton. Where Newton fails (a start outside the equation, as
// twice the fitted liquid volume is near Tc, or trials that leave it), the
// property is bracketed upward from vlo and closed. Close to the co-volume
// the equation's property turns up again, so a vlo whose residual is not
// negative is moved toward the co-volume until it is.
double VolumeOnBranch(FreonResidual res, double T, double target, double v, int n, double vlo) {
  const double v0 = v;
  double R = 0;
  res(R, T, target, v);
  for (int i = 0; i < n && ErrorState <= 0; ++i) {
    double Rn = 0;
    res(Rn, T, target, 2 * v);
    if (ErrorState > 0 || std::fabs(Rn) >= std::fabs(R)) break;
    v *= 2;
    R = Rn;
  }
  ClearError();
  FreonNewton(v, res, T, target, kTol);
  if (AbortFlag) return v;
  auto f = [&](double w) {
    double r = 0;
    ErrorState = 0;
    res(r, T, target, w);
    const bool bad = ErrorState > 0 || !std::isfinite(r);
    ErrorState = 0;
    return bad ? std::nan("") : r;
  };
  // Newton's root stands where the entropy rises with v, as it does on the
  // whole gas side of vc; one in the turn next to the co-volume is no state
  // of the fluid's branch.
  if (ErrorState <= 0 && (v >= vc() || f(v * (1 + 1e-6)) > f(v * (1 - 1e-6)))) return v;
  ClearError();
  const double b = FreonQQ[MHQ::b];
  double flo = f(vlo);
  for (int k = 0; k < 40 && !(flo < 0) && vlo > b; ++k) {
    vlo = b + 0.7 * (vlo - b);
    flo = f(vlo);
  }
  double r = 0, w = v0;
  if (flo < 0 && CrossingAbove(f, vlo, flo, 1e-3 * vlo, w, r) &&
      std::fabs(r) <= 1e-9 * MaxReal(std::fabs(target), 1.0)) {
    v = w;
    return v;
  }
  SetError(kMsgNoConvergence);
  return v;
}

double VolumeByEntropy(double T, double s, double v, int n, double vlo) {
  return VolumeOnBranch(ResEntropyTv, T, s, v, n, vlo);
}

// Error 115 for a value of property `code` (3 h, 4 u, 5 s) that no state at
// the given temperature has.
void RefuseValue(int code, double value) {
  SetPlaceholder(1, code == 3 ? "enthalpy" : code == 4 ? "internal energy" : "entropy");
  SetPlaceholder(2, UserNumber(code, value));
  SetError(kMsgPropertyValueRange);
}

// A quality below 0 at T, found from a property `code` (3 h, 4 u, 5 s) of
// the given value. The liquid the forms carry above the saturation pressure
// keeps the saturated liquid's u and s at T and only gains h with P, so no
// state at T has an h, u or s below the saturated liquid's: such a value is
// refused. The saturated liquid is the one the (T, x) pair gives; a blend's
// quality, taken against the dew end, can fall below 0 for a value that
// liquid still reaches, and such a value is answered on the liquid end
// (x = 0), as is a pure fluid's value a rounding below it.
bool BelowLiquid(double& x, double T, int code, double value) {
  x = SnapQuality(x);
  if (x >= 0) return false;
  FreonWorkRec st;
  const int err = ErrorState;
  if (LiquidAt(T, 0, st) && value >= st.At(code) - 1e-9 * MaxReal(std::fabs(value), 1.0)) {
    ErrorState = err;
    x = 0;
    return false;
  }
  if (ErrorState <= err) RefuseValue(code, value);
  return true;
}

// Two-phase side of a (T, h) or (T, u) state of quality x at T, found on the
// saturation line at Pv (bubble pressure P1): a blend moves to the pressure of
// its quality. A quality below 0 is refused naming the given value (code 3 h,
// 4 u). Sets P, v, s and x.
void TwoPhaseAtT(double T, double x, double P1, double Pv, double vg, double vfl, double H, int code,
                 double value) {
  Wk.P = Pv;
  if (LiquidFitFails(T, x, vfl, vg)) return;
  if (BelowLiquid(x, T, code, value)) return;
  vg = GlideVapour(T, x, P1, Pv, vg);
  Wk.v = vg - (1 - x) * (vg - vfl);
  const double sg = FreonEntropy(T, vg);
  Wk.s = sg - (1 - x) * H / T;
  Wk.x = x;
}

void SinglePhaseTH(double T, double h) {
  Wk.T = T;
  Wk.h = h;
  Wk.x = 100;
  // Start on the vapour side: beyond the saturated vapour below Tc, at twice
  // the critical volume above.
  double v = 2 * vc();
  if (T < Tc()) {
    const double Ps = Psat(T);
    if (ErrorState > 0) return;
    v = 1.2 * vvap(T, Ps);
  }
  if (ErrorState > 0) return;
  FreonNewton(v, ResEnthalpyTv, T, h, kTol);
  Wk.v = v;
  if (ErrorState > 0) return;
  Wk.P = FreonPressure(T, v);
  if (!(Wk.P > 0)) {
    // An enthalpy the equation meets only where its pressure is negative
    // is no state.
    RefuseValue(3, h);
    return;
  }
  Wk.s = FreonEntropy(T, v);
  Wk.u = h - Ju * Wk.P * v;
}

void StateTH() {
  const double T = In.a, h = In.b;
  if (T > Tc()) {
    SinglePhaseTH(T, h);
    return;
  }
  const double P1 = Psat(T), Pv = Pdew(T);
  if (ErrorState > 0) return;
  const double vg = vvap(T, Pv);
  const double hg = FreonEnthalpy(Pv, vg, T);
  if (h > hg) {
    SinglePhaseTH(T, h);
    return;
  }
  const double vfl = vf(T);
  Wk.T = T;
  Wk.h = h;
  const double H = FreonHfg(T, vg, vfl, Pv);
  TwoPhaseAtT(T, 1 - QuotientOr(hg - h, H, 1.0), P1, Pv, vg, vfl, H, 3, h);
  if (ErrorState > 0) return;
  Wk.u = h - Ju * Wk.P * Wk.v;
}

// (T, u) above Tc: the gas of that energy, whose u rises with v at constant
// T toward the ideal gas's. An energy above the ideal gas's, or met only
// where the pressure is negative, is no state.
void GasTU(double T, double u) {
  Wk.x = 100;
  double v = VolumeOnBranch(ResIntEnergyTv, T, u, 2 * vc(), 16, vc());
  Wk.v = v;
  if (ErrorState > 0) {
    if (AbortFlag) return;
    ClearError();
    double r = 0;
    ResIntEnergyTv(r, T, u, 1e6 * vc());
    if (ErrorState <= 0 && r < 0) RefuseValue(4, u);
    else SetError(kMsgNoConvergence);
    return;
  }
  // Newton stops on a relative step of 1e-5, which can leave the volume a
  // part in 1e9 off: one secant step closes it where it lowers the residual.
  double r0 = 0, r1 = 0, r2 = 0;
  const double dv = 1e-7 * v;
  ResIntEnergyTv(r0, T, u, v);
  ResIntEnergyTv(r1, T, u, v + dv);
  if (ErrorState <= 0 && r0 != 0 && r1 != r0) {
    const double w = v - r0 * dv / (r1 - r0);
    ResIntEnergyTv(r2, T, u, w);
    if (ErrorState <= 0 && std::fabs(r2) < std::fabs(r0)) v = w;
  }
  ClearError();
  Wk.v = v;
  Wk.P = FreonPressure(T, v);
  if (!(Wk.P > 0)) {
    RefuseValue(4, u);
    return;
  }
  Wk.h = u + Ju * Wk.P * v;
  Wk.s = FreonEntropy(T, v);
}

void StateTU() {
  const double T = In.a, u = In.b;
  Wk.T = T;
  Wk.u = u;
  // Above Tc every state is the gas's, as for (T, h) and (T, s).
  if (T > Tc()) {
    GasTU(T, u);
    return;
  }
  double P = Psat(T);
  if (ErrorState > 0) return;
  const double P1 = P;
  const double Pv = DewCurve() ? FreonDewPressure(T) : P;
  const double vg = vvap(T, Pv);
  const double ug = FreonEnthalpy(Pv, vg, T) - Ju * Pv * vg;
  if (u > ug) {
    Wk.x = 100;
    // Just below the saturation pressure, so that the first probe stays in
    // the vapour.
    Wk.P = P * (1 - 1e-4);
    FreonNewton(Wk.P, ResIntEnergyTP, T, u, kTol);
    if (ErrorState > 0) return;
    Wk.h = u + Ju * Wk.P * Wk.v;
    Wk.s = FreonEntropy(T, Wk.v);
    Wk.v = vvap(T, Wk.P);
    return;
  }
  const double vfl = vf(T);
  const double H = FreonHfg(T, vg, vfl, Pv);
  TwoPhaseAtT(T, 1 - QuotientOr(ug - u, H - Ju * Pv * (vg - vfl), 1.0), P1, Pv, vg, vfl, H, 4, u);
  if (ErrorState > 0) return;
  Wk.h = u + Ju * Wk.P * Wk.v;
}

void StateTS() {
  const double T = In.a, s = In.b;
  Wk.T = T;
  Wk.s = s;
  // Above Tc every state is the gas's: the fitted saturation lines carried
  // past Tc give no two-phase state there.
  const bool gas = T > Tc();
  double P1 = 0, Pv = 0, vg = 0, sg = 0;
  if (!gas) {
    P1 = Psat(T);
    Pv = Pdew(T);
    if (ErrorState > 0) return;
    vg = vvap(T, Pv);
    sg = FreonEntropy(T, vg);
  }
  if (s > sg || gas) {
    Wk.x = 100;
    const double v = VolumeByEntropy(T, s, 2 * vf(T), 16, gas ? vc() : vg);
    Wk.v = v;
    if (ErrorState > 0) return;
    Wk.P = FreonPressure(T, v);
    if (!(Wk.P > 0)) {
      // Above Tc an entropy below the gas's at any pressure meets the
      // equation only where its pressure is negative: no state.
      SetPlaceholder(1, "entropy");
      SetPlaceholder(2, UserNumber(5, s));
      SetError(kMsgPropertyValueRange);
      return;
    }
    Wk.h = FreonEnthalpy(Wk.P, v, T);
    Wk.u = Wk.h - Ju * Wk.P * v;
    return;
  }
  const double vfl = vf(T);
  Wk.P = Pv;
  const double H = FreonHfg(T, vg, vfl, Pv);
  double x = 1 - QuotientOr(sg - s, H / T, 1.0);
  // (Above Tc this side is the gas's, settled elsewhere.)
  if (T <= Tc() && LiquidFitFails(T, x, vfl, vg)) return;
  if (BelowLiquid(x, T, 5, s)) return;
  vg = GlideVapour(T, x, P1, Pv, vg);
  const double hg = FreonEnthalpy(Wk.P, vg, T);
  Wk.v = vg - (1 - x) * (vg - vfl);
  Wk.h = hg - (1 - x) * H;
  Wk.x = x;
  Wk.u = Wk.h - Ju * Wk.P * Wk.v;
}

// ---------------------------------------------------------------------------
// Pressure pairs.

void StatePVSupercritical(double P, double v) {
  Wk.x = 100;
  Wk.P = P;
  Wk.v = v;
  double T = Tc() + 10;
  const double tol = In.blend ? 1e-4 : 1e-5;
  double prev = 10000, dT = 0;
  int count = 0;
  for (;;) {
    double R = FreonPressure(T, v) - P;
    for (int retreat = 0; count > 0 && std::fabs(R) > std::fabs(prev) && retreat < 10; ++retreat) {
      T -= dT / 1.7;
      R = FreonPressure(T, v) - P;
    }
    ++count;
    PollAbort();
    const double Tn = T - R / FreonPressureDT(T, v);
    dT = Tn - T;
    T = Tn;
    prev = R;
    if (!(std::fabs(dT) >= tol) || count > 50 || AbortFlag || ErrorState > 0) break;
  }
  Wk.T = T;
  if (AbortFlag) SetError(kMsgCancelled);
  if (count > 50) SetError(kMsgNoConvergence);
  if (ErrorState > 0) return;
  Wk.h = FreonEnthalpy(P, v, T);
  Wk.s = FreonEntropy(T, v);
  Wk.u = Wk.h - Ju * P * v;
}

// The gas at P and v beside the dew line (Td below Tc): the lowest T at or
// above Td where P(T, v) = P. Near Tc the isochore may cross P twice within
// a kelvin; the root next to the dew line is the gas that the (T, P) pair
// forms there, where a Newton started above Tc finds the other: the
// crossing above Td (CrossingAbove, steps from 1e-5 Td). False when there is
// none.
bool GasBesideDew(double P, double v, double Td, double& T) {
  auto f = [&](double t) { return FreonPressure(t, v) - P; };
  double lo = Td, flo = f(lo);
  T = lo;
  // The saturated vapour's volume meets P only to the vapour iteration's
  // tolerance (2e-5 P): a volume that beats it by less stands at Td.
  if (flo >= 0 && flo <= 1e-4 * P) return true;
  if (!(flo < 0)) return false;
  double r = 0;
  return CrossingAbove(f, lo, flo, 1e-5 * Td, T, r) && std::fabs(r) <= 1e-9 * P;
}

void StatePV() {
  const double P = In.a, v = In.b;
  Wk.P = P;
  Wk.v = v;
  if (v > vc() && P > Pc()) {
    StatePVSupercritical(P, v);
    return;
  }
  double Tb = 0, Td = 0;
  SatTemps(P, Tb, Td);
  if (ErrorState > 0) return;
  if (Tb >= Tc()) {
    // No dome at this pressure: the liquid below Tc, or the gas above.
    double T = 0;
    if (LiquidTemperature(6, v, P, Tc(), T)) {
      PublishLiquid(T, P, 6, v);
      return;
    }
    StatePVSupercritical(P, v);
    return;
  }
  const double vg = vvap(Td, P);
  // A volume that exceeds the saturated vapour's by rounding only (the dew
  // temperature settled to the last digits) is that saturated vapour.
  if (v > vg * (1 + 1e-11)) {
    double T = 0;
    if (ErrorState <= 0 && Td < Tc() && GasBesideDew(P, v, Td, T)) {
      Wk.T = T;
      Wk.x = 100;
      Wk.h = FreonEnthalpy(P, v, T);
      Wk.s = FreonEntropy(T, v);
      Wk.u = Wk.h - Ju * P * v;
      return;
    }
    StatePVSupercritical(P, v);
    return;
  }
  // A blend's two-phase state as the (T, x) pair forms it; a liquid, a gas
  // or a bubble end without a liquid are settled below.
  if (DewCurve() && BlendStateAtP(6, v, P, Tb, Td)) return;
  const double vfl = vf(Tb);
  const double x = v >= vg ? 1.0 : SnapQuality(QuotientOr(v - vfl, vg - vfl, 0.0));
  const double T = Tb + x * (Td - Tb);
  if (x >= 0 && T > Tc()) {
    // A glide that runs past Tc: no two-phase state above it.
    StatePVSupercritical(P, v);
    return;
  }
  const double H = FreonHfg(T, vg, vfl, P);
  Wk.T = T;
  Wk.x = x;
  Wk.h = FreonEnthalpy(P, vg, T) - (1 - x) * H;
  Wk.s = FreonEntropy(T, vg) - (1 - x) * H / T;
  // Without a liquid at the bubble temperature the state is a liquid below
  // it or none.
  const bool noFit = LiquidFitLacking(x, vfl, vg);
  if (x >= 0 && !noFit) {
    Wk.u = Wk.h - Ju * P * v;
    return;
  }
  double TL = 0;
  if (LiquidTemperature(6, v, P, MinReal(Tb, Tc()), TL)) {
    PublishLiquid(TL, P, 6, v);
    return;
  }
  if (noFit) {
    RefuseLiquidFit(Tb);
    return;
  }
  if (!SaturatedLiquid(StateVX, v)) return;
  if (P > Wk.P) {
    Wk.x = -100;
    Wk.P = P;
    Wk.h = Wk.u + Ju * P * Wk.v;
  }
}

// The gas at P whose property is `target` on the gas branch from Tlow up:
// the residual `res` (rising with T there) is stepped up from Tlow until it
// crosses the target, and the crossing is closed by regula falsi to the
// precision of T. False when the gas at Tlow already lies above the target,
// when no crossing is met or on a fault. The error state is left at 0.
bool GasBracket(FreonResidual res, double P, double target, double Tlow, double& T) {
  auto f = [&](double t) {
    double R = 0;
    ErrorState = 0;
    res(R, P, target, t);
    const bool bad = ErrorState > 0 || !std::isfinite(R);
    ErrorState = 0;
    return bad ? std::nan("") : R;
  };
  double lo = Tlow, flo = f(lo);
  if (!(flo <= 0)) return false;
  T = lo;
  if (flo == 0) return true;
  double r = 0;
  if (!CrossingAbove(f, lo, flo, MaxReal(0.5, 1e-3 * lo), T, r)) return false;
  // A sign change closed to the precision of T that still leaves a residual
  // was a jump of the gas's volume, not a root.
  return std::fabs(r) <= 1e-7 * (1 + std::fabs(target));
}

// Lowest temperature of the gas at P: the dew temperature where P has a
// dome below Tc, just above Tc otherwise.
double GasFloor(double P, double Td, bool dome) {
  return dome && P < Pc() && Td < Tc() ? Td : Tc() * (1 + 1e-13);
}

// Vapour or gas at P whose property `target` is matched: Newton on T from
// T, residual `res`, whose end stands when it lies on the gas branch (at or
// above Tlow, GasFloor), well above Tlow or meeting the target to the
// precision of the property. Otherwise the gas branch is bracketed (GasBracket): just below
// the saturated vapour the residual jumps to the liquid, where Newton's
// trials are halved into steps that stop short of a root at the dew line,
// and a Newton started above Tc may settle on the liquid below it. Sets x,
// T and v; false on a fault.
bool GasAtP(FreonResidual res, double P, double target, double T, double Tlow) {
  Wk.x = 100;
  FreonNewton(T, res, P, target, kTol);
  const int newton = ErrorState;
  bool settled = false;
  if (newton <= 0 && T >= Tlow) {
    // Only an end close to the floor may have stopped at the jump there;
    // elsewhere the residual carries the vapour volume's own tolerance and
    // Newton's end stands.
    settled = T - Tlow > 1e-3 * Tlow;
    if (!settled) {
      double R = 0;
      res(R, P, target, T);
      settled = ErrorState <= 0 && std::fabs(R) <= 1e-9 * (1 + std::fabs(target));
    }
  }
  if (!settled) {
    double Tg = 0;
    if (GasBracket(res, P, target, Tlow, Tg)) T = Tg;
    else ErrorState = newton;
  }
  Wk.T = T;
  if (ErrorState > 0) return false;
  Wk.v = vvap(T, P);
  return true;
}

bool RefuseNegative(double P) {
  if (P < 0) {
    SetError(kMsgPressureNotPositive);
    return true;
  }
  return false;
}

void StatePS() {
  const double P = In.a, s = In.b;
  if (RefuseNegative(P)) return;
  Wk.P = P;
  Wk.s = s;
  double Tb = 0, Td = 0;
  SatTemps(P, Tb, Td);
  const bool dome = ErrorState <= 0 && Tb < Tc();
  if (ErrorState <= 0 && Tb >= Tc()) {
    // No dome at this pressure: the liquid below Tc, or the gas above.
    double T = 0;
    if (LiquidTemperature(5, s, P, Tc(), T)) {
      PublishLiquid(T, P, 5, s);
      return;
    }
  }
  const double vg = vvap(Td, P);
  const double sg = FreonEntropy(Td, vg);
  auto gas = [&] {
    ClearError();
    if (!GasAtP(ResEntropyTP, P, s, Tc() + 10, GasFloor(P, Td, dome))) return;
    Wk.h = FreonEnthalpy(P, Wk.v, Wk.T);
    Wk.u = Wk.h - Ju * P * Wk.v;
  };
  // (A blend's fitted bubble line may end above its critical pressure, with
  // saturated and liquid states up there.)
  const bool aboveDome = P > Pc() && !(DewCurve() && Tb < Tc() && P <= Psat(Tc()));
  // An entropy above the saturated vapour's by rounding only is that vapour.
  if (s > sg + 1e-11 * std::fabs(sg) || aboveDome || Tb >= Tc()) {
    gas();
    return;
  }
  if (ErrorState > 0) return;
  // A blend's two-phase state as the (T, x) pair forms it; a liquid, a gas
  // or a bubble end without a liquid are settled below.
  if (DewCurve() && BlendStateAtP(5, s, P, Tb, Td)) return;
  const double vfl = vf(Tb);
  double T = Tb;
  const double H = FreonHfg(T, vg, vfl, P);
  const double x = s >= sg ? 1.0 : SnapQuality(1 - QuotientOr(sg - s, H / T, 1.0));
  if (x >= 0 && Tb + x * (Td - Tb) > Tc()) {
    // A glide that runs past Tc: no two-phase state above it.
    gas();
    return;
  }
  Wk.x = x;
  Wk.v = vfl + (vg - vfl) * x;
  T = Tb + x * (Td - Tb);
  Wk.T = T;
  Wk.h = FreonEnthalpy(P, vg, T) - (1 - x) * H;
  const bool noFit = LiquidFitLacking(x, vfl, vg);
  if (x >= 0 && !noFit) {
    Wk.u = Wk.h - Ju * P * Wk.v;
    return;
  }
  if (LiquidTemperature(5, s, P, Tb, T)) {
    PublishLiquid(T, P, 5, s);
    return;
  }
  // At or above Pc, where only a blend's fitted bubble line reaches, an
  // entropy that no liquid has is the gas's above Tc where the gas has it.
  if (P >= Pc()) {
    const FreonWorkRec wk = Wk;
    gas();
    if (ErrorState <= 0) return;
    ClearError();
    Wk = wk;
  }
  if (noFit) {
    RefuseLiquidFit(Tb);
    return;
  }
  if (!SaturatedLiquid(StateSX, s)) return;
  Wk.x = -100;
  Wk.v = vf(Wk.T);
  Wk.P = P;
  Wk.h = Wk.u + Ju * P * Wk.v;
}

void SuperheatedPH(double P, double h, double T, double Tlow) {
  if (!GasAtP(ResEnthalpyTP, P, h, T, Tlow)) return;
  Wk.s = FreonEntropy(Wk.T, Wk.v);
  Wk.u = h - Ju * P * Wk.v;
}

// Opens a (P, h) pair: refuses a negative pressure, finds the bubble and dew
// temperatures and settles a state above the saturated vapour at the bubble
// (or, `atDew`, the dew) temperature. True when the saturated or liquid side
// is left to solve, with vg and hg of that saturated vapour.
bool OpenPH(bool atDew, double& Tb, double& Td, double& vg, double& hg) {
  const double P = In.a, h = In.b;
  if (RefuseNegative(P)) return false;
  Wk.P = P;
  Wk.h = h;
  SatTemps(P, Tb, Td);
  if (ErrorState > 0) return false;
  const double Tsat = atDew ? Td : Tb;
  vg = vvap(Tsat, P);
  hg = FreonEnthalpy(P, vg, Tsat);
  // An enthalpy above the saturated vapour's by rounding only (the
  // saturation temperature settled to the last digits) is that vapour.
  if (h > hg + 1e-11 * std::fabs(hg)) {
    SuperheatedPH(P, h, Tsat, GasFloor(P, Td, Tb < Tc()));
    return false;
  }
  return true;
}

void StatePH() {
  const double P = In.a, h = In.b;
  double Tb = 0, Td = 0, vg = 0, hg = 0;
  if (!OpenPH(false, Tb, Td, vg, hg)) return;
  double T = Tb;
  if (T >= Tc()) {
    // No dome at this pressure: the liquid below Tc, or the gas above.
    if (LiquidTemperature(3, h, P, Tc(), T)) {
      PublishLiquid(T, P, 3, h);
      return;
    }
    SuperheatedPH(P, h, Tc() + 1, GasFloor(P, Td, false));
    return;
  }
  const double Ps = Psat(T);
  if (ErrorState > 0) return;
  const double vfl = vf(T);
  const double H = FreonHfg(T, vg, vfl, Ps);
  // 0 where the ends meet
  const double x = h >= hg ? 1.0 : SnapQuality(1 - QuotientOr(hg - h, H, 1.0));
  Wk.T = T;
  Wk.x = x;
  Wk.v = vfl + (vg - vfl) * x;
  Wk.s = FreonEntropy(T, vg) - (1 - x) * H / T;
  const bool noFit = LiquidFitLacking(x, vfl, vg);
  if (x >= 0 && !noFit) {
    Wk.u = h - Ju * P * Wk.v;
    return;
  }
  if (LiquidTemperature(3, h, P, Tb, T)) {
    PublishLiquid(T, P, 3, h);
    return;
  }
  if (noFit) {
    RefuseLiquidFit(Tb);
    return;
  }
  if (!SaturatedLiquid(StateHX, h)) return;
  Wk.v = vf(Wk.T);
  Wk.x = -100;
  Wk.h = h;
  Wk.P = P;
}

void StatePHBlend() {
  const double P = In.a, h = In.b;
  double Tb = 0, Td = 0, vg = 0, hg = 0;
  if (!OpenPH(true, Tb, Td, vg, hg)) return;
  if (Tb >= Tc()) {
    double T = 0;
    if (LiquidTemperature(3, h, P, Tc(), T)) {
      PublishLiquid(T, P, 3, h);
      return;
    }
    SuperheatedPH(P, h, Tc() + 1, GasFloor(P, Td, false));
    return;
  }
  const int side = BlendTwoPhaseAtP(3, h, P, Tb, Td);
  if (side == 1) return;
  if (side == 2) {
    // Beyond the two-phase states that end at Tc: near Tc the fitted
    // liquid of a blend may carry more energy than its bubble end.
    double T = 0;
    if (LiquidTemperature(3, h, P, Tb, T)) {
      PublishLiquid(T, P, 3, h);
      return;
    }
    SuperheatedPH(P, h, Td, GasFloor(P, Td, true));
    return;
  }
  const bool noFit = side < 0 && !LiquidFitHoldsAt(Tb);
  if (side < 0 && !noFit) return;
  ClearError();
  {
    double T = 0;
    if (LiquidTemperature(3, h, P, Tb, T)) {
      PublishLiquid(T, P, 3, h);
      return;
    }
    if (noFit) {
      RefuseLiquidFit(Tb);
      return;
    }
    if (!SaturatedLiquid(StateHX, h)) return;
    const double T1 = Wk.T;
    const double P1 = Psat(T1);
    const double vf1 = vf(T1);
    if (!SaturatedLiquid(StateHX, h - vf1 * (P - P1) * Ju)) return;
    Wk.x = -100;
    Wk.h = h;
    Wk.P = P;
    Wk.v = vf1;
  }
  Wk.u = h - Ju * P * Wk.v;
}

void StatePU() {
  const double P = In.a, u = In.b;
  if (SaturatedLiquid(StateUX, u) && P > Wk.P) {
    Wk.x = -100;
    Wk.P = P;
    Wk.h = u + Ju * P * Wk.v;
    return;
  }
  ClearError();
  Wk.P = P;
  Wk.u = u;
  double T;
  if (P >= Pc()) {
    T = Tc();
  } else {
    double Tb = 0, Td = 0;
    SatTemps(P, Tb, Td);
    T = Td;
  }
  T += 1;
  ClearError();
  Wk.x = 100;
  FreonNewton(T, ResIntEnergyTPBlend, P, u, kTol);
  Wk.T = T;
  if (ErrorState > 0) return;
  // The residual leaves a quality only inside a blend's glide; elsewhere the
  // state is single-phase.
  const double Pb = Psat(T);
  if (P > Pb && T < Tc()) Wk.x = -100;
  else if (!(DewCurve() && P >= FreonDewPressure(T))) Wk.x = 100;
  Wk.h = u + Ju * P * Wk.v;
  if (Wk.x > 1 || Wk.x < 0) {
    Wk.v = Wk.x < 0 ? vf(T) : vvap(T, P);
    Wk.s = Wk.x < 0 ? FreonEntropy(T, vvap(T, Pb)) -
                          FreonHfg(T, vvap(T, Pb), vf(T), Pb) / T
                    : FreonEntropy(T, Wk.v);
  } else {
    Wk.s = FreonEntropy(T, vvap(T, P));
  }
}

// ---------------------------------------------------------------------------
// Pairs without T or P.

// Targets of the single-phase residuals below.
double gS = 0, gE = 0;
bool gIsU = false;

// Volume of entropy s at T (vapour or gas): a doubling scan, then Newton.
double VolumeAtTS(double T, double s) {
  return VolumeByEntropy(T, s, 2 / FreonLiquidDensity(MinReal(T, 0.99 * Tc())), 24, vc());
}

// Energy (h, or u when gIsU) at (T, v) minus the target.
double EnergyMismatch(double T, double v) {
  const double P = FreonPressure(T, v);
  double e = FreonEnthalpy(P, v, T);
  if (gIsU) e -= Ju * P * v;
  return e - gE;
}

// Single-phase (h, s), (u, s): T such that the state of entropy s at T has
// the given energy.
// A trial temperature at or below zero: not converged.
bool BadTrial(double& Res, double X) {
  if (!(X <= 0)) return false;
  SetError(kMsgNoConvergence);
  Res = -999;
  return true;
}

void ResEnergyAtS(double& Res, double, double, double X) {
  if (BadTrial(Res, X)) return;
  const double v = VolumeAtTS(X, gS);
  if (ErrorState > 0) {
    Res = -999;
    return;
  }
  Res = EnergyMismatch(X, v);
}

// Single-phase (h, v), (u, v): T at the given volume.
void ResEnergyAtV(double& Res, double Given, double, double X) {
  if (BadTrial(Res, X)) return;
  Res = EnergyMismatch(X, Given);
}

// Starting temperature of a two-phase search: from 0.95 Tc down in steps of
// 0.05 Tc, at most 16.
template <class Residual>
double ScanTemperature(Residual& residual) {
  return ScanStart(residual, 0.95 * Tc(), -0.05 * Tc(), 16, false);
}

// Secant iteration on T from (T0, R0) and (T1, R1), each step scaled by
// `damp`, on a quality mismatch: once |R1| < 1e-5 the steps go on until the
// mismatch vanishes or T stops moving (a mismatch of 1e-5 leaves T off by
// millikelvins), but never past 50 steps in all. Stops after 50 steps before
// |R1| < 1e-5, on a fault, on cancelling or on a flat secant. T1, R1 end at
// the last point; returns the steps taken (51 when the 50 did not bring
// |R1| below 1e-5).
template <class Residual>
int Secant(Residual& residual, double T0, double R0, double& T1, double& R1, double damp) {
  int steps = 0;
  double Tbest = T1, Rbest = HUGE_VAL;
  while (R1 != 0 && ErrorState <= 0) {
    if (std::fabs(R1) < 1e-5 && (steps >= 50 || std::fabs(T1 - T0) <= 1e-13 * std::fabs(T1)))
      break;
    if (++steps > 50) break;
    PollAbort();
    if (AbortFlag) {
      SetError(kMsgCancelled);
      break;
    }
    if (R1 == R0) break;
    if (std::fabs(R1) < std::fabs(Rbest)) {
      Tbest = T1;
      Rbest = R1;
    }
    const double T = T1 - damp * R1 * (T1 - T0) / (R1 - R0);
    T0 = T1;
    R0 = R1;
    T1 = T;
    R1 = residual(T);
    // A step past Tc, where no two-phase state is, is drawn back halfway
    // toward the last point a few times before the search gives up (for a
    // single fluid: a blend's glide is not what these trials follow).
    for (int back = 0; back < 6 && ErrorState > 0 && !DewCurve() && T1 > Tc() && T0 < Tc() &&
                       !AbortFlag;
         ++back) {
      ClearError();
      T1 = 0.5 * (T1 + T0);
      R1 = residual(T1);
    }
  }
  // Steps taken past a mismatch below 1e-5 that did not improve on it (or
  // failed) are undone: the best point is evaluated again.
  if (std::fabs(Rbest) < 1e-5 && !(std::fabs(R1) <= std::fabs(Rbest) && ErrorState <= 0) &&
      !AbortFlag) {
    ErrorState = 0;
    T1 = Tbest;
    R1 = residual(Tbest);
  }
  return steps;
}

// Publishes the given energy e (u when isU, else h) and the other one from
// Wk.P and Wk.v.
void SetEnergy(bool isU, double e) {
  if (isU) {
    Wk.u = e;
    Wk.h = e + Ju * Wk.P * Wk.v;
  } else {
    Wk.h = e;
    Wk.u = e - Ju * Wk.P * Wk.v;
  }
}

struct TwoPhaseEval {
  double P = 0, vg = 0, vf = 0, sg = 0, H = 0, hg = 0, x = 0;
};

// Where the saturated ends meet (h_fg or v_g - v_f zero, at the critical
// point) a two-phase trial has no quality: the temperature counts as one
// without a two-phase state (an error the searches skip), not as a division
// by zero.
bool EndsMeet(double H, double vg, double vf) {
  if (H != 0 && vg != vf) return false;
  SetError(kMsgNoConvergence);
  return true;
}

// A trial temperature whose fitted saturated liquid is no liquid is one
// without a two-phase state, as above.
bool NoLiquidFit(double vfl, double vg) {
  if (LiquidFitHolds(vfl, vg)) return false;
  SetError(kMsgNoConvergence);
  return true;
}

void StateSV() {
  const double s = In.a, v = In.b;
  TwoPhaseEval e;
  auto residual = [&](double T) -> double {
    e.P = Psat(T);
    if (ErrorState > 0) return 1;
    e.vg = vvap(T, e.P);
    e.vf = vf(T);
    e.sg = FreonEntropy(T, e.vg);
    e.H = FreonHfg(T, e.vg, e.vf, e.P);
    if (EndsMeet(e.H, e.vg, e.vf) || NoLiquidFit(e.vf, e.vg)) return 1;
    const double xs = (s - (e.sg - e.H / T)) / (e.H / T);
    const double xv = (v - e.vf) / (e.vg - e.vf);
    e.x = (xs + xv) / 2;
    return xs - xv;
  };
  const double T0 = ScanTemperature(residual);
  const double R0 = residual(T0);
  double T1 = 1.05 * T0, R1 = residual(T1);
  const int steps = Secant(residual, T0, R0, T1, R1, 1);
  const double T = T1;
  if (steps > 50 || e.x > 1 || T > Tc() || ErrorState != 0 || std::fabs(R1) >= 1e-5) {
    ClearError();
    Wk.x = 100;
    Wk.s = s;
    Wk.v = v;
    double Ts = 0.8 * Tc();
    FreonNewton(Ts, ResEntropyvT, v, s, kTol);
    Wk.T = Ts;
    if (ErrorState > 0) return;
    Wk.P = FreonPressure(Ts, v);
    Wk.h = FreonEnthalpy(Wk.P, v, Ts);
  } else {
    Wk.T = T;
    Wk.P = e.P;
    Wk.s = s;
    Wk.v = v;
    Wk.x = e.x;
    Wk.h = FreonEnthalpy(e.P, e.vg, T) - (1 - e.x) * e.H;
  }
  Wk.u = Wk.h - Ju * Wk.P * Wk.v;
}

void StateHS() {
  const bool isU = In.energyIsU;
  const double e = In.a, s = In.b;
  // Compressed liquid (h only): the saturated liquid of that entropy at a
  // higher pressure.
  // (u alone does not fix the pressure of a compressed liquid, whose u is
  // that of the saturated liquid: only the saturated liquid itself answers.)
  // Where the fitted liquid entropy turns down near Tc, a higher liquid of
  // entropy s may carry another energy: only a liquid that also carries the
  // energy (at or above its saturation pressure) is taken.
  auto carriesEnergy = [&](double t) {
    FreonWorkRec st;
    if (!LiquidAt(t, 0, st)) return false;
    const double Pliq = QuotientOr(e - st.u, Ju * st.v, 0.0);
    const double scale = std::fabs(e) + std::fabs(st.h - st.u) + 1;
    return (!isU && Pliq > st.P) || std::fabs((isU ? st.u : st.h) - e) <= 1e-9 * scale;
  };
  double TL = 0;
  if (LiquidTemperature(5, s, 0, Tc(), TL, carriesEnergy)) {
    PublishLiquid(TL, 0, 5, s);
    if (ErrorState <= 0) {
      const double Pliq = QuotientOr(e - Wk.u, Ju * Wk.v, 0.0);
      const double scale = std::fabs(e) + std::fabs(Wk.h - Wk.u) + 1;
      if (!isU && Pliq > Wk.P) {
        Wk.P = Pliq;
        Wk.x = -100;
        Wk.h = e;
        return;
      }
      if (std::fabs((isU ? Wk.u : Wk.h) - e) <= 1e-9 * scale) {
        SetEnergy(isU, e);
        return;
      }
    }
  } else if (SaturatedLiquid(StateSX, s) && !isU) {
    const double Pliq = QuotientOr(e - Wk.u, Ju * Wk.v, 0.0);
    if (Pliq > Wk.P) {
      Wk.P = Pliq;
      Wk.x = -100;
      Wk.h = e;
      return;
    }
  }
  ClearError();
  In.a = e;
  In.b = s;
  TwoPhaseEval ev;
  double lastV = 0;
  auto residual = [&](double T) -> double {
    ev.P = Psat(T);
    if (ErrorState > 0) return 1;
    ev.vg = vvap(T, ev.P);
    ev.vf = vf(T);
    ev.sg = FreonEntropy(T, ev.vg);
    ev.H = FreonHfg(T, ev.vg, ev.vf, ev.P);
    ev.hg = FreonEnthalpy(ev.P, ev.vg, T);
    if (EndsMeet(ev.H, ev.vg, ev.vf) || NoLiquidFit(ev.vf, ev.vg)) return 1;
    const double xs = (s - (ev.sg - ev.H / T)) / (ev.H / T);
    double h = e;
    if (isU) {
      const double v = xs > 1 ? ev.vg : ev.vf * (1 - xs) + xs * ev.vg;
      h = e + Ju * ev.P * v;
    }
    const double xh = (h - (ev.hg - ev.H)) / ev.H;
    ev.x = (xs + xh) / 2;
    lastV = ev.vf * (1 - ev.x) + ev.x * ev.vg;
    return xh - xs;
  };
  // Scan all trial temperatures, keeping the smallest residual whose quality
  // is not negative.
  double T0 = 0.95 * Tc(), best = std::fabs(residual(T0));
  if (ErrorState > 0 || ev.x < 0) best = 1e300;
  ClearError();
  for (double T = 0.90 * Tc(); T >= 0.1 * Tc(); T -= 0.05 * Tc()) {
    const double r = std::fabs(residual(T));
    if (ErrorState <= 0 && ev.x >= 0 && r < best) {
      best = r;
      T0 = T;
    }
    ClearError();
  }
  const double R0 = residual(T0);
  double T1 = 1.05 * T0;
  double R1 = residual(T1);
  if (ev.x < 0) {
    T1 = 0.96 * T0;
    R1 = residual(T1);
  }
  const int steps = Secant(residual, T0, R0, T1, R1, 0.8);
  // A quality beyond an end by rounding only (a state on the line) is that end.
  ev.x = SnapQuality(ev.x);
  Wk.T = T1;
  Wk.P = ev.P;
  Wk.s = s;
  Wk.x = ev.x;
  Wk.v = lastV;
  if (steps <= 50 && T1 <= Tc() && ev.x >= 0 && ev.x <= 1 && ErrorState <= 0 &&
      std::fabs(R1) < 1e-5) {
    SetEnergy(isU, e);
    return;
  }
  // The two-phase iteration found no state: the single phase is tried (a
  // state it cannot find either is reported as not converged).
  // Single phase: Newton on T, the volume at each T from the entropy (a
  // search that never leaves the vapour side for the liquid correlation).
  ClearError();
  gS = s;
  gE = e;
  gIsU = isU;
  double T = std::isfinite(Wk.T) && Wk.T > 0.3 * Tc() ? Wk.T : Tc();
  FreonNewton(T, ResEnergyAtS, 0, 0, kTol);
  Wk.T = T;
  if (ErrorState > 0) return;
  Wk.v = VolumeAtTS(T, s);
  if (ErrorState > 0) return;
  Wk.P = FreonPressure(T, Wk.v);
  Wk.s = s;
  Wk.x = 100;
  SetEnergy(isU, e);
}

void StateHV() {
  const bool isU = In.energyIsU;
  const double e = In.a, v = In.b;
  TwoPhaseEval ev;
  auto residual = [&](double T) -> double {
    ev.P = Psat(T);
    if (ErrorState > 0) return -999;
    ev.vg = vvap(T, ev.P);
    ev.vf = vf(T);
    ev.H = FreonHfg(T, ev.vg, ev.vf, ev.P);
    ev.hg = FreonEnthalpy(ev.P, ev.vg, T);
    const double h = isU ? e + Ju * ev.P * v : e;
    if (EndsMeet(ev.H, ev.vg, ev.vf) || NoLiquidFit(ev.vf, ev.vg)) return -999;
    const double xv = (v - ev.vf) / (ev.vg - ev.vf);
    const double xh = (h - (ev.hg - ev.H)) / ev.H;
    ev.x = (xv + xh) / 2;
    const double r = xh - xv;
    return std::isfinite(r) ? r : -999;
  };
  const double T0 = ScanTemperature(residual);
  const double R0 = residual(T0);
  double T1 = 1.05 * T0, R1 = residual(T1);
  const int steps = Secant(residual, T0, R0, T1, R1, 1);
  if (steps <= 50 && T1 <= Tc() && ev.x <= 1 && ErrorState == 0 && std::fabs(R1) < 1e-5) {
    Wk.T = T1;
    Wk.P = ev.P;
    Wk.v = v;
    Wk.x = ev.x;
    const double sg = FreonEntropy(T1, ev.vg);
    Wk.s = (1 - ev.x) * (sg - ev.H / T1) + ev.x * sg;
  } else {
    // Single phase: Newton on T at the given volume.
    ClearError();
    gE = e;
    gIsU = isU;
    double T = Tc() + 10;
    FreonNewton(T, ResEnergyAtV, v, 0, kTol);
    Wk.T = T;
    Wk.v = v;
    if (ErrorState > 0) return;
    Wk.P = FreonPressure(T, v);
    Wk.s = FreonEntropy(T, v);
    Wk.x = 100;
  }
  SetEnergy(isU, e);
}

const char* const kLetters[8] = {"", "T", "P", "h", "u", "s", "v", "x"};

}  // namespace

// ---------------------------------------------------------------------------

double FreonSoundDomeTop(bool isBlend) { return SoundDomeLimit(isBlend); }

void FreonState(int SubstanceNo, bool Checking, bool isBlend, double MW, double PMax,
                int NIndVars, int DepVar, int In1, int In2, double Value1, double Value2) {
  if (NIndVars != 2) {
    SetError(In1 == 0 ? kMsgPropIndicator : kMsgNeedsTwoInputs);
    MessageHelpContext = 129;
    return;
  }
  if (In1 == In2) {
    SetError(kMsgIdenticalInputs);
    return;
  }
  if (DepVar == In1 || DepVar == In2) {
    SetError(kMsgSameAsDependent);
    MessageHelpContext = 129;
    return;
  }
  if (Checking) return;
  int A = In1, B = In2;
  double a = Value1, b = Value2;
  if (B < A) {
    std::swap(A, B);
    std::swap(a, b);
  }
  if (DepVar >= 9) {
    // Transport path: T [R] and P [psia] as given.
    for (int i = 1; i <= 10; ++i) FreonResult[i] = kNotSet;
    FreonResult[6] = FreonVolumeOf(a, b);
    FreonResult[8] = a < FreonQQ[MHQ::Tc] ? FreonVaporPressure(a) : 9.99e99;
    FreonLastFluid = -99;
    return;
  }
  // Codes outside 1..7 name no property of these fluids.
  if (A < 1 || B > 7) {
    SetError(kMsgPropIndicator);
    return;
  }
  // Cache.
  bool warningPass = false;
  if (const EquationRec* eq = CurrentEquation) {
    warningPass = eq->DoWarning && eq->CountUseWarning > 0 && eq->CountUseWarning != eq->CountUse;
  }
  if (FreonLastFluid == FreonFluidIndex && std::fabs(a - FreonResult[A]) < 1e-9 &&
      std::fabs(b - FreonResult[B]) < 1e-9 && !(A == 1 && B == 2) && FreonResult[7] >= 0 &&
      !warningPass) {
    return;
  }
  ConvertToEnglish(A, a, MW);
  ConvertToEnglish(B, b, MW);
  // A negative absolute temperature (143) or pressure (144) stops here, and
  // so does a pressure of zero: no solver is given a state it cannot have.
  // Given with an enthalpy or an entropy, a pressure below zero is most
  // likely an iterate of the solver: the message suggests a lower limit.
  if (ErrorState == kMsgNegativePressure && A == 2 && (B == 3 || B == 5)) {
    ClearError();
    SetError(kMsgPressureNotPositive);
  }
  if (ErrorState <= 0 && ((A == 2 && !(a > 0)) || (B == 2 && !(b > 0)))) SetError(kMsgPressureNotPositive);
  if (ErrorState > 0) {
    FreonResult[12] = FreonPhaseWordIndex("undefined");
    return;
  }
  In = Inputs{};
  In.a = a;
  In.b = b;
  In.blend = isBlend;
  In.substanceNo = SubstanceNo;
  In.checking = Checking;
  In.MW = MW;
  Wk = FreonWorkRec{};
  Wk.At(A) = a;
  Wk.At(B) = b;
  bool report217 = true;
  switch (A * 10 + B) {
    case 12: isBlend ? StateTPBlend() : StateTP(); break;
    case 13: StateTH(); break;
    case 14: StateTU(); break;
    case 15: StateTS(); break;
    case 16: StateTV(); break;
    case 17: StateTX(); break;
    case 23:
      report217 = false;
      isBlend ? StatePHBlend() : StatePH();
      break;
    case 24: StatePU(); break;
    case 25: StatePS(); break;
    case 26: StatePV(); break;
    case 27: StatePX(); break;
    case 34:
      report217 = false;
      SetError(kMsgPressureMustBePositive);
      break;
    case 35: In.energyIsU = false; StateHS(); break;
    case 36: In.energyIsU = false; StateHV(); break;
    case 37: StateHX(); break;
    case 45: In.energyIsU = true; StateHS(); break;
    case 46: In.energyIsU = true; StateHV(); break;
    case 47: StateUX(); break;
    case 56: StateSV(); break;
    case 57: StateSX(); break;
    case 67: StateVX(); break;
    default: SetError(kMsgPropIndicator); break;
  }
  // A state whose numbers are not finite is a failure, never published.
  if (ErrorState <= 0) {
    for (int c = 1; c <= 7; ++c)
      if (!std::isfinite(Wk.At(c))) SetError(kMsgNoConvergence);
  }
  if (report217 && ErrorState == kMsgNoConvergence) {
    ErrorState = 0;
    // The given inputs: a failed solve leaves its last trial in Wk.
    double va = a, vb = b;
    if (A != 7) ConvertFromEnglish(A, va, MW);
    if (B != 7) ConvertFromEnglish(B, vb, MW);
    const DecForm f{DecStyle::Auto, 4};
    SetPlaceholder(1, kLetters[A]);
    SetPlaceholder(2, FormatNumber(va, f) + " " + PropertyUnitsText(A));
    SetPlaceholder(3, kLetters[B]);
    SetPlaceholder(4, B == 7 ? FormatNumber(vb, f) : FormatNumber(vb, f) + " " + PropertyUnitsText(B));
    SetError(kMsgNoConvergenceWithInputs);
  }
  FreonResult[12] = FreonPhaseWordIndex("undefined");
  if (ErrorState > 0) return;
  const char* word = "superheated";
  if (Wk.P > Pc() && Wk.T > Tc()) word = "supercritical";
  if (Wk.x < 100) word = "saturated";
  if (Wk.x < 0) word = "liquid";
  FreonResult[12] = FreonPhaseWordIndex(word);
  double T = Wk.T;
  ConvertFromEnglish(Qty::Temperature, T, MW);
  if (!CheckDomeBand(T)) {
    FreonResult[12] = FreonPhaseWordIndex("undefined");
    return;
  }
  if (PMax > 0 && Wk.P > PMax && FormatInfo().ShowWarnings) {
    SetPlaceholder(1, "0 to " + FormatNumber(PMax, DecForm{DecStyle::Auto, 4}) + " [psia]");
    SetPlaceholder(3, "");
    AddPropertyWarning(LoadMessage(kMsgPressureRange));
  }
  // Above the critical temperature the equation holds up to about the
  // critical density; a denser fluid lies beyond what it was fitted to. The
  // pressure of the critical volume at T bounds the range there.
  const double vcE = FreonQQ[MHQ::vc];
  if (Wk.x >= 100 && Wk.T > Tc() && vcE > 0 && Wk.v < vcE && !Checking &&
      FormatInfo().ShowWarnings) {
    double Plim = FreonPressure(Wk.T, vcE);
    ConvertFromEnglish(Qty::Pressure, Plim, MW);
    SetPlaceholder(1, "0 to " + FormatNumber(Plim, DecForm{DecStyle::Auto, 4}) + " " +
                          PropertyUnitsText(Qty::Pressure) + " at T = " +
                          FormatNumber(T, DecForm{DecStyle::Auto, 4}) + " " +
                          PropertyUnitsText(Qty::Temperature) +
                          " (densities up to the critical density)");
    SetPlaceholder(3, std::string(" for ") + FreonFluidName(FreonFluidIndex));
    AddPropertyWarning(LoadMessage(kMsgPressureRange));
  }
  double vals[7] = {T, Wk.P, Wk.h, Wk.u, Wk.s, Wk.v, Wk.x};
  for (int c = 2; c <= 6; ++c) ConvertFromEnglish(c, vals[c - 1], MW);
  for (int c = 1; c <= 7; ++c) FreonResult[c] = vals[c - 1];
  FreonLastFluid = FreonFluidIndex;
  if (Wk.x == -100 && ErrorState <= 0 && !Checking && FormatInfo().ShowWarnings) {
    SetPlaceholder(1, FreonFluidName(FreonFluidIndex));
    AddPropertyWarning(LoadMessage(kMsgSubcooledEstimated));
    ClearError();
  }
}

}  // namespace zor
