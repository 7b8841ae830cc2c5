/*
 * Draws a red cross and a coordinate read-out over the Plot window by filtering the events of the
 * form and its canvas. Turning it on calls SetupCrossHairs for the current tab and keeps the
 * result in readout_. Follow needs that result to turn a pointer position into text, so SetOn has
 * to come first and runs again when the tab changes. Mouse moves on the canvas reach Follow, which
 * clamps the point and hands it to the overlay; Shift with Ctrl drives the same path.
 */
#include "plots/ui/crosshairs.h"

#include <QCursor>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTabBar>
#include <map>

#include "core/ui/plain_text.h"
#include "plots/model/plot_list.h"
#include "plots/ui/plot_form.h"

namespace zor {

namespace {
// Holds no ownership: each controller is a child of its form, and its entry goes when the form is
// destroyed.
std::map<TPlotForm*, CrossHairsController*>& Controllers() {
  static std::map<TPlotForm*, CrossHairsController*> m;
  return m;
}
}  // namespace

CrossHairsOverlay::CrossHairsOverlay(QWidget* parent) : QWidget(parent) {
  // Mouse events must pass through to the canvas, because the controller's filter there is what
  // moves the cross.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  setAttribute(Qt::WA_TranslucentBackground);
}

void CrossHairsOverlay::SetCross(const QPoint& p, const QRect& plot) {
  at_ = p;
  plot_ = plot;
  update();
}

void CrossHairsOverlay::Clear() {
  // An x of -9999 means no cross; paintEvent tests x alone, so the y beside it does not matter.
  at_ = {-9999, 0};
  update();
}

void CrossHairsOverlay::paintEvent(QPaintEvent*) {
  if (at_.x() == -9999) return;
  QPainter p(this);
  p.setPen(QPen(Qt::red, 1));
  p.drawLine(plot_.left(), at_.y(), plot_.right(), at_.y());
  p.drawLine(at_.x(), plot_.bottom(), at_.x(), plot_.top());
}

CrossHairsController::CrossHairsController(TPlotForm* form) : QObject(form), form_(form) {
  overlay_ = new CrossHairsOverlay(form->Canvas());
  overlay_->hide();
  status_ = new TextLabel(form);
  status_->setFrameShape(QFrame::Panel);
  status_->setFrameShadow(QFrame::Sunken);
  status_->setAutoFillBackground(true);
  status_->hide();
  form->installEventFilter(this);
  form->Canvas()->installEventFilter(this);
  connect(form->TabStrip(), &QTabBar::currentChanged, this, [this] {
    if (on_) SetOn(true);  // the new tab's scales
  });
}

void CrossHairsController::Layout() {
  overlay_->setGeometry(form_->Canvas()->rect());
  // A sizeHint of 18 in a form 400 high gives h = 20, so the strip sits on the bottom edge from y
  // = 380.
  const int h = status_->sizeHint().height() + 2;
  status_->setGeometry(0, form_->height() - h, form_->width(), h);
  if (on_) {
    overlay_->raise();
    status_->raise();
  }
}

void CrossHairsController::SetOn(bool on) {
  on_ = on;
  overlay_->Clear();
  status_->clear();
  PlotTab* t = Plots().CurrentTab();
  // No cross-hairs on a 3-D tab.
  if (on && t != nullptr && !t->Is3D()) {
    readout_ = SetupCrossHairs(*t);
    // Without tracking, Qt sends moves only while a mouse button is down.
    form_->Canvas()->setMouseTracking(true);
    overlay_->show();
    status_->show();
  } else {
    // On a 3-D tab on_ still holds the request, so moving to a 2-D tab brings the cross-hairs
    // back.
    form_->Canvas()->setMouseTracking(false);
    overlay_->hide();
    status_->hide();
    form_->Canvas()->update();
  }
  Layout();
}

void CrossHairsController::Follow(QPoint p) {
  if (!on_) return;
  PlotTab* t = Plots().CurrentTab();
  if (t == nullptr || t->Is3D() || t->Curves.empty()) return;
  const CanvasPoint c = ClampToPlotArea(*t, {p.x(), p.y()});
  const std::string s = CoordInfo(*t, readout_, c);
  status_->setText(s.empty() ? QString() : QString::fromStdString(" " + s));
  status_->repaint();
  overlay_->SetCross({c.x, c.y}, QRect(QPoint(t->H0, t->VMax), QPoint(t->HMax, t->V0)));
}

bool CrossHairsController::eventFilter(QObject* o, QEvent* e) {
  if (o == form_ && (e->type() == QEvent::Resize || e->type() == QEvent::Show)) Layout();
  if (o == form_->Canvas() && e->type() == QEvent::MouseMove && on_)
    Follow(static_cast<QMouseEvent*>(e)->position().toPoint());
  if ((o == form_ || o == form_->Canvas()) && (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease)) {
    const auto* k = static_cast<QKeyEvent*>(e);
    const bool both = (k->modifiers() & Qt::ShiftModifier) && (k->modifiers() & Qt::ControlModifier);
    if (e->type() == QEvent::KeyPress && both && !on_ && !k->isAutoRepeat()) {
      const PlotTab* t = Plots().CurrentTab();
      if (t != nullptr && !t->Is3D() && !t->Curves.empty()) {
        // Marks cross-hairs that the keys turned on, so letting go of Shift or Ctrl does not
        // switch off those set on by the button.
        momentary_ = true;
        SetOn(true);
        Follow(form_->Canvas()->mapFromGlobal(QCursor::pos()));
      }
    } else if (e->type() == QEvent::KeyRelease && momentary_ && !k->isAutoRepeat() &&
               (k->key() == Qt::Key_Shift || k->key() == Qt::Key_Control)) {
      momentary_ = false;
      SetOn(false);
    }
  }
  return QObject::eventFilter(o, e);
}

CrossHairsController* AttachCrossHairs(TPlotForm* form) {
  auto& m = Controllers();
  if (auto it = m.find(form); it != m.end()) return it->second;
  auto* c = new CrossHairsController(form);
  m[form] = c;
  QObject::connect(form, &QObject::destroyed, [form] { Controllers().erase(form); });
  return c;
}

CrossHairsController* CrossHairsOf(TPlotForm* form) {
  auto it = Controllers().find(form);
  return it == Controllers().end() ? nullptr : it->second;
}

}  // namespace zor
