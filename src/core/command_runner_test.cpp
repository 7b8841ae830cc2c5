// The command runner: the error state is cleared before a command, an
// exception escaping it is reported once as an internal error that names the
// command (never as a cancel), and the answer says whether the command ended
// without error.
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>

#include "core/binio.h"
#include "core/command_runner.h"
#include "core/errors.h"
#include "core/host.h"

namespace zor {
namespace {

class CommandRunnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallAlertHost(&alerts);
    ErrorState = 0;
    StoredMessageText.clear();
  }
  void TearDown() override {
    InstallAlertHost(nullptr);
    ErrorState = 0;
    AbortFlag = false;
    StoredMessageText.clear();
  }
  HeadlessAlertHost alerts;
};

TEST_F(CommandRunnerTest, ClearsTheErrorStateFirstAndAnswersWhetherTheCommandEndedWell) {
  ErrorState = kMsgFunctionArgCount;  // left over from an earlier command
  int seen = -1;
  EXPECT_TRUE(RunCommand("solve", [&] { seen = ErrorState; }));
  EXPECT_EQ(seen, 0);
  // An error the command raises (and reports itself) makes it fail; the
  // runner adds no report of its own.
  EXPECT_FALSE(RunCommand("solve", [] { SetError(kMsgCancelled); }));
  EXPECT_EQ(ErrorState, kMsgCancelled);
  EXPECT_EQ(alerts.count, 0);
  // The next command starts clean again.
  EXPECT_TRUE(RunCommand("compile", [] {}));
  EXPECT_EQ(ErrorState, 0);
}

TEST_F(CommandRunnerTest, AnEscapingExceptionIsAnInternalErrorNamingTheCommand) {
  struct Case {
    const char* command;
    std::function<void()> body;
    const char* text;
  };
  const Case cases[] = {
      {"solve", [] { throw std::runtime_error("matrix index out of range"); },
       "Internal error in the solve command: matrix index out of range"},
      // A fault after the user asked to stop is still a fault, not a cancel.
      {"convert",
       [] {
         AbortFlag = true;
         ErrorState = kMsgCancelled;
         throw std::bad_alloc();
       },
       "Internal error in the convert command: std::bad_alloc"},
      {"Solve Table", [] { throw 42; },
       "Internal error in the Solve Table command: an exception of unknown type"},
  };
  for (const Case& c : cases) {
    alerts.count = 0;
    EXPECT_FALSE(RunCommand(c.command, c.body)) << c.command;
    EXPECT_EQ(alerts.count, 1) << c.command;
    EXPECT_EQ(alerts.last_text, c.text);
    EXPECT_EQ(MessageTypeOfKind(alerts.last_kind), MsgType::Error) << c.command;
    EXPECT_NE(alerts.last_text, LoadMessage(kMsgCancelled));
    // The error stays pending for the caller, as the composed message.
    EXPECT_GT(ErrorState, 0);
    EXPECT_EQ(LoadMessage(ErrorState), c.text);
  }
}

TEST_F(CommandRunnerTest, ALongReasonIsCutToWholeCharactersOfTheStoredText) {
  const std::string prefix = "Internal error in the solve command: ";
  // The 255-character limit falls inside the last two-byte character.
  const std::string what = std::string(255 - prefix.size() - 3, 'x') + "\xce\xb1\xce\xb2";  // αβ
  const std::string text = InternalErrorText("solve", what);
  EXPECT_EQ(text.size(), 254u);
  EXPECT_EQ(text, prefix + what.substr(0, what.size() - 2));
  EXPECT_TRUE(IsValidUtf8(text));
}

}  // namespace
}  // namespace zor
