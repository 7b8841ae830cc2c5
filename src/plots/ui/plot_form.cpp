/*
 * Shows the document's plots in one window, a strip of tabs over a scrolled canvas. Plots() is the
 * shared list behind it: Sync copies it into the strip, and TabChanged stores the tab being left
 * before it loads the next. Mouse and key events become editor input, and the editor's outcome
 * goes through Apply, which picks what to re-sync, lay out or repaint. The drawn plot is kept in
 * an image that is rendered again when marked invalid, with the selection overlay painted over it.
 * AttachPlotWindow creates the window once and registers it for menu commands and for loading and
 * saving documents.
 */
#include "plots/ui/plot_form.h"

#include <QCloseEvent>
#include <QColorDialog>
#include <QFrame>
#include <QGuiApplication>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionTab>
#include <QTimer>
#include <QWindow>

#include "app/child_commands.h"
#include "app/child_windows.h"
#include "core/document_state.h"
#include "core/solution_values.h"
#include "documents/doc_io.h"
#include "plots/draw/plot_draw.h"
#include "plots/model/hot_wire.h"
#include "plots/model/plot_list.h"
#include "plots/output/plot_output.h"
#include "plots/ui/animation_panel.h"
#include "plots/ui/plot_tools.h"
#include "plots/ui/plot_view_extras.h"
#include "plots/ui/qpainter_plot_canvas.h"
#include "plots/window/keep_on_data.h"
#include "plots/window/tab_ops.h"

