// The Format Table Column dialog (TFormatTableDlg), a thin view over
// FormatColumnModel. The table windows open it through FormatTableColumn.
#pragma once
#include "core/ui/gform.h"
#include "tables/format_column.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace zor {

class TFormatTableDlg : public TDlgForm {
  Q_OBJECT
 public:
  TFormatTableDlg(const FormatColumnFields& fields, const TableRec* table, bool showUncertainty = false,
                  int lastColumn = 0, QWidget* parent = nullptr);
  FormatColumnModel& Model() { return model_; }
  FormatColumnResult Result() const { return result_; }

  // Handlers, also pressed by tests.
  void ChooseStyle(int style);
  void ChooseDigits(int digits);
  void OKBtnClick();
  void DeleteBtnClick();

  // The widgets, for tests.
  QLineEdit* UnitsEdit() const { return units_; }
  QLineEdit* AltUnitsEdit() const { return alt_; }
  QLineEdit* TitleEdit() const { return title_; }
  QPushButton* StyleBox() const { return styleBox_; }
  QPushButton* DigitsBox() const { return digitsBox_; }
  QLabel* StatLabel(int i) const { return stats_[i]; }

 private:
  void ShowExample();
  void PopStyleMenu();
  void PopDigitsMenu();
  FormatColumnModel model_;
  FormatColumnResult result_ = FormatColumnResult::Cancel;
  QGroupBox *header_, *format_, *position_;
  QLineEdit *title_, *units_, *alt_;
  QLabel *altLabel_, *note_, *digitsLabel_;
  QCheckBox* showAlt_;
  QPushButton *styleBox_, *digitsBox_, *delete_, *ok_, *cancel_;
  QComboBox* colour_;
  QSpinBox *width_, *column_;
  QWidget* formatBody_;
  QLabel* stats_[5];
};

// Shows the dialog modally for a column and answers how it closed; on Ok the
// fields hold what the user set (format, units, title, colour, width, the
// column to move to). On Delete the caller takes its undo copy and deletes
// the column.
FormatColumnResult FormatTableColumn(FormatColumnFields& fields, const TableRec* table, bool showUncertainty = false,
                                     int lastColumn = 0, QWidget* parent = nullptr);

}  // namespace zor
