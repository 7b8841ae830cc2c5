/*
 * Evaluates the table functions of equations for Parametric tables, Lookup tabs and lookup files:
 * reading and interpolating cells, searching rows and columns, column statistics, names and
 * counts. InstallTableEvaluation registers the hooks by token code; a hook finds its operands at
 * the top of the value stack st, resolves the table argument to a reference (positive for a file,
 * negative for a Lookup tab) and that to a TableView, then leaves one result in the lowest
 * operand's slot and lowers sp. Failures travel in the shared ErrorState, with message
 * placeholders filled beforehand. Run-time names go through small hashed caches that a document
 * reset clears. The same resolution also serves the unit check and the routine statements that
 * write a Lookup cell or column title.
 */
#include "tables/functions/tables_eval.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/handles.h"
#include "core/host.h"
#include "core/model.h"
#include "core/run_context.h"
#include "core/string_compare.h"
#include "core/textutil.h"
#include "core/unattended.h"
#include "core/varupkeep.h"
#include "core/tokens.h"
#include "core/document_resets.h"
#include "equations/compile_state.h"
#include "equations/routines.h"
#include "solver/evaluator.h"
#include "solver/numerics.h"
#include "solver/routines_eval.h"
#include "solver/solver_state.h"
#include "solver/token_hooks.h"
#include "tables/lookup_files.h"
#include "tables/table_model.h"
#include "units/check/unitcheck.h"

