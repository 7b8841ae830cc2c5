#include "macros/macro_engine.h"

#include "core/host.h"
#include "macros/macro_arguments.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>

#include "app/commands.h"
#include "app/shell_state.h"
#include "core/charsets.h"
#include "core/document_state.h"
#include "core/abort.h"
#include "core/binio.h"
#include "core/command_runner.h"
#include "core/equation_references.h"
#include "core/errors.h"
#include "core/handles.h"
#include "core/log_file.h"
#include "core/message_ids.h"
#include "core/model.h"
#include "core/numtext.h"
#include "core/options.h"
#include "core/paths.h"
#include "core/run_context.h"
#include "core/string_compare.h"
#include "core/textutil.h"
#include "core/tokens.h"
#include "core/unattended.h"
#include "core/varupkeep.h"
#include "core/warning_list.h"
#include "core/write_access.h"
#include "equations/compile_only_scope.h"
#include "equations/compile_state.h"
#include "equations/compiler.h"
#include "equations/string_names.h"
#include "equations/driver.h"
#include "documents/doc_io.h"
#include "documents/doc_model.h"
#include "equations/report.h"
#include "equations/solution_state.h"
#include "tables/table_model.h"
#include "equations/special_names.h"
#include "solver/detached_compile.h"
#include "solver/jacobian.h"
#include "solver/solver_state.h"
#include "macros/macro_print_commands.h"

namespace zor {

namespace {

constexpr int kMaxLabels = 100;
// VariableRec::InUse: a value a macro statement gave, and a value known.
constexpr int16_t kInUseMacroValue = -4;
constexpr int16_t kInUseKnown = -1;
constexpr int kFirstLoopLabel = 85000;

// The state of the one macro run (only one runs at a time).
struct RunState {
  bool active = false;
  std::string file;  // the file the macro's text came from ("" none)
  std::vector<std::string> lines;
  size_t lineIndex = 0;
  // The line read last (the one a failure or a cancel is told at): a jump
  // moves lineIndex, not this; -1 before the first line.
  int lastRead = -1;
  std::vector<std::string> queue;  // statements queued by IF, run before the next line
  std::vector<std::string> arguments;
  std::vector<std::pair<int, size_t>> labels;
  int onErrorLabel = 0;
  bool noLogStatement = false;
  bool stopRequested = false;
  // QUIT ended the run: the end the macro asked for, not a failure to report.
  bool quitting = false;
  // The statement's error ends the run past ONERROR: a conversion failure
  // and QUIT (STOP is an error ONERROR takes).
  bool endsPastOnError = false;
  std::vector<std::string> assigned;
  int lastEntry = 0;
  bool unattended = false;
  std::function<void(const std::string&)> errorSink;
  std::string source;  // the running macro's name as RunMacroText was given it
  std::string macroPath;  // the macro file RunMacro found ("" a text)
  bool cancelCaught = false;  // ONERROR went on after the user's cancel
  // ONERROR jumped to its label and the lines from there run: an error now
  // is not taken again (it would jump back to the lines that raised it)
  // until the macro goes back above the label or gives ONERROR again.
  bool inErrorHandler = false;
  size_t handlerLine = 0;  // the line of the label ONERROR jumped to
  bool interrupted = false;   // the run ended at a cancel past ONERROR
  std::vector<std::string> given;  // the macro's lines as they were given
  std::vector<int> origin;         // the given line each run line comes from
  MacroStop stop;                  // how the last run ended
};

// The run state lives as long as the program: a run is a property of the
// program, not of any window, and the dispatch table's handlers reach it.
RunState& Run() {
  static RunState state;
  return state;
}

bool HasHead(std::string_view s, std::string_view head) {
  return s.size() >= head.size() && s.compare(0, head.size(), head) == 0;
}

// The keyword of length n stands whole at the start of text.
bool IsWholeKeyword(std::string_view text, size_t n) {
  return text.size() <= n || text[n] == ' ' || text[n] == '{';
}

bool BeginsWithWhole(std::string_view upper, std::string_view keyword) {
  return HasHead(upper, keyword) && IsWholeKeyword(upper, keyword.size());
}

bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

int Balance(std::string_view s) {
  int b = 0;
  for (char c : s) b += c == '(' ? 1 : c == ')' ? -1 : 0;
  return b;
}

std::string Cut(std::string_view s, size_t n) { return std::string(s.substr(0, std::min(n, s.size()))); }

std::string NowText() {
  std::time_t t = std::time(nullptr);
  char buf[64];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", std::localtime(&t));
  return buf;
}

// A macro's statements compute with real numbers whatever the document's
// complex mode: its variables are plain names (N, not N_r and N_i). Holds
// the Main block in real mode for the life of the scope.
class MacroRealMode {
 public:
  MacroRealMode() : block_(MainBlock()), complex_(block_.doComplex), held_(block_.holdDoComplex) {
    block_.doComplex = false;
    block_.holdDoComplex = false;
  }
  ~MacroRealMode() {
    block_.doComplex = complex_;
    block_.holdDoComplex = held_;
  }
  MacroRealMode(const MacroRealMode&) = delete;
  MacroRealMode& operator=(const MacroRealMode&) = delete;

