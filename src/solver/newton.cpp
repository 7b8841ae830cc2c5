#include "solver/newton.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>
#include <memory>
#include <utility>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/held_warnings.h"
#include "core/host.h"
#include "core/model.h"
#include "core/numformat.h"
#include "core/options.h"
#include "core/run_context.h"
#include "core/tokens.h"
#include "core/values.h"
#include "solver/blocking.h"
#include "solver/complexmode.h"
#include "solver/evaluator.h"
#include "solver/guesslimits.h"
#include "solver/integrals.h"
#include "solver/jacobian.h"
#include "solver/operand_text.h"
#include "solver/root_approach.h"
#include "solver/routines_eval.h"
#include "solver/single_unknown.h"
#include "solver/solver_state.h"
#include "solver/sparse_lu.h"

namespace zor {

namespace {

// Working state of one SolveBlocks: sized once per solution, reused by every
// block and every iteration.
struct NewtonContext {
  SparseStructure* s = nullptr;
  int first = 0, last = 0;       // rows of the block being solved
  std::vector<double> step;      // residuals / Newton step / actual changes
  std::vector<double> startVal;  // values before the last update (halving)
  std::vector<double> fullChange;
  std::vector<double> probe;     // the step a further iteration would take
  std::vector<double> held;      // values before a confirming step
  std::vector<double> weight;    // what each variable may keep, fixed while confirming
  std::vector<double> resolution;  // the change of each variable no equation resolves
  // The rounding of each row's residual as its evaluation carries it where
  // that is far above its sides' (0 elsewhere), when worked out for the
  // point being confirmed (roundingKnown).
  std::vector<double> rowRounding;
  // The scale (LHS) of each row's residual at the block's current point:
  // the yardstick the residuals of a step from that point are also
  // measured against (StepHalving).
  std::vector<double> rowScale;
  // And each row's residual there.
  std::vector<double> rowResidual;
  bool roundingKnown = false;
  bool clamped = false;
  // The last iteration whose update had to be shortened because the block
  // could not be evaluated at its end, and where that was ("T=233.8 K in
  // Volume(...)=0.01"): when the iteration runs out soon after, the edge
  // of the equations' range held its steps back.
  int shortenedIteration = 0;
  std::string shortenedAt;
  BlockLU lu;
};

NewtonContext g_ctx;
SolveCounters g_counters;
// Whether blocks that meet their tolerances are taken on to their roots
// (see PolishConfirmedPoint): not while an integration steps, which solves
// its blocks again at every step and whose own stepping error is far above
// what polishing gains.
bool g_polishBlocks = true;

std::string BlockLabel(int b) {
  BlockRec& set = CurrentBlock();
  std::string p = std::to_string(b);
  if (&set != &MainBlock()) p += " in " + set.Name;
  return p;
}

void SetInconsistent(int b) {
  CurrentBlock().LastEqnHndl = nullptr;
  SetPlaceholder(1, std::to_string(b));
  MessageHelpContext = 362;
  SetError(kMsgBlockSetInconsistency);
}

void ComputeBlockResiduals(bool store) {
  BlockRec& set = CurrentBlock();
  NewtonContext& c = g_ctx;
  set.MaxRes = 0.0;
  for (int i = c.first; i < c.last; ++i) {
    EquationRec* e = c.s->rowEqn[i];
    if (e == nullptr) {
      SetInconsistent(set.Block);
      return;
    }
    PrefetchRows(c.s->rowEqn.data(), i, c.last);
    e->Res = SafeResidual(*e);
    if (ErrorState > 0) return;
    if (std::fabs(e->RelRes) > std::fabs(set.MaxRes)) set.MaxRes = e->RelRes;
    if (store) {
      c.step[i - c.first] = e->Res;
      c.rowScale[i - c.first] = e->LHS;
      c.rowResidual[i - c.first] = e->Res;
    }
  }
}

double LargestForHalving(double last);

void UpdateBlockVariable(int i, int v, double remembered) {
  BlockRec& set = CurrentBlock();
  VariableRec& var = set.Var(v);
  bool moved = false;
  double x = var.Value;
  ClampToLimits(v, x, moved);
  var.Value = x;
  if (moved) g_ctx.clamped = true;
  double d = var.Value - remembered;
  g_ctx.step[i] = d;
  if (std::fabs(d) > set.MaxChange) {
    set.MaxChange = std::fabs(d);
    set.MaxChangeVarNo = v;
  }
}

// Backtracking after an update: while the largest residual grew (or a
// variable was held at a limit), the step is halved back towards the point
// before the update, up to 7 times. A point at which an equation cannot
// be evaluated (a property call outside its fluid's range or failing there,
// say: the point before the update evaluated) is a step too long, not the
// user's error, wherever the halving meets it: the step is halved on
// until the equations evaluate.
// The variable that the update in hand moved furthest, relative to its own
// size (its index in the block, -1 for none).
int FurthestMoved(int n) {
  const NewtonContext& c = g_ctx;
  int far = -1;
  double farthest = -1.0;
  for (int i = 0; i < n; ++i) {
    const double moved = std::fabs(c.fullChange[i]) / std::max(std::fabs(c.startVal[i]), 1e-300);
    if (c.s->colVar[c.first + i] > 0 && moved > farthest) {
      farthest = moved;
      far = i;
    }
  }
  return far;
}

// "T=233.8 K in Volume(Steam_IAPWS,T=T,P=P)=0.01": the end of the update
// at which the block could not be evaluated, by the variable the update
// moved furthest and the equation that failed there (where it fits).
std::string DescribeFailedUpdate(int n) {
  const BlockRec& set = CurrentBlock();
  const NewtonContext& c = g_ctx;
  std::string text;
  if (const int far = FurthestMoved(n); far >= 0) {
    const VariableRec& var = set.Var(c.s->colVar[c.first + far]);
    text = VariableDisplayName(var) + "=" + FormatNumber(c.startVal[far] + c.fullChange[far], var.DisplayF);
    if (!var.Units.empty()) text += " " + var.Units;
  }
  if (const EquationRec* e = set.LastEqnHndl) {
    std::string eq = e->PEqn;
    if (!eq.empty() && eq[0] == '~') eq.erase(0, 1);
    const std::string joined = text.empty() ? eq : text + " in " + eq;
    if (!eq.empty() && joined.size() <= static_cast<size_t>(kMaxPlaceholder)) text = joined;
  }
  return text.empty() ? std::string("at the end of an update") : text;
}

void StepHalving() {
  BlockRec& set = CurrentBlock();
  NewtonContext& c = g_ctx;
  const int n = c.last - c.first;
  set.LastMaxRes = std::fabs(set.MaxRes);
  ComputeBlockResiduals(false);
  int halvings = 1;
  // (An update that cannot be evaluated is shortened from any point.)
  if (set.LastMaxRes > StopCriteria().ResidTol || ErrorState > 0) {
    for (int i = 0; i < n; ++i) c.fullChange[i] = c.step[i];
    double factor = 1.0;
    // The block at the point factor of the way along the update; false
    // (the error set) when the block's structure is found broken.
    auto evaluateAt = [&](double f) {
      set.MaxChange = 0.0;
      set.MaxChangeVarNo = 0;
      for (int i = 0; i < n; ++i) {
        int v = c.s->colVar[c.first + i];
        if (v <= 0) {
          SetInconsistent(set.Block);
          return false;
        }
        VariableRec& var = set.Var(v);
        double remembered = var.Value;
        var.Value = c.startVal[i] + f * c.fullChange[i];
        UpdateBlockVariable(i, v, remembered);
      }
      c.clamped = false;
      ComputeBlockResiduals(false);
      return true;
    };
    // Halves the step while the block cannot be evaluated at its end.
    // False when that stays so (or the structure is broken): the error is
    // then the one to report.
    auto shortenUntilEvaluated = [&]() {
      if (ErrorState > 0 && ErrorState != kMsgCancelled && ErrorState != kMsgBlockSetInconsistency) {
        c.shortenedIteration = set.Iteration;
        c.shortenedAt = DescribeFailedUpdate(n);
      }
      for (int k = 0; k < 40 && ErrorState > 0 && ErrorState != kMsgCancelled && !AbortFlag; ++k) {
        ClearError();
        MessageHelpContext = 0;
        factor *= 0.5;
        if (!evaluateAt(factor)) return false;
      }
      return ErrorState <= 0;
    };
    // No step short of the point before the update evaluates: the variable
    // that moved furthest, relative to its own size, is named at the value
    // the update gave it.
    auto reportLeftRange = [&]() {
      if (ErrorState == kMsgBlockSetInconsistency) return;
      if (const int far = FurthestMoved(n); far >= 0)
        ReportTrialValueOutsideRange(set.Var(c.s->colVar[c.first + far]), c.startVal[far] + c.fullChange[far]);
    };
    if (ErrorState > 0 && !shortenUntilEvaluated()) {
      reportLeftRange();
      return;
    }
    // (Measured as LargestForHalving measures it: against the scales of
    // the point the step left where those of the new one shrank.)
    auto grew = [&]() {
      return std::fabs(set.MaxRes) > set.LastMaxRes && LargestForHalving(set.LastMaxRes) > set.LastMaxRes;
    };
    while ((grew() || c.clamped) && ErrorState <= 0 &&
           halvings < 8 && !AbortFlag) {
      CheckUserAbort();
      if (ErrorState > 0) break;
      factor *= 0.5;
      if (!evaluateAt(factor)) return;
      ++halvings;
      if (ErrorState > 0 && ErrorState != kMsgCancelled && !shortenUntilEvaluated()) {
        reportLeftRange();
        return;
      }
    }
  }
  if (ErrorState <= 0) {
    for (int i = c.first; i < c.last; ++i) {
      c.step[i - c.first] = c.s->rowEqn[i]->Res;
      c.rowScale[i - c.first] = c.s->rowEqn[i]->LHS;
      c.rowResidual[i - c.first] = c.s->rowEqn[i]->Res;
    }
  }
}

void SolveStep(int b) {
  NewtonContext& c = g_ctx;
  ++g_counters.factorizations;
  int before = c.lu.FullFactorizations();
  SolveLinearSystem(*c.s, c.lu, c.first, c.last, c.step.data(), b);
  g_counters.fullFactorizations += c.lu.FullFactorizations() - before;
}

void RandomRestart(int b) {
  BlockRec& set = CurrentBlock();
  NewtonContext& c = g_ctx;
  // The singular Jacobian that asked for the restarts: where the last
  // random point cannot even be evaluated, that refusal stands, not the
  // error of a point the user never chose.
  const SavedErrorState singular;
  std::vector<double> held;
  for (int i = c.first; i < c.last; ++i) held.push_back(c.s->colVar[i] > 0 ? set.Var(c.s->colVar[i]).Value : 0.0);
  bool lastUnevaluated = false;
  int successes = 0;
  for (int attempt = 1; attempt <= 11; ++attempt) {
    ErrorState = 0;
    MessageHelpContext = 0;
    for (int i = c.first; i < c.last; ++i) {
      int v = c.s->colVar[i];
      if (v <= 0) continue;
      VariableRec& var = set.Var(v);
      double remembered = var.Value;
      double R = RandomUniform();
      if (std::isfinite(var.Lower) && std::isfinite(var.Upper)) {
        var.Value = var.Lower + R * (var.Upper - var.Lower);
      } else {
        var.Value = ((R - 0.5) * 0.5 + 0.5) * var.Guess;
      }
      UpdateBlockVariable(i - c.first, v, remembered);
    }
    ComputeBlockResiduals(true);
    lastUnevaluated = ErrorState > 0;
    if (ErrorState <= 0) FillJacobian(*c.s, c.first, c.last);
    if (ErrorState <= 0) SolveStep(b);
    if (ErrorState > 0) {
      successes = 0;
    } else if (++successes == 2) {
      break;
    }
    if (AbortFlag) break;
  }
  if (lastUnevaluated && ErrorState > 0 && ErrorState != kMsgCancelled && ErrorState != kMsgBlockSetInconsistency &&
      !AbortFlag) {
    for (int i = c.first; i < c.last; ++i)
      if (c.s->colVar[i] > 0) set.Var(c.s->colVar[i]).Value = held[static_cast<size_t>(i - c.first)];
    ClearError();
    // (The point evaluated before: its Jacobian was factored.)
    ComputeBlockResiduals(true);
    if (ErrorState != kMsgCancelled) {
      ClearError();
      singular.Restore();
    }
  }
  if (ErrorState <= 0 && LastPivotMagnitude < 1e-20) {
    SetPlaceholder(1, std::to_string(b));
    SetPlaceholder(2, "");
    SetError(kMsgIllConditioned);
  }
}

// What one more Newton step from the current point would do: the step
// comes from the last factorisation and the residuals at the point, which
// StepHalving left in the step vector; for a nearly singular Jacobian a
// small residual says little about how far the point is from the
// solution, and this step says it.
struct NextStep {
  // The largest ratio over the block's variables of the change the step
  // makes to the change the variable may keep: the residual tolerance
  // relative to its own size, or the change tolerance.
  double ratio = 0.0;
  // The largest change, and the largest magnitude of the block's variables.
  double change = 0.0, scale = 0.0;
  // Whether some variable is resolved by the arithmetic less closely than
  // its tolerance: a change of more than the tolerance relative to its own
  // size (and than the change tolerance) moves no residual of the block
  // beyond one rounding.
  bool unresolved = false;
  // The largest ratio of the change to what the variable could keep where
  // the block's confirmation began: a measure of the step that, unlike
  // the ratio, shrinks as the steps do even where a variable shrinks
  // with them (a cube converging on a root near zero).
  double measure = 0.0;
};

// How a block's confirmations have gone so far: the measure of the
// step each took last, and of the step with which the last one handed
// its point back to the iteration.
struct ConfirmState {
  bool weighted = false;
  bool slow = false;  // the last steps shrank by less than half
  double last = HUGE_VAL;
  double returned = HUGE_VAL;
  // The point from which the last confirming step made the residuals
  // unmet, handing it back to the iteration.
  std::vector<double> handedBack;
};

// Evaluating an equation at points other than the solution (probes) while
// everything the evaluation touches outside the variables is kept: the
// equation's record, the error state, the warning left pending and the
// current block, all restored on every way out.
class EquationProbeScope {
 public:
  EquationProbeScope(EquationRec& e, BlockRec& b)
      : e_(e), res_(e.Res), rel_(e.RelRes), lhs_(e.LHS), left_(e.LeftSide), right_(e.RightSide),
        pending_(PendingWarningEquation), block_(&CurrentBlock()) {
    SetCurrentBlock(&b == &MainBlock() ? nullptr : &b);
  }
  ~EquationProbeScope() {
    e_.Res = res_;
    e_.RelRes = rel_;
    e_.LHS = lhs_;
    e_.LeftSide = left_;
    e_.RightSide = right_;
    SetCurrentBlock(block_ == &MainBlock() ? nullptr : block_);
    error_.Restore();
    PendingWarningEquation = pending_;
  }
  EquationProbeScope(const EquationProbeScope&) = delete;
  EquationProbeScope& operator=(const EquationProbeScope&) = delete;

