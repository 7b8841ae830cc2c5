/*
 * Keeps the state behind the solution display: its tabs, what is selected, what a click hits, and
 * how a format change is applied and undone. Activate rebuilds the tabs and zeroes the variables'
 * hit rectangles, so clicks find no variable until SolnRect has been filled again. Selection has
 * no list of its own: a variable is selected while its Show is negative, a routine local while its
 * Selected flag is set. FormatTargetAt and FormatTargetOfSelection produce a request for
 * ApplyFormatChange, which fills the backups that Undo swaps back. The tab, drag and undo code
 * share one key variable list, whose order KeyVarNo mirrors.
 */
#include "windows/solution/solution_window.h"

#include <algorithm>
#include <cmath>

#include "core/angles.h"
#include "core/document_resets.h"
#include "core/document_state.h"
#include "core/display_style.h"
#include "core/errors.h"
#include "core/numformat.h"
#include "core/options.h"
#include "core/textutil.h"
#include "core/unitconv.h"
#include "core/varupkeep.h"
#include "documents/doc_model.h"
#include "equations/compiler.h"
#include "equations/routines.h"
#include "equations/summary.h"
#include "tables/table_model.h"
#include "tables/table_view.h"
#include "windows/solution/solution_analyses.h"
#include "windows/solution/solution_listing.h"

