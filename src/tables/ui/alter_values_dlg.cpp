// TAlterValuesDlg (Alter Values over Parametric tables) and TTableChgDlg
// (Alter Values of one column).
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "core/textutil.h"
#include "core/ui/plain_text.h"
#include "tables/ui/table_choice_box.h"
#include "tables/ui/table_dialogs_ui.h"

namespace zor {

namespace {

// The position of each entry is cast straight to IncType and back, so this order has to match the
// values of that enum. Moving an entry would make the dialogs run another rule than the one shown.
const char* const kRuleItems[] = {"Last (linear)", "Increment", "Multiplier", "Last (log)"};

QComboBox* MakeRuleBox(QWidget* parent) {
  auto* b = new QComboBox(parent);
  b->setObjectName("LastIncBox");
  for (const char* s : kRuleItems) b->addItem(s);
  return b;
}

// Puts the cursor in a field the model has refused. The whole text is selected, so the next key
// typed replaces the bad entry. Widgets that are neither line edits nor spin boxes get the focus
// only.
void FocusField(QWidget* w) {
  w->setFocus();
  if (auto* e = qobject_cast<QLineEdit*>(w)) e->selectAll();
  if (auto* s = qobject_cast<QSpinBox*>(w)) s->selectAll();
}

}  // namespace

// ---- TAlterValuesDlg -------------------------------------------------------------

TAlterValuesDlg::TAlterValuesDlg(QWidget* parent) : TDlgForm(parent) {
  setObjectName("AlterValuesDlg");
  setWindowTitle("Alter Parametric Table Values");
  HelpContext = 52;
  first_ = new QSpinBox(this);
  first_->setObjectName("SpinFirst");
  first_->setRange(1, 99999);
  last_ = new QSpinBox(this);
  last_->setObjectName("SpinLast");
  last_->setRange(1, 999999);
  // The box works on the model's own Choice through this pointer, so both see the same chosen
  // tables and nothing has to be copied between them.
  choiceBox_ = new TableChoiceBox(&model_.Choice, this);
  list_ = new QListWidget(this);
  list_->setObjectName("ListBox");
  list_->setMinimumHeight(140);
  clear_ = new QRadioButton("Clear Values", this);
  clear_->setObjectName("ClearValues");
  set_ = new QRadioButton("Set Values", this);
  set_->setObjectName("SetValues");
  firstValue_ = new QLineEdit(this);
  firstValue_->setObjectName("FirstValue");
  incOrLast_ = new QLineEdit(this);
  incOrLast_->setObjectName("IncorLast");
  firstLabel_ = new TextLabel("First Value", this);
  rule_ = MakeRuleBox(this);
  ok_ = new QPushButton("OK", this);
  ok_->setDefault(true);
  apply_ = new QPushButton("Apply", this);
  cancel_ = new QPushButton("Cancel", this);

  auto* runs = new QHBoxLayout;
  runs->addWidget(new TextLabel("First Run", this));
  runs->addWidget(first_);
  runs->addSpacing(12);
  runs->addWidget(new TextLabel("Last Run", this));
  runs->addWidget(last_);
  runs->addStretch();
  auto* table = new QHBoxLayout;
  table->addWidget(new TextLabel("Table:", this));
  table->addWidget(choiceBox_, 1);
  auto* ops = new QVBoxLayout;
  ops->addWidget(clear_);
  ops->addWidget(set_);
  auto* values = new QGridLayout;
  values->addWidget(firstLabel_, 0, 0);
  values->addWidget(firstValue_, 0, 1);
  values->addWidget(rule_, 1, 0);
  values->addWidget(incOrLast_, 1, 1);
  ops->addLayout(values);
  ops->addStretch();
  auto* middle = new QHBoxLayout;
  middle->addWidget(list_, 1);
  middle->addLayout(ops, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok_);
  buttons->addWidget(apply_);
  buttons->addWidget(cancel_);
  auto* top = new QVBoxLayout(this);
  top->addLayout(table);
  top->addLayout(runs);
  top->addLayout(middle);
  top->addLayout(buttons);

  connect(ok_, &QPushButton::clicked, this, &TAlterValuesDlg::OKBtnClick);
  connect(apply_, &QPushButton::clicked, this, &TAlterValuesDlg::ApplyClick);
  connect(cancel_, &QPushButton::clicked, this, &TAlterValuesDlg::CancelBtnClick);
  // Watching one of the two buttons is enough: they share a parent and exclude each other, so
  // choosing Set Values also toggles this one.
  connect(clear_, &QRadioButton::toggled, this, [this] { ShowOperation(); });
  // Clearing and refilling the list in ShowModel also changes the current row. Without the
  // filling_ test those changes would reach SelectColumn as if the user had clicked, and ShowModel
  // would call itself again.
  connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
    if (filling_) return;
    model_.SelectColumn(row);
    ShowModel();
  });
  connect(choiceBox_, &TableChoiceBox::picked, this, [this](int entry, bool shift) {
    model_.ChoiceClicked(entry, shift);
    ShowModel();
  });
  // The model has to be activated before the first ShowModel, which only copies what the model
  // holds into the widgets.
  model_.Activate();
  ShowModel();
}

