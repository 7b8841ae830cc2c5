/*
 * Compiles user functions and procedures: their headers, the statements of their bodies and the
 * calls made to them. A header puts a FuncProcRec into the slot table and sets CurrentRoutineNo;
 * until END sets it back to 0, compiled equations go to that record through hooks. IF blocks,
 * ELSE, REPEAT and UNTIL are rewritten as text with labels and GOTOs, and ResolveRoutineGotos
 * turns labels into statement indices at END. A CALL becomes one generated equation per output
 * value, while a function call inside an equation is rewritten in place. RoutineState carries the
 * shared state, which ResetRoutinesForCompile clears before a compile.
 */
#include "equations/routines.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <unordered_map>

#include "core/catalogue.h"
#include "core/charsets.h"
#include "core/errors.h"
#include "core/handles.h"
#include "core/options.h"
#include "core/paths.h"
#include "core/run_context.h"
#include "core/textutil.h"
#include "core/tokens.h"
#include "equations/call_cycles.h"
#include "equations/common.h"
#include "equations/call_statement.h"
#include "equations/compile_state.h"
#include "equations/compiler.h"
#include "equations/constants.h"
#include "equations/dispatch.h"
#include "equations/driver.h"
#include "equations/duplicate.h"
#include "equations/library_context.h"
#include "equations/modules.h"
#include "equations/names.h"
#include "equations/prepare.h"
#include "equations/tokencode.h"
#include "equations/vartable.h"

namespace zor {

using namespace stmttext;

namespace {

// The condition function in the text of a test equation; the call compiler
// turns it into code 199.
constexpr const char* kCondName = "@IF";

// Slot 0 stays empty so that routine numbers start at 1 and 0 can mean none. A slot in the middle
// may also be empty after a routine was dropped, so readers must allow for null.
std::vector<std::unique_ptr<FuncProcRec>> g_table(1);

std::string RemoveBlanksOutsideQuotes(std::string_view s) {
  std::string r;
  bool q = false;
  for (char c : s) {
    if (c == '\'') q = !q;
    if (c == ' ' && !q) continue;
    r += c;
  }
  return r;
}

// The one-character mark stands for ".." while arguments are scanned, so positions differ by one
// per range from the written text.
std::string MarksToDots(std::string s) {
  ReplaceAll(s, std::string(1, kRoutineRangeMark), "..");
  return s;
}
std::string DotsToMarks(std::string s) {
  ReplaceAll(s, "..", std::string(1, kRoutineRangeMark));
  return s;
}

FuncProcRec* Current() { return CurrentRoutineNo > 0 ? Routine(CurrentRoutineNo) : nullptr; }

// Range text index of an argument: the range text written back with "..",
// its first "[" as "_" and its first "]" as character 11.
int RoutineRangeTextIndex(std::string s) {
  // For the range A[1..3] the stored text is A_1..3 followed by character 11; later brackets are
  // left as they are.
  s = MarksToDots(s);
  size_t a = s.find('[');
  if (a != std::string::npos) s[a] = '_';
  size_t b = s.find(']');
  if (b != std::string::npos) s[b] = static_cast<char>(11);
  return InternString(s);
}

// Appends the element names of a range argument (range mark at mark).
void ExpandRoutineRange(const std::string& arg, size_t mark, std::vector<std::string>& out) {
  // A range mark without a bracket adds nothing and sets no error; callers see the unchanged list.
  if (arg.find('[') == std::string::npos) return;
  // The lower bound starts after the nearest "[" or list separator to the left, the upper one ends
  // before the nearest "]" or separator to the right, so one index of several can be a range.
  size_t lo = arg.find_last_of(std::string("[") + ListSeparator, mark);
  if (lo == std::string::npos) {
    MessageHelpContext = 4;
    SetError(kMsgBadSubscript);
    return;
  }
  size_t hi = arg.find_first_of(std::string("]") + ListSeparator, mark + 1);
  if (hi == std::string::npos) {
    MessageHelpContext = 4;
    SetError(kMsgBadSubscript);
    return;
  }
  int low = EvaluateIndexExpression(arg, static_cast<int>(lo) + 1, static_cast<int>(mark) - 1);
  if (ErrorState != 0) return;
  int high = EvaluateIndexExpression(arg, static_cast<int>(mark) + 1, static_cast<int>(hi) - 1);
  if (ErrorState != 0) return;
  if (RefuseReversedRange(MarksToDots(arg), low, high)) return;
  // Subtracting as long long keeps widely spaced bounds, such as -2000000000 and 2000000000, from
  // overflowing an int before the size is judged.
  if (static_cast<long long>(high) - low > MaxVariables) {
    SetError(kMsgNoMemory);
    return;
  }
  // The counter is wider than int so that the loop ends even when high is the largest int.
  for (long long v = low; v <= high && ErrorState == 0; ++v) {
    // One range is replaced by a number and the result expanded again if it holds another:
    // A[1..2,3..4] gives A[1,3..4] and then A[1,3], A[1,4], A[2,3], A[2,4].
    std::string e = arg.substr(0, lo + 1) + std::to_string(v) + arg.substr(hi);
    size_t m = e.find(kRoutineRangeMark);
    if (m != std::string::npos)
      ExpandRoutineRange(e, m, out);
    else
      out.push_back(e.substr(0, kMaxNameLength));
  }
}

// Number of values an argument stands for (ranges by their element count).
int ValueCount(const std::string& arg) {
  // An argument without a range counts as 1, A[1..5] as 5. A range that cannot be expanded counts
  // as 0.
  size_t m = arg.find(kRoutineRangeMark);
  if (m == std::string::npos) return 1;
  std::vector<std::string> names;
  ExpandRoutineRange(arg, m, names);
  return static_cast<int>(names.size());
}

}  // namespace

// ---- table -------------------------------------------------------------------

std::vector<std::unique_ptr<FuncProcRec>>& RoutineTable() { return g_table; }
int RoutineCount() { return static_cast<int>(g_table.size()) - 1; }
FuncProcRec* Routine(int slot) {
  if (slot < 1 || slot >= static_cast<int>(g_table.size())) return nullptr;
  return g_table[static_cast<size_t>(slot)].get();
}
int FindRoutineNumber(std::string_view name) {
  const std::string uc = UpperName(name);
  for (int i = 1; i <= RoutineCount(); ++i)
    if (g_table[static_cast<size_t>(i)] && g_table[static_cast<size_t>(i)]->UCName == uc) return i;
  return 0;
}
namespace {

// User-library routines the open document's definitions took the place of,
// by slot.
std::vector<std::pair<int, std::unique_ptr<FuncProcRec>>> g_shadowed;

bool UsersLibraryRoutine(const FuncProcRec& r) { return r.FromLibrary && !r.FromDocumentLibrary; }

// Message 42's switch and the clashes asked about in this document.
struct OverwriteQuestions {
  // Goes false when the user answers No, and stays so until EndDocumentRoutines resets the record
  // for the next document.
  bool ask = true;
  std::vector<std::string> asked;
};
OverwriteQuestions& Overwrites() {
  static OverwriteQuestions q;
  return q;
}

}  // namespace

void AskRoutineOverwrite(const std::string& what, const std::string& oldFile, const std::string& newFile) {
  OverwriteQuestions& q = Overwrites();
  const std::string key = UpperCase(what + "\n" + oldFile + "\n" + newFile);
  if (!q.ask || std::find(q.asked.begin(), q.asked.end(), key) != q.asked.end()) return;
  q.asked.push_back(key);
  // A question, not an error of the statement: the error state stays.
  const SavedErrorState held;
  SetPlaceholder(1, what);
  SetPlaceholder(2, oldFile);
  SetPlaceholder(3, newFile);
  const std::string text = LoadMessage(kMsgRoutineOverwritten);
  held.Restore();
  // The answer does not stop the overwriting; No merely ends further questions.
  if (Alert(text, kAlertWarningYesNo, true) == kModalNo) q.ask = false;
}

void ForgetIncludedLibraryRoutines() {
  // Slot numbers are written into compiled calls, so emptied slots are not closed up; only empty
  // ones at the end of the table are removed.
  for (size_t i = 1; i < g_table.size(); ++i) {
    if (!g_table[i] || !g_table[i]->FromIncludedLibrary) continue;
    g_table[i].reset();
    // The user's routine it took the place of comes back.
    for (auto it = g_shadowed.begin(); it != g_shadowed.end(); ++it)
      if (static_cast<size_t>(it->first) == i) {
        g_table[i] = std::move(it->second);
        g_shadowed.erase(it);
        // The iterator is invalid after the erase, so the loop must end here.
        break;
      }
  }
  while (g_table.size() > 1 && !g_table.back()) g_table.pop_back();
}

void DisposeUserRoutines() {
  g_table.clear();
  g_table.resize(1);
  g_shadowed.clear();
}

void DropRoutinesForSecondPass() {
  for (const auto& r : g_table) {
    if (!r || r->FromLibrary) continue;
    // HeldInfo comes first because it may cover names that are not in Pars yet; HoldParInfo then
    // replaces or drops the entries of the variables now in the list.
    HeldParInfoMap held = r->HeldInfo;
    HoldParInfo(r->Pars, held);
    for (auto& [name, info] : held) SavedRoutineParInfo().push_back(SavedParInfo{r->UCName, name, info, {}});
  }
  // This drops library routines too, which the loop above passed over.
  DisposeUserRoutines();
}

// The document's routines must go before the shadowed user-library ones return to their slots.
// With withLibraries set, the shadowed records are destroyed instead of restored.
void EndDocumentRoutines(bool withLibraries) {
  for (auto& r : g_table)
    if (r && (withLibraries || !UsersLibraryRoutine(*r))) r.reset();
  if (!withLibraries)
    for (auto& [slot, r] : g_shadowed) {
      if (static_cast<size_t>(slot) >= g_table.size()) g_table.resize(static_cast<size_t>(slot) + 1);
      g_table[static_cast<size_t>(slot)] = std::move(r);
    }
  g_shadowed.clear();
  while (g_table.size() > 1 && !g_table.back()) g_table.pop_back();
  Overwrites() = {};
}

RoutineCompileState& RoutineState() {
  static RoutineCompileState s;
  return s;
}

bool RoutineIsOpenNow() { return CurrentRoutineNo > 0; }

namespace {

// Slot of the routine a call of that name means, 0 for none. A routine whose
// compile stopped on an error before its END (a library that failed to load
// keeps it) has no complete body: a call of it is a call of a routine that is
// not defined, never a call that answers 0.
int CallableRoutineNumber(std::string_view name) {
  const int slot = FindRoutineNumber(name);
  // The routine being compiled has no EndPos yet; its number is returned so that callers can
  // refuse the recursive call with a message of its own.
  if (slot == 0 || slot == CurrentRoutineNo) return slot;
  const FuncProcRec* r = Routine(slot);
  return r != nullptr && r->EndPos > 0 ? slot : 0;
}

}  // namespace

// ---- call arguments -------------------------------------------------------------

std::string NextRoutineArgument(std::vector<std::string>& pending, int maxLen, int& code,
                             std::string& text) {
  // Takes one argument off the front of text, or off pending while a range is being handed out.
  // code is 0 for a plain argument, the range text index for the first element of a range and -1
  // for the following ones: "A[1..3],b" yields A[1], then A[2] and A[3] with -1, then b with 0.
  code = 0;
  if (!pending.empty()) {
    std::string a = pending.front().substr(0, static_cast<size_t>(maxLen));
    pending.erase(pending.begin());
    code = -1;
    return a;
  }
  int depth = 0, bracket = 0;
  size_t i = 0;
  const size_t n = text.size();
  for (; i < n; ++i) {
    const char c = text[i];
    // A separator inside parentheses or brackets belongs to the argument: in "max(a,b),c" the
    // first one taken is max(a,b).
    if (c == ListSeparator && depth == 0 && bracket == 0) break;
    if (c == ':' && bracket == 0) break;
    // A ")" that closes nothing and is the last character ends the list, which lets callers pass
    // text with or without the closing parenthesis.
    if (c == ')' && i + 1 == n && depth == 0 && bracket == 0) break;
    if (c == '(') ++depth;
    else if (c == ')') --depth;
    else if (c == '[') ++bracket;
    else if (c == ']') --bracket;
  }
  std::string arg = text.substr(0, i);
  // Judged on the whole remaining text: an operator in it means expressions, whose length is not
  // limited as a name's is.
  if (arg.size() > static_cast<size_t>(kMaxNameLength) &&
      text.find_first_of("*/+-(^") == std::string::npos) {
    SetPlaceholder(1, arg.substr(0, kMaxNameLength));
    SetError(kMsgNameTooLong);
    return {};
  }
  text.erase(0, std::min(n, i + 1));
  std::string scanned = arg;
  arg = arg.substr(0, static_cast<size_t>(maxLen));
  size_t m = arg.find(kRoutineRangeMark);
  if (m != std::string::npos) {
    ExpandRoutineRange(arg, m, pending);
    if (pending.empty()) {
      // A range that expanded to nothing still returns a text, so the caller does not mistake it
      // for an empty argument and skip it.
      arg = "?";
    } else {
      arg = pending.front().substr(0, static_cast<size_t>(maxLen));
      pending.erase(pending.begin());
    }
    code = RoutineRangeTextIndex(scanned);
  }
  return arg;
}

// Colons in quoted texts or inside brackets do not separate inputs from outputs. Returns the
// position in text, or -1.
int FindRoutineOutputColon(std::string_view text) {
  bool q = false;
  int b = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\'') q = !q;
    else if (q) continue;
    else if (c == '[') ++b;
    else if (c == ']') --b;
    else if (c == ':' && b == 0) return static_cast<int>(i);
  }
  return -1;
}

