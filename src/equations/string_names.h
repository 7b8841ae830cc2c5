// Names written as string variables ("NAME$" or "NAME$[i]") where a table or
// file name is expected: the text the variable holds stands for the name.
#pragma once
#include <string>
#include <string_view>

namespace zor {

// Turns a name written as a string variable of the current block into the
// text the variable holds. result receives that text (or the name itself when
// it is no string variable or not found) and index its string-constant index
// (0 when not resolved). Marks the equation being compiled or evaluated with
// "~", so that it is compiled again when the variable changes.
void ResolveStringVariableName(std::string_view name, int& index, std::string& result);

// True for a name written as a string variable: ending in "$", or holding "$["
// and ending in "]".
bool IsStringVariableReference(std::string_view name);

}  // namespace zor