namespace zor {

namespace {

// Set by AttachPlotWindow and cleared by the form's destructor. The command and document objects
// below outlast the form, so they test it for null before use.
TPlotForm* g_form = nullptr;

// The number counts from 1, so an untitled tab at index 2 is called "Plot 3".
QString CaptionOf(const PlotTab& t, int number) {
  return QString::fromStdString(t.UserCaption.empty() ? "Plot " + std::to_string(number) : t.UserCaption);
}

// A stored colour: 0x00BBGGRR, or a system colour (high byte 0x80) shown as the button face.
QColor TabQColor(uint32_t c, const QPalette& pal) {
  // A value with anything in its high byte is not read as a colour, whatever its lower bytes hold.
  if ((c & 0xFF000000u) != 0) return pal.color(QPalette::Button);
  // Red sits in the low byte: 0x000080FF gives red 255, green 128, blue 0.
  return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

// The inverse of TabQColor for plain colours: red 255, green 128, blue 0 gives 0x000080FF. The
// high byte stays 0, so the result is not taken for a system colour.
uint32_t StoredColor(const QColor& c) {
  return static_cast<uint32_t>(c.red()) | (static_cast<uint32_t>(c.green()) << 8) |
         (static_cast<uint32_t>(c.blue()) << 16);
}

// The canvas scrolls inside the window, so its own coordinates are content
// coordinates; client coordinates are those less the scroll positions.
PlotMouse MouseOf(const QMouseEvent* e, QPoint scroll) {
  // The event position is in canvas coordinates. With the view scrolled down by 100, a pointer at
  // y = 250 has clientY = 150.
  PlotMouse m;
  m.x = static_cast<int>(e->position().x());
  m.y = static_cast<int>(e->position().y());
  m.clientX = m.x - scroll.x();
  m.clientY = m.y - scroll.y();
  // A button other than right or middle, or no button at all, counts as the left one.
  m.button = e->button() == Qt::RightButton ? PlotMouseButton::Right
             : e->button() == Qt::MiddleButton ? PlotMouseButton::Middle
                                              : PlotMouseButton::Left;
  m.shift = (e->modifiers() & Qt::ShiftModifier) != 0;
  m.ctrl = (e->modifiers() & Qt::ControlModifier) != 0;
  m.timeMs = static_cast<long long>(e->timestamp());
  return m;
}

Qt::CursorShape ShapeOf(PlotCursor c) {
  switch (c) {
    case PlotCursor::Drag: return Qt::ClosedHandCursor;
    case PlotCursor::SizeAll: return Qt::SizeAllCursor;
    case PlotCursor::SizeNWSE: return Qt::SizeFDiagCursor;
    case PlotCursor::SizeNESW: return Qt::SizeBDiagCursor;
    case PlotCursor::SizeWE: return Qt::SizeHorCursor;
    case PlotCursor::SizeNS: return Qt::SizeVerCursor;
    case PlotCursor::IBeam: return Qt::IBeamCursor;
    case PlotCursor::Busy: return Qt::BusyCursor;
    case PlotCursor::Cross: return Qt::CrossCursor;
    // Leaves the switch for the return below, which also serves a value outside the enumeration.
    case PlotCursor::Arrow: break;
  }
  return Qt::ArrowCursor;
}

}  // namespace

// ---- the drawing area

PlotCanvasWidget::PlotCanvasWidget(TPlotForm* form) : QWidget(form), form_(form) {
  // Tells Qt not to clear the background before painting. PaintCurrent has to cover the whole
  // canvas, which it does by drawing an image of the canvas size first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Without tracking, moves arrive only while a button is held, and the cursor could not change
  // over grips and texts as the mouse passes.
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
}

void PlotCanvasWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  form_->PaintCurrent(p);
}

void PlotCanvasWidget::mousePressEvent(QMouseEvent* e) {
  // Keys typed after a click have to reach this widget's keyPressEvent.
  setFocus();
  // The environment is gathered anew for an event, because an earlier outcome may have changed the
  // tab, the tool bar or the animation state.
  const PlotEditEnv env = form_->EditEnv();
  form_->Apply(form_->editor_.Press(MouseOf(e, form_->ScrollPos()), env));
}

void PlotCanvasWidget::mouseMoveEvent(QMouseEvent* e) {
  const PlotEditEnv env = form_->EditEnv();
  PlotMouse m = MouseOf(e, form_->ScrollPos());
  // A move event names no button of its own, so it is handed on as the left one.
  m.button = PlotMouseButton::Left;
  form_->Apply(form_->editor_.Move(m, env));
}

void PlotCanvasWidget::mouseReleaseEvent(QMouseEvent* e) {
  const PlotEditEnv env = form_->EditEnv();
  form_->Apply(form_->editor_.Release(MouseOf(e, form_->ScrollPos()), env));
}

void PlotCanvasWidget::mouseDoubleClickEvent(QMouseEvent* e) {
  const PlotEditEnv env = form_->EditEnv();
  form_->Apply(form_->editor_.DoubleClick(MouseOf(e, form_->ScrollPos()), env));
}

void PlotCanvasWidget::keyPressEvent(QKeyEvent* e) {
  PlotKey k;
  switch (e->key()) {
    case Qt::Key_Left: k.code = PlotKeyCode::Left; break;
    case Qt::Key_Right: k.code = PlotKeyCode::Right; break;
    case Qt::Key_Up: k.code = PlotKeyCode::Up; break;
    case Qt::Key_Down: k.code = PlotKeyCode::Down; break;
    case Qt::Key_Escape: k.code = PlotKeyCode::Escape; break;
    case Qt::Key_Delete: k.code = PlotKeyCode::Delete; break;
    case Qt::Key_Return:
    case Qt::Key_Enter: k.code = PlotKeyCode::Enter; break;
    // Keys the editor does not use go to the base class, which ignores them so that they can
    // travel on to the parent widget.
    default: QWidget::keyPressEvent(e); return;
  }
  k.shift = (e->modifiers() & Qt::ShiftModifier) != 0;
  k.ctrl = (e->modifiers() & Qt::ControlModifier) != 0;
  k.autoRepeat = e->isAutoRepeat();
  // The same event clock as timeMs for the mouse, so key and mouse times can be compared.
  k.nowMs = static_cast<long long>(e->timestamp());
  form_->Apply(form_->editor_.Key(k, form_->EditEnv()));
}

// ---- the tab strip

void PlotTabBar::paintEvent(QPaintEvent*) {
  // Paints the tabs without the style's own drawing, as each tab shows the colour stored with its
  // plot.
  QPainter p(this);
  const PlotList& list = Plots();
  for (int i = 0; i < count(); ++i) {
    QRect r = tabRect(i);
    // The strip can briefly hold more tabs than the list, until Sync has run; such a tab gets the
    // button colour instead of reading past the end of the list.
    const uint32_t stored = i < list.Count() ? list.Tabs[static_cast<size_t>(i)].Settings.TabColor : kButtonFaceColor;
    if (r.height() > 20) r.setBottom(r.bottom() - 1);
    p.fillRect(r, TabQColor(stored, palette()));
    p.setPen(palette().color(QPalette::Mid));
    // drawRect with a one-pixel pen reaches one pixel beyond the rectangle's width and height,
    // hence the shrinking by 1.
    p.drawRect(r.adjusted(0, 0, -1, -1));
    QFont f = font();
    f.setBold(i == currentIndex());
    p.setFont(f);
    p.setPen(palette().color(QPalette::ButtonText));
    const QString text = tabText(i);
    const int w = p.fontMetrics().horizontalAdvance(text);
    // Centres the text: a 60 pixel title in a 100 pixel tab starts 20 pixels in. drawText takes
    // the baseline, so the ascent is added to the top margin of 3.
    p.drawText(r.left() + (r.width() - w) / 2, r.top() + 3 + p.fontMetrics().ascent(), text);
  }
}

// ---- the window

TPlotForm::TPlotForm(QWidget* parent) : TGForm(parent), editor_(Plots()) {
  Tag = kSlotPlot;
  setWindowTitle(QString::fromStdString(PlotWindowCaption("", 0)));
  scroll_ = new QScrollArea(this);
  scroll_->setFrameShape(QFrame::NoFrame);
  // The canvas keeps the size that FitCanvas gives it; a resizable content widget would be sized
  // by the scroll area.
  scroll_->setWidgetResizable(false);
  canvas_ = new PlotCanvasWidget(this);
  scroll_->setWidget(canvas_);
  tabs_ = new PlotTabBar(this);
  tabs_->setDrawBase(false);
  tabs_->setExpanding(false);
  // The strip's font is bold so that tab widths are measured for bold text. The current tab is
  // painted bold and would otherwise be too narrow for its title.
  QFont bold = tabs_->font();
  bold.setBold(true);
  tabs_->setFont(bold);
  tabs_->setContextMenuPolicy(Qt::CustomContextMenu);
  // This signal also comes when code changes the strip. TabChanged drops those that arrive while
  // Sync is at work.
  connect(tabs_, &QTabBar::currentChanged, this, [this](int i) { TabChanged(i); });
  connect(tabs_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) { TabMenu(at); });
  // The tool bar's frame: a placeholder the press goes through (the editor
  // moves it by its bounds).
  auto* bar = new QFrame(canvas_);
  bar->setFrameStyle(QFrame::Panel | QFrame::Raised);
  bar->setLineWidth(2);
  toolBar_ = bar;
  toolBar_->setObjectName("PlotToolBar");
  toolBar_->setAttribute(Qt::WA_TransparentForMouseEvents);
  toolBar_->setAutoFillBackground(true);
  toolBar_->resize(34, 200);
  toolBar_->hide();
  // New tabs leave room for the strip above their plot rectangle.
  if (Plots().TabStripHeight == 0) Plots().TabStripHeight = tabs_->sizeHint().height();
  BuildObjectMenu();
  resize(640, 480);
}

