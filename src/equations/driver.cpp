#include "equations/driver.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <set>
#include <vector>

#include "core/charsets.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/work_clock.h"
#include "core/model.h"
#include "core/model_events.h"
#include "core/paths.h"
#include "core/run_context.h"
#include "core/solution_values.h"
#include "core/textutil.h"
#include "core/values.h"
#include "core/warning_list.h"
#include "equations/call_cycles.h"
#include "equations/compile_only_scope.h"
#include "equations/compile_state.h"
#include "equations/compiler.h"
#include "equations/directives.h"
#include "equations/duplicate.h"
#include "equations/funccalls.h"
#include "equations/names.h"
#include "equations/integral_compile.h"
#include "equations/library_context.h"
#include "equations/modules.h"
#include "equations/propcalls.h"
#include "equations/dispatch.h"
#include "equations/reader.h"
#include "equations/report.h"
#include "equations/reuse.h"
#include "equations/routines.h"
#include "equations/services.h"
#include "equations/solution_state.h"
#include "equations/solver_service.h"
#include "equations/special_names.h"
#include "equations/summary.h"
#include "equations/varinfo_directive.h"
#include "equations/vartable.h"
#include "tables/lookup_files.h"
#include "tables/table_model.h"

namespace zor {

using namespace stmttext;

int ArraysTableColumns = 0, ArraysTableRows = 0;

namespace {

// The work clock: a message box that waits for the user stops it.
uint64_t TickCount() { return WorkTickCount(); }

// 1-based index into CompileText of the first character of each line.
std::vector<int> g_lineFirst;
// Depth of driver runs (a library include runs the driver inside a run).
int g_driverDepth = 0;
constexpr int kMaxLibraryNesting = 16;

void IndexLines() {
  g_lineFirst.clear();
  g_lineFirst.push_back(1);
  for (size_t i = 0; i + 1 < CompileText.size(); ++i)
    if (CompileText[i] == '\r') g_lineFirst.push_back(static_cast<int>(i) + 2);
}

// 0-based editor line of a 1-based text position.
int EditorLine(int pos) {
  auto it = std::upper_bound(g_lineFirst.begin(), g_lineFirst.end(), pos);
  return std::max(0, static_cast<int>(it - g_lineFirst.begin()) - 1);
}

// LineStarts entry of a line, and every earlier entry back to line 1 that is
// still 0. The array grows as needed.
void SetLineStart(int line, int pos) {
  if (line < 0) return;
  if (static_cast<size_t>(line) >= LineStarts.size()) LineStarts.resize(static_cast<size_t>(line) + 1, 0);
  LineStarts[static_cast<size_t>(line)] = pos;
  for (int k = line - 1; k >= 1 && LineStarts[static_cast<size_t>(k)] == 0; --k)
    LineStarts[static_cast<size_t>(k)] = pos;
}

bool RoutineOrModuleOpen() {
  StatementHandlers& h = Handlers();
  return (h.RoutineOpen && h.RoutineOpen()) || (h.ModuleOpen && h.ModuleOpen());
}

// Step A: every equation set back to its state before a compilation.
void ResetForRun(bool nested) {
  // A text compiled inside another (a library, an included file) is part of
  // the outer compile's time.
  if (!nested) CompileStartTick = TickCount();
  // Equations solved while compiling (and the functions they call) count
  // towards the Time stop criterion from here on.
  if (!nested && CompilePass == 1 && !InDoLastRun && SolverServices() != nullptr)
    SolverServices()->StartCalculationClock(0.0);
  BlockList& list = Blocks();
  if (CompilePass == 1)
    for (auto& b : list.blocks)
      if (b) PruneVarInfoEquations(*b);
  SetCurrentBlock(nullptr);
  MainBlock().NEqnIntegralVars = 0;
  MainBlock().LastEqnHndl = nullptr;
  if (!ActiveRun().LoadingLibrary) {
    ReadingInclude = false;
    IncludeList.clear();
  }
  // A compile of the text starts from the text and the libraries it names:
  // what the last compile's $INCLUDE statements brought goes, and each
  // $INCLUDE compiles its library afresh. The second pass reads every
  // library again but keeps what the first made, so that a routine may call
  // one that a later statement or library defines.
  // A library loaded on its own (Load Library, the start-up scan) likewise
  // reads what it includes again in its second pass.
  if (!nested && !InDoLastRun) {
    ForgetLibrariesIncluded(CompilePass == 1 && !ActiveRun().LoadingLibrary);
    if (!ActiveRun().LoadingLibrary) {
      if (CompilePass == 1) ForgetIncludedLibraryRoutines();
      ForgetIncludedLibraryBlocks(CompilePass == 1);
    }
  }
  if (!nested) DisposeCommentInfo();
  LineStarts.assign(std::max<size_t>(g_lineFirst.size() + 1, 1), 0);
  if (!ActiveRun().LoadingLibrary && !Routes().DiagramMacroRunning) {
    CompilingWindow().Show();
    CompilingWindow().Update(0);
  } else {
    CompilingWindow().Hide();
  }
  AbortFlag = false;
  Reader.CommentDepth = 0;
  Reader.CommentKind = 0;
  Reader.FirstOpenComment = 0;
  if (!nested) ForgetRoutineCalls();
  if (!nested) ForgetReplacedIndexes();
  if (!nested) CheckLookupFilesAgain();
  if (!nested) {
    if (SolverServices() != nullptr) SolverServices()->ForgetSolvedWhileCompiling();
    // The equations of the last compilation are offered for reuse.
    ClearEquationPool();
    PruneOldEquations(MainBlock().Equations);
    AddToEquationPool(MainBlock().Tag, std::move(MainBlock().Equations));
    MainBlock().Equations.clear();
    // Room for about an equation and a variable a line: a long text then
    // fills the tables and the name index without moving every record
    // again at each doubling.
    const size_t lines = std::min<size_t>(g_lineFirst.size(), static_cast<size_t>(kMaxVariables));
    MainBlock().Equations.reserve(lines);
    MainBlock().Variable.reserve(lines);
    MainBlock().NameIndex.byName.reserve(lines);
  }
  CurrentRoutineNo = 0;
  CurrentModuleNo = 0;
  Reader.EmitDiagramInputs = false;
  DisposeSumTermList();
  MainBlock().FirstBlock = 0;
  for (auto& bp : list.blocks) {
    if (!bp) continue;
    BlockRec& b = *bp;
    b.CallNo = 0;
    b.CallStatementList.clear();
    b.Occurence = 0;
    b.NCalls = 0;
    b.AccumulatedTime = 0;
    b.AutoUpdateGuesses = false;
    // A block of a library the text included is the text's (its second
    // pass reads the library again); one the user loaded stays as it is.
    const bool textsLibrary = b.isExternal && MadeByIncludedLibrary(b);
    if (ActiveRun().LoadingLibrary || InDoLastRun || (b.isExternal && !textsLibrary)) continue;
    if (CompilePass == 1) {
      b.inEqnWindow = false;
      b.inUse = false;
    }
    b.VarRefNo.clear();
    b.AlphaVar.clear();
    if (&b != &MainBlock()) {
      PruneOldEquations(b.Equations);
      AddToEquationPool(b.Tag, std::move(b.Equations));
      b.Equations.clear();
    }
    const bool isMain = &b == &MainBlock();
    for (VariableRec& v : b.Variable) {
      if (v.InUse != -4) v.InUse = 0;
      if (v.AutoSetUnits) {
        v.Units.clear();
        v.AutoSetUnits = false;
      }
      if (isMain && !ActiveRun().CheckUnitsCompiling) {
        if (v.Value != kCleared) v.HoldValue = std::isfinite(v.Value) ? v.Value : v.Guess;
        if (v.InUse != -4) v.Value = kCleared;
      }
    }
  }
  if (!nested) ForgetFailedCompiles();
  EquationsSolvedWhileCompiling = 0;
  SetCurrentBlock(nullptr);
  MainBlock().inUse = true;
  MainBlock().inEqnWindow = true;
  // The $DOLAST run is a compilation of its own but collects no Diagram
  // inputs: its directive lists are emptied before it, so that the main run's
  // $EXPORT entries are not worked again after it.
  if (!nested && InDoLastRun) BeginDirectivePass();
  if (!nested) ResetRoutinesForCompile(InDoLastRun);
  CurrentEquation = nullptr;
}

// The statement loop over the text (step D).
void ReadTheText() {
  ReaderState& r = Reader;
  const BlockRec* lastBlock = &CurrentBlock();
  while ((r.ReadPos < CompileTextLength || !r.PendingText.empty()) && ErrorState == 0 && !r.StopReading) {
    if (AbortFlag) break;
    if (&CurrentBlock() != lastBlock) {
      lastBlock = &CurrentBlock();
      r.VarInfoBlock = lastBlock;
      r.VarInfoIndex = 0;
    }
    std::string stmt;
    if (!r.PendingText.empty()) {
      // The rest of a line after a separator; taken once.
      stmt.swap(r.PendingText);
      StatementStart = r.PendingStart;
      StatementEnd = r.PendingEnd;
      r.StatementFromPending = true;
    } else {
      r.StatementFromPending = false;
      bool fromDiagram = false;
      stmt = NextStatement(fromDiagram);
      FromDiagramInput = fromDiagram;
      if (ErrorState != 0) {
        int err = ErrorState;
        ReportEquationError(err, StatementStart, StatementEnd + 1, CompileLineNo);
        ErrorState = err;
        break;
      }
      if (stmt.empty() && !fromDiagram) {
        if (!FromVarInfoEquation) r.ReadPos += 1;
        continue;
      }
      if (!fromDiagram && !FromVarInfoEquation) {
        StatementStart = r.ReadPos;
        CompileLineNo = EditorLine(r.ReadPos);
        r.ReadPos += static_cast<int>(stmt.size()) + 1;
        SetLineStart(CompileLineNo, r.ReadPos);
        // Lines that end in "&" go on in the next line.
        ContinuationCount = 0;
        while (!stmt.empty() && stmt.back() == '&') {
          ++ContinuationCount;
          stmt.pop_back();
          ++CompileLineNo;
          if (r.ReadPos >= CompileTextLength) break;  // the text ends here
          bool fd = false;
          std::string next = NextStatement(fd);
          if (!fd && !FromVarInfoEquation) {
            r.ReadPos += static_cast<int>(next.size()) + 1;
            SetLineStart(CompileLineNo, r.ReadPos);
          }
          stmt += next;
        }
        StatementEnd = StatementStart + static_cast<int>(stmt.size());
      }
    }
    if (r.CommentDepth == 0 && StartsWith(UpperCase(TrimLeft(stmt)), "$INCLUDE")) {
      CarryOutInclude(stmt);
      continue;
    }
    ProcessEquationStatement(stmt);
  }
}

bool VarInfoLeft() {
  const BlockRec& b = CurrentBlock();
  size_t done = Reader.VarInfoBlock == &b ? Reader.VarInfoIndex : 0;
  return b.VarInfoEqnList.size() > done;
}

// Step E: what is left of a line, the Diagram inputs and the variable
// information equations of the block.
void FlushStatements() {
  ReaderState& r = Reader;
  while ((!DiagramInputStatements.empty() || !r.PendingText.empty() || VarInfoLeft()) && ErrorState == 0 &&
         !AbortFlag) {
    std::string stmt;
    if (r.PendingText.empty()) {
      if (!RoutineOrModuleOpen()) r.EmitDiagramInputs = true;
      r.StatementFromPending = false;
      bool fromDiagram = false;
      stmt = NextStatement(fromDiagram);
      FromDiagramInput = fromDiagram;
      if (stmt.empty() && !fromDiagram && !FromVarInfoEquation) break;  // nothing can be taken now
    } else {
      stmt.swap(r.PendingText);
      StatementStart = r.PendingStart;
      StatementEnd = r.PendingEnd;
      r.StatementFromPending = true;
    }
    ProcessEquationStatement(stmt);
  }
  FromDiagramInput = false;
  FromVarInfoEquation = false;
}

// An error found at the end of the text names a statement: when its place
// holds nothing but blanks and line ends (the text ends with a line of
// blanks), the last line that holds text stands in its place.
void PlaceOnWrittenText() {
  const int size = static_cast<int>(CompileText.size());
  auto blank = [&](int pos) {  // 1-based
    const char c = CompileText[static_cast<size_t>(pos) - 1];
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
  };
  const int from = std::max(StatementStart, 1);
  for (int p = from; p <= std::min(StatementEnd, size); ++p)
    if (!blank(p)) return;
  int last = std::min(from, size);
  while (last >= 1 && blank(last)) --last;
  if (last < 1) return;
  const int line = EditorLine(last);
  StatementStart = g_lineFirst[static_cast<size_t>(line)];
  StatementEnd = last;
  CompileLineNo = line + 1;
}

void ReportAtEnd(int id, int help) {
  PlaceOnWrittenText();
  ErrorState = id;
  MessageHelpContext = help;
  ReportCompileError();
}

// Sets the message for a FUNCTION, PROCEDURE, MODULE or SUBPROGRAM whose END
// the text being compiled does not reach (naming the library when the text
// is one) and selects its header.
void SetOpenRoutineError(const OpenRoutineHeader& open) {
  const int line = EditorLine(open.start) + 1;
  StatementStart = open.start;
  StatementEnd = open.start + static_cast<int>(Trim(open.header).size()) - 1;
  CompileLineNo = line;
  SetPlaceholder(1, open.title);
  SetPlaceholder(2, std::to_string(line));
  if (const LibraryInCompile* lib = CurrentLibrary()) {
    SetPlaceholder(3, FileNamePart(lib->Path));
    ErrorState = kMsgRoutineWithoutEndInInclude;
  } else {
    ErrorState = kMsgRoutineWithoutEnd;
  }
}

// Whether the statements after the one being compiled close the routine
// that is open (an END that closes no DUPLICATE) before another routine's
// header or the end of the text. Comments and quoted text are passed over.
bool OpenRoutineEndsBelow() {
  const std::string& t = CompileText;
  size_t i = Reader.ReadPos >= 1 ? static_cast<size_t>(Reader.ReadPos - 1) : 0;
  int duplicates = 0;
  std::string stmt;
  // 1: the routine's END; -1: another routine begins; 0: read on.
  auto judge = [&]() {
    const std::string u = UpperCase(Trim(stmt));
    stmt.clear();
    auto keyword = [&u](std::string_view w) {
      return u.size() >= w.size() && u.compare(0, w.size(), w) == 0 &&
             (u.size() == w.size() || u[w.size()] == ' ' || u[w.size()] == '\t');
    };
    if (keyword("DUPLICATE")) ++duplicates;
    if (keyword("END")) {
      if (duplicates == 0) return 1;
      --duplicates;
    }
    if (keyword("FUNCTION") || keyword("PROCEDURE") || keyword("MODULE") || keyword("SUBPROGRAM")) return -1;
    return 0;
  };
  int braces = 0, depth = 0;
  bool remark = false, quoted = false;
  for (; i < t.size(); ++i) {
    const char c = t[i];
    if (braces > 0) {
      if (c == '{') ++braces;
      else if (c == '}') --braces;
      continue;
    }
    if (remark) {
      remark = c != '"';
      continue;
    }
    if (quoted) {
      quoted = c != '\'';
      stmt += c;
      continue;
    }
    if (c == '{') {
      ++braces;
    } else if (c == '"') {
      remark = true;
    } else if (c == '/' && i + 1 < t.size() && t[i + 1] == '/') {
      while (i + 1 < t.size() && t[i + 1] != '\r' && t[i + 1] != '\n') ++i;
    } else if (c == '\r' || c == '\n' || (c == StatementSeparator && depth == 0)) {
      if (const int v = judge()) return v > 0;
      depth = 0;
    } else {
      if (c == '\'') quoted = true;
      if (c == '(') ++depth;
      if (c == ')') --depth;
      stmt += c;
    }
  }
  return judge() > 0;
}

}  // namespace

void RefuseCallOfOpenRoutine() {
  const std::optional<OpenRoutineHeader> open = OpenRoutineNow();
  if (!open || OpenRoutineEndsBelow()) {
    SetError(kMsgRecursion);
    return;
  }
  // No END follows: the call stands in what would be taken as the routine's
  // body, and the missing END is the fault to tell.
  if (ErrorState > 0) return;
  SetOpenRoutineError(*open);
}

namespace {

// Reports a FUNCTION, PROCEDURE, MODULE or SUBPROGRAM whose END the text did
// not reach, with its header selected; false when none is open. A library
// that ends inside one is not loaded: its error is counted against it, and
// the routine is closed, so that the text that included it is not read as
// the routine's body.
bool RefuseOpenRoutine() {
  const std::optional<OpenRoutineHeader> open = OpenRoutineNow();
  if (!open) return false;
  SetOpenRoutineError(*open);
  const int id = ErrorState;
  const bool library = CurrentLibrary() != nullptr;
  ReportAtEnd(id, 0);
  if (library) {
    CountLibraryError();
    CurrentRoutineNo = 0;
    CurrentModuleNo = 0;
    SetCurrentBlock(nullptr);
    AbortFlag = true;
  }
  return true;
}

// The Solve command (again and again while the Diagram animates); the report
// of the last run. Without a solver nothing is solved.
SolveReport SolveOnce() {
  SolverService* solver = SolverServices();
  if (solver == nullptr) return {};
  SolveReport report;
  if (AnimationLoop) {
    LoopCounter = 0;
    do {
      ++LoopCounter;
      report = solver->Solve();
    } while (ErrorState == 0 && !AbortFlag && AnimationLoop);
    AnimationLoop = false;
  } else {
    report = solver->Solve();
  }
  return report;
}

// Step F: the end of the text. Answers the report of the solution it made,
// none when it made none.
std::optional<SolveReport> EndOfText(bool showSummary, bool solve, bool nested, int reportsBefore) {
  std::optional<SolveReport> solved;
  CompileEndTick = TickCount();
  bool stop = false;
  // The compile's statistics are shown once the unit check has run: the
  // time they give covers the whole compile.
  bool showStatistics = false;
  // A first pass that asks for a second leaves the checks of what is still
  // open to the second pass (else they would be reported twice).
  const bool passTwoFollows = CompilePass == 1 && SecondPassNeeded;
  // An error reported already (the report clears the error state) stopped
  // the text before its end: what it left open is no error of its own.
  const bool noErrorYet = ErrorState == 0 && CompileErrorsReported == reportsBefore;
  if (!OpenIfDirectives.empty() && noErrorYet && !passTwoFollows) {
    SetPlaceholder(1, OpenIfDirectives.back().first);
    ReportAtEnd(kMsgMissingEndifDirective, 432);
    stop = true;
  } else if (InDoLastBlock && noErrorYet && !passTwoFollows) {
    ReportAtEnd(kMsgMissingEndDoLast, 464);
    stop = true;
  }
  if (!stop) {
    SetLineStart(static_cast<int>(g_lineFirst.size()), StatementEnd + 1);
    CompilingWindow().Hide();
    // An error found at the end is reported (which clears the error state)
    // and nothing is solved.
    bool refusedAtEnd = false;
    if (ErrorState == 0 && !AbortFlag && !passTwoFollows && DuplicateOpen()) {
      StatementStart = Reader.LastGoodStart;
      ReportAtEnd(kMsgUnterminatedDuplicate, 102);
      refusedAtEnd = true;
    }
    // A routine still open at the end would take every equation after its
    // header as its own: refused, naming the routine and its header line.
    if (ErrorState == 0 && !AbortFlag && !passTwoFollows && noErrorYet && RefuseOpenRoutine())
      refusedAtEnd = true;
    // Routines that call each other round a cycle: refused as a routine
    // that calls itself is, at a call on the cycle.
    if (ErrorState == 0 && !AbortFlag && !passTwoFollows && !nested && FindRoutineCallCycle()) {
      ReportAtEnd(kMsgRecursion, 0);
      refusedAtEnd = true;
    }
    // A DUPLICATE or SUM index that is also a variable of its equations.
    if (ErrorState == 0 && !AbortFlag && !passTwoFollows && !nested && !refusedAtEnd && noErrorYet &&
        RefuseIndexNamedAsVariable()) {
      ReportAtEnd(ErrorState, MessageHelpContext);
      refusedAtEnd = true;
    }
    if (ErrorState == 0 && !nested) DisposeOldEquations();
    if (!nested) EndRoutinesOfCompile();
    if (!CompileOnly)
      for (auto& e : CurrentBlock().Equations)
        if (e && !e->Skip) e->Res = kNotSet;
    if (!nested) DisposeDuplicates();
    if (ErrorState == 0 && !AbortFlag && !refusedAtEnd && !(CompilePass == 1 && SecondPassNeeded)) {
      if (Reader.CommentDepth > 0) {
        StatementStart = Reader.FirstOpenComment;
        StatementEnd = CompileTextLength - 1;
        ReportAtEnd(kMsgUnmatchedComment, 0);
      } else {
        BlockRec& b = CurrentBlock();
        if (!b.AlphaVar.empty()) {
          // The windows list the variables in alphabetical order of name
          // (elements of one array by their subscripts).
          SortVariablesByName(b, 0, static_cast<int>(b.AlphaVar.size()) - 1);
          bool failed = false;
          // The guesses, limits and units that $VarInfo writes come first:
          // the Integral table's headings show the units the solve has.
          if (!CompileOnly) {
            ForgetSolution();
            ReadVariableInfoComment(1);
            failed = ErrorState > 0;
          }
          if (solve && !failed) {
            SetUpIntegralTable();
            if (ErrorState > 0) {
              StatementStart = StatementEnd = 0;
              ReportCompileError();
              ForgetSolution();
              failed = true;
            }
          }
          if (!failed && !CompileOnly) {
            if (!ActiveRun().LoadingLibrary && (CompilePass > 1 || !SecondPassNeeded)) {
              // The variables of the equations are known: the Diagram names
              // its items whose variables they no longer have.
              if (!nested) Diagram().Compiled();
              solved = SolveOnce();
            }
          }
          if (!failed && CompileOnly && showSummary) {
            if (Routes().DiagramMacroRunning) {
              CountIntegralVariables(b);
              StoredMessageText = CompileStatisticsText(b, 0);
              ErrorState = kMsgStoredText;
            } else if (!ActiveRun().PurgeVariablesRunning) {
              showStatistics = true;
            }
          }
        } else if (!CompileOnly) {
          // Not one variable: the (empty) solution stands, unless a solve
          // finds equations all the same (3 = 4 alone): nothing could be
          // solved, which is the error of the first such equation.
          bool refused = false;
          if (solve && !nested && !ActiveRun().LoadingLibrary) {
            for (const auto& e : b.Equations) {
              if (!e || e->Skip) continue;
              StatementStart = e->SelBeg;
              StatementEnd = e->SelEnd;
              CompileLineNo = e->LineNo;
              SetError(kMsgNoVariable);
              ReportCompileError();
              refused = true;
              break;
            }
          }
          if (refused) {
            ForgetSolution();
          } else {
            SolveReport empty;
            empty.available = true;
            RecordSolveReport(empty);
            solved = empty;
          }
        }
      }
    }
  }
  CompilingWindow().Hide();
  // An error reported during the run leaves the equations uncompiled even
  // when the report cleared the error state.
  if (ErrorState > 0 || CompileErrorsReported != reportsBefore) {
    ForgetSolution();
    EquationsCompiled = false;
  } else {
    EquationsCompiled = true;
    RecordEquationsCompiled();
    if (!nested) UnitChecks().CheckAfterCompile();
    if (showStatistics) {
      CompileEndTick = TickCount();
      BlockRec& b = CurrentBlock();
      CountIntegralVariables(b);
      Alert(CompileStatisticsText(b, 0), kAlertInformation, false);
    }
  }
  return solved;
}

// One pass over a text (the editor's when text is nullptr); the report of the
// solution it made, none when it made none.
std::optional<SolveReport> RunDriver(bool showSummary, bool solve, const std::string* text) {
  const bool nested = g_driverDepth > 0;
  ++g_driverDepth;
  ++CompileRunSerial;
  struct DepthGuard {
    ~DepthGuard() { --g_driverDepth; }
  } guard;
  const int reportsBefore = CompileErrorsReported;
  // The places of this compile are those of the text it takes now.
  if (!nested) ForgetCompiledTextEdits();
  if (text != nullptr) {
    // One line break a line, whichever the file used (CR LF, LF or CR), so
    // that line numbers count the file's lines.
    CompileText.clear();
    CompileText.reserve(text->size());
    for (size_t i = 0; i < text->size(); ++i) {
      const char c = (*text)[i];
      if (c == '\n' && i > 0 && (*text)[i - 1] == '\r') continue;
      CompileText += (c == '\n' || c == '\v') ? '\r' : c;
    }
    CompileTextLength = static_cast<int>(CompileText.size()) + 1;
    CompileText += '\r';
  } else {
    TakeCompileTextFromEditor();
  }
  IndexLines();
  ResetForRun(nested);
  if (!nested) CollectVarInfoNames(CompileText);

  // B. Positions.
  const int heldError = ErrorState;
  ErrorState = 0;
  StatementStart = StatementEnd = 0;
  CompileLineNo = 0;
  Reader.ReadPos = 1;
  Reader.PendingText.clear();
  Reader.StopReading = false;
  Reader.StatementFromPending = false;
  Reader.VarInfoBlock = &CurrentBlock();
  Reader.VarInfoIndex = 0;
  Reader.LastGoodStart = 0;

  // C./D. The statements.
  if (InDoLastRun && text == nullptr) {
    if (heldError > 0) {
      ErrorState = heldError;
      CompilingWindow().Hide();
      return std::nullopt;
    }
    SetCurrentBlock(nullptr);
    std::vector<DoLastStatement> statements = DoLastStatements;
    for (const DoLastStatement& s : statements) {
      if (ErrorState != 0 || AbortFlag) break;
      // Read as it stands in the text: its place and line go with it.
      StatementStart = s.start;
      StatementEnd = s.end;
      CompileLineNo = s.line;
      Reader.StatementFromPending = true;
      ProcessEquationStatement(s.text);
      // The rest of a line of the section belongs to the same entry.
      while (!Reader.PendingText.empty() && ErrorState == 0 && !AbortFlag) {
        std::string rest;
        rest.swap(Reader.PendingText);
        StatementStart = Reader.PendingStart;
        StatementEnd = Reader.PendingEnd;
        Reader.StatementFromPending = true;
        ProcessEquationStatement(rest);
      }
    }
  } else {
    if (!ActiveRun().LoadingLibrary) {
      Diagram().CollectInputs();
      if (ErrorState != 0) {
        if (!(CompileOnly && !showSummary))
          Alert(StoredMessageText, kAlertInformation, true);
        else
          ErrorState = 0;
        ForgetSolution();
        AbortFlag = true;
      }
    }
    ReadTheText();
  }
  FlushStatements();
  return EndOfText(showSummary, solve, nested, reportsBefore);
}

}  // namespace

void TakeCompileTextFromEditor() {
  std::string text = Editor().Text();
  std::string out;
  out.reserve(text.size() + 1);
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;  // CR LF is one line break
    out += (c == '\n' || c == '\v') ? '\r' : c;
  }
  CompileTextLength = static_cast<int>(out.size()) + 1;
  out += '\r';
  CompileText = std::move(out);
  IndexLines();
}

