#include "equations/dispatch.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <memory>
#include <stdexcept>
#include <new>

#include "core/abort.h"
#include "core/catalogue.h"
#include "core/charsets.h"
#include "core/errors.h"
#include "core/model.h"
#include "core/tokens.h"
#include "core/options.h"
#include "core/textutil.h"
#include "equations/compile_state.h"
#include "equations/solution_state.h"
#include "core/handles.h"
#include "core/run_context.h"
#include "equations/compiler.h"
#include "equations/directives.h"
#include "equations/prepare.h"
#include "equations/reader.h"
#include "equations/report.h"
#include "equations/solver_service.h"
#include "equations/varinfo_directive.h"

namespace zor {

namespace stmttext {
bool IfStringComparand(const std::string& rest, std::string& want) {
  const size_t eq = rest.find('=');
  if (eq == std::string::npos) {
    SetPlaceholder(1, "$IF StringVariable$=");
    MessageHelpContext = 432;
    SetError(kMsgUnrecognizedDirectiveFormat);
    return false;
  }
  want = Trim(rest.substr(eq + 1));
  if (!want.empty() && want[0] == '\'') {
    const size_t q = want.find('\'', 1);
    if (q != std::string::npos) want.erase(q + 1);
  }
  return true;
}
}  // namespace stmttext

using namespace stmttext;

std::vector<CommentInfoRec> CommentList;
std::vector<CommentInfoRec> KeptComments;
std::vector<TextColouring> ColouredRanges;
int EquationsSolvedWhileCompiling = 0;

StatementHandlers& Handlers() {
  static StatementHandlers h;
  return h;
}

void DisposeCommentInfo() {
  // Records the user placed by hand (non-zero offsets) are kept so that a
  // comment with the same text keeps its place.
  KeptComments.clear();
  for (const CommentInfoRec& c : CommentList)
    if (c.ShowinFormat && (c.OffsetX != 0 || c.OffsetY != 0) && c.Code != 0) KeptComments.push_back(c);
  CommentList.clear();
  ColouredRanges.clear();
}

void ColourStatementRange(int start, int stop, int code) {
  if (ActiveRun().LoadingLibrary || start < 0 || stop < 0) return;
  ColouredRanges.push_back({start, stop, code});
}

std::vector<TextColourRun> ColouredRuns() {
  std::vector<TextColourRun> runs;
  runs.reserve(ColouredRanges.size());
  for (const TextColouring& c : ColouredRanges) {
    const int from = std::max(0, c.Start - 2);
    if (c.Stop > from) runs.push_back({from, c.Stop, c.Code});
  }
  return runs;
}

namespace {

// Hands an equation to the equation compiler.
void CompileOneEquation(std::string& text, int start, int end, int line) {
  CompileEquation(text, start, end, false, line);
}

bool RoutineIsOpen() { return Handlers().RoutineOpen && Handlers().RoutineOpen(); }
bool ModuleIsOpen() { return Handlers().ModuleOpen && Handlers().ModuleOpen(); }

bool IsDigitSetChar(char c) { return (c >= '0' && c <= '9') || c == DecimalSeparator; }

// First delimiter of a comment in the text and what it does: 1 opens,
// 2 closes, 0 a closing brace with no brace comment open. Position 0: none.
void FindCommentDelimiter(const std::string& text, int& pos, int& kind) {
  ReaderState& r = Reader;
  size_t best = std::string::npos;
  char which = 0;
  if (r.CommentKind != 2) {
    size_t a = text.find('{'), b = text.find('}');
    if (a < best) { best = a; which = '{'; }
    if (b < best) { best = b; which = '}'; }
  }
  if (r.CommentKind != 1) {
    size_t q = text.find('"');
    if (q < best) { best = q; which = '"'; }
  }
  kind = 0;
  if (best == std::string::npos) {
    pos = 0;
    return;
  }
  pos = static_cast<int>(best) + 1;
  if (which == '{') {
    kind = 1;
    r.CommentKind = 1;
  } else if (which == '}') {
    kind = (r.CommentKind == 1) ? 2 : 0;
  } else if (r.CommentDepth <= 0) {
    kind = 1;
    r.CommentKind = 2;
  } else {
    kind = 2;
  }
}

void TakeKeptCommentOffsets(CommentInfoRec& rec) {
  for (CommentInfoRec& k : KeptComments) {
    if (k.Code != 0 && k.Code == rec.Code && k.Stop - k.Start == rec.Stop - rec.Start) {
      rec.OffsetX = k.OffsetX;
      rec.OffsetY = k.OffsetY;
      k.Code = 0;
      return;
    }
  }
  rec.OffsetX = rec.OffsetY = 0;
}

void RecordComment() {
  ReaderState& r = Reader;
  int start = r.FirstOpenComment + 1;
  int stop = r.LastClosedComment;
  if (start >= stop) return;
  if (ActiveRun().LoadingLibrary || ReadingInclude) {
    ReadCommentUnits(start, stop);
    return;
  }
  CommentInfoRec rec;
  rec.Start = start + 2 * ContinuationCount;
  rec.Stop = stop + 2 * ContinuationCount;
  rec.FormatSelected = false;
  rec.CommentTypeNo =
      (rec.Start >= 1 && rec.Start <= static_cast<int>(CompileText.size()) && CompileText[rec.Start - 1] == '!')
          ? 1
          : 0;
  if (!FromDiagramInput) ColourStatementRange(rec.Start, rec.Stop, rec.CommentTypeNo);
  ReadCommentUnits(rec.Start, rec.Stop);
  if (r.CommentKind == 2) {
    rec.ShowinFormat = true;
    rec.Code = TextChecksum(rec.Start, rec.Stop);
    TakeKeptCommentOffsets(rec);
  } else {
    rec.ShowinFormat = false;
  }
  try {
    CommentList.push_back(rec);
  } catch (const std::bad_alloc&) {
    SetError(kMsgNoMemory);
  }
}

// The handling of an equation compiled from a Diagram statement or a
// variable-information equation, the compile-time solution of a single
// unknown, and the imaginary part in complex mode.
void AfterEquationCompiled(const std::string& copy, EquationRec* before) {
  EquationRec* e = CurrentEquation;
  bool made = e != nullptr && e != before;
  if ((FromDiagramInput || FromVarInfoEquation) && made && ErrorState == 0) {
    e->EHide = true;
    if (FromDiagramInput)
      e->isDiagramEqn = true;
    else
      e->isVarInfoEqn = true;
  }
  bool routineOrModule = RoutineIsOpen() || ModuleIsOpen();
  auto solveNow = [&](EquationRec& eq) {
    if (ErrorState == 0 && !routineOrModule && !eq.Skip && (!CompileOnly || !eq.CallsFunction) &&
        eq.OneUnknown && !CtrlKeyDown() && !ActiveRun().KeepOneUnknownEquations && SolverServices() != nullptr &&
        !HasVarInfoUnknown(eq)) {
      SolverServices()->SolveWhileCompiling(eq);
      ++EquationsSolvedWhileCompiling;
      // The solver tries again later; a cancel or the time limit ends the run.
      if (ErrorState != kMsgCancelled && ErrorState != kMsgTimeExceeded) ErrorState = 0;
    }
  };
  if (made && e->isArrayAssignment != 0) {
    // An array literal made one equation for each element: each is solved
    // now, as the element would be when written alone ($IF reads them).
    auto& eqs = CurrentBlock().Equations;
    size_t first = 0;
    if (before != nullptr) {
      while (first < eqs.size() && eqs[first].get() != before) ++first;
      ++first;  // past the equation before the statement (none found: past the end)
    }
    if (first > eqs.size()) {
      solveNow(*e);
    } else {
      for (size_t k = first; k < eqs.size(); ++k)
        if (eqs[k]) solveNow(*eqs[k]);
    }
  } else if (made) {
    solveNow(*e);
  }
  // An array range assignment gave each element its imaginary part as it
  // compiled it.
  if (made && CurrentEquation != nullptr && CurrentEquation->isArrayAssignment != 0) return;
  CompileImaginaryPart(copy);
}

}  // namespace

namespace {

// Whether the call named name gives a real value from named inputs (a
// property function, or a table interpolation: Enthalpy(Air, T=T),
// Interpolate('t', 'y', 'x', x=xs)).
bool RealValuedNamedInputCall(const std::string& name) {
  if (FindPropertyFunction(name) != nullptr) return true;
  const FunctionCatalogueRec* f = FindBuiltinFunction(name);
  return f != nullptr && (f->Code == tok::Interpolate || f->Code == tok::Interpolate2D);
}

}  // namespace

namespace {

// Whether text names anything (a variable, a function or the imaginary
// unit) outside its strings; a number's exponent letter is not a name.
bool ContainsName(const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\'' || c == '"') {
      const size_t close = text.find(c, i + 1);
      if (close == std::string::npos) return true;
      i = close;
      continue;
    }
    if (IsLetter(c) && (i == 0 || IsNameDelimiter(text[i - 1]))) return true;
  }
  return false;
}

}  // namespace

