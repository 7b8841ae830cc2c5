/*
 * Shows and edits the equations in two panes that share one QTextDocument, and keeps that document
 * in step with the text in model_. Typed changes go from contentsChange through DocumentChanged
 * into the model; changes made in the model come back through listener calls such as TextEditing,
 * TextReset and SelectionSet, and syncing_ stops either direction from echoing into the other.
 * Editing commands first copy the active pane's selection into the model and then act there. The
 * model counts UTF-8 bytes and Qt counts UTF-16 units, so positions are converted by DocPosition
 * and BytePosition.
 */
#include "windows/equations/ui/equations_window.h"

#include <algorithm>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QColorDialog>
#include <QContextMenuEvent>
#include <QCursor>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QSplitter>
#include <QFontMetrics>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>

#include "core/command_runner.h"
#include "core/drawing.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/model.h"
#include "core/options.h"
#include "core/prefs.h"
#include "core/programs.h"
#include "core/ui/fonts.h"
#include "core/ui/links.h"
#include "core/ui/model_signals.h"
#include "core/ui/plain_text.h"
#include "units/ui/format_soln_dlg.h"
#include "units/ui/sel_units_dlg.h"
#include "windows/equations/commands.h"
#include "windows/equations/editing.h"
#include "windows/equations/links.h"

namespace zor {

namespace {

// Exchanges the lowest and the third byte and leaves the middle one: 0xD9F4FF becomes 0xFFF4D9.
// Applying it twice gives the colour back, so it serves for both directions.
uint32_t SwapRedBlue(uint32_t c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }
QColor Rgb(uint32_t rgb) { return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

// The colour dialog's custom colours A to P (stored blue-green-red).
constexpr std::array<uint32_t, 16> kCustomColours = {0xFFFFFF, 0xFFFF,   0xCEFFFF, 0xFFFF00, 0xFF00,   0xC0C0C0,
                                                     0x808000, 0xFF00FF, 0xFFEECE, 0xC0C0FF, 0x4080FF, 0xFFC8C8,
                                                     0xCACACA, 0xAAC8FF, 0xE1E1BA, 0xBEE1CA};

// The virtual-key code of a key event, as the typing rule counts keys.
int VirtualKey(const QKeyEvent* e) {
  const int k = e->key();
  switch (k) {
    case Qt::Key_Space: return kKeySpace;
    case Qt::Key_Backspace: return kKeyBack;
    case Qt::Key_Delete: return kKeyDelete;
    case Qt::Key_Return:
    case Qt::Key_Enter: return kKeyReturn;
    case Qt::Key_CapsLock: return kKeyCapital;
    case Qt::Key_Insert: return kKeyInsert;
    case Qt::Key_Clear: return kKeyClear;
    case Qt::Key_Tab: return kKeyTab;
    case Qt::Key_PageUp: return 0x21;
    case Qt::Key_PageDown: return 0x22;
    case Qt::Key_End: return 0x23;
    case Qt::Key_Home: return 0x24;
    case Qt::Key_Left: return 0x25;
    case Qt::Key_Up: return 0x26;
    case Qt::Key_Right: return 0x27;
    case Qt::Key_Down: return 0x28;
    default: break;
  }
  if ((k >= Qt::Key_A && k <= Qt::Key_Z) || (k >= Qt::Key_0 && k <= Qt::Key_9)) return k;
  // Other keys land in 0x1000 to 0x1FFF, above the codes returned for letters, digits and movement
  // keys, so they cannot be mistaken for one of those. F1, which Qt numbers 0x01000030, gives
  // 0x1030.
  return 0x1000 + (k & 0xFFF);
}

// A QTextCursor's selected text marks line ends with Unicode separators, while the model text uses
// a plain newline. Each replacement swaps one UTF-16 unit for one, so lengths counted in the
// document still hold.
std::string ToUtf8(const QString& s) {
  QString t = s;
  t.replace(QChar::ParagraphSeparator, QChar('\n'));
  t.replace(QChar::LineSeparator, QChar('\n'));
  const QByteArray b = t.toUtf8();
  return std::string(b.constData(), static_cast<size_t>(b.size()));
}

QFont EquationsFont() {
  QFont f(InstalledFamily("Arial"));
  f.setPointSize(10);
  return f;
}

// The handle between the split strip and the main editor: white while the
// strip is closed, the button face while it is open, with a framed red box
// at its right end to grab.
class SplitHandle : public QSplitterHandle {
 public:
  using QSplitterHandle::QSplitterHandle;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    // The same limit of 2 pixels as in TEquationForm::SplitOpen, so the handle looks open exactly
    // when commands may go to the strip.
    const bool open = splitter()->sizes().value(0) >= 2;
    p.fillRect(rect(), open ? palette().color(QPalette::Button) : QColor(Qt::white));
    if (open) {
      p.setPen(palette().color(QPalette::Mid));
      p.drawLine(0, height() - 1, width(), height() - 1);
    }
    const QRect box(width() - 18, 1, 16, std::max(2, height() - 3));
    p.fillRect(box, QColor(Qt::red));
    p.setPen(Qt::black);
    // A one-pixel outline reaches one pixel past the rectangle at the right and the bottom; the
    // adjustment keeps it on the red box.
    p.drawRect(box.adjusted(0, 0, -1, -1));
  }
};

class EquationsSplitter : public QSplitter {
 public:
  using QSplitter::QSplitter;

 protected:
  // QSplitter makes its handles through this virtual method, so overriding it is what brings in
  // the painted handle; the splitter is its parent and owns it.
  QSplitterHandle* createHandle() override { return new SplitHandle(orientation(), this); }
};

}  // namespace

// ================================================================= editor

EquationsEditor::EquationsEditor(TEquationForm* form, int tag) : QPlainTextEdit(form), form_(form), tag_(tag) {
  setFrameShape(QFrame::NoFrame);
  setMouseTracking(true);
  viewport()->setMouseTracking(true);
  // Tab has to type a tab character into the equations instead of moving the focus to the next
  // widget.
  setTabChangesFocus(false);
  setContextMenuPolicy(Qt::DefaultContextMenu);
  QPalette p = palette();
  p.setColor(QPalette::Base, Qt::white);
  p.setColor(QPalette::Text, Qt::black);
  // The selection stays visible without the focus.
  p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Active, QPalette::Highlight));
  p.setColor(QPalette::Inactive, QPalette::HighlightedText, p.color(QPalette::Active, QPalette::HighlightedText));
  setPalette(p);
  setViewportMargins(5, 0, 2, 0);
}

// Counts from zero and in lines of the text, not in wrapped display rows, so the number keeps its
// meaning when the window width or the wrap setting changes.
int EquationsEditor::FirstVisibleLine() const { return firstVisibleBlock().blockNumber(); }

void EquationsEditor::ScrollToLine(int line) {
  const QTextBlock b = document()->findBlockByNumber(std::max(0, line));
  if (b.isValid()) verticalScrollBar()->setValue(b.firstLineNumber());
}

