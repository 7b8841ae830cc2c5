// The state solvers of the Helmholtz engine against stored answers: for
// water (IAPWS-95), R134a, nitrogen, propane and carbon dioxide over a grid
// of compressed-liquid, vapour, two-phase, near-critical and supercritical
// states, the states found from (h, s), (T, v), (P, h) and (P, s) must equal
// the answers recorded in testdata/state_solver_reference.txt, to 1e-9
// relative. The file was written once by the disabled test
// DISABLED_WriteReference below; rewrite it only on purpose.
//
// A second test sweeps every library fluid with (T, v) states close to both
// saturated densities: the phase found must be the one that the refined
// saturated densities give, with the state computed as one Helmholtz
// evaluation (single phase) or the mixture of the saturated ends.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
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

using testing_support::SolvePair;

const std::string kReference =
    std::string(ZOR_TESTDATA_DIR) + "/fluids/testdata/state_solver_reference.txt";
const std::string kSaturationReference =
    std::string(ZOR_TESTDATA_DIR) + "/fluids/testdata/saturation_reference.txt";

// Steam_IAPWS, R134a, Nitrogen, Propane, CarbonDioxide.
const int kFluids[] = {56, 47, 28, 52, 29};

class StateSolverReference : public testing_support::PropertyTest {
 protected:
  void SetUp() override { SetUpProperties(100, false); }
};

struct Case {
  int fluid, c1, c2;
  double v1, v2;
  int error;             // 0: solved
  double out[7];         // T, P, h, u, s, v, x
};

// The base states of a fluid: (code, value) pairs after T.
struct Base { double T; int c2; double v2; };

std::vector<Base> BaseStates(GenEOS& f) {
  const double Tc = f.TCC, Pc = f.PCC;
  const double Pmax = 0.9 * f.PCorrMax;
  const double Tlo = std::max(f.TCorrMin, f.Tf) + 0.5;
  std::vector<Base> out;
  std::vector<double> temps;
  for (int k = 0; k < 4; ++k) temps.push_back(Tlo + k * (0.97 * Tc - Tlo) / 3);
  temps.push_back(0.995 * Tc);
  for (double T : temps) {
    const double Ps = f.PSat(T, 0);
    out.push_back({T, 2, std::min(1.02 * Ps + 1e-3 * Pc, Pmax)});
    out.push_back({T, 2, std::min(Ps + 2 * Pc, Pmax)});
    out.push_back({T, 2, 0.97 * Ps});
    out.push_back({T, 2, 0.1 * Ps});
    for (double x : {0.0, 0.3, 0.95, 1.0}) out.push_back({T, 7, x});
  }
  for (double r : {1.02, 1.3, 2.5}) {
    const double T = std::min(r * Tc, f.TCorrMax);
    for (double p : {0.05, 1.2, 4.0}) out.push_back({T, 2, std::min(p * Pc, Pmax)});
  }
  return out;
}

double Out(int k) { return GenEOSResult[static_cast<size_t>(k)]; }

Case Record(GenEOS& f, int fluid, int c1, double v1, int c2, double v2) {
  Case c{fluid, c1, c2, v1, v2, 0, {}};
  if (!SolvePair(f, c1, v1, c2, v2, true)) {
    c.error = ErrorState;
    ClearError();
    return c;
  }
  for (int k = 0; k < 7; ++k) c.out[k] = Out(k + 1);
  return c;
}

// Every case of the grid, solved by the solvers as they stand.
std::vector<Case> SolveGrid() {
  std::vector<Case> cases;
  for (int no : kFluids) {
    ClearError();
    std::unique_ptr<GenEOS> f = testing_support::MakeGenEOS(no);
    if (!f) continue;
    for (const Base& b : BaseStates(*f)) {
      GenEOSState s;
      if (!SolvePair(*f, 1, b.T, b.c2, b.v2, s, true)) { ClearError(); continue; }
      cases.push_back(Record(*f, no, 3, s.h, 5, s.s));
      cases.push_back(Record(*f, no, 1, s.T, 6, s.v));
      cases.push_back(Record(*f, no, 2, s.P, 3, s.h));
      cases.push_back(Record(*f, no, 2, s.P, 5, s.s));
      // Densities just inside and outside the saturated ends.
      if (b.c2 == 7 && (b.v2 == 0 || b.v2 == 1)) {
        for (double e : {-2e-2, -1e-3, -1e-6, 1e-6, 1e-3, 2e-2})
          cases.push_back(Record(*f, no, 1, s.T, 6, s.v * (1 + e)));
      }
    }
  }
  return cases;
}

