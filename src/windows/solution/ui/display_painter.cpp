/*
 * Replays a display list through QPainter and measures text in the same fonts, so that the
 * layout's widths agree with what is painted. A caller takes the fonts for its device, builds a
 * QtTextMeasure from them and passes both to PaintDisplayList, which needs the measure to find
 * text baselines. Fonts and measure should come from the same array and device, or text lands at
 * the wrong height.
 */
#include "windows/solution/ui/display_painter.h"

#include <QFontMetrics>
#include <QPainter>
#include <QString>

#include "core/options.h"
#include "core/ui/fonts.h"

namespace zor {

DisplayFontArray ScreenDisplayFonts() {
  const DisplayFontSet& set = DisplayFonts();
  return set.fonts;
}

DisplayFontArray DisplayFontsForDevice(const QPaintDevice* device) {
  DisplayFontArray fonts = ScreenDisplayFonts();
  if (device == nullptr) return fonts;
  // The pixel sizes count for 96 dpi. At 600 dpi the scale is 6.25, so a 13 pixel font becomes 81
  // (81.25 rounded).
  const double scale = device->logicalDpiY() / 96.0;
  for (QFont& f : fonts) f.setPixelSize(std::max(1, static_cast<int>(f.pixelSize() * scale + 0.5)));
  return fonts;
}

// The device is kept as a bare pointer and used again when further metrics are made, so it must
// outlive this object.
QtTextMeasure::QtTextMeasure(const DisplayFontArray& fonts, const QPaintDevice* device)
    : fonts_(fonts), device_(device) {
  const QFontMetrics m(fonts_[0], const_cast<QPaintDevice*>(device_));
  height_ = std::max(1, m.height());
  charWidth_ = std::max(1, m.averageCharWidth());
  sizeIndex_ = FormatInfo().SFontSizeNo;
}

const QFontMetrics& QtTextMeasure::Metrics(int font) const {
  // A font number outside 0 to 5 falls back to the normal font, as it does when painting.
  if (font < 0 || font > 5) font = 0;
  std::optional<QFontMetrics>& m = metrics_[static_cast<size_t>(font)];
  if (!m) m.emplace(fonts_[static_cast<size_t>(font)], const_cast<QPaintDevice*>(device_));
  return *m;
}

int QtTextMeasure::TextWidth(int font, std::string_view text) const {
  return Metrics(font).horizontalAdvance(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

int QtTextMeasure::Ascent(int font) const { return Metrics(font).ascent(); }

namespace {
QColor Rgb(uint32_t c) { return QColor((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF); }
// The right and bottom edges of a PageRect are exclusive, while QRect's corner points are
// inclusive: left 10 and right 20 cover pixels 10 to 19.
QRect ToQRect(const PageRect& r) { return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)); }
}  // namespace

void PaintDisplayList(QPainter& p, const DisplayList& dl, const DisplayFontArray& fonts, const QtTextMeasure& m,
                      int dy, int firstLine, int lastLine) {
  p.save();
  p.translate(0, dy);
  for (const DisplayOp& op : dl.ops) {
    if (op.line < firstLine || op.line > lastLine) continue;
    switch (op.kind) {
      case DisplayOp::Text: {
        const int f = op.font < 0 || op.font > 5 ? 0 : op.font;
        p.setFont(fonts[static_cast<size_t>(f)]);
        p.setPen(Rgb(op.color));
        // op.y is the top of the text but drawText wants the baseline, hence the added ascent.
        p.drawText(op.x, op.y + m.Ascent(f), QString::fromUtf8(op.text.data(), static_cast<qsizetype>(op.text.size())));
        break;
      }
      case DisplayOp::Line:
        p.setPen(Rgb(op.color));
        p.drawLine(op.x, op.y, op.x2, op.y2);
        break;
      case DisplayOp::Frame:
        p.setPen(Rgb(op.color));
        p.setBrush(Qt::NoBrush);
        p.drawRect(ToQRect(op.rect));
        break;
      case DisplayOp::Fill:
        p.fillRect(ToQRect(op.rect), Rgb(op.color));
        break;
      case DisplayOp::Invert: {
        p.save();
        // Exclusive-or with white flips the colour bits, so painting the same area twice restores
        // it. The inner save and restore keep this mode from the ops that follow.
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        p.fillRect(ToQRect(op.rect), Qt::white);
        p.restore();
        break;
      }
      case DisplayOp::Dot:
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        // For a dot, x2 holds the radius.
        p.drawEllipse(QPoint(op.x, op.y), op.x2, op.x2);
        p.setBrush(Qt::NoBrush);
        break;
      case DisplayOp::BarAccent:
      case DisplayOp::HatAccent: {
        const int f = op.font < 0 || op.font > 5 ? 0 : op.font;
        p.setFont(fonts[static_cast<size_t>(f)]);
        p.setPen(Rgb(op.color));
        const QString base = QString::fromUtf8(op.text.data(), static_cast<qsizetype>(op.text.size()));
        // Accents grow with the font: 26 pixels give 2.0, and 13 or fewer stay at 1.0.
        const double size = std::max(1.0, fonts[static_cast<size_t>(f)].pixelSize() / 13.0);
        if (op.kind == DisplayOp::BarAccent) DrawBarAccent(p, base, op.x, size, op.x2, op.y);
        else DrawHatAccent(p, base, op.x, size, op.x2, op.y);
        break;
      }
    }
  }
  p.restore();
}

}  // namespace zor
