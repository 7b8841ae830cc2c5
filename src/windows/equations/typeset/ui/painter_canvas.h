// The typesetter's canvas on a QPainter: the window, a printer, a PDF or an
// SVG picture. Arial is the installed sans face; Symbol-face text is drawn
// as Unicode Greek and signs.
#pragma once
#include <QFont>
#include <QPainter>
#include <string_view>

#include "windows/equations/typeset/canvas.h"

namespace zor::typeset {

class PainterCanvas : public Canvas {
 public:
  // scale: device pixels per layout pixel (1 on the screen).
  explicit PainterCanvas(QPainter& p, double scale = 1.0) : p_(p), scale_(scale) {}
  int TextWidth(std::string_view text, int size, int style) override;
  int TextHeight(std::string_view text, int size, int style) override;
  void Text(int x, int y, std::string_view text, int size, int style, bool blue) override;
  void Line(int x1, int y1, int x2, int y2) override;
  void Arc(const Rect& box, int x1, int y1, int x2, int y2) override;
  void FilledDot(int cx, int cy, int radius) override;
  void InvertRect(const Rect& r) override;

  // The font and the text as drawn for a size and style.
  QFont FontFor(int size, int style) const;
  static QString TextFor(std::string_view text, int style);

 private:
  QPainter& p_;
  double scale_;
};

}  // namespace zor::typeset
