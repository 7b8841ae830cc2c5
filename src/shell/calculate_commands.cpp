#include "shell/calculate_commands.h"

#include <optional>
#include <string>
#include <vector>

#include "analyses/install.h"
#include "analyses/minmax/minmax.h"
#include "analyses/minmax/minmax_dialog.h"
#include "analyses/solve_table.h"
#include "analyses/solve_table_dialog.h"
#include "analyses/uncertainty.h"
#include "app/child_windows.h"
#include "app/commands.h"
#include "shell/purge.h"
#include "shell/solve_command.h"
#include "core/document_state.h"
#include "core/abort.h"
#include "core/errors.h"
#include "core/model.h"
#include "core/model_events.h"
#include "core/numformat.h"
#include "core/options.h"
#include "core/window_slots.h"
#include "core/prefs.h"
#include "core/run_context.h"
#include "core/work_clock.h"
#include "core/solution_values.h"
#include "core/varupkeep.h"
#include "equations/compile_only_scope.h"
#include "equations/compile_state.h"
#include "equations/solution_state.h"
#include "equations/directives.h"
#include "equations/dispatch.h"
#include "equations/driver.h"
#include "equations/import_export.h"
#include "equations/services.h"
#include "equations/routines.h"
#include "tables/table_model.h"
#include "tables/table_view.h"
#include "units/check/unitcheck.h"
#include "solver/solve_driver.h"

namespace zor {

namespace {

// Clears the running flag on every way out of a command; the user's cancel
// requests belong to the calculation.
class CalculationScope {
 public:
  CalculationScope() { Shell().CalculationsRunning = true; }
  ~CalculationScope() { Shell().CalculationsRunning = false; }
  CalculationScope(const CalculationScope&) = delete;
  CalculationScope& operator=(const CalculationScope&) = delete;