std::optional<SolveReport> CompileEquationText(bool showSummary, bool solve) {
  return RunDriver(showSummary, solve, nullptr);
}

namespace {
// A table's runs add their warnings to the list of the command that started
// them; every other compilation starts a new list.
bool CompileStartsWarningList() {
  const RunContext& r = ActiveRun();
  return !r.TableRunsBusy && r.TableRunNumber == 0 && r.RunName.empty() && !r.LoadingLibrary;
}
}  // namespace

SolveReport CompileEquations(bool showSummary, bool solve) {
  // Whatever asked for the compile (opening a document, the Diagram's
  // update, a dialog that needs the variables), the $INCLUDE, $IMPORT and
  // lookup files the equations name without a folder are beside the
  // document. A calculation command that compiles has set it already.
  const DocumentFolderScope beside;
  // The variables (and with a solve the values) change, tables may fill: one
  // notice of each when the compile ends.
  ModelEvents::ChangeScope solutionChanged(SolutionEvents());
  ModelEvents::Batch tableNotices(TableEvents());
  const bool ownsWarnings = CompileStartsWarningList();
  if (ownsWarnings) WarningsModel().SetupForWarnings();
  ArrayCountFunctionUsed = false;
  // Whether the runs of a table must compile again for each run is a finding
  // of this compile, not of one before it.
  DependsOnTableRun = false;
  RecompileEachRun = false;
  if (SolverService* s = SolverServices()) s->ClearRandomValueCache();
  // Remembered property states do not outlive a compilation (the unit system
  // or the reference state may have changed).
  PropertyFactory().InvalidateCaches();
  InDoLastRun = false;
  DoLastPresent = false;
  InDoLastBlock = false;
  SecondPassNeeded = false;
  IfActive = true;
  OpenIfDirectives.clear();
  SkippedStatements.clear();
  IfSkipDepth = 0;
  CompilePass = 1;
  ComplexModeChangedInFirstPass = false;
  std::optional<SolveReport> solved = CompileEquationText(showSummary, solve);
  if (ArrayCountFunctionUsed) SizeArraysTable();
  // The second pass is passed over only when the first solved: a solution
  // left from an earlier compile says nothing about this one (a routine
  // calling one defined below it needs the second pass at every compile).
  const bool firstPassSolved = solved.has_value() && SolutionAvailable();
  if (SecondPassNeeded && !firstPassSolved) {
    ErrorState = 0;
    BlockRec& b = CurrentBlock();
    for (VariableRec& v : b.Variable) {
      v.Extra = v.InUse;
      if (v.InUse < 0) v.HoldValue = v.Value;
    }
    CompilePass = 2;
    IfActive = true;
    OpenIfDirectives.clear();
    IfSkipDepth = 0;
    SkippedStatements.clear();
    DoLastPresent = false;
    InDoLastBlock = false;
    SolutionValues().Clear(2);
    // The document is solved in the complex mode its text ends in: where a
    // $Complex directive changed it, every statement is compiled again in
    // that mode (the first pass's records of the other mode are not taken
    // over), so that one placed below equations holds for them too.
    const bool heldForce = ForceFullRecompile;
    if (ComplexModeChangedInFirstPass) ForceFullRecompile = true;
    std::optional<SolveReport> second = CompileEquationText(showSummary, solve);
    ForceFullRecompile = heldForce;
    if (second) solved = second;
  }
  // The editor shows the comments and marked statements of this compile.
  // Its runs are places of the text compiled: a file name the run wrote in
  // moves them to where that text now stands.
  if (!ActiveRun().LoadingLibrary) {
    std::vector<TextColourRun> runs = ColouredRuns();
    for (TextColourRun& r : runs) {
      r.Start = EditorPlace(r.Start);
      r.End = std::max(r.Start, EditorPlace(r.End));
    }
    Editor().ColourText(runs);
  }
  if (DoLastPresent && SolutionAvailable() && ErrorState == 0 && !CompileOnly && ActiveRun().TableRunNumber == 0)
    if (std::optional<SolveReport> doLast = RecompileForTableRun()) solved = doLast;
  // What stands at the end: a later step of the run (a compile error after
  // the solve, the $DOLAST run) may have dropped the solution.
  SolveReport report = solved.value_or(SolveReport{});
  report.available = SolutionAvailable();
  // A solve that warned shows its warnings when the user asked to see them
  // always ("Always display warnings" in the Warnings window).
  if (solve && ownsWarnings && !CompileOnly && !ActiveRun().DiagramAnimating && ErrorState == 0 &&
      report.available && WarningsModel().Count() > 0 && WarningsModel().AlwaysDisplay)
    Windows().ShowWindow("Warnings");
  return report;
}

