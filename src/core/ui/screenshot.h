// Test helper for GUI tests: saves what a widget shows as a PNG in the
// build's screenshot folder, for review.
#pragma once

#include <QApplication>
#include <QDir>
#include <QString>
#include <QWidget>

// Saves the widget as it is drawn now as name.png; false when the file
// could not be written.
inline bool SaveScreenshot(QWidget* w, const QString& name) {
  const QString dir = ZOR_SCREENSHOT_DIR;
  QDir().mkpath(dir);
  return w->grab().save(dir + "/" + name + ".png");
}

// The same after showing the widget and letting it paint.
inline bool ShowAndSaveScreenshot(QWidget* w, const QString& name) {
  w->show();
  QApplication::processEvents();
  return SaveScreenshot(w, name);
}