bool ReadCases(const std::string& path, std::vector<Case>& cases) {
  std::ifstream in(path);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    Case c{};
    s >> c.fluid >> c.c1 >> c.v1 >> c.c2 >> c.v2 >> c.error;
    if (c.error == 0)
      for (double& x : c.out) s >> x;
    if (!s) return false;
    cases.push_back(c);
  }
  return true;
}

void WriteCases(const std::string& path, const std::vector<Case>& cases) {
  FILE* out = std::fopen(path.c_str(), "w");
  ASSERT_NE(out, nullptr) << path;
  std::fprintf(out,
               "# fluid c1 v1 c2 v2 error T P h u s v x (K, kPa, kJ/kg, kJ/(kg K), m^3/kg)\n");
  for (const Case& c : cases) {
    std::fprintf(out, "%d %d %.17g %d %.17g %d", c.fluid, c.c1, c.v1, c.c2, c.v2, c.error);
    if (c.error == 0)
      for (double x : c.out) std::fprintf(out, " %.17g", x);
    std::fprintf(out, "\n");
  }
  std::fclose(out);
}

// Stored answers that were off and are mended, with how far they may
// differ: the saturated liquid of fluorine at 53.981 K, where the old
// refinement's last secant step divided rounding noise by rounding noise
// and moved the density 1.3e-9 off the root of its pressure.
struct Mended { int fluid, c1; double v1; int c2; double v2, tol; };
// Saturated states of (P, h) and (P, s) taken at a round temperature: the
// saturation temperature of P was inverted only to 1e-6 kPa or a last
// secant step under a millikelvin, and a saturated h or s carried from that
// temperature then missed the ends (R134a's saturated vapour 1.87 K below
// Tc came back 0.046 K warmer as a superheated vapour); they now give the
// temperature they were taken at.
const Mended kMended[] = {{90, 1, 53.981, 7, 0.0, 1e-8},
                          {47, 2, 3908.207877, 3, 263.442162, 2e-3},
                          {47, 2, 3908.207877, 5, 0.826265, 2e-3},
                          {28, 2, 3294.356150, 5, 4.381247, 2e-6},
                          {52, 2, 0.0, 5, 5.151841, 2e-6},
                          {52, 2, 401.785731, 5, 2.377763, 2e-6},
                          {29, 2, 5982.915810, 3, -103.163808, 2e-6},
                          {29, 2, 5982.915810, 5, -1.051496, 2e-6},
                          {29, 2, 7124.766421, 3, -135.969423, 2e-6},
                          {29, 2, 7124.766421, 5, -1.176080, 2e-6}};

bool Matches(const Mended& m, const Case& c) {
  return m.fluid == c.fluid && m.c1 == c.c1 && m.c2 == c.c2 &&
         std::fabs(m.v1 - c.v1) <= 1e-6 * (1 + std::fabs(m.v1)) &&
         std::fabs(m.v2 - c.v2) <= 1e-6 * (1 + std::fabs(m.v2));
}

double ToleranceOf(const Case& c) {
  for (const Mended& m : kMended)
    if (Matches(m, c)) return m.tol;
  // Two-phase states of (P, h) and (P, s) lie at the saturation temperature
  // of P, which was the ancillary's inverse only to 1e-6 kPa or a last
  // secant step under a millikelvin, and is now inverted to rounding.
  if (c.c1 == 2 && (c.c2 == 3 || c.c2 == 5) && c.error == 0 && c.out[6] >= 0 && c.out[6] <= 1)
    return 1e-6;
  return 1e-9;
}

// A volume on a saturated end to rounding reads as that end (quality 0 or
// 1) or as the single phase beside it (-100 or 100): the same state.
bool SaturatedEndEither(double a, double b) {
  auto side = [](double x) {
    if (x == -100 || std::fabs(x) < 1e-6) return -1;
    if (x == 100 || std::fabs(x - 1) < 1e-6) return 1;
    return 0;
  };
  return side(a) != 0 && side(a) == side(b);
}

