/*
 * Shows the current 3-D plot tab on top of the plot window's canvas, with a panel of controls
 * below it. The controller holds one view state: the view draws from it and turns its camera, and
 * the panel's controls write into it. Refresh loads that state from the tab when a different tab
 * comes up, Store writes it back to the tab, and Redraw asks for a repaint. An event filter on the
 * window and its canvas triggers layout and refresh. Mouse presses that hit a text or drawn object
 * are passed to the canvas, so the 2-D editing code handles them.
 */
#include "plots/ui/plot3d_view.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTabBar>
#include <QVBoxLayout>
#include <map>

#include "core/document_state.h"
#include "core/numformat.h"
#include "core/ui/plain_text.h"
#include "plots/model/curve_layouts.h"
#include "plots/model/plot_list.h"
#include "plots/three_d/render3d.h"
#include "plots/window/plot_geometry.h"
#include "plots/ui/modify3d_dlg.h"
#include "plots/ui/plot_form.h"
#include "plots/ui/qpainter_plot_canvas.h"

namespace zor {

namespace {

// The map is made on first use and does not own the controllers; AttachPlot3D adds an entry and
// removes it when its form is destroyed.
std::map<TPlotForm*, Plot3DController*>& Controllers() {
  static std::map<TPlotForm*, Plot3DController*> m;
  return m;
}

// The range must be set before the value, because a slider clamps its value to the current range.
// With Qt's default of 0 to 99, a start of 300 would end up as 99.
QSlider* Slider(int lo, int hi, int value, QWidget* parent) {
  auto* s = new QSlider(Qt::Horizontal, parent);
  s->setRange(lo, hi);
  s->setValue(value);
  s->setMinimumWidth(70);
  return s;
}

// The state numbers differ from Qt's: here 1 is checked and 2 is partly checked, while Qt has 1
// for partly checked and 2 for checked. A plain cast would swap them.
Qt::CheckState TriState(int v) {
  return v == 0 ? Qt::Unchecked : v == 1 ? Qt::Checked : Qt::PartiallyChecked;
}
// The reverse of TriState, so 0, 1 and 2 come back unchanged after a round trip.
int TriValue(Qt::CheckState s) { return s == Qt::Unchecked ? 0 : s == Qt::Checked ? 1 : 2; }

// Shared by the grid value fields and the limits dialogs, so the same number reads alike in both.
std::string Auto4(double v) {
  DecForm f;
  f.Style = DecStyle::Auto;
  f.Digits = 4;
  return FormatNumber(v, f);
}

// A YScale of 2 on the first curve marks a points plot; a tab without curves does not count as
// one.
bool IsPointsTab(const PlotTab& t) { return !t.Curves.empty() && t.Curves[0].YScale == 2; }

}  // namespace

// ---- The view ----

Plot3DWidget::Plot3DWidget(Plot3DController* owner, QWidget* parent) : QWidget(parent), owner_(owner) {
  // Qt does not clear the widget before painting when this is set, so paintEvent has to cover the
  // whole area itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // A click gives the view the keyboard, which its key handlers need.
  setFocusPolicy(Qt::ClickFocus);
  // Without tracking, move events arrive only while a button is held, which is all that turning
  // and dragging need.
  setMouseTracking(false);
}

void Plot3DWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  PlotTab* t = Plots().CurrentTab();
  const QColor bg = palette().color(QPalette::Window);
  if (t == nullptr || !t->Is3D()) {
    p.fillRect(rect(), bg);
    return;
  }
  // The tab strip lies over the view's upper edge, so the scene starts below it and the strip's
  // band is filled with the background.
  const int top = owner_->Form()->TabStrip()->isVisible() ? owner_->Form()->TabStrip()->height() : 0;
  QPainterPlotCanvas canvas(p, true);
  Render3DOptions opt;
  // The mask drops the alpha byte and leaves 0xRRGGBB.
  opt.background = bg.rgb() & 0xFFFFFF;
  p.fillRect(QRect(0, 0, width(), top), bg);
  DrawPlot3D(*t, owner_->State(), canvas, {0, top, width(), height()}, DrawContext{}, opt);
  if (forwarding_) {
    // The outline of the text or object being moved, as the window draws it.
    TPlotForm* form = owner_->Form();
    // The editor works in canvas coordinates. This moves the painter's origin to where the canvas
    // origin falls in the view, so the outline lands under the pointer.
    p.translate(mapFromGlobal(form->Canvas()->mapToGlobal(QPoint(0, 0))));
    QPainterPlotCanvas overlay(p, true);
    form->Editor().PaintOverlay(overlay, form->EditEnv());
  }
}

