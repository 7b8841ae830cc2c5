/*
 * Checks the polling that lets a user cancel a long calculation, and the key state queries,
 * passing made-up clock times to PollAbortAt so that no test waits. The fixture installs a
 * scripted host that counts how often it is asked and records cursor changes. It also clears the
 * polling state and the pending error around each test, since both outlive the fixture. The last
 * two tests do without it.
 */
#include "core/abort.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "core/errors.h"
#include "core/host.h"
#include "core/run_context.h"

namespace zor {
namespace {

class ScriptedProgress : public ProgressHost {
 public:
  bool AbortRequested() override {
    ++asked;
    return abort;
  }
  void ShowBusyCursor(bool alternative) override { cursors.emplace_back(lastPoll, alternative); }
  int asked = 0;
  bool abort = false;
  // The cursor call carries no time, so the test stores the poll time here before each poll.
  int64_t lastPoll = 0;
  std::vector<std::pair<int64_t, bool>> cursors;  // (poll time, alternative)
};

class AbortPollTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallProgressHost(&host_);
    ResetAbortPolling();
    ClearError();
  }
  void TearDown() override {
    // host_ ends with the fixture, so it is uninstalled here.
    InstallProgressHost(nullptr);
    ResetAbortPolling();
    ClearError();
  }
  ScriptedProgress host_;
};

TEST_F(AbortPollTest, LooksAtInputAtMostEvery250Ms) {
  PollAbortAt(10000);
  EXPECT_EQ(host_.asked, 1);
  PollAbortAt(10100);  // 100 ms later: returns at once
  PollAbortAt(10249);
  EXPECT_EQ(host_.asked, 1);
  // Exactly 250 ms after the look at 10000 is already due; the skipped polls did not move that
  // start.
  PollAbortAt(10250);
  EXPECT_EQ(host_.asked, 2);
  EXPECT_FALSE(AbortFlag);
  EXPECT_EQ(ErrorState, 0);
}

TEST_F(AbortPollTest, CancelRequestSetsFlagAndMessage58UntilReset) {
  PollAbortAt(5000);
  host_.abort = true;
  PollAbortAt(5300);
  EXPECT_TRUE(AbortFlag);
  EXPECT_EQ(ErrorState, kMsgCancelled);
  // The flag stays set: later polls keep reporting the cancel.
  host_.abort = false;
  // With the message cleared and the host no longer asking, only the kept flag can raise it again.
  ClearError();
  PollAbortAt(5600);
  EXPECT_EQ(ErrorState, kMsgCancelled);
  ResetAbortPolling();
  ClearError();
  EXPECT_FALSE(AbortFlag);
  PollAbortAt(5601);  // first poll after a reset looks at once
  EXPECT_EQ(host_.asked, 4);
  EXPECT_EQ(ErrorState, 0);
}

// A run of 12 s polled every 250 ms: the hourglass for 5 s, the
// alternative cursor for 1 s, the hourglass again; a Diagram calculation
// leaves the cursor alone.
TEST_F(AbortPollTest, TheBusyCursorTakesTurnsExceptInADiagramCalculation) {
  for (int diagram = 0; diagram < 2; ++diagram) {
    // The second pass starts again at 10000, earlier than the first pass ended, so the old polling
    // times must go.
    ResetAbortPolling();
    host_.cursors.clear();
    ActiveRun().DiagramButtonSolving = diagram == 1;
    for (int64_t t = 10000; t <= 22000; t += 250) {
      host_.lastPoll = t;
      PollAbortAt(t);
    }
    ActiveRun().DiagramButtonSolving = false;
    if (diagram == 1) {
      EXPECT_TRUE(host_.cursors.empty());
    } else {
      // A turn ends only once its length is exceeded: 15000 is exactly 5 s in, so the change comes
      // at 15250; 16250 is exactly 1 s later, so the hourglass returns at 16500.
      EXPECT_EQ(host_.cursors, (std::vector<std::pair<int64_t, bool>>{{15250, true}, {16500, false}, {21750, true}}));
    }
  }
}

TEST(AbortInput, OnlyEscapeOrTheAbortButtonCancel) {
  struct Case {
    PolledInput in;
    bool abort;
  };
  const Case cases[] = {
      {{PolledInputKind::KeyDown, PolledKey::Escape, false}, true},
      {{PolledInputKind::KeyDown, PolledKey::Shift, false}, false},
      {{PolledInputKind::KeyDown, PolledKey::Control, false}, false},
      {{PolledInputKind::KeyDown, PolledKey::Alt, false}, false},
      {{PolledInputKind::KeyDown, PolledKey::Meta, false}, false},
      {{PolledInputKind::KeyDown, PolledKey::Other, false}, false},
      {{PolledInputKind::MouseDown, PolledKey::Other, true}, true},
      {{PolledInputKind::MouseDown, PolledKey::Other, false}, false},
      {{PolledInputKind::Other, PolledKey::Escape, false}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(InputRequestsAbort(c.in), c.abort)
        << static_cast<int>(c.in.kind) << "/" << static_cast<int>(c.in.key);
  }
}

TEST(KeyState, HeadlessNoneHeldInstalledServiceAnswers) {
  EXPECT_FALSE(AltKeyDown());
  EXPECT_FALSE(CtrlKeyDown());
  EXPECT_FALSE(ShiftKeyDown());
  struct ShiftHeld : KeyStateHost {
    bool ShiftDown() const override { return true; }
  } keys;
  InstallKeyStateHost(&keys);
  EXPECT_TRUE(ShiftKeyDown());
  EXPECT_FALSE(CtrlKeyDown());
  // keys is a local, so it is uninstalled before it goes out of scope.
  InstallKeyStateHost(nullptr);
  EXPECT_FALSE(ShiftKeyDown());
}

}  // namespace
}  // namespace zor
