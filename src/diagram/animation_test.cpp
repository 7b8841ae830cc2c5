// The animation bar's state, the frame files of a movie and the run loop's
// host, driven by a scripted screen.
#include "diagram/animation.h"

#include <gtest/gtest.h>

#include <set>

#include "core/errors.h"
#include "core/message_ids.h"

namespace zor {
namespace {

TEST(DiagramAnimation, FrameFileNamesWidenAndNeverCut) {
  EXPECT_EQ(FrameFileName("/m", 1, MovieFrameFormat::Jpeg), "/m/Frame_00001.jpg");
  EXPECT_EQ(FrameFileName("/m/", 42, MovieFrameFormat::Bitmap), "/m/Frame_00042.bmp");
  EXPECT_EQ(FrameFileName("/m", 123456, MovieFrameFormat::Emf), "/m/Frame_123456.emf");
  EXPECT_EQ(FrameFileName("/m", 1000000, MovieFrameFormat::Jpeg), "/m/Frame_1000000.jpg");
  // One value just outside each end of the range 1 to 12 and a negative one; the answer and the
  // changed variable are checked separately.
  for (int bad : {0, 13, -4}) {
    int16_t p = static_cast<int16_t>(bad);
    EXPECT_EQ(NormalizedAnimationInterval(p), 8);
    EXPECT_EQ(p, 8);  // written back
  }
  int16_t p = 3;
  EXPECT_EQ(NormalizedAnimationInterval(p), 3);
}

TEST(DiagramAnimation, SaveEveryThirdFrameNumbersTheFilesFromOne) {
  FrameSaving f;
  // Before Start, frameNo is -1, so the call answers nothing and does not count the frame.
  EXPECT_FALSE(f.NextFrame());
  f.Start("/out", 3, MovieFrameFormat::Jpeg);
  std::vector<std::string> files;
  for (int frame = 1; frame <= 10; ++frame)
    if (auto name = f.NextFrame()) files.push_back(*name + "@" + std::to_string(frame));
  // Frame 10 gives no file, since 10 - 9 = 1 is below the step of 3.
  EXPECT_EQ(files, (std::vector<std::string>{"/out/Frame_00001.jpg@3", "/out/Frame_00002.jpg@6",
                                             "/out/Frame_00003.jpg@9"}));
}

TEST(DiagramAnimation, MovieFolderRules) {
  std::vector<std::string> said;
  std::set<std::string> made;
  bool answer = false;
  MovieFolderServices s;
  // A folder that the create callback has recorded counts as existing from then on.
  s.exists = [&](const std::string& f) { return f == "/there" || made.count(f) > 0; };
  s.askCreate = [&](const std::string& q) {
    said.push_back(q);
    return answer;
  };
  // insert reports true only for a new name, so creating the same folder twice would count as a
  // failure.
  s.create = [&](const std::string& f) { return made.insert(f).second; };
  s.error = [&](const std::string& e) { said.push_back(e); };
  // The outer blanks go first, which leaves "/there/", and then the final slash goes.
  EXPECT_EQ(MovieFolder("  /there/ ", s), std::optional<std::string>("/there"));
  EXPECT_FALSE(MovieFolder("   ", s));
  EXPECT_EQ(said.back(), "Enter the directory name");
  EXPECT_FALSE(MovieFolder("/new", s));  // answered No: nothing made
  EXPECT_EQ(said.back(), "Directory /new does not exist.  Create it?");
  EXPECT_TRUE(made.empty());
  answer = true;
  EXPECT_EQ(MovieFolder("/new", s), std::optional<std::string>("/new"));
  EXPECT_EQ(made.count("/new"), 1u);
}

// A screen whose waits run a script of button presses.
class ScriptedScreen : public DiagramAnimationScreen {
 public:
  explicit ScriptedScreen(DiagramAnimationState& s) : state(s) {}
  void Redraw() override { ++redraws; }
  void ProcessEvents(int) override {
    // The count runs on over all Redraw calls of a test, so a script names its wait by the total
    // so far, not by the wait within one frame.
    ++waits;
    // The script runs inside Redraw's wait loop, which is where a real button press would arrive.
    if (onWait) onWait(waits);
  }
  bool WriteFrame(const std::string& path, MovieFrameFormat) override {
    written.push_back(path);
    return true;
  }
  DiagramAnimationState& state;
  int redraws = 0, waits = 0;
  std::function<void(int)> onWait;
  std::vector<std::string> written;
};

TEST(DiagramAnimation, StepShowsOneFrameAndWaitsUntilStepOrPlay) {
  ClearError();
  DiagramAnimationState state;
  ScriptedScreen screen(state);
  DiagramAnimationHost host(state, screen);
  // Step is pressed before BeginRun, which leaves it down; that is why the first frame halts.
  ASSERT_TRUE(state.PressStep(false));  // a new animated calculation starts
  state.BeginRun();
  // The frame is drawn, then the calculation waits; the third wait presses Step.
  screen.onWait = [&](int n) {
    if (n == 3) {
      // False, because the press resumes the waiting calculation and no new one must start.
      EXPECT_FALSE(state.PressStep(false));
    }
  };
  // This call returns only after the third wait, when the script's press has cleared the pause.
  host.Redraw();
  EXPECT_EQ(screen.redraws, 1);
  EXPECT_EQ(screen.waits, 3);
  EXPECT_EQ(state.Down(), AnimationButton::Step);
  // The next frame waits again; Play ends the waiting for good.
  screen.onWait = [&](int n) {
    if (n == 5) {
      EXPECT_FALSE(state.PressPlay(false));
    }
  };
  // The total stands at 3, so this frame waits for the fourth and fifth time, and Play is pressed
  // in the fifth.
  host.Redraw();
  EXPECT_EQ(screen.waits, 5);
  EXPECT_EQ(state.Down(), AnimationButton::Play);
  // With Play down the frame is drawn without a wait: redraws goes to 3 and waits stays at 5.
  host.Redraw();
  EXPECT_EQ(screen.waits, 5);
  EXPECT_EQ(screen.redraws, 3);
  EXPECT_FALSE(host.StepDown());
}

TEST(DiagramAnimation, StopSetsTheCancelStateAndTheAbortFlag) {
  ClearError();
  // The flag is global and outlives a test, so it is cleared here and again at the end.
  AbortFlag = false;
  DiagramAnimationState state;
  ScriptedScreen screen(state);
  DiagramAnimationHost host(state, screen);
  state.Frames().Start("/m", 1, MovieFrameFormat::Jpeg);
  state.PressPlay(false);  // Play after Save Movie: no frames are saved
  state.BeginRun();
  host.Redraw();
  EXPECT_TRUE(screen.written.empty());
  // Started after Play this time, so saving stays on; with a step of 1 the very next frame becomes
  // file 1.
  state.Frames().Start("/m", 1, MovieFrameFormat::Jpeg);
  host.Redraw();
  EXPECT_EQ(screen.written, std::vector<std::string>{"/m/Frame_00001.jpg"});
  state.PressStop();
  EXPECT_EQ(ErrorState, kMsgCancelled);
  EXPECT_TRUE(AbortFlag);
  EXPECT_TRUE(host.StopDown());
  EXPECT_FALSE(host.RecordingMovie());
  // Stop is down, so Redraw returns before it reaches the screen, and the count stays at the two
  // earlier frames.
  host.Redraw();  // a frame after Stop draws nothing
  EXPECT_EQ(screen.redraws, 2);
  host.ShowLoopText("#3");
  EXPECT_EQ(state.LoopText(), "#3");
  host.ShowRunText("Run 3");
  EXPECT_EQ(state.RunText(), "Run 3");
  ClearError();
  AbortFlag = false;
}

}  // namespace
}  // namespace zor