 private:
  EquationRec& e_;
  const double res_, rel_, lhs_, left_, right_;
  const SavedErrorState error_;
  EquationRec* const pending_;
  BlockRec* const block_;
};

// The rounding the equation's residual carries at the point, as its
// evaluation works it out (see ResidualRoundingBound): sides that are the
// small difference of large terms (1 + Sum, Sum near -1) cannot be met
// closer than the rounding of those terms. The equation is evaluated again
// at the point, its record and the error state kept; 0 when it fails.
// Only a bound far above the rounding of the sides counts (sides that are
// what is left of terms many times larger): elsewhere the bound, which
// adds up every rounding at its worst, is no closer than the sides' own
// and would stop the iteration short of what it reaches.
double EvaluationRounding(EquationRec& e) {
  const double sides = ResidualRounding(e, e.Res);
  const EquationProbeScope probing(e, CurrentBlock());
  ClearError();
  const double bound = ResidualRoundingBound(e);
  constexpr double kCancelled = 1e4;
  return ErrorState <= 0 && bound > kCancelled * sides ? bound : 0.0;
}

// What moving the variables of row i of the block to their neighbouring
// doubles moves its residual by (by the last Jacobian).
double SpacingOfRow(int i) {
  NewtonContext& c = g_ctx;
  const BlockRec& set = CurrentBlock();
  double spacing = 0.0;
  for (int p = c.s->ptr[i]; p < c.s->ptr[i + 1]; ++p) {
    const int v = c.s->colVar[c.s->col[p]];
    if (v <= 0 || v > set.NVars()) continue;
    const double x = std::fabs(set.Var(v).Value);
    spacing += std::fabs(c.s->val[p]) * (std::nextafter(x, HUGE_VAL) - x);
  }
  return spacing;
}

// The largest residual of the block at the point in hand, as StepHalving
// compares it with the largest at the point the step left (last): each
// relative to its equation's scale. A scale that moves with the point (the
// first term of an equation whose right side is 0, or a right side that
// vanishes at the root) may shrink faster than the residual towards a root
// where it vanishes, and every step towards that root would look like
// growth. So a residual that grew beyond last against a scale that shrank
// to less than half of the one it had there (rowScale), while the residual
// itself fell (rowResidual), is measured against that one, unless it is within the rounding of its sides or within what
// moving its variables to their neighbouring doubles moves it: there neither
// scale tells growth from noise.
double LargestForHalving(double last) {
  NewtonContext& c = g_ctx;
  constexpr double kShrunk = 0.5;
  double largest = 0.0;
  for (int i = c.first; i < c.last; ++i) {
    EquationRec& e = *c.s->rowEqn[i];
    double rel = std::fabs(e.RelRes);
    const double before = c.rowScale[i - c.first];
    if (rel > last && std::fabs(e.LHS) < kShrunk * std::fabs(before)) {
      const double against = std::fabs(RelativeResidual(e.Res, before));
      const double res = std::fabs(e.Res);
      if (against < rel && res < std::fabs(c.rowResidual[i - c.first]) &&
          res > kRoundingsOfAResidual * std::max(ResidualRounding(e, e.Res), SpacingOfRow(i)))
        rel = against;
    }
    largest = std::max(largest, rel);
  }
  return largest;
}

// How the steps of the block in hand approached its root: one record of
// the largest change of each step of its iteration, of its confirmations
// and of the second iteration that goes on from where a first one stopped.
RootApproach g_blockApproach;

// For each variable of the block, the change that moves none of the
// block's residuals by more than one rounding of its equation (by the
// Jacobian of the last iteration): how closely the arithmetic can resolve
// the variable. A variable whose size the equations see only faintly (a
// small term of a large equation) is resolved to no more than that.
// With evaluated, the rounding of each equation is also what its
// evaluation carries (ResidualRoundingBound: the terms whose small
// difference its sides may be), at the cost of one more evaluation of each.
void ColumnResolution(bool evaluated) {
  NewtonContext& c = g_ctx;
  const int n = c.last - c.first;
  std::fill(c.resolution.begin(), c.resolution.begin() + n, HUGE_VAL);
  c.roundingKnown = evaluated;
  for (int i = c.first; i < c.last; ++i) {
    EquationRec* e = c.s->rowEqn[i];
    if (e == nullptr) continue;
    double rounding = ResidualRounding(*e, e->Res);
    if (evaluated) {
      const double carried = EvaluationRounding(*e);
      c.rowRounding[i - c.first] = carried;
      rounding = std::max(rounding, carried);
    }
    for (int p = c.s->ptr[i]; p < c.s->ptr[i + 1]; ++p) {
      const double slope = std::fabs(c.s->val[p]);
      const int col = c.s->col[p] - c.first;
      if (slope > 0.0 && col >= 0 && col < n) c.resolution[col] = std::min(c.resolution[col], rounding / slope);
    }
  }
  for (int i = 0; i < n; ++i) {
    if (!std::isfinite(c.resolution[i])) c.resolution[i] = 0.0;
  }
  // A row whose residual is lost in the rounding of its large terms leaves
  // the variables uncertain by what the block's equations together make of
  // that rounding (the Jacobian's inverse applied to it), however well
  // another row resolves each of them alone: nearly dependent rows enlarge
  // it many times. Those rows ask for no step (NextNewtonStep), so the
  // variables are resolved no closer than that: beyond the tolerances the
  // solution is said to be resolved less closely than asked.
  if (evaluated && c.lu.HasPattern() && c.lu.Size() == n) {
    std::vector<double> carried(n, 0.0), spread(n);
    for (int i = 0; i < n; ++i) {
      if (!(c.rowRounding[i] > 0.0)) continue;
      std::fill(spread.begin(), spread.end(), 0.0);
      spread[i] = c.rowRounding[i];
      c.lu.Solve(spread.data(), spread.data());
      for (int k = 0; k < n; ++k) carried[k] += std::fabs(spread[k]);
    }
    for (int k = 0; k < n; ++k) {
      if (std::isfinite(carried[k])) c.resolution[k] = std::max(c.resolution[k], carried[k]);
    }
  }
}

// What a variable may keep of a step: the tolerance relative to its own
// size, or a change that is both within the change tolerance and no more
// than a few roundings of its equations make (a root at zero, resolved as
// far as the arithmetic goes). A small variable whose steps the equations
// still resolve is followed down to its own size, however far below the
// change tolerance that is. Steps that shrink only slowly towards a
// multiple root at zero never get within a tolerance relative to the
// variable: there, once the variable is itself within the change
// tolerance of zero, that tolerance is the limit, as it is for the
// iteration's own stop. Such steps carry the variable a good part of the
// way to zero each time; a step that is a small part of the variable, or
// one away from zero, is a step towards a root of its own (a simple root
// that slow early steps from a far guess approached), which Newton steps
// reach quickly from there: the variable is followed to its own size.
double WhatAVariableMayKeep(const StopCriteriaRec& stop, int i, double value, bool slow, double towardsZero) {
  double keep = std::max(stop.ResidTol * value,
                         std::min(stop.VarChangeTol, kRoundingsOfAResidual * g_ctx.resolution[i]));
  constexpr double kPartOfTheWay = 0.1;
  if (slow && value <= stop.VarChangeTol && towardsZero >= kPartOfTheWay * value) {
    keep = std::max(keep, stop.VarChangeTol);
  }
  return std::max(keep, DBL_MIN);
}

NextStep NextNewtonStep(const StopCriteriaRec& stop, bool slow) {
  NewtonContext& c = g_ctx;
  const int n = c.last - c.first;
  NextStep next;
  if (!c.lu.HasPattern() || c.lu.Size() != n) return next;
  BlockRec& set = CurrentBlock();
  // A residual within the rounding its evaluation carries asks for no
  // step: what it would ask for is the rounding's.
  for (int i = 0; i < n; ++i) {
    const bool rounding = c.roundingKnown && std::fabs(c.step[i]) <= kRoundingsOfAResidual * c.rowRounding[i];
    c.probe[i] = rounding ? 0.0 : c.step[i];
  }
  c.lu.Solve(c.probe.data(), c.probe.data());
  for (int i = 0; i < n; ++i) {
    const int v = c.s->colVar[c.first + i];
    if (v <= 0) continue;
    const double change = std::fabs(c.probe[i]);
    const double x = set.Var(v).Value;
    const double value = std::fabs(x);
    // The part of the step (taken as x - probe) that goes towards zero.
    const double towardsZero = x > 0.0 ? c.probe[i] : -c.probe[i];
    const double keep = WhatAVariableMayKeep(stop, i, value, slow, towardsZero);
    if (c.resolution[i] > std::max(stop.ResidTol * value, stop.VarChangeTol)) next.unresolved = true;
    next.ratio = std::max(next.ratio, change / keep);
    next.measure = std::max(next.measure, change / c.weight[i]);
    next.change = std::max(next.change, change);
    next.scale = std::max(next.scale, value);
  }
  return next;
}

// Whether every residual of the block is within the rounding of the sides
// it is the difference of, or within what moving its variables to their
// neighbouring doubles moves it (by the last Jacobian): a step worked out
// from such residuals is the rounding's, and no step brings the point
// closer. (dy - 1E6*(1 - y) with y next to 1 moves by 1E6 times the
// spacing of the doubles at 1, whatever dy is.)
bool ResidualsAtRounding() {
  NewtonContext& c = g_ctx;
  for (int i = c.first; i < c.last; ++i) {
    const EquationRec* e = c.s->rowEqn[i];
    if (e == nullptr) return false;
    const double res = std::fabs(e->Res);
    if (res <= kRoundingsOfAResidual * ResidualRounding(*e, e->Res)) continue;
    if (!(res <= SpacingOfRow(i))) return false;
  }
  return true;
}

// In complex mode, whether every residual of the block is within the
// rounding its evaluation carries (worked out once at the point, with the
// rows' roundings kept for the next step). Real blocks keep their own
// judgement, which their sides' rounding serves.
bool ResidualsWithinEvaluationRounding() {
  NewtonContext& c = g_ctx;
  if (!CurrentBlock().doComplex) return false;
  if (!c.roundingKnown) ColumnResolution(true);
  for (int i = c.first; i < c.last; ++i) {
    const EquationRec* e = c.s->rowEqn[i];
    if (e == nullptr || !(std::fabs(e->Res) <= c.rowRounding[i - c.first])) return false;
  }
  return true;
}

// Whether the block's residuals meet the residual tolerance. A tolerance
// of zero asks for the residuals the arithmetic leaves: each within the
// rounding of the sides it is the difference of.
// Whether a variable of the block stands at one of its limits (within the
// solver's step of it).
bool BlockVariableHeldAtLimit() {
  NewtonContext& c = g_ctx;
  BlockRec& set = CurrentBlock();
  for (int i = c.first; i < c.last; ++i) {
    const int v = c.s->colVar[i];
    if (v <= 0 || v > set.NVars()) continue;
    const VariableRec& var = set.Var(v);
    if (HeldAtLimit(var.Value, var.Lower) || HeldAtLimit(var.Value, var.Upper)) return true;
  }
  return false;
}

bool BlockResidualsMet(const StopCriteriaRec& stop) {
  const double largest = std::fabs(CurrentBlock().MaxRes);
  if (largest < stop.ResidTol) return true;
  return stop.ResidTol <= 0.0 && ResidualsAtRounding();
}

// Whether the step in hand (the probe) moves no variable of the block by
// more than a few units in its last place, or than the change that moves
// none of the block's residuals beyond their rounding: a point no step
// brings closer.
bool StepWithinRounding() {
  NewtonContext& c = g_ctx;
  BlockRec& set = CurrentBlock();
  constexpr double kUlps = 4.0;
  for (int i = 0; i < c.last - c.first; ++i) {
    const int v = c.s->colVar[c.first + i];
    if (v <= 0) continue;
    const double limit = std::max(kUlps * DBL_EPSILON * std::fabs(set.Var(v).Value), c.resolution[i]);
    if (std::fabs(c.probe[i]) > limit) return false;
  }
  return true;
}

// Moves the block's variables by the probe step, keeping where they were.
void ApplyProbeStep() {
  NewtonContext& c = g_ctx;
  BlockRec& set = CurrentBlock();
  const int n = c.last - c.first;
  for (int i = 0; i < n; ++i) {
    const int v = c.s->colVar[c.first + i];
    if (v <= 0) continue;
    VariableRec& var = set.Var(v);
    const double remembered = var.Value;
    c.held[i] = remembered;
    var.Value -= c.probe[i];
    UpdateBlockVariable(i, v, remembered);
  }
}

// Puts the block's variables back where ApplyProbeStep found them, with
// their residuals.
void UndoProbeStep() {
  NewtonContext& c = g_ctx;
  BlockRec& set = CurrentBlock();
  const int n = c.last - c.first;
  for (int i = 0; i < n; ++i) {
    const int v = c.s->colVar[c.first + i];
    if (v > 0) set.Var(v).Value = c.held[i];
  }
  ComputeBlockResiduals(true);
}

// Takes the step in hand (the probe) from the block's point and evaluates
// the block there. A step that leaves the equations' domain, or one that
// makes the largest residual grow where it was not down to its rounding,
// is taken back (the point and its residuals as before): false then.
bool TakeProbeStep() {
  BlockRec& set = CurrentBlock();
  const double before = std::fabs(set.MaxRes);
  ApplyProbeStep();
  const SavedErrorState saved;
  ComputeBlockResiduals(true);
  if (ErrorState <= 0 && (std::fabs(set.MaxRes) <= before || ResidualsAtRounding())) return true;
  saved.Restore();
  UndoProbeStep();
  return false;
}

// Resolved: a solution, but one the arithmetic resolves less closely
// than the tolerance says (a variable whose step is still beyond its own
// tolerance where the residuals are down to their rounding, or steps that
// shrank only slowly, as they do at a root where the Jacobian is singular).
// NotConverged: the steps stopped shrinking while the residuals are still
// above their rounding, with a variable's step beyond its own tolerance.
enum class Confirmation { Confirmed, Resolved, Continue, IllConditioned, NotConverged };

// A point that meets the block's tolerances is taken on to the root as
// closely as doubles resolve it: a later block that takes a small
// difference of this block's variables would otherwise carry a
// tolerance-sized error into its own values, many times enlarged. The
// steps come from the factorisation in hand (one evaluation of the block
// each) for as long as each shrinks to less than half the one before and
// some variable still moves by more than its rounding. Steps that stop
// shrinking well above the rounding hand the point back to the iteration
// for a fresh Jacobian, as long as each such return finds the step smaller;
// otherwise the point stands with the verdict it had.
// The step in hand shrinks the residuals (at a regular root, to their
// rounding at once); one that does not, or fails to evaluate, is taken back.
Confirmation PolishConfirmedPoint(NextStep next, ConfirmState& state, Confirmation verdict) {
  if (!g_polishBlocks) return verdict;
  const StopCriteriaRec& stop = StopCriteria();
  constexpr int kMaxSteps = 8;
  constexpr double kFarAboveRounding = 1e-3;  // of the step the tolerance allows
  double previous = HUGE_VAL;
  for (int k = 0; k < kMaxSteps && !StepWithinRounding(); ++k) {
    if (!(next.measure < 0.5 * previous)) {
      constexpr double kProgress = 0.9;
      // (Steps that shrank slowly all along, towards a multiple root, are
      // as close as they get.)
      if (verdict == Confirmation::Confirmed && next.ratio > kFarAboveRounding &&
          next.measure < kProgress * state.returned && !ResidualsAtRounding()) {
        state.returned = next.measure;
        return Confirmation::Continue;
      }
      break;
    }
    previous = next.measure;
    if (!TakeProbeStep()) break;
    // Met or at their rounding (what a zero tolerance asks for too): one pass.
    if (!(std::fabs(CurrentBlock().MaxRes) < stop.ResidTol) && !ResidualsAtRounding()) return Confirmation::Continue;
    next = NextNewtonStep(stop, state.slow);
  }
  return verdict;
}

// The residuals of the block are met at the current point. The point is a
// solution when one more Newton step would move no variable by more than
// the residual tolerance relative to its own size (or, for a variable at
// or near zero, by more than both the change tolerance and what the
// rounding of its equations makes): a small variable beside large ones is
// as much the solution's as they are. One that the arithmetic resolves
// less closely than its tolerance (its term is below the rounding of its
// equations) is solved with the warning that the block is ill-conditioned.
// Steps that shrink only by a factor q each (a double root, a cube
// converging towards zero) leave the point about step / (1 - q) from the
// solution, and that is what must be within the tolerance. Otherwise the
// steps are taken with the factorisation in hand (a Jacobian taken again
// at such a point may be no better: its difference steps shrink with the
// variables) for as long as each at least halves the one before. Where
// they stop doing so, the point goes
// back to the iteration, whose fresh Jacobian converges where this one no
// longer does, for as long as each such return finds the step smaller
// than the last: steps that keep shrinking are progress, however slow.
// Where no step brings the point closer any more, the point is as close
// as the arithmetic gets when its residuals are down to their rounding:
// a solution when the step left is within the tolerance relative to the
// block's largest variable (a variable small beside the others is then
// resolved as far as doubles allow), else the block is ill-conditioned;
// with residuals above their rounding, the iteration has not converged.
// A step that makes the residuals unmet again hands the point back to the
// iteration; one that leaves the equations' domain is taken back and the
// point judged as it stands.
Confirmation ConfirmConvergedPoint(const StopCriteriaRec& stop, ConfirmState& state) {
  NewtonContext& c = g_ctx;
  BlockRec& set = CurrentBlock();
  const int n = c.last - c.first;
  // The resolution of each variable, from the last iteration's Jacobian,
  // which the steps taken here leave as it is.
  ColumnResolution(false);
  if (!state.weighted) {
    for (int i = 0; i < n; ++i) {
      const int v = c.s->colVar[c.first + i];
      const double value = v > 0 ? std::fabs(set.Var(v).Value) : 0.0;
      c.weight[i] = WhatAVariableMayKeep(stop, i, value, false, 0.0);
    }
    state.weighted = true;
  }
  constexpr int kMaxSteps = 40;
  double previous = HUGE_VAL;
  auto stalled = [&](NextStep next) {
    constexpr double kProgress = 0.9;
    if (next.measure < kProgress * state.returned) {
      // Steps down to a few units in the last place of the block's largest
      // variable, with residuals within the rounding their evaluation
      // carries: the steps are that rounding's noise (a complex root on an
      // axis, whose sides are near zero and show none of the terms' size),
      // and a fresh Jacobian only wanders with it. The point is judged here.
      constexpr double kNoiseUlps = 16.0;
      if (next.change <= kNoiseUlps * DBL_EPSILON * next.scale && ResidualsWithinEvaluationRounding()) {
        const NextStep judged = NextNewtonStep(stop, state.slow);
        if (!(judged.ratio > 1.0)) {
          return judged.unresolved || g_blockApproach.Multiple() ? Confirmation::Resolved : Confirmation::Confirmed;
        }
      }
      state.returned = next.measure;
      return Confirmation::Continue;
    }
    // Steps that stop short of the tolerances with residuals above the
    // rounding of their sides (which would end the iteration unconverged):
    // the equations' roundings are worked out from their evaluation too. A
    // variable that the rounding of large terms hides is resolved no closer
    // than that, and a residual within that rounding asks for no step.
    // (Residuals already at their sides' rounding are judged as they are,
    // without the cost of evaluating the block again.)
    if (next.ratio > 1.0 && !c.roundingKnown && !ResidualsAtRounding()) {
      ColumnResolution(true);
      next = NextNewtonStep(stop, state.slow);
    }
    if (!(next.ratio > 1.0)) {
      return state.slow || next.unresolved ? Confirmation::Resolved : Confirmation::Confirmed;
    }
    const bool blockMet = !(next.change > stop.ResidTol * next.scale && next.change > stop.VarChangeTol);
    if (!ResidualsAtRounding()) return Confirmation::NotConverged;
    return blockMet ? Confirmation::Resolved : Confirmation::IllConditioned;
  };
  for (int k = 0;; ++k) {
    const NextStep next = NextNewtonStep(stop, state.slow);
    g_blockApproach.Step(next.change, next.scale);
    const double shrink = state.last > 0.0 && state.last < HUGE_VAL ? next.measure / state.last : 0.0;
    state.last = next.measure;
    state.slow = shrink > 0.5 && shrink < 1.0;
    if (!(next.ratio > 1.0) && (shrink >= 1.0 || next.ratio <= 1.0 - shrink)) {
      return PolishConfirmedPoint(next, state,
                                  state.slow || next.unresolved ? Confirmation::Resolved : Confirmation::Confirmed);
    }
    if (k == kMaxSteps || next.measure > 0.5 * previous) return stalled(next);
    previous = next.measure;
    ApplyProbeStep();
    const SavedErrorState saved;
    ComputeBlockResiduals(true);
    if (ErrorState > 0) {
      saved.Restore();
      UndoProbeStep();
      if (ErrorState > 0) return Confirmation::Continue;
      return stalled(NextNewtonStep(stop, state.slow));
    }
    if (!BlockResidualsMet(stop)) {
      // The iteration brought the block back to the very point it was
      // handed back from: a step from there unmeets the residuals, and the
      // iteration's own steps return to it (a variable whose step is below
      // the spacing of its doubles, beside one that follows it: the step
      // from the point asks for a part of a unit in the last place). No
      // step leaves it: it is judged as it stands.
      bool returnedTo = static_cast<int>(state.handedBack.size()) == n;
      for (int i = 0; i < n && returnedTo; ++i) returnedTo = c.held[i] == state.handedBack[i];
      if (!returnedTo) {
        state.handedBack.assign(c.held.begin(), c.held.begin() + n);
        return Confirmation::Continue;
      }
      UndoProbeStep();
      if (ErrorState > 0) return Confirmation::Continue;
      return stalled(NextNewtonStep(stop, state.slow));
    }
  }
}

// Whether evaluating the equation changes nothing but its own record: its
// code is arithmetic and elementary functions of constants and variables,
// with no property, table or routine call and no function that may keep a
// value or leave a warning.
bool EvaluationLeavesOnlyItsRecord(const EquationRec& e) {
  if (!e.PropFuncs.empty()) return false;
  const auto& pol = e.PolArray;
  for (size_t i = 0; i < pol.size(); ++i) {
    const int32_t t = pol[i];
    if (t <= 0) {
      if (t != tok::Const && t != tok::Var && t != 0) return false;
      if (tok::HasArgWord(t)) ++i;
      continue;
    }
    switch (t) {
      case tok::Plus: case tok::Minus: case tok::Equal: case tok::Times: case tok::Divide:
      case tok::Negate: case tok::Power:
      case tok::Exp: case tok::Log10: case tok::Ln: case tok::Sin: case tok::Cos: case tok::Tan:
      case tok::Sqrt: case tok::Abs: case tok::ArcSin: case tok::ArcCos: case tok::ArcTan:
      case tok::Sinh: case tok::Cosh: case tok::Tanh:
        break;
      default:
        return false;
    }
  }
  return true;
}

// What the last evaluation at the solution left in the block's equation
// records, held while the verdict's probes overwrite it.
struct HeldRecord {
  double res, relRes, lhs, leftSide, rightSide;
};
std::vector<HeldRecord> g_heldRecords;

void HoldBlockRecords() {
  NewtonContext& c = g_ctx;
  g_heldRecords.resize(static_cast<size_t>(c.last - c.first));
  for (int i = c.first; i < c.last; ++i) {
    const EquationRec* e = c.s->rowEqn[i];
    if (e == nullptr) continue;
    g_heldRecords[i - c.first] = {e->Res, e->RelRes, e->LHS, e->LeftSide, e->RightSide};
  }
}

// The block's residuals are those of the solution again once the probes
// are done, as an evaluation of the block at it leaves them. Equations
// whose evaluation touches nothing but their own record get it back as it
// was, counted as evaluated once more; the others and the block's last
// equation (whose evaluation leaves the state an evaluation of the block
// leaves) are evaluated at the solution again, and all of them after a
// probe that left a warning or in complex mode.
void RestoreBlockRecords(double maxRes, int errorBefore) {
  NewtonContext& c = g_ctx;
  BlockRec& set = CurrentBlock();
  if (ErrorState != errorBefore || set.doComplex || g_heldRecords.size() != static_cast<size_t>(c.last - c.first)) {
    ComputeBlockResiduals(true);
    set.MaxRes = maxRes;
    return;
  }
  for (int i = c.first; i < c.last && ErrorState <= 0; ++i) {
    EquationRec* e = c.s->rowEqn[i];
    if (e == nullptr) continue;
    if (i + 1 == c.last || !EvaluationLeavesOnlyItsRecord(*e)) {
      e->Res = SafeResidual(*e);
    } else {
      const HeldRecord& h = g_heldRecords[i - c.first];
      e->Res = h.res;
      e->RelRes = h.relRes;
      e->LHS = h.lhs;
      e->LeftSide = h.leftSide;
      e->RightSide = h.rightSide;
      ++e->CountUse;
      if (!set.isExternal) e->IterationNo = e->CountUse;
    }
    c.step[i - c.first] = e->Res;
  }
  set.MaxRes = maxRes;
}

// A block of several equations whose Jacobian is singular at the point it
// converged to has no solution of its own: the point is whichever one of a
// curve of solutions the iteration met (two equations that say the same
// thing in different forms). The Jacobian is taken again at the point, by
// central differences, and factored with the same pivot test as during the
// iteration; a singular one is refused as the iteration refuses it. Where
// the differences cannot be taken (every probe of a variable leaves the
// equations' domain) the iteration's verdict stands.
void JudgeJacobianAtSolution(int b) {
  NewtonContext& c = g_ctx;
  const int n = c.last - c.first;
  if (n < 2) return;
  const double maxRes = CurrentBlock().MaxRes;
  const int errorBefore = ErrorState;
  HoldBlockRecords();
  if (!FillCentralJacobian(*c.s, c.first, c.last)) {
    if (ErrorState <= 0) RestoreBlockRecords(maxRes, errorBefore);
    return;
  }
  for (int i = 0; i < n; ++i) c.probe[i] = c.step[i];
  c.lu.Reset(*c.s, c.first, c.last);
  // Near a curve of solutions the Jacobian's pivot shrinks with the
  // distance from it, which the residuals measure: a pivot within ten
  // times the largest relative residual is that distance, not a property
  // of the equations.
  constexpr double kResidualPivots = 10.0;
  c.lu.SetResidualFloor(std::min(kResidualPivots * std::fabs(CurrentBlock().MaxRes), BlockLU::kRoundedCancellation));
  SolveLinearSystem(*c.s, c.lu, c.first, c.last, c.probe.data(), b);
  c.lu.SetResidualFloor(0.0);
  if (ErrorState > 0) return;
  RestoreBlockRecords(maxRes, errorBefore);
}

// A block refused as singular (error 19) is judged once more on a Jacobian
// known to the last few bits of its coefficients (FillWideStepJacobian). The
// iteration's differences carry rounding enough to hide a pivot of an
// ill-conditioned but regular matrix (nearly parallel lines, a Hilbert
// matrix), and nothing in them tells such a pivot from the rounding that
// dependent rows leave. On the closer matrix dependent rows leave a pivot
// within a few roundings of its terms, while a regular one keeps a pivot
// far above them: such a block is refused as ill-conditioned, with its
// condition number, not as inconsistent. A matrix that cannot be had so
// closely (a residual of higher degree in some variable) leaves the
// refusal as it is.
void JudgeRefusedBlock(int b) {
  NewtonContext& c = g_ctx;
  BlockRec& set = CurrentBlock();
  if (c.last - c.first < 2 || c.s == nullptr) return;
  const SavedErrorState refusal;
  const int help = MessageHelpContext;
  EquationRec* const blamed = set.LastEqnHndl;
  SparseStructure& s = *c.s;
  const auto from = s.val.begin() + s.ptr[c.first], to = s.val.begin() + s.ptr[c.last];
  const std::vector<double> heldVal(from, to);
  const bool withRounding = s.rounding.size() >= static_cast<size_t>(s.ptr[c.last]);
  const std::vector<double> heldRounding =
      withRounding ? std::vector<double>(s.rounding.begin() + s.ptr[c.first], s.rounding.begin() + s.ptr[c.last])
                   : std::vector<double>();
  ClearError();
  bool regular = FillWideStepJacobian(s, c.first, c.last);
  double condition = 0.0;
  if (regular) {
    // The condition is that of the rows relative to their sides, as the
    // residual tolerance judges them: a row whose terms a large constant
    // swamps is resolved no better than that constant's rounding allows.
    for (int i = c.first; i < c.last; ++i) {
      EquationRec* e = s.rowEqn[i];
      if (e == nullptr) continue;
      const SavedErrorState before;
      SafeResidual(*e);
      const bool evaluated = ErrorState <= 0;
      before.Restore();
      const double side = std::max(std::fabs(e->LeftSide), std::fabs(e->RightSide));
      if (!evaluated || !(side > 0.0) || !std::isfinite(side)) continue;
      for (int p = s.ptr[i]; p < s.ptr[i + 1]; ++p) s.val[p] /= side;
    }
    BlockLU lu;
    lu.Reset(s, c.first, c.last);
    lu.SetExactEntries(true);
    int badRow = -1;
    regular = lu.Factor(s, badRow);
    if (regular) condition = lu.ConditionEstimate(s);
    // A condition number past the reciprocal of the rounding says the
    // rounding of the entries alone could make the matrix singular: rows
    // that are dependent but written with decimals no double holds
    // exactly factor with every pivot above its own terms' rounding, and
    // such a matrix tells nothing of regularity.
    if (regular && !(condition > 0.0 && condition * DBL_EPSILON < 1.0)) regular = false;
  }
  std::copy(heldVal.begin(), heldVal.end(), s.val.begin() + s.ptr[c.first]);
  if (withRounding) std::copy(heldRounding.begin(), heldRounding.end(), s.rounding.begin() + s.ptr[c.first]);
  // The probes left their residuals in the equations: those of the point
  // are what the failure shows.
  for (int i = c.first; i < c.last; ++i) {
    if (s.rowEqn[i] == nullptr) continue;
    const SavedErrorState before;
    s.rowEqn[i]->Res = SafeResidual(*s.rowEqn[i]);
    before.Restore();
  }
  if (!regular || AbortFlag) {
    refusal.Restore();
    MessageHelpContext = help;
    set.LastEqnHndl = blamed;
    return;
  }
  ClearError();
  MessageHelpContext = help;
  set.LastEqnHndl = blamed;
  SetPlaceholder(1, BlockLabel(b));
  SetPlaceholder(2, condition > 0.0 && std::isfinite(condition) ? FormatNumberText(condition) : "");
  SetError(kMsgIllConditioned);
}

// Whether x is finite and within the variable's limits.
bool Admissible(const VariableRec& var, double x) {
  return std::isfinite(x) && x >= var.Lower && x <= var.Upper;
}

// Where a complex unknown (the real part re followed by the imaginary part im)
// stands alone on one side of the equation's code: 1 the left side, 2 the
// right side, 0 neither or referred to elsewhere.
int ExplicitComplexSide(const EquationRec& e, int re, int im) {
  const auto& pol = e.PolArray;
  const size_t n = pol.size();
  if (n < 6 || pol.back() != tok::Equal) return 0;
  size_t at = n;
  int refs = 0;
  for (size_t i = 0; i < n; ++i) {
    const int32_t t = pol[i];
    if (t > 0 || !tok::HasArgWord(t)) continue;
    if (i + 1 >= n) return 0;
    const int32_t v = pol[++i];
    if ((t != tok::Var && t != tok::ImagVar) || (v != re && v != im)) continue;
    ++refs;
    if (t == tok::Var && v == re && i + 2 < n && pol[i + 1] == tok::ImagVar && pol[i + 2] == im) at = i - 1;
  }
  if (refs != 2) return 0;
  if (at == 0) return 1;
  if (at == n - 5) return 2;
  return 0;
}

// Whether the block of two rows is, in complex mode, the two parts of one
// equation (e1, e2) in the two parts of one variable (re the real part, im
// the imaginary part): one complex equation in one complex unknown.
bool OneComplexUnknown(EquationRec*& e1, EquationRec*& e2, int& re, int& im) {
  BlockRec& set = CurrentBlock();
  NewtonContext& c = g_ctx;
  if (!set.doComplex || c.last - c.first != 2) return false;
  e1 = c.s->rowEqn[c.first];
  e2 = c.s->rowEqn[c.first + 1];
  re = c.s->colVar[c.first];
  im = c.s->colVar[c.first + 1];
  if (e1 == nullptr || e2 == nullptr || re < 1 || re > set.NVars() || im < 1 || im > set.NVars() ||
      e1->EType == e2->EType || e1->PolArray != e2->PolArray || e1->ConArray != e2->ConArray ||
      e1->StrArray != e2->StrArray)
    return false;
  if (set.Var(re).EType == RealImagType::imagPart) std::swap(re, im);
  const VariableRec& a = set.Var(re);
  const VariableRec& b = set.Var(im);
  return a.PVarNo == im && b.PVarNo == re && a.EType != RealImagType::imagPart &&
         b.EType == RealImagType::imagPart && !a.isStringVar && !b.isStringVar;
}

// One complex equation in one complex unknown whose Newton iteration did
// not converge, solved again from the block's start by complex secant
// steps (the slope through the last two points), as one real equation in
// one unknown is: at a double root, where the Jacobian vanishes with the
// residual, difference steps of a fixed size no longer resolve the slope,
// while the secant's shrink with the steps. A step that makes the residual
// larger is halved back. The point is a solution when the residuals are met
// and the next step, enlarged as steadily shrinking steps are (a multiple
// root), is within the tolerances. multiple: the steps approached the root
// steadily, as they do a multiple root. The values are put back when it
// does not converge.
bool SolveComplexUnknownBySecant(Complex start, bool& multiple) {
  BlockRec& set = CurrentBlock();
  const StopCriteriaRec& stop = StopCriteria();
  EquationRec* e1 = nullptr;
  EquationRec* e2 = nullptr;
  int re = 0, im = 0;
  if (!OneComplexUnknown(e1, e2, re, im)) return false;
  VariableRec& a = set.Var(re);
  VariableRec& b = set.Var(im);
  const Complex held{a.Value, b.Value};
  double relRes = 0.0;
  auto residual = [&](Complex z, Complex& f) {
    bool moved = false;
    ClampToLimits(re, z.re, moved);
    ClampToLimits(im, z.im, moved);
    a.Value = z.re;
    b.Value = z.im;
    const double r1 = SafeResidual(*e1);
    const double r2 = ErrorState <= 0 ? SafeResidual(*e2) : 0.0;
    if (ErrorState > 0) return false;
    e1->Res = r1;
    e2->Res = r2;
    relRes = std::max(std::fabs(e1->RelRes), std::fabs(e2->RelRes));
    f = e1->EType == RealImagType::imagPart ? Complex{r2, r1} : Complex{r1, r2};
    return true;
  };
  auto size = [](Complex z) { return std::hypot(z.re, z.im); };
  auto minus = [](Complex x, Complex y) { return Complex{x.re - y.re, x.im - y.im}; };
  const SavedErrorState saved;
  Complex z0 = start, f0;
  bool ok = residual(z0, f0);
  // The first step from a difference slope.
  const double h = 1e-5 * std::max(size(z0), 1.0);
  Complex z1{z0.re + h, z0.im}, f1;
  ok = ok && residual(z1, f1);
  RootApproach approach;
  double lastStep = 0.0;
  bool converged = false;
  for (int iter = 1; ok && iter <= stop.Iterations && !AbortFlag; ++iter) {
    const Complex df = minus(f1, f0);
    if (df.re == 0 && df.im == 0) break;
    const Complex step = ComplexMultiply(f1, ComplexDivide(minus(z1, z0), df));
    Complex z2 = minus(z1, step), f2;
    if (!residual(z2, f2)) break;
    for (int halvings = 0; size(f2) >= size(f1) && halvings < 20 && relRes > stop.ResidTol; ++halvings) {
      z2 = {z1.re + (z2.re - z1.re) / 2, z1.im + (z2.im - z1.im) / 2};
      if (!residual(z2, f2)) break;
    }
    if (ErrorState > 0) break;
    z0 = z1;
    f0 = f1;
    z1 = z2;
    f1 = f2;
    const double taken = size(minus(z1, z0));
    if (taken == 0.0) break;
    approach.Step(taken, size(z1));
    const Complex dfNow = minus(f1, f0);
    const double perResidual = size(dfNow) > 0 ? taken / size(dfNow) : 0.0;
    const double q = lastStep > 0.0 ? taken / lastStep : 0.0;
    lastStep = taken;
    if (!(relRes < stop.ResidTol) || perResidual == 0.0) continue;
    // The next step, and where steady shrinking leaves the unknown.
    const double next = size(f1) * perResidual;
    const double left = q > 0.5 && q < 1.0 ? next / (1.0 - q) : next;
    const double rounding = kRoundingsOfAResidual * std::max(ResidualRounding(*e1, e1->Res), ResidualRounding(*e2, e2->Res));
    double resolution = std::min(stop.VarChangeTol, rounding * perResidual);
    if (q > 0.5 && q < 1.0 && size(z1) <= stop.VarChangeTol) resolution = stop.VarChangeTol;
    if (iter > 1 && !(left > stop.ResidTol * size(z1) && left > resolution)) {
      approach.Step(next, size(z1));
      converged = true;
      break;
    }
  }
  if (converged && ErrorState <= 0) {
    saved.Restore();
    multiple = approach.Multiple();
    return true;
  }
  saved.Restore();
  a.Value = held.re;
  b.Value = held.im;
  return false;
}

// A block of one equation explicit in its unknown ("x = f(...)" with x
// nowhere else), or in complex mode the real and imaginary parts of one
// equation explicit in a complex unknown, is solved by the value of the
// other side: the unknown takes the evaluated value exactly, where Newton
// steps would stop anywhere within the tolerance. The residuals are
// evaluated once more to confirm it; when they are not exactly zero the
// values are put back and the block is left to the iteration. The block's
// residuals have just been evaluated at the current values.
bool SolveExplicitBlock() {
  BlockRec& set = CurrentBlock();
  NewtonContext& c = g_ctx;
  const int n = c.last - c.first;
  if (n != 1 && n != 2) return false;
  EquationRec* e1 = c.s->rowEqn[c.first];
  EquationRec* e2 = n == 2 ? c.s->rowEqn[c.first + 1] : nullptr;
  int re = c.s->colVar[c.first];
  int im = n == 2 ? c.s->colVar[c.first + 1] : 0;
  if (e1 == nullptr || re < 1 || re > set.NVars() || im < 0 || im > set.NVars()) return false;

  int side = 0;
  Complex x, own;
  if (n == 1) {
    const VariableRec& var = set.Var(re);
    // In complex mode only an equation of real parts with a real part unknown.
    if (var.isStringVar || (set.doComplex && (e1->EType == RealImagType::imagPart ||
                                              var.EType == RealImagType::imagPart)))
      return false;
    side = ExplicitSide(*e1, re);
    if (set.doComplex) {
      Complex left, right;
      if (!LastComplexSides(*e1, left, right)) side = 0;
      x.re = side == 1 ? right.re : left.re;
      own.re = side == 1 ? left.re : right.re;
    } else {
      x.re = side == 1 ? e1->RightSide : e1->LeftSide;
      own.re = side == 1 ? e1->LeftSide : e1->RightSide;
    }
  } else {
    if (!OneComplexUnknown(e1, e2, re, im)) return false;
    side = ExplicitComplexSide(*e1, re, im);
    Complex left, right;
    if (side != 0 && !LastComplexSides(*e1, left, right) && !LastComplexSides(*e2, left, right)) side = 0;
    x = side == 1 ? right : left;
    own = side == 1 ? left : right;
  }
  if (side == 0) return false;
  // The tokens show only that the unknown opens (or closes) its side: the
  // side must also have evaluated to the unknown's value, or "x^2 = 1" would
  // take 1 as its root wherever the iteration stood.
  if (own.re != set.Var(re).Value || (im > 0 && own.im != set.Var(im).Value)) return false;

  VariableRec& varRe = set.Var(re);
  const double heldRe = varRe.Value;
  const double heldIm = im > 0 ? set.Var(im).Value : 0.0;
  auto putBack = [&]() {
    varRe.Value = heldRe;
    if (im > 0) set.Var(im).Value = heldIm;
  };
  // The limits as the iteration would take them.
  CheckGuessLimits(re, false);
  if (im > 0 && ErrorState <= 0) CheckGuessLimits(im, false);
  if (ErrorState > 0) return false;
  if (!Admissible(varRe, x.re) || (im > 0 && !Admissible(set.Var(im), x.im))) {
    putBack();
    return false;
  }
  varRe.Value = x.re;
  if (im > 0) set.Var(im).Value = x.im;
  // The value is only a candidate (a property call whose first argument is
  // the unknown looks, in postfix form, like the unknown alone on its side):
  // an error in evaluating there is the candidate's, and the block goes to
  // the iteration from where it stood.
  const SavedErrorState before;
  const double r1 = SafeResidual(*e1);
  const double r2 = e2 != nullptr && ErrorState <= 0 ? SafeResidual(*e2) : 0.0;
  if (ErrorState <= 0 && r1 == 0.0 && r2 == 0.0) {
    e1->Res = r1;
    if (e2 != nullptr) e2->Res = r2;
    return true;
  }
  before.Restore();
  putBack();
  return false;
}

}  // namespace

const SolveCounters& LastSolveCounters() { return g_counters; }

void SolveBlock(int b) {
  BlockRec& set = CurrentBlock();
  NewtonContext& c = g_ctx;
  const StopCriteriaRec& stop = StopCriteria();
  FactoredBlockNo = b;
  BlockConverged = false;
  c.roundingKnown = false;
  set.Iteration = 0;
  set.Block = b;
  c.shortenedIteration = 0;
  c.shortenedAt.clear();
  const int n = c.last - c.first;
  c.lu.Reset(*c.s, c.first, c.last);
  ComputeBlockResiduals(true);
  if (ErrorState > 0) {
    // A property call that fails where the block starts, at its unknowns'
    // guesses, is named as the guesses' failure where it is theirs.
    std::vector<int> unknowns;
    bool atGuesses = true;
    for (int i = c.first; i < c.last && atGuesses; ++i) {
      const int v = c.s->colVar[i];
      if (v <= 0) continue;
      unknowns.push_back(v);
      atGuesses = set.Var(v).Value == set.Var(v).Guess;
    }
    if (atGuesses) ReportFailureAtGuesses(unknowns, [] { ComputeBlockResiduals(true); });
    return;
  }
  set.MaxChange = 0.0;
  set.MaxChangeVarNo = 0;
  if (n <= 2) {
    if (SolveExplicitBlock()) {
      set.Iteration = 1;
      set.MaxRes = 0.0;
      BlockConverged = true;
      SolutionConverged = true;
      return;
    }
    if (ErrorState > 0) return;
  }
  // Where a complex unknown on its own started, for a second way to its root.
  Complex complexStart{0, 0};
  bool oneComplexUnknown = false;
  {
    EquationRec* e1 = nullptr;
    EquationRec* e2 = nullptr;
    int re = 0, im = 0;
    oneComplexUnknown = OneComplexUnknown(e1, e2, re, im);
    if (oneComplexUnknown) complexStart = {set.Var(re).Value, set.Var(im).Value};
  }
  int restarts = 0;
  bool timeUp = false;
  bool illConditioned = false;
  // The smallest ratio of the smallest to the largest pivot of the block's
  // factorisations so far (0 after a singular one).
  double leastPivotRatio = 1.0;
  ConfirmState confirmed;
  bool resolvedLess = false;
  bool stuck = false;  // the steps stopped shrinking short of the solution
  double lastChange = HUGE_VAL, lastMaxRes = HUGE_VAL;  // of the iteration before
  while (true) {
    c.clamped = false;
    ++set.Iteration;
    ++g_counters.iterations;
    FillJacobian(*c.s, c.first, c.last);
    if (ErrorState <= 0) SolveStep(b);
    if (ErrorState <= 0) {
      const double ratio = c.lu.MaxPivot() > 0.0 ? c.lu.MinPivot() / c.lu.MaxPivot() : 0.0;
      leastPivotRatio = std::min(leastPivotRatio, ratio);
    } else {
      leastPivotRatio = 0.0;
    }
    if (ErrorState == kMsgBlockInconsistency && restarts < 2) {
      ++restarts;
      double t = restarts == 1 ? 1e-16 : 1e-6;
      if (StepThreshold < t) StepThreshold = t;
      ++set.Iteration;
      RandomRestart(b);
    }
    if (ErrorState <= 0) {
      set.MaxChange = 0.0;
      set.MaxChangeVarNo = 0;
      for (int i = 0; i < n; ++i) {
        int v = c.s->colVar[c.first + i];
        if (v <= 0) {
          SetInconsistent(b);
          break;
        }
        if (set.Iteration == 1) {
          CheckGuessLimits(v, false);
          if (ErrorState > 0) break;
        }
        VariableRec& var = set.Var(v);
        double remembered = var.Value;
        c.startVal[i] = remembered;
        var.Value = var.Value - c.step[i];
        UpdateBlockVariable(i, v, remembered);
      }
    }
    // The Newton step as worked out, before any halving shortens it.
    if (ErrorState <= 0 && set.MaxChangeVarNo > 0)
      g_blockApproach.Step(set.MaxChange, set.Var(set.MaxChangeVarNo).Value);
    if (ErrorState <= 0) StepHalving();
    if (ErrorState <= 0) {
      const bool residualsMet = BlockResidualsMet(stop);
      // Small changes end the iteration, except while both they and the
      // largest residual still shrink steadily: a root approached linearly
      // (a Jacobian whose differences a nearby limit or singularity blurs)
      // is reached by a few more steps, and is no point the iteration is
      // stuck at.
      constexpr double kSteady = 0.7;
      const bool steady = set.MaxChange < kSteady * lastChange && std::fabs(set.MaxRes) < kSteady * lastMaxRes;
      lastChange = set.MaxChange;
      lastMaxRes = std::fabs(set.MaxRes);
      BlockConverged = residualsMet || (set.MaxChange < stop.VarChangeTol && set.Iteration > 8 && !steady);
      if (residualsMet) {
        switch (ConfirmConvergedPoint(stop, confirmed)) {
          case Confirmation::Confirmed: resolvedLess = false; break;
          case Confirmation::Resolved: resolvedLess = true; break;
          case Confirmation::Continue: BlockConverged = false; break;
          case Confirmation::IllConditioned: BlockConverged = false; illConditioned = true; break;
          case Confirmation::NotConverged: BlockConverged = false; stuck = true; break;
        }
      }
    }
    if (illConditioned || stuck) break;
    timeUp = ElapsedCalculationSeconds() > stop.Time;
    if (AbortFlag || ErrorState > 0 || set.Iteration > stop.Iterations || BlockConverged ||
        timeUp) {
      break;
    }
  }
  bool bySecant = false;
  if (!BlockConverged && oneComplexUnknown && (illConditioned || stuck || set.Iteration > stop.Iterations) &&
      ErrorState <= 0 && !AbortFlag && !timeUp) {
    bool multiple = false;
    if (SolveComplexUnknownBySecant(complexStart, multiple)) {
      ComputeBlockResiduals(true);
      if (ErrorState <= 0) {
        BlockConverged = bySecant = true;
        illConditioned = stuck = false;
        resolvedLess = multiple;
        set.MaxChange = 0.0;
      }
    }
  }
  if (illConditioned && ErrorState <= 0) {
    SetPlaceholder(1, BlockLabel(b));
    const double condition = c.lu.ConditionEstimate(*c.s);
    SetPlaceholder(2, condition > 0.0 && std::isfinite(condition) ? FormatNumberText(condition) : "");
    SetError(kMsgIllConditioned);
  }
  // Only a block whose factorisations met a pivot far below the largest
  // one (or a singular one) can be singular at its solution: the others
  // are spared the second Jacobian.
  constexpr double kJudgeBelow = 1e-3;
  if (BlockConverged && !bySecant && ErrorState <= 0 && leastPivotRatio < kJudgeBelow) {
    JudgeJacobianAtSolution(b);
    if (ErrorState > 0) BlockConverged = false;
  }
  if (BlockConverged && ErrorState <= 0) {
    SolutionConverged = true;
    // Resolved less closely than the tolerances ask, or a multiple root
    // (the single-unknown solver warns alike). A block that stopped with
    // its residuals unmet and a variable held by its limit is at no root:
    // its slow approach says nothing of the condition.
    const bool heldShort = !BlockResidualsMet(stop) && BlockVariableHeldAtLimit();
    // A regular block so ill-conditioned that the rounding of its equations
    // alone may move its variables by more than the tolerance (nearly
    // parallel lines): its answer is as good as doubles give, and says so.
    // Only a block whose pivots spread far is asked.
    bool roundingMovesAnswer = false;
    if (!resolvedLess && !bySecant && leastPivotRatio < kJudgeBelow && c.lu.HasPattern()) {
      constexpr double kLeastResolution = 1e-6;
      roundingMovesAnswer =
          c.lu.ScaledConditionEstimate(*c.s) * DBL_EPSILON > std::max(stop.ResidTol, kLeastResolution);
    }
    if ((resolvedLess || g_blockApproach.Multiple() || roundingMovesAnswer) && !heldShort &&
        FormatInfo().ShowWarnings) {
      SetPlaceholder(1, BlockLabel(b));
      const double condition = c.lu.ConditionEstimate(*c.s);
      SetPlaceholder(2, condition > 0.0 && std::isfinite(condition) ? FormatNumberText(condition) : "");
      Warnings().AddWarning(LoadMessage(kMsgIllConditioned));
    }
    if (FormatInfo().ShowWarnings && set.MaxChange != 0.0 &&
        std::fabs(set.MaxChange) < 0.01 * stop.VarChangeTol &&
        std::fabs(set.MaxRes) > stop.ResidTol && !BlockResidualsMet(stop)) {
      if (set.MaxChangeVarNo > 0) {
        SetPlaceholder(1, VariableDisplayName(set.Var(set.MaxChangeVarNo)) + " (" +
                              FormatNumberText(set.MaxChange) + ")");
        SetPlaceholder(2, FormatNumberText(stop.VarChangeTol));
        Warnings().AddWarning(LoadMessage(kMsgSmallVariableChange));
      } else {
        SetPlaceholder(1, std::to_string(b));
        Warnings().AddWarning(LoadMessage(kMsgResidualUnaffected));
      }
    }
    return;
  }
  SolutionConverged = false;
  SolutionFailed = true;
  if (ErrorState == kMsgBlockInconsistency && !AbortFlag) JudgeRefusedBlock(b);
  if ((set.Iteration > stop.Iterations || stuck) && b >= 1 && ErrorState <= 0) {
    // Updates that still had to be shortened to keep the equations
    // evaluable in the last iterations: the edge of their range held the
    // steps back, and that is the cause to name.
    constexpr int kRecentIterations = 5;
    const bool heldByRange = c.shortenedIteration > 0 && set.Iteration - c.shortenedIteration < kRecentIterations;
    MessageHelpContext = 418;
    SetPlaceholder(1, BlockLabel(b));
    SetPlaceholder(2, heldByRange ? c.shortenedAt : LoadMessage(kMsgPossibleCauses));
    SetPlaceholder(3, std::to_string(stuck ? set.Iteration : stop.Iterations));
    SetPlaceholder(4, "Computational Flow");
    SetError(heldByRange ? kMsgStepsKeptLeavingRange : kMsgNoConvergenceInBlock);
  } else if (timeUp && ErrorState <= 0) {
    SetError(kMsgTimeExceeded);
  } else if (ErrorState <= 0 && !AbortFlag) {
    SetError(kMsgDiverged);
  }
  if (AbortFlag) CheckUserAbort();
}

namespace {

// A solver flag that a solve changes for its own time: its value before is
// back when the scope ends, however the solve ends.
class FlagRestoredOnExit {
 public:
  explicit FlagRestoredOnExit(bool& flag) : flag_(flag), held_(flag) {}
  ~FlagRestoredOnExit() { flag_ = held_; }
  FlagRestoredOnExit(const FlagRestoredOnExit&) = delete;
  FlagRestoredOnExit& operator=(const FlagRestoredOnExit&) = delete;

