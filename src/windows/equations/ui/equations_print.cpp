/*
 * Measures and draws the text of an equations print-out; TextWidth and DrawText build their font
 * through the same QtFont, so a width measured for layout matches what is drawn.
 */
#include "windows/equations/ui/equations_print.h"

#include <QFontMetrics>
#include <cmath>

namespace zor {

QFont JobEquationSurface::QtFont(const EquationPrintFont& f) const {
  QFont q(QString::fromStdString(f.Face));
  // There are 72 points to the inch, so 10 points at 600 pixels per inch give 83 pixels; anything
  // that rounds to zero becomes 1.
  q.setPixelSize(std::max(1, static_cast<int>(std::lround(f.Points * lp_.PrintPPI() / 72.0))));
  q.setBold(f.Bold);
  q.setItalic(f.Italic);
  q.setUnderline(f.Underline);
  return q;
}

int JobEquationSurface::TextWidth(std::string_view text, const EquationPrintFont& font) {
  const QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  return QFontMetrics(QtFont(font), surface_.Device()).horizontalAdvance(s);
}

void JobEquationSurface::DrawText(int x, std::string_view text, const EquationPrintFont& font) {
  QPainter& p = surface_.Painter();
  if (!p.isActive()) return;
  const QFont f = QtFont(font);
  p.setFont(f);
  const uint32_t rgb = surface_.Color() ? font.Rgb : 0;
  p.setPen(QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
  const QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  p.drawText(x, lp_.Y() + QFontMetrics(f, surface_.Device()).ascent(), s);
}

}  // namespace zor
