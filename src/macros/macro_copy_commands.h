// COPY [/H] PARAMETRICTABLE|LOOKUPTABLE name [Rn] [Cn] [Rn] [Cn], COPY [/H]
// ARRAYSTABLE|INTEGRALTABLE [name] ranges, COPY EQUATIONS [from[:to]] and
// COPY SOLUTION: the text goes to the clipboard host, tab-separated for a
// table range (headers with /H). COPY PLOT n|'caption' and COPY DIAG hand it
// a PNG picture of the plot or of the main Diagram window.
//
// How to use it:
//   RegisterMacroCopyCommands();   // at its place of the dispatch table
#pragma once
#include <string>

#include "macros/macro_engine.h"

namespace zor {

void RegisterMacroCopyCommands();
// The upper-case statement. Equations ranges: L2 C1:L4 C10 (line and
// column from 1; a column past a line's end stops there) or character
// positions; none for the whole text.
void MacroCopyCommand(std::string& upper, MacroCommandContext& ctx);

}  // namespace zor
