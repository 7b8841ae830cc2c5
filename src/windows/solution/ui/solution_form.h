// The Solution window: a tab strip over a scrolled page that paints the
// engine's page layout (windows/solution/solution_window.h). Clicks select
// variables, a double or right click or Enter opens the format dialog, Undo
// puts the last format change back, dragging reorders key variables, Copy
// puts text, an SVG picture and a PNG on the clipboard, and the page prints
// on a printer or a PDF writer and renders to SVG.
//
// The application shell makes one with AttachSolutionWindow and calls
// ShowSolutionAfterSolve after each Solve; the window also refreshes itself
// on the engine's solution change notices. Tests use the window standalone.
#pragma once
#include <QAbstractScrollArea>
#include <QByteArray>
#include <QImage>
#include <QString>

#include "core/ui/gform.h"
#include "windows/solution/solution_window.h"

class QTabBar;
class QPushButton;
class QMenu;
namespace zor {

class LinePrinter;
class TSolutionForm;

// The scrolled page.
class SolutionPageView : public QAbstractScrollArea {
  Q_OBJECT
 public:
  explicit SolutionPageView(TSolutionForm* form);
  QPoint PageOffset() const;  // scroll position: page = client + offset

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  TSolutionForm* form_;
  bool buttonDown_ = false, dragging_ = false;
  int hitY_ = 0;
  QRect focusRect_;
};

class TSolutionForm : public TGForm {
  Q_OBJECT
 public:
  explicit TSolutionForm(QWidget* parent = nullptr);
  ~TSolutionForm() override;

  SolutionWindowModel& Model() { return SolutionModel(); }
  // Rebuilds the tabs from the engine's state and repaints (after a Solve,
  // after a format change, when the window is activated).
  void Refresh();
  void SelectTab(int index);
  QTabBar* TabBar() const { return tabs_; }
  SolutionPageView* PageView() const { return view_; }
  QPushButton* CheckUnitsButton() const { return checkUnits_; }

  // Edit commands.
  void Copy();
  void SelectAll();
  void Undo();
  // Opens the format dialog for a request; answers whether a change was applied.
  bool OpenFormatDialog(const FormatRequest& r);

  // Output of the selected tab (or of tab tabNo).
  // Prints the tab (the selected one for -1) within a running print job.
  void PrintTab(LinePrinter& lp, int tabNo = -1);
  // A job of its own: the tab to a PDF file.
  bool PrintToPdf(const QString& path, int tabNo = -1);
  QByteArray RenderSvg();
  QImage RenderImage();

  // The page as the view lays it out (screen target, whole page).
  DisplayList ScreenPage();

 signals:
  void formatChanged();

 protected:
  void showEvent(QShowEvent* e) override;
  bool event(QEvent* e) override;

 private:
  friend class SolutionPageView;
  void RebuildTabBar();
  void UpdateScrollRanges(const DisplayList& dl);
  DisplayList PictureLayout(int& width, int& height);

  QTabBar* tabs_;
  SolutionPageView* view_;
  QPushButton* checkUnits_;
  QMenu* popup_;
  bool rebuildingTabs_ = false;
  bool refreshPending_ = false;
};

// The shell's one call: makes the Solution window in the main window (window
// slot 2) the first time, and answers it.
TSolutionForm* AttachSolutionWindow(ZorMainWindow* main);
// After a Solve: rebuilds and shows the Solution window when there is
// anything to show.
void ShowSolutionAfterSolve();
// Prints one tab of the Solution (the one shown when tabNo is -1) on a job of
// the line printer, at the printer's resolution; the tab shown is kept.
void PrintSolutionTab(SolutionWindowModel& model, LinePrinter& lp, int tabNo);
// The window made by AttachSolutionWindow (none before).
TSolutionForm* SolutionForm();

// The windowed program's format dialog and macro-line services.
void InstallSolutionWindowServices();

}  // namespace zor
