// The surface the equation typesetter measures and draws on. Texts are in the
// typesetter's 8-bit character code: plain characters, 150 the en dash, 176
// the degree sign, 183 the middle dot; in the Symbol styles (5 and 55) letters
// stand for Greek letters and 165 for infinity, 172 for the sum sign ... as
// the Symbol face lays them out. A canvas maps them to its own fonts.
//
// Sizes are layout pixels at 96 per inch (the em height); coordinates are
// layout units with y growing downwards; a text is placed by the top of its
// cell. Styles: 0 plain, 1 bold, 2 italic, 4 underlined, 5 Symbol, 55 bold
// Symbol.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace zor::typeset {

struct Rect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  bool operator==(const Rect&) const = default;
};

inline constexpr int kStylePlain = 0, kStyleBold = 1, kStyleItalic = 2, kStyleUnderline = 4,
                     kStyleSymbol = 5, kStyleSymbolBold = 55;

inline bool IsSymbolStyle(int style) { return style == kStyleSymbol || style == kStyleSymbolBold; }

class Canvas {
 public:
  virtual ~Canvas() = default;
  virtual int TextWidth(std::string_view text, int size, int style) = 0;
  virtual int TextHeight(std::string_view text, int size, int style) = 0;
  // Draws text with the top of its cell at y; blue for the blue parts of names.
  virtual void Text(int x, int y, std::string_view text, int size, int style, bool blue) = 0;
  virtual void Line(int x1, int y1, int x2, int y2) = 0;
  // The part of the ellipse inscribed in box that runs counter-clockwise from
  // the ray towards (x1, y1) to the ray towards (x2, y2).
  virtual void Arc(const Rect& box, int x1, int y1, int x2, int y2) = 0;
  virtual void FilledDot(int cx, int cy, int radius) = 0;
  virtual void InvertRect(const Rect& r) = 0;
};

// Fixed metrics for tests: every character is size / 2 wide (size * 5 / 8 in
// bold), a text is size + 2 high (size + 3 in the Symbol face); draw calls are
// recorded one line each, so layouts and drawings compare with golden text.
class RecordingCanvas : public Canvas {
 public:
  int TextWidth(std::string_view text, int size, int style) override;
  int TextHeight(std::string_view text, int size, int style) override;
  void Text(int x, int y, std::string_view text, int size, int style, bool blue) override;
  void Line(int x1, int y1, int x2, int y2) override;
  void Arc(const Rect& box, int x1, int y1, int x2, int y2) override;
  void FilledDot(int cx, int cy, int radius) override;
  void InvertRect(const Rect& r) override;

  // "text x y size style 'S'" ("S" with codes >= 128 written as <n>),
  // "line x1 y1 x2 y2", "arc l t r b x1 y1 x2 y2", "dot x y r", "invert l t r b".
  std::vector<std::string> calls;
  // Only the texts drawn, in order, joined by "|".
  std::string Texts() const;
};

// Text with codes below 32 or above 127 written as <n>, for test output.
std::string Printable(std::string_view s);

}  // namespace zor::typeset