CallCounts CountRoutineArguments(std::string text, int start, int n, FunctionRefRec* ref) {
  CallCounts r;
  // Ranges are reduced to one character each in a local copy. start must not lie behind a range,
  // or it would point to another place in the copy.
  text = DotsToMarks(text);
  // The list runs from start to the ")" that closes it.
  int depth = 1, bracket = 0;
  bool q = false;
  size_t i = static_cast<size_t>(std::max(0, start));
  size_t argBegin = i;
  bool inOutputs = false;
  // Records the argument that ends before end and moves argBegin past the delimiter. It counts
  // both arguments and the values they stand for: P(A[1..3],b) has two arguments and four values.
  auto takeArg = [&](size_t end) {
    std::string arg = text.substr(argBegin, end - argBegin);
    int values = ValueCount(arg);
    if (inOutputs) {
      r.outValues += values;
      ++r.outArgs;
    } else {
      r.inValues += values;
      ++r.inArgs;
      if (n > 0 && r.inValues == n && r.endOfInput < 0) {
        // Position in the caller's text, where each range mark was "..".
        const auto marks = std::count(text.begin(), text.begin() + static_cast<long>(end), kRoutineRangeMark);
        // Each mark is one character shorter than "..": end 6 after one range is position 7 in the
        // caller's text.
        r.endOfInput = static_cast<int>(end + static_cast<size_t>(marks));
      }
    }
    if (ref != nullptr) {
      if (arg.find(kRoutineRangeMark) != std::string::npos && values >= 1) {
        AddCallArgument(*ref, RoutineRangeTextIndex(arg));
        NameCallArgument(*ref, Trim(arg.substr(0, arg.find('['))));
        // The first entry carries the range text and -1 fills the places of its other elements, so
        // entries and values correspond one to one.
        for (int k = 1; k < values; ++k) AddCallArgument(*ref, -1);
      } else {
        AddCallArgument(*ref, 0);
        NoteArgumentAsWritten(*ref, MarksToDots(arg));
      }
    }
    argBegin = end + 1;
  };
  for (; i < text.size() && depth > 0 && ErrorState == 0; ++i) {
    const char c = text[i];
    if (c == '\'') {
      q = !q;
      continue;
    }
    if (q) continue;
    if (c == '(') ++depth;
    else if (c == '[') ++bracket;
    else if (c == ']') --bracket;
    else if (c == ')') {
      if (--depth == 0) takeArg(i);
    } else if (c == ListSeparator && depth == 1 && bracket == 0) {
      takeArg(i);
    } else if (c == ':' && depth == 1 && bracket == 0 && !inOutputs) {
      // The last input is counted before the switch; in the other order it would be added to the
      // outputs.
      takeArg(i);
      inOutputs = true;
      r.hasColon = true;
    }
  }
  if (ErrorState != 0) return r;
  if (q) {
    SetError(kMsgMissingQuoteMark);
    return r;
  }
  if (depth != 0) {
    SetError(kMsgUnmatchedParens);
    return r;
  }
  if (ref != nullptr) {
    ref->NIns = r.inValues;
    ref->NOuts = r.outValues;
  }
  return r;
}

// ---- routine records ----------------------------------------------------------

void CheckRoutineNameFree(std::string_view name, bool checkRoutines, std::string_view kindForBuiltin) {
  // Sets an error if name is already taken. The order decides which message appears: reserved
  // functions, then routines if asked for, then property functions, then modules and subprograms.
  const std::string uc = UpperName(name);
  const std::string written(name.substr(0, kMaxNameLength));
  if (IsReservedFunctionName(uc)) {
    SetPlaceholder(1, written);
    SetPlaceholder(2, kindForBuiltin.empty() ? "built-in mathematical function" : kindForBuiltin);
    SetError(kMsgExistingName);
    return;
  }
  if (checkRoutines) {
    for (int i = 1; i <= RoutineCount(); ++i) {
      FuncProcRec* r = Routine(i);
      if (r == nullptr || r->UCName != uc) continue;
      // DefinedAt is -1 from ResetRoutinesForCompile until the definition is met again. Such a
      // record in slot 3 named Area becomes X3Area, which frees the name.
      if (r->DefinedAt < 0 && !r->FromLibrary) {
        // A routine of the last compile not defined again yet moves aside.
        r->Name = "X" + std::to_string(i) + r->Name;
        r->Name.resize(std::min<size_t>(r->Name.size(), kMaxNameLength));
        r->UCName = UpperName(r->Name);
        continue;
      }
      SetPlaceholder(1, written);
      SetPlaceholder(2, r->NOuts < 1 ? "Function" : "Procedure");
      SetError(kMsgExistingName);
      return;
    }
  }
  if (FindPropertyFunctionSlot(uc) > 0) {
    SetPlaceholder(1, written);
    SetPlaceholder(2, kindForBuiltin.empty() ? "property function" : kindForBuiltin);
    SetError(kMsgExistingName);
    return;
  }
  BlockList& list = Blocks();
  for (size_t i = 1; i < list.blocks.size(); ++i) {
    BlockRec* b = list.blocks[i].get();
    if (b == nullptr || b->UCName != uc) continue;
    ++b->Occurence;
    if (b->isExternal && !ActiveRun().LoadingLibrary) {
      SetPlaceholder(1, written);
      // The other definition is the library's: named with its file.
      SetPlaceholder(2, std::string(b->isSubProgram ? "Subprogram" : "Module") + " of library " +
                            FileNamePart(b->inFileName));
      SetError(kMsgExistingName);
      return;
    }
    if (b->Occurence > 1) {
      SetPlaceholder(1, b->Name);
      SetError(kMsgDuplicateModuleName);
      return;
    }
  }
}

