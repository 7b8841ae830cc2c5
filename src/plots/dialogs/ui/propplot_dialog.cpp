/*
 * Shows a PropPlotModel in Qt widgets and hands the user's actions back to it. The constructor
 * builds and connects the widgets, then fills them with Show. Most handlers follow one order: Read
 * copies the widgets into the model, a model method acts, and Show displays the outcome. Show sets
 * showing_ while it fills the widgets, so that the signals this raises are not taken for user
 * actions. OK closes the dialog or leads the user to the refused box, and RunPropertyPlotDialog
 * owns the model and dialog and brings the finished plot to the front.
 */
#include "plots/dialogs/ui/propplot_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/child_windows.h"
#include "app/ui/help_window.h"
#include "core/errors.h"
#include "core/text_measure.h"
#include "core/ui/plain_text.h"
#include "core/window_slots.h"
#include "plots/model/plot_list.h"
#include "plots/ui/plot_form.h"

namespace zor {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Label widths of the plot texts, from the plot window's label font.
class PlotFontMeasure final : public TextMeasure {
 public:
  // The first argument is ignored, since one font serves all labels. The length is passed on
  // because a string_view need not end in a zero.
  int TextWidth(int, std::string_view text) const override {
    return QFontMetrics(QFont("Arial", 11)).horizontalAdvance(QString::fromUtf8(text.data(), static_cast<int>(text.size())));
  }
  int TextHeight() const override { return QFontMetrics(QFont("Arial", 11)).height(); }
  int CharWidth() const override { return QFontMetrics(QFont("Arial", 11)).averageCharWidth(); }
};

// Indexed by the value of PropPlotKind, so the order has to follow that enum; the entry for Psy is
// not used, as that kind gets no button.
constexpr const char* kKindCaptions[] = {"T - s", "T - v", "P - v", "P - h", "", "h - s", "T - h"};
// The position in this list is the index exchanged with the model through ChooseReference and
// ReferenceIndex, so the order must match the model's.
constexpr const char* kReferences[] = {"DFT", "NBP", "ASH", "IIR"};

}  // namespace

