#include "solver/solution_scope.h"

#include "core/errors.h"
#include "core/model.h"
#include "equations/routines.h"
#include "solver/evaluator.h"
#include "solver/solver_state.h"

namespace zor {

namespace {

void RestEvaluationFlags() {
  JacobianDepth = 0;
  EvalRoutineNo = 0;
  EvaluatingBlockNo = -32766;  // none
  BoundConflictCheck = false;
}

}  // namespace

void ClearSolutionMarks() {
  for (auto& r : RoutineTable())
    if (r) r->Running = false;
}

SolutionScope::SolutionScope(Error error, Clock clock, double elapsedSeconds)
    : block_(&CurrentBlock()),
      jacobianDepth_(JacobianDepth),
      evalRoutineNo_(EvalRoutineNo),
      evaluatingBlockNo_(EvaluatingBlockNo),
      boundConflictCheck_(BoundConflictCheck) {
  if (error == Error::Clear) {
    ClearError();
    PendingWarningEquation = nullptr;
  }
  ClearSolutionMarks();
  RestEvaluationFlags();
  // A new solution (a solve, a table run, a trial point) has no failed block
  // yet: the one a solution before it left must not grey this one's values.
  // It is not put back when the scope ends: it describes the values left.
  FailedBlockNo = 0;
  if (clock == Clock::Start) StartCalculationClock(elapsedSeconds);
}

SolutionScope::~SolutionScope() {
  ClearSolutionMarks();
  JacobianDepth = jacobianDepth_;
  EvalRoutineNo = evalRoutineNo_;
  EvaluatingBlockNo = evaluatingBlockNo_;
  BoundConflictCheck = boundConflictCheck_;
  // The set current before, when it still exists.
  BlockRec* held = nullptr;
  for (auto& b : Blocks().blocks)
    if (b.get() == block_) held = block_;
  SetCurrentBlock(held == &MainBlock() ? nullptr : held);
}

}  // namespace zor