namespace zor {

namespace {

// ---- small helpers ---------------------------------------------------------------

int RoundInt(double v) {
  // The negated test also catches NaN, which compares false and ends up at -2000000000. The limit
  // lies inside the int range, so the conversion below is defined for whatever gets past it.
  if (!(std::fabs(v) < 2.0e9)) return v > 0 ? 2000000000 : -2000000000;
  return static_cast<int>(std::lround(v));
}
// Cuts toward zero (2.7 gives 2, -0.5 gives 0), so row and column operands keep a fraction the
// caller can interpolate with. String indexes and selectors go through RoundInt instead.
int TruncInt(double v) {
  if (!(std::fabs(v) < 2.0e9)) return v > 0 ? 2000000000 : -2000000000;
  return static_cast<int>(std::trunc(v));
}

// Adds a warning made of message id with the placeholders set by the caller.
void Warn(int id) {
  // Once an error is pending the evaluation has failed already, so no warning is added beside it.
  if (ErrorState > 0) return;
  Warnings().AddWarning(LoadMessage(id));
}

// String indexes count from 1, so 0 can stand for "no string" in the caches and in nameStr.
bool ValidStringIndex(int n) { return n >= 1 && n <= StringTableCount(); }

// ---- caches of names resolved at run time ------------------------------------------

// A table name (string index) -> table reference.
struct TableNameEntry {
  // str and ref of 0 mark an unused entry. stamp holds TableChangeCount() as it was when the entry
  // was stored; -1 is its value before that.
  int str = 0;
  int ref = 0;
  int64_t stamp = -1;
};
// Has to stay a power of two: Slot takes the low bits with the mask kCacheSlots - 1.
constexpr int kCacheSlots = 256;
TableNameEntry g_tableNames[kCacheSlots];

// (table reference, string index) -> column number (fractional for '#2.5').
struct ColumnEntry {
  int ref = 0;
  int str = 0;
  // For a lookup file, the record's address and its DateTime decide whether the entry still holds.
  // For a window table file is null in ColumnFromString's entries and stamp decides.
  // WindowColumnByName shares the array and puts the table's own address here, which keeps its
  // entries apart.
  const void* file = nullptr;
  double fileDate = 0.0;
  int64_t stamp = -1;
  double col = 0.0;
};
ColumnEntry g_columns[kCacheSlots];

// (kind, tab number) -> string index of the tab's name; (ref, column) -> name.
struct NameEntry {
  // The two numbers of the key mean whatever the caller of CachedName passes. str is the interned
  // name; 0 means nothing is stored.
  int a = 0, b = 0;
  int64_t stamp = -1;
  const void* file = nullptr;
  double fileDate = 0.0;
  int str = 0;
};
NameEntry g_names[kCacheSlots];

// Mixes two numbers into a slot of 0 to 255; the arithmetic is unsigned, so it wraps in a defined
// way. Different pairs can share a slot and the later one overwrites the earlier, which is why
// each reader compares the whole key before using an entry.
unsigned Slot(int a, int b) {
  uint32_t h = static_cast<uint32_t>(a) * 2654435761u ^ (static_cast<uint32_t>(b) + 0x9e3779b9u);
  h ^= h >> 15;
  return h & (kCacheSlots - 1);
}

// A file reference holds as long as the file can still be found under it. References of window
// tables hold only until the next table change, because a tab may then have been renamed or
// removed.
bool TableRefStillValid(const TableNameEntry& e) {
  if (e.ref > 0) return LookupFileByRef(e.ref) != nullptr;
  return e.stamp == TableChangeCount();
}

// The reference of the table named by string str (a Lookup tab, PARAMETRIC,
// a loaded or loadable lookup file); 0 with the error state set when none.
int TableRefFromName(int str) {
  // The second number keeps uses of this array apart: 17 here, 29 and 31 for Parametric names
  // elsewhere. These differ only in the low byte of the mix, so one name lands in three different
  // slots and a Parametric entry cannot be mistaken for a lookup reference of the same name.
  TableNameEntry& e = g_tableNames[Slot(str, 17)];
  if (e.str == str && e.ref != 0 && TableRefStillValid(e)) return e.ref;
  const std::string name = StringByIndex(str);
  const int ref = FindLookupTable(name);
  // A miss is not stored. The next call searches again, so a table added meanwhile is found and
  // the error state is set anew for each failing call.
  if (ref != 0) {
    e.str = str;
    e.ref = ref;
    e.stamp = TableChangeCount();
  }
  return ref;
}

// A column given by string str ("#n" or a name) in the table of view tv.
// Answers 0 with the error state set when there is no such column.
double ColumnFromString(const TableView& tv, int str) {
  ColumnEntry& e = g_columns[Slot(tv.ref, str)];
  const LookupFileRec* f = tv.file;
  const double fdate = f != nullptr ? f->DateTime : 0.0;
  // File columns are checked by record and date, so changes to window tables do not drop them;
  // columns of a window table go by the change count.
  if (e.str == str && e.ref == tv.ref && e.file == f && e.fileDate == fdate &&
      (f != nullptr || e.stamp == TableChangeCount()))
    return e.col;
  const std::string& text = StringByIndex(str);
  double col = 0.0;
  if (!text.empty() && text[0] == '#') {
    char* end = nullptr;
    // "#2.5" gives 2.5, a place between two columns. Refused are "#" alone (nothing read), "#2x"
    // (text left over), and negative numbers or NaN. "#0" passes with the value 0 and is left to
    // the range checks of the callers.
    col = std::strtod(text.c_str() + 1, &end);
    if (end == text.c_str() + 1 || *end != '\0' || !(col >= 0)) {
      SetPlaceholder(1, text);
      SetError(kMsgEvaluationFailed);
      return 0.0;
    }
  } else {
    col = tv.ColumnIndex(text);
    if (col <= 0) {
      SetPlaceholder(1, text);
      SetError(kMsgColumnNotFound);
      return 0.0;
    }
  }
  // Reached only with a resolved column, so a failed name leaves the slot's former entry in place.
  e = ColumnEntry{tv.ref, str, f, fdate, TableChangeCount(), col};
  return col;
}

// String index of text, kept per (a, b) while the tables do not change.
int CachedName(int a, int b, const LookupFileRec* f, std::string (*make)(int, int)) {
  // make runs only on a miss and gets the same (a, b) as the key. It is a plain function pointer
  // and can carry no state, so whatever else it needs must be reachable from outside, as
  // g_colNameView is.
  NameEntry& e = g_names[Slot(a, b ^ 0x5bd1e995)];
  const double fdate = f != nullptr ? f->DateTime : 0.0;
  if (e.a == a && e.b == b && e.file == f && e.fileDate == fdate && e.stamp == TableChangeCount() &&
      e.str > 0)
    return e.str;
  // The result is an index because strings travel through cells and the value stack as the number
  // of their entry in the string table.
  const int s = InternString(make(a, b));
  e = NameEntry{a, b, TableChangeCount(), f, fdate, s};
  return s;
}

// ---- table references ----------------------------------------------------------------

// The string index held by a string variable of a table or column argument.
// Main set: variable k of the current set (its $COMMON Main variable when it
// has one); inside a routine: the routine variable j.
bool StringVariableIndex(long long v, int routineNo, bool positiveIsRoutine, int& str) {
  double value = kNotSet;
  std::string name;
  // Inside a routine the sign tells the two kinds apart: v = 3 is the routine's own variable 3, v
  // = -3 is variable 3 of Main.
  if (routineNo > 0 && positiveIsRoutine && v > 0) {
    value = RoutineVariableValue(routineNo, static_cast<int>(v));
  } else {
    BlockRec& b = routineNo > 0 ? MainBlock() : CurrentBlock();
    const long long k = std::llabs(v);
    if (k < 1 || k > b.NVars()) {
      SetError(kMsgSyntax);
      return false;
    }
    const VariableRec* var = &b.Var(static_cast<int>(k));
    // A $COMMON variable takes its value from Main, so the link is followed before the value is
    // read. A number outside Main's variables leaves the local variable in use.
    if (var->CommonVarNo > 0 && var->CommonVarNo <= MainBlock().NVars()) var = &MainBlock().Var(var->CommonVarNo);
    value = var->Value;
    name = var->Name;
  }
  // Rounding before the test for an unset value does no harm, as RoundInt limits whatever it is
  // given and the index is then rejected below. For a routine variable name is still empty, so the
  // message carries no name.
  str = RoundInt(value);
  if (IsNotSet(value) || !ValidStringIndex(str)) {
    SetPlaceholder(1, name);
    SetError(kMsgNotDefined);
    return false;
  }
  return true;
}

// The table reference of a table argument; 0 with the error state set.
int ResolveTableArgument(double arg, int routineNo) {
  // The argument has three forms: 0 is the Parametric table, a size up to 36001 is a reference as
  // it stands, and beyond that it is a string variable shifted by 36001. So 36004 means variable 3
  // and -36004 means -3, which inside a routine is Main's variable 3. The clamp keeps llround
  // within the range it can represent.
  const long long v = std::llround(std::clamp(arg, -4.0e9, 4.0e9));
  if (std::llabs(v) > 36001) {
    int str = 0;
    const long long k = v > 0 ? v - 36001 : v + 36001;
    if (!StringVariableIndex(k, routineNo, true, str)) return 0;
    int ref = TableRefFromName(str);
    // Second try for a block other than Main: the variable of the same number in Main may hold the
    // name of a table that exists. Only "not found" leads here; a file that was found but could
    // not be read keeps its own error.
    if (ref == 0 && ErrorState == kMsgLookupNotFound && routineNo == 0 && &CurrentBlock() != &MainBlock()) {
      ErrorState = 0;
      const long long m = std::llabs(k);
      if (m >= 1 && m <= MainBlock().NVars()) {
        const double mv = MainBlock().Var(static_cast<int>(m)).Value;
        if (!IsNotSet(mv) && ValidStringIndex(RoundInt(mv))) ref = TableRefFromName(RoundInt(mv));
      }
      // The first error was cleared for the second try. If Main's variable was unset or out of
      // range no search ran to set it again, so it is put back here.
      if (ref == 0 && ErrorState == 0) SetError(kMsgLookupNotFound);
    }
    return ref;
  }
  if (v == 0) return kParametricTableRef;
  return static_cast<int>(v);
}

// The view of a reference; an empty view with error 66 for a Lookup tab that
// does not exist.
TableView ViewOf(int ref) {
  TableView tv = ViewTable(ref);
  if (!tv && ref < 0) {
    // For a negative reference a pending error gives way to the one about the missing Lookup
    // table. For other references an error from reading the file is more exact, so the general one
    // is set only when there is none.
    ErrorState = 0;
    MessageHelpContext = 8;
    SetError(kMsgNoLookupTable);
  } else if (!tv && ErrorState <= 0) {
    SetError(kMsgReadLookup);
  }
  return tv;
}

// ---- cells ----------------------------------------------------------------------------

// A number of cell (row, col): an empty cell is error 67 (0 while a Jacobian
// is filled); a string column error 247.
bool NumberCell(const TableView& tv, int row, int col, double& v) {
  // The range check comes first, as the tests below it take a cell that exists. On false, v is not
  // a usable number and the error state is set.
  if (!tv.ValidCell(row, col)) {
    SetError(kMsgRowColMissing);
    return false;
  }
  if (tv.IsStringColumn(col)) {
    MessageHelpContext = 190;
    SetError(kMsgFormatMismatch);
    return false;
  }
  v = tv.Cell(row, col);
  if (IsNotSet(v)) {
    if (JacobianDepth > 0) {
      v = 0.0;
      return true;
    }
    SetPlaceholder(1, std::to_string(row));
    SetPlaceholder(2, std::to_string(col));
    SetPlaceholder(3, "Lookup");
    SetError(kMsgNonNumeric);
    return false;
  }
  return true;
}

// Resolves a column operand: a string index when named, else the number.
bool ColumnOperand(const TableView& tv, double operand, bool named, double& col) {
  // A numeric operand passes unchecked, fraction included; keeping the column within the table is
  // the caller's part.
  if (!named) {
    col = operand;
    return true;
  }
  const int str = RoundInt(operand);
  if (!ValidStringIndex(str)) {
    SetError(kMsgStringNotInTable);
    return false;
  }
  col = ColumnFromString(tv, str);
  // Judged by the error state and not by col, so an error pending from before the call also
  // answers false.
  return ErrorState <= 0;
}

bool DoWarn(const EquationRec& eqn) { return eqn.DoWarning; }

// ---- targets of routine statements ------------------------------------------------------

// The question before growing a Lookup table from a routine is asked once per
// document.
bool g_askBeforeAddingRows = true;

// A LookupColName$ target met while statement g_pendingColumnEqn ran.
const EquationRec* g_pendingColumnEqn = nullptr;
// Table and column have meaning only while g_pendingColumnEqn is set. EvalTwoArg fills all three,
// and AssignPendingColumnName takes them up when the statement is assigned.
int g_pendingColumnTable = 0;  // Lookup tab number
int g_pendingColumnNo = 0;

// True when the text s, from position from on, begins with word (upper case)
// ignoring case.
bool TextBeginsWith(const std::string& s, size_t from, const char* word) {
  // Only a to z are raised, without regard to locale, and only in s; word must be given in upper
  // case or it will not match.
  for (size_t i = 0; word[i] != '\0'; ++i) {
    if (from + i >= s.size()) return false;
    char c = s[from + i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != word[i]) return false;
  }
  return true;
}

// Where the text of the equation begins: position 1 when a '~' leads it, otherwise 0.
size_t TextStart(const std::string& s) { return !s.empty() && s[0] == '~' ? 1 : 0; }

// One operand of a Lookup target's row or column at token p: a constant, a
// string constant (str > 0) or a variable. ci, si: the constant and string
// cursors. isString: a string variable. Answers false with the error set.
bool ReadTargetOperand(const EquationRec& e, int routineNo, size_t& p, size_t& ci, size_t& si, double& value,
                       int& str, bool& isString) {
  // Walks the compiled code instead of the value stack, because the target's operands are gone
  // from the stack once the statement has run. p, ci and si move on together, so the row must be
  // read before the column.
  const auto& pol = e.PolArray;
  str = 0;
  isString = false;
  if (p >= pol.size()) {
    SetError(kMsgTargetExpression);
    return false;
  }
  const int t = pol[p];
  std::string name;
  if (t == tok::Const) {
    if (ci >= e.ConArray.size()) {
      SetError(kMsgSyntax);
      return false;
    }
    value = e.ConArray[ci++];
    ++p;
  } else if (t == tok::StrConst) {
    if (si >= e.StrArray.size()) {
      SetError(kMsgSyntax);
      return false;
    }
    // String constants are taken in the order they occur in the code, with a cursor of their own.
    // value gets the index too, but str > 0 is what tells the caller that this was text.
    str = e.StrArray[si++];
    value = str;
    ++p;
  } else if ((t == tok::RoutineVar || t == tok::Var) && p + 1 < pol.size()) {
    const int j = pol[p + 1];
    // A variable takes two places in the code, the token and then its number.
    p += 2;
    const BlockRec& main = MainBlock();
    // With a routine variable token, a number from 0 up indexes the routine's Pars and a negative
    // one is a Main variable: -4 is Main's variable 4. The plain variable token refers to the
    // current block.
    if (t == tok::RoutineVar && routineNo > 0 && j >= 0) {
      const FuncProcRec* r = Routine(routineNo);
      if (r == nullptr || j >= static_cast<int>(r->Pars.size())) {
        SetError(kMsgSyntax);
        return false;
      }
      const ParRec& par = r->Pars[static_cast<size_t>(j)];
      value = par.Value;
      isString = par.IsStringVar;
      name = par.Name;
    } else {
      const BlockRec& b = t == tok::RoutineVar ? main : CurrentBlock();
      const int k = j < 0 ? -j : j;
      if (k < 1 || k > b.NVars()) {
        SetError(kMsgSyntax);
        return false;
      }
      value = b.Var(k).Value;
      isString = b.Var(k).isStringVar;
      name = b.Var(k).Name;
    }
    // Two marks for "no value" can turn up here, and both are refused, whichever kind of variable
    // was read.
    if (value == kRoutineValueNotSet || IsNotSet(value)) {
      SetPlaceholder(1, name);
      SetError(kMsgUndefinedName);
      return false;
    }
  } else {
    SetError(kMsgTargetExpression);
    return false;
  }
  // A single operand: the argument separator must follow.
  if (p >= pol.size() || pol[p] != tok::ArgSep) {
    // In an expression such as i+1 more code follows the first operand, so the separator is not
    // next and the target is refused. A negated variable fails the same way.
    SetError(kMsgTargetExpression);
    return false;
  }
  ++p;
  return true;
}

// The Lookup tab that table argument arg (as compiled) names; nullptr with
// the error state set when it is no Lookup tab.
TableRec* TargetLookupTable(double arg, int routineNo, int& tab) {
  // Only a Lookup tab can be written: positive references (files) and the Parametric table are
  // refused. tab is set only on success.
  const int ref = ResolveTableArgument(arg, routineNo);
  if (ref == 0) {
    if (ErrorState <= 0) SetError(kMsgReadLookup);
    return nullptr;
  }
  TableRec* t = ref < 0 && ref != kParametricTableRef ? TableByID(kTableLookup, -ref) : nullptr;
  if (t == nullptr) {
    SetError(kMsgReadLookup);
    return nullptr;
  }
  tab = -ref;
  return t;
}

// ---- code 244: Lookup, Lookup$, LookupCellEmpty -----------------------------------------

HookResult EvalLookup(EquationRec& eqn, int, double* st, int& sp, int routineNo) {
  // Operands from the bottom up: mode, table, row, column, and a flag telling that the column is a
  // string index. With sp = 7 they fill st[3] to st[7]; the result goes to st[3] and sp becomes 3.
  if (sp < 5) {
    SetError(kMsgSyntax);
    return HookResult::Failed;
  }
  // sp == 5 means these operands are the whole stack, so this call opens the statement. A Lookup
  // on the right side finds the target's 0 below it and has an sp of at least 6, so it is read in
  // the normal way.
  if (routineNo > 0 && sp == 5 && IsLookupCellTarget(eqn)) {
    // The target of a routine's Lookup-cell statement is written, not read.
    st[1] = 0.0;
    sp = 1;
    return HookResult::Ok;
  }
  double* a = &st[sp - 4];
  const int mode = RoundInt(a[0]);
  const double row = a[2];
  const bool named = a[4] != 0.0;
  // Written after mode has been saved, since both use this slot. The error returns below leave the
  // failure value here, with sp unchanged.
  a[0] = kFailedValue;
  const int ref = ResolveTableArgument(a[1], routineNo);
  if (ref == 0) return HookResult::Failed;
  const TableView tv = ViewOf(ref);
  if (!tv) return HookResult::Failed;
  const int N = tv.Rows(), M = tv.Columns();
  // The row and column are limited to 1..N and 1..M further down, which needs at least one of
  // each.
  if (N < 1 || M < 1) {
    SetError(kMsgRowColMissing);
    return HookResult::Failed;
  }
  // A row outside the table is not an error: it is moved to the nearest end, with a warning where
  // the equation allows it. With N = 10, row 12.3 reads row 10 and row 0.4 reads row 1.
  int r = TruncInt(row);
  if (r < 1 || r > N) {
    SetPlaceholder(1, std::to_string(r));
    SetPlaceholder(2, "Lookup");
    SetPlaceholder(3, eqn.PEqn.substr(!eqn.PEqn.empty() && eqn.PEqn[0] == '~' ? 1 : 0));
    // No warning for a row past the end when a routine reads a table whose code is a plain
    // constant. A row below 1 still warns.
    const bool quiet = r > N && routineNo > 0 && eqn.PolArray.size() > 1 && eqn.PolArray[1] == tok::Const;
    if (ErrorState == 0 && DoWarn(eqn) && !quiet) Warn(kMsgTableRowRange);
    r = r < 1 ? 1 : N;
  }
  double column = 0.0;
  if (!ColumnOperand(tv, a[3], named, column)) return HookResult::Failed;
  int c = TruncInt(column);
  // Columns are stricter than rows at the low end: below 1 is an error, while beyond M the last
  // column is used with a warning.
  if (c < 1) {
    SetPlaceholder(1, std::to_string(c));
    SetPlaceholder(2, "Lookup");
    SetError(kMsgTableColRange);
    return HookResult::Failed;
  }
  if (c > M) {
    SetPlaceholder(1, std::to_string(c));
    SetPlaceholder(2, "Lookup");
    if (DoWarn(eqn)) Warn(kMsgTableColRange);
    c = M;
  }
  double result = 0.0;
  // Mode 3 answers 1 for a filled cell and 0 for an empty one, mode 2 the string index held by the
  // cell, and other modes the interpolated number.
  if (mode == 3) {
    result = tv.IsSet(r, c) ? 1.0 : 0.0;
  } else if (mode == 2) {
    if (!tv.IsStringColumn(c)) {
      MessageHelpContext = 190;
      SetError(kMsgFormatMismatch);
      return HookResult::Failed;
    }
    const double v = tv.Cell(r, c);
    result = IsNotSet(v) ? static_cast<double>(InternString("")) : v;
  } else {
    // Bilinear between up to four cells. For row 2.5 and column 3.25 with 10 and 14 in row 2 and
    // 20 and 24 in row 3: v = 11, w = 21, result 16. After a limit at an edge the fraction is
    // negative or the next cell does not exist; both leave the edge value as it is.
    const double fr = row - r;
    const double fc = column - c;
    double v = 0.0;
    if (!NumberCell(tv, r, c, v)) return HookResult::Failed;
    // The neighbour is read only for a real fraction. A whole column number must not touch the
    // next cell, which could be empty or text and would turn a good lookup into an error.
    if (fc > 1e-9 && c < M) {
      double v2 = 0.0;
      if (!NumberCell(tv, r, c + 1, v2)) return HookResult::Failed;
      v += fc * (v2 - v);
    }
    // Starting w at v makes the last formula give v itself when there is no row to interpolate
    // toward.
    double w = v;
    if (fr > 1e-9 && r < N) {
      if (!NumberCell(tv, r + 1, c, w)) return HookResult::Failed;
      if (fc > 1e-9 && c < M) {
        double w2 = 0.0;
        if (!NumberCell(tv, r + 1, c + 1, w2)) return HookResult::Failed;
        w += fc * (w2 - w);
      }
    }
    result = v + fr * (w - v);
  }
  a[0] = result;
  sp -= 4;
  return HookResult::Ok;
}

// ---- codes 245 and 246: LookupCol, LookupRow, Lookup$Row ---------------------------------

HookResult EvalLookupColRow(EquationRec&, int t, double* st, int& sp, int routineNo) {
  // The reverse of Lookup: finds the place along one column (LookupRow) or one row (LookupCol)
  // where the value is x, as a number that may carry a fraction. LookupRow has one operand more,
  // the flag that its column is a string index; x comes last in both.
  const bool isRow = t == tok::LookupRow;
  const int nOps = isRow ? 5 : 4;
  if (sp < nOps) {
    SetError(kMsgSyntax);
    return HookResult::Failed;
  }
  double* a = &st[sp - nOps + 1];
  const int mode = RoundInt(a[0]);
  const double x = a[nOps - 1];
  a[0] = kFailedValue;
  const int ref = ResolveTableArgument(a[1], routineNo);
  if (ref == 0) return HookResult::Failed;
  const TableView tv = ViewOf(ref);
  if (!tv) return HookResult::Failed;
  const int N = tv.Rows(), M = tv.Columns();
  double idxValue = a[2];
  if (isRow && !ColumnOperand(tv, a[2], a[3] != 0.0, idxValue)) return HookResult::Failed;
  // The fixed row or column is cut to a whole number. Only the place searched for can lie between
  // cells.
  const int index = TruncInt(idxValue);
  const int fixedDim = isRow ? M : N;
  const int K = isRow ? N : M;
  if (index < 1 || index > fixedDim || K < 1) {
    SetError(kMsgRowColMissing);
    return HookResult::Failed;
  }
  // These two turn a position along the search into a cell, so the code below serves rows and
  // columns alike.
  auto rowOf = [&](int i) { return isRow ? i : index; };
  auto colOf = [&](int i) { return isRow ? index : i; };

  if (isRow && mode == 2) {
    // The first row whose string equals x, case ignored.
    const int target = RoundInt(x);
    if (!tv.IsStringColumn(index)) {
      MessageHelpContext = 190;
      SetError(kMsgFormatMismatch);
      return HookResult::Failed;
    }
    // Plain scan from the top, so of several equal texts the first row wins. The cells hold string
    // indexes, which is why indexes are compared and not numbers in order.
    for (int i = 1; i <= N; ++i) {
      const double v = tv.Cell(i, index);
      if (!IsNotSet(v) && SameTextIgnoringCase(RoundInt(v), target)) {
        a[0] = i;
        sp -= nOps - 1;
        return HookResult::Ok;
      }
    }
    SetPlaceholder(1, target >= 2 && ValidStringIndex(target) ? StringByIndex(target) : std::string());
    SetPlaceholder(2, std::to_string(index));
    SetPlaceholder(3, tv.Name());
    // A text that is not found answers -1 together with the error, in place of the failure value
    // set earlier.
    a[0] = -1.0;
    SetError(kMsgStringNotFound);
    return HookResult::Failed;
  }
  if ((isRow && tv.IsStringColumn(index)) || (!isRow && tv.IsStringColumn(1))) {
    MessageHelpContext = 190;
    SetError(kMsgFormatMismatch);
    return HookResult::Failed;
  }
  auto value = [&](int i) { return tv.Cell(rowOf(i), colOf(i)); };
  auto isSet = [&](int i) { return tv.IsSet(rowOf(i), colOf(i)); };
  // Mode 3 leaves the first position out of the search. From there lo moves to the first filled
  // cell, and hi below to the last, so empty cells at the ends do not count as data.
  int lo = mode == 3 ? 2 : 1;
  while (lo <= K && !isSet(lo)) ++lo;
  if (lo > K) {
    SetPlaceholder(1, std::to_string(rowOf(std::min(K, mode == 3 ? 2 : 1))));
    SetPlaceholder(2, std::to_string(colOf(std::min(K, mode == 3 ? 2 : 1))));
    SetPlaceholder(3, "Lookup");
    SetError(kMsgNonNumeric);
    return HookResult::Failed;
  }
  int hi = K;
  while (hi > lo && !isSet(hi)) --hi;
  double ylo = value(lo), yhi = value(hi);
  double dlo = ylo - x;
  // sgn counts 0 as positive. Without this nudge, an x equal to the first value of rising data
  // would see both ends on the same side and be reported as outside the data.
  if (dlo == 0.0) dlo = -1e-6;
  double dhi = yhi - x;
  auto sgn = [](double d) { return d >= 0 ? 1 : -1; };
  if (sgn(dlo) != sgn(dhi)) {
    // Bisection that keeps the values at lo and hi on different sides of x. For 10, 20, 30, 40 and
    // x = 25: mid 2 gives 20 and moves lo to 2, mid 3 gives 30 and moves hi to 3, and the result
    // is 2 + 5/10 = 2.5.
    while (hi - lo >= 2) {
      int mid = (lo + hi) / 2;
      // A gap at mid: the nearest filled cell between the ends stands for it.
      if (!isSet(mid)) {
        // Looks upward first, then downward. The cell taken lies strictly between lo and hi, so
        // the range still shrinks and the loop ends; with no filled cell in between, lo and hi
        // already are the neighbours.
        int m = mid + 1;
        while (m < hi && !isSet(m)) ++m;
        if (m >= hi) {
          m = mid - 1;
          while (m > lo && !isSet(m)) --m;
          if (m <= lo) break;
        }
        mid = m;
      }
      const double ym = value(mid);
      const double dm = ym - x;
      if (sgn(dm) != sgn(dlo)) {
        hi = mid;
        yhi = ym;
        dhi = dm;
      } else {
        lo = mid;
        ylo = ym;
        dlo = dm;
      }
    }
  } else {
    SetPlaceholder(1, FormatNumberText(x));
    SetPlaceholder(2, isRow ? "column" : "row");
    SetPlaceholder(3, isRow ? "LookupRow" : "LookupCol");
    Warn(kMsgOutsideData);
    // Outside the data the nearer end is the answer, the upper one on a tie. Making both ends
    // equal switches off the interpolation below, so nothing is extrapolated.
    if (std::fabs(dlo) >= std::fabs(dhi)) {
      lo = hi;
      ylo = yhi;
    } else {
      hi = lo;
      yhi = ylo;
    }
  }
  double r = lo;
  // hi - lo can exceed 1 across a gap, and the place is then spread over the empty cells. Equal
  // end values would divide by zero, so lo is taken as it is.
  if (std::fabs(yhi - ylo) > 1e-20) r = lo + (hi - lo) * (x - ylo) / (yhi - ylo);
  r = std::clamp(r, 1.0, static_cast<double>(K));
  a[0] = r;
  sp -= nOps - 1;
  return HookResult::Ok;
}

// ---- code 241: Interpolate and Differentiate --------------------------------------------

std::string TableWordAndName(const TableView& tv) {
  return std::string(tv.file != nullptr ? "file " : "table ") + tv.Name();
}

// x as a warning about a value outside the data shows it: in the document's
// digits, or in full where those digits would make it read as one of the
// column's end values (100.000000001 beyond an end of 100).
// x as a message shows it beside the values others: in the document's digits,
// or in full where those digits would make it read as one of them (the row
// 100000.001 of a time series named as 100000).
std::string ValueTextApartFrom(double x, std::span<const double> others) {
  // The longer form is used only when a different value has the same short text; an equal value
  // changes nothing.
  const std::string text = FormatNumberText(x);
  for (double o : others)
    if (o != x && text == FormatNumberText(o)) {
      char buf[32];
      std::snprintf(buf, sizeof buf, "%.15g", x);
      // 15 digits keep 0.1 readable as 0.1. If they do not read back as the same number, 17 digits
      // do for a double.
      if (std::strtod(buf, nullptr) != x) std::snprintf(buf, sizeof buf, "%.17g", x);
      return buf;
    }
  return text;
}

std::string OutsideValueText(double x, double endA, double endB) {
  // Both ends are compared, as x may lie just past either of them.
  const double ends[] = {endA, endB};
  return ValueTextApartFrom(x, ends);
}

// The row at which column c brackets x (Part of the 1-D interpolation).
int FindBracketingRow(const TableView& tv, int c, double x, int N) {
  // Works on the filled cells only, from the first to the last. The answer is a whole row, with
  // the crossing at or just after it, or 0 with the error set when the column is empty.
  int lo = 1;
  while (lo <= N && !tv.IsSet(lo, c)) ++lo;
  if (lo > N) {
    SetPlaceholder(1, tv.ColumnName(c));
    SetPlaceholder(2, tv.ColumnName(c));
    SetPlaceholder(3, FormatNumberText(x));
    SetPlaceholder(4, TableWordAndName(tv));
    SetError(kMsgDataMissing);
    return 0;
  }
  int hi = N;
  while (hi > lo && !tv.IsSet(hi, c)) --hi;
  // Kept because lo and hi move during the search, while the warning at the end must compare x
  // with the column's real end values.
  const int firstSet = lo, lastSet = hi;
  double ylo = tv.Cell(lo, c), yhi = tv.Cell(hi, c);
  double dlo = ylo - x, dhi = yhi - x;
  // A hit on either end returns at once and does not depend on how the sign test treats 0.
  if (std::fabs(dlo) < 1e-20) return lo;
  if (std::fabs(dhi) < 1e-20) return hi;
  auto sgn = [](double d) { return d >= 0 ? 1 : -1; };
  if (sgn(dlo) != sgn(dhi)) {
    // The ends stay on different sides of x, and an empty mid is replaced by a filled row strictly
    // between them. If there is none, lo and hi are left more than one row apart.
    while (hi - lo > 1) {
      int mid = (lo + hi) / 2;
      if (!tv.IsSet(mid, c)) {
        int m = mid + 1;
        while (m < hi && !tv.IsSet(m, c)) ++m;
        if (m >= hi) {
          m = mid - 1;
          while (m > lo && !tv.IsSet(m, c)) --m;
          if (m <= lo) break;
        }
        mid = m;
      }
      const double ym = tv.Cell(mid, c);
      const double dm = ym - x;
      if (sgn(dm) == sgn(dlo)) {
        lo = mid;
        ylo = ym;
        dlo = dm;
      } else {
        hi = mid;
        yhi = ym;
        dhi = dm;
      }
    }
  } else {
    // Both ends lie on the same side of x, yet a column that turns back may still cross it inside.
    // The scan takes the first pair with a change of side and notes the nearest row on the way.
    // For 1, 5, 2 and x = 4 it stops at rows 1 and 2, and the answer is row 1. The warning follows
    // in this branch either way.
    int best = lo;
    double bestD = std::fabs(dlo);
    int prev = lo;
    bool changed = false;
    for (int i = lo + 1; i <= hi; ++i) {
      if (!tv.IsSet(i, c)) continue;
      const double d = tv.Cell(i, c) - x;
      if (std::fabs(d) < bestD) {
        bestD = std::fabs(d);
        best = i;
      }
      if (sgn(d) != sgn(dlo)) {
        // prev is the last filled row before i, so the pair are neighbours among the filled rows
        // even when empty ones lie between.
        lo = prev;
        hi = i;
        ylo = tv.Cell(lo, c);
        yhi = tv.Cell(hi, c);
        changed = true;
        break;
      }
      prev = i;
    }
    if (!changed) {
      // No crossing at all: the nearer end stands for x, unless a row inside is nearer still.
      const double endBest = std::min(std::fabs(dlo), std::fabs(dhi));
      if (std::fabs(dhi) <= std::fabs(dlo)) {
        lo = hi;
        ylo = yhi;
      } else {
        hi = lo;
        yhi = ylo;
      }
      // For 1, 3, 2 and x = 4 the ends are 3 and 2 away, but row 2 is only 1 away, so rows 2 and 3
      // are taken. bestD below endBest already rules out the end rows themselves.
      if (bestD < endBest && best != lo) {
        // An inner row lies nearer than either end: it and its neighbour.
        int next = best + 1;
        while (next <= N && !tv.IsSet(next, c)) ++next;
        if (next <= N) {
          lo = best;
          hi = next;
        } else {
          int before = best - 1;
          while (before >= 1 && !tv.IsSet(before, c)) --before;
          lo = before >= 1 ? before : best;
          hi = best;
        }
        ylo = tv.Cell(lo, c);
        yhi = tv.Cell(hi, c);
      }
    }
    SetPlaceholder(1, OutsideValueText(x, tv.Cell(firstSet, c), tv.Cell(lastSet, c)));
    SetPlaceholder(2, "");
    SetPlaceholder(3, "Interpolate");
    Warn(kMsgOutsideData);
  }
  double r = lo;
  if (std::fabs(yhi - ylo) > 1e-20) r = lo + (hi - lo) * (x - ylo) / (yhi - ylo);
  // Holds the place between the two rows when x is beyond their values. With rows 2 and 3 holding
  // 3 and 2 and x = 4 the line gives row 1, which is brought back to 2.
  r = std::clamp(r, static_cast<double>(std::min(lo, hi)), static_cast<double>(std::max(lo, hi)));
  return TruncInt(r);
}

// One message for two uses: a warning where the caller goes on with fewer rows, an error where it
// has to give up. The error state is touched only in the second case.
void DataMissing(const TableView& tv, int ycol, int xcol, int row, bool warning) {
  SetPlaceholder(1, tv.ColumnName(ycol));
  SetPlaceholder(2, tv.ColumnName(xcol));
  const double xv = tv.Cell(row, xcol);
  // A row whose x is missing too is named by its number.
  SetPlaceholder(3, IsNotSet(xv) ? "? (row " + std::to_string(row) + ")" : FormatNumberText(xv));
  SetPlaceholder(4, TableWordAndName(tv));
  if (warning) Warn(kMsgDataMissing);
  else SetError(kMsgDataMissing);
}

// Methods 1, 2 and 3 give a value through 2, 3 or 4 points, methods 4, 5 and 6 the slope of the
// same curves. r is the row FindBracketingRow found; the window of n rows starting at s is laid
// around it.
double InterpolateInColumn(const TableView& tv, int r, int N, int ycol, bool recip, double x, int method,
                           int xcol) {
  const bool diff = method >= 4;
  // Four points need at least five rows in the table. With fewer, method 3 becomes 1 and method 6
  // becomes 4, and a warning says so.
  if (N < 5 && (method == 3 || method == 6)) {
    method = method == 3 ? 1 : 4;
    SetPlaceholder(1, diff ? "Differentiate" : "Interpolate");
    Warn(kMsgLinearUsed);
  }
  int n = (method == 1 || method == 4) ? 2 : (method == 2 || method == 5) ? 3 : 4;
  if (n > N) n = N;
  // The bounds are part of the test, so asking for the row before the first or after the last
  // answers false and does not read outside the table.
  auto rowSet = [&](int i) { return i >= 1 && i <= N && tv.IsSet(i, xcol) && tv.IsSet(i, ycol); };
  // The last row has no row after it, so the pair is the one that ends there.
  auto twoPointStart = [&]() { return r == N ? r - 1 : r; };
  int s = 1;
  if (n == 2) {
    s = twoPointStart();
  } else if (n == 3) {
    // One row before r, then r and the next: r = 5 gives rows 4 to 6. At the end the window is
    // pushed back to stay whole, so r = 10 of 10 gives rows 8 to 10.
    s = std::max(1, r - 1);
    if (N - r < 2 && N > 3) s = N - 2;
  } else if (n == 4) {
    // As above with two rows after r: r = 5 gives rows 4 to 7, and r = 9 of 10 gives rows 7 to 10.
    s = std::max(1, r - 1);
    if (N - r < 3 && N > 4) s = N - 3;
    // If the first row of the window lacks a y value, the line through the bracketing pair is used
    // at once, without the warning given for other gaps.
    if (s > 1 && !tv.IsSet(s, ycol)) {
      n = 2;
      s = twoPointStart();
    }
  }
  // Final guard that s + n - 1 does not pass N, so the copy into xs and ys below stays within the
  // table.
  s = std::clamp(s, 1, std::max(1, N - n + 1));
  // A gap inside the window: never interpolate through it; use the pair of
  // filled rows next to the bracketing row instead.
  bool gap = false;
  for (int i = s; i < s + n; ++i)
    if (!rowSet(i)) gap = true;
  if (gap) {
    int emptyRow = s;
    for (int i = s; i < s + n; ++i)
      if (!rowSet(i)) {
        emptyRow = i;
        break;
      }
    // r itself can be empty: when the filled rows around x are 2 and 5, a crossing at 3.4 gives
    // row 3. Then there is no row to start from, and it is an error.
    if (!rowSet(r)) {
      DataMissing(tv, ycol, xcol, emptyRow, false);
      return kFailedValue;
    }
    DataMissing(tv, ycol, xcol, emptyRow, true);
    // Between the bracketing row and the next, both filled, the line through
    // them. Otherwise a value is the bracketing row's own (never one
    // extrapolated from the pair on the far side of it), and a slope that
    // of the filled pair before it.
    if (rowSet(r + 1)) {
      s = r;
      n = 2;
    } else if (!diff) {
      return tv.Cell(r, ycol);
    } else if (rowSet(r - 1)) {
      s = r - 1;
      n = 2;
    } else {
      DataMissing(tv, ycol, xcol, emptyRow, false);
      return kFailedValue;
    }
  }
  // n falls below 2 only for a table of a single row. Its value can be returned, but one point has
  // no slope.
  if (n < 2) {
    if (!diff) return tv.Cell(s, ycol);
    SetError(kMsgDivZero);
    return kFailedValue;
  }
  // Four is the largest n the choice of method can give; a method with more points needs larger
  // arrays here.
  double xs[4], ys[4];
  for (int i = 0; i < n; ++i) {
    xs[i] = tv.Cell(s + i, xcol);
    ys[i] = tv.Cell(s + i, ycol);
  }
  // Two points with the same x would make the polynomial divide by zero. Each pair is compared, as
  // the equal rows need not be next to each other.
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j)
      if (xs[i] == xs[j]) {
        SetPlaceholder(1, tv.ColumnName(xcol));
        SetPlaceholder(2, tv.Name());
        SetPlaceholder(3, ValueTextApartFrom(xs[i], std::span<const double>(xs, static_cast<size_t>(n))));
        SetError(kMsgEqualX);
        return kFailedValue;
      }
  // x is not limited to the window here. For an x beyond the data, a value is carried on along the
  // curve of the nearest points, after the warning from FindBracketingRow.
  if (!diff) return NevilleInterpolate(xs, ys, n, x);
  const double d = PolynomialDerivative(xs, ys, n, x);
  if (ErrorState > 0) return kFailedValue;
  // Turns the slope dy/dx into dx/dy, which a slope of 0 does not have. recip plays no part for
  // methods 1 to 3, which have returned above.
  if (recip) {
    if (d == 0.0) {
      SetError(kMsgDivZero);
      return kFailedValue;
    }
    return 1.0 / d;
  }
  return d;
}

// Operands from the bottom up: method, table, y column, x column, a flag whose negative sign asks
// for the reciprocal slope, and x. Both columns are string indexes. The row is found in the x
// column first, and only then are the y values looked at.
HookResult EvalInterpolate(EquationRec&, int, double* st, int& sp, int routineNo) {
  if (sp < 6) {
    SetError(kMsgSyntax);
    return HookResult::Failed;
  }
  double* a = &st[sp - 5];
  const int method = RoundInt(a[0]);
  const bool recip = a[4] < 0;
  const double x = a[5];
  // Method, flag and x are read before this line; the remaining operands are still in place above
  // the slot it overwrites.
  a[0] = kFailedValue;
  if (method < 1 || method > 6) {
    SetError(kMsgSyntax);
    return HookResult::Failed;
  }
  const int ref = ResolveTableArgument(a[1], routineNo);
  if (ref == 0) return HookResult::Failed;
  const TableView tv = ViewOf(ref);
  if (!tv) return HookResult::Failed;
  double yc = 0.0, xc = 0.0;
  if (!ColumnOperand(tv, a[2], true, yc) || !ColumnOperand(tv, a[3], true, xc)) return HookResult::Failed;
  const int N = tv.Rows(), M = tv.Columns();
  const int ycol = TruncInt(yc), xcol = TruncInt(xc);
  if (ycol < 1 || ycol > M || xcol < 1 || xcol > M || N < 1) {
    SetError(kMsgRowColMissing);
    return HookResult::Failed;
  }
  if (tv.IsStringColumn(ycol) || tv.IsStringColumn(xcol)) {
    MessageHelpContext = 190;
    SetError(kMsgFormatMismatch);
    return HookResult::Failed;
  }
  const int r = FindBracketingRow(tv, xcol, x, N);
  if (r < 1 || ErrorState > 0) return HookResult::Failed;
  const double v = InterpolateInColumn(tv, r, N, ycol, recip, x, method, xcol);
  if (ErrorState > 0) return HookResult::Failed;
  a[0] = v;
  sp -= 5;
  return HookResult::Ok;
}

// ---- code 242: Interpolate2D -------------------------------------------------------------

// Scratch arrays of the two-dimensional interpolation, kept between calls.
struct Scratch2D {
  // u, v and z hold the chosen points, index the row numbers sorted by dist. rhs goes in as the z
  // values and comes back from the solver as weights. The vectors are refilled in each call, and
  // since they are shared, one call must finish before the next begins.
  std::vector<double> u, v, z, dist, mat, rhs, scale;
  std::vector<int> index, pivot;
} g_s2d;

// Estimates column cz at the point (uq, vq) from the m nearest rows. The sign of nReq picks the
// way: negative fits a quadratic surface by least squares, otherwise weighted distances pass
// through the points. Its size is the number of points wanted.
double Interpolate2DValue(const TableView& tv, int N, int cu, int cv, int cz, double uq, double vq, int nReq) {
  Scratch2D& s = g_s2d;
  if (N < 8) {
    SetPlaceholder(1, "8");
    SetPlaceholder(2, "Interpolate2D");
    MessageHelpContext = 399;
    SetError(kMsgMinPoints);
    return kFailedValue;
  }
  int n = N;
  // Trailing incomplete rows are dropped.
  while (n > 3 && !(tv.IsSet(n, cu) && tv.IsSet(n, cv) && tv.IsSet(n, cz))) --n;
  double umin = kInfinity, umax = -kInfinity, vmin = kInfinity, vmax = -kInfinity;
  // After the trailing rows are dropped, one incomplete row is an error that names it, not a row
  // to skip.
  for (int i = 1; i <= n; ++i) {
    if (!(tv.IsSet(i, cu) && tv.IsSet(i, cv) && tv.IsSet(i, cz))) {
      SetPlaceholder(1, std::to_string(i));
      SetPlaceholder(2, "");
      SetError(kMsgMissingRow);
      return kFailedValue;
    }
    const double u = tv.Cell(i, cu), v = tv.Cell(i, cv);
    umin = std::min(umin, u);
    umax = std::max(umax, u);
    vmin = std::min(vmin, v);
    vmax = std::max(vmax, v);
  }
  // The ranges divide the distances below, so a column with a single value would mean a division
  // by zero. The message names the column at fault.
  if (umax - umin == 0.0 || vmax - vmin == 0.0) {
    SetPlaceholder(1, tv.ColumnName(umax - umin == 0.0 ? cu : cv));
    SetError(kMsgNoVariability);
    return kFailedValue;
  }
  // Fewer than 8 points asked for is raised to 8 with a warning. Dropped trailing rows can leave n
  // below 8, so n remains the upper limit in both cases.
  int m = std::min(std::abs(nReq), n);
  if (std::abs(nReq) < 8) {
    m = std::min(8, n);
    SetPlaceholder(1, "8");
    SetPlaceholder(2, "Interpolate2D");
    Warn(kMsgMinPoints);
  }
  s.u.resize(static_cast<size_t>(n));
  s.v.resize(static_cast<size_t>(n));
  s.z.resize(static_cast<size_t>(n));
  s.dist.resize(static_cast<size_t>(n));
  s.index.resize(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const double u = tv.Cell(i + 1, cu), v = tv.Cell(i + 1, cv);
    // Each difference is measured against its column's range, or the column with the larger
    // numbers would decide alone. With u from 0 to 1000 and v from 0 to 1, 100 in u counts as much
    // as 0.1 in v.
    const double du = (uq - u) / (umax - umin), dv = (vq - v) / (vmax - vmin);
    s.dist[static_cast<size_t>(i)] = du * du + dv * dv;
    s.index[static_cast<size_t>(i)] = i + 1;
  }
  // index must move along with dist in ascending order, since the next loop takes its first m
  // entries as the nearest rows.
  HeapSortIndexed(n, s.dist.data(), s.index.data());
  for (int i = 0; i < m; ++i) {
    const int row = s.index[static_cast<size_t>(i)];
    s.u[static_cast<size_t>(i)] = tv.Cell(row, cu);
    s.v[static_cast<size_t>(i)] = tv.Cell(row, cv);
    s.z[static_cast<size_t>(i)] = tv.Cell(row, cz);
  }
  if (nReq < 0) {
    double A[6][6] = {}, b[6] = {};
    // Exponents of u and v for the six terms 1, u, u*u, v, v*v and u*v. The sum returned at the
    // end of this branch relies on this order.
    static const int ea[6] = {0, 1, 2, 0, 0, 1}, eb[6] = {0, 0, 0, 1, 2, 1};
    for (int i = 0; i < m; ++i) {
      double phi[6];
      for (int k = 0; k < 6; ++k)
        phi[k] = std::pow(s.u[static_cast<size_t>(i)], ea[k]) * std::pow(s.v[static_cast<size_t>(i)], eb[k]);
      // Adds the point to the normal equations of the least-squares fit: A collects the products
      // of the terms, b the terms times z. GaussJordan6 then leaves the coefficients in b.
      for (int k = 0; k < 6; ++k) {
        b[k] += s.z[static_cast<size_t>(i)] * phi[k];
        for (int l = 0; l < 6; ++l) A[k][l] += phi[k] * phi[l];
      }
    }
    if (!GaussJordan6(A, b)) return kFailedValue;
    return b[0] + b[1] * uq + b[2] * uq * uq + b[3] * vq + b[4] * vq * vq + b[5] * uq * vq;
  }
  s.mat.resize(static_cast<size_t>(m) * static_cast<size_t>(m));
  s.rhs.resize(static_cast<size_t>(m));
  s.scale.resize(static_cast<size_t>(m));
  s.pivot.resize(static_cast<size_t>(m));
  // Entry (i, j), stored row by row, is the plain distance between points i and j, so the diagonal
  // is 0. Two rows with the same u and v give two equal matrix rows, and the system then has no
  // unique solution.
  for (int i = 0; i < m; ++i) {
    for (int j = 0; j < m; ++j) {
      const double du = s.u[static_cast<size_t>(i)] - s.u[static_cast<size_t>(j)];
      const double dv = s.v[static_cast<size_t>(i)] - s.v[static_cast<size_t>(j)];
      s.mat[static_cast<size_t>(i) * static_cast<size_t>(m) + static_cast<size_t>(j)] = std::sqrt(du * du + dv * dv);
    }
    s.rhs[static_cast<size_t>(i)] = s.z[static_cast<size_t>(i)];
  }
  if (!SolveDense(m, s.mat.data(), s.rhs.data(), s.pivot.data(), s.scale.data())) return kFailedValue;
  double result = 0.0;
  // The weights in rhs were solved so that this same sum gives z at each chosen point, so the
  // surface passes through them. The distances must be unscaled here, as they are in the matrix.
  for (int i = 0; i < m; ++i) {
    const double du = s.u[static_cast<size_t>(i)] - uq, dv = s.v[static_cast<size_t>(i)] - vq;
    result += s.rhs[static_cast<size_t>(i)] * std::sqrt(du * du + dv * dv);
  }
  return result;
}

HookResult EvalInterpolate2D(EquationRec&, int, double* st, int& sp, int routineNo) {
  if (sp < 10) {
    SetError(kMsgSyntax);
    return HookResult::Failed;
  }
  double* a = &st[sp - 9];
  // a: selector, table, C1, C2, C3, index of input 1, index of input 2, uq, vq, N
  const int i1 = RoundInt(a[5]), i2 = RoundInt(a[6]);
  const double uq = a[7], vq = a[8];
  const int nReq = RoundInt(a[9]);
  a[0] = kFailedValue;
  // i1 and i2 tell which of the three columns are the inputs. They must be two different numbers
  // from 1 to 3, or the third column below could not be worked out.
  if (i1 < 1 || i1 > 3 || i2 < 1 || i2 > 3 || i1 == i2) {
    SetError(kMsgSyntax);
    return HookResult::Failed;
  }
  const int ref = ResolveTableArgument(a[1], routineNo);
  if (ref == 0) return HookResult::Failed;
  if (ref == kParametricTableRef) {
    SetPlaceholder(1, "1");
    SetPlaceholder(2, "Parametric");
    SetError(kMsgTableColRange);
    return HookResult::Failed;
  }
  const TableView tv = ViewOf(ref);
  if (!tv) return HookResult::Failed;
  int cols[3];
  for (int k = 0; k < 3; ++k) {
    double c = 0.0;
    if (!ColumnOperand(tv, a[2 + k], true, c)) return HookResult::Failed;
    cols[k] = TruncInt(c);
  }
  const int dep = 6 - i1 - i2;  // the index neither input names
  // Puts the columns into the order input 1, input 2, result. For i1 = 3 and i2 = 1, dep is 2 and
  // the order is the third, first and second column named in the call.
  const int order[3] = {cols[i1 - 1], cols[i2 - 1], cols[dep - 1]};
  for (int k = 0; k < 3; ++k) {
    if (order[k] < 1 || order[k] > tv.Columns()) {
      SetPlaceholder(1, std::to_string(order[k]));
      SetPlaceholder(2, tv.Name());
      SetError(kMsgTableColRange);
      return HookResult::Failed;
    }
  }
  const double r = Interpolate2DValue(tv, tv.Rows(), order[0], order[1], order[2], uq, vq, nReq);
  // Success is read from the error state, as a number alone cannot tell a failed fit from a
  // result.
  if (ErrorState > 0) return HookResult::Failed;
  a[0] = r;
  sp -= 9;
  return HookResult::Ok;
}

// ---- code 243: column statistics -----------------------------------------------------------

const char* StatName(int sel) {
  // The selector indexes this list, StatKind and StatCode alike, so a new statistic has to be
  // added to all three. Selector 6 is StdDevLookup, kind 2, code 2.
  static const char* const names[] = {"",          "SumParametric", "AvgParametric", "SumLookup",
                                      "AvgLookup", "StdDevParametric", "StdDevLookup",
                                      "MinParametric", "MaxParametric", "MinLookup", "MaxLookup"};
  return sel >= 1 && sel <= 10 ? names[sel] : "";
}
// The answers are compared with kTableParametric and kTableLookup, so 1 and 2 have to agree with
// those constants.
int StatKind(int sel) { return (sel == 1 || sel == 2 || sel == 5 || sel == 7 || sel == 8) ? 1 : 2; }
int StatCode(int sel) {
  // 0 is the sum, 1 the mean, 2 the standard deviation, 3 the smallest and 4 the largest value.
  // Parametric and Lookup versions share a code.
  static const int codes[] = {0, 0, 1, 0, 1, 2, 2, 3, 4, 3, 4};
  return sel >= 1 && sel <= 10 ? codes[sel] : 0;
}

// The text of a column indicator of TableValue and the statistics: a number
// (answered in col), or a name (in nameStr, a string index). False with
// error 78 for a bad indicator.
bool DecodeColumnIndicator(double indicator, int routineNo, double& col, int& nameStr, const char* fn,
                           const char* kindName) {
  // Three forms in one number: below 32766 a column number, from there to 65532 a string index
  // shifted by 32766, above that a variable shifted by 65532. So 32771 is string 5 and 65535 is
  // variable 3.
  const long long c = std::llround(std::clamp(indicator, -4.0e9, 4.0e9));
  nameStr = 0;
  auto bad = [&]() {
    SetPlaceholder(1, fn);
    SetPlaceholder(2, kindName);
    MessageHelpContext = 124;
    SetError(kMsgColumnIndicator);
    return false;
  };
  // Passed on as given, fraction and sign included. The callers make it whole and check its range.
  if (c < 32766) {
    col = indicator;
    return true;
  }
  if (c <= 65532) {
    nameStr = static_cast<int>(c - 32766);
    if (!ValidStringIndex(nameStr)) return bad();
    return true;
  }
  const long long v = c - 65532;
  double value = kNotSet;
  if (routineNo > 0) {
    // In a routine only its own variables can be meant here; there is no negative form for Main as
    // table arguments have.
    if (v < 1) return bad();
    value = RoutineVariableValue(routineNo, static_cast<int>(v));
  } else {
    BlockRec& b = CurrentBlock();
    if (v < 1 || v > b.NVars()) return bad();
    value = b.Var(static_cast<int>(v)).Value;
  }
  nameStr = RoundInt(value);
  if (IsNotSet(value) || !ValidStringIndex(nameStr)) return bad();
  return true;
}

// Column number of a name in a window table, cached; Parametric columns are
// named by their variables.
int WindowColumnByName(const TableRec& t, int nameStr) {
  // Kind and tab number in one key: kind 2 with ID 3 gives 200003. It is stored negated, and the
  // table's address in the file field completes the match, so the entry does not answer for a
  // column found by ColumnFromString.
  const int key = t.Kind * 100000 + t.ID;
  ColumnEntry& e = g_columns[Slot(-key, nameStr)];
  if (e.ref == -key && e.str == nameStr && e.file == &t && e.stamp == TableChangeCount())
    return static_cast<int>(e.col);
  const std::string uc = UpperCase(TrimBlanks(StringByIndex(nameStr)));
  int found = 0;
  for (int c = 1; c <= t.ColumnCount() && found == 0; ++c) {
    std::string name;
    // A Parametric column is found by the name of its variable, whatever its header says. Other
    // columns, and those without a valid variable, go by their header name.
    const TDataLink* link = t.Col(c);
    if (t.Kind == kTableParametric && link != nullptr && link->VarNo >= 1 && link->VarNo <= MainBlock().NVars())
      name = MainBlock().Var(link->VarNo).UCName;
    else
      name = UpperCase(TrimBlanks(t.ColumnName(c)));
    if (name == uc) found = c;
  }
  // Only a hit is stored. A name that is not there answers 0 with no error set, and the caller
  // words the message.
  if (found > 0) e = ColumnEntry{-key, nameStr, &t, 0.0, TableChangeCount(), static_cast<double>(found)};
  return found;
}

double WindowColumnStatistics(const TableRec& t, int col, int start, int stat, int stop, int sel) {
  const TDataLink* link = t.Col(col);
  // A column that is missing or holds strings counts as 0, without an error.
  if (link == nullptr || link->isStrVar) return 0.0;
  // The table comes in as const, but its column keeps a running sum that is written here. It is
  // reset first, so nothing of an earlier call remains.
  TDataLink& mut = const_cast<TDataLink&>(*link);
  stop = std::min(stop, t.RowCount());
  start = std::max(start, 1);
  mut.LastSumRow = 0;
  mut.LastSum = 0.0;
  const bool parametric = t.Kind == kTableParametric;
  // The active run has not filled its own table row yet, so the variable's present value has to
  // stand for that cell.
  const double varValue = (parametric && link->VarNo >= 1 && link->VarNo <= MainBlock().NVars())
                              ? MainBlock().Var(link->VarNo).Value
                              : kNotSet;
  // Used once for sum, count and extremes, and for the standard deviation a second time with the
  // mean found, adding squared deviations.
  auto pass = [&](double mean, bool squares, double& sum, int& count, double& mn, double& mx) {
    sum = 0.0;
    count = 0;
    mn = kInfinity;
    mx = -kInfinity;
    bool warned = false;
    for (int i = start; i <= stop; ++i) {
      double v = t.Cell(i, col);
      // Only empty Parametric cells get this treatment. With run 3 active in rows 1 to 5, rows 1
      // and 2 come from their cells, row 3 from the variable, and an empty row 4 ends the pass.
      // With no run active the empty rows are skipped. An empty row before the active one is
      // skipped as well.
      if (IsNotSet(v) && parametric) {
        if (i == ActiveRun().TableRunNumber && !IsNotSet(varValue)) {
          // Records what was added up before the active row, and the number of the row before it.
          mut.LastSum = sum;
          mut.LastSumRow = i - 1;
          v = varValue;
        } else if (i > ActiveRun().TableRunNumber) {
          // One warning for all empty rows, and none in the second pass, which would repeat it.
          if (!warned && !squares) {
            if (stat != 2) SetPlaceholder(1, StatName(sel));
            Warn(kMsgEmptyCell);
            warned = true;
          }
          if (ActiveRun().TableRunNumber > 0) break;
          continue;
        } else {
          continue;
        }
      }
      if (IsNotSet(v)) continue;
      sum += squares ? (v - mean) * (v - mean) : v;
      ++count;
      if (v > mx) mx = v;
      if (v < mn) mn = v;
    }
  };
  double sum = 0, mn = 0, mx = 0;
  int count = 0;
  pass(0.0, false, sum, count, mn, mx);
  // With no values the sum and the mean are 0, while smallest and largest have nothing to answer
  // and are errors. A standard deviation of fewer than two values warns and answers the failure
  // value.
  switch (stat) {
    case 0: return sum;
    case 1: return count > 0 ? sum / count : sum;
    case 3:
    case 4:
      if (count == 0) {
        SetPlaceholder(1, std::to_string(start));
        SetPlaceholder(2, std::to_string(col));
        SetPlaceholder(3, t.Name);
        SetError(kMsgNonNumeric);
        return kFailedValue;
      }
      return stat == 3 ? mn : mx;
    default: {
      if (count < 2) {
        Warn(kMsgStdDevCount);
        return kFailedValue;
      }
      const double mean = sum / count;
      double sq = 0;
      pass(mean, true, sq, count, mn, mx);
      // Divides by count - 1: for 2, 4 and 6 the mean is 4, the squares add up to 8, and the
      // result is 2.
      return std::sqrt(sq / (count - 1));
    }
  }
}

// Same statistics for a file, where no run can be filling rows, so empty cells are simply left
// out. Without values the mean is an error here, and a standard deviation of fewer than two values
// is 0.
double FileColumnStatistics(const LookupFileRec& f, const TableView& tv, int col, int start, int stop, int stat) {
  double sum = 0.0, mn = kInfinity, mx = -kInfinity;
  int count = 0;
  for (int i = start; i <= stop; ++i) {
    const double v = f.Cell(i, col);
    if (IsNotSet(v)) continue;
    sum += v;
    ++count;
    mn = std::min(mn, v);
    mx = std::max(mx, v);
  }
  auto none = [&]() {
    SetPlaceholder(1, std::to_string(start));
    SetPlaceholder(2, std::to_string(col));
    SetPlaceholder(3, tv.Name());
    SetError(kMsgNonNumeric);
    return kFailedValue;
  };
  switch (stat) {
    case 0: return sum;
    case 1: return count > 0 ? sum / count : none();
    case 3: return count > 0 ? mn : none();
    case 4: return count > 0 ? mx : none();
    default: {
      if (count < 2) return 0.0;
      const double mean = sum / count;
      double sq = 0.0;
      for (int i = start; i <= stop; ++i) {
        const double v = f.Cell(i, col);
        if (!IsNotSet(v)) sq += (v - mean) * (v - mean);
      }
      return std::sqrt(sq / (count - 1));
    }
  }
}

// The table and column that statistic sel reads: a Lookup file (file and
// fileView) or a window table t, and the column number. False with the error
// state set when either is missing.
struct StatColumn {
  // On success exactly one of t and file is set, and callers choose by file. rows is the row count
  // of whichever it is.
  const TableRec* t = nullptr;
  const LookupFileRec* file = nullptr;
  TableView fileView;
  int col = 0;
  int rows = 0;
};
bool ResolveStatColumn(int sel, double tableOperand, double columnOperand, int routineNo, StatColumn& out) {
  const int kind = StatKind(sel);
  const char* kindName = kind == kTableParametric ? "Parametric Table" : "Lookup Table";
  // The string index may come shifted by 36001, as in other table arguments: 36005 is string 4.
  const int tableStr = RoundInt(tableOperand >= 36002 ? tableOperand - 36001 : tableOperand);
  if (!ValidStringIndex(tableStr)) {
    SetError(kMsgStringNotInTable);
    return false;
  }
  const TableRec*& t = out.t;
  const LookupFileRec*& file = out.file;
  TableView& fileView = out.fileView;
  if (kind == kTableLookup) {
    const int ref = TableRefFromName(tableStr);
    if (ref > 0) {
      fileView = ViewOf(ref);
      file = fileView.file;
      if (file == nullptr) return false;
    } else if (ref < 0 && ref != kParametricTableRef) {
      // A tab found by reference is still fetched by its number, and the check for a missing table
      // further down covers both routes.
      t = TableByID(kTableLookup, -ref);
    } else {
      // A name that finds neither a table nor a file stands for the current
      // Lookup table; a file found that cannot be read keeps its own message.
      if (ErrorState > 0 && ErrorState != kMsgLookupNotFound) return false;
      ErrorState = 0;
      t = CurrentTable(kTableLookup);
    }
  } else {
    // Parametric names use number 29 in the shared cache and keep the tab number negated in ref.
    // The test for e.ref < 0 is therefore part of recognizing the entry.
    TableNameEntry& e = g_tableNames[Slot(tableStr, 29)];
    int id = 0;
    if (e.str == tableStr && e.stamp == TableChangeCount() && e.ref < 0) {
      id = -e.ref;
    } else {
      id = ExistingName(kTableParametric, StringByIndex(tableStr));
      if (id > 0) e = TableNameEntry{tableStr, -id, TableChangeCount()};
    }
    // An unknown name falls back to the current Parametric table. TableValue resolves its table
    // separately because it refuses such a name.
    t = id > 0 ? TableByID(kTableParametric, id) : CurrentTable(kTableParametric);
  }
  if (file == nullptr && t == nullptr) {
    SetPlaceholder(1, kind == kTableParametric ? "Parametric" : "Lookup");
    MessageHelpContext = kind == kTableParametric ? 6 : 8;
    SetError(kMsgNoTable);
    return false;
  }
  double colValue = 0.0;
  int nameStr = 0;
  if (!DecodeColumnIndicator(columnOperand, routineNo, colValue, nameStr, StatName(sel),
                             file != nullptr ? "Lookup file" : kindName))
    return false;
  out.rows = file != nullptr ? file->NRows : t->RowCount();
  const int cols = file != nullptr ? file->NColumns : t->ColumnCount();
  int col = 0;
  if (nameStr > 0) {
    if (file != nullptr) {
      // The cast cuts a place between columns, so "#2.5" reads column 2.
      col = static_cast<int>(ColumnFromString(fileView, nameStr));
      if (col <= 0) {
        // The error of ColumnFromString gives way to one that also names the file.
        ErrorState = 0;
        SetPlaceholder(1, StringByIndex(nameStr));
        SetPlaceholder(2, "external lookup table " + file->theFileName);
        SetError(kMsgColumnNotInFile);
        return false;
      }
    } else {
      col = WindowColumnByName(*t, nameStr);
    }
  } else {
    col = TruncInt(colValue);
  }
  if (col < 1 || col > cols) {
    SetPlaceholder(1, nameStr > 0 ? StringByIndex(nameStr) : std::to_string(col));
    if (file != nullptr) {
      SetPlaceholder(2, "external lookup table " + file->theFileName);
      SetError(kMsgColumnNotInFile);
    } else {
      SetPlaceholder(2, std::string(kindName) + " " + t->Name);
      SetError(kMsgTableColRange);
    }
    return false;
  }
  out.col = col;
  return true;
}

// Operands from the bottom up: selector, table, column, first row, last row. Resolving the table
// and column is left to ResolveStatColumn, which the unit check uses too.
HookResult EvalTableStats(EquationRec&, int, double* st, int& sp, int routineNo) {
  if (sp < 5) {
    SetError(kMsgSyntax);
    return HookResult::Failed;
  }
  double* a = &st[sp - 4];
  const int sel = RoundInt(a[0]);
  // A selector outside 1 to 10 is turned down before anything on the stack has changed.
  if (sel < 1 || sel > 10) return HookResult::NotHandled;
  a[0] = kFailedValue;
  const int stat = StatCode(sel);
  StatColumn sc;
  if (!ResolveStatColumn(sel, a[1], a[2], routineNo, sc)) return HookResult::Failed;
  const TableRec* t = sc.t;
  const LookupFileRec* file = sc.file;
  const TableView& fileView = sc.fileView;
  const int rows = sc.rows;
  const int col = sc.col;
  // Rows: both ends within the table; a reversed range is turned round.
  int start = std::clamp(RoundInt(a[3]), 1, std::max(1, rows));
  int stop = std::min(RoundInt(a[4]), rows);
  // Rows 8 to 3 are read as 3 to 8. A last row of 0 with a first row of 5 becomes 0 to 5 after the
  // swap, and the line below lifts it to 1 to 5.
  if (stop < start) std::swap(start, stop);
  start = std::max(start, 1);
  double result = 0.0;
  if (file != nullptr) {
    result = FileColumnStatistics(*file, fileView, col, start, stop, stat);
  } else {
    result = WindowColumnStatistics(*t, col, start, stat, stop, sel);
  }
  if (ErrorState > 0) return HookResult::Failed;
  a[0] = result;
  sp -= 4;
  return HookResult::Ok;
}

// ---- code 252: TableValue ----------------------------------------------------------------

// The Parametric table and column TableValue reads; nullptr with the error
// state set when either is missing.
const TableRec* ResolveTableValueColumn(double tableOperand, double colIndicator, int routineNo, int& col) {
  const int tableStr = RoundInt(tableOperand >= 36002 ? tableOperand - 36001 : tableOperand);
  if (TableCount(kTableParametric) == 0 || tableStr < 1) {
    SetPlaceholder(1, "Parametric");
    MessageHelpContext = 6;
    SetError(kMsgNoTable);
    return nullptr;
  }
  // Laid out like the entries of the statistics, but under number 31, so the two uses do not
  // overwrite each other for the same name.
  TableNameEntry& e = g_tableNames[Slot(tableStr, 31)];
  int id = 0;
  if (e.str == tableStr && e.stamp == TableChangeCount() && e.ref < 0) {
    id = -e.ref;
  } else {
    id = ExistingName(kTableParametric, StringByIndex(tableStr));
    if (id > 0) e = TableNameEntry{tableStr, -id, TableChangeCount()};
  }
  const TableRec* t = id > 0 ? TableByID(kTableParametric, id) : nullptr;
  if (t == nullptr) {
    SetPlaceholder(1, StringByIndex(tableStr));
    SetPlaceholder(2, "Parametric");
    MessageHelpContext = 6;
    SetError(kMsgTableMissing);
    return nullptr;
  }
  double colValue = 0.0;
  int nameStr = 0;
  if (!DecodeColumnIndicator(colIndicator, routineNo, colValue, nameStr, "TableValue", "Parametric Table"))
    return nullptr;
  // A column number is rounded here, so 2.6 means column 3; the statistics cut it to 2.
  col = nameStr > 0 ? WindowColumnByName(*t, nameStr) : RoundInt(colValue);
  if (col < 1 || col > t->ColumnCount()) {
    SetPlaceholder(1, "TableValue");
    SetPlaceholder(2, "Parametric table");
    MessageHelpContext = 124;
    SetError(kMsgColumnIndicator);
    return nullptr;
  }
  return t;
}

// Operands from the bottom up: table, row, column. An empty cell is an error even in the row of
// the active run; the variable's value does not stand in as it does for the statistics.
HookResult EvalTableValue(EquationRec&, int, double* st, int& sp, int routineNo) {
  if (sp < 3) {
    SetError(kMsgSyntax);
    return HookResult::Failed;
  }
  double* a = &st[sp - 2];
  const double rowValue = a[1];
  int col = 0;
  const TableRec* t = ResolveTableValueColumn(a[0], a[2], routineNo, col);
  if (t == nullptr) return HookResult::Failed;
  const int row = RoundInt(rowValue);
  if (row < 1 || row > t->RowCount()) {
    SetPlaceholder(1, std::to_string(row));
    MessageHelpContext = 124;
    SetError(kMsgTableValueRow);
    return HookResult::Failed;
  }
  const double v = t->Cell(row, col);
  if (IsNotSet(v)) {
    MessageHelpContext = 124;
    SetError(kMsgTableValueEmpty);
    return HookResult::Failed;
  }
  sp -= 2;
  st[sp] = v;
  return HookResult::Ok;
}

// ---- codes 247 and 249: table names and counts ----------------------------------------------

std::string TabNameOf(int kind, int n) {
  // A tab number that does not exist gives an empty name and no error.
  const TableRec* t = TableByID(kind, n);
  return t != nullptr ? t->Name : std::string();
}
// Makers of CachedName: (kind, tab number).
std::string LookupTabName(int, int n) { return TabNameOf(kTableLookup, n); }
std::string ParametricTabName(int, int n) { return TabNameOf(kTableParametric, n); }

// The token is shared by many functions, told apart by the number below the argument. Numbers
// other than the four handled here are answered with NotHandled and the stack left alone.
HookResult EvalOneArg(EquationRec&, int, double* st, int& sp, int) {
  if (sp < 2) return HookResult::NotHandled;
  const int sub = RoundInt(st[sp - 1]);
  const double x = st[sp];
  double r = 0.0;
  switch (sub) {
    case 14:
    case 20: {
      const int str = RoundInt(x >= 36002 ? x - 36001 : x);
      if (!ValidStringIndex(str)) {
        SetError(kMsgStringNotInTable);
        return HookResult::Failed;
      }
      // Looking up a missing table sets the error state. The former state is kept so that it can
      // be put back, leaving the count at 0.
      const int held = ErrorState;
      const int ref = TableRefFromName(str);
      if (ref != 0) {
        const TableView tv = ViewTable(ref);
        if (tv) r = sub == 14 ? tv.Rows() : tv.Columns();
      }
      // A name that is no table counts 0; a file of that name that can not
      // be read is an error.
      if (ErrorState == kMsgLookupNotFound) ErrorState = held;
      if (ErrorState > 0) return HookResult::Failed;
      break;
    }
    case 34:
    case 35: {
      // Tab number to name: 34 for Lookup tabs, 35 for Parametric tables. The result is the string
      // index of the name.
      const int n = RoundInt(x);
      r = CachedName(sub == 34 ? kTableLookup : kTableParametric, n, nullptr,
                     sub == 34 ? LookupTabName : ParametricTabName);
      break;
    }
    default:
      return HookResult::NotHandled;
  }
  --sp;
  st[sp] = r;
  return HookResult::Ok;
}

// Hands the view to ColumnNameOfView, as CachedName calls its maker with two numbers only. It
// points at a local of EvalTwoArg and is set just for the length of that call.
const TableView* g_colNameView = nullptr;
std::string ColumnNameOfView(int, int col) { return g_colNameView != nullptr ? g_colNameView->ColumnName(col) : ""; }

HookResult EvalTwoArg(EquationRec& eqn, int, double* st, int& sp, int routineNo) {
  if (sp < 3) return HookResult::NotHandled;
  const int sub = RoundInt(st[sp - 2]);
  if (sub != 6) return HookResult::NotHandled;
  const double tableArg = st[sp - 1];
  const int col = RoundInt(st[sp]);
  const int str = RoundInt(tableArg >= 36002 ? tableArg - 36001 : tableArg);
  if (!ValidStringIndex(str)) {
    SetError(kMsgStringNotInTable);
    return HookResult::Failed;
  }
  double r = 0.0;
  const int held = ErrorState;
  const int ref = TableRefFromName(str);
  // The target of a routine statement LookupColName$(table, column) := text:
  // remembered for the statement's assignment, the value is 0. A target left
  // by a statement that failed is dropped when the next one starts.
  if (routineNo > 0 && sp == 3) g_pendingColumnEqn = nullptr;
  if (routineNo > 0 && sp == 3 && ref < 0 && ref != kParametricTableRef &&
      TextBeginsWith(eqn.PEqn, TextStart(eqn.PEqn), "LOOKUPCOLNAME$(")) {
    const TableRec* t = TableByID(kTableLookup, -ref);
    if (t != nullptr) {
      if (col < 1 || col > t->ColumnCount()) {
        SetPlaceholder(1, std::to_string(col));
        SetPlaceholder(2, "Lookup");
        SetError(kMsgTableColRange);
        return HookResult::Failed;
      }
      // The equation's address identifies the statement. AssignPendingColumnName compares it, so
      // the target cannot be picked up by another statement.
      g_pendingColumnEqn = &eqn;
      g_pendingColumnTable = -ref;
      g_pendingColumnNo = col;
      sp = 1;
      st[1] = 0.0;
      return HookResult::Ok;
    }
  }
  if (ref != 0) {
    const TableView tv = ViewTable(ref);
    // A column outside the table leaves r at 0, which is no valid string index, and sets no error.
    if (tv && col >= 1 && col <= tv.Columns()) {
      g_colNameView = &tv;
      r = CachedName(ref, col, tv.file, ColumnNameOfView);
      g_colNameView = nullptr;
    }
  }
  if (ErrorState == kMsgLookupNotFound) ErrorState = held;  // as NLookupRows
  if (ErrorState > 0) return HookResult::Failed;
  sp -= 2;
  st[sp] = r;
  return HookResult::Ok;
}

}  // namespace

