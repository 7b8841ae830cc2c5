// The Solve command driver: after the Main set compiled without error it
// counts the degrees of freedom, solves the equations with a single unknown,
// checks guesses, blocks the rest and solves the blocks, then reports.
#pragma once

namespace zor {

struct BlockRec;

// Set when the single-unknown pass has run; cleared by the compile driver.
extern bool SolveRan;
// The error of the solution itself (before it was reported), 0 when it solved.
extern int LastSolutionError;

// The outcome of one run of the Solve command, as a value: the Solution and
// Residuals windows and the analyses read it instead of the solver's flags.
struct SolveReport {
  bool converged = false;      // every block solved, no error
  int error = 0;               // message id of the failure, 0 when it solved
  int failedBlock = 0;         // block that stopped the solution, 0 none
  long iterations = 0;         // Newton iterations over all blocks
  double largestResidual = 0;  // largest residual of the Main set at the end
  double elapsedSeconds = 0;   // calculation time, compilation included
};

// Called by the compile driver once per solution; answers its report, which
// LastSolveReport() keeps until the next one.
SolveReport SolveCommand();
const SolveReport& LastSolveReport();
// Back to "nothing solved" (engine reset).
void ClearSolveReport();
// Reports ErrorState at the current set's LastEqnHndl.
void ReportErrorAtLastEquation();
// Number of equations of a set that still take part in the solution.
int ActiveEquationCount(const BlockRec& b);

}  // namespace zor
