/*
 * Lets the user fit an equation to a curve of the current plot tab, then add the result to the
 * plot. The handlers pass each edit to the CurveFitDialogModel, which the main dialog and the
 * guess-value dialog share by reference, and then call SetFit to return to the unfitted state. One
 * button does both stages: OkClicked fits on the first click and, once SetPlot has switched the
 * dialog over, plots and closes on the next. An equation typed by the user is compiled and given
 * guess values before the fit. The command registered at the end builds the model and runs the
 * dialog.
 */
#include "plots/ui/curve_fit_dlg.h"

#include <algorithm>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/ui/plain_text.h"
#include "plots/ui/regression_dlg.h"
#include "app/child_windows.h"
#include "app/commands.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/textutil.h"
#include "plots/dialogs/curve_settings.h"
#include "plots/model/plot_list.h"

namespace zor {

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

// ---- The equation box ----------------------------------------------------------------

FitEquationView::FitEquationView(QWidget* parent) : QWidget(parent) {
  // The white Window colour set below is painted only because the background is filled
  // automatically.
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);
  setMinimumSize(360, 60);
}

void FitEquationView::SetText(const std::string& text, const QColor& colour) {
  text_ = text;
  colour_ = colour;
  update();
}

void FitEquationView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setPen(colour_);
  const QFont normal("Arial", 10);
  const int h = QFontMetrics(normal).height();
  int size = 10, x = 0, y = 2;
  // Open scripts, innermost last: 'u' superscript, 'd' subscript, with the
  // vertical shift each made.
  std::vector<std::pair<char, int>> open;
  const QString s = QString::fromUtf8(text_.c_str());
  for (int i = 0; i < s.size(); ++i) {
    const QChar c = s[i];
    if (c == '\\') {
      const QChar n = i + 1 < s.size() ? s[i + 1] : QChar();
      if (n == 'u') {
        open.push_back({'u', -2});
        y -= 2;
        size = 8;
        ++i;
      } else if (n == 'd') {
        const bool inSup = !open.empty() && open.back().first == 'u';
        // A subscript inside a superscript drops by less: with h = 16 it moves 4 down, against 8
        // elsewhere.
        const int dy = inSup ? h / 4 : h / 2;
        open.push_back({'d', dy});
        y += dy;
        size = inSup ? 7 : 8;
        ++i;
      } else if (!open.empty()) {
        // Taking back the stored shift, not resetting y, keeps the line right when the text
        // wrapped inside the script.
        y -= open.back().second;
        open.pop_back();
        size = open.empty() ? 10 : 8;
      }
      continue;
    }
    QFont f("Arial", size);
    p.setFont(f);
    // A hyphen is drawn as an en dash so that it reads as a minus sign.
    const QString ch = c == '-' ? QString(QChar(0x2013)) : QString(c);
    const int w = QFontMetrics(f).horizontalAdvance(ch);
    // Wraps at any character, not at words: in a box 360 wide the limit is 350, so a character 8
    // wide at x = 345 starts the next line, indented to 15.
    if (x + w > width() - 10) {
      y += h + 2;
      x = 15;
    }
    // The baseline comes from the normal font whatever the current size, so only y raises or
    // lowers a script.
    p.drawText(x, y + QFontMetrics(normal).ascent(), ch);
    x += w;
  }
}

// ---- The dialog -----------------------------------------------------------------------