 private:
  bool& flag_;
  const bool held_;
};

}  // namespace

namespace {

// Whether the block's point, which its iteration took as converged with
// residuals still unmet, is one the verdict after the solution refuses: an
// equation whose residual is beyond the tolerance both relative to its
// scale and in itself (the verdict then names it constrained, or at the
// rounding floor of its arithmetic). A private subprogram's equations are
// not judged, nor is a tolerance of zero asked for more than rounding, nor
// the points of an integration's steps before its last.
bool ConvergedPointRefused() {
  NewtonContext& c = g_ctx;
  BlockRec& set = CurrentBlock();
  const StopCriteriaRec& stop = StopCriteria();
  if (!(stop.ResidTol > 0.0) || (set.isSubProgram && set.isPrivate) || !g_polishBlocks || BlockResidualsMet(stop))
    return false;
  for (int i = c.first; i < c.last; ++i) {
    const EquationRec* e = c.s->rowEqn[i];
    if (e != nullptr && !IsNotSet(e->Res) && std::fabs(e->RelRes) > stop.ResidTol &&
        std::fabs(e->Res) > stop.ResidTol / 1000)
      return true;
  }
  return false;
}

// A block that Newton's iteration leaves unsolved (out of iterations, steps
// that stopped shrinking, a Jacobian singular at every point it tried, or a
// point its verdict refuses) is searched again from its guesses, by steps
// that need no regular Jacobian and never let the residuals grow:
// Levenberg-Marquardt steps on the residuals scaled by the size of each
// equation's terms, held within the variables' limits. A
// point that meets the residuals goes back to the Newton iteration, whose
// confirmation and verdict judge it as they judge any other. A search
// that stalls (a minimum of the residuals that is not zero, a root beyond
// a limit) leaves the block as its iteration left it, refusal and all.
// Each step factors a dense matrix of the block's size, so the work grows
// with its cube: larger refused blocks keep their refusal at its old cost.
constexpr int kMostRescuedColumns = 50;
constexpr int kMostRescueIterations = 40;  // for each start
constexpr int kMostRescueStarts = 8;
// Evaluations of the block's equations for all starts, in multiples of
// the block's size (a Jacobian takes as many).
constexpr int kRescueEvaluationsPerColumn = 300;

// The search itself, from the block's current values; true where it met
// the residual tolerance.
bool SearchForRoot(int& budget) {
  NewtonContext& c = g_ctx;
  BlockRec& set = CurrentBlock();
  const StopCriteriaRec& stop = StopCriteria();
  const int n = c.last - c.first;
  std::vector<int> var(n);
  std::vector<double> x(n), lo(n), hi(n);
  for (int j = 0; j < n; ++j) {
    var[j] = c.s->colVar[c.first + j];
    if (var[j] <= 0 || var[j] > set.NVars() || set.Var(var[j]).isStringVar) return false;
    const VariableRec& v = set.Var(var[j]);
    lo[j] = v.Lower;
    hi[j] = v.Upper;
    bool moved = false;
    double value = v.Value;
    ClampToLimits(var[j], value, moved);
    x[j] = value;
  }
  std::vector<double> r(n), w(n, 1.0), jac(static_cast<size_t>(n) * n), a(static_cast<size_t>(n) * n), g(n),
      diag(n, 0.0), delta(n), trial(n), rt(n);
  int evaluations = 0;
  // Residuals at the point p (the block's values are left there); false
  // where the equations cannot be evaluated.
  auto evaluate = [&](const std::vector<double>& p, std::vector<double>& out) {
    for (int j = 0; j < n; ++j) set.Var(var[j]).Value = p[j];
    ++evaluations;
    ClearError();
    ComputeBlockResiduals(true);
    if (ErrorState > 0) {
      ClearError();
      return false;
    }
    for (int i = 0; i < n; ++i) {
      out[i] = c.step[i];
      if (!std::isfinite(out[i])) return false;
    }
    return true;
  };
  auto merit = [&](const std::vector<double>& res) {
    double f = 0.0;
    for (int i = 0; i < n; ++i) f += (w[i] * res[i]) * (w[i] * res[i]);
    return 0.5 * f;
  };
  if (!evaluate(x, r)) return false;
  bool weighted = false;
  int slow = 0;  // accepted steps in a row that gained next to nothing
  double f = HUGE_VAL;
  double lambda = 1e-3, grow = 2.0;
  struct Spent {
    int& budget;
    const int& evaluations;
    ~Spent() { budget -= evaluations; }
  } spent{budget, evaluations};
  for (int it = 0; it < kMostRescueIterations && evaluations < budget; ++it) {
    if (AbortFlag || ElapsedCalculationSeconds() > stop.Time) return false;
    // The Jacobian at x, whose residuals the block's records hold.
    FillJacobian(*c.s, c.first, c.last);
    evaluations += n;
    if (ErrorState > 0) {
      ClearError();
      return false;
    }
    std::fill(jac.begin(), jac.end(), 0.0);
    for (int i = c.first; i < c.last; ++i) {
      for (int p = c.s->ptr[i]; p < c.s->ptr[i + 1]; ++p) {
        const int j = c.s->col[p] - c.first;
        if (j >= 0 && j < n && std::isfinite(c.s->val[p])) jac[static_cast<size_t>(i - c.first) * n + j] = c.s->val[p];
      }
    }
    if (!weighted) {
      // Each row weighed by the size of the terms it balances at the
      // start, so that an equation multiplied through by a constant, or
      // written in other units, weighs as before.
      for (int i = 0; i < n; ++i) {
        double size = std::fabs(r[i]);
        for (int j = 0; j < n; ++j) size += std::fabs(jac[static_cast<size_t>(i) * n + j] * x[j]);
        if (!(size > 0.0) || !std::isfinite(size)) {
          size = 0.0;
          for (int j = 0; j < n; ++j) size = std::max(size, std::fabs(jac[static_cast<size_t>(i) * n + j]));
        }
        w[i] = size > 0.0 && std::isfinite(size) ? 1.0 / size : 1.0;
      }
      weighted = true;
      f = merit(r);
    }
    for (size_t k = 0; k < jac.size(); ++k) jac[k] *= w[k / n];
    // The normal equations, and the columns' own scales (the largest
    // diagonal seen, so that a column that fades keeps its scale).
    for (int j = 0; j < n; ++j) {
      double gj = 0.0;
      for (int i = 0; i < n; ++i) gj += jac[static_cast<size_t>(i) * n + j] * w[i] * r[i];
      g[j] = gj;
      for (int k = j; k < n; ++k) {
        double s = 0.0;
        for (int i = 0; i < n; ++i) s += jac[static_cast<size_t>(i) * n + j] * jac[static_cast<size_t>(i) * n + k];
        a[static_cast<size_t>(j) * n + k] = a[static_cast<size_t>(k) * n + j] = s;
      }
      diag[j] = std::max(diag[j], a[static_cast<size_t>(j) * n + j]);
    }
    double largestDiag = 0.0;
    for (int j = 0; j < n; ++j) largestDiag = std::max(largestDiag, diag[j]);
    if (!(largestDiag > 0.0) || !std::isfinite(largestDiag)) return false;
    bool accepted = false;
    while (!accepted && evaluations < budget) {
      if (lambda > 1e16 || AbortFlag) return false;
      // A variable at a limit that the step would push beyond it is held
      // there, and the step is worked out for the others.
      std::vector<char> held(n, 0);
      for (int pass = 0; pass < 2; ++pass) {
        std::vector<double> m(static_cast<size_t>(n) * n);
        std::vector<double> rhs(n);
        for (int j = 0; j < n; ++j) {
          for (int k = 0; k < n; ++k)
            m[static_cast<size_t>(j) * n + k] = held[j] || held[k] ? (j == k ? 1.0 : 0.0) : a[static_cast<size_t>(j) * n + k];
          if (!held[j]) m[static_cast<size_t>(j) * n + j] += lambda * std::max(diag[j], 1e-12 * largestDiag);
          rhs[j] = held[j] ? 0.0 : g[j];
        }
        // Gaussian elimination with partial pivoting (the matrix is
        // symmetric positive definite but may be poorly scaled).
        bool singular = false;
        for (int k = 0; k < n && !singular; ++k) {
          int piv = k;
          for (int i = k + 1; i < n; ++i)
            if (std::fabs(m[static_cast<size_t>(i) * n + k]) > std::fabs(m[static_cast<size_t>(piv) * n + k])) piv = i;
          if (!(std::fabs(m[static_cast<size_t>(piv) * n + k]) > 0.0)) {
            singular = true;
            break;
          }
          if (piv != k) {
            for (int j = 0; j < n; ++j) std::swap(m[static_cast<size_t>(k) * n + j], m[static_cast<size_t>(piv) * n + j]);
            std::swap(rhs[k], rhs[piv]);
          }
          for (int i = k + 1; i < n; ++i) {
            const double factor = m[static_cast<size_t>(i) * n + k] / m[static_cast<size_t>(k) * n + k];
            if (factor == 0.0) continue;
            for (int j = k; j < n; ++j) m[static_cast<size_t>(i) * n + j] -= factor * m[static_cast<size_t>(k) * n + j];
            rhs[i] -= factor * rhs[k];
          }
        }
        if (singular) return false;
        for (int k = n - 1; k >= 0; --k) {
          double s = rhs[k];
          for (int j = k + 1; j < n; ++j) s -= m[static_cast<size_t>(k) * n + j] * delta[j];
          delta[k] = s / m[static_cast<size_t>(k) * n + k];
        }
        bool more = false;
        for (int j = 0; j < n; ++j) {
          if (held[j]) continue;
          const double to = x[j] - delta[j];
          if ((x[j] <= lo[j] && to < lo[j]) || (x[j] >= hi[j] && to > hi[j])) held[j] = more = true;
        }
        if (!more) break;
      }
      bool moves = false;
      for (int j = 0; j < n; ++j) {
        trial[j] = std::min(std::max(x[j] - delta[j], lo[j]), hi[j]);
        if (!std::isfinite(trial[j])) trial[j] = x[j];
        if (trial[j] != x[j]) moves = true;
      }
      if (!moves) return false;
      if (!evaluate(trial, rt)) {
        lambda *= 10.0;
        continue;
      }
      const double ft = merit(rt);
      // The reduction the linear model promised for the step as taken.
      double predicted = 0.0;
      for (int i = 0; i < n; ++i) {
        double lin = w[i] * r[i];
        for (int j = 0; j < n; ++j) lin += jac[static_cast<size_t>(i) * n + j] * (trial[j] - x[j]);
        predicted += lin * lin;
      }
      predicted = f - 0.5 * predicted;
      const double rho = predicted > 0.0 ? (f - ft) / predicted : -1.0;
      if (ft < f && rho > 1e-4) {
        // A minimum of the residuals that is not zero is approached by
        // steps that gain less and less.
        constexpr double kNextToNothing = 1e-8;
        slow = f - ft < kNextToNothing * f ? slow + 1 : 0;
        x = trial;
        r = rt;
        f = ft;
        lambda *= std::max(1.0 / 3.0, 1.0 - std::pow(2.0 * rho - 1.0, 3));
        lambda = std::max(lambda, 1e-12);
        grow = 2.0;
        accepted = true;
      } else {
        lambda *= grow;
        grow *= 2.0;
      }
    }
    if (!accepted) return false;
    // The block's records hold the residuals at x.
    if (BlockResidualsMet(stop)) return true;
    if (slow >= 3) return false;
  }
  return false;
}

// What a refused or unmet block left, put back when the search finds
// nothing: its values, its equations' records and the solver's notes.
struct RefusedBlockState {
  std::vector<double> values;
  std::vector<HeldRecord> records;
  SavedErrorState error;
  EquationRec* lastEqn = nullptr;
  EquationRec* pending = nullptr;
  double maxRes = 0.0, lastMaxRes = 0.0, maxChange = 0.0, stepThreshold = 0.0, lastPivot = 0.0;
  int32_t maxChangeVarNo = 0, iteration = 0, evaluatingBlock = 0;
  bool blockConverged = false, solutionConverged = false, solutionFailed = false;
  RootApproach approach;
};

void HoldRefusedBlock(RefusedBlockState& h) {
  NewtonContext& c = g_ctx;
  BlockRec& set = CurrentBlock();
  for (int i = c.first; i < c.last; ++i) {
    const int v = c.s->colVar[i];
    h.values.push_back(v > 0 && v <= set.NVars() ? set.Var(v).Value : 0.0);
    const EquationRec* e = c.s->rowEqn[i];
    h.records.push_back(e != nullptr ? HeldRecord{e->Res, e->RelRes, e->LHS, e->LeftSide, e->RightSide} : HeldRecord{});
  }
  h.lastEqn = set.LastEqnHndl;
  h.pending = PendingWarningEquation;
  h.maxRes = set.MaxRes;
  h.lastMaxRes = set.LastMaxRes;
  h.maxChange = set.MaxChange;
  h.maxChangeVarNo = set.MaxChangeVarNo;
  h.iteration = set.Iteration;
  h.evaluatingBlock = EvaluatingBlockNo;
  h.stepThreshold = StepThreshold;
  h.lastPivot = LastPivotMagnitude;
  h.blockConverged = BlockConverged;
  h.solutionConverged = SolutionConverged;
  h.solutionFailed = SolutionFailed;
  h.approach = g_blockApproach;
}

void PutBackRefusedBlock(const RefusedBlockState& h) {
  NewtonContext& c = g_ctx;
  BlockRec& set = CurrentBlock();
  for (int i = c.first; i < c.last; ++i) {
    const int v = c.s->colVar[i];
    if (v > 0 && v <= set.NVars()) set.Var(v).Value = h.values[i - c.first];
  }
  // A row that calls a subprogram or keeps state of its own is evaluated
  // again at the point, as the iteration last left it; the others get
  // their records back.
  ClearError();
  for (int i = c.first; i < c.last; ++i) {
    EquationRec* e = c.s->rowEqn[i];
    if (e == nullptr) continue;
    if (!EvaluationLeavesOnlyItsRecord(*e)) {
      SafeResidual(*e);
      ClearError();
    }
    const HeldRecord& r = h.records[i - c.first];
    e->Res = r.res;
    e->RelRes = r.relRes;
    e->LHS = r.lhs;
    e->LeftSide = r.leftSide;
    e->RightSide = r.rightSide;
    c.step[i - c.first] = e->Res;
  }
  set.LastEqnHndl = h.lastEqn;
  PendingWarningEquation = h.pending;
  set.MaxRes = h.maxRes;
  set.LastMaxRes = h.lastMaxRes;
  set.MaxChange = h.maxChange;
  set.MaxChangeVarNo = h.maxChangeVarNo;
  set.Iteration = h.iteration;
  EvaluatingBlockNo = h.evaluatingBlock;
  StepThreshold = h.stepThreshold;
  LastPivotMagnitude = h.lastPivot;
  BlockConverged = h.blockConverged;
  SolutionConverged = h.solutionConverged;
  SolutionFailed = h.solutionFailed;
  g_blockApproach = h.approach;
  h.error.Restore();
}

// Whether the refusal in hand is one the search may overturn: the
// iteration's own (no convergence, divergence, a singular Jacobian), not an
// error in the equations, a limit or the user's cancelling.
bool RefusalOfTheIteration(int error) {
  return error == kMsgNoConvergenceInBlock || error == kMsgStepsKeptLeavingRange || error == kMsgDiverged ||
         error == kMsgBlockInconsistency;
}

// The block b, refused by its iteration or met short of its residuals,
// searched again. True where the search and the iteration after it solved
// it.
bool RescueBlock(int b) {
  NewtonContext& c = g_ctx;
  BlockRec& set = CurrentBlock();
  const int n = c.last - c.first;
  if (n < 1 || n > kMostRescuedColumns || set.doComplex) return false;
  RefusedBlockState held;
  HoldRefusedBlock(held);
  // Starts: the guesses, then points spread over the box of the variables
  // that have both limits (the others keep their guesses),
  // for a residual whose minimum near the start is not zero (a reactor
  // guessed on the cold side of its only steady state).
  int budget = kRescueEvaluationsPerColumn * (n + 1);
  bool boxed = false;
  for (int j = 0; j < n; ++j) {
    const int v = c.s->colVar[c.first + j];
    if (v > 0 && v <= set.NVars() && std::isfinite(set.Var(v).Lower) && std::isfinite(set.Var(v).Upper)) boxed = true;
  }
  bool solved = false;
  for (int k = 0; k < (boxed ? kMostRescueStarts : 1) && !solved && budget > 0 && !AbortFlag; ++k) {
    for (int j = 0; j < n; ++j) {
      const int v = c.s->colVar[c.first + j];
      if (v <= 0 || v > set.NVars()) continue;
      VariableRec& var = set.Var(v);
      var.Value = var.Guess;
      if (k > 0 && std::isfinite(var.Lower) && std::isfinite(var.Upper)) {
        // An additive recurrence by an irrational step of each column's own.
        const double step = std::sqrt(2.0 + j) - std::floor(std::sqrt(2.0 + j));
        const double u = 0.5 + k * step;
        var.Value = var.Lower + (u - std::floor(u)) * (var.Upper - var.Lower);
      }
    }
    // What the trial points warn of is not the answer's; and a point the
    // iteration accepts only with a reservation (a multiple root, a block
    // resolved less closely than asked, a residual its steps no longer
    // move) is the floor of a minimum as often as a root: the search hands
    // back regular roots only.
    HeldWarnings quiet;
    if (!SearchForRoot(budget)) continue;
    ClearError();
    g_blockApproach = RootApproach{};
    const int warnedBefore = quiet.Held();
    SolveBlock(b);
    solved = ErrorState <= 0 && BlockConverged && BlockResidualsMet(StopCriteria()) && quiet.Held() == warnedBefore;
  }
  if (!solved) PutBackRefusedBlock(held);
  return solved;
}

}  // namespace

void SolveBlockRange(int first, int last) {
  BlockRec& set = CurrentBlock();
  NewtonContext& c = g_ctx;
  if (!set.Sparse) return;
  // Hold the structure for the whole range: the host's abort poll runs while
  // the matrix is filled and factored, and whatever it does, the data in use
  // stays alive and unchanged until the solver lets go of it.
  std::shared_ptr<SparseStructure> keep = set.Sparse;
  c.s = keep.get();
  FormatInfoRec& fmt = FormatInfo();
  const FlagRestoredOnExit enhance(fmt.DontEnhanceConvergence);
  const int nb = c.s->Blocks();
  if (first < 0) first = 1;
  for (int i = 1; i <= nb; ++i) {
    if (i < first || i > last) continue;
    if (ErrorState > 0 || AbortFlag) break;
    c.first = c.s->blockStart[i - 1];
    c.last = c.s->blockStart[i];
    set.RowStart = c.first + 1;
    set.RowStop = c.last;
    set.N = c.last - c.first;
    if (i < set.FirstBlock) continue;
    g_blockApproach = RootApproach{};
    SolveBlock(i);
    if (set.Sparse.get() != c.s) {  // the set was changed meanwhile: stop as cancelled
      AbortFlag = true;
      SetError(kMsgCancelled);
      break;
    }
    if ((AbortFlag || ErrorState > 0) &&
        (ErrorState == kMsgNoConvergenceInBlock || ErrorState == kMsgStepsKeptLeavingRange) &&
        !fmt.DontEnhanceConvergence) {
      fmt.DontEnhanceConvergence = true;
      ErrorState = 0;
      SolveBlock(i);
    }
    if (ErrorState > 0 ? RefusalOfTheIteration(ErrorState)
                       : BlockConverged && g_polishBlocks && !(std::fabs(set.MaxRes) < StopCriteria().ResidTol)) {
      if (!AbortFlag && set.Sparse.get() == c.s && (ErrorState > 0 || ConvergedPointRefused())) RescueBlock(i);
    }
    if (AbortFlag || ErrorState > 0) {
      if (ErrorState > 0 && &set == &MainBlock()) {
        // An evaluation stopped with an error: the block of that equation
        // (the evaluator leaves its number set when it fails). Otherwise the
        // block itself failed (no convergence, divergence, the time limit):
        // its values and those after it are the last iteration's.
        FailedBlockNo = EvaluatingBlockNo > 0 ? EvaluatingBlockNo : i;
      }
      if (AbortFlag || ErrorState > 0) break;
    }
    if (set.Block == i && (i & 63) == 0) Progress().ShowProgress("Calculation Progress", static_cast<double>(i) / nb);
  }
  if (nb == 0) {
    set.Iteration = 1;
    set.MaxRes = 0.0;
    set.MaxChange = 0.0;
  }
}

namespace {

// A set solved while the solve of another set is under way (a subprogram
// that an equation of the set being solved calls) is solved by the same
// functions with a working state of its own: the outer solve's context, the
// notes of its block in hand and the solver's flags are put back when the
// inner solve ends, on every way out. The context of each nesting depth is
// kept for the next solve at that depth, so that a subprogram called at
// every iteration of its caller allocates nothing after its first solve.
struct ParkedSolve {
  NewtonContext ctx;
  SolveCounters counters;
  RootApproach approach;
  std::vector<HeldRecord> held;
  double stepThreshold = 0.0, lastPivot = 0.0;
  EquationRec* pendingWarning = nullptr;
  int32_t factoredBlock = 0, evaluatingBlock = 0;
  bool blockConverged = false, solutionConverged = false, solutionFailed = false;
};
int g_solveBlocksDepth = 0;
std::vector<std::unique_ptr<ParkedSolve>> g_parkedSolves;

class NestedSolveScope {
 public:
  NestedSolveScope() : depth_(g_solveBlocksDepth++) {
    if (depth_ == 0) return;
    while (static_cast<int>(g_parkedSolves.size()) < depth_) g_parkedSolves.push_back(std::make_unique<ParkedSolve>());
    ParkedSolve& p = *g_parkedSolves[static_cast<size_t>(depth_ - 1)];
    std::swap(p.ctx, g_ctx);
    std::swap(p.held, g_heldRecords);
    p.counters = g_counters;
    p.approach = g_blockApproach;
    p.stepThreshold = StepThreshold;
    p.lastPivot = LastPivotMagnitude;
    p.pendingWarning = PendingWarningEquation;
    p.factoredBlock = FactoredBlockNo;
    p.evaluatingBlock = EvaluatingBlockNo;
    p.blockConverged = BlockConverged;
    p.solutionConverged = SolutionConverged;
    p.solutionFailed = SolutionFailed;
  }
  ~NestedSolveScope() {
    --g_solveBlocksDepth;
    if (depth_ == 0) return;
    ParkedSolve& p = *g_parkedSolves[static_cast<size_t>(depth_ - 1)];
    std::swap(p.ctx, g_ctx);
    std::swap(p.held, g_heldRecords);
    g_counters = p.counters;
    g_blockApproach = p.approach;
    StepThreshold = p.stepThreshold;
    LastPivotMagnitude = p.lastPivot;
    PendingWarningEquation = p.pendingWarning;
    FactoredBlockNo = p.factoredBlock;
    EvaluatingBlockNo = p.evaluatingBlock;
    BlockConverged = p.blockConverged;
    SolutionConverged = p.solutionConverged;
    SolutionFailed = p.solutionFailed;
  }
  NestedSolveScope(const NestedSolveScope&) = delete;
  NestedSolveScope& operator=(const NestedSolveScope&) = delete;
  bool Nested() const { return depth_ > 0; }

