/*
 * Edits the scale, ticks and labels of a plot's axes, one axis at a time, through widgets that
 * mirror a ModifyAxisModel. Show copies the model into the widgets, Take copies them back, and
 * UpdateControls hides or disables what does not apply to the axis, scale kind or plot. Before the
 * model changes axis, chooses linear or log, or accepts OK, Take hands it what the user typed; a
 * refusal leads to Refuse, which points at the field. The flag filling_ keeps the toggled handlers
 * quiet while Show writes.
 */
#include "plots/dialogs/ui/modify_axis_dlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QIcon>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

#include "core/ui/fonts.h"
#include "core/ui/plain_text.h"
#include "plots/dialogs/plot_setup.h"

namespace zor {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

QIcon Swatch(int index) {
  QPixmap p(14, 10);
  p.fill(ColorByIndex(index));
  QPainter painter(&p);
  painter.setPen(Qt::black);
  // A one-pixel outline covers one pixel more than the given width and height, so 13 by 9 frames
  // the whole 14 by 10 picture.
  painter.drawRect(0, 0, 13, 9);
  return QIcon(p);
}

}  // namespace

TModAxisDlg::TModAxisDlg(ModifyAxisModel& m, QWidget* parent) : TDlgForm(parent), model_(m) {
  setObjectName("ModifyAxis");
  HelpContext = 67;
  // Without a plot the caption simply ends after "for".
  std::string caption = "Modify Axis for " + (m.Tab() != nullptr ? m.Tab()->UserCaption : std::string());
  if (caption.size() > 96) caption.resize(96);
  setWindowTitle(Q(caption));
  QFont bold = font();
  bold.setBold(true);
  setFont(bold);

  auto* top = new QVBoxLayout(this);
  top->setContentsMargins(6, 6, 6, 6);
  top->setSpacing(3);

  // The scale: which axis, its limits, kind, ticks and direction.
  auto* scale = new QGroupBox("Scale");
  auto* sg = new QGridLayout(scale);
  sg->setContentsMargins(4, 2, 4, 2);
  sg->setVerticalSpacing(1);
  sg->setHorizontalSpacing(2);
  Xaxis = new QRadioButton("X-Axis (lower)");
  YAxis1 = new QRadioButton("Y-Axis (left)");
  YAxis2 = new QRadioButton("Y-Axis (right)");
  XAxis2 = new QRadioButton("X-axis (upper)");
  sg->addWidget(Xaxis, 0, 0);
  sg->addWidget(YAxis1, 0, 1);
  sg->addWidget(XAxis2, 1, 0);
  sg->addWidget(YAxis2, 1, 1);
  ReverseCB = new QCheckBox("Right to left");
  sg->addWidget(ReverseCB, 0, 2);
  ScaleByL = new TextLabel("Scale by 10^");
  SpinScale = new QSpinBox;
  SpinScale->setRange(-99, 99);
  SpinScale->setMinimumWidth(std::max(44, SpinScale->sizeHint().width()));
  auto* scaleBy = new QHBoxLayout;
  scaleBy->setSpacing(4);
  scaleBy->addWidget(ScaleByL);
  scaleBy->addWidget(SpinScale);
  sg->addLayout(scaleBy, 1, 2);
  top->addWidget(scale);

  auto* limits = new QGridLayout;
  limits->setVerticalSpacing(1);
  MinL = new TextLabel("Minimum");
  MaxL = new TextLabel("Maximum");
  IntervalL = new TextLabel("Interval");
  MinVE = new QLineEdit;
  MaxVE = new QLineEdit;
  IntervalV = new QLineEdit;
  SpinSegments = new QSpinBox;
  SpinSegments->setRange(2, 36);
  // Steps of 2 from 12 keep the arrows on even counts; an odd count can still be typed.
  SpinSegments->setSingleStep(2);
  SpinSegments->setValue(12);
  limits->addWidget(MinL, 0, 0);
  limits->addWidget(MaxL, 0, 1);
  limits->addWidget(IntervalL, 0, 2);
  limits->addWidget(MinVE, 1, 0);
  limits->addWidget(MaxVE, 1, 1);
  auto* interval = new QHBoxLayout;
  interval->addWidget(IntervalV);
  interval->addWidget(SpinSegments);
  limits->addLayout(interval, 1, 2);
  top->addLayout(limits);

  // Each pair of choices excludes within itself only.
  auto* axes = new QButtonGroup(this);
  for (QRadioButton* b : {Xaxis, YAxis1, YAxis2, XAxis2}) axes->addButton(b);
  auto* kind = new QGridLayout;
  kind->setVerticalSpacing(1);
  AutoRescaleCB = new QCheckBox("Automatic scaling");
  LinearBox = new QRadioButton("Linear");
  LogBox = new QRadioButton("Log");
  auto* scaleKind = new QButtonGroup(this);
  scaleKind->addButton(LinearBox);
  scaleKind->addButton(LogBox);
  LogTicks = new QCheckBox("Show ticks at 2,3..9");
  GridBox = new QCheckBox("Grid lines");
  GridsorTicksC = new QPushButton("# Ticks/Division");
  GridsorTicksC->setFlat(true);
  MinorTicksV = new QLineEdit;
  MinorTicksV->setMaximumWidth(36);
  ZeroBox = new QCheckBox("Zero line");
  ClockwiseCB = new QCheckBox("Clockwise");
  kind->addWidget(AutoRescaleCB, 0, 0);
  kind->addWidget(LinearBox, 0, 1);
  kind->addWidget(LogBox, 0, 2);
  kind->addWidget(ZeroBox, 1, 0);
  kind->addWidget(LogTicks, 1, 1, 1, 2);
  // Shares its cell with LogTicks. UpdateControls shows LogTicks on non-polar plots only and this
  // box on polar ones only, so the two do not meet.
  kind->addWidget(ClockwiseCB, 1, 1);
  auto* ticks = new QHBoxLayout;
  ticks->addWidget(GridBox);
  ticks->addWidget(GridsorTicksC);
  ticks->addWidget(MinorTicksV);
  kind->addLayout(ticks, 2, 0, 1, 3);
  top->addLayout(kind);

  // The scale labels.
  ShowScaleBox = new QCheckBox("Show scale");
  top->addWidget(ShowScaleBox);
  DisplayBox = new QGroupBox("Display");
  auto* dg = new QGridLayout(DisplayBox);
  dg->setContentsMargins(4, 2, 4, 2);
  dg->setVerticalSpacing(1);
  Stylebox = new QPushButton("F");
  DigitBox = new QPushButton("4");
  Stylebox->setFixedWidth(24);
  DigitBox->setFixedWidth(24);
  auto* format = new QHBoxLayout;
  format->addWidget(new TextLabel("Format"));
  format->addWidget(Stylebox);
  format->addWidget(DigitBox);
  dg->addLayout(format, 0, 0);
  // The position in this list is the model's FontNo, 0 for Default up to 7, so the order must not
  // change.
  SFontBox = new QComboBox;
  for (const char* f : {"Default", "Arial", "Times New Roman", "Courier New", "Symbol", "Century SchoolBk",
                        "Bookman Old Style", "MS Sans Serif"})
    SFontBox->addItem(f);
  dg->addWidget(new TextLabel("Font"), 0, 1);
  dg->addWidget(SFontBox, 0, 2, 1, 2);
  SizeV = new QLineEdit;
  SizeV->setMaximumWidth(36);
  BoldBox = new QCheckBox("Bold");
  ItalicBox = new QCheckBox("Italic");
  auto* sizeRow = new QHBoxLayout;
  sizeRow->addWidget(new TextLabel("Size"));
  sizeRow->addWidget(SizeV);
  sizeRow->addWidget(BoldBox);
  sizeRow->addWidget(ItalicBox);
  dg->addLayout(sizeRow, 1, 0, 1, 2);
  ColorBox = new QComboBox;
  // Here too the position is the stored value: entry i is ColorNo i.
  for (int i = 0; i < 16; ++i) ColorBox->addItem(Swatch(i), Q(ColorNameByIndex(i)));
  dg->addWidget(new TextLabel("Color"), 1, 2);
  dg->addWidget(ColorBox, 1, 3);
  AngleL = new TextLabel("Angle");
  OrientationEdit = new QSpinBox;
  OrientationEdit->setRange(-90, 90);
  OrientationEdit->setValue(45);
  auto* angle = new QHBoxLayout;
  angle->addWidget(AngleL);
  angle->addWidget(OrientationEdit);
  dg->addLayout(angle, 2, 0, 1, 2);
  SameFontCB = new QCheckBox("Same font for all axes");
  dg->addWidget(SameFontCB, 2, 2, 1, 2);
  top->addWidget(DisplayBox);

  auto* buttons = new QHBoxLayout;
  OKBtn = new QPushButton("OK");
  CancelBtn = new QPushButton("Cancel");
  OKBtn->setDefault(true);
  buttons->addStretch();
  buttons->addWidget(OKBtn);
  buttons->addWidget(CancelBtn);
  buttons->addStretch();
  top->addLayout(buttons);

  // Hidden controls keep their room, so that the others stay in place when
  // the scale kind or the axis changes.
  for (QWidget* w : {static_cast<QWidget*>(IntervalL), static_cast<QWidget*>(IntervalV),
                     static_cast<QWidget*>(LogTicks), static_cast<QWidget*>(ZeroBox)}) {
    QSizePolicy p = w->sizePolicy();
    p.setRetainSizeWhenHidden(true);
    w->setSizePolicy(p);
  }
  // A polar plot reuses the same widgets under other names. The model's Log then stands for Rad,
  // and the zero box sets ZeroAtTop instead of ZeroLine.
  if (m.Polar()) {
    Xaxis->setText("Circumferential");
    YAxis1->setText("Radial");
    LinearBox->setText("Deg");
    LogBox->setText("Rad");
    ZeroBox->setText("Zero at top");
  }

  // The numbers are the model's AxisNo: 0 upper X, 1 lower X, 2 left Y, 3 right Y. The signal is
  // clicked and not toggled, so that Show can check a button without starting a switch.
  connect(Xaxis, &QRadioButton::clicked, this, [this] { Switch(1); });
  connect(YAxis1, &QRadioButton::clicked, this, [this] { Switch(2); });
  connect(YAxis2, &QRadioButton::clicked, this, [this] { Switch(3); });
  connect(XAxis2, &QRadioButton::clicked, this, [this] { Switch(0); });
  // The button is already checked when this runs, so Take has put the new choice into Log before
  // ChooseLinear is called. Show then displays whatever the model changed.
  connect(LinearBox, &QRadioButton::clicked, this, [this] {
    Take();
    model_.ChooseLinear();
    Show();
  });
  connect(LogBox, &QRadioButton::clicked, this, [this] {
    Take();
    model_.ChooseLog();
    Show();
  });
  // Without the test of filling_, the first box that Show toggles would call Take while later
  // widgets still hold old values. If Show ticked AutoRescaleCB before reaching GridBox, for
  // instance, a GridLines of true could be overwritten by the box's old false.
  auto refresh = [this] {
    if (filling_) return;
    Take();
    UpdateControls();
  };
  // Tests filling_ itself, since the letter is changed before refresh gets to its own test.
  // Automatic scaling brings the automatic format with it.
  connect(AutoRescaleCB, &QCheckBox::toggled, this, [this, refresh] {
    if (filling_) return;
    if (AutoRescaleCB->isChecked()) Stylebox->setText("A");
    refresh();
  });
  connect(GridBox, &QCheckBox::toggled, this, [this, refresh] {
    if (filling_) return;
    // With the grid off, GridsorTicksC is disabled and the user could not turn it back, so the
    // count returns to meaning ticks.
    if (!GridBox->isChecked()) {
      model_.GridsOrTicks = true;
      GridsorTicksC->setText("# Ticks/Division");
    }
    refresh();
  });
  // GridsOrTicks lives in the model and Take does not read it, so it is flipped there directly;
  // true means ticks per division.
  connect(GridsorTicksC, &QPushButton::clicked, this, [this] {
    model_.GridsOrTicks = !model_.GridsOrTicks;
    GridsorTicksC->setText(model_.GridsOrTicks ? "# Ticks/Division" : "# Grids/Division");
  });
  // Turning the scale on starts from the fixed decimal format, whatever letter stood there before.
  connect(ShowScaleBox, &QCheckBox::toggled, this, [this, refresh] {
    if (filling_) return;
    if (ShowScaleBox->isChecked()) Stylebox->setText("F");
    refresh();
  });
  connect(Stylebox, &QPushButton::clicked, this, [this] { StyleMenu(); });
  connect(DigitBox, &QPushButton::clicked, this, [this] { DigitMenu(); });
  connect(OKBtn, &QPushButton::clicked, this, [this] { OkClicked(); });
  connect(CancelBtn, &QPushButton::clicked, this, [this] { reject(); });

  Show();
  // The dialog's own size, or more when the texts need it at the font in use.
  setFixedSize(sizeHint().expandedTo(QSize(362, 308)));
}

