// The second group of library fluids against their published equations of
// state: the critical point, the normal boiling point (ancillary and equal
// Gibbs energies of the equation itself), single-phase states from (T, p)
// with density, cp and speed of sound, round trips over every pair of
// independent properties, and the fluids' own transport models.
//
// Reference values: tools/group2_check_values.py evaluates the published
// equations (the same equation where `same`, else the current reference
// equation of the fluid, compared with looser tolerances).
#include "properties/fluids/group2.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "core/errors.h"
#include "core/host.h"
#include "core/options.h"
#include "core/substances.h"
#include "core/unitconv.h"
#include "properties/eos/eos_test_support.h"
#include "properties/eos/geneos.h"
#include "properties/eos/transport.h"
#include "properties/framework/factory.h"
#include "properties/install.h"
#include "solver/text_test_fixture.h"

namespace zor {
namespace {

struct State { double T, rho, p, cp, w; };
// kSame: the class uses the published equation the values come from (n-pentane
// and n-octane reduce with constants of their own, hence their looser
// tolerances); kOther:
// the values come from the current reference equation of the fluid (looser
// tolerances); kOwn: only the saturation point is compared (see below).
enum Kind { kSame, kOther, kOwn };
struct Ref {
  int no;
  double Tsat, Psat;  // a saturation state: the normal boiling point mostly
  State s[3];         // compressed liquid at 10 MPa, dilute gas, dense supercritical
  Kind kind;
  double calTol = 0;  // tolerance of cp and w when not the default
  double rhoTol = 0;  // tolerance of the density when not the default
};

// clang-format off
const Ref kRefs[] = {
    {140, 266.84403, 101.325, {{293.503, 609.32924, 10000, 2.2244146, 1007.7789}, {461.219, 23.78908, 1465.4987, 2.2764498, 248.05338}, {545.077, 356.8362, 23218.606, 3.0869843, 430.02789}}, kSame},  // 1-Butene
    {141, 266.14575, 101.325, {{292.663, 610.35736, 10000, 2.2871311, 1009.0689}, {459.899, 23.396335, 1440.743, 2.3150206, 248.00622}, {543.517, 350.94503, 22298.879, 3.1143948, 416.3356}}, kSame},  // IsoButene
    {146, 276.87352, 101.325, {{305.025, 621.74312, 10000, 2.2187118, 1037.3484}, {479.325, 23.811522, 1527.2406, 2.2504402, 253.50472}, {566.475, 357.17283, 23778.574, 3.0801461, 428.11644}}, kSame},  // cis-2-Butene
    {147, 274.02986, 101.325, {{300.027, 611.26445, 10000, 2.2791964, 1014.536}, {471.471, 23.637593, 1487.2925, 2.3161998, 250.50167}, {557.193, 354.56389, 23432.28, 3.1203944, 430.05369}}, kSame},  // trans-2-Butene
    {35, 309.21362, 101.325, {{328.79, 604.68114, 10000, 2.4142439, 968.37947}, {516.67, 23.2, 1245.7574, 2.695778, 227.42336}, {610.61, 348, 20056.77, 3.453636, 392.54087}}, kSame, 5e-3, 2e-3},  // n-Pentane
    {84, 371.53328, 101.325, {{378.091, 624.38133, 10000, 2.54621, 911.07986}, {594.143, 23.2, 1031.1506, 2.9384698, 204.5133}, {702.169, 348, 16535.15, 3.5910673, 343.36891}}, kSame},  // n-Heptane
    {81, 398.77390, 101.325, {{398.524, 629.85773, 10000, 2.6064166, 878.32539}, {626.252, 23.489949, 965.93318, 3.0270736, 196.10901}, {740.116, 352.34923, 15902.206, 3.6430689, 335.47968}}, kSame, 5e-3, 2e-3},  // n-Octane
    {137, 282.65498, 101.325, {{303.618, 595.04582, 10000, 2.2839322, 933.85002}, {477.114, 23.592651, 1172.2375, 2.583865, 219.015}, {563.862, 353.88977, 19494.503, 3.3143656, 395.63101}}, kSame},  // Neopentane
    {138, 333.36205, 101.325, {{348.39, 616.14878, 10000, 2.4427544, 929.34632}, {547.47, 23.39661, 1116.2827, 2.8192492, 212.98954}, {647.01, 350.94915, 18078.438, 3.5152978, 365.38693}}, kSame},  // Isohexane
    {139, 222.98864, 101.325, {{265.139, 1100.3465, 10000, 1.2130756, 899.23954}, {416.647, 44.515649, 2319.422, 0.868674, 248.69372}, {492.401, 667.73474, 35073.935, 1.3301289, 451.20508}}, kSame},  // CarbonylSulfide
    {100, 423.91299, 101.325, {{416.185, 633.17795, 10000, 2.6597443, 881.34769}, {654.005, 23.214173, 885.46405, 3.0951333, 188.18468}, {772.915, 348.2126, 14760.737, 3.6796684, 324.59087}}, kSame},  // n-Nonane
    {102, 447.27017, 101.325, {{432.39, 635.25044, 10000, 2.7096881, 862.14254}, {679.47, 23.334196, 832.04211, 3.1611016, 181.58343}, {803.01, 350.01293, 13948.751, 3.7165853, 316.45223}}, kSame},  // n-Decane
    {107, 329.22488, 101.325, {{355.67, 731.67773, 10000, 2.2724635, 990.22093}, {558.91, 27.297196, 1921.7061, 2.1990013, 264.43979}, {660.53, 409.45794, 27963.078, 2.9550883, 427.02775}}, kSame},  // Acetone
    {128, 184.68392, 101.325, {{216.664, 1150.8364, 10000, 1.7266121, 987.52495}, {340.472, 45.201146, 2624.9999, 1.0574666, 268.98368}, {402.376, 678.01718, 40050.825, 1.7510902, 488.84149}}, kSame},  // NitrousOxide
    {110, 263.13219, 101.325, {{301.448, 1378.3546, 10000, 1.3689769, 935.07341}, {473.704, 52.500284, 2915.7217, 0.83581182, 258.69459}, {559.832, 787.50426, 44582.45, 1.3808282, 456.98098}}, kSame},  // SulfurDioxide
    {150, 271.66163, 101.325, {{278.649, 1457.9291, 10000, 1.1767733, 674.16759}, {437.877, 55.129124, 1194.2051, 1.1101153, 145.93806}, {517.491, 826.93686, 20293.179, 1.4861584, 260.01866}}, kSame},  // R236FA
    {61, 225.53084, 101.325, {{254.948, 586.17835, 10000, 2.2492813, 1090.5214}, {400.632, 22.962914, 1642.4423, 2.0548015, 274.76719}, {473.474, 344.44371, 25154.73, 2.9864946, 471.76005}}, kOther},  // Propylene
    {62, 267.17533, 101.325, {{271.866, 1639.918, 10000, 1.0275359, 603.85345}, {427.218, 61.99727, 1002.098, 0.9933829, 125.24654}, {504.894, 929.95905, 17799.111, 1.2493379, 232.68623}}, kSame},  // RC318
    {64, 337.63232, 101.325, {{359.366, 739.18765, 10000, 2.9827885, 987.48552}, {564.718, 28.149582, 3672.4866, 2.6451194, 374.33267}, {667.394, 422.24373, 53644.389, 4.6990109, 566.71587}}, kSame},  // Methanol
    {65, 20.36890, 101.325, {{23.2015, 77.781681, 10000, 8.5295142, 1428.7029}, {36.4595, 3.1262267, 428.53654, 11.966038, 484.13008}, {43.0885, 46.893401, 5201.4191, 20.410965, 790.97001}}, kSame},  // Hydrogen
    {104, 20.27125, 101.325, {{23.0566, 77.847207, 10000, 8.520223, 1426.896}, {36.2318, 3.1322743, 425.98428, 11.922778, 482.49512}, {42.8194, 46.984115, 5176.9633, 20.152586, 790.87277}}, kSame},  // ParaHydrogen
    {79, 23.31, 101.325, {{26.838, 171.35141, 10000, 6.1508832, 1134.8965}, {42.174, 6.9405886, 550.56844, 6.6334221, 355.77511}, {49.842, 104.10883, 7314.1703, 12.175376, 587.52334}}, kOwn},  // Deuterium
    {49, 191.13214, 101.325, {{209.505, 1403.0364, 10000, 1.2382608, 787.538}, {329.222, 52.650415, 1843.0124, 0.8916767, 200.45065}, {389.081, 789.75623, 27902.903, 1.4304104, 344.66117}}, kOther},  // R23
    {17, 300.97305, 101.325, {{319.782, 1439.65, 10000, 1.0235735, 684.42117}, {502.514, 55.000365, 1358.3678, 0.9173593, 156.84908}, {593.88, 825.00547, 22587.38, 1.186055, 284.48929}}, kOther, 0.06},  // R123
    {67, 81.63817, 101.325, {{93.002, 770.66143, 10000, 2.064972, 850.94341}, {146.146, 30.390958, 1198.7481, 1.2049844, 235.99687}, {172.718, 455.86438, 17757.073, 2.116073, 442.73935}}, kOther},  // CarbonMonoxide
    {68, 341.86562, 101.325, {{355.474, 615.86586, 10000, 2.4914039, 930.32132}, {558.602, 23.319052, 1133.272, 2.8390936, 214.88908}, {660.166, 349.78579, 18931.779, 3.5361732, 371.68722}}, kOther, 0.13},  // n-Hexane
    {78, 353.86494, 101.325, {{387.52, 699.99814, 10000, 2.262682, 940.70554}, {608.96, 27.133016, 1475.7984, 2.7887016, 227.40569}, {719.68, 406.99525, 23783.229, 3.5530305, 385.13592}}, kOther},  // CycloHexane
    {101, 264.02673, 101.325, {{287.182, 1165.5426, 10000, 1.2515479, 764.49462}, {451.286, 44.599694, 1502.2537, 1.1308108, 185.01509}, {533.338, 668.99541, 23480.618, 1.5316446, 319.61399}}, kSame},  // R142b
    {97, 236.36109, 101.325, {{241.514, 1635.9704, 10000, 0.96133882, 592.30868}, {379.522, 62.798456, 958.61128, 0.9416524, 122.14962}, {448.526, 941.97684, 17026.573, 1.1981391, 231.97109}}, kSame},  // R218
    {98, 288.28925, 101.325, {{299.012, 1364.4811, 10000, 1.2966269, 732.28812}, {469.876, 51.608457, 1367.3182, 1.2140562, 161.79669}, {555.308, 774.12685, 23653.13, 1.6046584, 296.36689}}, kSame},  // R245fa
    {99, 194.79412, 101.325, {{222.096, 838.70273, 10000, 2.0724568, 1003.7155}, {349.008, 31.650616, 2372.8092, 1.4586749, 304.44398}, {412.464, 474.75923, 32963.727, 2.3962843, 498.96034}}, kSame},  // R41
    {82, 225.90943, 101.325, {{242.1, 1150.3777, 10000, 1.3318252, 746.83173}, {380.443, 43.100007, 1447.8929, 1.1889676, 186.41762}, {449.614, 646.5001, 21988.063, 1.665324, 309.54864}}, kSame},  // R143a
    {85, 195.05837, 101.325, {{205.121, 1607.5391, 10000, 0.93600711, 581.09639}, {322.333, 61.332453, 1083.5441, 0.85588448, 134.11338}, {380.939, 919.98679, 17938.049, 1.1690344, 239.93917}}, kOther},  // R116
    {83, 230.00000, 301.33, {{223.106, 1891.6908, 10000, 0.80996548, 614.79786}, {350.596, 74.23, 1345.3605, 0.78388532, 135.91912}, {414.34, 1113.45, 22378.734, 1.0663804, 248.89382}}, kOther},  // SulfurHexafluoride
    {88, 212.85485, 101.325, {{261.17, 872.57272, 10000, 1.9956886, 1108.6376}, {410.41, 34.728417, 3159.6125, 1.2195859, 343.96388}, {485.03, 520.92625, 46163.544, 2.0502139, 600.67439}}, kOther},  // HydrogenSulfide
    {86, 261.18713, 101.325, {{276.798, 1459.8188, 10000, 1.0622078, 678.8883}, {434.968, 56, 1340.5657, 0.96295908, 154.86795}, {514.053, 840, 22362.585, 1.310021, 277.88533}}, kSame},  // R124
    {89, 489.44153, 101.325, {{460.67, 638.71837, 10000, 2.8053925, 834.64596}, {723.91, 22.654534, 709.76631, 3.2528208, 168.83139}, {855.53, 339.81801, 12902.868, 3.758743, 308.32172}}, kSame},  // n-Dodecane
    // Ethanol: the measured normal boiling point (78.29 C); the states are three of
    // the paper's Table IV (cp and w not compared, see EthanolAgainstTheTableOfThePaper).
    {80, 351.44, 101.325, {{250, 831.84, 10000, 0, 0}, {450, 13.736, 1000, 0, 0}, {600, 129.0, 10000, 0, 0}}, kOwn},  // Ethanol
};
// clang-format on

class Group2Test : public testing_support::PropertyTest {
 protected:
  void SetUp() override {
    SetUpProperties(150, true);
  }
  static std::unique_ptr<GenEOS> Make(int no) { return testing_support::MakeGenEOS(no); }
  // doCalc with two inputs; false with the error state set.
  static bool Solve(GenEOS& f, int c1, double v1, int c2, double v2) {
    return testing_support::SolvePair(f, c1, v1, c2, v2);
  }
  static double Call(GenEOS& f, double (GenEOS::*op)(const PropInfoItems&), int c1, double v1,
                     int c2, double v2) {
    ClearError();
    return testing_support::CallPair(f, op, c1, v1, c2, v2);
  }
  // Density at (T, P) on the equation alone, Newton from rho.
  static double RhoAt(GenEOS& f, double T, double P, double rho) {
    GenEOSState st;
    for (int i = 0; i < 100; ++i) {
      f.StateAt(T, rho, st);
      const double p0 = st.P;
      f.StateAt(T, rho * 1.000001, st);
      const double dp = (st.P - p0) / (rho * 1e-6);
      if (!(dp > 0)) break;
      double next = rho - (p0 - P) / dp;
      if (next <= 0) next = rho / 2;
      if (std::fabs(next - rho) < 1e-12 * rho) return next;
      rho = next;
    }
    return rho;
  }
  // Saturation pressure of the equation itself at T (equal Gibbs energies),
  // started from the ancillaries.
  static double EquationPsat(GenEOS& f, double T) {
    double P = f.PSat(T, 0), rl = f.rho_f(T), rv = f.rho_g(T);
    GenEOSState a, b;
    for (int i = 0; i < 60; ++i) {
      rl = RhoAt(f, T, P, rl * 1.02);
      rv = RhoAt(f, T, P, rv * 0.98);
      f.StateAt(T, rl, a);
      f.StateAt(T, rv, b);
      const double dg = (a.h - T * a.s) - (b.h - T * b.s);
      const double dP = dg / (1 / rv - 1 / rl);
      P += dP;
      if (std::fabs(dP) < 1e-9 * P) break;
    }
    return P;
  }
};

TEST_F(Group2Test, CriticalPointAndNormalBoilingPoint) {
  for (const Ref& r : kRefs) {
    SCOPED_TRACE(SubstanceTable()[static_cast<size_t>(r.no)].Name);
    auto f = Make(r.no);
    ASSERT_TRUE(f);
    EXPECT_EQ(ErrorState, 0);
    GenEOSState st;
    f->StateAt(f->TCC, 1 / f->VCC, st);
    // The stored critical pressure may be a measured one (methanol: 8103.5
    // kPa, its equation's own critical point lies at 8216 kPa).
    EXPECT_NEAR(st.P / f->PCC, 1, 0.015) << "P(Tc, rhoc) " << st.P;
    // The ancillaries are fits of their own, good to a few parts in 100.
    EXPECT_NEAR(f->PSat(r.Tsat, 0) / r.Psat, 1, 0.025) << "ancillary";
    EXPECT_NEAR(EquationPsat(*f, r.Tsat) / r.Psat, 1, r.kind == kSame ? 1e-3 : 0.02)
        << "equation";
    // Through the state solver: the saturation temperature at that pressure.
    ASSERT_TRUE(Solve(*f, 2, r.Psat, 7, 0)) << ErrorState;
    EXPECT_NEAR(GenEOSResult[1], r.Tsat, 0.01 * r.Tsat);
  }
}

TEST_F(Group2Test, SinglePhaseStatesAgreeWithThePublishedEquations) {
  for (const Ref& r : kRefs) {
    SCOPED_TRACE(SubstanceTable()[static_cast<size_t>(r.no)].Name);
    auto f = Make(r.no);
    ASSERT_TRUE(f);
    if (r.kind == kOwn) continue;
    const double tolRho = r.rhoTol > 0 ? r.rhoTol : r.kind == kSame ? 2e-4 : 0.025;
    const double tolCal = r.calTol > 0 ? r.calTol : r.kind == kSame ? 1e-3 : 0.04;
    for (const State& s : r.s) {
      SCOPED_TRACE(s.T);
      ASSERT_TRUE(Solve(*f, 1, s.T, 2, s.p)) << ErrorState;
      EXPECT_NEAR(1 / GenEOSResult[6] / s.rho, 1, tolRho);
      EXPECT_NEAR(Call(*f, &GenEOS::SpecHeat, 1, s.T, 2, s.p) / s.cp, 1, tolCal);
      EXPECT_NEAR(Call(*f, &GenEOS::SoundSpeed, 1, s.T, 2, s.p) / s.w, 1, tolCal);
    }
  }
}

TEST_F(Group2Test, EveryPairOfPropertiesFindsTheSameState) {
  const int codes[] = {1, 2, 3, 4, 5, 6};
  for (const Ref& r : kRefs) {
    SCOPED_TRACE(SubstanceTable()[static_cast<size_t>(r.no)].Name);
    auto f = Make(r.no);
    ASSERT_TRUE(f);
    // Two single-phase states and a two-phase state between the boiling
    // point and the critical point.
    struct In { int c1; double v1; int c2; double v2; };
    const In starts[] = {{1, r.s[0].T, 2, r.s[0].p}, {1, r.s[1].T, 2, r.s[1].p},
                         {1, 0.5 * (r.Tsat + f->TCC), 7, 0.4}};
    for (const In& in : starts) {
      const bool liquid = &in == &starts[0], twoPhase = &in == &starts[2];
      ASSERT_TRUE(Solve(*f, in.c1, in.v1, in.c2, in.v2)) << ErrorState;
      const testing_support::ResultSnap snap = testing_support::TakeResult();
      const double* v = snap.v;
      for (int i = 0; i < 6; ++i)
        for (int j = i + 1; j < 6; ++j) {
          const int a = codes[i], b = codes[j];
          // Not independent: h and u are refused as a pair (error 212), T and
          // P inside the dome (204); T and h of a compressed liquid also name
          // a two-phase state with the same enthalpy.
          if ((a == 3 && b == 4) || (twoPhase && a == 1 && b == 2) ||
              (liquid && a == 1 && b == 3))
            continue;
          SCOPED_TRACE(std::to_string(a) + "," + std::to_string(b) + " T=" +
                       std::to_string(v[1]));
          InvalidateGenEOSCache();
          if (!Solve(*f, a, v[a], b, v[b])) {
            ADD_FAILURE() << "error " << ErrorState;
            continue;
          }
          EXPECT_NEAR(GenEOSResult[1], v[1], 1e-4 * v[1]);
          EXPECT_NEAR(GenEOSResult[6], v[6], 1e-4 * v[6]);
        }
    }
  }
}

// Every derivative the engine takes from a fluid (all in one pass, analytic)
// agrees with difference quotients of the fluid's own phi_res and Phi_id,
// the heat-capacity ideal parts and Methanol's exponential terms included.
TEST_F(Group2Test, AnalyticDerivativesAgreeWithDifferenceQuotients) {
  for (const Ref& r : kRefs) {
    SCOPED_TRACE(SubstanceTable()[static_cast<size_t>(r.no)].Name);
    auto f = Make(r.no);
    ASSERT_TRUE(f);
    for (const double tau : {0.6, 1.3, 2.1}) {
      for (const double delta : {0.05, 1.1, 2.4}) {
        HelmholtzDerivs d;
        f->Helmholtz(tau, delta, d);
        const double h = 2e-4;
        // Central differences with one Richardson step (error of order h^4).
        auto dd = [&](auto fn, bool inTau) {
          auto c = [&](double e) {
            return inTau ? (fn(tau * (1 + e), delta) - fn(tau * (1 - e), delta)) / (2 * e * tau)
                         : (fn(tau, delta * (1 + e)) - fn(tau, delta * (1 - e))) / (2 * e * delta);
          };
          return (4 * c(h / 2) - c(h)) / 3;
        };
        auto ar = [&](double t, double de) { return f->phi_res(t, de); };
        auto a0 = [&](double t, double de) { return f->Phi_id(t, de); };
        auto ard = [&](double t, double de) { return f->dPhi_res_delta(t, de); };
        auto art = [&](double t, double de) { return f->dPhi_res_tau(t, de); };
        auto a0t = [&](double t, double de) { return f->dPhi_id_tau(t, de); };
        auto near = [](double a, double b) { return std::fabs(a - b) <= 1e-5 * (1 + std::fabs(b)); };
        EXPECT_PRED2(near, d.ar_d, dd(ar, false)) << tau << " " << delta;
        EXPECT_PRED2(near, d.ar_t, dd(ar, true)) << tau << " " << delta;
        EXPECT_PRED2(near, d.ar_dd, dd(ard, false)) << tau << " " << delta;
        EXPECT_PRED2(near, d.ar_tt, dd(art, true)) << tau << " " << delta;
        EXPECT_PRED2(near, d.ar_dt, dd(ard, true)) << tau << " " << delta;
        EXPECT_PRED2(near, d.a0_t, dd(a0, true)) << tau << " " << delta;
        EXPECT_PRED2(near, d.a0_tt, dd(a0t, true)) << tau << " " << delta;
      }
    }
  }
}

// Ethanol against the six densities of Table IV of Dillon and Penoncello
// (2004), solved from (T, P) through the state solver, and its saturation
// line at the measured normal boiling point.
TEST_F(Group2Test, EthanolAgainstTheTableOfThePaper) {
  auto f = Make(80);
  ASSERT_TRUE(f);
  struct Row { double T, PkPa, rho; };
  const Row rows[] = {{350, 100, 737.85},  {250, 10000, 831.84}, {600, 10000, 129.0},
                      {400, 100000, 784.52}, {450, 1000, 13.736}, {650, 100, 0.8534}};
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.T) + " K " + std::to_string(r.PkPa) + " kPa");
    InvalidateGenEOSCache();
    ASSERT_TRUE(Solve(*f, 1, r.T, 2, r.PkPa)) << ErrorState;
    EXPECT_NEAR(1 / GenEOSResult[6] / r.rho, 1, 1e-4);
  }
  // Critical point of the equation at the stored constants, and the
  // equation's vapour pressure at 351.44 K against one atmosphere.
  GenEOSState st;
  f->StateAt(f->TCC, 1 / f->VCC, st);
  EXPECT_NEAR(st.P / f->PCC, 1, 0.01) << st.P;
  EXPECT_NEAR(EquationPsat(*f, 351.44) / 101.325, 1, 0.01);
  EXPECT_NEAR(f->PSat(351.44, 0) / 101.325, 1, 0.01);
  // Saturated liquid density at 20 C (measured about 789 kg/m3).
  InvalidateGenEOSCache();
  ASSERT_TRUE(Solve(*f, 1, 293.15, 7, 0)) << ErrorState;
  EXPECT_NEAR(1 / GenEOSResult[6] / 789.0, 1, 0.003);
}