 private:
  BlockRec& block_;
  const bool complex_, held_;
};

// Compiles one statement into records of its own in the Main block: one
// for an assignment, one for each output of a CALL.
std::vector<DetachedEquation> CompileMacroLine(const std::string& text) {
  const MacroRealMode real;
  const bool held = MacroCompile;
  MacroCompile = true;
  std::vector<DetachedEquation> made = CompileDetachedLines(text, true);
  MacroCompile = held;
  return made;
}

// Evaluates a compiled record with convergence enhancement off; answers the
// residual (left side minus right side).
double EvaluateMacroEquation(EquationRec& e) {
  const MacroRealMode real;
  FormatInfoRec& f = FormatInfo();
  BlockRec& main = MainBlock();
  const bool heldEnhance = f.DontEnhanceConvergence;
  const bool heldEvaluation = CalculatorEvaluation;
  EquationRec* const heldLast = main.LastEqnHndl;
  EquationRec* const heldPending = PendingWarningEquation;
  f.DontEnhanceConvergence = true;
  CalculatorEvaluation = true;
  const double r = SafeResidual(e);
  f.DontEnhanceConvergence = heldEnhance;
  CalculatorEvaluation = heldEvaluation;
  main.LastEqnHndl = heldLast;
  if (PendingWarningEquation == &e) PendingWarningEquation = heldPending;
  return r;
}

// A statement computes only with values that stand: not with a guess, the
// mark CLEAR leaves or a failed Solve's last iteration.
bool RefusedForUnsolved(const BlockRec& main, int k, const std::string& statement) {
  if (k < 1 || k > main.NVars()) return false;
  return RefusedNotStanding(main.Var(k), Cut(Trim(statement), 120), main.Var(k).Name + " has no solved value");
}

// The refusal of a statement reading Main variable k whose value does not
// stand: a variable of the equations for want of a solution, a name only
// macros use as not defined.
void RefusedAsUnsolvedOrUndefined(int k, const std::string& statement) {
  const BlockRec& main = MainBlock();
  if (k < 1 || k > main.NVars()) return;
  if (ReadByEquations(k)) {
    RefusedForUnsolved(main, k, statement);
    return;
  }
  SetPlaceholder(1, main.Var(k).Name);
  SetError(kMsgRoutineUndefinedVar);
}

void NoteAssigned(const std::string& name) {
  auto& a = Run().assigned;
  if (std::find(a.begin(), a.end(), name) == a.end()) a.push_back(name);
}

// Whether every variable equation e reads (its target aside) has a value the
// statement may compute with; false with the statement's error set.
bool MacroInputsStand(const std::vector<int>& refs, int target, const std::string& statement) {
  BlockRec& main = MainBlock();
  for (size_t i = target > 0 ? 1 : 0; i < refs.size(); ++i) {
    const int k = refs[i];
    if (k == target && std::count(refs.begin(), refs.end(), k) == 1) continue;
    // A variable of the equations without a value that stands is refused
    // for want of a solution; a name nothing gave a value is not defined.
    const bool inUse = k >= 1 && k <= main.NVars() && main.Var(k).InUse != 0;
    // A name only macros use is no part of a solution: without a value given
    // it is not defined (an error an ONERROR handler takes as any other).
    const bool macroOnly = inUse && !ValueStands(main.Var(k)) && !ReadByEquations(k);
    if (inUse && !macroOnly && RefusedForUnsolved(main, k, statement)) return false;
    if (macroOnly || !inUse || IsNotSet(main.Var(k).Value)) {
      SetPlaceholder(1, k >= 1 && k <= main.NVars() ? main.Var(k).Name : std::string("?"));
      SetError(kMsgRoutineUndefinedVar);
      return false;
    }
  }
  return true;
}

// Assignments (x = expression, ASSIGN, CALL): compiled in the Main block and
// evaluated at once. A statement that does not compile is left unhandled.
// A CALL of n outputs is n assignments, one record each: every record is
// evaluated with the values from before the statement, and only when all of
// them gave a value do the targets take theirs; otherwise the statement
// fails and no target changes.
void ExecuteMacroAssignment(const std::string& statement, MacroCommandContext& ctx) {
  std::string s = TrimLeft(statement);
  const bool written = HasHead(UpperCase(s), "ASSIGN ");
  if (written) s = s.substr(7);
  SetCurrentBlock(nullptr);
  std::vector<DetachedEquation> made = CompileMacroLine(s);
  if (made.empty()) {
    // An expression nested too deep, or a number out of the range of
    // numbers, is an assignment all the same, and so is whatever ASSIGN
    // heads: its error is told as it is, not passed on to end as an unknown
    // command. A CALL is nothing else either: what is wrong with it (a
    // routine not found, its arguments) is its error.
    if (written || HasHead(UpperCase(s), "CALL ") || ErrorState == kMsgNestedTooDeep || ErrorState == kMsgNumberTooNearZero ||
        ErrorState == kMsgNumberBeyondRange) {
      ctx.handled = true;
      return;
    }
    ClearError();
    return;
  }
  ctx.handled = true;
  BlockRec& main = MainBlock();
  const bool call = HasHead(UpperCase(s), "CALL ");
  struct Assignment {
    int target;
    double value;
  };
  std::vector<Assignment> results;
  for (DetachedEquation& e : made) {
    const std::vector<int> refs = VariableReferences(*e);
    const bool assigns = !e->PolArray.empty() && e->PolArray[0] == tok::Var && !refs.empty();
    const int target = assigns ? refs[0] : 0;
    if (call && target == 0) {
      // An output that is not a variable (a number) would take the value
      // nowhere: refused, as the equations refuse it.
      StoredMessageText = Cut(Trim(statement), 120) + ": each output of a CALL must be a variable.";
      SetError(kMsgStoredText);
      return;
    }
    if (!MacroInputsStand(refs, target, statement)) return;
    double held = 0;
    if (target > 0) {
      held = main.Var(target).Value;
      // The target's own value plays no part unless the right side reads it.
      if (std::count(refs.begin(), refs.end(), target) == 1) main.Var(target).Value = 0.0;
    }
    EvaluateMacroEquation(*e);
    if (target == 0) {
      if (ErrorState > 0) return;
      continue;
    }
    main.Var(target).Value = held;
    if (ErrorState > 0) return;
    double r = e->LHS;
    if (std::fabs(r / 9.99e307) > 0.9999 || !std::isfinite(r)) {
      if (made.size() > 1) {
        // One output of a CALL that came back without a value: named.
        StoredMessageText = Cut(Trim(statement), 120) + ": the output " + main.Var(target).Name + " was given no value.";
        SetError(kMsgStoredText);
      } else {
        SetError(kMsgMacroEquationsAssign);
      }
      return;
    }
    if (r == kNoScaleSentinel) r = 0;
    results.push_back({target, r});
  }
  if (results.empty()) return;
  LogMacroStatement(statement, ctx);
  for (const Assignment& a : results) {
    VariableRec& v = main.Var(a.target);
    const double before = v.Value;
    v.Value = a.value;
    v.InUse = kInUseMacroValue;
    RemoveVariableReference(a.target);
    NoteAssigned(v.UCName);
    NoteMacroWrite(a.target, before);
  }
}

// A side of an "=" or "<>" comparison: string variables and quoted strings
// become their entry number in the string-constant table, also given in
// text (0 for a side that is no text). A string variable is read as a number
// is, only while its value stands; false, with the statement's error set,
// when it does not.
bool NormalizeSide(std::string& side, const std::string& statement, int& text) {
  text = 0;
  const std::string s = Trim(side);
  side = s;
  if (!s.empty() && s.back() == '$') {
    const BlockRec& main = MainBlock();
    const int k = VariableIndexByName(main, s);
    if (k > 0 && main.Var(k).InUse < 0) {
      if (!ValueStands(main.Var(k))) {
        RefusedAsUnsolvedOrUndefined(k, statement);
        return false;
      }
      side = std::to_string(std::llround(main.Var(k).Value));
      if (main.Var(k).isStringVar && std::fabs(main.Var(k).Value) < 2e9)
        text = static_cast<int>(std::lround(main.Var(k).Value));
    }
  } else if (s.size() >= 2 && s.back() == '\'' && s.front() == '\'') {
    text = InternString(s.substr(1, s.size() - 2));
    side = std::to_string(text);
  } else if (s.size() > 2 && s.back() == ']' && IsStringVariableName(s)) {
    // An element of a string array (S$[1], S$[k+1]) is a text as a string
    // variable is: its subscripts take the values the macro gives them, and
    // the element is read and compared by its letters.
    const size_t open = s.find('[');
    std::string name = s.substr(0, open) + "[";
    const std::string inside = s.substr(open + 1, s.size() - open - 2);
    size_t from = 0;
    int depth = 0;
    for (size_t i = 0; i <= inside.size(); ++i) {
      const char c = i < inside.size() ? inside[i] : ListSeparator;
      if (c == '(' || c == '[') ++depth;
      if (c == ')' || c == ']') --depth;
      if (c != ListSeparator || depth != 0) continue;
      const std::string part = Trim(inside.substr(from, i - from));
      from = i + 1;
      std::vector<DetachedEquation> made = CompileMacroLine("(" + part + ")-(0)=0");
      if (made.empty()) {
        ClearError();  // the comparison's own compilation says what is wrong
        return true;
      }
      EquationRec& e = *made.back();
      if (!MacroInputsStand(VariableReferences(e), 0, statement)) return false;
      const double v = EvaluateMacroEquation(e);
      if (ErrorState > 0) return false;
      if (!(std::fabs(v) < 2e9) || v != std::floor(v)) return true;
      if (name.back() != '[') name += ',';
      name += std::to_string(std::llround(v));
    }
    name += "]";
    const BlockRec& main = MainBlock();
    const int k = VariableIndexByName(main, name);
    if (k > 0 && main.Var(k).InUse < 0 && main.Var(k).isStringVar) {
      if (!ValueStands(main.Var(k))) {
        RefusedAsUnsolvedOrUndefined(k, statement);
        return false;
      }
      if (std::fabs(main.Var(k).Value) < 2e9) {
        text = static_cast<int>(std::lround(main.Var(k).Value));
        side = std::to_string(text);
      }
    }
  }
  return true;
}

bool EvaluateComparison(const std::string& text) {
  std::string t = Trim(text);
  if (t.size() >= 2 && t.front() == '(' && t.back() == ')' && Balance(t.substr(1, t.size() - 2)) == 0)
    t = Trim(t.substr(1, t.size() - 2));
  static constexpr const char* kOps[] = {"<=", "<>", "<", ">=", ">", "="};
  size_t at = std::string::npos;
  std::string op;
  for (const char* o : kOps) {
    at = t.find(o);
    if (at != std::string::npos) {
      op = o;
      break;
    }
  }
  if (at == std::string::npos) {
    SetError(kMsgSyntax);
    return false;
  }
  std::string left = t.substr(0, at), right = t.substr(at + op.size());
  if (op == "=" || op == "<>") {
    int leftText = 0, rightText = 0;
    if (!NormalizeSide(left, "IF " + t, leftText) || !NormalizeSide(right, "IF " + t, rightText)) return false;
    // Two texts are equal when their letters are, case ignored.
    if (leftText > 0 && rightText > 0) return SameTextIgnoringCase(leftText, rightText) == (op == "=");
  }
  // Each side in parentheses, so that "x > 1+2" compares x with 3.
  SetCurrentBlock(nullptr);
  std::vector<DetachedEquation> made = CompileMacroLine("(" + left + ")-(" + right + ")=0");
  if (made.empty()) {
    // A comparison that does not compile (IF X > THEN ...) fails its
    // statement: it is neither true nor false.
    if (ErrorState <= 0) SetError(kMsgSyntax);
    return false;
  }
  EquationRec& e = *made.back();
  // The sides read values as an assignment's right side does: a name
  // nothing gave a value is not defined.
  if (!MacroInputsStand(VariableReferences(e), 0, "IF " + t)) return false;
  const double d = EvaluateMacroEquation(e);
  if (ErrorState > 0) return false;
  if (op == "<") return d < 0;
  if (op == ">") return d > 0;
  if (op == "<=") return d <= 0;
  if (op == ">=") return d >= 0;
  if (op == "=") return d == 0;
  return d != 0;
}

constexpr char kAndMark = '\x01';
constexpr char kOrMark = '\x02';

bool EvaluateMarked(const std::string& text) {
  size_t best = std::string::npos;
  int bestBalance = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != kAndMark && text[i] != kOrMark) continue;
    const int b = std::abs(Balance(std::string_view(text).substr(0, i)));
    if (best == std::string::npos || b <= bestBalance) {
      best = i;
      bestBalance = b;
    }
  }
  if (best == std::string::npos) {
    if (Balance(text) != 0) {
      SetPlaceholder(1, Cut(text, kMaxPlaceholder));
      SetError(kMsgUnbalancedCondition);
      return false;
    }
    return EvaluateComparison(text);
  }
  std::string left = TrimLeft(text.substr(0, best));
  std::string right = Trim(text.substr(best + 1));
  if (Balance(left) >= 1 && Balance(right) < 0) {
    if (!left.empty() && left.front() == '(') left.erase(0, 1);
    if (!right.empty() && right.back() == ')') right.pop_back();
  }
  const bool a = EvaluateMarked(left);
  // An error on the left ends the condition: the right side's compile would
  // clear it, and the condition would then read as false.
  if (ErrorState != 0) return false;
  const bool b = EvaluateMarked(right);
  return text[best] == kAndMark ? a && b : a || b;
}

