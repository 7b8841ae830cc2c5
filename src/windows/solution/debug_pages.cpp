/*
 * Turns the state a compilation or solution left in the block, routine and variable records into
 * diagnostic pages: texts placed by line and column, with click targets kept by line.
 * BuildDebugPage picks a builder by mode, the builder writes through a PageWriter, and
 * DebugPageText flattens the result to plain lines. The units walk is shared: FindUnitProblems
 * hands its findings to a callback, which either fills the page or adds lines to a ConsoleText.
 * Several walks switch the current block or clear the error state, so they put the former block
 * back before they return. The functions at the end act on a click by moving the editor selection
 * or opening a dialog.
 */
#include "windows/solution/debug_pages.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>

#include "app/child_windows.h"
#include "core/binio.h"
#include "core/errors.h"
#include "core/message_ids.h"
#include "core/model.h"
#include "core/numformat.h"
#include "core/charsets.h"
#include "core/options.h"
#include "core/textutil.h"
#include "core/tokens.h"
#include "equations/directives.h"
#include "equations/routines.h"
#include "equations/report.h"
#include "solver/guesslimits.h"
#include "solver/solver_state.h"
#include "tables/table_model.h"
#include "tables/table_view.h"
#include "units/check/unitcheck.h"
#include "windows/solution/residuals_listing.h"
#include "windows/solution/solution_window.h"
#include "windows/solution/varinfo.h"

namespace zor {

namespace {

constexpr char kLinkText[] = "Computational Flow Window";
constexpr int kUnitCheckHelp = 259;
// The message above the list of variables used once is cut after this many bytes, wherever that
// falls: one of 150 bytes gives lines of 104 and 46.
constexpr size_t kOnceSplit = 104;

// Writes the texts and click targets of a page line by line.
class PageWriter {
 public:
  explicit PageWriter(DebugPage& p) : p_(p) {}
  int line = 0;
  // Columns count from 1; column 0 means directly after the text before it, which is how Append
  // uses it. The line is the writer's current one, so a builder moves line first and writes
  // afterwards.
  void Write(int column, int look, std::string text, bool link = false) {
    p_.texts.push_back({line, column, look, std::move(text), link});
  }
  // Directly after the text before it on the line.
  void Append(int look, std::string text, bool link = false) { Write(0, look, std::move(text), link); }
  // A line holds one target, and a second call for the same line replaces the first. Lines skipped
  // on the way get default targets, so the vector can be indexed by line number.
  void Target(int atLine, DebugTarget t) {
    if (atLine < 0) return;
    if (static_cast<int>(p_.targets.size()) <= atLine) p_.targets.resize(static_cast<size_t>(atLine) + 1);
    p_.targets[static_cast<size_t>(atLine)] = std::move(t);
  }
  void Rule() { p_.rules.push_back(line); }