// ---- targets of routine statements ------------------------------------------------------

bool IsLookupCellTarget(const EquationRec& e) {
  const auto& p = e.PolArray;
  // The code of a cell target opens with two constants, the mode and the table, and closes with
  // the equal sign. Other functions can compile to the same shape, so the text of the statement
  // decides.
  if (p.size() < 4 || p[0] != tok::Const || p[1] != tok::Const || p.back() != tok::Equal) return false;
  const size_t from = TextStart(e.PEqn);
  return TextBeginsWith(e.PEqn, from, "LOOKUP(") || TextBeginsWith(e.PEqn, from, "LOOKUP$(");
}

// Finishes a statement such as Lookup(table, row, column) := value once its right side is known.
// Table, row, column and kind of value are all checked before the table grows, so a refused
// statement adds no rows. rowsAdded tells the caller whether it did.
bool AssignLookupCell(EquationRec& e, int routineNo, double g, bool& rowsAdded) {
  rowsAdded = false;
  const auto& pol = e.PolArray;
  // Code: mode, table [negated], separator, row, separator, column, separator, ...
  if (!IsLookupCellTarget(e) || e.ConArray.size() < 2) {
    SetError(kMsgReadLookup);
    return false;
  }
  const int mode = RoundInt(e.ConArray[0]);
  double tableArg = e.ConArray[1];
  // The first two code places and constants, mode and table, are used up here, so both cursors
  // start at 2; string constants start at 0.
  size_t p = 2, ci = 2, si = 0;
  // A Lookup tab's reference is negative and may be compiled as a constant followed by a negation:
  // 3 and Negate mean reference -3.
  if (p < pol.size() && pol[p] == tok::Negate) {
    tableArg = -tableArg;
    ++p;
  }
  if (p >= pol.size() || pol[p] != tok::ArgSep) {
    SetError(kMsgTargetExpression);
    return false;
  }
  ++p;
  int tab = 0;
  TableRec* t = TargetLookupTable(tableArg, routineNo, tab);
  if (t == nullptr) return false;
  // Row.
  double rowValue = 0.0;
  int str = 0;
  bool isString = false;
  if (!ReadTargetOperand(e, routineNo, p, ci, si, rowValue, str, isString)) return false;
  if (str > 0 || isString) {
    SetError(kMsgTargetExpression);
    return false;
  }
  const int row = RoundInt(rowValue);
  // Filled ahead of the checks because two messages use them: the range error just below and the
  // question about adding rows further on. In between they are overwritten only on paths that
  // return.
  SetPlaceholder(1, std::to_string(row));
  SetPlaceholder(2, "Lookup");
  SetPlaceholder(3, e.PEqn.substr(TextStart(e.PEqn)));
  if (row < 1) {
    SetError(kMsgTableRowRange);
    return false;
  }
  // Column: a number, '#n', a column name, or a variable holding either.
  double colValue = 0.0;
  if (!ReadTargetOperand(e, routineNo, p, ci, si, colValue, str, isString)) return false;
  // A string variable's value is itself the index of the text, so from here on it is treated like
  // a string constant.
  if (isString) str = RoundInt(colValue);
  int col = 0;
  if (str > 0 || isString) {
    if (!ValidStringIndex(str)) {
      SetError(kMsgStringNotInTable);
      return false;
    }
    const std::string& name = StringByIndex(str);
    if (!name.empty() && name[0] == '#') {
      char* end = nullptr;
      const double n = std::strtod(name.c_str() + 1, &end);
      // '#' without a number gives 0, which the range check below refuses. A fraction is rounded,
      // as a value can be written to one column only.
      col = end == name.c_str() + 1 ? 0 : RoundInt(n);
    } else {
      col = t->ColumnIndex(name);
      if (col <= 0) {
        SetPlaceholder(1, name);
        SetError(kMsgColumnNotFound);
        return false;
      }
    }
  } else {
    col = RoundInt(colValue);
  }
  if (col < 1 || col > t->ColumnCount()) {
    SetPlaceholder(1, std::to_string(col));
    SetPlaceholder(2, "Lookup");
    SetError(kMsgTableColRange);
    return false;
  }
  // The cell must take the kind of value the statement gives.
  if ((mode == 2) != t->IsStringColumn(col) || (mode != 1 && mode != 2)) {
    MessageHelpContext = 190;
    SetError(kMsgFormatMismatch);
    return false;
  }
  // A row beyond the end grows the table (asked once per document).
  if (row > t->RowCount()) {
    if (g_askBeforeAddingRows) {
      const std::string outside = LoadMessage(kMsgTableRowRange);
      if (Alert(outside + LoadMessage(kMsgAddRowsQuestion), kAlertWarningYesNo, false) == kModalNo) {
        // A No nobody gave (a macro's statement) is no cancel: the row is
        // outside the table, and the statement fails saying so.
        if (QuestionsAnsweredUnseen()) {
          StoredMessageText = outside;
          SetError(kMsgStoredText);
        } else {
          SetError(kMsgCancelled);
        }
        return false;
      }
      // Only a Yes ends the asking. After a No the next statement beyond the end asks again.
      g_askBeforeAddingRows = false;
    }
    if (!t->SetRowCount(row)) {
      // SetRowCount may have set an error of its own, which is then kept.
      if (ErrorState <= 0) SetError(kMsgTableRowRange);
      return false;
    }
    rowsAdded = true;
  }
  // The target answered 0 while the statement ran: the residual is minus
  // the right side.
  return t->SetCell(row, col, -g, true);
}

