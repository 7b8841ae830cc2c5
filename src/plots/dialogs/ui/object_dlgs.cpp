/*
 * Lets the user edit the lines, boxes, ellipses, pictures and polylines drawn on a plot, through
 * one dialog for each family of shapes. RunObjectDialog builds an owner for the tab, a model for
 * the object and the dialog on that model, in this order. A dialog fills its widgets with
 * ShowModel; handlers write some choices to the model at once so that the samples can repaint, and
 * Take collects the rest when OK is pressed. The model's Ok then stores the object or names the
 * field it refuses, and the dialog stays open on that field.
 */
#include "plots/dialogs/ui/object_dlgs.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <functional>

#include "core/errors.h"
#include "core/options.h"
#include "core/ui/fonts.h"
#include "core/ui/plain_text.h"
#include "plots/dialogs/ui/dialog_looks.h"

namespace zor {

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;

// Stored colours hold red in the lowest byte, then green, then blue. 0xFF8040 is therefore red
// 0x40, green 0x80, blue 0xFF, the reverse of the usual RRGGBB reading.
QColor Stored(uint32_t c) {
  return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}
// The inverse of Stored. Alpha is dropped, and the top byte of the result is 0.
uint32_t ToStored(const QColor& c) {
  return static_cast<uint32_t>(c.red()) | (static_cast<uint32_t>(c.green()) << 8) |
         (static_cast<uint32_t>(c.blue()) << 16);
}

// A line-type list of `styles` (line-style sample numbers; 0 is "None").
void FillLineList(QComboBox* box, const std::vector<int>& styles, const std::vector<const char*>& names) {
  box->setIconSize(QSize(60, 14));
  // The two lists run in parallel, so `names` needs at least as many entries as `styles`. The
  // models store the position in the list, not the sample number: with styles {1, 3, 2, 0},
  // position 1 is "Thick", drawn with sample 3.
  for (size_t i = 0; i < styles.size(); ++i) {
    QPixmap pm(60, 14);
    pm.fill(Qt::white);
    QPainter p(&pm);
    if (styles[i] > 0) DrawLineStyleSample(p, styles[i], pm.rect(), false, false);
    box->addItem(QIcon(pm), names[i]);
  }
}

// Maps a fill style to a Qt brush, in the same order as the names in FillFillList. The clamp keeps
// the table lookup in range: style 9 draws as 7, horizontal lines, and a negative one as no fill.
Qt::BrushStyle HatchOf(int fillStyle) {
  static constexpr Qt::BrushStyle k[8] = {Qt::NoBrush,     Qt::SolidPattern,     Qt::BDiagPattern, Qt::FDiagPattern,
                                          Qt::CrossPattern, Qt::DiagCrossPattern, Qt::VerPattern,   Qt::HorPattern};
  return k[std::clamp(fillStyle, 0, 7)];
}

// The fill list: "None", the fill colour (or "Opaque" for white), six hatches.
void FillFillList(QComboBox* box, uint32_t fill) {
  // Clearing the box loses the selection, so it is remembered here and put back at the end. On the
  // first filling there is none (-1), and the callers set the index from the model afterwards.
  const int at = box->currentIndex();
  box->clear();
  box->setIconSize(QSize(40, 14));
  static const char* const kNames[8] = {"None",     "Solid",     "BDiagonal", "FDiagonal",
                                        "Cross",    "DiagCross", "Vertical",  "Horizontal"};
  for (int i = 0; i < 8; ++i) {
    QPixmap pm(40, 14);
    pm.fill(Qt::white);
    if (i > 0) {
      QPainter p(&pm);
      p.fillRect(pm.rect().adjusted(2, 2, -2, -2), QBrush(Stored(fill), HatchOf(i)));
    }
    // White as a solid fill hides what lies behind it without looking coloured, so entry 1 is then
    // called "Opaque". The "None" entry gets an empty icon.
    box->addItem(i == 0 ? QIcon() : QIcon(pm), i == 1 && fill == kWhite ? "Opaque" : kNames[i]);
  }
  box->setCurrentIndex(at);
}

// Line numbers count from 1 here: 1 normal, 2 thick, 3 dotted, 4 none. That is the order of the
// box dialog's line list plus one.
QPen PenOfBoxLine(int lineNo, uint32_t colour) {
  if (lineNo == 4) return Qt::NoPen;
  QPen pen(Stored(colour), lineNo == 2 ? 2 : 1);
  if (lineNo == 3) pen.setStyle(Qt::DotLine);
  return pen;
}

// Labels entered in `bound` are the ones UnderlineBound underlines while the object has a name.
// The list does not own them; the layout they are added to gives them their parent.
QLabel* Label(const char* text, std::vector<QLabel*>* bound = nullptr) {
  auto* l = new TextLabel(text);
  if (bound) bound->push_back(l);
  return l;
}

// The arrow samples: five rows 22 pixels apart, none and the four heads.
class ArrowSampleBox : public QWidget {
 public:
  // The height is five rows of 22 pixels. The model is kept by reference and must outlive the
  // widget.
  ArrowSampleBox(LineDialogModel& m, QWidget* parent) : QWidget(parent), m_(m) { setFixedSize(80, 110); }
  std::function<void()> Changed;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), QColor(192, 192, 192));
    const QColor col = Stored(m_.LineColor);
    for (int row = 0; row < 5; ++row) {
      // The rows are centred at y = 10, 32, 54, 76 and 98, and the row number is also the arrow
      // head kind. A change of the spacing has to be matched in LineDialogModel::ArrowKindAt,
      // which turns a click's y back into a kind.
      const int y = 10 + row * 22;
      int right = width() - 4;
      // Kind 3 has its right end pulled in by the arrow size, and the head is drawn at that end.
      // With size 10 the line stops at 66 instead of 76.
      if (row == 3) right -= m_.ArrowSize;
      p.setPen(col);
      p.drawLine(2, y, right, y);
      if (row > 0) {
        // The head goes on the second of the two points, so the double arrow is the same call with
        // the ends swapped.
        DrawArrowHead(p, QPoint(2, y), QPoint(right, y), m_.ArrowSize, col, row, 1.0);
        if (m_.DoubleArrow) DrawArrowHead(p, QPoint(right, y), QPoint(2, y), m_.ArrowSize, col, row, 1.0);
      }
      // The frame marks the chosen row, from 9 pixels above its line to 9 below, which leaves a
      // gap to the neighbouring rows.
      if (row == m_.ArrowHead) {
        p.setPen(Qt::black);
        p.setBrush(Qt::NoBrush);
        p.drawRect(0, y - 9, width() - 1, 18);
      }
    }
  }
  void mousePressEvent(QMouseEvent* e) override {
    // The click goes straight into the model, and Changed then lets the dialog bring its radio
    // buttons into line. Changed may be unset, hence the check.
    m_.ArrowHead = LineDialogModel::ArrowKindAt(static_cast<int>(e->position().y()));
    if (Changed) Changed();
  }

 private:
  LineDialogModel& m_;
};

