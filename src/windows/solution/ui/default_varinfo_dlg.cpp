/*
 * Lets the user edit, in a grid with one row per first letter, the guess, limits, display format
 * and units that variables get by default. The table model keeps no values: it reads and writes
 * cells through the dialog's session, which also judges them. Typed text reaches the session
 * through setData, while style and digits are set from pop-up menus that then reload the model. OK
 * and Store first commit an open cell editor, then ask the session, and on a refusal return to the
 * cell it names. The last part runs the dialog modally as a command.
 */
#include "windows/solution/ui/default_varinfo_dlg.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "app/shell_state.h"
#include "core/numformat.h"

namespace zor {

// ---- The grid's model ----

int DefVarTableModel::rowCount(const QModelIndex& parent) const {
  // The table is flat: a valid parent is a cell, and cells have no rows below them.
  return parent.isValid() ? 0 : kDefaultVarLetters;
}
int DefVarTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kDefVarColumns; }

QVariant DefVarTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const int row = index.row(), col = index.column();
  switch (role) {
    case Qt::DisplayRole:
    // The editor opens with the same text the cell shows.
    case Qt::EditRole:
      return QString::fromStdString(s_.CellText(row, col));
    case Qt::TextAlignmentRole:
      if (col == kDefVarLetter || col == kDefVarStyle || col == kDefVarDigits) return int(Qt::AlignCenter);
      if (col >= kDefVarGuess && col <= kDefVarUpper) return int(Qt::AlignRight | Qt::AlignVCenter);
      return int(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::ForegroundRole:
      // Digits are grayed where the row's style makes no use of them; PopMenu opens no digit menu
      // there either.
      if (col == kDefVarDigits && !s_.DigitsActive(row)) return QColor(Qt::gray);
      return {};
    case Qt::BackgroundRole:
      if (col == kDefVarLetter) return QApplication::palette().button();
      return {};
    default: return {};
  }
}

QVariant DefVarTableModel::headerData(int section, Qt::Orientation o, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (o == Qt::Vertical) return {};
  // "Display" heads the style column and serves the digits column too, whose own title is empty.
  static const char* kTitles[kDefVarColumns] = {"First\nLetter", "Guess", "Lower", "Upper", "Display", "", "Units"};
  return section >= 0 && section < kDefVarColumns ? QString(kTitles[section]) : QVariant();
}

bool DefVarTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || role != Qt::EditRole) return false;
  const bool ok = s_.SetCellText(index.row(), index.column(), value.toString().toStdString());
  // Sent even when the text is refused, so that the view draws what the session now holds, not
  // what was typed.
  emit dataChanged(index, index);
  return ok;
}

Qt::ItemFlags DefVarTableModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  if (!DefaultVarInfoSession::Selectable(index.column())) return Qt::ItemIsEnabled;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

// Nothing happens between the two calls because the values live in the session; the reset only
// makes the view read every cell again. It also clears the view's current cell and selection.
void DefVarTableModel::Reload() {
  beginResetModel();
  endResetModel();
}

// ---- The dialog ----

