/*
 * Puts MinMaxDialogModel on screen as a Qt dialog. The constructor builds the widgets, copies the
 * model into them and connects the signals last. Choices made by mouse or keyboard (objective,
 * free variables, method, direction, log state) go to the model as they happen, while typed text,
 * sliders and spin boxes wait for TakeEdits, which runs when a genetic panel or OK is clicked. The
 * model decides what is allowed, and FillLists, SyncSelection and Refresh bring the widgets back
 * in line with it. While these rewrite the lists, filling_ mutes the list handlers.
 */
#include "analyses/minmax/ui/minmax_dialog_view.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include "analyses/ui/analysis_dialogs.h"
#include "core/ui/plain_text.h"

namespace zor {

namespace {

// fromStdString reads the bytes as UTF-8, so the model's strings must be in that encoding.
QString Q(const std::string& s) { return QString::fromStdString(s); }

// A page step of 1 makes a click beside the handle move one position; Qt's default of 10 would
// jump across the whole of a range such as 4 to 8. The slider gets its parent when a layout takes
// it.
QSlider* Slider(int lo, int hi) {
  auto* s = new QSlider(Qt::Horizontal);
  s->setRange(lo, hi);
  s->setTickPosition(QSlider::TicksBelow);
  s->setPageStep(1);
  return s;
}

}  // namespace

// Keeps a reference to the model and writes to it while the dialog is open, so the model must
// outlive the dialog.
TMinMaxDlg::TMinMaxDlg(MinMaxDialogModel& m, QWidget* parent) : TDlgForm(parent), m_(m) {
  setWindowTitle(Q(m_.Caption));
  HelpContext = m_.Table ? 47 : 46;
  auto* top = new QGridLayout(this);

  // The objective and the free variables.
  auto* left = new QVBoxLayout;
  auto* minmax = new QHBoxLayout;
  // These two exclude each other by Qt's rule for radio buttons with the same parent. The method
  // buttons sit in their own group box, so picking a method leaves this pair alone.
  MinimizeB = new QRadioButton("Minimize");
  MaximizeB = new QRadioButton("Maximize");
  minmax->addWidget(MinimizeB);
  minmax->addWidget(MaximizeB);
  left->addLayout(minmax);
  ListBox1 = new QListWidget;
  ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
  left->addWidget(ListBox1);
  ShowArrays1CB = new QCheckBox("Show array variables");
  left->addWidget(ShowArrays1CB);
  top->addLayout(left, 0, 0);

  auto* middle = new QVBoxLayout;
  auto* sel = new QHBoxLayout;
  Select = new TextLabel;
  Label2 = new TextLabel;
  sel->addWidget(Select);
  sel->addWidget(Label2);
  sel->addStretch();
  middle->addLayout(sel);
  ListBox2 = new QListWidget;
  // In this mode a click toggles one item and keeps the others, which lets several variables be
  // picked without a modifier key.
  ListBox2->setSelectionMode(QAbstractItemView::MultiSelection);
  middle->addWidget(ListBox2);
  ShowArrays2CB = new QCheckBox("Show array variables");
  middle->addWidget(ShowArrays2CB);
  BoundsB = new QPushButton("Bounds");
  middle->addWidget(BoundsB);
  top->addLayout(middle, 0, 1);

  // The method and its settings.
  auto* method = new QGroupBox("Method");
  auto* mv = new QVBoxLayout(method);
  auto* group = new QButtonGroup(this);
  // The button ids run from 1 to 5 and equal the model's method numbers, so idClicked can be
  // stored in m_.Method directly. The array index is one less: method 3 is Algorithm[2].
  for (int i = 0; i < 5; ++i) {
    Algorithm[i] = new QRadioButton(Q(m_.MethodCaption(i + 1)));
    group->addButton(Algorithm[i], i + 1);
    mv->addWidget(Algorithm[i]);
  }
  mv->addStretch();
  top->addWidget(method, 0, 2);

  auto* controls = new QGroupBox;
  auto* cg = new QGridLayout(controls);
  MaxItLabel = new TextLabel("Max. function calls");
  MaxItV = new QLineEdit;
  RelConvLabel = new TextLabel("Rel. conv. tolerance");
  TolV = new QLineEdit;
  // Makes room for a tolerance written like 1.000E-04 in the current font, plus 16 pixels for the
  // frame and margins.
  for (QLineEdit* e : {MaxItV, TolV}) e->setMinimumWidth(e->fontMetrics().horizontalAdvance("1.000E-04") + 16);
  cg->addWidget(MaxItLabel, 0, 0);
  cg->addWidget(MaxItV, 0, 1);
  cg->addWidget(RelConvLabel, 1, 0);
  cg->addWidget(TolV, 1, 1);
  IndPanel = new QPushButton("No. of Individuals");
  GenPanel = new QPushButton("No. of Generations");
  MutPanel = new QPushButton("Max. Mutation Rate");
  // Flat buttons look like captions but can still be clicked; a click swaps the slider beside them
  // for an edit field, or back.
  for (QPushButton* b : {IndPanel, GenPanel, MutPanel}) b->setFlat(true);
  IndividualsTB = Slider(4, 8);
  GenerationsTB = Slider(1, 8);
  MaxMutationRateTB = Slider(1, 8);
  IndEdit = new QLineEdit;
  GenEdit = new QLineEdit;
  MutEdit = new QLineEdit;
  cg->addWidget(IndPanel, 2, 0);
  cg->addWidget(IndividualsTB, 2, 1);
  // Shares cell (2, 1) with the slider above, as the two rows below do with theirs. Refresh shows
  // at most one of each pair, so they do not overlap.
  cg->addWidget(IndEdit, 2, 1);
  cg->addWidget(GenPanel, 3, 0);
  cg->addWidget(GenerationsTB, 3, 1);
  cg->addWidget(GenEdit, 3, 1);
  cg->addWidget(MutPanel, 4, 0);
  cg->addWidget(MaxMutationRateTB, 4, 1);
  cg->addWidget(MutEdit, 4, 1);
  StoponErrorCB = new QCheckBox("Stop if error occurs");
  cg->addWidget(StoponErrorCB, 5, 0, 1, 2);
  top->addWidget(controls, 1, 2);

  TableGroupBox = new QGroupBox;
  auto* tg = new QGridLayout(TableGroupBox);
  TableIDBox = new TextLabel(Q(m_.TableCaption));
  tg->addWidget(TableIDBox, 0, 0, 1, 4);
  tg->addWidget(new TextLabel("First"), 1, 0);
  SpinFirst = new QSpinBox;
  // setValue clamps to this range, so a run number below 1 would be shown, and later read back, as
  // 1.
  SpinFirst->setRange(1, 99999);
  tg->addWidget(SpinFirst, 1, 1);
  tg->addWidget(new TextLabel("Last"), 1, 2);
  SpinLast = new QSpinBox;
  SpinLast->setRange(1, 99999);
  tg->addWidget(SpinLast, 1, 3);
  Update = new QCheckBox("Update guesses");
  BackwardsCB = new QCheckBox("Solve in reverse order");
  tg->addWidget(Update, 2, 0, 1, 2);
  tg->addWidget(BackwardsCB, 2, 2, 1, 2);
  TableGroupBox->setVisible(m_.Table);
  top->addWidget(TableGroupBox, 1, 0, 1, 2);

  auto* bottom = new QHBoxLayout;
  LogFileCB = new QCheckBox;
  // The third state is needed because LogState has three values: 0 unchecked, 1 checked, 2
  // partially checked.
  LogFileCB->setTristate(true);
  LogFileNameEdit = new QLineEdit;
  bottom->addWidget(LogFileCB);
  bottom->addWidget(LogFileNameEdit, 1);
  OKBtn = new QPushButton("OK");
  OKBtn->setDefault(true);
  CancelBtn = new QPushButton("Cancel");
  bottom->addWidget(OKBtn);
  bottom->addWidget(CancelBtn);
  top->addLayout(bottom, 2, 0, 1, 3);

  // Fields from the model.
  filling_ = true;
  (m_.Maximize ? MaximizeB : MinimizeB)->setChecked(true);
  // Method must be 1 to 5 here, since it indexes the array without a check.
  Algorithm[m_.Method - 1]->setChecked(true);
  ShowArrays1CB->setChecked(m_.ShowArrays1);
  ShowArrays2CB->setChecked(m_.ShowArrays2);
  MaxItV->setText(Q(m_.MaxCalls));
  TolV->setText(Q(m_.Tolerance));
  StoponErrorCB->setChecked(m_.StopIfError);
  IndividualsTB->setValue(m_.IndividualsPos);
  GenerationsTB->setValue(m_.GenerationsPos);
  MaxMutationRateTB->setValue(m_.MutationPos);
  IndEdit->setText(Q(m_.IndEdit));
  GenEdit->setText(Q(m_.GenEdit));
  MutEdit->setText(Q(m_.MutEdit));
  LogFileCB->setCheckState(m_.LogState == 1 ? Qt::Checked : m_.LogState == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
  LogFileNameEdit->setText(Q(m_.LogFile));
  SpinFirst->setValue(m_.FirstRun);
  SpinLast->setValue(m_.LastRun);
  Update->setChecked(m_.UpdateGuesses);
  BackwardsCB->setChecked(m_.Backwards);
  filling_ = false;
  // The lists come after the plain fields and Refresh comes last, because captions and visibility
  // depend on the model's method and degrees of freedom.
  FillLists();
  Refresh();

  // The row can be passed on as an index into List1 because FillLists adds the items in that
  // order. Row -1 means that no item is current, as after a clear. The model may change the free
  // variables in answer to a new objective, hence the sync.
  connect(ListBox1, &QListWidget::currentRowChanged, this, [this](int row) {
    if (filling_ || row < 0) return;
    m_.ClickObjective(row);
    SyncSelection();
  });
  connect(ListBox2, &QListWidget::itemSelectionChanged, this, [this] {
    if (filling_) return;
    // Mouse and keyboard selections arrive here: the model decides.
    for (int i = 0; i < ListBox2->count(); ++i) {
      // Looks for the first item whose state differs from the model's and reports that one. The
      // search stops there because the call can change other entries too: with x and y chosen, a
      // click on f ends with y alone. SyncSelection then shows the model's answer.
      const bool sel = ListBox2->item(i)->isSelected();
      if (sel != m_.FreeChosen[static_cast<size_t>(i)]) {
        m_.SetFreeSelected(i, sel, ListBox2->currentRow());
        break;
      }
    }
    SyncSelection();
  });
  connect(ShowArrays1CB, &QCheckBox::toggled, this, [this](bool on) {
    m_.SetShowArrays1(on);
    FillLists();
  });
  connect(ShowArrays2CB, &QCheckBox::toggled, this, [this](bool on) {
    m_.SetShowArrays2(on);
    FillLists();
  });
  // idClicked comes from user clicks and not from setChecked, so filling the dialog does not set
  // off this handler. Refresh is needed because method 3 exchanges the tolerance fields for the
  // genetic ones.
  connect(group, &QButtonGroup::idClicked, this, [this](int id) {
    m_.Method = id;
    Refresh();
  });
  // One connection serves both buttons: choosing Maximize switches Minimize off, which toggles it
  // and sets Maximize to true.
  connect(MinimizeB, &QRadioButton::toggled, this, [this](bool on) { m_.Maximize = !on; });
  // The model must first learn what is on screen, or it would convert an old slider position or
  // text. Then its answer is written back: a slider at 5 becomes an edit reading 32. The two
  // handlers below work the same way.
  connect(IndPanel, &QPushButton::clicked, this, [this] {
    TakeEdits();
    m_.IndPanelClick();
    IndEdit->setText(Q(m_.IndEdit));
    IndividualsTB->setValue(m_.IndividualsPos);
    Refresh();
  });
  connect(GenPanel, &QPushButton::clicked, this, [this] {
    TakeEdits();
    m_.GenPanelClick();
    GenEdit->setText(Q(m_.GenEdit));
    GenerationsTB->setValue(m_.GenerationsPos);
    Refresh();
  });
  connect(MutPanel, &QPushButton::clicked, this, [this] {
    TakeEdits();
    m_.MutPanelClick();
    MutEdit->setText(Q(m_.MutEdit));
    MaxMutationRateTB->setValue(m_.MutationPos);
    Refresh();
  });
  // The reverse of the mapping used when the fields were filled; the caption follows the state at
  // once.
  connect(LogFileCB, &QCheckBox::stateChanged, this, [this](int s) {
    m_.LogState = s == Qt::Checked ? 1 : s == Qt::PartiallyChecked ? 2 : 0;
    LogFileCB->setText(Q(m_.LogCaption()));
  });
  connect(BoundsB, &QPushButton::clicked, this, [this] { m_.EditBounds(); });
  // textEdited is emitted for typing but not for setText, so the flag marks a limit entered by the
  // user and not one filled in from the model.
  connect(MaxItV, &QLineEdit::textEdited, this, [this] { m_.MaxCallsEdited = true; });
  connect(OKBtn, &QPushButton::clicked, this, &TMinMaxDlg::OKBtnClick);
  connect(CancelBtn, &QPushButton::clicked, this, [this] {
    m_.Cancel();
    reject();
  });
}

// Rebuilds both lists from the model. FreeChosen runs parallel to List2, so it needs an entry for
// each of its items.
void TMinMaxDlg::FillLists() {
  filling_ = true;
  ListBox1->clear();
  for (size_t i = 0; i < m_.List1.size(); ++i) {
    ListBox1->addItem(Q(m_.ItemText(m_.List1[i])));
    if (m_.List1[i] == m_.Objective) ListBox1->setCurrentRow(static_cast<int>(i));
  }
  // Clearing the list loses the current row, so it is saved first and put back below if the new
  // list is long enough.
  const int current = ListBox2->currentRow();
  ListBox2->clear();
  for (size_t i = 0; i < m_.List2.size(); ++i) {
    ListBox2->addItem(Q(m_.ItemText(m_.List2[i])));
    ListBox2->item(static_cast<int>(i))->setSelected(m_.FreeChosen[i]);
  }
  // NoUpdate moves the keyboard position without touching the selection, which was just restored
  // from the model.
  if (current >= 0 && current < ListBox2->count()) ListBox2->setCurrentRow(current, QItemSelectionModel::NoUpdate);
  filling_ = false;
}

// The free variables' selection as the model holds it, without rebuilding
// the list (the click that changed it is still being handled).
void TMinMaxDlg::SyncSelection() {
  // setSelected emits itemSelectionChanged; without the flag the handler would report the model's
  // own changes back to it.
  filling_ = true;
  for (int i = 0; i < ListBox2->count() && i < static_cast<int>(m_.FreeChosen.size()); ++i)
    if (ListBox2->item(i)->isSelected() != m_.FreeChosen[static_cast<size_t>(i)])
      ListBox2->item(i)->setSelected(m_.FreeChosen[static_cast<size_t>(i)]);
  filling_ = false;
}

// Sets captions and visibility but no values, so it can be called after a change without losing
// typed text.
void TMinMaxDlg::Refresh() {
  Select->setText(Q(m_.SelectText()));
  Label2->setText(Q(m_.FreeLabel()));
  for (int i = 0; i < 5; ++i) {
    // The captions depend on the problem: method 1 reads "Golden Section search" with one free
    // variable and "Conjugate Directions method" with two.
    Algorithm[i]->setText(Q(m_.MethodCaption(i + 1)));
    Algorithm[i]->setVisible(m_.MethodOffered(i + 1));
  }
  // The genetic settings need both method 3 and more than one degree of freedom; otherwise the
  // call limit and tolerance stay in view.
  const bool genetic = m_.Method == 3 && m_.Degrees > 1;
  MaxItLabel->setVisible(!genetic);
  MaxItV->setVisible(!genetic);
  RelConvLabel->setVisible(!genetic);
  TolV->setVisible(!genetic);
  IndPanel->setVisible(genetic);
  GenPanel->setVisible(genetic);
  MutPanel->setVisible(genetic);
  IndividualsTB->setVisible(genetic && !m_.IndEditShown);
  IndEdit->setVisible(genetic && m_.IndEditShown);
  GenerationsTB->setVisible(genetic && !m_.GenEditShown);
  GenEdit->setVisible(genetic && m_.GenEditShown);
  MaxMutationRateTB->setVisible(genetic && !m_.MutEditShown);
  MutEdit->setVisible(genetic && m_.MutEditShown);
  LogFileCB->setText(Q(m_.LogCaption()));
}

// Copies the widgets that do not report to the model through signals. Numbers in edit fields go
// over as text, and sliders and edits are both read even when hidden, so the model has to choose
// between them.
void TMinMaxDlg::TakeEdits() {
  m_.MaxCalls = MaxItV->text().toStdString();
  m_.Tolerance = TolV->text().toStdString();
  m_.StopIfError = StoponErrorCB->isChecked();
  m_.IndividualsPos = IndividualsTB->value();
  m_.GenerationsPos = GenerationsTB->value();
  m_.MutationPos = MaxMutationRateTB->value();
  m_.IndEdit = IndEdit->text().toStdString();
  m_.GenEdit = GenEdit->text().toStdString();
  m_.MutEdit = MutEdit->text().toStdString();
  m_.LogFile = LogFileNameEdit->text().toStdString();
  m_.FirstRun = SpinFirst->value();
  m_.LastRun = SpinLast->value();
  m_.UpdateGuesses = Update->isChecked();
  m_.Backwards = BackwardsCB->isChecked();
}

void TMinMaxDlg::OKBtnClick() {
  TakeEdits();
  // Ok both checks and commits: on success the settings are stored and the macro command is
  // recorded, so it must follow TakeEdits.
  if (m_.Ok()) {
    accept();
    return;
  }
  QLineEdit* edit = nullptr;
  // Rejected names the field at fault, which gets the focus with its text selected, ready to be
  // typed over. None leaves the focus where it is.
  switch (m_.Rejected) {
    case MinMaxDialogModel::Field::MaxCalls: edit = MaxItV; break;
    case MinMaxDialogModel::Field::Tolerance: edit = TolV; break;
    case MinMaxDialogModel::Field::Individuals: edit = IndEdit; break;
    case MinMaxDialogModel::Field::Generations: edit = GenEdit; break;
    case MinMaxDialogModel::Field::Mutation: edit = MutEdit; break;
    case MinMaxDialogModel::Field::None: break;
  }
  if (edit != nullptr) {
    edit->setFocus();
    edit->selectAll();
  }
  // After a refusal the spin boxes show the run range the model now holds.
  SpinFirst->setValue(m_.FirstRun);
  SpinLast->setValue(m_.LastRun);
}

// Blocks until the dialog closes. Cancelling gives nullopt, which tells the caller not to run; on
// OK the request is built from the model, which the caller still owns.
std::optional<SolveTableRequest> QtAnalysesDialogs::MinMax(MinMaxDialogModel& m) {
  TMinMaxDlg dlg(m, QApplication::activeWindow());
  if (dlg.exec() != QDialog::Accepted) return std::nullopt;
  return m.TableRequest();
}

}  // namespace zor
