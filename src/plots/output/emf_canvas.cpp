/*
 * Turns the primitives recorded on a canvas into the bytes of an enhanced or a Windows metafile,
 * and reads the description and comment back out of an enhanced one. Finish and FinishWmf open a
 * libuemf track on a temporary file, write the opening records and hand the items to Replay, which
 * drives a Sink. The Sink base compares each requested pen, brush, font and colour with the last
 * one and has EmfSink or WmfSink append records on a change. A failed record does not stop the
 * replay; it clears the sink's ok flag, tested once at the end. End must follow Replay and precede
 * the end-of-file record, and the file is read back after the library has finished it.
 */
#include "plots/output/emf_canvas.h"

#include <uemf.h>
#include <uemf_utf.h>
#include <uwmf.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "core/drawing.h"
#include "core/greek_names.h"

namespace zor {

namespace {

// Clamps instead of wrapping: 40000 becomes 32767, where a plain cast would give -25536 and throw
// the point to the opposite side.
int16_t S16(int v) { return static_cast<int16_t>(std::clamp(v, -32767, 32767)); }

// Takes red from bits 16 to 23, green from 8 to 15 and blue from 0 to 7, since a COLORREF keeps
// its channels in the reverse order.
U_COLORREF Ref(uint32_t rgb) {
  return colorref3_set(static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb));
}

// The UTF-16 text of a plot text in its font (Symbol texts as Unicode).
std::u16string Utf16(const std::string& text, int fontIndex, int style) {
  std::u32string u;
  // These fonts and style 8 mark Symbol text, whose bytes need a mapping of their own; other text
  // is decoded as UTF-8 below.
  if (fontIndex == 4 || fontIndex == 8 || style == 8) {
    u = SymbolToUnicode(text);
  } else {
    for (size_t i = 0; i < text.size();) {
      const unsigned char c = static_cast<unsigned char>(text[i]);
      char32_t cp = c;
      int n = 1;
      // The lead byte gives the length and the top bits. For E2 82 AC, cp starts as 2, becomes
      // 0x82 and ends as 0x20AC.
      if (c >= 0xF0) cp = c & 0x07, n = 4;
      else if (c >= 0xE0) cp = c & 0x0F, n = 3;
      else if (c >= 0xC0) cp = c & 0x1F, n = 2;
      // The size test ends a sequence cut short by the end of the text, which then yields the bits
      // gathered so far.
      for (int k = 1; k < n && i + static_cast<size_t>(k) < text.size(); ++k)
        cp = (cp << 6) | (static_cast<unsigned char>(text[i + static_cast<size_t>(k)]) & 0x3F);
      u.push_back(cp);
      i += static_cast<size_t>(n);
    }
  }
  std::u16string out;
  for (char32_t c : u) {
    // Code points above 0xFFFF need a surrogate pair: 0x1D6FC less 0x10000 is 0xD6FC, which splits
    // into D835 and DEFC.
    if (c >= 0x10000) {
      c -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(c));
    }
  }
  return out;
}

// Index 8 shares the face name of index 4; Utf16 treats the two alike as well.
std::string FaceName(int fontIndex) { return FontNameByIndex(fontIndex == 8 ? 4 : fontIndex); }

// Pixel height of the font, never below 1. Sizes above 1 are reduced by 2 percent and truncated:
// size 10 at scale 3.125 gives 30.625, so 30. Smaller ones are rounded to the nearest pixel.
int FontPixels(const CanvasFont& f) {
  const double h = f.size > 1 ? std::trunc(f.scale * f.size * 0.98) : std::nearbyint(f.scale * f.size);
  return std::max(1, static_cast<int>(std::fabs(h)));
}

// A temporary file for libuemf, which writes its records to a file.
struct TempFile {
  // Stays empty when no file could be created; Finish and FinishWmf test for that before they
  // start a track.
  std::string path;
  TempFile() {
    char name[] = "/tmp/zor-metafile-XXXXXX";
    const int fd = mkstemp(name);
    if (fd >= 0) {
      // The file is needed by name alone, as libuemf opens the path itself; keeping this
      // descriptor would leak it.
      close(fd);
      path = name;
    }
  }
  // Runs on every return from the two Finish methods. On success the result of Read has been built
  // by then, so removal cannot cut it short.
  ~TempFile() {
    if (!path.empty()) std::remove(path.c_str());
  }
  // Call it after emf_finish or wmf_finish has succeeded, because the records reach the file
  // there.
  std::vector<uint8_t> Read() const {
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
  }
};