// Runs however the dialog was ended, after OK as well as after Cancel, so the model's Close
// belongs here and not in the button handlers.
TAlterValuesDlg::~TAlterValuesDlg() { model_.Close(); }

// Copies the model into the widgets, the reverse of ReadFields. It overwrites every entry field,
// so the model has to be up to date before the call.
void TAlterValuesDlg::ShowModel() {
  filling_ = true;
  list_->clear();
  for (const std::string& c : model_.Columns) list_->addItem(QString::fromStdString(c));
  list_->setCurrentRow(model_.Selected);
  first_->setValue(model_.FirstRun);
  last_->setValue(model_.LastRun);
  firstValue_->setText(QString::fromStdString(model_.FirstValue));
  incOrLast_->setText(QString::fromStdString(model_.IncOrLast));
  rule_->setCurrentIndex(static_cast<int>(model_.Rule));
  set_->setEnabled(model_.SetValuesEnabled);
  (model_.Clear ? clear_ : set_)->setChecked(true);
  filling_ = false;
  // Called directly because the toggled signal comes only when the state of Clear Values changes.
  // On a first display with Clear false the button is already off, and no signal would arrive.
  ShowOperation();
  // OK needs at least one chosen table. The count can change with each pick in the choice box,
  // which is why it is tested again on each display.
  ok_->setEnabled(model_.Choice.ChosenCount() > 0);
  choiceBox_->update();
}

// Enables the value fields by the button as it stands on screen, not by model_.Clear, which is
// brought up to date only in ReadFields.
void TAlterValuesDlg::ShowOperation() {
  const bool on = !clear_->isChecked();
  for (QWidget* w : {static_cast<QWidget*>(firstLabel_), static_cast<QWidget*>(firstValue_),
                     static_cast<QWidget*>(incOrLast_), static_cast<QWidget*>(rule_)})
    w->setEnabled(on);
}

void TAlterValuesDlg::ReadFields() {
  model_.FirstRun = first_->value();
  model_.LastRun = last_->value();
  model_.Clear = clear_->isChecked();
  model_.FirstValue = firstValue_->text().toStdString();
  model_.IncOrLast = incOrLast_->text().toStdString();
  // A combo box without a selection answers -1. The clamp turns that into 0, the first rule, and
  // keeps the cast within the four listed rules.
  model_.Rule = static_cast<IncType>(std::clamp(rule_->currentIndex(), 0, 3));
}

// Reads the widgets, lets the model do the filling and answers whether it succeeded. Focus::None
// means success; another value names the field to correct, which gets the focus while the dialog
// stays open.
bool TAlterValuesDlg::Fill() {
  ReadFields();
  switch (model_.FillTable()) {
    case AlterParamModel::Focus::None: return true;
    case AlterParamModel::Focus::LastRun: FocusField(last_); break;
    case AlterParamModel::Focus::FirstValue: FocusField(firstValue_); break;
    case AlterParamModel::Focus::IncOrLast: FocusField(incOrLast_); break;
  }
  return false;
}

