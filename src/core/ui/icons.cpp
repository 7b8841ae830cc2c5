#include "core/ui/icons.h"
#include "core/shipped_data.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>
#include <iterator>
#include <memory>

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

constexpr int kDrawnSizes[] = {16, 24, 32, 48};

QImage Drawn(QSvgRenderer& svg, int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  svg.render(&p, QRectF(0, 0, size, size));
  p.end();
  return image;
}

// The drawing of one file, parsed once, and what has been drawn of it.
struct SvgDrawings {
  QSvgRenderer svg;
  // Per size of kDrawnSizes, the normal and greyed pixmaps once drawn.
  QPixmap normal[std::size(kDrawnSizes)];
  QPixmap greyed[std::size(kDrawnSizes)];
  // Every size and form as a pixmap icon, made on the first request the
  // drawn sizes do not answer.
  QIcon whole;

  explicit SvgDrawings(const QString& file) : svg(file) {}

  const QPixmap& At(size_t k, bool disabled) {
    if (normal[k].isNull()) {
      const QImage image = Drawn(svg, kDrawnSizes[k]);
      normal[k] = QPixmap::fromImage(image);
      greyed[k] = Greyed(image);
    }
    return disabled ? greyed[k] : normal[k];
  }

  const QIcon& Whole() {
    if (whole.isNull()) {
      for (size_t k = 0; k < std::size(kDrawnSizes); ++k) {
        whole.addPixmap(At(k, false), QIcon::Normal);
        whole.addPixmap(At(k, true), QIcon::Disabled);
      }
    }
    return whole;
  }
};

// An SVG icon that draws a size when it is first asked for (a start of the
// program shows only the tool bar's size, and drawing every size of every
// icon up front was much of the making of the main window). It answers as
// the pixmap icon of every size and form would, which it makes for any
// request its drawn sizes do not answer exactly (another size, the active
// or selected form, the on state, a high-density screen).
class SvgIconEngine final : public QIconEngine {
 public:
  explicit SvgIconEngine(std::shared_ptr<SvgDrawings> d) : d_(std::move(d)) {}

  QIconEngine* clone() const override { return new SvgIconEngine(d_); }
  bool isNull() override { return false; }

  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return scaledPixmap(size, mode, state, 1.0);
  }

  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
    const int k = OwnSize(size);
    if (k >= 0 && scale == 1.0 && state == QIcon::Off && (mode == QIcon::Normal || mode == QIcon::Disabled))
      return d_->At(static_cast<size_t>(k), mode == QIcon::Disabled);
    if (scale == 1.0) return d_->Whole().pixmap(size, 1.0, mode, state);
    return d_->Whole().pixmap(size / scale, scale, mode, state);
  }

  // The pixmap icon's choice: the smallest drawn size that covers the
  // request, else the largest, shrunk to fit.
  QSize actualSize(const QSize& size, QIcon::Mode /*mode*/, QIcon::State /*state*/) override {
    int side = kDrawnSizes[std::size(kDrawnSizes) - 1];
    for (int s : kDrawnSizes) {
      if (s * s >= size.width() * size.height()) {
        side = s;
        break;
      }
    }
    QSize actual(side, side);
    if (actual.width() > size.width() || actual.height() > size.height()) actual.scale(size, Qt::KeepAspectRatio);
    return actual;
  }

  QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
    QList<QSize> sizes;
    if (state == QIcon::Off && (mode == QIcon::Normal || mode == QIcon::Disabled))
      for (int s : kDrawnSizes) sizes.append(QSize(s, s));
    return sizes;
  }

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    const QPaintDevice* device = painter->device();
    const qreal dpr = device != nullptr ? device->devicePixelRatio() : qApp->devicePixelRatio();
    painter->drawPixmap(rect, scaledPixmap(rect.size() * dpr, mode, state, dpr));
  }

 private:
  // The index of a drawn size that is exactly size, -1 none.
  static int OwnSize(const QSize& size) {
    if (size.width() != size.height()) return -1;
    for (size_t k = 0; k < std::size(kDrawnSizes); ++k)
      if (kDrawnSizes[k] == size.width()) return static_cast<int>(k);
    return -1;
  }

  std::shared_ptr<SvgDrawings> d_;
};

}  // namespace

QIcon SvgIcon(const QString& file) {
  auto drawings = std::make_shared<SvgDrawings>(file);
  if (!drawings->svg.isValid()) return {};
  return QIcon(new SvgIconEngine(std::move(drawings)));
}

QString CommandIconFile(const std::string& commandId) {
  if (commandId.empty()) return {};
  const QString file =
      QString::fromStdString(JoinPath(JoinPath(ShippedDataFolder(), kIconFolderName), commandId + ".svg"));
  return QFileInfo(file).isFile() ? file : QString();
}

QIcon CommandIcon(const std::string& commandId) {
  const QString file = CommandIconFile(commandId);
  return file.isEmpty() ? QIcon() : SvgIcon(file);
}

QIcon ProgramIcon() { return CommandIcon("zor"); }

}  // namespace zor