// What both metafile kinds draw with: the recorded primitives become records.
// A metafile writer. It keeps the pen, brush, font and text colour in effect
// and writes a new object only when another one is asked for.
class Sink {
 public:
  virtual ~Sink() = default;
  // The have flag tells "nothing selected yet" from a remembered pen that happens to equal the
  // request. Brush, Font and TextColor work the same way.
  void Pen(const CanvasPen& p) {
    if (havePen_ && p == pen_) return;
    MakePen(p);
    pen_ = p, havePen_ = true;
  }
  // Accepts any pen of kind None already in effect, whatever its width and colour, and so saves a
  // needless object.
  void NullPen() {
    if (!havePen_ || pen_.kind != PenKind::None) Pen({PenKind::None, 0, 0});
  }
  void Brush(const CanvasBrush& b) {
    if (haveBrush_ && b == brush_) return;
    MakeBrush(b);
    brush_ = b, haveBrush_ = true;
  }
  void Font(const CanvasFont& f) {
    if (haveFont_ && f == font_) return;
    MakeFont(f);
    font_ = f, haveFont_ = true;
  }
  void TextColor(uint32_t rgb) {
    if (haveColor_ && rgb == color_) return;
    MakeTextColor(rgb);
    color_ = rgb, haveColor_ = true;
  }
  virtual void Poly(const std::vector<CanvasPoint>& pts, bool closed) = 0;
  virtual void Bezier(const std::vector<CanvasPoint>& pts) = 0;
  virtual void Ellipse(const CanvasRect& r) = 0;
  virtual void Rect(const CanvasRect& r) = 0;
  virtual void RoundRect(const CanvasRect& r, int cw, int ch) = 0;
  virtual void Text(int x, int y, const std::u16string& s, const std::vector<int>& dx) = 0;
  virtual void ClipOff() = 0;
  virtual void ClipRect(const CanvasRect& r) = 0;
  virtual void ClipEllipse(const CanvasRect& r) = 0;

 protected:
  // The setters above call these when a value changes, before they store it. Inside MakeFont,
  // CurrentFont therefore still returns the previous font.
  virtual void MakePen(const CanvasPen& p) = 0;
  virtual void MakeBrush(const CanvasBrush& b) = 0;
  virtual void MakeFont(const CanvasFont& f) = 0;
  virtual void MakeTextColor(uint32_t rgb) = 0;
  // A restored device context no longer holds the objects selected since
  // it was saved: the next request selects afresh.
  void Forget() { havePen_ = haveBrush_ = haveFont_ = haveColor_ = false; }
  const CanvasFont& CurrentFont() const { return font_; }

 private:
  CanvasPen pen_;
  CanvasBrush brush_;
  CanvasFont font_;
  uint32_t color_ = 0;
  // While a flag is false, the value remembered beside it says nothing about the metafile's state.
  // Forget clears the flags and leaves the values.
  bool havePen_ = false, haveBrush_ = false, haveFont_ = false, haveColor_ = false;
};

