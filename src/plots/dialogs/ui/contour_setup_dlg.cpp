/*
 * Shows a ContourSetupModel in a dialog and hands the user's choices back to it. The usual round
 * is that a handler copies the fields into the model with Take, calls the model's method for the
 * event, and rewrites the widgets with ShowModel. While ShowModel runs, filling_ is set, so the
 * signals it causes don't start another round. OK runs the model's calculation inside the click;
 * progress reports arrive in ShowProgress, which keeps events flowing so that the Abort button can
 * set abort_.
 */
#include "plots/dialogs/ui/contour_setup_dlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include "core/errors.h"
#include "core/options.h"
#include "core/ui/fonts.h"
#include "core/ui/plain_text.h"
#include "plots/draw/draw_context.h"
#include "plots/draw/plot_pens.h"
#include "plots/ui/qpainter_plot_canvas.h"
#include "tables/table_model.h"

namespace zor {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Selects the content as well, so that typing replaces a refused value; a null widget is ignored.
void Focus(QWidget* w) {
  if (w == nullptr) return;
  w->setFocus();
  if (auto* e = qobject_cast<QLineEdit*>(w)) e->selectAll();
  if (auto* s = qobject_cast<QSpinBox*>(w)) s->selectAll();
}

// Refills the list just when its names have changed, because ShowModel runs after clicks in the
// list and a refill would lose the scroll position.
void FillList(QListWidget* list, const std::vector<ContourColumnItem>& items) {
  bool same = list->count() == static_cast<int>(items.size());
  for (int i = 0; same && i < list->count(); ++i) same = list->item(i)->text() == Q(items[static_cast<size_t>(i)].Name);
  if (same) return;
  list->clear();
  for (const ContourColumnItem& it : items) list->addItem(Q(it.Name));
}

}  // namespace

// Draws a row of the colour, line or symbol box as a sample of what it stands for; the meaning
// comes from the row number, not from the item's text.
void PointLookDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  p->save();
  const QRect r = option.rect;
  const bool selected = (option.state & QStyle::State_Selected) != 0;
  // The background is painted here because the base class isn't called; the selection would
  // otherwise not show.
  p->fillRect(r, selected ? option.palette.highlight() : option.palette.base());
  const int n = index.row();
  switch (kind_) {
    case Colour:
      p->fillRect(r.adjusted(2, 2, -2, -2), ColorByIndex(n));
      p->setPen(Qt::white);
      // An outline drawn with a one-pixel pen reaches one pixel beyond its rectangle on the right
      // and bottom, hence -3 where the fill has -2.
      p->drawRect(r.adjusted(2, 2, -3, -3));
      break;
    case Line:
      // Rows 0 and 1 are passed as they stand, while row 2, Thick, goes in as 3.
      DrawLineStyleSample(*p, n == 2 ? 3 : n, r, true, selected);
      break;
    case Symbol:
      if (n == 0) {
        p->setPen(Qt::black);
        p->drawText(r.adjusted(10, 2, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, "None");
      } else {
        QPainterPlotCanvas canvas(*p, true);
        DrawContext ctx;
        const CanvasRect plot{r.left(), r.top(), r.right(), r.bottom()};
        // The sample takes the colour chosen in the colour box; with none chosen, index -1 becomes
        // 0.
        const int colour = colourBox_ != nullptr ? std::max(0, colourBox_->currentIndex()) : 0;
        DrawPlotSymbol(ctx, canvas, r.center().x(), r.center().y(), n == 1 ? 8 : 9, colour, 8, 0, plot, r.center().y());
      }
      break;
  }
  p->restore();
}

