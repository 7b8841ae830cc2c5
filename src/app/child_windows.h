// The window table: the long-lived child windows of the main window, by slot
// number, as the engine's commands see them. The windowed program implements
// it over its Qt windows; batch runs and tests use HeadlessChildWindows, which
// only keeps the state a command can observe.
//
// The slots are numbered in core/window_slots.h: slots 1 to 12 are covered
// by every loop over all windows (hide before a calculation, close on exit);
// slot 13 holds no window and slot 14 the Computational Flow window.
//
// How to use it:
//   InstallChildWindows(&myTable);              // the program, at start-up
//   ChildWindows().ShowChild(kSlotSolution);    // any command
//
// Windows that do not exist yet answer false to Exists and ignore requests.
// The members with a body describe windows that later subsystems add (the
// Diagram, the Debug window's unit listing); their defaults say what happens
// while those windows are missing.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "core/host.h"
#include "core/window_slots.h"

namespace zor {

class ChildWindowTable {
 public:
  virtual ~ChildWindowTable() = default;
  virtual bool Exists(int slot) const = 0;
  virtual bool IsShown(int slot) const = 0;
  // Shows the window (restored when minimised).
  virtual void ShowChild(int slot) = 0;
  virtual void HideChild(int slot) = 0;
  // Closes the window; it stays in the table and can be shown again.
  virtual void CloseChild(int slot) = 0;
  // Frees a window made on demand (Debug) and empties its slot. The table
  // windows belong to the table windows' owner, which follows the tables.
  virtual void ReleaseChild(int slot) = 0;
  virtual void BringToFront(int slot) = 0;
  // Slot of the active child window; 0 when none is active.
  virtual int ActiveChild() const = 0;
  // Whose Edit and Search commands reach the active window: its slot, or,
  // for a window kept outside the table (a child Diagram window), the tag
  // its commands are installed under; 0 when none.
  virtual int ActiveCommandTag() const { return ActiveChild(); }
  virtual std::vector<std::string> TabCaptions(int slot) const = 0;
  virtual int CurrentTab(int slot) const = 0;  // -1 none
  virtual void SelectTab(int slot, int index) = 0;
  virtual std::string Caption(int slot) const = 0;
  virtual void SetCaption(int slot, const std::string& caption) = 0;

  // The Diagram window: closes its in-place edit and keeps the typed value;
  // false when the value is refused (the Solve then stops).
  virtual bool CommitDiagramInput() { return true; }
  virtual bool DiagramHasInputOrOutput() const { return false; }
  virtual bool DiagramHasInput() const { return false; }
  virtual void RedrawDiagram() {}
  virtual void RefreshDiagram() {}
  // Shows the Diagram child window whose hot area's caption (upper case)
  // equals caption, else the main Diagram window.
  virtual void ShowDiagramNamed(const std::string& /*caption*/) { ShowChild(kSlotDiagram); }
  // The tool bars of every Diagram window: whether the main one is shown,
  // and all on or off at once. Without a Diagram: none shown, nothing done.
  virtual bool DiagramToolBarsShown() const { return false; }
  // Shows the Diagram in edit mode with the first item that shows variable
  // `name` selected (the Computational Flow window's "Locate in Diagram
  // Window"). Without a Diagram: nothing.
  virtual void LocateInDiagram(const std::string& /*name*/) {}
  virtual void ShowDiagramToolBars(bool /*on*/) {}
  // Whether the Solution window has anything to show (default: the Main
  // block has variables to list).
  virtual bool SolutionHasContent() const;
  // The Lookup table window keeps its state in the current table's record.
  virtual void StoreLookupState() {}
  // The Equations editor's undo ring starts again (after a solve or a load).
  virtual void RestartEquationsUndo() {}
  // Opens the Debug window (slot 11) on the unit-check listing.
  virtual void ShowUnitCheckListing() {}
  // The Formatted Equations window leaves the one equation the Debug window
  // showed in it and shows the whole page again.
  virtual void EndSingleEquationView() {}
};

// The installed table; a headless one until the program installs its own.
ChildWindowTable& ChildWindows();
void InstallChildWindows(ChildWindowTable* table);  // nullptr: the headless default

// A window table without a screen: windows are records of their state.
class HeadlessChildWindows : public ChildWindowTable {
 public:
  struct Entry {
    bool exists = false;
    bool shown = false;
    std::string caption;
    std::vector<std::string> tabs;
    int tab = -1;
    int frontOrder = 0;  // larger = brought to front later
  };
  HeadlessChildWindows();
  // Makes a window exist in a slot (hidden), with tabs.
  void Create(int slot, const std::string& caption, std::vector<std::string> tabs = {});
  Entry& At(int slot) { return entries_[Index(slot)]; }
  const Entry& At(int slot) const { return entries_[Index(slot)]; }
  // The slot brought to front last (0 none).
  int FrontSlot() const;
  void SetActive(int slot) { active_ = slot; }
  int unitListingShown = 0;
  bool refuseDiagramInput = false;
  bool diagramHasInput = false;
  std::string locatedInDiagram;  // the last name LocateInDiagram was asked for

  bool Exists(int slot) const override;
  bool IsShown(int slot) const override;
  void ShowChild(int slot) override;
  void HideChild(int slot) override;
  void CloseChild(int slot) override;
  void ReleaseChild(int slot) override;
  void BringToFront(int slot) override;
  int ActiveChild() const override { return active_; }
  std::vector<std::string> TabCaptions(int slot) const override;
  int CurrentTab(int slot) const override;
  void SelectTab(int slot, int index) override;
  std::string Caption(int slot) const override;
  void SetCaption(int slot, const std::string& caption) override;
  bool CommitDiagramInput() override { return !refuseDiagramInput; }
  bool DiagramHasInput() const override { return diagramHasInput; }
  void LocateInDiagram(const std::string& name) override { locatedInDiagram = name; }
  void ShowUnitCheckListing() override;

 private:
  static size_t Index(int slot);
  std::vector<Entry> entries_;
  int active_ = 0;
  int frontCounter_ = 0;
};

// The engine's window requests by name (core/host.h: "Solution", "Debug", ...)
// carried to the window table.
class WindowTableHost : public WindowHost {
 public:
  void ShowWindow(std::string_view name) override;
  void HideWindow(std::string_view name) override;
  bool WindowExists(int slot) override;
};
// Slot of a window name as WindowSlotName gives it ("Debug" is slot 11); 0
// for none.
int WindowSlotByName(std::string_view name);

}  // namespace zor
