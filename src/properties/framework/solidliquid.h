// Incompressible solids and liquids: each substance is a lookup table
// <name>.LKT under USERLIB/ZOR_SYSTEM/INCOMPRESSIBLE of the program folder (or
// a subfolder), whose columns give properties against temperature (column
// "T" in K, ascending) in the internal SI units and whose CONSTANTS column
// holds the constants by row (1 molar mass, 2 freezing point, 3 phase (0
// solid), 4 enthalpy of fusion, 5 normal boiling point, 6..8 critical T, P, v).
//
// One property class serves them all (substance number 1000); the object
// keeps no copy of the table: every operation reads the loaded lookup file
// (reloaded by the lookup-file layer when it changes on disk). Properties are
// linear in temperature between rows; a temperature outside a column's range
// is clamped with a warning, except for the internal energy and entropy,
// which are extrapolated with the specific heat.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "core/property_object.h"
#include "core/unitconv.h"

namespace zor {

struct LookupFileRec;

class SolidLiquidObject : public PropertyObject {
 public:
  SolidLiquidObject() = default;

  std::string TableName;      // SubstanceName + ".LKT"
  std::string SubstanceName;  // entry ExternalStrNo of SolidLiquidNames
  int NRows = 0;
  std::string TU;             // " " + the user's temperature unit

  double isIdealGas(const PropInfoItems& p) override;
  double MolarMass(const PropInfoItems& p) override;
  double FreezingPt(const PropInfoItems& p) override;
  double Phase(const PropInfoItems& p) override;
  double enthalpyoffusion(const PropInfoItems& p) override;
  double NormalBoilingPt(const PropInfoItems& p) override;
  double Tcrit(const PropInfoItems& p) override;
  double Pcrit(const PropInfoItems& p) override;
  double vcrit(const PropInfoItems& p) override;
  double Volume(const PropInfoItems& p) override;
  double SpecHeat(const PropInfoItems& p) override;
  double CVF(const PropInfoItems& p) override;
  double Conductivity(const PropInfoItems& p) override;
  double Viscosity(const PropInfoItems& p) override;
  double IntEnergy(const PropInfoItems& p) override;
  double Entropy(const PropInfoItems& p) override;
  double Enthalpy(const PropInfoItems& p) override;
  double P_sat(const PropInfoItems& p) override;
  double SurfaceTension(const PropInfoItems& p) override;
  double ElectricalResistivity(const PropInfoItems& p) override;
  double VolExpCoef(const PropInfoItems& p) override;
  double LinearExpCoef(const PropInfoItems& p) override;
  double TotalThermalExp(const PropInfoItems& p) override;
  double YoungsModulus(const PropInfoItems& p) override;
  double PoissonsRatio(const PropInfoItems& p) override;
  double UltimateStress(const PropInfoItems& p) override;
  double YieldStress(const PropInfoItems& p) override;
  double Emissivity(const PropInfoItems& p) override;
  double Enthalpy_vaporization(const PropInfoItems& p) override;
  double Prandtl(const PropInfoItems& p) override;

  // Finds (loading when needed) the substance's table; false with the error
  // state set (354) when it cannot be had.
  bool GetLookupTable();
  // Temperatures of the first and last rows whose column colName is set.
  bool GetTRange(const char* colName, const char* propName, double& Tmax, double& Tmin);
  // Input temperature (user units) to K, clamped into [Tmin, Tmax] with a warning.
  void CheckT(const char* propName, double& TK, double Tin, double Tmax, double Tmin);
  // The current column's value at TK (K), linear between rows.
  double InterpolateV(double TK) const;
  // Row N of the CONSTANTS column; -999 with error 833 when missing.
  double GetConstant(int N, const char* propName);
  // On the molar basis: V times the molar mass (error 834 without one).
  double CheckMolar(const char* propName, double V);
  bool Check0Input(const char* fName);
  bool Check1Input(const char* fName);

 private:
  const LookupFileRec* file_ = nullptr;
  int tCol_ = 0;  // column "T" (1-based), 0 none
  int aCol_ = 0;  // column of the property being computed
  double Cell(int row, int col) const;
  // A temperature function of one column (the common path of most operations).
  double TemperatureFunction(const char* col, const char* rangeName, const char* checkName,
                             const char* inputName, Qty unitCode, bool molar, const PropInfoItems& p);
  int FindColumn(const char* name, bool exact) const;
};

// Registers the class with the property factory and fills SolidLiquidNames
// from the tables found under USERLIB/ZOR_SYSTEM/INCOMPRESSIBLE of the
// program folder (and its subfolders). Once, at start-up.
void InstallSolidLiquidClass();
// Rescans the folder (tests, a changed program folder).
void ScanSolidLiquidTables();
// Adds a solid or liquid read from the table at path (tests, user tables);
// answers its 1-based index in SolidLiquidNames.
int AddSolidLiquidTable(const std::string& name, const std::string& path);
// Full path of the table of solid/liquid index k (1-based), "" when unknown.
std::string SolidLiquidTablePath(int k);

}  // namespace zor
