/*
 * Stores the main window's position as text, reads it back with checks on its form, and fits it to
 * a monitor before use.
 */
#include "app/placement.h"

#include <cstdio>
#include <sstream>

#include "core/paths.h"

namespace zor {

std::optional<WindowPlacement> ReadPlacementFile(const std::string& path) {
  std::string text;
  // A placement is a few dozen bytes; anything large is not one.
  if (!ReadWholeFile(path, text, 4096)) return std::nullopt;
  const size_t eol = text.find('\n');
  // The first line only has to exist; its content is not checked.
  if (eol == std::string::npos) return std::nullopt;
  std::istringstream in(text.substr(eol + 1));
  WindowPlacement p;
  if (!(in >> p.State >> p.Left >> p.Top >> p.Width >> p.Height)) return std::nullopt;
  if (p.Width <= 0 || p.Height <= 0) return std::nullopt;
  if (p.State != 1) p.State = 0;
  return p;
}

bool WritePlacementFile(const std::string& path, const WindowPlacement& p) {
  char line[96];
  // The longest text is 54 characters, with four numbers of 11 characters each, so 96 bytes hold
  // it.
  std::snprintf(line, sizeof line, "1\r\n%d %d %d %d %d\r\n", p.State == 1 ? 1 : 0, p.Left, p.Top, p.Width,
                p.Height);
  return WriteFileAtomic(path, line);
}

WindowPlacement ClampToMonitor(WindowPlacement p, const ScreenRect& m) {
  // On a 1920 wide monitor at 0, a window at 1500 with width 800 would end at 2300, so it gets
  // left 0 and width 1920.
  const int right = m.Left + m.Width, bottom = m.Top + m.Height;
  if (p.Left < m.Left || p.Left > right) p.Left = m.Left;
  if (p.Left + p.Width > right) {
    p.Left = m.Left;
    p.Width = m.Width;
  }
  if (p.Top < m.Top || p.Top > bottom) p.Top = m.Top;
  if (p.Top + p.Height > bottom) {
    p.Top = m.Top;
    p.Height = m.Height - 80;
  }
  return p;
}

bool SavePlacementAtExit(const std::string& path, const WindowPlacement& current, bool maximised,
                         bool hiddenOrMacroStart) {
  if (path.empty() || hiddenOrMacroStart) return true;
  // A file that is already absent counts as removed.
  if (maximised) return !IsRegularFile(path) || std::remove(path.c_str()) == 0;
  return WritePlacementFile(path, current);
}

}  // namespace zor
