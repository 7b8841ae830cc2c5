// Evaluation of the built-in function codes that take sub-codes or special
// operands: the one-, two- and three-argument families (mathematical, string,
// unit and system members), the Bessel family, Convert and Probability, and the
// elementary functions with their guarded kernels. Plain functions that the
// evaluator's dispatch calls with the operands it popped; results that are
// texts are interned and answered as string indexes.
#pragma once

#include <string>

#include "solver/mathfuncs.h"  // FuncEnd

namespace zor {

struct EquationRec;

// Codes 225..232 and 235..240 in real mode, as ElementaryFunction.
FuncEnd EvalElementaryFunction(int code, double a, double& result);

// Family 247, selector sel, argument a. routineNo > 0 inside a user routine.
// handled is false for members this unit does not compute (lookup-table,
// Diagram-window queries): the caller reports them as not available.
FuncEnd EvalOneArgFunction(int sel, double a, int routineNo, double& result, bool& handled);

// Family 249, selector sel, a = the value below b.
FuncEnd EvalTwoArgFunction(int sel, double a, double b, double& result, bool& handled);

// Family 250, selector sel; a, b, c in push order; eqn keys the remembered
// random values.
FuncEnd EvalThreeArgFunction(int sel, double a, double b, double c, const EquationRec* eqn,
                             int routineNo, double& result, bool& handled);

// Code 200: Bessel_I0 .. Bessel_Y1 by selector 1..8; another selector sets
// error 9 (Loop).
FuncEnd EvalBesselFamily(int sel, double a, double& result);

// Code 201: Convert(factor, from, to).
FuncEnd EvalConvert(double factor, double from, double to, double& result);

// Code 233 (Min, Max, Average, Sum, Product): operands [kind, a1 .. aN, N]
// on st[1..sp]; the result goes to the kind's slot and sp moves there. Kinds
// 41..45 are the range form inside the routine EvalRoutineNo, operands
// [kind, name, low, high, 3]: the elements are the routine's variables.
// Kind 9 (PRINT), and 41..45 outside routines, answer handled = false.
FuncEnd EvalNArgFunction(double* st, int& sp, bool& handled);

// Code 243 selector 101.
inline double EvalProbability(double x1, double x2, double avg, double sigma);

// Text of a string operand: the index with the offsets 216006 (literal unit
// texts) or 36001 removed; "??" outside the table.
const std::string& StringOperandText(double v);
// Index of an operand, offsets removed; 0 when not a valid table index.
int StringOperandIndex(double v);

}  // namespace zor

#include "solver/specialfuncs.h"

inline double zor::EvalProbability(double x1, double x2, double avg, double sigma) {
  return NormalProbability(x1, x2, avg, sigma);
}