// The view and the canvas are separate widgets, so the point goes through screen coordinates to
// get from one to the other.
QPoint Plot3DWidget::CanvasPointOf(const QMouseEvent* e) const {
  const QWidget* canvas = owner_->Form()->Canvas();
  return canvas->mapFromGlobal(mapToGlobal(e->position().toPoint()));
}

// The event is rebuilt because its position must be relative to the widget that receives it.
// sendEvent returns after the canvas has handled it, so a copy on the stack is enough, and the
// update then shows what changed.
void Plot3DWidget::Forward(const QMouseEvent* e) {
  const QPoint at = CanvasPointOf(e);
  QMouseEvent copy(e->type(), QPointF(at), e->globalPosition(), e->button(), e->buttons(), e->modifiers());
  copy.setTimestamp(e->timestamp());
  QCoreApplication::sendEvent(owner_->Form()->Canvas(), &copy);
  update();
}

void Plot3DWidget::mousePressEvent(QMouseEvent* e) {
  // A right press means what a double click means (the dialog of the text,
  // object or plot under the pointer).
  if (e->button() == Qt::RightButton) {
    QMouseEvent twice(QEvent::MouseButtonDblClick, e->position(), e->globalPosition(), Qt::LeftButton,
                      Qt::LeftButton, e->modifiers());
    // The constructor does not take over the original time stamp, so it is copied by hand.
    twice.setTimestamp(e->timestamp());
    Forward(&twice);
    return;
  }
  if (e->button() != Qt::LeftButton) return;
  // A press on a text or a drawn object of the tab selects and moves it as
  // on a 2-D tab; a press anywhere else turns the scene.
  if (PlotTab* t = Plots().CurrentTab()) {
    // Texts are tested first, by their hit rectangles; objects are tested only when no text was
    // hit.
    const QPoint at = CanvasPointOf(e);
    const CanvasPoint p{at.x(), at.y()};
    bool hit = false;
    for (const PlotText& text : t->Texts) hit = hit || InRect(TextHitRect(text), p);
    if (!hit && !t->Objects.empty()) {
      PlotTab probe;  // the hit test selects; the tab's selection stays
      probe.Objects = t->Objects;
      hit = OnObject(probe, p, false).index >= 0;
    }
    if (hit) {
      // The flag stays set until the release, so the whole drag goes to the canvas even when the
      // pointer leaves the item.
      forwarding_ = true;
      Forward(e);
      return;
    }
  }
  // Here the scene itself is being turned. The press position becomes the point the first steps
  // are measured from.
  startMove_ = true;
  rotating_ = true;
  owner_->State().mx = static_cast<int>(e->position().x());
  owner_->State().my = static_cast<int>(e->position().y());
}

void Plot3DWidget::mouseMoveEvent(QMouseEvent* e) {
  if (forwarding_) {
    Forward(e);
    return;
  }
  // A drag turns the scene only if it began with a press that missed the texts and objects.
  if (!rotating_ || !(e->buttons() & Qt::LeftButton)) return;
  if (e->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)) return;
  View3DState& v = owner_->State();
  // The turn uses the step since the last point: going from (100, 80) to (110, 75) passes 5 upward
  // and -10 sideways to OrbitCamera.
  const int x = static_cast<int>(e->position().x()), y = static_cast<int>(e->position().y());
  // The first move after a press only records the point.
  if (!startMove_) v.camera = OrbitCamera(v.camera, v.my - y, v.mx - x);
  // Moving the reference point along makes the next turn an increment on the camera already
  // turned.
  v.mx = x;
  v.my = y;
  startMove_ = false;
  update();
}

void Plot3DWidget::mouseReleaseEvent(QMouseEvent* e) {
  if (forwarding_) {
    // The move ends where the pointer was let go; nothing stays selected.
    Forward(e);
    forwarding_ = false;
    if (PlotTab* t = Plots().CurrentTab()) ClearPlotSelection(*t);
    update();
    return;
  }
  // The turned camera is written to the tab once, at the end of the drag; the moves before that
  // change just the controller's state.
  if (rotating_) owner_->Store();
  rotating_ = false;
}

void Plot3DWidget::mouseDoubleClickEvent(QMouseEvent* e) {
  // Qt sends a further release after a double click. Clearing both flags first keeps that release
  // from being taken as the end of a drag.
  rotating_ = forwarding_ = false;
  Forward(e);
}

void Plot3DWidget::keyPressEvent(QKeyEvent* e) {
  // The modifiers of a key event already include the key just pressed, so the second of Ctrl and
  // Shift turns the read-out on, in either order.
  const auto mods = e->modifiers();
  if ((mods & Qt::ControlModifier) && (mods & Qt::ShiftModifier)) owner_->ShowCoordinates(true);
  QWidget::keyPressEvent(e);
}

