// The macro commands that change settings and variable information and run
// the main window's commands: UNITS words..., STOPCRIT [IT n] [TIME n]
// [RES x] [VAR x], VARINFO [block/]name [GUESS v] [LOWER v] [UPPER v]
// [DISPLAY fmt] [UNITS 'text'], DEFVARINFO letter ..., UPDATEGUESS,
// RESETGUESS, LOADLIBRARY file (and the recorded "LoadLib file"), NEW, and
// SHOW/SHOWWINDOW or HIDE/HIDEWINDOW window [table or plot].
//
// How to use it:
//   RegisterMacroSettingsCommands();   // at their places of the dispatch table
#pragma once
#include <optional>
#include <string>

#include "macros/macro_engine.h"

namespace zor {

void RegisterMacroSettingsCommands();

// A value of the variable information: a number (with its sign), INF or
// -INF (open limits); nullopt for anything else.
std::optional<double> ParseVarInfoValue(const std::string& text);

void MacroUnitsCommand(std::string& statement, MacroCommandContext& ctx);
// An unreadable RES or VAR stops with 364 and keeps the criterion.
void MacroStopCritCommand(std::string& upper, MacroCommandContext& ctx);
// Values are read as DEFVARINFO reads them, or as a variable's rounded
// value; a word that is neither stops with 363.
void MacroVarInfoCommand(std::string& statement, MacroCommandContext& ctx);
void MacroDefVarInfoCommand(std::string& statement, MacroCommandContext& ctx);
void MacroGuessCommand(std::string& upper, MacroCommandContext& ctx);
void MacroLoadLibraryCommand(std::string& statement, MacroCommandContext& ctx);
void MacroNewCommand(std::string& upper, MacroCommandContext& ctx);
void MacroShowHideCommand(std::string& upper, MacroCommandContext& ctx);

}  // namespace zor
