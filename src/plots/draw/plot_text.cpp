/*
 * Lays out and draws the text items of a plot, with one interpreter for both jobs. DrawPlotTexts
 * walks the tab's items; for a visible one DrawPlotTextItem refreshes a variable read-out,
 * measures if needed, fills the background, draws the text and adds the legend sample and box.
 * Measuring and drawing are passes of a short-lived MarkupWriter that communicate through the item
 * itself: a pass writes theRect and HoldWidth, and later steps read them. A right or bottom edge
 * of 999 means not yet measured, so such an item goes through a measuring pass before its
 * rectangle is used.
 */
#include "plots/draw/plot_text.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/binio.h"
#include "core/charsets.h"
#include "core/model.h"
#include "core/numformat.h"
#include "core/options.h"
#include "plots/draw/plot_pens.h"

namespace zor {

TextItemOptions DocumentTextItemOptions() {
  TextItemOptions o;
  o.ShowSubscripts = FormatInfo().ShowSubscripts;
  o.ListSeparator = ListSeparator;
  return o;
}

namespace {

constexpr uint8_t kHorizontal = 0, kVertical = 1;

// A 10 point item gets 8 point scripts and a 16 point one 12. The two limits differ at 15 alone,
// where a subscript is 15 - 2 = 13 and a superscript 3 * 15 / 4 = 11.
int SubSize(int size) { return size <= 15 ? size - 2 : 3 * size / 4; }
int SupSize(int size) { return size < 15 ? size - 2 : 3 * size / 4; }

// Item texts are UTF-8: a character is its lead byte and the continuation
// bytes after it. A byte that starts no valid sequence (a text written by a
// program that used the Windows code page) is one character of that page.
size_t CharacterLength(const std::string& t, size_t i) {
  const unsigned char c = static_cast<unsigned char>(t[i]);
  const size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
  // A continuation byte counts as 1, and so does a lead byte whose sequence runs past the end. The
  // result is never 0, so a loop that steps by it moves on.
  if (len == 1 || i + len > t.size()) return 1;
  return IsValidUtf8(std::string_view(t).substr(i, len)) ? len : 1;
}

// The text with every such byte made its UTF-8 character.
std::string WholeCharacters(const std::string& t) {
  if (IsValidUtf8(t)) return t;
  std::string out;
  for (size_t i = 0; i < t.size();) {
    const size_t len = CharacterLength(t, i);
    const std::string ch = t.substr(i, len);
    // A single byte of 0x80 or more is the code page case: 0xB7 becomes the two bytes C2 B7. The
    // result can be longer than the item's text, so Run takes its indexes from this converted
    // text.
    out += len == 1 && static_cast<unsigned char>(ch[0]) >= 0x80 ? Cp1252ToUtf8(ch) : ch;
    i += len;
  }
  return out;
}

// Removes the markup for measuring a vertical text.
std::string StripMarkup(const std::string& t) {
  std::string out;
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i] == '\\') {
      if (i + 1 < t.size() && std::string("ibmdu_^.-n").find(t[i + 1]) != std::string::npos) ++i;
      continue;
    }
    out += t[i];
  }
  out.erase(std::remove(out.begin(), out.end(), '_'), out.end());
  return out;
}

void UpdateVariableText(PlotText& item) {
  if (item.VarNo < 1 || item.VarNo > MainBlock().NVars()) return;
  // A text of "~" asks for one fill: the result replaces the "~", so later draws leave it as it is
  // unless AutoVarUpdate is set. An underscore in the variable's name reaches the markup and
  // starts a subscript.
  if (!item.AutoVarUpdate && item.theText != "~") return;
  const VariableRec& v = MainBlock().Var(item.VarNo);
  std::string t;
  if (item.ShowVarName) t += v.Name + "=";
  t += FormatNumber(v.Value, v.DisplayF);
  if (item.ShowVarUnits) t += " [" + (v.Units.empty() ? std::string(" ") : v.Units) + "]";
  if (t.size() > 255) t.resize(255);
  item.theText = t;
}

// One pass over one item. It keeps references to its arguments, and Run does not reset the row
// count, the mark or the flags, so each pass needs a new writer.
class MarkupWriter {
 public:
  MarkupWriter(const DrawContext& ctx, PlotCanvas& c, PlotText& item, const TextItemOptions& opt)
      : ctx_(ctx), c_(c), it_(item), opt_(opt) {}

