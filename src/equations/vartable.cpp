#include "equations/vartable.h"

#include <algorithm>

#include "core/textutil.h"
#include "core/errors.h"
#include "core/options.h"
#include "equations/names.h"

namespace zor {

namespace {
inline constexpr int kHelpTooManyVariables = 628;

bool IsArrayElementName(std::string_view uc) {
  return !uc.empty() && uc.back() == ']' && uc.find('[') != std::string_view::npos;
}
}  // namespace

bool ScratchCompile = false;
bool KeepWrittenSubscripts = false;
bool CalculatorCompiling = false;
std::vector<std::string> VariableComments;
std::array<int32_t, 4> DefaultSolutionRect{0, 0, 0, 0};
RoutineVariableResolver FindOrAddRoutineVariableHook = nullptr;

namespace {
void CreateVariableAt(std::string_view name, std::string_view knownUC, int knownSlot);
}  // namespace

int FindOrAddVariable(std::string_view name, int textPos, int /*endPos*/) {
  name = name.substr(0, kMaxNameLength);
  return FindOrAddVariableUpper(name, UpperCase(name), textPos);
}

int FindOrAddVariableUpper(std::string_view name, const std::string& uc, int textPos) {
  BlockRec& b = CurrentBlock();
  int k = 0;
  int slot = 0;
  if (b.Tag > 0 && uc == b.UCName) {
    k = VariableIndexByName(name);  // sets the error of a module's own name
  } else {
    // One look-up serves the look-up and the insertion.
    k = LookupVariableName(b, uc, slot);
  }
  if (k >= 1) {
    // A variable met before in this compile is registered already.
    if (b.Var(k).InUse == 0 || ScratchCompile) RegisterVariableInUse(k, name);
    if (FormatInfo().SameCase && b.Var(k).Name != name) {
      // Copy: FixVariableCase may not keep a reference into the table.
      std::string stored = b.Var(k).Name;
      FixVariableCase(name, stored, textPos, NameKind::Variable);
    }
    return k;
  }
  if (ErrorState != 0) return 0;
  CreateVariableAt(name, uc, slot);
  if (ErrorState != 0) return 0;
  k = CurrentBlock().NVars();
  RegisterVariableInUse(k, name);
  return k;
}

std::string ApplyGenericSubscript(std::string_view name, int maxLen) {
  std::string n(name.substr(0, static_cast<size_t>(maxLen)));
  if (!ScratchCompile || KeepWrittenSubscripts) return n;
  size_t lb = n.find('[');
  if (lb == std::string::npos || n.back() != ']' || n.find('$') != std::string::npos) return n;
  std::string_view sub(n.data() + lb + 1, n.size() - lb - 2);
  if (sub.empty() || (sub[0] >= '0' && sub[0] <= '9')) return n;
  std::string generic = n.substr(0, lb) + "[i]";
  if (VariableIndexByName(generic) <= 0) return generic;
  return n;
}

namespace {

// Brings the array indexes of the block up to variable upTo. Variables added
// by other code (a document read) are picked up here; an entry that no longer
// names a matching variable (after a purge) makes the indexes start again.
void SyncArrayIndex(BlockRec& b, int upTo) {
  if (b.ArrayIndexCovered > upTo) {
    b.ArrayBaseIndex.clear();
    b.ArrayTemplateIndex.clear();
    b.ArrayIndexCovered = 0;
  }
  for (int j = b.ArrayIndexCovered + 1; j <= upTo; ++j) {
    const std::string& u = b.Var(j).UCName;
    size_t lb = u.find('[');
    if (lb == std::string::npos) continue;
    // The first element of each array stays; try_emplace makes no entry to
    // throw away for the later ones.
    std::string base = u.substr(0, lb);
    if (u.size() == lb + 3 && u.compare(lb, 3, "[I]") == 0) b.ArrayTemplateIndex.try_emplace(base, j);
    b.ArrayBaseIndex.try_emplace(std::move(base), j);
  }
  b.ArrayIndexCovered = std::max(b.ArrayIndexCovered, upTo);
}

bool IndexEntryValid(const BlockRec& b, int j, const std::string& base, bool tmpl) {
  if (j < 1 || j > b.NVars()) return false;
  const std::string& u = b.Var(j).UCName;
  if (tmpl) return u.size() == base.size() + 3 && u.compare(0, base.size(), base) == 0 &&
                   u.compare(base.size(), 3, "[I]") == 0;
  return u.size() > base.size() && u[base.size()] == '[' && u.compare(0, base.size(), base) == 0;
}

// Looks base up in one of the indexes (0: none).
int ArrayIndexLookup(BlockRec& b, std::unordered_map<std::string, int32_t> BlockRec::*index,
                     const std::string& base, int before, bool tmpl) {
  SyncArrayIndex(b, before);
  auto it = (b.*index).find(base);
  if (it == (b.*index).end()) return 0;
  if (IndexEntryValid(b, it->second, base, tmpl)) return it->second;
  b.ArrayIndexCovered = b.NVars() + 1;  // stale: rebuild
  SyncArrayIndex(b, before);
  it = (b.*index).find(base);
  return it == (b.*index).end() ? 0 : it->second;
}

}  // namespace

void InheritArrayElementInfo(int k) {
  BlockRec& b = CurrentBlock();
  const std::string& uc = b.Var(k).UCName;  // no variable is added here
  size_t lb = uc.find('[');
  if (lb == std::string::npos) return;
  const std::string base = uc.substr(0, lb);
  const std::string_view subPart = std::string_view(uc).substr(lb);

  // First element of the same array among the earlier variables.
  const int first = ArrayIndexLookup(b, &BlockRec::ArrayBaseIndex, base, k - 1, false);
  if (first == 0) return;
  VariableRec& v = b.Var(k);
  v.Units = b.Var(first).Units;
  v.AutoSetUnits = false;

  // The look-up above brought both indexes up to k - 1: without any BASE[i]
  // among those variables there is no template to look for.
  if (b.ArrayTemplateIndex.empty()) return;
  const int tmpl = ArrayIndexLookup(b, &BlockRec::ArrayTemplateIndex, base, k - 1, true);
  if (tmpl <= 0 || tmpl == k) return;
  auto mapLink = [&](int16_t link) -> int16_t {
    if (link <= 0 || link > b.NVars()) return link;
    const std::string& other = b.Var(link).UCName;
    size_t p = other.find("[I]");
    if (p == std::string::npos) return link;
    std::string target = other.substr(0, p);
    target += subPart;
    return static_cast<int16_t>(std::max(0, VariableIndexByName(target)));
  };
  const VariableRec& t = b.Var(tmpl);
  int16_t g = t.GuessVarNo, lo = t.LowerVarNo, up = t.UpperVarNo;
  VariableRec& nv = b.Var(k);
  if (g > 0) nv.GuessVarNo = mapLink(g);
  if (lo > 0) nv.LowerVarNo = mapLink(lo);
  if (up > 0) nv.UpperVarNo = mapLink(up);
}

void CreateVariable(std::string_view name) { CreateVariableAt(name, {}, 0); }

namespace {
void CreateVariableAt(std::string_view name, std::string_view knownUC, int knownSlot) {
  BlockRec& b = CurrentBlock();
  if (b.NVars() + 1 > MaxVariables) {
    SetPlaceholder(1, std::to_string(MaxVariables));
    MessageHelpContext = kHelpTooManyVariables;
    SetError(kMsgTooManyVariables);
    return;
  }
  std::string nm = ApplyGenericSubscript(name, kMaxNameLength);
  if (nm.size() > static_cast<size_t>(kMaxNameLength)) nm.resize(kMaxNameLength);

  VariableRec v;
  v.Name = nm;
  v.UCName = UpperCase(nm);
  v.isStringVar = !nm.empty() && (nm.back() == '$' || nm.find("$[") != std::string::npos);

  // Defaults of the first letter; "@" and any other non-letter count as "A".
  int letter = 0;
  if (!v.UCName.empty() && v.UCName[0] >= 'A' && v.UCName[0] <= 'Z') letter = v.UCName[0] - 'A';
  const DefaultVarInfoRec& d = DefaultVarInfo()[letter];
  v.Guess = d.Guess;
  v.Lower = d.Lower;
  v.Upper = d.Upper;
  v.DisplayF = d.DisplayF;
  v.Units = d.Units;
  v.Value = kNotSet;
  v.Show = 1;
  if (v.DisplayF.Style == kStyleNoShow) {
    v.Show = 0;
    v.DisplayF.Style = kStyleAuto;
  }
  if (v.isStringVar) {
    v.DisplayF.Style = kStyleStrVar;
    v.DisplayF.Digits = 0;
    v.Guess = 1;
    v.Value = 1;
  }
  v.InUse = 0;
  v.ArrayNo = -32766;
  v.HoldValue = v.Value;
  std::copy(DefaultSolutionRect.begin(), DefaultSolutionRect.end(), v.SolnRect);

  int slot = knownSlot;
  if (!(knownSlot > 0 && knownUC == v.UCName) && LookupVariableName(b, v.UCName, slot) > 0)
    slot = VariableHashSlot(b, v.UCName);  // the name is there already: as the probe has it
  if (slot <= 0) {  // the name hash is full
    SetPlaceholder(1, std::to_string(MaxVariables));
    MessageHelpContext = kHelpTooManyVariables;
    SetError(kMsgTooManyVariables);
    return;
  }
  const bool element = !v.isStringVar && IsArrayElementName(v.UCName);
  b.Variable.push_back(std::move(v));
  const int k = b.NVars();
  if (&b == &MainBlock() && static_cast<int>(VariableComments.size()) <= k)
    VariableComments.resize(static_cast<size_t>(k) + 1);
  if (element) InheritArrayElementInfo(k);
  b.VarNameHash[slot] = k;
  NoteVariableHashed(b, k, slot);

  if (&b != &MainBlock()) {
    int m = VariableIndexByName(MainBlock(), b.Var(k).UCName);
    if (m > 0) {
      const VariableRec& mv = MainBlock().Var(m);
      VariableRec& nv = b.Var(k);
      nv.Guess = mv.Guess;
      nv.Lower = mv.Lower;
      nv.Upper = mv.Upper;
      nv.Units = mv.Units;
      nv.AutoSetUnits = false;
    }
  }
}

}  // namespace

void RegisterVariableInUse(int k, std::string_view spelling) {
  BlockRec& b = CurrentBlock();
  if (k < 1 || k > b.NVars()) return;
  VariableRec& v = b.Var(k);
  if (ScratchCompile) {
    // Only a spelling of the same name: a generic element (A[i] made for
    // A[k]) keeps its own name.
    if (!spelling.empty() && UpperCase(spelling.substr(0, kMaxNameLength)) == v.UCName)
      v.Name = std::string(spelling.substr(0, kMaxNameLength));
    return;
  }
  if (v.InUse != 0 || CalculatorCompiling) return;
  b.VarRefNo.push_back(static_cast<int16_t>(k));
  v.InUse = static_cast<int16_t>(b.VarRefNo.size());
  if (!spelling.empty()) v.Name = std::string(spelling.substr(0, kMaxNameLength));
  b.AlphaVar.push_back(static_cast<int16_t>(k));
}

int FindOrAddRoutineVariable(std::string_view name, int textOffset) {
  if (FindOrAddRoutineVariableHook == nullptr) {
    SetError(kMsgStackError);
    return 0;
  }
  return FindOrAddRoutineVariableHook(name, textOffset);
}

}  // namespace zor