namespace {

// Slot for a routine name: the slot of a routine of that name (its record is
// replaced) or a new one.
int FindRoutineSlot(const std::string& uc, std::string& keptCommon) {
  const bool usersLibrary = ActiveRun().LoadingLibrary && !ActiveRun().LoadingDocumentLibrary;
  for (int i = 1; i <= RoutineCount(); ++i) {
    FuncProcRec* r = Routine(i);
    if (r != nullptr && r->UCName == uc) {
      // The CommonText of the replaced record is handed to the caller for the new one, except for
      // a record set aside below.
      keptCommon = r->CommonText;
      // The document's definition stands while the document is open; the
      // user's own comes back after it.
      if (!usersLibrary && UsersLibraryRoutine(*r)) {
        keptCommon.clear();
        // Moving the record out leaves the slot null, so the document's routine takes the same
        // number and the library's returns to it later.
        g_shadowed.emplace_back(i, std::move(g_table[static_cast<size_t>(i)]));
      }
      return i;
    }
  }
  for (int i = 1; i <= RoutineCount(); ++i)
    if (!g_table[static_cast<size_t>(i)]) return i;
  if (RoutineCount() >= kMaxRoutines) {
    SetPlaceholder(1, std::to_string(kMaxRoutines));
    SetError(kMsgTooManyRoutines);
    return 0;
  }
  // The new slot holds null until the header has been checked, which ParseFunctionHeader relies on
  // when it takes the slot back.
  g_table.emplace_back();
  return RoutineCount();
}

bool MainProgramBegun() {
  for (const auto& e : MainBlock().Equations)
    if (e && !e->isVarInfoEqn && !e->isDiagramEqn) return true;
  return false;
}

void OpenRoutine(int slot) {
  RoutineCompileState& s = RoutineState();
  CurrentRoutineNo = slot;
  s.DefinitionOrder.push_back("FuncProc " + std::to_string(slot));
  // Saved once until END or RestoreReuseSwitch clears the flag; saving again after an aborted
  // routine would keep the forced true as if it were the earlier setting.
  if (!s.ForceSetByRoutine) s.HoldForceRecompile = ForceFullRecompile;
  s.ForceSetByRoutine = true;
  // Statements of a routine are compiled afresh: the reuse pool holds the
  // Main program's records, which must not be taken over here.
  ForceFullRecompile = true;
  // These maps and pointers refer to equations of the routine before; ResolveRoutineGotos must
  // find this one's alone.
  s.Tests.clear();
  s.NextOverride.clear();
  s.PendingTest = nullptr;
  s.IfStack.clear();
  // The compiler's labels are numbered afresh in each routine.
  s.IfCount = 0;
  s.RepeatCounter = 0;
  s.RepeatLabelStack.clear();
}

// The function header proper; text is the statement after the keyword.
bool ParseFunctionHeader(const std::string& stmt, const std::string& afterKeyword, int stmtStart,
                         int stmtEnd) {
  std::string t = RemoveBlanksOutsideQuotes(afterKeyword);
  // After removal of blanks the header must be name(list). p is tested first, so t.back() is not
  // called on an empty text.
  size_t p = t.find('(');
  if (p == std::string::npos || p == 0 || t.back() != ')') {
    SetError(kMsgRoutineHeaderSyntax);
    return false;
  }
  const std::string name = t.substr(0, p);
  CheckVariableName(name);
  if (ErrorState != 0 || name.find('[') != std::string::npos) {
    ClearError();
    SetError(kMsgRoutineHeaderSyntax);
    return false;
  }
  // Routines are left out of this check, since the loop below tells apart definitions of the text,
  // of an included library and of another library.
  CheckRoutineNameFree(name, false, "ZOR function");
  if (ErrorState != 0) return false;
  std::string kept;
  const std::string uc = UpperName(name);
  // A second definition of a name in the same text: which one a call means
  // would be a guess, and two that call each other recurse without end.
  // The text and the libraries it includes are one program, whichever comes
  // first: a name it defines twice is refused. A library that defines a
  // name another library defined takes its place after message 42.
  const LibraryInCompile* lib = ActiveRun().LoadingLibrary ? CurrentLibrary() : nullptr;
  // A module or subprogram of that name in the same program: a call of the
  // name would mean either (the text's own header is checked above).
  if (lib != nullptr && lib->IncludedByText) {
    if (const BlockRec* b = ProgramBlockNamed(name)) {
      const std::string kind = b->isSubProgram ? "Subprogram" : "Module";
      SetPlaceholder(1, name.substr(0, kMaxNameLength));
      SetPlaceholder(2, b->isExternal ? kind + " of library " + FileNamePart(b->inFileName)
                                      : kind + EquationsWindowPlaceText(b->StartPos));
      SetError(kMsgExistingName);
      return false;
    }
  }
  for (int i = 1; i <= RoutineCount(); ++i) {
    const FuncProcRec* o = Routine(i);
    if (o == nullptr || o->UCName != uc) continue;
    const bool thisCompile = o->DefinedAt >= 0;
    // While a library loads, a clash is a routine of the text or one from the same library file;
    // for a header of the text it is another of the text's or one from an included library.
    // Records left from the last compile never clash.
    const bool clash = thisCompile && (ActiveRun().LoadingLibrary
                                           ? !o->FromLibrary || (lib != nullptr && SameLibraryFile(o->LibraryFile, lib->Path))
                                           : !o->FromLibrary || o->FromIncludedLibrary);
    const char* kind = o->NOuts < 1 ? "Function" : "Procedure";
    if (clash) {
      SetPlaceholder(1, name.substr(0, kMaxNameLength));
      // Each message names both definitions: the one in hand by its place,
      // the other here.
      SetPlaceholder(2, o->FromLibrary && !ActiveRun().LoadingLibrary
                            ? std::string(kind) + " of library " + FileNamePart(o->LibraryFile)
                        : !o->FromLibrary && ActiveRun().LoadingLibrary
                            ? std::string(kind) + EquationsWindowPlaceText(o->HeaderStart)
                            : std::string(kind));
      SetError(kMsgExistingName);
      return false;
    }
    // What an included library made in the first pass is read again in the
    // second: not a clash of two libraries.
    const bool leftFromFirstPass = o->FromIncludedLibrary && !thisCompile;
    if (lib != nullptr && o->FromLibrary && !leftFromFirstPass && !SameLibraryFile(o->LibraryFile, lib->Path))
      AskRoutineOverwrite(std::string(kind) + " " + o->Name, o->LibraryFile, lib->Path);
    break;
  }
  // A user-library record set aside by this call leaves the slot empty, so the block below finds
  // no old record and takes nothing from it.
  int slot = FindRoutineSlot(uc, kept);
  if (slot == 0) return false;
  auto rec = std::make_unique<FuncProcRec>();
  FuncProcRec& r = *rec;
  // The record of the last compile goes; what the user gave its variables
  // stays for the new one.
  if (const FuncProcRec* old = Routine(slot)) {
    r.HeldInfo = old->HeldInfo;
    HoldParInfo(old->Pars, r.HeldInfo);
  }
  // Last, so that entries saved for this name override those just taken from the old record.
  TakeSavedParInfo(uc, r.HeldInfo);
  r.Name = name.substr(0, kMaxNameLength);
  r.UCName = uc;
  r.HeaderLine = stmt;
  r.CommonText = kept;
  r.FromLibrary = ActiveRun().LoadingLibrary;
  r.FromDocumentLibrary = r.FromLibrary && ActiveRun().LoadingDocumentLibrary;
  r.FromIncludedLibrary = lib != nullptr && lib->IncludedByText;
  if (lib != nullptr) r.LibraryFile = lib->Path;
  r.DefinedAt = r.HeaderStart = stmtStart;
  r.HeaderEnd = stmtEnd;
  r.HeaderLineNo = CompileLineNo;
  r.FuncRef = NewFunctionRef(-1, r.Name);
  // Entry 0 is the function's value and bears the routine's name; an assignment to that name is
  // resolved to number 0.
  r.Pars.push_back(InitNewVariable(slot, 0, r.Name, r.HeldInfo));
  std::string params = DotsToMarks(t.substr(p + 1, t.size() - p - 2));
  if (!params.empty()) params += ListSeparator;
  std::vector<std::string> pending;
  while ((!params.empty() || !pending.empty()) && ErrorState == 0) {
    int code = 0;
    std::string par = NextRoutineArgument(pending, kMaxNameLength, code, params);
    if (ErrorState != 0 && ErrorState != kMsgSubscriptNotSet) return false;
    ClearError();
    if (par.empty()) continue;
    CheckVariableName(MarksToDots(par));
    if (ErrorState == kMsgSubscriptNotSet) {
      ClearError();
      // On this path a separator left in the name means a second index, which is refused.
      if (par.find(ListSeparator) != std::string::npos) {
        SetError(kMsgArrayRangeOneDim);
        return false;
      }
    } else if (ErrorState != 0) {
      ClearError();
      SetPlaceholder(1, par);
      SetError(kMsgRoutineArgListSyntax);
      return false;
    }
    ++r.NPars;
    // NPars was raised first, so position in Pars and ParVarNo agree; later code indexes Pars by
    // that number.
    r.Pars.push_back(InitNewVariable(slot, r.NPars, par, r.HeldInfo));
    AddCallArgument(r.FuncRef, code);
  }
  // Duplicate parameter names.
  for (size_t i = 2; i < r.Pars.size(); ++i)
    for (size_t j = 1; j < i; ++j)
      if (r.Pars[i].UCName == r.Pars[j].UCName) {
        SetPlaceholder(1, r.Pars[i].Name);
        // (A procedure's statement names it again: see ProcedureStatement.)
        SetPlaceholder(2, "Function " + r.Name);
        SetError(kMsgRepeatedParameter);
        // Takes back the slot FindRoutineSlot appended, so that a refused header leaves no empty
        // entry at the end.
        if (slot == RoutineCount() && !g_table[static_cast<size_t>(slot)]) g_table.pop_back();
        return false;
      }
  r.NInArgs = r.FuncRef.NActualArgs;
  for (const ParRec& par : r.Pars) RoutineParameterSlot(r.ParIndex, par.Name, par.ParVarNo);
  // The new record replaces the old one only after the whole header was accepted. r stays valid
  // because the record itself does not move.
  g_table[static_cast<size_t>(slot)] = std::move(rec);
  FixVariableCase(name, name, stmtStart, NameKind::Function);
  OpenRoutine(slot);
  return true;
}

// END must stand alone or be followed by a blank or a "{"; ENDIF therefore does not match.
bool IsEndStatement(const std::string& u) {
  return u == "END" || (StartsWith(u, "END") && u.size() > 3 && (u[3] == ' ' || u[3] == '{'));
}

void FinishRoutine(int slot) {
  FuncProcRec* r = Routine(slot);
  if (r == nullptr) return;
  for (int k = 1; k <= r->NPars && k < static_cast<int>(r->Pars.size()); ++k)
    for (int i = 1; i < slot; ++i) {
      FuncProcRec* o = Routine(i);
      if (o != nullptr && o->UCName == r->Pars[static_cast<size_t>(k)].UCName) {
        SetPlaceholder(1, o->Name);
        // The routine's END is the current statement, so the error is moved to the header, where
        // the parameter stands.
        StatementStart = r->HeaderStart;
        StatementEnd = r->HeaderEnd;
        SetError(kMsgParameterIsFunction);
        return;
      }
    }
  ResolveRoutineGotos(slot);
}

void EndRoutine(const std::string& label, int stmtStart) {
  RoutineCompileState& s = RoutineState();
  const int slot = CurrentRoutineNo;
  FuncProcRec* r = Current();
  // A label written before END is the text's own, as any statement's.
  if (!label.empty() && (label.size() > 9 || std::stol(label) < 1 || std::stol(label) > kMaxTextLabel)) {
    // The length test comes first, since std::stol would throw on a number too large for long;
    // nine digits fit.
    MessageHelpContext = 324;
    SetError(kMsgBadLabel);
    return;
  }
  // END becomes a label line of its own, which gives jumps a statement to land on. It must be
  // compiled while CurrentRoutineNo still names this routine.
  CompileGeneratedLine((label.empty() ? std::to_string(kEndStatementLabel) : label) + ":");
  if (ErrorState != 0) return;
  ForceFullRecompile = s.HoldForceRecompile;
  s.ForceSetByRoutine = false;
  // The error is set but the routine is still closed below, so the statements after END are not
  // compiled into it.
  if (r->NOuts == 0 && !r->ValueAssigned) {
    SetError(kMsgFunctionNotAssigned);
  }
  RebuildRoutineParameterIndex(r->ParIndex, r->Pars, r->CommonPars);
  // From here CallableRoutineNumber accepts the routine, provided the position is above 0.
  r->EndPos = stmtStart;
  MainBlock().StartPos = stmtStart + 1;
  MainBlock().EndPos = 32766;
  // The routine is closed before the open IF and REPEAT blocks are judged, so those errors do not
  // leave it open. FinishRoutine therefore gets the saved slot.
  CurrentRoutineNo = 0;
  CurrentEquation = nullptr;
  s.PendingTest = nullptr;
  if (ErrorState != 0) return;
  if (!s.IfStack.empty()) {
    s.IfStack.clear();
    SetError(kMsgMissingEndif);
    return;
  }
  // A REPEAT whose UNTIL never came would run its statements once.
  if (!s.RepeatLabelStack.empty()) {
    s.RepeatLabelStack.clear();
    MessageHelpContext = 177;
    SetError(kMsgUnbalancedRepeat);
    return;
  }
  FinishRoutine(slot);
}

}  // namespace

