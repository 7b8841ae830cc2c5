// The scroll bars of a Diagram window: they appear when the drawing reaches
// beyond the window and scroll over exactly the drawing's extent. The wheel
// scrolls (Shift: sideways), and holding or releasing Ctrl and Shift repaints
// the window so that its hot-area frames show or go. The window's controls
// (push buttons, check boxes, radio groups, drop-downs, sliders) count in the
// extent, so that every item can be scrolled to.
#pragma once
#include <QObject>
#include <QPoint>
#include <QRect>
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
  // A bar kept along the window's bottom edge below the drawing and the
  // horizontal scroll bar (the status bar); it takes room only while shown.
  void SetBottomBar(QWidget* bar);
  // Lays the bars out again (after the bottom bar was shown or hidden).
  void Relayout() { Layout(); }
  // Scrolls as little as needed to bring r (Diagram coordinates) into the
  // client area; a rectangle larger than the client shows its top-left.
  void EnsureVisible(const QRect& r);

 signals:
  // The scroll positions changed: controls placed on the window follow.
  void Scrolled();

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void Layout();
  QWidget* window_;
  QScrollBar* h_;
  QScrollBar* v_;
  QWidget* bottom_ = nullptr;
  CanvasRect extent_{0, 0, 0, 0};
  int BottomHeight() const;
};

// The property that marks a control placed on the window, not on the drawing
// (it neither scrolls nor widens the extent).
extern const char* const kFixedOnWindow;
// Widens extent (Diagram coordinates) by the window's controls that are not
// hidden: their place on the window plus the scroll positions.
void WidenByControls(const QWidget* window, QPoint scroll, CanvasRect& extent);

}  // namespace zor
