#include "equations/solve_driver.h"

#include "equations/directives.h"

#include <chrono>
#include <string>

#include "core/abort.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/model.h"
#include "core/model_events.h"
#include "core/run_context.h"
#include "core/solution_values.h"
#include "equations/compile_state.h"
#include "equations/services.h"
#include "equations/driver.h"
#include "equations/report.h"
#include "equations/solver_service.h"
#include "equations/summary.h"

namespace zor {

bool SolveRan = false;
int LastSolutionError = 0;

namespace {
SolverService* g_solver = nullptr;

// Offers the window that a convergence message names (Yes/No); the error is
// then reported.
void OfferWindowOfMessage() {
  const int err = ErrorState;
  const std::string window = err == kMsgNoConvergenceInBlock ? Placeholder[4] : Placeholder[2];
  std::string text = LoadMessage(err);
  ErrorState = 0;
  if (Alert(text, kAlertErrorYesNo, true) == kModalYes) Windows().ShowWindow(window);
  SecondPassNeeded = false;
  ErrorState = kMsgCancelled;  // already reported
}
}  // namespace

SolverService* SolverServices() { return g_solver; }
void SetSolverService(SolverService* s) { g_solver = s; }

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
SolveReport g_lastReport;

void RunSolveCommand() {
  // The values, the solution flag or both change: one notice when the solve
  // ends, whatever its outcome.
  ModelEvents::ChangeScope solutionChanged(SolutionEvents());
  SolverService* s = g_solver;
  LastSolutionError = 0;
  if (s == nullptr) {
    StoredMessageText = "The solver is not available.";
    SetError(kMsgStoredText);
    LastSolutionError = ErrorState;
    return;
  }
  s->ClearRandomValueCache();
  MessageHelpContext = 0;
  if (!InDoLastRun) {
    double compileSeconds = CompileEndTick >= CompileStartTick
                                ? static_cast<double>(CompileEndTick - CompileStartTick) / 1000.0
                                : 0.0;
    s->StartCalculationClock(compileSeconds);
    ResetAbortPolling();  // the next poll asks for a cancel request at once
  }
  SetCurrentBlock(nullptr);
  BlockRec& main = MainBlock();
  // Integration variables are no unknowns (they are counted by the compile
  // driver's service when integrals exist).
  DegreesOfFreedom = static_cast<int32_t>(main.VarRefNo.size()) - ActiveEquationCount(main);
  SolutionAvailable = false;

  if (ActiveRun().MinMaxMode || DegreesOfFreedom == 0) {
    AbortFlag = false;
    main.Blocks = 0;
    if (ErrorState == 0) ActiveRun().TableRunNumber = 0;
    s->SolveSingleUnknownEquations(true);
    SolveRan = true;
    if (ErrorState <= 0 && !AbortFlag) {
      if (ActiveRun().MinMaxMode) {
        StoredMessageText = "Minimization and maximization are not available in this version.";
        SetError(kMsgStoredText);
      } else if (main.VarRefNo.empty()) {
        SolutionAvailable = true;
      } else {
        s->CheckAllGuessLimits();
        if (ErrorState <= 0) {
          s->BlockEquations(nullptr);
          if (ErrorState > 0) {  // shown already by blocking
            LastSolutionError = ErrorState;
            return;
          }
          ActiveRun().TableRunNumber = 0;
          s->SolveBlocks();
          SolutionAvailable = ErrorState <= 0;
          if (ErrorState == kMsgNoConvergenceInBlock || ErrorState == kMsgBlockInconsistency) {
            LastSolutionError = ErrorState;
            OfferWindowOfMessage();
          }
        }
      }
    }
    if (ErrorState <= 0) s->ReportConstrainedVariables(false);
    if (ErrorState != 0) {
      if (LastSolutionError == 0) LastSolutionError = ErrorState;
      ReportErrorAtLastEquation();
    }
  } else {
    SetCurrentBlock(nullptr);
    ActiveRun().TableRunNumber = 0;
    s->SolveSingleUnknownEquations(true);
    if (ErrorState > 0) {
      LastSolutionError = ErrorState;
      ReportErrorAtLastEquation();
    } else {
      // Recount after the pass: equations it solved left the set with their unknowns.
      std::string text = CompileStatisticsText(main, 0);
      LastSolutionError = 251;
      if (Routes().DiagramMacroRunning) {
        StoredMessageText = text;
        SetError(kMsgStoredText);
      } else {
        text += LoadMessage(kMsgShowDebugQuestion);
        if (Alert(text, kAlertErrorYesNo, true) == kModalYes) {
          ErrorState = 0;
          s->BlockEquations(nullptr);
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
  if (SolveRan) {
    const int before = ErrorState;
    RunPostSolveDirectives(ActiveRun().TableRunNumber, LastSolutionError == 0);
    // The plot pictures of $EXPORTPLOT follow the other post-solve files.
    if (!ExportPlotList.empty() && (ErrorState == 0 || ErrorState == before)) PlotExport().ExportPlots();
    // A file that a directive could not write is reported, and the command
    // ends with that error shown (never as a success that wrote nothing).
    if (before == 0 && ErrorState > 0 && ErrorState != kMsgCancelled) {
      if (ErrorState != kMsgStoredText || !Routes().DiagramMacroRunning)
        Alert(LoadMessage(ErrorState), kAlertError, true);
      if (LastSolutionError == 0) LastSolutionError = ErrorState;
      ErrorState = kMsgCancelled;
    }
  }
  CalculationEndTick = static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                 std::chrono::steady_clock::now().time_since_epoch())
                                                 .count());
  // Post-solve: the solution's error has been reported; what stays is the
  // error of the post-solve work (none here) or 58 for an error already shown.
  if (!AnimationLoop && ErrorState != kMsgCancelled && ErrorState != kMsgStoredText) ErrorState = 0;
}
}  // namespace

SolveReport SolveCommand() {
  RunSolveCommand();
  SolveReport r;
  r.error = LastSolutionError;
  r.converged = LastSolutionError == 0 && SolutionAvailable;
  if (g_solver != nullptr) g_solver->AddSolverFigures(r);
  g_lastReport = r;
  return r;
}

const SolveReport& LastSolveReport() { return g_lastReport; }
void ClearSolveReport() { g_lastReport = SolveReport{}; }

}  // namespace zor