void Plot3DWidget::keyReleaseEvent(QKeyEvent* e) {
  // Letting go of either key ends the read-out, since it needs both.
  if (e->key() == Qt::Key_Control || e->key() == Qt::Key_Shift) owner_->ShowCoordinates(false);
  QWidget::keyReleaseEvent(e);
}

// ---- The panel ----

Plot3DPanel::Plot3DPanel(Plot3DController* owner, QWidget* parent) : QWidget(parent), owner_(owner) {
  setAutoFillBackground(true);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(4, 2, 4, 2);

  auto* view = new QVBoxLayout;
  FrontBtn = new QPushButton("Front", this);
  SideBtn = new QPushButton("Side", this);
  TopBtn = new QPushButton("Top", this);
  IsometricBtn = new QPushButton("Isometric", this);
  for (QPushButton* b : {FrontBtn, SideBtn, TopBtn, IsometricBtn}) view->addWidget(b);
  row->addLayout(view);

  auto* boxes = new QVBoxLayout;
  ShowAxesCB = new QCheckBox("Axes", this);
  ShowAxesCB->setTristate(true);
  ShowLegendCB = new QCheckBox("Legend", this);
  ColorCB = new QCheckBox("Color", this);
  ColorCB->setTristate(true);
  PerspectiveCB = new QCheckBox("Perspective", this);
  for (QCheckBox* b : {ShowAxesCB, ShowLegendCB, ColorCB, PerspectiveCB}) boxes->addWidget(b);
  row->addLayout(boxes);

  auto* size = new QGroupBox("Gridlines and Size", this);
  auto* sg = new QGridLayout(size);
  // The scale bars are centred on 0 and run equally far both ways; BarOfScale and ScaleOfBar
  // convert between bar position and scale factor.
  XScaleTB = Slider(-kScaleBarMax, kScaleBarMax, 0, size);
  YScaleTB = Slider(-kScaleBarMax, kScaleBarMax, 0, size);
  ZscaleTB = Slider(-kScaleBarMax, kScaleBarMax, 0, size);
  FocalLengthTB = Slider(10, 500, kFocalLengthStart, size);
  XGridLinesCB = new QCheckBox("X", size);
  YGridLinesCB = new QCheckBox("Y", size);
  sg->addWidget(new TextLabel("X", size), 0, 0);
  sg->addWidget(XScaleTB, 0, 1);
  sg->addWidget(new TextLabel("Y", size), 1, 0);
  sg->addWidget(YScaleTB, 1, 1);
  sg->addWidget(new TextLabel("Z", size), 2, 0);
  sg->addWidget(ZscaleTB, 2, 1);
  sg->addWidget(new TextLabel("Focal", size), 3, 0);
  sg->addWidget(FocalLengthTB, 3, 1);
  sg->addWidget(XGridLinesCB, 0, 2);
  sg->addWidget(YGridLinesCB, 1, 2);
  row->addWidget(size);

  auto* colour = new QVBoxLayout;
  ResolutionLabel = new TextLabel("Resolution", this);
  colour->addWidget(ResolutionLabel);
  ResolutionTB = Slider(0, 100, kResolutionStart, this);
  colour->addWidget(ResolutionTB);
  ColorBarLabel = new TextLabel("Color bar", this);
  colour->addWidget(ColorBarLabel);
  ColorBar1 = Slider(kColorBarMin, kColorBarMax, kColorBarStart, this);
  colour->addWidget(ColorBar1);
  ModPlot3DBtn = new QPushButton("Modify Plot", this);
  colour->addWidget(ModPlot3DBtn);
  row->addLayout(colour);

  auto* grid = new QGroupBox("Grid Position", this);
  auto* gg = new QGridLayout(grid);
  XGridCB = new QCheckBox("X", grid);
  YGridCB = new QCheckBox("Y", grid);
  ZGridCB = new QCheckBox("Z", grid);
  XGridPosition = Slider(-kGridPositionMax, kGridPositionMax, 0, grid);
  YGridPosition = Slider(-kGridPositionMax, kGridPositionMax, 0, grid);
  ZGridPosition = Slider(-kGridPositionMax, kGridPositionMax, 0, grid);
  XValue = new QLineEdit(grid);
  YValue = new QLineEdit(grid);
  ZValue = new QLineEdit(grid);
  // Index 0, 1, 2 stands for X, Y, Z, the same order as gridPosition in the view state.
  QCheckBox* planes[3] = {XGridCB, YGridCB, ZGridCB};
  QSlider* bars[3] = {XGridPosition, YGridPosition, ZGridPosition};
  QLineEdit* values[3] = {XValue, YValue, ZValue};
  for (int i = 0; i < 3; ++i) {
    values[i]->setMinimumWidth(64);
    values[i]->setMaximumWidth(80);
    gg->addWidget(planes[i], i, 0);
    gg->addWidget(bars[i], i, 1);
    gg->addWidget(values[i], i, 2);
  }
  row->addWidget(grid);

  auto* labels = new QGroupBox("Axis Scale and Labels", this);
  auto* lg = new QVBoxLayout(labels);
  AxisScalesCB = new QCheckBox("Axis scale values", labels);
  AxisNamesCB = new QCheckBox("Axis variable names", labels);
  lg->addWidget(AxisScalesCB);
  lg->addWidget(AxisNamesCB);
  row->addWidget(labels);
  row->addStretch(1);
  // Connecting comes last: the controls must exist by then, and the starting values set above do
  // not run the handlers.
  Wire();
}

