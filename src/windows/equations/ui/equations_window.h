// The Equations window: two editors on one QTextDocument (the split strip
// above and the main editor below), a margin that marks wrapped lines, a
// highlighter that paints the compile's comment colours, the user's
// highlights, links and the bold unbalanced parentheses, the nine-panel
// status bar and the popup menu with bookmarks. The text lives in the
// window's EquationsWindowModel, which the compiler and the documents use as
// their editor; the document and the model are kept in step both ways.
#pragma once
#include <QPlainTextEdit>
#include <QSyntaxHighlighter>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "core/ui/gform.h"
#include "equations/services.h"
#include "windows/equations/find_replace.h"
#include "windows/equations/window_model.h"

class QLabel;
class QMdiArea;
class QMenu;
class QAction;
class QSplitter;
class QStatusBar;

namespace zor {

class TEquationForm;

// One editor of the window (Tag 1 the main editor, Tag 2 the split strip's).
class EquationsEditor : public QPlainTextEdit {
  Q_OBJECT
 public:
  EquationsEditor(TEquationForm* form, int tag);
  int Tag() const { return tag_; }
  int FirstVisibleLine() const;
  // Scrolls so that the line is the first visible one.
  void ScrollToLine(int line);
  // Line (from 1) and column (from 1) of the character under a point of the
  // viewport; none when the point is past the text.
  bool CharacterAt(const QPoint& p, int& line, int& column) const;

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  friend class ContinuationMargin;
  TEquationForm* form_;
  int tag_;
};

// The 10-pixel strip left of an editor with the continuation marks.
class ContinuationMargin : public QWidget {
 public:
  ContinuationMargin(TEquationForm* form, EquationsEditor* editor);
  QSize sizeHint() const override { return {10, 10}; }
  // The display lines (counted from the first visible one) that carry a mark.
  std::vector<int> MarkedRows() const;

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  TEquationForm* form_;
  EquationsEditor* editor_;
};

class EquationsHighlighter : public QSyntaxHighlighter {
 public:
  EquationsHighlighter(QTextDocument* doc, const EquationsText& text);

 protected:
  void highlightBlock(const QString& text) override;

 private:
  const EquationsText& text_;
};

class TEquationForm : public TGForm, public EquationsTextListener, public EquationsWindowService {
  Q_OBJECT
 public:
  explicit TEquationForm(QWidget* parent = nullptr);
  ~TEquationForm() override;

  EquationsWindowModel& Model() { return model_; }
  EquationsEditor* MainEditor() const { return editor_; }
  EquationsEditor* SplitEditor() const { return editor2_; }
  // The editor with the focus (the split strip's when it has it).
  EquationsEditor* TheEditor() const;
  QTextDocument* Document() const;
  QSplitter* Splitter() const { return splitter_; }
  QStatusBar* StatusBarWidget() const { return statusBar_; }
  QString PanelText(int i) const;
  ContinuationMargin* Margin(int tag) const { return tag == 2 ? margin2_ : margin1_; }

  // ---- Operations of the window ----
  void Undo();
  void Redo();
  void Cut();
  void Copy();
  void Paste(bool fromPopup = false);
  void Delete();
  void CommentBraces();
  void CommentQuotes();
  void Highlight();     // popup Highlight / Remove Highlight
  void DoHilite();      // the highlight colour on the selection
  // The tool button: removes the highlight under the selection or asks for
  // a colour and puts it on.
  void HighlightButton();
  // Whether the editor's selection lies on highlighted text (the tool
  // button then removes it).
  bool SelectionHighlighted();
  void UnitsList();
  void VariableInfo();
  void RestartUndo() { model_.RestartUndo(); }
  // Applies word wrap, font, tab stops and margin marks to both editors.
  void SetFontInfo();
  void SetReadOnly(bool on);
  // The popup's "Protected": asks for the password and toggles the
  // protection.
  void ProtectItClick();
  // Applies the protection to the editors: read-only and tinted.
  void MakeReadOnly();
  // The Search commands on this window (the dialogs are modal).
  void OpenFind(int windowTag = 1);
  void OpenReplace();
  void FindNextCommand();
  // Prints the equations into a running job of the line printer: as laid out
  // on screen, or line by line (with line numbers when asked).
  void Print(class LinePrinter& lp, bool lineNumbers);
  // A job of its own on a PDF file (tests, and printing without the Print
  // dialog); false when the file could not be started.
  bool PrintToPdf(const QString& path, bool lineNumbers);
  // Print Selection: the focused editor's selection, line by line, as a job
  // of its own on the surface.
  bool PrintSelection(class QtPrintSurface& surface);
  // Opens the split strip to the height (0 closes it).
  void SetSplitHeight(int height);
  bool SplitOpen() const;
  // A click on the status bar at x (from its left edge).
  void ClickStatusBar(int x);
  void RefreshStatus();
  // Runs a link text as a click on it would.
  void RunLink(const QString& link);
  // The popup menu as a right click at `viewportPos` of the editor builds it.
  QMenu* PreparePopup(EquationsEditor* editor, const QPoint& viewportPos);
  QMenu* Popup() const { return popup_; }
  // The hint last shown over a selection (empty when none).
  QString LastHint() const { return lastHint_; }

