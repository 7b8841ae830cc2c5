// Argument compilers of the built-in functions whose arguments are names
// rather than values: unit texts (Convert, ConvertTemp, UnitSystem), variable
// names (UnitsOf$, UncertaintyOf, IntegralValue) and the optional seed of
// Random and RandG. Each rewrites the arguments of the call whose "(" is at
// openPos of the working text into numbers.
#pragma once
#include <string>

#include "equations/funccalls.h"

namespace zor {

// Unit texts known at compile time are passed as this offset plus their
// string index.
inline constexpr int kUnitCodeOffset = 216006;

// Convert(from, to) becomes Convert(factor, code1, code2); factor 9999 when a
// unit is known only at run time.
void CompileConvertCall(std::string& text, int openPos, const CallParseState& st);
// ConvertTemp(from, to, T) becomes ConvertTemp(code1, code2, T).
void CompileConvertTempCall(std::string& text, int openPos, const CallParseState& st);
// UnitSystem('kPa') becomes UnitSystem(7).
void CompileUnitSystemCall(std::string& text, int openPos);
// UnitsOf$(X) becomes UnitsOf$(n); with uncertainty, UncertaintyOf(X)
// becomes UncertaintyOf(X, n) (n the variable number; in a routine's
// statement, kRoutineVariableOffset plus the number of the routine's
// variable X).
inline constexpr int kRoutineVariableOffset = 1000000;
void CompileUnitsOfCall(std::string& text, int openPos, bool uncertainty);
// IntegralValue(t, name) becomes IntegralValue(t, n).
void CompileIntegralValueCall(std::string& text, int openPos);
// Random(a, b) and RandG(m, s) get the seed argument 99999 (none).
void CompileRandomCall(std::string& text, int openPos, const CallParseState& st);

}  // namespace zor