TCurveFitDlg::TCurveFitDlg(CurveFitDialogModel& m, QWidget* parent) : TDlgForm(parent), model_(m) {
  setWindowTitle("Curve Fit Plotted Data");
  HelpContext = 72;
  auto* top = new QVBoxLayout(this);
  auto* head = new QGridLayout;
  head->addWidget(new TextLabel("Plot"), 0, 0);
  ListBox = new QListWidget;
  ListBox->setMaximumHeight(70);
  head->addWidget(ListBox, 1, 0, 3, 1);
  head->addWidget(new TextLabel("X-Name"), 1, 1);
  XName = new QLineEdit;
  head->addWidget(XName, 1, 2);
  head->addWidget(new TextLabel("Y-Name"), 2, 1);
  YName = new QLineEdit;
  head->addWidget(YName, 2, 2);
  top->addLayout(head);

  auto* form = new QGroupBox("Equation form");
  auto* fl = new QGridLayout(form);
  PolyB = new QRadioButton("Polynomial order");
  ExpoB = new QRadioButton("Exponential");
  PowerB = new QRadioButton("Power");
  LogB = new QRadioButton("Logarithmic");
  UserB = new QRadioButton("Enter/edit equation");
  OrderBox = new QSpinBox;
  OrderBox->setRange(0, 6);
  // Stepping up from 6 gives 0, and down from 0 gives 6.
  OrderBox->setWrapping(true);
  fl->addWidget(PolyB, 0, 0);
  fl->addWidget(OrderBox, 0, 1);
  fl->addWidget(ExpoB, 1, 0);
  fl->addWidget(PowerB, 2, 0);
  fl->addWidget(LogB, 3, 0);
  fl->addWidget(UserB, 4, 0);
  auto* group = new QButtonGroup(this);
  // The button ids run on from kFitPolynomial in list order and go straight to SetForm, so the
  // order of the list must match the values of the form constants.
  int tag = kFitPolynomial;
  for (QRadioButton* b : {PolyB, ExpoB, PowerB, LogB, UserB}) group->addButton(b, tag++);
  top->addWidget(form);

  PaintEqn = new FitEquationView;
  UserEqn = new QPlainTextEdit;
  UserEqn->setMaximumHeight(70);
  top->addWidget(PaintEqn);
  top->addWidget(UserEqn);

  auto* pts = new QHBoxLayout;
  pts->addWidget(new TextLabel("First Point"));
  SpinFirst = new QSpinBox;
  SpinFirst->setMinimum(1);
  pts->addWidget(SpinFirst);
  pts->addWidget(new TextLabel("Last Point"));
  SpinLast = new QSpinBox;
  SpinLast->setMinimum(1);
  pts->addWidget(SpinLast);
  top->addLayout(pts);
  LegendBox = new QCheckBox("Place equation on plot");
  CopyBox = new QCheckBox("Copy equation to Clipboard");
  top->addWidget(LegendBox);
  top->addWidget(CopyBox);
  auto* buttons = new QHBoxLayout;
  OKBtn = new QPushButton("Fit");
  StatsBtn = new QPushButton("Stats");
  RetryBtn = new QPushButton("Retry");
  CancelBtn = new QPushButton("Exit");
  for (QPushButton* b : {OKBtn, StatsBtn, RetryBtn, CancelBtn}) buttons->addWidget(b);
  top->addLayout(buttons);
  OKBtn->setDefault(true);

  // Fill from the model.
  filling_ = true;
  // Each curve by its legend: its number and, for a fitted curve, the fit
  // ("2.  Poly fit of DELTAP vs Q"), so that no two lines read alike.
  if (const PlotTab* t = Plots().CurrentTab())
    for (const PlotCurve& c : t->Curves) ListBox->addItem(Q(MakeCurveLegend(&c)));
  ListBox->setCurrentRow(model_.Curve());
  XName->setText(Q(model_.XName));
  YName->setText(Q(model_.YName));
  OrderBox->setValue(model_.Order());
  if (QAbstractButton* b = group->button(model_.Form())) b->setChecked(true);
  LegendBox->setChecked(CurveFitInfo().doLegend);
  CopyBox->setChecked(CurveFitInfo().CopyToClip);
  // The first point stops one short of the last: 20 points allow 1 to 19 here and 1 to 20 below.
  // The max with 1 keeps the range valid for a curve with no points.
  SpinFirst->setMaximum(std::max(1, model_.CurvePoints() - 1));
  SpinLast->setMaximum(std::max(1, model_.CurvePoints()));
  SpinFirst->setValue(model_.FirstPt);
  SpinLast->setValue(model_.LastPt);
  // An equation kept from before wins over the model's prompt text.
  UserEqn->setPlainText(CurveFitInfo().UserEqn.empty() ? Q(model_.PromptText()) : Q(CurveFitInfo().UserEqn));
  filling_ = false;
  RetryBtn->hide();
  ShowUserEditor(model_.Form() == kFitUserEquation);
  // Opens the dialog in the unfitted state, with the result controls disabled.
  SetFit();

  connect(ListBox, &QListWidget::currentRowChanged, this, [this](int r) {
    if (filling_) return;
    model_.ChooseCurve(r);
    filling_ = true;
    XName->setText(Q(model_.XName));
    YName->setText(Q(model_.YName));
    // A lower maximum pulls the box's value down with it, so a last point of 20 becomes 12 on a
    // 12-point curve; filling_ keeps that from being handled as the user's edit.
    SpinFirst->setMaximum(std::max(1, model_.CurvePoints() - 1));
    SpinLast->setMaximum(std::max(1, model_.CurvePoints()));
    filling_ = false;
    SetFit();
  });
  auto names = [this] {
    if (filling_) return;
    model_.SetNames(XName->text().toStdString(), YName->text().toStdString());
    // setPlainText emits textChanged, which without this flag would send the prompt to the model
    // as the user's equation.
    filling_ = true;
    UserEqn->setPlainText(Q(model_.PromptText()));
    filling_ = false;
    SetFit();
  };
  // textEdited fires for typing only, so the setText calls above do not come back here.
  connect(XName, &QLineEdit::textEdited, this, names);
  connect(YName, &QLineEdit::textEdited, this, names);
  connect(group, &QButtonGroup::idClicked, this, [this](int form) {
    model_.SetForm(form);
    ShowUserEditor(form == kFitUserEquation);
    SetFit();
  });
  connect(OrderBox, &QSpinBox::valueChanged, this, [this](int v) {
    if (filling_) return;
    // The model takes a step, not a value: going from order 2 to 3 passes 1, and wrapping from 6
    // to 0 passes -6.
    model_.StepOrder(v - model_.Order());
    // setChecked does not emit idClicked, so the editor has to be hidden here as well.
    PolyB->setChecked(true);
    ShowUserEditor(false);
    SetFit();
  });
  connect(UserEqn, &QPlainTextEdit::textChanged, this, [this] {
    if (filling_) return;
    model_.SetUserEquation(UserEqn->toPlainText().toStdString());
    SetFit();
  });
  auto points = [this] {
    if (filling_) return;
    // A new range makes an existing fit out of date. Before a fit there is nothing to undo,
    // because OkClicked reads both boxes itself.
    if (model_.DidFit()) SetFit();
  };
  connect(SpinFirst, &QSpinBox::valueChanged, this, points);
  connect(SpinLast, &QSpinBox::valueChanged, this, points);
  connect(OKBtn, &QPushButton::clicked, this, [this] { OkClicked(); });
  connect(RetryBtn, &QPushButton::clicked, this, [this] {
    ShowUserEditor(true);
    RetryBtn->hide();
    SetFit();
  });
  connect(StatsBtn, &QPushButton::clicked, this, [this] {
    // SetFit keeps this button disabled until SetPlot follows a successful fit, so there are
    // statistics to show.
    TFitStatsDlg d("Curve Fit Statistics", 75, model_.StatisticsLabels(), model_.StatisticsGrid(),
                   &CurveFitDialogModel::StatsSelectionText, this);
    d.exec();
  });
  connect(CancelBtn, &QPushButton::clicked, this, [this] {
    // CopyBox is enabled only while a fit stands, so leaving without plotting can still copy the
    // fitted equation.
    if (CopyBox->isEnabled()) CopyIfAsked();
    reject();
  });
}

