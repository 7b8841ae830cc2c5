#include "app/userlib/library_manager_file.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>

#include "core/errors.h"
#include "core/message_ids.h"
#include "core/paths.h"

namespace zor {
namespace {

TEST(LibraryManagerFile, ReadsSortedUniqueEntries) {
  const std::string text =
      "ab\r\n"              // two characters: skipped
      "  Lib.lib y\r\n"     // leading blanks, lower-case flag
      "steam.LIB N\r\n"
      "STEAM.lib n\r\n"     // the same line but for case: once
      "Pumps.dlf Y\r\n"
      "Cycle.lib x\r\n"     // any other letter: not loaded
      "Caf\xE9.lib Y";      // code page 1252, no line end
  const std::vector<LibraryEntry> want = {
      {"Lib.lib", true}, {"Caf\xC3\xA9.lib", true}, {"Cycle.lib", false}, {"Pumps.dlf", true}, {"steam.LIB", false}};
  EXPECT_EQ(ParseLibraryManagerText(text), want);
}

TEST(LibraryManagerFile, WritesAndReadsBackAndReportsFailures) {
  const std::string dir = (std::filesystem::temp_directory_path() / ("zor_libmgr_test_" + std::to_string(::getpid()))).string();
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::vector<LibraryEntry> entries = {{"A.lib", true}, {"b.lib", false}};
  ClearError();
  ASSERT_TRUE(WriteLibraryManagerFile(dir, entries));
  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(dir + "/LibraryManager.txt", bytes));
  EXPECT_EQ(bytes, "A.lib Y\r\nb.lib N\r\n");
  EXPECT_EQ(ReadLibraryManagerFile(dir), entries);

  // A read-only folder, and a folder that is not there: message 616 with the path.
  EXPECT_FALSE(WriteLibraryManagerFile(dir, entries, false));
  EXPECT_EQ(ErrorState, kMsgSaveFailed);
  ClearError();
  EXPECT_FALSE(WriteLibraryManagerFile(dir + "/missing", entries));
  EXPECT_EQ(ErrorState, kMsgSaveFailed);
  EXPECT_NE(LoadMessage(kMsgSaveFailed).find(dir + "/missing/LibraryManager.txt"), std::string::npos);
  ClearError();
  EXPECT_TRUE(ReadLibraryManagerFile(dir + "/missing").empty());
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace zor
