/*
 * Lets the user edit a whole array of the current block as a table of cells and writes it out when
 * OK is pressed. The cells live in grid_, counted from 1, and the table widget, counted from 0,
 * only mirrors them. Loading, resizing and pasting change grid_ first and then call ShowGrid,
 * while typing in a cell goes the other way through itemChanged. The filling_ flag separates the
 * two directions, so code that fills the table has to set it. The window's place and size are kept
 * in ArrayEditorState() for the next opening.
 */
#include "tables/ui/array_editor_dlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/errors.h"
#include "core/host.h"
#include "core/message_ids.h"
#include "core/ui/plain_text.h"

namespace zor {

namespace {

constexpr int kArrayEditorHelpContext = 220;

QString Q(const std::string& s) { return QString::fromStdString(s); }

QToolButton* Arrow(Qt::ArrowType a, const char* name, QWidget* parent) {
  auto* b = new QToolButton(parent);
  b->setArrowType(a);
  b->setObjectName(name);
  // Holding the button down keeps sending clicks, so the count goes on stepping.
  b->setAutoRepeat(true);
  b->setFixedSize(18, 12);
  return b;
}

// An edit for at most 3 digits with up/down buttons beside it.
QWidget* CountBox(QLineEdit*& edit, QToolButton*& up, QToolButton*& down, const char* name, QWidget* parent) {
  auto* w = new QWidget(parent);
  // The edit and both arrows are handed back through the reference parameters. They belong to the
  // returned widget, directly or as its children, so the caller must not delete them.
  edit = new QLineEdit(w);
  edit->setObjectName(name);
  // Three characters limit a typed count to 999.
  edit->setMaxLength(3);
  edit->setFixedWidth(44);
  up = Arrow(Qt::UpArrow, (std::string(name) + "Up").c_str(), w);
  down = Arrow(Qt::DownArrow, (std::string(name) + "Down").c_str(), w);
  auto* arrows = new QVBoxLayout;
  arrows->setSpacing(0);
  arrows->addWidget(up);
  arrows->addWidget(down);
  auto* l = new QHBoxLayout(w);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(1);
  l->addWidget(edit);
  l->addLayout(arrows);
  return w;
}

}  // namespace

// ---- The grid ---------------------------------------------------------------------

ArrayGridWidget::ArrayGridWidget(QWidget* parent) : QTableWidget(parent) {
  setObjectName("Grid");
  // With contiguous selection the marked cells form one rectangle, which is why CopyButtonClick
  // can use the first range alone.
  setSelectionMode(QAbstractItemView::ContiguousSelection);
  setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                  QAbstractItemView::EditKeyPressed);
  setTabKeyNavigation(true);
}

// Copy and paste are passed on as signals, because the dialog holds the grid that both work on.
void ArrayGridWidget::keyPressEvent(QKeyEvent* e) {
  if (e->matches(QKeySequence::Copy)) {
    emit copyRequested();
    return;
  }
  if (e->matches(QKeySequence::Paste)) {
    emit pasteRequested();
    return;
  }
  // Enter outside a cell editor moves one row down and stops at the last row. Returning here keeps
  // the key from going on to the dialog, where it could press a button such as OK.
  if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && state() != EditingState) {
    if (currentRow() + 1 < rowCount()) setCurrentCell(currentRow() + 1, currentColumn());
    return;
  }
  QTableWidget::keyPressEvent(e);
}

void ArrayGridWidget::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
  // The base class closes the editor first; only then is it sound to move the current cell.
  QTableWidget::closeEditor(editor, hint);
  // Enter in the cell editor stores the text and goes one row down.
  if (hint == QAbstractItemDelegate::SubmitModelCache && currentRow() + 1 < rowCount())
    setCurrentCell(currentRow() + 1, currentColumn());
}

// ---- The dialog ---------------------------------------------------------------------