// The answer tells whether the statement was a column-name target at all, so it is true even when
// the assignment failed with an error.
bool AssignPendingColumnName(const EquationRec& e, double g) {
  const bool mine = g_pendingColumnEqn == &e && TextBeginsWith(e.PEqn, TextStart(e.PEqn), "LOOKUPCOLNAME$(");
  // Dropped before anything else can return, so one evaluation of the target serves one assignment
  // at most.
  g_pendingColumnEqn = nullptr;
  if (!mine) return false;
  TableRec* t = TableByID(kTableLookup, g_pendingColumnTable);
  TDataLink* c = t != nullptr ? t->Col(g_pendingColumnNo) : nullptr;
  if (c == nullptr) {
    SetError(kMsgReadLookup);
    return true;
  }
  // The target counted as 0, so g is minus the right side; the sign is turned to get the string
  // index back.
  const int str = RoundInt(-g);
  std::string title = ValidStringIndex(str) ? StringByIndex(str) : std::string("???");
  // The first backslash in the text becomes a carriage return, so "Flow\Rate" is stored as a title
  // of two lines. Later backslashes stay.
  const size_t bs = title.find('\\');
  if (bs != std::string::npos) title[bs] = '\r';
  c->Title = title;
  t->Modified = true;
  // Column names are cached under the table change count, so a new title has to be announced as a
  // change of the tables.
  MarkTablesChanged();
  return true;
}

