/*
 * Keeps the current dialog and button hosts behind replaceable pointers that start at built-in
 * defaults and are never null; installed hosts are not owned and must outlive their use.
 */
#include "plots/window/plot_window_hosts.h"

namespace zor {

namespace {
PlotDialogHost g_defaultDialogs;
PlotDialogHost* g_dialogs = &g_defaultDialogs;
PlotButtonHost g_defaultButtons;
PlotButtonHost* g_buttons = &g_defaultButtons;
}  // namespace

PlotDialogHost& PlotDialogs() { return *g_dialogs; }
void InstallPlotDialogs(PlotDialogHost* h) { g_dialogs = h != nullptr ? h : &g_defaultDialogs; }
PlotButtonHost& PlotButtons() { return *g_buttons; }
void InstallPlotButtons(PlotButtonHost* h) { g_buttons = h != nullptr ? h : &g_defaultButtons; }

void RenumberPlotButtonTags(std::vector<int>& tags, const std::vector<int>& oldNumbers) {
  // Swapping tabs 1 and 2 needs these marks: a tag just changed from 2 to 1 would otherwise match
  // old number 1 next and turn back into 2.
  std::vector<bool> done(tags.size(), false);
  for (size_t i = 0; i < oldNumbers.size(); ++i)
    for (size_t b = 0; b < tags.size(); ++b)
      if (!done[b] && tags[b] == oldNumbers[i]) {
        tags[b] = static_cast<int>(i) + 1;
        done[b] = true;
      }
}

}  // namespace zor