// Finds the character under a viewport point, counted from one, with the column in UTF-16 units.
// cursorForPosition alone gives the nearest gap between characters: on the right half of the third
// character it answers 3, the gap behind it, while CursorOnCharacter gives 2 and so column 3. When
// the answer is false, line and column are left untouched.
bool EquationsEditor::CharacterAt(const QPoint& p, int& line, int& column) const {
  const QTextCursor c = cursorForPosition(p);
  const QTextBlock b = c.block();
  if (!b.isValid() || b.layout() == nullptr) return false;
  // The layout's rows are measured from the top of their block, so the scroll offset and the
  // block's own place are both taken off the point.
  const QPointF local = QPointF(p) - contentOffset() - blockBoundingGeometry(b).topLeft();
  QTextLayout* layout = b.layout();
  int index = c.positionInBlock();
  for (int i = 0; i < layout->lineCount(); ++i) {
    const QTextLine tl = layout->lineAt(i);
    // A wrapped line has several rows and only the one at the pointer's height counts. If none
    // matches, as below the last line, the index from cursorForPosition stays.
    if (local.y() >= tl.y() && local.y() < tl.y() + tl.height()) {
      index = tl.xToCursor(local.x(), QTextLine::CursorOnCharacter);
      break;
    }
  }
  line = b.blockNumber() + 1;
  column = index + 1;
  return true;
}

void EquationsEditor::keyPressEvent(QKeyEvent* e) {
  const bool ctrl = e->modifiers() & Qt::ControlModifier;
  const bool shift = e->modifiers() & Qt::ShiftModifier;
  // The editor keeps its own undo list: Redo's second key (Ctrl+Shift+Z, as
  // the Edit menu shows it) reaches it here, since the text control would
  // take the key for its own, unused, redo.
  if (ctrl && shift && e->key() == Qt::Key_Z) {
    form_->Redo();
    return;
  }
  if (ctrl && !shift) {
    // These keys are taken before Qt sees them, because Qt would edit the document by its own
    // rules. Its undo would also find nothing, since the form switches the document's undo list
    // off.
    switch (e->key()) {
      case Qt::Key_Z: form_->Undo(); return;
      case Qt::Key_Y: form_->Redo(); return;
      case Qt::Key_C: form_->Copy(); return;
      case Qt::Key_X: form_->Cut(); return;
      case Qt::Key_V: form_->Paste(); return;
      default: break;
    }
  }
  if (e->key() == Qt::Key_Insert && !ctrl && !shift) {
    // The flag belongs to the form but overwrite mode is a property of each editor, so both panes
    // are set together; otherwise typing would behave differently after a change of pane.
    form_->overwrite = !form_->overwrite;
    form_->MainEditor()->setOverwriteMode(form_->overwrite);
    if (form_->SplitEditor()) form_->SplitEditor()->setOverwriteMode(form_->overwrite);
    form_->RefreshStatus();
    return;
  }
  if (ctrl && (e->key() == Qt::Key_Left || e->key() == Qt::Key_Right)) {
    // Word moves by the equation word-break rules within the line.
    QTextCursor c = textCursor();
    const QString t = c.block().text();
    const int at = c.positionInBlock();
    const bool left = e->key() == Qt::Key_Left;
    // At the edge of a line there is no word left to move to, so the key falls through to Qt,
    // which carries the caret over to the neighbouring line.
    if ((left && at > 0) || (!left && at < t.size())) {
      const std::u16string u = t.toStdU16String();
      const int to = EquationWordBreak(std::u16string_view(u), at, left ? 4 : 5, true);
      // The position from the word-break rule counts from the start of the line, so the block's
      // start is added. With Shift the anchor stays and the move extends the selection.
      c.setPosition(c.block().position() + to, shift ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
      setTextCursor(c);
      form_->SyncSelectionFrom(this);
      return;
    }
  }
  // EditorKeyDown has to run with the selection as it was before the key acts, so the order is
  // sync, report, then let Qt carry the key out. The last sync picks up caret moves that change no
  // text and so never reach DocumentChanged.
  form_->SyncSelectionFrom(this);
  form_->EditorKeyDown(this, VirtualKey(e), ctrl);
  QPlainTextEdit::keyPressEvent(e);
  form_->SyncSelectionFrom(this);
}

void EquationsEditor::keyReleaseEvent(QKeyEvent* e) {
  QPlainTextEdit::keyReleaseEvent(e);
  // A held key sends a stream of releases; only the real one at the end is reported.
  if (e->isAutoRepeat()) return;
  form_->SyncSelectionFrom(this);
  const bool paren = e->text() == "(" || e->text() == ")" || e->key() == Qt::Key_ParenLeft ||
                     e->key() == Qt::Key_ParenRight;
  form_->EditorKeyUp(this, VirtualKey(e), paren);
}

void EquationsEditor::mouseDoubleClickEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) {
    QPlainTextEdit::mouseDoubleClickEvent(e);
    return;
  }
  QTextCursor c = cursorForPosition(e->position().toPoint());
  int line = 0, column = 0;
  int at = c.positionInBlock();
  // With the character under the pointer, a double click on the right half of a word's last letter
  // still selects that word; the nearest gap would already lie behind it. The column counts from
  // one and WordAt takes an index from zero.
  if (CharacterAt(e->position().toPoint(), line, column)) at = column - 1;
  const QTextBlock b = c.block();
  const std::u16string u = b.text().toStdU16String();
  const auto w = WordAt(std::u16string_view(u), at);
  // The first call drops the anchor at the start of the word and the second drags the caret to its
  // end, so the caret ends up behind the word.
  c.setPosition(b.position() + w.first);
  c.setPosition(b.position() + w.second, QTextCursor::KeepAnchor);
  setTextCursor(c);
  form_->SyncSelectionFrom(this);
}

void EquationsEditor::mousePressEvent(QMouseEvent* e) {
  // Qt places the caret first, so the model has the new position before a link is followed. Clicks
  // with a modifier key held stop after that, which lets Shift extend a selection across a link
  // without opening it.
  QPlainTextEdit::mousePressEvent(e);
  form_->SyncSelectionFrom(this);
  if (e->button() != Qt::LeftButton || e->modifiers() != Qt::NoModifier) return;
  int line = 0, column = 0;
  if (!CharacterAt(e->position().toPoint(), line, column)) return;
  const EquationsText& t = form_->Model().Text();
  // ByteOfUtf16InLine answers an offset in the whole text while LinkAt works within the line, so
  // the line's start is taken off. In a line starting at byte 120, column 4 behind a two-byte
  // letter and two plain ones is byte 124, and the offset is 4.
  const int byteInLine = t.ByteOfUtf16InLine(line - 1, column - 1) - t.LineIndex(line - 1);
  const std::string_view lineText = t.LineText(line - 1);
  const auto link = LinkAt(lineText, byteInLine);
  if (link.first < 0) return;
  const std::string s(lineText.substr(static_cast<size_t>(link.first), static_cast<size_t>(link.second - link.first)));
  form_->RunLink(QString::fromStdString(s));
}

