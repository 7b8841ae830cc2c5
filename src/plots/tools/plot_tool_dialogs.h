// The dialogs the Plot window's drawing tools open beyond the window's own
// dialog host (plots/window/plot_window_hosts.h): alignment and the text
// dialog for a new text. They belong to other windows' code and are reached
// through this interface; with nothing installed every dialog answers Cancel.
#pragma once
#include <array>

#include "plots/model/plot_list.h"

namespace zor {

// What the alignment dialog offers for a selection.
struct AlignChoices {
  int NSelected = 0;
  bool CenterX = false, CenterY = false;  // one horizontal / vertical text selected
  bool DiagramWindow = false;             // hides choice 5
  // Enabled choices 0..5 of each group, and the choices checked at the start.
  std::array<bool, 6> Horizontal{}, Vertical{};
  int CheckedH = 0, CheckedV = 0;
};
// Fills the enabled and checked choices: "Space Equally" (4) needs three
// items; with one item the edge and centre choices (1 to 3) are off and
// CenterX / CenterY check choice 5; the Diagram window has no choice 5.
AlignChoices MakeAlignChoices(int nSelected, bool centerX, bool centerY, bool diagramWindow);

class PlotToolDialogs {
 public:
  virtual ~PlotToolDialogs() = default;
  // True on OK, with the horizontal and vertical modes (0..5).
  virtual bool Align(const AlignChoices& /*choices*/, int& /*h*/, int& /*v*/) { return false; }
  // The plot text dialog making a new text in the tab with its top left
  // corner at (left, top) in the tab's coordinates; true when one was made.
  virtual bool NewText(PlotTab& /*tab*/, int /*left*/, int /*top*/) { return false; }
};

PlotToolDialogs& ToolDialogs();
// nullptr puts the default (every dialog cancelled) back.
void InstallPlotToolDialogs(PlotToolDialogs* dialogs);

}  // namespace zor
