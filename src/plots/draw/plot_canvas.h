// The surface every plot is drawn on: the screen, a printer page, a bitmap
// and the picture formats all implement this small interface, and tests use
// the recording canvas below, which keeps the primitives and measures text
// with fixed metrics so that layouts are checked without fonts.
//
// Coordinates are device pixels; y grows downwards. A line is drawn from its
// first point up to, but not including, its last pixel.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zor {

struct CanvasPoint {
  int x = 0, y = 0;
  bool operator==(const CanvasPoint&) const = default;
};
struct CanvasRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const CanvasRect&) const = default;
};

enum class PenKind : uint8_t { Solid, Dot, Dash, DashDot, None };
// Mask: the line darkens what it crosses and never whitens it (grid lines).
enum class PenMode : uint8_t { Copy, Mask };
struct CanvasPen {
  PenKind kind = PenKind::Solid;
  int width = 1;  // 0: the thinnest line the device draws
  uint32_t rgb = 0;
  PenMode mode = PenMode::Copy;
  bool operator==(const CanvasPen&) const = default;
};

enum class BrushKind : uint8_t { Solid, Clear, DiagCross, BDiagonal, FDiagonal, Cross, Vertical, Horizontal };
struct CanvasBrush {
  BrushKind kind = BrushKind::Solid;
  uint32_t rgb = 0xFFFFFF;
  bool operator==(const CanvasBrush&) const = default;
};

// A font as the documents describe it: font index (core/drawing.h), size in
// points at scale 1 multiplied by `scale`, style code (bold 1, italic 2,
// underline 4), escapement in degrees (counter-clockwise), colour.
struct CanvasFont {
  int fontIndex = 1;
  double size = 10;
  double scale = 1;
  int style = 0;
  double angle = 0;
  uint32_t rgb = 0;
  bool operator==(const CanvasFont&) const = default;
};

class PlotCanvas {
 public:
  virtual ~PlotCanvas() = default;
  virtual void SetPen(const CanvasPen& pen) = 0;
  virtual void SetBrush(const CanvasBrush& brush) = 0;
  virtual void SetFont(const CanvasFont& font) = 0;
  const CanvasPen& Pen() const { return pen_; }
  const CanvasBrush& Brush() const { return brush_; }
  const CanvasFont& Font() const { return font_; }

  virtual void Line(CanvasPoint a, CanvasPoint b) = 0;
  // Several lines, each from ends[2k] to ends[2k + 1], drawn as Line draws
  // each of them; a device that draws many lines in one call overrides it.
  virtual void Lines(const std::vector<CanvasPoint>& ends);
  virtual void Polyline(const std::vector<CanvasPoint>& pts) = 0;
  // Filled with the brush, outlined with the pen.
  virtual void Polygon(const std::vector<CanvasPoint>& pts) = 0;
  virtual void Ellipse(const CanvasRect& r) = 0;
  virtual void Rectangle(const CanvasRect& r) = 0;
  // A rectangle whose corners are quarter ellipses cw wide and ch high.
  virtual void RoundRect(const CanvasRect& r, int cw, int ch) = 0;
  // Cubic Bezier pieces: the first point, then three points per piece.
  virtual void Bezier(const std::vector<CanvasPoint>& pts) = 0;
  // A picture stored as document bytes, stretched over r.
  virtual void Picture(const CanvasRect& r, const std::vector<uint8_t>& bytes) = 0;
  // Fills without an outline.
  virtual void FillRect(const CanvasRect& r, uint32_t rgb) = 0;
  // Drawing is limited to the rectangle; nullopt: no limit.
  virtual void SetClip(std::optional<CanvasRect> r) = 0;
  // Drawing is limited to the ellipse inscribed in r.
  virtual void SetEllipticClip(const CanvasRect& r) = 0;

  // Text whose unrotated box has its top-left corner at (x, y), in the
  // current font; opaque: on a white box.
  virtual void Text(int x, int y, const std::string& text, bool opaque) = 0;
  // Size of the text in the current font; 0 for an empty text.
  virtual int TextWidth(const std::string& text) = 0;
  virtual int TextHeight(const std::string& text) = 0;

  // Raster targets support the mask pen; vector targets draw it plainly.
  virtual bool IsRaster() const { return true; }

 protected:
  CanvasPen pen_;
  CanvasBrush brush_{BrushKind::Solid, 0xFFFFFF};
  CanvasFont font_;
};

// Keeps every primitive with the pen, brush and font in effect. Text is
// measured as 0.5 x size x scale per character (rounded) and size x scale high.
class RecordingCanvas : public PlotCanvas {
 public:
  enum class Op : uint8_t { Line, Polyline, Polygon, Ellipse, Rectangle, FillRect, Text, Clip, RoundRect, Bezier, Picture };
  struct Item {
    Op op;
    std::vector<CanvasPoint> pts;  // Line: 2; Ellipse/Rectangle/FillRect/Clip: top-left, bottom-right
    std::string text;
    bool opaque = false;
    bool clipOff = false;
    bool elliptic = false;
    CanvasPen pen;
    CanvasBrush brush;
    CanvasFont font;
  };
  std::vector<Item> items;

  void SetPen(const CanvasPen& pen) override { pen_ = pen; }
  void SetBrush(const CanvasBrush& brush) override { brush_ = brush; }
  void SetFont(const CanvasFont& font) override { font_ = font; }
  void Line(CanvasPoint a, CanvasPoint b) override { Add(Op::Line, {a, b}); }
  void Polyline(const std::vector<CanvasPoint>& pts) override { Add(Op::Polyline, pts); }
  void Polygon(const std::vector<CanvasPoint>& pts) override { Add(Op::Polygon, pts); }
  void Ellipse(const CanvasRect& r) override { Add(Op::Ellipse, Corners(r)); }
  void Rectangle(const CanvasRect& r) override { Add(Op::Rectangle, Corners(r)); }
  void RoundRect(const CanvasRect& r, int cw, int ch) override {
    Add(Op::RoundRect, Corners(r));
    items.back().pts.push_back({cw, ch});
  }
  void Bezier(const std::vector<CanvasPoint>& pts) override { Add(Op::Bezier, pts); }
  void Picture(const CanvasRect& r, const std::vector<uint8_t>&) override { Add(Op::Picture, Corners(r)); }
  void FillRect(const CanvasRect& r, uint32_t rgb) override;
  void SetClip(std::optional<CanvasRect> r) override;
  void SetEllipticClip(const CanvasRect& r) override;
  void Text(int x, int y, const std::string& text, bool opaque) override;
  int TextWidth(const std::string& text) override;
  int TextHeight(const std::string& text) override;

  // Moves what is drawn from now on by d, as a painter's translation does.
  void Translate(CanvasPoint d) { offset_ = {offset_.x + d.x, offset_.y + d.y}; }

  // The texts written, in order.
  std::vector<std::string> Texts() const;
  std::vector<const Item*> Of(Op op) const;

 private:
  static std::vector<CanvasPoint> Corners(const CanvasRect& r) { return {{r.left, r.top}, {r.right, r.bottom}}; }
  void Add(Op op, std::vector<CanvasPoint> pts);
  CanvasPoint offset_{0, 0};
};

}  // namespace zor
