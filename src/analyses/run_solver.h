// One solution of the Main set from a base state: what the Solve Table runs,
// the uncertainty table and the single-solution uncertainty propagation
// share. The equations are compiled once (in table mode when a table is
// attached); the state of the Main set after that compile and the pass over
// single-unknown equations is kept, and every Solve() starts from it again,
// takes the inputs of its run from the table, optionally holds one more
// variable at a given value, and solves.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace zor {

// The structure of the Main set at one moment (which variables are unknowns,
// which equations are skipped), kept so that each new solution of the same
// compile starts from it. With `values` the values of the variables fixed
// by then are kept too; without, whatever values the caller has set stand.
class MainSetBase {
 public:
  void Save(bool values);
  // Puts the kept structure back; nothing when none was kept.
  void Restore();
  bool Saved() const { return saved_; }
  // The unknowns as kept.
  const std::vector<int16_t>& Unknowns() const { return refs_; }
  // For each Main variable (index k - 1) that was an unknown in the kept
  // structure and is fixed now, the index in the Main equations of the
  // single-unknown equation that fixed it; -1 for every other variable.
  std::vector<int> FixingEquations() const;

 private:
  bool saved_ = false;
  bool values_ = false;
  std::vector<int16_t> refs_, inUse_;
  std::vector<double> fixed_;
  std::vector<uint8_t> skip_;
};

struct MultipleTableRec;
using TableRec = MultipleTableRec;

class RunSolver {
 public:
  // The Parametric table whose runs give the inputs; nullptr for none.
  void Attach(TableRec* t) { table_ = t; }
  // Compiles the Equations text without solving for run `run` (0: no table
  // run). False when the compile failed (it has reported itself).
  bool CompileForRun(int run);
  // The equations stand compiled for run `run` as CompileForRun compiles
  // them (the text unchanged since): takes that compile without compiling.
  void UseCompiled(int run);
  // Makes the Integral table that $IntegralTable names, as a solve makes it
  // after its compile: each solution writes it and IntegralValue reads it.
  // A compile for a later run (a document that depends on the run number)
  // sets its columns aside, and Solve() makes it again then. False with the
  // error set (a cancel of its question is kMsgCancelled).
  bool MakeIntegralTable();
  // The pass over equations with a single unknown, then the base state.
  void SolveSingleUnknownsAndSaveBase();
  void SaveBase() { base_.Save(true); }
  void RestoreBase() { base_.Restore(); }
  // MainSetBase::FixingEquations of the base state.
  std::vector<int> FixingEquations() const { return base_.FixingEquations(); }
  // Every block's guesses, kept and put back.
  void SaveGuesses();
  void RestoreGuesses();
  // Solves run `run` from the base state; with varNo > 0 that Main variable
  // is held at value (it must be fixed, not an unknown), and the equations
  // keep the blocks of the solution of the same run made before. Answers
  // ErrorState <= 0; the error stays in ErrorState.
  bool Solve(int run, int varNo, double value);
  // Writes the computed cells of the run (input cells are kept).
  void StoreRunResults(int run);
  // Every variable's guess becomes its value (held inside its limits).
  void UpdateGuessesFromValues();
  // Main variable of table column c (1-based), 0 when none.
  int ColumnVariable(int c) const;
  // Column (1-based) of Main variable k, 0 when it is not a column.
  int ColumnOfVariable(int k) const;
  bool RecompileEachRun() const { return recompile_; }

  bool BlockingNeeded = true;
  // The runs of a min/max table: Solve() takes the inputs and the equations
  // with one unknown and stops there; the optimisation solves the rest.
  bool MinMaxRuns = false;
  // Variables that an equation with one unknown finds in the base solution
  // but that each Solve() holds at a value instead: that equation is left
  // out and the variable stands as an input (a measured variable of an
  // uncertainty propagation moved there from the calculated ones).
  struct HeldInput {
    int VarNo = 0;
    int Equation = -1;  // index in the Main equations
    double Value = 0;
  };
  std::vector<HeldInput> HeldInputs;
  // The runs of an uncertainty table: after a run took its inputs, measured
  // variables whose uncertainty is another variable's value take that value.
  bool UncertaintyRuns = false;

 private:
  bool TakeRunInputs(int run);
  // " The cell of x in run n is empty." for each such input cell.
  std::string EmptyInputCellsText(int run) const;
  void ResolveColumns();

  TableRec* table_ = nullptr;
  std::vector<int> colVar_;
  bool recompile_ = false;
  int compiledRun_ = -1;
  bool integralTable_ = false;  // MakeIntegralTable made one
  int taken_ = 0;  // values the last run took from the table
  MainSetBase base_;
  // Guesses of every block, by block position.
  std::vector<std::vector<double>> guesses_;
};

}  // namespace zor
