// The program's plot dialogs: the one host the Plot window reaches for its
// curve, axis, tab, text and object dialogs, and the Plots menu commands that
// open the dialogs making new plots. Each method lives beside its dialog.
#pragma once
#include "plots/window/plot_window_hosts.h"

class QWidget;

namespace zor {

class PlotDialogsQt : public PlotDialogHost {
 public:
  explicit PlotDialogsQt(QWidget* parent) : parent_(parent) {}
  bool ModifyPlot(PlotList& plots) override;
  bool ModifyAxis(PlotTab& tab, int axisPosition) override;
  bool FormatText(PlotTab& tab, int textIndex) override;
  bool ObjectProperties(PlotTab& tab, int objectIndex) override;
  PlotTabInfoAnswer TabInfo(PlotTabInfo& fields) override;
  void MapAxisChange(PlotTab& tab, int axis, const std::array<double, 2>& heldMin,
                     const std::array<double, 2>& heldMax) override;
  QWidget* Parent() const { return parent_; }

 private:
  QWidget* parent_;
};

// Installs the host for the Plot window and registers the plot dialogs'
// menu commands; `parent` owns the dialogs.
void InstallPlotDialogHost(QWidget* parent);

// The Plot window tool bar's Align and new-text dialogs (installed by
// InstallPlotDialogHost).
void InstallPlotToolBarDialogs();

// Each dialog's menu commands, registered by InstallPlotDialogHost.
void RegisterModifyPlotCommands(QWidget* parent);
void RegisterModifyAxisCommands(QWidget* parent);
void RegisterContourPlotCommands(QWidget* parent);
void RegisterPropertyPlotCommands(QWidget* parent);

// The X-Y-Z plot dialog: a new plot, an overlay on the current tab, or the
// update of the current tab's contours (Modify Plot's "Update Contours").
// True on OK.
enum class ContourSetupMode { New, Overlay, Update };
bool OpenContourSetup(QWidget* parent, ContourSetupMode mode);

}  // namespace zor