// The model is kept by reference and must outlive the dialog.
TPropPlotDlg::TPropPlotDlg(PropPlotModel& model, QWidget* parent) : TDlgForm(parent), m_(model) {
  setWindowTitle("Property Plot Information");
  HelpContext = 71;
  auto* top = new QHBoxLayout(this);

  auto* left = new QVBoxLayout;
  list_ = new QListWidget;
  list_->setMinimumWidth(150);
  // A row's number is its index in Items, which ChooseSubstance and SubstanceNo also use, so the
  // list must not be sorted.
  for (const PropPlotItem& i : m_.Items) list_->addItem(Q(i.Name));
  left->addWidget(list_, 1);
  fluidInfo_ = new QPushButton("Fluid Info");
  left->addWidget(fluidInfo_);
  top->addLayout(left);

  auto* right = new QVBoxLayout;
  kindBox_ = new QGroupBox("Type");
  auto* kindGrid = new QGridLayout(kindBox_);
  // Counts only the buttons made, so the skipped kind leaves no gap in the three columns: "T - h"
  // has k = 6 but slot 5, which is row 1, column 2.
  int slot = 0;
  for (int k = 0; k < 7; ++k) {
    if (k == static_cast<int>(PropPlotKind::Psy)) continue;
    kinds_[static_cast<size_t>(k)] = new QRadioButton(kKindCaptions[k]);
    kindGrid->addWidget(kinds_[static_cast<size_t>(k)], slot / 3, slot % 3);
    ++slot;
  }
  right->addWidget(kindBox_);

  auto* groups = new QHBoxLayout;
  // The boxes of this group are numbered 1 to 6 and those of the second 11 to 16; RowOfEdit,
  // OkClicked and the model's PressEdit and LeaveEdit share these numbers.
  group1_ = MakeGroup(rows1_, 1);
  group2_ = MakeGroup(rows2_, 11);
  groups->addWidget(group1_);
  groups->addWidget(group2_);
  right->addLayout(groups);

  auto* options = new QHBoxLayout;
  quality_ = new QCheckBox;
  options->addWidget(quality_);
  // As the common parent, the panel makes h and v exclusive with each other but independent of the
  // type buttons, and lets Show hide both at once.
  vhPanel_ = new QWidget;
  auto* vh = new QHBoxLayout(vhPanel_);
  vh->setContentsMargins(0, 0, 0, 0);
  constantH_ = new QRadioButton(" h");
  constantV_ = new QRadioButton(" v");
  vh->addWidget(constantH_);
  vh->addWidget(constantV_);
  options->addWidget(vhPanel_);
  options->addStretch(1);
  right->addLayout(options);

  auto* psy = new QHBoxLayout;
  pressureBox_ = new QGroupBox("Pressure");
  auto* pl = new QHBoxLayout(pressureBox_);
  pressure_ = new QLineEdit;
  pressureUnits_ = new TextLabel;
  pl->addWidget(pressure_);
  pl->addWidget(pressureUnits_);
  temperatureBox_ = new QGroupBox("Temperature");
  auto* tl = new QHBoxLayout(temperatureBox_);
  tLow_ = new QLineEdit;
  tHigh_ = new QLineEdit;
  tUnits1_ = new TextLabel;
  tUnits2_ = new TextLabel;
  for (QLineEdit* e : {pressure_, tLow_, tHigh_}) e->setMinimumWidth(56);
  tl->addWidget(new TextLabel("from"));
  tl->addWidget(tLow_);
  tl->addWidget(tUnits1_);
  tl->addWidget(new TextLabel("to"));
  tl->addWidget(tHigh_);
  tl->addWidget(tUnits2_);
  mollier_ = new QCheckBox("Mollier format");
  psy->addWidget(pressureBox_);
  psy->addWidget(temperatureBox_);
  psy->addWidget(mollier_);
  right->addLayout(psy);

  auto* bottom = new QHBoxLayout;
  referenceBox_ = new QGroupBox("Reference");
  auto* rl = new QHBoxLayout(referenceBox_);
  reference_ = new QComboBox;
  for (const char* r : kReferences) reference_->addItem(r);
  rl->addWidget(reference_);
  bottom->addWidget(referenceBox_);
  bottom->addStretch(1);
  auto* ok = new QPushButton("OK");
  auto* cancel = new QPushButton("Cancel");
  ok->setDefault(true);
  bottom->addWidget(ok);
  bottom->addWidget(cancel);
  right->addLayout(bottom);
  top->addLayout(right, 1);

  // Events: read the widgets, let the model act, show the model.
  connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
    // The row is -1 when the list has no current item. Read comes before the choice so that the
    // model acts on what the user has typed so far.
    if (showing_ || row < 0) return;
    Read();
    m_.ChooseSubstance(row);
    Show();
  });
  for (int k = 0; k < 7; ++k) {
    QRadioButton* b = kinds_[static_cast<size_t>(k)];
    if (b == nullptr) continue;
    connect(b, &QRadioButton::toggled, this, [this, k](bool on) {
      // A change of type toggles two buttons, one off and one on; acting only on the one going on
      // calls ChooseKind once.
      if (showing_ || !on) return;
      Read();
      m_.ChooseKind(static_cast<PropPlotKind>(k));
      Show();
    });
  }
  // Connecting h alone is enough: the two buttons are exclusive, so a click on v switches h off
  // and arrives here with false.
  connect(constantH_, &QRadioButton::toggled, this, [this](bool on) {
    if (showing_) return;
    Read();
    m_.ChooseConstantH(on);
    Show();
  });
  // Read does not copy this check box, so this is the only way its state reaches the model.
  connect(quality_, &QCheckBox::toggled, this, [this](bool on) {
    if (!showing_) m_.SetShowQuality(on);
  });
  connect(reference_, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (showing_) return;
    Read();
    m_.ChooseReference(index);
    Show();
  });
  connect(fluidInfo_, &QPushButton::clicked, this, &TPropPlotDlg::FluidInfoClicked);
  connect(ok, &QPushButton::clicked, this, &TPropPlotDlg::OkClicked);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  Show();
}

TPropPlotDlg::~TPropPlotDlg() { closing_ = true; }

// Builds six rows of check box, edit and units and stores the widgets in the caller's array. The
// event filters installed here bring caption clicks and the edits' presses and focus changes to
// eventFilter.
QGroupBox* TPropPlotDlg::MakeGroup(std::array<Row, 6>& rows, int firstTag) {
  auto* box = new QGroupBox;
  box->installEventFilter(this);
  auto* grid = new QGridLayout(box);
  // The top margin leaves room for the caption, the strip one font height tall in which
  // eventFilter counts a press as one on the caption.
  grid->setContentsMargins(6, QFontMetrics(font()).height() + 4, 6, 6);
  for (size_t i = 0; i < 6; ++i) {
    Row& r = rows[i];
    r.check = new QCheckBox;
    r.edit = new QLineEdit;
    r.edit->setMinimumWidth(64);
    r.edit->setMaximumWidth(90);
    r.edit->setProperty("box", firstTag + static_cast<int>(i));
    r.edit->installEventFilter(this);
    r.units = new TextLabel;
    grid->addWidget(r.check, static_cast<int>(i), 0);
    grid->addWidget(r.edit, static_cast<int>(i), 1);
    grid->addWidget(r.units, static_cast<int>(i), 2);
    // textEdited comes from typing, not from setText, so filling a box does not tick its row. The
    // captured row lies in a member array and lives as long as the dialog.
    connect(r.edit, &QLineEdit::textEdited, this, [this, &r](const QString&) {
      if (!showing_) r.check->setChecked(true);
    });
  }
  return box;
}

