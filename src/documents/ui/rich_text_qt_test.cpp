// The rich-text model through a QTextDocument: formats, hidden and protected
// runs, Symbol-font text and pictures come back as they went in, and a drawn
// block shows its coloured text and never its hidden text.
#include <gtest/gtest.h>

#include <algorithm>

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTextDocument>

#include "documents/rich_text.h"
#include "documents/ui/rich_text_qt.h"

namespace zor {
namespace {

const char kFixture[] =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}{\\f1\\froman\\fcharset2 Symbol;}}\r\n"
    "{\\colortbl ;\\red255\\green0\\blue0;\\red255\\green255\\blue0;}\r\n"
    "\\pard\\qc\\f0\\fs40\\b Heat\\b0  \\cf1 flux q\\up6 2\\up0\\cf0  \\f1 a\\f0  \\highlight2 x\\highlight0\\par\r\n"
    "\\pard\\li720\\fi-360\\ri144\\tx1440\\tx2880 M\\'e5l\\protect\\v ##03_12_\\protect0\\v0\\tab x\\line "
    "\\i\\ul\\strike y\\plain\\f0\\fs20\\super 3\\nosupersub\\sub 4\\par\r\n"
    "\\pard{\\pict\\pngblip\\picw1\\pich1\\picwgoal300\\pichgoal150 "
    "89504e470d0a1a0a0000000d4948445200000001000000010802000000907753de0000000c49444154789c63f8cfc0000003010100c9fe92ef"
    "0000000049454e44ae426082}{\\pict\\wmetafile8\\picw100\\pich50 0100090000030c00000000000000}\\par\r\n}";

TEST(RichTextQt, TheDocumentGivesTheModelBack) {
  RichText block;
  std::string reason;
  ASSERT_TRUE(ReadRichText(kFixture, block, reason)) << reason;
  for (bool showHidden : {false, true}) {
    SCOPED_TRACE(showHidden);
    QTextDocument doc;
    RichTextToDocument(block.paragraphs, doc, {showHidden});
    EXPECT_EQ(doc.blockCount(), 3);
    EXPECT_TRUE(doc.toPlainText().startsWith(QString::fromUtf8("Heat flux q2 \xCE\xB1 x\n")));
    EXPECT_EQ(RichTextFromDocument(doc), block.paragraphs);
  }
}

TEST(RichTextQt, DrawsTheTextButNotTheHiddenRuns) {
  RichText block;
  std::string reason;
  ASSERT_TRUE(ReadRichText(kFixture, block, reason)) << reason;
  QTextDocument doc;
  RichTextToDocument(block.paragraphs, doc);
  QImage img(400, 200, QImage::Format_RGB32);
  img.fill(Qt::white);
  {
    QPainter p(&img);
    PaintRichText(p, doc, QRect(0, 0, 400, 200), 1.0);
  }
  const QString dir = ZOR_SCREENSHOT_DIR;
  QDir().mkpath(dir);
  img.save(dir + "/rich_text_block.png");
  int red = 0, yellow = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const QColor c = img.pixelColor(x, y);
      red += c.red() > 200 && c.green() < 80 && c.blue() < 80;
      yellow += c.red() > 200 && c.green() > 200 && c.blue() < 80;
    }
  EXPECT_GT(red, 20);     // "flux q2" in red
  EXPECT_GT(yellow, 20);  // the highlighted x
  // The inset keeps a 5-pixel margin clear.
  for (int x = 0; x < 400; ++x) EXPECT_EQ(img.pixelColor(x, 2), QColor(Qt::white));

  // Only hidden text: nothing shows.
  RichParagraph hiddenOnly;
  RichCharFormat f;
  f.hidden = true;
  f.halfPoints = 48;
  hiddenOnly.runs = {{"##03_12_##99", f, std::nullopt}};
  QTextDocument hiddenDoc;
  RichTextToDocument({hiddenOnly}, hiddenDoc);
  QImage blank(200, 60, QImage::Format_RGB32);
  blank.fill(Qt::white);
  {
    QPainter p(&blank);
    PaintRichText(p, hiddenDoc, blank.rect(), 2.0);
  }
  int dark = 0;
  for (int y = 0; y < blank.height(); ++y)
    for (int x = 0; x < blank.width(); ++x) dark += blank.pixelColor(x, y).lightness() < 200;
  EXPECT_EQ(dark, 0);
}

// A run lowered by a distance (a name's subscript, as the Report writes
// C_tot) is drawn at the size it states, as tall as the same text on the
// line.
TEST(RichTextQt, ALoweredRunKeepsItsSize) {
  auto inkHeight = [](int offset) {
    RichParagraph p;
    RichCharFormat f;
    f.face = "DejaVu Sans";
    f.halfPoints = 32;
    f.offset = offset;
    p.runs = {{"tot", f, std::nullopt}};
    QTextDocument doc;
    RichTextToDocument({p}, doc);
    QImage img(200, 100, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
      QPainter painter(&img);
      PaintRichText(painter, doc, img.rect(), 1.0);
    }
    int top = img.height(), bottom = -1;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x)
        if (img.pixelColor(x, y).lightness() < 128) {
          top = std::min(top, y);
          bottom = std::max(bottom, y);
        }
    return bottom - top + 1;
  };
  const int plain = inkHeight(0);
  ASSERT_GT(plain, 8);
  EXPECT_GE(inkHeight(-10), plain - 1);
}

// A picture shown smaller than its pixels (a plot drawn at twice the
// screen's size, shown at 0.785 of it) keeps every thin line on the screen:
// a line one pixel wide, wherever it stands, leaves a mark.
TEST(RichTextQt, APictureShownSmallerKeepsItsThinLines) {
  int seen = 0;
  const int offsets = 8;
  for (int x = 100; x < 100 + offsets; ++x) {
    QImage source(400, 100, QImage::Format_RGB32);
    source.fill(Qt::white);
    for (int y = 0; y < 100; ++y) source.setPixel(x, y, qRgb(0, 0, 0));
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    ASSERT_TRUE(source.save(&buf, "PNG"));
    RichPicture pic;
    pic.bytes.assign(png.begin(), png.end());
    pic.width = 400, pic.height = 100;
    pic.goalWidth = 400 * 15 * 785 / 2000, pic.goalHeight = 100 * 15 * 785 / 2000;
    RichParagraph p;
    p.runs.push_back({std::string(), {}, pic});
    QTextDocument doc;
    doc.setDocumentMargin(0);
    RichTextQtOptions screen;
    screen.screenPixelRatio = 1;
    RichTextToDocument({p}, doc, screen);
    QImage shown(200, 60, QImage::Format_RGB32);
    shown.fill(Qt::white);
    QPainter painter(&shown);
    doc.drawContents(&painter);
    painter.end();
    int darkest = 255;
    for (int i = 0; i < shown.width(); ++i) darkest = std::min(darkest, qGray(shown.pixel(i, 20)));
    seen += darkest < 220 ? 1 : 0;
    // The model keeps the picture's own pixels.
    EXPECT_EQ(RichTextFromDocument(doc)[0].runs[0].picture->bytes, pic.bytes);
  }
  EXPECT_EQ(seen, offsets);
}

}  // namespace
}  // namespace zor