// The fluids' own transport models against published values: methanol's
// liquid viscosity, R123, R23, n-dodecane, parahydrogen, and a fitted
// correlation of the base (sulfur dioxide vapour conductivity).
TEST_F(Group2Test, OwnTransportModels) {
  using Op = double (GenEOS::*)(const PropInfoItems&);
  const Op mu = &GenEOS::Viscosity, k = &GenEOS::Conductivity;
  struct Case { int no; Op op; double T, P, value, tol; int error; };
  const Case cases[] = {
      {64, mu, 298.15, 101.325, 0.544e-3, 0.02, 0},   // methanol liquid
      {64, mu, 400, 100, -999, 0, 142},               // methanol vapour: no data
      {17, mu, 300, 101.325, 0.408e-3, 0.05, 0},      // R123 liquid
      {17, k, 300, 101.325, 0.0757, 0.03, 0},
      {49, mu, 300, 101.325, 14.9e-6, 0.03, 0},       // R23 gas
      {49, k, 300, 101.325, 13.8e-3, 0.05, 0},
      {89, mu, 298.15, 101.325, 1.36e-3, 0.05, 0},    // n-dodecane liquid
      {89, k, 298.15, 101.325, 0.140, 0.05, 0},
      {104, mu, 300, 101.325, 8.9e-6, 0.03, 0},       // parahydrogen gas
      {104, mu, 20, 101.325, 13.3e-6, 0.05, 0},       // and liquid
      {104, k, 300, 101.325, -999, 0, 142},           // no conductivity data
      {110, k, 300, 10, 9.6e-3, 0.05, 0},             // sulfur dioxide vapour
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.no) + " T=" + std::to_string(c.T));
    auto f = Make(c.no);
    ASSERT_TRUE(f);
    InvalidateGenEOSCache();
    const double v = Call(*f, c.op, 1, c.T, 2, c.P);
    EXPECT_EQ(ErrorState, c.error);
    if (c.error) {
      EXPECT_EQ(v, -999);
    }
    else EXPECT_NEAR(v / c.value, 1, c.tol);
  }
  // The same values on a molar basis (the models convert the density).
  UnitInfo().Specific = SpecificType::Molar;
  for (const Case& c : cases) {
    if (c.error) continue;
    SCOPED_TRACE("molar " + std::to_string(c.no) + " T=" + std::to_string(c.T));
    auto f = Make(c.no);
    InvalidateGenEOSCache();
    EXPECT_NEAR(Call(*f, c.op, 1, c.T, 2, c.P) / c.value, 1, c.tol);
  }
  UnitInfo().Specific = SpecificType::Mass;
  InvalidateGenEOSCache();
  // Two-phase states are refused; R123 outside 253 K to 425 K warns and
  // still answers.
  auto r123 = Make(17);
  EXPECT_EQ(Call(*r123, mu, 1, 350, 7, 0.5), -999);
  EXPECT_EQ(ErrorState, kMsgTwoPhaseUndetermined);
  warnings_.items.clear();
  EXPECT_GT(Call(*r123, k, 1, 430, 2, 100), 0);
  EXPECT_EQ(ErrorState, 0);
  ASSERT_EQ(warnings_.items.size(), 1u);
  EXPECT_NE(warnings_.items[0].find("thermal conductivity of R123"), std::string::npos);
}

