// The Macro window without its screen: the macro file with its two head
// lines, the recorder rules and the Comment or Uncomment edit.
//
// A macro file (.ZMF) is text in code page 1252, lines ended by CR LF. It may
// begin with "//LOCKED" (the window opens locked) and then
// "//WINDOWSIZE left top width height" (the window's place and client size);
// both are comments for the runner. The window takes them out of its text
// when it loads the file and writes them again when it saves it.
//
// How to use it:
//   MacroFileContent f = ParseMacroFile(bytes, current, screenHeight);
//   std::string bytes = MacroFileBytes(lines, locked, geometry);
//   ToggleMacroComments(lines, 3, 7);
//   MacroWindowRecorder rec([&](const std::string& l) { editor.append(l); });
//   InstallMacroRecorder(&rec);
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "core/macro_recorder.h"

namespace zor {

struct MacroWindowGeometry {
  int left = 0, top = 0, width = 0, height = 0;  // width and height of the client area
};

struct MacroFileContent {
  std::vector<std::string> lines;  // the text the editor shows (UTF-8)
  bool locked = false;
  bool hasGeometry = false;
  MacroWindowGeometry geometry;    // the given geometry with the head line's values put in
};

// Splits file bytes into lines (CR LF, LF or CR) from code page 1252.
std::vector<std::string> MacroFileLines(const std::string& bytes);
// Reads a macro file: "//LOCKED" exactly as the first line locks the window;
// a first line (after it) beginning "//WINDOWSIZE" sets left, top and client
// width from the numbers after the keyword and a blank, each up to the next
// blank, and the client height from the rest; the reading stops where no
// blank follows, so fewer numbers keep the other values of current. A value
// that is not an integer keeps the current one. A top below screenHeight
// (when > 0) becomes screenHeight - height - 50. A "//LOCKED" after the size
// line stays in the text.
MacroFileContent ParseMacroFile(const std::string& bytes, const MacroWindowGeometry& current,
                                int screenHeight = 0);
// The "//WINDOWSIZE l t w h" head line.
std::string MacroWindowSizeLine(const MacroWindowGeometry& g);
// The file bytes: with a geometry, "//LOCKED" (when locked) and the size
// line first; every line in code page 1252 ended by CR LF.
std::string MacroFileBytes(const std::vector<std::string>& lines, bool locked, const MacroWindowGeometry* geometry);

// Comment or Uncomment over lines first..last (from 0): a line that is blank
// after its leading blanks stays, a line beginning "//" loses it, any other
// line gets "//" in front.
void ToggleMacroComments(std::vector<std::string>& lines, int first, int last);

// Where a line's comment begins (its first "//"), -1 when it has none.
int MacroCommentStart(const std::string& line);

// The editor's font size in points for the option SFontSizeNo: 0 and 2 give
// 10, 1 gives 8, 3 to 6 give 12, 14, 16, 18.
int MacroFontPoints(int sizeCode);

// The recorder of the Macro window: records while the window is open, not
// locked and not playing; each line goes to the window through append.
// Recording belongs to the user's own macro: a window that shows a macro a
// document brought never records (what the user does is no part of the
// sender's macro file).
class MacroWindowRecorder : public MacroRecorder {
 public:
  explicit MacroWindowRecorder(std::function<void(const std::string&)> append) : append_(std::move(append)) {}
  bool Recording() const override { return open && !locked && !playing && !documents; }
  void Record(const std::string& line) override {
    if (Recording() && append_) append_(line);
  }
  bool open = false;
  bool locked = false;
  bool playing = false;
  bool documents = false;  // the macro is a document's, not the user's

 private:
  std::function<void(const std::string&)> append_;
};

}  // namespace zor