 private:
  // Held by reference, so the page must outlive the writer.
  DebugPage& p_;
};

// Takes off one leading mark only: "~~x" becomes "~x".
std::string WithoutTilde(const std::string& s) { return !s.empty() && s[0] == '~' ? s.substr(1) : s; }
// An empty equation text becomes one blank, so what is returned has at least one character.
std::string EquationText(const EquationRec& e) { return e.PEqn.empty() ? std::string(" ") : e.PEqn; }
// An equation's text without its "~", a CALL's output as the CALL statement
// was written.
std::string StatementAsWritten(const EquationRec& e) {
  std::string t = WithoutTilde(EquationText(e));
  FixCall(t, e);
  return t;
}
// Compares addresses, so a copy of the Main block would not count as Main.
bool IsMain(const BlockRec& b) { return &b == &MainBlock(); }

DebugTarget JumpTo(int line, std::string name = {}) {
  DebugTarget t;
  t.kind = DebugTarget::JumpToLine;
  t.editorLine = line;
  t.name = std::move(name);
  return t;
}

// For an equation of a block, routine is 0 and b is its block; for an equation of a routine, b is
// null and routine is the routine's number.
DebugTarget MenuOn(EquationRec* e, BlockRec* b, int routine) {
  DebugTarget t;
  t.kind = DebugTarget::EquationMenu;
  t.eqn = e;
  t.block = b;
  t.routine = routine;
  return t;
}

// Work marks of the missing-equations page, by variable number (entry 0
// unused): the line of the only use (-1 more than one), the settled or
// suspect mark, and the solution block of each variable.
struct Marks {
  // In use, 0 is a variable not yet judged, a negative value one that is settled (-i by block i,
  // -1 also for an input of a subprogram or module), and a positive value a suspect with the line
  // to jump to. The tests look only at zero and sign, so the two meanings of -1 do not disturb
  // each other.
  std::vector<int> extra, use, block;
  explicit Marks(const BlockRec& b)
      : extra(static_cast<size_t>(b.NVars()) + 1, 0),
        use(static_cast<size_t>(b.NVars()) + 1, 0),
        block(static_cast<size_t>(b.NVars()) + 1, 0) {
    for (int k = 1; k <= b.NVars(); ++k) block[static_cast<size_t>(k)] = b.Var(k).DebugBlock;
  }
};

// Every variable reference of an equation's code (duplicates kept), then the
// variables of its integrals.
template <class F>
void ForEachVariableToken(const BlockRec& b, const EquationRec& e, F&& f) {
  const auto& pol = e.PolArray;
  for (size_t i = 0; i < pol.size(); ++i) {
    const int32_t t = pol[i];
    if (t == tok::EndOfCode) break;
    // Positive entries and codes without an argument take one place and name no variable.
    if (t > 0 || !tok::HasArgWord(t)) continue;
    if (i + 1 >= pol.size()) break;
    // The argument word has to be consumed for each code that has one, not just for the variable
    // codes; otherwise the next turn would read the argument itself as a code.
    const int v = pol[++i];
    if ((t == tok::Var || t == tok::ImagVar) && v >= 1 && v <= b.NVars()) f(v);
  }
  for (const IntegralRec& in : e.Integrals)
    if (in.VarNo >= 1 && in.VarNo <= b.NVars()) f(in.VarNo);
}

// Fills extra. An input or output starts with the line of its header, which counts as its first
// use, so one that no equation mentions keeps that line and one that an equation does mention ends
// at -1. When the header cannot be placed in the text the marks stay 0 and nothing is listed as
// used once.
void CountVariableUses(const BlockRec& b, const std::string& editorText, Marks& m) {
  if (!IsMain(b)) {
    const int header = EditorLineAt(editorText, b.StartPos);
    if (header <= 0) return;
    for (int k : b.VarNoIns)
      if (k >= 1 && k <= b.NVars()) {
        m.extra[static_cast<size_t>(k)] = header;
        m.use[static_cast<size_t>(k)] = -1;
      }
    for (int k : b.VarNoOuts)
      if (k >= 1 && k <= b.NVars()) m.extra[static_cast<size_t>(k)] = header;
  }
  for (const auto& up : b.Equations) {
    if (!up) continue;
    // A variable written twice in one equation still has one place of use.
    for (int v : EquationVariables(b, *up)) {
      int& x = m.extra[static_cast<size_t>(v)];
      x = x == 0 ? up->LineNo : -1;
    }
  }
}

// Returns the first equation in stored order, or null when no equation carries this block number;
// FindBadBlock takes null as a gap in the numbering.
const EquationRec* FirstOfSolutionBlock(const BlockRec& b, int i) {
  for (const auto& up : b.Equations)
    if (up && up->Block == i) return up.get();
  return nullptr;
}

// Touches only variables still at 0 and in use, so a settled variable stays settled and an earlier
// suspect keeps its first line. The line is raised to at least 1 because only a positive mark is
// listed.
void MarkSuspect(const BlockRec& b, const EquationRec& e, int blockNo, Marks& m) {
  for (int v : EquationVariables(b, e)) {
    const size_t k = static_cast<size_t>(v);
    if (m.use[k] == 0 && b.Var(v).InUse > 0) {
      m.use[k] = std::max(e.LineNo, 1);
      m.block[k] = blockNo;
    }
  }
}

// A solution block with fewer equations than unknowns of its own. The
// blocking keeps the unknowns that no equation determines in the block of
// the equations that use them, where a block of its own would have none.
bool UnderDetermined(const BlockRec& b, int i, const Marks& m) {
  // The unknowns counted are those assigned to block i that no earlier block has settled. With 2
  // equations and 3 such unknowns the block is short of one; equal numbers pass.
  int equations = 0, unknowns = 0;
  for (const auto& up : b.Equations)
    if (up && up->Block == i) ++equations;
  for (int k = 1; k <= b.NVars(); ++k)
    if (b.Var(k).InUse > 0 && m.block[static_cast<size_t>(k)] == i && m.use[static_cast<size_t>(k)] == 0) ++unknowns;
  return unknowns > equations;
}

// Walks the solution blocks in order, settling variables as it goes, and stops at the first block
// that is short of equations or has none. The heading prints one less than the number returned:
// block 4 short of an equation gives 5 and is shown as 4. The marks left in m.use decide which
// variables the page lists.
int FindBadBlock(const BlockRec& b, Marks& m) {
  const int n = b.Blocks;
  int bad = n + 1;
  for (int i = 1; i <= n; ++i) {
    const EquationRec* e = FirstOfSolutionBlock(b, i);
    if (e != nullptr && UnderDetermined(b, i, m)) {
      bad = i + 1;
      for (const auto& up : b.Equations)
        if (up && up->Block == i) MarkSuspect(b, *up, i, m);
      break;
    }
    if (e != nullptr) {
      // The negative mark takes these variables out of later counts of unknowns and keeps
      // MarkSuspect away from them.
      for (int v : EquationVariables(b, *e))
        if (m.use[static_cast<size_t>(v)] == 0 && b.Var(v).InUse > 0) m.use[static_cast<size_t>(v)] = -i;
      continue;
    }
    // Block i has no equations at all, so the suspects are looked for in the next block that has
    // one.
    bad = i < n ? i + 1 : i;
    int j = bad;
    const EquationRec* first = nullptr;
    for (; j <= n; ++j)
      if ((first = FirstOfSolutionBlock(b, j)) != nullptr) break;
    if (first != nullptr) {
      MarkSuspect(b, *first, j, m);
      // Suspicion spreads forward from block j + 2: an equation that holds a suspect makes its
      // other unjudged variables suspects too. It is a single pass in block order, so a variable
      // marked in one block can carry the mark on to later ones.
      for (int k = j + 2; k <= n; ++k)
        for (const auto& up : b.Equations) {
          if (!up || up->Block != k) continue;
          const auto vars = EquationVariables(b, *up);
          if (std::any_of(vars.begin(), vars.end(), [&](int v) { return m.use[static_cast<size_t>(v)] > 0; }))
            MarkSuspect(b, *up, k, m);
        }
    }
    break;
  }
  return bad;
}

// ---- Redundant equations ----

void AddOnce(std::vector<EquationRec*>& list, EquationRec* e) {
  if (std::find(list.begin(), list.end(), e) == list.end()) list.push_back(e);
}

// String variables and those with a negative use count are left out, so sharing only such a
// variable does not relate two equations.
std::set<std::string> RelatedNames(const BlockRec& b, const EquationRec& e) {
  std::set<std::string> names;
  for (int v : EquationVariables(b, e)) {
    const VariableRec& var = b.Var(v);
    if (!var.isStringVar && var.InUse >= 0) names.insert(var.UCName);
  }
  return names;
}

// The names come from e alone and do not grow during the loop, so equations are reached in one
// step and not through a chain of shared variables. e matches itself, and AddOnce keeps it from
// being listed twice.
void AddRelatedEquations(BlockRec& b, const EquationRec& e, std::vector<EquationRec*>& list) {
  const auto names = RelatedNames(b, e);
  for (auto& up : b.Equations) {
    if (!up) continue;
    for (int v : EquationVariables(b, *up))
      if (names.count(b.Var(v).UCName) != 0) {
        AddOnce(list, up.get());
        break;
      }
  }
}

// Searches in three ways: repeated texts, equations that determine nothing new, and, only when
// both found nothing, solution blocks whose counts differ. It refills memory.redundant from
// scratch and may change m.block on the way.
void FindRedundantEquations(BlockRec& b, Marks& m, DebugMemory& memory) {
  auto& list = memory.redundant;
  list.clear();
  // Duplicates, letter case ignored.
  std::vector<std::string> seen;
  for (auto& up : b.Equations) {
    if (!up) continue;
    const std::string u = UpperCase(EquationText(*up));
    // Only the later copies go on the list; the first one written is kept out, as it is the one
    // that can stay.
    if (std::find(seen.begin(), seen.end(), u) != seen.end())
      AddOnce(list, up.get());
    else
      seen.push_back(u);
  }
  memory.didDuplicateSearch = true;
  // Equations whose unknowns were all settled in earlier blocks.
  for (auto& up : b.Equations) {
    if (!up) continue;
    EquationRec* e = up.get();
    // In Main, the first equation with block number 0 that is not listed yet is added with its
    // relatives and ends this walk. In a subprogram or module such equations are passed over.
    if (e->Block == 0) {
      if (IsMain(b) && std::find(list.begin(), list.end(), e) == list.end()) {
        list.push_back(e);
        AddRelatedEquations(b, *e, list);
        break;
      }
      continue;
    }
    if (e->Block < 0) continue;
    const auto vars = EquationVariables(b, *e);
    // An equation of block 5 whose variables belong to blocks 2, 3 and 4 has no unknown left to
    // determine. One without variables meets the test as well, since none_of is true for an empty
    // list.
    if (std::none_of(vars.begin(), vars.end(), [&](int v) { return m.block[static_cast<size_t>(v)] >= e->Block; })) {
      AddOnce(list, e);
      AddRelatedEquations(b, *e, list);
    }
  }
  // The count by blocks would blame a whole block, so it runs only when no single equation could
  // be named.
  if (!list.empty()) return;
  // A solution block with more equations than unknowns of its own.
  for (int j = 1; j <= b.Blocks; ++j) {
    int count = 0;
    std::set<std::string> names;
    for (auto& up : b.Equations) {
      if (!up || up->Block != j) continue;
      ++count;
      for (int v : EquationVariables(b, *up)) {
        int& db = m.block[static_cast<size_t>(v)];
        // A variable belongs to the first block that reaches it. Setting its mark to j lets other
        // equations of block j meet it again, where the set absorbs the repeat, while later blocks
        // see a smaller number and skip it.
        if (db < j) continue;
        db = j;
        if (!b.Var(v).isStringVar) names.insert(b.Var(v).UCName);
      }
    }
    // With 3 equations and 2 different names, all 3 equations are listed and the search ends at
    // this block.
    if (static_cast<int>(names.size()) != count) {
      for (auto& up : b.Equations)
        if (up && up->Block == j) AddOnce(list, up.get());
      return;
    }
  }
}

// The sign of dof chooses the wording: 0 or more for missing equations, below 0 for too many. It
// ends on the last line it wrote without stepping below it, so the caller must advance before
// writing more.
void WriteDebugHeading(PageWriter& w, const BlockRec& b, int dof, int badBlock, int listed) {
  if (dof >= 0) {
    if (dof == 0) {
      w.Write(1, kLookBlue, std::string(b.isSubProgram ? "Subprogram " : "Module ") + b.Name +
                                " is missing equations that may involve  one or more of the following variables.");
    } else if (dof == 1) {
      w.Write(1, kLookBlue, "Your problem definition is missing ");
      w.Append(kLookBlue, "one equation that likely involves");
      w.Append(kLookBlue, " one or more of the following variables.");
    } else {
      w.Write(1, kLookBlue, "Your problem definition is missing ");
      w.Append(kLookBlue, std::to_string(dof));
      w.Append(kLookBlue, " equations that likely involve");
      w.Append(kLookBlue, " one or more of the following variables.");
    }
    ++w.line;
    w.Write(1, kLookBlue, LoadMessage(kMsgVariableClickHint));
    w.Append(kLookGreen, kLinkText, true);
    ++w.line;
    w.Write(1, kLookBlue, " may also help to identify the problem.");
    if (badBlock >= 1) {
      // badBlock is one above the block it names, as FindBadBlock returns it; 0 leaves the
      // sentence out.
      std::string s = "  The problem seems to occur at block " + std::to_string(badBlock - 1);
      if (!IsMain(b)) s += std::string(b.isSubProgram ? " in Subprogram " : " in Module ") + b.Name;
      w.Append(kLookBlue, s + ".");
    }
    return;
  }
  const std::string n = std::to_string(-dof);
  if (listed > 0) {
    w.Write(1, kLookBlue, "Your problem definition contains " + n +
                              " too many equations.  The redundant equation(s) may appear in the list");
    ++w.line;
    w.Write(1, kLookBlue, "below.  Click on the equation to show its location in the Equations Window.");
    ++w.line;
  } else {
    w.Write(1, kLookBlue, "Your problem definition contains " + n + " too many equations.");
    ++w.line;
  }
  w.Write(1, kLookBlue, "The ");
  w.Append(kLookGreen, kLinkText, true);
  w.Append(kLookBlue, " may help to identify the problem.");
}

// Numbers outside 1 to NVars are dropped. When nothing is left, the order falls back to the
// variable numbers, so a block without an alphabetical index still gets its lists.
std::vector<int> AlphaOrder(const BlockRec& b) {
  std::vector<int> order;
  for (int16_t k : b.AlphaVar)
    if (k >= 1 && k <= b.NVars()) order.push_back(k);
  if (order.empty())
    for (int k = 1; k <= b.NVars(); ++k) order.push_back(k);
  return order;
}

void WriteOnceList(PageWriter& w, const BlockRec& b, const Marks& m, DebugPage& p) {
  bool first = true;
  for (int k : AlphaOrder(b)) {
    const VariableRec& v = b.Var(k);
    const int line = m.extra[static_cast<size_t>(k)];
    // Only a positive mark is a single use: 0 was never met and -1 was met more than once. Names
    // beginning with "@" are internal and are not shown.
    if (line <= 0 || v.Name.empty() || v.Name[0] == '@') continue;
    if (first) {
      first = false;
      const std::string msg = LoadMessage(kMsgVariablesAppearOnce);
      w.Write(1, kLookBlue, msg.substr(0, std::min(msg.size(), kOnceSplit)));
      ++w.line;
      if (msg.size() > kOnceSplit) {
        w.Write(1, kLookBlue, msg.substr(kOnceSplit));
        ++w.line;
      }
      w.Write(1, kLookRedUnderline, LoadMessage(kMsgVariableHeading));
    }
    // Stepping before the write puts the first variable just below the heading and leaves line on
    // the last entry. When no variable qualifies, neither the heading nor a step is made.
    ++w.line;
    w.Write(2, kLookPlain, v.Name);
    w.Target(w.line, JumpTo(line, v.Name));
    p.once.push_back(v.Name);
  }
}

// A negative dof leads to the list of redundant equations, any other to the suspect variables; the
// variables used once follow in both cases. CountVariableUses must run first, because the outputs'
// marks and the last list read extra.
void BuildMissingPage(DebugPage& p, BlockRec& b, DebugMemory& memory) {
  PageWriter w(p);
  const std::string text = Editor().Text();
  Marks m(b);
  const int dof = DebugDegreesOfFreedom(b);
  p.dof = dof;
  CountVariableUses(b, text, m);
  bool listed = false;
  if (dof < 0) {
    // The list found by an earlier build is reused, and an empty one is searched for again. It
    // holds bare pointers to equations, so the owner of memory has to clear it before those
    // equations are destroyed.
    if (memory.redundant.empty()) FindRedundantEquations(b, m, memory);
    p.badBlock = 0;
    listed = true;
    WriteDebugHeading(w, b, dof, 0, static_cast<int>(memory.redundant.size()));
    if (!memory.redundant.empty()) {
      w.line += 2;
      for (EquationRec* e : memory.redundant) {
        const std::string t = Trim(StatementAsWritten(*e));
        w.Write(1, kLookPlain, t.empty() ? std::string(" ") : t);
        w.Target(w.line, JumpTo(EditorLineAt(text, EditorPlace(e->SelBeg - 1))));
        p.redundant.push_back(t);
        ++w.line;
      }
    }
  } else {
    p.badBlock = FindBadBlock(b, m);
    // An output whose extra is still positive was met in the header but in no equation. It is made
    // a suspect with 99, and its jump line is then taken from extra, the line of the header.
    if (!IsMain(b))
      for (int k : b.VarNoOuts)
        if (k >= 1 && k <= b.NVars() && m.extra[static_cast<size_t>(k)] > 0) m.use[static_cast<size_t>(k)] = 99;
    for (int k : AlphaOrder(b)) {
      const VariableRec& v = b.Var(k);
      const int use = m.use[static_cast<size_t>(k)];
      if (v.Name.empty() || v.Name[0] == '@' || use <= 0) continue;
      // The heading waits for the first suspect, so listed also tells afterwards whether the page
      // has anything above the list of single uses.
      if (!listed) {
        listed = true;
        WriteDebugHeading(w, b, dof, p.badBlock, 0);
        w.line += 2;
        w.Write(1, kLookRedUnderline, LoadMessage(kMsgVariableHeading));
        if (dof > 0) w.Write(31, kLookRedUnderline, LoadMessage(kMsgBlockHeading));
      }
      ++w.line;
      w.Write(2, kLookPlain, v.Name);
      if (dof > 0) w.Write(32, kLookPlain, std::to_string(m.block[static_cast<size_t>(k)]));
      const int line = use == 99 ? m.extra[static_cast<size_t>(k)] : use;
      w.Target(w.line, JumpTo(line, v.Name));
      p.suspects.push_back(v.Name);
    }
  }
  if (listed) {
    w.line += 2;
    WriteOnceList(w, b, m, p);
  } else {
    WriteOnceList(w, b, m, p);
    w.line += 2;
    w.Write(1, kLookBlue, LoadMessage(kMsgNoMoreDebugInformation));
  }
  // line is the index of the last line used, so the count is one more, plus one blank line at the
  // end.
  p.lines = w.line + 2;
}

// ---- Constrained variables and equations ----

bool ConstrainedFilter(const BlockRec& b) { return IsMain(b) || (b.isSubProgram && b.inUse && b.NCalls > 0); }

std::string Cut30(const std::string& s) { return CutToChars(s, 30); }

void BuildConstrainedPage(DebugPage& p) {
  PageWriter w(p);
  p.clickColumns = 75;
  bool anyVar = false, anyEqn = false;
  for (auto& bp : Blocks().blocks) {
    if (!bp || !ConstrainedFilter(*bp)) continue;
    BlockRec& b = *bp;
    for (int k : AlphaOrder(b)) {
      const VariableRec& v = b.Var(k);
      // An input gets its value from the call and is not solved for, so its limits are not
      // examined.
      if (std::find(b.VarNoIns.begin(), b.VarNoIns.end(), k) != b.VarNoIns.end()) continue;
      // A limit can be another variable of the block; its present value then takes the place of
      // the fixed number, both in the test and in the column shown.
      const double lower =
          v.LowerVarNo > 0 && v.LowerVarNo <= b.NVars() ? b.Var(v.LowerVarNo).Value : v.Lower;
      const double upper =
          v.UpperVarNo > 0 && v.UpperVarNo <= b.NVars() ? b.Var(v.UpperVarNo).Value : v.Upper;
      if (IsNotSet(v.Value) || v.isStringVar) continue;
      // The lower limit is tried first, so a variable whose two limits both equal its value is
      // reported at the lower one. The flag travels in the target, and OpenConstrainedVariable
      // uses it to choose the field that gets the focus.
      const bool atLower = lower >= v.Value || HeldAtLimit(v.Value, lower);
      if (!atLower && !(upper <= v.Value || HeldAtLimit(v.Value, upper))) continue;
      if (!anyVar) {
        anyVar = true;
        ++w.line;
        w.Write(1, kLookRedUnderline, LoadMessage(kMsgConstrainedVariables));
        ++w.line;
        w.Write(1, kLookUnderline, LoadMessage(kMsgVariableCaption));
        w.Write(21, kLookUnderline, LoadMessage(kMsgValueCaption));
        w.Write(36, kLookUnderline, LoadMessage(kMsgLowerCaption));
        w.Write(51, kLookUnderline, LoadMessage(kMsgUpperCaption));
        w.Write(66, kLookUnderline, "Routine");
      }
      ++w.line;
      const std::string name = !v.Name.empty() && v.Name[0] == '@' ? ExpandBlockReferences(v.Name, 30) : v.Name;
      w.Write(1, kLookPlain, name);
      w.Write(21, kLookPlain, Cut30(FormatNumber(v.Value, v.DisplayF)));
      w.Write(36, kLookPlain, Cut30(FormatNumber(lower, v.DisplayF)));
      w.Write(51, kLookPlain, Cut30(FormatNumber(upper, v.DisplayF)));
      w.Write(66, kLookPlain, b.Name);
      DebugTarget t;
      t.kind = DebugTarget::ConstrainedVariable;
      t.block = &b;
      t.varNo = k;
      t.atLower = atLower;
      w.Target(w.line, t);
      p.constrainedVariables.push_back(name);
    }
  }
  w.line += 3;
  const double tol = StopCriteria().ResidTol;
  for (auto& bp : Blocks().blocks) {
    if (!bp || !ConstrainedFilter(*bp)) continue;
    BlockRec& b = *bp;
    for (auto& up : b.Equations) {
      // The comparison takes the size without the sign: with a tolerance of 1e-6, a residual of
      // -0.002 is listed. Written in the negated form it also skips a NaN, which compares false.
      if (!up || IsNotSet(up->RelRes) || !(std::fabs(up->RelRes) > tol)) continue;
      if (!anyEqn) {
        anyEqn = true;
        w.Write(1, kLookRedUnderline, LoadMessage(kMsgConstrainedEquations));
        ++w.line;
      }
      std::string t = StatementAsWritten(*up);
      if (!t.empty() && t[0] == '@') t = ExpandBlockReferences(t);
      // The name goes in front after the block references were expanded, so the test for a leading
      // "@" sees the equation's own first character.
      if (!IsMain(b)) t = b.Name + ": " + t;
      w.Write(1, kLookPlain, t);
      w.Target(w.line, MenuOn(up.get(), &b, 0));
      p.constrainedEquations.push_back(t);
      ++w.line;
    }
  }
  w.line += 2;
  if (anyVar) {
    w.Write(1, kLookGreen, LoadMessage(kMsgVariableInfoClickHint));
    ++w.line;
  }
  if (anyEqn) w.Write(1, kLookGreen, LoadMessage(kMsgEquationClickHint));
  p.lines = w.line + 2;
}

// ---- Check Units ----

// One equation whose units disagree, as the Check Units page shows it. The
// texts hold while the call that gives them lasts.
struct UnitFinding {
  std::string_view title;     // shown above the equation, below a rule; empty: none
  std::string_view equation;  // the equation as the page shows it
  std::string_view message;   // what its units say
  EquationRec* eqn = nullptr;
  BlockRec* block = nullptr;  // nullptr: a routine's equation
  int routine = 0;            // the routine of a routine's equation
};

// What the Check Units page shows after the equations.
struct UnitFindingsEnd {
  int problems = 0;
  std::vector<std::string> variablesWithoutUnits;
  std::string variablesMessage;  // the line naming them ("" when there are none)
  // The message closing the page: the click hint when it lists equations, a
  // clean check when it lists nothing at all; 0 none.
  int Closing() const {
    if (problems > 0) return kMsgEquationClickHint;
    // Variables without units alone give 0: there is no equation to click, yet the message that
    // nothing was found would not be true.
    return variablesWithoutUnits.empty() ? kMsgNoUnitProblems : 0;
  }
};

// A text as a page line shows it (block references named, cut to the
// line's length): the text itself when nothing changes, else the copy made
// in scratch.
std::string_view ExpandedText(std::string_view s, std::string& scratch) {
  // The view returned points into scratch, so it lasts only until scratch is changed or destroyed.
  scratch = ExpandBlockReferences(s);
  return scratch;
}
inline std::string_view ShownText(std::string_view s, std::string& scratch) {
  // The usual case makes no copy: the view still points at the caller's text, which must stay
  // alive while it is used.
  if (s.size() <= 255 && std::memchr(s.data(), '@', s.size()) == nullptr) return s;
  return ExpandedText(s, scratch);
}

// A block equation as the page shows it: without its "~", a CALL's output
// as the CALL statement was written, block references named.
std::string_view ShownEquation(const EquationRec& e, std::string& scratch) {
  // The blank stands in for an empty text, so reading the first character below is valid.
  std::string_view s = e.PEqn.empty() ? std::string_view(" ") : std::string_view(e.PEqn);
  if (s[0] == '~') s.remove_prefix(1);
  std::string call(s);
  FixCall(call, e);
  // FixCall works on a string, so it gets a copy. When it changed nothing, the view of the
  // record's own text is returned; a view of the local copy would dangle after the return.
  if (call != s) {
    scratch = ExpandBlockReferences(call);
    return scratch;
  }
  return ShownText(s, scratch);
}

// Works on Main, or on a called block that is neither external nor private, and makes it the
// current block while its equations are judged. Results go to found one at a time and are counted
// in end.problems, which runs on from block to block.
template <class Found>
void FindBlockUnitProblems(BlockRec& b, UnitFindingsEnd& end, Found& found) {
  if (!IsMain(b) && !(b.NCalls > 0 && !b.isExternal && !b.isPrivate)) return;
  BlockRec* held = &CurrentBlock();
  SetCurrentBlock(IsMain(b) ? nullptr : &b);
  const bool showLocal = FormatInfo().ShowLocal;
  bool first = true;
  std::string scratch, title, shownEquation, shownMessage;
  for (auto& up : b.Equations) {
    if (!up) continue;
    // The verdict the check after the compilation found, while it holds.
    std::string_view message;
    const int id = EquationUnitVerdict(*up, kUnitCheckHelp, scratch, message);
    if (id == 0 || id == kMsgLookupNotFound) continue;
    // With local results hidden, equations that hold an "@" name are passed over.
    if (!showLocal && up->PEqn.find('@') != std::string::npos) continue;
    UnitFinding x;
    if (first) {
      // The title goes with the first finding, so a block without problems leaves no heading
      // behind.
      first = false;
      // Main, when it comes first, needs no title.
      if (!(IsMain(b) && end.problems == 0)) {
        title = IsMain(b) ? std::string("Main Program")
                          : std::string(b.isSubProgram ? "Subprogram " : "Module ") + b.Name;
        x.title = title;
      }
    }
    x.equation = ShownEquation(*up, shownEquation);
    x.message = ShownText(message, shownMessage);
    x.eqn = up.get();
    x.block = &b;
    // Counted only after the title was decided. Counting earlier would make Main's first finding
    // look as if another had come before it, and Main would always get a title.
    ++end.problems;
    found(x);
  }
  ClearError();
  // A null argument stands for Main, so a held Main block is turned back into null.
  SetCurrentBlock(held == &MainBlock() ? nullptr : held);
}

// The variables of the Main block, in alphabetical order, that have no units
// at all and stand in an equation beside others that have units.
std::vector<std::string> VariablesWithoutUnits(BlockRec& b) {
  BlockRec* held = &CurrentBlock();
  SetCurrentBlock(IsMain(b) ? nullptr : &b);
  // Only a variable without units (blank, not a string) is named, and only
  // beside a variable or number with units: once each of them is named, or
  // when no variable of the block has units and an equation no number with
  // units, an equation has nothing to add.
  enum : char { kHasUnits, kBare, kListed };
  // Starting at kHasUnits keeps string variables out: they are never counted as bare.
  std::vector<char> state(static_cast<size_t>(b.NVars()) + 1, kHasUnits);
  int unnamed = 0;
  bool unitsInBlock = false;
  for (int k = 1; k <= b.NVars(); ++k) {
    const VariableRec& v = b.Var(k);
    if (v.isStringVar) continue;
    if (v.Units.empty() || v.Units.find_first_not_of(' ') == std::string::npos) {
      state[static_cast<size_t>(k)] = kBare;
      ++unnamed;
    } else {
      unitsInBlock = true;
    }
  }
  for (auto& up : b.Equations) {
    if (unnamed == 0) break;
    if (!up || !up->DoCheckUnits) continue;
    // With no units on any variable of the block, only a number with units can give the equation
    // something to compare, so equations without one are skipped.
    if (!unitsInBlock && std::none_of(up->ConUnitsArray.begin(), up->ConUnitsArray.end(),
                                      [](int32_t u) { return u >= 1; }))
      continue;
    for (int v : VariablesWithoutUnitsBesideUnits(*up)) {
      char& s = state[static_cast<size_t>(v)];
      // The count goes down only at a variable's first naming. A variable met in three equations
      // counted three times would bring unnamed to 0 too soon and end the search early.
      if (s == kBare) --unnamed;
      s = kListed;
    }
  }
  std::vector<std::string> names;
  for (int16_t k : b.AlphaVar) {
    if (k < 1 || k > b.NVars() || state[static_cast<size_t>(k)] != kListed) continue;
    const VariableRec& v = b.Var(k);
    if (v.Name.empty() || v.Name[0] == '@') continue;
    names.push_back(v.Name);
  }
  SetCurrentBlock(held == &MainBlock() ? nullptr : held);
  return names;
}

// The walk that decides what the Check Units page shows: the equations of
// the routines called by this compilation and of the subprograms and
// modules in use when local results are shown, then those of the Main
// block, each given to found in page order; then the variables without
// units.
template <class Found>
UnitFindingsEnd FindUnitProblems(Found&& found) {
  // A named object, so that it lives from before the first check until the walk returns.
  const UnitCheckPassScope pass;
  UnitFindingsEnd end;
  BlockRec* held = &CurrentBlock();
  SetCurrentBlock(nullptr);
  if (FormatInfo().ShowLocal) {
    // Declared outside the loops because the views in x point into these strings while found runs.
    std::string title, equation, message, shownMessage;
    for (int n = 1; n <= RoutineCount(); ++n) {
      FuncProcRec* r = Routine(n);
      if (r == nullptr || !r->CalledThisCompile || r->FromLibrary || r->NPars <= 0) continue;
      bool first = true;
      for (auto& up : r->Eqns) {
        if (!up) continue;
        // The result of CheckUnits is read from ErrorState, so an error left from before would be
        // taken for this equation's. LoadMessage has to read the number before the second
        // ClearError below.
        ClearError();
        CheckUnits(up.get(), kUnitCheckHelp, n, false);
        if (ErrorState == 0) continue;
        UnitFinding x;
        message = LoadMessage(ErrorState);
        if (first) {
          first = false;
          title = std::string(r->NOuts > 0 ? "Procedure " : "Function ") + r->Name;
          x.title = title;
        }
        ClearError();
        equation = FormatRoutineEquation(WithoutTilde(EquationText(*up)));
        FixCall(equation, *up);
        x.equation = equation;
        x.message = ShownText(message, shownMessage);
        x.eqn = up.get();
        x.routine = n;
        ++end.problems;
        found(x);
      }
    }
    // Entry 0 is not visited here; the Main block gets its turn after this loop, so its findings
    // stand last.
    for (size_t i = 1; i < Blocks().blocks.size(); ++i) {
      BlockRec* b = Blocks().blocks[i].get();
      if (b != nullptr && !b->isExternal) FindBlockUnitProblems(*b, end, found);
    }
  }
  FindBlockUnitProblems(MainBlock(), end, found);
  ClearError();
  // Variables with no units at all: t = 3600 without a unit gives whatever
  // multiplies it the wrong units, and no equation shows a mismatch.
  end.variablesWithoutUnits = VariablesWithoutUnits(MainBlock());
  if (!end.variablesWithoutUnits.empty()) {
    std::string names;
    for (const std::string& name : end.variablesWithoutUnits) names += (names.empty() ? "" : ", ") + name;
    // The names must be in the placeholder before LoadMessage, which builds the line from it.
    SetPlaceholder(1, names);
    end.variablesMessage = LoadMessage(kMsgVariablesWithoutUnits);
  }
  SetCurrentBlock(held == &MainBlock() ? nullptr : held);
  return end;
}

void BuildCheckUnitsPage(DebugPage& p) {
  PageWriter w(p);
  // For a finding the writer goes one line down for a title, if there is one, then one for the
  // equation and one for its message, and ends on the line after it. The step at the start of the
  // next finding leaves that line blank.
  UnitFindingsEnd end = FindUnitProblems([&w](const UnitFinding& x) {
    if (!x.title.empty()) {
      ++w.line;
      w.Rule();
      w.Write(1, kLookBold, std::string(x.title));
    }
    ++w.line;
    const DebugTarget menu = MenuOn(x.eqn, x.block, x.routine);
    w.Write(1, kLookPlain, std::string(x.equation));
    w.Target(w.line, menu);
    ++w.line;
    // A routine's equation is reached from its message's line too.
    if (x.routine > 0) w.Target(w.line, menu);
    w.Write(1, kLookBlue, std::string(x.message));
    ++w.line;
  });
  if (!end.variablesMessage.empty()) {
    ++w.line;
    w.Write(1, kLookBlue, std::move(end.variablesMessage));
    ++w.line;
  }
  ++w.line;
  // Closing looks at the list of variables, so the list may be moved into the page only after this
  // call.
  if (const int closing = end.Closing(); closing != 0) w.Write(1, kLookGreen, LoadMessage(closing));
  p.lines = w.line + 2;
  p.unitProblems = end.problems;
  p.variablesWithoutUnits = std::move(end.variablesWithoutUnits);
}

// ---- Traceback ----

void BuildTracebackPage(DebugPage& p) {
  PageWriter w(p);
  w.line = 1;
  w.Write(1, kLookUnderline, "Routine");
  w.Write(19, kLookUnderline, "Call No.");
  w.Write(30, kLookUnderline, "Equation");
  ++w.line;
  const std::string text = Editor().Text();
  bool gray = false;
  for (const TracebackRec& r : TracebackList) {
    // Once an external entry is met, the entries after it are gray too, whether or not they are
    // external themselves.
    gray = gray || r.isExternal;
    const int look = gray ? kLookGray : kLookPlain;
    if (r.routineNo > 0) {
      const FuncProcRec* f = Routine(r.routineNo);
      w.Write(1, look, f != nullptr ? f->Name : std::string("?"));
      w.Write(20, look, std::to_string(r.callCount));
    } else if (r.block != nullptr) {
      w.Write(1, look, r.block->Name);
      // The Main block is not called, so it shows no call number.
      if (r.block != &MainBlock()) w.Write(20, look, std::to_string(r.callCount));
    }
    std::string eq;
    if (r.isPrivate) {
      eq = "Private Equation";
    } else if (r.eqn != nullptr) {
      eq = r.eqn->PEqn;
      // SelBeg and SelEnd count from 1 and text positions from 0. The editor's text is used only
      // when the record holds no text of its own and the range is valid.
      const int from = EditorPlace(r.eqn->SelBeg - 1), to = EditorPlace(r.eqn->SelEnd - 1);
      if (eq.empty() && r.eqn->SelBeg >= 1 && to >= from && static_cast<size_t>(from) < text.size())
        eq = Trim(text.substr(static_cast<size_t>(from), static_cast<size_t>(to - from)));
      if (eq.size() > 1 && eq[0] == '~') eq.erase(0, 1);
      FixCall(eq, *r.eqn);
      FixAtSigns(eq);
    }
    w.Write(30, look, eq);
    // An external or private equation gets no target, so its line leads nowhere in the editor.
    if (r.eqn != nullptr && !r.isExternal && !r.isPrivate) {
      // A statement may begin with the line break before it.
      size_t pos = static_cast<size_t>(std::max(EditorPlace(r.eqn->SelBeg - 1), 0));
      while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos]))) ++pos;
      const int line = EditorLineAt(text, static_cast<int>(pos));
      if (line > 0) w.Target(w.line, JumpTo(line));
    }
    ++w.line;
  }
  ++w.line;
  w.Write(1, kLookBlue, LoadMessage(kMsgJumpToLineHint));
  p.lines = w.line + 2;
}

}  // namespace

