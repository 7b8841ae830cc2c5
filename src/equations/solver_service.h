// What the equation-language code needs of the solver (which is built after
// it): one interface that the solver installs at start-up. Until then
// SolverServices() answers nullptr and solving is not available. The
// methods do nothing by default, so that a stand-in (tests) overrides only
// what it needs.
#pragma once

namespace zor {

struct BlockRec;
struct EquationRec;
struct SolveReport;

class SolverService {
 public:
  virtual ~SolverService() = default;
  // Residual of one equation (left side minus right side).
  virtual double EvaluateEquation(EquationRec& /*e*/, int /*routineNo*/) { return 0.0; }
  // Solves an equation with a single unknown (see the single-unknown pass).
  virtual void SolveOneEquation(EquationRec& /*e*/, bool& /*solved*/, int& /*next*/, bool /*retry*/) {}
  virtual void SolveSingleUnknownEquations(bool /*first*/) {}
  virtual void CheckAllGuessLimits() {}
  // One set, or every set with nullptr.
  virtual void BlockEquations(BlockRec* /*set*/) {}
  virtual void SolveBlocks() {}
  virtual void ReportConstrainedVariables(bool /*quiet*/) {}
  virtual void FreeSparseMatrices(BlockRec* /*set*/) {}
  virtual void ClearRandomValueCache() {}
  // The time limit of the stop criteria counts from now minus this.
  virtual void StartCalculationClock(double /*alreadyElapsedSeconds*/) {}
  // The Solve command's run over the compiled equations (once per solution).
  virtual void SolveCommand() {}
  // Solves a Main-block equation with one unknown as soon as it is compiled.
  virtual void SolveWhileCompiling(EquationRec& /*e*/) {}
  // The solver's figures of the solve just ended (iterations, failed block,
  // largest residual, time) into its report.
  virtual void AddSolverFigures(SolveReport& /*report*/) {}
};

SolverService* SolverServices();
void SetSolverService(SolverService* s);

}  // namespace zor
