/*
 * Works out which alignment choices suit a selection and holds the process-wide dialog object,
 * which ToolDialogs hands out and InstallPlotToolDialogs swaps.
 */
#include "plots/tools/plot_tool_dialogs.h"

namespace zor {

AlignChoices MakeAlignChoices(int nSelected, bool centerX, bool centerY, bool diagramWindow) {
  AlignChoices c;
  c.NSelected = nSelected;
  c.CenterX = centerX;
  c.CenterY = centerY;
  c.DiagramWindow = diagramWindow;
  for (int i = 0; i < 6; ++i) {
    bool on = true;
    if (i == 4) on = nSelected >= 3;
    if (i >= 1 && i <= 3) on = nSelected > 1;
    if (i == 5) on = !diagramWindow;
    c.Horizontal[static_cast<size_t>(i)] = c.Vertical[static_cast<size_t>(i)] = on;
  }
  if (nSelected == 1 && !diagramWindow) {
    if (centerX) c.CheckedH = 5;
    if (centerY) c.CheckedV = 5;
  }
  return c;
}

namespace {
PlotToolDialogs g_default;
PlotToolDialogs* g_dialogs = &g_default;
}  // namespace

PlotToolDialogs& ToolDialogs() { return *g_dialogs; }
// Only the pointer is kept, so the installed object must outlive its use here; pass nullptr before
// destroying it.
void InstallPlotToolDialogs(PlotToolDialogs* d) { g_dialogs = d != nullptr ? d : &g_default; }

}  // namespace zor