TInsertArrayDlg::TInsertArrayDlg(const ArrayLineFit& fit, QWidget* parent) : TDlgForm(parent), fit_(fit) {
  setObjectName("InsertArrayDlg");
  setWindowTitle("Array Editor");
  HelpContext = kArrayEditorHelpContext;

  names_ = new QComboBox(this);
  names_->setObjectName("ArrayNameList");
  names_->setEditable(true);
  // A typed name stays in the edit field only and does not become an entry of the list when Enter
  // is pressed.
  names_->setInsertPolicy(QComboBox::NoInsert);
  names_->setMinimumContentsLength(16);
  // This prompt takes position 0, so elsewhere an index above 0 means a real array.
  names_->addItem(kEnterName);
  for (const std::string& n : EditableArrays(CurrentBlock(), Editor().Text())) names_->addItem(Q(n));
  auto* rowBox = CountBox(rows_, rowUp_, rowDown_, "RowEdit", this);
  auto* colBox = CountBox(cols_, colUp_, colDown_, "ColEdit", this);
  notation_ = new QCheckBox("Use Array Range Notation", this);
  notation_->setObjectName("UseArrayNotation");
  notation_->setChecked(true);
  copy_ = new QToolButton(this);
  copy_->setObjectName("CopyButton");
  copy_->setText("Copy");
  SetTextToolTip(copy_, "Copy");
  paste_ = new QToolButton(this);
  paste_->setObjectName("PasteButton");
  paste_->setText("Paste");
  SetTextToolTip(paste_, "Paste");
  table_ = new ArrayGridWidget(this);
  // A column starts one logical inch wide but at least 60 pixels: 96 on a 96 dpi screen.
  table_->horizontalHeader()->setDefaultSectionSize(std::max(logicalDpiX(), 60));
  ok_ = new QPushButton("OK", this);
  ok_->setObjectName("OKBtn");
  cancel_ = new QPushButton("Cancel", this);
  cancel_->setObjectName("Cancel");

  auto* top = new QHBoxLayout;
  top->addWidget(new TextLabel("Array", this));
  top->addWidget(names_, 1);
  top->addSpacing(8);
  top->addWidget(new TextLabel("Rows", this));
  top->addWidget(rowBox);
  top->addWidget(new TextLabel("Columns", this));
  top->addWidget(colBox);
  auto* second = new QHBoxLayout;
  second->addWidget(notation_);
  second->addStretch();
  second->addWidget(copy_);
  second->addWidget(paste_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok_);
  buttons->addWidget(cancel_);
  auto* l = new QVBoxLayout(this);
  l->addLayout(top);
  l->addLayout(second);
  l->addWidget(table_, 1);
  l->addLayout(buttons);

  // The array last written comes first; otherwise the first listed array.
  const ArrayEditorMemory& memory = ArrayEditorState();
  int chosen = memory.lastName.empty() ? -1 : names_->findText(Q(memory.lastName), Qt::MatchFixedString);
  // Both -1, for nothing found, and 0, the prompt, count as no array. With a prompt and two arrays
  // the choice falls on entry 1; with the prompt alone it stays 0.
  if (chosen < 1) chosen = names_->count() > 1 ? 1 : 0;
  // A grid of 10 rows and 1 column is the starting point when there is no array to load.
  grid_.Resize(10, 1);
  names_->setCurrentIndex(chosen);
  // Loading is done by hand, since the activated signal is connected later and is sent only for a
  // choice made by the user.
  if (chosen > 0) LoadArray(names_->itemText(chosen));
  ShowGrid();
  // A remembered width or height of 0 means that no size has been stored yet, so the default size
  // applies.
  if (memory.width > 0 && memory.height > 0) resize(memory.width, memory.height);
  else resize(420, 380);
  if (memory.left > 0 && memory.top > 0) move(memory.left, memory.top);

  connect(names_, &QComboBox::activated, this, &TInsertArrayDlg::NameChosen);
  // The column headers are built from the array name, so they follow each letter typed.
  connect(names_, &QComboBox::editTextChanged, this, [this] { SetHeaders(); });
  // The textEdited signal reports typing only, so the setText calls in ShowGrid do not come back
  // here. Text that is no valid count leaves the grid as it is.
  connect(rows_, &QLineEdit::textEdited, this, [this](const QString& t) {
    if (auto n = ParseGridCount(t.toStdString())) SizeChanged(*n, grid_.Cols());
  });
  connect(cols_, &QLineEdit::textEdited, this, [this](const QString& t) {
    if (auto n = ParseGridCount(t.toStdString())) SizeChanged(grid_.Rows(), *n);
  });
  connect(rowUp_, &QToolButton::clicked, this, [this] { SpinRow(1); });
  connect(rowDown_, &QToolButton::clicked, this, [this] { SpinRow(-1); });
  connect(colUp_, &QToolButton::clicked, this, [this] { SpinCol(1); });
  connect(colDown_, &QToolButton::clicked, this, [this] { SpinCol(-1); });
  connect(copy_, &QToolButton::clicked, this, &TInsertArrayDlg::CopyButtonClick);
  connect(paste_, &QToolButton::clicked, this, &TInsertArrayDlg::PasteButtonClick);
  connect(table_, &ArrayGridWidget::copyRequested, this, &TInsertArrayDlg::CopyButtonClick);
  connect(table_, &ArrayGridWidget::pasteRequested, this, &TInsertArrayDlg::PasteButtonClick);
  connect(table_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
    // Table cell (0, 0) is grid cell (1, 1). While ShowGrid fills the table this is skipped, as
    // the text came from the grid in the first place.
    if (!filling_) grid_.SetCell(item->row() + 1, item->column() + 1, item->text().toStdString());
  });
  connect(table_, &QTableWidget::currentCellChanged, this, [this] { UpdateButtons(); });
  // The clipboard can also change from another program, and the Paste button has to follow that.
  connect(QApplication::clipboard(), &QClipboard::dataChanged, this, [this] { UpdateButtons(); });
  connect(ok_, &QPushButton::clicked, this, &TInsertArrayDlg::OKBtnClick);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  UpdateButtons();
  names_->setFocus();
}

