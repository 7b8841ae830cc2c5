// The macro recorder as the engine sees it: commands that a macro could play
// back offer their macro line here. The macro subsystem installs the real
// recorder at start-up; it decides whether a macro is being recorded and where
// the lines go.
//
// How to use it:
//   if (Recorder().Recording()) Recorder().Record("SAVE " + fileName);
// Building a line costs something for some commands (a table cell formats its
// value), so callers ask Recording() first.
#pragma once
#include <string>
#include <vector>

namespace zor {

class MacroRecorder {
 public:
  virtual ~MacroRecorder() = default;
  // Whether a macro is being recorded now. Headless default: never.
  virtual bool Recording() const { return false; }
  // One line of the macro being recorded. Headless default: dropped.
  virtual void Record(const std::string& /*line*/) {}
};

// The installed recorder; never null (the headless default until replaced).
MacroRecorder& Recorder();
// nullptr restores the headless default.
void InstallMacroRecorder(MacroRecorder* r);

// A recorder that is always recording and keeps the lines in order (tests).
class CollectingMacroRecorder : public MacroRecorder {
 public:
  bool Recording() const override { return true; }
  void Record(const std::string& line) override { lines.push_back(line); }
  std::vector<std::string> lines;
};

}  // namespace zor