// Deals with FUNCTION headers and with END, also for procedures. Text that is neither leaves
// handled false and sets no error.
void CompileFunctionStatement(std::string& text, bool& handled, int stmtEnd, int stmtStart) {
  std::string t = Trim(text);
  std::string u = UpperCase(t);
  if (StartsWith(u, "FUNCTION") && u.size() > 8 && u[8] == ' ') {
    if (CurrentRoutineNo > 0 || ModuleIsOpenNow()) {
      SetError(kMsgNestedRoutines);
      return;
    }
    if (MainProgramBegun()) {
      SetError(kMsgRoutinesNotFirst);
      return;
    }
    RoutineState().RepeatCounter = 0;
    FixVariableCase(t.substr(0, 8), "FUNCTION", stmtStart, NameKind::Keyword);
    if (ParseFunctionHeader(t, t.substr(8), stmtStart, stmtEnd)) {
      Routine(CurrentRoutineNo)->HeaderCompiled = true;
      handled = true;
    }
    return;
  }
  // END, with a label written before it.
  std::string label;
  size_t colon = t.find(':');
  if (colon != std::string::npos && colon > 0) {
    bool digits = true;
    // Accepts a label such as "10 : END"; a colon after anything but digits and blanks leaves the
    // statement as it was.
    for (size_t i = 0; i < colon; ++i) digits = digits && (IsDigit(t[i]) || t[i] == ' ');
    if (digits && IsEndStatement(UpperCase(TrimLeft(t.substr(colon + 1))))) {
      label = RemoveBlanksOutsideQuotes(t.substr(0, colon));
      u = UpperCase(TrimLeft(t.substr(colon + 1)));
    }
  }
  if (!IsEndStatement(u)) return;
  // An END inside a DUPLICATE block or a module belongs to that block and is left alone here.
  if (DuplicateOpen()) return;
  if (CurrentRoutineNo == 0) {
    if (ModuleIsOpenNow()) return;
    SetError(kMsgMisplacedEnd);
    return;
  }
  handled = true;
  FixVariableCase(u.substr(0, 3), "END", stmtStart, NameKind::Keyword);
  EndRoutine(label, stmtStart);
}

// A procedure is compiled as a function with its outputs appended to the inputs: PROCEDURE
// P(a,b:c,d) goes on as FUNCTION P(a,b,c,d), after which NPars is corrected from 4 to 2 and NOuts
// becomes 2. The outputs stay in Pars right after the inputs.
void CompileProcedureStatement(std::string& text, bool& handled, int stmtEnd, int stmtStart) {
  std::string t = Trim(text);
  std::string u = UpperCase(t);
  if (!(StartsWith(u, "PROCEDURE") && u.size() > 9 && u[9] == ' ')) return;
  {
    std::string nb = RemoveBlanksOutsideQuotes(t);
    if (nb.find(std::string(1, ListSeparator) + ":") != std::string::npos) {
      SetError(kMsgSyntax);
      return;
    }
  }
  if (CurrentRoutineNo > 0 || ModuleIsOpenNow()) {
    SetError(kMsgNestedRoutines);
    return;
  }
  if (MainProgramBegun()) {
    SetError(kMsgRoutinesNotFirst);
    return;
  }
  FixVariableCase(t.substr(0, 9), "PROCEDURE", stmtStart, NameKind::Keyword);
  std::string rest = t.substr(9);
  size_t colon = rest.find(':');
  if (colon == std::string::npos) {
    SetError(kMsgColonMissing);
    return;
  }
  // Outputs after the colon.
  std::string outs = RemoveBlanksOutsideQuotes(rest.substr(colon + 1));
  if (outs.empty() || outs.back() != ')') {
    SetError(kMsgMissingDelimiter);
    return;
  }
  outs.pop_back();
  int outValues = 0, outArgs = 0;
  {
    std::string list = DotsToMarks(outs);
    if (!list.empty()) list += ListSeparator;
    std::vector<std::string> pending;
    while (!list.empty() && ErrorState == 0) {
      int code = 0;
      std::string a = NextRoutineArgument(pending, kMaxNameLength, code, list);
      if (ErrorState != 0) break;
      if (a.empty()) continue;
      ++outArgs;
      // NextRoutineArgument returned the first element and left the others in pending: c[1..3]
      // counts 1 + 2 values but one argument.
      outValues += 1 + static_cast<int>(pending.size());
      pending.clear();
    }
    if (ErrorState != 0) {
      ClearError();
      SetError(kMsgCallArgsMismatch);
      return;
    }
  }
  rest[colon] = ListSeparator;
  std::string asFunction = "FUNCTION" + rest;
  bool h = false;
  CompileFunctionStatement(asFunction, h, stmtEnd, stmtStart);
  // The header is compiled as a function's: a message that names the
  // routine names it as the procedure it is.
  if (ErrorState == kMsgRepeatedParameter) {
    const std::string header = RemoveBlanksOutsideQuotes(rest);
    SetPlaceholder(2, "Procedure " + header.substr(0, header.find('(')));
  }
  if (!h || ErrorState != 0) return;
  handled = true;
  FuncProcRec* r = Current();
  r->HeaderLine = t;
  r->NOuts = outValues;
  r->NOutArgs = outArgs;
  r->NInArgs = r->FuncRef.NActualArgs - outArgs;
  r->NPars -= outValues;
  // Position in the text after the keyword, not in HeaderLine.
  r->ColonPos = static_cast<int>(colon);
  r->RequiredOuts = 0;
}

// ---- statements of a routine body --------------------------------------------------

namespace {

// Compiles a line that holds a jump the compiler wrote (to a label of its
// own), with the flag that admits such labels restored on every way out.
class OwnJumpScope {
 public:
  OwnJumpScope() : hold_(RoutineState().OwnJump) { RoutineState().OwnJump = true; }
  ~OwnJumpScope() { RoutineState().OwnJump = hold_; }
  OwnJumpScope(const OwnJumpScope&) = delete;
  OwnJumpScope& operator=(const OwnJumpScope&) = delete;

 private:
  bool hold_;
};

// Compiles one statement line; compilerLabels says whether a label on it
// may be one the compiler gives (above the text's own range).
void CompileLineWithLabels(const std::string& text, bool compilerLabels) {
  RoutineCompileState& s = RoutineState();
  const bool hold = s.LabelFlag;
  s.LabelFlag = compilerLabels;
  // The part's compile moves the statement's start past the blanks it drops;
  // the IF line's other parts, and an error in any of them, keep the line's.
  const int heldStart = StatementStart, heldEnd = StatementEnd;
  std::string t = text;
  CompileEquationLine(t, StatementStart, StatementEnd, CompileLineNo);
  StatementStart = heldStart;
  StatementEnd = heldEnd;
  s.LabelFlag = hold;
}

}  // namespace

void CompileGeneratedLine(const std::string& text) { CompileLineWithLabels(text, true); }

namespace {

// Compiles a part of an IF line that the text wrote (its THEN or ELSE
// statement): a label there is the text's own, 1 to kMaxTextLabel.
void CompileWrittenPart(const std::string& text) { CompileLineWithLabels(text, false); }

// Refuses a routine whose IF blocks and loops have taken every label of
// their kind (message 1734 naming the routine).
void RefuseLabelsExhausted(const char* what, int most) {
  const FuncProcRec* r = Routine(CurrentRoutineNo);
  SetPlaceholder(1, r == nullptr ? std::string("This routine")
                                 : std::string(r->IsFunction() ? "FUNCTION " : "PROCEDURE ") + r->Name);
  SetPlaceholder(2, "at most " + std::to_string(most));
  SetPlaceholder(3, what);
  SetError(kMsgRoutineLabelsExhausted);
}

}  // namespace

// Pair n owns two labels above the text's range: kMaxTextLabel+1+2n for the false branch and
// kMaxTextLabel+2+2n for the end after ELSE. Numbering starts at 1 in each routine; 0 means the
// pairs are used up and the error is set.
int NewLabelPair() {
  RoutineCompileState& s = RoutineState();
  if (s.IfCount >= kMaxLabelPairs) {
    RefuseLabelsExhausted("IF blocks and DUPLICATE loops", kMaxLabelPairs);
    return 0;
  }
  return ++s.IfCount;
}

// Called after a statement has been compiled. If the statement before it was a one-line IF, this
// equation is where a false test goes when there was no ELSE, and where the THEN statement
// continues.
void LinkPendingIfBranch() {
  RoutineCompileState& s = RoutineState();
  if (s.PendingTest != nullptr && ErrorState == 0) {
    auto it = s.Tests.find(s.PendingTest);
    if (it != s.Tests.end()) {
      if (!s.IfHasElse) it->second.ElseEqn = CurrentEquation;
      if (it->second.ThenEqn != nullptr) s.NextOverride[it->second.ThenEqn] = CurrentEquation;
    }
  }
  // Dropped in every case, so the next statement is not linked as well.
  s.PendingTest = nullptr;
}

