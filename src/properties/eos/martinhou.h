// The Martin-Hou refrigerant family: R11 and its subclasses, the zeotropic
// blends and the fluids users describe in .MHE files.
//
// Every property comes from five correlations of one fluid, all in English
// engineering units (R, psia, ft^3/lb, lb/ft^3, Btu/lb, Btu/lb-R): the
// Martin-Hou equation of state P(T, v) with an exponential sixth term, a
// vapour-pressure correlation (three forms), a saturated-liquid density
// correlation, the ideal-gas cv0 polynomial and the Clapeyron equation. The
// liquid is taken as incompressible at the saturated-liquid density.
//
// A fluid's coefficients live in one FreonPropDataRec, made on first use and
// shared through FreonDataCache; the closed-form functions read the current
// set from FreonQQ / FreonFluidIndex, which every caller fills first.
#pragma once
#include <array>
#include <memory>
#include <string>

#include "core/property_object.h"
#include "core/unitconv.h"

namespace zor {

// ---------------------------------------------------------------------------
// Coefficient records.

using QQArray = std::array<double, 66>;
using VCArray = std::array<double, 16>;

struct FreonPropDataRec {
  QQArray QQ{};
  VCArray VisCoef{};
  VCArray ConCoef{};
};
using FreonPropDataRecPtr = FreonPropDataRec*;

// Index map of QQ used by name in the code.
namespace MHQ {
inline constexpr int R = 14, b = 15, A2 = 16, k = 31, alpha = 32, cprime = 33;
inline constexpr int c0 = 34, X = 39, Y = 40, Pc = 41, Tc = 42, vc = 43, Tt = 44, G = 45;
inline constexpr int W1 = 48, y0 = 56, H0 = 57;
}  // namespace MHQ

inline constexpr int kFreonCacheSize = 1000;
inline constexpr int kFreonBuiltinCount = 28;

// Records by fluid index (1..28) or user substance number (151..999).
FreonPropDataRecPtr FreonCacheEntry(int index);
// Drops every cached record (start-up, tests) or one entry (a user file
// entered again under that number).
void ClearFreonDataCache();
void InvalidateFreonDataEntry(int index);

// The record of a built-in fluid, made and filled on first use. nullptr for
// an index outside 1..28.
FreonPropDataRecPtr LoadFreonData(int index);
// Whether the built-in set of an index has coefficients (fitted or given).
bool FreonDataAvailable(int index);
// "R11".."HFE7500" for 1..28, the substance-table name for 29..1000, else "".
std::string FreonFluidName(int index);

// ---------------------------------------------------------------------------
// Current coefficient set and shared state.

extern int FreonFluidIndex;
extern QQArray FreonQQ;

struct FreonWorkRec {
  double T = 0, P = 0, h = 0, u = 0, s = 0, v = 0, x = 0;
  double& At(int code) { return (&T)[code - 1]; }
};
extern FreonWorkRec FreonWork;
// Published state, slots by property code (index 0 unused): 1..6 T, P, h, u,
// s, v in the user's units; 7 x; 8 saturation pressure (transport path);
// 12 string index of the phase word.
extern std::array<double, 13> FreonResult;
extern int FreonLastFluid;

// Selects the coefficient set of a fluid (FreonFluidIndex and FreonQQ).
void SelectFreonFluid(int refNo, const FreonPropDataRec* rec);

// ---------------------------------------------------------------------------
// Closed-form functions (English units).

inline constexpr double kFreonJ = 0.185053;   // psia ft^3/lb -> Btu/lb
inline constexpr double kFreonJu = 0.18509;   // h = u + Ju P v

double FreonPressure(double T, double v);
double FreonPressureDv(double T, double v);
double FreonPressureDT(double T, double v);
double FreonVaporPressure(double T);
double FreonDewPressure(double T);
double FreonLiquidDensity(double T);
double FreonEnthalpy(double P, double v, double T);
double FreonEntropy(double T, double v);
double FreonIntEnergy();
double FreonHfg(double T, double vg, double vf, double P);

// Iterative pieces.
void FreonVolume(double T, double P, double& v);
inline double FreonVolumeOf(double T, double P) {
  double v = 0;
  FreonVolume(T, P, v);
  return v;
}
double FreonSatTemperature(double P);

// Residual functions of the one-dimensional root finder.
using FreonResidual = void (*)(double& Res, double Given, double Target, double X);
void ResPsat(double& Res, double Given, double Target, double X);
void ResPdew(double& Res, double Given, double Target, double X);
void ResVolumeTx(double& Res, double Given, double Target, double X);
void ResEnthalpyTv(double& Res, double Given, double Target, double X);
void ResEntropyTv(double& Res, double Given, double Target, double X);
void ResEntropyvT(double& Res, double Given, double Target, double X);
void ResEntropyTx(double& Res, double Given, double Target, double X);
void ResEnthalpyTx(double& Res, double Given, double Target, double X);
void ResIntEnergyTx(double& Res, double Given, double Target, double X);
void ResEntropyTP(double& Res, double Given, double Target, double X);
void ResEnthalpyTP(double& Res, double Given, double Target, double X);
void ResIntEnergyTP(double& Res, double Given, double Target, double X);
void ResIntEnergyTPBlend(double& Res, double Given, double Target, double X);

// Damped secant-slope Newton on X (updated in place), tolerance Tol.
void FreonNewton(double& X, FreonResidual res, double Given, double Target, double Tol);
double ClampQuality(double x);

// The state from two properties: checks, cache, conversion to English units,
// the solver of the pair, phase word, warnings, publication in FreonResult.
void FreonState(int SubstanceNo, bool Checking, bool isBlend, double MW, double PMax,
                int NIndVars, int DepVar, int In1, int In2, double Value1, double Value2);

// The temperature [R] up to which the saturated states of the current fluid
// (FreonQQ) form a sound dome: both ends on their side of the critical
// volume, the latent heat positive and falling. Tc when they do up to it.
double FreonSoundDomeTop(bool isBlend);
// String-table index of a phase word ("liquid", "saturated", "superheated",
// "supercritical", "undefined"), cached.
int FreonPhaseWordIndex(const char* word);

// Forgets the published state (compile step, document reset).
void InvalidateFreonResult();

// ---------------------------------------------------------------------------
// Property classes.

class R11 : public PropertyObject {
 public:
  R11();
  ~R11() override = default;

