// $COMMON: Main-program variables made visible inside modules, subprograms,
// functions and procedures.
#pragma once
#include <string>

namespace zor {

void CompileCommonStatement(std::string& text, bool& handled);
// 0-based position of the next list separator outside square brackets, -1.
int NextCommonName(const std::string& list);

}  // namespace zor
