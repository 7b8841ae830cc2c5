/*
 * Shows and edits the guesses, limits, display formats, units and comments of variables in a grid
 * whose contents come from a VarInfoSession; the table model and the delegate hold no values of
 * their own. An edit goes to the session and is followed by Refresh, which repaints, or by
 * SetSize, which also resets the model and lays out columns and captions again. The session
 * remembers a cell whose text could not be read, and the dialog leads the user back to it. Mouse
 * and key handling sits in one event filter. Leaving by OK or Print accepts, and leaving any other
 * way cancels the session once.
 */
#include "windows/solution/ui/varinfo_dlg.h"
#include "core/ui/plain_text.h"
#include "windows/solution/varinfo_file.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

#include "app/child_windows.h"
#include "app/commands.h"
#include "app/shell_state.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/options.h"
#include "core/paths.h"
#include "documents/doc_model.h"
#include "reports/print/print_plan.h"
#include "reports/print/ui/print_surfaces.h"
#include "units/ui/sel_units_dlg.h"
#include "windows/solution/ui/display_painter.h"

namespace zor {

namespace {

// The units list beside the dialog, 36 pixels higher.
std::optional<std::string> OpenUnitsList(QWidget* parent, QPoint /*topLeft*/, const std::string& /*current*/) {
  return PickUnitsFromList(parent, -36);
}
UnitsListOpener g_unitsList = OpenUnitsList;

// Column widths in design pixels (96 per inch); the last takes the rest.
constexpr int kColumnWidths[10] = {150, 94, 94, 94, 16, 16, 16, 140, 16, 100};
// These heights go to Qt unscaled, unlike the widths above, which SetSize multiplies by the dpi
// ratio.
constexpr int kPanel1Height = 63, kPanel2Height = 40, kRowHeight = 18;

// Red is in the third byte and blue in the lowest, so 0xFF8000 gives 255, 128, 0. Higher bits are
// ignored.
QColor Rgb(uint32_t c) { return QColor((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF); }

// The columns whose value can be dragged over other rows. Painting and hit testing both ask here,
// so a handle is drawn just where it can be grabbed.
bool FrameColumn(int col) { return col == kVarInfoGuess || col == kVarInfoLower || col == kVarInfoUpper || col == kVarInfoUnits; }

}  // namespace

// A null opener puts the built-in list back, so g_unitsList is not left null.
void SetVarInfoUnitsListOpener(UnitsListOpener opener) { g_unitsList = opener != nullptr ? opener : OpenUnitsList; }
UnitsListOpener VarInfoUnitsListOpener() { return g_unitsList; }

// ---- Model ----

VarInfoTableModel::VarInfoTableModel(TVarInfoDlg* dlg) : QAbstractTableModel(dlg), dlg_(dlg) {}

// A valid parent would mean children of a cell; a flat table answers zero for those, as Qt's item
// models expect.
int VarInfoTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : dlg_->session_.Rows();
}
int VarInfoTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : dlg_->session_.ColumnCount();
}

// Two different texts: the display role gives what the cell shows, and the edit role gives what an
// editor starts from, which is also what Copy takes.
QVariant VarInfoTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  if (role == Qt::DisplayRole) return QString::fromStdString(dlg_->session_.Cell(index.row(), index.column()).text);
  if (role == Qt::EditRole) return QString::fromStdString(dlg_->session_.EditText(index.row(), index.column()));
  return {};
}

// Answers true without asking whether the text could be read. The session keeps the position of a
// bad cell, and CurrentChanged deals with it when the user moves away.
bool VarInfoTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || role != Qt::EditRole) return false;
  dlg_->session_.SetEditText(index.row(), index.column(), value.toString().toStdString());
  dlg_->Refresh();
  return true;
}

Qt::ItemFlags VarInfoTableModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled;
  const int c = index.column();
  // Editing needs both the session's leave to select the cell and a column that holds text. The
  // style, digits, show and key columns are changed by clicks through CellClicked, so they get no
  // editor.
  if (dlg_->session_.CanSelect(index.row(), c)) {
    f |= Qt::ItemIsSelectable;
    if (c <= kVarInfoUpper || c == kVarInfoUnits || c == kVarInfoComment) f |= Qt::ItemIsEditable;
  }
  return f;
}

// A reset makes the view drop its current cell and column state, so callers note the row and
// column beforehand and set them again afterwards.
void VarInfoTableModel::Reload() {
  beginResetModel();
  endResetModel();
}

// ---- Drawing ----

VarInfoDelegate::VarInfoDelegate(TVarInfoDlg* dlg) : QStyledItemDelegate(dlg), dlg_(dlg) {}

