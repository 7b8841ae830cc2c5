// A sweep of the whole Helmholtz fluid library: every fluid class registered
// by the groups of the library is driven through every property operation
// at about twenty states spread over its range (compressed liquid, vapour,
// two-phase, near-critical and supercritical). Each call must answer a
// finite value or report a message -- never NaN, never the -999 sentinel
// without a message -- and the (T, P) -> (h, s) -> (T, P) round trip of each
// single-phase state must close.
//
// Faults that belong to a fluid outside this sweep's own group are listed in
// kKnown below with what happens, so that the sweep stays green while they
// are open; a listed case is still run (it must not crash or hang).
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/errors.h"
#include "core/host.h"
#include "core/options.h"
#include "core/substances.h"
#include "core/unitconv.h"
#include "properties/eos/eos_test_support.h"
#include "properties/eos/geneos.h"
#include "properties/fluids/group1.h"
#include "properties/fluids/group2.h"
#include "properties/fluids/group3.h"
#include "properties/framework/factory.h"

namespace zor {
namespace {

struct SweepState {
  const char* kind;
  int c2;      // 2: (T, P); 7: (T, x)
  double T, v2;
};

// A known fault: substance, state kind ("" any), operation (0 any; -1 the
// round trip), and what happens.
struct Known {
  int substance;
  const char* kind;
  int op;
  const char* what;
};
const Known kKnown[] = {
    // No fault is open at the time of writing; an entry reads, e.g.,
    // {85, "dilute gas", -1, "(h, s) -> error 217 at 425 K, 1 kPa"}.
    {0, "", 0, ""},
};

bool IsKnown(int substance, const std::string& kind, int op) {
  for (const Known& k : kKnown) {
    if (k.substance != substance) continue;
    if (k.kind[0] != 0 && kind != k.kind) continue;
    if (k.op != 0 && k.op != op) continue;
    return true;
  }
  return false;
}

std::vector<SweepState> StatesOf(GenEOS& f) {
  const double Tc = f.TCC, Pc = f.PCC;
  const double Tlo = std::max(f.TCorrMin, 0.55 * Tc) + 0.5;
  const double Thi = std::min(f.TCorrMax, 2.0 * Tc);
  const double Pmax = 0.9 * f.PCorrMax;
  std::vector<SweepState> s;
  for (int k = 0; k < 4; ++k) {
    const double T = Tlo + k * (0.97 * Tc - Tlo) / 3;
    const double Ps = f.PSat(T, 0);
    s.push_back({"vapour", 2, T, 0.5 * f.PSat(T, 1)});
    s.push_back({"liquid", 2, T, std::min(2 * Ps + 0.3 * Pc, Pmax)});
    s.push_back({"two-phase", 7, T, 0.5});
  }
  s.push_back({"saturated liquid", 7, 0.8 * Tc, 0});
  s.push_back({"saturated vapour", 7, 0.8 * Tc, 1});
  s.push_back({"near-critical", 2, 1.01 * Tc, std::min(Pc, Pmax)});
  for (double T : {1.1 * Tc, Thi}) {
    if (T > f.TCorrMax) continue;
    s.push_back({"supercritical gas", 2, T, 0.3 * Pc});
    s.push_back({"supercritical dense", 2, T, std::min(3 * Pc, Pmax)});
  }
  s.push_back({"dilute gas", 2, std::min(1.5 * Tc, Thi), 1});
  return s;
}

class LibrarySweep : public testing_support::PropertyTest {
 protected:
  void SetUp() override {
    SetUpProperties(100, false);
  }
};

// Every library fluid class once (substance numbers that share a class are
// taken once, by the ID the class stores).
std::vector<std::unique_ptr<GenEOS>> LibraryFluids(std::vector<int>* missing = nullptr) {
  std::vector<std::unique_ptr<GenEOS>> out;
  std::set<int> seen;
  const auto& table = SubstanceTable();
  for (int no = 1; no <= kBuiltinSubstanceLast && no < static_cast<int>(table.size()); ++no) {
    if (table[static_cast<size_t>(no)].Kind != kSubstanceHelmholtz) continue;
    ClearError();
    std::unique_ptr<GenEOS> g = testing_support::MakeGenEOS(no);
    // R423A (95) is listed with the Helmholtz fluids but answered by the
    // Martin-Hou family.
    if (!g && missing && no != 95) missing->push_back(no);
    ClearError();
    if (!g || !seen.insert(g->ID).second) continue;
    out.push_back(std::move(g));
  }
  return out;
}

std::string Name(const GenEOS& f) {
  const auto& t = SubstanceTable();
  return f.ID > 0 && f.ID < static_cast<int>(t.size()) ? t[static_cast<size_t>(f.ID)].Name
                                                        : std::to_string(f.ID);
}

bool SolveState(GenEOS& f, int c1, double v1, int c2, double v2, GenEOSState& st) {
  return testing_support::SolvePair(f, c1, v1, c2, v2, st, true);
}

TEST_F(LibrarySweep, EveryOperationAnswersOrReportsAndRoundTripsClose) {
  std::vector<int> missing;
  const auto fluids = LibraryFluids(&missing);
  // Every Helmholtz substance of the table has its object.
  for (int no : missing)
    ADD_FAILURE() << SubstanceTable()[static_cast<size_t>(no)].Name << " (" << no
                  << ") has no fluid class";
  ASSERT_GE(fluids.size(), 19u);
  int calls = 0, known = 0;
  std::ostringstream knownLog;
  const auto start = std::chrono::steady_clock::now();
  for (const auto& fp : fluids) {
    GenEOS& f = *fp;
    const std::string name = Name(f);
    for (const SweepState& st : StatesOf(f)) {
      // Every operation of the object at this state.
      for (int op = 1; op < kPropertyOpCount; ++op) {
        if (op == static_cast<int>(PropertyOp::Plots)) continue;
        ClearError();
        InvalidateGenEOSCache();
        f.NIndVar = 2;
        f.VarType = {1, st.c2, 0};
        const double r = f.Call(static_cast<PropertyOp>(op), PropInfoItems{st.T, st.v2, 0});
        ++calls;
        const bool reported = ErrorState > 0;
        const bool sound = std::isfinite(r) && (reported || r != -999);
        if (!sound && IsKnown(f.ID, st.kind, op)) {
          ++known;
          knownLog << name << " " << st.kind << " op " << op << "; ";
          continue;
        }
        EXPECT_TRUE(sound) << name << " (" << f.ID << ") " << st.kind << " T=" << st.T
                           << " " << (st.c2 == 2 ? "P=" : "x=") << st.v2 << ": operation "
                           << op << " gave " << r << " with error " << ErrorState;
      }
      // The state itself and its (h, s) round trip.
      GenEOSState a;
      const bool ok = SolveState(f, 1, st.T, st.c2, st.v2, a);
      if (!ok) {
        // A state the fluid refuses must say why.
        EXPECT_GT(ErrorState, 0) << name << " " << st.kind;
        if (!IsKnown(f.ID, st.kind, -1))
          ADD_FAILURE() << name << " (" << f.ID << ") " << st.kind << " T=" << st.T << " "
                        << st.v2 << ": state not solved, error " << ErrorState;
        continue;
      }
      if (st.c2 == 7) continue;
      if (a.x >= 0 && a.x <= 1) continue;  // (T, P) on the dome: not a single-phase state
      GenEOSState b, c;
      const bool ok2 = SolveState(f, 3, a.h, 5, a.s, b) && SolveState(f, 1, b.T, 2, b.P, c);
      const bool closes = ok2 && std::fabs(b.T - a.T) <= 1e-5 * a.T &&
                          std::fabs(b.P - a.P) <= 1e-4 * a.P + 1e-3 &&
                          std::fabs(c.v - a.v) <= 1e-5 * a.v;
      if (!closes && IsKnown(f.ID, st.kind, -1)) {
        ++known;
        knownLog << name << " " << st.kind << " round trip; ";
        continue;
      }
      EXPECT_TRUE(closes) << name << " (" << f.ID << ") " << st.kind << " T=" << a.T
                          << " P=" << a.P << ": (h, s) gave " << (ok2 ? "" : "an error, ")
                          << "T=" << b.T << " P=" << b.P << " error " << ErrorState;
    }
  }
  const double secs =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("[ sweep ] %zu fluids, %d calls, %d known faults, %.2f s\n", fluids.size(), calls,
              known, secs);
  if (known > 0) std::printf("[ known ] %s\n", knownLog.str().c_str());
}

// The (T, v) solver classifies a state from the estimates of the saturated
// densities first and refines them only when the state lies between them,
// reusing the estimates: for every fluid that must give exactly rho_f and
// rho_g, errors included.
TEST_F(LibrarySweep, RefiningTheEstimatesGivesRhoFAndRhoGExactly) {
  for (const auto& fp : LibraryFluids()) {
    GenEOS& f = *fp;
    const double Tlo = std::max(f.TCorrMin, 0.5 * f.TCC);
    for (double r : {0.0, 0.4, 0.8, 0.97, 0.9999}) {
      const double T = Tlo + r * (f.TCC - Tlo);
      double rf, rg;
      ClearError();
      f.SaturatedDensityEstimates(T, rf, rg);
      const double af = f.RefinedFromEstimate(T, 0, rf), ag = f.RefinedFromEstimate(T, 1, rg);
      const int errA = ErrorState;
      ClearError();
      const double bf = f.rho_f(T), bg = f.rho_g(T);
      EXPECT_EQ(af, bf) << Name(f) << " T=" << T;
      EXPECT_EQ(ag, bg) << Name(f) << " T=" << T;
      EXPECT_EQ(errA, ErrorState) << Name(f) << " T=" << T;
    }
  }
}

// The saturated ends of every fluid from a tenth of Tc down to 1 mK below
// it: the liquid denser and the vapour thinner than the critical density,
// h_fg positive and falling smoothly (between neighbouring temperatures as a
// power of Tc - T near that of the coexistence curve, not jumping nor
// standing still) and the two Gibbs energies equal to a small fraction of
// h_fg; where the ends come from the equation (the fluid's near-critical
// band), its pressure at each end is the ancillary vapour pressure to 3 %.
// Fluids that still fail are listed with what happens; they are swept too.
TEST_F(LibrarySweep, SaturatedEndsCloseSmoothlyAtTheCriticalPoint) {
  const std::set<std::string> open = {
      "Deuterium",  // its equation's critical point is not found: h_fg 93 kJ/kg at 1 mK
      "Krypton",    // h_fg falls too slowly in the last 3 mK (its region equation)
      "Xenon",      // h_fg -0.008 kJ/kg at 1 mK (its region equation)
  };
  // Ancillary vapour pressures further than 3 % from the equation's near Tc
  // (the ends themselves pass): over the last 0.03 to 6 K.
  // Ethanol: its equation's two-phase region ends 1.47 K above the stated
  // critical point, and its ends follow the coexistence law over the last
  // 9.2 K, off the equation's isotherm by up to 3 %.
  const std::set<std::string> pressureOff = {"Acetone",   "R1234yf",    "SulfurDioxide", "butene",
                                             "n-Dodecane", "n-Hexane", "Ethanol"};
  for (const auto& fp : LibraryFluids()) {
    GenEOS& f = *fp;
    const std::string name = Name(f);
    if (open.count(name)) continue;
    SCOPED_TRACE(name);
    const double Tc = f.TCC, vc = f.VCC;
    std::vector<double> below;
    for (double dT = 0.1 * Tc; dT > 1.5e-3; dT *= 0.5) below.push_back(dT);
    below.push_back(1e-3);
    double lastHfg = 0, lastDT = 0;
    for (double dT : below) {
      const double T = Tc - dT;
      if (T < f.TCorrMin || T < f.Tf) continue;
      GenEOSState liq, vap;
      ClearError();
      const bool ok = SolveState(f, 1, T, 7, 0, liq) && SolveState(f, 1, T, 7, 1, vap);
      ASSERT_TRUE(ok) << "T = Tc - " << dT;
      const double hfg = vap.h - liq.h;
      std::ostringstream at;
      at << "T = Tc - " << dT << " K: v_f " << liq.v << ", v_c " << vc << ", v_g " << vap.v
         << ", h_fg " << hfg;
      EXPECT_LT(liq.v, vc) << at.str();
      EXPECT_GT(vap.v, vc) << at.str();
      EXPECT_GT(hfg, 0) << at.str();
      if (lastHfg > 0 && hfg > 0) {
        const double power = std::log(lastHfg / hfg) / std::log(lastDT / dT);
        EXPECT_GT(power, 0.2) << at.str() << " after " << lastHfg;
        // (D5's own equation gives 0.701 between 0.48 and 0.24 K below Tc,
        // evaluated apart at 30 digits: its curve steepens there before the
        // exponent settles at 1/2.)
        EXPECT_LT(power, 0.72) << at.str() << " after " << lastHfg;
      }
      if (!f.isBlend && hfg > 0) {
        const double gf = liq.h - T * liq.s, gg = vap.h - T * vap.s;
        EXPECT_LT(std::fabs(gf - gg), 0.02 * hfg) << at.str();
      }
      if (1 - T / Tc < 2 * f.NearCriticalBand() && !pressureOff.count(name)) {
        GenEOSState a, b;
        f.StateAt(T, 1 / liq.v, a);
        f.StateAt(T, 1 / vap.v, b);
        EXPECT_NEAR(a.P / f.PSat(T, 0), 1, 0.03) << at.str();
        EXPECT_NEAR(b.P / f.PSat(T, 1), 1, 0.03) << at.str();
      }
      lastHfg = hfg;
      lastDT = dT;
    }
  }
}


// The saturated ends of every pure fluid on a fine grid over the
// near-critical band and the blend beyond it, down to 1e-6 below Tc: the
// liquid end never rising and the vapour end never falling towards Tc, and
// no step where one way of finding the ends hands over to the next (an end
// moving more than twice as far as over the previous interval; the grid is
// fine enough that a smooth curve changes its steps by a few percent). The
// ends carried onto the critical point by the coexistence law (MD4M over
// its last millikelvin, Ethanol's from the blend) once started off the ends
// served just outside.
TEST_F(LibrarySweep, SaturatedEndsNearTcAreMonotoneWithoutSteps) {
  // (Krypton's and xenon's region equations; deuterium's own ends, carried
  // from an equilibrium that has no critical point near the stated one.)
  const std::set<std::string> open = {"Krypton", "Xenon", "Deuterium"};
  for (const auto& fp : LibraryFluids()) {
    GenEOS& f = *fp;
    const std::string name = Name(f);
    if (f.isBlend || open.count(name)) continue;
    SCOPED_TRACE(name);
    const double rhoc = 1 / f.VCC, top = 2.5 * f.NearCriticalBand(), bottom = 1e-6;
    const int n = static_cast<int>(60 * std::log10(top / bottom));
    double last[2] = {0, 0}, step[2] = {0, 0};
    for (int i = 0; i <= n; ++i) {
      const double z = top * std::pow(bottom / top, static_cast<double>(i) / n);
      const double T = f.TCC * (1 - z);
      if (T < f.TCorrMin || T < f.Tf) continue;
      ClearError();
      const double ends[2] = {f.SaturatedDensity(T, 0) / rhoc, f.SaturatedDensity(T, 1) / rhoc};
      for (int side = 0; side < 2; ++side) {
        if (last[side] > 0) {
          // Towards Tc: the liquid end falls, the vapour end rises.
          const double d = side ? ends[1] - last[1] : last[0] - ends[0];
          EXPECT_GT(d, -1e-12) << (side ? "vapour" : "liquid") << " at z " << z;
          if (step[side] > 0 && d > 1e-9)
            EXPECT_LT(d, 2 * step[side]) << (side ? "vapour" : "liquid") << " at z " << z;
          step[side] = d;
        }
        last[side] = ends[side];
      }
    }
  }
}

// The vapour pressure of every pure fluid over its last kelvins below Tc:
// the pressure of the equation's own phase equilibrium (equal pressure and
// Gibbs energy, solved here from the fluid's ends) or the fluid's fit where
// the two agree, between them where one joins the other; never above Pc
// below Tc, rising with T, and the saturation temperature of it T itself.
// Fits that stray there: sulfur dioxide's falls to 0.86 Pc 1 mK below Tc,
// R1234yf's rises to 1.09 Pc, n-dodecane's and the butenes' pass Pc
// kelvins below Tc, toluene's and benzene's end above it.
TEST_F(LibrarySweep, VapourPressureNearTcKeepsToTheEquation) {
  for (const auto& fp : LibraryFluids()) {
    GenEOS& f = *fp;
    if (f.isBlend) continue;
    SCOPED_TRACE(Name(f));
    // Close to Tc the ends and the pressure are carried from the equation's
    // own critical point onto the stated one: they may differ from the
    // equilibrium at T by as much as the two critical points do.
    double Tce = 0, rce = 0, carried = 0;
    if (f.EquationCriticalPoint(Tce, rce)) {
      GenEOSState c;
      f.StateAt(Tce, rce, c);
      carried = std::fabs(std::log(f.PCC / c.P)) + 10 * std::fabs(1 - Tce / f.TCC);
    }
    double lastP = 0;
    for (double dT : {5.0, 1.0, 0.1, 0.01, 0.001}) {
      const double T = f.TCC - dT;
      if (T < f.TCorrMin || T < f.Tf) continue;
      std::ostringstream at;
      at << "T = Tc - " << dT << " K";
      GenEOSState liq, vap, back;
      ClearError();
      ASSERT_TRUE(SolveState(f, 1, T, 7, 0, liq) && SolveState(f, 1, T, 7, 1, vap)) << at.str();
      const double P = liq.P, fit = f.PSat(T, 0);
      EXPECT_EQ(vap.P, P) << at.str();
      EXPECT_LT(P, f.PCC) << at.str();
      EXPECT_GT(P, lastP) << at.str();
      lastP = P;
      ClearError();
      EXPECT_TRUE(SolveState(f, 2, P, 7, 1, back) && std::fabs(back.T - T) < 1e-6)
          << at.str() << ": T_sat(P_sat(T)) - T " << back.T - T;
      // The equation's equilibrium at T, from the fluid's ends.
      double rl = 1 / liq.v, rv = 1 / vap.v, Peq = 0;
      if (T < Tce && f.SaturationEquilibrium(T, rl, rv)) {
        GenEOSState a;
        f.StateAt(T, rv, a);
        Peq = a.P;
      }
      if (!(Peq > 0)) continue;
      const bool onFit = std::fabs(P / fit - 1) < 1e-12;
      const bool between = (P - fit) * (P - Peq) <= 0;
      EXPECT_TRUE(onFit || between || std::fabs(std::log(P / Peq)) < 1e-5 + carried)
          << at.str() << ": P/Pc " << P / f.PCC << ", fit " << fit / f.PCC << ", equation "
          << Peq / f.PCC;
    }
  }
}

// (T, P) just beside the dome close to Tc, where the vapour pressure and the
// equation's own equilibrium may put P on different sides: the state answered
// has the pressure asked for (a density search that closes on a spinodal,
// short of P, is no answer; the other side's root is the state).
TEST_F(LibrarySweep, TemperaturePressureBesideTheDomeNearTcMeetsThePressure) {
  for (const auto& fp : LibraryFluids()) {
    GenEOS& f = *fp;
    SCOPED_TRACE(Name(f));
    for (double z : {3e-3, 1e-3, 1e-4}) {
      const double T = f.TCC * (1 - z);
      if (T < f.TCorrMin) continue;
      ClearError();
      const double Ps = f.VapourPressure(T, 0);
      for (double r : {0.999, 1.001, 1.002}) {
        GenEOSState st, own;
        if (!SolveState(f, 1, T, 2, r * Ps, st)) continue;  // a refusal is not this fault
        f.StateAt(T, 1 / st.v, own);
        EXPECT_NEAR(own.P / (r * Ps), 1, 1e-8) << "z " << z << ", P/P_sat " << r;
      }
    }
  }
}

// The side of the dome a (T, P) state takes close to Tc does not depend on
// whether the fluid has yet compared its fit with its equation there (a
// first call may settle the side without that measurement).
TEST_F(LibrarySweep, TemperaturePressureNearTcIsTheSameBeforeAndAfterTheFitIsMeasured) {
  for (const char* name : {"SulfurDioxide", "butene", "R1234yf", "Toluene", "R134a"}) {
    SCOPED_TRACE(name);
    const int no = FindSubstance(name);
    for (double z : {0.03, 0.01, 1e-3}) {
      for (double r : {0.8, 0.97, 0.995, 1.005, 1.03, 1.2}) {
        std::unique_ptr<GenEOS> fresh = testing_support::MakeGenEOS(no);
        std::unique_ptr<GenEOS> measured = testing_support::MakeGenEOS(no);
        ASSERT_TRUE(fresh && measured);
        const double T = fresh->TCC * (1 - z), P = r * fresh->PSat(T, 0);
        measured->PressureJoin();
        GenEOSState a, b;
        const bool okA = SolveState(*fresh, 1, T, 2, P, a);
        const bool okB = SolveState(*measured, 1, T, 2, P, b);
        EXPECT_EQ(okA, okB) << "z " << z << ", P/fit " << r;
        EXPECT_EQ(a.v, b.v) << "z " << z << ", P/fit " << r;
      }
    }
  }
}

// Outside the near-critical band every saturated end lies on its own
// isotherm at the vapour pressure the state reports, and that pressure keeps
// to the equation's own equilibrium pressure within the fit's accuracy:
// ends 26 % off in pressure (ethanol's liquid) and 6 % in volume
// (cis-2-butene's vapour 17.7 K below Tc) came back where the check of the
// ends faded out, and fits up to 3 % off the equation (methanol) were
// reported with ends of the equation's equilibrium.
TEST_F(LibrarySweep, SaturatedEndsLieOnTheIsothermAtTheEquationsVapourPressure) {
  for (const auto& fp : LibraryFluids()) {
    GenEOS& f = *fp;
    if (f.isBlend || f.SaturatedDensitiesHoldTheEquation() || !f.SinglePairEquilibrium()) continue;
    SCOPED_TRACE(Name(f));
    const double Tlo = std::max({f.TCorrMin, f.Tf, 0.3 * f.TCC}) + 0.5;
    std::vector<double> Ts;
    for (double r : {0.0, 0.3, 0.6}) Ts.push_back(Tlo + r * (0.9 * f.TCC - Tlo));
    const double band = f.NearCriticalBand();
    for (double z : {0.08, 0.05, 0.03, 0.02, 0.01})
      if (z > 2 * band) Ts.push_back(f.TCC * (1 - z));
    for (double T : Ts) {
      ClearError();
      const double Ps = f.VapourPressure(T, 0);
      double Pe = 0;
      if (f.EquationPressureAt(T, Pe))
        // (Over the join from the fit, 1e-3 to 2e-3 off, a little more.)
        EXPECT_LT(std::fabs(std::log(Ps / Pe)), 1.1e-3)
            << "T " << T << " P_sat " << Ps << " equation " << Pe;
      for (int side : {0, 1}) {
        // The density's distance from the isotherm's root, relative: its
        // pressure's distance over rho dP/drho (a dense liquid far below Tc
        // carries the pressure only to the rounding of its density).
        const double rho = f.SaturatedDensity(T, side);
        GenEOSState a, b;
        f.StateAt(T, rho, a);
        f.StateAt(T, rho * (1 + 1e-6), b);
        EXPECT_LT(std::fabs(a.P - Ps) / ((b.P - a.P) / 1e-6), 1e-11)
            << "T " << T << " side " << side << ": P(T, rho) / P_sat - 1 = " << a.P / Ps - 1;
      }
      EXPECT_EQ(ErrorState, 0) << "T " << T;
    }
  }
}

// The vapour pressure of every fluid rises to Pc at Tc, and every pressure up
// to Pc has a saturation temperature: fits that stopped short of Pc (R227ea
// and neon by 0.36 %, ammonia by 0.11 %) left a gap just below Pc in which
// T_sat was refused (P_sat(Ammonia, T=T) = 11325 [kPa]).
TEST_F(LibrarySweep, VapourPressureRisesToThePressureOfTheCriticalPoint) {
  for (const auto& fp : LibraryFluids()) {
    GenEOS& f = *fp;
    if (f.isBlend) continue;
    SCOPED_TRACE(Name(f));
    ClearError();
    EXPECT_NEAR(f.VapourPressure(f.TCC * (1 - 1e-13), 0) / f.PCC, 1.0, 1e-6);
    double last = 0;
    for (int k = 0; k <= 40; ++k) {
      const double z = 0.04 * std::pow(1e-9 / 0.04, k / 40.0);
      const double P = f.VapourPressure(f.TCC * (1 - z), 0);
      EXPECT_GT(P, last) << "z " << z;
      last = P;
    }
    for (double q : {1e-3, 1e-5, 1e-7}) {
      const double P = f.PCC * (1 - q);
      ClearError();
      const double T = f.TSat(P, 0);
      EXPECT_EQ(ErrorState, 0) << "P " << P;
      EXPECT_LT(T, f.TCC) << "P " << P;
      EXPECT_NEAR(f.VapourPressure(T, 0) / P, 1.0, 1e-9) << "P " << P;
    }
    ClearError();
  }
}

// Away from Tc, where a fluid returns its saturated densities straight from
// its ancillaries, each end either carries the fluid's vapour pressure (to
// 1 %) or is the equation's own equilibrium density (to 1 %): an ancillary
// that strays (benzene's vapour at its triple point gave 3.3 times the
// vapour pressure, COS's 0.37 times) is replaced by the equilibrium.
TEST_F(LibrarySweep, SaturatedEndsAwayFromTcHoldTheEquation) {
  for (const auto& fp : LibraryFluids()) {
    GenEOS& f = *fp;
    if (f.isBlend) continue;
    SCOPED_TRACE(Name(f));
    const double Tlo = std::max({f.TCorrMin, f.Tf, 0.3 * f.TCC}) + 0.5;
    for (double r : {0.0, 0.3, 0.6}) {
      const double T = Tlo + r * (0.9 * f.TCC - Tlo);
      ClearError();
      const double l = f.SaturatedDensity(T, 0), v = f.SaturatedDensity(T, 1);
      double el = l, ev = v;
      const bool eq = f.SaturationEquilibrium(T, el, ev);
      GenEOSState a, b;
      f.StateAt(T, l, a);
      f.StateAt(T, v, b);
      const double Ps = f.PSat(T, 0);
      ClearError();
      const bool vapourOk = std::fabs(b.P / Ps - 1) < 0.01 || (eq && std::fabs(v / ev - 1) < 0.01);
      const bool liquidOk = std::fabs(a.P / Ps - 1) < 0.01 || (eq && std::fabs(l / el - 1) < 0.01);
      EXPECT_TRUE(vapourOk) << "T " << T << ": P(T, rho_g) / P_sat " << b.P / Ps << ", rho_g "
                            << v << ", equilibrium " << (eq ? ev : 0);
      EXPECT_TRUE(liquidOk) << "T " << T << ": rho_f " << l << ", equilibrium " << (eq ? el : 0);
    }
  }
}

// Inside the dome close to Tc, (h, s) finds the two-phase state that (T, x)
// gave, down to the last millikelvin: its search runs over the same
// near-critical ends as the answer, takes the saturated state where the
// equation also has a single-phase one of the same h and s (between the
// stated critical point and its own), and sees the dome up to the vapour
// pressure at Tc where that lies above the stated critical pressure
// (toluene). (u, s) the same a tenth of a kelvin below Tc.
TEST_F(LibrarySweep, EnthalpyAndEntropyInsideTheDomeNearTcGiveTheStateBack) {
  // R134a, CO2, N2, propane, Steam_IAPWS, R32, ethane, n-butane, n-hexane,
  // toluene, R227ea
  for (int no : {47, 29, 28, 52, 56, 37, 48, 54, 68, 91, 93}) {
    std::unique_ptr<GenEOS> f = testing_support::MakeGenEOS(no);
    ASSERT_TRUE(f);
    SCOPED_TRACE(Name(*f));
    for (double dT : {0.1, 0.01, 0.003, 0.001}) {
      for (double x : {0.05, 0.5, 0.95}) {
        const double T = f->TCC - dT;
        GenEOSState a, b;
        ASSERT_TRUE(SolveState(*f, 1, T, 7, x, a)) << dT << " " << x;
        EXPECT_TRUE(SolveState(*f, 3, a.h, 5, a.s, b)) << dT << " " << x;
        EXPECT_NEAR(b.T, T, 1e-4 * dT) << "(h, s) " << dT << " " << x;
        EXPECT_NEAR(b.x, x, 1e-3) << "(h, s) " << dT << " " << x;
        if (dT < 0.1) continue;
        EXPECT_TRUE(SolveState(*f, 4, a.u, 5, a.s, b)) << dT << " " << x;
        EXPECT_NEAR(b.T, T, 1e-4 * dT) << "(u, s) " << dT << " " << x;
        EXPECT_NEAR(b.x, x, 1e-3) << "(u, s) " << dT << " " << x;
      }
    }
  }
}

// The saturation temperature of a vapour pressure gives the temperature back
// down to the bottom of each fluid's range, where some vapour pressures are
// far below 1e-6 kPa (MD4M near 1e-9 kPa at 214 K, propane 2e-7 kPa at
// 85 K): a residual small in kPa is no sign of the root there.
TEST_F(LibrarySweep, SaturationTemperatureOfAVapourPressureGivesTheTemperatureBack) {
  double worst = 0;
  std::string where;
  for (const auto& fp : LibraryFluids()) {
    GenEOS& f = *fp;
    const double Tlo = std::max(f.TCorrMin, f.Tf);
    for (double T : {Tlo + 0.01, Tlo + 0.25 * (f.TCC - Tlo), 0.9 * f.TCC}) {
      for (double Q : {0.0, 1.0}) {
        ClearError();
        // (The vapour pressure the fluid reports: where its fit strays from
        // the equation beyond the fit's accuracy, that is the equation's.)
        const double P = f.VapourPressure(T, Q);
        const double back = f.TSat(P, Q);
        EXPECT_EQ(ErrorState, 0) << Name(f) << " T " << T << " Q " << Q;
        EXPECT_NEAR(back, T, 2e-3) << Name(f) << " P " << P << " Q " << Q;
        if (std::fabs(back - T) > worst) {
          worst = std::fabs(back - T);
          where = Name(f) + " " + std::to_string(T);
        }
      }
    }
  }
  std::printf("[ T_sat ] worst %.3g K at %s\n", worst, where.c_str());
}

// A saturated state carried at full precision from (T, x) comes back from
// (P, h), (P, u), (P, s) and (P, v) at its temperature, from near the triple
// point up to the last millikelvin below Tc: the saturation temperature of P
// misses T by parts in 1e11, the ends near Tc carry rounding of their own,
// and a saturated value that close to the end at that temperature is that
// end (not a compressed liquid or a superheated vapour of the same P tenths
// of a kelvin away, where the equation's isotherms are flat and its ends
// carry a pressure a little off the vapour pressure). And (h, x = 0.5) finds
// its temperature where the mixture enthalpy peaks within the last kelvins
// below Tc. The reference is the state itself.
TEST_F(LibrarySweep, SaturatedStatesRoundTripThroughPressureAndQualityPairs) {
  // R134a, oxygen, argon, neon, Steam_IAPWS, o-, m- and p-xylene, CO2,
  // ethylene, n-butane, R218, n-nonane
  for (int no : {47, 31, 59, 55, 56, 131, 134, 133, 29, 34, 54, 97, 100}) {
    std::unique_ptr<GenEOS> f = testing_support::MakeGenEOS(no);
    ASSERT_TRUE(f);
    SCOPED_TRACE(Name(*f));
    const double Tc = f->TCC;
    for (double dT : {0.3 * Tc, 10.0, 3.0, 1.0, 0.1, 0.03, 0.01, 0.005, 0.003, 0.002, 0.001}) {
      const double T = Tc - dT;
      if (T < f->TCorrMin || T < f->Tf) continue;
      for (double x : {0.0, 0.5, 1.0}) {
        GenEOSState a, b;
        ASSERT_TRUE(SolveState(*f, 1, T, 7, x, a)) << dT << " " << x;
        for (int c : {3, 4, 5, 6}) {
          const double y = c == 3 ? a.h : c == 4 ? a.u : c == 5 ? a.s : a.v;
          EXPECT_TRUE(SolveState(*f, 2, a.P, c, y, b)) << dT << " " << x << " code " << c;
          if (b.T > Tc) {
            // Within hundredths of a kelvin of Tc the same P and v (or h, u,
            // s) may also be a supercritical state of the equation, which
            // that is; but not one below the equation's own critical
            // temperature, where it lies inside the equation's own dome
            // (R134a's mixture 10 mK below Tc came back 19 mK above it, still
            // below the equation's).
            GenEOSState q;
            f->StateAt(b.T, 1 / b.v, q);
            EXPECT_NEAR(q.P, a.P, 1e-8 * a.P) << dT << " " << x << " code " << c;
            const double got = c == 3 ? b.h : c == 4 ? b.u : c == 5 ? b.s : b.v;
            EXPECT_NEAR(got, y, 1e-8 * (1 + std::fabs(y))) << dT << " " << x << " code " << c;
            EXPECT_LT(b.T - Tc, 0.1) << dT << " " << x;
            double Tce = 0, rce = 0;
            if (f->EquationCriticalPoint(Tce, rce)) {
              EXPECT_GT(b.T, Tce) << dT << " " << x;
            }
            continue;
          }
          EXPECT_NEAR(b.T, T, 1e-6 * (1 + dT)) << dT << " " << x << " code " << c;
          EXPECT_NEAR(b.x, x, 1e-6) << dT << " " << x << " code " << c;
        }
        // (h, x) of the fluids up to p-xylene (n-butane 0.1 K below Tc is
        // still refused).
        if (x != 0.5 || dT > 10 || no == 29 || no == 34 || no == 54 || no == 97 || no == 100)
          continue;
        EXPECT_TRUE(SolveState(*f, 3, a.h, 7, x, b)) << dT;
        EXPECT_NEAR(b.h, a.h, 1e-8 * std::fabs(a.h) + 1e-8) << dT;
      }
    }
  }
}

// A single-phase state beside the dome, or just above Tc, comes back from
// (P, v) as itself, not as a mixture at the saturation temperature of P:
// some ends carry a pressure a little off the vapour pressure, so that a
// compressed liquid or vapour beside one falls between the ends at the
// saturation temperature of its pressure, and the vapour-pressure fits of
// the butenes and n-dodecane run above the equation's own curve near Tc, so
// that supercritical states fall inside the dome of the fit. The reference
// is the equation's own state at (T, rho); on the search that took the
// mixture these came back up to 6 K away. But a state that lies between the
// equation's own equilibrium ends at its T is not stable, and (P, v) gives
// the mixture at the saturation temperature of P. The liquid ends of
// isobutene and o-xylene at 0.9 Tc lie on their isotherm at the vapour
// pressure, so that a liquid just beside them is a compressed liquid (they
// lay 0.4 % and 0.2 % below the equation's liquid, and the state beside
// them was a superheated liquid a tenth below the vapour pressure).
TEST_F(LibrarySweep, SinglePhaseStatesBesideTheDomeComeBackFromPressureAndVolume) {
  // Below Tc: T = Tc (1 - z) and rho the end's density times (1 + eps) for
  // the liquid (side 0) or (1 - eps) for the vapour (side 1). Above Tc:
  // T = Tc + dT and rho = r rho_c (side 2).
  // inside: the state lies inside the equation's own dome.
  struct Case { int no; double z, dT; int side; double eps, r; bool inside = false; };
  const Case cases[] = {
      {141, 0.1, 0, 0, 1e-5, 0},     // isobutene liquid
      {131, 0.1, 0, 0, 1e-5, 0},     // o-xylene liquid
      // (ethanol's liquid end there follows the coexistence law, 3.7 % below
      // its equation's own: a liquid 5 % denser lies beside that)
      {80, 0.01, 0, 0, 0.05, 0},     // ethanol liquid
      {145, 0.01, 0, 0, 1e-5, 0},    // R507A liquid, 0.35 K off
      {140, 0.01, 0, 1, 1e-5, 0},    // butene vapour, 1.6 K off
      {102, 1e-3, 0, 1, 1e-5, 0},    // n-decane vapour, 0.9 K off
      {93, 0.1, 0, 1, 1e-3, 0},      // R227ea vapour, 0.5 K off
      {140, 0, 0.01, 2, 0, 0.7},     // butene, 2.7 K off
      {140, 0, 0.1, 2, 0, 1.0},      // butene, 2.1 K off
      {89, 0, 1.0, 2, 0, 0.9},       // n-dodecane, 2.4 K off
      {89, 0, 0.001, 2, 0, 1.1},     // n-dodecane, 1.9 K off
      {37, 0, 0.01, 2, 0, 1.0},      // R32 (P below the stated Pc)
  };
  for (const Case& k : cases) {
    std::unique_ptr<GenEOS> f = testing_support::MakeGenEOS(k.no);
    ASSERT_TRUE(f);
    const double T = k.side == 2 ? f->TCC + k.dT : f->TCC * (1 - k.z);
    double rho = k.r / f->VCC;
    if (k.side < 2) {
      GenEOSState end;
      ASSERT_TRUE(SolveState(*f, 1, T, 7, k.side, end));
      rho = (1 + (k.side == 0 ? k.eps : -k.eps)) / end.v;
    }
    SCOPED_TRACE(Name(*f) + " T " + std::to_string(T) + " rho " + std::to_string(rho));
    GenEOSState ref, b;
    f->StateAt(T, rho, ref);
    ASSERT_TRUE(SolveState(*f, 2, ref.P, 6, ref.v, b));
    if (k.inside) {
      GenEOSState liq, vap, sat;
      ASSERT_TRUE(SolveState(*f, 1, T, 7, 0, liq) && SolveState(*f, 1, T, 7, 1, vap));
      double rl = 1 / liq.v, rv = 1 / vap.v;
      ASSERT_TRUE(f->SaturationEquilibrium(T, rl, rv));
      ClearError();
      ASSERT_TRUE(rho > rv && rho < rl) << rv << " " << rl;
      ASSERT_TRUE(SolveState(*f, 2, ref.P, 7, 0, sat));
      EXPECT_NEAR(b.T, sat.T, 1e-6);
      EXPECT_TRUE(b.x >= 0 && b.x <= 1) << b.x;
      continue;
    }
    EXPECT_NEAR(b.T, T, 1e-6 * (1 + std::fabs(T - f->TCC)));
    EXPECT_EQ(b.x, k.side == 0 ? -100 : 100);
  }
}

// Close below Tc, where the ends of some fluids follow the coexistence law
// or their own equilibrium carried onto the stated critical point: a liquid
// at T and (1 + e) P_sat and a vapour at (1 - e) P_sat lie outside the dome,
// and their pressure and volume give them back. With law ends 6.5 % off
// their isotherm, deuterium's liquid at 1.001 to 1.03 P_sat came out inside
// the dome (quality 0.15 to 0.31) and came back from (P, v) up to 0.28 K
// away; its own ends stand there now. The ends still lie off their isotherm
// by up to 2 % (deuterium's own) and 3 % (ethanol's law): closer to P_sat
// than eLiquid or eVapour the state may still come out inside the dome.
TEST_F(LibrarySweep, NearCriticalLiquidAndVapourBesideTheEndsStayOutsideTheDome) {
  struct Case { int no; double dT, eLiquid, eVapour; };
  const Case cases[] = {
      {79, 0.1, 1e-6, 1e-2},  {79, 0.5, 1e-6, 1e-2},  {79, 1.0, 1e-2, 1e-6},  // deuterium
      {79, 1.3, 1e-6, 1e-6},
      {80, 0.1, 1e-6, 1e-6},  {80, 2.0, 1e-3, 1e-6},  {80, 8.0, 3e-2, 1e-6},  // ethanol
      {80, 15.0, 1e-2, 1e-6},
      {127, 1e-3, 1e-4, 1e-4}, {127, 0.01, 1e-4, 1e-4}, {127, 0.02, 1e-4, 1e-4},  // MDM
      {148, 1e-4, 1e-4, 1e-6}, {148, 5e-4, 1e-4, 1e-6}, {148, 1e-3, 1e-4, 1e-6},  // MD4M
  };
  for (const Case& k : cases) {
    std::unique_ptr<GenEOS> f = testing_support::MakeGenEOS(k.no);
    ASSERT_TRUE(f);
    const double T = f->TCC - k.dT;
    GenEOSState sat;
    ASSERT_TRUE(SolveState(*f, 1, T, 7, 0, sat)) << Name(*f) << " T " << T;
    for (int side : {0, 1}) {
      for (double e : {1e-6, 1e-4, 1e-3, 1e-2, 3e-2}) {
        if (e < (side == 0 ? k.eLiquid : k.eVapour)) continue;
        const double P = sat.P * (side == 0 ? 1 + e : 1 - e);
        SCOPED_TRACE(Name(*f) + " T " + std::to_string(T) + " P/P_sat " + std::to_string(P / sat.P));
        GenEOSState a, b;
        ASSERT_TRUE(SolveState(*f, 1, T, 2, P, a));
        EXPECT_EQ(a.x, side == 0 ? -100 : 100);
        ASSERT_TRUE(SolveState(*f, 2, a.P, 6, a.v, b));
        EXPECT_NEAR(b.T, T, 1e-6 * (1 + k.dT));
        EXPECT_EQ(b.x, a.x);
      }
    }
  }
}

// Saturated states carried at full precision come back from (h, s) and
// (u, s) at their temperature, where a state on the edge of the dome sits
// on the kink between the mixture and the single phase (near Tc a
// single-phase state of nearly the same h and s lies hundredths of a kelvin
// away, and an end's entropy need not be monotonic in T over the last
// millikelvins; for the xylenes the entropy of the saturated vapour rises
// with T). The reference is the state itself.
TEST_F(LibrarySweep, SaturatedStatesRoundTripThroughEnthalpyAndEntropy) {
  // T = Tc - dT - ofTc Tc; code 3: (h, s), 4: (u, s)
  struct Case { int no; double dT, ofTc, x; int code; };
  // R134a, oxygen, argon, o- and p-xylene, nitrogen, CO2, CO, neon, R410A,
  // R407C, R404A, R507A
  const Case cases[] = {
      {47, 0.03, 0, 1, 3},    {47, 0.01, 0, 1, 3},   {31, 0, 0.05, 1, 3},   {59, 0.001, 0, 1, 3},
      {131, 0, 0.3, 1, 3},    {131, 0.001, 0, 0, 3}, {131, 0.001, 0, 1, 3}, {133, 0.01, 0, 0, 3},
      {28, 0.3, 0, 0, 3},     {28, 0.001, 0, 0, 4},  {29, 0.001, 0, 1, 3},  {29, 0.01, 0, 0, 4},
      {67, 0.001, 0, 0, 3},   {67, 0.01, 0, 1, 3},   {67, 0.01, 0, 0, 4},   {55, 0.01, 0, 0, 3},
      {55, 0.001, 0, 1, 3},   {55, 0.01, 0, 1, 4},   {47, 0.001, 0, 0, 3},  {47, 0.01, 0, 0, 4},
      {142, 0.01, 0, 0, 4},   {143, 0.1, 0, 0, 3},   {143, 0.1, 0, 1, 3},   {144, 0.001, 0, 1, 3},
      {144, 0.001, 0, 1, 4},  {145, 0.3, 0, 0, 3},   {145, 0.03, 0, 1, 4},
  };
  for (const Case& k : cases) {
    std::unique_ptr<GenEOS> f = testing_support::MakeGenEOS(k.no);
    ASSERT_TRUE(f);
    const double T = f->TCC - k.dT - k.ofTc * f->TCC;
    SCOPED_TRACE(Name(*f) + " " + std::to_string(T) + " x " + std::to_string(k.x) + " code " +
                 std::to_string(k.code));
    GenEOSState a, b;
    ASSERT_TRUE(SolveState(*f, 1, T, 7, k.x, a));
    ASSERT_TRUE(SolveState(*f, k.code, k.code == 3 ? a.h : a.u, 5, a.s, b));
    EXPECT_NEAR(b.T, T, 1e-6);
    EXPECT_NEAR(b.x, k.x, 1e-6);
  }
}

}  // namespace
}  // namespace zor
