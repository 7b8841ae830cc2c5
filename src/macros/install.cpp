#include "macros/install.h"

#include "macros/macro_dialog_commands.h"
#include "macros/macro_engine.h"
#include "macros/macro_file_commands.h"
#include "macros/macro_plot_commands.h"
#include "macros/office_commands.h"

namespace zor {

void InstallMacroEngine() {
  // The dispatch table carries the runner's own commands from its creation;
  // the command families register theirs at their places here.
  (void)MacroDispatchTable();
  RegisterMacroFileCommands();
  RegisterMacroDialogCommands();
  RegisterMacroPlotCommands();
  RegisterOfficeMacroCommands();
}

}  // namespace zor