// Finds the row of an edit and its box number, so the second row of group 2 gives 12. For other
// objects it returns null and leaves *box untouched.
TPropPlotDlg::Row* TPropPlotDlg::RowOfEdit(QObject* o, int* box) {
  for (size_t i = 0; i < 6; ++i) {
    if (rows1_[i].edit == o) {
      *box = static_cast<int>(i) + 1;
      return &rows1_[i];
    }
    if (rows2_[i].edit == o) {
      *box = static_cast<int>(i) + 11;
      return &rows2_[i];
    }
  }
  return nullptr;
}

// Sees events before the watched widget does. A press on a group is consumed here, while events of
// the edits go on to them, so the caret and focus work as usual.
bool TPropPlotDlg::eventFilter(QObject* watched, QEvent* event) {
  if (closing_) return TDlgForm::eventFilter(watched, event);
  const QEvent::Type t = event->type();
  if ((watched == group1_ || watched == group2_) && t == QEvent::MouseButtonPress) {
    // Only a press on the caption line toggles the group.
    const auto* me = static_cast<QMouseEvent*>(event);
    const int y = static_cast<int>(me->position().y());
    const int captionHeight = QFontMetrics(font()).height();
    Read();
    // With a font height of 16, a press at y = 10 passes 0 for the caption, and one at y = 40
    // passes 11.
    m_.ClickGroup(watched == group1_ ? 1 : 2, y <= captionHeight ? 0 : 11);
    Show();
    return true;
  }
  int box = 0;
  if (Row* r = (t == QEvent::MouseButtonPress || t == QEvent::FocusOut) ? RowOfEdit(watched, &box) : nullptr) {
    Read();
    if (t == QEvent::MouseButtonPress)
      m_.PressEdit(box);
    else
      m_.LeaveEdit(box);
    // Only the row's check box is refreshed. A full Show would set the text of each box again and
    // so disturb the caret in the one just pressed.
    showing_ = true;
    r->check->setChecked(box <= 6 ? m_.First.Checked[static_cast<size_t>(box - 1)]
                                  : m_.Second.Checked[static_cast<size_t>(box - 11)]);
    showing_ = false;
  }
  return TDlgForm::eventFilter(watched, event);
}

// Copies texts as typed, without checking them; bad numbers come to light in Ok. The substance,
// type, reference and quality are missing here because their own handlers pass them on.
void TPropPlotDlg::Read() {
  for (size_t i = 0; i < 6; ++i) {
    m_.First.Checked[i] = rows1_[i].check->isChecked();
    m_.First.Text[i] = rows1_[i].edit->text().toStdString();
    m_.Second.Checked[i] = rows2_[i].check->isChecked();
    m_.Second.Text[i] = rows2_[i].edit->text().toStdString();
  }
  // While the h and v buttons are hidden, the model keeps its own value.
  if (m_.VHVisible) m_.ConstantH = constantH_->isChecked();
  m_.PressureText = pressure_->text().toStdString();
  m_.LowTemperatureText = tLow_->text().toStdString();
  m_.HighTemperatureText = tHigh_->text().toStdString();
  m_.Mollier = mollier_->isChecked();
}

