/*
 * Keeps the state of the animation bar and lets a running calculation draw, wait or stop according
 * to it. The Press methods only change state. The host's Redraw acts on that state for each frame,
 * and while it waits it keeps calling ProcessEvents, which is how a button press can arrive and
 * end the wait. A stop reaches the calculation through ErrorState and AbortFlag, which are shared
 * with the rest of the program. FrameSaving counts the drawn frames and names the picture files.
 */
#include "diagram/animation.h"

#include <cstdio>

#include "core/errors.h"
#include "core/message_ids.h"
#include "core/textutil.h"

namespace zor {

int NormalizedAnimationInterval(int16_t& interval) {
  // Negative values are replaced too, and 12 is still accepted: -4 and 13 both become 8, while 12
  // stays.
  if (interval < 1 || interval > 12) interval = 8;
  return interval;
}

std::string FrameFileName(const std::string& folder, int number, MovieFrameFormat format) {
  char digits[24];
  std::snprintf(digits, sizeof digits, "%05d", number);
  const char* ext = format == MovieFrameFormat::Emf ? ".emf" : format == MovieFrameFormat::Bitmap ? ".bmp" : ".jpg";
  std::string path = folder;
  // An empty folder gets no slash, so the name stays relative instead of pointing at the root.
  if (!path.empty() && path.back() != '/' && path.back() != '\\') path += '/';
  return path + "Frame_" + digits + ext;
}

void FrameSaving::Start(const std::string& toFolder, int every, MovieFrameFormat f) {
  folder = toFolder;
  saveEvery = every < 1 ? 1 : every;
  format = f;
  frameNo = 0;
  lastFrameNo = 0;
  fileNumber = 0;
}

void FrameSaving::Stop() {
  frameNo = -1;
  fileNumber = -1;
}

std::optional<std::string> FrameSaving::NextFrame() {
  if (frameNo < 0) return std::nullopt;
  ++frameNo;
  // With saveEvery 3, frames 1 and 2 give 1 and 2, below 3, and are skipped; frame 3 gives 3 and
  // becomes file 1, and the count goes on from there.
  if (frameNo - lastFrameNo < saveEvery && lastFrameNo >= 0) return std::nullopt;
  ++fileNumber;
  lastFrameNo = frameNo;
  return FrameFileName(folder, fileNumber, format);
}

std::optional<std::string> MovieFolder(const std::string& typed, const MovieFolderServices& s) {
  // Blanks go first so that a slash before them is exposed; a lone "/" survives, because stripping
  // stops at one character.
  std::string folder = TrimBlanks(typed);
  while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
  if (folder.empty()) {
    if (s.error) s.error("Enter the directory name");
    return std::nullopt;
  }
  if (s.exists && s.exists(folder)) return folder;
  // A missing callback counts as No, so no folder is made without a question.
  if (!s.askCreate || !s.askCreate("Directory " + folder + " does not exist.  Create it?")) return std::nullopt;
  if (!s.create || !s.create(folder)) return std::nullopt;
  return folder;
}

// ---- The bar ----------------------------------------------------------------------

void DiagramAnimationState::BeginRun() {
  loopCount_ = 1;
  paused_ = false;
  running_ = true;
  // Step or Pause stays down, so a run begun with Step still halts at its first frame.
  if (down_ == AnimationButton::Stop) down_ = AnimationButton::Play;
  ErrorState = 0;
}

void DiagramAnimationState::EndRun() {
  running_ = false;
  paused_ = false;
  down_ = AnimationButton::Stop;
}

void DiagramAnimationState::NextPass() {
  ++loopCount_;
  loopText_ = "#" + std::to_string(loopCount_);
}

bool DiagramAnimationState::PressPlay(bool editMode) {
  frames_.Stop();  // Play never saves frames
  if (editMode) {
    down_ = AnimationButton::Stop;
    return false;
  }
  down_ = AnimationButton::Play;
  // The paused calculation is still inside Redraw's wait loop, which ends once paused_ is false;
  // answering true here would start a second one.
  if (paused_) {
    paused_ = false;  // the paused calculation goes on
    return false;
  }
  return !running_;
}

bool DiagramAnimationState::PressStep(bool editMode) {
  frames_.Stop();
  if (editMode) {
    down_ = AnimationButton::Stop;
    return false;
  }
  down_ = AnimationButton::Step;
  if (paused_) {
    paused_ = false;  // on to the next frame, which pauses again
    return false;
  }
  return !running_;
}

void DiagramAnimationState::PressPause(bool editMode) {
  if (editMode || !running_) {
    down_ = AnimationButton::Stop;
    return;
  }
  down_ = AnimationButton::Pause;
  paused_ = true;
}

void DiagramAnimationState::PressStop() {
  SetError(kMsgCancelled);
  paused_ = false;
  frames_.fileNumber = -1;
  frames_.frameNo = -1;
  down_ = AnimationButton::Stop;
  AbortFlag = true;
}

// ---- The run loop's host -------------------------------------------------------------

void DiagramAnimationHost::ShowRunText(const std::string& text) {
  state_.SetRunText(text);
  screen_.ShowTexts();
}

void DiagramAnimationHost::ShowLoopText(const std::string& text) {
  state_.SetLoopText(text);
  screen_.ShowTexts();
}

void DiagramAnimationHost::Redraw() {
  if (state_.Down() == AnimationButton::Stop) {
    AbortFlag = true;
    return;
  }
  screen_.Redraw();
  // PressPause turns Step into Pause and sets paused_, provided a run is in progress. Pressing
  // Step again clears paused_ and puts Step back down, so the next frame halts the same way.
  if (state_.Down() == AnimationButton::Step) {
    // One frame at a time: the calculation waits here.
    state_.PressPause(false);
    screen_.ShowTexts();
    while (state_.Paused() && state_.Down() == AnimationButton::Pause && ErrorState == 0) screen_.ProcessEvents(10);
  } else if (state_.Down() == AnimationButton::Pause) {
    while (state_.Paused() && ErrorState == 0) screen_.ProcessEvents(10);
  } else {
    state_.ShowPlaying();
  }
  // Saving follows the wait: if Play, Step or Stop ended it, they have already switched saving off
  // and this frame gives no file.
  FrameSaving& f = state_.Frames();
  if (const auto file = f.NextFrame())
    if (!screen_.WriteFrame(*file, f.format)) f.Stop();
}

bool DiagramAnimationHost::BeginAnimatedRun() {
  // A run inside another is refused, as BeginRun would reset the outer run's loop count and pause.
  if (state_.Running()) return false;
  state_.BeginRun();
  screen_.ShowTexts();
  return true;
}

void DiagramAnimationHost::EndAnimatedRun() {
  state_.EndRun();
  screen_.ShowTexts();
  // The last frame showed the run in progress; what the calculation left (a
  // stopped run's values put back, or the last run's) is drawn now, not at
  // some later repaint.
  screen_.Redraw();
}

void DiagramAnimationHost::Wait(int ms) {
  if (ms > 0) screen_.ProcessEvents(ms);
}

}  // namespace zor