// The ancillaries at and above the critical temperature and the constants
// the fluids report as missing.
TEST_F(Group2Test, AncillariesNearTheCriticalPointAndMissingConstants) {
  for (int no : {140, 141, 146, 147, 137}) {  // butene forms: PCC and 1/VCC at Tc
    auto f = Make(no);
    EXPECT_DOUBLE_EQ(f->PSat(f->TCC, 0), f->PCC);
    EXPECT_DOUBLE_EQ(f->PSat(1.1 * f->TCC, 0), f->PCC);
    EXPECT_DOUBLE_EQ(f->rho_f(f->TCC), 1 / f->VCC);
    EXPECT_DOUBLE_EQ(f->rho_g(f->TCC), 1 / f->VCC);
  }
  auto octane = Make(81);
  EXPECT_DOUBLE_EQ(octane->PSat(1.05 * octane->TCC, 0), octane->PCC);
  auto nonane = Make(100);  // Tr held at 0.999999: just below PCC
  const double pn = nonane->PSat(1.05 * nonane->TCC, 0);
  EXPECT_LT(pn, nonane->PCC);
  EXPECT_GT(pn, 0.999 * nonane->PCC);
  for (int no : {102, 107, 128, 110}) {  // PCC within a relative 1E-6 of Tc
    auto f = Make(no);
    EXPECT_DOUBLE_EQ(f->PSat(f->TCC * (1 - 5e-7), 0), f->PCC) << no;
    EXPECT_DOUBLE_EQ(f->PSat(f->TCC * 1.05, 0), f->PCC) << no;  // not the 1/x blow-up
    // Below Tc not above Pc either (n-decane's 1/x term gave 2,285 kPa
    // 0.24 K below Tc, where Pc is 2,103 kPa).
    for (double z : {1e-3, 4e-4, 1e-5}) EXPECT_LE(f->PSat(f->TCC * (1 - z), 0), f->PCC) << no;
    // The saturation temperature of a pressure just below Pc is found on
    // the rising vapour pressure, not on the part of the fit held at Pc
    // (the equation's vapour pressure takes over there).
    for (double r : {0.99, 0.999}) {
      ClearError();
      const double T = f->TSat(r * f->PCC, 1);
      EXPECT_EQ(ErrorState, 0) << no;
      EXPECT_NEAR(f->VapourPressure(T, 1) / f->PCC, r, 1e-9) << no << " T " << T;
      EXPECT_LT(T, f->TCC) << no;
    }
  }
  // The critical pressure itself is that of Tc, for fits held at Pc over
  // their last part below Tc (n-decane's last 1.2 K): (P, x) there gave a
  // temperature anywhere on that part.
  for (int no : {102, 107, 128, 110}) {
    auto f = Make(no);
    for (double x : {0.0, 1.0}) {
      GenEOSState st;
      ClearError();
      ASSERT_TRUE(testing_support::SolvePair(*f, 2, f->PCC, 7, x, st, true)) << no;
      EXPECT_EQ(st.T, f->TCC) << no << " x " << x;
    }
  }
  // n-Dodecane's fit ends 9 % above Pc and keeps rising to Tc: (h, s) and
  // (P, h) inside the two-phase region close to Tc give the state back
  // (held at Pc over its last 1.9 K they gave 1.5 to 2 K off, or an error).
  {
    auto f = Make(89);
    for (double dT : {1.0, 0.5, 0.03}) {
      const double T = f->TCC - dT;
      GenEOSState a, b, c;
      ClearError();
      ASSERT_TRUE(testing_support::SolvePair(*f, 1, T, 7, 0.5, a, true)) << dT;
      ASSERT_TRUE(testing_support::SolvePair(*f, 3, a.h, 5, a.s, b, true)) << dT;
      EXPECT_NEAR(b.T, T, 1e-6) << dT;
      ASSERT_TRUE(testing_support::SolvePair(*f, 2, a.P, 3, a.h, c, true)) << dT;
      EXPECT_NEAR(c.T, T, 1e-4) << dT;
      EXPECT_NEAR(c.x, 0.5, 1e-4) << dT;
    }
  }
  auto methanol = Make(64);
  EXPECT_DOUBLE_EQ(methanol->PSat(1.05 * methanol->TCC, 0), methanol->PCC);
  auto h2 = Make(65);  // the two density series do not meet at Tc
  EXPECT_DOUBLE_EQ(h2->PSat(h2->TCC, 0), 1296.4);
  EXPECT_GT(std::fabs(h2->rho_f(h2->TCC) - h2->rho_g(h2->TCC)), 1.0);
  auto dodecane = Make(89);
  EXPECT_NEAR(dodecane->PSat(1.1 * dodecane->TCC, 0), 1817 * std::exp(0.08482288), 1e-9);
  auto r23 = Make(49);  // evaluated with 1 - Tr = 1E-6
  EXPECT_LT(r23->PSat(r23->TCC, 0), r23->PCC);
  EXPECT_GT(r23->PSat(r23->TCC, 0), 0.9999 * r23->PCC);
  auto d2 = Make(79);
  EXPECT_LT(d2->PSat(1.1 * d2->TCC, 0), d2->PCC);
  // Heat of fusion of H2S from its molar mass; missing constants.
  auto h2s = Make(88);
  EXPECT_NEAR(Call(*h2s, &GenEOS::enthalpyoffusion, 0, 0, 0, 0), 69.7, 1e-9);
  EXPECT_EQ(ErrorState, 0);
  auto r236fa = Make(150);
  Call(*r236fa, &GenEOS::diPoleF, 0, 0, 0, 0);
  EXPECT_EQ(ErrorState, kMsgPropertyNotAvailable);
  Call(*r236fa, &GenEOS::enthalpyoffusion, 0, 0, 0, 0);
  EXPECT_EQ(ErrorState, kMsgPropertyNotAvailable);
  d2->NIndVar = 1;
  d2->VarType = {1, 0, 0};
  ClearError();
  d2->SurfaceTension(PropInfoItems{25, 0, 0});
  EXPECT_EQ(ErrorState, kMsgPropertyNotAvailable);
}

