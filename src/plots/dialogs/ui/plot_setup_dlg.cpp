/*
 * Lets the user set up a new plot or an overlay, and holds the small dialogs for skipping string
 * labels, deleting plots and entering scale limits, with the commands that open them. The setup
 * dialog is a view on a PlotSetupModel: an event runs Take (widgets to model), then one model
 * operation, then Show (model to widgets). The flag filling_ keeps the signals that Show causes
 * from starting that round again. RunPlotSetup prepares the model, runs the dialog and brings the
 * resulting tab to the front. Plot numbers passed to the plot list are 1-based, while the current
 * tab and the form's tabs are 0-based.
 */
#include "plots/dialogs/ui/plot_setup_dlg.h"

#include "core/ui/plain_text.h"
#include "plots/dialogs/ui/plot_dialog_host.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "app/child_windows.h"
#include "app/commands.h"
#include "core/errors.h"
#include "core/options.h"
#include "core/text_measure.h"
#include "core/ui/fonts.h"
#include "core/window_slots.h"
#include "plots/draw/draw_context.h"
#include "plots/draw/plot_pens.h"
#include "plots/model/hot_wire.h"
#include "plots/ui/plot_form.h"
#include "plots/ui/qpainter_plot_canvas.h"

namespace zor {

namespace {

constexpr int kSymbolFont = 4;  // the plots' font index of the Symbol font

// Gives the model text sizes without tying it to Qt. The measure is Arial 10 throughout; the font
// index passed to TextWidth is ignored.
class FontMeasure final : public TextMeasure {
 public:
  int TextWidth(int, std::string_view text) const override {
    return QFontMetrics(QFont("Arial", 10)).horizontalAdvance(QString::fromUtf8(text.data(), static_cast<int>(text.size())));
  }
  int TextHeight() const override { return QFontMetrics(QFont("Arial", 10)).height(); }
  int CharWidth() const override { return QFontMetrics(QFont("Arial", 10)).averageCharWidth(); }
};

QString Q(const std::string& s) { return QString::fromStdString(s); }

// The position is the bar type, 0 to 5. Symbol entries 16 to 21 use the same table after 16 is
// subtracted, and the last entry is an empty outline.
const Qt::BrushStyle kBarFills[] = {Qt::SolidPattern, Qt::DiagCrossPattern, Qt::BDiagPattern,
                                    Qt::FDiagPattern, Qt::CrossPattern,     Qt::NoBrush};

// Brings a list to its wanted length and leaves the entries already there alone, so it can be
// called at each refresh. The "Auto" entry, when wanted, sits right after the numbered ones, at
// index `entries`.
void SetList(QComboBox* box, int entries, bool withAuto) {
  // With 16 entries and Auto the length is 17; when Auto is dropped, want falls to 16 and the last
  // item, index 16, is removed.
  const int want = entries + (withAuto ? 1 : 0);
  while (box->count() > want) box->removeItem(box->count() - 1);
  while (box->count() < entries) box->addItem(QString::number(box->count()));
  // The count equals `entries` only while Auto is absent, so a second call adds no second one.
  if (withAuto && box->count() == entries) box->addItem(Q(LoadMessage(kMsgAutoCaption)));
}

// Takes null because FieldWidget returns it for a field without a control. Selecting the text lets
// the user type straight over the refused value.
void Focus(QWidget* w) {
  if (w == nullptr) return;
  w->setFocus();
  if (auto* e = qobject_cast<QLineEdit*>(w)) e->selectAll();
  if (auto* s = qobject_cast<QSpinBox*>(w)) s->selectAll();
}

}  // namespace

// ---- The owner-drawn lists --------------------------------------------------------

namespace {

// One entry of a look list drawn into r (the "Auto" entry is text).
void PaintLook(QPainter& p, PlotLookDelegate::Kind kind, int n, const QRect& r, bool selected) {
  switch (kind) {
    case PlotLookDelegate::Line:
      DrawLineStyleSample(p, n, r, true, selected);
      break;
    case PlotLookDelegate::Symbol:
      if (n == 0) {
        p.setPen(Qt::black);
        p.drawText(r.adjusted(4, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, Q(LoadMessage(kMsgNoneCaption)));
      } else if (n <= 15) {
        // Symbols 1 to 15 are drawn by the plots' own symbol routine, so the sample follows what a
        // plot shows.
        QPainterPlotCanvas canvas(p, true);
        DrawContext ctx;
        const CanvasRect plot{r.left(), r.top(), r.right(), r.bottom()};
        DrawPlotSymbol(ctx, canvas, r.center().x(), r.center().y(), n, 0, 6, 0, plot, r.center().y());
      } else {
        p.setPen(Qt::black);
        // Entry 18, for example, takes fill 2, the backward diagonal; the clamp keeps a larger
        // number inside the table.
        p.setBrush(QBrush(Qt::black, kBarFills[std::clamp(n - 16, 0, 5)]));
        p.drawRect(r.adjusted(4, 2, -4, -2));
      }
      break;
    case PlotLookDelegate::Bar:
      p.setPen(Qt::black);
      p.setBrush(QBrush(Qt::black, kBarFills[std::clamp(n, 0, 5)]));
      p.drawRect(r.adjusted(4, 2, -4, -2));
      // The selected bar gets a second, wider frame around its sample.
      if (selected) p.drawRect(r.adjusted(1, 0, -1, -1));
      break;
    case PlotLookDelegate::Colour:
      p.fillRect(r.adjusted(2, 2, -2, -2), ColorByIndex(n));
      p.setPen(Qt::white);
      p.drawRect(r.adjusted(2, 2, -3, -3));
      break;
  }
}

// The closed list shows the chosen entry's sample as its icon.
QIcon LookIcon(PlotLookDelegate::Kind kind, int n) {
  // The size matches the icon size SetLookList gives the box, so the sample is not scaled.
  QPixmap pm(56, 14);
  // A new pixmap holds undefined pixels, so it is cleared before anything is drawn.
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  // A line list keeps its item texts: the closed box shows "None" once, as
  // its text, and the icon of no line stays empty.
  if (kind != PlotLookDelegate::Line || n > 0) PaintLook(p, kind, n, pm.rect(), false);
  return QIcon(pm);
}

// Draws an icon only for entries that have none, which makes the repeated calls from Show cheap.
// The loop stops before index `entries`, so the Auto entry keeps its text and gets no icon.
void SetLookList(QComboBox* box, PlotLookDelegate::Kind kind, int entries, bool withAuto) {
  SetList(box, entries, withAuto);
  box->setIconSize(QSize(56, 14));
  for (int i = 0; i < entries && i < box->count(); ++i)
    if (box->itemIcon(i).isNull()) {
      box->setItemIcon(i, LookIcon(kind, i));
      // The numbers SetList put in were placeholders; line entries keep their names.
      if (kind != PlotLookDelegate::Line) box->setItemText(i, "");
    }
}

// The symbol list: opening it chooses entry 0 (no symbol) before the user
// picks one.
class SymbolListBox : public QComboBox {
 public:
  using QComboBox::QComboBox;
  void showPopup() override {
    // Closing the list again without a pick therefore leaves entry 0 chosen, and the former symbol
    // is gone from the box.
    setCurrentIndex(0);
    QComboBox::showPopup();
  }
};

}  // namespace

// The row number serves as the look's index, so the lists must stay in index order. Only the Auto
// entry is told apart by its text.
void PlotLookDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const bool selected = (option.state & QStyle::State_Selected) != 0;
  // The view uses this painter for its other items too, so the pens and brushes set below must not
  // leak out.
  p->save();
  p->fillRect(option.rect, selected ? option.palette.highlight() : option.palette.base());
  const QString text = index.data().toString();
  if (text == Q(LoadMessage(kMsgAutoCaption))) {
    p->setPen(selected ? option.palette.highlightedText().color() : option.palette.text().color());
    p->drawText(option.rect.adjusted(4, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, text);
  } else {
    // The stronger sample needs both selection and focus; selection alone shows just in the
    // background.
    PaintLook(*p, kind_, index.row(), option.rect, selected && (option.state & QStyle::State_HasFocus));
  }
  p->restore();
}

// ---- New Plot Setup ---------------------------------------------------------------

TPlotSetupDlg::TPlotSetupDlg(PlotSetupModel& m, QWidget* parent) : TDlgForm(parent), model_(m) {
  setObjectName("PlotSetup");
  // The overlay test comes first, so an overlay of a bar or polar plot still gets the overlay's
  // help topic.
  HelpContext = m.IsOverlay ? 65 : m.isBarPlot ? 226 : 225;
  auto* top = new QHBoxLayout(this);

  // Left: the table and the columns.
  auto* left = new QVBoxLayout;
  auto* tableBox = new QGroupBox("Table");
  auto* tl = new QVBoxLayout(tableBox);
  WhichTableBox = new QComboBox;
  TableIDBox = new QComboBox;
  tl->addWidget(WhichTableBox);
  tl->addWidget(TableIDBox);
  left->addWidget(tableBox);
  auto* lists = new QHBoxLayout;
  auto* xl = new QVBoxLayout;
  xl->addWidget(new TextLabel("X-Axis"));
  ListBoxX = new QListWidget;
  ListBoxX->setSelectionMode(QAbstractItemView::SingleSelection);
  xl->addWidget(ListBoxX);
  auto* yl = new QVBoxLayout;
  yl->addWidget(new TextLabel("Y-Axis"));
  ListBoxY = new QListWidget;
  // A polar plot takes one Y column at a time; the other kinds may take several.
  ListBoxY->setSelectionMode(m.isPolarPlot ? QAbstractItemView::SingleSelection : QAbstractItemView::MultiSelection);
  yl->addWidget(ListBoxY);
  lists->addLayout(xl);
  lists->addLayout(yl);
  left->addLayout(lists);
  auto* rows = new QHBoxLayout;
  SpinFirst = new QSpinBox;
  SpinLast = new QSpinBox;
  SpinFirst->setRange(1, 99999);
  SpinLast->setRange(1, 99999);
  rows->addWidget(new TextLabel("First Run"));
  rows->addWidget(SpinFirst);
  rows->addWidget(new TextLabel("Last Run"));
  rows->addWidget(SpinLast);
  left->addLayout(rows);
  top->addLayout(left);

  // Middle: the two axes.
  auto* mid = new QVBoxLayout;
  // Builds one axis group and stores its controls in the dialog's members through the pointer
  // references, so X and Y share one layout. Axis is 1 for X and 2 for Y.
  auto makeAxis = [&](int axis, QGroupBox*& box, QLineEdit*& minE, QLineEdit*& maxE, QLineEdit*& intE,
                      QLabel*& intL, QRadioButton*& lin, QRadioButton*& log, QPushButton*& style,
                      QPushButton*& digit, QCheckBox*& grid, QComboBox*& slot) {
    box = new QGroupBox(axis == 1 ? (m.isPolarPlot ? "Circumferential Axis" : "X-Axis")
                                  : (m.isPolarPlot ? "Radial Axis" : "Y-Axis"));
    auto* g = new QGridLayout(box);
    minE = new QLineEdit;
    maxE = new QLineEdit;
    intE = new QLineEdit;
    intL = new TextLabel("Interval");
    g->addWidget(new TextLabel("Minimum"), 0, 0);
    g->addWidget(minE, 0, 1);
    g->addWidget(new TextLabel("Maximum"), 1, 0);
    g->addWidget(maxE, 1, 1);
    g->addWidget(intL, 2, 0);
    g->addWidget(intE, 2, 1);
    // On the circumferential axis this pair chooses degrees or radians, though it still reports
    // through the model's SetLog: rad stands where Log would.
    lin = new QRadioButton(axis == 1 && m.isPolarPlot ? "deg" : "Linear");
    log = new QRadioButton(axis == 1 && m.isPolarPlot ? "rad" : "Log");
    auto* radios = new QHBoxLayout;
    radios->addWidget(lin);
    radios->addWidget(log);
    g->addLayout(radios, 3, 0, 1, 2);
    style = new QPushButton("A");
    digit = new QPushButton("3");
    style->setFixedWidth(28);
    digit->setFixedWidth(28);
    auto* fmt = new QHBoxLayout;
    fmt->addWidget(new TextLabel("Format"));
    fmt->addWidget(style);
    fmt->addWidget(digit);
    grid = new QCheckBox("Grid lines");
    fmt->addWidget(grid);
    g->addLayout(fmt, 4, 0, 1, 2);
    // The entry order is the scale number less one: index 0 is slot 1 and index 1 is slot 2.
    slot = new QComboBox;
    if (axis == 1)
      slot->addItems({" X1 (lower X-scale)", " X2 (upper X-scale)"});
    else
      slot->addItems({" Y1 (left Y-scale)", " Y2 (right Y-scale)"});
    g->addWidget(slot, 5, 0, 1, 2);
    mid->addWidget(box);
  };
  makeAxis(1, XAxisBox, MinXV, MaxXV, IntervalVX, IntervalX, LinearX, LogX, XStylebox, XDigitBox, GridX, XScaleBox);
  makeAxis(2, YAxisBox, MinYV, MaxYV, IntervalVY, IntervalY, LinearY, LogY, YStyleBox, YDigitBox, GridY, YScaleBox);
  SpinSegments = new QSpinBox;
  SpinSegments->setRange(2, 36);
  // The arrows move in twos from 12, to 10 or 14, but a typed odd number is still accepted.
  SpinSegments->setSingleStep(2);
  SpinSegments->setValue(12);
  // Shares the cell of the X interval edit; the visibility set further down decides which of the
  // two is seen. The cast relies on makeAxis having given the group a grid layout, so this must
  // come after it.
  static_cast<QGridLayout*>(XAxisBox->layout())->addWidget(SpinSegments, 2, 1);
  top->addLayout(mid);

  // Right: the look of the curve and the tab.
  auto* right = new QVBoxLayout;
  auto* look = new QGridLayout;
  LineL = new TextLabel("Line");
  SymbolBarL = new TextLabel(m.isBarPlot ? "Bar type" : "Symbol");
  LineBox = new QComboBox;
  for (const char* s : {"None", "Solid", "Thick", "Dotted", "Dashed", "ThickDotted", "ThickDashed", "DashDot",
                        "ThickDashDot"})
    LineBox->addItem(s);
  // The nine names are already in the box, so this call adds only their icons.
  SetLookList(LineBox, PlotLookDelegate::Line, 9, false);
  // A combo box does not take ownership of its delegate; the box is passed as parent so that the
  // delegate is deleted with it.
  LineBox->setItemDelegate(new PlotLookDelegate(PlotLookDelegate::Line, LineBox));
  SymbolBox = new SymbolListBox;
  // The 22 entries are no symbol, 15 symbols and 6 bar fills; a new plot that is not a bar plot
  // gets the first 16. Show and Take work out the same count, and the three must agree.
  SetLookList(SymbolBox, PlotLookDelegate::Symbol, m.isBarPlot || !m.isNewPlot ? 22 : 16, false);
  SymbolBox->setItemDelegate(new PlotLookDelegate(PlotLookDelegate::Symbol, SymbolBox));
  BarBox = new QComboBox;
  SetLookList(BarBox, PlotLookDelegate::Bar, 6, false);
  BarBox->setItemDelegate(new PlotLookDelegate(PlotLookDelegate::Bar, BarBox));
  ColorBox = new QComboBox;
  SetLookList(ColorBox, PlotLookDelegate::Colour, 16, false);
  ColorBox->setItemDelegate(new PlotLookDelegate(PlotLookDelegate::Colour, ColorBox));
  look->addWidget(LineL, 0, 0);
  look->addWidget(LineBox, 0, 1);
  look->addWidget(SymbolBarL, 1, 0);
  look->addWidget(SymbolBox, 1, 1);
  // Lies in the same cell as SymbolBox; only one of the two is made visible.
  look->addWidget(BarBox, 1, 1);
  look->addWidget(new TextLabel("Color"), 2, 0);
  look->addWidget(ColorBox, 2, 1);
  right->addLayout(look);
  SmoothingBox = new QCheckBox("Spline fit");
  AutoUpdate = new QCheckBox("Automatic update");
  LegendBox = new QCheckBox("Add legend item");
  ErrorBarsCB = new QCheckBox("Show error bars");
  LabelPointCB = new QCheckBox("Show array indices");
  for (QCheckBox* c : {SmoothingBox, AutoUpdate, LegendBox, ErrorBarsCB, LabelPointCB}) right->addWidget(c);
  AxisLabelsBoxX = new QGroupBox("Axis Labels");
  auto* al = new QGridLayout(AxisLabelsBoxX);
  SFontBoxX = new QComboBox;
  // The model stores this choice, like the style and orientation below, as a position in the list,
  // so the order must not change.
  SFontBoxX->addItems({"Default", "Arial", "Times New Roman", "Courier New", "Symbol", "Century SchoolBk",
                       "Bookman Old Style", "MS Sans Serif"});
  SizeVX = new QSpinBox;
  SizeVX->setRange(6, 24);
  StyleBoxX = new QComboBox;
  StyleBoxX->addItems({"Plain", "Bold", "Italic", "Bold Italic", "Underline"});
  OrientationBoxX = new QComboBox;
  OrientationBoxX->addItems({"Horz", "Vert", QString::fromUtf8("45\xC2\xB0")});
  al->addWidget(SFontBoxX, 0, 0);
  al->addWidget(SizeVX, 0, 1);
  al->addWidget(StyleBoxX, 1, 0);
  al->addWidget(OrientationBoxX, 1, 1);
  right->addWidget(AxisLabelsBoxX);
  auto* tabInfo = new QGridLayout;
  TitleEdit = new QLineEdit;
  TitleEdit->setMaxLength(80);
  DescriptionEdit = new QLineEdit;
  DescriptionEdit->setMaxLength(255);
  tabInfo->addWidget(new TextLabel("Tab Name:"), 0, 0);
  tabInfo->addWidget(TitleEdit, 0, 1);
  tabInfo->addWidget(new TextLabel("Description:"), 1, 0);
  tabInfo->addWidget(DescriptionEdit, 1, 1);
  right->addLayout(tabInfo);
  doPrintCB = new QCheckBox("Print Description with plot");
  right->addWidget(doPrintCB);
  right->addStretch();
  auto* buttons = new QHBoxLayout;
  OKBtn = new QPushButton("OK");
  CancelBtn = new QPushButton("Cancel");
  OKBtn->setDefault(true);
  buttons->addWidget(OKBtn);
  buttons->addWidget(CancelBtn);
  right->addLayout(buttons);
  top->addLayout(right);

  // Events.
  auto run = [this](auto&& op) {
    // While Show fills the widgets their signals also arrive here. Without this test a half-filled
    // dialog would be taken into the model and Show would call itself again.
    if (filling_) return;
    // Typed text is saved before the operation, since Show afterwards rewrites the edits from the
    // model.
    Take();
    op();
    Show();
  };
  connect(WhichTableBox, &QComboBox::currentIndexChanged, this, [this, run](int i) {
    run([&] {
      // Show fills the box from the same list in the same order, so the row leads back to the
      // kind; row -1, an empty box, is ignored.
      const std::vector<int> kinds = model_.TableKinds();
      if (i >= 0 && i < static_cast<int>(kinds.size())) model_.ChooseTableKind(kinds[static_cast<size_t>(i)], CtrlHeld());
    });
  });
  connect(TableIDBox, &QComboBox::currentIndexChanged, this,
          [this, run](int i) { run([&] { model_.ChooseTableTab(i, CtrlHeld()); }); });
  connect(ListBoxX, &QListWidget::itemSelectionChanged, this,
          [this, run] { run([&] { model_.ChooseX(ListBoxX->currentRow(), CtrlHeld()); }); });
  connect(ListBoxY, &QListWidget::itemSelectionChanged, this, [this, run] {
    run([&] {
      // The rows are gathered from top to bottom, so the model gets them in list order, not in the
      // order they were clicked.
      std::vector<int> sel;
      for (int i = 0; i < ListBoxY->count(); ++i)
        if (ListBoxY->item(i)->isSelected()) sel.push_back(i);
      model_.ChooseY(sel, CtrlHeld());
    });
  });
  // The clicked signal is sent for the user's clicks but not for setChecked, so Show can set these
  // buttons without causing an event.
  connect(LinearX, &QRadioButton::clicked, this, [this, run] { run([&] { model_.SetLog(1, false); }); });
  connect(LogX, &QRadioButton::clicked, this, [this, run] { run([&] { model_.SetLog(1, true); }); });
  connect(LinearY, &QRadioButton::clicked, this, [this, run] { run([&] { model_.SetLog(2, false); }); });
  connect(LogY, &QRadioButton::clicked, this, [this, run] { run([&] { model_.SetLog(2, true); }); });
  connect(XScaleBox, &QComboBox::currentIndexChanged, this,
          [this, run](int i) { run([&] { model_.ChooseScaleSlot(1, i + 1, CtrlHeld()); }); });
  connect(YScaleBox, &QComboBox::currentIndexChanged, this,
          [this, run](int i) { run([&] { model_.ChooseScaleSlot(2, i + 1, CtrlHeld()); }); });
  // The menus run Take and Show themselves, and only once an entry is picked; a dismissed menu
  // changes nothing.
  connect(XStylebox, &QPushButton::clicked, this, [this] { StyleMenu(1); });
  connect(YStyleBox, &QPushButton::clicked, this, [this] { StyleMenu(2); });
  connect(XDigitBox, &QPushButton::clicked, this, [this] { DigitMenu(1); });
  connect(YDigitBox, &QPushButton::clicked, this, [this] { DigitMenu(2); });
  connect(SymbolBox, &QComboBox::currentIndexChanged, this, [this](int i) {
    // Show sets the line before the symbol. Without this test, loading a curve with a bar fill
    // would replace its stored line by none.
    if (filling_) return;
    if (i >= 16 && i <= 21) LineBox->setCurrentIndex(0);  // bar fills draw no line
  });
  connect(OKBtn, &QPushButton::clicked, this, &TPlotSetupDlg::OkClicked);
  connect(CancelBtn, &QPushButton::clicked, this, &TPlotSetupDlg::reject);

  // Fixed parts of each kind of dialog.
  const bool polar = m.isPolarPlot;
  // These choices follow from the kind of dialog and are made once; what depends on the model's
  // changing state is left to Show.
  SpinSegments->setVisible(polar && !m.IsOverlay);
  IntervalVX->setVisible(!polar);
  if (polar) IntervalX->setText("# Segments");
  // Hides the contents of the X group but not the group itself. Show must not bring them back,
  // which is why it leaves the polar X interval alone and hides the grid box of an overlay.
  if (polar && m.IsOverlay)
    for (QWidget* w : XAxisBox->findChildren<QWidget*>()) w->setVisible(false);
  for (QWidget* w : {static_cast<QWidget*>(LegendBox), static_cast<QWidget*>(LabelPointCB),
                     static_cast<QWidget*>(ErrorBarsCB), static_cast<QWidget*>(SmoothingBox)})
    w->setVisible(!polar);
  LinearY->setVisible(!polar);
  LogY->setVisible(!polar);
  XStylebox->setVisible(!polar);
  XDigitBox->setVisible(!polar);
  LineL->setVisible(!m.isBarPlot);
  LineBox->setVisible(!m.isBarPlot);
  SymbolBox->setVisible(!m.isBarPlot);
  BarBox->setVisible(m.isBarPlot);
  // Must follow the loop above, which has just made the box visible for a bar plot that is not
  // polar.
  if (m.isBarPlot) SmoothingBox->setVisible(false);
  Show();
}

bool TPlotSetupDlg::CtrlHeld() {
  // Asks for the state of the keys at this moment, since the list and combo box signals carry no
  // modifiers.
  return (QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier) != 0;
}

// Copies the whole model into the widgets, the reverse of Take. It runs at the end of construction
// and after each model operation, so an operation need only change the model to be seen.
void TPlotSetupDlg::Show() {
  PlotSetupModel& m = model_;
  // Stays set until the last widget is filled; an early return between here and the end would
  // leave the dialog deaf to later events.
  filling_ = true;
  setWindowTitle(Q(m.Caption));
  // Tables.
  WhichTableBox->clear();
  const std::vector<int> kinds = m.TableKinds();
  for (int k : kinds) WhichTableBox->addItem(Q(TableWindowCaption(k)), k);
  // The box is set by position, not by kind: with kinds 3 and 7 and TN 7, row 1 is chosen.
  WhichTableBox->setCurrentIndex(static_cast<int>(std::find(kinds.begin(), kinds.end(), m.TN) - kinds.begin()));
  const std::vector<std::string> tabs = m.TableTabs();
  TableIDBox->clear();
  for (const std::string& t : tabs) TableIDBox->addItem(Q(t));
  TableIDBox->setCurrentIndex(m.TableTab);
  // Every table window, the Integral one too, shows its tables on tabs.
  TableIDBox->setVisible(!tabs.empty());
  // Columns.
  if (ListBoxX->count() != static_cast<int>(m.Items.size()) ||
      (ListBoxX->count() > 0 && ListBoxX->item(0)->text() != Q(m.Items[0].Name))) {
    ListBoxX->clear();
    ListBoxY->clear();
    for (const PlotColumnItem& it : m.Items) {
      ListBoxX->addItem(Q(it.Name));
      ListBoxY->addItem(Q(it.Name));
    }
  }
  ListBoxX->setCurrentRow(m.XItem);
  for (int i = 0; i < ListBoxY->count(); ++i)
    ListBoxY->item(i)->setSelected(std::find(m.YItems.begin(), m.YItems.end(), i) != m.YItems.end());
  // The ranges come before the values, as a spin box forces a value into the range it has at the
  // time. The max keeps the upper end from falling below the lower.
  SpinFirst->setRange(m.SpinMin, std::max(m.SpinMin, 99999));
  SpinLast->setRange(m.SpinMin, std::max(m.SpinMin, 32766 + m.SpinMax));
  SpinFirst->setValue(m.SpinFirst);
  SpinLast->setValue(m.SpinLast);
  // Axes.
  struct AxisWidgets {
    QLineEdit *minE, *maxE, *intE;
    QLabel* intL;
    QRadioButton *lin, *log;
    QPushButton *style, *digit;
    QCheckBox* grid;
    QComboBox* slot;
  } axes[2] = {{MinXV, MaxXV, IntervalVX, IntervalX, LinearX, LogX, XStylebox, XDigitBox, GridX, XScaleBox},
               {MinYV, MaxYV, IntervalVY, IntervalY, LinearY, LogY, YStyleBox, YDigitBox, GridY, YScaleBox}};
  // Index 0 is X and 1 is Y, here as in the model's arrays, whereas the model's methods take 1 and
  // 2.
  for (size_t a = 0; a < 2; ++a) {
    const AxisWidgets& w = axes[a];
    const bool polarX = a == 0 && m.isPolarPlot;
    w.minE->setText(Q(m.MinText[a]));
    // The polar maximum is shown converted for the Symbol font, so the edit may no longer hold the
    // model's own text; Take does not read it back.
    w.maxE->setText(polarX ? TextForFont(m.MaxText[a], kSymbolFont, 0) : Q(m.MaxText[a]));
    w.intE->setText(Q(m.IntervalText[a]));
    // In a polar plot neither minimum can be edited, and of the maxima only the radial one can.
    w.minE->setEnabled(m.LimitsEnabled[a] && !m.isPolarPlot);
    w.maxE->setEnabled(m.LimitsEnabled[a] && !polarX);
    // An interval can be edited only while the limits can be as well.
    w.intE->setEnabled(m.IntervalEnabled[a] && m.LimitsEnabled[a]);
    // In the polar X group the segment count takes the interval's place, so the visibility chosen
    // by the constructor must stand.
    if (!polarX) {
      w.intE->setVisible(m.IntervalVisible[a]);
      w.intL->setVisible(m.IntervalVisible[a]);
    }
    // Both buttons are set because Qt does not let the checked button of an exclusive pair be
    // switched off alone. Going from Linear to Log, this call does nothing and the next one,
    // checking Log, clears Linear.
    w.lin->setChecked(!m.Log[a]);
    w.log->setChecked(m.Log[a]);
    w.lin->setEnabled(m.ScalingEnabled[a]);
    w.log->setEnabled(m.ScalingEnabled[a]);
    w.style->setText(QString(QChar(m.StyleLetter[a])));
    w.style->setEnabled(m.ScalingEnabled[a]);
    w.digit->setText(QString::number(m.Digits[a]));
    w.digit->setEnabled(m.ScalingEnabled[a] && m.DigitsEnabled[a]);
    w.grid->setChecked(m.Grid[a]);
    // Slot 1 or 2 becomes row 0 or 1, undoing the i + 1 of the event handlers.
    w.slot->setCurrentIndex(m.ScaleSlotChoice[a] - 1);
  }
  XScaleBox->setVisible(m.XScaleBoxVisible);
  YScaleBox->setVisible(m.YScaleBoxVisible);
  GridX->setVisible(!m.IsOverlay);
  SpinSegments->setValue(m.Segments);
  // String labels.
  AxisLabelsBoxX->setVisible(m.AxisLabelsVisible);
  AxisLabelsBoxX->setEnabled(m.AxisLabelsEnabled);
  SFontBoxX->setCurrentIndex(m.LabelFont);
  SizeVX->setValue(m.LabelSize);
  StyleBoxX->setCurrentIndex(m.LabelStyle);
  OrientationBoxX->setCurrentIndex(m.LabelOrientation);
  // Look.
  LineBox->setCurrentIndex(m.LineNo);
  const int symbols = m.isBarPlot || !m.isNewPlot ? 22 : 16;
  // The list gets its length before an entry is chosen, because Auto's row exists only afterwards.
  SetLookList(SymbolBox, PlotLookDelegate::Symbol, symbols, m.SymbolAuto);
  // Auto is the row after the last symbol: 16 in the short list, 22 in the long one.
  SymbolBox->setCurrentIndex(m.SymbolAuto && m.SymbolAutoChosen ? symbols : m.SymbolNo);
  SetLookList(ColorBox, PlotLookDelegate::Colour, 16, m.ColorAuto);
  ColorBox->setCurrentIndex(m.ColorAuto && m.ColorAutoChosen ? 16 : m.ColorNo);
  BarBox->setCurrentIndex(std::clamp(m.BarNo, 0, 5));
  SmoothingBox->setChecked(m.Spline);
  SmoothingBox->setEnabled(m.SplineEnabled);
  AutoUpdate->setChecked(m.AutoUpdate);
  LegendBox->setChecked(m.Legend);
  ErrorBarsCB->setChecked(m.ErrorBars);
  ErrorBarsCB->setEnabled(m.ErrorBarsEnabled);
  LabelPointCB->setChecked(m.LabelPoints);
  LabelPointCB->setEnabled(m.LabelPointsEnabled);
  doPrintCB->setChecked(m.PrintDescription);
  TitleEdit->setText(Q(m.Title));
  DescriptionEdit->setText(Q(m.Description));
  // The model decides whether OK is possible, so the button follows each change of table or
  // columns.
  OKBtn->setEnabled(m.OkEnabled);
  filling_ = false;
}

// Copies what the user has typed or set into the model without checking it; the checks come with
// the model's Ok. Table, column, scale and format choices are not read here, as their own events
// pass them on.
void TPlotSetupDlg::Take() {
  PlotSetupModel& m = model_;
  QLineEdit* edits[2][3] = {{MinXV, MaxXV, IntervalVX}, {MinYV, MaxYV, IntervalVY}};
  for (size_t a = 0; a < 2; ++a) {
    // The polar X limits are shown disabled and partly converted for another font, so reading them
    // would overwrite the model's texts with display text.
    if (!(a == 0 && m.isPolarPlot)) {
      m.MinText[a] = edits[a][0]->text().toStdString();
      m.MaxText[a] = edits[a][1]->text().toStdString();
    }
    m.IntervalText[a] = edits[a][2]->text().toStdString();
  }
  m.Grid = {GridX->isChecked(), GridY->isChecked()};
  m.SpinFirst = SpinFirst->value();
  m.SpinLast = SpinLast->value();
  m.Segments = SpinSegments->value();
  m.LabelFont = SFontBoxX->currentIndex();
  m.LabelSize = SizeVX->value();
  m.LabelStyle = StyleBoxX->currentIndex();
  m.LabelOrientation = OrientationBoxX->currentIndex();
  m.LineNo = LineBox->currentIndex();
  const int symbols = m.isBarPlot || !m.isNewPlot ? 22 : 16;
  // The row counts as Auto only when the model offers it; without that offer the same row would
  // not exist.
  m.SymbolAutoChosen = m.SymbolAuto && SymbolBox->currentIndex() == symbols;
  // Under Auto the last explicit symbol number is kept. A box with nothing chosen gives -1, which
  // becomes 0, no symbol.
  if (!m.SymbolAutoChosen) m.SymbolNo = std::max(0, SymbolBox->currentIndex());
  m.ColorAutoChosen = m.ColorAuto && ColorBox->currentIndex() == 16;
  if (!m.ColorAutoChosen) m.ColorNo = std::max(0, ColorBox->currentIndex());
  m.BarNo = BarBox->currentIndex();
  m.Spline = SmoothingBox->isChecked();
  m.AutoUpdate = AutoUpdate->isChecked();
  m.Legend = LegendBox->isChecked();
  m.ErrorBars = ErrorBarsCB->isChecked();
  m.LabelPoints = LabelPointCB->isChecked();
  m.PrintDescription = doPrintCB->isChecked();
  m.Title = TitleEdit->text().toStdString();
  m.Description = DescriptionEdit->text().toStdString();
}

// Offers the three number formats for axis 1 or 2 below its button. The digits are left as they
// are; DigitMenu does the reverse and keeps the letter.
void TPlotSetupDlg::StyleMenu(int axis) {
  QMenu menu(this);
  const char letter = model_.StyleLetter[static_cast<size_t>(axis - 1)];
  const struct {
    const char* text;
    char letter;
  } items[] = {{"Automatic", 'A'}, {"Fixed decimal", 'F'}, {"Exponential", 'E'}};
  for (const auto& it : items) {
    QAction* a = menu.addAction(it.text);
    a->setCheckable(true);
    // A letter other than A, F or E is shown as Exponential, so one entry is checked whatever the
    // model holds.
    a->setChecked(it.letter == letter || (it.letter == 'E' && letter != 'A' && letter != 'F'));
    const char l = it.letter;
    // The axis and letter are copied into the handler, since the loop has moved on by the time an
    // entry is picked.
    connect(a, &QAction::triggered, this, [this, axis, l] {
      Take();
      model_.SetFormat(axis, l, model_.Digits[static_cast<size_t>(axis - 1)]);
      Show();
    });
  }
  QPushButton* panel = axis == 1 ? XStylebox : YStyleBox;
  // The call blocks until the menu closes, so the menu can live on the stack.
  menu.exec(panel->mapToGlobal(QPoint(0, panel->height())));
}

void TPlotSetupDlg::DigitMenu(int axis) {
  QMenu menu(this);
  const int digits = model_.Digits[static_cast<size_t>(axis - 1)];
  for (int d = 0; d <= 9; ++d) {
    QAction* a = menu.addAction(QString::number(d));
    a->setCheckable(true);
    a->setChecked(d == digits);
    connect(a, &QAction::triggered, this, [this, axis, d] {
      Take();
      model_.SetFormat(axis, model_.StyleLetter[static_cast<size_t>(axis - 1)], d);
      Show();
    });
  }
  QPushButton* panel = axis == 1 ? XDigitBox : YDigitBox;
  menu.exec(panel->mapToGlobal(QPoint(0, panel->height())));
}

// Turns the field the model refused into the control to put the cursor in. A refused row range
// points to the last run, and a field not listed gives null, which Focus ignores.
QWidget* TPlotSetupDlg::FieldWidget(PlotSetupField f) const {
  switch (f) {
    case PlotSetupField::SpinFirst: return SpinFirst;
    case PlotSetupField::SpinLast:
    case PlotSetupField::Rows: return SpinLast;
    case PlotSetupField::MinX: return MinXV;
    case PlotSetupField::MaxX: return MaxXV;
    case PlotSetupField::IntervalX: return IntervalVX;
    case PlotSetupField::MinY: return MinYV;
    case PlotSetupField::MaxY: return MaxYV;
    case PlotSetupField::IntervalY: return IntervalVY;
    default: return nullptr;
  }
}

void TPlotSetupDlg::OkClicked() {
  // The latest edits have to reach the model before it judges them; plain typing sends no event
  // that would have done so.
  Take();
  if (!model_.OkEnabled) return;
  if (model_.Ok()) {
    accept();
    return;
  }
  // A refusal keeps the dialog open. Show comes before Focus, because refilling an edit would undo
  // the selection of its text.
  Show();
  Focus(FieldWidget(model_.RefusedField));
}

// The Cancel button, Escape and closing the window all end here, so the model hears of a cancel
// whichever way it happens.
void TPlotSetupDlg::reject() {
  model_.Cancel();
  TDlgForm::reject();
}

// ---- String label skip --------------------------------------------------------------

TSkipStrLabelDlg::TSkipStrLabelDlg(int skip, QWidget* parent) : TDlgForm(parent), Skip(skip) {
  setObjectName("SkipStrLabel");
  setWindowTitle("String Label Setup");
  auto* v = new QVBoxLayout(this);
  Label1 = new TextLabel(Q(SkipLabelCaption(skip)));
  Label3 = new TextLabel("that is displayed.  Enter the number of labels to be skipped.");
  SkipEdit = new QSpinBox;
  // Set before the value: a spin box stops at 99 by default, so a proposed skip of 150 would
  // otherwise become 99.
  SkipEdit->setRange(0, 10000);
  SkipEdit->setValue(skip);
  v->addWidget(Label1);
  v->addWidget(Label3);
  v->addWidget(SkipEdit);
  auto* b = new QHBoxLayout;
  BitBtn1 = new QPushButton("OK");
  BitBtn2 = new QPushButton("Cancel");
  b->addWidget(BitBtn1);
  b->addWidget(BitBtn2);
  v->addLayout(b);
  connect(BitBtn1, &QPushButton::clicked, this, [this] {
    // Skip changes only on OK; after a cancel it still holds the proposed number, so a caller must
    // look at the dialog's result first.
    Skip = SkipEdit->value();
    accept();
  });
  connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

// ---- Delete Plot Window -------------------------------------------------------------

TDeletePlotDlg::TDeletePlotDlg(QWidget* parent) : TDlgForm(parent) {
  setObjectName("DeletePlot");
  setWindowTitle("Delete Plot Window");
  HelpContext = 70;
  auto* v = new QVBoxLayout(this);
  PlotListBox = new QListWidget;
  PlotListBox->setSelectionMode(QAbstractItemView::MultiSelection);
  const PlotList& plots = Plots();
  // One row for each tab in tab order, so that row i stands for plot number i + 1.
  for (const PlotTab& t : plots.Tabs) PlotListBox->addItem(" " + Q(t.UserCaption));
  // With no valid current tab the first row is proposed; the count test below covers a list
  // without plots.
  const int current = plots.Current >= 0 && plots.Current < plots.Count() ? plots.Current : 0;
  if (PlotListBox->count() > 0) {
    PlotListBox->item(current)->setSelected(true);
    PlotListBox->scrollToItem(PlotListBox->item(current), QAbstractItemView::PositionAtTop);
  }
  v->addWidget(PlotListBox);
  auto* b = new QHBoxLayout;
  Delete = new QPushButton("Delete");
  CancelBtn = new QPushButton("Cancel");
  b->addWidget(Delete);
  b->addWidget(CancelBtn);
  v->addLayout(b);
  connect(Delete, &QPushButton::clicked, this, [this] {
    std::vector<int> numbers;
    for (int i = 0; i < PlotListBox->count(); ++i)
      if (PlotListBox->item(i)->isSelected()) numbers.push_back(i + 1);
    // Rows 0 and 2 are passed as plots 1 and 3. The answer is kept for the command, which shows
    // that tab, or only synchronises the form when it is negative.
    NextTab = DeletePlots(Plots(), numbers);
    accept();
  });
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

// ---- Scale limits -------------------------------------------------------------------

TScaleMinMax::TScaleMinMax(const QString& caption, double minV, double maxV, QWidget* parent)
    : TDlgForm(parent), MinV(minV), MaxV(maxV) {
  setObjectName("ScaleMinMax");
  setWindowTitle(caption);
  auto* g = new QGridLayout(this);
  // Ten significant digits are shown, and OK reads the text back: one third appears as
  // 0.3333333333 and returns as that, even if untouched.
  MinEdit = new QLineEdit(QString::number(minV, 'g', 10));
  MaxEdit = new QLineEdit(QString::number(maxV, 'g', 10));
  g->addWidget(new TextLabel("Minimum Value"), 0, 0);
  g->addWidget(MinEdit, 0, 1);
  g->addWidget(new TextLabel("Maximum Value"), 1, 0);
  g->addWidget(MaxEdit, 1, 1);
  OKBtn = new QPushButton("OK");
  BitBtn1 = new QPushButton("Cancel");
  g->addWidget(OKBtn, 2, 0);
  g->addWidget(BitBtn1, 2, 1);
  connect(OKBtn, &QPushButton::clicked, this, [this] {
    double v = 0;
    // Text that is no number sounds the first program sound and leaves the dialog open with the
    // text selected.
    if (!ParsePlainNumber(MinEdit->text().toStdString(), v)) {
      PlaySound(FormatInfo().Sounds[0]);
      Focus(MinEdit);
      return;
    }
    // Set before the maximum is checked, so the two values form a pair only once the dialog has
    // been accepted.
    MinV = v;
    if (!ParsePlainNumber(MaxEdit->text().toStdString(), v)) {
      PlaySound(FormatInfo().Sounds[0]);
      Focus(MaxEdit);
      return;
    }
    MaxV = v;
    accept();
  });
  connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);
}

// ---- The commands -------------------------------------------------------------------

namespace {

// Brings the tab with this 0-based index to the front and redraws it. A negative index means there
// is none to show, and the form is only matched to the plot list.
void ShowPlotTab(int index) {
  TPlotForm* form = PlotForm();
  if (form == nullptr) return;
  if (index < 0) {
    form->Sync();
    return;
  }
  form->ShowTab(index);
  if (ChildWindows().Exists(kSlotPlot)) {
    ChildWindows().ShowChild(kSlotPlot);
    ChildWindows().BringToFront(kSlotPlot);
  }
  form->Redraw();
}

// Runs the setup dialog in one mode from start to finish. An overlay needs a current tab, which is
// freshened first, and a 3-D tab is handed to the X-Y-Z dialog instead.
void RunPlotSetup(PlotSetupModel::Mode mode, QWidget* parent) {
  if (mode == PlotSetupModel::Mode::Overlay) {
    const PlotTab* front = Plots().CurrentTab();
    if (front == nullptr) return;
    // Points over a 3-D plot come from the X-Y-Z dialog.
    if (front->Is3D()) {
      OpenContourSetup(parent, ContourSetupMode::Overlay);
      return;
    }
    // Current is 0-based and Freshen takes a plot number, hence the 1 added.
    Plots().Freshen(Plots().Current + 1);
  }
  // Declared before the model, which is given its address, so it is destroyed after it.
  FontMeasure measure;
  PlotSetupModel m(&measure);
  // Lets the model ask for a label skip without knowing a dialog; -1 tells it that the user
  // cancelled. It is set before Activate, so the model has it from the start.
  m.AskSkip = [parent](int proposed) {
    TSkipStrLabelDlg d(proposed, parent);
    return d.exec() == QDialog::Accepted ? d.Skip : -1;
  };
  // When the model cannot start in this mode no dialog opens and the plots form is left alone.
  if (!m.Activate(mode)) return;
  TPlotSetupDlg d(m, parent);
  const bool ok = d.exec() == QDialog::Accepted;
  // After an accepted overlay the tab's hot-wired curves are refreshed, and the tab is freshened
  // again only if that reports true.
  if (ok && mode == PlotSetupModel::Mode::Overlay)
    if (PlotTab* t = Plots().Tab(m.PlotNumber); t != nullptr && RefreshHotWiredCurves(*t)) Plots().Freshen(m.PlotNumber);
  if (ok)
    ShowPlotTab(m.PlotNumber - 1);
  else if (TPlotForm* form = PlotForm())
    form->Sync();
}

}  // namespace

void InstallPlotSetupDialogs(QWidget* parent) {
  const struct {
    const char* id;
    PlotSetupModel::Mode mode;
  } kinds[] = {{"Dialog:NewPlotWindow", PlotSetupModel::Mode::XY},
               {"Dialog:NewXYPlot", PlotSetupModel::Mode::XY},
               {"Dialog:NewBarPlot", PlotSetupModel::Mode::Bar},
               {"Dialog:NewPolarPlot", PlotSetupModel::Mode::Polar},
               {"Dialog:OverlayPlot", PlotSetupModel::Mode::Overlay}};
  for (const auto& k : kinds) {
    // Copied for the handler, which runs long after this table has gone.
    const PlotSetupModel::Mode mode = k.mode;
    Commands().Add({k.id, "", "", {}, [mode, parent] { RunPlotSetup(mode, parent); }});
  }
  Commands().Add({"Dialog:DeletePlotWindow", "", "", {}, [parent] {
                    // Freshened before the dialog is built, since its constructor reads the plot
                    // list once.
                    if (Plots().CurrentTab() != nullptr) Plots().Freshen(Plots().Current + 1);
                    TDeletePlotDlg d(parent);
                    if (d.exec() != QDialog::Accepted) return;
                    if (d.NextTab < 0) {
                      if (TPlotForm* form = PlotForm()) form->Sync();
                      return;
                    }
                    ShowPlotTab(d.NextTab);
                  }});
}

}  // namespace zor
