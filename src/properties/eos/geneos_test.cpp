// The general engine on its own: a fluid made from tables only, the
// numerical-derivative fallbacks, saturation helpers, range checks, the
// fitted transport base and the property-plot data.
#include "properties/eos/geneos.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "core/errors.h"
#include "core/host.h"
#include "core/options.h"
#include "core/substances.h"
#include "core/unitconv.h"
#include "properties/eos/eos_test_support.h"
#include "properties/eos/iapws95.h"
#include "properties/eos/transport.h"

namespace zor {
namespace {

// Water described by tables alone, as the per-fluid classes are: the IAPWS-95
// equation and the 1992 ancillaries in their generic forms.
const SaturationAncillaries& WaterAncillaries() {
  static const SaturationAncillaries a = [] {
    SaturationAncillaries s;
    s.pSat = {Ancillary::PressureExp, 647.096, 22064, true,
              {-7.85951783, 1.84408259, -11.7866497, 22.6807411, -15.9618719, 1.80122502},
              {1, 1.5, 3, 3.5, 4, 7.5}};
    s.rhoL = {Ancillary::DensityPoly, 647.096, 322, false,
              {1.99274064, 1.09965342, -0.510839303, -1.75493479, -45.5170352, -6.74694450e5},
              {1.0 / 3, 2.0 / 3, 5.0 / 3, 16.0 / 3, 43.0 / 3, 110.0 / 3}};
    s.rhoV = {Ancillary::DensityExp, 647.096, 322, false,
              {-2.03150240, -2.68302940, -5.38626492, -17.2991605, -44.7586581, -63.9201063},
              {2.0 / 6, 4.0 / 6, 8.0 / 6, 18.0 / 6, 37.0 / 6, 71.0 / 6}};
    return s;
  }();
  return a;
}

class TableWater : public GenEOST1 {
 public:
  explicit TableWater(int id = 56) {
    ID = id;
    R = 0.46151805 * 18.015268;
    TCC = 647.096; PCC = 22064; VCC = 1.0 / 322; MW = 18.015268;
    TCorrMin = 273.16; TCorrMax = 1273; PCorrMax = 1e6; Tf = 273.16;
    TPlotLow = 300; TPLotHigh = 900;
    Equation = &IAPWS95Equation();
    Ancillaries = &WaterAncillaries();
    ShiftReference();
  }
};

// Only the two functions: every derivative comes from the base's differences.
class NumericWater : public TableWater {
 public:
  NumericWater() { Equation = nullptr; }
  double Phi_id(double tau, double delta) override { return Eval(tau, delta).a0; }
  double phi_res(double tau, double delta) override { return Eval(tau, delta).ar; }
  static HelmholtzDerivs Eval(double tau, double delta) {
    HelmholtzDerivs d;
    IAPWS95Equation().Evaluate(tau, delta, d);
    return d;
  }
};

class GenEOSTest : public testing_support::PropertyTest {
 protected:
  void SetUp() override { SetUpProperties(100, false); }
  static double State(GenEOS& f, int c1, double v1, int c2, double v2, int slot) {
    testing_support::SolvePair(f, c1, v1, c2, v2);
    return GenEOSResult[static_cast<size_t>(slot)];
  }
};

TEST_F(GenEOSTest, TableFluidMatchesTheWaterClass) {
  TableWater t;
  stm_IAPWS w;
  struct Case { int c1; double v1; int c2; double v2; };
  const Case cases[] = {{1, 300, 2, 1000}, {1, 500, 2, 100}, {2, 500, 7, 0.4}, {2, 5000, 3, 2900}};
  for (const Case& c : cases) {
    const double h1 = State(t, c.c1, c.v1, c.c2, c.v2, 5);
    ASSERT_EQ(ErrorState, 0);
    InvalidateGenEOSCache();
    const double h2 = State(w, c.c1, c.v1, c.c2, c.v2, 5);
    // (The table fluid's saturated ends lie on their isotherm at its vapour
    // pressure, which keeps to the equation within the fit's accuracy; the
    // water class gives the equation's own equilibrium: a mixture differs
    // by their difference, a few parts in 1e6.)
    EXPECT_NEAR(h1, h2, 1e-9 + 5e-6 * std::fabs(h2));
  }
}

TEST_F(GenEOSTest, NumericalDerivativesOfTheBase) {
  NumericWater n;
  HelmholtzDerivs a, b;
  n.Helmholtz(1.3, 2.6, a);
  IAPWS95Equation().Evaluate(1.3, 2.6, b);
  EXPECT_NEAR(a.ar_d, b.ar_d, 1e-6);
  EXPECT_NEAR(a.ar_t, b.ar_t, 1e-5);
  EXPECT_NEAR(a.a0_t, b.a0_t, 1e-6);
  EXPECT_NEAR(a.ar_dd, b.ar_dd, 1e-4);
  EXPECT_NEAR(a.a0_tt + a.ar_tt, b.a0_tt + b.ar_tt, 1e-3);
  // A whole state solved on the differences agrees with the analytic one.
  TableWater t;
  const double s1 = State(n, 1, 400, 2, 100, 5);
  InvalidateGenEOSCache();
  const double s2 = State(t, 1, 400, 2, 100, 5);
  EXPECT_NEAR(s1, s2, 1e-6);
}

// Analytic derivatives of every term kind against central differences,
// including an exponential term with a factor and the critical-region terms.
TEST_F(GenEOSTest, ResidualDerivativesAgreeWithDifferences) {
  const ResidualHelmholtz extra({{0.5, 2, 1.5, 2, 1.3}, {-0.2, 1, 3, 1}}, {{0.3, 2, 1, 10, 1.1, 20, 1.05}}, {});
  auto ar = [&](const ResidualHelmholtz& r, double t, double d) {
    HelmholtzDerivs h;
    r.Evaluate(t, d, h);
    return h;
  };
  const ResidualHelmholtz& water = IAPWS95Equation().residual;
  for (const ResidualHelmholtz* r : {&extra, &water}) {
    for (double tau : {0.93, 1.02, 1.6}) {
      for (double delta : {0.4, 0.97, 1.08, 2.9}) {
        const double e = 1e-6;
        const HelmholtzDerivs c = ar(*r, tau, delta);
        const HelmholtzDerivs dp = ar(*r, tau, delta + e), dm = ar(*r, tau, delta - e);
        const HelmholtzDerivs tp = ar(*r, tau + e, delta), tm = ar(*r, tau - e, delta);
        const double scale = 1 + std::fabs(c.ar_dd) + std::fabs(c.ar_tt);
        EXPECT_NEAR(c.ar_d, (dp.ar - dm.ar) / (2 * e), 1e-6 * scale) << tau << " " << delta;
        EXPECT_NEAR(c.ar_t, (tp.ar - tm.ar) / (2 * e), 1e-6 * scale) << tau << " " << delta;
        EXPECT_NEAR(c.ar_dd, (dp.ar_d - dm.ar_d) / (2 * e), 1e-5 * scale) << tau << " " << delta;
        EXPECT_NEAR(c.ar_tt, (tp.ar_t - tm.ar_t) / (2 * e), 1e-5 * scale) << tau << " " << delta;
        EXPECT_NEAR(c.ar_dt, (tp.ar_d - tm.ar_d) / (2 * e), 1e-5 * scale) << tau << " " << delta;
      }
    }
  }
}

TEST_F(GenEOSTest, ImproveRhoRefinesTheAncillaryDensity) {
  TableWater t;
  const double T = 500;
  for (int q : {0, 1}) {
    const double guess = (q ? t.rho_g(T) : t.rho_f(T)) * (q ? 1.02 : 0.995);
    const double r = t.Improve_rho(T, guess, q);
    GenEOSState st;
    t.StateAt(T, r, st);
    EXPECT_NEAR(st.P / t.PSat(T, q), 1.0, 1e-3) << q;
    EXPECT_EQ(r, t.Improve_rho(T, guess, q));  // no randomness
    if (q) EXPECT_LE(r, 322.0); else EXPECT_GE(r, 322.0);
  }
  // A guess far off that the secant would drive negative still ends on the
  // vapour side (halving replaces the random restart).
  const double r = t.Improve_rho(300, 1e-7, 1);
  EXPECT_GT(r, 0);
  EXPECT_LE(r, 322.0);
}

TEST_F(GenEOSTest, CheckRange) {
  TableWater t;
  t.CheckRange(2, 0);
  EXPECT_EQ(ErrorState, kMsgPressureRange);
  ClearError();
  // Above the upper pressure a warning only; an earlier error survives.
  ErrorState = kMsgLogOfNonPositive;
  Placeholder[1] = "keep";
  t.CheckRange(2, 2e6);
  EXPECT_EQ(ErrorState, kMsgLogOfNonPositive);
  EXPECT_EQ(Placeholder[1], "keep");
  EXPECT_EQ(warnings_.items.size(), 1u);
  ClearError();
  struct Q { double x; int msg; };
  for (const Q& q : {Q{-5e-7, 0}, Q{-1e-6, 211}, Q{1.0000001, 211}, Q{0.5, 0}}) {
    ClearError();
    t.CheckRange(7, q.x);
    EXPECT_EQ(ErrorState, q.msg) << q.x;
  }
  ClearError();
}

TEST_F(GenEOSTest, FittedTransportOutsideItsRangeReportsAnError) {
  TableWater t;
  t.VisCoef = {1, 300, 1000, 0.5, 100, 0, 0, 280, 400, 1000, 0, 0, 0};  // liquid: 1000 uPa s flat
  t.ConCoef = {2.0, 300, 1000, 0.01, 0, 0, 0, 280, 400, 0.6, 0, 0, 0};
  t.DipoleV = 1.8;
  t.NIndVar = 2;
  t.VarType = {1, 2, 0};
  EXPECT_NEAR(t.Viscosity(PropInfoItems{300, 1000, 0}), 1e-3, 1e-12);
  // 450 K liquid is outside the liquid fit: an error, not 1 Pa s.
  ClearError();
  EXPECT_EQ(t.Viscosity(PropInfoItems{450, 5000, 0}), -999);
  EXPECT_EQ(ErrorState, kMsgTemperatureRange);
  ClearError();
  EXPECT_EQ(t.Conductivity(PropInfoItems{450, 5000, 0}), -999);
  EXPECT_EQ(ErrorState, kMsgTemperatureRange);
  ClearError();
  // A gas uses the dilute function with its density correction.
  EXPECT_GT(t.Conductivity(PropInfoItems{500, 100, 0}), 0.01);
  EXPECT_EQ(ErrorState, 0);
  GenEOST3 none;
  none.NIndVar = 2;
  EXPECT_EQ(none.Viscosity(PropInfoItems{300, 100, 0}), -1);
  EXPECT_EQ(ErrorState, kMsgPropertyNotAvailable);
  ClearError();
}

TEST_F(GenEOSTest, PlotDefaultsAndLines) {
  stm_IAPWS w;
  InfoArray info{};
  int ncode = 0, n = -5;
  std::vector<double> x, y;
  // Constants.
  w.PlotData(1, ncode, info, n, x, y);
  EXPECT_EQ(ncode, 4);
  EXPECT_DOUBLE_EQ(info[0], 18.015268);
  EXPECT_DOUBLE_EQ(info[1], 647.096);
  EXPECT_EQ(n, -5);
  // Isobars of the h-s diagram: 0.9 Pc down to min(10 kPa, Plo).
  w.PlotData(60, ncode, info, n, x, y);
  EXPECT_EQ(ncode, 6);
  EXPECT_NEAR(info[0], 0.9 * 22064, 1e-9);
  EXPECT_NEAR(info[5], std::min(10.0, w.PSat(300, 0)), 1e-9);
  EXPECT_NEAR(std::log(info[1] / info[0]), std::log(info[5] / info[0]) / 5, 1e-12);
  // Isotherm defaults from the dialog's fractions.
  for (int k = 0; k < 4; ++k) info[static_cast<size_t>(k)] = (k + 1) / 7.0;
  info[6] = 42;
  w.PlotData(30, ncode, info, n, x, y);
  const double P1 = std::exp(std::log(22064) - (1 / 7.0) * (std::log(22064) - std::log(w.PSat(300, 0))));
  EXPECT_NEAR(info[0], w.TSat(P1, 0), 1e-9);
  EXPECT_EQ(info[6], 42);
  // A code outside the table changes nothing.
  info[0] = 7;
  n = 3;
  w.PlotData(50, ncode, info, n, x, y);
  EXPECT_EQ(info[0], 7);
  EXPECT_EQ(n, 3);
  // The saturation lines meet at the critical point.
  std::vector<double> lx, ly, vx, vy;
  w.PlotData(11, ncode, info, n, lx, ly);
  EXPECT_EQ(n, 35);
  w.PlotData(12, ncode, info, n, vx, vy);
  EXPECT_EQ(n, 34);
  EXPECT_DOUBLE_EQ(lx[34], vx[0]);
  EXPECT_NEAR(vy[33], 300, 1e-9);
  // A P-v isotherm below Tc: 76 points, 17 and 18 the saturated states.
  info[0] = 400;
  w.PlotData(33, ncode = 1, info, n, x, y);
  EXPECT_EQ(n, 76);
  EXPECT_NEAR(x[16], 1.0 / w.rho_f(400), 1e-12);
  EXPECT_NEAR(x[17], 1.0 / w.rho_g(400), 1e-9);
  // A P-h isotherm below Tc has 46 points.
  w.PlotData(43, ncode = 1, info, n, x, y);
  EXPECT_EQ(n, 46);
  // Constant-entropy defaults of the P-h diagram are round numbers in equal steps.
  w.PlotData(45, ncode, info, n, x, y);
  EXPECT_EQ(ncode, 5);
  const double d = info[1] - info[0];
  for (int k = 2; k < 5; ++k) EXPECT_NEAR(info[static_cast<size_t>(k)] - info[static_cast<size_t>(k - 1)], d, 1e-9);
  EXPECT_TRUE(x.empty());
  // An isentrope and an isobar come back with their points.
  info[0] = 7.0;
  w.PlotData(46, ncode = 1, info, n, x, y);
  EXPECT_GT(n, 10);
  for (int i = 0; i < n; ++i) EXPECT_GT(y[static_cast<size_t>(i)], 0);
  info[0] = 1000;
  w.PlotData(13, ncode = 1, info, n, x, y);
  EXPECT_EQ(n, 20);
  EXPECT_FALSE(w.doingPropertyPlot);
}

}  // namespace
}  // namespace zor
