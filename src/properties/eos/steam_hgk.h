// The 1984 Haar-Gallagher-Kell formulation of the Helmholtz function of water
// substance (NBS/NRC Steam Tables): a base function, a residual function and
// an ideal-gas function, and the routines built on them (pressure and density,
// reduced properties, saturation, sublimation and ice), plus two composite
// routines that give a whole saturation state at T and a whole single-phase
// state at (T, P) in SI units.
//
// Internal units: T in K, density in g/cm^3, pressure in MPa, RT in J/g
// (= kJ/kg) with R = 0.461522 J/(g K). The composite routines take and return
// K, kPa, m^3/kg, kJ/kg and kJ/(kg K). Failures set the error state (first
// error wins) and give the sentinel 999.
#pragma once

namespace zor::hgk {

inline constexpr double kR = 0.461522;       // J/(g K)
inline constexpr double kT0 = 647.073;       // K, reducing temperature
inline constexpr double kTSatMax = 647.1421; // K, top of the saturation routines
inline constexpr double kFail = 999.0;

// Memos of the base coefficients (on T), the residual function (on T, rho)
// and the ideal-gas part (on T). Results are the same with the memos off; the
// switch exists for tests and benchmarks.
void SetMemoEnabled(bool on);
bool MemoEnabled();
// Sets the memo keys to -999 so that the next evaluation recomputes.
void InvalidateMemos();

// Approximate saturation pressure in MPa (below 273.15 K the sublimation
// pressure of ice).
double AuxSatPressure(double T);
// T dP/dT of the high-temperature form of AuxSatPressure, MPa.
double AuxSatPressureSlope(double T);
// Temperature of ice-vapour equilibrium at P (MPa); error 210 after 20 steps.
double SublimationTemperature(double P);
// Saturation temperature in K at P in kPa; 999 on failure (208, 209).
double SatTemperature(double PkPa);

// Pressure (MPa) and dP/drho at (T, rho).
void PressureAt(double T, double rho, double& P, double& dPdrho);
// Density (g/cm^3) at (T, P in MPa) from the start value rho0.
double DensityAtTP(double T, double P, double rho0);
// Newton steps on the pressure at T from a density near the root (within a
// per cent): the density whose pressure is P to the last digits.
double PolishDensity(double T, double P, double rho);
// The temperature at which the fluid of density rho (g/cm^3) has the
// pressure P (MPa), on the formulation at that density, by Newton steps from
// T0, which must lie on the stable side of the dome for rho (the saturation
// temperature of P, or the top of the dome above the critical pressure).
// False when the steps find no such temperature between 200 K and 5000 K.
bool TemperatureAtDensity(double P, double rho, double T0, double& T);
// u/RT, h/RT and s/R at (T, rho).
void ReducedProperties(double T, double rho, double& uRT, double& hRT, double& sR);
// The specific heat at constant volume (kJ/(kg K)) and the speed of sound
// (m/s) at (T, rho) from the formulation at that density, with no state
// solved: cv and dP/dT by central differences in T at constant density,
// dP/drho exact. False where the state is mechanically unstable.
bool CvAndSoundSpeed(double T, double rho, double& cv, double& w);

// Melting pressure of ice Ih (MPa) at T (K), 251.165 K to 273.16 K, where it
// rises from 611.657 Pa to 209.9 MPa; above it water below 273.15 K is liquid.
inline constexpr double kIceIhTmin = 251.165;  // K, triple point Ih-III-liquid
inline constexpr double kIceIhPmax = 209.9;    // MPa, the same point
double IceIhMeltingPressure(double T);
// Ice: enthalpy and entropy (kJ/kg, kJ/(kg K)) at p (MPa) and T.
double IceEnthalpy(double p, double T);
double IceEntropy(double p, double T);
// Ice state at T and P (kPa; P < sublimation pressure means at the sublimation
// pressure; P is raised to it). Returns the sublimation pressure in MPa.
double IceState(double T, double& PkPa, double& v, double& h, double& s, double& u);

// Difference of the reduced Gibbs functions (liquid minus vapour) at (T, P in
// MPa); updates the phase densities.
double SatCorrection(double T, double P, double& rhoL, double& rhoV);
// Saturation pressure (MPa) at T; rhoL, rhoV start values (<= 0: none) and
// results.
double SatPressureAtT(double T, double& rhoL, double& rhoV);

struct SatState {
  double P = kFail;  // kPa
  double vf = kFail, vg = kFail, uf = kFail, ug = kFail;
  double hf = kFail, hg = kFail, sf = kFail, sg = kFail;
};
// The saturation state at T (ice-vapour below 273.15 K). Errors 137 (T below
// 100 K), 209 (above 647.1421 K or an arithmetic fault).
SatState SatStateAtT(double T);

struct SinglePhaseState {
  double u = 0, h = 0, s = 0, v = 0;
  int code = 0;  // -100 condensed (liquid or ice), +100 vapour / above 647.1421 K
};
// The single-phase state at T (K) and density rho (g/cm^3), straight from
// the formulation: the pressure in kPa is returned, st.code is left as is.
double SteamStateTRho(double T, double rho, SinglePhaseState& st);

// The single-phase state at T (K) and P (kPa). `v` keeps `vIn` when an error
// is set by the saturation routines.
void SteamStateTP(double T, double PkPa, SinglePhaseState& st);

}  // namespace zor::hgk
