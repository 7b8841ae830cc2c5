/*
 * Turns stored font indexes, style codes and colours into Qt objects, and paints arrow heads, line
 * samples and accented names. SetupTextFont and TextForFont belong together: the first picks the
 * font and the second converts the characters, so both need the same index and style. The display
 * fonts are one shared set, built by CreateDisplayFonts or on the first call of DisplayFonts.
 * DrawCodedName walks a coded name from left to right and calls the bar and hat painters for its
 * accents. The painting functions save and restore the painter, so pens, brushes and fonts set
 * here do not leak to the caller.
 */
#include "core/ui/fonts.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPolygon>
#include <cmath>

#include "core/drawing.h"
#include "core/greek_names.h"

namespace zor {

// Names are compared exactly, case included; an unlisted face passes through unchanged and is left
// to Qt's font matching.
QString InstalledFamily(const std::string& face) {
  if (face == "Arial" || face == "Century SchoolBk" || face == "Century SchoolBook")
    return face == "Arial" ? "Liberation Sans" : "Liberation Serif";
  if (face == "Times New Roman" || face == "Bookman Old Style") return "Liberation Serif";
  if (face == "Courier New" || face == "MS LineDraw") return "Liberation Mono";
  if (face == "MS Sans Serif" || face == "System" || face == "Symbol") return "DejaVu Sans";
  return QString::fromStdString(face);
}

// Unpacks red from the high byte: 0xFF8000 gives 255, 128, 0.
QColor ColorByIndex(int index) {
  const uint32_t rgb = ColorRGBByIndex(index);
  return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

// Style 8 forces font 8 whatever index was given, and takes its flags from style 6.
QFont SetupTextFont(int fontIndex, double scale, double size, int styleCode, bool printing) {
  if (styleCode == 8 || fontIndex == 8) fontIndex = 8;
  const FontStyle st = FontStyleFlags(styleCode == 8 ? 6 : styleCode);
  QFont f(InstalledFamily(FontNameByIndex(fontIndex)));
  // Sizes above 1, and all printing, shrink by 2% and round down: scale 1.5 and size 12 give
  // 17.64, so 17 pixels. Otherwise the product is rounded to nearest. The sign is dropped and the
  // minimum is 1, since Qt refuses a pixel size of zero or less.
  const double h = (printing || size > 1) ? std::trunc(scale * size * 0.98) : std::nearbyint(scale * size);
  f.setPixelSize(std::max(1, static_cast<int>(std::fabs(h))));
  f.setBold(st.bold);
  f.setItalic(st.italic);
  f.setUnderline(st.underline);
  // The extra spacing follows size alone, not scale: size 12 adds 4 pixels between letters.
  if (fontIndex == 8 && st.italic)
    f.setLetterSpacing(QFont::AbsoluteSpacing, size < 3 ? 1 : std::nearbyint(size / 3));
  return f;
}

QString TextForFont(const std::string& text, int fontIndex, int styleCode) {
  if (fontIndex == 4 || fontIndex == 8 || styleCode == 8) {
    const std::u32string u = SymbolToUnicode(text);
    return QString::fromUcs4(u.data(), static_cast<qsizetype>(u.size()));
  }
  return QString::fromStdString(text);
}

namespace {
// An empty faceName marks the set as not yet made.
DisplayFontSet g_display;
}

// An index outside its table falls back to entry 0. Calling this again replaces the whole shared
// set, metrics included.
void CreateDisplayFonts(int sFontNo, int sFontSizeNo, int ppi) {
  static const char* kFaces[8] = {"MS Sans Serif", "Arial", "Times New Roman", "Courier New",
                                  "MS LineDraw", "Century SchoolBook", "Bookman Old Style", "System"};
  static const int kPoints[7] = {10, 8, 10, 12, 14, 18, 24};
  const std::string face = kFaces[(sFontNo >= 0 && sFontNo < 8) ? sFontNo : 0];
  const int points = kPoints[(sFontSizeNo >= 0 && sFontSizeNo < 7) ? sFontSizeNo : 0];
  // Points become pixels by whole-number division: 10 points at 96 per inch give 960 / 72 = 13.
  const int height = points * ppi / 72;
  g_display.faceName = face;
  g_display.points = points;
  QFont base(InstalledFamily(face));
  base.setPixelSize(height);
  g_display.fonts[0] = base;
  g_display.fonts[1] = base;
  g_display.fonts[1].setBold(true);
  g_display.fonts[2] = face == "MS Sans Serif" ? QFont(InstalledFamily("Arial")) : base;
  g_display.fonts[2].setPixelSize(height);
  g_display.fonts[2].setItalic(true);
  g_display.fonts[3] = base;
  g_display.fonts[3].setPixelSize(std::max(1, height - 2));
  QFont sym(InstalledFamily("Symbol"));
  sym.setPixelSize(height + 1);
  g_display.fonts[4] = sym;
  sym.setPixelSize(std::max(1, height - 2));
  g_display.fonts[5] = sym;
  const QFontMetrics m(base);
  g_display.avgCharWidth = std::max(1, m.averageCharWidth());
  g_display.lineHeight = m.height() + m.leading();
}

// The reference is to the shared set, so a later CreateDisplayFonts changes what its holder sees.
// The first call may build fonts and measure them, which needs the application object to exist.
const DisplayFontSet& DisplayFonts() {
  if (g_display.faceName.empty()) CreateDisplayFonts(0, 0);
  return g_display;
}

void DrawArrowHead(QPainter& p, QPoint start, QPoint tip, int width, const QColor& color, int kind,
                   double scale) {
  // ArrowHead takes the tip before the start, the reverse of this function's own order.
  const ArrowHeadGeometry g = ArrowHead(tip.x(), tip.y(), start.x(), start.y(), width, scale);
  const QPoint t(g.tip.x, g.tip.y), c1(g.corner1.x, g.corner1.y), c2(g.corner2.x, g.corner2.y),
      n(g.notch.x, g.notch.y);
  p.save();
  switch (static_cast<ArrowHeadType>(kind)) {
    case ArrowHeadType::Filled:
      p.setPen(color);
      p.setBrush(color);
      p.drawPolygon(QPolygon({t, c1, c2}));
      break;
    case ArrowHeadType::Stick:
      p.setPen(color);
      p.setBrush(color);
      // The notch lies between the two corners in the outline, which makes the back edge bend at
      // that point.
      p.drawPolygon(QPolygon({t, c1, n, c2}));
      break;
    case ArrowHeadType::Open:
      p.setBrush(Qt::white);
      p.drawPolygon(QPolygon({t, c1, c2}));
      break;
    case ArrowHeadType::Simple:
      p.setPen(color);
      p.setBrush(color);
      // The dot is centred on the tip, with dotHalfSide as its radius.
      p.drawEllipse(t, g.dotHalfSide, g.dotHalfSide);
      break;
    default: break;
  }
  p.restore();
}

void DrawLineStyleSample(QPainter& p, int style, const QRect& r, bool showNone, bool selectedFocused) {
  p.save();
  if (style <= 0) {
    if (showNone) p.drawText(r.left() + 10, r.center().y() + p.fontMetrics().ascent() / 2, "None");
    p.restore();
    return;
  }
  p.fillRect(r, Qt::white);
  if (selectedFocused) {
    p.setPen(Qt::black);
    // Qt draws a rectangle's outline one pixel beyond its width and height, so both are reduced to
    // keep the frame inside r.
    p.drawRect(r.adjusted(0, 0, -1, -1));
  }
  const LineStylePattern pat = LineStyleSample(style);
  QPen pen(Qt::black, pat.penWidth);
  if (!pat.dashes.empty()) {
    QVector<qreal> d;
    // Qt counts dashes in pen widths, so pixel lengths are divided: 6 pixels with a 2-pixel pen
    // become 3.
    for (int v : pat.dashes) d << static_cast<qreal>(v) / pat.penWidth;
    pen.setDashPattern(d);
  }
  // Flat ends keep the dashes at their set length; square or round caps would grow into the gaps.
  pen.setCapStyle(Qt::FlatCap);
  p.setPen(pen);
  const int y = r.center().y();
  p.drawLine(r.left() + 5, y, r.right() - 5, y);
  p.restore();
}

namespace {
// Only A to Z count; for other symbols, Greek letters included, the accents are set lower.
bool StartsWithCapital(const QString& s) { return !s.isEmpty() && s[0] >= 'A' && s[0] <= 'Z'; }
}  // namespace

void DrawBarAccent(QPainter& p, const QString& symbol, int x, double size, int width, int y) {
  const int c = static_cast<int>(std::nearbyint(size));
  if (!StartsWithCapital(symbol)) y += c;
  p.save();
  QPen pen = p.pen();
  pen.setWidth(std::max(1, static_cast<int>(std::nearbyint(size / 2))));
  p.setPen(pen);
  int offset = 0, len = width;
  // A narrow symbol gets a bar of at least five sizes, centred on it: size 2 and width 6 give
  // length 10 starting 2 pixels left of x.
  const int minLen = static_cast<int>(std::nearbyint(5 * size));
  if (width < minLen) {
    offset = std::max(1, (minLen - width) / 2);
    len = minLen;
  }
  p.drawLine(x - offset, y, x - offset + len, y);
  p.restore();
}

void DrawHatAccent(QPainter& p, const QString& symbol, int x, double size, int width, int y) {
  const int c = std::max(1, static_cast<int>(std::nearbyint(size)));
  // Centres a hat six units wide: size 2 and width 20 give c = 2 and a start at x + 4, with the
  // peak at x + 10.
  const int start = x + ((width / c) - 6) * c / 2;
  if (!StartsWithCapital(symbol)) y += c;
  p.save();
  QPen pen = p.pen();
  pen.setWidth(std::max(1, static_cast<int>(std::nearbyint(size / 2))));
  p.setPen(pen);
  const int up = p.fontMetrics().height() / 5;
  p.drawLine(start, y, start + 3 * c, y - up);
  p.drawLine(start + 3 * c, y - up, start + 6 * c + 1, y + 1);
  p.restore();
}

// For "m\._2" the head "m" is drawn, the dot goes over it without adding width, and "2" follows as
// a subscript. Every pass of the loop removes at least one character or empties the rest, so it
// ends for any input.
int DrawCodedName(QPainter& p, const std::string& coded, int x, int y, const QFont& base,
                  bool greekHead) {
  // The head (before the first "_" or "|") at the base size, then subscripts
  // two thirds the size and lowered; accent codes draw over the head.
  QFont sub = base;
  // The base font must be sized in pixels: a font sized in points reports -1 here, which would
  // make the subscripts one pixel high.
  sub.setPixelSize(std::max(1, base.pixelSize() * 2 / 3));
  const QFontMetrics mb(base), ms(sub);
  size_t cut = coded.find_first_of("_|\\*");
  const std::string head = coded.substr(0, cut);
  const QString headText = greekHead ? TextForFont(head, 8, 0) : QString::fromStdString(head);
  p.save();
  p.setFont(base);
  p.drawText(x, y, headText);
  int w = mb.horizontalAdvance(headText);
  std::string rest = cut == std::string::npos ? std::string() : coded.substr(cut);
  while (!rest.empty()) {
    if (rest.size() >= 2 && rest[0] == '\\') {
      const char a = rest[1];
      if (a == '_') DrawBarAccent(p, headText, x, 1, w, y - mb.ascent());
      else if (a == '^') DrawHatAccent(p, headText, x, 1, w, y - mb.ascent());
      else p.drawText(x + w / 2 - 2, y - mb.ascent(), a == '.' ? "." : a == ':' ? ":" : "~");
      rest.erase(0, 2);
    } else if (rest[0] == '*' || (rest.size() >= 2 && rest[0] == '|')) {
      // A bar raises just the one character after it, while a star is drawn raised itself.
      const QString sup = rest[0] == '*' ? "*" : QString(QChar(rest[1]));
      p.setFont(sub);
      p.drawText(x + w, y - mb.ascent() / 2, sup);
      w += ms.horizontalAdvance(sup);
      p.setFont(base);
      rest.erase(0, rest[0] == '*' ? 1 : 2);
    } else if (rest.size() >= 2 && rest[0] == '_' && rest[1] == '@') {
      const QString t = QString::fromStdString(rest.substr(2));
      p.drawText(x + w, y, t);
      w += mb.horizontalAdvance(t);
      rest.clear();
    } else if (rest[0] == '_') {
      // The subscript takes everything left, so any codes inside it are drawn as ordinary
      // characters.
      const QString t = QString::fromStdString(rest.substr(1));
      p.setFont(sub);
      p.drawText(x + w, y + ms.ascent() / 3, t);
      w += ms.horizontalAdvance(t);
      rest.clear();
    } else {
      // Text after a raised character, or a lone code character at the end, is drawn as it stands.
      const QString t = QString::fromStdString(rest);
      p.drawText(x + w, y, t);
      w += mb.horizontalAdvance(t);
      rest.clear();
    }
  }
  p.restore();
  return w;
}

void PlayEventSound(int n) {
  if (n >= 1 && n <= 15) QApplication::beep();
}

}  // namespace zor
