// The rich-text items of a Diagram window as editable text: one QTextEdit
// over each rich-text object of the window. In edit mode it shows the text as
// written, markers included, the user edits it in place (the pop-up menu of
// rich_text_menu.h on a right click) and every change goes back into the
// object; in run mode it shows the text with the markers replaced by the
// variables' values, read-only, and follows each new calculation.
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
  // Shows the object's text for the mode: as written (edit) or processed
  // (run). A run-mode text is laid out again only when its values changed.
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
// and shown processed; to edit mode the texts as written come back.
void SwitchRichTextItems(TDiagramForm* form, bool toEdit);
// The edit over object `object` of form, nullptr when none.
DiagramRichEdit* RichTextItemEdit(TDiagramForm* form, int object);

}  // namespace zor