// The text of the imaginary-part equation of text. A function that gives a
// real value takes real inputs only (a state or a table value with an
// imaginary part is refused), so the imaginary part of its call is not 0 of
// nothing: it stands for the imaginary parts of its named inputs, which this
// equation then holds at 0 where nothing else sets them (Enthalpy(Air, T=T) =
// 300 gives T_i = 0). The call itself, and its real inputs, leave the copy, so
// the real part is solved as in real mode.
std::string ImaginaryPartText(const std::string& text, std::vector<std::string>& kept) {
  std::string out;
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    const char c = text[i];
    if (c == '\'' || c == '"') {
      const size_t close = text.find(c, i + 1);
      const size_t end = close == std::string::npos ? n : close + 1;
      out.append(text, i, end - i);
      i = end;
      continue;
    }
    if (!IsLetter(c) || (i > 0 && !IsNameDelimiter(text[i - 1]))) {
      out += c;
      ++i;
      continue;
    }
    size_t e = i;
    while (e < n && !IsNameDelimiter(text[e])) ++e;
    size_t open = e;
    while (open < n && text[open] == ' ') ++open;
    if (open >= n || text[open] != '(' || !RealValuedNamedInputCall(text.substr(i, e - i))) {
      out.append(text, i, e - i);
      i = e;
      continue;
    }
    // The arguments at the call's own level, up to its closing parenthesis.
    std::vector<std::string> args(1);
    int depth = 0;
    size_t k = open + 1;
    for (; k < n; ++k) {
      const char a = text[k];
      if (a == '\'' || a == '"') {
        const size_t close = text.find(a, k + 1);
        const size_t end = close == std::string::npos ? n : close;
        args.back().append(text, k, end - k + 1);
        k = end;
        continue;
      }
      if (a == '(' || a == '[') ++depth;
      if ((a == ')' || a == ']') && depth-- == 0) break;
      if (depth == 0 && a == ListSeparator) {
        args.emplace_back();
        continue;
      }
      args.back() += a;
    }
    if (k >= n) {  // unbalanced: left for the compiler to report
      out.append(text, i, n - i);
      break;
    }
    std::string parts;
    for (const std::string& a : args) {
      const size_t eq = a.find('=');
      if (eq == std::string::npos || eq == 0) continue;
      const std::string value = Trim(a.substr(eq + 1));
      // Strings, numbers and named constants have no imaginary part.
      if (value.empty() || value.find_first_of("$'\"#") != std::string::npos ||
          std::none_of(value.begin(), value.end(), IsLetter))
        continue;
      // A part named alone is a value of its own, not a name to take a part
      // of: a real part (z_r, z[1]_r) has no imaginary part, an imaginary
      // part is Imag of itself.
      const char last = UpperAscii(value.back());
      const bool partName = value.size() > 2 && value[value.size() - 2] == '_' && (last == 'R' || last == 'I');
      if (partName && last == 'R') continue;
      if (!parts.empty()) parts += '+';
      const size_t bracket = value.find('[');
      const std::string head = value.substr(0, bracket);
      const bool plainName = std::none_of(head.begin(), head.end(), IsNameDelimiter) && !partName &&
                             (bracket == std::string::npos || value.back() == ']') &&
                             value.find('(') == std::string::npos;
      if (plainName) {
        // The imaginary part alone: the input's real part plays no part in
        // this equation.
        parts += value + "_i";
        kept.push_back(UpperCase(value + "_i"));
      } else {
        parts += "Imag(" + value + ")";
      }
    }
    // "0+" first: an imaginary part that opened the equation would make it
    // the equation of that part alone.
    out += parts.empty() ? std::string("0") : "(0+" + parts + ")";
    i = k + 1;
  }
  return out;
}

