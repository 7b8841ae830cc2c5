/*
 * Works out the Edit and Search menus from a snapshot of the front window, its selection and the
 * clipboard, and sends Edit operations to the command object registered for that window.
 * ApplyEditMenuRules resets part of the state, then branches on the window tag; tables, Diagrams
 * and plots have rule functions of their own. RunEditCommand does not consult the menu state but
 * filters by tag itself, so a change to what a window kind supports has to be made in both places.
 * The calculator, while active, takes precedence over the window in both.
 */
#include "app/edit_menu_rules.h"

#include <algorithm>
#include <map>

#include "core/errors.h"
#include "core/message_ids.h"
#include "core/prefs.h"

namespace zor {

namespace {

// Holds unowned pointers by window tag. The map is built at the first call, so registration does
// not depend on the start-up order of globals.
std::map<int, ChildWindowCommands*>& Targets() {
  static std::map<int, ChildWindowCommands*> targets;
  return targets;
}

std::string Msg(int id) { return LoadMessage(id); }

void Set(MenuItemState& item, const std::string& caption, bool enabled) {
  item.caption = caption;
  item.enabled = enabled;
}

void TableRules(EditMenuState& s, const EditMenuContext& c) {
  const GridSelection& g = c.q.grid;
  // A valid column range is enough by itself; a valid row range alone counts only while the grid
  // has the focus.
  const bool copyOk = g.left <= g.right || (g.top <= g.bottom && g.focused);
  Set(s.copy, Msg(kMsgCopyTable), copyOk);
  Set(s.cut, Msg(kMsgCutTable), copyOk);
  Set(s.paste, Msg(kMsgPasteTable), c.clip.text);
  Set(s.copyWithHeaders, Msg(kMsgCopyTableHeaders), copyOk);
  s.selectAll.enabled = true;
  s.del.enabled = false;
  // Of the table windows, just these two tags allow changes. The others lose Cut, Delete and Paste
  // below and keep the Undo that was switched off by the reset.
  if (c.windowTag == 4 || c.windowTag == 6) {
    s.undo.enabled = c.q.canUndo;
    // Delete needs whole rows or whole columns. With colCount 5, a selection of columns 1 to 4 and
    // rows 2 to 3 spans the full width and gives "&Delete Rows". Rows are tested first, so a
    // selection of the entire table deletes rows.
    if (g.left <= 1 && g.right >= g.colCount - 1 && g.top >= 1 && g.bottom >= g.top) {
      Set(s.del, g.bottom > g.top ? "&Delete Rows" : "&Delete Row", true);
    } else if (g.top <= 1 && g.bottom >= g.rowCount - 1 && g.left >= 1 && g.right >= g.left) {
      Set(s.del, g.right > g.left ? "&Delete Columns" : "&Delete Column", true);
    }
  } else {
    s.cut.enabled = false;
    s.del.enabled = false;
    s.paste.enabled = false;
  }
  // A cell editor that holds text handles the editing keys itself.
  const bool singleCell = g.left == g.right && g.top == g.bottom && g.left >= 1 && g.top >= 1;
  // Blanks and tabs do not count as text, so a cell editor holding only those leaves the menu
  // items as they are.
  const bool editText = g.editText.find_first_not_of(" \t") != std::string::npos;
  if (singleCell && g.cellEditing && editText) {
    for (MenuItemState* item : {&s.copy, &s.cut, &s.del, &s.paste, &s.selectAll, &s.undo}) item->enabled = false;
  }
  // Taken after the cell editor test, so that the tool buttons go grey together with the menu
  // items.
  s.toolCut = s.cut.enabled;
  s.toolCopy = s.copy.enabled;
  s.toolPaste = s.paste.enabled;
  s.toolButtonsSet = true;
  s.copyWithHeaders.enabled = s.copy.enabled;
}

void DiagramRules(EditMenuState& s, const EditMenuContext& c) {
  const ChildEditQueries& q = c.q;
  s.undo.enabled = q.canUndo;
  const int selected = q.diagramTexts + q.diagramObjects + q.diagramButtons + q.diagramCheckBoxes + q.diagramRadioGroups;
  if (selected == 0) {
    Set(s.copy, Msg(kMsgCopyDiagram), q.diagramHasItems);
    s.cut.enabled = false;
    s.del.enabled = false;
  } else {
    Set(s.copy, "Copy Items", true);
    Set(s.cut, "Cut", true);
    s.del.enabled = true;
    // A lone rich text item is copied by its inner selection: with none, Copy and Cut are off, but
    // Delete still removes the item.
    if (q.singleRichTextSelected) {
      if (q.richTextHasSelection) {
        s.copy.caption = "Copy Text";
      } else {
        s.copy.caption = "Copy";
        s.copy.enabled = false;
        s.cut.enabled = false;
      }
    }
  }
  // Plot texts have no Diagram form: they do not paste here.
  Set(s.paste, "Paste",
      c.clip.objects || c.clip.diagramTexts || c.clip.diagramButtons || c.clip.picture || c.clip.bitmap);
  // Plain text pastes as a new item in edit mode only. Outside it, the Copy with Headers slot is
  // reused for "Save Diagram".
  if (q.diagramEditMode) {
    s.selectAll.enabled = true;
    s.paste.enabled = s.paste.enabled || c.clip.text;
  } else {
    s.selectAll.enabled = false;
    s.paste.enabled = false;
    Set(s.copyWithHeaders, "Save Diagram", true);
  }
  if (c.distributable) {
    s.del.enabled = false;
    s.paste.enabled = false;
  }
  // Must stay last: a focused edit box accepts text even where the edit mode and distributable
  // rules above have switched Paste off.
  if (!s.paste.enabled && c.clip.text && q.diagramEditBoxFocused) s.paste.enabled = true;
}

void PlotRules(EditMenuState& s, const EditMenuContext& c) {
  const int n = c.q.plotTexts, m = c.q.plotObjects;
  Set(s.copy, Msg(kMsgCopyPlot), true);
  Set(s.cut, Msg(kMsgCut), false);
  if (n == 0 && m >= 1) {
    Set(s.copy, Msg(kMsgCopyObject), true);
    Set(s.cut, Msg(kMsgCutObject), true);
  } else if (n >= 1) {
    Set(s.copy, m >= 1 ? "&Copy" : Msg(kMsgCopyText), true);
    Set(s.cut, m >= 1 ? "Cut" : Msg(kMsgCutText), true);
  }
  // Plural for several items of one kind: no texts and 3 objects adds "s" to both captions. A
  // mixed selection keeps the general captions set above.
  if ((n == 0 && m > 1) || (m == 0 && n > 1)) {
    s.copy.caption += "s";
    s.cut.caption += "s";
  }
  Set(s.paste, "&Paste", false);
  if (c.clip.plotTexts && !c.distributable) Set(s.paste, Msg(kMsgPasteText), true);
  // Paste is already enabled here only if plot texts are on the clipboard too; the caption then
  // becomes the general one. A picture or bitmap, tested next, enables Paste in distributable
  // programs as well.
  if (c.clip.objects && !c.distributable) Set(s.paste, s.paste.enabled ? "&Paste" : Msg(kMsgPasteObject), true);
  if (c.clip.picture || c.clip.bitmap) Set(s.paste, "&Paste", true);
  s.del.enabled = false;
  s.selectAll.enabled = true;
  s.undo.enabled = c.q.canUndo;
}

}  // namespace

// Installing a second object for a tag replaces the first. Passing nullptr removes the entry,
// which must happen before the object is destroyed, since ChildCommands hands out the stored
// pointer.
void InstallChildCommands(int tag, ChildWindowCommands* commands) {
  if (commands == nullptr) {
    Targets().erase(tag);
  } else {
    Targets()[tag] = commands;
  }
}

ChildWindowCommands* ChildCommands(int tag) {
  auto it = Targets().find(tag);
  return it == Targets().end() ? nullptr : it->second;
}

bool& CalculatorActive() {
  static bool active = false;
  return active;
}

// Undo, Redo and Copy with Headers start disabled at each call, so a window's case has to switch
// them on. Other items that a case leaves out keep their earlier state, which is why s must be the
// same object from one opening to the next.
void ApplyEditMenuRules(EditMenuState& s, const EditMenuContext& c) {
  s.copy.caption = Msg(kMsgCopy);
  s.del.caption = "&Delete";
  s.selectAll.caption = Msg(kMsgSelectAll);
  Set(s.copyWithHeaders, "Copy Table with Headers", false);
  s.undo.enabled = false;
  s.redo.enabled = false;
  // TableRules alone sets this again, so the tool button flags are to be used only after a table's
  // rules have run.
  s.toolButtonsSet = false;
  const ChildEditQueries& q = c.q;
  if (c.windowTag == 0) {
    for (MenuItemState* item : {&s.copy, &s.paste, &s.cut, &s.del, &s.selectAll, &s.arrayEditor}) item->enabled = false;
    return;
  }
  if (c.calculatorActive) {
    s.copy.enabled = s.cut.enabled = s.del.enabled = true;
    s.paste.enabled = c.clip.text;
    s.undo.enabled = c.calculatorCanUndo;
    s.arrayEditor.enabled = false;
    return;
  }
  s.arrayEditor.enabled = false;
  switch (c.windowTag) {
    case 1: {
      const bool sel = q.hasSelection && !c.distributable;
      Set(s.copy, Msg(kMsgCopy), sel);
      Set(s.cut, Msg(kMsgCut), sel);
      Set(s.paste, Msg(kMsgPaste), c.clip.text && !c.distributable);
      s.del.enabled = sel;
      s.selectAll.enabled = true;
      s.undo.enabled = q.canUndo;
      s.redo.enabled = q.canRedo;
      s.arrayEditor.enabled = true;
      break;
    }
    case 2:
      Set(s.copy, "Copy Solution", true);
      Set(s.cut, Msg(kMsgCut), false);
      // Only the caption is set; the enabled state is left from the last opening. RunEditCommand
      // ignores Paste for this tag, so nothing is pasted either way.
      s.paste.caption = Msg(kMsgPaste);
      s.del.enabled = false;
      Set(s.selectAll, Msg(kMsgSelectAll), true);
      s.undo.enabled = true;
      break;
    case 3:
      Set(s.copy, Msg(kMsgCopy), q.hasSelection);
      Set(s.cut, Msg(kMsgCut), false);
      Set(s.paste, Msg(kMsgPaste), false);
      s.del.enabled = false;
      Set(s.selectAll, Msg(kMsgSelectAll), true);
      break;
    case 4:
    case 6:
    case 8:
    case 10:
      TableRules(s, c);
      break;
    case 5:
      Set(s.copy, "&Copy as ZOR picture", q.hasSelection);
      Set(s.cut, Msg(kMsgCut), false);
      s.paste.caption = Msg(kMsgPaste);
      s.del.enabled = false;
      Set(s.selectAll, Msg(kMsgSelectAllEquations), true);
      Set(s.copyWithHeaders, "Copy as MathType", q.hasSelection);
      break;
    case 7:
      DiagramRules(s, c);
      break;
    case 9:
      PlotRules(s, c);
      break;
    case 12:
      s.copy.enabled = s.cut.enabled = s.del.enabled = q.hasSelection;
      s.paste.enabled = c.clip.any;
      s.selectAll.enabled = true;
      s.undo.enabled = q.canUndo;
      break;
    case 14:
      Set(s.copy, Msg(kMsgCopy), false);
      Set(s.cut, Msg(kMsgCut), false);
      Set(s.paste, Msg(kMsgPaste), false);
      s.del.enabled = false;
      Set(s.selectAll, Msg(kMsgSelectAll), false);
      break;
    case kThumbnailsTag:
      for (MenuItemState* item : {&s.copy, &s.cut, &s.paste, &s.del, &s.selectAll, &s.undo, &s.redo})
        item->enabled = false;
      break;
    case kMacroWindowTag:
      Set(s.copy, Msg(kMsgCopy), true);
      s.cut.enabled = true;
      s.paste.enabled = c.clip.text;
      s.del.enabled = true;
      s.undo.enabled = q.canUndo;
      return;  // the Array Editor rule of distributable programs does not apply here
    default:
      break;
  }
  // Of the cases above, only tag 1 turns the Array Editor on, so this takes effect there.
  if (c.distributable) s.arrayEditor.enabled = false;
}

SearchMenuState SearchMenuRules(const SearchMenuContext& c) {
  SearchMenuState s;
  const int t = c.windowTag;
  s.find = s.next = t == 1 || t == 3 || t == 14;
  s.replace = t == 1;
  if (c.findTextEmpty || t == 14) s.next = false;
  if (t == kMacroWindowTag) s.find = s.replace = true;
  if (t == 7 && c.q.diagramEditMode) {
    s.find = true;
    // Replaces the result of the find text test above. The index counts from 1: with a count of 3,
    // index 3 still allows Next, while 0 or 4 does not.
    s.next = c.q.diagramFindIndex > 0 && c.q.diagramFindCount >= c.q.diagramFindIndex;
  }
  if (t == 1 || t == 5) {
    s.bookmarks = c.bookmarks;
    // Byte order of the captions: capitals before lower case.
    std::stable_sort(s.bookmarks.begin(), s.bookmarks.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
  }
  return s;
}

std::string FindTextFromSelection(const std::string& selection) {
  // The size is in bytes: 99 are accepted and 100 give an empty string, so text with multi-byte
  // characters reaches the limit sooner.
  return !selection.empty() && selection.size() < 100 ? selection : std::string();
}

ChildWindowCommands* EditTarget(int windowTag) {
  // If the calculator is active but has registered no commands, the window gets the operation
  // instead.
  if (CalculatorActive())
    if (ChildWindowCommands* calc = ChildCommands(kCalculatorCommands)) return calc;
  return windowTag == 0 ? nullptr : ChildCommands(windowTag);
}

void RunEditCommand(EditOp op, int windowTag) {
  ChildWindowCommands* calc = CalculatorActive() ? ChildCommands(kCalculatorCommands) : nullptr;
  // Redo skips the calculator and goes on to the window below, where only tag 1 carries it out.
  if (calc != nullptr && op != EditOp::Redo) {
    switch (op) {
      case EditOp::Cut: calc->Cut(); break;
      case EditOp::Copy:
      // The calculator has no headers to add, so both copy operations do the same.
      case EditOp::CopyWithHeaders: calc->Copy(false); break;
      case EditOp::Paste: calc->Paste(); break;
      case EditOp::Delete: calc->Delete(); break;
      case EditOp::Undo: calc->Undo(); break;
      case EditOp::SelectAll: calc->SelectAll(); break;
      case EditOp::Redo: break;
    }
    return;
  }
  ChildWindowCommands* w = windowTag == 0 ? nullptr : ChildCommands(windowTag);
  if (w == nullptr) return;
  const int t = windowTag;
  // The window kinds that have each operation; the rest ignore it.
  switch (op) {
    case EditOp::Cut:
      if (t == 1 || t == 4 || t == 6 || t == 7 || t == 9 || t == 12 || t == kMacroWindowTag) w->Cut();
      break;
    case EditOp::Copy: w->Copy(false); break;
    case EditOp::CopyWithHeaders: w->Copy(true); break;
    case EditOp::Paste:
      if (t == 1 || t == 4 || t == 6 || t == 7 || t == 9 || t == 12 || t == kMacroWindowTag) w->Paste();
      break;
    case EditOp::Delete:
      // DiagramRules greys Delete in a distributable program; the test is repeated because this
      // function can be called without looking at the menu.
      if (t == 7 && DistributableMode) break;
      if (t == 1 || t == 4 || t == 6 || t == 7 || t == 9 || t == 12 || t == kMacroWindowTag) w->Delete();
      break;
    case EditOp::Undo:
      if (t != 3 && t != 5 && t != 8 && t != 10 && t != 14 && t != kThumbnailsTag) w->Undo();
      break;
    case EditOp::Redo:
      if (t == 1) w->Redo();
      break;
    case EditOp::SelectAll:
      // The Macro window's menu case does not set Select All, so the item may still look enabled
      // from another window; this test makes it do nothing there.
      if (t != 14 && t != kThumbnailsTag && t != kMacroWindowTag) w->SelectAll();
      break;
  }
}

}  // namespace zor

namespace zor {
// One state for the whole program, starting from the defaults in the struct. It lives between
// openings, as the items that a rule leaves alone require.
EditMenuState& CurrentEditMenu() {
  static EditMenuState state;
  return state;
}
SearchMenuState& CurrentSearchMenu() {
  static SearchMenuState state;
  return state;
}
}  // namespace zor