// Builds the widgets in three columns, connects them and then fills them from the model. Items and
// ranges are set before the signals are connected, so building the dialog runs no handler.
TContourSetupDlg::TContourSetupDlg(ContourSetupModel& m, QWidget* parent) : TDlgForm(parent), model_(m) {
  setObjectName("ContourSetup");
  HelpContext = 227;
  m.Progress = this;
  auto* top = new QHBoxLayout(this);

  // Left: table, layout, the three lists and the rows.
  auto* left = new QVBoxLayout;
  auto* tableBox = new QGroupBox("Table");
  auto* tl = new QVBoxLayout(tableBox);
  WhichTableBox = new QComboBox;
  TableIDBox = new QComboBox;
  tl->addWidget(WhichTableBox);
  tl->addWidget(TableIDBox);
  left->addWidget(tableBox);
  GroupTypeBox = new QGroupBox("Type");
  auto* typeL = new QHBoxLayout(GroupTypeBox);
  ColumnsRB = new QRadioButton("3-column data");
  TableRB = new QRadioButton("2-D table data");
  typeL->addWidget(ColumnsRB);
  typeL->addWidget(TableRB);
  left->addWidget(GroupTypeBox);
  auto* lists = new QHBoxLayout;
  // The list is passed as a reference to the member pointer, so the call both creates the widget
  // and stores it.
  auto makeList = [&](const char* caption, QListWidget*& list) {
    auto* l = new QVBoxLayout;
    l->addWidget(new TextLabel(caption));
    list = new QListWidget;
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setMinimumWidth(90);
    l->addWidget(list);
    lists->addLayout(l);
  };
  makeList("X-Axis", ListBoxX);
  makeList("Y-Axis", ListBoxY);
  makeList("Z-Axis", ListBoxZ);
  left->addLayout(lists);
  GroupRowBox = new QGroupBox("Rows");
  auto* rows = new QHBoxLayout(GroupRowBox);
  SpinFirst = new QSpinBox;
  SpinLast = new QSpinBox;
  SpinFirst->setRange(1, 99999);
  SpinLast->setRange(1, 99999);
  rows->addWidget(new TextLabel("First"));
  rows->addWidget(SpinFirst);
  rows->addWidget(new TextLabel("Last"));
  rows->addWidget(SpinLast);
  left->addWidget(GroupRowBox);
  auto* box2D = new QHBoxLayout;
  auto make2D = [&](const char* caption, QGroupBox*& box, QLineEdit*& first, QLineEdit*& last) {
    box = new QGroupBox(caption);
    auto* l = new QHBoxLayout(box);
    first = new QLineEdit;
    last = new QLineEdit;
    l->addWidget(first);
    l->addWidget(new TextLabel("to"));
    l->addWidget(last);
    box2D->addWidget(box);
  };
  make2D("Rows", RowBox2D, FirstRow2D, LastRow2D);
  make2D("Columns", ColBox2D, FirstCol2D, LastCol2D);
  left->addLayout(box2D);
  top->addLayout(left);

  // Middle: the axes and the contour variable.
  auto* mid = new QVBoxLayout;
  // Both axes get the same grid of widgets, each stored through a reference to its member. The two
  // radio buttons exclude each other because they share the group box as parent, so X and Y don't
  // disturb one another.
  auto makeAxis = [&](const char* caption, QLineEdit*& minE, QLineEdit*& maxE, QLineEdit*& intE, QLabel*& intL,
                      QRadioButton*& lin, QRadioButton*& log, QPushButton*& style, QPushButton*& digit,
                      QCheckBox*& grid) {
    auto* box = new QGroupBox(caption);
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
    lin = new QRadioButton("Linear");
    log = new QRadioButton("Log");
    auto* radios = new QHBoxLayout;
    radios->addWidget(lin);
    radios->addWidget(log);
    g->addLayout(radios, 3, 0, 1, 2);
    style = new QPushButton("A");
    digit = new QPushButton("3");
    style->setFixedWidth(28);
    digit->setFixedWidth(28);
    grid = new QCheckBox("Grid lines");
    auto* fmt = new QHBoxLayout;
    fmt->addWidget(new TextLabel("Format"));
    fmt->addWidget(style);
    fmt->addWidget(digit);
    fmt->addWidget(grid);
    g->addLayout(fmt, 4, 0, 1, 2);
    mid->addWidget(box);
  };
  makeAxis("X-Axis", MinXV, MaxXV, IntervalVX, IntervalX, LinearX, LogX, XStylebox, XDigitBox, GridX);
  makeAxis("Y-Axis", MinYV, MaxYV, IntervalVY, IntervalY, LinearY, LogY, YStyleBox, YDigitBox, GridY);
  GroupBox3 = new QGroupBox("Contour Variable");
  // A group box that isn't checkable sends no clicked signal, so presses on it are caught in
  // eventFilter.
  GroupBox3->installEventFilter(this);
  auto* zg = new QGridLayout(GroupBox3);
  MinZV = new QLineEdit;
  MaxZV = new QLineEdit;
  IntervalVZ = new QLineEdit;
  IntervalZ = new TextLabel("Interval");
  zg->addWidget(new TextLabel("First"), 0, 0);
  zg->addWidget(MinZV, 0, 1);
  zg->addWidget(new TextLabel("Last"), 1, 0);
  zg->addWidget(MaxZV, 1, 1);
  zg->addWidget(IntervalZ, 2, 0);
  zg->addWidget(IntervalVZ, 2, 1);
  mid->addWidget(GroupBox3);
  top->addLayout(mid);

  // Right: the kind, the method and the tab.
  auto* right = new QVBoxLayout;
  GroupBox6 = new QGroupBox;
  auto* kinds = new QVBoxLayout(GroupBox6);
  LinesB = new QRadioButton("Isometric Lines");
  BandsB = new QRadioButton("Color Bands");
  GradientRB = new QRadioButton("Gradient Plot");
  Plot3DRB = new QRadioButton("3-D Surface");
  Plot3DPtsRB = new QRadioButton("3-D Points");
  for (QRadioButton* b : {LinesB, BandsB, GradientRB, Plot3DRB, Plot3DPtsRB}) kinds->addWidget(b);
  LegendBox = new QCheckBox;
  kinds->addWidget(LegendBox);
  right->addWidget(GroupBox6);
  ResolutionBox = new QGroupBox("Interpolation");
  auto* rl = new QGridLayout(ResolutionBox);
  MethodBox = new QComboBox;
  MethodBox->addItems({"Radial basis function", "Bi-quadratic polynomial"});
  rl->addWidget(MethodBox, 0, 0, 1, 2);
  ResolutionInd = new QSlider(Qt::Horizontal);
  ResolutionInd->setRange(0, 101);
  SmoothIndic = new QSlider(Qt::Horizontal);
  SmoothIndic->setRange(0, 5);
  SmoothLabel = new TextLabel("Smoothing");
  rl->addWidget(new TextLabel("Resolution"), 1, 0);
  rl->addWidget(ResolutionInd, 1, 1);
  rl->addWidget(SmoothLabel, 2, 0);
  rl->addWidget(SmoothIndic, 2, 1);
  right->addWidget(ResolutionBox);
  PointsBox = new QGroupBox("Points");
  auto* pl = new QGridLayout(PointsBox);
  ColorBox = new QComboBox;
  SymbolBox = new QComboBox;
  LineBox = new QComboBox;
  for (int i = 0; i < 16; ++i) ColorBox->addItem(QString::number(i));
  SymbolBox->addItems({"None", "Sphere"});
  LineBox->addItems({"None", "Solid", "Thick"});
  ColorBox->setItemDelegate(new PointLookDelegate(PointLookDelegate::Colour, ColorBox, ColorBox));
  SymbolBox->setItemDelegate(new PointLookDelegate(PointLookDelegate::Symbol, ColorBox, SymbolBox));
  LineBox->setItemDelegate(new PointLookDelegate(PointLookDelegate::Line, ColorBox, LineBox));
  SizeTrack = new QSlider(Qt::Horizontal);
  SizeTrack->setRange(4, 18);
  pl->addWidget(new TextLabel("Color"), 0, 0);
  pl->addWidget(ColorBox, 0, 1);
  pl->addWidget(new TextLabel("Symbol"), 1, 0);
  pl->addWidget(SymbolBox, 1, 1);
  pl->addWidget(new TextLabel("Line"), 2, 0);
  pl->addWidget(LineBox, 2, 1);
  pl->addWidget(new TextLabel("Size"), 3, 0);
  pl->addWidget(SizeTrack, 3, 1);
  right->addWidget(PointsBox);
  auto* tabInfo = new QGridLayout;
  TitleEdit = new QLineEdit;
  // setText cuts longer titles to this length as well, and Take then stores the cut one.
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
  ProgressPanel = new QWidget;
  auto* pp = new QVBoxLayout(ProgressPanel);
  pp->addWidget(new TextLabel("Calculations in progress...."));
  ProgressBar1 = new QProgressBar;
  ProgressBar1->setRange(0, 100);
  AbortBtn = new QPushButton("Abort");
  pp->addWidget(ProgressBar1);
  pp->addWidget(AbortBtn);
  ProgressPanel->hide();
  right->addWidget(ProgressPanel);
  right->addStretch();
  auto* buttons = new QHBoxLayout;
  OKBtn = new QPushButton("OK");
  CancelBtn = new QPushButton("Cancel");
  OKBtn->setDefault(true);
  buttons->addWidget(OKBtn);
  buttons->addWidget(CancelBtn);
  right->addLayout(buttons);
  top->addLayout(right);

  // Events: take the widgets, run the model's handler, show the answer.
  auto run = [this](auto&& op) {
    // A change that ShowModel makes itself must not be taken as the user's, or half-filled widgets
    // would be copied into the model.
    if (filling_) return;
    Take();
    op();
    ShowModel();
  };
  // run is captured by copy here and below, as the local lambda ends with the constructor.
  connect(WhichTableBox, &QComboBox::currentIndexChanged, this, [this, run](int i) {
    run([&] {
      // The index is -1 when the box has no current item, which must not reach the vector.
      if (i >= 0 && i < static_cast<int>(model_.TableKindItems.size()))
        model_.ChooseTableKind(model_.TableKindItems[static_cast<size_t>(i)]);
    });
  });
  connect(TableIDBox, &QComboBox::currentIndexChanged, this,
          [this, run](int i) { run([&] { model_.ChooseTableTab(i, CtrlHeld()); }); });
  // itemClicked comes from the mouse and not from setCurrentRow, and it also comes when the
  // current row is clicked again.
  connect(ListBoxX, &QListWidget::itemClicked, this,
          [this, run] { run([&] { model_.ChooseX(ListBoxX->currentRow(), CtrlHeld()); }); });
  connect(ListBoxY, &QListWidget::itemClicked, this,
          [this, run] { run([&] { model_.ChooseY(ListBoxY->currentRow(), CtrlHeld()); }); });
  connect(ListBoxZ, &QListWidget::itemClicked, this,
          [this, run] { run([&] { model_.ChooseZ(ListBoxZ->currentRow(), CtrlHeld()); }); });
  // clicked is sent for user action; setChecked in ShowModel does not cause it.
  connect(ColumnsRB, &QRadioButton::clicked, this, [this, run] { run([&] { model_.ColumnsRBClick(CtrlHeld()); }); });
  connect(TableRB, &QRadioButton::clicked, this, [this, run] { run([&] { model_.TableRBClick(CtrlHeld()); }); });
  const std::pair<QRadioButton*, ContourKind> kindButtons[] = {{LinesB, ContourKind::Lines},
                                                               {BandsB, ContourKind::Bands},
                                                               {GradientRB, ContourKind::Gradient},
                                                               {Plot3DRB, ContourKind::Surface3D},
                                                               {Plot3DPtsRB, ContourKind::Points3D}};
  for (const auto& [button, kind] : kindButtons) {
    const ContourKind k = kind;
    connect(button, &QRadioButton::clicked, this, [this, run, k] { run([&] { model_.SetKind(k); }); });
  }
  // Axis numbers in the model's methods start at 1 for X, while its arrays start at 0.
  connect(LinearX, &QRadioButton::clicked, this, [this, run] { run([&] { model_.SetLog(1, false); }); });
  connect(LogX, &QRadioButton::clicked, this, [this, run] { run([&] { model_.SetLog(1, true); }); });
  connect(LinearY, &QRadioButton::clicked, this, [this, run] { run([&] { model_.SetLog(2, false); }); });
  connect(LogY, &QRadioButton::clicked, this, [this, run] { run([&] { model_.SetLog(2, true); }); });
  // This signal also fires when ShowModel changes the index; filling_ in run stops it there.
  connect(MethodBox, &QComboBox::currentIndexChanged, this, [this, run](int i) { run([&] { model_.SetMethod(i); }); });
  connect(XStylebox, &QPushButton::clicked, this, [this] { StyleMenu(1); });
  connect(YStyleBox, &QPushButton::clicked, this, [this] { StyleMenu(2); });
  connect(XDigitBox, &QPushButton::clicked, this, [this] { DigitMenu(1); });
  connect(YDigitBox, &QPushButton::clicked, this, [this] { DigitMenu(2); });
  // The symbol sample is painted in the chosen colour, so it has to be redrawn.
  connect(ColorBox, &QComboBox::currentIndexChanged, this, [this] { SymbolBox->update(); });
  connect(SizeTrack, &QSlider::valueChanged, this, [this] { SymbolBox->update(); });
  connect(AbortBtn, &QPushButton::clicked, this, [this] {
    PlaySound(FormatInfo().Sounds[0]);
    // Just a flag is set: the calculation learns of it when it asks AbortRequested.
    abort_ = true;
    ProgressPanel->hide();
  });
  connect(OKBtn, &QPushButton::clicked, this, &TContourSetupDlg::OkClicked);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  ShowModel();
}

