// Brines: aqueous secondary coolants (water with a glycol, an alcohol,
// ammonia or a salt) at a concentration given in mass percent. Every property
// is one polynomial in concentration and temperature around the mean point of
// its fit (the correlations of Melinder, IIR 2010): freezing point, density,
// specific heat, conductivity and the logarithm of the viscosity; the internal
// energy adds a heat-of-mixing fit where the brine has one.
//
// Inputs: T (code 1) in the user's units, C (code 102) in mass %, and P
// (code 2) for Enthalpy only. Results are in the user's units.
#pragma once
#include <array>
#include <memory>
#include <string>

#include "core/property_object.h"

namespace zor {

inline constexpr int kFirstBrineSubstance = 112;  // EG
inline constexpr int kLastBrineSubstance = 124;   // LICL
inline constexpr int kBrineConcentrationCode = 102;

using C17 = std::array<double, 18>;
using C6 = std::array<double, 6>;

// The constants of one brine as its class loads them.
struct BrineData {
  int SubstanceNo;
  const char* Name;
  double T_low, T_high, x_low, x_high, Tm, xm, MWB, T_refC, hwref;
  bool EXCESS1;
  int HeatofMixingFitType;  // 0 none, 1 exponential, 2 power series, 3 Redlich-Kister
  // 18 rows of (freezing point C, density kg/m^3, cp J/kg-K, k W/m-K, ln mu mPa-s).
  const std::array<std::array<double, 5>, 18>* Table;
  C6 HeatOfMixing;
};
// The data of a brine substance number (112..124), nullptr for others.
const BrineData* FindBrineData(int substanceNo);

class BrineObject : public PropertyObject {
 public:
  std::string Name;
  double Tm = 0, xm = 0, T_low = 0, T_high = 0, x_low = 0, x_high = 0, MWB = 0;
  C17 C_FreezingPt{}, C_density{}, C_spHeat{}, C_Conductivity{}, C_viscosity{};
  C6 C_heatofmixing{};
  double T_refC = -999, hwref = 0;
  bool EXCESS1 = false;
  int HeatofMixingFitType = 0;

  double isIdealGas(const PropInfoItems& p) override;
  double Enthalpy(const PropInfoItems& p) override;
  double IntEnergy(const PropInfoItems& p) override;
  double Volume(const PropInfoItems& p) override;
  double SpecHeat(const PropInfoItems& p) override;
  double CVF(const PropInfoItems& p) override;
  double Viscosity(const PropInfoItems& p) override;
  double Conductivity(const PropInfoItems& p) override;
  double Prandtl(const PropInfoItems& p) override;
  double FreezingPt(const PropInfoItems& p) override;
  double MolarMass_soln(const PropInfoItems& p) override;

  // The polynomial at T (C) and x (mass %).
  double Regress(double T, double x, const C17& C) const;
  // Molar mass of the solution at the composition among the inputs.
  double GetMolarMass(const PropInfoItems& p);
  // The integral of the specific heat from T_low to t (C) at x, J/kg.
  double CpIntegral(double t, double x) const;
  // Heat of mixing at x, kJ/kmol of solution.
  double HeatOfMixing(double x, double M) const;

 protected:
  explicit BrineObject(const BrineData& d);

 private:
  // Finds T and C among the first n inputs; false with message 756 (unless an
  // error is pending) when either is missing.
  bool FindTC(const PropInfoItems& p, int n, double& t, double& x);
  // Warning 137 when tC lies outside the fit's range or below the freezing
  // point of the concentration x.
  void TemperatureRangeWarning(double tC, double userT, const char* what, double x);
  // Concentration outside the fit: error 149 (asError) or its warning.
  bool ConcentrationOutside(double x, const char* what, bool asError);
  // The concentration at which the freezing line ends (the eutectic), in %.
  double EutecticConcentration() const;
  // One of the four plain properties at (T, C): 0 density, 1 cp, 2 k, 3 mu.
  double Plain(const PropInfoItems& p, int which);
};

// One class per brine; each constructor loads its constants and tables.
#define ZOR_BRINE_CLASS(cls) \
  class cls final : public BrineObject { public: cls(); };
ZOR_BRINE_CLASS(EG)
ZOR_BRINE_CLASS(PG)
ZOR_BRINE_CLASS(EA)
ZOR_BRINE_CLASS(MA)
ZOR_BRINE_CLASS(GLYC)
ZOR_BRINE_CLASS(NH3W)
ZOR_BRINE_CLASS(K2CO3)
ZOR_BRINE_CLASS(CACL2)
ZOR_BRINE_CLASS(MGCL2)
ZOR_BRINE_CLASS(NACL)
ZOR_BRINE_CLASS(KAC)
ZOR_BRINE_CLASS(KFO)
ZOR_BRINE_CLASS(LICL)
#undef ZOR_BRINE_CLASS

// The brine object of a substance number (112..124), nullptr for others.
std::unique_ptr<PropertyObject> MakeBrineObject(int substanceNo);

}  // namespace zor
