// Time-sequence animation of a plot tab: curves, drawn objects and text
// items carry an animation order (0 every frame, n > 0 frame n only, -n frame
// n and every later one); the frames are the distinct absolute orders in
// ascending order, at most 200. Showing a frame hides what is not in it by
// working marks (negative SymbolNo and LineNo of a curve, AnimateSkip of an
// object, MarkIt -1 of a text item) that every end of an animation takes
// away again.
//
// AnimationPlayer is the timer-free state machine the window drives: it says
// which frame to show and how long to wait; the window owns the timer.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "plots/draw/plot_canvas.h"
#include "plots/model/plot_list.h"

namespace zor {

inline constexpr int kMaxAnimationFrames = 200;

struct AnimationMember {
  enum class Kind : uint8_t { Curve, Object, Text } kind;
  int index = 0;  // position in the tab's list
  bool operator==(const AnimationMember&) const = default;
};

struct AnimationFrame {
  int value = 0;  // the absolute order this frame stands for
  std::vector<AnimationMember> members;  // curves first, then objects, then texts
};

std::vector<AnimationFrame> BuildAnimationFrames(const PlotTab& tab);

// The pause after a frame on screen for the tab's speed (1 slow .. 100 fast;
// a value that is not positive counts as 1E-9).
int AnimationDelayMs(int interval);

// name_00001.ext for frame 1 of "name.ext": the real extension is taken off
// and put back after the number.
std::string AnimationFrameFileName(const std::string& fileName, int frame);
// The lower-case extension of a file name without its dot ("" for none).
std::string FileExtensionLower(const std::string& fileName);

// Hides everything of the tab but the members of the frame.
void ShowAnimationFrame(PlotTab& tab, const AnimationFrame& frame);
// Every item visible again with its own symbol and line.
void RestoreAnimationMarks(PlotTab& tab);

// The red run markers of an animated table or integration run: the point of
// run `run` (1-based) on every hot-wired curve that has that many points, when
// it lies in the plot rectangle. Tab coordinates are window coordinates.
std::vector<CanvasPoint> RunMarkers(const PlotTab& tab, int run);

class AnimationPlayer {
 public:
  enum class State : uint8_t { Idle, Running, Paused };

  // Builds the frames and shows the first one; false (and idle) when the tab
  // has nothing to show. toFile: one pass, no pauses, Escape ignored.
  bool Start(PlotTab& tab, bool toFile = false);
  State state() const { return state_; }
  bool Running() const { return state_ != State::Idle; }
  int FrameCount() const { return static_cast<int>(frames_.size()); }
  int CurrentFrame() const { return current_; }  // 0-based, -1 idle
  const std::vector<AnimationFrame>& Frames() const { return frames_; }

  // The wait after the current frame: -1 while paused (hold), 0 when no
  // pause is due (stopping, writing files).
  int DelayMs() const;
  // Moves on after the wait: shows the next frame (true), or ends the
  // animation, marks restored (false).
  bool Advance();

  void Pause(bool down);
  // The frames left in the pass are shown without pauses, then the end.
  void Stop();
  // Escape: ends at once (ignored when writing files).
  void Escape();
  // The close button: stops, the tab's Animate becomes 0.
  void Close();
  // Ends now and restores the marks (also on any failure).
  void End();
  // The tab record moved (the plot list grew): the same tab at its new place.
  void Rebind(PlotTab& tab) { tab_ = &tab; }
  // The tab is gone: ends without touching it.
  void Abandon() {
    tab_ = nullptr;
    End();
  }

 private:
  PlotTab* tab_ = nullptr;
  std::vector<AnimationFrame> frames_;
  State state_ = State::Idle;
  int current_ = -1;
  bool toFile_ = false;
  bool stopping_ = false;
};

// The animation running in the Plot window as the main window's commands
// see it (Exit only stops a running one). The window installs its own; the
// default runs none.
class PlotAnimationService {
 public:
  virtual ~PlotAnimationService() = default;
  virtual bool Running() { return false; }
  // As the Stop button: the frames left are shown without pauses, then the end.
  virtual void Stop() {}
};
PlotAnimationService& PlotAnimation();
void InstallPlotAnimation(PlotAnimationService* s);  // nullptr: the default

}  // namespace zor
