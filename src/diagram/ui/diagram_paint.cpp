/*
 * Paints one Diagram window through a QPainter, for the screen, paper or a picture alike, and
 * answers the extent of what it drew in Diagram pixels. PaintDiagram goes from back to front:
 * background, objects, text items, controls, hot areas, then the grid, so a changed order changes
 * what covers what. Scaling is left to the painter's transform, which the caller sets beforehand.
 * Pictures and rich text come back to this code through callbacks in the draw context. Controls
 * are drawn by the widget style, or with plain painter calls when the program has none.
 */
#include "diagram/ui/diagram_paint.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPolygonF>
#include <QImage>
#include <QSlider>
#include <QStyle>
#include <QStyleOption>
#include <QTextDocument>
#include <algorithm>
#include <climits>
#include <cmath>

#include "core/model.h"
#include "core/options.h"
#include "diagram/controls.h"
#include "diagram/draw/diagram_draw.h"
#include "diagram/draw/diagram_text.h"
#include "diagram/rich_items.h"
#include "documents/rich_text.h"
#include "equations/solution_state.h"
#include "diagram/ui/diagram_buttons.h"
#include "diagram/ui/diagram_colors.h"
#include "documents/ui/rich_text_qt.h"
#include "plots/ui/qpainter_plot_canvas.h"