// A reference state chosen for a substance is applied with the fluid's own,
// fully loaded coefficients (the butene subclasses included).
TEST_F(Group2Test, ReferenceStatesUseTheFluidsOwnCoefficients) {
  struct Case { int no, selector, c1; double v1; double h, s; };
  const Case cases[] = {{141, 1, 2, 101.325, 0, 0},    // isobutene, NBP
                        {150, 2, 1, 233.15, 0, 0},     // R236fa, ASH
                        {101, 3, 1, 273.15, 200, 1}};  // R142b, IIR
  for (const Case& c : cases) {
    SCOPED_TRACE(c.no);
    auto& entry = SubstanceTable()[static_cast<size_t>(c.no)];
    const auto keep = entry.ReferenceState;
    entry.ReferenceState = static_cast<decltype(entry.ReferenceState)>(c.selector);
    InvalidateGenEOSCache();
    auto f = Make(c.no);
    EXPECT_EQ(ErrorState, 0);
    ASSERT_TRUE(Solve(*f, c.c1, c.v1, 7, 0));
    EXPECT_NEAR(GenEOSResult[3], c.h, 1e-6);
    EXPECT_NEAR(GenEOSResult[5], c.s, 1e-9);
    entry.ReferenceState = keep;
    InvalidateGenEOSCache();
    Make(c.no);  // restores the entry's offsets
  }
}

