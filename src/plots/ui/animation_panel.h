// The animation panel of the Plot window (start, pause, stop, loop, close)
// and the timer that plays the current tab as a time sequence, one frame at
// a time, through the engine's AnimationPlayer; the frames written to
// picture files; and the red run markers of animated table and integration
// runs on the hot-wired curves.
#pragma once
#include <QFrame>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <string>
#include <vector>

#include "plots/animation/animation.h"

namespace zor {

class TPlotForm;

class AnimationPanel : public QFrame {
  Q_OBJECT
 public:
  explicit AnimationPanel(TPlotForm* form);
  ~AnimationPanel() override;

  QToolButton *StartAnimationB, *PauseAnimationB, *StopAnimationB, *LoopB, *AnimateX;
  AnimationPlayer& Player() { return player_; }

  // Start on screen (the Start button).
  void Start();
  // Shows the panel for a tab whose Animate is set, hides it otherwise.
  void FollowTab();
  // Escape pressed in the window.
  void Escape();
  // The Stop button: a running animation shows its frames left without
  // pauses and ends.
  void Stop();
  // The document went with its tabs: ends at once without touching any tab.
  void Abandon();
  // Writes one picture per frame; "" when all were written, else the message.
  std::string WriteFrames(const std::string& fileName);

 protected:
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;
  void showEvent(QShowEvent* e) override;

 private:
  // The buttons' pictures, looked up in the style's icon theme when the
  // panel is first shown (the lookup is slow and most Plot windows never
  // animate).
  void SetButtonIcons();
  void Step();
  void Ended();
  // The animated tab at its current place in the plot list; false (and the
  // animation abandoned) when it is no longer the current tab.
  bool Rebind();
  void Schedule();
  TPlotForm* form_;
  AnimationPlayer player_;
  QTimer timer_;
  QPoint grab_;
  int tabIndex_ = -1;  // the animated tab's place in the plot list
  bool iconsSet_ = false;
};

// The panel of the Plot window (made on first use).
AnimationPanel* AttachAnimationPanel(TPlotForm* form);
AnimationPanel* AnimationPanelOf(TPlotForm* form);
// An animation is running in the Plot window (its drawing honours the marks).
bool PlotAnimationRunning();

// Red run markers over the Plot window's drawing.
class RunMarkerOverlay : public QWidget {
  Q_OBJECT
 public:
  explicit RunMarkerOverlay(QWidget* parent);
  void SetMarkers(std::vector<CanvasPoint> pts);
  const std::vector<CanvasPoint>& Markers() const { return pts_; }

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  std::vector<CanvasPoint> pts_;
};

// Installs the plot refresh of table runs (hot-wired curves, run markers)
// for the Plot window.
void InstallPlotWindowRefresh(TPlotForm* form);
RunMarkerOverlay* RunMarkersOf(TPlotForm* form);

}  // namespace zor