// ---- Pieces ----

const DebugTarget* DebugPage::TargetAt(int line) const {
  // Gives null both for a line beyond the stored targets and for one without an action. The
  // pointer is good only while the targets are not changed.
  if (line < 0 || line >= static_cast<int>(targets.size())) return nullptr;
  const DebugTarget& t = targets[static_cast<size_t>(line)];
  return t.kind == DebugTarget::None ? nullptr : &t;
}

// Unknowns minus equations: above 0 equations are missing, below 0 there are too many. In Main, 7
// referenced variables and 5 equations give 2. In a subprogram the inputs count as known, so 6
// variables, 2 inputs and 4 equations give 0.
int DebugDegreesOfFreedom(const BlockRec& b) {
  // Equations solved alone or by direct assignment left the set with their
  // unknowns (which are no longer referenced).
  if (IsMain(b))
    return static_cast<int>(b.VarRefNo.size()) -
           static_cast<int>(std::count_if(b.Equations.begin(), b.Equations.end(),
                                          [](const auto& e) { return e && e->Block >= 0; }));
  return static_cast<int>(b.AlphaVar.size()) - b.NIns - b.NEqns();
}

// Lists the variables once each in order of first use, those of integrals after those of the code.
// The searches for missing and redundant equations rely on this to count a variable once per
// equation.
std::vector<int> EquationVariables(const BlockRec& b, const EquationRec& e) {
  std::vector<int> vars;
  ForEachVariableToken(b, e, [&](int v) {
    if (std::find(vars.begin(), vars.end(), v) == vars.end()) vars.push_back(v);
  });
  return vars;
}

