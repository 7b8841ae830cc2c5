/*
 * Translates the plot's drawing calls into QPainter state and calls. Pen and brush go to the
 * painter when set, while the font is kept and applied as each text is drawn. Pictures take a
 * longer path: header checks tell metafiles apart, emf2svg or libwmf turns them into SVG, and
 * raster targets draw an image rendered from that SVG. A cache shared by the whole program holds
 * SVG texts and images under a mutex. Other bytes go to Qt's own readers, and what cannot be drawn
 * ends as a grey box.
 */
#include "plots/ui/qpainter_plot_canvas.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainterPath>
#include <QSvgRenderer>
#include <QLine>
#include <QPolygon>
#include <QVarLengthArray>

#include "core/ui/fonts.h"

#include <emf2svg.h>
#include <libwmf/api.h>
#include <libwmf/svg.h>

#include <dlfcn.h>

#include <cstdlib>
#include <functional>
#include <list>
#include <mutex>
#include <string_view>
#include <type_traits>

namespace zor {

namespace {
// Colours are 0xRRGGBB, so 0x0000FF is blue; the top byte is ignored and the result is opaque.
QColor Rgb(uint32_t rgb) { return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

QPolygon ToPolygon(const std::vector<CanvasPoint>& pts) {
  QPolygon poly;
  poly.reserve(static_cast<qsizetype>(pts.size()));
  for (CanvasPoint p : pts) poly << QPoint(p.x, p.y);
  return poly;
}
}  // namespace

// Pushes the inherited default pen, brush and font, so the painter matches the canvas members and
// text can be measured before the first SetFont.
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
  // Mask ANDs the pen with the pixels: 0x808080 over 0xFF0000 leaves 0x800000. The mode is painter
  // state and applies to fills and images too until the next pen, which is why Text and the grey
  // box switch it back for themselves.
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

void QPainterPlotCanvas::Lines(const std::vector<CanvasPoint>& ends) {
  QVarLengthArray<QLine, 512> lines;
  // Points are taken in pairs, one line per pair, and an odd last point is dropped. Testing i + 1
  // rather than size() - 1 keeps an empty vector from wrapping around.
  for (size_t i = 0; i + 1 < ends.size(); i += 2) lines.append(QLine(ends[i].x, ends[i].y, ends[i + 1].x, ends[i + 1].y));
  p_.drawLines(lines.constData(), static_cast<int>(lines.size()));
}

void QPainterPlotCanvas::Polyline(const std::vector<CanvasPoint>& pts) { p_.drawPolyline(ToPolygon(pts)); }

void QPainterPlotCanvas::Polygon(const std::vector<CanvasPoint>& pts) { p_.drawPolygon(ToPolygon(pts)); }

void QPainterPlotCanvas::Ellipse(const CanvasRect& r) {
  p_.drawEllipse(QRect(QPoint(r.left, r.top), QPoint(r.right, r.bottom)));
}

void QPainterPlotCanvas::Rectangle(const CanvasRect& r) {
  // The corner constructor of QRect counts both corners as inside, so right - 1 makes the width
  // right - left: 10 to 20 gives 10.
  p_.drawRect(QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)));
}

void QPainterPlotCanvas::RoundRect(const CanvasRect& r, int cw, int ch) {
  // One unit narrower and lower than the box in Rectangle: 10 to 20 gives a width of 9. The corner
  // sizes are full diameters, so cw = 16 becomes a radius of 8; zero or less gives square corners.
  const QRectF box(r.left, r.top, r.right - r.left - 1, r.bottom - r.top - 1);
  if (cw <= 0 || ch <= 0)
    p_.drawRect(box);
  else
    p_.drawRoundedRect(box, cw / 2.0, ch / 2.0);
}

void QPainterPlotCanvas::Bezier(const std::vector<CanvasPoint>& pts) {
  if (pts.empty()) return;
  QPainterPath path(QPointF(pts[0].x, pts[0].y));
  // After the start point, each three points are two controls and an end. Seven points make two
  // segments; five make one, and the last point is left out.
  for (size_t i = 1; i + 2 < pts.size(); i += 3)
    path.cubicTo(QPointF(pts[i].x, pts[i].y), QPointF(pts[i + 1].x, pts[i + 1].y), QPointF(pts[i + 2].x, pts[i + 2].y));
  // drawPath would fill even an open curve with the current brush, so the brush is taken away and
  // then put back to match brush_.
  const QBrush keep = p_.brush();
  p_.setBrush(Qt::NoBrush);
  p_.drawPath(path);
  p_.setBrush(keep);
}

