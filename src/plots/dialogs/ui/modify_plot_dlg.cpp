/*
 * Builds and runs three modal forms for a plot: its look and layout, the table columns that feed
 * it automatically, and its error bars. Each form sits on a model object that holds the values and
 * makes the decisions; Show copies the model into the widgets and Take copies the widgets back. An
 * edit that needs the model's answer goes Take, model call, Show, so text typed elsewhere in the
 * form survives the refresh. Setting widgets from code also emits signals, so filling_ is raised
 * during Show and the handlers of such signals test it. The main form's model opens the other two
 * forms through callbacks, and OK closes a form when its model accepts the values.
 */
#include "plots/dialogs/ui/modify_plot_dlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/child_windows.h"
#include "core/ui/fonts.h"
#include "core/ui/plain_text.h"
#include "core/window_slots.h"
#include "tables/table_model.h"
#include "plots/dialogs/ui/plot_dialog_host.h"
#include "plots/dialogs/ui/plot_setup_dlg.h"
#include "plots/ui/plot_form.h"

namespace zor {
namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

constexpr int kFilledArrow = 1;  // the filled arrow head of the plots' arrows

// Client area of the Modify Plot dialog at 96 pixels per inch.
constexpr int kModifyPlotWidth = 471, kModifyPlotHeight = 551;

// The delegate is a child of the box because setItemDelegate does not take ownership; the parent
// link is what frees it. Items carry no text, so an item's row number is its whole identity.
QComboBox* LookList(PlotLookDelegate::Kind kind, int entries, QWidget* parent) {
  auto* box = new QComboBox(parent);
  box->setItemDelegate(new PlotLookDelegate(kind, box));
  // The entries are their samples alone ("None" is drawn by its sample).
  for (int i = 0; i < entries; ++i) box->addItem(QString());
  return box;
}

// The closed list shows the chosen sample as its icon.
void ShowLookIcon(QComboBox* box, PlotLookDelegate::Kind kind) {
  // The delegate paints the rows of the open list, while a closed combo box draws the current
  // item's icon and text. With empty texts the box would look blank without this icon, so call
  // this after each change of the index.
  QPixmap pm(48, 12);
  pm.fill(Qt::white);
  QPainter p(&pm);
  const int n = box->currentIndex();
  if (kind == PlotLookDelegate::Colour) {
    p.fillRect(pm.rect(), ColorByIndex(n));
  } else if (kind == PlotLookDelegate::Line) {
    DrawLineStyleSample(p, n, pm.rect(), true, false);
  } else {
    // Other kinds borrow the delegate's own paint routine for row n, so the closed box and the
    // open list show the same sample. Only the rectangle of the option is filled in.
    PlotLookDelegate d(kind, nullptr);
    QStyleOptionViewItem opt;
    opt.rect = pm.rect();
    d.paint(&p, opt, box->model()->index(n, 0));
  }
  // Painting has to end before the pixmap is copied into an icon, since a pixmap should not be
  // copied while a painter is active on it.
  p.end();
  box->setIconSize(pm.size());
  // Clearing the icons of the other rows removes the one left by the previous choice.
  for (int i = 0; i < box->count(); ++i) box->setItemIcon(i, i == n ? QIcon(pm) : QIcon());
}

// Limits the index to the entries of the box, which must have at least one. In a list of 17
// entries, 20 selects entry 16 and -1 selects entry 0.
void SetIndex(QComboBox* box, int i) { box->setCurrentIndex(std::clamp(i, 0, box->count() - 1)); }

// A current row outside the list, such as -1, leaves the new list without a current row, and
// reading it back then gives -1.
void FillList(QListWidget* l, const std::vector<std::string>& items, int current) {
  l->clear();
  for (const std::string& s : items) l->addItem(Q(s));
  if (current >= 0 && current < l->count()) l->setCurrentRow(current);
}

// Unlike a list widget, a combo box makes its first added item current by itself. An out-of-range
// current therefore leaves entry 0 chosen, or -1 if there are no items.
void FillCombo(QComboBox* b, const std::vector<std::string>& items, int current) {
  b->clear();
  for (const std::string& s : items) b->addItem(Q(s));
  if (current >= 0 && current < b->count()) b->setCurrentIndex(current);
}

// Accepts null, which FieldWidget returns when no field was refused. Selecting the whole text lets
// the next keystroke replace the refused entry.
void Focus(QWidget* w) {
  if (w == nullptr) return;
  w->setFocus();
  if (auto* e = qobject_cast<QLineEdit*>(w)) e->selectAll();
}

}  // namespace

// ---- The curve list ----------------------------------------------------------------

void CurveListBox::mousePressEvent(QMouseEvent* e) {
  // The right button is kept from the base class, so it drags a curve to a new place while the
  // other buttons select as usual.
  if (e->button() != Qt::RightButton) {
    QListWidget::mousePressEvent(e);
    return;
  }
  rightDown_ = true;
  dragging_ = false;
  downAt_ = e->pos();
  // A press below the last item gives row -1, which starts no drop. The row number is kept and not
  // the item pointer, because RightPressed leads to Show, which deletes and recreates the items
  // while the button is still down.
  dragRow_ = row(itemAt(e->pos()));
  if (dragRow_ >= 0 && RightPressed) RightPressed(dragRow_);
}

void CurveListBox::mouseMoveEvent(QMouseEvent* e) {
  if (!rightDown_) {
    QListWidget::mouseMoveEvent(e);
    return;
  }
  // Small jitters during a click must not reorder curves. The distance is the sum of both axes: 3
  // pixels right and 2 down make 5 and do not count, 3 and 3 make 6 and do. Once set, the flag
  // holds until release, even if the pointer returns.
  if ((e->pos() - downAt_).manhattanLength() > 5) dragging_ = true;
}

void CurveListBox::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::RightButton) {
    QListWidget::mouseReleaseEvent(e);
    return;
  }
  // The verdict is saved before the flags are cleared, so the early returns below leave no
  // half-finished drag behind.
  const bool drop = rightDown_ && dragging_;
  rightDown_ = dragging_ = false;
  if (!drop || dragRow_ < 0) return;
  int to = row(itemAt(e->pos()));
  // A release off the items still counts: above the list means the first row, elsewhere the last.
  // With 4 rows, y = -3 gives row 0 and the blank space under the items gives row 3.
  if (to < 0) to = e->pos().y() < 0 ? 0 : count() - 1;
  // Dropping a curve on its own row is ignored, so the model is not asked for a move that changes
  // nothing.
  if (to != dragRow_ && Dropped) Dropped(dragRow_, to);
}

// ---- Modify Plot ---------------------------------------------------------------------

