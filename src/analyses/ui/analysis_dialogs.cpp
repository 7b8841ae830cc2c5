/*
 * Shows the analyses' settings in modal Qt dialogs and hands the user's choices back to headless
 * models. Each constructor fills its widgets from a model held by reference, so the model must
 * outlive the dialog. Input is copied into the model before the model is asked to decide, and the
 * widgets are then refreshed from its answer. The grid and the uncertainty lists are rebuilt
 * whole, with a flag set meanwhile so that the signals of the rebuild are not taken for user
 * input. QtAnalysesDialogs runs the two top-level dialogs and turns anything but acceptance into
 * an empty result; the measured-variables grid opens from within the uncertainty dialog.
 */
#include "analyses/ui/analysis_dialogs.h"

#include <algorithm>

#include <QApplication>
#include <QCheckBox>
#include <QDropEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/model.h"
#include "core/ui/plain_text.h"

namespace zor {

// ---- Solve Table --------------------------------------------------------------------

void TableCheckDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  p->save();
  // The base class paint is not called, so the background, selected or not, has to be drawn here
  // first.
  p->fillRect(option.rect, (option.state & QStyle::State_Selected) ? option.palette.highlight() : QBrush(Qt::white));
  // The 12-pixel box starts 3 pixels in and so ends at 15; the text below starts at 20, which
  // leaves a gap of 5.
  const QRect box(option.rect.left() + 3, option.rect.center().y() - 6, 12, 12);
  p->setPen(Qt::black);
  const int row = index.row();
  if (row == 0) {
    // The rear box goes first, 2 pixels right and up. The white fill then hides its overlap with
    // the front box, which gives the look of a stack.
    p->drawRect(box.adjusted(2, -2, 2, -2));
    p->fillRect(box, Qt::white);
    p->drawRect(box);
  } else {
    p->drawRect(box);
    // Item 0 stands for all tables, so row 1 shows Chosen[0]. The bounds check leaves a box empty
    // when the model has no entry for its row.
    const size_t i = static_cast<size_t>(row - 1);
    if (i < model_.Chosen.size() && model_.Chosen[i]) {
      p->setPen(QPen(Qt::darkGreen, 2));
      // The tick is two strokes that meet near the bottom. For a box at left 3, top 0 they run
      // from (5,5) to (7,9) and on to (12,2).
      p->drawLine(box.left() + 2, box.center().y(), box.center().x() - 1, box.bottom() - 2);
      p->drawLine(box.center().x() - 1, box.bottom() - 2, box.right() - 2, box.top() + 2);
    }
  }
  // Replaces the wide green pen of the tick, which would otherwise colour the text too.
  p->setPen((option.state & QStyle::State_Selected) ? option.palette.highlightedText().color() : Qt::black);
  p->drawText(option.rect.adjusted(20, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, index.data().toString());
  p->restore();
}

TSolveTableDlg::TSolveTableDlg(SolveTableDialogModel& m, QWidget* parent) : TDlgForm(parent), m_(m) {
  setWindowTitle("Solve Table");
  HelpContext = 45;
  auto* grid = new QGridLayout(this);
  grid->addWidget(new TextLabel("Table"), 0, 0);
  TableIDBox = new QComboBox;
  // This extra first item shifts the tables by one: Tables[0] is item 1. Refresh() and the
  // delegate count on that offset.
  TableIDBox->addItem("All Parametric Tables");
  for (const std::string& t : m_.Tables) TableIDBox->addItem(QString::fromStdString(t));
  // A combo box does not take ownership of its delegate, so the delegate is given the box as
  // parent to be deleted with it.
  TableIDBox->setItemDelegate(new TableCheckDelegate(m_, TableIDBox));
  TableIDBox->setEnabled(m_.Tables.size() > 1);
  grid->addWidget(TableIDBox, 0, 1, 1, 3);
  Selection = new TextLabel;
  grid->addWidget(Selection, 1, 1, 1, 3);

  FirstRunVar = new QComboBox;
  FirstRunVar->addItems({"First Run Number", "First Run Variable"});
  LastRunVar = new QComboBox;
  LastRunVar->addItems({"Last Run Number", "Last Run Variable"});
  SpinFirst = new QSpinBox;
  SpinLast = new QSpinBox;
  // The range must be set before the values: a spin box clamps to its current range, 0 to 99 by
  // default, so a run of 150 set first would become 99.
  for (QSpinBox* s : {SpinFirst, SpinLast}) s->setRange(1, m_.MaxRun);
  SpinFirst->setValue(m_.FirstRun);
  SpinLast->setValue(m_.LastRun);
  FirstVarList = new QComboBox;
  LastVarList = new QComboBox;
  // The variable's number travels as item data, so that OK can read it back without relying on the
  // position in the list.
  for (const auto& [k, name] : m_.RunVariables) {
    FirstVarList->addItem(QString::fromStdString(name), k);
    LastVarList->addItem(QString::fromStdString(name), k);
  }
  // Each spin box shares its grid cell with the matching variable list. Exactly one of the two is
  // visible, depending on whether the run is given by number or by variable.
  grid->addWidget(FirstRunVar, 2, 0);
  grid->addWidget(SpinFirst, 2, 1);
  grid->addWidget(FirstVarList, 2, 1);
  grid->addWidget(LastRunVar, 2, 2);
  grid->addWidget(SpinLast, 2, 3);
  grid->addWidget(LastVarList, 2, 3);
  // A variable number of 0 means that the run is given as a plain number. A number that is not in
  // the list makes findData() return -1, and the first entry is shown instead.
  auto byVariable = [this](QComboBox* which, QSpinBox* spin, QComboBox* list, int varNo) {
    which->setCurrentIndex(varNo != 0 ? 1 : 0);
    spin->setVisible(varNo == 0);
    list->setVisible(varNo != 0);
    const int at = list->findData(varNo);
    list->setCurrentIndex(at >= 0 ? at : 0);
  };
  byVariable(FirstRunVar, SpinFirst, FirstVarList, m_.FirstVarNo);
  byVariable(LastRunVar, SpinLast, LastVarList, m_.LastVarNo);
  connect(FirstRunVar, &QComboBox::currentIndexChanged, this, [this](int i) {
    SpinFirst->setVisible(i == 0);
    FirstVarList->setVisible(i == 1);
  });
  connect(LastRunVar, &QComboBox::currentIndexChanged, this, [this](int i) {
    SpinLast->setVisible(i == 0);
    LastVarList->setVisible(i == 1);
  });

  UpdateGuessBox = new QCheckBox("Update guess values");
  StoponErrorBox = new QCheckBox("Stop if error occurs");
  UseDiagramW = new QCheckBox("Use input from Diagram");
  ShowUnitWarningsCB = new QCheckBox("Show unit checking warnings");
  BackwardsCB = new QCheckBox("Solve in reverse order");
  UpdateGuessBox->setChecked(m_.UpdateGuessValues);
  StoponErrorBox->setChecked(m_.StopOnError);
  BackwardsCB->setChecked(m_.SolveBackwards);
  ShowUnitWarningsCB->setChecked(m_.ShowUnitWarnings);
  UseDiagramW->setChecked(m_.UseDiagramInput);
  UseDiagramW->setEnabled(m_.DiagramHasInput);
  grid->addWidget(UpdateGuessBox, 3, 0, 1, 2);
  grid->addWidget(StoponErrorBox, 3, 2, 1, 2);
  grid->addWidget(ShowUnitWarningsCB, 4, 0, 1, 2);
  grid->addWidget(BackwardsCB, 4, 2, 1, 2);
  grid->addWidget(UseDiagramW, 5, 0, 1, 2);
  auto* buttons = new QHBoxLayout;
  OKBtn = new QPushButton("OK");
  auto* cancel = new QPushButton("Cancel");
  OKBtn->setDefault(true);
  buttons->addStretch();
  buttons->addWidget(OKBtn);
  buttons->addWidget(cancel);
  grid->addLayout(buttons, 6, 0, 1, 4);
  connect(OKBtn, &QPushButton::clicked, this, &TSolveTableDlg::OKBtnClick);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // activated fires on a user's pick, even of the item already current, and not on
  // setCurrentIndex(). So a table can be clicked again, and the index set in Refresh() does not
  // come back here as a click.
  connect(TableIDBox, &QComboBox::activated, this, [this](int item) {
    m_.ClickItem(item, QApplication::keyboardModifiers() & Qt::ShiftModifier);
    // The click can change which tables are chosen, so the limit is read again. Lowering a maximum
    // also pulls down a value above it.
    SpinFirst->setMaximum(m_.MaxRun);
    SpinLast->setMaximum(m_.MaxRun);
    Refresh();
  });
  Refresh();
}

// Brings the text, the OK button and the combo box in line with the model's choice. One chosen
// table becomes the current item, for example Chosen[2] gives item 3; several give item 0; with
// none chosen the index stays as it was.
void TSolveTableDlg::Refresh() {
  Selection->setText(QString::fromStdString(m_.SelectionText()));
  OKBtn->setEnabled(m_.OkEnabled());
  for (size_t i = 0; i < m_.Chosen.size(); ++i)
    if (m_.Chosen[i] && m_.ChosenCount() == 1) TableIDBox->setCurrentIndex(static_cast<int>(i) + 1);
  if (m_.ChosenCount() > 1) TableIDBox->setCurrentIndex(0);
  // The ticks come from the model and not from item data, so a repaint is asked for even when the
  // index has not changed.
  TableIDBox->update();
}

// Copies all widgets into the model before Ok(), which works on the model and may be called again
// after a refusal. The dialog closes only if a plan came back.
void TSolveTableDlg::OKBtnClick() {
  m_.FirstRun = SpinFirst->value();
  m_.LastRun = SpinLast->value();
  // With an empty list currentData() is invalid and toInt() gives 0, so the choice falls back to
  // the run number.
  m_.FirstVarNo = FirstRunVar->currentIndex() == 1 ? FirstVarList->currentData().toInt() : 0;
  m_.LastVarNo = LastRunVar->currentIndex() == 1 ? LastVarList->currentData().toInt() : 0;
  m_.UpdateGuessValues = UpdateGuessBox->isChecked();
  m_.StopOnError = StoponErrorBox->isChecked();
  m_.SolveBackwards = BackwardsCB->isChecked();
  m_.ShowUnitWarnings = ShowUnitWarningsCB->isChecked();
  m_.UseDiagramInput = UseDiagramW->isChecked();
  // The dialog stays up while the model asks its questions: hiding a modal
  // dialog ends its exec(), and a No to a question must leave it open.
  plan_ = m_.Ok();
  if (plan_) accept();
}

// ---- Measured uncertainties -------------------------------------------------------

TMeasuredUncertainties::TMeasuredUncertainties(MeasuredGridModel& m, QWidget* parent) : TDlgForm(parent), m_(m) {
  setWindowTitle("Uncertainties of Measured Variables");
  auto* v = new QVBoxLayout(this);
  v->addWidget(new TextLabel("Enter a numerical value or variable name"), 0, Qt::AlignRight);
  Grid = new QTableWidget(m_.Rows(), 5);
  Grid->setHorizontalHeaderLabels({"Variable", "Value", "Units", "Absolute\nUncertainty", "Relative\nUncertainty"});
  Grid->verticalHeader()->hide();
  Grid->horizontalHeader()->setMinimumHeight(40);
  v->addWidget(Grid);
  auto* buttons = new QHBoxLayout;
  auto* ok = new QPushButton("OK");
  auto* cancel = new QPushButton("Cancel");
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  v->addLayout(buttons);
  // On a refusal the dialog stays open. MissingRow() counts from 1, so row 2 puts the cursor on
  // grid row 1, in the absolute uncertainty column; 0 or less leaves the cursor alone.
  connect(ok, &QPushButton::clicked, this, [this] {
    if (m_.Ok()) {
      accept();
      return;
    }
    if (m_.MissingRow() > 0) Grid->setCurrentCell(m_.MissingRow() - 1, 3);
    Fill();
  });
  connect(cancel, &QPushButton::clicked, this, [this] {
    m_.Cancel();
    reject();
  });
  // cellChanged also fires for the items that Fill() sets. Without the flag, Commit() and Fill()
  // would call each other without end. Model rows count from 1 and grid rows from 0, while columns
  // agree.
  connect(Grid, &QTableWidget::cellChanged, this, [this](int r, int c) {
    if (!filling_) Commit(r + 1, c, Grid->item(r, c)->text());
  });
  // A click in either uncertainty column is passed to the model first, then the cells are drawn
  // again from what it now holds.
  connect(Grid, &QTableWidget::cellClicked, this, [this](int r, int c) {
    if (c == 3 || c == 4) {
      m_.ClickColumn(r + 1, c);
      Fill();
    }
  });
  // The cells must be filled before the rows are measured below, since resizeRowsToContents()
  // works from their contents.
  Fill();
  // The grid shows every row up to eight, more scroll; the dialog fits it.
  Grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  Grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Grid->resizeRowsToContents();
  // Three rows give a height for 3 and twelve give a height for 8. An empty model still gets room
  // for one row, measured by the default section size because there is no real row to ask.
  const int shown = std::clamp(m_.Rows(), 1, 8);
  int h = std::max(Grid->horizontalHeader()->minimumHeight(), Grid->horizontalHeader()->sizeHint().height()) +
          2 * Grid->frameWidth();
  for (int r = 0; r < shown; ++r) h += r < m_.Rows() ? Grid->rowHeight(r) : Grid->verticalHeader()->defaultSectionSize();
  Grid->setFixedHeight(h);
  adjustSize();
  // Taken after the grid's height is fixed, so that the height hint includes it; the width is at
  // least 560.
  resize(std::max(width(), 560), sizeHint().height());
}

// Rebuilds all cells from the model. setItem() deletes the item it replaces, so no item pointer
// may be kept across a call.
void TMeasuredUncertainties::Fill() {
  filling_ = true;
  for (int r = 1; r <= m_.Rows(); ++r)
    for (int c = 0; c < 5; ++c) {
      auto* item = new QTableWidgetItem(QString::fromStdString(m_.CellText(r, c)));
      // Name and value are read-only; units and both uncertainties can be edited.
      if (c < 2) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
      // Marks the refused entry in red, where the model still reports an edit error for that cell.
      if (m_.EditError() && r == m_.EditRow() && c == m_.EditCol()) item->setForeground(Qt::red);
      Grid->setItem(r - 1, c, item);
    }
  filling_ = false;
}

// The text is stored before it is checked, so a refused entry can be shown again for correction.
// For row 1, column 3, a refusal puts the cursor on grid cell (0, 3). Units, in column 2, are
// stored without the entry check.
void TMeasuredUncertainties::Commit(int row, int col, const QString& text) {
  m_.SetEditText(row, col, text.toStdString());
  if ((col == 3 || col == 4) && !m_.CheckEntry()) {
    Fill();
    Grid->setCurrentCell(row - 1, col);
    return;
  }
  Fill();
}

// ---- Determine Propagation of Uncertainty --------------------------------------------

TUncert::TUncert(UncertaintyDialogModel& m, QWidget* parent) : TDlgForm(parent), m_(m) {
  setWindowTitle("Determine Propagation of Uncertainty");
  HelpContext = m_.TableMode() ? 204 : 203;
  auto* grid = new QGridLayout(this);
  grid->addWidget(new TextLabel("Calculated variables"), 0, 0);
  grid->addWidget(new TextLabel("Measured variables"), 0, 3);
  ListBox1 = new QListWidget;
  ListBox2 = new QListWidget;
  // In this mode a click toggles one item and leaves the others, so an item's selection can stand
  // directly for its Chosen flag.
  for (auto* l : {ListBox1, ListBox2}) l->setSelectionMode(QAbstractItemView::MultiSelection);
  // Drag from the calculated list onto the measured list; the model says
  // which items may move, and the drop is handled here, not by the lists.
  ListBox1->setDragEnabled(true);
  ListBox1->setDragDropMode(QAbstractItemView::DragOnly);
  ListBox2->setAcceptDrops(true);
  ListBox2->viewport()->setAcceptDrops(true);
  // A scrolling view receives its drag and drop events on the viewport, so the filter has to sit
  // there and not on the list itself.
  ListBox2->viewport()->installEventFilter(this);
  grid->addWidget(ListBox1, 1, 0, 1, 2);
  IncludeBtn = new QPushButton("Include");
  SetTextToolTip(IncludeBtn, "Include variable in table");
  grid->addWidget(IncludeBtn, 1, 2, Qt::AlignVCenter);
  grid->addWidget(ListBox2, 1, 3, 1, 2);
  SpinFirst = new QSpinBox;
  SpinLast = new QSpinBox;
  // Both spin boxes are created in either mode because TakeChoices() reads them, though they are
  // laid out only for a table.
  if (m_.TableMode()) {
    SpinFirst->setRange(1, 100000);
    SpinLast->setRange(1, 100000);
    SpinFirst->setValue(m_.FirstRun);
    SpinLast->setValue(m_.LastRun);
    grid->addWidget(new TextLabel("First Run"), 2, 0);
    grid->addWidget(SpinFirst, 2, 1);
    grid->addWidget(new TextLabel("Last Run"), 2, 3);
    grid->addWidget(SpinLast, 2, 4);
    IncludeBtn->hide();
  } else {
    SpinFirst->hide();
    SpinLast->hide();
  }
  MoveLabel1 = new TextLabel("Red variables may be moved");
  MoveLabel2 = new TextLabel("to the Measured variables list.");
  for (QLabel* l : {MoveLabel1, MoveLabel2}) l->setStyleSheet("color: red");
  auto* move = new QVBoxLayout;
  move->setSpacing(2);
  move->addWidget(MoveLabel1);
  move->addWidget(MoveLabel2);
  grid->addLayout(move, 3, 0, 1, 2);
  SetUncertB = new QPushButton("Set uncertainties");
  OKBtn = new QPushButton("OK");
  auto* cancel = new QPushButton("Cancel");
  grid->addWidget(SetUncertB, 3, 3);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(OKBtn);
  buttons->addWidget(cancel);
  grid->addLayout(buttons, 4, 0, 1, 5);
  Fill();
  connect(ListBox1, &QListWidget::itemSelectionChanged, this, &TUncert::SetOKEnabled);
  connect(ListBox2, &QListWidget::itemSelectionChanged, this, &TUncert::SetOKEnabled);
  connect(IncludeBtn, &QPushButton::clicked, this, &TUncert::IncludeBtnClick);
  connect(SetUncertB, &QPushButton::clicked, this, &TUncert::SetUncertBClick);
  connect(OKBtn, &QPushButton::clicked, this, &TUncert::OKClick);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  resize(620, 360);
  SetOKEnabled();
}

// Rebuilds both lists in the model's order. Clearing and selecting items emits
// itemSelectionChanged; the flag keeps SetOKEnabled() from copying a half-built list back over the
// model's choices.
void TUncert::Fill() {
  filling_ = true;
  auto fill = [](QListWidget* l, const std::vector<UncertaintyItem>& items) {
    l->clear();
    for (const UncertaintyItem& i : items) {
      // Passing the list adds the item at once. That has to happen before setSelected(), which has
      // no effect on an item outside a list.
      auto* it = new QListWidgetItem(QString::fromStdString(i.Name), l);
      if (i.Movable) it->setForeground(Qt::red);
      it->setSelected(i.Chosen);
    }
  };
  fill(ListBox1, m_.Calculated);
  fill(ListBox2, m_.Measured);
  if (ListBox1->count() > 0 && ListBox1->currentRow() < 0)
    ListBox1->setCurrentRow(0, QItemSelectionModel::NoUpdate);
  const bool movable = m_.AnyMovable();
  MoveLabel1->setVisible(movable);
  MoveLabel2->setVisible(movable);
  filling_ = false;
}

// Item i is matched to entry i by position, which holds because Fill() builds the lists in that
// order. The loop stops at the shorter of the two.
void TUncert::TakeChoices() {
  auto take = [](QListWidget* l, std::vector<UncertaintyItem>& items) {
    for (int i = 0; i < l->count() && i < static_cast<int>(items.size()); ++i)
      items[static_cast<size_t>(i)].Chosen = l->item(i)->isSelected();
  };
  take(ListBox1, m_.Calculated);
  take(ListBox2, m_.Measured);
  m_.FirstRun = SpinFirst->value();
  m_.LastRun = SpinLast->value();
}

// Runs on each selection change: the model gets the new choices first, because the button states
// are computed from them.
void TUncert::SetOKEnabled() {
  if (filling_) return;
  TakeChoices();
  OKBtn->setEnabled(m_.OkEnabled());
  SetUncertB->setEnabled(m_.SetUncertaintiesEnabled());
  IncludeBtn->setEnabled(m_.IncludeEnabled());
}

// The choices go in first because Include() works on the model, and the lists are rebuilt
// afterwards because items may have moved between them.
void TUncert::IncludeBtnClick() {
  TakeChoices();
  m_.Include();
  Fill();
  SetOKEnabled();
}

bool TUncert::DropFromCalculated() {
  // Saves the selection before the move; Fill() would otherwise restore older Chosen flags.
  TakeChoices();
  if (!m_.Drop(ListBox1->currentRow())) return false;
  Fill();
  ListBox1->setCurrentRow(0, QItemSelectionModel::NoUpdate);
  SetOKEnabled();
  return true;
}

bool TUncert::eventFilter(QObject* watched, QEvent* event) {
  if (watched != ListBox2->viewport()) return TDlgForm::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      // The enter and move events both derive from QDropEvent, so one cast serves for both.
      auto* e = static_cast<QDropEvent*>(event);
      // Only a movable item of the calculated list is taken: the others are
      // refused while they are dragged, not after OK.
      if (e->source() == ListBox1 && m_.CanDrop(ListBox1->currentRow())) e->acceptProposedAction();
      else e->ignore();
      // Returning true keeps the event from the list, whose own drag handling would otherwise
      // answer as well.
      return true;
    }
    case QEvent::Drop: {
      auto* e = static_cast<QDropEvent*>(event);
      // The source is checked first, so a drag begun in another widget or program moves nothing.
      // The model decides again at the drop itself.
      if (e->source() == ListBox1 && DropFromCalculated()) e->acceptProposedAction();
      else e->ignore();
      SetOKEnabled();
      return true;
    }
    default: return TDlgForm::eventFilter(watched, event);
  }
}

