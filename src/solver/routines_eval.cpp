#include "solver/routines_eval.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <unordered_map>
#include <vector>

#include "core/charsets.h"
#include "core/errors.h"
#include "core/handles.h"
#include "core/log_file.h"
#include "core/host.h"
#include "core/model.h"
#include "core/numformat.h"
#include "core/paths.h"
#include "core/tokens.h"
#include "core/uncertainty_amount.h"
#include "core/values.h"
#include "core/write_access.h"
#include "equations/compile_state.h"
#include "equations/compiler.h"
#include "equations/routines.h"
#include "equations/special_names.h"
#include "equations/strfuncs.h"
#include "equations/summary.h"
#include "equations/tokencode.h"
#include "solver/evaluator.h"
#include "solver/blocking.h"
#include "solver/integrals.h"
#include "solver/newton.h"
#include "core/options.h"
#include "core/run_context.h"
#include "solver/solver_state.h"

namespace zor {

namespace {

// A flag that is true while one lives and false again on every way out.
struct TrueWhileAlive {
  bool& flag;
  explicit TrueWhileAlive(bool& f) : flag(f) { flag = true; }
  ~TrueWhileAlive() { flag = false; }
  TrueWhileAlive(const TrueWhileAlive&) = delete;
  TrueWhileAlive& operator=(const TrueWhileAlive&) = delete;
};

// The caller's set and routine, current again when a subprogram's solve
// ends, on every way out (an error or an exception thrown inside it too).
class CallerSetScope {
 public:
  CallerSetScope(BlockRec* caller, int callerRoutine) : caller_(caller), callerRoutine_(callerRoutine) {}
  ~CallerSetScope() {
    EvalRoutineNo = callerRoutine_;
    SetCurrentBlock(caller_);
  }
  CallerSetScope(const CallerSetScope&) = delete;
  CallerSetScope& operator=(const CallerSetScope&) = delete;