// Draws the whole cell itself without calling the base class, so there is no selection highlight;
// the focus frame below marks the current cell instead.
void VarInfoDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  VarInfoSession& s = dlg_->session_;
  const QRect r = option.rect;
  const QColor back = s.ExternalBackground() ? Rgb(kVarInfoExternalBack) : QColor(Qt::white);
  p->save();
  p->fillRect(r, back);
  const VarInfoCell c = s.Cell(index.row(), index.column());
  QFont f = option.font;
  f.setBold(c.bold);
  f.setUnderline(c.underline);
  p->setFont(f);
  p->setPen(Rgb(c.color));
  const QFontMetrics fm(f);
  const QString text = QString::fromStdString(c.text);
  const int w = fm.horizontalAdvance(text);
  int x = r.left() + c.indent;
  // Ends the text 8 pixels before the right edge, but starts it no further left than 2 pixels
  // inside the cell, so a long number keeps its leading digits in view. In a cell from 0 to 93, a
  // 40 pixel text starts at 45, while a 100 pixel text would start at -15 and is moved to 2.
  if (c.align == VarInfoCell::Right) x = std::max(r.right() - w - 8, r.left() + 2);
  if (c.align == VarInfoCell::Centre) x = r.left() + std::max(0, (r.width() - w) / 2);
  const bool focused = dlg_->grid_->currentIndex() == index && FrameColumn(index.column()) && dlg_->grid_->hasFocus();
  // drawText with a point takes the baseline, so the ascent is added to the top of the cell.
  p->drawText(QPoint(x, r.top() + 2 + fm.ascent()), text);
  if (focused) {
    // The focus frame and, in its bottom-right corner, the handle that drags
    // the value over other rows.
    p->setPen(Qt::black);
    p->drawRect(r.adjusted(0, 0, -1, -1));
    p->fillRect(QRect(r.right() - 4, r.bottom() - 5, 5, 6), Qt::black);
  }
  // dragTo_ stays at -1 until the mouse has moved, so a mere press on the handle draws no range.
  if (dlg_->dragging_ && index.column() == dlg_->dragCol_ && dlg_->dragTo_ >= 0) {
    // A drag may go upwards: from row 5 to row 2 gives lo 2 and hi 5. Each row draws its own
    // sides, the first adds the top and the last the bottom, which together make one dashed frame.
    const int lo = std::min(dlg_->dragFrom_, dlg_->dragTo_), hi = std::max(dlg_->dragFrom_, dlg_->dragTo_);
    if (index.row() >= lo && index.row() <= hi) {
      p->setPen(QPen(Qt::black, 1, Qt::DashLine));
      p->drawLine(r.topLeft(), r.bottomLeft());
      p->drawLine(r.topRight(), r.bottomRight());
      if (index.row() == lo) p->drawLine(r.topLeft(), r.topRight());
      if (index.row() == hi) p->drawLine(r.bottomLeft(), r.bottomRight());
    }
  }
  p->restore();
}

// ---- The dialog ----

