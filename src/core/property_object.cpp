/*
 * Supplies the default behaviour of every property operation and the dispatch from an operation
 * code to its virtual method. A derived class overrides what it can compute; the rest lands here,
 * where most operations go through one of four failure helpers that return kPropertyFailed and
 * differ in when they touch the shared error state and the message placeholder. A few defaults are
 * real answers instead of failures. The memo generation counter is separate from the objects and
 * shared by all of them.
 */
#include "core/property_object.h"

#include "core/errors.h"

namespace zor {

namespace {
// Starts at 1 because a CallMemo with Generation 0 holds nothing, so a newly made object cannot
// match the current generation.
uint64_t g_memoGeneration = 1;
}  // namespace

uint64_t PropertyMemoGeneration() { return g_memoGeneration; }
// Outdates kept answers by number alone: a memo stamped 4 no longer equals a counter at 5, so no
// object has to be visited.
void ForgetPropertyMemos() { ++g_memoGeneration; }

// NextObject is left alone, so deleting one object does not delete the rest of its chain.
PropertyObject::~PropertyObject() = default;

double PropertyObject::FailA(int messageId) {
  // The first error wins: a positive ErrorState is kept, so later failures in the same calculation
  // do not hide the original cause. While Checking is set, the returned value is the only sign of
  // failure.
  if (!Checking && ErrorState <= 0) ErrorState = messageId;
  return kPropertyFailed;
}

double PropertyObject::FailB(const char* name, int messageId) {
  // Stands outside the test below, so the name is set even on a trial call that records no
  // message.
  SetPlaceholder(1, name);
  if (!Checking && ErrorState <= 0) ErrorState = messageId;
  return kPropertyFailed;
}

double PropertyObject::FailC(const char* name) {
  // The placeholder is written only together with the message number, so a message already pending
  // keeps the name it was reported with.
  if (!Checking && ErrorState <= 0) {
    SetPlaceholder(1, name);
    ErrorState = kMsgPropertyNotAvailable;
  }
  return kPropertyFailed;
}

double PropertyObject::FailD(const char* name) {
  SetPlaceholder(1, name);
  // No test of Checking or of a pending error comes first: a trial call also leaves this message
  // set, and an ErrorState of 58 would be replaced.
  ErrorState = kMsgNotApplicable;
  return kPropertyFailed;
}

// An answer, not a failure: a class that does not override this reports itself as an ideal gas,
// with no error to show that the default was used.
double PropertyObject::isIdealGas(const PropInfoItems&) { return 1.0; }
// Uses the helper without a name, so the placeholder keeps its earlier text.
double PropertyObject::MolarMass(const PropInfoItems&) { return FailA(kMsgFluidNotSpecified); }
// The string is the wording shown to the user, not a key for a lookup, and it need not match the
// method's name. With no message id given, FailB reports the property as not available.
double PropertyObject::Tcrit(const PropInfoItems&) { return FailB("Critical temperature"); }
double PropertyObject::Pcrit(const PropInfoItems&) { return FailB("Critical pressure"); }
double PropertyObject::vcrit(const PropInfoItems&) { return FailB("Critical volume"); }
double PropertyObject::diPoleF(const PropInfoItems&) { return FailB("Dipole"); }
double PropertyObject::Temperature(const PropInfoItems&) { return FailB("Temperature"); }
double PropertyObject::Pressure(const PropInfoItems&) { return FailB("Pressure"); }
double PropertyObject::Enthalpy(const PropInfoItems&) { return FailB("Enthalpy"); }
double PropertyObject::IntEnergy(const PropInfoItems&) { return FailB("IntEnergy"); }
double PropertyObject::Entropy(const PropInfoItems&) { return FailB("Entropy"); }
double PropertyObject::Volume(const PropInfoItems&) { return FailB("Volume"); }
double PropertyObject::Quality(const PropInfoItems&) { return FailB("Quality"); }
double PropertyObject::SpecHeat(const PropInfoItems&) { return FailB("SpecHeat"); }
double PropertyObject::CVF(const PropInfoItems&) { return FailB("CVF"); }
double PropertyObject::Viscosity(const PropInfoItems&) { return FailB("Viscosity"); }
double PropertyObject::Conductivity(const PropInfoItems&) { return FailB("Conductivity"); }
// This and the next three moist-air operations take the unconditional helper, so their message
// appears even if another error is pending.
double PropertyObject::WetBulb(const PropInfoItems&) { return FailD("Wetbulb"); }
double PropertyObject::DewPoint(const PropInfoItems&) { return FailD("DewPoint"); }
double PropertyObject::AbsHum(const PropInfoItems&) { return FailD("AbsSum"); }
double PropertyObject::RelHum(const PropInfoItems&) { return FailD("RelHum"); }
double PropertyObject::Prandtl(const PropInfoItems&) { return FailB("Prandtl"); }
double PropertyObject::SoundSpeed(const PropInfoItems&) { return FailB("SoundSpeed"); }
double PropertyObject::SurfaceTension(const PropInfoItems&) { return FailB("Surface tension"); }
double PropertyObject::VolExpCoef(const PropInfoItems&) { return FailB("VolExpCoef"); }
void PropertyObject::Plots(const PropInfoItems&, InfoArray& info) { info.fill(0.0); }
// The second argument, the caller's count, is not written here. A caller that asks for default
// values must set it beforehand if it reads it after a class without plots has answered.
void PropertyObject::PlotRequest(int, int&, InfoArray& info, int& n, std::vector<double>& x,
                                 std::vector<double>& y) {
  info.fill(0.0);
  n = 0;
  x.clear();
  y.clear();
}
// The message names the property: without it the text would show whatever
// an earlier message left in %%1.
double PropertyObject::aCentricFactor(const PropInfoItems&) { return FailC("AcentricFactor"); }
double PropertyObject::Fugacity(const PropInfoItems&) { return FailB("Fugacity"); }
double PropertyObject::Ttriple(const PropInfoItems&) { return FailB("Triple point temperature"); }
// Shares its message number with the moist-air operations but goes through FailB, so it respects
// Checking and keeps a pending error.
double PropertyObject::T_sat(const PropInfoItems&) { return FailB("T_sat", kMsgNotApplicable); }
double PropertyObject::P_sat(const PropInfoItems&) { return FailB("P_sat", kMsgNotApplicable); }
double PropertyObject::enthalpyoffusion(const PropInfoItems&) { return FailB("Enthalpy_Fusion"); }
// Both Lennard-Jones operations give the same name, so the message does not tell which of the two
// was asked for.
double PropertyObject::LJ_ek(const PropInfoItems&) { return FailB("Lennard Jones potentials"); }
double PropertyObject::LJ_sigma(const PropInfoItems&) { return FailB("Lennard Jones potentials"); }
// Phase and Compressibility succeed by default. The factor 1 is that of an ideal gas, and neither
// sets an error, so a class for which these values are wrong has to override them.
double PropertyObject::Phase(const PropInfoItems&) { return 0.0; }
double PropertyObject::Compressibility(const PropInfoItems&) { return 1.0; }
double PropertyObject::FreezingPt(const PropInfoItems&) { return FailC("FreezingPt"); }
double PropertyObject::ElectricalResistivity(const PropInfoItems&) {
  return FailC("ElectcricalResistitivity");
}
double PropertyObject::LinearExpCoef(const PropInfoItems&) { return FailC("LinearExpCoef"); }
double PropertyObject::TotalThermalExp(const PropInfoItems&) {
  return FailC("LinearExpansionTotalThermalExp");
}
double PropertyObject::YoungsModulus(const PropInfoItems&) { return FailC("YoungsModulus"); }
double PropertyObject::PoissonsRatio(const PropInfoItems&) { return FailC("PoissonsRatio"); }
double PropertyObject::UltimateStress(const PropInfoItems&) { return FailC("UltimateStress"); }
double PropertyObject::YieldStress(const PropInfoItems&) { return FailC("YieldStress"); }
double PropertyObject::Emissivity(const PropInfoItems&) { return FailC("Emissivity"); }
double PropertyObject::NormalBoilingPt(const PropInfoItems&) { return FailC("NormalBoilingPt"); }
double PropertyObject::Enthalpy_vaporization(const PropInfoItems&) {
  return FailC("Enthalpy_vaporization");
}
// Unlike MolarMass, this names the property in its message and reports it as not available.
double PropertyObject::MolarMass_soln(const PropInfoItems&) { return FailC("MolarMass_soln"); }
double PropertyObject::IsentropicExponent(const PropInfoItems&) {
  return FailC("IsentropicExponent");
}

// Each case calls a virtual method, so the override of the object's own class runs. A new
// operation needs its enumerator, its virtual method and a case here; without the case it ends at
// the final return as a failure.
double PropertyObject::Call(PropertyOp op, const PropInfoItems& p) {
  switch (op) {
    case PropertyOp::isIdealGas: return isIdealGas(p);
    case PropertyOp::MolarMass: return MolarMass(p);
    case PropertyOp::Tcrit: return Tcrit(p);
    case PropertyOp::Pcrit: return Pcrit(p);
    case PropertyOp::vcrit: return vcrit(p);
    case PropertyOp::diPoleF: return diPoleF(p);
    case PropertyOp::Temperature: return Temperature(p);
    case PropertyOp::Pressure: return Pressure(p);
    case PropertyOp::Enthalpy: return Enthalpy(p);
    case PropertyOp::IntEnergy: return IntEnergy(p);
    case PropertyOp::Entropy: return Entropy(p);
    case PropertyOp::Volume: return Volume(p);
    case PropertyOp::Quality: return Quality(p);
    case PropertyOp::SpecHeat: return SpecHeat(p);
    case PropertyOp::CVF: return CVF(p);
    case PropertyOp::Viscosity: return Viscosity(p);
    case PropertyOp::Conductivity: return Conductivity(p);
    case PropertyOp::WetBulb: return WetBulb(p);
    case PropertyOp::DewPoint: return DewPoint(p);
    case PropertyOp::AbsHum: return AbsHum(p);
    case PropertyOp::RelHum: return RelHum(p);
    case PropertyOp::Prandtl: return Prandtl(p);
    case PropertyOp::SoundSpeed: return SoundSpeed(p);
    case PropertyOp::SurfaceTension: return SurfaceTension(p);
    case PropertyOp::VolExpCoef: return VolExpCoef(p);
    // The block is scratch space that is dropped on return. The answer is 0 even if an override
    // fails, so such a failure shows only in the error state.
    case PropertyOp::Plots: {
      InfoArray info{};
      Plots(p, info);
      return 0.0;
    }
    case PropertyOp::aCentricFactor: return aCentricFactor(p);
    case PropertyOp::Fugacity: return Fugacity(p);
    case PropertyOp::Ttriple: return Ttriple(p);
    case PropertyOp::T_sat: return T_sat(p);
    case PropertyOp::P_sat: return P_sat(p);
    case PropertyOp::enthalpyoffusion: return enthalpyoffusion(p);
    case PropertyOp::LJ_ek: return LJ_ek(p);
    case PropertyOp::LJ_sigma: return LJ_sigma(p);
    case PropertyOp::Phase: return Phase(p);
    case PropertyOp::Compressibility: return Compressibility(p);
    case PropertyOp::FreezingPt: return FreezingPt(p);
    case PropertyOp::ElectricalResistivity: return ElectricalResistivity(p);
    case PropertyOp::LinearExpCoef: return LinearExpCoef(p);
    case PropertyOp::TotalThermalExp: return TotalThermalExp(p);
    case PropertyOp::YoungsModulus: return YoungsModulus(p);
    case PropertyOp::PoissonsRatio: return PoissonsRatio(p);
    case PropertyOp::UltimateStress: return UltimateStress(p);
    case PropertyOp::YieldStress: return YieldStress(p);
    case PropertyOp::Emissivity: return Emissivity(p);
    case PropertyOp::NormalBoilingPt: return NormalBoilingPt(p);
    case PropertyOp::Enthalpy_vaporization: return Enthalpy_vaporization(p);
    case PropertyOp::MolarMass_soln: return MolarMass_soln(p);
    case PropertyOp::IsentropicExponent: return IsentropicExponent(p);
    case PropertyOp::Done: break;
  }
  // Reached for slot 0 and for values cast from numbers outside the enumeration. ErrorState is not
  // set here, so the caller has only the returned value to go by.
  return kPropertyFailed;
}

}  // namespace zor