// The rectangle or ellipse sample.
class BoxSample : public QWidget {
 public:
  BoxSample(BoxDialogModel& m, QWidget* parent) : QWidget(parent), m_(m) {
    // The size is fixed at construction from the object's kind. An ellipse needs a square for its
    // 60-pixel longest side, while the rectangle sample is 30 pixels high.
    setFixedSize(69, m.Kind() == PlotObjectKind::Circle ? 69 : 45);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), palette().button());
    // LineType counts from 0 and PenOfBoxLine from 1.
    p.setPen(PenOfBoxLine(m_.LineType + 1, m_.LineColor));
    p.setBrush(m_.FillStyle == 0 ? QBrush(Qt::NoBrush) : QBrush(Stored(m_.FillColor), HatchOf(m_.FillStyle)));
    if (m_.Kind() == PlotObjectKind::Circle) {
      const SmallRect& r = m_.Object().theRect;
      // Scales the ellipse so that its longer side is 60 pixels and centres it. An object of 200
      // by 100 gives 60 by 30, drawn at x = 5, y = 20. The lower limit of 1 prevents a division by
      // zero for an object without extent.
      const double w = std::max(1, r.Right - r.Left), h = std::max(1, r.Bottom - r.Top);
      const int ew = w >= h ? 60 : static_cast<int>(std::lround(60 * w / h));
      const int eh = h >= w ? 60 : static_cast<int>(std::lround(60 * h / w));
      p.drawEllipse(5 + (60 - ew) / 2, 5 + (60 - eh) / 2, ew, eh);
    } else {
      // Corner is a percentage of the sample's 59-pixel width. 50 gives 29 in integer arithmetic,
      // so a radius of 14.5.
      const int c = m_.Corner * 59 / 100;
      p.drawRoundedRect(QRect(5, 10, 59, 30), c / 2.0, c / 2.0);
    }
  }

 private:
  BoxDialogModel& m_;
};

}  // namespace

// ---- Colour panel ----

ColourPanel::ColourPanel(QWidget* parent) : QPushButton(parent) {
  setFixedSize(48, 22);
  connect(this, &QPushButton::clicked, this, [this] {
    // Qt keeps one set of custom colours for the whole application, so colours changed in an
    // earlier colour dialog would still be there without this.
    RestoreStandardCustomColours();
    QColorDialog dlg(Stored(colour_), this);
    if (dlg.exec() != QDialog::Accepted) return;
    // The panel takes the colour before the signal goes out, so a receiver that redraws from the
    // panel sees the new one. A cancelled dialog changes nothing and sends nothing.
    SetColour(ToStored(dlg.currentColor()));
    emit colourChosen(colour_);
  });
}