 private:
  const int depth_;
};

}  // namespace

void SolveBlocks() {
  const SolveIterationScope solving;
  const NestedSolveScope nesting;
  StepThreshold = 1e-99;
  if (ErrorState > 0) return;
  PendingWarningEquation = nullptr;
  g_counters = SolveCounters{};
  BlockRec& set = CurrentBlock();
  if (static_cast<int>(set.VarRefNo.size()) > VariableReferenceLimit) {
    SetError(kMsgTooManyEquations);
    return;
  }
  if (!set.Sparse) BlockEquationSet();
  if (ErrorState > 0 || !set.Sparse) return;
  // Work vectors for the largest block of this set: no allocation per block
  // or iteration beyond the factorisation's own pattern.
  const SparseStructure& s = *set.Sparse;
  size_t maxBlock = 0;
  for (int k = 1; k <= s.Blocks(); ++k) {
    maxBlock = std::max<size_t>(maxBlock, static_cast<size_t>(s.blockStart[k] - s.blockStart[k - 1]));
  }
  g_ctx.step.assign(maxBlock + 1, 0.0);
  g_ctx.startVal.assign(maxBlock + 1, 0.0);
  g_ctx.fullChange.assign(maxBlock + 1, 0.0);
  g_ctx.probe.assign(maxBlock + 1, 0.0);
  g_ctx.held.assign(maxBlock + 1, 0.0);
  g_ctx.weight.assign(maxBlock + 1, 1.0);
  g_ctx.resolution.assign(maxBlock + 1, 0.0);
  g_ctx.rowRounding.assign(maxBlock + 1, 0.0);
  g_ctx.rowScale.assign(maxBlock + 1, 1.0);
  g_ctx.rowResidual.assign(maxBlock + 1, 0.0);
  const bool isMain = &set == &MainBlock() && !nesting.Nested();
  if (isMain && ActiveRun().TableRunNumber == 0) Progress().ShowProgress("Calculation Progress", 0.0);
  {
    // Integral steps are not polished; the flag is the caller's again
    // however the stepping ends.
    const FlagRestoredOnExit polish(g_polishBlocks);
    if (SetHasIntegrationVariables(set)) {
      g_polishBlocks = false;
      SolveBlocksWithIntegrals([](int first, int last) { SolveBlockRange(first, last); });
    } else {
      SolveBlockRange(-1, 32766);
    }
  }
  // The summary that closing the progress window shows carries the largest
  // residual of the set.
  if (ErrorState <= 0 && !AbortFlag && isMain) set.MaxRes = MaxResidualOfSet();
  if (isMain && ActiveRun().TableRunNumber == 0 && !ActiveRun().ProgressHeldByDriver) Progress().HideProgress();
  if (AbortFlag) CheckUserAbort();
  // The structures go when the outermost solve ends (a failed one keeps
  // the failing set current, so that its error points into it).
  if ((isMain || ErrorState > 0) && ActiveRun().TableRunNumber == 0 && !nesting.Nested()) {
    BlockRec* failing = &set;
    FreeSparseMatrices(nullptr);
    if (ErrorState > 0 && failing != &MainBlock()) SetCurrentBlock(failing);
  }
  g_ctx.s = nullptr;
}

double MaxResidualOfSet() {
  double m = 0.0;
  for (auto& e : CurrentBlock().Equations) {
    if (!e || IsNotSet(e->Res)) continue;
    if (std::fabs(e->Res) > std::fabs(m)) m = e->Res;
  }
  return m;
}

namespace {

// The block's variables the equation refers to, each once.
std::vector<int> VariablesOfEquation(const EquationRec& e, BlockRec& b) {
  std::vector<int> vars;
  const auto& pol = e.PolArray;
  for (size_t i = 0; i + 1 < pol.size(); ++i) {
    const int32_t t = pol[i];
    if (t == tok::EndOfCode) break;
    if (t > 0 || !tok::HasArgWord(t)) continue;
    const int v = pol[++i];
    if ((t == tok::Var || t == tok::ImagVar) && v >= 1 && v <= b.NVars() && !b.Var(v).isStringVar &&
        std::find(vars.begin(), vars.end(), v) == vars.end())
      vars.push_back(v);
  }
  return vars;
}

// The two sides at the equal sign of e's evaluation just made: in complex
// mode those of the part, real or imaginary, the equation stands for (its
// evaluation leaves them there, not in the record).
void SidesOfLastEvaluation(const EquationRec& e, const BlockRec& b, double& left, double& right) {
  Complex l, r;
  if (b.doComplex && LastComplexSides(e, l, r)) {
    const bool imaginary = e.EType == RealImagType::imagPart;
    left = imaginary ? l.im : l.re;
    right = imaginary ? r.im : r.re;
    return;
  }
  left = e.LeftSide;
  right = e.RightSide;
}

bool UsableSides(double left, double right) {
  return std::isfinite(left) && std::isfinite(right) && !IsNotSet(left) && !IsNotSet(right);
}

// The sides of e at the point its variables hold: those of its last
// evaluation, which a complex equation evaluates again to read. False where
// they cannot be had.
bool SidesAtThePoint(EquationRec& e, BlockRec& b, double& left, double& right) {
  if (b.doComplex) {
    const EquationProbeScope probing(e, b);
    ClearError();
    SafeResidual(e);
    if (ErrorState > 0) return false;
    SidesOfLastEvaluation(e, b, left, right);
  } else {
    left = e.LeftSide;
    right = e.RightSide;
  }
  return UsableSides(left, right);
}

// The size of the terms the equation balances: its two sides and, for each
// variable, the slope of the difference of the sides times the variable's
// value. x - y = 1E-12 with x and y near 1 has terms of about 2, however
// small its sides are; a balance of concentrations of 1E-8 has terms of
// that size. Zero when the equation cannot be evaluated about the point.
// left and right are its sides at the point (SidesAtThePoint). A slope
// taken one way over the step sees the step itself near a minimum of the
// difference ((x - 1)^2 at x = 1 has a slope of zero, and of the step over
// the step); taken both ways (central) it does not, for one more
// evaluation per variable.
double TermSizeOfEquation(EquationRec& e, BlockRec& b, double left, double right, bool central = false) {
  const std::vector<int> vars = VariablesOfEquation(e, b);
  const EquationProbeScope probing(e, b);
  const double difference = left - right;
  double size = std::fabs(left) + std::fabs(right);
  constexpr double kRelativeStep = 1e-6;
  auto differenceAt = [&](VariableRec& var, double value, bool& evaluated) {
    var.Value = value;
    ClearError();
    SafeResidual(e);
    double l = 0.0, r = 0.0;
    SidesOfLastEvaluation(e, b, l, r);
    evaluated = ErrorState <= 0 && UsableSides(l, r);
    return l - r;
  };
  for (int v : vars) {
    const double x = b.Var(v).Value;
    if (x == 0.0 || !std::isfinite(x)) continue;
    const double h = kRelativeStep * x;
    bool evaluated = false;
    const double ahead = differenceAt(b.Var(v), x + h, evaluated);
    double slope = (ahead - difference) / h;
    if (evaluated && central) {
      bool behindEvaluated = false;
      const double behind = differenceAt(b.Var(v), x - h, behindEvaluated);
      if (behindEvaluated) slope = (ahead - behind) / (2.0 * h);
    }
    b.Var(v).Value = x;
    if (!evaluated) continue;
    size += std::fabs(slope * x);
  }
  return std::isfinite(size) ? size : 0.0;
}

}  // namespace

double RoundingFloorOfRelativeResidual(EquationRec& e, BlockRec& b, bool* rootWithinReach) {
  const std::vector<int> vars = VariablesOfEquation(e, b);
  std::vector<double> held;
  for (int v : vars) held.push_back(b.Var(v).Value);
  const double heldRel = e.RelRes;
  // The equation whose warning the solution left pending stays so: each
  // probe below starts from a clear error state, which would forget it.
  const EquationProbeScope probing(e, b);
  if (rootWithinReach != nullptr) *rootWithinReach = false;
  ClearError();
  const double heldResidual = SafeResidual(e);
  const bool heldValid = ErrorState <= 0 && std::isfinite(heldResidual);
  // Whether the residual r, met a few smallest steps away, lies on the other
  // side of zero from the held one (or on it): the root is then between
  // neighbouring values the arithmetic can hold, and rounding is why the
  // residual stays where it is.
  auto acrossZero = [&](double r) { return r == 0.0 || (r > 0.0) != (heldResidual > 0.0); };
  // Steps of the first size that changed the residual, taken while it falls
  // toward zero, looking for the root within the margin of the floor test.
  constexpr int kStepsTowardRoot = 8;
  // For each variable, the first change of the relative residual that a
  // step of 1, 2, 4 ... units in its last place makes (each way): the step
  // the arithmetic lets the residual take there. The largest over the
  // variables is how closely the equation can be met: its most sensitive
  // variable cannot move by less.
  double resolution = 0.0;
  bool failed = false;
  constexpr int kMaxDoublings = 52;  // up to a step of about the value itself
  for (size_t k = 0; k < vars.size() && !failed; ++k) {
    for (const double toward : {HUGE_VAL, -HUGE_VAL}) {
      const double ulp = std::fabs(std::nextafter(held[k], toward) - held[k]);
      for (int d = 0; d <= kMaxDoublings && !failed; ++d) {
        b.Var(vars[k]).Value = held[k] + (toward > 0 ? 1.0 : -1.0) * std::ldexp(ulp, d);
        ClearError();
        SafeResidual(e);
        if (ErrorState > 0 || IsNotSet(e.RelRes) || !std::isfinite(e.RelRes)) {
          failed = true;
          break;
        }
        const double change = std::fabs(e.RelRes - heldRel);
        if (change > 0.0) {
          resolution = std::max(resolution, change);
          if (rootWithinReach != nullptr && heldValid && !*rootWithinReach) {
            const double step = (toward > 0 ? 1.0 : -1.0) * std::ldexp(ulp, d);
            double last = std::fabs(heldResidual);
            for (int m = 1; m <= kStepsTowardRoot; ++m) {
              b.Var(vars[k]).Value = held[k] + m * step;
              ClearError();
              const double r = SafeResidual(e);
              if (ErrorState > 0 || !std::isfinite(r)) break;
              if (acrossZero(r)) {
                *rootWithinReach = true;
                break;
              }
              if (std::fabs(r) >= last) break;
              last = std::fabs(r);
            }
          }
          break;
        }
      }
      b.Var(vars[k]).Value = held[k];
    }
  }
  const double spread = failed ? 0.0 : resolution;
  for (size_t k = 0; k < vars.size(); ++k) b.Var(vars[k]).Value = held[k];
  return spread;
}

namespace {

// Whether the equation's residual, relative to the size of the terms it
// balances, is beyond the tolerance: a residual small in itself is still
// unmet when those terms are smaller yet (concentrations of 1E-8 in a
// balance whose residual is 1E-12).
bool UnmetAgainstItsTerms(EquationRec& e, BlockRec& b, double tol) {
  double left = 0.0, right = 0.0;
  if (!SidesAtThePoint(e, b, left, right)) return false;
  const double size = TermSizeOfEquation(e, b, left, right);
  return size > 0.0 && std::fabs(left - right) > tol * size;
}

// A residual within this many roundings of the size of the terms it
// balances is as small as their arithmetic makes it; one a few roundings
// above zero is still probed: abs(x - 1) + 1E-14 = 0 stays 90 roundings
// above it at best.
constexpr double kRoundingsOfTheTerms = 16.0;

// The multiplicity m of a root at which a full Newton step leaves the part
// q = ((m - 1)/m)^m of the residual, for m up to 4; zero where q is more
// than such a root leaves (a minimum that is not zero, or a root of a
// higher order, which the steps reach more slowly).
double MultiplicityLeaving(double q) {
  auto leaves = [](double m) { return std::pow((m - 1.0) / m, m); };
  constexpr double kHighest = 4.0;
  if (!(q > 0.0) || q > leaves(kHighest)) return 0.0;
  double lo = 1.0, hi = kHighest;
  for (int k = 0; k < 60; ++k) {
    const double mid = 0.5 * (lo + hi);
    (leaves(mid) < q ? lo : hi) = mid;
  }
  return 0.5 * (lo + hi);
}

// The variables of e that its own block solved for (not the known values
// it names: a subprogram's inputs, values set by assignments).
std::vector<int> UnknownsOfEquation(EquationRec& e, BlockRec& b) {
  std::vector<int> vars;
  if (e.Block > 0) {
    for (int v : VariablesOfEquation(e, b))
      if (b.Var(v).DebugBlock == e.Block && b.Var(v).InUse > 0) vars.push_back(v);
  } else if (const int solvedFor = UnknownSolvedFor(e);
             e.Block < 0 && e.Block != kDirectAssignmentBlock && solvedFor > 0) {
    for (int v : VariablesOfEquation(e, b))
      if (v == solvedFor && b.Var(v).InUse == -1) vars.push_back(v);
  } else if (e.Block < 0 && e.Block != kDirectAssignmentBlock) {
    // Solved on its own: its unknown is the variable that no equation
    // solved before it (a block number nearer zero), nor an assignment,
    // names; the others were known when it was solved.
    std::vector<char> known(static_cast<size_t>(b.NVars()) + 1, 0);
    for (const auto& o : b.Equations) {
      if (!o || o.get() == &e) continue;
      const bool before = (o->Block > e.Block && o->Block < 0) || o->Block == kDirectAssignmentBlock;
      if (!before) continue;
      for (int v : VariablesOfEquation(*o, b)) known[static_cast<size_t>(v)] = 1;
    }
    for (int v : VariablesOfEquation(e, b))
      if (!known[static_cast<size_t>(v)] && b.Var(v).InUse == -1) vars.push_back(v);
    if (vars.size() != 1) vars.clear();
  }
  return vars;
}

// Whether the equation has a root within reach of the point, by the
// variables its own block solved for (not the known values it names: a
// subprogram's inputs, values set by assignments). From the point, steps
// along the residual's gradient (the step Newton's rule asks for, or a part
// of it) are taken while each brings the residual below half of the last;
// a step that leaves much of the residual is carried on to where the
// residual along it has its root or its minimum (below). The root is within
// reach where a step crosses zero or brings the residual down to the part
// reached of it (the level the arithmetic of its terms cannot tell from
// zero), or where the steps still halve it after the last of them. A
// residual that stalls on the way is at a minimum of the equation's
// residual that is not zero: no slow approach to a root, but no solution
// there ((x - 1)^2 + 1E-10 = 0, whose residual stays at 1E-10 however x
// moves; abs(x - 1) + 1E-10 = 0, whose kink a step halves once and then no
// more). No part of the way is taken as enough by itself: a square with a
// constant falls by a quarter per step, as a double root does, until the
// constant is met. The slope is taken over a small step and a very small
// one (a step that spans the minimum of the residual sees no slope, one far
// from a double root sees its own size): either may serve. True where the
// equation cannot be probed, or shows no slope to follow.
bool RootWithinReach(EquationRec& e, BlockRec& b, double reached) {
  const std::vector<int> vars = UnknownsOfEquation(e, b);
  if (vars.empty()) return true;
  std::vector<double> held;
  for (int v : vars) held.push_back(b.Var(v).Value);
  const EquationProbeScope probing(e, b);
  auto residualAt = [&](const std::vector<double>& x, bool& ok) {
    for (size_t k = 0; k < vars.size(); ++k) b.Var(vars[k]).Value = x[k];
    ClearError();
    const double r = SafeResidual(e);
    ok = ErrorState <= 0 && std::isfinite(r) && !IsNotSet(r);
    return r;
  };
  // A root beyond a variable's limits is none the solver may reach: the
  // steps stop at the limits ((x - 1)^2 = 1E-12 with x held at a lower
  // limit of 1.00001 has its roots outside).
  auto withinLimits = [&](std::vector<double>& x) {
    for (size_t k = 0; k < vars.size(); ++k) {
      const VariableRec& var = b.Var(vars[k]);
      x[k] = std::min(std::max(x[k], var.Lower), var.Upper);
    }
  };
  bool ok = false;
  const double r0 = residualAt(held, ok);
  bool within = !ok || r0 == 0.0;
  const double target = reached * std::fabs(r0);
  // A residual down to the rounding of the terms where the probe started is
  // taken as reached only if it is within the rounding of the terms where it
  // now stands: near the minimum of (x - 1)^2 + 1E-20 the terms have shrunk
  // to the constant, which is then no rounding. Below the first level and
  // above the second the probe goes on, with slopes taken both ways (a
  // one-way slope near a multiple root is off by the step it is taken
  // over, and stalls short of a root in two variables). Called at once
  // after the evaluation of rt, whose sides it reads.
  auto reachesRoot = [&](double rt) {
    if (rt == 0.0 || (rt > 0.0) != (r0 > 0.0)) return true;
    if (!(std::fabs(rt) <= target)) return false;
    double left = 0.0, right = 0.0;
    SidesOfLastEvaluation(e, b, left, right);
    if (!UsableSides(left, right)) return true;
    return std::fabs(rt) <= kRoundingsOfTheTerms * DBL_EPSILON * TermSizeOfEquation(e, b, left, right, true);
  };
  std::vector<double> at = held;
  double r = r0;
  constexpr int kSteps = 12;
  constexpr int kHalvings = 12;
  constexpr int kBeyond = 10;
  // A step that leaves more than this part of the residual is slow: the
  // residual is near a multiple root or near a minimum that is not zero.
  constexpr double kSlowStep = 1.0 / 16.0;
  constexpr double kPartOfLastStep = 1e-3;
  std::vector<double> before = at;  // where the last step started
  for (int step = 0; step < kSteps && !within; ++step) {
    bool advanced = false;
    bool sawSlope = false;
    for (const double relativeStep : {1e-7, 1e-11}) {
      std::vector<double> slope, over;
      double norm = 0.0;
      bool evaluated = true;
      for (size_t k = 0; k < vars.size(); ++k) {
        double h = relativeStep * std::max(std::fabs(at[k]), 1e-300);
        // Once the steps are short, the slope is taken over a part of the
        // last one: a slope taken over more than the distance to a
        // multiple root is off by as much as it is taken over.
        const double moved = std::fabs(at[k] - before[k]);
        if (moved > 0.0) h = std::min(h, std::max(kPartOfLastStep * moved, 1e-13 * std::fabs(at[k])));
        over.push_back(h);
      }
      auto slopeOver = [&]() {
        slope.clear();
        norm = 0.0;
        for (size_t k = 0; k < vars.size() && evaluated; ++k) {
          std::vector<double> x = at;
          x[k] += over[k];
          const double rh = residualAt(x, evaluated);
          slope.push_back((rh - r) / (x[k] - at[k]));
          if (evaluated && std::fabs(r) <= target) {
            std::vector<double> xb = at;
            xb[k] -= over[k];
            bool behind = false;
            const double rb = residualAt(xb, behind);
            if (behind) slope.back() = (rh - rb) / (x[k] - xb[k]);
          }
          norm += slope.back() * slope.back();
        }
      };
      slopeOver();
      // Before any step is known, a slow first step (near a multiple root)
      // that is shorter than the step the slope was taken over says the
      // slope is off by as much: it is taken again over a part of that
      // step, once.
      bool slopeRetaken = step > 0;
      auto retakeSlope = [&]() {
        bool again = false;
        for (size_t k = 0; k < vars.size(); ++k) {
          const double dx = std::fabs(r * slope[k] / norm);
          if (dx > 0.0 && dx < 10.0 * over[k]) {
            over[k] = std::max(kPartOfLastStep * dx, 1e-13 * std::fabs(at[k]));
            again = true;
          }
        }
        slopeRetaken = true;
        if (!again) return false;
        slopeOver();
        return evaluated && norm > 0.0 && std::isfinite(norm);
      };
      if (!evaluated || !(norm > 0.0) || !std::isfinite(norm)) {
        // No slope to follow: judged as before where the probe starts,
        // unless the larger step saw one that no step along it could use
        // ((x - 1)^8 + 1E-24 = 0 held at its constant, whose slope the
        // smaller step cannot see). Where the steps have brought the
        // residual down to a point with no slope, it is at a minimum.
        if (!evaluated || (!sawSlope && step == 0)) within = true;
        break;
      }
      sawSlope = true;
      // The points along the step Newton's rule asks for: t = 1 is that
      // step, the residual falling by r per unit of t at t = 0.
      auto along = [&](double t) {
        std::vector<double> x = at;
        for (size_t j = 0; j < vars.size(); ++j) x[j] -= t * r * slope[j] / norm;
        withinLimits(x);
        return x;
      };
      double factor = 1.0;
      for (int k = 0; k <= kHalvings; ++k, factor *= 0.5) {
        std::vector<double> x = along(factor);
        bool trial = false;
        const double rt = residualAt(x, trial);
        if (!trial) continue;
        if (reachesRoot(rt)) {
          within = true;
          break;
        }
        if (std::fabs(rt) < 0.5 * std::fabs(r)) {
          // The residual along the step as a parabola through r at t = 0,
          // its slope -r there and rt at t = factor: where it has a root
          // (a double root's residual a quarter of r at t = 1 is one at
          // t = 2), the first root; where not, its minimum ((x - 1)^2 +
          // 1E-10, whose residual falls by a quarter per step until the
          // constant is met, is at its minimum at once). A multiple root or
          // a minimum that is not zero is so reached in a step or two,
          // where the steps themselves would take many.
          const double q = rt / r;
          if (q > kSlowStep && factor == 1.0 && !slopeRetaken && retakeSlope()) {
            k = -1;
            factor = 2.0;  // the full step again, with the new slope
            continue;
          }
          if (!evaluated) break;
          if (q > kSlowStep) {
            const double a = (q - (1.0 - factor)) / (factor * factor);
            double t = a > 0.0 ? 0.5 / a : 2.0 / (1.0 + std::sqrt(1.0 - 4.0 * a));
            // A full step that leaves ((m - 1)/m)^m of the residual is what
            // a root of multiplicity m gives (a quarter for a double root,
            // 8/27 for a triple one): m of those steps reach it.
            const double m = factor == 1.0 ? MultiplicityLeaving(q) : 0.0;
            if (m > 0.0) t = m;
            std::vector<double> xe = along(t);
            bool extrapolated = false;
            const double re = residualAt(xe, extrapolated);
            if (extrapolated && reachesRoot(re)) {
              within = true;
              break;
            }
            if (extrapolated && std::fabs(re) < std::fabs(rt)) {
              // The slope above is taken over a finite step, and so is off
              // near a multiple root; the parabola through the three
              // residuals now known along the step needs no slope: its
              // vertex is where a residual that is a square along the step
              // has its root or its minimum.
              const double qe = re / r;
              const double d1 = (q - 1.0) / factor;
              const double c2 = t != factor ? ((qe - q) / (t - factor) - d1) / t : 0.0;
              if (c2 > 0.0 && std::isfinite(c2)) {
                std::vector<double> xv = along(0.5 * factor - 0.5 * d1 / c2);
                bool refined = false;
                const double rv = residualAt(xv, refined);
                if (refined && reachesRoot(rv)) {
                  within = true;
                  break;
                }
                if (refined && std::fabs(rv) < std::fabs(re)) {
                  before = at;
                  at = xv;
                  r = rv;
                  advanced = true;
                  break;
                }
              }
              before = at;
              at = xe;
              r = re;
              advanced = true;
              break;
            }
          }
          before = at;
          at = x;
          r = rt;
          advanced = true;
          break;
        }
      }
      // No part of the step helps: a residual that only scatters about a
      // root (an equation whose function iterates inside) still changes
      // sign a few steps further on, where the root's slope outgrows the
      // scatter; a residual at a minimum that is not zero never does.
      factor = 2.0;
      for (int k = 0; k < kBeyond && !within && !advanced; ++k, factor *= 2.0) {
        bool trial = false;
        const double rt = residualAt(along(factor), trial);
        within = trial && (rt == 0.0 || (rt > 0.0) != (r0 > 0.0));
      }
      if (within || advanced) break;
    }
    if (!advanced) break;
    // Still falling by half or more at every step: a root approached, not
    // a minimum.
    if (step + 1 == kSteps) within = true;
  }
  for (size_t k = 0; k < vars.size(); ++k) b.Var(vars[k]).Value = held[k];
  return within;
}

// Whether the Newton step for the residual r of e, by slopes taken both ways
// about the point, moves one of its unknowns by more than the tolerance tol
// of its value and by more than the change tolerance. A residual that no
// unknown changes asks for an unbounded step. False where the equation
// cannot be probed.
bool NewtonStepBeyondTolerance(EquationRec& e, BlockRec& b, double r, double tol) {
  const std::vector<int> vars = UnknownsOfEquation(e, b);
  if (vars.empty()) return false;
  const EquationProbeScope probing(e, b);
  constexpr double kRelativeStep = 1e-7;
  std::vector<double> slope;
  double norm = 0.0;
  bool evaluated = true;
  for (size_t k = 0; k < vars.size() && evaluated; ++k) {
    VariableRec& var = b.Var(vars[k]);
    const double x = var.Value;
    const double h = kRelativeStep * std::max(std::fabs(x), 1e-300);
    double at[2] = {0.0, 0.0};
    for (int side = 0; side < 2 && evaluated; ++side) {
      var.Value = std::min(std::max(x + (side == 0 ? h : -h), var.Lower), var.Upper);
      ClearError();
      const double d = SafeResidual(e);
      evaluated = ErrorState <= 0 && std::isfinite(d) && !IsNotSet(d);
      at[side] = d;
    }
    const double lo = std::min(std::max(x - h, var.Lower), var.Upper);
    const double hi = std::min(std::max(x + h, var.Lower), var.Upper);
    var.Value = x;
    if (!evaluated || !(hi > lo)) return false;
    slope.push_back((at[0] - at[1]) / (hi - lo));
    norm += slope.back() * slope.back();
  }
  if (!evaluated || !std::isfinite(norm)) return false;
  const StopCriteriaRec& stop = StopCriteria();
  for (size_t k = 0; k < vars.size(); ++k) {
    const double x = b.Var(vars[k]).Value;
    const double step = norm > 0.0 ? std::fabs(r * slope[k] / norm) : HUGE_VAL;
    if (step > std::max(tol * std::fabs(x), stop.VarChangeTol)) return true;
  }
  return false;
}

// An equation met by its relative residual whose residual is nonetheless
// above the tolerance tol of its sides (of any size, for a tolerance of
// zero), far above the rounding of the terms it balances, with no root
// within reach: the relative residual took its scale from a term inside an
// expression, not from the sides, and the equation has no solution
// ((x - 1)^2 + 1E-10 = 0 met "to 1E-10 of x").
bool MetOnlyAgainstAScaleOfItsOwn(EquationRec& e, BlockRec& b, double tol) {
  if (!(std::fabs(e.Res) > 0.0)) return false;
  double left = 0.0, right = 0.0;
  if (!SidesAtThePoint(e, b, left, right)) return false;
  const double r = std::fabs(left - right);
  const double sides = std::fabs(left) + std::fabs(right);
  if (!(r > 0.0) || !(r > tol * sides)) return false;
  double size = TermSizeOfEquation(e, b, left, right);
  // A residual beyond the tolerance of every term the equation balances is
  // small only in absolute terms (one side negligible beside the other makes
  // the relative residual the residual itself): the point is a solution only
  // where the Newton step from it moves no unknown by more than the
  // tolerance. exp(-100/T) = 1E-10 at T = 1 has a residual of 1E-10, its
  // whole right side, and a slope of 4E-42; its root is at 4.34.
  if (tol > 0.0 && size > 0.0 && r > tol * size && NewtonStepBeyondTolerance(e, b, left - right, tol)) return true;
  // Within the rounding of terms whose slopes were taken one way, it is
  // judged again with slopes taken both ways (near the minimum of a square
  // the one-way slope is the step's own size).
  if (size > 0.0 && !(r > kRoundingsOfTheTerms * DBL_EPSILON * size)) size = TermSizeOfEquation(e, b, left, right, true);
  if (!(size > 0.0) || !(r > kRoundingsOfTheTerms * DBL_EPSILON * size)) return false;
  return !RootWithinReach(e, b, kRoundingsOfTheTerms * DBL_EPSILON * size / r);
}

}  // namespace

int ReportConstrainedVariables(bool quiet, std::string* textOut) {
  BlockRec* held = &CurrentBlock();
  const double tol = StopCriteria().ResidTol;
  bool found = false;
  // The first equation left above the tolerance that rounding alone does not
  // explain; failing that, the worst one that it does.
  EquationRec* firstAtFloor = nullptr;
  BlockRec* floorBlock = nullptr;
  double floorRel = 0.0, floorSize = 0.0;
  // A relative residual within this many spreads of the rounding is as
  // small as the arithmetic makes it.
  constexpr double kFloorMargin = 4.0;
  auto judge = [&](BlockRec& b, bool isMain, EquationRec& e) {
    if (IsNotSet(e.Res)) return;
    if (!((std::fabs(e.RelRes) > tol && (std::fabs(e.Res) > tol / 1000 || UnmetAgainstItsTerms(e, b, tol))) ||
          MetOnlyAgainstAScaleOfItsOwn(e, b, tol)))
      return;
    // A tolerance of zero asks for no more than the arithmetic gives, and
    // at a multiple root that is the square root of its precision relative
    // to the terms: no variable is held away from its root, where there is
    // a root to reach.
    if (tol <= 0.0 && !UnmetAgainstItsTerms(e, b, std::sqrt(DBL_EPSILON)) && !MetOnlyAgainstAScaleOfItsOwn(e, b, tol))
      return;
    const double rel = std::fabs(e.RelRes);
    // Rounding explains the residual only where the root lies within the
    // arithmetic's reach: a value the table or function never takes
    // (a target above a table's largest value) is no matter of rounding,
    // whatever the smallest step of its residual.
    bool rootWithinReach = false;
    const double floor = RoundingFloorOfRelativeResidual(e, b, &rootWithinReach);
    if (floor > 0.0 && rel <= kFloorMargin * floor && rootWithinReach) {
      // A tolerance of zero asks for no more than the arithmetic gives.
      if (tol <= 0.0) return;
      if (firstAtFloor == nullptr || rel > floorRel) {
        firstAtFloor = &e;
        floorBlock = &b;
        floorRel = rel;
        floorSize = std::max(rel, floor);
      }
      return;
    }
    b.LastEqnHndl = &e;
    found = true;
    // The values of that block and of those after it are what the
    // iteration left, not a solution: the Solution window greys them.
    if (isMain && e.Block > 0 && (FailedBlockNo <= 0 || e.Block < FailedBlockNo)) FailedBlockNo = e.Block;
    SetCurrentBlock(isMain ? nullptr : &b);
  };
  BlockList& list = Blocks();
  auto judgedSubprogram = [&](const BlockRec& b) {
    return b.isSubProgram && b.inUse && b.CallNo > 0 && !b.isPrivate;
  };
  // A subprogram holds the solution of its last call only: each CALL is
  // evaluated again, which takes that call's own solution back into the
  // subprogram (or solves it at the call's inputs, where they moved since),
  // and its equations are judged there. The values and residuals the
  // iteration left are put back when all is met.
  std::vector<char> judged(list.blocks.size(), 0);
  std::vector<std::pair<VariableRec*, double>> leftByIteration;
  std::vector<EquationRecordKept> residualsLeft;
  for (auto& bp : list.blocks) {
    if (!bp || !judgedSubprogram(*bp)) continue;
    for (VariableRec& v : bp->Variable) leftByIteration.emplace_back(&v, v.Value);
    for (auto& e : bp->Equations)
      if (e) residualsLeft.emplace_back(*e);
  }
  constexpr int kNestedCalls = 8;
  std::function<void(BlockRec&, bool, int)> judgeBlock = [&](BlockRec& b, bool isMain, int depth) {
    for (auto& e : b.Equations) {
      if (found || AbortFlag) return;
      if (!e) continue;
      const int callee = e->CallBlockNo;
      if (callee > 0 && callee < static_cast<int>(list.blocks.size()) && depth < kNestedCalls &&
          list.blocks[static_cast<size_t>(callee)] && judgedSubprogram(*list.blocks[static_cast<size_t>(callee)])) {
        bool solved = false;
        {
          const CallSolutionsTakenBack takenBack;
          const EquationProbeScope probing(*e, b);
          ClearError();
          SafeResidual(*e);
          solved = ErrorState <= 0;
        }
        if (solved) {
          judged[static_cast<size_t>(callee)] = 1;
          judgeBlock(*list.blocks[static_cast<size_t>(callee)], false, depth + 1);
          if (found || AbortFlag) return;
        }
      }
      judge(b, isMain, *e);
    }
  };
  judgeBlock(MainBlock(), true, 0);
  for (size_t k = 0; k < list.blocks.size() && !found; ++k) {
    BlockRec* b = list.blocks[k].get();
    if (b == nullptr || b == &MainBlock() || judged[k] || !judgedSubprogram(*b)) continue;
    judgeBlock(*b, false, 1);
  }
  if (!found) {
    for (auto& [v, value] : leftByIteration) v->Value = value;
    for (const EquationRecordKept& r : residualsLeft) r.PutBack();
  }
  int id = 0;
  if (found) {
    id = kMsgConstrained;
    SetError(kMsgConstrained);
  } else if (firstAtFloor != nullptr) {
    id = kMsgResidualBelowRounding;
    floorBlock->LastEqnHndl = firstAtFloor;
    SetCurrentBlock(floorBlock == &MainBlock() ? nullptr : floorBlock);
    // Long equations are named by their beginning.
    std::string named = firstAtFloor->PEqn;
    if (named.size() > 60) named = named.substr(0, 57) + "...";
    SetPlaceholder(1, named);
    DecForm f;
    AutoDisplayFormat(f, 2, floorSize);
    SetPlaceholder(2, FormatReal(f, floorSize));
    AutoDisplayFormat(f, 2, tol);
    SetPlaceholder(3, FormatReal(f, tol));
    SetError(id);
  }
  if (id != 0) {
    const std::string message = LoadMessage(id);
    if (textOut != nullptr) *textOut = message;
    if (!quiet) {
      if (Routes().BatchMode != 0) {
        Alert(message, kAlertError, true);
      } else {
        std::string text = message + LoadMessage(kMsgMoreInformationQuestion);
        if (Alert(text, kAlertErrorYesNo, true) == kModalYes)
          DebugWindows().ShowDebugWindow(kDebugModeConstrained, &CurrentBlock());
      }
      SolutionConverged = false;
      ErrorState = 0;
      MessageHelpContext = 0;
    }
  }
  SetCurrentBlock(held == &MainBlock() ? nullptr : held);
  return id;
}

}  // namespace zor
