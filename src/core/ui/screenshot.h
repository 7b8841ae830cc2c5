// Test helper for GUI tests: saves what a widget shows as a PNG in the
// build's screenshot folder, for review.
#pragma once

#include <QApplication>
#include <QDir>
#include <QString>
#include <QWidget>

// Shows the widget, lets it paint and saves it as name.png; false when the
// file could not be written.
inline bool SaveScreenshot(QWidget* w, const QString& name) {
  const QString dir = ZOR_SCREENSHOT_DIR;
  QDir().mkpath(dir);
  w->show();
  QApplication::processEvents();
  return w->grab().save(dir + "/" + name + ".png");
}
