/*
 * Computes the properties of ideal gases from two functions of temperature: IntCpdt gives the
 * enthalpy and IntCpDTdt the entropy at the reference pressure. A property call converts its
 * inputs to SI, reduces them to a temperature and if needed a pressure, evaluates these functions
 * and converts the result to the user's units. Temperatures that are not given directly come from
 * secant searches that call the object's own Enthalpy or Entropy. Those nested calls share
 * NIndVar, VarType and PropertyConversionOn with the outer call, so guards save and restore them.
 * Errors go through the global ErrorState, which is tested after each step that can fail. A
 * constructor must set the gas constants before SetupRefs, which scales them to the basis and
 * fixes h0 and s0.
 */
#include "properties/framework/idealgas.h"

#include <cmath>

#include "core/arith.h"
#include "core/errors.h"
#include "core/handles.h"
#include "core/host.h"
#include "core/model.h"
#include "core/numformat.h"
#include "core/options.h"
#include "core/substances.h"
#include "core/unitconv.h"
#include "equations/compile_state.h"
#include "properties/framework/propwarn.h"
#include "properties/framework/unit_basis.h"

namespace zor {

// Raised by ReportNoConvergence, even when warnings are switched off. Nothing here resets it, so
// compare two readings to learn about one call.
int IdealGasInversionFailures = 0;

namespace {

// The input codes stored in VarType. They also serve as column numbers of the table in
// ClassifyTwo, so the two must be changed together.
constexpr int kT = 1, kP = 2, kH = 3, kU = 4, kS = 5, kV = 6, kX = 7;

bool ErrorSet() { return ErrorState > 0; }

// Keeps the first error of a call: later ones, often only its consequences, are dropped together
// with their help context. A help of -1 leaves MessageHelpContext as it is.
void SetErr(int id, int help = -1) {
  if (ErrorState > 0) return;
  ErrorState = id;
  if (help >= 0) MessageHelpContext = help;
}

// Calls of a gas's own functions from inside another (the inversions, a
// temperature from a pair) under way: their trial temperatures are the
// search's, not the user's.
int innerCalls = 0;

// Saves the call state of an object and the conversion switch; restores both.
struct CallStateGuard {
  PropertyObject& o;
  int n;
  std::array<int, 3> vt;
  bool conv;
  explicit CallStateGuard(PropertyObject& obj)
      : o(obj), n(obj.NIndVar), vt(obj.VarType), conv(PropertyConversionOn) {
    // A count and not a flag, because inner calls nest: ClassifyTwo may call Temperature, which
    // starts a search of its own. NoValueAt stays inactive until the outermost one has ended.
    ++innerCalls;
  }
  ~CallStateGuard() {
    --innerCalls;
    o.NIndVar = n;
    o.VarType = vt;
    PropertyConversionOn = conv;
  }
};

// Restores the previous setting rather than switching warnings on, so one quiet block inside
// another does not end the outer silence.
struct ShowWarningsOff {
  bool saved;
  ShowWarningsOff() : saved(FormatInfo().ShowWarnings) { FormatInfo().ShowWarnings = false; }
  ~ShowWarningsOff() { FormatInfo().ShowWarnings = saved; }
};

// Air: the eleven-coefficient cp/R form and its integrals.
constexpr double N1 = 3.490888032, N2 = 2.395525583E-6, N3 = 7.172111248E-9,
                 N4 = -3.115413101E-13, N5 = 0.223806688, N6 = 0.791309509,
                 N7 = 0.212236768, N8 = 0.197938904, N9 = 3364.011, N10 = 2242.45,
                 N11 = 11580.4;

// Gives cp/R for T in K, without dimension. It is meant for 10 K and above: there e1 is about
// e^336 and its square still fits a double, while below about 9.5 K the square overflows.
double AirCpR(double T) {
  double u1 = N9 / T, u2 = N10 / T, u3 = N11 / T;
  double e1 = std::exp(u1), e2 = std::exp(u2), e3 = std::exp(-u3);
  return N1 + N2 * T + N3 * T * T + N4 * T * T * T + N5 * std::pow(T, -1.5) +
         N6 * u1 * u1 * e1 / ((e1 - 1) * (e1 - 1)) + N7 * u2 * u2 * e2 / ((e2 - 1) * (e2 - 1)) +
         (2.0 / 3.0) * N8 * u3 * u3 * e3 / (((2.0 / 3.0) * e3 + 1) * ((2.0 / 3.0) * e3 + 1));
}
// The integral of AirCpR over T, term by term and without a constant, so only differences such as
// AirL(T) - AirL(2000) mean anything.
double AirL(double T) {
  double u1 = N9 / T, u2 = N10 / T, u3 = N11 / T;
  return N1 * T + N2 * T * T / 2 + N3 * T * T * T / 3 + N4 * T * T * T * T / 4 -
         2 * N5 * std::pow(T, -0.5) + N6 * N9 / (std::exp(u1) - 1) + N7 * N10 / (std::exp(u2) - 1) -
         N8 * N11 / ((2.0 / 3.0) * std::exp(-u3) + 1);
}
// The integral of AirCpR divided by T, again without a constant. A coefficient changed in one of
// AirCpR, AirL and AirM must change in all three, which the shared N constants ensure.
double AirM(double T) {
  double u1 = N9 / T, u2 = N10 / T, u3 = N11 / T;
  double e1 = std::exp(u1), e2 = std::exp(u2), e3 = std::exp(-u3);
  return N1 * std::log(T) + N2 * T + N3 * T * T / 2 + N4 * T * T * T / 3 -
         (2.0 / 3.0) * N5 * std::pow(T, -1.5) + N6 * (u1 * e1 / (e1 - 1) - std::log(e1 - 1)) +
         N7 * (u2 * e2 / (e2 - 1) - std::log(e2 - 1)) +
         N8 * (std::log(2 * e3 + 3) + 2 * u3 * e3 / (2 * e3 + 3));
}
// The high-temperature fit, per kg.
double AirH(double T) {
  return -1.8101E7 / (2 * T * T) + 853030 / T - 236360 / std::sqrt(T) - 6447.8 * std::log(T) +
         300.72 * std::sqrt(T) - 0.13861 * T + 3.4807E-5 * T * T;
}
// Belongs to AirH: it is the integral of the same specific heat divided by T. For example, the
// term 853030/T there becomes 853030/(2 T^2) here, so the numbers of both functions must be kept
// in step.
double AirS(double T) {
  return -1.8101E7 / (3 * T * T * T) + 853030 / (2 * T * T) - 118180 / (1.5 * std::pow(T, 1.5)) +
         6447.8 / T - 300.72 / std::sqrt(T) - 0.13861 * std::log(T) + 6.9614E-5 * T;
}

// Outside an equation that has warnings enabled, air's enthalpy and specific heat stay silent
// about their range.
bool AirWarningsAllowed(bool checking) {
  return !checking && CurrentEquation != nullptr && CurrentEquation->DoWarning;
}

}  // namespace

void AddPropertyWarning(const std::string& text) {
  if (!FormatInfo().ShowWarnings) return;
  Warnings().AddWarning(text);
}

IdealG::~IdealG() = default;

void IdealG::RangeWarning(const std::string& gas, const char* range) {
  AddPropertyWarning(gas + std::string(MessageText(kMsgCorrelationRangeWarning)) + range);
}

// Expects the temperature in the user's units, since it is printed with the user's unit text. The
// placeholders are filled before the error is set, and the substance name is used only when the
// number lies inside the table.
void IdealG::ImpossibleValueOutsideRange(double userT) {
  std::string name = "this gas";
  const auto& table = SubstanceTable();
  if (SubstanceNo >= 0 && SubstanceNo < static_cast<int>(table.size())) name = table[SubstanceNo].Name;
  // The range named is the one its warnings name: a little outside it the
  // correlation still gives values, with the warning.
  std::string range = "the range of its correlation";
  if (const std::string r = CorrelationRange(); !r.empty()) range += ", " + r;
  SetPlaceholder(1, range);
  SetPlaceholder(2, FormatSignificant(userT, 4) + " " + PropertyUnitsText(Qty::Temperature));
  SetPlaceholder(3, " for " + name);
  SetErr(kMsgTemperatureRange);
}

std::string IdealG::CorrelationRange() const {
  // Without a positive lower limit and a larger upper one there is no range to name; the empty
  // answer makes the error text leave it out.
  if (!(TLow > 0 && THigh > TLow)) return {};
  return FormatSignificant(TLow, 4) + "<T<" + FormatSignificant(THigh, 4) + " K";
}

bool IdealG::NoValueAt(double T) {
  if (Checking || innerCalls > 0 || !(T < TLow) || !(T > 0)) return false;
  // Below its range a correlation whose specific heat is zero or negative
  // describes no gas: its h, u and s there are no values either.
  const ShowWarningsOff quiet;
  const SavedErrorState before;
  // The step shrinks near absolute zero so that both points stay positive: at T = 4 K it is 1 K,
  // giving 3 and 5 K, while from 8 K upwards it is 2 K.
  const double d = std::min(2.0, T / 4);
  const double cp = (IntCpdt(T + d) - IntCpdt(T - d)) / (2 * d);
  const bool none = ErrorSet() || !PossibleSpecHeat(T, cp);
  // Errors raised by the trial evaluation must not reach the user; only the answer counts.
  before.Restore();
  return none;
}

bool IdealG::PossibleSpecHeat(double T, double cp) {
  if (!(cp > 0)) return false;
  // Inside a known range, or when no range is known, a positive value is enough. The stricter
  // tests below apply to extrapolation only.
  if (!(T < TLow || T > THigh) || !(TLow > 0 && THigh > TLow)) return true;
  const double Rm = MassBasis() ? 8.31434 / MW : 8.31434;
  // No ideal gas has a cp below 2.5 R, the value of a monatomic one. With the 0.1 percent
  // allowance the molar limit is about 20.77 kJ/kmol-K.
  if (cp < 2.5 * Rm * (1 - 1e-3)) return false;
  const ShowWarningsOff quiet;
  const SavedErrorState before;
  const double end = T < TLow ? TLow : THigh;
  const double cpEnd = (IntCpdt(end + 1) - IntCpdt(end - 1)) / 2;
  const bool known = !ErrorSet() && cpEnd > 0;
  before.Restore();
  // If the specific heat at the end of the range cannot be found there is nothing to compare with,
  // and the value is accepted.
  if (!known) return true;
  // Below the range: at most a quarter above the value at its low end;
  // above it: at most twice the value at its high end.
  return cp <= (T < TLow ? 1.25 : 2.0) * cpEnd;
}

bool Air::NoValueAt(double T) {
  // Below 10 K air's functions hold only a placeholder that keeps the
  // inversions going.
  if (!Checking && innerCalls == 0 && T >= 0 && T < 10) return true;
  return IdealG::NoValueAt(T);
}

// Refuses only a temperature that was itself an input; one worked out from other inputs passes.
// VarType[1] counts only with two inputs, because it may hold an old code otherwise. T is in SI
// and is converted back for the message.
bool IdealG::RefuseUserTemperature(double T) {
  const bool given = (NIndVar >= 1 && VarType[0] == kT) || (NIndVar == 2 && VarType[1] == kT);
  if (!given || ErrorSet() || !NoValueAt(T)) return false;
  ImpossibleValueOutsideRange(FromSI(kT, T));
  return true;
}

// ---------------------------------------------------------------------------
// Air's enthalpy and entropy functions.

double IdealG::IntCpdt(double T) {
  // Rm is per kg on both bases: SetupRefs has already divided R by MW on the mass basis. The
  // functions therefore work per kg, and the molar basis multiplies by MW at the end.
  double Rm = MassBasis() ? R : R / MW;
  double v;
  if (T < 10) {
    v = std::fabs(T) * 0.001;
  } else {
    // Below 2000 K the value is AirH(2000) less the integral from T to 2000 K, so the two
    // correlations meet there without a jump.
    v = T > 2000 ? AirH(T) : AirH(2000) + Rm * (AirL(T) - AirL(2000));
    if (ErrorSet()) return -99.0;
  }
  if (!MassBasis()) v *= MW;
  if ((T < 100 || T > 3500) && AirWarningsAllowed(Checking))
    AddPropertyWarning("Air" + std::string(MessageText(kMsgCorrelationRangeWarning)) + "100<T<3500 K");
  return v + h0;
}

double IdealG::IntCpDTdt(double T) {
  double Rm = MassBasis() ? R : R / MW;
  double v;
  // Besides giving the searches something that varies with T, this keeps AirM away from very low
  // temperatures: below about 4.7 K its exponential is infinite and infinity divided by infinity
  // is not a number.
  if (T < 10)
    v = std::fabs(T) * 0.001;
  else
    v = T > 300 ? AirS(T) : AirS(300) + Rm * (AirM(T) - AirM(300));
  if (!MassBasis()) v *= MW;
  if ((T < 100 || T > 3500) && !ErrorSet() && !Checking)
    AddPropertyWarning("Air" + std::string(MessageText(kMsgCorrelationRangeWarning)) + "100<T<3500");
  // The result is the entropy at PRef; callers subtract R ln(P/PRef) themselves.
  return v + s0;
}

Air::Air() {
  RefNo = kGasTypeAir;
  PropData = GetIdealGasData(kGasTypeAir);
  TLow = 273.15;
  THigh = 3000;
  R = 8.31434;
  TRef = 300;
  PRef = 101.325;
  MW = 28.9669;
  hRef = 8702.525767;
  sRef = 165.157677;
  CpAvg = 29;
  // Has to come after the constants above, which are per kmol until this call. On the mass basis
  // hRef becomes 8702.525767 / 28.9669, about 300.43 kJ/kg.
  SetupRefs();
  DipoleV = 0;
  // A value that is not positive makes enthalpyoffusion report that the property is not available.
  DELTAH_Fusion = -999;
  ek = 103.3;
  sigma = 3.6;
}

double Air::SpecHeat(const PropInfoItems& p) {
  if (!(NIndVar == 1 && VarType[0] == kT)) {
    SetPlaceholder(1, "ideal gas SpecHeat");
    SetErr(kMsgOnlyTemperatureArg, 139);
    return kPropertyFailed;
  }
  if (Checking || ErrorSet()) return 1.0;
  double T = ToSI(kT, p[0]);
  if (T < 0) {
    SetErr(kMsgNegativeTemperature);
    return 1.0;
  }
  if (T < 10) {
    // The correlation has no specific heat this close to absolute zero.
    ImpossibleValueOutsideRange(p[0]);
    return kPropertyFailed;
  }
  // From 2002 K on, cp is the slope of the enthalpy over 0.2 K; the limit keeps both points above
  // the change of correlation at 2000 K. Below it the closed form is used, and R carries the
  // basis.
  double cp = T >= 2002 ? (IntCpdt(T + 0.1) - IntCpdt(T - 0.1)) / 0.2 : R * AirCpR(T);
  if (ErrorSet()) return 1.0;
  // Above 2002 K the enthalpy's difference has warned already; below the
  // range the specific heat warns as the enthalpy does.
  if (T < 100 && AirWarningsAllowed(Checking))
    AddPropertyWarning("Air" + std::string(MessageText(kMsgCorrelationRangeWarning)) + "100<T<3500 K");
  ConvertFromSI(Qty::OldHeatCapacity, cp);
  if (UnitInfo().Units == UnitType::SI && UnitInfo().EUnits == EnergyType::Joule) cp *= 1000;
  return cp;
}

// ---------------------------------------------------------------------------

void IdealG::SetupRefs() {
  // Changes the constants in place, so it may run only once per object; a second run on the mass
  // basis would divide by MW again.
  if (MassBasis()) {
    R /= MW;
    CpAvg /= MW;
    hRef /= MW;
    sRef /= MW;
  }
  // The reference values are in SI. The switch is still off when this method returns, so whoever
  // wants user units must turn it on again.
  PropertyConversionOn = false;
  bool savedChecking = Checking;
  // While Checking is set, Enthalpy would answer hRef without evaluating anything and the offset
  // h0 would come out as zero.
  Checking = false;
  // With h0 at zero, Enthalpy returns the bare integral, and the difference to hRef becomes the
  // offset. The entropy below follows the same steps, at PRef so that the logarithm vanishes.
  h0 = 0;
  NIndVar = 1;
  VarType = {kT, 0, 0};
  h0 = hRef - Enthalpy({TRef, 0, 0});
  s0 = 0;
  NIndVar = 2;
  VarType = {kT, kP, 0};
  s0 = sRef - Entropy({TRef, PRef, 0});
  Checking = savedChecking;
}

double IdealG::CallInner(double (IdealG::*fn)(const PropInfoItems&), int n, int vt1, double x1,
                         int vt2, double x2) {
  // The guard lets a method call another on the same object without losing the user's input codes.
  // With conversion off, arguments and result are in SI.
  CallStateGuard g(*this);
  NIndVar = n;
  VarType = {vt1, vt2, 0};
  PropertyConversionOn = false;
  return (this->*fn)({x1, x2, 0});
}

double IdealG::TemperatureOfPair(const Pair& q) {
  // Relies on ClassifyTwo having accepted the pair for an operation that takes no temperature,
  // which leaves P-v, P-s and s-v; the last line therefore needs no test.
  if (q.hasP && q.hasV) return q.P * q.v / R;
  if (q.hasP && q.hasS) return TFromPS(q.P, q.s);
  return TFromSV(q.s, q.v);
}

bool IdealG::ClassifyTwo(Op op, const PropInfoItems& p, Pair& out) {
  // Per input code: 0 kind as is, 1 error 101, 2 error 102, 3 error 103,
  // 4 temperature from the input alone.
  static constexpr int kTable[6][8] = {
      //        -  T  P  h  u  s  v  x
      /*T*/ {0, 1, 0, 2, 2, 0, 0, 3},
      /*P*/ {0, 0, 1, 4, 4, 0, 0, 3},
      /*h*/ {0, 2, 0, 1, 2, 0, 0, 3},
      /*u*/ {0, 2, 0, 2, 1, 0, 0, 3},
      /*s*/ {0, 0, 0, 4, 4, 1, 0, 3},
      /*v*/ {0, 0, 0, 4, 4, 0, 1, 3},
  };
  // The rows follow the order of the Op enumeration and the columns the input codes. For example,
  // entropy from h and P finds 4 under h: the temperature comes from h alone, and the pair then
  // counts as T and P.
  const int row = static_cast<int>(op);
  const int help = op == Op::Temperature ? 129 : -1;
  for (int i = 0; i < 2; ++i) {
    int code = VarType[i];
    double val = ToSI(code, p[i]);
    int action = (code >= 1 && code <= 7) ? kTable[row][code] : 5;
    switch (action) {
      case 1: SetErr(kMsgWrongIndependentVariable, op == Op::Temperature ? 129 : -1); return false;
      case 2: SetErr(kMsgTooManyIdealGasInputs, help); return false;
      case 3: SetErr(kMsgQualityForIdealGas); return false;
      case 4: {
        // While checking, the unconverted input stands in for the temperature; only its kind is
        // counted then, and callers do not use the number.
        if (!Checking) val = CallInner(&IdealG::Temperature, 1, code, val);
        out.hasT = true;
        out.T = val;
        break;
      }
      case 5: break;  // other codes count nothing
      default:
        if (code == kT) out.hasT = true, out.T = val;
        if (code == kP) out.hasP = true, out.P = val;
        if (code == kS) out.hasS = true, out.s = val;
        if (code == kV) out.hasV = true, out.v = val;
        break;
    }
    if (ErrorSet()) return false;
  }
  // Counts different kinds, not inputs. Entropy from h and u fills T twice, so the count is 1 and
  // the call is refused.
  int kinds = out.hasT + out.hasP + out.hasS + out.hasV;
  // The test is made for every operation: a repeated kind would otherwise
  // leave the state undetermined and answer an unrelated number.
  if (kinds != 2) {
    SetErr(kMsgInsufficientInformation);
    return false;
  }
  // An absolute pressure or temperature below zero has no state: refused as
  // the real fluids refuse it, never answered with a negative volume.
  if (!Checking && out.hasP && !(out.P > 0)) {
    SetErr(kMsgNegativePressure);
    return false;
  }
  if (!Checking && out.hasT && !(out.T > 0)) {
    SetErr(kMsgNegativeTemperature);
    return false;
  }
  return true;
}

// ---- Inversions ----

namespace {

// Holds what NextSecantEstimate carries from one step to the next, so each inversion needs a fresh
// one.
struct SecantCells {
  double xPrev = 0, fPrev = 0, xPos = 0, fPos = 0, xNeg = 0, fNeg = 0;
  bool bisected = false;
};

// A first estimate at or below absolute zero (or not a number) would stop the
// iteration with a negative-temperature error at once: start from TRef then.
double StartEstimateOr(double T0, double TRef) {
  return (T0 > 0 && std::isfinite(T0)) ? T0 : TRef;
}

void ReportNoConvergence(const char* what, double T) {
  ++IdealGasInversionFailures;
  AddPropertyWarning(std::string("The temperature of an ideal gas could not be found from its ") +
                     what + " within 26 iterations; the last estimate " + FormatSignificant(T, 3) +
                     " K is used.");
}

}  // namespace

double IdealG::TFromH(double h) {
  if (Checking) return TRef;
  CallStateGuard g(*this);
  NIndVar = 1;
  VarType = {kT, 0, 0};
  PropertyConversionOn = false;
  SecantCells c;
  // The first estimate assumes a constant specific heat. For air on the molar basis, h at 2900
  // above hRef gives 2900/29 + 300 = 400 K. The second point lies one percent higher, so the
  // secant has two different temperatures.
  double T0 = StartEstimateOr((h - hRef) / CpAvg + TRef, TRef);
  c.xPrev = T0;
  c.fPrev = h - Enthalpy({T0, 0, 0});
  double x = 1.01 * T0;
  bool converged = false;
  double f = 0;
  for (int i = 1; i <= 26 && !ErrorSet(); ++i) {
    f = h - Enthalpy({x, 0, 0});
    if (ErrorSet()) break;
    double old = x;
    NextSecantEstimate(i, x, f, c.xPrev, c.fPrev, c.xPos, c.fPos, c.xNeg, c.fNeg, c.bisected);
    if (std::fabs(x - old) < 1E-7) {
      converged = true;
      break;
    }
  }
  // A search that ran out of steps still counts as good when its last residual is tiny: for h =
  // 10000 the limit is about 1E-5. The residual belongs to the estimate before x, one step
  // earlier.
  if (!converged && !ErrorSet() && std::fabs(f) > 1E-9 * (std::fabs(h) + 1))
    ReportNoConvergence("enthalpy", x);
  return x;
}

double IdealG::TFromU(double u) {
  if (Checking) return TRef;
  double x, f = 0;
  bool converged = false;
  {
    CallStateGuard g(*this);
    NIndVar = 1;
    VarType = {kT, 0, 0};
    PropertyConversionOn = false;
    ShowWarningsOff quiet;
    SecantCells c;
    // Solves h(T) - R T = u. The estimate uses CpAvg - R, the specific heat at constant volume,
    // and hRef - R TRef, the internal energy at the reference point.
    double T0 = StartEstimateOr((u - (hRef - R * TRef)) / (CpAvg - R) + TRef, TRef);
    c.xPrev = T0;
    c.fPrev = (R * T0 + u) - Enthalpy({T0, 0, 0});
    x = 1.01 * T0;
    for (int i = 1; i <= 26 && !ErrorSet(); ++i) {
      f = (R * x + u) - Enthalpy({x, 0, 0});
      if (ErrorSet()) break;
      if (std::fabs(f) < 1E-10) {
        converged = true;
        break;
      }
      NextSecantEstimate(i, x, f, c.xPrev, c.fPrev, c.xPos, c.fPos, c.xNeg, c.fNeg, c.bisected);
    }
  }
  // The search ran with warnings off, so its trial temperatures say nothing. This call repeats the
  // evaluation at the result only to give its range warning; the value is not needed. The other
  // quiet searches end the same way.
  CallInner(&IdealG::Enthalpy, 1, kT, x);
  if (!converged && !ErrorSet() && std::fabs(f) > 1E-9 * (std::fabs(u) + 1))
    ReportNoConvergence("internal energy", x);
  return x;
}

double IdealG::TFromPS(double P, double s) {
  if (P < 0) {
    SetErr(kMsgLogOfNonPositive);
    return TRef;
  }
  if (Checking) return TRef;
  double x, f = 0;
  bool converged = false;
  {
    CallStateGuard g(*this);
    NIndVar = 2;
    VarType = {kT, kP, 0};
    PropertyConversionOn = false;
    ShowWarningsOff quiet;
    SecantCells c;
    // The constant-cp solution of the entropy equation. At s = sRef and P = PRef it gives TRef; at
    // twice that pressure air starts from 300 exp(0.2867 ln 2), about 366 K.
    double T0 = StartEstimateOr(TRef * std::exp((R * SafeLn(P / PRef) + s - sRef) / CpAvg), TRef);
    const double ceiling = THigh > 5000 ? THigh : 5000;
    c.xPrev = T0;
    c.fPrev = s - Entropy({T0, P, 0});
    x = 1.01 * T0;
    for (int i = 1; i <= 26 && !ErrorSet(); ++i) {
      f = s - Entropy({x, P, 0});
      if (ErrorSet()) break;
      if (std::fabs(f) < 1E-10) {
        converged = true;
        break;
      }
      NextSecantEstimate(i, x, f, c.xPrev, c.fPrev, c.xPos, c.fPos, c.xNeg, c.fNeg, c.bisected);
      // Estimates are held inside 10..5000 K; a gas whose range reaches
      // beyond 5000 K (He, NASA species) is held at its own upper end.
      if (x < 10) x = 100;
      if (x > ceiling) x = ceiling;
    }
  }
  CallInner(&IdealG::Entropy, 2, kT, x, kP, P);
  if (!converged && !ErrorSet() && std::fabs(f) > 1E-9 * (std::fabs(s) + 1))
    ReportNoConvergence("pressure and entropy", x);
  return x;
}

double IdealG::TFromSV(double s, double v) {
  if (Checking) return TRef;
  double x, f = 0;
  bool converged = false;
  {
    CallStateGuard g(*this);
    NIndVar = 2;
    VarType = {kT, kV, 0};
    PropertyConversionOn = false;
    ShowWarningsOff quiet;
    SecantCells c;
    // At a given volume the exponent uses CpAvg - R. The volume is compared with the one at the
    // reference point, R TRef / PRef, which is about 24.6 m3/kmol for air.
    double T0 = StartEstimateOr(
        TRef * std::exp((s - sRef - R * SafeLn(v / (R * TRef / PRef))) / (CpAvg - R)), TRef);
    c.xPrev = T0;
    c.fPrev = s - Entropy({T0, v, 0});
    x = 1.01 * T0;
    for (int i = 1; i <= 26 && !ErrorSet(); ++i) {
      f = s - Entropy({x, v, 0});
      if (ErrorSet()) break;
      if (std::fabs(f) < 1E-10) {
        converged = true;
        break;
      }
      NextSecantEstimate(i, x, f, c.xPrev, c.fPrev, c.xPos, c.fPos, c.xNeg, c.fNeg, c.bisected);
    }
  }
  CallInner(&IdealG::Entropy, 2, kT, x, kV, v);
  if (!converged && !ErrorSet() && std::fabs(f) > 1E-9 * (std::fabs(s) + 1))
    ReportNoConvergence("entropy and volume", x);
  return x;
}

// ---- State operations ----

double IdealG::Temperature(const PropInfoItems& p) {
  // One input fixes the temperature only if it is h or u, since those depend on T alone; P, s and
  // v each need a partner. TRef is also the answer after an error or while checking.
  double T = TRef;
  if (NIndVar == 1) {
    int code = VarType[0];
    double val = ToSI(code, p[0]);
    switch (code) {
      case kH: T = TFromH(val); break;
      case kU: T = TFromU(val); break;
      case kT: SetErr(kMsgWrongIndependentVariable, 129); break;
      case kP: SetPlaceholder(1, "pressure"); SetErr(kMsgIdealGasTemperatureUndetermined); break;
      case kS: SetPlaceholder(1, "entropy"); SetErr(kMsgIdealGasTemperatureUndetermined); break;
      case kV: SetPlaceholder(1, "volume"); SetErr(kMsgIdealGasTemperatureUndetermined); break;
      case kX: SetErr(kMsgQualityForIdealGas); break;
      default: SetErr(kMsgWrongIndependentVariable, 129); break;
    }
  } else if (NIndVar == 2) {
    Pair q;
    if (ClassifyTwo(Op::Temperature, p, q) && !Checking) {
      T = TemperatureOfPair(q);
    }
  } else {
    SetErr(kMsgTooManyIdealGasInputs);
  }
  if (Checking || ErrorSet()) return TRef;
  return FromSI(kT, T);
}

double IdealG::Pressure(const PropInfoItems& p) {
  if (NIndVar != 2) {
    SetErr(kMsgNeedsTwoInputs, 129);
    return 100;
  }
  Pair q;
  // While checking, the inputs have been classified and their errors set, but nothing is evaluated
  // and a fixed number is returned. The other state operations do the same.
  if (!ClassifyTwo(Op::Pressure, p, q) || Checking) return 100;
  double P;
  if (q.hasT && q.hasS) {
    // This is s = IntCpDTdt(T) - R ln(P/PRef) solved for P; Volume uses the same relation.
    P = PRef * std::exp((IntCpDTdt(q.T) - q.s) / R);
  } else if (q.hasT && q.hasV) {
    P = R * q.T / q.v;
  } else {  // s, v
    double T = CallInner(&IdealG::Temperature, 2, kS, q.s, kV, q.v);
    P = R * T / q.v;
  }
  if (ErrorSet()) return 100;
  return FromSI(kP, P);
}

double IdealG::Enthalpy(const PropInfoItems& p) {
  double T = 0;
  if (NIndVar == 1) {
    int code = VarType[0];
    double val = ToSI(code, p[0]);
    switch (code) {
      case kT:
        if (!Checking && val < 0) SetErr(kMsgNegativeTemperature);
        T = val;
        break;
      case kU: T = TFromU(val); break;
      case kP: SetErr(kMsgIdealGasEnthalpyFromPressure); break;
      case kH: SetErr(kMsgWrongIndependentVariable); break;
      case kS: SetErr(kMsgEnthalpyFromEntropy); break;
      case kV: SetErr(kMsgEnthalpyFromVolume); break;
      case kX: SetErr(kMsgQualityForIdealGas); break;
      default: SetErr(kMsgWrongIndependentVariable); break;
    }
  } else if (NIndVar == 2) {
    Pair q;
    if (ClassifyTwo(Op::Enthalpy, p, q) && !Checking) {
      T = TemperatureOfPair(q);
    }
  } else {
    SetErr(kMsgTooManyIdealGasInputs);
  }
  // The refusal comes last because it sets an error itself and needs the final T. Inside a search
  // it does nothing, so trial temperatures below the range still get a value.
  if (Checking || ErrorSet() || RefuseUserTemperature(T)) return hRef;
  double h = IntCpdt(T);
  if (ErrorSet()) return hRef;
  return FromSI(kH, h);
}

double IdealG::IntEnergy(const PropInfoItems& p) {
  double T = 0;
  if (NIndVar == 1) {
    int code = VarType[0];
    double val = ToSI(code, p[0]);
    switch (code) {
      case kT:
        if (!Checking && val < 0) SetErr(kMsgNegativeTemperature);
        T = val;
        break;
      case kH: T = TFromH(val); break;
      case kP: SetPlaceholder(1, "pressure"); SetErr(kMsgInternalEnergyUndetermined); break;
      case kS: SetPlaceholder(1, "entropy"); SetErr(kMsgInternalEnergyUndetermined); break;
      case kV: SetPlaceholder(1, "volume"); SetErr(kMsgInternalEnergyUndetermined); break;
      case kU: SetErr(kMsgWrongIndependentVariable); break;
      case kX: SetErr(kMsgQualityForIdealGas); break;
      default: SetErr(kMsgWrongIndependentVariable); break;
    }
  } else if (NIndVar == 2) {
    Pair q;
    if (ClassifyTwo(Op::IntEnergy, p, q) && !Checking) {
      T = TemperatureOfPair(q);
    }
  } else {
    SetErr(kMsgTooManyIdealGasInputs);
  }
  if (Checking || ErrorSet() || RefuseUserTemperature(T)) return 100;
  // Follows from u = h - P v with P v = R T; R is on the same basis as the enthalpy.
  double u = IntCpdt(T) - R * T;
  if (ErrorSet()) return 100;
  return FromSI(kU, u);
}

double IdealG::Entropy(const PropInfoItems& p) {
  // Entropy depends on pressure as well as temperature, so even a temperature alone is not enough.
  // Too few and too many inputs get different errors.
  if (NIndVar == 1) {
    SetErr(kMsgInsufficientInformation);
    return sRef;
  }
  if (NIndVar != 2) {
    SetErr(kMsgTooManyIdealGasInputs);
    return sRef;
  }
  Pair q;
  if (!ClassifyTwo(Op::Entropy, p, q) || Checking) return sRef;
  double T, P;
  if (q.hasT && q.hasP) {
    T = q.T, P = q.P;
  } else if (q.hasT && q.hasV) {
    T = q.T, P = R * q.T / q.v;
  } else {  // P, v
    P = q.P, T = q.P * q.v / R;
  }
  if (RefuseUserTemperature(T)) return sRef;
  // Each accepted pair has been brought to T and P by now, so one formula serves all of them.
  double s = IntCpDTdt(T) - R * SafeLn(P / PRef);
  if (ErrorSet()) return sRef;
  return FromSI(kS, s);
}

double IdealG::Volume(const PropInfoItems& p) {
  if (NIndVar != 2) {
    SetErr(kMsgNeedsTwoInputs, 129);
    return 1;
  }
  Pair q;
  if (!ClassifyTwo(Op::Volume, p, q) || Checking) return 1;
  double T, P;
  if (q.hasT && q.hasP) {
    T = q.T, P = q.P;
  } else if (q.hasT && q.hasS) {
    T = q.T;
    P = PRef * std::exp((IntCpDTdt(q.T) - q.s) / R);
  } else {  // P, s
    P = q.P;
    T = CallInner(&IdealG::Temperature, 2, kP, q.P, kS, q.s);
  }
  if (ErrorSet()) return 1;
  return FromSI(kV, R * T / P);
}

double IdealG::Quality(const PropInfoItems&) {
  SetErr(kMsgQualityForIdealGas);
  return 1;
}

// ---- Specific heats and derived properties ----

bool IdealG::TemperatureOnly(const PropInfoItems&, const char* name, int help) {
  // The shared input test of properties that depend on temperature alone. On failure the name
  // given goes into the message, and the caller returns its own failure value.
  if (NIndVar == 1 && VarType[0] == kT) return true;
  SetPlaceholder(1, name);
  SetErr(kMsgOnlyTemperatureArg, help);
  return false;
}

double IdealG::SpecHeat(const PropInfoItems& p) {
  if (!TemperatureOnly(p, "ideal gas SpecHeat", 139)) return kPropertyFailed;
  if (Checking || ErrorSet()) return 1;
  double T = ToSI(kT, p[0]);
  if (T < 0) {
    SetErr(kMsgNegativeTemperature);
    return 1;
  }
  // The slope of the enthalpy over 4 K, for example from 298 to 302 K at 300 K. It works for any
  // gas that supplies IntCpdt and is already on the current basis.
  double cp = (IntCpdt(T + 2) - IntCpdt(T - 2)) / 4;
  if (ErrorSet()) return 1;
  if (!PossibleSpecHeat(T, cp)) {
    // Far outside its range a fit can turn over; a specific heat of zero or
    // less is no value to go on with.
    ImpossibleValueOutsideRange(p[0]);
    return kPropertyFailed;
  }
  ConvertFromSI(Qty::OldHeatCapacity, cp);
  if (UnitInfo().Units == UnitType::SI && UnitInfo().EUnits == EnergyType::Joule) cp *= 1000;
  return cp;
}

// The universal gas constant on the current basis; with applyUnitStep it is
// brought to the user's energy units as CVF does.
double IdealG::GasConstantForUnits(bool applyUnitStep) {
  // Starts from the universal constant and not from R, and must end in the same units as the
  // SpecHeat result it is subtracted from. For air per kg this is 0.28703 kJ/kg-K, or 287.03 with
  // joules.
  double Ru = MassBasis() ? 8.31434 / MW : 8.31434;
  if (applyUnitStep) {
    if (UnitInfo().Units == UnitType::Eng)
      Ru /= 4.18689;
    else if (UnitInfo().EUnits == EnergyType::Joule)
      Ru *= 1000;
  } else {
    // Entropy per amount has the dimensions of a gas constant, so its conversion can be used here.
    ConvertFromSI(kS, Ru);
  }
  return Ru;
}

double IdealG::CVF(const PropInfoItems& p) {
  if (!TemperatureOnly(p, "Cv (ideal gas)", 365)) return kPropertyFailed;
  if (Checking || ErrorSet()) return kPropertyFailed;
  double cp = SpecHeat(p);
  if (ErrorSet()) return kPropertyFailed;
  return cp - GasConstantForUnits(true);
}

double IdealG::SoundSpeed(const PropInfoItems& p) {
  if (!TemperatureOnly(p, "ideal gas SoundSpeed", 367)) return kPropertyFailed;
  if (Checking || ErrorSet()) return kPropertyFailed;
  double T = ToSI(kT, p[0]);
  double cp = SpecHeat(p);
  if (ErrorSet()) return kPropertyFailed;
  // T stays in SI while cp and cv are in the user's units; only their ratio enters, so the units
  // cancel. The factor 8314.34 / MW is per kg on either basis. Air at 300 K with a ratio of 1.4
  // gives about 347 m/s.
  double cv = cp - GasConstantForUnits(false);
  double c = SafeSqrt(8314.34 / MW * T * cp / cv);
  if (ErrorSet()) return kPropertyFailed;
  return FromSI(Qty::Velocity, c);
}

double IdealG::IsentropicExponent(const PropInfoItems& p) {
  if (!TemperatureOnly(p, "ideal gas IsentropicIndex", 0)) return kPropertyFailed;
  if (Checking || ErrorSet()) return kPropertyFailed;
  double cp = SpecHeat(p);
  if (ErrorSet()) return kPropertyFailed;
  return cp / (cp - GasConstantForUnits(false));
}

double IdealG::VolExpCoef(const PropInfoItems& p) {
  if (Checking) return kPropertyFailed;
  double T;
  if (NIndVar == 1 && VarType[0] == kT) {
    // For an ideal gas the coefficient is 1/T with T absolute. T is kept in the user's scale so
    // that the result is per user degree: 25 C gives 1/298.15, about 0.00335.
    T = p[0];
  } else {
    T = Temperature(p);
    if (ErrorSet()) return kPropertyFailed;
  }
  if (UnitInfo().TUnits == TUnitType::KR) return 1 / T;
  return UnitInfo().Units == UnitType::SI ? 1 / (T + 273.15) : 1 / (T + 459.67);
}

double IdealG::Fugacity(const PropInfoItems& p) {
  // The fugacity of an ideal gas is its pressure. A pressure among the inputs is returned as
  // given, already in user units; otherwise Pressure works it out from the pair.
  if (VarType[0] == kP) return p[0];
  if (NIndVar == 1) {
    SetErr(kMsgInsufficientInformation);
    return kPropertyFailed;
  }
  if (VarType[1] == kP) return p[1];
  double P = Pressure(p);
  return ErrorSet() ? kPropertyFailed : P;
}

double IdealG::Phase(const PropInfoItems&) { return InternString("ideal gas"); }
double IdealG::Compressibility(const PropInfoItems&) { return 1; }

// ---- Transport properties ----

double IdealG::Transport(bool viscosity, double T) {
  // Reads the gas's data record, so callers must have ruled out a null PropData. T is in K.
  const AirPropDataRec& r = *PropData;
  const auto& c = viscosity ? r.V1 : r.C1;
  // The first coefficient is not part of the formula: it is the number of the correlation form,
  // stored as a double and rounded. The same number may mean another formula for viscosity than
  // for conductivity.
  int form = static_cast<int>(std::lround(c[0]));
  double Tr = T / r.Tc;
  double v = 0;
  if (viscosity) {
    switch (form) {
      case 0: v = c[1] + T * (c[2] + T * (c[3] + T * (c[4] + T * (c[5] + T * c[6])))); break;
      case 1: v = c[1] * std::pow(T, c[2]) / (1 + c[3] / T + c[4] / (T * T)); break;
      case 2:
        v = 1E-6 * std::sqrt(T) /
            (c[1] + c[2] / T + c[3] / (T * T) + c[4] / (T * T * T) + c[5] / (T * T * T * T));
        break;
      case 3:
        v = c[1] * std::pow(Tr, -1.5) + c[2] / Tr + c[3] * std::pow(Tr, -0.5) + c[4] +
            c[5] * std::sqrt(Tr) + c[6] * Tr;
        break;
      case 4: {
        static constexpr double a[5] = {0.235156, -0.491266, 0.05211155, 0.05347906, -0.01537102};
        double l = std::log(T / 251.196), sum = 0, lp = 1;
        // Adds up a polynomial in l, with lp holding the current power: 1, l, l^2 and so on.
        for (double ai : a) sum += ai * lp, lp *= l;
        v = 1.00697 * std::sqrt(T) / std::exp(sum);
        break;
      }
      case 5: {
        double x = SafeSqrt(T);
        if (ErrorSet()) return 1;
        v = c[1] + x * (c[2] + x * (c[3] + x * (c[4] + x * (c[5] + x * c[6]))));
        break;
      }
      default: break;
    }
  } else {
    switch (form) {
      case 0:
        v = c[1] + T * (c[2] + T * (c[3] + T * (c[4] + T * (c[5] + T * (c[6] + T * c[7])))));
        break;
      case 1: v = c[1] * std::pow(T, c[2]) / (1 + c[3] / T + c[4] / (T * T)); break;
      case 3:
        v = c[1] / Tr + c[2] / std::sqrt(Tr) + c[3] + c[4] * std::sqrt(Tr) + c[5] * Tr +
            c[6] * std::pow(Tr, 1.5) + c[7] * Tr * Tr;
        break;
      default: break;
    }
  }
  double lo = viscosity ? r.VTL : r.CTL, hi = viscosity ? r.VTH : r.CTH;
  // Outside its limits the correlation is still used and the user is only warned: the error text
  // is loaded as the warning, but ErrorState is not set.
  if (T < lo || T > hi) {
    MessageHelpContext = HelpContext;
    SetPlaceholder(1, FormatSignificant(lo, 3) + " < T [K] < " + FormatSignificant(hi, 3));
    SetPlaceholder(2, FormatSignificant(T, 3) + " K");
    SetPlaceholder(3, std::string(viscosity ? " for Viscosity of " : " for Conductivity of ") +
                          r.GasName);
    AddPropertyWarning(LoadMessage(kMsgTemperatureRange));
  }
  if (ErrorSet()) return 1;
  return FromSI(viscosity ? 9 : 10, v);
}

namespace {
// A gas without data record (a NASA species): error 215, which replaces an
// error 136 of the same call but not an error pending from before it.
double NoDataRecord(int errorBefore, const char* what, double answer) {
  if (errorBefore <= 0) {
    SetPlaceholder(1, what);
    ErrorState = kMsgPropertyNotAvailable;
  }
  return answer;
}
}  // namespace

double IdealG::Viscosity(const PropInfoItems& p) {
  // The state is taken before TemperatureOnly, which may set an error itself, so NoDataRecord can
  // tell that one from an older error. The null test must come before Transport. Conductivity and
  // Prandtl follow the same order.
  const int before = ErrorState;
  bool onlyT = TemperatureOnly(p, "ideal gas viscosity", 144);
  if (PropData == nullptr) return NoDataRecord(before, "Viscosity", 1);
  if (!onlyT || Checking || ErrorSet()) return 1;
  return Transport(true, ToSI(kT, p[0]));
}

double IdealG::Conductivity(const PropInfoItems& p) {
  const int before = ErrorState;
  bool onlyT = TemperatureOnly(p, "ideal gas Conductivity", 130);
  if (PropData == nullptr) return NoDataRecord(before, "Thermal conductivity", 1);
  if (!onlyT || Checking || ErrorSet()) return 1;
  return Transport(false, ToSI(kT, p[0]));
}

double IdealG::Prandtl(const PropInfoItems& p) {
  const int before = ErrorState;
  bool onlyT = TemperatureOnly(p, "ideal gas Prandtl", 326);
  if (PropData == nullptr) return NoDataRecord(before, "Prandtl number", kPropertyFailed);
  if (!onlyT || Checking || ErrorSet()) return kPropertyFailed;
  double mu = Viscosity(p);
  if (ErrorSet()) return kPropertyFailed;
  double k = Conductivity(p);
  if (ErrorSet()) return kPropertyFailed;
  double cp = SpecHeat(p);
  if (ErrorSet()) return kPropertyFailed;
  // cp mu / k must come out without dimension, so with cp in kJ the conductivity goes from W to
  // kW. Air with cp 1.005, mu 1.85E-5 and k 0.0263 gives about 0.71.
  if (UnitInfo().Units == UnitType::SI && UnitInfo().EUnits == EnergyType::kJoule) k /= 1000;
  // Viscosity contains kg, so a molar specific heat has to be brought to one per kg first.
  if (!MassBasis()) cp /= MW;
  return cp * mu / k;
}

// ---- Constants ----

double IdealG::MolarMass(const PropInfoItems&) { return MW; }

namespace {
double NotAvailable334(const char* what) {
  SetPlaceholder(1, what);
  SetError(kMsgPropertiesNotAvailable);
  return kPropertyFailed;
}
}  // namespace

double IdealG::Tcrit(const PropInfoItems&) {
  // A critical temperature near zero marks a record without critical data, and a gas may have no
  // record at all; both give the same error.
  if (PropData == nullptr || PropData->Tc < 0.001) return NotAvailable334("Critical");
  // Creating an ideal gas leaves conversion off, so it is switched on here to get the answer in
  // user units.
  PropertyConversionOn = true;
  return FromSI(kT, PropData->Tc);
}

double IdealG::Pcrit(const PropInfoItems&) {
  if (PropData == nullptr || PropData->Pc < 0.001) return NotAvailable334("Critical");
  PropertyConversionOn = true;
  return FromSI(kP, PropData->Pc);
}

double IdealG::vcrit(const PropInfoItems&) {
  if (PropData == nullptr || PropData->vc < 1E-9) return NotAvailable334("Critical");
  PropertyConversionOn = true;
  double v = FromSI(kV, PropData->vc);
  // The record's volume is per kg, so the molar basis multiplies by MW. enthalpyoffusion does the
  // reverse, because its value is stored per kmol.
  if (!MassBasis()) v *= MW;
  return v;
}

double IdealG::aCentricFactor(const PropInfoItems&) {
  // The mark for a missing value lies well below zero, because zero and small negative acentric
  // factors are real values.
  if (PropData == nullptr || PropData->omega < -0.5) return NotAvailable334("Acentric factor");
  return PropData->omega;
}

double IdealG::Ttriple(const PropInfoItems&) {
  if (PropData == nullptr || PropData->Tc < 0.001) return NotAvailable334("Triple point");
  PropertyConversionOn = true;
  return FromSI(kT, PropData->Tf);
}

double IdealG::diPoleF(const PropInfoItems&) {
  // Zero is a valid dipole moment, as for air; only a negative number means that none is known.
  if (DipoleV >= 0) return DipoleV;
  SetPlaceholder(1, "Dipole");
  SetError(kMsgPropertyNotAvailable);
  return 0;
}

double IdealG::enthalpyoffusion(const PropInfoItems&) {
  if (DELTAH_Fusion > 0) {
    PropertyConversionOn = true;
    double h = FromSI(kH, DELTAH_Fusion);
    if (MassBasis()) h /= MW;
    return h;
  }
  SetPlaceholder(1, "Enthalpy_Fusion");
  // While checking, no error is set and only the failure value is returned, so an equation can be
  // checked without the data.
  if (!Checking) SetError(kMsgPropertyNotAvailable);
  return kPropertyFailed;
}

double IdealG::LJ_ek(const PropInfoItems&) {
  // A temperature in K, or in degrees Rankine for English units: 103.3 for air becomes 185.94.
  if (ek >= 0) return UnitInfo().Units == UnitType::Eng ? ek * 1.8 : ek;
  SetPlaceholder(1, "Lennard Jones potentials");
  if (!Checking) SetError(kMsgPropertyNotAvailable);
  return kPropertyFailed;
}

double IdealG::LJ_sigma(const PropInfoItems&) {
  if (sigma >= 0) {
    // The length is stored in angstroms and returned in metres or feet: 3.6 gives 3.6E-10 m, or
    // about 1.18E-9 ft.
    double s = sigma * 1E-10;
    return UnitInfo().Units == UnitType::Eng ? s / 0.3048 : s;
  }
  SetPlaceholder(1, "Lennard Jones potentials");
  if (!Checking) SetError(kMsgPropertyNotAvailable);
  return kPropertyFailed;
}

double IdealG::SurfaceTension(const PropInfoItems&) {
  // An ideal gas has no liquid surface, so this fails for any input; the help context is the
  // substance's own.
  MessageHelpContext = HelpContext;
  SetPlaceholder(1, "Surface tension");
  SetError(kMsgNotForIdealGas);
  return kPropertyFailed;
}

}  // namespace zor
