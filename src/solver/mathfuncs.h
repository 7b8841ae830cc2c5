// Built-in mathematical functions of the equation language, as the evaluator
// dispatches them: the elementary functions, the one-, two- and three-argument
// families (their mathematical members), If, UnitSystem.
#pragma once

namespace zor {

struct EquationRec;

// How a function leaves the evaluation: go on, stop at the loop's next test,
// or end the evaluation at once with -999.
enum class FuncEnd { Ok, Loop, AtOnce };

// Codes 225..232 and 235..240 on argument a.
FuncEnd ElementaryFunction(int code, double a, double& result);
// Family 247 (one argument), selector sel. handled is false for members that
// this unit does not compute (string, table and window members).
FuncEnd OneArgFunction(int sel, double a, double& result, bool& handled);
// Family 249 (two arguments a, b).
FuncEnd TwoArgFunction(int sel, double a, double b, double& result, bool& handled);
// Family 250 (three arguments a, b, c); eqn keys the remembered random values.
FuncEnd ThreeArgFunction(int sel, double a, double b, double c, const EquationRec* eqn,
                         double& result, bool& handled);
// If(A, B, X, Y, Z).
inline double IfFunction(double A, double B, double X, double Y, double Z) {
  return A < B ? X : (A == B ? Y : Z);
}
// UnitSystem query, selector 1..18: 1 or 0.
double UnitSystemQuery(int sel);

// Kernels.
// sinh and cosh of a real a, to full accuracy; beyond the range of a double
// they refuse a as exp does (error 323).
double RealSinh(double a);
double RealCosh(double a);
double FactorialOf(double a);  // overflows to infinity (with the fault flag) above 170
double ModFunction(double a, double b);  // b != 0; exact, with the sign of a

// Forgets the remembered Random/RandG values (a new solution starts).
void ClearRandomCache();

}  // namespace zor