// Setting a control emits its signal at once. While showing_ is set the handlers return early;
// otherwise loading a tab would mark the document changed and store the state again for each
// control.
void Plot3DPanel::ShowState(const View3DState& v, bool points) {
  showing_ = true;
  ShowAxesCB->setCheckState(TriState(v.axes));
  ShowLegendCB->setChecked(v.legend && !points);
  ColorCB->setCheckState(TriState(static_cast<int>(v.coloring)));
  PerspectiveCB->setChecked(v.perspective);
  XGridLinesCB->setChecked(v.gridLinesX);
  YGridLinesCB->setChecked(v.gridLinesY);
  XGridCB->setChecked(v.gridX);
  YGridCB->setChecked(v.gridY);
  ZGridCB->setChecked(v.gridZ);
  AxisScalesCB->setChecked(v.axisScales);
  AxisNamesCB->setChecked(v.axisNames);
  ResolutionTB->setValue(v.resolution);
  FocalLengthTB->setValue(v.focalLength);
  ColorBar1->setValue(v.colorBar);
  XScaleTB->setValue(BarOfScale(v.scaling.x));
  YScaleTB->setValue(BarOfScale(v.scaling.y));
  ZscaleTB->setValue(BarOfScale(v.scaling.z));
  XGridPosition->setValue(v.gridPosition[0]);
  YGridPosition->setValue(v.gridPosition[1]);
  ZGridPosition->setValue(v.gridPosition[2]);
  // A points plot has no surface to colour or grid.
  ModPlot3DBtn->setVisible(points);
  for (QWidget* w : std::initializer_list<QWidget*>{ColorCB, ColorBar1, ColorBarLabel, ResolutionTB, ResolutionLabel,
                                                    ShowLegendCB, XGridLinesCB, YGridLinesCB})
    w->setVisible(!points);
  // The enabling is done here as well as in the toggled handlers, because a box whose state does
  // not change emits no signal.
  XGridPosition->setEnabled(v.gridX);
  YGridPosition->setEnabled(v.gridY);
  ZGridPosition->setEnabled(v.gridZ);
  XValue->setEnabled(v.gridX);
  YValue->setEnabled(v.gridY);
  ZValue->setEnabled(v.gridZ);
  showing_ = false;
  // Writes the three value fields from the positions just loaded. Setting their text does not emit
  // editingFinished, so this needs no guard.
  for (int i = 0; i < 3; ++i) owner_->GridPositionChanged(i);
}

