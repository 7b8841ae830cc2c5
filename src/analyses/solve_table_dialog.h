// The Solve Table dialog as a headless model: which Parametric tables, the
// range of runs (by run numbers or by the values of two variables) and the
// options of the runs. Ok() checks the choice and answers the plan of the
// runs, which SolveChosenTables carries out; the Qt dialog only shows and
// edits these fields.
//
// How to use it:
//   SolveTableDialogModel m;
//   m.Activate();
//   ... the dialog edits m ...
//   if (std::optional<SolveTablePlan> plan = m.Ok()) SolveChosenTables(*plan);
#pragma once
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "analyses/solve_table.h"

namespace zor {

// Options kept between uses of the dialog.
struct SolveTableOptions {
  int FirstRun = 1, LastRun = 0;
  // The table (its ID and name) and its row count when the range was
  // chosen: the range is offered again only for that table with that many
  // rows.
  int RangeTableID = 0, RangeTableRows = 0;
  std::string RangeTableName;
  bool UpdateGuessValues = false, StopOnError = false, SolveBackwards = false;
  bool ShowUnitWarnings = true, UseDiagramInput = false;
  bool AllTablesSelected = false;
};
SolveTableOptions& SolveTableSettings();

// What OK in the dialog asks for: the tables (tab numbers, in tab order)
// and the runs and options of each. With one table the range is resolved
// (run variables read); several tables each clamp the range to their rows.
struct SolveTablePlan {
  std::vector<int> Tables;
  SolveTableRequest Runs;
  bool ShowUnitWarnings = false;
};

// Solves the tables of a plan one after the other, recording a macro line
// for each of several tables; a table whose runs stop on an error or do not
// compile ends the sequence.
void SolveChosenTables(const SolveTablePlan& plan);

class SolveTableDialogModel {
 public:
  // Fills the fields from the tables and the kept options.
  void Activate();

  std::vector<std::string> Tables;  // tab captions in tab order
  std::vector<bool> Chosen;
  int FirstRun = 1, LastRun = 1, MaxRun = 1;
  // Range by variables: 0 = by run number, else a Main variable number.
  int FirstVarNo = 0, LastVarNo = 0;
  // Candidate run variables: number and name.
  std::vector<std::pair<int, std::string>> RunVariables;
  bool UpdateGuessValues = false, StopOnError = false, SolveBackwards = false;
  bool ShowUnitWarnings = true, UseDiagramInput = false;
  // The Diagram window holds an input: only then can the runs take it.
  bool DiagramHasInput = false;

  int ChosenCount() const;
  // The combo box's edit text for the chosen tables.
  std::string SelectionText() const;
  bool OkEnabled() const { return ChosenCount() > 0; }
  // A click on item `item` (0 = "All Parametric Tables", 1.. the tables).
  void ClickItem(int item, bool shift);

  // Keeps the options, records the macro line of a single table and answers
  // the plan; nothing when the dialog stays open (no table chosen, or 479
  // answered No).
  std::optional<SolveTablePlan> Ok();

 private:
  bool RunFromVariable(int varNo, int low, int high, int fallback, int& run);
  // The run range offered for table t: the kept one when it was chosen for
  // this table with its present row count, else all its runs.
  void OfferRunsOf(const TableRec* t);
};

}  // namespace zor