namespace zor {

// core/drawing.h (the grid's colour table) clashes with the Diagram model's
// own record types, so its one function used here is declared alone.
uint32_t ColorRGBByIndex(int index);

namespace {

// Widens e to cover r, whose corners may come in either order: left 120 and right 20 count as 20
// to 120. It relies on e starting inverted, so that the first rectangle replaces the start values.
void Grow(CanvasRect& e, const CanvasRect& r) {
  e.left = std::min({e.left, r.left, r.right});
  e.top = std::min({e.top, r.top, r.bottom});
  e.right = std::max({e.right, r.left, r.right});
  e.bottom = std::max({e.bottom, r.top, r.bottom});
}

// A QRect built from two points includes its last pixel, hence the minus 1: left 20 and right 120
// give a width of 100. Swapped edges are put in order first.
QRect ToQRect(const CanvasRect& r) {
  return QRect(QPoint(std::min(r.left, r.right), std::min(r.top, r.bottom)),
               QPoint(std::max(r.left, r.right) - 1, std::max(r.top, r.bottom) - 1));
}

// A picture object: mirrored through an image, turned about its centre,
// opaque pictures on white, transparent ones over what lies below.
void DrawPictureObject(QPainter& p, const DiagramObject& obj, const DiagramPictureDraw& d) {
  const QRect r = ToQRect(d.rect);
  if (r.width() <= 0 || r.height() <= 0) return;
  const bool flipped = d.flipHoriz || d.flipVert;
  // An upright picture needs no intermediate image and goes straight to the painter.
  if (!flipped && d.angle == 0) {
    if (!d.transparent) p.fillRect(r, Qt::white);
    QPainterPlotCanvas canvas(p, true);
    canvas.Picture(d.rect, obj.Rec.Picture);
    return;
  }
  // Drawn at the device's resolution so that a picture scaled for a file or
  // a printer stays sharp.
  const QTransform t = p.worldTransform();
  // The larger of the two scale factors, never below 1: under a scale of 3 a 100 by 50 picture is
  // rendered at 300 by 150 and drawn back into 100 by 50 Diagram pixels, which the transform
  // enlarges again.
  const double k = std::max(1.0, std::max(std::abs(t.m11()), std::abs(t.m22())));
  QImage img(QSize(static_cast<int>(r.width() * k), static_cast<int>(r.height() * k)),
             QImage::Format_ARGB32_Premultiplied);
  // An image too large to allocate, or with a side cut down to 0, is null; the object is then left
  // out.
  if (img.isNull()) return;
  img.fill(d.transparent ? Qt::transparent : Qt::white);
  {
    // The inner block ends this painter before img is mirrored or drawn; an image should not be
    // used while a painter is still active on it.
    QPainter ip(&img);
    QPainterPlotCanvas canvas(ip, true);
    canvas.Picture({0, 0, img.width(), img.height()}, obj.Rec.Picture);
  }
  // Mirroring comes before the turn, so the flip is along the picture's own axes and not those of
  // the page.
  if (flipped) img = img.mirrored(d.flipHoriz, d.flipVert);
  p.save();
  p.setRenderHint(QPainter::SmoothPixmapTransform, true);
  p.translate(r.center().x() + 0.5, r.center().y() + 0.5);
  // QPainter turns clockwise for positive angles; the minus sign makes a positive angle turn the
  // picture counter-clockwise.
  if (d.angle != 0) p.rotate(-d.angle);
  p.drawImage(QRectF(-r.width() / 2.0, -r.height() / 2.0, r.width(), r.height()), img);
  p.restore();
}

// A rich-text block inside its rectangle, at the painter's scale: the
// painter already maps Diagram pixels to the device, so the text is laid out
// and drawn at screen size and scaled by that transform alone.
void DrawRichTextObject(QPainter& p, const DiagramObject& obj, const CanvasRect& rect, bool editMode, bool frame,
                        bool printing) {
  const QRect r = ToQRect(rect);
  if (r.width() <= 0 || r.height() <= 0) return;
  const std::vector<RichParagraph> shown = ShownRichText(obj, editMode, MainBlockMarkerLookup(printing));
  // Empty text skips only the document; the frame below is still drawn, so an empty block stays
  // visible while editing.
  if (!shown.empty()) {
    QTextDocument doc;
    RichTextToDocument(shown, doc);
    p.save();
    PaintRichText(p, doc, r, 1.0);
    p.restore();
  }
  if (frame) {
    p.save();
    // Width 0 is a cosmetic pen: one device pixel wide at any scale.
    p.setPen(QPen(QColor(192, 192, 192), 0));
    p.setBrush(Qt::NoBrush);
    p.drawRect(r);
    p.restore();
  }
}

QColor ControlColor(uint32_t c) { return DiagramQColor(c, QGuiApplication::palette()); }

// A control's font in pixels, so that it follows the painter's scale on any
// device: the window's font at the control's size and style.
QFont ControlPaintFont(const DiagramControlRec& c) {
  QFont f = QGuiApplication::font();
  // Three sources in turn: the control's own size, the application font's, then 9. A font set in
  // pixels reports a point size of -1, which is why the middle one is tested too.
  const double points = c.FontSize > 0 ? c.FontSize : (f.pointSizeF() > 0 ? f.pointSizeF() : 9);
  // Points become pixels at 96 per inch: 9 points give 12 pixels, 10 give 13 after rounding. At
  // least 1 is kept because Qt refuses a pixel size of 0.
  f.setPixelSize(std::max(1, static_cast<int>(std::lround(points * 96.0 / 72.0))));
  // FontStyle is a set of bits: 1 bold, 2 italic, 4 underline, 8 strike-out, so 5 means bold and
  // underlined.
  f.setBold((c.FontStyle & 1) != 0);
  f.setItalic((c.FontStyle & 2) != 0);
  f.setUnderline((c.FontStyle & 4) != 0);
  f.setStrikeOut((c.FontStyle & 8) != 0);
  return f;
}

// ---- Controls without a widget style ----
//
// The console program paints with a plain Qt GUI, which has no widget style:
// there the controls are drawn with the painter alone, in the same places and
// sizes as the style gives them.

constexpr int kPlainIndicator = 13;  // the side of a check box or radio button
constexpr int kPlainSpacing = 4;     // between the indicator and the caption

void PlainIndicator(QPainter& p, const QRect& box, bool round, bool on, const QColor& ink) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setPen(QPen(QColor(96, 96, 96), 1));
  p.setBrush(Qt::white);
  // Half a pixel inwards on each side, so that the one-pixel outline, centred on its path, falls
  // on whole pixels inside the box: a side of 13 becomes 12.
  const QRectF r = QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5);
  if (round) {
    p.drawEllipse(r);
    if (on) {
      p.setPen(Qt::NoPen);
      p.setBrush(ink);
      p.drawEllipse(r.adjusted(3.5, 3.5, -3.5, -3.5));
    }
  } else {
    p.drawRect(r);
    if (on) {
      p.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      // The three corners of the tick. For a 13-pixel box at the origin they are about (3, 6.5),
      // (5.5, 10) and (10, 3).
      const QPointF a(r.left() + 2.5, r.center().y()), b(r.left() + r.width() * 0.42, r.bottom() - 2.5),
          c(r.right() - 2.5, r.top() + 2.5);
      p.drawPolyline(QPolygonF({a, b, c}));
    }
  }
  p.restore();
}

