#include "solver/outside_compile.h"

#include <cctype>
#include <cmath>
#include <cstring>

#include "core/charsets.h"
#include "core/errors.h"
#include "core/handles.h"
#include "core/model.h"
#include "core/tokens.h"
#include "equations/compile_state.h"
#include "equations/compiler.h"
#include "equations/funccalls.h"
#include "equations/names.h"
#include "equations/prepare.h"
#include "equations/routines.h"
#include "equations/tokencode.h"
#include "solver/token_hooks.h"

namespace zor {

namespace {

constexpr int kCallHelpContext = 148;
constexpr int kRefArraySize = 200;

// A generated outside-procedure equation names its call with this word; the
// name compiler below turns it into the outside-procedure code. (The
// statement preparation admits no code characters, so the code cannot be
// written into the generated text itself.)
constexpr const char* kProcedureWord = kOutsideCallWord;

std::string Replace(std::string s, const std::string& from, const std::string& to) {
  for (size_t p = s.find(from); p != std::string::npos; p = s.find(from, p + to.size()))
    s.replace(p, from.size(), to);
  return s;
}

// Whether the argument that starts at text[from] is a string: a quoted text,
// or a name holding "$" before the first operator, separator or bracket.
bool IsStringArgument(const std::string& text, size_t from) {
  if (from >= text.size()) return false;
  if (text[from] == '\'') return true;
  for (size_t i = from; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '$') return true;
    if (c == ListSeparator || c == ':' || c == '(' || c == ')' || c == '[' || c == ']' ||
        std::strchr("+-*/^=", c) != nullptr)
      return false;
  }
  return false;
}

// The last ":" of the statement, scanning back from its end and stopping
// before position 1 (0-based); -1 when none.
int LastColon(const std::string& s) {
  for (int i = static_cast<int>(s.size()) - 1; i >= 1; --i)
    if (s[static_cast<size_t>(i)] == ':') return i;
  return -1;
}

// The generated equation's call word becomes the outside-procedure code.
bool CompileProcedureWord(std::string& w, int& pos, const std::string& uc) {
  const size_t len = std::strlen(kProcedureWord);
  if (uc != kProcedureWord || static_cast<size_t>(pos) + len >= w.size() ||
      w[static_cast<size_t>(pos) + len] != '(')
    return false;
  w.replace(static_cast<size_t>(pos), len, 1, static_cast<char>(tok::OutsideProcedure));
  TextShift += static_cast<int>(len) - 1;
  CallRangeFlag = true;
  InFunctionCallArgs = true;  // array ranges are arguments here
  pos -= 1;
  return true;
}

// f(a, b) of an outside function becomes <255>(number, s, a, b, count).
bool CompileOutsideFunctionName(std::string& w, int& pos, const std::string& uc) {
  const size_t len = uc.size();
  const size_t open = static_cast<size_t>(pos) + len;
  if (open >= w.size() || w[open] != '(') return false;
  OutsideFunctionRec* f = FindOutsideFunctionByName(uc);
  if (f == nullptr) return false;
  CallRangeFlag = true;
  InFunctionCallArgs = true;
  FixVariableCase(w.substr(static_cast<size_t>(pos), len), f->Name,
                  StatementStart + pos + TextShift, NameKind::OutsideRoutine);
  // The scan counts the values (array ranges element by element); its
  // record of the arguments is not kept with the equation: the evaluator's
  // walk over the equation's call records belongs to user routines.
  FunctionRefRec ref = NewFunctionRef(-3, f->Name);
  CallParseState st;
  const int r = ScanCallArguments(w, static_cast<int>(open), false, &ref, st);
  if (ErrorState != 0) return true;
  if (st.ClosePos < 0) {
    SetError(kMsgSyntax);
    return true;
  }
  const bool noArguments = static_cast<size_t>(st.ClosePos) == open + 1;
  const bool hasString = !noArguments && (r == -1 || IsStringArgument(w, open + 1));
  int count = noArguments ? 0 : st.ArgCount;
  std::string front = std::to_string(f->Number) + ListSeparator;
  if (!hasString) {
    front += "0";
    if (!noArguments) front += ListSeparator;
    ++count;
  }
  w.insert(static_cast<size_t>(st.ClosePos), std::string(1, ListSeparator) + std::to_string(count));
  w.insert(open + 1, front);
  w.replace(static_cast<size_t>(pos), len, 1, static_cast<char>(tok::OutsideFunction));
  TextShift += static_cast<int>(len) - 1;
  if (CurrentEquation != nullptr) CurrentEquation->CallsFunction = true;
  pos -= 1;
  return true;
}

bool CompileOutsideName(std::string& w, int& pos, const std::string& uc) {
  if (!uc.empty() && uc[0] == '@') return CompileProcedureWord(w, pos, uc);
  return CompileOutsideFunctionName(w, pos, uc);
}

// ---- the outside-function run time ----------------------------------------------

// A value for a routine that takes doubles: sentinels and anything not
// finite go as +-1E99.
double ToOutsideDouble(double v) {
  if (!std::isfinite(v) || std::fabs(v) >= 9.99e307) return v < 0 ? -1E99 : 1E99;
  return v;
}

HookResult OutsideFunctionHook(EquationRec&, int token, double* st, int& sp, int) {
  if (token != tok::OutsideFunction) return HookResult::NotHandled;
  return EvaluateOutsideFunction(st, sp) ? HookResult::Ok : HookResult::Failed;
}

// Input nodes of the calls, kept so that repeated calls allocate nothing.
std::vector<OutsideListNode>& InputNodes() {
  static std::vector<OutsideListNode> nodes;
  return nodes;
}

}  // namespace

