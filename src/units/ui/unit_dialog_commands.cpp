/*
 * Registers the two commands that open the conversion information and the units list over the
 * active window.
 */
#include "units/ui/unit_dialog_commands.h"

#include <QApplication>

#include "app/commands.h"
#include "app/shell_state.h"
#include "core/errors.h"
#include "core/message_ids.h"
#include "core/prefs.h"
#include "units/ui/convert_info_dlg.h"
#include "units/ui/sel_units_dlg.h"

namespace zor {

void RegisterUnitDialogCommands(CommandRegistry& registry) {
  // Both lambdas read their state when called, so a change of DistributableMode or of the running
  // calculations after registration still takes effect.
  registry.Add({"UnitConversionInfo", "Unit &Conversion Info", "", [] { return !DistributableMode; }, [] {
                  // Refused while calculations run.
                  if (Shell().CalculationsRunning) {
                    Alert(LoadMessage(kMsgCancelled), kAlertError, true);
                    return;
                  }
                  OpenUnitConversionInfo(QApplication::activeWindow());
                }});
  // The returned text is dropped, as there is no field to receive it.
  registry.Add({"UnitsList", "&Units List", "", {}, [] { PickUnitsFromList(QApplication::activeWindow()); }});
}

}  // namespace zor
