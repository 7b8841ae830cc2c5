// The Plot window: one child window, made once at start-up and hidden, that
// shows every plot of the document (Plots()) as one tab of its tab strip and
// paints the current tab with the plot drawing code. The tab strip lies over
// the top of the drawing area, so tab coordinates are the window's own pixel
// coordinates (new tabs leave room for the strip). It answers the window
// table's tab questions from the plot list itself, so the Plots and Windows
// menus see the plots even while the window is hidden.
//
// The plot is drawn into a cached image; mouse and key editing run through
// the engine's PlotEditor, whose drag feedback (frames, the rubber band) is
// drawn over the cached image. The tab strip is owner-drawn in each tab's
// colour and has a pop-up menu of tab commands; a double click on a drawn
// object opens the objects' pop-up menu.
#pragma once
#include <QImage>
#include <QTabBar>
#include <QWidget>
#include <string>
#include <vector>

#include "core/ui/gform.h"
#include "plots/ui/plot_tools.h"
#include "plots/window/plot_editor.h"

class QMenu;
class QScrollArea;

namespace zor {

class TPlotForm;

// The drawing area: the cached picture of the current tab and the editing
// feedback over it; takes the mouse and the keys.
class PlotCanvasWidget : public QWidget {
  Q_OBJECT
 public:
  explicit PlotCanvasWidget(TPlotForm* form);

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  TPlotForm* form_;
};

// The tab strip, each tab filled with its plot's TabColor, the current one bold.
class PlotTabBar : public QTabBar {
  Q_OBJECT
 public:
  explicit PlotTabBar(QWidget* parent) : QTabBar(parent) {}

 protected:
  void paintEvent(QPaintEvent* e) override;
};

class TPlotForm : public TGForm, public PlotToolsWindow {
  Q_OBJECT
 public:
  explicit TPlotForm(QWidget* parent = nullptr);
  ~TPlotForm() override;

  QTabBar* TabStrip() const override { return tabs_; }
  PlotCanvasWidget* Canvas() const { return canvas_; }
  PlotEditor& Editor() override { return editor_; }
  // What the drawing tools ask of the window.
  QWidget* Window() override { return this; }
  QWidget* OuterFrame() override;
  QWidget* DrawingArea() const override;
  // The floating tool bar's frame (a placeholder until the drawing tools
  // replace it through SetToolBarWidget); shown while the tab's ShowToolBar is set.
  QWidget* ToolBar() const { return toolBar_; }
  void SetToolBarWidget(QWidget* w) override;
  // Brings the tab strip in line with the plot list (captions, count, the
  // current tab) and the caption with the current tab; repaints.
  void Sync() override;
  // Makes tab `index` (0-based) current and draws it.
  void ShowTab(int index) override;
  // The plot changed: draw the cached picture again.
  void Redraw() override;
  // How many times the current tab was painted (tests).
  int PaintCount() const { return paints_; }
  // Physical pixels per inch over logical pixels per inch of the screen.
  double FudgeH = 1.0, FudgeV = 1.0;

  // What the window table and the menus ask (the window's command target
  // answers with these).
  std::vector<std::string> TabCaptions() const;
  int CurrentTab() const;  // -1: none

  // Tab commands of the tab strip's pop-up menu, on the tab at `index`.
  void TabInformation(int index);
  void DuplicateCurrent();
  void DeleteTabAt(int index);
  void MoveTabTo(int from, int to);
  // The objects' pop-up menu (built once; tests reach its actions).
  QMenu* ObjectMenu() const { return objectMenu_; }
  // Cut of the selection: the selected texts and objects go (undo kept).
  void CutSelection();
  // The environment the editor sees (tool bar, tab strip). The canvas scrolls
  // as a whole, so its coordinates are content coordinates already.
  PlotEditEnv EditEnv() const;
  // Writes the window's size into the current tab (it comes back when the
  // tab is shown again).
  void StoreWindowSize();
  void ApplyTabWindowSize(const PlotTab& t);
  // The tool bar's Move Plot and zoom buttons, and a running animation, as
  // the tools and the animation report them (the editor reads them).
  void SetToolButtons(bool movePlotDown, bool zoomDown) override {
    movePlotDown_ = movePlotDown;
    zoomDown_ = zoomDown;
  }
  void SetAnimating(bool on) { animating_ = on; }
  // The scroll positions (content minus client coordinates).
  QPoint ScrollPos() const override;

 signals:
  // A press asked a running animation to stop.
  void AnimationStopRequested();

 protected:
  bool event(QEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  friend class PlotCanvasWidget;
  void PaintCurrent(QPainter& p);
  void RenderCache();
  void TabChanged(int index);
  void Apply(const EditOutcome& o);
  void LayoutPanels();
  void SetCursorShape();
  void TabMenu(const QPoint& at);
  void BuildObjectMenu();
  void FixFudge();
  void FitCanvas();
  PlotTabBar* tabs_;
  QScrollArea* scroll_;
  PlotCanvasWidget* canvas_;
  QWidget* toolBar_;
  QMenu* objectMenu_ = nullptr;
  PlotEditor editor_;
  QImage cache_;
  bool cacheValid_ = false;
  bool movePlotDown_ = false, zoomDown_ = false, animating_ = false;
  bool syncing_ = false;
  int paints_ = 0;
};

// Makes the Plot window in slot 9 of main's window table (hidden) and
// registers it as the slot's command target. Returns the window.
TPlotForm* AttachPlotWindow(ZorMainWindow* main);
// The Plot window, or nullptr before it is made.
TPlotForm* PlotForm();

}  // namespace zor