TInsertArrayDlg::~TInsertArrayDlg() = default;

void TInsertArrayDlg::showEvent(QShowEvent* e) {
  TDlgForm::showEvent(e);
  // Once laid out, the dialog takes no more room than the grid needs.
  QTimer::singleShot(0, this, [this] { FitToGrid(); });
}

void TInsertArrayDlg::NameChosen(int index) {
  // Choosing the prompt loads nothing and keeps the cells as they are.
  if (index > 0) LoadArray(names_->itemText(index));
  ShowGrid();
}

void TInsertArrayDlg::LoadArray(const QString& name) { LoadArrayIntoGrid(CurrentBlock(), name.toStdString(), grid_); }

// Rebuilds the table from grid_. Rows and columns that were added have no items yet, so those are
// created here, while existing ones just get new text.
void TInsertArrayDlg::ShowGrid() {
  filling_ = true;
  table_->setRowCount(grid_.Rows());
  table_->setColumnCount(grid_.Cols());
  for (int r = 1; r <= grid_.Rows(); ++r)
    for (int c = 1; c <= grid_.Cols(); ++c) {
      QTableWidgetItem* item = table_->item(r - 1, c - 1);
      if (item == nullptr) {
        item = new QTableWidgetItem;
        table_->setItem(r - 1, c - 1, item);
      }
      item->setText(Q(grid_.Cell(r, c)));
    }
  filling_ = false;
  rows_->setText(QString::number(grid_.Rows()));
  cols_->setText(QString::number(grid_.Cols()));
  SetHeaders();
  FitToGrid();
}

void TInsertArrayDlg::SetHeaders() {
  const std::string name = names_->currentText().toStdString();
  QStringList cols, rows;
  for (int c = 1; c <= grid_.Cols(); ++c) cols << Q(ArrayColumnHeader(name, c, grid_.Cols()));
  for (int r = 1; r <= grid_.Rows(); ++r) rows << Q(ArrayRowHeader(r));
  table_->setHorizontalHeaderLabels(cols);
  table_->setVerticalHeaderLabels(rows);
}

void TInsertArrayDlg::SizeChanged(int rows, int cols) {
  grid_.Resize(rows, cols);
  // The boxes keep what was typed while it is being typed; the grid follows.
  filling_ = true;
  // The size is taken from grid_ and not from the arguments, so the table shows whatever Resize
  // settled on.
  table_->setRowCount(grid_.Rows());
  table_->setColumnCount(grid_.Cols());
  filling_ = false;
  ShowGrid();
}

void TInsertArrayDlg::SpinRow(int step) {
  const int before = grid_.Rows();
  SizeChanged(before + step, grid_.Cols());
  // The window grows only if the grid really gained a row, not when stepping down or when the size
  // stayed the same.
  if (grid_.Rows() > before) GrowBy(0, table_->verticalHeader()->defaultSectionSize());
}

void TInsertArrayDlg::SpinCol(int step) {
  const int before = grid_.Cols();
  SizeChanged(grid_.Rows(), before + step);
  if (grid_.Cols() > before) GrowBy(table_->horizontalHeader()->defaultSectionSize(), 0);
}

