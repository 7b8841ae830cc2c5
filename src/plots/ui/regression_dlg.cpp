/*
 * Shows the linear regression dialog, draws its equation and offers the fit's statistics and a
 * plot. The handlers pass each choice of table, column, order or term to the shared
 * RegressionDialogModel, then refill the boxes or call Refresh, which sets buttons and repaints
 * from the model's state. First and last row are the exception: they are read only when Fit is
 * pressed. While code fills the controls, filling_ is true so that their signals do not write back
 * to the model. After a fit, the Fit and Exclude buttons copy the equation and plot predicted
 * against actual values instead.
 */
#include "plots/ui/regression_dlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/child_windows.h"
#include "app/commands.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/options.h"
#include "core/text_measure.h"
#include "core/ui/plain_text.h"
#include "plots/model/regression_plot.h"
#include "plots/model/plot_list.h"
#include "tables/table_model.h"

namespace zor {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Whether the character at i of the equation text starts a term: "+", "-" or
// "=" that is not the sign of an exponent (after "E" that follows a digit or ".").
bool StartsTerm(const std::string& s, size_t i) {
  const char c = s[i];
  if (c == '=') return true;
  if (c != '+' && c != '-') return false;
  // In "1.5E-3" the "-" follows "E", which follows "5", so the number stays in one term. The i >=
  // 2 test keeps both look-backs inside the string.
  if (i >= 2 && (s[i - 1] == 'E' || s[i - 1] == 'e') &&
      ((s[i - 2] >= '0' && s[i - 2] <= '9') || s[i - 2] == '.'))
    return false;
  return true;
}

// The bytes of the letter that starts at i of UTF-8 text: a lead byte with
// the continuation bytes that follow it (at most three), else one byte.
size_t LetterLength(const std::string& s, size_t i) {
  const auto u = static_cast<unsigned char>(s[i]);
  // ASCII and a stray continuation byte both lie below 0xC0 and count as one byte.
  if (u < 0xC0) return 1;
  const size_t want = u >= 0xF0 ? 4 : u >= 0xE0 ? 3 : 2;
  // Stops at the end of the text or at the first byte that is not a continuation, so a cut-off
  // sequence never swallows the next letter. For C3 A9, want is 2 and the result is 2.
  size_t n = 1;
  while (n < want && i + n < s.size() && (static_cast<unsigned char>(s[i + n]) & 0xC0) == 0x80) ++n;
  return n;
}

// The letter of n bytes at i: a UTF-8 sequence as one letter; a stray 8-bit
// byte keeps its 8-bit meaning.
QString LetterAt(const std::string& s, size_t i, size_t n) {
  if (n == 1) return QString(QChar(static_cast<unsigned char>(s[i])));
  return QString::fromUtf8(s.data() + i, static_cast<qsizetype>(n));
}

// Gives AddRegressionPlot text sizes in Arial 10, bold for kFontBold, so that the plot model can
// measure text through the TextMeasure interface without using Qt itself.
class FontMeasure final : public TextMeasure {
 public:
  int TextWidth(int font, std::string_view text) const override {
    QFont f("Arial", 10);
    f.setBold(font == kFontBold);
    return QFontMetrics(f).horizontalAdvance(QString::fromUtf8(text.data(), static_cast<int>(text.size())));
  }
  int TextHeight() const override { return QFontMetrics(QFont("Arial", 10)).height(); }
  int CharWidth() const override { return QFontMetrics(QFont("Arial", 10)).averageCharWidth(); }
};

}  // namespace

// ---- The equation picture ---------------------------------------------------------

RegressionEquationView::RegressionEquationView(RegressionDialogModel& m, QWidget* parent)
    : QWidget(parent), model_(m) {
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);
  setMinimumSize(420, 120);
}

// An index outside rects_ gives a null rectangle. The rectangles come from the latest Layout, so
// they are current only after a paint or a mouse press.
QRect RegressionEquationView::TermRect(int t) const {
  return t >= 0 && t < static_cast<int>(rects_.size()) ? rects_[static_cast<size_t>(t)] : QRect();
}