void EnsureCompiled(bool withTableColumns) {
  ModelEvents::ChangeScope solutionChanged(SolutionEvents());
  // Its single-unknown pass evaluates the equations: in the document's
  // folder, as the compile.
  const DocumentFolderScope beside;
  ErrorState = 0;
  const CompileOnlyScope compileOnly(true);
  const bool heldCommand = CommandCompile;
  if (!withTableColumns) CommandCompile = true;
  if (!EquationsCompiled || DoLastPresent) {
    const bool held = DoLastPresent;
    DoLastPresent = false;
    CompileEquations(false, false);
    DoLastPresent = held;
  } else {
    withTableColumns = false;
  }
  ForgetSolution();
  SetCurrentBlock(nullptr);
  if (withTableColumns) {
    for (const std::string& name : ParametricTables().ColumnVariables()) {
      int k = FindOrAddVariable(name);
      if (k > 0) RegisterVariableInUse(k, "");
    }
  }
  // A compile that stopped (AbortFlag) has told its error: nothing to solve,
  // and no cancellation to tell after it.
  if (ErrorState <= 0 && !AbortFlag && withTableColumns) {
    if (!EquationsCompiled) {
      if (SolverService* solver = SolverServices()) solver->SolveSingleUnknownEquations(true);
    }
    EquationsCompiled = ErrorState <= 0;
    ErrorState = 0;
  }
  CommandCompile = heldCommand;
}

