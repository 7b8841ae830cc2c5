#include "plots/dialogs/ui/plot_dialog_host.h"

#include <memory>

namespace zor {

void InstallPlotDialogHost(QWidget* parent) {
  // One host for the program's run: the Plot window asks it for every dialog.
  static std::unique_ptr<PlotDialogsQt> host;
  host = std::make_unique<PlotDialogsQt>(parent);
  InstallPlotDialogs(host.get());
  InstallPlotToolBarDialogs();
  RegisterModifyPlotCommands(parent);
  RegisterModifyAxisCommands(parent);
  RegisterContourPlotCommands(parent);
  RegisterPropertyPlotCommands(parent);
}

}  // namespace zor