 private:
  const CancellableRun cancellable_;
};

void CloseIfExists(int slot) {
  if (ChildWindows().Exists(slot)) ChildWindows().CloseChild(slot);
}

void ReleaseIfExists(int slot) {
  if (ChildWindows().Exists(slot)) ChildWindows().ReleaseChild(slot);
}

void ShowInFront(int slot) {
  ChildWindows().ShowChild(slot);
  ChildWindows().BringToFront(slot);
}

// Shows a message as an error and leaves it pending as reported.
void ReportError(int id) {
  StoredMessageText = LoadMessage(id);
  Alert(StoredMessageText, kAlertError, true);
  ErrorState = kMsgStoredText;
}

bool RequireParametricTable() {
  if (ParametricTableExists()) return true;
  SetPlaceholder(1, "Parametric");
  ReportError(kMsgNoTable);
  return false;
}

// The result windows before a run: Solution, Residuals, Computational Flow,
// Arrays and the Integral table. The Integral table's window follows its
// tables (the table windows' owner makes and frees it): it is only closed.
void CloseWindowsBeforeRun() {
  for (int slot : {kSlotSolution, kSlotResiduals, kSlotCompFlow, kSlotArrays, kSlotIntegral}) CloseIfExists(slot);
}

// The blocks whose equations the unit warnings check: Main, then every
// subprogram or module that is called, in use, not external, without error
// and not appended to Main.
std::vector<BlockRec*> CheckedBlocks() {
  std::vector<BlockRec*> blocks{&MainBlock()};
  const auto& list = Blocks().blocks;
  for (size_t i = 1; i < list.size(); ++i) {
    BlockRec* b = list[i].get();
    if (b != nullptr && b->NCalls > 0 && b->inUse && !b->isExternal && !b->HasError && !b->AppendtoMain)
      blocks.push_back(b);
  }
  return blocks;
}

bool RoutineInUse(const FuncProcRec* r) { return r != nullptr && (r->CalledThisCompile || r->NCalls > 0); }

bool UnitWarningsWanted() { return FormatInfo().AutoCheckUnits && ErrorState <= 0 && SolutionAvailable(); }

// Adds an entry to the "Check the units for" list; false once five are in.
bool AddUnitEntry(std::string& list, int& count, const std::string& entry) {
  if (count >= 5) return false;
  list += entry + " ";
  ++count;
  return true;
}

// Curves that follow the table or the solution are drawn again, when no
// error is set and the Plot window shows.
void RefreshHotWiredPlots() {
  if (ErrorState <= 0 && ChildWindows().IsShown(kSlotPlot)) PlotRefresh().CheckHotWire();
}

// The uncertainty choice: a calculate button without confirmations takes the
// one stored with the document when it is complete; otherwise the dialog.
std::optional<UncertaintyChoice> ChooseUncertainty(UncertaintyDialogModel& dialog) {
  bool openGrid = false;
  if (ActiveRun().SkipCalcConfirms && dialog.Ok(openGrid, /*ask=*/false)) return dialog.Choice();
  return AnalysisDialogs().Uncertainty(dialog);
}

// A calculation that ended without a solution leaves the windows as a Solve
// that failed leaves them: no window shows its values as a solution, the
// Solution window (when asked for later) is captioned as the last iteration's
// values, and a shown Diagram draws its outputs as no solution's.
void ShowNoSolution() {
  ChildWindowTable& w = ChildWindows();
  for (int slot : {kSlotSolution, kSlotResiduals, kSlotCompFlow, kSlotArrays, kSlotIntegral}) CloseIfExists(slot);
  w.SetCaption(kSlotSolution, LoadMessage(kMsgLastIterationValues));
  if (w.IsShown(kSlotDiagram)) w.RedrawDiagram();
}

void EndTableCommand() {
  RefreshHotWiredPlots();
  ChildWindows().RestartEquationsUndo();
  CheckHideWindow();
  CheckShowWindow();
}

}  // namespace

bool CalculationRunning() {
  if (!CalculationUnderWay()) return false;
  ErrorState = kMsgCancelled;
  return true;
}

bool MacroPlaying() { return Routes().MacroRunning || Routes().DiagramMacroRunning; }

bool ParametricTableExists() { return ParametricTable() != nullptr; }

void CloseResultWindows() {
  ChildWindowTable& w = ChildWindows();
  ReleaseIfExists(kSlotDebug);
  // The equations are compiled afresh: the solution no longer stands,
  // whether or not the preference closes the windows that show it.
  ForgetSolution();
  if (FormatInfo().HideSolution) {
    for (int slot : kResultWindowSlots)
      if (w.Exists(slot) && w.IsShown(slot)) w.CloseChild(slot);
  }
  if (w.IsShown(kSlotDiagram)) w.RedrawDiagram();
}

void TitleParametricColumns() {
  const BlockRec& main = MainBlock();
  // A quiet check (Purge) keeps the titles of columns whose variables are
  // only in the table: they are used, not gone.
  const bool quiet = ActiveRun().PurgeVariablesRunning;
  bool changed = false;
  const std::string system = UnitSystemKey();
  for (const auto& t : TableList(kTableParametric)) {
    if (!t) continue;
    for (TDataLink& c : t->Columns) {
      const bool inRange = c.VarNo >= 1 && c.VarNo <= main.NVars();
      // A stored table's numbers are noted at opening as of the document's
      // unit system, before a compile gave its variables their automatic
      // units: a check in that system supplies them.
      if (inRange && c.FilledUnits.empty() && c.FilledSystem == system) c.FilledUnits = main.Var(c.VarNo).Units;
      std::string title;
      if (!inRange || (!quiet && main.Var(c.VarNo).InUse == 0)) {
        title = "??";
        PlaySound(FormatInfo().Sounds[4]);
      } else {
        title = main.Var(c.VarNo).Name;
      }
      if (c.Title != title) {
        c.Title = title;
        changed = true;
      }
    }
  }
  if (changed) TableEvents().Changed();
}

void CheckFormat1Click() {
  if (CalculationRunning()) return;
  ClearError();
  {
    const CalculationScope running;
    ActiveRun().UncertaintyMode = false;
    DisposeCommentInfo();
    CloseResultWindows();
    CloseIfExists(kSlotFormatted);
    SolutionValues().Clear(1);
    const CompileOnlyScope compileOnly(true);
    CompileEquations(true, false);
  }
  if (ParametricTableExists()) TitleParametricColumns();
  RefreshHotWiredPlots();
}

bool HasUnitErrors() {
  if (!UnitWarningsWanted()) return false;
  const UnitCheckPassScope pass;
  BlockRec* heldBlock = &CurrentBlock();
  const int heldRoutine = CurrentRoutineNo;
  bool found = false;
  for (int r = 1; r <= RoutineCount() && !found; ++r) {
    FuncProcRec* routine = Routine(r);
    if (!RoutineInUse(routine)) continue;
    for (const auto& e : routine->Eqns) {
      if (!e || !e->DoCheckUnits) continue;
      ClearError();
      CheckUnits(e.get(), 0, r, false);
      if (ErrorState != 0) {
        found = true;
        break;
      }
    }
  }
  for (BlockRec* b : found ? std::vector<BlockRec*>{} : CheckedBlocks()) {
    SetCurrentBlock(b);
    for (const auto& e : b->Equations) {
      if (!e || !e->DoCheckUnits || e->isVarInfoEqn) continue;
      ClearError();
      CheckUnits(e.get(), 0, 0, false);
      if (ErrorState != 0) {
        found = true;
        break;
      }
    }
    if (found) break;
  }
  ClearError();
  CurrentRoutineNo = heldRoutine;
  SetCurrentBlock(heldBlock);
  return found;
}

bool HasAutoSetUnits(std::string& text, int limit) {
  text.clear();
  if (!FormatInfo().AutoCheckUnits || MainBlock().doComplex || !UnitWarningsWanted()) return false;
  std::string list;
  int count = 0;
  for (int r = 1; r <= RoutineCount(); ++r) {
    const FuncProcRec* routine = Routine(r);
    if (!RoutineInUse(routine)) continue;
    for (const ParRec& p : routine->Pars)
      if (p.AutoSetUnits && !AddUnitEntry(list, count, routine->Name + ":" + p.Name)) break;
  }
  for (const BlockRec* b : CheckedBlocks()) {
    for (int16_t k : b->AlphaVar) {
      if (k < 1 || k > b->NVars()) continue;
      const VariableRec& v = b->Var(k);
      if (!v.AutoSetUnits || (!v.Name.empty() && v.Name[0] == '@')) continue;
      AddUnitEntry(list, count, b == &MainBlock() ? v.Name : b->Name + ":" + v.Name);
    }
  }
  if (count == 0) return false;
  text = "Check the units for: " + list;
  if (limit >= 0 && static_cast<int>(text.size()) > limit) text.resize(static_cast<size_t>(limit));
  return true;
}

void WarnAboutTableRunUnits() {
  std::string names;
  if (HasUnitErrors()) {
    Alert(LoadMessage(kMsgUnitProblemsDetected), kAlertWarning, true);
  } else if (HasAutoSetUnits(names, kMaxPlaceholder)) {
    SetPlaceholder(1, names);
    Alert(LoadMessage(kMsgNoUnitProblemsSuggested), kAlertWarning, true);
  }
}

void SolveTable1Click() {
  if (CalculationRunning()) return;
  const CancellableRun cancellable;
  ChildWindowTable& w = ChildWindows();
  const int active = w.ActiveChild();
  if (!RequireParametricTable()) return;
  DisposeUndo(kTableParametric);
  ScopedRunContext run;
  ActiveRun().UncertaintyMode = false;
  ActiveRun().MinMaxMode = false;
  ReleaseIfExists(kSlotDebug);
  if (w.CommitDiagramInput()) {
    DisposeUncertainty(*ParametricTable());
    CloseIfExists(kSlotFormatted);
    std::optional<SolveTablePlan> plan;
    {
      const CalculationScope running;
      BeginTableCommandWarnings();
      SolveTableDialogModel dialog;
      dialog.Activate();
      plan = AnalysisDialogs().SolveTable(dialog);
      if (plan) SolveChosenTables(*plan);
    }
    // The runs stop quietly at the user's cancel; the command says it once,
    // as Solve and Min/Max do (a macro that ran the command says it itself).
    if (plan && cancellable.Outermost() && CancelRequested()) {
      Alert(LoadMessage(kMsgCancelled), kAlertInformation, false);
      ErrorState = kMsgCancelled;
    }
    if (!ParametricTableExists()) return;
    if (plan && !SolutionAvailable()) ShowNoSolution();
    if (w.IsShown(kSlotDiagram) || active == kSlotDiagram) w.RedrawDiagram();
    if (plan && plan->ShowUnitWarnings) WarnAboutTableRunUnits();
    if (plan) ShowTableCommandWarnings();
  }
  EndTableCommand();
}

namespace {

// The run state of Min/Max and Min/Max Table, with the windows a run does
// not keep; false when the Diagram's pending input could not be taken.
bool BeginMinMaxRun(ChildWindowTable& w) {
  ActiveRun().UncertaintyMode = false;
  ActiveRun().MinMaxMode = true;
  ReleaseIfExists(kSlotDebug);
  if (!w.CommitDiagramInput()) return false;
  CloseWindowsBeforeRun();
  return true;
}

}  // namespace

void MinMax1Click() {
  if (CalculationRunning()) return;
  ChildWindowTable& w = ChildWindows();
  const int active = w.ActiveChild();
  CloseIfExists(kSlotFormatted);
  ScopedRunContext run;
  if (!BeginMinMaxRun(w)) return;
  {
    const CalculationScope running;
    MinMaxWithDialog();
  }
  if (!LastSolveReport().available) {
    ShowNoSolution();
    CheckHideWindow();
    return;
  }
  // A search that ended short shows the best point it found, captioned so.
  const bool bestPoint = MinMaxEndedShort();
  w.SetCaption(kSlotSolution, bestPoint ? kBestPointCaption : "Solution");
  w.RestartEquationsUndo();
  if (ErrorState == 0 && !bestPoint) AutoUpdateGuesses();
  if (w.IsShown(kSlotDiagram)) w.RedrawDiagram();
  if (active == kSlotDiagram) {
    w.BringToFront(kSlotDiagram);
  } else if (w.SolutionHasContent()) {
    ShowInFront(kSlotSolution);
  }
  CheckShowWindow();
  CheckHideWindow();
  RefreshHotWiredPlots();
}

void MinMaxTable1Click() {
  if (CalculationRunning()) return;
  ChildWindowTable& w = ChildWindows();
  if (!RequireParametricTable()) return;
  DisposeUndo(kTableParametric);
  CloseIfExists(kSlotFormatted);
  ScopedRunContext run;
  if (!BeginMinMaxRun(w)) return;
  {
    const CalculationScope running;
    BeginTableCommandWarnings();
    if (!MinMaxTableWithDialog()) return;  // a compile error has been shown
  }
  if (!SolutionAvailable()) ShowNoSolution();
  WarnAboutTableRunUnits();
  ShowTableCommandWarnings();
  EndTableCommand();
}

std::string UncertaintyMacroLine(const UncertaintyChoice& choice) {
  std::vector<std::string> entries = choice.Calculated;
  const BlockRec& main = MainBlock();
  for (int k : choice.Measured) {
    if (k < 1 || k > main.NVars()) continue;
    const VariableRec& v = main.Var(k);
    entries.push_back(v.Name + "=" + (v.RelativeUC ? "R" : "A") + FormatNumber(v.Uncertainty, v.DisplayF));
  }
  std::string line = "UNCERTAINTY ";
  for (size_t i = 0; i < entries.size(); ++i) line += (i > 0 ? ", " : "") + entries[i];
  return line;
}

void UncertaintyPropagation1Click() {
  if (CalculationRunning()) return;
  ChildWindowTable& w = ChildWindows();
  ReleaseIfExists(kSlotDebug);
  if (!w.CommitDiagramInput()) return;
  ScopedRunContext run;
  ActiveRun().MinMaxMode = false;
  CloseIfExists(kSlotFormatted);
  CloseWindowsBeforeRun();
  ActiveRun().UncertaintyMode = true;
  for (VariableRec& v : MainBlock().Variable) v.UCXTra = 0;
  // A propagation that leaves no solution (its base point not solved, or
  // the propagation failed) leaves the values as they were, as every other
  // caller's does.
  std::optional<StartingValues> starting;
  starting.emplace();
  {
    const CalculationScope running;
    const CompileOnlyScope solving(false);
    CompileEquations(false, true);
  }
  if (ErrorState > 0 || DegreesOfFreedom != 0) return;
  w.RestartEquationsUndo();
  UncertaintyDialogModel dialog;
  dialog.Activate(false);
  std::optional<UncertaintyChoice> choice;
  {
    // The time the dialog stays open is the user's, not the calculation's.
    const UserWait choosing;
    choice = ChooseUncertainty(dialog);
  }
  bool propagated = false;
  if (choice) {
    propagated = PropagateUncertainty();
    RecordPropagationReport(propagated, PropagationFailureText());
  }
  if (propagated) RecordMacroLine(UncertaintyMacroLine(*choice));
  // The solution the propagation left is written out as a Solve's is.
  if (ErrorState <= 0) {
    if (!ExportList.empty()) ExecuteExport(0, ExportList, &ExportPlaces());
    if (ErrorState <= 0 && !CopyToLookupList.empty()) LookupDirectives().CopyToLookup(0);
    BuildArraysTable(!w.DiagramHasInputOrOutput());
  }
  if (ErrorState > 0) CloseIfExists(kSlotArrays);
  if (propagated && ErrorState == 0 && LastSolveReport().available) {
    ShowInFront(kSlotSolution);
    w.SetCaption(kSlotSolution, "Solution");
  }
  starting.reset();
  if (!SolutionAvailable()) {
    ShowNoSolution();
    CheckHideWindow();
    return;
  }
  CheckShowWindow();
  CheckHideWindow();
  AutoUpdateGuesses();
}

void UncertaintyPropagationTable1Click() {
  if (CalculationRunning()) return;
  ChildWindowTable& w = ChildWindows();
  if (!RequireParametricTable()) return;
  DisposeUndo(kTableParametric);
  ScopedRunContext run;
  ActiveRun().UncertaintyMode = true;
  ReleaseIfExists(kSlotDebug);
  if (!w.CommitDiagramInput()) return;
  CloseIfExists(kSlotFormatted);
  CloseWindowsBeforeRun();
  {
    const CalculationScope running;
    const int first = KeptRunRange(*ParametricTable()).First;
    if (!CompileForCommand({.uncertainty = true, .tableRun = first})) return;  // a compile error has been shown
    DisposeUncertainty(*ParametricTable());
    UncertaintyDialogModel dialog;
    dialog.Activate(true);
    const std::optional<UncertaintyChoice> choice = ChooseUncertainty(dialog);
    if (choice && ErrorState <= 0) {
      SolveTableRequest runs;
      runs.FirstRun = choice->FirstRun;
      runs.LastRun = choice->LastRun;
      runs.UncertaintyTableMode = true;
      runs.FromDialog = true;
      BeginTableCommandWarnings();
      SolveTable(runs);
      if (!SolutionAvailable()) ShowNoSolution();
      ShowTableCommandWarnings();
    }
  }
  EndTableCommand();
}

void UpdateGuesses1Click() {
  if (CalculationRunning()) return;
  if (!MacroPlaying() && Alert(LoadMessage(kMsgSetGuessesQuestion), kAlertInformationYesNo, false) != kModalYes)
    return;
  UpdateGuesses(-1);
  MarkDocumentChanged();
  RecordMacroLine("UpdateGuesses");
}

void ResetGuesses1Click() {
  if (CalculationRunning()) return;
  if (MacroPlaying()) {
    ResetGuesses(0);
    MarkDocumentChanged();
    return;
  }
  SetPlaceholder(1, "guess values");
  if (Alert(LoadMessage(kMsgResetVariablesQuestion), kAlertInformationYesNo, false) != kModalYes) return;
  ResetGuesses(0);
  MarkDocumentChanged();
  RecordMacroLine("ResetGuesses");
}

void ResetLimits1Click() {
  if (CalculationRunning()) return;
  if (!Routes().DiagramMacroRunning) {
    SetPlaceholder(1, "limits");
    if (Alert(LoadMessage(kMsgResetVariablesQuestion), kAlertInformationYesNo, false) != kModalYes) return;
  }
  ResetLimits(0);
  MarkDocumentChanged();
}

void InformationFlow1Click() { ShowInFront(kSlotCompFlow); }

void RegisterCalculateCommands(CommandRegistry& registry) {
  const auto hasVariables = [] { return MainBlock().NVars() > 0; };
  registry.Add({"CheckFormat", "Chec&k/Format", "Ctrl+K", {}, CheckFormat1Click, true});
  registry.Add({"SolveTable", "Solve &Table", "F3", ParametricTableExists, SolveTable1Click, true});
  registry.Add({"MinMax", "&Min/Max", "F4", {}, MinMax1Click, true});
  registry.Add({"MinMaxTable", "Min/Ma&x Table", "F5", ParametricTableExists, MinMaxTable1Click, true});
  registry.Add({"Uncertainty", "&Uncertainty Propagation", "F6", {}, UncertaintyPropagation1Click, true});
  registry.Add({"UncertaintyTable", "Uncertainty &Propagation Table", "F7", ParametricTableExists,
                UncertaintyPropagationTable1Click, true});
  registry.Add({"UpdateGuesses", "Update &Guesses", "Ctrl+G",
                [] { return MainBlock().NVars() > 0 && SolutionAvailable(); }, UpdateGuesses1Click});
  registry.Add({"ResetGuesses", "&Reset Guesses", "", hasVariables, ResetGuesses1Click});
  registry.Add({"ResetLimits", "Reset Limits", "", hasVariables, ResetLimits1Click});
  registry.Add({"PurgeUnused", "Purge Unused Variables", "", [] { return !DistributableMode; }, PurgeUnusedClick, true});
}

}  // namespace zor