void Plot3DPanel::Wire() {
  Plot3DController* o = owner_;
  // Wraps a small setter into a full slot: it skips signals caused by ShowState, changes the
  // state, marks the document changed, stores the state in the tab and repaints. The order
  // matters, as Store writes whatever the state holds at that moment.
  auto changed = [this, o](auto fn, bool dirty = true) {
    return [this, o, fn, dirty](auto... args) {
      if (showing_) return;
      fn(o->State(), args...);
      if (dirty) MarkDocumentChanged();
      o->Store();
      o->Redraw();
    };
  };
  connect(FrontBtn, &QPushButton::clicked, this, [o] { o->SetCamera(kCameraFront); });
  connect(SideBtn, &QPushButton::clicked, this, [o] { o->SetCamera(kCameraSide); });
  connect(TopBtn, &QPushButton::clicked, this, [o] { o->SetCamera(kCameraTop); });
  connect(IsometricBtn, &QPushButton::clicked, this, [o] { o->Isometric(); });
  connect(ModPlot3DBtn, &QPushButton::clicked, this, [o] { o->OpenModifyDialog(); });
  // stateChanged is used for the three-state boxes because toggled carries only true or false and
  // would lose the partly checked state.
  connect(ShowAxesCB, &QCheckBox::stateChanged, this,
          changed([](View3DState& v, int s) { v.axes = TriValue(static_cast<Qt::CheckState>(s)); }));
  connect(ColorCB, &QCheckBox::stateChanged, this, changed([](View3DState& v, int s) {
            v.coloring = static_cast<SurfaceColoring>(TriValue(static_cast<Qt::CheckState>(s)));
          }));
  connect(PerspectiveCB, &QCheckBox::toggled, this, changed([](View3DState& v, bool on) { v.perspective = on; }));
  connect(XGridLinesCB, &QCheckBox::toggled, this, changed([](View3DState& v, bool on) { v.gridLinesX = on; }));
  connect(YGridLinesCB, &QCheckBox::toggled, this, changed([](View3DState& v, bool on) { v.gridLinesY = on; }));
  connect(AxisScalesCB, &QCheckBox::toggled, this, changed([](View3DState& v, bool on) { v.axisScales = on; }));
  connect(AxisNamesCB, &QCheckBox::toggled, this, changed([](View3DState& v, bool on) { v.axisNames = on; }));
  // The legend flag is also kept in the first curve's X[4], so it is written there only when X has
  // at least five elements. Switching the legend either way puts the colour bar back to its start.
  connect(ShowLegendCB, &QCheckBox::toggled, this, [this, o](bool on) {
    if (showing_) return;
    o->State().legend = on;
    if (PlotTab* t = Plots().CurrentTab(); t != nullptr && !t->Curves.empty() && t->Curves[0].X.size() > 4)
      t->Curves[0].X[4] = on ? 1 : 0;
    o->State().colorBar = kColorBarStart;
    // Guards the slider change so that the colour bar's own handler does not store and repaint in
    // addition to the calls below.
    showing_ = true;
    ColorBar1->setValue(kColorBarStart);
    showing_ = false;
    o->Store();
    o->Redraw();
  });
  connect(ResolutionTB, &QSlider::valueChanged, this, changed([](View3DState& v, int p) { v.resolution = p; }));
  connect(FocalLengthTB, &QSlider::valueChanged, this, changed([](View3DState& v, int p) { v.focalLength = p; }));
  connect(ColorBar1, &QSlider::valueChanged, this, changed([](View3DState& v, int p) { v.colorBar = p; }));
  connect(XScaleTB, &QSlider::valueChanged, this, changed([](View3DState& v, int p) { v.scaling.x = ScaleOfBar(p); }));
  connect(YScaleTB, &QSlider::valueChanged, this, changed([](View3DState& v, int p) { v.scaling.y = ScaleOfBar(p); }));
  connect(ZscaleTB, &QSlider::valueChanged, this, changed([](View3DState& v, int p) { v.scaling.z = ScaleOfBar(p); }));
  // Right-clicking the X or Y scale bar opens the limits for that axis; the Z bar is left out, as
  // ScaleLimits handles axes 0 and 1.
  for (int axis = 0; axis < 2; ++axis) {
    QSlider* bar = axis == 0 ? XScaleTB : YScaleTB;
    bar->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(bar, &QWidget::customContextMenuRequested, this, [o, axis] { o->ScaleLimits(axis); });
  }
  QCheckBox* planes[3] = {XGridCB, YGridCB, ZGridCB};
  QSlider* bars[3] = {XGridPosition, YGridPosition, ZGridPosition};
  QLineEdit* values[3] = {XValue, YValue, ZValue};
  for (int i = 0; i < 3; ++i) {
    // The enabling comes before the showing_ test, so bar and field follow the box while a tab is
    // being loaded too.
    connect(planes[i], &QCheckBox::toggled, this, [this, o, i, bars, values](bool on) {
      bars[i]->setEnabled(on);
      values[i]->setEnabled(on);
      if (showing_) return;
      (i == 0 ? o->State().gridX : i == 1 ? o->State().gridY : o->State().gridZ) = on;
      MarkDocumentChanged();
      o->Store();
      o->Redraw();
    });
    connect(bars[i], &QSlider::valueChanged, this, [this, o, i](int p) {
      if (showing_) return;
      // The state must hold the new position before GridPositionChanged, which computes the
      // field's text from it.
      o->State().gridPosition[static_cast<size_t>(i)] = p;
      o->GridPositionChanged(i);
      MarkDocumentChanged();
      o->Store();
      o->Redraw();
    });
    // A typed value takes the long way round: ValueEdited moves the bar, and the bar's handler
    // above updates the state, the field and the tab.
    connect(values[i], &QLineEdit::editingFinished, this, [o, i] { o->ValueEdited(i); });
    bars[i]->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(bars[i], &QWidget::customContextMenuRequested, this, [o, i] { o->GridLimits(i); });
  }
}

// ---- The controller ----

Plot3DController::Plot3DController(TPlotForm* form) : QObject(form), form_(form) {
  // View and panel are children of the form, which deletes them. They stay hidden until Refresh
  // finds a 3-D tab.
  view_ = new Plot3DWidget(this, form);
  panel_ = new Plot3DPanel(this, form);
  view_->hide();
  panel_->hide();
  // The filter on the form catches resizing, showing and keys; the one on the canvas catches its
  // repaints and the keys it receives.
  form->installEventFilter(this);
  form->Canvas()->installEventFilter(this);
  connect(form->TabStrip(), &QTabBar::currentChanged, this, [this] { Refresh(); });
}