// Undoes the registration made by AttachPlotWindow. A form that is not the registered one leaves
// it alone.
TPlotForm::~TPlotForm() {
  if (g_form != this) return;
  g_form = nullptr;
  InstallChildCommands(kSlotPlot, nullptr);
}

// Replaces the placeholder and deletes it; the new widget then belongs to the canvas. Null or the
// present widget is ignored. Qt hides a widget when its parent changes, so LayoutPanels is needed
// to show it again if the tab asks for it.
void TPlotForm::SetToolBarWidget(QWidget* w) {
  if (w == nullptr || w == toolBar_) return;
  delete toolBar_;
  toolBar_ = w;
  toolBar_->setParent(canvas_);
  LayoutPanels();
}

// Computes how far the screen's real dot density is from the one Qt assumes. 1920 pixels over 508
// mm are 96 dots per inch, which against a logical 96 gives 1.0; the same pixels over 254 mm give
// 2.0. If the screen reports no usable size, the factors keep their earlier values.
void TPlotForm::FixFudge() {
  const QScreen* s = screen();
  if (s == nullptr) return;
  const QSizeF mm = s->physicalSize();
  const QSize px = s->geometry().size();
  if (mm.width() <= 0 || mm.height() <= 0 || s->logicalDotsPerInchX() <= 0 || s->logicalDotsPerInchY() <= 0) return;
  FudgeH = px.width() / mm.width() * 25.4 / s->logicalDotsPerInchX();
  FudgeV = px.height() / mm.height() * 25.4 / s->logicalDotsPerInchY();
}

// Collects the window state the editor needs for one event or one overlay. With no current tab,
// both the tool bar and the 3-D flag are false.
PlotEditEnv TPlotForm::EditEnv() const {
  PlotEditEnv env;
  const PlotTab* t = Plots().CurrentTab();
  env.toolBarVisible = t != nullptr && t->Settings.ShowToolBar;
  env.scene3D = t != nullptr && t->Is3D();
  if (toolBar_->isVisible()) {
    const QRect r = toolBar_->geometry();
    // QRect::right() and bottom() are the last pixel inside, so 1 is added to get the edge beyond
    // it: a bar at 0 that is 34 wide ends at 34, not 33.
    env.toolBarRect = {r.left(), r.top(), r.right() + 1, r.bottom() + 1};
  }
  env.tabStripHeight = tabs_->height();
  env.movePlotButton = movePlotDown_;
  env.zoomButton = zoomDown_;
  env.animating = animating_;
  return env;
}

void TPlotForm::LayoutPanels() {
  const PlotTab* t = Plots().CurrentTab();
  const bool show = t != nullptr && !t->Is3D() && t->Settings.ShowToolBar;
  if (show) {
    // Keeps the bar on the canvas: with a 600 pixel canvas and a 34 pixel bar, left is at most
    // 566. The inner max keeps the upper limit from going below 0, which std::clamp requires. The
    // stored position itself is not changed.
    const int left = std::clamp<int>(t->Settings.ToolBar_Left, 0, std::max(0, canvas_->width() - toolBar_->width()));
    const int top = std::clamp<int>(t->Settings.ToolBar_Top, 0, std::max(0, canvas_->height() - toolBar_->height()));
    toolBar_->move(left, top);
  }
  toolBar_->setVisible(show);
}

void TPlotForm::resizeEvent(QResizeEvent* e) {
  TGForm::resizeEvent(e);
  scroll_->setGeometry(rect());
  // The strip lies over the top of the scroll area, which fills the whole window, so it has to be
  // raised above it.
  tabs_->setGeometry(0, 0, width(), tabs_->sizeHint().height());
  tabs_->raise();
  // The canvas is sized before LayoutPanels, because the tool bar's position is clamped to the
  // canvas size.
  FitCanvas();
  cacheValid_ = false;
  LayoutPanels();
}

// Makes the strip, the title and the panels agree with the plot list. Call it after tabs have been
// added, removed, moved or renamed. It does not store the tab being left, so callers that need
// this call Freshen first.
void TPlotForm::Sync() {
  PlotList& list = Plots();
  // Adding, removing or selecting tabs below emits currentChanged. The flag keeps TabChanged from
  // treating that as a choice by the user.
  syncing_ = true;
  while (tabs_->count() > list.Count()) tabs_->removeTab(tabs_->count() - 1);
  for (int i = 0; i < list.Count(); ++i) {
    const QString caption = CaptionOf(list.Tabs[static_cast<size_t>(i)], i + 1);
    if (i < tabs_->count()) {
      if (tabs_->tabText(i) != caption) tabs_->setTabText(i, caption);
    } else {
      tabs_->addTab(caption);
    }
  }
  // With no plot left there is nothing to show: the window hides.
  if (list.Count() == 0) {
    editor_.Reset();
    // The window hides on the next turn of the event loop, and the count is checked again then,
    // since a plot may have been added in between.
    if (ShownByProgram()) QTimer::singleShot(0, this, [this] {
      if (Plots().Count() == 0) HideFromMainWindow();
    });
  }
  // A current index outside the list, as can remain after tabs are deleted, falls back to the
  // first tab.
  if (list.Count() > 0 && (list.Current < 0 || list.Current >= list.Count())) list.Select(0);
  if (list.Count() > 0 && tabs_->currentIndex() != list.Current) tabs_->setCurrentIndex(list.Current);
  syncing_ = false;
  if (const PlotTab* t = list.CurrentTab())
    setWindowTitle(QString::fromStdString(PlotWindowCaption(t->UserCaption, list.Current + 1)));
  // New captions can change the strip's preferred height, so its place is set again.
  tabs_->setGeometry(0, 0, width(), tabs_->sizeHint().height());
  tabs_->raise();
  tabs_->update();
  LayoutPanels();
  Redraw();
}

