// Bringing a tab's curves up to date from their tables after a calculation:
// hot-wired curves take their tables' values (and are rebuilt from every row
// when they plot all rows and the table's size changed), axes with automatic
// scaling are rescaled to the data, texts attached to curve points follow
// them, and texts that show a curve's integral are renewed.
#pragma once

#include "plots/model/plot_list.h"

namespace zor {

struct HotWireOptions {
  bool PrintingActive = false;    // a print is in progress: curves untouched
  bool UpdatesSuspended = false;  // a document is being read or plots switched
};

// Refreshes the tab; answers whether anything changed (the caller then
// repaints and stores the tab). A change drops the tab's undo copy.
bool RefreshHotWiredCurves(PlotTab& tab, const HotWireOptions& opt = {});

}  // namespace zor
