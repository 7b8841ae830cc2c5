// Conversion of property values between the document's unit system and the
// internal units of the property routines, by quantity code.
//
// Property routines compute in one set of SI units (K, kPa, kJ/kg, kJ/kg-K,
// m^3/kg, ...). Each input is converted with ConvertToSI and each result with
// ConvertFromSI, naming the kind of quantity by its code (Qty below). The
// codes of the state properties are their property indicators (T 1, P 2, H 3,
// U 4, S 5, V 6, X 7, B 11, D 12, W 13, R 14), so a routine may pass an
// indicator as it stands.
// Other codes have no units text and no conversion. Conversions never look at
// Specific: a molar value is turned into a mass value by the caller with its
// molar mass (except in the English-unit pair, which takes it as an argument).
#pragma once
#include <string>

namespace zor {

// Quantity codes.
enum class Qty : int {
  None = 0,                // no units, no conversion
  Temperature = 1,
  Pressure = 2,
  Enthalpy = 3,            // specific energy
  InternalEnergy = 4,      // specific energy
  Entropy = 5,             // specific entropy
  HeatCapacity = 5,        // units of specific entropy
  SpecificVolume = 6,
  Quality = 7,             // dimensionless
  OldHeatCapacity = 8,     // heat capacity of the older correlations (kJ/kg-K in SI)
  Viscosity = 9,
  Conductivity = 10,       // thermal conductivity
  WetBulb = 11,            // temperature
  DewPoint = 12,           // temperature
  HumidityRatio = 13,      // dimensionless
  RelativeHumidity = 14,   // dimensionless
  Density = 15,
  SurfaceTension = 16,
  MolarMass = 17,
  Velocity = 18,
  Angle = 19,
  Resistivity = 21,        // electrical resistivity
  PerTemperature = 22,     // a coefficient per kelvin
  ElasticModulus = 23,
  Stress = 24,
  Percentage = 102,
};

// While false, ConvertToSI and ConvertFromSI leave values unchanged. Property
// objects clear it while they compute internally in SI.
extern bool PropertyConversionOn;

// In-place conversions by the unit system in effect (UnitInfo()).
void ConvertToSI(int code, double& v);
void ConvertFromSI(int code, double& v);
inline double ToSI(int code, double v) { ConvertToSI(code, v); return v; }
inline double FromSI(int code, double v) { ConvertFromSI(code, v); return v; }
inline void ConvertToSI(Qty q, double& v) { ConvertToSI(static_cast<int>(q), v); }
inline void ConvertFromSI(Qty q, double& v) { ConvertFromSI(static_cast<int>(q), v); }
inline double ToSI(Qty q, double v) { return ToSI(static_cast<int>(q), v); }
inline double FromSI(Qty q, double v) { return FromSI(static_cast<int>(q), v); }

// Conversions for correlations fitted in English units (R or F, psia, Btu/lb,
// Btu/lb-R, ft^3/lb, ft/s). The sign of the code matters for temperature:
// +1 Rankine, -1 Fahrenheit; for 9 and 10 in ConvertFromEnglish it tells in
// which system the value arrives. M is the molar mass, used with a molar
// Specific. A negative absolute temperature sets error 143, a negative
// pressure error 144; the converted value is stored all the same.
void ConvertToEnglish(int code, double& v, double molarMass);
void ConvertFromEnglish(int code, double& v, double molarMass);
inline void ConvertToEnglish(Qty q, double& v, double molarMass) {
  ConvertToEnglish(static_cast<int>(q), v, molarMass);
}
inline void ConvertFromEnglish(Qty q, double& v, double molarMass) {
  ConvertFromEnglish(static_cast<int>(q), v, molarMass);
}
// The negated code of ConvertToEnglish and ConvertFromEnglish: Fahrenheit for
// temperature, the other direction for viscosity and conductivity.
inline int Negated(Qty q) { return -static_cast<int>(q); }

// Units text of a quantity code in the unit system in effect ("" for codes
// without units).
std::string PropertyUnitsText(int code);
inline std::string PropertyUnitsText(Qty q) { return PropertyUnitsText(static_cast<int>(q)); }
// One-line description of the unit system in effect, e.g. "SI C kPa kJ mass deg".
std::string UnitSystemCaption();

}  // namespace zor
