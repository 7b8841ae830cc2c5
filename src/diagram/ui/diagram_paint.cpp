#include "diagram/ui/diagram_paint.h"

#include <QApplication>
#include <QImage>
#include <QSlider>
#include <QStyle>
#include <QStyleOption>
#include <QTextDocument>
#include <algorithm>
#include <climits>
#include <cmath>
#include <string_view>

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

void Grow(CanvasRect& e, const CanvasRect& r) {
  e.left = std::min({e.left, r.left, r.right});
  e.top = std::min({e.top, r.top, r.bottom});
  e.right = std::max({e.right, r.left, r.right});
  e.bottom = std::max({e.bottom, r.top, r.bottom});
}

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
  if (!flipped && d.angle == 0) {
    if (!d.transparent) p.fillRect(r, Qt::white);
    QPainterPlotCanvas canvas(p, true);
    canvas.Picture(d.rect, obj.Rec.Picture);
    return;
  }
  // Drawn at the device's resolution so that a picture scaled for a file or
  // a printer stays sharp.
  const QTransform t = p.worldTransform();
  const double k = std::max(1.0, std::max(std::abs(t.m11()), std::abs(t.m22())));
  QImage img(QSize(static_cast<int>(r.width() * k), static_cast<int>(r.height() * k)),
             QImage::Format_ARGB32_Premultiplied);
  if (img.isNull()) return;
  img.fill(d.transparent ? Qt::transparent : Qt::white);
  {
    QPainter ip(&img);
    QPainterPlotCanvas canvas(ip, true);
    canvas.Picture({0, 0, img.width(), img.height()}, obj.Rec.Picture);
  }
  if (flipped) img = img.mirrored(d.flipHoriz, d.flipVert);
  p.save();
  p.setRenderHint(QPainter::SmoothPixmapTransform, true);
  p.translate(r.center().x() + 0.5, r.center().y() + 0.5);
  if (d.angle != 0) p.rotate(-d.angle);
  p.drawImage(QRectF(-r.width() / 2.0, -r.height() / 2.0, r.width(), r.height()), img);
  p.restore();
}

// A rich-text block inside its rectangle.
void DrawRichTextObject(QPainter& p, const DiagramObject& obj, const CanvasRect& rect, bool editMode, bool frame,
                        double outputScale) {
  const QRect r = ToQRect(rect);
  if (r.width() <= 0 || r.height() <= 0) return;
  RichText text;
  std::string reason;
  const std::string_view bytes(reinterpret_cast<const char*>(obj.RichText.data()), obj.RichText.size());
  if (!obj.RichText.empty() && ReadRichText(bytes, text, reason)) {
    // Run mode shows the markers' live values; edit mode the text as written.
    if (!editMode) text.paragraphs = ProcessRichTextMarkers(text.paragraphs, MainBlockMarkerLookup());
    QTextDocument doc;
    RichTextToDocument(text.paragraphs, doc);
    p.save();
    PaintRichText(p, doc, r, outputScale);
    p.restore();
  }
  if (frame) {
    p.save();
    p.setPen(QPen(QColor(192, 192, 192), 0));
    p.setBrush(Qt::NoBrush);
    p.drawRect(r);
    p.restore();
  }
}

QColor ControlColor(uint32_t c) { return DiagramQColor(c, QApplication::palette()); }

// A control's font in pixels, so that it follows the painter's scale on any
// device: the window's font at the control's size and style.
QFont ControlPaintFont(const DiagramControlRec& c) {
  QFont f = QApplication::font();
  const double points = c.FontSize > 0 ? c.FontSize : (f.pointSizeF() > 0 ? f.pointSizeF() : 9);
  f.setPixelSize(std::max(1, static_cast<int>(std::lround(points * 96.0 / 72.0))));
  f.setBold((c.FontStyle & 1) != 0);
  f.setItalic((c.FontStyle & 2) != 0);
  f.setUnderline((c.FontStyle & 4) != 0);
  f.setStrikeOut((c.FontStyle & 8) != 0);
  return f;
}

