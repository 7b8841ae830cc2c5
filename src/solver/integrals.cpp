#include "solver/integrals.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/held_warnings.h"
#include "core/model.h"
#include "core/host.h"
#include "core/numformat.h"
#include "core/prefs.h"
#include "core/run_context.h"
#include "core/tokens.h"
#include "core/values.h"
#include "equations/compile_state.h"
#include "equations/integral_compile.h"
#include "equations/names.h"
#include "solver/evaluator.h"
#include "solver/newton.h"
#include "solver/operand_text.h"
#include "solver/solver_state.h"
#include "solver/token_hooks.h"

namespace zor {

bool IntegrationKeepGoing = false;
bool RectangleRuleFlag = false;

namespace {

constexpr int kNoBlock = 32766;
// Rows added to an Integral table that is full.
constexpr int kTableGrowth = 1000;
// Rows an Integral table is first sized for at most (growth adds more).
constexpr int kMaxPreparedRows = 1'000'000;
// Integrals over one variable whose step areas are kept without allocating.
constexpr size_t kMaxIntegralsJudged = 16;

double Sign(double v) { return v < 0 ? -1.0 : 1.0; }

// The smallest and the largest automatic step, as fractions of the interval.
// Settings that give more steps at the least than at the most (a warning
// when they were read) are taken the other way round.
double SmallestStep(const IntegralStepSettingsRec& s) { return std::min(s.IntegralMinStep, s.IntegralMaxStep); }
double LargestStep(const IntegralStepSettingsRec& s) { return std::max(s.IntegralMinStep, s.IntegralMaxStep); }
// The relative errors above which a step is reduced and below which it is
// increased, the larger the first whichever way round they were given.
double ReduceAbove(const IntegralStepSettingsRec& s) { return std::max(s.IntegralHalve, s.IntegralDouble); }
double IncreaseBelow(const IntegralStepSettingsRec& s) { return std::min(s.IntegralHalve, s.IntegralDouble); }

IntegralInfoRec& Entry(BlockRec& set, int k) { return set.IntegralInfo[static_cast<size_t>(k - 1)]; }

// Calls f(record, equation) for every integral record of the set.
template <class F>
void ForEachRecord(BlockRec& set, F f) {
  for (auto& up : set.Equations) {
    if (!up) continue;
    for (IntegralRec& r : up->Integrals) f(r, *up);
  }
}

void ResetIntegralRecords(BlockRec& set, int varNo) {
  ForEachRecord(set, [&](IntegralRec& r, EquationRec&) {
    if (r.TableBased || r.VarNo != varNo) return;
    r.Sum = 0.0;
    r.PrevIntegrand = 0.0;
    r.Step = 1.0;
    r.Steps = 0;
    // A restarted integration starts its step control afresh.
    r.Phase = 0;
    r.VaryCounter = 0;
    r.Evaluations = 0;
  });
}

void AdvanceIntegralTerms(BlockRec& set, IntegralInfoRec& e, StepControlNotes& notes) {
  std::vector<IntegralRec*> terms;
  ForEachRecord(set, [&](IntegralRec& r, EquationRec&) {
    if (!r.TableBased && r.VarNo == e.VarNo) terms.push_back(&r);
  });
  IntegralStep(terms, e, notes);
}

// Entries with the same first block: the one that spans more blocks first.
void SortIntegralEntries(BlockRec& set) {
  const int n = set.NEqnIntegralVars;
  std::stable_sort(set.IntegralInfo.begin(), set.IntegralInfo.begin() + n,
                   [](const IntegralInfoRec& a, const IntegralInfoRec& b) {
                     if (a.FirstBlock != b.FirstBlock) return a.FirstBlock < b.FirstBlock;
                     return a.LastBlock - a.FirstBlock > b.LastBlock - b.FirstBlock;
                   });
  set.IntegralOrder.resize(static_cast<size_t>(n));
  for (int k = 1; k <= n; ++k) set.IntegralOrder[static_cast<size_t>(k - 1)] = Entry(set, k).VarNo;
  // Records find their entry again by variable.
  ForEachRecord(set, [&](IntegralRec& r, EquationRec&) {
    if (!r.TableBased) r.InfoIndex = IntegralVarIndex(set, r.VarNo);
  });
}

// ---- Integral table output ---------------------------------------------------------

// The table of the set when entry e writes into it; nullptr otherwise.
IntegralTableService* TableFor(const BlockRec& set, const IntegralInfoRec& e) {
  IntegralTableService* t = IntegralTables();
  if (t == nullptr || e.Columns.empty() || e.TableFailed) return nullptr;
  if (!t->HasTable(set.Name)) return nullptr;
  return t;
}

double ColumnValue(const BlockRec& set, const IntegralInfoRec& e, int c) {
  const int v = e.Columns[static_cast<size_t>(c)];
  return v >= 1 && v <= set.NVars() ? set.Var(v).Value : kNotSet;
}

// Makes sure the table has at least `rows` rows; false (shown at once) when
// it cannot grow: nothing more is written, the integration goes on.
bool EnsureRows(BlockRec& set, IntegralInfoRec& e, IntegralTableService& t, int rows) {
  if (rows <= e.Capacity) return true;
  int want = e.Capacity + kTableGrowth;
  while (want < rows) want += kTableGrowth;
  const int held = ErrorState;
  ErrorState = 0;
  if (!t.SetRows(set.Name, want)) {
    if (ErrorState <= 0) SetError(kMsgTableNoMemory);
    Alert(LoadMessage(ErrorState), kAlertError, true);
    ErrorState = held;
    e.TableFailed = true;
    return false;
  }
  ErrorState = held;
  e.Capacity = want;
  return true;
}

void PrepareIntegralTable(BlockRec& set, IntegralInfoRec& e, const IntegralRec& r) {
  if (e.Columns.empty() || e.TablePrepared) return;
  IntegralTableService* t = TableFor(set, e);
  if (t == nullptr) return;
  e.EveryStep = false;
  const double span = e.Upper - e.Lower;
  long long cap = 1000;
  if (e.Interval == 0) {
    e.EveryStep = true;
    if (!r.AutoStep) {
      double h = e.H;
      if (r.NoStepArgument || h == kNoStepMarker) h = span * e.Fraction;
      if (h != 0) cap = std::min<long long>(std::llabs(std::llround(span / h)) + 1, 1000);
    }
  } else {
    const double q = std::fabs(span / e.Interval);
    cap = q > kMaxPreparedRows ? kMaxPreparedRows : std::llabs(std::llround(q)) + 1;
    if (std::fabs(static_cast<double>(cap - 1) * e.Interval) < std::fabs(span) && cap < kMaxPreparedRows) ++cap;
  }
  cap = std::max<long long>(cap, 2);
  const int held = ErrorState;
  ErrorState = 0;
  t->ClearCells(set.Name);
  const bool ok = t->SetRows(set.Name, static_cast<int>(cap));
  if (!ok) {
    if (ErrorState <= 0) SetError(kMsgTableNoMemory);
    Alert(LoadMessage(ErrorState), kAlertError, true);
    ErrorState = held;
    e.TableFailed = true;
    return;
  }
  ErrorState = held;
  e.Capacity = static_cast<int>(cap);
  e.TablePrepared = true;
  e.Rows = 0;
  e.LastValues.assign(e.Columns.size(), kNotSet);
  for (int c = 0; c < e.NColumns(); ++c) t->SetCell(set.Name, 1, c + 1, ColumnValue(set, e, c));
}

// Cuts the table to the rows written at the end of an integration.
void TrimIntegralTable(BlockRec& set, IntegralInfoRec& e) {
  IntegralTableService* t = TableFor(set, e);
  if (t == nullptr || !e.TablePrepared || e.Rows <= 0 || e.Rows >= e.Capacity) return;
  const int held = ErrorState;
  if (t->SetRows(set.Name, e.Rows)) e.Capacity = e.Rows;
  ErrorState = held;
}

// ---- limits ----------------------------------------------------------------------------

bool FindLimitArguments(const EquationRec& eqn, const IntegralRec& r, size_t& from, int& nextConst);

// Error 484 when a limit (or the step) of the call whose ID constant is
// followed by the limit arguments refers to an unknown of the block being
// solved or of a later one.
void CheckIntegralLimits(EquationRec& eqn, const IntegralRec& r) {
  if (!eqn.DoWarning) return;
  BlockRec& set = CurrentBlock();
  const auto& pol = eqn.PolArray;
  const size_t n = pol.size();
  size_t from = n;
  int nextConst = 0;
  FindLimitArguments(eqn, r, from, nextConst);
  for (size_t i = from; i < n; ++i) {
    const int32_t t = pol[i];
    if (t == tok::Integral) break;
    if (t > 0 || !tok::HasArgWord(t)) continue;
    if (i + 1 >= n) break;
    const int v = pol[++i];
    if (t != tok::Var && t != tok::ImagVar) continue;
    if (v < 1 || v > set.NVars()) continue;
    const VariableRec& var = set.Var(v);
    if (var.InUse > 0 && var.DebugBlock >= set.Block) {
      MessageHelpContext = 0;
      SetError(kMsgUndeterminedLimits);
      return;
    }
  }
}

bool LimitMoved(double arg, double limit) {
  const double m = std::max(std::fabs(arg), 1e-6);
  return std::fabs(arg - limit) > 1e-5 * m;
}

// The position in the equation's code just after the separator that follows
// the record's variable number and ID (where the limit arguments begin), and
// the ConArray index of the next constant; false when not found.
bool FindLimitArguments(const EquationRec& eqn, const IntegralRec& r, size_t& from, int& nextConst) {
  const auto& pol = eqn.PolArray;
  const size_t n = pol.size();
  int ci = 0;
  int prevConst = -1;
  for (size_t i = 0; i < n; ++i) {
    const int32_t t = pol[i];
    if (t == tok::Const) {
      const int k = ci++;
      if (k < eqn.NCons() && eqn.ConArray[static_cast<size_t>(k)] == r.ID && prevConst >= 0 &&
          eqn.ConArray[static_cast<size_t>(prevConst)] == r.VarNo && i + 1 < n && pol[i + 1] == tok::ArgSep) {
        from = i + 2;
        nextConst = ci;
        return true;
      }
      prevConst = k;
    } else if (t <= 0 && tok::HasArgWord(t)) {
      ++i;
    }
  }
  return false;
}

// The lower and upper limits of a record when both are known before any
// evaluation: each a number or a variable whose value is already fixed,
// possibly negated. False for any other form of limit.
bool FixedLimits(const BlockRec& set, const EquationRec& eqn, const IntegralRec& r, double& low, double& high) {
  size_t i = 0;
  int ci = 0;
  if (!FindLimitArguments(eqn, r, i, ci)) return false;
  const auto& pol = eqn.PolArray;
  const size_t n = pol.size();
  double* out[2] = {&low, &high};
  for (int a = 0; a < 2; ++a) {
    if (i >= n) return false;
    double v;
    if (pol[i] == tok::Const) {
      if (ci >= eqn.NCons()) return false;
      v = eqn.ConArray[static_cast<size_t>(ci++)];
      i += 1;
    } else if (pol[i] == tok::Var && i + 1 < n) {
      const int k = pol[i + 1];
      if (k < 1 || k > set.NVars()) return false;
      const VariableRec& var = set.Var(k);
      if (var.InUse != -1 || !std::isfinite(var.Value) || IsNotSet(var.Value)) return false;
      v = var.Value;
      i += 2;
    } else {
      return false;
    }
    if (i < n && pol[i] == tok::Negate) {
      v = -v;
      ++i;
    }
    if (i >= n || pol[i] != tok::ArgSep) return false;
    ++i;
    *out[a] = v;
  }
  return true;
}

// Integrals over one variable are stepped together, so they must share their
// limits. Where the limits are known before the stepping starts, a mismatch
// is reported before any integrand is evaluated outside its own range (where
// it may not even be defined).
void CheckSharedLimits(BlockRec& set) {
  const int n = set.NEqnIntegralVars;
  for (int k = 1; k <= n && ErrorState <= 0; ++k) {
    const int varNo = Entry(set, k).VarNo;
    bool haveFirst = false;
    double low0 = 0.0, high0 = 0.0;
    ForEachRecord(set, [&](IntegralRec& r, EquationRec& eqn) {
      if (ErrorState > 0 || r.TableBased || r.VarNo != varNo) return;
      double low = 0.0, high = 0.0;
      if (!FixedLimits(set, eqn, r, low, high)) return;
      if (!haveFirst) {
        haveFirst = true;
        low0 = low;
        high0 = high;
        return;
      }
      if (LimitMoved(low, low0) || LimitMoved(high, high0)) {
        set.LastEqnHndl = &eqn;
        WarningEquation = &eqn;
        MessageHelpContext = 0;
        SetError(kMsgDifferentLimits);
      }
    });
  }
}

// ---- the Integral token ------------------------------------------------------------

// The divisor of a step given to an integral while an integration of fixed
// steps is repeated with smaller ones.
double g_givenStepDivisor = 1.0;

IntegralRec* FindRecord(EquationRec& eqn, double id) {
  if (!(id >= kFirstIntegralID && id < kFirstIntegralID + 1e6)) return nullptr;
  const size_t k = static_cast<size_t>(std::llround(id) - kFirstIntegralID);
  return k < eqn.Integrals.size() ? &eqn.Integrals[k] : nullptr;
}

// The integration variable's cell of the run in the Parametric table.
bool TableCellOfRun(int varNo, int run, double& value) {
  auto cell = IndexEnv().TableCellOfVariable;
  return cell != nullptr && cell(varNo, run, value) && !IsNotSet(value);
}

double TableBasedValue(IntegralRec& r) {
  r.Evaluations++;
  if (ActiveRun().TableRunNumber < 1) {
    SetError(kMsgTableIntegralOutsideRun);
    return kFailedValue;
  }
  // The first run solved of the table run (whichever run of the table it
  // is) gives the sum so far, 0: the runs before it are no part of it.
  if (r.Steps == 0) return r.Sum;
  // The step runs from the run accepted last, whichever way the runs go
  // (in reverse order that is the row below, and the integral grows the
  // other way).
  double now = 0.0;
  if (!TableCellOfRun(r.VarNo, ActiveRun().TableRunNumber, now) || IsNotSet(r.SavedX)) {
    SetPlaceholder(1, "Run " + std::to_string(ActiveRun().TableRunNumber));
    SetError(kMsgNoTableColumn);
    return kFailedValue;
  }
  r.Step = now - r.SavedX;
  if (RectangleRuleFlag) return r.Sum + r.Step * r.Integrand;
  return r.Sum + (r.PrevIntegrand + r.Integrand) * r.Step / 2;
}

HookResult IntegralToken(EquationRec& eqn, int /*token*/, double* st, int& sp, int /*routineNo*/) {
  // Table form: (integrand, variable, id); limits form: (integrand,
  // variable, id, lower, upper, step).
  IntegralRec* r = nullptr;
  bool tableForm = false;
  if (sp >= 3) {
    IntegralRec* top = FindRecord(eqn, st[sp]);
    if (top != nullptr && top->TableBased) {
      r = top;
      tableForm = true;
    }
  }
  if (r == nullptr && sp >= 6) r = FindRecord(eqn, st[sp - 3]);
  if (r == nullptr || r->TableBased != tableForm) {
    SetError(kMsgIntegralsNested);
    return HookResult::Failed;
  }
  if (tableForm) {
    r->Integrand = st[sp - 2];
    const double v = TableBasedValue(*r);
    sp -= 2;
    st[sp] = v;
    return ErrorState > 0 ? HookResult::Failed : HookResult::Ok;
  }

  BlockRec& set = CurrentBlock();
  const double integrand = st[sp - 5];
  const int callVar = static_cast<int>(std::llround(st[sp - 4]));
  const double low = st[sp - 2], high = st[sp - 1], stepArg = st[sp];
  sp -= 5;
  const int k = IntegralVarIndex(set, r->VarNo);
  if (k <= 0 || r->VarNo < 1 || r->VarNo > set.NVars()) {
    SetError(kMsgIntegralsNested);
    return HookResult::Failed;
  }
  r->InfoIndex = k;
  IntegralInfoRec& e = Entry(set, k);
  VariableRec& var = set.Var(r->VarNo);
  const IntegralStepSettingsRec& steps = IntegralStepSettings();

  if (r->Steps == 0) {
    // First evaluation of an integration: limits and step.
    if (!e.TablePrepared) e.EveryStep = false;
    if (!r->AutoStep && !r->NoStepArgument) {
      if (stepArg == 0) {
        r->AutoStep = true;
        e.Auto = true;
        e.Fraction = steps.IntegralFixedStep > 0 ? steps.IntegralFixedStep : SmallestStep(steps);
      } else {
        e.H = stepArg / g_givenStepDivisor;
      }
    }
    if (r->Order == 1 || IsNotSet(e.LastLower)) {
      e.Lower = e.LastLower = low;
      e.Upper = e.LastUpper = high;
    }
    if (!e.TablePrepared) CheckIntegralLimits(eqn, *r);
    if (ErrorState > 0) return HookResult::Failed;
    e.X = e.Lower;
    var.Value = e.X;
    if (e.Auto) e.H = (e.Upper - e.Lower) * e.Fraction;
    // The point before the start lies against the direction of integration.
    e.PrevX = e.X - Sign(e.Upper - e.Lower) * std::fabs(e.H) / 10;
    PrepareIntegralTable(set, e, *r);
  } else if (ErrorState <= 0) {
    if (!r->AutoStep && !steps.IntegralRichardson && !r->NoStepArgument) e.H = stepArg / g_givenStepDivisor;
    if ((LimitMoved(high, e.Upper) || LimitMoved(low, e.Lower)) &&
        std::fabs(e.PrevX - e.Upper) > std::fabs(e.H) / 10) {
      SetError(e.NIntegrals > 1 ? kMsgDifferentLimits : kMsgUndeterminedLimits);
      return HookResult::Failed;
    }
  }
  double value;
  if (r->VarNo == callVar) {
    r->Integrand = integrand;
    value = IntegralValue(*r, var.Value);
  } else {
    r->Integrand = kFailedValue;
    value = r->Sum;
  }
  st[sp] = value;
  return ErrorState > 0 ? HookResult::Failed : HookResult::Ok;
}

// ---- IntegralValue(t, V) ---------------------------------------------------------------

// The value of variable V of the Main set at t of the integration variable,
// read from the Main set's Integral table (interpolated linearly between
// its rows).
double IntegralTableValue(double t, int V) {
  BlockRec& m = MainBlock();
  IntegralTableService* svc = IntegralTables();
  if (svc == nullptr || !svc->HasTable(m.Name)) {
    SetError(kMsgNoMainIntegralTable);
    return kFailedValue;
  }
  const IntegralInfoRec* e = nullptr;
  const int n = std::min<int>(m.NEqnIntegralVars, static_cast<int>(m.IntegralInfo.size()));
  for (int k = 0; k < n && e == nullptr; ++k)
    if (!m.IntegralInfo[static_cast<size_t>(k)].Columns.empty()) e = &m.IntegralInfo[static_cast<size_t>(k)];
  if (e == nullptr) {
    SetError(kMsgNoMainIntegralTable);
    return kFailedValue;
  }
  int col = 0;
  for (int c = 0; c < e->NColumns() && col == 0; ++c)
    if (e->Columns[static_cast<size_t>(c)] == V) col = c + 1;
  if (col == 0 || V < 1 || V > m.NVars()) {
    SetPlaceholder(1, V >= 1 && V <= m.NVars() ? m.Var(V).Name : std::to_string(V));
    SetError(kMsgNotInIntegralTable);
    return kFailedValue;
  }
  const std::string& name = m.Name;
  const int rows = std::min(e->Rows, svc->Rows(name));
  if (rows <= 0) {
    const double first = svc->Cell(name, 1, col);
    return IsNotSet(first) ? 0.0 : first;
  }
  const double s = Sign(e->Upper - e->Lower);
  // A t outside the limits of the integration, before its first row or
  // beyond its upper limit, is read at that end, with a warning on either
  // side. A t within the limits that the integration has not reached yet is
  // read at the point reached, without one: an equation solved while the
  // integration steps reads the table again at a later step, and its value
  // is the one of the step at the upper limit (it does not depend on the
  // order in which the equations are written).
  auto warnOutside = [&]() {
    const VariableRec& iv = m.Var(e->Columns[0]);
    SetPlaceholder(1, m.Var(V).Name);
    SetPlaceholder(2, iv.Name);
    SetPlaceholder(3, FormatNumber(t, iv.DisplayF));
    Warnings().AddWarning(LoadMessage(kMsgValueNotDetermined));
  };
  if (s * (t - e->Lower) < 0) {
    warnOutside();
    t = e->Lower;
  }
  if (s * (t - e->Upper) > 0) {
    warnOutside();
    t = e->Upper;
  }
  if (s * (t - e->X) > 0) t = e->X;
  // The last row whose point is not beyond t along the integration (the
  // first column runs from the lower limit towards the upper one).
  int lo = 1, hi = rows;
  while (lo < hi) {
    const int mid = (lo + hi + 1) / 2;
    if (s * (svc->Cell(name, mid, 1) - t) <= 0) lo = mid;
    else hi = mid - 1;
  }
  const double x1 = svc->Cell(name, lo, 1), y1 = svc->Cell(name, lo, col);
  double x2, y2;
  if (lo >= rows) {
    x2 = e->X;
    y2 = m.Var(V).Value;
  } else {
    x2 = svc->Cell(name, lo + 1, 1);
    y2 = svc->Cell(name, lo + 1, col);
  }
  if (x2 == x1 || IsNotSet(x1) || IsNotSet(x2) || IsNotSet(y2)) return y1;
  return y1 + (y2 - y1) * (t - x1) / (x2 - x1);
}

HookResult IntegralValueToken(EquationRec&, int, double* st, int& sp, int) {
  if (sp < 3 || std::llround(st[sp - 2]) != 3) return HookResult::NotHandled;
  const double t = st[sp - 1];
  const double v = st[sp];
  sp -= 2;
  st[sp] = IntegralTableValue(t, static_cast<int>(std::llround(v)));
  return ErrorState > 0 ? HookResult::Failed : HookResult::Ok;
}

}  // namespace

// ---- stepping ---------------------------------------------------------------------------

bool SetHasIntegrationVariables(const BlockRec& set) {
  return set.NEqnIntegralVars > 0 && static_cast<int>(set.IntegralInfo.size()) >= set.NEqnIntegralVars;
}

void CheckIntegralVariables(BlockRec& set) {
  const int n = set.NEqnIntegralVars;
  for (int k = 1; k <= n; ++k) {
    IntegralInfoRec& e = Entry(set, k);
    e.NIntegrals = 0;
  }
  ForEachRecord(set, [&](IntegralRec& r, EquationRec& eqn) {
    if (r.TableBased) return;
    const int k = IntegralVarIndex(set, r.VarNo);
    if (k <= 0) return;
    IntegralInfoRec& e = Entry(set, k);
    r.Order = ++e.NIntegrals;
    r.InfoIndex = k;
    e.FirstBlock = std::min(e.FirstBlock, eqn.Block);
    e.LastBlock = std::max(e.LastBlock, eqn.Block);
  });
  for (int a = 1; a <= n && ErrorState <= 0; ++a) {
    const IntegralInfoRec& ea = Entry(set, a);
    if (ea.NIntegrals < 2) continue;
    for (int b = 1; b <= n; ++b) {
      if (b == a) continue;
      const IntegralInfoRec& eb = Entry(set, b);
      const bool nested = (eb.FirstBlock >= ea.FirstBlock && eb.LastBlock <= ea.LastBlock) ||
                          (ea.FirstBlock >= eb.FirstBlock && ea.LastBlock <= eb.LastBlock);
      const bool overlap = eb.FirstBlock <= ea.LastBlock && ea.FirstBlock <= eb.LastBlock;
      if (overlap && !nested) {
        SetError(kMsgOverlappingIntegrations);
        return;
      }
    }
  }
}

namespace {

// What the steps kept at the smallest step may miss in all, as a fraction of
// the tolerance of a step, before the result is said to miss it.
constexpr double kFloorMissMargin = 0.01;

// One stepping of a set's integration variables: how the set's blocks are
// solved, and the first block of the outermost integration being stepped
// (-1: from the first).
struct Stepping {
  BlockRec& set;
  const BlockRangeSolve& solve;
  int firstBlock = -1;
  StepControlNotes notes[kMaxIntegrationVariables];  // per entry
  // Set while an integration is repeated with a smaller smallest step to
  // judge whether it converges: no judging nor warning inside it.
  bool probing = false;
};

// The state an integration over one variable starts from: the values of the
// set's variables (the guesses of its solves) and the entry's step, so that
// a repeated integration takes the same steps.
struct IntegrationStart {
  std::vector<double> values;
  double fraction = 0.0, h = 0.0;
};

IntegrationStart TakeIntegrationStart(BlockRec& set, const IntegralInfoRec& e) {
  IntegrationStart s;
  s.values.reserve(static_cast<size_t>(set.NVars()));
  for (int i = 1; i <= set.NVars(); ++i) s.values.push_back(set.Var(i).Value);
  s.fraction = e.Fraction;
  s.h = e.H;
  return s;
}

void PutIntegrationStart(BlockRec& set, IntegralInfoRec& e, const IntegrationStart& s) {
  for (int i = 1; i <= set.NVars() && static_cast<size_t>(i) <= s.values.size(); ++i)
    set.Var(i).Value = s.values[static_cast<size_t>(i - 1)];
  e.Fraction = s.fraction;
  e.H = s.h;
}

// The smallest step of the integration settings made smaller, and the
// warnings held back, while an integration is repeated to judge it; both are put
// back on every way out.
class ProbeScope {
 public:
  // fixedSteps: the steps of the integration are fixed (given, or a fixed
  // number of them), and are made smaller by divisor; else the smallest
  // step of the step control is.
  ProbeScope(Stepping& run, double divisor, bool fixedSteps = false)
      : run_(run),
        settings_(IntegralStepSettings()),
        probing_(run.probing),
        failedBlock_(FailedBlockNo),
        givenStepDivisor_(g_givenStepDivisor) {
    if (fixedSteps) {
      if (settings_.IntegralFixedStep > 0) IntegralStepSettings().IntegralFixedStep = settings_.IntegralFixedStep / divisor;
      g_givenStepDivisor = givenStepDivisor_ * divisor;
    } else {
      IntegralStepSettings().IntegralMinStep = SmallestStep(settings_) / divisor;
      IntegralStepSettings().IntegralMaxStep = LargestStep(settings_);
    }
    run.probing = true;
  }
  ~ProbeScope() {
    IntegralStepSettings() = settings_;
    g_givenStepDivisor = givenStepDivisor_;
    run_.probing = probing_;
    // A repeat's block that could not be solved says nothing of the values
    // the integration leaves (its error is cleared): it greys nothing. An
    // error that stands keeps its block.
    if (ErrorState <= 0) FailedBlockNo = failedBlock_;
  }
  ProbeScope(const ProbeScope&) = delete;
  ProbeScope& operator=(const ProbeScope&) = delete;

