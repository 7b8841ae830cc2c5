/*
 * Filters the application's events for windows being shown, compares each frame with its screen's
 * available area, and resizes and moves the window when it doesn't fit. One shared filter does
 * this and lets every event pass on.
 */
#include "core/ui/on_screen.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace zor {

QRect KeptInside(const QRect& window, const QRect& area) {
  if (!area.isValid()) return window;
  const int w = std::min(window.width(), area.width());
  const int h = std::min(window.height(), area.height());
  // The size was cut to the area first, so the upper bound can't fall below the lower one, as
  // std::clamp requires. With an area from x = 0, 1920 wide, a window 400 wide at 1800 moves to
  // 1520.
  const int x = std::clamp(window.x(), area.x(), area.x() + area.width() - w);
  const int y = std::clamp(window.y(), area.y(), area.y() + area.height() - h);
  return QRect(x, y, w, h);
}

namespace {

class OnScreenFilter : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() != QEvent::Show || !o->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(o);
    if (!w->isWindow() || w->isMaximized() || w->isFullScreen() || w->isMinimized()) return false;
    const Qt::WindowType type = w->windowType();
    if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::Desktop || type == Qt::SplashScreen) return false;
    const QRect frame = w->frameGeometry();
    // A centre on no screen gives null; the widget's own screen, then the primary one, stands in.
    QScreen* s = QGuiApplication::screenAt(frame.center());
    if (s == nullptr) s = w->screen() != nullptr ? w->screen() : QGuiApplication::primaryScreen();
    if (s == nullptr) return false;
    const QRect fit = KeptInside(frame, s->availableGeometry());
    if (fit == frame) return false;
    // The frame's extra beyond the client area stays as it is.
    const QSize client = w->size() - (frame.size() - fit.size());
    if (client != w->size()) w->resize(client);
    w->move(fit.topLeft());
    return false;
  }
};

OnScreenFilter* g_filter = nullptr;

}  // namespace

void KeepWindowsOnScreen(QCoreApplication& app) {
  if (g_filter != nullptr) return;
  g_filter = new OnScreenFilter(&app);
  app.installEventFilter(g_filter);
}

void StopKeepingWindowsOnScreen(QCoreApplication& app) {
  if (g_filter == nullptr) return;
  app.removeEventFilter(g_filter);
  delete g_filter;
  // Null again, so a later KeepWindowsOnScreen installs a new filter.
  g_filter = nullptr;
}

}  // namespace zor
