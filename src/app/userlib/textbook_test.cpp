/*
 * Writes small index files into a temporary folder and checks what the menu reader, the dialog
 * model and OpenTextbookProblem make of them. Alerts go to a headless host, whose last text shows
 * which message appeared.
 */
#include "app/userlib/textbook.h"
#include "shell/file_commands.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "app/engine.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/paths.h"

namespace zor {
namespace {

namespace fs = std::filesystem;

class TextbookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartEngine();
    InstallAlertHost(&alerts);
    char tmpl[] = "/tmp/zor_txb_XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    root_ = tmpl;
  }
  void TearDown() override {
    // The host is a member of the fixture, so it is taken out before the fixture goes.
    InstallAlertHost(nullptr);
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  std::string Index(const std::string& body, const char* format = "1") {
    const fs::path p = root_ / "BOOK.TXB";
    std::ofstream(p, std::ios::binary) << "Heat Transfer\r\n" << format
                                       << "\r\nHeading one\r\nHeading two\r\nhttp://example.org/book\r\nnot used\r\n"
                                       << body;
    return p.string();
  }
  HeadlessAlertHost alerts;
  fs::path root_;
};

TEST_F(TextbookTest, MenuItemsAreNumberedInFileOrderWithSectionsUnderTheirChapter) {
  TextbookMenu menu;
  EXPECT_FALSE(ReadTextbookMenu(Index(">One\r\n", "2"), menu));
  EXPECT_NE(alerts.last_text.find("Incorrect textbook file format."), std::string::npos);

  // The stray section takes number 1, so "One" is 2 and "Three" is 5. The problem lines between
  // them take no number.
  const std::string path = Index(">>Stray\r\n>One\r\na|a.txt|\r\n>Two\r\n>>Two A\r\nb|b.txt|\r\n>Three\r\n");
  ASSERT_TRUE(ReadTextbookMenu(path, menu));
  EXPECT_EQ(menu.Caption, "Heat Transfer");
  ASSERT_EQ(menu.Items.size(), 5u);
  EXPECT_EQ(menu.Items[0].Chapter, -1);  // a section before any chapter stands alone
  const std::vector<std::pair<int, std::string>> want = {{2, "One"}, {3, "Two"}, {4, "Two A"}, {5, "Three"}};
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(menu.Items[i + 1].Number, want[i].first);
    EXPECT_EQ(menu.Items[i + 1].Caption, want[i].second);
  }
  // 2 is the index of "Two" in Items, while its Number is 3.
  EXPECT_EQ(menu.Items[3].Chapter, 2);
  EXPECT_TRUE(menu.Items[2].HasSections);
  EXPECT_FALSE(menu.Items[1].HasSections);
}

TEST_F(TextbookTest, ProblemListsHeadingsAndTheDialogsSelection) {
  std::ofstream(root_ / "p1.txt") << "x = 1";
  std::ofstream(root_ / "p1.htm") << "help";
  // The index covers one case per chapter: two problems among a comment and a blank line, a single
  // problem, new headings with a line lacking its "|", and an entry without a document.
  const std::string path = Index(
      ">Ch 1\r\n; a comment\r\nProblem 1|p1.txt|p1.htm|\r\n\r\nProblem 2|p2.txt|\r\n"
      ">Ch 2\r\nOnly|p1.txt|\r\n"
      "@@@@@\r\nNew one\r\nNew two\r\nNew three\r\nskipped\r\n>Ch 3\r\nBroken line\r\nAfter|x.txt|\r\n"
      ">Ch 4\r\nNotes|-|p1.htm|\r\n");
  TextbookProblemDialogModel first(path, 1);
  ASSERT_EQ(first.List().Problems.size(), 2u);
  EXPECT_EQ(first.List().Headings[0], "Heading one");
  EXPECT_TRUE(TextbookProblemDialogModel::IsLink(first.List().Headings[2]));
  EXPECT_FALSE(first.OkEnabled());
  first.Select(0);
  EXPECT_TRUE(first.HelpVisible());
  first.Select(1);
  // Problem 2 has no help field, so selecting it must clear the help file of Problem 1.
  EXPECT_FALSE(first.HelpVisible());

  TextbookProblemDialogModel single(path, 2);
  // A list of one problem is selected by the constructor, without a call to Select.
  EXPECT_EQ(single.Selected(), 0);
  EXPECT_TRUE(single.OkEnabled());

  TextbookProblemDialogModel broken(path, 3);
  EXPECT_EQ(broken.List().Headings[0], "New one");
  // "Broken line" ends the list, so the well-formed "After" behind it is not reached.
  EXPECT_TRUE(broken.List().Problems.empty());
  EXPECT_NE(alerts.last_text.find("Error in file " + path), std::string::npos) << alerts.last_text;

  // "-": no document is opened; a missing document gives message 374.
  TextbookProblemDialogModel notes(path, 4);
  ASSERT_NE(notes.Chosen(), nullptr);
  EXPECT_EQ(OpenTextbookProblem(path, *notes.Chosen()), TextbookOpenResult::HelpOnly);
  // p1.htm exists, but for a "-" entry Select leaves the help file empty.
  EXPECT_FALSE(notes.HelpVisible());
  EXPECT_EQ(OpenTextbookProblem(path, {"Gone", "gone.txt", "", ""}), TextbookOpenResult::Missing);
  EXPECT_NE(alerts.last_text.find("gone.txt was not found."), std::string::npos);

  EXPECT_EQ(OpenTextbookProblem(path, first.List().Problems[0]), TextbookOpenResult::Opened);
  EXPECT_EQ(Textbook().ProblemName, "Problem 1");
  EXPECT_EQ(FileNamePart(Textbook().HelpFile), "p1.htm");
}

}  // namespace
}  // namespace zor
