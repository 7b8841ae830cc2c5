/*
 * Fills the macro dispatch table in one call: the table is created first, then each command
 * family's register function adds its handlers. COPY, for one, hands over its own number, 41, with
 * its handler.
 */
#include "macros/install.h"

#include "macros/macro_copy_commands.h"
#include "macros/macro_dialog_commands.h"
#include "macros/macro_document_commands.h"
#include "macros/macro_engine.h"
#include "macros/macro_file_commands.h"
#include "macros/macro_import_export_commands.h"
#include "macros/macro_lookup_commands.h"
#include "macros/macro_minmax_commands.h"
#include "macros/macro_plot_commands.h"
#include "macros/macro_print_commands.h"
#include "macros/office_commands.h"
#include "macros/macro_plot_tab_commands.h"
#include "macros/macro_settings_commands.h"
#include "macros/macro_table_commands.h"

namespace zor {

// Needs no macro host yet; the test fixture installs one right after this call and calls this
// again for each test.
void InstallMacroEngine() {
  // The dispatch table carries the runner's own commands from its creation;
  // the command families register theirs at their places here.
  (void)MacroDispatchTable();
  RegisterMacroFileCommands();
  RegisterMacroDialogCommands();
  RegisterMacroPlotCommands();
  RegisterOfficeMacroCommands();
  RegisterMacroPlotTabCommands();
  RegisterMacroMinMaxCommands();
  RegisterMacroTableCommands();
  RegisterMacroLookupCommands();
  RegisterMacroSettingsCommands();
  RegisterMacroCopyCommands();
  RegisterMacroPrintCommands();
  RegisterMacroDocumentCommands();
  RegisterMacroImportExportCommands();
}

}  // namespace zor
