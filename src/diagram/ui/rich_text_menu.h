// The pop-up menu of a rich-text item edited in place: character formats of
// the selection (face, style, sub- and superscript, size, colour), variable
// markers, tab positions and the clipboard commands. It acts on the item's
// QTextEdit through QTextCursor formats; the dialogs it opens (the item's
// properties, Insert Variable, Set Tab Positions) belong to higher layers and
// come in as functions, their entries disabled without one.
#pragma once
#include <QObject>
#include <functional>
#include <string>

class QAction;
class QColor;
class QMenu;
class QTextEdit;

namespace zor {

// The Set Tab Positions dialog of the program, installed once at start-up:
// every menu made afterwards opens it from its Tabs entry.
void InstallRichTextTabsDialog(std::function<void(QTextEdit*)> open);

class RichTextMenu : public QObject {
 public:
  RichTextMenu(QTextEdit* edit, QWidget* parent);

  QMenu* Menu() const { return menu_; }
  QTextEdit* Edit() const { return edit_; }
  // Finds an entry by its caption in the menu or one of its sub-menus.
  QAction* Entry(const char* caption) const;

  // The item's properties (the window's double-click action).
  std::function<void()> properties;
  // Asks for an insertion type and a variable's name; false for Cancel.
  std::function<bool(int& type, std::string& name)> askVariable;
  // Opens "Set Tab Positions" on the edit.
  std::function<void(QTextEdit*)> setTabs;

  // Opens the menu at a global position with its entries' states set.
  void Popup(const QPoint& globalPos);
  // Sets the enabled and checked states from the edit's selection.
  void Prepare();

  // The commands (public for tests).
  void SetFace(int tag);  // 0 the edit's default face; 1..8 the listed faces
  void ToggleStyle(int tag);  // 1 bold, 2 italic, 3 underline
  void ToggleShift(bool superscript);
  void SetSize(int points);
  void StepSize(int by);
  void SetColour(const QColor& c);
  void InsertMarker(int type, const std::string& name);

 private:
  QTextEdit* edit_;
  QMenu* menu_;
};

}  // namespace zor