TModifyPlotDlg::TModifyPlotDlg(QWidget* parent) : TDlgForm(parent) {
  // The constructor lays out the widgets, hands the model its callbacks and connects the signals,
  // but puts no plot values in the form. Activate does that, so it has to run before the user sees
  // the dialog.
  setObjectName("ModifyPlot");
  HelpContext = 66;
  setFixedSize(kModifyPlotWidth, kModifyPlotHeight);
  QFont small = font();
  small.setPointSize(8);
  setFont(small);
  auto* top = new QVBoxLayout(this);
  top->setContentsMargins(6, 4, 6, 4);
  top->setSpacing(2);
  auto* titleRow = new QHBoxLayout;
  titleRow->addWidget(new TextLabel("Title:"));
  TitleEdit = new QLineEdit;
  titleRow->addWidget(TitleEdit);
  top->addLayout(titleRow);
  PlotListBox = new CurveListBox;
  // Several curves can be selected at once. ListClicked reads the selection, not Take.
  PlotListBox->setSelectionMode(QAbstractItemView::ExtendedSelection);
  PlotListBox->setFixedHeight(70);
  top->addWidget(PlotListBox);
  auto* buttons = new QHBoxLayout;
  ReorderedLabel = new TextLabel("reordered");
  ReorderedLabel->setStyleSheet("color: red");
  ApplyBtn = new QPushButton("Apply");
  DeleteBtn = new QPushButton("Delete");
  DumpDataBtn = new QPushButton("Get Data");
  buttons->addWidget(ReorderedLabel);
  buttons->addStretch();
  for (QPushButton* b : {ApplyBtn, DeleteBtn, DumpDataBtn}) buttons->addWidget(b);
  top->addLayout(buttons);

  auto* columns = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  // Plot options of ordinary curves.
  PlotOptions = new QGroupBox("Plot Options");
  auto* po = new QGridLayout(PlotOptions);
  po->setContentsMargins(4, 2, 4, 2);
  po->setSpacing(2);
  AutoUpdate = new QCheckBox("Automatic update");
  HotWirePropsB = new QPushButton("Data");
  po->addWidget(AutoUpdate, 0, 0);
  po->addWidget(HotWirePropsB, 0, 1);
  SymbolGroup = new QGroupBox("Symbol");
  auto* sg = new QGridLayout(SymbolGroup);
  sg->setContentsMargins(3, 1, 3, 1);
  sg->setSpacing(2);
  SymbolBox = LookList(PlotLookDelegate::Symbol, kSymbolCount, this);
  SizeTrack = new QSlider(Qt::Horizontal);
  SizeTrack->setRange(4, 18);
  ShowSymbolEdit = new QLineEdit;
  ShowSymbolEdit->setInputMask("009");
  ShowSymbolEdit->setFixedWidth(32);
  SpinUp = new QToolButton;
  SpinUp->setArrowType(Qt::UpArrow);
  SpinDown = new QToolButton;
  SpinDown->setArrowType(Qt::DownArrow);
  sg->addWidget(SymbolBox, 0, 0, 1, 4);
  sg->addWidget(SizeTrack, 1, 0, 1, 4);
  sg->addWidget(new TextLabel("Show every"), 2, 0);
  sg->addWidget(ShowSymbolEdit, 2, 1);
  auto* spins = new QVBoxLayout;
  spins->setSpacing(0);
  spins->addWidget(SpinUp);
  spins->addWidget(SpinDown);
  SpinUp->setFixedSize(14, 9);
  SpinDown->setFixedSize(14, 9);
  sg->addLayout(spins, 2, 2);
  sg->addWidget(new TextLabel("points"), 2, 3);
  po->addWidget(SymbolGroup, 1, 0);
  LineGroup = new QGroupBox("Line");
  auto* lg = new QVBoxLayout(LineGroup);
  lg->setContentsMargins(3, 1, 3, 1);
  LineBox = LookList(PlotLookDelegate::Line, kLineStyleCount, this);
  ColorBox = LookList(PlotLookDelegate::Colour, 17, this);
  lg->addWidget(LineBox);
  lg->addWidget(ColorBox);
  po->addWidget(LineGroup, 1, 1);
  SmoothGroup = new QGroupBox("Smoothing");
  auto* smg = new QVBoxLayout(SmoothGroup);
  smg->setContentsMargins(3, 1, 3, 1);
  smg->setSpacing(1);
  SmoothChkBox = new QCheckBox("Smoothing");
  SplineBox = new QComboBox;
  // The position in this list is the method number passed to the model, so the entries cannot be
  // reordered on their own.
  SplineBox->addItems({"Cubic spline", "Poly fit", "Moving Avg"});
  SmoothPts = new QSlider(Qt::Horizontal);
  SmoothPts->setRange(1, 8);
  smg->addWidget(SmoothChkBox);
  smg->addWidget(SplineBox);
  smg->addWidget(SmoothPts);
  po->addWidget(SmoothGroup, 2, 0);
  auto* axes = new QVBoxLayout;
  ErrorGroup = new QGroupBox("Error bars");
  auto* eg = new QHBoxLayout(ErrorGroup);
  eg->setContentsMargins(3, 1, 3, 1);
  ErrorBarsXCB = new QCheckBox("X-axis");
  ErrorBarsYCB = new QCheckBox("Y-axis");
  eg->addWidget(ErrorBarsXCB);
  eg->addWidget(ErrorBarsYCB);
  axes->addWidget(ErrorGroup);
  // Each pair gets its own group box because Qt makes radio buttons exclusive among siblings of
  // one parent. In a shared parent, choosing Y2 would clear the choice between X1 and X2. The
  // buttons are returned through the pointer references.
  auto radios = [](const char* title, QRadioButton*& a, QRadioButton*& b, const char* an, const char* bn) {
    auto* g = new QGroupBox(title);
    auto* l = new QHBoxLayout(g);
    l->setContentsMargins(3, 1, 3, 1);
    a = new QRadioButton(an);
    b = new QRadioButton(bn);
    l->addWidget(a);
    l->addWidget(b);
    return g;
  };
  XAxisGroup = radios("X-axis", X1RB, X2RB, "X1", "X2");
  YAxisGroup = radios("Y-axis", Y1RB, Y2RB, "Y1", "Y2");
  axes->addWidget(XAxisGroup);
  axes->addWidget(YAxisGroup);
  po->addLayout(axes, 2, 1);
  left->addWidget(PlotOptions);

  // The colour-band options take the place of the plot options.
  BandGroup = new QGroupBox("Colour bands");
  auto* bg = new QGridLayout(BandGroup);
  bg->setContentsMargins(4, 2, 4, 2);
  BandedLegendBox = new QCheckBox("Legend");
  FullSpectrumCB = new QCheckBox("Full spectrum");
  GradientCB = new QCheckBox("Gradient plot");
  BandedUpdateButton = new QPushButton("Update Contours");
  bg->addWidget(BandedLegendBox, 0, 0);
  bg->addWidget(FullSpectrumCB, 0, 1);
  bg->addWidget(GradientCB, 1, 0);
  bg->addWidget(BandedUpdateButton, 1, 1);
  GradientBox = new QGroupBox("Gradient options");
  auto* gg = new QGridLayout(GradientBox);
  gg->setContentsMargins(3, 1, 3, 1);
  DensitySB = new QSlider(Qt::Horizontal);
  // DrawPreviews relies on this upper limit: its arrow spacing is 8 * (kDensityMax + 1 - slider),
  // which would fall to 0 one step above the maximum and keep its loop from ending.
  DensitySB->setRange(1, kDensityMax);
  LengthSB = new QSlider(Qt::Horizontal);
  // The longest arrow, 140, fits the 150 pixel preview with its margins.
  LengthSB->setRange(10, 140);
  ArrowHeadSB = new QSlider(Qt::Horizontal);
  ArrowHeadSB->setRange(2, 5);
  DensityImage = new TextLabel;
  DensityImage->setFixedSize(80, 40);
  LengthImage = new TextLabel;
  LengthImage->setFixedSize(150, 16);
  SuperimposeCB = new QCheckBox("Show contours");
  gg->addWidget(new TextLabel("Arrow Density"), 0, 0);
  gg->addWidget(DensitySB, 1, 0);
  gg->addWidget(DensityImage, 0, 1, 2, 1);
  gg->addWidget(new TextLabel(" Arrow Dimensions"), 2, 0);
  gg->addWidget(LengthSB, 3, 0);
  gg->addWidget(ArrowHeadSB, 3, 1);
  gg->addWidget(LengthImage, 4, 0, 1, 2);
  gg->addWidget(SuperimposeCB, 5, 0);
  bg->addWidget(GradientBox, 2, 0, 1, 2);
  left->addWidget(BandGroup);
  left->addStretch();
  columns->addLayout(left, 3);

  auto* right = new QVBoxLayout;
  auto* border = new QGroupBox("Border");
  auto* bl = new QGridLayout(border);
  bl->setContentsMargins(3, 1, 3, 1);
  bl->setSpacing(2);
  BorderColorBox = LookList(PlotLookDelegate::Colour, 17, this);
  BorderLineBox = new QComboBox;
  // Take reads entry 1 as thick and Show writes it back the same way, so the order of the two
  // entries matters.
  BorderLineBox->addItems({"Normal", "Thick"});
  Width = new QLineEdit;
  Height = new QLineEdit;
  LeftEdit = new QLineEdit;
  TopEdit = new QLineEdit;
  WidthUnits = new QPushButton("in");
  WidthUnits->setFlat(true);
  WidthUnits->setFixedWidth(26);
  HeightUnits = new TextLabel("in");
  LeftUnits = new TextLabel("in");
  TopUnits = new TextLabel("in");
  bl->addWidget(new TextLabel("Color"), 0, 0);
  bl->addWidget(BorderColorBox, 0, 1, 1, 2);
  bl->addWidget(new TextLabel("Line"), 1, 0);
  bl->addWidget(BorderLineBox, 1, 1, 1, 2);
  bl->addWidget(new TextLabel("Width"), 2, 0);
  bl->addWidget(Width, 2, 1);
  bl->addWidget(WidthUnits, 2, 2);
  bl->addWidget(new TextLabel("Height"), 3, 0);
  bl->addWidget(Height, 3, 1);
  bl->addWidget(HeightUnits, 3, 2);
  bl->addWidget(new TextLabel("Left"), 4, 0);
  bl->addWidget(LeftEdit, 4, 1);
  bl->addWidget(LeftUnits, 4, 2);
  bl->addWidget(new TextLabel("Top"), 5, 0);
  bl->addWidget(TopEdit, 5, 1);
  bl->addWidget(TopUnits, 5, 2);
  right->addWidget(border);
  auto* grid = new QGroupBox("Grid lines");
  auto* gl = new QGridLayout(grid);
  gl->setContentsMargins(3, 1, 3, 1);
  // This list has one entry fewer than those for curves and border, so SetIndex stops GridColorNo
  // at 15 where ColorNo can reach 16.
  GridColorBox = LookList(PlotLookDelegate::Colour, 16, this);
  GridLineBox = new QComboBox;
  GridLineBox->addItems({"Normal", "Thick"});
  gl->addWidget(new TextLabel("Color"), 0, 0);
  gl->addWidget(GridColorBox, 0, 1);
  gl->addWidget(new TextLabel("Line"), 1, 0);
  gl->addWidget(GridLineBox, 1, 1);
  right->addWidget(grid);
  auto* ticks = new QGroupBox("Tick Size");
  auto* tl = new QGridLayout(ticks);
  tl->setContentsMargins(3, 1, 3, 1);
  MinorTickSpin = new QSpinBox;
  MajorTickSpin = new QSpinBox;
  // Negative tick sizes are accepted as well as positive ones.
  for (QSpinBox* s : {MinorTickSpin, MajorTickSpin}) s->setRange(-50, 50);
  tl->addWidget(new TextLabel("Minor"), 0, 0);
  tl->addWidget(MinorTickSpin, 0, 1);
  tl->addWidget(new TextLabel("Major"), 1, 0);
  tl->addWidget(MajorTickSpin, 1, 1);
  right->addWidget(ticks);
  XChange = new QCheckBox("Exchange X and Y");
  WhiteBG = new QCheckBox("White background");
  SidebySideCB = new QCheckBox("Side-by-side bar plot");
  right->addWidget(XChange);
  right->addWidget(WhiteBG);
  right->addWidget(SidebySideCB);
  right->addStretch();
  columns->addLayout(right, 2);
  top->addLayout(columns);

  auto* bottom = new QHBoxLayout;
  TimeGroup = new QGroupBox("Time Sequence Display");
  auto* tg = new QHBoxLayout(TimeGroup);
  tg->setContentsMargins(3, 1, 3, 1);
  SpinFrame = new QSpinBox;
  SpinFrame->setRange(0, 100000);
  EqualGreaterCB = new QComboBox;
  // Entry 1 stands for FrameAtLeast in both Show and Take, so the order is fixed.
  EqualGreaterCB->addItems({" =", ">="});
  tg->addWidget(new TextLabel("Display if frame #"));
  tg->addWidget(EqualGreaterCB);
  tg->addWidget(SpinFrame);
  bottom->addWidget(TimeGroup);
  bottom->addStretch();
  OKBtn = new QPushButton("OK");
  CancelBtn = new QPushButton("Cancel");
  bottom->addWidget(OKBtn);
  bottom->addWidget(CancelBtn);
  top->addLayout(bottom);

  // The model's dialogs.
  model_.EditErrorBars = [this](ErrorBarModel& m) {
    // The model calls this in the middle of one of its own operations and waits for the answer.
    // The form edits m through a reference, and the result tells the model whether the user
    // pressed OK and the values were accepted.
    TErrorBarDlg d(m, this);
    return d.exec() == QDialog::Accepted;
  };
  model_.EditDataSource = [this](AutoDataModel& m) {
    TAutoDataDlg d(m, this);
    return d.exec() == QDialog::Accepted;
  };
  model_.UpdateContours = [this] { return OpenContourSetup(this, ContourSetupMode::Update); };

  // The connections come after the ranges are set. A new slider stands at 0, so setRange(4, 18)
  // moves it to 4 and emits valueChanged, which would otherwise reach the handlers of a form still
  // being built.
  connect(PlotListBox, &QListWidget::itemSelectionChanged, this, [this] { ListClicked(); });
  PlotListBox->RightPressed = [this](int row) {
    // Clearing the selection and choosing the row would each report a change. With filling_ raised
    // both are ignored, and the model hears of one finished selection through the call to
    // ListClicked below.
    filling_ = true;
    PlotListBox->clearSelection();
    PlotListBox->setCurrentRow(row);
    filling_ = false;
    ListClicked();
  };
  // Act runs the inner function before it returns; the rows are copied into it all the same, so it
  // does not depend on the signal's arguments.
  PlotListBox->Dropped = [this](int from, int to) { Act([=, this] { model_.MoveItem(from, to); }); };
  connect(ApplyBtn, &QPushButton::clicked, this, [this] { Act([this] { model_.Apply(); }); });
  connect(DeleteBtn, &QPushButton::clicked, this, [this] { Act([this] { model_.Delete(); }); });
  connect(DumpDataBtn, &QPushButton::clicked, this, [this] {
    // Written out instead of using Act, because the outcome decides whether the form closes.
    Take();
    std::vector<std::string> made;
    const auto outcome = model_.GetData(&made);
    // Tested before the outcome, so tables that were made are shown even if the form then stays
    // open.
    if (!made.empty()) {
      // The new Lookup tables show in front, the last one made current.
      ChildWindows().ShowChild(kSlotLookup);
      // The table number is turned into a tab position by subtracting 1, so table 3 is shown by
      // tab 2.
      ChildWindows().SelectTab(kSlotLookup, CurrentTableID(kTableLookup) - 1);
      ChildWindows().BringToFront(kSlotLookup);
    }
    if (outcome == ModifyPlotModel::Outcome::StayOpen) {
      Show();
      ShowRefused();
      RedrawPlot();
      return;
    }
    if (TPlotForm* f = PlotForm()) {
      f->Sync();
      if (outcome == ModifyPlotModel::Outcome::LastTabDeleted) f->HideFromMainWindow();
    }
    // The base class is called directly. This class's own accept would run Take and the model's Ok
    // on top of the finished GetData.
    QDialog::accept();
  });
  // A combo box emits activated for the user's choices but not for setCurrentIndex, so these
  // handlers need no test of filling_. The valueChanged signal of a slider fires for both, which
  // is why the slider handlers test it.
  connect(SymbolBox, &QComboBox::activated, this, [this](int i) { Act([=, this] { model_.SymbolChanged(i); }); });
  // Size, colour and line choices refresh the sample in the form without calling the model. Their
  // values reach it at the next Take, for example through Apply or OK.
  connect(SizeTrack, &QSlider::valueChanged, this, [this] {
    if (!filling_) ShowLookIcon(SymbolBox, PlotLookDelegate::Symbol);
  });
  connect(ColorBox, &QComboBox::activated, this, [this] { ShowLookIcon(ColorBox, PlotLookDelegate::Colour); });
  connect(LineBox, &QComboBox::activated, this, [this] { ShowLookIcon(LineBox, PlotLookDelegate::Line); });
  connect(BorderColorBox, &QComboBox::activated, this,
          [this] { ShowLookIcon(BorderColorBox, PlotLookDelegate::Colour); });
  connect(GridColorBox, &QComboBox::activated, this, [this] { ShowLookIcon(GridColorBox, PlotLookDelegate::Colour); });
  connect(SpinUp, &QToolButton::clicked, this, [this] { Act([this] { model_.ShowEverySpin(1); }); });
  connect(SpinDown, &QToolButton::clicked, this, [this] { Act([this] { model_.ShowEverySpin(-1); }); });
  // Passes the text on by itself, without Take, Show or a redraw, so leaving this field does not
  // refresh the rest of the form.
  connect(ShowSymbolEdit, &QLineEdit::editingFinished, this, [this] {
    if (!filling_) model_.ShowEveryExit(S(ShowSymbolEdit->text()));
  });
  // By the time the model's handler runs, Take has already stored the new state in the model's
  // field. The handler therefore cannot learn the previous state from that field; the argument and
  // the field agree.
  connect(SmoothChkBox, &QCheckBox::clicked, this, [this](bool on) { Act([=, this] { model_.SmoothingClicked(on); }); });
  connect(SplineBox, &QComboBox::activated, this, [this](int i) { Act([=, this] { model_.SplineMethodChanged(i); }); });
  connect(SmoothPts, &QSlider::valueChanged, this, [this](int v) {
    if (!filling_) Act([=, this] { model_.SmoothSliderChanged(v); });
  });
  // The model's call numbers the axes 1 and 2, while its ErrorBars array holds X at 0 and Y at 1.
  connect(ErrorBarsXCB, &QCheckBox::clicked, this, [this](bool on) { Act([=, this] { model_.ErrorBarClicked(1, on); }); });
  connect(ErrorBarsYCB, &QCheckBox::clicked, this, [this](bool on) { Act([=, this] { model_.ErrorBarClicked(2, on); }); });
  connect(AutoUpdate, &QCheckBox::clicked, this, [this](bool on) { Act([=, this] { model_.AutoUpdateClicked(on); }); });
  connect(HotWirePropsB, &QPushButton::clicked, this, [this] { Act([this] { model_.DataClicked(); }); });
  connect(WidthUnits, &QPushButton::clicked, this, [this] {
    // A refused switch skips Show, so the text the user typed stays as it was and the offending
    // field gets the focus. After a successful switch, Show writes the sizes and the unit labels
    // from the model.
    Take();
    if (!model_.SwitchUnits()) {
      ShowRefused();
      return;
    }
    Show();
  });
  // The colour-band and gradient controls are not read by Take. These setters are their one way
  // into the model, and a change that bypassed them would be undone by the next Show.
  connect(BandedLegendBox, &QCheckBox::clicked, this, [this](bool on) { Act([=, this] { model_.SetBandedLegend(on); }); });
  connect(FullSpectrumCB, &QCheckBox::clicked, this, [this](bool on) { Act([=, this] { model_.SetFullSpectrum(on); }); });
  connect(GradientCB, &QCheckBox::clicked, this, [this](bool on) { Act([=, this] { model_.SetGradient(on); }); });
  connect(SuperimposeCB, &QCheckBox::clicked, this, [this](bool on) { Act([=, this] { model_.SetShowContours(on); }); });
  connect(DensitySB, &QSlider::valueChanged, this, [this](int v) {
    if (!filling_) Act([=, this] { model_.SetDensity(v); });
  });
  connect(LengthSB, &QSlider::valueChanged, this, [this](int v) {
    if (!filling_) Act([=, this] { model_.SetLength(v); });
  });
  connect(ArrowHeadSB, &QSlider::valueChanged, this, [this](int v) {
    if (!filling_) Act([=, this] { model_.SetArrowHead(v); });
  });
  connect(BandedUpdateButton, &QPushButton::clicked, this, [this] { Act([this] { model_.RunUpdateContours(); }); });
  connect(OKBtn, &QPushButton::clicked, this, &TModifyPlotDlg::accept);
  connect(CancelBtn, &QPushButton::clicked, this, &TModifyPlotDlg::reject);
}

