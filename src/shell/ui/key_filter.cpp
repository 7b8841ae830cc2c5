#include "shell/ui/key_filter.h"

#include <QApplication>
#include <QKeyEvent>

#include "shell/solve_command.h"
#include "core/abort.h"
#include "core/charsets.h"
#include "core/errors.h"

namespace zor {

bool ShellKeyFilter::eventFilter(QObject* o, QEvent* e) {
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
