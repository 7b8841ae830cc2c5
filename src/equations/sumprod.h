// SUM(term, i=low,high) and PRODUCT(term, i=low,high): expanded when the
// equation is compiled into the term once per index value, joined by "+" or
// "*", fed to the conversion as pending pieces of working text.
#pragma once
#include <string>
#include <string_view>

namespace zor {

// Working-text codes of an expanded call.
inline constexpr char kSumProdEndChar = static_cast<char>(197);

// namePos: first character of the function name; openPos: its "(". op is '+'
// (SUM) or '*' (PRODUCT); fnName "SUM" or "PRODUCT". Error 233 (left set)
// means the call is not in the index form.
void CompileSumProductCall(std::string& text, int namePos, int openPos, char op,
                           const std::string& fnName);
// Sets message id with %%1 = fnName and the function's help context, unless
// an error is already set.
void ReportSumProductError(int id, const std::string& fnName);
// Replaces every stand-alone occurrence of the bound text in the stored text
// of the current equation by value and marks it for recompilation (nothing
// for a one-digit bound or a bound that already is the value's text).
void FreezeBoundInEquationText(const std::string& bound, int value);
// Message 224 when index is the loop variable of an open DUPLICATE block
// (its expansion would read the same name for two loops).
void CheckIndexNotInDuplicate(const std::string& index, const std::string& fnName);

}  // namespace zor