// Walks the equation text once, advancing x and y in pixels, and rebuilds rects_. With a null
// painter it makes the same moves without drawing, so clicks are tested against the geometry that
// was painted. Each drawing step must therefore advance x whether or not p is set.
void RegressionEquationView::Layout(QPainter* p) {
  rects_.clear();
  const LinearRegression* r = model_.Regression();
  // rects_ is already cleared here, so with nothing to fit there are no terms to hit.
  if (r == nullptr || !model_.FitEnabled()) return;
  const std::string& s = r->Buffer;
  QFont normal("Arial", 10), small("Arial", 8);
  const QFontMetrics fm(normal), fs(small);
  const bool fitted = model_.Fitted();
  if (p) p->setPen(fitted ? Qt::black : Qt::blue);
  int x = 5, y = 5;
  int termStart = x;
  bool sub = false;
  auto closeTerm = [&] {
    // Ends the open term at the current x. After a fit it stores a null rectangle, so that fitted
    // terms cannot be hit but the indexes still count terms.
    if (!rects_.empty()) rects_.back() = fitted ? QRect() : QRect(QPoint(termStart, y - 2), QPoint(x, y + 18));
  };
  rects_.push_back(QRect());  // the term before the first sign is the dependent side
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (StartsTerm(s, i)) {
      // The term must be closed before x and y move, or its rectangle would take in the sign or
      // land on the next line.
      closeTerm();
      x += 3;
      // Wrap when the rest of the term would not fit.
      size_t j = i + 1;
      while (j < s.size() && !StartsTerm(s, j)) ++j;
      // The width is estimated as one "h" for each byte, sign included: "+a2*w" needs room for
      // five. The sign moves down with its term, and wrapped lines are indented to 25.
      if (x + static_cast<int>(j - i) * fm.horizontalAdvance('h') > width() - 5 && i > 0) {
        y += 20;
        x = 25;
      }
      if (p) {
        p->setFont(normal);
        p->drawText(x, y + fm.ascent(), QString(QChar(c)));
      }
      x += fm.horizontalAdvance(QChar(c)) + 3;
      // The term starts after its sign, so a click on the sign itself selects nothing.
      termStart = x;
      rects_.push_back(QRect());
      sub = false;
      continue;
    }
    // An "a" directly after a sign is taken as a coefficient's letter, and the digits after it
    // become subscripts. In "z=a0+a1*x" this draws a0 and a1 with small, lowered digits.
    if (c == 'a' && i > 0 && StartsTerm(s, i - 1)) {
      sub = true;
      if (p) {
        p->setFont(normal);
        p->drawText(x, y + fm.ascent(), "a");
      }
      x += fm.horizontalAdvance('a');
      continue;
    }
    // Ends the subscript, so that digits in the variable name after "*" keep the normal size.
    if (c == '*') sub = false;
    // The caret is not drawn; the one letter after it is raised instead, so "x^2" shows a small 2.
    // A caret at the end of the text falls through and is drawn as itself.
    if (c == '^' && i + 1 < s.size()) {
      const size_t n = LetterLength(s, i + 1);
      const QString up = LetterAt(s, i + 1, n);
      if (p) {
        p->setFont(small);
        p->drawText(x, y - 4 + fs.ascent(), up);
      }
      x += fs.horizontalAdvance(up);
      // Leaves i on the last byte of the raised letter, and the loop's ++i then steps past it.
      i += n;
      continue;
    }
    const size_t n = LetterLength(s, i);
    const QString ch = c == '*' ? QString(QChar(0x00B7)) : LetterAt(s, i, n);
    // Skips the continuation bytes. c still holds the lead byte, which is what the digit test
    // below needs.
    i += n - 1;
    if (sub && c >= '0' && c <= '9') {
      if (p) {
        p->setFont(small);
        p->drawText(x, y + 5 + fs.ascent(), ch);
      }
      x += fs.horizontalAdvance(ch);
    } else {
      if (p) {
        p->setFont(normal);
        p->drawText(x, y + fm.ascent(), ch);
      }
      x += fm.horizontalAdvance(ch);
    }
  }
  // No sign follows the last term, so it is closed here.
  closeTerm();
  // rects_[0] is the dependent side; term t is at index t + 1: shift.
  rects_.erase(rects_.begin());
  // Lets the scroll area scroll once the equation is long. Five wraps bring y to 105 and the
  // height to 135; up to four wraps stay at 120.
  setMinimumHeight(std::max(120, y + 30));
}