void EquationsEditor::mouseMoveEvent(QMouseEvent* e) {
  QPlainTextEdit::mouseMoveEvent(e);
  form_->EditorMouseMoved(this, e->position().toPoint());
}

void EquationsEditor::wheelEvent(QWheelEvent* e) {
  // The wheel scrolls whatever keys are held (no zoom, no sideways scroll);
  // with Shift alone or the left button held it also extends the selection
  // to the character that comes under the pointer.
  const bool extend = e->modifiers() == Qt::ShiftModifier || e->buttons() == Qt::LeftButton;
  QWheelEvent plain(e->position(), e->globalPosition(), e->pixelDelta(), e->angleDelta(), e->buttons(),
                    Qt::NoModifier, e->phase(), e->inverted());
  QPlainTextEdit::wheelEvent(&plain);
  // Qt accepted or ignored the copy, not the event that was delivered, so the answer is carried
  // back; the caller decides by it whether a parent widget gets the wheel too.
  e->setAccepted(plain.isAccepted());
  if (!extend) return;
  QTextCursor c = textCursor();
  // The lower end of the selection stays fixed, whichever end the caret was on. With 40 to 60
  // selected, a pointer over 85 gives 40 to 85 and one over 50 shrinks it to 40 to 50; one over 30
  // changes nothing.
  const int start = std::min(c.anchor(), c.position());
  const int at = cursorForPosition(e->position().toPoint()).position();
  if (at < start) return;
  c.setPosition(start);
  c.setPosition(at, QTextCursor::KeepAnchor);
  setTextCursor(c);
  form_->SyncSelectionFrom(this);
}

void EquationsEditor::contextMenuEvent(QContextMenuEvent* e) {
  QMenu* m = form_->PreparePopup(this, e->pos());
  // Shows the menu and returns at once, so the chosen command runs later from the event loop. The
  // menu is the form's and is used again for the next click.
  m->popup(e->globalPos());
}

void EquationsEditor::focusInEvent(QFocusEvent* e) {
  QPlainTextEdit::focusInEvent(e);
  form_->EditorFocused(this);
}

void EquationsEditor::resizeEvent(QResizeEvent* e) {
  QPlainTextEdit::resizeEvent(e);
  // A new width wraps the lines at other places, which moves the continuation marks. Margin may
  // answer null, and then there is nothing to repaint.
  if (ContinuationMargin* m = form_->Margin(tag_)) m->update();
}

// ================================================================= margin

ContinuationMargin::ContinuationMargin(TEquationForm* form, EquationsEditor* editor)
    : QWidget(form), form_(form), editor_(editor) {
  setFixedWidth(10);
  // The editor sends this signal when it scrolls as well as when it repaints, which keeps the
  // marks level with the text although the margin is a separate widget.
  connect(editor, &QPlainTextEdit::updateRequest, this, [this](const QRect&, int) { update(); });
}

// Collects the tops of the continuation rows in viewport coordinates. It walks from the first
// visible block and stops at the first one below the viewport, so the cost depends on the window's
// height and not on the length of the text. Without word wrap, or with the marks switched off, the
// list is empty.
std::vector<int> ContinuationMargin::MarkedRows() const {
  std::vector<int> ys;
  const FormatInfoRec& f = FormatInfo();
  if (!f.WordWrap || !f.ShowLineBreaks) return ys;
  QTextBlock b = editor_->firstVisibleBlock();
  const QPointF offset = editor_->contentOffset();
  const int bottom = editor_->viewport()->height();
  while (b.isValid()) {
    const QRectF geo = editor_->blockBoundingGeometry(b).translated(offset);
    if (geo.top() > bottom) break;
    QTextLayout* layout = b.layout();
    if (layout && b.isVisible()) {
      // Row 0 begins the line and gets no mark. A block with its top at 30 and three rows 16
      // pixels high yields 46 and 62.
      for (int i = 1; i < layout->lineCount(); ++i) {
        const QTextLine tl = layout->lineAt(i);
        // A display line that continues the paragraph, with text of its own.
        if (tl.textStart() < b.length() - 1 && tl.textLength() > 0) {
          // Rows at or above the top edge are dropped, so a half-scrolled row leaves no cut-off
          // mark.
          const int y = static_cast<int>(geo.top() + tl.y());
          if (y > 0) ys.push_back(y);
        }
      }
    }
    b = b.next();
  }
  return ys;
}

void ContinuationMargin::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // Protected equations tint the margin (0xD9F4FF in blue-green-red order).
  p.fillRect(rect(), editor_->isReadOnly() ? Rgb(SwapRedBlue(0xD9F4FF)) : QColor(Qt::white));
  const std::vector<int> rows = MarkedRows();
  if (rows.empty()) return;
  p.setPen(QColor(0x80, 0x80, 0x80));
  QFont f = editor_->font();
  p.setFont(f);
  const QFontMetrics fm(f);
  // The margin is a sibling of the editor: map through the screen.
  const int top = mapFromGlobal(editor_->viewport()->mapToGlobal(QPoint(0, 0))).y();
  // drawText takes the baseline and not the top of the row, so the font's ascent is added to put
  // the ellipsis level with the editor's text.
  for (int y : rows) p.drawText(1, top + y + fm.ascent(), QString(QChar(0x2026)));
}

// ============================================================ highlighter

EquationsHighlighter::EquationsHighlighter(QTextDocument* doc, const EquationsText& text)
    : QSyntaxHighlighter(doc), text_(text) {}