 private:
  Stepping& run_;
  IntegralStepSettingsRec settings_;
  bool probing_;
  int32_t failedBlock_;
  double givenStepDivisor_;
  HeldWarnings held_;  // what the repeats warn of is not said of the result
};

// How much smaller the smallest step is made in each repeat of a judged
// integration: a converging trapezoid result moves 16 times less from the
// second repeat to the third than from the first to the second; a
// divergent one moves as much or more.
constexpr double kProbeDivisor = 4.0;
// The part of the first move that the second may reach before the
// integration is judged not to converge (converging: about 1/16).
constexpr double kNotConvergingShare = 0.3;
// How much the largest integrand met may grow from the first integration to
// the one with steps 16 times smaller and still be bounded: an integrand
// infinite at a point grows there as a power of the step (a pole of order
// one 16-fold), a smooth one hardly at all.
constexpr double kUnboundedGrowth = 4.0;
// The most steps an integration may have taken to be judged by repeating
// it: the repeats take about 20 times as many. An integration that took
// more (a stiff equation stepped at a smallest step made very small) keeps
// its result with the warning; its cost is not multiplied.
constexpr long kMostStepsJudged = 8000;
// The most steps kept at the smallest step for an integration to be judged
// by repeating it: the repeats take those stretches 4 and 16 times finer,
// so their cost grows with them. An integrand infinite at a point keeps a
// few tens of steps at the floor about it (some 20 for a pole, whatever
// the smallest step is). Many more are an integrand too steep, stiff or
// oscillating for the smallest step along much of its range, which the
// repeats cannot tell from a divergent one at a bounded cost: it keeps its
// result with the warning, which asks for smaller steps.
constexpr long kMostFloorStepsJudged = 256;

// The warnings of an integration, each kind said once: the solves of its
// steps raise the same warning at step after step, with other numbers in it
// (a condition number, a change, a value of the variable). The first of
// each kind is passed on to the host installed before; a warning that
// differs from it only in its numbers is not. Warnings of an integration
// nested in it pass through it as well. The host is put back on every way
// out.
// An integration is itself a result: every step counts, not only the last,
// and a kind said at an earlier step is not said again at the last. Its
// warnings are therefore given as warnings of the whole solve, which no
// later iteration of the step's equations (or of an equation that calls a
// subprogram holding it, whose result may be taken again without running
// it) can leave out.
class WarningsOncePerIntegration : public WarningHost {
 public:
  WarningsOncePerIntegration() : outer_(&Warnings()) { InstallWarningHost(this); }
  ~WarningsOncePerIntegration() override { InstallWarningHost(outer_); }
  WarningsOncePerIntegration(const WarningsOncePerIntegration&) = delete;
  WarningsOncePerIntegration& operator=(const WarningsOncePerIntegration&) = delete;
  void AddWarning(const std::string& text) override {
    if (!said_.insert(Kind(text)).second) return;
    const WarningOfTheWholeSolve once;
    outer_->AddWarning(text);
  }