std::optional<SolveReport> RecompileForTableRun() {
  InDoLastRun = true;
  BlockRec& m = MainBlock();
  SetCurrentBlock(nullptr);
  std::vector<int16_t> refs = m.AlphaVar;
  for (int16_t k : refs) {
    if (k < 1 || k > m.NVars()) continue;
    m.Var(k).InUse = ActiveRun().TableRunNumber > 0 ? -2 : -1;
    RemoveVariableReference(k);
  }
  CompilePass = 1;
  SecondPassNeeded = false;
  DoLastKeepsClock = true;
  std::optional<SolveReport> solved = CompileEquationText(false, true);
  DoLastKeepsClock = false;
  DoLastStatements.clear();
  return solved;
}

void SizeArraysTable() {
  BlockRec& m = MainBlock();
  std::set<std::string> patterns;
  int lo = 32766, hi = -32766;
  for (int16_t k : m.AlphaVar) {
    if (k < 1 || k > m.NVars()) continue;
    VariableRec& v = m.Var(k);
    const std::string& name = v.Name;
    if (name.empty() || name[0] == '@' || name.find('[') == std::string::npos || v.Show <= 0) continue;
    // Rows as the Arrays table numbers them: by the first index.
    const int index = ArrayFirstIndex(v);
    if (index == -32766) continue;
    patterns.insert(ArrayKey(name).substr(0, 30));
    lo = std::min(lo, index);
    hi = std::max(hi, index);
  }
  ArraysTableColumns = static_cast<int>(patterns.size());
  ArraysTableRows = patterns.empty() ? 0 : hi - lo + 1;
  SecondPassNeeded = true;
}