  void Run(bool draw);

 private:
  CanvasFont MakeFont(int index, double size, int color, int style) const {
    CanvasFont f;
    f.fontIndex = index;
    f.size = size > 0 ? size : 10;
    f.scale = ctx_.PlotScale;
    f.style = style;
    f.angle = it_.Orientation == kVertical ? 90 : it_.Orientation == kHorizontal ? 0 : it_.Angle;
    f.rgb = PlotColorRGB(ctx_.OutputColorIndex(color));
    return f;
  }
  void ItemFont() { c_.SetFont(MakeFont(it_.FontNo, it_.SizeNo, it_.ColorNo, style_)); }
  bool ScriptActive() const { return subU_ || sup_ || subD_; }
  // Returns to the row's baseline and to the item's own font, size and colour; bold, italic and
  // underline stay, since style_ is kept.
  void EndScripts() {
    if (!ScriptActive()) return;
    subU_ = sup_ = subD_ = false;
    y_ = baseY_;
    ItemFont();
  }
  void BeginScript(bool sub) {
    // The outermost script alone saves the baseline, so nested shifts add up and EndScripts undoes
    // them in one go. Callers set their flag after this call, or the test would find a script
    // already active. With h_ = 16 a subscript drops 16 * 3 / 8 = 6 and a superscript rises 48 /
    // 15 = 3.
    if (!ScriptActive()) baseY_ = y_;
    const int shift = sub ? h_ * 3 / 8 : -(h_ * 3 / 15);
    y_ += shift;
    c_.SetFont(MakeFont(it_.FontNo, sub ? SubSize(it_.SizeNo) : SupSize(it_.SizeNo), it_.ColorNo, style_));
  }
  // A point of the item's horizontal layout (origin at its rectangle's
  // top-left) on the canvas: vertical and inclined items turn the layout
  // about their writing origin.
  CanvasPoint At(int x, int y) const {
    // At 90 degrees a point 10 along and 3 down in the layout lands 3 to the right of the origin
    // and 10 above it.
    if (angle_ == 0) return {x, y};
    const double dx = x - it_.theRect.Left, dy = y - it_.theRect.Top;
    const double a = angle_ * 3.14159265358979 / 180, ca = std::cos(a), sa = std::sin(a);
    return {ox_ + PixelRound(dx * ca + dy * sa), oy_ + PixelRound(-dx * sa + dy * ca)};
  }
  void Put(const std::string& s) {
    if (draw_) {
      const CanvasPoint p = At(x_, y_);
      c_.Text(p.x, p.y, s, it_.Opaque && angle_ == 0);
    }
    x_ += c_.TextWidth(s);
    right_ = std::max(right_, x_);
  }
  void Toggle(int bit, bool& flag) {
    flag = !flag;
    style_ = flag ? (style_ | bit) : (style_ & ~bit);
    CanvasFont f = MakeFont(it_.FontNo, it_.SizeNo, it_.ColorNo, style_);
    c_.SetFont(f);
  }
  void Accent(char kind);

  const DrawContext& ctx_;
  PlotCanvas& c_;
  PlotText& it_;
  const TextItemOptions& opt_;
  bool draw_ = true;
  int x_ = 0, y_ = 0, baseY_ = 0, h_ = 0, right_ = 0, lines_ = 0;
  int mark_ = -1;
  bool subU_ = false, sup_ = false, subD_ = false;
  size_t subStart_ = 0;
  bool bold_ = false, italic_ = false, underline_ = false;
  int style_ = 0;
  // What the \f codes have set so far. \n switches the canvas back to the item's font but leaves
  // these, so a later \f code builds on them.
  int curIndex_ = 0, curSize_ = 0, curColor_ = 0;
  double angle_ = 0;
  int ox_ = 0, oy_ = 0;
};