namespace {

// Puts the ")" that ends the new condition call after the first parenthesised group behind pos, or
// at the end if there is none. In ((A) AND (B) AND (C)) this closes the first call after B, so
// that its result becomes the left operand of the second AND.
void CloseConditionOperand(std::string& c, size_t pos) {
  size_t open = c.find('(', pos);
  if (open == std::string::npos) {
    c += ')';
    return;
  }
  int depth = 0;
  for (size_t i = open; i < c.size(); ++i) {
    if (c[i] == '(') ++depth;
    else if (c[i] == ')' && --depth == 0) {
      c.insert(i + 1, ")");
      return;
    }
  }
  c += ')';
}

void InsertConditionOperator(std::string& c, size_t pos, int code) {
  // A second < or > before the next ")" is refused, so 1<x<3 fails, and so does a<b AND c<d
  // without parentheses around the comparisons.
  for (size_t i = pos + 1; i < c.size() && c[i] != ')'; ++i) {
    if (c[i] == '<' || c[i] == '>') {
      SetPlaceholder(1, std::string(1, c[i]));
      SetPlaceholder(2, c);
      StoredMessageText = LoadMessage(kMsgIfElseSyntax) + "  " + LoadMessage(kMsgIllegalCharacter);
      SetError(kMsgStoredText);
      return;
    }
  }
  c[pos] = ListSeparator;
  int depth = 0;
  long q = -1;
  // Walks left over complete groups to the "(" that encloses the left operand; the call name goes
  // in front of it.
  for (long i = static_cast<long>(pos) - 1; i >= 0; --i) {
    if (c[static_cast<size_t>(i)] == ')') ++depth;
    else if (c[static_cast<size_t>(i)] == '(') {
      if (depth == 0) {
        q = i;
        break;
      }
      --depth;
    }
  }
  if (q < 0) {
    MessageHelpContext = 176;
    SetError(kMsgBadBooleanOperator);
    return;
  }
  const bool logical = code == 7 || code == 8;
  if (code == 5 || code == 6) {
    // = and <> of two texts compare their letters, case ignored: the kinds
    // 15 and 16.
    size_t end = pos + 1;
    for (int d = 0; end < c.size(); ++end) {
      if (c[end] == '(') ++d;
      else if (c[end] == ')' && --d < 0) break;
    }
    const std::string left = c.substr(static_cast<size_t>(q) + 1, pos - static_cast<size_t>(q) - 1);
    const std::string right = c.substr(pos + 1, end - pos - 1);
    if (IsStringOperand(left) || IsStringOperand(right)) code += 10;
  }
  // Done before the insertions at q, which lie to the left and would shift pos.
  if (logical) CloseConditionOperand(c, pos);
  const std::string codeText = std::to_string(code) + ListSeparator;
  c.insert(static_cast<size_t>(q) + 1, codeText);
  c.insert(static_cast<size_t>(q), kCondName);
  // The extra "(" matches the ")" CloseConditionOperand added. The insertions go in at q from
  // right to left, so q needs no adjustment: ( x<3 ) becomes @IF(1, x,3 ).
  if (logical) c.insert(static_cast<size_t>(q), "(");
}

// Tells the = of a named argument from a comparison: blanks aside, it follows a listed letter that
// itself follows a list separator, as in f(Water,T=20). Positions up to 7 are taken as
// comparisons.
bool IsNamedArgumentEquals(const std::string& c, size_t pos) {
  if (pos <= 7) return false;
  std::string before = RemoveBlanksOutsideQuotes(c.substr(pos > 255 ? pos - 255 : 0, std::min<size_t>(pos, 255)));
  if (before.size() < 2) return false;
  const char l = static_cast<char>(std::toupper(static_cast<unsigned char>(before.back())));
  return before[before.size() - 2] == ListSeparator && std::string("BDHPRSTUVWX").find(l) != std::string::npos;
}

// Turns a condition into nested @IF calls, comparisons first, then AND, then OR, which gives AND
// the tighter binding. With negate each comparison takes its opposite code and AND and OR change
// places, so the negation of (a<1) AND (b>2) is built as (a>=1) OR (b<=2). The result ends in =0.
void ConvertIfCondition(std::string& c, bool negate) {
  ReplaceAll(c, "=<", "<=");
  ReplaceAll(c, "=>", ">=");
  // Two-character operators come first; "<=" would otherwise be found as "<".
  static const struct {
    const char* op;
    int code, notCode;
  } ops[] = {{"<=", 3, 2}, {">=", 4, 1}, {"<>", 6, 5}, {"<", 1, 4}, {">", 2, 3}, {"=", 5, 6}};
  bool found = true;
  while (found && ErrorState == 0) {
    found = false;
    for (const auto& o : ops) {
      size_t p = c.find(o.op);
      while (p != std::string::npos && o.op[0] == '=' && IsNamedArgumentEquals(c, p)) {
        // Character 2 hides this = from the search; the loop at the end puts it back.
        c[p] = static_cast<char>(2);
        p = c.find(o.op);
      }
      if (p == std::string::npos) continue;
      // The first character of a two-character operator goes, so one character is left for
      // InsertConditionOperator to overwrite with the separator.
      if (o.op[1] != '\0') c.erase(p, 1);
      InsertConditionOperator(c, p, negate ? o.notCode : o.code);
      found = true;
      break;
    }
    if (found) continue;
    const std::string u = UpperCase(c);
    size_t a = u.find(" AND ");
    if (a != std::string::npos) {
      c.erase(a + 1, 3);
      InsertConditionOperator(c, a + 1, negate ? 8 : 7);
      found = true;
    } else if ((a = u.find(" OR ")) != std::string::npos) {
      c.erase(a + 1, 2);
      InsertConditionOperator(c, a + 1, negate ? 7 : 8);
      found = true;
    }
    for (char& ch : c)
      if (ch == static_cast<char>(2)) ch = '=';
  }
  if (ErrorState == 0) c += "=0";
}

void CompileRoutineIfStatement(std::string& text, int start, int end, int line) {
  RoutineCompileState& s = RoutineState();
  const std::string u = UpperCase(text);
  size_t condStart = 0;
  bool negate = false;
  if (StartsWith(u, "IFNOT") && u.size() > 5 && (u[5] == ' ' || u[5] == '(')) {
    condStart = 5;
    negate = true;
  } else if (StartsWith(u, "IF") && u.size() > 2 && (u[2] == ' ' || u[2] == '(')) {
    condStart = 2;
  }
  // Any other statement is compiled as it is and becomes the target of a pending IF.
  if (condStart == 0) {
    CompileEquation(text, start, end, false, line);
    LinkPendingIfBranch();
    return;
  }
  size_t t = u.find("THEN ");
  if (t == std::string::npos || t == 0 || (u[t - 1] != ' ' && u[t - 1] != ')')) {
    SetError(kMsgMissingThen);
    return;
  }
  std::string cond = text.substr(condStart, t - condStart);
  // The test equation is itself the statement after an earlier one-line IF. The earlier test is
  // kept across the compile and linked to this one before it is replaced.
  EquationRec* held = s.PendingTest;
  // A condition without a comparison is true when its value is 1: IF (x) is compiled as x=1.
  cond = "(" + cond + (cond.find_first_of("=<>") == std::string::npos ? "=1" : "") + ")";
  ConvertIfCondition(cond, negate);
  if (ErrorState != 0) return;
  EquationRec* before = CurrentEquation;
  CompileEquation(cond, start, end, true, line);
  if (ErrorState != 0) return;
  s.PendingTest = held;
  LinkPendingIfBranch();
  EquationRec* test = CurrentEquation;
  if (test == nullptr || test == before) {
    SetError(kMsgIfElseSyntax);
    return;
  }
  s.Tests[test] = TestInfoRec{};
  s.PendingTest = test;
  std::string rest = text.substr(t + 5);
  std::string thenPart = rest, elsePart;
  const std::string ur = UpperCase(rest);
  size_t e = ur.find(" ELSE ");
  s.IfHasElse = e != std::string::npos;
  if (s.IfHasElse) {
    thenPart = rest.substr(0, e);
    elsePart = rest.substr(e + 6);
  }
  EquationRec* mark = CurrentEquation;
  CompileEquation(thenPart, start, end, false, line);
  if (ErrorState != 0) return;
  // CurrentEquation is unchanged if the part made no record; the branch then stays null and
  // ResolveRoutineGotos uses the following statement.
  if (CurrentEquation != mark) s.Tests[test].ThenEqn = CurrentEquation;
  if (s.IfHasElse) {
    mark = CurrentEquation;
    CompileEquation(elsePart, start, end, false, line);
    if (ErrorState != 0) return;
    if (CurrentEquation != mark) s.Tests[test].ElseEqn = CurrentEquation;
  }
  // No statement follows the THEN part yet, and by position it would run on into the ELSE part.
  // Null stands for the end of the routine until LinkPendingIfBranch puts in the next statement.
  if (s.Tests[test].ThenEqn != nullptr) s.NextOverride[s.Tests[test].ThenEqn] = nullptr;
  FixVariableCase(text.substr(0, 2), "IF", StatementStart, NameKind::Keyword);
}

// Answers true for REPEAT alone, whose text is now a label the caller must allow. The third REPEAT
// becomes label kRepeatLabelBase+3, and its UNTIL x>5 becomes IFNOT x>5 THEN GOTO that label.
bool RewriteRepeatUntil(std::string& text) {
  RoutineCompileState& s = RoutineState();
  const std::string u = UpperCase(text);
  if (StartsWith(u, "REPEAT")) {
    if (s.RepeatCounter >= kMaxRepeatLabels) {
      RefuseLabelsExhausted("REPEAT loops", kMaxRepeatLabels);
      return false;
    }
    const int k = ++s.RepeatCounter;
    s.RepeatLabelStack.push_back(k);
    text = std::to_string(kRepeatLabelBase + k) + ":";
    return true;
  }
  if (StartsWith(u, "UNTIL")) {
    if (s.RepeatLabelStack.empty()) {
      MessageHelpContext = 177;
      SetError(kMsgUnbalancedRepeat);
      return false;
    }
    const int k = s.RepeatLabelStack.back();
    s.RepeatLabelStack.pop_back();
    text = "IFNOT " + text.substr(5) + " THEN GOTO " + std::to_string(kRepeatLabelBase + k);
  }
  return false;
}

void SplitStatementLabel(std::string& text, int start, int end, int line) {
  size_t colon = text.find(':');
  if (colon == std::string::npos || colon == 0) return;
  if (colon + 1 < text.size() && text[colon + 1] == '=') return;
  bool any = false;
  for (size_t i = 0; i < colon; ++i) {
    if (!(IsDigit(text[i]) || text[i] == ' ')) return;
    any = any || IsDigit(text[i]);
  }
  if (!any) return;
  std::string label = RemoveBlanksOutsideQuotes(text.substr(0, colon + 1));
  text = TrimLeft(text.substr(colon + 1));
  // The label becomes an equation of its own, so a pending IF continues at the label and the rest
  // of the statement follows in order.
  CompileEquation(label, start, end, false, line);
  if (ErrorState == 0) LinkPendingIfBranch();
}

// PRINT becomes an assignment whose right side is a call: PRINT/A 'f.txt' x, y turns into
// print@:=print(1,'f.txt',x, y), with 0 in place of 1 when /A is absent.
void RewritePrintStatement(std::string& text) {
  const std::string u = UpperCase(text);
  if (!(StartsWith(u, "PRINT") && u.size() > 5 && (u[5] == ' ' || u[5] == '/'))) return;
  int append = 0;
  size_t a = u.find("/A");
  std::string t = text;
  if (a != std::string::npos) {
    append = 1;
    t.erase(a, 2);
  }
  std::string rest = TrimLeft(t.size() > 5 ? t.substr(5) : std::string());
  if (rest.size() > 255) rest.resize(255);
  bool q = false;
  size_t i = 0;
  for (; i < rest.size(); ++i) {
    if (rest[i] == '\'') q = !q;
    else if (!q && (rest[i] == ' ' || rest[i] == ListSeparator)) break;
  }
  if (i == 0 || i >= rest.size()) {
    SetError(q ? kMsgMissingQuoteMark : kMsgSyntaxMissingOperator);
    return;
  }
  const std::string file = rest.substr(0, i);
  std::string args = TrimLeft(rest.substr(i));
  if (!args.empty() && args[0] == ListSeparator) args = TrimLeft(args.substr(1));
  if (args.empty()) {
    SetError(kMsgSyntaxMissingOperator);
    return;
  }
  text = "print@:=print(" + std::to_string(append) + ListSeparator + file + ListSeparator + args + ")";
}

}  // namespace