// Reads the key at the moment of the call, as the signals themselves carry no modifier keys.
bool TContourSetupDlg::CtrlHeld() {
  return (QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier) != 0;
}

// Runs a press on the contour variable box through the same take, act and show steps as the
// connected signals, and consumes it. Other events go on to the base class.
bool TContourSetupDlg::eventFilter(QObject* watched, QEvent* e) {
  if (watched == GroupBox3 && e->type() == QEvent::MouseButtonPress && !filling_) {
    Take();
    model_.GroupBox3Click(true);
    ShowModel();
    return true;
  }
  return TDlgForm::eventFilter(watched, e);
}

bool TContourSetupDlg::AbortRequested() { return abort_; }

void TContourSetupDlg::ShowProgress(std::string_view, double fraction) {
  // The Abort click has hidden the panel; a late report must not bring it back.
  if (abort_) return;
  if (!ProgressPanel->isVisible()) ProgressPanel->show();
  // A fraction from 0 to 1 becomes a whole percentage: 0.376 shows as 38.
  ProgressBar1->setValue(static_cast<int>(std::lround(fraction * 100)));
  // The calculation occupies the GUI thread, so without this call the Abort click would not
  // arrive. Slots can therefore run in the middle of OKBtnClick.
  QApplication::processEvents();
}