TDVarInfoDlg::TDVarInfoDlg(QWidget* parent) : TDlgForm(parent) {
  setWindowTitle("Default Variable Information");
  setObjectName("DVarInfoDlg");
  HelpContext = 39;
  model_ = new DefVarTableModel(session_);
  grid_ = new QTableView(this);
  grid_->setObjectName("Grid");
  grid_->setModel(model_);
  grid_->verticalHeader()->hide();
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  grid_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                         QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
  // Widths grow with the screen's resolution but never shrink below those for 96 dots per inch. At
  // 120, a number column is 85 * 120 / 96 = 106 pixels wide and the digits column 20 + 12 = 32.
  const int ppi = std::max(96, logicalDpiX());
  const int rowHeight = ppi <= 100 ? 19 : 20;
  grid_->verticalHeader()->setDefaultSectionSize(rowHeight);
  grid_->setColumnWidth(kDefVarLetter, 64);
  for (int c = kDefVarGuess; c <= kDefVarUpper; ++c) grid_->setColumnWidth(c, 85 * ppi / 96);
  // The style column is wide enough for the "Display" heading it carries
  // for both narrow columns.
  grid_->setColumnWidth(kDefVarStyle, std::max(16 * ppi / 96 + 12,
                                               grid_->horizontalHeader()->fontMetrics().horizontalAdvance("Display") + 12));
  grid_->setColumnWidth(kDefVarDigits, 16 * ppi / 96 + 12);
  grid_->horizontalHeader()->setStretchLastSection(true);
  // An item view gets its mouse presses on the viewport, so a filter on the grid itself would miss
  // them.
  grid_->viewport()->installEventFilter(this);
  grid_->setMinimumSize(560, rowHeight * 14);

  ok_ = new QPushButton("OK", this);
  ok_->setObjectName("OKBtn");
  ok_->setDefault(true);
  cancel_ = new QPushButton("Cancel", this);
  cancel_->setObjectName("CancelBtn");
  store_ = new QPushButton("Store", this);
  store_->setObjectName("Store");
  load_ = new QPushButton("Load", this);
  load_->setObjectName("LoadBTN");
  connect(ok_, &QPushButton::clicked, this, &TDVarInfoDlg::OKBtnClick);
  // Connected to reject(), which QDialog also calls for Escape, so both ways out tell the session
  // to cancel.
  connect(cancel_, &QPushButton::clicked, this, &TDVarInfoDlg::reject);
  connect(store_, &QPushButton::clicked, this, &TDVarInfoDlg::StoreClick);
  connect(load_, &QPushButton::clicked, this, &TDVarInfoDlg::LoadClick);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(ok_);
  buttons->addWidget(cancel_);
  buttons->addStretch();
  buttons->addWidget(store_);
  buttons->addWidget(load_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(grid_);
  layout->addLayout(buttons);
  resize(600, rowHeight * 18 + 60);
  grid_->setCurrentIndex(model_->index(0, kDefVarGuess));
}

void TDVarInfoDlg::GoBackTo(int row, int col) {
  const QModelIndex bad = model_->index(row, col);
  grid_->setCurrentIndex(bad);
  grid_->selectionModel()->select(bad, QItemSelectionModel::ClearAndSelect);
}

bool TDVarInfoDlg::eventFilter(QObject* o, QEvent* e) {
  if (o == grid_->viewport() && e->type() == QEvent::MouseButtonPress) {
    auto* me = static_cast<QMouseEvent*>(e);
    const QModelIndex at = grid_->indexAt(me->position().toPoint());
    int row = 0, col = 0;
    // Asked before the menus are considered, so an entry the session refuses blocks them as well.
    // A press on the current cell is let through, so the user can correct it there. Returning true
    // keeps the press from the view, which would otherwise move on.
    if (at.isValid() && at != grid_->currentIndex() && session_.RefuseMove(row, col)) {
      GoBackTo(row, col);
      return true;
    }
    // These two columns are set by menu, so the press is kept from the view and starts no cell
    // editor.
    if (at.isValid() && (at.column() == kDefVarStyle || at.column() == kDefVarDigits)) {
      PopMenu(at.row(), at.column());
      return true;
    }
  }
  return TDlgForm::eventFilter(o, e);
}

void TDVarInfoDlg::PopMenu(int row, int col) {
  if (col == kDefVarDigits && !session_.DigitsActive(row)) return;
  auto* menu = new QMenu(this);
  // popup() returns at once, so the menu has to outlive this function; it frees itself when
  // closed.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu_ = menu;
  const DecForm f = session_.Records()[row].DisplayF;
  auto item = [menu](const QString& text, bool checked) {
    QAction* a = menu->addAction(text);
    a->setCheckable(true);
    a->setChecked(checked);
    return a;
  };
  if (col == kDefVarStyle) {
    menu->setObjectName("StyleMenu");
    const std::pair<const char*, uint8_t> styles[] = {{"&Auto", DecStyle::Auto},
                                                      {"&Fixed decimal", DecStyle::FixedDecimal},
                                                      {"&Exponential", DecStyle::FloatDecimal},
                                                      {"&Hidden", DecStyle::NoShow}};
    for (const auto& [text, value] : styles) {
      // A copy: a lambda does not capture a structured binding with every compiler.
      const uint8_t style = value;
      // Row and style are captured by value, because the choice is made after this function has
      // returned.
      connect(item(text, f.Style == style), &QAction::triggered, this, [this, row, style] {
        session_.SetStyle(row, style);
        model_->Reload();
      });
    }
  } else {
    menu->setObjectName("DigitMenu");
    for (int d = 0; d <= 9; ++d)
      connect(item(QString::number(d), f.Digits == d), &QAction::triggered, this, [this, row, d] {
        session_.SetDigits(row, d);
        model_->Reload();
      });
  }
  // visualRect answers in viewport coordinates, so the viewport, not the grid, maps them to the
  // screen. The menu opens over the cell's top-left corner.
  const QRect cell = grid_->visualRect(model_->index(row, col));
  menu->popup(grid_->viewport()->mapToGlobal(cell.topLeft()));
}

// An open cell editor hands its text to the model when it loses the focus.
void TDVarInfoDlg::CommitEdit() {
  QWidget* f = QApplication::focusWidget();
  // A focused widget inside the grid is taken to be the editor. Moving the focus to the grid makes
  // it commit through setData; without this, a button that takes no focus, or the Enter key, could
  // leave the session judging the old text.
  if (f != nullptr && f != grid_ && grid_->isAncestorOf(f)) grid_->setFocus();
}

void TDVarInfoDlg::OKBtnClick() {
  CommitEdit();
  // On a refusal the dialog stays open, with the cell at fault current and selected.
  if (!session_.Ok()) {
    GoBackTo(session_.ErrorRow(), session_.ErrorCol());
    return;
  }
  accept();
}

void TDVarInfoDlg::reject() {
  // The session is told first, while the dialog is still open.
  session_.Cancel();
  TDlgForm::reject();
}

void TDVarInfoDlg::StoreClick() {
  CommitEdit();
  const auto r = session_.Store();
  if (r == DefaultVarInfoSession::StoreResult::Refused) {
    GoBackTo(session_.ErrorRow(), session_.ErrorCol());
    return;
  }
  // Three outcomes: a refusal has already returned to its cell, a completed store closes the
  // dialog as OK does, and any other result leaves it open with the entries as they are.
  if (r == DefaultVarInfoSession::StoreResult::Stored) accept();
}

void TDVarInfoDlg::LoadClick() {
  // The grid is reread only if the session did load something; otherwise the current cell and
  // selection stay.
  if (session_.Load()) model_->Reload();
}

// ---- The command ----

namespace {

class QtDefaultVarInfoDialog : public DefaultVarInfoDialogService {
 public:
  void Open() override {
    // The earlier value is put back after exec() returns, so opening this from within another
    // dialog does not clear that dialog's flag.
    const bool hold = Shell().DialogActive;
    Shell().DialogActive = true;
    TDVarInfoDlg dlg(QApplication::activeWindow());
    dlg.exec();
    Shell().DialogActive = hold;
  }
};

}  // namespace

void RegisterDefaultVarInfoDialog() {
  // Static because the command keeps using the pointer after this function returns.
  static QtDefaultVarInfoDialog dialog;
  RegisterDefaultVarInfoCommand(&dialog);
}

}  // namespace zor
