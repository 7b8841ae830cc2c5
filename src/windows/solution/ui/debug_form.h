// The Debug window: paints a page of the engine (windows/solution/
// debug_pages.h) on a character grid in a scroll area; a click on a listed
// variable or equation jumps to its place in the Equations window, opens the
// Variable Information dialog, or pops up the menu of commands on an
// equation. There is at most one; it is made on demand in slot 11 of the
// window table and freed when the equations change.
#pragma once
#include <QElapsedTimer>
#include <QMenu>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include "core/ui/gform.h"
#include "windows/solution/debug_pages.h"

class QScrollArea;

namespace zor {

class ZorMainWindow;
class TDebugForm;

// The page drawn on the character grid.
class DebugCanvas : public QWidget {
  Q_OBJECT
 public:
  explicit DebugCanvas(TDebugForm* form);
  // Column width and line height of the page font.
  int ColumnWidth() const { return cw_; }
  int LineHeight() const { return lh_; }
  // Sizes the canvas to the page and works out where texts fall.
  void Layout();
  QRect LinkRect() const { return link_; }

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;

 private:
  struct Placed {
    int x, y, width;
    const DebugText* text;
  };
  QFont FontOf(int look) const;
  TDebugForm* form_;
  QFont font_;
  int cw_ = 8, lh_ = 16;
  std::vector<Placed> placed_;
  QRect link_;
};

class TDebugForm : public TGForm {
  Q_OBJECT
 public:
  explicit TDebugForm(QWidget* parent = nullptr);
  ~TDebugForm() override;

  // Sets the page and the block it diagnoses and builds it.
  void Open(DebugWindowMode mode, BlockRec* block);
  // Builds the page again from the records.
  void Rebuild();
  DebugWindowMode Mode() const { return page_.mode; }
  const DebugPage& Page() const { return page_; }
  DebugCanvas* Canvas() const { return canvas_; }
  QScrollArea* Scroller() const { return scroll_; }
  // The pop-up menu open now, if any.
  QMenu* OpenMenu() const { return menu_; }

  // A press at a point of the page (pixels from its top-left): what a mouse
  // press does. Answers whether it did anything.
  bool PressAt(QPoint pagePoint);
  // The pop-up menus' commands on the pop-up equation.
  void JumpToEquationClick();
  void SetVariableUnitsClick();
  void DisableUnitCheckingClick();
  void JumpToCompFlowClick();

  // Where and how large the window opens (remembered while the program runs).
  static QRect& Placement();

 protected:
  bool event(QEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  bool InFront() const;
  void PopMenu(const DebugTarget& t, QPoint globalPos);
  DebugPage page_;
  DebugMemory memory_;
  BlockRec* block_ = nullptr;
  QScrollArea* scroll_;
  DebugCanvas* canvas_;
  QElapsedTimer activated_;
  QPointer<QMenu> menu_;
  DebugTarget popup_;
  // A change the Check Units page has not followed yet: the rebuild is
  // queued, or waits until the window is shown again.
  bool refreshPending_ = false, stale_ = false;
};

// The Debug window's opener (DebugWindows() of core/host.h), making the
// window in slot 11 of main's MDI area when it does not exist; also the
// alert window's Traceback button.
void InstallDebugWindow(ZorMainWindow* main);
TDebugForm* DebugForm();

}  // namespace zor
