/*
 * Removes variables and subprograms that the equations no longer use, then renumbers what is left.
 * The click handler runs a check compile so that the usage marks are current, counts what is
 * unused, asks the user, and only then purges. Each compacted block yields a map from old to new
 * variable numbers; the map of the Main block is also applied to the references kept outside it,
 * such as descriptions, common variables and the registered holders. Compiled equations are
 * dropped afterwards because they still carry old numbers, and a second check compiles them again.
 */
#include "shell/purge.h"

#include <algorithm>
#include <utility>

#include "shell/calculate_commands.h"
#include "shell/solve_command.h"
#include "core/binio.h"
#include "core/document_state.h"
#include "core/errors.h"
#include "core/model.h"
#include "core/model_events.h"
#include "core/run_context.h"
#include "core/varupkeep.h"
#include "documents/doc_binary.h"
#include "documents/doc_model.h"
#include "equations/compile_state.h"
#include "equations/directives.h"
#include "equations/reuse.h"
#include "equations/routines.h"
#include "equations/vartable.h"
#include "tables/table_model.h"

namespace zor {

namespace {


// Looks up the new number of variable k. Slot 0 of the map is unused, and 0 comes back for a
// removed variable as well as for a number outside the map, so 0 means "no variable" to the
// callers.
int Remap(const std::vector<int>& map, int k) {
  return k >= 1 && k < static_cast<int>(map.size()) ? map[static_cast<size_t>(k)] : 0;
}

// Renumbers a list and drops the entries whose variable was removed, so it can get shorter while
// the order stays. With the map {0, 1, 0, 2} the list 3, 2, 1 becomes 2, 1.
template <class T>
void RemapList(std::vector<T>& list, const std::vector<int>& map) {
  std::vector<T> kept;
  kept.reserve(list.size());
  for (T k : list)
    if (const int n = Remap(map, k); n > 0) kept.push_back(static_cast<T>(n));
  list = std::move(kept);
}

// Variables of a block that are used: referred to by this compile, or as a
// guess or limit of another variable; holders add the Main block's outside
// references.
std::vector<bool> MarkUsed(const BlockRec& b, bool isMain) {
  const int n = b.NVars();
  std::vector<bool> used(static_cast<size_t>(n) + 1, false);
  // Zero, negative and too large numbers are ignored, so callers may pass a reference that is not
  // set.
  const auto mark = [&](int k) {
    if (k >= 1 && k <= n) used[static_cast<size_t>(k)] = true;
  };
  for (int k = 1; k <= n; ++k) {
    const VariableRec& v = b.Var(k);
    if (v.InUse != 0 || v.inStatus) mark(k);
    // These count even when variable k itself is unused, so a variable that serves only as the
    // guess or limit of an unused one survives this pass.
    mark(v.GuessVarNo);
    mark(v.LowerVarNo);
    mark(v.UpperVarNo);
  }
  // The references gathered below are numbers of Main variables; in a subprogram's block they
  // would mark unrelated variables.
  if (!isMain) return used;
  std::vector<int> refs;
  for (const VariableReferenceHolder* h : VariableReferenceHolders()) h->CollectReferences(refs);
  // $COMMON: subprogram variables and routine parameters that stand for Main variables.
  for (size_t i = 1; i < Blocks().blocks.size(); ++i)
    if (const BlockRec* o = Blocks().blocks[i].get())
      for (const VariableRec& v : o->Variable) refs.push_back(v.CommonVarNo);
  // A parameter holds the Main variable's number negated: ParVarNo -7 stands for variable 7.
  for (int r = 1; r <= RoutineCount(); ++r)
    if (const FuncProcRec* f = Routine(r))
      for (const ParRec& p : f->CommonPars) refs.push_back(-p.ParVarNo);
  for (int k : refs) mark(k);
  return used;
}

// Slot 0 stands for no variable and is skipped, or each block would report one unused variable too
// many.
int CountUnused(const std::vector<bool>& used) {
  return static_cast<int>(std::count(used.begin() + 1, used.end(), false));
}

bool PurgeableSubprogram(const BlockRec* b) { return b != nullptr && b->isSubProgram && !b->isExternal; }

// Keeps the used variables of a block in their order, rebuilds its name
// hash and maps the block's own references; answers the old-to-new map.
std::vector<int> CompactBlock(BlockRec& b, const std::vector<bool>& used) {
  const int n = b.NVars();
  std::vector<int> map(static_cast<size_t>(n) + 1, 0);
  std::vector<VariableRec> kept;
  kept.reserve(static_cast<size_t>(n));
  for (int k = 1; k <= n; ++k) {
    if (!used[static_cast<size_t>(k)]) continue;
    // Numbers start at 1, so the new number is the count kept so far plus one. With variables 1
    // and 3 of three in use, the map becomes {0, 1, 0, 2}.
    map[static_cast<size_t>(k)] = static_cast<int>(kept.size()) + 1;
    kept.push_back(std::move(b.Var(k)));
    kept.back().inStatus = false;
  }
  b.Variable = std::move(kept);
  // The table holds old variable numbers, so it is emptied before the loop below enters each kept
  // name under its new number.
  std::fill(b.VarNameHash.begin(), b.VarNameHash.end(), 0);
  ResetNameIndex(b);
  b.ArrayBaseIndex.clear();
  b.ArrayTemplateIndex.clear();
  b.ArrayIndexCovered = 0;
  for (int k = 1; k <= b.NVars(); ++k) {
    VariableRec& v = b.Var(k);
    const int slot = VariableHashSlot(b, v.UCName);
    if (slot > 0) b.VarNameHash[static_cast<size_t>(slot)] = k;
    // A new number is never larger than the old one, so a reference that fitted in 16 bits still
    // fits.
    v.GuessVarNo = static_cast<int16_t>(Remap(map, v.GuessVarNo));
    v.LowerVarNo = static_cast<int16_t>(Remap(map, v.LowerVarNo));
    v.UpperVarNo = static_cast<int16_t>(Remap(map, v.UpperVarNo));
    v.PVarNo = static_cast<int16_t>(Remap(map, v.PVarNo));
    v.DebugUse = 0;
  }
  ResetNameIndex(b);
  RemapList(b.AlphaVar, map);
  RemapList(b.VarRefNo, map);
  RemapList(b.VarNoIns, map);
  RemapList(b.VarNoOuts, map);
  for (IntegralInfoRec& info : b.IntegralInfo) {
    info.VarNo = Remap(map, info.VarNo);
    RemapList(info.Columns, map);
  }
  return map;
}

// The Main block's references kept outside its records.
void RemapMainReferences(const std::vector<int>& map) {
  // Key variables' descriptions are kept by variable number.
  std::vector<std::string> descriptions;
  for (size_t k = 1; k < VariableComments.size(); ++k)
    if (const int n = Remap(map, static_cast<int>(k)); n > 0 && !VariableComments[k].empty()) {
      // Grows only as far as the highest new number that has a description, so the list may end
      // before the last variable.
      if (descriptions.size() <= static_cast<size_t>(n)) descriptions.resize(static_cast<size_t>(n) + 1);
      descriptions[static_cast<size_t>(n)] = std::move(VariableComments[k]);
    }
  VariableComments = std::move(descriptions);
  // A trace entry whose variable is gone becomes 0 in its place; the list keeps its length, unlike
  // those that go through RemapList.
  for (size_t i = 0; i < TraceVariables.size(); ++i) TraceVariables[i] = Remap(map, TraceVariables[i]);
  for (size_t i = 1; i < Blocks().blocks.size(); ++i)
    if (BlockRec* o = Blocks().blocks[i].get())
      for (VariableRec& v : o->Variable) v.CommonVarNo = static_cast<int16_t>(Remap(map, v.CommonVarNo));
  for (int r = 1; r <= RoutineCount(); ++r)
    if (FuncProcRec* f = Routine(r))
      for (ParRec& p : f->CommonPars) p.ParVarNo = -Remap(map, -p.ParVarNo);
  for (VariableReferenceHolder* h : VariableReferenceHolders()) h->Renumber(map);
}

// Removes the subprograms not in use and compacts those in use; the blocks
// are numbered by position again.
void PurgeSubprograms() {
  auto& list = Blocks().blocks;
  bool removed = false;
  // Runs from the last block down to 1: erasing a block then shifts only those already visited,
  // and the Main block at 0 is never touched.
  for (size_t i = list.size(); i-- > 1;) {
    BlockRec* b = list[i].get();
    if (!PurgeableSubprogram(b)) continue;
    if (!b->inUse) {
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
      removed = true;
    } else {
      CompactBlock(*b, MarkUsed(*b, false));
    }
  }
  if (!removed) return;
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i]) list[i]->Tag = static_cast<int16_t>(i);
}

