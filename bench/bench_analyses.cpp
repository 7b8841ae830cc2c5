// The analyses that solve the equations many times, each against one solve
// of the same equations with the same inputs (its floor): Solve Table over a
// thousand runs, Min/Max searches over one and three variables, and the
// uncertainty propagation of five measured variables. The equations are a
// Rankine cycle with a turbine efficiency on IAPWS-95 steam.
//
// Each benchmark reports its figure per run (or per objective call), the
// floor, the ratio of the two and the target ratio. Floor and figure are
// measured in turn over several rounds and the ratio is the median of the
// rounds' ratios, so that a busy machine slows both sides of each ratio alike.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "analyses/minmax/minmax.h"
#include "analyses/minmax/minmax_rec.h"
#include "analyses/run_solver.h"
#include "analyses/solve_table.h"
#include "analyses/uncertainty.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/model.h"
#include "equations/compile_state.h"
#include "equations/driver.h"
#include "equations/names.h"
#include "tables/table_model.h"

namespace {

using namespace zor;

const char* kCycle =
    "$UnitSystem SI C kPa kJ mass\n"
    "h_1 = Enthalpy(Steam_IAPWS, P=P_lo, x=0)\nv_1 = Volume(Steam_IAPWS, P=P_lo, x=0)\n"
    "w_p = v_1*(P_hi - P_lo)*convert(m^3-kPa/kg, kJ/kg)\nh_2 = h_1 + w_p\n"
    "h_3 = Enthalpy(Steam_IAPWS, T=T_3, P=P_hi)\ns_3 = Entropy(Steam_IAPWS, T=T_3, P=P_hi)\n"
    "h_4s = Enthalpy(Steam_IAPWS, P=P_lo, s=s_3)\nh_4 = h_3 - eta_t*(h_3 - h_4s)\n"
    "x_4 = Quality(Steam_IAPWS, P=P_lo, h=h_4)\nT_4 = Temperature(Steam_IAPWS, P=P_lo, h=h_4)\n"
    "W_net = m_dot*((h_3 - h_4) - w_p)\nQ_in = m_dot*(h_3 - h_2)\neta_th = W_net/Q_in\n";
// The inputs the analyses leave alone.
const char* kFixedLow = "P_lo = 10 [kPa]\n";
const char* kFixedRest = "T_3 = 500 [C]\neta_t = 0.85\nm_dot = 20 [kg/s]\n";
const char* kHigh = "P_hi = 8000 [kPa]\n";

// The hosts a console run has: the equations text and alerts kept in memory.
struct Session {
  TextBufferEditor editor;
  HeadlessAlertHost alerts;
  CollectingWarningHost warnings;
  Session() {
    InstallEditorHost(&editor);
    InstallAlertHost(&alerts);
    InstallWarningHost(&warnings);
    ResetAllTables();
    ResetCompileState();
    ResetBlocks();
    ErrorState = 0;
  }
  ~Session() {
    ResetAllTables();
    InstallEditorHost(nullptr);
    InstallAlertHost(nullptr);
    InstallWarningHost(nullptr);
  }
};

using Clock = std::chrono::steady_clock;

// Median seconds of `reps` calls of f.
template <class F>
double MedianSeconds(int reps, F&& f) {
  std::vector<double> t;
  for (int i = 0; i < reps; ++i) {
    const auto a = Clock::now();
    f();
    t.push_back(std::chrono::duration<double>(Clock::now() - a).count());
  }
  std::nth_element(t.begin(), t.begin() + reps / 2, t.end());
  return t[static_cast<size_t>(reps / 2)];
}

// The floor: one solve of the compiled equations with every input given
// (the compile itself left out, as the analyses compile once).
double SolveFloorSeconds(Session& s) {
  s.editor.SetText(std::string(kCycle) + kFixedLow + kFixedRest + kHigh);
  RunSolver solver;
  if (!solver.CompileForRun(0)) return 0;
  solver.SaveBase();
  solver.Solve(0, 0, 0.0);
  return MedianSeconds(201, [&] { solver.Solve(0, 0, 0.0); });
}

// The same with the compile, as the Solve command does it.
double CompileAndSolveSeconds(Session& s) {
  s.editor.SetText(std::string(kCycle) + kFixedLow + kFixedRest + kHigh);
  return MedianSeconds(51, [] {
    CompileOnly = false;
    CompileEquations(false, true);
  });
}

// Rounds of floor and figure measured in turn; each round's figure comes from
// figure(), which answers seconds per unit of work or a negative number when
// the analysis failed.
constexpr int kRounds = 5;

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

template <class Figure>
void MeasureInTurn(benchmark::State& state, Session& s, double target, Figure&& figure) {
  std::vector<double> floors, figures, ratios;
  for (auto _ : state) {
    for (int round = 0; round < kRounds; ++round) {
      const double floor = SolveFloorSeconds(s);
      const double f = figure();
      if (f < 0) return;
      floors.push_back(floor);
      figures.push_back(f);
      if (floor > 0) ratios.push_back(f / floor);
    }
  }
  state.counters["figure_us"] = Median(figures) * 1e6;
  state.counters["floor_us"] = Median(floors) * 1e6;
  state.counters["ratio"] = Median(ratios);
  state.counters["target_ratio"] = target;
}

// Solve Table: 1,000 runs of P_hi from 2,000 to 20,000 kPa; the figure is the
// time per run.
void BM_SolveTableRankine(benchmark::State& state) {
  Session s;
  const double withCompile = CompileAndSolveSeconds(s);
  const int rows = static_cast<int>(state.range(0));
  s.editor.SetText(std::string(kCycle) + kFixedLow + kFixedRest);
  CompileOnly = true;
  CompileEquations(false, false);
  CompileOnly = false;
  std::vector<int> vars;
  for (const char* n : {"P_hi", "eta_th", "W_net", "x_4", "T_4"}) vars.push_back(VariableIndexByName(MainBlock(), n));
  TableRec* t = NewParametricTable(rows, vars, "Table 1");
  for (int r = 1; r <= rows; ++r) t->SetCell(r, 1, 2000.0 + 18000.0 * (r - 1) / (rows - 1), true);
  MeasureInTurn(state, s, 1.2, [&] {
    s.editor.SetText(std::string(kCycle) + kFixedLow + kFixedRest);
    const auto a = Clock::now();
    SolveTableOutcome o = SolveTable(SolveTableRequest{});
    const double seconds = std::chrono::duration<double>(Clock::now() - a).count();
    if (!o.FailedRuns.empty() || o.Error != 0) {
      state.SkipWithError("a run failed");
      return -1.0;
    }
    return seconds / rows;
  });
  state.counters["compile_and_solve_us"] = withCompile * 1e6;
}
BENCHMARK(BM_SolveTableRankine)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);