// Check boxes, radio groups and the sliders of inputs, drawn by the style
// as their widgets show them on the screen, at the places the widgets take.
void PaintDiagramControls(QPainter& p, DiagramModel& m, int windowNo, bool editMode, CanvasRect& extent) {
  QStyle* style = QApplication::style();
  if (style == nullptr) return;
  for (const DiagramCheckBoxRec& c : m.CheckButtonList) {
    if (c.WindowNo != windowNo || (!editMode && DiagramControlHidden(c))) continue;
    const QFont font = ControlPaintFont(c);
    QStyleOptionButton opt;
    opt.text = QString::fromStdString(c.Caption);
    opt.fontMetrics = QFontMetrics(font);
    opt.state = QStyle::State_Enabled | (c.Checked ? QStyle::State_On : QStyle::State_Off);
    opt.palette = QApplication::palette();
    opt.palette.setColor(QPalette::WindowText, ControlColor(c.FontColor));
    const QSize text = opt.fontMetrics.size(Qt::TextShowMnemonic, opt.text);
    const QSize size = style->sizeFromContents(QStyle::CT_CheckBox, &opt, text);
    opt.rect = QRect(QPoint(c.HoldLeft, c.HoldTop), size);
    p.save();
    p.setFont(font);
    style->drawControl(QStyle::CE_CheckBox, &opt, &p);
    p.restore();
    Grow(extent, {opt.rect.left(), opt.rect.top(), opt.rect.left() + size.width(), opt.rect.top() + size.height()});
  }
  for (const DiagramRadioGroupRec& g : m.RadioGroupList) {
    if (g.WindowNo != windowNo || (!editMode && DiagramControlHidden(g))) continue;
    const QFont font = ControlPaintFont(g);
    const QRect r(g.HoldLeft, g.HoldTop, g.Width > 0 ? g.Width : 150, g.Height > 0 ? g.Height : 80);
    p.save();
    p.setFont(font);
    p.fillRect(r, ControlColor(g.Color));
    // The style lays a group out from its own origin.
    p.translate(r.topLeft());
    QStyleOptionGroupBox box;
    box.rect = QRect(QPoint(0, 0), r.size());
    box.text = QString::fromStdString(g.Caption);
    box.fontMetrics = QFontMetrics(font);
    box.palette = QApplication::palette();
    box.palette.setColor(QPalette::WindowText, ControlColor(g.FontColor));
    box.textColor = ControlColor(g.FontColor);
    box.textAlignment = Qt::AlignLeft;
    box.lineWidth = 1;
    box.state = QStyle::State_Enabled;
    box.subControls = QStyle::SC_GroupBoxFrame | (box.text.isEmpty() ? QStyle::SC_None : QStyle::SC_GroupBoxLabel);
    style->drawComplexControl(QStyle::CC_GroupBox, &box, &p);
    // The buttons fill the group's inside in columns, top to bottom first.
    const QRect inside = style->subControlRect(QStyle::CC_GroupBox, &box, QStyle::SC_GroupBoxContents).adjusted(9, 4, -9, -4);
    const int n = std::min<int>(static_cast<int>(g.Items.size()), kMaxRadioButtons);
    const int cols = std::max<int>(1, g.Columns);
    const int rows = std::max(1, (n + cols - 1) / cols);
    for (int b = 0; b < n; ++b) {
      QStyleOptionButton opt;
      opt.text = QString::fromStdString(g.Items[static_cast<size_t>(b)]);
      opt.fontMetrics = box.fontMetrics;
      opt.palette = box.palette;
      opt.state = QStyle::State_Enabled | (b == g.ItemIndex ? QStyle::State_On : QStyle::State_Off);
      const int cw = inside.width() / cols, ch = inside.height() / rows;
      opt.rect = QRect(inside.left() + (b / rows) * cw, inside.top() + (b % rows) * ch, cw, ch);
      style->drawControl(QStyle::CE_RadioButton, &opt, &p);
    }
    p.restore();
    Grow(extent, {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()});
  }
  const QFontMetrics fm(QApplication::font());
  for (size_t k = 0; k < m.TextList.size(); ++k) {
    const DiagramTextRec& t = m.TextList[k];
    if (t.WindowNo != windowNo || !t.Slider || t.DropDown ||
        t.TextType != static_cast<uint8_t>(DiagTextType::inputvar) || (!editMode && TextItemHidden(m, t)))
      continue;
    QStyleOptionSlider opt;
    opt.rect = QRect(t.theRect.Left, t.theRect.Top + fm.height() + 2, t.Slider->Width > 0 ? t.Slider->Width : 100, 22);
    opt.orientation = Qt::Horizontal;
    opt.minimum = kSliderMin;
    opt.maximum = kSliderMax;
    opt.tickPosition = QSlider::NoTicks;
    opt.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
    opt.palette = QApplication::palette();
    opt.state = QStyle::State_Horizontal | (editMode ? QStyle::State_None : QStyle::State_Enabled);
    double lower = 0, upper = 0;
    const int item = static_cast<int>(k);
    if (SliderLimits(m, item, lower, upper) && t.VarNo >= 1 && t.VarNo <= MainBlock().NVars())
      opt.sliderPosition = opt.sliderValue = SliderPosition(MainBlock().Var(t.VarNo).Value, lower, upper);
    style->drawComplexControl(QStyle::CC_Slider, &opt, &p);
    Grow(extent, {opt.rect.left(), opt.rect.top(), opt.rect.left() + opt.rect.width(), opt.rect.top() + opt.rect.height()});
  }
}