void ColourPanel::RestoreStandardCustomColours() {
  const std::array<uint32_t, 16> custom = CustomColourValues();
  for (int i = 0; i < 16; ++i) QColorDialog::setCustomColor(i, Stored(custom[static_cast<size_t>(i)]));
}

// Sets and shows the colour without emitting colourChosen, so ShowModel can call it without
// setting off the handlers that write to the model.
void ColourPanel::SetColour(uint32_t stored) {
  colour_ = stored;
  setStyleSheet(QString("background-color: %1; border: 1px solid black;").arg(Stored(stored).name()));
}

// ---- Shared parts ----

ObjectDlgBase::ObjectDlgBase(ObjectDialogBase& m, QWidget* parent) : TDlgForm(parent), base_(m) {}

// Adds the parts the object dialogs have in common below their own fields. `layout` must be a box
// layout, because the cast result is used unchecked. The constructors connect OKBtn and DeleteBtn
// after this call, since the buttons are created here and what they do depends on the dialog.
void ObjectDlgBase::AddSharedParts(QLayout* layout) {
  auto* flags = new QHBoxLayout;
  LockedB = new QCheckBox("Locked");
  HideB = new QCheckBox("Hide");
  flags->addWidget(LockedB);
  flags->addWidget(HideB);
  flags->addStretch(1);
  auto* v = qobject_cast<QBoxLayout*>(layout);
  v->addLayout(flags);
  TimeGroup = new QGroupBox("Time Sequence Display");
  auto* tl = new QHBoxLayout(TimeGroup);
  tl->addWidget(new TextLabel("Display if frame #"));
  EqualBox = new QComboBox;
  // The order matters: ShowShared and TakeShared read index 0 as "exactly this frame" and index 1
  // as "this frame or later".
  EqualBox->addItems({" =", ">="});
  FrameSpin = new QSpinBox;
  FrameSpin->setRange(0, 100000);
  tl->addWidget(EqualBox);
  tl->addWidget(FrameSpin);
  tl->addStretch(1);
  v->addWidget(TimeGroup);
  NameGroup = new QGroupBox("Name");
  auto* nl = new QHBoxLayout(NameGroup);
  NameEdit = new QLineEdit;
  NameEdit->setObjectName("NameEdit");
  NameEdit->setMaxLength(20);
  nl->addWidget(NameEdit);
  v->addWidget(NameGroup);
  connect(NameEdit, &QLineEdit::textChanged, this, [this] { UnderlineBound(); });

  auto* row = new QHBoxLayout;
  OKBtn = new QPushButton("OK");
  CancelBtn = new QPushButton("Cancel");
  DeleteBtn = new QPushButton("Delete");
  auto* help = new QPushButton("Help");
  row->addWidget(DeleteBtn);
  row->addStretch(1);
  row->addWidget(OKBtn);
  row->addWidget(CancelBtn);
  row->addWidget(help);
  OKBtn->setDefault(true);
  v->addLayout(row);
  // Goes through the override below, so that the model is cancelled too.
  connect(CancelBtn, &QPushButton::clicked, this, &ObjectDlgBase::reject);
  connect(help, &QPushButton::clicked, this, [this] { emit helpRequested(HelpContext); });
}

// Copies the shared values from the model and hides the parts that do not apply to this object.
// Hidden widgets are still filled, because TakeShared reads them back whether they are shown or
// not.
void ObjectDlgBase::ShowShared() {
  LockedB->setChecked(base_.Locked);
  HideB->setChecked(base_.Hide);
  HideB->setVisible(base_.HideShown());
  TimeGroup->setVisible(base_.TimeShown());
  EqualBox->setCurrentIndex(base_.Frame.Equal ? 0 : 1);
  FrameSpin->setValue(base_.Frame.Frame);
  NameGroup->setVisible(base_.NameShown());
  NameEdit->setText(QString::fromStdString(base_.Name));
  UnderlineBound();
}

void ObjectDlgBase::TakeShared() {
  base_.Locked = LockedB->isChecked();
  base_.Hide = HideB->isChecked();
  // Index 0, " =", becomes Equal = true; this mirrors ShowShared.
  base_.Frame = {FrameSpin->value(), EqualBox->currentIndex() == 0};
  base_.Name = NameEdit->text().toStdString();
}

// Underlines the registered labels while a name is shown and filled in; a name of blanks counts as
// empty. It runs on each change of the name, so the underline follows the typing.
void ObjectDlgBase::UnderlineBound() {
  const bool on = base_.NameShown() && !NameEdit->text().trimmed().isEmpty();
  for (QLabel* l : boundLabels_) {
    QFont f = l->font();
    f.setUnderline(on);
    l->setFont(f);
  }
}

// Answers a refused OK with a sound, then puts the focus in the field and selects its text so that
// typing replaces it. With a null field there is just the sound.
void ObjectDlgBase::Refused(QWidget* field) {
  PlaySound(FormatInfo().Sounds[0]);
  if (field == nullptr) return;
  field->setFocus();
  if (auto* e = qobject_cast<QLineEdit*>(field)) e->selectAll();
}

