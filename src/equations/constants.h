// Numeric and string literals of equations: reading them from the working
// text and storing them beside the token program.
#pragma once
#include <string>
#include <string_view>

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

}  // namespace zor