// Paints one line in layers whose order matters: comment colours replace the format of their whole
// range, then links, highlights and bold marks each read the format already there and add to it.
// Moving the comment colours to the end would wipe out the other layers.
void EquationsHighlighter::highlightBlock(const QString& blockText) {
  const int line = currentBlock().blockNumber();
  // The document can hold a block for which the model text has no line; it is left plain.
  if (line < 0 || line >= text_.LineCount()) return;
  const int s = text_.LineIndex(line);
  const int e = s + static_cast<int>(text_.LineText(line).size());
  // Turns a byte offset in the text into a column of this block and cuts it to the line. For a
  // plain line of bytes 100 to 120, a comment run from 90 to 110 becomes columns 0 to 10, so runs
  // over several lines are painted piece by piece.
  auto col = [&](int pos) { return std::clamp(text_.Utf16ColumnOf(std::clamp(pos, s, e)), 0, static_cast<int>(blockText.size())); };
  const FormatInfoRec& f = FormatInfo();
  // Comment colouring of the compile (sorted, disjoint runs: only those of
  // this line are visited).
  const auto& runs = text_.Colouring();
  for (auto it = std::lower_bound(runs.begin(), runs.end(), s,
                                  [](const TextColourRun& r, int p) { return r.End <= p; });
       it != runs.end() && it->Start <= e; ++it) {
    const TextColourRun& r = *it;
    QTextCharFormat fmt;
    if (r.Code == 8) {
      fmt.setForeground(QColor(0x00, 0x80, 0x80));  // teal
    } else if (r.Code == 9) {
      fmt.setForeground(QColor(0xC0, 0xC0, 0xC0));  // silver
    } else {
      // Code 1 uses the second comment colour and style of the settings, and the remaining codes
      // use the first.
      const size_t t = r.Code == 1 ? 1 : 0;
      fmt.setForeground(Rgb(ColorRGBByIndex(f.CommentColorNo[t])));
      switch (f.CommentStyleNo[t]) {
        case 1: fmt.setFontItalic(true); break;
        case 2: fmt.setFontWeight(QFont::Bold); break;
        case 3: fmt.setFontUnderline(true); break;
        default: break;
      }
    }
    const int a = col(r.Start), b = col(r.End);
    if (b > a) setFormat(a, b - a, fmt);
  }
  // Links, underlined in the colour they have.
  for (const auto& l : LinksIn(text_.LineText(line))) {
    const int a = col(s + l.first), b = col(s + l.second);
    // Characters inside one link can differ in colour, so each gets its own format back with the
    // underline added; one format for the whole range would flatten them.
    for (int k = a; k < b; ++k) {
      QTextCharFormat fmt = format(k);
      fmt.setFontUnderline(true);
      setFormat(k, 1, fmt);
    }
  }
  // Highlights: background only.
  const auto& highlights = text_.HighlightList();
  for (auto it = std::lower_bound(highlights.begin(), highlights.end(), s,
                                  [](const TextHighlight& h, int p) { return h.End <= p; });
       it != highlights.end() && it->Start <= e; ++it) {
    const TextHighlight& h = *it;
    const int a = col(h.Start), b = col(h.End);
    for (int k = a; k < b; ++k) {
      QTextCharFormat fmt = format(k);
      fmt.setBackground(Rgb(h.Rgb));
      setFormat(k, 1, fmt);
    }
  }
  // Bold unbalanced parentheses.
  const auto& bold = text_.BoldMarks();
  for (auto it = std::lower_bound(bold.begin(), bold.end(), s); it != bold.end() && *it < e; ++it) {
    const int a = col(*it);
    QTextCharFormat fmt = format(a);
    fmt.setFontWeight(QFont::Bold);
    setFormat(a, 1, fmt);
  }
}

// ================================================================== form

TEquationForm::TEquationForm(QWidget* parent) : TGForm(parent) {
  Tag = 1;
  setWindowTitle("Equations");
  // From here on the model may call back, and those methods use the editors and the highlighter.
  // Nothing in between may change the model's text until they exist.
  model_.Text().SetListener(this);
  searchTarget_ = MakeEquationsSearchTarget(this);

  editor_ = new EquationsEditor(this, 1);
  editor2_ = new EquationsEditor(this, 2);
  focused_ = editor_;
  QTextDocument* doc = editor_->document();
  // The model keeps the undo list. A second one in the document would record the same edits and
  // could move the document away from the model.
  doc->setUndoRedoEnabled(false);
  // One document under both panes makes an edit in one appear in the other, while each pane keeps
  // its own caret, selection and scroll position.
  editor2_->setDocument(doc);
  // The model hears every change before the highlighter paints it.
  connect(doc, &QTextDocument::contentsChange, this, &TEquationForm::DocumentChanged);
  // The highlighter connects to the document's change signal in its constructor, and slots run in
  // the order they were connected. Created before the connection above, it would colour new text
  // from the model's old marks.
  highlighter_ = new EquationsHighlighter(doc, model_.Text());

  // The status bar's Line and Char follow the caret as it moves (typing,
  // keys, clicks) as well as the mouse pointer over the text.
  for (EquationsEditor* ed : {editor_, editor2_})
    connect(ed, &QPlainTextEdit::cursorPositionChanged, this, [this, ed] {
      const QTextCursor c = ed->textCursor();
      pointerLine_ = c.blockNumber() + 1;
      pointerColumn_ = c.positionInBlock() + 1;
      RefreshStatus();
    });

  margin1_ = new ContinuationMargin(this, editor_);
  margin2_ = new ContinuationMargin(this, editor2_);
  auto pane = [this](ContinuationMargin* m, EquationsEditor* ed) {
    auto* w = new QWidget(this);
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, Qt::white);
    w->setPalette(p);
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    h->addWidget(m);
    h->addWidget(ed, 1);
    return w;
  };
  splitter_ = new EquationsSplitter(Qt::Vertical, this);
  // The strip has to be the splitter's first widget and the main editor the second: SplitOpen,
  // SetSplitHeight and the handle all take size 0 as the strip's height.
  splitter_->addWidget(pane(margin2_, editor2_));
  splitter_->addWidget(pane(margin1_, editor_));
  splitter_->setCollapsible(0, true);
  splitter_->setCollapsible(1, false);
  splitter_->setHandleWidth(8);
  splitter_->setSizes({0, 400});
  // The handle's colour depends on whether the strip is open, so a drag has to repaint it as well
  // as the strip.
  connect(splitter_, &QSplitter::splitterMoved, this, [this](int, int) {
    editor2_->viewport()->update();
    splitter_->handle(1)->update();
  });

  // The panels must exist before the first RefreshStatus, which a caret move in either pane also
  // triggers.
  BuildStatusBar();
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(0);
  v->addWidget(splitter_, 1);
  v->addWidget(statusBar_);
  BuildPopup();

  // The colour dialog with the program's custom colours; answers whether the
  // user confirmed and leaves the dialog's colour in rgb either way.
  auto askColour = [this](uint32_t& rgb, const QPoint* at) {
    for (int i = 0; i < 16; ++i)
      QColorDialog::setCustomColor(i, Rgb(SwapRedBlue(kCustomColours[static_cast<size_t>(i)])));
    QColorDialog dlg(Rgb(rgb), this);
    dlg.setWindowTitle("Highlight colour");
    if (at != nullptr) dlg.move(*at);
    const bool ok = dlg.exec() == QDialog::Accepted;
    const QColor c = dlg.currentColor();
    rgb = static_cast<uint32_t>((c.red() << 16) | (c.green() << 8) | c.blue());
    return ok;
  };
  pickColour = [askColour](uint32_t initial) {
    askColour(initial, nullptr);  // the colour counts also when cancelled
    return initial;
  };
  // The colour changes even when the answer is false, so the model has to go by the answer before
  // it uses the colour.
  confirmColour = [this, askColour](uint32_t& rgb) {
    const QPoint at = window()->frameGeometry().topLeft() + QPoint(150, 60);
    return askColour(rgb, &at);
  };
  openFileExternally = [](const QString& path) { ShowInViewer(path.toStdString()); };

  SetFontInfo();
  RefreshStatus();
  // The status bar shows the document's settings (units, warnings, unit
  // checking, complex mode): a compile (its directives), a new or an opened
  // document changes them.
  auto* settings = new ModelSignals(SolutionEvents(), this);
  connect(settings, &ModelSignals::changed, this, [this] { RefreshStatus(); });
  // Wide enough for the whole status bar.
  resize(std::max(620, statusBar_->sizeHint().width() + 8), 420);
}

