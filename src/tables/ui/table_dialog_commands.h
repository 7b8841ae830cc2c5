// The Tables and Edit menu commands that open the Lookup table, Delete
// Tables, Save Table and Array Editor dialogs, registered as the menus'
// "Dialog:" commands (shell/menu_commands.h): New Lookup Table, Insert/Delete
// Lookup Cols, Delete Parametric Table, Delete Lookup Table, Save Table and
// Array Editor.
//
// How to use it:
//   RegisterLookupDialogCommands(Commands());   // the program, at start-up
#pragma once

namespace zor {

class CommandRegistry;

void RegisterLookupDialogCommands(CommandRegistry& registry);

}  // namespace zor