// A check box or radio button with its caption in r; answers its size.
QSize PlainButton(QPainter& p, const QRect& r, bool round, bool on, const QString& text, const QFont& font,
                  const QColor& ink) {
  const QFontMetrics fm(font);
  const QSize size(kPlainIndicator + kPlainSpacing + fm.horizontalAdvance(text), std::max(kPlainIndicator, fm.height()));
  // Check boxes pass an empty rectangle and get their natural height; radio buttons pass their
  // cell, and the indicator and caption are centred in its height. In a cell 21 high the indicator
  // starts 4 below the top.
  const int h = r.height() > 0 ? r.height() : size.height();
  PlainIndicator(p, QRect(r.left(), r.top() + (h - kPlainIndicator) / 2, kPlainIndicator, kPlainIndicator), round, on,
                 ink);
  p.save();
  p.setFont(font);
  p.setPen(ink);
  // The text rectangle takes its width from the caption and not from r, so a long caption runs
  // past a narrow cell instead of being cut.
  p.drawText(QRect(r.left() + kPlainIndicator + kPlainSpacing, r.top(), size.width(), h),
             Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
  p.restore();
  return size;
}

// A group frame with its caption on the top edge, filled with the group's
// colour; answers the rectangle inside the frame.
QRect PlainGroupBox(QPainter& p, const QRect& r, const QString& caption, const QFont& font, const QColor& fill,
                    const QColor& ink) {
  const QFontMetrics fm(font);
  p.save();
  p.fillRect(r, fill);
  // The frame's top edge runs through the middle of the caption: a font 16 high puts it 8 below
  // r's top. Without a caption it lies on r's top.
  const int top = r.top() + (caption.isEmpty() ? 0 : fm.height() / 2);
  p.setPen(QPen(QColor(160, 160, 160), 1));
  p.setBrush(Qt::NoBrush);
  // QPainter's drawRect paints one pixel beyond the rectangle's width and height, so the corner is
  // pulled in by one to stay within r.
  p.drawRect(QRect(QPoint(r.left(), top), r.bottomRight() - QPoint(1, 1)));
  if (!caption.isEmpty()) {
    const QRect label(r.left() + 8, r.top(), fm.horizontalAdvance(caption) + 4, fm.height());
    // Painted over the frame's line, so that the line breaks where the caption stands.
    p.fillRect(label, fill);
    p.setFont(font);
    p.setPen(ink);
    p.drawText(label, Qt::AlignCenter | Qt::TextSingleLine, caption);
  }
  p.restore();
  // The inside starts below the whole caption: with a font 16 high, 8 + 8 + 1 = 17 below r's top,
  // and without a caption 1 below.
  return QRect(QPoint(r.left() + 1, top + (caption.isEmpty() ? 1 : fm.height() / 2 + 1)),
               r.bottomRight() - QPoint(1, 1));
}

void PlainSlider(QPainter& p, const QRect& r, int position, bool enabled) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  // The groove is 5 short at each end, half the handle's width of 10, so the handle stays inside r
  // at both ends of its travel.
  const QRectF groove(r.left() + 5, r.center().y() - 2, std::max(0, r.width() - 10), 4);
  p.setPen(QPen(QColor(150, 150, 150), 1));
  p.setBrush(QColor(220, 220, 220));
  p.drawRoundedRect(groove, 2, 2);
  // The cast avoids integer division, and the clamp below keeps a position outside the limits on
  // the groove. In a slider 100 wide the groove is 90, so a fraction of 0.5 puts the handle's
  // centre 50 from the left.
  const double f = static_cast<double>(position - kSliderMin) / (kSliderMax - kSliderMin);
  const double x = groove.left() + std::clamp(f, 0.0, 1.0) * groove.width();
  p.setPen(QPen(QColor(96, 96, 96), 1));
  p.setBrush(enabled ? QColor(240, 240, 240) : QColor(215, 215, 215));
  p.drawRoundedRect(QRectF(x - 5, r.top() + 2, 10, std::max(4, r.height() - 4)), 2, 2);
  p.restore();
}