// Replaces a block number between "@" and a backslash by the block's name: with block 2 named
// PUMP, "@2\x" becomes "PUMP\x". For a number without a block only the "@" goes, giving "2\x". The
// first "@" that does not have this form ends the work and leaves the rest as it is.
std::string ExpandBlockReferences(std::string_view name, size_t maxChars) {
  if (name.find('@') == std::string_view::npos) return CutToChars(name, maxChars);
  std::string s(name);
  size_t from = 0;
  for (int n = 0; n < 100; ++n) {
    const size_t at = s.find('@', from);
    if (at == std::string::npos) break;
    const size_t slash = s.find('\\', at + 1);
    if (slash == std::string::npos) break;
    const std::string digits = s.substr(at + 1, slash - at - 1);
    // At most six digits are accepted, so std::stoi cannot overflow.
    if (digits.empty() || digits.size() > 6 ||
        !std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c) != 0; }))
      break;
    const size_t k = static_cast<size_t>(std::stoi(digits));
    const auto& bl = Blocks().blocks;
    const std::string replacement = k < bl.size() && bl[k] ? bl[k]->Name : digits;
    s.replace(at, slash - at, replacement);
    // Going on behind the name and the backslash keeps an "@" inside the inserted name from being
    // expanded again.
    from = at + replacement.size() + 1;
  }
  return CutToChars(s, maxChars);
}

