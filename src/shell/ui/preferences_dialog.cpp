/*
 * Builds and runs the preferences dialog, a set of tabbed pages over a PreferencesModel. The
 * constructor creates the pages, then ShowFields copies the model's fields and the current unit
 * record into the controls; ReadControls goes the other way before OK, Store and the two unit
 * buttons ask the model to check or convert anything. Unit choices skip that round trip and reach
 * the model on the click. While ShowFields runs, filling_ is set so that change signals are not
 * taken for the user's edits. When the model rejects a text, fieldEdits_, filled as the pages are
 * built, leads to the edit to show. The rest of the program reaches the dialog through a host
 * object, which InstallQtPreferencesDialog installs.
 */
#include "shell/ui/preferences_dialog.h"

#include <algorithm>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QTabBar>
#include <QScreen>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include "core/ui/plain_text.h"
#include "shell/ui/main_frame.h"
#include "core/errors.h"
#include "core/prefs.h"
#include "core/ui/fonts.h"
#include "plots/dialogs/propplot.h"
#include "windows/equations/funcinfo/funcinfo.h"

namespace zor {

namespace {

// Both directions use UTF-8, so a folder name with accented letters survives the trip from model
// to control and back.
QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

// The position of a name in the list is the number the model stores, so reordering a list changes
// the meaning of saved settings.
QComboBox* NameBox(const std::vector<std::string>& names) {
  auto* b = new QComboBox;
  for (const std::string& n : names) b->addItem(Q(n));
  return b;
}

QComboBox* NameBox(std::initializer_list<const char*> names) {
  auto* b = new QComboBox;
  for (const char* n : names) b->addItem(n);
  return b;
}

// The sixteen colours as swatches framed in white.
QComboBox* ColourBox() {
  // Items carry no text; the index is the colour number given to ColorByIndex. Filling 38 by 12
  // pixels from (1, 1) in a 40 by 14 pixmap leaves one pixel of white on each side.
  auto* b = new QComboBox;
  for (int i = 0; i < 16; ++i) {
    QPixmap p(40, 14);
    p.fill(Qt::white);
    QPainter painter(&p);
    painter.fillRect(1, 1, 38, 12, ColorByIndex(i));
    b->addItem(QIcon(p), QString());
  }
  // Without this the swatches would be drawn at the style's own icon size rather than at 40 by 14.
  b->setIconSize(QSize(40, 14));
  return b;
}

// Underline comes last so that 0, 1 and 2 mean the same style in both variants.
QComboBox* StyleBox(bool underline) {
  return underline ? NameBox({"plain", "italic", "bold", "underline"}) : NameBox({"plain", "italic", "bold"});
}

// Brings an out-of-range number to the nearest item: in a box of three, 7 selects item 2 and -1
// selects item 0. The inner max keeps the upper bound from falling below the lower one when the
// box is empty, which std::clamp does not allow.
void SetIndex(QComboBox* b, int i) { b->setCurrentIndex(std::clamp(i, 0, std::max(0, b->count() - 1))); }

// Creates two exclusive buttons and hands them back through the caller's array, where index 0 is
// the first choice. The button group is a child of the box and goes with it.
QGroupBox* RadioPair(const QString& title, std::array<QRadioButton*, 2>& buttons, const QString& a,
                     const QString& b) {
  auto* box = new QGroupBox(title);
  auto* l = new QVBoxLayout(box);
  auto* group = new QButtonGroup(box);
  buttons[0] = new QRadioButton(a);
  buttons[1] = new QRadioButton(b);
  for (QRadioButton* r : buttons) {
    l->addWidget(r);
    group->addButton(r);
  }
  return box;
}

// The stretch at the end takes the spare height, so the boxes stay together at the top of the
// column.
QWidget* Column(std::initializer_list<QWidget*> widgets) {
  auto* w = new QWidget;
  auto* l = new QVBoxLayout(w);
  for (QWidget* x : widgets) l->addWidget(x);
  l->addStretch(1);
  return w;
}

}  // namespace

// The dialog keeps a reference to the model, so the model must outlive it. The order here matters:
// the pages come first because ShowFields touches their controls without null checks, and the
// remembered tab is selected last.
TPreferencesDlg::TPreferencesDlg(PreferencesModel& model, QWidget* parent) : TDlgForm(parent), m_(model) {
  setWindowTitle("Preferences");
  setObjectName("PreferencesDlg");
  tabs_ = new QTabWidget;
  // The dialog is made wide enough for the eleven tabs where the screen has
  // room; wherever the bar is narrower than they need (a narrow screen, a
  // larger font) it shows its scroll buttons, never a tab cut off without them.
  tabs_->setUsesScrollButtons(true);
  tabs_->setElideMode(Qt::ElideNone);
  // The order of this table is the tab numbering. It has to agree with PrefsTabCaption,
  // PrefsHelpContext and the kPrefsTab constants used when an error is shown. An entry too few
  // would leave a null member pointer for the loop to call.
  QWidget* (TPreferencesDlg::*pages[kPrefsTabCount])() = {
      &TPreferencesDlg::UnitPage,    &TPreferencesDlg::StopCritPage,    &TPreferencesDlg::IntegrationPage,
      &TPreferencesDlg::OptionsPage, &TPreferencesDlg::DisplayPage,     &TPreferencesDlg::EquationsPage,
      &TPreferencesDlg::PrinterPage, &TPreferencesDlg::PlotsPage,       &TPreferencesDlg::ComplexPage,
      &TPreferencesDlg::DirectoriesPage, &TPreferencesDlg::SoundsPage};
  for (int t = 0; t < kPrefsTabCount; ++t) tabs_->addTab((this->*pages[t])(), PrefsTabCaption(t));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  // Buttons with the action role emit neither accepted nor rejected, so Store and Load get their
  // own clicked connections below and decide for themselves whether the dialog closes.
  store_ = buttons->addButton("Store", QDialogButtonBox::ActionRole);
  load_ = buttons->addButton("Load", QDialogButtonBox::ActionRole);
  store_->setEnabled(!DistributableMode);
  load_->setEnabled(!DistributableMode);
  connect(buttons, &QDialogButtonBox::accepted, this, &TPreferencesDlg::OkClicked);
  // The unit page passes its choices to the model as they are made, so the model is told of the
  // Cancel button before the dialog closes.
  connect(buttons, &QDialogButtonBox::rejected, this, [this] {
    m_.Cancel();
    reject();
  });
  connect(store_, &QPushButton::clicked, this, &TPreferencesDlg::StoreClicked);
  connect(load_, &QPushButton::clicked, this, &TPreferencesDlg::LoadClicked);
  // Connected only after the pages were added. Adding the first page already makes it current and
  // emits this signal, which would overwrite the tab remembered in the model with 0.
  connect(tabs_, &QTabWidget::currentChanged, this, [this](int t) {
    m_.SetTab(t);
    HelpContext = PrefsHelpContext(t);
  });
  auto* l = new QVBoxLayout(this);
  l->addWidget(tabs_);
  l->addWidget(buttons);
  // Never narrower than the eleven tabs with their whole captions, whatever
  // eliding the desktop's style would allow; on a screen narrower than that
  // the captions stay whole and the bar scrolls, so that the dialog and its
  // buttons stay on the screen.
  const QMargins margins = l->contentsMargins();
  // For example, a tab bar hint of 820 with side margins of 9 and a frame width of 1 gives 820 +
  // 18 + 2 + 8 = 848 pixels.
  const int tabsWidth = tabs_->tabBar()->sizeHint().width() + margins.left() + margins.right() +
                        2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + 8;
  // Without a parent the primary screen counts. If there is no screen at all, the width of the
  // tabs is taken as the room, so the limit below has no effect.
  const QScreen* screen = parent != nullptr ? parent->screen() : QGuiApplication::primaryScreen();
  const int room = screen != nullptr ? screen->availableGeometry().width() : tabsWidth;
  setMinimumWidth(std::min(tabsWidth, room));
  // With tabs needing 848 pixels, a screen 1920 wide gives a minimum and a starting width of 848,
  // while one 640 wide gives 640 for both. When the tabs need less than 780, the dialog still
  // opens at 780 if there is room.
  resize(std::max(std::min(780, room), minimumWidth()), 440);
  ShowFields();
  tabs_->setCurrentIndex(m_.Tab());
  // Set by hand as well, because selecting the tab that is already current emits no signal.
  HelpContext = PrefsHelpContext(m_.Tab());
}

// ---- Pages ----

QWidget* TPreferencesDlg::UnitPage() {
  // The captions given on this page are only starting texts: Relabel replaces those for
  // temperature, pressure and specific properties with the ones the model gives for the current
  // unit system. The button arrays keep their positions, so a button stands for the same stored
  // value whatever it is called.
  QGroupBox* sys = RadioPair("Unit System", system_, "SI", "English");
  QGroupBox* temp = RadioPair("Temperature Units", temp_, "Celsius", "Kelvin");
  auto* pbox = new QGroupBox("Pressure Units");
  auto* pl = new QVBoxLayout(pbox);
  auto* pg = new QButtonGroup(pbox);
  const char* pn[] = {"kPa", "bar", "Pa", "MPa"};
  for (int i = 0; i < 4; ++i) {
    pressure_[static_cast<size_t>(i)] = new QRadioButton(pn[i]);
    pl->addWidget(pressure_[static_cast<size_t>(i)]);
    pg->addButton(pressure_[static_cast<size_t>(i)]);
  }
  energyBox_ = RadioPair("Energy Units", energy_, "J", "kJ");
  QGroupBox* trig = RadioPair("Trig Functions", trig_, "Degrees", "Radians");
  QGroupBox* basis = RadioPair("Specific Properties", basis_, "Mass (kg)", "Molar (kmol)");
  // Switching a choice emits toggled twice, once for the button going off and once for the one
  // coming on; only the latter calls the setter. The filling_ test stops ShowFields, which checks
  // these buttons itself, from calling back into the setters. ShowFields runs after the setter
  // because a new unit system can change captions and visibility elsewhere on the page.
  const auto act = [this](QRadioButton* r, auto fn) {
    connect(r, &QRadioButton::toggled, this, [this, fn](bool on) {
      if (!on || filling_) return;
      fn();
      ShowFields();
    });
  };
  act(system_[0], [this] { m_.SetUnitSystem(UnitType::SI); });
  act(system_[1], [this] { m_.SetUnitSystem(UnitType::Eng); });
  act(temp_[0], [this] { m_.SetTemperatureUnits(TUnitType::CF); });
  act(temp_[1], [this] { m_.SetTemperatureUnits(TUnitType::KR); });
  // The button index is cast straight to PUnitType, so the buttons must stay in the order of that
  // enumeration.
  for (int i = 0; i < 4; ++i)
    act(pressure_[static_cast<size_t>(i)], [this, i] { m_.SetPressureUnits(static_cast<PUnitType>(i)); });
  act(energy_[0], [this] { m_.SetEnergyUnits(EnergyType::Joule); });
  act(energy_[1], [this] { m_.SetEnergyUnits(EnergyType::kJoule); });
  act(trig_[0], [this] { m_.SetTrig(TrigType::Degrees); });
  act(trig_[1], [this] { m_.SetTrig(TrigType::Radians); });
  act(basis_[0], [this] { m_.SetSpecific(SpecificType::Mass); });
  act(basis_[1], [this] { m_.SetSpecific(SpecificType::Molar); });
  auto* w = new QWidget;
  auto* g = new QHBoxLayout(w);
  g->addWidget(Column({sys, temp, basis}));
  g->addWidget(Column({pbox, energyBox_, trig}));
  return w;
}

QWidget* TPreferencesDlg::StopCritPage() {
  // Two small groups at the top left, their boxes as wide as a number needs:
  // the criteria that end a solve, and the warning.
  auto* w = new QWidget;
  iters_ = new QLineEdit;
  elapsed_ = new QLineEdit;
  resid_ = new QLineEdit;
  change_ = new QLineEdit;
  condition_ = new QSpinBox;
  // The spin box holds values from 4 to 14; a stored number outside that range is shown as the
  // nearer end and read back as such.
  condition_->setRange(4, 14);
  // The sample is a negative number with a three-digit exponent, measured in the font in use, plus
  // 16 pixels for the frame and padding of the edit.
  const int fieldWidth = iters_->fontMetrics().horizontalAdvance("-1.0000E-100") + 16;
  for (QWidget* field : {static_cast<QWidget*>(iters_), static_cast<QWidget*>(resid_),
                         static_cast<QWidget*>(change_), static_cast<QWidget*>(elapsed_)})
    field->setFixedWidth(fieldWidth);
  auto* stopBox = new QGroupBox("Stop when");
  auto* form = new QFormLayout(stopBox);
  form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
  form->addRow("Number of iterations >", iters_);
  form->addRow("Relative residuals <", resid_);
  form->addRow("Change in variables <", change_);
  form->addRow("Elapsed time (sec) >", elapsed_);
  auto* warnBox = new QGroupBox("Warning");
  auto* warnForm = new QFormLayout(warnBox);
  warnForm->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
  warnForm->addRow("Warn if log(condition number) >", condition_);
  auto* row = new QHBoxLayout;
  row->addWidget(stopBox, 0, Qt::AlignTop);
  row->addWidget(warnBox, 0, Qt::AlignTop);
  row->addStretch(1);
  auto* l = new QVBoxLayout(w);
  l->addLayout(row);
  l->addStretch(1);
  // ShowFieldError finds the edit to focus through these entries. A field without an entry can
  // still have its page shown, but no edit is selected.
  fieldEdits_[static_cast<int>(PrefsField::Iterations)] = iters_;
  fieldEdits_[static_cast<int>(PrefsField::ResidTol)] = resid_;
  fieldEdits_[static_cast<int>(PrefsField::VarChangeTol)] = change_;
  fieldEdits_[static_cast<int>(PrefsField::Time)] = elapsed_;
  return w;
}

QWidget* TPreferencesDlg::IntegrationPage() {
  auto* w = new QWidget;
  auto* l = new QVBoxLayout(w);
  // Both radio buttons end up as children of the page, since the row layout is nested in the
  // page's own. That common parent is what makes them exclude each other; moving one into a box of
  // its own would let both be checked.
  fixedRB_ = new QRadioButton("Fixed number of steps:");
  variableRB_ = new QRadioButton("Automatic (variable) step size");
  fixedSteps_ = new QLineEdit;
  auto* fixedRow = new QHBoxLayout;
  fixedRow->addWidget(fixedRB_);
  fixedRow->addWidget(fixedSteps_);
  richardson_ = new QCheckBox("Use Richardson extrapolation");
  variableBox_ = new QGroupBox("Variable step size");
  auto* form = new QFormLayout(variableBox_);
  interval_ = new QLineEdit;
  minSteps_ = new QLineEdit;
  maxSteps_ = new QLineEdit;
  reduce_ = new QLineEdit;
  increase_ = new QLineEdit;
  form->addRow("Step interval", interval_);
  form->addRow("Minimum number of steps", minSteps_);
  form->addRow("Maximum number of steps", maxSteps_);
  form->addRow("Reduce step if rel. error >", reduce_);
  form->addRow("Increase step if rel. error <", increase_);
  l->addLayout(fixedRow);
  l->addWidget(richardson_);
  l->addWidget(variableRB_);
  l->addWidget(variableBox_);
  l->addStretch(1);
  // Listening to one button is enough, because choosing the automatic step size unchecks this one
  // and so emits the signal too.
  connect(fixedRB_, &QRadioButton::toggled, this, [this] { EnableDependents(); });
  fieldEdits_[static_cast<int>(PrefsField::FixedSteps)] = fixedSteps_;
  fieldEdits_[static_cast<int>(PrefsField::Interval)] = interval_;
  fieldEdits_[static_cast<int>(PrefsField::MinSteps)] = minSteps_;
  fieldEdits_[static_cast<int>(PrefsField::MaxSteps)] = maxSteps_;
  fieldEdits_[static_cast<int>(PrefsField::ReduceTol)] = reduce_;
  fieldEdits_[static_cast<int>(PrefsField::IncreaseTol)] = increase_;
  return w;
}

QWidget* TPreferencesDlg::OptionsPage() {
  auto* w = new QWidget;
  auto* l = new QVBoxLayout(w);
  allowEqual_ = new QCheckBox("Allow = in Functions and Procedures");
  hideSolution_ = new QCheckBox("Hide Solution window after change");
  sumRow_ = new QCheckBox("Show sum row in Parametric table");
  arrays_ = new QCheckBox("Place array variables in the Arrays table");
  warnings_ = new QCheckBox("Show warnings");
  recent_ = new QCheckBox("Maintain list of most recent files in File menu");
  toolBar_ = new QCheckBox("Show tool bar");
  autoSave_ = new QCheckBox("AutoSave every");
  minutes_ = new QLineEdit;
  minutes_->setMaximumWidth(60);
  checkUnits_ = new QCheckBox("Check units automatically");
  setUnits_ = new QCheckBox("Set units automatically");
  convergence_ = new QCheckBox("Enhance convergence");
  for (QWidget* x : {static_cast<QWidget*>(allowEqual_), static_cast<QWidget*>(hideSolution_),
                     static_cast<QWidget*>(sumRow_), static_cast<QWidget*>(arrays_),
                     static_cast<QWidget*>(warnings_), static_cast<QWidget*>(recent_),
                     static_cast<QWidget*>(toolBar_)})
    l->addWidget(x);
  auto* row = new QHBoxLayout;
  row->addWidget(autoSave_);
  row->addWidget(minutes_);
  row->addWidget(new TextLabel("minutes"));
  row->addStretch(1);
  l->addLayout(row);
  l->addWidget(checkUnits_);
  l->addWidget(setUnits_);
  l->addWidget(convergence_);
  l->addStretch(1);
  connect(checkUnits_, &QCheckBox::toggled, this, [this] { EnableDependents(); });
  // When the user leaves the field or presses Return, the number decides the check box: 10 ticks
  // it, while 0, an empty field or 2.5, which is not a whole number, clears it. ShowFields does
  // not set this off, since editingFinished is not emitted for text set by code.
  connect(minutes_, &QLineEdit::editingFinished, this, [this] {
    bool ok = false;
    const int n = minutes_->text().toInt(&ok);
    autoSave_->setChecked(ok && n > 0);
  });
  fieldEdits_[static_cast<int>(PrefsField::AutoSaveMinutes)] = minutes_;
  return w;
}

QWidget* TPreferencesDlg::DisplayPage() {
  auto* w = new QWidget;
  auto* form = new QFormLayout(w);
  // The index in each list is what the model stores, so these boxes depend on the name functions
  // returning their lists in a stable order.
  sFont_ = NameBox(ScreenFontNames());
  sSize_ = NameBox(ScreenFontSizeNames());
  enteredColor_ = ColourBox();
  calcColor_ = ColourBox();
  enteredStyle_ = StyleBox(false);
  calcStyle_ = StyleBox(false);
  keyColor_ = ColourBox();
  keyStyle_ = StyleBox(false);
  subscripts_ = new QCheckBox("Show subscripts and Greek symbols");
  thousands_ = new QCheckBox("Show thousands separator");
  form->addRow("Screen font", sFont_);
  form->addRow("Font size", sSize_);
  form->addRow("Entered table values", enteredColor_);
  // The empty label puts the style box under its colour box, so the pair reads as one setting.
  form->addRow("", enteredStyle_);
  form->addRow("Calculated table values", calcColor_);
  form->addRow("", calcStyle_);
  form->addRow("Key variables", keyColor_);
  form->addRow("", keyStyle_);
  form->addRow(subscripts_);
  form->addRow(thousands_);
  // Tells the model that the user changed the screen font or its size. The filling_ test keeps the
  // initial filling from counting as a change.
  for (QComboBox* b : {sFont_, sSize_})
    connect(b, &QComboBox::currentIndexChanged, this, [this] {
      if (!filling_) m_.TouchEquationFonts();
    });
  return w;
}

QWidget* TPreferencesDlg::EquationsPage() {
  auto* w = new QWidget;
  auto* form = new QFormLayout(w);
  funcCase_ = NameBox({"as typed", "lower case", "upper case"});
  keyCase_ = NameBox({"as typed", "lower case", "upper case"});
  form->addRow("Function names", funcCase_);
  form->addRow("Keywords", keyCase_);
  // Index 0 is for comments in braces and index 1 for those in quotes, here as on the printer
  // page.
  for (int i = 0; i < 2; ++i) {
    commentColor_[static_cast<size_t>(i)] = ColourBox();
    commentStyle_[static_cast<size_t>(i)] = StyleBox(true);
    form->addRow(i == 0 ? "Comments in { }" : "Comments in \" \"", commentColor_[static_cast<size_t>(i)]);
    form->addRow("", commentStyle_[static_cast<size_t>(i)]);
  }
  wordWrap_ = new QCheckBox("Wrap lines");
  lineBreaks_ = new QCheckBox("Show line breaks");
  sameCase_ = new QCheckBox("Show variables in uniform case");
  form->addRow(wordWrap_);
  form->addRow(lineBreaks_);
  form->addRow(sameCase_);
  tabStops_ = new QLineEdit;
  tabUnit_ = new QPushButton;
  tabUnit_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  auto* row = new QHBoxLayout;
  row->addWidget(tabStops_);
  row->addWidget(tabUnit_);
  form->addRow("Tab stops", row);
  connect(wordWrap_, &QCheckBox::toggled, this, [this] { EnableDependents(); });
  // The controls are read first so that the model converts the tab stops as typed, not as last
  // shown. If it cannot, the unit stays as it is and the text is selected for correction;
  // otherwise ShowFields brings in the converted text and the new caption of the button.
  connect(tabUnit_, &QPushButton::clicked, this, [this] {
    ReadControls();
    if (!m_.ToggleTabUnit()) {
      ShowFieldError({kPrefsTabEquations, PrefsField::TabStops});
      return;
    }
    ShowFields();
  });
  for (QComboBox* b : {funcCase_, keyCase_, commentColor_[0], commentColor_[1], commentStyle_[0], commentStyle_[1]})
    connect(b, &QComboBox::currentIndexChanged, this, [this] {
      if (!filling_) m_.TouchEquationFonts();
    });
  for (QCheckBox* c : {wordWrap_, lineBreaks_, sameCase_})
    connect(c, &QCheckBox::toggled, this, [this] {
      if (!filling_) m_.TouchEquationFonts();
    });
  // Needs no filling_ test, because textEdited is emitted for typing only and not for setText.
  connect(tabStops_, &QLineEdit::textEdited, this, [this] { m_.TouchEquationFonts(); });
  fieldEdits_[static_cast<int>(PrefsField::TabStops)] = tabStops_;
  return w;
}

QWidget* TPreferencesDlg::PrinterPage() {
  auto* w = new QWidget;
  auto* l = new QVBoxLayout(w);
  printExactly_ = new QCheckBox("Print the equations as they appear on the screen");
  l->addWidget(printExactly_);
  // These options have a widget of their own so that EnableDependents can hide them together when
  // the equations are printed as on the screen. The table styles further down stay outside it and
  // remain visible.
  printerOptions_ = new QWidget;
  auto* form = new QFormLayout(printerOptions_);
  pFont_ = NameBox(PrinterFontNames());
  pSize_ = NameBox(PrinterFontSizeNames());
  pSpacing_ = NameBox({"single", "1.5", "double"});
  form->addRow("Printer font", pFont_);
  form->addRow("Font size", pSize_);
  form->addRow("Line spacing", pSpacing_);
  for (int i = 0; i < 2; ++i) {
    // The order differs from StyleBox: here 1 is bold and 2 italic, there 1 is italic and 2 bold.
    // The numbers of the two kinds of box must not be copied from one to the other.
    pComments_[static_cast<size_t>(i)] = NameBox({"plain", "bold", "italic", "underline"});
    form->addRow(i == 0 ? "Comments in { }" : "Comments in \" \"", pComments_[static_cast<size_t>(i)]);
  }
  indent_ = new QCheckBox("Indent equations");
  form->addRow(indent_);
  l->addWidget(printerOptions_);
  auto* tableForm = new QFormLayout;
  for (int i = 0; i < 2; ++i) {
    pHilite_[static_cast<size_t>(i)] = NameBox({"plain", "bold", "italic"});
    tableForm->addRow(i == 0 ? "Entered table values" : "Calculated table values", pHilite_[static_cast<size_t>(i)]);
  }
  l->addLayout(tableForm);
  l->addStretch(1);
  connect(printExactly_, &QCheckBox::toggled, this, [this] { EnableDependents(); });
  return w;
}

QWidget* TPreferencesDlg::PlotsPage() {
  auto* w = new QWidget;
  auto* form = new QFormLayout(w);
  resolution_ = NameBox(PlotResolutionNames());
  copyColor_ = new QCheckBox("Copy plots in colour");
  auto* kind = new QWidget;
  auto* kl = new QHBoxLayout(kind);
  kl->setContentsMargins(0, 0, 0, 0);
  auto* kg = new QButtonGroup(kind);
  const char* kn[] = {"Picture", "Bitmap", "Both"};
  // The index of the checked button is stored as BitmapCopy: 0 for Picture, 1 for Bitmap, 2 for
  // Both.
  for (int i = 0; i < 3; ++i) {
    copyKind_[static_cast<size_t>(i)] = new QRadioButton(kn[i]);
    kl->addWidget(copyKind_[static_cast<size_t>(i)]);
    kg->addButton(copyKind_[static_cast<size_t>(i)]);
  }
  plotFont_ = NameBox(ScreenFontNames());
  plotFontSize_ = new QLineEdit;
  bold_ = new QCheckBox("Bold");
  italic_ = new QCheckBox("Italic");
  auto* fontRow = new QHBoxLayout;
  fontRow->addWidget(plotFont_);
  fontRow->addWidget(plotFontSize_);
  fontRow->addWidget(bold_);
  fontRow->addWidget(italic_);
  plotWidth_ = new QLineEdit;
  plotHeight_ = new QLineEdit;
  plotUnit_ = new QPushButton;
  plotUnit_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  auto* sizeRow = new QHBoxLayout;
  sizeRow->addWidget(new TextLabel("Width"));
  sizeRow->addWidget(plotWidth_);
  sizeRow->addWidget(new TextLabel("Height"));
  sizeRow->addWidget(plotHeight_);
  sizeRow->addWidget(plotUnit_);
  major_ = new QSpinBox;
  minor_ = new QSpinBox;
  // Tick sizes may be negative as well as positive, from -10 to 10; the spin boxes keep other
  // values out.
  major_->setRange(-10, 10);
  minor_->setRange(-10, 10);
  grid_ = new QCheckBox("Show grid lines");
  gridColor_ = ColourBox();
  thin_ = new QRadioButton("Thin");
  thick_ = new QRadioButton("Thick");
  // Thin and Thick exclude each other because they share this widget as their parent, so no button
  // group is needed. With the form's page as parent they would depend on which other radio buttons
  // were placed there.
  auto* border = new QWidget;
  auto* bl = new QHBoxLayout(border);
  bl->setContentsMargins(0, 0, 0, 0);
  bl->addWidget(thin_);
  bl->addWidget(thick_);
  form->addRow("Copy resolution", resolution_);
  form->addRow(copyColor_);
  form->addRow("Copy as", kind);
  form->addRow("Axis font", fontRow);
  form->addRow("Plot size", sizeRow);
  form->addRow("Major tick size", major_);
  form->addRow("Minor tick size", minor_);
  // The check box takes the place of the row's label, next to the colour it goes with.
  form->addRow(grid_, gridColor_);
  form->addRow("Border", border);
  connect(plotUnit_, &QPushButton::clicked, this, [this] {
    ReadControls();
    if (!m_.TogglePlotUnit()) {
      // The failed toggle does not say which number is at fault, so the model is asked again with
      // CommitPlotSize(false). If that succeeds the height is shown as the wrong field, otherwise
      // the width.
      ShowFieldError({kPrefsTabPlots, m_.CommitPlotSize(false) ? PrefsField::PlotHeight : PrefsField::PlotWidth});
      return;
    }
    ShowFields();
  });
  fieldEdits_[static_cast<int>(PrefsField::PlotWidth)] = plotWidth_;
  fieldEdits_[static_cast<int>(PrefsField::PlotHeight)] = plotHeight_;
  fieldEdits_[static_cast<int>(PrefsField::PlotFontSize)] = plotFontSize_;
  return w;
}

QWidget* TPreferencesDlg::ComplexPage() {
  auto* w = new QWidget;
  auto* l = new QVBoxLayout(w);
  complex_ = new QCheckBox("Complex algebra");
  auto* box = new QGroupBox("Imaginary unit");
  auto* bl = new QHBoxLayout(box);
  // These two are exclusive through their common parent, the group box.
  iButton_ = new QRadioButton("i");
  jButton_ = new QRadioButton("j");
  bl->addWidget(iButton_);
  bl->addWidget(jButton_);
  auto* note = new TextLabel(
      "In complex mode every variable has a real and an imaginary part; "
      "angles are best given in radians.");
  note->setWordWrap(true);
  l->addWidget(complex_);
  l->addWidget(box);
  l->addWidget(note);
  l->addStretch(1);
  return w;
}

QWidget* TPreferencesDlg::DirectoriesPage() {
  auto* w = new QWidget;
  auto* form = new QFormLayout(w);
  // The labels follow the order of Folders in the model: index 0 is the file folder, 1 the user
  // library folder and 2 the macro folder.
  const char* labels[] = {"Default file folder", "Additional user library folder", "Default macro folder"};
  for (int i = 0; i < 3; ++i) {
    auto* edit = new QLineEdit;
    auto* browse = new QPushButton("Browse");
    browse->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    folders_[static_cast<size_t>(i)] = edit;
    auto* row = new QHBoxLayout;
    row->addWidget(edit);
    row->addWidget(browse);
    form->addRow(labels[i], row);
    // The lambda takes its own copy of the edit pointer, so each Browse button serves its own row.
    // A cancelled folder dialog returns an empty string, and the text is then left alone.
    connect(browse, &QPushButton::clicked, this, [this, edit] {
      const QString d = QFileDialog::getExistingDirectory(this, "Select folder", edit->text());
      if (!d.isEmpty()) edit->setText(d);
    });
  }
  return w;
}

QWidget* TPreferencesDlg::SoundsPage() {
  auto* w = new QWidget;
  auto* form = new QFormLayout(w);
  // The labels follow the order of the Sounds array, one row for each of its five entries shown
  // here.
  const char* labels[] = {"Error", "Warning", "Information", "Calculations completed", "Unexpected event"};
  for (int i = 0; i < 5; ++i) {
    auto* box = NameBox(SoundNames());
    auto* play = new QPushButton("Play");
    play->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    sounds_[static_cast<size_t>(i)] = box;
    auto* row = new QHBoxLayout;
    row->addWidget(box);
    row->addWidget(play);
    form->addRow(labels[i], row);
    // Choosing the sound that is already selected emits no change signal, so this button is the
    // way to hear it again.
    connect(play, &QPushButton::clicked, this, [box] { PlaySound(box->currentIndex()); });
    // A newly chosen sound is played at once. Without the filling_ test, opening the dialog or
    // loading preferences would play the sounds whose boxes change while being filled.
    connect(box, &QComboBox::currentIndexChanged, this, [this, box] {
      if (!filling_) PlaySound(box->currentIndex());
    });
  }
  return w;
}

// ---- Fields ----

void TPreferencesDlg::Relabel() {
  // Takes captions and visibility from the model for the unit system now in force. It changes no
  // selection; ShowFields calls it first and then checks the buttons.
  const UnitPageLabels l = m_.FixSIEng();
  for (size_t i = 0; i < 4; ++i) {
    pressure_[i]->setText(Q(l.Pressure[i]));
    pressure_[i]->setVisible(l.PressureVisible[i]);
  }
  temp_[0]->setText(Q(l.Temperature[0]));
  temp_[1]->setText(Q(l.Temperature[1]));
  basis_[0]->setText(Q(l.Basis[0]));
  basis_[1]->setText(Q(l.Basis[1]));
  energyBox_->setVisible(l.EnergyVisible);
}

// Works out from the current check marks which controls can be used or seen, so it can be called
// at any time and as often as needed. Hiding or disabling a control does not clear it, and
// ReadControls still reads its value.
void TPreferencesDlg::EnableDependents() {
  const bool fixed = fixedRB_->isChecked();
  fixedSteps_->setEnabled(fixed);
  richardson_->setEnabled(fixed);
  interval_->setEnabled(!fixed);
  variableBox_->setVisible(!fixed);
  setUnits_->setEnabled(checkUnits_->isChecked());
  lineBreaks_->setEnabled(wordWrap_->isChecked());
  printerOptions_->setVisible(!printExactly_->isChecked());
  // In distributable mode neither autosaving nor the recent file list can be changed here.
  autoSave_->setEnabled(!DistributableMode);
  recent_->setEnabled(!DistributableMode);
}

// Overwrites the controls with what the model holds, so anything typed must be read with
// ReadControls beforehand if it is to be kept, as the two unit buttons do. Units come from the
// global unit record rather than from the model's fields.
void TPreferencesDlg::ShowFields() {
  filling_ = true;
  const PrefsFields& f = m_.f;
  const UnitInfoRec& u = UnitInfo();
  Relabel();
  // Checking one button of a pair unchecks the other, so only the chosen one has to be set.
  system_[u.Units == UnitType::Eng ? 1 : 0]->setChecked(true);
  temp_[u.TUnits == TUnitType::KR ? 1 : 0]->setChecked(true);
  // There are four pressure buttons; a stored value above 3 selects the last one instead of
  // reading past the array.
  pressure_[std::min<size_t>(static_cast<size_t>(u.PUnits), 3)]->setChecked(true);
  energy_[u.EUnits == EnergyType::kJoule ? 1 : 0]->setChecked(true);
  trig_[u.Trig == TrigType::Radians ? 1 : 0]->setChecked(true);
  basis_[u.Specific == SpecificType::Molar ? 1 : 0]->setChecked(true);
  iters_->setText(Q(f.Iterations));
  resid_->setText(Q(f.ResidTol));
  change_->setText(Q(f.VarChangeTol));
  elapsed_->setText(Q(f.Time));
  condition_->setValue(f.ConditionNumberMaxExp);
  (f.FixedStep ? fixedRB_ : variableRB_)->setChecked(true);
  fixedSteps_->setText(Q(f.FixedSteps));
  interval_->setText(Q(f.Interval));
  minSteps_->setText(Q(f.MinSteps));
  maxSteps_->setText(Q(f.MaxSteps));
  increase_->setText(Q(f.IncreaseTol));
  reduce_->setText(Q(f.ReduceTol));
  richardson_->setChecked(f.UseRichardson);
  allowEqual_->setChecked(f.AllowEqual);
  hideSolution_->setChecked(f.HideSolution);
  sumRow_->setChecked(f.ShowSum);
  arrays_->setChecked(f.UseArrayWindow);
  warnings_->setChecked(f.ShowWarnings);
  recent_->setChecked(f.RecentFiles);
  toolBar_->setChecked(f.ShowToolBar);
  autoSave_->setChecked(f.AutoSave);
  // Setting the text leaves the AutoSave box just ticked or cleared above as it is, so the two can
  // be shown exactly as the model has them.
  minutes_->setText(Q(f.AutoSaveMinutes));
  checkUnits_->setChecked(f.AutoCheckUnits);
  setUnits_->setChecked(f.AutoSetUnits);
  convergence_->setChecked(f.EnhanceConvergence);
  SetIndex(sFont_, f.SFontNo);
  SetIndex(sSize_, f.SFontSizeNo);
  SetIndex(enteredColor_, f.EnteredTableColor);
  SetIndex(calcColor_, f.CalculatedTableColor);
  SetIndex(enteredStyle_, f.EnteredTableStyle);
  SetIndex(calcStyle_, f.CalculatedTableStyle);
  SetIndex(keyColor_, f.KeyVarColor);
  SetIndex(keyStyle_, f.KeyVarStyle);
  subscripts_->setChecked(f.Subscripts);
  thousands_->setChecked(f.ThousandsSeparator);
  SetIndex(funcCase_, f.FunctionCase);
  SetIndex(keyCase_, f.KeywordCase);
  for (size_t i = 0; i < 2; ++i) {
    SetIndex(commentColor_[i], f.CommentColor[i]);
    SetIndex(commentStyle_[i], f.CommentStyle[i]);
    SetIndex(pComments_[i], f.PrintCommentStyle[i]);
    SetIndex(pHilite_[i], f.PrintTableHilite[i]);
  }
  wordWrap_->setChecked(f.WordWrap);
  lineBreaks_->setChecked(f.ShowLineBreaks);
  sameCase_->setChecked(f.UniformCase);
  tabStops_->setText(Q(f.TabStops));
  // The button shows the unit in use, so its caption has to be refreshed along with the number
  // beside it.
  tabUnit_->setText(Q(m_.TabUnitName()));
  printExactly_->setChecked(f.PrintExactly);
  SetIndex(pFont_, f.PFontNo);
  SetIndex(pSize_, f.PFontSizeNo);
  SetIndex(pSpacing_, f.LineSpacing);
  indent_->setChecked(f.PrintIndent);
  SetIndex(resolution_, f.PlotCopyRes);
  copyColor_->setChecked(f.CopyInColor);
  // The clamp keeps an odd stored number, such as 5, from indexing past the three buttons; it
  // selects Both.
  copyKind_[static_cast<size_t>(std::clamp(f.BitmapCopy, 0, 2))]->setChecked(true);
  SetIndex(plotFont_, f.PlotFontNo);
  plotFontSize_->setText(Q(f.PlotFontSize));
  bold_->setChecked(f.PlotBold);
  italic_->setChecked(f.PlotItalic);
  plotWidth_->setText(Q(f.PlotWidth));
  plotHeight_->setText(Q(f.PlotHeight));
  plotUnit_->setText(Q(m_.PlotUnitName()));
  major_->setValue(f.MajorTick);
  minor_->setValue(f.MinorTick);
  grid_->setChecked(f.Grid);
  SetIndex(gridColor_, f.GridColor);
  (f.BorderThick ? thick_ : thin_)->setChecked(true);
  complex_->setChecked(f.Complex);
  (f.UsingJ ? jButton_ : iButton_)->setChecked(true);
  for (size_t i = 0; i < 3; ++i) {
    folders_[i]->setText(Q(f.Folders[i]));
    // The folders are shown in distributable mode too, but cannot be typed over.
    folders_[i]->setEnabled(!DistributableMode);
  }
  for (size_t i = 0; i < 5; ++i) SetIndex(sounds_[i], f.Sounds[i]);
  // Called outright because toggled is emitted only when a check mark really changes. On the first
  // filling, a box that stays unchecked would otherwise never bring its dependents into line.
  EnableDependents();
  // Cleared only at the very end. Signals from the controls arrive during the set calls
  // themselves, so none are left over once this is reached.
  filling_ = false;
}

// The reverse of ShowFields, without any checking: texts are copied as typed, and the model judges
// them later. A new preference needs a line in both methods, or it will be shown but not saved, or
// the other way round. The unit choices are missing here because the unit page has already passed
// them on.
void TPreferencesDlg::ReadControls() {
  PrefsFields& f = m_.f;
  f.Iterations = S(iters_->text());
  f.ResidTol = S(resid_->text());
  f.VarChangeTol = S(change_->text());
  f.Time = S(elapsed_->text());
  f.ConditionNumberMaxExp = condition_->value();
  f.FixedStep = fixedRB_->isChecked();
  f.FixedSteps = S(fixedSteps_->text());
  f.Interval = S(interval_->text());
  f.MinSteps = S(minSteps_->text());
  f.MaxSteps = S(maxSteps_->text());
  f.IncreaseTol = S(increase_->text());
  f.ReduceTol = S(reduce_->text());
  f.UseRichardson = richardson_->isChecked();
  f.AllowEqual = allowEqual_->isChecked();
  f.HideSolution = hideSolution_->isChecked();
  f.ShowSum = sumRow_->isChecked();
  f.UseArrayWindow = arrays_->isChecked();
  f.ShowWarnings = warnings_->isChecked();
  f.RecentFiles = recent_->isChecked();
  f.ShowToolBar = toolBar_->isChecked();
  f.AutoSave = autoSave_->isChecked();
  f.AutoSaveMinutes = S(minutes_->text());
  f.AutoCheckUnits = checkUnits_->isChecked();
  f.AutoSetUnits = setUnits_->isChecked();
  f.EnhanceConvergence = convergence_->isChecked();
  // A list without items gives -1 here, which SetIndex turns into 0 before it selects.
  f.SFontNo = sFont_->currentIndex();
  f.SFontSizeNo = sSize_->currentIndex();
  f.EnteredTableColor = enteredColor_->currentIndex();
  f.CalculatedTableColor = calcColor_->currentIndex();
  f.EnteredTableStyle = enteredStyle_->currentIndex();
  f.CalculatedTableStyle = calcStyle_->currentIndex();
  f.KeyVarColor = keyColor_->currentIndex();
  f.KeyVarStyle = keyStyle_->currentIndex();
  f.Subscripts = subscripts_->isChecked();
  f.ThousandsSeparator = thousands_->isChecked();
  f.FunctionCase = funcCase_->currentIndex();
  f.KeywordCase = keyCase_->currentIndex();
  for (size_t i = 0; i < 2; ++i) {
    f.CommentColor[i] = commentColor_[i]->currentIndex();
    f.CommentStyle[i] = commentStyle_[i]->currentIndex();
    f.PrintCommentStyle[i] = pComments_[i]->currentIndex();
    f.PrintTableHilite[i] = pHilite_[i]->currentIndex();
  }
  f.WordWrap = wordWrap_->isChecked();
  f.ShowLineBreaks = lineBreaks_->isChecked();
  f.UniformCase = sameCase_->isChecked();
  f.TabStops = S(tabStops_->text());
  f.PrintExactly = printExactly_->isChecked();
  f.PFontNo = pFont_->currentIndex();
  f.PFontSizeNo = pSize_->currentIndex();
  f.LineSpacing = pSpacing_->currentIndex();
  f.PrintIndent = indent_->isChecked();
  f.PlotCopyRes = resolution_->currentIndex();
  f.CopyInColor = copyColor_->isChecked();
  // Only a checked button writes its number, so with none checked the earlier value stays.
  for (int i = 0; i < 3; ++i)
    if (copyKind_[static_cast<size_t>(i)]->isChecked()) f.BitmapCopy = i;
  f.PlotFontNo = plotFont_->currentIndex();
  f.PlotFontSize = S(plotFontSize_->text());
  f.PlotBold = bold_->isChecked();
  f.PlotItalic = italic_->isChecked();
  f.PlotWidth = S(plotWidth_->text());
  f.PlotHeight = S(plotHeight_->text());
  f.MajorTick = major_->value();
  f.MinorTick = minor_->value();
  f.Grid = grid_->isChecked();
  f.GridColor = gridColor_->currentIndex();
  // One button of the pair is enough to read, as the two exclude each other; the same goes for the
  // imaginary unit below.
  f.BorderThick = thick_->isChecked();
  f.Complex = complex_->isChecked();
  f.UsingJ = jButton_->isChecked();
  for (size_t i = 0; i < 3; ++i) f.Folders[i] = S(folders_[i]->text());
  for (size_t i = 0; i < 5; ++i) f.Sounds[i] = sounds_[i]->currentIndex();
}

// The page is brought up before the focus is set, since an edit on a hidden page could not show
// it. A negative tab leaves the current page, and a field that has no edit changes the page only.
// Selecting the text lets the user type over it directly.
void TPreferencesDlg::ShowFieldError(const PrefsFieldError& e) {
  if (e.Tab >= 0) tabs_->setCurrentIndex(e.Tab);
  if (QLineEdit* edit = fieldEdits_.value(static_cast<int>(e.Field), nullptr)) {
    edit->setFocus();
    edit->selectAll();
  }
}

void TPreferencesDlg::OkClicked() {
  ReadControls();
  PrefsFieldError e;
  // A rejected field keeps the dialog open with the other entries untouched, so the user corrects
  // just that one.
  if (!m_.Ok(&e)) {
    ShowFieldError(e);
    return;
  }
  ResetFuncInfoCategory();  // the Function Information dialog opens on its first category
  ForgetPropPlotSettings();  // property-plot values typed in the old units no longer fit
  accept();
}

// Ends in one of three ways: stored, which closes the dialog; a rejected field, which is shown; or
// false with no tab set in the error, which leaves the dialog open as it was.
void TPreferencesDlg::StoreClicked() {
  ReadControls();
  PrefsFieldError e;
  if (m_.StoreWithDialog(&e)) {
    ForgetPropPlotSettings();  // Store applies the unit system as OK does
    accept();
  } else if (e.Tab >= 0) {
    ShowFieldError(e);
  }
}

void TPreferencesDlg::LoadClicked() {
  // The controls are not read first, because the loaded values replace them anyway. If nothing was
  // loaded, they keep what the user has entered.
  if (m_.LoadWithDialog()) ShowFields();
}

// ---- The host ----

namespace {

// Lets the model's side open the dialog and pass on applied settings without knowing the Qt
// classes behind them.
class QtPreferencesDialogs : public PreferencesDialogHost {
 public:
  int Run(PreferencesModel& model) override {
    // A new dialog is built for each run, so whatever must last from one opening to the next, such
    // as the current tab, has to live in the model.
    TPreferencesDlg dlg(model, MainWindow());
    return dlg.exec() == QDialog::Accepted ? kModalOk : kModalCancel;
  }
  void SettingsApplied() override {
    auto* frame = dynamic_cast<MainFrame*>(MainWindow());
    // The cast gives null both when there is no main window and when it is of another class; there
    // is then nothing to bring up to date.
    if (frame == nullptr) return;
    // The stored flag says hide, hence the negation. The preference has no effect on a frame
    // without a tool bar.
    if (frame->ToolBar() != nullptr) frame->ToolBar()->setVisible(!FormatInfo().HideSpeedbar);
    frame->ApplyAutoSavePreference();
    frame->ScheduleUpdate();
  }
};

}  // namespace

void InstallQtPreferencesDialog() {
  // The host is static because its address stays installed after this function returns. A second
  // call installs the same object again.
  static QtPreferencesDialogs host;
  InstallPreferencesDialogHost(&host);
}

}  // namespace zor
