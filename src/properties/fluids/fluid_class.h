// The common anatomy of the Helmholtz library's fluid classes.
//
// A fluid class derives from a transport base (eos/transport.h) or from an
// in-library family base, and its constructor runs these steps:
//   1. StoreFluidConstants(*this, kConstants): ID, isBlend and the scalar
//      constants (everything of FluidConstants but sigmaLJ and ek);
//   2. point Equation at its HelmholtzEquation table (or override the Phi_*
//      operations) and Ancillaries at its SaturationAncillaries (or override
//      PSat, rho_f, rho_g), fill the transport coefficients the base reads;
//   3. ShiftReference();
//   4. StoreLennardJones(*this, kConstants), then the fields read only by
//      transport operations.
// Tables are written by tools/make_helmholtz_tables.py from the fluid
// coefficient files and kept as constant arrays in the fluid's source.
//
// Units: K, kPa, m^3/kg, kg/kmol, kJ/(kmol K), N/m, debye, Angstrom, and the
// enthalpy of fusion in kJ/kmol; -999 marks a value that is not given.
#pragma once
#include <array>
#include <initializer_list>
#include <utility>
#include <memory>
#include <string>

#include "core/property_object.h"
#include "core/unitconv.h"
#include "properties/eos/geneos.h"

namespace zor {

struct FluidConstants {
  int ID = 0;
  bool isBlend = false;
  double R = 8.314472;
  double TCC = 0, PCC = 0;
  double VCC = 0;  // m^3/kg
  double MW = 0;
  double Tf = -999, DELTAH_Fusion = -999, DipoleV = 0;
  double TPlotLow = 0, TPLotHigh = 0;
  double TCorrMin = 0, TCorrMax = 0, PCorrMax = 0;
  double TSurTenMin = -999, TSurTenMax = -999;
  std::array<double, 3> SurTenC{0, 0, 0};
  std::array<double, 3> SurTenX{1, 1, 1};
  double sigmaLJ = -999, ek = -999;
};

// Step 1 of the constructor: everything but the Lennard-Jones constants.
void StoreFluidConstants(GenEOS& f, const FluidConstants& c);
// Step 4: the Lennard-Jones constants (stored after the reference shift).
inline void StoreLennardJones(GenEOS& f, const FluidConstants& c) {
  f.sigmaLJ = c.sigmaLJ;
  f.ek = c.ek;
}

// The ideal part of a fluid whose ideal-gas heat capacity is given:
// cp0/R = sum c_k T^k over the pairs (c_k, k) (T in K, R the gas constant of
// the cp0 basis), integrated from the reference state T0, rho0 (kg/m^3)
// where the ideal-gas enthalpy is hR R and the entropy sR R (hR in K, sR
// dimensionless). Tc and rhoc (kg/m^3) are the reducing values of tau and
// delta. T^-1 terms are not supported (none of the library's fluids uses one).
IdealHelmholtz IdealFromCp0Poly(double Tc, double rhoc, double T0, double rho0,
                                std::initializer_list<std::pair<double, double>> cpR,
                                double hR = 0, double sR = 0);

// x^y for x > 0 and 0 otherwise (the ancillaries' rule for real powers of a
// distance from the critical point, so that they are defined above Tc).
double PosPow(double x, double y);

// The state of a transport call: doCalc on the object's inputs (dependent
// code 3 when an input is internal energy, else 4), the two-phase refusal
// (error 214 with %%1 name, %%2 the quality, next help context help), and T
// (K), P (kPa), rho (kg/m^3 whatever the basis) and the quality in SI.
// False (the caller answers -999) while checking, after an error of the
// state or for a two-phase state.
struct TransportStateSI {
  double T = 0, P = 0, rho = 0, x = 0;
};
bool TransportCallState(GenEOS& f, const PropInfoItems& p, const char* name, int help,
                        TransportStateSI& s);

// Property values of a transport model in SI, returned in the user's units:
// Qty::Viscosity (Pa s) or Qty::Conductivity (W/(m K)); an error set during
// the computation leaves the value unconverted.
double TransportResult(Qty quantity, double valueSI);

// Sets error id with %%1 = text and answers -999.
double FluidFail(int id, const char* text);

// The warning of a single value of a blend (message 841: "%%1 is a mixture.
// The value provided for the critical %%2 is determined from a mixture
// model.").
void AddMixtureWarning(const GenEOS& f, const char* what);

// Maker for RegisterPropertyClass.
template <class Fluid>
std::unique_ptr<PropertyObject> MakeFluid(int) {
  return std::make_unique<Fluid>();
}

}  // namespace zor
