#include "solver/install.h"

#include "core/model.h"
#include "equations/solver_service.h"
#include "solver/evaluator.h"
#include "solver/single_unknown.h"
#include "solver/solve_driver.h"
#include "solver/solver_state.h"

namespace zor {

namespace {

class SolverServiceImpl final : public SolverService {
 public:
  SolveReport Solve() override { return SolveCommand(); }
  void SolveWhileCompiling(EquationRec& e) override;
  void ForgetSolvedWhileCompiling() override;
  void SolveSingleUnknownEquations(bool first) override { SolveSingleUnknownPass(first); }
  void StartCalculationClock(double s) override { zor::StartCalculationClock(s); }
  void ClearRandomValueCache() override { zor::ClearRandomValueCache(); }
};

SolverServiceImpl g_impl;

// Next free negative block number of the current set, for equations solved
// while compiling. Equations are added one at a time, so the scan goes on from
// where the previous call stopped (a full rescan for another set). It holds
// for one compilation: each one, and the document's reset, forget it, so that
// no number of another compilation or document is taken over (the Residuals
// listing and the flow tree follow the negative numbers from -1 without gap).
struct NegativeBlockCache {
  const BlockRec* set = nullptr;
  size_t scanned = 0;
  int lowest = 0;
};
NegativeBlockCache g_negCache;

int NextNegativeBlock() {
  const BlockRec& b = CurrentBlock();
  NegativeBlockCache& c = g_negCache;
  if (c.set != &b || b.Equations.size() < c.scanned) c = NegativeBlockCache{&b, 0, 0};
  for (; c.scanned < b.Equations.size(); ++c.scanned) {
    const auto& e = b.Equations[c.scanned];
    if (e && e->Skip && e->Block != kDirectAssignmentBlock && e->Block < c.lowest) {
      c.lowest = e->Block;
    }
  }
  return c.lowest;
}

void SolverServiceImpl::ForgetSolvedWhileCompiling() { g_negCache = NegativeBlockCache{}; }

void SolverServiceImpl::SolveWhileCompiling(EquationRec& e) {
  int next = NextNegativeBlock();
  bool solved = false;
  zor::SolveOneEquation(e, solved, next, false);
  if (next < g_negCache.lowest) g_negCache.lowest = next;
}

}  // namespace

void InstallSolverService() {
  SetSolverService(&g_impl);
}

}  // namespace zor