void PruneOldEquations(std::vector<std::unique_ptr<EquationRec>>& pool) {
  pool.erase(std::remove_if(pool.begin(), pool.end(),
                            [](const std::unique_ptr<EquationRec>& e) {
                              return !e || (!e->PEqn.empty() && e->PEqn[0] == '~');
                            }),
             pool.end());
}

void DisposeOldEquations() { ClearEquationPool(); }

void PruneVarInfoEquations(BlockRec& block) {
  if (block.VarInfoEqnList.empty()) return;
  BlockRec* held = &CurrentBlock();
  SetCurrentBlock(&block);
  for (std::string& entry : block.VarInfoEqnList) {
    size_t eq = entry.find('=');
    if (eq == std::string::npos) continue;
    std::string name = Trim(entry.substr(0, eq));
    if (name.size() <= 1 || (name[1] != '1' && name[1] != '2' && name[1] != '3')) continue;
    int k = VariableIndexByName(block, name);
    if (k <= 0) continue;
    size_t us = name.find('_');
    if (us == std::string::npos) continue;
    int target = VariableIndexByName(block, name.substr(us + 1));
    if (target <= 0) {
      entry.clear();
      continue;
    }
    const VariableRec& t = block.Var(target);
    int16_t ref = name[1] == '1' ? t.GuessVarNo : name[1] == '2' ? t.LowerVarNo : t.UpperVarNo;
    if (ref != k) entry.clear();
  }
  auto& l = block.VarInfoEqnList;
  l.erase(std::remove_if(l.begin(), l.end(), [](const std::string& s) { return s.empty(); }), l.end());
  SetCurrentBlock(held == &MainBlock() ? nullptr : held);
}

