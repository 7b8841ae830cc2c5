// What the Calculation Progress and Compiling windows show, without the
// windows: the end-of-run summary, the elapsed-time text, the 250 ms redraw
// gate, the delay before either appears and which pending input cancels a
// compilation.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/abort.h"

namespace zor {

struct BlockRec;

// "n equations in m blocks" for the block (equations with no block number
// count as one more block); "1 equation in 1 block " for a single one.
std::string EquationsSummaryText(const BlockRec& b);
// Elapsed milliseconds as tenths of a second with the decimal separator
// before the last digit and " sec": 12345 -> "12.3 sec", 500 -> ".5 sec".
std::string ElapsedSecondsText(int64_t ms);

// Redraws at most every 250 ms unless forced.
class DrawGate {
 public:
  bool ShouldDraw(int64_t nowMs, bool force) {
    if (!force && nowMs - last_ < 250 && last_ - nowMs < 250 && drawn_) return false;
    last_ = nowMs;
    drawn_ = true;
    return true;
  }
  void Reset() { drawn_ = false; }

 private:
  int64_t last_ = 0;
  bool drawn_ = false;
};

// The Calculation Progress and Compiling windows appear only once their run
// has gone on for a tenth of a second: a compile or a calculation that ends
// sooner neither shows nor draws them (showing and drawing a window cost more
// than a short compile or search, and a window up for a few milliseconds is
// only a flicker). Once it has appeared, a window stays up for the run.
inline constexpr int64_t kAppearAfterMs = 100;
class AppearGate {
 public:
  // The start of a run: its window has not appeared.
  void Start(int64_t nowMs) {
    start_ = nowMs;
    appeared_ = false;
  }
  // Whether the window is up at nowMs: from delayMs after the start on.
  bool Due(int64_t nowMs, int64_t delayMs) {
    if (!appeared_) appeared_ = nowMs - start_ >= delayMs || start_ - nowMs >= delayMs;
    return appeared_;
  }
  bool Appeared() const { return appeared_; }

 private:
  int64_t start_ = 0;
  bool appeared_ = false;
};

// What the progress window shows of the run beside the block lines: the
// running analysis (a search's objective and independent variables), the
// integration variables and the table run. The drivers that run under the
// window fill it through a ProgressSourceScope; the window asks for it each
// time it draws.
struct ProgressGridRow {
  std::string name, value, best;
  bool operator==(const ProgressGridRow&) const = default;
};
struct ProgressReport {
  // A minimisation or maximisation: "Minimization of f" (its name cut to 46
  // characters), the objective's line ("f = " and its best value so far,
  // empty while no point has been solved) and the objective evaluations.
  bool minMax = false;
  std::string minMaxCaption, objectiveName, objectiveValue;
  int functionCalls = 0;
  // The genetic method's generations: done and in all (0: another method).
  int generation = 0, generations = 0;
  // The independent variables (name, value, best value) of a search, else
  // the Main block's integration variables (name, value).
  std::vector<ProgressGridRow> rows;
  // The table whose runs are going on, and the run (0 outside table runs).
  std::string tableName;
  int tableRun = 0;
};
using ProgressSource = std::function<void(ProgressReport&)>;
// Adds a source for its lifetime: the sources fill the report outermost
// first (a table's runs, then the search inside one run).
class ProgressSourceScope {
 public:
  explicit ProgressSourceScope(ProgressSource source);
  ~ProgressSourceScope();
  ProgressSourceScope(const ProgressSourceScope&) = delete;
  ProgressSourceScope& operator=(const ProgressSourceScope&) = delete;
};
// The report now: the sources in force, the table run of the running
// command, and the integration variables of the Main block when no search
// fills the grid.
ProgressReport CurrentProgressReport();
// The table window of a table's runs: while the runs go on it is shown each
// run the progress window draws, and repaints its grid when that run's row
// is in sight (the values stored since the last painting show). The table
// windows install it while they exist; without it nothing is shown.
using RunningTableView = std::function<void(const std::string& tableName, int run)>;
void InstallRunningTableView(RunningTableView view);
void ShowTableRunInView(const std::string& tableName, int run);
// The window's caption during the run: "Minimization of f" (and " in Run n"
// in a table run), "Table: Run n" in a table's runs, else "Calculation
// Progress".
std::string ProgressCaption(const ProgressReport& r);
// "Minimization of " or "Maximization of " and the objective's name, of which
// at most 46 characters are kept.
std::string MinMaxCaptionText(bool maximize, const std::string& objective);

// A pending press while the Compiling window shows: any key but a modifier,
// or a press on its Abort button, cancels the compilation.
bool CompilingInputRequestsAbort(const PolledInput& e);

}  // namespace zor