TVarInfoDlg::TVarInfoDlg(const VarInfoCaller& caller, QWidget* parent) : TDlgForm(parent), session_(caller) {
  setWindowTitle("Variable Information");
  setObjectName("VarInfoDlg");
  HelpContext = 35;
  setMinimumSize(584, 200);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(4, 0, 4, 0);
  outer->setSpacing(0);

  auto* panel1 = new QWidget(this);
  panel1->setFixedHeight(kPanel1Height);
  panel1->setObjectName("Panel1");
  blocksBox_ = new QComboBox(panel1);
  blocksBox_->setObjectName("BlocksBox");
  // Added in the session's order, so an index in the box can be passed to SelectEntry unchanged.
  for (const VarInfoSession::Entry& e : session_.Entries()) blocksBox_->addItem(QString::fromStdString(e.caption));
  blocksBox_->setCurrentIndex(session_.SelectedEntry());
  blocksBox_->setVisible(session_.BlocksBoxVisible());
  blocksBox_->adjustSize();
  blocksBox_->setMinimumWidth(200);
  arraysCB_ = new QCheckBox("Show array variables", panel1);
  arraysCB_->setObjectName("ShowArrayElmtsCB");
  stringsCB_ = new QCheckBox("Show string variables", panel1);
  stringsCB_->setObjectName("ShowStringVarsCB");
  arraysCB_->move(8, 6);
  stringsCB_->move(8, 24);
  auto* label1 = new TextLabel("Variable", panel1);
  label1->setObjectName("Label1");
  guessBox_ = new QComboBox(panel1);
  guessBox_->addItems({"  Guess", "  Value"});
  auto* label3 = new TextLabel("Lower", panel1);
  auto* label4 = new TextLabel("Upper", panel1);
  auto* label5 = new TextLabel("Display", panel1);
  unitsBox_ = new QComboBox(panel1);
  unitsBox_->addItems({"  Units", " (Units)"});
  unitsBox_->setItemData(1, Rgb(kVarInfoDisplayUnits), Qt::ForegroundRole);
  keyLabel_ = new TextLabel("Key", panel1);
  commentLabel_ = new TextLabel("Comment", panel1);
  guessBox_->resize(90, 22);
  unitsBox_->resize(90, 22);
  // Indexed by grid column. The two nulls are the digits and show columns, which share the
  // "Display" caption with the style column. No layout manages these widgets; SetSize places them
  // over the grid.
  captions_ = {label1, guessBox_, label3, label4, label5, nullptr, nullptr, unitsBox_, keyLabel_, commentLabel_};
  outer->addWidget(panel1);

  grid_ = new QTableView(this);
  grid_->setObjectName("Grid");
  model_ = new VarInfoTableModel(this);
  grid_->setModel(model_);
  grid_->setItemDelegate(new VarInfoDelegate(this));
  grid_->horizontalHeader()->hide();
  grid_->verticalHeader()->hide();
  grid_->horizontalHeader()->setStretchLastSection(true);
  grid_->verticalHeader()->setDefaultSectionSize(kRowHeight);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  grid_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                         QAbstractItemView::AnyKeyPressed);
  grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Keys arrive at the table itself and mouse events at its viewport, so the filter has to watch
  // both.
  grid_->installEventFilter(this);
  grid_->viewport()->installEventFilter(this);
  // Without tracking, moves arrive only while a button is down, and the cursor could not change
  // over the drag handle.
  grid_->viewport()->setMouseTracking(true);
  outer->addWidget(grid_, 1);

  auto* panel2 = new QWidget(this);
  panel2->setFixedHeight(kPanel2Height);
  auto* buttons = new QHBoxLayout(panel2);
  auto* ok = new QPushButton("OK", panel2);
  ok->setObjectName("OKBtn");
  ok->setDefault(true);
  auto* apply = new QPushButton("Apply", panel2);
  apply->setObjectName("ApplyBtn");
  auto* print = new QPushButton("Print", panel2);
  print->setObjectName("PrintBtn");
  updateBtn_ = new QPushButton("Update", panel2);
  updateBtn_->setObjectName("UpdateBtn");
  auto* cancel = new QPushButton("Cancel", panel2);
  cancel->setObjectName("CancelBtn");
  auto* openFile = new QPushButton("Open", panel2);
  openFile->setObjectName("OpenVarInfoFile");
  SetTextToolTip(openFile, "Open Variable Info file");
  auto* saveFile = new QPushButton("Save", panel2);
  saveFile->setObjectName("SaveVarInfoFile");
  SetTextToolTip(saveFile, "Save Variable Info file");
  for (QPushButton* b : {openFile, saveFile, ok, apply, print, updateBtn_, cancel}) {
    // Qt makes push buttons in a dialog auto-default, so one holding the focus would take over
    // Enter. With that off, OK remains the default button.
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  connect(openFile, &QPushButton::clicked, this, [this] { OpenVarInfoFileClick(); });
  connect(saveFile, &QPushButton::clicked, this, [this] { SaveVarInfoFileClick(); });
  outer->addWidget(panel2);

  connect(ok, &QPushButton::clicked, this, [this] { OKBtnClick(); });
  connect(apply, &QPushButton::clicked, this, [this] { ApplyBtnClick(); });
  connect(print, &QPushButton::clicked, this, [this] { PrintBtnClick(); });
  connect(updateBtn_, &QPushButton::clicked, this, [this] { UpdateBtnClick(); });
  connect(cancel, &QPushButton::clicked, this, [this] { CancelBtnClick(); });
  // activated fires for a choice by the user only, so the setCurrentIndex call inside
  // BlocksBoxChange does not call it again.
  connect(blocksBox_, &QComboBox::activated, this, [this](int i) { BlocksBoxChange(i); });
  connect(guessBox_, &QComboBox::currentIndexChanged, this, [this](int i) {
    session_.SetShowValue(i == 1);
    Refresh();
  });
  connect(unitsBox_, &QComboBox::currentIndexChanged, this, [this](int i) {
    session_.SetDisplayUnits(i == 1);
    Refresh();
  });
  // Checked before toggled is connected, so the session is not handed its own state back and
  // SetSize does not run in a half-built dialog.
  arraysCB_->setChecked(session_.ShowArrays());
  stringsCB_->setChecked(session_.ShowStrings());
  connect(arraysCB_, &QCheckBox::toggled, this, [this](bool on) {
    session_.SetShowArrays(on);
    SetSize();
  });
  connect(stringsCB_, &QCheckBox::toggled, this, [this](bool on) {
    session_.SetShowStrings(on);
    SetSize();
  });
  // setModel gives the view a new selection model, so this connection has to come after it.
  connect(grid_->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& now, const QModelIndex& before) { CurrentChanged(now, before); });

  const double scale = logicalDpiX() / 96.0;
  int width = static_cast<int>(790 * scale);
  const VarInfoMemory& mem = VarInfoState();
  // A remembered width is in real pixels and replaces the scaled default, which is 1185 at 144 dpi
  // (790 times 1.5). Either one is then cut to the screen's available width.
  if (mem.width > 0) width = mem.width;
  if (QScreen* sc = screen()) width = std::min(width, sc->availableGeometry().width());
  const int height = mem.clientHeight > 0 ? mem.clientHeight : static_cast<int>(354 * scale);
  resize(width, height);
  // Qt holds back the resize event of a hidden widget until it is shown, so the first layout is
  // asked for here.
  SetSize();
}