// Up and Down are swallowed while the view shows; the other events watched here go on to their
// normal handling.
bool Plot3DController::eventFilter(QObject* o, QEvent* e) {
  if (o == form_ && (e->type() == QEvent::Resize || e->type() == QEvent::Show)) {
    Layout();
  } else if (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) {
    // The read-out follows Shift and Ctrl wherever the window has the keys.
    const auto* k = static_cast<QKeyEvent*>(e);
    // Up and Down bring the view nearer or farther while it shows.
    if (e->type() == QEvent::KeyPress && view_->isVisible() &&
        (k->key() == Qt::Key_Up || k->key() == Qt::Key_Down)) {
      // Going through the slider keeps the panel in step, holds the value within 10 to 500 and
      // lets the slider's handler store and repaint.
      panel_->FocalLengthTB->setValue(SteppedFocalLength(state_.focalLength, k->key() == Qt::Key_Up));
      return true;
    }
    if (e->type() == QEvent::KeyPress && (k->modifiers() & Qt::ControlModifier) &&
        (k->modifiers() & Qt::ShiftModifier))
      ShowCoordinates(true);
    else if (e->type() == QEvent::KeyRelease && (k->key() == Qt::Key_Control || k->key() == Qt::Key_Shift))
      ShowCoordinates(false);
  } else if (o == form_->Canvas() && e->type() == QEvent::Paint) {
    // The window repaints after any change of its tabs: follow it.
    Refresh();
  }
  return QObject::eventFilter(o, e);
}

// The panel takes its preferred height at the bottom and the view gets the rest: in a form 480
// high with a panel of 120, the view is 360 high and the panel starts at 360. A hidden panel
// counts as 0.
void Plot3DController::Layout() {
  const int panelH = panel_->isVisible() ? panel_->sizeHint().height() : 0;
  panel_->setGeometry(0, form_->height() - panelH, form_->width(), panelH);
  view_->setGeometry(0, 0, form_->width(), form_->height() - panelH);
  // The view covers the form from the top edge, so the tab strip has to be lifted above it to stay
  // visible and clickable.
  form_->TabStrip()->raise();
}

// This runs at each repaint of the canvas, so the state is loaded from the tab only when the tab
// index changed or the view was hidden. Loading it each time would undo a turn in progress, which
// is not stored until the mouse is released.
void Plot3DController::Refresh() {
  PlotList& list = Plots();
  PlotTab* t = list.CurrentTab();
  const bool is3D = t != nullptr && t->Is3D();
  if (!is3D) {
    // With no tab recorded, the next 3-D tab is loaded afresh even if it has the same index as the
    // last one.
    tabShown_ = -1;
    if (view_->isVisible()) view_->hide();
    if (panel_->isVisible()) panel_->hide();
    form_->setMinimumWidth(0);
    return;
  }
  // The panel's rows need the width of a 640-pixel window.
  form_->setMinimumWidth(kMinimumWidth3D);
  if (tabShown_ != list.Current || !view_->isVisible()) {
    tabShown_ = list.Current;
    state_ = ViewOfTab(*t);
    panel_->ShowState(state_, IsPointsTab(*t));
    view_->show();
    // Layout has to follow this line, because it asks whether the panel is visible.
    panel_->setVisible(t->Settings.ShowToolBar);
    Layout();
  }
  // The repaint is requested even when nothing was reloaded, since the tab's texts, objects or
  // curves may have changed.
  view_->update();
}

// Writes the state to the current tab; without a 3-D tab there is nowhere to put it and nothing
// happens.
void Plot3DController::Store() {
  PlotList& list = Plots();
  PlotTab* t = list.CurrentTab();
  if (t == nullptr || !t->Is3D()) return;
  Plot3DView stored = StoredViewOf(state_, *t);
  // The view's place and size go with the tab (printing and pictures use them).
  if (view_->isVisible() && view_->width() > 0 && view_->height() > 0) {
    stored.Left = static_cast<int16_t>(view_->x());
    stored.Top = static_cast<int16_t>(view_->y());
    // The stored fields are 16 bits wide with a maximum of 32767, so the size is capped at 32000
    // before the cast.
    stored.Width = static_cast<int16_t>(std::min(view_->width(), 32000));
    stored.Height = static_cast<int16_t>(std::min(view_->height(), 32000));
  }
  // Current counts from 0 while Freshen takes a number counted from 1.
  list.Freshen(list.Current + 1, &stored);
}

void Plot3DController::Redraw() { view_->update(); }

