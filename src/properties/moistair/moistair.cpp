/*
 * Computes the properties of moist air from three inputs, told apart by the codes in VarType. Some
 * operations reduce them through SetState to T, P and w or R in the shared PsychState record; the
 * others read them with ReadInputs and call one another until T and w are known. To invert a
 * property, an iteration puts trial values in the place of the known input and calls the forward
 * operation again, with CodesGuard restoring the codes afterwards. Failures travel in the global
 * ErrorState, so nested calls are followed by a test of Err(); a number returned beside an error
 * carries no meaning.
 */
#include "properties/moistair/moistair.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "core/arith.h"
#include "core/errors.h"
#include "core/options.h"
#include "core/unitconv.h"
#include "core/values.h"
#include "properties/framework/brines.h"
#include "properties/framework/factory.h"
#include "properties/framework/unit_basis.h"
#include "properties/moistair/moistair_formulation.h"

namespace zor {

using namespace psych;

namespace {

// The codes serve three ways: as VarType entries, as bit positions in the accept and reject masks,
// and as indexes into the 16-entry arrays of Inputs. A new code must therefore stay below 16. kT
// and kP are also passed to ToSI and FromSI to name the quantity converted.
constexpr int kT = 1, kP = 2, kH = 3, kU = 4, kS = 5, kV = 6, kX = 7, kB = 11, kD = 12, kW = 13,
              kR = 14;

// The slack above 1 lets a saturated state through when rounding has put its R slightly high:
// 1.00000005 is accepted, 1.000001 is not.
constexpr double kRelHumMax = 1.0000001;

bool Err() { return ErrorState > 0; }
// Keeps the first error: once one is set, later failures on the way out do not replace it. A state
// of zero or below counts as no error.
void Fail(int id) {
  if (ErrorState <= 0) SetError(id);
}
// Returns before touching the placeholder when an error is pending, because that error's text may
// still use it.
void FailNamed(int id, const char* name) {
  if (ErrorState > 0) return;
  SetPlaceholder(1, name);
  SetError(id);
}

constexpr unsigned Bit(int c) { return 1u << c; }
// Codes 5 and 7 to 10, which all callers of ReadInputs refuse.
constexpr unsigned kSolidCodes = Bit(kS) | Bit(kX) | Bit(8) | Bit(9) | Bit(10);

// The three inputs of a call, by code.
struct Inputs {
  // A code that was not given reads as 0, a legal value for many inputs, so test Has before
  // trusting V. pos is the input's index in the call, which the iterations need to replace that
  // input in place.
  bool has[16] = {};
  double val[16] = {};
  int pos[16] = {};
  bool Has(int c) const { return has[c]; }
  double V(int c) const { return val[c]; }
};

// The input check of the operations that read their own inputs: three
// inputs; w >= 0; R within 0 to 1.0000001; a rejected code gives the
// operation's message. Answers whether the operation goes on (no error, not
// only checking).
bool ReadInputs(PropertyObject& o, const PropInfoItems& p, unsigned accept, unsigned reject,
                int msg, Inputs& in) {
  if (o.NIndVar != 3) {
    Fail(msg);
    return false;
  }
  for (int i = 0; i < 3; ++i) {
    const int c = o.VarType[static_cast<size_t>(i)];
    // The loop goes on after a rejected code, but the message stays this one because Fail keeps
    // the first error.
    if (c >= 0 && c < 16 && (reject & Bit(c))) {
      Fail(msg);
      continue;
    }
    // A code that is neither accepted nor rejected is passed over in silence. U given to AbsHum is
    // such a case: the operation fails later, when T and P alone match none of its combinations.
    if (c < 0 || c >= 16 || !(accept & Bit(c))) continue;
    const double v = p[static_cast<size_t>(i)];
    if (in.has[c]) continue;  // a repeated code counts once
    in.has[c] = true;
    in.val[c] = v;
    in.pos[c] = i;
    if (c == kW && v < 0) Fail(kMsgNegativeHumidityRatio);
    if (c == kR && (v < 0 || v > kRelHumMax)) Fail(kMsgRelativeHumidityRange);
    if (c == kP) PropertyConversionOn = true;
  }
  return !Err() && !o.Checking;
}

// Restores the call's input codes and count after a nested call.
struct CodesGuard {
  PropertyObject& o;
  int n;
  std::array<int, 3> vt;
  // Saves what it finds at construction, so it must be created before the first change to NIndVar
  // or VarType. The destructor then covers the early returns inside the iterations too.
  explicit CodesGuard(PropertyObject& obj) : o(obj), n(obj.NIndVar), vt(obj.VarType) {}
  ~CodesGuard() {
    o.NIndVar = n;
    o.VarType = vt;
  }
};

// Keeps the warnings list from growing while repeated evaluations of a
// state run (the first one has shown its warnings).
struct ShowWarningsOff {
  bool saved;
  ShowWarningsOff() : saved(FormatInfo().ShowWarnings) { FormatInfo().ShowWarnings = false; }
  ~ShowWarningsOff() { FormatInfo().ShowWarnings = saved; }
};

// The safeguarded secant iteration.
struct Secant {
  // What the iteration remembers between trials. TGivenB reads the xPos and xNeg pairs after a
  // failed search as a bracket of the root; an fPos or fNeg still at the 0 set by Start means that
  // no such side was found.
  double xPrev = 0, fPrev = 0, xPos = 0, fPos = 0, xNeg = 0, fNeg = 0;
  bool bisected = false;
  int it = 0;
  void Start(double x0, double f0) {
    xPrev = x0;
    fPrev = f0;
    xPos = fPos = xNeg = fNeg = 0;
    bisected = false;
    it = 0;
  }
  double Next(double x, double f) {
    // x is this function's own copy, overwritten with the next estimate, so the caller's trial
    // value is unchanged until it assigns the result. The count goes up before the call, so the
    // first estimate is made with 1.
    NextSecantEstimate(++it, x, f, xPrev, fPrev, xPos, fPos, xNeg, fNeg, bisected);
    return x;
  }
};

// The starting temperature of searches that have no better guess, in the user's unit.
double User298K() { return FromSI(kT, 298.0); }
double Kelvin(double T) { return ToSI(kT, T); }
// A temperature difference of d kelvin in the user's units.
double DeltaK(double d) { return English() ? 1.8 * d : d; }

// Solves w = kMWRatio * pw / (P - pw) for pw, so the two forms must be changed together. With w =
// 0 it gives 0, and with w equal to kMWRatio it gives half of P. P only scales the result, which
// therefore comes out in whatever pressure unit was passed.
double PartialPressure(double w, double P) { return w * P / (w + kMWRatio); }

// The humidity ratio from the wet bulb. Evaporation can only cool the air:
// a wet bulb above the dry bulb is no state of moist air (the balance would
// give a humidity above saturation). Equal temperatures, to the rounding of
// a computed wet bulb, are saturated air.
// Air that holds more water vapour than saturated air at its temperature
// and pressure (relative humidity r above 1) is no state of moist air.
bool RefuseAboveSaturation(double r) {
  // Despite the name, true means that the state is acceptable and false that the error has been
  // set. A NaN fails this comparison and is refused as well.
  if (r <= kRelHumMax) return true;
  if (ErrorState <= 0) {
    char shown[32];
    std::snprintf(shown, sizeof shown, "%.4g", r);
    StoredMessageText = std::string("The humidity ratio is above saturation at this temperature and pressure "
                                    "(a relative humidity of ") +
                        shown +
                        "): no state of moist air has it.  One or more of the inputs to the psychrometrics "
                        "function must be incorrect.";
    SetError(kMsgStoredText);
  }
  return false;
}

double HumRatGivenWetBulb(double P, double B, double T) {
  // The slack is relative, about 2.6E-8 degrees at T = 25; the + 1 keeps it above zero when T is
  // 0.
  if (B - T > 1E-9 * (std::fabs(T) + 1)) {
    StoredMessageText = "The wet-bulb temperature is above the dry-bulb temperature: no state of moist air has it.";
    SetError(kMsgStoredText);
    return -1;
  }
  return WGivenB(P, B, T);
}

}  // namespace

PsychStateRec& PsychState() {
  // One record shared by all PSYCH objects. SetState overwrites it, so code that goes on to call
  // other operations works on a copy.
  static PsychStateRec s;
  return s;
}

PSYCH::PSYCH() {
  HelpContext = 262;
  MW = 28.9669;
  // The gas constant takes its unit system and basis from the settings in force when the object is
  // made, and IntEnergy uses it later. On the SI mass basis it is 8.31441 / 28.9669, about
  // 0.28703.
  R = English() ? 1.9858 : 8.31441;
  if (!Molar()) R /= MW;
  DipoleV = -999;
  ek = -999;
  sigma = -999;
  DELTAH_Fusion = -999;
}

double PSYCH::isIdealGas(const PropInfoItems&) { return 1; }

double PSYCH::MolarMass(const PropInfoItems&) {
  Fail(kMsgUseFormula);
  return 28.967;
}

double PSYCH::Pressure(const PropInfoItems&) {
  FailNamed(kMsgNotForMoistAir, "Pressure");
  return -1;
}
double PSYCH::Prandtl(const PropInfoItems&) {
  FailNamed(kMsgNotForMoistAir, "Prandtl");
  return kPropertyFailed;
}
double PSYCH::SoundSpeed(const PropInfoItems&) {
  FailNamed(kMsgNotForMoistAir, "SoundSpeed");
  return kPropertyFailed;
}
double PSYCH::VolExpCoef(const PropInfoItems&) {
  FailNamed(kMsgNotForMoistAir, "VolExpCoef");
  return kPropertyFailed;
}

// ---------------------------------------------------------------------------
// SetState and the operations built on it.

void PSYCH::SetState(const char* name, const PropInfoItems& p) {
  // Derives what is missing in a fixed order, each step using what the earlier ones found: D gives
  // w, w with R gives T, B with T gives w, and h with w or R gives T. When only checking, the
  // flags are set without the arithmetic, so an unusable combination is still refused.
  PsychStateRec& s = PsychState();
  // Cleared first, so that flags left by an earlier call cannot pass for inputs of this one.
  s = PsychStateRec{};
  if (NIndVar != 3) {
    if (ErrorState <= 0) {
      StoredMessageText = std::string("The ") + name +
                          " function of AirH2O needs three independent properties.";
      SetError(kMsgStoredText);
    }
    return;
  }
  for (int i = 0; i < 3; ++i) {
    const int c = VarType[static_cast<size_t>(i)];
    const double v = p[static_cast<size_t>(i)];
    switch (c) {
      case kT: s.T = v, s.TKnown = true, s.TPos = i; break;
      case kP: s.P = v, s.PKnown = true, s.PPos = i, PropertyConversionOn = true; break;
      case kH: s.h = v, s.hKnown = true, s.hPos = i; break;
      case kB: s.B = v, s.BKnown = true, s.BPos = i; break;
      case kD: s.D = v, s.DKnown = true; break;
      case kW:
        s.w = v, s.wKnown = true, s.wPos = i;
        if (v < 0) Fail(kMsgNegativeHumidityRatio);
        break;
      case kR:
        s.R = v, s.RKnown = true, s.RPos = i;
        if (v < 0 || v > kRelHumMax) Fail(kMsgRelativeHumidityRange);
        break;
      // These codes fill no field and raise no error here. The two inputs left beside one of them
      // cannot fix T, P and humidity, so the call ends at the last test of this function.
      case kU: case kV: case 0: break;
      default:
        if (ErrorState <= 0) {
          StoredMessageText = std::string("The ") + name +
                              " function of AirH2O cannot take this property indicator.";
          SetError(kMsgStoredText);
        }
        break;
    }
  }
  if (Err()) return;
  const bool compute = !Checking;
  if (s.DKnown && s.PKnown) {
    if (compute) s.w = WGivenD(s.P, s.D);
    s.wKnown = true;
  }
  if (s.RKnown && s.wKnown && s.PKnown && !s.TKnown) {
    if (compute) s.T = TGivenWR(s.w, s.R, s.P);
    if (Err()) return;
    s.TKnown = true;
  }
  if (s.TKnown && s.PKnown && s.BKnown && !s.wKnown) {
    if (compute) s.w = HumRatGivenWetBulb(s.P, s.B, s.T);
    if (Err()) return;
    s.wKnown = true;
  }
  if (s.hKnown && s.PKnown && (s.wKnown || s.RKnown) && !s.TKnown) {
    if (!compute) {
      s.TKnown = true;
    } else {
      // Secant on r(T) = h - h(T), from 298 K and 5 K above.
      double T0 = User298K(), T1 = T0 + DeltaK(5);
      // EnthalpyAtT takes P and w or R from the shared record, so they must be stored there before
      // the search starts.
      double r0 = s.h - EnthalpyAtT(T0);
      double r1 = r0;
      for (int step = 1; step <= 100 && !Err(); ++step) {
        r1 = s.h - EnthalpyAtT(T1);
        // Stops on an error, on convergence, or when two residuals are equal, which would make the
        // next line divide by zero. The test after the loop tells convergence from the other two.
        if (Err() || std::fabs(r1) < 1E-6 || r1 == r0) break;
        const double T2 = T1 - r1 * (T1 - T0) / (r1 - r0);
        T0 = T1, r0 = r1, T1 = T2;
      }
      if (std::fabs(r1) < 1E-6 && !Err()) {
        s.T = T1;
        s.TKnown = true;
      } else if (ErrorState <= 0) {
        StoredMessageText = "The temperature of moist air could not be found from its enthalpy.";
        SetError(kMsgStoredText);
      }
    }
  }
  if (!s.TKnown || !s.PKnown || !(s.RKnown || s.wKnown)) {
    // A failed enthalpy search leaves a stored-text error. It is cleared here so that the user
    // gets the message that names the function; other errors stay, because FailNamed does not
    // replace them.
    if (ErrorState == kMsgStoredText) ErrorState = 0;
    FailNamed(kMsgNeedsTPR, name);
  }
}

double PSYCH::EnthalpyAtT(double T) {
  // The record is copied and put back at the end, so nothing the nested Enthalpy call does to it
  // can reach SetState, which is iterating on the same record by reference.
  const PsychStateRec s = PsychState();
  CodesGuard g(*this);
  NIndVar = 3;
  double h;
  if (s.RKnown && !s.wKnown) {
    VarType = {kT, kP, kR};
    h = Enthalpy({T, s.P, s.R});
  } else {
    VarType = {kT, kP, kW};
    h = Enthalpy({T, s.P, s.w});
  }
  PsychState() = s;
  return h;
}

double PSYCH::Volume(const PropInfoItems& p) {
  // When only checking, the inputs are still validated, and 1 stands in for the volume.
  if (Checking) {
    SetState("Volume or density", p);
    return 1;
  }
  SetState("Volume or density", p);
  if (Err()) return -99;
  PsychStateRec& s = PsychState();
  double pw;
  if (s.wKnown) {
    pw = PartialPressure(s.w, s.P);
  } else {
    double pws = 0;
    SatVaporEnthalpy(s.T, pws);
    if (Err()) return -99;
    pw = s.R * pws;
    // Stores the humidity ratio in the shared record too, although wKnown stays false and later
    // code still treats R as the given input.
    s.w = kMWRatio * pw / (s.P - pw);
  }
  // Written as a negated comparison so that a NaN vapour pressure is refused too.
  if (!(pw < s.P)) {
    Fail(kMsgVaporPressureAboveTotal);
    return -99;
  }
  const double TK = Kelvin(s.T);
  const double pa = ToSI(kP, s.P - pw);
  // The ideal-gas law for the dry air alone, which fills the whole volume at its own partial
  // pressure P - pw. The result is therefore the volume per unit of dry air, not per unit of
  // mixture.
  double v = kRUniversal * TK / pa;
  if (!Molar()) v /= MW;
  ConvertFromSI(Qty::SpecificVolume, v);
  return v;
}

// The humidity ratio of the state SetState left: w when known, from the
// inputs' relative humidity otherwise.
static double StateHumidityRatio(PSYCH& o, const PsychStateRec& s, const PropInfoItems& p) {
  if (s.wKnown) return s.w;
  return o.AbsHum(p);
}

double PSYCH::Entropy(const PropInfoItems& p) {
  SetState("Entropy", p);
  if (Err() || Checking) return -99;
  const PsychStateRec s = PsychState();
  const double w = StateHumidityRatio(*this, s, p);
  if (Err()) return -99;
  const double pw = PartialPressure(w, s.P);
  if (pw >= s.P) {
    Fail(kMsgVaporPressureAboveTotal);
    return kPropertyFailed;
  }
  // The entropy of a vapour grows without bound as its pressure goes to zero, while its share w *
  // sv vanishes. Dry air therefore skips the call and takes 0.
  const double sv = pw <= 1E-20 ? 0.0 : VaporEntropy(pw, s.T);
  if (Err()) return -99;
  Air air;
  air.NIndVar = 2;
  air.VarType = {kT, kP, 0};
  air.Checking = false;
  // The flag is global. It is set before the nested call and again after it, so the code that
  // follows does not depend on what the Air object leaves behind.
  PropertyConversionOn = true;
  // The dry air is taken at its partial pressure P - pw, not at P; this is how the entropy of
  // mixing enters the sum.
  const double sa = air.Entropy({s.T, s.P - pw, 0});
  PropertyConversionOn = true;
  if (Err()) return -99;
  return sa + w * sv;
}

namespace {

// Inputs of a central difference in T: the state's T at its own position (or
// in place of h when T was found from it), R and B replaced by w.
struct DiffInputs {
  PropInfoItems q{};
  std::array<int, 3> codes{};
  int tPos = -1;
};

}  // namespace

static bool MakeDiffInputs(PSYCH& o, const PsychStateRec& s, const PropInfoItems& p,
                           DiffInputs& d) {
  d.q = p;
  d.codes = o.VarType;
  // The derivative has to hold the water content fixed. With R held instead, warming the air would
  // add vapour, and its latent heat would be counted as specific heat. D may stay as it is, since
  // with P it fixes w.
  if (s.RKnown && !s.wKnown) {
    // AbsHum reads the codes from the object, so this must run before the caller installs d.codes
    // in VarType.
    const double w = o.AbsHum(p);
    if (Err()) return false;
    d.q[static_cast<size_t>(s.RPos)] = w;
    d.codes[static_cast<size_t>(s.RPos)] = kW;
  }
  if (s.BKnown && s.BPos >= 0) {
    d.q[static_cast<size_t>(s.BPos)] = s.w;
    d.codes[static_cast<size_t>(s.BPos)] = kW;
  }
  d.tPos = s.TPos;
  if (d.tPos < 0) {
    // T was found from h: the temperature takes the place of h.
    d.tPos = s.hPos;
    // T was neither given nor found from h, as when w and R were the inputs, so no input position
    // can carry the varied temperature and the caller refuses the state.
    if (d.tPos < 0) return false;
    d.codes[static_cast<size_t>(d.tPos)] = kT;
    d.q[static_cast<size_t>(d.tPos)] = s.T;
  }
  return true;
}

double PSYCH::DerivativeInT(const PropInfoItems& p, double dT,
                            double (PSYCH::*energy)(const PropInfoItems&)) {
  SetState("SpecHeat", p);
  if (Err() || Checking) return kPropertyFailed;
  // A copy, because operations called from here on may overwrite the shared record.
  const PsychStateRec s = PsychState();
  DiffInputs d;
  CodesGuard g(*this);
  if (!MakeDiffInputs(*this, s, p, d)) {
    FailNamed(kMsgNeedsTPR, "SpecHeat");
    return kPropertyFailed;
  }
  VarType = d.codes;
  d.q[static_cast<size_t>(d.tPos)] = s.T + dT;
  // The upper point runs with warnings on and the lower one with them off, so a state out of range
  // is reported once.
  const double up = (this->*energy)(d.q);
  double down;
  {
    ShowWarningsOff quiet;
    d.q[static_cast<size_t>(d.tPos)] = s.T - dT;
    down = (this->*energy)(d.q);
  }
  if (Err()) return kPropertyFailed;
  // A central difference: at T = 300 with dT = 0.1 it is (h(300.1) - h(299.9)) / 0.2. dT is in the
  // user's degrees, so the result is per user degree.
  return (up - down) / (2 * dT);
}

double PSYCH::SpecHeat(const PropInfoItems& p) { return DerivativeInT(p, 0.1, &PSYCH::Enthalpy); }

double PSYCH::CVF(const PropInfoItems& p) { return DerivativeInT(p, 1.0, &PSYCH::IntEnergy); }

namespace {

// Viscosity or conductivity of air or water vapour (ideal gas) at T.
double GasTransport(IdealG& g, bool viscosity, double T) {
  g.NIndVar = 1;
  g.VarType = {kT, 0, 0};
  g.Checking = false;
  PropertyConversionOn = true;
  const double v = viscosity ? g.Viscosity({T, 0, 0}) : g.Conductivity({T, 0, 0});
  PropertyConversionOn = true;
  return v;
}
double GasTransport(bool air, bool viscosity, double T) {
  if (air) {
    Air a;
    return GasTransport(a, viscosity, T);
  }
  BuiltinGas water(BuiltinGasType(11));
  return GasTransport(water, viscosity, T);
}

}  // namespace

static double MixtureTransport(PSYCH& o, const PropInfoItems& p, bool viscosity) {
  o.SetState(viscosity ? "Viscosity" : "Conductivity", p);
  if (Err() || o.Checking) return -99;
  const PsychStateRec s = PsychState();
  const double w = StateHumidityRatio(o, s, p);
  if (Err()) return -99;
  // The vapour's share of the mixture's mass: w = 0.01 gives 0.01 / 1.01, about 0.0099. Traces up
  // to w = 1E-6 count as dry air.
  const double y = w > 1E-6 ? w / (1 + w) : 0.0;
  const double pw = PartialPressure(w, s.P);
  if (pw >= s.P) {
    Fail(kMsgVaporPressureAboveTotal);
    return kPropertyFailed;
  }
  const double xv = pw <= 1E-6 ? 0.0 : GasTransport(false, viscosity, s.T);
  const double xa = GasTransport(true, viscosity, s.T);
  if (Err()) return -99;
  const double a = viscosity ? 0.839 : 0.8153, b = viscosity ? 0.7438 : 0.7257;
  // Weights each gas by its share, with a and b setting how strongly the other one counts in the
  // denominator. The ends come out exact: y = 0 gives xa and y = 1 gives xv.
  return (1 - y) * xa / ((1 - y) + a * y) + y * xv / (y + b * (1 - y));
}

double PSYCH::Viscosity(const PropInfoItems& p) { return MixtureTransport(*this, p, true); }
double PSYCH::Conductivity(const PropInfoItems& p) { return MixtureTransport(*this, p, false); }

// ---------------------------------------------------------------------------
// Iterations.

double PSYCH::TGivenV(double V, double TGuess, int vi, bool relKnown, const PropInfoItems& p) {
  CodesGuard g(*this);
  // The slot that held v now holds T, so Volume sees T, P and the humidity input, and needs no
  // search of its own.
  VarType[static_cast<size_t>(vi)] = kT;
  PropInfoItems q = p;
  auto f = [&](double T) {
    q[static_cast<size_t>(vi)] = T;
    return Volume(q) - V;
  };
  Secant sec;
  double x0 = TGuess;
  double f0 = f(x0);
  // The guess is the point that failed trials retreat towards, so if the volume cannot be computed
  // there the search has nowhere to start.
  if (Err()) {
    FailNamed(kMsgIterationFailed, "Temperature");
    return kNotSet;
  }
  sec.Start(x0, f0);
  double x = TGuess - DeltaK(1);
  double fx = 0;
  int step = 0;
  bool ok = false;
  while (step < 25) {
    ++step;
    fx = f(x);
    if (ErrorState > 0) {
      ErrorState = 0;
      // No state at this trial: clear the error and go halfway back to the guess, where the volume
      // is known to exist. From a guess of 298, a failed 398 becomes 348. The retry uses up one of
      // the 25 steps.
      x = (x + TGuess) / 2;
      continue;
    }
    if (std::fabs(fx) < 1E-4) {
      ok = true;
      break;
    }
    x = sec.Next(x, fx);
    if (Err()) break;
  }
  // A root met only on the 25th trial is refused as well. Whatever error ended the search is then
  // replaced by the one saying that the iteration failed.
  if (!ok || step > 24 || Err()) {
    if (ErrorState > 0 && ErrorState != kMsgIterationFailed) ErrorState = 0;
    FailNamed(kMsgIterationFailed, "Temperature");
    return kNotSet;
  }
  // With w given, a temperature can match the volume and still be no real state, so its relative
  // humidity is checked. RelHum is called with T in the place of v and does not come back here.
  if (!relKnown) {
    q[static_cast<size_t>(vi)] = x;
    const double R = RelHum(q);
    PsychState().R = R;
    if (!Err() && (R > 1 || R < 0)) FailNamed(kMsgIterationFailed, "Temperature");
  }
  return x;
}

double PSYCH::WGivenV(double v, const PropInfoItems& p) {
  // The input v becomes R; secant on Volume(P, T, R) - v.
  CodesGuard g(*this);
  int vi = -1;
  for (int i = 0; i < 3; ++i)
    if (VarType[static_cast<size_t>(i)] == kV) vi = i;
  if (vi < 0) {
    Fail(kMsgNoHumidityRatio);
    return -1;
  }
  VarType[static_cast<size_t>(vi)] = kR;
  PropInfoItems q = p;
  auto f = [&](double R) {
    q[static_cast<size_t>(vi)] = R;
    return Volume(q) - v;
  };
  Secant sec;
  double f0 = f(0.5);
  bool ok = false;
  double x = 0.49;
  if (!Err()) {
    sec.Start(0.5, f0);
    int step = 0;
    while (step < 25) {
      ++step;
      // SetState refuses R above kRelHumMax, so an overshoot is pulled back to just under
      // saturation.
      if (x > 1) x = 0.9999;
      const double fx = f(x);
      if (ErrorState > 0) {
        ErrorState = 0;
        // A negative trial fails in SetState. It is moved halfway to 0.5, where the volume is
        // known: -0.1 becomes 0.2.
        x = (x + 0.5) / 2;
        continue;
      }
      if (std::fabs(fx) < 1E-4) {
        ok = step <= 24;
        break;
      }
      x = sec.Next(x, fx);
    }
  }
  if (!ok || x < 0 || x > 1) {
    if (ErrorState > 0) ErrorState = 0;
    FailNamed(kMsgIterationFailed, "The humidity ratio");
    return -1;
  }
  // With the R found in the place of v, AbsHum sees T, P and R and takes its direct branch, not
  // this search again.
  q[static_cast<size_t>(vi)] = x;
  return AbsHum(q);
}

double PSYCH::TGivenB(double B, const PropInfoItems& p, int bi) {
  CodesGuard g(*this);
  VarType[static_cast<size_t>(bi)] = kT;
  PropInfoItems q = p;
  auto f = [&](double T) {
    q[static_cast<size_t>(bi)] = T;
    return WetBulb(q) - B;
  };
  // The dry bulb is never below the wet bulb, so the search starts 5 K above B and takes its
  // second point 4 K above it.
  const double start = B + DeltaK(5);
  Secant sec;
  double f0 = f(start);
  if (ErrorState > 0) ErrorState = 0;
  sec.Start(start, f0);
  double x = B + DeltaK(4);
  bool ok = false;
  for (int step = 1; step <= 25; ++step) {
    // A trial below B would be no state of moist air, so it is moved to just above B.
    if (x < B) x = B + 1E-6;
    const double fx = f(x);
    if (ErrorState > 0) {
      ErrorState = 0;
      x = (x + start) / 2;
      continue;
    }
    if (std::fabs(fx) < 1E-4) {
      ok = true;
      break;
    }
    x = sec.Next(x, fx);
  }
  if (ok) return x;
  // After 25 trials without convergence, a bracket narrower than 1 K is still good enough to
  // interpolate in. With -0.02 at 20 and 0.03 at 20.5 the answer is 20 + 0.5 * 0.02 / 0.05 = 20.2.
  if (sec.fPos > 0 && sec.fNeg < 0 && std::fabs(sec.xPos - sec.xNeg) < DeltaK(1))
    return sec.xNeg + (sec.xPos - sec.xNeg) * (0 - sec.fNeg) / (sec.fPos - sec.fNeg);
  FailNamed(kMsgIterationFailed, "Temperature");
  return kNotSet;
}

// ---------------------------------------------------------------------------
// The operations that read their own inputs.

double PSYCH::AbsHum(const PropInfoItems& p) {
  Inputs in;
  const unsigned accept = Bit(kT) | Bit(kP) | Bit(kH) | Bit(kV) | Bit(kB) | Bit(kD) | Bit(kR);
  // W is rejected because it is the result asked for.
  if (!ReadInputs(*this, p, accept, Bit(kW) | kSolidCodes, kMsgNoHumidityRatio, in)) return -1;
  const double P = in.V(kP);
  const bool hasP = in.Has(kP);
  double T = in.V(kT);
  bool hasT = in.Has(kT);
  double R = in.V(kR);
  double w = 0;
  if (hasP && in.Has(kV) && in.Has(kR) && !hasT) {
    // Only T is found here; the branch for T, P and R further down then gives w.
    T = TGivenV(in.V(kV), User298K(), in.pos[kV], true, p);
    if (Err()) return -1;
    hasT = true;
  } else if (in.Has(kD) && hasP) {
    w = WGivenD(P, in.V(kD));
    return Err() ? -1 : w;
  } else if (hasP && hasT && in.Has(kV)) {
    w = WGivenV(in.V(kV), p);
    return Err() ? -1 : w;
  }
  if (!hasT && hasP && in.Has(kR) && (in.Has(kB) || in.Has(kH))) {
    // Temperature can lead back here through WetBulb, but by then T stands in the place of B, so
    // the recursion ends.
    T = Temperature(p);
    if (Err()) return -1;
    hasT = true;
  }
  if (in.Has(kH) && hasT && hasP) {
    double pws = 0;
    const double hg = SatVaporEnthalpy(T, pws);
    // On the mass basis, the sum ha + w * hg that Enthalpy forms, solved for w.
    w = (in.V(kH) - DryAirEnthalpy(T)) / hg;
  } else if (hasT && hasP && in.Has(kR)) {
    const double givenR = R;
    if (R > 0.999) R = 0.999;
    double pws = 0;
    SatVaporEnthalpy(T, pws);
    const double pw = R * pws;
    if (Err()) return -1;
    // The cap on R keeps w of a saturated state finite; it does not make a
    // state whose vapour pressure, by the R given, reaches the total
    // pressure (saturated air at its boiling point, say) one that exists.
    if (!(pw < P) || !(givenR * pws < P)) {
      Fail(kMsgVaporPressureAboveTotal);
      return -1;
    }
    w = kMWRatio * pw / (P - pw);
  } else if (hasT && hasP && in.Has(kB)) {
    w = HumRatGivenWetBulb(P, in.V(kB), T);
    if (Err()) return -99;
  } else {
    Fail(kMsgNoHumidityRatio);
    return -1;
  }
  return Err() ? -1 : w;
}

double PSYCH::RelHum(const PropInfoItems& p) {
  // Checked ahead of ReadInputs, which would pass over R in silence, so that asking for R from R
  // gets its own message.
  for (int i = 0; i < NIndVar && i < 3; ++i)
    if (VarType[static_cast<size_t>(i)] == kR) {
      Fail(kMsgSameAsDependent);
      return -99;
    }
  Inputs in;
  const unsigned accept =
      Bit(kT) | Bit(kP) | Bit(kH) | Bit(kV) | Bit(kB) | Bit(kD) | Bit(kW);
  if (!ReadInputs(*this, p, accept, kSolidCodes, kMsgNoRelativeHumidity, in)) return -99;
  const double P = in.V(kP);
  const bool hasP = in.Has(kP);
  double T = in.V(kT), w = in.V(kW);
  bool hasT = in.Has(kT), hasW = in.Has(kW);
  if (in.Has(kD) && hasP) {
    w = WGivenD(P, in.V(kD));
    hasW = true;
  }
  if (hasP && hasT && in.Has(kV)) {
    w = AbsHum(p);
    if (Err()) return -99;
    hasW = true;
  }
  if (hasP && in.Has(kV) && (hasW || in.Has(kH)) && !hasT) {
    // TGivenV checks its answer by calling RelHum again, but with T in the place of v, so this
    // branch is not entered a second time.
    T = TGivenV(in.V(kV), User298K(), in.pos[kV], false, p);
    if (Err()) return -99;
    hasT = true;
  }
  double pws = 0;
  if (in.Has(kH) && hasT && hasP) {
    const double hg = SatVaporEnthalpy(T, pws);
    w = (in.V(kH) - DryAirEnthalpy(T)) / hg;
    const double pw = PartialPressure(w, P);
    if (Err()) return -99;
    if (P <= pw) {
      Fail(kMsgVaporPressureAboveTotal);
      return -99;
    }
    if (!RefuseAboveSaturation(pw / pws)) return -99;
    return pw / pws;
  }
  if (!hasT && hasP && hasW && (in.Has(kH) || in.Has(kB))) {
    T = Temperature(p);
    if (Err()) return -99;
    hasT = true;
  }
  if (hasT && hasP && in.Has(kB) && !hasW) {
    w = HumRatGivenWetBulb(P, in.V(kB), T);
    if (Err()) return -99;
    hasW = true;
  }
  if (hasT && hasP && hasW) {
    const double pw = PartialPressure(w, P);
    SatVaporEnthalpy(T, pws);
    if (Err()) return kPropertyFailed;
    // For w >= 0 the partial pressure stays below P, so this test and the next catch negative
    // humidity ratios that were computed, not given: w below -kMWRatio puts pw above P, and w
    // between that and 0 makes it negative.
    if (P <= pw) {
      Fail(kMsgVaporPressureAboveTotal);
      return -99;
    }
    if (pw < 0) {
      Fail(kMsgNegativeHumidityRatio);
      return -99;
    }
    if (!RefuseAboveSaturation(pw / pws)) return -99;
    return pw / pws;
  }
  Fail(kMsgNoRelativeHumidity);
  return -99;
}

double PSYCH::DewPoint(const PropInfoItems& p) {
  Inputs in;
  const unsigned accept = Bit(kT) | Bit(kP) | Bit(kV) | Bit(kB) | Bit(kW) | Bit(kR);
  if (!ReadInputs(*this, p, accept, Bit(kH) | Bit(kD) | kSolidCodes, kMsgNoDewPoint, in))
    return -99;
  const double P = in.V(kP);
  const bool hasP = in.Has(kP);
  double T = in.V(kT), w = in.V(kW);
  bool hasT = in.Has(kT), hasW = in.Has(kW);
  const bool hasR = in.Has(kR);
  if (hasP && in.Has(kV) && (hasW || hasR) && !hasT) {
    T = TGivenV(in.V(kV), User298K(), in.pos[kV], hasR, p);
    if (Err()) return -99;
    hasT = true;
  }
  if (hasT && hasP && in.Has(kB)) {
    w = HumRatGivenWetBulb(P, in.V(kB), T);
    if (Err()) return -99;
    hasW = true;
  }
  if (!hasT && hasR && hasW && hasP) {
    T = TGivenWR(w, in.V(kR), P);
    if (Err()) return -99;
    hasT = true;
  }
  if (hasT && hasP && (hasW || hasR)) {
    const double TK = Kelvin(T);
    const double pws = FromSI(kP, SatPressure(TK));
    // w is preferred when known, since it gives pw without the saturation pressure; T then serves
    // only as the starting guess and upper limit of the search. pws was converted to the user's
    // unit to match P.
    const double pw = hasW ? PartialPressure(w, P) : in.V(kR) * pws;
    if (Err()) return -99;
    if (pw >= P) {
      Fail(kMsgVaporPressureAboveTotal);
      return -99;
    }
    // Dry air has no dew point (the saturation temperature of no vapour
    // lies at absolute zero): the search would stop somewhere far below.
    if (!(pw > 0)) {
      Fail(kMsgNoDewPoint);
      return -99;
    }
    double Td = SatTemperature(ToSI(kP, pw), TK - 5);
    if (Err()) return -99;
    // Air cannot have a dew point above its own temperature; at saturation, rounding in the search
    // could otherwise return one.
    if (Td > TK) Td = TK;
    return FromSI(kT, Td);
  }
  Fail(kMsgNoDewPoint);
  return -99;
}

double PSYCH::Enthalpy(const PropInfoItems& p) {
  Inputs in;
  const unsigned accept =
      Bit(kT) | Bit(kP) | Bit(kV) | Bit(kB) | Bit(kD) | Bit(kW) | Bit(kR);
  if (!ReadInputs(*this, p, accept, Bit(kH) | Bit(kU) | kSolidCodes, kMsgNoMoistAirEnthalpy, in)) return 1;
  const double P = in.V(kP);
  const bool hasP = in.Has(kP);
  double T = in.V(kT), w = in.V(kW);
  bool hasT = in.Has(kT), hasW = in.Has(kW);
  const bool hasR = in.Has(kR);
  if (in.Has(kD) && hasP) {
    w = WGivenD(P, in.V(kD));
    hasW = true;
  }
  if (hasP && in.Has(kV) && (hasW || hasR) && !hasT) {
    // The search on v evaluates Volume and RelHum, not Enthalpy, so it does not come back to this
    // function.
    T = Temperature(p);
    if (Err()) return 1;
    hasT = true;
  }
  if (hasT && hasP && in.Has(kB) && !hasW) {
    w = HumRatGivenWetBulb(P, in.V(kB), T);
    if (Err()) return -99;
    hasW = true;
  }
  if (hasR && hasW && hasP && !hasT) {
    T = TGivenWR(w, in.V(kR), P);
    if (Err()) return 1;
    hasT = true;
  }
  if (hasT && hasP && (hasW || hasR)) {
    double pws = 0;
    const double hg = SatVaporEnthalpy(T, pws);
    if (Err()) return 1;
    if (!hasW) {
      const double pw = in.V(kR) * pws;
      if (P <= pw) {
        Fail(kMsgVaporPressureAboveTotal);
        return 1;
      }
      // R is not capped at 0.999 as it is in AbsHum. The balance in WetBulb relies on this: it
      // passes R = 1 and computes its own ws with this same formula.
      w = kMWRatio * pw / (P - pw);
    }
    const double ha = DryAirEnthalpy(T);
    if (Err()) return 1;
    // Per unit of dry air on both bases. For moles, MW takes ha from mass to moles, and w /
    // kMWRatio is the moles of vapour per mole of dry air.
    return Molar() ? ha * MW + w * hg / kMWRatio : ha + w * hg;
  }
  Fail(kMsgNoMoistAirEnthalpy);
  return 1;
}

double PSYCH::Temperature(const PropInfoItems& p) {
  Inputs in;
  const unsigned accept = Bit(kP) | Bit(kH) | Bit(kV) | Bit(kB) | Bit(kW) | Bit(kR);
  PropertyConversionOn = true;
  // The mask rejects every code outside the accepted set, T included, except 0, which is ignored
  // as an empty input.
  if (!ReadInputs(*this, p, accept, ~accept & ~1u, kMsgNoMoistAirTemperature, in)) return -99;
  const double P = in.V(kP);
  const bool hasP = in.Has(kP), hasW = in.Has(kW), hasR = in.Has(kR);
  if (hasR && hasW && hasP) {
    const double T = TGivenWR(in.V(kW), in.V(kR), P);
    return Err() ? -99 : T;
  }
  if (in.Has(kB) && (hasW || hasR) && hasP) {
    const double T = TGivenB(in.V(kB), p, in.pos[kB]);
    return Err() ? -99 : T;
  }
  if (in.Has(kV) && (hasW || hasR) && hasP) {
    const double T = TGivenV(in.V(kV), User298K(), in.pos[kV], hasR, p);
    return Err() ? -99 : T;
  }
  if (in.Has(kH) && hasP && (hasW || hasR)) {
    const double h = in.V(kH);
    CodesGuard g(*this);
    NIndVar = 3;
    // The codes now describe the forward call with T, P and the humidity input; the values in p
    // must not be used with them.
    VarType = {kT, kP, hasR ? kR : kW};
    const double third = hasR ? in.V(kR) : in.V(kW);
    auto r = [&](double t) { return Enthalpy({t, P, third}) - h; };
    double t0 = User298K();
    double r0 = r(t0);
    // A negative residual means that the air at t0 holds less enthalpy than asked for. Up to ten
    // steps of 5 K, from 298 K to 348 K at most, bring the start near or above the root before the
    // secant begins.
    for (int k = 0; k < 10 && r0 < 0 && !Err(); ++k) {
      t0 += DeltaK(5);
      r0 = r(t0);
    }
    Secant sec;
    sec.Start(t0, r0);
    double t = t0 - DeltaK(1);
    bool ok = false;
    int step = 0;
    while (step < 25 && !Err()) {
      ++step;
      const double rt = r(t);
      if (Err()) break;
      if (std::fabs(rt) < 1E-6) {
        ok = true;
        break;
      }
      t = sec.Next(t, rt);
    }
    if (ok) return t;
    // A search that stalls within 0.01 K of the freezing point of water is taken as the answer,
    // although its residual never met the tolerance.
    if (std::fabs(Kelvin(t) - 273.15) < 0.01) return t;
    if (ErrorState > 0) ErrorState = 0;
    FailNamed(kMsgIterationFailed, "Temperature");
    return kPropertyFailed;
  }
  Fail(kMsgNoMoistAirTemperature);
  return -99;
}

double PSYCH::WetBulb(const PropInfoItems& p) {
  Inputs in;
  const unsigned accept = Bit(kT) | Bit(kP) | Bit(kH) | Bit(kD) | Bit(kW) | Bit(kR);
  PropertyConversionOn = true;
  if (!ReadInputs(*this, p, accept, ~accept & ~1u, kMsgNoWetBulb, in)) return -99;
  CodesGuard g(*this);
  PropInfoItems q = p;
  const double P = in.V(kP);
  const bool hasP = in.Has(kP);
  double T = in.V(kT), w = in.V(kW), R = in.V(kR);
  bool hasT = in.Has(kT), hasW = in.Has(kW), hasR = in.Has(kR);
  const bool hasH = in.Has(kH);
  if (in.Has(kD) && hasP) {
    w = WGivenD(P, in.V(kD));
    hasW = true;
  }
  if (hasT && hasP && hasH) {
    // T, P and h together fix w. The slot of T is then given to w, so that q describes the same
    // state by w, P and h, and the search below runs on the given h.
    w = AbsHum(p);
    if (Err()) return -99;
    hasW = true;
    VarType[static_cast<size_t>(in.pos[kT])] = kW;
    q[static_cast<size_t>(in.pos[kT])] = w;
    hasT = false;
  }
  if (hasR && hasW && hasP && !hasT) {
    T = TGivenWR(w, R, P);
    if (Err()) return -99;
    hasT = true;
  }
  if (!((hasT || hasH) && hasP && (hasW || hasR))) {
    Fail(kMsgNoWetBulb);
    return -99;
  }
  double h = in.V(kH);
  double t0;
  if (hasT) {
    const double pwsK = SatPressure(Kelvin(T));
    h = Enthalpy(q);
    if (Err()) return -99;
    if (hasW || !hasR) {
      // SatPressure works in SI units, so P is converted before the two are compared.
      R = PartialPressure(w, ToSI(kP, P)) / pwsK;
      hasR = true;
      if (R > kRelHumMax && !RefuseAboveSaturation(R)) return -99;
    } else if (ToSI(kP, P) < R * pwsK) {
      Fail(kMsgVaporPressureAboveTotal);
      return -99;
    } else {
      w = AbsHum(q);
      if (Err()) return -99;
    }
    // Saturated air does not cool by evaporation: the wet bulb is the dry
    // bulb (near the boiling temperature at P no search would find it).
    if (R >= 1) return T;
    t0 = T - DeltaK(1);
  } else {
    if (!hasW) {
      w = AbsHum(q);
      if (Err()) return -99;
    }
    t0 = User298K();
  }
  if (!hasR) R = 1;
  const double PkPa = ToSI(kP, P);
  // w - ws is a mass ratio; on the molar basis, dividing it by kMWRatio turns it into moles of
  // water per mole of dry air, as in Enthalpy.
  const double kf = Molar() ? 1 / kMWRatio : 1.0;
  // The wet bulb is a temperature of saturated air at P, so it lies below
  // the boiling temperature at P whatever the dry bulb: above it the
  // saturated state does not exist. The search starts below boiling.
  if (PkPa > 0 && PkPa <= SatPressure(Kelvin(t0))) {
    const double boilK = SatTemperature(PkPa, 373.15);
    if (Err()) return -99;
    t0 = std::min(t0, FromSI(kT, boilK) - DeltaK(1));
  }
  // The adiabatic-saturation balance at t, where saturated air exists (the
  // saturation pressure below P); it falls as t rises.
  auto balance = [&](double t) {
    double pws = 0;
    SatVaporEnthalpy(t, pws);
    const double ws = kMWRatio * pws / (P - pws);
    NIndVar = 3;
    // Enthalpy reads its codes from the object, so the original ones are gone from the first
    // balance on; the guard restores them when WetBulb returns.
    VarType = {kT, kP, kR};
    const double hs = Enthalpy({t, P, 1.0});
    const double hf = WaterEnthalpy(t);
    if (Err()) return 0.0;
    // Entering air plus the water evaporated into it, h + (ws - w) * hf, must equal the saturated
    // air leaving, hs. This is the difference of the two sides.
    return h - (hs + (w - ws) * hf * kf);
  };
  // The balance at trial t, t lowered by 10 K steps first while the
  // saturation pressure there is not below P.
  auto residual = [&](double& t) {
    // t is taken by reference so that the caller records the temperature the balance was really
    // evaluated at, not the one it proposed.
    for (int k = 0; k < 100 && PkPa <= SatPressure(Kelvin(t)) && !Err(); ++k) t -= DeltaK(10);
    if (Err()) return 0.0;
    return balance(t);
  };
  double f0 = residual(t0);
  Secant sec;
  sec.Start(t0, f0);
  double t = t0 - DeltaK(1);
  double best = t0, bestF = 1E99;
  if (std::fabs(f0) < bestF) best = t0, bestF = std::fabs(f0);
  bool ok = false;
  int step = 0;
  while (step < 25 && !Err()) {
    ++step;
    const double f = residual(t);
    if (Err()) break;
    // The closest trial is kept for the fallback near the freezing point at the end.
    if (std::fabs(f) < bestF) best = t, bestF = std::fabs(f);
    if (std::fabs(f) < 1E-6) {
      ok = true;
      break;
    }
    double next = sec.Next(t, f);
    // The first slope comes from two points only 1 K apart and can throw the next trial far off,
    // so that step is held to 10 K: from 298 K, a proposed 340 K becomes 308 K.
    if (step == 1 && std::fabs(next - t0) > DeltaK(10)) next = t0 + (next > t0 ? 1 : -1) * DeltaK(10);
    t = next;
  }
  if (!ok && hasT && !Err()) {
    // Close to saturation near boiling the balance is too steep for the
    // secant: the wet bulb lies between a temperature where the balance is
    // positive and the lower of the dry bulb and the boiling temperature,
    // where it is not; halve that interval.
    double hi = T;
    if (PkPa <= SatPressure(Kelvin(hi))) {
      const double boilK = SatTemperature(PkPa, 373.15);
      // Just below boiling, because at the boiling temperature the saturation pressure reaches P
      // and the saturated humidity ratio has no finite value.
      hi = FromSI(kT, boilK) - DeltaK(1E-6);
    }
    double lo = hi - DeltaK(1);
    double fLo = balance(lo);
    for (int k = 0; k < 30 && fLo <= 0 && !Err(); ++k) {
      // The lower end moves 2, 4, 8 and so on K below hi until the balance turns positive. From hi
      // = 373 K the step of 128 K reaches 245 K; the next, 256 K, passes the limit of 173.15 K and
      // ends the walk, and the halving is then skipped.
      lo = hi - DeltaK(std::ldexp(1.0, k + 1));
      if (Kelvin(lo) < 173.15) break;
      fLo = balance(lo);
    }
    if (fLo > 0 && !Err()) {
      for (int k = 0; k < 200 && !Err(); ++k) {
        const double mid = 0.5 * (lo + hi);
        const double f = balance(mid);
        // The second test ends the halving once the interval is down to rounding, about 5E-9 wide
        // at hi = 50, even if the balance itself is still above the tolerance.
        if (std::fabs(f) < 1E-6 || hi - lo < 1E-10 * (std::fabs(hi) + 1)) {
          t = mid;
          ok = !Err();
          break;
        }
        (f > 0 ? lo : hi) = mid;
      }
    }
  }
  if (!ok) {
    // Without convergence, the best trial is still accepted if it lies within 1 K of the freezing
    // point of water.
    if (std::fabs(Kelvin(best) - 273.15) < 1) return best;
    if (ErrorState > 0) ErrorState = 0;
    Fail(kMsgWetBulbNoConvergence);
    return kPropertyFailed;
  }
  if (hasT && t > T) t = T;
  return t;
}

double PSYCH::IntEnergy(const PropInfoItems& p) {
  Inputs in;
  const unsigned accept = Bit(kT) | Bit(kP) | Bit(kH) | Bit(kW) | Bit(kR);
  const unsigned reject = kSolidCodes | Bit(kB) | Bit(kD);
  if (!ReadInputs(*this, p, accept, reject, kMsgNoMoistAirEnergy, in)) return -99;
  const double P = in.V(kP);
  if (!(in.Has(kP) && (in.Has(kR) || in.Has(kW)) && (in.Has(kT) || in.Has(kH)))) {
    Fail(kMsgNoMoistAirEnergy);
    return kPropertyFailed;
  }
  double T = in.V(kT), h = in.V(kH);
  // Whichever of T and h was not given is found from the other, since the result needs both.
  if (in.Has(kT)) h = Enthalpy(p);
  else T = Temperature(p);
  if (Err()) return -99;
  double w = in.V(kW);
  if (in.Has(kR)) {
    w = AbsHum(p);
    if (Err()) return -99;
  }
  const double pw = PartialPressure(w, P);
  if (!(P > pw)) {
    Fail(kMsgVaporPressureAboveTotal);
    return kPropertyFailed;
  }
  double TK = Kelvin(T);
  // The gas constant of the English system is per degree Rankine, so kelvins are scaled to match.
  if (English()) TK *= 1.8;
  double Rg = R;
  // R was set in kJ, while h comes in J under this setting.
  if (!English() && UnitInfo().EUnits == EnergyType::Joule) Rg *= 1000;
  // u = h - P v, with v = Rg * T / (P - pw) per unit of dry air. With P = 100 and pw = 2 the
  // factor on Rg * T is 100 / 98, about 1.0204.
  return h - (P / (P - pw)) * Rg * TK;
}

// ---------------------------------------------------------------------------

void PSYCH::PlotData(int code, int& ncode, std::vector<double>& info, int& n,
                     std::vector<double>& x, std::vector<double>& y) {
  Checking = false;
  PropertyConversionOn = true;
  // Entries are counted from 1 and entry 10 is used, so 11 are needed. Entries 8 and 9 hold the
  // temperature limits of the chart and entry 10 the pressure, all in the user's units.
  if (info.size() < 11) info.resize(11, 0.0);
  const bool si = !English();
  switch (code) {
    case 1: {
      ncode = 2;
      const double P = ToSI(kP, info[10]), T = ToSI(kT, info[9]);
      // Water would boil at P below the chart's upper temperature, so saturated air does not exist
      // over the whole range; -1 tells the caller so.
      if (SatPressure(T) > P) ncode = -1;
      return;
    }
    case 50: {
      TLow = si ? 273.15 : 272;
      THigh = si ? 313.15 : 310.92777;
      const double P = FromSI(kP, 101.3);
      NIndVar = 3;
      VarType = {kT, kR, kP};
      ncode = 6;
      for (int i = 0; i < 6; ++i) {
        // Six round temperatures, 10 to 35 C or 40 to 90 F. They are turned into kelvins before
        // FromSI: 20 C is 293.15 K, and 60 F is 519.67 / 1.8, about 288.71 K.
        const double t = si ? 10 + 5 * i : 40 + 10 * i;  // C or F
        info[static_cast<size_t>(1 + i)] = FromSI(kT, si ? t + 273.15 : (t + 459.67) / 1.8);
      }
      info[7] = FromSI(kT, 100);
      info[8] = FromSI(kT, TLow);
      info[9] = FromSI(kT, THigh);
      info[10] = P;
      return;
    }
    case 51: case 52: {
      ErrorState = 0;
      n = 19;
      x.assign(19, 0.0);
      y.assign(19, 0.0);
      NIndVar = 3;
      VarType = {kT, kP, kR};
      const double P = info[10], R = code == 51 ? 1.0 : info[1];
      TLow = ToSI(kT, info[8]);
      THigh = ToSI(kT, info[9]);
      for (int i = 0; i <= 18; ++i) {
        // Nineteen points make 18 equal steps, so i = 9 falls halfway: 293.15 K between 273.15 K
        // and 313.15 K.
        const double T = FromSI(kT, TLow + i / 18.0 * (THigh - TLow));
        const double w = AbsHum({T, P, R});
        if (Err()) {
          // The curve ends at the last point that could be computed; the points before it are
          // kept.
          n = i;
          break;
        }
        x[static_cast<size_t>(i)] = T;
        y[static_cast<size_t>(i)] = w;
      }
      x.resize(static_cast<size_t>(n));
      y.resize(static_cast<size_t>(n));
      return;
    }
    case 53: case 56: {
      const bool wetBulb = code == 53;
      // ncode picks which entry of info the line is drawn for; out of range, the value is 0.
      const double value = ncode >= 1 && ncode <= 10 ? info[static_cast<size_t>(ncode)] : 0.0;
      const double P = info[10];
      x.clear();
      y.clear();
      NIndVar = 3;
      if (wetBulb) {
        VarType = {kR, kT, kP};
        x.push_back(value);
        // A wet-bulb line starts on the saturation curve, where dry and wet bulb are equal, so
        // this point needs no search.
        y.push_back(AbsHum({1.0, value, P}));
        VarType = {kR, kB, kP};
      } else {
        VarType = {kR, kV, kP};
      }
      for (int k = 0; k < 11; ++k) {
        if (!wetBulb) ErrorState = 0;
        if (Err()) break;
        // R falls from 1 to 0 in tenths, which follows the line from saturation to dry air.
        const double R = 1 - k / 10.0;
        const PropInfoItems in{R, value, P};
        const double T = Temperature(in);
        const bool tFailed = Err() || IsNotSet(T);
        const double w = tFailed ? kNotSet : AbsHum(in);
        // A line of constant volume drops the failed point here. A wet-bulb line stores it, and
        // the count is reduced after the loop.
        if (!wetBulb && (tFailed || Err())) break;
        x.push_back(T);
        y.push_back(w);
        // Stops after the first point more than 10 K beyond the upper limit; that point is kept,
        // so the line runs past the edge of the chart.
        if (T > info[9] + DeltaK(10)) break;
      }
      n = static_cast<int>(x.size());
      if (wetBulb && Err() && n > 0) --n;
      x.resize(static_cast<size_t>(n));
      y.resize(static_cast<size_t>(n));
      return;
    }
    default: return;
  }
}

void InstallMoistAirAndBrines() {
  // What is registered is a maker, not an object, so each creation builds a new PSYCH under the
  // unit settings of that moment.
  RegisterPropertyClass(kSubstanceAirH2O,
                        [](int) -> std::unique_ptr<PropertyObject> { return std::make_unique<PSYCH>(); });
  for (int n = kFirstBrineSubstance; n <= kLastBrineSubstance; ++n)
    RegisterPropertyClass(n, [](int no) { return MakeBrineObject(no); });
}

// The property plot's request: the chart's codes through PlotData, whose
// values are counted from 1; any other code gives no points.
void PSYCH::PlotRequest(int code, int& nCode, InfoArray& info, int& n, std::vector<double>& x,
                        std::vector<double>& y) {
  n = 0;
  x.clear();
  y.clear();
  if (code != 1 && code != 50 && code != 51 && code != 52 && code != 53 && code != 56) return;
  // One longer than info, because info[0] travels as values[1]. The copy back covers only the
  // caller's own entries, even if PlotData has enlarged the vector.
  std::vector<double> values(info.size() + 1, 0.0);
  for (size_t i = 0; i < info.size(); ++i) values[i + 1] = info[i];
  PlotData(code, nCode, values, n, x, y);
  for (size_t i = 0; i < info.size(); ++i) info[i] = values[i + 1];
  // Codes 1 and 50 fill no points, so n stays 0 for them. For the others, n may not exceed the
  // shorter of the two vectors, and both are then cut to it.
  if (n < 0 || n > static_cast<int>(std::min(x.size(), y.size()))) n = static_cast<int>(std::min(x.size(), y.size()));
  x.resize(static_cast<size_t>(n));
  y.resize(static_cast<size_t>(n));
}

}  // namespace zor