TVarInfoDlg::~TVarInfoDlg() = default;

void TVarInfoDlg::SaveVarInfoFileClick() { SaveVarInfoFileFromDialog(session_); }

void TVarInfoDlg::OpenVarInfoFileClick() {
  if (!OpenVarInfoFileFromDialog()) return;
  const QModelIndex hold = grid_->currentIndex();
  model_->Reload();
  // hold belongs to the model before the reset, so only its row and column numbers are used, to
  // make a new index.
  if (hold.isValid()) grid_->setCurrentIndex(model_->index(hold.row(), hold.column()));
  Refresh();
}

// Repaints without resetting the model, so the current cell stays. It is enough when the rows and
// columns are the same as before; otherwise use SetSize.
void TVarInfoDlg::Refresh() {
  grid_->viewport()->update();
  updateBtn_->setEnabled(session_.UpdateEnabled());
}

// Runs after a change of rows, columns or window size, and can be repeated freely. The current
// cell is noted before the reset and restored at the end.
void TVarInfoDlg::SetSize() {
  const QModelIndex hold = grid_->currentIndex();
  model_->Reload();
  const int n = session_.ColumnCount();
  const double scale = logicalDpiX() / 96.0;
  const bool narrow = screen() != nullptr && screen()->geometry().width() < 660;
  int used = 0;
  for (int c = 0; c + 1 < n; ++c) {
    // On a screen narrower than 660 pixels the units column gives up 20 design pixels, 120 instead
    // of 140, which go to the last column.
    int w = static_cast<int>((c == kVarInfoUnits && narrow ? 120 : kColumnWidths[c]) * scale);
    grid_->setColumnWidth(c, w);
    used += w;
  }
  // With ten columns at 96 dpi the first nine take 636 pixels, so a viewport of 782 leaves 145 for
  // the last. It gets at least 40 design pixels, however narrow the window is.
  const int rest = grid_->viewport()->width() - used - 1;
  grid_->setColumnWidth(n - 1, std::max(rest, static_cast<int>(40 * scale)));
  // Each caption centred over its column ("Display" over the three narrow ones).
  const int y = kPanel1Height - 24;
  int x = grid_->x() + grid_->frameWidth();
  for (int c = 0; c < n && c < static_cast<int>(captions_.size()); ++c) {
    int w = grid_->columnWidth(c);
    if (c == kVarInfoStyle) w += grid_->columnWidth(c + 1) + grid_->columnWidth(c + 2);
    // The digits and show columns have no caption, but x still advances over them below, so that
    // later captions stay above their columns.
    if (QWidget* cap = captions_[c]) {
      cap->adjustSize();
      const bool last = c == n - 1;  // the stretched column: caption at its left
      // A caption is cut to its column less 4 pixels, but not below 16. Over a 94 pixel column it
      // gets at most 90 and, when centred, starts at least 2 pixels in. Combo boxes are 22 high,
      // and labels sit 4 pixels lower to line up with their text.
      const int cw = last ? cap->width() : std::min(cap->width(), std::max(w - 4, 16));
      cap->setGeometry(last ? x + 4 : x + std::max(0, (w - cw) / 2), y + (qobject_cast<QComboBox*>(cap) ? 0 : 4), cw,
                       qobject_cast<QComboBox*>(cap) ? 22 : cap->height());
    }
    x += grid_->columnWidth(c);
  }
  const bool main = session_.ShowingMain();
  keyLabel_->setVisible(main);
  commentLabel_->setVisible(main);
  guessBox_->setEnabled(session_.GuessBoxEnabled());
  // Changing the index fires currentIndexChanged, so the session is also switched back to guesses;
  // otherwise it could go on showing values while the box is disabled.
  if (!session_.GuessBoxEnabled()) guessBox_->setCurrentIndex(0);
  arraysCB_->setEnabled(session_.ShowArraysEnabled());
  stringsCB_->setEnabled(session_.ShowStringsEnabled());
  blocksBox_->move(std::max(200, (width() - blocksBox_->width()) / 2 + 10), 6);
  if (session_.ExternalBackground()) grid_->setStyleSheet("QTableView { background: rgb(255,255,206); }");
  else grid_->setStyleSheet({});
  int row = session_.InitialRow(), col = session_.InitialColumn();
  // The old cell is kept only if it still lies inside the new rows and columns. After a filter has
  // shortened the list, the session's initial cell is used instead.
  if (hold.isValid() && hold.row() < session_.Rows() && hold.column() < n) {
    row = hold.row();
    col = hold.column();
  }
  if (session_.Rows() > 0) {
    // The reset has already lost the current cell, so this is no move by the user; the flag stops
    // CurrentChanged from running its check for a bad cell.
    returning_ = true;
    grid_->setCurrentIndex(model_->index(row, col));
    returning_ = false;
  }
  Refresh();
}

