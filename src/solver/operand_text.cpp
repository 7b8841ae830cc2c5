#include "solver/operand_text.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/held_warnings.h"
#include "core/model.h"
#include "core/numformat.h"
#include "core/tokens.h"
#include "solver/propcalls_eval.h"
#include "solver/solver_state.h"

namespace zor {

namespace {

// Longest expression quoted, and longest list of values (with its ", ..."
// when cut short); placeholders hold 120 characters.
constexpr size_t kLongestExpression = 100;
constexpr size_t kLongestValues = 110;

const char* FunctionName(int32_t t) {
  switch (t) {
    case tok::Exp: return "exp";
    case tok::Log10: return "log10";
    case tok::Ln: return "ln";
    case tok::Sin: return "sin";
    case tok::Cos: return "cos";
    case tok::Tan: return "tan";
    case tok::Sqrt: return "sqrt";
    case tok::Abs: return "abs";
    case tok::ArcSin: return "arcsin";
    case tok::ArcCos: return "arccos";
    case tok::ArcTan: return "arctan";
    case tok::Sinh: return "sinh";
    case tok::Cosh: return "cosh";
    case tok::Tanh: return "tanh";
    default: return nullptr;
  }
}

// Values a token takes from the stack and puts back; false for a token
// whose text is not read back here.
bool StackEffect(int32_t t, int& pops, int& pushes) {
  pops = 0;
  pushes = 0;
  switch (t) {
    case tok::Const:
    case tok::Var: pushes = 1; return true;
    case tok::Plus:
    case tok::Minus:
    case tok::Times:
    case tok::Divide:
    case tok::Power: pops = 2; pushes = 1; return true;
    case tok::Negate: pops = 1; pushes = 1; return true;
    default: break;
  }
  if (FunctionName(t) != nullptr) {
    pops = 1;
    pushes = 1;
    return true;
  }
  return false;
}

// Binding strength of a piece of text: a sum 1, a product 2, a negation 3,
// a power 4, a name, number or function call 5.
struct Piece {
  std::string text;
  int strength = 5;
};

std::string Wrapped(const Piece& p, bool wrap) { return wrap ? "(" + p.text + ")" : p.text; }

}  // namespace

bool DescribeOperand(const EquationRec& eqn, int end, OperandText& out) {
  out = OperandText();
  const auto& pol = eqn.PolArray;
  if (end <= 0 || end > static_cast<int>(pol.size())) return false;
  // Where each token starts (a token with an argument word takes two
  // places) and which constant each constant token takes.
  std::vector<int> starts, constantOf;
  int ci = 0;
  for (int i = 0; i < end; ++i) {
    starts.push_back(i);
    constantOf.push_back(pol[i] == tok::Const ? ci++ : -1);
    if (pol[i] <= 0 && tok::HasArgWord(pol[i])) ++i;
  }
  if (starts.empty()) return false;
  // Back from the last token to the one that starts the operand.
  int need = 1;
  int k = static_cast<int>(starts.size()) - 1;
  for (; k >= 0; --k) {
    int pops = 0, pushes = 0;
    if (!StackEffect(pol[starts[k]], pops, pushes)) return false;
    need += pops - pushes;
    if (need == 0) break;
  }
  if (k < 0) return false;
  out.begin = starts[k];

  const BlockRec& b = CurrentBlock();
  std::vector<Piece> stack;
  std::vector<int> seen;
  bool cut = false;  // a variable left out of the values
  for (size_t j = static_cast<size_t>(k); j < starts.size(); ++j) {
    const int at = starts[j];
    const int32_t t = pol[at];
    if (t == tok::Const) {
      const int c = constantOf[j];
      if (c < 0 || c >= static_cast<int>(eqn.ConArray.size())) return false;
      const double v = eqn.ConArray[static_cast<size_t>(c)];
      stack.push_back({ExactNumberText(v), v < 0 ? 3 : 5});
    } else if (t == tok::Var) {
      if (at + 1 >= static_cast<int>(pol.size())) return false;
      const int v = pol[at + 1];
      if (v < 1 || v > b.NVars()) return false;
      const VariableRec& var = b.Var(v);
      const std::string name = VariableDisplayName(var);
      stack.push_back({name, 5});
      if (std::find(seen.begin(), seen.end(), v) == seen.end()) {
        seen.push_back(v);
        const std::string item = name + "=" + FormatAuto(var.Value);
        if (out.values.size() + item.size() + 2 <= kLongestValues) {
          out.values += (out.values.empty() ? "" : ", ") + item;
          ++out.variableCount;
        } else {
          cut = true;
        }
      }
    } else if (const char* f = FunctionName(t)) {
      if (stack.empty()) return false;
      stack.back() = {std::string(f) + "(" + stack.back().text + ")", 5};
    } else if (t == tok::Negate) {
      if (stack.empty()) return false;
      stack.back() = {"-" + Wrapped(stack.back(), stack.back().strength < 3), 3};
    } else {
      if (stack.size() < 2) return false;
      const Piece right = stack.back();
      stack.pop_back();
      const Piece left = stack.back();
      Piece joined;
      switch (t) {
        case tok::Plus:
        case tok::Minus:
          joined = {left.text + (t == tok::Plus ? "+" : "-") +
                        Wrapped(right, right.strength == 3 || (t == tok::Minus && right.strength <= 1)),
                    1};
          break;
        case tok::Times:
        case tok::Divide:
          joined = {Wrapped(left, left.strength < 2) + (t == tok::Times ? "*" : "/") +
                        Wrapped(right, right.strength < 2 || right.strength == 3 ||
                                           (t == tok::Divide && right.strength == 2)),
                    2};
          break;
        default:  // Power
          joined = {Wrapped(left, left.strength < 5) + "^" + Wrapped(right, right.strength < 5), 4};
          break;
      }
      stack.back() = joined;
    }
  }
  if (stack.size() != 1) return false;
  // A list cut short says so: the variable left out may be the one that
  // matters.
  if (cut) out.values += ", ...";
  if (stack.back().text.size() <= kLongestExpression) out.expression = stack.back().text;
  return true;
}

void DescribeDivisionByZero(const EquationRec& eqn, int at, double dividend) {
  if (ErrorState != kMsgDivZero) return;
  OperandText divisor;
  if (!DescribeOperand(eqn, at, divisor) || divisor.expression.empty() || divisor.variableCount == 0) return;
  std::string also;
  if (dividend == 0.0) {
    // 0/0: the quotient has a limit the equation does not give in this form.
    OperandText top;
    also = "  The dividend is 0 as well.";
    // (Quoted only where the sentence fits its placeholder whole.)
    if (DescribeOperand(eqn, divisor.begin, top) && !top.expression.empty() &&
        also.size() + top.expression.size() + 1 <= static_cast<size_t>(kMaxPlaceholder))
      also = "  The dividend " + top.expression + " is 0 as well.";
  }
  const int help = MessageHelpContext;
  ClearError();
  SetPlaceholder(1, divisor.expression);
  SetPlaceholder(2, " (" + divisor.values + ")");
  SetPlaceholder(3, also);
  MessageHelpContext = help;
  SetError(kMsgDivZeroOperand);
}

void DescribeFunctionDomainError(const EquationRec& eqn, int at, int function, double argument) {
  int id = 0;
  if (ErrorState == kMsgLogOfNonPositive && (function == tok::Ln || function == tok::Log10))
    id = kMsgLogOfNonPositiveOperand;
  else if (ErrorState == kMsgSqrtOfNegative && function == tok::Sqrt)
    id = kMsgSqrtOfNegativeOperand;
  if (id == 0) return;
  // The argument ends just before the function's token.
  OperandText arg;
  if (!DescribeOperand(eqn, at, arg) || arg.expression.empty() || arg.variableCount == 0) return;
  const int help = MessageHelpContext;
  ClearError();
  SetPlaceholder(1, std::string(FunctionName(function)) + "(" + arg.expression + ")");
  SetPlaceholder(2, FormatAuto(argument));
  SetPlaceholder(3, " (" + arg.values + ")");
  MessageHelpContext = help;
  SetError(id);
}

namespace {

// The text of the pending error, ended by a full stop, for quoting in
// another message: its first 120 characters and the next 120.
std::pair<std::string, std::string> QuotedError() {
  std::string cause = ErrorState == kMsgStoredText ? StoredMessageText : LoadMessage(ErrorState);
  while (!cause.empty() && cause.back() == ' ') cause.pop_back();
  if (!cause.empty() && cause.back() != '.') cause += '.';
  return {cause.substr(0, kMaxPlaceholder),
          cause.size() > kMaxPlaceholder ? cause.substr(kMaxPlaceholder, kMaxPlaceholder) : ""};
}

// "380 K": a value of a variable as the Solution window shows it, or, for
// a value the user typed (a guess), with all its digits: a guess of 374.24
// shown rounded to 374.2 would read as inside a range that it is not.
std::string ValueWithUnits(const VariableRec& var, double value, bool typed = false) {
  std::string shown = typed ? ExactNumberText(value) : FormatNumber(value, var.DisplayF);
  if (!var.Units.empty()) shown += " " + var.Units;
  return shown;
}

bool EquationReferences(const EquationRec& eqn, int vno) {
  const auto& pol = eqn.PolArray;
  for (size_t i = 0; i + 1 < pol.size(); ++i) {
    const int32_t t = pol[i];
    if (t > 0 || !tok::HasArgWord(t)) continue;
    if (t == tok::Var && pol[i + 1] == vno) return true;
    ++i;
  }
  return false;
}

}  // namespace

void ReportTrialValueOutsideRange(const VariableRec& var, double value) {
  if (ErrorState <= 0 || ErrorState == kMsgCancelled || ErrorState == kMsgTrialValueLeftRange) return;
  const auto [first, rest] = QuotedError();
  const int help = MessageHelpContext;
  ClearError();
  SetPlaceholder(1, VariableDisplayName(var));
  SetPlaceholder(2, ValueWithUnits(var, value));
  SetPlaceholder(3, first);
  SetPlaceholder(4, rest);
  MessageHelpContext = help;
  SetError(kMsgTrialValueLeftRange);
}

void ReportFailureAtGuesses(const std::vector<int>& unknowns, const std::function<void()>& evaluate) {
  if (unknowns.empty() || AbortFlag || !ErrorFromPropertyCall()) return;
  // A substance name that is not recognized is so at every point (and each
  // look for it searches the substance files again).
  if (ErrorState == kMsgNotASubstance) return;
  BlockRec& set = CurrentBlock();
  std::vector<double> start;
  for (const int v : unknowns) start.push_back(set.Var(v).Value);
  const SavedErrorState failure;
  const EquationRec* const failed = set.LastEqnHndl;
  // The records of the equations as the failure left them: a point that
  // evaluates past the equation that failed writes the records of the
  // equations after it, which the start never reached.
  std::vector<EquationRecordKept> records;
  records.reserve(set.Equations.size());
  for (const auto& e : set.Equations)
    if (e) records.emplace_back(*e);
  bool elsewhere = false;
  {
    // What the other points warn of is no part of this solve.
    const HeldWarnings quiet;
    // The unknowns moved together over the magnitudes around their start
    // (around 1 where a start is 0): where the equations evaluate anywhere
    // there, it is the start that lies outside their range. Where they
    // evaluate nowhere (a property call whose given inputs are outside its
    // range, whatever the unknowns), the call's own error stands.
    static constexpr double kFactors[] = {0.5, 2, 0.3, 3, 0.1, 10, 0.03, 30, 0.01, 100, 300, 1000};
    for (const double f : kFactors) {
      for (size_t i = 0; i < unknowns.size(); ++i) set.Var(unknowns[i]).Value = start[i] == 0.0 ? f : start[i] * f;
      ClearError();
      MessageHelpContext = 0;
      evaluate();
      if (ErrorState <= 0) {
        elsewhere = true;
        break;
      }
      if (AbortFlag || ErrorState == kMsgCancelled) break;
    }
    for (size_t i = 0; i < unknowns.size(); ++i) set.Var(unknowns[i]).Value = start[i];
    // The start evaluated once more leaves the property calls as the
    // failure left them; the records are put back below.
    if (!AbortFlag) {
      ClearError();
      evaluate();
    }
  }
  for (const EquationRecordKept& r : records) r.PutBack();
  failure.Restore();
  set.LastEqnHndl = const_cast<EquationRec*>(failed);
  if (!elsewhere || AbortFlag) return;
  // The starts of the unknowns of the equation that failed.
  std::string values;
  for (int pass = 0; pass < 2 && values.empty(); ++pass) {
    for (size_t i = 0; i < unknowns.size(); ++i) {
      if (pass == 0 && (failed == nullptr || !EquationReferences(*failed, unknowns[i]))) continue;
      const VariableRec& var = set.Var(unknowns[i]);
      const std::string one = VariableDisplayName(var) + "=" + ValueWithUnits(var, start[i], true);
      if (values.size() + one.size() + 2 > kLongestValues) {
        values += ", ...";
        break;
      }
      values += (values.empty() ? "" : ", ") + one;
    }
  }
  const auto [first, rest] = QuotedError();
  const int help = MessageHelpContext;
  ClearError();
  SetPlaceholder(1, values);
  SetPlaceholder(2, first);
  SetPlaceholder(3, rest);
  MessageHelpContext = help;
  SetError(kMsgGuessesOutsideRange);
}

}  // namespace zor
