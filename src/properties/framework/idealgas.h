// Ideal gases: the common class IdealG (air itself, and the parent of every
// other ideal gas), the built-in gases, gases read from user .IDG files and
// species of the NASA polynomial file.
//
// A concrete gas supplies its constants and two functions of temperature:
// IntCpdt (enthalpy) and IntCpDTdt (the temperature part of the entropy, i.e.
// the entropy at PRef). Everything else (state inversions, specific heats,
// transport properties from the fits of the gas's data record, constants,
// plot data) is derived here. Inputs and results are in the user's units;
// inside everything is SI (K, kPa, kJ/kg or kJ/kmol, m^3/kg or m^3/kmol).
#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "core/property_object.h"

namespace zor {

// Data record of one ideal gas: the cp data of a file gas, the transport fits,
// critical data, triple point and name.
struct AirPropDataRec {
  double MW = 0.0;
  double Tn = 0.0;  // cp normalising temperature of a file gas; < 0 hyperbolic form
  double TUpper = 0.0, TLower = 0.0;
  std::array<double, 10> CpC{};
  std::array<double, 10> CpP{};
  double Tref = 0.0, PRef = 0.0, hRef = 0.0, sRef = 0.0;
  double hfg = 0.0, xTra = 0.0;
  std::array<double, 8> V1{};  // [0] form code, [1..6] viscosity coefficients
  double VTL = 0.0, VTH = 0.0;
  std::array<double, 8> C1{};  // [0] form code, [1..7] conductivity coefficients
  double CTL = 0.0, CTH = 0.0;
  double extra1 = 0.0, extra2 = 0.0;
  double Tc = -1.0, Pc = -1.0, vc = -1.0;  // K, kPa, m^3/kg; < 0.001 (vc < 1E-9) none
  double omega = -1.0;                     // < -0.5: none
  double Tf = -999.0;                      // triple point, K
  std::string GasName;
};

// Gas types of the built-in gases (the index of the shared record cache).
inline constexpr int kGasTypeAir = 201;
inline constexpr int kGasTypeLast = 223;

// The shared record of a built-in gas type (201..223), built on first use;
// nullptr for other numbers.
const AirPropDataRec* GetIdealGasData(int gasType);
// How many records the cache has built so far (for tests of sharing).
int IdealGasRecordsBuilt();

// Iterations that did not converge within their step limit since the counter
// was last reset (each also adds a warning).
extern int IdealGasInversionFailures;

class IdealG : public PropertyObject {
 public:
  ~IdealG() override;

  int RefNo = 0;
  double TRef = 0.0, PRef = 0.0, hRef = 0.0, sRef = 0.0, CpAvg = 0.0, R = 0.0, MW = 0.0;
  double ViscType = 0.0, CondType = 0.0;
  double DipoleV = -1.0, ek = -1.0, sigma = -1.0;
  double h0 = 0.0, s0 = 0.0;
  double TLow = 0.0, THigh = 0.0;
  // The gas's data record (shared for built-in gases, owned for file gases);
  // nullptr for NASA species.
  const AirPropDataRec* PropData = nullptr;

  double MolarMass(const PropInfoItems& p) override;
  double Tcrit(const PropInfoItems& p) override;
  double Pcrit(const PropInfoItems& p) override;
  double vcrit(const PropInfoItems& p) override;
  double diPoleF(const PropInfoItems& p) override;
  double Temperature(const PropInfoItems& p) override;
  double Pressure(const PropInfoItems& p) override;
  double Enthalpy(const PropInfoItems& p) override;
  double IntEnergy(const PropInfoItems& p) override;
  double Entropy(const PropInfoItems& p) override;
  double Volume(const PropInfoItems& p) override;
  double Quality(const PropInfoItems& p) override;
  double SpecHeat(const PropInfoItems& p) override;
  double CVF(const PropInfoItems& p) override;
  double Viscosity(const PropInfoItems& p) override;
  double Conductivity(const PropInfoItems& p) override;
  double Prandtl(const PropInfoItems& p) override;
  double SoundSpeed(const PropInfoItems& p) override;
  double SurfaceTension(const PropInfoItems& p) override;
  double VolExpCoef(const PropInfoItems& p) override;
  void PlotRequest(int code, int& nCode, InfoArray& info, int& n, std::vector<double>& x,
                   std::vector<double>& y) override;
  double aCentricFactor(const PropInfoItems& p) override;
  double Fugacity(const PropInfoItems& p) override;
  double Ttriple(const PropInfoItems& p) override;
  double enthalpyoffusion(const PropInfoItems& p) override;
  double LJ_ek(const PropInfoItems& p) override;
  double LJ_sigma(const PropInfoItems& p) override;
  double Phase(const PropInfoItems& p) override;
  double Compressibility(const PropInfoItems& p) override;
  double IsentropicExponent(const PropInfoItems& p) override;

  // Enthalpy at T (K) in internal units, h0 included (air's correlation here).
  virtual double IntCpdt(double T);
  // Entropy at T (K) and PRef in internal units, s0 included.
  virtual double IntCpDTdt(double T);
  virtual double isIdealG() { return 1.0; }

  // Property-plot data. code = 10 x diagram + request (diagram 1 T-s, 2 T-v,
  // 3 P-v, 4 P-h, 6 h-s; code 1 the constants). info is 1-based (info[0]
  // unused, at least 7 entries). A value request sets ncode to the number of
  // values; a line request reads the selecting value at info[ncode] and fills
  // x and y with n points (empty for requests without a line).
  void PlotData(int code, int& ncode, std::vector<double>& info, int& n,
                std::vector<double>& x, std::vector<double>& y);