bool IsEnhancedMetafile(const std::vector<uint8_t>& b) {
  // Must come first: the reads below go as far as byte 51.
  if (b.size() < 88) return false;
  auto u32 = [&b](size_t at) { return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t{b[at + 3]} << 24); };
  // The header record, the " EMF" signature and a size that fits the bytes.
  return u32(0) == 1 && u32(40) == 0x464D4520 && u32(4) >= 88 && u32(4) <= b.size() && u32(48) <= b.size();
}

// Takes no lock itself; CachedMetafileSvg calls it under the convert mutex. The converter wants a
// writable buffer, hence the copy. Its output is a separate allocation, copied into the result and
// then freed, also after a failure.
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

namespace {

// Neither reader checks bounds; the caller makes sure that the two or four bytes exist.
uint16_t Le16(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }
uint32_t Le32(const std::vector<uint8_t>& b, size_t at) { return Le16(b, at) | (uint32_t{Le16(b, at + 2)} << 16); }

constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr size_t kPlaceableHeader = 22;
constexpr size_t kMetaHeader = 18;
constexpr size_t kMaxMetafileRecords = 4u << 20;  // more records than this is damage, not a drawing

// Converted metafiles by content, and their renderings by content and size:
// canvases live for one paint, the pictures they draw for many, so the cache
// outlives every canvas and is shared by all of them (guarded: plot pictures
// are also drawn off the GUI thread).
struct PictureCache {
  // The picture's bytes are not kept, only their hash and length. Picture stores images just for
  // boxes with positive sides, so an image never takes the 0 × 0 key of an SVG text.
  struct Key {
    size_t hash;
    size_t size;
    int w, h;  // 0 × 0 for the SVG text
    bool operator==(const Key&) const = default;
  };
  struct Entry {
    Key key;
    QByteArray svg;
    QImage image;
  };
  static constexpr size_t kMaxEntries = 64;
  static constexpr qsizetype kMaxBytes = 96 << 20;

  // Guards entries and bytes. It is held for lookups and inserts but not during conversion or
  // rendering, so a slow picture does not hold up hits on others.
  std::mutex lock;
  std::mutex convert;  // the converters keep state of their own: one conversion at a time
  std::list<Entry> entries;  // most recently used first
  qsizetype bytes = 0;

  // The caller holds lock and copies what it needs before letting go, since a later Add may evict
  // the entry. A hit moves to the front; splice relinks the node without copying it.
  const Entry* Find(const Key& k) {
    for (auto it = entries.begin(); it != entries.end(); ++it)
      if (it->key == k) {
        entries.splice(entries.begin(), entries, it);
        return &entries.front();
      }
    return nullptr;
  }
  static qsizetype Cost(const Entry& e) { return e.svg.size() + e.image.sizeInBytes(); }
  // The caller holds lock and has checked that the key is absent. The cost is counted before the
  // entry is moved from. Eviction drops the least recently used entries but keeps the newest, even
  // if it exceeds the byte limit alone.
  void Add(Entry e) {
    bytes += Cost(e);
    entries.push_front(std::move(e));
    while (entries.size() > 1 && (entries.size() > kMaxEntries || bytes > kMaxBytes)) {
      bytes -= Cost(entries.back());
      entries.pop_back();
    }
  }
};

// libwmf, loaded into a link namespace of its own: it and libuemf (the
// metafile writer) both export wmf_free, and each must keep its own.
struct WmfLibrary {
  wmf_error_t (*create)(wmfAPI**, unsigned long, wmfAPI_Options*) = nullptr;
  wmf_error_t (*destroy)(wmfAPI*) = nullptr;
  wmf_error_t (*memOpen)(wmfAPI*, unsigned char*, long) = nullptr;
  wmf_error_t (*memClose)(wmfAPI*) = nullptr;
  wmf_error_t (*scan)(wmfAPI*, unsigned long, wmfD_Rect*) = nullptr;
  wmf_error_t (*displaySize)(wmfAPI*, unsigned int*, unsigned int*, double, double) = nullptr;
  wmf_error_t (*play)(wmfAPI*, unsigned long, wmfD_Rect*) = nullptr;
  wmfStream* (*streamCreate)(wmfAPI*, FILE*) = nullptr;
  void (*streamDestroy)(wmfAPI*, wmfStream*, char**, unsigned long*) = nullptr;
  void (*svgDevice)(wmfAPI*) = nullptr;
  bool ok = false;

  WmfLibrary() {
    // The handle is never closed, because the function pointers are used until the program ends.
    // If the library does not load, ok stays false and Windows metafiles convert to nothing.
    void* h = dlmopen(LM_ID_NEWLM, "libwmf-0.2.so.7", RTLD_NOW | RTLD_LOCAL);
    if (!h) return;
    auto get = [h](auto& fn, const char* name) {
      fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(h, name));
      return fn != nullptr;
    };
    ok = get(create, "wmf_api_create") && get(destroy, "wmf_api_destroy") && get(memOpen, "wmf_mem_open") &&
         get(memClose, "wmf_mem_close") && get(scan, "wmf_scan") && get(displaySize, "wmf_display_size") &&
         get(play, "wmf_play") && get(streamCreate, "wmf_stream_create") &&
         get(streamDestroy, "wmf_stream_destroy") && get(svgDevice, "wmf_svg_function");
  }
};