void CompileRoutineStatement(std::string& text, int start, int end, int line) {
  RoutineCompileState& s = RoutineState();
  text = TrimLeft(text);
  const bool hold = s.LabelFlag;
  // Must be read before RewriteRepeatUntil replaces the keyword.
  const bool until = StartsWith(UpperCase(text), "UNTIL");
  // The compiler's label is admitted just for the line that sets it; the flag goes back before the
  // rest of the statement compiles.
  if (RewriteRepeatUntil(text)) s.LabelFlag = true;
  if (ErrorState == 0) SplitStatementLabel(text, start, end, line);
  s.LabelFlag = hold;
  if (ErrorState == 0 && !text.empty()) RewritePrintStatement(text);
  if (ErrorState == 0 && !text.empty()) {
    // UNTIL became a jump back to its REPEAT's label.
    std::optional<OwnJumpScope> own;
    if (until) own.emplace();
    CompileRoutineIfStatement(text, start, end, line);
  }
}

// Rewrites block IFs with labels. With pair 1 and L for kMaxTextLabel, IF (x>1) THEN y:=2 compiles
// as IFNOT (x>1) THEN GOTO L+3, then y:=2, then the label L+3. With ELSE, a GOTO L+4 precedes the
// label L+3, and the label L+4 ends the block. An IFNOT line becomes IF in the same way.
void RewriteIfStatement(std::string& text, bool& handled) {
  if (CurrentRoutineNo == 0 || DuplicateOpen()) return;
  RoutineCompileState& s = RoutineState();
  std::string t = TrimLeft(text);
  const std::string u = UpperCase(t);
  s.RewritingIf = true;
  std::string rest = t;
  bool ifLine = false;
  int n = 0;
  auto label = [](int k) { return std::to_string(k); };
  if (StartsWith(u, "IF") && (StartsWith(u, "IFNOT") || (t.size() > 2 && (t[2] == ' ' || t[2] == '(')))) {
    if (std::count(t.begin(), t.end(), '(') != std::count(t.begin(), t.end(), ')')) {
      SetError(kMsgUnmatchedParens);
      s.RewritingIf = false;
      return;
    }
    n = NewLabelPair();
    if (n == 0) {
      s.RewritingIf = false;
      return;
    }
    // The flag tells whether an ELSE was met; ENDIF chooses its label by it.
    s.IfStack.emplace_back(n, false);
    size_t p = u.find(" THEN");
    if (p != std::string::npos) {
      size_t after = p + 5;
      if (after < u.size() && u[after] != ' ' && u[after] != '{') p = std::string::npos;
    }
    if (p == std::string::npos) {
      SetError(kMsgMissingThen);
      s.RewritingIf = false;
      return;
    }
    std::string head = t.substr(0, std::min(t.size(), p + 6));
    head += " GOTO " + label(kMaxTextLabel + 1 + 2 * n);
    if (StartsWith(u, "IFNOT")) head.erase(2, 3);
    else head.insert(2, "NOT");
    {
      OwnJumpScope own;
      CompileGeneratedLine(head);
    }
    if (ErrorState != 0) {
      s.RewritingIf = false;
      return;
    }
    rest = Trim(p + 6 < t.size() ? t.substr(p + 6) : std::string());
    ifLine = true;
  }
  bool elseFound = false;
  if (!s.IfStack.empty()) {
    const std::string ur = UpperCase(rest);
    size_t e = ur.find("ELSE");
    while (e != std::string::npos) {
      const bool endOk = e + 4 == ur.size() || ur[e + 4] == ' ';
      const bool startOk = e == 0 || ur[e - 1] == ' ';
      // An odd number of quotes before the word means it stands inside a quoted text.
      const size_t quotes = static_cast<size_t>(std::count(ur.begin(), ur.begin() + static_cast<long>(e), '\''));
      if (endOk && startOk && quotes % 2 == 0) break;
      e = ur.find("ELSE", e + 1);
    }
    if (e != std::string::npos) {
      elseFound = true;
      auto& top = s.IfStack.back();
      top.second = true;
      const int m = top.first;
      std::string before = Trim(rest.substr(0, e));
      // Text before ELSE still belongs to the THEN branch, so it must be compiled ahead of the
      // jump and the label.
      if (!before.empty()) CompileWrittenPart(before);
      if (ErrorState == 0) {
        OwnJumpScope own;
        CompileGeneratedLine("GOTO " + label(kMaxTextLabel + 2 + 2 * m));
      }
      if (ErrorState == 0) CompileGeneratedLine(label(kMaxTextLabel + 1 + 2 * m) + ":");
      std::string after = Trim(e + 4 < rest.size() ? rest.substr(e + 4) : std::string());
      if (ErrorState == 0 && !after.empty()) {
        // A statement on the ELSE line ends the block there; an ELSE without one waits for ENDIF.
        CompileWrittenPart(after);
        if (ErrorState == 0) {
          CompileGeneratedLine(label(kMaxTextLabel + 2 + 2 * m) + ":");
          s.IfStack.pop_back();
        }
      }
      handled = true;
      rest.clear();
    }
  }
  // An IF line with its statement and no ELSE needs no ENDIF, so its label is set and the block
  // closed at once.
  if (ErrorState == 0 && ifLine && !elseFound && !rest.empty()) {
    CompileWrittenPart(rest);
    if (ErrorState == 0) CompileGeneratedLine(label(kMaxTextLabel + 1 + 2 * n) + ":");
    if (!s.IfStack.empty()) s.IfStack.pop_back();
    handled = true;
    rest.clear();
  }
  const std::string ur = UpperCase(rest);
  if (ErrorState == 0 && !s.IfStack.empty() && (ur == "ENDIF" || (StartsWith(ur, "ENDIF") && ur[5] == ' '))) {
    const auto top = s.IfStack.back();
    CompileGeneratedLine(label(top.second ? kMaxTextLabel + 2 + 2 * top.first : kMaxTextLabel + 1 + 2 * top.first) + ":");
    s.IfStack.pop_back();
    handled = true;
    rest.clear();
  }
  s.RewritingIf = false;
  if (ifLine) handled = true;
  if (!s.IfStack.empty() && Trim(rest).empty()) handled = true;
}

// Builds Links in step with Eqns: the index of the statement that follows, the kind (1 jump, 2
// test) and the branch targets, where -1 means no further statement. Labels are looked up here,
// after the body is complete, because a GOTO may point forward.
void ResolveRoutineGotos(int slot) {
  FuncProcRec* r = Routine(slot);
  if (r == nullptr) return;
  RoutineCompileState& s = RoutineState();
  const int n = static_cast<int>(r->Eqns.size());
  std::unordered_map<const EquationRec*, int> index;
  // Records are found by address, which is how Tests and NextOverride name them; an unknown or
  // null address gives -1.
  for (int i = 0; i < n; ++i) index[r->Eqns[static_cast<size_t>(i)].get()] = i;
  auto idx = [&](const EquationRec* e) {
    auto it = index.find(e);
    return it == index.end() ? -1 : it->second;
  };
  r->Links.assign(static_cast<size_t>(n), RoutineStmtLink{});
  for (int i = 0; i < n && ErrorState == 0; ++i) {
    EquationRec& e = *r->Eqns[static_cast<size_t>(i)];
    RoutineStmtLink& l = r->Links[static_cast<size_t>(i)];
    auto ov = s.NextOverride.find(&e);
    l.next = ov != s.NextOverride.end() ? idx(ov->second) : (i + 1 < n ? i + 1 : -1);
    auto tt = s.Tests.find(&e);
    if (tt != s.Tests.end()) {
      l.kind = 2;
      l.thenIdx = tt->second.ThenEqn ? idx(tt->second.ThenEqn) : l.next;
      l.elseIdx = tt->second.ElseEqn ? idx(tt->second.ElseEqn) : l.next;
    }
    if (e.NPols() == 2 && e.PolArray[0] == tok::Jump) {
      l.kind = 1;
      const int L = e.PolArray[1];
      int count = 0, last = -1;
      // The search does not stop at the first match, so that a label used twice is noticed.
      for (int j = 0; j < n; ++j)
        if (r->Eqns[static_cast<size_t>(j)]->EqnLabel == L) {
          ++count;
          last = j;
        }
      if (count == 1) {
        l.gotoIdx = last;
      } else if (count > 1) {
        if (L > kMaxTextLabel) {
          SetError(kMsgElseNesting);
        } else {
          SetPlaceholder(1, std::to_string(L));
          SetError(kMsgDuplicateLabel);
        }
      } else if (L == kRoutineEndLabel) {
        // This branch is reached when no statement bears the label, and the jump then leaves the
        // routine.
        l.gotoIdx = -1;
      } else if (L <= kMaxTextLabel) {  // a label of the text
        SetPlaceholder(1, std::to_string(L));
        SetError(kMsgLabelNotFound);
      } else if (!r->FromLibrary) {
        SetError(kMsgMissingEndif);
      }
    }
  }
  s.Tests.clear();
  s.NextOverride.clear();
}

// ---- CALL ------------------------------------------------------------------

