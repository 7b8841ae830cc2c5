#include "equations/duplicate.h"

#include "core/run_context.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "core/abort.h"
#include "core/charsets.h"
#include "core/errors.h"
#include "core/model.h"
#include "core/options.h"
#include "core/textutil.h"
#include "equations/compile_state.h"
#include "equations/compiler.h"
#include "equations/directives.h"
#include "equations/dispatch.h"
#include "equations/names.h"
#include "equations/routines.h"
#include "equations/solver_service.h"
#include "equations/varinfo_directive.h"
#include "equations/vartable.h"

namespace zor {

using namespace stmttext;

namespace {

struct LoopVarPlace {
  size_t at = 0, len = 0;
  int depth = 0;  // of the level, 0 the outermost
};

struct DupStmt {
  std::string text;
  int start = 0, end = 0, line = 0;
  bool checkUnits = true;
  bool marker = false;  // stands for the inner level
  // Its first copy carries the statement as written (the later ones show nothing).
  mutable bool shownAsWritten = false;
  // Where the loop variables stand in text (found with the first copy).
  mutable bool placesFound = false;
  mutable std::vector<LoopVarPlace> places;
};

struct DupLevel {
  DupLevel* parent = nullptr;
  DupLevel* inner = nullptr;
  int index = -999, low = -999;
  std::string lowText, highText, loopVar;
  std::vector<DupStmt> stmts;
  int stmtStart = 0, stmtEnd = 0, lineNo = 0;
  bool substituted = false;
};

struct DupState {
  std::vector<std::unique_ptr<DupLevel>> levels;  // owner, outermost first
  DupLevel* outer = nullptr;
  DupLevel* current = nullptr;
  bool innerClosed = false;
};
DupState g_dup;
// The statement of an unrolled block being compiled (its text as written).
const DupStmt* g_unrolling = nullptr;

bool IsEnd(const std::string& u) {
  return u == "END" || (StartsWith(u, "END") && u.size() > 3 && (u[3] == ' ' || u[3] == '{'));
}

// Calls found(at) for each place where var (upper case) stands as a whole
// name in s (u: its upper-case copy), outside units written after a value
// ("[" after a blank). The open brackets before each occurrence are followed
// forwards, so one pass serves the whole text.
template <class Found>
void ForEachLoopVarPlace(const std::string& s, const std::string& u, const std::string& var, Found found) {
  size_t p = u.find(var);
  if (p == std::string::npos) return;
  // The loop variable as a whole name (the test of IsDelimitedNameAt over
  // the name delimiters, read from their table).
  auto wholeNameAt = [&](size_t at) {
    const bool before =
        at == 0 || IsNameDelimiter(u[at - 1]) || (at >= 2 && u[at - 1] == '.' && u[at - 2] == '.');
    if (!before) return false;
    const size_t end = at + var.size();
    return end == u.size() || (u[end] != '[' && IsNameDelimiter(u[end]));
  };
  // For each '[' still open: whether it opens units written after a value.
  std::vector<bool> open;
  size_t scanned = 0;
  for (; p != std::string::npos; p = u.find(var, p)) {
    for (; scanned < p; ++scanned) {
      if (s[scanned] == '[') open.push_back(scanned > 0 && s[scanned - 1] == ' ');
      else if (s[scanned] == ']' && !open.empty()) open.pop_back();
    }
    const bool inUnits = !open.empty() && open.back();
    if (!inUnits && wholeNameAt(p)) found(p);
    p += var.size();
  }
}

// Replaces the loop variables of every level from the outermost inwards by
// their current values; units after a value are left.
std::string Substitute(const std::string& text) {
  std::string s = text;
  for (DupLevel* l = g_dup.outer; l != nullptr; l = l->inner) {
    if (l->index == -999) break;
    const std::string var = UpperCase(l->loopVar);
    if (var.empty()) continue;
    const std::string u = UpperCase(s);
    const std::string value = std::to_string(l->index);
    std::string out;
    size_t copied = 0;
    ForEachLoopVarPlace(s, u, var, [&](size_t at) {
      out.append(s, copied, at - copied);
      out += value;
      copied = at + var.size();
    });
    if (copied == 0) continue;
    out.append(s, copied, std::string::npos);
    s = std::move(out);
  }
  return s;
}

// The copy of a statement for the current values of the loop variables,
// marking each level whose variable it holds. Where the loop variables stand
// is found once a statement: a value put in place of a name changes no
// delimiter around another name, nor any bracket, so the places found in the
// text as written are those Substitute finds level by level.
std::string SubstituteInStatement(const DupStmt& st) {
  if (!st.placesFound) {
    st.placesFound = true;
    const std::string u = UpperCase(st.text);
    int depth = 0;
    for (DupLevel* l = g_dup.outer; l != nullptr; l = l->inner, ++depth) {
      const std::string var = UpperCase(l->loopVar);
      if (var.empty()) continue;
      ForEachLoopVarPlace(st.text, u, var, [&](size_t at) { st.places.push_back({at, var.size(), depth}); });
    }
    std::sort(st.places.begin(), st.places.end(),
              [](const LoopVarPlace& a, const LoopVarPlace& b) { return a.at < b.at; });
  }
  std::vector<std::string> values;
  std::vector<DupLevel*> levels;
  for (DupLevel* l = g_dup.outer; l != nullptr && l->index != -999; l = l->inner) {
    l->substituted = false;
    values.push_back(std::to_string(l->index));
    levels.push_back(l);
  }
  std::string out;
  out.reserve(st.text.size() + 8);
  size_t copied = 0;
  for (const LoopVarPlace& p : st.places) {
    if (p.depth >= static_cast<int>(levels.size())) continue;
    out.append(st.text, copied, p.at - copied);
    out += values[static_cast<size_t>(p.depth)];
    copied = p.at + p.len;
    levels[static_cast<size_t>(p.depth)]->substituted = true;
  }
  out.append(st.text, copied, std::string::npos);
  return out;
}

bool BoundsOf(DupLevel& l, int& low, int& high) {
  low = LimitValue(Substitute(l.lowText), l.loopVar);
  if (ErrorState == 0) high = LimitValue(Substitute(l.highText), l.loopVar);
  if (ErrorState != 0) {
    StatementStart = l.stmtStart;
    StatementEnd = l.stmtEnd;
    CompileLineNo = l.lineNo;
    return false;
  }
  return true;
}

// Every open level has its loop at the first value: the statement's first copy.
bool FirstCopy() {
  for (DupLevel* l = g_dup.outer; l != nullptr && l->index != -999; l = l->inner)
    if (l->index != l->low) return false;
  return true;
}

// The statement as written (loop variables not replaced), compiled once more
// into an equation set of its own so that no variable of the real set is made
// or registered; the formatted equations show it with its loops in place of
// the copies. Nullptr when it does not compile that way: a CALL (which links
// equation sets), complex mode (two records per statement), a subscript or
// bound that needs the loop variable's value. Nothing of the compile's
// state changes, so the copies solve as before.
std::unique_ptr<LoopEqnRec> LoopTemplate(const DupStmt& st) {
  BlockRec& home = CurrentBlock();
  const std::string u = UpperCase(Trim(st.text));
  if (home.doComplex || StartsWith(u, "CALL ") || StartsWith(u, "$")) return nullptr;
  auto info = std::make_unique<LoopEqnRec>();
  for (DupLevel* l = g_dup.outer; l != nullptr; l = l->inner) {
    if (l->index == -999) break;
    info->LoopIndexInfo.push_back({l->loopVar, l->lowText, l->highText, l->substituted});
  }
  info->Names = std::make_unique<BlockRec>();
  info->Names->Name = home.Name;
  info->Names->UCName = home.UCName;
  info->Names->isSubProgram = home.isSubProgram;

  const bool heldScratch = ScratchCompile, heldKeep = KeepWrittenSubscripts;
  ScratchCompile = KeepWrittenSubscripts = true;
  SetCurrentBlock(info->Names.get());
  info->LoopEqn = CompileApart(st.text, st.line);
  SetCurrentBlock(&home);
  ScratchCompile = heldScratch;
  KeepWrittenSubscripts = heldKeep;
  const bool failed = ErrorState != 0;
  ClearError();
  if (failed || info->LoopEqn == nullptr || info->LoopEqn->PolArray.empty()) return nullptr;
  // The names table keeps only what the layout reads: names and units.
  BlockRec& names = *info->Names;
  names.VarNameHash = {};
  names.NameIndex = {};
  for (VariableRec& v : names.Variable)
    if (const int k = VariableIndexByName(home, v.Name); k > 0) v.Units = home.Var(k).Units;
  return info;
}

// One statement of an unrolled block.
void CompileUnrolled(const DupStmt& st) {
  StatementStart = st.start;
  StatementEnd = st.end;
  CompileLineNo = st.line;
  for (DupLevel* l = g_dup.outer; l != nullptr; l = l->inner) l->substituted = false;
  std::string text = SubstituteInStatement(st);
  // The compile trims and rewrites the text it is given: the imaginary part
  // is compiled from the copy as substituted, as for a statement written out.
  const std::string copy = text;
  EquationRec* before = CurrentEquation;
  g_unrolling = &st;
  CompileEquationLine(text, st.start, st.end, st.line);
  g_unrolling = nullptr;
  EquationRec* e = CurrentEquation;
  if (ErrorState != 0 || e == nullptr || e == before) return;
  e->SelBeg = st.start;
  e->SelEnd = st.end;
  e->LineNo = st.line;
  e->DoCheckUnits = UnitCheckSetting(st.checkUnits, e->PEqn);
  e->IsLoopEqn = true;
  e->LoopEqnInfo.reset();
  e->LoopShownByFirst = false;
  if (FirstCopy()) st.shownAsWritten = (e->LoopEqnInfo = LoopTemplate(st)) != nullptr;
  else e->LoopShownByFirst = st.shownAsWritten;
  if (CurrentModuleNo == 0 && &CurrentBlock() == &MainBlock() && !e->Skip && e->OneUnknown &&
      (!CompileOnly || !e->CallsFunction) && !ActiveRun().KeepOneUnknownEquations && SolverServices() != nullptr &&
      !HasVarInfoUnknown(*e)) {
    SolverServices()->SolveWhileCompiling(*e);
    // The solver tries again later; a cancel or the time limit ends the run.
    if (ErrorState != kMsgCancelled && ErrorState != kMsgTimeExceeded) ErrorState = 0;
  }
  // In complex mode a copy is two equations, as a statement written out is:
  // its imaginary part follows the real one and belongs to the same statement.
  if (ErrorState != 0 || CurrentEquation != e) return;
  g_unrolling = &st;
  CompileImaginaryPart(copy);
  g_unrolling = nullptr;
  EquationRec* imag = CurrentEquation;
  if (ErrorState != 0 || imag == nullptr || imag == e) return;
  imag->SelBeg = st.start;
  imag->SelEnd = st.end;
  imag->LineNo = st.line;
  imag->DoCheckUnits = e->DoCheckUnits;
  imag->IsLoopEqn = true;
  imag->LoopShownByFirst = e->LoopShownByFirst;
}

void ExpandDuplicateBlock(DupLevel& l) {
  int low = 0, high = 0;
  if (!BoundsOf(l, low, high)) return;
  l.low = low;
  // A block without statements makes nothing, however many times.
  bool empty = true;
  for (const DupStmt& st : l.stmts)
    if (st.marker || !Trim(st.text).empty()) empty = false;
  if (empty) return;
  for (int i = low; i <= high && ErrorState == 0; ++i) {
    PollAbort();
    if (AbortFlag) {
      SetError(kMsgCancelled);
      return;
    }
    l.index = i;
    for (const DupStmt& st : l.stmts) {
      if (ErrorState != 0) break;
      if (st.marker) {
        // Past its block the inner loop is over: its variable is a name
        // again for the statements of this level after it and in its next
        // round.
        if (l.inner != nullptr) {
          ExpandDuplicateBlock(*l.inner);
          l.inner->index = -999;
        }
        continue;
      }
      if (Trim(st.text).empty()) continue;
      CompileUnrolled(st);
    }
  }
}

// Inside a function or procedure: a counting loop.
void CompileLoopLine(const std::string& text, const DupStmt& place, int dupInd) {
  StatementStart = place.start;
  StatementEnd = place.end;
  CompileLineNo = place.line;
  std::string t = text;
  bool handled = false;
  EquationRec* before = CurrentEquation;
  FuncProcRec* r = Routine(CurrentRoutineNo);
  const size_t made = r != nullptr ? r->Eqns.size() : 0;
  RewriteIfStatement(t, handled);
  if (!handled && ErrorState == 0) CompileEquationLine(t, place.start, place.end, place.line);
  EquationRec* e = CurrentEquation;
  if (ErrorState == 0 && e != nullptr && e != before) {
    e->SelBeg = place.start;
    e->SelEnd = place.end;
    e->DoCheckUnits = UnitCheckSetting(place.checkUnits, e->PEqn);
    e->IsLoopEqn = false;
    if (dupInd != 0) e->DuplicateInd = dupInd;
    // The loop's own IF line compiles into several equations (the test and
    // its jumps): all of them belong to the loop's control, none to its body.
    if (dupInd == -1 && r != nullptr)
      for (size_t k = made; k < r->Eqns.size(); ++k)
        if (r->Eqns[k]) r->Eqns[k]->DuplicateInd = -1;
  }
}

// The loop's own lines (its labels, test and jump back) take labels above
// the text's range, numbered with the routine's IF blocks so that no two
// meet: a GOTO written in the text cannot reach the middle of a loop.
class LoopControlScope {
 public:
  LoopControlScope()
      : label_(RoutineState().LabelFlag), jump_(RoutineState().OwnJump) {
    RoutineState().LabelFlag = true;
    RoutineState().OwnJump = true;
  }
  ~LoopControlScope() {
    RoutineState().LabelFlag = label_;
    RoutineState().OwnJump = jump_;
  }
  LoopControlScope(const LoopControlScope&) = delete;
  LoopControlScope& operator=(const LoopControlScope&) = delete;