// Fills every widget from the model, with filling_ set so that the toggled handlers leave the
// model alone. UpdateControls comes last because it reads the check boxes and the format letter
// from the widgets.
void TModAxisDlg::Show() {
  filling_ = true;
  const ModifyAxisModel& m = model_;
  switch (m.AxisNo) {
    case 0: XAxis2->setChecked(true); break;
    case 1: Xaxis->setChecked(true); break;
    case 2: YAxis1->setChecked(true); break;
    default: YAxis2->setChecked(true); break;
  }
  MinVE->setText(Q(m.MinText));
  MaxVE->setText(Q(m.MaxText));
  IntervalV->setText(Q(m.IntervalText));
  SpinSegments->setValue(m.Segments);
  AutoRescaleCB->setChecked(m.AutoScaling);
  (m.Log ? LogBox : LinearBox)->setChecked(true);
  LogTicks->setChecked(m.Ticks239);
  GridBox->setChecked(m.GridLines);
  GridsorTicksC->setText(m.GridsOrTicks ? "# Ticks/Division" : "# Grids/Division");
  MinorTicksV->setText(Q(m.MinorText));
  // One box shows either of two fields. Take makes the same choice, so the field that does not
  // apply keeps its value.
  ZeroBox->setChecked(m.Polar() ? m.ZeroAtTop : m.ZeroLine);
  ClockwiseCB->setChecked(m.Clockwise);
  ReverseCB->setChecked(m.Reverse);
  SpinScale->setValue(m.ScaleBy);
  ShowScaleBox->setChecked(m.ShowScale);
  Stylebox->setText(QString(QChar(m.StyleLetter)));
  DigitBox->setText(QString::number(m.Digits));
  // An index outside the list is brought to the nearest entry: FontNo 9 shows entry 7, and the
  // next Take stores 7.
  SFontBox->setCurrentIndex(std::clamp(m.FontNo, 0, 7));
  SizeV->setText(Q(m.SizeText));
  BoldBox->setChecked(m.Bold);
  ItalicBox->setChecked(m.Italic);
  ColorBox->setCurrentIndex(std::clamp(m.ColorNo, 0, 15));
  OrientationEdit->setValue(m.Angle);
  SameFontCB->setChecked(m.SameFont);
  filling_ = false;
  UpdateControls();
}

