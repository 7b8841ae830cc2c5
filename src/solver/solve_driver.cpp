#include "solver/solve_driver.h"

#include <chrono>
#include <string>

#include "core/abort.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/work_clock.h"
#include "core/model.h"
#include "core/model_events.h"
#include "core/run_context.h"
#include "core/solution_values.h"
#include "equations/compile_state.h"
#include "equations/directives.h"
#include "equations/driver.h"
#include "equations/report.h"
#include "equations/services.h"
#include "equations/summary.h"
#include "solver/blocking.h"
#include "solver/solution_scope.h"
#include "solver/evaluator.h"
#include "solver/guesslimits.h"
#include "solver/newton.h"
#include "solver/single_unknown.h"
#include "solver/solver_state.h"

namespace zor {

namespace {
// Set once the single-unknown pass of a solution with no free variable has
// run: from then on the directives recorded for after a solution run after
// every Solve. It lives as long as the program, as the solver's flags do.
bool g_solveRan = false;

// Offers the window that a convergence message names (Yes/No); the error is
// then reported.
void OfferWindowOfMessage() {
  const int err = ErrorState;
  const std::string window =
      err == kMsgNoConvergenceInBlock || err == kMsgStepsKeptLeavingRange ? Placeholder[4] : Placeholder[2];
  std::string text = LoadMessage(err);
  ErrorState = 0;
  if (Alert(text, kAlertErrorYesNo, true) == kModalYes) Windows().ShowWindow(window);
  SecondPassNeeded = false;
  ErrorState = kMsgCancelled;  // already reported
}
}  // namespace

int ActiveEquationCount(const BlockRec& b) {
  int n = 0;
  for (const auto& e : b.Equations) {
    if (e && !e->Skip) ++n;
  }
  return n;
}

void ReportErrorAtLastEquation() {
  const EquationRec* e = CurrentBlock().LastEqnHndl;
  int err = ErrorState;
  if (e != nullptr) {
    ReportEquationError(err, e->SelBeg, e->SelEnd, e->LineNo);
  } else {
    ReportEquationError(err, 0, 0, 0);
  }
  ErrorState = err;
}

namespace {

// What a run of the Solve command settles besides the solver's figures.
struct SolveOutcome {
  bool available = false;  // the values found stand as the solution
  int error = 0;           // the error of the solution itself (before it was reported), 0 when it solved
  std::string message;     // its text, taken before the report (which may change the placeholders)

