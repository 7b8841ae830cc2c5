/*
 * Turns the typesetter's layout coordinates and text bytes into QPainter calls. FontFor and
 * TextFor serve both measuring and drawing, so a measured width belongs to the same font and
 * letters that are later painted. Coordinates are multiplied by scale_ on the way out and
 * measurements divided by it on the way back, which keeps the layout in its own units. The painter
 * is borrowed, and its font and pen stay as the last call left them.
 */
#include "windows/equations/typeset/ui/painter_canvas.h"

#include <QFontMetrics>
#include <QtMath>
#include <algorithm>
#include <cmath>
#include <string>

#include "core/formatted_names.h"
#include "core/ui/fonts.h"

namespace zor::typeset {

QFont PainterCanvas::FontFor(int size, int style) const {
  QFont f(InstalledFamily("Arial"));
  // The size is held to 6..28 before scaling: size 40 at scale 2 gives 56 pixels. The outer max
  // keeps a tiny scale from producing 0, which Qt refuses as a pixel size.
  f.setPixelSize(std::max(1, static_cast<int>(std::lround(std::clamp(size, 6, 28) * scale_))));
  f.setBold(style == kStyleBold || style == kStyleSymbolBold);
  f.setItalic(style == kStyleItalic);
  f.setUnderline(style == kStyleUnderline);
  return f;
}

QString PainterCanvas::TextFor(std::string_view text, int style) {
  if (IsSymbolStyle(style)) {
    std::string s;
    for (char ch : text) {
      const unsigned char c = static_cast<unsigned char>(ch);
      // Signs of the Symbol face the shared mapping leaves alone.
      if (c == 242) s += "\u222B";
      else if (c == 227) s += "\u03C0";
      else s += SymbolTextToUtf8(std::string_view(&ch, 1));
    }
    return QString::fromStdString(s);
  }
  // The equations' own text is UTF-8; the signs the layout puts between its
  // pieces are single bytes of the 8-bit set. A whole UTF-8 sequence is one
  // letter, any other byte is a sign of the 8-bit set.
  QString out;
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // The lead byte gives the expected length of the sequence. Bytes from 0xF5 up also count as 3
    // here, but the decoding check below rejects them.
    const size_t n = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 1;
    if (n > 1 && i + n <= text.size()) {
      bool whole = true;
      for (size_t k = 1; k < n; ++k) whole = whole && (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
      if (whole) {
        const QString letter = QString::fromUtf8(text.data() + i, static_cast<qsizetype>(n));
        // Continuation bits alone still admit overlong forms and surrogates; Qt decodes those to
        // the replacement character, and the bytes are then taken singly.
        if (!letter.contains(QChar::ReplacementCharacter)) {
          out += letter;
          i += n - 1;
          continue;
        }
      }
    }
    if (c == 150) out += QChar(0x2013);
    else if (c == 183) out += QChar(0x00B7);
    else if (c == 160) continue;
    else if (c < 32) continue;
    else out += QChar(c);  // Latin-1
  }
  return out;
}

int PainterCanvas::TextWidth(std::string_view text, int size, int style) {
  QFontMetrics m(FontFor(size, style));
  // Font metrics are in device pixels: an advance of 50 at scale 4 is 12.5, returned as 13.
  return static_cast<int>(std::lround(m.horizontalAdvance(TextFor(text, style)) / scale_));
}

int PainterCanvas::TextHeight(std::string_view, int size, int style) {
  QFontMetrics m(FontFor(size, style));
  return static_cast<int>(std::lround(m.height() / scale_));
}

void PainterCanvas::Text(int x, int y, std::string_view text, int size, int style, bool blue) {
  const QFont f = FontFor(size, style);
  p_.setFont(f);
  p_.setPen(blue ? QColor(Qt::blue) : QColor(Qt::black));
  QFontMetrics m(f);
  // y is the top of the text cell while drawText expects the baseline, hence the ascent, which is
  // already in device pixels.
  p_.drawText(QPointF(x * scale_, y * scale_ + m.ascent()), TextFor(text, style));
}

void PainterCanvas::Line(int x1, int y1, int x2, int y2) {
  p_.setPen(QPen(Qt::black, std::max(1.0, scale_)));
  p_.drawLine(QPointF(x1 * scale_, y1 * scale_), QPointF(x2 * scale_, y2 * scale_));
}

void PainterCanvas::Arc(const Rect& b, int x1, int y1, int x2, int y2) {
  const QRectF r(b.Left * scale_, b.Top * scale_, (b.Right - b.Left) * scale_, (b.Bottom - b.Top) * scale_);
  const QPointF c = r.center();
  // Angles counter-clockwise with y up, as the rays to the two points.
  const double a1 = std::atan2(-(y1 * scale_ - c.y()), x1 * scale_ - c.x()) * 180.0 / M_PI;
  const double a2 = std::atan2(-(y2 * scale_ - c.y()), x2 * scale_ - c.x()) * 180.0 / M_PI;
  // The arc runs counter-clockwise from the first point to the second: 90 to 0 degrees gives -90,
  // made 270. Equal angles give a full turn.
  double span = a2 - a1;
  while (span <= 0) span += 360.0;
  p_.setPen(QPen(Qt::black, std::max(1.0, scale_)));
  // Qt takes arc angles in sixteenths of a degree.
  p_.drawArc(r, static_cast<int>(std::lround(a1 * 16)), static_cast<int>(std::lround(span * 16)));
}

void PainterCanvas::FilledDot(int cx, int cy, int radius) {
  p_.setPen(Qt::NoPen);
  p_.setBrush(Qt::black);
  p_.drawEllipse(QPointF(cx * scale_, cy * scale_), radius * scale_, radius * scale_);
  p_.setBrush(Qt::NoBrush);
}

void PainterCanvas::InvertRect(const Rect& r) {
  const QPainter::CompositionMode keep = p_.compositionMode();
  // XOR with white swaps black and white, so a second call on the same rectangle undoes the first.
  p_.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  p_.fillRect(QRectF(r.Left * scale_, r.Top * scale_, (r.Right - r.Left) * scale_, (r.Bottom - r.Top) * scale_),
              Qt::white);
  p_.setCompositionMode(keep);
}

}  // namespace zor::typeset