// Copies the widgets into the model as they stand; the number fields go over as unparsed text,
// which the model judges later. AxisNo is left out on purpose: after a click the radio button
// already names the new axis, while the values on screen still belong to the old one.
void TModAxisDlg::Take() {
  ModifyAxisModel& m = model_;
  m.MinText = MinVE->text().toStdString();
  m.MaxText = MaxVE->text().toStdString();
  m.IntervalText = IntervalV->text().toStdString();
  m.Segments = SpinSegments->value();
  m.AutoScaling = AutoRescaleCB->isChecked();
  m.Log = LogBox->isChecked();
  m.Ticks239 = LogTicks->isChecked();
  m.GridLines = GridBox->isChecked();
  m.MinorText = MinorTicksV->text().toStdString();
  if (m.Polar()) {
    m.ZeroAtTop = ZeroBox->isChecked();
    m.Clockwise = ClockwiseCB->isChecked();
  } else {
    m.ZeroLine = ZeroBox->isChecked();
  }
  m.Reverse = ReverseCB->isChecked();
  m.ScaleBy = SpinScale->value();
  m.ShowScale = ShowScaleBox->isChecked();
  const QString style = Stylebox->text();
  // The model keeps the format as one letter, and an empty button counts as F.
  m.StyleLetter = style.isEmpty() ? 'F' : style.at(0).toLatin1();
  m.Digits = DigitBox->text().toInt();
  m.FontNo = SFontBox->currentIndex();
  m.SizeText = SizeV->text().toStdString();
  m.Bold = BoldBox->isChecked();
  m.Italic = ItalicBox->isChecked();
  m.ColorNo = ColorBox->currentIndex();
  m.Angle = OrientationEdit->value();
  m.SameFont = SameFontCB->isChecked();
}

