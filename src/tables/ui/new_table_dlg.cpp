// TNewTableDlg: New Parametric Table and Insert/Delete Variables.
#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "tables/ui/table_choice_box.h"
#include "core/ui/plain_text.h"
#include "tables/ui/table_dialogs_ui.h"

namespace zor {

// Both uses of the dialog share one set of widgets built here; Activate later shows only those its
// mode needs.
TNewTableDlg::TNewTableDlg(QWidget* parent) : TDlgForm(parent) {
  setObjectName("NewTableDlg");
  HelpContext = 51;
  varList_ = new QListWidget(this);
  varList_->setObjectName("VarList");
  tableList_ = new QListWidget(this);
  tableList_->setObjectName("TableList");
  for (QListWidget* l : {varList_, tableList_}) {
    l->setSelectionMode(QAbstractItemView::ExtendedSelection);
    l->setMinimumSize(170, 230);
    // An item view receives its mouse events on its viewport, so the filter must sit there and not
    // on the list itself.
    l->viewport()->installEventFilter(this);
  }
  add_ = new QPushButton("Add", this);
  add_->setObjectName("IncludeBtn");
  remove_ = new QPushButton("Remove", this);
  remove_->setObjectName("ExcludeBtn");
  arrays_ = new QCheckBox("Show Array Variables", this);
  arrays_->setObjectName("ShowArrayVars");
  arrays_->setChecked(true);
  name_ = new QLineEdit(this);
  name_->setObjectName("TableNameEdit");
  runs_ = new QSpinBox(this);
  runs_->setObjectName("SpinRuns");
  runs_->setRange(1, 999999);
  runs_->setValue(10);
  // A typed 0 becomes 1, the nearest bound, instead of falling back to the previous value.
  runs_->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
  nameLabel_ = new TextLabel("Table:", this);
  tableLabel_ = new TextLabel("Table:", this);
  runsLabel_ = new TextLabel("No. of Runs", this);
  choiceBox_ = new TableChoiceBox(&model_.Choice, this);
  ok_ = new QPushButton("OK", this);
  ok_->setObjectName("OKBtn");
  ok_->setDefault(true);
  cancel_ = new QPushButton("Cancel", this);
  cancel_->setObjectName("CancelBtn");
  apply_ = new QPushButton("Apply", this);
  apply_->setObjectName("Apply");

  auto* grid = new QGridLayout;
  grid->addWidget(new TextLabel("Variables in equations", this), 0, 0);
  grid->addWidget(new TextLabel("Variables in table", this), 0, 2);
  grid->addWidget(varList_, 1, 0);
  auto* mid = new QVBoxLayout;
  mid->addStretch();
  mid->addWidget(add_);
  mid->addWidget(remove_);
  mid->addStretch();
  grid->addLayout(mid, 1, 1);
  grid->addWidget(tableList_, 1, 2);
  grid->addWidget(arrays_, 2, 0);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(nameLabel_);
  bottom->addWidget(name_, 1);
  bottom->addWidget(tableLabel_);
  bottom->addWidget(choiceBox_, 1);
  bottom->addSpacing(12);
  bottom->addWidget(runsLabel_);
  bottom->addWidget(runs_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok_);
  buttons->addWidget(apply_);
  buttons->addWidget(cancel_);
  auto* top = new QVBoxLayout(this);
  top->addLayout(grid);
  top->addLayout(bottom);
  top->addLayout(buttons);

  connect(add_, &QPushButton::clicked, this, &TNewTableDlg::AddClick);
  connect(remove_, &QPushButton::clicked, this, &TNewTableDlg::RemoveClick);
  connect(ok_, &QPushButton::clicked, this, &TNewTableDlg::OKBtnClick);
  connect(apply_, &QPushButton::clicked, this, &TNewTableDlg::ApplyClick);
  connect(cancel_, &QPushButton::clicked, this, &TNewTableDlg::CancelBtnClick);
  connect(varList_, &QListWidget::itemDoubleClicked, this, [this] { AddClick(); });
  connect(tableList_, &QListWidget::itemDoubleClicked, this, [this] { RemoveClick(); });
  // Only one list holds a selection at a time. Clearing the other list emits its own selection
  // signal; filling_ makes that handler return at once, so the model is read a single time, after
  // both lists have settled. An emptied selection leaves the other list alone.
  connect(varList_, &QListWidget::itemSelectionChanged, this, [this] {
    if (filling_) return;
    if (!varList_->selectedItems().isEmpty()) {
      filling_ = true;
      tableList_->clearSelection();
      filling_ = false;
    }
    ReadSelection();
    SetButtons();
  });
  connect(tableList_, &QListWidget::itemSelectionChanged, this, [this] {
    if (filling_) return;
    if (!tableList_->selectedItems().isEmpty()) {
      filling_ = true;
      varList_->clearSelection();
      filling_ = false;
    }
    ReadSelection();
    SetButtons();
  });
  connect(arrays_, &QCheckBox::toggled, this, [this](bool on) {
    model_.SetShowArrayVars(on);
    ShowLists();
  });
  connect(choiceBox_, &TableChoiceBox::picked, this, [this](int entry, bool shift) {
    model_.ChoiceClicked(entry, shift);
    ShowLists();
  });
}

// accept() and QDialog::reject() only end the dialog, so the model's Close is tied to destruction
// instead.
TNewTableDlg::~TNewTableDlg() { model_.Close(); }

// The check box state must be in the model before its Activate runs, and InsertVars and the lists
// are read only afterwards. Insert mode shows the table choice and Apply; otherwise the name and
// the number of runs are shown.
void TNewTableDlg::Activate() {
  model_.ShowArrayVars = arrays_->isChecked();
  model_.Activate();
  const bool ins = model_.InsertVars;
  setWindowTitle(ins ? "Insert/Delete Variables" : "New Parametric Table");
  apply_->setVisible(ins);
  tableLabel_->setVisible(ins);
  choiceBox_->setVisible(ins);
  for (QWidget* w : {static_cast<QWidget*>(name_), static_cast<QWidget*>(nameLabel_),
                     static_cast<QWidget*>(runs_), static_cast<QWidget*>(runsLabel_)})
    w->setVisible(!ins);
  if (ins) {
    choiceBox_->Reload();
    choiceBox_->setEnabled(model_.TableNameBoxEnabled && model_.Choice.Enabled());
  } else {
    name_->setText(QString::fromStdString(model_.NameText));
  }
  // A press or drag left from an earlier showing must not carry over into this one.
  isDown_ = isDrag_ = 0;
  ShowLists();
}

// Rebuilds both lists from the model, row i showing entry i. clear() and setSelected() emit
// selection signals, and without filling_ the handlers would copy a half-filled list back over the
// model's selected flags.
void TNewTableDlg::ShowLists() {
  filling_ = true;
  auto fill = [](QListWidget* w, const std::vector<VarEntry>& l) {
    w->clear();
    for (const VarEntry& e : l) {
      auto* item = new QListWidgetItem(QString::fromStdString(e.name), w);
      item->setSelected(e.selected);
    }
  };
  fill(varList_, model_.VarList);
  fill(tableList_, model_.TableList);
  filling_ = false;
  SetButtons();
}

// Copies the selection back by row number, which relies on the lists still being in the order
// ShowLists gave them. The double bound keeps the index valid should the widget and the model
// differ in length.
void TNewTableDlg::ReadSelection() {
  for (int i = 0; i < varList_->count() && i < static_cast<int>(model_.VarList.size()); ++i)
    model_.VarList[static_cast<size_t>(i)].selected = varList_->item(i)->isSelected();
  for (int i = 0; i < tableList_->count() && i < static_cast<int>(model_.TableList.size()); ++i)
    model_.TableList[static_cast<size_t>(i)].selected = tableList_->item(i)->isSelected();
}

// Takes the button states from the model, so ReadSelection has to come first whenever the user has
// changed the selection.
void TNewTableDlg::SetButtons() {
  ok_->setEnabled(model_.OkEnabled());
  apply_->setEnabled(ok_->isEnabled());
  add_->setEnabled(model_.AddEnabled());
  remove_->setEnabled(model_.RemoveEnabled());
  choiceBox_->update();
}

// The model works on its own selected flags, hence the order: read the widgets, change the model,
// rebuild the widgets. RemoveClick follows the same steps.
void TNewTableDlg::AddClick() {
  ReadSelection();
  model_.Add();
  ShowLists();
}

void TNewTableDlg::RemoveClick() {
  ReadSelection();
  model_.Remove();
  ShowLists();
}

void TNewTableDlg::OKBtnClick() {
  if (!model_.OkEnabled()) return;
  // Name and runs live only in their widgets until now and must reach the model before Ok() uses
  // them.
  model_.NameText = name_->text().toStdString();
  model_.RunsText = runs_->cleanText().toStdString();
  // Focus::Name means the name was not accepted: the dialog stays open with the text selected for
  // retyping.
  if (model_.Ok() == NewTableModel::Focus::Name) {
    name_->setFocus();
    name_->selectAll();
    return;
  }
  accept();
}

// Unlike OK this leaves the dialog open, and it passes no name or runs because those fields are
// hidden when Apply is visible.
void TNewTableDlg::ApplyClick() {
  if (!model_.OkEnabled()) return;
  model_.Apply();
}

void TNewTableDlg::CancelBtnClick() {
  model_.Cancel();
  // The qualified call is required: plain reject() is overridden below to come back here and would
  // recurse without end.
  QDialog::reject();
}

// Escape and the window's close button arrive as reject(), so they cancel the model just as the
// Cancel button does.
void TNewTableDlg::reject() { CancelBtnClick(); }

// from is 1 for the variable list and 2 for the table list, as set in eventFilter. Crossing from
// one list to the other adds or removes the whole selection, whatever row it lands on; a drop
// within the variable list does nothing.
void TNewTableDlg::Dropped(int from, QWidget* target, QPoint globalPos) {
  ReadSelection();
  if (target == varList_->viewport()) {
    if (from == 2) RemoveClick();
    return;
  }
  if (target != tableList_->viewport()) return;
  if (from == 1) {
    AddClick();
    return;
  }
  // Within the table list: the dragged entry moves to the row under the drop.
  const int selected = static_cast<int>(tableList_->selectedItems().size());
  if (selected == 0) return;
  // With several entries selected only the current row moves.
  const int moving = selected == 1 ? tableList_->row(tableList_->selectedItems().first()) : tableList_->currentRow();
  const QPoint p = tableList_->viewport()->mapFromGlobal(globalPos);
  // sizeHintForRow gives -1 when there is no such row; the floor of 1 keeps the division below
  // valid.
  const int rowH = std::max(tableList_->sizeHintForRow(0), 1);
  const int top = tableList_->indexAt(QPoint(2, 2)).isValid() ? tableList_->indexAt(QPoint(2, 2)).row() : 0;
  // Rows are counted down from the first visible one: with rows 20 pixels high, row 3 at the top
  // and a drop at y = 45, the target is 45 / 20 + 3 = 5.
  const int to = p.y() / rowH + top;
  model_.Reorder(moving, to);
  for (VarEntry& e : model_.TableList) e.selected = false;
  // A drop below the last entry gives a row past the end; with 4 entries a target of 7 selects row
  // 3.
  const int now = std::clamp(to, 0, static_cast<int>(model_.TableList.size()) - 1);
  model_.TableList[static_cast<size_t>(now)].selected = true;
  ShowLists();
}

// Turns press, move and release on either viewport into a drag. Events that belong to a running
// drag return true and never reach the list; the rest pass through, so clicking and selecting
// still work.
bool TNewTableDlg::eventFilter(QObject* o, QEvent* e) {
  const int list = o == varList_->viewport() ? 1 : o == tableList_->viewport() ? 2 : 0;
  if (list == 0) return TDlgForm::eventFilter(o, e);
  switch (e->type()) {
    case QEvent::MouseButtonPress: {
      auto* m = static_cast<QMouseEvent*>(e);
      if (m->button() == Qt::LeftButton) {
        isDown_ = list;
        // Global coordinates are kept because the release may lie over the other list.
        down_ = m->globalPosition().toPoint();
      }
      break;
    }
    case QEvent::MouseMove: {
      auto* m = static_cast<QMouseEvent*>(e);
      // Swallowing these moves keeps the list from changing its selection under the pointer during
      // the drag.
      if (isDrag_ != 0) return true;
      // The distance is across plus down: 3 and 2 make 5 and still count as a click, 3 and 3 make
      // 6 and start the drag.
      if (isDown_ == list && (m->buttons() & Qt::LeftButton) &&
          (m->globalPosition().toPoint() - down_).manhattanLength() > 5) {
        isDrag_ = list;
        QApplication::setOverrideCursor(Qt::DragMoveCursor);
        return true;
      }
      break;
    }
    case QEvent::MouseButtonRelease: {
      auto* m = static_cast<QMouseEvent*>(e);
      // The source list is saved before the state is reset, since Dropped still needs it.
      const int drag = isDrag_;
      isDown_ = isDrag_ = 0;
      if (drag != 0) {
        QApplication::restoreOverrideCursor();
        const QPoint g = m->globalPosition().toPoint();
        QWidget* target = nullptr;
        // Qt sends the release to the viewport where the button went down, so the list under the
        // pointer has to be found by position. A release outside both lists changes nothing.
        for (QWidget* v : {varList_->viewport(), tableList_->viewport()})
          if (v->rect().contains(v->mapFromGlobal(g))) target = v;
        if (target != nullptr) Dropped(drag, target, g);
        return true;
      }
      break;
    }
    default: break;
  }
  return TDlgForm::eventFilter(o, e);
}

}  // namespace zor