// Cancel, Escape and closing the window all arrive here, and the model is told before the dialog
// ends. OK and Delete leave through accept and so do not cancel the model.
void ObjectDlgBase::reject() {
  base_.Cancel();
  TDlgForm::reject();
}

// ---- Line ----

TLineDlg::TLineDlg(LineDialogModel& m, QWidget* parent) : ObjectDlgBase(m, parent), model_(m) {
  setObjectName("LineDlg");
  HelpContext = 69;
  // A name or a Hide option belongs to diagram objects, so either of them selects the diagram
  // wording.
  setWindowTitle(m.NameShown() || m.HideShown() ? "Diagram Line Characteristics" : "Plot Line Characteristics");
  auto* top = new QVBoxLayout(this);
  auto* upper = new QHBoxLayout;
  auto* arrows = new QGroupBox("Arrow");
  auto* al = new QGridLayout(arrows);
  auto* samples = new ArrowSampleBox(m, arrows);
  ArrowSamples = samples;
  ArrowSamples->setObjectName("ArrowSamples");
  al->addWidget(ArrowSamples, 0, 0, 5, 1);
  const char* names[5] = {"None", "Filled", "Open", "Simple", "Stick"};
  for (int i = 0; i < 5; ++i) {
    HeadRB[i] = new QRadioButton(names[i]);
    al->addWidget(HeadRB[i], i, 1);
    // `clicked` answers the user alone. With `toggled`, the setChecked call in ShowModel would
    // come back into this handler.
    connect(HeadRB[i], &QRadioButton::clicked, this, [this, i] {
      model_.ArrowHead = i;
      ShowModel();
    });
  }
  samples->Changed = [this] { ShowModel(); };
  DoubleArrowCB = new QCheckBox("Double arrow");
  SizeBar = new QSlider(Qt::Horizontal);
  SizeBar->setRange(1, 10);
  al->addWidget(DoubleArrowCB, 5, 0, 1, 2);
  al->addWidget(new TextLabel("Size"), 6, 0);
  al->addWidget(SizeBar, 6, 1);
  upper->addWidget(arrows);

  auto* right = new QVBoxLayout;
  auto* line = new QGroupBox("Line");
  auto* ll = new QGridLayout(line);
  LineBox = new QComboBox;
  LineBox->setObjectName("LineBox");
  // The positions in this list are the LineType values the model stores, so the order must stay as
  // it is.
  FillLineList(LineBox, {1, 3, 2, 4, 5, 6, 7, 8},
               {"Normal", "Thick", "Dotted", "Dashed", "ThickDotted", "ThickDashed", "DashDot", "ThickDashDot"});
  ColorPanel = new ColourPanel;
  ll->addWidget(Label("Type", &boundLabels_), 0, 0);
  ll->addWidget(LineBox, 0, 1);
  ll->addWidget(Label("Color", &boundLabels_), 1, 0);
  ll->addWidget(ColorPanel, 1, 1);
  right->addWidget(line);
  auto* pts = new QGroupBox("Points (pixels)");
  auto* pl = new QGridLayout(pts);
  X1E = new QLineEdit;
  Y1E = new QLineEdit;
  X2E = new QLineEdit;
  Y2E = new QLineEdit;
  const char* pn[4] = {"X1", "Y1", "X2", "Y2"};
  QLineEdit* pe[4] = {X1E, Y1E, X2E, Y2E};
  for (int i = 0; i < 4; ++i) {
    pe[i]->setObjectName(QString(pn[i]) + "E");
    pe[i]->setMaxLength(6);
    // Two label and field pairs to a row: X1 and Y1 in row 0, X2 and Y2 in row 1, with labels in
    // columns 0 and 2 and fields in columns 1 and 3.
    pl->addWidget(Label(pn[i], &boundLabels_), i / 2, (i % 2) * 2);
    pl->addWidget(pe[i], i / 2, (i % 2) * 2 + 1);
  }
  right->addWidget(pts);
  upper->addLayout(right);
  top->addLayout(upper);
  AddSharedParts(top);

  // This handler and the next two write to the model at once because the arrow samples are painted
  // from it. The line type and the points are not part of the samples and wait for Take.
  connect(DoubleArrowCB, &QCheckBox::toggled, this, [this](bool on) {
    model_.DoubleArrow = on;
    ArrowSamples->update();
  });
  connect(SizeBar, &QSlider::valueChanged, this, [this](int v) {
    model_.ArrowSize = v;
    ArrowSamples->update();
  });
  connect(ColorPanel, &ColourPanel::colourChosen, this, [this](uint32_t c) {
    model_.LineColor = c;
    ArrowSamples->update();
  });
  connect(OKBtn, &QPushButton::clicked, this, &TLineDlg::OkClicked);
  // Delete ends in accept, so the caller sees the same result as for OK and knows that the plot
  // has changed.
  connect(DeleteBtn, &QPushButton::clicked, this, [this] {
    model_.Delete();
    accept();
  });
  // Comes last because it fills widgets of both the constructor and AddSharedParts.
  ShowModel();
}