// Check boxes, radio groups and the sliders of inputs, drawn by the style
// as their widgets show them on the screen, at the places the widgets take;
// without a style they are drawn plainly (see above).
void PaintDiagramControls(QPainter& p, DiagramModel& m, int windowNo, bool editMode, CanvasRect& extent) {
  // Only a QApplication has a widget style. The cast tells it from a plain QGuiApplication, and a
  // null style selects the painter-only drawing in each of the three loops below.
  QStyle* style = qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr ? QApplication::style() : nullptr;
  const QPalette palette = QGuiApplication::palette();
  for (const DiagramCheckBoxRec& c : m.CheckButtonList) {
    // Edit mode shows hidden controls too, so they can be worked on. Outside it they are skipped
    // before Grow and do not enlarge the extent.
    if (c.WindowNo != windowNo || (!editMode && DiagramControlHidden(c))) continue;
    const QFont font = ControlPaintFont(c);
    const QString text = QString::fromStdString(c.Caption);
    QSize size;
    if (style == nullptr) {
      size = PlainButton(p, QRect(c.HoldLeft, c.HoldTop, 0, 0), false, c.Checked, text, font, ControlColor(c.FontColor));
    } else {
      QStyleOptionButton opt;
      opt.text = text;
      opt.fontMetrics = QFontMetrics(font);
      opt.state = QStyle::State_Enabled | (c.Checked ? QStyle::State_On : QStyle::State_Off);
      opt.palette = palette;
      opt.palette.setColor(QPalette::WindowText, ControlColor(c.FontColor));
      // Measured with mnemonics, so an "&" that marks a shortcut letter takes no width;
      // sizeFromContents then adds the room for the indicator.
      const QSize textSize = opt.fontMetrics.size(Qt::TextShowMnemonic, opt.text);
      size = style->sizeFromContents(QStyle::CT_CheckBox, &opt, textSize);
      opt.rect = QRect(QPoint(c.HoldLeft, c.HoldTop), size);
      p.save();
      p.setFont(font);
      style->drawControl(QStyle::CE_CheckBox, &opt, &p);
      p.restore();
    }
    // The extent uses the size just measured from the caption and font, not the record's Width and
    // Height.
    Grow(extent, {c.HoldLeft, c.HoldTop, c.HoldLeft + size.width(), c.HoldTop + size.height()});
  }
  for (const DiagramRadioGroupRec& g : m.RadioGroupList) {
    if (g.WindowNo != windowNo || (!editMode && DiagramControlHidden(g))) continue;
    const QFont font = ControlPaintFont(g);
    const QRect r(g.HoldLeft, g.HoldTop, g.Width > 0 ? g.Width : 150, g.Height > 0 ? g.Height : 80);
    const int n = std::min<int>(static_cast<int>(g.Items.size()), kMaxRadioButtons);
    const int cols = std::max<int>(1, g.Columns);
    // Rounded up, so that the last column may be short: 5 items in 2 columns need 3 rows. At least
    // 1 row keeps the division by rows below valid for a group without items.
    const int rows = std::max(1, (n + cols - 1) / cols);
    p.save();
    p.setFont(font);
    if (style == nullptr) {
      const QRect inside = PlainGroupBox(p, r, QString::fromStdString(g.Caption), font, ControlColor(g.Color),
                                         ControlColor(g.FontColor))
                               .adjusted(8, 4, -8, -4);
      // Cells are filled down each column first: with 3 rows, item 4 (counted from 0) stands in
      // column 4 / 3 = 1, row 4 % 3 = 1.
      const int cw = inside.width() / cols, ch = inside.height() / rows;
      for (int b = 0; b < n; ++b)
        PlainButton(p, QRect(inside.left() + (b / rows) * cw, inside.top() + (b % rows) * ch, cw, ch), true,
                    b == g.ItemIndex, QString::fromStdString(g.Items[static_cast<size_t>(b)]), font,
                    ControlColor(g.FontColor));
    } else {
      // The group's colour goes down first; the frame, caption and buttons are then drawn over it.
      p.fillRect(r, ControlColor(g.Color));
      // The style lays a group out from its own origin.
      p.translate(r.topLeft());
      QStyleOptionGroupBox box;
      box.rect = QRect(QPoint(0, 0), r.size());
      box.text = QString::fromStdString(g.Caption);
      box.fontMetrics = QFontMetrics(font);
      box.palette = palette;
      box.palette.setColor(QPalette::WindowText, ControlColor(g.FontColor));
      box.textColor = ControlColor(g.FontColor);
      box.textAlignment = Qt::AlignLeft;
      box.lineWidth = 1;
      box.state = QStyle::State_Enabled;
      // The label part is requested only when there is a caption.
      box.subControls = QStyle::SC_GroupBoxFrame | (box.text.isEmpty() ? QStyle::SC_None : QStyle::SC_GroupBoxLabel);
      style->drawComplexControl(QStyle::CC_GroupBox, &box, &p);
      // The buttons fill the group's inside in columns, top to bottom first.
      const QRect inside =
          style->subControlRect(QStyle::CC_GroupBox, &box, QStyle::SC_GroupBoxContents).adjusted(9, 4, -9, -4);
      for (int b = 0; b < n; ++b) {
        QStyleOptionButton opt;
        opt.text = QString::fromStdString(g.Items[static_cast<size_t>(b)]);
        opt.fontMetrics = box.fontMetrics;
        opt.palette = box.palette;
        opt.state = QStyle::State_Enabled | (b == g.ItemIndex ? QStyle::State_On : QStyle::State_Off);
        // The same column-first cells as in the plain drawing, but measured from the inside that
        // the style reports. The painter is moved to the group's corner here, so these are local
        // coordinates.
        const int cw = inside.width() / cols, ch = inside.height() / rows;
        opt.rect = QRect(inside.left() + (b / rows) * cw, inside.top() + (b % rows) * ch, cw, ch);
        style->drawControl(QStyle::CE_RadioButton, &opt, &p);
      }
    }
    p.restore();
    // r was never moved with the painter, so it still holds Diagram coordinates, as Grow needs.
    Grow(extent, {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()});
  }
  const QFontMetrics fm(QGuiApplication::font());
  for (size_t k = 0; k < m.TextList.size(); ++k) {
    const DiagramTextRec& t = m.TextList[k];
    // A slider belongs to an input item that has slider data and no drop-down list; other text
    // items are passed over.
    if (t.WindowNo != windowNo || !t.Slider || t.DropDown ||
        t.TextType != static_cast<uint8_t>(DiagTextType::inputvar) || (!editMode && TextItemHidden(m, t)))
      continue;
    // The slider lies one line of the application font plus 2 pixels below the item's top, 22
    // high, and 100 wide when no width is set.
    const QRect r(t.theRect.Left, t.theRect.Top + fm.height() + 2, t.Slider->Width > 0 ? t.Slider->Width : 100, 22);
    int position = 0;
    double lower = 0, upper = 0;
    const int item = static_cast<int>(k);
    // Variable numbers run from 1 to NVars, so the range is checked before Var is called. Without
    // usable limits or a valid variable the position stays 0.
    if (SliderLimits(m, item, lower, upper) && t.VarNo >= 1 && t.VarNo <= MainBlock().NVars())
      position = SliderPosition(MainBlock().Var(t.VarNo).Value, lower, upper);
    if (style == nullptr) {
      PlainSlider(p, r, position, !editMode);
    } else {
      QStyleOptionSlider opt;
      opt.rect = r;
      opt.orientation = Qt::Horizontal;
      opt.minimum = kSliderMin;
      opt.maximum = kSliderMax;
      opt.tickPosition = QSlider::NoTicks;
      opt.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
      opt.palette = palette;
      // In edit mode the slider is drawn disabled, matching the plain version.
      opt.state = QStyle::State_Horizontal | (editMode ? QStyle::State_None : QStyle::State_Enabled);
      opt.sliderPosition = opt.sliderValue = position;
      style->drawComplexControl(QStyle::CC_Slider, &opt, &p);
    }
    Grow(extent, {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()});
  }
}