void TVarInfoDlg::resizeEvent(QResizeEvent* e) {
  TDlgForm::resizeEvent(e);
  // A resize that arrives before the model exists has nothing to lay out.
  if (model_ != nullptr) SetSize();
}

void TVarInfoDlg::BlocksBoxChange(int index) {
  session_.SelectEntry(index);
  // Brings the box into step when the method is called from code and not through the box.
  if (blocksBox_->currentIndex() != index) blocksBox_->setCurrentIndex(index);
  // Drops the old cell, so that SetSize does not carry a position from one block over to the next
  // and starts at the new block's initial cell.
  grid_->setCurrentIndex({});
  const double scale = logicalDpiX() / 96.0;
  // Other blocks get a window of 640 design pixels. Main goes back to its remembered width, or
  // keeps the present one if none has been stored.
  if (!session_.ShowingMain()) resize(static_cast<int>(640 * scale), height());
  else if (VarInfoState().width > 0) resize(VarInfoState().width, height());
  SetSize();
  if (session_.Rows() > 0) grid_->setCurrentIndex(model_->index(session_.InitialRow(), session_.InitialColumn()));
}

void TVarInfoDlg::CurrentChanged(const QModelIndex& now, const QModelIndex& /*before*/) {
  // Set while the dialog itself moves the current cell. Without this return, going back to a bad
  // cell below would enter the check again.
  if (returning_) return;
  const int er = session_.ErrRow(), ec = session_.ErrCol();
  // The grid has already moved when this runs, so refusing means moving back. An error column of 0
  // or less means that no cell is bad. Arriving at the bad cell itself is allowed, since that is
  // where it gets corrected.
  if (ec > 0 && er >= 0 && (now.row() != er || now.column() != ec)) {
    if (!session_.LeaveBadCell()) {
      // Back to the cell whose text could not be read, saying what is wrong.
      returning_ = true;
      grid_->setCurrentIndex(model_->index(er, ec));
      returning_ = false;
      // The message comes after the move back, so the user sees it with the faulty cell current.
      // Clearing ErrorState stops the same error from being reported again by a later command.
      if (ErrorState != 0) {
        Alert(LoadMessage(ErrorState), kAlertError, true);
        ClearError();
      }
    }
    Refresh();
  }
}

// Only the current cell has a handle. The area that answers is one pixel larger to the left and
// above than the painted square: for a cell ending at 99, 17 it takes x from 94 and y from 11.
bool TVarInfoDlg::OnDragHandle(const QModelIndex& idx, QPoint pos) const {
  if (!idx.isValid() || idx != grid_->currentIndex() || !FrameColumn(idx.column())) return false;
  const QRect r = grid_->visualRect(idx);
  return pos.x() >= r.right() - 5 && pos.y() >= r.bottom() - 6;
}