// The compiled equations hold variable and block numbers in their token
// code: none of them may be reused by the next compile.
void DropCompiledEquations() {
  for (auto& b : Blocks().blocks)
    if (b)
      for (auto& e : b->Equations)
        if (e) PrefixTildeToEquation(*e);
  ClearEquationPool();
  EquationsCompiled = false;
}

}  // namespace


// Uses the same marks and the same subprogram test as the purge, so the numbers in the question
// match what is removed. An unused subprogram counts once, and its variables are not added to the
// variable count.
UnusedCount CountUnusedVariables() {
  UnusedCount count;
  count.Variables = CountUnused(MarkUsed(MainBlock(), true));
  const auto& list = Blocks().blocks;
  for (size_t i = 1; i < list.size(); ++i) {
    const BlockRec* b = list[i].get();
    if (!PurgeableSubprogram(b)) continue;
    if (b->inUse) {
      count.Variables += CountUnused(MarkUsed(*b, false));
    } else {
      ++count.Subprograms;
    }
  }
  return count;
}

// Purges without asking and relies on the usage marks of the last compile. The map it returns is
// that of the Main block only.
std::vector<int> PurgeCountedVariables() {
  BlockRec& main = MainBlock();
  const std::vector<int> map = CompactBlock(main, MarkUsed(main, true));
  SetCurrentBlock(nullptr);
  RemapMainReferences(map);
  PurgeSubprograms();
  DropCompiledEquations();
  SetCurrentBlock(nullptr);
  MarkDocumentChanged();
  SolutionEvents().Changed();
  return map;
}

