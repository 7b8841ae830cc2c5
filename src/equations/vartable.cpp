#include "equations/vartable.h"

#include <algorithm>

#include "core/errors.h"
#include "core/options.h"
#include "equations/names.h"

namespace zor {

namespace {
inline constexpr int kMsgTooManyVariables = 70;
inline constexpr int kHelpTooManyVariables = 628;
inline constexpr int kMsgStackError = 229;

std::string UpperCopy(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return r;
}

bool IsArrayElementName(std::string_view uc) {
  return !uc.empty() && uc.back() == ']' && uc.find('[') != std::string_view::npos;
}
}  // namespace

bool ScratchCompile = false;
std::vector<std::string> VariableComments;
std::array<int32_t, 4> DefaultSolutionRect{0, 0, 0, 0};
RoutineVariableResolver FindOrAddRoutineVariableHook = nullptr;

int FindOrAddVariable(std::string_view name, int textPos, int /*endPos*/) {
  name = name.substr(0, kMaxNameLength);
  int k = VariableIndexByName(name);
  if (k >= 1) {
    RegisterVariableInUse(k, name);
    if (FormatInfo().SameCase) {
      // Copy: FixVariableCase may not keep a reference into the table.
      std::string stored = CurrentBlock().Var(k).Name;
      FixVariableCase(name, stored, textPos, NameKind::Variable);
    }
    return k;
  }
  if (ErrorState != 0) return 0;
  CreateVariable(name);
  if (ErrorState != 0) return 0;
  k = CurrentBlock().NVars();
  RegisterVariableInUse(k, name);
  return k;
}

std::string ApplyGenericSubscript(std::string_view name, int maxLen) {
  std::string n(name.substr(0, static_cast<size_t>(maxLen)));
  if (!ScratchCompile) return n;
  size_t lb = n.find('[');
  if (lb == std::string::npos || n.back() != ']' || n.find('$') != std::string::npos) return n;
  std::string_view sub(n.data() + lb + 1, n.size() - lb - 2);
  if (sub.empty() || (sub[0] >= '0' && sub[0] <= '9')) return n;
  std::string generic = n.substr(0, lb) + "[i]";
  if (VariableIndexByName(generic) <= 0) return generic;
  return n;
}

void InheritArrayElementInfo(int k) {
  BlockRec& b = CurrentBlock();
  const std::string uc = b.Var(k).UCName;
  size_t lb = uc.find('[');
  if (lb == std::string::npos) return;
  const std::string base = uc.substr(0, lb);
  const std::string subPart = uc.substr(lb);

  // First element of the same array among the earlier variables.
  auto belongs = [&](int j) {
    if (j < 1 || j >= k) return false;
    const std::string& u = b.Var(j).UCName;
    size_t p = u.find('[');
    return p != std::string::npos && p == base.size() && u.compare(0, p, base) == 0;
  };
  int first = 0;
  auto it = b.ArrayBaseIndex.find(base);
  if (it != b.ArrayBaseIndex.end() && belongs(it->second)) {
    first = it->second;
    // A purge may have put an earlier element in front; the cache only ever
    // holds the smallest number it has seen, so a lower one is rare: accept.
  } else {
    for (int j = 1; j < k; ++j) {
      if (belongs(j)) {
        first = j;
        break;
      }
    }
  }
  if (first == 0) {
    b.ArrayBaseIndex[base] = k;  // this element is the array's first
    return;
  }
  b.ArrayBaseIndex[base] = first;

  VariableRec& v = b.Var(k);
  v.Units = b.Var(first).Units;
  v.AutoSetUnits = false;

  int tmpl = VariableIndexByName(base + "[i]");
  if (tmpl <= 0 || tmpl == k) return;
  auto mapLink = [&](int16_t link) -> int16_t {
    if (link <= 0 || link > b.NVars()) return link;
    const std::string& other = b.Var(link).UCName;
    size_t p = other.find("[I]");
    if (p == std::string::npos) return link;
    std::string target = other.substr(0, p) + subPart;
    return static_cast<int16_t>(std::max(0, VariableIndexByName(target)));
  };
  const VariableRec& t = b.Var(tmpl);
  int16_t g = t.GuessVarNo, lo = t.LowerVarNo, up = t.UpperVarNo;
  VariableRec& nv = b.Var(k);
  if (g > 0) nv.GuessVarNo = mapLink(g);
  if (lo > 0) nv.LowerVarNo = mapLink(lo);
  if (up > 0) nv.UpperVarNo = mapLink(up);
}

void CreateVariable(std::string_view name) {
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
  v.UCName = UpperCopy(nm);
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

  const int slot = VariableHashSlot(b, v.UCName);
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

void RegisterVariableInUse(int k, std::string_view spelling) {
  BlockRec& b = CurrentBlock();
  if (k < 1 || k > b.NVars()) return;
  VariableRec& v = b.Var(k);
  if (ScratchCompile) {
    if (!spelling.empty()) v.Name = std::string(spelling.substr(0, kMaxNameLength));
    return;
  }
  if (v.InUse != 0) return;
  b.VarRefNo.push_back(static_cast<int16_t>(k));
  v.InUse = static_cast<int16_t>(b.VarRefNo.size());
  if (!spelling.empty()) v.Name = std::string(spelling.substr(0, kMaxNameLength));
  b.AlphaVar.push_back(static_cast<int16_t>(k));
}

void RemoveVariableReference(int k) {
  BlockRec& b = CurrentBlock();
  // Searched from the end: the variable removed is nearly always the one
  // registered last (a direct assignment just compiled).
  for (int i = static_cast<int>(b.VarRefNo.size()) - 1; i >= 0; --i) {
    if (b.VarRefNo[i] != k) continue;
    b.VarRefNo.erase(b.VarRefNo.begin() + i);
    for (int j = i; j < static_cast<int>(b.VarRefNo.size()); ++j) {
      int m = b.VarRefNo[j];
      if (m >= 1 && m <= b.NVars()) b.Var(m).InUse = static_cast<int16_t>(j + 1);
    }
    return;
  }
}

int FindOrAddRoutineVariable(std::string_view name, int textOffset) {
  if (FindOrAddRoutineVariableHook == nullptr) {
    SetError(kMsgStackError);
    return 0;
  }
  return FindOrAddRoutineVariableHook(name, textOffset);
}

}  // namespace zor
