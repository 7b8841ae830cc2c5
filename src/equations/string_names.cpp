/*
 * Tells string variables by the spelling of their names and replaces such a name by the text its
 * variable holds. The resolver first applies the reference rule, then looks the name up in the
 * current block and reads the variable's value as a string-table index.
 */
#include "equations/string_names.h"

#include <cmath>

#include "core/charsets.h"
#include "core/handles.h"
#include "core/model.h"
#include "equations/compile_state.h"

namespace zor {

namespace {

// Whether the first "$" of name ends it or is followed by "[" or, when
// listSeparatorEnds, by the list separator.
bool FirstDollarEndsName(std::string_view name, bool listSeparatorEnds) {
  // Only the first "$" counts: A$B$ fails although it ends in "$", while X[A$[1]] passes because
  // "[" follows its first one.
  const size_t p = name.find('$');
  if (p == std::string_view::npos) return false;
  if (p + 1 == name.size()) return true;
  const char c = name[p + 1];
  return c == '[' || (listSeparatorEnds && c == ListSeparator);
}

}  // namespace

bool IsStringVariableName(std::string_view name) { return FirstDollarEndsName(name, true); }

bool IsStringParameterName(std::string_view name) { return FirstDollarEndsName(name, false); }

bool IsStoredStringVariableName(std::string_view name, bool complex) {
  if (name.empty()) return false;
  if (name.back() == '$' || name.find("$[") != std::string_view::npos) return true;
  return complex && name.find("$_r") != std::string_view::npos;
}

bool IsStringVariableReference(std::string_view name) {
  if (name.empty()) return false;
  return name.back() == '$' ||
         (name.back() == ']' && name.find("$[") != std::string_view::npos);
}

void ResolveStringVariableName(std::string_view name, int& index, std::string& result) {
  result = std::string(name);
  // These defaults stand on each early return, which also leaves the equation unmarked.
  index = 0;
  if (!IsStringVariableReference(name)) return;
  const int k = VariableIndexByName(name);
  if (k <= 0) return;
  const VariableRec& v = CurrentBlock().Var(k);
  if (!v.isStringVar) return;
  const double value = v.Value;
  // NaN passes both comparisons, so the finite test is needed before rounding. A value out of
  // range gives index 0, and result then takes the text of index 0, not the name.
  index = (value < 0 || value > StringTableCount() || !std::isfinite(value))
              ? 0
              : static_cast<int>(std::lround(value));
  result = StringByIndex(index);
  if (CurrentEquation != nullptr) PrefixTildeToEquation(*CurrentEquation);
}

}  // namespace zor
