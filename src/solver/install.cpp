#include "solver/install.h"

#include "core/model.h"
#include "equations/dispatch.h"
#include "equations/driver.h"
#include "equations/solve_driver.h"
#include "equations/solver_service.h"
#include "solver/blocking.h"
#include "solver/evaluator.h"
#include "solver/guesslimits.h"
#include "solver/newton.h"
#include "solver/single_unknown.h"
#include "solver/solver_state.h"

namespace zor {

namespace {

class SolverServiceImpl final : public SolverService {
 public:
  double EvaluateEquation(EquationRec& e, int routineNo) override {
    return zor::EvaluateEquation(e, routineNo);
  }
  void SolveOneEquation(EquationRec& e, bool& solved, int& next, bool retry) override {
    zor::SolveOneEquation(e, solved, next, retry);
  }
  void SolveSingleUnknownEquations(bool first) override {
    if (first) FailedBlockNo = 0;  // a new solution starts
    BoundConflictCheck = true;
    zor::SolveSingleUnknownEquations(first);
    BoundConflictCheck = false;
  }
  void CheckAllGuessLimits() override { zor::CheckAllGuessLimits(); }
  void BlockEquations(BlockRec* set) override { zor::BlockEquations(set); }
  void SolveBlocks() override { zor::SolveBlocks(); }
  void ReportConstrainedVariables(bool quiet) override { zor::ReportConstrainedVariables(quiet); }
  void FreeSparseMatrices(BlockRec* set) override { zor::FreeSparseMatrices(set); }
  void ClearRandomValueCache() override { zor::ClearRandomValueCache(); }
  void StartCalculationClock(double s) override { zor::StartCalculationClock(s); }
  void SolveCommand() override { zor::SolveCommand(); }
  void SolveWhileCompiling(EquationRec& e) override;
  void AddSolverFigures(SolveReport& r) override {
    r.iterations = LastSolveCounters().iterations;
    r.failedBlock = FailedBlockNo;
    r.largestResidual = MainBlock().MaxRes;
    r.elapsedSeconds = ElapsedCalculationSeconds();
  }
};

SolverServiceImpl g_impl;

// Next free negative block number of the current set, for equations solved
// while compiling. Equations are added one at a time, so the scan goes on from
// where the previous call stopped (a full rescan for another set).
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
