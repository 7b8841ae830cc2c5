/*
 * Gives the unit checker access to routines by copying their records into the checker's own
 * structures. Lookups by name go through the routine's parameter index, whose answer is either a
 * zero-based position in Pars or, when negative, the negated number of a Main variable. Two calls
 * write back to the routine: asking for an unknown array element appends it to Pars, and setting
 * units changes the stored parameter.
 */
#include "units/check/routine_units.h"

#include <cstddef>

#include "core/errors.h"
#include "equations/compile_state.h"
#include "equations/reuse.h"
#include "equations/routine_params.h"
#include "equations/routines.h"

namespace zor {

namespace {

constexpr std::size_t kMaxUnitsLength = 30;
constexpr uint8_t kTimeDisplayStyle = 6;

UnitCheckParam ToUnitParam(const ParRec& p) {
  UnitCheckParam u;
  u.Name = p.Name;
  u.Units = p.Units;
  u.Value = p.Value;
  u.IsStringVar = p.IsStringVar;
  u.TimeStyle = p.DisplayF.Style == kTimeDisplayStyle;
  return u;
}

// A $COMMON parameter reads as the Main variable it stands for.
UnitCheckParam MainVariableParam(int v) {
  UnitCheckParam u;
  BlockRec& m = MainBlock();
  // Main variables count from 1, so an index answer of -3 arrives here as 3 and reads Var(3). A
  // number outside 1..NVars gives a parameter named "?" with its other fields left at their
  // defaults.
  if (v < 1 || v > m.NVars()) {
    u.Name = "?";
    return u;
  }
  const VariableRec& var = m.Var(v);
  u.Name = var.Name;
  u.Units = var.Units;
  u.Value = var.InUse == -1 ? var.Value : var.Guess;
  u.IsStringVar = var.isStringVar;
  return u;
}

// ParVarNo of the name in the routine's list; the index is rebuilt when it
// answers a number beyond the list (records appended after it was built).
int FindParameter(FuncProcRec& r, const std::string& name, bool& found) {
  found = false;
  int k = FindRoutineParameter(r.ParIndex, name, found);
  // Negative answers skip this test, since they are not positions in Pars. After the rebuild a
  // position still past the end counts as not found, so callers may index Pars with any found k >=
  // 0.
  if (found && k >= static_cast<int>(r.Pars.size())) {
    RebuildRoutineParameterIndex(r.ParIndex, r.Pars, r.CommonPars);
    k = FindRoutineParameter(r.ParIndex, name, found);
    if (found && k >= static_cast<int>(r.Pars.size())) found = false;
  }
  return k;
}

RoutineUnitServices g_routineServices;

}  // namespace

int RoutineUnitServices::RoutineCount() { return zor::RoutineCount(); }

bool RoutineUnitServices::Routine(int routineNo, UnitCheckRoutine& out) {
  FuncProcRec* r = zor::Routine(routineNo);
  if (r == nullptr) return false;
  out = UnitCheckRoutine{};
  out.Name = r->Name;
  out.UCName = r->UCName;
  out.NIns = r->NPars;
  out.NOuts = r->NOuts;
  out.InCall = r->InCall;
  out.Params.reserve(r->Pars.size());
  for (const ParRec& p : r->Pars) out.Params.push_back(ToUnitParam(p));
  return true;
}

bool RoutineUnitServices::RoutineParameter(int routineNo, int i, UnitCheckParam& out) {
  FuncProcRec* r = zor::Routine(routineNo);
  if (r == nullptr || i < 0 || i >= static_cast<int>(r->Pars.size())) return false;
  out = ToUnitParam(r->Pars[static_cast<std::size_t>(i)]);
  return true;
}

bool RoutineUnitServices::RoutineArrayElement(int routineNo, const std::string& ucName,
                                              UnitCheckParam& out) {
  FuncProcRec* r = zor::Routine(routineNo);
  if (r == nullptr || ucName.empty()) return false;
  bool found = false;
  int k = FindParameter(*r, ucName, found);
  if (found && k < 0) {
    out = MainVariableParam(-k);
    return true;
  }
  // Catches a parameter that is in Pars but that the index did not find, so no second record of
  // the same name is appended. The comparison is exact, so ucName must be in the form UCName
  // holds.
  if (!found) {
    for (std::size_t j = 0; j < r->Pars.size(); ++j)
      if (r->Pars[j].UCName == ucName) {
        k = static_cast<int>(j);
        found = true;
        break;
      }
  }
  if (!found) {
    // The element becomes a local of the routine.
    k = static_cast<int>(r->Pars.size());
    ParRec p = InitNewVariable(routineNo, k, ucName, r->HeldInfo);
    p.IsStringVar = false;
    r->Pars.push_back(p);
    RoutineParameterSlot(r->ParIndex, ucName, k);
  }
  out = ToUnitParam(r->Pars[static_cast<std::size_t>(k)]);
  return true;
}

bool RoutineUnitServices::SetRoutineParameterUnits(int routineNo, const std::string& name,
                                                   const std::string& units) {
  FuncProcRec* r = zor::Routine(routineNo);
  // Empty units are refused, so this call cannot erase units already set.
  if (r == nullptr || units.empty()) return false;
  bool found = false;
  int k = FindParameter(*r, name, found);
  if (!found) {
    ClearError();  // the lookup must leave no error behind
    return false;
  }
  if (k < 0) return false;  // $COMMON: the Main variable keeps its own units
  ParRec& p = r->Pars[static_cast<std::size_t>(k)];
  // Longer text is cut, not refused: of 34 characters the first 30 are kept.
  p.Units = units.substr(0, kMaxUnitsLength);
  p.AutoSetUnits = true;
  return true;
}

void InstallRoutineUnitChecks() {
  InstallUnitCheckServices(&g_routineServices);
}

}  // namespace zor
