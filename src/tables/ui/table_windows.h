// The table windows with their commands and dialogs: the one start-up call
// of the table views.
//
// How to use it:
//   AttachTableWindows(&mainFrame);   // the program, at start-up
#pragma once

namespace zor {

class ZorMainWindow;

// Makes the table windows as the tables come (tables/ui/table_form.h), adds
// the table commands to the command registry, and installs what the grids'
// menus, clipboard keys and dialogs run.
void AttachTableWindows(ZorMainWindow* main);
// Undoes the attachment (tests).
void DetachTableWindows();

}  // namespace zor