void TModifyPlotDlg::Activate() {
  // The scale is passed on before Show, so that the fields are filled from a model that already
  // has it. Without a plot form the model keeps the scale it has.
  if (TPlotForm* f = PlotForm()) model_.SetScreenScale(model_.PixelsPerInch, f->FudgeH);
  setWindowTitle(Q(model_.Caption));
  // The title is written here and not in Show, so refreshes during editing leave the title field
  // and its cursor alone.
  TitleEdit->setText(Q(model_.Title));
  Show();
}

// Maps the field the model refused to its edit box. None gives null, which Focus ignores.
QWidget* TModifyPlotDlg::FieldWidget(ModifyPlotModel::Field f) const {
  switch (f) {
    case ModifyPlotModel::Field::Width: return Width;
    case ModifyPlotModel::Field::Height: return Height;
    case ModifyPlotModel::Field::Left: return LeftEdit;
    case ModifyPlotModel::Field::Top: return TopEdit;
    case ModifyPlotModel::Field::None: break;
  }
  return nullptr;
}

// Rewrites the form from the model. The setters below emit signals as they go; without filling_
// they would enter Act again, whose Take would overwrite the model with widgets that are only
// partly updated. The flag is lowered at the very end for that reason.
void TModifyPlotDlg::Show() {
  filling_ = true;
  const ModifyPlotModel& m = model_;
  PlotListBox->clear();
  for (size_t i = 0; i < m.Items.size(); ++i) {
    PlotListBox->addItem(Q(m.Items[i]));
    // Selected may be shorter than Items; rows beyond its end count as unselected.
    PlotListBox->item(static_cast<int>(i))->setSelected(i < m.Selected.size() && m.Selected[i]);
  }
  // NoUpdate moves the current row without touching the selection just restored. The plain call
  // would select this row alone and lose a multiple selection.
  if (m.CurrentRow >= 0 && m.CurrentRow < PlotListBox->count())
    PlotListBox->setCurrentRow(m.CurrentRow, QItemSelectionModel::NoUpdate);
  ReorderedLabel->setVisible(m.Reordered);
  const bool any = m.NSelected > 0;
  OKBtn->setEnabled(true);
  DeleteBtn->setEnabled(any);
  DumpDataBtn->setEnabled(any);
  PlotOptions->setVisible(m.PlotOptionsVisible);
  BandGroup->setVisible(m.IsBanded);
  AutoUpdate->setChecked(m.AutoUpdate);
  AutoUpdate->setEnabled(m.AutoUpdateEnabled);
  HotWirePropsB->setEnabled(m.DataEnabled);
  SetIndex(SymbolBox, m.SymbolNo);
  ShowLookIcon(SymbolBox, PlotLookDelegate::Symbol);
  // The open list shows 6 rows at a time for the bar fills and 10 for the other symbols.
  SymbolBox->setMaxVisibleItems(m.SymbolNo >= kFirstBarFill ? 6 : 10);
  SizeTrack->setValue(m.SymbolSize);
  SizeTrack->setEnabled(m.SymbolSizeEnabled);
  ShowSymbolEdit->setText(Q(m.ShowEveryText));
  SetIndex(LineBox, m.LineNo);
  ShowLookIcon(LineBox, PlotLookDelegate::Line);
  SetIndex(ColorBox, m.ColorNo);
  ShowLookIcon(ColorBox, PlotLookDelegate::Colour);
  SmoothGroup->setVisible(m.SmoothingVisible);
  SmoothChkBox->setChecked(m.Smoothing);
  SplineBox->setCurrentIndex(m.SplineMethod);
  SplineBox->setEnabled(m.Smoothing);
  SmoothPts->setValue(m.SmoothSlider);
  // The slider needs both conditions: the model must offer it and smoothing must be on.
  SmoothPts->setVisible(m.SmoothSliderVisible && m.Smoothing);
  ErrorBarsXCB->setChecked(m.ErrorBars[0]);
  ErrorBarsYCB->setChecked(m.ErrorBars[1]);
  ErrorBarsXCB->setEnabled(m.ErrorBarsEnabled[0]);
  ErrorBarsYCB->setEnabled(m.ErrorBarsEnabled[1]);
  ErrorGroup->setEnabled(m.AxisGroupsEnabled);
  XAxisGroup->setEnabled(m.AxisGroupsEnabled);
  YAxisGroup->setEnabled(m.AxisGroupsEnabled);
  // Both buttons of a pair are written because Qt ignores unchecking the checked button of an
  // exclusive pair. Going from X1 to X2, the first call has no effect, and the second checks X2
  // and thereby clears X1.
  X1RB->setChecked(!m.X2);
  X2RB->setChecked(m.X2);
  Y1RB->setChecked(!m.Y2);
  Y2RB->setChecked(m.Y2);
  X1RB->setEnabled(m.AxisButtonsEnabled[0]);
  X2RB->setEnabled(m.AxisButtonsEnabled[1]);
  Y1RB->setEnabled(m.AxisButtonsEnabled[2]);
  Y2RB->setEnabled(m.AxisButtonsEnabled[3]);
  XChange->setVisible(m.ExchangeVisible && !m.IsPolar);
  XChange->setChecked(m.ExchangeXYChecked);
  // For polar plots this overrides the visibility given to SmoothGroup further up, so it has to
  // come after that line.
  for (QWidget* w : {static_cast<QWidget*>(SmoothGroup), static_cast<QWidget*>(ErrorGroup),
                     static_cast<QWidget*>(XAxisGroup), static_cast<QWidget*>(YAxisGroup)})
    if (m.IsPolar) w->setVisible(false);
  Width->setText(Q(m.WidthText));
  Height->setText(Q(m.HeightText));
  LeftEdit->setText(Q(m.LeftText));
  TopEdit->setText(Q(m.TopText));
  WidthUnits->setText(Q(m.Units));
  for (QLabel* l : {HeightUnits, LeftUnits, TopUnits}) l->setText(Q(m.Units));
  SetIndex(BorderColorBox, m.BorderColorNo);
  ShowLookIcon(BorderColorBox, PlotLookDelegate::Colour);
  BorderLineBox->setCurrentIndex(m.BorderThick ? 1 : 0);
  SetIndex(GridColorBox, m.GridColorNo);
  ShowLookIcon(GridColorBox, PlotLookDelegate::Colour);
  GridLineBox->setCurrentIndex(m.GridLineNo);
  MajorTickSpin->setValue(m.MajorTick);
  MinorTickSpin->setValue(m.MinorTick);
  WhiteBG->setChecked(m.WhiteBackground);
  SidebySideCB->setVisible(m.SideBySideVisible);
  SidebySideCB->setChecked(m.SideBySide);
  TimeGroup->setVisible(m.TimeSequenceVisible);
  SpinFrame->setValue(m.Frame);
  EqualGreaterCB->setCurrentIndex(m.FrameAtLeast ? 1 : 0);
  BandedLegendBox->setChecked(m.BandedLegend);
  FullSpectrumCB->setChecked(m.FullSpectrum);
  GradientCB->setChecked(m.Gradient);
  GradientBox->setVisible(m.Gradient);
  DensitySB->setValue(m.DensitySlider);
  LengthSB->setValue(m.LengthSlider);
  ArrowHeadSB->setValue(m.ArrowHeadSlider);
  SuperimposeCB->setChecked(m.ShowContours);
  // The previews are drawn from the model's slider values, so they match what was just written to
  // the sliders.
  DrawPreviews();
  filling_ = false;
}