// popup() at the end returns before a choice is made, so the menu lives on the heap, deletes
// itself on closing, and its handlers hold row by value. Each choice changes the session first and
// then repaints.
void TVarInfoDlg::ShowMenu(VarInfoSession::Menu m, int row, QPoint at) {
  auto* menu = new QMenu(this);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  lastMenu_ = menu;
  auto checkable = [menu](const QString& text, bool checked) {
    QAction* a = menu->addAction(text);
    a->setCheckable(true);
    a->setChecked(checked);
    return a;
  };
  switch (m) {
    case VarInfoSession::Menu::Style: {
      menu->setObjectName("StyleMenu");
      const char* items[] = {"&Auto", "&Fixed decimal", "&Exponential", "En&gineering", "&Time"};
      const int checked = session_.CheckedStyleItem(row);
      // The session counts style items from 1, so item i has its text at i - 1.
      for (int i = 1; i <= 5; ++i)
        connect(checkable(items[i - 1], checked == i), &QAction::triggered, this, [this, row, i] {
          session_.ChooseStyle(row, i);
          Refresh();
        });
      menu->addSeparator();
      connect(menu->addAction("Copy to rows below"), &QAction::triggered, this, [this, row] {
        session_.CopyStyleDown(row);
        Refresh();
      });
      break;
    }
    case VarInfoSession::Menu::Digits:
    case VarInfoSession::Menu::Time: {
      const bool time = m == VarInfoSession::Menu::Time;
      menu->setObjectName(time ? "TimePopup" : "DigitMenu");
      // The time menu shows no check mark. Its two entries store 1 and 2 through the same
      // ChooseDigits that takes 0 to 9 from the digits menu.
      const int checked = time ? -1 : session_.CheckedDigits(row);
      if (time) {
        connect(menu->addAction("Hr:Min"), &QAction::triggered, this, [this, row] {
          session_.ChooseDigits(row, 1);
          Refresh();
        });
        connect(menu->addAction("Hr:Min:Sec"), &QAction::triggered, this, [this, row] {
          session_.ChooseDigits(row, 2);
          Refresh();
        });
      } else {
        for (int d = 0; d <= 9; ++d)
          connect(checkable(QString::number(d), checked == d), &QAction::triggered, this, [this, row, d] {
            session_.ChooseDigits(row, d);
            Refresh();
          });
      }
      menu->addSeparator();
      connect(menu->addAction("Copy to rows below"), &QAction::triggered, this, [this, row] {
        session_.CopyDigitsDown(row);
        Refresh();
      });
      break;
    }
    case VarInfoSession::Menu::Show: {
      menu->setObjectName("ShowMenu");
      const int checked = session_.CheckedShowKind(row);
      // The kind is kept beside its text because menu order and number differ: Hidden comes last
      // but is 0.
      const struct {
        const char* text;
        int kind;
      } items[] = {{"Normal", 1}, {"Underline", 2}, {"Bold", 3}, {"Boxed", 4}, {"Hidden", 0}};
      for (const auto& it : items) {
        const int kind = it.kind;
        connect(checkable(it.text, checked == kind), &QAction::triggered, this, [this, row, kind] {
          session_.ChooseShow(row, kind);
          Refresh();
        });
      }
      menu->addSeparator();
      connect(menu->addAction("Copy to rows below"), &QAction::triggered, this, [this, row] {
        session_.CopyShowDown(row);
        Refresh();
      });
      break;
    }
    case VarInfoSession::Menu::None:
      delete menu;
      return;
  }
  menu->popup(at);
}

void TVarInfoDlg::CellClicked(int row, int col, QPoint globalPos) {
  // The row is checked here as well, since a caller other than the event filter may pass one
  // outside the list.
  if (row < 0 || row >= session_.Rows()) return;
  if (col == kVarInfoKey) {
    session_.ToggleKey(row);
    Refresh();
    return;
  }
  ShowMenu(session_.MenuAt(row, col), row, globalPos);
}