// The listener goes first, so the model cannot call into a form that is being taken down. The
// process-wide entries are cleared only where they still name this form; a newer equations window
// that has replaced it keeps its own.
TEquationForm::~TEquationForm() {
  model_.Text().SetListener(nullptr);
  if (SearchTargetFor(kSlotEquations) == searchTarget_.get()) InstallSearchTarget(kSlotEquations, nullptr);
  if (&EquationsWindow() == this) InstallEquationsWindowService(nullptr);
  if (WindowTable()[0] == this) WindowTable()[0] = nullptr;
}

namespace {

// The popup's dialogs: the units list at the mouse pointer and a variable's
// Format and Units dialog.
class QtEquationsDialogs final : public EquationsDialogs {
 public:
  std::optional<std::string> PickUnits() override {
    return PickUnitsAt(QCursor::pos(), QApplication::activeWindow());
  }
  bool FormatVariable(const VariableFormatRequest& request) override {
    // Whatever the user does in the dialog, the request counts as handled.
    OpenVariableFormat(request, QApplication::activeWindow());
    return true;
  }
};

}  // namespace

// Makes this form the one the engine talks to. The dialogs object is static because it stays
// installed after the form is gone, whereas the destructor withdraws the window service and the
// search target.
void TEquationForm::InstallInEngine() {
  // One for the process, as the engine's other services: it holds no state.
  static QtEquationsDialogs dialogs;
  InstallEquationsDialogs(&dialogs);
  model_.InstallAsEditor();
  InstallEquationsWindowService(this);
  InstallSearchTarget(kSlotEquations, searchTarget_.get());
}

// The pane that commands act on: the one focused last, unless that is the strip and it has been
// closed since. Then the main editor takes over, so commands don't work on a selection nobody can
// see.
EquationsEditor* TEquationForm::TheEditor() const {
  if (focused_ == editor2_ && SplitOpen()) return editor2_;
  return editor_;
}

QTextDocument* TEquationForm::Document() const { return editor_->document(); }

// The index runs from 0 to 8 and is not checked.
QString TEquationForm::PanelText(int i) const { return panels_[static_cast<size_t>(i)]->text(); }

void TEquationForm::showEvent(QShowEvent* e) {
  TGForm::showEvent(e);
  model_.Activated();
}

// Goes by line, because UTF-8 and UTF-16 lengths drift apart with each letter outside ASCII. In a
// text whose first line is é=1 and second x=2, byte 5 is the x: é takes two bytes but one
// position, so the answer is 4. This relies on the document's blocks matching the model's lines
// one to one.
int TEquationForm::DocPosition(int bytePos) const {
  const EquationsText& t = model_.Text();
  const QTextBlock b = Document()->findBlockByNumber(t.LineFromChar(bytePos));
  return (b.isValid() ? b.position() : 0) + t.Utf16ColumnOf(bytePos);
}

// The way back from DocPosition; a position behind the last block becomes the end of the text.
int TEquationForm::BytePosition(int docPos) const {
  const QTextBlock b = Document()->findBlock(docPos);
  if (!b.isValid()) return model_.Text().Length();
  return model_.Text().ByteOfUtf16InLine(b.blockNumber(), docPos - b.position());
}

// Carries a change of the document into the model. Qt reports it after the fact, so the document
// holds the new text while the model still holds the old, and the two are compared to find what to
// replace. Changes the form makes itself are skipped through syncing_.
void TEquationForm::DocumentChanged(int pos, int removed, int added) {
  if (syncing_) return;
  QTextDocument* doc = Document();
  EquationsText& t = model_.Text();
  const QTextBlock b = doc->findBlock(pos);
  if (!b.isValid()) return;
  // Everything before pos is the same in both texts, so the start can be looked up in the old one.
  // The removed length is in UTF-16 units and has to be walked through the model's text, as the
  // document no longer has those characters.
  const int start = t.ByteOfUtf16InLine(b.blockNumber(), pos - b.position());
  const int end = t.AdvanceUtf16(start, removed);
  // characterCount includes the closing paragraph mark, and the added count can include it too; a
  // cursor must not be set behind the last real position.
  const int docEnd = doc->characterCount() - 1;
  QTextCursor c(doc);
  c.setPosition(std::min(pos, docEnd));
  c.setPosition(std::min(pos + added, docEnd), QTextCursor::KeepAnchor);
  const std::string now = ToUtf8(c.selectedText());
  const std::string_view was = std::string_view(t.Str()).substr(static_cast<size_t>(start),
                                                                 static_cast<size_t>(end - start));
  // Only what really differs goes to the model (format-only notices change
  // nothing), so highlights on the rest stay in place.
  size_t p = 0;
  while (p < was.size() && p < now.size() && was[p] == now[p]) ++p;
  // Here p counts the equal bytes at the front and q those at the back, with q kept from
  // overlapping p. From abcd to abXd, p is 2 and q is 1, so one byte is replaced by X. From aa to
  // aaa, p is 2, q is 0 and a single a is inserted.
  size_t q = 0;
  while (q < was.size() - p && q < now.size() - p && was[was.size() - 1 - q] == now[now.size() - 1 - q]) ++q;
  // Bytes of the form 10xxxxxx lie inside a UTF-8 character, and the loops below step back until
  // no character is split. é is C3 A9 and è is C3 A8: they share the first byte, so p falls from 1
  // to 0 and both bytes are replaced.
  auto cont = [](char ch) { return (static_cast<unsigned char>(ch) & 0xC0) == 0x80; };
  while (p > 0 && p < was.size() && cont(was[p])) --p;
  while (p > 0 && p < now.size() && cont(now[p])) --p;
  while (q > 0 && (cont(was[was.size() - q]) || cont(now[now.size() - q]))) --q;
  if (p == was.size() && p == now.size()) return;
  const std::string mid = now.substr(p, now.size() - p - q);
  // Answers how many bytes of the insertion the model took, which can be fewer than offered.
  const int in = t.Replace(start + static_cast<int>(p), static_cast<int>(was.size() - p - q), mid);
  if (in < static_cast<int>(mid.size())) {
    // The text limit cut the insertion: the document gives the rest back.
    const QString kept = QString::fromUtf8(now.substr(0, p + static_cast<size_t>(in)));
    // Both prefixes are measured in UTF-16 units, since the cut is made in the document: what lies
    // between their lengths is the part the model refused. The removal runs under syncing_, or it
    // would come back here as a new edit.
    const QString all = QString::fromUtf8(now.substr(0, p + mid.size()));
    syncing_ = true;
    QTextCursor cut(doc);
    cut.setPosition(pos + static_cast<int>(kept.size()));
    cut.setPosition(pos + static_cast<int>(all.size()), QTextCursor::KeepAnchor);
    cut.removeSelectedText();
    syncing_ = false;
  }
  // With the option set, what the user types shows in the comment colour
  // until the next compile colours the text.
  if (FormatInfo().HiliteComments && in > 0) t.SetComment(start + static_cast<int>(p), start + static_cast<int>(p) + in, 0);
  // The model gets the new caret before it is told of the change, so whatever it does then starts
  // from the right selection.
  SyncSelectionFrom(TheEditor());
  model_.UserChangedText();
  UpdateMargins();
  emit edited();
}

