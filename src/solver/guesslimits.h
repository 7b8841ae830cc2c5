// Guesses and limits of the variables of the current equation set: limits
// given by other variables are resolved, guesses outside the limits are
// reported (warning 52) and corrected, trial values are held inside limits.
#pragma once
#include <algorithm>
#include <cmath>

namespace zor {

struct EquationRec;

inline constexpr double kClampMargin = 1e-100;

// For a variable that supplies a guess or a limit: false when it has no value
// (-9999); otherwise its value is first held inside its own limits.
bool LimitVariableValue(int varNo);
// Resolves the limits of variable varNo, optionally copies its guess into its
// value and reports (and corrects) a guess outside the limits.
void CheckGuessLimits(int varNo, bool setValue);
// CheckGuessLimits(varNo, true) before a solution has computed its unknowns:
// a limit or guess given by a variable that is still an unknown is not
// judged against nor taken (it has no value of this solution yet); the
// check after the one-unknown equations takes it.
void CheckComputedGuessLimits(int varNo);
// CheckComputedGuessLimits(v) for every unknown the equation names.
void CheckEquationGuessLimits(const EquationRec& eqn);
// CheckGuessLimits(v, true) for every referenced variable of every set in use.
void CheckAllGuessLimits();
// Moves x into the limits of varNo (a margin of 1e-100 inside); clamped tells
// whether it moved. Equal limits that x meets set error 225.
void ClampToLimits(int varNo, double& x, bool& clamped);

// The step of the solver's difference quotients at x (relative 1E-5, or
// 1E-5 itself at zero).
inline double SolverStepAt(double x) { return std::fabs(x) <= 1e-99 ? 1e-5 : std::fabs(x) * 1e-5; }
// Whether x stands at the limit: a variable the limit held is left within
// one solver step of it (the step halving stops short of the limit), not
// exactly on it.
// The step is taken at the larger of the two, so that a variable held at a
// limit of 0 (where its own step would be nothing) is named too.
inline bool HeldAtLimit(double x, double limit) {
  return std::isfinite(x) && std::isfinite(limit) &&
         std::fabs(x - limit) <= std::max(SolverStepAt(x), SolverStepAt(limit));
}

}  // namespace zor
