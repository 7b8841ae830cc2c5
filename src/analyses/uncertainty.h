// Uncertainty propagation: each measured variable is moved by half its
// uncertainty up and down, the equations are solved at both points, and the
// partial derivative of every calculated variable is the difference
// quotient. The uncertainty of a calculated variable is the root-sum-square
// of derivative times uncertainty over the measured variables. One solution
// (PropagateUncertainty) or every run of the Parametric table (Solve Table
// in uncertainty mode calls PropagateRunUncertainty after each run).
//
// How to use it:
//   UncertaintyLists& u = Uncertainties();
//   u.CalcVars = {kY};  u.MeasVars = {kX};  u.ValueVars = {0};
//   MainBlock().Var(kX).Uncertainty = 0.1;          // or RelativeUC
//   if (PropagateUncertainty()) ... MainBlock().Var(kY).Uncertainty ...
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "windows/solution/solution_analyses.h"

namespace zor {

class RunSolver;

inline constexpr int kMaxUncertCalcVars = 50;
inline constexpr int kMaxUncertMeasVars = 200;
inline constexpr int kNoUncertaintyRole = -32760;

// The propagation's lists (Main-block variable numbers) and its result.
struct UncertaintyLists {
  std::vector<int> CalcVars;
  std::vector<int> MeasVars;
  // Per measured variable: the variable whose value is its uncertainty, 0 =
  // the number in its Uncertainty field.
  std::vector<int> ValueVars;
  // Partials[i][j]: d calc i / d meas j of the last propagation.
  std::vector<std::vector<double>> Partials;
  bool ReadByEquations = false;
};
UncertaintyLists& Uncertainties();

// Every Main variable loses its role; with tableMode every Parametric column
// drops its uncertainty values.
void ClearUncertaintyPos(bool tableMode);

// The single-solution propagation over the lists: compiles (or takes the
// compile CompileForPropagation holds), solves the base solution, then two
// perturbed solutions per measured variable, and the base solution again
// from its own values. Results go to each calculated variable's Uncertainty
// (absolute). Messages are shown (597 and 596 as warnings, solver errors as
// the solve shows them). False when no result was written.
bool PropagateUncertainty();
// The message of the failure the last PropagateUncertainty() ended with, as
// its alert showed it ("" when it did not fail or showed no message).
const std::string& PropagationFailureText();

// Compiles the Equations text as PropagateUncertainty compiles it and holds
// that compile for the next PropagateUncertainty, which takes it in place of
// compiling the same text again: while the text is the one compiled, nothing
// was compiled or solved since, and no variable had or has an uncertainty
// role (UncertaintyOf reads the roles). For a caller that must know the
// variables before it makes the lists. False when the compile failed (it has
// reported itself).
bool CompileForPropagation();

// The results of the last single-solution propagation for the Solution
// window, while the solution it left stands (nullptr otherwise).
const UncertaintyResultsView* ShownUncertaintyResults();
// A compile that kept the solution (the LaTeX report's, the Formatted
// Equations') keeps these results shown too: when they were shown at
// revision `before` of the solution's notices, they stand at the current one.
void KeepShownUncertaintyResults(uint64_t before);

// One run of the uncertainty table (called by the Solve Table loop after the
// run solved): the run is solved again through the loop's solver with each
// measured variable moved. Leaves the run's base solution in the variables,
// or an error (579, 599, solver errors) in ErrorState.
void PropagateRunUncertainty(RunSolver& runs, int run);

// At the start of a run of the uncertainty table (RunSolver::UncertaintyRuns):
// measured variables whose uncertainty is another variable's value take that
// value.
void RefreshMeasuredUncertainties();

// ---- The "Determine Propagation of Uncertainty" dialog (headless model) ----

// What OK in the dialog chose: the calculated variables by name and the
// measured ones by Main-block number (their uncertainties are in their
// records; both lists also stand in Uncertainties()), and the table form's
// runs.
struct UncertaintyChoice {
  std::vector<std::string> Calculated;
  std::vector<int> Measured;
  int FirstRun = 1, LastRun = 1;
};

struct UncertaintyItem {
  int VarNo = 0;
  std::string Name;
  bool Chosen = false;
  // A calculated variable that an equation with one unknown finds: it may
  // be moved to the measured list (shown red).
  bool Movable = false;
};

class UncertaintyDialogModel {
 public:
  // Fills both lists for one solution (tableMode false; the equations are
  // compiled first) or for the current Parametric table.
  void Activate(bool tableMode);
  bool TableMode() const { return tableMode_; }
  std::vector<UncertaintyItem> Calculated, Measured;
  int FirstRun = 1, LastRun = 1;  // table mode
  bool OkEnabled() const;
  bool SetUncertaintiesEnabled() const;
  // "Red variables may be moved to the Measured variables list." shows
  // while a calculated item is movable (one solution only).
  bool AnyMovable() const;
  // The Include button: enabled while a chosen calculated item is movable;
  // moves every chosen movable item to the end of the measured list,
  // chosen, and unchooses the chosen items that can not move.
  bool IncludeEnabled() const;
  void Include();
  // Dragging calculated item `index` (0-based) onto the measured list: it
  // is taken only when it is movable and the calculated list keeps an item.
  bool CanDrop(int index) const;
  bool Drop(int index);
  // Builds the lists from the chosen items. Answers false when the dialog
  // stays open: 711 shown (too many), or 712 asked for a measured variable
  // without an uncertainty (Yes: openGrid is set for the caller to open the
  // grid; No: nothing is propagated either). Without `ask` 712 is not asked
  // and the answer is false.
  bool Ok(bool& openGrid, bool ask = true);
  // The choice the lists hold after Ok().
  UncertaintyChoice Choice() const;

