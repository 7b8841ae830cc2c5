// The animation bar of the main Diagram window: Play, Pause, Stop and Step
// (one of them down), the loop toggle with the pass number, the pace slider
// (1 slowest to 12 fastest), the run text and Save Movie. It drives the
// engine's DiagramAnimationState and is the program's AnimationHost while it
// exists: frames redraw the Diagram windows, a paused or stepped calculation
// waits in a local event loop, and a recorded movie writes its frames as
// JPEG, bitmap or enhanced-metafile files (the EMF straight to its file).
#pragma once
#include <QWidget>
#include <memory>
#include <string>

#include "diagram/animation.h"

class QLineEdit;
class QSlider;
class QToolButton;

namespace zor {

class TDiagramForm;

class DiagramAnimationBar : public QWidget, private DiagramAnimationScreen {
  Q_OBJECT
 public:
  explicit DiagramAnimationBar(TDiagramForm* form);
  ~DiagramAnimationBar() override;
  DiagramAnimationState& State() { return state_; }

  // The bar's buttons as a user presses them.
  void Play();
  void Pause();
  void Stop();
  void Step();
  void SetLoop(bool on);
  void SetPace(int position);
  // Save Movie with the dialog's answers already given: frames go to
  // `folder` every `every` frames; false when the folder is refused.
  bool SaveMovie(const std::string& folder, int every, MovieFrameFormat format);

  // Edit mode: "Animation Bar Characteristics" (a right press on the bar or
  // its controls). OK stores the action, table and place; Delete hides the
  // bar and releases the loop toggle. Both mark the document changed.
  void OpenCharacteristics();
  // Edit mode: the bar is being dragged by a left press.
  bool Dragging() const { return dragging_; }

  // Starts the animated calculation: action 0 solves (again and again while
  // the loop toggle is down), action 1 runs the table whose tab number is
  // the bar's table.
  void RunAnimation();

 private:
  void Redraw() override;
  void ShowTexts() override;
  void ProcessEvents(int ms) override;
  bool WriteFrame(const std::string& path, MovieFrameFormat format) override;
  void SyncButtons();
  // The bar's own presses, and its controls' in edit mode (the controls act
  // only in run mode).
  bool eventFilter(QObject* watched, QEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  bool Press(QMouseEvent* e);
  bool Move(QMouseEvent* e);
  bool Release(QMouseEvent* e);

  TDiagramForm* form_;
  DiagramAnimationState state_;
  std::unique_ptr<DiagramAnimationHost> host_;
  QToolButton* play_;
  QToolButton* pause_;
  QToolButton* stop_;
  QToolButton* step_;
  QToolButton* loop_;
  QToolButton* movie_;
  QLineEdit* loopEdit_;
  QLineEdit* runEdit_;
  QSlider* pace_;
  bool dragging_ = false, moved_ = false;
  QPoint dragStart_;
};

// The main Diagram window's bar, made on first use (nullptr without the
// window); shown where the settings place it when not hidden.
DiagramAnimationBar* MainAnimationBar(bool make = true);
// Shows or hides it and keeps the choice in the Diagram's settings.
void ShowAnimationBar(bool on);

// Writes window windowNo as an enhanced metafile frame, directly to `path`
// (the clipboard is never used). False when it cannot be written.
bool WriteDiagramEmfFrame(int windowNo, const std::string& path);

}  // namespace zor
