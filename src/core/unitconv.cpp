/*
 * Converts property values in place between the units chosen in UnitInfo() and either SI or
 * English units, and names the chosen units as text. A quantity code selects the rule. The SI pair
 * shares one factor table and leaves a molar or mass basis as it is; the English pair has its own
 * factors, brings molar values to a mass basis through M, and gives some codes another meaning
 * when negative. The settings are read anew on each call, so a value must go back under the same
 * settings it came in with.
 */
#include "core/unitconv.h"

#include "core/errors.h"
#include "core/options.h"

namespace zor {

// While false, ConvertToSI and ConvertFromSI return the value untouched; the English pair does not
// look at it.
bool PropertyConversionOn = true;

namespace {

bool Eng(const UnitInfoRec& u) { return u.Units == UnitType::Eng; }
bool Molar(const UnitInfoRec& u) { return u.Specific == SpecificType::Molar; }
bool Joule(const UnitInfoRec& u) { return u.EUnits == EnergyType::Joule; }

// In the English system pressure is psia (kP) or atm (any other setting); the
// units text, the factor and the caption all follow the same rule.
bool EngAtm(const UnitInfoRec& u) { return u.PUnits != PUnitType::kP; }

// Multiplier that takes a value of the quantity to SI; 1 when there is none.
// Temperature is handled apart (it has an offset); codes whose two directions
// are not inverse (8, 9, 10) are handled by the callers below.
double ToSIFactor(int code, const UnitInfoRec& u) {
  const bool eng = Eng(u);
  switch (code) {
    case 2:
      // SI here means kPa, not Pa: 2 atm becomes 202.65 and 1 bar becomes 100. The same holds for
      // energy, which is brought to kJ.
      if (eng) return EngAtm(u) ? 101.325 : 6.894758;
      switch (u.PUnits) {
        case PUnitType::baratm: return 100.0;
        case PUnitType::Pa: return 1.0 / 1000.0;
        case PUnitType::MPa: return 1000.0;
        default: return 1.0;
      }
    case 3: case 4:
      if (eng) return 2.326;
      return Joule(u) ? 1.0 / 1000.0 : 1.0;
    case 5:
      if (eng) return 4.18689;
      return Joule(u) ? 1.0 / 1000.0 : 1.0;
    // Codes 6 and 15 are specific volume and density, so their factors must stay reciprocals of
    // each other.
    case 6: return eng ? 0.06242797 : 1.0;
    case 15: return eng ? 1.0 / 0.06242797 : 1.0;
    case 16: return eng ? 1.0 / 0.06852176 : 1.0;
    case 18: return eng ? 0.3048 : 1.0;
    case 21: return eng ? 0.3048 : 1.0;
    case 22: return eng ? 1.8 : 1.0;
    case 23: return eng ? 1.0 / 145037.725 : 1.0;
    case 24: return eng ? 1.0 / 0.145038 : 1.0;
    // A code without a factor passes through unchanged, and the 1 also keeps the division in
    // ConvertFromSI harmless.
    default: return 1.0;
  }
}

bool IsTemperature(int code) { return code == 1 || code == 11 || code == 12; }

// Factor to psia of ConvertToEnglish, for the correlations worked in English
// units. It is 0.145084 psia per kPa, not the 1/6.894758 = 0.145038 of
// ConvertToSI: the values of those correlations rest on it, which puts their
// pressures in SI units 0.03 % off the other formulations'. ConvertFromEnglish
// divides by the same factor, so a pressure taken to psia and back is the
// same pressure.
double PsiaFactor(const UnitInfoRec& u) {
  if (Eng(u)) return EngAtm(u) ? 14.697 : 1.0;
  switch (u.PUnits) {
    case PUnitType::Pa: return 0.000145084;
    case PUnitType::baratm: return 14.5084;
    case PUnitType::MPa: return 145.084;
    default: return 0.145084;
  }
}

}  // namespace

void ConvertToSI(int code, double& v) {
  if (!PropertyConversionOn) return;
  const UnitInfoRec& u = UnitInfo();
  if (IsTemperature(code)) {
    // The offset goes on before the scaling: 32 F gives 491.67 / 1.8 = 273.15 K. ConvertFromSI
    // undoes the two steps in the opposite order.
    if (Eng(u)) v = u.TUnits == TUnitType::CF ? (v + 459.67) / 1.8 : v / 1.8;
    else if (u.TUnits == TUnitType::CF) v += 273.15;
    return;
  }
  v *= ToSIFactor(code, u);
}

void ConvertFromSI(int code, double& v) {
  if (!PropertyConversionOn) return;
  const UnitInfoRec& u = UnitInfo();
  if (IsTemperature(code)) {
    if (Eng(u)) v = u.TUnits == TUnitType::CF ? 1.8 * v - 459.67 : 1.8 * v;
    else if (u.TUnits == TUnitType::CF) v -= 273.15;
    return;
  }
  if (Eng(u)) {
    // These codes must return before the shared division. ConvertToSI has no counterpart for them
    // and leaves their values alone, so a round trip does not restore the number.
    switch (code) {
      case 8: v /= 4.18689; return;
      case 9: v *= 2419.1; return;
      case 10: v *= 0.57782; return;
      default: break;
    }
  }
  v /= ToSIFactor(code, u);
}

// M divides only molar values of codes 3 to 6, and must not be zero there. The error checks run
// after v is written, so a rejected value still reaches the caller converted.
void ConvertToEnglish(int code, double& v, double M) {
  const UnitInfoRec& u = UnitInfo();
  const bool eng = Eng(u);
  const bool cf = u.TUnits == TUnitType::CF;
  const int a = code < 0 ? -code : code;
  // Code 1 yields Rankine and code -1 Fahrenheit: 25 C becomes 536.67 with the first and 77 with
  // the second. Codes 11 and 12 are not treated as temperatures here.
  if (code == 1) {
    if (eng) { if (cf) v += 459.67; }
    else v = cf ? 1.8 * v + 32.0 + 459.67 : 1.8 * v;
    if (v < 0) SetError(kMsgNegativeTemperature);
    return;
  }
  if (code == -1) {
    if (eng) { if (!cf) v -= 459.67; }
    else v = cf ? 1.8 * v + 32.0 : 1.8 * v - 459.67;
    if (v < -459.67) SetError(kMsgNegativeTemperature);
    return;
  }
  switch (a) {
    case 2:
      v *= PsiaFactor(u);
      if (v < 0) SetError(kMsgNegativePressure);
      return;
    case 3: case 4:
      // The molar step applies in both unit systems, the energy factor only outside English. With
      // M = 18, 1800 kJ/kmol becomes 100 kJ/kg and then 42.992 Btu/lb_m.
      if (Molar(u)) v /= M;
      if (!eng) {
        v *= 0.42992;
        if (Joule(u)) v /= 1000.0;
      }
      return;
    case 5:
      if (Molar(u)) v /= M;
      if (!eng) {
        v *= 0.238846;
        if (Joule(u)) v /= 1000.0;
      }
      return;
    case 6:
      if (Molar(u)) v /= M;
      if (!eng) v *= 16.01846;
      return;
    case 18:
      if (!eng) v /= 0.3048;
      return;
    default: return;
  }
}

void ConvertFromEnglish(int code, double& v, double M) {
  const UnitInfoRec& u = UnitInfo();
  const bool eng = Eng(u);
  const bool cf = u.TUnits == TUnitType::CF;
  const int a = code < 0 ? -code : code;
  // The signed code is tested first because the sign matters for 1, 9 and 10; the remaining codes
  // go by magnitude in the second switch.
  switch (code) {
    case 1:
      if (eng) { if (cf) v -= 459.67; }
      else v = cf ? v / 1.8 - 273.15 : v / 1.8;
      return;
    case -1:
      if (eng) { if (!cf) v += 459.67; }
      else v = cf ? (v - 32.0) / 1.8 : (v - 32.0) / 1.8 + 273.15;
      return;
    // The sign tells which units the value arrives in: 9 brings an SI viscosity, scaled only if
    // English is chosen, and -9 an English one, scaled only if SI is chosen. Codes 10 and -10 work
    // the same way for conductivity.
    case 9: if (eng) v *= 2419.1; return;
    case -9: if (!eng) v /= 2419.1; return;
    case 10: if (eng) v *= 0.5778; return;
    case -10: if (!eng) v /= 0.5778; return;
    default: break;
  }
  switch (a) {
    case 2: v /= PsiaFactor(u); return;
    case 3: case 4:
      // Mirrors ConvertToEnglish with the same constants, so 42.992 Btu/lb_m at M = 18 returns to
      // 1800 kJ/kmol. A changed constant has to change in both functions.
      if (!eng) {
        if (Joule(u)) v *= 1000.0;
        v /= 0.42992;
      }
      if (Molar(u)) v *= M;
      return;
    case 5:
      if (!eng) {
        if (Joule(u)) v *= 1000.0;
        v /= 0.238846;
      }
      if (Molar(u)) v *= M;
      return;
    case 6:
      if (!eng) v /= 16.01846;
      if (Molar(u)) v *= M;
      return;
    case 18:
      if (!eng) v *= 0.3048;
      return;
    default: return;
  }
}

std::string PropertyUnitsText(int code) {
  const UnitInfoRec& u = UnitInfo();
  const bool eng = Eng(u);
  const bool molar = Molar(u);
  const std::string e = Joule(u) ? "J" : "kJ";
  switch (code) {
    case 1: case 11: case 12:
      // CF stands for Fahrenheit in the English system and Celsius in SI; the other setting means
      // the absolute scale, R or K.
      if (eng) return u.TUnits == TUnitType::CF ? "F" : "R";
      return u.TUnits == TUnitType::CF ? "C" : "K";
    case 2:
      if (eng) return EngAtm(u) ? "atm" : "psia";
      switch (u.PUnits) {
        case PUnitType::baratm: return "bar";
        case PUnitType::Pa: return "Pa";
        case PUnitType::MPa: return "MPa";
        default: return "kPa";
      }
    case 3: case 4:
      if (eng) return molar ? "Btu/lbmol" : "Btu/lb_m";
      return e + (molar ? "/kmol" : "/kg");
    case 5:
      if (eng) return molar ? "Btu/lbmol-R" : "Btu/lb_m-R";
      return e + (molar ? "/kmol-K" : "/kg-K");
    case 6:
      if (eng) return molar ? "ft^3/lbmol" : "ft^3/lb_m";
      return molar ? "m^3/kmol" : "m^3/kg";
    case 7: case 13: case 14: return "-";
    case 9: return eng ? "lb_m/ft-hr" : "kg/m-s";
    case 10: return eng ? "Btu/hr-ft-R" : "W/m-K";
    case 15:
      if (eng) return molar ? "lbmol/ft^3" : "lb_m/ft^3";
      return molar ? "kmol/m^3" : "kg/m^3";
    case 16: return eng ? "lb_f/ft" : "N/m";
    // Codes 17 and 19 have a unit name but no factor: molar mass has the same number in both
    // systems, and angles are not converted here.
    case 17: return eng ? "lb_m/lbmol" : "kg/kmol";
    case 18: return eng ? "ft/s" : "m/s";
    case 19: return u.Trig == TrigType::Degrees ? "degrees" : "radians";
    case 21: return eng ? "ohm-ft" : "ohm-m";
    case 22: return eng ? "1/R" : "1/K";
    case 23: return eng ? "psia" : "GPa";
    case 24: return eng ? "ksi" : "MPa";
    case 102: return "%";
    default: return "";
  }
}

std::string UnitSystemCaption() {
  const UnitInfoRec& u = UnitInfo();
  const bool eng = Eng(u);
  std::string s = eng ? "Eng " : "SI ";
  if (eng) s += u.TUnits == TUnitType::CF ? "F " : "R ";
  else s += u.TUnits == TUnitType::CF ? "C " : "K ";
  // The energy unit is shown only for SI, since English energies are in Btu whatever EUnits says.
  // Typical results are "SI C kPa kJ mass deg" and "Eng F psia mass deg".
  if (eng) {
    s += EngAtm(u) ? "atm " : "psia ";
  } else {
    switch (u.PUnits) {
      case PUnitType::baratm: s += "bar "; break;
      case PUnitType::Pa: s += "Pa "; break;
      case PUnitType::MPa: s += "MPa "; break;
      default: s += "kPa "; break;
    }
    s += Joule(u) ? "J " : "kJ ";
  }
  s += Molar(u) ? "molar " : "mass ";
  s += u.Trig == TrigType::Degrees ? "deg" : "rad";
  return s;
}

}  // namespace zor