// Copies the widgets into the model without checking anything; sizes and positions stay text for
// the model to judge. It has to run before a model call that ends in Show, or edits not yet stored
// would be replaced by old values. The curve selection and the colour-band options are left out,
// since they reach the model through their own calls.
void TModifyPlotDlg::Take() {
  ModifyPlotModel& m = model_;
  m.Title = S(TitleEdit->text());
  m.LineNo = LineBox->currentIndex();
  m.SymbolNo = SymbolBox->currentIndex();
  m.SymbolSize = SizeTrack->value();
  m.ColorNo = ColorBox->currentIndex();
  m.ShowEveryText = S(ShowSymbolEdit->text());
  m.Smoothing = SmoothChkBox->isChecked();
  m.SplineMethod = SplineBox->currentIndex();
  m.SmoothSlider = SmoothPts->value();
  m.AutoUpdate = AutoUpdate->isChecked();
  m.ErrorBars = {ErrorBarsXCB->isChecked(), ErrorBarsYCB->isChecked()};
  m.X2 = X2RB->isChecked();
  m.Y2 = Y2RB->isChecked();
  m.ExchangeXYChecked = XChange->isChecked();
  m.WidthText = S(Width->text());
  m.HeightText = S(Height->text());
  m.LeftText = S(LeftEdit->text());
  m.TopText = S(TopEdit->text());
  m.BorderColorNo = BorderColorBox->currentIndex();
  m.BorderThick = BorderLineBox->currentIndex() == 1;
  m.GridColorNo = GridColorBox->currentIndex();
  m.GridLineNo = GridLineBox->currentIndex();
  m.MajorTick = MajorTickSpin->value();
  m.MinorTick = MinorTickSpin->value();
  m.WhiteBackground = WhiteBG->isChecked();
  m.SideBySide = SidebySideCB->isChecked();
  m.Frame = SpinFrame->value();
  m.FrameAtLeast = EqualGreaterCB->currentIndex() == 1;
}

