#include "solver/jacobian.h"

#include <algorithm>
#include <cfenv>
#include <cfloat>
#include <cmath>
#include <vector>

#include "core/errors.h"
#include "core/model.h"
#include "core/tokens.h"
#include "solver/blocking.h"
#include "solver/evaluator.h"
#include "solver/guesslimits.h"
#include "solver/solver_state.h"
#include "solver/sparse_lu.h"

namespace zor {

namespace {
constexpr int kFaults = FE_OVERFLOW | FE_INVALID | FE_DIVBYZERO;

// The slope of an equation's residual (left side less right side) in a
// string variable, whose value is an index no difference step may move:
// -1 where the variable is the whole right side (a = b$ solved for b$, as
// the call of a module joins a string output to the caller's variable),
// else 1.
double StringVariableSlope(const EquationRec& e, int varNo) {
  const auto& pol = e.PolArray;
  size_t end = pol.size();
  for (size_t i = 0; i < pol.size(); ++i) {
    if (pol[i] == tok::EndOfCode) {
      end = i;
      break;
    }
    if (tok::HasArgWord(pol[i])) ++i;
  }
  const bool wholeLeft = end >= 2 && pol[0] == tok::Var && pol[1] == varNo;
  const bool wholeRight = end >= 3 && pol[end - 1] == tok::Equal && pol[end - 3] == tok::Var && pol[end - 2] == varNo;
  return wholeRight && !wholeLeft ? -1.0 : 1.0;
}
}  // namespace

double SafeResidual(EquationRec& eqn) {
  // Clearing the status costs more than reading it: clear only when set.
  if (std::fetestexcept(kFaults) != 0) std::feclearexcept(kFaults);
  double r = EvaluateEquation(eqn, 0);
  const int f = std::fetestexcept(kFaults);
  if (f != 0 || !std::isfinite(r)) {
    std::feclearexcept(kFaults);
    if (ErrorState <= 0) {
      // An overflow or a division by zero comes first: the infinity it makes
      // turns into an invalid operation further on (a residual of infinity
      // less infinity), which is not what went wrong.
      if (f & FE_OVERFLOW) {
        SetError(kMsgOverflowException);
      } else if (f & FE_DIVBYZERO) {
        SetError(kMsgDivisionException);
      } else if (f & FE_INVALID) {
        SetError(kMsgInvalidOperation);
      } else {
        SetError(std::isnan(r) ? kMsgInvalidOperation : kMsgOverflowException);
      }
    }
    return 1.0;
  }
  return r;
}

double ResidualRounding(const EquationRec& eqn, double res) {
  const double sides = eqn.LeftSide - eqn.RightSide;
  const double scaled = sides != 0.0 ? std::fabs(res / sides) : 1.0;
  return DBL_EPSILON * std::max(std::fabs(eqn.LeftSide), std::fabs(eqn.RightSide)) * scaled;
}

void PrefetchRows(EquationRec* const* rows, int i, int last) {
  constexpr int kAhead = 8;
  if (i + kAhead < last && rows[i + kAhead] != nullptr) {
    const EquationRec* e = rows[i + kAhead];
    __builtin_prefetch(&e->ConArray);
    __builtin_prefetch(&e->PolArray);
    __builtin_prefetch(&e->Res);
    __builtin_prefetch(&e->Block);
    __builtin_prefetch(&e->CountUse);
  }
  if (i + kAhead / 2 < last && rows[i + kAhead / 2] != nullptr) {
    const EquationRec* e = rows[i + kAhead / 2];
    __builtin_prefetch(e->PolArray.data());
    __builtin_prefetch(e->ConArray.data());
  }
}

double JacobianElement(int varNo, EquationRec& eqn, double* rounding) {
  if (rounding != nullptr) *rounding = 0.0;
  BlockRec& b = CurrentBlock();
  VariableRec& v = b.Var(varNo);
  if (v.isStringVar) return StringVariableSlope(eqn, varNo);
  const double x = v.Value;
  const double base = eqn.Res;
  double xp = std::fabs(x) <= StepThreshold ? x + 1e-5 : x * 1.00001;
  const double h = xp - x;
  bool clamped = false;
  ClampToLimits(varNo, xp, clamped);
  double c = xp - x;
  // A step a limit holds to a few units in the last place (a clamp keeps a
  // value that near the limit) measures rounding, not a slope.
  auto none = [&](double step) { return std::fabs(step) <= 4.0 * DBL_EPSILON * std::fabs(x); };
  if (none(c)) {
    xp = x - h;
    ClampToLimits(varNo, xp, clamped);
    c = xp - x;
    if (none(c)) {
      v.Value = x;
      return 1.0;
    }
  }
  v.Value = xp;
  double d = SafeResidual(eqn);
  if (ErrorState > 0 && ErrorState != kMsgCancelled && !AbortFlag) {
    // The point evaluated but its neighbour does not (a property call
    // leaving its fluid's range, or failing to converge, just beyond it):
    // the difference is taken on the other side.
    double xm = x - h;
    ClampToLimits(varNo, xm, clamped);
    if (!none(xm - x) && xm != xp) {
      ClearError();
      MessageHelpContext = 0;
      xp = xm;
      c = xp - x;
      v.Value = xp;
      d = SafeResidual(eqn);
    }
  }
  if (ErrorState > 0) {
    v.Value = x;
    return kFailedValue;
  }
  double slope = (d - base) / c;
  // Each residual is rounded to about epsilon times the magnitudes it is the
  // difference of: the two sides, times the divisor that scaled the residual
  // when it did (the ratio of the residual to the difference of the sides).
  // The quotient carries the two roundings over the step.
  auto noteRounding = [&](double step) {
    if (rounding == nullptr || step == 0.0) return;
    const double sides = eqn.LeftSide - eqn.RightSide;
    const double scaled = sides != 0.0 ? std::fabs(d / sides) : 1.0;
    double size = std::max(std::fabs(eqn.LeftSide), std::fabs(eqn.RightSide)) * scaled;
    size = std::max(size, std::fabs(base));
    *rounding = 2.0 * DBL_EPSILON * size / std::fabs(step);
  };
  noteRounding(c);
  // The residual did not move: enlarge the step tenfold, up to six times.
  // A residual at 0 is no exception: a small variable added to large terms
  // (an integrand beside the integral's sum, times half a step) moves them
  // by less than their rounding at the first step, and a slope of 0 for it
  // would leave it out of the Newton step of the others.
  if (slope == 0.0) {
    double offset = c;
    for (int tries = 0; tries < 6; ++tries) {
      double e = 10.0 * offset;
      double xe = x + e;
      ClampToLimits(varNo, xe, clamped);
      if (e == 0.0) {
        v.Value = x;
        return 1.0;
      }
      offset = xe - x;
      v.Value = xe;
      d = SafeResidual(eqn);
      if (ErrorState > 0) {
        // A wider probe that cannot be evaluated (outside a square root's
        // or a fluid's range) widens no further: the residual did not move
        // over the steps that could be taken, and its slope is 0.
        if (ErrorState != kMsgCancelled && !AbortFlag) {
          ClearError();
          MessageHelpContext = 0;
          slope = 0.0;
        }
        break;
      }
      slope = (d - base) / e;
      noteRounding(e);
      if (slope != 0.0) break;
    }
  }
  v.Value = x;
  return slope;
}

namespace {

// The residual of eqn with variable v at x, and the magnitude its rounding
// is taken from (the larger side, scaled as the residual was). False when
// the evaluation raised an error; the error state is then put back to the
// one before the matrix was begun (which held no error: the probes run only
// while none is set), saved once for all of its probes.
bool ProbeResidual(VariableRec& v, EquationRec& eqn, double x, double& r, double& size,
                   const SavedErrorState& before) {
  v.Value = x;
  r = SafeResidual(eqn);
  if (ErrorState > 0) {
    before.Restore();
    return false;
  }
  const double sides = eqn.LeftSide - eqn.RightSide;
  const double scaled = sides != 0.0 ? std::fabs(r / sides) : 1.0;
  size = std::max(std::fabs(eqn.LeftSide), std::fabs(eqn.RightSide)) * scaled;
  return true;
}

// Whether a probe of variable varNo at p, from x, may be taken: it stays
// on the variable's side of zero, as the iteration's own forward steps do
// (a square root or a logarithm may end there), and within its limits.
bool UsableProbe(int varNo, double x, double p) {
  double held = p;
  bool clamped = false;
  ClampToLimits(varNo, held, clamped);
  return !clamped && held == p && (x == 0.0 || (p > 0.0) == (x > 0.0)) && p != 0.0;
}

// The derivative of eqn's residual with respect to variable varNo, by a
// central difference with a relative step of 1E-5 (the forward step's).
// Where a probe may not or cannot be taken (it would cross zero or a
// limit of the variable, or the equation cannot be evaluated there) the
// second-order difference from the other side is taken, failing that the
// forward difference. kFailedValue, with an error set, when no probe can
// be evaluated.
double CentralJacobianElement(int varNo, EquationRec& eqn, double* rounding,
                              const SavedErrorState& before) {
  if (rounding != nullptr) *rounding = 0.0;
  BlockRec& b = CurrentBlock();
  VariableRec& v = b.Var(varNo);
  if (v.isStringVar) return StringVariableSlope(eqn, varNo);
  const double x = v.Value;
  // The step is sized by the variable's value or its guess, whichever is
  // larger: a variable whose solution is near zero would otherwise get a
  // step that leaves only the rounding of its residuals.
  double size = std::max(std::fabs(x), std::fabs(v.Guess));
  const double h = size == 0.0 ? 1e-5 : size * 1e-5;
  auto usable = [&](double p) { return UsableProbe(varNo, x, p); };
  const double up = x + h, down = x - h;
  const bool upOk = up != x && usable(up), downOk = down != x && usable(down);
  double r0 = 0.0, r1 = 0.0, r2 = 0.0, s0 = 0.0, s1 = 0.0, s2 = 0.0;
  if (upOk && downOk) {
    if (ProbeResidual(v, eqn, up, r1, s1, before) && ProbeResidual(v, eqn, down, r2, s2, before)) {
      v.Value = x;
      const double width = up - down;
      if (rounding != nullptr) *rounding = DBL_EPSILON * (s1 + s2) / width;
      return (r1 - r2) / width;
    }
  }
  // One side only (the other is outside the domain, a limit or zero): the
  // second-order difference from that side, x, x + d and x + 2d.
  const double away = x < 0.0 ? -h : h;  // the side of the forward step
  for (const double d : {away, -away}) {
    const double p1 = x + d, p2 = x + 2.0 * d;
    if (!(p1 != x && usable(p1) && usable(p2))) continue;
    if (ProbeResidual(v, eqn, x, r0, s0, before) && ProbeResidual(v, eqn, p1, r1, s1, before) &&
        ProbeResidual(v, eqn, p2, r2, s2, before)) {
      v.Value = x;
      const double width = 2.0 * (p1 - x);
      if (rounding != nullptr) *rounding = DBL_EPSILON * (3.0 * s0 + 4.0 * s1 + s2) / std::fabs(width);
      return (-3.0 * r0 + 4.0 * r1 - r2) / width;
    }
  }
  v.Value = x;
  // Neither: the iteration's own forward difference.
  const double base = eqn.Res;
  if (!ProbeResidual(v, eqn, x, r0, s0, before)) {
    v.Value = x;
    SetError(kMsgInvalidOperation);
    return kFailedValue;
  }
  eqn.Res = r0;
  const double slope = JacobianElement(varNo, eqn, rounding);
  eqn.Res = base;
  return slope;
}

// The derivative for judging whether a matrix is singular: central
// differences over steps of 1E-3 and 2E-3 of the variable, extrapolated
// (their truncation errors go with the square of the step), whose rounding
// is a hundred times smaller than that of the iteration's steps. The
// rounding it reports is the residuals' over the steps plus the difference
// of the two quotients, which bounds what the curvature still leaves: rows
// that are dependent stay within it however the curvature differs between
// them. Where the wider probes may not be taken, the central difference of
// CentralJacobianElement.
double JudgingJacobianElement(int varNo, EquationRec& eqn, double* rounding, const SavedErrorState& before) {
  BlockRec& b = CurrentBlock();
  VariableRec& v = b.Var(varNo);
  if (v.isStringVar) {
    if (rounding != nullptr) *rounding = 0.0;
    return StringVariableSlope(eqn, varNo);
  }
  const double x = v.Value;
  const double size = std::max(std::fabs(x), std::fabs(v.Guess));
  const double h = size == 0.0 ? 1e-3 : size * 1e-3;
  const double p[4] = {x + h, x - h, x + 2.0 * h, x - 2.0 * h};
  bool ok = true;
  for (const double q : p) ok = ok && q != x && UsableProbe(varNo, x, q);
  double r[4] = {}, sz[4] = {};
  for (int k = 0; k < 4 && ok; ++k) ok = ProbeResidual(v, eqn, p[k], r[k], sz[k], before);
  v.Value = x;
  if (!ok) return CentralJacobianElement(varNo, eqn, rounding, before);
  const double near = (r[0] - r[1]) / (p[0] - p[1]);
  const double wide = (r[2] - r[3]) / (p[2] - p[3]);
  if (rounding != nullptr) {
    *rounding = 4.0 / 3.0 * DBL_EPSILON * (sz[0] + sz[1]) / (p[0] - p[1]) +
                1.0 / 3.0 * DBL_EPSILON * (sz[2] + sz[3]) / (p[2] - p[3]) + std::fabs(near - wide);
  }
  return (4.0 * near - wide) / 3.0;
}

}  // namespace

namespace {

// Fills rows first..last-1 with element(v, equation, rounding, saved), each
// entry's rounding beside it. An entry no probe can take (every one leaves
// the equations' domain) is no fault of the user's equations: the error is
// put back as it was and the caller goes without this matrix.
template <typename Element>
bool FillProbedJacobian(SparseStructure& s, int first, int last, Element element) {
  struct Depth {
    Depth() { ++JacobianDepth; }
    ~Depth() { --JacobianDepth; }
  } depth;
  BlockRec& b = CurrentBlock();
  const int nvars = b.NVars();
  const SavedErrorState saved;
  for (int i = first; i < last && ErrorState <= 0; ++i) {
    EquationRec* e = s.rowEqn[i];
    for (int p = s.ptr[i]; p < s.ptr[i + 1] && ErrorState <= 0; ++p) {
      const int v = s.var[p];
      double rounding = 0.0;
      s.val[p] = (v < 1 || v > nvars || e == nullptr) ? 0.0 : element(v, *e, &rounding, saved);
      if (static_cast<size_t>(p) < s.rounding.size()) s.rounding[p] = rounding;
    }
    if (PollAbortSolver()) break;
  }
  if (ErrorState > 0 && !AbortFlag) {
    saved.Restore();
    return false;
  }
  return ErrorState <= 0;
}

}  // namespace

namespace {

// One entry of FillWideStepJacobian: false where it cannot be taken so
// closely (the error state as before). A step whose differences the
// rounding of larger terms swamps (a large constant beside a small product)
// is widened until the variable's part stands out of that rounding.
bool WideStepElement(int varNo, EquationRec& eqn, const SavedErrorState& before, double& slope) {
  VariableRec& v = CurrentBlock().Var(varNo);
  if (v.isStringVar) return false;
  const double x = v.Value;
  // Powers of two: the probes then sit as exactly as x allows.
  double s = std::ldexp(1.0, std::ilogb(std::max(std::fabs(x), 1.0)) + 11);
  constexpr double kRoundings = 4.0;
  constexpr int kWidenings = 8;
  for (int widening = 0; widening <= kWidenings; ++widening) {
    const double p[4] = {x + s, x - s, x + 2.0 * s, x - 2.0 * s};
    for (const double q : p) {
      if (!std::isfinite(q) || q < v.Lower || q > v.Upper) return false;
    }
    double r[4] = {}, sz[4] = {};
    bool ok = true;
    for (int k = 0; k < 4 && ok; ++k) ok = ProbeResidual(v, eqn, p[k], r[k], sz[k], before);
    v.Value = x;
    if (!ok) return false;
    const double near = (r[0] - r[1]) / (p[0] - p[1]);
    const double wide = (r[2] - r[3]) / (p[2] - p[3]);
    const double nearRounding = DBL_EPSILON * (sz[0] + sz[1]) / (p[0] - p[1]);
    const double wideRounding = DBL_EPSILON * (sz[2] + sz[3]) / (p[2] - p[3]);
    if (!std::isfinite(near) || !std::isfinite(wide)) return false;
    if (std::fabs(near - wide) > kRoundings * (nearRounding + wideRounding)) return false;
    const double known = kRoundings * DBL_EPSILON * std::fabs(near);
    if (nearRounding <= known) {
      slope = near;
      return true;
    }
    // The rounding shrinks as the step grows: a step this many times wider
    // would know the coefficient (far more where none showed at all).
    const double factor = near != 0.0 ? nearRounding / known : 65536.0;
    s = std::ldexp(s, std::max(1, std::ilogb(factor) + 1));
  }
  return false;
}

}  // namespace

bool FillWideStepJacobian(SparseStructure& s, int first, int last) {
  struct Depth {
    Depth() { ++JacobianDepth; }
    ~Depth() { --JacobianDepth; }
  } depth;
  BlockRec& b = CurrentBlock();
  const int nvars = b.NVars();
  const SavedErrorState saved;
  for (int i = first; i < last; ++i) {
    EquationRec* e = s.rowEqn[i];
    if (e == nullptr || !e->Integrals.empty()) return false;
    for (int p = s.ptr[i]; p < s.ptr[i + 1]; ++p) {
      const int v = s.var[p];
      double slope = 0.0;
      if (v < 1 || v > nvars) {
        slope = 0.0;
      } else if (!WideStepElement(v, *e, saved, slope)) {
        return false;
      }
      s.val[p] = slope;
      if (static_cast<size_t>(p) < s.rounding.size()) s.rounding[p] = 0.0;
    }
    if (PollAbortSolver()) return false;
  }
  return ErrorState <= 0;
}

bool FillJudgingJacobian(SparseStructure& s, int first, int last) {
  return FillProbedJacobian(s, first, last, JudgingJacobianElement);
}

bool FillCentralJacobian(SparseStructure& s, int first, int last) {
  return FillProbedJacobian(s, first, last, CentralJacobianElement);
}

void FillJacobian(SparseStructure& s, int first, int last) {
  // Evaluations inside know that they fill a Jacobian, until it is filled.
  struct Depth {
    Depth() { ++JacobianDepth; }
    ~Depth() { --JacobianDepth; }
  } depth;
  BlockRec& b = CurrentBlock();
  const int nvars = b.NVars();
  for (int i = first; i < last && ErrorState <= 0; ++i) {
    EquationRec* e = s.rowEqn[i];
    PrefetchRows(s.rowEqn.data(), i, last);
    for (int p = s.ptr[i]; p < s.ptr[i + 1] && ErrorState <= 0; ++p) {
      int v = s.var[p];
      double rounding = 0.0;
      if (v < 1 || v > nvars || e == nullptr) {
        s.val[p] = 0.0;
      } else {
        s.val[p] = JacobianElement(v, *e, &rounding);
      }
      if (static_cast<size_t>(p) < s.rounding.size()) s.rounding[p] = rounding;
    }
    // A cancel request only stops the work; it never touches the matrix.
    if (PollAbortSolver()) break;
  }
}

namespace {

// A block refused because the rounding of its differences could make its
// matrix singular is judged again on differences that carry far less
// rounding (JudgingJacobianElement): an ill-conditioned but regular block
// whose entries the iteration's steps resolve too coarsely is factored on
// those and solved; dependent rows stay within the rounding of these too.
// The residuals of the point are evaluated again (the probes left their
// own). False, with the refusal as it was, when the second matrix is
// singular too or cannot be taken.
bool JudgeAgainWithWiderSteps(SparseStructure& s, BlockLU& lu, int first, int last, int& badRow) {
  const std::vector<double> heldVal(s.val.begin() + s.ptr[first], s.val.begin() + s.ptr[last]);
  const std::vector<double> heldRounding =
      s.rounding.size() >= static_cast<size_t>(s.ptr[last])
          ? std::vector<double>(s.rounding.begin() + s.ptr[first], s.rounding.begin() + s.ptr[last])
          : std::vector<double>();
  auto putBack = [&]() {
    std::copy(heldVal.begin(), heldVal.end(), s.val.begin() + s.ptr[first]);
    if (!heldRounding.empty()) std::copy(heldRounding.begin(), heldRounding.end(), s.rounding.begin() + s.ptr[first]);
  };
  bool ok = FillJudgingJacobian(s, first, last);
  for (int i = first; i < last && ErrorState <= 0; ++i) {
    if (s.rowEqn[i] != nullptr) s.rowEqn[i]->Res = SafeResidual(*s.rowEqn[i]);
  }
  if (ErrorState > 0) return false;
  int again = -1;
  if (ok) ok = lu.Factor(s, again);
  if (!ok) putBack();
  if (ok) badRow = -1;
  return ok;
}

}  // namespace

void SolveLinearSystem(SparseStructure& s, BlockLU& lu, int first, int last, double* vec,
                       int blockNo) {
  if (PollAbortSolver()) return;
  int badRow = -1;
  bool ok = lu.Factor(s, badRow);
  if (!ok && lu.RefusedByRounding() && JacobianDepth == 0) ok = JudgeAgainWithWiderSteps(s, lu, first, last, badRow);
  LastPivotMagnitude = lu.LastPivot();
  FactoredBlockNo = blockNo;
  if (!ok) {
    BlockRec& b = CurrentBlock();
    const bool isMain = &b == &MainBlock();
    b.LastEqnHndl = (badRow >= 0 && first + badRow < last) ? s.rowEqn[first + badRow] : nullptr;
    MessageHelpContext = 362;
    if (last - first == 1) {
      // The block and its one variable are named: the equation alone does
      // not say which of its variables the block was solving for.
      const int v = s.colVar[static_cast<size_t>(first)];
      std::string p1 = " " + std::to_string(blockNo);
      if (v >= 1 && v <= b.NVars()) p1 += " (" + VariableDisplayName(b.Var(v)) + ")";
      if (!isMain) p1 += " in " + b.Name;
      SetPlaceholder(1, p1);
      SetError(kMsgSingularJacobian);
    } else {
      std::string p1 = std::to_string(blockNo);
      if (!isMain) p1 += " in " + b.Name;
      SetPlaceholder(1, p1);
      SetPlaceholder(2, "Computational Flow");
      SetError(kMsgBlockInconsistency);
    }
    return;
  }
  if (PollAbortSolver()) return;
  lu.Solve(vec, vec);
}

}  // namespace zor