void RegressionEquationView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // Rebuilds rects_ for the current text and width, so the crosses and the selection frame below
  // match what was just drawn.
  Layout(&p);
  const LinearRegression* r = model_.Regression();
  if (r == nullptr || model_.Fitted()) return;
  // rects_ and Exclude share the term index. The NCoef bound keeps the read of Exclude to the
  // model's terms even if the text yields more rectangles.
  for (int t = 0; t < static_cast<int>(rects_.size()) && t <= r->NCoef; ++t) {
    if (!r->Exclude[static_cast<size_t>(t)] || rects_[static_cast<size_t>(t)].isNull()) continue;
    // The cross's frame lies one pixel outside the term, so the dotted selection frame drawn later
    // on the term's own rectangle remains visible.
    const QRect q = rects_[static_cast<size_t>(t)].adjusted(-1, -1, 1, 1);
    p.setPen(QPen(Qt::red));
    p.drawRect(q);
    p.drawLine(q.topLeft(), q.bottomRight());
    p.drawLine(q.bottomLeft(), q.topRight());
  }
  const int sel = model_.SelectedTerm();
  if (sel >= 0 && sel < static_cast<int>(rects_.size())) {
    p.setPen(QPen(Qt::black, 1, Qt::DotLine));
    p.drawRect(rects_[static_cast<size_t>(sel)]);
  }
}

void RegressionEquationView::mousePressEvent(QMouseEvent* e) {
  if (model_.Fitted()) return;
  // Measures again without a painter, because the text may have changed since the last paint.
  Layout(nullptr);
  int hit = -1;
  for (int t = 0; t < static_cast<int>(rects_.size()); ++t)
    if (rects_[static_cast<size_t>(t)].contains(e->pos())) {
      hit = t;
      break;
    }
  // A click beside all terms is also reported, as -1.
  emit termClicked(hit);
}

// ---- The dialog -----------------------------------------------------------------

