// Numeric and string literals of equations: reading them from the working
// text and storing them beside the token program.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace zor {

// Appends value (with the string index of its unit text, 0 for none) to the
// constants of CurrentEquation and emits token -1.
void EmitConstant(std::string_view unitText, double value);
// The same without the token.
void AppendConstant(std::string_view unitText, double value);
// Appends a string index to the string constants of CurrentEquation and emits
// token -5.
void EmitStringConstant(int stringIndex);
void AppendStringConstant(int stringIndex);

// pos (0-based) is on the first character of a number literal of the working
// text; compiles it and leaves pos on its last character. Errors 2, 376.
void CompileNumberOperand(const std::string& text, int& pos);
// pos is on the opening quote of a string literal; compiles it and leaves pos
// on the closing quote. Error 245 when the literal is not a whole argument or
// a whole side.
void CompileStringOperand(const std::string& text, int& pos);

// The one rule for a string operand (a literal, a string variable or an
// element of a string array) that spans first..last (0-based) of the working
// text: it must be a whole argument of a call that takes strings or a whole
// side of a comparison or an equation. Sets error 245 and answers false when
// an operator stands beside it or the call around it takes only numbers.
bool CheckStringOperandPlace(const std::string& text, int first, int last);
// Whether a call (its code and sub-code) takes numbers only: the functions of
// one number, MIN, MAX, AVERAGE and the list forms of SUM and PRODUCT
// (PRINT, the one list call that takes strings, writes them to its file),
// CHR$, the tab names by number, the Bessel functions, the complex parts,
// Probability and Integral (integrand, limits and step). The sub-codes of
// list calls inside routines are 40 higher.
bool CallTakesNumbersOnly(int code, int sub);
// Whether argument index (0 the first; a sub-code written first is no
// argument) of a call takes a number, where the call takes strings in its
// other arguments: IntegralValue's value of the integration variable, the
// value String$ formats, COPY$'s start and count, ConvertTemp's
// temperature, the rows and values of the table calls.
bool ArgumentTakesNumber(int code, int sub, int index);
// Whether a call's argument text, as written, is one string operand: quoted
// text, a string variable, an element of a string array or the call of a
// function whose name ends in $, alone or in parentheses.
bool IsStringOperand(const std::string& arg);
// The five arguments of IF or IF$ (ifString), as written after the "(" at
// open: the two compared are both strings or both numbers, and IF's three
// results are numbers. Sets error 245 and answers false otherwise.
bool CheckIfArguments(const std::string& text, int open, bool ifString);
// The arguments, as written after the "(" at open, of a call of the built-in
// function ucName (its name in upper case) when some of them take a text;
// none otherwise. Read before the call is compiled, for CheckStringArguments.
std::vector<std::string> StringArgumentsAsWritten(const std::string& text, int open, const std::string& ucName);
// Those arguments of a call of ucName that take a text hold one (quoted text
// or a name ending in $): a number there is refused as a text is where a
// number is taken. Sets error 245 and answers false otherwise.
bool CheckStringArguments(const std::string& ucName, const std::vector<std::string>& args);
// The arguments of the call whose "(" stands at open, as written: split at
// the separators outside parentheses, brackets and quotes, up to the ")"
// that closes it.
std::vector<std::string> CallArgumentsAsWritten(const std::string& text, int open);
// Whether an argument, as written, may give a text: it holds quoted text or a
// name ending in $, or is empty (refused by the call's own compiler). One
// that may not is a number, refused where a text is taken.
bool ArgumentMayBeText(const std::string& arg);
// The variable a CALL's output (as written) names takes a value of the kind
// the routine gives there: a string variable a string, any other a number.
// Sets error 245 and answers false otherwise.
bool CheckCallOutputKind(const std::string& out, bool givesString);

}  // namespace zor