void PurgeUnusedClick() {
  if (CalculationRunning()) return;
  ClearError();
  // A holder that cannot renumber its references stops the purge before anything is compiled or
  // changed; the first reason found is the one shown.
  for (const VariableReferenceHolder* h : VariableReferenceHolders()) {
    const std::string why = h->CannotRenumber();
    if (why.empty()) continue;
    StoredMessageText = why;
    Alert(why, kAlertError, true);
    ErrorState = kMsgStoredText;
    return;
  }
  ScopedRunContext run;
  ActiveRun().PurgeVariablesRunning = true;
  // MarkUsed takes this flag as a sign of use, so one left from earlier would keep an unused
  // variable alive.
  for (VariableRec& v : MainBlock().Variable) v.inStatus = false;
  CheckFormat1Click();
  // Without a complete compile the usage marks prove nothing, so nothing is counted or removed.
  if (ErrorState > 0 || !EquationsCompiled) return;
  ActiveRun().PurgeVariablesRunning = false;
  const UnusedCount unused = CountUnusedVariables();
  // Set to empty first, so that the question carries no text from an earlier message when there
  // are no unused subprograms. Two of them give " and 2 unused Subprograms".
  SetPlaceholder(2, "");
  if (unused.Subprograms > 0) {
    SetPlaceholder(2, " and " + std::to_string(unused.Subprograms) + " unused Subprogram" +
                          (unused.Subprograms > 1 ? "s" : ""));
  }
  if (unused.Variables == 0 && unused.Subprograms == 0) {
    Alert(LoadMessage(kMsgNoUnusedVariables), kAlertInformation, true);
    return;
  }
  MessageHelpContext = 628;
  SetPlaceholder(1, std::to_string(unused.Variables));
  if (Alert(LoadMessage(kMsgDeleteUnusedQuestion), kAlertInformationYesNo, true) != kModalYes) return;
  PurgeCountedVariables();
  ActiveRun().PurgeVariablesRunning = true;
  // The purge left the equations marked as not compiled; this check builds them again with the new
  // numbers.
  CheckFormat1Click();
}

}  // namespace zor