void MarkupWriter::Accent(char kind) {
  // An accent spans from the \x01 mark, or from the item's left edge when there is none, to the
  // current x_. y_ is the top of the row, so the accent sits over the characters.
  const int from = mark_ >= 0 ? mark_ : it_.theRect.Left;
  const bool capital = !it_.theText.empty() && it_.theText[0] >= 'A' && it_.theText[0] <= 'Z';
  const int yy = y_ + (capital ? 0 : 1);
  if (!draw_) return;
  const CanvasPen saved = c_.Pen();
  CanvasPen pen;
  pen.rgb = PlotColorRGB(ctx_.OutputColorIndex(it_.ColorNo));
  pen.width = std::max(1, PixelRound(ctx_.PlotScale));
  c_.SetPen(pen);
  if (kind == '_') {
    c_.Line(At(from, yy), At(x_, yy));
  } else if (kind == '^') {
    const int mid = (from + x_) / 2, top = y_ + PixelRound(ctx_.PlotScale) - PixelRound(3 * ctx_.PlotScale);
    c_.Polyline({At(from, y_ + PixelRound(ctx_.PlotScale)), At(mid, top), At(x_, y_ + PixelRound(ctx_.PlotScale))});
  } else {
    const int r = PixelRound(it_.SizeNo * ctx_.PlotScale / 12);
    const int mid = (from + x_) / 2;
    const CanvasBrush b = c_.Brush();
    c_.SetBrush({BrushKind::Solid, pen.rgb});
    pen.rgb = PlotColorRGB(it_.ColorNo);
    c_.SetPen(pen);
    const CanvasPoint m = At(mid, yy);
    c_.Ellipse({m.x - r, m.y - r, m.x + r, m.y + r});
    c_.SetBrush(b);
  }
  c_.SetPen(saved);
}

