// The New Lookup Table dialog (TNewLookupDlg) and the Insert or Delete Lookup
// Table Columns dialog (TInsertColsDlg): thin views over tables/lookup_dialogs.h
// and NewLookupTable. The Tables menu opens them (tables/ui/table_dialog_commands).
#pragma once
#include "core/ui/gform.h"
#include "tables/lookup_dialogs.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace zor {

class TNewLookupDlg : public TDlgForm {
  Q_OBJECT
 public:
  explicit TNewLookupDlg(QWidget* parent = nullptr);
  // OK: makes the table, or shows message 641 and keeps the dialog open.
  void OKBtnClick();
  // The table OK made (nullptr before).
  TableRec* Made() const { return made_; }

  QLineEdit* TitleEdit() const { return title_; }
  QSpinBox* RowsEdit() const { return rows_; }
  QSpinBox* ColumnsEdit() const { return cols_; }
  QPushButton* OKBtn() const { return ok_; }

 private:
  QLineEdit* title_;
  QSpinBox *rows_, *cols_;
  QPushButton *ok_, *cancel_;
  TableRec* made_ = nullptr;
};

class TInsertColsDlg : public TDlgForm {
  Q_OBJECT
 public:
  explicit TInsertColsDlg(QWidget* parent = nullptr);
  const LookupColumnsRequest& Request() const { return request_; }
  // OK: inserts or deletes the columns; the dialog stays open when the
  // change was refused or the question 416 was answered Cancel.
  void OKBtnClick();
  LookupColumnsOutcome Outcome() const { return outcome_; }

  QComboBox* TableIDBox() const { return tables_; }
  QSpinBox* ColsEdit() const { return cols_; }
  QRadioButton* InsertButton() const { return insert_; }
  QRadioButton* DeleteButton() const { return delete_; }
  QRadioButton* AtLeft() const { return atLeft_; }
  QRadioButton* AtRight() const { return atRight_; }
  QRadioButton* AfterColumn() const { return after_; }
  QSpinBox* AfterColEdit() const { return afterCol_; }
  QPushButton* OKBtn() const { return ok_; }

 private:
  void ShowRequest();
  void ChooseInsert(bool insert);
  QComboBox* tables_;
  QSpinBox *cols_, *afterCol_;
  QRadioButton *insert_, *delete_, *atLeft_, *atRight_, *after_;
  QPushButton *ok_, *cancel_;
  LookupColumnsRequest request_;
  LookupColumnsOutcome outcome_ = LookupColumnsOutcome::Kept;
};

}  // namespace zor
