// The scroll bars of a Diagram window: they appear when the drawing reaches
// beyond the window and scroll over exactly the drawing's extent. The wheel
// scrolls (Shift: sideways), and holding or releasing Ctrl and Shift repaints
// the window so that its hot-area frames show or go.
#pragma once
#include <QObject>
#include <QPoint>
#include <QSize>

#include "plots/draw/plot_canvas.h"

class QScrollBar;
class QWidget;

namespace zor {

class DiagramScrollBars : public QObject {
  Q_OBJECT
 public:
  explicit DiagramScrollBars(QWidget* window);
  // The scroll positions (subtracted from Diagram coordinates on the screen).
  QPoint Offset() const;
  void SetOffset(QPoint p);
  // The window's area left for the drawing (without the shown bars).
  QSize Client() const;
  // Sets the ranges for a drawing whose extent is given (left > right: none).
  void SetExtent(const CanvasRect& extent);
  const CanvasRect& Extent() const { return extent_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void Layout();
  QWidget* window_;
  QScrollBar* h_;
  QScrollBar* v_;
  CanvasRect extent_{0, 0, 0, 0};
};

}  // namespace zor
