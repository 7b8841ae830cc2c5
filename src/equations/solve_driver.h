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

// Called by the compile driver once per solution.
void SolveCommand();
// Reports ErrorState at the current set's LastEqnHndl.
void ReportErrorAtLastEquation();
// Number of equations of a set that still take part in the solution.
int ActiveEquationCount(const BlockRec& b);

}  // namespace zor
