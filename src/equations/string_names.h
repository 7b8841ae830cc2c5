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

// The rules that tell a string variable by its name. They differ in what they
// read, and so in what may follow the "$":
//
// A name cut from a statement, still followed by what comes after it: its
// first "$" ends it or is followed by "[" or the list separator (A$, A$[3],
// "A$," are string names; A$B is not).
bool IsStringVariableName(std::string_view name);
// A name alone (a routine parameter): its first "$" ends it or is followed
// by "[".
bool IsStringParameterName(std::string_view name);
// A name written where a table or file name is expected: ending in "$", or
// holding "$[" and ending in "]".
bool IsStringVariableReference(std::string_view name);
// A name stored in a document or written in a directive: ending in "$" or
// holding "$[" anywhere; with complex set also holding "$_r" (the real part
// of a string variable of a complex-mode document).
bool IsStoredStringVariableName(std::string_view name, bool complex = false);

}  // namespace zor
