// Reduced Helmholtz energy of a pure fluid, evaluated from coefficient tables.
//
// The equation of state is phi(tau, delta) = phi0 + phir with tau = Tc/T and
// delta = rho/rhoc. A fluid is described by one IdealHelmholtz table and one
// ResidualHelmholtz table; Evaluate fills the function and every first and
// second derivative the engine needs in one pass: shared powers of delta and
// tau are built once by multiplication, each distinct exp(-delta^c) is taken
// once, nothing is allocated.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

namespace zor {

// phi0, phir and their derivatives at one (tau, delta); subscripts name the
// variables differentiated by (t = tau, d = delta).
struct HelmholtzDerivs {
  double a0 = 0, a0_t = 0, a0_tt = 0;  // ideal part (a0_d = 1/delta, a0_dd = -1/delta^2)
  double ar = 0, ar_d = 0, ar_dd = 0, ar_t = 0, ar_tt = 0, ar_dt = 0;
};

// Ideal part: ln(delta) + a1 + a2 tau + c ln(tau) + sum n_i tau^t_i
//   + sum m_k ln(1 - exp(-theta_k tau))
//   + sum m_j ln(c_j + d_j exp(theta_j tau)).
// The last kind covers the ln(2/3 + exp(u tau)) term of air and the
// hyperbolic-cosine heat-capacity terms (c = d = 1, theta = -2F/Tc, m = -E).
// A heat-capacity term c T^k integrates to the power term
// -c Tc^k tau^(-k) / (k (k + 1)) plus lead terms (see
// tools/make_helmholtz_tables.py).
struct IdealHelmholtz {
  double a1 = 0, a2 = 0;     // lead terms
  double logTau = 0;         // coefficient of ln(tau)
  struct Power { double n, t; };
  struct PlanckEinstein { double m, theta; };
  struct Generalized { double m, c, d, theta; };
  std::vector<Power> powers;
  std::vector<PlanckEinstein> planck;
  std::vector<Generalized> generalized;
  void Evaluate(double tau, double delta, HelmholtzDerivs& out) const;
};

// Residual part: power terms n delta^d tau^t exp(-g delta^c) (c = 0: no
// exponential; g = 1 unless given), Gaussian bell terms, the non-analytic
// terms of the critical region and general exponential terms
// n delta^d tau^t exp(-g delta^l - h tau^m) with real exponents (real delta
// exponents, real l, and the tau-exponential terms of some newer equations).
//
// Term kinds that are sums of these need no kind of their own: the
// three-part form n tau^t (exp(-delta^2) - 1) is the pair of power terms
// {n, 0, t, 2} and {-n, 0, t, 0}; a density rescaled inside the exponential,
// exp(-k (s delta)^2), is g = k s^2 with c = 2.
class ResidualHelmholtz {
 public:
  struct PowerTerm { double n; int d; double t; int c; double g = 1.0; };
  struct GaussianTerm { double n; int d; double t; double alpha, epsilon, beta, gamma; };
  struct NonAnalyticTerm { double n, a, b, B, C, D, A, beta; };
  // n delta^d tau^t exp(-g delta^l - h tau^m); g = 0 or h = 0 drops that part.
  struct GeneralTerm { double n, d, t, g, l, h = 0.0, m = 0.0; };

  ResidualHelmholtz() = default;
  ResidualHelmholtz(std::vector<PowerTerm> p, std::vector<GaussianTerm> g,
                    std::vector<NonAnalyticTerm> na, std::vector<GeneralTerm> general = {});
  // Adds the residual terms to out (ar.. fields must be zeroed by the caller).
  void Evaluate(double tau, double delta, HelmholtzDerivs& out) const;
  // Adds ar and ar_t only (bit for bit as Evaluate gives them): what the
  // energies of a state of known pressure need.
  void EvaluateEnergy(double tau, double delta, HelmholtzDerivs& out) const;

 private:
  template <bool kAll>
  void EvaluateTerms(double tau, double delta, HelmholtzDerivs& out) const;
  struct Prepared {
    double n;
    int d;
    int c;
    double g;      // factor of delta^c in the exponential
    int tInt;      // integer exponent of tau (when tIsInt), else its whole part
    bool tIsInt;
    int frac;      // index of the fractional part of t in fracs_, or -1
    double t;
  };
  std::vector<Prepared> power_;
  std::vector<GaussianTerm> gauss_;
  std::vector<NonAnalyticTerm> nonAnalytic_;
  std::vector<GeneralTerm> general_;
  // Distinct fractional parts of the non-integer tau exponents: tau^t is
  // tau^floor(t) tau^frac, one exponential per fraction.
  std::vector<double> fracs_;
  bool eighths_ = false;  // every one a multiple of 1/8
  std::vector<int> usedC_;  // the exponents c of exp(-delta^c) in use
  int maxD_ = 0, maxTau_ = 0, maxC_ = 0;
};

// A complete fluid equation: both parts evaluated together.
struct HelmholtzEquation {
  IdealHelmholtz ideal;
  ResidualHelmholtz residual;
  // An equation from constant tables (the form the table generator writes).
  static HelmholtzEquation Make(IdealHelmholtz ideal,
                                std::span<const ResidualHelmholtz::PowerTerm> power,
                                std::span<const ResidualHelmholtz::GaussianTerm> gauss = {},
                                std::span<const ResidualHelmholtz::NonAnalyticTerm> na = {},
                                std::span<const ResidualHelmholtz::GeneralTerm> general = {}) {
    HelmholtzEquation e;
    e.ideal = std::move(ideal);
    e.residual = ResidualHelmholtz({power.begin(), power.end()}, {gauss.begin(), gauss.end()},
                                   {na.begin(), na.end()}, {general.begin(), general.end()});
    return e;
  }
  void Evaluate(double tau, double delta, HelmholtzDerivs& out) const {
    out = HelmholtzDerivs{};
    ideal.Evaluate(tau, delta, out);
    residual.Evaluate(tau, delta, out);
  }
};

}  // namespace zor