// Rebuilds the shared uncertainty lists from the chosen measured variables, carrying over held
// values, and then opens the grid on them.
void TUncert::SetUncertBClick() {
  TakeChoices();
  UncertaintyLists& u = Uncertainties();
  // These must be copies: u refers to the shared lists, which are cleared just below.
  const std::vector<int> heldMeas = u.MeasVars, heldValue = u.ValueVars;
  ClearUncertaintyPos(m_.TableMode());
  u.MeasVars.clear();
  u.ValueVars.clear();
  for (const UncertaintyItem& i : m_.Measured) {
    if (!i.Chosen) continue;
    // Held values are matched by variable number, not position. With held variables {5, 8} and
    // values {2, 3}, choosing 8 and 9 gives variables {8, 9} and values {3, 0}; 0 marks one
    // without a held value.
    int w = 0;
    for (size_t j = 0; j < heldMeas.size() && j < heldValue.size(); ++j)
      if (heldMeas[j] == i.VarNo) w = heldValue[j];
    u.MeasVars.push_back(i.VarNo);
    u.ValueVars.push_back(w);
  }
  MeasuredGridModel g;
  g.Activate(m_.TableMode(), m_.FirstRun);
  TMeasuredUncertainties dlg(g, this);
  // The result is not needed here, because the grid's OK and Cancel buttons report to its model
  // themselves.
  dlg.exec();
}

// When the model refuses, this dialog stays open. If it also asks for the grid, the grid is shown,
// and the user has to press OK here again afterwards.
void TUncert::OKClick() {
  TakeChoices();
  bool openGrid = false;
  if (m_.Ok(openGrid)) {
    accept();
    return;
  }
  if (openGrid) SetUncertBClick();
}

// ---- Installed dialogs -----------------------------------------------------------------

std::optional<SolveTablePlan> QtAnalysesDialogs::SolveTable(SolveTableDialogModel& m) {
  // With no active window the parent is null and the dialog opens as a window of its own.
  TSolveTableDlg dlg(m, QApplication::activeWindow());
  if (dlg.exec() != QDialog::Accepted) return std::nullopt;
  // Plan() returns a reference into the dialog; returning by value copies the plan before the
  // dialog is destroyed.
  return dlg.Plan();
}

std::optional<UncertaintyChoice> QtAnalysesDialogs::Uncertainty(UncertaintyDialogModel& m) {
  TUncert dlg(m, QApplication::activeWindow());
  if (dlg.exec() != QDialog::Accepted) return std::nullopt;
  // The choice is read from the caller's model, which OKClick() has brought up to date.
  return m.Choice();
}

}  // namespace zor