  // The text with each number in it (not the digits of a name such as y1)
  // written as '#'.
  static std::string Kind(const std::string& text) {
    std::string kind;
    kind.reserve(text.size());
    auto digit = [&](size_t i) { return i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); };
    auto inName = [&](size_t i) {
      return i > 0 && (std::isalnum(static_cast<unsigned char>(text[i - 1])) || text[i - 1] == '_');
    };
    for (size_t i = 0; i < text.size();) {
      if (!digit(i) || inName(i)) {
        kind += text[i++];
        continue;
      }
      while (digit(i) || (text[i] == '.' && digit(i + 1))) ++i;
      if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        if (digit(j)) {
          i = j;
          while (digit(i)) ++i;
        }
      }
      kind += '#';
    }
    return kind;
  }

 private:
  WarningHost* outer_;
  std::set<std::string> said_;
};

// The integrations under way, whatever set steps them (a subprogram called
// at a step of Main's integration steps its own), and how many have been
// started. Only an integration that is neither stepped inside another nor
// steps another inside it is judged by repeating it: the integrand of an
// outer integration holds the inner one's step errors, which change with
// every repeat and do not shrink as its own step is made smaller, and an
// inner integration would be repeated at every step of the outer one.
struct IntegrationNesting {
  int depth = 0;
  long started = 0;
};
IntegrationNesting g_nesting;

