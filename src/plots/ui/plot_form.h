// The Plot window: one child window, made once at start-up and hidden, that
// shows every plot of the document (Plots()) as one tab of its tab strip and
// paints the current tab with the plot drawing code. The tab strip lies over
// the top of the drawing area, so tab coordinates are the window's own pixel
// coordinates (new tabs leave room for the strip). It answers the window
// table's tab questions from the plot list itself, so the Plots and Windows
// menus see the plots even while the window is hidden.
#pragma once
#include <QTabBar>
#include <QWidget>
#include <string>
#include <vector>

#include "core/ui/gform.h"

namespace zor {

class TPlotForm;

// The drawing area: the current tab drawn through a QPainter canvas.
class PlotCanvasWidget : public QWidget {
  Q_OBJECT
 public:
  explicit PlotCanvasWidget(TPlotForm* form);

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  TPlotForm* form_;
};

class TPlotForm : public TGForm {
  Q_OBJECT
 public:
  explicit TPlotForm(QWidget* parent = nullptr);
  ~TPlotForm() override;

  QTabBar* TabStrip() const { return tabs_; }
  PlotCanvasWidget* Canvas() const { return canvas_; }
  // Brings the tab strip in line with the plot list (captions, count, the
  // current tab) and the caption with the current tab; repaints.
  void Sync();
  // Makes tab `index` (0-based) current and draws it.
  void ShowTab(int index);
  // How many times the current tab was painted (tests).
  int PaintCount() const { return paints_; }

  // What the window table and the menus ask (the window's command target
  // answers with these).
  std::vector<std::string> TabCaptions() const;
  int CurrentTab() const;  // -1: none

 protected:
  bool event(QEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  friend class PlotCanvasWidget;
  void PaintCurrent(QPainter& p);
  void TabChanged(int index);
  QTabBar* tabs_;
  PlotCanvasWidget* canvas_;
  bool syncing_ = false;
  int paints_ = 0;
};

// Makes the Plot window in slot 9 of main's window table (hidden) and
// registers it as the slot's command target. Returns the window.
TPlotForm* AttachPlotWindow(ZorMainWindow* main);
// The Plot window, or nullptr before it is made.
TPlotForm* PlotForm();

}  // namespace zor
