// Martin-Hou property classes: the constants of each refrigerant, the
// property operations of R11 that every member inherits, the transport
// correlations, and the installation of the classes with the factory.
#include <cmath>
#include <string>

#include "core/arith.h"
#include "core/errors.h"
#include "core/handles.h"
#include "core/model.h"
#include "core/numformat.h"
#include "core/options.h"
#include "core/substances.h"
#include "core/unitconv.h"
#include "properties/eos/martinhou.h"
#include "properties/framework/factory.h"
#include "properties/framework/propwarn.h"
#include "properties/framework/unit_basis.h"

namespace zor {

namespace {

// Returned when no answer can be given. Methods that chain calls test ErrorState instead of
// comparing against this value, because a call in checking mode also returns it with no error set.
constexpr double kFailed = -999.0;

// The bounds are strict: qualities of 0.001 and 0.999 pass as single phase, and so do values
// outside 0 to 1. Callers that accept such a state near the saturation line shift its pressure
// slightly before using it.
bool TwoPhase(double x) { return x > 0.001 && x < 0.999; }

// Both placeholders must be filled before SetError. A help of 0 leaves MessageHelpContext as it
// was, which is how Conductivity calls it.
void TwoPhaseError(const char* name, double x, int help) {
  SetPlaceholder(1, name);
  SetPlaceholder(2, FormatSignificant(x, 4));
  if (help > 0) MessageHelpContext = help;
  SetError(kMsgTwoPhaseUndetermined);
}

// T [R], P [psia] and v [ft3/lbm] from the user's units.
void EnglishTPv(double MW, double& T, double& P, double& v) {
  ConvertToEnglish(Qty::Temperature, T, MW);
  ConvertToEnglish(Qty::Pressure, P, MW);
  ConvertToEnglish(Qty::SpecificVolume, v, MW);
}

// T [K] and density [kg/m3] of the published state.
void SITRho(double MW, double& T, double& rho) {
  PropertyConversionOn = true;
  T = ToSI(Qty::Temperature, FreonResult[1]);
  // The record holds specific volume, so density is its reciprocal. In molar units that reciprocal
  // is an amount per volume and needs the molar mass: 0.05 kmol/m3 at MW 86.202 becomes 4.31
  // kg/m3.
  rho = ToSI(Qty::Density, 1 / FreonResult[6]);
  if (Molar()) rho *= MW;
}

// A constant the fluid's data do not hold: error 215 naming it, unless only
// checking or an error is already set.
double MissingData(const char* name, bool checking) {
  // The placeholder is set even when no error is raised, and an error already set keeps its code.
  SetPlaceholder(1, name);
  if (!checking && ErrorState <= 0) SetError(kMsgPropertyNotAvailable);
  return kFailed;
}

// Saves the call's indicators and inputs of an object and restores them on
// every way out.
struct KeepIndicators {
  // A reference, so the object must outlive the guard; the other members are copies taken at
  // construction. CallAt overwrites the indicators freely and relies on its callers holding one of
  // these.
  PropertyObject& o;
  int n;
  std::array<int, 3> vt;
  bool checking;
  explicit KeepIndicators(PropertyObject& obj)
      : o(obj), n(obj.NIndVar), vt(obj.VarType), checking(obj.Checking) {}
  ~KeepIndicators() {
    o.NIndVar = n;
    o.VarType = vt;
    o.Checking = checking;
  }
};

// Puts the published state back after the differencing calls have overwritten it. CVF and
// SoundSpeed depend on this: after SpecHeat returns they still read the state of the original
// inputs. FreonWork is not covered.
struct KeepResult {
  std::array<double, 13> r = FreonResult;
  ~KeepResult() { FreonResult = r; }
};

// Constants of the built-in classes.
enum class Kind { Plain, R404A, R407C, R410A, R507A };
struct ClassInfo {
  // Two separate numberings: substanceNo is the key FindClass searches, refNo selects the
  // coefficient set. Substance 22, for example, uses set 6.
  int substanceNo, refNo;
  double MW;
  bool blend;
  // dHf is per kmol, ek in kelvin and sigma in angstroms; the accessors convert them to the user's
  // units.
  double dHf, dipole, ek, sigma;
  // Range limits in kelvin, then the factor and exponent of the surface tension formula.
  double stMin, stMax, stC, stX;
  double tpMin, tpMax, ppMin, ppMax;
  // Plain builds an R11 object; the other kinds build an R404A_MH with the matching transport
  // coefficients.
  Kind kind;
};
// Marks a constant that is absent. The accessors test the sign and not this exact value, so a
// dipole of -99 counts as missing too, as does a heat of fusion of 0.
constexpr double N = -999;
// The values are positional, in the order of ClassInfo. The first row must stay the R11 row
// because the R11 constructor takes kClasses[0]. Limits written as a quotient by 1.8 are Rankine
// temperatures turned into kelvin, for example 647.9 / 1.8 = 359.9 K.
constexpr ClassInfo kClasses[] = {
    {15, 1, 137.38, false, 7900, 0.45, 363.6, 5.447, N, N, N, N, N, N, N, N, Kind::Plain},
    {16, 2, 120.91, false, N, 0.5, 297.2, 5.186, 173.1, 383.15, 0.0564527, 1.27005, N, N, N, N,
     Kind::Plain},
    {18, 3, 104.47, false, 0, 0.51, 204, 4.971, N, N, N, N, N, N, N, N, Kind::Plain},
    {20, 4, 88.01, false, 710, 0, 164.4, 4.543, 145.2, 223.15, 0.046313, 1.361, N, N, N, N,
     Kind::Plain},
    {21, 5, 86.476, false, 4120, 1.4, 284.7, 4.666, 123.15, 363.15, 0.061918, 1.2348, N, N, N, N,
     Kind::Plain},
    {22, 6, 170.94, false, 1510, 0.66, 323.3, 5.77, N, N, N, N, N, N, N, N, Kind::Plain},
    {23, 7, 99.31, false, N, -99, N, N, N, N, N, N, N, N, N, N, Kind::Plain},
    {24, 8, 111.64, false, N, -99, N, N, N, N, N, N, N, N, N, N, Kind::Plain},
    {19, 9, 102.03, false, N, 2.06, 299.36, 4.689, 170, 374.1, 0.06015, 1.2596, N, N, N, N,
     Kind::Plain},
    {3, 10, 17.031, false, 5660, 1.5, 558.3, 2.9, N, N, N, N, 360, 1260, N, N, Kind::Plain},
    {32, 15, 44.097, false, 3530, 0, 358.9, 0.47, 86, 369.8, 0.05326, 1.2453, N, N, N, N,
     Kind::Plain},
    {38, 20, 116.95, false, N, 2.01, 370.4, 5.493, N, N, N, N, N, N, N, 0, Kind::Plain},
    {44, 21, 86.202, true, N, -99, N, N, 220, 647.9 / 1.8, 0.063375424, 1.2533592, N, 684.67, 2,
     N, Kind::R407C},
    {45, 22, 72.584, true, N, -99, N, N, 200, 345, 0.066245056, 1.2483712, 359.67, 684.67, 2, 600,
     Kind::R410A},
    {46, 23, 97.6, true, N, -99, N, N, 200, 345, 0.048704521, 1.252844, N, N, N, N, Kind::R404A},
    {63, 24, 98.86, false, N, -99, N, N, 220, 619 / 1.8, 0.048523774, 1.251764, 369.67, 684.67, 2,
     700, Kind::R507A},
    {76, 25, 95.39, false, N, -99, N, N, 150, 516.86 / 1.8, 0.04927, 1.235, 339.67, 609.67, 2, 800,
     Kind::Plain},
    {108, 27, 114.0416, false, N, -99, N, N, 243, 377.8, 0.05983, 1.37, 419.67, 609.67, 2, 800,
     Kind::Plain},
    {111, 28, 414, false, N, -99, N, N, 298, 302, 0.0162, 1, 459.67, 972, 0.001, 900,
     Kind::Plain},
};

// Linear search by substance number; null when the table has no such row. The pointer refers to
// the static table and must not be freed.
const ClassInfo* FindClass(int substanceNo) {
  for (const ClassInfo& c : kClasses)
    if (c.substanceNo == substanceNo) return &c;
  return nullptr;
}

// Overwrites every constant the constructor set, including the coefficient pointer, so it can turn
// a freshly built R11 into another fluid. It sets neither SubstanceNo nor the blend transport
// coefficients; the factory does that.
void ApplyClass(R11& o, const ClassInfo& c) {
  o.RefNo = c.refNo;
  o.PropDataPtr = LoadFreonData(c.refNo);
  o.MW = c.MW;
  o.isBlend = c.blend;
  o.TSurTenMin = c.stMin;
  o.TSurTenMax = c.stMax;
  o.SurTenC = c.stC;
  o.SurTenX = c.stX;
  o.TPlotMin = c.tpMin;
  o.TPlotMax = c.tpMax;
  o.PPlotMin = c.ppMin;
  o.PPlotMax = c.ppMax;
  o.DipoleV = c.dipole;
  o.DELTAH_Fusion = c.dHf;
  o.ek = c.ek;
  o.sigmaLJ = c.sigma;
}

// AG and BG serve the viscosity: a quadratic in temperature plus first to sixth powers of density.
// AGC and BGC serve the conductivity: a line in temperature plus first to fourth powers of density
// divided by GrhoC. All five must come from the same set.
void SetBlendCorrelations(R404A_MH& o, Kind k) {
  switch (k) {
    case Kind::R407C:
      o.GrhoC = 512.7;
      o.AG = {-1.507, 0.04894, -9.305E-6};
      o.BG = {-0.003038, 0.0002927, -9.559E-7, 1.739E-9, -1.455E-12, 4.756E-16};
      o.AGC = {-9.628, 0.07638};
      o.BGC = {13.92, 13.04, -6.62, 1.992};
      break;
    case Kind::R410A:
      o.GrhoC = 551.9;
      o.AG = {-2.695, 0.0585, -0.00002129};
      o.BG = {0.009047, 0.00005784, 1.309E-7, -2.422E-10, 9.424E-14, 3.933E-17};
      o.AGC = {-8.872, 0.0741};
      o.BGC = {19.74, -2.755, 7.3, -0.3437};
      break;
    case Kind::R507A:
      o.GrhoC = 492.5;
      o.AG = {-2.53, 0.05626, -0.00002323};
      o.BG = {0.0005308, 0.0002234, -6.742E-7, 1.411E-9, -1.388E-12, 5.274E-16};
      o.AGC = {-8.656, 0.07383};
      o.BGC = {13.79, 7.435, -4.356, 1.535};
      break;
    // Covers R404A and also any kind without a case of its own.
    default:
      o.GrhoC = 488.5;
      o.AG = {0.9766, 0.03676, 2.938E-6};
      o.BG = {0.00226, 0.0001786, -4.202E-7, 8.489E-10, -8.67E-13, 3.566E-16};
      o.AGC = {-8.624, 0.0736};
      o.BGC = {15.74, 6.13, -3.139, 1.143};
      break;
  }
}

std::unique_ptr<PropertyObject> MakeObject(int n) { return MakeMartinHouObject(n); }

}  // namespace

// ---------------------------------------------------------------------------
// Construction.

R11::R11() {
  // Runs for R404A_MH as well, so a blend object holds the constants of R11 until ApplyClass
  // replaces them.
  ApplyClass(*this, kClasses[0]);
}

R404A_MH::R404A_MH() { SetBlendCorrelations(*this, Kind::R404A); }

// Sets the optional constants to their absent marks first, so that queries for them report missing
// data. The file then supplies the molar mass, the blend flag and the coefficients.
UserFluid::UserFluid(int substanceNo) {
  RefNo = substanceNo;
  PropDataPtr = nullptr;
  TPlotMin = TPlotMax = PPlotMin = -999;
  PPlotMax = 0;
  TSurTenMin = TSurTenMax = SurTenC = SurTenX = -999;
  DipoleV = ek = sigmaLJ = -999;
  DELTAH_Fusion = -999;
  std::string path;
  // The path stays empty when the number lies outside the substance table; the read is attempted
  // all the same.
  if (substanceNo > 0 && substanceNo <= SubstanceCount()) path = SubstanceTable()[substanceNo].FilePath;
  MW = 0;
  isBlend = false;
  ReadUserFluidFile(path, RefNo, MW, isBlend);
  // After a failed read the pointer stays null, and Select then refuses every state call with an
  // error.
  if (ErrorState <= 0) PropDataPtr = FreonCacheEntry(RefNo);
}

// A null result has two meanings: with no error set here the number is unknown, with an error set
// the coefficients are unavailable. The caller owns the returned object.
std::unique_ptr<PropertyObject> MakeMartinHouObject(int substanceNo) {
  // User fluids skip the class table. The object is returned even if its file could not be read,
  // so the caller has to look at ErrorState.
  if (substanceNo > kBuiltinSubstanceLast) {
    auto o = std::make_unique<UserFluid>(substanceNo);
    o->SubstanceNo = substanceNo;
    return o;
  }
  const ClassInfo* c = FindClass(substanceNo);
  if (!c) return nullptr;
  // Tested before an object is built, since ApplyClass would otherwise go on to load coefficients
  // that do not exist.
  if (!FreonDataAvailable(c->refNo)) {
    const std::string name = substanceNo <= SubstanceCount() ? SubstanceTable()[substanceNo].Name
                                                             : FreonFluidName(c->refNo);
    StoredMessageText = "The Martin-Hou coefficients of " + name +
                        " are not available: no public reference equation of state exists "
                        "for this fluid to derive them from.";
    SetError(kMsgStoredText);
    return nullptr;
  }
  std::unique_ptr<R11> o;
  if (c->kind == Kind::Plain) {
    o = std::make_unique<R11>();
  } else {
    // Held by its own type first because SetBlendCorrelations needs the blend members, which are
    // out of reach through the base pointer.
    auto b = std::make_unique<R404A_MH>();
    SetBlendCorrelations(*b, c->kind);
    o = std::move(b);
  }
  // Has to follow construction, as the constructor has just filled in the constants of R11.
  ApplyClass(*o, *c);
  o->SubstanceNo = substanceNo;
  return o;
}

void InstallMartinHouFluids() {
  // One registration per table row, so a new row needs no change here. All share one creator,
  // which picks the class from the number it is given.
  for (const ClassInfo& c : kClasses) RegisterPropertyClass(c.substanceNo, &MakeObject);
  RegisterUserFluidClass(&MakeObject);
  SetPropertyCacheInvalidator(&InvalidateFreonDataEntry);
}

// ---------------------------------------------------------------------------
// State access.

bool R11::Select() {
  // FreonQQ and the saturation functions work on the currently selected fluid, which the objects
  // share. A method that reads them must therefore come through here first, directly or by way of
  // StateCall.
  if (!PropDataPtr) {
    SetPlaceholder(1, "Martin-Hou coefficient");
    SetError(kMsgPropertyNotAvailable);
    return false;
  }
  SelectFreonFluid(RefNo, PropDataPtr);
  return true;
}

// Leaves its answer in the shared FreonResult record. Only the first two inputs are passed on; the
// third is ignored. If selection fails the record is untouched and ErrorState tells the caller.
void R11::StateCall(int wanted, const PropInfoItems& p, bool checking) {
  if (!Select()) return;
  FreonState(SubstanceNo, checking, isBlend, MW, PPlotMax, NIndVar, wanted, VarType[0],
             VarType[1], p[0], p[1]);
}

// The code is both the wanted quantity and its index in FreonResult: 1 temperature, 2 pressure, 3
// enthalpy, 4 internal energy, 5 entropy, 6 volume, 7 quality.
double R11::DirectState(int code, const PropInfoItems& p) {
  StateCall(code, p, Checking);
  // After a failure the record still holds an earlier state; it is never
  // passed off as the answer.
  if (ErrorState > 0 || Checking) return kFailed;
  return FreonResult[code];
}

// Runs a property method as if the user had called it with two inputs. It changes NIndVar and
// VarType without restoring them, and the record afterwards describes this new state, which
// StepInT and SpecHeat_v use to read the quality.
double R11::CallAt(double (R11::*op)(const PropInfoItems&), int c1, double v1, int c2,
                   double v2) {
  NIndVar = 2;
  VarType = {c1, c2, 0};
  return (this->*op)(PropInfoItems{v1, v2, 0});
}

// Evaluates op at T0 and one step of 0.001 below, at constant pressure. If the quality value
// differs between the two, the step has changed phase, and f1 is taken 0.001 above instead. True
// means the lower point was used; the caller needs this for the sign of its difference.
bool R11::StepInT(double (R11::*op)(const PropInfoItems&), double T0, double P0, double& f0,
                  double& f1) {
  f0 = CallAt(op, 1, T0, 2, P0);
  const double x0 = FreonResult[7];
  f1 = CallAt(op, 1, T0 - 0.001, 2, P0);
  if (x0 == FreonResult[7]) return true;
  f1 = CallAt(op, 1, T0 + 0.001, 2, P0);
  return false;
}

void R11::NeutralStateUnchecked(const PropInfoItems& p) {
  const bool keepChecking = Checking;
  // Checking is lifted so that the state is computed even on a checking call; the callers test the
  // flag again afterwards.
  Checking = false;
  StateCall(NeutralWanted(), p, false);
  Checking = keepChecking;
}

// ---------------------------------------------------------------------------
// Constants.

double R11::isIdealGas(const PropInfoItems&) { return 0; }
double R11::MolarMass(const PropInfoItems&) { return MW; }

double R11::CriticalConstant(int q, Qty quantity) {
  if (!Select()) return kFailed;
  // The coefficient record is in English units, hence the conversion to the user's units on the
  // way out.
  double v = PropDataPtr->QQ[q];
  ConvertFromEnglish(quantity, v, MW);
  return v;
}
double R11::Tcrit(const PropInfoItems&) { return CriticalConstant(MHQ::Tc, Qty::Temperature); }
double R11::Pcrit(const PropInfoItems&) { return CriticalConstant(MHQ::Pc, Qty::Pressure); }
double R11::vcrit(const PropInfoItems&) { return CriticalConstant(MHQ::vc, Qty::SpecificVolume); }
double R11::Ttriple(const PropInfoItems&) {
  if (!Select()) return kFailed;
  double v = PropDataPtr->QQ[MHQ::Tt];
  if (v < 0) {
    // No triple point in the fluid's data: reported, not answered as -999 R.
    SetPlaceholder(1, "Triple point");
    SetError(kMsgPropertyNotAvailable);
    return kFailed;
  }
  ConvertFromEnglish(Qty::Temperature, v, MW);
  return v;
}

double R11::diPoleF(const PropInfoItems&) {
  if (DipoleV >= 0) return DipoleV;
  SetPlaceholder(1, "Dipole");
  // Drops an earlier error so that this one is reported, unlike MissingData, which keeps it.
  ErrorState = 0;
  SetError(kMsgPropertyNotAvailable);
  return kFailed;
}

double R11::enthalpyoffusion(const PropInfoItems&) {
  if (DELTAH_Fusion > 0) {
    PropertyConversionOn = true;
    double h = FromSI(Qty::Enthalpy, DELTAH_Fusion);
    // The stored value is per kmol, so mass units need the division: for R11, 7900 / 137.38 = 57.5
    // before any other unit factor.
    if (!Molar()) h /= MW;
    return h;
  }
  return MissingData("Enthalpy_Fusion", Checking);
}

double R11::LJ_ek(const PropInfoItems&) {
  // Kelvin to Rankine in English units: 363.6 becomes 654.48.
  if (ek >= 0) return English() ? ek * 1.8 : ek;
  return MissingData("Lennard Jones potentials", Checking);
}

double R11::LJ_sigma(const PropInfoItems&) {
  // Angstroms to metres, then to feet in English units: 5.447 gives 5.447e-10 m or 1.787e-9 ft.
  if (sigmaLJ >= 0) return English() ? sigmaLJ * 1e-10 / 0.3048 : sigmaLJ * 1e-10;
  return MissingData("Lennard Jones potentials", Checking);
}

double R11::aCentricFactor(const PropInfoItems&) {
  if (!Select()) return kFailed;
  const double Tc = FreonQQ[MHQ::Tc], Pc = FreonQQ[MHQ::Pc];
  // Only a pressure ratio enters, so no unit conversion is needed. A saturation pressure of one
  // tenth of the critical pressure at 0.7 Tc gives 0; one twentieth gives 0.301.
  return -1 - DecimalLog(FreonVaporPressure(0.7 * Tc) / Pc);
}

// ---------------------------------------------------------------------------
// State properties.

double R11::Temperature(const PropInfoItems& p) { return DirectState(1, p); }
double R11::Pressure(const PropInfoItems& p) { return DirectState(2, p); }
double R11::Enthalpy(const PropInfoItems& p) { return DirectState(3, p); }
double R11::IntEnergy(const PropInfoItems& p) { return DirectState(4, p); }
double R11::Entropy(const PropInfoItems& p) { return DirectState(5, p); }
double R11::Volume(const PropInfoItems& p) { return DirectState(6, p); }
double R11::Quality(const PropInfoItems& p) { return DirectState(7, p); }

double R11::Phase(const PropInfoItems& p) {
  // The answer is the index of a phase word, so a failed or checking call returns the index of
  // "undefined" and not kFailed.
  const double undefined = FreonPhaseWordIndex("undefined");
  if (Checking) return undefined;
  KeepIndicators keep(*this);
  StateCall(NeutralWanted(), p, Checking);
  if (ErrorState > 0) return undefined;
  return FreonResult[12];
}

// ---------------------------------------------------------------------------
// Saturation.

double R11::SaturationAt(const PropInfoItems& p, int given, int wanted, const char* name,
                         const char* givenName, int blendError) {
  if (!Select()) return kFailed;
  // Exactly one input of the expected kind is accepted: 1 for temperature, 2 for pressure.
  if (NIndVar != 1 || VarType[0] != given) {
    SetPlaceholder(1, name);
    SetPlaceholder(2, givenName);
    ErrorState = 0;
    SetError(kMsgOnlyOneParameter);
    return kFailed;
  }
  // A blend boils over a range, with different bubble and dew conditions, so one saturation value
  // would be ambiguous.
  if (isBlend) {
    ErrorState = 0;
    SetError(blendError);
    return kFailed;
  }
  NIndVar = 2;
  VarType[1] = 7;
  // A quality of 0.5 is supplied as the second input to place the state inside the dome. For a
  // pure fluid any quality between 0 and 1 gives the same saturation temperature or pressure.
  StateCall(wanted, PropInfoItems{p[0], 0.5, 0}, Checking);
  NIndVar = 1;
  if (ErrorState > 0 || Checking) return kFailed;
  return FreonResult[wanted];
}

double R11::T_sat(const PropInfoItems& p) {
  return SaturationAt(p, 2, 1, "T_sat", "pressure", kMsgBlendSaturationTemperature);
}
double R11::P_sat(const PropInfoItems& p) {
  return SaturationAt(p, 1, 2, "P_sat", "temperature", kMsgBlendSaturationPressure);
}

double R11::NormalBoilingPt(const PropInfoItems&) {
  // Imitates a call with pressure as the single input, since T_sat rejects anything else. The
  // count returns to 0 at the end because this property takes no inputs.
  NIndVar = 1;
  VarType[0] = 2;
  // One standard atmosphere in psia, converted next because T_sat expects the user's units.
  double P = 14.697;
  ConvertFromEnglish(Qty::Pressure, P, MW);
  double T = T_sat(PropInfoItems{P, 0, 0});
  if (ErrorState > 0) T = kFailed;
  NIndVar = 0;
  return T;
}

double R11::Enthalpy_vaporization(const PropInfoItems& p) {
  if (NIndVar != 1 || (VarType[0] != 1 && VarType[0] != 2)) {
    SetPlaceholder(1, "Enthalpy_vaporization");
    SetPlaceholder(2, SubstanceNo >= 0 && SubstanceNo <= SubstanceCount()
                          ? SubstanceTable()[SubstanceNo].Name
                          : FreonFluidName(RefNo));
    ErrorState = 0;
    SetError(kMsgInputTOrP);
    return kFailed;
  }
  const bool keep = Checking;
  // Both states must really be computed, so checking is off until the two enthalpies have been
  // read.
  Checking = false;
  NIndVar = 2;
  VarType[1] = 7;
  StateCall(3, PropInfoItems{p[0], 0.0, 0}, false);
  const double hf = FreonResult[3];
  StateCall(3, PropInfoItems{p[0], 1.0, 0}, false);
  const double hg = FreonResult[3];
  NIndVar = 1;
  Checking = keep;
  // Tested after the indicators are restored, so that a failure in either call still leaves the
  // object as it was found.
  if (ErrorState > 0) return kFailed;
  return hg - hf;
}

// ---------------------------------------------------------------------------
// Heat capacities, speed of sound.

double R11::SpecHeat(const PropInfoItems& p) {
  FormatInfoRec& fi = FormatInfo();
  const bool keepWarnings = fi.ShowWarnings;
  double cp = kFailed;
  // Checking is passed as false so that the record is filled for CVF and SoundSpeed too.
  StateCall(NeutralWanted(), p, false);
  if (ErrorState > 0) return kFailed;
  const double x = FreonResult[7];
  if (TwoPhase(x)) {
    TwoPhaseError("SpecHeat", x, 139);
    return kFailed;
  }
  KeepResult keepResult;
  const double T0 = FreonResult[1];
  double P0 = FreonResult[2];
  // At saturated liquid the pressure is raised by 0.01 percent, from 100 to 100.01 for example, to
  // keep the steps on the liquid side. Warnings are silenced for this shifted state and switched
  // back before returning. Saturated vapour is lowered by the same fraction below.
  if (x >= 0 && x <= 0.01) {
    P0 *= 1.0001;
    fi.ShowWarnings = false;
  }
  if (x >= 0.999 && x <= 1) P0 *= 0.9999;
  if (!Checking && ErrorState <= 0) {
    KeepIndicators keep(*this);
    double h1 = 0, h = 0;
    // The slope of enthalpy at constant pressure. h1 belongs to T0 and h to the neighbour: 200.001
    // and 200.000 with the neighbour below give 1.0. The difference is reversed when the neighbour
    // lies above.
    if (StepInT(&R11::Enthalpy, T0, P0, h1, h)) cp = (h1 - h) / 0.001;
    else cp = (h - h1) / 0.001;
    if (ErrorState > 0) cp = kFailed;
  }
  fi.ShowWarnings = keepWarnings;
  return cp;
}

// Ignores its argument and starts from the state already in FreonResult, so a state call must come
// first; CVF and SoundSpeed run SpecHeat for that.
double R11::SpecHeat_v(const PropInfoItems&) {
  KeepResult keepResult;
  double cv = kFailed;
  const double T0 = FreonResult[1];
  if (!Checking && ErrorState <= 0) {
    KeepIndicators keep(*this);
    const double u0 = FreonResult[4];
    double x0 = FreonResult[7];
    // Saturated and subcooled liquid are both mapped to -100, so that they compare as the same
    // phase below.
    if (x0 < 1e-6) x0 = -100;
    const double v0 = FreonResult[6];
    const bool onLine = std::fabs(x0) < 0.001;
    const int c2 = onLine ? 7 : 6;
    const double v2 = onLine ? 0.0 : v0;
    const double u1 = CallAt(&R11::IntEnergy, 1, T0 - 0.01, c2, v2);
    double x1 = FreonResult[7];
    if (x1 < 1e-6) x1 = -100;
    // An unchanged phase allows the step below T0; otherwise the slope is taken on the upper side.
    if (x0 == x1) {
      cv = (u0 - u1) / 0.01;
    } else {
      const double u2 = CallAt(&R11::IntEnergy, 1, T0 + 0.01, c2, v2);
      cv = (u2 - u0) / 0.01;
    }
    if (ErrorState > 0) cv = kFailed;
  }
  return cv;
}

double R11::CVF(const PropInfoItems& p) {
  // Called for its effects: it computes the state and rejects two-phase inputs. The value itself
  // is not used.
  SpecHeat(p);
  // Replaces the name left by SpecHeat, so that a message refers to this property.
  SetPlaceholder(1, "Cv");
  if (ErrorState > 0) return kFailed;
  KeepIndicators keep(*this);
  return SpecHeat_v(p);
}

double R11::SoundSpeed(const PropInfoItems& p) {
  const double cp = SpecHeat(p);
  SetPlaceholder(1, "SoundSpeed");
  if (ErrorState > 0) return kFailed;
  KeepIndicators keep(*this);
  const double cv = SpecHeat_v(p);
  if (ErrorState > 0) return kFailed;
  double T = FreonResult[1], P = FreonResult[2], v = FreonResult[6];
  EnglishTPv(MW, T, P, v);
  (void)P;
  // The square of the speed is -v^2 (dP/dv at constant T) cp/cv. The slope is negative, which
  // makes the product positive. The factors 144 in2/ft2 and 32.17 lbm ft/(lbf s2) turn psia
  // ft3/lbm into ft2/s2; cp/cv is a ratio and needs no conversion.
  const double c2 = FreonPressureDv(T, v) * (-v * v * cp / cv) * 144 * 32.17;
  // A negative quality marks a subcooled state, which is answered with an error and not a number.
  if (c2 > 0 && FreonResult[7] >= 0 && FreonWork.x >= 0) {
    double c = std::sqrt(c2);
    ConvertFromEnglish(Qty::Velocity, c, MW);
    return c;
  }
  SetError(kMsgSubcooledSoundSpeed);
  return kFailed;
}

// ---------------------------------------------------------------------------
// Expansion, compressibility, fugacity.

double R11::VolExpCoef(const PropInfoItems& p) {
  NeutralStateUnchecked(p);
  if (ErrorState > 0) return kFailed;
  KeepResult keepResult;
  const double x = FreonResult[7];
  if (TwoPhase(x)) {
    TwoPhaseError("VolExpCoef", x, 347);
    return kFailed;
  }
  const double T0 = FreonResult[1];
  double P0 = FreonResult[2];
  // Moves a saturated state one percent into the neighbouring single phase: up for liquid, down
  // for vapour in the next line.
  if (x >= 0 && x <= 0.001) P0 *= 1.01;
  if (x >= 0.99 && x <= 1) P0 *= 0.99;
  double beta = kFailed;
  if (!Checking && ErrorState <= 0) {
    KeepIndicators keep(*this);
    double v1 = 0, v = 0;
    const bool below = StepInT(&R11::Volume, T0, P0, v1, v);
    const double rho1 = 1 / v1, rho = 1 / v;
    // Expansion is -(1/rho) drho/dT. With 1000 at T0 and 1000.002 at 0.001 below, the result is
    // 0.002; the other branch has the opposite sign because its neighbour is warmer.
    if (below) beta = -(1 / rho1) * (rho1 - rho) / 0.001;
    else beta = (1 / rho1) * (rho1 - rho) / 0.001;
    if (ErrorState > 0) beta = kFailed;
  }
  return beta;
}

double R11::Compressibility(const PropInfoItems& p) {
  NeutralStateUnchecked(p);
  if (ErrorState > 0) return kFailed;
  const double x = FreonResult[7];
  if (TwoPhase(x)) {
    TwoPhaseError("CompressibilityFactor", x, 619);
    return kFailed;
  }
  double T = FreonResult[1], P = FreonResult[2], v = FreonResult[6];
  EnglishTPv(MW, T, P, v);
  // The gas constant 10.72881 psia ft3/(lbmol R) is divided by MW because v is per pound: 0.0781
  // for R11.
  return P * v / ((10.72881 / MW) * T);
}

double R11::Fugacity(const PropInfoItems& p) {
  KeepIndicators keep(*this);
  NeutralStateUnchecked(p);
  if (Checking) return 1;
  if (ErrorState > 0) return kFailed;
  const int wanted = NeutralWanted();
  const double T = FreonResult[1], h = FreonResult[3], s = FreonResult[5];
  // The reference state is at the same temperature and 1 psia, low enough to be treated as an
  // ideal gas whose fugacity equals its pressure.
  double P0 = 1;
  ConvertFromEnglish(Qty::Pressure, P0, MW);
  VarType = {1, 2, 0};
  NIndVar = 2;
  StateCall(wanted == 3 ? 4 : wanted, PropInfoItems{T, P0, 0}, false);
  if (ErrorState > 0) return kFailed;
  const double h0 = FreonResult[3], s0 = FreonResult[5];
  double R = 1.9858 / MW;
  ConvertFromEnglish(Qty::Entropy, R, MW);
  // The exponent needs absolute temperature, while the user's scale may be Celsius: 25 C goes to
  // 536.67 R and then 298.15 K.
  double Tabs = T;
  ConvertToEnglish(Qty::Temperature, Tabs, MW);
  if (!English()) Tabs /= 1.8;
  // From the Gibbs energy difference, RT ln(f/P0) = (h - h0) - T(s - s0). For an ideal gas at ten
  // times P0, h equals h0 and s is lower by R ln 10, so the result is 10 P0.
  return P0 * std::exp(((h - h0) / Tabs - (s - s0)) / R);
}

// ---------------------------------------------------------------------------
// Transport.

namespace {

void RangeText(double lo, double hi, double T) {
  SetPlaceholder(1, FormatSignificant(lo, 3) + " < T [K] < " + FormatSignificant(hi, 3));
  SetPlaceholder(2, FormatSignificant(T, 3) + " K");
  // Emptied so that text from an earlier message cannot appear in this one.
  SetPlaceholder(3, "");
}

// One coefficient selects both correlations: the whole part is the dilute-gas form, the first
// decimal the liquid form. A value of 2.1 gives 2 here and 1 in LiquidForm. Rounding absorbs the
// binary error in such fractions.
int DiluteForm(double c) { return static_cast<int>(std::nearbyint(c)); }
int LiquidForm(double c) { return static_cast<int>(std::nearbyint(10 * (c - std::trunc(c)))); }

// Dilute-gas correlation of coefficients c (viscosity or conductivity, named
// `name`), the result scaled by `scale`: error 215 without coefficients, a
// warning outside their range; 1 after an error.
double DiluteGas(const VCArray& c, const char* name, double scale, double T, int help) {
  // A negative lower limit means the fluid has no coefficients. Outside the limits the formula is
  // still evaluated with a warning, whereas the liquid correlations refuse.
  if (c[1] < 0) {
    SetPlaceholder(1, name);
    MessageHelpContext = help;
    SetError(kMsgPropertyNotAvailable);
  } else if (T < c[1] || T > c[2]) {
    MessageHelpContext = help;
    RangeText(c[1], c[2], T);
    AddPropertyWarning(LoadMessage(kMsgTemperatureRange));
  }
  if (ErrorState > 0) return 1;
  switch (DiluteForm(c[0])) {
    case 1: return SafeSqrt(T) * scale / (c[3] + c[4] / T + c[5] / (T * T));
    case 2: return (c[3] + c[4] * T + c[5] * T * T + c[6] * T * T * T) * scale;
    case 3: {
      // This form is fitted in Celsius; the limits above remain in kelvin.
      const double t = T - 273.15;
      return (c[3] + c[4] * t + c[5] * t * t + c[6] * t * t * t) * scale;
    }
    default: return 1;
  }
}

// A liquid correlation of coefficients c not usable at T: error 215 without
// coefficients, 137 outside their range; returns 1.
double LiquidFault(const VCArray& c, const char* name, double T, int help) {
  MessageHelpContext = help;
  if (c[7] < 0) {
    SetPlaceholder(1, name);
    SetError(kMsgPropertyNotAvailable);
  } else {
    RangeText(c[7], c[8], T);
    SetError(kMsgTemperatureRange);
  }
  // The 1 is only a filler; Viscosity and Conductivity see ErrorState and return kFailed.
  return 1;
}

}  // namespace

bool R11::SinglePhaseState(const PropInfoItems& p, const char* name, int help, double& x) {
  if (!Select()) return false;
  // A checking call ends with false and no error, so false alone does not mean failure.
  if (Checking) return false;
  StateCall(NeutralWanted(), p, Checking);
  if (ErrorState > 0) return false;
  x = FreonResult[7];
  if (TwoPhase(x)) {
    TwoPhaseError(name, x, help);
    return false;
  }
  return true;
}

bool R11::TransportState(double x, int depVar, double& T, double& P, double& v, double& Psat) {
  T = FreonResult[1];
  P = FreonResult[2];
  v = FreonResult[6];
  // Moves a saturated state off the line, in the user's pressure units, so that the later
  // comparison with Psat falls on the intended side.
  if (x <= 0.001) P += 0.001;
  if (x >= 0.999) P -= 0.001;
  EnglishTPv(MW, T, P, v);
  {
    KeepIndicators keep(*this);
    FreonState(SubstanceNo, false, isBlend, MW, PPlotMax, 2, depVar, 1, 2, T, P);
  }
  // At or above the critical temperature there is no saturation pressure; -1 tells the callers to
  // use the gas branch.
  Psat = T < FreonQQ[MHQ::Tc] ? FreonVaporPressure(T) : -1;
  // Between dew and bubble pressure a blend is a mixture of phases: with 170 and 200, a pressure
  // of 180 is refused.
  if (isBlend && P < Psat && P > FreonDewPressure(T)) {
    MessageHelpContext = HelpContext;
    SetError(kMsgTransportTwoPhase);
    return false;
  }
  return true;
}

double R11::DiluteGasViscosity(double T) {
  return DiluteGas(PropDataPtr->VisCoef, "Viscosity", 1e-12, T, HelpContext);
}

double R11::DiluteGasConductivity(double T) {
  return DiluteGas(PropDataPtr->ConCoef, "Conductivity", 1, T, HelpContext);
}

double R11::LiquidViscosity(double T) {
  const VCArray& c = PropDataPtr->VisCoef;
  if (c[7] >= 0 && c[7] <= T && T <= c[8]) {
    // The coefficients of this set take Celsius. The shift comes after the range test, whose
    // limits are in kelvin.
    if (RefNo == 25) T -= 273.15;
    // The three forms are a power of ten, a natural exponential and a cubic; the factors bring
    // them to one common unit.
    switch (LiquidForm(c[0])) {
      case 1: return Power(10, c[9] + c[10] / T + c[11] * T + c[12] * T * T) * 0.001;
      case 2: return std::exp(c[9] + c[10] * SafeLn(T) + c[11] / T);
      default: return (c[9] + c[10] * T + c[11] * T * T + c[12] * T * T * T) * 1e-6;
    }
  }
  return LiquidFault(c, "Viscosity", T, HelpContext);
}

double R11::LiquidConductivity(double T) {
  const VCArray& c = PropDataPtr->ConCoef;
  if (c[7] >= 0 && c[7] <= T && T <= c[8]) {
    if (RefNo == 25) T -= 273.15;
    return c[9] + c[10] * T + c[11] * T * T + c[12] * T * T * T;
  }
  return LiquidFault(c, "Conductivity", T, HelpContext);
}

double R11::Viscosity(const PropInfoItems& p) {
  double x = 0;
  if (!SinglePhaseState(p, "Viscosity", 144, x)) return kFailed;
  double T = 0, P = 0, v = 0, Psat = 0;
  if (!TransportState(x, 9, T, P, v, Psat)) return kFailed;
  const double Tc = FreonQQ[MHQ::Tc], Pc = FreonQQ[MHQ::Pc], vc = FreonQQ[MHQ::vc];
  double mu;
  // Below saturation pressure or without one, the dilute-gas value is corrected for density;
  // otherwise the liquid correlation applies. A pressure equal to Psat counts as liquid here but
  // as gas in Conductivity.
  if (Psat > P || Psat < 0) {
    // Scaled by 1e7 while the density terms are added, and divided back at the end of this branch
    // only.
    mu = DiluteGasViscosity(T / 1.8) * 1e7;
    const double rr = vc / v;
    const double xi = Power(Tc / 1.8, 1.0 / 6.0) / (SafeSqrt(MW) * Power(Pc / 14.697, 2.0 / 3.0));
    // The form for nonpolar fluids. A missing dipole is stored as a negative number and therefore
    // lands here too.
    if (DipoleV < 0.1) {
      const double S = 1.023 + 0.23364 * rr + 0.58533 * rr * rr - 0.40758 * rr * rr * rr +
                       0.093324 * rr * rr * rr * rr;
      mu += (S * S * S * S - 1) / xi;
    } else if (rr <= 0.1) {
      mu += 1.656 * Power(rr, 1.111) / xi;
    } else if (rr <= 0.9) {
      mu += 0.0607 * Power(9.045 * rr + 0.63, 1.739) / xi;
    } else {
      double r = rr;
      if (rr > 2.6) {
        // Beyond a reduced density of 2.6 the correction is held at its value there and a warning
        // is added, so a result is still returned.
        r = 2.6;
        SetPlaceholder(1, "reduced density < 2.6");
        if (HelpContext > 0) MessageHelpContext = HelpContext;
        SetPlaceholder(3, "");
        AddPropertyWarning(LoadMessage(kMsgPressureRange));
      }
      // Since 2.2 cubed is 10.648, D starts from almost zero and the curve has no jump at 2.2. At
      // 2.6 it reaches 0.023.
      const double D = r <= 2.2 ? 0.0 : 4.75e-4 * (r * r * r - 10.65) * (r * r * r - 10.65);
      mu += Power(10, 4 - Power(10, 0.6439 - 0.1005 * r - D)) / xi;
    }
    mu /= 1e7;
  } else {
    mu = LiquidViscosity(T / 1.8);
  }
  if (ErrorState > 0) return kFailed;
  ConvertFromEnglish(Qty::Viscosity, mu, MW);
  return mu;
}

double R11::Conductivity(const PropInfoItems& p) {
  double x = 0;
  if (!SinglePhaseState(p, "Conductivity", 0, x)) return kFailed;
  double T = 0, P = 0, v = 0, Psat = 0;
  if (!TransportState(x, 10, T, P, v, Psat)) return kFailed;
  const double Tc = FreonQQ[MHQ::Tc], Pc = FreonQQ[MHQ::Pc], vc = FreonQQ[MHQ::vc];
  const double R = FreonQQ[MHQ::R];
  double k;
  if (Psat >= P || Psat < 0) {
    const double k0 = DiluteGasConductivity(T / 1.8);
    const double rr = vc / v;
    // All four values come from the same English-unit record, so the ratio has no units.
    const double Zc = Pc * vc / (R * Tc);
    const double G = SafeSqrt(MW) * Power(Tc / 1.8, 1.0 / 6.0) * Power(Zc, 5) /
                     Power(Pc / 14.697, 2.0 / 3.0);
    // The bands nearly meet: at 0.5 both formulas add about 1.80e-5 / G. Above 2.8 the method
    // stops with an error instead of holding the limit as Viscosity does.
    if (rr <= 0.5) {
      k = k0 + 0.000058576 * (std::exp(0.535 * rr) - 1) / G;
    } else if (rr <= 2.0) {
      k = k0 + 0.0000548104 * (std::exp(0.67 * rr) - 1.069) / G;
    } else if (rr <= 2.8) {
      k = k0 + 0.0000124515840 * (std::exp(1.155 * rr) + 2.016) / G;
    } else {
      MessageHelpContext = HelpContext;
      SetError(kMsgConductivityPressureRange);
      return kFailed;
    }
  } else {
    k = LiquidConductivity(T / 1.8);
  }
  if (ErrorState > 0) return kFailed;
  ConvertFromEnglish(Qty::Conductivity, k, MW);
  return k;
}

double R404A_MH::Viscosity(const PropInfoItems& p) {
  double x = 0;
  if (!SinglePhaseState(p, "Viscosity", 144, x)) return kFailed;
  double T = 0, rho = 0;
  SITRho(MW, T, rho);
  // A single polynomial serves liquid and vapour, so no comparison with a saturation pressure is
  // needed. r carries the running power of density, starting with the first power at BG[0].
  double sum = AG[0] + AG[1] * T + AG[2] * T * T, r = 1;
  for (int i = 0; i < 6; ++i) {
    r *= rho;
    sum += BG[i] * r;
  }
  return FromSI(Qty::Viscosity, sum / 1e6);
}

double R404A_MH::Conductivity(const PropInfoItems& p) {
  double x = 0;
  if (!SinglePhaseState(p, "Conductivity", 144, x)) return kFailed;
  double T = 0, rho = 0;
  SITRho(MW, T, rho);
  // The conductivity powers use density relative to GrhoC, unlike the viscosity, which uses
  // density itself.
  const double rr = rho / GrhoC;
  double sum = AGC[0] + AGC[1] * T, r = 1;
  for (int i = 0; i < 4; ++i) {
    r *= rr;
    sum += BGC[i] * r;
  }
  return FromSI(Qty::Conductivity, sum / 1000);
}

double R11::Prandtl(const PropInfoItems& p) {
  if (Checking) return kFailed;
  if (NIndVar != 2) {
    SetError(kMsgNeedsTwoInputs);
    return kFailed;
  }
  const double mu = Viscosity(p);
  if (ErrorState > 0) {
    // Viscosity may have left its own name in the placeholder; the message should name the
    // property that was asked for.
    SetPlaceholder(1, "Prandtl number");
    return kFailed;
  }
  double cp = SpecHeat(p);
  if (ErrorState > 0) return kFailed;
  double k = Conductivity(p);
  if (ErrorState > 0) return kFailed;
  // With cp in kJ and k in W the energy units differ by 1000. Viscosity 2e-4, cp 1 and k 0.08 give
  // 2.5 only after k becomes 0.00008.
  if (UnitInfo().Units == UnitType::SI && UnitInfo().EUnits == EnergyType::kJoule) k /= 1000;
  // Viscosity and conductivity contain no amount of substance, so a molar cp has to be brought to
  // a mass basis.
  if (Molar()) cp /= MW;
  return mu * cp / k;
}

double R11::SurfaceTension(const PropInfoItems& p) {
  if (TSurTenMin < 0) {
    SetPlaceholder(1, "Surface tension");
    MessageHelpContext = HelpContext;
    SetError(kMsgPropertyNotAvailable);
    return kFailed;
  }
  if (NIndVar != 1 || VarType[0] != 1) {
    SetPlaceholder(1, "SurfaceTension");
    MessageHelpContext = HelpContext;
    SetError(kMsgOnlyTemperatureArg);
    return kFailed;
  }
  if (!Select()) return kFailed;
  PropertyConversionOn = true;
  const double T = ToSI(Qty::Temperature, p[0]);
  // Leaving the fitted range only adds a warning; the formula is still evaluated.
  if (T < TSurTenMin || T > TSurTenMax) {
    SetPlaceholder(1, FormatSignificant(TSurTenMin, 3) + " K < T < " + FormatSignificant(TSurTenMax, 3) + " K");
    SetPlaceholder(2, FormatSignificant(T, 3) + " K");
    SetPlaceholder(3, "");
    MessageHelpContext = HelpContext;
    AddPropertyWarning(LoadMessage(kMsgTemperatureRange));
  }
  // Tension falls to zero as T approaches Tc, which is stored in Rankine and so divided by 1.8.
  // With T/Tc = 0.75, an exponent of 1.25 and a factor of 0.06 the result is 0.0106. Select must
  // have run before FreonQQ is read.
  const double sigma = SurTenC * Power(1 - T / (FreonQQ[MHQ::Tc] / 1.8), SurTenX);
  return FromSI(Qty::SurfaceTension, sigma);
}

}  // namespace zor
