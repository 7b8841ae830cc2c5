// What an evaluation error can say about the operand that caused it: a
// division by zero, the logarithm of a number that is not positive, the
// square root of a negative number. The operand's expression is read back
// from the equation's code and the values of its variables are named, so
// that "division by zero" says which divisor was 0 and why.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace zor {

struct EquationRec;
struct VariableRec;

// An operand of the equation's code: the tokens from position begin up to,
// not including, position end.
struct OperandText {
  int begin = 0;
  // The expression as written in the equation (operators, numbers, the
  // variables of the block and the elementary functions); empty where the
  // operand holds anything else (a property call, a user function, a
  // routine's own variable) or where it is too long to quote.
  std::string expression;
  // "DT1=10, DT2=10": the operand's variables with their values, each once.
  std::string values;
  int variableCount = 0;
};

// The operand that ends just before position end of the equation's code (the
// operand on top of the stack when the token at end runs). False when the
// code before end cannot be read back.
bool DescribeOperand(const EquationRec& eqn, int end, OperandText& out);

// Replace the error just set by the evaluator at the token in position at
// (division by zero, logarithm or square root out of its domain) by the
// message that names the operand, where the operand can be read back and
// holds a variable. dividend: the value divided, for a division.
void DescribeDivisionByZero(const EquationRec& eqn, int at, double dividend);
void DescribeFunctionDomainError(const EquationRec& eqn, int at, int function, double argument);

// Replace the pending error of an equation evaluated at a trial value of
// var that the solver could not bring back inside the equation's range (no
// shorter step from the last point that evaluated is inside it either) by
// the message that says so, quoting the error: the value is the solver's,
// not the user's, and a guess or limits are the remedy.
void ReportTrialValueOutsideRange(const VariableRec& var, double value);

// The first evaluation of a solve has just failed in a property call while
// its unknowns (numbers of variables of the current set) held the values
// the solution starts from. Where the equations evaluate with the unknowns
// elsewhere, the pending error is replaced by the message that names those
// values as the cause (quoting the error); a call that fails whatever the
// unknowns keeps its own error. evaluate() evaluates again what failed, at
// the unknowns' current values, leaving any error pending. The unknowns,
// the equations' records and the error are left as the failure left them.
void ReportFailureAtGuesses(const std::vector<int>& unknowns, const std::function<void()>& evaluate);

}  // namespace zor