void TLineDlg::ShowModel() {
  const LineDialogModel& m = model_;
  // The clamp protects the five-entry array from a head kind outside 0 to 4.
  HeadRB[std::clamp(m.ArrowHead, 0, 4)]->setChecked(true);
  DoubleArrowCB->setChecked(m.DoubleArrow);
  SizeBar->setValue(m.ArrowSize);
  LineBox->setCurrentIndex(m.LineType);
  ColorPanel->SetColour(m.LineColor);
  X1E->setText(QString::fromStdString(m.X1));
  Y1E->setText(QString::fromStdString(m.Y1));
  X2E->setText(QString::fromStdString(m.X2));
  Y2E->setText(QString::fromStdString(m.Y2));
  for (QLineEdit* e : {X1E, Y1E, X2E, Y2E}) e->setEnabled(m.PointsEnabled());
  ShowShared();
  ArrowSamples->update();
}

// Collects what no handler has written yet. Arrow head, double arrow, arrow size and line colour
// are already in the model.
void TLineDlg::Take() {
  model_.LineType = LineBox->currentIndex();
  model_.X1 = X1E->text().toStdString();
  model_.Y1 = Y1E->text().toStdString();
  model_.X2 = X2E->text().toStdString();
  model_.Y2 = Y2E->text().toStdString();
  TakeShared();
}

void TLineDlg::OkClicked() {
  Take();
  const ObjectOkResult r = model_.Ok();
  if (!r.Stored) {
    // The name field is the fallback for a refusal that concerns none of the four points.
    Refused(r.Field == ObjectField::X1   ? X1E
            : r.Field == ObjectField::Y1 ? Y1E
            : r.Field == ObjectField::X2 ? X2E
            : r.Field == ObjectField::Y2 ? Y2E
                                         : NameEdit);
    return;
  }
  accept();
}

// ---- Box ----

