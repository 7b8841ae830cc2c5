// The rich-text items of a Diagram window as editable text: in edit mode one
// QTextEdit over each rich-text object of the window shows the text as
// written, markers included, the user edits it in place (the pop-up menu of
// rich_text_menu.h on a right click) and every change goes back into the
// object. In run mode the edits are hidden: the window's painter draws each
// block with the markers replaced by the variables' values, through the one
// routine that prints it and makes its pictures (diagram_paint.h), and
// follows each new calculation on the next repaint.
//
// How to use it (the window's run view does it):
//   SyncRichTextItems(form);            // after the model or the values changed
//   SwitchRichTextItems(form, toEdit);  // the mode switch of the window
#pragma once
#include <QTextEdit>
#include <string>

namespace zor {

class RichTextMenu;
class TDiagramForm;

class DiagramRichEdit : public QTextEdit {
  Q_OBJECT
 public:
  DiagramRichEdit(TDiagramForm* form, int object);
  int Object() const { return object_; }
  void SetObject(int object) { object_ = object; }
  bool EditMode() const { return edit_; }
  RichTextMenu* Menu() const { return menu_; }
  // Takes the mode: edit mode shows the object's text as written (laid out
  // again only when it changed); run mode keeps nothing, the edit is hidden.
  void Show(bool editMode);
  // The text as written goes back into the object (edit mode only).
  void Store();

 protected:
  void contextMenuEvent(QContextMenuEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;

 private:
  TDiagramForm* form_;
  int object_;
  bool edit_ = false, loading_ = false;
  std::string shown_;  // the RTF last shown (written or processed)
  RichTextMenu* menu_;
};

// Makes, places, fills and removes the edits of the form's window.
void SyncRichTextItems(TDiagramForm* form);
// The mode switch: to run mode the edited texts are kept in their objects
// and the edits hidden; to edit mode the texts as written come back.
void SwitchRichTextItems(TDiagramForm* form, bool toEdit);
// The edit over object `object` of form, nullptr when none.
DiagramRichEdit* RichTextItemEdit(TDiagramForm* form, int object);

}  // namespace zor
