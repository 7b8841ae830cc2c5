// The Windows menu's submenus as plain data: the Solution tabs, the
// Parametric and Lookup tables and the plots with their shortcuts, and the
// Diagram's child windows as a tree. The Qt menu rebuilds its items from
// these each time it opens.
//
// How to use it:
//   WindowsMenuModel m = BuildWindowsMenu({.parametricTabs = ..., .plotTabs = ...});
//   for (const WindowsSubItem& i : m.plots.items) ... i.caption, i.shortcut, i.tag
//   auto diagram = DiagramMenuItems(hotAreas);   // "Main Diagram Window", "    A", ...
#pragma once
#include <string>
#include <vector>

namespace zor {

struct WindowsSubItem {
  std::string caption;
  std::string shortcut;  // QKeySequence text; "" none
  int tag = 0;           // tab number from 1; 999 the plot thumbnails; Diagram: hot area from 1, 0 main
  bool operator==(const WindowsSubItem&) const = default;
};

// One item of the Windows menu that may carry a submenu.
struct WindowsListItem {
  bool enabled = false;
  std::string shortcut;                // the item's own shortcut ("" when it has a submenu)
  std::vector<WindowsSubItem> items;   // empty: no submenu
};

struct WindowsMenuInput {
  bool solutionAvailable = false;      // a solution or the last solve's values
  bool failedResiduals = false;        // residuals of a failed solve can be shown
  std::vector<std::string> solutionTabs;
  bool parametricExists = false;
  std::vector<std::string> parametricTabs;
  bool lookupExists = false;
  std::vector<std::string> lookupTabs;
  std::vector<std::string> plotTabs;
  bool arraysExists = false, integralExists = false;
};

struct WindowsMenuModel {
  WindowsListItem solution, residuals, parametric, lookup, plots;
  bool arrays = false, integral = false;
};
WindowsMenuModel BuildWindowsMenu(const WindowsMenuInput& in);

// A hot area of the Diagram: a region that opens a child Diagram window.
struct HotArea {
  std::string name;
  int childWindow = 0;   // number of the Diagram window it opens (from 1)
  int inWindow = 0;      // number of the Diagram window it lies in, 0 the main one
};
// The Diagram submenu: "Main Diagram Window" (Ctrl+D, tag 0), then a
// depth-first walk from the main window, four blanks per level, one item per
// child window (the first hot area that opens it). Empty without hot areas.
std::vector<WindowsSubItem> DiagramMenuItems(const std::vector<HotArea>& hotAreas);

// The macro line of Print Setup.
std::string PrintSetupMacroLine(const std::string& printer, bool landscape, int copies);

}  // namespace zor