void TEquationForm::SyncSelectionFrom(EquationsEditor* ed) {
  // While the form is writing to the document, the two texts may differ and a converted position
  // could point to the wrong place.
  if (syncing_ || ed == nullptr) return;
  const QTextCursor c = ed->textCursor();
  // Anchor and caret are passed in that order and not sorted, so a selection dragged backwards is
  // handed over as such.
  model_.Text().SetSelectionQuiet(BytePosition(c.anchor()), BytePosition(c.position()));
}

void TEquationForm::ApplyModelSelection(EquationsEditor* ed) {
  const EquationsText& t = model_.Text();
  QTextCursor c(Document());
  c.setPosition(DocPosition(t.SelStart()));
  c.setPosition(DocPosition(t.SelEnd()), QTextCursor::KeepAnchor);
  syncing_ = true;
  ed->setTextCursor(c);
  syncing_ = false;
  // This may scroll the pane, so a caller that wants a certain first line has to scroll after this
  // method, as TextReset does.
  ed->ensureCursorVisible();
}

void TEquationForm::TextReset() {
  EquationsEditor* ed = TheEditor();
  // setPlainText throws away the caret and the scroll position. The first line is therefore
  // remembered here, the selection is restored from the model, and the scrolling comes last
  // because restoring the selection can move the view.
  const int first = ed->FirstVisibleLine();
  syncing_ = true;
  Document()->setPlainText(QString::fromStdString(model_.Text().Str()));
  syncing_ = false;
  ApplyModelSelection(ed);
  ed->ScrollToLine(first);
  UpdateMargins();
}

// Repeats an edit of the model in the document. Both ends are converted through the model's text,
// so this must run while that text still matches the document, before the edit is applied there;
// afterwards pos + removed would point into other text.
void TEquationForm::TextEditing(int pos, int removed, std::string_view inserted) {
  const int a = DocPosition(pos);
  const int b = DocPosition(pos + removed);
  syncing_ = true;
  QTextCursor c(Document());
  c.setPosition(a);
  c.setPosition(b, QTextCursor::KeepAnchor);
  c.insertText(QString::fromUtf8(inserted.data(), static_cast<qsizetype>(inserted.size())));
  syncing_ = false;
}

// Repaints the edited lines once the model has its new text; the insertion in TextEditing had them
// painted while the model could still hold the old marks.
void TEquationForm::TextEdited(int pos, int length) { MarksChanged(pos, pos + length); }

void TEquationForm::MarksChanged(int start, int end) {
  syncing_ = true;
  // A negative end asks for the whole text to be repainted. Otherwise the lines of both start and
  // end are included.
  if (end < 0) {
    highlighter_->rehighlight();
  } else {
    // Only the lines of the range are painted again.
    const EquationsText& t = model_.Text();
    QTextBlock b = Document()->findBlockByNumber(t.LineFromChar(start));
    const int last = t.LineFromChar(end);
    while (b.isValid() && b.blockNumber() <= last) {
      highlighter_->rehighlightBlock(b);
      b = b.next();
    }
  }
  syncing_ = false;
  UpdateMargins();
}

void TEquationForm::SelectionSet() { ApplyModelSelection(TheEditor()); }

void TEquationForm::UpdateMargins() {
  margin1_->update();
  margin2_->update();
}

// ---------------------------------------------------------------- commands

void TEquationForm::Undo() {
  EquationsEditor* ed = TheEditor();
  SyncSelectionFrom(ed);
  if (!model_.CanUndo()) return;
  // Scrolling to the line that Undo answers comes last, since the selection set during the undo
  // can bring the caret into view and shift the pane.
  if (auto first = model_.Undo(ed->FirstVisibleLine())) ed->ScrollToLine(*first);
}

void TEquationForm::Redo() {
  EquationsEditor* ed = TheEditor();
  SyncSelectionFrom(ed);
  if (auto first = model_.Redo()) ed->ScrollToLine(*first);
}

void TEquationForm::Cut() {
  SyncSelectionFrom(TheEditor());
  model_.Cut(TheEditor()->FirstVisibleLine());
}

void TEquationForm::Copy() {
  SyncSelectionFrom(TheEditor());
  model_.Copy(TheEditor()->FirstVisibleLine());
}

void TEquationForm::Paste(bool fromPopup) {
  SyncSelectionFrom(TheEditor());
  model_.Paste(TheEditor()->FirstVisibleLine(), fromPopup);
}

void TEquationForm::Delete() {
  SyncSelectionFrom(TheEditor());
  model_.Delete(TheEditor()->FirstVisibleLine());
}

void TEquationForm::CommentBraces() {
  SyncSelectionFrom(TheEditor());
  model_.CommentBraces();
}

void TEquationForm::CommentQuotes() {
  SyncSelectionFrom(TheEditor());
  model_.CommentQuotes();
}

void TEquationForm::Highlight() {
  SyncSelectionFrom(TheEditor());
  // pickColour yields a colour even if the dialog is cancelled, whereas confirmColour, used by
  // HighlightButton, also reports whether the user agreed.
  model_.Highlight(pickColour);
}

void TEquationForm::DoHilite() {
  SyncSelectionFrom(TheEditor());
  model_.ApplyHighlightColour();
}

void TEquationForm::HighlightButton() {
  SyncSelectionFrom(TheEditor());
  model_.HighlightButton(confirmColour);
}

bool TEquationForm::SelectionHighlighted() {
  SyncSelectionFrom(TheEditor());
  return model_.SelectionHighlighted();
}

void TEquationForm::UnitsList() {
  SyncSelectionFrom(TheEditor());
  model_.UnitsList();
}

void TEquationForm::VariableInfo() {
  SyncSelectionFrom(TheEditor());
  model_.VariableInfo();
}

void TEquationForm::SetReadOnly(bool on) {
  model_.Text().SetReadOnly(on);
  MakeReadOnly();
}