// The painted equation and the editor take turns: exactly one is visible. Selecting the whole text
// lets typing replace it.
void TCurveFitDlg::ShowUserEditor(bool on) {
  PaintEqn->setVisible(!on);
  UserEqn->setVisible(on);
  if (on) {
    UserEqn->setFocus();
    UserEqn->selectAll();
  }
}

void TCurveFitDlg::SetFit() {
  // Comes before ShowEquation, which picks its text and colour by whether the model has a fit.
  model_.BackToFit();
  OKBtn->setText("Fit");
  for (QWidget* w : std::initializer_list<QWidget*>{LegendBox, CopyBox, StatsBtn}) w->setEnabled(false);
  ShowEquation();
}

void TCurveFitDlg::SetPlot() {
  OKBtn->setText("Plot");
  for (QWidget* w : std::initializer_list<QWidget*>{LegendBox, CopyBox, StatsBtn}) w->setEnabled(true);
  ShowEquation();
}

void TCurveFitDlg::ShowEquation() {
  const bool fitted = model_.DidFit();
  PaintEqn->SetText(model_.EquationText(fitted, true), fitted ? Qt::red : Qt::blue);
}

void TCurveFitDlg::CopyIfAsked() {
  // Stored even when unticked, since the constructor sets the box from it the next time.
  CurveFitInfo().CopyToClip = CopyBox->isChecked();
  if (CopyBox->isChecked()) Clipboard().SetText(model_.ClipboardText());
}

void TCurveFitDlg::OkClicked() {
  AbortFlag = false;
  // Second stage: the fit is already there, so this click adds it to the plot and closes the
  // dialog.
  if (model_.DidFit()) {
    model_.MakePlot(LegendBox->isChecked());
    CopyIfAsked();
    accept();
    return;
  }
  model_.SetPoints(SpinFirst->value(), SpinLast->value());
  if (model_.Form() == kFitUserEquation) {
    // Stays on view after the fit hides the editor, giving the user a way back to the equation.
    RetryBtn->show();
    // An equation that does not compile leaves the dialog open with its text selected for
    // correction.
    if (!model_.CompileUser()) {
      UserEqn->setFocus();
      UserEqn->selectAll();
      return;
    }
    TcfGuessDlg g(model_, this);
    // Cancelling the guesses stops before the fit, and the button still reads "Fit".
    if (g.exec() != QDialog::Accepted) return;
  }
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const bool ok = model_.Fit();
  // Restored before the result is tested, so a failed fit does not leave the wait cursor on.
  QApplication::restoreOverrideCursor();
  if (!ok) return;
  ShowUserEditor(false);
  SetPlot();
}

