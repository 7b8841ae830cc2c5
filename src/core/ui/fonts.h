// Fonts, colours and drawing helpers for every window: the face names the
// documents store map to the fonts installed here, Symbol-font text maps to
// Unicode Greek, and arrow heads, line-style samples and accents are painted
// with QPainter from the shared rules of core/drawing.h.
#pragma once
#include <QColor>
#include <QFont>
#include <QString>
#include <array>
#include <string>

class QPainter;
class QRect;
class QPoint;

namespace zor {

// The installed family that stands for a face name ("Arial" -> Liberation
// Sans, "Times New Roman" -> Liberation Serif, "Courier New" -> Liberation
// Mono, "MS Sans Serif" and "System" -> DejaVu Sans, "Symbol" -> DejaVu Sans
// with the text mapped to Greek).
QString InstalledFamily(const std::string& faceName);
QColor ColorByIndex(int index);

// A font made as the documents describe it: font index, scale x size (a
// pixel height), style code (bold 1, italic 2, underline 4; 8 = Symbol),
// angle in degrees (applied by the caller's painter rotation).
QFont SetupTextFont(int fontIndex, double scale, double size, int styleCode, bool printing = false);
// Text for a font: Symbol-font text becomes Unicode Greek.
QString TextForFont(const std::string& text, int fontIndex, int styleCode);

// The six display fonts of the Solution window, tables and reports, made
// from the screen-font options: 0 base, 1 bold, 2 italic, 3 smaller,
// 4 Symbol larger, 5 Symbol smaller; and the base font's metrics.
struct DisplayFontSet {
  std::array<QFont, 6> fonts;
  std::string faceName;
  int points = 10;
  int avgCharWidth = 7, lineHeight = 16;
};
void CreateDisplayFonts(int sFontNo, int sFontSizeNo, int pixelsPerInch = 96);
const DisplayFontSet& DisplayFonts();

void DrawArrowHead(QPainter& p, QPoint start, QPoint tip, int width, const QColor& color, int kind,
                   double scale);
void DrawLineStyleSample(QPainter& p, int style, const QRect& r, bool showNone, bool selectedFocused);
void DrawBarAccent(QPainter& p, const QString& symbol, int x, double size, int width, int y);
void DrawHatAccent(QPainter& p, const QString& symbol, int x, double size, int width, int y);
// A name with the display codes of GreekName (subscripts, accents) drawn at
// (x, baseline y); greekHead: the head is a Symbol-font letter (GreekName
// answered true). Answers the width drawn.
int DrawCodedName(QPainter& p, const std::string& coded, int x, int y, const QFont& base,
                  bool greekHead);

// Plays a sound number (1 beep, 2..15 a sound file) without blocking: a beep.
void PlayEventSound(int n);

}  // namespace zor
