/*
 * Edits the variable records of the shared block list in place: values become guesses, guesses and
 * limits return to their defaults, and references and automatic units are dropped. A variable's
 * InUse is its position, counted from 1, in its block's VarRefNo, and the removal code keeps the
 * entries that remain in step with it. Removing a Main reference also feeds the trace, which
 * records nothing until StartTrace has set up its arrays. Requests to the compiler and the
 * evaluator go through one replaceable services object.
 */
#include "core/varupkeep.h"

#include <cmath>

#include "core/handles.h"
#include "core/options.h"
#include "core/textutil.h"

namespace zor {

namespace {
UpkeepServices g_defaultUpkeep;
// Never null, so Upkeep() can dereference it unchecked. An installed object is not owned or
// deleted here and must stay alive until another one replaces it.
UpkeepServices* g_upkeep = &g_defaultUpkeep;

// A value that may become a guess: not cleared, not undefined, not "not set",
// and a number.
bool UsableValue(double v) {
  return v != kCleared && v != kUndefined && !IsNotSet(v);
}

// A block with Tag 0 counts whatever its inEqnWindow says; an external block never does.
bool InEquationsWindow(const BlockRec& b) {
  return !b.isExternal && (b.Tag == 0 || b.inEqnWindow);
}

// n is tested against each block in turn: n = 5 selects the fifth variable in a block of eight,
// but every variable in a block of three.
template <class F>
void ForEachResetVariable(int n, F&& f) {
  for (auto& bp : Blocks().blocks) {
    BlockRec& b = *bp;
    if (!InEquationsWindow(b)) continue;
    if (n >= 1 && n <= b.NVars()) {
      f(b.Var(n));
    } else {
      for (auto& v : b.Variable) f(v);
    }
  }
}

// A block with its own values takes each guess from the variable itself. Otherwise, or when that
// value is cleared, undefined or not in use, the linked Main variable may supply it. If neither
// applies, the guess stays.
void UpdateBlockGuesses(BlockRec& b) {
  if (!b.inUse) return;
  BlockRec& main = MainBlock();
  const bool ownValues = b.Tag == 0 || b.isSubProgram;
  for (auto& v : b.Variable) {
    const double old = v.Guess;
    if (ownValues && v.InUse != 0 && v.Value != kUndefined && v.Value != kCleared) {
      // A NaN would spoil the next solution as a starting point, so both the guess and the value
      // are replaced by ordinary numbers near 1.
      if (std::isnan(v.Value)) {
        v.Guess = 0.999;
        v.Value = 1.0;
      } else {
        v.Guess = v.Value;
      }
    } else if (v.Extra >= 1 && v.Extra <= main.NVars() && b.CallNo == 1 && b.CalledBy == 0) {
      // A subprogram called once from Main: its variable stands for Main
      // variable Extra.
      const double mv = main.Var(v.Extra).Value;
      // NaN has to be caught first, since the comparisons in UsableValue do not stop it.
      if (std::isnan(mv)) v.Guess = 0.999;
      else if (UsableValue(mv)) v.Guess = mv;
    }
    // The first branch does not screen out "not set" or infinite values; they are undone here by
    // restoring the previous guess.
    if (IsNotSet(v.Guess) || std::isinf(v.Guess)) v.Guess = old;
  }
}
}  // namespace

UpkeepServices& Upkeep() { return *g_upkeep; }
void InstallUpkeepServices(UpkeepServices* s) { g_upkeep = s ? s : &g_defaultUpkeep; }

// ---------------------------------------------------------------------------

void UpdateGuesses(int pos) {
  auto& list = Blocks().blocks;
  // Positions other than -1 and those in the list are ignored silently.
  if (pos == -1) {
    for (auto& b : list) UpdateBlockGuesses(*b);
  } else if (pos >= 1 && pos <= static_cast<int>(list.size())) {
    UpdateBlockGuesses(*list[pos - 1]);
  }
}

void AutoUpdateGuesses() {
  auto& list = Blocks().blocks;
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i]->AutoUpdateGuesses) UpdateGuesses(static_cast<int>(i) + 1);
  }
}

int DefaultVarLetterIndex(std::string_view name) {
  if (name.empty()) return -1;
  char c = name[0];
  // Only ASCII letters are folded, so "beta" and "Beta" both give 1.
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (c < 'A' || c > 'Z') return -1;
  return c - 'A';
}

void ResetGuesses(int n) {
  const DefaultVarArray& d = DefaultVarInfo();
  ForEachResetVariable(n, [&](VariableRec& v) {
    int k = DefaultVarLetterIndex(v.Name);
    if (k >= 0) v.Guess = d[k].Guess;
  });
}

void ResetLimits(int n) {
  const DefaultVarArray& d = DefaultVarInfo();
  ForEachResetVariable(n, [&](VariableRec& v) {
    int k = DefaultVarLetterIndex(v.Name);
    if (k >= 0) {
      v.Lower = d[k].Lower;
      v.Upper = d[k].Upper;
    }
    // The links to limit variables are cut even for a name without a default letter, whose Lower
    // and Upper stay as they were.
    v.LowerVarNo = 0;
    v.UpperVarNo = 0;
  });
}

