#include "solver/evaluator.h"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <climits>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/angles.h"
#include "core/errors.h"
#include "core/property_object.h"
#include "core/model.h"
#include "core/options.h"
#include "core/run_context.h"
#include "core/string_compare.h"
#include "core/tokens.h"
#include "core/values.h"
#include "core/warning_list.h"
#include "equations/compile_state.h"
#include "equations/routines.h"
#include "solver/complexmode.h"
#include "solver/funcs_eval.h"
#include "solver/mathfuncs.h"
#include "solver/operand_text.h"
#include "solver/specialfuncs.h"
#include "solver/routines_eval.h"
#include "solver/propcalls_eval.h"
#include "solver/solver_state.h"
#include "solver/token_hooks.h"

namespace zor {

int EvalRoutineNo = 0;

namespace {

// The evaluations under way (innermost) and the depth of solves under way;
// owned by the two scopes of evaluator.h.
const EvaluatedEquationScope* g_evaluated = nullptr;
int g_solveDepth = 0;

bool FromLibrary(int routineNo) {
  const FuncProcRec* r = routineNo > 0 ? Routine(routineNo) : nullptr;
  return r != nullptr && r->FromLibrary;
}

// What the Warnings list links a warning to while a solve is under way.
WarningSource SolverWarningSource() {
  WarningSource s;
  // A warning of a table run names its run, as its errors do.
  s.TableRun = ActiveRun().TableRunNumber;
  s.RunTableName = ActiveRun().RunName;
  const EvaluatedEquationScope* in = g_evaluated;
  if (in == nullptr) return s;  // not inside an evaluation: compiling, a directive
  s.Eqn = in->eqn;
  s.RoutineNo = in->routineNo;
  s.RoutineFromLibrary = FromLibrary(in->routineNo);
  s.ExternalBlock = in->routineNo == 0 && in->externalBlock;
  if (s.RoutineNo > 0) {
    const FuncProcRec* r = Routine(s.RoutineNo);
    s.RoutineIterations = r != nullptr ? r->CallCount : 0;
  }
  // The iterations that count: those of the innermost equation of a set
  // under evaluation, whose final evaluation is the one at the solution (a
  // routine's statements run inside it, once or many times per evaluation,
  // for one caller or more). A subprogram's equations are iterated by its
  // own solve, as Main's are by Main's: the last solve of a subprogram is
  // the one at the inputs of its latest call, which the calling equation's
  // final evaluation makes or takes again. The equations of a set loaded
  // from a library keep no count of their own: for them it is the
  // outermost equation of the user's own set.
  const EvaluatedEquationScope* inner = in;
  while (inner != nullptr && inner->routineNo != 0) inner = inner->outer;
  if (inner != nullptr && !inner->externalBlock) {
    s.Iterated = inner->eqn;
  } else {
    for (const EvaluatedEquationScope* p = in; p != nullptr; p = p->outer)
      if (p->routineNo == 0 && !p->externalBlock) s.Iterated = p->eqn;
  }
  // The calling equation: the nearest enclosing evaluation of an equation of
  // the user's own (not of a library routine, not of an outside block).
  for (const EvaluatedEquationScope* p = in->outer; p != nullptr; p = p->outer) {
    if ((p->routineNo == 0 && p->externalBlock) || FromLibrary(p->routineNo)) continue;
    s.CallingEquation = p->eqn;
    break;
  }
  // An outside block's equation counts no iterations of its own: without a
  // calling equation the warning names none.
  if (s.ExternalBlock && s.CallingEquation == nullptr) s.Eqn = nullptr;
  return s;
}

int RoutineCallCount(int routineNo) {
  const FuncProcRec* r = Routine(routineNo);
  return r != nullptr ? r->CallCount : 0;
}

// The Warnings list's providers held while the outermost solve runs.
WarningSourceProvider g_heldSource;
std::function<int(int)> g_heldRoutineIterations;

// Whether a routine statement's text (a leading "~" aside) starts with a call
// of Lookup or Lookup$, which makes it a Lookup-cell assignment.
bool StartsWithLookupCall(const std::string& text) {
  const size_t from = !text.empty() && text[0] == '~' ? 1 : 0;
  std::string head = text.substr(from, 8);
  for (char& c : head) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return head.rfind("LOOKUP(", 0) == 0 || head.rfind("LOOKUP$(", 0) == 0;
}

// The value stacks of the evaluations in progress, one per level: a user
// function's statements are evaluated inside the evaluation that calls it.
// They live on the heap, made once per level and kept: 16 kB in each frame
// would overflow the thread's stack long before a chain of 750 routines.
std::vector<std::unique_ptr<double[]>> g_valueStacks;
size_t g_evalDepth = 0;

class ValueStackLevel {
 public:
  // Inlined into each evaluation (it runs once per equation evaluated); a
  // stack is added only the first time a nesting depth is reached.
  [[gnu::always_inline]] ValueStackLevel() {
    if (g_evalDepth == g_valueStacks.size()) [[unlikely]] AddStack();
    st_ = g_valueStacks[g_evalDepth++].get();
  }
  ~ValueStackLevel() { --g_evalDepth; }
  ValueStackLevel(const ValueStackLevel&) = delete;
  ValueStackLevel& operator=(const ValueStackLevel&) = delete;
  double* get() const { return st_; }