namespace {

// What the message of CALL ERROR or WARNING makes of its value, from its
// first XXX: 'S' inserts it as a text (XXXS, XXX$), 'N' as a number or not at
// all; '?' a message that is no quoted text (a string variable, a function),
// known only when it runs.
char MessageTakesValueAs(const std::string& message) {
  std::string t = Trim(message);
  while (t.size() >= 2 && t.front() == '(' && t.back() == ')') t = Trim(t.substr(1, t.size() - 2));
  if (t.size() < 2 || t.front() != '\'' || t.find('\'', 1) != t.size() - 1) return '?';
  const std::string u = UpperCase(t);
  const size_t p = u.find("XXX");
  // The closing quote follows XXX at the latest, so p+3 is within the text.
  return p != std::string::npos && (u[p + 3] == 'S' || u[p + 3] == '$') ? 'S' : 'N';
}

// Answers true when the name was dealt with, also when an error was set, and false when no routine
// has it, so that CompileCallStatement tries modules and others. Makes one equation per output
// value: CALL P(a,b:c,d) gives c=P(a,b,1) and d=P(a,b,2), with := inside a routine.
bool CompileProcedureCall(const std::string& rest, const std::string& uc, int start, int end) {
  RoutineCompileState& s = RoutineState();
  const int slot = CallableRoutineNumber(uc);
  if (slot == 0) {
    // Reached after the look-up, so a user procedure named ERROR or WARNING goes first.
    if (uc == "ERROR" || uc == "WARNING") {
      if (CurrentRoutineNo == 0) {
        MessageHelpContext = 168;
        SetError(kMsgCallErrorOutsideRoutine);
        return true;
      }
      // ERROR:=@ERR(kind, message, value): the call compiler makes code 198
      // of it; kind 1 stops the calculation, 2 adds a warning.
      const size_t lp = rest.find('(');
      // A message and a value: with two arguments the first is the text and
      // the second the number, or a text where the message inserts one (XXXS);
      // one alone is either. A number where the text stands, a text the
      // message would show as a number or a number it would show as a text is
      // refused as in any call, and so is a third argument: none would show
      // what was meant.
      const std::vector<std::string> given = CallArgumentsAsWritten(rest, static_cast<int>(lp));
      if (given.size() > 2) {
        MessageHelpContext = 168;
        SetPlaceholder(1, uc);
        SetError(kMsgCallArgCount);
        return true;
      }
      const char as = given.size() == 2 ? MessageTakesValueAs(given[0]) : '?';
      if (given.size() == 2 && (!ArgumentMayBeText(given[0]) || (as == 'N' && IsStringOperand(given[1])) ||
                                (as == 'S' && !ArgumentMayBeText(given[1])))) {
        MessageHelpContext = 190;  // the help on where a string may stand
        SetError(kMsgStringUse);
        return true;
      }
      std::string args = rest.substr(lp + 1);
      if (!args.empty() && args.back() == ')') args.pop_back();
      const size_t firstEnd = args.find(ListSeparator);
      const std::string first = args.substr(0, firstEnd);
      // The message is told from the value as the check above tells it (a
      // text in parentheses is one too).
      const bool hasMessage = !Trim(first).empty() && !given.empty() && ArgumentMayBeText(given[0]);
      // A value without a message gets 0 in the message's place: ERROR(5) becomes
      // ERROR:=@ERR(1,0,5).
      std::string stmt = uc + ":=@ERR(" + (uc == "ERROR" ? "1" : "2") + ListSeparator +
                         (hasMessage ? std::string() : std::string("0") + ListSeparator) + args + ")";
      EquationRec* before = CurrentEquation;
      CompileEquation(stmt, start, end, false, CompileLineNo);
      LinkPendingIfBranch();
      if (CurrentEquation != before && CurrentEquation != nullptr)
        CurrentEquation->EType = RealImagType::realOnly;
      return true;
    }
    return false;
  }
  FuncProcRec& r = *Routine(slot);
  if (slot == CurrentRoutineNo) {
    RefuseCallOfOpenRoutine();
    return true;
  }
  NoteRoutineCall(r.UCName);
  const size_t open = rest.find('(');
  CallCounts c = CountRoutineArguments(rest, static_cast<int>(open) + 1, 0, nullptr);
  if (ErrorState != 0) return true;
  if (!c.hasColon) {
    c.outValues = 0;
    c.outArgs = 0;
  }
  // Agreement in values or in arguments suffices: inputs x,y,z give three values, and so does the
  // one range A[1..3].
  const bool insOk = r.NPars == c.inValues || r.NInArgs == c.inArgs;
  const bool outsOk = r.NOuts == c.outValues || r.NOutArgs == c.outArgs ||
                      (c.outValues <= r.NOutArgs &&
                       ((r.RequiredOuts > 0 && c.outValues >= r.RequiredOuts) ||
                        (r.RequiredOuts == 0 && c.outValues == 0)));
  if (!insOk || !outsOk || (r.NOuts > 0 && c.outValues == 0)) {
    MessageHelpContext = 148;
    SetError(kMsgCallArgsMismatch);
    return true;
  }
  const int colon = FindRoutineOutputColon(rest);
  if (colon < 0) {
    MessageHelpContext = 148;
    SetError(kMsgColonMissing);
    return true;
  }
  // The closing ")" is still on the list; NextRoutineArgument stops at it.
  std::string outList = DotsToMarks(rest.substr(static_cast<size_t>(colon) + 1));
  const std::string head = rest.substr(0, static_cast<size_t>(colon));
  std::vector<std::string> pending;
  const bool inRoutine = CurrentRoutineNo > 0;
  const ComplexCallScope complexCall((CurrentBlock().doComplex || CurrentBlock().holdDoComplex) && !inRoutine);
  for (int k = 1; k <= c.outValues && ErrorState == 0; ++k) {
    int code = 0;
    std::string out = NextRoutineArgument(pending, 255, code, outList);
    if (ErrorState != 0) break;
    // Outputs that stand one for one for the procedure's take its kind.
    const size_t par = static_cast<size_t>(r.NPars + k);
    if (c.outValues == r.NOuts && par < r.Pars.size() && r.Pars[par].ParVarNo == r.NPars + k &&
        r.Pars[par].ArrayNo == -32766 && !CheckCallOutputKind(MarksToDots(out), r.Pars[par].IsStringVar))
      break;
    StringOutputTarget = !out.empty() && out.back() == '$';
    std::string stmt = MarksToDots(out) + (inRoutine ? ":=" : "=") + head + ListSeparator +
                       std::to_string(k) + ")";
    EquationRec* before = CurrentEquation;
    GeneratedStatement = true;
    CompileEquation(stmt, start, end, false, CompileLineNo);
    // Both flags are cleared before the error test, so a failed output does not leave them set.
    GeneratedStatement = false;
    StringOutputTarget = false;
    if (ErrorState != 0) break;
    EquationRec* e = CurrentEquation;
    if (e == nullptr || e == before) continue;
    PrefixTildeToEquation(e);
    for (FunctionRefRec& fr : e->FuncRefs)
      if (fr.theFuncNo == slot) fr.NOuts = c.outValues;
    e->OneUnknown = false;
    e->EType = RealImagType::realOnly;
    // A pending IF continues at the first of the equations; linking a later one would skip the
    // outputs before it.
    if (k == 1) LinkPendingIfBranch();
    CompileRealCallOutput(MarksToDots(out), start, end);
  }
  (void)s;
  FixVariableCase(rest.substr(0, open), r.Name, StatementStart, NameKind::Function);
  return true;
}

}  // namespace

// When ComplexCallInputs is set, output x also gets the equation x_i=0, which holds its imaginary
// part at zero. String outputs and names already ending in _r or _i are left out.
void CompileRealCallOutput(const std::string& out, int start, int end) {
  if (!ComplexCallInputs || ErrorState != 0 || out.empty() || out.back() == '$') return;
  const std::string uc = UpperName(out);
  if (uc.size() > 2 && (EndsWith(uc, "_R") || EndsWith(uc, "_I"))) return;
  std::string stmt = out + "_i=0";
  EquationRec* before = CurrentEquation;
  CompileEquation(stmt, start, end, false, CompileLineNo);
  EquationRec* e = CurrentEquation;
  if (ErrorState != 0 || e == nullptr || e == before) return;
  PrefixTildeToEquation(e);
  e->EType = RealImagType::imagPart;
  e->ImagonLeft = true;
}

namespace {
// The statement of each equation a CALL made, with its line: a record freed
// and another made at its address outside a CALL loses the note, and one
// made elsewhere has another line.
struct NotedCall {
  std::string call;
  int line = 0;
};
std::unordered_map<const EquationRec*, NotedCall>& NotedCalls() {
  static std::unordered_map<const EquationRec*, NotedCall> noted;
  return noted;
}
// Empty outside a CALL; NoteEquationOfCall uses that to tell the two cases apart.
std::string& CallBeingCompiled() {
  static std::string call;
  return call;
}
}  // namespace

// The outer text is kept in held_, so a scope inside another restores it when it ends.
CallStatementScope::CallStatementScope(const std::string& call) : held_(std::move(CallBeingCompiled())) {
  CallBeingCompiled() = Trim(call);
}

CallStatementScope::~CallStatementScope() { CallBeingCompiled() = std::move(held_); }

void NoteEquationOfCall(const EquationRec& e) {
  if (CallBeingCompiled().empty()) {
    // The address may have belonged to an equation of a CALL before; its old note must go.
    NotedCalls().erase(&e);
    return;
  }
  NotedCalls()[&e] = {CallBeingCompiled(), e.LineNo};
}

void NoteCopyOfEquation(const EquationRec& copy, const EquationRec& original) {
  const auto it = NotedCalls().find(&original);
  if (it == NotedCalls().end()) {
    NotedCalls().erase(&copy);
    return;
  }
  // Copied out first, because inserting the new key may rehash the map and invalidate the
  // iterator.
  NotedCall noted = it->second;
  NotedCalls()[&copy] = std::move(noted);
}

std::string CallStatementOf(const EquationRec& e) {
  const auto it = NotedCalls().find(&e);
  if (it == NotedCalls().end()) return {};
  const NotedCall& n = it->second;
  return n.line == e.LineNo ? n.call : std::string();
}

void ForgetCallStatements() { NotedCalls().clear(); }

// Tries the user's procedures first, then subprograms when inside a routine or a block other than
// Main, or modules in Main, then the hook for outside procedures. The first that takes the name,
// or sets an error, ends the search.
void CompileCallStatement(std::string& text, int start, int end) {
  const std::string keyword = text.substr(0, 4);
  std::string rest = RemoveBlanksOutsideQuotes(text.size() > 5 ? text.substr(5) : std::string());
  size_t p = rest.find('(');
  if (p == std::string::npos || p < 1) {
    MessageHelpContext = 148;
    SetPlaceholder(1, rest);
    SetError(kMsgExternalFormat);
    return;
  }
  const std::string uc = UpperName(rest.substr(0, p));
  // The equations the call makes keep the statement they stand for.
  const CallStatementScope callText(text);
  bool taken = CompileProcedureCall(rest, uc, start, end);
  if (!taken && ErrorState == 0) {
    if (&CurrentBlock() != &MainBlock() || CurrentRoutineNo > 0)
      taken = CompileSubprogramCall(rest, uc);
    else
      taken = CompileModuleCall(rest, uc);
  }
  if (!taken && ErrorState == 0 && NameCompilers().OutsideProcedureCall)
    taken = NameCompilers().OutsideProcedureCall(rest, uc, start, end);
  if (taken || ErrorState != 0) {
    FixVariableCase(keyword, "CALL", start, NameKind::Keyword);
    return;
  }
  MessageHelpContext = 148;
  SetPlaceholder(1, rest.substr(0, p));
  SetError(kMsgExternalFormat);
}

// ---- calls of functions from equations --------------------------------------------

