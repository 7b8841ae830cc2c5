// The cross-hairs of the Plot window: while on, a red cross follows the
// pointer across the plot rectangle (drawn on an overlay, never by XOR) and
// a status line under the plot shows the engine's read-out of the point.
// Holding Shift and Ctrl on a 2-D tab shows them for as long as both are held.
#pragma once
#include <QLabel>
#include <QObject>
#include <QPoint>
#include <QWidget>

#include "plots/readout/readout.h"

namespace zor {

class TPlotForm;

class CrossHairsOverlay : public QWidget {
  Q_OBJECT
 public:
  explicit CrossHairsOverlay(QWidget* parent);
  void SetCross(const QPoint& p, const QRect& plot);
  void Clear();

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  QPoint at_{-9999, 0};
  QRect plot_;
};

class CrossHairsController : public QObject {
  Q_OBJECT
 public:
  explicit CrossHairsController(TPlotForm* form);
  bool IsOn() const { return on_; }
  // The cross-hairs button: on sets up the read-out of the current tab.
  void SetOn(bool on);
  // The pointer at a window point (tests call it directly).
  void Follow(QPoint p);
  QString StatusText() const { return status_->text(); }
  QLabel* StatusBar() const { return status_; }

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  void Layout();
  TPlotForm* form_;
  CrossHairsOverlay* overlay_;
  QLabel* status_;
  CrossHairsReadout readout_;
  bool on_ = false;
  bool momentary_ = false;  // on while Shift and Ctrl are held
};

CrossHairsController* AttachCrossHairs(TPlotForm* form);
CrossHairsController* CrossHairsOf(TPlotForm* form);

}  // namespace zor
