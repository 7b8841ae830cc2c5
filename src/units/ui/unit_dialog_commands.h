// The unit dialogs as commands of the program's registry (app/commands.h):
// "UnitConversionInfo" (Options > Unit Conversion Info) and "UnitsList" (the
// units list opened on its own, to edit it; nothing is pasted). The menus
// wire them by id.
#pragma once

namespace zor {

class CommandRegistry;

void RegisterUnitDialogCommands(CommandRegistry& registry);

}  // namespace zor
