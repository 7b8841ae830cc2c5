// Printing plots: a plot tab on the page of the line printer (scaled to the
// page, never beyond 0.95 of its size at the window's pixels per inch,
// centred below the lines already printed, after its description), and the
// plots as the Print dialog's window of items.
#pragma once
#include "plots/model/plot_list.h"
#include "reports/print/line_printer.h"

namespace zor {

// Prints the tab on the job's current page; the tab's positions are as
// before afterwards. False when the surface has no painter.
bool PrintPlotTab(LinePrinter& lp, PlotTab& tab, double windowDpi);

// Registers the plots with the Print dialog (window 9).
void InstallPlotPrinting();

}  // namespace zor