void MarkupWriter::Run(bool draw) {
  draw_ = draw;
  SmallRect& r = it_.theRect;
  style_ = it_.StyleNo;
  curIndex_ = it_.FontNo, curSize_ = it_.SizeNo, curColor_ = it_.ColorNo;
  ItemFont();
  const std::string t = WholeCharacters(it_.theText);
  // This width counts the code characters too, so for a horizontal item with markup it is an
  // estimate, which the end of a drawing pass replaces with the right edge actually reached.
  int w = c_.TextWidth(t);
  h_ = c_.TextHeight(t.empty() ? std::string("A") : t);
  int width = w, height = h_;
  // A vertical item keeps its length at scale 1 (as the window lays it out)
  // and is drawn at that length times the scale, so that it lies where the
  // window puts it; one never measured at scale 1 takes its length as it is
  // measured at the output size.
  const bool atScreenScale = std::fabs(ctx_.PlotScale - 1) < 1e-9;
  if (it_.Orientation == kVertical) {
    w = c_.TextWidth(StripMarkup(t));
    if (!atScreenScale && it_.HoldWidth > 0) w = PixelRound(it_.HoldWidth * ctx_.PlotScale);
    height = w;
    width = h_;
  } else if (it_.Orientation != kHorizontal) {
    it_.HoldWidth = static_cast<int16_t>(std::clamp(w, -32000, 32000));
    const double a = it_.Angle * 3.14159265359 / 180;
    // With w = 50, a line height of 16 and 45 degrees this is 0.707 * 66 * 1.01, about 47. A
    // positive angle climbs, so the height turns into 2 - 47 = -45 and Bottom ends up above Top, a
    // case FrameText handles.
    height = PixelRound(std::fabs(std::sin(a)) * (w + opt_.StdLineHeight) * 1.01);
    if (it_.Angle > 0) height = 2 - height;
    width = std::max(PixelRound(std::cos(a) * (w + opt_.StdLineHeight) * 1.01), opt_.StdAvgCharWidth);
  }
  // A text stays inside the window's left edge; a picture grows to hold its
  // texts wherever they lie.
  if (r.Left < 0 && !ctx_.Exporting) {
    r.Right = static_cast<int16_t>(r.Right - r.Left);
    r.Left = 0;
  }
  // Moves the item down without changing its height. An unmeasured bottom grows here, say from 999
  // to 1013, and the test below for more than 998 still catches it.
  if (r.Top < opt_.TabStripHeight) {
    r.Bottom = static_cast<int16_t>(r.Bottom + opt_.TabStripHeight - r.Top);
    r.Top = static_cast<int16_t>(opt_.TabStripHeight);
  }
  size_t newLines = 0;
  for (size_t i = 0; i + 1 < t.size(); ++i)
    if (t[i] == '\\' && (t[i + 1] == 'm' || t[i + 1] == 'M')) ++newLines;
  r.Right = static_cast<int16_t>(std::clamp(r.Left + width + 1, -32000, 32000));
  // Right is worked out anew on each pass, but a measured bottom is kept; a caller that wants a
  // new height sets it to 999 first. Further rows add h_ each, downwards or, for a vertical item,
  // to the right.
  if (r.Bottom > 998) {
    if (it_.Orientation == kVertical) {
      r.Bottom = static_cast<int16_t>(std::clamp(r.Top + height + 1, -32000, 32000));
      r.Right = static_cast<int16_t>(r.Right + h_ * static_cast<int>(newLines));
    } else {
      r.Bottom = static_cast<int16_t>(std::clamp(r.Top + height + 1 + h_ * static_cast<int>(newLines), -32000, 32000));
    }
  }
  // The length is taken once the rectangle is measured: a fresh item's
  // unmeasured bottom (999) is no length.
  if (it_.Orientation == kVertical && atScreenScale && r.Left != 999)
    it_.HoldWidth = static_cast<int16_t>(std::clamp(r.Bottom - r.Top, 0, 32000));
  const bool markup = opt_.ShowSubscripts && t.find_first_of("_\\") != std::string::npos;
  if (!markup) {
    if (!draw_) return;
    DrawContext ctx = ctx_;
    SetTextJustify(ctx, 1, 1);
    const std::string text = markup ? StripMarkup(t) : t;
    if (it_.Orientation == kHorizontal)
      OutTextxyP(ctx, c_, r.Left, r.Top, text, it_.Opaque);
    else if (it_.Orientation == kVertical)
      OutTextxyP(ctx, c_, r.Left, r.Bottom, text, it_.Opaque);
    else
      OutTextxyP(ctx, c_, r.Left + (it_.Angle < 0 ? h_ : 0), r.Top, text, it_.Opaque);
    return;
  }
  if (!draw_) return;
  // Vertical items are written upwards from their lower-left corner,
  // inclined ones from the corner the angle turns them about.
  if (it_.Orientation == kVertical) {
    angle_ = 90, ox_ = r.Left, oy_ = r.Bottom;
  } else if (it_.Orientation != kHorizontal) {
    angle_ = it_.Angle, ox_ = r.Left + (it_.Angle < 0 ? h_ : 0), oy_ = r.Top;
  }
  x_ = r.Left, y_ = r.Top, baseY_ = y_, right_ = x_;
  const size_t n = t.size();
  for (size_t i = 0; i < n; ++i) {
    const char ch = t[i];
    if (ch == '_') {
      if (!subU_) {
        if (sup_ || subD_) EndScripts();
        BeginScript(true);
        subU_ = true;
        subStart_ = i + 1;
      } else {
        Put(std::string(1, opt_.ListSeparator));
      }
      continue;
    }
    if (subU_ && (ch == ' ' || ch == '=')) {
      EndScripts();
      Put(std::string(1, ch));
      continue;
    }
    if (subU_ && ch == ')') {
      // In "f_(a+b)" an opening bracket has come since the subscript began, so the closing one
      // belongs to it. In "T_a)" none has, so the subscript ends and the bracket is written on the
      // baseline.
      if (t.substr(subStart_, i - subStart_).find('(') == std::string::npos) EndScripts();
      Put(")");
      continue;
    }
    if (ch != '\\') {
      const size_t len = CharacterLength(t, i);
      Put(t.substr(i, len));
      i += len - 1;
      continue;
    }
    const char nx = i + 1 < n ? t[i + 1] : '\0';
    auto digit = [&](size_t k) { return k < n && t[k] >= '0' && t[k] <= '9'; };
    switch (nx) {
      case 'u':
      case 'd':
        if (subU_) EndScripts();
        if (italic_) x_ += 2;
        BeginScript(nx == 'd');
        (nx == 'd' ? subD_ : sup_) = true;
        ++i;
        continue;
      case 'n':
        EndScripts();
        ItemFont();
        ++i;
        continue;
      case 'm':
      case 'M':
        ++lines_;
        x_ = r.Left;
        // baseY_ moves before the scripts are ended, or EndScripts would put y_ back on the old
        // row.
        y_ = baseY_ = r.Top + lines_ * h_;
        if (ScriptActive()) EndScripts(), y_ = baseY_;
        ++i;
        continue;
      case 'b':
      case 'B':
        if (!ScriptActive()) {
          Toggle(1, bold_);
          ++i;
          continue;
        }
        break;
      case 'i':
      case 'I':
        Toggle(2, italic_);
        ++i;
        continue;
      case '-':
        Toggle(4, underline_);
        ++i;
        continue;
      case 's':
        c_.SetFont(MakeFont(8, it_.SizeNo, it_.ColorNo, style_));
        ++i;
        continue;
      case '\x01':
        mark_ = x_;
        ++i;
        continue;
      case 'f': {
        // The digits are checked before anything is taken: \fc3x has no 0 or 1 after the c, so it
        // falls to the unknown case and "fc3x" is shown. i moves past the code less the 1 that the
        // loop adds. In \fs24A\nB\fc02C the C is 24 points again as well as red.
        const char k = i + 2 < n ? t[i + 2] : '\0';
        if (k == 'n' && i + 3 < n && t[i + 3] >= '0' && t[i + 3] <= '7') {
          curIndex_ = t[i + 3] - '0';
          c_.SetFont(MakeFont(curIndex_, curSize_, curColor_, style_));
          i += 3;
          continue;
        }
        if (k == 's' && digit(i + 3) && digit(i + 4)) {
          curSize_ = (t[i + 3] - '0') * 10 + (t[i + 4] - '0');
          c_.SetFont(MakeFont(curIndex_, curSize_, curColor_, style_));
          i += 4;
          continue;
        }
        if (k == 'c' && i + 3 < n && (t[i + 3] == '0' || t[i + 3] == '1') && digit(i + 4)) {
          curColor_ = (t[i + 3] - '0') * 10 + (t[i + 4] - '0');
          c_.SetFont(MakeFont(curIndex_, curSize_, curColor_, style_));
          i += 4;
          continue;
        }
        break;
      }
      case '_':
      case '^':
      case '.':
        Accent(nx);
        ++i;
        continue;
      default: break;
    }
    // An unknown code: ends a sub- or superscript, else restores the item's
    // font; the next character is read as text.
    if (ScriptActive())
      EndScripts();
    else
      ItemFont();
  }
  if (angle_ == 0) r.Right = static_cast<int16_t>(std::clamp(right_, -32000, 32000));
}

}  // namespace