// Answering true keeps an event from the grid; whatever falls through to the base class gets the
// table's normal handling, such as selecting a cell or starting an editor.
bool TVarInfoDlg::eventFilter(QObject* o, QEvent* e) {
  if (o == grid_->viewport()) {
    if (e->type() == QEvent::MouseButtonPress) {
      auto* me = static_cast<QMouseEvent*>(e);
      const QPoint pos = me->position().toPoint();
      const QModelIndex idx = grid_->indexAt(pos);
      // While a cell is bad, a press anywhere in the grid only makes that cell current again. This
      // comes first, so no menu, drag or units list can start in the meantime.
      if (session_.ErrCol() > 0 && session_.ErrRow() >= 0) {
        grid_->setCurrentIndex(model_->index(session_.ErrRow(), session_.ErrCol()));
        return true;
      }
      if (!idx.isValid()) {
        PlaySound(FormatInfo().Sounds[4]);
        return true;
      }
      const int row = idx.row(), col = idx.column();
      if (me->button() == Qt::RightButton && col == kVarInfoUnits) {
        if (g_unitsList != nullptr) {
          const QRect r = grid_->visualRect(idx);
          // The list gets a point at the dialog's right edge, 36 pixels above its top, and the
          // present units. An empty answer leaves the units as they were.
          if (auto u = g_unitsList(this, mapToGlobal(QPoint(width(), -36)), session_.EditText(row, col))) {
            session_.SetUnitsFromList(row, *u);
            Refresh();
          }
          (void)r;
        }
        return true;
      }
      // Tested before ordinary clicks and swallowed, so the current cell keeps its frame during
      // the drag. dragTo_ at -1 records that the mouse has not moved yet.
      if (me->button() == Qt::LeftButton && OnDragHandle(idx, pos)) {
        dragging_ = true;
        dragCol_ = col;
        dragFrom_ = row;
        dragTo_ = -1;
        return true;
      }
      if (me->button() == Qt::LeftButton &&
          (col == kVarInfoStyle || col == kVarInfoDigits || col == kVarInfoShow || col == kVarInfoKey)) {
        // The menu opens at the cell's top-left corner wherever in the cell the click fell. The
        // press is swallowed, so the current cell does not change.
        CellClicked(row, col, grid_->viewport()->mapToGlobal(grid_->visualRect(idx).topLeft()));
        return true;
      }
    } else if (e->type() == QEvent::MouseMove) {
      auto* me = static_cast<QMouseEvent*>(e);
      const QPoint pos = me->position().toPoint();
      if (dragging_) {
        int row = grid_->rowAt(pos.y());
        // rowAt answers -1 outside the rows. Above the viewport that becomes row 0, and the grid
        // scrolls there; below the last row it becomes the last one, which is row 19 of 20.
        if (row < 0) row = pos.y() < 0 ? 0 : session_.Rows() - 1;
        if (pos.y() < 0) grid_->scrollTo(model_->index(std::max(0, row), dragCol_));
        dragTo_ = std::clamp(row, 0, std::max(0, session_.Rows() - 1));
        grid_->viewport()->update();
        return true;
      }
      grid_->viewport()->setCursor(OnDragHandle(grid_->indexAt(pos), pos) ? Qt::SizeVerCursor : Qt::ArrowCursor);
    } else if (e->type() == QEvent::MouseButtonRelease && dragging_) {
      dragging_ = false;
      // A press and release on the handle without a move fills down to the end of the list: from
      // row 3 of 10, rows 3 to 9. Dragging back to the starting row fills nothing.
      const int to = dragTo_ < 0 ? session_.Rows() - 1 : dragTo_;
      if (to != dragFrom_) session_.FillRows(dragCol_, dragFrom_, to);
      dragTo_ = -1;
      grid_->setFocus();
      Refresh();
      return true;
    }
  } else if (o == grid_ && e->type() == QEvent::KeyPress) {
    auto* ke = static_cast<QKeyEvent*>(e);
    const QModelIndex cur = grid_->currentIndex();
    const bool editing = QApplication::focusWidget() != grid_;  // the cell editor has the keys
    const int col = cur.isValid() ? cur.column() : -1;
    auto go = [&](int c) {
      grid_->setCurrentIndex(model_->index(cur.row(), c));
      return true;
    };
    if (!editing && cur.isValid()) {
      // Right and Tab jump over the three narrow format columns between the upper limit and the
      // units, which are worked by clicks; Left makes the same jump back below.
      if ((ke->key() == Qt::Key_Right || ke->key() == Qt::Key_Tab) && col == kVarInfoUpper) return go(kVarInfoUnits);
      if ((ke->key() == Qt::Key_Right || ke->key() == Qt::Key_Tab) && col == kVarInfoUnits) {
        // From the units the key column is skipped in the same way. Outside the main block there
        // is no comment to go to, so the key is swallowed and the cell stays.
        if (session_.ShowingMain()) return go(kVarInfoComment);
        return true;
      }
      if (ke->key() == Qt::Key_Left && col == kVarInfoUnits) return go(kVarInfoUpper);
      if (ke->key() == Qt::Key_Left && col == kVarInfoComment) return go(kVarInfoUnits);
      if (ke->matches(QKeySequence::Copy)) {
        // Copies the edit text and not the painted one, so it can be pasted into another cell.
        // Paste enters it just as the cell editor does, including the note of a text that cannot
        // be read.
        Clipboard().SetText(session_.EditText(cur.row(), col));
        return true;
      }
      if (ke->matches(QKeySequence::Paste)) {
        session_.SetEditText(cur.row(), col, Clipboard().GetText());
        Refresh();
        return true;
      }
      if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
        // Enter goes down one row in the same column. On the last row it does nothing, but it is
        // still swallowed, or it would reach the dialog and press the default OK button.
        if (cur.row() + 1 < session_.Rows()) grid_->setCurrentIndex(model_->index(cur.row() + 1, col));
        return true;
      }
      if (ke->key() == Qt::Key_Escape || ke->key() == Qt::Key_F2) {
        // Escape opens the editor just as F2 does. Swallowing it also keeps it from QDialog, which
        // would reject the dialog.
        if (model_->flags(cur) & Qt::ItemIsEditable) grid_->edit(cur);
        return true;
      }
    }
  }
  return TDlgForm::eventFilter(o, e);
}

void TVarInfoDlg::OKBtnClick() {
  const bool close = session_.Ok();
  // When the session stops at a bad cell, that cell becomes current before the message appears,
  // with returning_ set so that CurrentChanged stays out of it.
  if (session_.ErrCol() > 0) {
    returning_ = true;
    grid_->setCurrentIndex(model_->index(session_.ErrRow(), session_.ErrCol()));
    returning_ = false;
  }
  if (ErrorState != 0) {
    // An expression that could not be compiled: its message, the cell stays.
    Alert(LoadMessage(ErrorState), kAlertError, true);
    ClearError();
  }
  // The size is remembered even when the dialog stays open; the constructor and BlocksBoxChange
  // read it back.
  VarInfoState().clientHeight = height();
  VarInfoState().width = width();
  Refresh();
  if (close) {
    // Marks the session as finished, so that a later reject() does not cancel what has been
    // accepted.
    closed_ = true;
    accept();
  }
}