 private:
  [[gnu::noinline]] static void AddStack() { g_valueStacks.push_back(std::make_unique<double[]>(kValueStackTop + 1)); }
  double* st_;
};

// Text of the error set for a function whose evaluation this program does not
// provide (the caller shows it like any other error).
void FunctionNotAvailable() {
  if (ErrorState > 0) return;
  StoredMessageText = "This function is not available in this version.";
  SetError(kMsgStoredText);
}

// Offers a token to the hooks of the subsystems that evaluate it; false when
// evaluation must stop (the hook failed or nobody takes the token).
bool OfferToHooks(EquationRec& eqn, int t, double* st, int& sp, int routineNo) {
  switch (RunTokenHooks(eqn, t, st, sp, routineNo)) {
    case HookResult::Ok: return true;
    case HookResult::Failed: return false;
    case HookResult::NotHandled: break;
  }
  FunctionNotAvailable();
  return false;
}

// The token program of an equation, as the common tokens read it.
struct TokenProgram {
  const int32_t* tokens;
  int tokenCount;
  const double* constants;
  int constantCount;
  const VariableRec* variables;  // those of the current block
  int variableCount;
};

// Where an evaluation stands: the next token, the next constant, the stack
// top, and what the Equal token takes from the arithmetic before it (the
// first term of the left side and the last division's divisor).
struct EvalCursor {
  int ip = 0;
  int ci = 0;
  int sp = 0;
  double firstTerm = 0.0;
  double divisor = 1.0;
  bool haveDivisor = false;
};

// Runs the tokens from at.ip on while they are the common ones and succeed:
// constants, variables and the arithmetic operators, which make up most of an
// equation. Stops before the first token that is anything else or that would
// fail (a full stack, a missing operand, a division by zero, a power without
// a value): the general switch of EvaluateEquation takes that token and
// reports its error. None of these tokens touches the error state, so it is
// not tested between them. lastDivisorScales: the divisor of a division just
// before the last token scales the residual (see tok::Equal there).
//
// Kept out of line: on its own the loop keeps its cursors in registers,
// where inside EvaluateEquation they would be spilled around its many calls.
// The functions stay with the general switch: a call here, and the test of
// the error state after it, would cost the operands above more than it saves.
[[gnu::noinline]] void RunCommonTokens(const TokenProgram& prog, bool lastDivisorScales,
                                       double* st, EvalCursor& at) {
  const int32_t* p = prog.tokens + at.ip;
  const int32_t* const end = prog.tokens + prog.tokenCount;
  const double* c = prog.constants + at.ci;
  const double* const cEnd = prog.constants + prog.constantCount;
  double* top = st + at.sp;
  double* const full = st + kValueStackTop;
  double* const bottom = st + 1;
  const VariableRec* const vars = prog.variables;
  const unsigned nvars = static_cast<unsigned>(prog.variableCount);
  double firstTerm = at.firstTerm;

  for (; p < end; ++p) {
    switch (*p) {
      case tok::Const:
        if (c >= cEnd || top >= full) break;
        *++top = *c++;
        continue;
      case tok::Var: {
        if (end - p < 2 || top >= full) break;
        const unsigned k = static_cast<unsigned>(p[1]) - 1u;  // variable p[1], from 1
        if (k >= nvars) break;
        *++top = vars[k].Value;
        ++p;
        continue;
      }
      case tok::Plus:
      case tok::Minus: {
        if (top <= bottom) break;
        const double x = *top--;
        const double y = *top;
        *top = *p == tok::Plus ? y + x : y - x;
        if (top == bottom && firstTerm == 0.0) firstTerm = y;
        continue;
      }
      case tok::Times:
        if (top <= bottom) break;
        --top;
        *top = *top * top[1];
        continue;
      case tok::Divide: {
        if (top <= bottom || *top == 0.0) break;
        const double x = *top--;
        if (end - p == 2 && lastDivisorScales && !FormatInfo().DontEnhanceConvergence) {
          at.divisor = x;
          at.haveDivisor = true;
        }
        *top = *top / x;
        continue;
      }
      case tok::Negate:
        if (top >= bottom) *top = -*top;
        continue;
      case tok::Power: {
        if (top <= bottom) break;
        const double x = top[0], y = top[-1];
        double r;
        if (y > 0) {
          r = std::pow(y, x);
          if (std::isinf(r)) break;
        } else if (y < 0) {
          const double n = std::trunc(x);
          if (x != n) break;
          r = WholePower(y, n);
        } else {
          if (x < 0) break;
          r = x == 0 ? 1.0 : 0.0;
        }
        *--top = r;
        continue;
      }
      default: break;
    }
    break;
  }
  at.ip = static_cast<int>(p - prog.tokens);
  at.ci = static_cast<int>(c - prog.constants);
  at.sp = static_cast<int>(top - st);
  at.firstTerm = firstTerm;
}

// A bound on the rounding an evaluation carries, worked out beside it
// (running error analysis): each value on the stack has the error it may
// carry from the roundings before it. A sum or difference adds its
// operands' errors and its own rounding; a product and a quotient carry
// them in proportion; any other function passes on the largest relative
// error of its operands. Constants and variables are exact as they stand.
// 1 + Sum with Sum near -1 is then known to carry the rounding of 1, however
// small the difference it leaves.
class RoundingTrack {
 public:
  RoundingTrack() { err_[0] = err_[1] = 0.0; }
  // Before token t, with the stack top at sp.
  void Begin(int32_t t, const double* st, int sp) {
    token_ = t;
    spBefore_ = sp;
    const int n = std::min(sp, kHeld);
    for (int i = 0; i < n; ++i) {
      held_[i] = st[sp - i];
      heldErr_[i] = err_[sp - i];
    }
    for (int i = n; i < kHeld; ++i) held_[i] = heldErr_[i] = 0.0;
    pending_ = true;
  }
  // After the token: the error of the value it left at the top.
  void Settle(const double* st, int sp, double divisor, bool haveDivisor) {
    if (!pending_) return;
    pending_ = false;
    if (sp < 1 || sp >= kSlots) return;
    const double r = std::fabs(st[sp]);
    const double own = DBL_EPSILON * r;
    // held_[0] is the operand that was on top (x), held_[1] the one below (y).
    const double x = held_[0], y = held_[1], ex = heldErr_[0], ey = heldErr_[1];
    if (sp > spBefore_) {
      // Values pushed: constants and variables exact, others rounded once.
      const bool exact = token_ == tok::Const || token_ == tok::Var;
      for (int k = std::max(spBefore_ + 1, 1); k <= sp; ++k) err_[k] = exact ? 0.0 : DBL_EPSILON * std::fabs(st[k]);
      return;
    }
    if (sp == spBefore_ && token_ == tok::Negate) return;
    switch (token_) {
      case tok::Plus: case tok::Minus:
        err_[sp] = ex + ey + own;
        return;
      case tok::Times:
        err_[sp] = std::fabs(y) * ex + std::fabs(x) * ey + own;
        return;
      case tok::Divide:
        err_[sp] = x != 0.0 ? (ey + r * ex) / std::fabs(x) + own : own;
        return;
      case tok::Equal:
        err_[sp] = (ex + ey) * (haveDivisor ? std::fabs(divisor) : 1.0) + own;
        return;
      default: break;
    }
    // Operands held_[0 .. used-1] went into the value.
    const int used = std::min(spBefore_ - sp + 1, kHeld);
    double relative = 0.0;
    for (int i = 0; i < used; ++i) {
      if (heldErr_[i] > 0.0 && held_[i] != 0.0) relative = std::max(relative, heldErr_[i] / std::fabs(held_[i]));
    }
    err_[sp] = own + r * relative;
  }
  double Bound() const { return err_[1]; }

