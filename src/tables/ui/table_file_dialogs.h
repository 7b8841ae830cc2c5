// The Delete Tables dialog (TDeleteTableDlg), the Save Table dialog
// (TSaveTableDlg) and its file dialog (SaveTableFileDialog, a non-native
// QFileDialog with the three check boxes of the table file forms): thin views
// over tables/delete_save_tables.h.
#pragma once
#include <QFileDialog>
#include <array>

#include "core/ui/gform.h"
#include "tables/delete_save_tables.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QListWidget;
class QPushButton;

namespace zor {

class TDeleteTableDlg : public TDlgForm {
  Q_OBJECT
 public:
  // kind: kTableParametric or kTableLookup.
  explicit TDeleteTableDlg(int kind, QWidget* parent = nullptr);
  int Kind() const { return kind_; }
  // Deletes the chosen tables and closes the dialog.
  void DeleteClick();

  QListWidget* TableListBox() const { return list_; }
  QPushButton* DeleteBtn() const { return delete_; }

 private:
  void TableListBoxClick();
  int kind_;
  QListWidget* list_;
  QPushButton *delete_, *cancel_;
};

// The file dialog of Save Table: the six file types and the check boxes
// "Include column header information" (101), "Use ZOR Lookup file text
// format" (102) and "Transpose rows and columns" (103), shown by file type.
class SaveTableFileDialog : public QFileDialog {
  Q_OBJECT
 public:
  SaveTableFileDialog(const QString& title, int type, const QString& proposedName, QWidget* parent = nullptr);
  int FileType() const { return type_; }
  SaveTableBoxes Boxes() const;
  QCheckBox* Box(int controlId) const;  // 101, 102, 103
  // The file type chosen as the type list would (1..6).
  void ChooseType(int type);

 private:
  void TypeChanged(int type);
  int type_;
  std::array<QCheckBox*, 3> boxes_{};
};

class TSaveTableDlg : public TDlgForm {
  Q_OBJECT
 public:
  // activeKind: the kind of the table window in front (0: none); its table
  // is offered first.
  explicit TSaveTableDlg(int activeKind, QWidget* parent = nullptr);
  int Kind() const { return kind_; }
  // Save: asks for the file and writes the chosen table; the dialog closes.
  void OKBtnClick();

  QComboBox* WhichTableBox() const { return which_; }
  QComboBox* TableIDBox() const { return tables_; }
  QPushButton* OKBtn() const { return ok_; }

 private:
  void WhichTableBoxChange(int index);
  void TableIDFill();
  int kind_ = 0;
  std::array<int, 5> remembered_{};  // the table chosen for each kind while the dialog is open
  QComboBox *which_, *tables_;
  QPushButton *ok_, *cancel_;
};

}  // namespace zor
