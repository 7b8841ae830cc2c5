// The macro commands on the open document: SAVE [file], the recorded
// "Merge file  /caret" line, and RESET name ... (names stop being
// macro-assigned variables).
//
// How to use it:
//   RegisterMacroDocumentCommands();   // at their places of the dispatch table
#pragma once
#include <string>

#include "macros/macro_engine.h"

namespace zor {

void RegisterMacroDocumentCommands();

// SAVE [file]: the document under the name given (its case kept), or under
// its own name; an untitled document with no name asks through the Save As
// command when someone watches the run. Also takes the Merge line: the file
// goes into the equations at the recorded caret through the Merge command.
void MacroSaveCommand(std::string& statement, MacroCommandContext& ctx);
// RESET name ...: each Main variable named is no longer macro-assigned.
void MacroResetCommand(std::string& upper, MacroCommandContext& ctx);

}  // namespace zor
