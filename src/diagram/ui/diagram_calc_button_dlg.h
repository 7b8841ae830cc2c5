// The "Calculate Button Characteristics" dialog (a view over
// CalcButtonDialogModel) and the properties dialog of the other push-button
// kinds. Both edit the fields of ButtonDialogFields and answer kModalOk,
// kModalCancel or kButtonDelete.
#pragma once
#include <QDialog>
#include <memory>

#include "diagram/buttons.h"
#include "diagram/calc_button_model.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace zor {

class TCalcButtonDlg : public QDialog {
  Q_OBJECT
 public:
  TCalcButtonDlg(const ButtonDialogFields& fields, QWidget* parent = nullptr);
  CalcButtonDialogModel& Model() { return model_; }
  // The dialog's result after exec: kModalOk, kModalCancel or kButtonDelete.
  int Result() const { return result_; }
  void Store(ButtonDialogFields& f) const { model_.StoreTo(f); }
  // The view of the model's controls (after a change the tests make).
  void ShowModel();

 private:
  void Collect();
  CalcButtonDialogModel model_;
  int result_ = 2;
  QLabel* captionLabel_;
  QLineEdit* caption_;
  QRadioButton* actions_[kCalcActionCount];
  QComboBox* table_;
  QCheckBox* skip_;
  QLineEdit *left_, *top_, *width_, *height_, *name_;
  QLabel *leftLabel_, *topLabel_;
  QCheckBox* hide_;
  QComboBox* face_;
};

// Shows the Calculate dialog for f; answers the result and leaves the
// answer in f.
int ExecCalcButtonDialog(QWidget* parent, ButtonDialogFields& f);
// "Audio-Visual File properties" of a movie button, new or existing (the
// other kinds have dialogs of their own, diagram/ui/button_dlgs.h).
int ExecMovieButtonPropertiesDialog(QWidget* parent, ButtonDialogFields& f);

}  // namespace zor
