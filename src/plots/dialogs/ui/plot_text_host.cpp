#include "plots/dialogs/ui/object_dlgs.h"
#include "plots/dialogs/ui/plot_dialog_host.h"
#include "plots/dialogs/ui/plot_text_dlg.h"
#include "plots/tools/plot_tool_dialogs.h"
#include "plots/ui/align_dialog.h"
#include "plots/ui/plot_form.h"

namespace zor {

bool PlotDialogsQt::FormatText(PlotTab& tab, int textIndex) {
  return RunPlotTextDialog(Parent(), tab, false, textIndex);
}

bool PlotDialogsQt::ObjectProperties(PlotTab& tab, int objectIndex) {
  return RunObjectDialog(Parent(), tab, objectIndex);
}

namespace {
// The tool bar's Align and new-text dialogs, over the Plot window.
class QtPlotToolDialogs : public PlotToolDialogs {
 public:
  bool Align(const AlignChoices& c, int& h, int& v) override {
    TAllignDlg d(c, PlotForm());
    if (d.exec() != QDialog::Accepted) return false;
    h = d.HorzAlignChoice();
    v = d.VertAlignChoice();
    return true;
  }
  bool NewText(PlotTab& tab, int left, int top) override {
    return RunPlotTextDialog(PlotForm(), tab, true, -1, left, top);
  }
};
}  // namespace

void InstallPlotToolBarDialogs() {
  // Installed once for the process, as the other dialog hosts.
  static QtPlotToolDialogs dialogs;
  InstallPlotToolDialogs(&dialogs);
}

// The text and object dialogs open from the Plot window and its tool bar;
// they have no menu commands of their own.
}  // namespace zor
