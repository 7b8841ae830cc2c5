/*
 * Gives a window two scroll bars whose values are the offset between drawing and window
 * coordinates. A caller hands in the drawing's extent, which WidenByControls can first grow by the
 * controls, and Layout turns it into ranges, places and visibility. An event filter on the window
 * runs Layout again on a resize and moves the bars by the wheel. Each changed value repaints the
 * window and emits Scrolled.
 */
#include "diagram/ui/diagram_scroll.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <QWidget>
#include <algorithm>

namespace zor {

DiagramScrollBars::DiagramScrollBars(QWidget* window)
    : QObject(window), window_(window), h_(new QScrollBar(Qt::Horizontal, window)),
      v_(new QScrollBar(Qt::Vertical, window)) {
  // Both bars start hidden with an empty range, so the offset stays at 0, 0 until Layout finds
  // something to scroll. Without a focus policy, a click on a bar leaves the keyboard focus where
  // it was.
  for (QScrollBar* b : {h_, v_}) {
    b->hide();
    b->setRange(0, 0);
    b->setFocusPolicy(Qt::NoFocus);
    connect(b, &QScrollBar::valueChanged, this, [this] {
      window_->update();
      emit Scrolled();
    });
  }
  window_->installEventFilter(this);
}

QPoint DiagramScrollBars::Offset() const { return {h_->value(), v_->value()}; }

void DiagramScrollBars::SetOffset(QPoint p) {
  h_->setValue(p.x());
  v_->setValue(p.y());
}

void DiagramScrollBars::SetBottomBar(QWidget* bar) {
  bottom_ = bar;
  Layout();
}

int DiagramScrollBars::BottomHeight() const {
  return bottom_ != nullptr && !bottom_->isHidden() ? bottom_->sizeHint().height() : 0;
}

QSize DiagramScrollBars::Client() const {
  return {window_->width() - (v_->isVisible() ? v_->sizeHint().width() : 0),
          window_->height() - BottomHeight() - (h_->isVisible() ? h_->sizeHint().height() : 0)};
}

void DiagramScrollBars::SetExtent(const CanvasRect& extent) {
  extent_ = extent.left > extent.right ? CanvasRect{0, 0, 0, 0} : extent;
  Layout();
}

void DiagramScrollBars::EnsureVisible(const QRect& r) {
  const QSize c = Client();
  auto axis = [](int pos, int lo, int hi, int client) {
    // hi is one past the last pixel. With a client height of 335 at position 0, a span from 520 to
    // 545 gives 210, just enough to show its lower edge.
    if (hi - lo >= client || lo < pos) return lo;
    if (hi > pos + client) return hi - client;
    return pos;
  };
  const QPoint now = Offset();
  SetOffset({axis(now.x(), r.left(), r.right() + 1, c.width()), axis(now.y(), r.top(), r.bottom() + 1, c.height())});
}

const char* const kFixedOnWindow = "zorFixedOnWindow";

void WidenByControls(const QWidget* window, QPoint scroll, CanvasRect& extent) {
  for (QWidget* w : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    // Controls kept at a place on the window (not on the drawing) do not count.
    if (w->isHidden() || qobject_cast<QScrollBar*>(w) != nullptr || w->property(kFixedOnWindow).toBool()) continue;
    const bool control = qobject_cast<QAbstractButton*>(w) != nullptr || qobject_cast<QGroupBox*>(w) != nullptr ||
                         qobject_cast<QComboBox*>(w) != nullptr || qobject_cast<QAbstractSlider*>(w) != nullptr;
    if (!control) continue;
    // Adding the scroll gives the same place on the drawing at every offset. QRect::right() is the
    // last pixel inside, hence the + 1 below.
    const QRect r = w->geometry().translated(scroll);
    if (extent.left > extent.right) extent = {r.left(), r.top(), r.right() + 1, r.bottom() + 1};
    extent.left = std::min(extent.left, r.left());
    extent.top = std::min(extent.top, r.top());
    extent.right = std::max(extent.right, r.right() + 1);
    extent.bottom = std::max(extent.bottom, r.bottom() + 1);
  }
}

void DiagramScrollBars::Layout() {
  const int bw = v_->sizeHint().width(), bh = h_->sizeHint().height();
  const int sb = BottomHeight();
  const int height = window_->height() - sb;
  if (sb > 0) bottom_->setGeometry(0, height, window_->width(), sb);
  const int right = std::max(0, extent_.right), bottom = std::max(0, extent_.bottom);
  // A bar takes room from the other direction, so decide both together.
  bool needH = right > window_->width(), needV = bottom > height;
  if (needH && !needV) needV = bottom > height - bh;
  // With 15 pixel bars and no bottom bar, a 600 by 350 window and an extent of 595 by 400 first
  // need only the vertical bar. That leaves 585 across, so both are shown, with ranges up to 10
  // and 65.
  if (needV && !needH) needH = right > window_->width() - bw;
  const int cw = window_->width() - (needV ? bw : 0), ch = height - (needH ? bh : 0);
  // A shorter range can pull the value back, which emits Scrolled at once, before the bars are
  // placed or shown below.
  h_->setRange(0, needH ? right - cw : 0);
  v_->setRange(0, needV ? bottom - ch : 0);
  h_->setPageStep(std::max(1, cw));
  v_->setPageStep(std::max(1, ch));
  h_->setSingleStep(10);
  v_->setSingleStep(10);
  h_->setGeometry(0, height - bh, cw, bh);
  v_->setGeometry(window_->width() - bw, 0, bw, ch);
  h_->setVisible(needH);
  v_->setVisible(needV);
}

bool DiagramScrollBars::eventFilter(QObject* watched, QEvent* e) {
  if (watched != window_) return false;
  switch (e->type()) {
    case QEvent::Resize: Layout(); break;
    case QEvent::Wheel: {
      auto* w = static_cast<QWheelEvent*>(e);
      // A wheel notch of 120 becomes 30 pixels.
      const int dy = -w->angleDelta().y() / 4;
      QScrollBar* bar = (w->modifiers() & Qt::ShiftModifier) || w->angleDelta().y() == 0 ? h_ : v_;
      bar->setValue(bar->value() + (dy != 0 ? dy : -w->angleDelta().x() / 4));
      return true;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
      const int key = static_cast<QKeyEvent*>(e)->key();
      if (key == Qt::Key_Control || key == Qt::Key_Shift) window_->update();
      break;
    }
    default: break;
  }
  return false;
}

}  // namespace zor
