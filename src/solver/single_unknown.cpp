#include "solver/single_unknown.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <functional>
#include <queue>
#include <unordered_map>
#include <utility>
#include <vector>
#include <string>

#include "core/abort.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/model.h"
#include "core/options.h"
#include "core/tokens.h"
#include "core/values.h"
#include "core/varupkeep.h"
#include "equations/compile_state.h"
#include "equations/names.h"
#include "solver/blocking.h"
#include "solver/evaluator.h"
#include "solver/guesslimits.h"
#include "solver/jacobian.h"
#include "solver/operand_text.h"
#include "solver/root_approach.h"
#include "solver/solver_state.h"

namespace zor {

bool IsSubprogramOrCommonCall(const EquationRec& eqn) { return eqn.CallBlockNo > 0; }

namespace {

// The variable that the last successful SolveOneEquation made known.
int g_lastSolvedVar = 0;

// For each equation solved on its own, the variable it was solved for: the
// verdict moves that one alone when it looks for a root nearby (the other
// variables the equation names were known, however they came to be: a
// free variable of Min/Max, a value set from a file). The entries belong to
// the compile whose equations they name (CompileRunSerial): a later compile
// makes its equations anew, and one of them may sit at the address of an
// equation of an earlier compile, or be that equation taken again from the
// pool of compiled equations, while its variables are numbered anew. The
// table is emptied when it is first used under another compile.
std::unordered_map<const EquationRec*, int>& UnknownsSolvedFor() {
  struct ForOneCompile {
    std::unordered_map<const EquationRec*, int> solvedFor;
    uint64_t compile = 0;
  };
  static ForOneCompile table;
  if (table.compile != CompileRunSerial) {
    table.solvedFor.clear();
    table.compile = CompileRunSerial;
  }
  return table.solvedFor;
}

void FailEarly(EquationRec& e) {
  e.Res = kNotSet;
  e.RelRes = kNotSet;
}

double Residual(EquationRec& e, VariableRec& v, double x) {
  v.Value = x;
  return SafeResidual(e);
}

// The residual at x, a look beside the current point: the unknown goes back
// to `back`, and the equation's record and the error state are left as they
// were. False where the equation cannot be evaluated at x.
bool ResidualBeside(EquationRec& e, VariableRec& var, double x, double back, double& r) {
  const SavedErrorState saved;
  const EquationRecordKept record(e);
  r = Residual(e, var, x);
  const bool evaluated = ErrorState <= 0;
  saved.Restore();
  var.Value = back;
  record.PutBack();
  return evaluated;
}

// A trial value at which the equation cannot be evaluated (a property call
// outside its fluid's range, say, where the previous point x0 was inside it)
// is a step too long, not the user's error: the step is halved back towards
// x0 until the equation evaluates. True with x and r the shortened point;
// false with the error of the last trial set, when no step short of x0
// evaluates or the run was cancelled.
bool ShortenFailedStep(EquationRec& e, VariableRec& var, double x0, double& x, double& r) {
  for (int k = 0; k < 40 && ErrorState > 0; ++k) {
    if (AbortFlag || ErrorState == kMsgCancelled) return false;
    const double next = x0 + (x - x0) / 2;
    if (next == x0 || next == x) return false;
    ClearError();
    MessageHelpContext = 0;
    x = next;
    r = Residual(e, var, x);
  }
  return ErrorState <= 0;
}

// Error 22 for an equation all of whose variables are known: it names the
// equation and one of its variables, preferring one that the equation spells
// in other letter case than the variable's name, since names ignore case.
void ReportResetsVariable(const EquationRec& e) {
  const BlockRec& b = CurrentBlock();
  std::string text = e.PEqn;
  if (!text.empty() && text[0] == '~') text.erase(0, 1);
  std::string name, caseNote;
  const auto& pol = e.PolArray;
  for (size_t i = 0; i < pol.size(); ++i) {
    const int32_t t = pol[i];
    if (t > 0 || !tok::HasArgWord(t) || i + 1 >= pol.size()) continue;
    const int v = pol[++i];
    if ((t != tok::Var && t != tok::ImagVar) || v < 1 || v > b.NVars()) continue;
    const std::string& stored = b.Var(v).Name;
    if (name.empty()) name = stored;
    caseNote = LetterCaseNote(text, stored);
    if (!caseNote.empty()) {
      name = stored;
      break;
    }
  }
  SetPlaceholder(1, text);
  SetPlaceholder(2, name);
  SetPlaceholder(3, caseNote);
  SetError(kMsgResetsVariable);
}

// Takes a root that meets the tolerance on to the value doubles resolve:
// secant steps from the slope in hand (one evaluation each) for as long as
// each shrinks to less than half the one before and is larger than a few
// units in the last place of the unknown. A later equation that takes a
// small difference of this unknown would otherwise enlarge a
// tolerance-sized error many times. A step that leaves the equation's
// domain, or makes the residual grow, is taken back.
void PolishRoot(EquationRec& e, VariableRec& var, int vno, double& x, double& r, double stepPerResidual) {
  constexpr int kMaxSteps = 8;
  constexpr double kUlps = 4.0;
  double previous = HUGE_VAL;
  for (int k = 0; k < kMaxSteps && r != 0.0 && std::isfinite(stepPerResidual) && stepPerResidual != 0.0; ++k) {
    const double step = r * stepPerResidual;
    if (!(std::fabs(step) > kUlps * DBL_EPSILON * std::fabs(x)) || !(std::fabs(step) < 0.5 * previous)) break;
    double xNew = x - step;
    bool moved = false;
    ClampToLimits(vno, xNew, moved);
    if (moved || xNew == x) break;
    const SavedErrorState saved;
    const double rNew = Residual(e, var, xNew);
    if (ErrorState > 0 || !(std::fabs(rNew) <= std::fabs(r))) {
      saved.Restore();
      r = Residual(e, var, x);
      break;
    }
    previous = std::fabs(step);
    if (rNew != r) stepPerResidual = (xNew - x) / (rNew - r);
    x = xNew;
    r = rNew;
  }
  var.Value = x;
}

// Whether the Newton step from x (residual r), by the slope over a small
// step at x, moves the unknown by more than the residual tolerance of its
// value and the change tolerance; a residual that does not change there asks
// for an unbounded step. The point and the equation's record are left as
// they were.
bool LocalStepBeyondTolerance(EquationRec& e, VariableRec& var, int vno, double x, double r,
                              const StopCriteriaRec& stop) {
  const double h = 1e-7 * std::max(std::fabs(x), 1e-300);
  double xh = x + h;
  bool moved = false;
  ClampToLimits(vno, xh, moved);
  if (xh == x) {
    xh = x - h;
    ClampToLimits(vno, xh, moved);
  }
  if (xh == x) return false;
  double rh = 0;
  if (!ResidualBeside(e, var, xh, x, rh) || !std::isfinite(rh)) return false;
  const double step = rh != r ? std::fabs(r * (xh - x) / (rh - r)) : HUGE_VAL;
  return step > std::max(stop.ResidTol * std::fabs(x), stop.VarChangeTol);
}

}  // namespace

int UnknownSolvedFor(const EquationRec& eqn) {
  const auto& solvedFor = UnknownsSolvedFor();
  const auto it = solvedFor.find(&eqn);
  return it == solvedFor.end() ? 0 : it->second;
}

int ExplicitSide(const EquationRec& e, int vno) {
  const auto& pol = e.PolArray;
  const size_t n = pol.size();
  if (n < 4 || pol.back() != tok::Equal) return 0;
  size_t at = n;  // position of the single reference to vno
  for (size_t i = 0; i < n; ++i) {
    const int32_t t = pol[i];
    if (t > 0 || !tok::HasArgWord(t)) continue;
    if (i + 1 >= n) return 0;
    const int32_t v = pol[++i];
    if (t == tok::ImagVar && v == vno) return 0;
    if (t != tok::Var || v != vno) continue;
    if (at != n) return 0;
    at = i - 1;
  }
  if (at == 0) return 1;
  if (at == n - 3) return 2;
  return 0;
}

void SolveOneEquation(EquationRec& e, bool& solved, int& next, bool retry) {
  const SolveIterationScope solving;
  solved = false;
  BlockRec& b = CurrentBlock();
  b.LastEqnHndl = &e;
  WarningEquation = &e;
  if (IsSubprogramOrCommonCall(e) || !e.OneUnknown) return;

  // Count the unknowns. A second one ends the count: the equation waits
  // for the blocks or a later sweep (most equations of a large set have
  // several, usually among their first operands).
  const int nvars = b.NVars();
  int unknowns = 0, last = 0;
  bool anyVariable = false;
  const auto& pol = e.PolArray;
  for (size_t i = 0; i < pol.size(); ++i) {
    int32_t t = pol[i];
    if (t == tok::TableRunNo) {
      e.UsesTableRunNo = true;
      continue;
    }
    if (t > 0 || !tok::HasArgWord(t)) continue;
    if (i + 1 >= pol.size()) break;
    int v = pol[++i];
    if (t != tok::Var && t != tok::ImagVar) continue;
    if (v < 1 || v > nvars) continue;
    anyVariable = true;
    const VariableRec& var = b.Var(v);
    if (var.InUse == -3) return;
    if (v != last && var.InUse > 0) {
      if (++unknowns > 1) return;
      last = v;
    }
  }
  // An integral along the runs of the Parametric table takes its step from
  // the run's value of the integration variable: until the run has given it
  // (before the runs, or while compiling) the equation has that unknown too,
  // whatever its integrand depends on. Outside a table run the equation is
  // evaluated, which refuses the integral with the reason.
  if (!e.Integrals.empty() && ActiveRun().TableRunNumber >= 1)
    for (const IntegralRec& r : e.Integrals)
      if (r.TableBased && r.VarNo >= 1 && r.VarNo <= nvars && b.Var(r.VarNo).InUse > 0) return;
  if (!anyVariable) {
    SetError(kMsgNoVariable);
    return;
  }
  if (unknowns == 0) {
    ReportResetsVariable(e);
    return;
  }
  const int vno = last;
  VariableRec& var = b.Var(vno);
  if (var.InUse < 0) {
    const std::string note = LetterCaseNote(e.PEqn, var.Name);
    SetPlaceholder(1, var.Name);
    SetPlaceholder(2, note);
    SetError(kMsgAlreadySet);
    return;
  }
  if (var.GuessVarNo >= 1 && !retry && !var.isStringVar) return;
  // A limit that another unknown gives has no value of this solution yet:
  // the equation waits until that unknown is known (it is looked at again
  // then) or goes to the blocks, which solve the limit first.
  for (const int lim : {static_cast<int>(var.LowerVarNo), static_cast<int>(var.UpperVarNo)})
    if (lim >= 1 && lim <= nvars && lim != vno && b.Var(lim).InUse > 0) return;

  const StopCriteriaRec& stop = StopCriteria();
  bool moved = false;
  CheckGuessLimits(vno, true);
  if (ErrorState > 0) return;
  double x0 = var.Guess;
  if (retry) x0 = (RandomUniform() - 0.5) * 10.0 * var.Guess;
  ClampToLimits(vno, x0, moved);
  var.Value = x0;
  if (ErrorState > 0) return;

  e.Block = next - 1;
  --next;
  var.DebugBlock = static_cast<int16_t>(std::max(next, -32767));
  double r0 = SafeResidual(e);
  if (ErrorState > 0) {
    if (!retry && x0 == var.Guess) ReportFailureAtGuesses({vno}, [&e] { SafeResidual(e); });
    // A random start of a repeated try that cannot be evaluated is a try
    // that failed to converge, as the one before it did: not the error of a
    // value the user never chose.
    if (retry && ErrorState != kMsgCancelled && !AbortFlag) {
      ClearError();
      SetPlaceholder(1, var.Name);
      MessageHelpContext = 389;
      SetError(kMsgEquationNoConvergence);
      SolutionFailed = true;
      ++next;
    }
    FailEarly(e);
    return;
  }
  // An equation explicit in its unknown is solved by the value of its other
  // side: one more evaluation confirms it (no iteration, and the value is the
  // evaluated one exactly).
  // The unknown's own side must have evaluated to the guess: the tokens
  // show only that the unknown opens (or closes) its side, and in "x^2 = 1"
  // the value 1 is a root, but not the one the guess asks for.
  if (const int side = var.isStringVar || b.doComplex ? 0 : ExplicitSide(e, vno);
      side != 0 && (side == 1 ? e.LeftSide : e.RightSide) == x0) {
    const double x = side == 1 ? e.RightSide : e.LeftSide;
    if (std::isfinite(x) && x >= var.Lower && x <= var.Upper && ErrorState <= 0) {
      // The value is only a candidate: in postfix form a property call whose
      // first argument is the unknown looks the same as the unknown alone on
      // its side, and the candidate is then the other side's value, which
      // may lie outside a fluid's range. An error there is the candidate's,
      // not the equation's: the iteration goes on from the guess.
      const SavedErrorState before;
      const double r = Residual(e, var, x);
      if (ErrorState <= 0 && r == 0.0) {
        solved = true;
        g_lastSolvedVar = vno;
        UnknownsSolvedFor()[&e] = vno;
        e.Res = r;
        RemoveVariableReference(vno);
        var.InUse = -1;
        e.Skip = true;
        return;
      }
      before.Restore();
      var.Value = x0;
    }
  }
  // Second point.
  double x1 = std::fabs(x0) <= 1e-16 ? 1e-4 * stop.VarChangeTol : x0 * 1.001;
  ClampToLimits(vno, x1, moved);
  if (moved) {
    if (x1 == x0) x1 = x0 == 0 ? -1e-4 * stop.VarChangeTol : x0 * 0.999;
    ClampToLimits(vno, x1, moved);
    if (moved) {
      if (BoundConflictCheck) {
        SetPlaceholder(1, var.Name);
        SetError(kMsgEqualBounds);
      }
      ++next;
      return;
    }
  }
  double r1 = Residual(e, var, x1);
  if (ErrorState > 0 && ErrorState != kMsgCancelled && !AbortFlag) {
    // The guess evaluates but the point beside it does not (a guess at the
    // edge of a fluid's range): the second point is taken on the other
    // side (up to a limit there), or failing that nearer the guess. Where
    // nothing beside the guess evaluates, the iteration goes on from the
    // first trial and its error.
    const double trial = x1, trialRes = r1;
    const SavedErrorState trialError;
    double mirror = x0 - (x1 - x0);
    bool held = false;
    ClampToLimits(vno, mirror, held);
    if (mirror != x0) {
      ClearError();
      MessageHelpContext = 0;
      x1 = mirror;
      r1 = Residual(e, var, x1);
    }
    if (ErrorState > 0 && !ShortenFailedStep(e, var, x0, x1, r1) && ErrorState != kMsgCancelled && !AbortFlag) {
      trialError.Restore();
      x1 = trial;
      r1 = trialRes;
      var.Value = trial;
    }
  }
  if (ErrorState <= 0 && std::fabs(r1 - r0) / std::fabs(x1 - x0) == 0) {
    double xt = -r1 / 2;
    ClampToLimits(vno, xt, moved);
    if (!moved) {
      x1 = xt;
      r1 = Residual(e, var, x1);
    } else {
      var.Value = x1;
    }
  }
  // Widen the second point while the residual does not move.
  if (ErrorState > 0) ErrorState = 0;
  {
    const double before = var.Value;
    for (int k = 0; k < 50 && r1 == r0; ++k) {
      x1 *= 1000;
      ClampToLimits(vno, x1, moved);
      r1 = Residual(e, var, x1);
    }
    var.Value = before;
    for (int k = 0; k < 50 && r1 == r0; ++k) {
      x1 /= 1000;
      ClampToLimits(vno, x1, moved);
      r1 = Residual(e, var, x1);
    }
  }

  // Secant iteration with halving towards the previous point.
  double xPrev = x0, fPrev = r0;
  double xPos = var.Upper, fPos = 0, xNeg = var.Lower, fNeg = 0;
  bool bisected = false;
  bool converged = false;
  // Change of the unknown per change of the residual over the last two
  // distinct points (zero until there are two).
  double stepPerResidual = 0.0;
  // The size of the last step, for how fast the steps shrink.
  double lastStep = 0.0;
  double lastFrom = x0;  // where that step started
  // How the steps approached the root (a multiple root, which doubles
  // resolve less closely, is approached by steps shrinking steadily).
  RootApproach approach;
  // After a trial x1 the equation could not be evaluated at: x1 and r1 the
  // step shortened towards x0 that evaluates; false, with the trial value
  // reported and the equation failed, when there is none.
  const auto stepBackInside = [&]() {
    const double trial = x1;
    if (ShortenFailedStep(e, var, x0, x1, r1)) return true;
    ReportTrialValueOutsideRange(var, trial);
    FailEarly(e);
    return false;
  };
  int iter = 0;
  while (true) {
    ++iter;
    if (ErrorState > 0) {
      FailEarly(e);
      return;
    }
    double x = x1, f = r1;
    NextSecantEstimate(iter, x, f, xPrev, fPrev, xPos, fPos, xNeg, fNeg, bisected);
    x0 = xPrev;
    r0 = fPrev;
    x1 = x;
    ClampToLimits(vno, x1, moved);
    // A step held at a limit does not count as a small change: the root may
    // lie beyond the limit.
    // (A clamped value stands at the limit or at the number next to it.)
    const bool heldAtLimit = moved || x1 <= std::nextafter(var.Lower, HUGE_VAL) ||
                             x1 >= std::nextafter(var.Upper, -HUGE_VAL);
    // From a point whose residual is exactly zero the estimate is that
    // point again, and its residual is the one in hand.
    if (r0 == 0.0 && x1 == x0 && var.Value == x1)
      r1 = 0.0;
    else
      r1 = Residual(e, var, x1);
    if (ErrorState > 0 && !stepBackInside()) return;
    if (!(std::fabs(x0) <= 9.99e307) || !(std::fabs(x1) <= 9.99e307)) {
      MessageHelpContext = 389;
      SetPlaceholder(1, var.Name);
      SetError(kMsgEquationNoConvergence);
      SolutionFailed = true;
      ++next;
      return;
    }
    int halvings = 0;
    while (std::fabs(r1) >= std::fabs(r0) && halvings < 20 && std::fabs(r1) > stop.ResidTol &&
           !AbortFlag) {
      x1 = x0 + (x1 - x0) / 2;
      r1 = Residual(e, var, x1);
      if (ErrorState > 0 && !stepBackInside()) return;
      ++halvings;
      PollAbort();
    }
    // Residuals met where the next step, by the slope of the last two
    // points, would still move the unknown by more than the tolerance
    // relative to its value: the point is no root yet. Near a trivial root
    // at an infinite value both sides of the equation are tiny and the
    // residual is met in absolute terms while the unknown runs off, each
    // step as large as the value itself.
    // (A step halved to nothing keeps the slope of the last two distinct
    // points.) The step is taken as the change of the unknown per change of
    // the residual: far out the slope itself underflows to zero while the
    // step it stands for is as large as ever, and then it is infinite.
    if (x1 != x0 && r1 != r0) stepPerResidual = (x1 - x0) / (r1 - r0);
    // A tolerance of zero asks for the residual the arithmetic leaves.
    bool residualMet =
        std::fabs(e.RelRes) < stop.ResidTol ||
        (stop.ResidTol <= 0.0 && std::fabs(r1) <= kRoundingsOfAResidual * ResidualRounding(e, r1));
    // A residual beyond the tolerance of both the scale it was measured
    // against and the equation's sides is met only in absolute terms (one
    // side negligible beside the other makes the relative residual the
    // residual itself): it is met where the step by the slope at the point
    // is within the tolerance. exp(-100/T) = 1E-10 at T = 1, where the left
    // side is 4E-44 and flat, is no root; the root is at 4.34.
    if (residualMet && stop.ResidTol > 0.0 && !b.doComplex && !var.isStringVar && r1 != 0.0 &&
        std::fabs(r1) > stop.ResidTol * std::fabs(e.LHS) &&
        std::fabs(r1) > stop.ResidTol * (std::fabs(e.LeftSide) + std::fabs(e.RightSide)))
      residualMet = !LocalStepBeyondTolerance(e, var, vno, x1, r1, stop);
    bool stepLarge = false;
    if (residualMet && stepPerResidual != 0.0 && r1 != 0.0) {
      const double next = std::fabs(r1) * std::fabs(stepPerResidual);
      // Steps that shrink only by a factor q each (a double root, where
      // the slope vanishes with the residual) leave the unknown about
      // next / (1 - q) from its root.
      const double step = std::fabs(x1 - x0);
      const double q = lastStep > 0.0 ? step / lastStep : 0.0;
      const double left = q > 0.5 && q < 1.0 ? next / (1.0 - q) : next;
      // What the step may keep: the tolerance relative to the unknown's own
      // size, or a step within the change tolerance that the residual's
      // rounding alone makes (a few units in the last place of the larger
      // side): a small unknown in a large equation is followed down to its
      // own size, a root at zero to the rounding.
      const double rounding = kRoundingsOfAResidual * ResidualRounding(e, r1);
      // Steps that shrink only slowly towards a multiple root at zero never
      // get within a tolerance relative to the unknown: there, once the
      // unknown is itself within the change tolerance of zero, that
      // tolerance is the limit, as it is for the iteration's own stop.
      double resolution = std::min(stop.VarChangeTol, rounding * std::fabs(stepPerResidual));
      if (q > 0.5 && q < 1.0 && std::fabs(x1) <= stop.VarChangeTol) resolution = stop.VarChangeTol;
      stepLarge = left > stop.ResidTol * std::fabs(x1) && left > resolution;
    }
    // Steps that halve a bracket or a step that overshot shrink by a half
    // whatever the root is like: only the secant's own steps tell a
    // multiple root from a simple one.
    if (x1 != x0) {
      if (!bisected && halvings == 0) approach.Step(std::fabs(x1 - x0), x1);
      lastStep = std::fabs(x1 - x0);
      lastFrom = x0;
    }
    if (iter > 1 && !stepLarge &&
        (residualMet || (std::fabs(x1 - x0) < stop.VarChangeTol && halvings > 3 && !heldAtLimit))) {
      converged = true;
      // A value held at a limit may meet the tolerance a little way from a
      // root just inside it (a vapour fraction of 1 where the root is
      // 1 - 4E-7, and the liquid, 1 minus it, is then 0 where it should be
      // 4E-7): the polish takes it there. A root beyond the limit leaves the
      // value where it is (the step is held back).
      if (residualMet && heldAtLimit && r1 != 0.0) {
        // The slope of the last two points may be far from the limit: the
        // one at the limit, taken inwards, says where the root is.
        const double h = 1e-7 * std::max(std::fabs(x1), 1e-300) * (x1 >= var.Upper - SolverStepAt(var.Upper) ? -1 : 1);
        const SavedErrorState saved;
        const double rh = Residual(e, var, x1 + h);
        if (ErrorState <= 0 && std::isfinite(rh) && rh != r1) stepPerResidual = h / (rh - r1);
        saved.Restore();
        var.Value = x1;
      }
      if (residualMet) PolishRoot(e, var, vno, x1, r1, stepPerResidual);
      // The step the slope in hand would take next belongs to the record:
      // at a simple root it is far smaller than the last.
      approach.Step(std::fabs(r1 * stepPerResidual), x1);
      break;
    }
    if (iter >= stop.Iterations || ErrorState > 0 || AbortFlag) break;
  }
  if (converged) {
    var.Value = x1;
    solved = true;
    g_lastSolvedVar = vno;
    UnknownsSolvedFor()[&e] = vno;
    e.Res = r1;
    RemoveVariableReference(vno);
    var.InUse = -1;
    e.Skip = true;
    // A multiple root (a double root) is resolved less closely than simple
    // ones: the same warning as a block of several equations gets for it.
    if (approach.Multiple() && FormatInfo().ShowWarnings) {
      // How many times the last step is smaller than the unknown: the
      // steps to a double root stop where its rounding still moves the
      // root by that much.
      const double magnitude = std::max(std::fabs(x1), 1.0);
      const double condition = magnitude / std::max(std::fabs(x1 - x0), DBL_EPSILON * magnitude);
      SetPlaceholder(1, "0");
      SetPlaceholder(2, FormatNumberText(condition));
      Warnings().AddWarning(LoadMessage(kMsgIllConditioned));
    }
    // A residual of exactly zero may be one the function meets over a
    // whole range: tanh(x) = 1 holds in the arithmetic for every x above
    // 19, though no x meets it, whether a step or the guess lands there.
    // Where it is zero a thousandth of the value away too (back toward
    // where the last step came from, or inwards from a limit), the
    // equation does not fix the unknown there: it is as ill-conditioned as
    // the arithmetic allows.
    else if (r1 == 0.0 && !var.isStringVar && FormatInfo().ShowWarnings) {
      constexpr double kFlatSpan = 1e-3;
      const double apart = kFlatSpan * (x1 != 0.0 ? std::fabs(x1) : 1.0);
      double aside = lastFrom != x1 ? (lastFrom > x1 ? x1 + apart : x1 - apart) : x1 - apart;
      if (aside < var.Lower || aside > var.Upper) aside = aside < x1 ? x1 + apart : x1 - apart;
      aside = std::min(std::max(aside, var.Lower), var.Upper);
      double there = 1.0;
      const bool flat = aside != x1 && ResidualBeside(e, var, aside, x1, there) && there == 0.0;
      e.Res = r1;
      if (flat) {
        SetPlaceholder(1, "0");
        SetPlaceholder(2, FormatNumberText(1.0 / DBL_EPSILON));
        Warnings().AddWarning(LoadMessage(kMsgIllConditioned));
      }
    }
    if (e.DoWarning && std::fabs(x1) < 0.01 * stop.VarChangeTol &&
        std::fabs(e.RelRes) > stop.ResidTol) {
      SetPlaceholder(1, VariableDisplayName(var) + "=" + FormatNumberText(x1));
      SetPlaceholder(2, FormatNumberText(stop.VarChangeTol));
      Warnings().AddWarning(LoadMessage(kMsgSmallVariableChange));
    }
    return;
  }
  if (ErrorState <= 0 && !AbortFlag) {
    SetPlaceholder(1, var.Name);
    MessageHelpContext = 389;
    SetError(kMsgEquationNoConvergence);
    SolutionFailed = true;
    ++next;
  }
}

void SolveSingleUnknownEquations(bool first) {
  const SolveIterationScope solving;
  BlockRec* held = &CurrentBlock();
  if (first) {
    BlockEquations(nullptr);
    SetCurrentBlock(held == &MainBlock() ? nullptr : held);
  }
  BlockRec& b = CurrentBlock();
  b.MaxRes = 0.0;
  if (ErrorState > 0) ErrorState = 0;
  for (const auto& e : b.Equations)
    if (e) UnknownsSolvedFor().erase(e.get());
  int next = 0;
  for (auto& e : b.Equations) {
    if (e && e->Skip && e->Block != kDirectAssignmentBlock && e->Block < next) next = e->Block;
  }
  // Sweeps over the equations in list order, repeated while a sweep solves
  // something. An equation whose variables have not changed since it was last
  // looked at would give the same answer again, so each sweep visits only the
  // equations that share a variable with one solved since their last visit
  // (all of them in the first sweep): chains typed in any order cost time in
  // proportion to their size.
  const int m = static_cast<int>(b.Equations.size());
  const int nvars = b.NVars();
  std::vector<int32_t> varPtr(static_cast<size_t>(nvars) + 2, 0), varEqs;
  {
    std::vector<int32_t> lastEq(static_cast<size_t>(nvars) + 1, -1);
    std::vector<std::pair<int32_t, int32_t>> pairs;  // (variable, equation)
    for (int k = 0; k < m; ++k) {
      const EquationRec* e = b.Equations[k].get();
      if (e == nullptr) continue;
      const auto& pol = e->PolArray;
      for (size_t t = 0; t + 1 < pol.size(); ++t) {
        if (pol[t] > 0 || !tok::HasArgWord(pol[t])) continue;
        int v = pol[++t];
        if ((pol[t - 1] != tok::Var && pol[t - 1] != tok::ImagVar) || v < 1 || v > nvars) continue;
        if (lastEq[v] != k) {
          lastEq[v] = k;
          pairs.emplace_back(v, k);
        }
        // The equation is looked at again when a limit of its variable
        // becomes known as well.
        const VariableRec& var = b.Var(v);
        if (var.LowerVarNo == 0 && var.UpperVarNo == 0) continue;
        for (const int w : {static_cast<int>(var.LowerVarNo), static_cast<int>(var.UpperVarNo)}) {
          if (w < 1 || w > nvars || lastEq[w] == k) continue;
          lastEq[w] = k;
          pairs.emplace_back(w, k);
        }
      }
    }
    for (const auto& pr : pairs) ++varPtr[pr.first + 1];
    for (int v = 1; v <= nvars + 1; ++v) varPtr[v] += varPtr[v - 1];
    varEqs.resize(pairs.size());
    std::vector<int32_t> fill(varPtr.begin(), varPtr.end() - 1);
    for (const auto& pr : pairs) varEqs[fill[pr.first]++] = pr.second;
  }
  using MinHeap = std::priority_queue<int32_t, std::vector<int32_t>, std::greater<int32_t>>;
  MinHeap cur, nextSweep;
  std::vector<char> inCur(static_cast<size_t>(m), 1), inNext(static_cast<size_t>(m), 0);
  for (int k = 0; k < m; ++k) cur.push(k);
  ReferenceRemovalBatch removals(b);
  while (!cur.empty() && ErrorState <= 0 && !AbortFlag) {
    bool productive = false;
    while (!cur.empty()) {
      if (ErrorState > 0 || AbortFlag) break;
      const int k = cur.top();
      cur.pop();
      inCur[k] = 0;
      EquationRec* e = b.Equations[k].get();
      if (e == nullptr || e->Skip || e->Block == kDirectAssignmentBlock || e->CallBlockNo > 0) {
        continue;
      }
      if (first) {
        CheckEquationGuessLimits(*e);
        if (ErrorState > 0) break;
      }
      e->Res = kNotSet;
      bool solved = false;
      SolveOneEquation(*e, solved, next, false);
      for (int tries = 0; !solved && (ErrorState == kMsgEquationNoConvergence || ErrorState == kMsgDiverged) && tries < 8 &&
                          !AbortFlag;
           ++tries) {
        ErrorState = 0;
        SolveOneEquation(*e, solved, next, true);
        PollAbort();
      }
      if (!solved) continue;
      productive = true;
      if (std::fabs(e->RelRes) > std::fabs(b.MaxRes)) b.MaxRes = e->RelRes;
      // The equations of the variable that became known are looked at again:
      // later in this sweep, or in the next one.
      const int v = g_lastSolvedVar;
      if (v >= 1 && v <= nvars) {
        for (int q = varPtr[v]; q < varPtr[v + 1]; ++q) {
          int j = varEqs[q];
          if (j > k) {
            if (!inCur[j]) {
              inCur[j] = 1;
              cur.push(j);
            }
          } else if (!inNext[j]) {
            inNext[j] = 1;
            nextSweep.push(j);
          }
        }
      }
    }
    if (!productive || ErrorState > 0) break;
    std::swap(cur, nextSweep);
    std::swap(inCur, inNext);
  }
  if (AbortFlag) {
    ErrorState = kMsgCancelled;
    b.LastEqnHndl = nullptr;
  }
}

}  // namespace zor
