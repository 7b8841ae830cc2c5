// The min/max run over the compiled Main set, its degrees-of-freedom check
// and the command that compiles and runs it.
#include <algorithm>
#include <cmath>
#include <optional>

#include "analyses/minmax/minmax.h"
#include "analyses/run_solver.h"
#include "analyses/solve_table.h"
#include "core/abort.h"
#include "core/errors.h"
#include "core/held_warnings.h"
#include "core/host.h"
#include "core/message_ids.h"
#include "core/model.h"
#include "core/model_events.h"
#include "core/numformat.h"
#include "core/options.h"
#include "core/progress_model.h"
#include "core/property_object.h"
#include "core/run_context.h"
#include "core/textutil.h"
#include "core/tokens.h"
#include "core/values.h"
#include "core/varupkeep.h"
#include "core/write_access.h"
#include "equations/compile_only_scope.h"
#include "equations/compile_state.h"
#include "equations/directives.h"
#include "equations/driver.h"
#include "equations/integral_compile.h"
#include "equations/routines.h"
#include "equations/solution_state.h"
#include "equations/services.h"
#include "equations/summary.h"
#include "equations/varinfo_directive.h"
#include "solver/blocking.h"
#include "solver/solution_scope.h"
#include "solver/guesslimits.h"
#include "solver/newton.h"
#include "solver/routines_eval.h"
#include "solver/solver_state.h"
#include "solver/solve_driver.h"
#include "tables/table_model.h"
#include "windows/solution/solution_analyses.h"
#include "windows/solution/solution_window.h"

namespace zor {

namespace {

// The free variables of the Main set as the evaluations see them.
class EquationsTrialModel : public TrialModel {
 public:
  EquationsTrialModel(const MinMaxRec& r) {
    objective_ = r.ObjectiveVarNo;
    for (int i = 0; i < r.NFree; ++i) free_.push_back(r.FreeVars[static_cast<size_t>(i)]);
  }
  int FreeCount() const override { return static_cast<int>(free_.size()); }
  double Value(int i) const override { return V(i).Value; }
  void SetValue(int i, double v) override { V(i).Value = v; }
  double Lower(int i) const override { return V(i).Lower; }
  double Upper(int i) const override { return V(i).Upper; }
  double Guess(int i) const override { return V(i).Guess; }
  void RefreshLimits() override {
    BlockRec& m = MainBlock();
    auto valueOf = [&](int k, double& into) {
      if (k >= 1 && k <= m.NVars()) into = m.Var(k).Value;
    };
    for (int i = 0; i < FreeCount(); ++i) {
      VariableRec& v = V(i);
      valueOf(v.GuessVarNo, v.Guess);
      valueOf(v.UpperVarNo, v.Upper);
      valueOf(v.LowerVarNo, v.Lower);
    }
  }
  // Whether anything is left to solve once the free variables are set: the
  // unknowns of the structure as the run took it, before any trial's
  // one-unknown equations left them.
  bool HasUnknowns() const override {
    return base_.Saved() ? !base_.Unknowns().empty() : !MainBlock().VarRefNo.empty();
  }

  // The structure with the free variables held and nothing solved for the
  // trial points: each trial starts from it, with the values it was given.
  void SaveBase() { base_.Save(false); }
  void RestoreBase() { base_.Restore(); }

  // A trial point is solved as a plain solution of the equations with the
  // free variables set: the equations with one unknown one at a time, then
  // the blocks of the rest from their guesses, blocked for this point. When
  // that fails, the blocks are solved once more from the values the trial
  // before left (a near point: a derivative that vanishes at a guess, a
  // guess on the wrong branch).
  void Solve() override {
    // Each trial point starts as a solve does, whatever the one before left.
    SolutionScope solution;
    BlockRec& m = MainBlock();
    std::vector<double> near(m.Variable.size());
    for (size_t i = 0; i < near.size(); ++i) near[i] = m.Variable[i].Value;
    bool blocksFailed = false;
    auto attempt = [&](bool fromNear) {
      RestoreBase();
      SetCurrentBlock(nullptr);
      ClearError();
      SolveSingleUnknownPass(false);
      if (ErrorState > 0 || m.VarRefNo.empty()) return;
      CheckAllGuessLimits();
      if (ErrorState > 0) return;
      if (fromNear)
        for (const int16_t k : m.VarRefNo) {
          VariableRec& v = m.Var(k);
          const double x = near[static_cast<size_t>(k - 1)];
          if (std::isfinite(x) && std::fabs(x) < kNotSet) v.Value = std::clamp(x, v.Lower, v.Upper);
        }
      // The unknowns left differ from point to point: blocks made for
      // another point (a table run keeps them) do not serve.
      FreeSparseMatrices(&m);
      SetCurrentBlock(nullptr);
      m.Iteration = 1;
      SolveBlocks();
      blocksFailed = ErrorState > 0;
    };
    attempt(false);
    // The one-unknown equations start from the guesses either way: only the
    // blocks can gain from the other start.
    if (blocksFailed && ErrorState != kMsgCancelled && ErrorState != kMsgTimeExceeded && !AbortFlag && base_.Saved())
      attempt(true);
    SetCurrentBlock(nullptr);
    if (ErrorState <= 0) ReportConstrainedVariables(true);
  }
  double Objective() const override { return MainBlock().Var(objective_).Value; }
  void SetObjective(double v) { MainBlock().Var(objective_).Value = v; }
  // The test of a plain solution: an equation whose relative residual is
  // above the tolerance (and whose residual is not negligible itself). The
  // block's MaxRes after a solution is the largest residual in the
  // equations' own units, which an equation of large terms exceeds at any
  // solution.
  bool ResidualsTooLarge() const override {
    if (!HasUnknowns()) return false;
    const double tol = StopCriteria().ResidTol;
    for (const auto& e : MainBlock().Equations)
      if (e && !IsNotSet(e->Res) && std::fabs(e->RelRes) > tol && std::fabs(e->Res) > tol / 1000) return true;
    return false;
  }
  std::string ObjectiveName() const override { return MainBlock().Var(objective_).Name; }
  std::string FreeName(int i) const override { return V(i).Name; }
  int VarNo(int i) const { return free_[static_cast<size_t>(i)]; }

