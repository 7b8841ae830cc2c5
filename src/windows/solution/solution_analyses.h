// What the Solution window shows of the analyses that are built above it
// (minimisation and maximisation, uncertainty propagation, table runs). The
// analyses install an implementation at start-up; the default has nothing to
// show, and the window then lists plain solutions.
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace zor {

// The settings and result of the last minimisation or maximisation.
struct MinMaxSummary {
  bool maximize = false;
  int objective = 0;             // Main variable number
  std::vector<int> independents; // Main variable numbers
  int method = 1;  // 1 golden section / direct search, 2 quadratic / variable metric,
                   // 3 genetic, 4 Nelder-Mead, 5 DIRECT
  int iterations = 0;
  int individuals = 0, generations = 0;  // genetic method
  // The search ended short of its tolerance: the values are the best point
  // it found (solved there), no optimum.
  bool endedShort = false;
};
// The Solution window's caption over such a best point.
inline constexpr const char* kBestPointCaption = "Solution at the Best Point Found";

// The results of an uncertainty propagation (Main variable numbers).
struct UncertaintyResultsView {
  std::vector<int> calculated;
  std::vector<int> measured;
  // Per measured variable: the variable whose value is its uncertainty (0 none).
  std::vector<int> uncertaintyVariable;
  // partials[c][m]: derivative of calculated variable c by measured variable m.
  std::vector<std::vector<double>> partials;
  bool overTableRuns = false;       // propagated over the Parametric table's runs
  bool integralComputed = false;    // an integral over the runs was computed
};

// The Solve Table run in progress (run 0: none).
struct TableRunView {
  int run = 0;
  int lastRun = 0;
  std::string tableName;  // the Parametric table's name; empty: no table window
};

class SolutionAnalyses {
 public:
  virtual ~SolutionAnalyses() = default;
  // The last Min/Max, when one has run.
  virtual const MinMaxSummary* MinMax() const { return nullptr; }
  // Uncertainty results, while they are to be shown.
  virtual const UncertaintyResultsView* Uncertainty() const { return nullptr; }
  virtual TableRunView TableRun() const { return {}; }
  // The summed uncertainty of the Parametric column of a calculated variable
  // when an integral over the runs was computed.
  virtual std::optional<double> IntegralUncertainty(int /*varNo*/) const { return std::nullopt; }
};

// The installed analyses (never null: the default shows nothing).
const SolutionAnalyses& AnalysisResults();
void InstallSolutionAnalyses(const SolutionAnalyses* a);  // nullptr: the default

}  // namespace zor
