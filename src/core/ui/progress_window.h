// TProgressDlg, the Calculation Progress window of a long calculation: the
// block and iteration being solved with the largest residual and variable
// change, the integration variables in a grid, the elapsed time, an Abort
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
  // Rows of the grid (name, value) and its column titles; no rows: no grid.
  std::function<std::vector<std::pair<std::string, std::string>>()> GridRows;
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
      *Residual, *residualV, *VarChange, *VarChangeV;
  QPushButton *Abort, *Continue;
  QTableWidget* Grid;
  QTimer* ProgressTimer;
  bool HitContinue = false, AllDone = false, ShowIt = false;
  int64_t StartTick = 0, EndTick = 0;
  int AppearAfterMs = static_cast<int>(kAppearAfterMs);

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  // Each time it appears it stands centred on the main window.
  void showEvent(QShowEvent* e) override;

 private:
  DrawGate gate_;
  AppearGate appear_;
  bool clockStarted_ = false;
};

}  // namespace zor