class IntegrationUnderWay {
 public:
  IntegrationUnderWay() : startedBefore_(g_nesting.started++) { ++g_nesting.depth; }
  ~IntegrationUnderWay() { --g_nesting.depth; }
  IntegrationUnderWay(const IntegrationUnderWay&) = delete;
  IntegrationUnderWay& operator=(const IntegrationUnderWay&) = delete;
  // Neither inside another integration nor holding one so far.
  bool Alone() const { return g_nesting.depth == 1 && g_nesting.started == startedBefore_ + 1; }

 private:
  long startedBefore_;
};

void IntegrateVariable(Stepping& run, int d);
void JudgeStepsAtFloor(Stepping& run, int d, const IntegrationStart& start, bool fixedSteps);

// The part of an integral that the estimated error of its fixed steps may
// reach before the integration is repeated with smaller steps to judge it.
constexpr double kFixedErrorShare = 0.01;

// Whether an integration of fixed steps may be far from its integrals: the
// error its steps' second differences estimate is a good part of one of
// them (a trapezoid step across an infinite integrand).
bool FixedStepsSuspect(BlockRec& set, const IntegralInfoRec& e, const StepControlNotes& notes) {
  if (notes.fixedError.empty()) return false;
  bool suspect = false;
  size_t i = 0;
  ForEachRecord(set, [&](IntegralRec& r, EquationRec&) {
    if (r.TableBased || r.VarNo != e.VarNo) return;
    if (i < notes.fixedError.size() && notes.fixedError[i] > kFixedErrorShare * std::fabs(r.Sum)) suspect = true;
    ++i;
  });
  return suspect;
}