// ---------------------------------------------------------------------------

namespace {
// Open batches form a chain through outer_. They must close in the reverse order of opening,
// because each destructor makes its own outer batch the head again; local objects do this by
// themselves.
ReferenceRemovalBatch* g_openBatches = nullptr;  // innermost first
}  // namespace

ReferenceRemovalBatch::ReferenceRemovalBatch(BlockRec& b) : block_(b), outer_(g_openBatches) {
  g_openBatches = this;
}

ReferenceRemovalBatch::~ReferenceRemovalBatch() {
  g_openBatches = outer_;
  if (!holes_) return;
  auto& refs = block_.VarRefNo;
  size_t to = 0;
  // Compacts in place: the write index never passes the read index, so no unread entry is lost.
  // For 4, 0, 7 the list becomes 4, 7 and the InUse of variable 7 becomes 2.
  for (size_t i = 0; i < refs.size(); ++i) {
    const int vn = refs[i];
    if (vn == 0) continue;
    refs[to++] = static_cast<int16_t>(vn);
    if (vn >= 1 && vn <= block_.NVars()) block_.Var(vn).InUse = static_cast<int16_t>(to);
  }
  refs.resize(to);
}

// Only the list and the InUse of later entries change; the InUse of k itself is not touched here.
// A variable that is not in the list is ignored and leaves no trace value.
void RemoveVariableReference(int k) {
  BlockRec& b = CurrentBlock();
  auto& refs = b.VarRefNo;
  // A variable's InUse is its position in the list; search only when it is not.
  int found = -1;
  if (k >= 1 && k <= b.NVars()) {
    const int at = b.Var(k).InUse - 1;
    // InUse may be 0 or out of date, so the entry it points at must really be k before the search
    // is skipped.
    if (at >= 0 && at < static_cast<int>(refs.size()) && refs[static_cast<size_t>(at)] == k) found = at;
  }
  for (int i = static_cast<int>(refs.size()) - 1; found < 0 && i >= 0; --i) {
    if (refs[i] == k) found = i;
  }
  if (found < 0) return;
  if (&b == &MainBlock() && !TraceVariables.empty()) RecordTraceValue(k);
  // The whole chain is searched, as the innermost batch may belong to another block. The hole
  // keeps the other positions valid, so their InUse still finds them directly.
  for (ReferenceRemovalBatch* batch = g_openBatches; batch != nullptr; batch = batch->outer_) {
    if (&batch->block_ == &b) {
      refs[static_cast<size_t>(found)] = 0;
      batch->holes_ = true;
      return;
    }
  }
  refs.erase(refs.begin() + found);
  // Entries behind the gap moved down by one: removing 9 from 4, 9, 7 changes the InUse of
  // variable 7 from 3 to 2.
  for (size_t i = static_cast<size_t>(found); i < refs.size(); ++i) {
    int vn = refs[i];
    if (vn >= 1 && vn <= b.NVars()) b.Var(vn).InUse = static_cast<int16_t>(i + 1);
  }
}

bool MainVariableHasValue(int n) {
  BlockRec& m = MainBlock();
  if (n < 1 || n > m.NVars()) return false;
  VariableRec& v = m.Var(n);
  // The answer depends on earlier calls: the first call on a value not set only marks it as
  // cleared, and the next call finds that mark and requests the second pass.
  if (IsNotSet(v.Value)) {
    v.Value = kCleared;
    return false;
  }
  if (v.Value == kCleared) {
    Upkeep().RequestSecondPass();
    return false;
  }
  return true;
}

bool MainVariableHasValueOrHold(int n) {
  BlockRec& m = MainBlock();
  if (n < 1 || n > m.NVars()) return false;
  VariableRec& v = m.Var(n);
  if (IsNotSet(v.Value)) v.Value = kCleared;
  if (v.Value != kCleared) return true;
  return v.HoldValue != kCleared && !IsNotSet(v.HoldValue);
}

// ---------------------------------------------------------------------------

void ClearAutomaticUnits() {
  for (auto& bp : Blocks().blocks) {
    if (bp->isExternal) continue;
    for (auto& v : bp->Variable) {
      if (v.AutoSetUnits) {
        v.Units.clear();
        v.AutoSetUnits = false;
      }
    }
  }
  Upkeep().ClearRoutineAutomaticUnits();
}

