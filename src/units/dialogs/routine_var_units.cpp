/*
 * Collects the variables of a routine's equation as sorted rows, lets their units be edited there
 * and writes them back. AddVariablesOfEquation walks the equation's code and passes each variable
 * it finds through AddParameter or AddMainVariable to Insert, which drops repeats. SetUnits
 * touches only the row; the routine and Main keep their units until Ok. Rows hold indexes, not
 * pointers, so Name and Ok look the variables up again and check the range.
 */
#include "units/dialogs/routine_var_units.h"

#include <algorithm>

#include "core/document_state.h"
#include "core/textutil.h"
#include "core/tokens.h"
#include "equations/routines.h"

namespace zor {

namespace {
constexpr int kMaxUnitsChars = 30;
}

// The order is by character, so "X[10]" stands before "X[2]"; of two rows with one name the first
// stays.
void RoutineUnitsModel::Insert(Row r) {
  auto at = std::lower_bound(rows_.begin(), rows_.end(), r.ucName,
                             [](const Row& a, const std::string& key) { return a.ucName < key; });
  if (at != rows_.end() && at->ucName == r.ucName) return;
  rows_.insert(at, std::move(r));
}

void RoutineUnitsModel::AddParameter(const std::string& ucName, int parIndex) {
  const FuncProcRec* f = Routine(routineNo_);
  if (f == nullptr || parIndex < 0 || parIndex >= static_cast<int>(f->Pars.size())) return;
  const std::string& units = f->Pars[static_cast<size_t>(parIndex)].Units;
  // units and opened start equal; Ok compares them to tell an edited row from an untouched one.
  Insert({ucName, parIndex, 0, units, units});
}

void RoutineUnitsModel::AddMainVariable(const std::string& ucName, int varNo) {
  const BlockRec& main = MainBlock();
  if (varNo < 1 || varNo > main.NVars()) return;
  Insert({ucName, -1, varNo, main.Var(varNo).Units, main.Var(varNo).Units});
}

void RoutineUnitsModel::AddVariablesOfEquation(const EquationRec& eqn) {
  const FuncProcRec* f = Routine(routineNo_);
  const std::vector<int32_t>& code = eqn.PolArray;
  for (size_t i = 0; i < code.size(); ++i) {
    const int32_t t = code[i];
    if (t == tok::EndOfCode || t == tok::EndOfTrailer) break;
    if (!tok::HasArgWord(t) || i + 1 >= code.size()) continue;
    // The argument word is consumed for every token that has one, or its value could be taken for
    // a token on the next turn. After RoutineVar, 4 means Pars[4] and -1 means Main variable 1.
    const int32_t word = code[++i];
    if (t != tok::RoutineVar) continue;
    if (word < 0) {
      if (-word <= MainBlock().NVars()) AddMainVariable(MainBlock().Var(-word).UCName, -word);
    } else if (f != nullptr && word < static_cast<int32_t>(f->Pars.size())) {
      AddParameter(f->Pars[static_cast<size_t>(word)].UCName, word);
    }
  }
}

int RoutineUnitsModel::RowOf(const std::string& ucName) const {
  for (size_t i = 0; i < rows_.size(); ++i)
    if (rows_[i].ucName == ucName) return static_cast<int>(i);
  return -1;
}

std::string RoutineUnitsModel::Name(int row) const {
  const Row& r = rows_[static_cast<size_t>(row)];
  // Main rows must be settled first: their parIndex is -1, which would pass the upper-bound check
  // below and then index out of range.
  if (r.varNo > 0) return r.varNo <= MainBlock().NVars() ? MainBlock().Var(r.varNo).Name : r.ucName;
  const FuncProcRec* f = Routine(routineNo_);
  if (f == nullptr || r.parIndex >= static_cast<int>(f->Pars.size())) return r.ucName;
  const std::string& name = f->Pars[static_cast<size_t>(r.parIndex)].Name;
  return name.find('[') != std::string::npos ? r.ucName : name;
}

void RoutineUnitsModel::SetUnits(int row, const std::string& units) {
  if (row >= 0 && row < RowCount()) rows_[static_cast<size_t>(row)].units = units;
}

// The header takes one row: 3 variables give 5 - 4 = 1, and 4 or more give 0.
int RoutineUnitsModel::MissingRows() const { return std::max(0, kRoutineUnitsFullRows - (RowCount() + 1)); }

void RoutineUnitsModel::Ok() {
  FuncProcRec* f = Routine(routineNo_);
  BlockRec& main = MainBlock();
  // Rows are written in sorted order, so if X[1] is given "kPa" and X[2] "bar", the whole array
  // ends with "bar".
  for (const Row& r : rows_) {
    const std::string units = CutToChars(r.units, kMaxUnitsChars);
    if (r.varNo > 0) {
      if (r.varNo <= main.NVars() && main.Var(r.varNo).Units != units) {
        main.Var(r.varNo).Units = units;
        MarkDocumentChanged();
      }
      continue;
    }
    if (f == nullptr || r.parIndex >= static_cast<int>(f->Pars.size())) continue;
    ParRec& p = f->Pars[static_cast<size_t>(r.parIndex)];
    // Only rows the user changed count: an untouched row of another element
    // of the same array must not take back the units just given to it.
    if (units == CutToChars(r.opened, kMaxUnitsChars) || units == p.Units) continue;
    p.Units = units;
    p.SetUnits = true;
    p.AutoSetUnits = false;
    MarkDocumentChanged();
    // An element of an array: every element of the array takes the units.
    const size_t bracket = p.UCName.find('[');
    if (bracket == std::string::npos) continue;
    // The bracket stays in the stem: "X[2]" gives "X[", which matches "X[1]" but not "XY[1]".
    const std::string stem = p.UCName.substr(0, bracket + 1);
    for (ParRec& q : f->Pars) {
      if (!StartsWith(q.UCName, stem)) continue;
      q.Units = units;
      q.SetUnits = true;
      q.AutoSetUnits = false;
    }
  }
}

}  // namespace zor
