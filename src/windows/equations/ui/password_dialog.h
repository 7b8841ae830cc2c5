// The password dialog of the protected equations: a masked field of at most
// 30 characters over PasswordDialogModel (windows/equations/password.h).
// The field is emptied whenever the dialog closes, so no copy of the
// password stays in a widget.
#pragma once
#include <optional>
#include <string>

#include "core/ui/gform.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace zor {

class EquationsText;
class PasswordDialogModel;

class TPassWordDlg : public TDlgForm {
  Q_OBJECT
 public:
  TPassWordDlg(PasswordDialogModel& model, QWidget* parent = nullptr);
  ~TPassWordDlg() override;
  QLabel* Label1 = nullptr;
  QLineEdit* PasswordEdit = nullptr;
  QPushButton* OKBtn = nullptr;
  QPushButton* CancelBtn = nullptr;
  void OKBtnClick();
  // Shows the dialog modally: the field's text after OK, nullopt for Cancel.
  std::optional<std::string> Ask();

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  PasswordDialogModel& model_;
  std::string accepted_;
};

// Runs the protection toggle of the equations with this dialog (the
// popup's "Protected" item). Answers whether the protection changed.
bool ProtectEquations(EquationsText& text, QWidget* parent);

}  // namespace zor
