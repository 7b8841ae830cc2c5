// The term forms of the Helmholtz tables: the general exponential terms and
// the generalized ideal-gas terms against difference quotients of their own
// values, and the general terms against the power terms they extend.
#include "properties/eos/helmholtz.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zor {
namespace {

HelmholtzDerivs Eval(const HelmholtzEquation& e, double tau, double delta) {
  HelmholtzDerivs d;
  e.Evaluate(tau, delta, d);
  return d;
}

// Every derivative of e at (tau, delta) against central differences of the
// next lower one.
void ExpectConsistent(const HelmholtzEquation& e, double tau, double delta) {
  const double h = 1e-6;
  const HelmholtzDerivs c = Eval(e, tau, delta);
  const HelmholtzDerivs dp = Eval(e, tau, delta * (1 + h)), dm = Eval(e, tau, delta * (1 - h));
  const HelmholtzDerivs tp = Eval(e, tau * (1 + h), delta), tm = Eval(e, tau * (1 - h), delta);
  const double dd = 2 * h * delta, dt = 2 * h * tau;
  auto near = [](double a, double b) { return std::fabs(a - b) <= 1e-6 * (1 + std::fabs(b)); };
  EXPECT_PRED2(near, (dp.ar - dm.ar) / dd, c.ar_d) << tau << " " << delta;
  EXPECT_PRED2(near, (dp.ar_d - dm.ar_d) / dd, c.ar_dd) << tau << " " << delta;
  EXPECT_PRED2(near, (tp.ar - tm.ar) / dt, c.ar_t) << tau << " " << delta;
  EXPECT_PRED2(near, (tp.ar_t - tm.ar_t) / dt, c.ar_tt) << tau << " " << delta;
  EXPECT_PRED2(near, (tp.ar_d - tm.ar_d) / dt, c.ar_dt) << tau << " " << delta;
  EXPECT_PRED2(near, (tp.a0 - tm.a0) / dt, c.a0_t) << tau << " " << delta;
  EXPECT_PRED2(near, (tp.a0_t - tm.a0_t) / dt, c.a0_tt) << tau << " " << delta;
}

TEST(HelmholtzTerms, GeneralTermsAndGeneralizedIdealTermsAreConsistent) {
  const ResidualHelmholtz::PowerTerm power[] = {{0.5, 1, 0.25, 0}};
  const ResidualHelmholtz::GeneralTerm general[] = {
      {0.3, 2.2, 1.4, 1, 1},            // real delta exponent
      {-0.2, 1.9, 8, 1.3, 1.5},         // real l, factor g
      {0.7, 3, 1.2, 1, 2, 1, 1.5},      // exponential in tau as well
      {-0.05, 1, 0, 4.07, 2, -3.9, 1},  // negative h: growth in tau
  };
  const HelmholtzEquation e = HelmholtzEquation::Make(
      {1.2, -0.4, 2.5, {{0.01, 1.5}}, {{1.1, 3.2}}, {{-0.2, 2.0 / 3, 1, 8.7}, {-0.5, 1, 1, -1.3}}},
      power, {}, {}, general);
  for (double tau : {0.6, 1.0, 1.7})
    for (double delta : {0.05, 0.9, 2.4}) ExpectConsistent(e, tau, delta);
}

TEST(HelmholtzTerms, GeneralTermWithWholeExponentsEqualsThePowerTerm) {
  const ResidualHelmholtz::PowerTerm power[] = {{0.8, 3, 1.25, 2, 1.0025}};
  const ResidualHelmholtz::GeneralTerm general[] = {{0.8, 3, 1.25, 1.0025, 2}};
  const HelmholtzEquation a = HelmholtzEquation::Make({}, power);
  const HelmholtzEquation b = HelmholtzEquation::Make({}, {}, {}, {}, general);
  for (double delta : {0.3, 1.1, 2.0}) {
    const HelmholtzDerivs x = Eval(a, 1.3, delta), y = Eval(b, 1.3, delta);
    EXPECT_NEAR(x.ar, y.ar, 1e-14);
    EXPECT_NEAR(x.ar_d, y.ar_d, 1e-13);
    EXPECT_NEAR(x.ar_dd, y.ar_dd, 1e-12);
    EXPECT_NEAR(x.ar_tt, y.ar_tt, 1e-12);
    EXPECT_NEAR(x.ar_dt, y.ar_dt, 1e-12);
  }
}

// The energies-only evaluation gives phir and its tau-derivative bit for bit
// as the full one, over every kind of term (power with and without
// exponentials, Gaussian, non-analytic, general).
TEST(HelmholtzTerms, EnergyEvaluationMatchesTheFullOneExactly) {
  const ResidualHelmholtz::PowerTerm power[] = {
      {0.5, 1, 0.25, 0}, {-0.3, 2, 1.5, 1}, {0.07, 3, 4, 2}, {0.02, 1, 3.75, 3, 0.9}};
  const ResidualHelmholtz::GaussianTerm gauss[] = {{-0.3, 3, 1.5, 20, 1, 150, 1.2}};
  const ResidualHelmholtz::NonAnalyticTerm na[] = {{-0.15, 3.5, 0.85, 0.2, 28, 700, 0.32, 0.3}};
  const ResidualHelmholtz::GeneralTerm general[] = {{0.7, 3, 1.2, 1, 2, 1, 1.5}};
  const HelmholtzEquation e = HelmholtzEquation::Make({}, power, gauss, na, general);
  for (double tau : {0.6, 1.0, 1.05, 2.3})
    for (double delta : {0.01, 0.8, 1.0, 1.3, 3.1}) {
      HelmholtzDerivs full, energy;
      e.residual.Evaluate(tau, delta, full);
      e.residual.EvaluateEnergy(tau, delta, energy);
      EXPECT_EQ(full.ar, energy.ar) << tau << " " << delta;
      EXPECT_EQ(full.ar_t, energy.ar_t) << tau << " " << delta;
    }
}

}  // namespace
}  // namespace zor
