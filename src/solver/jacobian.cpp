#include "solver/jacobian.h"

#include <algorithm>
#include <cfenv>
#include <cfloat>
#include <cmath>

#include "core/errors.h"
#include "core/model.h"
#include "solver/blocking.h"
#include "solver/evaluator.h"
#include "solver/guesslimits.h"
#include "solver/solver_state.h"
#include "solver/sparse_lu.h"

namespace zor {

namespace {
constexpr int kFaults = FE_OVERFLOW | FE_INVALID | FE_DIVBYZERO;
}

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
  if (v.isStringVar) return 1.0;
  const double x = v.Value;
  const double base = eqn.Res;
  double xp = std::fabs(x) <= StepThreshold ? x + 1e-5 : x * 1.00001;
  const double h = xp - x;
  bool clamped = false;
  ClampToLimits(varNo, xp, clamped);
  double c = xp - x;
  if (c == 0.0) {
    xp = x - h;
    ClampToLimits(varNo, xp, clamped);
    c = xp - x;
    if (c == 0.0) {
      v.Value = x;
      return 1.0;
    }
  }
  v.Value = xp;
  double d = SafeResidual(eqn);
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
  if (slope == 0.0 && std::fabs(base) > StepThreshold) {
    // The residual did not move: enlarge the step tenfold, up to six times.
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
      if (ErrorState > 0) break;
      slope = (d - base) / e;
      noteRounding(e);
      if (slope != 0.0) break;
    }
  }
  v.Value = x;
  return slope;
}

double CentralJacobianElement(int varNo, EquationRec& eqn, double* rounding) {
  if (rounding != nullptr) *rounding = 0.0;
  BlockRec& b = CurrentBlock();
  VariableRec& v = b.Var(varNo);
  if (v.isStringVar) return 1.0;
  const double x = v.Value;
  // The step is sized by the variable's value or its guess, whichever is
  // larger: a variable whose solution is near zero would otherwise get a
  // step that leaves only the rounding of its residuals.
  double size = std::max(std::fabs(x), std::fabs(v.Guess));
  const double h = size == 0.0 ? 1e-5 : size * 1e-5;
  double up = x + h, down = x - h;
  bool clampedUp = false, clampedDown = false;
  ClampToLimits(varNo, up, clampedUp);
  ClampToLimits(varNo, down, clampedDown);
  // Held at a limit on either side: the one-sided difference.
  if (clampedUp || clampedDown || !(up > down)) return JacobianElement(varNo, eqn, rounding);
  const double width = up - down;
  v.Value = up;
  const double ru = SafeResidual(eqn);
  const double sizeUp = std::max(std::fabs(eqn.LeftSide), std::fabs(eqn.RightSide));
  const double sidesUp = eqn.LeftSide - eqn.RightSide;
  if (ErrorState <= 0) v.Value = down;
  const double rd = ErrorState <= 0 ? SafeResidual(eqn) : 0.0;
  v.Value = x;
  if (ErrorState > 0) return kFailedValue;
  const double sizeDown = std::max(std::fabs(eqn.LeftSide), std::fabs(eqn.RightSide));
  const double sidesDown = eqn.LeftSide - eqn.RightSide;
  if (rounding != nullptr) {
    // As for the forward difference: each residual rounded to epsilon times
    // its sides, scaled as the residual was.
    const double scaleUp = sidesUp != 0.0 ? std::fabs(ru / sidesUp) : 1.0;
    const double scaleDown = sidesDown != 0.0 ? std::fabs(rd / sidesDown) : 1.0;
    *rounding = DBL_EPSILON * (sizeUp * scaleUp + sizeDown * scaleDown) / width;
  }
  return (ru - rd) / width;
}

void FillCentralJacobian(SparseStructure& s, int first, int last) {
  struct Depth {
    Depth() { ++JacobianDepth; }
    ~Depth() { --JacobianDepth; }
  } depth;
  BlockRec& b = CurrentBlock();
  const int nvars = b.NVars();
  for (int i = first; i < last && ErrorState <= 0; ++i) {
    EquationRec* e = s.rowEqn[i];
    for (int p = s.ptr[i]; p < s.ptr[i + 1] && ErrorState <= 0; ++p) {
      int v = s.var[p];
      double rounding = 0.0;
      s.val[p] = (v < 1 || v > nvars || e == nullptr) ? 0.0 : CentralJacobianElement(v, *e, &rounding);
      if (static_cast<size_t>(p) < s.rounding.size()) s.rounding[p] = rounding;
    }
    if (PollAbortSolver()) break;
  }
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

void SolveLinearSystem(SparseStructure& s, BlockLU& lu, int first, int last, double* vec,
                       int blockNo) {
  if (PollAbortSolver()) return;
  int badRow = -1;
  const bool ok = lu.Factor(s, badRow);
  LastPivotMagnitude = lu.LastPivot();
  FactoredBlockNo = blockNo;
  if (!ok) {
    BlockRec& b = CurrentBlock();
    const bool isMain = &b == &MainBlock();
    b.LastEqnHndl = (badRow >= 0 && first + badRow < last) ? s.rowEqn[first + badRow] : nullptr;
    MessageHelpContext = 362;
    if (last - first == 1) {
      SetPlaceholder(1, isMain ? std::string(" ") : " in " + b.Name);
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