// Loads a tab picked in the strip. An index the list does not have yet is ignored.
void TPlotForm::TabChanged(int index) {
  if (syncing_ || index < 0) return;
  PlotList& list = Plots();
  if (index >= list.Count()) return;
  // The tab being left is stored back before the new one is loaded.
  if (list.Current >= 0 && list.Current < list.Count() && list.Current != index) {
    // Both steps work on the tab that is still current, so they must come before Select. Freshen
    // counts tabs from 1, hence the + 1.
    StoreWindowSize();
    list.Freshen(list.Current + 1);
  }
  // A drag or edit begun on the old tab must not go on in the new one.
  editor_.Reset();
  list.Select(index);
  PlotTab& t = *list.CurrentTab();
  setWindowTitle(QString::fromStdString(PlotWindowCaption(t.UserCaption, index + 1)));
  ApplyTabWindowSize(t);
  // Curves bound to tables are refreshed when their tab comes up, and the tab is stored again if
  // that changed something.
  if (!t.Is3D() && RefreshHotWiredCurves(t)) list.Freshen(index + 1);
  LayoutPanels();
  tabs_->update();
  Redraw();
}

// Makes a tab current even if it already is. Sync runs first, so a tab just added to the list has
// its place in the strip.
void TPlotForm::ShowTab(int index) {
  Sync();
  if (index < 0 || index >= tabs_->count()) return;
  if (tabs_->currentIndex() == index) {
    // QTabBar sends no currentChanged when the index stays the same, so the loading is called
    // directly. In the other branch the signal does it.
    TabChanged(index);
  } else {
    tabs_->setCurrentIndex(index);
  }
}

void TPlotForm::StoreWindowSize() {
  PlotTab* t = Plots().CurrentTab();
  if (t == nullptr) return;
  const QWidget* frame = Frame() != nullptr ? static_cast<QWidget*>(Frame()) : this;
  // A maximized, minimized or hidden frame does not have its normal size, so the size stored
  // earlier is kept.
  if (frame->isMaximized() || frame->isMinimized() || !frame->isVisible()) return;
  // The settings hold 16-bit sizes, and the limit keeps a larger value from wrapping to a negative
  // one.
  t->Settings.PlotWindowWidth = static_cast<int16_t>(std::min(frame->width(), 32767));
  t->Settings.PlotWindowHeight = static_cast<int16_t>(std::min(frame->height(), 32767));
}

QWidget* TPlotForm::OuterFrame() { return Frame() != nullptr ? static_cast<QWidget*>(Frame()) : this; }

QWidget* TPlotForm::DrawingArea() const { return canvas_; }

QPoint TPlotForm::ScrollPos() const {
  return {scroll_->horizontalScrollBar()->value(), scroll_->verticalScrollBar()->value()};
}

void TPlotForm::FitCanvas() {
  // The canvas covers the window and everything the plot holds, so the
  // scroll bars reach every part of it.
  const QSize view = scroll_->maximumViewportSize();
  // The largest viewport is the one without scroll bars. Starting from it keeps a visible bar from
  // shrinking the canvas, which would change the need for the bar in turn.
  int w = view.width(), h = view.height();
  if (const PlotTab* t = Plots().CurrentTab(); t != nullptr && !t->Is3D()) {
    const CanvasRect b = PlotAndTextBounds(*t);
    // Room for the scale numbers right of and below the plot; a new tab's
    // window (plot + 105 by plot + 110 with title and tab strip) holds it
    // without scroll bars.
    w = std::max(w, b.right + 70);
    h = std::max(h, b.bottom + 40);
    if (t->Settings.ShowToolBar) {
      // The canvas also has to reach past the tool bar's stored place, or LayoutPanels would push
      // the bar back inside.
      w = std::max(w, t->Settings.ToolBar_Left + toolBar_->width() + 4);
      h = std::max(h, t->Settings.ToolBar_Top + toolBar_->height() + 4);
    }
  }
  // Caps the canvas, and with it the cached image, at 32000 pixels a side, however far out an
  // object lies.
  w = std::min(w, 32000);
  h = std::min(h, 32000);
  if (canvas_->size() != QSize(w, h)) {
    canvas_->resize(w, h);
    cacheValid_ = false;
  }
}

// Use this when the plot itself has changed. A plain canvas_->update() reuses the cached picture
// and redraws just the overlay.
void TPlotForm::Redraw() {
  FitCanvas();
  cacheValid_ = false;
  canvas_->update();
}

