/*
 * A modal box asks for a password and lets a PasswordDialogModel judge it. OKBtnClick passes the
 * typed text to the model, which decides whether the dialog closes; an accepted text waits in
 * accepted_ until Ask copies it out and wipes the member. ProtectEquations builds such a dialog
 * for each question ToggleProtection asks. The model is held by reference, so it must outlive the
 * dialog.
 */
#include "windows/equations/ui/password_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/ui/plain_text.h"
#include "windows/equations/password.h"
#include "windows/equations/text_model.h"

namespace zor {

TPassWordDlg::TPassWordDlg(PasswordDialogModel& model, QWidget* parent) : TDlgForm(parent), model_(model) {
  setModal(true);
  setWindowTitle(QString::fromStdString(model_.Caption()));
  Label1 = new TextLabel("Password:", this);
  PasswordEdit = new QLineEdit(this);
  PasswordEdit->setEchoMode(QLineEdit::Password);
  PasswordEdit->setMaxLength(static_cast<int>(kMaxPasswordLength));
  PasswordEdit->setMinimumWidth(220);
  Label1->setBuddy(PasswordEdit);
  OKBtn = new QPushButton("OK", this);
  OKBtn->setDefault(true);
  CancelBtn = new QPushButton("Cancel", this);
  auto* row = new QHBoxLayout();
  row->addWidget(Label1);
  row->addWidget(PasswordEdit, 1);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  buttons->addWidget(OKBtn);
  buttons->addWidget(CancelBtn);
  auto* v = new QVBoxLayout(this);
  v->addLayout(row);
  v->addLayout(buttons);
  connect(OKBtn, &QPushButton::clicked, this, &TPassWordDlg::OKBtnClick);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

TPassWordDlg::~TPassWordDlg() { WipePassword(accepted_); }

void TPassWordDlg::showEvent(QShowEvent* e) {
  PasswordEdit->clear();
  setWindowTitle(QString::fromStdString(model_.Caption()));
  TDlgForm::showEvent(e);
  PasswordEdit->setFocus();
}

void TPassWordDlg::OKBtnClick() {
  std::string entry = PasswordEdit->text().toStdString();
  const PasswordDialogModel::OkOutcome r = model_.Ok(entry);
  setWindowTitle(QString::fromStdString(model_.Caption()));
  if (r.close) {
    accepted_ = entry;
    WipePassword(entry);
    PasswordEdit->clear();
    accept();
    return;
  }
  // A refused entry leaves the dialog open; unless clearField is set, the text stays in the field
  // for correction.
  WipePassword(entry);
  if (r.clearField) PasswordEdit->clear();
  PasswordEdit->setFocus();
}

std::optional<std::string> TPassWordDlg::Ask() {
  WipePassword(accepted_);
  const int result = exec();
  // Cancel does not pass through OKBtnClick, so the field is emptied here for that path too.
  PasswordEdit->clear();
  if (result != QDialog::Accepted) return std::nullopt;
  // The copy must be taken before the wipe; wiping the returned text is then up to the caller.
  std::string out = accepted_;
  WipePassword(accepted_);
  return out;
}

bool ProtectEquations(EquationsText& text, QWidget* parent) {
  return ToggleProtection(text, [parent](PasswordDialogModel& m) {
    TPassWordDlg dlg(m, parent);
    return dlg.Ask();
  });
}

}  // namespace zor
