/*
 * Evaluates one-line calculator input against the Main block's variables. Evaluate cleans the
 * line, puts numbers in for index variables, and sends it to Query when it starts with ?, to
 * Define when it holds an equal sign, and otherwise treats it as a command word. Query and Define
 * compile the text into a detached record, check that the variables it reads have values, and run
 * it. New names join the Main block itself, so Activate notes the variable count beforehand and
 * Close takes the calculator's names off the end again.
 */
#include "windows/equations/calculator.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "core/charsets.h"
#include "core/equation_references.h"
#include "core/errors.h"
#include "core/message_ids.h"
#include "core/model.h"
#include "core/numformat.h"
#include "core/options.h"
#include "core/textutil.h"
#include "core/tokens.h"
#include "equations/compile_state.h"
#include "equations/compiler.h"
#include "equations/dispatch.h"
#include "equations/report.h"
#include "equations/vartable.h"
#include "solver/detached_compile.h"
#include "solver/jacobian.h"
#include "solver/solver_state.h"
#include "windows/equations/commands.h"

namespace zor {

bool CalculatorActive = false;
int CalculatorOpenings = 0;

const char* const kCalculatorInitialText =
    "{This window evaluates simple one-line expressions.  The expressions can contain constants \n"
    "and/or ZOR variables that have been defined in the Equations window.  All  built-in functions \n"
    "can be accessed.  Each line must be less than 255 characters.   New variables can be defined\n"
    "using an equal sign e.g.,     NewVar=x+y\n"
    "To evaluate an expression, enter ? as the first character,  e.g.,      ?(X+Y)/2 \n"
    "Press the ENTER key after entering each line.\n"
    "}";

namespace {

bool IsDigitChar(char c) { return c >= '0' && c <= '9'; }

// Compiles one line into a record of its own in the Main block; nullptr
// after an error (reported, except error 12 when `silent12`).
DetachedEquation CompileCalculatorLine(std::string text, bool evaluating, bool silent12) {
  DetachedEquation rec = CompileDetachedLine(std::move(text), evaluating);
  if (ErrorState > 0) {
    // The number is copied first because ClearError resets ErrorState. The second clear drops
    // anything the report itself may have set, so the next line starts without an error.
    int err = ErrorState;
    ClearError();
    if (!(silent12 && err == kMsgNoEqualSign)) ReportEquationError(err, -1, -1, 0);
    ClearError();
    return nullptr;
  }
  return rec;
}


// Message 321 for a variable that has no value in the calculator.
bool AllDefined(const std::vector<int>& refs, size_t from) {
  const BlockRec& main = MainBlock();
  // Query checks from 0. Define checks from 1, which leaves out the name being assigned, as that
  // may have no value yet.
  for (size_t i = from; i < refs.size(); ++i) {
    const int k = refs[i];
    if (k < 1 || k > main.NVars() || main.Var(k).InUse == 0) {
      SetPlaceholder(1, k >= 1 && k <= main.NVars() ? main.Var(k).Name : std::string("?"));
      Alert(LoadMessage(kMsgNotDefined), kAlertWarning, true);
      return false;
    }
  }
  return true;
}

// Evaluates the line's record in calculator mode; false (after the message)
// when the evaluation failed.
bool EvaluateCalculatorLine(EquationRec& e, double& residual) {
  FormatInfoRec& f = FormatInfo();
  // The two flags and LastEqnHndl are held here and put back before the error check, so the
  // failing and the successful return both leave them as they were.
  const bool heldEnhance = f.DontEnhanceConvergence;
  const bool heldEvaluation = CalculatorEvaluation;
  BlockRec& main = MainBlock();
  EquationRec* const heldLast = main.LastEqnHndl;
  EquationRec* const heldPending = PendingWarningEquation;
  f.DontEnhanceConvergence = true;
  CalculatorEvaluation = true;
  ClearError();
  residual = SafeResidual(e);
  f.DontEnhanceConvergence = heldEnhance;
  CalculatorEvaluation = heldEvaluation;
  main.LastEqnHndl = heldLast;
  // The record belongs to a local of Define or Query and is gone once they return, so no pointer
  // to it may stay behind. A pointer to some other equation is left alone.
  if (PendingWarningEquation == &e) PendingWarningEquation = heldPending;
  if (ErrorState > 0) {
    int err = ErrorState;
    ClearError();
    ReportEquationError(err, -1, -1, 0);
    ClearError();
    return false;
  }
  ClearError();
  return true;
}

}  // namespace

DetachedEquation CompileDetachedEquation(const std::string& text) {
  return CompileCalculatorLine(text, false, false);
}

// Drops a grouping character only between two digits and outside parentheses and brackets, where
// it could separate arguments. With a comma as that character, ?1,234+max(1,2) becomes
// ?1234+max(1,2).
std::string PrepareCalcLine(std::string_view line, int lineNo, std::string_view lastResult) {
  std::string out;
  out.reserve(line.size());
  int parens = 0, brackets = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '(') ++parens;
    else if (c == ')') --parens;
    else if (c == '[') ++brackets;
    else if (c == ']') --brackets;
    if (c == DigitGroupingChar && parens == 0 && brackets == 0 && i > 0 && i + 1 < line.size() &&
        IsDigitChar(line[i - 1]) && IsDigitChar(line[i + 1]))
      continue;
    out += c;
  }
  if (lineNo > 0) {
    const size_t pc = out.find('%');
    if (pc != std::string::npos) out.replace(pc, 1, lastResult);
  }
  return out;
}

