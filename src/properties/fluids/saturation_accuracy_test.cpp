// How far the saturation-pressure ancillary of each fluid of the Helmholtz
// library lies from the saturation pressure of the fluid's own equation of
// state, and the manual's table of it.
//
// The equation's saturation pressure at T is solved here from the Helmholtz
// function alone: equal pressure and equal Gibbs energy of the two phases,
// Newton on the two densities from the ancillary densities. Every fluid is
// measured over a grid from the triple point (or -50 C when that is higher)
// to 0.98 Tc, and the largest deviation must match the figure that
// Help/properties.htm prints for it, so the manual cannot drift from the
// code. The solver itself is checked against published saturation pressures
// first.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/substances.h"
#include "properties/eos/eos_test_support.h"
#include "properties/eos/geneos.h"

namespace zor {
namespace {

class SaturationAccuracy : public testing_support::PropertyTest {
 protected:
  void SetUp() override { SetUpProperties(100, false); }
};

// The equation's saturation state at T: pressure (kPa) and the two
// densities (kg/m^3). False when Newton does not settle on two distinct
// phases.
struct EquationSaturation {
  double P = 0, rhoL = 0, rhoV = 0;
};

bool SolveEquationSaturation(GenEOS& f, double T, double rhoL0, double rhoV0,
                             EquationSaturation& out) {
  const double tau = f.TCC / T;
  double dL = rhoL0 * f.VCC, dV = rhoV0 * f.VCC;
  // J = delta (1 + delta ar_d) is P / (rhoc R T); K = delta ar_d + ar + a0 is
  // the Gibbs energy / RT less 1, as the fluid's states give them (the
  // energies take the ideal part as the fluid evaluates it; its slope in
  // delta, 1/delta for an ideal gas, serves the Jacobian).
  auto eval = [&](double d, double& J, double& K, double& Jd, double& Kd) {
    HelmholtzDerivs h;
    f.Helmholtz(tau, d, h);
    J = d * (1 + d * h.ar_d);
    K = d * h.ar_d + h.ar + h.a0;
    Jd = 1 + 2 * d * h.ar_d + d * d * h.ar_dd;
    Kd = 2 * h.ar_d + d * h.ar_dd + 1 / d;
  };
  for (int it = 0; it < 100; ++it) {
    double JL, KL, JdL, KdL, JV, KV, JdV, KdV;
    eval(dL, JL, KL, JdL, KdL);
    eval(dV, JV, KV, JdV, KdV);
    const double det = JdV * KdL - JdL * KdV;
    if (!std::isfinite(det) || det == 0) return false;
    double stepL = ((KV - KL) * JdV - (JV - JL) * KdV) / det;
    double stepV = ((KV - KL) * JdL - (JV - JL) * KdL) / det;
    // Damped so that neither density crosses zero or leaves its phase.
    double lambda = 1;
    while (lambda > 1e-3 && (dL + lambda * stepL <= 0 || dV + lambda * stepV <= 0 ||
                             dV + lambda * stepV >= dL + lambda * stepL))
      lambda /= 2;
    dL += lambda * stepL;
    dV += lambda * stepV;
    if (std::fabs(stepL) < 1e-13 * dL && std::fabs(stepV) < 1e-13 * dV) break;
  }
  double JL, KL, JdL, KdL, JV, KV, JdV, KdV;
  eval(dL, JL, KL, JdL, KdL);
  eval(dV, JV, KV, JdV, KdV);
  // The liquid's J is a small difference of large terms: its rounding error
  // grows with its density slope. The vapour side (P from JV) sets the
  // accuracy of the pressure, through K.
  if (!(dL > 1.001 * dV) || std::fabs(JL - JV) > 1e-9 * JV + 1e-13 * dL * JdL ||
      std::fabs(KL - KV) > 1e-9)
    return false;
  out.P = JV * f.Rs() * T / f.VCC;
  out.rhoL = dL / f.VCC;
  out.rhoV = dV / f.VCC;
  return true;
}

bool EquationSaturationAt(GenEOS& f, double T, EquationSaturation& out) {
  ClearError();
  const double rl = f.rho_f(T), rv = f.rho_g(T);
  ClearError();
  return SolveEquationSaturation(f, T, rl, rv, out);
}

std::string Name(const GenEOS& f) {
  const auto& t = SubstanceTable();
  return f.ID > 0 && f.ID < static_cast<int>(t.size()) ? t[static_cast<size_t>(f.ID)].Name
                                                        : std::to_string(f.ID);
}

// Every library fluid class once (the same selection as the library sweep).
std::vector<std::unique_ptr<GenEOS>> LibraryFluids() {
  std::vector<std::unique_ptr<GenEOS>> out;
  std::set<int> seen;
  const auto& table = SubstanceTable();
  for (int no = 1; no <= kBuiltinSubstanceLast && no < static_cast<int>(table.size()); ++no) {
    if (table[static_cast<size_t>(no)].Kind != kSubstanceHelmholtz) continue;
    ClearError();
    std::unique_ptr<GenEOS> g = testing_support::MakeGenEOS(no);
    ClearError();
    if (!g || !seen.insert(g->ID).second) continue;
    out.push_back(std::move(g));
  }
  return out;
}

// The largest deviation of the ancillary saturation pressure from the
// equation's, in %, over the grid of temperatures. Q = 0 is the saturation
// pressure of a pure fluid and the bubble pressure of a blend, Q = 1 a
// blend's dew pressure.
struct Deviation {
  double pct = 0;       // signed, (ancillary - equation) / equation
  double T = 0;         // K, where it occurs
  double Tlo = 0, Thi = 0;
  int unsolved = 0;     // grid points where the equation's saturation was not found
};

constexpr int kGrid = 60;

Deviation Measure(GenEOS& f, double Q) {
  Deviation d;
  // From -50 C, or from the triple point when that is higher or when the
  // critical point lies near or below -50 C.
  const double Ttriple = f.Tf > 0 ? f.Tf : f.TCorrMin;
  d.Thi = 0.98 * f.TCC;
  d.Tlo = 223.15 < 0.8 * d.Thi ? std::max(Ttriple, 223.15) : Ttriple;
  EquationSaturation last;
  for (int k = 0; k <= kGrid; ++k) {
    const double T = d.Tlo + (d.Thi - d.Tlo) * k / kGrid;
    EquationSaturation s;
    // Where the ancillary densities are too rough a start, the previous
    // grid point's solution is the start.
    if (!EquationSaturationAt(f, T, s) &&
        !(last.P > 0 && SolveEquationSaturation(f, T, last.rhoL, last.rhoV, s))) {
      ++d.unsolved;
      continue;
    }
    last = s;
    ClearError();
    const double pct = (f.PSat(T, Q) / s.P - 1) * 100;
    if (std::fabs(pct) > std::fabs(d.pct)) {
      d.pct = pct;
      d.T = T;
    }
  }
  return d;
}

// The acentric factor from a saturation pressure at 0.7 Tc.
double Omega(const GenEOS& f, double P07) { return -1 - std::log10(P07 / f.PCC); }

TEST_F(SaturationAccuracy, SolverMatchesPublishedSaturationPressures) {
  struct Case {
    const char* fluid;
    double T, P;  // K, kPa
  } const cases[] = {
      {"Steam_IAPWS", 373.15, 101.418},  // IAPWS-95 at 100 C
      {"Steam_IAPWS", 573.15, 8587.9},   // IAPWS-95 at 300 C
      {"R134a", 263.15, 200.60},         // its equation of state at -10 C
      {"Methanol", 308.15, 28.021},      // its equation of state at 35 C
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fluid);
    auto f = testing_support::MakeGenEOS(FindSubstance(c.fluid));
    ASSERT_TRUE(f);
    EquationSaturation s;
    ASSERT_TRUE(EquationSaturationAt(*f, c.T, s));
    EXPECT_NEAR(s.P / c.P, 1, 2e-4) << s.P;
  }
}

// One row of the manual's table: fluid (a blend's name is followed by
// "bubble" or "dew"), the largest deviation in %, where (C), the range
// covered (C), and (not on a dew row) the acentric factor the program gives
// and its difference from the one of the equation's saturation pressure.
struct HelpRow {
  std::string fluid;
  double pct = 0, atC = 0, loC = 0, hiC = 0;
  bool hasOmega = false;
  double omega = 0, omegaDiff = 0;
};

std::vector<HelpRow> HelpTable() {
  std::ifstream in(std::string(ZOR_SOURCE_DATA_DIR) + "/Help/properties.htm");
  std::stringstream text;
  text << in.rdbuf();
  const std::string page = text.str();
  const size_t a = page.find("<table id=\"saturation-accuracy\"");
  const size_t b = page.find("</table>", a);
  std::vector<HelpRow> rows;
  if (a == std::string::npos || b == std::string::npos) return rows;
  const std::string table = page.substr(a, b - a);
  static const std::regex row(
      "<tr><td>([^<]+)</td><td>([-+0-9.]+)</td><td>([-0-9.]+)</td>"
      "<td>([-0-9.]+) to ([-0-9.]+)</td><td>([-0-9.]*)</td><td>([-+0-9.]*)</td></tr>");
  for (std::sregex_iterator it(table.begin(), table.end(), row), end; it != end; ++it) {
    const std::smatch& m = *it;
    HelpRow r{m[1].str(), std::stod(m[2].str()), std::stod(m[3].str()),
              std::stod(m[4].str()), std::stod(m[5].str())};
    r.hasOmega = m[6].length() > 0 && m[7].length() > 0;
    if (r.hasOmega) {
      r.omega = std::stod(m[6].str());
      r.omegaDiff = std::stod(m[7].str());
    }
    rows.push_back(r);
  }
  return rows;
}

// Every fluid of the library is measured, and each measurement matches its
// row of the manual: the figure to 0.02 % plus 3 % of itself, its
// temperature to a tenth of the range (a near tie may move it between grid
// points), the range to 0.6 K, the acentric factors to 0.0005. Every row
// names a fluid of the library.
TEST_F(SaturationAccuracy, ManualTableMatchesEveryFluid) {
  const std::vector<HelpRow> rows = HelpTable();
  EXPECT_FALSE(rows.empty()) << "no saturation-accuracy table in Help/properties.htm";
  std::map<std::string, HelpRow> byName;
  for (const HelpRow& r : rows) EXPECT_TRUE(byName.emplace(r.fluid, r).second) << r.fluid;
  std::set<std::string> measured;
  std::ostringstream table;  // the rows as they should read, for a failure
  for (auto& fp : LibraryFluids()) {
    GenEOS& f = *fp;
    for (double Q : f.isBlend ? std::vector<double>{0, 1} : std::vector<double>{0}) {
      const std::string name = Name(f) + (f.isBlend ? (Q == 0 ? " bubble" : " dew") : "");
      const Deviation d = Measure(f, Q);
      measured.insert(name);
      // The program's acentric factor (from the ancillary at 0.7 Tc, the
      // bubble pressure of a blend) and the equation's.
      const double w = f.aCentricFactor(PropInfoItems{0, 0, 0});
      EquationSaturation s07;
      const bool withOmega = Q == 0 && EquationSaturationAt(f, 0.7 * f.TCC, s07);
      ClearError();
      const double wDiff = withOmega ? w - Omega(f, s07.P) : 0;
      char omega[64] = "<td></td><td></td>";
      if (withOmega) std::snprintf(omega, sizeof omega, "<td>%.4f</td><td>%+.4f</td>", w, wDiff);
      char line[300];
      std::snprintf(line, sizeof line,
                    "<tr><td>%s</td><td>%+.2f</td><td>%.0f</td><td>%.0f to %.0f</td>%s</tr>",
                    name.c_str(), d.pct, d.T - 273.15, d.Tlo - 273.15, d.Thi - 273.15, omega);
      table << line << "\n";
      SCOPED_TRACE(line);
      // At most a few points near the critical point of the equation.
      EXPECT_LE(d.unsolved, 3);
      auto it = byName.find(name);
      if (it == byName.end()) {
        ADD_FAILURE() << name << " has no row in the manual's table";
        continue;
      }
      const HelpRow& r = it->second;
      EXPECT_NEAR(d.pct, r.pct, 0.02 + 0.03 * std::fabs(d.pct));
      EXPECT_NEAR(d.T - 273.15, r.atC, 0.1 * (d.Thi - d.Tlo) + 0.5);
      EXPECT_NEAR(d.Tlo - 273.15, r.loC, 0.6);
      EXPECT_NEAR(d.Thi - 273.15, r.hiC, 0.6);
      EXPECT_EQ(r.hasOmega, withOmega);
      if (withOmega && r.hasOmega) {
        EXPECT_NEAR(w, r.omega, 5e-4);
        EXPECT_NEAR(wDiff, r.omegaDiff, 5e-4);
      }
    }
  }
  for (const HelpRow& r : rows)
    EXPECT_TRUE(measured.count(r.fluid)) << r.fluid << " is in the manual's table but not a fluid";
  if (HasFailure() || std::getenv("ZOR_PRINT_SATURATION_TABLE"))
    std::printf("%s", table.str().c_str());
}


// The saturated ends approaching the critical point, as a property call
// sees them: the liquid denser and the vapour thinner than the critical
// density, the enthalpy of vaporisation positive and falling to the end.
// Where the ends come from the phase equilibrium (pure fluids within the
// band below Tc) their Gibbs energies agree; the ancillary vapour pressure
// carries the states, so the agreement is to the ancillary's accuracy,
// (P_anc - P_eq)(v_g - v_f), a small fraction of the enthalpy of
// vaporisation.
TEST_F(SaturationAccuracy, NearCriticalEndsStayOrderedAndTheirEnthalpyFallsToZero) {
  const double below[] = {5,    4,    3,    2,     1.5,   1,     0.7,   0.5,
                          0.3,  0.2,  0.15, 0.1,   0.07,  0.05,  0.03,  0.02,
                          0.01, 0.007, 0.005, 0.003, 0.002, 0.001};
  // Among them fluids whose equation's critical point lies a little off the
  // stated one (ammonia above it, propane below), and two blends.
  for (const char* name : {"R134a", "CarbonDioxide", "Ammonia", "R410A", "R404A", "Steam_IAPWS",
                           "Nitrogen", "Propane", "Ethylene", "SulfurHexafluoride"}) {
    SCOPED_TRACE(name);
    auto f = testing_support::MakeGenEOS(FindSubstance(name));
    ASSERT_TRUE(f);
    const double vc = f->VCC;
    double lastHfg = 0, lastDT = 0;
    for (double dT : below) {
      const double T = f->TCC - dT;
      SCOPED_TRACE("T = Tc - " + std::to_string(dT));
      GenEOSState liq, vap;
      ASSERT_TRUE(testing_support::SolvePair(*f, 1, T, 7, 0, liq, true));
      ASSERT_TRUE(testing_support::SolvePair(*f, 1, T, 7, 1, vap, true));
      EXPECT_LT(liq.v, vc);
      EXPECT_GT(vap.v, vc);
      const double hfg = vap.h - liq.h;
      EXPECT_GT(hfg, 0);
      // Falling smoothly: between neighbouring temperatures h_fg scales as
      // a power of Tc - T near that of the coexistence curve (about 0.35),
      // not jumping (a power far above) nor standing still (far below).
      if (lastHfg > 0) {
        const double power = std::log(lastHfg / hfg) / std::log(lastDT / dT);
        EXPECT_GT(power, 0.2) << lastHfg << " -> " << hfg;
        EXPECT_LT(power, 0.7) << lastHfg << " -> " << hfg;
      }
      lastHfg = hfg;
      lastDT = dT;
      // The ends follow the equation's phase equilibrium: their Gibbs
      // energies agree to a small fraction of h_fg (the states are carried
      // by the ancillary vapour pressure, and within the last part of the
      // band by the coexistence law).
      if (!f->isBlend) {
        const double gf = liq.h - T * liq.s, gg = vap.h - T * vap.s;
        EXPECT_LT(std::fabs(gf - gg), 0.02 * hfg) << gf << " " << gg;
      }
    }
  }
  // Close to Tc the ends keep to the equation's own h_fg (the equations
  // evaluated independently at extended precision: Tillner-Roth and Baehr
  // for R134a, Span and Wagner for CO2, IAPWS-95 for water).
  struct Ref {
    const char* fluid;
    double T, hfg;  // K, kJ/kg
  } const refs[] = {{"R134a", 373.8, 24.2}, {"CarbonDioxide", 304.10, 18.1}, {"Steam_IAPWS", 647.0, 119.15}};
  for (const Ref& c : refs) {
    SCOPED_TRACE(c.fluid);
    auto f = testing_support::MakeGenEOS(FindSubstance(c.fluid));
    ASSERT_TRUE(f);
    GenEOSState liq, vap;
    ASSERT_TRUE(testing_support::SolvePair(*f, 1, c.T, 7, 0, liq, true));
    ASSERT_TRUE(testing_support::SolvePair(*f, 1, c.T, 7, 1, vap, true));
    EXPECT_NEAR(vap.h - liq.h, c.hfg, 0.01 * c.hfg);
  }
}

// A blend's bubble and dew lines close on the critical point monotonically:
// every fit is kept while it does, and carried on to the critical value from
// where it stops (R407C's and R404A's bubble pressures passed above Pc and
// fell back to it; the dew densities of R410A and R507A turned towards rho_c
// early and their saturated vapour turned back in h). So a saturated end
// comes back from its h or s (R410A's dew end 0.02 K below Tc came back
// 59 mK low).
TEST_F(SaturationAccuracy, BlendEndsCloseMonotonicallyOnTheCriticalPoint) {
  for (const char* name : {"R410A", "R407C", "R404A", "R507A", "Air_ha"}) {
    SCOPED_TRACE(name);
    auto f = testing_support::MakeGenEOS(FindSubstance(name));
    ASSERT_TRUE(f);
    GenEOSState last[2];
    // 1 K down to 1e-5 K below the reducing temperature, 200 steps.
    for (int i = 0; i <= 200; ++i) {
      const double dT = std::pow(10.0, -5.0 * i / 200), T = f->TCC - dT;
      SCOPED_TRACE("T = Tc - " + std::to_string(dT));
      GenEOSState st[2];
      for (int x = 0; x < 2; ++x) {
        ASSERT_TRUE(testing_support::SolvePair(*f, 1, T, 7, x, st[x], true));
        if (i == 0) continue;
        EXPECT_GT(st[x].P, last[x].P);
        if (x == 0) {
          EXPECT_GT(st[x].v, last[x].v);
          EXPECT_GT(st[x].h, last[x].h);
        } else {
          EXPECT_LT(st[x].v, last[x].v);
          EXPECT_LT(st[x].h, last[x].h);
        }
      }
      EXPECT_LT(st[0].v, st[1].v);
      EXPECT_LE(st[0].P, f->PCC * (1 + 1e-12));
      last[0] = st[0];
      last[1] = st[1];
    }
  }
  struct Trip {
    const char* fluid;
    double below;  // K below Tc
    int x, code;   // the end, and P (2), h (3) or s (5) given with it
  } const trips[] = {{"R410A", 0.02, 1, 3}, {"R410A", 0.02, 1, 5}, {"R410A", 0.05, 1, 3},
                     {"R410A", 0.07, 1, 5}, {"R507A", 0.05, 1, 5}, {"R507A", 0.02, 1, 5},
                     {"R407C", 0.05, 0, 3}, {"R404A", 0.005, 0, 5},
                     // air 10 mK below its critical temperature (132.5306 K;
                     // its Tc here is Tj), where its bubble fit passes the
                     // critical pressure
                     {"Air_ha", 0.1106, 0, 2}};
  for (const Trip& c : trips) {
    SCOPED_TRACE(std::string(c.fluid) + " " + std::to_string(c.below) + " x=" +
                 std::to_string(c.x) + " code " + std::to_string(c.code));
    auto f = testing_support::MakeGenEOS(FindSubstance(c.fluid));
    ASSERT_TRUE(f);
    const double T = f->TCC - c.below;
    GenEOSState end, back;
    ASSERT_TRUE(testing_support::SolvePair(*f, 1, T, 7, c.x, end, true));
    ASSERT_TRUE(testing_support::SolvePair(*f, c.code, testing_support::StateValue(end, c.code), 7,
                                           c.x, back, true));
    EXPECT_NEAR(back.T, T, 1e-6);
  }
}

// Where a fit strays from its equation close below Tc, the equilibrium at a
// temperature is found from some starts and not from others a millikelvin
// away; the vapour pressure must not jump between the fit and the equation
// there (dimethyl ether 1.8 to 3.1 K below Tc jumped by 0.5 %).
TEST_F(SaturationAccuracy, VapourPressureStaysContinuousWhereTheEquilibriumIsLostNearTc) {
  for (const char* name : {"Dimethylether", "Methanol", "Acetone", "m-Xylene"}) {
    auto f = testing_support::MakeGenEOS(FindSubstance(name));
    ASSERT_TRUE(f) << name;
    double last = 0, lastStep = 0;
    for (int j = 0; j <= 400; ++j) {
      const double T = f->TCC - 4.0 + j * 0.01;
      const double lnP = std::log(f->VapourPressure(T, 0));
      ASSERT_TRUE(std::isfinite(lnP)) << name << " at " << T;
      if (j > 0) {
        const double step = lnP - last;
        EXPECT_GT(step, 0) << name << " at " << T;
        if (j > 1) EXPECT_LT(std::fabs(step - lastStep), 0.5 * lastStep) << name << " at " << T;
        lastStep = step;
      }
      last = lnP;
    }
  }
}

}  // namespace
}  // namespace zor