void TAlterValuesDlg::OKBtnClick() {
  // The same condition that enables the button, tested again so that accept() is not reached
  // without a chosen table.
  if (model_.Choice.ChosenCount() == 0) return;
  if (Fill()) accept();
}

// The result can be dropped: after a failure Fill has already moved the focus, and after a success
// the dialog is meant to stay open.
void TAlterValuesDlg::ApplyClick() { Fill(); }

void TAlterValuesDlg::CancelBtnClick() {
  // The model is cancelled before the dialog closes. The base version of reject() is named
  // explicitly, because the override below leads back here and a plain call would never end.
  model_.Cancel();
  QDialog::reject();
}

// Escape and the window's close button arrive through reject(), so this override makes them cancel
// the model just as the Cancel button does.
void TAlterValuesDlg::reject() { CancelBtnClick(); }

// ---- TTableChgDlg ---------------------------------------------------------------

TTableChgDlg::TTableChgDlg(int kind, int col, const int selRect[4], QWidget* parent)
    : TDlgForm(parent), model_(kind, col, selRect) {
  setObjectName("TableChgDlg");
  // The model is built in the initializer list, so its caption, its IsString flag and its starting
  // values are ready for the widgets created here.
  setWindowTitle(QString::fromStdString(model_.Caption));
  HelpContext = 172;
  firstRow_ = new QSpinBox(this);
  firstRow_->setObjectName("FirstRunV");
  firstRow_->setRange(1, 999999);
  lastRow_ = new QSpinBox(this);
  lastRow_->setObjectName("LastRunV");
  lastRow_->setRange(1, 999999);
  clear_ = new QRadioButton(model_.IsString ? "Clear Strings" : "Clear Values", this);
  clear_->setObjectName("ClearValues");
  values_ = new QRadioButton(model_.IsString ? "Enter Strings" : "Enter Values", this);
  values_->setObjectName("SetValues");
  equation_ = new QRadioButton("Enter Equation", this);
  equation_->setObjectName("SetEquation");
  // The value widgets are children of this group and the equation widgets of the next one, so
  // ShowChoice can show or hide each set with a single call.
  valuesGroup_ = new QGroupBox(model_.IsString ? "Enter Strings" : "Enter Values", this);
  firstLabel_ = new TextLabel("First Value", valuesGroup_);
  firstValue_ = new QLineEdit(valuesGroup_);
  firstValue_->setObjectName("FirstValue");
  units1_ = new TextLabel(valuesGroup_);
  rule_ = MakeRuleBox(valuesGroup_);
  incOrLast_ = new QLineEdit(valuesGroup_);
  incOrLast_->setObjectName("IncorLast");
  units2_ = new TextLabel(valuesGroup_);
  pattern_ = new QCheckBox(valuesGroup_);
  pattern_->setObjectName("RepeatApplyCB");
  patternKind_ = new QComboBox(valuesGroup_);
  patternKind_->setObjectName("RepeatApplyBox");
  patternKind_->addItems({"Repeat pattern every", "Apply pattern every"});
  patternRows_ = new QSpinBox(valuesGroup_);
  patternRows_->setObjectName("RepeatApplyRowsEdit");
  // The smallest period is 2 rows; a pattern repeating every single row cannot be entered.
  patternRows_->setRange(2, 999999);
  auto* rowsLabel = new TextLabel("rows", valuesGroup_);
  equationGroup_ = new QGroupBox("Enter Equation (Use #x to refer to values in column x)", this);
  cname_ = new TextLabel(equationGroup_);
  equationEdit_ = new QLineEdit(equationGroup_);
  equationEdit_->setObjectName("EquationEdit");
  ok_ = new QPushButton("OK", this);
  ok_->setDefault(true);
  apply_ = new QPushButton("Apply", this);
  cancel_ = new QPushButton("Cancel", this);

  auto* rows = new QHBoxLayout;
  rows->addWidget(new TextLabel("First Row", this));
  rows->addWidget(firstRow_);
  rows->addSpacing(12);
  rows->addWidget(new TextLabel("Last Row", this));
  rows->addWidget(lastRow_);
  rows->addStretch();
  auto* choice = new QHBoxLayout;
  choice->addWidget(clear_);
  choice->addWidget(values_);
  choice->addWidget(equation_);
  choice->addStretch();
  auto* vg = new QGridLayout(valuesGroup_);
  vg->addWidget(firstLabel_, 0, 0);
  vg->addWidget(firstValue_, 0, 1);
  vg->addWidget(units1_, 0, 2);
  vg->addWidget(rule_, 1, 0);
  vg->addWidget(incOrLast_, 1, 1);
  vg->addWidget(units2_, 1, 2);
  auto* pat = new QHBoxLayout;
  pat->addWidget(pattern_);
  pat->addWidget(patternKind_);
  pat->addWidget(patternRows_);
  pat->addWidget(rowsLabel);
  pat->addStretch();
  vg->addLayout(pat, 2, 0, 1, 3);
  auto* eg = new QHBoxLayout(equationGroup_);
  eg->addWidget(cname_);
  eg->addWidget(equationEdit_, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok_);
  buttons->addWidget(apply_);
  buttons->addWidget(cancel_);
  auto* top = new QVBoxLayout(this);
  top->addLayout(rows);
  top->addLayout(choice);
  top->addWidget(valuesGroup_);
  top->addWidget(equationGroup_);
  top->addLayout(buttons);

  // Activation: the fields from the model.
  filling_ = true;
  // A lookup table shows the equation button even when equations are not allowed, but greyed by
  // the next line. For other kinds a button that is not allowed is hidden altogether.
  equation_->setVisible(model_.EquationAllowed || model_.Kind() == kTableLookup);
  equation_->setEnabled(model_.EquationAllowed);
  // A string column keeps only the first entry field, as rules, units and patterns apply to
  // numbers. Widgets hidden one by one like this stay hidden when ShowChoice later shows their
  // group.
  if (model_.IsString) {
    firstLabel_->hide();
    for (QWidget* w : {static_cast<QWidget*>(rule_), static_cast<QWidget*>(incOrLast_),
                       static_cast<QWidget*>(units1_), static_cast<QWidget*>(units2_),
                       static_cast<QWidget*>(pattern_), static_cast<QWidget*>(patternKind_),
                       static_cast<QWidget*>(patternRows_), static_cast<QWidget*>(rowsLabel)})
      w->hide();
  }
  firstRow_->setValue(model_.FirstRow);
  // A LastRow of 0 is shown as 1, the smallest row the spin box accepts.
  lastRow_->setValue(std::max(model_.LastRow, 1));
  firstValue_->setText(QString::fromStdString(model_.FirstValue));
  incOrLast_->setText(QString::fromStdString(model_.IncOrLast));
  rule_->setCurrentIndex(static_cast<int>(model_.Rule));
  pattern_->setChecked(model_.PatternChecked);
  patternKind_->setCurrentIndex(model_.PatternKind == FillPattern::Apply ? 1 : 0);
  patternRows_->setValue(model_.PatternRows);
  equationEdit_->setText(QString::fromStdString(model_.Equation));
  const QString units = QString::fromStdString(model_.Units);
  units1_->setText(units);
  units2_->setText(units);
  // A multiplier is a plain factor, so it shows no units, while an increment or a last value does.
  // The IsString test is needed because this line runs after the hiding loop and would otherwise
  // bring the label back.
  units2_->setVisible(!model_.IsString && model_.Rule != IncType::Multiplier);
  // For column 3 the label reads "#3=", the same notation the equation uses to refer to columns.
  cname_->setText("#" + QString::number(model_.Column()) + "=");
  (model_.Action == AlterAction::Equation ? equation_ : values_)->setChecked(true);
  filling_ = false;
  // The signals are connected further down, so setting the buttons above has not adjusted the
  // groups; this call does it for the first display.
  ShowChoice();

  connect(ok_, &QPushButton::clicked, this, &TTableChgDlg::OKBtnClick);
  connect(apply_, &QPushButton::clicked, this, &TTableChgDlg::ApplyClick);
  connect(cancel_, &QPushButton::clicked, this, &TTableChgDlg::CancelBtnClick);
  for (QRadioButton* b : {clear_, values_, equation_})
    connect(b, &QRadioButton::toggled, this, [this](bool on) {
      // Changing the choice toggles two buttons, one off and one on. Only the one going on is
      // handled, so the layout is adjusted once.
      if (on && !filling_) ShowChoice();
    });
  connect(pattern_, &QCheckBox::toggled, this, [this] { ShowChoice(); });
  connect(rule_, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (filling_) return;
    // What the user has typed goes into the model first. IncOrLast is written back to its field
    // after SetRule, and without this step an older text from the model would replace the typed
    // one.
    ReadFields();
    model_.SetRule(static_cast<IncType>(std::clamp(i, 0, 3)));
    incOrLast_->setText(QString::fromStdString(model_.IncOrLast));
    units2_->setVisible(!model_.IsString && model_.Rule != IncType::Multiplier);
  });
}