// Decides what is visible and enabled, taking the axis and plot kind from the model and the check
// states from the widgets. It changes no values, so it can be called after any change. In a polar
// plot axis 1 is the circumference, here circ, and the other is the radius.
void TModAxisDlg::UpdateControls() {
  const ModifyAxisModel& m = model_;
  const bool polar = m.Polar(), circ = polar && m.AxisNo == 1, band = m.BandPlot();
  const bool autoOn = !polar && AutoRescaleCB->isChecked() && AutoRescaleCB->isEnabled();
  const bool log = LogBox->isChecked();
  XAxis2->setVisible(!polar);
  YAxis2->setVisible(!polar);
  XAxis2->setEnabled(m.HasX2Scale());
  YAxis2->setEnabled(m.HasY2Scale());
  ReverseCB->setVisible(!polar);
  // Axes 0 and 1 are the horizontal ones.
  ReverseCB->setText(m.AxisNo <= 1 ? "right to left" : "top to bottom");
  ScaleByL->setVisible(!polar);
  SpinScale->setVisible(!polar);
  SpinScale->setEnabled(m.AxisNo != 0);
  AutoRescaleCB->setVisible(!polar);
  AutoRescaleCB->setEnabled(m.AutoScalingEnabled);
  // A polar plot has no minimum to edit, and its maximum belongs to the radius only.
  MinVE->setEnabled(!polar && !autoOn);
  MaxVE->setEnabled(!circ && !autoOn);
  // In a polar plot only the radius has an interval; elsewhere it needs a linear axis on a plot
  // without bands. A log axis therefore hides the field.
  const bool intervalShown = polar ? !circ : !log && !band;
  IntervalV->setVisible(intervalShown);
  IntervalV->setEnabled(!autoOn);
  // The label also stays for the circumference, where it heads the segment count in place of the
  // interval.
  IntervalL->setVisible(intervalShown || circ);
  IntervalL->setText(circ ? "# Segments" : "Interval");
  SpinSegments->setVisible(circ);
  // On the circumference these are the Deg and Rad buttons; the radius has no such choice.
  LinearBox->setVisible(!band && (!polar || circ));
  LogBox->setVisible(!band && (!polar || circ));
  LogTicks->setVisible(!polar && log);
  ZeroBox->setVisible(polar ? circ : !log && !band);
  ClockwiseCB->setVisible(circ);
  GridBox->setVisible(!band);
  const bool minor = !polar && !log && !band;
  GridsorTicksC->setVisible(minor);
  MinorTicksV->setVisible(minor);
  GridsorTicksC->setEnabled(GridBox->isChecked());
  AngleL->setVisible(!circ);
  OrientationEdit->setVisible(!circ);
  DisplayBox->setVisible(ShowScaleBox->isChecked());
  Stylebox->setEnabled(!autoOn);
  // The digit count can be set for F and E only. Ticking automatic scaling writes A and so locks
  // both buttons.
  DigitBox->setEnabled(!autoOn && Stylebox->text() != "A");
}

