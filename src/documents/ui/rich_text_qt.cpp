#include "documents/ui/rich_text_qt.h"

#include <algorithm>

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QUrl>
#include <cmath>

#include "core/textutil.h"

namespace zor {

namespace {

// Model fields Qt has no place for.
enum Property {
  kFace = QTextFormat::UserProperty + 1,  // font name as stored
  kHidden,
  kProtect,
  kOffset,      // half points, raised positive
  kScript,      // RichScript
  kHalfPoints,  // of a hidden run (drawn at one pixel)
  kColour,      // of a hidden run (drawn transparent or grey); absent: automatic
  kPictureBytes,
  kPictureFormat,
  kPictureSizes,  // width, height, goal width, goal height, scale x, scale y, map mode
};

constexpr double kTwipsPerPixel = 15.0;  // 1440 twips an inch at 96 pixels an inch

QColor Rgb(uint32_t rgb) { return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }
uint32_t RgbOf(const QColor& c) {
  return (static_cast<uint32_t>(c.red()) << 16) | (static_cast<uint32_t>(c.green()) << 8) | static_cast<uint32_t>(c.blue());
}

QTextCharFormat CharFormat(const RichCharFormat& f, const RichTextQtOptions& options) {
  QTextCharFormat q;
  q.setProperty(kFace, QString::fromStdString(f.face));
  // A Symbol font's text is already Unicode Greek: any face shows it.
  if (!f.face.empty() && !EqualNoCase(f.face, "Symbol")) q.setFontFamilies({QString::fromStdString(f.face)});
  q.setFontPointSize(f.halfPoints / 2.0);
  q.setFontWeight(f.bold ? QFont::Bold : QFont::Normal);
  q.setFontItalic(f.italic);
  q.setFontUnderline(f.underline);
  q.setFontStrikeOut(f.strike);
  if (f.colour) q.setForeground(Rgb(*f.colour));
  if (f.highlight) q.setBackground(Rgb(*f.highlight));
  if (f.protect) q.setProperty(kProtect, true);
  if (f.offset) q.setProperty(kOffset, f.offset);
  if (f.script != RichScript::None) q.setProperty(kScript, static_cast<int>(f.script));
  // A superscript or subscript run is drawn smaller by the text layout; a
  // run raised or lowered by a distance keeps the size it states (already a
  // script size where it is one), so it is only moved off the baseline.
  if (f.script == RichScript::Super) {
    q.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
  } else if (f.script == RichScript::Sub) {
    q.setVerticalAlignment(QTextCharFormat::AlignSubScript);
  } else if (f.offset != 0) {
    q.setBaselineOffset(100.0 * f.offset / std::max(1, f.halfPoints));
  }
  if (f.hidden) {
    q.setProperty(kHidden, true);
    q.setProperty(kHalfPoints, f.halfPoints);
    if (f.colour) q.setProperty(kColour, static_cast<uint>(*f.colour));
    if (options.showHidden) {
      q.setForeground(QColor(128, 128, 128));
    } else {
      q.setForeground(Qt::transparent);
      q.clearProperty(QTextFormat::FontPointSize);
      q.setProperty(QTextFormat::FontPixelSize, 1);
      q.clearBackground();
    }
  }
  return q;
}

RichCharFormat ModelFormat(const QTextCharFormat& q) {
  RichCharFormat f;
  if (q.hasProperty(kFace)) f.face = q.property(kFace).toString().toStdString();
  else if (!q.fontFamilies().toStringList().isEmpty()) f.face = q.fontFamilies().toStringList().first().toStdString();
  f.hidden = q.boolProperty(kHidden);
  f.protect = q.boolProperty(kProtect);
  f.bold = q.fontWeight() >= QFont::DemiBold;
  f.italic = q.fontItalic();
  f.underline = q.fontUnderline();
  f.strike = q.fontStrikeOut();
  if (f.hidden) {
    f.halfPoints = q.intProperty(kHalfPoints);
    if (q.hasProperty(kColour)) f.colour = q.property(kColour).toUInt();
  } else {
    if (q.fontPointSize() > 0) f.halfPoints = static_cast<int>(std::lround(q.fontPointSize() * 2));
    if (q.hasProperty(QTextFormat::ForegroundBrush)) f.colour = RgbOf(q.foreground().color());
    if (q.hasProperty(QTextFormat::BackgroundBrush)) f.highlight = RgbOf(q.background().color());
  }
  // The offset and script as stored, while the run is still raised or
  // lowered as they say; an edit that changed that wins.
  const int offset = q.intProperty(kOffset);
  const auto script = static_cast<RichScript>(q.intProperty(kScript));
  switch (q.verticalAlignment()) {
    case QTextCharFormat::AlignSuperScript:
      if (script == RichScript::Super || (script == RichScript::None && offset > 0)) {
        f.script = script;
        f.offset = offset;
      } else {
        f.script = RichScript::Super;
      }
      break;
    case QTextCharFormat::AlignSubScript:
      if (script == RichScript::Sub || (script == RichScript::None && offset < 0)) {
        f.script = script;
        f.offset = offset;
      } else {
        f.script = RichScript::Sub;
      }
      break;
    default:
      if (script == RichScript::None && offset != 0 && q.baselineOffset() != 0) f.offset = offset;
      break;
  }
  return f;
}

// The image a picture shows as, and its size in pixels.
QImage PictureImage(const RichPicture& pic, QSizeF& size) {
  QImage image;
  const QByteArray data(reinterpret_cast<const char*>(pic.bytes.data()), static_cast<qsizetype>(pic.bytes.size()));
  if (pic.format == RichPictureFormat::Png) image.loadFromData(data, "PNG");
  else if (pic.format == RichPictureFormat::Jpeg) image.loadFromData(data, "JPG");
  else if (pic.format == RichPictureFormat::Dib && data.size() >= 4) {
    // A device-independent bitmap is a BMP file without its 14-byte file header.
    const uint32_t headerSize = static_cast<uint8_t>(data[0]) | (static_cast<uint8_t>(data[1]) << 8);
    QByteArray bmp("BM");
    const uint32_t total = static_cast<uint32_t>(data.size()) + 14;
    for (int k = 0; k < 4; ++k) bmp += static_cast<char>((total >> (8 * k)) & 0xFF);
    bmp += QByteArray(4, '\0');
    // Pixel data after the header and a colour table the reader works out
    // from the header itself; 14 + header size is its least offset.
    const uint32_t offset = 14 + headerSize;
    for (int k = 0; k < 4; ++k) bmp += static_cast<char>((offset >> (8 * k)) & 0xFF);
    image.loadFromData(bmp + data, "BMP");
  }
  const double sx = (pic.scaleX > 0 ? pic.scaleX : 100) / 100.0, sy = (pic.scaleY > 0 ? pic.scaleY : 100) / 100.0;
  double w = pic.goalWidth > 0 ? pic.goalWidth / kTwipsPerPixel : !image.isNull() ? image.width() : 0;
  double h = pic.goalHeight > 0 ? pic.goalHeight / kTwipsPerPixel : !image.isNull() ? image.height() : 0;
  if (w <= 0 || h <= 0) w = h = 32;  // a metafile of unknown size
  size = QSizeF(std::min(w * sx, 4000.0), std::min(h * sy, 4000.0));
  if (image.isNull()) {
    image = QImage(std::max(1, static_cast<int>(size.width())), std::max(1, static_cast<int>(size.height())),
                   QImage::Format_RGB32);
    image.fill(QColor(220, 220, 220));
    QPainter p(&image);
    p.setPen(Qt::darkGray);
    p.drawRect(image.rect().adjusted(0, 0, -1, -1));
  }
  return image;
}

}  // namespace

void RichTextToDocument(const std::vector<RichParagraph>& paragraphs, QTextDocument& doc,
                        const RichTextQtOptions& options) {
  doc.clear();
  QTextCursor cursor(&doc);
  int pictures = 0;
  for (size_t k = 0; k < paragraphs.size(); ++k) {
    const RichParagraph& para = paragraphs[k];
    QTextBlockFormat block;
    switch (para.align) {
      case RichAlign::Left: block.setAlignment(Qt::AlignLeft); break;
      case RichAlign::Centre: block.setAlignment(Qt::AlignHCenter); break;
      case RichAlign::Right: block.setAlignment(Qt::AlignRight); break;
      case RichAlign::Justify: block.setAlignment(Qt::AlignJustify); break;
    }
    block.setLeftMargin(para.leftIndent / kTwipsPerPixel);
    block.setRightMargin(para.rightIndent / kTwipsPerPixel);
    block.setTextIndent(para.firstIndent / kTwipsPerPixel);
    QList<QTextOption::Tab> tabs;
    for (int t : para.tabStops) tabs.append(QTextOption::Tab(t / kTwipsPerPixel, QTextOption::LeftTab));
    block.setTabPositions(tabs);
    if (k == 0) cursor.setBlockFormat(block);
    else cursor.insertBlock(block);
    for (const RichRun& run : para.runs) {
      const QTextCharFormat chars = CharFormat(run.format, options);
      if (run.picture) {
        const RichPicture& pic = *run.picture;
        QSizeF size;
        QImage image = PictureImage(pic, size);
        const double ratio = options.screenPixelRatio;
        const QSize shown(static_cast<int>(std::lround(size.width() * ratio)),
                          static_cast<int>(std::lround(size.height() * ratio)));
        if (ratio > 0 && shown.width() > 0 && shown.height() > 0 &&
            (image.width() > shown.width() || image.height() > shown.height())) {
          // Drawn into the text at its shown size, a larger picture would lose
          // every line that falls between the pixels taken.
          image = image.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
          image.setDevicePixelRatio(ratio);
        }
        const QString name = QStringLiteral("zor-picture:%1").arg(++pictures);
        doc.addResource(QTextDocument::ImageResource, QUrl(name), image);
        QTextImageFormat img;
        img.merge(chars);
        img.setName(name);
        img.setWidth(size.width());
        img.setHeight(size.height());
        img.setProperty(kPictureBytes, QByteArray(reinterpret_cast<const char*>(pic.bytes.data()),
                                                  static_cast<qsizetype>(pic.bytes.size())));
        img.setProperty(kPictureFormat, static_cast<int>(pic.format));
        img.setProperty(kPictureSizes, QVariantList{pic.width, pic.height, pic.goalWidth, pic.goalHeight, pic.scaleX,
                                                    pic.scaleY, pic.mapMode});
        cursor.insertImage(img);
      } else {
        QString text = QString::fromStdString(run.text);
        text.replace(QLatin1Char('\n'), QChar::LineSeparator);
        text.remove(QLatin1Char('\r'));
        cursor.insertText(text, chars);
      }
    }
  }
}

std::vector<RichParagraph> RichTextFromDocument(const QTextDocument& doc) {
  std::vector<RichParagraph> out;
  for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
    RichParagraph para;
    const QTextBlockFormat bf = block.blockFormat();
    const Qt::Alignment a = bf.alignment() & Qt::AlignHorizontal_Mask;
    para.align = a & Qt::AlignHCenter ? RichAlign::Centre
                 : a & Qt::AlignRight  ? RichAlign::Right
                 : a & Qt::AlignJustify ? RichAlign::Justify
                                        : RichAlign::Left;
    para.leftIndent = static_cast<int>(std::lround(bf.leftMargin() * kTwipsPerPixel));
    para.rightIndent = static_cast<int>(std::lround(bf.rightMargin() * kTwipsPerPixel));
    para.firstIndent = static_cast<int>(std::lround(bf.textIndent() * kTwipsPerPixel));
    for (const QTextOption::Tab& t : bf.tabPositions())
      para.tabStops.push_back(static_cast<int>(std::lround(t.position * kTwipsPerPixel)));
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment frag = it.fragment();
      if (!frag.isValid()) continue;
      const QTextCharFormat cf = frag.charFormat();
      const RichCharFormat f = ModelFormat(cf);
      if (cf.isImageFormat() && cf.hasProperty(kPictureBytes)) {
        const QByteArray bytes = cf.property(kPictureBytes).toByteArray();
        const QVariantList sizes = cf.property(kPictureSizes).toList();
        RichPicture pic;
        pic.format = static_cast<RichPictureFormat>(cf.intProperty(kPictureFormat));
        pic.bytes.assign(bytes.begin(), bytes.end());
        if (sizes.size() == 7) {
          pic.width = sizes[0].toInt(), pic.height = sizes[1].toInt();
          pic.goalWidth = sizes[2].toInt(), pic.goalHeight = sizes[3].toInt();
          pic.scaleX = sizes[4].toInt(), pic.scaleY = sizes[5].toInt();
          pic.mapMode = sizes[6].toInt();
        }
        // Equal pictures side by side share one fragment: one run each.
        for (qsizetype n = 0; n < frag.length(); ++n) para.runs.push_back({std::string(), f, pic});
        continue;
      }
      QString text = frag.text();
      text.replace(QChar::LineSeparator, QLatin1Char('\n'));
      text.remove(QChar::ObjectReplacementCharacter);  // images made elsewhere
      if (text.isEmpty()) continue;
      const std::string utf8 = text.toStdString();
      if (!para.runs.empty() && !para.runs.back().picture && para.runs.back().format == f) para.runs.back().text += utf8;
      else para.runs.push_back({utf8, f, std::nullopt});
    }
    out.push_back(std::move(para));
  }
  // An empty document is one empty block: no paragraph.
  if (out.size() == 1 && out[0].runs.empty() && doc.isEmpty()) out.clear();
  return out;
}

bool IsHiddenRichFormat(const QTextCharFormat& format) { return format.boolProperty(kHidden); }
bool IsProtectedRichFormat(const QTextCharFormat& format) { return format.boolProperty(kProtect); }

void PaintRichText(QPainter& painter, QTextDocument& doc, const QRect& rect, double outputScale) {
  if (outputScale <= 0) outputScale = 1;
  const int inset = static_cast<int>(std::lround(5 * outputScale));
  const QRect inner = rect.adjusted(inset, inset, -inset, -inset);
  if (inner.width() <= 0 || inner.height() <= 0) return;
  // The inset is the whole margin: the document adds none of its own.
  doc.setDocumentMargin(0);
  doc.setTextWidth(inner.width() / outputScale);
  painter.save();
  painter.setClipRect(inner, Qt::IntersectClip);
  painter.translate(inner.topLeft());
  painter.scale(outputScale, outputScale);
  doc.drawContents(&painter, QRectF(0, 0, inner.width() / outputScale, inner.height() / outputScale));
  painter.restore();
}

}  // namespace zor