// Applies font, wrapping and tab stops from the settings, and can be called again after a change
// of settings, as a click on the status bar does. Font and tab stops sit in the shared document;
// wrap mode and scroll bar belong to each pane and are set twice.
void TEquationForm::SetFontInfo() {
  const FormatInfoRec& f = FormatInfo();
  const QFont font = EquationsFont();
  QTextDocument* doc = Document();
  doc->setDefaultFont(font);
  for (EquationsEditor* ed : {editor_, editor2_}) {
    ed->setFont(font);
    ed->setLineWrapMode(f.WordWrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    ed->setHorizontalScrollBarPolicy(f.WordWrap ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
  }
  const int dpi = logicalDpiX() > 0 ? logicalDpiX() : 96;
  // The stops come in points and Qt wants pixels: 36 points at 96 dots per inch are 48 pixels. If
  // ts.apply is not set, the document keeps the tab stops it had.
  const TabStops ts = ComputeTabStops(f.TabWidth, dpi);
  if (ts.apply) {
    QTextOption opt = doc->defaultTextOption();
    QList<QTextOption::Tab> tabs;
    for (int k = 0; k < 15; ++k)
      tabs.append(QTextOption::Tab(ts.points[static_cast<size_t>(k)] * dpi / 72.0, QTextOption::LeftTab));
    opt.setTabs(tabs);
    doc->setDefaultTextOption(opt);
    // The wrap mode lives in the same option: apply it again.
    for (EquationsEditor* ed : {editor_, editor2_})
      ed->setLineWrapMode(f.WordWrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
  }
  UpdateMargins();
}

void TEquationForm::SetSplitHeight(int height) {
  // At least 20 pixels are left for the main editor. With a splitter 400 high, a height of 150
  // gives 150 and 250; a height of 390 gives 390 and 20, which QSplitter then scales to the real
  // space. A height of 0 closes the strip.
  const int total = std::max(splitter_->height(), height + 20);
  splitter_->setSizes({height, total - height});
  splitter_->handle(1)->update();
}

bool TEquationForm::SplitOpen() const {
  const QList<int> s = splitter_->sizes();
  return !s.isEmpty() && s[0] >= 2;
}

// -------------------------------------------------------------- status bar

void TEquationForm::BuildStatusBar() {
  statusBar_ = new QStatusBar(this);
  statusBar_->setSizeGripEnabled(false);
  QFont small = font();
  small.setPixelSize(11);
  statusBar_->setFont(small);
  auto* strip = new QWidget(statusBar_);
  const double scale = (logicalDpiX() > 0 ? logicalDpiX() : 96) / 96.0;
  int lo = 1;
  for (size_t i = 0; i < 9; ++i) {
    // Adding 0.5 before the cut rounds to the nearest pixel: a width of 50 at 120 dots per inch is
    // 62.5 and becomes 63. ClickStatusBar repeats this sum to find the panel, so the two must be
    // changed together.
    int w = static_cast<int>(kStatusPanelWidths96[i] * scale + 0.5);
    // The last panel is as wide as its longest text (clicks beyond panel 7
    // all fall on it).
    if (i == 8) w = std::max(w, QFontMetrics(small).horizontalAdvance(" Complex: On (j) ") + 8);
    auto* l = new TextLabel(strip);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    l->setGeometry(lo, 1, w, 18);
    panels_[i] = l;
    lo += w + 1;
  }
  strip->setMinimumSize(lo + 2, 20);
  statusBar_->addWidget(strip, 1);
  // Clicks on the strip are measured from its left edge.
  struct Filter : QObject {
    TEquationForm* form;
    // The form is the parent, so the filter is deleted with it and its pointer does not outlive
    // the form.
    explicit Filter(TEquationForm* f) : QObject(f), form(f) {}
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::MouseButtonPress) {
        form->ClickStatusBar(static_cast<QMouseEvent*>(e)->position().toPoint().x());
        return true;
      }
      return false;
    }
  };
  strip->installEventFilter(new Filter(this));
  // The labels let clicks through to the strip below. Otherwise they would get the press
  // themselves, the filter would not see it and x would count from the label's edge.
  for (QLabel* l : panels_) l->setAttribute(Qt::WA_TransparentForMouseEvents);
  if (DistributableMode) statusBar_->hide();
}

void TEquationForm::RefreshStatus() {
  panelTexts_ = StatusTexts(model_.Status(pointerLine_, pointerColumn_, overwrite, -1), panelTexts_);
  for (size_t i = 0; i < 9; ++i) panels_[i]->setText(QString::fromStdString(panelTexts_[i]));
}

void TEquationForm::ClickStatusBar(int x) {
  std::array<int, 9> widths{};
  const double scale = (logicalDpiX() > 0 ? logicalDpiX() : 96) / 96.0;
  for (size_t i = 0; i < 9; ++i) widths[i] = static_cast<int>(kStatusPanelWidths96[i] * scale + 0.5);
  const int panel = StatusPanelAt(x, widths);
  // Remembered before the click is handled, so that switching the wrap mode can give the keyboard
  // back to the pane the user was typing in.
  QWidget* hadFocus = QApplication::focusWidget();
  switch (model_.ClickStatusPanel(panel)) {
    case EquationsWindowModel::StatusAction::WrapChanged:
      SetFontInfo();
      if (hadFocus) hadFocus->setFocus();
      break;
    // The model only names the action; the overwrite flag is kept here and is passed to both
    // panes, as for the Insert key.
    case EquationsWindowModel::StatusAction::ToggleOverwrite:
      overwrite = !overwrite;
      editor_->setOverwriteMode(overwrite);
      editor2_->setOverwriteMode(overwrite);
      break;
    default: break;
  }
  RefreshStatus();
}

// ------------------------------------------------------------ keys, mouse

void TEquationForm::EditorKeyDown(EquationsEditor* ed, int key, bool ctrl) {
  model_.KeyDown(key, ctrl, ed->FirstVisibleLine());
}

void TEquationForm::EditorKeyUp(EquationsEditor*, int key, bool parenthesis) {
  model_.KeyUp(key, parenthesis);
  // Caps Lock and Insert move no caret, so the caret's signal would not refresh the panels for
  // them.
  if (key == kKeyCapital || key == kKeyInsert) RefreshStatus();
}

void TEquationForm::EditorMouseMoved(EquationsEditor* ed, const QPoint& p) {
  // If no character is found, line stays 0: the status bar keeps the last known place, and neither
  // a link nor a hint is looked for.
  int line = 0, column = 0;
  if (ed->CharacterAt(p, line, column)) {
    pointerLine_ = line;
    pointerColumn_ = column;
  }
  RefreshStatus();
  // A link shows the pointing hand.
  bool overLink = false;
  if (line > 0) {
    const EquationsText& t = model_.Text();
    const int byte = t.ByteOfUtf16InLine(line - 1, column - 1) - t.LineIndex(line - 1);
    overLink = LinkAt(t.LineText(line - 1), byte).first >= 0;
  }
  ed->viewport()->setCursor(overLink ? Qt::PointingHandCursor : Qt::IBeamCursor);
  // The variable hint over a selected name.
  SyncSelectionFrom(ed);
  const EquationsText& t = model_.Text();
  QString hint;
  if (t.SelMax() > t.SelMin() && line > 0) {
    const int at = t.ByteOfUtf16InLine(line - 1, column - 1);
    // The hint shows only while the pointer is on the selected text; the end of the selection is
    // exclusive, so the character just behind it gives none.
    if (at >= t.SelMin() && at < t.SelMax()) hint = QString::fromStdString(model_.VariableHint());
  }
  // Mouse moves arrive in quick succession, so the tooltip is touched only when its text changes.
  if (hint != lastHint_) {
    lastHint_ = hint;
    if (hint.isEmpty()) QToolTip::hideText();
    else ShowTextToolTip(ed->viewport()->mapToGlobal(p), hint, ed->viewport());
  }
}

// ------------------------------------------------------------------- popup

void TEquationForm::BuildPopup() {
  // The numbers given to the items are their places in the menu, separators included. PreparePopup
  // addresses them by number and takes everything from 15 on as bookmarks, so a new fixed item
  // means changing both methods.
  popup_ = new QMenu(this);
  auto item = [this](int i, const char* caption, const QKeySequence& key, auto body) {
    auto fn = [caption, body] { RunCommand(caption, body); };
    QAction* a = popup_->addAction(caption);
    if (!key.isEmpty()) {
      a->setShortcut(key);
      a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
      // Adding the action to the form makes its shortcut work while the menu is closed, as long as
      // the focus is in the form or one of its children. Cut, Copy and Paste get no key here
      // because the editor handles theirs.
      addAction(a);
    }
    connect(a, &QAction::triggered, this, fn);
    items_[static_cast<size_t>(i)] = a;
  };
  auto separator = [this](int i) { items_[static_cast<size_t>(i)] = popup_->addSeparator(); };
  item(0, "Comment { }", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_BracketLeft), [this] { CommentBraces(); });
  item(1, "Comment \" \"", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Apostrophe), [this] { CommentQuotes(); });
  separator(2);
  item(3, "Highlight", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_H), [this] { Highlight(); });
  item(4, "Units List", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_U), [this] { UnitsList(); });
  separator(5);
  item(6, "Cut", QKeySequence(), [this] { Cut(); });
  item(7, "Copy", QKeySequence(), [this] { Copy(); });
  item(8, "Paste", QKeySequence(), [this] { Paste(true); });
  separator(9);
  item(10, "Variable Info", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V), [this] { VariableInfo(); });
  separator(11);
  item(12, "Print Selection", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P),
       [] { EqCommands().Run("PrintSelection"); });
  separator(13);
  item(14, "Protected", QKeySequence(), [this] { ProtectItClick(); });
  items_[14]->setCheckable(true);
}

