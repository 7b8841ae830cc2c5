// Base classes of the windows. Child windows (Equations, Solution, tables,
// plots, ...) derive from TGForm and live in the main window's MDI area; they
// are made once and then only shown and hidden, so TGForm keeps its own
// visibility flag. With two or more screens a child window can float on top
// (for a second monitor) and be docked again. Dialogs derive from TDlgForm,
// which adds the caption's help button.
#pragma once
#include <QDialog>
#include <QMainWindow>
#include <QWidget>
#include <array>
#include <cstdint>

#include "core/window_slots.h"

class QMdiArea;
class QMdiSubWindow;

namespace zor {

class TGForm : public QWidget {
  Q_OBJECT
 public:
  explicit TGForm(QWidget* parent = nullptr);
  // A freed window leaves the window table (no entry points at a dead window).
  ~TGForm() override;
  // The window's own Show and Hide routines and its IsVisible flag, named so
  // that they cannot be taken for QWidget::show, hide and isVisible: these
  // work on the MDI frame that holds the window, not only on the widget.
  //
  // Shows the window (restored when minimised) and keeps it reachable inside
  // the main window: its top stays above the client height minus 72, its left
  // left of the client width minus 96.
  void ShowInMainWindow();
  // Hides the window's frame (the window itself when it has none).
  void HideFromMainWindow();
  // Whether the window counts as shown: set by ShowInMainWindow and whenever
  // the widget is shown, cleared by HideFromMainWindow and when the widget is
  // hidden (not when it is only minimised).
  bool ShownByProgram() const { return shownByProgram_; }
  uint32_t ActivateTime = 0;
  int Tag = 0;  // 99: the macro window
  // The page F1 opens while the window is in front (0: none of its own). A
  // window put in a slot of the window table takes the slot's context.
  int HelpContext = 0;
  // The MDI frame that holds the window (none while it floats or stands alone).
  QMdiSubWindow* Frame() const;
  bool Floating() const { return floating_; }
  // Takes the window out of the main window (on top, at 80, 70 unless the
  // macro window) and docks it again; only one window floats at a time.
  void Float();
  void Dock();

 protected:
  void showEvent(QShowEvent* e) override;
  void hideEvent(QHideEvent* e) override;

 private:
  bool shownByProgram_ = false;
  bool floating_ = false;
  QMdiSubWindow* frame_ = nullptr;
  friend class ZorMainWindow;
};

// A dialog that is not one of the program's own (a file dialog) carries its
// help context in this property; F1 over it opens that topic.
inline constexpr const char* kHelpContextProperty = "zorHelpContext";

// The child windows of slots 1 to kLoopedWindowSlots, at index slot - 1.
std::array<TGForm*, kLoopedWindowSlots>& WindowTable();

class TDlgForm : public QDialog {
  Q_OBJECT
 public:
  explicit TDlgForm(QWidget* parent = nullptr);
  ~TDlgForm() override;
  int HelpContext = 0;
  // How many of the program's dialogs exist now (while one does, the main
  // window passes no keys to the Diagram window).
  static int OpenCount();
 signals:
  void helpRequested(int context);

 protected:
  bool event(QEvent* e) override;
};

// What a dialog's help request (its caption's help button, its Help button,
// any helpRequested signal) shows: the program installs its help window at
// start-up; until then a request does nothing.
using DialogHelpHandler = void (*)(int context);
void SetDialogHelpHandler(DialogHelpHandler handler);

// The help context F1 opens for widget w: that of the nearest dialog or
// child window holding w that has one (a dialog or box without its own
// context gives the one of the window it was opened over); reached the main
// window, the context of its child window in front. 0 when there is none.
int HelpContextForWidget(const QWidget* w);
// Makes F1 open the page of the focused window or dialog everywhere in the
// program, through the dialog help handler; where no window has a context
// the key does what it did before (the main window's Help Index). Idempotent.
void InstallF1Help();
// The help context a child window in slot `slot` of the window table has.
int SlotHelpContext(int slot);

// A minimal main window: an MDI area that hosts the child windows.
class ZorMainWindow : public QMainWindow {
  Q_OBJECT
 public:
  explicit ZorMainWindow(QWidget* parent = nullptr);
  ~ZorMainWindow() override;
  QMdiArea* Area() const { return area_; }
  // Puts a child window into the MDI area (in a window-table slot when slot >= 0).
  QMdiSubWindow* AddChild(TGForm* w, int slot = -1);

 private:
  QMdiArea* area_;
};

ZorMainWindow* MainWindow();  // the one main window, or none

}  // namespace zor