  bool isBlend = false;
  int RefNo = 1;
  double MW = 137.38;
  double TPlotMin = -999, TPlotMax = -999, PPlotMin = -999, PPlotMax = -999;
  FreonPropDataRecPtr PropDataPtr = nullptr;
  double TSurTenMin = -999, TSurTenMax = -999, SurTenC = -999, SurTenX = -999;
  double DipoleV = -99, ek = -999, sigmaLJ = -999;

  double isIdealGas(const PropInfoItems& p) override;
  double MolarMass(const PropInfoItems& p) override;
  double Tcrit(const PropInfoItems& p) override;
  double Pcrit(const PropInfoItems& p) override;
  double vcrit(const PropInfoItems& p) override;
  double diPoleF(const PropInfoItems& p) override;
  double Temperature(const PropInfoItems& p) override;
  double Pressure(const PropInfoItems& p) override;
  double Enthalpy(const PropInfoItems& p) override;
  double IntEnergy(const PropInfoItems& p) override;
  double Entropy(const PropInfoItems& p) override;
  double Volume(const PropInfoItems& p) override;
  double Quality(const PropInfoItems& p) override;
  double SpecHeat(const PropInfoItems& p) override;
  double CVF(const PropInfoItems& p) override;
  double Viscosity(const PropInfoItems& p) override;
  double Conductivity(const PropInfoItems& p) override;
  double Prandtl(const PropInfoItems& p) override;
  double SoundSpeed(const PropInfoItems& p) override;
  double SurfaceTension(const PropInfoItems& p) override;
  double VolExpCoef(const PropInfoItems& p) override;
  void PlotRequest(int code, int& nCode, InfoArray& info, int& n, std::vector<double>& x,
                   std::vector<double>& y) override;
  double aCentricFactor(const PropInfoItems& p) override;
  double Fugacity(const PropInfoItems& p) override;
  double Ttriple(const PropInfoItems& p) override;
  double T_sat(const PropInfoItems& p) override;
  double P_sat(const PropInfoItems& p) override;
  double enthalpyoffusion(const PropInfoItems& p) override;
  double LJ_ek(const PropInfoItems& p) override;
  double LJ_sigma(const PropInfoItems& p) override;
  double Phase(const PropInfoItems& p) override;
  double Compressibility(const PropInfoItems& p) override;
  double NormalBoilingPt(const PropInfoItems& p) override;
  double Enthalpy_vaporization(const PropInfoItems& p) override;
  // cv of the state FreonResult holds.
  virtual double SpecHeat_v(const PropInfoItems& p);