void ReplaceAll(std::string& s, std::string_view from, char to) {
  for (size_t p = s.find(from); p != std::string::npos; p = s.find(from, p + 1)) s.replace(p, from.size(), 1, to);
}

// ---- Commands whose code lives with the dispatcher ----

void OnErrorCommand(std::string& s, MacroCommandContext& ctx) {
  const std::string u = UpperCase(s);
  if (!BeginsWithWhole(u, "ONERROR")) return;
  ctx.handled = true;
  LogMacroStatement(s, ctx);
  const std::string rest = TrimLeft(u.substr(7));
  if (!HasHead(rest, "GOTO")) return;
  int n = 0;
  bool ok = false;
  TryParseInteger(Trim(rest.substr(4)), n, ok);
  if (!ok) return;
  Run().onErrorLabel = n;
  Run().inErrorHandler = false;
}

void AssignCommand(std::string& s, MacroCommandContext& ctx) {
  if (!HasHead(UpperCase(s), "ASSIGN ")) return;
  ctx.handled = true;
  MacroCommandContext inner = ctx;
  inner.handled = false;  // as the assignment finds it
  ExecuteMacroAssignment(s, inner);
  if (!inner.handled && ErrorState == 0) {
    SetPlaceholder(1, Cut(s, kMaxPlaceholder));
    SetError(kMsgUnrecognizedCommand);
  }
}

void QuitCommand(std::string& u, MacroCommandContext& ctx) {
  if (!BeginsWithWhole(u, "QUIT")) return;
  ctx.handled = true;
  LogMacroStatement("Quitting", ctx);
  // Played from the Macro window, QUIT is logged and does nothing more: the
  // program the user is editing the macro in stays, and the run goes on.
  if (ctx.inRun && Run().active && UpperCase(Run().source) == "MACROWINDOW") return;
  if (Commands().Find("Exit") != nullptr) {
    // The user's own macro ends the program as it ends; a macro a document
    // brought asks Exit as the user would: after its run, with the save
    // question.
    FileShellState& fs = FileShell();
    const bool held = fs.MacroQuitting;
    fs.MacroQuitting = !ActiveRun().DocumentMacro;
    Commands().Run("Exit");
    fs.MacroQuitting = held;
  }
  AbortFlag = true;
  // Exit refused (the user's unsaved work kept) has said why.
  SetError(kMsgCancelled);
  // The macro asked to end: ONERROR does not take it on.
  if (ctx.inRun) Run().endsPastOnError = Run().quitting = true;
}

// A statement that stands for a menu command: refused as the menu refuses it
// when the command is disabled (the distributable gate included).
void RunMenuCommand(std::string_view id) {
  if (!Commands().IsEnabled(id)) {
    StoredMessageText = "The " + std::string(id) + " command is not available.";
    SetError(kMsgStoredText);
    return;
  }
  Commands().Run(id);
}

void SolveCommand(std::string& u, MacroCommandContext& ctx) {
  if (!BeginsWithWhole(u, "SOLVE")) return;
  ctx.handled = true;
  LogMacroStatement("Solving " + OpenDocument().FileName, ctx);
  RunMacroCalculation([] { RunMenuCommand("Solve"); });
}

void ClearCommand(std::string& u, MacroCommandContext& ctx) {
  if (Trim(u) != "CLEAR") return;
  ctx.handled = true;
  LogMacroStatement(u, ctx);
  // The compile-only flag stands during a run (Solve clears it): this
  // compiles the equations again, which gives the variables their values.
  // As after an edit, no solution stands then, whether or not the compile
  // could keep the equations compiled before.
  const CompileOnlyScope compileOnly(true);
  CompileEquations(false, false);
  ForgetSolution();
}

void AssignmentCommand(std::string& s, MacroCommandContext& ctx) {
  if (s.find('=') == std::string::npos) return;
  ExecuteMacroAssignment(s, ctx);
}

void CallCommand(std::string& s, MacroCommandContext& ctx) {
  if (UpperCase(s).find("CALL ") == std::string::npos) return;
  ExecuteMacroAssignment(s, ctx);
}

