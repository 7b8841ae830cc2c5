/*
 * Chooses and runs the modify dialog that suits the current plot tab, and registers the command
 * that starts it. The command clears the undo record first, so that a later Undo goes back to the
 * state before this dialog. After OK it refreshes hot-wired curves, and after OK or Cancel alike
 * it syncs and redraws the Plot window if there is one.
 */
#include <QDialog>

#include "app/commands.h"
#include "plots/dialogs/ui/modify_plot_dlg.h"
#include "plots/dialogs/ui/plot_dialog_host.h"
#include "plots/model/hot_wire.h"
#include "plots/ui/modify3d_dlg.h"
#include "plots/ui/plot_form.h"

namespace zor {

bool PlotDialogsQt::ModifyPlot(PlotList& plots) {
  const PlotTab* tab = plots.CurrentTab();
  if (tab == nullptr) return false;
  // A 3-D tab of point sets has a dialog of its own.
  if (tab->Is3D()) {
    TModify3DDlg d(parent_);
    return d.exec() == QDialog::Accepted;
  }
  TModifyPlotDlg d(parent_);
  // Open must succeed before Activate, which fills the widgets from the opened model.
  if (!d.Model().Open(plots)) return false;
  d.Activate();
  return d.exec() == QDialog::Accepted;
}

void RegisterModifyPlotCommands(QWidget* parent) {
  Commands().Add({"Dialog:ModifyPlot", "", "", {}, [parent] {
                    PlotList& plots = Plots();
                    if (plots.CurrentTab() == nullptr) return;
                    plots.ClearUndo();
                    PlotDialogsQt host(parent);
                    const bool ok = host.ModifyPlot(plots);
                    // The tab is looked up again because the dialog may have deleted the plot.
                    // Current counts from 0 and Freshen from 1, hence the + 1.
                    if (ok && plots.CurrentTab() != nullptr && RefreshHotWiredCurves(*plots.CurrentTab()))
                      plots.Freshen(plots.Current + 1);
                    if (TPlotForm* f = PlotForm()) {
                      f->Sync();
                      f->Redraw();
                    }
                  }});
}

}  // namespace zor
