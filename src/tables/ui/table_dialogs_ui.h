// The Parametric table dialogs as Qt views over their models
// (tables/table_dialogs.h, tables/functions/alter_column.h):
//   TNewTableDlg     New Parametric Table and Insert/Delete Variables
//   TAlterValuesDlg  Alter Values over Parametric tables
//   TInsertRunsDlg   Insert or Delete Runs (Parametric) and Rows (Lookup)
//   TTableChgDlg     Alter Values of one column (the header's marker)
// and the commands that open them (RegisterTableDialogCommands, called when
// the table windows are attached).
//
// How to use it:
//   OpenNewParametricTable();                 // the menu's New Parametric Table
//   OpenInsertDeleteVars(false, 2);           // "Insert Column to the Right" of column 2
//   OpenAlterColumnValues(kTableLookup, 3);   // the Alter Values marker of column 3
#pragma once
#include <QListWidget>

#include "core/ui/gform.h"
#include "tables/functions/alter_column.h"
#include "tables/table_dialogs.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace zor {

class TableChoiceBox;

// ---- New Parametric Table / Insert/Delete Variables ----------------------------

class TNewTableDlg : public TDlgForm {
  Q_OBJECT
 public:
  // The opener sets the mode fields of the model before Activate.
  explicit TNewTableDlg(QWidget* parent = nullptr);
  ~TNewTableDlg() override;
  NewTableModel& Model() { return model_; }
  // Fills the lists from the model (FormActivate).
  void Activate();

  // Handlers, also pressed by tests.
  void AddClick();
  void RemoveClick();
  void OKBtnClick();
  void ApplyClick();
  void CancelBtnClick();

  QListWidget* VarList() const { return varList_; }
  QListWidget* TableList() const { return tableList_; }
  QPushButton* AddButton() const { return add_; }
  QPushButton* RemoveButton() const { return remove_; }
  QPushButton* OkButton() const { return ok_; }
  QPushButton* ApplyButton() const { return apply_; }
  QLineEdit* NameEdit() const { return name_; }
  QSpinBox* RunsBox() const { return runs_; }
  QCheckBox* ShowArrays() const { return arrays_; }
  TableChoiceBox* ChoiceBox() const { return choiceBox_; }

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;
  void reject() override;

 private:
  void ShowLists();
  void ReadSelection();
  void SetButtons();
  void Dropped(int from, QWidget* target, QPoint globalPos);
  NewTableModel model_;
  QListWidget *varList_, *tableList_;
  QPushButton *add_, *remove_, *ok_, *cancel_, *apply_;
  QCheckBox* arrays_;
  QLineEdit* name_;
  QSpinBox* runs_;
  QLabel *nameLabel_, *runsLabel_, *tableLabel_;
  TableChoiceBox* choiceBox_;
  int isDown_ = 0, isDrag_ = 0;
  QPoint down_;
  bool filling_ = false;
};

// ---- Alter Values over Parametric tables ------------------------------------

class TAlterValuesDlg : public TDlgForm {
  Q_OBJECT
 public:
  explicit TAlterValuesDlg(QWidget* parent = nullptr);
  ~TAlterValuesDlg() override;
  AlterParamModel& Model() { return model_; }
  void OKBtnClick();
  void ApplyClick();
  void CancelBtnClick();

  QSpinBox* FirstRun() const { return first_; }
  QSpinBox* LastRun() const { return last_; }
  QListWidget* Columns() const { return list_; }
  QRadioButton* ClearButton() const { return clear_; }
  QRadioButton* SetButton() const { return set_; }
  QLineEdit* FirstValue() const { return firstValue_; }
  QLineEdit* IncOrLast() const { return incOrLast_; }
  QComboBox* RuleBox() const { return rule_; }
  TableChoiceBox* ChoiceBox() const { return choiceBox_; }
  QPushButton* OkButton() const { return ok_; }

 protected:
  void reject() override;

 private:
  void ShowModel();
  void ReadFields();
  void ShowOperation();
  bool Fill();
  AlterParamModel model_;
  QSpinBox *first_, *last_;
  QListWidget* list_;
  QRadioButton *clear_, *set_;
  QLineEdit *firstValue_, *incOrLast_;
  QLabel* firstLabel_;
  QComboBox* rule_;
  QPushButton *ok_, *cancel_, *apply_;
  TableChoiceBox* choiceBox_;
  bool filling_ = false;
};

