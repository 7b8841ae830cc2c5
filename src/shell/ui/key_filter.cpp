#include "shell/ui/key_filter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "shell/solve_command.h"
#include "core/abort.h"
#include "core/charsets.h"
#include "core/errors.h"
#include "core/ui/gform.h"

namespace zor {

namespace {

// A modal box or dialog that closes hands the keyboard back to the window it
// stood over. A window manager does that; without one, no window is active
// once the box is gone (when it was closed with a key: a click activates the
// window clicked), and the main window's shortcuts and menu keys stay dead
// while typing still reaches the editor. Whatever closed the box, the window
// under it (the dialog beneath, else the box's owner, else the main window)
// is made active again when nothing else is.
void ReturnActivationAfter(QWidget* closed) {
  QWidget* owner = closed->parentWidget() != nullptr ? closed->parentWidget()->window() : nullptr;
  QTimer::singleShot(0, qApp, [closed = QPointer<QWidget>(closed), owner = QPointer<QWidget>(owner)] {
    const QWidget* active = QApplication::activeWindow();
    if (active != nullptr && active->isVisible() && active != closed.data()) return;
    if (QApplication::activePopupWidget() != nullptr) return;
    QWidget* to = QApplication::activeModalWidget();
    if (to == nullptr) to = owner.data();
    if (to == nullptr || !to->isVisible()) to = MainWindow();
    if (to != nullptr && to->isVisible() && !to->isMinimized()) to->activateWindow();
  });
}

}  // namespace

bool ShellKeyFilter::eventFilter(QObject* o, QEvent* e) {
  if (e->type() == QEvent::Hide) {
    if (auto* w = qobject_cast<QWidget*>(o); w != nullptr && w->isWindow() && w->isModal()) ReturnActivationAfter(w);
    return false;
  }
  if (e->type() != QEvent::KeyPress || Shell().DialogActive) return false;
  auto* k = static_cast<QKeyEvent*>(e);
  if (k->key() == Qt::Key_Escape) {
    // Every long run stops on Escape: a calculation, a macro however it
    // was started, a Diagram button's calculation.
    if (!Shell().CalculationsRunning && !CancellableRunActive()) return false;
    // A dialog that a calculation opened and waits on (Find Minimum or
    // Maximum, Solve Table, an alert) closes on Escape as any dialog does:
    // while one is up, the keys go to it alone.
    if (QApplication::activeModalWidget() != nullptr) return false;
    RequestCancel();
    SetError(kMsgCancelled);
    AbortFlag = true;
    return true;
  }
  if ((k->modifiers() & Qt::KeypadModifier) && (k->key() == Qt::Key_Period || k->key() == Qt::Key_Comma) &&
      DecimalSeparator != '.' && k->text() != QString(QChar(DecimalSeparator))) {
    QKeyEvent typed(QEvent::KeyPress, Qt::Key_Comma, k->modifiers(), QString(QChar(DecimalSeparator)));
    QApplication::sendEvent(o, &typed);
    return true;
  }
  return false;
}

}  // namespace zor