void Plot3DController::SetCamera(Vec3 p) {
  state_.camera = p;
  Store();
  Redraw();
}

// Besides the camera this moves the grid planes to the ends of their bars, so the panel has to be
// shown again; SetCamera leaves the planes alone and needs no such step.
void Plot3DController::Isometric() {
  state_.camera = kCameraIsometric;
  state_.gridPosition = {-kGridPositionMax, kGridPositionMax, -kGridPositionMax};
  panel_->ShowState(state_, IsPointsTab(*Plots().CurrentTab()));
  Store();
  Redraw();
}

// Turns a bar position into the axis value shown beside it. The first curve holds the limits: X[1]
// to X[2] for X, Y[1] to Y[2] for Y, and X[3] to Y[3] for Z, hence the test for four elements. The
// log setting is looked up for X and Y alone.
void Plot3DController::GridPositionChanged(int axis) {
  PlotTab* t = Plots().CurrentTab();
  if (t == nullptr || t->Curves.empty()) return;
  const PlotCurve& c = t->Curves[0];
  if (c.X.size() < 4 || c.Y.size() < 4) return;
  const double lo = axis == 0 ? c.X[1] : axis == 1 ? c.Y[1] : c.X[3];
  const double hi = axis == 0 ? c.X[2] : axis == 1 ? c.Y[2] : c.Y[3];
  const bool logAxis = (axis == 0 || axis == 1) && c.LogLinear[static_cast<size_t>(axis)] == 1;
  QLineEdit* field = axis == 0 ? panel_->XValue : axis == 1 ? panel_->YValue : panel_->ZValue;
  const double v = GridPositionValue(state_.gridPosition[static_cast<size_t>(axis)], lo, hi, logAxis);
  field->setText(QString::fromStdString(Auto4(v)));
  // Leaves the field marked as untouched, which ValueEdited relies on to tell typed text from text
  // set here.
  field->setModified(false);
}

// editingFinished also comes when the focus merely leaves the field. The field shows a value
// rounded to four digits, so acting on unedited text could shift the plane slightly.
void Plot3DController::ValueEdited(int axis) {
  QLineEdit* field = axis == 0 ? panel_->XValue : axis == 1 ? panel_->YValue : panel_->ZValue;
  if (!field->isModified()) return;
  field->setModified(false);
  PlotTab* t = Plots().CurrentTab();
  if (t == nullptr || t->Curves.empty() || t->Curves[0].X.size() < 4 || t->Curves[0].Y.size() < 4) return;
  bool ok = false;
  const double v = field->text().trimmed().toDouble(&ok);
  // Text that is not a number leaves the plane where it is and is selected, ready to be typed
  // over.
  if (!ok) {
    QApplication::beep();
    field->selectAll();
    return;
  }
  const PlotCurve& c = t->Curves[0];
  const double lo = axis == 0 ? c.X[1] : axis == 1 ? c.Y[1] : c.X[3];
  const double hi = axis == 0 ? c.X[2] : axis == 1 ? c.Y[2] : c.Y[3];
  QSlider* bar = axis == 0 ? panel_->XGridPosition : axis == 1 ? panel_->YGridPosition : panel_->ZGridPosition;
  // If the bar moves, its valueChanged handler does the rest: state, field text, change mark,
  // store and repaint.
  bar->setValue(GridPositionOfValue(v, lo, hi));
}

void Plot3DController::ShowCoordinates(bool on) {
  PlotTab* t = Plots().CurrentTab();
  if (on) {
    // The read-out needs both the X and the Y grid plane switched on.
    if (t == nullptr || !t->Is3D() || !state_.gridX || !state_.gridY) return;
    // Repeated key presses call this again while the read-out is on. Saving the caption just the
    // first time keeps the coordinates from being taken for the real caption.
    if (!coordinates_) saveCaption_ = form_->windowTitle();
    coordinates_ = true;
    form_->setWindowTitle(QString::fromStdString(
        Do3DCoordinates(t->Curves[0], state_, form_->windowTitle().toStdString())));
  } else if (coordinates_) {
    coordinates_ = false;
    form_->setWindowTitle(saveCaption_);
  }
}

void Plot3DController::OpenModifyDialog() {
  TModify3DDlg dlg(form_);
  dlg.exec();
  // The dialog may have deleted the tab or the curves: show what is left.
  form_->Sync();
  // A deleted tab may leave another tab at the same index, which Refresh would take for the one
  // already shown; -1 forces it to reload the state and the panel.
  tabShown_ = -1;
  Refresh();
}

