/*
 * Edits the units of a routine's variables in a grid whose cells are a working copy: the
 * constructor fills them from the model, and OKBtnClick writes them back, so Cancel leaves the
 * model's units alone. A right click or double click on a units cell makes it current and calls
 * PickUnits, which puts a text from the units list into it. The model is held by reference and
 * must outlive the dialog.
 */
#include "units/ui/func_proc_units_dlg.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>

#include "units/ui/sel_units_dlg.h"

namespace zor {

TFuncProcUnits::TFuncProcUnits(RoutineUnitsModel& model, const QString& caption, QWidget* parent)
    : TDlgForm(parent), model_(model), grid_(new QTableWidget(this)) {
  setObjectName("FuncProcUnits");
  setWindowTitle(caption.isEmpty() ? QString("Enter units for the following variables") : caption);
  grid_->setObjectName("Grid");
  grid_->setColumnCount(2);
  grid_->setRowCount(model.RowCount());
  grid_->setHorizontalHeaderLabels({"VARIABLE", "UNITS"});
  grid_->verticalHeader()->hide();
  grid_->setColumnWidth(0, 128);
  grid_->setColumnWidth(1, 206);
  grid_->horizontalHeader()->setStretchLastSection(true);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  // Double click is not among the triggers, which leaves it free to open the units list below.
  grid_->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed |
                         QAbstractItemView::SelectedClicked);
  grid_->setContextMenuPolicy(Qt::CustomContextMenu);
  for (int r = 0; r < model.RowCount(); ++r) {
    auto* name = new QTableWidgetItem(QString::fromStdString(model.Name(r)));
    name->setFlags(Qt::ItemIsEnabled);  // only the units are edited
    name->setTextAlignment(Qt::AlignCenter);
    auto* units = new QTableWidgetItem(QString::fromStdString(model.Units(r)));
    units->setTextAlignment(Qt::AlignCenter);
    grid_->setItem(r, 0, name);
    grid_->setItem(r, 1, units);
  }
  const int rowH = grid_->verticalHeader()->defaultSectionSize();
  const int headerH = grid_->horizontalHeader()->sizeHint().height();
  // A long list shows this many rows and scrolls to the rest; a short one replaces the number
  // below.
  int visibleRows = kRoutineUnitsFullRows - 1;
  if (model.MissingRows() > 0) {
    // A short list shows whole, without scroll bars, and the grid shrinks.
    grid_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    visibleRows = model.RowCount();
  }
  // The 18 pixels make room for the vertical scroll bar, which a short list does not have. With a
  // frame 1 pixel wide, the width is 334 + 2 = 336 for a short list and 354 for a long one.
  grid_->setFixedSize(128 + 206 + 2 * grid_->frameWidth() + (model.MissingRows() > 0 ? 0 : 18),
                      headerH + visibleRows * rowH + 2 * grid_->frameWidth() + 1);

  auto* ok = new QPushButton("OK", this);
  ok->setDefault(true);
  auto* cancel = new QPushButton("Cancel", this);
  cancel->setAutoDefault(false);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  buttons->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(grid_);
  layout->addLayout(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);

  connect(ok, &QPushButton::clicked, this, &TFuncProcUnits::OKBtnClick);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(grid_, &QTableWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    // A click below the last row gives an invalid index. The cell is made current first because
    // PickUnits works on the current row.
    const QModelIndex i = grid_->indexAt(at);
    if (!i.isValid() || i.column() != 1) return;
    grid_->setCurrentCell(i.row(), 1);
    PickUnits();
  });
  connect(grid_, &QTableWidget::cellDoubleClicked, this, [this](int row, int col) {
    if (col != 1) return;
    grid_->setCurrentCell(row, 1);
    PickUnits();
  });
  // The name column cannot be selected: a click there moves to the units.
  connect(grid_, &QTableWidget::currentCellChanged, this, [this](int row, int col) {
    // This emits the signal again, now with column 1, so the handler stops after one extra call.
    if (col == 0 && row >= 0) grid_->setCurrentCell(row, 1);
  });
  if (model.RowCount() > 0) grid_->setCurrentCell(0, 1);
  grid_->setFocus();
}

void TFuncProcUnits::PickUnits() {
  const int row = grid_->currentRow();
  // The current row is -1 when no cell is current, as in a grid without rows.
  if (row < 0) return;
  // Beside the dialog, a little higher.
  if (auto text = PickUnitsFromList(this, -36)) grid_->item(row, 1)->setText(QString::fromStdString(*text));
}

void TFuncProcUnits::OKBtnClick() {
  // Leaving the current cell commits a cell still being edited.
  grid_->setCurrentItem(nullptr);
  // Grid row r and model row r are the same variable, because the constructor filled them in order
  // and sorting is not turned on. Every row is set before Ok runs.
  for (int r = 0; r < model_.RowCount(); ++r) model_.SetUnits(r, grid_->item(r, 1)->text().toStdString());
  model_.Ok();
  accept();
}

// An empty model gives the same answer as Cancel, without building the dialog.
bool EnterRoutineUnits(RoutineUnitsModel& model, const QString& caption, QWidget* parent) {
  if (model.Empty()) return false;
  TFuncProcUnits dlg(model, caption, parent != nullptr ? parent : QApplication::activeWindow());
  return dlg.exec() == QDialog::Accepted;
}

}  // namespace zor
