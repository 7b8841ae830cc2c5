// The main window's placement between runs: the file ZOR.ini in the user
// folder, two text lines, "1" and then "state left top width height" (state 0
// normal, 1 minimised; a maximised window is never written, so the next start
// uses the designed placement).
//
// How to use it:
//   if (auto p = ReadPlacementFile(path)) place(ClampToMonitor(*p, monitor));
//   ... at exit:
//   SavePlacementAtExit(path, current, maximised, hiddenStart);
#pragma once
#include <optional>
#include <string>

namespace zor {

inline constexpr char kPlacementFileName[] = "ZOR.ini";

struct WindowPlacement {
  int State = 0;  // 0 normal, 1 minimised
  int Left = 0, Top = 0, Width = 0, Height = 0;
};

struct ScreenRect {
  int Left = 0, Top = 0, Width = 0, Height = 0;
};

// The placement in the file, or nullopt when the file is missing, unreadable,
// not five integers after the first line, or has a width or height of 0 or
// less.
std::optional<WindowPlacement> ReadPlacementFile(const std::string& path);
// Writes the file through a temporary file; false when it cannot.
bool WritePlacementFile(const std::string& path, const WindowPlacement& p);

// Keeps a placement on the monitor that holds it: a left edge outside the
// monitor moves to its left edge; a window wider than what is left of the
// monitor starts at the left edge with the monitor's width; one taller than
// what is left starts at the top with the monitor's height less 80 pixels.
WindowPlacement ClampToMonitor(WindowPlacement p, const ScreenRect& monitor);

// What the program does with ZOR.ini when it ends: runs that started hidden
// (/HIDE, batch switches) or from a macro file leave the file as it is; a
// maximised window removes it; otherwise the placement is written.
// Answers false when writing or removing failed (the program ends anyway).
bool SavePlacementAtExit(const std::string& path, const WindowPlacement& current, bool maximised,
                         bool hiddenOrMacroStart);

}  // namespace zor
