// Conversion of property values between the document's unit system and the
// internal units of the property routines, by quantity code.
//
// Property routines compute in one set of SI units (K, kPa, kJ/kg, kJ/kg-K,
// m^3/kg, ...). Each input is converted with ConvertToSI and each result with
// ConvertFromSI, naming the kind of quantity by its code:
//   1, 11, 12 temperature        2 pressure           3, 4 specific energy
//   5 specific entropy / heat capacity                6 specific volume
//   7, 13, 14 dimensionless      8 heat capacity of the older correlations
//   9 viscosity   10 thermal conductivity   15 density   16 surface tension
//   17 molar mass   18 velocity   19 angle   21 electrical resistivity
//   22 per-temperature coefficient   23 elastic modulus   24 stress
//   102 percentage
// Other codes have no units text and no conversion. Conversions never look at
// Specific: a molar value is turned into a mass value by the caller with its
// molar mass (except in the English-unit pair, which takes it as an argument).
#pragma once
#include <string>

namespace zor {

// While false, ConvertToSI and ConvertFromSI leave values unchanged. Property
// objects clear it while they compute internally in SI.
extern bool PropertyConversionOn;

// In-place conversions by the unit system in effect (UnitInfo()).
void ConvertToSI(int code, double& v);
void ConvertFromSI(int code, double& v);
inline double ToSI(int code, double v) { ConvertToSI(code, v); return v; }
inline double FromSI(int code, double v) { ConvertFromSI(code, v); return v; }

// Conversions for correlations fitted in English units (R or F, psia, Btu/lb,
// Btu/lb-R, ft^3/lb, ft/s). The sign of the code matters for temperature:
// +1 Rankine, -1 Fahrenheit; for 9 and 10 in ConvertFromEnglish it tells in
// which system the value arrives. M is the molar mass, used with a molar
// Specific. A negative absolute temperature sets error 143, a negative
// pressure error 144; the converted value is stored all the same.
void ConvertToEnglish(int code, double& v, double molarMass);
void ConvertFromEnglish(int code, double& v, double molarMass);

// Units text of a quantity code in the unit system in effect ("" for codes
// without units).
std::string PropertyUnitsText(int code);
// One-line description of the unit system in effect, e.g. "SI C kPa kJ mass deg".
std::string UnitSystemCaption();

}  // namespace zor