TLinearRegressionDlg::TLinearRegressionDlg(RegressionDialogModel& m, QWidget* parent)
    : TDlgForm(parent), model_(m) {
  setWindowTitle("Linear Regression");
  HelpContext = 175;
  auto* top = new QVBoxLayout(this);
  auto* tableBox = new QGroupBox("Table");
  auto* tl = new QHBoxLayout(tableBox);
  WhichTableBox = new QComboBox;
  TableIDBox = new QComboBox;
  tl->addWidget(WhichTableBox);
  tl->addWidget(TableIDBox);
  top->addWidget(tableBox);

  auto* lists = new QGridLayout;
  lists->addWidget(new TextLabel("Dependent variable"), 0, 0);
  lists->addWidget(new TextLabel("Independent variable(s)"), 0, 1);
  ListBox1 = new QListWidget;
  ListBox2 = new QListWidget;
  ListBox2->setSelectionMode(QAbstractItemView::MultiSelection);
  lists->addWidget(ListBox1, 1, 0);
  lists->addWidget(ListBox2, 1, 1);
  auto* form = new QGroupBox("Equation form");
  auto* fl = new QGridLayout(form);
  fl->addWidget(new TextLabel("Polynomial order"), 0, 0);
  OrderBox = new QSpinBox;
  OrderBox->setRange(0, kRegressionMaxOrder);
  OrderBox->setWrapping(false);
  fl->addWidget(OrderBox, 0, 1);
  CrossTermsBox = new QCheckBox("Include cross-terms");
  fl->addWidget(CrossTermsBox, 1, 0, 1, 2);
  fl->addWidget(new TextLabel("First Row"), 2, 0);
  SpinFirst = new QSpinBox;
  fl->addWidget(SpinFirst, 2, 1);
  fl->addWidget(new TextLabel("Last Row"), 3, 0);
  SpinLast = new QSpinBox;
  fl->addWidget(SpinLast, 3, 1);
  lists->addWidget(form, 1, 2);
  top->addLayout(lists);

  Equation = new RegressionEquationView(model_);
  auto* scroll = new QScrollArea;
  scroll->setWidget(Equation);
  // The view takes the width of the scroll area, and Layout wraps to that width, so only vertical
  // scrolling is needed.
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setMinimumHeight(130);
  top->addWidget(scroll);

  auto* buttons = new QHBoxLayout;
  OKBtn = new QPushButton("Fit");
  StatsBtn = new QPushButton("Stats");
  ExcludeBtn = new QPushButton("Exclude");
  CancelBtn = new QPushButton("Cancel");
  for (QPushButton* b : {OKBtn, StatsBtn, ExcludeBtn, CancelBtn}) buttons->addWidget(b);
  top->addLayout(buttons);
  OKBtn->setDefault(true);

  FillTables();
  connect(WhichTableBox, &QComboBox::currentIndexChanged, this, [this](int i) {
    // Clearing a combo box reports index -1, which is not a choice.
    if (filling_ || i < 0) return;
    model_.ChooseKind(WhichTableBox->itemData(i).toInt());
    FillTables();
  });
  connect(TableIDBox, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (filling_ || i < 0) return;
    model_.ChooseTable(i);
    FillColumns();
  });
  connect(ListBox1, &QListWidget::currentRowChanged, this, [this](int r) {
    if (filling_) return;
    model_.SetDependent(r);
    filling_ = true;
    // The model decides which columns are independent after the dependent one changes, so the
    // whole list is marked again from it.
    for (int i = 0; i < ListBox2->count(); ++i) ListBox2->item(i)->setSelected(model_.IsIndependent(i));
    filling_ = false;
    Refresh();
  });
  // itemClicked comes from the user only, so marking items in code does not toggle them in the
  // model.
  connect(ListBox2, &QListWidget::itemClicked, this, [this](QListWidgetItem* it) {
    if (filling_) return;
    model_.ToggleIndependent(ListBox2->row(it));
    filling_ = true;
    for (int i = 0; i < ListBox2->count(); ++i) ListBox2->item(i)->setSelected(model_.IsIndependent(i));
    // Choosing an independent column can leave the model without a dependent one. Clearing the row
    // emits currentRowChanged, so this must happen while filling_ is still true.
    if (model_.Regression() && model_.Regression()->DepVar < 0) ListBox1->setCurrentRow(-1);
    filling_ = false;
    Refresh();
  });
  connect(OrderBox, &QSpinBox::valueChanged, this, [this](int v) {
    if (filling_) return;
    model_.SetOrder(v);
    Refresh();
  });
  connect(CrossTermsBox, &QCheckBox::toggled, this, [this](bool on) {
    if (filling_) return;
    model_.SetCrossTerms(on);
    Refresh();
  });
  connect(Equation, &RegressionEquationView::termClicked, this, [this](int t) {
    model_.ClickTerm(t);
    Refresh();
  });
  connect(OKBtn, &QPushButton::clicked, this, [this] { OkClicked(); });
  connect(ExcludeBtn, &QPushButton::clicked, this, [this] { ExcludeClicked(); });
  connect(StatsBtn, &QPushButton::clicked, this, [this] { ShowStats(); });
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

// Refills both table boxes from the model and then the column lists. clear, addItem and
// setCurrentIndex all emit currentIndexChanged, which without filling_ would choose tables in the
// model halfway through.
void TLinearRegressionDlg::FillTables() {
  filling_ = true;
  WhichTableBox->clear();
  const std::vector<int> kinds = model_.Kinds();
  const std::vector<std::string> captions = model_.KindCaptions();
  for (size_t i = 0; i < kinds.size(); ++i) {
    WhichTableBox->addItem(Q(captions[i]), kinds[i]);
    if (kinds[i] == model_.Kind()) WhichTableBox->setCurrentIndex(static_cast<int>(i));
  }
  TableIDBox->clear();
  for (const std::string& t : model_.TableCaptions()) TableIDBox->addItem(Q(t));
  TableIDBox->setCurrentIndex(model_.TableIndex());
  TableIDBox->setVisible(model_.Kind() != kTableArrays);
  // The flag does not nest: FillColumns sets and clears it itself, so it is released before that
  // call.
  filling_ = false;
  FillColumns();
}

