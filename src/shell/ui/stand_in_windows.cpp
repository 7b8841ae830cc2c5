/*
 * Lets a plain text editor act as the engine's Equations editor and turns the Solution window's
 * main listing into batch text. Until a window is attached the host keeps the text in a string;
 * afterwards the editor widget holds it, and typing there reaches listeners as textEdited.
 */
#include "shell/ui/stand_in_windows.h"

#include <QPlainTextEdit>
#include <QTextCursor>
#include <QVBoxLayout>
#include <algorithm>

#include "windows/solution/solution_window.h"

namespace zor {

namespace {
QVBoxLayout* Fill(QWidget* w, QWidget* child) {
  auto* l = new QVBoxLayout(w);
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(child);
  return l;
}
}  // namespace

EquationsStandIn::EquationsStandIn(QWidget* parent) : TGForm(parent), edit_(new QPlainTextEdit(this)) {
  setWindowTitle("Equations Window");
  QFont f("DejaVu Sans Mono");
  f.setPixelSize(14);
  edit_->setFont(f);
  edit_->setLineWrapMode(QPlainTextEdit::NoWrap);
  Fill(this, edit_);
  resize(560, 360);
  connect(edit_, &QPlainTextEdit::textChanged, this, &EquationsStandIn::textEdited);
}

std::string PlainTextEditorHost::Text() const {
  return window_ != nullptr ? window_->EditorWidget()->toPlainText().toStdString() : text_;
}

void PlainTextEditorHost::SetText(const std::string& text) {
  if (window_ == nullptr) {
    text_ = text;
    return;
  }
  // The program's own rewrite is no edit by the user.
  const bool blocked = window_->blockSignals(true);
  // Signals are blocked on the window, not on the editor, so only the forwarded textEdited is held
  // back and the editor's own textChanged still fires.
  window_->EditorWidget()->setPlainText(QString::fromStdString(text));
  window_->blockSignals(blocked);
}

void PlainTextEditorHost::Select(int start, int end) {
  if (window_ == nullptr) return;
  QPlainTextEdit* e = window_->EditorWidget();
  const QString text = e->toPlainText();
  // Engine positions count bytes of UTF-8; the editor counts UTF-16 units.
  const QByteArray utf8 = text.toUtf8();
  // Converts by decoding the bytes before the offset and counting the units: in "é=1" byte offset
  // 3 becomes position 2. Offsets outside the text are clamped to its ends.
  auto toUnits = [&](int bytes) {
    bytes = std::clamp(bytes, 0, static_cast<int>(utf8.size()));
    return static_cast<int>(QString::fromUtf8(utf8.left(bytes)).size());
  };
  QTextCursor c = e->textCursor();
  c.setPosition(toUnits(start));
  c.setPosition(toUnits(end), QTextCursor::KeepAnchor);
  e->setTextCursor(c);
}

// Selects tab 0 of the shared solution model as a side effect. Each CR LF pair becomes eol, while
// a lone CR or LF passes through.
std::string EngineSolutionListing::ListingText(const char* eol) {
  SolutionWindowModel& w = SolutionModel();
  w.Activate();
  w.SelectTab(0);
  const std::string text = w.MainListingText();
  if (std::string_view(eol) == "\r\n") return text;
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      out += eol;
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace zor