namespace zor {

namespace {

// Main block variable numbers in key order. The list can outlast a change to the block, so the hit
// tests check each number against NVars before using it.
std::vector<int> g_keyList;
FormatDialogService g_noDialog;
FormatDialogService* g_dialog = &g_noDialog;

// The edges are left, top, right, bottom, and the last two lie outside, so two touching rectangles
// never both claim a point: {10, 20, 50, 40} holds (10, 20) but not (50, 20). A cleared rectangle
// holds no point at all.
bool RectContains(const int32_t r[4], int x, int y) {
  return r[2] > r[0] && r[3] > r[1] && x >= r[0] && x < r[2] && y >= r[1] && y < r[3];
}

void ClearRect(int32_t r[4]) { std::fill(r, r + 4, 0); }

BlockRec* BlockAt(int index) {
  BlockList& bl = Blocks();
  if (index < 0 || index >= static_cast<int>(bl.blocks.size())) return nullptr;
  return bl.blocks[static_cast<size_t>(index)].get();
}

// The empty test must come first, because back() on an empty string is undefined.
bool IsArrayElementName(const std::string& name) { return !name.empty() && name.back() == ']'; }

// Every equation of every block (and of the routines when automatic unit
// checking is on) is to be unit-checked again.
void ClearUnitsCheck() {
  for (auto& b : Blocks().blocks)
    if (b)
      for (auto& e : b->Equations)
        if (e) e->UnitsOK = -9;
  // Routine numbers start at 1. Library routines keep the check state they have.
  if (FormatInfo().AutoCheckUnits)
    for (int n = 1; n <= RoutineCount(); ++n)
      if (FuncProcRec* r = Routine(n); r != nullptr && !r->FromLibrary)
        for (auto& e : r->Eqns)
          if (e) e->UnitsOK = -9;
}

}  // namespace

SolutionWindowModel& SolutionModel() {
  // Both statics are set up on the first call, so the reset handler is registered once. The lambda
  // needs no capture because w has static storage.
  static SolutionWindowModel w;
  // Its tabs, selection and format undo name the emptied document's
  // routines and variables.
  static const bool registered = (RegisterDocumentReset([] {
                                    w.ForgetDocument();
                                    g_keyList.clear();
                                  }),
                                  true);
  (void)registered;
  return w;
}

// ---- Key variables ----

const std::vector<int>& KeyVariableList() { return g_keyList; }

// Derives the list from the KeyVarNo marks and then renumbers them without gaps. Marks 2, 5, 5
// become 1, 2, 3, and the stable sort keeps the two equal ones in listing order.
void RebuildKeyVariableList() {
  g_keyList.clear();
  BlockRec& main = MainBlock();
  for (int v : ListingOrder(main)) {
    if (main.Var(v).KeyVarNo > 0 && static_cast<int>(g_keyList.size()) < kMaxKeyVariables) g_keyList.push_back(v);
  }
  std::stable_sort(g_keyList.begin(), g_keyList.end(),
                   [&](int a, int b) { return main.Var(a).KeyVarNo < main.Var(b).KeyVarNo; });
  for (size_t i = 0; i < g_keyList.size(); ++i) main.Var(g_keyList[i]).KeyVarNo = static_cast<int16_t>(i + 1);
}

// The order in which hit tests, format changes and the key list walk a block. Entries of AlphaVar
// outside 1..NVars are dropped so that the rest can go straight to Var. A variable absent from a
// non-empty AlphaVar is not listed; SolutionOrder steps in only when AlphaVar is empty.
std::vector<int> ListingOrder(const BlockRec& b) {
  if (b.AlphaVar.empty()) return SolutionOrder(b);
  std::vector<int> order;
  order.reserve(b.AlphaVar.size());
  for (int16_t v : b.AlphaVar)
    if (v > 0 && v <= b.NVars()) order.push_back(v);
  return order;
}

// ---- Tabs ----

bool SolutionWindowModel::ShowLocal() const { return FormatInfo().ShowLocal; }

// Without a strip, Click and FormatTargetAt work on the main listing whatever selected_ says.
bool SolutionWindowModel::TabStripVisible() const { return ShowLocal() || holdDoingUncertainty_; }

std::string SolutionWindowModel::SelectedCaption() const {
  if (selected_ < 0 || selected_ >= static_cast<int>(tabs_.size())) return "Main";
  return tabs_[static_cast<size_t>(selected_)].caption;
}

// Apart from the named constants, a positive object is an index into the block list and a negative
// one is a negated routine number, so -3 stands for Routine(3). No valid selection counts as the
// main listing.
int SolutionWindowModel::SelectedObject() const {
  if (selected_ < 0 || selected_ >= static_cast<int>(tabs_.size())) return kMainTabObject;
  return tabs_[static_cast<size_t>(selected_)].object;
}

// An index out of range falls back to the first tab, or to -1 when there are no tabs.
void SolutionWindowModel::SelectTab(int index) {
  if (index < 0 || index >= static_cast<int>(tabs_.size())) index = tabs_.empty() ? -1 : 0;
  selected_ = index;
  // Uncertainty columns show on the first tab of an uncertainty result only;
  // its "Solution" tab and every later tab list plainly.
  showUncertainty_ = holdDoingUncertainty_ && index == 0;
}

namespace {

// Array elements shown in the Arrays table list in the looks of their
// columns there: display format, alternative units and units.
void TakeArraysColumnFormats() {
  // Overwrites the format and units stored in the main block's variables, not just what is drawn,
  // so later readers of those fields see the column's looks too.
  if (!FormatInfo().UseArrayWindow || TableCount(kTableArrays) == 0) return;
  const int n = ArrayTablePosition("Main");
  const TableRec* t = n ? TableByID(kTableArrays, n) : nullptr;
  if (t == nullptr) return;
  for (VariableRec& v : MainBlock().Variable) {
    // A ColNo of zero or less means no column, and ValidColumn guards HeaderInfo against a number
    // the table does not have.
    if (v.ColNo <= 0 || !t->ValidColumn(v.ColNo)) continue;
    const ColumnHeader h = HeaderInfo(kTableArrays, *t, v.ColNo);
    v.DisplayF = h.Form;
    v.AltUnits = h.AltUnits;
    v.Units = h.Units;
  }
}

}  // namespace

void SolutionWindowModel::Activate() {
  // The presence of an uncertainty result is held here, so SelectTab and TabStripVisible keep
  // agreeing with the tabs built below until the next activation.
  holdDoingUncertainty_ = AnalysisResults().Uncertainty() != nullptr;
  ClearUnitsCheck();
  lastNCols_ = 0;
  hasSuperscripts_ = false;
  for (auto& b : Blocks().blocks) {
    if (!b) continue;
    for (auto& v : b->Variable) {
      ClearRect(v.SolnRect);
      if (v.Name.find('|') != std::string::npos) hasSuperscripts_ = true;
    }
  }
  // The old tab is remembered by caption because positions shift as routines gain or lose their
  // tabs.
  const std::string before = selected_ >= 0 ? SelectedCaption() : std::string();
  tabs_.clear();
  bool routinesListed = false;
  if (holdDoingUncertainty_) {
    // This tab has to stay first: SelectTab shows the uncertainty columns only for index 0.
    tabs_.push_back({"Uncertainty Results", kUncertaintyTabObject});
    tabs_.push_back({"Solution", kMainTabObject});
  } else if (ShowLocal()) {
    routinesListed = true;
    tabs_.push_back({"Main", kMainTabObject});
    for (int n = 1; n <= RoutineCount(); ++n) {
      FuncProcRec* r = Routine(n);
      if (r == nullptr) continue;
      // Locals are deselected and their rectangles cleared even for routines that get no tab
      // below, so no old hit area survives there.
      for (auto& p : r->Pars) {
        p.Selected = false;
        ClearRect(p.SolnRect);
        if (p.Name.find('|') != std::string::npos) hasSuperscripts_ = true;
      }
      // For anything but a function the first entry of Pars does not count. A function therefore
      // needs one entry to earn a tab, another routine two, and both must have been called.
      const size_t first = r->IsFunction() ? 0 : 1;
      if (!r->FromLibrary && r->Pars.size() > first && r->NCalls > 0 &&
          static_cast<int>(tabs_.size()) < kMaxSolutionTabs)
        tabs_.push_back({r->Name, -n});
    }
  }
  bool anyKey = false;
  for (const auto& v : MainBlock().Variable) anyKey = anyKey || v.KeyVarNo > 0;
  if (anyKey) {
    tabs_.push_back({"Key Variables", kKeyVariablesTabObject});
    RebuildKeyVariableList();
  } else {
    g_keyList.clear();
  }
  BlockList& bl = Blocks();
  // Block 0 is the main block and already has its own place, so the scan starts at 1.
  for (size_t j = 1; j < bl.blocks.size() && static_cast<int>(tabs_.size()) < kMaxSolutionTabs; ++j) {
    const BlockRec* b = bl.blocks[j].get();
    if (b != nullptr && !b->isExternal && !b->HasError && b->inUse)
      tabs_.push_back({b->Name, static_cast<int>(j)});
  }
  int index = holdDoingUncertainty_ ? 0 : -1;
  // Only a strip with routine tabs restores the earlier choice, falling back to the first tab if
  // its caption is gone. Otherwise the index stays 0 for an uncertainty result or -1, which
  // SelectedObject reads as the main listing.
  if (routinesListed) {
    index = 0;
    for (size_t i = 0; i < tabs_.size(); ++i)
      if (tabs_[i].caption == before) index = static_cast<int>(i);
  }
  selected_ = index;
  showUncertainty_ = holdDoingUncertainty_ && index <= 0;
  TakeArraysColumnFormats();
}

void SolutionWindowModel::Deactivate() { showUncertainty_ = holdDoingUncertainty_ && selected_ <= 0; }

// Tells whether the listing would have anything to show. With locals shown, one non-library
// routine with entries in Pars is enough, called or not.
bool SolutionWindowModel::VarinSolution() const {
  if (ShowLocal()) {
    for (int n = 1; n <= RoutineCount(); ++n)
      if (const FuncProcRec* r = Routine(n); r != nullptr && !r->FromLibrary && !r->Pars.empty()) return true;
  }
  const BlockRec& b = MainBlock();
  const bool uncertainty = AnalysisResults().Uncertainty() != nullptr;
  for (int v : ListingOrder(b)) {
    const VariableRec& var = b.Var(v);
    if (var.Show == 0 || UnpackDisplayStyle(var.Show).hilite <= 0 || var.InUse == -9) continue;
    // Array elements normally appear in the array table instead of the listing, but with an
    // uncertainty result they are listed, so they count then.
    if (b.UseArrayTable && !uncertainty && IsArrayElementName(var.Name)) continue;
    return true;
  }
  return false;
}

// ---- Selection ----

bool SolutionWindowModel::HitBlockVariables(BlockRec& b, int x, int y) {
  for (int v : ListingOrder(b)) {
    VariableRec& var = b.Var(v);
    // Zero has no sign to flip, so such a variable could not carry a selection mark.
    if (var.Show == 0) continue;
    if (b.UseArrayTable && !showUncertainty_ && IsArrayElementName(var.Name)) continue;
    if (!RectContains(var.SolnRect, x, y)) continue;
    // The magnitude holds the packed style and the sign holds the selection, so 5 becomes -5 and
    // the next click restores 5 with the style intact.
    var.Show = static_cast<int16_t>(-var.Show);
    lastHitVarNo_ = v;
    if (var.Show < 0) {
      lastSelVarNo_ = v;
      lastActiveBlockTag_ = b.Tag;
    } else if (lastSelVarNo_ == v) {
      lastSelVarNo_ = 0;
      lastActiveBlockTag_ = 0;
    }
    return true;
  }
  return false;
}

bool SolutionWindowModel::HitKeyVariables(int x, int y) {
  BlockRec& main = MainBlock();
  for (int v : g_keyList) {
    if (v < 1 || v > main.NVars()) continue;
    VariableRec& var = main.Var(v);
    if (var.Show == 0 || !RectContains(var.SolnRect, x, y)) continue;
    var.Show = static_cast<int16_t>(-var.Show);
    lastHitVarNo_ = v;
    if (var.Show < 0) {
      lastSelVarNo_ = v;
      // Key variables belong to the main block, whose tag is 0.
      lastActiveBlockTag_ = 0;
    } else if (lastSelVarNo_ == v) {
      lastSelVarNo_ = 0;
    }
    return true;
  }
  return false;
}

bool SolutionWindowModel::HitRoutineLocals(int routineNo, int x, int y) {
  FuncProcRec* r = Routine(routineNo);
  if (r == nullptr) return false;
  for (size_t i = 0; i < r->Pars.size(); ++i) {
    ParRec& p = r->Pars[i];
    if (!RectContains(p.SolnRect, x, y)) continue;
    p.Selected = !p.Selected;
    lastHitRoutine_ = routineNo;
    // A zero-based index, unlike variable and routine numbers. Click reads it straight after a hit
    // to learn the new state.
    lastHitLocal_ = static_cast<int>(i);
    return true;
  }
  return false;
}

// Toggles what lies under the point. Variables take precedence over the warning and arrays boxes,
// a click on a box keeps the selection, and a click on nothing clears it everywhere.
SolutionWindowModel::ClickResult SolutionWindowModel::Click(int x, int y) {
  const int obj = TabStripVisible() ? SelectedObject() : kMainTabObject;
  bool hit = false;
  bool nowSelected = false;
  // This test precedes the one for negative objects so that the key tab is never taken for a
  // routine number, whatever value its constant has.
  if (obj == kKeyVariablesTabObject) {
    hit = HitKeyVariables(x, y);
    nowSelected = hit && MainBlock().Var(lastHitVarNo_).Show < 0;
  } else if (obj < 0) {
    hit = HitRoutineLocals(-obj, x, y);
    nowSelected = hit && Routine(-obj)->Pars[static_cast<size_t>(lastHitLocal_)].Selected;
  } else {
    BlockList& bl = Blocks();
    BlockRec* hitBlock = nullptr;
    // With locals shown, the other blocks are tried before the main block, and the loop ends at
    // the first hit so that one click toggles one variable.
    if (ShowLocal() && !showUncertainty_)
      for (size_t j = 1; j < bl.blocks.size() && !hit; ++j)
        if (bl.blocks[j] && HitBlockVariables(*bl.blocks[j], x, y)) hitBlock = bl.blocks[j].get();
    hit = hitBlock != nullptr;
    if (!hit && HitBlockVariables(MainBlock(), x, y)) hitBlock = &MainBlock();
    hit = hitBlock != nullptr;
    nowSelected = hit && hitBlock->Var(lastHitVarNo_).Show < 0;
  }
  if (hit) return nowSelected ? ClickResult::Selected : ClickResult::Unselected;
  if (warningBox_.Contains(x, y)) return ClickResult::Warnings;
  if (arraysBox_.Contains(x, y)) return ClickResult::Arrays;
  Unselect();
  return ClickResult::Nothing;
}

// Covers hidden tabs as well as the visible one. A mark left on a hidden variable would make
// ApplyFormatChange alter it along with the intended one.
void SolutionWindowModel::Unselect() {
  for (auto& b : Blocks().blocks)
    if (b)
      for (auto& v : b->Variable)
        if (v.Show < 0) v.Show = static_cast<int16_t>(-v.Show);
  for (int n = 1; n <= RoutineCount(); ++n)
    if (FuncProcRec* r = Routine(n))
      for (auto& p : r->Pars) p.Selected = false;
  lastSelVarNo_ = 0;
  lastActiveBlockTag_ = 0;
}

bool SolutionWindowModel::AnySelected() const {
  for (const auto& b : Blocks().blocks)
    if (b)
      for (const auto& v : b->Variable)
        if (v.Show < 0) return true;
  for (int n = 1; n <= RoutineCount(); ++n)
    if (const FuncProcRec* r = Routine(n))
      for (const auto& p : r->Pars)
        if (p.Selected) return true;
  return false;
}

// Finds what a format request at this point is about. Unlike Click it only ever adds to the
// selection, so pointing at one of several selected variables keeps the whole group for the
// change.
std::optional<FormatRequest> SolutionWindowModel::FormatTargetAt(int x, int y, bool* popupMenu) {
  if (popupMenu != nullptr) *popupMenu = false;
  const int obj = TabStripVisible() ? SelectedObject() : kMainTabObject;
  // The first variable of block b whose rectangle holds the point, marked selected.
  auto atHit = [&](BlockRec& b, int px, int py) -> std::optional<FormatRequest> {
    for (int v : ListingOrder(b)) {
      VariableRec& var = b.Var(v);
      if (var.Show == 0 || !RectContains(var.SolnRect, px, py)) continue;
      // Only a positive Show is negated; flipping an already selected one would deselect it.
      if (var.Show > 0) var.Show = static_cast<int16_t>(-var.Show);
      return FormatRequest{b.Tag, v, 0, -1, {}};
    }
    return std::nullopt;
  };
  if (obj != kKeyVariablesTabObject && ShowLocal() && TabStripVisible()) {
    if (obj < 0) {
      FuncProcRec* r = Routine(-obj);
      if (r == nullptr) return std::nullopt;
      for (size_t i = 0; i < r->Pars.size(); ++i)
        if (RectContains(r->Pars[i].SolnRect, x, y)) {
          r->Pars[i].Selected = true;
          lastHitRoutine_ = -obj;
          lastHitLocal_ = static_cast<int>(i);
          return FormatRequest{0, 0, -obj, static_cast<int>(i), {}};
        }
      return std::nullopt;
    }
    if (obj > 0 && obj != kUncertaintyTabObject)
      if (BlockRec* b = BlockAt(obj))
        if (auto r = atHit(*b, x, y)) return r;
  }
  if (obj == kKeyVariablesTabObject) {
    BlockRec& main = MainBlock();
    // The variable is not marked selected here. ApplyFormatChange still reaches it because the
    // request names it.
    for (int v : g_keyList)
      if (v >= 1 && v <= main.NVars() && RectContains(main.Var(v).SolnRect, x, y))
        return FormatRequest{0, v, 0, -1, CutToChars("Format " + main.Var(v).Name, 37)};
  }
  int py = y;
  while (true) {
    if (auto r = atHit(MainBlock(), x, py)) return r;
    const UncertaintyResultsView* u = AnalysisResults().Uncertainty();
    // Each group is taken to be the measured variables plus two lines high. With 3 variables and a
    // line height of 16 the step is 80, so y = 210 is retried at 130, 50 and -30, after which the
    // loop ends. The minimum height of 1 keeps the step positive before any line height is known.
    if (obj != kUncertaintyTabObject || u == nullptr || py <= 0) break;
    // A click in a later group of the table finds the measured variable of the first.
    py -= (static_cast<int>(u->measured.size()) + 2) * std::max(1, lastLineHeight_);
  }
  if (obj == kKeyVariablesTabObject && popupMenu != nullptr) *popupMenu = true;
  // A miss falls back to the variable selected last.
  if (lastSelVarNo_ > 0) return FormatRequest{lastActiveBlockTag_, lastSelVarNo_, 0, -1, {}};
  return std::nullopt;
}

// Prefers the variable selected last, provided it is still selected, then the first selected one
// in the main listing. Selected routine locals are not considered. The tag is used as an index
// into the block list, so the two must agree.
std::optional<FormatRequest> SolutionWindowModel::FormatTargetOfSelection() const {
  if (lastSelVarNo_ >= 1)
    if (const BlockRec* b = BlockAt(lastActiveBlockTag_); b != nullptr && lastSelVarNo_ <= b->NVars() &&
                                                           b->Var(lastSelVarNo_).Show < 0)
      return FormatRequest{lastActiveBlockTag_, lastSelVarNo_, 0, -1, {}};
  const BlockRec& main = MainBlock();
  for (int v : ListingOrder(main))
    if (main.Var(v).Show < 0) return FormatRequest{0, v, 0, -1, {}};
  return std::nullopt;
}

// ---- Undo ----

void SolutionWindowModel::Undo() {
  // Values are swapped rather than copied, so the backups then hold the undone state and a second
  // call brings the change back.
  bool keysChanged = false;
  for (SolutionBackup& e : backups_) {
    if (e.routineNo == 0) {
      // The entry keeps a plain pointer to its block, so the backups must be dropped before blocks
      // are destroyed. The range test covers a block that has lost variables.
      if (e.block == nullptr || e.itemNo < 1 || e.itemNo > e.block->NVars()) continue;
      VariableRec& v = e.block->Var(e.itemNo);
      // Backups store Show as a positive number, so undoing also deselects the variable.
      std::swap(v.Show, e.show);
      std::swap(v.DisplayF, e.displayF);
      std::swap(v.Units, e.units);
      std::swap(v.AutoSetUnits, e.autoSetUnits);
      std::swap(v.AltUnits, e.altUnits);
      keysChanged = keysChanged || v.KeyVarNo != e.keyVarNo;
      std::swap(v.KeyVarNo, e.keyVarNo);
    } else if (FuncProcRec* r = Routine(e.routineNo)) {
      if (e.itemNo < 0 || e.itemNo >= static_cast<int>(r->Pars.size())) continue;
      ParRec& p = r->Pars[static_cast<size_t>(e.itemNo)];
      std::swap(p.Show, e.show);
      std::swap(p.DisplayF, e.displayF);
      std::swap(p.Units, e.units);
      std::swap(p.AutoSetUnits, e.autoSetUnits);
      std::swap(p.AltUnits, e.altUnits);
    }
  }
  // The list is rebuilt once all numbers are back, since two variables can share a number midway
  // through the loop.
  if (keysChanged) RebuildKeyVariableList();
}

// ---- Key-variable drag ----

bool SolutionWindowModel::DropKeyVariable(int varNo, int y) {
  // Moves a key variable to the row where it was dropped. The return value tells whether its place
  // changed; its selection mark is removed either way.
  BlockRec& main = MainBlock();
  auto it = std::find(g_keyList.begin(), g_keyList.end(), varNo);
  if (it == g_keyList.end()) return false;
  const int k = static_cast<int>(it - g_keyList.begin());
  const int n = static_cast<int>(g_keyList.size());
  auto top = [&](int i) { return main.Var(g_keyList[static_cast<size_t>(i)]).SolnRect[1]; };
  auto bottom = [&](int i) { return main.Var(g_keyList[static_cast<size_t>(i)]).SolnRect[3]; };
  int place = -1;
  for (int i = 0; i < n && place < 0; ++i) {
    // Moving up, the first row whose top plus 6 lies below y takes it; moving down, y must pass a
    // row's bottom minus 6. With 20-high rows from 0, dragging row 0 to y = 38 passes 34 but not
    // 54 and gives place 1. Dragging row 2 to y = 22 is above 26 and also gives 1.
    if (i < k && y < top(i) + 6) place = i;
    if (i > k && y > bottom(i) - 6 && (i == n - 1 || y < bottom(i + 1) - 6)) place = i;
  }
  if (place >= 0) {
    // The place is the final position, so the entry is removed before it is inserted: moving A to
    // 1 in A, B, C gives B, C and then B, A, C.
    g_keyList.erase(g_keyList.begin() + k);
    g_keyList.insert(g_keyList.begin() + place, varNo);
    // Without new numbers the next rebuild would sort the variables back into their old order.
    for (size_t i = 0; i < g_keyList.size(); ++i) main.Var(g_keyList[i]).KeyVarNo = static_cast<int16_t>(i + 1);
    MarkDocumentChanged();
  }
  VariableRec& v = main.Var(varNo);
  if (v.Show < 0) v.Show = static_cast<int16_t>(-v.Show);
  return place >= 0;
}

void SolutionWindowModel::Reset() {
  tabs_.clear();
  selected_ = -1;
  holdDoingUncertainty_ = showUncertainty_ = hasSuperscripts_ = false;
  lastNCols_ = 0;
  warningBox_ = arraysBox_ = PageRect{};
  checkUnitsShown_ = false;
  lastSelVarNo_ = lastActiveBlockTag_ = lastHitVarNo_ = lastHitRoutine_ = 0;
  // Zero is a valid local index, so -1 stands for none here, while the numbers above start at 1
  // and use 0.
  lastHitLocal_ = -1;
  backups_.clear();
  underlineKeyComments = false;
  g_keyList.clear();
}

// ---- Texts ----

std::string BracketedUnits(std::string_view units, int routineNo) {
  if (units.empty()) return {};
  if (units == "-") return "[-]";
  std::string u = ResolveUnitString(units, routineNo, false);
  if (u.empty()) return {};
  // The limit of 30 counts the brackets too.
  return CutToChars("[" + u + "]", 30);
}

std::string HeaderSettingsLine(bool complexMain) {
  if (complexMain)
    return std::string("Complex Number Mode: Angular values in ") +
           (UnitInfo().Trig == TrigType::Degrees ? "[degrees]" : "[radians]");
  return "Unit Settings: " + UnitSystemCaption();
}

std::string MinMaxSummaryLine(const MinMaxSummary& mm) {
  const BlockRec& main = MainBlock();
  // A variable number outside the main block prints as a question mark instead of reaching Var.
  auto name = [&](int v) { return v >= 1 && v <= main.NVars() ? main.Var(v).Name : std::string("?"); };
  std::string s = mm.maximize ? "Maximization of " : "Minimization of ";
  s += name(mm.objective) + "(";
  for (int v : mm.independents) s += name(v) + ",";
  // Turns the comma after the last name into the closing bracket. With no independents the text
  // ends in the opening bracket and one is appended.
  if (s.back() == ',') s.back() = ')';
  else s += ")";
  s += "  " + std::to_string(mm.iterations) + " iterations:";
  const bool one = mm.independents.size() == 1;
  // With one free variable every method but the quadratic one searches by
  // golden section, and the heading names the search that ran.
  if (one && mm.method != 2) return s + "  Golden Section method";
  switch (mm.method) {
    case 1: s += "  Direct Search method"; break;
    case 2: s += one ? " Quadratic Approximations method" : " Variable Metric method"; break;
    case 3:
      s += "  Genetic method (" + std::to_string(mm.individuals) + " individuals, " +
           std::to_string(mm.generations) + (mm.generations == 1 ? " generation)" : " generations)");
      break;
    case 4: s += "  Nelder-Mead method"; break;
    case 5: s += "  DIRECT method"; break;
    default: break;
  }
  return s;
}

std::string CalculationTimeText(uint64_t ms) {
  // Whole tenths are passed on and the remainder is dropped: 1279 ms gives 12.
  return "Calculation time = " + FormatTenths(static_cast<long>(ms / 100)) + " sec.";
}

std::string UnitProblemsText(int count, const std::string& where) {
  // A count of zero gives the plain message only when where is empty too; otherwise the last
  // message is used with "0" and "s were".
  if (count <= 0 && where.empty()) return LoadMessage(461);
  SetPlaceholder(1, std::to_string(count));
  SetPlaceholder(2, count == 1 ? " was" : "s were");
  if (where.empty()) return LoadMessage(460);
  SetPlaceholder(3, where);
  return LoadMessage(459);
}

// Accepts the halves of a complex value in either order. If the imaginary half comes first, the
// result is rectangular whatever style was asked for, and its imaginary term is written even when
// it is zero.
std::string ComplexValueText(const VariableRec& reIn, const VariableRec* imIn, int style) {
  const VariableRec* re = &reIn;
  const VariableRec* im = imIn;
  bool forced = false;
  if (re->EType == RealImagType::imagPart && im != nullptr) {
    std::swap(re, im);
    style = 0;
    forced = true;
  } else if (re->EType == RealImagType::imagPart) {
    style = 0;
    forced = true;
  }
  const double x = re->EType == RealImagType::imagPart ? 0.0 : re->Value;
  // A missing half counts as zero: a lone real part has y = 0, and a lone imaginary part supplies
  // y while x is 0.
  const double y = im != nullptr ? im->Value : (re->EType == RealImagType::imagPart ? re->Value : 0.0);
  if (style == 1 || style == 2) {
    double mag = std::hypot(x, y), ang = std::atan2(y, x);
    // atan2 returns minus pi for a negative real part with an imaginary part of negative zero. The
    // sign is turned so the angle reads 180 and not -180 degrees.
    if (ang == -3.14159265358979323846) ang = -ang;
    if (style == 1) ang = ang / kExactDegreesToRadians;
    std::string s = FormatNumber(mag, re->DisplayF) + "<" + FormatNumber(ang, re->DisplayF);
    if (style == 1) s += "\u00B0";
    return s;
  }
  std::string s;
  const DecForm imForm = im != nullptr ? im->DisplayF : re->DisplayF;
  // In Style 3 a near-zero part is left out: 0 and 2 show only the imaginary term, 3 and 0 only
  // the real one. The two tests need |y| above and below 1e-6, so both parts are never dropped
  // together.
  if (!(re->DisplayF.Style == 3 && std::fabs(x) < 1e-6 && std::fabs(y) > 1e-6))
    s = FormatNumber(x, re->DisplayF) + " ";
  if (forced || !(imForm.Style == 3 && std::fabs(y) < 1e-6)) {
    s += y < 0 ? "- " : "+ ";
    // The sign has been written already, so the magnitude is formatted. A plus at the very start
    // is then removed, while a minus stays.
    s += FormatNumber(std::fabs(y), imForm) + " " + ImaginaryUnitChar;
  }
  if (!s.empty() && s[0] == '+') s.erase(0, 1);
  return s;
}

// Reads the numbers out of an internal name: "@12\3.x" gives block 12 and call 3, and "@12\x",
// without a dot, gives block 12 and call 0. On a false return block may already be set, so callers
// should use the outputs only after true.
bool SplitCallVariableName(std::string_view name, int& block, int& call) {
  block = call = 0;
  if (name.empty() || name[0] != '@') return false;
  const size_t bs = name.find('\\');
  if (bs == std::string_view::npos) return false;
  const size_t dot = name.find('.', bs);
  auto number = [](std::string_view t, int& out) {
    std::string d;
    for (char c : t)
      if (c >= '0' && c <= '9') d += c;
      else if (c != DigitGroupingChar) return false;
    // Nine digits always fit in an int, so stoi cannot throw. Digit grouping characters have been
    // skipped and do not count.
    if (d.empty() || d.size() > 9) return false;
    out = std::stoi(d);
    return true;
  };
  if (!number(name.substr(1, bs - 1), block)) return false;
  if (dot == std::string_view::npos) return true;
  return number(name.substr(bs + 1, dot - bs - 1), call);
}

// ---- Services ----

FormatDialogService& FormatDialog() { return *g_dialog; }
// The service is not owned and must outlive its use. Passing null puts the built-in one back, so
// FormatDialog always has an object to return.
void InstallFormatDialog(FormatDialogService* s) { g_dialog = s != nullptr ? s : &g_noDialog; }

// ---- The format change ----

void ApplyFormatChange(const FormatRequest& r, const FormatChange& c) {
  // Only one change can be undone: each new one discards the previous backups.
  auto& backups = SolutionModel().Backups();
  backups.clear();
  // Replaces just the style fields the change carries, so a group of variables with different
  // looks keeps its other differences.
  auto newShow = [&](int16_t show) {
    DisplayStyle st = UnpackDisplayStyle(show);
    if (c.hilite) st.hilite = *c.hilite;
    if (c.textColor) st.textColor = *c.textColor;
    if (c.background) st.background = *c.background;
    if (c.complexStyle) st.complexStyle = *c.complexStyle;
    return static_cast<int16_t>(PackDisplayStyle(st));
  };
  if (r.routine > 0) {
    FuncProcRec* fr = Routine(r.routine);
    if (fr == nullptr) return;
    for (size_t i = 0; i < fr->Pars.size(); ++i) {
      ParRec& p = fr->Pars[i];
      // The local named in the request is changed even if it is not selected, together with those
      // that are.
      if (!p.Selected && static_cast<int>(i) != r.local) continue;
      // The old state is saved before the first field is touched. A null block with a routine
      // number tells Undo that the item is a local.
      backups.push_back({nullptr, static_cast<int>(i), r.routine, static_cast<int16_t>(std::abs(p.Show)),
                         p.DisplayF, p.Units, 0, p.AutoSetUnits, p.AltUnits});
      if (c.displayF) p.DisplayF = *c.displayF;
      if (c.units) p.Units = CutToChars(*c.units, 30);
      if (c.altUnits) p.AltUnits = CutToChars(*c.altUnits, 30);
      p.AutoSetUnits = false;
      p.SetUnits = true;
      p.Show = newShow(p.Show);
    }
    // New units can alter the result for any equation that uses the item, so the whole routine is
    // marked for checking again.
    for (auto& e : fr->Eqns)
      if (e) e->UnitsOK = -9;
  } else {
    BlockList& bl = Blocks();
    for (size_t j = 0; j < bl.blocks.size(); ++j) {
      BlockRec* b = bl.blocks[j].get();
      if (b == nullptr || b->isExternal) continue;
      for (int v : ListingOrder(*b)) {
        VariableRec& var = b->Var(v);
        // The request's block is compared with the position in the list, so a block's Tag has to
        // equal its index there.
        const bool own = static_cast<int>(j) == r.block && v == r.varNo;
        // A negative Show marks a selected variable, so selections in other blocks are changed as
        // well.
        if (!own && var.Show >= 0) continue;
        backups.push_back({b, v, 0, static_cast<int16_t>(std::abs(var.Show)), var.DisplayF, var.Units, var.KeyVarNo,
                           var.AutoSetUnits, var.AltUnits});
        if (c.displayF) var.DisplayF = *c.displayF;
        if (c.units) var.Units = CutToChars(*c.units, 30);
        if (c.altUnits) var.AltUnits = CutToChars(*c.altUnits, 30);
        var.AutoSetUnits = false;
        var.Show = newShow(var.Show);
      }
      for (auto& e : b->Equations)
        if (e) e->UnitsOK = -9;
    }
  }
  MarkDocumentChanged();
}

}  // namespace zor
