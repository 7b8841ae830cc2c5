// The macro commands of the Lookup tables: NEWLOOKUP name [ROWS n] [COLS m],
// OPENLOOKUP file [/FORMAT f] (or ?[.ext] [name$] through the open dialog),
// DELETELOOKUP table, INSERTLOOKUPCOL table position name [units],
// CLEARLOOKUPCOL table column [first [last]] and LOOKUPCOLINFO table column
// title format. Tables are named as the table commands name them.
//
// How to use it:
//   RegisterMacroLookupCommands();   // at their places of the dispatch table
#pragma once
#include <string>

#include "macros/macro_engine.h"

namespace zor {

void RegisterMacroLookupCommands();

// Upper-case statements.
void MacroNewLookupCommand(std::string& upper, MacroCommandContext& ctx);
void MacroOpenLookupCommand(std::string& upper, MacroCommandContext& ctx);
void MacroDeleteLookupCommand(std::string& upper, MacroCommandContext& ctx);
// Statements as written.
void MacroInsertLookupColumnCommand(std::string& statement, MacroCommandContext& ctx);
void MacroClearLookupColumnCommand(std::string& statement, MacroCommandContext& ctx);
// Changes the column of the table it names, which becomes current.
void MacroLookupColInfoCommand(std::string& statement, MacroCommandContext& ctx);

}  // namespace zor
