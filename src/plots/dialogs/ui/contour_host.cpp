/*
 * Opens the contour setup dialog from registered commands and brings the plot window up to date
 * afterwards. A command picks the mode, the model prepares itself for it, the modal dialog edits
 * the model, and the plot number the model holds after OK selects the tab to show.
 */
#include <QDialog>
#include <QFont>
#include <QFontMetrics>

#include "app/child_windows.h"
#include "app/commands.h"
#include "core/text_measure.h"
#include "core/window_slots.h"
#include "plots/dialogs/ui/contour_setup_dlg.h"
#include "plots/dialogs/ui/plot_dialog_host.h"
#include "plots/ui/plot_form.h"

namespace zor {

namespace {

class ContourFontMeasure final : public TextMeasure {
 public:
  // The font number is ignored; widths are always those of Arial 10.
  int TextWidth(int, std::string_view text) const override {
    return QFontMetrics(QFont("Arial", 10)).horizontalAdvance(QString::fromUtf8(text.data(), static_cast<int>(text.size())));
  }
  int TextHeight() const override { return QFontMetrics(QFont("Arial", 10)).height(); }
  int CharWidth() const override { return QFontMetrics(QFont("Arial", 10)).averageCharWidth(); }
};

void ShowTab(int index) {
  TPlotForm* form = PlotForm();
  if (form == nullptr) return;
  // A cancelled dialog passes -1: the form is synced, but no tab is switched and no window raised.
  if (index < 0) {
    form->Sync();
    return;
  }
  form->ShowTab(index);
  if (ChildWindows().Exists(kSlotPlot)) {
    ChildWindows().ShowChild(kSlotPlot);
    ChildWindows().BringToFront(kSlotPlot);
  }
  form->Redraw();
}

}  // namespace

bool OpenContourSetup(QWidget* parent, ContourSetupMode mode) {
  PlotList& plots = Plots();
  if (plots.CurrentTab() != nullptr) plots.Freshen(plots.Current + 1);
  // Declared before the model that gets its address, so it is destroyed after it.
  ContourFontMeasure measure;
  ContourSetupModel m(&measure);
  const ContourSetupModel::Mode how = mode == ContourSetupMode::Overlay  ? ContourSetupModel::Mode::Overlay
                                      : mode == ContourSetupMode::Update ? ContourSetupModel::Mode::Update
                                                                         : ContourSetupModel::Mode::New;
  if (!m.FormActivate(how)) return false;
  TContourSetupDlg d(m, parent);
  const bool ok = d.exec() == QDialog::Accepted;
  // PlotNumber counts from 1, the tab index from 0.
  ShowTab(ok ? m.PlotNumber - 1 : -1);
  return ok;
}

void RegisterContourPlotCommands(QWidget* parent) {
  Commands().Add({"Dialog:NewContourPlot", "", "", {}, [parent] { OpenContourSetup(parent, ContourSetupMode::New); }});
  // An overlay needs a plot to lie on, so without a current tab the command does nothing.
  Commands().Add({"Dialog:OverlayContour", "", "", {}, [parent] {
                    if (Plots().CurrentTab() != nullptr) OpenContourSetup(parent, ContourSetupMode::Overlay);
                  }});
}

}  // namespace zor