namespace {

// Records the arguments of the call whose "(" is at open into the pending
// record; answers the argument count and sets close.
int ParseRoutineCallArguments(std::string& w, int open, int& close) {
  // The caller must have pushed the record. w still has ".." here, not the one-character mark, so
  // a range is converted before it is counted.
  FunctionRefRec& ref = PendingFunctionRefs.back();
  int depth = 1, bracket = 0, count = 0;
  size_t argBegin = static_cast<size_t>(open) + 1;
  close = -1;
  auto record = [&](size_t end) {
    std::string arg = w.substr(argBegin, end - argBegin);
    size_t dots = arg.find("..");
    int values = 1;
    if (dots != std::string::npos && arg.find('[') != std::string::npos) {
      values = ValueCount(DotsToMarks(arg));
      if (ErrorState != 0) return;
      // A range of a string array fills an array parameter only if that
      // parameter is a string array, and a range of numbers one only if it
      // is not.
      const FuncProcRec* r = Routine(ref.theFuncNo);
      // ArgArray already holds -1 for the further elements of earlier ranges, so its size plus one
      // is the parameter this argument starts at.
      const size_t par = ref.ArgArray.size() + 1;
      const std::string arrayName = Trim(arg.substr(0, arg.find('[')));
      if (r != nullptr && !arrayName.empty() && par < r->Pars.size() && static_cast<int>(par) <= r->NPars &&
          (arrayName.back() == '$') != r->Pars[par].IsStringVar) {
        MessageHelpContext = 190;  // the help on where a string may stand
        SetError(kMsgStringUse);
        return;
      }
      AddCallArgument(ref, RoutineRangeTextIndex(DotsToMarks(arg)));
      NameCallArgument(ref, Trim(arg.substr(0, arg.find('['))));
      for (int k = 1; k < values; ++k) AddCallArgument(ref, -1);
      // Separators add the remaining one: f(A[1..3],b) counts 2 for the range, 1 for the separator
      // and 1 on return, 4 in all.
      count += values - 1;
    } else {
      // A number given to a parameter that takes a text is refused as a text
      // given to one that takes a number is.
      const FuncProcRec* r = Routine(ref.theFuncNo);
      const size_t par = ref.ArgArray.size() + 1;
      if (r != nullptr && par < r->Pars.size() && static_cast<int>(par) <= r->NPars &&
          r->Pars[par].IsStringVar && r->Pars[par].ArrayNo == -32766 && !ArgumentMayBeText(arg)) {
        MessageHelpContext = 190;  // the help on where a string may stand
        SetError(kMsgStringUse);
        return;
      }
      AddCallArgument(ref, 0);
      NoteArgumentAsWritten(ref, arg);
    }
    argBegin = end + 1;
  };
  bool q = false;
  for (size_t i = static_cast<size_t>(open) + 1; i < w.size() && depth > 0 && ErrorState == 0; ++i) {
    const char c = w[i];
    if (c == '\'') q = !q;
    if (q) continue;
    if (c == '(') ++depth;
    else if (c == '[') ++bracket;
    else if (c == ']') --bracket;
    else if (c == ')') {
      if (--depth == 0) {
        close = static_cast<int>(i);
        // An empty pair of parentheses records nothing and makes the result 0.
        if (i > argBegin || count > 0) record(i);
        else count = -1;  // f(): no argument
      }
    } else if (c == ListSeparator && depth == 1 && bracket == 0) {
      record(i);
      ++count;
    }
  }
  if (depth != 0) SetError(kMsgFunctionArgCount);
  ref.NIns = static_cast<int32_t>(ref.ArgArray.size());
  return count + 1;
}

// Replaces a call in w by codes. With slot 3, f(x,y)+1 becomes ((x,y,3)#)+1, where # is the
// character tok::UserFunction. Returns true also when an error was set; false means the name is no
// call of a routine, and w is then unchanged.
bool CompileUserFunctionCall(std::string& w, int& pos, const std::string& uc) {
  if (uc == "@ERR" && static_cast<size_t>(pos) + 4 < w.size() && w[static_cast<size_t>(pos) + 4] == '(') {
    // Four characters become one, so TextShift grows by 3 to keep positions in the written text
    // computable.
    w.replace(static_cast<size_t>(pos), 4, 1, static_cast<char>(tok::ErrorWarning));
    TextShift += 3;
    pos -= 1;
    return true;
  }
  if (uc == kCondName && static_cast<size_t>(pos) + 3 < w.size() && w[static_cast<size_t>(pos) + 3] == '(') {
    w.replace(static_cast<size_t>(pos), 3, 1, static_cast<char>(tok::IfTest));
    TextShift += 2;
    pos -= 1;
    return true;
  }
  FuncProcRec* cur = Current();
  // Meeting the function's own name in its body counts as giving it a value, which EndRoutine asks
  // for.
  if (cur != nullptr && uc == cur->UCName) cur->ValueAssigned = true;
  const size_t len = uc.size();
  if (static_cast<size_t>(pos) + len >= w.size() || w[static_cast<size_t>(pos) + len] != '(') return false;
  const int slot = CallableRoutineNumber(uc);
  if (slot == 0) return false;
  if (slot == CurrentRoutineNo) {
    RefuseCallOfOpenRoutine();
    return true;
  }
  FuncProcRec& r = *Routine(slot);
  NoteRoutineCall(r.UCName);
  if ((CurrentBlock().doComplex || CurrentBlock().holdDoComplex) && r.NOuts == 0) {
    SetError(kMsgComplexNoFunctions);
    return true;
  }
  r.CalledThisCompile = true;
  PrefixTildeToEquation();
  FixVariableCase(w.substr(static_cast<size_t>(pos), len), r.Name, StatementStart + pos + TextShift,
                  NameKind::Function);
  w.erase(static_cast<size_t>(pos), len);
  TextShift += static_cast<int>(len);
  PendingFunctionRefs.push_back(NewFunctionRef(slot, r.Name));
  int close = -1;
  InFunctionCallArgs = true;  // array ranges are arguments here
  // The call is wrapped in parentheses, (args,n)208 -> ((args,n)208), so
  // that an operator after it follows a ")" for the conversion.
  w.insert(static_cast<size_t>(pos), 1, '(');
  TextShift -= 1;
  const int count = ParseRoutineCallArguments(w, pos + 1, close);
  if (ErrorState != 0) return true;
  // A range can stand for a whole array parameter, so agreement in arguments is enough when the
  // number of values differs.
  if (r.NOuts == 0 && count != r.NPars &&
      PendingFunctionRefs.back().NActualArgs != r.FuncRef.NActualArgs) {
    SetError(kMsgFunctionArgCount);
    return true;
  }
  const std::string number = (count > 0 ? std::string(1, ListSeparator) : std::string()) + std::to_string(slot);
  w.insert(static_cast<size_t>(close), number);
  w.insert(static_cast<size_t>(close) + number.size() + 1, std::string(1, static_cast<char>(tok::UserFunction)) + ")");
  CallRangeFlag = true;
  pos -= 1;
  return true;
}

// No call is taken without its "(", but inside a routine a name without one
// may be the function's own, whose value it then assigns.
bool UserFunctionTakesPlainName(const std::string& /*uc*/) { return CurrentRoutineNo > 0; }

// Returns the number of a routine variable and adds a local on first mention. The new number is
// the size of Pars before the addition, so it is also its position. A $COMMON name can return a
// negative number, and 0 is the function value.
int ResolveRoutineVariable(std::string_view name, int /*textOffset*/) {
  FuncProcRec* r = Current();
  if (r == nullptr) {
    SetError(kMsgStackError);
    return 0;
  }
  bool found = false;
  int k = FindRoutineParameter(r->ParIndex, name, found);
  if (found) {
    if (k == 0) r->ValueAssigned = true;
    return k;
  }
  k = static_cast<int>(r->Pars.size());
  r->Pars.push_back(InitNewVariable(CurrentRoutineNo, k, name, r->HeldInfo));
  RoutineParameterSlot(r->ParIndex, name, k);
  return k;
}

bool RoutineParameterValueOf(std::string_view name, double& value) {
  FuncProcRec* r = Current();
  if (r == nullptr) return false;
  bool found = false;
  int k = FindRoutineParameter(r->ParIndex, name, found);
  if (!found) return false;
  // Negative numbers of $COMMON parameters have no entry in Pars, so they answer true with the
  // value not set.
  if (k >= 0 && k < static_cast<int>(r->Pars.size())) value = r->Pars[static_cast<size_t>(k)].Value;
  else value = kRoutineValueNotSet;
  return true;
}

// A compile that stopped inside a routine leaves the reuse switch as it was
// before the routine's header.
void RestoreReuseSwitch() {
  RoutineCompileState& s = RoutineState();
  if (s.ForceSetByRoutine) ForceFullRecompile = s.HoldForceRecompile;
  s.ForceSetByRoutine = false;
}

}  // namespace

void ResetRoutinesForCompile(bool doLast) {
  // Comes first, so that a compile aborted inside a routine does not hand its forced switch to
  // this one.
  RestoreReuseSwitch();
  // With doLast set, the notes on calls and the order of definitions from before are kept.
  if (!doLast) ForgetCallStatements();
  RoutineCompileState& s = RoutineState();
  if (!doLast) s.DefinitionOrder.clear();
  s.PendingTest = nullptr;
  s.IfStack.clear();
  s.RepeatLabelStack.clear();
  s.Tests.clear();
  s.NextOverride.clear();
  for (int i = 1; i <= RoutineCount(); ++i)
    if (FuncProcRec* r = Routine(i)) {
      // Marks the record as left from the last compile; a header of the same name may then replace
      // it without a clash.
      r->DefinedAt = -1;
      r->MaxCalls = INT_MAX;
      r->CallCount = 0;
      r->NCalls = 0;
      r->CalledThisCompile = false;
      r->PrintFiles.clear();
      for (auto& c : r->CacheSlots) c = RoutineCacheSlot{};
    }
}

void EndRoutinesOfCompile() {
  RestoreReuseSwitch();
  // A routine left open by an error is closed.
  if (CurrentRoutineNo > 0) CurrentRoutineNo = 0;
}

namespace {

}  // namespace

namespace {

}  // namespace

// Connects the functions above to the tables through which the statement compiler calls them, so
// it must run before the first compile.
void InstallUserRoutines() {
  StatementHandlers& h = Handlers();
  h.CompileProcedureStatement = CompileProcedureStatement;
  h.CompileFunctionStatement = CompileFunctionStatement;
  h.CompileModuleStatement = CompileModuleStatement;
  h.CompileCommonStatement = CompileCommonStatement;

  h.RewriteIfStatement = RewriteIfStatement;
  h.CompileDuplicateStatement = CompileDuplicateStatement;
  h.CompileCallStatement = CompileCallStatement;
  h.CompileRoutineStatement = CompileRoutineStatement;
  h.RoutineOpen = RoutineIsOpenNow;
  h.ModuleOpen = ModuleIsOpenNow;
  NameCompilers().UserFunctionCall = {CompileUserFunctionCall, UserFunctionTakesPlainName};
  NameCompilers().BlockCall = {CompileBlockCall, TakesNoPlainName};
  FindOrAddRoutineVariableHook = ResolveRoutineVariable;
  IndexEnv().RoutineParameterValue = RoutineParameterValueOf;
  RoutineCompileHooks& rh = RoutineHooks();
  // Takes ownership of a new equation: the open routine's list gets it, or DetachedEquations when
  // none is open. The returned pointer stays good while the list grows, since the record itself
  // does not move.
  rh.AdoptEquation = [](std::unique_ptr<EquationRec> e) -> EquationRec* {
    FuncProcRec* r = Current();
    if (r == nullptr) {
      DetachedEquations.push_back(std::move(e));
      return DetachedEquations.back().get();
    }
    r->Eqns.push_back(std::move(e));
    return r->Eqns.back().get();
  };
  rh.MarkValueAssigned = [] {
    if (FuncProcRec* r = Current()) r->ValueAssigned = true;
  };
  // Numbers outside Pars, such as the negative ones of $COMMON parameters, are ignored.
  rh.SetLocalValue = [](int k, double v) {
    FuncProcRec* r = Current();
    if (r != nullptr && k >= 0 && k < static_cast<int>(r->Pars.size())) r->Pars[static_cast<size_t>(k)].Value = v;
  };
  rh.LabelFlag = [] { return RoutineState().LabelFlag; };
  rh.OwnJump = [] { return RoutineState().OwnJump; };
}

}  // namespace zor