// Whether the steps kept at the smallest step missed the tolerance by so
// much that the integrals over the variable may miss it.
bool FloorMissesBeyondTolerance(BlockRec& set, const IntegralInfoRec& e, const StepControlNotes& notes) {
  if (!notes.floorMissed) return false;
  // The changes of the steps kept at the floor, added up, against each
  // integral's value: well below the tolerance, the result still meets it.
  // The margin is for the growth of errors along a differential equation,
  // which carries an error of one step into every later one.
  const double tolerance = kFloorMissMargin * ReduceAbove(IntegralStepSettings());
  bool beyond = false;
  size_t i = 0;
  ForEachRecord(set, [&](IntegralRec& r, EquationRec&) {
    if (r.TableBased || r.VarNo != e.VarNo) return;
    if (i < notes.missed.size() && notes.missed[i] > tolerance * std::fabs(r.Sum)) beyond = true;
    ++i;
  });
  return beyond;
}

// Steps at the smallest step whose error stayed above the tolerance: one
// warning per integration variable and solution, naming the range of the
// variable where they were kept.
void WarnOfStepsAtFloor(BlockRec& set, const IntegralInfoRec& e, StepControlNotes& notes) {
  if (notes.floorWarned || JacobianDepth != 0) return;
  notes.floorWarned = true;
  const VariableRec& v = set.Var(e.VarNo);
  AddMessageWarning(kMsgStepsKeptAtFloor, {v.Name, FormatNumber(notes.floorMissFrom, v.DisplayF),
                                           FormatNumber(notes.floorMissTo, v.DisplayF)});
}

// At the lower limit an integral is known (its start), and so is a
// variable that an equation gives alone on its left side from it
// (y = 1 + Integral(dy, t, 0, 10)), whatever the integrand. Where the first
// solve there failed from the guesses (a guess of 1 for a variable that
// starts at 0 can make every Newton step of a stiff system look worse), the
// set's values go back to the guesses with each such variable at the value
// its equation's right side had (the last evaluation, at the lower limit):
// true when there was one to set. guesses: the set's values, variable v at
// v - 1.
bool StartFromValuesAtLowerLimit(BlockRec& set, int varNo, const std::vector<double>& guesses) {
  std::vector<std::pair<int, double>> known;
  ForEachRecord(set, [&](IntegralRec& r, EquationRec& eqn) {
    if (r.TableBased || r.VarNo != varNo) return;
    const auto& pol = eqn.PolArray;
    if (pol.size() < 3 || pol[0] != tok::Var) return;
    const int v = pol[1];
    if (v < 1 || v > set.NVars() || v == varNo || !std::isfinite(eqn.RightSide)) return;
    // v written once, as the left side (its value is what that side was).
    int uses = 0;
    for (size_t i = 0; i + 1 < pol.size(); ++i) {
      const int32_t t = pol[i];
      if (t > 0 || !tok::HasArgWord(t)) continue;
      if (t == tok::Var && pol[i + 1] == v) ++uses;
      ++i;
    }
    if (uses == 1 && eqn.LeftSide == set.Var(v).Value) known.emplace_back(v, eqn.RightSide);
  });
  if (known.empty()) return false;
  for (int v = 1; v <= set.NVars() && static_cast<size_t>(v) <= guesses.size(); ++v) {
    if (v != varNo) set.Var(v).Value = guesses[static_cast<size_t>(v - 1)];
  }
  for (const auto& [v, value] : known) set.Var(v).Value = value;
  return true;
}

// The equations of a step that could not be solved: the error says why,
// this says where the integration got to (the value of the variable at the
// step and its limits).
void WarnOfStepNotSolved(BlockRec& set, const IntegralInfoRec& e) {
  if (JacobianDepth != 0 || e.VarNo < 1 || e.VarNo > set.NVars()) return;
  const VariableRec& v = set.Var(e.VarNo);
  // An integrand that cannot be evaluated at a limit (infinite there, or a
  // logarithm of 0): the advice of the error about variable limits does not
  // apply to an integration variable.
  const bool evaluation = ErrorState == kMsgDivZero || ErrorState == kMsgNegativeBasePower ||
                          ErrorState == kMsgLogOfNonPositive || ErrorState == kMsgSqrtOfNegative ||
                          ErrorState == kMsgDivZeroOperand || ErrorState == kMsgLogOfNonPositiveOperand ||
                          ErrorState == kMsgSqrtOfNegativeOperand;
  if (evaluation && (e.X == e.Lower || e.X == e.Upper)) {
    AddMessageWarning(kMsgIntegrandAtLimit, {v.Name, FormatNumber(e.X, v.DisplayF), ""});
    return;
  }
  AddMessageWarning(kMsgIntegrationStepNotSolved,
                    {v.Name, FormatNumber(e.X, v.DisplayF), FormatNumber(e.Upper, v.DisplayF)});
}

}  // namespace

