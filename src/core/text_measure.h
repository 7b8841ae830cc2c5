// How wide a text is drawn: the one question that layouts ask of a screen,
// printer or picture. Windows answer it with their font metrics; tests and
// headless layouts use a fixed pitch, so that column counts and hit
// rectangles can be checked without pixels.
//
// Font codes follow the display fonts of the text windows: 0 normal, 1 bold,
// 2 italic, 3 small (sub- and superscripts), 4 Symbol (Greek letters),
// 5 small Symbol. Texts are UTF-8 (Greek already mapped to Unicode).
#pragma once
#include <string_view>

namespace zor {

inline constexpr int kFontNormal = 0, kFontBold = 1, kFontItalic = 2, kFontSmall = 3,
                     kFontSymbol = 4, kFontSmallSymbol = 5;

class TextMeasure {
 public:
  virtual ~TextMeasure() = default;
  virtual int TextWidth(int font, std::string_view text) const = 0;
  // Height of a line of text in the normal font (no leading).
  virtual int TextHeight() const = 0;
  // Average character width of the normal font: the column unit.
  virtual int CharWidth() const = 0;
  // Point size index of the font (0..6), for the accent sizes of names.
  virtual int SizeIndex() const { return 0; }
};

// Every character (code point) is `width` wide, `smallWidth` in the small
// fonts; lines are `height` high.
class FixedPitchMeasure : public TextMeasure {
 public:
  explicit FixedPitchMeasure(int width = 8, int height = 14, int smallWidth = -1)
      : width_(width), height_(height), small_(smallWidth < 0 ? width : smallWidth) {}
  int TextWidth(int font, std::string_view text) const override {
    int n = 0;
    for (unsigned char c : text)
      if ((c & 0xC0) != 0x80) ++n;  // count code points, not bytes
    return n * ((font == kFontSmall || font == kFontSmallSymbol) ? small_ : width_);
  }
  int TextHeight() const override { return height_; }
  int CharWidth() const override { return width_; }

 private:
  int width_, height_, small_;
};

}  // namespace zor