// The common path for an edit. The old refusal is cleared before f runs, so a field refused
// earlier does not grab the focus after an action that succeeds. ShowRefused follows Show because
// Show resets the texts, which would drop the highlight.
void TModifyPlotDlg::Act(const std::function<void()>& f) {
  if (filling_) return;
  Take();
  model_.RefusedField = ModifyPlotModel::Field::None;
  f();
  Show();
  ShowRefused();
  RedrawPlot();
}

void TModifyPlotDlg::ListClicked() {
  if (filling_) return;
  // The rows are gathered before Act and captured by value, because its Show rebuilds the list.
  // With rows 0 and 2 selected and row 2 current, the model gets 2 and {0, 2}.
  std::vector<int> rows;
  for (int i = 0; i < PlotListBox->count(); ++i)
    if (PlotListBox->item(i)->isSelected()) rows.push_back(i);
  const int row = PlotListBox->currentRow();
  Act([=, this] { model_.Click(row, rows); });
}

void TModifyPlotDlg::ShowRefused() {
  if (model_.RefusedField != ModifyPlotModel::Field::None) Focus(FieldWidget(model_.RefusedField));
}

void TModifyPlotDlg::DrawPreviews() {
  const int head = model_.ArrowHeadSlider;
  QPixmap density(DensityImage->size());
  density.fill(Qt::white);
  {
    // The inner block destroys the painter before the pixmap is handed to the label.
    QPainter p(&density);
    const int step = 8;
    // A higher density means a smaller step, and the start is chosen so that the first visible
    // arrow stands at x = 2 for each setting. At kDensityMax, x runs -6, 2, 10 and so on up to 74,
    // which makes ten arrows in 80 pixels. Two settings lower it runs -22, 2, 26, 50, 74, which
    // makes four. The negative start is skipped by the test below.
    for (int x = (model_.DensitySlider - kDensityMax) * step - 6; x < density.width(); x += step * (kDensityMax + 1 - model_.DensitySlider))
      if (x > 0) {
        p.setPen(Qt::black);
        p.drawLine(x, density.height() - 5, x, 0);
        DrawArrowHead(p, {x, density.height() - 5}, {x, 0}, head, Qt::black, kFilledArrow, 1.0);
      }
  }
  DensityImage->setPixmap(density);
  QPixmap length(LengthImage->size());
  length.fill(Qt::white);
  {
    QPainter p(&length);
    // Leaves 2 pixels free at each end of the image. At 150 pixels wide the limit is 146, so a
    // slider value of 140 puts the tip at 142 and a value of 10 puts it at 12.
    const int tip = 2 + std::min(model_.LengthSlider, length.width() - 4);
    p.setPen(Qt::black);
    p.drawLine(2, 8, tip, 8);
    DrawArrowHead(p, {2, 8}, {tip, 8}, head, Qt::black, kFilledArrow, 1.0);
  }
  LengthImage->setPixmap(length);
}

