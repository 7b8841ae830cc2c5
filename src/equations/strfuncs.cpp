#include "equations/strfuncs.h"

#include <cmath>
#include <cstdio>

#include "core/catalogue.h"
#include "core/charsets.h"
#include "core/errors.h"
#include "core/handles.h"
#include "core/textutil.h"
#include "equations/compile_state.h"
#include "equations/compiler.h"
#include "equations/names.h"
#include "equations/tokencode.h"
#include "equations/vartable.h"
#include "units/unitexpr.h"

namespace zor {

namespace {


// Position of the ")" that closes the "(" at open; -1 for none.
int CloseOf(const std::string& w, int open) {
  int depth = 0;
  bool quote = false;
  for (int i = open; i < static_cast<int>(w.size()); ++i) {
    const char c = w[i];
    if (c == '\'') quote = !quote;
    if (quote) continue;
    if (c == '(') ++depth;
    else if (c == ')' && --depth == 0) return i;
  }
  return -1;
}

// Top-level separators of the call at open.
std::vector<int> SeparatorsOf(const std::string& w, int open, int close) {
  std::vector<int> s;
  int depth = 0, bracket = 0;
  bool quote = false;
  for (int i = open + 1; i < close; ++i) {
    const char c = w[i];
    if (c == '\'') quote = !quote;
    if (quote) continue;
    if (c == '(') ++depth;
    else if (c == ')') --depth;
    else if (c == '[') ++bracket;
    else if (c == ']') --bracket;
    else if (c == ListSeparator && depth == 0 && bracket == 0) s.push_back(i);
  }
  return s;
}

// A unit argument: answers its code and leaves its unit text in unit (the
// argument text itself for a unit known only at run time, code 1).
int UnitArgumentCode(std::string arg, std::string& unit, bool temperature) {
  if (arg == "$") arg = "'$'";
  if (!arg.empty() && arg.back() == '$' && arg.find('\'') == std::string::npos) {
    PrefixTildeToEquation();
    unit = arg;
    if (CurrentRoutineNo > 0) return 1;  // a routine parameter: known at run time
    const int v = FindOrAddVariable(arg);
    if (ErrorState != 0 || v <= 0) return 1;
    const VariableRec& var = CurrentBlock().Var(v);
    const double idx = std::round(var.Value);
    if (var.InUse < 0 && idx >= 1 && idx <= StringTableCount()) {
      unit = StringByIndex(static_cast<int>(idx));
      return kUnitCodeOffset + static_cast<int>(idx);
    }
    return 1;
  }
  // A blank kept inside the call joins a product, as the middle dot it
  // stands for does: kg K is kg-K.
  for (size_t i = 0; i < arg.size(); ++i)
    if (arg[i] == kMiddleDot && (i == 0 || static_cast<unsigned char>(arg[i - 1]) < 0xC0)) arg[i] = '-';
  if (temperature) arg = TrimBlanks(arg);
  StripQuotes(arg);
  if (ErrorState != 0) return 1;
  if (temperature) arg = UpperCase(arg);
  unit = arg;
  const int idx = InternStringExact(arg);  // the unit check reads the name in its own case
  return kUnitCodeOffset + std::abs(idx);
}

std::string FullFactorText(double f) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.17g", f);
  return buf;
}

}  // namespace

void CompileConvertCall(std::string& w, int open, const CallParseState& st) {
  if (st.ArgCount != 2) {
    MessageHelpContext = 181;
    SetError(kMsgConvertArgs);
    return;
  }
  const int close = CloseOf(w, open);
  const std::vector<int> seps = close < 0 ? std::vector<int>{} : SeparatorsOf(w, open, close);
  if (seps.size() != 1) {
    MessageHelpContext = 181;
    SetError(kMsgConvertArgs);
    return;
  }
  const std::string a1 = w.substr(static_cast<size_t>(open) + 1, static_cast<size_t>(seps[0] - open - 1));
  const std::string a2 = w.substr(static_cast<size_t>(seps[0]) + 1, static_cast<size_t>(close - seps[0] - 1));
  std::string u1, u2;
  const int c1 = UnitArgumentCode(a1, u1, false);
  if (ErrorState != 0) return;
  const int c2 = UnitArgumentCode(a2, u2, false);
  if (ErrorState != 0) return;
  std::string factor = "9999";
  if (c1 >= kUnitCodeOffset && c2 >= kUnitCodeOffset) {
    double f = 1;
    std::string text;
    ConversionFactor(u1, u2, f, text);
    if (ErrorState != 0) return;
    // Full precision: the short display text of the factor would round it.
    factor = FullFactorText(f);
  }
  const std::string t1 = c1 >= kUnitCodeOffset ? std::to_string(c1) : a1;
  const std::string t2 = c2 >= kUnitCodeOffset ? std::to_string(c2) : a2;
  w.replace(static_cast<size_t>(open) + 1, static_cast<size_t>(close - open - 1),
            factor + ListSeparator + t1 + ListSeparator + t2);
}

