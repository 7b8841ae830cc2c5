#include "plots/output/ui/plot_output_commands.h"

#include "app/commands.h"
#include "core/errors.h"
#include "core/message_ids.h"
#include "core/options.h"
#include "documents/doc_model.h"
#include "plots/model/plot_list.h"
#include "plots/output/plot_output.h"
#include "plots/output/ui/plot_printing.h"
#include "plots/output/ui/plot_thumbnails.h"
#include "plots/output/ui/qt_plot_pictures.h"
#include "plots/ui/plot_form.h"

namespace zor {

void CopyCurrentPlot() {
  PlotList& list = Plots();
  PlotTab* tab = list.CurrentTab();
  if (tab == nullptr || tab->Curves.empty()) return;
  PictureRequest r;
  r.Resolution = FormatInfo().PlotCopyRes;
  r.Color = FormatInfo().CopyPlotInColor;
  r.BitmapCopy = FormatInfo().doBitmapPlotCopy;
  r.Caption = PlotTabCaption(list, list.Current + 1);
  r.DocumentPath = OpenDocument().FileName;
  std::string reason;
  if (!PlotPictures().CopyPicture(*tab, r, reason)) {
    AddMessageWarning(kMsgPlotPictureNotWritten, {"on the clipboard", reason, ""});
    return;
  }
  RecordMacroLine("Copy PlotWindow " + std::to_string(list.Current + 1));
}

void InstallPlotOutputWindows() {
  InstallQtPlotPictures();
  InstallPlotPrinting();
  TPlotThumbnails::SetShowPlotHandler([](int index) {
    if (TPlotForm* f = PlotForm()) {
      f->ShowTab(index);
      f->ShowInMainWindow();
    }
  });
  Commands().Add({"Dialog:PlotThumbnails", "Plot Thumbnails", "", [] { return Plots().Count() > 0; },
                  [] { ShowPlotThumbnails(); }});
}

}  // namespace zor
