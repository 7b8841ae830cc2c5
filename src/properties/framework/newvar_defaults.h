// Defaults of a new routine variable, string-variable names, and the "~" mark
// of equations whose text must be compiled again.
#pragma once
#include <algorithm>
#include <cctype>
#include <list>
#include <string>
#include <string_view>

#include "core/model.h"

namespace zor {

inline constexpr double kRoutineVarUndefined = -9.99999E-307;  // the not-defined value

// True for a name ending in "$", or one that holds "[" after its first
// character with "$" just before the first "[" (an element of a string array).
bool IsRoutineStringVarName(std::string_view name);

// Gives a new variable of a user routine its defaults and hands it back the
// units and display settings kept for it (KeptParInfo) from the document read
// or from before the routine was recompiled. Par is the routine-variable
// record (fields Name, UCName, Value, ExtraV1, ExtraV2, Units, AltUnits,
// DisplayF, Show, ParVarNo, InUse, inFuncNo, ArrayNo, ColNo, IsStringVar,
// AutoSetUnits, SetUnits, Selected, ExtraB1, ExtraB2, isInteger, ValueInt,
// ParRecExtraInt[10], ParRecExtraBool[10], ParRecExtraExt[4]). routineName is
// the current name of routine routineNo. The first kept entry with the same
// upper-case name that belongs to the routine (its UCName, the routine name
// kept there, equals routineName in upper case, or its inFuncNo equals
// routineNo) is consumed.
template <class Par>
void InitNewVariable(Par& par, int routineNo, int varNo, std::string_view name,
                     std::string_view routineName, std::list<Par>& keptParInfo) {
  auto upper = [](std::string_view s) {
    std::string u(s);
    std::transform(u.begin(), u.end(), u.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return u;
  };
  par.Name = std::string(name.substr(0, kMaxNameLength));
  par.UCName = upper(par.Name);
  par.Value = kRoutineVarUndefined;
  par.ExtraV1 = 0;
  par.ExtraV2 = 0;
  par.Units.clear();
  par.AltUnits.clear();
  par.IsStringVar = IsRoutineStringVarName(par.Name);
  par.DisplayF = DecForm{static_cast<uint8_t>(par.IsStringVar ? 4 : 3), 4};
  par.Show = 1;
  par.ParVarNo = varNo;
  par.InUse = 0;
  par.inFuncNo = routineNo;
  par.ArrayNo = -32766;
  par.ColNo = 0;
  par.AutoSetUnits = par.SetUnits = par.Selected = par.ExtraB1 = par.ExtraB2 = false;
  par.isInteger = false;
  par.ValueInt = -32766;
  for (auto& v : par.ParRecExtraInt) v = 0;
  for (auto& v : par.ParRecExtraBool) v = false;
  for (auto& v : par.ParRecExtraExt) v = kRoutineVarUndefined;

  const std::string routineUC = upper(routineName);
  for (auto it = keptParInfo.begin(); it != keptParInfo.end(); ++it) {
    if (upper(it->Name) != par.UCName) continue;
    if (upper(it->UCName) != routineUC && it->inFuncNo != routineNo) continue;
    par.Units = it->Units;
    par.AltUnits = it->AltUnits;
    par.DisplayF = it->DisplayF;
    par.Show = it->Show;
    par.SetUnits = !par.Units.empty() ? true : it->SetUnits;
    keptParInfo.erase(it);
    break;
  }
}

// Looks up a parameter or local of a user routine by name; answers false when
// absent. Installed by the routine subsystem (none: names inside routines are
// not resolved).
using RoutineParameterLookup = bool (*)(std::string_view name, int routineNo, double& value);
void InstallRoutineParameterLookup(RoutineParameterLookup fn);

// Turns a name written as a string variable ("NAME$" or "NAME$[i]") into the
// text the variable holds. result receives that text (or the name itself) and
// index its string-constant index (0 when not resolved). routineNo is the
// routine whose variables are searched (0: the current block). Marks the
// current equation with "~" when one is being compiled or evaluated.
void ResolveStringVariableName(std::string_view name, int& index, std::string& result,
                               int routineNo = 0);

// Puts "~" in front of the equation's text unless it is already there (the
// whole at most 255 characters).
void PrefixTildeToEquation(EquationRec& eqn);

}  // namespace zor