void TPropPlotDlg::Show() {
  // Setting rows, checks and indexes emits signals at once. Without the flag the handlers would
  // call Read on half-filled widgets and overwrite the model.
  showing_ = true;
  list_->setCurrentRow(m_.SubstanceNo);
  kindBox_->setVisible(m_.KindButtonsVisible);
  // Checking the matching button clears the others. If the kind is Psy no button matches, and the
  // last one stays checked, because Qt does not uncheck the checked button of an exclusive group.
  for (int k = 0; k < 7; ++k)
    if (QRadioButton* b = kinds_[static_cast<size_t>(k)]) b->setChecked(static_cast<int>(m_.PropPlotType) == k);
  if (QRadioButton* th = kinds_[static_cast<size_t>(PropPlotKind::TH)]) th->setEnabled(m_.THEnabled);
  // Caption and units are common to the six rows of a group; the check and the text belong to each
  // row.
  auto showGroup = [](QGroupBox* box, std::array<Row, 6>& rows, const PropPlotGroup& g) {
    box->setVisible(g.Visible);
    box->setTitle(Q(g.Title));
    for (size_t i = 0; i < 6; ++i) {
      rows[i].check->setText(Q(g.Caption));
      rows[i].check->setChecked(g.Checked[i]);
      rows[i].edit->setText(Q(g.Text[i]));
      rows[i].units->setText(Q(g.Units));
    }
  };
  showGroup(group1_, rows1_, m_.First);
  showGroup(group2_, rows2_, m_.Second);
  quality_->setVisible(m_.QualityVisible);
  quality_->setText(Q(m_.QualityCaption));
  quality_->setChecked(m_.QualityChecked);
  vhPanel_->setVisible(m_.VHVisible);
  constantV_->setText(Q(" " + m_.VCaption));
  // Both calls are needed: if h is checked, setting it to false has no effect in an exclusive
  // pair, and it is checking v that clears it.
  constantH_->setChecked(m_.ConstantH);
  constantV_->setChecked(!m_.ConstantH);
  pressureBox_->setVisible(m_.PsychrometricVisible);
  temperatureBox_->setVisible(m_.PsychrometricVisible);
  mollier_->setVisible(m_.PsychrometricVisible);
  pressure_->setText(Q(m_.PressureText));
  tLow_->setText(Q(m_.LowTemperatureText));
  tHigh_->setText(Q(m_.HighTemperatureText));
  pressureUnits_->setText(Q(m_.PressureUnits));
  tUnits1_->setText(Q(m_.TemperatureUnits));
  tUnits2_->setText(Q(m_.TemperatureUnits));
  mollier_->setChecked(m_.Mollier);
  referenceBox_->setVisible(m_.ReferenceVisible);
  reference_->setCurrentIndex(m_.ReferenceIndex);
  showing_ = false;
}

void TPropPlotDlg::OkClicked() {
  Read();
  if (m_.Ok()) {
    accept();
    return;
  }
  // Show has to come before the selection below, since setting the text again would drop it.
  Show();
  QLineEdit* e = nullptr;
  const int b = m_.RefusedBox;
  // RefusedBox uses the box numbers of the rows, so 12 leads to rows2_[1], or one of three
  // constants for the psychrometric boxes. With any other value e stays null and the dialog just
  // remains open.
  if (b >= 1 && b <= 6) e = rows1_[static_cast<size_t>(b - 1)].edit;
  if (b >= 11 && b <= 16) e = rows2_[static_cast<size_t>(b - 11)].edit;
  if (b == kPressureBox) e = pressure_;
  if (b == kLowTemperatureBox) e = tLow_;
  if (b == kHighTemperatureBox) e = tHigh_;
  if (e != nullptr) {
    e->setFocus();
    e->selectAll();
  }
}

// A help topic takes precedence over the description; with neither, the button does nothing.
void TPropPlotDlg::FluidInfoClicked() {
  const PropPlotModel::FluidInfoAnswer a = m_.FluidInfo();
  if (a.HelpContext > 0)
    ShowHelpContext(a.HelpContext);
  else if (!a.Description.empty())
    Alert(a.Description, kAlertInformation, false);
}

bool RunPropertyPlotDialog(QWidget* parent) {
  // Freshen takes a plot number counted from 1, while Current counts from 0.
  if (Plots().CurrentTab() != nullptr) Plots().Freshen(Plots().Current + 1);
  // Declared before the model, which gets its address, so that it is destroyed after it.
  PlotFontMeasure measure;
  PropPlotModel m(&measure);
  m.Activate();
  if (m.Items.empty()) return false;
  TPropPlotDlg d(m, parent);
  // Covers the Cancel button as well as closing the window or pressing Escape, so the model's
  // Cancel runs for all of them.
  if (d.exec() != QDialog::Accepted) {
    m.Cancel();
    return false;
  }
  TPlotForm* form = PlotForm();
  // A plot made without a Plot window to show it still counts as success; no plot number means
  // failure.
  if (m.PlotNumber <= 0 || form == nullptr) return m.PlotNumber > 0;
  // PlotNumber counts from 1 and ShowTab from 0: plot 1 is tab 0.
  form->ShowTab(m.PlotNumber - 1);
  if (ChildWindows().Exists(kSlotPlot)) {
    ChildWindows().ShowChild(kSlotPlot);
    ChildWindows().BringToFront(kSlotPlot);
  }
  form->Redraw();
  return true;
}

}  // namespace zor
