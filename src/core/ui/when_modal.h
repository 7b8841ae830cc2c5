// Test helper for GUI tests: run code against a modal dialog once the
// event loop has shown it (the caller then opens the dialog with exec()).
#pragma once

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <functional>

// Runs act on the active modal widget as soon as there is one.
inline void WhenModal(std::function<void(QWidget*)> act) {
  QTimer::singleShot(0, [act] {
    QWidget* w = QApplication::activeModalWidget();
    if (w == nullptr) {
      WhenModal(act);
      return;
    }
    act(w);
  });
}

// The same for callers that want the dialog itself; waits while the modal
// widget is not a QDialog.
inline void WhenModalDialog(std::function<void(QDialog*)> act) {
  QTimer::singleShot(0, [act] {
    auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (d == nullptr) {
      WhenModalDialog(act);
      return;
    }
    act(d);
  });
}