// ---- Insert or Delete Runs and Rows ----------------------------------------------

class TInsertRunsDlg : public TDlgForm {
  Q_OBJECT
 public:
  explicit TInsertRunsDlg(int kind, QWidget* parent = nullptr);
  ~TInsertRunsDlg() override;
  InsertRunsModel& Model() { return model_; }
  void OKBtnClick();
  void CancelBtnClick();

  QRadioButton* InsertButton() const { return insert_; }
  QRadioButton* DeleteButton() const { return delete_; }
  QRadioButton* TopButton() const { return top_; }
  QRadioButton* BottomButton() const { return bottom_; }
  QRadioButton* AfterButton() const { return after_; }
  QSpinBox* RowsBox() const { return rows_; }
  QSpinBox* AfterBox() const { return afterRow_; }
  TableChoiceBox* ChoiceBox() const { return choiceBox_; }
  QPushButton* OkButton() const { return ok_; }

 protected:
  void reject() override;

 private:
  void ShowModel();
  InsertRunsModel model_;
  QRadioButton *insert_, *delete_, *top_, *bottom_, *after_;
  QSpinBox *rows_, *afterRow_;
  QPushButton *ok_, *cancel_;
  TableChoiceBox* choiceBox_;
};

// ---- Alter Values of a column -----------------------------------------------------

class TTableChgDlg : public TDlgForm {
  Q_OBJECT
 public:
  TTableChgDlg(int kind, int col, const int selRect[4], QWidget* parent = nullptr);
  ~TTableChgDlg() override;
  AlterColumnModel& Model() { return model_; }
  void OKBtnClick();
  void ApplyClick();
  void CancelBtnClick();

  QSpinBox* FirstRow() const { return firstRow_; }
  QSpinBox* LastRow() const { return lastRow_; }
  QRadioButton* ClearButton() const { return clear_; }
  QRadioButton* ValuesButton() const { return values_; }
  QRadioButton* EquationButton() const { return equation_; }
  QLineEdit* FirstValue() const { return firstValue_; }
  QLineEdit* IncOrLast() const { return incOrLast_; }
  QComboBox* RuleBox() const { return rule_; }
  QCheckBox* PatternBox() const { return pattern_; }
  QComboBox* PatternKindBox() const { return patternKind_; }
  QSpinBox* PatternRows() const { return patternRows_; }
  QLineEdit* EquationEdit() const { return equationEdit_; }

 protected:
  void reject() override;

 private:
  void ShowChoice();
  void ReadFields();
  bool Run();
  AlterColumnModel model_;
  QSpinBox *firstRow_, *lastRow_, *patternRows_;
  QRadioButton *clear_, *values_, *equation_;
  QGroupBox *valuesGroup_, *equationGroup_;
  QLabel *firstLabel_, *units1_, *units2_, *cname_;
  QLineEdit *firstValue_, *incOrLast_, *equationEdit_;
  QComboBox *rule_, *patternKind_;
  QCheckBox* pattern_;
  QPushButton *ok_, *cancel_, *apply_;
  bool filling_ = false;
};

// ---- Openers -------------------------------------------------------------------------

// New Parametric Table: compiles when needed; opens only when the Main block
// has variables.
void OpenNewParametricTable();
// Insert/Delete Variables: boxEnabled from the menu (the table list usable),
// false from a table window's column menu with the insertion column.
void OpenInsertDeleteVars(bool boxEnabled, int addAfterColumn = -1);
void OpenAlterParametricValues();
// kind 1: Insert/Delete Runs; kind 2: Insert/Delete Lookup Rows.
void OpenInsertRuns(int kind);
// Alter Values of column col of the current table of kind (the selection of
// its window counts).
void OpenAlterColumnValues(int kind, int col);
// Registers "Dialog:NewParametricTable", "Dialog:InsertDeleteVars",
// "Dialog:AlterValues", "Dialog:InsertDeleteRuns",
// "Dialog:InsertDeleteLookupRows" and "TableAlterValues" (the column of the
// active table window's current cell).
void RegisterTableDialogCommands();

}  // namespace zor
