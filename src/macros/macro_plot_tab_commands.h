// The macro commands that make, change and remove plot tabs: NEWPLOT (and
// NEWXYPLOT), OVERLAYPLOT, RENAMEPLOT and DUPLICATEPLOT through the New Plot
// Setup model, MODIFYPLOT (the plot rectangle's size and grid colour),
// ADDPLOTTEXT and DELETEPLOT. Each reads the line its dialog records and
// the hand-written forms of the same words.
//
// How to use it:
//   RegisterMacroPlotTabCommands();   // at their places of the dispatch table
#pragma once
#include <string>

#include "macros/macro_engine.h"

namespace zor {

void RegisterMacroPlotTabCommands();

// NEWPLOT | NEWXYPLOT | OVERLAYPLOT [NAME] ref | RENAMEPLOT ref name |
// DUPLICATEPLOT [NAME] source [new]; the statement as written.
void MacroNewPlotCommand(std::string& statement, MacroCommandContext& ctx);
// MODIFYPLOT [NAME ref] WIDTH w unit HEIGHT h unit GRIDCOLOR colour (upper
// case): a size left out keeps its length.
void MacroModifyPlotCommand(std::string& upper, MacroCommandContext& ctx);
// ADDPLOTTEXT ref x y text [size [BOLD|ITALIC [colour]]] (as written): x and
// y are fractions of the plot rectangle from its left and bottom edges.
void MacroAddPlotTextCommand(std::string& statement, MacroCommandContext& ctx);
// DELETEPLOT [NAME] ref (upper case); a plot not found is only logged.
void MacroDeletePlotCommand(std::string& upper, MacroCommandContext& ctx);

// The pixels per inch MODIFYPLOT converts lengths with (the plot
// rectangle's calibrated density).
inline constexpr int kMacroPlotPixelsPerInch = 96;

}  // namespace zor