// Enlarges the dialog by one row or column if its frame still ends within the main window, or
// within the screen if there is none. With a bottom edge at 700, a row of 30 and room down to 767,
// 730 fits and the dialog grows; otherwise the table scrolls.
void TInsertArrayDlg::GrowBy(int dw, int dh) {
  QRect room = screen() != nullptr ? screen()->availableGeometry() : QRect(0, 0, 1 << 15, 1 << 15);
  if (QWidget* main = MainWindow()) room = QRect(main->mapToGlobal(QPoint(0, 0)), main->size());
  const QRect now = frameGeometry();
  if (dh > 0 && now.bottom() + dh <= room.bottom()) resize(width(), height() + dh);
  if (dw > 0 && now.right() + dw <= room.right()) resize(width() + dw, height());
  FitToGrid();
}

void TInsertArrayDlg::FitToGrid() {
  // Before the dialog is shown its widgets have no final sizes, so the call from the constructor
  // does nothing; showEvent arranges a later one.
  if (!isVisible()) return;
  const QHeaderView* h = table_->horizontalHeader();
  const QHeaderView* v = table_->verticalHeader();
  const int frame = 2 * table_->frameWidth();
  const int fullW = v->width() + h->length() + frame;
  const int fullH = h->height() + v->length() + frame;
  // Room for a scroll bar that shows because the other direction does not fit.
  const int bar = table_->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  const QSize view = table_->size();
  const int wantW = fullW + (fullH > view.height() ? bar : 0);
  const int wantH = fullH + (fullW > view.width() ? bar : 0);
  const QSize extra = size() - view;
  const QSize least = minimumSizeHint();
  // The dialog is only made smaller here, and not below its minimum hint. With a width of 420, a
  // table view of 400 and a grid needing 138, the wish is 138 + 20 = 158; a hint of 300 raises
  // that to 300, so the width becomes 300.
  const int w = std::min(width(), std::max(least.width(), wantW + extra.width()));
  const int hgt = std::min(height(), std::max(least.height(), wantH + extra.height()));
  if (w != width() || hgt != height()) resize(w, hgt);
}

void TInsertArrayDlg::UpdateButtons() {
  copy_->setEnabled(true);
  paste_->setEnabled(!QApplication::clipboard()->text().isEmpty());
}

void TInsertArrayDlg::CopyButtonClick() {
  const QList<QTableWidgetSelectionRange> ranges = table_->selectedRanges();
  // Without a selection the current cell alone is copied. If there is no current cell either, -1 +
  // 1 gives 0 and the test below ends the copy.
  int top = table_->currentRow() + 1, left = table_->currentColumn() + 1, bottom = top, right = left;
  if (!ranges.isEmpty()) {
    top = ranges.front().topRow() + 1;
    left = ranges.front().leftColumn() + 1;
    bottom = ranges.front().bottomRow() + 1;
    right = ranges.front().rightColumn() + 1;
  }
  if (top < 1 || left < 1) return;
  QApplication::clipboard()->setText(Q(CopyGridCells(grid_, top, left, bottom, right)));
  // Reduces the selection to its top left cell, which is also where a following paste would begin.
  table_->setCurrentCell(top - 1, left - 1);
  UpdateButtons();
}

void TInsertArrayDlg::PasteButtonClick() {
  const QString text = QApplication::clipboard()->text();
  if (text.isEmpty()) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // With no current cell the row and column of -1 are raised to 0, so the paste starts at cell (1,
  // 1).
  const int row = std::max(table_->currentRow(), 0) + 1, col = std::max(table_->currentColumn(), 0) + 1;
  const bool ok = PasteIntoGrid(grid_, text.toStdString(), row, col);
  // The table is redrawn whatever the result, so it agrees with grid_ after a failed paste too.
  // The beep follows once the normal cursor is back.
  ShowGrid();
  QApplication::restoreOverrideCursor();
  if (!ok) ErrorBeep();
  table_->setFocus();
}

void TInsertArrayDlg::OKBtnClick() {
  // A cell still being typed in counts: leaving its editor stores its text.
  ok_->setFocus();
  // Place and size are stored before writing, so they are remembered even if the array is refused.
  // Leaving by Cancel does not store them.
  ArrayEditorMemory& memory = ArrayEditorState();
  memory.left = x();
  memory.top = y();
  memory.width = width();
  memory.height = height();
  if (WriteArrayBlock(names_->currentText().toStdString(), grid_, notation_->isChecked(), fit_)) {
    accept();
    return;
  }
  // The error number has to be saved before ClearError resets the state, as both the message and
  // the choice of focus depend on it. The dialog stays open: a missing row leads back to the
  // table, other errors to the name.
  const int id = ErrorState;
  ClearError();
  Alert(LoadMessage(id), kAlertInformation, true);
  if (id == kMsgMissingRow) table_->setFocus();
  else names_->setFocus();
}

}  // namespace zor
