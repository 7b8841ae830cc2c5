#include "shell/solve_command.h"

#include <cmath>
#include <string>
#include <vector>

#include "app/child_windows.h"
#include "app/commands.h"
#include "core/abort.h"
#include "core/errors.h"
#include "core/handles.h"
#include "core/model.h"
#include "core/run_context.h"
#include "core/textutil.h"
#include "core/varupkeep.h"
#include "equations/compile_only_scope.h"
#include "equations/compile_state.h"
#include "equations/solution_state.h"
#include "equations/directives.h"
#include "equations/driver.h"
#include "solver/single_unknown.h"
#include "tables/lookup_dialogs.h"
#include "tables/table_view.h"

namespace zor {

namespace {

// Clears the running flags on every way out of a command, an exception
// included, so that a failed command does not leave the others refused.
class RunningFlags {
 public:
  RunningFlags() = default;
  ~RunningFlags() {
    Shell().CalculationsRunning = false;
    Shell().SolveInProgress = false;
    Shell().DiagramUpdating = false;
  }
  RunningFlags(const RunningFlags&) = delete;
  RunningFlags& operator=(const RunningFlags&) = delete;
};

// First tab whose upper-case caption begins with spec; -1 none.
int TabStartingWith(const std::vector<std::string>& tabs, const std::string& spec) {
  for (size_t i = 0; i < tabs.size(); ++i)
    if (StartsWith(UpperCase(tabs[i]), spec)) return static_cast<int>(i);
  return -1;
}

// A whole positive number written in decimal digits; 0 otherwise.
int TabNumber(const std::string& spec) {
  if (spec.empty() || spec.size() > 6) return 0;
  for (char c : spec)
    if (c < '0' || c > '9') return 0;
  return std::stoi(spec);
}

// The tab named in $SHOWWINDOW: a name ending in "$" stands for the value of
// that string variable of the Main block.
std::string ShownTabName(std::string spec) {
  if (!spec.empty() && spec.back() == '$') {
    const BlockRec& main = MainBlock();
    const int k = VariableIndexByName(main, spec);
    if (k > 0) spec = StringByIndex(static_cast<int>(std::lround(main.Var(k).Value)));
  }
  spec = UpperCase(spec);
  StripQuotes(spec);
  return spec;
}

void ShowTab(int slot, const std::string& spec) {
  ChildWindowTable& w = ChildWindows();
  switch (slot) {
    case kSlotSolution:
    case kSlotParametric:
    case kSlotLookup:
    case kSlotArrays: {
      const int tab = TabStartingWith(w.TabCaptions(slot), spec);
      if (tab >= 0) {
        w.SelectTab(slot, tab);
        w.ShowChild(slot);
        w.BringToFront(slot);
      }
      break;
    }
    case kSlotPlot: {
      const std::vector<std::string> tabs = w.TabCaptions(slot);
      int tab = TabStartingWith(tabs, spec);
      const int number = TabNumber(spec);
      for (int i = 0; i < static_cast<int>(tabs.size()) && tab < 0; ++i)
        if (number == i + 1) tab = i;
      if (tab >= 0) w.SelectTab(slot, tab);
      break;
    }
    case kSlotDiagram: w.ShowDiagramNamed(spec); break;
    default: break;
  }
}

void CloseIfExists(int slot) {
  if (ChildWindows().Exists(slot)) ChildWindows().CloseChild(slot);
}

void ShowInFront(int slot) {
  ChildWindows().ShowChild(slot);
  ChildWindows().BringToFront(slot);
}

// Shows a window again behind the one the solve put in front: showing a
// window makes it the active one, so the front one is brought back.
void ShowBehindFront(int slot) {
  ChildWindowTable& w = ChildWindows();
  const int front = w.ActiveChild();
  w.ShowChild(slot);
  if (front != 0 && front != slot && w.IsShown(front)) w.BringToFront(front);
}

}  // namespace

void CheckShowWindow() {
  ChildWindowTable& w = ChildWindows();
  for (int j = 1; j <= kWindowTableSize; ++j) {
    if (!ShowWindowFlags[static_cast<size_t>(j)] || !w.Exists(j)) continue;
    ShowInFront(j);
    const std::string& named = ShowWindowTabNames[static_cast<size_t>(j)];
    if (named.empty()) continue;
    const std::string spec = ShownTabName(named);
    if (ErrorState == 0) ShowTab(j, spec);
  }
}

void CheckHideWindow() {
  for (int j = 1; j <= kLoopedWindowSlots; ++j)
    if (HideWindowFlags[static_cast<size_t>(j)]) CloseIfExists(j);
}

SolveReport Solve1Click() {
  ClearError();
  ShellState& shell = Shell();
  if (shell.CalculationsRunning) {
    ErrorState = kMsgCancelled;
    return {};
  }
  ChildWindowTable& w = ChildWindows();
  const RunningFlags clearedOnExit;
  const CancellableRun cancellable;
  shell.SolveInProgress = true;
  if (w.Exists(kSlotDebug)) w.ReleaseChild(kSlotDebug);
  const int active = w.ActiveChild();
  SolveReport report;
  // A Solve from a macro, the Diagram's buttons or a batch run may come with
  // no active child window; it still solves. Only a refused Diagram input
  // stops it.
  if (w.CommitDiagramInput()) {
    shell.CalculationsRunning = true;
    CloseIfExists(kSlotSolution);
    CloseIfExists(kSlotResiduals);
    CloseIfExists(kSlotCompFlow);
    const bool reopenReport = active == kSlotReport && w.Exists(kSlotReport);
    if (reopenReport) w.CloseChild(kSlotReport);
    int lookupTab = -1;
    bool lookupShown = false;
    if (w.Exists(kSlotLookup)) {
      lookupShown = w.IsShown(kSlotLookup);
      lookupTab = w.CurrentTab(kSlotLookup);
      w.StoreLookupState();
      w.CloseChild(kSlotLookup);
    }
    CloseIfExists(kSlotArrays);
    // The Integral table's window follows its tables, which the solve makes
    // again: it is closed until the solution is shown.
    CloseIfExists(kSlotIntegral);
    RecordMacroLine("Solve");
    {
      const CompileOnlyScope solving(false);
      ScopedRunContext run;
      ActiveRun().SolveCommandRunning = true;
      report = CompileEquations(false, true);
    }
    if (report.available) {
      BuildArraysTable(false);
      w.RestartEquationsUndo();
      w.SetCaption(kSlotSolution, "Solution");
      if (ErrorState == 0) AutoUpdateGuesses();
      if (w.IsShown(kSlotDiagram)) w.RedrawDiagram();
      if (active == kSlotDiagram && w.DiagramHasInputOrOutput()) {
        ShowInFront(kSlotDiagram);
      } else if (w.SolutionHasContent()) {
        if (w.Exists(kSlotIntegral)) w.ShowChild(kSlotIntegral);
        ShowInFront(kSlotSolution);
      } else if (w.Exists(kSlotArrays)) {
        ShowInFront(kSlotArrays);
      }
      CheckShowWindow();
    } else {
      w.SetCaption(kSlotSolution, LoadMessage(kMsgLastIterationValues));
    }
    shell.CalculationsRunning = false;
    // The solve reports its failures as they happen and marks them with 58;
    // the user's cancel is said here, once, by the run it ended.
    if (cancellable.Outermost() && CancelRequested()) {
      Alert(LoadMessage(kMsgCancelled), kAlertInformation, false);
      ErrorState = kMsgCancelled;
    }
    // The Lookup window comes back on its tab, unless $SHOWWINDOW chose one.
    const bool lookupNamed = ShowWindowFlags[kSlotLookup] && !ShowWindowTabNames[kSlotLookup].empty();
    if (lookupTab >= 0 && w.Exists(kSlotLookup) && !lookupNamed) {
      w.SelectTab(kSlotLookup, lookupTab);
      if (lookupShown) ShowBehindFront(kSlotLookup);
    }
    // The values of traced variables, iteration by iteration, in the TRACE table.
    if (!TraceVariables.empty()) {
      BuildTraceTable();
      ClearTrace();
      if (w.Exists(kSlotLookup)) ShowInFront(kSlotLookup);
    }
    if (active == kSlotDiagram && w.DiagramHasInput()) w.RefreshDiagram();
    if (reopenReport) ShowInFront(kSlotReport);
  }
  shell.SolveInProgress = false;
  CheckHideWindow();
  return report;
}

void DoDiagramUpdate() {
  // A Diagram input file run reports into its error file and solves itself.
  if (!Routes().DiagramInputFileName.empty()) return;
  ShellState& shell = Shell();
  const RunningFlags clearedOnExit;
  ClearError();
  const CompileOnlyScope compileOnly(true);
  EquationsCompiled = false;
  shell.DiagramUpdating = true;
  shell.SolveInProgress = true;
  EnsureCompiled(true);
  if (ErrorState == 0 && !AbortFlag) SolveSingleUnknownEquations(true);
  shell.DiagramUpdating = false;
  shell.SolveInProgress = false;
  ChildWindows().RestartEquationsUndo();
  if (ErrorState != 0) EquationsCompiled = false;
  ClearError();
}

void CheckUnitsClick() {
  ShellState& shell = Shell();
  if (shell.CalculationsRunning) {
    ErrorState = kMsgCancelled;
    return;
  }
  ClearError();
  const SolutionHold heldSolution = HoldSolution();
  const bool heldCompiled = EquationsCompiled;
  std::vector<int32_t> heldCalls;
  for (const auto& b : Blocks().blocks) heldCalls.push_back(b ? b->NCalls : 0);
  bool compiled = true;
  if (!SolutionAvailable()) {
    ScopedRunContext run;
    ActiveRun().CheckUnitsCompiling = true;
    EquationsCompiled = false;
    EnsureCompiled(true);
    // A compile error was reported already (the report may clear the state).
    compiled = EquationsCompiled;
  }
  for (size_t i = 0; i < Blocks().blocks.size() && i < heldCalls.size(); ++i)
    if (Blocks().blocks[i]) Blocks().blocks[i]->NCalls = heldCalls[i];
  ChildWindows().RestartEquationsUndo();
  shell.CalculationsRunning = false;
  RestoreSolution(heldSolution);
  EquationsCompiled = heldCompiled;
  if (ErrorState != 0 || !compiled) return;
  ChildWindows().ShowUnitCheckListing();
}

void Equations1Click() {
  ShowInFront(kSlotEquations);
  RecordMacroLine("ShowWindow EquationWindow");
}

void Solution1Click() {
  ShowInFront(kSlotSolution);
  RecordMacroLine("ShowWindow Solution");
}

void RegisterShellCommands(CommandRegistry& registry) {
  registry.Add({"Solve", "&Solve", "F2", {}, Solve1Click, true});
  registry.Add({"CheckUnits", "Check &Units", "F8", {}, CheckUnitsClick, true});
  registry.Add({"ShowEquations", "&Equations Window", "Ctrl+E",
                [] { return ChildWindows().Exists(kSlotEquations); }, Equations1Click});
  registry.Add({"ShowSolution", "Sol&ution", "Ctrl+U",
                [] { return ChildWindows().Exists(kSlotSolution) && SolutionAvailable(); }, Solution1Click});
}

}  // namespace zor
