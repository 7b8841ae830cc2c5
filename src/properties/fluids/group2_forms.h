// Building blocks of the second group of Helmholtz library fluids (butenes
// to n-dodecane): ideal parts given as lead terms or as an integrated
// ideal-gas heat capacity, explicit saturation ancillaries, and the class
// template that joins them with a residual table on a transport base.
//
// Every coefficient table is constant data; the evaluators allocate nothing.
#pragma once
#include <array>
#include <cmath>
#include <span>
#include <vector>

#include "properties/eos/geneos.h"
#include "properties/eos/helmholtz.h"
#include "properties/eos/transport.h"

namespace zor::g2 {

// ---------------------------------------------------------------------------
// Ideal part
//
//   alpha0 = ln delta + a1 + a2 tau + logTau ln tau + sum b tau^s
//            + sum v ln(1 - exp(-u tau))        (u / Tc when uInKelvin)
//            + [heat-capacity part]
//
// The heat-capacity part, present when segments is not empty, is the ideal
// gas referred to (T0, P0) with molar enthalpy h0 and entropy s0 there:
//
//   ln(T/(delta0 T0)) + h0/(R T) - s0/R - 1 + H(T)/T - S(T),
//   delta0 = P0 MW VCC/(R T0),  H = integral cp/R dT,  S = integral cp/(R T) dT
//
// with H and S integrated in closed form from T0 (or, for `indefinite`,
// taken as antiderivatives without a lower limit, plus hOff and sOff).
// A heat capacity given in several temperature ranges integrates the first
// range as the fit of the whole (definite from T0 or indefinite) and each
// later range from its own lower end.

struct PowTerm { double b, s; };         // b tau^s
struct PETerm { double v, u; };          // v ln(1 - exp(-u tau))
struct CpPoly { double c; int k; };      // c T^k in cp/R
struct CpPlanck { double a, theta; };    // a (th/T)^2 e^(th/T)/(e^(th/T) - 1)^2
struct CpHyper { double a, theta; bool isCosh; };  // a ((th/T)/sinh or cosh(th/T))^2

struct CpSegment {
  double Tlo;  // lower end of the range (the first range: ignored)
  std::span<const CpPoly> poly;
  std::span<const CpPlanck> planck = {};
  std::span<const CpHyper> hyper = {};
};

struct IdealPart {
  double a1 = 0, a2 = 0, logTau = 0;
  std::span<const PowTerm> powers = {};
  std::span<const PETerm> pe = {};
  bool uInKelvin = false;
  // heat-capacity form
  std::span<const CpSegment> segments = {};
  double T0 = 273.15, P0 = 101.325, h0 = 0, s0 = 0;
  bool indefinite = false;
  double hOff = 0, sOff = 0;
};

// alpha0 and its tau derivatives for a fluid of constants f.
void EvalIdeal(const IdealPart& p, const GenEOS& f, double tau, double delta, double& a0,
               double& a0t, double& a0tt);

// ---------------------------------------------------------------------------
// Saturation ancillaries in x = 1 - T/Tc (Tr = T/Tc):
//   S = (a0 + sum n x^e + lnTr ln Tr) / (Tr when divTr)
//   Pressure: PCC exp(S)        DensAdd: S/VCC
//   DensExp:  exp(S)/VCC        DensAbs: S in kg/m^3
// Real powers follow Power: x^e is 0 for x <= 0. trMax > 0 replaces a Tr
// above 1; xFloor > 0 replaces x <= 0; xMin > 0 answers PCC for 1 - T/Tc
// below it (pressure).
// refine 0/1 passes a density through Improve_rho as liquid/vapour.
struct AncTerm { double n, e; };
struct Anc {
  enum Kind { Pressure, DensAdd, DensExp, DensAbs };
  Kind kind = Pressure;
  std::span<const AncTerm> terms = {};
  double a0 = 0;
  bool divTr = false;
  double lnTr = 0;
  double trMax = 0, xFloor = 0, xMin = 0;
  int refine = -1;
  bool guarded = false;  // GuardedExp in place of exp
};

double EvalAnc(const Anc& a, GenEOS& f, double T);

// A series sum n_i theta^k_i in theta = (1 - Tr)^(1/q): the term is x^(k/q).
template <size_t N>
constexpr std::array<AncTerm, N> Series(const double (&n)[N], const int (&k)[N], double q) {
  std::array<AncTerm, N> r{};
  for (size_t i = 0; i < N; ++i) r[i] = {n[i], k[i] / q};
  return r;
}

struct Ancillaries3 {
  Anc pSat, rhoL, rhoV;
};

// Scalar constants of a fluid, in the units of GenEOS.
struct Constants {
  int ID;
  double R, MW, TCC, PCC, VCC, Tf, DELTAH_Fusion, TCorrMin, TCorrMax, PCorrMax, TPlotLow,
      TPLotHigh, TSurTenMin, TSurTenMax;
  double SurTenC[3], SurTenX[3];
  double DipoleV, sigmaLJ, ek;
};

// Stores c into f (all but ek and sigmaLJ, which follow the reference shift).
void StoreConstants(GenEOS& f, const Constants& c);
void StoreLJ(GenEOS& f, const Constants& c);

// ---------------------------------------------------------------------------
// A fluid: a transport base with the ideal part, a residual table and the
// ancillaries of the class. Every Helmholtz slot is answered analytically
// from these, all derivatives in one pass.
struct FluidForms {
  const IdealPart* ideal = nullptr;
  const ResidualHelmholtz* residual = nullptr;
  const Ancillaries3* anc = nullptr;
};

template <class Base>
class Fluid : public Base {
 public:
  void Helmholtz(double tau, double delta, HelmholtzDerivs& d) override {
    d = HelmholtzDerivs{};
    EvalIdeal(*forms_.ideal, *this, tau, delta, d.a0, d.a0_t, d.a0_tt);
    forms_.residual->Evaluate(tau, delta, d);
  }
  double Phi_id(double tau, double delta) override { return Ideal(tau, delta, 0); }
  double dPhi_id_tau(double tau, double delta) override { return Ideal(tau, delta, 1); }
  double dPhi_id_tau_tau(double tau, double delta) override { return Ideal(tau, delta, 2); }
  double phi_res(double tau, double delta) override { return Res(tau, delta).ar; }
  double dPhi_res_delta(double tau, double delta) override { return Res(tau, delta).ar_d; }
  double dPhi_res_delta_delta(double tau, double delta) override {
    return Res(tau, delta).ar_dd;
  }
  double dPhi_res_delta_tau(double tau, double delta) override {
    return Res(tau, delta).ar_dt;
  }
  double dPhi_res_tau(double tau, double delta) override { return Res(tau, delta).ar_t; }
  double dPhi_res_tau_tau(double tau, double delta) override { return Res(tau, delta).ar_tt; }
  double PSat(double T, double) override { return EvalAnc(forms_.anc->pSat, *this, T); }
  double rho_f(double T) override { return EvalAnc(forms_.anc->rhoL, *this, T); }
  double rho_g(double T) override { return EvalAnc(forms_.anc->rhoV, *this, T); }