// Draws the items in recorded order. The first switch deals with operations that choose their own
// pen and brush, or need none, and continues the loop; the rest fall through to the shared
// selection and the second switch. Items with too few points are skipped. The measuring canvas is
// left with the font of the last text drawn.
void Replay(const std::vector<RecordingCanvas::Item>& items, Sink& s, PlotCanvas& measure) {
  using Op = RecordingCanvas::Op;
  for (const RecordingCanvas::Item& it : items) {
    const std::vector<CanvasPoint>& p = it.pts;
    // The first two points are opposite corners. It reads them unchecked, so each use has to come
    // after a test for at least two points.
    auto rect = [&p] { return CanvasRect{p[0].x, p[0].y, p[1].x, p[1].y}; };
    switch (it.op) {
      case Op::Clip:
        // A clip item without two corners cannot describe a region and is taken as the end of
        // clipping.
        if (it.clipOff || p.size() < 2) s.ClipOff();
        else if (it.elliptic) s.ClipEllipse(rect());
        else s.ClipRect(rect());
        continue;
      case Op::FillRect: {
        if (p.size() < 2) continue;
        s.NullPen();
        s.Brush(it.brush);
        CanvasRect r = rect();
        ++r.right, ++r.bottom;  // a rectangle without an outline leaves its last pixels
        s.Rect(r);
        continue;
      }
      case Op::Text: {
        if (p.empty() || it.text.empty()) continue;
        // The width and height calls below answer for the font set last, so this has to come
        // first.
        measure.SetFont(it.font);
        const std::u16string t = Utf16(it.text, it.font.fontIndex, it.font.style);
        // The background mode is transparent, so opaque text needs a white box drawn beneath it.
        // The box has level sides and would not fit rotated text. The added 1 makes up for the
        // edge a rectangle without an outline leaves out.
        if (it.opaque && it.font.angle == 0) {
          s.NullPen();
          s.Brush({BrushKind::Solid, 0xFFFFFF});
          s.Rect({p[0].x, p[0].y, p[0].x + measure.TextWidth(it.text) + 1, p[0].y + measure.TextHeight(it.text) + 1});
        }
        // Advances of each character from the measuring font.
        std::vector<int> dx;
        // Each advance is the growth in width of the text so far, so rounding does not add up:
        // prefix widths 7, 15 and 22 give advances 7, 8 and 7.
        std::string prefix;
        int last = 0;
        for (size_t i = 0; i < it.text.size();) {
          size_t n = 1;
          const unsigned char c = static_cast<unsigned char>(it.text[i]);
          // Steps over whole UTF-8 characters, so that the measuring canvas is not handed half of
          // one.
          if (c >= 0xF0) n = 4;
          else if (c >= 0xE0) n = 3;
          else if (c >= 0xC0) n = 2;
          prefix += it.text.substr(i, n);
          const int w = measure.TextWidth(prefix);
          dx.push_back(w - last);
          // Such a character fills two UTF-16 units. The second gets no advance, which keeps dx in
          // step with t.
          if (n == 4) dx.push_back(0);
          last = w;
          i += n;
        }
        // EmfSink::Text passes the length of the string with this array, so there must be one
        // advance for each unit. Symbol mapping may give another count than the loop above; extra
        // entries are cut and missing ones become 0.
        dx.resize(t.size(), 0);
        s.Font(it.font);
        s.TextColor(it.font.rgb);
        s.Text(p[0].x, p[0].y, t, dx);
        continue;
      }
      default: break;
    }
    // Selected even when the item turns out to have too few points; the sink skips the record if
    // nothing changed.
    s.Pen(it.pen);
    s.Brush(it.brush);
    switch (it.op) {
      case Op::Line:
      case Op::Polyline:
        if (p.size() >= 2) s.Poly(p, false);
        break;
      case Op::Polygon:
        if (p.size() >= 3) s.Poly(p, true);
        break;
      case Op::Ellipse:
        if (p.size() >= 2) s.Ellipse(rect());
        break;
      case Op::Rectangle:
        if (p.size() >= 2) s.Rect(rect());
        break;
      case Op::RoundRect:
        // The third point is no position: it carries the width and height of the corner ellipse.
        if (p.size() >= 3) s.RoundRect(rect(), p[2].x, p[2].y);
        break;
      case Op::Bezier:
        // One cubic piece takes a start point, two control points and an end point.
        if (p.size() >= 4) s.Bezier(p);
        break;
      case Op::Picture:
        // A picture inside a metafile is shown as its framed grey box.
        if (p.size() >= 2) {
          // Replaces the item's own pen and brush just selected. The next item asks for its own
          // again, so nothing needs restoring.
          s.Pen({PenKind::Solid, 1, 0x000000});
          s.Brush({BrushKind::Solid, 0xC0C0C0});
          s.Rect(rect());
        }
        break;
      default: break;
    }
  }
}

uint32_t PenStyle(PenKind k) {
  switch (k) {
    case PenKind::Dot: return U_PS_DOT;
    case PenKind::Dash: return U_PS_DASH;
    case PenKind::DashDot: return U_PS_DASHDOT;
    case PenKind::None: return U_PS_NULL;
    // Kinds without a case of their own are drawn as solid lines.
    default: return U_PS_SOLID;
  }
}

// Also called for solid and clear brushes, which end in the default. GDI ignores the hatch for
// those styles.
uint32_t Hatch(BrushKind k) {
  switch (k) {
    case BrushKind::DiagCross: return U_HS_DIAGCROSS;
    case BrushKind::BDiagonal: return U_HS_BDIAGONAL;
    case BrushKind::FDiagonal: return U_HS_FDIAGONAL;
    case BrushKind::Vertical: return U_HS_VERTICAL;
    case BrushKind::Horizontal: return U_HS_HORIZONTAL;
    default: return U_HS_CROSS;
  }
}

