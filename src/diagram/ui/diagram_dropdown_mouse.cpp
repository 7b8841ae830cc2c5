#include "diagram/ui/diagram_dropdown_mouse.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QMouseEvent>

#include "diagram/diagram_model.h"
#include "diagram/ui/diagram_form.h"
#include "diagram/ui/diagram_item_dialogs.h"

namespace zor {
namespace {

// Set on a drop-down while its Ctrl press is being handed to the window.
constexpr char kForwarding[] = "zorDropDownForwarding";

// The event again, at the matching point of the Diagram window.
void Forward(TDiagramForm* form, QComboBox* combo, const QMouseEvent* me, QEvent::Type type,
             Qt::KeyboardModifiers keys) {
  const QPointF at = combo->mapTo(form, me->position().toPoint());
  QMouseEvent copy(type, at, me->globalPosition(), me->button(), me->buttons(), keys);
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
        Forward(form, combo, me, e->type(), keys);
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
        Forward(form, combo, static_cast<QMouseEvent*>(e), QEvent::MouseMove,
                static_cast<QMouseEvent*>(e)->modifiers());
        return true;
      }
      return !runMode;
    case QEvent::MouseButtonRelease:
      if (forwarding) {
        combo->setProperty(kForwarding, false);
        Forward(form, combo, static_cast<QMouseEvent*>(e), QEvent::MouseButtonRelease,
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
