#include "plots/output/ui/plot_output_commands.h"

#include "app/commands.h"
#include "plots/model/plot_list.h"
#include "plots/output/plot_output.h"
#include "plots/output/ui/plot_printing.h"
#include "plots/output/ui/plot_thumbnails.h"
#include "plots/output/ui/qt_plot_pictures.h"
#include "plots/ui/plot_form.h"

namespace zor {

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