// Deuterium's ideal gas: a heat capacity in three temperature ranges,
// integrated piece by piece. Ideal-gas cp from the current reference
// equation's heat capacity; h continuous across the range limits.
TEST_F(Group2Test, DeuteriumIdealGasAcrossItsHeatCapacityRanges) {
  auto f = Make(79);
  ASSERT_TRUE(f);
  const struct { double T, cp; } cases[] = {{30, 5.2556076}, {42, 5.7168996}, {100, 7.4728416},
                                            {300, 7.2460849}};
  for (const auto& c : cases)
    EXPECT_NEAR(Call(*f, &GenEOS::SpecHeat, 1, c.T, 2, 0.01) / c.cp, 1, 2e-3) << c.T;
  for (double T : {40.0, 140.0}) {
    ASSERT_TRUE(Solve(*f, 1, T - 1e-4, 2, 0.01));
    const double h1 = GenEOSResult[3];
    ASSERT_TRUE(Solve(*f, 1, T + 1e-4, 2, 0.01));
    const double h2 = GenEOSResult[3];
    const double cp = Call(*f, &GenEOS::SpecHeat, 1, T, 2, 0.01);
    EXPECT_NEAR((h2 - h1) / 2e-4, cp, 0.01 * cp) << T;
  }
}

// Property calls of equation text on the group's fluids, solved end to end,
// against the published equations: acetone's boiling point and enthalpy of
// vaporization (501.4 kJ/kg), R245fa's vapour pressure at 300 K (158.69 kPa)
// and saturated liquid density (1333.5 kg/m^3), liquid densities of
// n-pentane (620.17) and cis-2-butene (614.45) at 300 K and 1 MPa, and a
// temperature found from an enthalpy.
class Group2EquationsTest : public testing_support::EquationTextTest {
 protected:
  void SetUp() override {
    EquationTextTest::SetUp();
    saved_ = UnitInfo();
    testing_support::SetTestUnits(true);
    if (SubstanceTable().size() <= 150) BuildSubstanceTable(PropertyFileFolders{"", "", true});
    InvalidateGenEOSCache();
  }
  void TearDown() override {
    UnitInfo() = saved_;
    EquationTextTest::TearDown();
  }
  UnitInfoRec saved_;
};

