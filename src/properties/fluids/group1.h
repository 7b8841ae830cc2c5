// Helmholtz library fluids, first group: nitrogen and its family (argon,
// oxygen, air), the blends R410A, R407C, R404A, R507A, ammonia, methane,
// helium, carbon dioxide, R134a, R22, R32, R152a, ethane, neon, xenon,
// krypton, benzene, toluene, R227ea, isopentane, fluorine and ethylene.
#pragma once
#include <array>

#include "properties/eos/transport.h"

namespace zor {

// Registers the classes of this group with the property-object factory.
void InstallHelmholtzFluidsGroup1();

// ---- nitrogen family: own viscosity and conductivity model ----
class Nitrogen : public GenEOST1 {
 public:
  Nitrogen();
  double Viscosity(const PropInfoItems& p) override;
  double Conductivity(const PropInfoItems& p) override;
  double CollisionInt(double T) const;
  // Viscosity (uPa s) and conductivity (mW/(m K)) at T (K), rho (kg/m^3).
  double ViscosityAt(double T, double rho) const;
  double ConductivityAt(double T, double rho);

  std::array<double, 6> Nmu{}, ptmu{};
  std::array<int, 6> pdmu{}, plmu{}, Gammamu{};
  std::array<double, 10> Nk{}, ptk{};
  std::array<int, 10> pdk{}, plk{}, gammak{};

 protected:
  explicit Nitrogen(int);  // for the family: no constants stored
  void FillGammas();
};

class Argon : public Nitrogen {
 public:
  Argon();
  double rho_g(double T) override;
};

class Oxygen : public Nitrogen {
 public:
  Oxygen();
};

class Air_ha : public Nitrogen {
 public:
  Air_ha();
  double PSat(double T, double Q) override;
  double PBub(double T) override;
  double PDew(double T) override;
  double rho_f(double T) override;
  double rho_g(double T) override;
  double Tcrit(const PropInfoItems& p) override;
  double Pcrit(const PropInfoItems& p) override;
  double vcrit(const PropInfoItems& p) override;
  double Ttriple(const PropInfoItems& p) override;
  double T_sat(const PropInfoItems& p) override;
  double P_sat(const PropInfoItems& p) override;
};

// ---- refrigerant blends as pseudo-pure fluids ----
class R410A : public GenEOST1 {
 public:
  R410A();
  double Viscosity(const PropInfoItems& p) override;
  double Conductivity(const PropInfoItems& p) override;
  double Tcrit(const PropInfoItems& p) override;
  double Pcrit(const PropInfoItems& p) override;
  double vcrit(const PropInfoItems& p) override;
  double Ttriple(const PropInfoItems& p) override;
  double T_sat(const PropInfoItems& p) override;
  double P_sat(const PropInfoItems& p) override;
  double PSat(double T, double Q) override;
  double PBub(double T) override;
  double PDew(double T) override;
  double rho_f(double T) override;
  double rho_g(double T) override;
  // rho_f and rho_g take the phase equilibrium where the ancillaries cross
  // the critical density.
  bool PlainRefinement() const override { return false; }

  std::array<double, 3> AG{};
  std::array<double, 6> BG{};
  std::array<double, 2> AGC{};
  std::array<double, 4> BGC{};
  std::array<double, 4> NB{}, fB{}, ND{}, fD{};
  std::array<double, 6> ad{};
  std::array<double, 4> bd{};
  std::array<double, 6> rf{}, rg{};

  struct BlendData;  // the numbers a blend's constructor stores