void DrawPlotTextItem(const DrawContext& ctx, PlotCanvas& c, PlotText& item, const PlotTab* tab,
                      const TextItemOptions& opt, bool draw) {
  const double s = (ctx.Printing || ctx.DoingBitmap || ctx.Exporting) ? RoundSingleEven(ctx.PlotScale) : 1.0;
  UpdateVariableText(item);
  SmallRect& r = item.theRect;
  if (!draw) {
    MarkupWriter(ctx, c, item, opt).Run(false);
    return;
  }
  auto fillBackground = [&](int left) {
    if (item.Orientation != kHorizontal && item.Orientation != kVertical) return;
    c.FillRect({left - 2, r.Top - 1, r.Right + 2, r.Bottom + 1}, 0xFFFFFF);
  };
  // The background needs the edges before the text goes over it, so an opaque item is measured on
  // each draw.
  if (item.Opaque || r.Bottom == 999 || r.Right == 999) MarkupWriter(ctx, c, item, opt).Run(false);
  if (item.Opaque) fillBackground(r.Left);
  MarkupWriter(ctx, c, item, opt).Run(true);

  const int L = PixelRound(45 * s);
  bool legend = false;
  if (item.Orientation == kHorizontal && item.LegendPlotNo >= 1 && tab) {
    const auto it = std::find_if(tab->Curves.begin(), tab->Curves.end(),
                                 [&](const PlotCurve& pc) { return pc.PlotNo == item.LegendPlotNo; });
    if (it != tab->Curves.end()) {
      legend = true;
      int symbol = it->SymbolNo, line = it->LineNo;
      if (it->PlotType == static_cast<uint8_t>(PlotKind::Plot3D) && it->YScale == 2) {
        if (symbol == 1) symbol = 8;
        if (symbol == 2) symbol = 9;
        if (line == 2) line = 3;
      }
      SetPlotPen(ctx, c, line, it->ColorNo);
      const int yc = (r.Top + r.Bottom) / 2 - 1;
      // The wider fill, 45 pixels more to the left at scale 1, also covers the text just drawn, so
      // the text is drawn again.
      if (item.Opaque) {
        fillBackground(r.Left - L);
        MarkupWriter(ctx, c, item, opt).Run(true);
      }
      if (line == 1 || line == 3) {
        c.Line({r.Left - L, yc}, {r.Left - PixelRound(2 * s), yc});
      } else if (line == 2 || (line >= 4 && line <= 8)) {
        DashState st;
        DrawDottedLine(ctx, c, {r.Left - L, yc}, {r.Left - PixelRound(2 * s), yc}, st);
      }
      if (WrapSymbolNumber(symbol) >= 16 && WrapSymbolNumber(symbol) <= 21) {
        const CanvasRect bar{r.Left - L, r.Top + PixelRound(2 * s), r.Left - PixelRound(3 * s),
                             r.Bottom - PixelRound(4 * s)};
        DrawPlotSymbol(ctx, c, r.Left - L / 2, yc, symbol, it->ColorNo, it->SymbolSize, -1, bar, yc);
      } else {
        DrawPlotSymbol(ctx, c, r.Left - L / 2, yc, symbol, it->ColorNo, it->SymbolSize, -1,
                       {r.Left - L, r.Top, r.Left, r.Bottom}, yc);
      }
    }
  }
  if (item.Box) {
    const int ps = PixelRound(ctx.PlotScale);
    // With a sample the box starts at its left end: at scale 1 and Left = 100 that is 100 - 45 - 3
    // = 52.
    const int left = (legend ? r.Left - L : r.Left) - 3 * ps, right = r.Right + 3 * ps;
    const int top = r.Top - 2 * ps, bottom = r.Bottom + 2 * ps;
    CanvasPen pen;
    pen.width = std::max(1, PixelRound(ctx.PlotScale / 2));
    c.SetPen(pen);
    c.Polyline({{left, top}, {right, top}, {right, bottom - ps}, {left, bottom - ps}, {left, top}});
    c.SetBrush({BrushKind::Solid, 0xFFFFFF});
  }
}