 protected:
  IdealG() = default;
  // Divides the molar constants by MW on a mass basis and anchors h0 and s0 so
  // that h(TRef) = hRef and s(TRef, PRef) = sRef. Leaves the unit conversion
  // switch off.
  void SetupRefs();
  // Adds gas + " property correlations may not be accurate for temperatures
  // outside of the range " + range to the warnings list.
  void RangeWarning(const std::string& gas, const char* range);
  // Error 137 for a temperature (user's units) at which the correlation,
  // outside its range, gives a physically impossible value.
  void ImpossibleValueOutsideRange(double userT);
  // The range its temperature warnings name, in kelvin ("200<T<3500 K"); empty
  // where none is known.
  virtual std::string CorrelationRange() const;
  // True where T, below the correlation's range, has no physical value (the
  // specific heat of the fit is not positive there); never for the trial
  // temperatures of the gas's own inversions.
  virtual bool NoValueAt(double T);
  // Whether cp (SI, on the current basis) is a specific heat the gas can
  // have at T (K) outside the correlation's range, where a fit can turn over
  // or run off: none below 5/2 R (translation alone); below the range none
  // far above the value at its low end (modes only freeze out as the
  // temperature falls), above it none far above the value at its high end.
  // Inside the range every value of the fit stands.
  bool PossibleSpecHeat(double T, double cp);
  // Error 137 when a temperature the caller gave (T among the inputs) has
  // no value; true then.
  bool RefuseUserTemperature(double T);

 private:
  enum class Op { Temperature, Pressure, Enthalpy, IntEnergy, Entropy, Volume };
  struct Pair {
    bool hasT = false, hasP = false, hasS = false, hasV = false;
    double T = 0, P = 0, s = 0, v = 0;
  };
  bool ClassifyTwo(Op op, const PropInfoItems& p, Pair& out);
  // T (K) of a classified pair without T: (P, v), (P, s) or (s, v), SI.
  double TemperatureOfPair(const Pair& q);
  bool TemperatureOnly(const PropInfoItems& p, const char* name, int help);
  double CallInner(double (IdealG::*fn)(const PropInfoItems&), int n, int vt1, double x1,
                   int vt2 = 0, double x2 = 0.0);
  double TFromH(double h);
  double TFromU(double u);
  double TFromPS(double P, double s);
  double TFromSV(double s, double v);
  double Transport(bool viscosity, double T);
  double GasConstantForUnits(bool applyUnitStep);
  bool AnyLine(int code) const;
};

// Air (substance 1): IdealG with air's data and its own specific heat.
class Air : public IdealG {
 public:
  Air();
  double SpecHeat(const PropInfoItems& p) override;

 protected:
  bool NoValueAt(double T) override;
  std::string CorrelationRange() const override { return "100<T<3500 K"; }
};

// Base of the 22 built-in gases other than air: the polynomial, power-series
// and constant cp forms are told apart by a descriptor.
struct BuiltinGasInfo;
class BuiltinGas : public IdealG {
 public:
  explicit BuiltinGas(int gasType);
  double IntCpdt(double T) override;
  double IntCpDTdt(double T) override;
  const BuiltinGasInfo& Info() const { return *info_; }

 protected:
  const BuiltinGasInfo* info_;
  void WarnIfOutside(double T, bool enthalpy);
  std::string CorrelationRange() const override;
};

// Octane and hexane: hyperbolic cp form with their own specific heat.
class C8H18 : public BuiltinGas {
 public:
  C8H18() : C8H18(217) {}
  double IntCpdt(double T) override;
  double IntCpDTdt(double T) override;
  double SpecHeat(const PropInfoItems& p) override;
  std::array<double, 7> Cpc{};

 protected:
  explicit C8H18(int gasType);
};
class C6H14 : public C8H18 {
 public:
  C6H14() : C8H18(218) {}
};

// The built-in gas object of a substance number (4..103 as in the substance
// table), or nullptr when the number is not a built-in ideal gas.
std::unique_ptr<IdealG> MakeBuiltinIdealGas(int substanceNo);
// The gas type (202..223) of a built-in gas substance number, 0 for others.
int BuiltinGasType(int substanceNo);

// A gas from a user .IDG file (a substance-table entry with FilePath).
class JANAFFile : public IdealG {
 public:
  explicit JANAFFile(int substanceNo);
  ~JANAFFile() override;
  double IntCpdt(double T) override;
  double IntCpDTdt(double T) override;

 private:
  std::shared_ptr<AirPropDataRec> own_;
};

// Reads an .IDG file (after its header) into rec. Sets error 355 (cannot open)
// or 336 (%%1 header text, %%2 line number) and answers false on failure.
bool ReadIdealGasFile(const std::string& path, AirPropDataRec& rec);

// One species record of the NASA polynomial file.
struct NASARec {
  std::string Name;
  int NRanges = 0;
  double MW = 0.0, H0 = 0.0;
  std::array<double, 3> TMin{}, TMax{};
  std::array<double, 24> N{};
  std::array<double, 21> A{};
  std::array<double, 6> B{};
};
inline constexpr double kNasaGasConstant = 8.314;

// Record recordNo (1-based) of a NASA.DAT file; false (with error 100 and a
// text in StoredMessageText) when it cannot be read or is inconsistent.
bool ReadNasaRecord(const std::string& file, int recordNo, NASARec& rec);

class NASAGAS : public IdealG {
 public:
  explicit NASAGAS(int nasaRecordNo);
  double IntCpdt(double T) override;
  double IntCpDTdt(double T) override;
  double Phase(const PropInfoItems& p) override;
  // cp (kJ/kmol-K), H (kJ/kmol, formation included) and S (kJ/kmol-K) at T.
  void Compute(double T, double& cp, double& H, double& S);
  NASARec theNASARec;
  bool loaded = false;
};

}  // namespace zor
