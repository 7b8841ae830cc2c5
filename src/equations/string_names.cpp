#include "equations/string_names.h"

#include <cmath>

#include "core/handles.h"
#include "core/model.h"
#include "equations/compile_state.h"

namespace zor {

bool IsStringVariableReference(std::string_view name) {
  if (name.empty()) return false;
  return name.back() == '$' ||
         (name.back() == ']' && name.find("$[") != std::string_view::npos);
}

void ResolveStringVariableName(std::string_view name, int& index, std::string& result) {
  result = std::string(name);
  index = 0;
  if (!IsStringVariableReference(name)) return;
  const int k = VariableIndexByName(name);
  if (k <= 0) return;
  const VariableRec& v = CurrentBlock().Var(k);
  if (!v.isStringVar) return;
  const double value = v.Value;
  index = (value < 0 || value > StringTableCount() || !std::isfinite(value))
              ? 0
              : static_cast<int>(std::lround(value));
  result = StringByIndex(index);
  if (CurrentEquation != nullptr) PrefixTildeToEquation(*CurrentEquation);
}

}  // namespace zor
