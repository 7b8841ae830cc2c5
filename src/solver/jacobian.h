// Residuals with floating-point fault checks, the numerical Jacobian of a
// block and the sparse linear solve of a Newton step.
#pragma once

namespace zor {

struct EquationRec;
struct SparseStructure;
class BlockLU;

// Evaluates the equation (routine 0). Floating-point faults raised meanwhile
// (or a non-finite result) set error 319 (overflow), 317 (invalid operation)
// or 318 (division by zero) unless an error is already set; the answer is then 1.
double SafeResidual(EquationRec& eqn);

// How many roundings of its sides a residual may carry and still be only
// their rounding: the residual of a point the arithmetic cannot improve on.
constexpr double kRoundingsOfAResidual = 8.0;

// One rounding of the equation's residual res, as last evaluated: the
// machine epsilon times the larger of its two sides, scaled as res was.
double ResidualRounding(const EquationRec& eqn, double res);

// d(residual)/d(variable v) by a forward difference from the equation's
// stored residual Res; the variable's value is restored. -999 after an error.
// rounding, when given, receives how much of the answer rounding of the two
// residuals may make (their scale times the machine epsilon over the step).
double JacobianElement(int varNo, EquationRec& eqn, double* rounding = nullptr);

// Asks the processor to bring in what evaluating row i + ahead of rows
// [.., last) will read: the equation record of that row, and the token code
// and constants of the row half as far ahead (whose record was asked for
// earlier). The loops over the rows of a block walk thousands of records
// that no longer fit in the cache; a hint changes no result.
void PrefetchRows(EquationRec* const* rows, int i, int last);

// Fills the Jacobian entries of rows [first, last) of s (current set).
void FillJacobian(SparseStructure& s, int first, int last);

// The same entries by central differences, for judging the Jacobian at a
// solution: a forward difference there carries the curvature of the
// residual over its step, which can make dependent rows look independent
// (a squared equation beside its root, at large values of the variables).
// Probes stay on the variable's side of zero and within its limits; where
// one side cannot be probed (outside them, or the equation cannot be
// evaluated there) the second-order difference from the other side is
// taken, failing that the forward difference. False, with the error state
// as before, when an entry could not be taken.
bool FillCentralJacobian(SparseStructure& s, int first, int last);

// The entries again for a second verdict on a matrix that the rounding of
// the iteration's differences could make singular: extrapolated central
// differences over wider steps, with a rounding that includes what the
// curvature leaves (see JudgingJacobianElement). False, with the error
// state as before, when an entry could not be taken.
bool FillJudgingJacobian(SparseStructure& s, int first, int last);

// The entries once more, for telling a block whose rows are dependent from
// one that is only ill-conditioned: central differences over steps a
// thousand times the variable's size and twice that. Where the two agree
// to the rounding of the residuals (a residual at most quadratic in the
// variable: linear equations, products of variables, squares) each is the
// derivative to the last few bits of the coefficient. False, with the
// error state as before, where some entry is not known so closely (the
// residual is of higher degree, a probe leaves the variable's limits or the
// equation's domain, the coefficient is lost in the rounding of larger
// terms): such a matrix can tell nothing of the kind.
bool FillWideStepJacobian(SparseStructure& s, int first, int last);

// Factors the block (kept pattern reused) and overwrites vec (residuals by
// row) with the Newton step (by column). Errors 19 or 55 for a singular block;
// blockNo and the set name go into the placeholders.
void SolveLinearSystem(SparseStructure& s, BlockLU& lu, int first, int last, double* vec,
                       int blockNo);

}  // namespace zor
