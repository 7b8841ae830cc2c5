#include "solver/solver_state.h"

#include "equations/compile_state.h"

#include "core/tokens.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>

#include "core/errors.h"
#include "core/abort.h"
#include "core/model.h"
#include "core/work_clock.h"
#include "core/model.h"
#include "core/options.h"
#include "core/run_context.h"
#include "core/handles.h"
#include "tables/table_model.h"

namespace zor {

int VariableReferenceLimit = kMaxVariableReferences;
EquationRec* PendingWarningEquation = nullptr;
int32_t EvaluatingBlockNo = -32766;
int32_t FailedBlockNo = 0;
bool UnitSettingsUsed = false;
bool CalculatorEvaluation = false;
int32_t DiagramLoopCounter = 0;
bool BlockConverged = false;
bool SolutionConverged = false;
bool SolutionFailed = false;
bool BoundConflictCheck = false;
int JacobianDepth = 0;
double StepThreshold = 1e-99;
double LastPivotMagnitude = 0.0;
int32_t FactoredBlockNo = 0;
EquationRec* WarningEquation = nullptr;
std::vector<TracebackRec> TracebackList;

namespace {
// Start of the calculation on the work clock (the time boxes waited for the
// user is not counted).
double g_clockStartMs = static_cast<double>(WorkTickCount());
std::mt19937_64 g_rng(12345);
}  // namespace

void ResetSolverState() {
  PendingWarningEquation = nullptr;
  EvaluatingBlockNo = -32766;
  FailedBlockNo = 0;
  UnitSettingsUsed = false;
  CalculatorEvaluation = false;
  DiagramLoopCounter = 0;
  BlockConverged = SolutionConverged = SolutionFailed = false;
  BoundConflictCheck = false;
  JacobianDepth = 0;
  StepThreshold = 1e-99;
  LastPivotMagnitude = 0.0;
  FactoredBlockNo = 0;
  WarningEquation = nullptr;
  TracebackList.clear();
  g_rng.seed(12345);
}

bool PollAbortSolver() {
  // The evaluator calls this once per residual; reading the clock (what
  // PollAbort does first) every 16th call keeps it cheap.
  static unsigned calls = 0;
  if ((calls++ & 15u) == 0) PollAbort();
  if (AbortFlag) SetError(kMsgCancelled);
  return AbortFlag;
}

bool LongLoopMustStop() {
  // Loops call this on every pass: the clock is read (for the cancel poll
  // and the time limit) every 64th pass only; a cancel already noticed
  // counts at once.
  static unsigned passes = 0;
  const bool look = (passes++ & 63u) == 0;
  if (look) PollAbort();
  if (AbortFlag) {
    SetError(kMsgCancelled);
    return true;
  }
  if (look && ElapsedCalculationSeconds() > StopCriteria().Time) {
    SetError(kMsgTimeExceeded);
    return true;
  }
  return false;
}

void StartCalculationClock(double alreadyElapsedSeconds) {
  g_clockStartMs = static_cast<double>(WorkTickCount()) - alreadyElapsedSeconds * 1000.0;
}

double ElapsedCalculationSeconds() {
  return (static_cast<double>(WorkTickCount()) - g_clockStartMs) / 1000.0;
}

double WholePower(double x, double n) {
  if (n == 0) return 1.0;
  double base = x;
  double m = std::fabs(n);
  if (n < 0) base = 1.0 / x;
  double result = 1.0;
  // Square and multiply over the bits of m (m < 2^1024, so at most 1024 steps);
  // stop early once the value can no longer change.
  while (m > 0) {
    double half = std::floor(m * 0.5);
    if (m - 2.0 * half != 0.0) result *= base;
    m = half;
    if (m > 0) {
      base *= base;
      if (std::isinf(base) || base == 0.0 || base == 1.0) {
        if (base == 1.0) break;
        // Remaining factors are inf or 0: one more multiply gives the limit.
        result *= base;
        break;
      }
    }
  }
  return result;
}

std::string FormatNumberText(double v, int digits) {
  char buf[64];
  if (digits < 1) digits = 1;
  if (digits > 17) digits = 17;
  std::snprintf(buf, sizeof buf, "%.*g", digits, v);
  return buf;
}

double RandomUniform() {
  return std::uniform_real_distribution<double>(0.0, 1.0)(g_rng);
}

void SeedRandom(uint64_t seed) { g_rng.seed(seed); }

void UpdateTraceback(BlockRec* block, int routineNo, int callCount, EquationRec* eqn) {
  auto matches = [&](const TracebackRec& r) {
    if (routineNo <= 0) return r.block == block && r.routineNo == 0;
    return r.routineNo == routineNo;
  };
  // Newest record at the back (the "front" of the list), so replacing the
  // newest one costs nothing.
  if (!TracebackList.empty() && matches(TracebackList.back())) {
    TracebackList.back().eqn = eqn;
    return;
  }
  for (size_t i = TracebackList.size(); i-- > 0;) {
    if (matches(TracebackList[i])) {
      TracebackList.resize(i + 1);  // records newer than the match are dropped
      TracebackList.back().eqn = eqn;
      return;
    }
  }
  if (TracebackList.size() > 200) TracebackList.clear();
  TracebackRec r;
  r.block = block;
  r.routineNo = routineNo;
  r.callCount = callCount;
  r.eqn = eqn;
  r.isExternal = block != nullptr && routineNo <= 0 ? block->isExternal : false;
  r.isPrivate = block != nullptr ? block->isPrivate : false;
  TracebackList.push_back(r);
}

void ClearTraceback() { TracebackList.clear(); }

std::string VariableDisplayName(const VariableRec& v) {
  const std::string& n = v.Name;
  if (n.empty() || n[0] != '@') return n.substr(0, 30);
  size_t bs = n.find('\\');
  if (bs == std::string::npos) return n;
  std::string digits = n.substr(1, bs - 1);
  std::string rest = n.substr(bs + 1);
  size_t dot = rest.find('.');
  if (dot != std::string::npos) rest = rest.substr(dot + 1);
  long idx = 0;
  for (char c : digits) {
    if (c >= '0' && c <= '9') idx = idx * 10 + (c - '0');
    if (idx > 100000) break;
  }
  std::string module;
  auto& list = Blocks().blocks;
  if (idx >= 0 && idx < static_cast<long>(list.size()) && list[idx]) module = list[idx]->Name;
  std::string out = rest + " in module " + module;
  if (out.size() > 71) out.resize(71);
  return out;
}

bool RunContextOperand(int32_t token, double& value) {
  switch (token) {
    case tok::TableRunNo: value = static_cast<double>(ActiveRun().TableRunNumber); return true;
    case tok::TableName: {
      // The name of the current Parametric table: the one being run during
      // a table run.
      const TableRec* t = ParametricTable();
      value = t != nullptr ? static_cast<double>(InternString(t->Name)) : 0.0;
      return true;
    }
    case tok::LoopNo: value = static_cast<double>(DiagramLoopCounter); return true;
    case tok::PixelsPerInch: value = 96.0; return true;
    default: return false;
  }
}

EquationRecordKept::EquationRecordKept(EquationRec& e)
    : eqn(&e), res(e.Res), rel(e.RelRes), lhs(e.LHS), left(e.LeftSide), right(e.RightSide) {}

void EquationRecordKept::PutBack() const {
  eqn->Res = res;
  eqn->RelRes = rel;
  eqn->LHS = lhs;
  eqn->LeftSide = left;
  eqn->RightSide = right;
}

}  // namespace zor
