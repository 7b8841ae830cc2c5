// The Diagram's animation bar without its window: the state of its buttons
// (Play, Pause, Stop, Step: one of them down), the loop toggle, the pace,
// the texts it shows, and the saving of frames as picture files. The table
// runs and the integration steps reach it through the AnimationHost of
// analyses/solve_table.h, which DiagramAnimationHost implements; the screen
// supplies the redraw, the wait and the frame writer.
//
// How to use it:
//   DiagramAnimationHost host(state, screen);   // screen: DiagramAnimationScreen
//   InstallAnimationHost(&host);
//   state.PressStep(false);                     // the bar's buttons
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "analyses/solve_table.h"

namespace zor {

enum class MovieFrameFormat : uint8_t { Emf = 0, Jpeg = 1, Bitmap = 2 };
enum class AnimationButton : uint8_t { Play, Pause, Stop, Step };

// The slider position as the calculations read it: 0 or a value above 12
// becomes 8, written back.
int NormalizedAnimationInterval(int16_t& interval);

// "Frame_00042.jpg" in `folder` (a "/" joins them): the number has at least
// five digits and is never cut (Frame_123456, Frame_1000000).
std::string FrameFileName(const std::string& folder, int number, MovieFrameFormat format);

// Which frames a movie saves: every saveEvery-th frame shown, numbered from 1.
struct FrameSaving {
  int frameNo = -1;      // frames shown since saving began; -1 not saving
  int lastFrameNo = -1;  // frameNo at the last saved frame
  int fileNumber = -1;   // number of the last saved file; -1 not saving
  int saveEvery = 1;
  std::string folder;
  MovieFrameFormat format = MovieFrameFormat::Jpeg;

  bool Saving() const { return frameNo >= 0; }
  void Start(const std::string& toFolder, int every, MovieFrameFormat f);
  void Stop();
  // One frame shown: the file to write now, if any.
  std::optional<std::string> NextFrame();
};

// What Save Movie does with the folder typed: blanks and a final slash
// removed; empty: the message "Enter the directory name"; a missing folder
// is made only when `askCreate` (the question "Directory … does not exist.
// Create it?") answers yes and `create` succeeds. Answers the folder, or
// nothing when the movie does not start.
struct MovieFolderServices {
  std::function<bool(const std::string&)> exists;
  std::function<bool(const std::string&)> askCreate;  // true: Yes
  std::function<bool(const std::string&)> create;
  std::function<void(const std::string&)> error;
};
std::optional<std::string> MovieFolder(const std::string& typed, const MovieFolderServices& s);

// The state of the bar.
class DiagramAnimationState {
 public:
  AnimationButton Down() const { return down_; }
  bool Running() const { return running_; }
  bool Paused() const { return paused_; }
  bool Loop() const { return loop_; }
  void SetLoop(bool on) { loop_ = on; }
  int16_t& Interval() { return interval_; }
  int LoopCount() const { return loopCount_; }
  const std::string& RunText() const { return runText_; }
  const std::string& LoopText() const { return loopText_; }
  FrameSaving& Frames() { return frames_; }

  // An animated calculation begins (loop count 1, not paused, no error;
  // a bar at rest shows Play down, as the calculation runs) and ends (Stop
  // pressed). AnimatedRunScope (analyses/solve_table.h) calls them through
  // the host; nothing else should.
  void BeginRun();
  void EndRun();
  // A looping Solve starts another pass: "#" and the pass number.
  void NextPass();
  void SetRunText(const std::string& t) { runText_ = t; }
  void SetLoopText(const std::string& t) { loopText_ = t; }
  // A frame is drawn without Step or Pause down: Play shows as down.
  void ShowPlaying() {
    if (down_ != AnimationButton::Stop) down_ = AnimationButton::Play;
  }

  // The bar's buttons; editMode: the button only presses Stop. Play and
  // Step answer whether a new animated calculation must start.
  bool PressPlay(bool editMode);
  bool PressStep(bool editMode);
  void PressPause(bool editMode);
  // Stop: the cancel state (58) and the abort flag, frames no longer saved.
  void PressStop();

 private:
  AnimationButton down_ = AnimationButton::Stop;
  bool running_ = false, paused_ = false, loop_ = false;
  int16_t interval_ = 1;
  int loopCount_ = 0;
  std::string runText_ = "Run=99999", loopText_ = "#";
  FrameSaving frames_;
};

// What the animation needs of the screen.
class DiagramAnimationScreen {
 public:
  virtual ~DiagramAnimationScreen() = default;
  // Refreshes the visible Diagram windows.
  virtual void Redraw() = 0;
  // Shows the bar's texts again.
  virtual void ShowTexts() {}
  // Keeps the program responsive for up to ms milliseconds (0: once).
  virtual void ProcessEvents(int ms) = 0;
  // Writes the current drawing as a frame file; false when it cannot.
  virtual bool WriteFrame(const std::string& path, MovieFrameFormat format) = 0;
};

// The run loop's view of the bar: a frame is drawn, saved when a movie is
// recorded, and with Step down the calculation waits (Pause pressed) until
// Play, Step or Stop is pressed or an error is set.
class DiagramAnimationHost : public AnimationHost {
 public:
  DiagramAnimationHost(DiagramAnimationState& state, DiagramAnimationScreen& screen)
      : state_(state), screen_(screen) {}
  bool StopDown() override { return state_.Down() == AnimationButton::Stop; }
  bool StepDown() override { return state_.Down() == AnimationButton::Step; }
  bool Loop() override { return state_.Loop(); }
  int Interval() override { return NormalizedAnimationInterval(state_.Interval()); }
  bool RecordingMovie() override { return state_.Frames().Saving(); }
  void ShowRunText(const std::string& text) override;
  void ShowLoopText(const std::string& text) override;
  void Redraw() override;
  void Wait(int ms) override;
  bool BeginAnimatedRun() override;
  void EndAnimatedRun() override;

 private:
  DiagramAnimationState& state_;
  DiagramAnimationScreen& screen_;
};

}  // namespace zor
