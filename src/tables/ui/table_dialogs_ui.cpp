// TInsertRunsDlg, and the commands that open the Parametric table dialogs.
#include "tables/ui/table_dialogs_ui.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "app/child_windows.h"
#include "app/commands.h"
#include "core/errors.h"
#include "core/model.h"
#include "core/ui/plain_text.h"
#include "equations/compile_state.h"
#include "equations/directives.h"
#include "equations/driver.h"
#include "tables/table_view.h"
#include "tables/ui/table_choice_box.h"
#include "tables/ui/table_form.h"

namespace zor {

// ---- TInsertRunsDlg --------------------------------------------------------------

TInsertRunsDlg::TInsertRunsDlg(int kind, QWidget* parent) : TDlgForm(parent), model_(kind) {
  // The handlers are connected only after the model is opened and shown, so filling the widgets
  // here runs none of them.
  setObjectName("InsertRunsDlg");
  setWindowTitle(QString::fromStdString(model_.Caption()));
  HelpContext = model_.HelpContext();
  choiceBox_ = new TableChoiceBox(&model_.Choice, this);
  insert_ = new QRadioButton(QString::fromStdString(model_.InsertCaption()), this);
  insert_->setObjectName("InsertButton");
  delete_ = new QRadioButton(QString::fromStdString(model_.DeleteCaption()), this);
  delete_->setObjectName("DeleteButton");
  top_ = new QRadioButton(this);
  top_->setObjectName("Attop");
  bottom_ = new QRadioButton(this);
  bottom_->setObjectName("Atbottom");
  after_ = new QRadioButton(QString::fromStdString(model_.AfterCaption()), this);
  after_->setObjectName("AfterRow");
  rows_ = new QSpinBox(this);
  rows_->setObjectName("RowsEdit");
  // QSpinBox stops at 99 by default, hence the wide range; the lower bound of 1 keeps zero and
  // negative numbers from reaching the model through the box.
  rows_->setRange(1, 999999);
  afterRow_ = new QSpinBox(this);
  afterRow_->setObjectName("AfterRowEdit");
  afterRow_->setRange(1, 999999);
  ok_ = new QPushButton("OK", this);
  ok_->setDefault(true);
  cancel_ = new QPushButton("Cancel", this);
  auto* action = new QButtonGroup(this);
  action->addButton(insert_);
  action->addButton(delete_);
  // The button ids are the values of model_.Where, so the idClicked handler stores the id as it
  // arrives.
  auto* where = new QButtonGroup(this);
  where->addButton(top_, kAtTop);
  where->addButton(bottom_, kAtBottom);
  where->addButton(after_, kAfterRow);

  auto* table = new QHBoxLayout;
  table->addWidget(new TextLabel("Table:", this));
  table->addWidget(choiceBox_, 1);
  auto* actions = new QVBoxLayout;
  actions->addWidget(insert_);
  actions->addWidget(delete_);
  auto* number = new QHBoxLayout;
  number->addWidget(new TextLabel(QString::fromStdString(model_.NumberCaption()), this));
  number->addWidget(rows_);
  actions->addLayout(number);
  auto* position = new QGroupBox(this);
  auto* pl = new QGridLayout(position);
  pl->addWidget(top_, 0, 0);
  pl->addWidget(bottom_, 1, 0);
  pl->addWidget(after_, 2, 0);
  pl->addWidget(afterRow_, 2, 1);
  auto* middle = new QHBoxLayout;
  middle->addLayout(actions);
  middle->addWidget(position);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok_);
  buttons->addWidget(cancel_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(table);
  layout->addLayout(middle);
  layout->addLayout(buttons);

  model_.Open();
  ShowModel();
  // Only insert_ is connected: its group is exclusive, so choosing delete_ switches insert_ off
  // and this handler stores false.
  connect(insert_, &QRadioButton::toggled, this, [this](bool on) {
    model_.DoInsert = on;
    ShowModel();
  });
  connect(where, &QButtonGroup::idClicked, this, [this](int id) {
    model_.Where = id;
    ShowModel();
  });
  connect(rows_, &QSpinBox::valueChanged, this, [this](int v) { model_.NRows = v; });
  connect(afterRow_, &QSpinBox::valueChanged, this, [this](int v) { model_.Row = v; });
  connect(choiceBox_, &TableChoiceBox::picked, this, [this](int entry, bool shift) {
    model_.Choice.Click(entry, shift);
    ShowModel();
  });
  connect(ok_, &QPushButton::clicked, this, &TInsertRunsDlg::OKBtnClick);
  connect(cancel_, &QPushButton::clicked, this, &TInsertRunsDlg::CancelBtnClick);
  rows_->setFocus();
}

// Pairs with Open in the constructor and runs however the dialog ended.
TInsertRunsDlg::~TInsertRunsDlg() { model_.Close(); }

void TInsertRunsDlg::ShowModel() {
  // Without the blockers, setChecked and setValue would call the handlers that write to the model,
  // and the one of insert_ would re-enter ShowModel. The position buttons need none, because
  // idClicked comes from clicks and not from setChecked.
  const QSignalBlocker b1(insert_), b2(delete_), b3(rows_), b4(afterRow_);
  // An exclusive group ignores setChecked(false) on its checked button, so whichever of these two
  // calls passes true makes the switch.
  insert_->setChecked(model_.DoInsert);
  delete_->setChecked(!model_.DoInsert);
  top_->setText(QString::fromStdString(model_.TopCaption()));
  bottom_->setText(QString::fromStdString(model_.BottomCaption()));
  top_->setChecked(model_.Where == kAtTop);
  bottom_->setChecked(model_.Where == kAtBottom);
  after_->setChecked(model_.Where == kAfterRow);
  afterRow_->setEnabled(model_.Where == kAfterRow);
  rows_->setValue(model_.NRows);
  // A Row of 0 is shown as 1 while the model keeps 0, since signals are blocked; OKBtnClick later
  // stores the 1.
  afterRow_->setValue(std::max(model_.Row, 1));
  ok_->setEnabled(model_.Choice.ChosenCount() > 0);
  choiceBox_->update();
}

void TInsertRunsDlg::OKBtnClick() {
  // The handler is public, so it checks for a chosen table itself besides the disabled button.
  if (model_.Choice.ChosenCount() == 0) return;
  model_.NRows = rows_->value();
  model_.Row = afterRow_->value();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  model_.Ok();
  QApplication::restoreOverrideCursor();
  accept();
}

void TInsertRunsDlg::CancelBtnClick() {
  model_.Cancel();
  // Calls the base version by name: reject() is overridden to come back here, so an unqualified
  // call would recurse without end.
  QDialog::reject();
}

// Escape and the window's close button arrive here, so they cancel the model just as the Cancel
// button does.
void TInsertRunsDlg::reject() { CancelBtnClick(); }

// ---- Openers ---------------------------------------------------------------------

namespace {

QWidget* DialogParent() { return MainWindow(); }

void ShowParametricWindow() {
  ChildWindows().ShowChild(kSlotParametric);
  ChildWindows().BringToFront(kSlotParametric);
}

// Compiles when needed; true when the Main block has variables to offer.
bool CompiledWithVariables() {
  // An error left from earlier work would fail the test below, so ErrorState is cleared first.
  ClearError();
  if (!EquationsCompiled) EnsureCompiled(false);
  // Must be read before the second ClearError wipes the state. A failed compile only yields false,
  // and the openers then return without a dialog.
  const bool ok = ErrorState <= 0 && MainBlock().NVars() > 0;
  ClearError();
  return ok;
}

std::vector<std::string> RealNames() {
  std::vector<std::string> names;
  for (const std::string& n : RealVariables) names.push_back(UpperName(n));
  return names;
}

// The table windows' pending edits are stored before a dialog reads the tables.
void CommitEdits(int kind) {
  if (TTableForm* f = TableForm(kind)) f->CommitPending();
}

}  // namespace

void OpenNewParametricTable() {
  if (!CompiledWithVariables()) return;
  CommitEdits(kTableParametric);
  TNewTableDlg dlg(DialogParent());
  dlg.Model().InsertVars = false;
  dlg.Model().RealNames = RealNames();
  dlg.Activate();
  if (dlg.exec() == QDialog::Accepted) ShowParametricWindow();
}

void OpenInsertDeleteVars(bool boxEnabled, int addAfterColumn) {
  // The table count is tested first, so nothing is compiled when there is no table to change.
  if (TableCount(kTableParametric) == 0 || !CompiledWithVariables()) return;
  CommitEdits(kTableParametric);
  TNewTableDlg dlg(DialogParent());
  dlg.Model().InsertVars = true;
  dlg.Model().TableNameBoxEnabled = boxEnabled;
  // With the table list usable the column is dropped: OpenInsertDeleteVars(true, 2) stores -1,
  // OpenInsertDeleteVars(false, 2) stores 2.
  dlg.Model().AddAfterColumn = boxEnabled ? -1 : addAfterColumn;
  dlg.Model().RealNames = RealNames();
  dlg.Activate();
  if (dlg.exec() == QDialog::Accepted) ShowParametricWindow();
}

void OpenAlterParametricValues() {
  if (TableCount(kTableParametric) == 0) return;
  CommitEdits(kTableParametric);
  TAlterValuesDlg dlg(DialogParent());
  dlg.exec();
}

void OpenInsertRuns(int kind) {
  if (TableCount(kind) == 0) return;
  CommitEdits(kind);
  TInsertRunsDlg dlg(kind, DialogParent());
  dlg.exec();
}

void OpenAlterColumnValues(int kind, int col) {
  const TableRec* t = CurrentTable(kind);
  if (t == nullptr || !t->ValidColumn(col)) return;
  int sel[4] = {0, 0, 0, 0};
  if (TTableForm* f = TableForm(kind)) {
    // Unlike CommitEdits, this stops when CommitPending returns false, before MakeUndo or the
    // dialog is reached.
    if (!f->CommitPending()) return;
    // QRect's right and bottom are inclusive: a selection from column 2, three wide, gives sel[0]
    // = 2 and sel[2] = 4. Without a table window sel stays all zeros.
    const QRect s = f->SelectionRect();
    sel[0] = s.left();
    sel[1] = s.top();
    sel[2] = s.right();
    sel[3] = s.bottom();
  }
  // Runs after the commit and before the dialog, so it precedes any change made there; it is
  // called even if the dialog is then cancelled.
  MakeUndo(kind);
  TTableChgDlg dlg(kind, col, sel, DialogParent());
  dlg.exec();
}

void RegisterTableDialogCommands() {
  CommandRegistry& reg = Commands();
  reg.Add({"Dialog:NewParametricTable", "", "", {}, [] { OpenNewParametricTable(); }});
  reg.Add({"Dialog:InsertDeleteVars", "", "", {}, [] { OpenInsertDeleteVars(true); }});
  reg.Add({"Dialog:AlterValues", "", "", {}, [] { OpenAlterParametricValues(); }});
  reg.Add({"Dialog:InsertDeleteRuns", "", "", {}, [] { OpenInsertRuns(kTableParametric); }});
  reg.Add({"Dialog:InsertDeleteLookupRows", "", "", {}, [] { OpenInsertRuns(kTableLookup); }});
  // The first lambda tells whether the command applies, the second carries it out; both look up
  // the active window at the time of the call.
  reg.Add({"TableAlterValues", "&Alter Values", "",
           [] {
             const int kind = WindowToTableKind(ChildWindows().ActiveChild());
             return (kind == kTableParametric || kind == kTableLookup) && CurrentTable(kind) != nullptr;
           },
           [] {
             const int kind = WindowToTableKind(ChildWindows().ActiveChild());
             TTableForm* f = TableForm(kind);
             if (f == nullptr) return;
             const QModelIndex i = f->Grid()->currentIndex();
             // Grid columns count from 0 and table columns from 1, so grid column 2 opens table
             // column 3; without a current cell column 1 is used.
             OpenAlterColumnValues(kind, i.isValid() ? i.column() + 1 : 1);
           }});
}

}  // namespace zor