// Draws the current tab into the cached image. The early returns leave a plain background, which
// is the right picture for a tab that has nothing to draw here.
void TPlotForm::RenderCache() {
  PlotList& list = Plots();
  PlotTab* t = list.CurrentTab();
  const QSize size = canvas_->size().expandedTo(QSize(1, 1));
  // The image is allocated again just when the size differs; otherwise it is refilled below.
  if (cache_.size() != size) cache_ = QImage(size, QImage::Format_ARGB32_Premultiplied);
  const bool white = t != nullptr && t->Settings.PlotWindowBackgroundColor != 0;
  cache_.fill(white ? QColor(Qt::white) : palette().color(QPalette::Button));
  // Set before the early returns, so that an empty tab is not rendered again on every paint.
  cacheValid_ = true;
  if (t == nullptr || t->Curves.empty()) return;
  // A plot still being put together has nothing to show yet.
  if (t->Curves[0].PlotType == static_cast<uint8_t>(PlotKind::Constructing)) return;
  if (t->Is3D()) return;  // the 3-D view draws itself
  ++paints_;
  // The working rectangle is the stored plot rectangle; a polar plot is square.
  const SmallRect& clip = t->Settings.PlotClipRect;
  // An empty stored rectangle is passed over, and the tab keeps the working rectangle it has.
  if (clip.Right > clip.Left && clip.Bottom > clip.Top) {
    t->H0 = clip.Left, t->VMax = clip.Top, t->HMax = clip.Right, t->V0 = clip.Bottom;
  }
  // The height is made equal to the width, measured from the top: H0 = 100, HMax = 400 and VMax =
  // 50 give V0 = 350.
  if (t->Curves[0].PlotType == static_cast<uint8_t>(PlotKind::PolarPlot))
    t->V0 = static_cast<int16_t>(t->HMax + t->VMax - t->H0);
  QPainter p(&cache_);
  p.setRenderHint(QPainter::Antialiasing, false);
  QPainterPlotCanvas canvas(p, true);
  PlotDrawOptions options;
  options.Texts.TabStripHeight = tabs_->height();
  options.Objects.EditMode = t->Settings.ShowToolBar;
  options.Objects.Animating = PlotAnimationRunning();
  const PlotDrawResult r = DrawPlot(*t, canvas, options);
  // This runs inside a paint event, so the second drawing waits for the event loop. Redraw may
  // resize the canvas, which should not happen in the middle of painting.
  if (r.ForceRedraw) QTimer::singleShot(0, this, [this] { Redraw(); });
}

void TPlotForm::PaintCurrent(QPainter& p) {
  PlotList& list = Plots();
  PlotTab* t = list.CurrentTab();
  // Nothing to show (no tab, a tab without curves): the window hides rather
  // than paint an empty or stale picture.
  if ((t == nullptr || t->Curves.empty()) && ShownByProgram()) {
    // The window cannot be hidden while it is being painted, so that is queued. The condition is
    // tested again because a curve may have arrived by then.
    QTimer::singleShot(0, this, [this] {
      const PlotTab* c = Plots().CurrentTab();
      if (c == nullptr || c->Curves.empty()) HideFromMainWindow();
    });
  }
  // The size is compared as well, in case the canvas was resized without the cache being marked
  // invalid.
  if (!cacheValid_ || cache_.size() != canvas_->size()) RenderCache();
  p.drawImage(0, 0, cache_);
  if (t == nullptr || t->Curves.empty() || t->Is3D()) return;
  const PlotEditEnv env = EditEnv();
  QPainterPlotCanvas overlay(p, true);
  // The selection and drag marks are not part of the cache, so moving them costs a repaint but no
  // new drawing of the plot.
  editor_.PaintOverlay(overlay, env);
  // The corner grip of the plot rectangle while the tool bar shows.
  const bool polar = t->Curves[0].PlotType == static_cast<uint8_t>(PlotKind::PolarPlot);
  if (env.toolBarVisible && !polar) {
    const int x = t->HMax + 2 - env.scrollX, y = t->V0 - env.scrollY;
    p.setPen(palette().color(QPalette::Dark));
    // Three diagonal strokes, at 3, 6 and 9 pixels from the corner.
    for (int k = 3; k <= 9; k += 3) p.drawLine(x + k, y, x, y + k);
  }
}

void TPlotForm::SetCursorShape() { canvas_->setCursor(ShapeOf(editor_.Cursor())); }

// Carries out what the editor asks for. The order matters: the strip is brought up to date before
// a change of tab, and a cut comes before the repaint that shows it.
void TPlotForm::Apply(const EditOutcome& o) {
  SetCursorShape();
  // The last tab is gone. Sync hides the window, and the remaining steps need a tab, so they are
  // skipped.
  if (o.noTabLeft) {
    Sync();
    return;
  }
  if (o.stopAnimation) {
    animating_ = false;
    emit AnimationStopRequested();
  }
  if (o.tabsChanged) Sync();
  if (o.toggleToolBar || o.panelsMoved) LayoutPanels();
  if (o.cutSelection) CutSelection();
  if (o.changeTab != 0) {
    // changeTab is a step relative to the current tab: from index 2, -1 leads to 1. A step beyond
    // either end does nothing.
    const int next = Plots().Current + o.changeTab;
    if (next >= 0 && next < Plots().Count()) ShowTab(next);
  }
  if (o.repaint || o.toggleToolBar) Redraw();
  if (o.overlay) canvas_->update();
  if (o.stored) {
    if (const PlotTab* t = Plots().CurrentTab())
      setWindowTitle(QString::fromStdString(PlotWindowCaption(t->UserCaption, Plots().Current + 1)));
  }
  if (o.objectMenu) {
    // Brings the enabled states in line with the selection before the menu opens.
    BuildObjectMenu();
    objectMenu_->popup(scroll_->viewport()->mapToGlobal(QPoint(o.menuAt.x, o.menuAt.y)));
  }
}