void TContourSetupDlg::HideProgress() { ProgressPanel->hide(); }

// Copies the plain fields into the model. Kind, log choice, method, format, table and column
// choices are absent here: they reach the model through its own methods when their signal comes.
void TContourSetupDlg::Take() {
  ContourSetupModel& m = model_;
  m.SpinFirst = SpinFirst->value();
  m.SpinLast = SpinLast->value();
  m.FirstRow2D = FirstRow2D->text().toStdString();
  m.LastRow2D = LastRow2D->text().toStdString();
  m.FirstCol2D = FirstCol2D->text().toStdString();
  m.LastCol2D = LastCol2D->text().toStdString();
  // Rows are the axes X, Y and Z; columns are minimum, maximum and interval, in the order of the
  // numbers EditLimit gets.
  QLineEdit* edits[3][3] = {{MinXV, MaxXV, IntervalVX}, {MinYV, MaxYV, IntervalVY}, {MinZV, MaxZV, IntervalVZ}};
  for (int a = 0; a < 3; ++a) {
    const std::string* shown[3] = {&m.MinText[static_cast<size_t>(a)], &m.MaxText[static_cast<size_t>(a)],
                                   &m.IntervalText[static_cast<size_t>(a)]};
    for (int w = 0; w < 3; ++w) {
      const std::string text = edits[a][w]->text().toStdString();
      // Just a text that differs from the model's is passed on as an edit, so limits the model
      // filled in itself don't count as typed. With the X maximum changed, the call is
      // EditLimit(1, 1, text).
      if (text != *shown[w]) m.EditLimit(a + 1, w, text);
    }
  }
  m.Grid = {GridX->isChecked(), GridY->isChecked()};
  m.LegendBox = LegendBox->isChecked();
  m.ResolutionPosition = ResolutionInd->value();
  m.SmoothPosition = SmoothIndic->value();
  // A box with no current item gives -1, which the model gets as 0.
  m.PointColor = std::max(0, ColorBox->currentIndex());
  m.PointSymbol = std::max(0, SymbolBox->currentIndex());
  m.PointLine = std::max(0, LineBox->currentIndex());
  m.PointSize = SizeTrack->value();
  m.Title = TitleEdit->text().toStdString();
  m.Description = DescriptionEdit->text().toStdString();
  m.PrintDescription = doPrintCB->isChecked();
}

