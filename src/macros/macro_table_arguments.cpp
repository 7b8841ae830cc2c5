/*
 * Turns argument tokens of the table commands into names, counts, positions and filter numbers.
 * The first character decides the path: a digit or decimal separator goes to the number parsers,
 * other text is looked up among the Main variables in capitals. Counts accept just variables with
 * negative InUse, while positions accept any Main variable.
 */
#include "macros/macro_table_arguments.h"

#include <cctype>
#include <cmath>

#include "core/errors.h"
#include "core/message_ids.h"
#include "core/model.h"
#include "core/numformat.h"
#include "core/numtext.h"
#include "core/textutil.h"
#include "equations/vartable.h"
#include "macros/macro_arguments.h"
#include "macros/macro_engine.h"

namespace zor {

namespace {

// The Main variable of that name when the macro gave it a value (InUse
// negative); nullptr otherwise.
const VariableRec* MacroAssignedVariable(const std::string& name) {
  const BlockRec& main = MainBlock();
  const int k = VariableIndexByName(main, UpperCase(name));
  if (k < 1 || k > main.NVars() || main.Var(k).InUse >= 0) return nullptr;
  return &main.Var(k);
}

}  // namespace

bool InNumberSet(const std::string& token) {
  // A sign does not count, so "-3" takes the variable path in the callers here.
  return !token.empty() && (std::isdigit(static_cast<unsigned char>(token[0])) || token[0] == DecimalSeparator);
}

std::string Unquoted(const std::string& text) {
  if (text.size() >= 2 && text.front() == '\'' && text.back() == '\'') return text.substr(1, text.size() - 2);
  return text;
}

int RoundedVariable(const std::string& name, int absent) {
  const BlockRec& main = MainBlock();
  const int k = VariableIndexByName(main, UpperCase(name));
  // NaN passes any size comparison, hence the separate finite test; the 1e9 bound keeps the
  // rounded value within int.
  if (k < 1 || k > main.NVars() || !std::isfinite(main.Var(k).Value) || std::fabs(main.Var(k).Value) > 1e9)
    return absent;
  if (RefusedUnsolvedArgument(main.Var(k))) return absent;
  return static_cast<int>(std::lround(main.Var(k).Value));
}

std::string MacroNewTableName(const std::string& token) {
  // Quotes are tested first, so 'S$' in quotes stays literal text.
  if (token.size() >= 2 && token.front() == '\'' && token.back() == '\'') return Unquoted(token);
  if (!token.empty() && token.back() == '$' && MacroAssignedVariable(token) != nullptr) {
    std::string value;
    if (MainStringVariable(token, value)) return value;
  }
  return token;
}

int MacroCountArgument(const std::string& token) {
  if (InNumberSet(token)) return MacroIntegerArgument(token);
  // A NaN value fails this comparison and ends in the error below.
  if (const VariableRec* v = MacroAssignedVariable(token); v != nullptr && std::fabs(v->Value) < 1e9) {
    if (RefusedUnsolvedArgument(*v)) return 0;
    return static_cast<int>(std::lround(v->Value));
  }
  SetPlaceholder(1, token);
  SetError(kMsgNotDefined);
  return 0;
}

bool WholeNumber(const std::string& text, int& n) {
  bool ok = false;
  TryParseInteger(RemoveDigitGrouping(Trim(text)), n, ok);
  return ok;
}

bool MacroPositionArgument(const std::string& token, int& position) {
  position = 0;
  if (InNumberSet(token)) {
    if (!WholeNumber(token, position)) return false;
  } else {
    // A variable at -2.6 rounds to -3, then becomes 0 below.
    position = RoundedVariable(token, 0);
  }
  if (position < 0) position = 0;
  return true;
}

int LookupFilterIndex(const std::string& extension) {
  const std::string e = UpperCase(extension);
  // The numbers are 1-based places in kMacroLookupFileFilter, so both must change together: "csv"
  // gives 3, "XLS" gives 5.
  return e == "CSV" ? 3 : e == "LKT" ? 1 : e == "TXT" ? 2 : e == "DAT" ? 4 : 5;
}

}  // namespace zor
