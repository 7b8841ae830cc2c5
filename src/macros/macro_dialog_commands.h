// The macro commands that talk to the user, wait, check the equations and
// paste into a table: MESSAGEDIALOG, BEEP, PAUSE, CHECK and PASTE. What they
// need of the screen goes through the MacroHost (core/host.h).
//
// How to use it:
//   RegisterMacroDialogCommands();    // at their places of the dispatch table
#pragma once
#include <array>
#include <string>

#include "macros/macro_engine.h"

namespace zor {

void RegisterMacroDialogCommands();

void MacroMessageDialogCommand(std::string& statement, MacroCommandContext& ctx);
void MacroBeepCommand(std::string& statement, MacroCommandContext& ctx);
void MacroPauseCommand(std::string& statement, MacroCommandContext& ctx);
void MacroCheckCommand(std::string& statement, MacroCommandContext& ctx);
void MacroPasteCommand(std::string& upper, MacroCommandContext& ctx);

// Where the message box puts its buttons: for the places left, middle and
// right, the number (1..3) of the caption shown there and answered, 0 for a
// place left empty. The first caption goes left, the third in the middle and
// the second right; without a second, the first alone stands in the middle.
std::array<int, 3> MacroBoxPlaces(const std::array<std::string, 3>& captions);

}  // namespace zor