void IfCommand(std::string& s, MacroCommandContext& ctx) {
  const std::string w = TrimLeft(s);
  if (w.size() < 3) return;
  const std::string u = UpperCase(w);
  if (!HasHead(u, "IF") || (u[2] != ' ' && u[2] != '(')) return;
  ctx.handled = true;
  if (!Run().noLogStatement) LogMacroStatement(w, ctx);
  // The keywords are found in the upper-case copy; the branch runs with the
  // letters it was written with, as a statement on a label line does (a
  // quoted file name is the name).
  const size_t from = u.size() - TrimLeft(u.substr(2)).size();
  const size_t then = u.find("THEN ", from);
  if (then == std::string::npos) {
    SetError(kMsgMissingThen);
    return;
  }
  const bool c = EvaluateMacroCondition(u.substr(from, then - from));
  if (ErrorState > 0) return;
  const size_t branches = then + 5;
  const size_t els = u.find("ELSE ", branches);
  // (A text whose upper case is longer or shorter runs in upper case.)
  const std::string& text = u.size() == w.size() ? w : u;
  std::string chosen = c ? text.substr(branches, els == std::string::npos ? std::string::npos : els - branches)
                         : els == std::string::npos ? "" : text.substr(els + 5);
  Run().queue.assign(1, Trim(chosen));
}

void GotoCommand(std::string& s, MacroCommandContext& ctx) {
  const std::string u = TrimLeft(UpperCase(s));
  if (!HasHead(u, "GOTO ") && !HasHead(u, "GO TO ")) return;
  ctx.handled = true;
  const std::string label = Trim(u.substr(u.find("TO") + 2));
  size_t n = 0;
  while (n < label.size() && IsAsciiDigit(label[n])) ++n;
  const std::string digits = label.substr(0, n);
  if (n > 0 && n <= 9) {
    const int number = std::stoi(digits);
    RunState& st = Run();
    for (const auto& [lab, line] : st.labels) {
      if (lab == number) {
        st.lineIndex = line;
        // A jump back above the handler's label leaves the handler: the
        // macro goes on with its work (a retry, the next file).
        if (line < st.handlerLine) st.inErrorHandler = false;
        return;
      }
    }
  }
  SetPlaceholder(1, digits);
  SetError(kMsgLabelNotFound);
}

void LogCommand(std::string& s, MacroCommandContext& ctx) {
  const std::string u = UpperCase(s);
  if (!HasHead(u, "LOG ")) return;
  ctx.handled = true;
  const std::string arg = Trim(s.substr(4));
  const std::string ua = UpperCase(arg);
  AlertRoutes& r = Routes();
  if (ua == "OFF") {
    r.MacroLogOn = false;
  } else if (ua == "ON") {
    r.MacroLogOn = Run().active && !r.MacroLogFile.empty();
    LogMacroStatement("LOG ON", ctx);
  } else {
    std::string text = ResolveMacroText(arg);
    if (ErrorState > 0) return;
    LogMacroStatement(text, ctx);
  }
}

void StopCommand(std::string& s, MacroCommandContext& ctx) {
  if (UpperCase(Trim(s)) != "STOP") return;
  ctx.handled = true;
  LogMacroStatement("STOP", ctx);
  AbortFlag = true;
  // An error as any other: ONERROR takes it (the Stop button it does not).
  SetError(kMsgCancelled);
}

std::vector<MacroDispatchEntry> MakeTable() {
  using F = MacroForm;
  std::vector<MacroDispatchEntry> t = {
      {1, "OPEN file", F::Written, nullptr},
      {2, "ONERROR GOTO n", F::Written, OnErrorCommand},
      {3, "ASSIGN x=expr", F::Written, AssignCommand},
      {4, "UNITS ...", F::Written, nullptr},
      {5, "QUIT", F::Upper, QuitCommand},
      {6, "SOLVETABLE ...", F::Upper, nullptr},
      {7, "SOLVE", F::Upper, SolveCommand},
      {8, "SAVESOL, SAVETABLE, SAVELOOK, SAVEARR, SAVEINT", F::Written, nullptr},
      {9, "IMPORT, $IMPORT, IMPORTTEXT, $IMPORTTEXT", F::Written, nullptr},
      {10, "EXPORT, $EXPORT, EXPORTTEXT, $EXPORTTEXT", F::Written, nullptr},
      {11, "CLEAR", F::Upper, ClearCommand},
      {12, "NEWTABLE", F::Written, nullptr},
      {13, "ALTERVAL", F::Written, nullptr},
      {14, "VARINFO", F::Written, nullptr},
      {15, "DEFVARINFO", F::Written, nullptr},
      {16, "LOADLIBRARY", F::Written, nullptr},
      {17, "PRINT", F::Upper, nullptr},
      // The file name of SAVE (and of the recorded Merge line, taken here too)
      // keeps its case: files are written under the name given.
      {18, "SAVE, Merge file", F::Written, nullptr},
      {19, "LOOKUPCOLINFO", F::Written, nullptr},
      {20, "PASTE", F::Upper, nullptr},
      {21, "NEW", F::Upper, nullptr},
      {22, "UPDATEGUESS", F::Upper, nullptr},
      {23, "RESETGUESS", F::Upper, nullptr},
      {24, "RESET", F::Upper, nullptr},
      {25, "PRINTSETUP", F::Upper, nullptr},
      {26, "STOPCRIT", F::Upper, nullptr},
      {27, "NEWLOOKUP", F::Upper, nullptr},
      {28, "DELETELOOKUP", F::Upper, nullptr},
      {29, "INSERTLOOKUPCOL", F::Written, nullptr},
      {30, "INSERTLOOKUPROW, INSERTPARAMETRICROW, INSERTPARAMETRICRUN", F::Written, nullptr},
      {31, "CLEAR ..., CLEARLOOKUPCOL", F::Written, nullptr},
      {32, "OPENLOOKUP", F::Written, nullptr},
      {33, "NEWPLOT, NEWXYPLOT, OVERLAYPLOT, RENAMEPLOT, DUPLICATEPLOT", F::Written, nullptr},
      {34, "NEWCONTOURPLOT", F::Upper, nullptr},
      {35, "MODIFYAXIS", F::Upper, nullptr},
      {36, "MODIFYPLOT", F::Upper, nullptr},
      {37, "PROPPLOT", F::Upper, nullptr},
      {38, "ADDPLOTTEXT", F::Written, nullptr},
      {39, "DELETEPLOT", F::Upper, nullptr},
      {40, "PARAMETRIC[r,c]=, LOOKUP[r,c]=", F::Written, nullptr},
      {41, "COPY", F::Upper, nullptr},
      {42, "SHOW, SHOWWINDOW", F::Upper, nullptr},
      {43, "HIDE, HIDEWINDOW", F::Upper, nullptr},
      {44, "WORD.", F::Written, nullptr},
      {45, "EXCEL.", F::Written, nullptr},
      {46, "MATLAB.", F::Written, nullptr},
      {47, "MINIMIZE, MAXIMIZE, MINIMIZETABLE, MAXIMIZETABLE", F::Written, nullptr},
      {48, "UNCERTAINTY", F::Written, nullptr},
      {49, "CHECK", F::Written, nullptr},
      {50, "RUN command-line", F::Written, nullptr},
      {51, "PAUSE seconds", F::Written, nullptr},
      {52, "DELETE file", F::Written, nullptr},
      {53, "RENAME old new", F::Written, nullptr},
      {54, "name$ = GETDIRECTORY", F::Written, nullptr},
      {55, "... GETFIRSTFILE$(pattern)", F::Written, nullptr},
      {56, "... GETNEXTFILE$", F::Written, nullptr},
      {57, "x = expression", F::Written, AssignmentCommand},
      {58, "SETDIRECTORY(folder)", F::Written, nullptr},
      {59, "CALL name(...)", F::Written, CallCommand},
      {60, "IF ... THEN ... ELSE ...", F::Written, IfCommand},
      {61, "GOTO n, GO TO n", F::Written, GotoCommand},
      {62, "BEEP [n]", F::Written, nullptr},
      {63, "LOAD #n", F::Written, nullptr},
      {64, "[x =] MESSAGEDIALOG(...)", F::Written, nullptr},
      {65, "SAVEPLOT plot file", F::Written, nullptr},
      {66, "LOG ON, LOG OFF, LOG text", F::Written, LogCommand},
      {67, "STOP", F::Written, StopCommand},
  };
  return t;
}

