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
#include <vector>

namespace zor {

// phi0, phir and their derivatives at one (tau, delta); subscripts name the
// variables differentiated by (t = tau, d = delta).
struct HelmholtzDerivs {
  double a0 = 0, a0_t = 0, a0_tt = 0;  // ideal part (a0_d = 1/delta, a0_dd = -1/delta^2)
  double ar = 0, ar_d = 0, ar_dd = 0, ar_t = 0, ar_tt = 0, ar_dt = 0;
};

// Ideal part: ln(delta) + a1 + a2 tau + c ln(tau) + sum n_i tau^t_i
//   + sum m_k ln(1 - exp(-theta_k tau)).
struct IdealHelmholtz {
  double a1 = 0, a2 = 0;     // lead terms
  double logTau = 0;         // coefficient of ln(tau)
  struct Power { double n, t; };
  struct PlanckEinstein { double m, theta; };
  std::vector<Power> powers;
  std::vector<PlanckEinstein> planck;
  void Evaluate(double tau, double delta, HelmholtzDerivs& out) const;
};

// Residual part: power terms n delta^d tau^t exp(-g delta^c) (c = 0: no
// exponential; g = 1 unless given), Gaussian bell terms and the non-analytic
// terms of the critical region.
class ResidualHelmholtz {
 public:
  struct PowerTerm { double n; int d; double t; int c; double g = 1.0; };
  struct GaussianTerm { double n; int d; double t; double alpha, epsilon, beta, gamma; };
  struct NonAnalyticTerm { double n, a, b, B, C, D, A, beta; };

  ResidualHelmholtz() = default;
  ResidualHelmholtz(std::vector<PowerTerm> p, std::vector<GaussianTerm> g,
                    std::vector<NonAnalyticTerm> na);
  // Adds the residual terms to out (ar.. fields must be zeroed by the caller).
  void Evaluate(double tau, double delta, HelmholtzDerivs& out) const;

 private:
  struct Prepared {
    double n;
    int d;
    int c;
    double g;      // factor of delta^c in the exponential
    int tInt;      // integer exponent of tau, when tIsInt
    bool tIsInt;
    double t;
  };
  std::vector<Prepared> power_;
  std::vector<GaussianTerm> gauss_;
  std::vector<NonAnalyticTerm> nonAnalytic_;
  int maxD_ = 0, maxTau_ = 0, maxC_ = 0;
};

// A complete fluid equation: both parts evaluated together.
struct HelmholtzEquation {
  IdealHelmholtz ideal;
  ResidualHelmholtz residual;
  void Evaluate(double tau, double delta, HelmholtzDerivs& out) const {
    out = HelmholtzDerivs{};
    ideal.Evaluate(tau, delta, out);
    residual.Evaluate(tau, delta, out);
  }
};

}  // namespace zor