void SolveBlocksWithIntegrals(const BlockRangeSolve& solve) {
  BlockRec& set = CurrentBlock();
  const int n = set.NEqnIntegralVars;
  const IntegralStepSettingsRec& steps = IntegralStepSettings();
  // 1. Entries back to their start.
  for (int k = 1; k <= n; ++k) {
    IntegralInfoRec& e = Entry(set, k);
    e.FirstBlock = kNoBlock;
    e.LastBlock = 0;
    if (e.VarNo >= 1 && e.VarNo <= set.NVars()) set.Var(e.VarNo).Value = e.Lower;
    e.Rows = 0;
    e.TablePrepared = false;
    e.TableFailed = false;
    e.Repeat = false;
    e.Halved = false;
  }
  // 2. Blocks whose equations refer to an integration variable.
  for (auto& up : set.Equations) {
    if (!up || up->Skip) continue;
    const auto& pol = up->PolArray;
    for (size_t i = 0; i + 1 < pol.size(); ++i) {
      const int32_t t = pol[i];
      if (t > 0 || !tok::HasArgWord(t)) continue;
      const int v = pol[++i];
      if (t != tok::Var && t != tok::ImagVar) continue;
      const int k = IntegralVarIndex(set, v);
      if (k == 0) continue;
      IntegralInfoRec& e = Entry(set, k);
      e.FirstBlock = std::min(e.FirstBlock, up->Block);
      e.LastBlock = std::max(e.LastBlock, up->Block);
    }
  }
  // 3. Records and entries at the lower limit.
  ForEachRecord(set, [&](IntegralRec& r, EquationRec& eqn) {
    if (r.TableBased) return;
    r.Sum = r.PrevIntegrand = r.Step = r.SumBefore = 0.0;
    r.Steps = 0;
    r.Phase = 0;
    r.VaryCounter = 0;
    const int k = IntegralVarIndex(set, r.VarNo);
    if (k <= 0) return;
    IntegralInfoRec& e = Entry(set, k);
    VariableRec& var = set.Var(r.VarNo);
    e.Lower = var.Guess;
    e.X = e.Lower;
    e.Fraction = steps.IntegralFixedStep > 0 ? steps.IntegralFixedStep : SmallestStep(steps);
    var.Value = e.X;
    e.Upper = 2;
    e.H = 3;
    e.LastLower = e.LastUpper = kNotSet;
    e.FirstBlock = std::min(e.FirstBlock, eqn.Block);
    e.LastBlock = std::max(e.LastBlock, eqn.Block);
  });
  // 4. Overlap check; the variables shown in the Integral table are solved
  // at every step.
  CheckIntegralVariables(set);
  if (ErrorState > 0) return;
  CheckSharedLimits(set);
  if (ErrorState > 0) return;
  for (int k = 1; k <= n; ++k) {
    IntegralInfoRec& e = Entry(set, k);
    if (TableFor(set, e) == nullptr) continue;
    for (int16_t v : e.Columns)
      if (v >= 1 && v <= set.NVars() && set.Var(v).Extra > 0)
        e.LastBlock = std::max<int32_t>(e.LastBlock, set.Var(v).Extra);
  }
  // 5. Order of stepping.
  SortIntegralEntries(set);
  // 6. Each outermost integration in turn, then the blocks after them.
  Stepping run{set, solve, -1, {}};
  int next = -1;
  for (int k = 1; k <= n && ErrorState <= 0 && !AbortFlag; ++k) {
    IntegralInfoRec& e = Entry(set, k);
    if (e.FirstBlock == kNoBlock) continue;  // no equation of the set depends on it
    if (e.FirstBlock < next) continue;        // stepped inside an outer integration
    run.firstBlock = next;
    IntegrateVariable(run, k);
    next = e.LastBlock + 1;
  }
  if (ErrorState <= 0 && !AbortFlag && next <= set.Blocks) solve(next < 1 ? -1 : next, kNoBlock);
}

namespace {

void IntegrateVariable(Stepping& run, int d) {
  BlockRec& set = run.set;
  const int n = set.NEqnIntegralVars;
  if (d < 1 || d > n) return;
  const IntegralStepSettingsRec& steps = IntegralStepSettings();
  const int first = run.firstBlock;
  // The entry by position each time: nothing moves entries while stepping.
  auto E = [&]() -> IntegralInfoRec& { return Entry(set, d); };
  const int varNo = E().VarNo;
  if (varNo < 1 || varNo > set.NVars()) return;
  WarningsOncePerIntegration once;
  IntegrationUnderWay underWay;
  IntegrationStart start;
  if (!run.probing && JacobianDepth == 0) start = TakeIntegrationStart(set, E());
  ResetIntegralRecords(set, varNo);
  StepControlNotes& notes = run.notes[d - 1];
  notes = StepControlNotes{};
  E().Repeat = false;
  E().Halved = false;
  E().X = E().Lower;
  E().PrevX = E().X - Sign(E().Upper - E().Lower) * std::fabs(E().H) / 10;
  set.Var(varNo).Value = E().X;
  {
    // A solve that failed there is tried once more from the values the
    // integrals give (see StartFromValuesAtLowerLimit), as if it were the
    // first: error and failed block as they were before it.
    const SavedErrorState before;
    const int32_t failedBefore = FailedBlockNo;
    // (The start of a repeat, which is not kept above, is taken for it.)
    IntegrationStart repeatStart;
    if (run.probing && JacobianDepth == 0) repeatStart = TakeIntegrationStart(set, E());
    run.solve(first, E().LastBlock);
    if (ErrorState > 0 && !AbortFlag && JacobianDepth == 0 &&
        StartFromValuesAtLowerLimit(set, varNo, run.probing ? repeatStart.values : start.values)) {
      before.Restore();
      FailedBlockNo = failedBefore;
      ResetIntegralRecords(set, varNo);
      run.solve(first, E().LastBlock);
    }
  }
  if (ErrorState > 0 && !AbortFlag) WarnOfStepNotSolved(set, E());
  if (ErrorState > 0 || AbortFlag) return;

  double lastIncrement = 0.0;
  int standing = 0;  // passes in a row that did not move the variable
  long passes = 0;   // steps taken, redone ones included
  do {
    ++passes;
    CheckUserAbort();
    if (ErrorState > 0 || LongLoopMustStop()) break;
    IntegralInfoRec& e = E();
    set.Var(varNo).Value = e.X;
    if (d < n && Entry(set, d + 1).FirstBlock <= e.LastBlock) {
      IntegrateVariable(run, d + 1);
      if (ErrorState > 0 || AbortFlag) break;
      set.Var(varNo).Value = E().X;
    }
    run.solve(first, E().LastBlock);
    if (ErrorState > 0 && !AbortFlag) WarnOfStepNotSolved(set, E());
    if (ErrorState > 0 || AbortFlag) break;
    WriteIntegralTableRow(d, E().X);
    AdvanceIntegralTerms(set, E(), notes);
    if (ErrorState > 0) break;

    IntegralInfoRec& f = E();
    const double span = f.Upper - f.Lower;
    const double before = f.PrevX;
    f.PrevX = f.X;
    if (f.Auto) f.H = span * f.Fraction;
    f.H = span == 0 ? 0.0 : std::copysign(std::fabs(f.H), span);
    double x;
    if ((f.Auto || steps.IntegralRichardson) && f.Halved && std::fabs(f.X - f.Upper) > 0.01 * std::fabs(f.H)) {
      x = f.X - lastIncrement + f.H;  // the step is redone from the point before
    } else {
      x = f.PrevX + f.H;
    }
    // Never beyond the upper limit, and never just short of it: a point
    // within a hundredth of a step of the limit is the limit.
    if ((span > 0 && x > f.Upper) || (span < 0 && x < f.Upper) ||
        std::fabs(f.Upper - x) < 0.01 * std::fabs(f.H))
      x = f.Upper;
    lastIncrement = x - f.PrevX;
    f.X = x;
    // A step that no longer moves the variable (below the resolution of
    // its value) would never reach the upper limit.
    standing = x == f.PrevX && before == f.PrevX ? standing + 1 : 0;
    if (standing > 100 && std::fabs(f.PrevX - f.Upper) >= 0.01 * std::fabs(f.H)) {
      const VariableRec& v = set.Var(varNo);
      StoredMessageText = "The integration step of " + v.Name + " is too small to move it from " + v.Name + "=" +
                          FormatNumber(f.PrevX, v.DisplayF) + " towards its upper limit.";
      SetError(kMsgStoredText);
      break;
    }
  } while ((std::fabs(E().PrevX - E().Upper) >= 0.01 * std::fabs(E().H) || E().Repeat) && E().H != 0 &&
           ErrorState <= 0);
  if (ErrorState <= 0 || IntegrationKeepGoing) {
    set.Var(varNo).Value = E().PrevX;
    WriteIntegralTableRow(d, E().PrevX);
    TrimIntegralTable(set, E());
  }
  if (ErrorState > 0 || run.probing || JacobianDepth != 0) return;
  if (FixedStepsSuspect(set, E(), notes)) {
    // Fixed steps are the user's: they stand unless the integral is found
    // not to converge.
    if (underWay.Alone() && passes <= kMostStepsJudged) JudgeStepsAtFloor(run, d, start, true);
    return;
  }
  if (!FloorMissesBeyondTolerance(set, E(), notes)) return;
  if (underWay.Alone() && passes <= kMostStepsJudged && notes.floorSteps <= kMostFloorStepsJudged) {
    JudgeStepsAtFloor(run, d, start, false);
  } else {
    WarnOfStepsAtFloor(set, E(), notes);
  }
}

// The values of the integrals over a variable, in the set's order.
std::vector<double> IntegralSums(BlockRec& set, int varNo) {
  std::vector<double> sums;
  ForEachRecord(set, [&](IntegralRec& r, EquationRec&) {
    if (!r.TableBased && r.VarNo == varNo) sums.push_back(r.Sum);
  });
  return sums;
}

// Steps were kept at the smallest step with their error above the
// tolerance. The integration is repeated with the smallest step 4 and 16
// times smaller: where the results converge (the integrand is steep or
// stiff, but finite), the result of the user's settings stands with a
// warning; where they do not (the integrand is infinite or jumps within the
// range), the integral is refused, naming the value of the variable where
// its steps missed most. A last repeat with the user's settings gives back
// the values, rows and notes of the first integration.
void JudgeStepsAtFloor(Stepping& run, int d, const IntegrationStart& start, bool fixedSteps) {
  BlockRec& set = run.set;
  IntegralInfoRec& e = Entry(set, d);
  const int varNo = e.VarNo;
  const StepControlNotes first = run.notes[d - 1];
  std::vector<double> results[3], largest[3];
  results[0] = IntegralSums(set, varNo);
  largest[0] = first.largestIntegrand;
  double worstAt = fixedSteps ? first.fixedWorstAt : first.worstAt;
  bool judged = true;
  for (int k = 1; k <= 2 && judged; ++k) {
    PutIntegrationStart(set, Entry(set, d), start);
    const double divisor = k == 1 ? kProbeDivisor : kProbeDivisor * kProbeDivisor;
    // A fixed number of steps is the entry's step fraction.
    if (fixedSteps && Entry(set, d).Auto) Entry(set, d).Fraction = start.fraction / divisor;
    ProbeScope scope(run, divisor, fixedSteps);
    IntegrateVariable(run, d);
    if (AbortFlag) return;
    if (ErrorState > 0) {
      // The smaller steps could not be solved: no judgement either way.
      ClearError();
      judged = false;
      break;
    }
    results[k] = IntegralSums(set, varNo);
    largest[k] = run.notes[d - 1].largestIntegrand;
    if (fixedSteps) worstAt = run.notes[d - 1].fixedWorstAt;
    else if (run.notes[d - 1].floorMissed) worstAt = run.notes[d - 1].worstAt;
  }
  {
    PutIntegrationStart(set, Entry(set, d), start);
    ProbeScope scope(run, 1.0, fixedSteps);
    IntegrateVariable(run, d);
  }
  run.notes[d - 1] = first;
  if (ErrorState > 0 || AbortFlag) return;
  // An integral does not converge when its results move as much or more
  // with each smaller step and its integrand grows with them: an integrand
  // that stays bounded (a smooth one whose steps were too few for the
  // tolerance) converges, however slowly its results settle.
  bool diverges = false;
  // The equation of the first integral that does not converge: the refusal
  // names its line, whichever equation of the set was evaluated last.
  EquationRec* divergent = nullptr;
  std::vector<EquationRec*> holders;
  ForEachRecord(set, [&](IntegralRec& r, EquationRec& eq) {
    if (!r.TableBased && r.VarNo == varNo) holders.push_back(&eq);
  });
  if (judged && results[1].size() == results[0].size() && results[2].size() == results[0].size()) {
    const double tolerance = ReduceAbove(IntegralStepSettings());
    for (size_t i = 0; i < results[0].size(); ++i) {
      const double a = results[0][i], b = results[1][i], c = results[2][i];
      const double scale = std::max({std::fabs(a), std::fabs(b), std::fabs(c)});
      const double move1 = std::fabs(b - a), move2 = std::fabs(c - b);
      const bool grows = i < largest[0].size() && i < largest[2].size() &&
                         !(largest[2][i] <= kUnboundedGrowth * largest[0][i]);
      if (move2 > tolerance * scale && move2 > kNotConvergingShare * move1 && grows) {
        if (!diverges && i < holders.size()) divergent = holders[i];
        diverges = true;
      }
    }
  }
  const VariableRec& v = set.Var(varNo);
  if (diverges) {
    if (divergent != nullptr) {
      set.LastEqnHndl = divergent;
      CurrentEquation = divergent;
    }
    SetPlaceholder(1, v.Name);
    SetPlaceholder(2, FormatNumber(worstAt, v.DisplayF));
    SetError(kMsgIntegralDiverges);
    return;
  }
  if (!fixedSteps) WarnOfStepsAtFloor(set, Entry(set, d), run.notes[d - 1]);
}

}  // namespace