// Writes the model's state into the widgets, so text not yet fetched by Take is lost; handlers
// therefore call Take first.
void TContourSetupDlg::ShowModel() {
  ContourSetupModel& m = model_;
  // Clearing and refilling the combo boxes sends index signals; the flag holds back the handlers
  // until the widgets agree with the model.
  filling_ = true;
  setWindowTitle(Q(m.Caption));
  WhichTableBox->clear();
  for (int k : m.TableKindItems) WhichTableBox->addItem(Q(TableWindowCaption(k)), k);
  WhichTableBox->setCurrentIndex(static_cast<int>(
      std::find(m.TableKindItems.begin(), m.TableKindItems.end(), m.TN) - m.TableKindItems.begin()));
  TableIDBox->clear();
  for (const std::string& t : m.TableTabs()) TableIDBox->addItem(Q(t));
  TableIDBox->setCurrentIndex(m.TableTab);
  TableIDBox->setVisible(m.TableIDBoxVisible);
  // Qt ignores unchecking the checked button of an exclusive group, so the order of the two calls
  // does not matter: checking the other one switches it off.
  ColumnsRB->setChecked(!m.is2D);
  TableRB->setChecked(m.is2D);
  GroupTypeBox->setVisible(m.TypeBoxVisible);
  for (QListWidget* l : {ListBoxX, ListBoxY, ListBoxZ}) {
    FillList(l, m.Items);
    l->setVisible(!m.is2D);
  }
  ListBoxX->setCurrentRow(m.XItem);
  ListBoxY->setCurrentRow(m.YItem);
  ListBoxZ->setCurrentRow(m.ZItem);
  if (m.XItem < 0) ListBoxX->clearSelection();
  if (m.YItem < 0) ListBoxY->clearSelection();
  if (m.ZItem < 0) ListBoxZ->clearSelection();
  ListBoxZ->setStyleSheet(m.ZListYellow ? "QListWidget { background: yellow; }" : "");
  GroupRowBox->setVisible(!m.is2D);
  RowBox2D->setVisible(m.is2D);
  ColBox2D->setVisible(m.is2D);
  SpinFirst->setValue(m.SpinFirst);
  SpinLast->setValue(m.SpinLast);
  FirstRow2D->setText(Q(m.FirstRow2D));
  LastRow2D->setText(Q(m.LastRow2D));
  FirstCol2D->setText(Q(m.FirstCol2D));
  LastCol2D->setText(Q(m.LastCol2D));
  // X and Y share one loop; a is 0 or 1 and indexes the model's arrays as well. Z, at index 2,
  // follows separately because it has no log, format or grid widgets.
  struct AxisWidgets {
    QLineEdit *minE, *maxE, *intE;
    QLabel* intL;
    QRadioButton *lin, *log;
    QPushButton *style, *digit;
    QCheckBox* grid;
  } axes[2] = {{MinXV, MaxXV, IntervalVX, IntervalX, LinearX, LogX, XStylebox, XDigitBox, GridX},
               {MinYV, MaxYV, IntervalVY, IntervalY, LinearY, LogY, YStyleBox, YDigitBox, GridY}};
  for (size_t a = 0; a < 2; ++a) {
    const AxisWidgets& w = axes[a];
    w.minE->setText(Q(m.MinText[a]));
    w.maxE->setText(Q(m.MaxText[a]));
    w.intE->setText(Q(m.IntervalText[a]));
    w.minE->setEnabled(m.LimitsEnabled[a]);
    w.maxE->setEnabled(m.LimitsEnabled[a]);
    // A log axis shows no interval, whatever IntervalsVisible says.
    w.intE->setVisible(m.IntervalsVisible && !m.Log[a]);
    w.intL->setVisible(m.IntervalsVisible && !m.Log[a]);
    w.lin->setChecked(!m.Log[a]);
    w.log->setChecked(m.Log[a]);
    w.style->setText(QString(QChar(m.StyleLetter[a])));
    w.digit->setText(QString::number(m.Digits[a]));
    w.digit->setEnabled(m.DigitsEnabled[a]);
    w.style->setVisible(m.FormatsVisible);
    w.digit->setVisible(m.FormatsVisible);
    w.grid->setChecked(m.Grid[a]);
    w.grid->setVisible(m.GridBoxesVisible);
  }
  MinZV->setText(Q(m.MinText[2]));
  MaxZV->setText(Q(m.MaxText[2]));
  IntervalVZ->setText(Q(m.IntervalText[2]));
  MinZV->setEnabled(m.LimitsEnabled[2]);
  MaxZV->setEnabled(m.LimitsEnabled[2]);
  IntervalVZ->setVisible(m.IntervalsVisible);
  IntervalZ->setVisible(m.IntervalsVisible);
  GroupBox3->setTitle(Q(m.ZGroupCaption));
  QRadioButton* kindButton[5] = {LinesB, BandsB, GradientRB, Plot3DRB, Plot3DPtsRB};
  // kindButton must keep the order of ContourKind, as the enum's number is compared with the
  // index.
  for (size_t k = 0; k < 5; ++k) {
    kindButton[k]->setChecked(static_cast<size_t>(m.Kind) == k);
    kindButton[k]->setEnabled(m.KindEnabled[k]);
  }
  LegendBox->setText(Q(m.LegendCaption));
  LegendBox->setChecked(m.LegendBox);
  LegendBox->setVisible(m.LegendVisible);
  MethodBox->setCurrentIndex(m.Method);
  ResolutionBox->setVisible(m.ResolutionVisible);
  ResolutionInd->setValue(m.ResolutionPosition);
  SmoothIndic->setValue(m.SmoothPosition);
  SmoothIndic->setVisible(m.SmoothVisible);
  SmoothLabel->setVisible(m.SmoothVisible);
  PointsBox->setVisible(m.PointsBoxVisible);
  ColorBox->setCurrentIndex(m.PointColor);
  SymbolBox->setCurrentIndex(m.PointSymbol);
  LineBox->setCurrentIndex(m.PointLine);
  SizeTrack->setValue(m.PointSize);
  TitleEdit->setText(Q(m.Title));
  DescriptionEdit->setText(Q(m.Description));
  doPrintCB->setChecked(m.PrintDescription);
  // For 2-D data the button is enabled even when OkEnabled is false.
  OKBtn->setEnabled(m.OkEnabled || m.is2D);
  filling_ = false;
}

