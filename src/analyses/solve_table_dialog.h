// The Solve Table dialog as a headless model: which Parametric tables, the
// range of runs (by run numbers or by the values of two variables) and the
// options of the runs. Ok() records each table's macro line and solves the
// chosen tables; the Qt dialog only shows and edits these fields.
#pragma once
#include <string>
#include <utility>
#include <vector>

namespace zor {

// Options kept between uses of the dialog.
struct SolveTableOptions {
  int FirstRun = 1, LastRun = 0;
  bool UpdateGuessValues = false, StopOnError = false, SolveBackwards = false;
  bool ShowUnitWarnings = true, UseDiagramInput = false;
  bool AllTablesSelected = false;
};
SolveTableOptions& SolveTableSettings();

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

  int ChosenCount() const;
  // The combo box's edit text for the chosen tables.
  std::string SelectionText() const;
  bool OkEnabled() const { return ChosenCount() > 0; }
  // A click on item `item` (0 = "All Parametric Tables", 1.. the tables).
  void ClickItem(int item, bool shift);

  // Runs the chosen tables. False when the dialog stays open (479 answered No).
  bool Ok();

 private:
  bool RunFromVariable(int varNo, int low, int high, int fallback, int& run);
};

}  // namespace zor
