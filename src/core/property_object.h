// Base class of every property object (one class per substance family and per
// substance). The compiler makes one object per property call; the evaluator
// calls the operation of the property asked for. An operation a class does not
// supply returns kPropertyFailed (-999) and reports "not available": message
// 215 with the property's name in %%1, 118 for the moist-air operations and
// T_sat/P_sat, 119 for MolarMass.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "core/message_ids.h"
#include "core/values.h"

namespace zor {

// Values of the independent variables of a call, in the order of VarType.
using PropInfoItems = std::array<double, 3>;
// Result block of the Plots operation.
using InfoArray = std::array<double, 10>;

// The generation of the property calls' memos (PropertyObject::Memo): a new
// generation starts with every compile, solve and run, so that no answer is
// kept across a change of the unit system or another setting.
uint64_t PropertyMemoGeneration();
void ForgetPropertyMemos();

// The coordinates of one curve of a property diagram; `allocated` false stands
// for no arrays.
struct PropertyPlotCurve {
  bool allocated = false;
  std::vector<double> x, y;
};

// The operations in their fixed slot order (slot 0 is the destructor).
enum class PropertyOp : int {
  Done = 0,
  isIdealGas = 1,
  MolarMass = 2,
  Tcrit = 3,
  Pcrit = 4,
  vcrit = 5,
  diPoleF = 6,
  Temperature = 7,
  Pressure = 8,
  Enthalpy = 9,
  IntEnergy = 10,
  Entropy = 11,
  Volume = 12,
  Quality = 13,
  SpecHeat = 14,
  CVF = 15,
  Viscosity = 16,
  Conductivity = 17,
  WetBulb = 18,
  DewPoint = 19,
  AbsHum = 20,
  RelHum = 21,
  Prandtl = 22,
  SoundSpeed = 23,
  SurfaceTension = 24,
  VolExpCoef = 25,
  Plots = 26,
  aCentricFactor = 27,
  Fugacity = 28,
  Ttriple = 29,
  T_sat = 30,
  P_sat = 31,
  enthalpyoffusion = 32,
  LJ_ek = 33,
  LJ_sigma = 34,
  Phase = 35,
  Compressibility = 36,
  FreezingPt = 37,
  ElectricalResistivity = 38,
  LinearExpCoef = 39,
  TotalThermalExp = 40,
  YoungsModulus = 41,
  PoissonsRatio = 42,
  UltimateStress = 43,
  YieldStress = 44,
  Emissivity = 45,
  NormalBoilingPt = 46,
  Enthalpy_vaporization = 47,
  MolarMass_soln = 48,
  IsentropicExponent = 49,
};
inline constexpr int kPropertyOpCount = 50;

class PropertyObject {
 public:
  // Sets SubstanceNo and ExternalStrNo to 0; all other fields start zero/false.
  PropertyObject() = default;
  virtual ~PropertyObject();
  PropertyObject(const PropertyObject&) = default;
  PropertyObject& operator=(const PropertyObject&) = default;

  int CodeCharNo = 0;     // property code of the call this object answers
  int SubstanceNo = 0;    // index in the substance table
  int HelpContext = 0;    // help context of the substance family
  int ExternalStrNo = 0;  // string index of the substance name of the call
  bool Checking = false;  // set while the compiler tries the call
  int NIndVar = 0;        // independent variables given in the call (<= 3)
  std::array<int, 3> VarType{};  // their indicator codes, in call order
  PropertyObject* NextObject = nullptr;  // next object of the equation (not owned)
  double DELTAH_Fusion = 0.0;
  // The evaluator's last clean answer of this call: the same operation on the
  // same inputs (bit for bit) within one memo generation answers the same.
  struct CallMemo {
    uint64_t Generation = 0;  // 0: nothing kept
    int Op = -1;
    int Substance = 0, Name = 0;  // SubstanceNo and ExternalStrNo of the answer
    PropInfoItems Inputs{};
    double Result = 0.0;
  };
  CallMemo Memo;