  // The colour dialog; tests may replace it. It gets the initial colour
  // (0xRRGGBB) and answers the dialog's colour, also when cancelled.
  std::function<uint32_t(uint32_t)> pickColour;
  // The tool button's colour dialog, placed at the main window's left + 150
  // and top + 60: answers false when cancelled (tests replace it).
  std::function<bool(uint32_t& rgb)> confirmColour;
  // Opens the desktop for a file after the Yes/No question (tests replace it).
  std::function<void(const QString&)> openFileExternally;

  // ---- Used by the editors ----
  void EditorKeyDown(EquationsEditor* ed, int key, bool ctrl);
  void EditorKeyUp(EquationsEditor* ed, int key, bool parenthesis);
  void EditorMouseMoved(EquationsEditor* ed, const QPoint& p);
  void SyncSelectionFrom(EquationsEditor* ed);
  void EditorFocused(EquationsEditor* ed) { focused_ = ed; }
  bool overwrite = false;

  // ---- EquationsWindowService (for $TABSTOPS) ----
 signals:
  // The user changed the text (the main window refreshes its menus).
  void edited();

 public:
  double PixelsPerInch() override { return logicalDpiX() > 0 ? logicalDpiX() : 96.0; }
  void ApplyTabStops() override { SetFontInfo(); }
  // Makes this window the editor and the Equations-window service of the engine.
  void InstallInEngine();

  // ---- EquationsTextListener ----
  void TextReset() override;
  void TextEditing(int pos, int removed, std::string_view inserted) override;
  void TextEdited(int pos, int length) override;
  void MarksChanged(int start, int end) override;
  void SelectionSet() override;
  void ReadOnlyChanged() override;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void DocumentChanged(int pos, int removed, int added);
  int DocPosition(int bytePos) const;
  int BytePosition(int docPos) const;
  void ApplyModelSelection(EquationsEditor* ed);
  void BuildPopup();
  void BuildStatusBar();
  void UpdateMargins();

  EquationsWindowModel model_;
  EquationsEditor* editor_ = nullptr;
  EquationsEditor* editor2_ = nullptr;
  EquationsEditor* focused_ = nullptr;
  ContinuationMargin* margin1_ = nullptr;
  ContinuationMargin* margin2_ = nullptr;
  QSplitter* splitter_ = nullptr;
  QStatusBar* statusBar_ = nullptr;
  std::array<QLabel*, 9> panels_{};
  std::array<std::string, 9> panelTexts_{};
  int pointerLine_ = 1, pointerColumn_ = 1;
  EquationsHighlighter* highlighter_ = nullptr;
  QMenu* popup_ = nullptr;
  std::array<QAction*, 15> items_{};
  QString lastHint_;
  bool syncing_ = false;  // the window itself is changing the document
  std::unique_ptr<EquationsSearchTarget> searchTarget_;
};

// Puts the Equations window's commands into the command registry
// (app/commands.h): Find, Replace, FindNext, Calculator, Password,
// PrintEquations, PrintSelection.
void RegisterEquationsWindowCommands(TEquationForm* form);
// The window as the Find and Replace dialogs search it.
std::unique_ptr<EquationsSearchTarget> MakeEquationsSearchTarget(TEquationForm* form);

// The one function the main window calls: makes the Equations window, puts
// it into the MDI area (window-table slot 0) and makes its text the editor
// of the engine.
TEquationForm* CreateEquationsWindow(ZorMainWindow* main);
TEquationForm* CreateEquationsWindow(QMdiArea* area);

}  // namespace zor
