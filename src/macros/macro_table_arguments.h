// The arguments the table and Lookup table commands read alike: a table's
// new name, a count, a row or column position, quoted text, a Main
// variable's rounded value, and the file dialog of their file names.
//
// How to use it:
//   std::string name = MacroNewTableName(token);   // 'Runs' or S$ set by the macro
//   int rows = MacroCountArgument(token);           // 5, or N set by the macro; 321 otherwise
//   int at = 0;
//   if (!MacroPositionArgument(token, at)) return;  // 3, or the value of I
#pragma once
#include <string>

namespace zor {

// Whether a token starts as a number: a digit or the decimal separator.
bool InNumberSet(const std::string& token);
// One pair of enclosing single quotes removed.
std::string Unquoted(const std::string& text);
// A Main variable's value rounded to a whole number; `absent` when there is
// no such variable or its value is not finite or beyond 1e9 in size.
int RoundedVariable(const std::string& name, int absent);
// The name a NEWTABLE or NEWLOOKUP statement gives: 'name' without its
// quotes, the text of a string variable the macro set (name ending in $),
// else the token as it stands.
std::string MacroNewTableName(const std::string& token);
// A count: a number (one that does not read raises the conversion failure),
// or the rounded value of a Main variable the macro set; otherwise error 321
// with the token and 0.
int MacroCountArgument(const std::string& token);
// A position of rows or columns: a whole number, or the rounded value of a
// Main variable (0 when there is none); below 0 counts as 0. False when a
// number does not read.
bool MacroPositionArgument(const std::string& token, int& position);
// A whole number with digit grouping; false when it does not read.
bool WholeNumber(const std::string& text, int& n);

// The file dialogs of the lookup and save commands: the filter, and the
// entry chosen by a "?.EXT" name (CSV 3, LKT 1, TXT 2, DAT 4, else 5).
inline constexpr const char* kMacroLookupFileFilter =
    "ZOR Lookup files (*.LKT)|*.LKT|Text Lookup files (*.TXT)|*.TXT|CSV data files (*.CSV)|*.CSV|DAT data files "
    "(*.DAT)|*.DAT|All types (*.*)|*.*";
int LookupFilterIndex(const std::string& extension);

}  // namespace zor