void ResetLookupAddRowsQuestion() { g_askBeforeAddingRows = true; }
bool LookupAddRowsQuestionPending() { return g_askBeforeAddingRows; }

// Back to entries with stamp -1 and index 0, which match no valid name. The pending target goes
// too, as its equation belongs to the document being left.
void ClearTableEvaluationCaches() {
  g_pendingColumnEqn = nullptr;
  for (auto& e : g_tableNames) e = TableNameEntry{};
  for (auto& e : g_columns) e = ColumnEntry{};
  for (auto& e : g_names) e = NameEntry{};
}

namespace {

// The units of column col of a table as a table function's result takes
// them: a Parametric column those of its variable, a Lookup table's or
// file's column the text of its header's units line, brackets removed; "-"
// reads as a pure number.
std::string ResultColumnUnits(const TableView& tv, int col) {
  std::string u;
  if (tv.table != nullptr && tv.table->Kind == kTableParametric) {
    const TDataLink* link = tv.table->Col(col);
    // A Parametric column without a valid variable has no units, and u stays empty.
    if (link != nullptr && link->VarNo >= 1 && link->VarNo <= MainBlock().NVars())
      u = ResolveUnitString(tv.table->ColumnUnits(col), 0, false);
  } else {
    u = tv.ColumnUnits(col);
  }
  u = TrimBlanks(u);
  // "[ kJ/kg ]" becomes "kJ/kg". Blanks are trimmed before the brackets are looked for and again
  // inside them.
  if (u.size() >= 2 && u.front() == '[' && u.back() == ']') u = TrimBlanks(u.substr(1, u.size() - 2));
  return u == "-" ? std::string("dim") : u;
}

// The view only points at t, so it must not outlive the table.
TableView ViewOfWindowTable(const TableRec& t) {
  TableView tv;
  tv.table = &t;
  return tv;
}

// The columns of the table functions as the unit check reads them; the same
// resolution of tables and columns as the evaluation, without its values.
class TableColumnsForUnitCheck final : public UnitCheckTables {
 public:
  // Answers 0 when the units were found, a message id above 0 for an error, and -1 when there are
  // no units of a single column. value stays 1 unless a filled table cell supplies it.
  int ColumnUnits(const TableColumnQuery& q, int row, std::string& units, double& value) override {
    units.clear();
    value = 1.0;
    const int held = ErrorState;
    // Cleared first so that an error seen afterwards comes from this resolution. Without one, the
    // earlier state is put back.
    ErrorState = 0;
    const int answer = Resolve(q, row, units, value);
    const int rc = ErrorState > 0 ? ErrorState : answer;
    // The error state is the check's: the answer carries the id.
    ErrorState = rc > 0 ? 0 : held;
    return rc;
  }