void TVarInfoDlg::ApplyBtnClick() {
  session_.Apply();
  if (ErrorState != 0) {
    Alert(LoadMessage(ErrorState), kAlertError, true);
    ClearError();
  }
  // Lays out afresh instead of only repainting, so rows and columns are read again from the
  // session; the current cell is kept if it still exists.
  SetSize();
}

void TVarInfoDlg::UpdateBtnClick() {
  session_.Update();
  Refresh();
}

void TVarInfoDlg::CancelBtnClick() { reject(); }

// The Cancel button, Escape and closing the window all end here, since QDialog turns them into a
// reject. closed_ makes sure the session is cancelled at most once, and not after OK or Print.
void TVarInfoDlg::reject() {
  if (!closed_) {
    session_.Cancel();
    closed_ = true;
  }
  TDlgForm::reject();
}

void TVarInfoDlg::PrintListing(LinePrinter& lp) {
  QtPrintSurface* surface = QtSurfaceOf(lp);
  // Without a Qt surface behind the line printer there is nothing to paint on, and nothing is
  // printed.
  if (surface == nullptr) return;
  QPaintDevice* device = surface->Device();
  const DisplayFontArray fonts = DisplayFontsForDevice(device);
  // Measured with the fonts of the output device, so that column positions fit the printer's
  // resolution and not the screen's.
  const QtTextMeasure m(fonts, device);
  lp.AdvancePrintLines(1);
  const DisplayList dl = session_.PrintLayout(m, lp.LeftMargin(), lp.PageWidth() - lp.RightMargin());
  // The listing goes out one line at a time, so the line printer can move on to a new page between
  // lines and a stopped job ends early.
  for (int line = 0; line < dl.lines && !lp.Stopped(); ++line) {
    lp.AdvancePrintLines(1);
    PaintDisplayList(surface->Painter(), dl, fonts, m, lp.Y() - line * dl.lineHeight, line, line);
  }
}

// Prints the session as it stands, without the commit that PrintBtnClick makes first. Answers
// false when the job could not be started.
bool TVarInfoDlg::PrintToPdf(const QString& path) {
  QtPdfSurface pdf(path);
  LinePrinter lp(pdf);
  if (!lp.BeginPrintJob(PrintJobTitle(), 1)) return false;
  PrintListing(lp);
  lp.EndPrintJob();
  return true;
}

void TVarInfoDlg::PrintBtnClick() {
  // Print takes over the edits first. If the session refuses them, the dialog stays open and
  // nothing is printed.
  if (!session_.CommitForPrint()) {
    Refresh();
    return;
  }
  const PrinterJobFile file(SharedPrinter());
  // The edits have been committed by now, but the dialog stays open, so the user can print again
  // or go on editing.
  if (file.Cancelled()) return;
  QtPrinterSurface printer(SharedPrinter());
  LinePrinter lp(printer);
  if (lp.BeginPrintJob(PrintJobTitle(), 1)) {
    PrintListing(lp);
    lp.EndPrintJob();
  } else {
    Alert(LoadMessage(kMsgPrinterException), kAlertError, true);
  }
  // Reached after a failed start of the job as well: the edits were committed before printing, so
  // the dialog closes as accepted and the session is not cancelled.
  closed_ = true;
  accept();
}

// ---- The commands ----

namespace {

class QtVarInfoDialog : public VarInfoDialogService {
 public:
  bool Open(const VarInfoCaller& caller) override {
    // The earlier value is put back instead of false, so opening this dialog while another is
    // active does not clear the other's flag.
    const bool hold = Shell().DialogActive;
    Shell().DialogActive = true;
    TVarInfoDlg dlg(caller, QApplication::activeWindow());
    const int r = dlg.exec();
    Shell().DialogActive = hold;
    // True after OK or Print, false when the dialog was cancelled.
    return r == QDialog::Accepted;
  }
};

}  // namespace

void RegisterVariableInfoCommands() {
  // Static because only its address is handed over, and it has to stay valid after this function
  // returns.
  static QtVarInfoDialog dialog;
  InstallVarInfoDialog(&dialog);
  Commands().Add({"VariableInformation", "&Variable Info...", "", [] { return VarInfoAvailable(); }, [] {
                    VarInfoCaller c;
                    // Read before the dialog opens, while the window the command was given from is
                    // still the active child.
                    c.fromEquations = ChildWindows().ActiveChild() == kSlotEquations;
                    VarInfoDialog().Open(c);
                  }});
}

}  // namespace zor
