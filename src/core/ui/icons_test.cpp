// The program's SVG icons draw a size only when it is first asked for; they
// must answer every request as the icon holding every size drawn up front
// (normal and greyed at 16, 24, 32 and 48 pixels) does: the same pixmaps,
// sizes and painting for every size, form and state.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include "core/ui/icons.h"

namespace zor {
namespace {

// The icon as it was made before: every size drawn, each with its greyed form.
QIcon EveryDrawnSize(const QString& file) {
  QSvgRenderer svg(file);
  QIcon icon;
  for (int size : {16, 24, 32, 48}) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    svg.render(&p, QRectF(0, 0, size, size));
    p.end();
    QImage grey = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < grey.height(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(grey.scanLine(y));
      for (int x = 0; x < grey.width(); ++x) {
        const int g = 150 + qGray(line[x]) * 90 / 255;
        line[x] = qRgba(g, g, g, qAlpha(line[x]) * 3 / 5);
      }
    }
    icon.addPixmap(QPixmap::fromImage(image), QIcon::Normal);
    icon.addPixmap(QPixmap::fromImage(grey), QIcon::Disabled);
  }
  return icon;
}

QImage Painted(const QIcon& icon, const QRect& rect, QIcon::Mode mode, QIcon::State state) {
  QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  QPainter p(&image);
  icon.paint(&p, rect, Qt::AlignCenter, mode, state);
  return image;
}

TEST(SvgIcons, AnswerAsTheIconWithEverySizeDrawn) {
  for (const char* id : {"Solve", "zor"}) {
    const QString file = CommandIconFile(id);
    ASSERT_FALSE(file.isEmpty()) << id;
    const QIcon reference = EveryDrawnSize(file);
    // Asked first for the tool bar's size alone, as a start of the program does.
    const QIcon lazy = SvgIcon(file);
    ASSERT_FALSE(lazy.isNull());
    EXPECT_EQ(lazy.pixmap(24, 24, QIcon::Disabled).toImage(), reference.pixmap(24, 24, QIcon::Disabled).toImage());
    for (QIcon::State state : {QIcon::Off, QIcon::On}) {
      for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected}) {
        EXPECT_EQ(lazy.availableSizes(mode, state), reference.availableSizes(mode, state)) << id << mode << state;
        for (int size : {8, 16, 20, 24, 30, 32, 40, 48, 64}) {
          const QSize s(size, size);
          EXPECT_EQ(lazy.actualSize(s, mode, state), reference.actualSize(s, mode, state)) << id << size;
          EXPECT_EQ(lazy.pixmap(s, mode, state).toImage(), reference.pixmap(s, mode, state).toImage())
              << id << " at " << size << " mode " << mode << " state " << state;
        }
        const QSize wide(40, 24);
        EXPECT_EQ(lazy.actualSize(wide, mode, state), reference.actualSize(wide, mode, state)) << id;
        EXPECT_EQ(lazy.pixmap(wide, mode, state).toImage(), reference.pixmap(wide, mode, state).toImage()) << id;
        for (const QRect& r : {QRect(4, 4, 24, 24), QRect(0, 0, 50, 30), QRect(2, 3, 16, 16)})
          EXPECT_EQ(Painted(lazy, r, mode, state), Painted(reference, r, mode, state)) << id;
      }
    }
  }
  EXPECT_TRUE(SvgIcon("/nonexistent/none.svg").isNull());
}

}  // namespace
}  // namespace zor
