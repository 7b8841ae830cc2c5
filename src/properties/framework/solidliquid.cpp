/*
 * Computes properties of incompressible solids and liquids from one lookup table per substance. An
 * operation loads the table with GetLookupTable, picks columns and a temperature range with
 * GetTRange, limits the temperature with CheckT and reads the value with InterpolateV; single
 * constants come from GetConstant instead. Values are held in internal units and converted to the
 * user's units, then to a molar basis, at the end. The chosen columns are members of the object,
 * so one operation called inside another changes them. Failures are signalled through the global
 * ErrorState along with kPropertyFailed. Names, paths and loaded references are parallel lists
 * that must keep the same length and order.
 */
#include "properties/framework/solidliquid.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "core/errors.h"
#include "core/handles.h"
#include "core/options.h"
#include "core/paths.h"
#include "core/textutil.h"
#include "core/unitconv.h"
#include "core/values.h"
#include "properties/framework/factory.h"
#include "properties/framework/propwarn.h"
#include "solver/solver_state.h"
#include "tables/lookup_files.h"

namespace zor {

namespace {

// Paths of the tables, parallel to SolidLiquidNames; the loaded file's RefNo
// of each (0 not loaded yet).
std::vector<std::string>& TablePaths() {
  // A function-local static is built on first use, so the list is ready even for code that runs
  // during start-up.
  static std::vector<std::string> v;
  return v;
}
std::vector<int>& TableRefs() {
  static std::vector<int> v;
  return v;
}

std::string Num(double v) { return FormatNumberText(v); }

std::unique_ptr<PropertyObject> MakeSolidLiquid(int) { return std::make_unique<SolidLiquidObject>(); }

}  // namespace

// ---- the table -----------------------------------------------------------------------------

std::string SolidLiquidTablePath(int k) {
  // k counts from 1. An empty result covers both a number out of range and a substance without a
  // known path.
  const auto& p = TablePaths();
  return k >= 1 && k <= static_cast<int>(p.size()) ? p[static_cast<size_t>(k) - 1] : std::string();
}

// Makes file_ point at the table of substance ExternalStrNo, reusing the file loaded earlier where
// it is still open. It must succeed before Cell, FindColumn or GetTRange give anything useful. On
// failure an error is set and file_ is null.
bool SolidLiquidObject::GetLookupTable() {
  file_ = nullptr;
  const auto& names = SolidLiquidNames();
  const int k = ExternalStrNo;
  if (k < 1 || k > static_cast<int>(names.size())) {
    SetPlaceholder(1, "?");
    SetError(kMsgLookupNotFound);
    return false;
  }
  SubstanceName = names[static_cast<size_t>(k) - 1].substr(0, 30);
  TableName = SubstanceName + ".LKT";
  auto& refs = TableRefs();
  // Names can be added after the list was last sized; new entries start at 0, not loaded.
  if (refs.size() < names.size()) refs.resize(names.size(), 0);
  int& ref = refs[static_cast<size_t>(k) - 1];
  if (ref > 0) {
    // A stored reference can be out of date. If it no longer leads to a file, it is cleared,
    // together with a not-found error, and the table is loaded again below.
    const TableView tv = ViewTable(ref);
    if (tv.file != nullptr) {
      file_ = tv.file;
    } else {
      ref = 0;
      if (ErrorState == kMsgLookupNotFound) ErrorState = 0;
    }
  }
  if (file_ == nullptr) {
    std::string path = SolidLiquidTablePath(k);
    // A substance without a stored path is searched for by its plain table name.
    if (path.empty()) path = TableName;
    LookupFileRec* h = nullptr;
    const int r = FindLookupTable(path, &h);
    if (r <= 0 || h == nullptr) {
      // An error already reported by the search is more precise and is not replaced.
      if (ErrorState <= 0) {
        SetPlaceholder(1, TableName);
        SetError(kMsgLookupNotFound);
      }
      return false;
    }
    // Remembered in the shared list, so other objects for the same substance find the loaded file
    // too.
    ref = r;
    file_ = h;
  }
  NRows = file_->NRows;
  tCol_ = FindColumn("T", true);
  return true;
}

// A missing table reads as unset cells, so callers need one test for both cases.
double SolidLiquidObject::Cell(int row, int col) const {
  return file_ != nullptr ? file_->Cell(row, col) : kNotSet;
}

// Returns a column number counted from 1, or 0 when there is none. The exact form tells upper and
// lower case apart; the other ignores case.
int SolidLiquidObject::FindColumn(const char* name, bool exact) const {
  if (file_ == nullptr) return 0;
  const std::string uc = UpperCase(name);
  // Limited by both the stated column count and the real size of the list, so a mismatch cannot
  // read past its end.
  for (int c = 1; c <= file_->NColumns && c <= static_cast<int>(file_->Columns.size()); ++c) {
    const std::string& n = file_->Columns[static_cast<size_t>(c) - 1].theColumnName;
    if (exact ? n == name : UpperCase(n) == uc) return c;
  }
  return 0;
}

// Selects tCol_ and aCol_ for the InterpolateV call that follows, and finds the temperature
// limits. The limits are the first and last filled rows, not a search for extremes, so the table
// must be sorted by rising temperature. If T is filled from 200 to 500 but the property only from
// 300 to 400, the range is 300 to 400.
bool SolidLiquidObject::GetTRange(const char* colName, const char* propName, double& Tmax, double& Tmin) {
  tCol_ = FindColumn("T", true);
  if (tCol_ == 0) {
    SetPlaceholder(1, "Temperature");
    SetPlaceholder(2, SubstanceName);
    SetError(kMsgNoData);
    return false;
  }
  aCol_ = FindColumn(colName, false);
  // aCol_ stays 0 here, which VolExpCoef and LinearExpCoef use to recognise a missing column.
  if (aCol_ == 0) {
    SetPlaceholder(1, propName);
    SetPlaceholder(2, SubstanceName);
    SetError(kMsgNoData);
    Tmin = Tmax = 0;
    return false;
  }
  // The range is that of the rows where both T and the property are set.
  Tmax = kNotSet;
  for (int r = NRows; r >= 1; --r)
    if (!IsNotSet(Cell(r, aCol_)) && !IsNotSet(Cell(r, tCol_))) {
      Tmax = Cell(r, tCol_);
      break;
    }
  if (IsNotSet(Tmax)) {
    SetPlaceholder(1, propName);
    SetPlaceholder(2, SubstanceName);
    SetError(kMsgNoData);
    return false;
  }
  // Sure to find a row, because the search from the other end has just found one.
  for (int r = 1; r <= NRows; ++r)
    if (!IsNotSet(Cell(r, aCol_)) && !IsNotSet(Cell(r, tCol_))) {
      Tmin = Cell(r, tCol_);
      break;
    }
  return true;
}

// Converts the user's temperature into TK and holds it within the table's range, adding a warning
// when it moves it. While Checking, only the conversion is done: no limit, no warning, and TU is
// not renewed.
void SolidLiquidObject::CheckT(const char* propName, double& TK, double Tin, double Tmax, double Tmin) {
  PropertyConversionOn = true;
  TK = ToSI(Qty::Temperature, Tin);
  if (Checking) return;
  // Also used later by the density message in Volume.
  TU = " " + PropertyUnitsText(Qty::Temperature);
  const double tminU = FromSI(Qty::Temperature, Tmin), tmaxU = FromSI(Qty::Temperature, Tmax);
  const std::string head = std::string("The temperature supplied to determine the ") + propName + " of " +
                           SubstanceName + " is " + Num(Tin) + TU + ".  ";
  // A table with one temperature accepts inputs up to 0.1 away without a warning.
  if (Tmax == Tmin) {
    if (std::fabs(TK - Tmin) > 0.1) {
      AddPropertyWarning(head + "Data are only available at " + Num(tminU) + TU +
                         ".  The temperature has been set to " + Num(tminU) + TU + ".");
      TK = Tmin;
    }
    return;
  }
  if (TK < Tmin || TK > Tmax) {
    const bool below = TK < Tmin;
    AddPropertyWarning(head + "The allowable range is " + Num(tminU) + TU + " to " + Num(tmaxU) + TU +
                       ".  The temperature has been set to " + Num(below ? tminU : tmaxU) + TU + ".");
    TK = below ? Tmin : Tmax;
  }
}

// Interpolates linearly in the columns last chosen by GetTRange. Rows at 300 and 400 with values
// 10 and 20 give, at 325, 10 + 10 * 25 / 100 = 12.5. Below the first filled row the first value is
// returned unchanged.
double SolidLiquidObject::InterpolateV(double TK) const {
  // Rows where both T and the property are set; a gap is never interpolated
  // through: the neighbours are the nearest filled rows on either side.
  int lo = 0, hi = 0;
  for (int r = 1; r <= NRows; ++r) {
    const double t = Cell(r, tCol_), v = Cell(r, aCol_);
    if (IsNotSet(t) || IsNotSet(v)) continue;
    // The first filled row at or above TK ends the scan, which again relies on rising
    // temperatures.
    if (t >= TK) {
      hi = r;
      break;
    }
    lo = r;
  }
  if (hi == 0) {
    // Beyond the last filled row: linear from the last two filled rows.
    if (lo == 0) return kPropertyFailed;
    // Steps back over gaps to the filled row before lo; if there is none, the single value has to
    // serve.
    int prev = lo - 1;
    while (prev >= 1 && (IsNotSet(Cell(prev, tCol_)) || IsNotSet(Cell(prev, aCol_)))) --prev;
    if (prev < 1) return Cell(lo, aCol_);
    hi = lo;
    lo = prev;
  } else if (lo == 0) {
    return Cell(hi, aCol_);
  }
  const double t0 = Cell(lo, tCol_), t1 = Cell(hi, tCol_);
  const double v0 = Cell(lo, aCol_), v1 = Cell(hi, aCol_);
  // Two rows at the same temperature would otherwise divide by zero.
  if (t1 == t0) return v1;
  return v0 + (v1 - v0) * (TK - t0) / (t1 - t0);
}

// Reads row N of the CONSTANTS column, in internal units. An unset or negative cell counts as no
// data, so a stored constant has to be zero or more. It loads the table itself and leaves aCol_
// alone.
double SolidLiquidObject::GetConstant(int N, const char* propName) {
  if (!GetLookupTable()) return kPropertyFailed;
  const int c = FindColumn("CONSTANTS", false);
  const double v = c > 0 ? Cell(N, c) : kNotSet;
  if (c == 0 || IsNotSet(v) || v < 0) {
    SetPlaceholder(1, propName);
    SetPlaceholder(2, SubstanceName);
    SetError(kMsgNoData);
    return kPropertyFailed;
  }
  return v;
}

// Turns a value per unit mass into one per mole by multiplying with the molar mass, when the user
// works on a molar basis; otherwise V comes back as it is. It must be applied once per result,
// since a second pass would multiply by M again.
double SolidLiquidObject::CheckMolar(const char* propName, double V) {
  if (UnitInfo().Specific != SpecificType::Molar) return V;
  const double M = GetConstant(1, "MolarMass");
  if (M > 0 && ErrorState <= 0) return V * M;
  // The general no-data error from GetConstant gives way to the message that names the molar mass
  // as the cause.
  if (ErrorState == kMsgNoData) ErrorState = 0;
  SetPlaceholder(1, SubstanceName);
  SetPlaceholder(2, propName);
  SetError(kMsgNoMolarMass);
  return kPropertyFailed;
}

// For constants, which take no independent variable. The help context is cleared first so that an
// older value does not stay with a later message.
bool SolidLiquidObject::Check0Input(const char* fName) {
  MessageHelpContext = 0;
  if (NIndVar > 0) {
    SetPlaceholder(1, fName);
    SetPlaceholder(2, SubstanceName);
    MessageHelpContext = 397;
    SetError(kMsgNoInputs);
    return false;
  }
  return true;
}

bool SolidLiquidObject::Check1Input(const char* fName) {
  MessageHelpContext = 0;
  // Type 1 is temperature; it has to be the only variable given.
  if (NIndVar <= 1 && VarType[0] == 1) return true;
  SetPlaceholder(1, fName);
  SetPlaceholder(2, SubstanceName);
  MessageHelpContext = 397;
  SetError(kMsgInputT);
  return false;
}

// ---- operations -------------------------------------------------------------------------------

double SolidLiquidObject::TemperatureFunction(const char* col, const char* rangeName, const char* checkName,
                                              const char* inputName, Qty unitCode, bool molar,
                                              const PropInfoItems& p) {
  // Shared path for properties that depend on temperature alone. The order matters: the table
  // gives the columns, the columns give the range, and the range limits TK before the
  // interpolation.
  if (!GetLookupTable()) return kPropertyFailed;
  // A null inputName, as Conductivity passes, leaves out the check of the independent variables.
  if (inputName != nullptr && !Check1Input(inputName)) return kPropertyFailed;
  double Tmax = 0, Tmin = 0;
  if (!GetTRange(col, rangeName, Tmax, Tmin)) return kPropertyFailed;
  double TK = 0;
  CheckT(checkName, TK, p[0], Tmax, Tmin);
  double V = InterpolateV(TK);
  PropertyConversionOn = true;
  // Qty::None marks quantities without units, such as Poisson's ratio, which are returned as
  // tabulated.
  if (unitCode != Qty::None) ConvertFromSI(unitCode, V);
  if (molar) V = CheckMolar(inputName != nullptr ? inputName : checkName, V);
  return V;
}

double SolidLiquidObject::isIdealGas(const PropInfoItems&) { return -1.0; }

double SolidLiquidObject::MolarMass(const PropInfoItems&) {
  const double v = GetConstant(1, "MolarMass");
  if (ErrorState > 0 || !Check0Input("MolarMass")) return kPropertyFailed;
  return v;
}

namespace {
// Reads one row of the constants column, then converts units and, if asked, the basis. The rows
// used are 1 molar mass, 2 freezing point, 3 phase, 4 enthalpy of fusion, 5 normal boiling point,
// and 6 to 8 the critical temperature, pressure and volume.
double ConstantOp(SolidLiquidObject& o, int row, const char* name, Qty quantity, bool molar) {
  double v = o.GetConstant(row, name);
  // The error is tested before the inputs, so a missing constant is reported ahead of a
  // superfluous argument.
  if (ErrorState > 0 || !o.Check0Input(name)) return kPropertyFailed;
  PropertyConversionOn = true;
  ConvertFromSI(quantity, v);
  if (molar) v = o.CheckMolar(name, v);
  return v;
}
}  // namespace

double SolidLiquidObject::FreezingPt(const PropInfoItems&) {
  return ConstantOp(*this, 2, "FreezingPt", Qty::Temperature, false);
}
double SolidLiquidObject::enthalpyoffusion(const PropInfoItems&) {
  return ConstantOp(*this, 4, "Enthalpy_fusion", Qty::Enthalpy, true);
}
double SolidLiquidObject::NormalBoilingPt(const PropInfoItems&) {
  return ConstantOp(*this, 5, "NormalBoilingPt", Qty::Temperature, false);
}
double SolidLiquidObject::Tcrit(const PropInfoItems&) {
  return ConstantOp(*this, 6, "T_crit", Qty::Temperature, false);
}
double SolidLiquidObject::Pcrit(const PropInfoItems&) {
  return ConstantOp(*this, 7, "P_crit", Qty::Pressure, false);
}
double SolidLiquidObject::vcrit(const PropInfoItems&) {
  return ConstantOp(*this, 8, "v_crit", Qty::SpecificVolume, true);
}

double SolidLiquidObject::Phase(const PropInfoItems&) {
  const double v = GetConstant(3, "Phase$");
  if (ErrorState > 0 || !Check0Input("Phase$")) return kPropertyFailed;
  // The stored number is rounded: 0 means solid, any other value liquid. The result is the index
  // of the interned text, not a physical quantity.
  return InternString(std::lround(v) == 0 ? "incompressible solid" : "incompressible liquid");
}

// The table holds density, so the volume is its reciprocal: 8000 kg/m^3 gives 0.000125 m^3/kg.
// Conversion and molar basis are applied to the volume, after the reciprocal.
double SolidLiquidObject::Volume(const PropInfoItems& p) {
  if (!GetLookupTable()) return kPropertyFailed;
  if (!Check1Input("Density or Volume")) return kPropertyFailed;
  double Tmax = 0, Tmin = 0;
  if (!GetTRange("rho", "Density", Tmax, Tmin)) return kPropertyFailed;
  double TK = 0;
  CheckT("density", TK, p[0], Tmax, Tmin);
  const double rho = InterpolateV(TK);
  // Stops zero and NaN as well as negative densities before the division.
  if (!(rho > 0)) {
    StoredMessageText = "The density determined for " + SubstanceName + " at " + Num(p[0]) + TU +
                        " was less than zero (" + Num(rho) + " kg/m^3).";
    SetError(kMsgStoredText);
    return kPropertyFailed;
  }
  double v = 1.0 / rho;
  PropertyConversionOn = true;
  ConvertFromSI(Qty::SpecificVolume, v);
  return CheckMolar("Density or Volume", v);
}

double SolidLiquidObject::SpecHeat(const PropInfoItems& p) {
  // The molar step is switched off here and done below, so that a failed or non-positive value is
  // returned without being scaled.
  const double v = TemperatureFunction("c", "Specific heat", "specific heat", "Cp, Cv, or SpecHeat",
                                       Qty::HeatCapacity, false, p);
  if (ErrorState > 0 || !(v > 0)) return v;
  return CheckMolar("Cp, Cv, or SpecHeat", v);
}
double SolidLiquidObject::CVF(const PropInfoItems& p) { return SpecHeat(p); }

double SolidLiquidObject::Conductivity(const PropInfoItems& p) {
  return TemperatureFunction("k", "Thermal conductivity", "thermal conductivity", nullptr,
                             Qty::Conductivity, false, p);
}
double SolidLiquidObject::Viscosity(const PropInfoItems& p) {
  return TemperatureFunction("mu", "Viscosity", "viscosity", "Viscosity", Qty::Viscosity, false, p);
}
double SolidLiquidObject::P_sat(const PropInfoItems& p) {
  return TemperatureFunction("Pv", "Saturation pressure", "saturation pressure", "P_sat",
                             Qty::Pressure, false, p);
}
double SolidLiquidObject::SurfaceTension(const PropInfoItems& p) {
  return TemperatureFunction("sigma", "Surface tension", "surface tension", "SurfaceTension",
                             Qty::SurfaceTension, false, p);
}
double SolidLiquidObject::ElectricalResistivity(const PropInfoItems& p) {
  return TemperatureFunction("rho_e", "Electrical resistivity", "electrical resistivity",
                             "ElectricalResistivity", Qty::Resistivity, false, p);
}
double SolidLiquidObject::TotalThermalExp(const PropInfoItems& p) {
  return TemperatureFunction("DELTAL\\L_293", "Total thermal expansion", "TotalThermalExp", "TotalThermalExp",
                             Qty::None, false, p);
}
double SolidLiquidObject::YoungsModulus(const PropInfoItems& p) {
  return TemperatureFunction("E", "Youngs Modulus", "Youngs Modulus", "YoungsModulus",
                             Qty::ElasticModulus, false, p);
}
double SolidLiquidObject::PoissonsRatio(const PropInfoItems& p) {
  return TemperatureFunction("nu", "PoissonsRatio", "PoissonsRatio", "PoissonsRatio",
                             Qty::None, false, p);
}
double SolidLiquidObject::UltimateStress(const PropInfoItems& p) {
  return TemperatureFunction("Su", "UltimateStress", "UltimateStress", "UltimateStress",
                             Qty::Stress, false, p);
}
double SolidLiquidObject::YieldStress(const PropInfoItems& p) {
  return TemperatureFunction("Sy", "YieldStress", "YieldStress", "YieldStress",
                             Qty::Stress, false, p);
}
double SolidLiquidObject::Emissivity(const PropInfoItems& p) {
  return TemperatureFunction("epsilon", "Emissivity", "Emissivity", "Emissivity",
                             Qty::None, false, p);
}
double SolidLiquidObject::Enthalpy_vaporization(const PropInfoItems& p) {
  return TemperatureFunction("DELTAH_vap", "Enthalpy_vaporization", "Enthalpy_vaporization",
                             "Enthalpy_vaporization", Qty::Enthalpy, true, p);
}

double SolidLiquidObject::VolExpCoef(const PropInfoItems& p) {
  const double v = TemperatureFunction("beta", "Volumetric expansion coefficie", "volumetric expansion coefficie",
                                       "VolExpCoef", Qty::PerTemperature, false, p);
  // Both column tests are needed: they single out a table that has T but no "beta" column. A
  // "beta" column without data keeps its error.
  if (ErrorState == kMsgNoData && aCol_ == 0 && tCol_ != 0) {
    ErrorState = 0;
    const double a = TemperatureFunction("alpha", "Volumetric expansion coefficient",
                                         "linear expansion coefficient", "VolExpCoef",
                                         Qty::PerTemperature, false, p);
    // For a material that expands equally in all directions the volume coefficient is three times
    // the linear one: 0.00001 becomes 0.00003.
    return ErrorState > 0 ? kPropertyFailed : 3.0 * a;
  }
  return v;
}

double SolidLiquidObject::LinearExpCoef(const PropInfoItems& p) {
  const double v = TemperatureFunction("alpha", "Linear expansion coefficient", "linear expansion coefficient",
                                       "LinearExpCoef", Qty::PerTemperature, false, p);
  // The reverse of the fallback in VolExpCoef: without an "alpha" column, "beta" is read and
  // divided by 3.
  if (ErrorState == kMsgNoData && aCol_ == 0 && tCol_ != 0) {
    ErrorState = 0;
    const double b = TemperatureFunction("beta", "Linear expansion coefficient",
                                         "volumetric expansion coefficie", "LinearExpCoef",
                                         Qty::PerTemperature, false, p);
    return ErrorState > 0 ? kPropertyFailed : b / 3.0;
  }
  return v;
}

namespace {
// Internal energy (s = false) or entropy (s = true), extrapolated beyond the
// table with the specific heat.
double EnergyOrEntropy(SolidLiquidObject& o, bool entropy, const char* rangeName, const PropInfoItems& p) {
  // Inside the range the table is interpolated. Outside it, the value at the nearer limit is
  // carried on with the specific heat, where most other properties just hold the temperature at
  // the limit.
  const char* fn = entropy ? "Entropy" : "IntEnergy";
  if (!entropy && o.Checking) return kPropertyFailed;
  if (!o.GetLookupTable()) return kPropertyFailed;
  if (!o.Check1Input(fn)) return kPropertyFailed;
  double Tmax = 0, Tmin = 0;
  if (!o.GetTRange(entropy ? "s" : "u", rangeName, Tmax, Tmin)) return kPropertyFailed;
  PropertyConversionOn = true;
  const double TK = ToSI(Qty::Temperature, p[0]);
  double X = 0;
  if (TK >= Tmin && TK <= Tmax) {
    // CheckT works on a copy; since TK is already in range, the call serves to set the unit text.
    double t = TK;
    o.CheckT(entropy ? "specific entropy" : "specific internal energy", t, p[0], Tmax, Tmin);
    X = o.InterpolateV(TK);
  } else {
    const double Tlim = TK < Tmin ? Tmin : Tmax;
    // Must be read before SpecHeat, which moves aCol_ to the "c" column.
    const double Xlim = o.InterpolateV(Tlim);
    double c = o.SpecHeat(p);
    if (ErrorState > 0) return kPropertyFailed;
    // SpecHeat answers in the user's units and basis. The molar factor is divided out first and
    // the units are turned back afterwards, so that c matches Xlim.
    if (UnitInfo().Specific == SpecificType::Molar) {
      const double M = o.GetConstant(1, "MolarMass");
      if (ErrorState > 0 || !(M > 0)) return kPropertyFailed;
      c /= M;
    }
    PropertyConversionOn = true;
    ConvertToSI(Qty::HeatCapacity, c);
    // With c = 0.5, a limit of 400 and TK = 450, energy grows by 0.5 * 50 = 25 and entropy by 0.5
    // * ln(1.125), about 0.059.
    X = entropy ? Xlim + c * std::log(TK / Tlim) : Xlim + c * (TK - Tlim);
    // SpecHeat pointed the columns at "c": point them back at u / s.
    o.GetTRange(entropy ? "s" : "u", rangeName, Tmax, Tmin);
    if (!o.Checking) {
      o.TU = " " + PropertyUnitsText(Qty::Temperature);
      AddPropertyWarning(std::string("The temperature supplied to determine the ") +
                         (entropy ? "specific entropy of " : "specific internal energy of ") + o.SubstanceName +
                         " is " + Num(p[0]) + o.TU + ".  The allowable range is " + Num(FromSI(Qty::Temperature, Tmin)) +
                         o.TU + " to " + Num(FromSI(Qty::Temperature, Tmax)) + o.TU + ".  The value has been extrapolated.");
    }
  }
  PropertyConversionOn = true;
  ConvertFromSI(entropy ? 5 : 3, X);
  return o.CheckMolar(fn, X);
}
}  // namespace

double SolidLiquidObject::IntEnergy(const PropInfoItems& p) {
  return EnergyOrEntropy(*this, false, "Specific internal energy", p);
}
double SolidLiquidObject::Entropy(const PropInfoItems& p) {
  return EnergyOrEntropy(*this, true, "Specific entropy", p);
}

// Builds enthalpy as u + P * v from IntEnergy and Volume, so it needs temperature and pressure, in
// either order. Volume depends on temperature alone, which leaves pressure to act only through the
// product.
double SolidLiquidObject::Enthalpy(const PropInfoItems& p) {
  if (!GetLookupTable()) return kPropertyFailed;
  const bool tp = NIndVar == 2 && ((VarType[0] == 1 && VarType[1] == 2) || (VarType[0] == 2 && VarType[1] == 1));
  if (!tp) {
    SetPlaceholder(1, SubstanceName);
    SetPlaceholder(2, "Enthalpy");
    SetError(kMsgInputTP);
    return kPropertyFailed;
  }
  // IntEnergy and Volume accept temperature as their only variable, so the object is switched to
  // that form for a while. Every return after the switch has to call restore first, or the next
  // operation would see the wrong inputs.
  const int heldN = NIndVar;
  const auto heldTypes = VarType;
  const double T = VarType[0] == 1 ? p[0] : p[1];
  const double P = VarType[0] == 2 ? p[0] : p[1];
  NIndVar = 1;
  VarType = {1, 0, 0};
  const PropInfoItems tOnly{T, 0.0, 0.0};
  auto restore = [&] {
    NIndVar = heldN;
    VarType = heldTypes;
  };
  double Tmax = 0, Tmin = 0;
  // Tests for "u" data up front, so that a missing column is reported as missing enthalpy rather
  // than internal energy.
  if (!GetTRange("u", "Specific enthalpy", Tmax, Tmin)) {
    restore();
    return kPropertyFailed;
  }
  // u and v in the internal units: switch the molar basis off for the parts.
  const bool heldChecking = Checking;
  double u = 0, v = 0;
  {
    const SpecificType heldSpec = UnitInfo().Specific;
    // Otherwise both parts would come back multiplied by the molar mass, and CheckMolar at the end
    // would apply it again.
    UnitInfo().Specific = SpecificType::Mass;
    u = IntEnergy(tOnly);
    // Skipped after a failed u, so the first error is the one reported.
    if (ErrorState <= 0) v = Volume(tOnly);
    UnitInfo().Specific = heldSpec;
  }
  Checking = heldChecking;
  restore();
  if (ErrorState > 0) return kPropertyFailed;
  PropertyConversionOn = true;
  // The parts arrive in the user's units and go back to internal units before they are added: u =
  // 100, P = 200 and v = 0.001 give h = 100.2.
  u = ToSI(Qty::Enthalpy, u);
  v = ToSI(Qty::SpecificVolume, v);
  const double Pk = ToSI(Qty::Pressure, P);
  double h = u + Pk * v;
  ConvertFromSI(Qty::Enthalpy, h);
  return CheckMolar("Enthalpy", h);
}

// Combines three lookups as c * mu / k and stops at the first that fails. An error already pending
// on entry also ends the call, since the later tests could not tell it from a new one.
double SolidLiquidObject::Prandtl(const PropInfoItems& p) {
  if (Checking || ErrorState > 0) return kPropertyFailed;
  const double mu = Viscosity(p);
  if (ErrorState > 0) return kPropertyFailed;
  double k = Conductivity(p);
  if (ErrorState > 0) return kPropertyFailed;
  const double c = SpecHeat(p);
  if (ErrorState > 0) return kPropertyFailed;
  // With energy in kJ, c is per kJ while k is in watts, so k is scaled to match: c = 4.18, mu =
  // 0.001 and k = 0.6 give 0.00418 / 0.0006, about 7.
  if (UnitInfo().Units == UnitType::SI && UnitInfo().EUnits == EnergyType::kJoule) k /= 1000.0;
  return c * mu / k;
}

// ---- installation -------------------------------------------------------------------------------

void ScanSolidLiquidTables() {
  const std::string root = JoinPath(ProgramFolder(), "USERLIB/ZOR_SYSTEM/INCOMPRESSIBLE");
  const std::optional<std::string> dir = ResolvePath(root);
  auto& names = SolidLiquidNames();
  auto& paths = TablePaths();
  // Names may exist before the scan. They get empty paths here, so the two lists stay parallel
  // even when the folder is missing.
  paths.resize(names.size());
  if (!dir || !IsDirectory(*dir)) return;
  std::vector<std::pair<std::string, std::string>> found;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(*dir, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    const std::string file = it->path().filename().string();
    if (UpperCase(FileExtension(file)) != ".LKT") continue;
    found.emplace_back(StripExtension(file), it->path().string());
  }
  // Substance numbers follow from the order of adding, so sorting makes them independent of the
  // directory order.
  std::sort(found.begin(), found.end());
  for (const auto& [name, path] : found) {
    int k = FindSolidLiquid(name);
    if (k == 0) {
      names.push_back(name);
      paths.push_back(path);
    } else {
      // A known name keeps its number and takes the new path. If two folders hold the same table
      // name, the path that sorts last wins.
      paths[static_cast<size_t>(k) - 1] = path;
    }
  }
  // Forgets all loaded references, because paths may have changed; each table is looked up again
  // on its next use.
  TableRefs().assign(names.size(), 0);
}

// Adds one substance, or gives an existing one a new path, and returns its number counted from 1.
// All references are reset, not just this one, which costs the others only a new lookup.
int AddSolidLiquidTable(const std::string& name, const std::string& path) {
  auto& names = SolidLiquidNames();
  auto& paths = TablePaths();
  paths.resize(names.size());
  int k = FindSolidLiquid(name);
  if (k == 0) {
    names.push_back(name);
    paths.push_back(path);
    k = static_cast<int>(names.size());
  } else {
    paths[static_cast<size_t>(k) - 1] = path;
  }
  TableRefs().assign(names.size(), 0);
  return k;
}

void InstallSolidLiquidClass() {
  RegisterSolidLiquidClass(MakeSolidLiquid);
  // Fills the name and path lists that GetLookupTable uses to turn a substance number into a file.
  ScanSolidLiquidTables();
}

}  // namespace zor
