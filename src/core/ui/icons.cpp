#include "core/ui/icons.h"

#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

#include "core/paths.h"

namespace zor {

namespace {

// The disabled form: the drawing in light grey, its shape kept.
QPixmap Greyed(const QImage& normal) {
  QImage g = normal.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < g.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(g.scanLine(y));
    for (int x = 0; x < g.width(); ++x) {
      const QRgb c = line[x];
      const int grey = 150 + qGray(c) * 90 / 255;
      line[x] = qRgba(grey, grey, grey, qAlpha(c) * 3 / 5);
    }
  }
  return QPixmap::fromImage(g);
}

}  // namespace

QIcon SvgIcon(const QString& file) {
  QSvgRenderer svg(file);
  if (!svg.isValid()) return {};
  QIcon icon;
  for (int size : {16, 24, 32, 48}) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    svg.render(&p, QRectF(0, 0, size, size));
    p.end();
    icon.addPixmap(QPixmap::fromImage(image), QIcon::Normal);
    icon.addPixmap(Greyed(image), QIcon::Disabled);
  }
  return icon;
}

QString CommandIconFile(const std::string& commandId) {
  if (commandId.empty()) return {};
  const QString file =
      QString::fromStdString(JoinPath(JoinPath(ProgramFolder(), kIconFolderName), commandId + ".svg"));
  return QFileInfo(file).isFile() ? file : QString();
}

QIcon CommandIcon(const std::string& commandId) {
  const QString file = CommandIconFile(commandId);
  return file.isEmpty() ? QIcon() : SvgIcon(file);
}

QIcon ProgramIcon() { return CommandIcon("zor"); }

}  // namespace zor
