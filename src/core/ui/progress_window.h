// TProgressDlg, the Calculation Progress window of a long calculation: the
// block and iteration being solved with the largest residual and variable
// change, or during a minimisation or maximisation the objective, the count
// of its evaluations and the independent variables (value and best value);
// the integration variables in a grid; in a table's runs the table and the
// run in the caption (what it shows of the run comes from
// CurrentProgressReport, core/progress_model.h); the elapsed time, an Abort
// button, and at the end the summary with Continue. The calculation runs on
// the interface thread and asks the window to redraw (at most every 250 ms);
// the window appears with the first redraw from AppearAfterMs after the
// start of the run on (a shorter run never shows it), the summary at once.
#pragma once
#include <QDialog>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/progress_model.h"

class QLabel;
class QPushButton;
class QTableWidget;
class QTimer;

namespace zor {

class TProgressDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TProgressDlg(QWidget* parent = nullptr);
  void FormActivate();  // start of a run
  // A new run: the elapsed time counts from its first activation again.
  void RestartClock() { clockStarted_ = false; }
  void Draw();
  void ForceDraw();
  // End of the run: summary, Continue, wait for Continue, Enter, Abort or 10 s
  // (waitMs; 0 does not wait).
  void WaitEvent(int waitMs = 10000);
  // The end of a run without its summary (an error or an abort): the clock
  // stops and the busy cursor goes.
  void EndRun();

  QLabel *Subprogram, *BlockL, *BlockV, *IterLabel, *LabelRight, *Summary, *TimeV, *seconds,
      *Residual, *residualV, *VarChange, *VarChangeV, *FuncCalls, *FuncCallsV, *MinMaxVar, *MinMaxVal;
  QPushButton *Abort, *Continue;
  QTableWidget* Grid;
  QTimer* ProgressTimer;
  bool HitContinue = false, AllDone = false, ShowIt = false;
  int64_t StartTick = 0, EndTick = 0;
  int AppearAfterMs = static_cast<int>(kAppearAfterMs);
  // The run shows no window (a macro's run): Draw does nothing.
  bool Quiet = false;
  // A message box stands where the window would: while set aside (nested
  // calls count) the window is hidden, its timer stopped and Draw does not
  // bring it back; after the last one the timer runs again when resume is
  // set (after a question), not after a message that ends the run.
  void SetAside(bool aside, bool resume = true);
  bool IsAside() const { return asideDepth_ > 0; }

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  // Each time it appears it stands centred on the main window.
  void showEvent(QShowEvent* e) override;

 private:
  DrawGate gate_;
  AppearGate appear_;
  bool clockStarted_ = false;
  bool minMax_ = false;
  int asideDepth_ = 0;
  bool timerWasRunning_ = false;
  // Lays the grid out for the run: a search's independent variables (three
  // columns), else the integration variables (two), else no grid.
  void LayOutGrid(const ProgressReport& r);
  void ShowLinesOf(const ProgressReport& r);
  void FillGrid(const ProgressReport& r);
};

}  // namespace zor
