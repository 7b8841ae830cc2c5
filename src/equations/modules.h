// Modules and subprograms: their headers and END, CALL of a module (expanded
// into the Main program with prefixed variables and copies of the module's
// compiled equations) and of a subprogram (solved as a block of its own when
// the calling equation is evaluated), and the call of a block from an
// equation.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/model.h"

namespace zor {

// MODULE / SUBPROGRAM headers and the END of a module.
void CompileModuleStatement(std::string& text, bool& handled, int stmtEnd, int stmtStart);
// CALL handlers: answer true when the name was a block (even when an error
// follows). rest is the CALL text without the keyword and blanks.
bool CompileSubprogramCall(const std::string& rest, const std::string& ucName);
bool CompileModuleCall(const std::string& rest, const std::string& ucName);
// The name compiler for name(...) of a block used in an equation.
bool CompileBlockCall(std::string& text, int& pos, const std::string& ucName);
// Index of the block of that name (upper case) in the block list, 0 none.
int FindBlockIndex(std::string_view ucName);
// Copies one compiled equation of a module into a prefixed call copy.
void CopyCompiledEquation(EquationRec& target, const EquationRec& source);
// Renumbers a copy of a module equation for one call: variable operands and
// the recorded string-variable constants go to the prefixed Main variables
// (the module variables' Extra); literal constants are never touched.
void RenumberModuleCopy(EquationRec& copy, const BlockRec& module);
// After the variable information of the text is applied: every prefixed
// variable of a module call takes its module variable's guess, limits, units
// and display, then the guess and limits of the caller's variable that the
// call joins it to (the tighter limits; the caller's guess when the caller
// gave one).
void TransferModuleVariableInfo();
// The modules of the user's libraries that the open document defined again
// (its own text or a library it included), taken out of the list: the
// document reset puts them back.
std::vector<std::unique_ptr<BlockRec>> TakeShadowedLibraryBlocks();
// At the start of a compile of the text: the modules and subprograms of the
// libraries the last compile included are no longer defined (each compile
// includes its libraries again); the user's that they took the place of come
// back. At the start of the second pass only the pass's own list is
// emptied: the libraries are read again over what the first pass made.
void ForgetIncludedLibraryBlocks(bool newCompile);
// Whether a library the text included made the block in this compile: it is
// part of the text's program, set back before each pass as the text's own.
bool MadeByIncludedLibrary(const BlockRec& b);
// The module or subprogram of that name that the text's program defines in
// the present pass (the text's own, or one a library it included made);
// nullptr for none.
const BlockRec* ProgramBlockNamed(const std::string& name);
// Whether a module or subprogram is being compiled.
bool ModuleIsOpenNow();
// The FUNCTION, PROCEDURE, MODULE or SUBPROGRAM the text has opened and not
// yet closed: its kind and name ("MODULE M"), its header text and where the
// header begins in the text; none when nothing is open.
struct OpenRoutineHeader {
  std::string title;
  std::string header;
  int start = 0;
};
std::optional<OpenRoutineHeader> OpenRoutineNow();
// Sorts AlphaVar[first..last] (0-based, inclusive) of the block by name.
void SortVariablesByName(BlockRec& b, int first, int last);

}  // namespace zor
