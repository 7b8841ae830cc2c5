#include "solver/guesslimits.h"

#include <cmath>

#include "core/errors.h"
#include "core/host.h"
#include "core/model.h"
#include "core/options.h"
#include "core/tokens.h"
#include "core/values.h"
#include "core/varupkeep.h"
#include "equations/varinfo_directive.h"
#include "solver/solver_state.h"

namespace zor {

namespace {

bool HasNoValue(double v) { return v == kCleared; }

// Error 225 about the limits of variable varNo of b, at the $VarInfo line
// that gave them when one did.
void SetLimitError(const BlockRec& b, int varNo) {
  const TextPlace* at = VarInfoPlaceOf(b, varNo);
  SetErrorAt(kMsgLowerAboveUpper, at != nullptr ? *at : TextPlace{});
}

}  // namespace

bool LimitVariableValue(int varNo) {
  BlockRec& b = CurrentBlock();
  if (varNo < 1 || varNo > b.NVars()) return false;
  VariableRec& v = b.Var(varNo);
  if (HasNoValue(v.Value)) return false;
  if (v.Value < v.Lower) v.Value = v.Lower;
  if (v.Value > v.Upper) v.Value = v.Upper;
  return true;
}

namespace {

// The check of CheckGuessLimits. With `computedOnly`, a limit or guess given
// by a variable that is still an unknown of the set is not taken: its value
// is only a start, or what an earlier solution left, not the limit this
// solution will have. The limit counts as open for this check and the
// variable's own stored limit is left as it is.
void CheckLimits(int varNo, bool setValue, bool computedOnly) {
  BlockRec& b = CurrentBlock();
  if (!b.inUse && &b != &MainBlock()) return;
  if (varNo < 1 || varNo > b.NVars()) return;
  VariableRec& v = b.Var(varNo);
  if (v.isStringVar) return;
  const int n = b.NVars();
  auto given = [&](int k) { return k > 0 && k <= n && !(computedOnly && b.Var(k).InUse > 0); };
  double lower = v.Lower, upper = v.Upper;
  if (given(v.LowerVarNo)) v.Lower = lower = LimitVariableValue(v.LowerVarNo) ? b.Var(v.LowerVarNo).Value : kOpenLower;
  else if (v.LowerVarNo > 0 && v.LowerVarNo <= n) lower = kOpenLower;
  if (given(v.UpperVarNo)) v.Upper = upper = LimitVariableValue(v.UpperVarNo) ? b.Var(v.UpperVarNo).Value : kOpenUpper;
  else if (v.UpperVarNo > 0 && v.UpperVarNo <= n) upper = kOpenUpper;
  if (given(v.GuessVarNo) && LimitVariableValue(v.GuessVarNo)) {
    v.Guess = b.Var(v.GuessVarNo).Value;
    setValue = true;
  }
  if (setValue && v.Guess != kCleared) v.Value = v.Guess;
  if (lower > upper) {
    if (v.LowerVarNo + v.UpperVarNo == 0 || &b == &MainBlock()) {
      SetPlaceholder(1, VariableDisplayName(v));
      SetLimitError(b, varNo);
      return;
    }
  }
  if (v.Guess < lower || v.Guess > upper) {
    const int digits = 6;
    SetPlaceholder(1, VariableDisplayName(v));
    SetPlaceholder(2, FormatNumberText(v.Value, digits));
    SetPlaceholder(3, FormatNumberText(lower, digits));
    SetPlaceholder(4, FormatNumberText(upper, digits));
    MessageHelpContext = 35;
    EquationRec* held = WarningEquation;
    WarningEquation = nullptr;
    Warnings().AddWarning(LoadMessage(kMsgGuessOutsideLimitsChanged));
    WarningEquation = held;
    MessageHelpContext = 0;
    if (v.Guess < lower) v.Guess = lower;
    if (v.Guess > upper) v.Guess = upper;
  }
}

}  // namespace

void CheckGuessLimits(int varNo, bool setValue) { CheckLimits(varNo, setValue, false); }

void CheckComputedGuessLimits(int varNo) { CheckLimits(varNo, true, true); }

void CheckEquationGuessLimits(const EquationRec& eqn) {
  BlockRec& b = CurrentBlock();
  const auto& pol = eqn.PolArray;
  const size_t n = pol.size();
  for (size_t i = 0; i < n; ++i) {
    int32_t t = pol[i];
    if (t <= 0 && tok::HasArgWord(t)) {
      if (i + 1 >= n) break;
      int v = pol[++i];
      if (t == tok::Var && v >= 1 && v <= b.NVars() && b.Var(v).InUse > 0) {
        CheckComputedGuessLimits(v);
        if (ErrorState > 0) return;
      }
    }
  }
}

void CheckAllGuessLimits() {
  BlockRec* held = &CurrentBlock();
  for (auto& bp : Blocks().blocks) {
    if (!bp) continue;
    BlockRec& b = *bp;
    if (!b.inUse && &b != &MainBlock()) continue;
    SetCurrentBlock(&b);
    for (size_t i = 0; i < b.VarRefNo.size() && ErrorState <= 0; ++i) {
      CheckGuessLimits(b.VarRefNo[i], true);
    }
    if (ErrorState > 0) break;
  }
  SetCurrentBlock(held == &MainBlock() ? nullptr : held);
}

void ClampToLimits(int varNo, double& x, bool& clamped) {
  clamped = false;
  BlockRec& b = CurrentBlock();
  const int n = b.NVars();
  if (varNo < 1 || varNo > n) {
    PlaySound(Routes().Sounds[5]);
    return;
  }
  VariableRec& v = b.Var(varNo);
  if (v.isStringVar) return;
  if (v.LowerVarNo > 0 && v.LowerVarNo <= n) {
    double lv = b.Var(v.LowerVarNo).Value;
    v.Lower = HasNoValue(lv) ? kOpenLower : lv;
  }
  if (v.UpperVarNo > 0 && v.UpperVarNo <= n) {
    double uv = b.Var(v.UpperVarNo).Value;
    v.Upper = HasNoValue(uv) ? kOpenUpper : uv;
  }
  // The margin keeps a clamped value strictly inside the limits, so that a
  // limit set where a function's domain ends (LOWER=1 for ln(x - 1)) is
  // never evaluated; beside a limit of some size the margin is below one
  // unit in the last place, and the neighbouring number takes its place.
  if (x < v.Lower) {
    x = v.Lower + kClampMargin;
    if (x <= v.Lower && std::isfinite(v.Lower)) x = std::nextafter(v.Lower, HUGE_VAL);
    clamped = true;
  } else if (x > v.Upper) {
    x = v.Upper - kClampMargin;
    if (x >= v.Upper && std::isfinite(v.Upper)) x = std::nextafter(v.Upper, -HUGE_VAL);
    clamped = true;
  } else if (v.Lower == v.Upper) {
    SetPlaceholder(1, v.Name);
    SetLimitError(b, varNo);
  }
  if (&b == &MainBlock() && JacobianDepth == 0) RecordTraceValue(varNo);
}

}  // namespace zor
