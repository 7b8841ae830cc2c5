// The application-wide key filter of the main window: Escape during a
// calculation asks it to stop (error 58 and the abort flag; while a progress
// or Compiling window runs, the InputWatcher of core/ui/qt_hosts.h sees the
// key first), and the keypad's decimal key types the decimal separator in
// effect when that is a comma. Keys pass untouched while a dialog is active.
// When a modal box or dialog closes and no window is left active, the window
// under it is activated again, so that the command keys work at once.
#pragma once
#include <QObject>

namespace zor {

class ShellKeyFilter : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;
};

}  // namespace zor