 private:
  BlockRec* const caller_;
  const int callerRoutine_;
};

inline constexpr double kMainNotDefined = -9999.0;

bool NotSet(double v) { return v == kRoutineValueNotSet; }

// Input values of the current call must equal those of the slot.
bool CacheMatches(const FuncProcRec& r, int i) {
  const RoutineCacheSlot& c = r.CacheSlots[i];
  if (r.CacheOff || !c.used || r.NCalls < 1 || r.WarningIssued) return false;
  if (c.values.size() != r.Pars.size() || c.commonValues.size() != r.CommonPars.size()) return false;
  for (int k = 1; k <= r.NPars; ++k)
    if (c.values[static_cast<size_t>(k)] != r.Pars[static_cast<size_t>(k)].Value) return false;
  const BlockRec& main = MainBlock();
  for (size_t k = 0; k < r.CommonPars.size(); ++k) {
    const int v = -r.CommonPars[k].ParVarNo;
    if (v < 1 || v > main.NVars() || main.Var(v).Value != c.commonValues[k]) return false;
  }
  return true;
}

RoutineTableTargets g_noTableTargets;
RoutineTableTargets* g_tableTargets = &g_noTableTargets;
RoutineTableTargets* TableTargets() { return g_tableTargets; }

bool CallCacheLookup(FuncProcRec& r) {
  if (r.CacheTableRun != ActiveRun().TableRunNumber) {
    for (auto& c : r.CacheSlots) c.used = false;
    r.CacheSlot = 1;
    r.CacheTableRun = ActiveRun().TableRunNumber;
    return false;
  }
  for (int i = 0; i < 10; ++i) {
    if (!CacheMatches(r, i)) continue;
    const RoutineCacheSlot& c = r.CacheSlots[i];
    for (size_t k = 0; k < r.Pars.size(); ++k) r.Pars[k].Value = c.values[k];
    r.CacheSlot = i + 1;
    return true;
  }
  r.CacheSlot = 1;
  for (int i = 0; i < 10; ++i)
    if (!r.CacheSlots[i].used) {
      r.CacheSlot = i + 1;
      break;
    }
  return false;
}

void CallCacheStore(FuncProcRec& r) {
  int i = r.CacheSlot >= 1 && r.CacheSlot <= 10 ? r.CacheSlot - 1 : 0;
  RoutineCacheSlot& c = r.CacheSlots[i];
  c.used = true;
  c.values.resize(r.Pars.size());
  for (size_t k = 0; k < r.Pars.size(); ++k) c.values[k] = r.Pars[k].Value;
  c.commonValues.resize(r.CommonPars.size());
  const BlockRec& main = MainBlock();
  for (size_t k = 0; k < r.CommonPars.size(); ++k) {
    const int v = -r.CommonPars[k].ParVarNo;
    c.commonValues[k] = v >= 1 && v <= main.NVars() ? main.Var(v).Value : 0.0;
  }
}

// Runs the statements of routine n. Answers false on error.
bool RunBody(FuncProcRec& r, int n) {
  const int count = static_cast<int>(r.Eqns.size());
  const bool linked = static_cast<int>(r.Links.size()) == count;
  int idx = 0;
  BlockRec& main = MainBlock();
  while (idx >= 0 && idx < count) {
    EquationRec& e = *r.Eqns[static_cast<size_t>(idx)];
    const RoutineStmtLink* l = linked ? &r.Links[static_cast<size_t>(idx)] : nullptr;
    const int next = l ? l->next : idx + 1;
    if (e.PolArray.empty()) {
      idx = next;
      continue;
    }
    if (e.PolArray[0] == tok::Jump) {
      // Every loop of a routine (REPEAT, a counting DUPLICATE, GOTO) passes
      // a jump or a test: both look for a cancel and the time limit.
      if (LongLoopMustStop()) return false;
      idx = l ? l->gotoIdx : -1;
      continue;
    }
    e.IterationNo = r.CallCount;
    const double g = EvaluateEquation(e, n);
    if (ErrorState > 0) return false;
    if (l != nullptr && l->kind == 2) {
      if (LongLoopMustStop()) return false;
      idx = g > 0.9 ? l->thenIdx : l->elseIdx;
      continue;
    }
    const bool elementTarget = e.FirstDPar != -1 && !e.PolArray.empty() && e.PolArray[0] == tok::Const;
    if (elementTarget || (e.PolArray.size() >= 2 && e.PolArray[0] == tok::RoutineVar)) {
      const int j = elementTarget ? e.FirstDPar : e.PolArray[1];
      if (j >= 0 && j < static_cast<int>(r.Pars.size())) {
        r.Pars[static_cast<size_t>(j)].Value -= g;
      } else if (j < 0) {
        SetPlaceholder(1, -j <= main.NVars() ? main.Var(-j).Name : std::to_string(-j));
        SetError(kMsgCommonAssigned);
        return false;
      }
    } else if (TableTargets()->AssignColumnName(e, g)) {
      // LookupColName$(table, column) := text renamed the column.
      if (ErrorState > 0) return false;
    } else if (TableTargets()->IsCellTarget(e)) {
      bool rowsAdded = false;
      if (!TableTargets()->AssignCell(e, n, g, rowsAdded)) {
        // The failed write is reported on the statement itself.
        CurrentBlock().LastEqnHndl = &e;
        return false;
      }
    }
    idx = next;
  }
  return true;
}

// The calls of routines and subprograms under way, innermost last: what
// UncertaintyOf of a parameter follows back to the argument its call gave.
struct ActiveCall {
  int routineNo = 0;                  // the function or procedure called (0: a subprogram)
  const BlockRec* block = nullptr;    // the subprogram called
  const FunctionRefRec* ref = nullptr;  // the call's arguments as written
  BlockRec* callerBlock = nullptr;
  int callerRoutine = 0;
};
std::vector<ActiveCall> g_activeCalls;

// One call on the list while it runs, off it on every way out.
class ActiveCallScope {
 public:
  explicit ActiveCallScope(const ActiveCall& c) { g_activeCalls.push_back(c); }
  ~ActiveCallScope() { g_activeCalls.pop_back(); }
  ActiveCallScope(const ActiveCallScope&) = delete;
  ActiveCallScope& operator=(const ActiveCallScope&) = delete;
};

const ActiveCall* InnermostCall(int routineNo, const BlockRec* block) {
  for (auto it = g_activeCalls.rbegin(); it != g_activeCalls.rend(); ++it)
    if (routineNo > 0 ? it->routineNo == routineNo : (it->routineNo == 0 && it->block == block)) return &*it;
  return nullptr;
}

const FunctionRefRec* BlockCallReference(const EquationRec& eqn, const BlockRec& sb) {
  for (auto it = eqn.FuncRefs.rbegin(); it != eqn.FuncRefs.rend(); ++it)
    if (it->theFuncNo == kBlockCallReference && UpperName(it->FuncName) == sb.UCName) return &*it;
  return nullptr;
}

// UncertaintyOf of a Main variable: 0 when no propagation gave it one.
double MainVariableUncertainty(int v) {
  const BlockRec& m = MainBlock();
  if (v < 1 || v > m.NVars()) return 0.0;
  const VariableRec& var = m.Var(v);
  if (var.Uncertainty == kNotSet || var.UncertaintyPos == -32760) return 0.0;
  return UncertaintyAmount(var.Uncertainty, var.RelativeUC, var.Value);
}

double BlockVariableUncertainty(const BlockRec& b, int v);
double RoutineVariableUncertainty(int routineNo, int j);

// The error of UncertaintyOf of a parameter whose call gave it an
// expression: routine is the routine's kind and name.
void ExpressionArgumentHasNoUncertainty(const std::string& parameter, const std::string& routine) {
  StoredMessageText = "UncertaintyOf(" + parameter + ") in " + routine + ": the call gives " + parameter +
                      " no variable of its own (an expression or an element of a range), so its uncertainty"
                      " is not known.";
  SetError(kMsgStoredText);
}

// The uncertainty of the argument that holds value k of a call: the
// caller's variable's, 0 for a number; an expression has none that is
// known, which is an error naming the parameter.
double ArgumentUncertainty(const ActiveCall& call, int k, const std::string& parameter) {
  const std::string a = call.ref != nullptr ? ArgumentAsWritten(*call.ref, k) : std::string();
  if (a == "#") return 0.0;
  if (a.empty()) {
    const FuncProcRec* r = call.routineNo > 0 ? Routine(call.routineNo) : nullptr;
    const std::string routine = r != nullptr ? std::string(r->NOuts > 0 ? "Procedure " : "Function ") + r->Name
                                : call.block != nullptr ? std::string(call.block->isSubProgram ? "Subprogram " : "Module ") +
                                                              call.block->Name
                                                        : std::string();
    ExpressionArgumentHasNoUncertainty(parameter, routine);
    return 0.0;
  }
  if (call.callerRoutine > 0) {
    const FuncProcRec* r = Routine(call.callerRoutine);
    if (r == nullptr) return 0.0;
    bool found = false;
    const int j = FindRoutineParameter(r->ParIndex, a, found);
    if (!found) return 0.0;
    if (j < 0) return MainVariableUncertainty(-j);  // shared with Main by $COMMON
    return RoutineVariableUncertainty(call.callerRoutine, j);
  }
  if (call.callerBlock == nullptr) return 0.0;
  int slot = 0;
  const int v = LookupVariableName(*call.callerBlock, a, slot);
  return v >= 1 ? BlockVariableUncertainty(*call.callerBlock, v) : 0.0;
}

// A variable of a set: Main's own, or a subprogram's parameter, whose
// uncertainty is its argument's. A subprogram's other variables have none.
double BlockVariableUncertainty(const BlockRec& b, int v) {
  if (&b == &MainBlock()) return MainVariableUncertainty(v);
  const auto at = std::find(b.VarNoIns.begin(), b.VarNoIns.end(), static_cast<int16_t>(v));
  if (at == b.VarNoIns.end()) return 0.0;
  const ActiveCall* call = InnermostCall(0, &b);
  if (call == nullptr) return 0.0;
  return ArgumentUncertainty(*call, static_cast<int>(at - b.VarNoIns.begin()), b.Var(v).Name);
}

// An input of a function or procedure: its argument's; other variables of
// the routine have none.
double RoutineVariableUncertainty(int routineNo, int j) {
  const FuncProcRec* r = Routine(routineNo);
  if (r == nullptr || j < 1 || j > r->NPars) return 0.0;
  const ActiveCall* call = InnermostCall(routineNo, nullptr);
  if (call == nullptr) return 0.0;
  return ArgumentUncertainty(*call, j - 1, r->Pars[static_cast<size_t>(j)].Name);
}

// Per subprogram: the results of the last call (inputs, then outputs).
struct SubprogramWork {
  bool running = false;  // the block is being solved: a call now would be recursion
  std::vector<double> stored;
  // What each CALL equation's last solve (or reuse) left: the variables'
  // values, then each equation's residual, relative residual, scale and
  // sides.
  std::unordered_map<const EquationRec*, std::vector<double>> byCall;
};
constexpr size_t kRecordedPerEquation = 5;
bool g_takeCallSolutionsBack = false;

// Whether the subprogram's inputs and shared variables hold the values
// they had when left was recorded.
bool SameCallInputs(const BlockRec& sb, const std::vector<double>& left) {
  if (left.size() != sb.Variable.size() + kRecordedPerEquation * sb.Equations.size()) return false;
  for (int k = 1; k <= sb.NIns; ++k) {
    const int v = sb.VarNoIns[static_cast<size_t>(k - 1)];
    if (v < 1 || v > sb.NVars() || sb.Var(v).Value != left[static_cast<size_t>(v - 1)]) return false;
  }
  for (size_t k = 0; k < sb.Variable.size(); ++k)
    if (sb.Variable[k].CommonVarNo > 0 && sb.Variable[k].Value != left[k]) return false;
  return true;
}

void RecordCall(const BlockRec& sb, std::vector<double>& left) {
  left.clear();
  left.reserve(sb.Variable.size() + kRecordedPerEquation * sb.Equations.size());
  for (const VariableRec& v : sb.Variable) left.push_back(v.Value);
  for (const auto& e : sb.Equations) {
    if (e) {
      left.insert(left.end(), {e->Res, e->RelRes, e->LHS, e->LeftSide, e->RightSide});
    } else {
      left.insert(left.end(), kRecordedPerEquation, 0.0);
    }
  }
}

// Puts back what an earlier solve left: the values and the equations'
// residuals there (an integral's equation is not evaluated outside its
// integration, so they are taken as they were, not evaluated again).
void TakeBackCallSolution(BlockRec& sb, const std::vector<double>& left) {
  size_t at = 0;
  for (VariableRec& v : sb.Variable) v.Value = left[at++];
  for (auto& e : sb.Equations) {
    if (e) {
      e->Res = left[at];
      e->RelRes = left[at + 1];
      e->LHS = left[at + 2];
      e->LeftSide = left[at + 3];
      e->RightSide = left[at + 4];
    }
    at += kRecordedPerEquation;
  }
}
// What the calls of each subprogram left. The entries belong to the compile
// whose blocks and equations they name (CompileRunSerial): a later compile
// makes its CALL equations anew, one of them may sit at the address of an
// earlier compile's, and the block it calls may say something else now. The
// table is emptied when it is first used under another compile (never while
// a subprogram is being solved: no compile runs inside a solve).
std::unordered_map<const BlockRec*, SubprogramWork> g_subResults;
uint64_t g_subResultsCompile = 0;

SubprogramWork& WorkOf(const BlockRec& sb) {
  if (g_subResultsCompile != CompileRunSerial &&
      std::none_of(g_subResults.begin(), g_subResults.end(), [](const auto& kv) { return kv.second.running; })) {
    g_subResults.clear();
    g_subResultsCompile = CompileRunSerial;
  }
  return g_subResults[&sb];
}

bool UsableStart(double x) {
  return std::isfinite(x) && x != kNotSet && x != kMainNotDefined && x != kRoutineValueNotSet;
}

// Equations solved while compiling or string assignments are evaluated once.
bool EvaluateFixedEquations(BlockRec& sb) {
  for (auto& e : sb.Equations)
    if (e && e->Skip && e->Block != kDirectAssignmentBlock && !e->PolArray.empty()) {
      EvaluateEquation(*e, 0);
      if (ErrorState > 0) return false;
    }
  return true;
}

// Solves the current set, a subprogram, as the Main program's set is solved:
// structured by BlockEquations once and solved by SolveBlocks, whose blocks,
// Jacobian, verdict, polish, warnings and integral stepping are those of
// every set. The solution runs inside an evaluation of the calling set;
// SolveBlocks keeps that solve's state apart.
void SolveSubprogramSet(BlockRec& sb) {
  // As many equations as unknowns, counted as the Main program's are; a set
  // that is not is refused, not solved with a variable left at its guess.
  const std::string verdict = RoutineCountVerdict(sb);
  if (!verdict.empty()) {
    StoredMessageText = verdict;
    SetError(kMsgStoredText);
    return;
  }
  if (!EvaluateFixedEquations(sb)) return;
  // An unknown that holds no value yet (the first call) starts from its guess.
  for (int16_t v : sb.VarRefNo) {
    if (v < 1 || v > sb.NVars()) continue;
    VariableRec& var = sb.Var(v);
    if (var.isStringVar || UsableStart(var.Value)) continue;
    var.Value = std::min(std::max(var.Guess, var.Lower), var.Upper);
  }
  if (!sb.Sparse) BlockEquations(&sb);
  if (ErrorState > 0) return;
  SolveBlocks();
}

}  // namespace

double UncertaintyOfOperand(int number) {
  if (EvalRoutineNo > 0)
    return number > kRoutineVariableOffset ? RoutineVariableUncertainty(EvalRoutineNo, number - kRoutineVariableOffset)
                                           : 0.0;
  // A module's input that its call, expanded into the Main program, gave
  // an expression: -number is the input's copy among the Main variables.
  if (number < 0) {
    const BlockRec& m = MainBlock();
    if (-number <= m.NVars()) {
      const std::string copy = VariableDisplayName(m.Var(-number));  // "x in module M"
      const size_t in = copy.find(" in module ");
      if (in != std::string::npos) ExpressionArgumentHasNoUncertainty(copy.substr(0, in), "Module " + copy.substr(in + 11));
    }
    return 0.0;
  }
  return BlockVariableUncertainty(CurrentBlock(), number);
}

double RoutineVariableValue(int routineNo, int j) {
  if (j < 0) {
    const BlockRec& main = MainBlock();
    return -j <= main.NVars() ? main.Var(-j).Value : 0.0;
  }
  const FuncProcRec* r = Routine(routineNo);
  if (r == nullptr || j >= static_cast<int>(r->Pars.size())) return 0.0;
  return r->Pars[static_cast<size_t>(j)].Value;
}

double RoutineOperandValue(int routineNo, int j, int cursor) {
  const double v = RoutineVariableValue(routineNo, j);
  if (j < 0 || cursor < 3 || !NotSet(v) || ErrorState > 0) return v;
  const FuncProcRec* r = Routine(routineNo);
  if (r == nullptr) return v;
  SetPlaceholder(1, r->Pars[static_cast<size_t>(j)].Name);
  MessageHelpContext = r->NOuts > 0 ? 148 : 147;
  SetError(kMsgRoutineUndefinedVar);
  return v;
}

bool RoutineArrayElement(EquationRec& eqn, int routineNo, double* st, int& sp) {
  // Stack: sub-code, name, subscripts..., count (name and subscripts).
  FuncProcRec* r = Routine(routineNo);
  const int count = sp >= 1 ? static_cast<int>(std::lround(st[sp])) : 0;
  if (r == nullptr || count < 2 || count > 4 || sp < count + 2) {
    SetError(kMsgSyntaxMissingOperator);
    return false;
  }
  std::string key = UpperName(StringByIndex(static_cast<int>(std::lround(st[sp - count]))));
  key += '[';
  for (int k = 1; k < count; ++k) {
    if (k > 1) key += ListSeparator;
    key += std::to_string(std::lround(st[sp - count + k]));
  }
  key += ']';
  bool found = false;
  int j = FindRoutineParameter(r->ParIndex, key, found);
  if (!found) {
    // An element first met at run time becomes a local of the routine and
    // stays in its list; like the variables of Main, at most kMaxVariables.
    if (r->Pars.size() >= static_cast<size_t>(kMaxVariables)) {
      SetPlaceholder(1, std::to_string(kMaxVariables));
      SetError(kMsgTooManyVariables);
      return false;
    }
    j = static_cast<int>(r->Pars.size());
    r->Pars.push_back(InitNewVariable(routineNo, j, key, r->HeldInfo));
    r->Pars.back().IsStringVar = false;
    RoutineParameterSlot(r->ParIndex, key, j);
  }
  sp -= count + 1;
  const double v = RoutineVariableValue(routineNo, j);
  st[sp] = v;
  if (sp == 1) {
    // The first operand of the statement: the assignment target.
    eqn.FirstDPar = j;
  } else if (NotSet(v)) {
    SetPlaceholder(1, j >= 0 ? r->Pars[static_cast<size_t>(j)].Name : key);
    MessageHelpContext = r->NOuts > 0 ? 148 : 147;
    SetError(kMsgRoutineUndefinedVar);
    return false;
  }
  return true;
}

bool CallUserRoutine(EquationRec& eqn, int& refCursor, double* st, int& sp) {
  const int caller = EvalRoutineNo;
  EquationRec* const holdEqn = CurrentEquation;
  if (sp < 1) {
    SetError(kMsgSyntaxMissingOperator);
    return false;
  }
  FunctionRefRec* ref =
      refCursor >= 0 && refCursor < static_cast<int>(eqn.FuncRefs.size()) ? &eqn.FuncRefs[static_cast<size_t>(refCursor)] : nullptr;
  ++refCursor;
  int n = static_cast<int>(std::lround(st[sp]));
  FuncProcRec* r = Routine(n);
  if (ref != nullptr && (r == nullptr || r->UCName != UpperName(ref->FuncName))) {
    n = FindRoutineNumber(ref->FuncName);
    ref->theFuncNo = n;
    r = Routine(n);
  }
  // A routine whose compile stopped before its END (one of a library that
  // failed to load, reached through a routine that compiled) has no complete
  // body to run.
  if (r == nullptr || r->EndPos <= 0) {
    SetPlaceholder(1, r != nullptr ? r->Name : ref != nullptr ? ref->FuncName : std::to_string(n));
    SetError(kMsgUnknownRoutine);
    return false;
  }
  --sp;
  r->InCall = true;
  r->WarningIssued = false;
  int out = 0;
  const bool procedure = r->NOuts > 0;
  if (procedure) {
    out = static_cast<int>(std::lround(st[sp]));
    --sp;
  }
  // Inputs.
  const int passed = ref != nullptr ? ref->NIns - (procedure ? 1 : 0) : r->NPars;
  if (passed < 0 || passed > sp) {
    SetError(kMsgSyntaxMissingOperator);
    return false;
  }
  const int base = sp - passed + 1;
  if (passed == r->NPars) {
    for (int k = 1; k <= passed; ++k) r->Pars[static_cast<size_t>(k)].Value = st[base + k - 1];
  } else {
    // Arrays passed with fewer elements than declared: group by group.
    const FunctionRefRec& decl = r->FuncRef;
    int from = base, par = 1;
    const int groups = std::min<int>(r->NInArgs, static_cast<int>(decl.ArgCount.size()));
    for (int g = 0; g < groups; ++g) {
      const int declared = decl.ArgCount[static_cast<size_t>(g)];
      const int given = ref != nullptr && g < static_cast<int>(ref->ArgCount.size()) - 1
                            ? ref->ArgCount[static_cast<size_t>(g)]
                            : 1;
      if (given > declared) {
        // The caller's array by its name; an argument without one by its place.
        const std::string array = ref != nullptr && g < static_cast<int>(ref->ArgName.size()) &&
                                          NamesArrayRange(ref->ArgName[static_cast<size_t>(g)])
                                      ? ref->ArgName[static_cast<size_t>(g)]
                                      : "";
        SetPlaceholder(1, array.empty() ? "Argument " + std::to_string(g + 1) : "Array " + array);
        SetPlaceholder(2, std::string(procedure ? "PROCEDURE " : "FUNCTION ") + r->Name);
        SetPlaceholder(3, std::to_string(declared));
        SetPlaceholder(4, std::to_string(given));
        MessageHelpContext = 231;
        SetError(kMsgTooManyElements);
        return false;
      }
      for (int k = 0; k < declared && par <= r->NPars; ++k, ++par)
        r->Pars[static_cast<size_t>(par)].Value = k < given && from < base + passed ? st[from++] : kNotSet;
    }
  }
  sp -= passed;
  // Stored runs.
  bool found = CallCacheLookup(*r);
  if (!found && r->MaxCalls < r->CallCount) {
    found = true;
    if (r->CallCount == r->MaxCalls + 1) {
      // Dropped while warnings are off; given once, it holds for the rest
      // of the solve whatever the iteration.
      const WarningOfTheWholeSolve once;
      AddMessageWarning(kMsgMaxCallsExceeded, {r->Name, "", ""});
      ++r->CallCount;
    }
  }
  if (!found) {
    for (size_t k = static_cast<size_t>(r->NPars) + 1; k < r->Pars.size(); ++k)
      r->Pars[k].Value = kRoutineValueNotSet;
    const BlockRec& main = MainBlock();
    for (const ParRec& c : r->CommonPars) {
      const int v = -c.ParVarNo;
      if (v >= 1 && v <= main.NVars() && main.Var(v).Value == kMainNotDefined) {
        SetPlaceholder(1, main.Var(v).Name);
        SetError(kMsgCommonNotInMain);
        return false;
      }
    }
    // Two routines that call each other pass the compile's check (it sees
    // one routine at a time); the parameters live in the routine's record,
    // so a second activation would overwrite the first one's.
    if (r->Running) {
      SetError(kMsgRecursion);
      return false;
    }
    ++r->NCalls;
    ++r->CallCount;
    r->Pars[0].Value = kRoutineValueNotSet;
    bool ok = false;
    {
      // Running while its statements run, on every way out.
      const TrueWhileAlive mark(r->Running);
      const ActiveCallScope active({n, nullptr, ref, &CurrentBlock(), caller});
      ok = RunBody(*r, n);
    }
    EvalRoutineNo = caller;
    CurrentEquation = holdEqn;
    if (!ok) return false;
  }
  double result = 0.0;
  if (!procedure) {
    result = r->Pars[0].Value;
    if (NotSet(result)) {
      SetPlaceholder(1, r->Name);
      MessageHelpContext = 147;
      SetError(kMsgValueNotSet);
      return false;
    }
  } else {
    const int k = r->NPars + out;
    if (out < 1 || k >= static_cast<int>(r->Pars.size())) {
      SetPlaceholder(1, r->Name);
      SetError(kMsgCallTooManyOutputs);
      return false;
    }
    result = r->Pars[static_cast<size_t>(k)].Value;
    if (NotSet(result)) {
      SetPlaceholder(1, r->Pars[static_cast<size_t>(k)].Name);
      SetPlaceholder(2, r->Name);
      MessageHelpContext = 148;
      SetError(kMsgOutputNotSet);
      return false;
    }
  }
  st[++sp] = result;
  // A run that left an infinity or a NaN is not remembered: the fault it
  // raised is seen where it was raised, and a repeat of the call (the next
  // evaluation of the equation) raises it again.
  const auto finite = [](const ParRec& p) { return std::isfinite(p.Value); };
  if (!found && std::all_of(r->Pars.begin(), r->Pars.end(), finite)) CallCacheStore(*r);
  EvalRoutineNo = caller;
  CurrentEquation = holdEqn;
  return true;
}

bool UserRoutineCallInputs(const EquationRec& eqn, int refCursor, const double* st, int sp,
                           CallInputSlots& out) {
  if (sp < 1) return false;
  const FunctionRefRec* ref = refCursor >= 0 && refCursor < static_cast<int>(eqn.FuncRefs.size())
                                  ? &eqn.FuncRefs[static_cast<size_t>(refCursor)]
                                  : nullptr;
  const FuncProcRec* r = Routine(static_cast<int>(std::lround(st[sp])));
  if (ref != nullptr && (r == nullptr || r->UCName != UpperName(ref->FuncName)))
    r = Routine(FindRoutineNumber(ref->FuncName));
  if (r == nullptr) return false;
  const bool procedure = r->NOuts > 0;
  const int top = sp - 1 - (procedure ? 1 : 0);
  const int passed = ref != nullptr ? ref->NIns - (procedure ? 1 : 0) : r->NPars;
  if (passed < 0 || passed > top) return false;
  out.first = top - passed + 1;
  out.count = passed;
  out.name = r->Name;
  out.kind = procedure ? "PROCEDURE" : "FUNCTION";
  out.ref = ref;
  return true;
}

bool SubprogramCallInputs(const EquationRec& eqn, const double* /*st*/, int sp, CallInputSlots& out) {
  BlockList& list = Blocks();
  const int bi = eqn.CallBlockNo;
  if (bi < 1 || bi >= static_cast<int>(list.blocks.size()) || !list.blocks[static_cast<size_t>(bi)]) return false;
  const BlockRec& sb = *list.blocks[static_cast<size_t>(bi)];
  const int top = sp - 1;
  if (sb.NIns < 0 || sb.NIns > top) return false;
  out.first = top - sb.NIns + 1;
  out.count = sb.NIns;
  out.name = sb.Name;
  out.kind = sb.isSubProgram ? "SUBPROGRAM" : "MODULE";
  out.ref = nullptr;
  for (const FunctionRefRec& fr : eqn.FuncRefs)
    if (UpperName(fr.FuncName) == sb.UCName) out.ref = &fr;
  return true;
}

bool CallSubprogram(EquationRec& eqn, double* st, int& sp) {
  BlockList& list = Blocks();
  const int bi = eqn.CallBlockNo;
  if (bi < 1 || bi >= static_cast<int>(list.blocks.size()) || !list.blocks[static_cast<size_t>(bi)]) {
    SetError(kMsgSyntaxMissingOperator);
    return false;
  }
  BlockRec& sb = *list.blocks[static_cast<size_t>(bi)];
  BlockRec* saved = &CurrentBlock();
  const int m = sp >= 1 ? static_cast<int>(std::lround(st[sp])) : 0;
  --sp;
  const int nIns = sb.NIns;
  if (sp < nIns || m < 1 || m > sb.NOuts || static_cast<int>(sb.VarNoOuts.size()) < sb.NOuts) {
    SetError(kMsgSyntaxMissingOperator);
    return false;
  }
  if (!sb.isSubProgram && EvalRoutineNo != 0) {
    MessageHelpContext = 361;
    SetError(kMsgRoutineCallsModule);
    st[sp - nIns + 1] = kNotSet;
    return false;
  }
  SubprogramWork& work = WorkOf(sb);
  std::vector<double>& stored = work.stored;
  bool reuse = sb.NCalls >= 1 && static_cast<int>(stored.size()) == sb.NIns + sb.NOuts;
  const int base = sp - nIns + 1;
  for (int k = 1; k <= nIns; ++k) {
    const double v = st[base + k - 1];
    sb.Var(sb.VarNoIns[static_cast<size_t>(k - 1)]).Value = v;
    if (reuse && stored[static_cast<size_t>(k - 1)] != v) reuse = false;
  }
  sp -= nIns;
  // Variables shared with the Main program.
  const BlockRec& main = MainBlock();
  for (VariableRec& v : sb.Variable) {
    if (v.CommonVarNo < 1 || v.CommonVarNo > main.NVars()) continue;
    const double mv = main.Var(v.CommonVarNo).Value;
    if (mv == kMainNotDefined) {
      SetPlaceholder(1, main.Var(v.CommonVarNo).Name);
      SetError(kMsgCommonNotInMain);
      return false;
    }
    if (mv != v.Value) reuse = false;
    v.Value = mv;
  }
  const int o = sb.VarNoOuts[static_cast<size_t>(m - 1)];
  if (!reuse && g_takeCallSolutionsBack && !work.running) {
    const auto earlier = work.byCall.find(&eqn);
    if (earlier != work.byCall.end() && SameCallInputs(sb, earlier->second)) {
      TakeBackCallSolution(sb, earlier->second);
      reuse = true;
      stored.assign(static_cast<size_t>(sb.NIns + sb.NOuts), 0.0);
      for (int k = 1; k <= sb.NIns; ++k)
        stored[static_cast<size_t>(k - 1)] = sb.Var(sb.VarNoIns[static_cast<size_t>(k - 1)]).Value;
      for (int k = 1; k <= sb.NOuts; ++k)
        stored[static_cast<size_t>(sb.NIns + k - 1)] = sb.Var(sb.VarNoOuts[static_cast<size_t>(k - 1)]).Value;
    }
  }
  if (!reuse) {
    ++sb.NCalls;
    sb.MaxRes = 0.0;
    sb.MaxChange = 0.0;
    ++sb.CallNo;
    // The compile refuses blocks that call each other; should one still
    // reach a block being solved, its variables would be overwritten.
    if (work.running) {
      SetError(kMsgRecursion);
      return false;
    }
    const int callerRoutine = EvalRoutineNo;
    {
      const CallerSetScope caller(saved, callerRoutine);
      SetCurrentBlock(&sb);
      const TrueWhileAlive running(work.running);
      const ActiveCallScope active({0, &sb, BlockCallReference(eqn, sb), saved, callerRoutine});
      SolveSubprogramSet(sb);
    }
    if (ErrorState > 0) return false;
    stored.assign(static_cast<size_t>(sb.NIns + sb.NOuts), 0.0);
    for (int k = 1; k <= sb.NIns; ++k)
      stored[static_cast<size_t>(k - 1)] = sb.Var(sb.VarNoIns[static_cast<size_t>(k - 1)]).Value;
    for (int k = 1; k <= sb.NOuts; ++k)
      stored[static_cast<size_t>(sb.NIns + k - 1)] = sb.Var(sb.VarNoOuts[static_cast<size_t>(k - 1)]).Value;
  } else {
    sb.Var(o).Value = stored[static_cast<size_t>(sb.NIns + m - 1)];
  }
  RecordCall(sb, work.byCall[&eqn]);
  st[++sp] = sb.Var(o).Value;
  SetCurrentBlock(saved);
  return true;
}

bool IsPrintOperands(const double* st, int sp) {
  if (sp < 1) return false;
  const long n = std::lround(st[sp]);
  return n >= 2 && sp - n - 1 >= 1 && std::lround(st[sp - n - 1]) == 9;
}

bool RoutinePrintStatement(const EquationRec& eqn, int routineNo, double* st, int& sp) {
  const int n = static_cast<int>(std::lround(st[sp]));
  const int kindPos = sp - n - 1;
  if (n < 2 || kindPos < 1) {
    SetError(kMsgSyntaxMissingOperator);
    return false;
  }
  const int mode = static_cast<int>(std::lround(st[kindPos + 1]));
  long fileIndex = std::lround(st[kindPos + 2]);
  if (fileIndex > 216006) fileIndex -= 216006;
  else if (fileIndex > 36001) fileIndex -= 36001;
  const std::string file = StringByIndex(static_cast<int>(fileIndex));
  const int m = n - 2;
  // Which values are strings: the parts of the statement's argument list
  // that hold a "$" or a quote.
  std::vector<bool> flags(static_cast<size_t>(m), false);
  const std::string& text = eqn.PEqn;
  size_t open = UpperName(text).find("PRINT(");
  if (open == std::string::npos) open = text.find('(');
  if (open != std::string::npos) {
    int depth = 0, arg = 0;
    bool quote = false;
    for (size_t i = text.find('(', open) + 1; i < text.size(); ++i) {
      const char c = text[i];
      if (c == '\'') quote = !quote;
      if (quote && arg >= 2 && arg - 2 < m) flags[static_cast<size_t>(arg - 2)] = true;
      if (quote) continue;
      if (c == '(' || c == '[') ++depth;
      else if ((c == ')' || c == ']') && depth-- == 0) break;
      else if (c == ListSeparator && depth == 0) ++arg;
      else if (c == '$' && arg >= 2 && arg - 2 < m) flags[static_cast<size_t>(arg - 2)] = true;
    }
  }
  std::unique_ptr<bool[]> isString(new bool[static_cast<size_t>(std::max(m, 1))]);
  for (int k = 0; k < m; ++k) isString[static_cast<size_t>(k)] = flags[static_cast<size_t>(k)];
  const std::string folder = SpecialNames().Text("ZORFILEDIR$");
  RoutinePrint(routineNo, mode, file, folder, st + kindPos + 3, isString.get(), m);
  if (FuncProcRec* r = Routine(routineNo)) {
    bool found = false;
    const int j = FindRoutineParameter(r->ParIndex, "PRINT@", found);
    if (found && j >= 0 && j < static_cast<int>(r->Pars.size())) r->Pars[static_cast<size_t>(j)].Show = 0;
  }
  sp = kindPos;
  st[sp] = -999.0;
  return true;
}

namespace {

// The message with XXX replaced by the value (XXXF2, XXXE3, XXXA, XXXG4,
// XXX$ / XXXS for a string value).
std::string FillMessage(std::string text, double value) {
  std::string u = text;
  for (char& c : u)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  const size_t p = u.find("XXX");
  if (p == std::string::npos) return text;
  if (p + 3 >= text.size()) return text.substr(0, p);
  const char c = u[p + 3];
  if (c == 'S' || c == '$') {
    long k = std::lround(value);
    if (k > 216006) k -= 216006;
    const std::string sv = k >= 1 && k <= StringTableCount() ? StringByIndex(static_cast<int>(k)) : "??";
    const size_t cut = (p + 4 < text.size() && text[p + 4] != ' ') ? 5 : 4;
    return text.substr(0, p) + sv + text.substr(std::min(text.size(), p + cut));
  }
  uint8_t style = 0;
  switch (c) {
    case 'F': style = DecStyle::FixedDecimal; break;
    case 'E': style = DecStyle::FloatDecimal; break;
    case 'A': case ' ': style = DecStyle::Auto; break;
    case 'G': style = DecStyle::EngDecimal; break;
    default: return text.substr(0, p) + text.substr(p + 3);
  }
  if (c == ' ') return text.substr(0, p) + FormatNumber(value, DecForm{style, 3}) + text.substr(p + 3);
  // One digit after the letter: a message may go on with digits of its own
  // ("XXXF12" is the value with one decimal followed by "2").
  int digits = 3;
  size_t cut = 4;
  if (p + 4 < text.size() && text[p + 4] >= '0' && text[p + 4] <= '9') {
    digits = text[p + 4] - '0';
    cut = 5;
  }
  return text.substr(0, p) + FormatNumber(value, DecForm{style, static_cast<int16_t>(digits)}) +
         text.substr(std::min(text.size(), p + cut));
}

}  // namespace

bool RoutineErrorWarning(int routineNo, double* st, int& sp) {
  FuncProcRec* r = Routine(routineNo);
  if (r == nullptr || sp < 3) {
    SetError(kMsgSyntaxMissingOperator);
    return false;
  }
  const bool four = sp >= 4;
  const int kindPos = four ? sp - 2 : sp - 1;
  const int kind = static_cast<int>(std::lround(st[kindPos]));
  const long msg = std::lround(st[kindPos + 1]);
  const double value = four ? st[sp] : st[kindPos + 1];
  std::string text;
  if (msg >= 1) {
    long k = msg;
    if (k > 216006) k -= 216006;
    else if (k > 36001) k -= 36001;
    text = FillMessage(k <= StringTableCount() ? StringByIndex(static_cast<int>(k)) : std::string(), value);
  } else {
    SetPlaceholder(1, FormatNumber(value, DecForm{DecStyle::FloatDecimal, 4}));
    SetPlaceholder(2, std::string(r->NOuts > 0 ? "PROCEDURE " : "FUNCTION ") + r->Name);
    text = LoadMessage(kMsgParameterOutOfRange) + " ";
  }
  sp = kindPos;
  st[sp] = 0.0;
  if (kind >= 2) {
    if (text.empty()) {
      SetError(kMsgStoredText);
      return false;
    }
    if (r->NPars + r->NOuts > 1) r->WarningIssued = true;
    Warnings().AddWarning(text);
    return true;
  }
  if (text.empty()) {
    SetError(kMsgCancelled);
    return false;
  }
  StoredMessageText = text;
  SetError(kMsgStoredText);
  return false;
}

void ResetSubprogramResults() { g_subResults.clear(); }

CallSolutionsTakenBack::CallSolutionsTakenBack() : held_(g_takeCallSolutionsBack) {
  g_takeCallSolutionsBack = true;
}

CallSolutionsTakenBack::~CallSolutionsTakenBack() { g_takeCallSolutionsBack = held_; }

void ForgetRoutineCallMemos() {
  for (auto& r : RoutineTable())
    if (r)
      for (auto& c : r->CacheSlots) c.used = false;
}

void RoutinePrint(int routineNo, int mode, const std::string& file, const std::string& folder,
                  const double* values, const bool* isString, int n) {
  FuncProcRec* r = Routine(routineNo);
  if (r == nullptr || file.empty()) return;
  // The name is used as a plain path: relative names lie in the document's
  // folder. Nothing is passed to a shell.
  std::string path = file;
  const bool absolute = path[0] == '/' || (path.size() > 1 && path[1] == ':');
  for (char& c : path)
    if (c == '\\') c = '/';
  if (!absolute && !folder.empty()) path = folder + (folder.back() == '/' ? "" : "/") + path;
  // Judged and written as one resolved path: where the check says it lands.
  const std::optional<std::string> target = DocumentWriteTarget(path, OpenDocumentPathOfNames());
  if (!target) return;
  bool seen = false;
  for (const auto& pf : r->PrintFiles)
    if (pf.first == *target) seen = true;
  // Lines go to a regular file only, never into a device or a FIFO.
  if (!seen && PathExists(*target) && !IsRegularFile(*target)) {
    SetPlaceholder(1, file);
    Warnings().AddWarning(LoadMessage(kMsgErrorInFile));
    return;
  }
  std::string line = "\"" + r->Name + "(" + std::to_string(r->NCalls) + ")\"\t";
  for (int k = 0; k < n; ++k) {
    if (k > 0) line += '\t';
    if (isString != nullptr && isString[k])
      line += StringByIndex(static_cast<int>(std::lround(values[k])));
    else
      line += FormatNumber(values[k], DecForm{3, 4});
  }
  line += "\n";
  // The first line of a run empties the file unless the statement appends.
  // An append to a file the run has not written yet keeps the rules of any
  // append (core/paths.h): binary bytes or another encoding are not added to.
  std::string why;
  bool written = false;
  if (!seen && mode % 2 != 0) {
    AppendOptions how;
    how.FollowLink = false;
    written = AppendToFile(*target, line, &why, how);
  } else {
    written = WriteLogText(*target, line, !seen && mode % 2 == 0, &why);
  }
  if (!written) {
    if (LastWriteRefusal() == WriteRefusal::Failed) {
      SetPlaceholder(1, file);
      Warnings().AddWarning(LoadMessage(kMsgErrorInFile));
    } else {
      Warnings().AddWarning(WriteFailureText(file, why));
    }
    return;
  }
  if (!seen) r->PrintFiles.emplace_back(*target, mode);
}

void InstallRoutineTableTargets(RoutineTableTargets* targets) {
  g_tableTargets = targets ? targets : &g_noTableTargets;
}

}  // namespace zor