  // The first failure stands.
  void Fail(int id) {
    if (error != 0 || id <= 0) return;
    error = id;
    message = EquationErrorText(id);
  }
  void Fail(int id, const std::string& text) {
    if (error != 0) return;
    error = id;
    message = text;
  }
};

SolveOutcome RunSolveCommand() {
  SolveOutcome out;
  ClearRandomValueCache();
  MessageHelpContext = 0;
  if (!InDoLastRun) ResetAbortPolling();  // the next poll asks for a cancel request at once
  SetCurrentBlock(nullptr);
  BlockRec& main = MainBlock();
  // Integration variables are no unknowns (they are counted by the compile
  // driver's service when integrals exist).
  DegreesOfFreedom = static_cast<int32_t>(main.VarRefNo.size()) - ActiveEquationCount(main);
  ForgetSolution();

  if (ActiveRun().MinMaxMode || DegreesOfFreedom == 0) {
    AbortFlag = false;
    main.Blocks = 0;
    if (ErrorState == 0) ActiveRun().TableRunNumber = 0;
    SolveSingleUnknownPass(true);
    g_solveRan = true;
    if (ErrorState <= 0 && !AbortFlag) {
      if (ActiveRun().MinMaxMode) {
        // The Min/Max commands compile without solving and search themselves.
        StoredMessageText = "Minimization and maximization run from the Min/Max commands, not from Solve.";
        SetError(kMsgStoredText);
      } else if (main.VarRefNo.empty()) {
        out.available = true;
      } else {
        CheckAllGuessLimits();
        if (ErrorState <= 0) {
          BlockEquations(nullptr);
          if (ErrorState > 0) {  // shown already by blocking
            out.Fail(ErrorState);
            return out;
          }
          ActiveRun().TableRunNumber = 0;
          SolveBlocks();
          out.available = ErrorState <= 0;
          if (ErrorState == kMsgNoConvergenceInBlock || ErrorState == kMsgStepsKeptLeavingRange ||
              ErrorState == kMsgBlockInconsistency) {
            // The report keeps the message without the question that offers the window.
            const std::string text = LoadMessage(ErrorState);
            out.Fail(ErrorState, text.substr(0, text.rfind("  Show ")));
            OfferWindowOfMessage();
          }
        }
      }
    }
    // Equations left unsatisfied at a variable's limit: the message has been
    // shown and the last iteration's values stand, but the solve did not
    // solve them, and its report says so.
    if (ErrorState <= 0) {
      std::string text;
      if (const int id = ReportConstrainedVariables(false, &text)) out.Fail(id, text);
    }
    if (ErrorState != 0) {
      out.Fail(ErrorState);
      ReportErrorAtLastEquation();
    }
  } else {
    SetCurrentBlock(nullptr);
    ActiveRun().TableRunNumber = 0;
    SolveSingleUnknownPass(true);
    if (ErrorState > 0) {
      out.Fail(ErrorState);
      ReportErrorAtLastEquation();
    } else {
      // Recount after the pass: equations it solved left the set with their unknowns.
      std::string text = CompileStatisticsText(main, 0);
      out.Fail(251, text);
      if (Routes().DiagramMacroRunning) {
        StoredMessageText = text;
        SetError(kMsgStoredText);
      } else {
        text += LoadMessage(kMsgShowDebugQuestion);
        if (Alert(text, kAlertErrorYesNo, true) == kModalYes) {
          ErrorState = 0;
          BlockEquations(nullptr);
          ErrorState = 0;
          Windows().ShowWindow("Debug");
        } else {
          SolutionValues().Clear(1);
          ErrorState = kMsgCancelled;
        }
      }
    }
  }
  // The directives recorded for after a solution ($EXPORT, $COPYTOLOOKUP,
  // $SAVELOOKUP).
  if (g_solveRan) {
    const int before = ErrorState;
    RunPostSolveDirectives(ActiveRun().TableRunNumber, out.error == 0 || out.error == kMsgConstrained ||
                                                         out.error == kMsgResidualBelowRounding);
    // The plot pictures of $EXPORTPLOT follow the other post-solve files.
    if (!ExportPlotList.empty() && (ErrorState == 0 || ErrorState == before)) PlotExport().ExportPlots();
    // A file that a directive could not write is reported, and the command
    // ends with that error shown (never as a success that wrote nothing).
    if (before <= 0 && ErrorState > 0 && ErrorState != kMsgCancelled) {
      const std::string text = LoadMessage(ErrorState);
      SelectPlaceOfError(ErrorState);  // the directive's line
      if (ErrorState != kMsgStoredText || !Routes().DiagramMacroRunning) Alert(text, kAlertError, true);
      out.Fail(ErrorState, text);
      ErrorState = kMsgCancelled;
    }
  }
  CalculationEndTick = WorkTickCount();
  // Post-solve: the solution's error has been reported; what stays is the
  // error of the post-solve work (none here) or 58 for an error already shown.
  if (!AnimationLoop && ErrorState != kMsgCancelled && ErrorState != kMsgStoredText) ErrorState = 0;
  return out;
}

// The report of a solve that ended: the solver's figures with what the caller
// settled.
SolveReport SolverReport(bool available, int error, const std::string& message) {
  SolveReport r;
  r.ran = true;
  r.available = available;
  r.error = error;
  if (error != 0) r.message = message.empty() ? EquationErrorText(error) : message;
  r.converged = error == 0 && available;
  r.iterations = LastSolveCounters().iterations;
  r.failedBlock = FailedBlockNo;
  r.largestResidual = MainBlock().MaxRes;
  r.elapsedSeconds = ElapsedCalculationSeconds();
  return r;
}

}  // namespace

void SolveSingleUnknownPass(bool first) {
  if (first) FailedBlockNo = 0;  // a new solution starts
  BoundConflictCheck = true;
  SolveSingleUnknownEquations(first);
  BoundConflictCheck = false;
}

SolveReport RecordAnalysisReport(bool available, int error, const std::string& message) {
  const SolveReport r = SolverReport(available, error, message);
  RecordSolveReport(r);
  return r;
}

SolveReport SolveCommand() {
  // The values, the solution or both change: one notice when the solve ends,
  // whatever its outcome, with the report recorded.
  ModelEvents::ChangeScope solutionChanged(SolutionEvents());
  // The compile's state is read by the solve: the error state stays. Its
  // time counts towards the Time stop criterion.
  const double compileSeconds =
      CompileEndTick >= CompileStartTick ? static_cast<double>(CompileEndTick - CompileStartTick) / 1000.0 : 0.0;
  SolutionScope solution(SolutionScope::Error::Keep,
                         InDoLastRun ? SolutionScope::Clock::Keep : SolutionScope::Clock::Start, compileSeconds);
  const SolveIterationScope solving;
  const SolveOutcome out = RunSolveCommand();
  const SolveReport r = SolverReport(out.available, out.error, out.message);
  RecordSolveReport(r);
  return r;
}

}  // namespace zor