 private:
  VariableRec& V(int i) const { return MainBlock().Var(free_[static_cast<size_t>(i)]); }
  int objective_ = 0;
  std::vector<int> free_;
  MainSetBase base_;
};

// Solves the equations at run's best point once more, so that the
// solution shown is that point's with its own warnings (those of the trial
// points were held back; the memos of property and routine calls are
// forgotten, as an answer taken from one raises none). A search that ended
// at a point it could not solve again (the calculation time spent) keeps
// the solution it has. The error that ended the search (a cancel, the call
// limit, a failed point with "Stop if error occurs") stays for the caller.
// run.trialFailed tells whether the equations stand solved there.
void SolveAgainAtBest(MinMaxRun& run) {
  const int n = run.n();
  if (run.solvedAt == run.bestPoint && ErrorState == kMsgTimeExceeded) {
    run.trialFailed = false;
    for (int i = 0; i < n; ++i) run.model.SetValue(i, run.bestPoint[static_cast<size_t>(i)]);
    return;
  }
  if (ErrorState == kMsgTimeExceeded) {
    run.trialFailed = true;
    return;
  }
  const bool abort = AbortFlag;
  const int error = ErrorState;
  const std::string stored = StoredMessageText;
  AbortFlag = false;
  ClearError();
  // A point that solved once and fails now (a solution from other start
  // values) is not shown as solved.
  const ResolvingBestScope again(run);
  ForgetPropertyMemos();
  ForgetRoutineCallMemos();
  run.trialFailed = !SolveAtPoint(run, run.bestPoint);
  if (ErrorState <= 0) {
    ErrorState = error;
    StoredMessageText = stored;
  }
  AbortFlag = abort;
}

MinMaxOutcome g_outcome;
// The runs of the Min/Max table in progress whose searches ended short,
// with why (RunMinMaxTable starts the list).
std::vector<std::pair<int, std::string>> g_shortRuns;
std::optional<MinMaxSummary> g_summary;
// The solution notice the last run made: its heading stays with that
// solution and goes with the next one.
uint64_t g_summaryRevision = 0;

class MinMaxResults final : public SolutionAnalyses {
 public:
  const MinMaxSummary* MinMax() const override {
    return g_summary && SolutionEvents().Revision() == g_summaryRevision ? &*g_summary : nullptr;
  }
};
MinMaxResults g_results;

bool CallsCommonRoutine() {
  for (const auto& r : RoutineTable())
    if (r && r->HasCommon && r->CalledThisCompile) return true;
  return false;
}

void ShowFreeVariableError() {
  std::string text = ErrorState == kMsgStoredText ? StoredMessageText : LoadMessage(ErrorState);
  const int saved = ErrorState;
  // A calculate button without confirmations reports the error only.
  if (ActiveRun().SkipCalcConfirms) {
    Alert(text, kAlertError, true);
  } else if (Alert(text + LoadMessage(kMsgShowDebugQuestion), kAlertErrorYesNo, true) == kModalYes) {
    SetCurrentBlock(nullptr);
    SolutionWindow().ShowDebugWindow();
  }
  ActiveRun().MinMaxMode = false;
  ErrorState = saved;
}

bool ValidVar(int k) { return k >= 1 && k <= MainBlock().NVars(); }

// The equations with one unknown followed through the structure with the
// free variables held, as the solution of every trial point takes them: an
// equation that this leaves without an unknown fixes a free variable from
// the other free ones (the choice is overspecified there and underspecified
// elsewhere, whatever the values). Answers the message that names the first
// free variable of that equation; empty when there is none.
std::string FreeVariableFixedByOthers(const std::vector<int>& freeVars) {
  const BlockRec& m = MainBlock();
  const int nvars = m.NVars();
  std::vector<char> known(static_cast<size_t>(nvars) + 1, 1);
  for (const int16_t k : m.VarRefNo)
    if (k >= 1 && k <= nvars) known[static_cast<size_t>(k)] = 0;
  std::vector<char> done(m.Equations.size(), 0);
  std::vector<int> vars;
  for (bool progress = true; progress;) {
    progress = false;
    for (size_t q = 0; q < m.Equations.size(); ++q) {
      const EquationRec* e = m.Equations[q].get();
      if (e == nullptr || done[q] || e->Skip || e->Block == kDirectAssignmentBlock || e->CallBlockNo > 0) continue;
      vars.clear();
      int unknown = 0, unknowns = 0;
      bool integration = false;
      const auto& pol = e->PolArray;
      for (size_t i = 0; i + 1 < pol.size(); ++i) {
        const int32_t t = pol[i];
        if (t > 0 || !tok::HasArgWord(t)) continue;
        const int v = pol[++i];
        if ((t != tok::Var && t != tok::ImagVar) || v < 1 || v > nvars) continue;
        if (m.Var(v).InUse == -3) integration = true;
        vars.push_back(v);
        if (!known[static_cast<size_t>(v)] && v != unknown) {
          unknown = v;
          ++unknowns;
        }
      }
      if (integration || vars.empty() || unknowns > 1) continue;
      done[q] = 1;
      progress = true;
      if (unknowns == 1) {
        known[static_cast<size_t>(unknown)] = 1;
        continue;
      }
      for (const int v : vars) {
        if (std::find(freeVars.begin(), freeVars.end(), v) == freeVars.end()) continue;
        std::string text = e->PEqn;
        if (!text.empty() && text[0] == '~') text.erase(0, 1);
        return "Variable " + m.Var(v).Name + " can not be an independent variable: the equation " + text +
               " fixes it from the other independent variables, and another variable is left free.";
      }
    }
  }
  return std::string();
}

// The variables an equation names (its Var and ImagVar tokens).
void EquationVariables(const EquationRec& e, int nvars, std::vector<int>& vars) {
  vars.clear();
  const auto& pol = e.PolArray;
  for (size_t i = 0; i + 1 < pol.size(); ++i) {
    const int32_t t = pol[i];
    if (t > 0 || !tok::HasArgWord(t)) continue;
    const int v = pol[++i];
    if ((t == tok::Var || t == tok::ImagVar) && v >= 1 && v <= nvars) vars.push_back(v);
  }
}

// A limit of a free variable that is itself a variable must keep its value
// over the search: the searches work within the box the limits give at the
// start, and a limit that the equations compute from the free variables
// would leave the point shown outside its own limits. With the structure
// blocked for the trial points (free variables held), the unknowns that the
// equations fix without any free variable are followed: by the equations
// with one such unknown left, and by the solution blocks whose unknowns are
// as many as their equations. A limit among the other unknowns is traced
// through the equations to a free variable and refused, both named; a
// limit that is a free variable is refused as well. Empty when none is.
std::string LimitDependingOnFree(const std::vector<int>& freeVars) {
  const BlockRec& m = MainBlock();
  const int nvars = m.NVars();
  auto isFree = [&](int v) { return std::find(freeVars.begin(), freeVars.end(), v) != freeVars.end(); };
  std::vector<char> unknown(static_cast<size_t>(nvars) + 1, 0);
  for (const int16_t k : m.VarRefNo)
    if (k >= 1 && k <= nvars) unknown[static_cast<size_t>(k)] = 1;
  for (const int v : freeVars) unknown[static_cast<size_t>(v)] = 1;
  struct Limit {
    int varNo;
    int free;
    bool upper;
  };
  std::vector<Limit> limits;
  for (const int f : freeVars) {
    const VariableRec& v = m.Var(f);
    if (v.LowerVarNo >= 1 && v.LowerVarNo <= nvars) limits.push_back({v.LowerVarNo, f, false});
    if (v.UpperVarNo >= 1 && v.UpperVarNo <= nvars) limits.push_back({v.UpperVarNo, f, true});
  }
  auto limitText = [&](const Limit& l) {
    return std::string(l.upper ? "The upper limit of " : "The lower limit of ") + m.Var(l.free).Name + " is " +
           m.Var(l.varNo).Name;
  };
  const std::string rule = ": a limit of an independent variable must not change with the independent variables.";
  bool any = false;
  for (const Limit& l : limits) {
    if (isFree(l.varNo)) return limitText(l) + ", an independent variable" + rule;
    any = any || unknown[static_cast<size_t>(l.varNo)];
  }
  if (!any) return std::string();

  // The unknowns fixed without the free variables.
  const size_t neq = m.Equations.size();
  std::vector<std::vector<int>> eqVars(neq);
  std::vector<char> active(neq, 0);
  for (size_t q = 0; q < neq; ++q) {
    const EquationRec* e = m.Equations[q].get();
    if (e == nullptr || e->Skip || e->Block == kDirectAssignmentBlock) continue;
    EquationVariables(*e, nvars, eqVars[q]);
    active[q] = 1;
  }
  auto open = [&](size_t q, std::vector<int>& left) {
    left.clear();
    for (const int v : eqVars[q])
      if (unknown[static_cast<size_t>(v)] && std::find(left.begin(), left.end(), v) == left.end()) left.push_back(v);
  };
  std::vector<int> left;
  for (bool progress = true; progress;) {
    progress = false;
    for (size_t q = 0; q < neq; ++q) {
      if (!active[q]) continue;
      open(q, left);
      if (left.size() > 1 || (left.size() == 1 && isFree(left[0]))) continue;
      active[q] = 0;
      progress = true;
      if (left.size() == 1) unknown[static_cast<size_t>(left[0])] = 0;
    }
    std::vector<int32_t> blocks;
    for (size_t q = 0; q < neq; ++q)
      if (active[q]) blocks.push_back(m.Equations[q]->Block);
    std::sort(blocks.begin(), blocks.end());
    blocks.erase(std::unique(blocks.begin(), blocks.end()), blocks.end());
    for (const int32_t b : blocks) {
      std::vector<int> vars;
      size_t count = 0;
      for (size_t q = 0; q < neq; ++q) {
        if (!active[q] || m.Equations[q]->Block != b) continue;
        ++count;
        open(q, left);
        for (const int v : left)
          if (std::find(vars.begin(), vars.end(), v) == vars.end()) vars.push_back(v);
      }
      if (vars.size() != count || std::any_of(vars.begin(), vars.end(), isFree)) continue;
      for (size_t q = 0; q < neq; ++q)
        if (active[q] && m.Equations[q]->Block == b) active[q] = 0;
      for (const int v : vars) unknown[static_cast<size_t>(v)] = 0;
      progress = true;
    }
  }
  // A limit left unknown: the equations that link it, through unknowns, to
  // a free variable name the one it depends on.
  for (const Limit& l : limits) {
    if (!unknown[static_cast<size_t>(l.varNo)]) continue;
    std::vector<char> seen(static_cast<size_t>(nvars) + 1, 0);
    std::vector<int> queue{l.varNo};
    seen[static_cast<size_t>(l.varNo)] = 1;
    for (size_t head = 0; head < queue.size(); ++head) {
      const int v = queue[head];
      for (size_t q = 0; q < neq; ++q) {
        if (!active[q] || std::find(eqVars[q].begin(), eqVars[q].end(), v) == eqVars[q].end()) continue;
        for (const int w : eqVars[q]) {
          if (!unknown[static_cast<size_t>(w)] || seen[static_cast<size_t>(w)]) continue;
          if (isFree(w))
            return limitText(l) + ", which the equations compute from the independent variable " + m.Var(w).Name +
                   rule;
          seen[static_cast<size_t>(w)] = 1;
          queue.push_back(w);
        }
      }
    }
  }
  return std::string();
}

}  // namespace

MinMaxLog& ActiveMinMaxLog() {
  static MinMaxLog log;
  return log;
}

bool CheckFreeVariables(bool forTable, int tableSetVariables) {
  SetCurrentBlock(nullptr);
  BlockRec& main = MainBlock();
  CountIntegralVariables(main);
  CompileStatisticsText(main, forTable ? tableSetVariables : 0);
  DegreesOfFreedom = static_cast<int32_t>(main.VarRefNo.size()) - ActiveEquationCount(main) -
                     (forTable ? tableSetVariables : 0);
  if (DegreesOfFreedom < 1) {
    SetPlaceholder(1, std::to_string(DegreesOfFreedom));
    // The longer text, when it applies, is the error (set after the short
    // one it would stay unseen: the first error stands).
    if (CallsCommonRoutine()) {
      StoredMessageText = LoadMessage(kMsgNoOptimizationPossible) + LoadMessage(kMsgCommonNotOptimizable);
      SetError(kMsgStoredText);
    } else {
      SetError(kMsgNoOptimizationPossible);
    }
    ShowFreeVariableError();
    return false;
  }
  if (DegreesOfFreedom > kMaxFreeVariables) {
    SetPlaceholder(1, std::to_string(DegreesOfFreedom));
    SetPlaceholder(2, std::to_string(kMaxFreeVariables));
    SetError(kMsgDegreesOfFreedomAboveMax);
    ShowFreeVariableError();
    return false;
  }
  BlockEquations(nullptr);
  return ErrorState <= 0;
}

void RunMinMax(int lastRun) {
  MinMaxRec rec = LoadMinMaxRec();
  const int tableRun = ActiveRun().TableRunNumber;
  BlockRec& main = MainBlock();
  bool ok = ValidVar(rec.ObjectiveVarNo) && rec.NFree >= 1 && rec.NFree <= kMaxFreeVariables;
  for (int i = 0; ok && i < rec.NFree; ++i) ok = ValidVar(rec.FreeVars[static_cast<size_t>(i)]);
  if (!ok) {
    StoredMessageText = "The objective or the independent variables are not variables of the equations.";
    SetError(kMsgStoredText);
    return;
  }
  // A search of its own (not a table's run) is timed as a Solve is, from
  // its compile to its end, for the Solution window.
  const CalculationEndScope timed(tableRun < 1);
  // The end of a table of searches sums up with the calls of its last
  // search: the count goes back to the caller's context on the way out.
  int calls = 0;
  struct HandCallsOut {
    const int& n;
    ~HandCallsOut() { ActiveRun().MinMaxCallCount = n; }
  } handCallsOut{calls};
  ScopedRunContext context;
  ActiveRun().MinMaxMode = true;
  ActiveRun().OutsideErrorsSilent = !rec.StopIfError;
  EquationsTrialModel model(rec);
  MinMaxRun run(rec, model);
  MinMaxLog& log = ActiveMinMaxLog();
  run.log = &log;
  run.tableRun = tableRun;
  run.callLimit = RunCallLimit(rec);
  if (log.IsOpen() && tableRun > 0) log.Line("Run " + std::to_string(tableRun));
  rec.CallCount = 0;
  rec.ProgressPosition = 0;
  run.sign = rec.Maximize ? -1.0 : 1.0;
  if (rec.MethodNo == kMethodGenetic && rec.NFree > 1) run.sign = -run.sign;
  const std::string caption = std::string(rec.Maximize ? "Maximization of " : "Minimization of ") +
                              model.ObjectiveName();
  run.caption = caption;
  // The genetic search maximises: its "no best point" is the lowest value.
  const bool genetic = rec.MethodNo == kMethodGenetic && rec.NFree > 1;
  auto found = [&] { return genetic ? run.bestValue > -PenaltyCeiling() : run.bestValue < PenaltyCeiling(); };
  // The progress window shows the objective's best value so far and each
  // independent variable's current and best values, in their display formats.
  const ProgressSourceScope progressSource([&](ProgressReport& r) {
    r.minMax = true;
    r.minMaxCaption = MinMaxCaptionText(rec.Maximize, model.ObjectiveName());
    r.objectiveName = model.ObjectiveName();
    r.objectiveValue = found() ? FormatNumber(run.sign * run.bestValue, main.Var(rec.ObjectiveVarNo).DisplayF) : "";
    r.functionCalls = rec.CallCount;
    if (genetic) {
      r.generation = run.generationNo;
      r.generations = rec.Generations;
    }
    r.rows.clear();
    for (int i = 0; i < rec.NFree; ++i) {
      const VariableRec& v = main.Var(model.VarNo(i));
      const bool best = found() && static_cast<size_t>(i) < run.bestPoint.size();
      r.rows.push_back({v.Name, FormatNumber(v.Value, v.DisplayF),
                        best ? FormatNumber(run.bestPoint[static_cast<size_t>(i)], v.DisplayF) : ""});
    }
  });
  run.stopRequested = false;
  run.ResetBest();
  if (tableRun < 1) Progress().ShowProgress(caption, 0);
  ActiveRun().ProgressHeldByDriver = tableRun < 1;

  // The structure is blocked once: the free variables are held, not solved for.
  std::vector<int16_t> savedInUse;
  for (int i = 0; i < rec.NFree; ++i) savedInUse.push_back(main.Var(model.VarNo(i)).InUse);
  SetCurrentBlock(nullptr);
  // The Integral table that $IntegralTable names is made as a solve makes
  // it: every trial point writes it, and IntegralValue reads it. (A table's
  // runs made it before their first run.)
  if (tableRun < 1) {
    SetUpIntegralTable();
    SetCurrentBlock(nullptr);
  }
  if (ErrorState <= 0) SolveSingleUnknownPass(true);
  // A free variable that the equations set themselves is not free: holding
  // it would leave that equation unsatisfied at every trial point.
  std::string fixedFree;
  for (int i = 0; i < rec.NFree && ErrorState <= 0; ++i)
    if (main.Var(model.VarNo(i)).InUse < 0)
      fixedFree = main.Var(model.VarNo(i)).Name;
  if (!fixedFree.empty()) {
    StoredMessageText = "Variable " + fixedFree +
                        " is set by the equations: it can not be an independent variable.";
    SetError(kMsgStoredText);
  }
  for (int i = 0; i < rec.NFree; ++i) {
    const int k = model.VarNo(i);
    if (main.Var(k).InUse > 0) RemoveVariableReference(k);
    main.Var(k).InUse = -1;
    // A free variable without a value starts from its guess.
    if (!(std::fabs(main.Var(k).Value) < kNotSet)) main.Var(k).Value = main.Var(k).Guess;
  }
  if (ErrorState <= 0) BlockEquations(nullptr);
  if (ErrorState <= 0) {
    std::vector<int> freeVars;
    for (int i = 0; i < rec.NFree; ++i) freeVars.push_back(model.VarNo(i));
    const std::string moving = LimitDependingOnFree(freeVars);
    if (!moving.empty()) {
      StoredMessageText = moving;
      SetError(kMsgStoredText);
    }
  }
  // The unknowns start from their guesses, as in a plain solution.
  if (ErrorState <= 0) CheckAllGuessLimits();
  SetCurrentBlock(nullptr);
  model.SaveBase();
  if (ErrorState <= 0) {
    std::vector<int> freeVars;
    for (int i = 0; i < rec.NFree; ++i) freeVars.push_back(model.VarNo(i));
    const std::string fixed = FreeVariableFixedByOthers(freeVars);
    if (!fixed.empty()) {
      StoredMessageText = fixed;
      SetError(kMsgStoredText);
    }
  }
  // From here to the solution at the best point every solution is a trial
  // point's: what they warn of (a property call at a bound the search
  // tried) is not said of the optimum, and only the warnings of the
  // solution at the point shown reach the Warnings list.
  std::optional<HeldWarnings> held(std::in_place);
  auto releaseWarnings = [&] { held.reset(); };
  // A limit that the equations compute (from constants alone: one that
  // moves with the free variables was refused above) has its value once
  // they are solved: one solution at the start point gives it.
  bool computedLimits = false;
  for (int i = 0; i < rec.NFree; ++i) {
    const VariableRec& v = main.Var(model.VarNo(i));
    for (const int k : {static_cast<int>(v.LowerVarNo), static_cast<int>(v.UpperVarNo)})
      if (ValidVar(k) && std::find(main.VarRefNo.begin(), main.VarRefNo.end(), k) != main.VarRefNo.end())
        computedLimits = true;
  }
  if (ErrorState <= 0 && computedLimits) {
    SolveAtTrialPoint(run);
    if (ErrorState <= 0 && !run.trialFailed) {
      model.RefreshLimits();
    } else if (ErrorState <= 0) {
      StoredMessageText = "The limits of the independent variables that the equations compute could not be found: "
                          "the equations could not be solved at the start point.  " + run.lastFailure;
      SetError(kMsgStoredText);
    }
  }

  if (ErrorState <= 0) {
    SearchOptimum(run);
    // A local search whose trial points mostly failed knows too little of
    // the objective to call its best point an optimum.
    const bool global = rec.NFree > 1 && (rec.MethodNo == kMethodGenetic || rec.MethodNo == kMethodDirect);
    if (!global && run.unmet.empty() && !run.stopRequested && ErrorState <= 0 && found() &&
        2 * run.failedCalls > rec.CallCount)
      run.unmet = "The equations could not be solved at " + std::to_string(run.failedCalls) + " of the " +
                  std::to_string(rec.CallCount) +
                  " trial points: the best point found need not be the optimum." +
                  (run.lastFailure.empty() ? std::string() : "  " + run.lastFailure);
    // The engines end solved at the best point. Where the last solution is
    // another point's, or failed, the best point is solved once more: the
    // objective shown is the equations' value at the point shown, never a
    // value put back beside another point's solution.
    releaseWarnings();
    if (found()) SolveAgainAtBest(run);
    // No point that solved the equations, or a best point whose final
    // solution failed: the values left are not a solution, however the
    // search ended (its own test, the call limit with the doubling refused);
    // only a cancel keeps its own message.
    const bool cancelled = AbortFlag || (run.stopRequested && !run.callLimitRefused);
    if (ErrorState <= 0 && !cancelled && (!found() || run.trialFailed)) {
      StoredMessageText = found() ? "The equations could not be solved at the best point found."
                                  : "The equations could not be solved at any trial point.";
      if (!run.lastFailure.empty()) StoredMessageText += "  " + run.lastFailure;
      SetError(kMsgStoredText);
    }
  }
  releaseWarnings();
  // A cancel ends the command (a table's runs with it) as a failure with its
  // own message, however the search noticed it (a poll between trial
  // points, a solution it cut short, the closing solution at the best
  // point): the point it leaves is no optimum, nor a solution to show. A
  // refused doubling ends this search short at its best point, as any
  // search that ran out of calls: no cancel, and a table goes on to its
  // next run.
  if (AbortFlag || CancelRequested() || (run.stopRequested && !run.callLimitRefused)) {
    AbortFlag = true;
    ErrorState = kMsgCancelled;
  }
  calls = rec.CallCount;
  ActiveRun().MinMaxCallCount = calls;
  if (tableRun < 1) Progress().HideProgress();

  // Finish: close the log after a single run or the last run of a table,
  // give the free variables back to the solver.
  if (tableRun == 0 || tableRun == lastRun) log.Close();
  FreeSparseMatrices(nullptr);
  for (int i = 0; i < rec.NFree; ++i) main.Var(model.VarNo(i)).InUse = savedInUse[static_cast<size_t>(i)];
  g_outcome = MinMaxOutcome{};
  g_outcome.callCount = rec.CallCount;
  // A search the user ended (a refused doubling, a cancel) still leaves a
  // solution at its best point.
  g_outcome.solved = ErrorState <= 0 && found() && (!genetic || run.engineStatus == 0);
  // A search that ran out of calls or could not settle says so: its best
  // point is no optimum within the tolerance (also when the closing
  // solutions took the count past the limit).
  g_outcome.unmet = g_outcome.solved ? run.unmet : std::string();
  g_outcome.note = g_outcome.solved ? run.note : std::string();
  // One search, one outcome: why it ended by a rule of its own goes in
  // front of why its best point is no optimum.
  if (!g_outcome.unmet.empty() && !g_outcome.note.empty()) {
    g_outcome.unmet = g_outcome.note + "  " + g_outcome.unmet;
    g_outcome.note.clear();
  }
  g_outcome.valid = g_outcome.solved && g_outcome.unmet.empty() &&
                    (genetic || rec.CallCount <= run.callLimit || run.stopRequested);
  if (tableRun > 0 && g_outcome.solved && !g_outcome.unmet.empty())
    g_shortRuns.emplace_back(tableRun, g_outcome.unmet);
  // A single search ends as a solve does: the directives recorded for after
  // a solution ($EXPORT, $COPYTOLOOKUP, $SAVELOOKUP, then $EXPORTPLOT) write
  // the point it leaves, whichever command started it. (A table's runs write
  // theirs after each run.) A file one could not write is the error left.
  if (tableRun < 1 && g_outcome.solved && !AbortFlag) {
    RunPostSolveDirectives(0, true);
    if (ErrorState <= 0 && !ExportPlotList.empty()) PlotExport().ExportPlots();
  }
  MinMaxSummary sm;
  sm.maximize = rec.Maximize;
  sm.objective = rec.ObjectiveVarNo;
  for (int i = 0; i < rec.NFree; ++i) sm.independents.push_back(model.VarNo(i));
  sm.method = rec.MethodNo;
  sm.iterations = rec.CallCount;
  sm.individuals = std::abs(rec.Individuals);
  sm.generations = rec.GenerationsDone;
  sm.endedShort = g_outcome.solved && !g_outcome.unmet.empty();
  g_summary = sm;
  g_summaryRevision = SolutionEvents().Revision() + 1;
  SolutionEvents().Changed();
  // The count and a doubled limit stay with the document's settings.
  MinMaxRec stored = LoadMinMaxRec();
  stored.CallCount = rec.CallCount;
  stored.CallLimit = rec.CallLimit;
  stored.GenerationsDone = rec.GenerationsDone;
  StoreMinMaxRec(stored);
}

const MinMaxOutcome& LastMinMaxOutcome() { return g_outcome; }

namespace {
bool g_callLimitGiven = false;
}  // namespace

bool CallLimitGiven() { return g_callLimitGiven; }
GivenCallLimitScope::GivenCallLimitScope(bool given) : was_(g_callLimitGiven) { g_callLimitGiven = given; }
GivenCallLimitScope::~GivenCallLimitScope() { g_callLimitGiven = was_; }

int32_t RunCallLimit(const MinMaxRec& rec) {
  const int32_t stored = EffectiveCallLimit(rec);
  if (rec.MethodNo != kMethodGenetic || rec.NFree < 2 || g_callLimitGiven) return stored;
  const int64_t individuals = std::max<int64_t>(std::abs(static_cast<int64_t>(rec.Individuals)), 2);
  const int64_t generations = std::max<int64_t>(std::abs(static_cast<int64_t>(rec.Generations)), 1);
  const int64_t budget = individuals + (individuals + 1) * generations + stored;
  return static_cast<int32_t>(std::min<int64_t>(budget, 1000000000));
}

bool MinMaxEndedShort() {
  const SolveReport& r = LastSolveReport();
  return r.available && r.error == kMsgStoredText && g_outcome.solved && !g_outcome.unmet.empty() &&
         r.message == g_outcome.unmet;
}

void InstallMinMaxResults() { InstallSolutionAnalyses(&g_results); }

const MinMaxSummary* ShownMinMaxSummary() { return g_results.MinMax(); }

void KeepShownMinMaxSummary(uint64_t before) {
  if (g_summary && g_summaryRevision == before) g_summaryRevision = SolutionEvents().Revision();
}

std::string MinMaxHeading() { return g_summary ? MinMaxSummaryLine(*g_summary) : std::string(); }

int MinMaxMethodByName(const std::string& name) {
  const std::string n = UpperCase(name);
  if (n == "GOLDEN" || n == "CONJUGATE") return kMethodConjugate;
  if (n == "QUADRATIC" || n == "VARIABLE-METRIC") return kMethodVariableMetric;
  if (n == "NELDER-MEAD") return kMethodNelderMead;
  if (n == "GENETIC") return kMethodGenetic;
  if (n == "DIRECT") return kMethodDirect;
  return 0;
}

int CountTableSetVariables(int r) {
  const TableRec* t = ParametricTable();
  if (t == nullptr || r < 1 || r > t->NR) return 0;
  const BlockRec& main = MainBlock();
  int n = 0;
  for (int c = 1; c <= t->ColumnCount(); ++c) {
    if (!t->IsInput(r, c) || !t->IsSet(r, c)) continue;
    const int k = VariableIndexByName(main, t->ColumnName(c));
    if (k >= 1 && main.Var(k).InUse != 0) ++n;
  }
  return n;
}

namespace {

// A failure of the Min/Max command. A macro statement reports its error
// itself when it ends (ONERROR may catch it): shown here too, the console
// would print it twice. The macro's log keeps it as an alert would.
void ShowCommandFailure(const std::string& text) {
  if (Routes().MacroRunning || Routes().DiagramMacroRunning) {
    MacroLogLine("Error: " + text);
    return;
  }
  Alert(text, kAlertError, true);
}

}  // namespace

bool PrepareMinMax(const MinimizeRequest& q) {
  ScopedRunContext context;
  ActiveRun().MinMaxMode = true;
  int firstRun = 0;
  if (q.table) {
    if (!q.tableName.empty()) {
      const int id = ExistingName(kTableParametric, q.tableName);
      if (id == 0) {
        StoredMessageText = "There is no Parametric table named " + q.tableName + ".";
        SetError(kMsgStoredText);
        ShowCommandFailure(StoredMessageText);
        return false;
      }
      SelectTable(kTableParametric, id);
    }
    const TableRec* t = ParametricTable();
    if (t == nullptr || t->NR < 1) {
      StoredMessageText = LoadMessage(kMsgSolveTableNoTable);
      SetError(kMsgStoredText);
      ShowCommandFailure(StoredMessageText);
      return false;
    }
    int last = q.lastRun;
    firstRun = q.firstRun;
    ClampRunRange(t->NR, firstRun, last);
  }
  ResetAbortPolling();
  // A compile error has been shown: nothing is searched.
  const bool compiled = CompileForCommand({.minMax = true, .tableRun = firstRun});
  const CompileOnlyScope solving(false);
  if (!compiled) return false;
  // The variable information written in the text applies before any solution.
  ReadVariableInfoComment(1);
  if (ErrorState > 0) return false;
  BlockRec& main = MainBlock();
  auto fail = [](const std::string& text) {
    StoredMessageText = text;
    SetError(kMsgStoredText);
    ShowCommandFailure(text);
    return false;
  };
  MinMaxRec rec = LoadMinMaxRec();
  rec.Maximize = q.maximize;
  rec.ObjectiveVarNo = static_cast<int16_t>(VariableIndexByName(main, q.objective));
  if (rec.ObjectiveVarNo < 1) return fail("Variable " + q.objective + " does not appear in the equations.");
  if (main.Var(rec.ObjectiveVarNo).isStringVar)
    return fail("The objective " + q.objective + " is a string variable: it must be a number.");
  if (q.freeVariables.empty() || q.freeVariables.size() > static_cast<size_t>(kMaxFreeVariables))
    return fail("Select between 1 and 80 independent variables.");
  rec.NFree = static_cast<int16_t>(q.freeVariables.size());
  rec.FreeVars.fill(0);
  for (size_t i = 0; i < q.freeVariables.size(); ++i) {
    const int k = VariableIndexByName(main, q.freeVariables[i]);
    if (k < 1) return fail("Variable " + q.freeVariables[i] + " does not appear in the equations.");
    if (k == rec.ObjectiveVarNo) return fail("The objective can not be an independent variable.");
    const VariableRec& v = main.Var(k);
    if (v.isStringVar)
      return fail("Independent variable " + v.Name + " is a string variable: it must be a number.");
    for (size_t j = 0; j < i; ++j)
      if (rec.FreeVars[j] == k) return fail("Independent variable " + v.Name + " is named twice.");
    rec.FreeVars[i] = static_cast<int16_t>(k);
  }
  rec.MethodNo = static_cast<int16_t>(q.method);
  rec.StopIfError = q.stopIfError;
  if (q.tolerance) rec.Tolerance = *q.tolerance;
  if (q.callLimit) {
    rec.CallLimit = *q.callLimit;
    rec.MaxCallsShort = static_cast<uint16_t>(std::clamp<int32_t>(*q.callLimit, 0, 65534));
  }
  StoreMinMaxRec(rec);

  SetCurrentBlock(nullptr);
  // The runs of a table set their inputs first: nothing is solved before.
  if (!q.table) SolveSingleUnknownPass(true);
  if (ErrorState > 0) {
    ReportErrorAtLastEquation();
    return false;
  }
  if (!CheckFreeVariables(q.table, q.table ? CountTableSetVariables(firstRun) : 0)) return false;
  if (rec.NFree != DegreesOfFreedom) {
    const std::string n = std::to_string(DegreesOfFreedom);
    return fail("Select " + n + " independent variable" + (DegreesOfFreedom > 1 ? "s" : ""));
  }
  // The one-variable searches work between the limits: both must be set.
  if (rec.NFree == 1) {
    const VariableRec& v = main.Var(rec.FreeVars[0]);
    const bool noLower = v.LowerVarNo == 0 && !(std::fabs(v.Lower) < kNotSet);
    const bool noUpper = v.UpperVarNo == 0 && !(std::fabs(v.Upper) < kNotSet);
    if (noLower || noUpper)
      return fail("The lower and upper limits of " + v.Name + " must be set to search over one variable.");
  }
  return true;
}

bool RunMinMaxTable(const SolveTableRequest& rq) {
  g_shortRuns.clear();
  const SolveTableOutcome o = SolveTable(rq);
  std::vector<std::pair<int, std::string>> shortRuns;
  shortRuns.swap(g_shortRuns);
  // A failed run or a failure before the runs: SolveTable has reported
  // it and recorded it as the command's outcome.
  if (o.CompileFailed || o.Error != 0 || !o.FailedRuns.empty()) return false;
  if (shortRuns.empty()) return true;
  std::vector<int> runs;
  for (const auto& r : shortRuns) runs.push_back(r.first);
  const TableRec* t = ParametricTable();
  SetPlaceholder(1, RunListText(runs));
  SetPlaceholder(2, "Searches that ended short of an optimum within the tolerance");
  SetPlaceholder(3, t != nullptr ? t->Name : std::string());
  const std::string text = LoadMessage(kMsgErrorsInRuns) + "  Run " + std::to_string(shortRuns.front().first) +
                           ": " + shortRuns.front().second;
  RecordAnalysisReport(true, kMsgStoredText, text);
  ShowCommandFailure(text);
  return false;
}

bool MinimizeCommand(const MinimizeRequest& q) {
  // A search that leaves no solution leaves the values as they were.
  const StartingValues starting;
  const GivenCallLimitScope given(q.callLimit.has_value() || CallLimitGiven());
  if (!PrepareMinMax(q)) {
    // Past its compile the preparation leaves no solution: what its solving
    // of the lone unknowns reached is no result, and the command's report
    // says it failed. A failure before the compile leaves the solution that
    // stands.
    if (ErrorState > 0 && !SolutionAvailable()) {
      const std::string text = ErrorState == kMsgStoredText ? StoredMessageText : LoadMessage(ErrorState);
      RecordAnalysisReport(false, ErrorState, text);
    }
    return false;
  }
  const BlockRec& main = MainBlock();
  const MinMaxRec rec = LoadMinMaxRec();
  auto fail = [](const std::string& text) {
    StoredMessageText = text;
    SetError(kMsgStoredText);
    ShowCommandFailure(text);
    return false;
  };
  std::vector<std::string> names;
  for (int i = 0; i < rec.NFree; ++i) names.push_back(main.Var(rec.FreeVars[static_cast<size_t>(i)]).Name);
  MinMaxLog& log = ActiveMinMaxLog();
  std::string why;
  if (!q.logFile.empty() &&
      !log.Open(q.logFile, q.logBestOnly ? MinMaxLogMode::BestPoints : MinMaxLogMode::EveryPoint,
                main.Var(rec.ObjectiveVarNo).Name, names, rec.MethodNo == kMethodGenetic && rec.NFree > 1, &why))
    return fail(WriteFailureText(q.logFile, why));
  if (q.table) {
    SolveTableRequest rq;
    rq.FirstRun = q.firstRun;
    rq.LastRun = q.lastRun;
    rq.StopOnError = q.stopIfError;
    rq.MinMaxTableMode = true;
    const bool done = RunMinMaxTable(rq);
    log.Close();
    return done;
  }
  RunMinMax(0);
  // The report of the command keeps its failure (the solution stands as
  // the search left it).
  if (ErrorState > 0) {
    const std::string text = ErrorState == kMsgStoredText ? StoredMessageText : LoadMessage(ErrorState);
    RecordAnalysisReport(SolutionAvailable(), ErrorState, text);
    ShowCommandFailure(text);
    return false;
  }
  const MinMaxOutcome& o = LastMinMaxOutcome();
  if (!o.note.empty()) Alert(o.note, kAlertInformation, true);
  // The best point found is no optimum within the tolerance: a failure,
  // with the values left at that point.
  if (!o.unmet.empty()) {
    RecordAnalysisReport(o.solved, kMsgStoredText, o.unmet);
    ShowCommandFailure(o.unmet);
    return false;
  }
  RecordAnalysisReport(o.valid, 0);
  return true;
}

}  // namespace zor