  // The operations, in slot order 1..49.
  virtual double isIdealGas(const PropInfoItems& p);
  virtual double MolarMass(const PropInfoItems& p);
  virtual double Tcrit(const PropInfoItems& p);
  virtual double Pcrit(const PropInfoItems& p);
  virtual double vcrit(const PropInfoItems& p);
  virtual double diPoleF(const PropInfoItems& p);
  virtual double Temperature(const PropInfoItems& p);
  virtual double Pressure(const PropInfoItems& p);
  virtual double Enthalpy(const PropInfoItems& p);
  virtual double IntEnergy(const PropInfoItems& p);
  virtual double Entropy(const PropInfoItems& p);
  virtual double Volume(const PropInfoItems& p);
  virtual double Quality(const PropInfoItems& p);
  virtual double SpecHeat(const PropInfoItems& p);
  virtual double CVF(const PropInfoItems& p);
  virtual double Viscosity(const PropInfoItems& p);
  virtual double Conductivity(const PropInfoItems& p);
  virtual double WetBulb(const PropInfoItems& p);
  virtual double DewPoint(const PropInfoItems& p);
  virtual double AbsHum(const PropInfoItems& p);
  virtual double RelHum(const PropInfoItems& p);
  virtual double Prandtl(const PropInfoItems& p);
  virtual double SoundSpeed(const PropInfoItems& p);
  virtual double SurfaceTension(const PropInfoItems& p);
  virtual double VolExpCoef(const PropInfoItems& p);
  // Fills the 10 values of info (the base: zeros).
  virtual void Plots(const PropInfoItems& p, InfoArray& info);
  virtual double aCentricFactor(const PropInfoItems& p);
  virtual double Fugacity(const PropInfoItems& p);
  virtual double Ttriple(const PropInfoItems& p);
  virtual double T_sat(const PropInfoItems& p);
  virtual double P_sat(const PropInfoItems& p);
  virtual double enthalpyoffusion(const PropInfoItems& p);
  virtual double LJ_ek(const PropInfoItems& p);
  virtual double LJ_sigma(const PropInfoItems& p);
  virtual double Phase(const PropInfoItems& p);
  virtual double Compressibility(const PropInfoItems& p);
  virtual double FreezingPt(const PropInfoItems& p);
  virtual double ElectricalResistivity(const PropInfoItems& p);
  virtual double LinearExpCoef(const PropInfoItems& p);
  virtual double TotalThermalExp(const PropInfoItems& p);
  virtual double YoungsModulus(const PropInfoItems& p);
  virtual double PoissonsRatio(const PropInfoItems& p);
  virtual double UltimateStress(const PropInfoItems& p);
  virtual double YieldStress(const PropInfoItems& p);
  virtual double Emissivity(const PropInfoItems& p);
  virtual double NormalBoilingPt(const PropInfoItems& p);
  virtual double Enthalpy_vaporization(const PropInfoItems& p);
  virtual double MolarMass_soln(const PropInfoItems& p);
  virtual double IsentropicExponent(const PropInfoItems& p);

  // One request of the property plot (see the request codes of the plot
  // dialog): a default-values request answers the count in nCode and the
  // values in info (value k at info[k - 1]); a line request draws the line
  // whose value is info[nCode - 1] and answers its n points in x and y, in
  // the user's units and in the order of the diagram's axes. The base class
  // answers zeros in info and no points; a code a family does not answer
  // gives n = 0 and empty arrays. Failures set the error state.
  virtual void PlotRequest(int code, int& nCode, InfoArray& info, int& n, std::vector<double>& x,
                           std::vector<double>& y);

  // Calls the operation of a slot (1..49; Plots answers 0 and discards its
  // block). Slot 0 and numbers out of range answer kPropertyFailed.
  double Call(PropertyOp op, const PropInfoItems& p);

 protected:
  // The default failures; all return kPropertyFailed.
  // A: message id unless checking or an error is pending; no placeholder.
  double FailA(int messageId);
  // B: %%1 := name always; message id unless checking or an error is pending.
  double FailB(const char* name, int messageId = kMsgPropertyNotAvailable);
  // C: %%1 := name and message 215, only unless checking or an error is pending.
  double FailC(const char* name);
  // D: %%1 := name and message 118, always (replaces a pending error).
  double FailD(const char* name);
};

}  // namespace zor