QMenu* TEquationForm::PreparePopup(EquationsEditor* editor, const QPoint&) {
  // The menu's commands go through TheEditor, so the clicked pane is made the active one before
  // anything is read from it.
  focused_ = editor;
  SyncSelectionFrom(editor);
  EquationsText& t = model_.Text();
  // A selection loses its trailing line breaks.
  if (t.SelMax() > t.SelMin()) {
    const std::string sel = t.SelectedText();
    const size_t keep = WithoutTrailingBreaks(sel).size();
    // A selection of x=1 and a line break is 4 bytes long and shrinks to 3. This comes before the
    // menu state is asked for, so the captions and enabled items fit the trimmed selection.
    if (keep < sel.size()) t.Select(t.SelMin(), t.SelMin() + static_cast<int>(keep));
  }
  const auto st = model_.Popup(!Clipboard().GetText().empty());
  items_[0]->setText(QString::fromStdString(st.braceCaption));
  items_[1]->setText(QString::fromStdString(st.quoteCaption));
  items_[3]->setText(QString::fromStdString(st.highlightCaption));
  for (size_t i : {0u, 1u, 3u, 6u, 7u, 12u}) items_[i]->setEnabled(st.hasSelection);
  items_[8]->setEnabled(st.pasteEnabled);
  items_[4]->setEnabled(st.unitsEnabled);
  items_[14]->setChecked(st.protectedChecked);
  // Bookmarks after the fixed items, in the byte order of their captions.
  const QList<QAction*> all = popup_->actions();
  // Places 0 to 14 are the fixed items; the rest, with their separator, are left from the last
  // time the menu was shown. The list is a copy, so removing actions does not disturb the loop.
  for (qsizetype i = 15; i < all.size(); ++i) {
    popup_->removeAction(all[i]);
    all[i]->deleteLater();
  }
  if (!st.bookmarks.empty()) {
    popup_->addSeparator();
    for (const auto& [caption, line] : st.bookmarks) {
      QAction* a = popup_->addAction(QString::fromStdString(caption));
      a->setData(line);
      // The binding is copied under its own name because C++17 does not let a lambda capture a
      // structured binding directly.
      connect(a, &QAction::triggered, this, [this, editor, line = line] {
        // Looked up at the click and not when the menu is built, so a bookmark that has no
        // position by then does nothing.
        const auto pos = model_.BookmarkPosition(line);
        if (!pos) return;
        editor->ScrollToLine(line - 1);
        // Set before the selection, so that the SelectionSet call lands in the pane the menu was
        // opened on.
        focused_ = editor;
        model_.Text().Select(*pos, *pos);
      });
    }
  }
  return popup_;
}

// -------------------------------------------------------------------- links

void TEquationForm::RunLink(const QString& link) {
  LinkRequest r;
  // Nothing a command throws may reach the event loop.
  if (!RunCommand("link", [&] { r = model_.LinkClicked(link.toStdString()); }) && r.kind == LinkRequest::Kind::None)
    return;
  // The model only decides what kind of link it is, and the action is taken here: web links open
  // at once, a file is opened externally only after the user agrees, and a refused link gets
  // nothing but a message.
  switch (r.kind) {
    case LinkRequest::Kind::Web: OpenLink(QString::fromStdString(r.target)); break;
    case LinkRequest::Kind::OpenDocument: EqCommands().OpenDocument(r.path); break;
    case LinkRequest::Kind::OpenFile:
      if (Alert("Open the file\n" + r.path + "\nwith the program the desktop gives it?", 9, false) == 6)
        openFileExternally(QString::fromStdString(r.path));
      break;
    case LinkRequest::Kind::Refused:
      Alert("The link names a program or a folder:\n" + r.path + "\nLinks in the equations never start programs.",
            1, false);
      break;
    default: break;
  }
}

// ------------------------------------------------------------------ create

TEquationForm* CreateEquationsWindow(ZorMainWindow* main) {
  auto* form = new TEquationForm();
  main->AddChild(form, 0);
  // Installed once the form has its place in the main window, and before the commands that work on
  // it are registered.
  form->InstallInEngine();
  RegisterEquationsWindowCommands(form);
  return form;
}

TEquationForm* CreateEquationsWindow(QMdiArea* area) {
  auto* form = new TEquationForm();
  QMdiSubWindow* sub = area->addSubWindow(form);
  sub->resize(form->width() + 20, 460);
  // This variant works with a bare MDI area and enters the form in slot 0 of the window table
  // itself; the destructor clears the slot if the form is still in it.
  WindowTable()[0] = form;
  form->InstallInEngine();
  RegisterEquationsWindowCommands(form);
  return form;
}

}  // namespace zor