// Reads the next statement: a queued one first, else the next line with
// its comment cut off and its arguments put in.
std::string ReadMacroStatement() {
  RunState& st = Run();
  ClearError();
  if (!st.queue.empty()) {
    std::string s = st.queue.front();
    st.queue.erase(st.queue.begin());
    return s;
  }
  st.lastRead = static_cast<int>(st.lineIndex);
  std::string line = CutMacroComment(st.lines[st.lineIndex++], st.noLogStatement);
  if (!st.arguments.empty()) line = SubstituteMacroArguments(line, st.arguments);
  return line;
}

// Finds the LOGFILENAME statement: answers the log's name ("" no log). It is
// the first statement of its line (a comment after it is no part of the
// name); the line keeps the statements after it, which run as any others.
// The keyword stands whole: LOGFILENAMES is no log name but a statement.
// The name a LOGFILENAME statement gives: a quoted name ends at its closing
// quote, and nothing but blanks may follow it; empty when it does not.
std::string LogNameOf(const std::string& written) {
  if (written.empty() || written.front() != '\'') return UpperCase(written);
  const size_t close = written.find('\'', 1);
  if (close == std::string::npos || !Trim(written.substr(close + 1)).empty()) return std::string();
  return written.substr(1, close - 1);
}

std::string ScanLogFileName(std::vector<std::string>& lines, bool& found, std::string& badName) {
  found = false;
  badName.clear();
  const std::string sep = MacroStatementSeparator();
  for (std::string& line : lines) {
    bool noLog = false;
    const std::string text = TrimLeft(CutMacroComment(line, noLog));
    const std::string upper = UpperCase(text);
    if (!HasHead(upper, "LOGFILENAME")) continue;
    const size_t at = upper.find(sep);
    const std::string statement = Trim(text.substr(0, at));
    if (statement.size() > 11 && statement[11] != ' ' && statement[11] != '\t' && statement[11] != '=') continue;
    // A quoted name keeps its letters (on a file system where case matters
    // they are the name); an unquoted one is read in upper case.
    // After the head an "=" may stand, with or without spaces around it.
    std::string name = Trim(statement.substr(std::min<size_t>(11, statement.size())));
    if (!name.empty() && name.front() == '=') name = Trim(name.substr(1));
    const std::string written = name;
    name = LogNameOf(written);
    line = at == std::string::npos ? std::string() : TrimLeft(text.substr(at + 1));
    found = true;
    // '' names no log, as nothing does.
    badName = name.empty() && !written.empty() && written != "''" ? written : std::string();
    return name;
  }
  return "ZORMacro.log";
}

// Whether a log written at path would overwrite the macro being run or any
// macro file.
bool LogWouldOverwriteMacro(const std::string& path, const std::string& macroPath) {
  if (UpperCase(FileExtension(path)) == ".ZMF") return true;
  if (macroPath.empty() || !PathExists(path)) return false;
  std::error_code ec;
  return std::filesystem::equivalent(path, macroPath, ec);
}

// Whether a log written at path would overwrite the document open for the
// run (whatever its form) or any stored document.
bool LogWouldOverwriteDocument(const std::string& path) {
  if (FormOfFileName(path) != DocumentForm::Text) return true;
  if (!PathExists(path)) return false;
  const std::string& open = OpenDocument().FileName;
  std::error_code ec;
  return (!open.empty() && std::filesystem::equivalent(path, open, ec)) || IsDocumentFile(path);
}


void DispatchStatement(std::string& written, MacroCommandContext& ctx);

// The user's cancel that ONERROR must not take: one after ONERROR took a
// cancel already, or Exit. The run ends with the cancel message.
bool CancelEndsRun() {
  RunState& st = Run();
  if (!CancelRequested() || (!st.cancelCaught && !RunEndRequested())) return false;
  st.interrupted = true;
  SetError(kMsgCancelled);
  return true;
}

// Settles and reports how a run ended: the error that stopped it goes to the
// log with the line it stopped at, and to the console when nobody watches.
// The line is the one the user wrote (loops rewritten into jumps are counted
// as the lines they came from).
void Report(int read) {
  RunState& st = Run();
  MacroStop& stop = st.stop;
  stop.message = LoadMessage(ErrorState);
  stop.fromWindow = UpperCase(st.source) == "MACROWINDOW";
  if (read >= 0 && static_cast<size_t>(read) < st.origin.size()) {
    const int line = st.origin[static_cast<size_t>(read)];
    if (line >= 0 && static_cast<size_t>(line) < st.given.size()) {
      stop.line = line;
      stop.where = "The macro stopped at line " + std::to_string(line + 1) + ": " + Trim(st.given[static_cast<size_t>(line)]);
    }
  }
  MacroLogLine("*** Error *** " + stop.message);
  if (!stop.where.empty()) MacroLogLine(stop.where);
  if (st.unattended && st.errorSink) st.errorSink(stop.Text());
}

}  // namespace

std::vector<MacroDispatchEntry>& MacroDispatchTable() {
  // The table is data that later command families fill in at their places.
  static std::vector<MacroDispatchEntry> table = MakeTable();
  return table;
}

void RegisterMacroCommand(int number, MacroCommand handler) {
  auto& t = MacroDispatchTable();
  if (number >= 1 && number <= static_cast<int>(t.size())) t[static_cast<size_t>(number - 1)].handler = std::move(handler);
}

int LastMacroDispatchEntry() { return Run().lastEntry; }
bool MacroRunActive() { return Run().active; }
void SetMacroUnattended(bool on) {
  Run().unattended = on;
  SetUnattendedRun(on);
}
bool MacroUnattended() { return Run().unattended; }
void SetUnattendedMacroErrorSink(std::function<void(const std::string&)> sink) { Run().errorSink = std::move(sink); }
const std::vector<std::string>& MacroAssignedVariables() { return Run().assigned; }
void NoteMacroAssignedVariable(const std::string& ucName) { NoteAssigned(ucName); }
void ForgetMacroAssignedVariable(const std::string& ucName) {
  auto& a = Run().assigned;
  a.erase(std::remove(a.begin(), a.end(), ucName), a.end());
}
void ClearMacroAssignedVariables() { Run().assigned.clear(); }
bool MacroRunInterrupted() { return Run().interrupted; }
void RequestMacroStop() { Run().stopRequested = true; }
bool MacroStopRequested() { return Run().stopRequested; }

std::string MacroStatementSeparator() { return IsDecimalComma() ? ": " : ";"; }

void LogMacroStatement(const std::string& text, const MacroCommandContext& ctx) {
  if (ctx.inRun) MacroLogLine(text);
}

void SetMacroError(const std::string& text) {
  // The first error stands with its own text: a later one must not put its
  // words under the first one's id.
  if (ErrorState > 0) return;
  StoredMessageText = text;
  SetError(kMsgStoredText);
  MacroLogLine(text);
}

