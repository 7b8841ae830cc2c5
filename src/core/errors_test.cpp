#include "core/errors.h"

#include <gtest/gtest.h>

#include "core/host.h"

namespace zor {
namespace {

TEST(LoadMessage, FillsPlaceholdersInOnePass) {
  SetPlaceholder(1, "Block 3");
  SetPlaceholder(2, "%%1 and %%2");
  std::string t = LoadMessage(19);
  EXPECT_NE(t.find("Block Block 3"), std::string::npos);
  // Text brought in by a placeholder is shown as it is, never expanded again.
  EXPECT_NE(t.find("The %%1 and %%2 Window"), std::string::npos);
}

TEST(LoadMessage, PlaceholdersAreCutAt120Characters) {
  SetPlaceholder(1, std::string(200, 'x'));
  EXPECT_EQ(Placeholder[1].size(), 120u);
}

TEST(LoadMessage, StoredTextForIds100And900) {
  StoredMessageText = "Bad value";
  EXPECT_EQ(LoadMessage(100), "Bad value");
  EXPECT_EQ(LoadMessage(900), "Bad value");
}

TEST(LoadMessage, TextsKeepTheirExactSpacing) {
  EXPECT_EQ(LoadMessage(17), "Unmatched comment delimeters. ");
  EXPECT_EQ(LoadMessage(58), "Calculations cancelled by user.");
}

TEST(ErrorState, FirstErrorWins) {
  ClearError();
  SetError(4);
  SetError(5);
  EXPECT_EQ(ErrorState, 4);
  ClearError();
}

TEST(CheckUserAbort, SetsMessage58OnlyWhenFlagged) {
  ClearError();
  AbortFlag = false;
  CheckUserAbort();
  EXPECT_EQ(ErrorState, 0);
  AbortFlag = true;
  CheckUserAbort();
  EXPECT_EQ(ErrorState, 58);
  AbortFlag = false;
  ClearError();
}

}  // namespace
}  // namespace zor
