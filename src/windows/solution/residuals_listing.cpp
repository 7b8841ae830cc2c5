/*
 * Turns the compiled and solved equations into the rows of the residuals listing, and serves the
 * status text, units field and unit-check switch for single equations. PrepareResidualsListing
 * resets the marks on variables and equations; BuildResidualsListing then lists each eligible
 * routine and Main last. Each equation's text has calls, set references and subscripts rewritten
 * before names get style marks, which SplitStyleMarks turns into runs. Variables remember in Extra
 * the block that first showed them, so the order of listing decides where a name is bold.
 */
#include "windows/solution/residuals_listing.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "core/charsets.h"
#include "core/document_state.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/message_ids.h"
#include "core/numformat.h"
#include "core/numtext.h"
#include "core/options.h"
#include "core/textutil.h"
#include "core/tokens.h"
#include "equations/call_statement.h"
#include "equations/compile_state.h"
#include "equations/directives.h"
#include "equations/integral_compile.h"
#include "equations/names.h"
#include "equations/report.h"
#include "equations/solution_state.h"
#include "solver/outside_compile.h"
#include "units/check/unitcheck.h"
#include "windows/solution/varinfo.h"

namespace zor {

namespace {
// The fallback while nothing is installed; g_sources is never null, so callers need no check.
const ResidualSources kNoSources;
const ResidualSources* g_sources = &kNoSources;

// The value of a variable's Extra until a listed equation claims it; from then on Extra holds that
// equation's Block.
constexpr int16_t kUnclaimed = 32766;
constexpr int32_t kDirectAssignment = -32766;
constexpr char kSkipMark = '\x05';

// Changes ASCII letters only and keeps the length, so a position found in the upper-case copy is
// valid in the original, UTF-8 names included.
std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// The factor 0.999 lets a value slightly below the kNotSet marker still count as not set. NaN and
// both infinities count as well.
bool NotSet(double x) { return !std::isfinite(x) || x >= kNotSet * 0.999; }

std::string Exp3(double x) { return FormatReal(DecForm{0, 3}, x); }

// Rows are composed in sl as tab-separated fields with style marks inside; Process turns sl into a
// line and empties it for the next one.
struct Builder {
  ResidualsListing out;
  bool forPrint = false;
  BlockRec* block = nullptr;
  bool unsolved = false;
  std::string sl;

  void Process(EquationRec* e, ResidualLine::Look look = ResidualLine::Look::Plain) {
    ResidualLine line;
    SplitStyleMarks(sl, line.text, line.runs);
    line.look = look;
    line.eqn = e;
    line.block = block;
    out.lines.push_back(std::move(line));
    sl.clear();
  }
  // Notes, counts and blank lines are filed under Main even while a routine is listed; the
  // routine's block is put back for the rows that follow.
  void ProcessMain(ResidualLine::Look look) {
    BlockRec* keep = block;
    block = &MainBlock();
    Process(nullptr, look);
    block = keep;
  }

