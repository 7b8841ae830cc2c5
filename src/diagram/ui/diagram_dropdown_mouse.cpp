#include "diagram/ui/diagram_dropdown_mouse.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QMouseEvent>
#include <algorithm>

#include "diagram/diagram_model.h"
#include "diagram/hit_testing.h"
#include "diagram/ui/diagram_form.h"
#include "diagram/ui/diagram_item_dialogs.h"

namespace zor {
namespace {

// Set on a drop-down while its Ctrl press is being handed to the window.
constexpr char kForwarding[] = "zorDropDownForwarding";
// The shift from the drop-down's point to the window's point of the press.
constexpr char kShift[] = "zorDropDownShift";

// The event again, at the matching point of the Diagram window. The list is
// taller than the item drawn under it: the press goes to the nearest point of
// the item, and the moves keep that shift.
void Forward(TDiagramForm* form, QComboBox* combo, int item, const QMouseEvent* me, QEvent::Type type,
             Qt::KeyboardModifiers keys) {
  QPoint at = combo->mapTo(form, me->position().toPoint());
  const DiagramModel& m = TheDiagram();
  const bool press = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick;
  if (press && item >= 0 && static_cast<size_t>(item) < m.TextList.size()) {
    const CanvasRect r = TextRect(m.TextList[static_cast<size_t>(item)]);
    const QPoint inside(std::clamp(at.x(), r.left, std::max(r.left, r.right - 1)),
                        std::clamp(at.y(), r.top, std::max(r.top, r.bottom - 1)));
    combo->setProperty(kShift, inside - at);
  }
  at += combo->property(kShift).toPoint();
  QMouseEvent copy(type, QPointF(at), me->globalPosition(), me->button(), me->buttons(), keys);
  copy.setTimestamp(me->timestamp());
  QCoreApplication::sendEvent(form, &copy);
}

}  // namespace

bool DropDownMouseEvent(TDiagramForm* form, QComboBox* combo, int item, QEvent* e, bool runMode) {
  const bool forwarding = combo->property(kForwarding).toBool();
  switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
      auto* me = static_cast<QMouseEvent*>(e);
      const Qt::KeyboardModifiers keys = me->modifiers();
      const bool ctrlOnly = (keys & Qt::ControlModifier) && !(keys & Qt::ShiftModifier);
      if (me->button() == Qt::LeftButton && ctrlOnly) {
        combo->setProperty(kForwarding, true);
        Forward(form, combo, item, me, e->type(), keys);
        return true;
      }
      if (runMode) return false;
      DiagramModel& m = TheDiagram();
      if (item < 0 || static_cast<size_t>(item) >= m.TextList.size()) return true;
      if (me->button() == Qt::RightButton || e->type() == QEvent::MouseButtonDblClick) {
        RunTextItemDialog(form, form->DiagramWindowNo(), item);
        RedrawDiagramWindows();
      } else if (me->button() == Qt::LeftButton) {
        DiagramTextRec& t = m.TextList[static_cast<size_t>(item)];
        t.Selected = !t.Selected;
        RedrawDiagramWindows();
      }
      return true;
    }
    case QEvent::MouseMove:
      if (forwarding) {
        Forward(form, combo, item, static_cast<QMouseEvent*>(e), QEvent::MouseMove,
                static_cast<QMouseEvent*>(e)->modifiers());
        return true;
      }
      return !runMode;
    case QEvent::MouseButtonRelease:
      if (forwarding) {
        combo->setProperty(kForwarding, false);
        Forward(form, combo, item, static_cast<QMouseEvent*>(e), QEvent::MouseButtonRelease,
                static_cast<QMouseEvent*>(e)->modifiers());
        return true;
      }
      return !runMode;
    case QEvent::Wheel:
    case QEvent::KeyPress:
      // In edit mode the list's entry does not change.
      return !runMode;
    default:
      return false;
  }
}

}  // namespace zor