// Puts the rounded value of a variable in place of its name inside brackets: with i at 3, X[i]
// becomes X[3]. An index that starts with a digit, or that names no variable in use, stays as
// typed.
std::string ExpandIndexVariables(std::string_view line) {
  std::string s(line);
  size_t from = 0;
  const BlockRec& main = MainBlock();
  for (;;) {
    const size_t lb = s.find('[', from);
    if (lb == std::string::npos) break;
    const size_t rb = s.find(']', lb + 1);
    if (rb == std::string::npos) break;
    from = rb + 1;
    if (lb + 1 < s.size() && IsDigitChar(s[lb + 1])) continue;
    const std::string name = Trim(s.substr(lb + 1, rb - lb - 1));
    const int k = name.empty() ? 0 : VariableIndexByName(main, name);
    if (k < 1 || main.Var(k).InUse == 0) continue;
    const double v = main.Var(k).Value;
    // The bound keeps the rounded value well within the range of long long; converting a NaN or a
    // huge double would be undefined.
    if (!std::isfinite(v) || std::fabs(v) > 1e9) continue;
    const std::string value = std::to_string(static_cast<long long>(std::nearbyint(v)));
    s.replace(lb + 1, rb - lb - 1, value);
    // Continues just past the closing bracket, whose position moved with the new text: for X[3]
    // that is 1 + 2 + 1 = 4.
    from = lb + 2 + value.size();
  }
  return s;
}

std::string FormatCalculatorAnswer(double value) {
  const double a = std::fabs(value);
  DecForm f;
  // Both ends count as fixed, so 2.5 gets six digits while 2e6 goes to Auto. Zero also goes to
  // Auto, being below 1e-6.
  if (a >= 1e-6 && a <= 1e6) {
    f.Style = DecStyle::FixedDecimal;
    f.Digits = 6;
  } else {
    f.Style = DecStyle::Auto;
  }
  return FormatNumber(value, f);
}

// An unknown number gives an empty name here and 0 points in CalculatorFontPoints, so callers can
// tell that nothing matched.
std::string CalculatorFontName(int sFontNo) {
  switch (sFontNo) {
    case 0: case 4: return "MS Sans Serif";
    case 1: return "Arial";
    case 2: return "Times New Roman";
    case 3: return "Courier New";
    case 5: return "Century SchoolBook";
    case 6: return "Bookman Old Style";
    case 7: return "System";
    default: return "";
  }
}

int CalculatorFontPoints(int sFontSizeNo) {
  switch (sFontSizeNo) {
    case 0: case 2: return 10;
    case 1: return 8;
    case 3: return 12;
    case 4: return 14;
    case 5: return 18;
    case 6: return 24;
    default: return 0;
  }
}

// The initializer runs before the body, so first_ sees the count as it was before this opening is
// added.
CalculatorModel::CalculatorModel() : first_(CalculatorOpenings == 0) { ++CalculatorOpenings; }

void CalculatorModel::Activate() {
  CalculatorActive = true;
  // This count is the floor for Close, which removes no variable at or below it.
  holdNVars_ = MainBlock().NVars();
  SetCurrentBlock(nullptr);
}

void CalculatorModel::Deactivate() { CalculatorActive = false; }

void CalculatorModel::Close() {
  BlockRec& b = MainBlock();
  bool removed = false;
  // Only the calculator's own names at the end of the list go: a compile
  // since the activation may have put equation variables there.
  while (b.NVars() > holdNVars_) {
    const int k = b.NVars();
    const VariableRec& v = b.Var(k);
    // A line can bring in a name and then fail, leaving it with InUse 0. Such a name is recognized
    // through made_, which Evaluate fills after each query or definition. The walk goes backwards
    // and stops at the first foreign name, because removing one further down would renumber those
    // after it.
    const bool ours = v.InUse == kCalculatorVariable ||
                      (v.InUse == 0 && std::find(made_.begin(), made_.end(), v.UCName) != made_.end());
    if (!ours) break;
    const int slot = VariableHashSlot(b, v.UCName);
    // The slot is emptied only if it still points at this variable, as another one may hold it.
    if (slot >= 1 && slot < static_cast<int>(b.VarNameHash.size()) && b.VarNameHash[static_cast<size_t>(slot)] == k)
      b.VarNameHash[static_cast<size_t>(slot)] = 0;
    b.Variable.pop_back();
    removed = true;
  }
  if (removed) ResetNameIndex(b);
  holdNVars_ = b.NVars();
  made_.clear();
  CalculatorActive = false;
}