TBoxDlg::TBoxDlg(BoxDialogModel& m, QWidget* parent) : ObjectDlgBase(m, parent), model_(m) {
  setObjectName("BoxDlg");
  HelpContext = m.Kind() == PlotObjectKind::Circle ? 239 : 238;
  setWindowTitle(m.NameShown() || m.HideShown() ? "Diagram Object Characteristics" : "Plot Object Characteristics");
  auto* top = new QVBoxLayout(this);
  auto* upper = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  LineGroup = new QGroupBox("Line");
  auto* ll = new QGridLayout(LineGroup);
  LineBox = new QComboBox;
  LineBox->setObjectName("LineBox");
  // Boxes have four line types. Sample 0 leaves the icon blank for "None", which PenOfBoxLine
  // turns into no pen.
  FillLineList(LineBox, {1, 3, 2, 0}, {"Normal", "Thick", "Dotted", "None"});
  LineColorPanel = new ColourPanel;
  ll->addWidget(Label("Type", &boundLabels_), 0, 0);
  ll->addWidget(LineBox, 0, 1);
  ll->addWidget(Label("Color", &boundLabels_), 1, 0);
  ll->addWidget(LineColorPanel, 1, 1);
  left->addWidget(LineGroup);
  FillGroup = new QGroupBox("Fill");
  auto* fl = new QGridLayout(FillGroup);
  FillBox = new QComboBox;
  FillBox->setObjectName("FillBox");
  FillColorPanel = new ColourPanel;
  fl->addWidget(Label("Type", &boundLabels_), 0, 0);
  fl->addWidget(FillBox, 0, 1);
  fl->addWidget(Label("Color", &boundLabels_), 1, 0);
  fl->addWidget(FillColorPanel, 1, 1);
  left->addWidget(FillGroup);
  TransparentCB = new QCheckBox("Transparent");
  left->addWidget(TransparentCB);
  upper->addLayout(left);

  auto* right = new QVBoxLayout;
  auto* sample = new BoxSample(m, this);
  Sample = sample;
  right->addWidget(Sample, 0, Qt::AlignHCenter);
  CornerBar = new QSlider(Qt::Horizontal);
  CornerBar->setRange(0, 100);
  right->addWidget(CornerBar);
  LocationGroup = new QGroupBox("Location and size (pixels)");
  auto* gl = new QGridLayout(LocationGroup);
  LeftE = new QLineEdit;
  TopE = new QLineEdit;
  WidthE = new QLineEdit;
  HeightE = new QLineEdit;
  const char* names[4] = {"Left", "Top", "Width", "Height"};
  QLineEdit* edits[4] = {LeftE, TopE, WidthE, HeightE};
  for (int i = 0; i < 4; ++i) {
    edits[i]->setObjectName(QString(names[i]) + "E");
    gl->addWidget(Label(names[i], &boundLabels_), i / 2, (i % 2) * 2);
    gl->addWidget(edits[i], i / 2, (i % 2) * 2 + 1);
  }
  FixAspectCB = new QCheckBox("Fix aspect ratio");
  gl->addWidget(FixAspectCB, 2, 0, 1, 4);
  AutoSizeCB = new QCheckBox("Set width to fill window");
  gl->addWidget(AutoSizeCB, 3, 0, 1, 4);
  right->addWidget(LocationGroup);
  AngleGroup = new QGroupBox("Angle (deg)");
  auto* angl = new QHBoxLayout(AngleGroup);
  AngleE = new QLineEdit;
  AngleE->setObjectName("AngleE");
  angl->addWidget(AngleE);
  FlipHCB = new QCheckBox("Flip Horizontal");
  FlipVCB = new QCheckBox("Flip Vertical");
  angl->addWidget(FlipHCB);
  angl->addWidget(FlipVCB);
  right->addWidget(AngleGroup);
  upper->addLayout(right);
  top->addLayout(upper);
  AddSharedParts(top);

  // The filter catches the moment a size field gets the focus, before anything is typed; see
  // eventFilter.
  WidthE->installEventFilter(this);
  HeightE->installEventFilter(this);
  // The model works out the height that goes with the typed width, and the other field shows it.
  // `textEdited` reports typing alone, so the setText below does not start the height's handler
  // and the two fields cannot chase each other.
  connect(WidthE, &QLineEdit::textEdited, this, [this](const QString& t) {
    model_.Width = t.toStdString();
    model_.WidthChanged();
    filling_ = true;
    HeightE->setText(QString::fromStdString(model_.Height));
    filling_ = false;
    Sample->update();
  });
  connect(HeightE, &QLineEdit::textEdited, this, [this](const QString& t) {
    model_.Height = t.toStdString();
    model_.HeightChanged();
    filling_ = true;
    WidthE->setText(QString::fromStdString(model_.Width));
    filling_ = false;
    Sample->update();
  });
  connect(FixAspectCB, &QCheckBox::toggled, this, [this](bool on) { model_.FixAspect = on; });
  connect(LineBox, &QComboBox::activated, this, [this](int i) {
    model_.LineType = i;
    Sample->update();
  });
  connect(FillBox, &QComboBox::activated, this, [this](int i) {
    model_.ChooseFillStyle(i);
    ShowModel();
  });
  connect(LineColorPanel, &ColourPanel::colourChosen, this, [this](uint32_t c) {
    model_.LineColor = c;
    Sample->update();
  });
  connect(FillColorPanel, &ColourPanel::colourChosen, this, [this](uint32_t c) {
    model_.ChooseFillColor(c);
    ShowModel();
  });
  connect(CornerBar, &QSlider::valueChanged, this, [this](int v) {
    model_.Corner = v;
    Sample->update();
  });
  connect(AutoSizeCB, &QCheckBox::toggled, this, [this](bool on) {
    model_.AutoSizeRTF = on;
    // setText does not count as typing, so the height is not recalculated. Without a parent there
    // is no window to fill, and the width stays as it was.
    if (on && parentWidget() != nullptr) WidthE->setText(QString::number(parentWidget()->width()));
  });
  connect(OKBtn, &QPushButton::clicked, this, &TBoxDlg::OkClicked);
  connect(DeleteBtn, &QPushButton::clicked, this, [this] {
    model_.Delete();
    accept();
  });
  ShowModel();
}

// Hands the model both sizes as they stand when editing begins, so that it has a pair to relate
// later changes to. The event is passed on, because the field still has to handle its own focus.
bool TBoxDlg::eventFilter(QObject* o, QEvent* e) {
  if ((o == WidthE || o == HeightE) && e->type() == QEvent::FocusIn) {
    model_.Width = WidthE->text().toStdString();
    model_.Height = HeightE->text().toStdString();
    model_.SizeEntered();
  }
  return ObjectDlgBase::eventFilter(o, e);
}

