#include "analyses/uncertainty.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "analyses/run_solver.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/message_ids.h"
#include "core/model.h"
#include "core/model_events.h"
#include "core/numformat.h"
#include "core/numtext.h"
#include "core/options.h"
#include "core/run_context.h"
#include "core/textutil.h"
#include "core/uncertainty_amount.h"
#include "equations/compile_state.h"
#include "equations/report.h"
#include "equations/summary.h"
#include "equations/varinfo_directive.h"
#include "solver/blocking.h"
#include "solver/guesslimits.h"
#include "solver/newton.h"
#include "solver/solve_driver.h"
#include "tables/table_model.h"

namespace zor {

namespace {
UncertaintyLists g_lists;
// The results the Solution window shows, and the solution notice they belong
// to: they go with the next solution (one propagation state per process).
UncertaintyResultsView g_shown;
uint64_t g_shownRevision = 0;

// A compile made by CompileForPropagation for the propagation that follows.
struct HeldCompile {
  bool held = false;
  std::string text;                // the Equations text compiled
  uint64_t solutionRevision = 0;   // the notice count the compile left
};
// Global as the compiled Main block it describes is: one pending hold per process.
HeldCompile g_heldCompile;

bool Given(double u) { return !IsNotSet(u) && u < 9.0e307; }

bool AnyUncertaintyRole() {
  for (const VariableRec& v : MainBlock().Variable)
    if (v.UncertaintyPos != kNoUncertaintyRole) return true;
  return false;
}

// The run context a propagation compiles and solves in.
void EnterPropagationContext() {
  ActiveRun().UncertaintyMode = true;
  ActiveRun().KeepOneUnknownEquations = true;
  ActiveRun().QuietCompile = true;
  ActiveRun().TableRunNumber = 0;
  ActiveRun().ProgressHeldByDriver = true;
}

// Whether the held compile stands for the equations as they are now; the
// hold ends either way.
bool TakeHeldCompile() {
  const HeldCompile h = std::move(g_heldCompile);
  g_heldCompile = HeldCompile{};
  return h.held && EquationsCompiled && SolutionEvents().Revision() == h.solutionRevision &&
         !AnyUncertaintyRole() && Editor().Text() == h.text;
}

VariableRec* MainVar(int k) {
  BlockRec& m = MainBlock();
  return k >= 1 && k <= m.NVars() ? &m.Var(k) : nullptr;
}

// Column of the current Parametric table named like Main variable k; 0 none.
int ColumnOfMainVariable(const TableRec& t, int k) {
  const VariableRec* v = MainVar(k);
  return v != nullptr ? t.ColumnIndex(v->Name) : 0;
}

std::string Formatted(const VariableRec& v, double x) { return FormatNumber(x, v.DisplayF); }

void SetGuessesToValues() {
  for (VariableRec& v : MainBlock().Variable)
    if (!v.isStringVar && std::isfinite(v.Value) && !IsNotSet(v.Value)) v.Guess = v.Value;
}

// The root-sum-square of the terms, scaled by the largest so that terms
// whose squares overflow (or underflow) still give their sum; infinite or
// NaN when a term is.
double RootSumSquare(const std::vector<double>& terms) {
  double big = 0;
  for (double t : terms) {
    if (!std::isfinite(t)) return std::fabs(t);
    big = std::max(big, std::fabs(t));
  }
  if (big == 0) return 0;
  double s = 0;
  for (double t : terms) s += (t / big) * (t / big);
  return big * std::sqrt(s);
}

// A measured variable's band so narrow that both ends round to its value
// gives no derivative: said, not shown as a zero uncertainty.
bool BandTooNarrow(const VariableRec& v, double x0, double uu, double xp, double xm) {
  if (!(uu != 0) || (xp != x0 && xm != x0)) return false;
  StoredMessageText = "The uncertainty of " + v.Name +
                      " is too small to change its value: the propagation can not be computed.";
  SetError(kMsgStoredText);
  return true;
}

// One solution at a perturbed point. The derivative is the difference of
// two such solutions over a small band, so a solution stopped at the
// solver's usual residual tolerance would put an error of that tolerance
// over the band into it (an implicit equation's unknown moves by only a
// little across the band). The perturbed points are solved to a residual a
// millionth of that tolerance; where the equations can not get there (the
// rounding of large terms), to the usual one.
bool SolvePerturbed(RunSolver& rs, int run, int varNo, double x, const std::function<void()>& fromBase) {
  bool ok = false;
  {
    // The tighter tolerance and the silence hold for this solution only,
    // however it ends.
    struct Tightened {
      StopCriteriaRec& stop = StopCriteria();
      FormatInfoRec& fi = FormatInfo();
      const StopCriteriaRec held = stop;
      const bool warn = fi.ShowWarnings;
      Tightened() {
        stop.ResidTol = held.ResidTol * 1e-6;
        fi.ShowWarnings = false;  // the usual solution below warns as it would
      }
      ~Tightened() {
        stop = held;
        fi.ShowWarnings = warn;
      }
    } tightened;
    fromBase();
    ok = rs.Solve(run, varNo, x);
  }
  if (!ok && ErrorState != kMsgCancelled && !AbortFlag) {
    ClearError();
    fromBase();
    ok = rs.Solve(run, varNo, x);
  }
  // The error names the measured variable whose perturbation made it (the
  // equation it stopped in stays the one shown).
  const VariableRec* v = MainVar(varNo);
  if (!ok && ErrorState > 0 && ErrorState != kMsgCancelled && ErrorState != kMsgErrorInRun && v != nullptr) {
    const std::string why = ErrorState == kMsgStoredText ? StoredMessageText : LoadMessage(ErrorState);
    StoredMessageText = "The uncertainties were not propagated: the equations could not be solved with " +
                        v->Name + " = " + Formatted(*v, x) + ": " + why;
    ErrorState = kMsgStoredText;
  }
  return ok;
}

// Why the last propagation failed, as its alert said it.
std::string g_failure;

// Tells a failure of the propagation and keeps its text for the caller.
void Refuse(const std::string& text, int kind = kAlertError) {
  g_failure = text;
  Alert(text, kind, true);
}

void ShowError() {
  const EquationRec* e = MainBlock().LastEqnHndl;
  int err = ErrorState;
  if (err == kMsgErrorInRun) {
    // Equations and unknowns do not match: the count and verdict as a solve
    // gives them.
    BlockRec& m = MainBlock();
    DegreesOfFreedom = static_cast<int32_t>(m.VarRefNo.size()) - ActiveEquationCount(m);
    const bool quiet = ActiveRun().QuietCompile;
    ActiveRun().QuietCompile = false;
    const std::string text = CompileStatisticsText(m, 0);
    ActiveRun().QuietCompile = quiet;
    Refuse(text);
    ErrorState = 0;
    return;
  }
  g_failure = EquationErrorText(err);
  if (e != nullptr) ReportEquationError(err, e->SelBeg, e->SelEnd, e->LineNo);
  else ReportEquationError(err, 0, 0, 0);
  ErrorState = 0;
}
}  // namespace

UncertaintyLists& Uncertainties() { return g_lists; }
const std::string& PropagationFailureText() { return g_failure; }

void ClearUncertaintyPos(bool tableMode) {
  for (VariableRec& v : MainBlock().Variable) v.UncertaintyPos = kNoUncertaintyRole;
  g_lists.MeasVars.clear();
  g_lists.ValueVars.clear();
  if (tableMode) {
    if (TableRec* t = ParametricTable()) DisposeUncertainty(*t);
  }
}

void RefreshMeasuredUncertainties() {
  for (size_t j = 0; j < g_lists.MeasVars.size(); ++j) {
    const int w = j < g_lists.ValueVars.size() ? g_lists.ValueVars[j] : 0;
    VariableRec* v = MainVar(g_lists.MeasVars[j]);
    const VariableRec* wv = MainVar(w);
    if (v != nullptr && wv != nullptr) v->Uncertainty = wv->Value;
  }
}

bool CompileForPropagation() {
  g_heldCompile = HeldCompile{};
  ScopedRunContext ctx;
  EnterPropagationContext();
  RunSolver rs;
  ClearError();
  if (!rs.CompileForRun(0)) return false;
  // A compile that saw uncertainty roles is not the one the propagation
  // makes after the lists replaced them.
  if (!AnyUncertaintyRole()) g_heldCompile = HeldCompile{true, Editor().Text(), SolutionEvents().Revision()};
  return true;
}

bool PropagateUncertainty() {
  // Timed as a Solve is, from its compile to its end, for the Solution window.
  const CalculationEndScope timed;
  const bool compiled = TakeHeldCompile();
  UncertaintyLists& u = g_lists;
  g_failure.clear();
  const size_t nc = u.CalcVars.size(), nm = u.MeasVars.size();
  if (nc == 0 || nm == 0) return false;
  u.ValueVars.resize(nm, 0);
  ScopedRunContext ctx;
  EnterPropagationContext();
  RunSolver rs;
  ClearError();
  if (compiled) rs.UseCompiled(0);
  else if (!rs.CompileForRun(0)) return false;
  // The guesses and limits written in the text apply as they do to a solve.
  ReadVariableInfoComment(1);
  if (ErrorState > 0) {
    ShowError();
    return false;
  }
  // Every solution below writes the Integral table, which IntegralValue
  // reads, as a solve does.
  rs.MakeIntegralTable();
  if (ErrorState == kMsgCancelled) {
    ErrorState = 0;  // the user has seen why
    return false;
  }
  if (ErrorState > 0) {
    ShowError();
    return false;
  }
  // A measured variable is fixed by the equations: by an assignment, or by
  // an equation with one unknown, which is then left out (known only once
  // the base point is solved).
  auto notMeasurable = [](const VariableRec* v) {
    StoredMessageText = (v != nullptr ? DisplayVariableName(v->Name) : std::string("?")) +
                        " must be set to a value in the equations to be a measured variable.";
    Refuse(StoredMessageText);
    return false;
  };
  std::vector<int> foundByEquation;
  for (size_t j = 0; j < nm; ++j) {
    VariableRec* v = MainVar(u.MeasVars[j]);
    if (v == nullptr || v->InUse == 0) return notMeasurable(v);
    if (v->InUse > 0) foundByEquation.push_back(u.MeasVars[j]);
  }
  // The roles stand from the start: UncertaintyOf reads a measured
  // variable's own uncertainty in every solution below.
  for (VariableRec& v : MainBlock().Variable) v.UncertaintyPos = kNoUncertaintyRole;
  for (size_t j = 0; j < nm; ++j) MainVar(u.MeasVars[j])->UncertaintyPos = static_cast<int16_t>(j + 1);
  rs.SaveBase();
  rs.SaveGuesses();
  struct Restore {
    RunSolver& rs;
    ~Restore() {
      rs.RestoreGuesses();
      FreeSparseMatrices(nullptr);
    }
  } restore{rs};
  Progress().ShowProgress("Calculation Progress", 0.0);
  // A base point whose iteration stopped with equations left unsatisfied is no
  // solution to propagate from: it fails as a Solve of it does.
  bool solved = rs.Solve(0, 0, 0.0);
  if (solved) {
    ReportConstrainedVariables(true);
    solved = ErrorState <= 0;
  }
  if (!solved) {
    Progress().HideProgress();
    if (ErrorState > 0) ShowError();
    else Refuse("The uncertainties were not propagated: the equations could not be solved.");
    return false;
  }
  if (!foundByEquation.empty()) {
    const std::vector<int> fixing = rs.FixingEquations();
    for (int k : foundByEquation) {
      const int e = k - 1 < static_cast<int>(fixing.size()) ? fixing[k - 1] : -1;
      if (e < 0) {
        Progress().HideProgress();
        return notMeasurable(MainVar(k));
      }
      rs.HeldInputs.push_back({k, e, MainVar(k)->Value});
    }
  }
  // The perturbed solutions and the last one keep the base solution's blocks.
  rs.BlockingNeeded = false;
  BlockRec& m = MainBlock();
  std::vector<double> base(m.Variable.size());
  for (size_t i = 0; i < base.size(); ++i) base[i] = m.Variable[i].Value;
  u.Partials.assign(nc, std::vector<double>(nm, 0.0));
  std::vector<double> uj(nm, 0.0);
  bool failed = false;
  for (size_t j = 0; j < nm && !failed; ++j) {
    const int vn = u.MeasVars[j];
    VariableRec& v = m.Var(vn);
    const double x0 = base[vn - 1];
    double uu = v.Uncertainty;
    if (u.ValueVars[j] > 0) {
      const VariableRec* w = MainVar(u.ValueVars[j]);
      if (w == nullptr || w->InUse == 0) {
        SetPlaceholder(1, w != nullptr ? w->Name : "?");
        Refuse(LoadMessage(kMsgUncertaintyVariableNotSet), kAlertWarning);
        failed = true;
        break;
      }
      uu = base[u.ValueVars[j] - 1];
    }
    if (!Given(uu)) {
      Refuse("The uncertainty of " + v.Name + " is not set or is too large (9E307 or more): the propagation "
             "can not be computed.");
      failed = true;
      break;
    }
    if (!(uu > 0)) {
      // As a typed 0 or negative uncertainty is refused, so is one that a
      // variable gives.
      Refuse(LoadMessage(kMsgUncertaintyNotPositive));
      failed = true;
      break;
    }
    uu = UncertaintyAmount(uu, v.RelativeUC, x0);
    uj[j] = uu;
    Progress().ShowProgress("Calculating Partial Derivatives", static_cast<double>(j) / nm);
    bool clamped = false;
    double xp = x0 + uu / 2, xm = x0 - uu / 2;
    if (BandTooNarrow(v, x0, uu, xp, xm)) {
      Refuse(StoredMessageText);
      ClearError();
      failed = true;
      break;
    }
    SetCurrentBlock(nullptr);
    ClampToLimits(vn, xp, clamped);
    ClampToLimits(vn, xm, clamped);
    std::vector<double> yp(nc), ym(nc);
    for (int side = 0; side < 2 && !failed; ++side) {
      // A side that the variable's limit holds at its base value has the
      // base solution: only the other side is solved.
      if ((side == 0 ? xp : xm) == x0) {
        for (size_t i = 0; i < nc; ++i) (side == 0 ? yp : ym)[i] = base[u.CalcVars[i] - 1];
        continue;
      }
      const auto fromBase = [&] {
        for (size_t i = 0; i < base.size(); ++i) m.Variable[i].Value = base[i];
        SetGuessesToValues();
      };
      if (!SolvePerturbed(rs, 0, vn, side == 0 ? xp : xm, fromBase)) {
        failed = true;
        if (ErrorState <= 0)
          Refuse("The uncertainties were not propagated: the equations could not be solved with " + v.Name +
                 " = " + Formatted(v, side == 0 ? xp : xm) + ".");
        break;
      }
      for (size_t i = 0; i < nc; ++i) (side == 0 ? yp : ym)[i] = MainVar(u.CalcVars[i])->Value;
    }
    if (failed) break;
    for (size_t i = 0; i < nc; ++i) {
      if (xp != xm) {
        u.Partials[i][j] = (yp[i] - ym[i]) / (xp - xm);
      } else {
        u.Partials[i][j] = 0.0;
        if (i == 0) {
          SetPlaceholder(1, v.Name);
          SetPlaceholder(2, Formatted(v, x0));
          // No band to solve across: a relative uncertainty of a value of 0
          // is 0; otherwise a limit holds the variable at its value.
          Alert(LoadMessage(uu == 0 ? kMsgRelativeUncertaintyOfZero : kMsgValueAtBound), kAlertWarning, true);
        }
      }
    }
  }
  if (failed) {
    Progress().HideProgress();
    if (ErrorState > 0) ShowError();
    for (size_t i = 0; i < base.size(); ++i) m.Variable[i].Value = base[i];
    return false;
  }
  for (size_t i = 0; i < nc; ++i) {
    std::vector<double> terms(nm);
    for (size_t j = 0; j < nm; ++j) terms[j] = u.Partials[i][j] * uj[j];
    VariableRec& c = m.Var(u.CalcVars[i]);
    c.Uncertainty = RootSumSquare(terms);
    if (!std::isfinite(c.Uncertainty)) {
      StoredMessageText = "The uncertainty of " + c.Name + " is too large to be computed.";
      Progress().HideProgress();
      Refuse(StoredMessageText);
      c.Uncertainty = kNotSet;
      for (size_t k = 0; k < base.size(); ++k) m.Variable[k].Value = base[k];
      return false;
    }
    c.RelativeUC = false;
    c.UncertaintyPos = 0;
  }
  // The base solution back in place (its states too, for the Solution
  // window), solved with the new uncertainties in place, so that equations
  // reading them with UncertaintyOf hold the values just found: a measured
  // variable whose uncertainty a variable gives takes that variable's value
  // at the base point, as it does in each run of a table.
  for (size_t i = 0; i < base.size(); ++i) m.Variable[i].Value = base[i];
  RefreshMeasuredUncertainties();
  SetGuessesToValues();
  const bool resolved = rs.Solve(0, 0, 0.0);
  Progress().HideProgress();
  if (!resolved) {
    if (ErrorState > 0) ShowError();
    else Refuse("The uncertainties were not propagated: the equations could not be solved.");
    for (size_t i = 0; i < base.size(); ++i) m.Variable[i].Value = base[i];
    return false;
  }
  ErrorState = 0;
  // The Solution window lists this solution with the uncertainties.
  UncertaintyResultsView& shown = g_shown;
  shown = UncertaintyResultsView{};
  shown.calculated = u.CalcVars;
  shown.measured = u.MeasVars;
  shown.uncertaintyVariable = u.ValueVars;
  shown.partials = u.Partials;
  g_shownRevision = SolutionEvents().Revision() + 1;
  SolutionEvents().Changed();
  return true;
}

void KeepShownUncertaintyResults(uint64_t before) {
  if (g_shownRevision != 0 && g_shownRevision == before) g_shownRevision = SolutionEvents().Revision();
}

const UncertaintyResultsView* ShownUncertaintyResults() {
  return g_shownRevision != 0 && SolutionEvents().Revision() == g_shownRevision ? &g_shown : nullptr;
}

void PropagateRunUncertainty(RunSolver& runs, int run) {
  UncertaintyLists& u = g_lists;
  BlockRec& m = MainBlock();
  TableRec* t = ParametricTable();
  const size_t nc = u.CalcVars.size(), nm = u.MeasVars.size();
  u.ValueVars.resize(nm, 0);
  std::vector<double> base(m.Variable.size()), guesses(m.Variable.size());
  for (size_t i = 0; i < base.size(); ++i) {
    base[i] = m.Variable[i].Value;
    guesses[i] = m.Variable[i].Guess;
  }
  auto putBack = [&] {
    for (size_t i = 0; i < base.size() && i < m.Variable.size(); ++i) {
      m.Variable[i].Value = base[i];
      m.Variable[i].Guess = guesses[i];
    }
  };
  u.Partials.assign(nc, std::vector<double>(nm, 0.0));
  std::vector<std::vector<double>> terms(nc, std::vector<double>(nm, 0.0));
  for (size_t j = 0; j < nm; ++j) {
    const int vn = u.MeasVars[j];
    VariableRec* v = MainVar(vn);
    if (v == nullptr) continue;
    const double x0 = base[vn - 1];
    double uu = v->Uncertainty;
    if (u.ValueVars[j] > 0) {
      const VariableRec* w = MainVar(u.ValueVars[j]);
      uu = -9999;
      const int col = t != nullptr && w != nullptr ? ColumnOfMainVariable(*t, u.ValueVars[j]) : 0;
      if (col > 0 && t->IsSet(run, col)) uu = t->Cell(run, col);
      else if (w != nullptr && w->InUse != 0) uu = w->Value;
      if (uu == -9999) {
        SetPlaceholder(1, w != nullptr ? w->Name : "?");
        SetError(kMsgUncertaintyValueNeeded);
        putBack();
        return;
      }
    }
    if (!Given(uu)) {
      SetPlaceholder(1, v->Name);
      SetError(kMsgUncertaintyValueNeeded);
      putBack();
      return;
    }
    if (!(uu > 0)) {
      SetError(kMsgUncertaintyNotPositive);
      putBack();
      return;
    }
    uu = UncertaintyAmount(uu, v->RelativeUC, x0);
    const double h = uu / 2;
    double xs[2] = {x0 + h, x0 - h};
    if (BandTooNarrow(*v, x0, uu, xs[0], xs[1])) {
      putBack();
      return;
    }
    std::vector<double> y[2] = {std::vector<double>(nc), std::vector<double>(nc)};
    for (int side = 0; side < 2; ++side) {
      bool clamped = false;
      double x = xs[side];
      SetCurrentBlock(nullptr);
      ClampToLimits(vn, x, clamped);
      if (clamped || ErrorState > 0) {
        ErrorState = 0;
        SetPlaceholder(1, v->Name);
        SetError(kMsgUncertaintyCrossesBounds);
        putBack();
        return;
      }
      xs[side] = x;
      const auto fromBase = [&] {
        for (size_t i = 0; i < base.size(); ++i) m.Variable[i].Value = base[i];
        SetGuessesToValues();
      };
      if (!SolvePerturbed(runs, run, vn, x, fromBase)) {
        putBack();
        return;
      }
      for (size_t i = 0; i < nc; ++i) y[side][i] = MainVar(u.CalcVars[i])->Value;
    }
    for (size_t i = 0; i < nc; ++i) {
      // Guarded on the band itself: a zero band gives no derivative.
      u.Partials[i][j] = xs[0] != xs[1] ? (y[0][i] - y[1][i]) / (xs[0] - xs[1]) : 0.0;
      if (u.Partials[i][j] != 0.0) terms[i][j] = u.Partials[i][j] * uu;
    }
    if (t != nullptr) {
      const int col = ColumnOfMainVariable(*t, vn);
      if (TDataLink* c = t->Col(col); c != nullptr && c->UncertData.size() > static_cast<size_t>(run))
        c->UncertData[run] = uu;
    }
  }
  for (size_t i = 0; i < nc; ++i) {
    VariableRec* c = MainVar(u.CalcVars[i]);
    if (c == nullptr) continue;
    c->Uncertainty = RootSumSquare(terms[i]);
    if (!std::isfinite(c->Uncertainty)) {
      StoredMessageText = "The uncertainty of " + c->Name + " is too large to be computed.";
      SetError(kMsgStoredText);
      c->Uncertainty = kNotSet;
      putBack();
      return;
    }
    c->RelativeUC = false;
    if (t != nullptr) {
      const int col = ColumnOfMainVariable(*t, u.CalcVars[i]);
      if (TDataLink* d = t->Col(col); d != nullptr && d->UncertData.size() > static_cast<size_t>(run))
        d->UncertData[run] = c->Uncertainty;
    }
  }
  // The run's own solution back, for the row to be written from it.
  for (size_t i = 0; i < base.size(); ++i) m.Variable[i].Value = base[i];
  SetGuessesToValues();
  runs.Solve(run, 0, 0.0);
  for (size_t i = 0; i < guesses.size() && i < m.Variable.size(); ++i) m.Variable[i].Guess = guesses[i];
}

}  // namespace zor