bool RefusedWithoutSolution(const std::string& command, const std::string& what) {
  if (!LastSolveFailed()) return false;
  SetMacroError(NoSolutionMessage(command, what));
  return true;
}

bool RefusedWithoutCurrentSolution(const std::string& command, const std::string& what) {
  if (SolutionAvailable()) return false;
  SetMacroError(NoSolutionMessage(command, what));
  return true;
}

bool RefusedTableWithoutSolution(const std::string& command, int kind, const std::string& verb) {
  if (TableValuesStand(kind)) return false;
  const std::string table = kind == kTableArrays ? "Arrays" : "Integral";
  SetMacroError(NoSolutionMessage(command, "there is no " + table + " table of it to " + verb));
  return true;
}

namespace {

// The values macro statements gave (in-use mark -4) are inputs of every
// calculation a later statement starts, until the run ends or OPEN, LOAD or
// RESET let them go. A calculation may take one over while it works: a table
// run whose input column names it gives it each run's value, the $DOLAST
// section fixes what it reads. Whichever way the calculation ends, every one
// of them has the macro's value and mark again, so that a later SOLVE takes
// it as the input the macro gave.
class HeldMacroValues {
 public:
  HeldMacroValues() {
    for (const VariableRec& v : MainBlock().Variable)
      if (v.InUse == kInUseMacroValue) held_.push_back({v.UCName, v.Value});
  }
  ~HeldMacroValues() {
    if (held_.empty()) return;
    SetCurrentBlock(nullptr);
    BlockRec& main = MainBlock();
    for (const Held& h : held_) {
      const int k = VariableIndexByName(main, h.name);
      if (k < 1) continue;
      VariableRec& v = main.Var(k);
      if (v.InUse == kInUseMacroValue && v.Value == h.value) continue;
      v.Value = h.value;
      v.HoldValue = h.value;
      v.InUse = kInUseMacroValue;
      RemoveVariableReference(k);
    }
  }
  HeldMacroValues(const HeldMacroValues&) = delete;
  HeldMacroValues& operator=(const HeldMacroValues&) = delete;

 private:
  struct Held {
    std::string name;
    double value;
  };
  std::vector<Held> held_;
};

}  // namespace

void RunMacroCalculation(const std::function<void()>& calculate) {
  // The document's names without a folder ($Import, $Export, lookup files)
  // are beside the document, wherever the macro works. A menu command the
  // calculation runs stays in this folder.
  DocumentFolderScope beside;
  const HeldMacroValues macroValues;
  // The report of an earlier calculation must not speak for this one: the
  // solution it left stands, its outcome does not.
  SolveReport before = LastSolveReport();
  before.ran = false;
  before.error = 0;
  before.message.clear();
  RecordSolveReport(before);
  calculate();
  const SolveReport& r = LastSolveReport();
  if (!r.ran || r.error == 0) return;
  // An error that stands already is the statement's; an "already reported"
  // cancel gives way to the failure it stands for (set over it: the first
  // error would otherwise keep the cancel's place).
  if (ErrorState > 0 && ErrorState != kMsgCancelled) return;
  if (r.error == kMsgCancelled) {
    SetError(kMsgCancelled);
    return;
  }
  StoredMessageText = r.message;
  ErrorState = kMsgStoredText;
}

std::string CutMacroComment(const std::string& lineIn, bool& noLog) {
  std::string line = lineIn;
  noLog = false;
  const size_t c = line.find("//");
  if (c == 0) {
    line = " ";
  } else if (c != std::string::npos) {
    if (line.compare(c, 7, "//NOLOG") == 0) noLog = true;
    line.erase(c);
  }
  return line;
}

std::vector<std::string> SplitMacroLine(const std::string& line) {
  // One pass over the line (a long line of short statements must not cost
  // a copy of its rest per statement): the statements after the first lose
  // the blanks and control characters around them.
  const std::string sep = MacroStatementSeparator();
  const std::string_view all(line);
  auto blank = [&](size_t i) { return static_cast<unsigned char>(all[i]) <= ' '; };
  std::vector<std::string> out;
  size_t from = 0, end = all.size();
  for (;;) {
    const size_t p = all.find(sep, from);
    if (p == std::string_view::npos || p + sep.size() > end) {
      out.emplace_back(all.substr(from, end - from));
      return out;
    }
    out.emplace_back(all.substr(from, p - from));
    if (out.size() == 1)
      while (end > 0 && blank(end - 1)) --end;
    from = p + 1;
    while (from < end && blank(from)) ++from;
    if (from >= end) return out;
  }
}

void ExecuteMacroLine(const std::string& line, MacroCommandContext& ctx) {
  for (const std::string& statement : SplitMacroLine(line)) {
    ExecuteMacroCommand(statement, ctx);
    if (ErrorState > 0) return;
  }
}

void RunQueuedMacroStatements(MacroCommandContext& ctx) {
  RunState& st = Run();
  while (!st.active && !st.queue.empty() && ErrorState == 0) {
    const std::string s = Trim(st.queue.front());
    st.queue.erase(st.queue.begin());
    if (!s.empty()) ExecuteMacroLine(s, ctx);
  }
}

int LastMacroLineRead() { return Run().lastRead; }

void ExecuteMacroCommand(std::string statement, MacroCommandContext& ctx) {
  std::string written = TrimLeft(statement);
  Run().lastEntry = 0;
  ctx.handled = false;
  if (Trim(written).empty()) return;
  const std::string name = Cut(written, 60);
  MacroScreen().ProcessEvents();
  const int shownBefore = ShownErrorCount();
  RunCommand(name, [&] {
    try {
      DispatchStatement(written, ctx);
    } catch (const MacroConversionFailure& f) {
      ctx.handled = true;
      Run().endsPastOnError = true;
      if (ErrorState <= 0) {
        StoredMessageText = "The argument " + f.text + " is not an integer in: " + Trim(written);
        SetError(kMsgStoredText);
      }
    } catch (const MacroValueNotStanding& f) {
      ctx.handled = true;
      RefusedAsUnsolvedOrUndefined(f.variable, written);
    }
  });
  // A routine that showed its failure leaves only the cancel mark: the
  // statement fails with the failure it showed, not as cancelled.
  if (ErrorState == kMsgCancelled && ShownErrorCount() != shownBefore && !LastShownErrorText().empty()) {
    StoredMessageText = LastShownErrorText();
    ErrorState = kMsgStoredText;
  }
}

namespace {

// While a statement of a run is carried out, every warning it gives goes to
// the warnings host it would have reached and, at the statement's end, to
// the macro log, gathered as the console gathers them: each once, less those
// of an iteration that was not the final one. One scope at a time (a
// statement inside a statement is logged by the outer one); warnings held
// back from every host are not logged.
class LoggedWarningsScope : public WarningHost {
 public:
  LoggedWarningsScope() : outer_(&Warnings()) {
    if (t_open) {
      outer_ = nullptr;
      return;
    }
    t_open = true;
    InstallWarningHost(this);
  }
  ~LoggedWarningsScope() override {
    if (outer_ == nullptr) return;
    InstallWarningHost(outer_);
    t_open = false;
    for (const std::string& text : gathered_.Take()) MacroLogLine("Warning: " + text);
  }
  LoggedWarningsScope(const LoggedWarningsScope&) = delete;
  LoggedWarningsScope& operator=(const LoggedWarningsScope&) = delete;
  void AddWarning(const std::string& text) override {
    // (The user's own turn inside a statement, PAUSE, is not the macro's.)
    if (MacroStatementRunning()) gathered_.Add(text);
    outer_->AddWarning(text);
  }

