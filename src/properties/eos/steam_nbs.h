// SteamNBS: the property object of water substance on the 1984 formulation,
// for the substances Steam (26), Water (30), Steam_NBS (36), R718 (42) and
// Ice (77, which sets isIce). Every operation that needs a state hands its two
// inputs to SteamNBSState and reads LastSteamState; the derived properties are
// finite differences of further states; viscosity and conductivity follow the
// 1985 IAPS correlations without their critical enhancement.
#pragma once
#include <memory>

#include "core/property_object.h"

namespace zor {

inline constexpr int kSubstanceSteam = 26;
inline constexpr int kSubstanceWater = 30;
inline constexpr int kSubstanceSteamNBS = 36;
inline constexpr int kSubstanceR718 = 42;
inline constexpr int kSubstanceIce = 77;

class SteamNBS : public PropertyObject {
 public:
  SteamNBS() = default;

  // Selects the solid side of the states near the triple point (substance Ice).
  bool isIce = false;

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
  double IsentropicExponent(const PropInfoItems& p) override;
  // Specific heat at constant volume of the state LastSteamState holds (the
  // caller establishes it; p only serves as the template of its own calls).
  virtual double SpecHeat_v(const PropInfoItems& p);

 private:
  // SteamNBSState with this object's flags and inputs.
  void State(int wanted, const PropInfoItems& p);
  // A warning when the state just found lies beyond the formulation's range.
  void WarnOutsideFormulation();
  // T_sat (wanted 1, from a pressure) and P_sat (wanted 2, from a temperature).
  double SaturationState(const PropInfoItems& p, const char* name, int inputCode,
                         const char* inputWord, int wanted);
  void StateUnchecked(const PropInfoItems& p);  // checking off, wanted 4 (3)
  int NeutralWanted() const;
  double StateAt(double (SteamNBS::*op)(const PropInfoItems&), int c1, double v1, int c2,
                 double v2);
};

// The object of a steam substance number (26, 30, 36, 42, 77); null for any
// other number.
std::unique_ptr<PropertyObject> MakeSteamObject(int substanceNo);
bool IsSteamSubstance(int substanceNo);
// Registers the classes of water with the property factory: the 1984
// formulation for Steam, Water, Steam_NBS, R718 and Ice, IAPWS-95 for
// Steam_IAPWS.
void InstallWaterClasses();

// Surface tension of water (N/m) at T (K): the closed formula, 0 from
// 647.0668 K up.
double SteamSurfaceTensionSI(double T);
// The residual factors of the transport correlations at reduced density rr
// and reduced temperature Tr.
double SteamViscosityResidual(double rr, double Tr);
double SteamConductivityResidual(double rr, double Tr);
// Reduced densities from the specific volume in ft^3/lb; both reduce by
// 317.763 kg/m^3.
double SteamViscosityReducedDensity(double vE);
double SteamConductivityReducedDensity(double vE);

}  // namespace zor