 private:
  static int Resolve(const TableColumnQuery& q, int row, std::string& units, double& value) {
    switch (q.token) {
      case tok::Interpolate:
      case tok::Lookup: {
        const int ref = ResolveTableArgument(q.table, q.routineNo);
        // Returning 0 here does not mean success: the error state is set, and ColumnUnits turns it
        // into the answer.
        if (ref == 0) return 0;
        const TableView tv = ViewOf(ref);
        if (!tv) return 0;
        double c = 0.0;
        if (!ColumnOperand(tv, q.column, q.named, c)) return 0;
        // Between two columns there are no units of one column.
        if (c != std::trunc(c)) return -1;
        const int col = TruncInt(c);
        if (col < 1 || col > tv.Columns()) {
          SetPlaceholder(1, std::to_string(col));
          SetPlaceholder(2, tv.Name());
          SetError(kMsgTableColRange);
          return 0;
        }
        units = ResultColumnUnits(tv, col);
        return 0;
      }
      case tok::TableStats: {
        if (q.selector < 1 || q.selector > 10) return -1;
        StatColumn sc;
        if (!ResolveStatColumn(q.selector, q.table, q.column, q.routineNo, sc)) return 0;
        units = ResultColumnUnits(sc.file != nullptr ? sc.fileView : ViewOfWindowTable(*sc.t), sc.col);
        return 0;
      }
      case tok::TableValue: {
        if (TableCount(kTableParametric) == 0) return kMsgTableValueNeedsTable;
        int col = 0;
        const TableRec* t = ResolveTableValueColumn(q.table, q.column, q.routineNo, col);
        if (t == nullptr) return 0;
        units = ResultColumnUnits(ViewOfWindowTable(*t), col);
        // The value is an extra: a row outside the table or an empty cell leaves it at 1 without
        // an error.
        if (row >= 1 && row <= t->RowCount() && !IsNotSet(t->Cell(row, col))) value = t->Cell(row, col);
        return 0;
      }
      default: return -1;
    }
  }
};
// Handed over by address in InstallTableEvaluation, so it has to live as long as the program, as
// does g_lookupTargets.
TableColumnsForUnitCheck g_unitCheckColumns;

// Lookup cells and column names as targets of routine statements.
class LookupTableTargets final : public RoutineTableTargets {
 public:
  bool AssignColumnName(const EquationRec& e, double g) override { return AssignPendingColumnName(e, g); }
  bool IsCellTarget(const EquationRec& e) override { return IsLookupCellTarget(e); }
  bool AssignCell(EquationRec& e, int routineNo, double g, bool& rowsAdded) override {
    return AssignLookupCell(e, routineNo, g, rowsAdded);
  }
};
LookupTableTargets g_lookupTargets;
}  // namespace

// Has to run before the first equation with a table function is evaluated. A new table function
// needs its hook added here, and a new cache belongs in ClearTableEvaluationCaches so that the
// reset covers it.
void InstallTableEvaluation() {
  InstallRoutineTableTargets(&g_lookupTargets);
  InstallUnitCheckTables(&g_unitCheckColumns);
  RegisterDocumentReset(ResetLookupAddRowsQuestion);
  // Table names resolve beside the open document: a name's table, column
  // and row found for one document are not another's.
  RegisterDocumentReset(ClearTableEvaluationCaches);
  AddTokenHook(tok::Lookup, EvalLookup);
  // One hook serves both tokens and tells them apart by the token it is given.
  AddTokenHook(tok::LookupCol, EvalLookupColRow);
  AddTokenHook(tok::LookupRow, EvalLookupColRow);
  AddTokenHook(tok::Interpolate, EvalInterpolate);
  AddTokenHook(tok::Interpolate2D, EvalInterpolate2D);
  AddTokenHook(tok::TableStats, EvalTableStats);
  AddTokenHook(tok::TableValue, EvalTableValue);
  AddTokenHook(tok::OneArg, EvalOneArg);
  AddTokenHook(tok::TwoArg, EvalTwoArg);
}

}  // namespace zor
