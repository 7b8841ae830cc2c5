// The Constants dialog (TConstantDlg) and the Add New Constant dialog
// (TNewConstDlg), thin views over the models of documents/constants_dialog.h,
// and the Options > Constants command that opens them.
#pragma once
#include "core/ui/gform.h"
#include "documents/constants_dialog.h"

class QButtonGroup;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTableWidget;

namespace zor {

class CommandRegistry;

class TConstantDlg : public TDlgForm {
  Q_OBJECT
 public:
  explicit TConstantDlg(QWidget* parent = nullptr);
  ConstantsDialogModel& Model() { return model_; }
  QTableWidget* Grid() const { return grid_; }
  QPushButton* Button(const QString& objectName) const;

  // The buttons' handlers, also pressed by tests.
  void PasteBtnClick();
  void AddBtnClick();
  void StoreBtnClick();
  void DoneBtnClick();

 protected:
  void reject() override;
  void done(int r) override;

 private:
  void Refill(int select);
  ConstantsDialogModel model_;
  QTableWidget* grid_;
  QPushButton *paste_, *add_, *store_, *done_;
  bool finished_ = false;
};

class TNewConstDlg : public TDlgForm {
  Q_OBJECT
 public:
  explicit TNewConstDlg(QWidget* parent = nullptr);
  NewConstantModel& Model() { return model_; }
  // The constant made by OK (valid after exec returned Accepted).
  const ConstantRec& Result() const { return result_; }
  QLineEdit* Field(const QString& objectName) const;
  QRadioButton* ValueChoice() const { return value_; }
  QRadioButton* StringChoice() const { return string_; }
  QPushButton* ConvertButton() const { return convert_; }

  void ConvertBtnClick();
  void OKBtnClick();

 private:
  void ToModel();
  void FromModel();
  void Update();
  void FocusRefused();
  NewConstantModel model_;
  ConstantRec result_;
  QLineEdit *name_, *description_, *siValue_, *siUnits_, *engValue_, *engUnits_, *text_;
  QRadioButton *value_, *string_;
  QStackedWidget* pages_;
  QPushButton* convert_;
};

// Registers Options > Constants: the Constants dialog, modally, over the
// active window; enabled while the constants table was loaded.
void RegisterConstantsCommand(CommandRegistry& registry);

}  // namespace zor
