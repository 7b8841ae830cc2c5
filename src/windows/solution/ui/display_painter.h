// Paints a display list (windows/solution/display_list.h) with QPainter on
// any device (screen, printer, PDF, SVG, image), and measures text for the
// page layout with the fonts it paints in.
#pragma once
#include <QFont>
#include <QFontMetrics>
#include <QPaintDevice>
#include <array>
#include <optional>

#include "core/text_measure.h"
#include "windows/solution/display_list.h"

class QPainter;

namespace zor {

// The six display fonts (normal, bold, italic, small, Symbol, small Symbol).
using DisplayFontArray = std::array<QFont, 6>;

// The screen's display fonts, or the same scaled for a device resolution
// (printers, PDF writers).
DisplayFontArray ScreenDisplayFonts();
DisplayFontArray DisplayFontsForDevice(const QPaintDevice* device);

class QtTextMeasure : public TextMeasure {
 public:
  QtTextMeasure(const DisplayFontArray& fonts, const QPaintDevice* device = nullptr);
  int TextWidth(int font, std::string_view text) const override;
  int TextHeight() const override { return height_; }
  int CharWidth() const override { return charWidth_; }
  int SizeIndex() const override { return sizeIndex_; }
  int Ascent(int font) const;

 private:
  // The metrics of each font on the device, made at the first use: a
  // layout measures every name, value and unit of the page.
  const QFontMetrics& Metrics(int font) const;
  DisplayFontArray fonts_;
  const QPaintDevice* device_;
  int height_ = 16, charWidth_ = 8, sizeIndex_ = 0;
  mutable std::array<std::optional<QFontMetrics>, 6> metrics_;
};

// Paints the ops of lines [firstLine, lastLine] moved down by dy.
void PaintDisplayList(QPainter& p, const DisplayList& dl, const DisplayFontArray& fonts,
                      const QtTextMeasure& m, int dy = 0, int firstLine = -1000000, int lastLine = 1000000);

}  // namespace zor
