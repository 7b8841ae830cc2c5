/*
 * Runs a single calculator window in which Enter evaluates the caret's line. The key goes from the
 * editor to EditorEnter, which passes the line to the model under RunCommand and edits the text
 * according to the kind of outcome. Showing the window activates the model and closing it closes
 * the model, but the widget and its text stay for the next showing. CalculatorActive follows the
 * window's activation.
 */
#include "windows/equations/ui/calculator_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

#include "core/command_runner.h"
#include "core/model.h"
#include "core/options.h"

namespace zor {

namespace {
// Becomes null by itself when the window is destroyed, for instance along with its parent, so
// ShowCalculator then makes a new one.
QPointer<TCalculator> g_calculator;

// Set explicitly on new lines and on typing, since text after an answer would otherwise continue
// in its blue bold.
QTextCharFormat PlainFormat() {
  QTextCharFormat f;
  f.setForeground(Qt::black);
  f.setFontWeight(QFont::Normal);
  return f;
}
}  // namespace

CalculatorEditor::CalculatorEditor(TCalculator* owner) : QTextEdit(owner), owner_(owner) {}

void CalculatorEditor::keyPressEvent(QKeyEvent* e) {
  // A taken key must not reach QTextEdit as well, or a second line break would follow the one
  // EditorEnter inserted.
  if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && owner_->EditorEnter()) return;
  QTextEdit::keyPressEvent(e);
}

TCalculator::TCalculator(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint) {
  setWindowTitle("Calculator");
  setAttribute(Qt::WA_DeleteOnClose, false);
  editor_ = new CalculatorEditor(this);
  editor_->setAcceptRichText(false);
  editor_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  editor_->setLineWrapMode(QTextEdit::WidgetWidth);
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(0, 0, 0, 0);
  v->addWidget(editor_);
  // The help text goes only into the first calculator of a run, as the model reports it; a later
  // one starts empty.
  if (model_.FirstOfRun()) {
    editor_->setPlainText(QString::fromUtf8(kCalculatorInitialText));
    // The caret waits on an empty line below the help comment, so that the
    // first line typed is a line of its own.
    QTextCursor below(editor_->document());
    below.movePosition(QTextCursor::End);
    below.insertBlock();
    editor_->setTextCursor(below);
  }
  resize(640, 320);
}

// No activation change can reach a destroyed window, so the flag is cleared here.
TCalculator::~TCalculator() { CalculatorActive = false; }

void TCalculator::PlainTyping() { editor_->setCurrentCharFormat(PlainFormat()); }

void TCalculator::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // The variables made from now on are the ones Close removes.
  model_.Activate();
  PlainTyping();
  const FormatInfoRec& f = FormatInfo();
  QFont font = editor_->font();
  // An empty face name or a size of zero or less leaves that part of the editor's font as it is.
  const std::string face = CalculatorFontName(f.SFontNo);
  if (!face.empty()) font.setFamily(QString::fromStdString(face));
  if (const int pt = CalculatorFontPoints(f.SFontSizeNo); pt > 0) font.setPointSize(pt);
  editor_->setFont(font);
  editor_->setFocus();
}

void TCalculator::changeEvent(QEvent* e) {
  QWidget::changeEvent(e);
  if (e->type() != QEvent::ActivationChange) return;
  // The event comes for both gaining and losing activation. The current block is reset only on
  // gaining it, and is not put back afterwards.
  CalculatorActive = isActiveWindow();
  if (CalculatorActive) SetCurrentBlock(nullptr);
}

void TCalculator::closeEvent(QCloseEvent* e) {
  model_.Close();
  e->accept();  // hidden, not destroyed
}

bool TCalculator::EditorEnter() {
  QTextCursor c = editor_->textCursor();
  // The line number and text are taken before the evaluation; the Answer case finds its line again
  // by this number.
  const int lineNo = c.blockNumber();
  const std::string line = c.block().text().toStdString();
  CalculatorOutcome r;
  // The lambda fills r by reference, and r is read straight after, so the command has to finish
  // before RunCommand returns.
  RunCommand("Calculator", [&] { r = model_.Evaluate(line, lineNo); });
  QApplication::restoreOverrideCursor();
  switch (r.kind) {
    case CalculatorOutcome::Kind::Clear:
      editor_->clear();
      PlainTyping();
      editor_->ensureCursorVisible();
      return true;
    case CalculatorOutcome::Kind::Exit:
      // The line break follows the line as after any other line, so that
      // typing goes on on a line of its own when the window comes back.
      c.movePosition(QTextCursor::EndOfBlock);
      c.insertBlock(QTextBlockFormat(), PlainFormat());
      editor_->setTextCursor(c);
      PlainTyping();
      close();
      return true;
    case CalculatorOutcome::Kind::Answer: {
      // With the caret on block 3, the answer becomes block 4 and an empty plain block 5 receives
      // the caret; any text below moves down.
      QTextCursor at(editor_->document()->findBlockByNumber(lineNo));
      at.movePosition(QTextCursor::EndOfBlock);
      QTextCharFormat answer;
      answer.setForeground(Qt::blue);
      answer.setFontWeight(QFont::Bold);
      at.insertBlock(QTextBlockFormat(), answer);
      at.insertText(QString::fromStdString(r.answer), answer);
      at.insertBlock(QTextBlockFormat(), PlainFormat());
      editor_->setTextCursor(at);
      PlainTyping();
      editor_->ensureCursorVisible();
      return true;
    }
    // Brings this window and its editor back to the front, then shares the line break after the
    // switch.
    case CalculatorOutcome::Kind::Solve:
      activateWindow();
      editor_->setFocus();
      break;
    default:
      break;
  }
  // A new line below the caret's line.
  c.movePosition(QTextCursor::EndOfBlock);
  c.insertBlock(QTextBlockFormat(), PlainFormat());
  editor_->setTextCursor(c);
  PlainTyping();
  editor_->ensureCursorVisible();
  return true;
}

TCalculator* ShowCalculator(QWidget* parent) {
  // The parent counts only when the window is created; later calls reuse the existing one.
  if (g_calculator.isNull()) g_calculator = new TCalculator(parent);
  g_calculator->show();
  g_calculator->raise();
  g_calculator->activateWindow();
  return g_calculator.data();
}

// Null until ShowCalculator has first run, and again once the window is destroyed.
TCalculator* CalculatorWindow() { return g_calculator.data(); }

}  // namespace zor
