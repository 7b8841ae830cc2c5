#include "plots/dialogs/ui/plot_dialog_host.h"

namespace zor {

bool PlotDialogsQt::ModifyPlot(PlotList& /*plots*/) { return false; }

void RegisterModifyPlotCommands(QWidget* /*parent*/) {}

}  // namespace zor