// Solves every stored case again and compares with its stored answer; the
// number of cases solved before.
int ExpectStoredAnswers(const std::vector<Case>& cases) {
  std::unique_ptr<GenEOS> f;
  int current = -1, solved = 0, onEdge = 0;
  for (const Case& c : cases) {
    if (c.fluid != current) {
      ClearError();
      f = testing_support::MakeGenEOS(c.fluid);
      if (!f) {
        ADD_FAILURE() << "no fluid " << c.fluid;
        return solved;
      }
      current = c.fluid;
    }
    const bool ok = SolvePair(*f, c.c1, c.v1, c.c2, c.v2, true);
    const std::string what = "fluid " + std::to_string(c.fluid) + " (" + std::to_string(c.c1) +
                             ", " + std::to_string(c.c2) + ") = (" + std::to_string(c.v1) +
                             ", " + std::to_string(c.v2) + ")";
    if (c.error != 0) {
      // A state refused before may be found now.
      ClearError();
      continue;
    }
    ++solved;
    EXPECT_TRUE(ok) << what << ": error " << ErrorState;
    if (!ok) continue;
    // Energies and entropies are compared on the scale of R Tc and R, so
    // that a value near the reference state's zero is not held to 1e-9 of
    // nothing; the quality absolutely.
    const double scale[7] = {0, 0, f->Rs() * f->TCC, f->Rs() * f->TCC, f->Rs(), 0, 1};
    const double tol = ToleranceOf(c);
    const bool hs = c.c1 == 3 && c.c2 == 5;
    const SubstanceRec& entry = SubstanceTable()[static_cast<size_t>(f->ID)];
    std::string differs;
    for (int k = 0; k < 7; ++k) {
      const double want = c.out[k], got = Out(k + 1);
      if (k == 6 && SaturatedEndEither(want, got)) continue;
      double allowed = tol * (std::fabs(want) + scale[k]);
      // The pressure of a liquid from (h, s): the entropy varies as v/T in
      // P, and the (P, h) states under it hold h to 1e-10 (1 + |h|) (h of
      // the formulation, before the reference offset), so the pressure is
      // known to 1e-10 (1 + |h|) / v either way and no closer.
      if (k == 1 && hs)
        allowed += 2e-10 * (1 + std::fabs(c.v1 + entry.HReferenceOffset)) / c.out[5];
      if (std::fabs(got - want) > allowed)
        differs += " output " + std::to_string(k + 1) + " is " + std::to_string(got) + ", was " +
                   std::to_string(want) + ";";
    }
    if (differs.empty()) continue;
    // On the edge of the ancillary dome (where the ancillary saturated ends
    // and the equation disagree a little) two states can carry the same h
    // and s: the stored answer and a state a little warmer or cooler. The
    // answer must then carry the inputs, within 0.5 % of the stored
    // temperature.
    const bool carries =
        hs && std::fabs(Out(3) - c.v1) <= 1e-9 * (std::fabs(c.v1) + scale[2]) &&
        std::fabs(Out(5) - c.v2) <= 1e-9 * (std::fabs(c.v2) + scale[4]) &&
        std::fabs(Out(1) - c.out[0]) <= 5e-3 * c.out[0];
    EXPECT_TRUE(carries) << what << ":" << differs;
    ++onEdge;
  }
  if (onEdge > 0) std::printf("[ edge ] %d answers of (h, s) on the edge of the dome\n", onEdge);
  return solved;
}

// Every library fluid class once (substance numbers that share a class are
// taken once, by the ID the class stores), with its substance number.
std::vector<std::pair<int, std::unique_ptr<GenEOS>>> LibraryFluids() {
  std::vector<std::pair<int, std::unique_ptr<GenEOS>>> out;
  std::set<int> seen;
  const auto& table = SubstanceTable();
  for (int no = 1; no <= kBuiltinSubstanceLast && no < static_cast<int>(table.size()); ++no) {
    if (table[static_cast<size_t>(no)].Kind != kSubstanceHelmholtz) continue;
    ClearError();
    std::unique_ptr<GenEOS> f = testing_support::MakeGenEOS(no);
    ClearError();
    if (!f || !seen.insert(f->ID).second) continue;
    out.emplace_back(no, std::move(f));
  }
  return out;
}

// Saturated ends, (T, x) with x 0 and 1, of every library fluid at six
// temperatures: the refined saturated densities and the end states.
std::vector<Case> SaturationGrid() {
  std::vector<Case> cases;
  for (auto& [no, f] : LibraryFluids()) {
    const double Tlo = std::max(f->TCorrMin, f->Tf) + 0.5, Tc = f->TCC;
    for (double r : {0.0, 0.3, 0.6, 0.85, 0.95, 0.99}) {
      const double T = Tlo + r * (Tc - Tlo);
      if (!(T < Tc)) continue;
      for (double x : {0.0, 1.0}) cases.push_back(Record(*f, no, 1, T, 7, x));
    }
  }
  return cases;
}