// Smallest box round the points, edges included. It starts from the first point, so the list must
// not be empty; Replay's count tests see to that.
U_RECTL Bounds(const std::vector<CanvasPoint>& pts) {
  U_RECTL r{pts[0].x, pts[0].y, pts[0].x, pts[0].y};
  for (CanvasPoint p : pts) {
    r.left = std::min(r.left, p.x), r.top = std::min(r.top, p.y);
    r.right = std::max(r.right, p.x), r.bottom = std::max(r.bottom, p.y);
  }
  return r;
}
U_RECTL Rl(const CanvasRect& r) { return U_RECTL{r.left, r.top, r.right, r.bottom}; }
// Narrows the points for the 16-bit record forms; each coordinate is clamped on its own.
std::vector<U_POINT16> P16(const std::vector<CanvasPoint>& pts) {
  std::vector<U_POINT16> out;
  for (CanvasPoint p : pts) out.push_back(point16_set(S16(p.x), S16(p.y)));
  return out;
}

class EmfSink : public Sink {
 public:
  // Borrows both pointers. Finish creates them, frees them and must keep them alive until the last
  // Put.
  EmfSink(EMFTRACK* et, EMFHANDLES* eht) : et_(et), eht_(eht) {}
  bool ok = true;

  // Takes ownership: the final argument 1 has libuemf free the record once appended. A null
  // record, from a builder that failed, and a failed append both clear ok, which is never set
  // again.
  void Put(char* rec) {
    if (rec == nullptr || emf_append(reinterpret_cast<U_ENHMETARECORD*>(rec), et_, 1) != 0) ok = false;
  }
  // Selects the new object before deleting the old one, because an object must not be deleted
  // while it is selected. Zero means that nothing was made before.
  void Swap(uint32_t& current, uint32_t made) {
    Put(selectobject_set(made, eht_));
    if (current != 0) Put(deleteobject_set(&current, eht_));
    current = made;
  }
  void MakePen(const CanvasPen& p) override {
    uint32_t ih = 0;
    // The library writes the new handle into ih, which Swap then selects. A negative width becomes
    // 0.
    Put(createpen_set(&ih, eht_, logpen_set(PenStyle(p.kind), point32_set(std::max(p.width, 0), 0), Ref(p.rgb))));
    Swap(penH_, ih);
  }
  void MakeBrush(const CanvasBrush& b) override {
    const uint32_t style = b.kind == BrushKind::Solid ? U_BS_SOLID : b.kind == BrushKind::Clear ? U_BS_NULL : U_BS_HATCHED;
    uint32_t ih = 0;
    Put(createbrushindirect_set(&ih, eht_, logbrush_set(style, Ref(b.rgb), static_cast<int32_t>(Hatch(b.kind)))));
    Swap(brushH_, ih);
  }
  void MakeFont(const CanvasFont& f) override {
    const std::string face = FaceName(f.fontIndex);
    uint16_t name[U_LF_FACESIZE] = {}, full[U_LF_FULLFACESIZE] = {}, style[U_LF_FACESIZE] = {};
    // Widens the name byte by byte into 16-bit units. The bound leaves the last unit zero as the
    // terminator.
    for (size_t i = 0; i < face.size() && i + 1 < U_LF_FACESIZE; ++i) name[i] = full[i] = static_cast<uint8_t>(face[i]);
    // Windows counts text angles in tenths of a degree, so 45 degrees becomes 450.
    const int esc = static_cast<int>(std::lround(f.angle * 10));
    // A negative height asks for the character height instead of the cell height. Style bit 1 is
    // bold, 2 italic and 4 underlined.
    U_LOGFONT lf = logfont_set(-FontPixels(f), 0, esc, esc, f.style & 1 ? U_FW_BOLD : U_FW_NORMAL,
                               (f.style & 2) != 0, (f.style & 4) != 0, 0, U_DEFAULT_CHARSET, U_OUT_DEFAULT_PRECIS,
                               U_CLIP_DEFAULT_PRECIS, U_DEFAULT_QUALITY, U_DEFAULT_PITCH, name);
    U_LOGFONT_PANOSE elfw = logfont_panose_set(lf, full, style, 0, panose_set(0, 0, 0, 0, 0, 0, 0, 0, 0, 0));
    uint32_t ih = 0;
    Put(extcreatefontindirectw_set(&ih, eht_, nullptr, reinterpret_cast<char*>(&elfw)));
    Swap(fontH_, ih);
  }
  void MakeTextColor(uint32_t rgb) override { Put(U_EMRSETTEXTCOLOR_set(Ref(rgb))); }
  void Poly(const std::vector<CanvasPoint>& pts, bool closed) override {
    const std::vector<U_POINT16> p = P16(pts);
    const uint32_t n = static_cast<uint32_t>(p.size());
    Put(closed ? U_EMRPOLYGON16_set(Bounds(pts), n, p.data()) : U_EMRPOLYLINE16_set(Bounds(pts), n, p.data()));
  }
  void Bezier(const std::vector<CanvasPoint>& pts) override {
    const std::vector<U_POINT16> p = P16(pts);
    Put(U_EMRPOLYBEZIER16_set(Bounds(pts), static_cast<uint32_t>(p.size()), p.data()));
  }
  void Ellipse(const CanvasRect& r) override { Put(U_EMRELLIPSE_set(Rl(r))); }
  void Rect(const CanvasRect& r) override { Put(U_EMRRECTANGLE_set(Rl(r))); }
  void RoundRect(const CanvasRect& r, int cw, int ch) override { Put(U_EMRROUNDRECT_set(Rl(r), sizel_set(cw, ch))); }
  void Text(int x, int y, const std::u16string& s, const std::vector<int>& dx) override {
    std::vector<uint32_t> d(dx.begin(), dx.end());
    std::vector<uint16_t> str(s.begin(), s.end());
    char* t = emrtext_set(point32_set(x, y), static_cast<U_NUM_STR>(str.size()), 2, str.data(), U_ETO_NONE,
                          U_RECTL{0, 0, -1, -1}, d.data());
    if (t == nullptr) {
      ok = false;
      return;
    }
    int w = 0;
    for (int v : dx) w += v;
    // The box spans the summed advances and the pixel height of the current font, so Font has to
    // be called before Text, as Replay does.
    Put(U_EMREXTTEXTOUTW_set(U_RECTL{x, y, x + w, y + FontPixels(CurrentFont())}, U_GM_COMPATIBLE, 1.0f, 1.0f,
                             reinterpret_cast<PU_EMRTEXT>(t)));
    // Put releases the record alone; the text block from emrtext_set is a separate allocation.
    free(t);
  }
  // Does nothing without a clip, which keeps saves and restores paired. The restore brings back
  // the earlier selection too, hence Forget.
  void ClipOff() override {
    if (!clipped_) return;
    Put(U_EMRRESTOREDC_set(-1));
    clipped_ = false;
    Forget();
  }
  void ClipRect(const CanvasRect& r) override {
    // An intersection can only shrink the region, so the former clip has to go before a new one is
    // set. The save that follows is what ClipOff undoes.
    ClipOff();
    Put(U_EMRSAVEDC_set());
    Put(U_EMRINTERSECTCLIPRECT_set(Rl(r)));
    clipped_ = true;
  }
  void ClipEllipse(const CanvasRect& r) override {
    ClipOff();
    Put(U_EMRSAVEDC_set());
    // Between the begin and end records the ellipse is added to a path instead of being drawn; the
    // path then becomes the clip region.
    Put(U_EMRBEGINPATH_set());
    Put(U_EMRELLIPSE_set(Rl(r)));
    Put(U_EMRENDPATH_set());
    Put(U_EMRSELECTCLIPPATH_set(U_RGN_AND));
    clipped_ = true;
  }
  void End() {
    ClipOff();
    for (uint32_t* h : {&penH_, &brushH_, &fontH_})
      if (*h != 0) {
        // Puts a stock object in place first, so that the handle is no longer selected when it is
        // deleted.
        Put(selectobject_set(*h == penH_ ? U_BLACK_PEN : *h == brushH_ ? U_WHITE_BRUSH : U_SYSTEM_FONT, eht_));
        Put(deleteobject_set(h, eht_));
      }
  }

