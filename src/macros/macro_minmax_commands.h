// The macro commands that run the optimisation and outside programs:
// MINIMIZE, MAXIMIZE, MINIMIZETABLE, MAXIMIZETABLE (the lines the Find
// Minimum or Maximum dialog records, and hand-written ones) and RUN.
//
// How to use it:
//   RegisterMacroMinMaxCommands();   // at their places of the dispatch table
#pragma once
#include <string>

#include "analyses/minmax/minmax.h"
#include "macros/macro_engine.h"

namespace zor {

void RegisterMacroMinMaxCommands();

// MINIMIZE [options] objective [options] free ...; options anywhere before a
// name: /METHOD word, /DIRECT, /TABLE name, /ROWS a..b (or /RUNS). The
// statement as written.
void MacroMinMaxCommand(std::string& statement, MacroCommandContext& ctx);
// Reads a min/max statement into a request without running it: false when
// the statement is not one, or with the error state set (652 for a name that
// is no variable, 646 for a table that does not exist, a macro error for
// more free variables than the settings hold).
bool MacroMinMaxRequest(const std::string& statement, MinimizeRequest& request);
// RUN command-line: the program started in the working folder, waited for;
// no shell reads the line.
void MacroRunCommand(std::string& statement, MacroCommandContext& ctx);

}  // namespace zor