// ---- CALL of outside procedures ---------------------------------------------------

bool CompileExternalProcedureCall(const std::string& rest, const std::string& ucName, int start,
                                  int end) {
  OutsideRoutineRec* rec = FindOutsideRoutineByName(ucName);
  if (rec == nullptr) return false;
  const size_t open = rest.find('(');
  if (open == std::string::npos) return false;
  FixVariableCase(rest.substr(0, open), rec->Name, StatementStart, NameKind::OutsideRoutine);

  FunctionRefRec ref = NewFunctionRef(-1, rec->Name);
  ref.ArgArray.reserve(kRefArraySize);
  CallCountResult c = CountCallArguments(rest, static_cast<int>(open), 0, &ref);
  if (ErrorState != 0) return true;
  const int colon = LastColon(rest);
  if (colon < 0 || colon < static_cast<int>(open)) {
    MessageHelpContext = kCallHelpContext;
    SetError(kMsgColonMissing);
    return true;
  }
  // The statement with the call word in place of the name.
  std::string stmt = std::string(kProcedureWord) + rest.substr(open);
  const size_t stmtOpen = std::strlen(kProcedureWord);
  int inputs = c.InputValues;
  const int stmtColon = colon - static_cast<int>(open) + static_cast<int>(stmtOpen);
  const bool noInputs = stmtColon == static_cast<int>(stmtOpen) + 1;
  if (noInputs) inputs = 0;
  if (!IsStringArgument(stmt, stmtOpen + 1)) {
    // No leading string: a blank text is passed.
    stmt.insert(stmtOpen + 1, noInputs ? std::string("' '") : std::string("' '") + ListSeparator);
    ++inputs;
    ref.ArgArray.insert(ref.ArgArray.begin(), -2);
    if (!ref.ArgCount.empty()) ref.ArgCount.insert(ref.ArgCount.begin(), 1);
    ++ref.NActualArgs;
    ref.NIns = inputs;
  }
  rec->CompiledInputs = inputs;
  rec->CompiledOutputs = c.OutputValues;
  const int outColon = LastColon(stmt);
  std::string outList = stmt.substr(static_cast<size_t>(outColon) + 1);
  if (!outList.empty() && outList.back() == ')') outList.pop_back();
  outList = Replace(outList, "..", std::string(1, kRoutineRangeMark));
  const std::string sep(1, ListSeparator);
  const std::string head = stmt.substr(0, static_cast<size_t>(outColon)) + sep +
                           std::to_string(inputs) + sep + std::to_string(c.OutputValues) + sep +
                           std::to_string(rec->Number);
  const bool inRoutine = CurrentRoutineNo > 0;
  std::vector<std::string> pending;
  for (int k = 1; k <= c.OutputValues && ErrorState == 0; ++k) {
    int code = 0;
    std::string out = NextRoutineArgument(pending, 255, code, outList);
    if (ErrorState != 0) break;
    out = Replace(out, std::string(1, kRoutineRangeMark), "..");
    if (out.empty()) {
      SetError(kMsgSyntax);
      break;
    }
    StringOutputTarget = out.back() == '$';
    std::string eq = out + (inRoutine ? ":=" : "=") + head + sep + std::to_string(k) + ")";
    eq = Replace(eq, std::string(1, kRoutineRangeMark), "..");
    EquationRec* before = CurrentEquation;
    GeneratedStatement = true;
    CompileEquation(eq, start, end, false, CompileLineNo);
    GeneratedStatement = false;
    StringOutputTarget = false;
    LinkPendingIfBranch();
    if (ErrorState != 0) break;
    EquationRec* e = CurrentEquation;
    if (e == nullptr || e == before) continue;
    e->OneUnknown = false;
    e->EType = RealImagType::realOnly;
    if (k == c.OutputValues) {
      e->CallsFunction = true;
      // Appended last: the walk over the call records at run time meets the
      // user-routine records of the equation first.
      ref.NOuts = c.OutputValues;
      e->FuncRefs.push_back(ref);
    }
  }
  return true;
}

