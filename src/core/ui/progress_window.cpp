#include "core/ui/progress_window.h"

#include <algorithm>

#include <QApplication>
#include <QElapsedTimer>
#include <QFont>
#include <QFontMetrics>
#include <QColor>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include "core/abort.h"
#include "core/errors.h"
#include "core/model.h"
#include "core/numformat.h"
#include "core/options.h"
#include "core/run_context.h"
#include "core/ui/plain_text.h"
#include "core/work_clock.h"

namespace zor {

TProgressDlg::TProgressDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Calculation Progress");
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  Subprogram = new TextLabel(this);
  Subprogram->setAlignment(Qt::AlignCenter);
  BlockL = new TextLabel("Block ", this);
  BlockV = new TextLabel(this);
  IterLabel = new TextLabel("Iteration", this);
  LabelRight = new TextLabel(this);
  Summary = new TextLabel(this);
  Summary->setAlignment(Qt::AlignCenter);
  TimeV = new TextLabel("Elapsed time = ", this);
  seconds = new TextLabel(this);
  Residual = new TextLabel("Maximum residual = ", this);
  residualV = new TextLabel(this);
  VarChange = new TextLabel("Maximum variable change = ", this);
  VarChangeV = new TextLabel(this);
  FuncCalls = new TextLabel("Function calls = ", this);
  FuncCallsV = new TextLabel(this);
  MinMaxVar = new TextLabel(this);
  MinMaxVal = new TextLabel(this);
  FuncCalls->hide();
  FuncCallsV->hide();
  MinMaxVar->hide();
  MinMaxVal->hide();
  Abort = new QPushButton("Abort", this);
  Continue = new QPushButton("Continue", this);
  Continue->setDefault(true);
  Continue->hide();
  Summary->hide();
  Grid = new QTableWidget(this);
  Grid->setColumnCount(2);
  Grid->setHorizontalHeaderLabels({"Integration Variable", "Value"});
  Grid->verticalHeader()->hide();
  Grid->setFocusPolicy(Qt::NoFocus);
  Grid->setEnabled(false);
  // The columns share the window's width; the rows are all shown, without
  // scroll bars.
  Grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  Grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Grid->verticalHeader()->setDefaultSectionSize(Grid->fontMetrics().height() + 6);
  // Three columns, each wide enough for the longest caption in the bold
  // face the cells are written in.
  QFont bold = Grid->font();
  bold.setBold(true);
  const int column = std::max(QFontMetrics(bold).horizontalAdvance("Generation Number"),
                              Grid->fontMetrics().horizontalAdvance("Independent Variable")) +
                     16;
  Grid->setMinimumWidth(column * 3 + 24);
  Grid->hide();
  ProgressTimer = new QTimer(this);
  ProgressTimer->setInterval(1000);
  connect(ProgressTimer, &QTimer::timeout, this, [this] { Draw(); });
  connect(Abort, &QPushButton::clicked, this, [this] {
    RequestCancel();
    AbortFlag = true;
    hide();
  });
  connect(Continue, &QPushButton::clicked, this, [this] { HitContinue = true; });
  auto* g = new QGridLayout(this);
  int r = 0;
  g->addWidget(Subprogram, r++, 0, 1, 2);
  g->addWidget(BlockL, r, 0);
  g->addWidget(BlockV, r++, 1);
  g->addWidget(IterLabel, r, 0);
  g->addWidget(LabelRight, r++, 1);
  g->addWidget(Residual, r, 0);
  g->addWidget(residualV, r++, 1);
  g->addWidget(VarChange, r, 0);
  g->addWidget(VarChangeV, r++, 1);
  // The objective's name and its value stand together in the middle of the
  // window, whatever the width of the value.
  auto* objective = new QHBoxLayout;
  objective->addStretch(1);
  objective->addWidget(MinMaxVar);
  objective->addWidget(MinMaxVal);
  objective->addStretch(1);
  objective->setSpacing(0);
  g->addLayout(objective, r++, 0, 1, 2);
  g->addWidget(FuncCalls, r, 0);
  g->addWidget(FuncCallsV, r++, 1);
  g->addWidget(TimeV, r, 0);
  g->addWidget(seconds, r++, 1);
  g->addWidget(Summary, r++, 0, 1, 2);
  g->addWidget(Grid, r++, 0, 1, 2);
  g->addWidget(Abort, r, 0, 1, 2, Qt::AlignCenter);
  g->addWidget(Continue, r, 0, 1, 2, Qt::AlignCenter);
}

