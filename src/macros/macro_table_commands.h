// The macro commands that make, fill and save tables: NEWTABLE, ALTERVAL,
// the cell statements Parametric[table,row,column]= and Lookup[...]=, the
// row insertions INSERTPARAMETRICROW/RUN and INSERTLOOKUPROW, and the
// save-to-file commands SAVESOL, SAVETABLE, SAVELOOK, SAVEARR and SAVEINT.
// Each reads the line its dialog records and hand-written forms of it.
//
// How to use it:
//   RegisterMacroTableCommands();   // at their places of the dispatch table
#pragma once
#include <string>

#include "macros/macro_engine.h"

namespace zor {

void RegisterMacroTableCommands();

// "Parametric" for kind 1, "Lookup" for any other kind.
std::string TableKindWord(int kind);
// The 1-based position of the last table of the kind named `name` (any
// case); -1 when none.
int FindTableTab(int kind, const std::string& name);
// A table reference of a statement: 'caption', a string variable holding
// one, a bare caption or a position. 0 with error 646 when it names none.
int MacroTableReference(int kind, const std::string& token);
// A column of the current table of the kind: a number, a quoted title or a
// string variable holding one (compared up to the title's line break, any
// case); 0 when none. A number that does not read raises the conversion
// failure.
int FindTableColumnNumber(int kind, const std::string& text);

void MacroNewTableCommand(std::string& statement, MacroCommandContext& ctx);
void MacroAlterValuesCommand(std::string& statement, MacroCommandContext& ctx);
void MacroSetCellCommand(std::string& statement, MacroCommandContext& ctx);
void MacroInsertRowsCommand(std::string& statement, MacroCommandContext& ctx);
void MacroSaveToFileCommand(std::string& statement, MacroCommandContext& ctx);

}  // namespace zor
