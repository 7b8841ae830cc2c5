#include "shell/terminal_output.h"

#include <gtest/gtest.h>

namespace zor {
namespace {

// Each control character shows as an escape, whatever the pieces the text
// arrives in; line ends, tabs and other text stay.
TEST(TerminalOutput, ControlCharactersShowAsEscapes) {
  struct Case {
    std::string in, shown;
  } cases[] = {
      {"s$ = \x1b[2J\x1b[H", "s$ = \\x1b[2J\\x1b[H"},
      {"\x1b]0;title\x07", "\\x1b]0;title\\x07"},
      {"\x1b]52;c;cm0gLXJmIH4=\x1b\\", "\\x1b]52;c;cm0gLXJmIH4=\\x1b\\"},
      {"a\tb\nc\r\nd", "a\tb\nc\r\nd"},
      {"hidden\rshown\n", "hidden\\rshown\n"},
      {"x\bq\x7f", "x\\x08q\\x7f"},
      {"\xC2\x9B" "2J \xC2\xB0" "C \xC3\xA9", "\\u009b2J \xC2\xB0" "C \xC3\xA9"},
  };
  for (const Case& c : cases) {
    TerminalEscaper whole;
    EXPECT_EQ(whole.Feed(c.in) + whole.Flush(), c.shown) << c.in;
    TerminalEscaper bytes;
    std::string shown;
    for (char ch : c.in) shown += bytes.Feed(std::string_view(&ch, 1));
    EXPECT_EQ(shown + bytes.Flush(), c.shown) << c.in;
  }
}

}  // namespace
}  // namespace zor
