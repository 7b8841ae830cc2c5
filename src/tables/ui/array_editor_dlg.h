// The Array Editor (TInsertArrayDlg): a grid over the ArrayGrid model of
// tables/functions/array_editor.h, with the array's name, its row and column
// counts (typed or stepped), the notation and Copy and Paste of tab- and
// line-separated text. OK writes the array's block into the Equations text.
#pragma once
#include <QTableWidget>

#include "core/ui/gform.h"
#include "tables/functions/array_editor.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace zor {

// The grid: Enter moves one row down (also out of the cell editor), Ctrl+C
// and Ctrl+V copy and paste.
class ArrayGridWidget : public QTableWidget {
  Q_OBJECT
 public:
  explicit ArrayGridWidget(QWidget* parent = nullptr);

 signals:
  void copyRequested();
  void pasteRequested();

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
};

class TInsertArrayDlg : public TDlgForm {
  Q_OBJECT
 public:
  // fit: how wide the lines written in element notation may be.
  explicit TInsertArrayDlg(const ArrayLineFit& fit, QWidget* parent = nullptr);
  ~TInsertArrayDlg() override;
  const ArrayGrid& Grid() const { return grid_; }

  // Handlers, also pressed by tests.
  void OKBtnClick();
  void CopyButtonClick();
  void PasteButtonClick();
  void SpinRow(int step);
  void SpinCol(int step);

  QComboBox* ArrayNameList() const { return names_; }
  QLineEdit* RowEdit() const { return rows_; }
  QLineEdit* ColEdit() const { return cols_; }
  QCheckBox* UseArrayNotation() const { return notation_; }
  ArrayGridWidget* GridWidget() const { return table_; }
  QPushButton* OKBtn() const { return ok_; }

  static constexpr const char* kEnterName = "-> Enter Array Name";

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void NameChosen(int index);
  void LoadArray(const QString& name);
  void ShowGrid();      // the model into the widget
  void SetHeaders();
  void SizeChanged(int rows, int cols);
  void UpdateButtons();
  // The dialog no larger than what shows the whole grid.
  void FitToGrid();
  // One row or column more also makes the dialog that much larger, within
  // the main window.
  void GrowBy(int dw, int dh);
  ArrayLineFit fit_;
  ArrayGrid grid_;
  bool filling_ = false;
  QComboBox* names_;
  QLineEdit *rows_, *cols_;
  QToolButton *rowUp_, *rowDown_, *colUp_, *colDown_, *copy_, *paste_;
  QCheckBox* notation_;
  ArrayGridWidget* table_;
  QPushButton *ok_, *cancel_;
};

}  // namespace zor
