// The model of the dialog that asks for the units of every variable of one
// equation of a user routine ("Enter units for the following variables"):
// one row per variable, sorted by upper-case name, each either a parameter or
// local of the routine or a Main variable reached through $COMMON. OK writes
// the units back; an array element's units go to every element of its array.
// The Debug window fills it (AddVariablesOfEquation does the usual filling)
// and opens the view units/ui/func_proc_units_dlg.h.
//
// How to use it:
//   RoutineUnitsModel m(routineNo);
//   m.AddVariablesOfEquation(*eqn);
//   if (m.Empty()) return;                 // the dialog closes at once
//   m.SetUnits(m.RowOf("X[2]"), "kPa");
//   m.Ok();
#pragma once
#include <string>
#include <vector>

#include "core/model.h"

namespace zor {

// Rows the grid shows without scroll bars (the header row included).
inline constexpr int kRoutineUnitsFullRows = 5;

class RoutineUnitsModel {
 public:
  explicit RoutineUnitsModel(int routineNo) : routineNo_(routineNo) {}

  // A parameter or local of the routine (its index in the routine's list)
  // or Main variable varNo, under its upper-case name; a name already listed
  // is passed over.
  void AddParameter(const std::string& ucName, int parIndex);
  void AddMainVariable(const std::string& ucName, int varNo);
  // Every variable an equation of the routine refers to.
  void AddVariablesOfEquation(const EquationRec& eqn);

  int RoutineNo() const { return routineNo_; }
  bool Empty() const { return rows_.empty(); }
  int RowCount() const { return static_cast<int>(rows_.size()); }
  int RowOf(const std::string& ucName) const;  // -1 when not listed
  // The name shown (an array element shows its upper-case key) and the
  // units typed so far (at first the variable's own).
  std::string Name(int row) const;
  const std::string& Units(int row) const { return rows_[static_cast<size_t>(row)].units; }
  void SetUnits(int row, const std::string& units);
  // How many grid rows short of the full five the grid is (it shrinks by as
  // many row heights and drops its scroll bars).
  int MissingRows() const;

  // OK: the units of every row the user changed go to its variable; such a
  // parameter is marked as set by the user (and the document changed), and
  // an array element's units go to every element of the array.
  void Ok();

 private:
  struct Row {
    std::string ucName;
    int parIndex = -1;  // >= 0: a parameter or local of the routine
    int varNo = 0;      // > 0: a Main variable
    std::string units;
    std::string opened;  // the units when the row was listed
  };
  void Insert(Row r);
  int routineNo_;
  std::vector<Row> rows_;  // sorted by upper-case name
};

}  // namespace zor