 private:
  EMFTRACK* et_;
  EMFHANDLES* eht_;
  uint32_t penH_ = 0, brushH_ = 0, fontH_ = 0;
  bool clipped_ = false;
};

// The counterpart of EmfSink for the older format, whose coordinates are 16 bits wide. Positions,
// font heights and angles therefore go through S16. Ownership of records and the ok flag follow
// the same rules.
class WmfSink : public Sink {
 public:
  WmfSink(WMFTRACK* wt, WMFHANDLES* wht) : wt_(wt), wht_(wht) {}
  bool ok = true;

  void Put(char* rec) {
    if (rec == nullptr || wmf_append(reinterpret_cast<U_METARECORD*>(rec), wt_, 1) != 0) ok = false;
  }
  void Swap(uint32_t& current, uint32_t made) {
    Put(wselectobject_set(made, wht_));
    if (current != 0) Put(wdeleteobject_set(&current, wht_));
    current = made;
  }
  void MakePen(const CanvasPen& p) override {
    uint32_t ih = 0;
    Put(wcreatepenindirect_set(&ih, wht_, U_PEN_set(static_cast<uint16_t>(PenStyle(p.kind)),
                                                      static_cast<uint16_t>(std::max(p.width, 0)), Ref(p.rgb))));
    Swap(penH_, ih);
  }
  void MakeBrush(const CanvasBrush& b) override {
    const uint16_t style = b.kind == BrushKind::Solid ? U_BS_SOLID : b.kind == BrushKind::Clear ? U_BS_NULL : U_BS_HATCHED;
    uint32_t ih = 0;
    Put(wcreatebrushindirect_set(&ih, wht_, U_WLOGBRUSH_set(style, Ref(b.rgb), static_cast<uint16_t>(Hatch(b.kind)))));
    Swap(brushH_, ih);
  }
  void MakeFont(const CanvasFont& f) override {
    const int esc = static_cast<int>(std::lround(f.angle * 10));
    std::string face = FaceName(f.fontIndex);
    U_FONT* uf = U_FONT_set(S16(-FontPixels(f)), 0, S16(esc), S16(esc), f.style & 1 ? U_FW_BOLD : U_FW_NORMAL,
                            (f.style & 2) != 0, (f.style & 4) != 0, 0, U_ANSI_CHARSET, U_OUT_DEFAULT_PRECIS,
                            U_CLIP_DEFAULT_PRECIS, U_DEFAULT_QUALITY, U_DEFAULT_PITCH, face.data());
    uint32_t ih = 0;
    Put(wcreatefontindirect_set(&ih, wht_, uf));
    // The font description is a separate block; it can go once the record has been built from it.
    free(uf);
    Swap(fontH_, ih);
  }
  void MakeTextColor(uint32_t rgb) override { Put(U_WMRSETTEXTCOLOR_set(Ref(rgb))); }
  void Poly(const std::vector<CanvasPoint>& pts, bool closed) override {
    const std::vector<U_POINT16> p = P16(pts);
    // The count field has 16 bits. Points past the first 16000 are not written.
    const uint16_t n = static_cast<uint16_t>(std::min<size_t>(p.size(), 16000));
    Put(closed ? U_WMRPOLYGON_set(n, p.data()) : U_WMRPOLYLINE_set(n, p.data()));
  }
  void Bezier(const std::vector<CanvasPoint>& pts) override {
    // No Bezier record in this format: the curve as a polyline of 16 steps a piece.
    std::vector<CanvasPoint> line{pts[0]};
    // Neighbouring pieces share a point, hence the step of 3: 7 points make two pieces and a line
    // of 1 + 32 = 33 points.
    for (size_t i = 0; i + 3 < pts.size(); i += 3)
      for (int k = 1; k <= 16; ++k) {
        // At k = 16, t is 1 and u is 0, so each piece ends exactly on its last point and the next
        // one joins without a gap.
        const double t = k / 16.0, u = 1 - t;
        const double x = u * u * u * pts[i].x + 3 * u * u * t * pts[i + 1].x + 3 * u * t * t * pts[i + 2].x + t * t * t * pts[i + 3].x;
        const double y = u * u * u * pts[i].y + 3 * u * u * t * pts[i + 1].y + 3 * u * t * t * pts[i + 2].y + t * t * t * pts[i + 3].y;
        line.push_back({static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y))});
      }
    Poly(line, false);
  }
  U_RECT16 R16(const CanvasRect& r) {
    return U_RECT16_set(point16_set(S16(r.left), S16(r.top)), point16_set(S16(r.right), S16(r.bottom)));
  }
  void Ellipse(const CanvasRect& r) override { Put(U_WMRELLIPSE_set(R16(r))); }
  void Rect(const CanvasRect& r) override { Put(U_WMRRECTANGLE_set(R16(r))); }
  void RoundRect(const CanvasRect& r, int cw, int ch) override { Put(U_WMRROUNDRECT_set(S16(cw), S16(ch), R16(r))); }
  void Text(int x, int y, const std::u16string& s, const std::vector<int>&) override {
    // The format holds 8-bit text: code page 1252 for the Latin range.
    std::string t;
    // Units above 255 have no place in 8-bit text: a Greek alpha, 0x3B1, becomes a question mark,
    // and a surrogate pair becomes two.
    for (char16_t c : s) t.push_back(c < 256 ? static_cast<char>(c) : '?');
    std::vector<int16_t> dx(t.size(), 0);
    Put(U_WMREXTTEXTOUT_set(point16_set(S16(x), S16(y)), static_cast<int16_t>(t.size()), 0, t.c_str(), nullptr,
                            U_RECT16{}));
  }
  void ClipOff() override {
    if (!clipped_) return;
    Put(U_WMRRESTOREDC_set(-1));
    clipped_ = false;
    Forget();
  }
  void ClipRect(const CanvasRect& r) override {
    ClipOff();
    Put(U_WMRSAVEDC_set());
    Put(U_WMRINTERSECTCLIPRECT_set(R16(r)));
    clipped_ = true;
  }
  // Clips to the rectangle round the ellipse, so the corners outside the curve stay visible.
  void ClipEllipse(const CanvasRect& r) override { ClipRect(r); }
  void End() {
    ClipOff();
    for (uint32_t* h : {&penH_, &brushH_, &fontH_})
      if (*h != 0) Put(wdeleteobject_set(h, wht_));
  }

 private:
  WMFTRACK* wt_;
  WMFHANDLES* wht_;
  uint32_t penH_ = 0, brushH_ = 0, fontH_ = 0;
  bool clipped_ = false;
};

}  // namespace