void IntegralStep(const std::vector<IntegralRec*>& terms, IntegralInfoRec& e, StepControlNotes& notes) {
  if (terms.empty()) return;
  const IntegralStepSettingsRec& s = IntegralStepSettings();
  const bool rich = s.IntegralRichardson;
  const double fixed = s.IntegralFixedStep;
  // Every integral over the variable takes the same steps: the last one
  // keeps the phase and counter of the step control for all of them, and
  // the control judges the error of each.
  IntegralRec& lead = *terms.back();
  const size_t n = terms.size();
  double areas[kMaxIntegralsJudged];
  std::vector<double> moreAreas;
  double* area = areas;
  if (n > kMaxIntegralsJudged) {
    moreAreas.resize(n);
    area = moreAreas.data();
  }
  const double stepBegin = e.X - lead.Step;
  if (notes.largestIntegrand.size() != n) notes.largestIntegrand.assign(n, 0.0);
  // Without a step control (a step given, or a fixed number of steps)
  // nothing judges the steps as they are taken: their error is estimated
  // for the judgement at the end.
  const bool uncontrolled = !rich && (!e.Auto || fixed > 0);
  if (uncontrolled && lead.Step != 0) {
    if (notes.fixedError.size() != n) {
      notes.fixedError.assign(n, 0.0);
      notes.twoBack.assign(n, 0.0);
    }
    for (size_t i = 0; i < n; ++i) {
      const IntegralRec& r = *terms[i];
      if (notes.fixedPoints >= 1) {
        const double term =
            std::fabs(r.Step) / 12 * std::fabs(r.Integrand - 2 * r.PrevIntegrand + notes.twoBack[i]);
        if (std::isfinite(term)) {
          notes.fixedError[i] += term;
          if (term > notes.fixedWorst) {
            notes.fixedWorst = term;
            notes.fixedWorstAt = stepBegin;
          }
        }
      }
      notes.twoBack[i] = r.PrevIntegrand;
    }
    ++notes.fixedPoints;
  }
  for (size_t i = 0; i < n; ++i) {
    IntegralRec& r = *terms[i];
    ++r.Steps;
    r.SavedX = e.X;
    area[i] = (r.PrevIntegrand + r.Integrand) * r.Step / 2;
    r.Sum += area[i];
    if (std::isfinite(r.Integrand))
      notes.largestIntegrand[i] = std::max(notes.largestIntegrand[i], std::fabs(r.Integrand));
  }
  e.Halved = false;
  bool decide;
  if (lead.Phase != 0 || fixed >= 0) {
    decide = true;
  } else {
    ++lead.VaryCounter;
    decide = lead.VaryCounter >= std::max(1, s.IntegralCutEveryNSteps) || rich;
    if (decide) lead.VaryCounter = 0;
  }
  if (!e.Auto || (fixed > 0 && !rich)) decide = false;
  // The step just taken is taken back, for every integral.
  auto undoAll = [&]() {
    for (size_t i = 0; i < n; ++i) {
      IntegralRec& r = *terms[i];
      r.SumBefore = r.Sum - area[i];
      r.FullArea = area[i];
      r.SavedX -= r.Step;
      r.Integrand = r.PrevIntegrand;
      --r.Steps;
      r.Sum -= area[i];
    }
    e.Halved = true;
  };
  if ((lead.AutoStep || rich) && (lead.Step != 0 || e.Repeat) && decide) {
    ++lead.Phase;
    switch (lead.Phase) {
      case 1:
        e.Fraction /= 2;
        if (!e.Auto) e.H /= 2;
        undoAll();
        e.Repeat = true;
        break;
      case 2:
        e.Halved = false;
        for (size_t i = 0; i < n; ++i) terms[i]->HalfAreas = area[i];
        break;
      case 3: {
        lead.Phase = 4;
        // The largest change of a step's area between the full step and its
        // halves, relative to the halves' area; and whether every change is
        // also small against its integral so far.
        double ratio = 0.0;
        bool measured = false;
        for (size_t i = 0; i < n; ++i) {
          IntegralRec& r = *terms[i];
          r.HalfAreas += area[i];
          r.Change = r.HalfAreas - r.FullArea;
          if (!(std::fabs(r.HalfAreas) > 1e-12)) continue;
          measured = true;
          ratio = std::max(ratio, std::fabs(r.Change / r.HalfAreas));
        }
        if (measured && e.Auto) {
          if (ratio < IncreaseBelow(s)) {
            e.Fraction = std::min(e.Fraction * 5, LargestStep(s));
          } else if (ratio <= ReduceAbove(s)) {
            e.Fraction *= 2;  // the full step stands
          } else {
            --lead.VaryCounter;
            if (e.Fraction < SmallestStep(s)) {
              // Kept at the smallest step although its error is above the
              // tolerance: what each integral misses is added up, to be
              // judged against the integral at the end.
              e.Fraction = SmallestStep(s);
              if (notes.missed.size() != n) notes.missed.assign(n, 0.0);
              for (size_t i = 0; i < n; ++i) notes.missed[i] += std::fabs(terms[i]->Change);
              if (ratio > notes.worstRatio) {
                notes.worstRatio = ratio;
                notes.worstAt = (stepBegin + e.X) / 2;
              }
              if (!notes.floorMissed) notes.floorMissFrom = stepBegin;
              notes.floorMissed = true;
              notes.floorMissTo = e.X;
              ++notes.floorSteps;
            } else {
              undoAll();
              lead.Phase = 1;
              e.Fraction /= 2;
            }
          }
        } else {
          e.Fraction *= 2;
          if (!e.Auto) e.H *= 2;
        }
        break;
      }
      default: break;
    }
  }
  for (size_t i = 0; i < n; ++i) {
    IntegralRec& r = *terms[i];
    r.Phase = lead.Phase;
    r.VaryCounter = lead.VaryCounter;
    if (rich && !r.AutoStep && r.Phase == 4) r.Sum = 4.0 / 3.0 * r.HalfAreas + r.SumBefore - 1.0 / 3.0 * r.FullArea;
  }
  if (lead.Phase > 3) {
    for (size_t i = 0; i < n; ++i) terms[i]->Phase = 0;
    e.Repeat = false;
  }
  for (size_t i = 0; i < n; ++i) {
    terms[i]->PrevIntegrand = terms[i]->Integrand;
    terms[i]->Evaluations = 0;
  }
}