void TModifyPlotDlg::RedrawPlot() {
  if (TPlotForm* f = PlotForm()) f->Redraw();
}

void TModifyPlotDlg::accept() {
  // Ok reads the model and not the widgets, so the last edits have to be taken first. If the model
  // wants the form to stay, it is refilled and the refused field gets the focus; otherwise the
  // plot form is brought up to date before this one closes.
  Take();
  const auto outcome = model_.Ok();
  if (outcome == ModifyPlotModel::Outcome::StayOpen) {
    Show();
    ShowRefused();
    RedrawPlot();
    return;
  }
  if (TPlotForm* f = PlotForm()) {
    f->Sync();
    if (outcome == ModifyPlotModel::Outcome::LastTabDeleted) f->HideFromMainWindow();
    f->Redraw();
  }
  QDialog::accept();
}

void TModifyPlotDlg::reject() {
  // Earlier actions may already have redrawn the plot with changes. The model therefore handles
  // the cancel first, and then the plot form is synchronized and redrawn to match it.
  model_.Cancel();
  if (TPlotForm* f = PlotForm()) {
    f->Sync();
    f->Redraw();
  }
  QDialog::reject();
}

// ---- Automatic plot data -----------------------------------------------------------

TAutoDataDlg::TAutoDataDlg(AutoDataModel& m, QWidget* parent) : TDlgForm(parent), model_(m) {
  // Works directly on the caller's model, which must outlive the dialog.
  setObjectName("AutoData");
  setWindowTitle("Modify Automatic Plot Data");
  HelpContext = 321;
  auto* top = new QVBoxLayout(this);
  TableBox = new QGroupBox("Table");
  auto* tl = new QHBoxLayout(TableBox);
  WhichTableBox = new QComboBox;
  WhichTableBox->setMaxVisibleItems(4);
  TableIDBox = new QComboBox;
  tl->addWidget(WhichTableBox);
  tl->addWidget(TableIDBox);
  top->addWidget(TableBox);
  auto* lists = new QHBoxLayout;
  GroupBox1 = new QGroupBox("X-Axis");
  GroupBox2 = new QGroupBox("Y-Axis");
  ListBoxX = new QListWidget;
  ListBoxY = new QListWidget;
  (new QVBoxLayout(GroupBox1))->addWidget(ListBoxX);
  (new QVBoxLayout(GroupBox2))->addWidget(ListBoxY);
  lists->addWidget(GroupBox1);
  lists->addWidget(GroupBox2);
  top->addLayout(lists);
  auto* rows = new QHBoxLayout;
  SpinFirst = new QSpinBox;
  SpinLast = new QSpinBox;
  rows->addWidget(new TextLabel("First Row"));
  rows->addWidget(SpinFirst);
  rows->addWidget(new TextLabel("Last Row"));
  rows->addWidget(SpinLast);
  top->addLayout(rows);
  AllRowsCB = new QCheckBox("All rows in table");
  top->addWidget(AllRowsCB);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  OKBtn = new QPushButton("OK");
  CancelBtn = new QPushButton("Cancel");
  buttons->addWidget(OKBtn);
  buttons->addWidget(CancelBtn);
  top->addLayout(buttons);
  connect(WhichTableBox, &QComboBox::activated, this, [this](int i) {
    // Take comes first because Show refills both column lists and the row fields. The table kind
    // and tab are not read by Take; they reach the model through ChooseKind and ChooseTab.
    Take();
    model_.ChooseKind(i);
    Show();
  });
  connect(TableIDBox, &QComboBox::activated, this, [this](int i) {
    Take();
    model_.ChooseTab(i);
    Show();
  });
  connect(AllRowsCB, &QCheckBox::clicked, this, [this](bool on) {
    Take();
    model_.SetAllRows(on);
    Show();
  });
  connect(OKBtn, &QPushButton::clicked, this, &TAutoDataDlg::accept);
  connect(CancelBtn, &QPushButton::clicked, this, &TAutoDataDlg::reject);
  // There is no separate activation step here, so the constructor fills the form itself.
  Show();
}

