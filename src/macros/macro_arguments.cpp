#include "macros/macro_arguments.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/charsets.h"
#include "core/equation_references.h"
#include "core/errors.h"
#include "core/handles.h"
#include "core/model.h"
#include "core/numtext.h"
#include "core/textutil.h"
#include "equations/solution_state.h"
#include "equations/vartable.h"
#include "macros/macro_engine.h"
#include "plots/model/plot_list.h"

namespace zor {

namespace {

bool IsStringName(const std::string& s) {
  return !s.empty() && (s.back() == '$' || s.find("$[") != std::string::npos);
}

// The string of variable k of the current block: the string-table entry
// numbered by the Main block's variable of the same number. A macro reads a
// string as it reads a number, only while its value stands: a string of the
// equations with no solution of them as they now stand, or a name nothing
// gave a value, ends the statement (MacroValueNotStanding).
std::string StringOfVariable(int k) {
  BlockRec& main = MainBlock();
  if (k < 1 || k > main.NVars()) return {};
  if (!ValueStands(main.Var(k))) throw MacroValueNotStanding{k};
  return StringByIndex(static_cast<int>(std::llround(main.Var(k).Value)));
}

std::string DropEnclosingQuotes(std::string s) {
  if (s.size() >= 2 && s.front() == '\'' && s.back() == '\'') return s.substr(1, s.size() - 2);
  return s;
}

constexpr const char* kColourNames[] = {"BLACK", "BLUE",   "RED",     "GREEN", "PURPLE", "MAROON",
                                        "YELLOW", "LIME",  "OLIVE",   "AQUA",  "GRAY",   "FUCHSIA",
                                        "NAVY",  "TEAL",   "SILVER",  "LTGRAY", "WHITE"};

}  // namespace

std::string ResolveMacroString(const std::string& textIn) {
  std::string text = textIn;
  if (text.empty()) return {};
  if (IsStringName(text)) {
    const int k = VariableIndexByName(CurrentBlock(), text);
    if (k > 0) text = StringOfVariable(k);
  }
  return DropEnclosingQuotes(text);
}

std::string ResolveMacroText(const std::string& textIn) {
  std::string text = textIn;
  if (text.empty()) return {};
  if (IsStringName(text)) {
    const int k = VariableIndexByName(MainBlock(), text);
    if (k > 0) text = StringOfVariable(k);
  }
  StripQuotesA(text);
  return text;
}

bool MainStringVariable(const std::string& name, std::string& value) {
  const int k = VariableIndexByName(MainBlock(), Trim(name));
  if (k <= 0) return false;
  value = StringOfVariable(k);
  return true;
}

bool RefusedNotStanding(const VariableRec& v, const std::string& command, const std::string& what) {
  if (ValueStands(v)) return false;
  SetMacroError(NoSolutionMessage(command, what));
  return true;
}

bool RefusedUnsolvedArgument(const VariableRec& v) {
  return RefusedNotStanding(v, v.Name, "it has no solved value to take as a number");
}

bool ReadByEquations(int k) {
  for (const auto& e : MainBlock().Equations) {
    if (e == nullptr) continue;
    const std::vector<int> refs = VariableReferences(*e);
    if (std::find(refs.begin(), refs.end(), k) != refs.end()) return true;
  }
  return false;
}

void NoteMacroWrite(int k, double before) {
  BlockRec& main = MainBlock();
  if (k < 1 || k > main.NVars() || main.Var(k).Value == before) return;
  // A variable only the macro uses is no part of the solution. Without a
  // solution the change still counts: what a failed solve's equations gave
  // directly no longer stands once an input they read has changed.
  if (ReadByEquations(k)) ForgetSolution();
}

double MacroNumberArgument(const std::string& textIn) {
  const std::string text = Trim(textIn);
  if (text.empty()) return kUndefined;
  if (IsDigit(text[0]) || text[0] == DecimalSeparator || text[0] == '.') {
    // A literal is read with the point, whatever the system's separator.
    std::string t = text;
    if (IsDecimalComma()) std::replace(t.begin(), t.end(), ',', '\x01');
    std::replace(t.begin(), t.end(), '.', DecimalSeparator);
    if (t.find('\x01') != std::string::npos) return kUndefined;
    double v = 0;
    return TryParseReal(t, v) ? v : kUndefined;
  }
  const BlockRec& main = MainBlock();
  const int k = VariableIndexByName(CurrentBlock(), text);
  if (k < 1 || k > main.NVars()) return kUndefined;
  if (RefusedUnsolvedArgument(main.Var(k))) return kUndefined;
  return RoundHalfEven(main.Var(k).Value);
}

int PlotNumberByReference(const std::string& referenceIn) {
  const std::string reference = Trim(referenceIn);
  PlotList& plots = Plots();
  auto byCaption = [&](const std::string& caption) {
    for (int i = 1; i <= plots.Count(); ++i)
      if (EqualNoCase(plots.Tab(i)->UserCaption, caption)) return i;
    return 0;
  };
  int n = -1;
  if (!reference.empty() && reference.front() == '\'') {
    std::string c = reference;
    std::erase(c, '\'');
    n = byCaption(c);
  } else if (!reference.empty() && reference[0] >= '1' && reference[0] <= '9') {
    bool ok = false;
    TryParseInteger(reference, n, ok);
    if (!ok) n = -1;
  } else if (reference == "0") {
    n = plots.Current + 1;
  }
  if (reference.find('$') != std::string::npos) {
    int k = VariableIndexByName(CurrentBlock(), reference);
    if (k <= 0) k = FindOrAddVariable(reference);
    // A name nothing gave a caption names no tab.
    const bool captioned = k > 0 && (ValueStands(MainBlock().Var(k)) || ReadByEquations(k));
    n = captioned ? byCaption(StringOfVariable(k)) : 0;
  }
  return n;
}

int ColorIndexByName(const std::string& nameIn) {
  const std::string name = Trim(nameIn);
  if (name.empty()) return 0;
  if (IsDigit(name[0]) || name[0] == DecimalSeparator) {
    const std::optional<int32_t> n = GroupedStrToInt(name);
    return n ? *n : 0;
  }
  const std::string u = UpperCase(name);
  for (int i = 0; i < 17; ++i)
    if (u == kColourNames[i]) return i;
  return 0;
}

int MacroIntegerArgument(const std::string& text) {
  const std::optional<int32_t> n = GroupedStrToInt(text);
  if (!n) throw MacroConversionFailure{Trim(text)};
  return *n;
}

}  // namespace zor