void DisposeSumTermList() {}

CompileRun TakeCompileRun() {
  CompileRun run;
  run.Text = std::move(CompileText);
  run.TextLength = CompileTextLength;
  run.LineNo = CompileLineNo;
  run.StatementStart = StatementStart;
  run.StatementEnd = StatementEnd;
  run.ContinuationCount = ContinuationCount;
  run.IfActive = IfActive;
  run.OpenIfDirectives = std::move(OpenIfDirectives);
  run.IfSkipDepth = IfSkipDepth;
  run.InDoLastBlock = InDoLastBlock;
  run.LineStarts = std::move(LineStarts);
  run.LineFirst = std::move(g_lineFirst);
  run.Reader = std::move(Reader);
  run.CompileOnly = CompileOnly;
  run.Block = &CurrentBlock();
  run.Window = CompilingWindow();
  // The start state of a text (the reader and the positions are set by the
  // driver when it takes its text).
  CompileText.clear();
  OpenIfDirectives.clear();
  LineStarts.clear();
  g_lineFirst.clear();
  IfActive = true;
  IfSkipDepth = 0;
  InDoLastBlock = false;
  return run;
}

void RestoreCompileRun(CompileRun run) {
  CompileText = std::move(run.Text);
  CompileTextLength = run.TextLength;
  CompileLineNo = run.LineNo;
  StatementStart = run.StatementStart;
  StatementEnd = run.StatementEnd;
  ContinuationCount = run.ContinuationCount;
  IfActive = run.IfActive;
  OpenIfDirectives = std::move(run.OpenIfDirectives);
  IfSkipDepth = run.IfSkipDepth;
  InDoLastBlock = run.InDoLastBlock;
  LineStarts = std::move(run.LineStarts);
  g_lineFirst = std::move(run.LineFirst);
  Reader = std::move(run.Reader);
  CompileOnly = run.CompileOnly;
  SetCurrentBlock(run.Block == &MainBlock() ? nullptr : run.Block);
  CompilingWindow() = run.Window;
}

