// Macro files with their head lines, the recorder rules and Comment or
// Uncomment.
#include <gtest/gtest.h>

#include "macros/macro_window_model.h"

namespace zor {
namespace {

TEST(MacroFile, HeadLinesRoundTripAndStayOutOfTheText) {
  const MacroWindowGeometry g{10, 20, 300, 200};
  // The middle line is empty on purpose: it must come back as a line of its own instead of being
  // lost in the round trip.
  const std::vector<std::string> text = {"x=3 // caf\xc3\xa9", "", "SOLVE"};
  const std::string bytes = MacroFileBytes(text, true, &g);
  EXPECT_EQ(bytes, "//LOCKED\r\n//WINDOWSIZE 10 20 300 200\r\nx=3 // caf\xc3\xa9\r\n\r\nSOLVE\r\n");  // UTF-8
  // The geometry passed in differs from g in each of its four values, so the checks below pass
  // only on numbers read from the size line.
  const MacroFileContent f = ParseMacroFile(bytes, {0, 0, 50, 86});
  EXPECT_TRUE(f.locked);
  EXPECT_TRUE(f.hasGeometry);
  EXPECT_EQ(f.lines, text);
  EXPECT_EQ(f.geometry.left, 10);
  EXPECT_EQ(f.geometry.top, 20);
  EXPECT_EQ(f.geometry.width, 300);
  EXPECT_EQ(f.geometry.height, 200);
  // Not locked: only the size line; without a geometry no head line at all.
  EXPECT_EQ(MacroFileBytes({"a"}, false, &g), "//WINDOWSIZE 10 20 300 200\r\na\r\n");
  // The lock flag is true here, yet with a null geometry the lock line is left out along with the
  // size line.
  EXPECT_EQ(MacroFileBytes({"a"}, true, nullptr), "a\r\n");
}

TEST(MacroFile, SizeLineVariants) {
  // Four distinct values, so a field that was kept can be told from one that was read: "10 abc 300
  // 120" must give top 2 between 10 and 300.
  const MacroWindowGeometry current{1, 2, 3, 86};
  struct {
    const char* file;
    MacroWindowGeometry want;
    bool locked;
    size_t lines;
  } cases[] = {
      {"//WINDOWSIZE 10 20 300\r\nx", {10, 20, 300, 86}, false, 1},
      {"//WINDOWSIZE 10 20 300 120 7\nx", {10, 20, 300, 86}, false, 1},   // height "120 7" is no integer
      {"//WINDOWSIZE 10 abc 300 120\nx", {10, 2, 300, 120}, false, 1},
      {"//WINDOWSIZE\nx", {1, 2, 3, 86}, false, 1},
      {"//WINDOWSIZE 10 5000 300 100\n", {10, 1000 - 100 - 50, 300, 100}, false, 0},  // below the screen
      {"//WINDOWSIZE 1 1 1 1\n//LOCKED\nx", {1, 1, 1, 1}, false, 2},          // a later LOCKED is text
      {"//LOCKED \nx", {1, 2, 3, 86}, false, 2},                                // not exactly the head line
  };
  for (const auto& c : cases) {
    // With a screen height of 1000 the row with top 5000 and height 100 must end at 1000 - 100 -
    // 50 = 850.
    const MacroFileContent f = ParseMacroFile(c.file, current, 1000);
    EXPECT_EQ(f.geometry.left, c.want.left) << c.file;
    EXPECT_EQ(f.geometry.top, c.want.top) << c.file;
    EXPECT_EQ(f.geometry.width, c.want.width) << c.file;
    EXPECT_EQ(f.geometry.height, c.want.height) << c.file;
    EXPECT_EQ(f.locked, c.locked) << c.file;
    EXPECT_EQ(f.lines.size(), c.lines) << c.file;
  }
  // CR, CR LF and LF each end one line, LF LF leaves an empty line between, and the last piece
  // counts without a line end.
  EXPECT_EQ(MacroFileLines("a\rb\r\nc\n\nd"), (std::vector<std::string>{"a", "b", "c", "", "d"}));
}

TEST(MacroWindow, CommentToggleFontAndRecorderRules) {
  std::vector<std::string> lines = {"keep", "   ", "//x", "y", "z"};
  ToggleMacroComments(lines, 3, 1);
  EXPECT_EQ(lines, (std::vector<std::string>{"keep", "   ", "x", "//y", "z"}));
  ToggleMacroComments(lines, 4, 99);
  EXPECT_EQ(lines.back(), "//z");
  EXPECT_EQ(MacroCommentStart("a // b // c"), 2);
  EXPECT_EQ(MacroCommentStart("a / b"), -1);

  // Code 7 lies past the listed sizes and must fall back to 10.
  const int points[] = {10, 8, 10, 12, 14, 16, 18, 10};
  for (int code = 0; code < 8; ++code) EXPECT_EQ(MacroFontPoints(code), points[code]) << code;

  std::vector<std::string> got;
  MacroWindowRecorder rec([&](const std::string& l) { got.push_back(l); });
  // Nothing is open yet, so this line is dropped; below, the locked and playing flags each block
  // one line in turn.
  rec.Record("closed");
  rec.open = true;
  rec.Record("Solve");
  rec.locked = true;
  EXPECT_FALSE(rec.Recording());
  rec.Record("locked");
  rec.locked = false;
  rec.playing = true;
  rec.Record("playing");
  rec.playing = false;
  rec.Record("SAVE a.zor");
  EXPECT_EQ(got, (std::vector<std::string>{"Solve", "SAVE a.zor"}));
}

}  // namespace
}  // namespace zor
