// Test helper for GUI tests: run code against a modal dialog once the
// event loop has shown it (the caller then opens the dialog with exec()).
#pragma once

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <string>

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

// Clicks OK on the next modal dialog and keeps its title; a dialog that
// refuses its OK is cancelled and counted as refused. Gives up when no dialog
// opens within `turns` turns of the event loop (title stays empty).
struct OkClicker {
  std::string title;
  bool refused = false;
  void Arm(int turns = 400) {
    QTimer::singleShot(0, [this, turns] {
      auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (d == nullptr) {
        if (turns > 0) Arm(turns - 1);
        return;
      }
      title = d->windowTitle().toStdString();
      QPushButton* ok = nullptr;
      for (QPushButton* b : d->findChildren<QPushButton*>())
        if (b->isVisibleTo(d) && b->text().remove('&').trimmed() == "OK") ok = b;
      if (ok == nullptr)
        if (auto* box = d->findChild<QDialogButtonBox*>()) ok = box->button(QDialogButtonBox::Ok);
      QPointer<QDialog> guard(d);
      if (ok != nullptr) ok->click();
      else d->accept();
      QTimer::singleShot(50, [this, guard] {
        if (guard && guard->isVisible()) {
          refused = true;
          guard->reject();
        }
      });
    });
  }
};
