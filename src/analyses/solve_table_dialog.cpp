/*
 * Takes the user's choice of Parametric tables, runs and options through to the solve. Activate
 * fills the model from the table list and the settings kept by SolveTableSettings, ClickItem
 * changes the choice, and Ok stores the options back and turns the model into a plan, which
 * SolveChosenTables then carries out through SolveTable. Tables travel through the plan as
 * positions in the list counted from 1, not as IDs, so the list must stay as Activate read it
 * until the plan has run. Much of the work goes through the current table: selecting a table
 * changes what ParametricTable returns.
 */
#include "analyses/solve_table_dialog.h"

#include <cmath>
#include <string>

#include "analyses/run_solver.h"
#include "analyses/solve_table.h"
#include "app/child_windows.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/macro_recorder.h"
#include "core/model.h"
#include "core/options.h"
#include "core/run_context.h"
#include "equations/compile_state.h"
#include "tables/table_model.h"

namespace zor {

// One object for the life of the program: Ok writes it, and the next Activate and OfferRunsOf
// start from it.
SolveTableOptions& SolveTableSettings() {
  static SolveTableOptions options;
  return options;
}

namespace {

// Macro lines quote the table's name as it is: a name holding a quote could
// not be read back, so no line is recorded for it.
void RecordSolveTableLine(const std::string& name, int first, int last) {
  if (!Recorder().Recording()) return;
  if (name.find('\'') != std::string::npos) {
    Warnings().AddWarning("The Solve Table command for table " + name +
                          " was not recorded: a macro cannot name a table whose name holds a quote.");
    return;
  }
  Recorder().Record("SolveTable '" + name + "' Rows=" + std::to_string(first) + ".." + std::to_string(last));
}

}  // namespace

void SolveTableDialogModel::Activate() {
  const SolveTableOptions& o = SolveTableSettings();
  Tables.clear();
  Chosen.clear();
  const int current = CurrentTableID(kTableParametric);
  for (const auto& t : TableList(kTableParametric)) {
    Tables.push_back(t->Name);
    // The current table starts chosen. The others join it only when the last Ok took all of
    // several tables and there is still more than one.
    Chosen.push_back(t->ID == current || (o.AllTablesSelected && TableCount(kTableParametric) > 1));
  }
  const TableRec* t = ParametricTable();
  OfferRunsOf(t);
  UpdateGuessValues = o.UpdateGuessValues;
  StopOnError = o.StopOnError;
  SolveBackwards = o.SolveBackwards;
  ShowUnitWarnings = FormatInfo().AutoCheckUnits ? o.ShowUnitWarnings : false;
  DiagramHasInput = ChildWindows().DiagramHasInput();
  UseDiagramInput = DiagramHasInput && o.UseDiagramInput;
  FirstVarNo = t != nullptr ? t->FirstRunVarNo : 0;
  LastVarNo = t != nullptr ? t->LastRunVarNo : 0;
  RunVariables.clear();
  const BlockRec& m = MainBlock();
  for (int16_t k : m.AlphaVar) {
    if (k < 1 || k > m.NVars()) continue;
    const VariableRec& v = m.Var(k);
    if (!v.isStringVar && v.InUse <= 0) RunVariables.emplace_back(k, v.Name);
  }
  // A table may keep a run variable that the list no longer offers. Such a choice falls back to
  // the first variable listed, or to 0, which makes Ok use the typed run number.
  auto listed = [&](int k) {
    for (const auto& p : RunVariables)
      if (p.first == k) return true;
    return false;
  };
  if (FirstVarNo != 0 && !listed(FirstVarNo)) FirstVarNo = RunVariables.empty() ? 0 : RunVariables[0].first;
  if (LastVarNo != 0 && !listed(LastVarNo)) LastVarNo = RunVariables.empty() ? 0 : RunVariables[0].first;
}

int SolveTableDialogModel::ChosenCount() const {
  int n = 0;
  for (bool b : Chosen) n += b ? 1 : 0;
  return n;
}

std::string SolveTableDialogModel::SelectionText() const {
  const int n = ChosenCount(), t = static_cast<int>(Tables.size());
  if (n == 0) return "none of the tables is selected";
  // Tested before the "All" case, so that a lone table shows its name and not "All (1)".
  if (n == 1) {
    for (size_t i = 0; i < Chosen.size(); ++i)
      if (Chosen[i]) return Tables[i];
  }
  if (n == t) return "All (" + std::to_string(n) + ") tables selected";
  return std::to_string(n) + " (of " + std::to_string(t) + ") tables selected";
}

// Item 0 stands for all tables, and tables count from 1. Shift toggles one table and leaves the
// current table and the offered runs alone; a plain click chooses that table only and makes it
// current.
void SolveTableDialogModel::ClickItem(int item, bool shift) {
  if (item == 0) {
    if (Tables.size() > 1) Chosen.assign(Tables.size(), true);
    return;
  }
  const size_t i = static_cast<size_t>(item - 1);
  if (i >= Chosen.size()) return;
  if (shift) {
    Chosen[i] = !Chosen[i];
  } else {
    Chosen.assign(Tables.size(), false);
    Chosen[i] = true;
    SelectTable(kTableParametric, item);
    if (const TableRec* t = ParametricTable()) OfferRunsOf(t);
  }
}

// The kept range counts only while ID, row count and name all match; otherwise every row is
// offered. It still has to be capped, because Ok keeps the range unclamped when several tables are
// chosen: 5..20 kept for a table of 10 rows is offered as 5..10.
void SolveTableDialogModel::OfferRunsOf(const TableRec* t) {
  const SolveTableOptions& o = SolveTableSettings();
  MaxRun = t != nullptr ? std::max(t->NR, 1) : 1;
  const bool kept =
      t != nullptr && o.RangeTableID == t->ID && o.RangeTableRows == t->NR && o.RangeTableName == t->Name;
  FirstRun = !kept || o.FirstRun < 1 ? 1 : std::min(o.FirstRun, MaxRun);
  LastRun = !kept || o.LastRun < 1 ? MaxRun : std::min(o.LastRun, MaxRun);
}

// Rounds the variable's value to a run, so 3.6 gives run 4. Outside low..high the user is asked
// whether to go on with the fallback, and with warnings off it is taken silently. False means the
// user answered No, and run is then unchanged.
bool SolveTableDialogModel::RunFromVariable(int varNo, int low, int high, int fallback, int& run) {
  const BlockRec& m = MainBlock();
  const VariableRec* v = varNo >= 1 && varNo <= m.NVars() ? &m.Var(varNo) : nullptr;
  // -1e9 marks a missing, unset or non-finite value; it lies below every low bound used here and
  // is shown as "?".
  const double x = v != nullptr && std::isfinite(v->Value) && !IsNotSet(v->Value) ? std::round(v->Value) : -1e9;
  if (x >= low && x <= high) {
    run = static_cast<int>(x);
    return true;
  }
  if (FormatInfo().ShowWarnings) {
    SetPlaceholder(1, v != nullptr ? v->Name : "?");
    SetPlaceholder(2, std::to_string(low));
    SetPlaceholder(3, std::to_string(high));
    SetPlaceholder(4, x == -1e9 ? std::string("?") : std::to_string(static_cast<long long>(x)));
    if (Alert(LoadMessage(kMsgValueBetweenCurrent), kAlertWarningYesNo, true) == kModalNo) return false;
  }
  run = fallback;
  return true;
}

// Answers nullopt when no table is chosen or the user refuses a fallback run. The options are
// stored before either check, so they are kept even then.
std::optional<SolveTablePlan> SolveTableDialogModel::Ok() {
  AbortFlag = false;
  ClearError();
  SolveTableOptions& o = SolveTableSettings();
  o.UpdateGuessValues = UpdateGuessValues;
  o.StopOnError = StopOnError;
  o.SolveBackwards = SolveBackwards;
  o.ShowUnitWarnings = ShowUnitWarnings;
  o.UseDiagramInput = UseDiagramInput;
  // The runs' compiles take the Diagram's inputs as the box says.
  ::zor::UseDiagramInput = UseDiagramInput && DiagramHasInput;
  const int n = ChosenCount();
  if (n == 0) return std::nullopt;
  o.AllTablesSelected = n == static_cast<int>(Tables.size()) && n > 1;

  SolveTablePlan plan;
  plan.ShowUnitWarnings = ShowUnitWarnings;
  SolveTableRequest& rq = plan.Runs;
  rq.StopOnError = StopOnError;
  rq.UpdateGuessValues = UpdateGuessValues;
  rq.SolveBackwards = SolveBackwards;
  rq.FromDialog = true;
  rq.SelectedTableCount = n;
  for (size_t i = 0; i < Chosen.size(); ++i)
    if (Chosen[i]) plan.Tables.push_back(static_cast<int>(i) + 1);

  if (n == 1) {
    SelectTable(kTableParametric, plan.Tables[0]);
    TableRec* t = ParametricTable();
    if (t == nullptr) {
      plan.Tables.clear();
      return plan;
    }
    const int rows = std::max(t->NR, 1);
    if (FirstVarNo != 0 || LastVarNo != 0) {
      // The run variables need values: the equations compiled for the table.
      ScopedRunContext ctx;
      ActiveRun().QuietCompile = true;
      RunSolver rs;
      rs.Attach(t);
      rs.CompileForRun(1);
      // A failed compile does not end the command here: a variable left without a value is dealt
      // with by RunFromVariable.
      ClearError();
    }
    int first = 1, last = rows;
    if (FirstVarNo == 0) {
      // A first run outside the table becomes 1, not the nearest row: 12 in a table of 10 rows
      // gives 1.
      first = FirstRun >= 1 && FirstRun <= rows ? FirstRun : 1;
    } else if (!RunFromVariable(FirstVarNo, 1, rows, 1, first)) {
      return std::nullopt;
    }
    // The last run never falls before the first: with first 5, a typed 3 gives 5..5, and a
    // variable is checked against 5..rows.
    if (LastVarNo == 0) {
      last = LastRun < first ? first : std::min(LastRun, rows);
    } else if (!RunFromVariable(LastVarNo, first, rows, rows, last)) {
      return std::nullopt;
    }
    // Reached only when both ends are settled, so a refused fallback leaves the table's own run
    // variables as they were.
    t->FirstRunVarNo = static_cast<int16_t>(FirstVarNo);
    t->LastRunVarNo = static_cast<int16_t>(LastVarNo);
    RecordSolveTableLine(t->Name, FirstRun, LastRun);
    o.FirstRun = first;
    o.LastRun = last;
    o.RangeTableID = t->ID;
    o.RangeTableRows = t->NR;
    o.RangeTableName = t->Name;
    rq.FirstRun = first;
    rq.LastRun = last;
    return plan;
  }

  // With several tables the typed range is passed on as it is, and the run variables are not used;
  // SolveChosenTables fits the range to each table.
  o.FirstRun = FirstRun;
  o.LastRun = LastRun;
  const TableRec* current = ParametricTable();
  o.RangeTableID = current != nullptr ? current->ID : 0;
  o.RangeTableRows = current != nullptr ? current->NR : 0;
  o.RangeTableName = current != nullptr ? current->Name : std::string();
  rq.FirstRun = FirstRun;
  rq.LastRun = LastRun;
  return plan;
}

void SolveChosenTables(const SolveTablePlan& plan) {
  AbortFlag = false;
  ClearError();
  if (plan.Tables.size() == 1) {
    SelectTable(kTableParametric, plan.Tables[0]);
    if (ParametricTable() == nullptr) return;
    SolveTableRequest rq = plan.Runs;
    // With no table name, run messages begin with "Run 4: " alone.
    rq.TableBeingSolved.clear();
    SolveTable(rq);
    return;
  }
  if (plan.Tables.empty()) return;
  for (size_t i = 0; i < plan.Tables.size() && ErrorState <= 0 && !AbortFlag; ++i) {
    SelectTable(kTableParametric, plan.Tables[i]);
    TableRec* t = ParametricTable();
    if (t == nullptr) continue;
    // Each table runs over the range as far as it has rows.
    SolveTableRequest rq = plan.Runs;
    ClampRunRange(t->NR, rq.FirstRun, rq.LastRun);
    rq.TableBeingSolved = t->Name;
    RecordSolveTableLine(t->Name, rq.FirstRun, rq.LastRun);
    const SolveTableOutcome out = SolveTable(rq);
    // A run that stopped its sequence or a failed compile also ends the tables still to come.
    if (out.StoppedAtRun != 0 || out.CompileFailed) break;
  }
  PlaySound(Routes().Sounds[4]);
}

}  // namespace zor
