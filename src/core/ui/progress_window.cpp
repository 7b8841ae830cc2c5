#include "core/ui/progress_window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGridLayout>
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
  Grid->horizontalHeader()->setStretchLastSection(true);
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
  g->addWidget(TimeV, r, 0);
  g->addWidget(seconds, r++, 1);
  g->addWidget(Summary, r++, 0, 1, 2);
  g->addWidget(Grid, r++, 0, 1, 2);
  g->addWidget(Abort, r, 0, 1, 2, Qt::AlignCenter);
  g->addWidget(Continue, r, 0, 1, 2, Qt::AlignCenter);
}

void TProgressDlg::FormActivate() {
  ProgressTimer->start();
  HitContinue = false;
  AllDone = false;
  ShowIt = false;
  Continue->hide();
  Abort->show();
  Summary->hide();
  for (QWidget* w : {static_cast<QWidget*>(BlockL), static_cast<QWidget*>(BlockV),
                     static_cast<QWidget*>(IterLabel), static_cast<QWidget*>(LabelRight),
                     static_cast<QWidget*>(Residual), static_cast<QWidget*>(residualV),
                     static_cast<QWidget*>(VarChange), static_cast<QWidget*>(VarChangeV),
                     static_cast<QWidget*>(Subprogram)})
    w->show();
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
  const bool grid = GridRows && !GridRows().empty();
  Grid->setVisible(grid);
  setWindowTitle("Calculation Progress");
}

void TProgressDlg::Draw() {
  // A run that ends within the delay never shows the window; the summary
  // (ShowIt) shows it whatever the time.
  if (!ShowIt && !appear_.Due(MonotonicMs(), AppearAfterMs)) return;
  const int64_t now = AllDone ? EndTick : MonotonicMs();
  if (!gate_.ShouldDraw(now, ShowIt)) return;
  if (!isVisible()) show();
  const BlockList& blocks = Blocks();
  const BlockRec& cur = CtrlKeyDown() ? CurrentBlock() : MainBlock();
  if (blocks.blocks.size() <= 1) Subprogram->clear();
  else Subprogram->setText(&CurrentBlock() != &MainBlock() && !CtrlKeyDown()
                               ? QString::fromStdString(CurrentBlock().Name)
                               : QString("Main program"));
  if (GridRows) {
    const auto rows = GridRows();
    Grid->setRowCount(static_cast<int>(rows.size()));
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
      Grid->setItem(i, 0, new QTableWidgetItem(QString::fromStdString(rows[static_cast<size_t>(i)].first)));
      Grid->setItem(i, 1, new QTableWidgetItem(QString::fromStdString(rows[static_cast<size_t>(i)].second)));
    }
  }
  BlockV->setText(QString::number(cur.Block) + "   ");
  LabelRight->setText(QString::number(cur.Iteration));
  residualV->setText(QString::fromStdString(FormatReal(DecForm{0, 4}, cur.MaxRes)) + " ");
  VarChangeV->setText(QString::fromStdString(FormatReal(DecForm{0, 4}, cur.MaxChange)) + " ");
  seconds->setText(QString::fromStdString(ElapsedSecondsText(now - StartTick)));
  if (AllDone) setWindowTitle("Calculations Completed");
  repaint();
}

void TProgressDlg::ForceDraw() {
  ShowIt = true;
  Draw();
  ShowIt = false;
}

void TProgressDlg::EndRun() {
  ProgressTimer->stop();
  if (QApplication::overrideCursor() != nullptr) QApplication::restoreOverrideCursor();
}

void TProgressDlg::WaitEvent(int waitMs) {
  // The time the summary stays open is the user's, not the calculation's.
  const UserWait reading;
  ProgressTimer->stop();
  EndTick = MonotonicMs();
  ShowIt = AllDone = true;
  Draw();
  Abort->hide();
  Continue->show();
  for (QWidget* w : {static_cast<QWidget*>(LabelRight), static_cast<QWidget*>(Subprogram),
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
