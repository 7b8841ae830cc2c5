// The captions and enabled states of the Edit and Search menus for the
// window in front, as plain data: the Qt menus copy them onto their actions
// each time a menu opens, and the tests check them as tables of cases.
//
// How to use it:
//   EditMenuState s;                         // kept from one opening to the next
//   ApplyEditMenuRules(s, {.windowTag = ChildWindows().ActiveChild(), ...});
//   copyAction->setText(s.copy.caption); copyAction->setEnabled(s.copy.enabled);
//
// The private clipboard formats of the Diagram and the Plot window travel as
// the MIME types below, so that every window that copies or pastes them
// agrees on the names.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "app/child_commands.h"

namespace zor {

// Each stream has a type of its own: the drawn objects (one stream for plots
// and Diagrams, so objects paste between them), the Diagram's own items
// (objects with groups, pictures' parts and rich text, check boxes and radio
// groups), the Diagram's text items, the plot's text items and the Diagram's
// buttons.
inline constexpr const char* kMimeObjects = "application/x-zor-objects";                 // objects, 768
inline constexpr const char* kMimeDiagramItems = "application/x-zor-diagram-items";      // Diagram objects, 768
inline constexpr const char* kMimeDiagramTexts = "application/x-zor-diagram-texts";      // Diagram texts, 769
inline constexpr const char* kMimePlotTexts = "application/x-zor-plot-texts";            // plot texts, 770 of a plot
inline constexpr const char* kMimeDiagramButtons = "application/x-zor-diagram-buttons";  // Diagram buttons, 770
// The names of the variables copied Diagram items refer to, by the numbers
// the items carry: a paste binds them by name.
inline constexpr const char* kMimeDiagramVariables = "application/x-zor-diagram-variables";

// What the clipboard holds.
struct ClipboardFormats {
  bool text = false;
  bool objects = false;         // drawn objects (plots and Diagrams)
  bool diagramTexts = false;    // Diagram text items
  bool plotTexts = false;       // plot text items
  bool diagramButtons = false;  // Diagram buttons
  bool picture = false;         // a metafile picture (an SVG here)
  bool bitmap = false;
  bool any = false;
};

struct MenuItemState {
  std::string caption;
  bool enabled = false;
  bool operator==(const MenuItemState&) const = default;
};

struct EditMenuState {
  MenuItemState undo{"&Undo", false}, redo{"Redo", false}, cut{"Cu&t", false}, copy{"&Copy", false},
      copyWithHeaders{"Copy Table with Headers", false}, paste{"&Paste", false}, del{"&Delete", false},
      selectAll{"Select &All", false}, arrayEditor{"Array Editor", true};
  // The tool bar's Cut, Copy and Paste buttons after a table's opening.
  bool toolCut = false, toolCopy = false, toolPaste = false;
  bool toolButtonsSet = false;
};

struct EditMenuContext {
  int windowTag = 0;  // the active child window's number, 0 none
  ChildEditQueries q;
  ClipboardFormats clip;
  bool distributable = false;
  bool calculatorActive = false;
  bool calculatorCanUndo = false;
};

// Rewrites the menu for the window in front. Items a window's rule does not
// mention keep the state of the last opening.
void ApplyEditMenuRules(EditMenuState& s, const EditMenuContext& c);

// The Search menu.
struct SearchMenuState {
  bool find = false, replace = false, next = false;
  // The bookmarks listed after the three items (caption, line from 1).
  std::vector<std::pair<std::string, int>> bookmarks;
};
struct SearchMenuContext {
  int windowTag = 0;
  bool findTextEmpty = true;
  ChildEditQueries q;
  std::vector<std::pair<std::string, int>> bookmarks;  // in line order
};
SearchMenuState SearchMenuRules(const SearchMenuContext& c);

// The selected text that becomes the Find dialog's text: 1 to 99 characters,
// else none ("").
std::string FindTextFromSelection(const std::string& selection);

// Where an Edit command goes: the Calculator while it is in front, else the
// active child window; nullptr when nothing takes it.
ChildWindowCommands* EditTarget(int windowTag);

enum class EditOp { Cut, Copy, CopyWithHeaders, Paste, Delete, Undo, Redo, SelectAll };
// Runs an Edit command on the window in front (the Calculator takes all but
// Redo). Nothing happens without a target.
void RunEditCommand(EditOp op, int windowTag);

}  // namespace zor

namespace zor {
// The menus' states as the last opening (or the last update of the main
// window) left them; the Edit and Search commands are enabled by these.
EditMenuState& CurrentEditMenu();
SearchMenuState& CurrentSearchMenu();
}  // namespace zor