// Rewrites marked comparison calls as infix text. Behind the marker stand one character, normally
// "(", then the operator's number and a separator. With ";" as separator, marker and "(3;A;B)"
// become "(A>B)": the number picks kOps[3], and the first separator at depth 1 gives way to it.
std::string FormatRoutineEquation(const std::string& text) {
  static const char* kOps[] = {" ", ">=", "<=", ">", "<", "<>", "=", " and ", " or "};
  std::string s = text;
  bool turned = false;
  for (size_t i = 0; i < s.size(); ++i) {
    if (static_cast<unsigned char>(s[i]) != static_cast<unsigned char>(tok::IfTest)) continue;
    if (i + 2 >= s.size() || !std::isdigit(static_cast<unsigned char>(s[i + 2]))) continue;
    // The kind's digits (15 and 16 are = and <> of two texts) and the separator.
    size_t digits = 1;
    while (i + 2 + digits < s.size() && std::isdigit(static_cast<unsigned char>(s[i + 2 + digits]))) ++digits;
    int op = std::atoi(s.substr(i + 2, digits).c_str());
    // Taking off 10 brings 15 to kOps[5] and 16 to kOps[6], the same signs the numbers 5 and 6
    // give.
    if (op == 15 || op == 16) op -= 10;
    s.erase(i + 2, std::min<size_t>(digits + 1, s.size() - (i + 2)));
    s.erase(i, 1);
    // The first argument separator at depth 1 after the marker.
    int depth = 0;
    for (size_t j = i; j < s.size(); ++j) {
      const char c = s[j];
      if (c == '(') ++depth;
      else if (c == ')') { if (--depth < 0) break; }
      else if (c == ListSeparator && depth == 1) {
        s.replace(j, 1, op >= 0 && op <= 8 ? kOps[op] : " ");
        break;
      }
    }
    turned = true;
    // The marker is gone, so position i holds a new character that must be looked at too. At i = 0
    // the unsigned value wraps round and the loop's increment brings it back to 0.
    --i;
  }
  if (turned) {
    const size_t eq = s.rfind('=');
    // The comparison operators hold "=" too; only a last "=" that is not
    // part of one is the assignment the marker stands in for.
    if (eq != std::string::npos && (eq == 0 || (s[eq - 1] != '<' && s[eq - 1] != '>')) &&
        (eq + 1 >= s.size() || s[eq + 1] != '='))
      s.erase(eq);
  }
  // Takes off doubled outer parentheses until one pair is left: "((A>B))" becomes "(A>B)".
  while (s.size() >= 4 && s.compare(0, 2, "((") == 0 && s.compare(s.size() - 2, 2, "))") == 0)
    s = s.substr(1, s.size() - 2);
  return s;
}