void TBoxDlg::ShowModel() {
  const BoxDialogModel& m = model_;
  filling_ = true;
  const bool style = m.StyleShown();
  LineGroup->setVisible(style);
  FillGroup->setVisible(style);
  LineBox->setCurrentIndex(m.LineType);
  LineColorPanel->SetColour(m.LineColor);
  // The list is rebuilt first, as its icons show the fill colour; the index is set on the finished
  // list.
  FillFillList(FillBox, m.FillColor);
  FillBox->setCurrentIndex(m.FillStyle);
  FillColorPanel->SetColour(m.FillColor);
  TransparentCB->setChecked(m.Transparent);
  // Rounded corners apply to rectangles alone, so the slider is hidden for the other kinds.
  const bool rect = m.Kind() == PlotObjectKind::Box;
  CornerBar->setVisible(rect);
  CornerBar->setValue(m.Corner);
  Sample->setVisible(style);
  LeftE->setText(QString::fromStdString(m.Left));
  TopE->setText(QString::fromStdString(m.Top));
  WidthE->setText(QString::fromStdString(m.Width));
  HeightE->setText(QString::fromStdString(m.Height));
  LocationGroup->setEnabled(m.LocationEnabled());
  FixAspectCB->setChecked(m.FixAspect);
  AutoSizeCB->setVisible(m.Kind() == PlotObjectKind::RichText && m.Owner().RichTextApplies());
  AutoSizeCB->setChecked(m.AutoSizeRTF);
  // The group holds both the angle and the flips, so it appears when either applies, and its
  // contents are then shown one by one.
  AngleGroup->setVisible(m.AngleShown() || m.FlipsShown());
  AngleE->setVisible(m.AngleShown());
  AngleE->setEnabled(m.LocationEnabled());
  AngleE->setText(QString::fromStdString(m.Angle));
  FlipHCB->setVisible(m.FlipsShown());
  FlipVCB->setVisible(m.FlipsShown());
  FlipHCB->setChecked(m.FlipHoriz);
  FlipVCB->setChecked(m.FlipVert);
  ShowShared();
  Sample->update();
  filling_ = false;
}

// Reads the widgets whose values have no handler, and a few that do. Fill style, both colours and
// the fixed aspect ratio are not read, because their handlers have already stored them.
void TBoxDlg::Take() {
  BoxDialogModel& m = model_;
  m.LineType = LineBox->currentIndex();
  m.Transparent = TransparentCB->isChecked();
  m.Corner = CornerBar->value();
  m.Left = LeftE->text().toStdString();
  m.Top = TopE->text().toStdString();
  m.Width = WidthE->text().toStdString();
  m.Height = HeightE->text().toStdString();
  m.Angle = AngleE->text().toStdString();
  m.FlipHoriz = FlipHCB->isChecked();
  m.FlipVert = FlipVCB->isChecked();
  m.AutoSizeRTF = AutoSizeCB->isChecked();
  TakeShared();
}

void TBoxDlg::OkClicked() {
  Take();
  const ObjectOkResult r = model_.Ok();
  if (!r.Stored) {
    Refused(r.Field == ObjectField::Left    ? LeftE
            : r.Field == ObjectField::Top   ? TopE
            : r.Field == ObjectField::Width ? WidthE
            : r.Field == ObjectField::Height ? HeightE
            : r.Field == ObjectField::Angle  ? AngleE
                                             : NameEdit);
    return;
  }
  accept();
}

// ---- Polyline ----

TPolylineDlg::TPolylineDlg(PolylineDialogModel& m, QWidget* parent) : ObjectDlgBase(m, parent), model_(m) {
  setObjectName("PolylineDlg");
  HelpContext = 69;
  const bool diagram = m.NameShown() || m.HideShown();
  setWindowTitle(!diagram                ? QString("Polyline Properties")
                 : m.Polygon()          ? QString("Diagram Polygon Characteristics")
                                        : QString("Diagram Polyline Characteristics"));
  auto* top = new QVBoxLayout(this);
  auto* upper = new QHBoxLayout;
  auto* line = new QGroupBox("Line");
  auto* ll = new QGridLayout(line);
  LineColorPanel = new ColourPanel;
  LineBox = new QComboBox;
  LineBox->setObjectName("LineBox");
  FillLineList(LineBox, {1, 3, 2, 4, 5, 6, 7, 8},
               {"Normal", "Thick", "Dotted", "Dashed", "ThickDotted", "ThickDashed", "DashDot", "ThickDashDot"});
  SmoothCB = new QCheckBox("Smooth");
  ll->addWidget(Label("Color", &boundLabels_), 0, 0);
  ll->addWidget(LineColorPanel, 0, 1);
  ll->addWidget(Label("Type", &boundLabels_), 1, 0);
  ll->addWidget(LineBox, 1, 1);
  ll->addWidget(SmoothCB, 2, 0, 1, 2);
  upper->addWidget(line);
  FillGroup = new QGroupBox("Fill");
  auto* fl = new QGridLayout(FillGroup);
  FillColorPanel = new ColourPanel;
  FillBox = new QComboBox;
  FillBox->setObjectName("FillBox");
  TransparentCB = new QCheckBox("Transparent");
  fl->addWidget(Label("Color", &boundLabels_), 0, 0);
  fl->addWidget(FillColorPanel, 0, 1);
  fl->addWidget(Label("Type", &boundLabels_), 1, 0);
  fl->addWidget(FillBox, 1, 1);
  fl->addWidget(TransparentCB, 2, 0, 1, 2);
  upper->addWidget(FillGroup);
  top->addLayout(upper);
  LocationGroup = new QGroupBox("Location (pixels)");
  auto* gl = new QHBoxLayout(LocationGroup);
  LeftE = new QLineEdit;
  LeftE->setObjectName("LeftE");
  TopE = new QLineEdit;
  TopE->setObjectName("TopE");
  gl->addWidget(Label("Left", &boundLabels_));
  gl->addWidget(LeftE);
  gl->addWidget(Label("Top", &boundLabels_));
  gl->addWidget(TopE);
  top->addWidget(LocationGroup);
  AddSharedParts(top);

  connect(FillColorPanel, &ColourPanel::colourChosen, this, [this](uint32_t c) {
    // Take saves the user's unfinished edits to the model first; otherwise ShowModel would
    // overwrite them with the old values.
    Take();
    model_.ChooseFillColor(c);
    ShowModel();
  });
  connect(LineColorPanel, &ColourPanel::colourChosen, this, [this](uint32_t c) { model_.LineColor = c; });
  connect(OKBtn, &QPushButton::clicked, this, &TPolylineDlg::OkClicked);
  connect(DeleteBtn, &QPushButton::clicked, this, [this] {
    model_.Delete();
    accept();
  });
  ShowModel();
}

