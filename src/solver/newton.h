// Block Newton solver: solves a blocked equation set block after block by
// Newton iteration on the sparse numerical Jacobian, with step halving,
// random restarts after a singular Jacobian and the stop criteria in effect.
#pragma once
#include <string>

namespace zor {

struct EquationRec;
struct BlockRec;

// Solves the current set (blocked by BlockEquations). Errors: 26, 19, 55, 53,
// 57 (1677 where its updates kept leaving the equations' range), 1678, 50, 51,
// 322, 317..319, 58.
void SolveBlocks();
// Solves blocks first..last of the current set (-1 and 32766: all).
void SolveBlockRange(int first, int last);
// Newton iteration of block b of the current set.
void SolveBlock(int b);
// After a solution: the first equation not solved to tolerance gives error 54
// (shown unless quiet; shown errors are cleared again). When every such
// equation is as close as double precision can bring it (its relative
// residual within the rounding at the solution), the error says that the
// tolerance is below what the arithmetic reaches and names the equation
// instead. Returns the error set (0: every equation solved to tolerance);
// text, when given, receives the message as shown.
int ReportConstrainedVariables(bool quiet, std::string* text = nullptr);
// How closely double precision lets e be met near the present values: the
// largest over its variables of the first change of its relative residual
// that a step of some units in a variable's last place makes. 0 when e
// cannot be evaluated there or no such step changes it. rootWithinReach, when
// given, tells whether a few such steps of some variable take the residual
// across zero: only then does rounding keep the equation from being met.
double RoundingFloorOfRelativeResidual(EquationRec& e, BlockRec& b, bool* rootWithinReach = nullptr);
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
