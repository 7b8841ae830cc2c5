/*
 * Recognises string-variable names and replaces such a name by the text its variable holds.
 * ResolveStringVariableName takes the number from the current block or, inside a routine, from the
 * function stored by InstallRoutineParameterLookup, and uses it as an index into the string table.
 * When the variable is found, it also marks CurrentEquation through PrefixTildeToEquation.
 */
#include "properties/framework/newvar_defaults.h"

#include <cmath>

#include "core/errors.h"
#include "core/handles.h"
#include "equations/compile_state.h"

namespace zor {

namespace {
RoutineParameterLookup gLookup = nullptr;
}

bool IsRoutineStringVarName(std::string_view name) {
  if (name.empty()) return false;
  if (name.back() == '$') return true;
  // Starting at 1 keeps name[br - 1] in range: "$[1]" gives br = 1 and tests name[0].
  size_t br = name.find('[', 1);
  return br != std::string_view::npos && name[br - 1] == '$';
}

void InstallRoutineParameterLookup(RoutineParameterLookup fn) { gLookup = fn; }

void ResolveStringVariableName(std::string_view name, int& index, std::string& result,
                               int routineNo) {
  // Set first, so that each early return below hands back the name itself with index 0.
  result = std::string(name);
  index = 0;
  if (name.empty()) return;
  const bool plain = name.back() == '$';
  const bool element = name.back() == ']' && name.find("$[") != std::string_view::npos;
  if (!plain && !element) return;
  double value = 0;
  if (routineNo == 0) {
    int k = VariableIndexByName(name);
    if (k <= 0) return;
    const VariableRec& v = CurrentBlock().Var(k);
    if (!v.isStringVar) return;
    value = v.Value;
    index = (value < 0 || value > StringTableCount() || !std::isfinite(value))
                ? 0
                : static_cast<int>(std::lround(value));
  } else {
    if (gLookup == nullptr) return;
    int saved = ErrorState;
    bool found = gLookup(name, routineNo, value);
    if (!found) return;
    // A 481 raised by the lookup is undone; one that was there before the call stays.
    if (ErrorState == 481 && saved != 481) ErrorState = saved;
    index = std::isfinite(value) ? static_cast<int>(std::lround(value)) : 0;
  }
  result = StringByIndex(index);
  if (CurrentEquation != nullptr) PrefixTildeToEquation(*CurrentEquation);
}

void PrefixTildeToEquation(EquationRec& eqn) {
  if (!eqn.HasText) return;
  if (!eqn.PEqn.empty() && eqn.PEqn[0] == '~') return;
  std::string t = "~" + eqn.PEqn;
  // A text already 255 characters long loses its last character to the mark.
  if (t.size() > 255) t.resize(255);
  eqn.PEqn = std::move(t);
}

}  // namespace zor