TEST_F(Group2EquationsTest, PropertyCallsSolveAgainstPublishedValues) {
  ASSERT_EQ(Solve("T_b = T_sat(Acetone, P=101.325)\n"
                  "h_fg = Enthalpy(Acetone, T=T_b, x=1) - Enthalpy(Acetone, T=T_b, x=0)\n"
                  "P_s = P_sat(R245fa, T=300)\n"
                  "rho_l = Density(R245fa, T=300, x=0)\n"
                  "rho_p = Density(n-Pentane, T=300, P=1000)\n"
                  "rho_c = Density(cis-2-butene, T=300, P=1000)\n"
                  "h_x = Enthalpy(R245fa, T=320, P=P_s)\n"
                  "T_x = Temperature(R245fa, h=h_x, P=P_s)"),
            0)
      << alerts.last_text;
  EXPECT_NEAR(Value("T_b"), 329.22, 0.3);
  EXPECT_NEAR(Value("h_fg") / 501.43, 1, 5e-3);
  EXPECT_NEAR(Value("P_s") / 158.69, 1, 5e-3);
  EXPECT_NEAR(Value("rho_l") / 1333.5, 1, 1e-3);
  EXPECT_NEAR(Value("rho_p") / 620.17, 1, 2e-3);
  EXPECT_NEAR(Value("rho_c") / 614.45, 1, 2e-4);
  EXPECT_NEAR(Value("T_x"), 320, 1e-6);
}

}  // namespace
}  // namespace zor
