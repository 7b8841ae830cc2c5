// Transport bases of the general Helmholtz engine: classes between GenEOS and
// the fluid classes that give viscosity and thermal conductivity from
// coefficient fields the fluid constructor fills.
//   GenEOST1  fitted dilute-gas and liquid functions of T with dense-gas
//             corrections (coefficients in VisCoef, ConCoef)
//   GenEOST2  collision-integral dilute gas, density and excess terms
//   GenEOST3  no transport data
//   GenEOST4  GenEOST1 dilute gas with hard-sphere liquid correlations
#pragma once
#include <array>

#include "properties/eos/geneos.h"

namespace zor {

class GenEOST1 : public GenEOS {
 public:
  // Element k of the tables is index k - 1 here.
  std::array<double, 13> VisCoef{};
  std::array<double, 13> ConCoef{};
  double Viscosity(const PropInfoItems& p) override;
  double Conductivity(const PropInfoItems& p) override;

 protected:
  // The state of a transport call: T (K), reduced density VCC/v (mass basis)
  // and quality; false with the error set (or while checking).
  bool TransportState(const PropInfoItems& p, const char* name, int help, double& T,
                      double& rhoR, double& x);
  // Warning 137 for T outside [lo, hi] of a fitted function (lo >= 0).
  void FitRangeWarning(double T, double lo, double hi) const;
  double DiluteViscosity(double T, int form, bool& failed);
  double PolarDensityCorrection(double mu0, double rhoR) const;
  double DiluteConductivity(double T, int form);
  double DenseGasConductivity(double lambda0, double rhoR, bool& failed) const;
};

class GenEOST2 : public GenEOS {
 public:
  // Triple point (K, MPa, mol/dm^3 liquid and vapour) and Eg: stored by the
  // fluids for reference, read by no operation.
  double Tt = 0, Pt = 0, rhotl = 0, rhotv = 0, Eg = 0;
  double sigma = 0, eps_k = 0, C0 = 0;
  std::array<double, 4> Fv{};
  std::array<double, 7> Ev{};
  std::array<double, 8> Et{};
  std::array<double, 2> Gt{};
  std::array<double, 9> Gi{};
  double Viscosity(const PropInfoItems& p) override;
  double Conductivity(const PropInfoItems& p) override;

 protected:
  bool MolarState(const PropInfoItems& p, const char* name, int help, double& T, double& rho);
  double Mu0(double T) const;
};

class GenEOST3 : public GenEOS {
 public:
  double Viscosity(const PropInfoItems& p) override;
  double Conductivity(const PropInfoItems& p) override;
};

class GenEOST4 : public GenEOST1 {
 public:
  std::array<double, 3> vo{};
  std::array<double, 2> co{};
  double Viscosity(const PropInfoItems& p) override;
  double Conductivity(const PropInfoItems& p) override;
};

}  // namespace zor
