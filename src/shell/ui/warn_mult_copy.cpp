/*
 * Puts a yes/no question with an opt-out box to the user and turns the outcome into a plain answer
 * record. The caller hands over a message number; its text is loaded only when the dialog is
 * shown, and the buttons end the modal loop as accepted or rejected. A shell-wide flag is raised
 * on show and lowered on hide.
 */
#include "shell/ui/warn_mult_copy.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QVBoxLayout>

#include "shell/solve_command.h"
#include "core/errors.h"

namespace zor {

TWarnMultCopy::TWarnMultCopy(int messageId, QWidget* parent)
    : TDlgForm(parent),
      messageId_(messageId),
      memo_(new QPlainTextEdit(this)),
      noMore_(new QCheckBox("Do not show this dialog again", this)),
      yes_(new QPushButton("&Yes", this)),
      no_(new QPushButton("&No", this)) {
  setWindowTitle("ZOR");
  setModal(true);
  memo_->setReadOnly(true);
  memo_->setFrameShape(QFrame::NoFrame);
  // Without focus the memo cannot take the keyboard from the buttons.
  memo_->setFocusPolicy(Qt::NoFocus);
  memo_->setFixedHeight(72);
  QPalette pal = memo_->palette();
  pal.setColor(QPalette::Base, palette().color(QPalette::Window));
  memo_->setPalette(pal);
  yes_->setDefault(true);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(yes_);
  buttons->addWidget(no_);
  buttons->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(memo_);
  layout->addLayout(buttons);
  layout->addWidget(noMore_);
  setFixedWidth(360);
  connect(yes_, &QPushButton::clicked, this, &QDialog::accept);
  connect(no_, &QPushButton::clicked, this, &QDialog::reject);
}

bool TWarnMultCopy::NoMoreWarnings() const { return noMore_->isChecked(); }

QString TWarnMultCopy::MemoText() const { return memo_->toPlainText(); }

void TWarnMultCopy::showEvent(QShowEvent* e) {
  Shell().DialogActive = true;
  // The question stands centred on the memo's second line.
  const QString text = QString::fromStdString(LoadMessage(messageId_));
  memo_->setPlainText(messageId_ == kMsgAlreadyRunningQuestion ? "\n" + text : text);
  // Alignment belongs to the text blocks, and setPlainText builds new ones, so centring has to
  // follow it.
  QTextCursor c(memo_->document());
  c.select(QTextCursor::Document);
  QTextBlockFormat centred;
  centred.setAlignment(Qt::AlignHCenter);
  c.mergeBlockFormat(centred);
  TDlgForm::showEvent(e);
}

void TWarnMultCopy::hideEvent(QHideEvent* e) {
  Shell().DialogActive = false;
  TDlgForm::hideEvent(e);
}

MultipleCopyAnswer DialogMultipleCopyQuestion::Ask(int messageId) {
  TWarnMultCopy dlg(messageId);
  MultipleCopyAnswer a;
  a.Start = dlg.exec() == QDialog::Accepted;
  // The box is read whichever way the dialog ended: No with a tick gives Start false and
  // NoMoreWarnings true.
  a.NoMoreWarnings = dlg.NoMoreWarnings();
  return a;
}

}  // namespace zor
