// The "Specify Format and Units" dialog (TFormatSolnDlg), a thin view over
// VariableFormatModel: style, digits, hilite, colours and complex display
// through menus on their boxes, units and alternate units with the units
// list, and the key-variable check box with its description.
#pragma once
#include "core/ui/gform.h"
#include "units/dialogs/variable_format.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace zor {

class TFormatSolnDlg : public TDlgForm {
  Q_OBJECT
 public:
  explicit TFormatSolnDlg(const VariableFormatRequest& request, QWidget* parent = nullptr);
  VariableFormatModel& Model() { return model_; }

  // Handlers, also pressed by tests. OKBtnClick closes the dialog only
  // when the model accepted the fields.
  void OKBtnClick();
  void KeyVariableCBClick(bool checked);

  QLineEdit* UnitsEdit() const { return units_; }
  QLineEdit* AltUnitsEdit() const { return alt_; }
  QPushButton* StyleBox() const { return style_; }
  QPushButton* DigitsBox() const { return digits_; }
  QPushButton* HiliteBox() const { return hilite_; }
  QCheckBox* KeyVariableCB() const { return key_; }
  QPlainTextEdit* Memo() const { return memo_; }

 private:
  void Update();
  void PopMenu(QPushButton* box, const std::vector<std::pair<QString, int>>& items, int current,
               void (VariableFormatModel::*choose)(int));
  VariableFormatModel model_;
  QPushButton *style_, *digits_, *hilite_, *complex_;
  QLabel *hiliteLabel_, *complexLabel_, *altLabel_, *fcLabel_, *bcLabel_;
  QComboBox *fc_, *bc_;
  QLineEdit *units_, *alt_;
  QCheckBox* key_;
  QPlainTextEdit* memo_;
};

// Shows the dialog modally; true when OK applied a change.
bool OpenVariableFormat(const VariableFormatRequest& request, QWidget* parent = nullptr);

}  // namespace zor