void TAutoDataDlg::Show() {
  filling_ = true;
  const AutoDataModel& m = model_;
  FillCombo(WhichTableBox, m.KindCaptions(), m.KindItem);
  FillCombo(TableIDBox, m.Tabs(), m.TabItem);
  TableIDBox->setVisible(m.TabsShown);
  FillList(ListBoxX, m.XItems(), m.XItem);
  FillList(ListBoxY, m.YItems(), m.YItem);
  // Ranges are set before values, because a spin box cuts a value to its present range: 50 put
  // into a box still limited to 20 would become 20.
  SpinFirst->setRange(m.FirstMin, m.FirstMax);
  // Keeps the upper limit from falling below the lower one. With LastMin 5 and LastMax 3, the
  // range is 5 to 5.
  SpinLast->setRange(m.LastMin, std::max(m.LastMin, m.LastMax));
  SpinFirst->setValue(m.SpinFirst);
  SpinLast->setValue(m.SpinLast);
  AllRowsCB->setChecked(m.AllRows);
  // The row fields can be edited when a fixed range is wanted and the model lets the source be
  // changed.
  SpinFirst->setEnabled(!m.AllRows && m.SourceEnabled());
  SpinLast->setEnabled(!m.AllRows && m.SourceEnabled());
  AllRowsCB->setEnabled(m.SourceEnabled());
  WhichTableBox->setEnabled(m.SourceEnabled());
  TableBox->setEnabled(m.SourceEnabled());
  filling_ = false;
}

void TAutoDataDlg::Take() {
  // With no row chosen, currentRow is -1 and goes to the model unchanged, so the model must be
  // ready for a negative XItem or YItem.
  model_.XItem = ListBoxX->currentRow();
  model_.YItem = ListBoxY->currentRow();
  model_.SpinFirst = SpinFirst->value();
  model_.SpinLast = SpinLast->value();
  model_.AllRows = AllRowsCB->isChecked();
}

void TAutoDataDlg::accept() {
  Take();
  // When the model refuses, the form stays open with the user's entries untouched, since Show is
  // not called.
  if (!model_.Ok()) return;
  QDialog::accept();
}

// ---- Error bars ------------------------------------------------------------------------

