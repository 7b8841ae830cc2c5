/*
 * Turns each Integral call in the working text into its coded form plus an IntegralRec on the
 * current equation, and the $IntegralTable text into table columns. The call compiler adds its
 * record first; CountIntegralVariables then walks the set's equations and ties the record to an
 * entry of IntegralInfo, which also keeps the step settings. SetUpIntegralTable looks for its
 * variable among those entries, so the equations holding the integrals must be compiled before it
 * runs. Failures travel through the shared ErrorState.
 */
#include "equations/integral_compile.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/charsets.h"
#include "core/errors.h"
#include "core/numtext.h"
#include "core/prefs.h"
#include "core/run_context.h"
#include "core/textutil.h"
#include "core/tokens.h"
#include "core/values.h"
#include "core/varupkeep.h"
#include "equations/compile_state.h"
#include "equations/services.h"
#include "equations/compiler.h"
#include "equations/dispatch.h"
#include "equations/driver.h"
#include "equations/funccalls.h"
#include "equations/import_export.h"
#include "equations/names.h"
#include "equations/tokencode.h"
#include "equations/vartable.h"

namespace zor {

bool IntegralTableSetUp = false;

namespace {

constexpr int kHelpIntegral = 107;
// Counts the listed variables only; the integration variable's own column comes on top of it.
constexpr int kMaxTableVariables = 1000;

IntegralTableService* g_tables = nullptr;

bool AsciiDigit(char c) { return c >= '0' && c <= '9'; }
bool AsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Working position 1 is the statement's first character: with StatementStart 100 and TextShift 0
// it gives 100. TextShift makes up for replacements already made, such as 7 for an 8-letter name
// cut to one code character.
int EditorPos(int workPos) { return StatementStart + workPos - 1 + TextShift; }

void IntegralSyntaxError() {
  SetPlaceholder(1, "integral");
  MessageHelpContext = kHelpIntegral;
  SetError(kMsgFunctionSyntax);
}

// Entry k (1-based) of the set's integral table, made when missing.
IntegralInfoRec& Entry(BlockRec& set, int k) {
  // Grown to full size in one go, so a reference returned earlier stays valid when a further entry
  // is asked for. k itself is not checked and must lie within 1..kMaxIntegrationVariables.
  if (static_cast<int>(set.IntegralInfo.size()) < kMaxIntegrationVariables)
    set.IntegralInfo.resize(kMaxIntegrationVariables);
  return set.IntegralInfo[static_cast<size_t>(k - 1)];
}

// Value of a limit argument known while compiling: a number, or a variable
// set by a direct assignment. False when the text gives none.
bool CompileTimeLimit(std::string text, double& value) {
  text = Trim(text);
  for (char& c : text)
    if (c == static_cast<char>(192)) c = '-';  // the working text's unary minus
  if (text.empty()) return false;
  const char c0 = text[0];
  // The first character alone decides: a digit, decimal sign or minus means a number, anything
  // else a name looked up whole in the current set.
  if (!(AsciiDigit(c0) || c0 == '.' || c0 == DecimalSeparator || c0 == '-')) {
    const int k = VariableIndexByName(text);
    if (k <= 0) return false;
    const VariableRec& v = CurrentBlock().Var(k);
    // InUse -1 marks a direct assignment. The Value of any other variable is not settled while
    // compiling and must not pass for a limit.
    if (v.InUse != -1 || !std::isfinite(v.Value) || IsNotSet(v.Value)) return false;
    value = v.Value;
    return true;
  }
  return TryParseReal(text, value);
}

// The position of the ")" that closes the call opened at openPos; -1 none.
int ClosingParen(const std::string& w, int openPos) {
  // Depth starts at 0, so openPos must be the opening bracket itself. In f(a(1),')') with openPos
  // 1 the quoted bracket is skipped and the answer is 10.
  int depth = 0;
  bool quote = false;
  for (int i = openPos; i < static_cast<int>(w.size()); ++i) {
    const char c = w[i];
    if (c == '\'') quote = !quote;
    if (quote) continue;
    if (c == '(') ++depth;
    else if (c == ')' && --depth == 0) return i;
  }
  return -1;
}

// Column of the Parametric table that holds variable name; 0 none.
int ParametricColumnOf(const std::string& ucName, bool& tableExists) {
  tableExists = false;
  const std::vector<std::string> names = ParametricTables().ColumnVariables();
  tableExists = !names.empty();
  for (size_t i = 0; i < names.size(); ++i)
    if (UpperName(names[i]) == ucName) return static_cast<int>(i) + 1;
  return 0;
}

}  // namespace

IntegralTableService* IntegralTables() { return g_tables; }
void SetIntegralTableService(IntegralTableService* s) { g_tables = s; }

// ---- registration of integration variables -----------------------------------

int IntegralVarIndex(const BlockRec& set, int v) {
  // Entries past the count can still hold the VarNo of an earlier compile, so the search must stop
  // at the count.
  const int n = std::min<int>(set.NEqnIntegralVars, static_cast<int>(set.IntegralInfo.size()));
  for (int k = 1; k <= n; ++k)
    if (set.IntegralInfo[static_cast<size_t>(k - 1)].VarNo == v) return k;
  return 0;
}

// Numbers everything afresh in equation order, so it can be run after every new call. Integrals
// over t, x and t give t entry 1 and x entry 2, the Orders 1, 1 and 2, and the answer 3.
int CountIntegralVariables(BlockRec& set) {
  set.NEqnIntegralVars = 0;
  // Only the tally is cleared here: the step settings written while the calls were compiled must
  // outlast a recount as long as the variable keeps its slot.
  for (IntegralInfoRec& e : set.IntegralInfo) e.NIntegrals = 0;
  int records = 0;
  for (auto& up : set.Equations) {
    if (!up) continue;
    for (IntegralRec& r : up->Integrals) {
      // Integrals along the Parametric table take no entry and are left out of the answer.
      if (r.TableBased) continue;
      ++records;
      int k = IntegralVarIndex(set, r.VarNo);
      if (k == 0) {
        // With every slot taken the count drops to 0, so IntegralVarIndex finds nothing in this
        // set; the value returned is then the limit, not a number of records.
        if (set.NEqnIntegralVars >= kMaxIntegrationVariables) {
          SetPlaceholder(1, std::to_string(kMaxIntegrationVariables));
          SetError(kMsgTooManyIntegrationVars);
          set.NEqnIntegralVars = 0;
          return kMaxIntegrationVariables;
        }
        k = ++set.NEqnIntegralVars;
        IntegralInfoRec& e = Entry(set, k);
        if (e.VarNo != r.VarNo) {
          // A new variable in this slot: nothing of the slot's last owner stays.
          e = IntegralInfoRec{};
          e.VarNo = r.VarNo;
        } else {
          // The Integral table is described afresh by each compilation.
          e.Columns.clear();
          e.Interval = 0.0;
        }
      }
      IntegralInfoRec& e = Entry(set, k);
      r.Order = ++e.NIntegrals;
      r.InfoIndex = k;
    }
  }
  return records;
}

// ---- the call compiler ---------------------------------------------------------

bool CompileIntegralCall(std::string& w, int& pos, const std::string& uc, int code, int /*sub*/) {
  if (code != tok::Integral) return false;
  const int start = pos;
  const int len = static_cast<int>(uc.size());
  const int open = start + len;
  // From here on the call is this compiler's: every later return answers true, and a failure shows
  // only in ErrorState.
  if (open >= static_cast<int>(w.size()) || w[open] != '(') return false;
  const std::string typed = w.substr(static_cast<size_t>(start), static_cast<size_t>(len));
  FixVariableCase(typed, "Integral", EditorPos(start), NameKind::Function);

  CallParseState st;
  ScanCallArguments(w, open, false, nullptr, st);
  if (ErrorState != 0) return true;
  const int nArgs = st.ArgCount;
  // Two arguments integrate along the Parametric table, four add the limits, and five add a step.
  if (nArgs != 2 && nArgs != 4 && nArgs != 5) {
    MessageHelpContext = kHelpIntegral;
    SetError(kMsgIntegralArgCount);
    return true;
  }
  if (CurrentRoutineNo > 0) {
    MessageHelpContext = kHelpIntegral;
    SetError(kMsgIntegralInRoutine);
    return true;
  }
  // The integration steps a real variable and integrates a real value: with
  // complex numbers on, the variable would be split into two parts that no
  // equation determines.
  if (CurrentBlock().doComplex || CurrentBlock().holdDoComplex) {
    SetPlaceholder(1, "INTEGRAL is");
    SetError(kMsgNotForComplex);
    return true;
  }
  EquationRec* eqn = CurrentEquation;
  if (eqn == nullptr) {
    IntegralSyntaxError();
    return true;
  }
  BlockRec& set = CurrentBlock();

  // The integration variable: the second argument.
  bool found = false;
  const int sep1 = NextListSeparator(w, open + 1, found);
  if (!found) {
    IntegralSyntaxError();
    return true;
  }
  // The name ends at the closing bracket or at the next separator. In Integral(f,x,0,1), counting
  // from 0, sep1 is 10 and nameEnd 12, which leaves x.
  int nameEnd = st.ClosePos;
  if (nArgs > 2) {
    nameEnd = NextListSeparator(w, sep1 + 1, found);
    if (!found) {
      IntegralSyntaxError();
      return true;
    }
  }
  const std::string name = w.substr(static_cast<size_t>(sep1) + 1, static_cast<size_t>(nameEnd - sep1 - 1));
  if (name.empty()) {
    IntegralSyntaxError();
    return true;
  }
  CheckVariableName(name);
  // Expressions and calls are refused, code 192 being the working text's unary minus. Square
  // brackets are not in the list, so this test does not stop an array element.
  if (ErrorState != 0 || name.find_first_of("+-*/^()") != std::string::npos ||
      name.find(static_cast<char>(192)) != std::string::npos) {
    // The name check's own error gives way to the message about the integration variable.
    ClearError();
    MessageHelpContext = kHelpIntegral;
    SetError(kMsgIntegralVariable);
    return true;
  }
  const int v = FindOrAddVariable(name, EditorPos(sep1 + 1));
  if (v <= 0 || ErrorState != 0) return true;
  // A variable fixed by an assignment cannot be stepped.
  if (set.Var(v).InUse == -1) {
    SetPlaceholder(1, set.Var(v).Name);
    SetError(kMsgAssignedIntegrationVar);
    return true;
  }

  IntegralRec rec;
  // Taken before the record is added: the first call gets 88881, the second 88882.
  rec.ID = kFirstIntegralID + static_cast<int32_t>(eqn->Integrals.size());
  rec.VarNo = v;
  if (nArgs == 2) {
    // Along the runs of the Parametric table.
    PrefixTildeToEquation();
    rec.TableBased = true;
    rec.AutoStep = false;
    rec.Slot = 0;
    if (CurrentModuleNo > 0 || &set != &MainBlock()) {
      MessageHelpContext = kHelpIntegral;
      SetError(kMsgTableIntegralInModule);
      return true;
    }
    bool tableExists = false;
    rec.Column = ParametricColumnOf(set.Var(v).UCName, tableExists);
    // Only a missing table is an error, and not even that under CompileOnly; a table without this
    // variable is accepted with Column 0.
    if (!tableExists && !CompileOnly) {
      SetPlaceholder(1, set.Var(v).Name);
      MessageHelpContext = kHelpIntegral;
      SetError(kMsgNoTableColumn);
      return true;
    }
    eqn->Integrals.push_back(rec);
  } else {
    eqn->CallsFunction = true;
    // The equation is never solved for a single unknown: its value depends
    // on the stepping of the integration variable.
    eqn->OneUnknown = false;
    rec.NoStepArgument = nArgs == 4;
    eqn->Integrals.push_back(rec);
    // The count reads the records from the set's equations, so the new one has to be in place
    // first. A variable the count does not reach gets slot 0 and ends in the syntax error.
    CountIntegralVariables(set);
    if (ErrorState != 0) return true;
    const int slot = IntegralVarIndex(set, v);
    if (slot <= 0) {
      IntegralSyntaxError();
      return true;
    }
    // The count filled in Order and InfoIndex of the stored record, not of the local copy, so
    // further changes go to the stored one.
    IntegralRec& r = eqn->Integrals.back();
    r.Slot = slot;
    IntegralInfoRec& e = Entry(set, slot);
    e.InSubprogram = &set != &MainBlock();
    // The lower limit gives the variable its guess.
    const int sep3 = NextListSeparator(w, nameEnd + 1, found);
    if (found) {
      double low = 0.0;
      if (CompileTimeLimit(w.substr(static_cast<size_t>(nameEnd) + 1, static_cast<size_t>(sep3 - nameEnd - 1)), low))
        set.Var(v).Guess = low;
    }
    const IntegralStepSettingsRec& steps = IntegralStepSettings();
    if (nArgs == 4) {
      r.AutoStep = true;
      e.Auto = true;
      // A fixed step from the settings turns automatic stepping off for this record, while the
      // entry's Auto stays true in both cases.
      if (steps.IntegralFixedStep > 0) {
        e.Step = steps.IntegralFixedStep;
        r.AutoStep = false;
      } else {
        e.Step = steps.IntegralMinStep;
      }
    } else {
      r.AutoStep = false;
      e.Auto = false;
      // The step argument stays in the call's text and is not read here.
      e.Step = -999;
      e.Step2 = 0;
    }
    // No unknown of the set: its values are stepped.
    RemoveVariableReference(v);
    // ModuleEnd looks for this mark to remove the references of a module's integration variables.
    set.Var(v).InUse = -3;
  }
  RegisterVariableInUse(v, name);

  // Variable name -> its number and the record's ID.
  const std::string numbers = std::to_string(v) + ListSeparator + std::to_string(eqn->Integrals.back().ID);
  w.replace(static_cast<size_t>(sep1) + 1, name.size(), numbers);
  // With x as variable 7 and a comma as separator, "x" becomes "7,88881": 1 - 7 lowers TextShift
  // by 6, and later positions still lead to the right place in the editor.
  TextShift += static_cast<int>(name.size()) - static_cast<int>(numbers.size());
  if (nArgs == 4) {
    // Searched for again because ClosePos was measured before the name was replaced by a text of
    // another length.
    const int close = ClosingParen(w, open);
    if (close < 0) {
      SetError(kMsgUnmatchedParens);
      return true;
    }
    w.insert(static_cast<size_t>(close), std::string(1, ListSeparator) + std::to_string(kNoStepMarker));
  }
  // The compiled form registers the integration variable and its entry, which
  // a taken-over record would not do again: the equation is compiled afresh
  // by every later compile, also after one made for a table run.
  PrefixTildeToEquation();
  // The name becomes the call's code character.
  w.replace(static_cast<size_t>(start), static_cast<size_t>(len), 1, static_cast<char>(tok::Integral));
  // The name is shortened last, since that moves everything after it and would spoil open and
  // sep1.
  TextShift += len - 1;
  // Leaves pos just before the code character, as CompileBlockCall does.
  pos = start - 1;
  return true;
}

// ---- $INTEGRALTABLE ------------------------------------------------------------------

namespace {

// The next word of s (up to a list separator or blank outside quotes and
// brackets); s keeps what follows, without the separators after the word.
std::string TakeWord(std::string& s) {
  s = TrimLeft(s);
  const size_t p = SeparatorPos(s);
  std::string word = s.substr(0, p);
  size_t q = p;
  while (q < s.size() && (s[q] == ListSeparator || s[q] == ' ')) ++q;
  // A run of separators counts as one: "T, P h" gives T and leaves "P h". An empty word means s
  // was used up or began with a list separator.
  s.erase(0, q);
  return word;
}

void ShowBadStep(BlockRec& set, const std::string& word) {
  SetPlaceholder(1, word.empty() ? "?" : word);
  const int answer = Alert(LoadMessage(kMsgBadOutputStep), kAlertWarning, true);
  // A refusal also drops the directive's text, so a later set-up of this set returns at once.
  // Either way the caller makes no table.
  if (answer != kModalOk && answer != kModalNone) {
    ErrorState = kMsgCancelled;
    set.IntegralTableS.clear();
  }
}

// Adds one listed variable to the entry's columns; false stops the list.
bool AddTableVariable(BlockRec& set, IntegralInfoRec& e, std::string name, bool& limitShown) {
  if (name.find_first_of("+-*/") != std::string::npos) {
    SetPlaceholder(1, "IntegralTable");
    std::string text = LoadMessage(kMsgDirectiveSyntax) + "  " + LoadMessage(kMsgNoExpressions);
    MessageHelpContext = 318;
    Alert(text, kAlertError, true);
    ErrorState = kMsgCancelled;
    return false;
  }
  name = name.substr(0, kMaxNameLength);
  const size_t lb = name.find('[');
  if (lb != std::string::npos) {
    int p = static_cast<int>(lb);
    bool symbolic = false;
    CheckSubscript(name, p, symbolic);
    if (ErrorState > 0) return false;
  }
  const int k = VariableIndexByName(set, name);
  if (k <= 0) {
    SetPlaceholder(1, name);
    // An unknown name is skipped and the list goes on, unless the user cancels.
    if (Alert(LoadMessage(kMsgTableVarNotFound), kAlertWarning, true) == kModalCancel) {
      ErrorState = kMsgCancelled;
      return false;
    }
    return true;
  }
  if (e.NColumns() - 1 >= kMaxTableVariables) {
    if (!limitShown) {
      limitShown = true;
      SetPlaceholder(1, std::to_string(kMaxTableVariables));
      SetPlaceholder(2, "in the Integral table.  Remaining variables will not be included");
      if (Alert(LoadMessage(kMsgColumnLimit), kAlertWarning, true) == kModalCancel) ErrorState = kMsgCancelled;
    }
    return false;
  }
  // Repeats are not filtered: a variable listed twice gets two columns.
  e.Columns.push_back(static_cast<int16_t>(k));
  return true;
}

}  // namespace

void SetUpIntegralTable() {
  BlockRec& set = CurrentBlock();
  if (set.IntegralTableS.empty()) return;
  // A module's equations are solved as copies in Main, so it gets no table of its own. Both early
  // returns leave IntegralTableSetUp as it was.
  if (&set != &MainBlock() && !set.isSubProgram) return;
  IntegralTableSetUp = false;
  std::string s = Trim(set.IntegralTableS);

  // Head: the integration variable, optionally ":" and the output step.
  std::string varName, stepWord;
  bool haveStep = false;
  // "t:0.1, x, y" gives t, the step 0.1 and the list " x, y"; "t, x, y" gives t and no step, which
  // leaves the interval at 0.
  const size_t colon = s.find(':');
  if (colon != std::string::npos) {
    varName = Trim(s.substr(0, colon));
    s.erase(0, colon + 1);
    s = TrimLeft(s);
    const size_t p = SeparatorPos(s);
    stepWord = s.substr(0, p);
    s.erase(0, p);
    if (!s.empty() && s[0] == ListSeparator) s.erase(0, 1);
    haveStep = true;
  } else {
    varName = TakeWord(s);
  }
  if (varName.empty()) {
    SetPlaceholder(1, "$IntegralTable");
    SetError(kMsgDirectiveSyntax);
    return;
  }
  double step = 0.0;
  if (haveStep) {
    if (stepWord.empty()) {
      ShowBadStep(set, stepWord);
      return;
    }
    bool ok = false;
    if (AsciiLetter(stepWord[0])) {
      const int k = VariableIndexByName(set, stepWord);
      // Wider than CompileTimeLimit, which insists on InUse -1, but the variable must still hold a
      // set, finite value.
      if (k > 0 && set.Var(k).InUse < 1 && std::isfinite(set.Var(k).Value) && !IsNotSet(set.Var(k).Value)) {
        step = set.Var(k).Value;
        ok = true;
      }
    } else {
      step = ParseRealOrInf(stepWord, ok);
      ok = ok && std::isfinite(step);
    }
    if (!ok) {
      ShowBadStep(set, stepWord);
      return;
    }
    // The output interval is a distance along the integration.
    step = std::fabs(step);
  }

  // Has to come before the columns are filled in, because the count clears them.
  CountIntegralVariables(set);
  if (ErrorState > 0) return;
  const int v = VariableIndexByName(set, varName);
  // A variable integrated only along the Parametric table has no entry and is reported as no
  // integration variable.
  const int slot = v > 0 ? IntegralVarIndex(set, v) : 0;
  if (slot == 0) {
    SetPlaceholder(1, varName);
    Alert(LoadMessage(kMsgNotIntegrationVar), kAlertWarningOkCancel, true);
    return;
  }
  IntegralInfoRec& e = Entry(set, slot);
  // Column 1 is the integration variable, so a column count of 1 below means nothing has been
  // listed yet.
  e.Columns.assign(1, static_cast<int16_t>(v));
  e.Interval = step;

  bool limitShown = false;
  while (ErrorState <= 0) {
    const std::string word = TakeWord(s);
    if (word.empty()) {
      if (e.NColumns() == 1 && s.empty()) {
        SetPlaceholder(1, "$IntegralTable");
        Alert(LoadMessage(kMsgDirectiveSyntax), kAlertWarningOkCancel, true);
        ErrorState = kMsgCancelled;
      }
      break;
    }
    if (word.find("..") != std::string::npos) {
      // Each element of a range goes through the same checks as a single name, and a false for one
      // ends the whole list.
      const std::vector<std::string> names = ExpandArrayRange(word);
      if (ErrorState > 0) break;
      bool go = true;
      for (const std::string& n : names) {
        go = AddTableVariable(set, e, n, limitShown);
        if (!go) break;
      }
      if (!go) break;
    } else if (!AddTableVariable(set, e, word, limitShown)) {
      break;
    }
    if (s.empty()) break;
  }
  if (ErrorState > 0) {
    // No half-filled description may stay behind after an error or a cancel.
    e.Columns.clear();
    return;
  }
  // Reached with one column when none of the listed names was found.
  if (e.NColumns() < 2) return;
  // Without a table service the columns stay described in the entry, but the flag remains false.
  if (g_tables != nullptr && g_tables->MakeTable(set, e.Columns, 21)) IntegralTableSetUp = true;
}

void InstallIntegralCompiler() {
  NameCompilers().OtherCalls.push_back(&CompileIntegralCall);
}

}  // namespace zor