 private:
  static constexpr int kHeld = 8;
  static constexpr int kSlots = kValueStackTop + 2;
  // Written for each slot as a value is pushed there (and only read for
  // slots the stack holds), so left unset until then.
  double err_[kSlots];
  double held_[kHeld] = {};
  double heldErr_[kHeld] = {};
  int32_t token_ = 0;
  int spBefore_ = 0;
  bool pending_ = false;
};

}  // namespace

void ClearRandomValueCache() {
  ClearRandomCache();
  ClearRandomValueMemory();
  ForgetPropertyMemos();
}

double RelativeResidual(double r, double L) {
  double aL = std::fabs(L);
  if (aL > 1e-20) {
    double rr = r / L;
    return std::fabs(rr) == 1.0 ? r : rr;
  }
  if (L <= 0) return r;
  // A scale near the bottom of the number range (a value below 1E-308
  // is kept as a subnormal number): where the quotient would pass the
  // largest number the residual stands as it is, and dividing raises no
  // overflow.
  if (std::fabs(r) >= L * std::numeric_limits<double>::max()) return r;
  if (std::fabs(r / L) <= StopCriteria().ResidTol) return r;
  double rr = r / L;
  return std::fabs(rr) == 1.0 ? r : rr;
}

// A function code read back from the stack; one past int's range (a damaged
// token stream) names no function.
int FunctionCode(double v) {
  const double r = RoundReal(v);
  return r >= INT_MIN && r <= INT_MAX ? static_cast<int>(r) : 0;
}

SolveIterationScope::SolveIterationScope() {
  if (g_solveDepth++ > 0) return;
  WarningList& w = WarningsModel();
  g_heldSource = std::move(w.Source);
  g_heldRoutineIterations = std::move(w.RoutineIterations);
  w.Source = SolverWarningSource;
  w.RoutineIterations = RoutineCallCount;
}

SolveIterationScope::~SolveIterationScope() {
  if (--g_solveDepth > 0) return;
  WarningList& w = WarningsModel();
  w.Settle();
  w.Source = std::move(g_heldSource);
  w.RoutineIterations = std::move(g_heldRoutineIterations);
  g_heldSource = nullptr;
  g_heldRoutineIterations = nullptr;
}

EvaluatedEquationScope::EvaluatedEquationScope(EquationRec& e, int routine, bool external)
    : eqn(&e), routineNo(routine), externalBlock(external), outer(g_evaluated) {
  g_evaluated = this;
}

EvaluatedEquationScope::~EvaluatedEquationScope() { g_evaluated = outer; }

WarningOfTheWholeSolve::WarningOfTheWholeSolve() : held_(g_evaluated) { g_evaluated = nullptr; }

WarningOfTheWholeSolve::~WarningOfTheWholeSolve() { g_evaluated = held_; }

namespace {

// The evaluation of EvaluateEquation; with kTracked, each token also works
// out the rounding its value carries (RoundingTrack), one token at a time.
// The usual evaluation is compiled without any of that.
template <bool kTracked>
double EvaluateTokens(EquationRec& eqn, int routineNo, RoundingTrack* track) {
  BlockRec& blk = CurrentBlock();
  // Complex-number mode has its own two-stack evaluation (solver/complexmode.h).
  if (routineNo == 0 && blk.doComplex) return EvaluateComplexEquation(eqn);
  ValueStackLevel level;
  const EvaluatedEquationScope evaluated(eqn, routineNo, blk.isExternal);
  double* const st = level.get();
  st[0] = 0.0;
  EvalCursor at;
  int& ip = at.ip;
  int& ci = at.ci;
  int& sp = at.sp;
  double& firstTerm = at.firstTerm;
  double& divisor = at.divisor;
  bool& haveDivisor = at.haveDivisor;
  MessageHelpContext = 0;
  ++eqn.CountUse;
  ForgetPropertyCallError();
  if (!eqn.PropFuncs.empty()) StartPropertyCalls(eqn);

  EvalRoutineNo = routineNo;
  if (routineNo >= 1) {
    CurrentEquation = &eqn;
  } else if (!blk.isExternal) {
    CurrentEquation = &eqn;
    eqn.IterationNo = eqn.CountUse;
  }
  // A warning left by this equation's previous evaluation is cleared; a real
  // error (positive state) is never cleared here.
  if (PendingWarningEquation == &eqn && ErrorState < 0) ErrorState = 0;
  if (ErrorState == 0) PendingWarningEquation = nullptr;

  EvaluatingBlockNo = -32766;
  if (routineNo == 0) {
    blk.LastEqnHndl = &eqn;
    EvaluatingBlockNo = eqn.Block;
    UpdateTraceback(&blk, 0, 0, &eqn);
  }

  PollAbortSolver();
  bool equalSeen = false;

  const int32_t* pol = eqn.PolArray.data();
  const int npols = static_cast<int>(eqn.PolArray.size());
  const double* cons = eqn.ConArray.data();
  const int ncons = static_cast<int>(eqn.ConArray.size());
  const int32_t* strs = eqn.StrArray.data();
  const int nstrs = static_cast<int>(eqn.StrArray.size());
  int si = 0;
  int refCursor = 0;  // next user-routine call record of the equation
  const int nvars = blk.NVars();
  VariableRec* vars = blk.Variable.data();
  // A routine statement that assigns a Lookup cell: its target reads its row
  // and column itself and names an unset one there (on the statement's own
  // line). Decided once for the statement, not at each of its operands.
  const bool lookupCellTarget = routineNo > 0 && npols >= 4 && pol[0] == tok::Const &&
                                pol[1] == tok::Const && pol[npols - 1] == tok::Equal &&
                                StartsWithLookupCall(eqn.PEqn);

  // Pushes v; answers false (error 267) when the stack is full.
  auto push = [&](double v) -> bool {
    if (sp >= kValueStackTop) {
      SetError(kMsgStackFull);
      return false;
    }
    st[++sp] = v;
    return true;
  };

  const TokenProgram program{pol, npols, cons, ncons, vars, nvars};

  while (ip < npols && ErrorState <= 0) {
    if constexpr (kTracked) {
      track->Settle(st, sp, divisor, haveDivisor);
    } else {
      RunCommonTokens(program, routineNo == 0, st, at);
      if (ip >= npols) break;
    }
    const int32_t t = pol[ip++];
    if constexpr (kTracked) track->Begin(t, st, sp);
    if (t <= 0) {
      switch (t) {
        case 0: break;
        case tok::Const:
          if (ci >= ncons) { SetError(kMsgSyntaxMissingOperator); break; }
          if (!push(cons[ci++])) return kFailedValue;
          break;
        case tok::Var: {
          if (ip >= npols) { SetError(kMsgSyntaxMissingOperator); break; }
          int v = pol[ip++];
          if (v < 1 || v > nvars) { SetError(kMsgSyntaxMissingOperator); break; }
          if (!push(vars[v - 1].Value)) MessageHelpContext = 231;
          break;
        }
        case tok::RoutineVar: {
          if (ip >= npols) { SetError(kMsgSyntaxMissingOperator); break; }
          const int j = pol[ip++];
          if (!push(lookupCellTarget ? RoutineVariableValue(routineNo, j)
                                     : RoutineOperandValue(routineNo, j, ip)))
            return kFailedValue;
          break;
        }
        case tok::Jump:
          ++ip;
          break;
        case tok::StrConst:
          if (si >= nstrs) { SetError(kMsgSyntaxMissingOperator); break; }
          if (!push(static_cast<double>(strs[si++]))) {
            MessageHelpContext = 231;
            return kFailedValue;
          }
          break;
        case tok::TableRunNo:
        case tok::TableName:
        case tok::LoopNo:
        case tok::PixelsPerInch: {
          double v = 0.0;
          RunContextOperand(t, v);
          if (!push(v)) return kFailedValue;
          break;
        }
        case tok::NamedConst:
          ++ip;
          FunctionNotAvailable();
          break;
        case tok::ImagUnit:
          if (!push(0.0)) return kFailedValue;
          break;
        case tok::ImagVar:
          ++ip;  // imaginary stack only (complex mode)
          break;
        case tok::DegSuffix:
          if (sp >= 1 && UnitInfo().RDConv > 0.9) st[sp] *= kExactDegreesToRadians;
          break;
        case tok::RadSuffix:
          if (sp >= 1 && UnitInfo().RDConv < 0.2) st[sp] /= kExactDegreesToRadians;
          break;
        case tok::EndOfCode:
          ip = npols;
          break;
        default: break;
      }
      continue;
    }

    const double x = st[sp];
    const double y = sp >= 1 ? st[sp - 1] : 0.0;
    switch (t) {
      case tok::Plus:
      case tok::Minus:
        if (--sp < 1) { SetError(kMsgSyntaxMissingOperator); break; }
        st[sp] = t == tok::Plus ? y + x : y - x;
        if (sp == 1 && firstTerm == 0.0) firstTerm = y;
        break;
      case tok::Times:
        if (--sp < 1) { SetError(kMsgSyntaxMissingOperator); break; }
        st[sp] = y * x;
        break;
      case tok::Divide:
        if (--sp < 1) { SetError(kMsgSyntaxMissingOperator); break; }
        if (x == 0.0) {
          MessageHelpContext = 388;
          SetError(kMsgDivZero);
          DescribeDivisionByZero(eqn, ip - 1, y);
          break;
        }
        if (ip == npols - 1 && routineNo == 0 && !FormatInfo().DontEnhanceConvergence) {
          divisor = x;
          haveDivisor = true;
        }
        st[sp] = y / x;
        break;
      case tok::Negate:
        if (sp >= 1) st[sp] = -x;
        break;
      case tok::Power:
        if (--sp < 1) { SetError(kMsgSyntaxMissingOperator); break; }
        if (y > 0) {
          // pow is exp(x ln y) computed without the rounding of the product.
          double r = std::pow(y, x);
          if (std::isinf(r)) {
            // A finite power beyond the largest double (2^1024).
            SetError(kMsgOverflowException);
            r = 1.0;
          }
          st[sp] = r;
        } else if (y < 0) {
          double n = std::trunc(x);
          if (x != n) {
            MessageHelpContext = 388;
            SetError(kMsgNegativeBasePower);
            return kFailedValue;
          }
          st[sp] = WholePower(y, n);
        } else {
          if (x < 0) {
            SetError(kMsgDivZero);
          } else {
            st[sp] = x == 0 ? 1.0 : 0.0;
          }
        }
        break;
      case tok::Equal: {
        if (equalSeen) { SetError(kMsgTwoEquals); break; }
        double L;
        if (x != 0.0) {
          L = x;
        } else if (firstTerm != 0.0 && !CalculatorEvaluation) {
          L = std::fabs(firstTerm);
        } else {
          L = kNoScaleSentinel;
        }
        eqn.LHS = L;
        if (--sp < 1) { SetError(kMsgSyntaxMissingOperator); break; }
        eqn.LeftSide = y;
        eqn.RightSide = x;
        st[sp] = y - x;
        if (haveDivisor) {
          st[sp] *= divisor;
          eqn.LHS *= divisor;
        }
        equalSeen = true;
        break;
      }
      case tok::IfTest: {
        if (sp < 3) {
          MessageHelpContext = 150;
          SetError(kMsgBadBooleanOperator);
          return kFailedValue;
        }
        const double kindValue = RoundReal(st[sp - 2]);
        const int kind = (kindValue >= 1 && kindValue <= 8) || kindValue == 15 || kindValue == 16
                             ? static_cast<int>(kindValue)
                             : 0;
        sp -= 2;
        double res = st[sp];
        auto near = [&]() {
          double s = (std::fabs(x + y) > 1e-10) ? x + y : 1.0;
          return std::fabs((x - y) / s);
        };
        switch (kind) {
          case 1: res = y < x; break;
          case 2: res = y > x; break;
          case 3: res = y <= x; break;
          case 4: res = y >= x; break;
          case 5: res = near() < 1e-10; break;
          case 6: res = near() > 1e-10; break;
          // = and <> of two texts: their letters, case ignored.
          case 15: res = SameTextIgnoringCase(static_cast<int>(std::lround(y)), static_cast<int>(std::lround(x))); break;
          case 16: res = !SameTextIgnoringCase(static_cast<int>(std::lround(y)), static_cast<int>(std::lround(x))); break;
          case 7:
          case 8: {
            double a = RoundReal(y), b = RoundReal(x);
            if ((a != 0 && a != 1) || (b != 0 && b != 1)) {
              MessageHelpContext = 176;
              SetError(kMsgLogicalOperatorUse);
              return kFailedValue;
            }
            res = kind == 7 ? (a > 0 && b > 0) : (a > 0 || b > 0);
            break;
          }
          default: break;
        }
        st[sp] = res;
        break;
      }
      case tok::IfFunc:
      case tok::IfTexts:
        if (sp < 5) { SetError(kMsgSyntaxMissingOperator); break; }
        st[sp - 4] = (t == tok::IfTexts ? IfTextsFunction : IfFunction)(st[sp - 4], st[sp - 3], st[sp - 2],
                                                                         st[sp - 1], st[sp]);
        sp -= 4;
        break;
      case tok::Convert: {
        if (sp < 3) { SetError(kMsgSyntaxMissingOperator); break; }
        double r = st[sp - 2];
        EvalConvert(st[sp - 2], y, x, r);
        sp -= 2;
        st[sp] = r;
        break;
      }
      case tok::BesselFamily: {
        if (sp < 2) { SetError(kMsgSyntaxMissingOperator); break; }
        double r = y;
        EvalBesselFamily(FunctionCode(y), x, r);
        --sp;
        st[sp] = r;
        break;
      }
      case tok::ComplexPart:
      case tok::PolarToRect:
        // Only with complex numbers.
        MessageHelpContext = 207;
        SetError(kMsgComplexModeOnly);
        return kFailedValue;
      case tok::TableStats:
        if (sp < 5) {
          SetError(kMsgSyntax);
          return kFailedValue;
        }
        if (RoundReal(st[sp - 4]) == 101) {  // Probability
          st[sp - 4] = NormalProbability(st[sp - 3], st[sp - 2], y, x);
          sp -= 4;
          break;
        }
        if (!OfferToHooks(eqn, t, st, sp, routineNo)) return kFailedValue;  // column statistics
        break;
      case tok::SumMark:
      case tok::ProductMark:
      case tok::SumProdEnd:
        break;
      case tok::Exp: case tok::Log10: case tok::Ln: case tok::Sin: case tok::Cos: case tok::Tan:
      case tok::Sqrt: case tok::Abs:
      case tok::ArcSin: case tok::ArcCos: case tok::ArcTan: case tok::Sinh: case tok::Cosh: case tok::Tanh: {
        if (sp < 1) { SetError(kMsgSyntaxMissingOperator); break; }
        double r = x;
        FuncEnd e = EvalElementaryFunction(t, x, r);
        if (e == FuncEnd::AtOnce) {
          DescribeFunctionDomainError(eqn, ip - 1, t, x);
          return kFailedValue;
        }
        st[sp] = r;
        break;
      }
      case tok::OneArg: {
        if (sp < 2) { SetError(kMsgSyntaxMissingOperator); break; }
        double r = y;
        bool handled = true;
        FuncEnd e = EvalOneArgFunction(FunctionCode(y), x, routineNo, r, handled);
        if (!handled) {
          if (!OfferToHooks(eqn, t, st, sp, routineNo)) return kFailedValue;
          break;
        }
        --sp;
        st[sp] = r;
        if (e == FuncEnd::AtOnce) return kFailedValue;
        break;
      }
      case tok::UnitSystem:
        if (sp < 1) { SetError(kMsgSyntaxMissingOperator); break; }
        st[sp] = UnitSystemQuery(FunctionCode(x));
        break;
      case tok::TwoArg: {
        if (sp < 3) { SetError(kMsgSyntaxMissingOperator); break; }
        double r = st[sp - 2];
        bool handled = true;
        FuncEnd e = EvalTwoArgFunction(FunctionCode(st[sp - 2]), y, x, r, handled);
        if (!handled) {
          if (!OfferToHooks(eqn, t, st, sp, routineNo)) return kFailedValue;
          break;
        }
        sp -= 2;
        st[sp] = r;
        if (e == FuncEnd::AtOnce) return kFailedValue;
        break;
      }
      case tok::ThreeArg: {
        if (sp < 4) { SetError(kMsgSyntaxMissingOperator); break; }
        double r = st[sp - 3];
        bool handled = true;
        FuncEnd e = EvalThreeArgFunction(FunctionCode(st[sp - 3]), st[sp - 2], y,
                                         x, &eqn, routineNo, r, handled);
        if (!handled) {
          if (!OfferToHooks(eqn, t, st, sp, routineNo)) return kFailedValue;
          break;
        }
        sp -= 3;
        st[sp] = r;
        if (e == FuncEnd::AtOnce) return kFailedValue;
        break;
      }
      case tok::UserFunction:
        if (!CallUserRoutine(eqn, refCursor, st, sp)) return kFailedValue;
        break;
      case tok::CallBlock:
        if (!CallSubprogram(eqn, st, sp)) return kFailedValue;
        break;
      case tok::ErrorWarning:
        if (routineNo < 1) {
          FunctionNotAvailable();
          return kFailedValue;
        }
        if (!RoutineErrorWarning(routineNo, st, sp)) return kFailedValue;
        break;
      case tok::NArgFunc:
        if (routineNo >= 1 && IsPrintOperands(st, sp)) {
          if (!RoutinePrintStatement(eqn, routineNo, st, sp)) return kFailedValue;
          break;
        }
        {
          bool handled = true;
          FuncEnd e = EvalNArgFunction(st, sp, handled);
          if (!handled) {
            if (!OfferToHooks(eqn, t, st, sp, routineNo)) return kFailedValue;
            break;
          }
          if (e == FuncEnd::AtOnce) return kFailedValue;
        }
        break;
      case tok::ArrayElmt:
        if (routineNo < 1) {
          FunctionNotAvailable();
          return kFailedValue;
        }
        if (!RoutineArrayElement(eqn, routineNo, st, sp)) return kFailedValue;
        break;
      case tok::Interpolate: case tok::Interpolate2D: case tok::Lookup:
      case tok::LookupCol: case tok::LookupRow: case tok::Integral: case tok::TableValue:
      case tok::OutsideProcedure: case tok::OutsideFunction:
        if (!OfferToHooks(eqn, t, st, sp, routineNo)) return kFailedValue;
        break;
      default:
        if (t >= tok::PropFirst && t <= tok::PropLast) {
          if (!EvaluatePropertyToken(eqn, t, st, sp)) return kFailedValue;
          break;
        }
        break;  // other codes do nothing
    }
  }

  if constexpr (kTracked) track->Settle(st, sp, divisor, haveDivisor);
  if (sp != 1 && ErrorState <= 0) SetError(kMsgSyntaxMissingOperator);
  if (ErrorState <= 0) {
    EvaluatingBlockNo = -32766;
    if (ErrorState < 0 && PendingWarningEquation == nullptr) PendingWarningEquation = &eqn;
    eqn.RelRes = RelativeResidual(st[1], eqn.LHS);
    return st[1];
  }
  if (routineNo == 0) {
    BlockRec& main = MainBlock();
    if (!blk.isSubProgram || blk.isExternal || &blk == &main) blk.LastEqnHndl = &eqn;
  }
  return 1.0;
}

}  // namespace

double EvaluateEquation(EquationRec& eqn, int routineNo) {
  return EvaluateTokens<false>(eqn, routineNo, nullptr);
}

double ResidualRoundingBound(EquationRec& eqn) {
  if (CurrentBlock().doComplex) return ComplexResidualRoundingBound(eqn);
  RoundingTrack track;
  const double res = EvaluateTokens<true>(eqn, 0, &track);
  if (ErrorState > 0 || !std::isfinite(res)) return 0.0;
  return track.Bound();
}

}  // namespace zor