void CompileImaginaryPart(const std::string& copy) {
  EquationRec* e = CurrentEquation;
  if (CurrentBlock().doComplex && ErrorState == 0 && !RoutineIsOpen() && e != nullptr &&
      e->EType == RealImagType::realPart) {
    if (e->RealonLeft) return;
    // A string variable on the left: strings have no imaginary part.
    if (e->PolArray.size() >= 2 && e->PolArray[0] == tok::Var && e->PolArray[1] >= 1 &&
        e->PolArray[1] <= CurrentBlock().NVars() && CurrentBlock().Var(e->PolArray[1]).isStringVar)
      return;
    if (e->ImagonLeft) {
      e->EType = RealImagType::imagPart;
      return;
    }
    std::vector<std::string> kept;
    std::string again = ImaginaryPartText(copy, kept);
    // Real-valued calls of real parts only (Enthalpy(Air, T=z_r) = 300): no
    // name is left, so the imaginary part is 0 = 0 and says nothing.
    if (again != copy && !ContainsName(again)) return;
    int line = e->LineNo;
    {
      const ImaginaryPartsKeptScope keep(std::move(kept));
      CompileEquationLine(again, StatementStart, StatementEnd, line);
    }
    if (ErrorState == 0 && CurrentEquation != nullptr && CurrentEquation != e) {
      CurrentEquation->EType = RealImagType::imagPart;
      if (again != copy && CurrentEquation->HasText) {
        // Messages show the equation as written; the mark keeps a later
        // compile from taking this record for the text's real part.
        CurrentEquation->PEqn = copy;
        PrefixTildeToEquation(*CurrentEquation);
      }
    }
  }
}