TErrorBarDlg::TErrorBarDlg(ErrorBarModel& m, QWidget* parent) : TDlgForm(parent), model_(m) {
  setObjectName("ErrorBars");
  HelpContext = 425;
  auto* top = new QVBoxLayout(this);
  auto* sides = new QHBoxLayout;
  // Side 0 holds the upper value, or the value for both directions when they are identical; side 1
  // holds the lower value. The index matches the model's Side array.
  for (int s = 0; s < 2; ++s) {
    SideWidgets& w = Side[s];
    w.Group = new QGroupBox(s == 0 ? "Uncertainty Value" : "Lower Uncertainty Value");
    auto* g = new QGridLayout(w.Group);
    w.AbsoluteRB = new QRadioButton("Absolute uncertainty =");
    w.RelativeRB = new QRadioButton("Relative uncertainty =");
    w.TableRB = new QRadioButton("Set uncertainty to values in table");
    w.AbsEdit = new QLineEdit("0");
    w.RelEdit = new QLineEdit("0");
    g->addWidget(w.AbsoluteRB, 0, 0);
    g->addWidget(w.AbsEdit, 0, 1);
    g->addWidget(w.RelativeRB, 1, 0);
    g->addWidget(w.RelEdit, 1, 1);
    g->addWidget(w.TableRB, 2, 0, 1, 2);
    w.TableBox = new QGroupBox("Table");
    auto* tl = new QVBoxLayout(w.TableBox);
    w.WhichTableBox = new QComboBox;
    w.TableIDBox = new QComboBox;
    w.ListBox = new QListWidget;
    w.ListBox->setFixedHeight(90);
    tl->addWidget(w.WhichTableBox);
    tl->addWidget(w.TableIDBox);
    tl->addWidget(w.ListBox);
    g->addWidget(w.TableBox, 3, 0, 1, 2);
    sides->addWidget(w.Group);
    // The three buttons share one group box and so exclude each other within a side. A pick emits
    // toggled from the button going off as well as from the one going on, and Show's own
    // setChecked calls emit it too, hence the test of filling_.
    for (QRadioButton* rb : {w.AbsoluteRB, w.RelativeRB, w.TableRB})
      connect(rb, &QRadioButton::toggled, this, [this] {
        if (!filling_) {
          Take();
          Show();
        }
      });
    // The side number is captured by value because the loop variable is gone by the time the user
    // makes a choice.
    connect(w.WhichTableBox, &QComboBox::activated, this, [this, s](int i) {
      Take();
      model_.ChooseKind(s, i);
      Show();
    });
    connect(w.TableIDBox, &QComboBox::activated, this, [this, s](int i) {
      Take();
      model_.ChooseTab(s, i);
      Show();
    });
  }
  top->addLayout(sides);
  IdenticalCB = new QCheckBox("Identical upper and lower values");
  top->addWidget(IdenticalCB);
  auto* buttons = new QHBoxLayout;
  OKBtn = new QPushButton("OK");
  CancelBtn = new QPushButton("Cancel");
  buttons->addWidget(OKBtn);
  buttons->addStretch();
  buttons->addWidget(CancelBtn);
  top->addLayout(buttons);
  // Take stores the new state of the check box, and Show then hides or reveals the lower side and
  // adjusts the heading and the width.
  connect(IdenticalCB, &QCheckBox::clicked, this, [this] {
    Take();
    Show();
  });
  connect(OKBtn, &QPushButton::clicked, this, &TErrorBarDlg::accept);
  connect(CancelBtn, &QPushButton::clicked, this, &TErrorBarDlg::reject);
  setWindowTitle(Q(model_.Caption()));
  Show();
}

void TErrorBarDlg::Show() {
  filling_ = true;
  for (int s = 0; s < 2; ++s) {
    SideWidgets& w = Side[s];
    const ErrorBarModel::SideControls& c = model_.Side[static_cast<size_t>(s)];
    // All three buttons are written, since Qt ignores unchecking the checked one. The call that
    // passes true is what switches the choice and clears the old button.
    w.AbsoluteRB->setChecked(c.Kind == ErrorBarKind::Absolute);
    w.RelativeRB->setChecked(c.Kind == ErrorBarKind::Relative);
    w.TableRB->setChecked(c.Kind == ErrorBarKind::Table);
    w.AbsEdit->setText(Q(c.AbsText));
    w.RelEdit->setText(Q(c.RelText));
    w.AbsEdit->setEnabled(c.Kind == ErrorBarKind::Absolute);
    w.RelEdit->setEnabled(c.Kind == ErrorBarKind::Relative);
    w.TableBox->setEnabled(c.Kind == ErrorBarKind::Table);
    FillCombo(w.WhichTableBox, model_.KindCaptions(), c.KindItem);
    FillCombo(w.TableIDBox, model_.Tabs(s), c.TabItem);
    w.TableIDBox->setVisible(c.TabsShown);
    FillList(w.ListBox, model_.Columns(s), c.Column);
  }
  Side[0].Group->setTitle(Q(model_.UpperCaption()));
  // The lower side is hidden, not emptied. Take still reads it, so its entries are there again
  // when the box is unticked.
  Side[1].Group->setVisible(!model_.Identical);
  IdenticalCB->setChecked(model_.Identical);
  setFixedWidth(model_.Width());
  filling_ = false;
}

void TErrorBarDlg::Take() {
  for (int s = 0; s < 2; ++s) {
    SideWidgets& w = Side[s];
    ErrorBarModel::SideControls& c = model_.Side[static_cast<size_t>(s)];
    // Absolute is the fallback, used also when no button is checked.
    c.Kind = w.RelativeRB->isChecked() ? ErrorBarKind::Relative
             : w.TableRB->isChecked()  ? ErrorBarKind::Table
                                       : ErrorBarKind::Absolute;
    c.AbsText = S(w.AbsEdit->text());
    c.RelText = S(w.RelEdit->text());
    c.KindItem = w.WhichTableBox->currentIndex();
    // An empty combo box or a list without a current row gives -1, which is stored as 0. A stored
    // 0 therefore means either the first entry or no choice at all.
    c.TabItem = std::max(w.TableIDBox->currentIndex(), 0);
    c.Column = std::max(w.ListBox->currentRow(), 0);
  }
  model_.Identical = IdenticalCB->isChecked();
}

void TErrorBarDlg::accept() {
  Take();
  if (!model_.Ok()) {
    // Refused numbers the edit boxes from 1: odd is absolute, even is relative, and integer
    // division gives the side. So 1 and 2 are the two boxes of side 0, 3 and 4 those of side 1;
    // for example, 4 gives (4 - 1) / 2 = 1 and the relative box. Zero or less moves no focus, and
    // values above 4 would run past the two sides.
    const int r = model_.Refused;
    if (r > 0) Focus(r % 2 == 1 ? Side[(r - 1) / 2].AbsEdit : Side[(r - 1) / 2].RelEdit);
    return;
  }
  QDialog::accept();
}

}  // namespace zor
