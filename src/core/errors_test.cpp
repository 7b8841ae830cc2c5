#include "core/errors.h"

#include "core/unattended.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "core/host.h"
#include "core/model.h"
#include "core/options.h"
#include "core/working_marks.h"

namespace zor {
namespace {

TEST(LoadMessage, FillsPlaceholdersInOnePass) {
  SetPlaceholder(1, "Block 3");
  SetPlaceholder(2, "%%1 and %%2");
  std::string t = LoadMessage(kMsgBlockInconsistency);
  EXPECT_NE(t.find("Block Block 3"), std::string::npos);
  // Text brought in by a placeholder is shown as it is, never expanded again.
  EXPECT_NE(t.find("The %%1 and %%2 Window"), std::string::npos);
}

// A piece of an equation's working copy quoted in a message shows the minus
// the user wrote, not the unary-minus mark, and no end mark; UTF-8 text
// (whose bytes are never these two) passes unchanged.
TEST(LoadMessage, PlaceholdersShowWorkingMarksAsWritten) {
  SetPlaceholder(1, std::string("Y[2]=") + kUnaryMinusChar + "3" + kEndMarkChar);
  EXPECT_EQ(Placeholder[1], "Y[2]=-3");
  SetPlaceholder(1, "T [\xC2\xB0" "C] \xC3\xA9t\xC3\xA9");
  EXPECT_EQ(Placeholder[1], "T [\xC2\xB0" "C] \xC3\xA9t\xC3\xA9");
}

TEST(LoadMessage, PlaceholdersAreCutAt120Characters) {
  SetPlaceholder(1, std::string(200, 'x'));
  EXPECT_EQ(Placeholder[1].size(), 120u);
}

TEST(LoadMessage, StoredTextForIds100And900) {
  StoredMessageText = "Bad value";
  EXPECT_EQ(LoadMessage(kMsgStoredText), "Bad value");
  EXPECT_EQ(LoadMessage(kMsgStoredWarning), "Bad value");
}

TEST(LoadMessage, TextsKeepTheirExactSpacing) {
  EXPECT_EQ(LoadMessage(kMsgUnmatchedComment), "Unmatched comment delimiters. ");
  EXPECT_EQ(LoadMessage(kMsgCancelled), "Calculations cancelled by user.");
}

TEST(ErrorState, FirstErrorWins) {
  ClearError();
  SetError(kMsgDivZero);
  SetError(kMsgNegativeBasePower);
  EXPECT_EQ(ErrorState, kMsgDivZero);
  ClearError();
}

TEST(AddMessageWarning, KeepsThePendingErrorAndShowsOnlyWhenWarningsAreOn) {
  CollectingWarningHost host;
  WarningHost* before = &Warnings();
  InstallWarningHost(&host);
  ClearError();
  SetPlaceholder(1, "pending");
  SetPlaceholder(4, "four");
  MessageHelpContext = 7;
  SetError(kMsgPressureRange);
  AddMessageWarning(kMsgTemperatureRange, {"1 < T < 2", "3 K", " for X"}, 55);
  AddMessageWarning(kMsgPressureRange, {"P < 5"});
  FormatInfo().ShowWarnings = false;
  AddMessageWarning(kMsgTemperatureRange, {"hidden"});
  FormatInfo().ShowWarnings = true;
  ASSERT_EQ(host.items.size(), 2u);
  EXPECT_EQ(host.items[0], "Temperature is out of range for X.  The allowable range is 1 < T < 2. "
            "The temperature provided to this function is 3 K.");
  EXPECT_NE(host.items[1].find("P < 5"), std::string::npos);
  EXPECT_EQ(ErrorState, 140);
  EXPECT_EQ(Placeholder[1], "pending");
  EXPECT_EQ(Placeholder[4], "four");
  EXPECT_EQ(MessageHelpContext, 7);
  InstallWarningHost(before);
  ClearError();
  MessageHelpContext = 0;
}

TEST(ErrorState, PriorErrorAndSavedStateGiveTheEarlierStateBack) {
  ClearError();
  for (auto& p : Placeholder) p.clear();  // whatever an earlier test left
  SetPlaceholder(1, "first");
  SetError(kMsgPropIndicator);
  {
    PriorError prior;
    EXPECT_EQ(ErrorState, 0);
    SetPlaceholder(1, "inner");
    SetError(kMsgNeedsTwoInputs);
    prior.Restore();
  }
  EXPECT_EQ(ErrorState, 28);
  EXPECT_EQ(Placeholder[1], "first");
  ClearError();
  {
    PriorError none;  // nothing pending: an error set inside stays
    SetError(kMsgIdenticalInputs);
    none.Restore();
  }
  EXPECT_EQ(ErrorState, 202);

  StoredMessageText = "stored";
  const SavedErrorState saved;
  ClearError();
  SetPlaceholder(2, "other");
  StoredMessageText = "changed";
  SetError(kMsgSyntaxMissingOperator);
  saved.Restore();
  EXPECT_EQ(ErrorState, 202);
  EXPECT_EQ(StoredMessageText, "stored");
  EXPECT_EQ(Placeholder[2], "");
  ClearError();
  StoredMessageText.clear();
}

TEST(CheckUserAbort, SetsMessage58OnlyWhenFlagged) {
  ClearError();
  AbortFlag = false;
  CheckUserAbort();
  EXPECT_EQ(ErrorState, 0);
  AbortFlag = true;
  CheckUserAbort();
  EXPECT_EQ(ErrorState, kMsgCancelled);
  AbortFlag = false;
  ClearError();
}

}  // namespace
}  // namespace zor

