#include "plots/dialogs/ui/plot_dialog_host.h"

namespace zor {

bool PlotDialogsQt::FormatText(PlotTab& /*tab*/, int /*textIndex*/) { return false; }

bool PlotDialogsQt::ObjectProperties(PlotTab& /*tab*/, int /*objectIndex*/) { return false; }

void RegisterPlotTextCommands(QWidget* /*parent*/) {}

}  // namespace zor