 private:
  static inline thread_local bool t_open = false;
  WarningHost* outer_;
  SettledWarnings gathered_;
};

// Offers the statement to the routines in order until one takes it.
void DispatchStatement(std::string& written, MacroCommandContext& ctx) {
  // Questions a statement of a run raises are answered without a dialog;
  // its warnings are written to the log too.
  std::optional<MacroStatementScope> unattended;
  std::optional<LoggedWarningsScope> logged;
  if (ctx.inRun && Run().active) {
    unattended.emplace();
    logged.emplace();
  }
  for (const MacroDispatchEntry& e : MacroDispatchTable()) {
    if (!e.handler) continue;
    // Whole statements: a long file name is the name, not its first part.
    std::string form = e.form == MacroForm::Upper ? UpperCase(written) : written;
    e.handler(form, ctx);
    if (ctx.handled) {
      Run().lastEntry = e.number;
      return;
    }
    if (ErrorState > 0) return;
    if (e.form == MacroForm::Written) written = form;
  }
  SetPlaceholder(1, Cut(written, kMaxPlaceholder));
  SetError(kMsgUnrecognizedCommand);
}
}  // namespace

std::string SubstituteMacroArguments(const std::string& statement, const std::vector<std::string>& arguments) {
  std::string out;
  size_t i = 0;
  while (i < statement.size()) {
    const size_t p = statement.find("%%", i);
    if (p == std::string::npos) break;
    size_t e = p + 2;
    while (e < statement.size() && IsAsciiDigit(statement[e]) && e - p < 8) ++e;
    const int n = e > p + 2 ? std::stoi(statement.substr(p + 2, e - p - 2)) : 0;
    out.append(statement, i, p - i);
    if (n >= 1 && n <= static_cast<int>(arguments.size())) {
      out += arguments[static_cast<size_t>(n - 1)];
    } else {
      out.append(statement, p, e - p);
    }
    i = e;
  }
  out.append(statement, std::min(i, statement.size()), std::string::npos);
  return out;
}

bool ExpandRepeatUntil(std::vector<std::string>& lines, std::vector<int>* origin) {
  int counter = kFirstLoopLabel;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (UpperCase(Trim(lines[i])) != "REPEAT") continue;
    ++counter;
    lines[i] = std::to_string(counter) + ":";
    int depth = 1;
    size_t j = i + 1;
    for (; j < lines.size(); ++j) {
      const std::string u = UpperCase(Trim(lines[j]));
      if (u == "REPEAT") {
        ++depth;
      } else if (HasHead(u, "UNTIL") && --depth == 0) {
        const std::string cond = Trim(lines[j]).substr(5);
        lines[j] = "IF" + cond + " THEN GOTO " + std::to_string(counter + 1) + "//NOLOG";
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(j) + 1,
                     {"GOTO " + std::to_string(counter), std::to_string(counter + 1) + ":"});
        // The jump and the label after the loop belong to its UNTIL line.
        if (origin != nullptr && j < origin->size())
          origin->insert(origin->begin() + static_cast<std::ptrdiff_t>(j) + 1, 2, (*origin)[j]);
        break;
      }
    }
    if (j == lines.size()) {
      // A loop without its end would run its body once as if it were none.
      // The run names the REPEAT line.
      Run().lastRead = static_cast<int>(i);
      StoredMessageText = "A REPEAT statement has no matching UNTIL statement.";
      SetError(kMsgStoredText);
      return false;
    }
    ++counter;
  }
  return true;
}

bool CollectMacroLabels(std::vector<std::string>& lines) {
  auto& labels = Run().labels;
  labels.clear();
  int count = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    // The label is read in upper case; the statement after it keeps the
    // letters it was written with (a quoted file name is the name).
    std::string w = TrimLeft(lines[i]);
    if (HasHead(UpperCase(w), "LABEL ")) {
      w = Trim(w.substr(6));
      if (w.find(':') == std::string::npos) w += ':';
    }
    const std::string u = UpperCase(w);
    const size_t c = u.find(':');
    if (c == std::string::npos || c == 0) continue;
    const std::string label = u.substr(0, c);
    if (!IsAsciiDigit(label[0]) && label[0] != DecimalSeparator) continue;
    lines[i] = w.substr(c + 1);
    // A failure of the scan ends the run before its first statement; the
    // run names the line it was found on.
    Run().lastRead = static_cast<int>(i);
    // Only digits make a label (a decimal separator does not).
    if (!std::all_of(label.begin(), label.end(), IsAsciiDigit) || label.size() > 9) {
      StoredMessageText = "\"" + Trim(label) + ":\" is not a label: a label is a whole number from 1 to 30000 before the \":\".";
      SetError(kMsgStoredText);
      return false;
    }
    const int n = std::stoi(label);
    for (const auto& l : labels) {
      if (l.first == n) {
        SetPlaceholder(1, label);
        SetError(kMsgDuplicateLabel);
        return false;
      }
    }
    if (++count > kMaxLabels) {
      SetMacroError("The maximum number of labels in a macro command set is 100");
      return false;
    }
    labels.emplace_back(n, i);
  }
  Run().lastRead = -1;
  return true;
}

bool EvaluateMacroCondition(const std::string& condition) {
  std::string u = UpperCase(condition);
  ReplaceAll(u, " AND ", kAndMark);
  ReplaceAll(u, " OR ", kOrMark);
  return EvaluateMarked(u);
}