// Offers the number format of axis 1 or 2 under its button, with the current one ticked. names and
// letters run in parallel: Exponential stands for E.
void TContourSetupDlg::StyleMenu(int axis) {
  QMenu menu(this);
  const char* names[3] = {"Automatic", "Fixed decimal", "Exponential"};
  const char letters[3] = {'A', 'F', 'E'};
  for (int i = 0; i < 3; ++i) {
    QAction* a = menu.addAction(names[i]);
    a->setCheckable(true);
    a->setChecked(model_.StyleLetter[static_cast<size_t>(axis - 1)] == letters[i]);
    const char letter = letters[i];
    // Take comes first because ShowModel would overwrite limits typed but not yet fetched. The
    // digits are passed back unchanged.
    connect(a, &QAction::triggered, this, [this, axis, letter] {
      Take();
      model_.SetFormat(axis, letter, model_.Digits[static_cast<size_t>(axis - 1)]);
      ShowModel();
    });
  }
  QPushButton* b = axis == 1 ? XStylebox : YStyleBox;
  // exec waits until the menu closes, so the menu can live on the stack; the point is the button's
  // lower left corner.
  menu.exec(b->mapToGlobal(QPoint(0, b->height())));
}

// Changes the digits and keeps the letter, the counterpart of StyleMenu.
void TContourSetupDlg::DigitMenu(int axis) {
  QMenu menu(this);
  for (int d = 0; d <= 9; ++d) {
    QAction* a = menu.addAction(QString::number(d));
    a->setCheckable(true);
    a->setChecked(model_.Digits[static_cast<size_t>(axis - 1)] == d);
    connect(a, &QAction::triggered, this, [this, axis, d] {
      Take();
      model_.SetFormat(axis, model_.StyleLetter[static_cast<size_t>(axis - 1)], d);
      ShowModel();
    });
  }
  QPushButton* b = axis == 1 ? XDigitBox : YDigitBox;
  menu.exec(b->mapToGlobal(QPoint(0, b->height())));
}

