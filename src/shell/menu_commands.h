// The commands of the Edit, Search, Tables, Plots and Windows menus, the
// printing and macro-file items of the File menu and About, as registry
// commands (app/commands.h). The menus' rules (which items are enabled, what
// a Windows-menu item shows) and the commands that need no window of their
// own (storing and retrieving Parametric tables, opening lookup files, the
// Windows menu's show commands with their macro lines) live here; the Edit
// and Search commands go to the window in front through
// app/child_commands.h.
//
// Dialogs and windows that other parts of the program bring are reached
// through the registry under "Dialog:" + the menu command's id (for example
// "Dialog:NewParametricTable", "Dialog:ModifyPlot", "Dialog:About",
// "Dialog:LatexReport", "Dialog:MacroFile"); until one is registered its menu
// item stays disabled.
//
// How to use it:
//   RegisterMenuCommands(Commands());       // the main window, at start-up
//   Commands().Add({"Dialog:SaveTable", "", "", {}, ShowSaveTableDialog});  // a later window
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace zor {

class CommandRegistry;


// ---- Tables ----
struct TablesMenuState {
  bool newParametric = true, alterValues = false, retrieve = true, store = false, insertDeleteRuns = false,
       insertDeleteVars = false, deleteParametric = false, newLookup = true, openLookup = true,
       lookupRows = false, lookupCols = false, deleteLookup = false, saveTable = false, regression = false;
};
TablesMenuState TablesMenuRules(bool parametric, bool lookup, bool arrays, bool integral, bool distributable,
                                bool distributableAllowsLookup);

// Store Parametric Table: asks for a file (the tab's name proposed) and
// writes the current Parametric table.
void StoreParametricTableClick();
// Retrieve Parametric Table: asks for a file and reads it as a new
// Parametric table, shown in front.
void RetrieveParametricTableClick();
// Open Lookup Table on chosen files: reads them in order, each recorded as
// "OpenLookup <file>"; the first failure is reported and ends the reading.
// Answers how many were read.
int OpenLookupFiles(const std::vector<std::string>& files);
void OpenLookupTableClick();

// ---- Windows ----
// Shows a Parametric (kind 1) or Lookup (kind 2) table: tab 0 the window
// as it is (the menu item; only with at most one table), else tab n (from 1).
void ShowTableWindow(int kind, int tab);
// Shows plot tab n (from 1); 0: the Plot window itself (with at most one plot).
void ShowPlotTab(int tab);
// F11: the Computational Flow window, with Ctrl the Residuals window.
void ResidualsClick(bool ctrlHeld);

// ---- Plots ----
inline constexpr int kPlotContour = 4, kPlotBanded = 5, kPlot3D = 6, kPlotPolar = 8;
struct PlotsMenuInput {
  bool anyTable = false;
  int plotCount = 0;
  int firstCurveType = 0;  // of the current plot
  bool has3DPoints = false;
  bool plotActive = false;
  bool plotToolBarVisible = false;
};
struct PlotsMenuState {
  bool newPlot = false, propertyPlot = true, overlay = false, overlaySubmenu = false, modifyPlot = false,
       modifyAxes = false, deletePlot = false, curveFit = false, thumbnails = false;
  std::string showToolBarCaption;
};
PlotsMenuState PlotsMenuRules(const PlotsMenuInput& in);

// ---- File and Help ----
// The macro file a name chosen in the macro dialog stands for: ".zmf" added
// when the name has no extension.
std::string MacroFileName(std::string_view chosen);
// Create LaTeX/PDF Report: compiles, writes the AutoSave backup of a named
// document, then opens the report dialog. Answers the backup's path.
std::string CreateLatexReportClick();

// Formatted Equations (F10): compiles when the equations are not compiled,
// keeping every variable's value and the solution flag, then shows the
// Formatted Equations window in front. Records "ShowWindow Formatted".
void FormattedEquationsClick();

// Adds the commands of this file to a registry.
// The hidden Windows item (Ctrl+Shift+D): the Diagram's tool bars shown
// when its main tool bar is hidden, else hidden.
inline constexpr char kCmdShowHideToolbars[] = "ShowHideToolbars";
void ShowHideToolbarsClick();

void RegisterMenuCommands(CommandRegistry& registry);

}  // namespace zor