// Take files the typed values under the axis being left, then the model is asked to move. If it
// refuses, Show puts the radio button back on the model's axis. Refuse must follow Show, because
// Show rewrites the texts and would lose the selection.
void TModAxisDlg::Switch(int axisNo) {
  Take();
  if (!model_.SwitchTo(axisNo)) {
    Show();
    Refuse(model_.LastRefused);
    return;
  }
  Show();
}

// Gives the widget of a refused field, or null for None, which makes Refuse do nothing.
QWidget* TModAxisDlg::FieldWidget(AxisField f) const {
  switch (f) {
    case AxisField::Min: return MinVE;
    case AxisField::Max: return MaxVE;
    case AxisField::Interval: return IntervalV;
    case AxisField::MinorTicks: return MinorTicksV;
    case AxisField::Size: return SizeV;
    case AxisField::None: break;
  }
  return nullptr;
}

void TModAxisDlg::Refuse(AxisField f) {
  QWidget* w = FieldWidget(f);
  if (w == nullptr) return;
  // A refused field keeps what the user typed, to be corrected.
  if (auto* e = qobject_cast<QLineEdit*>(w)) {
    if (f == AxisField::Min) e->setText(Q(model_.MinText));
    if (f == AxisField::Max) e->setText(Q(model_.MaxText));
    if (f == AxisField::Interval) e->setText(Q(model_.IntervalText));
    if (f == AxisField::MinorTicks) e->setText(Q(model_.MinorText));
    if (f == AxisField::Size) e->setText(Q(model_.SizeText));
    // A hidden field cannot take the focus, so it only gets its text back.
    if (e->isVisible()) {
      e->setFocus();
      e->selectAll();
    }
  }
}