// ---- Routes of Alert and the smaller services ----

namespace zor {
namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

class CountingAlerts : public HeadlessAlertHost {
 public:
  void Beep() override { ++beeps; }
  void PlaySoundFile(const std::string& path) override { sounds.push_back(path); }
  int beeps = 0;
  std::vector<std::string> sounds;
};

class AlertRoutesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/zor_alert_XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    saved_ = Routes();
    InstallAlertHost(&host_);
    ClearError();
    MessageHelpContext = 0;
  }
  void TearDown() override {
    Routes() = saved_;
    InstallAlertHost(nullptr);
    ClearError();
    MessageHelpContext = 0;
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::string dir_;
  AlertRoutes saved_;
  CountingAlerts host_;
};

TEST_F(AlertRoutesTest, BatchModeWritesTheSolutionFileOnlyWhenAnErrorIsSet) {
  Routes().BatchMode = 11;
  Routes().BatchFolder = dir_;
  Routes().ProgramDataFolder = dir_ + "/data";
  SetError(kMsgCancelled);
  EXPECT_EQ(Alert(LoadMessage(kMsgCancelled), kAlertError, true), kModalNone);
  EXPECT_EQ(host_.count, 0);
  EXPECT_EQ(host_.beeps, 0);
  const std::string csv = dir_ + "/IW_ZOR_Solution.csv";
  EXPECT_EQ(ReadAll(csv), "Calculations cancelled by user.\r\n");
  // A later alert of the same run replaces the file.
  EXPECT_EQ(Alert("second", kAlertInformation, false), kModalNone);
  EXPECT_EQ(ReadAll(csv), "second\r\n");
  // No error set: the normal dialog.
  ClearError();
  EXPECT_EQ(Alert("shown", kAlertError, false), kModalOk);
  EXPECT_EQ(host_.count, 1);
  EXPECT_EQ(ReadAll(csv), "second\r\n");
}

TEST_F(AlertRoutesTest, DiagramInputRunWritesErrFileBesideTheInput) {
  std::filesystem::create_directories(dir_ + "/runs.v2");
  Routes().ProgramDataFolder = dir_ + "/elsewhere";
  struct Case { std::string input, err; };
  for (const Case& c : {Case{dir_ + "/runs.v2/INPUT.TXT", dir_ + "/runs.v2/INPUT.ERR"},
                        Case{dir_ + "/runs.v2/Pump.input", dir_ + "/runs.v2/Pump.ERR"},
                        Case{dir_ + "/runs.v2/INPUT", dir_ + "/runs.v2/INPUT.ERR"}}) {
    Routes().DiagramInputFileName = c.input;
    EXPECT_EQ(Alert("Bad input", kAlertError, true), kModalNone);
    EXPECT_EQ(ReadAll(c.err), "Bad input\r\n") << c.input;
  }
  // Other kinds show nothing and write nothing.
  Routes().DiagramInputFileName = dir_ + "/runs.v2/other.txt";
  EXPECT_EQ(Alert("Just saying", kAlertInformation, true), kModalNone);
  EXPECT_EQ(Alert("Sure?", kAlertWarningYesNo, true), kModalNone);
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/runs.v2/other.ERR"));
  EXPECT_EQ(host_.count, 0);
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/elsewhere"));
}

