// The console program's output on a terminal. A document's strings can hold
// any character (CHR$(27)), and written raw to a terminal an escape sequence
// clears the screen, sets the window's title or writes the clipboard. On a
// terminal the control characters are shown as visible escapes ("\x1b");
// line ends and tabs stay. Output into a file or a pipe is left as it is.
#pragma once
#include <cstdio>
#include <string>
#include <string_view>

namespace zor {

// Turns a stream of bytes into its visible form, piece by piece: a carriage
// return stays only before a line end, and the two bytes of a control
// character of 0x80..0x9F (UTF-8) may arrive in separate pieces.
class TerminalEscaper {
 public:
  std::string Feed(std::string_view bytes);
  // What is held back at the end of the output.
  std::string Flush();

 private:
  bool pendingCr_ = false;
  bool pendingC2_ = false;
};

// When stream (stdout or stderr) is a terminal, replaces it by a stream that
// writes its bytes through a TerminalEscaper to the same terminal.
void ShowControlsVisiblyOnTerminal(FILE*& stream);

}  // namespace zor