// A child window's own settings; the main window's for number 0 and for a number that no child
// has. The test for 0 keeps a child record numbered 0 from standing in for the main window.
const DiagramSettings& SettingsOf(const DiagramModel& m, int windowNo) {
  for (const HotAreaWindow& w : m.HotAreaWindows)
    if (w.DiagramWindowNo == windowNo && windowNo != 0) return w.Settings;
  return m.Settings;
}

}  // namespace

// The result points into the model, so it holds only until the background or the list of child
// windows changes. The offset is filled in for a window that exists even without a picture, and is
// left untouched for an unknown number.
DiagramPicture* DiagramBackground(DiagramModel& m, int windowNo, DiagramPoint* offset) {
  if (windowNo == 0) {
    if (offset) *offset = m.DiagramOffset;
    return m.Background ? &*m.Background : nullptr;
  }
  for (HotAreaWindow& w : m.HotAreaWindows) {
    if (w.DiagramWindowNo != windowNo) continue;
    if (offset) *offset = w.DiagramOffset;
    return w.Background ? &*w.Background : nullptr;
  }
  return nullptr;
}

CanvasRect PaintDiagram(QPainter& p, DiagramModel& m, int windowNo, const DiagramPaintOptions& o) {
  // Inverted on purpose: the first Grow replaces all four values, and a caller recognises an empty
  // drawing by left > right, as MeasureDiagram does.
  CanvasRect extent{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
  QPainterPlotCanvas canvas(p, o.raster);

  // The background picture.
  DiagramPoint offset;
  if (DiagramPicture* bg = DiagramBackground(m, windowNo, &offset)) {
    const PixelSize size = PrepareBackground(*bg, o.client.width(), o.client.height(), 1, o.printing);
    // A picture without any size is neither drawn nor counted in the extent.
    if (size.width > 0 || size.height > 0) {
      const CanvasRect r{offset.X, offset.Y, offset.X + size.width, offset.Y + size.height};
      canvas.Picture(r, bg->Bits);
      Grow(extent, r);
    }
  }

  DiagramDrawContext ctx;
  ctx.editMode = o.editMode;
  ctx.printing = o.printing;
  ctx.printColor = o.printColor;
  ctx.toClip = o.toClip;
  // The painter's transform already carries the caller's scale, so the drawing code works in
  // Diagram pixels with a factor of 1.
  ctx.outputScale = 1;
  // Both callbacks hold p, and the second also o, by reference. The context and its copy in tctx
  // must therefore not be kept after this call returns.
  ctx.picture = [&p](const DiagramObject& obj, const DiagramPictureDraw& d) { DrawPictureObject(p, obj, d); };
  ctx.richText = [&p, &o](const DiagramObject& obj, const CanvasRect& r) {
    // The grey frame is an editing aid: it is asked for only in edit mode on the screen, not on
    // paper or in a picture.
    DrawRichTextObject(p, obj, r, o.editMode, o.editMode && !o.printing && !o.toClip, o.printing);
  };
  const DiagramValueFn values = MainBlockValues();
  DrawDiagramObjects(canvas, m, windowNo, ctx, values, false, &extent);

  DiagramTextContext tctx;
  tctx.draw = ctx;
  tctx.formattedNames = FormatInfo().ShowSubscripts;
  // The caller can rule out current values; otherwise they count as current when a solution is
  // available or a frame of an animated run is being shown.
  tctx.solutionCurrent = o.solutionCurrent && (SolutionAvailable() || AnimatedRunFrame());
  // Exactly one side provides the controls: either they are painted below, or the text items are
  // told that live ones are in place.
  tctx.liveControls = !o.controls;
  DrawDiagramTextItems(canvas, m, windowNo, tctx, MainBlockVars(), values, &extent);

  if (o.controls) {
    for (const DiagramButtonRec& b : m.ButtonList) {
      // Buttons left out here do not add to the extent either, so the same Diagram can measure
      // differently in the two modes.
      if (b.WindowNo != windowNo || !DiagramButtonShown(m, b, o.editMode)) continue;
      PaintDiagramButton(p, b);
      Grow(extent, {b.HoldLeft, b.HoldTop, b.HoldLeft + b.Width, b.HoldTop + b.Height});
    }
    PaintDiagramControls(p, m, windowNo, o.editMode, extent);
  }

  // These dashed outlines serve editing on the screen only. They do not grow the extent, so they
  // cannot change a measured size.
  if (o.editMode && !o.printing && !o.toClip) {
    for (const HotAreaRec& h : m.HotAreaList) {
      if (h.inWindowNo != windowNo) continue;
      p.save();
      p.setPen(QPen(Qt::blue, 0, Qt::DashLine));
      p.setBrush(Qt::NoBrush);
      p.drawRect(ToQRect({h.theRect.Left, h.theRect.Top, h.theRect.Right, h.theRect.Bottom}));
      p.restore();
    }
  }
  // Unlike the outlines above, these frames do not depend on edit mode, and they count in the
  // extent.
  if (o.hotAreaFrames && !o.printing) {
    DrawDiagramHotAreas(canvas, m, windowNo);
    for (const HotAreaRec& h : m.HotAreaList)
      if (h.inWindowNo == windowNo) Grow(extent, {h.theRect.Left, h.theRect.Top, h.theRect.Right, h.theRect.Bottom});
  }

  const DiagramSettings& s = SettingsOf(m, windowNo);
  if (o.grid && o.editMode && s.DrawGrid) {
    // Maps the device's corner back to Diagram coordinates, so the grid covers the part in view: a
    // painter shifted by -130 gives x0 = 130.
    const QPointF origin = p.worldTransform().inverted().map(QPointF(0, 0));
    const int sx = s.DiagramGridSpacing.X, sy = s.DiagramGridSpacing.Y;
    const int x0 = static_cast<int>(origin.x()), y0 = static_cast<int>(origin.y());
    // The first multiple of step beyond from, which keeps the lines fixed to the Diagram and not
    // to the view: from 130 with step 20 gives 140. A line exactly at from is passed over, as 120
    // also gives 140. The test for step > 0 avoids a division by zero.
    auto first = [](int from, int step) { return step > 0 ? (from / step + 1) * step : from; };
    const uint32_t rgb = ColorRGBByIndex(s.DiagramGridColorNo);
    const int right = x0 + o.client.width(), bottom = y0 + o.client.height();
    // Two passes, each with one spacing set to 0, because each direction needs its own start: the
    // first begins at the aligned x, the second at the aligned y. The grid leaves the extent as it
    // is.
    DrawDiagramGrid(canvas, {first(x0, sx), y0, right, bottom}, sx, 0, rgb);
    DrawDiagramGrid(canvas, {x0, first(y0, sy), right, bottom}, 0, sy, rgb);
  }
  return extent;
}

}  // namespace zor