// Finds the widget for a field the model refused. Rows differ by data type: text boxes for a 2-D
// table, spin boxes for columns. Fields without a widget give null, which Focus accepts.
QWidget* TContourSetupDlg::FieldWidget(ContourField f) const {
  const bool twoD = model_.is2D;
  switch (f) {
    case ContourField::FirstRow: return twoD ? static_cast<QWidget*>(FirstRow2D) : SpinFirst;
    case ContourField::LastRow: return twoD ? static_cast<QWidget*>(LastRow2D) : SpinLast;
    case ContourField::FirstCol: return FirstCol2D;
    case ContourField::LastCol: return LastCol2D;
    case ContourField::MinX: return MinXV;
    case ContourField::MaxX: return MaxXV;
    case ContourField::MinY: return MinYV;
    case ContourField::MaxY: return MaxYV;
    case ContourField::MinZ: return MinZV;
    case ContourField::MaxZ: return MaxZV;
    case ContourField::IntervalZ: return IntervalVZ;
    default: return nullptr;
  }
}

// Runs the calculation inside the click and closes the dialog when it succeeds. Otherwise the
// dialog stays open, with the focus in the refused field if it has a widget.
void TContourSetupDlg::OkClicked() {
  Take();
  // An abort from an earlier try would otherwise still count for this one and hide its progress.
  abort_ = false;
  // Events are processed during the calculation, so a second OK click could come through; after a
  // failure ShowModel sets the button again from the model.
  OKBtn->setEnabled(false);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const bool ok = model_.OKBtnClick();
  QApplication::restoreOverrideCursor();
  ProgressPanel->hide();
  if (ok) {
    accept();
    return;
  }
  ShowModel();
  // Focus comes after ShowModel, which rewrites the texts and would undo the selection.
  Focus(FieldWidget(model_.RefusedField));
}

}  // namespace zor