void TLinearRegressionDlg::FillColumns() {
  filling_ = true;
  ListBox1->clear();
  ListBox2->clear();
  for (const std::string& c : model_.Columns()) {
    ListBox1->addItem(Q(c));
    ListBox2->addItem(Q(c));
  }
  if (const LinearRegression* r = model_.Regression()) ListBox1->setCurrentRow(r->DepVar);
  // Without a regression the box shows order 2.
  OrderBox->setValue(model_.Regression() ? model_.Regression()->PolyOrder : 2);
  filling_ = false;
  SetRows();
  Refresh();
}

void TLinearRegressionDlg::SetRows() {
  const LinearRegression* r = model_.Regression();
  // If the last row lies below the first allowed one, the range shrinks to the single value lo
  // instead of being inverted.
  const int lo = model_.FirstRowMin(), hi = std::max(model_.LastRowMax(), lo);
  // The ranges are set before the values, because a spin box clamps a value to its current range.
  SpinFirst->setRange(lo, hi);
  SpinLast->setRange(lo, hi);
  SpinFirst->setValue(r ? r->FirstPt : lo);
  SpinLast->setValue(r ? r->LastPt : hi);
}

void TLinearRegressionDlg::Refresh() {
  const bool fitted = model_.Fitted();
  OKBtn->setText(Q(model_.OkCaption()));
  // The button stays enabled after a fit because it then copies the equation.
  OKBtn->setEnabled(fitted || model_.FitEnabled());
  CancelBtn->setText(Q(model_.CancelCaption()));
  ExcludeBtn->setText(Q(model_.ExcludeCaption()));
  ExcludeBtn->setEnabled(model_.ExcludeEnabled());
  StatsBtn->setEnabled(fitted);
  // Unchecking the box emits toggled, whose handler would call Refresh again.
  filling_ = true;
  CrossTermsBox->setEnabled(model_.CrossTermsEnabled());
  if (!model_.CrossTermsEnabled()) CrossTermsBox->setChecked(false);
  filling_ = false;
  Equation->update();
}

void TLinearRegressionDlg::OkClicked() {
  ClearError();
  if (model_.Fitted()) {
    Clipboard().SetText(model_.Regression()->Buffer);
    return;
  }
  // Fit checks the rows and reports which box is wrong. With eight rows, a last row of 9 gives
  // BadLast; that box then gets the focus with its text selected for retyping.
  switch (model_.Fit(SpinFirst->value(), SpinLast->value())) {
    case RegressionDialogModel::FitOutcome::BadFirst:
      PlaySound(FormatInfo().Sounds[4]);
      SpinFirst->setFocus();
      SpinFirst->selectAll();
      break;
    case RegressionDialogModel::FitOutcome::BadLast:
      PlaySound(FormatInfo().Sounds[4]);
      SpinLast->setFocus();
      SpinLast->selectAll();
      break;
    default:
      break;
  }
  Refresh();
}

void TLinearRegressionDlg::ExcludeClicked() {
  if (!model_.Fitted()) {
    model_.ToggleSelectedTerm();
    Refresh();
    return;
  }
  // Plot: predicted against actual values as a new plot tab.
  LinearRegression* r = model_.Regression();
  RegressionPlotInput in;
  in.FirstRow = r->FirstPt;
  in.LastRow = r->LastPt;
  // Both end rows are included: rows 3 to 5 give three pairs, with row 3 at index 0. Value(0, k)
  // supplies the actual dependent value.
  for (int k = r->FirstPt; k <= r->LastPt; ++k) {
    in.Actual.push_back(static_cast<double>(r->Value(0, k)));
    in.Predicted.push_back(static_cast<double>(r->YPredicted(k)));
  }
  ClearError();
  const std::vector<std::string> names = r->ColumnNames();
  in.DependentName = r->DepVar >= 0 && r->DepVar < static_cast<int>(names.size()) ? names[static_cast<size_t>(r->DepVar)] : "";
  in.UnitsText = model_.DependentUnitsText();
  // Passing the previous result back lets a second press replace the earlier plot instead of
  // adding another tab. A result of 0 means there is no plot to show.
  LastPlot = AddRegressionPlot(in, LastPlot, FontMeasure());
  if (LastPlot == 0) return;
  if (ChildWindows().Exists(kSlotPlot)) {
    ChildWindows().ShowChild(kSlotPlot);
    ChildWindows().BringToFront(kSlotPlot);
    // The new tab shows at once, also when the window was already open.
    ChildWindows().SelectTab(kSlotPlot, Plots().Current);
  }
}