namespace {

static bool IsCommonStatement(const std::string& text) {
  size_t b = 0;
  while (b < text.size() && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
  if (b >= text.size() || text[b] != '$') return false;
  std::string word = text.substr(b + 1, 6);
  for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return word == "COMMON";
}

void OfferStatement(std::string& text) {
  StatementHandlers& h = Handlers();
  if (CompilingWindow().ShowIt) CompilingWindow().Update(CompileLineNo);
  if (ErrorState != 0) return;
  bool handled = false;
  const bool common = IsCommonStatement(text);
  if (common && CurrentRoutineNo <= 0 && CurrentModuleNo <= 0) {
    // Outside every routine and module, $COMMON has nothing to share: the
    // main program's variables are its own. (A library's own rule is said by
    // its message.)
    SetError(ActiveRun().LoadingLibrary ? kMsgCommonInLibrary : kMsgCommonOutsideRoutine);
    return;
  }
  if (common && h.CompileCommonStatement)
    // $COMMON inside a routine or module reaches its compiler before the
    // directive parser (which would pass over it).
    h.CompileCommonStatement(text, handled);
  else if (h.ParseDirective)
    h.ParseDirective(text, handled);
  else if (!text.empty() && text[0] == '$')
    handled = ParseConditionalDirective(text);
  if (handled && ErrorState == 0) ColourStatementRange(StatementStart, StatementEnd, 8);
  if (!handled && ErrorState == 0) {
    if (h.CompileProcedureStatement) h.CompileProcedureStatement(text, handled, StatementEnd, StatementStart);
    if (!handled && ErrorState == 0 && h.CompileFunctionStatement)
      h.CompileFunctionStatement(text, handled, StatementEnd, StatementStart);
    if (!handled && ErrorState == 0 && !RoutineIsOpen() && h.CompileModuleStatement)
      h.CompileModuleStatement(text, handled, StatementEnd, StatementStart);
  }
  if ((RoutineIsOpen() || ModuleIsOpen()) && !handled && ErrorState == 0) {
    if (h.CompileCommonStatement) h.CompileCommonStatement(text, handled);
    if (!handled && ErrorState == 0 && h.RewriteIfStatement) h.RewriteIfStatement(text, handled);
  }
  if (handled || ErrorState != 0) return;
  if (h.CompileDuplicateStatement && h.CompileDuplicateStatement(text)) return;
  if (ErrorState != 0) return;
  std::string copy = text;
  EquationRec* before = CurrentEquation;
  CompileEquationLine(text, StatementStart, StatementEnd, CompileLineNo);
  AfterEquationCompiled(copy, before);
}

}  // namespace

int TextChecksum(int start, int stop) {
  if (stop < start) return 0;
  int sum = 0;
  int n = static_cast<int>(CompileText.size());
  for (int i = std::max(start, 1); i <= std::min(stop, n); ++i) sum += static_cast<unsigned char>(CompileText[i - 1]);
  return sum;
}

void ReadCommentUnits(int from, int to) {
  auto take = [](const std::string& s, size_t open, size_t close) {
    std::string u = s.substr(open + 1, std::min<size_t>(close - open - 1, 500));
    CommentUnits = u.substr(0, std::min<size_t>(u.size(), 30));
    CommentUnitsLine = CompileLineNo;
  };
  if (!ReadingInclude) {
    int n = static_cast<int>(CompileText.size());
    int i = from;  // 1-based
    while (i >= 1 && i <= n && (CompileText[i - 1] == ' ' || CompileText[i - 1] == '\t')) ++i;
    if (i < 1 || i > n || CompileText[i - 1] != '[') return;
    size_t close = CompileText.find(']', static_cast<size_t>(i));
    if (close == std::string::npos || static_cast<int>(close) + 1 >= to) return;
    take(CompileText, static_cast<size_t>(i - 1), close);
  } else {
    const std::string& s = Reader.LastDirectiveText;
    if (s.empty() || s[0] != '[') return;
    size_t close = s.find(']');
    if (close == std::string::npos) return;
    take(s, 0, close);
  }
}

int FindStatementSeparator(const std::string& text) {
  const char sep = StatementSeparator;
  const int n = static_cast<int>(text.size());
  if (DecimalSeparator != ',') {
    bool inQuotes = false;
    for (int i = 0; i < n; ++i) {
      if (text[i] == '\'')
        inQuotes = !inQuotes;
      else if (text[i] == sep && !inQuotes)
        return i + 1;
    }
    return 0;
  }
  std::string u = UpperCase(Trim(text));
  for (const char* w : {"CALL", "PROCEDURE", "MODULE", "SUBPROGRAM"})
    if (StartsWith(u, w)) return 0;
  std::string whole = UpperCase(text);
  size_t callPos = whole.find("CALL ");
  bool hasExport = whole.find("$EXPORT") != std::string::npos;
  bool integralTable = whole.size() >= 14 && whole.compare(1, 13, "INTEGRALTABLE") == 0;
  bool inQuotes = false, onlyDigits = true;
  for (int i = 0; i < n; ++i) {
    char c = text[i];
    if (c == '\'') {
      inQuotes = !inQuotes;
      continue;
    }
    if ((c != sep || inQuotes) && !IsDigitSetChar(c)) onlyDigits = false;
    if (c != sep || inQuotes || onlyDigits) continue;
    if (hasExport || integralTable || (callPos != std::string::npos && static_cast<int>(callPos) < i)) continue;
    if (i == n - 1) return i + 1;
    if (text[i + 1] != '=') return i + 1;
  }
  return 0;
}

void NormalizeWhitespace(std::string& text) {
  size_t lf = text.find('\n');
  if (lf != std::string::npos) text[lf] = ' ';
  size_t eof = text.find('\x1a');
  if (eof != std::string::npos) text[eof] = ' ';
  for (char& c : text)
    if (c == '\t' || c == '\0') c = ' ';
}

void RemoveComments(std::string& text) {
  // Works through the text left to right; what lies outside comments is
  // kept. (Done in a loop so that a line of many comments needs no deep
  // recursion.)
  ReaderState& r = Reader;
  std::string kept;
  std::string rest = text;
  while (!rest.empty()) {
    int pos = 0, kind = 0;
    FindCommentDelimiter(rest, pos, kind);
    if (r.CommentDepth <= 0) {
      if (pos == 0 || kind == 0) {
        kept += rest;
        break;
      }
      if (kind == 2) {
        SetError(kMsgUnmatchedComment);
        kept += rest;
        break;
      }
      r.CommentDepth += 1;
      if (r.CommentDepth == 1) r.FirstOpenComment = StatementStart + pos + r.CommentOffset - 1;
      r.CommentOffset += pos;
      kept += rest.substr(0, pos - 1);
      rest.erase(0, pos);
      continue;
    }
    if (pos == 0 || kind == 0) break;  // all of it is comment
    if (kind == 1) {
      r.CommentDepth += 1;
      r.CommentOffset += pos;
      rest.erase(0, pos);
      continue;
    }
    r.CommentDepth -= 1;
    r.CommentOffset += pos;
    if (ReadingInclude) r.LastDirectiveText = rest.substr(0, pos - 1);
    rest.erase(0, pos);
    if (r.CommentDepth == 0) {
      r.LastClosedComment = StatementStart + r.CommentOffset - 1;
      if (StatementStart >= 0) RecordComment();
      r.CommentKind = 0;
      if (rest.find('{') == std::string::npos && rest.find('"') == std::string::npos) r.CommentOffset = 0;
    }
  }
  text = kept;
}

bool EquationCompilerAvailable() { return true; }

void CompileEquationLine(std::string& text, int start, int end, int line) {
  StatementHandlers& h = Handlers();
  text = TrimLeft(text);
  if (UpperCase(text.substr(0, 5)) == "CALL ") {
    // A CALL statement compiles in real mode, the set's complex mode held
    // (names still link their real and imaginary parts); both come back
    // however the compile of the call ends.
    struct RealMode {
      BlockRec& b;
      const bool complex, held;
      explicit RealMode(BlockRec& set) : b(set), complex(set.doComplex), held(set.holdDoComplex) {
        b.holdDoComplex = complex;
        b.doComplex = false;
      }
      ~RealMode() {
        b.doComplex = complex;
        b.holdDoComplex = held;
      }
    } realMode(CurrentBlock());
    if (h.CompileCallStatement) {
      h.CompileCallStatement(text, start, end);
    } else {
      // No CALL compiler installed: the called routine cannot be found.
      std::string name = Trim(text.substr(5));
      size_t p = name.find('(');
      MessageHelpContext = 148;
      SetPlaceholder(1, p == std::string::npos ? name : name.substr(0, p));
      SetError(kMsgExternalFormat);
    }
    return;
  }
  if (RoutineIsOpen() && h.CompileRoutineStatement) {
    h.CompileRoutineStatement(text, start, end, line);
    return;
  }
  if (h.CompileEquationHook) {
    h.CompileEquationHook(text, start, end, line);
    return;
  }
  CompileOneEquation(text, start, end, line);
}

std::vector<std::unique_ptr<EquationRec>> CompileApartAll(std::string text, int line) {
  // A statement position far before the Equations text.
  constexpr int kOutsideEquationsText = -(1 << 24);
  BlockRec& block = CurrentBlock();
  const SolutionHold heldSolution = HoldSolution();
  const bool heldDetached = DetachedCompile;
  const int heldStart = StatementStart, heldEnd = StatementEnd, heldLine = CompileLineNo;
  EquationRec* const heldEquation = CurrentEquation;
  EquationRec* const heldLast = block.LastEqnHndl;
  // The records this statement makes are those linked after this mark.
  const size_t first = DetachedEquations.size();
  DetachedCompile = true;
  StatementStart = StatementEnd = kOutsideEquationsText;
  CurrentEquation = nullptr;
  CompileEquationLine(text, StatementStart, StatementEnd, line);
  DetachedCompile = heldDetached;
  StatementStart = heldStart;
  StatementEnd = heldEnd;
  CompileLineNo = heldLine;
  RestoreSolution(heldSolution);
  CurrentEquation = heldEquation;
  block.LastEqnHndl = heldLast;
  std::vector<std::unique_ptr<EquationRec>> made;
  if (first < DetachedEquations.size()) {
    const auto from = DetachedEquations.begin() + static_cast<std::ptrdiff_t>(first);
    for (auto it = from; it != DetachedEquations.end(); ++it) made.push_back(std::move(*it));
    DetachedEquations.erase(from, DetachedEquations.end());
  }
  return made;
}

std::unique_ptr<EquationRec> CompileApart(std::string text, int line) {
  std::vector<std::unique_ptr<EquationRec>> made = CompileApartAll(std::move(text), line);
  if (made.empty()) return nullptr;
  return std::move(made.back());
}

void CompileStatement(std::string text) {
  ReaderState& r = Reader;
  std::string left = TrimLeft(text);
  // 1. A "//" line is a comment, separators and all.
  if (StartsWith(left, "//") && r.CommentDepth == 0) {
    ColourStatementRange(StatementStart, StatementEnd, 0);
    r.PendingText.clear();
    return;
  }
  // 2. Statements of an open $DOLAST section are collected.
  if (DoLastPresent && InDoLastBlock && ErrorState <= 0) {
    std::string u = UpperCase(left);
    if (StartsWith(u, "$ENDDOLAST")) {
      InDoLastBlock = false;
      ColourStatementRange(StatementStart, StatementEnd, 8);
    } else if (StartsWith(u, "$DOLAST")) {
      SetError(kMsgMissingEndDoLast);
    } else {
      RemoveComments(text);
      // The line the statement is on, counted as a statement read now would be.
      const int line = CompileLineNo + (!r.StatementFromPending && !ReadingInclude ? 1 : 0);
      if (!Trim(text).empty()) DoLastStatements.push_back({text, StatementStart, StatementEnd, line});
    }
    r.PendingText.clear();
    return;
  }
  // 3./4. Split off the rest of the line.
  int sep = FindStatementSeparator(text);
  if (!r.StatementFromPending && !ReadingInclude) CompileLineNo += 1;
  if (sep > 0) {
    r.PendingText = text.substr(static_cast<size_t>(sep));
    text.erase(static_cast<size_t>(sep - 1));
    r.PendingStart = StatementStart + sep;
    r.PendingEnd = StatementEnd;
    StatementEnd = StatementStart + sep - 1;
  } else {
    r.PendingText.clear();
  }
  // 5. Comments.
  NormalizeWhitespace(text);
  r.CommentOffset = 0;
  const size_t l0 = text.size();
  const std::string before = text;
  RemoveComments(text);
  if (sep > 0 && text.size() < l0 && StartsWith(Trim(before), "\""))
    StatementStart += static_cast<int>(l0 - text.size());
  text = TrimLeft(text);
  // 6. Offer the statement to the handlers.
  if (ErrorState == 0 && !text.empty()) {
    std::string what;
    const std::string offered = text;
    try {
      OfferStatement(text);
    } catch (const std::exception& ex) {
      what = ex.what();
      if (what.empty()) what = "exception";
    } catch (...) {
      what = "exception";
    }
    if (!what.empty()) {
      // An internal fault: put off to the second pass, where it is reported
      // with the statement and the equation (never as a silent cancel).
      SecondPassNeeded = true;
      std::string msg = "Internal error while compiling this statement (" + what + "): ";
      msg += (CurrentEquation != nullptr && !CurrentEquation->PEqn.empty()) ? CurrentEquation->PEqn : offered;
      StoredMessageText = msg.substr(0, 255);
      ErrorState = kMsgStoredText;
      if (CompilePass != 1) PlaySound(Routes().Sounds[3]);
      if (CompilePass != 1) {
        ReportCompileError();
        AbortFlag = true;
        r.LastGoodStart = StatementStart;
        return;
      }
    }
  }
  // 8. Outcome. (Negative values other than -900 are markers, not errors:
  // left set they would end the reading of the text without a report.)
  if (ErrorState < 0 && ErrorState != -900) ErrorState = 0;
  if (ErrorState == 0) {
    r.LastGoodStart = StatementStart;
  } else if (ErrorState != kMsgRepeatedParameter && (ErrorState == kMsgExternalFormat || FromDiagramInput || SecondPassNeeded) && CompilePass == 1) {
    ErrorState = 0;
    SecondPassNeeded = true;
  } else if (ErrorState > 0 || ErrorState == -900) {
    if (ErrorState == -900) {
      ErrorState = 0;
      return;
    }
    if (FromDiagramInput) {
      std::string eq = CurrentEquation != nullptr ? CurrentEquation->PEqn : std::string();
      StoredMessageText = ("Diagram input error: " + text + " " + eq).substr(0, 255);
      StatementStart = StatementEnd = 0;
    }
    ReportCompileError();
    AbortFlag = true;
    r.LastGoodStart = StatementStart;
  }
}

// ---- The conditional directives while no directive parser is installed ----

bool ParseConditionalDirective(std::string& text) {
  std::string u = UpperCase(Trim(text));
  if (u.empty() || u[0] != '$') return false;
  std::string w = TrimLeft(u.substr(1));
  if (StartsWith(w, "IFNOT ") || StartsWith(w, "IF "))
    IfDirective(w);
  else if (StartsWith(w, "ELSE"))
    ElseDirective();
  else if (StartsWith(w, "DOLAST"))
    DoLastDirective();
  else if (StartsWith(w, "ENDDOLAST"))
    EndDoLastDirective();
  else if (StartsWith(w, "END"))
    EndIfDirective();
  // Other directives are carried out by the directive parser; without one
  // they are passed over.
  return true;
}

}  // namespace zor