// Keeps a reference to the measuring canvas, which must outlive this object.
EmfPlotCanvas::EmfPlotCanvas(PlotCanvas& measure, MetafileInfo info) : measure_(measure), info_(std::move(info)) {
  info_.Width = std::max(info_.Width, 1);
  info_.Height = std::max(info_.Height, 1);
  // Both Finish methods divide by this value.
  info_.Dpi = std::max(info_.Dpi, 1);
}

// Both sides need the same font, or widths would be measured in a different one from the text
// being recorded.
void EmfPlotCanvas::SetFont(const CanvasFont& font) {
  RecordingCanvas::SetFont(font);
  measure_.SetFont(font);
}
int EmfPlotCanvas::TextWidth(const std::string& text) { return measure_.TextWidth(text); }
int EmfPlotCanvas::TextHeight(const std::string& text) { return measure_.TextHeight(text); }

std::vector<uint8_t> EmfPlotCanvas::Finish(std::string& reason) {
  TempFile file;
  EMFTRACK* et = nullptr;
  EMFHANDLES* eht = nullptr;
  if (file.path.empty() || emf_start(file.path.c_str(), 1000000, 250000, &et) != 0 ||
      emf_htable_create(128, 128, &eht) != 0) {
    // The conditions run left to right, so et is set here just when the track was opened and the
    // handle table failed.
    if (et) emf_free(&et);
    reason = "the metafile could not be started";
    return {};
  }
  // Reference device: one logical unit is one output pixel.
  const double mmPerPx = 25.4 / info_.Dpi;
  // Whole millimetres for the device and hundredths for the frame: 1875 pixels at 300 dpi are
  // 158.75 mm, giving 159 and 15875.
  const int wmm = std::max(1, static_cast<int>(std::lround(info_.Width * mmPerPx)));
  const int hmm = std::max(1, static_cast<int>(std::lround(info_.Height * mmPerPx)));
  // The bounds include their last pixel, hence the 1 taken off.
  const U_RECTL bounds{0, 0, info_.Width - 1, info_.Height - 1};
  const U_RECTL frame{0, 0, static_cast<int32_t>(std::lround(info_.Width * mmPerPx * 100)),
                      static_cast<int32_t>(std::lround(info_.Height * mmPerPx * 100))};
  // Description: "ZOR", NUL, the caption, NUL, NUL.
  std::u16string desc = u"ZOR";
  desc.push_back(0);
  // Font index 1 and style 0 choose the UTF-8 branch, never the Symbol mapping.
  for (char16_t c : Utf16(info_.Caption, 1, 0)) desc.push_back(c);
  desc.push_back(0);
  desc.push_back(0);
  std::vector<uint16_t> d(desc.begin(), desc.end());
  EmfSink sink(et, eht);
  // The header has to be the first record. The description length counts UTF-16 units, including
  // the NULs.
  sink.Put(U_EMRHEADER_set(bounds, frame, nullptr, static_cast<U_CBSTR>(d.size()), d.data(),
                           sizel_set(info_.Width, info_.Height), sizel_set(wmm, hmm), 0));
  sink.Put(U_EMRSETBKMODE_set(U_TRANSPARENT));
  sink.Put(U_EMRSETMAPMODE_set(U_MM_TEXT));
  Replay(items, sink, measure_);
  sink.End();
  if (!info_.Comment.empty())
    sink.Put(U_EMRCOMMENT_set(static_cast<U_CBDATA>(info_.Comment.size()), info_.Comment.data()));
  sink.Put(U_EMREOF_set(0, nullptr, et));
  // The library's finish step is skipped after a failed record, but the track and the handle table
  // are freed either way.
  const bool finished = sink.ok && emf_finish(et, eht) == 0;
  emf_free(&et);
  emf_htable_free(&eht);
  if (!finished) {
    reason = "a metafile record could not be made";
    return {};
  }
  return file.Read();
}