TTableChgDlg::~TTableChgDlg() = default;

// Shows the group that belongs to the chosen button; with Clear chosen both groups are hidden. The
// dialog is then resized to what remains. A click on the pattern box also comes through here, so
// it moves the focus to the first value.
void TTableChgDlg::ShowChoice() {
  valuesGroup_->setVisible(values_->isChecked());
  equationGroup_->setVisible(equation_->isChecked());
  patternKind_->setEnabled(pattern_->isChecked());
  patternRows_->setEnabled(pattern_->isChecked());
  if (values_->isChecked()) firstValue_->setFocus();
  if (equation_->isChecked()) equationEdit_->setFocus();
  adjustSize();
}

// Copies all widgets into the model, including those of a hidden group, so a value typed before
// switching to an equation is kept. With neither Clear nor Equation checked, the action is Values.
void TTableChgDlg::ReadFields() {
  model_.FirstRow = firstRow_->value();
  model_.LastRow = lastRow_->value();
  model_.Action = clear_->isChecked() ? AlterAction::Clear
                  : equation_->isChecked() ? AlterAction::Equation
                                           : AlterAction::Values;
  model_.Rule = static_cast<IncType>(std::clamp(rule_->currentIndex(), 0, 3));
  model_.PatternChecked = pattern_->isChecked();
  model_.PatternKind = patternKind_->currentIndex() == 1 ? FillPattern::Apply : FillPattern::Repeat;
  model_.PatternRows = patternRows_->value();
  model_.FirstValue = firstValue_->text().toStdString();
  model_.IncOrLast = incOrLast_->text().toStdString();
  model_.Equation = equationEdit_->text().toStdString();
}