CalculatorOutcome CalculatorModel::Evaluate(const std::string& line, int lineNo) {
  std::string s = line;
  while (!s.empty() && (s.back() == '\r' || s.back() == '\n')) s.pop_back();
  if (Trim(s).empty()) return {};
  s = PrepareCalcLine(s, lineNo, lastResult_);
  s = ExpandIndexVariables(s);
  s = Trim(s);
  if (s.empty()) return {};
  if (s[0] == '?' || s.find('=') != std::string::npos) {
    // Names a line brings in are the calculator's (Close removes them).
    const int before = MainBlock().NVars();
    // The ? is tested first, so a line that starts with it is a query even if it also holds an
    // equal sign.
    CalculatorOutcome r = s[0] == '?' ? Query(s.substr(1)) : Define(s);
    const BlockRec& main = MainBlock();
    for (int k = before + 1; k <= main.NVars(); ++k) made_.push_back(main.Var(k).UCName);
    return r;
  }
  const std::string u = UpperCase(s);
  CalculatorOutcome r;
  if (u == "CLEAR") {
    r.kind = CalculatorOutcome::Kind::Clear;
  } else if (u == "EXIT") {
    r.kind = CalculatorOutcome::Kind::Exit;
  } else if (u == "SOLVE") {
    EqCommands().Run("Solve");
    // The compile rebuilt the Main block: what is there now stays.
    holdNVars_ = MainBlock().NVars();
    SetCurrentBlock(nullptr);
    r.kind = CalculatorOutcome::Kind::Solve;
  } else {
    SetPlaceholder(1, CutUtf8(u, 120));
    Alert(LoadMessage(kMsgCalculatorInvalidInput), kAlertError, true);
  }
  return r;
}

CalculatorOutcome CalculatorModel::Define(const std::string& s) {
  DetachedEquation e = CompileCalculatorLine(s, false, true);
  if (e == nullptr) return {};
  const std::vector<int> refs = VariableReferences(*e);
  BlockRec& main = MainBlock();
  // The line must begin with a variable, and refs[0] is then taken as the name to assign.
  if (refs.empty() || e->PolArray[0] != tok::Var || refs[0] < 1 || refs[0] > main.NVars()) {
    SetPlaceholder(1, CutUtf8(UpperCase(s), 120));
    Alert(LoadMessage(kMsgCalculatorInvalidInput), kAlertError, true);
    return {};
  }
  const int k = refs[0];
  const int inUse = main.Var(k).InUse;
  // Only a name without a use yet, or one the calculator defined itself, may be assigned; a
  // variable of the equations keeps its value.
  if (inUse != 0 && inUse != kCalculatorVariable) {
    Alert(main.Var(k).Name + " is an existing ZOR variable and its value cannot be redefined.", kAlertWarning, true);
    return {};
  }
  if (!AllDefined(refs, 1)) return {};
  // The left side's value plays no part, but a residual with a "not set"
  // value in it could overflow: the name stands at 0 while the line runs.
  VariableRec& v = main.Var(k);
  const double held = v.Value;
  // If the name is listed again after the first reference, as for x=x+1, its present value is
  // needed and stays in place during the run.
  if (std::find(refs.begin() + 1, refs.end(), k) == refs.end()) v.Value = 0.0;
  double residual = 0;
  const bool ok = EvaluateCalculatorLine(*e, residual);
  const double value = e->LHS == kNoScaleSentinel ? 0.0 : e->LHS;
  // A failed or non-finite result puts the old value back and leaves InUse untouched, so a new
  // name stays undefined.
  if (!ok || !std::isfinite(value)) {
    main.Var(k).Value = held;
    return {};
  }
  v.Value = value;
  v.InUse = static_cast<int16_t>(kCalculatorVariable);
  CalculatorOutcome r;
  r.kind = CalculatorOutcome::Kind::Defined;
  return r;
}

CalculatorOutcome CalculatorModel::Query(const std::string& s) {
  // With =0 appended the expression compiles as an equation, and its residual is the answer:
  // (3+5)/2=0 gives 4 - 0 = 4.
  DetachedEquation e = CompileCalculatorLine(s + "=0", true, false);
  if (e == nullptr) return {};
  if (!AllDefined(VariableReferences(*e), 0)) return {};
  double value = 0;
  if (!EvaluateCalculatorLine(*e, value)) return {};
  CalculatorOutcome r;
  r.kind = CalculatorOutcome::Kind::Answer;
  r.answer = FormatCalculatorAnswer(value);
  lastResult_ = r.answer;
  // A later % puts this text into a line, possibly inside parentheses, where PrepareCalcLine would
  // keep a grouping character. With a comma as that character, 1,234.5 is stored as 1234.5.
  std::erase(lastResult_, DigitGroupingChar);
  return r;
}

}  // namespace zor
