#include "plots/dialogs/ui/plot_dialog_host.h"

namespace zor {

void RegisterPropertyPlotCommands(QWidget* /*parent*/) {}

}  // namespace zor
