/*
 * Gives the typesetter a canvas that needs no screen or fonts: text measures come from plain
 * integer arithmetic, and a draw call adds one line of text to calls. Layouts and drawings can
 * therefore be compared as strings. Texts picks the drawn strings back out of those lines, and
 * Printable keeps character codes outside ASCII readable in them.
 */
#include "windows/equations/typeset/canvas.h"

#include <cstdio>

namespace zor::typeset {

std::string Printable(std::string_view s) {
  std::string out;
  for (unsigned char c : s) {
    if (c < 32 || c > 127) out += "<" + std::to_string(c) + ">";
    else out += static_cast<char>(c);
  }
  return out;
}

int RecordingCanvas::TextWidth(std::string_view text, int size, int style) {
  // Integer division per character before the product: at size 13 a bold character is 65 / 8 = 8
  // wide, a plain one 6.
  const int per = (style == kStyleBold || style == kStyleSymbolBold) ? size * 5 / 8 : size / 2;
  return static_cast<int>(text.size()) * per;
}

int RecordingCanvas::TextHeight(std::string_view, int size, int style) {
  return size + (IsSymbolStyle(style) ? 3 : 2);
}

void RecordingCanvas::Text(int x, int y, std::string_view text, int size, int style, bool blue) {
  calls.push_back("text " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(size) + " " +
                  std::to_string(style) + (blue ? " blue" : "") + " '" + Printable(text) + "'");
}

void RecordingCanvas::Line(int x1, int y1, int x2, int y2) {
  char b[96];
  std::snprintf(b, sizeof b, "line %d %d %d %d", x1, y1, x2, y2);
  calls.emplace_back(b);
}

void RecordingCanvas::Arc(const Rect& r, int x1, int y1, int x2, int y2) {
  char b[128];
  std::snprintf(b, sizeof b, "arc %d %d %d %d %d %d %d %d", r.Left, r.Top, r.Right, r.Bottom, x1, y1, x2, y2);
  calls.emplace_back(b);
}

void RecordingCanvas::FilledDot(int cx, int cy, int radius) {
  char b[64];
  std::snprintf(b, sizeof b, "dot %d %d %d", cx, cy, radius);
  calls.emplace_back(b);
}

void RecordingCanvas::InvertRect(const Rect& r) {
  char b[96];
  std::snprintf(b, sizeof b, "invert %d %d %d %d", r.Left, r.Top, r.Right, r.Bottom);
  calls.emplace_back(b);
}

std::string RecordingCanvas::Texts() const {
  std::string out;
  for (const std::string& c : calls) {
    if (c.rfind("text ", 0) != 0) continue;
    // The first apostrophe opens the text, as numbers and "blue" alone stand before it; the length
    // drops both quotes: 18 - 14 - 2 = 2 for "text 0 0 13 0 'ab'".
    const size_t q = c.find('\'');
    if (!out.empty()) out += '|';
    out += c.substr(q + 1, c.size() - q - 2);
  }
  return out;
}

}  // namespace zor::typeset
