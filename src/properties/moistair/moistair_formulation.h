// The psychrometric formulation under the moist-air object: dry air and water
// vapour as ideal gases, the saturation pressure of water over ice and over
// liquid water (Hyland-Wexler), the enthalpies of dry air, liquid water or ice
// and saturated vapour, the entropy of water vapour, and the humidity ratio
// from the dew point or the wet bulb. Outside the ranges of the correlations
// the real-fluid steam object answers for water: from 373 K up, joined
// smoothly to the correlations over 371 to 373 K.
//
// SatPressure, SatTemperature and DryAirEnthalpyIntegral work in K and kPa;
// the others take and return values in the user's units (the unit conversion
// switch must be on).
#pragma once

namespace zor::psych {

inline constexpr double kMWRatio = 0.62198;          // M_water / M_air
inline constexpr double kMolarMassWater = 18.015268;
inline constexpr double kRWater = 0.46152;           // kJ/kg-K
inline constexpr double kRUniversal = 8.31441;       // kJ/kmol-K

// Saturation pressure (kPa) over ice (T < 273.15 K) or liquid water, T in K:
// the same curve as the pws of SatVaporEnthalpy.
double SatPressure(double TK);
// The temperature (K) at which SatPressure equals p (kPa), by secant steps
// from TStart (K); error 210 when it does not converge.
double SatTemperature(double pkPa, double TStartK);
// The integral of the dry-air specific heat, kJ/kg (T in K).
double DryAirEnthalpyIntegral(double TK);
// Dry-air enthalpy per unit mass (0 at 0 C in SI units, 0 F in English units).
double DryAirEnthalpy(double T);
// Enthalpy of liquid water or ice at T.
double WaterEnthalpy(double T);
// Enthalpy of saturated vapour at T; pws receives the saturation pressure.
// Answers 1 and pws = -999 when an error is already set.
double SatVaporEnthalpy(double T, double& pws);
// Entropy of water vapour at partial pressure p and T.
double VaporEntropy(double p, double T);
// Virial coefficients of water vapour (pressure series, Pa units) and their
// temperature derivatives; T in K.
double VirialB(double TK);
double dBdT(double TK);
double VirialC(double TK);
double dCdT(double TK);
// T from the humidity ratio, relative humidity and pressure (0 on an error).
double TGivenWR(double w, double R, double P);
// Humidity ratio from the total pressure and the dew point.
double WGivenD(double P, double D);
// Humidity ratio from the total pressure, the wet-bulb and dry-bulb temperatures.
double WGivenB(double P, double B, double T);

}  // namespace zor::psych