std::vector<uint8_t> EmfPlotCanvas::FinishWmf(std::string& reason) {
  TempFile file;
  WMFTRACK* wt = nullptr;
  WMFHANDLES* wht = nullptr;
  // Coordinates are signed 16-bit numbers, at most 32767. The limit leaves some room for drawing
  // past the edge.
  if (info_.Width > 32000 || info_.Height > 32000) {
    reason = "the picture is too large for a Windows metafile";
    return {};
  }
  if (file.path.empty() || wmf_start(file.path.c_str(), 1000000, 250000, &wt) != 0 ||
      wmf_htable_create(128, 128, &wht) != 0) {
    if (wt) wmf_free(&wt);
    reason = "the metafile could not be started";
    return {};
  }
  // The size is given in inches: 1875 pixels at 300 dpi make 6.25.
  U_PAIRF* size = U_PAIRF_set(static_cast<float>(info_.Width) / info_.Dpi, static_cast<float>(info_.Height) / info_.Dpi);
  char* header = U_WMRHEADER_set(size, static_cast<unsigned>(info_.Dpi));
  free(size);
  WmfSink sink(wt, wht);
  // The placeable header has its own append function and so bypasses Put; a failure is noted in
  // the same flag.
  if (header == nullptr || wmf_header_append(reinterpret_cast<U_METARECORD*>(header), wt, 1) != 0) sink.ok = false;
  sink.Put(U_WMRSETWINDOWORG_set(point16_set(0, 0)));
  sink.Put(U_WMRSETWINDOWEXT_set(point16_set(S16(info_.Width), S16(info_.Height))));
  sink.Put(U_WMRSETBKMODE_set(U_TRANSPARENT));
  Replay(items, sink, measure_);
  sink.End();
  sink.Put(U_WMREOF_set());
  const bool finished = sink.ok && wmf_finish(wt) == 0;
  wmf_free(&wt);
  wmf_htable_free(&wht);
  if (!finished) {
    reason = "a metafile record could not be made";
    return {};
  }
  return file.Read();
}

