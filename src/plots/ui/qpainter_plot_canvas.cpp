#include "plots/ui/qpainter_plot_canvas.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainterPath>
#include <QSvgRenderer>
#include <QPolygon>

#include "core/ui/fonts.h"

#include <emf2svg.h>
#include <cstdlib>

namespace zor {

namespace {
QColor Rgb(uint32_t rgb) { return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

QPolygon ToPolygon(const std::vector<CanvasPoint>& pts) {
  QPolygon poly;
  poly.reserve(static_cast<qsizetype>(pts.size()));
  for (CanvasPoint p : pts) poly << QPoint(p.x, p.y);
  return poly;
}
}  // namespace

QPainterPlotCanvas::QPainterPlotCanvas(QPainter& painter, bool raster) : p_(painter), raster_(raster) {
  SetPen(pen_);
  SetBrush(brush_);
  SetFont(font_);
}

void QPainterPlotCanvas::ApplyPen() {
  QPen pen(Rgb(pen_.rgb));
  pen.setWidth(pen_.width);
  pen.setCapStyle(Qt::FlatCap);
  pen.setJoinStyle(Qt::MiterJoin);
  switch (pen_.kind) {
    case PenKind::Solid: pen.setStyle(Qt::SolidLine); break;
    case PenKind::Dot: pen.setStyle(Qt::DotLine); break;
    case PenKind::Dash: pen.setStyle(Qt::DashLine); break;
    case PenKind::DashDot: pen.setStyle(Qt::DashDotLine); break;
    case PenKind::None: pen.setStyle(Qt::NoPen); break;
  }
  p_.setPen(pen);
  p_.setCompositionMode(pen_.mode == PenMode::Mask && raster_ ? QPainter::RasterOp_SourceAndDestination
                                                                : QPainter::CompositionMode_SourceOver);
}

void QPainterPlotCanvas::SetPen(const CanvasPen& pen) {
  pen_ = pen;
  ApplyPen();
}

void QPainterPlotCanvas::SetBrush(const CanvasBrush& brush) {
  brush_ = brush;
  Qt::BrushStyle st = Qt::SolidPattern;
  switch (brush.kind) {
    case BrushKind::Solid: st = Qt::SolidPattern; break;
    case BrushKind::Clear: st = Qt::NoBrush; break;
    case BrushKind::DiagCross: st = Qt::DiagCrossPattern; break;
    case BrushKind::BDiagonal: st = Qt::BDiagPattern; break;
    case BrushKind::FDiagonal: st = Qt::FDiagPattern; break;
    case BrushKind::Cross: st = Qt::CrossPattern; break;
    case BrushKind::Vertical: st = Qt::VerPattern; break;
    case BrushKind::Horizontal: st = Qt::HorPattern; break;
  }
  p_.setBrush(QBrush(Rgb(brush.rgb), st));
}

void QPainterPlotCanvas::SetFont(const CanvasFont& font) {
  font_ = font;
  qfont_ = SetupTextFont(font.fontIndex, font.scale, font.size, font.style, !raster_);
}

QString QPainterPlotCanvas::Encode(const std::string& text) const {
  return TextForFont(text, font_.fontIndex, font_.style);
}

void QPainterPlotCanvas::Line(CanvasPoint a, CanvasPoint b) { p_.drawLine(a.x, a.y, b.x, b.y); }

void QPainterPlotCanvas::Polyline(const std::vector<CanvasPoint>& pts) { p_.drawPolyline(ToPolygon(pts)); }

void QPainterPlotCanvas::Polygon(const std::vector<CanvasPoint>& pts) { p_.drawPolygon(ToPolygon(pts)); }

void QPainterPlotCanvas::Ellipse(const CanvasRect& r) {
  p_.drawEllipse(QRect(QPoint(r.left, r.top), QPoint(r.right, r.bottom)));
}

void QPainterPlotCanvas::Rectangle(const CanvasRect& r) {
  p_.drawRect(QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)));
}

void QPainterPlotCanvas::RoundRect(const CanvasRect& r, int cw, int ch) {
  const QRectF box(r.left, r.top, r.right - r.left - 1, r.bottom - r.top - 1);
  if (cw <= 0 || ch <= 0)
    p_.drawRect(box);
  else
    p_.drawRoundedRect(box, cw / 2.0, ch / 2.0);
}