// ---- outside functions --------------------------------------------------------------

namespace {
OutsideRegistry<OutsideFunctionRec>& FunctionRegistry() {
  static OutsideRegistry<OutsideFunctionRec> r;
  return r;
}
}  // namespace

std::vector<std::unique_ptr<OutsideFunctionRec>>& OutsideFunctions() { return FunctionRegistry().list; }

OutsideFunctionRec& RegisterOutsideFunction(std::unique_ptr<OutsideFunctionRec> rec) {
  return FunctionRegistry().Register(std::move(rec));
}

OutsideFunctionRec* FindOutsideFunction(int number) { return FunctionRegistry().Find(number); }

OutsideFunctionRec* FindOutsideFunctionByName(const std::string& name) {
  return FunctionRegistry().FindByName(name);
}

void ClearOutsideFunctions() { OutsideFunctions().clear(); }

bool EvaluateOutsideFunction(double* st, int& sp) {
  auto asInt = [](double v) { return std::fabs(v) < 2e9 ? static_cast<int>(std::lround(v)) : -1; };
  if (sp < 3) {
    SetError(kMsgSyntaxMissingOperator);
    return false;
  }
  const int m = asInt(st[sp]) - 1;
  if (m < 0 || sp - m - 2 < 1) {
    SetError(kMsgSyntaxMissingOperator);
    return false;
  }
  std::vector<OutsideListNode>& nodes = InputNodes();
  if (nodes.size() < static_cast<size_t>(m)) nodes.resize(static_cast<size_t>(m));
  for (int i = 0; i < m; ++i) nodes[static_cast<size_t>(i)].Value = ToOutsideDouble(st[sp - m + i]);
  OutsideListNode* const inputs = LinkOutsideNodes(nodes, m);
  sp -= m + 1;  // s on top
  const int s = asInt(st[sp]);
  --sp;  // number's slot
  const int number = asInt(st[sp]);
  OutsideFunctionRec* f = FindOutsideFunction(number);
  if (f == nullptr) {
    SetPlaceholder(1, std::to_string(number));
    SetError(kMsgRoutineNotFound);
    return false;
  }
  static const std::string kNoText;
  const std::string& arg = s >= 1 ? StringByIndex(s) : kNoText;
  OutsideTextBuffer text(arg);
  int32_t mode = 1;
  double result = kPropertyFailed;
  ++f->Calls;
  std::string thrown;
  const bool threw = !RunOutsideCall(f->LibraryFolder, [&] {
    if (f->Entry != nullptr) result = f->Entry(text.buf, &mode, inputs);
    else text.SetNoEntry(f->Name);
  }, &thrown);
  if (threw) {
    st[sp] = kPropertyFailed;
    if (OutsideCallsAreSilent()) return true;
    ReportOutsideException(f->Name, thrown);
    return false;
  }
  // A text written back other than the argument is a message.
  const std::string_view message = text.Text();
  if (!message.empty() && message != arg) {
    StoredMessageText.assign(message);
    SetError(kMsgStoredText);
    st[sp] = 0.0;
    return false;
  }
  st[sp] = result;
  return true;
}

void InstallOutsideCallCompiler() {
  NameCompilers().ExternalFunctionCall = {CompileOutsideName, TakesNoPlainName};
  NameCompilers().OutsideProcedureCall = CompileExternalProcedureCall;
  AddTokenHook(tok::OutsideFunction, OutsideFunctionHook);
}

}  // namespace zor