int EditorLineAt(const std::string& text, int pos) {
  if (pos < 0 || static_cast<size_t>(pos) > text.size()) return 0;
  return 1 + static_cast<int>(std::count(text.begin(), text.begin() + pos, '\n'));
}

std::string DebugCaption(DebugWindowMode mode) {
  switch (mode) {
    case kDebugModeConstrained: return "Constrained Variable Information";
    case kDebugModeCheckUnits: return "Check Units";
    case kDebugModeTraceback: return "Traceback Information";
    default: return "Debug";
  }
}

// block and memory matter only to the missing-equations page, where a null block means Main. The
// targets hold bare pointers to blocks and equations, so a page must not be used after those
// records are gone.
DebugPage BuildDebugPage(DebugWindowMode mode, BlockRec* block, DebugMemory& memory) {
  DebugPage p;
  p.mode = mode;
  p.caption = DebugCaption(mode);
  switch (mode) {
    case kDebugModeMissing: BuildMissingPage(p, block != nullptr ? *block : MainBlock(), memory); break;
    case kDebugModeConstrained: BuildConstrainedPage(p); break;
    case kDebugModeCheckUnits: BuildCheckUnitsPage(p); break;
    case kDebugModeTraceback: BuildTracebackPage(p); break;
  }
  return p;
}