void TProgressDlg::ShowLinesOf(const ProgressReport& report) {
  minMax_ = report.minMax;
  // A search shows its objective and calls; a solution its block lines.
  for (QWidget* w : {static_cast<QWidget*>(BlockL), static_cast<QWidget*>(BlockV),
                     static_cast<QWidget*>(IterLabel), static_cast<QWidget*>(LabelRight),
                     static_cast<QWidget*>(Residual), static_cast<QWidget*>(residualV),
                     static_cast<QWidget*>(VarChange), static_cast<QWidget*>(VarChangeV)})
    w->setVisible(!minMax_);
  for (QWidget* w : {static_cast<QWidget*>(MinMaxVar), static_cast<QWidget*>(MinMaxVal),
                     static_cast<QWidget*>(FuncCalls), static_cast<QWidget*>(FuncCallsV)})
    w->setVisible(minMax_);
  MinMaxVar->setText(QString::fromStdString(report.objectiveName + " = "));
  LayOutGrid(report);
}

void TProgressDlg::FormActivate() {
  ProgressTimer->start();
  HitContinue = false;
  AllDone = false;
  ShowIt = false;
  Continue->hide();
  Abort->show();
  Summary->hide();
  const ProgressReport report = CurrentProgressReport();
  ShowLinesOf(report);
  Subprogram->show();
  MinMaxVal->clear();
  FuncCallsV->clear();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  if (!clockStarted_) {
    StartTick = MonotonicMs();
    clockStarted_ = true;
  }
  BlockRec& main = MainBlock();
  main.Iteration = 1;
  main.Block = 0;
  main.MaxRes = 0;
  main.MaxChange = 0;
  gate_.Reset();
  appear_.Start(MonotonicMs());
  setWindowTitle(QString::fromStdString(ProgressCaption(report)));
}

void TProgressDlg::LayOutGrid(const ProgressReport& r) {
  if (r.minMax) {
    Grid->setColumnCount(3);
    Grid->setHorizontalHeaderLabels({"Independent Variable", "Value", "Best value"});
  } else {
    Grid->setColumnCount(2);
    Grid->setHorizontalHeaderLabels({"Integration Variable", "Value"});
  }
  FillGrid(r);
  Grid->setVisible(Grid->rowCount() > 0);
  if (Grid->rowCount() > 0) {
    int h = Grid->horizontalHeader()->height() + 4;
    for (int i = 0; i < Grid->rowCount(); ++i) h += Grid->rowHeight(i) + 1;
    Grid->setFixedHeight(h);
  }
  adjustSize();
}

void TProgressDlg::FillGrid(const ProgressReport& r) {
  std::vector<ProgressGridRow> rows = r.rows;
  if (r.minMax && r.generations > 0)
    rows.push_back({"Generation Number", std::to_string(r.generation), std::to_string(r.generations)});
  Grid->setRowCount(static_cast<int>(rows.size()));
  const int cols = Grid->columnCount();
  for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
    const ProgressGridRow& row = rows[static_cast<size_t>(i)];
    const std::string cells[3] = {row.name, row.value, row.best};
    const bool generationRow = r.minMax && r.generations > 0 && i + 1 == static_cast<int>(rows.size());
    for (int c = 0; c < cols; ++c) {
      QTableWidgetItem* item = Grid->item(i, c);
      if (item == nullptr) {
        item = new QTableWidgetItem;
        Grid->setItem(i, c, item);
      }
      item->setText(QString::fromStdString(cells[c]));
      QFont f = item->font();
      f.setBold(true);
      item->setFont(f);
      item->setForeground(generationRow ? QColor(Qt::red) : QColor(Qt::black));
    }
  }
}

void TProgressDlg::SetAside(bool aside, bool resume) {
  if (aside) {
    if (asideDepth_++ == 0) {
      timerWasRunning_ = ProgressTimer->isActive();
      ProgressTimer->stop();
    }
    hide();
    return;
  }
  if (!resume) timerWasRunning_ = false;
  if (asideDepth_ > 0 && --asideDepth_ == 0 && timerWasRunning_) ProgressTimer->start();
}