namespace {

// A minimum and a maximum to edit; stays open while a field does not read
// as a number. True on OK with the typed values.
bool AskLimits(QWidget* parent, const std::string& title, Range shown, Range& typed) {
  QDialog dlg(parent);
  dlg.setObjectName("ScaleMinMax");
  dlg.setWindowTitle(QString::fromStdString(title));
  auto* form = new QFormLayout(&dlg);
  auto* minEdit = new QLineEdit(QString::fromStdString(Auto4(shown.min)), &dlg);
  auto* maxEdit = new QLineEdit(QString::fromStdString(Auto4(shown.max)), &dlg);
  minEdit->setObjectName("MinEdit");
  maxEdit->setObjectName("MaxEdit");
  form->addRow("Minimum", minEdit);
  form->addRow("Maximum", maxEdit);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
  form->addRow(buttons);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, [&] {
    bool okMin = false, okMax = false;
    typed.min = minEdit->text().trimmed().toDouble(&okMin);
    typed.max = maxEdit->text().trimmed().toDouble(&okMax);
    // The cursor goes to the field that failed, or to the minimum when both did.
    if (!okMin || !okMax) {
      QApplication::beep();
      (okMin ? maxEdit : minEdit)->selectAll();
      (okMin ? maxEdit : minEdit)->setFocus();
      return;
    }
    dlg.accept();
  });
  return dlg.exec() == QDialog::Accepted;
}

}  // namespace

// Axis 0 is X and 1 is Y. The dialog speaks in axis values, while the state keeps a sampling range
// that ScaleLimitsShown and SamplingOfLimits translate using the curve's limits lo and hi.
void Plot3DController::ScaleLimits(int axis) {
  PlotTab* t = Plots().CurrentTab();
  if (t == nullptr || !t->Is3D() || t->Curves[0].X.size() < 4 || t->Curves[0].Y.size() < 4) return;
  const PlotCurve& c = t->Curves[0];
  const double lo = axis == 0 ? c.X[1] : c.Y[1], hi = axis == 0 ? c.X[2] : c.Y[2];
  // A reference into the state, so the assignment after the dialog changes the view itself.
  Range& sampling = axis == 0 ? state_.samplingX : state_.samplingY;
  Range typed;
  const std::string title = "Scale limits for " + c.AxisName[static_cast<size_t>(axis)] +
                            (axis == 0 ? " (X-axis)" : " (Y-axis)");
  // Cancel leaves the state as it was, and so does an axis whose two ends are equal, since limits
  // cannot be related to a span of zero.
  if (!AskLimits(form_, title, ScaleLimitsShown(sampling, lo, hi), typed) || !(hi != lo)) return;
  sampling = SamplingOfLimits(typed, lo, hi);
  Store();
  Redraw();
}

// Works like ScaleLimits but on the span of a grid plane, and takes Z as axis 2 as well.
void Plot3DController::GridLimits(int axis) {
  PlotTab* t = Plots().CurrentTab();
  if (t == nullptr || !t->Is3D() || axis < 0 || axis > 2 || t->Curves[0].X.size() < 4 || t->Curves[0].Y.size() < 4)
    return;
  const PlotCurve& c = t->Curves[0];
  // The values the position bar runs over.
  const double lo = axis == 0 ? c.X[1] : axis == 1 ? c.Y[1] : c.X[3];
  const double hi = axis == 0 ? c.X[2] : axis == 1 ? c.Y[2] : c.Y[3];
  // The Z name comes from the contour variable, because AxisName is used here for X and Y only.
  const std::string name = axis < 2 ? c.AxisName[static_cast<size_t>(axis)] : c.ContourVarAxisName;
  const std::string title =
      "Grid limits for " + name + (axis == 0 ? " (X-axis)" : axis == 1 ? " (Y-axis)" : " (Z-axis)");
  Range& span = state_.gridSpan[static_cast<size_t>(axis)];
  Range typed;
  if (!AskLimits(form_, title, ScaleLimitsShown(span, lo, hi), typed) || !(hi != lo)) return;
  span = SamplingOfLimits(typed, lo, hi);
  GridPositionChanged(axis);
  Redraw();
}

// A second call for the same form returns the controller it already has, so the form never gets
// two views or two event filters from here. The controller is the form's child and is deleted with
// it.
Plot3DController* AttachPlot3D(TPlotForm* form) {
  auto& m = Controllers();
  if (auto it = m.find(form); it != m.end()) return it->second;
  auto* c = new Plot3DController(form);
  m[form] = c;
  // Without this, a later form at the same address would be given a pointer to a deleted
  // controller. The form is used purely as a key here, as it is already being destroyed.
  QObject::connect(form, &QObject::destroyed, [form] { Controllers().erase(form); });
  return c;
}

// Looks up without creating, and gives null for a form that was never attached.
Plot3DController* Plot3DOf(TPlotForm* form) {
  auto& m = Controllers();
  auto it = m.find(form);
  return it == m.end() ? nullptr : it->second;
}

}  // namespace zor