std::vector<std::string> DebugPageText(const DebugPage& page) {
  std::vector<std::string> lines(static_cast<size_t>(std::max(page.lines, 0)));
  for (const DebugText& t : page.texts) {
    if (t.line < 0) continue;
    if (static_cast<size_t>(t.line) >= lines.size()) lines.resize(static_cast<size_t>(t.line) + 1);
    std::string& s = lines[static_cast<size_t>(t.line)];
    // A column is reached by padding with blanks: column 21 behind a name of 5 characters adds 15.
    // If the line already extends past the column, one blank keeps the two texts apart. Column 0
    // joins without any.
    if (t.column > 0) {
      const size_t at = static_cast<size_t>(t.column - 1);
      if (s.size() < at) s.resize(at, ' ');
      else if (s.size() > at) s += ' ';
    }
    s += t.text;
  }
  while (!lines.empty() && Trim(lines.back()).empty()) lines.pop_back();
  return lines;
}

// ---- Console text ----

void ConsoleText::AddLine(std::string_view line) {
  // The free space must exceed the line's length by at least one byte for the line break. A line
  // is never split over two pieces, which CutLinesAtNul depends on.
  if (pieces_.empty() || pieces_.back().capacity - pieces_.back().size <= line.size()) {
    // Pieces grow to 64 KB: a short text takes little, a long one is never
    // copied.
    const size_t grown = pieces_.empty() ? 256 : std::min<size_t>(2 * pieces_.back().capacity, 64 * 1024);
    Piece piece;
    // Sizes double from 256 bytes up to 64 KB; a line too long for that gets a piece of its own
    // length plus the line break.
    piece.capacity = std::max(grown, line.size() + 1);
    piece.bytes.reset(new char[piece.capacity]);
    pieces_.push_back(std::move(piece));
  }
  Piece& piece = pieces_.back();
  std::memcpy(piece.bytes.get() + piece.size, line.data(), line.size());
  piece.size += line.size();
  piece.bytes[piece.size++] = '\n';
}

// Builds the line in a piece of its own and puts that in front, so no bytes already stored are
// moved. Later calls of AddLine still go to the last piece.
void ConsoleText::AddFirstLine(std::string_view line) {
  ConsoleText first;
  first.AddLine(line);
  pieces_.insert(pieces_.begin(), std::move(first.pieces_.front()));
}

// Shortens the lines in place: "ab", NUL, "cd" and a line break, then "ef" and a line break,
// shrink from 9 bytes to 6. The write position never passes the read position, so text can be read
// while its bytes are rewritten; memmove is needed because the two ranges can overlap.
void ConsoleText::CutLinesAtNul() {
  for (Piece& piece : pieces_) {
    const std::string_view text(piece.bytes.get(), piece.size);
    if (text.find('\0') == std::string_view::npos) continue;
    size_t out = 0;
    for (size_t at = 0; at < text.size();) {
      const size_t nl = std::min(text.find('\n', at), text.size());
      std::string_view line = text.substr(at, nl - at);
      line = line.substr(0, line.find('\0'));
      std::memmove(piece.bytes.get() + out, line.data(), line.size());
      out += line.size();
      piece.bytes[out++] = '\n';
      at = nl + 1;
    }
    piece.size = out;
  }
}

std::string ConsoleText::Joined() const {
  std::string s;
  for (const Piece& piece : pieces_) s.append(piece.bytes.get(), piece.size);
  return s;
}

void ConsoleText::Write(std::FILE* out) const {
  for (const Piece& piece : pieces_) std::fwrite(piece.bytes.get(), 1, piece.size, out);
}