void PropagateArrayUnits(int varNo, BlockRec& b, std::string_view newUnits, bool autoFlag,
                         std::string_view oldUnits) {
  if (!FormatInfo().DoAutoSetUnits) return;
  if (varNo < 1 || varNo > b.NVars()) return;
  const std::string& name = b.Var(varNo).Name;
  if (name.find("[1]") == std::string::npos) return;
  // The bracket stays in the prefix, so "T[1]" gives "T[" and matches "T[2]" but not "TX[2]".
  const std::string prefix = UpperName(name.substr(0, name.find('[') + 1));
  const std::string nu = CutUtf8(newUnits, kMaxNameLength);
  const std::string ou = CutUtf8(oldUnits, kMaxNameLength);
  for (auto& v : b.Variable) {
    const std::string& uc = v.UCName.empty() ? UpperName(v.Name) : v.UCName;
    if (uc.compare(0, prefix.size(), prefix) != 0) continue;
    // Units that were entered by hand and differ from oldUnits are kept.
    if (v.Units.empty() || v.Units == ou || v.AutoSetUnits) {
      v.Units = nu;
      v.AutoSetUnits = autoFlag;
    }
  }
}

std::string StripUnitComments(std::string_view units) {
  std::string s(units);
  size_t a = s.find('\\');
  if (a != std::string::npos) {
    // The search starts one past the opening mark, since both marks are the same character and it
    // would otherwise find itself.
    size_t e = s.find('\\', a + 1);
    if (e != std::string::npos) s.erase(a, e - a + 1);
  }
  a = s.find('{');
  if (a != std::string::npos) {
    size_t e = s.find('}', a + 1);
    if (e != std::string::npos) s.erase(a, e - a + 1);
  }
  // Cut last, so that the removed comments do not use up the length: "m{inside}/s" counts as
  // "m/s".
  return CutUtf8(s, kMaxNameLength);
}

std::string ResolveUnitString(std::string_view units, int routineNo, bool strip) {
  std::string u = CutUtf8(units, kMaxNameLength);
  if (u == "-") u.clear();
  // A lone "$" is ordinary text, not a variable name.
  if (u.size() > 1 && u.back() == '$') {
    std::optional<double> value;
    if (routineNo != 0) {
      value = Upkeep().RoutineParameterValue(routineNo, u);
    } else {
      int k = VariableIndexByName(u);
      // An unknown name is returned as it stands, with its "$" and without stripping.
      if (k == 0) return u;
      value = CurrentBlock().Var(k).Value;
    }
    if (value && std::isfinite(*value)) {
      double r = std::round(*value);
      // The value is rounded to the nearest index, 2.6 to 3. An index below 2 or beyond the table
      // leaves the variable name as the units text.
      if (r >= 2 && r <= StringTableCount()) u = StringByIndex(static_cast<int>(r));
    }
  }
  return strip ? StripUnitComments(u) : u;
}

// ---------------------------------------------------------------------------

std::vector<int> TraceVariables;
std::vector<std::vector<double>> TraceArrays;
int TraceLength = 0;

void StartTrace(const std::vector<int>& mainVarNos, int length) {
  ClearTrace();
  // Recorded values start at element 2, so a shorter array could hold none.
  if (length < 2) length = 2;
  BlockRec& m = MainBlock();
  TraceVariables = mainVarNos;
  TraceLength = length;
  // One element more than length, because length is itself a usable index: length 10 leaves
  // elements 2 to 10 for nine recorded values.
  TraceArrays.assign(mainVarNos.size(), std::vector<double>(static_cast<size_t>(length) + 1, 0.0));
  for (size_t i = 0; i < mainVarNos.size(); ++i) {
    TraceArrays[i][0] = 2;
    int k = mainVarNos[i];
    // An invalid number still gets an array, which keeps TraceArrays aligned with TraceVariables.
    TraceArrays[i][1] = (k >= 1 && k <= m.NVars()) ? m.Var(k).Guess : kNotSet;
  }
}

void ClearTrace() {
  TraceVariables.clear();
  TraceArrays.clear();
  TraceLength = 0;
}

int FindTraceIndex(int k) {
  for (size_t i = 0; i < TraceVariables.size(); ++i) {
    if (TraceVariables[i] == k) return static_cast<int>(i) + 1;
  }
  return 0;
}

void RecordTraceValue(int k) {
  if (TraceVariables.empty()) return;
  if (&CurrentBlock() != &MainBlock()) return;
  // Values are perturbed while a Jacobian is filled and are not steps of the solution.
  if (Upkeep().JacobianDepth() > 0) return;
  int p = FindTraceIndex(k);
  if (p == 0 || p > static_cast<int>(TraceArrays.size())) return;
  BlockRec& m = MainBlock();
  if (k < 1 || k > m.NVars()) return;
  std::vector<double>& a = TraceArrays[p - 1];
  if (a.empty()) return;
  double i0 = a[0];
  // Written as a negation so that NaN is rejected too, before the conversion to an index.
  if (!(i0 >= 1)) return;
  // The conversion drops the block fraction: 5.0012 gives element 5.
  size_t i = static_cast<size_t>(i0);
  if (i > static_cast<size_t>(TraceLength) || i >= a.size()) return;
  a[i] = m.Var(k).Value;
  // With Block 12 and i = 5 this stores 6.0012. Block must stay below 10000, or it would spill
  // into the index.
  a[0] = static_cast<double>(i + 1) + m.Block / 10000.0;
}

void DisposeRoutineEquationTexts(int routineNo) { Upkeep().DisposeRoutineEquationTexts(routineNo); }

}  // namespace zor
