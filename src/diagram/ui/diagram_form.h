// The Diagram windows: the main Diagram window (TDiagramForm, window slot 7)
// and the child windows its hot areas open (THotAreaForm). Both are views
// over the one Diagram model (diagram/diagram_model.h): a window shows the
// items whose window number is its own. Closing a Diagram window hides it.
//
// How to use it (the program's screen, at start-up):
//   frame.Children().SetForm(kSlotDiagram, AttachDiagramWindow(&frame));
// The window table's Diagram members then ask these functions.
#pragma once
#include <string>
#include <vector>

#include "core/ui/gform.h"

class QLabel;
class QStatusBar;

namespace zor {

class DiagramScrollBars;
struct CanvasRect;

class TDiagramForm : public TGForm {
  Q_OBJECT
 public:
  // windowNo 0: the main window; n: the child window of hot area window n.
  explicit TDiagramForm(int windowNo = 0, QWidget* parent = nullptr);
  int DiagramWindowNo() const { return windowNo_; }
  void SetDiagramWindowNo(int n) { windowNo_ = n; }
  // The client size a new window opens with (600 x 350, a child 500 x 250).
  QSize sizeHint() const override { return initialSize_; }
  void SetInitialSize(QSize s) {
    initialSize_ = s;
    resize(s);
  }
  // The scroll positions: the window shows Diagram point p at p - ScrollOffset().
  QPoint ScrollOffset() const;
  void SetScrollOffset(QPoint p);
  // The drawing's extent found by the last paint (left > right: empty).
  CanvasRect DrawnExtent() const;
  // The window's own status bar, shown in edit mode only: panel 0 the
  // cursor, 1 the window (" Main", " Child n"), 2 the item under the pointer.
  QStatusBar* StatusBar() const { return status_; }
  void SetStatusText(int panel, const std::string& text);

 protected:
  void paintEvent(QPaintEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void hideEvent(QHideEvent* e) override;

 private:
  int windowNo_ = 0;
  QSize initialSize_{600, 350};
  DiagramScrollBars* scrollBars_ = nullptr;
  QStatusBar* status_ = nullptr;
  QLabel* panels_[3] = {};
  void SyncStatusBar();
};

// A child Diagram window: no behaviour of its own.
class THotAreaForm : public TDiagramForm {
  Q_OBJECT
 public:
  explicit THotAreaForm(int windowNo, QWidget* parent = nullptr);
};

// Makes the main Diagram window (once) in the main window's area, hidden,
// 600 x 350.
TDiagramForm* AttachDiagramWindow(ZorMainWindow* main);
TDiagramForm* MainDiagramForm();
// The child window of hot-area window n (1..), made on demand, hidden;
// nullptr when the Diagram has no such window.
THotAreaForm* HotAreaForm(int windowNo);
// The main Diagram window and the child windows made so far.
std::vector<TDiagramForm*> OpenDiagramForms();
// Shows the child window whose hot area's name equals caption (upper case),
// else the main window; answers the window shown.
TDiagramForm* ShowDiagramNamed(const std::string& caption);
// Shows and brings to the front window n (0 the main window); answers it.
TDiagramForm* ShowDiagramWindow(int windowNo);
// Repaints every Diagram window.
void RedrawDiagramWindows();
// A distributable program's document asks for its Diagram fitted to the
// screen: the next paint of the main Diagram window, maximised and in front,
// that finds a drawing scales it to fit the window, once.
void FitDiagramToScreenOnce();
// The tool bars of all Diagram windows.
bool DiagramToolBarsShown();
// Whether Diagram window `windowNo` (0 main) is in edit mode: its own tool
// bar shown. Every part of a window (its drawing, editor, buttons, controls
// and status bar) asks this, so that they never disagree on the mode.
bool DiagramWindowInEditMode(int windowNo);
void ShowDiagramToolBars(bool on);
// Frees the child windows (a new document).
void DisposeHotAreaForms();

}  // namespace zor