namespace {

// A statement as the console prints it, in UTF-8: the working text keeps a
// blank inside a unit's brackets as the 8-bit middle dot (0xB7), which is no
// UTF-8 on its own; that byte, like any other outside a UTF-8 sequence, is
// read as the 8-bit character the window draws for it.
std::string ConsoleStatement(std::string_view s) {
  if (IsValidUtf8(s)) return std::string(s);
  std::string out;
  for (size_t i = 0; i < s.size();) {
    const auto lead = static_cast<unsigned char>(s[i]);
    // The lead byte gives the length of the sequence; 0 marks 0x80 to 0xBF, which cannot begin
    // one.
    const size_t n = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    // A sequence that is cut off or invalid is not skipped whole: one byte is converted and
    // reading goes on at the next. In "m", 0xB7, "K" the letters are copied and the middle byte
    // becomes the two-byte middle dot.
    if (n > 0 && i + n <= s.size() && IsValidUtf8(s.substr(i, n))) {
      out.append(s.substr(i, n));
      i += n;
    } else {
      out += Cp1252ToUtf8(s.substr(i, 1));
      ++i;
    }
  }
  return out;
}

}  // namespace

std::string CheckUnitsEquationText(const EquationRec& e) {
  std::string scratch;
  // Copied into a string because the view may point into scratch, which ends with this function.
  return std::string(ShownEquation(e, scratch));
}

ConsoleText UnitCheckVerdictText() {
  // The walk clears the error state, so the caller's state is kept here and put back at the end.
  const SavedErrorState saved;
  // Trimmed like the lines it is compared with; a line with the click hint is dropped, as there is
  // nothing to click in a console.
  const std::string hint = Trim(LoadMessage(kMsgEquationClickHint));
  ConsoleText text;
  // A page line as the console prints it: trimmed; nothing when it is blank
  // or the click hint.
  auto line = [&](std::string_view s) {
    const char* from = s.data();
    const char* to = from + s.size();
    while (to > from && static_cast<unsigned char>(to[-1]) <= ' ') --to;
    while (from < to && static_cast<unsigned char>(*from) <= ' ') ++from;
    const std::string_view t(from, static_cast<size_t>(to - from));
    if (!t.empty() && t != hint) text.AddLine(t);
  };
  UnitFindingsEnd end = FindUnitProblems([&line](const UnitFinding& x) {
    if (!x.title.empty()) line(x.title);
    line(ConsoleStatement(x.equation));
    line(ConsoleStatement(x.message));
  });
  // With no findings the text stays empty, without a count or a message, and UnitCheckVerdictLines
  // then returns no lines.
  if (end.problems > 0 || !end.variablesWithoutUnits.empty()) {
    line(end.variablesMessage);
    if (const int closing = end.Closing(); closing != 0) line(LoadMessage(closing));
    // The count comes first.
    text.AddFirstLine(UnitProblemsText(end.problems));
    // Each line as printf's "%s" gives it: the bytes up to a NUL in it.
    text.CutLinesAtNul();
  }
  saved.Restore();
  return text;
}

std::vector<std::string> UnitCheckVerdictLines() {
  std::vector<std::string> lines;
  const std::string text = UnitCheckVerdictText().Joined();
  for (size_t at = 0; at < text.size();) {
    // AddLine ends each line with a line break, so one is always found here.
    const size_t nl = text.find('\n', at);
    lines.push_back(text.substr(at, nl - at));
    at = nl + 1;
  }
  return lines;
}

// ---- Commands ----

bool JumpToDebugLine(int line, const std::string& name) {
  ChildWindows().ShowChild(kSlotEquations);
  ChildWindows().BringToFront(kSlotEquations);
  const std::string text = Editor().Text();
  // Lines count from 1, and smaller numbers mean the first. A line beyond the end leaves start at
  // the end of the text.
  line = std::max(line, 1);
  size_t start = 0;
  for (int l = 1; l < line && start < text.size(); ++l) {
    const size_t nl = text.find('\n', start);
    if (nl == std::string::npos) {
      start = text.size();
      break;
    }
    start = nl + 1;
  }
  Editor().Select(static_cast<int>(start), static_cast<int>(start));
  if (!name.empty()) {
    const std::string key = UpperCase(CutToChars(name, 30));
    // Positions found in the upper-case copy are used on the editor's text, which requires
    // UpperCase to keep the length.
    const std::string upper = UpperCase(text);
    auto isWord = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    for (size_t at = upper.find(key, start); at != std::string::npos; at = upper.find(key, at + 1)) {
      const size_t end = at + key.size();
      // Accepts whole words only: a search for T passes over T_1 and HT. It runs from the start of
      // the line to the end of the text, so the name may also be found on a later line.
      if ((at > 0 && isWord(upper[at - 1])) || (end < upper.size() && isWord(upper[end]))) continue;
      Editor().Select(static_cast<int>(at), static_cast<int>(end));
      ChildWindows().BringToFront(kSlotDebug);
      return true;
    }
  }
  // Without a name, or when it is not found, the whole line is selected with its line break, and
  // false tells the caller so.
  const size_t nl = text.find('\n', start);
  Editor().Select(static_cast<int>(start), static_cast<int>(nl == std::string::npos ? text.size() : nl + 1));
  return false;
}

void JumpToEquation(const EquationRec& eqn) {
  const int n = static_cast<int>(Editor().Text().size());
  // SelBeg and SelEnd count from 1.
  const int from = std::clamp(EditorPlace(eqn.SelBeg - 1), 0, n);
  // The end is held between from and the text's length, so a record whose positions no longer fit
  // the text still gives a valid selection.
  Editor().Select(from, std::clamp(EditorPlace(eqn.SelEnd - 1), from, n));
  ChildWindows().ShowChild(kSlotEquations);
  ChildWindows().BringToFront(kSlotEquations);
}

bool SetEquationVariableUnits(BlockRec& block, const EquationRec& eqn) {
  const std::vector<int> vars = EquationVariables(block, eqn);
  // One internal "@" variable is enough to refuse the whole equation, with a message; an equation
  // without variables is refused silently.
  for (int v : vars)
    if (!block.Var(v).Name.empty() && block.Var(v).Name[0] == '@') {
      Alert(LoadMessage(kMsgModuleVariableInEquation), kAlertInformation, false);
      return false;
    }
  if (vars.empty()) return false;
  const bool opened = OpenVariableSubset(block, vars);
  RebuildArraysAfterUnits();
  return opened;
}

void RebuildArraysAfterUnits() {
  // Rebuilds only when there is an arrays table already, so setting units does not create one.
  if (TableCount(kTableArrays) > 0) BuildArraysTable(false);
}

void DisableUnitChecking(EquationRec& eqn) {
  // The flag stops the search for variables without units at this equation, and the text, without
  // its "~", is added to the list of equations not to check.
  eqn.DoCheckUnits = false;
  const std::string t = WithoutTilde(eqn.PEqn);
  NoUnitCheckList().push_back(t.empty() ? std::string(" ") : t);
}

bool OpenConstrainedVariable(const DebugTarget& t) {
  if (t.kind != DebugTarget::ConstrainedVariable || t.block == nullptr) return false;
  VarInfoCaller c;
  c.focusVar = t.varNo;
  c.focusLower = t.atLower;
  // The dialog opens on the current block's entry.
  BlockRec* held = &CurrentBlock();
  // The current block is switched only for the time the dialog is open, then the held one is
  // restored, with null again standing for Main.
  SetCurrentBlock(t.block == &MainBlock() ? nullptr : t.block);
  const bool done = VarInfoDialog().Open(c);
  SetCurrentBlock(held == &MainBlock() ? nullptr : held);
  return done;
}

}  // namespace zor
