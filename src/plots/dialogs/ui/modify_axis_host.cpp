#include "plots/dialogs/ui/plot_dialog_host.h"

namespace zor {

bool PlotDialogsQt::ModifyAxis(PlotTab& /*tab*/, int /*axisPosition*/) { return false; }

PlotTabInfoAnswer PlotDialogsQt::TabInfo(PlotTabInfo& /*fields*/) { return PlotTabInfoAnswer::Cancel; }

void PlotDialogsQt::MapAxisChange(PlotTab& /*tab*/, int /*axis*/, const std::array<double, 2>& /*heldMin*/,
                                  const std::array<double, 2>& /*heldMax*/) {}

void RegisterModifyAxisCommands(QWidget* /*parent*/) {}

}  // namespace zor