 protected:
  FluidForms forms_;
  // The constructor protocol: constants, forms, reference state, then the
  // Lennard-Jones constants (transport arrays are stored before this).
  void Init(const Constants& c, const FluidForms& f) {
    StoreConstants(*this, c);
    forms_ = f;
    this->ShiftReference();
    StoreLJ(*this, c);
  }
  double Ideal(double tau, double delta, int which) const {
    double a[3];
    EvalIdeal(*forms_.ideal, *this, tau, delta, a[0], a[1], a[2]);
    return a[which];
  }
  HelmholtzDerivs Res(double tau, double delta) const {
    HelmholtzDerivs d;
    forms_.residual->Evaluate(tau, delta, d);
    return d;
  }
};

// Small helpers for tables written in K: critical volume from a molar
// critical density in kmol/m^3.
constexpr double VccFromMolar(double rhocMolar, double MW) { return 1.0 / (rhocMolar * MW); }
constexpr double IPow(double x, int k) {
  double r = 1;
  for (int i = 0; i < (k < 0 ? -k : k); ++i) r *= x;
  return k < 0 ? 1 / r : r;
}

}  // namespace zor::g2

namespace zor::g2 {

// A residual table of power terms n delta^d tau^t exp(-g delta^l) (l = 0:
// no exponential), optionally followed by Gaussian and general terms.
ResidualHelmholtz PowerTable(std::span<const double> n, std::span<const double> t,
                             std::span<const int> d, std::span<const int> l, double g = 1.0,
                             std::vector<ResidualHelmholtz::GaussianTerm> gauss = {},
                             std::vector<ResidualHelmholtz::GeneralTerm> general = {});

// The twelve-term short forms with their fixed exponents.
enum class ShortSet { NonPolar, Polar, Butene };
ResidualHelmholtz ShortForm(ShortSet set, std::span<const double> n);

}  // namespace zor::g2