// Deletes the selected texts and objects without touching the clipboard. With nothing selected it
// returns early, so the existing undo step survives.
void TPlotForm::CutSelection() {
  PlotList& list = Plots();
  PlotTab* t = list.CurrentTab();
  if (t == nullptr || SelectedTextCount(*t) + SelectedObjectCount(*t) == 0) return;
  list.ClearUndo();
  uint8_t what = 0;
  if (SelectedTextCount(*t) > 0) what |= PlotUndo::Texts;
  if (SelectedObjectCount(*t) > 0) what |= PlotUndo::Objects;
  // The undo copy has to be taken before the deletion. It covers texts, objects or both, depending
  // on the bits gathered above.
  list.MakeUndo(what);
  DeleteSelectedItems(*t);
  MarkDocumentChanged();
  Redraw();
}

// Creates the menu on the first call; that part is skipped later, and just the enabled states are
// set anew.
void TPlotForm::BuildObjectMenu() {
  if (objectMenu_ == nullptr) {
    objectMenu_ = new QMenu(this);
    auto add = [this](const char* name, const QString& text, auto fn) {
      QAction* a = objectMenu_->addAction(text, this, fn);
      a->setObjectName(name);
    };
    add("Properties1", "Properties", [this] {
      PlotTab* t = Plots().CurrentTab();
      if (t == nullptr) return;
      // Selected texts come before objects. Without one, the first selected object gets its
      // dialog.
      if (SelectedTextCount(*t) > 0) {
        PlotDialogs().FormatText(*t, t->SelectedTextNo);
      } else {
        for (size_t i = 0; i < t->Objects.size(); ++i)
          if (t->Objects[i].Selected) {
            PlotDialogs().ObjectProperties(*t, static_cast<int>(i));
            break;
          }
      }
      // The tab is looked up again, as the pointer from before the dialog may no longer be valid.
      if ((t = Plots().CurrentTab()) != nullptr) ClearPlotSelection(*t);
      Redraw();
    });
    objectMenu_->addSeparator();
    // Cut as the Edit menu's: the items go to the clipboard.
    add("Cut1", "Cut", [] {
      if (ChildWindowCommands* c = ChildCommands(kSlotPlot)) c->Cut();
    });
    add("Copy1", "Copy", [] {
      if (ChildWindowCommands* c = ChildCommands(kSlotPlot)) c->Copy(false);
    });
    objectMenu_->addSeparator();
    const std::pair<const char*, ZOrder> z[] = {{"Move Forward", ZOrder::Forward},
                                                {"Move to Front", ZOrder::ToFront},
                                                {"Move Backward", ZOrder::Backward},
                                                {"Move to Back", ZOrder::ToBack}};
    for (const auto& [text, order] : z) {
      // A structured binding cannot be captured by a lambda before C++20, so its value is copied
      // into a variable.
      const ZOrder zo = order;
      QAction* a = objectMenu_->addAction(text, this, [this, zo] {
        if (PlotTab* t = Plots().CurrentTab()) {
          if (ApplyZOrder(*t, zo)) MarkDocumentChanged();
        }
        Redraw();
      });
      // The name is the text without spaces, so "Move to Front" becomes "MovetoFront". The
      // enabling loop below finds the actions by these names, so changing a text here means
      // changing it there.
      a->setObjectName(QString(text).remove(' '));
    }
    objectMenu_->addSeparator();
    add("AddPoint1", "Add Point", [] {
      if (PlotTools* tools = PlotWindowTools()) tools->AddPoint();
    });
    add("DeletePoint1", "Delete Point", [] {
      if (PlotTools* tools = PlotWindowTools()) tools->DeletePoint();
    });
  }
  const PlotTab* t = Plots().CurrentTab();
  const int n = t != nullptr ? SelectedObjectCount(*t) : 0;
  // Reordering needs exactly one selected object and another one to pass. n is 1 only when there
  // is a tab, so t is not null on the right side.
  const bool zEnabled = n == 1 && t->Objects.size() > 1;
  for (const char* name : {"MoveForward", "MovetoFront", "MoveBackward", "MovetoBack"})
    if (QAction* a = objectMenu_->findChild<QAction*>(name)) a->setEnabled(zEnabled);
  const PlotObject* poly = nullptr;
  if (n == 1)
    for (const PlotObject& o : t->Objects)
      if (o.Selected && static_cast<PlotObjectKind>(o.ObjectType) == PlotObjectKind::PolyLine) poly = &o;
  if (QAction* a = objectMenu_->findChild<QAction*>("AddPoint1")) a->setEnabled(poly != nullptr && poly->SelectedPt > 0);
  // Deleting must leave a line of at least two points, so it takes a selected point and more than
  // two in total.
  if (QAction* a = objectMenu_->findChild<QAction*>("DeletePoint1"))
    a->setEnabled(poly != nullptr && poly->SelectedPt > 0 && poly->NPts > 2);
}

// ---- tab commands

