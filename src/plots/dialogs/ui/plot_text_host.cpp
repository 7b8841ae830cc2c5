#include "plots/dialogs/ui/object_dlgs.h"
#include "plots/dialogs/ui/plot_dialog_host.h"
#include "plots/dialogs/ui/plot_text_dlg.h"

namespace zor {

bool PlotDialogsQt::FormatText(PlotTab& tab, int textIndex) {
  return RunPlotTextDialog(Parent(), tab, false, textIndex);
}

bool PlotDialogsQt::ObjectProperties(PlotTab& tab, int objectIndex) {
  return RunObjectDialog(Parent(), tab, objectIndex);
}

// The text and object dialogs open from the Plot window and its tool bar;
// they have no menu commands of their own.
}  // namespace zor