namespace {
// Reads four bytes, lowest first, without a bounds test; the caller must know that they exist.
uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t{b[at + 3]} << 24);
}
}  // namespace

std::string EmfDescription(const std::vector<uint8_t>& emf) {
  // An enhanced metafile opens with a header record of type 1 and at least 88 bytes. Length and
  // offset of the description stand at bytes 60 and 64.
  if (emf.size() < 88 || Le32(emf, 0) != 1) return {};
  const uint32_t n = Le32(emf, 60), off = Le32(emf, 64);
  // The 64-bit factor keeps 2 * n from wrapping: n = 0x80000000 would otherwise count as 0 and
  // pass.
  if (off == 0 || off + 2ull * n > emf.size()) return {};
  std::string out;
  for (uint32_t i = 0; i < n; ++i) {
    const uint16_t c = static_cast<uint16_t>(emf[off + 2 * i] | (emf[off + 2 * i + 1] << 8));
    // The NULs are kept as characters, so the result must be handled by its size and not as a C
    // string.
    out.push_back(c < 128 ? static_cast<char>(c) : '?');
  }
  return out;
}

// Walks the records by their size fields until the first comment, and returns an empty string when
// it finds none.
std::string EmfComment(const std::vector<uint8_t>& emf) {
  size_t at = 0;
  while (at + 8 <= emf.size()) {
    const uint32_t type = Le32(emf, at), size = Le32(emf, at + 4);
    // A size below 8 could not cover type and size themselves, and 0 would keep the loop in place
    // for good.
    if (size < 8 || at + size > emf.size()) break;
    if (type == 70 && size >= 12) {  // EMR_COMMENT
      // The byte count follows type and size, so the text starts 12 bytes into the record.
      const uint32_t n = Le32(emf, at + 8);
      if (12 + n <= size) return std::string(emf.begin() + at + 12, emf.begin() + at + 12 + n);
    }
    at += size;
  }
  return {};
}

}  // namespace zor
