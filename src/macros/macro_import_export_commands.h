// The macro commands that move values between the Main variables and text
// files or the clipboard: IMPORT / $IMPORT / IMPORTTEXT / $IMPORTTEXT and
// EXPORT / $EXPORT / EXPORTTEXT / $EXPORTTEXT. They take the same arguments
// as the directives of those names and run the directives' own routines, so
// that file names, options and the write-folder rule are the directives'.
//
// How to use it:
//   RegisterMacroImportExportCommands();   // at their places of the dispatch table
#pragma once
#include <string>

#include "macros/macro_engine.h"

namespace zor {

void RegisterMacroImportExportCommands();

// IMPORT source [/SKIPLINE=n] names: each Main variable named gets the next
// value of the file (IMPORTTEXT: the next whole line) as if a macro
// statement had assigned it. The statement as written.
void MacroImportCommand(std::string& statement, MacroCommandContext& ctx);
// EXPORT [options] target items: the items written to the file (or the
// clipboard) at once; EXPORTTEXT writes bare values one to a line. The
// statement as written.
void MacroExportCommand(std::string& statement, MacroCommandContext& ctx);

}  // namespace zor