// ---- Guess values -------------------------------------------------------------------

TcfGuessDlg::TcfGuessDlg(CurveFitDialogModel& m, QWidget* parent) : TDlgForm(parent), model_(m) {
  setWindowTitle(Q(Trim(CurveFitInfo().UserEqn)));
  HelpContext = 76;
  auto* top = new QVBoxLayout(this);
  // Each row must hold at least four cells, because the loop below indexes them unchecked.
  const auto cells = model_.GuessGrid();
  Grid = new QTableWidget(static_cast<int>(cells.size()), 4);
  Grid->horizontalHeader()->hide();
  Grid->verticalHeader()->hide();
  Grid->setColumnWidth(0, 50);
  for (int c = 1; c < 4; ++c) Grid->setColumnWidth(c, 107);
  for (int r = 0; r < Grid->rowCount(); ++r) {
    Grid->setRowHeight(r, 20);
    for (int c = 0; c < 4; ++c) {
      auto* item = new QTableWidgetItem(Q(cells[static_cast<size_t>(r)][static_cast<size_t>(c)]));
      // Row 0 and column 0 serve as headings in place of the hidden Qt headers, so they are
      // read-only.
      if (r == 0 || c == 0) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
      Grid->setItem(r, c, item);
    }
  }
  // Wide enough for the four columns with the vertical scroll bar beside
  // them, which shows when the rows need more height than the window has.
  const int columns = 50 + 3 * 107;
  const int scrollBar = Grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, Grid);
  // The columns take 371; with a scroll bar of 16 and a frame of 1 the sum is 391, which wins over
  // 380.
  Grid->setMinimumSize(std::max(380, columns + scrollBar + 2 * Grid->frameWidth() + 2), 240);
  top->addWidget(Grid);
  auto* settings = new QGridLayout;
  settings->addWidget(new TextLabel("Maximum Iterations = "), 0, 0);
  MaxIt = new QLineEdit(Q(model_.MaxItText()));
  settings->addWidget(MaxIt, 0, 1);
  settings->addWidget(new TextLabel("Stopping tolerance ="), 1, 0);
  Tol = new QLineEdit(Q(model_.TolText()));
  settings->addWidget(Tol, 1, 1);
  top->addLayout(settings);
  auto* buttons = new QHBoxLayout;
  OKBtn = new QPushButton("OK");
  CancelBtn = new QPushButton("Cancel");
  buttons->addWidget(OKBtn);
  buttons->addWidget(CancelBtn);
  top->addLayout(buttons);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  connect(OKBtn, &QPushButton::clicked, this, [this] {
    // The heading row and column are copied too, so indices into g are also indices into the grid.
    std::vector<std::vector<std::string>> g(static_cast<size_t>(Grid->rowCount()));
    for (int r = 0; r < Grid->rowCount(); ++r)
      for (int c = 0; c < 4; ++c) g[static_cast<size_t>(r)].push_back(Grid->item(r, c)->text().toStdString());
    int row = 0, col = 0;
    // On refusal row and col say where the bad entry is. Columns 3 and 4 stand for the two fields
    // under the grid, and other values for a grid cell: row 2, col 1 puts the cursor in that cell.
    if (model_.ApplyGuesses(g, MaxIt->text().toStdString(), Tol->text().toStdString(), row, col)) {
      accept();
      return;
    }
    if (col == 3 || col == 4) {
      QLineEdit* e = col == 3 ? MaxIt : Tol;
      e->setFocus();
      e->selectAll();
    } else {
      Grid->setFocus();
      Grid->setCurrentCell(row, col);
    }
  });
}

void InstallCurveFitDialog(QWidget* parent) {
  // The command keeps the parent pointer and uses it on each run, so the parent must outlive the
  // command.
  Commands().Add({"Dialog:CurveFit", "", "", {}, [parent] {
                    if (Plots().CurrentTab() == nullptr) return;
                    CurveFitDialogModel m;
                    // The dialog's constructor reads the model, so it is activated first; declared
                    // before the dialog, it also outlives the reference held there.
                    m.Activate();
                    TCurveFitDlg d(m, parent);
                    if (d.exec() == QDialog::Accepted && ChildWindows().Exists(kSlotPlot)) {
                      ChildWindows().ShowChild(kSlotPlot);
                      ChildWindows().BringToFront(kSlotPlot);
                      // The fitted curve and its legend are drawn now, not at
                      // the next change of tab.
                      ChildWindows().SelectTab(kSlotPlot, Plots().Current);
                    }
                  }});
}

}  // namespace zor