const DiagramSettings& SettingsOf(const DiagramModel& m, int windowNo) {
  for (const HotAreaWindow& w : m.HotAreaWindows)
    if (w.DiagramWindowNo == windowNo && windowNo != 0) return w.Settings;
  return m.Settings;
}

}  // namespace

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
  CanvasRect extent{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
  QPainterPlotCanvas canvas(p, o.raster);

  // The background picture.
  DiagramPoint offset;
  if (DiagramPicture* bg = DiagramBackground(m, windowNo, &offset)) {
    const PixelSize size = PrepareBackground(*bg, o.client.width(), o.client.height(), 1, o.printing);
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
  ctx.outputScale = 1;
  ctx.picture = [&p](const DiagramObject& obj, const DiagramPictureDraw& d) { DrawPictureObject(p, obj, d); };
  ctx.richText = [&p, &o](const DiagramObject& obj, const CanvasRect& r) {
    DrawRichTextObject(p, obj, r, o.editMode, o.editMode && !o.printing && !o.toClip, o.outputScale);
  };
  const DiagramValueFn values = MainBlockValues();
  DrawDiagramObjects(canvas, m, windowNo, ctx, values, false, &extent);

  DiagramTextContext tctx;
  tctx.draw = ctx;
  tctx.formattedNames = FormatInfo().ShowSubscripts;
  tctx.solutionCurrent = o.solutionCurrent && SolutionAvailable();
  DrawDiagramTextItems(canvas, m, windowNo, tctx, MainBlockVars(), values, &extent);

  if (o.controls) {
    for (const DiagramButtonRec& b : m.ButtonList) {
      if (b.WindowNo != windowNo || !DiagramButtonShown(m, b, o.editMode)) continue;
      PaintDiagramButton(p, b);
      Grow(extent, {b.HoldLeft, b.HoldTop, b.HoldLeft + b.Width, b.HoldTop + b.Height});
    }
    PaintDiagramControls(p, m, windowNo, o.editMode, extent);
  }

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
  if (o.hotAreaFrames && !o.printing) {
    DrawDiagramHotAreas(canvas, m, windowNo);
    for (const HotAreaRec& h : m.HotAreaList)
      if (h.inWindowNo == windowNo) Grow(extent, {h.theRect.Left, h.theRect.Top, h.theRect.Right, h.theRect.Bottom});
  }

  const DiagramSettings& s = SettingsOf(m, windowNo);
  if (o.grid && o.editMode && s.DrawGrid) {
    const QPointF origin = p.worldTransform().inverted().map(QPointF(0, 0));
    const int sx = s.DiagramGridSpacing.X, sy = s.DiagramGridSpacing.Y;
    const int x0 = static_cast<int>(origin.x()), y0 = static_cast<int>(origin.y());
    auto first = [](int from, int step) { return step > 0 ? (from / step + 1) * step : from; };
    const uint32_t rgb = ColorRGBByIndex(s.DiagramGridColorNo);
    const int right = x0 + o.client.width(), bottom = y0 + o.client.height();
    DrawDiagramGrid(canvas, {first(x0, sx), y0, right, bottom}, sx, 0, rgb);
    DrawDiagramGrid(canvas, {x0, first(y0, sy), right, bottom}, 0, sy, rgb);
  }
  return extent;
}

}  // namespace zor