void TPlotForm::TabMenu(const QPoint& at) {
  const int index = tabs_->tabAt(at);
  // tabAt gives -1 beside the tabs, and no menu opens there.
  if (index < 0) return;
  // The tab under the mouse becomes current first.
  if (index != Plots().Current) ShowTab(index);
  QMenu menu(this);
  menu.addAction("Information...", this, [this, index] { TabInformation(index); });
  menu.addAction("Rename...", this, [this, index] {
    PlotTab* t = Plots().Tab(index + 1);
    if (t == nullptr) return;
    bool ok = false;
    const QString s = QInputDialog::getText(this, "Rename Plot", "Title:", QLineEdit::Normal,
                                            QString::fromStdString(t->UserCaption), &ok);
    if (!ok) return;
    // The present values are read first and one field is replaced, so applying the whole record
    // leaves the other properties as they were.
    PlotTabInfo f = PlotTabInfoFor(Plots(), index);
    f.Title = s.toStdString();
    ApplyPlotTabInfo(Plots(), index, f);
    Sync();
  });
  menu.addAction("Tab Colour...", this, [this, index] {
    PlotTab* t = Plots().Tab(index + 1);
    if (t == nullptr) return;
    const QColor c = QColorDialog::getColor(TabQColor(t->Settings.TabColor, palette()), this, "Tab Colour");
    // A cancelled colour dialog returns an invalid colour.
    if (!c.isValid()) return;
    PlotTabInfo f = PlotTabInfoFor(Plots(), index);
    f.TabColor = StoredColor(c);
    ApplyPlotTabInfo(Plots(), index, f);
    Sync();
  });
  QAction* left = menu.addAction("Move Left", this, [this, index] { MoveTabTo(index, index - 1); });
  left->setEnabled(index > 0);
  QAction* right = menu.addAction("Move Right", this, [this, index] { MoveTabTo(index, index + 1); });
  right->setEnabled(index + 1 < Plots().Count());
  menu.addSeparator();
  menu.addAction("Duplicate", this, [this] { DuplicateCurrent(); });
  menu.addAction("Delete", this, [this, index] { DeleteTabAt(index); });
  // exec returns once the menu has closed, which is why the menu can be a local object.
  menu.exec(tabs_->mapToGlobal(at));
}

void TPlotForm::TabInformation(int index) {
  PlotList& list = Plots();
  if (index < 0 || index >= list.Count()) return;
  // Stores the current tab first, so the dialog shows its latest state.
  list.Freshen(list.Current + 1);
  if (index != list.Current) ShowTab(index);
  PlotTabInfo f = PlotTabInfoFor(list, index);
  switch (PlotDialogs().TabInfo(f)) {
    case PlotTabInfoAnswer::Ok: {
      // The answer can give the tab another place, so the index that comes back is shown and not
      // the one passed in.
      const int now = ApplyPlotTabInfo(list, index, f);
      Sync();
      ShowTab(now);
      break;
    }
    case PlotTabInfoAnswer::Duplicate: DuplicateCurrent(); break;
    case PlotTabInfoAnswer::Delete: DeleteTabAt(index); break;
    case PlotTabInfoAnswer::Cancel: break;
  }
}

void TPlotForm::DuplicateCurrent() {
  PlotList& list = Plots();
  if (list.CurrentTab() == nullptr) return;
  list.Freshen(list.Current + 1);
  // A negative index means that no copy was made.
  const int index = DuplicateTab(list, list.Current + 1, false);
  if (index < 0) return;
  Sync();
  ShowTab(index);
}

void TPlotForm::DeleteTabAt(int index) {
  PlotList& list = Plots();
  if (index < 0 || index >= list.Count()) return;
  editor_.Reset();
  // Deleting a plot by the user makes the shown solution stale.
  SolutionValues().Clear(1);
  // DeleteTab counts from 1 but returns the index, from 0, of the tab to show next. A negative
  // result means the list is now empty, and the window hides.
  const int next = DeleteTab(list, index + 1);
  if (next < 0) {
    Sync();
    HideFromMainWindow();
    return;
  }
  Sync();
  ShowTab(next);
}

void TPlotForm::MoveTabTo(int from, int to) {
  PlotList& list = Plots();
  list.Freshen(list.Current + 1);
  // A refused move leaves the strip as it is. The menu disables the moves beyond either end
  // beforehand.
  if (!MoveTab(list, from, to)) return;
  Sync();
  ShowTab(to);
}

// ---- life

bool TPlotForm::event(QEvent* e) {
  // The list may have changed while another window was active, so the strip is matched to it on
  // return.
  if (e->type() == QEvent::WindowActivate) {
    Sync();
    // Curves bound to tables follow them whenever the window comes up.
    if (PlotTab* t = Plots().CurrentTab()) {
      if (!t->Is3D() && RefreshHotWiredCurves(*t)) {
        Plots().Freshen(Plots().Current + 1);
        Redraw();
      }
    }
  }
  return TGForm::event(e);
}

void TPlotForm::ApplyTabWindowSize(const PlotTab& t) {
  // The window takes the size the tab was last shown at.
  QWidget* frame = Frame() != nullptr ? static_cast<QWidget*>(Frame()) : this;
  // Width and height must both be above 0; a tab without a stored size keeps the window as it is.
  // A maximized or minimized frame is not resized either.
  if (t.Settings.PlotWindowWidth > 0 && t.Settings.PlotWindowHeight > 0 && !frame->isMaximized() &&
      !frame->isMinimized()) {
    frame->resize(t.Settings.PlotWindowWidth, t.Settings.PlotWindowHeight);
  }
}

void TPlotForm::showEvent(QShowEvent* e) {
  TGForm::showEvent(e);
  // The screen can differ from one showing to the next, so the factors are worked out again here.
  FixFudge();
  Sync();
  if (const PlotTab* t = Plots().CurrentTab()) ApplyTabWindowSize(*t);
}

void TPlotForm::closeEvent(QCloseEvent* e) {
  // Closing only hides the window; the plots stay in the document.
  if (Plots().CurrentTab() != nullptr) {
    // The size is stored while the window is still visible, because StoreWindowSize skips a hidden
    // frame.
    StoreWindowSize();
    Plots().Freshen(Plots().Current + 1);
  }
  editor_.Reset();
  // Ignoring the event keeps Qt from closing the window itself; it is hidden on the next line
  // instead.
  e->ignore();
  HideFromMainWindow();
}

std::vector<std::string> TPlotForm::TabCaptions() const {
  std::vector<std::string> out;
  const PlotList& list = Plots();
  for (int i = 0; i < list.Count(); ++i)
    out.push_back(CaptionOf(list.Tabs[static_cast<size_t>(i)], i + 1).toStdString());
  return out;
}