const WmfLibrary& Wmf() {
  static const WmfLibrary library;  // loaded once for the program: see WmfLibrary
  return library;
}

PictureCache& Pictures() {
  static PictureCache cache;  // shared by every canvas: see PictureCache
  return cache;
}

size_t ContentHash(const std::vector<uint8_t>& bytes) {
  return std::hash<std::string_view>()(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// The metafile's SVG text (empty when it does not convert), converted once.
QByteArray CachedMetafileSvg(const std::vector<uint8_t>& bytes, size_t hash, bool enhanced) {
  PictureCache& cache = Pictures();
  const PictureCache::Key key{hash, bytes.size(), 0, 0};
  {
    std::lock_guard<std::mutex> g(cache.lock);
    // The stored text may be empty: failed conversions are cached too, so a damaged picture is not
    // converted again at every paint while its entry lasts.
    if (const auto* e = cache.Find(key)) return e->svg;
  }
  QByteArray svg;
  {
    std::lock_guard<std::mutex> g(cache.convert);
    svg = enhanced ? MetafileAsSvg(bytes) : WindowsMetafileAsSvg(bytes);
  }
  if (!svg.isEmpty() && !QSvgRenderer(svg).isValid()) svg.clear();
  std::lock_guard<std::mutex> g(cache.lock);
  // Two threads can both miss and convert the same picture in turn; this second look keeps the
  // later one from adding a duplicate entry.
  if (!cache.Find(key)) cache.Add({key, svg, {}});
  return svg;
}

}  // namespace

bool IsWindowsMetafile(const std::vector<uint8_t>& b) {
  if (b.size() > kMaxMetafileBytes || b.size() < kMetaHeader) return false;
  size_t at = 0;
  if (Le32(b, 0) == kPlaceableKey) {
    if (b.size() < kPlaceableHeader + kMetaHeader) return false;
    at = kPlaceableHeader;
  }
  // The header: memory or disk metafile, nine words long, version 1 or 3.
  const uint16_t type = Le16(b, at), words = Le16(b, at + 2), version = Le16(b, at + 4);
  if ((type != 1 && type != 2) || words != 9 || (version != 0x0100 && version != 0x0300)) return false;
  // The records chain, each at least three words long and inside the bytes,
  // to the end record.
  at += kMetaHeader;
  // Here at never passes b.size(), so the subtractions cannot wrap. Each record moves it on by at
  // least six bytes, and bytes after the end record are not looked at.
  for (size_t count = 0; count < kMaxMetafileRecords; ++count) {
    if (b.size() - at < 6) return false;
    // Record sizes count 16-bit words: a rectangle with four parameters is 7 words, or 14 bytes.
    // Doubling in 64 bits keeps 0x80000000 words from wrapping to 0.
    const uint64_t size = uint64_t{Le32(b, at)} * 2;
    const uint16_t function = Le16(b, at + 4);
    if (size < 6 || size > b.size() - at) return false;
    if (function == 0) return true;
    at += static_cast<size_t>(size);
  }
  return false;
}

QByteArray WindowsMetafileAsSvg(const std::vector<uint8_t>& bytes) {
  const WmfLibrary& wmf = Wmf();
  if (!wmf.ok || !IsWindowsMetafile(bytes)) return {};
  // The library reads from this buffer while the metafile is open, so it has to last until
  // memClose.
  std::vector<unsigned char> copy(bytes.begin(), bytes.end());
  wmfAPI_Options options{};
  options.function = wmf.svgDevice;
  const unsigned long flags = WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
  wmfAPI* api = nullptr;
  if (wmf.create(&api, flags, &options) != wmf_E_None) {
    // A failed create may still hand back an api, which has to be released.
    if (api) wmf.destroy(api);
    return {};
  }
  QByteArray svg;
  if (wmf.memOpen(api, copy.data(), static_cast<long>(copy.size())) == wmf_E_None) {
    wmfD_Rect box{};
    unsigned int w = 0, h = 0;
    // A size of 0 (no placeable header) lets the SVG output take the picture's own extent.
    if (wmf.scan(api, 0, &box) == wmf_E_None && wmf.displaySize(api, &w, &h, 96, 96) == wmf_E_None) {
      wmf_svg_t* out = WMF_SVG_GetData(api);
      // Without a FILE the stream collects its output in memory, and streamDestroy hands that text
      // back. The stream is closed even when playing fails, but then its text is dropped.
      out->out = wmf.streamCreate(api, nullptr);
      out->Description = const_cast<char*>("picture");
      out->bbox = box;
      out->width = w;
      out->height = h;
      out->flags |= WMF_SVG_INLINE_IMAGES;
      const bool played = out->out && wmf.play(api, 0, &box) == wmf_E_None;
      char* text = nullptr;
      unsigned long length = 0;
      if (out->out) wmf.streamDestroy(api, out->out, &text, &length);
      // The text belongs to the library's memory, freed with the api below.
      if (played && text && length > 0) svg = QByteArray(text, static_cast<qsizetype>(length));
    }
    wmf.memClose(api);
  }
  wmf.destroy(api);
  return svg;
}

void QPainterPlotCanvas::Picture(const CanvasRect& r, const std::vector<uint8_t>& bytes) {
  const QRect box(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
  const QByteArray data(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
  const bool enhanced = IsEnhancedMetafile(bytes);
  if (enhanced || IsWindowsMetafile(bytes)) {
    const size_t hash = ContentHash(bytes);
    const QByteArray svg = CachedMetafileSvg(bytes, hash, enhanced);
    // Up to 4,194,304 pixels, such as 2048 × 2048, are cached. At four bytes each that is 16 MiB,
    // a sixth of the cache's limit. The 64-bit product cannot overflow; larger boxes and vector
    // targets render the SVG directly below.
    const bool cacheable = raster_ && box.width() > 0 && box.height() > 0 &&
                           qint64{box.width()} * box.height() <= 4 * 1024 * 1024;
    if (!svg.isEmpty() && cacheable) {
      PictureCache& cache = Pictures();
      const PictureCache::Key key{hash, bytes.size(), box.width(), box.height()};
      QImage image;
      {
        std::lock_guard<std::mutex> g(cache.lock);
        // Copying the QImage shares its pixels by reference count, so they survive an eviction
        // once the lock is released.
        if (const auto* e = cache.Find(key)) image = e->image;
      }
      if (image.isNull()) {
        image = QImage(box.size(), QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined pixels, so it is cleared before the SVG is drawn over it.
        image.fill(Qt::transparent);
        {
          QPainter ip(&image);
          QSvgRenderer(svg).render(&ip, QRectF(0, 0, box.width(), box.height()));
        }
        std::lock_guard<std::mutex> g(cache.lock);
        if (!cache.Find(key)) cache.Add({key, {}, image});
      }
      p_.drawImage(box.topLeft(), image);
      return;
    }
    if (!svg.isEmpty()) {
      QSvgRenderer(svg).render(&p_, box);
      return;
    }
  } else {
    // SVG is tried before the image formats. A metafile that failed to convert does not come here
    // but goes straight to the grey box.
    QSvgRenderer svg(data);
    if (svg.isValid()) {
      svg.render(&p_, box);
      return;
    }
    QImage img;
    if (!data.isEmpty() && img.loadFromData(data)) {
      p_.drawImage(box, img);
      return;
    }
  }
  // Save and restore keep the box's pen, brush and mode from leaking into later drawing.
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
  // Each clip replaces the one before, the elliptic one included; no rectangle means no clipping
  // at all.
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

// The point is the top left corner of the unrotated text, and the text turns about it. drawText
// expects a baseline, hence the shift by the ascent.
void QPainterPlotCanvas::Text(int x, int y, const std::string& text, bool opaque) {
  const QString s = Encode(text);
  const QFontMetrics fm(qfont_);
  p_.save();
  p_.setCompositionMode(QPainter::CompositionMode_SourceOver);
  p_.setFont(qfont_);
  p_.translate(x, y);
  // Qt turns clockwise for positive degrees, so the sign is flipped: an angle of 90 makes text run
  // upwards.
  if (font_.angle != 0) p_.rotate(-font_.angle);
  const QRect box(0, 0, fm.horizontalAdvance(s), fm.height());
  // Has to run before restore, while the transform still holds the shift and turn. With no other
  // transform, a 50 × 12 text at (100, 200) and angle 90 covers x 100 to 112 and y 150 to 200.
  if (!s.isEmpty()) textExtent_ = textExtent_.united(p_.transform().mapRect(QRectF(box)));
  if (opaque) p_.fillRect(box, Qt::white);
  p_.setPen(Rgb(font_.rgb));
  p_.drawText(0, fm.ascent(), s);
  p_.restore();
}

// Measures the encoded string, as Text does, so the width agrees with what is drawn. The font's
// angle is not considered.
int QPainterPlotCanvas::TextWidth(const std::string& text) {
  return text.empty() ? 0 : QFontMetrics(qfont_).horizontalAdvance(Encode(text));
}

// The height comes from the font alone; the text matters only in that an empty one gives 0.
int QPainterPlotCanvas::TextHeight(const std::string& text) {
  return text.empty() ? 0 : QFontMetrics(qfont_).height();
}

}  // namespace zor
