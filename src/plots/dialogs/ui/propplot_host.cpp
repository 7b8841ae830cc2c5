/*
 * Registers the command that opens the property plot dialog over the given parent window.
 */
#include "app/commands.h"
#include "plots/dialogs/ui/plot_dialog_host.h"
#include "plots/dialogs/ui/propplot_dialog.h"

namespace zor {

void RegisterPropertyPlotCommands(QWidget* parent) {
  Commands().Add({"Dialog:PropertyPlot", "", "", {}, [parent] { RunPropertyPlotDialog(parent); }});
}

}  // namespace zor
