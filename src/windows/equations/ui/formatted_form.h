// The Formatted Equations window: the page of FormattedPageModel (the
// $Include lines, routines, modules and subprograms with their headers, the
// Main equations side by side where they share a line, comments and the
// statements left out by $IF) typeset on one long scrolling page. The user
// selects and drags equations, headers and comments, jumps to an equation's
// text or to a bookmark from the pop-up menu, switches comments and units,
// copies the selection as a picture and prints the page.
//
// How to use it:
//   TFormattedForm* f = AttachFormattedWindow(mainWindow);  // once, slot 5
//   ChildWindows().ShowChild(kSlotFormatted);               // F10
#pragma once
#include <QElapsedTimer>
#include <QRect>
#include <QWidget>
#include <vector>

#include "core/ui/gform.h"
#include "windows/equations/formatted_page.h"

class QMenu;
class QPainter;
class QScrollArea;

namespace zor {

struct EquationRec;
class LinePrinter;
class TFormattedForm;

// The page drawn in the scroll area.
class FormattedPage : public QWidget {
  Q_OBJECT
 public:
  explicit FormattedPage(TFormattedForm* form);

 protected:
  void paintEvent(QPaintEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  TFormattedForm* form_;
};

class TFormattedForm : public TGForm {
  Q_OBJECT
 public:
  explicit TFormattedForm(QWidget* parent = nullptr);
  ~TFormattedForm() override;

  // Lays the whole page out again (sizes the page to it).
  void Rebuild();
  // One pass of the page model on a painter; clip in page pixels.
  void PaintPage(QPainter& painter, const QRect& clip);
  FormattedPage* Page() const { return page_; }
  QScrollArea* Scroller() const { return scroll_; }
  // The scroll keys: arrows, Page Up/Down, Home, End (Ctrl+Home/End too).
  // Answers whether the key scrolled or could scroll the page.
  bool ScrollKey(int key, Qt::KeyboardModifiers mods = Qt::NoModifier);

  // Selects every equation and header (Select All), clears every mark.
  void SelectAll();
  void UnselectAll();
  // Copies the selected objects as a picture (one equation: PNG and SVG).
  void CopyPicture();
  // Copies the source text of the selected objects as LaTeX.
  void CopyAsLatex();
  // Hands the selected equations to the outside equation editor as MTEF.
  // No editor window takes them on this platform: the command ends with
  // message 155, as when the editor is not found, and clears every mark.
  void CopyForEquationEditor();
  // The diagnostic of the picture item with Ctrl and Shift: the clipboard's
  // text in the 6-bit MTEF text form, as byte numbers on the clipboard.
  void DumpMtefClipboardText();
  // The pop-up menu as it opens at a page point (not shown).
  QMenu* BuildPopupMenu(QPoint pagePoint);
  // Scrolls to the page position of the bookmark of that line.
  void GoToBookmark(int lineNo);
  // Scrolls to the equation at the Equations window's caret.
  void JumpToCaretEquation(int caret);
  // Prints the page within a job of the line printer.
  void Print(LinePrinter& lp);
  // The Debug window's view of one equation under the Debug window; closing
  // the window ends it and gives back the rectangle and display options.
  void ShowSingleEquation(const EquationRec& e, int routineNo, int blockTag, const QRect& under);
  // Ends the single-equation view (when on).
  void UndoUnitCheckEqns();
  // The click that activates the window does nothing (100 ms).
  bool ClickAllowed() const;
  int LastScrollPosition = -1;

 protected:
  bool event(QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  friend class FormattedPage;
  PagePass ScreenPass() const;
  bool InFront() const;
  FormattedPage* page_;
  QScrollArea* scroll_;
  QElapsedTimer activated_;
  bool stale_ = true;
  bool closing_ = false;
};

// The clipboard format that carries MTEF, as a MIME type.
QString MtefMimeType();
// Converts the LaTeX form of one equation to MTEF and puts it on the
// clipboard under MtefMimeType(). An equation past the size limit gives
// message 156 and leaves the clipboard as it was; a "\right" without its
// "\left" plays the Unexpected sound and places what came before it.
bool PutEquationAsMtef(const std::string& latex);

// Makes the window (hidden) in slot 5 of main's MDI area on first use.
TFormattedForm* AttachFormattedWindow(ZorMainWindow* main);
TFormattedForm* FormattedForm();

// The formatted equations printed into a job of the line printer (a Qt
// surface); needs no window, so a run without windows prints them too.
void PrintFormattedEquations(LinePrinter& lp);

}  // namespace zor