// Min/Max: W_net over P_hi alone, and over P_hi, T_3 and P_lo; the figure is
// the time per objective call.
void MinMax(benchmark::State& state, const std::string& text, std::vector<std::string> free, int method) {
  Session s;
  MinimizeRequest q;
  q.objective = "W_net";
  q.maximize = true;
  q.freeVariables = std::move(free);
  q.method = method;
  q.tolerance = 1e-6;
  q.callLimit = 2000;
  long calls = 0;
  MeasureInTurn(state, s, 1.2, [&] {
    s.editor.SetText(text);
    const auto a = Clock::now();
    const bool ok = MinimizeCommand(q);
    const double seconds = std::chrono::duration<double>(Clock::now() - a).count();
    calls = LoadMinMaxRec().CallCount;
    if (!ok || calls <= 0) {
      state.SkipWithError(s.alerts.last_text.c_str());
      return -1.0;
    }
    return seconds / static_cast<double>(calls);
  });
  state.counters["calls"] = static_cast<double>(calls);
}

void BM_MinMaxOneVariable(benchmark::State& state) {
  MinMax(state, std::string(kCycle) + kFixedLow + kFixedRest + "$VarInfo P_hi GUESS=5000 LOWER=2000 UPPER=30000\n",
         {"P_hi"}, kMethodVariableMetric);
}
BENCHMARK(BM_MinMaxOneVariable)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_MinMaxThreeVariables(benchmark::State& state) {
  MinMax(state,
         std::string(kCycle) + "eta_t = 0.85\nm_dot = 20 [kg/s]\n" +
             "$VarInfo P_hi GUESS=5000 LOWER=2000 UPPER=30000\n$VarInfo T_3 GUESS=450 LOWER=400 UPPER=600\n"
             "$VarInfo P_lo GUESS=20 LOWER=8 UPPER=50\n",
         {"P_hi", "T_3", "P_lo"}, kMethodNelderMead);
}
BENCHMARK(BM_MinMaxThreeVariables)->Unit(benchmark::kMillisecond)->Iterations(1);

// Uncertainty of eta_th and W_net from five measured inputs; the figure is
// the whole propagation counted in solves, against measured + 2. Beside it:
// the solves the central differences make (the base solution, two per
// measured variable and the base solution again) and the one compile, in
// solves.
void BM_UncertaintyFiveMeasured(benchmark::State& state) {
  Session s;
  const std::string text = std::string(kCycle) + kFixedLow + kFixedRest + kHigh;
  s.editor.SetText(text);
  const double compile = MedianSeconds(21, [] { CompileForPropagation(); });
  const std::vector<MeasuredSpec> measured = {
      {"P_lo", 0.2, false, ""}, {"P_hi", 50, false, ""}, {"T_3", 1, false, ""},
      {"eta_t", 0.01, false, ""}, {"m_dot", 0.1, false, ""}};
  MeasureInTurn(state, s, static_cast<double>(measured.size() + 2), [&] {
    s.editor.SetText(text);
    const auto a = Clock::now();
    const bool ok = RunUncertaintyCommand({"eta_th", "W_net"}, measured);
    const double seconds = std::chrono::duration<double>(Clock::now() - a).count();
    if (!ok) {
      state.SkipWithError(s.alerts.last_text.c_str());
      return -1.0;
    }
    return seconds;
  });
  state.counters["central_solves"] = static_cast<double>(2 * measured.size() + 2);
  const double floor = SolveFloorSeconds(s);
  state.counters["compile_solves"] = floor > 0 ? compile / floor : 0;
}
BENCHMARK(BM_UncertaintyFiveMeasured)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
