// The Edit, Search, Tables, Plots and Windows menus and the tool bar of the
// main window on the screen. Each menu is rewritten when it opens from the
// engine's rules (app/edit_menu_rules.h, shell/windows_menu.h,
// shell/menu_commands.h); the main window's update keeps the Edit and Search
// states current between openings, so that their shortcuts follow the window
// in front. The Equations and Solution windows get their Edit and Search
// commands here; other windows install theirs when they are made.
#pragma once
#include <string>

class QMenu;
class QToolBar;
class QWidget;

namespace zor {

class CommandRegistry;
class MainFrame;
struct ClipboardFormats;

// The commands that need the screen: Print Setup, Tile, Cascade, Warnings,
// the highlight button and the tool buttons with their own rules.
void RegisterScreenMenuCommands(CommandRegistry& registry, MainFrame* frame);
// After the menus are made: their opening handlers and the Edit commands of
// the Equations and Solution windows.
void AttachMainMenus(MainFrame* frame);
// The tool bar's 35 buttons, hints and dividers (on a screen narrower than
// 700 pixels the Plot Window, Integral Table and Arrays buttons stay off).
void BuildToolBar(MainFrame* frame, QToolBar* bar, int screenWidth);
// The idle step of the main window's update.
void RefreshMenuStates(MainFrame* frame);

// What opening each menu does (also for tests). The Edit and Search menus
// only set error 58 while a calculation runs and answer false.
bool RefreshEditMenu(MainFrame* frame);
bool RefreshSearchMenu(MainFrame* frame);
void RefreshTablesMenu(MainFrame* frame);
void RefreshPlotsMenu(MainFrame* frame);
void RefreshWindowsMenu(MainFrame* frame);

ClipboardFormats CurrentClipboardFormats();
// Records Print Setup's macro line for the printer as it is now.
void RecordPrintSetup();

}  // namespace zor