void CompileConvertTempCall(std::string& w, int open, const CallParseState& st) {
  if (st.ArgCount != 3) {
    MessageHelpContext = 323;
    SetError(kMsgConvertTempArgs);
    return;
  }
  const int close = CloseOf(w, open);
  const std::vector<int> seps = close < 0 ? std::vector<int>{} : SeparatorsOf(w, open, close);
  if (seps.size() < 2) {
    MessageHelpContext = 323;
    SetError(kMsgSyntax);
    return;
  }
  const int s1 = seps.front(), s2 = seps.back();
  const std::string a1 = w.substr(static_cast<size_t>(open) + 1, static_cast<size_t>(s1 - open - 1));
  const std::string a2 = w.substr(static_cast<size_t>(s1) + 1, static_cast<size_t>(s2 - s1 - 1));
  std::string u1, u2;
  const int c1 = UnitArgumentCode(a1, u1, true);
  if (ErrorState != 0) return;
  const int c2 = UnitArgumentCode(a2, u2, true);
  if (ErrorState != 0) return;
  const std::string t1 = c1 >= kUnitCodeOffset ? std::to_string(c1) : a1;
  const std::string t2 = c2 >= kUnitCodeOffset ? std::to_string(c2) : a2;
  w.replace(static_cast<size_t>(open) + 1, static_cast<size_t>(s2 - open - 1),
            t1 + ListSeparator + t2);
}

void CompileUnitSystemCall(std::string& w, int open) {
  const size_t q1 = static_cast<size_t>(open) + 1;
  if (q1 >= w.size() || w[q1] != '\'') {
    MessageHelpContext = 128;
    StoredMessageText = "Quote";
    SetError(kMsgUnitSystemArgument);
    return;
  }
  const size_t q2 = w.find('\'', q1 + 1);
  if (q2 == std::string::npos) {
    SetError(kMsgQuoteMissing);
    return;
  }
  const std::string key = UpperCase(w.substr(q1 + 1, q2 - q1 - 1)).substr(0, 2);
  const auto& keys = UnitSystemKeys();
  int found = 0;
  for (size_t k = 0; k < keys.size(); ++k)
    if (keys[k] == key) {
      found = static_cast<int>(k) + 1;
      break;
    }
  if (found == 0) {
    MessageHelpContext = 128;
    SetError(kMsgUnitSystemArgument);
    return;
  }
  w.replace(q1, q2 - q1 + 1, std::to_string(found));
}

void CompileUnitsOfCall(std::string& w, int open, bool uncertainty) {
  size_t e = static_cast<size_t>(open) + 1;
  bool quote = false;
  for (; e < w.size(); ++e) {
    if (w[e] == '\'') quote = !quote;
    if (!quote && OperatorChars.find(w[e]) != std::string::npos) break;
  }
  if (e >= w.size() || w[e] != ')') {
    SetError(kMsgSyntax);
    return;
  }
  std::string name = w.substr(static_cast<size_t>(open) + 1, e - static_cast<size_t>(open) - 1);
  // UncertaintyOf takes a variable: a quoted text names none, and is
  // refused as a string variable is.
  if (uncertainty && name.find('\'') != std::string::npos) {
    MessageHelpContext = 190;  // the help on where a string may stand
    SetError(kMsgStringUse);
    return;
  }
  StripQuotes(name);
  if (ErrorState != 0) return;
  if (name.size() > 30) name.resize(30);
  int v;
  if (CurrentRoutineNo > 0) {
    v = FindOrAddRoutineVariable(name, StatementStart);
    // UncertaintyOf in a routine's statement names one of the routine's
    // variables, told from a variable of a set by the offset.
    if (uncertainty) v = v > 0 ? kRoutineVariableOffset + v : 0;
  } else {
    v = FindOrAddVariable(name);
  }
  if (ErrorState != 0) return;
  const std::string repl = uncertainty ? name + ListSeparator + std::to_string(v) : std::to_string(v);
  w.replace(static_cast<size_t>(open) + 1, e - static_cast<size_t>(open) - 1, repl);
}

void CompileIntegralValueCall(std::string& w, int open) {
  const int close = CloseOf(w, open);
  const std::vector<int> seps = close < 0 ? std::vector<int>{} : SeparatorsOf(w, open, close);
  if (close < 0 || seps.empty()) {
    SetPlaceholder(1, "IntegralValue");
    SetError(kMsgFunctionFormat);
    return;
  }
  std::string name = w.substr(static_cast<size_t>(seps.back()) + 1,
                              static_cast<size_t>(close - seps.back() - 1));
  StripQuotes(name);
  if (ErrorState != 0) return;
  const int v = FindOrAddVariable(name);
  if (ErrorState != 0) return;
  w.replace(static_cast<size_t>(seps.back()) + 1, static_cast<size_t>(close - seps.back() - 1),
            std::to_string(v));
  if (CurrentEquation != nullptr) CurrentEquation->OneUnknown = false;
}

void CompileRandomCall(std::string& w, int open, const CallParseState& st) {
  if (st.ArgCount == 2) {
    const int close = CloseOf(w, open);
    if (close < 0) {
      SetError(kMsgSyntax);
      return;
    }
    w.insert(static_cast<size_t>(close), std::string(1, ListSeparator) + "99999");
  }
  // Inside a routine the evaluator draws afresh unless the seed is 0; in the
  // equation sets a table run must compile again to draw again.
  if (CurrentRoutineNo <= 0) RecompileEachRun = true;
  PrefixTildeToEquation();
}

}  // namespace zor