void TPolylineDlg::ShowModel() {
  const PolylineDialogModel& m = model_;
  LineColorPanel->SetColour(m.LineColor);
  LineBox->setCurrentIndex(m.LineType);
  // A polygon is closed and can be filled, while smoothing is offered for open polylines, so one
  // of the two parts is shown and the other hidden.
  SmoothCB->setVisible(!m.Polygon());
  SmoothCB->setChecked(m.Smooth);
  FillGroup->setVisible(m.Polygon());
  FillFillList(FillBox, m.FillColor);
  FillBox->setCurrentIndex(m.FillStyle);
  FillColorPanel->SetColour(m.FillColor);
  TransparentCB->setChecked(m.Transparent);
  LocationGroup->setVisible(m.LocationShown());
  LeftE->setText(QString::fromStdString(m.Left));
  TopE->setText(QString::fromStdString(m.Top));
  ShowShared();
}

// Unlike the box dialog, this one has no handler on the fill list, so the fill style is read here.
// The two colours are already in the model.
void TPolylineDlg::Take() {
  PolylineDialogModel& m = model_;
  m.LineType = LineBox->currentIndex();
  m.Smooth = SmoothCB->isChecked();
  m.FillStyle = FillBox->currentIndex();
  m.Transparent = TransparentCB->isChecked();
  m.Left = LeftE->text().toStdString();
  m.Top = TopE->text().toStdString();
  TakeShared();
}

void TPolylineDlg::OkClicked() {
  Take();
  const ObjectOkResult r = model_.Ok();
  if (!r.Stored) {
    Refused(r.Field == ObjectField::Left ? LeftE : r.Field == ObjectField::Top ? TopE : NameEdit);
    return;
  }
  accept();
}

// ---- Opening ----

ScreenSize ScreenOf(const QWidget* w) {
  QScreen* s = w != nullptr ? w->screen() : QGuiApplication::primaryScreen();
  if (s == nullptr) return {};
  return {s->geometry().width(), s->geometry().height()};
}

// Returns true when the dialog was accepted, by OK or by Delete. An index out of range, a kind
// without a dialog here, a model that does not activate and Cancel all give false.
bool RunObjectDialog(QWidget* parent, PlotTab& tab, int objectIndex) {
  if (objectIndex < 0 || objectIndex >= static_cast<int>(tab.Objects.size())) return false;
  // The owner must outlive the model and the model the dialog, since the dialogs keep references.
  // Declaring them in this order makes them go in the reverse one.
  PlotObjectOwner owner(tab, ScreenOf(parent));
  const auto kind = static_cast<PlotObjectKind>(tab.Objects[static_cast<size_t>(objectIndex)].ObjectType);
  switch (kind) {
    case PlotObjectKind::Line: {
      LineDialogModel m(owner);
      // Prefer tells the model which object is meant, so it has to be set before Activate.
      m.Prefer = objectIndex;
      if (!m.Activate()) return false;
      TLineDlg d(m, parent);
      return d.exec() == QDialog::Accepted;
    }
    // These three kinds share a dialog; ShowModel hides the parts that do not apply to the kind at
    // hand.
    case PlotObjectKind::Box:
    case PlotObjectKind::Circle:
    case PlotObjectKind::Meta: {
      BoxDialogModel m(owner);
      m.Prefer = objectIndex;
      if (!m.Activate()) return false;
      TBoxDlg d(m, parent);
      return d.exec() == QDialog::Accepted;
    }
    case PlotObjectKind::PolyLine: {
      PolylineDialogModel m(owner);
      m.Prefer = objectIndex;
      if (!m.Activate()) return false;
      TPolylineDlg d(m, parent);
      return d.exec() == QDialog::Accepted;
    }
    default: return false;
  }
}

}  // namespace zor
