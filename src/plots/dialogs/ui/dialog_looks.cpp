/*
 * Turns line styles, font indexes and custom colours from the shared drawing rules into pictures,
 * names and numbers for the dialogs.
 */
#include "plots/dialogs/ui/dialog_looks.h"

#include <QPainter>
#include <QPen>
#include <string>

#include "core/drawing.h"

namespace zor {

QPixmap LineStylePixmap(int style, uint32_t rgb, int width, int height) {
  QPixmap pm(width, height);
  pm.fill(Qt::white);
  if (style <= 0) return pm;
  QPainter p(&pm);
  const LineStylePattern pat = LineStyleSample(style);
  QPen pen(QColor(static_cast<int>((rgb >> 16) & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
                  static_cast<int>(rgb & 0xFF)),
           pat.penWidth);
  if (!pat.dashes.empty()) {
    QList<qreal> d;
    // Qt measures dashes in pen widths, so lengths are divided by the width: 6 at width 2 becomes
    // 3.
    for (int v : pat.dashes) d << static_cast<qreal>(v) / pat.penWidth;
    pen.setDashPattern(d);
  }
  pen.setCapStyle(Qt::FlatCap);
  p.setPen(pen);
  p.drawLine(4, height / 2, width - 5, height / 2);
  return pm;
}

QString FontListName(int index) {
  return index == 0 ? QString("Default") : QString::fromStdString(FontNameByIndex(index));
}

std::array<uint32_t, 16> CustomColourValues() {
  std::array<uint32_t, 16> out{};
  for (size_t i = 0; i < out.size(); ++i) {
    const std::string s = CustomColors()[i];
    // Parses the hex digits after '='. Without one, npos + 1 wraps to 0 and the whole string is
    // parsed.
    out[i] = static_cast<uint32_t>(std::stoul(s.substr(s.find('=') + 1), nullptr, 16));
  }
  return out;
}

}  // namespace zor
