// Moist air (substance AirH2O): the psychrometric property functions. Dry
// air and water vapour are ideal gases; enthalpy, internal energy, entropy,
// volume and the specific heats are per unit mass of dry air (per kmol of dry
// air on a molar basis). Every operation takes three inputs by their codes:
// 1 T (dry bulb), 2 P (total pressure), 3 h, 4 u, 5 s, 6 v, 7 x, 11 B (wet
// bulb), 12 D (dew point), 13 w (humidity ratio), 14 R (relative humidity).
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "properties/framework/idealgas.h"

namespace zor {

inline constexpr int kSubstanceAirH2O = 2;

class PSYCH : public IdealG {
 public:
  PSYCH();

  double isIdealGas(const PropInfoItems& p) override;
  double MolarMass(const PropInfoItems& p) override;
  double Temperature(const PropInfoItems& p) override;
  double Pressure(const PropInfoItems& p) override;
  double Enthalpy(const PropInfoItems& p) override;
  double IntEnergy(const PropInfoItems& p) override;
  double Entropy(const PropInfoItems& p) override;
  double Volume(const PropInfoItems& p) override;
  double SpecHeat(const PropInfoItems& p) override;
  double CVF(const PropInfoItems& p) override;
  double Viscosity(const PropInfoItems& p) override;
  double Conductivity(const PropInfoItems& p) override;
  double WetBulb(const PropInfoItems& p) override;
  double DewPoint(const PropInfoItems& p) override;
  double AbsHum(const PropInfoItems& p) override;
  double RelHum(const PropInfoItems& p) override;
  double Prandtl(const PropInfoItems& p) override;
  double SoundSpeed(const PropInfoItems& p) override;
  double VolExpCoef(const PropInfoItems& p) override;
  void PlotRequest(int code, int& nCode, InfoArray& info, int& n, std::vector<double>& x,
                   std::vector<double>& y) override;

  // The temperature at which Volume equals V, the input at position vi
  // (0-based) being replaced by the temperature and the other two held.
  double TGivenV(double V, double TGuess, int vi, bool relKnown, const PropInfoItems& p);
  // Reads the three inputs and completes T and w or R (see PsychState);
  // name is the property's display name for message 133.
  void SetState(const char* name, const PropInfoItems& p);
  // Enthalpy at T with P and R (or w) of the last SetState.
  double EnthalpyAtT(double T);

  // Psychrometric chart data for the property plot: code 1 (is the state
  // (Info[9] = T, Info[10] = P) below saturation), 50 (defaults), 51
  // (saturation line), 52 (line of relative humidity Info[1]), 53 (line of
  // wet bulb Info[ncode]), 56 (line of specific volume Info[ncode]). info is
  // 1-based (at least 11 entries).
  void PlotData(int code, int& ncode, std::vector<double>& info, int& n,
                std::vector<double>& x, std::vector<double>& y);

 private:
  // Central difference in T of an energy operation at the state of p, the
  // other two inputs held (SpecHeat: Enthalpy, 0.1 K; Cv: IntEnergy, 1 K).
  double DerivativeInT(const PropInfoItems& p, double dT,
                       double (PSYCH::*energy)(const PropInfoItems&));
  double TGivenB(double B, const PropInfoItems& p, int bi);
  double WGivenV(double v, const PropInfoItems& p);
};

// The state SetState leaves for the operations that use it (user's units).
struct PsychStateRec {
  double T = 0, P = 0, w = 0, R = 0, h = 0, B = 0, D = 0;
  bool TKnown = false, PKnown = false, wKnown = false, RKnown = false, BKnown = false,
       DKnown = false, hKnown = false;
  int TPos = -1, PPos = -1, wPos = -1, RPos = -1, BPos = -1, hPos = -1;
};
PsychStateRec& PsychState();

// Installs the classes of moist air (substance 2) and of the 13 brines
// (112..124) in the property factory.
void InstallMoistAirAndBrines();

}  // namespace zor
