// Helmholtz library fluids, first group: nitrogen and its family (argon,
// oxygen, air), the blends R410A, R407C, R404A, R507A, ammonia, methane,
// helium, carbon dioxide, R134a, R22, R32, R152a, ethane, neon, xenon,
// krypton, benzene, toluene, R227ea, isopentane, fluorine and ethylene.
#pragma once
#include <array>
#include <cmath>

#include "properties/eos/transport.h"

namespace zor {

// Registers the classes of this group with the property-object factory.
void InstallHelmholtzFluidsGroup1();

// A blend's bubble or dew line close to Tc: its pressure, or its density.
// Its fit is kept wherever it closes on the critical value in the manner of
// a coexistence line. One that stops doing so short of Tc is carried on from
// the innermost point where it still does, by a law that meets it there in
// value and slope and reaches the critical value at Tc (z = 1 - T/Tc):
// - a pressure, g = ln(Pc/P), must fall towards 0 with a local exponent
//   d ln g / d ln z below 2; it is carried on as g = a z + c z^2, rising to
//   Pc with a finite slope. (R407C's bubble fit passes above Pc from 0.4 K
//   below Tc and turns back to it over the last 0.1 K; R404A's within a few
//   mK; air's bubble fit over the last 34 mK below its Tj.)
// - a density, g = |rho - rho_c| / rho_c, must fall towards 0 with a local
//   exponent below 0.75 (that of a coexistence line is about 1/3; nearer 1
//   the end's density changes too slowly close to Tc, and the saturated
//   vapour's h turns up again within the last mK); it is carried on as
//   g = g_j (z/z_j)^b. (The dew-density fits of
//   R410A and R507A turn towards rho_c from about 0.1 K below Tc and cross
//   it within a few mK; their saturated vapour then turned back in h.)
// The join is found once, on 61 points evenly spaced in ln z from 0.04 to
// 1e-9.
class LineToCritical {
 public:
  enum Kind { Pressure, LiquidDensity, VapourDensity };
  explicit LineToCritical(Kind k) : kind_(k) {}
  // The line's value at T, given the fit's value there and its critical
  // value; fit(T) evaluates the fit at other temperatures (for the scan).
  template <class Fit>
  double At(double T, double Tc, double critical, double fitValue, Fit&& fit) {
    // (Beyond the scan the fit stands: the join is only looked for nearer Tc.)
    const double z = 1 - T / Tc;
    if (!(z < kOuter) || !(z > 0)) return fitValue;
    if (!set_) Find(Tc, critical, fit);
    if (!(z < z_)) return fitValue;
    if (kind_ == Pressure) return critical * std::exp(-(a_ + c_ * z) * z);
    const double g = a_ * std::pow(z / z_, c_);
    return critical * (kind_ == LiquidDensity ? 1 + g : 1 - g);
  }

 private:
  static constexpr double kOuter = 0.04;
  template <class Fit>
  void Find(double Tc, double critical, Fit& fit) {
    set_ = true;
    auto g = [&](double z) {
      const double f = fit(Tc * (1 - z));
      return kind_ == Pressure        ? std::log(critical / f)
             : kind_ == LiquidDensity ? f / critical - 1
                                      : 1 - f / critical;
    };
    const double limit = kind_ == Pressure ? 2 : 0.75;
    constexpr int kPoints = 61;
    constexpr double kInner = 1e-9, kStep = 1e-4;
    // The scan judges each point by the exponent between it and the point
    // before; the join takes the exponent at its point.
    double zs[kPoints], gs[kPoints];
    int bad = -1;
    for (int i = 0; i < kPoints && bad < 0; ++i) {
      zs[i] = kOuter * std::pow(kInner / kOuter, i / double(kPoints - 1));
      gs[i] = g(zs[i]);
      if (!(gs[i] > 0)) bad = i;
      if (i == 0 || bad >= 0) continue;
      const double b = std::log(gs[i - 1] / gs[i]) / std::log(zs[i - 1] / zs[i]);
      if (!(gs[i] < gs[i - 1]) || !(b < limit)) bad = i;
    }
    for (int j = bad - 1; j >= 0; --j) {
      const double z = zs[j];
      const double slope = (g(z * (1 + kStep)) - g(z * (1 - kStep))) / (2 * kStep * z);
      const double b = slope * z / gs[j];
      if (!(b > 0) || !(b < limit)) continue;
      z_ = z;
      if (kind_ == Pressure) {
        c_ = (b - 1) * gs[j] / (z * z);
        a_ = (2 - b) * gs[j] / z;
      } else {
        a_ = gs[j];
        c_ = b;
      }
      return;
    }
  }
  Kind kind_;
  bool set_ = false;
  // pressure: g = a z + c z^2; density: g = a (z / z_)^c; for z < z_
  double z_ = 0, a_ = 0, c_ = 0;
};

// The four lines of a blend, found once for every object of the fluid.
struct BlendLines {
  LineToCritical bubble{LineToCritical::Pressure}, dew{LineToCritical::Pressure};
  LineToCritical liquid{LineToCritical::LiquidDensity}, vapour{LineToCritical::VapourDensity};
};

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

 private:
  BlendLines& lines_;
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

 private:
  double PBubFit(double T) const;
  double PDewFit(double T) const;
  double LiquidFit(double T) const;
  double VapourFit(double T) const;
  BlendLines* lines_ = nullptr;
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
