/*
 * Converts a macro file between its bytes and the lines, lock flag and window position that a
 * macro window works with, and holds small helpers for comment marks and font size. Reading splits
 * the bytes into lines, then takes the optional lock line and size line off the front, in that
 * order. Writing puts the same header lines back in the same order, so both directions must change
 * together.
 */
#include "macros/macro_window_model.h"

#include <charconv>

#include "core/textutil.h"
#include "core/binio.h"

namespace zor {

namespace {

constexpr std::string_view kLockedLine = "//LOCKED";
constexpr std::string_view kSizeKeyword = "//WINDOWSIZE";

// The whole of s must be a number: "12x" or an empty field returns false and leaves out as it was.
bool ReadInt(std::string_view s, int& out) {
  int v = 0;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size() || s.empty()) return false;
  out = v;
  return true;
}

// A field that is absent or does not read keeps its value in g: "10 20" sets left and top only.
void ReadSizeLine(std::string_view rest, MacroWindowGeometry& g) {
  int* fields[] = {&g.left, &g.top, &g.width, &g.height};
  for (size_t i = 0; i < 4; ++i) {
    const size_t blank = i < 3 ? rest.find(' ') : std::string_view::npos;
    ReadInt(rest.substr(0, blank), *fields[i]);
    if (blank == std::string_view::npos) return;
    rest.remove_prefix(blank + 1);
  }
}

}  // namespace

std::vector<std::string> MacroFileLines(const std::string& bytes) {
  const std::string text = TextFromFile(bytes);
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(line);
      line.clear();
      // CR LF counts as one break; a lone CR or LF also ends a line.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

MacroFileContent ParseMacroFile(const std::string& bytes, const MacroWindowGeometry& current, int screenHeight) {
  MacroFileContent f;
  f.lines = MacroFileLines(bytes);
  f.geometry = current;
  if (!f.lines.empty() && f.lines.front() == kLockedLine) {
    f.locked = true;
    f.lines.erase(f.lines.begin());
  }
  if (!f.lines.empty() && f.lines.front().compare(0, kSizeKeyword.size(), kSizeKeyword) == 0) {
    // A copy, because the erase below destroys the line that the size fields are read from.
    const std::string head = f.lines.front();
    f.lines.erase(f.lines.begin());
    f.hasGeometry = true;
    if (head.size() > kSizeKeyword.size() + 1) ReadSizeLine(std::string_view(head).substr(kSizeKeyword.size() + 1), f.geometry);
    // With a screen height of 1080 and a window height of 400, a top of 1200 becomes 630.
    if (screenHeight > 0 && f.geometry.top > screenHeight) f.geometry.top = screenHeight - f.geometry.height - 50;
  }
  return f;
}

std::string MacroWindowSizeLine(const MacroWindowGeometry& g) {
  return std::string(kSizeKeyword) + " " + std::to_string(g.left) + " " + std::to_string(g.top) + " " +
         std::to_string(g.width) + " " + std::to_string(g.height);
}

// With a null geometry no header is written, whatever locked says.
std::string MacroFileBytes(const std::vector<std::string>& lines, bool locked, const MacroWindowGeometry* geometry) {
  std::string text;
  if (geometry != nullptr) {
    if (locked) text += std::string(kLockedLine) + "\r\n";
    text += MacroWindowSizeLine(*geometry) + "\r\n";
  }
  for (const std::string& l : lines) text += l + "\r\n";
  return text;
}

// Each line toggles on its own, so a mixed range stays mixed; the range is 0-based, inclusive and
// cut to the lines present.
void ToggleMacroComments(std::vector<std::string>& lines, int first, int last) {
  if (first > last) std::swap(first, last);
  for (int i = std::max(first, 0); i <= last && i < static_cast<int>(lines.size()); ++i) {
    std::string& l = lines[static_cast<size_t>(i)];
    if (l.find_first_not_of(' ') == std::string::npos) continue;
    if (l.compare(0, 2, "//") == 0) l.erase(0, 2);
    else l.insert(0, "//");
  }
}

int MacroCommentStart(const std::string& line) {
  const size_t p = line.find("//");
  return p == std::string::npos ? -1 : static_cast<int>(p);
}

int MacroFontPoints(int sizeCode) {
  switch (sizeCode) {
    case 1: return 8;
    case 3: return 12;
    case 4: return 14;
    case 5: return 16;
    case 6: return 18;
    default: return 10;
  }
}

}  // namespace zor