bool TTableChgDlg::Run() {
  ReadFields();
  const AlterColumnModel::Focus f = model_.Run();
  // The model may have changed LastRow during the run, so the field is refreshed for success and
  // failure alike. This comes before the switch, because FocusField may then select the text of
  // this very box.
  lastRow_->setValue(std::max(model_.LastRow, 1));
  switch (f) {
    case AlterColumnModel::Focus::None: return true;
    case AlterColumnModel::Focus::FirstRow: FocusField(firstRow_); break;
    case AlterColumnModel::Focus::LastRow: FocusField(lastRow_); break;
    case AlterColumnModel::Focus::FirstValue: FocusField(firstValue_); break;
    case AlterColumnModel::Focus::IncOrLast: FocusField(incOrLast_); break;
    case AlterColumnModel::Focus::Equation: FocusField(equationEdit_); break;
  }
  return false;
}

void TTableChgDlg::OKBtnClick() {
  // The dialog closes only after a successful run; otherwise it stays open with the focus on the
  // refused field.
  if (Run()) accept();
}

void TTableChgDlg::ApplyClick() { Run(); }

void TTableChgDlg::CancelBtnClick() {
  model_.Cancel();
  QDialog::reject();
}

// Sends Escape and the window's close button through the same cancelling of the model as the
// Cancel button.
void TTableChgDlg::reject() { CancelBtnClick(); }

}  // namespace zor