void LoadLibraryFile(const std::string& path) {
  std::string text;
  if (IncludedLibraryLoader* loader = IncludedLibraries()) {
    if (!loader->ReadLibraryFile(path, text)) {
      // The reason names the file.
      ReportCompileError();
      Reader.StopReading = true;
      return;
    }
  } else {
    if (!ReadWholeFile(path, text, std::size_t{64} << 20)) {
      ReportIOError(2);
      return;
    }
    text = TextFromFile(text);
  }
  CompileLibraryText(std::move(text), path);
  // Named again later in this compile (twice, or by two libraries), it is
  // passed over.
  if (g_driverDepth > 0) NoteIncludedInThisCompile(path);
}

void CompileLibraryText(std::string text, const std::string& path) {
  // A library that includes itself (directly or through others) would never
  // end.
  if (g_driverDepth >= kMaxLibraryNesting) {
    StoredMessageText = ("Library files are nested more than " + std::to_string(kMaxLibraryNesting - 1) +
                         " deep with $INCLUDE (does a library include itself?): " + path)
                            .substr(0, 255);
    ErrorState = kMsgStoredText;
    // Told, and left standing as any statement's error is: a run that
    // reports to its caller (a macro's SOLVE) fails with it.
    ReportCompileError();
    AbortFlag = true;
    return;
  }
  // The outer run goes aside whole; the library is compiled as a text of its
  // own in the library's run context.
  const LibraryCallSite includedAt;
  // Inside a compile ($INCLUDE) the library follows the outer compile's
  // passes: the outer second pass reads it again. Loaded on its own (the
  // user library, Load Library) it is a compile of its own and makes its own
  // second pass, so that a routine may call one defined further down and a
  // call of a routine the library does not define is reported by name.
  const bool ownPasses = g_driverDepth == 0;
  struct PassScope {
    int pass = CompilePass;
    bool second = SecondPassNeeded;
    bool restore = false;
    ~PassScope() {
      if (!restore) return;
      CompilePass = pass;
      SecondPassNeeded = second;
    }
  } passes;
  passes.restore = ownPasses;
  if (ownPasses) {
    CompilePass = 1;
    SecondPassNeeded = false;
  }
  CompileRun outer = TakeCompileRun();
  const bool heldInclude = ReadingInclude;
  // A library the text being compiled names (not one the user loads, nor
  // what such a library includes) is compiled again by every compile.
  const LibraryInCompile* enclosing = CurrentLibrary();
  const LibraryCompileScope compiling(path, enclosing != nullptr ? enclosing->IncludedByText : !ownPasses);
  // Named by the document's text (not by a library the user loads): what it
  // defines goes with the document.
  const bool documentsLibrary =
      ActiveRun().LoadingDocumentLibrary || (!ownPasses && !ActiveRun().LoadingLibrary);
  {
    ScopedRunContext library;
    ActiveRun().LoadingLibrary = true;
    ActiveRun().LoadingDocumentLibrary = documentsLibrary;
    ReadingInclude = true;
    RunDriver(false, false, &text);
    if (ErrorState > 0 && CompilePass == 1) {
      ErrorState = 0;
      SecondPassNeeded = true;
    }
    if (ownPasses && SecondPassNeeded && !AbortFlag) {
      ErrorState = 0;
      CompilePass = 2;
      IfActive = true;
      OpenIfDirectives.clear();
      IfSkipDepth = 0;
      InDoLastBlock = false;
      RunDriver(false, false, &text);
    }
  }
  ReadingInclude = heldInclude;
  outer.LineNo += 1;
  RestoreCompileRun(std::move(outer));
  // The outer text is compiled on; the library run's verdict is not its own.
  EquationsCompiled = false;
}

}  // namespace zor