  // Transport correlations of the record (T in K).
  double DiluteGasViscosity(double T);
  double LiquidViscosity(double T);
  double DiluteGasConductivity(double T);
  double LiquidConductivity(double T);

 protected:
  // Selects this fluid's coefficients; false (error set) without a record.
  bool Select();
  // FreonState with this object's fields and the first two inputs.
  void StateCall(int wanted, const PropInfoItems& p, bool checking);
  int NeutralWanted() const { return (VarType[0] == 4 || VarType[1] == 4) ? 3 : 4; }
  double DirectState(int code, const PropInfoItems& p);
  double CallAt(double (R11::*op)(const PropInfoItems&), int c1, double v1, int c2, double v2);
  // Property `op` at (T0, P0) into f0, and at one step of 0.001 in T into f1:
  // below T0 when both points have the same quality (returns true), above
  // it otherwise.
  bool StepInT(double (R11::*op)(const PropInfoItems&), double T0, double P0, double& f0,
               double& f1);
  // StateCall of the neutral property with checking off for the call.
  void NeutralStateUnchecked(const PropInfoItems& p);
  // Critical constant QQ[q] of the record in the user's units of property code.
  double CriticalConstant(int q, Qty quantity);
  // T_sat and P_sat: the saturation property `wanted` of the single input of
  // code `given` (error 213 naming `name` and `givenName` otherwise; a blend
  // has no single saturation line, error blendError).
  // The call's state for a property defined only outside the dome: false
  // (error set, or only checking) when there is none or it is two-phase
  // (error 214 naming `name`, help context `help`); x its quality.
  bool SinglePhaseState(const PropInfoItems& p, const char* name, int help, double& x);
  // Inputs of a transport correlation from the published state of quality x:
  // T [R], P [psia] (moved off the saturation line), v, the transport path
  // of FreonState with code depVar, and the saturation pressure (-1 above
  // Tc); false with error 207 inside a blend's glide.
  bool TransportState(double x, int depVar, double& T, double& P, double& v, double& Psat);
  double SaturationAt(const PropInfoItems& p, int given, int wanted, const char* name,
                      const char* givenName, int blendError);
};

class R404A_MH : public R11 {
 public:
  R404A_MH();
  double GrhoC = 488.5;
  std::array<double, 3> AG{};
  std::array<double, 6> BG{};
  std::array<double, 2> AGC{};
  std::array<double, 4> BGC{};
  double Viscosity(const PropInfoItems& p) override;
  double Conductivity(const PropInfoItems& p) override;
};

class UserFluid : public R11 {
 public:
  // Reads (or takes from the cache) the record of a user fluid; on failure
  // PropDataPtr stays nil and the error state holds the message.
  explicit UserFluid(int substanceNo);
};

// Reads a user .MHE file into FreonDataCache[RefNo]. MW and isBlend receive
// the molar mass and the blend flag. Errors 355 (cannot open) and 336 (bad
// value, with the line); a failed read leaves no record in the cache.
void ReadUserFluidFile(const std::string& path, int RefNo, double& MW, bool& isBlend);

// Makes the object of a Martin-Hou substance number (built-in numbers, or a
// user fluid above 150); nullptr with the error set when its data are not
// available.
std::unique_ptr<PropertyObject> MakeMartinHouObject(int substanceNo);

// Registers the Martin-Hou classes with the property factory.
void InstallMartinHouFluids();

}  // namespace zor