void RunMacroText(const std::string& source, const std::string& text, const std::string& folder,
                  const std::vector<std::string>& arguments, const std::string& file) {
  RunState& st = Run();
  if (st.active) {
    SetMacroError("A macro is running already: wait for it to end.");
    return;
  }
  st.active = true;
  st.source = source;
  st.file = file;
  st.lines.clear();
  st.queue.clear();
  st.labels.clear();
  st.assigned.clear();
  st.arguments = arguments;
  st.onErrorLabel = 0;
  st.stopRequested = false;
  st.quitting = false;
  st.endsPastOnError = false;
  st.noLogStatement = false;
  st.cancelCaught = false;
  st.inErrorHandler = false;
  st.handlerLine = 0;
  st.interrupted = false;
  st.stop = MacroStop();
  // Escape, Stop, Ctrl-C and Exit stop the run from here to its end.
  const CancellableRun cancellable;
  AbortFlag = false;
  // A log without a folder, and the names the statements give, are taken
  // from the macro's folder (the process's own folder stays). The working
  // folder a document's macro sets (its own, SETDIRECTORY) lasts for its run
  // only, as do the printer's settings it changes (PRINTSETUP): every way
  // out of the run puts the ones before it back.
  struct HeldState {
    std::string folder;
    std::function<void()> printer;
    ~HeldState() {
      if (!printer) return;
      SetWorkingFolder(folder);
      printer();
    }
  } held{WorkingFolder(), ActiveRun().DocumentMacro ? MacroPrinting().HoldSettings() : std::function<void()>()};
  if (!folder.empty()) SetWorkingFolder(folder);
  // Lines, and one blank line after them so that a statement queued by an
  // IF on the last line still runs.
  size_t from = 0;
  while (from <= text.size()) {
    size_t nl = text.find('\n', from);
    if (nl == std::string::npos) nl = text.size();
    std::string line = text.substr(from, nl - from);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (nl < text.size() || !line.empty()) st.lines.push_back(line);
    from = nl + 1;
  }
  st.given = st.lines;
  st.lines.push_back(" ");
  st.origin.resize(st.lines.size());
  for (size_t i = 0; i < st.origin.size(); ++i) st.origin[i] = static_cast<int>(i);

  AlertRoutes& routes = Routes();
  const AlertRoutes heldRoutes = routes;
  bool named = false;
  std::string badLogName;
  const std::string logName = ScanLogFileName(st.lines, named, badLogName);
  const bool logWanted = !logName.empty();
  routes.MacroRunning = true;
  routes.MacroLogOn = false;
  routes.MacroLogFile.clear();
  // A log the macro names is judged as every file it writes: refused, the
  // run ends before its first statement. The default log of a document's
  // macro is left out where that macro may not write.
  ClearError();
  std::optional<std::string> target;
  if (logWanted) target = named ? MacroWriteTarget(logName) : WriteDestination(logName);
  const std::string path = target.value_or(std::string());
  const bool logMayBeWritten = !logWanted || target.has_value();
  const bool logKept = named || !ActiveRun().DocumentMacro ||
                       WriteAllowedWithoutAsking(path, ActiveRun().DocumentMacroOwner);
  if (!badLogName.empty()) {
    StoredMessageText = "The macro log name " + badLogName + " does not end at its closing quote: the macro was not run.";
    SetError(kMsgStoredText);
  } else if (logWanted && logMayBeWritten && logKept) {
    if (PathExists(path) && !IsRegularFile(path)) {
      // A FIFO or a device would stop the run at its first line.
      StoredMessageText = "The macro log " + logName + " is not a regular file: the macro was not run.";
      SetError(kMsgStoredText);
    } else if (HasOtherNames(path)) {
      // Emptying it would empty the file of every other name.
      StoredMessageText = "The macro log " + logName + " is a file with other names (a hard link): the macro was not run.";
      SetError(kMsgStoredText);
    } else if (LogWouldOverwriteMacro(path, st.macroPath)) {
      StoredMessageText = "The macro log " + logName + " would overwrite a macro file: the macro was not run.";
      SetError(kMsgStoredText);
    } else if (LogWouldOverwriteDocument(path)) {
      StoredMessageText = "The macro log " + logName + " would overwrite a document: the macro was not run.";
      SetError(kMsgStoredText);
    } else if (std::string why;
               WriteLogText(path, "Starting execution of " + source + " at: " + NowText() + "\r\n", true, &why)) {
      routes.MacroLogFile = path;
      routes.MacroLogOn = true;
    } else {
      // The run goes on without its log, and says so (a read-only log stays
      // as it is).
      Alert("The macro log " + path + " could not be created (" + why + "): the macro runs without a log.",
            kAlertWarning, false);
    }
  }
  const bool logRefused = ErrorState > 0;
  st.lineIndex = 0;
  st.lastRead = -1;
  MacroCommandContext ctx;
  if (!logRefused && ExpandRepeatUntil(st.lines, &st.origin) && CollectMacroLabels(st.lines)) {
    while (st.lineIndex < st.lines.size() && ErrorState == 0 && !st.stopRequested) {
      // What the last statement raised to stop its own work ends with it;
      // the user's cancel belongs to the run and stands.
      AbortFlag = CancelRequested();
      // Every statement looks for Escape and Ctrl-C (a loop of GOTOs and
      // assignments reaches no other poll).
      PollAbort();
      if (ErrorState == 0) {
        const std::string s = Trim(ReadMacroStatement());
        if (!s.empty() && s[0] != ';') ExecuteMacroLine(s, ctx);
      }
      if (CancelEndsRun()) break;
      if (ErrorState > 0 && st.onErrorLabel > 0 && !st.endsPastOnError && !st.stopRequested && !st.inErrorHandler) {
        // ONERROR takes the user's first cancel; a later one ends the run.
        if (ErrorState == kMsgCancelled && CancelRequested()) {
          st.cancelCaught = true;
          TakeCancelRequests();
        }
        ClearError();
        AbortFlag = false;
        ExecuteMacroLine("GoTo " + std::to_string(st.onErrorLabel), ctx);
        if (ErrorState == 0) {
          st.inErrorHandler = true;
          st.handlerLine = st.lineIndex;
        }
      }
    }
  }
  // The run's print jobs are in their file once it ends; a file that cannot
  // be written is the run's error.
  MacroPrinting().EndRun();
  // QUIT stops the run through the cancel (error 58) so that nothing after it
  // runs; the run then ends as the macro asked, with no error to log or show.
  // A print file that could not be written still is one.
  if (st.quitting && ErrorState == kMsgCancelled) ClearError();
  if (ErrorState > 0) {
    StoredMessageText = LoadMessage(ErrorState);
    Report(LastMacroLineRead());
  }
  if (!routes.MacroLogFile.empty()) {
    routes.MacroLogOn = true;
    MacroLogLine("Stopping at: " + NowText());
  }
  // The values the macro gave apply while it runs: after it, they are values
  // the document's next compile may set again (its own equations stand).
  for (VariableRec& v : MainBlock().Variable)
    if (v.InUse == kInUseMacroValue) v.InUse = kInUseKnown;
  // What the run changed and did not save is the user's document now: a
  // later run asks before it discards it.
  AdoptRunChanges();
  routes.MacroRunning = heldRoutes.MacroRunning;
  routes.MacroLogOn = heldRoutes.MacroLogOn;
  routes.MacroLogFile = heldRoutes.MacroLogFile;
  st.lines.clear();
  st.given.clear();
  st.origin.clear();
  st.queue.clear();
  st.arguments.clear();
  st.source.clear();
  st.file.clear();
  st.active = false;
  SetCurrentBlock(nullptr);
}

const std::string& RunningMacroName() { return Run().source; }
const std::string& RunningMacroFile() { return Run().file; }

std::string MacroStop::Text() const { return where.empty() ? message : message + "\n" + where; }

const MacroStop& LastMacroStop() { return Run().stop; }

void ShowMacroStop(int shownBefore) {
  if (ErrorState <= 0) return;
  const MacroStop& stop = Run().stop;
  if (stop.line >= 0 && stop.fromWindow) MacroScreen().SelectMacroLine(stop.line);
  // A failure the run showed as it happened is not shown a second time: the
  // line selected says where the macro stopped.
  if (shownBefore >= 0 && ShownErrorCount() != shownBefore && Trim(stop.message) == LastShownErrorText()) return;
  // The run is over: its routes no longer keep the message from the screen.
  AlertRoutes& routes = Routes();
  const bool heldDiagram = routes.DiagramMacroRunning, heldRunning = routes.MacroRunning;
  routes.DiagramMacroRunning = false;
  routes.MacroRunning = false;
  Alert(stop.Text(), kAlertError, true);
  routes.DiagramMacroRunning = heldDiagram;
  routes.MacroRunning = heldRunning;
}

void RunMacro(const std::string& fileName, const std::vector<std::string>& arguments) {
  if (Run().active) {
    SetMacroError("A macro is running already: wait for it to end.");
    return;
  }
  const std::optional<std::string> path = LocateFile(fileName);
  std::string bytes;
  if (!path || !ReadWholeFile(*path, bytes)) {
    ClearError();
    SetPlaceholder(1, "File " + fileName);
    SetError(kMsgNameNotFound);
    const std::string text = LoadMessage(kMsgNameNotFound);
    // Nothing is logged yet: an unattended run's error sink says it, else
    // the alert route (a dialog) does; once either way.
    if (Run().unattended && Run().errorSink) Run().errorSink(text);
    else Alert(text, kAlertError, false);
    return;
  }
  Run().macroPath = *path;
  // No statement of the run writes over the macro it runs from.
  const ScopedProtectedFile ownFile(*path);
  // A macro file is UTF-8 or (an older one) 8-bit text: its names reach the
  // file system as they were written.
  RunMacroText(fileName, TextFromFile(bytes), FolderPart(*path), arguments, *path);
  Run().macroPath.clear();
}

}  // namespace zor