void QPainterPlotCanvas::Bezier(const std::vector<CanvasPoint>& pts) {
  if (pts.empty()) return;
  QPainterPath path(QPointF(pts[0].x, pts[0].y));
  for (size_t i = 1; i + 2 < pts.size(); i += 3)
    path.cubicTo(QPointF(pts[i].x, pts[i].y), QPointF(pts[i + 1].x, pts[i + 1].y), QPointF(pts[i + 2].x, pts[i + 2].y));
  const QBrush keep = p_.brush();
  p_.setBrush(Qt::NoBrush);
  p_.drawPath(path);
  p_.setBrush(keep);
}

bool IsEnhancedMetafile(const std::vector<uint8_t>& b) {
  if (b.size() < 88) return false;
  auto u32 = [&b](size_t at) { return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t{b[at + 3]} << 24); };
  // The header record, the " EMF" signature and a size that fits the bytes.
  return u32(0) == 1 && u32(40) == 0x464D4520 && u32(4) >= 88 && u32(4) <= b.size() && u32(48) <= b.size();
}

QByteArray MetafileAsSvg(const std::vector<uint8_t>& bytes) {
  std::vector<char> copy(bytes.begin(), bytes.end());
  generatorOptions options{};
  options.nameSpace = const_cast<char*>("");
  options.svgDelimiter = true;
  char* out = nullptr;
  size_t length = 0;
  QByteArray svg;
  if (emf2svg(copy.data(), copy.size(), &out, &length, &options) != 0 && out != nullptr) svg = QByteArray(out, static_cast<qsizetype>(length));
  std::free(out);
  return svg;
}

void QPainterPlotCanvas::Picture(const CanvasRect& r, const std::vector<uint8_t>& bytes) {
  const QRect box(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
  const QByteArray data(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
  QSvgRenderer svg(IsEnhancedMetafile(bytes) ? MetafileAsSvg(bytes) : data);
  if (svg.isValid()) {
    svg.render(&p_, box);
    return;
  }
  QImage img;
  if (!data.isEmpty() && img.loadFromData(data)) {
    p_.drawImage(box, img);
    return;
  }
  p_.save();
  p_.setCompositionMode(QPainter::CompositionMode_SourceOver);
  p_.setPen(QPen(Qt::darkGray, 1));
  p_.setBrush(QColor(200, 200, 200));
  p_.drawRect(box);
  p_.restore();
}

void QPainterPlotCanvas::FillRect(const CanvasRect& r, uint32_t rgb) {
  p_.fillRect(QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)), Rgb(rgb));
}

void QPainterPlotCanvas::SetClip(std::optional<CanvasRect> r) {
  if (r)
    p_.setClipRect(QRect(QPoint(r->left, r->top), QPoint(r->right - 1, r->bottom - 1)));
  else
    p_.setClipping(false);
}

void QPainterPlotCanvas::SetEllipticClip(const CanvasRect& r) {
  QPainterPath path;
  path.addEllipse(QRectF(r.left, r.top, r.right - r.left, r.bottom - r.top));
  p_.setClipPath(path);
}

void QPainterPlotCanvas::Text(int x, int y, const std::string& text, bool opaque) {
  const QString s = Encode(text);
  const QFontMetrics fm(qfont_);
  p_.save();
  p_.setCompositionMode(QPainter::CompositionMode_SourceOver);
  p_.setFont(qfont_);
  p_.translate(x, y);
  if (font_.angle != 0) p_.rotate(-font_.angle);
  if (opaque) p_.fillRect(QRect(0, 0, fm.horizontalAdvance(s), fm.height()), Qt::white);
  p_.setPen(Rgb(font_.rgb));
  p_.drawText(0, fm.ascent(), s);
  p_.restore();
}

int QPainterPlotCanvas::TextWidth(const std::string& text) {
  return text.empty() ? 0 : QFontMetrics(qfont_).horizontalAdvance(Encode(text));
}

int QPainterPlotCanvas::TextHeight(const std::string& text) {
  return text.empty() ? 0 : QFontMetrics(qfont_).height();
}

}  // namespace zor
