// The table windows: one TTableForm per table kind (Parametric, Lookup,
// Arrays, Integral), made with the kind's first table and freed with its last;
// closing only hides it. A movable tab bar (a tab per table) over a grid that
// shows the current table: typed cells go through the engine's pending edit
// (tables/table_view.h), headers show the column number, the Alter Values
// marker and the typeset name and units, the row labels "Run n", "Row n",
// "[k]" and "Sum", and the corner the run arrow of a Parametric table.
//
// The records stay the model: the window writes its scroll position,
// selection, column widths, pending edit and size back into the current
// table's record (MultipleTableRefresh) on every tab switch and deactivation,
// and follows the tables' change notices (TableEvents()).
//
// How to use it:
//   AttachTableWindows(&mainFrame);   // the program, at start-up (table_windows.h)
//   TTableForm* f = TableForm(kTableLookup);   // nullptr while the kind has no table
#pragma once
#include <QAbstractTableModel>
#include <QHeaderView>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTableView>
#include <cstdint>

#include "core/ui/gform.h"
#include "tables/table_model.h"
#include "tables/table_view.h"

#include <QLineEdit>

namespace zor {

class TTableForm;

// The current table of a window as a Qt model: cells are formatted when
// painted; the model only counts rows and columns and hands texts to the editor.
class TableGridModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit TableGridModel(TTableForm* form);
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  void Reset() {
    beginResetModel();
    endResetModel();
  }

 private:
  TTableForm* form_;
};

class TableCellDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  explicit TableCellDelegate(TTableForm* form);
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
  // Closes an editor without storing its text (the text was committed already).
  void CloseWithoutCommit(QWidget* editor) { emit closeEditor(editor, QAbstractItemDelegate::NoHint); }

 private:
  TTableForm* form_;
};

// Column headers: green number, Alter Values marker, typeset name and units;
// a header dragged onto another moves the column.
class TableColumnHeader : public QHeaderView {
  Q_OBJECT
 public:
  explicit TableColumnHeader(TTableForm* form);

 protected:
  void paintSection(QPainter* p, const QRect& rect, int logicalIndex) const override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;

 private:
  TTableForm* form_;
};

// Row labels; the wheel over them moves (Shift: extends) a whole-row selection.
class TableRowHeader : public QHeaderView {
  Q_OBJECT
 public:
  explicit TableRowHeader(TTableForm* form);

 protected:
  void paintSection(QPainter* p, const QRect& rect, int logicalIndex) const override;
  void wheelEvent(QWheelEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;
  bool viewportEvent(QEvent* e) override;

 private:
  TTableForm* form_;
};

// Tabs filled with each table's colour, the current caption bold.
class TableTabBar : public QTabBar {
  Q_OBJECT
 public:
  explicit TableTabBar(TTableForm* form);

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;

 private:
  TTableForm* form_;
};

class TableGridView : public QTableView {
  Q_OBJECT
 public:
  explicit TableGridView(TTableForm* form);
  using QTableView::edit;
  bool Editing() const { return state() == QAbstractItemView::EditingState; }

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

 private:
  TTableForm* form_;
};

// The corner cell: the run arrow with the run range (Parametric).
class TableCorner : public QWidget {
  Q_OBJECT
 public:
  explicit TableCorner(TTableForm* form, QWidget* parent);
  QRect GoSquare() const { return goSquare_; }

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  TTableForm* form_;
  QRect goSquare_;
  class QPushButton* sort_ = nullptr;
};

class TTableForm : public TGForm {
  Q_OBJECT
 public:
  explicit TTableForm(int kind, QWidget* parent = nullptr);
  ~TTableForm() override;

  int Kind() const { return kind_; }
  TableRec* Table() const { return CurrentTable(kind_); }
  TableGridView* Grid() const { return view_; }
  TableTabBar* Tabs() const { return tabs_; }
  TableGridModel* Model() const { return model_; }
  TableCorner* Corner() const { return corner_; }
  PendingEdit& Edit() { return edit_; }
  // Rows shown below the data (1 for a Parametric table while the sum row is on).
  int ExtraRows() const;
  bool SumRow(int gridRow) const;  // 0-based model row

