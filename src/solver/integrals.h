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
// Solves every block of the current (blocked) set while stepping its
// integration variables; SolveBlocks calls it in place of one pass over the
// blocks. Errors of the blocks, 331, 332, 369, 484.
void SolveBlocksWithIntegrals();

// Registration with the block ranges of each variable and the overlap check
// (error 369).
void CheckIntegralVariables(BlockRec& set);
// Steps integration variable d (1-based entry, recursively for nested ones).
void IntegrateVariable(int d);
// Accepts one step of an integral term and controls the step size.
void IntegralStep(IntegralRec& r, IntegralInfoRec& e);
// The value of an integral term at the variable's current value x.
double IntegralValue(IntegralRec& r, double x);
// After a run of a table: the table-based integrals accept the run.
void AcceptTableIntegralRun(BlockRec& set);

// Integral-table output of entry d at the current step.
void WriteIntegralTableRow(int d, double x);
// Called once for every Integral-table row written: its number, the value
// of its first column and that column's variable in the current set. The
// Diagram animation paces the integration here; nullptr: nothing.
using IntegralRowHook = void (*)(int row, double firstValue, int firstVarNo);
extern IntegralRowHook IntegralRowWritten;

}  // namespace zor
