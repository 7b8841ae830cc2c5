/*
 * Holds the pointer to the installed window table, a headless table that keeps windows as plain
 * records, and the routing of requests made by window name. A named request enters through
 * WindowTableHost, is turned into a slot by WindowSlotByName and reaches whichever table
 * ChildWindows() returns at that moment. In the headless table a request for a slot without a
 * window changes nothing, and stacking order comes from a single rising counter.
 */
#include "app/child_windows.h"

#include <algorithm>

#include "app/commands.h"
#include "core/fp_status.h"
#include "core/model.h"
#include "core/textutil.h"
#include "equations/directives.h"

namespace zor {

namespace {
// Built on the first call and kept, so going back to the default finds its earlier records again.
HeadlessChildWindows& DefaultTable() {
  static HeadlessChildWindows t;
  return t;
}
// Not owned: whoever installs a table must install another or nullptr before destroying it.
ChildWindowTable* g_table = nullptr;
}  // namespace

ChildWindowTable& ChildWindows() { return g_table != nullptr ? *g_table : DefaultTable(); }
void InstallChildWindows(ChildWindowTable* table) { g_table = table; }

// A variable counts only when it is both in use and shown; a block without variables gives false.
bool ChildWindowTable::SolutionHasContent() const {
  const BlockRec& b = MainBlock();
  for (int k = 1; k <= b.NVars(); ++k)
    if (b.Var(k).InUse != 0 && b.Var(k).Show != 0) return true;
  return false;
}

// One entry more than there are slots, so a slot number indexes directly and entry 0 is left for
// invalid numbers.
HeadlessChildWindows::HeadlessChildWindows() : entries_(kWindowTableSize + 1) {}

// Numbers outside 1 to kWindowTableSize become 0, which keeps At inside the vector.
size_t HeadlessChildWindows::Index(int slot) {
  return slot >= 1 && slot <= kWindowTableSize ? static_cast<size_t>(slot) : 0;
}

void HeadlessChildWindows::Create(int slot, const std::string& caption, std::vector<std::string> tabs) {
  if (Index(slot) == 0) return;
  Entry& e = At(slot);
  // Clears what an earlier window left in the slot, including its shown state and front order.
  e = Entry{};
  e.exists = true;
  e.caption = caption;
  e.tabs = std::move(tabs);
  e.tab = e.tabs.empty() ? -1 : 0;
}

// Hidden windows are passed over but keep their order: with slots 2 and 5 at orders 3 and 7 the
// answer is 5, and 2 once slot 5 is hidden.
int HeadlessChildWindows::FrontSlot() const {
  int best = 0, order = 0;
  for (int s = 1; s <= kWindowTableSize; ++s)
    if (At(s).exists && At(s).shown && At(s).frontOrder > order) {
      best = s;
      order = At(s).frontOrder;
    }
  return best;
}

bool HeadlessChildWindows::Exists(int slot) const { return Index(slot) != 0 && At(slot).exists; }
bool HeadlessChildWindows::IsShown(int slot) const { return Exists(slot) && At(slot).shown; }

void HeadlessChildWindows::ShowChild(int slot) {
  if (!Exists(slot)) return;
  // A window that appears comes on top; one already shown keeps its place.
  if (!At(slot).shown) At(slot).frontOrder = ++frontCounter_;
  At(slot).shown = true;
}

void HeadlessChildWindows::HideChild(int slot) {
  if (Exists(slot)) At(slot).shown = false;
}

void HeadlessChildWindows::CloseChild(int slot) { HideChild(slot); }

void HeadlessChildWindows::ReleaseChild(int slot) {
  if (Index(slot) != 0) At(slot) = Entry{};
  // Otherwise ActiveChild would go on naming an emptied slot.
  if (active_ == slot) active_ = 0;
}

void HeadlessChildWindows::BringToFront(int slot) {
  if (Exists(slot)) At(slot).frontOrder = ++frontCounter_;
}

std::vector<std::string> HeadlessChildWindows::TabCaptions(int slot) const {
  return Exists(slot) ? At(slot).tabs : std::vector<std::string>{};
}

int HeadlessChildWindows::CurrentTab(int slot) const { return Exists(slot) ? At(slot).tab : -1; }

void HeadlessChildWindows::SelectTab(int slot, int index) {
  if (Exists(slot) && index >= 0 && index < static_cast<int>(At(slot).tabs.size())) At(slot).tab = index;
}

std::string HeadlessChildWindows::Caption(int slot) const { return Exists(slot) ? At(slot).caption : ""; }

void HeadlessChildWindows::SetCaption(int slot, const std::string& caption) {
  if (Exists(slot)) At(slot).caption = caption;
}

void HeadlessChildWindows::ShowUnitCheckListing() {
  ++unitListingShown;
  if (!Exists(kSlotDebug)) Create(kSlotDebug, "Debug");
  ShowChild(kSlotDebug);
}

int WindowSlotByName(std::string_view name) {
  const std::string u = UpperCase(name);
  if (u == "DEBUG") return kSlotDebug;
  for (int s = 1; s <= kWindowTableSize; ++s)
    if (*WindowSlotName(s) != '\0' && UpperCase(WindowSlotName(s)) == u) return s;
  // Slots without a name are skipped above, so an empty request ends here too.
  return 0;
}

namespace {
// The Arrays table on the tab named like caption, or like the tab of its
// first call ("\1" after the name) for a block whose calls have tabs of
// their own; on its current tab when there is no such tab.
void ShowArraysTab(std::string_view caption) {
  ChildWindowTable& w = ChildWindows();
  if (!w.Exists(kSlotArrays)) return;
  const std::vector<std::string> tabs = w.TabCaptions(kSlotArrays);
  const std::string want = UpperCase(caption);
  // The first match wins: for "Pump" with tabs Main, Pump\1, Pump\2 the loop stops at index 1.
  for (size_t i = 0; i < tabs.size(); ++i)
    if (UpperCase(tabs[i]) == want || UpperCase(tabs[i]) == want + "\\1") {
      w.SelectTab(kSlotArrays, static_cast<int>(i));
      break;
    }
  w.ShowChild(kSlotArrays);
  w.BringToFront(kSlotArrays);
}
}  // namespace

void WindowTableHost::ShowWindow(std::string_view name) {
  FloatingPointStatusScope screen;
  if (UpperCase(name) == "WARNINGS") {
    // The window belongs to the screen: its command (Windows > Warnings)
    // shows it.
    Commands().Run("ShowWarnings");
    return;
  }
  constexpr std::string_view kArrays = "Arrays:";
  if (name.substr(0, kArrays.size()) == kArrays) {
    ShowArraysTab(name.substr(kArrays.size()));
    return;
  }
  const int slot = WindowSlotByName(name);
  if (slot == 0) return;
  if (slot == kSlotDebug) {  // made on demand, on its page of missing equations
    DebugWindows().ShowDebugWindow(kDebugModeMissing, nullptr);
    return;
  }
  ChildWindows().ShowChild(slot);
  // Needed after ShowChild, which in the headless table leaves an already shown window at its old
  // place in the order.
  ChildWindows().BringToFront(slot);
}

void WindowTableHost::HideWindow(std::string_view name) {
  FloatingPointStatusScope screen;
  const int slot = WindowSlotByName(name);
  if (slot != 0) ChildWindows().HideChild(slot);
}

bool WindowTableHost::WindowExists(int slot) { return ChildWindows().Exists(slot); }

}  // namespace zor