  void ListBlock(BlockRec& b);
  void SpecialLines(BlockRec& b);
  void EquationLine(EquationRec& e);
  std::string MarkDetermined(std::string t, const EquationRec& e);
};

void Builder::SpecialLines(BlockRec& b) {
  const bool units = FormatInfo().AutoCheckUnits;
  // Composes a row for a variable whose value was given and not solved for. The residuals are
  // fixed at zero, and the calls field is left out when calls is null.
  auto line = [&](const char* name, const std::string* calls, int v, const std::string& value) {
    if (v < 1 || v > b.NVars()) return;
    VariableRec& var = b.Var(v);
    sl = std::string(name) + "\t0.000E+00\t 0.000E+00";
    if (units) sl += "\t OK";
    if (calls) sl += "\t" + *calls;
    sl += "\t";
    sl += kMarkBold;
    sl += var.Name;
    sl += kMarkBoldOff;
    sl += "=" + value;
    // Claims the variable for block 0, so MarkDetermined will not make it bold in the numbered
    // blocks that merely use it.
    var.Extra = 0;
    Process(nullptr);
  };
  const ResidualSources& src = ResidualSourcesInEffect();
  const std::string one = "1";
  for (int v : src.MacroSetVariables())
    if (v >= 1 && v <= b.NVars()) line("Macro", &one, v, FormatNumber(b.Var(v).Value, b.Var(v).DisplayF));
  for (int16_t v : b.AlphaVar)
    if (v >= 1 && v <= b.NVars() && b.Var(v).InUse == -5)
      line("Import", nullptr, v, FormatNumber(b.Var(v).Value, b.Var(v).DisplayF));
  const std::string evals = std::to_string(src.MinMaxEvaluations());
  for (int v : src.MinMaxIndependents())
    if (v >= 1 && v <= b.NVars()) line("M", &evals, v, FormatNumber(b.Var(v).Value, b.Var(v).DisplayF));
  if (src.TableRunNo() > 0) {
    const std::string runs = std::to_string(src.TableRunCount());
    for (const auto& in : src.TableInputs())
      if (in.varNo >= 1 && in.varNo <= b.NVars())
        line("T", &runs, in.varNo, FormatNumber(in.value, b.Var(in.varNo).DisplayF));
  }
}

void Builder::ListBlock(BlockRec& b) {
  const bool isMain = &b == &MainBlock();
  if (!isMain && b.CallNo <= 0) return;
  block = &b;
  // Reset for every block, so the hint about bold block numbers below depends on Main's equations
  // alone.
  unsolved = false;
  const bool units = FormatInfo().AutoCheckUnits;

  sl = "There are a total of " + std::to_string(b.NEqns()) + " equations";
  if (isMain)
    sl += Blocks().blocks.size() <= 1 ? "." : " in the Main program.";
  else
    sl += std::string(" in ") + (b.isSubProgram ? "Subprogram " : "Module ") + b.Name + ".";
  ProcessMain(ResidualLine::Look::Count);

  sl = "Block\tRel. Res. \tAbs. Res.";
  // The units column exists only while automatic checking is on; SpecialLines, the Diagram rows
  // and EquationLine test the same option so that their fields stay under this header.
  if (units) sl += "\tUnits";
  sl += "\tCalls\tEquations";
  Process(nullptr, ResidualLine::Look::Header);

  if (isMain) SpecialLines(b);

  // Integration variables are marked red.
  CountIntegralVariables(b);
  // k counts from 1 while the vector counts from 0, and both limits are checked. InUse = -3 is
  // what MarkDetermined reads as red, so this has to run before any equation row is built.
  for (int k = 1; k <= b.NEqnIntegralVars && k <= static_cast<int>(b.IntegralInfo.size()); ++k) {
    const int v = b.IntegralInfo[static_cast<size_t>(k - 1)].VarNo;
    if (v >= 1 && v <= b.NVars()) b.Var(v).InUse = -3;
  }

  if (isMain) {
    for (const auto& [text, varNo] : DiagramInputStatements) {
      (void)varNo;
      sl = "D \t 0.000E+00\t 0.000E+00";
      if (units) sl += "\t OK";
      sl += "\t1\t" + text;
      Process(nullptr);
    }
  }

  auto listWhere = [&](auto pred) {
    for (auto& e : b.Equations)
      if (pred(*e)) EquationLine(*e);
  };
  // The order is direct assignments, then the blocks -1, -2 and so on, then block 0, then 1 up to
  // Blocks. It matters beyond looks, because the first equation to show a variable claims it.
  listWhere([](const EquationRec& e) { return e.Block == kDirectAssignment; });
  // Takes one equation for each negative number and stops at the first number that has none: with
  // -1, -2 and -4 present, this loop lists only the first two.
  for (int n = 1;; ++n) {
    EquationRec* found = nullptr;
    for (auto& e : b.Equations)
      if (e->Block == -n) {
        found = e.get();
        break;
      }
    if (found == nullptr) break;
    EquationLine(*found);
  }
  listWhere([](const EquationRec& e) { return e.Block == 0; });
  for (int n = 1; n <= b.Blocks; ++n) listWhere([n](const EquationRec& e) { return e.Block == n; });

  sl.clear();
  ProcessMain(ResidualLine::Look::Plain);
  if (isMain && !forPrint) {
    if (unsolved) {
      sl = LoadMessage(kMsgBoldBlockHint);
      ProcessMain(ResidualLine::Look::Note);
      ProcessMain(ResidualLine::Look::Plain);
    }
    sl = LoadMessage(kMsgBoldVariablesHint);
    ProcessMain(ResidualLine::Look::Note);
    // hasIntegral belongs to the whole listing, so a red name in a routine listed earlier brings
    // up this note as well.
    if (out.hasIntegral) {
      sl = LoadMessage(kMsgIntegrationVarsRed);
      ProcessMain(ResidualLine::Look::RedNote);
    }
    ProcessMain(ResidualLine::Look::Plain);
  }
}

void Builder::EquationLine(EquationRec& e) {
  const double tol = StopCriteria().ResidTol;
  // Negative block numbers only serve the order of the rows; the reader sees 0.
  std::string b = e.Block < 0 ? "0" : std::to_string(e.Block);
  if (e.isDiagramEqn) b = "D";
  if (e.isVarInfoEqn) b = "V";
  // Not solved to tolerance; an infinite or undefined residual counts as such.
  const bool rOver = !(std::fabs(e.RelRes) <= tol), aOver = !(std::fabs(e.Res) <= tol / 1000);
  std::string line;
  // Both limits must be exceeded. With a tolerance of 1E-6 the absolute limit is 1E-9, so a
  // relative residual of 1E-3 with an absolute one of 1E-12 still counts as solved.
  if (rOver && aOver) {
    line = std::string(1, kMarkBold) + b + kMarkBoldOff;
    unsolved = true;
  } else {
    line = " " + b;
  }
  line += "\t" + RelResidualField(e.RelRes);
  // A residual that could not be computed (a division by zero) has no
  // absolute value either: the 1 the evaluation leaves is no residual.
  line += "\t" + AbsResidualField(NotSet(e.RelRes) ? kNotSet : e.Res);
  if (FormatInfo().AutoCheckUnits) {
    // -9 is the "not checked yet" value set by PrepareResidualsListing, so the check is made when
    // the row is first built and its result is kept for later builds.
    if (e.UnitsOK == -9) RecheckEquationUnits(e);
    std::string u = e.UnitsOK == 0 ? " OK " : " ? ";
    if (!e.DoCheckUnits) u = " X ";
    line += "\t" + u;
  }
  line += "\t" + CallsField(e.CountUse);

  std::string t = e.PEqn;
  // A statement of more than 250 characters is shown from the Equations text instead of PEqn.
  // SelBeg and SelEnd count from 1 and SelEnd lies just past the statement, hence the -1 on both.
  if (e.SelEnd - e.SelBeg > 250 && e.SelBeg > 0) {
    const std::string all = Editor().Text();
    const int from = EditorPlace(e.SelBeg - 1), to = EditorPlace(e.SelEnd - 1);
    if (from < static_cast<int>(all.size()) && to >= from)
      t = all.substr(static_cast<size_t>(from), static_cast<size_t>(to - from));
  }
  if (block->doComplex) t = (e.EType == RealImagType::imagPart ? "(i)  " : "(r)  ") + t;
  // Guess and limit equations start with @1, @2 or @3: "@2(x)=0" is shown as "Lower(x)=0".
  if (e.isVarInfoEqn && t.size() >= 2 && t[0] == '@' && t[1] >= '1' && t[1] <= '3')
    t = std::string(t[1] == '1' ? "Guess" : t[1] == '2' ? "Lower" : "Upper") + t.substr(2);
  if (t.empty()) return;
  if (t[0] == '~') t.erase(0, 1);
  if (const size_t p = t.find(": ~"); p != std::string::npos) t.erase(p + 2, 1);
  // The order matters. FixCall looks for the equation's own text in t, so it goes before the steps
  // that rewrite it. Names are marked after subscripts are evaluated, because variable names carry
  // the final index and style marks would get in the way of the earlier searches.
  FixCall(t, e);
  FixAtSigns(t);
  t = EvaluateSubscripts(t);
  t = MarkDetermined(t, e);
  t.erase(0, t.find_first_not_of('~') == std::string::npos ? t.size() : t.find_first_not_of('~'));
  line += "\t" + t;
  sl = line;
  Process(&e);
}

// Makes bold the variables this equation's block is the first to show, and red the integration
// variables. The operands come from the compiled code, not from the text, so a word that merely
// looks like a variable is not considered.
std::string Builder::MarkDetermined(std::string t, const EquationRec& e) {
  BlockRec& b = *block;
  const bool complex = b.doComplex;
  bool red = false;
  for (const IntegralRec& in : e.Integrals)
    if (in.VarNo >= 1 && in.VarNo <= b.NVars()) t = MarkName(b.Var(in.VarNo).Name, t, kMarkRed, complex, red);
  const auto& pol = e.PolArray;
  for (size_t i = 0; i < pol.size(); ++i) {
    const int32_t tk = pol[i];
    if (tk == tok::EndOfCode) break;
    if (tk > 0 || !tok::HasArgWord(tk)) continue;
    // The word after such a code is its argument and has to be stepped over, or it would be read
    // as a code itself.
    if (i + 1 >= pol.size()) break;
    const int v = pol[++i];
    if (tk != tok::Var || v < 1 || v > b.NVars()) continue;
    VariableRec& var = b.Var(v);
    // Equations of one block share a claim: if x first appears in block 2, it is bold in all rows
    // of block 2 that use it and plain in block 3. A repeated build gives the same marks, since
    // the claim still matches.
    if (var.Extra != e.Block && var.Extra != kUnclaimed) continue;
    // A variable with InUse -1 is marked only in Main, and there only in equations whose block is
    // 0 or negative.
    if (var.InUse == -1 && (&b != &MainBlock() || e.Block > 0)) continue;
    const char mark = var.InUse == -3 ? kMarkRed : kMarkBold;
    std::string name = var.Name;
    // Where the text has its owner in front of a colon, the variable appears without its prefix:
    // "m.x" has to be searched for as "x".
    auto cutAtDot = [&]() {
      if (const size_t d = name.find('.'); d != std::string::npos) name = name.substr(d + 1);
    };
    // Set references are replaced in the name as well as in the text, or the two would not match.
    // Here a colon counts as a prefix only when it stands before the equals sign.
    if (e.PEqn.size() > 1 && e.PEqn[1] == '@') {
      FixAtSigns(name);
      FixAtSigns(t);
      const size_t colon = t.find(':'), eq = t.find('=');
      if (colon != std::string::npos && (eq == std::string::npos || colon < eq)) cutAtDot();
    } else if (t.find(':') != std::string::npos) {
      cutAtDot();
    }
    t = MarkName(name, t, mark, complex, red);
    // Extra has 16 bits while Block is wider, hence the clamp. Integration variables are never
    // claimed, so they turn red in every block.
    if (var.InUse != -3) var.Extra = static_cast<int16_t>(std::clamp(e.Block, -32767, 32767));
  }
  if (red) out.hasIntegral = true;
  return t;
}

}  // namespace

const ResidualSources& ResidualSourcesInEffect() { return *g_sources; }
// Keeps the pointer without owning it: the object must live until another one or null is
// installed. Null brings back the empty sources.
void InstallResidualSources(const ResidualSources* s) { g_sources = s ? s : &kNoSources; }

int ResidualsListing::LineOf(const EquationRec* e) const {
  if (e == nullptr) return -1;
  for (size_t k = 0; k < lines.size(); ++k)
    if (lines[k].eqn == e) return static_cast<int>(k);
  return -1;
}

// Starts and lengths of the runs count bytes of the text without marks. A second opening mark
// inside an open run is ignored, a run without characters is dropped, and one still open at the
// end reaches to the end of the text.
void SplitStyleMarks(const std::string& marked, std::string& text, std::vector<StyleRun>& runs) {
  text.clear();
  runs.clear();
  int boldFrom = -1, redFrom = -1;
  auto close = [&](int& from, StyleRun::Kind kind) {
    if (from >= 0 && static_cast<int>(text.size()) > from)
      runs.push_back({from, static_cast<int>(text.size()) - from, kind});
    from = -1;
  };
  for (char c : marked) {
    switch (c) {
      case kMarkBold: if (boldFrom < 0) boldFrom = static_cast<int>(text.size()); break;
      case kMarkBoldOff: close(boldFrom, StyleRun::Bold); break;
      case kMarkRed: if (redFrom < 0) redFrom = static_cast<int>(text.size()); break;
      case kMarkBlack:
        close(redFrom, StyleRun::Red);
        close(boldFrom, StyleRun::Bold);
        break;
      case kSkipMark: break;
      default: text += c;
    }
  }
  close(boldFrom, StyleRun::Bold);
  close(redFrom, StyleRun::Red);
  // Runs are stored when they close, so a red run inside a bold one comes first; sorting puts them
  // in order of their start.
  std::sort(runs.begin(), runs.end(), [](const StyleRun& a, const StyleRun& b) { return a.start < b.start; });
}

// Frees every variable for a new claim and makes every unit check due again. BuildResidualsListing
// does not do this itself, so without it a new solution would be listed with the claims of the
// last one.
void PrepareResidualsListing() {
  for (auto& b : Blocks().blocks) {
    if (!b) continue;
    for (auto& v : b->Variable) v.Extra = kUnclaimed;
    if (FormatInfo().AutoCheckUnits)
      for (auto& e : b->Equations) e->UnitsOK = -9;
  }
}

ResidualsListing BuildResidualsListing(bool forPrint) {
  Builder bld;
  bld.forPrint = forPrint;
  // Blocks of equations that were edited since describe equations that are
  // no more.
  if (EquationsEditedSinceCompile()) return std::move(bld.out);
  // The current block is switched to each block while it is listed and put back at the end, so the
  // caller sees no change.
  BlockRec* keep = &CurrentBlock();
  const auto& list = Blocks().blocks;
  for (size_t k = 1; k < list.size(); ++k) {
    BlockRec& b = *list[k];
    if (b.isExternal || !b.inUse || b.AppendtoMain || !b.CanShowResiduals) continue;
    SetCurrentBlock(&b);
    bld.ListBlock(b);
  }
  SetCurrentBlock(&MainBlock());
  bld.ListBlock(MainBlock());
  SetCurrentBlock(keep);
  return std::move(bld.out);
}

// Shows the magnitude only; AbsResidualField keeps the sign, with a blank in its place for
// positive values so that the numbers line up.
std::string RelResidualField(double relRes) {
  if (NotSet(relRes)) return "    ******    ";
  if (relRes == 0.0) return " 0.000E+00";
  return Exp3(std::fabs(relRes));
}

std::string AbsResidualField(double res) {
  if (NotSet(res)) return "    ******    ";
  if (res == 0.0) return " 0.000E+00";
  return (res < 0 ? "-" : " ") + Exp3(std::fabs(res));
}

std::string CallsField(int countUse) {
  // A count below 1 is shown as 1, and anything from 999999 up becomes ">>".
  const int n = std::clamp(countUse, 1, 999999);
  return n == 999999 ? ">>" : std::to_string(n);
}

namespace {
// Line LineNo of the Equations text (1-based), without its line break;
// false when there is no such line.
bool EquationLine(const EquationRec& eqn, std::string& line) {
  const std::string& all = Editor().Text();
  size_t start = 0;
  for (int k = 1; k < eqn.LineNo && start != std::string::npos; ++k) {
    start = all.find('\n', start);
    if (start != std::string::npos) ++start;
  }
  // A start equal to the length is accepted: it is the empty last line of a text that ends in a
  // line break.
  if (eqn.LineNo < 1 || start == std::string::npos || start > all.size()) return false;
  size_t end = all.find('\n', start);
  line = all.substr(start, end == std::string::npos ? std::string::npos : end - start);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

// The routine a CALL statement was compiled into this equation for: each
// output of a CALL of a procedure or a subprogram is an equation
// "~out=NAME(inputs,k)" (":=" inside a routine), made by the compiler and
// holding the call. Empty for any other equation.
std::string CalledRoutineOfCallOutput(const EquationRec& eqn) {
  bool call = eqn.CallBlockNo > 0;
  for (const FunctionRefRec& r : eqn.FuncRefs) call = call || (r.theFuncNo > 0 && r.NOuts > 0);
  if (!call) return {};
  const std::string& t = eqn.PEqn;
  // For "~y=PUMP(a,b,1)" the name is what stands between the first "=" after the tilde and the
  // next parenthesis: PUMP. A text that does not end in ")" is not such a call.
  const size_t tilde = t.find('~');
  if (tilde == std::string::npos) return {};
  const size_t eq = t.find('=', tilde);
  const size_t open = eq == std::string::npos ? eq : t.find('(', eq);
  if (open == std::string::npos || t.back() != ')') return {};
  return Trim(t.substr(eq + 1, open - eq - 1));
}

// The statement the equation was compiled from, as the Equations window holds
// it now; false when its place is not in the text (a Diagram input).
bool StatementSource(const EquationRec& eqn, std::string& text) {
  const std::string& all = Editor().Text();
  if (eqn.SelBeg < 1 || eqn.SelEnd < eqn.SelBeg) return false;
  const int from = EditorPlace(eqn.SelBeg - 1), to = EditorPlace(eqn.SelEnd - 1);
  if (from < 0 || to < from || static_cast<size_t>(to) > all.size()) return false;
  text = all.substr(static_cast<size_t>(from), static_cast<size_t>(to - from));
  return true;
}

// The text with its comments ({...}, nested, and "...") blanked out, so that
// a CALL written in a comment is not taken for the statement.
std::string WithoutComments(const std::string& text) {
  std::string out = text;
  int braces = 0;
  bool quoted = false;
  for (char& c : out) {
    // The state before this character is kept so that the closing brace or quote is blanked too.
    // Characters are replaced and never removed, which keeps positions valid in the original text.
    const bool inside = braces > 0 || quoted;
    if (!quoted && c == '{') ++braces;
    else if (!quoted && c == '}' && braces > 0) --braces;
    else if (braces == 0 && c == '"') quoted = !quoted;
    if (inside || braces > 0 || quoted || c == '"' || c == '}') c = ' ';
  }
  return out;
}

// Where the statement holds "CALL name(" (any case, blanks allowed) outside
// its comments: the position of its CALL, or npos.
size_t CallOfRoutineIn(const std::string& text, const std::string& name) {
  const std::string up = Upper(WithoutComments(text)), want = Upper(name);
  for (size_t c = up.find("CALL"); c != std::string::npos; c = up.find("CALL", c + 1)) {
    // Passes over a CALL that is the tail of a longer word, such as RECALL.
    if (c > 0 && (std::isalnum(static_cast<unsigned char>(up[c - 1])) || up[c - 1] == '_')) continue;
    size_t k = c + 4;
    while (k < up.size() && (up[k] == ' ' || up[k] == '\t')) ++k;
    if (up.compare(k, want.size(), want) != 0) continue;
    k += want.size();
    while (k < up.size() && (up[k] == ' ' || up[k] == '\t')) ++k;
    // The parenthesis must follow the name directly or after blanks, so a search for PUMP does not
    // stop at "CALL PUMP2(".
    if (k < up.size() && up[k] == '(') return c;
  }
  return std::string::npos;
}
// The text from its start (a CALL) to the parenthesis that closes its list
// (a comment may follow).
std::string CallWithItsList(const std::string& call) {
  const std::string bare = WithoutComments(call);
  int depth = 0;
  bool quoted = false;
  for (size_t k = 0; k < bare.size(); ++k) {
    // Parentheses inside a '...' string do not count towards the depth.
    if (bare[k] == '\'') quoted = !quoted;
    if (quoted) continue;
    if (bare[k] == '(') ++depth;
    if (bare[k] == ')' && --depth == 0) return call.substr(0, k + 1);
  }
  return call;
}

// The routine named by a CALL statement ("CALL name(...)"); empty for
// another text.
std::string RoutineNameOfCall(const std::string& call) {
  const std::string t = Trim(call);
  if (Upper(t.substr(0, 4)) != "CALL") return {};
  const size_t open = t.find('(');
  return open == std::string::npos ? std::string() : Trim(t.substr(4, open - 4));
}

// Whether two CALL statements are the same but for blanks, comments and case.
bool SameCall(const std::string& a, const std::string& b) {
  // Only blanks and tabs are dropped; a line break inside one of the statements still makes them
  // differ.
  auto squeezed = [](const std::string& t) {
    std::string out;
    for (char c : Upper(WithoutComments(t)))
      if (c != ' ' && c != '\t') out += c;
    return out;
  };
  return squeezed(a) == squeezed(b);
}
}  // namespace

void FixCall(std::string& s, const EquationRec& eqn) {
  // An expanded call is marked by the call byte or, in the equations of an
  // outside procedure, by the call word.
  size_t mark = s.find('\xFE');
  if (mark == std::string::npos) mark = s.find(kOutsideCallWord);
  std::string line;
  if (mark == std::string::npos) {
    // The output of a procedure's or a subprogram's CALL, or a module call's
    // link: the statement as the user wrote it, taken from the equation's own
    // place in the text (a line may hold two CALLs, or one in a comment).
    // Where that place holds another text, the CALL as the compiler read it:
    // a statement of an included file (its place is the $INCLUDE's), a copy
    // of a DUPLICATE's statement with its loop values in place.
    const std::string read = CallStatementOf(eqn);
    std::string name = CalledRoutineOfCallOutput(eqn);
    if (name.empty() && !read.empty()) name = RoutineNameOfCall(read);
    if (name.empty()) return;
    const size_t c = StatementSource(eqn, line) ? CallOfRoutineIn(line, name) : std::string::npos;
    if (c != std::string::npos) line = CallWithItsList(line.substr(c));
    if (!read.empty() && (c == std::string::npos || !SameCall(line, read))) line = CallWithItsList(read);
    else if (c == std::string::npos) return;
    // What the text shows before the equation (the module copy's owner, a
    // complex part) stays.
    const size_t tilde = eqn.PEqn.find('~');
    // Without a tilde, npos + 1 wraps to 0 and the whole equation is searched for.
    const size_t at = s.find(eqn.PEqn.substr(tilde + 1));
    std::string before = at == std::string::npos ? std::string() : s.substr(0, at);
    if (!before.empty() && before.back() == '~') before.pop_back();
    s = before + Trim(line);
    return;
  }
  if (!EquationLine(eqn, line)) return;
  if (FormatInfo().WordWrap) {
    // A wrapped text: what the equation holds before the call, then the
    // statement as it was typed.
    const size_t first = line.find_first_not_of(" \t");
    const size_t last = line.find_last_not_of(" \t");
    // The character just before the call mark is dropped along with the mark. A mark at position 0
    // leaves nothing in front of the arrow.
    s = s.substr(0, mark > 0 ? mark - 1 : 0) + " <- " +
        (first == std::string::npos ? std::string() : line.substr(first, last - first + 1));
    return;
  }
  // Without word wrap only the part from CALL up to the next semicolon is kept, as a line can hold
  // several statements.
  if (const size_t c = Upper(line).find("CALL"); c != std::string::npos) line = line.substr(c);
  if (const size_t semi = line.find(';'); semi != std::string::npos) line.resize(semi);
  s = line;
}

// Replaces the number between "@" and "\" by the name of the block at that position in the list
// and keeps the backslash: with a block 3 named tank, "@3\x" becomes "tank\x". The rounds are
// limited to 101 for one text.
void FixAtSigns(std::string& s) {
  size_t from = 0;
  for (int round = 0; round < 101; ++round) {
    const size_t p = s.find('@', from);
    if (p == std::string::npos) return;
    const size_t q = s.find('\\', p);
    if (q == std::string::npos) return;
    const auto n = GroupedStrToInt(std::string_view(s).substr(p + 1, q - p - 1));
    if (!n) {
      // Not a set reference: leave it as written and look further on.
      from = p + 1;
      continue;
    }
    const auto& list = Blocks().blocks;
    // A number with no block behind it stays as digits, but its "@" is dropped.
    const std::string name =
        *n >= 0 && static_cast<size_t>(*n) < list.size() && list[static_cast<size_t>(*n)]
            ? list[static_cast<size_t>(*n)]->Name
            : s.substr(p + 1, q - p - 1);
    s = s.substr(0, p) + name + s.substr(q);
    // Goes on behind the inserted name, so an "@" within the name itself is not replaced again.
    from = p + name.size();
  }
}

namespace {
// True when nothing but number characters stands between the last "=" and the bracket, as in
// "x=5[m]". An empty stretch, as in "x=[", counts as well.
bool IsArrayConstant(const std::string& piece, size_t bracket) {
  const size_t eq = piece.rfind('=', bracket);
  if (eq == std::string::npos) return false;
  for (size_t k = eq + 1; k < bracket; ++k)
    if (std::string_view("0123456789E.").find(piece[k]) == std::string_view::npos) return false;
  return true;
}

// Whether the bracket at `bracket` follows a number (blanks between allowed):
// "3 [s]" gives the units of the constant, not a subscript. A name may end
// in digits ("x3[2]"), so the word before the bracket must begin as a
// number does.
bool FollowsNumber(const std::string& piece, size_t bracket) {
  size_t end = bracket;
  while (end > 0 && piece[end - 1] == ' ') --end;
  size_t start = end;
  auto numberChar = [&](size_t k) {
    const char c = piece[k];
    if ((c >= '0' && c <= '9') || c == '.' || c == 'E' || c == 'e') return true;
    // The sign of an exponent: 1E-5.
    return (c == '-' || c == '+') && k > 0 && (piece[k - 1] == 'E' || piece[k - 1] == 'e') && k >= 2 &&
           ((piece[k - 2] >= '0' && piece[k - 2] <= '9') || piece[k - 2] == '.');
  };
  auto nameChar = [&](size_t k) {
    const unsigned char c = static_cast<unsigned char>(piece[k]);
    return std::isalnum(c) || c == '_' || c == '$' || c == '.' || c >= 128;
  };
  while (start > 0 && (numberChar(start - 1) || nameChar(start - 1))) --start;
  if (start == end) return false;
  // The word was followed back to its beginning, so "x3" starts with x and is a name, while "1E-5"
  // is a number. A word such as "3x" passes here but fails the loop below.
  const char first = piece[start];
  if (!((first >= '0' && first <= '9') || first == '.')) return false;
  for (size_t k = start; k < end; ++k)
    if (!numberChar(k)) return false;
  return true;
}

// Replaces each index expression in the first bracket by its value. It is all or nothing: if one
// index is a range with ".." or cannot be evaluated, the piece comes back as it was.
std::string EvaluatePiece(const std::string& piece) {
  const size_t p = piece.find('[');
  if (p == std::string::npos || IsArrayConstant(piece, p) || FollowsNumber(piece, p)) return piece;
  std::string out = piece;
  int depth = 1;
  size_t b = p + 1;
  for (size_t k = p + 1; k < out.size() && depth > 0; ++k) {
    const char c = out[k];
    if (c == '[') ++depth;
    if (c != ']' && c != ',' && c != ';') continue;
    if (c == ']') --depth;
    const std::string e = out.substr(b, k - b);
    if (e.find("..") != std::string::npos) return piece;
    // An expression that cannot be evaluated is normal here, so the error state from before is
    // restored and the attempt leaves no trace.
    const int saved = ErrorState;
    ClearError();
    const int v = e.empty() ? -999 : EvaluateIndexExpression(out, static_cast<int>(b), static_cast<int>(k) - 1);
    const bool failed = ErrorState != 0 || v == -999;
    ErrorState = saved;
    if (failed) return piece;
    const std::string r = std::to_string(v);
    // The text may change length, so k is moved to the delimiter behind the new number. In
    // "x[1+1,3]" the first index becomes 2, the text "x[2,3]", k the comma at 3 and b the next
    // index at 4.
    out = out.substr(0, b) + r + out.substr(k);
    k = b + r.size();
    b = k + 1;
  }
  return out;
}
}  // namespace

std::string EvaluateSubscripts(const std::string& s) {
  std::string out;
  size_t pos = 0;
  while (pos < s.size()) {
    const size_t open = s.find('[', pos);
    size_t close = open == std::string::npos ? std::string::npos : s.find(']', open);
    // A nested subscript closes at its outermost "]".
    if (close != std::string::npos) {
      // If the brackets never balance, close keeps the first "]" found above.
      int depth = 0;
      for (size_t k = open; k < s.size(); ++k) {
        if (s[k] == '[') ++depth;
        if (s[k] == ']' && --depth == 0) {
          close = k;
          break;
        }
      }
    }
    if (open == std::string::npos || close == std::string::npos) {
      out += s.substr(pos);
      break;
    }
    out += EvaluatePiece(s.substr(pos, close + 1 - pos));
    pos = close + 1;
  }
  return out;
}

std::string MarkName(const std::string& nameIn, const std::string& t, char mark, bool complex,
                     bool& foundRed) {
  std::string name = nameIn;
  // Complex variables are stored as real and imaginary parts, but the text has the plain name:
  // "z_r" is searched for as "z".
  if (complex && name.size() > 2) {
    const std::string un = Upper(name);
    size_t p = un.find("_R");
    if (p == std::string::npos) p = un.find("_I");
    if (p != std::string::npos && p == un.size() - 2) name.resize(name.size() - 2);
  }
  if (name.empty()) return t;
  const std::string un = Upper(name);
  const std::string ut = Upper(t);
  std::string out;
  size_t from = 0;
  for (;;) {
    const size_t p = ut.find(un, from);
    if (p == std::string::npos) break;
    // Only whole names are marked: T is not marked inside T1. A miss moves on by one character, so
    // a later match that overlaps it is still found.
    if (IsDelimitedNameAt(un, ut, static_cast<int>(p), NameDelimiters)) {
      out += t.substr(from, p - from);
      out += mark;
      // Writes the variable's own spelling, so the marked name may change case against the text.
      // The closing mark must be the character code right after its opening mark, for bold and for
      // red.
      out += name;
      out += static_cast<char>(mark + 1);
      if (mark == kMarkRed) foundRed = true;
      from = p + un.size();
    } else {
      out += t.substr(from, p + 1 - from);
      from = p + 1;
    }
  }
  out += t.substr(from);
  return out;
}

}  // namespace zor

namespace zor {

namespace {

template <class F>
bool ForEachVarOperand(const BlockRec& b, const EquationRec& e, F&& f) {
  const auto& pol = e.PolArray;
  for (size_t i = 0; i < pol.size(); ++i) {
    const int32_t t = pol[i];
    if (t == tok::EndOfCode) break;
    if (t > 0 || !tok::HasArgWord(t)) continue;
    if (i + 1 >= pol.size()) break;
    const int v = pol[++i];
    if (t != tok::Var) continue;
    if (v < 1 || v > b.NVars()) return false;
    f(v);
  }
  return true;
}
}  // namespace

bool OpenVariableSubset(BlockRec& block, const std::vector<int>& varNos) {
  VarInfoCaller caller;
  caller.unitsMode = true;
  caller.onlyBlock = &block;
  caller.onlyVars = varNos;
  return VarInfoDialog().Open(caller);
}

std::string ResidualStatusText(BlockRec& block, const EquationRec& eqn, bool showUnits) {
  if (eqn.PolArray.empty()) return {};
  std::vector<int> order;
  if (!ForEachVarOperand(block, eqn, [&](int v) {
        // Each variable is shown once, in the order of its first use. A bad variable number gives
        // an empty text and not half a list.
        if (std::find(order.begin(), order.end(), v) == order.end()) order.push_back(v);
      }))
    return {};
  std::string s = " ";
  for (int v : order) {
    const VariableRec& var = block.Var(v);
    s += var.Name + "=" + FormatNumber(var.Value, var.DisplayF);
    if (showUnits && !var.Units.empty()) s += " [" + var.Units + "]";
    s += "   ";
  }
  // Done once on the finished text, so set references in the variable names are shown as block
  // names.
  FixAtSigns(s);
  return s;
}

std::string UnitsFieldText(const EquationRec& eqn) {
  if (!eqn.DoCheckUnits) return " X ";
  // No check is made here, so an equation still at -9 shows the question mark.
  return eqn.UnitsOK == 0 ? "OK " : " ? ";
}

void ToggleUnitChecking(EquationRec& eqn, bool keepList) {
  eqn.DoCheckUnits = !eqn.DoCheckUnits;
  if (keepList) {
    // The list is keyed by the equation's text without its leading tilde, so the same form must be
    // used for adding and removing. Testing for presence first keeps the text from being entered
    // twice.
    std::string t = eqn.PEqn;
    if (!t.empty() && t.front() == '~') t.erase(0, 1);
    auto& list = NoUnitCheckList();
    const auto it = std::find(list.begin(), list.end(), t);
    if (eqn.DoCheckUnits && it != list.end()) list.erase(it);
    if (!eqn.DoCheckUnits && it == list.end()) list.push_back(t);
  }
  MarkDocumentChanged();
}

bool EquationVariableSubset(BlockRec& block, const EquationRec& eqn, std::vector<int>& varNos) {
  varNos.clear();
  bool module = false;
  ForEachVarOperand(block, eqn, [&](int v) {
    if (std::find(varNos.begin(), varNos.end(), v) != varNos.end()) return;
    varNos.push_back(v);
    // An "@" at the start of a name makes the result false, yet varNos is still filled completely.
    if (!block.Var(v).Name.empty() && block.Var(v).Name[0] == '@') module = true;
  });
  return !module;
}

}  // namespace zor
