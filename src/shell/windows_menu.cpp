/*
 * Turns tab lists, availability flags and Diagram hot areas into plain menu data, and formats the
 * print setup macro line. The functions share no state; each result depends on the arguments
 * alone. Apart from the fixed tags 0 and 999, a tag is the entry's position in its input list plus
 * one, which leads back to that entry whatever the menu order.
 */
#include "shell/windows_menu.h"

#include <functional>

namespace zor {

namespace {

// A list of tabs: one item per tab with the first nine on prefix + digit,
// or the item itself on prefix + 1 when there is at most one tab.
WindowsListItem TabList(bool exists, const std::vector<std::string>& tabs, const std::string& prefix) {
  WindowsListItem item;
  item.enabled = exists && !tabs.empty();
  if (tabs.size() > 1) {
    // Of ten tabs, the ninth gets prefix + 9 and the tenth tag 10 without a shortcut. The list is
    // filled even when exists is false.
    for (size_t i = 0; i < tabs.size(); ++i)
      item.items.push_back({tabs[i], i < 9 ? prefix + std::to_string(i + 1) : "", static_cast<int>(i + 1)});
  } else {
    item.shortcut = prefix + "1";
  }
  return item;
}

}  // namespace

WindowsMenuModel BuildWindowsMenu(const WindowsMenuInput& in) {
  WindowsMenuModel m;
  m.solution.enabled = in.solutionAvailable;
  m.solution.shortcut = "Ctrl+U";
  if (in.solutionAvailable && in.solutionTabs.size() > 1)
    for (size_t i = 0; i < in.solutionTabs.size(); ++i)
      m.solution.items.push_back({in.solutionTabs[i], "", static_cast<int>(i + 1)});
  m.residuals.enabled = in.solutionAvailable || in.failedResiduals;
  m.residuals.shortcut = "F11";
  m.parametric = TabList(in.parametricExists, in.parametricTabs, "Ctrl+");
  m.lookup = TabList(in.lookupExists, in.lookupTabs, "Ctrl+Shift+");
  m.plots.enabled = !in.plotTabs.empty();
  if (in.plotTabs.size() <= 1) {
    m.plots.shortcut = "Ctrl+Alt+1";
  } else {
    m.plots.items.push_back({"Plot Thumbnails", "Ctrl+Alt+P", 999});
    for (size_t i = 0; i < in.plotTabs.size(); ++i)
      m.plots.items.push_back({in.plotTabs[i], i < 9 ? "Ctrl+Alt+" + std::to_string(i + 1) : "",
                               static_cast<int>(i + 1)});
  }
  m.arrays = in.arraysExists;
  m.integral = in.integralExists;
  return m;
}

std::vector<WindowsSubItem> DiagramMenuItems(const std::vector<HotArea>& hotAreas) {
  std::vector<WindowsSubItem> items;
  if (hotAreas.empty()) return items;
  items.push_back({"Main Diagram Window", "Ctrl+D", 0});
  // A child window opened by several hot areas gets one item: the later
  // areas count as listed from the start.
  std::vector<bool> listed(hotAreas.size(), false);
  for (size_t i = 0; i < hotAreas.size(); ++i)
    for (size_t j = 0; j < i; ++j)
      if (hotAreas[j].childWindow == hotAreas[i].childWindow) listed[i] = true;
  // Areas A (in 0, opens 1), B (in 0, opens 2) and C (in 1, opens 3) come out as A, C, B with tags
  // 1, 3, 2, and C has eight blanks.
  std::function<void(int, int)> walk = [&](int window, int depth) {
    for (size_t i = 0; i < hotAreas.size(); ++i) {
      if (listed[i] || hotAreas[i].inWindow != window) continue;
      // Marked before the recursion, so windows that lead back to each other cannot make the walk
      // endless.
      listed[i] = true;
      items.push_back({std::string(4 * depth, ' ') + hotAreas[i].name, "", static_cast<int>(i + 1)});
      walk(hotAreas[i].childWindow, depth + 1);
    }
  };
  walk(0, 1);
  return items;
}

std::string PrintSetupMacroLine(const std::string& printer, bool landscape, int copies) {
  // A count below 1 is written as 1.
  return "PRINTSETUP  PRINTER='" + printer + "'" + (landscape ? "  ORIENTATION=LANDSCAPE" : "  ORIENTATION=PORTRAIT") +
         "  COPIES=" + std::to_string(copies < 1 ? 1 : copies);
}

}  // namespace zor
