// Ordinary water on the IAPWS-95 formulation (substance Steam_IAPWS), with
// the IAPWS 1992 saturation auxiliary equations, the IAPS 1985 viscosity and
// thermal conductivity (revised releases, ITS-90) and the IAPWS surface
// tension. The general engine does everything else.
#pragma once
#include "properties/eos/transport.h"

namespace zor {

inline constexpr int kSteamIAPWSSubstance = 56;

class stm_IAPWS : public GenEOST1 {
 public:
  stm_IAPWS();  // SetPropInfo

  double CV = 0;  // cv of the last SpecHeat call, in the user's units

  double PSat(double T, double Q) override;
  double TSat(double P, double Q) override;
  double rho_f(double T) override;
  double rho_g(double T) override;
  // rho_f and rho_g take the phase equilibrium near the critical point.
  bool PlainRefinement() const override { return false; }
  // The auxiliary equations of the saturated densities agree with the
  // formulation's own phase equilibrium to 0.04 % up to 0.96 Tc.
  bool SaturatedDensitiesHoldTheEquation() const override { return true; }
  double SpecHeat(const PropInfoItems& p) override;
  double CVF(const PropInfoItems& p) override;
  double Viscosity(const PropInfoItems& p) override;
  double Conductivity(const PropInfoItems& p) override;
  double SurfaceTension(const PropInfoItems& p) override;

  // Viscosity (Pa s) and conductivity (W/(m K)) of the state of a call; both
  // -999 after an error.
  void Transport(const PropInfoItems& p, double& Vis, double& THCond,
                 const char* name = "Viscosity");
  // The same at a known single-phase state (SI), for tests and fluid classes.
  void TransportAt(double T, double rho, double& Vis, double& THCond);

  // The specific gas constant of the formulation, kJ/(kg K).
  static constexpr double kR = 0.46151805;
};

// The IAPWS-95 equation as a table (shared by every instance).
const HelmholtzEquation& IAPWS95Equation();

}  // namespace zor
