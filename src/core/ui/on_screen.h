// Windows and dialogs open inside the screen: once installed, every
// top-level window that is shown is moved (and, when it is larger, made
// smaller) into the available area of the screen it opens on, so that no
// part of it lies under a task bar or beyond a screen edge.
//
// How to use it:
//   KeepWindowsOnScreen(app);   // once, at start-up
#pragma once
#include <QObject>
#include <QRect>

class QCoreApplication;

namespace zor {

// The window rectangle moved into area, no larger than area.
QRect KeptInside(const QRect& window, const QRect& area);

// Installs the filter on the application (once; later calls do nothing).
void KeepWindowsOnScreen(QCoreApplication& app);
// Removes it again (tests).
void StopKeepingWindowsOnScreen(QCoreApplication& app);

}  // namespace zor