 private:
  bool tableMode_ = false;
};

// ---- "Uncertainties of Measured Variables" (headless model) -----------------

class MeasuredGridModel {
 public:
  // Rows from Uncertainties().MeasVars; keeps copies for Cancel.
  void Activate(bool tableMode, int firstRun);
  int Rows() const { return static_cast<int>(Uncertainties().MeasVars.size()); }
  // Cell texts (row 1-based, columns 0..4).
  std::string CellText(int row, int col) const;
  // Text put into the editor of a cell.
  std::string EditText(int row, int col) const;
  // The editor's text changed.
  void SetEditText(int row, int col, const std::string& text);
  // The check on leaving a cell and on OK: false with the message shown and
  // the cell kept (EditError()).
  bool CheckEntry();
  // A click in column 3 (absolute) or 4 (relative) of a row.
  void ClickColumn(int row, int col);
  // False while an entry is wrong or an uncertainty is missing (then
  // MissingRow() names the row to select).
  bool Ok();
  void Cancel();
  bool EditError() const { return editErr_; }
  int EditRow() const { return editRow_; }
  int EditCol() const { return editCol_; }
  int MissingRow() const { return missingRow_; }
  std::string LastMessage;

 private:
  bool tableMode_ = false;
  int firstRun_ = 1;
  int editRow_ = 0, editCol_ = 0;
  std::string editS_;
  bool editErr_ = false;
  // The row's uncertainty and uncertainty variable before the entry in hand.
  double beforeEditU_ = 0;
  int beforeEditW_ = 0;
  int missingRow_ = 0;
  std::vector<double> heldU_;
  std::vector<bool> heldRel_;
};

// Console and macro front end: "UNCERTAINTY y, z, x=A0.1, w=R0.01" style
// pieces. Chooses calc and measured variables by name (after a compile),
// sets their uncertainties and propagates. False with a message on a bad
// name or a failed propagation.
struct MeasuredSpec {
  std::string Name;
  double Uncertainty = 0;
  bool Relative = false;
  std::string ValueVar;  // uncertainty given by this variable
};
// A Main variable named as the program shows it (a module's variable as the
// Solution window lists it, "Module\1: z") or by its own name; 0 none.
int UncertaintyVariableByName(const std::string& name);
bool RunUncertaintyCommand(const std::vector<std::string>& calc, const std::vector<MeasuredSpec>& meas);
// The outcome of a propagation as the command's report, the same for every
// caller: its failure (why, or the error state) stands as a failed Solve's.
void RecordPropagationReport(bool propagated, const std::string& why);

}  // namespace zor