// The current index counted from 0, or -1 when the list is empty or its index lies outside it.
int TPlotForm::CurrentTab() const {
  const PlotList& list = Plots();
  return list.Count() > 0 && list.Current >= 0 && list.Current < list.Count() ? list.Current : -1;
}

namespace {

// The Plot window as the menus' command target.
class PlotWindowCommands : public ChildWindowCommands {
 public:
  ChildEditQueries Queries() const override {
    ChildEditQueries q;
    // With no tab the queries keep their defaults. The plot type is that of the first curve, or 0
    // if there is none.
    if (const PlotTab* t = Plots().CurrentTab()) {
      q.plotTexts = static_cast<int>(t->Texts.size());
      q.plotObjects = static_cast<int>(t->Objects.size());
      q.plotType = t->Curves.empty() ? 0 : t->Curves[0].PlotType;
      q.plotToolBarVisible = t->Settings.ShowToolBar;
      q.canUndo = t->UndoType != 0;
      q.hasSelection = SelectedTextCount(*t) + SelectedObjectCount(*t) > 0;
    }
    return q;
  }
  // Cut, Copy and Paste of texts and objects go through the clipboard.
  void Cut() override {
    // Without the tools object the selection is still deleted, but nothing reaches the clipboard.
    if (PlotTools* tools = PlotWindowTools()) tools->Cut();
    else if (g_form != nullptr) g_form->CutSelection();
  }
  // Selected texts and objects are copied as such; with nothing selected
  // the plot goes to the clipboard as a picture.
  void Copy(bool) override {
    const PlotTab* t = Plots().CurrentTab();
    if (t != nullptr && SelectedTextCount(*t) + SelectedObjectCount(*t) == 0) {
      CopyCurrentPlot();
      return;
    }
    if (PlotTools* tools = PlotWindowTools()) tools->CopySelection();
  }
  void Paste() override {
    // Whether Ctrl is held is read at the moment of the call and passed on to the tools.
    if (PlotTools* tools = PlotWindowTools()) tools->Paste(QGuiApplication::keyboardModifiers() & Qt::ControlModifier);
  }
  void Delete() override {
    if (g_form != nullptr) g_form->CutSelection();
  }
  void Undo() override {
    Plots().DoUndo();
    MarkDocumentChanged();
    if (g_form != nullptr) g_form->Redraw();
  }
  void SelectAll() override {
    PlotTab* t = Plots().CurrentTab();
    if (t == nullptr) return;
    for (PlotText& x : t->Texts) x.Selected = true;
    for (PlotObject& o : t->Objects) o.Selected = true;
    if (g_form != nullptr) g_form->Redraw();
  }
  std::vector<std::string> TabCaptions() const override {
    return g_form != nullptr ? g_form->TabCaptions() : std::vector<std::string>{};
  }
  int CurrentTab() const override { return g_form != nullptr ? g_form->CurrentTab() : -1; }
  void SelectTab(int index) override {
    if (g_form != nullptr) g_form->ShowTab(index);
  }
};

// Holds no state of its own, so one object can serve successive forms.
PlotWindowCommands g_commands;

// After a document is read the Plot window shows its plots; before a save it
// stores the tab being edited. Other windows' handling is passed on.
class PlotDocumentWindows : public DocumentWindowsService {
 public:
  explicit PlotDocumentWindows(DocumentWindowsService* next) : next_(next) {}
  // The tab being edited is stored first, with its window size, and the next handler in the chain
  // follows.
  void StoreWindowState() override {
    if (Plots().CurrentTab() != nullptr) {
      if (g_form != nullptr) g_form->StoreWindowSize();
      Plots().Freshen(Plots().Current + 1);
    }
    if (next_ != nullptr) next_->StoreWindowState();
  }
  void ShowDocumentWindows() override {
    // The other windows are shown first, so the Plot window comes up after them.
    if (next_ != nullptr) next_->ShowDocumentWindows();
    if (g_form == nullptr) return;
    if (Plots().Count() == 0) {
      g_form->Sync();
      return;
    }
    // The index read with a document may lie outside the list: with 3 plots, -1 becomes 0 and 7
    // becomes 2.
    const int current = std::clamp(Plots().Current, 0, Plots().Count() - 1);
    g_form->ShowTab(current);
    ChildWindows().ShowChild(kSlotPlot);
  }

 private:
  DocumentWindowsService* next_;
};

}  // namespace

TPlotForm* PlotForm() { return g_form; }

// Creates the window on the first call and returns the same one while it exists. Once its
// destructor has cleared g_form, the next call builds a new one.
TPlotForm* AttachPlotWindow(ZorMainWindow* main) {
  if (g_form != nullptr) return g_form;
  g_form = new TPlotForm;
  AttachPlotTools(g_form);
  AttachPlotViewExtras(g_form);
  if (main != nullptr) {
    QMdiSubWindow* sub = main->AddChild(g_form, kSlotPlot - 1);
    sub->resize(680, 540);
  }
  InstallChildCommands(kSlotPlot, &g_commands);
  static PlotDocumentWindows* documentWindows = nullptr;
  // Wraps the installed document service unless this wrapper is already in front; wrapping it
  // again would store and show the plots twice. A service installed since then becomes the next
  // link of a new wrapper.
  if (&DocumentWindows() != documentWindows) {
    documentWindows = new PlotDocumentWindows(&DocumentWindows());
    InstallDocumentWindowsService(documentWindows);
  }
  return g_form;
}

}  // namespace zor
