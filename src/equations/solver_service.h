// What the compiler and the compile driver need of the solver (which is built
// after them): one interface that the solver installs at start-up. Until then
// SolverServices() answers nullptr and solving is not available. The methods
// do nothing by default, so that a stand-in (tests) overrides only what it
// needs. The Solve command's own steps (blocking, the Newton solution, the
// bound checks) are the solver's business and are not offered here.
#pragma once

#include "equations/solution_state.h"

namespace zor {

struct EquationRec;

class SolverService {
 public:
  virtual ~SolverService() = default;
  // The Solve command's run over the compiled equations (once per solution).
  // Its report is recorded as the solution state (equations/solution_state.h)
  // and answered.
  virtual SolveReport Solve() { return {}; }
  // Solves a Main-block equation with one unknown as soon as it is compiled.
  virtual void SolveWhileCompiling(EquationRec& /*e*/) {}
  // A compilation starts afresh, or the document is emptied: the numbering
  // of the equations solved while compiling starts again.
  virtual void ForgetSolvedWhileCompiling() {}
  // The pass over the equations with a single unknown (first: a new solution
  // starts, the failed block of the last one is forgotten).
  virtual void SolveSingleUnknownEquations(bool /*first*/) {}
  // The time limit of the stop criteria counts from now minus this.
  virtual void StartCalculationClock(double /*alreadyElapsedSeconds*/) {}
  // Forgets the values of Random and RandG remembered per equation.
  virtual void ClearRandomValueCache() {}
};

SolverService* SolverServices();
void SetSolverService(SolverService* s);

}  // namespace zor
