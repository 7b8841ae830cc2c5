// The macro commands that make plots from tables and property data:
// NEWCONTOURPLOT (an X-Y-Z plot through the X-Y-Z setup model) and PROPPLOT
// (a property diagram through the property plot model) and MODIFYAXIS (one
// axis of a plot through the axis dialog's model), SAVEPLOT, SOLVETABLE
// and UNCERTAINTY. Both read back the
// lines their dialogs record, and the hand-written forms of the same words.
//
// How to use it:
//   RegisterMacroPlotCommands();    // at their places of the dispatch table
#pragma once
#include <string>

#include "macros/macro_engine.h"

namespace zor {

void RegisterMacroPlotCommands();

// Each takes the upper-case statement.
void MacroNewContourPlotCommand(std::string& upper, MacroCommandContext& ctx);
void MacroPropPlotCommand(std::string& upper, MacroCommandContext& ctx);
// MODIFYAXIS X|Y|Y2|X2 [NAME ref | PLOT n] settings...: without NAME or PLOT
// the current plot.
void MacroModifyAxisCommand(std::string& upper, MacroCommandContext& ctx);
// SAVEPLOT plot file (as written): the plot as a picture in the format of
// the file's extension, JPEG at quality 99, a metafile for an extension that
// names no picture format.
void MacroSavePlotCommand(std::string& statement, MacroCommandContext& ctx);
// SOLVETABLE 'table' [ROWS=|RUNS=] [a..b | a b]: runs a to b of a Parametric
// table, clamped to its rows; without a range all runs of the current table
// or the remembered range of another.
void MacroSolveTableCommand(std::string& upper, MacroCommandContext& ctx);
// UNCERTAINTY Y, X1=A0.5, X2=R0.01: calculated variables, then measured ones
// with an absolute (A) or relative (R) uncertainty, propagated for the
// current solution.
void MacroUncertaintyCommand(std::string& upper, MacroCommandContext& ctx);

// The most isoline values one list of PROPPLOT may give: the property plot
// model's entries per group.
inline constexpr int kPropPlotListLimit = 6;

}  // namespace zor
