// The plot canvas over a QPainter: widgets, QImage, QPdfWriter, QPrinter and
// QSvgGenerator all draw plots through it. The painter's device must stay
// open while the canvas is used.
#pragma once
#include <QFont>
#include <QPainter>

#include "plots/draw/plot_canvas.h"

namespace zor {

// Whether the bytes are an enhanced metafile (header record, signature and
// sizes that fit); its SVG text, empty when it does not convert.
bool IsEnhancedMetafile(const std::vector<uint8_t>& bytes);
QByteArray MetafileAsSvg(const std::vector<uint8_t>& bytes);
// Whether the bytes are a Windows metafile, placeable or not, within the size
// cap and with records that chain to an end record inside the bytes; its SVG
// text, empty when it is not one or does not convert.
bool IsWindowsMetafile(const std::vector<uint8_t>& bytes);
QByteArray WindowsMetafileAsSvg(const std::vector<uint8_t>& bytes);
// The largest metafile drawn; larger ones show as a grey box.
inline constexpr size_t kMaxMetafileBytes = 32u << 20;

class QPainterPlotCanvas : public PlotCanvas {
 public:
  // raster: the device keeps pixels (widgets, images), so mask pens combine
  // with what is there; vector devices draw them as plain pens.
  QPainterPlotCanvas(QPainter& painter, bool raster);

  void SetPen(const CanvasPen& pen) override;
  void SetBrush(const CanvasBrush& brush) override;
  void SetFont(const CanvasFont& font) override;
  void Line(CanvasPoint a, CanvasPoint b) override;
  void Lines(const std::vector<CanvasPoint>& ends) override;
  void Polyline(const std::vector<CanvasPoint>& pts) override;
  void Polygon(const std::vector<CanvasPoint>& pts) override;
  void Ellipse(const CanvasRect& r) override;
  void Rectangle(const CanvasRect& r) override;
  void RoundRect(const CanvasRect& r, int cw, int ch) override;
  void Bezier(const std::vector<CanvasPoint>& pts) override;
  // Pictures Qt reads (PNG, JPEG, SVG ...) and enhanced and Windows
  // metafiles (through SVG) are drawn; any other picture, or a damaged one,
  // is shown as a framed grey box, its bytes untouched. Metafiles are
  // converted once per picture and rendered once per picture and size on
  // raster targets (a shared cache).
  void Picture(const CanvasRect& r, const std::vector<uint8_t>& bytes) override;
  void FillRect(const CanvasRect& r, uint32_t rgb) override;
  void SetClip(std::optional<CanvasRect> r) override;
  void SetEllipticClip(const CanvasRect& r) override;
  void Text(int x, int y, const std::string& text, bool opaque) override;
  int TextWidth(const std::string& text) override;
  int TextHeight(const std::string& text) override;
  bool IsRaster() const override { return raster_; }

  // The rectangle, in device pixels, that holds every text drawn so far
  // (rotated texts by their turned box); empty before the first.
  QRect TextExtent() const { return textExtent_.toAlignedRect(); }

 private:
  void ApplyPen();
  QString Encode(const std::string& text) const;

  QPainter& p_;
  bool raster_;
  QFont qfont_;
  QRectF textExtent_;
};

}  // namespace zor
