/*
 * Answers property requests for water, steam and ice by turning one or two inputs into a full
 * thermodynamic state and reading or deriving the wanted value from it. State is the gateway to
 * SteamNBSState, which leaves its result in the shared record LastSteamState. Simple properties
 * read one field of that record, while derived ones difference neighbouring states, which
 * overwrites it. Code that differences therefore copies the fields it needs first and puts
 * indicators back through KeepIndicators. SpecHeat_v takes its state from the record, so SpecHeat
 * must run before it. Melting, viscosity, conductivity and surface tension correlations are
 * evaluated here directly.
 */
#include "properties/eos/steam_nbs.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/arith.h"
#include "core/errors.h"
#include "core/handles.h"
#include "core/host.h"
#include "properties/eos/iapws95.h"
#include "properties/eos/steam_hgk.h"
#include "properties/framework/factory.h"
#include "core/model.h"
#include "core/numformat.h"
#include "core/options.h"
#include "core/substances.h"
#include "core/unitconv.h"
#include "properties/eos/steam_state.h"
#include "properties/framework/unit_basis.h"
#include "solver/solver_state.h"

namespace zor {
namespace {

constexpr double kM = kSteamMolarMass;
// Failure value of many methods here, but not a uniform one: SpecHeat and SoundSpeed give -99 and
// Enthalpy gives 999. Test ErrorState rather than the number.
constexpr double kFailed = -999.0;

// Qualities within 0.001 of either end count as saturated liquid or vapour, so 0.0005 passes as
// single phase and 0.5 does not. The single-phase codes -100 and 100 lie outside the interval too.
bool TwoPhase(double x) { return x > 0.001 && x < 0.999; }

void TwoPhaseError(const char* name, double x, int help) {
  SetPlaceholder(1, name);
  SetPlaceholder(2, FormatSignificant(x, 4));
  // A help number of 0 leaves the current help context as it was.
  if (help > 0) MessageHelpContext = help;
  SetError(kMsgTwoPhaseUndetermined);
}

// Viscosity residual table H[i][j], i power of (1/Tr - 1), j of (rr - 1).
constexpr double kH[6][7] = {
    {0.5132047, 0.2151778, -0.2818107, 0.1778064, -0.0417661, 0.0, 0.0},
    {0.3205656, 0.7317883, -1.070786, 0.4605040, 0.0, -0.01578386, 0.0},
    {0.0, 1.241044, -1.263184, 0.2340379, 0.0, 0.0, 0.0},
    {0.0, 1.476783, 0.0, -0.4924179, 0.1600435, 0.0, -0.003629481},
    {-0.7782567, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0},
    {0.1885447, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0}};
// Conductivity residual table L[i][j].
constexpr double kL[5][6] = {
    {1.3293046, -0.40452437, 0.24409490, 0.018660751, -0.12961068, 0.044809953},
    {1.7018363, -2.2156845, 1.6511057, -0.76736002, 0.37283344, -0.11203160},
    {5.2246158, -10.124111, 4.9874687, -0.27297694, -0.43083393, 0.13333849},
    {8.7127675, -9.5000611, 4.3786606, -0.91783782, 0.0, 0.0},
    {-1.8525999, 0.93404690, 0.0, 0.0, 0.0, 0.0}};

// 317.763 kg/m^3 in lb/ft^3, the reducing density of both correlations.
constexpr double kRhoRefE = 19.8368791669788;

// Saves the indicators of the object and restores them on every way out.
struct KeepIndicators {
  // Held by reference, so the guard must not outlive the object.
  PropertyObject& o;
  int n;
  std::array<int, 3> vt;
  bool checking;
  explicit KeepIndicators(PropertyObject& obj)
      : o(obj), n(obj.NIndVar), vt(obj.VarType), checking(obj.Checking) {}
  // Restores only the indicators. LastSteamState is not covered, and a caller that wants the
  // record back must copy and reassign it itself.
  ~KeepIndicators() {
    o.NIndVar = n;
    o.VarType = vt;
    o.Checking = checking;
  }
};

// cv (kJ/(kg K)) and the speed of sound (m/s) of the single-phase fluid
// state the record holds, from the formulation at its temperature and
// density. False on the saturation line, for ice and below the melting
// point, where the callers difference neighbouring states instead.
bool RecordDerivatives(const SteamStateRec& rec, bool isIce, double& cv, double& w) {
  // The phase codes -100 and 100 pass the 1.5 test, while a quality from 0 to 1 fails it and
  // leaves the work to differencing. The negated comparison also rejects a NaN.
  if (isIce || !(std::fabs(rec.x) > 1.5)) return false;
  const double T = ToSI(Qty::Temperature, rec.T);
  double v = ToSI(Qty::SpecificVolume, rec.v);
  // The formulation works per mass, so a molar volume is divided by the molar mass first.
  if (Molar()) v /= kM;
  if (!(T >= 273.16) || !(v > 0)) return false;
  // From m^3/kg to g/cm^3: v = 0.001 gives a density of 1.
  return hgk::CvAndSoundSpeed(T, 1.0 / (1000.0 * v), cv, w);
}

}  // namespace

// Evaluates exp(rr * sum of H[i][j] a^i b^j), with ai and bj carried along as running powers
// instead of calling pow. At Tr = 1 and rr = 1 both a and b are zero and only H[0][0] is left,
// giving exp(0.5132047) = 1.671. As rr goes to 0 the factor goes to 1, the dilute-gas limit.
double SteamViscosityResidual(double rr, double Tr) {
  const double a = 1.0 / Tr - 1.0, b = rr - 1.0;
  double sum = 0, ai = 1;
  for (int i = 0; i < 6; ++i) {
    double bj = 1;
    for (int j = 0; j < 7; ++j) {
      sum += kH[i][j] * ai * bj;
      bj *= b;
    }
    ai *= a;
  }
  return std::exp(rr * sum);
}

// Same scheme as the viscosity factor, on the 5 by 6 table. At Tr = 1 and rr = 1 it gives
// exp(1.3293046) = 3.778. The loop bounds must follow the table's dimensions.
double SteamConductivityResidual(double rr, double Tr) {
  const double a = 1.0 / Tr - 1.0, b = rr - 1.0;
  double sum = 0, ai = 1;
  for (int i = 0; i < 5; ++i) {
    double bj = 1;
    for (int j = 0; j < 6; ++j) {
      sum += kL[i][j] * ai * bj;
      bj *= b;
    }
    ai *= a;
  }
  return std::exp(rr * sum);
}

// Takes the specific volume in ft^3/lb; 0.05041 ft^3/lb gives a reduced density of 1.
double SteamViscosityReducedDensity(double vE) { return (1.0 / vE) / kRhoRefE; }
double SteamConductivityReducedDensity(double vE) { return (1.0 / vE) / kRhoRefE; }

// T is in K. The variable y falls to zero at 647.27 * 0.999686 = 647.067 K, where the tension
// vanishes. At 373.15 K, y = 0.4233 and the result is 0.0589 N/m.
double SteamSurfaceTensionSI(double T) {
  const double y = (0.999686 - T / 647.27) / 0.999686;
  return 0.2358 * Power(y, 1.256) * (1 - 0.625 * y);
}

bool IsSteamSubstance(int n) {
  return n == kSubstanceSteam || n == kSubstanceWater || n == kSubstanceSteamNBS ||
         n == kSubstanceR718 || n == kSubstanceIce;
}

// Gives a null pointer for a number outside the water family. The ice number yields the same class
// with isIce set, and that flag travels with each state call.
std::unique_ptr<PropertyObject> MakeSteamObject(int substanceNo) {
  if (!IsSteamSubstance(substanceNo)) return nullptr;
  auto o = std::make_unique<SteamNBS>();
  o->SubstanceNo = substanceNo;
  o->isIce = substanceNo == kSubstanceIce;
  return o;
}

// The five water numbers share one factory, which tells them apart by the number it receives. The
// IAPWS substance has its own class, and its factory ignores the number.
void InstallWaterClasses() {
  for (int n : {kSubstanceSteam, kSubstanceWater, kSubstanceSteamNBS, kSubstanceR718, kSubstanceIce})
    RegisterPropertyClass(n, &MakeSteamObject);
  RegisterPropertyClass(kSteamIAPWSSubstance,
                        [](int) -> std::unique_ptr<PropertyObject> { return std::make_unique<stm_IAPWS>(); });
}

// ---------------------------------------------------------------------------
// State access.

void SteamNBS::State(int wanted, const PropInfoItems& p) {
  // Only the first two inputs reach the state routine; p[2] is not used. The result comes back in
  // LastSteamState and through ErrorState, not as a return value.
  SteamNBSState(Checking, isIce, NIndVar, wanted, VarType[0], VarType[1], p[0], p[1]);
  // The substance name is added only while the third placeholder is empty, so text already placed
  // there is kept. The bounds test protects the table lookup.
  if ((ErrorState == kMsgPressureRange || ErrorState == kMsgNoSaturatedState) &&
      Placeholder[3].empty() && SubstanceNo > 0 &&
      SubstanceNo < static_cast<int>(SubstanceTable().size()))
    SetPlaceholder(3, " for " + SubstanceTable()[static_cast<size_t>(SubstanceNo)].Name);
  // Range warnings need a computed state, so they are skipped while checking and after an error.
  if (!Checking && ErrorState <= 0) WarnOutsideFormulation();
}

// Takes K and returns kPa, unlike hgk::IceIhMeltingPressure, which returns MPa. In each branch
// theta is 1 at the reference temperature, where the leading factor is the pressure. At 300 K,
// theta = 1.0977 and the result is about 996 MPa.
double IceMeltingPressure(double T) {
  // The melting curves of ice III, V, VI and VII of the IAPWS release on the
  // melting and sublimation pressures (2011).
  if (T < 256.164) {
    const double theta = T / 251.165;
    return 208.566e3 * (1 - 0.299948 * (1 - std::pow(theta, 60)));
  }
  if (T < 273.31) {
    const double theta = T / 256.164;
    return 350.1e3 * (1 - 1.18721 * (1 - std::pow(theta, 8)));
  }
  if (T <= 355) {
    const double theta = T / 273.31;
    return 632.4e3 * (1 - 1.07476 * (1 - std::pow(theta, 4.6)));
  }
  // Above the last curve a huge pressure stands for no melting limit, so the minimum taken in
  // WarnOutsideFormulation falls back to kSteamPmax.
  if (T > 715) return 1e300;
  const double theta = T / 355;
  return 2216e3 * std::exp(1.73683 * (1 - 1 / theta) - 0.0544606 * (1 - std::pow(theta, 5)) +
                           0.806106e-7 * (1 - std::pow(theta, 22)));
}

// Beyond the range its authors give (kSteamTmin to kSteamTmax, pressures up
// to kSteamPmax and the melting pressure of ice) a state is computed but
// said to be out of range, as the other fluids say it. Below 273.15 K the
// states are ice on their own correlations, which hold down to 173.15 K and
// up to 209.9 MPa, or liquid above the melting pressure of ice Ih.
// Not while a Jacobian is filled, where the steps of the solver go wherever
// they go.
void SteamNBS::WarnOutsideFormulation() {
  if (JacobianDepth > 0) return;
  const SteamStateRec& rec = LastSteamState;
  // The record is in the user's units; the limits below are compared in K and kPa.
  const double T = ToSI(Qty::Temperature, rec.T);
  const double P = ToSI(Qty::Pressure, rec.P);
  std::string forName;
  if (SubstanceNo > 0 && SubstanceNo < static_cast<int>(SubstanceTable().size()))
    forName = " for " + SubstanceTable()[static_cast<size_t>(SubstanceNo)].Name;
  const DecForm digits{DecStyle::Auto, 4};
  // Below 273.15 K a condensed state is ice, or liquid when compressed
  // beyond the melting pressure of ice Ih.
  const bool condensed = rec.x == -100;
  const bool cold = T < 273.15;
  // The melting pressure comes in MPa, hence the factor 1000. Condensed states below 273.15 K
  // carry the code -100 whether solid or liquid, so pressure alone separates them here.
  const bool coldLiquid = condensed && cold && P > 1000 * hgk::IceIhMeltingPressure(T);
  const bool ice = condensed && cold && !coldLiquid;
  // The relative margin of 1e-9 keeps a state exactly on a limit from being reported because of
  // rounding in a unit conversion.
  if (T > kSteamTmax * (1 + 1e-9) || T < kSteamTmin * (1 - 1e-9)) {
    AddMessageWarning(kMsgTemperatureRange,
                      {FormatSignificant(kSteamTmin, 5) + " K <= T <= " +
                           FormatNumber(kSteamTmax, digits) + " K",
                       FormatNumber(T, digits) + " K", forName});
  } else if (coldLiquid && T < hgk::kIceIhTmin) {
    // No liquid is stable below the triple point of ice Ih, ice III and
    // the liquid.
    AddMessageWarning(kMsgTemperatureRange,
                      {"T >= " + FormatSignificant(hgk::kIceIhTmin, 6) + " K for the liquid",
                       FormatNumber(T, digits) + " K", forName});
  }
  // Ice Ih holds up to its triple point with ice III and the liquid.
  if (ice && P > 1000 * hgk::kIceIhPmax * (1 + 1e-9)) {
    AddMessageWarning(kMsgPressureRange,
                      {"P <= " + FormatNumber(hgk::kIceIhPmax, digits) + " MPa for ice", "", forName});
    // Leaves early so that ice beyond its own limit is not reported a second time against the
    // general pressure limit.
    return;
  }
  // Liquid above the melting pressure of ice: the limit is the lower one.
  // (Below 251.165 K the liquid is out of range already, said above.)
  const bool liquid = condensed && (!cold || (coldLiquid && T >= hgk::kIceIhTmin));
  // For vapour, ice and two-phase states there is no melting limit, and 1e300 makes the minimum
  // below choose kSteamPmax.
  const double melting = liquid ? IceMeltingPressure(T) : 1e300;
  if (P > std::min(kSteamPmax, melting) * (1 + 1e-9)) {
    const std::string range =
        melting < kSteamPmax ? "P <= " + FormatNumber(melting / 1000, digits) + " MPa (ice melts there at " +
                                   FormatNumber(T, digits) + " K)"
                             : "P <= " + FormatNumber(kSteamPmax / 1000, digits) + " MPa";
    AddMessageWarning(kMsgPressureRange, {range, "", forName});
  }
}

// Chooses a wanted element that is not itself an input: internal energy (4), or enthalpy (3) when
// internal energy is given. It suits callers that need the whole record rather than one field.
int SteamNBS::NeutralWanted() const { return VarType[0] == 4 || VarType[1] == 4 ? 3 : 4; }

// Fills the record even in checking mode by switching Checking off for this one call. Callers that
// must stop while checking test the flag themselves afterwards.
void SteamNBS::StateUnchecked(const PropInfoItems& p) {
  const bool keep = Checking;
  Checking = false;
  State(NeutralWanted(), p);
  Checking = keep;
}

// Calls an own state operation with the inputs (c1, v1), (c2, v2).
double SteamNBS::StateAt(double (SteamNBS::*op)(const PropInfoItems&), int c1, double v1, int c2,
                         double v2) {
  // Overwrites both indicator codes and, through the operation, the shared record. NIndVar is left
  // alone, so callers hold a KeepIndicators and already work with two inputs.
  VarType[0] = c1;
  VarType[1] = c2;
  const PropInfoItems q{v1, v2, 0};
  return (this->*op)(q);
}

// ---------------------------------------------------------------------------
// Constants.

double SteamNBS::isIdealGas(const PropInfoItems&) { return 0; }
double SteamNBS::MolarMass(const PropInfoItems&) { return kM; }
double SteamNBS::diPoleF(const PropInfoItems&) { return 1.8; }
double SteamNBS::aCentricFactor(const PropInfoItems&) { return 0.34429; }

double SteamNBS::Tcrit(const PropInfoItems&) {
  PropertyConversionOn = true;
  return FromSI(Qty::Temperature, kSteamTcrit);
}
double SteamNBS::Ttriple(const PropInfoItems&) {
  PropertyConversionOn = true;
  return FromSI(Qty::Temperature, 273.16);
}
double SteamNBS::Pcrit(const PropInfoItems&) {
  PropertyConversionOn = true;
  return FromSI(Qty::Pressure, kSteamPcrit);
}
double SteamNBS::vcrit(const PropInfoItems&) {
  PropertyConversionOn = true;
  double v = FromSI(Qty::SpecificVolume, kSteamVcrit);
  // The critical volume is per kg, so a molar basis multiplies by the molar mass; the heat of
  // fusion below starts molar and goes the other way.
  if (Molar()) v *= kM;
  return v;
}
double SteamNBS::enthalpyoffusion(const PropInfoItems&) {
  PropertyConversionOn = true;
  double h = FromSI(Qty::Enthalpy, 6010.0);
  // 6010 kJ/kmol divided by the molar mass is about 334 kJ/kg.
  if (!Molar()) h /= kM;
  return h;
}
double SteamNBS::LJ_sigma(const PropInfoItems&) {
  // The same length in feet or metres: 2.641E-10 / 0.3048 = 8.6647E-10.
  return English() ? 8.6646981627296583E-10 : 2.641E-10;
}
// The same temperature in Rankine or kelvin: 809.1 * 1.8 = 1456.38.
double SteamNBS::LJ_ek(const PropInfoItems&) { return English() ? 1456.38 : 809.1; }

// ---------------------------------------------------------------------------
// One element of the state.

double SteamNBS::Temperature(const PropInfoItems& p) {
  // The wanted codes match the input codes in VarType: 1 temperature, 2 pressure, 3 enthalpy, 4
  // internal energy, 5 entropy, 6 volume, 7 quality.
  State(1, p);
  return LastSteamState.T;
}
double SteamNBS::Pressure(const PropInfoItems& p) {
  State(2, p);
  return LastSteamState.P;
}
double SteamNBS::Enthalpy(const PropInfoItems& p) {
  State(3, p);
  // The sibling accessors return whatever the record holds after an error; enthalpy alone is
  // replaced by 999.
  return ErrorState > 0 ? 999.0 : LastSteamState.h;
}
double SteamNBS::IntEnergy(const PropInfoItems& p) {
  State(4, p);
  return LastSteamState.u;
}
double SteamNBS::Entropy(const PropInfoItems& p) {
  State(5, p);
  return LastSteamState.s;
}
double SteamNBS::Volume(const PropInfoItems& p) {
  State(6, p);
  return LastSteamState.v;
}
double SteamNBS::Quality(const PropInfoItems& p) {
  State(7, p);
  return LastSteamState.x;
}

// ---------------------------------------------------------------------------
// Saturation.

double SteamNBS::SaturationState(const PropInfoItems& p, const char* name, int inputCode,
                                 const char* inputWord, int wanted) {
  // Exactly one input of the expected kind is accepted: pressure for T_sat, temperature for P_sat.
  if (NIndVar != 1 || VarType[0] != inputCode) {
    SetPlaceholder(1, name);
    SetPlaceholder(2, inputWord);
    SetError(kMsgOnlyOneParameter);
    return kFailed;
  }
  // The saturated state at quality 0.5 of the one input.
  NIndVar = 2;
  // Code 7 makes the added second input a quality. At 0.5 the state lies inside the dome, where
  // temperature and pressure are tied together.
  VarType[1] = 7;
  const PropInfoItems q{p[0], 0.5, p[2]};
  State(wanted, q);
  NIndVar = 1;
  // After a failed state this is just the record's content, so ErrorState decides whether it
  // counts.
  return wanted == 1 ? LastSteamState.T : LastSteamState.P;
}

double SteamNBS::T_sat(const PropInfoItems& p) { return SaturationState(p, "T_sat", 2, "pressure", 1); }

double SteamNBS::P_sat(const PropInfoItems& p) { return SaturationState(p, "P_sat", 1, "temperature", 2); }

double SteamNBS::NormalBoilingPt(const PropInfoItems&) {
  // The property has no input of its own, so the indicators are set as if one pressure had been
  // given, to satisfy the check in SaturationState. NIndVar goes back to 0 at the end.
  NIndVar = 1;
  VarType[0] = 2;
  PropertyConversionOn = true;
  const PropInfoItems q{FromSI(Qty::Pressure, 101.3), 0, 0};
  double T = T_sat(q);
  if (ErrorState > 0) T = kFailed;
  NIndVar = 0;
  return T;
}

double SteamNBS::Enthalpy_vaporization(const PropInfoItems& p) {
  if (NIndVar != 1 || (VarType[0] != 1 && VarType[0] != 2)) {
    SetPlaceholder(1, "Enthalpy_vaporization");
    const auto& table = SubstanceTable();
    SetPlaceholder(2, SubstanceNo >= 0 && SubstanceNo < static_cast<int>(table.size())
                          ? table[SubstanceNo].Name
                          : std::string("Steam"));
    SetError(kMsgInputTOrP);
    return kFailed;
  }
  const bool keep = Checking;
  // Both saturated states must really be computed, so checking is off for the two calls.
  Checking = false;
  NIndVar = 2;
  VarType[1] = 7;
  State(3, PropInfoItems{p[0], 0.0, 0});
  // Copied at once, because the second call overwrites the same record.
  const double hf = LastSteamState.h;
  State(3, PropInfoItems{p[0], 1.0, 0});
  const double hg = LastSteamState.h;
  NIndVar = 1;
  Checking = keep;
  // Tested only after the indicators are back, so a failure leaves NIndVar and Checking as they
  // were.
  if (ErrorState > 0) return kFailed;
  return hg - hf;
}

double SteamNBS::Phase(const PropInfoItems& p) {
  // The result is a string handle, so the checking pass also returns a valid one.
  if (Checking) return InternString("undefined");
  State(NeutralWanted(), p);
  if (ErrorState > 0) return 0;
  return LastSteamState.PhaseIndex;
}

// ---------------------------------------------------------------------------
// Derived properties.

double SteamNBS::SpecHeat(const PropInfoItems& p) {
  SteamStateRec& rec = LastSteamState;
  // Clears the earlier state, so values left from a previous call cannot pass for this one.
  rec.T = rec.P = rec.h = rec.u = rec.s = rec.v = rec.x = -999;
  rec.Spare1 = rec.Spare2 = rec.Valid = -999;
  // Asks for internal energy when enthalpy is an input, so the wanted element is not one of the
  // givens.
  if (VarType[0] == 3 || VarType[1] == 3) IntEnergy(p);
  else Enthalpy(p);
  if (ErrorState > 0) return -99;
  const double x = rec.x;
  if (TwoPhase(x)) {
    TwoPhaseError("SpecHeat", x, 139);
    return -99;
  }
  const SteamStateRec keepRec = rec;
  double T = rec.T;
  // Moves the base point off the saturation line into one phase: saturated vapour gets warmer and
  // loses 0.1 % of pressure, liquid gains 0.01 %. The pressure shifts also apply to compressed
  // liquid and superheated vapour, whose codes are -100 and 100.
  if (x == 1) T += 0.01;
  double P = rec.P;
  if (x <= 0.01) P *= 1.0001;
  if (x >= 0.999) P *= 0.999;
  if (Checking || ErrorState > 0) return -99;
  KeepIndicators keep(*this);
  const double Tk = ToSI(Qty::Temperature, T);
  // Near the ice boundary the base point moves to its own side. Water at 273.15 K is evaluated at
  // 273.1515 K, so the lower point, 273.1505 K, is still liquid.
  if (std::fabs(Tk - 273.15) < 0.001) T += isIce ? -0.001 : 0.0015;
  const double h1 = StateAt(&SteamNBS::Enthalpy, 1, T, 2, P);
  double x1 = rec.x;
  const double h2 = StateAt(&SteamNBS::Enthalpy, 1, T - 0.001, 2, P);
  double x2 = rec.x;
  // Saturated liquid is given the code of compressed liquid, so the two count as the same phase in
  // the comparison below.
  if (x1 < 0.001) x1 = -100;
  if (x2 < 0.001) x2 = -100;
  // Ice and liquid share the code -100, so a phase change between the points shows only as an
  // enthalpy jump. A jump above 100 over 0.001 degrees marks the lower point as foreign; x2 = 999
  // then forces the forward difference.
  if (std::fabs(h1 - h2) > 100 && x1 == x2) x2 = 999;
  double cp;
  if (x1 == x2) {
    cp = (h1 - h2) / 0.001;
  } else {
    const double h3 = StateAt(&SteamNBS::Enthalpy, 1, T + 0.001, 2, P);
    cp = (h3 - h1) / 0.001;
  }
  // SpecHeat_v and SoundSpeed read the record after this call and need the requested state, not a
  // neighbour.
  rec = keepRec;
  return cp;
}

// Ignores its argument and works on the state in LastSteamState, which SpecHeat must have left
// there; CVF and SoundSpeed call in that order.
double SteamNBS::SpecHeat_v(const PropInfoItems&) {
  SteamStateRec& rec = LastSteamState;
  const SteamStateRec keepRec = rec;
  double T = rec.T;
  if (Checking || ErrorState > 0) {
    rec = keepRec;
    return kFailed;
  }
  double cvSI = 0, w = 0;
  if (RecordDerivatives(rec, isIce, cvSI, w)) return FromSI(Qty::HeatCapacity, Molar() ? cvSI * kM : cvSI);
  KeepIndicators keep(*this);
  double u1 = rec.u;
  double x = rec.x;
  // Saturated vapour is moved one degree into the superheated region at the same pressure, and the
  // base energy and quality are read again there. The volume held constant below is that of the
  // moved state.
  if (x == 1) {
    T += 1;
    u1 = StateAt(&SteamNBS::IntEnergy, 1, T, 2, keepRec.P);
    x = rec.x;
  }
  if (x < 1e-6) x = -100;
  const double v = rec.v;
  const double dT = 0.1;
  const bool onLine = std::fabs(x) < 0.001;
  const int c2 = onLine ? 7 : 6;
  const double v2 = onLine ? 0.0 : v;
  // Liquid water within dT above the melting point: the lower point would be
  // ice (the states below 273.15 K are solid), so difference forward.
  const bool acrossMelting =
      !isIce && ToSI(Qty::Temperature, T) >= 273.15 && ToSI(Qty::Temperature, T - dT) < 273.15;
  // 999 equals no phase code, so when the lower point is skipped the comparison fails and the
  // forward difference is used.
  double u2 = 0, x2 = 999;
  if (!acrossMelting) {
    u2 = StateAt(&SteamNBS::IntEnergy, 1, T - dT, c2, v2);
    x2 = rec.x;
    if (x2 < 0.001) x2 = -100;
  }
  double cv;
  // Cooling at constant volume can take the lower point into the dome. Its quality then differs
  // from the base point's, and the slope is taken upwards instead.
  if (x == x2) {
    cv = (u1 - u2) / dT;
  } else {
    const double u3 = StateAt(&SteamNBS::IntEnergy, 1, T + dT, c2, v2);
    cv = (u3 - u1) / dT;
  }
  rec = keepRec;
  return cv;
}

double SteamNBS::CVF(const PropInfoItems& p) {
  // Called for its effects: it fills the record and rejects two-phase states.
  SpecHeat(p);
  // Replaces the name SpecHeat may have left, so an error message speaks of the property asked
  // for.
  SetPlaceholder(1, "Cv");
  if (ErrorState > 0) return kFailed;
  return SpecHeat_v(p);
}

double SteamNBS::SoundSpeed(const PropInfoItems& p) {
  // Besides giving cp, this fills the record used below and rejects two-phase states.
  const double cp = SpecHeat(p);
  SteamStateRec& rec = LastSteamState;
  double T = rec.T;
  const double v = rec.v, P = rec.P;
  SetPlaceholder(1, "SoundSpeed");
  if (ErrorState > 0) return -99;
  double cvSI = 0, w = 0;
  // The direct route from the formulation. Saturated states, ice and water below 273.16 K fall
  // through to the differences, which use c^2 = -v^2 (dP/dv) cp/cv with dP/dv at constant
  // temperature.
  if (!Checking && RecordDerivatives(rec, isIce, cvSI, w)) return FromSI(Qty::Velocity, w);
  const double cv = SpecHeat_v(p);
  double dPdv = 0;
  const UnitInfoRec& ui = UnitInfo();
  if (!Checking && ErrorState <= 0) {
    const SteamStateRec keepRec = rec;
    KeepIndicators keep(*this);
    double dP = 0.1;
    // The steps are the same 0.1 kPa in each metric unit: 0.001 bar, 100 Pa or 0.0001 MPa.
    switch (ui.PUnits) {
      case PUnitType::kP: dP = 0.1; break;
      case PUnitType::baratm: dP = 0.001; break;
      case PUnitType::Pa: dP = 100; break;
      case PUnitType::MPa: dP = 0.0001; break;
    }
    // Keeps the step small against a low pressure: at P = 0.5 kPa a step of 0.1 is 20 %, so it
    // becomes 0.005.
    if (dP / P > 0.1) dP = 0.01 * P;
    if (rec.x == 1) T += 1;
    const double v1 = StateAt(&SteamNBS::Volume, 1, T, 2, P + dP / 2);
    double x1 = rec.x;
    if (x1 < 1e-6) x1 = -100;
    const double v2 = StateAt(&SteamNBS::Volume, 1, T, 2, P - dP / 2);
    const double x2 = rec.x;
    if (x1 == x2) {
      // When the two volumes are practically equal the quotient would divide by almost zero; -P/v
      // takes its place.
      dPdv = std::fabs(v2 - v1) < 1e-12 ? -P / v : dP / (v1 - v2);
    } else {
      // The lower point lies in another phase, so the slope uses P + dP/2 and P + 3 dP/2, again
      // one dP apart.
      const double v3 = StateAt(&SteamNBS::Volume, 1, T, 2, P + 3 * dP / 2);
      dPdv = std::fabs(v3 - v1) < 1e-12 ? -P / v : dP / (v3 - v1);
    }
    rec = keepRec;
  }
  const double k = cp / cv;
  double c;
  if (ui.Units == UnitType::SI) {
    // The factor 1000 turns kPa into Pa under the root. The other units correct the root
    // afterwards: bar is 100 kPa, hence sqrt(100) = 10.
    c = SafeSqrt(-v * v * dPdv * k * 1000);
    switch (ui.PUnits) {
      case PUnitType::baratm: c *= 10; break;
      case PUnitType::Pa: c /= std::sqrt(1000.0); break;
      case PUnitType::MPa: c *= std::sqrt(1000.0); break;
      default: break;
    }
  } else {
    // 144 turns lbf/in^2 into lbf/ft^2 and 32.17 brings in the pound-mass; 14.697 is the number of
    // psi in an atmosphere.
    const double f = ui.PUnits == PUnitType::kP ? 144 * 32.17 : 14.697 * 144 * 32.17;
    c = SafeSqrt(-v * v * dPdv * k * f);
    ConvertToSI(Qty::Velocity, c);
  }
  // With molar volumes, v^2 dP/dv is larger than the mass-based value by the molar mass, so the
  // speed is larger by its root.
  if (Molar()) c /= std::sqrt(kM);
  ConvertFromSI(Qty::Velocity, c);
  return c;
}

double SteamNBS::VolExpCoef(const PropInfoItems& p) {
  StateUnchecked(p);
  SteamStateRec& rec = LastSteamState;
  const SteamStateRec keepRec = rec;
  if (ErrorState > 0) return kFailed;
  const double x = rec.x;
  if (TwoPhase(x)) {
    TwoPhaseError("VolExpCoef", x, 0);
    return kFailed;
  }
  const double T = rec.T;
  double P = rec.P;
  // A saturated state is moved 1 % in pressure away from the line, up for liquid and down for
  // vapour, so that neighbouring temperatures stay in one phase.
  if (x >= 0 && x <= 0.001) P = rec.P * 1.01;
  if (x >= 0.99 && x <= 1) P = rec.P * 0.99;
  if (Checking || ErrorState > 0) {
    rec = keepRec;
    return kFailed;
  }
  KeepIndicators keep(*this);
  const double rho1 = 1.0 / StateAt(&SteamNBS::Volume, 1, T, 2, P);
  const double x1 = rec.x;
  const double rho2 = 1.0 / StateAt(&SteamNBS::Volume, 1, T - 0.001, 2, P);
  const double x2 = rec.x;
  double beta;
  if (x1 == x2) {
    // Expansion coefficient -(1/rho) drho/dT at constant pressure, backward over 0.001 degrees;
    // the other branch steps forward when the lower point has changed phase.
    beta = -(rho1 - rho2) / (0.001 * rho1);
  } else {
    const double rho3 = 1.0 / StateAt(&SteamNBS::Volume, 1, T + 0.001, 2, P);
    beta = (rho1 - rho3) / (0.001 * rho1);
  }
  rec = keepRec;
  return beta;
}

double SteamNBS::Compressibility(const PropInfoItems& p) {
  StateUnchecked(p);
  if (ErrorState > 0) return kFailed;
  const SteamStateRec& rec = LastSteamState;
  if (TwoPhase(rec.x)) {
    TwoPhaseError("CompressibilityFactor", rec.x, 0);
    return kFailed;
  }
  const double T = ToSI(Qty::Temperature, rec.T);
  const double P = ToSI(Qty::Pressure, rec.P);
  double v = ToSI(Qty::SpecificVolume, rec.v);
  // The gas constant below is molar, so a mass-based volume is made molar. For steam at 573.15 K
  // and 1000 kPa, v = 0.2579 m^3/kg gives a factor of about 0.975.
  if (!Molar()) v *= kM;
  return P * v / (8.3141 * T);
}

double SteamNBS::IsentropicExponent(const PropInfoItems& p) {
  KeepIndicators keep(*this);
  StateUnchecked(p);
  if (ErrorState > 0) return kFailed;
  const SteamStateRec& rec = LastSteamState;
  // Copied because rec refers to the shared record, which the next two state calls overwrite.
  const double v0 = rec.v, P0 = rec.P, s0 = rec.s;
  const double P1 = 1.001 * P0;
  // Inputs 2 and 5 are pressure and entropy, so the two points lie 0.1 % above and below P0 on one
  // isentrope. Calling the state routine directly bypasses the range warnings of State.
  SteamNBSState(false, isIce, 2, 4, 2, 5, P1, s0);
  if (ErrorState > 0) return kFailed;
  const double v1 = rec.v;
  const double P2 = 0.999 * P0;
  SteamNBSState(false, isIce, 2, 4, 2, 5, P2, s0);
  if (ErrorState > 0) return kFailed;
  const double v2 = rec.v;
  return -(v0 / P0) * (P1 - P2) / (v1 - v2);
}

double SteamNBS::Fugacity(const PropInfoItems& p) {
  KeepIndicators keep(*this);
  StateUnchecked(p);
  if (ErrorState > 0) return kFailed;
  if (Checking) return 1;
  const SteamStateRec& rec = LastSteamState;
  const double T = rec.T, h = rec.h, s = rec.s;
  PropertyConversionOn = true;
  // At 0.001 kPa steam is practically an ideal gas, so its fugacity equals its pressure. The Gibbs
  // energy difference from there at the same T gives f = P0 exp(dg/(RT)).
  const double P0 = FromSI(Qty::Pressure, 0.001);
  SteamNBSState(false, isIce, 2, 4, 1, 2, T, P0);
  if (ErrorState > 0) return kFailed;
  const double h0 = rec.h, s0 = rec.s;
  double R = FromSI(Qty::Entropy, 8.3144);
  if (!Molar()) R /= kM;
  double Ta = ToSI(Qty::Temperature, T);
  // ToSI gives kelvin, while English enthalpy and entropy are per degree Rankine.
  if (English()) Ta *= 1.8;
  return P0 * std::exp(((h - h0) / Ta - (s - s0)) / R);
}

// ---------------------------------------------------------------------------
// Transport properties and surface tension.

double SteamNBS::Viscosity(const PropInfoItems& p) {
  if (Checking) return kFailed;
  StateUnchecked(p);
  if (ErrorState > 0) return kFailed;
  const SteamStateRec& rec = LastSteamState;
  if (TwoPhase(rec.x)) {
    TwoPhaseError("Viscosity", rec.x, 144);
    return kFailed;
  }
  double TF = rec.T, vE = rec.v;
  // The correlation is fed in Fahrenheit and ft^3/lb whatever the user's units; Tr then goes back
  // through Celsius to kelvin.
  ConvertToEnglish(Negated(Qty::Temperature), TF, kM);
  ConvertToEnglish(Qty::SpecificVolume, vE, kM);
  const double rr = SteamViscosityReducedDensity(vE);
  const double Tr = ((TF - 32) / 1.8 + 273.15) / 647.27;
  const double mu0 = std::sqrt(Tr) / (1 + 0.978197 / Tr + 0.579829 / (Tr * Tr) -
                                      0.202354 / (Tr * Tr * Tr));
  double mu = mu0 * SteamViscosityResidual(rr, Tr) * 0.13322721249;
  ConvertFromEnglish(Negated(Qty::Viscosity), mu, kM);
  // Negative enthalpy marks ice, for which the fluid correlation has no data. The error is set,
  // yet the computed number is still returned.
  if (rec.h < 0) {
    SetPlaceholder(1, "Viscosity");
    SetError(kMsgDataNotForConditions);
  }
  return mu;
}

double SteamNBS::Conductivity(const PropInfoItems& p) {
  if (Checking) return kFailed;
  StateUnchecked(p);
  if (ErrorState > 0) return kFailed;
  const SteamStateRec& rec = LastSteamState;
  if (TwoPhase(rec.x)) {
    TwoPhaseError("Conductivity", rec.x, 0);
    return kFailed;
  }
  double TF = rec.T, vE = rec.v;
  ConvertToEnglish(Negated(Qty::Temperature), TF, kM);
  ConvertToEnglish(Qty::SpecificVolume, vE, kM);
  const double rr = SteamConductivityReducedDensity(vE);
  const double Tr = ((TF - 32) / 1.8 + 273.15) / 647.27;
  double lambda;
  // Enthalpy is about zero for liquid at the triple point and negative for ice, so its sign
  // selects the correlation.
  if (rec.h >= 0) {
    const double l0 = std::sqrt(Tr) / (1 + 6.978267 / Tr + 2.599096 / (Tr * Tr) -
                                       0.998254 / (Tr * Tr * Tr));
    lambda = l0 * SteamConductivityResidual(rr, Tr) * 0.285717155;
  } else {
    const double t = (TF - 32) / 1.8;
    // Ice uses a line in Celsius: at -10 the bracket is 1.017, so conductivity rises as ice gets
    // colder. Both branches must end in the English unit that the conversion below expects.
    lambda = (1 - 0.0017 * t) * 2.09 * 0.57779;
  }
  ConvertFromEnglish(Negated(Qty::Conductivity), lambda, kM);
  return lambda;
}

double SteamNBS::Prandtl(const PropInfoItems& p) {
  SetPlaceholder(1, "Prandtl");
  if (NIndVar != 2) {
    SetError(kMsgNeedsTwoInputs);
    return kFailed;
  }
  const double mu = Viscosity(p);
  if (ErrorState > 0) {
    // Viscosity may have put its own name in the message.
    SetPlaceholder(1, "Prandtl number");
    return kFailed;
  }
  double cp = SpecHeat(p);
  if (ErrorState > 0) return kFailed;
  double k = Conductivity(p);
  if (ErrorState > 0) return kFailed;
  const UnitInfoRec& ui = UnitInfo();
  // With energy in kJ, cp is in kJ while conductivity is in W, so k is divided by 1000 to make the
  // ratio dimensionless. A molar cp is likewise brought to mass basis.
  if (ui.Units == UnitType::SI && ui.EUnits == EnergyType::kJoule) k /= 1000;
  if (Molar()) cp /= kM;
  return mu * cp / k;
}

double SteamNBS::SurfaceTension(const PropInfoItems& p) {
  if (NIndVar != 1 || VarType[0] != 1) {
    SetPlaceholder(1, "SurfaceTension");
    SetError(kMsgOnlyTemperatureArg);
    return kFailed;
  }
  const double T = ToSI(Qty::Temperature, p[0]);
  // Out of range only warns; the value is still computed and returned. The third placeholder is
  // cleared so that no older text shows up in the message.
  if (T < 273.15 || T > 647.1) {
    SetPlaceholder(1, "273.15 K < T < 647.09 K");
    SetPlaceholder(2, FormatSignificant(T, 3) + " K");
    SetPlaceholder(3, "");
    if (FormatInfo().ShowWarnings) Warnings().AddWarning(LoadMessage(kMsgTemperatureRange));
  }
  return FromSI(Qty::SurfaceTension, SteamSurfaceTensionSI(T));
}

}  // namespace zor
