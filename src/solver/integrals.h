// Integrals and differential equations: a set that holds Integral(...) calls
// is not solved once. Its integration variables are stepped from their lower
// to their upper limits, the blocks that depend on them are solved at every
// step, and each integral term is advanced by the trapezoid rule, with an
// automatic step-size control by step halving and optional Richardson
// extrapolation. Integrals over different variables may be nested. The
// values of chosen variables are written into the set's Integral table at
// every step or at a fixed output interval.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

namespace zor {

struct BlockRec;
struct EquationRec;
struct IntegralRec;
struct IntegralInfoRec;

// Adds the evaluator's hooks of the Integral and IntegralValue tokens (the
// engine start-up calls it once).
void InstallIntegralSolver();

// Set by runs that want an integration to write its last table row even
// when a block failed.
extern bool IntegrationKeepGoing;
// Table-based integrals: the rectangle rule in place of the trapezoid rule.
extern bool RectangleRuleFlag;

// Whether the current set has integration variables to step.
bool SetHasIntegrationVariables(const BlockRec& set);
// Solves the blocks of the current set from block `first` (-1: from the
// first) to block `last` (32766: to the last).
using BlockRangeSolve = std::function<void(int first, int last)>;
// Solves every block of the current (blocked) set while stepping its
// integration variables, each range of blocks by `solve`. Every solve of a
// set with integrals comes here: the Main program's SolveBlocks passes its
// block-range solve, a subprogram's own solve its solve of the whole set.
// Errors of the blocks, 331, 332, 369, 484, and the one of an integral that
// does not converge.
void SolveBlocksWithIntegrals(const BlockRangeSolve& solve);

// Registration with the block ranges of each variable and the overlap check
// (error 369).
void CheckIntegralVariables(BlockRec& set);
// Accepts one step of the integrals over the variable of entry e (all of
// them, in the set's order) and controls the step size: the step is judged
// by the largest error of any of them, and a step taken back is taken back
// for all.
// `notes` carries what the control notes of the variable through one
// solution (see StepControlNotes).
struct StepControlNotes;
void IntegralStep(const std::vector<IntegralRec*>& terms, IntegralInfoRec& e, StepControlNotes& notes);

// What the step control notes of one integration variable during one
// solution of its set: steps kept at the smallest step with their error
// above the tolerance, the range of the variable where they were kept, and
// what each integral over it (in the set's order) missed there, added up.
struct StepControlNotes {
  bool floorMissed = false;
  bool floorWarned = false;
  double floorMissFrom = 0.0, floorMissTo = 0.0;
  long floorSteps = 0;  // how many steps were kept there
  std::vector<double> missed;
  // The kept step whose change was the largest against its halves' area:
  // that change, relative, and the middle of the step.
  double worstRatio = 0.0, worstAt = 0.0;
  // The largest magnitude of each integrand met: an integrand that is
  // infinite within the range grows without bound as the steps shrink.
  std::vector<double> largestIntegrand;
  // Steps of a size no control changes (a step given, or a fixed number of
  // steps): the trapezoid error of each integral estimated from the second
  // differences of its integrand, h/12 |f(x+h) - 2 f(x) + f(x-h)|, added
  // up; the integrand one step further back; the points met so far; the
  // largest term and the value of the variable where it was found.
  std::vector<double> fixedError, twoBack;
  long fixedPoints = 0;
  double fixedWorst = 0.0, fixedWorstAt = 0.0;
};

// The value of an integral term at the variable's current value x.
double IntegralValue(IntegralRec& r, double x);
// After a run of a table: the table-based integrals accept the run.
void AcceptTableIntegralRun(BlockRec& set);
// Whether an equation of the set integrates along the runs of a table.
bool SetHasTableIntegrals(const BlockRec& set);

// Integral-table output of entry d at the current step.
void WriteIntegralTableRow(int d, double x);
// Called once for every Integral-table row written: its number, the value
// of its first column and that column's variable in the current set. The
// Diagram animation paces the integration here; nullptr: nothing.
using IntegralRowHook = void (*)(int row, double firstValue, int firstVarNo);
extern IntegralRowHook IntegralRowWritten;

}  // namespace zor