 private:
  bool label_, jump_;
};

void CompileLoopControlLine(const std::string& text, const DupStmt& place, int dupInd) {
  LoopControlScope scope;
  CompileLoopLine(text, place, dupInd);
}

void ExpandDuplicate(DupLevel& l) {
  FuncProcRec* r = Routine(CurrentRoutineNo);
  if (r == nullptr) return;
  // The lines that read the loop's limits stand for the DUPLICATE line: an
  // error in a limit names it.
  DupStmt head;
  head.start = l.stmtStart;
  head.end = l.stmtEnd;
  head.line = l.lineNo;
  DupStmt first = head;
  for (const DupStmt& st : l.stmts)
    if (!st.marker) {
      first = st;
      break;
    }
  CompileLoopLine(l.loopVar + ":=" + l.lowText + "-1", head, 1);
  if (ErrorState != 0) return;
  const int n = NewLabelPair();
  if (n == 0) return;
  const int l1 = kMaxTextLabel + 1 + 2 * n;
  const int l2 = l1 + 1;
  CompileLoopControlLine(std::to_string(l1) + ":", first, -1);
  if (ErrorState == 0)
    CompileLoopControlLine(
        "if (round(" + l.loopVar + ")>=round(" + l.highText + ")) then goto " + std::to_string(l2), head, -1);
  if (ErrorState == 0) CompileLoopLine(l.loopVar + ":=" + l.loopVar + "+1", first, -1);
  for (const DupStmt& st : l.stmts) {
    if (ErrorState != 0) return;
    if (st.marker) {
      if (l.inner != nullptr) ExpandDuplicate(*l.inner);
      continue;
    }
    if (Trim(st.text).empty()) continue;
    CompileLoopLine(st.text, st, 0);
  }
  if (ErrorState != 0) return;
  DupStmt last = l.stmts.empty() ? first : l.stmts.back();
  last.start = last.end;
  CompileLoopControlLine("goto " + std::to_string(l1), last, -1);
  if (ErrorState == 0) CompileLoopControlLine(std::to_string(l2) + ":", last, 2);
}

}  // namespace

namespace {
struct ReplacedIndex {
  const BlockRec* block = nullptr;
  std::string name, what;
  int start = 0, end = 0, line = 0;
};
std::vector<ReplacedIndex> g_replacedIndexes;
}  // namespace

void NoteReplacedIndex(const std::string& name, const std::string& what) {
  if (CurrentRoutineNo > 0 || ScratchCompile || name.empty()) return;
  const BlockRec* b = &CurrentBlock();
  for (const ReplacedIndex& r : g_replacedIndexes)
    if (r.block == b && UpperCase(r.name) == UpperCase(name)) return;
  g_replacedIndexes.push_back({b, name, what, StatementStart, StatementEnd, CompileLineNo});
}

void ForgetReplacedIndexes() { g_replacedIndexes.clear(); }

bool RefuseIndexNamedAsVariable() {
  std::vector<ReplacedIndex> noted;
  noted.swap(g_replacedIndexes);
  const BlockList& list = Blocks();
  for (const ReplacedIndex& r : noted) {
    const bool present = std::any_of(list.blocks.begin(), list.blocks.end(),
                                     [&](const std::unique_ptr<BlockRec>& b) { return b.get() == r.block; });
    if (!present) continue;
    const int v = VariableIndexByName(*r.block, UpperCase(r.name));
    if (v <= 0) continue;
    SetPlaceholder(1, r.block->Var(v).Name);
    SetPlaceholder(2, r.name);
    SetPlaceholder(3, r.what);
    MessageHelpContext = 102;
    StatementStart = r.start;
    StatementEnd = r.end;
    CompileLineNo = r.line;
    SetError(kMsgIndexInUse);
    return true;
  }
  return false;
}

bool DuplicateOpen() { return g_dup.current != nullptr; }

void DisposeDuplicates() { g_dup = DupState{}; }

std::string OpenDuplicateLoopVariable(const std::string& name) {
  const std::string u = UpperCase(name);
  for (DupLevel* l = g_dup.outer; l != nullptr; l = l->inner)
    if (UpperCase(l->loopVar) == u) return l->loopVar;
  // An unrolled statement has its loop variables replaced by their values
  // already: a number standing where a name was written as "var=" after an
  // argument separator is that loop variable.
  if (g_unrolling == nullptr || u.empty() || u.find_first_not_of("-0123456789") != std::string::npos)
    return "";
  std::string written;
  for (char c : UpperCase(g_unrolling->text))
    if (c != ' ') written += c;
  for (DupLevel* l = g_dup.outer; l != nullptr; l = l->inner) {
    if (l->index == -999 || std::to_string(l->index) != u) continue;
    const std::string pattern = std::string(1, ListSeparator) + UpperCase(l->loopVar) + "=";
    if (written.find(pattern) != std::string::npos) return l->loopVar;
  }
  return "";
}

bool CompileDuplicateStatement(std::string& text) {
  const std::string t = Trim(text);
  const std::string u = UpperCase(t);
  if (StartsWith(u, "DUPLICATE") && (u.size() == 9 || u[9] == ' ')) {
    FixVariableCase(t.substr(0, 9), "DUPLICATE", StatementStart, NameKind::Keyword);
    std::string rest;
    for (char c : t.substr(9))
      if (c != ' ') rest += c;
    const std::string sep(1, ListSeparator);
    size_t eq = rest.find('=');
    if (eq == std::string::npos) {
      SetPlaceholder(1, sep);
      SetError(kMsgDuplicateForm);
      return true;
    }
    const std::string var = rest.substr(0, eq);
    if (var.empty()) {  // "DUPLICATE =1,2": no loop variable to replace
      SetPlaceholder(1, sep);
      SetError(kMsgDuplicateForm);
      return true;
    }
    CheckVariableName(var);
    if (ErrorState != 0) return true;
    NoteReplacedIndex(var, "Duplicate statement");
    for (DupLevel* l = g_dup.outer; l != nullptr; l = l->inner)
      if (UpperCase(l->loopVar) == UpperCase(var)) {
        SetPlaceholder(1, var);
        SetPlaceholder(2, var);
        SetPlaceholder(3, "Duplicate statement");
        SetError(kMsgIndexInUse);
        return true;
      }
    const std::string bounds = rest.substr(eq + 1);
    size_t s = bounds.find(ListSeparator);
    if (s == std::string::npos) {
      SetPlaceholder(1, sep);
      SetError(kMsgDuplicateForm);
      return true;
    }
    if (g_dup.current != nullptr && g_dup.innerClosed) {
      MessageHelpContext = 102;
      SetError(kMsgNestedDuplicates);
      return true;
    }
    auto level = std::make_unique<DupLevel>();
    DupLevel* l = level.get();
    l->loopVar = var;
    l->lowText = bounds.substr(0, s);
    l->highText = bounds.substr(s + 1);
    l->stmtStart = StatementStart;
    l->stmtEnd = StatementEnd;
    l->lineNo = CompileLineNo;
    if (g_dup.current != nullptr) {
      l->parent = g_dup.current;
      g_dup.current->inner = l;
      DupStmt marker;
      marker.text = "DUPLICATE";
      marker.marker = true;
      g_dup.current->stmts.push_back(marker);
    } else {
      g_dup.outer = l;
      g_dup.innerClosed = false;
    }
    g_dup.levels.push_back(std::move(level));
    g_dup.current = l;
    return true;
  }
  if (g_dup.current == nullptr) return false;
  if (IsEnd(u)) {
    FixVariableCase(t.substr(0, 3), "END", StatementStart, NameKind::Keyword);
    g_dup.innerClosed = true;
    DupLevel* closed = g_dup.current;
    g_dup.current = closed->parent;
    if (g_dup.current == nullptr) {
      // The outermost level: expand the whole block, then free it.
      const int holdStart = StatementStart, holdEnd = StatementEnd, holdLine = CompileLineNo;
      if (CurrentRoutineNo > 0)
        ExpandDuplicate(*g_dup.outer);
      else
        ExpandDuplicateBlock(*g_dup.outer);
      if (ErrorState == 0) {
        StatementStart = holdStart;
        StatementEnd = holdEnd;
        CompileLineNo = holdLine;
      }
      DisposeDuplicates();
    }
    return true;
  }
  DupStmt st;
  st.text = t;
  st.start = StatementStart;
  st.end = StatementEnd;
  st.line = CompileLineNo;
  st.checkUnits = FormatInfo().AutoCheckUnits;
  g_dup.current->stmts.push_back(st);
  return true;
}

}  // namespace zor
