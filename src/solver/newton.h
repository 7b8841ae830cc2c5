// Block Newton solver: solves a blocked equation set block after block by
// Newton iteration on the sparse numerical Jacobian, with step halving,
// random restarts after a singular Jacobian and the stop criteria in effect.
#pragma once

namespace zor {

// Solves the current set (blocked by BlockEquations). Errors: 26, 19, 55, 53,
// 57, 50, 51, 322, 317..319, 58.
void SolveBlocks();
// Solves blocks first..last of the current set (-1 and 32766: all).
void SolveBlockRange(int first, int last);
// Newton iteration of block b of the current set.
void SolveBlock(int b);
// After a solution: the first equation not solved to tolerance gives error 54
// (shown unless quiet; shown errors are cleared again). Returns whether such
// an equation was found.
bool ReportConstrainedVariables(bool quiet);
// Res of largest magnitude over the current set's equations (signed).
double MaxResidualOfSet();

// Counters of the last SolveBlocks, for benchmarks and tests.
struct SolveCounters {
  long iterations = 0;          // Newton iterations over all blocks
  long fullFactorizations = 0;  // factorisations that chose pivots afresh
  long factorizations = 0;      // all factorisations
};
const SolveCounters& LastSolveCounters();

}  // namespace zor
