// Run mode of a Diagram window on the screen: the in-place edit box laid over
// the input being typed into, the item controls placed from the model
// (sliders, drop-down lists, check boxes, radio groups), Tab and Shift+Tab
// through inputs and buttons, the home and up-a-level buttons of a child
// window, and the Show/Hide Diagram Tool Bar command. The rules are the
// engine's (diagram/run_items.h, modes.h, controls.h); this view shows them.
//
// How to use it (the Diagram window does it when it is made):
//   DiagramRunView* v = AttachRunView(form);
//   v->Sync();                      // controls follow the model
//   v->OpenEdit(item);              // the box over input item `item`
#pragma once
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <map>

#include "diagram/run_items.h"

class QLineEdit;
class QSlider;
class QComboBox;
class QCheckBox;
class QGroupBox;
class QPushButton;
class QWidget;

namespace zor {

class TDiagramForm;

class DiagramRunView : public QObject {
  Q_OBJECT
 public:
  explicit DiagramRunView(TDiagramForm* form);
  // Controls made, moved, filled and shown as the model and the mode say.
  void Sync();
  // The box over input item `item` (run mode).
  void OpenEdit(int item);
  // Takes the typed value; false when refused (the box stays open).
  bool CommitEdit();
  // Tab (back: Shift+Tab) in run mode.
  void TabKey();
  // Switches this window between edit and run mode.
  void ToggleMode();
  bool RunMode() const;
  QLineEdit* Edit() const { return edit_; }
  QComboBox* DropDown(int item) const;
  QSlider* Slider(int item) const;
  QCheckBox* CheckBox(int index) const;
  QGroupBox* RadioGroup(int index) const;
  QPushButton* HomeButton() const { return home_; }
  QPushButton* UpButton() const { return up_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  int WindowNo() const;
  void PlaceEdit();
  void SyncNavigation();
  void NavigationPressed(QPushButton* b, bool home);
  void Filter(QWidget* w);
  int InputAt(const QPoint& p) const;

  TDiagramForm* form_;
  QLineEdit* edit_;
  std::map<int, QPointer<QSlider>> sliders_;
  std::map<int, QPointer<QComboBox>> combos_;
  std::map<int, QPointer<QCheckBox>> checks_;
  std::map<int, QPointer<QGroupBox>> radios_;
  QPushButton* home_ = nullptr;
  QPushButton* up_ = nullptr;
  // A navigation button being dragged in edit mode.
  QPushButton* dragging_ = nullptr;
  QPoint dragStart_;
  TabStop focus_;
};

// The run view of a Diagram window (made on first use).
DiagramRunView* AttachRunView(TDiagramForm* form);
// Every Diagram window's controls follow the model (after the event that
// asked for it has been handled).
void SyncRunViews();
// The Solve command's request: the edit box of every Diagram window commits.
bool CommitDiagramEditBox();
// Registers Options > Show/Hide Diagram Tool Bar (the mode switch of the
// Diagram window in front).
void RegisterDiagramModeCommand();

}  // namespace zor