void FrameText(PlotCanvas& c, const SmallRect& rect) {
  const CanvasPen savedPen = c.Pen();
  const CanvasBrush savedBrush = c.Brush();
  c.SetPen({PenKind::Dot, 1, 0xFF0000});
  c.SetBrush({BrushKind::Clear, 0xFFFFFF});
  int left = std::min(rect.Left, rect.Right), right = std::max(rect.Left, rect.Right);
  int top = rect.Top, bottom = rect.Bottom;
  // An item inclined by a positive angle can have Bottom above Top; its edges are swapped and the
  // frame is moved down by 6.
  if (bottom < top) {
    std::swap(top, bottom);
    top += 6, bottom += 6;
  }
  if (right - left < 4) left -= 3, right += 3;
  if (bottom - top <= 4) top -= 3, bottom += 3;
  c.Line({left, top}, {right, top});
  c.Line({right, top}, {right, bottom});
  c.Line({right, bottom}, {left, bottom});
  c.Line({left, bottom}, {left, top});
  c.SetPen(savedPen);
  c.SetBrush(savedBrush);
}

void DrawPlotTexts(const DrawContext& ctx, PlotCanvas& c, PlotTab& tab, const TextItemOptions& opt,
                   CanvasRect* extent) {
  for (PlotText& item : tab.Texts) {
    // An item held back by a negative MarkIt can still get a frame and widen the extent, both from
    // the rectangle it already has.
    if (item.MarkIt >= 0) DrawPlotTextItem(ctx, c, item, &tab, opt, true);
    // The selection frame, never on paper or in a picture.
    if (item.Selected && !opt.Printing && !ctx.Printing && !ctx.Exporting) FrameText(c, item.theRect);
    // Read after the draw, which may have just measured the rectangle. The extent is widened and
    // never reset, so the caller has to start it with real bounds.
    if (extent && !ctx.Printing && !ctx.DoingBitmap) {
      extent->left = std::min<int>(extent->left, item.theRect.Left);
      extent->top = std::min<int>(extent->top, item.theRect.Top);
      extent->right = std::max<int>(extent->right, item.theRect.Right);
      extent->bottom = std::max<int>(extent->bottom, item.theRect.Bottom);
    }
  }
}

}  // namespace zor
