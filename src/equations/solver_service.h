// What the equation-language code needs of the solver (which is built after
// it): one interface that the solver installs at start-up. Until then
// SolverServices() answers nullptr and solving is not available.
#pragma once

namespace zor {

struct BlockRec;
struct EquationRec;

class SolverService {
 public:
  virtual ~SolverService() = default;
  // Residual of one equation (left side minus right side).
  virtual double EvaluateEquation(EquationRec& e, int routineNo) = 0;
  // Solves an equation with a single unknown (see the single-unknown pass).
  virtual void SolveOneEquation(EquationRec& e, bool& solved, int& next, bool retry) = 0;
  virtual void SolveSingleUnknownEquations(bool first) = 0;
  virtual void CheckAllGuessLimits() = 0;
  // One set, or every set with nullptr.
  virtual void BlockEquations(BlockRec* set) = 0;
  virtual void SolveBlocks() = 0;
  virtual void ReportConstrainedVariables(bool quiet) = 0;
  virtual void FreeSparseMatrices(BlockRec* set) = 0;
  virtual void ClearRandomValueCache() = 0;
  // The time limit of the stop criteria counts from now minus this.
  virtual void StartCalculationClock(double alreadyElapsedSeconds) = 0;
};

SolverService* SolverServices();
void SetSolverService(SolverService* s);

}  // namespace zor
