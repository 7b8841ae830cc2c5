// The equation evaluator: runs the postfix token program of one compiled
// equation on a value stack and answers its residual (left side minus right
// side), storing the equation's scale (LHS) and relative residual (RelRes).
#pragma once
#include <cstdint>

namespace zor {

struct EquationRec;

inline constexpr int kValueStackTop = 2010;  // values occupy slots 1..2010
inline constexpr double kFailedValue = -999.0;

// Number of the user routine whose statement is being evaluated, 0 for none.
extern int EvalRoutineNo;

// routineNo 0 evaluates an equation of the current set. After an error the
// answer is 1.0 (error noticed between tokens) or -999 (error that ends the
// evaluation at once); callers test ErrorState. Floating-point faults are not
// trapped: they show in the floating-point status flags (see SafeResidual).
double EvaluateEquation(EquationRec& eqn, int routineNo = 0);

// Evaluates the equation (routine 0) as EvaluateEquation does and answers a
// bound on the rounding its residual carries: the roundings of every sum,
// product and function on the way, carried to the residual (scaled as the
// residual is). A residual of a few such bounds is the arithmetic's, however
// small the sides whose difference it is. 0 after an error.
double ResidualRoundingBound(EquationRec& eqn);

// A solve under way: while one lives (the outermost one installs it, for
// every command that solves: Solve, table runs, Min/Max, uncertainty, macros,
// the equations solved while compiling), a warning raised during an
// evaluation names the equation evaluated and its iteration, so that the
// Warnings window and the console can leave out what the final iteration no
// longer raised. Warnings raised outside an evaluation (while compiling, say)
// name no equation. When the outermost one ends, the warnings it raised are
// settled; the previous provider of the Warnings list comes back.
class SolveIterationScope {
 public:
  SolveIterationScope();
  ~SolveIterationScope();
  SolveIterationScope(const SolveIterationScope&) = delete;
  SolveIterationScope& operator=(const SolveIterationScope&) = delete;
};

// The equation being evaluated, for the warnings raised meanwhile: made by
// the evaluators (EvaluateEquation, the complex-number evaluation) for the
// time of one evaluation, the enclosing one back on every way out.
class EvaluatedEquationScope {
 public:
  EvaluatedEquationScope(EquationRec& eqn, int routineNo, bool externalBlock);
  ~EvaluatedEquationScope();
  EvaluatedEquationScope(const EvaluatedEquationScope&) = delete;
  EvaluatedEquationScope& operator=(const EvaluatedEquationScope&) = delete;

  EquationRec* const eqn;
  const int routineNo;
  const bool externalBlock;
  const EvaluatedEquationScope* const outer;
};

// A warning given once for a whole solve, not for an iteration (a routine's
// call limit passed, say): while one lives, warnings name no equation, so
// that no later iteration can leave them out.
class WarningOfTheWholeSolve {
 public:
  WarningOfTheWholeSolve();
  ~WarningOfTheWholeSolve();
  WarningOfTheWholeSolve(const WarningOfTheWholeSolve&) = delete;
  WarningOfTheWholeSolve& operator=(const WarningOfTheWholeSolve&) = delete;

 private:
  const EvaluatedEquationScope* held_;
};

// Relative residual of residual r for scale L (the rule EvaluateEquation uses).
double RelativeResidual(double r, double L);

// A function or selector code read back from the evaluation stack; a value
// outside int's range (a damaged token stream) gives 0, which names none.
int FunctionCode(double v);

// Per-equation remembered values of Random and RandG.
void ClearRandomValueCache();

}  // namespace zor