TEST_F(StateSolverReference, DISABLED_WriteReference) {
  WriteCases(kReference, SolveGrid());
  WriteCases(kSaturationReference, SaturationGrid());
}

TEST_F(StateSolverReference, StatesEqualTheStoredAnswers) {
  std::vector<Case> cases;
  ASSERT_TRUE(ReadCases(kReference, cases)) << kReference;
  EXPECT_GT(ExpectStoredAnswers(cases), 1000);
}

TEST_F(StateSolverReference, SaturatedEndsOfEveryFluidEqualTheStoredAnswers) {
  std::vector<Case> cases;
  ASSERT_TRUE(ReadCases(kSaturationReference, cases)) << kSaturationReference;
  EXPECT_GT(ExpectStoredAnswers(cases), 500);
}

// (T, v) beside the saturated densities of every library fluid: the phase
// and the state are those of the refined saturated densities.
TEST_F(StateSolverReference, TemperatureVolumeBesideTheDomeOfEveryFluid) {
  std::set<int> seen;
  const auto& table = SubstanceTable();
  int fluids = 0;
  for (int no = 1; no <= kBuiltinSubstanceLast && no < static_cast<int>(table.size()); ++no) {
    if (table[static_cast<size_t>(no)].Kind != kSubstanceHelmholtz) continue;
    ClearError();
    std::unique_ptr<GenEOS> f = testing_support::MakeGenEOS(no);
    ClearError();
    if (!f || !seen.insert(f->ID).second) continue;
    ++fluids;
    const double Tlo = std::max(f->TCorrMin, f->Tf) + 0.5, Tc = f->TCC;
    for (double r : {0.0, 0.3, 0.6, 0.85, 0.95, 0.99}) {
      const double T = Tlo + r * (Tc - Tlo);
      if (!(T < Tc)) continue;
      ClearError();
      const double vf = 1.0 / f->SaturatedDensity(T, 0), vg = 1.0 / f->SaturatedDensity(T, 1);
      if (ErrorState != 0 || !(vf > 0) || !(vg > vf) || !std::isfinite(vg)) continue;
      for (double e : {-0.2, -0.05, -1e-2, -1e-3, -1e-5, 1e-5, 1e-3, 1e-2, 0.05, 0.2}) {
        for (double vs : {vf, vg}) {
          const double v = vs * (1 + e);
          GenEOSState want;
          f->StateAt(T, 1.0 / v, want);
          double x = v < vf ? -100 : 100;
          if (vf <= v && v <= vg) {
            x = (v - vf) / (vg - vf);
            GenEOSState a, b;
            f->StateAt(T, 1.0 / vf, a);
            f->StateAt(T, 1.0 / vg, b);
            // (The engine's vapour pressure; blends: between bubble and dew
            // pressure.)
            want.P = f->VapourPressure(T, x);
            want.u = (1 - x) * a.u + x * b.u;
            want.s = (1 - x) * a.s + x * b.s;
          }
          GenEOSState got;
          const bool ok = SolvePair(*f, 1, T, 6, v, got, true);
          const std::string what = table[static_cast<size_t>(no)].Name + " T " +
                                   std::to_string(T) + " v/v_sat - 1 = " + std::to_string(e) +
                                   (vs == vf ? " (liquid end)" : " (vapour end)");
          if (!(want.P > 0)) {
            // A stretched liquid: refused by the pressure range check.
            EXPECT_EQ(ErrorState, 140) << what;
            continue;
          }
          ASSERT_TRUE(ok) << what << ": error " << ErrorState;
          EXPECT_NEAR(got.x, x, 1e-9) << what;
          // A liquid's pressure is a small difference of large terms: its
          // rounding is on the scale of rho R T.
          EXPECT_NEAR(got.P, want.P, 1e-9 * std::fabs(want.P) + 1e-11 * f->Rs() * T / v) << what;
          // GenEOSResult carries the reference offsets.
          const SubstanceRec& entry = table[static_cast<size_t>(f->ID)];
          const double RTc = f->Rs() * Tc;
          EXPECT_NEAR(got.u + entry.HReferenceOffset, want.u,
                      1e-9 * (std::fabs(want.u) + RTc)) << what;
          EXPECT_NEAR(got.s + entry.SReferenceOffset, want.s,
                      1e-9 * (std::fabs(want.s) + f->Rs())) << what;
        }
      }
    }
  }
  EXPECT_GE(fluids, 60);
}

}  // namespace
}  // namespace zor
