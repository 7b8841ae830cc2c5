#include "plots/dialogs/ui/plot_dialog_host.h"

namespace zor {

bool OpenContourSetup(QWidget* /*parent*/, ContourSetupMode /*mode*/) { return false; }

void RegisterContourPlotCommands(QWidget* /*parent*/) {}

}  // namespace zor