// Closes the dialog only when the model accepts every field. Otherwise it stays open with the
// refused field selected, and OK can be pressed again.
void TModAxisDlg::OkClicked() {
  Take();
  const AxisField f = model_.Ok();
  if (f != AxisField::None) {
    Refuse(f);
    return;
  }
  accept();
}

// The Cancel button, the Escape key and closing the window all arrive here, so the model is told
// of the cancel in each case before the dialog ends.
void TModAxisDlg::reject() {
  model_.Cancel();
  TDlgForm::reject();
}

// Offers the three formats below the button, with the current one ticked. The menu can live on the
// stack because exec returns only after it closes. A choice is taken at once, since the letter
// decides whether the digit button is enabled.
void TModAxisDlg::StyleMenu() {
  QMenu menu(this);
  const struct {
    const char* text;
    char letter;
  } items[] = {{"Automatic", 'A'}, {"Fixed decimal", 'F'}, {"Exponential", 'E'}};
  for (const auto& it : items) {
    QAction* a = menu.addAction(it.text);
    a->setCheckable(true);
    a->setChecked(Stylebox->text() == QString(QChar(it.letter)));
    const char letter = it.letter;
    connect(a, &QAction::triggered, this, [this, letter] {
      Stylebox->setText(QString(QChar(letter)));
      Take();
      UpdateControls();
    });
  }
  menu.exec(Stylebox->mapToGlobal(QPoint(0, Stylebox->height())));
}

void TModAxisDlg::DigitMenu() {
  QMenu menu(this);
  for (int d = 0; d <= 9; ++d) {
    QAction* a = menu.addAction(QString::number(d));
    a->setCheckable(true);
    a->setChecked(DigitBox->text() == QString::number(d));
    // Only the button text changes; no other control depends on the digit count, and the next Take
    // stores it.
    connect(a, &QAction::triggered, this, [this, d] { DigitBox->setText(QString::number(d)); });
  }
  menu.exec(DigitBox->mapToGlobal(QPoint(0, DigitBox->height())));
}

}  // namespace zor