double IntegralValue(IntegralRec& r, double x) {
  if (r.TableBased) return TableBasedValue(r);
  ++r.Evaluations;
  if (r.Steps == 0) {
    r.Step = 0;
    r.SavedX = 0;
    return r.Sum;
  }
  r.Step = x - r.SavedX;
  return r.Sum + (r.PrevIntegrand + r.Integrand) * r.Step / 2;
}

void AcceptTableIntegralRun(BlockRec& set) {
  ForEachRecord(set, [&](IntegralRec& r, EquationRec&) {
    if (!r.TableBased) return;
    if (r.Steps == 0) {
      r.Sum = 0.0;
    } else if (RectangleRuleFlag) {
      r.Sum += r.Step * r.Integrand;
    } else {
      r.Sum += (r.PrevIntegrand + r.Integrand) * r.Step / 2;
    }
    r.PrevIntegrand = r.Integrand;
    ++r.Steps;
    double x = 0.0;
    r.SavedX = TableCellOfRun(r.VarNo, ActiveRun().TableRunNumber, x) ? x : kNotSet;
  });
}

bool SetHasTableIntegrals(const BlockRec& set) {
  for (const auto& e : set.Equations) {
    if (!e) continue;
    for (const IntegralRec& r : e->Integrals)
      if (r.TableBased) return true;
  }
  return false;
}

IntegralRowHook IntegralRowWritten = nullptr;

namespace {
void AnnounceRow(const BlockRec& set, const IntegralInfoRec& e, int row, double firstValue) {
  if (IntegralRowWritten == nullptr || AbortFlag || e.Columns.empty()) return;
  (void)set;
  IntegralRowWritten(row, firstValue, e.Columns[0]);
}
}  // namespace

void WriteIntegralTableRow(int d, double x) {
  if (JacobianDepth != 0) return;
  BlockRec& set = CurrentBlock();
  if (d < 1 || d > set.NEqnIntegralVars) return;
  IntegralInfoRec& e = Entry(set, d);
  IntegralTableService* t = TableFor(set, e);
  if (t == nullptr || !e.TablePrepared) return;
  const std::string& name = set.Name;
  const int nc = e.NColumns();
  if (static_cast<int>(e.LastValues.size()) != nc) e.LastValues.assign(static_cast<size_t>(nc), kNotSet);
  const double s = Sign(e.Upper - e.Lower);
  double p;
  if (x == e.Lower) {
    // The start of an integration (again, for a nested one).
    p = e.Lower;
    for (int c = 0; c < nc; ++c) {
      const double v = ColumnValue(set, e, c);
      t->SetCell(name, 1, c + 1, v);
      e.LastValues[static_cast<size_t>(c)] = v;
    }
    if (e.EveryStep) e.Rows = 0;
    else AnnounceRow(set, e, 1, e.LastValues.empty() ? kNotSet : e.LastValues[0]);
  } else {
    p = e.LastValues[0];
  }
  if (e.EveryStep) {
    bool newRow = false;
    if ((x - e.PrevX) * s > 0 || e.Rows == 0) {
      if (!EnsureRows(set, e, *t, e.Rows + 1)) return;
      ++e.Rows;
      newRow = true;
    }
    for (int c = 0; c < nc; ++c) {
      const double v = ColumnValue(set, e, c);
      t->SetCell(name, e.Rows, c + 1, v);
      e.LastValues[static_cast<size_t>(c)] = v;
    }
    if (newRow) AnnounceRow(set, e, e.Rows, e.LastValues.empty() ? kNotSet : e.LastValues[0]);
    return;
  }
  // One row per output interval, interpolated linearly between the solved
  // points on either side of it.
  const double interval = e.Interval;
  auto rowOf = [&](double v) {
    return static_cast<long long>(std::trunc(std::fabs((v - e.Lower) / interval) + 1e-5)) + 1;
  };
  const long long ip = rowOf(p);
  long long ix = rowOf(x);
  auto atUpper = [&](double v) { return std::fabs(v - e.Upper) <= 1e-9 * std::max(1.0, std::fabs(e.Upper)); };
  if (atUpper(x) && !atUpper(p) && ix == ip) ++ix;  // the last, shorter interval
  if (ix > ip) {
    if (ix > 10'000'000 || !EnsureRows(set, e, *t, static_cast<int>(ix))) return;
    for (long long r = ip + 1; r <= ix; ++r) {
      double tr = e.Lower + s * static_cast<double>(r - 1) * interval;
      if ((s > 0 && tr > e.Upper) || (s < 0 && tr < e.Upper)) tr = e.Upper;
      e.Rows = static_cast<int>(std::max<long long>(e.Rows, r));
      double firstCell = kNotSet;
      for (int c = 0; c < nc; ++c) {
        const double v = ColumnValue(set, e, c);
        const double last = e.LastValues[static_cast<size_t>(c)];
        double cellValue = v;
        if (r > 1 && x != p && !IsNotSet(last)) cellValue = last + (v - last) * (tr - p) / (x - p);
        t->SetCell(name, static_cast<int>(r), c + 1, cellValue);
        if (c == 0) firstCell = cellValue;
      }
      AnnounceRow(set, e, static_cast<int>(r), firstCell);
    }
  }
  for (int c = 0; c < nc; ++c) e.LastValues[static_cast<size_t>(c)] = ColumnValue(set, e, c);
}

void InstallIntegralSolver() {
  AddTokenHook(tok::Integral, &IntegralToken);
  AddTokenHook(tok::TwoArg, &IntegralValueToken);
}

}  // namespace zor