TEST_F(AlertRoutesTest, MessageFilesReplaceALinkPlantedAtTheirNameNeverFollowIt) {
  // A received folder may hold links where the program writes its message
  // files; the file outside that a link names keeps its contents.
  std::filesystem::create_directories(dir_ + "/got");
  std::filesystem::create_directories(dir_ + "/victim");
  const std::string victim = dir_ + "/victim/.bashrc";
  struct Case { std::string link; bool batch; };
  for (const Case& c : {Case{dir_ + "/got/INPUT.ERR", false}, Case{dir_ + "/got/IW_ZOR_Solution.csv", true}}) {
    { std::ofstream(victim, std::ios::binary) << "keep\n"; }
    std::filesystem::remove(c.link);
    std::filesystem::create_symlink(victim, c.link);
    Routes().DiagramInputFileName = c.batch ? "" : dir_ + "/got/INPUT.TXT";
    Routes().BatchMode = c.batch ? 11 : 0;
    Routes().BatchFolder = dir_ + "/got";
    SetError(kMsgCancelled);
    EXPECT_EQ(Alert("Bad input", kAlertError, true), kModalNone);
    EXPECT_EQ(ReadAll(victim), "keep\n") << c.link;
    EXPECT_FALSE(std::filesystem::is_symlink(c.link)) << c.link;
    EXPECT_EQ(ReadAll(c.link), "Bad input\r\n") << c.link;
    ClearError();
  }
  Routes().BatchMode = 0;
  Routes().DiagramInputFileName.clear();
}

TEST_F(AlertRoutesTest, HelpContextLastsOneAlertMacroRoutes) {
  MessageHelpContext = 123;
  EXPECT_EQ(Alert("text", kAlertError, false), kModalOk);
  EXPECT_EQ(MessageHelpContext, 0);
  EXPECT_EQ(Alert("go on?", -kAlertWarningYesNo, false), kModalYes);  // negative kinds act as their absolute value
  EXPECT_EQ(host_.last_kind, -6);

  Routes().MacroLogOn = true;
  Routes().MacroLogFile = dir_ + "/macro.log";
  Routes().MacroRunning = true;
  Alert("a warning", kAlertWarning, false);
  // A question of a macro's statement is not shown: No, or OK to an
  // OK/Cancel notice.
  const int shown = host_.count;
  {
    MacroStatementScope statement;
    EXPECT_EQ(Alert("go on?", kAlertWarningYesNo, false), kModalNo);
    EXPECT_EQ(Alert("fine?", kAlertWarningOkCancel, false), kModalOk);
  }
  EXPECT_EQ(host_.count, shown);
  EXPECT_FALSE(MacroStatementRunning());
  Routes().MacroRunning = false;
  Routes().DiagramMacroRunning = true;
  MessageHelpContext = 7;
  int before = host_.count;
  EXPECT_EQ(Alert("a question", kAlertConfirm, false), kModalNone);  // logged only, never shown
  EXPECT_EQ(host_.count, before);
  EXPECT_EQ(MessageHelpContext, 0);
  EXPECT_EQ(ReadAll(dir_ + "/macro.log"),
            "Warning: a warning\r\nQuestion: go on? - answered No\r\nQuestion: fine? - answered OK\r\n"
            "Error: a question\r\n");
}

TEST_F(AlertRoutesTest, ReportIOErrorTexts) {
  struct Case { int code; std::string text; };
  for (const Case& c : {Case{105, "Can not write to this file.  Check the file name and ensure the disk is not write-protected."},
                        Case{5, "File access denied.  Either the file is marked read-only or the drive is write-protected."},
                        Case{2, "Unexpected I/O error: number 2"},
                        Case{77, "Unexpected I/O error: number 77"}}) {
    ReportIOError(c.code);
    EXPECT_EQ(host_.last_text, c.text);
    EXPECT_EQ(host_.last_kind, kAlertError);
  }
  ReportIOError(101);
  EXPECT_TRUE(host_.last_text.ends_with(":  Disk full"));
  EXPECT_EQ(ErrorState, 0);
}

TEST_F(AlertRoutesTest, SoundsAndTheRateLimitedBeep) {
  Routes().ProgramDataFolder = dir_;
  PlaySound(0);
  PlaySound(16);
  EXPECT_EQ(host_.beeps, 0);
  EXPECT_TRUE(host_.sounds.empty());
  PlaySound(7);
  ASSERT_EQ(host_.sounds.size(), 1u);
  EXPECT_EQ(host_.sounds[0], dir_ + "/Sounds/7.wav");
  std::this_thread::sleep_for(std::chrono::milliseconds(1010));
  PlaySound(1);
  PlaySound(1);
  EXPECT_EQ(host_.beeps, 1);
}

TEST(CheckUserAbort, ForgetsTheEquationOfTheLastError) {
  ResetBlocks();
  EquationRec eq;
  CurrentBlock().LastEqnHndl = &eq;
  AbortFlag = true;
  CheckUserAbort();
  EXPECT_EQ(ErrorState, kMsgCancelled);
  EXPECT_EQ(CurrentBlock().LastEqnHndl, nullptr);
  AbortFlag = false;
  ClearError();
}

}  // namespace
}  // namespace zor