 protected:
  explicit R410A(const BlendData& b);
};

class R407C : public R410A {
 public:
  R407C();
};
class R404A : public R410A {
 public:
  R404A();
};
class R507A : public R410A {
 public:
  R507A();
};

// ---- single fluids ----
class ammonia : public GenEOST1 {
 public:
  ammonia();
  double PSat(double T, double Q) override;
  double rho_f(double T) override;
  double rho_g(double T) override;
  double Viscosity(const PropInfoItems& p) override;
  double Conductivity(const PropInfoItems& p) override;
  static double ViscosityAt(double T, double rhoMolar);  // Pa s; mol/dm^3
  static double ConductivityAt(double T, double rho);    // W/(m K); kg/m^3
};

class Methane : public GenEOST2 {
 public:
  Methane();
};

class Helium : public GenEOST1 {
 public:
  Helium();
  double Ttriple(const PropInfoItems& p) override;
  double PSat(double T, double Q) override;
  double rho_f(double T) override;
  double rho_g(double T) override;
  double Viscosity(const PropInfoItems& p) override;
  double Conductivity(const PropInfoItems& p) override;
  static double ViscosityAt(double T, double rho);     // Pa s; kg/m^3
  static double ConductivityAt(double T, double rho);  // W/(m K); kg/m^3
};

class CarbonDioxide : public GenEOST3 {
 public:
  CarbonDioxide();
  double Viscosity(const PropInfoItems& p) override;
  double Conductivity(const PropInfoItems& p) override;
  // Viscosity in Pa s at T (K) and rho (kg/m^3), with its range warning.
  double mu(double T, double rho);
  // Conductivity in W/(m K) at T (K), P (kPa), rho (kg/m^3).
  double ConductivityAt(double T, double P, double rho);
};

class R134a : public GenEOST4 {
 public:
  R134a();  // own viscosity; conductivity of GenEOST4
  double PSat(double T, double Q) override;
  double rho_f(double T) override;
  double rho_g(double T) override;
  double Viscosity(const PropInfoItems& p) override;
};

class R22_ha : public GenEOST4 {
 public:
  R22_ha();
  double rho_g(double T) override;
};

class R32 : public GenEOST4 {
 public:
  R32();
  double PSat(double T, double Q) override;
  double rho_f(double T) override;
  double rho_g(double T) override;
};

class R152a : public GenEOST4 {
 public:
  R152a();
  double rho_g(double T) override;
};

class Ethane : public GenEOST2 {
 public:
  Ethane();
};

class NEON : public GenEOST1 {
 public:
  NEON();
  double PSat(double T, double Q) override;
  double rho_f(double T) override;
  double rho_g(double T) override;
};

// Xenon and krypton: region-wise residual polynomial (see group1_noble.cpp).
class RegionFluid : public GenEOST1 {
 public:
  void Helmholtz(double tau, double delta, HelmholtzDerivs& d) override;
  double Phi_id(double tau, double delta) override;
  double phi_res(double tau, double delta) override;
  double dPhi_res_delta(double tau, double delta) override;
  double dPhi_id_tau(double tau, double delta) override;
  double dPhi_res_tau(double tau, double delta) override;
  double rho_f(double T) override;
  double rho_g(double T) override;
  bool SinglePairEquilibrium() const override { return false; }
  struct Table;

 protected:
  virtual double RhoLEstimate(double T) { return Ancillaries->rhoL.Evaluate(T); }
  virtual double RhoVEstimate(double T) { return Ancillaries->rhoV.Evaluate(T); }
  const Table* table_ = nullptr;
};

class XENON : public RegionFluid {
 public:
  XENON();
};

class KRYPTON : public RegionFluid {
 public:
  KRYPTON();
  double PSat(double T, double Q) override;

 protected:
  double RhoVEstimate(double T) override;
};

class Benzene : public GenEOST1 {
 public:
  Benzene();
  double PSat(double T, double Q) override;
  double rho_g(double T) override;
  double Conductivity(const PropInfoItems& p) override;
};

class Toluene : public GenEOST1 {
 public:
  Toluene();
  double PSat(double T, double Q) override;
  double rho_f(double T) override;
  double rho_g(double T) override;
  double Conductivity(const PropInfoItems& p) override;
};

class R227ea : public GenEOST1 {
 public:
  R227ea();
  double PSat(double T, double Q) override;
  double rho_f(double T) override;
  double rho_g(double T) override;
};

class IsoPentane : public GenEOST1 {
 public:
  IsoPentane();
  double PSat(double T, double Q) override;
  double rho_g(double T) override;
  double Conductivity(const PropInfoItems& p) override;
};

class Fluorine : public GenEOST3 {
 public:
  Fluorine();
  double PSat(double T, double Q) override;
  double rho_f(double T) override;
  double rho_g(double T) override;
  double Viscosity(const PropInfoItems& p) override;
  double Conductivity(const PropInfoItems& p) override;
};

class Ethylene : public GenEOST1 {
 public:
  Ethylene();
  double rho_f(double T) override;
  double rho_g(double T) override;
};

}  // namespace zor
