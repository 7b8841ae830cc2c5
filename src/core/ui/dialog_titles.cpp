#include "core/ui/dialog_titles.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFontMetrics>

namespace zor {

namespace {
// Room for what a title bar holds besides the title: the window's icon, its
// help and close buttons and the margins between them.
constexpr int kTitleBarButtonsRoom = 130;
}  // namespace

int TitleBarWidth(const QString& title) {
  // Title bars usually draw their text in a bold face of the desktop's font.
  QFont f = QApplication::font();
  f.setBold(true);
  return QFontMetrics(f).horizontalAdvance(title) + kTitleBarButtonsRoom;
}

bool DialogTitleWidths::eventFilter(QObject* o, QEvent* e) {
  // Polished before its size is settled and it is placed; shown once placed
  // (a title set late still widens it); resized by the dialog itself after
  // that (a size fixed when it is shown, a layout that fixes its size).
  static bool busy = false;
  if (!busy && (e->type() == QEvent::Polish || e->type() == QEvent::Show || e->type() == QEvent::Resize)) {
    auto* d = qobject_cast<QDialog*>(o);
    if (d != nullptr && d->isWindow() && !d->windowTitle().isEmpty() &&
        (e->type() != QEvent::Resize || d->width() < TitleBarWidth(d->windowTitle()))) {
      busy = true;
      const int needed = TitleBarWidth(d->windowTitle());
      if (d->minimumWidth() < needed) {
        if (d->maximumWidth() < needed) d->setMaximumWidth(needed);
        d->setMinimumWidth(needed);
      }
      if (d->width() < needed) d->resize(needed, d->height());
      busy = false;
    }
  }
  return QObject::eventFilter(o, e);
}

void InstallDialogTitleWidths() {
  static DialogTitleWidths* filter = nullptr;
  if (filter != nullptr || qApp == nullptr) return;
  filter = new DialogTitleWidths(qApp);
  qApp->installEventFilter(filter);
}

}  // namespace zor