void TLinearRegressionDlg::ShowStats() {
  TFitStatsDlg d("Linear Regression Coefficients", 175, model_.StatisticsLabels(), model_.StatisticsGrid(),
                 &RegressionDialogModel::GridSelectionText, this);
  d.exec();
}

// ---- Statistics ---------------------------------------------------------------------

TFitStatsDlg::TFitStatsDlg(const QString& title, int helpContext, const std::vector<std::string>& labels,
                           std::vector<std::vector<std::string>> grid, CopyRule copy, QWidget* parent)
    : TDlgForm(parent), cells_(std::move(grid)) {
  setWindowTitle(title);
  HelpContext = helpContext;
  auto* top = new QHBoxLayout(this);
  Grid = new QTableWidget(static_cast<int>(cells_.size()), 3);
  Grid->horizontalHeader()->hide();
  Grid->verticalHeader()->hide();
  Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Grid->setColumnWidth(0, 52);
  Grid->setColumnWidth(1, 108);
  Grid->setColumnWidth(2, 108);
  for (int r = 0; r < Grid->rowCount(); ++r) {
    Grid->setRowHeight(r, 20);
    for (int c = 0; c < 3; ++c) {
      // Each row of the grid must have at least three cells, as they are read by index without a
      // check.
      auto* item = new QTableWidgetItem(Q(cells_[static_cast<size_t>(r)][static_cast<size_t>(c)]));
      item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
      Grid->setItem(r, c, item);
    }
  }
  // Rows are 20 pixels high, and the bar is allowed only from eight rows on.
  Grid->setVerticalScrollBarPolicy(Grid->rowCount() < 8 ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
  Grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The columns take 52 + 108 + 108 = 268 pixels; the remaining 24 leave room for the frame and
  // the scroll bar.
  Grid->setMinimumWidth(292);
  top->addWidget(Grid);
  auto* side = new QVBoxLayout;
  for (const std::string& l : labels) side->addWidget(new TextLabel(Q(l)));
  Clipbox = new QCheckBox("Copy to Clipboard");
  side->addWidget(Clipbox);
  OKBtn = new QPushButton("OK");
  side->addWidget(OKBtn);
  side->addStretch();
  top->addLayout(side);
  // Selecting more than one cell asks for the copy.
  connect(Grid, &QTableWidget::itemSelectionChanged, this, [this] {
    if (Grid->selectedItems().size() > 1) Clipbox->setChecked(true);
  });
  // copy is captured by value because the constructor's parameter is gone by the time the button
  // is clicked.
  connect(OKBtn, &QPushButton::clicked, this, [this, copy] {
    if (Clipbox->isChecked()) {
      const QList<QTableWidgetSelectionRange> sel = Grid->selectedRanges();
      if (!sel.isEmpty()) {
        // Only the first selected range is copied. Its indexes fit cells_ directly, since the
        // header is an ordinary row 0 in both. With nothing selected the clipboard keeps its
        // content, and the dialog closes either way.
        const QTableWidgetSelectionRange& s = sel.front();
        Clipboard().SetText(copy(cells_, s.leftColumn(), s.topRow(), s.rightColumn(), s.bottomRow()));
      }
    }
    accept();
  });
}

// The command keeps the parent pointer, so the parent must outlive the registration; it may be
// null.
void InstallRegressionDialog(QWidget* parent) {
  Commands().Add({"Dialog:LinearRegression", "", "", {}, [parent] {
                    // Each opening starts with a new model. It is declared before the dialog,
                    // which holds a reference to it and must be destroyed first.
                    RegressionDialogModel m;
                    const int active = ChildWindows().ActiveChild();
                    // The active table window decides which kind is offered first; any other
                    // window passes 0.
                    const int kind = active == kSlotParametric ? kTableParametric
                                     : active == kSlotLookup   ? kTableLookup
                                     : active == kSlotArrays   ? kTableArrays
                                     : active == kSlotIntegral ? kTableIntegral
                                                               : 0;
                    m.Activate(kind);
                    TLinearRegressionDlg d(m, parent);
                    d.exec();
                  }});
}

}  // namespace zor
