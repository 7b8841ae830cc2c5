#include "equations/modules.h"

#include "equations/compile_state.h"

namespace zor {

void CompileModuleStatement(std::string&, bool&, int, int) {}
bool CompileSubprogramCall(const std::string&, const std::string&) { return false; }
bool CompileModuleCall(const std::string&, const std::string&) { return false; }
bool CompileBlockCall(std::string&, int&, const std::string&) { return false; }
int FindBlockIndex(std::string_view) { return 0; }
void CopyCompiledEquation(EquationRec&, const EquationRec&) {}
bool ModuleIsOpenNow() { return CurrentModuleNo > 0; }
void SortVariablesByName(BlockRec&, int, int) {}

}  // namespace zor
