// The main window of the program: the MDI frame with the menus and the tool
// bar, both made from the command registry (app/commands.h); the window table
// over the child windows (QtChildWindows); a coalesced update of the commands'
// enabled states and of the caption, run once the event queue is empty after
// anything that can change them (a child window activated, the clipboard, a
// command, an edit); the placement file; and the AutoSave timer.
#pragma once
#include <QHash>
#include <QTimer>
#include <string>
#include <vector>

#include "app/child_windows.h"
#include "core/ui/gform.h"

class QAction;
class QMenu;
class QToolBar;

namespace zor {

// The window table over the Qt child windows: slots 1..12 are the entries of
// WindowTable() (core/ui/gform.h), slot 14 is kept here.
class QtChildWindows : public ChildWindowTable {
 public:
  TGForm* Form(int slot) const;
  void SetForm(int slot, TGForm* form);
  int SlotOf(const QWidget* form) const;

  bool Exists(int slot) const override { return Form(slot) != nullptr; }
  bool IsShown(int slot) const override;
  void ShowChild(int slot) override;
  void HideChild(int slot) override;
  void CloseChild(int slot) override { HideChild(slot); }
  void ReleaseChild(int slot) override;
  void BringToFront(int slot) override;
  int ActiveChild() const override;
  int ActiveCommandTag() const override;
  std::vector<std::string> TabCaptions(int slot) const override;
  int CurrentTab(int slot) const override;
  void SelectTab(int slot, int index) override;
  std::string Caption(int slot) const override;
  void SetCaption(int slot, const std::string& caption) override;
  void ShowUnitCheckListing() override;
  void EndSingleEquationView() override;
  void RestartEquationsUndo() override;
  void StoreLookupState() override;
  // The Diagram members ask the Diagram windows and their model.
  bool DiagramHasInputOrOutput() const override;
  bool DiagramHasInput() const override;
  bool CommitDiagramInput() override;
  void RedrawDiagram() override;
  void RefreshDiagram() override;
  void ShowDiagramNamed(const std::string& caption) override;
  bool DiagramToolBarsShown() const override;
  void ShowDiagramToolBars(bool on) override;
  void LocateInDiagram(const std::string& name) override;

 private:
  TGForm* compFlow_ = nullptr;
};

class MainFrame : public ZorMainWindow {
  Q_OBJECT
 public:
  // title: the program's title ("ZOR", "ZOR(2)"); screenWidth: the width of
  // the screen the frame starts on (0: ask the screen).
  explicit MainFrame(const std::string& title, int screenWidth = 0, QWidget* parent = nullptr);
  ~MainFrame() override;

  QtChildWindows& Children() { return children_; }
  // Puts a child window into the MDI area and the window table (hidden).
  void AddChildWindow(TGForm* form, int slot);
  // Sizes the window of a slot to the client area (the Equations window at
  // start-up), leaving room for a scroll bar.
  void FitToClientArea(int slot);

  // The coalesced update: ScheduleUpdate asks for one, UpdateNow runs it.
  void ScheduleUpdate();
  void UpdateNow();
  int UpdateCount() const { return updates_; }

  QAction* Action(const std::string& commandId) const;
  // The action of a command, made when missing (a command registered later
  // finds its action ready; until then the update keeps it disabled).
  QAction* EnsureAction(const std::string& commandId, const std::string& caption);
  // A menu of the menu bar by its caption ("&File"); nullptr when none.
  QMenu* Menu(const QString& title) const;
  QToolBar* ToolBar() const { return toolBar_; }
  bool AutoSaveActive() const { return autoSave_.isActive(); }
  QTimer& AutoSaveTimer() { return autoSave_; }
  // The AutoSave timer's work: a named document with unsaved changes gets a
  // backup copy beside it, "~" + its name (removed when the program ends); an
  // untitled one asks for a name (shell/ui/file_menu.h). Answers the backup's
  // path, "" when none was written.
  std::string SaveBackupCopy();
  // Restarts the AutoSave timer from the preference (AutoSaveMinutes, off in
  // distributable mode).
  void ApplyAutoSavePreference();

  // Placement: applies ZOR.ini (when it holds one) clamped to the screen;
  // answers whether it was applied.
  bool RestorePlacement(const std::string& path);
  // At exit (a hidden, batch or macro start leaves the file alone).
  void SavePlacement(const std::string& path);
  void SetHiddenStart(bool hidden) { hiddenStart_ = hidden; }
  void SetPlacementFile(const std::string& path) { placementFile_ = path; }

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  void BuildCommands(int screenWidth);
  void RefreshCaption();
  // Exit came during a run: closes again once the run has ended and no
  // dialog is up.
  void CloseWhenRunEnds();

  std::string title_;
  QtChildWindows children_;
  QToolBar* toolBar_ = nullptr;
  QHash<QString, QAction*> actions_;
  QHash<QString, QMenu*> menus_;
  bool updatePending_ = false;
  int updates_ = 0;
  QTimer autoSave_;
  bool hiddenStart_ = false;
  bool closeWaiting_ = false;
  std::string placementFile_;
};

}  // namespace zor