void TProgressDlg::Draw() {
  if (Quiet || asideDepth_ > 0) return;
  // A run that ends within the delay never shows the window; the summary
  // (ShowIt) shows it whatever the time.
  if (!ShowIt && !appear_.Due(MonotonicMs(), AppearAfterMs)) return;
  const int64_t now = AllDone ? EndTick : MonotonicMs();
  if (!gate_.ShouldDraw(now, ShowIt)) return;
  if (!isVisible()) show();
  // The Ctrl key is read once, as it is at this drawing. Held, the lines
  // show the set being solved (a subprogram's own block and iteration) and
  // the line above them reads Main program; up, they show Main's, and the
  // line above names the subprogram or module being solved.
  const bool ctrl = CtrlKeyDown();
  const BlockRec& current = CurrentBlock();
  const BlockRec& cur = ctrl ? current : MainBlock();
  if (Blocks().blocks.size() <= 1) Subprogram->clear();
  else Subprogram->setText(current.Tag > 0 && !ctrl ? QString::fromStdString(current.Name) : QString("Main program"));
  const ProgressReport report = CurrentProgressReport();
  if (!AllDone) setWindowTitle(QString::fromStdString(ProgressCaption(report)));
  // The table window shows the run going on, with the results of those
  // stored since it was last painted.
  if (report.tableRun > 0) ShowTableRunInView(report.tableName, report.tableRun);
  // A search that starts inside a run shown already (a table of searches)
  // turns the window to its lines and grid, and back after it.
  if (!AllDone && (report.minMax != minMax_ || (report.minMax && MinMaxVar->text().toStdString() !=
                                                                     report.objectiveName + " = ")))
    ShowLinesOf(report);
  else if (!Grid->isHidden()) FillGrid(report);
  if (minMax_) {
    FuncCallsV->setText(QString::number(report.functionCalls) + " ");
    MinMaxVal->setText(QString::fromStdString(report.objectiveValue) + (report.objectiveValue.empty() ? "" : " "));
  }
  BlockV->setText(QString::number(cur.Block) + "   ");
  LabelRight->setText(QString::number(cur.Iteration));
  residualV->setText(QString::fromStdString(FormatReal(DecForm{0, 4}, cur.MaxRes)) + " ");
  VarChangeV->setText(QString::fromStdString(FormatReal(DecForm{0, 4}, cur.MaxChange)) + " ");
  seconds->setText(QString::fromStdString(ElapsedSecondsText(now - StartTick)));
  if (AllDone) setWindowTitle("Calculations Completed");
  // The calculation gives the event loop no turn before this painting: the
  // lines take the room their new texts need now (the window grows when
  // they need more), not at the next turn, so that no value shows cut.
  if (layout() != nullptr) layout()->activate();
  repaint();
}

void TProgressDlg::ForceDraw() {
  ShowIt = true;
  Draw();
  ShowIt = false;
}

void TProgressDlg::EndRun() {
  ProgressTimer->stop();
  timerWasRunning_ = false;
  if (QApplication::overrideCursor() != nullptr) QApplication::restoreOverrideCursor();
}

void TProgressDlg::WaitEvent(int waitMs) {
  // The time the summary stays open is the user's, not the calculation's.
  const UserWait reading;
  ProgressTimer->stop();
  timerWasRunning_ = false;
  EndTick = MonotonicMs();
  ShowIt = AllDone = true;
  Draw();
  Abort->hide();
  Continue->show();
  for (QWidget* w : {static_cast<QWidget*>(FuncCalls), static_cast<QWidget*>(FuncCallsV),
                     static_cast<QWidget*>(LabelRight), static_cast<QWidget*>(Subprogram),
                     static_cast<QWidget*>(IterLabel), static_cast<QWidget*>(BlockL),
                     static_cast<QWidget*>(BlockV)})
    w->hide();
  std::string summary = EquationsSummaryText(CurrentBlock());
  if (ActiveRun().MinMaxMode) summary += " - " + std::to_string(ActiveRun().MinMaxCallCount) + " iterations";
  Summary->setText(QString::fromStdString(summary));
  Summary->show();
  show();
  raise();
  activateWindow();
  Continue->setFocus();
  if (QApplication::overrideCursor() != nullptr) QApplication::restoreOverrideCursor();
  QApplication::processEvents();
  HitContinue = false;
  QElapsedTimer t;
  t.start();
  while (waitMs > 0 && !HitContinue && !AbortFlag && t.elapsed() < waitMs) {
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  ShowIt = false;
}

void TProgressDlg::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  const QWidget* over = parentWidget() != nullptr ? parentWidget()->window() : nullptr;
  if (over == nullptr || !over->isVisible()) return;
  QRect r = frameGeometry();
  r.moveCenter(over->frameGeometry().center());
  move(r.topLeft());
}

void TProgressDlg::keyPressEvent(QKeyEvent* e) {
  if (Continue->isVisible() && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
    HitContinue = true;
    return;
  }
  if (e->key() == Qt::Key_Escape) {
    RequestCancel();
    AbortFlag = true;
    return;
  }
  QDialog::keyPressEvent(e);
}

}  // namespace zor