  // Makes tab index (0-based) current: the left table's state is stored, the
  // pending edit committed (a refused text keeps the old tab), the new
  // table's state loaded. False when it did not switch.
  bool SelectTab(int index);
  // MultipleTableRefresh: the window's state into the current table's record.
  void StoreState();
  // Commits the text of an open editor, or the pending edit; a refused text
  // keeps (or puts back) the editor on its cell with the text. False then.
  bool CommitPending();
  // Follows the tables: tabs, counts, repaint.
  void Refresh();
  // Repaints the grid at once when run (a 1-based data row) is in sight, so
  // that the values a table's runs store show while they go on; false when
  // the row is out of sight and nothing was painted.
  bool RepaintRunInSight(int run);
  // The column properties of column col (1-based); nothing when the dialog
  // is not available.
  void OpenColumnProperties(int col);
  // The tab information dialog of tab index.
  void OpenTabInfo(int index);
  // Sizes the window to the current table's kept size (WW, WH) when it has one.
  void RestoreTableSize();
  // Applies the whole-cell size rule to a proposed frame size.
  QSize FitSize(QSize proposed, bool widening) const;
  // The run range the corner shows and its arrow solves: the current table's
  // (as the table holds it now), or the selected rows while Shift is held.
  int FirstShownRun() const;
  int LastShownRun() const;
  void SetShiftRange(bool shiftHeld);
  // Selection helpers.
  void SelectRows(int top, int bottom);  // 1-based data rows, all columns
  QRect SelectionRect() const;           // 1-based Left, Top, Right, Bottom; (-1...) none
  void ClearSelectionCells();
  uint32_t ActivatedAt() const { return activatedAt_; }
  void SetActivatedAt(uint32_t t) { activatedAt_ = t; }

  // Editor tracking (the delegate's).
  void SetEditor(QLineEdit* e) { editor_ = e; }
  QLineEdit* Editor() const { return editor_; }
  // The cell editor's commit: false keeps the editor on the cell.
  bool CommitText(int row, int col, const QString& text);
  void ReopenRejected();

  static uint32_t TickCount();
  // The window became / stopped being the active child window: the click
  // that activates it is ignored; leaving it commits the edit and stores the
  // state.
  void Activated();
  void Deactivated();

 signals:
  void tableChanged();

 protected:
  void closeEvent(QCloseEvent* e) override;
  void changeEvent(QEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;
  void showEvent(QShowEvent* e) override;

 private:
  void LoadState();
  void SyncTabs();
  void PlaceCorner();
  void ApplySizeRule();

  int kind_;
  TableTabBar* tabs_;
  TableGridView* view_;
  TableGridModel* model_;
  TableCellDelegate* delegate_;
  TableCorner* corner_;
  PendingEdit edit_;
  QPointer<QLineEdit> editor_;
  const TableRec* shownTable_ = nullptr;
  int shownRows_ = -1, shownCols_ = -1;
  // The selected rows while Shift is held (shiftRange_).
  bool shiftRange_ = false;
  int firstRun_ = 1, lastRun_ = 1;
  bool syncing_ = false;
  bool sizing_ = false;
  bool reopenPending_ = false;
  uint32_t activatedAt_ = 0;
  int lastFrameWidth_ = 0;
  QWidget* watchedFrame_ = nullptr;
};

// The window of a kind; nullptr while the kind has no table.
TTableForm* TableForm(int kind);
// Makes and frees the table windows as the tables come and go, puts them in
// the main window's MDI area and window table, and adds the window's own
// commands to the command registry (AttachTableWindows adds the rest);
// false when they were attached already.
bool AttachTableForms(ZorMainWindow* main);
// Undoes the attachment (tests).
void DetachTableForms();

// What the grid's right clicks, clipboard keys, corner and header double
// clicks open: the table commands and dialogs, which the windows' start-up
// installs. Default: nothing opens.
class TableGridActions {
 public:
  virtual ~TableGridActions() = default;
  // The context menu of a right click at grid cell (col, row).
  virtual void ContextMenu(TTableForm* /*form*/, int /*col*/, int /*row*/, const QPoint& /*globalPos*/) {}
  virtual void Copy(TTableForm* /*form*/, bool /*withHeaders*/) {}
  virtual void Cut(TTableForm* /*form*/) {}
  virtual void Paste(TTableForm* /*form*/) {}
  // The Lookup grid's corner: Paste Special.
  virtual void PasteSpecial(TTableForm* /*form*/) {}
  // The Alter Values dialog of column col of the current table of a kind.
  virtual void AlterColumnValues(int /*kind*/, int /*col*/) {}
};
TableGridActions& GridActions();
void InstallTableGridActions(TableGridActions* a);  // nullptr: the default

}  // namespace zor
