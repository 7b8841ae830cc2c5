/*
 * Implements the recording canvas, which stores primitives in drawing order with the pen, brush
 * and font then in effect, and the default way of drawing several lines.
 */
#include "plots/draw/plot_canvas.h"

#include <cmath>

#include "plots/draw/draw_context.h"

namespace zor {

// Points are taken in pairs; an odd last point is ignored.
void PlotCanvas::Lines(const std::vector<CanvasPoint>& ends) {
  for (size_t i = 0; i + 1 < ends.size(); i += 2) Line(ends[i], ends[i + 1]);
}

// The translation is applied here, so an item keeps the offset that held when it was drawn.
void RecordingCanvas::Add(Op op, std::vector<CanvasPoint> pts) {
  for (CanvasPoint& p : pts) p = {p.x + offset_.x, p.y + offset_.y};
  Item it{op, std::move(pts), {}, false, false, false, pen_, brush_, font_};
  items.push_back(std::move(it));
}

void RecordingCanvas::FillRect(const CanvasRect& r, uint32_t rgb) {
  Add(Op::FillRect, Corners(r));
  // Replaces the brush in the stored item alone; the current brush stays as set.
  items.back().brush = CanvasBrush{BrushKind::Solid, rgb};
}

void RecordingCanvas::SetClip(std::optional<CanvasRect> r) {
  Add(Op::Clip, r ? Corners(*r) : std::vector<CanvasPoint>{});
  items.back().clipOff = !r;
}

void RecordingCanvas::SetEllipticClip(const CanvasRect& r) {
  Add(Op::Clip, Corners(r));
  items.back().elliptic = true;
}

void RecordingCanvas::Text(int x, int y, const std::string& text, bool opaque) {
  Add(Op::Text, {{x, y}});
  items.back().text = text;
  items.back().opaque = opaque;
}

int RecordingCanvas::TextWidth(const std::string& text) {
  // The width is rounded before multiplying: size 10 gives 5 pixels, so "100" measures 15.
  return PixelRound(0.5 * font_.size * font_.scale) * static_cast<int>(text.size());
}

int RecordingCanvas::TextHeight(const std::string& text) {
  return text.empty() ? 0 : PixelRound(font_.size * font_.scale);
}

std::vector<std::string> RecordingCanvas::Texts() const {
  std::vector<std::string> out;
  for (const Item& it : items)
    if (it.op == Op::Text) out.push_back(it.text);
  return out;
}

// The pointers lead into items and may dangle once something more is drawn.
std::vector<const RecordingCanvas::Item*> RecordingCanvas::Of(Op op) const {
  std::vector<const Item*> out;
  for (const Item& it : items)
    if (it.op == op) out.push_back(&it);
  return out;
}

}  // namespace zor
