/*
 * Rewrites calls of the table functions in an equation's working text into a one-byte call code
 * with a fixed argument list. CompileTableCall picks the compiler for the code; that one splits
 * the arguments, fills in those left out, turns table and column names into numbers where they are
 * known already, and hands the list to EmitTableCall. Errors go to ErrorState, which is tested
 * after each step that can set it; the working text changes only in EmitTableCall, so a refused
 * call stays as written. Table names held in string variables get numbers of 36001 or more in
 * size, which puts off the column search.
 */
#include "tables/functions/tablecalls.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/catalogue.h"
#include "core/charsets.h"
#include "core/errors.h"
#include "core/handles.h"
#include "core/model.h"
#include "core/textutil.h"
#include "core/tokens.h"
#include "equations/compile_state.h"
#include "equations/compiler.h"
#include "equations/directives.h"
#include "equations/services.h"
#include "equations/names.h"
#include "equations/routines.h"
#include "equations/string_names.h"
#include "equations/tokencode.h"
#include "equations/vartable.h"
#include "properties/framework/solidliquid.h"
#include "tables/functions/tables_eval.h"
#include "tables/lookup_files.h"
#include "tables/table_model.h"

namespace zor {

namespace {

// ---- working-text helpers ----------------------------------------------------------

struct CallArgs {
  // Index in the working text of the matching ")", or -1 when there is none. Test it before use,
  // since EmitTableCall computes the replaced length from it.
  int close = -1;
  std::vector<std::string> args;
};

// The arguments of the call whose "(" is at open: split at list separators
// that lie outside quotes, parentheses and square brackets.
CallArgs SplitCall(const std::string& w, int open) {
  // With "," as separator, "(a,f(b,c),X[1,2])" gives "a", "f(b,c)" and "X[1,2]": the outer
  // parentheses are dropped, inner ones and quotes are kept. An empty "()" gives one empty
  // argument, not none, so counts start at 1.
  CallArgs r;
  int depth = 0, bracket = 0;
  bool quote = false;
  std::string cur;
  for (int i = open; i < static_cast<int>(w.size()); ++i) {
    const char c = w[static_cast<size_t>(i)];
    if (quote) {
      if (c == '\'') quote = false;
      if (depth >= 1) cur += c;
      continue;
    }
    if (c == '\'') {
      quote = true;
      cur += c;
      continue;
    }
    if (c == '(') {
      ++depth;
      if (depth == 1) continue;
    } else if (c == ')') {
      --depth;
      if (depth == 0) {
        r.close = i;
        r.args.push_back(cur);
        return r;
      }
    } else if (c == '[') {
      ++bracket;
    } else if (c == ']') {
      --bracket;
    } else if (c == ListSeparator && depth == 1 && bracket == 0) {
      r.args.push_back(cur);
      cur.clear();
      continue;
    }
    cur += c;
  }
  r.close = -1;
  return r;
}

std::string Sep() { return std::string(1, ListSeparator); }

// A whole number as working text (a negative one with the unary-minus code).
std::string NumText(long long n) {
  if (n < 0) return std::string(1, kUnaryMinusChar) + std::to_string(-n);
  return std::to_string(n);
}

bool IsQuoted(const std::string& s) { return s.size() >= 2 && s.front() == '\'' && s.back() == '\''; }

// Each end is stripped on its own, so text without quotes comes back unchanged and callers need
// not test first.
std::string WithoutQuotes(const std::string& s) {
  std::string t = s;
  if (!t.empty() && t.front() == '\'') t.erase(0, 1);
  if (!t.empty() && t.back() == '\'') t.pop_back();
  return t;
}

// Tells a plain column number such as "2" from an expression such as "2+1", which begins with a
// digit too.
bool HasArithmeticOperator(const std::string& s) {
  for (char c : s)
    if (c == '+' || c == '-' || c == '*' || c == '/' || c == '^' || c == kUnaryMinusChar) return true;
  return false;
}

// Replaces the call (name at start, its closing parenthesis at close) by the
// call code followed by the new argument list.
void EmitTableCall(std::string& w, int start, int close, int code, const std::vector<std::string>& args,
                   int& pos) {
  std::string call(1, static_cast<char>(code));
  call += '(';
  for (size_t i = 0; i < args.size(); ++i) {
    if (i > 0) call += ListSeparator;
    call += args[i];
  }
  call += ')';
  const int oldLen = close - start + 1;
  w.replace(static_cast<size_t>(start), static_cast<size_t>(oldLen), call);
  // TextShift turns a working-text position back into a source position, so it falls by as much as
  // the text grows: a call of 20 characters that becomes 26 lowers it by 6.
  TextShift -= static_cast<int>(call.size()) - oldLen;
  // Leaves pos one before the call code, so that a scan stepping forward by one meets the new call
  // and can go on into its arguments.
  pos = start - 1;
}

// X$[e]: a subscript that names a variable known now becomes its value.
void SubstituteKnownSubscript(std::string& name) {
  const size_t lb = name.find('[');
  if (lb == std::string::npos) return;
  const size_t rb = name.find(']', lb);
  if (rb == std::string::npos) {
    SetError(kMsgUnmatchedBrackets);
    return;
  }
  const std::string e = TrimBlanks(name.substr(lb + 1, rb - lb - 1));
  // An empty or numeric subscript needs no substitution and stays as it stands.
  if (e.empty() || (e[0] >= '0' && e[0] <= '9') || e[0] == DecimalSeparator) return;
  if (CurrentRoutineNo > 0) return;  // resolved with the routine's own variables
  // The whole text between the brackets is looked up as one name. With i known to be 2, X$[i]
  // becomes X$[2]; 2.6 would round to 3. A variable that is missing, or has no fixed value yet, is
  // an error, since the element's name must be settled before it can be given a number.
  const int k = VariableIndexByName(CurrentBlock(), e);
  if (k > 0 && CurrentBlock().Var(k).InUse < 0 && !IsNotSet(CurrentBlock().Var(k).Value)) {
    name = name.substr(0, lb + 1) + std::to_string(std::lround(CurrentBlock().Var(k).Value)) +
           name.substr(rb);
    return;
  }
  SetError(kMsgBadSubscript);
}

// The number that stands for a table named by a string variable: 36001 + its
// number (inside a routine the routine variable's number, negated for a Main
// variable: v - 36001). The constant's ConArray index is recorded.
long long StringVariableTableNumber(std::string name, int constIndex) {
  SubstituteKnownSubscript(name);
  if (ErrorState != 0) return 0;
  long long num = 0;
  if (CurrentRoutineNo > 0) {
    const int v = FindOrAddRoutineVariable(name, 0);
    if (ErrorState != 0) return 0;
    // Variable 3 of the routine gives 36004 and a Main variable returned as -3 gives -36004, so
    // both signs stay outside the range of real table numbers.
    num = v >= 0 ? v + 36001LL : v - 36001LL;
    if (CurrentEquation != nullptr) CurrentEquation->OneUnknown = false;
  } else {
    const int v = FindOrAddVariable(name);
    // May return 0 without an error of its own; the callers then report that the table was not
    // found.
    if (v <= 0 || ErrorState != 0) return 0;
    num = v + 36001LL;
    if (CurrentEquation != nullptr) {
      // The equation still counts as having one unknown only if the naming variable has InUse -1.
      // The constant is noted because it holds a variable's number and not a plain value.
      CurrentEquation->OneUnknown = CurrentBlock().Var(v).InUse == -1;
      CurrentEquation->StringVarConstants.push_back(constIndex);
    }
  }
  return num;
}

// Index that the next constant of the equation will take in ConArray.
int NextConstantIndex() {
  // Callers that compile a table argument add 1 to this, because the sub number stands before the
  // table number in the rewritten call and takes this index itself. Changing the order of those
  // two arguments means changing the +1 as well.
  return CurrentEquation != nullptr ? static_cast<int>(CurrentEquation->ConArray.size()) : 0;
}

// The table number of a first argument (quoted name, string variable or
// plain name). constIndex: ConArray index the number will take.
long long TableArgumentNumber(const std::string& arg, int constIndex) {
  const std::string a = TrimBlanks(arg);
  if (!a.empty() && a.front() == '\'') {
    // The name ends at the next quote; whatever follows it in the argument is not looked at.
    const size_t q = a.find('\'', 1);
    if (q == std::string::npos) {
      SetError(kMsgMissingQuoteMark);
      return 0;
    }
    return FindLookupTable(a.substr(1, q - 1));
  }
  if (IsStringVariableName(a)) return StringVariableTableNumber(a, constIndex);
  return FindLookupTable(a);
}

// Every number but the Parametric reference counts as a Lookup table, including the numbers of
// 36001 and more that stand for string variables.
int TableKindOf(long long tableNo) { return tableNo == kParametricTableRef ? kTableParametric : kTableLookup; }

// A column argument: '#n', a quoted name, or the text of a string expression.
struct ColumnResult {
  // The argument as it goes into the rewritten call: '#n' once the column is known, a quoted name
  // while only the table is open, or bare text to be evaluated.
  std::string text;
  // True when the argument names a column outright. Lookup and LookupRow pass it on as a flag of
  // 1, as they do for isString; other expressions get 0.
  bool resolved = false;
  bool isString = false;
};

ColumnResult ResolveColumnArgument(std::string col, long long tableNo, int kind, bool nameRequired) {
  // Works from the plainest form to the least certain: a number, a quoted '#n', a string
  // expression, then a name searched in the table. With nameRequired a bare word is a name and a
  // bare number is refused; without it a bare word may be an expression.
  ColumnResult r;
  col = TrimBlanks(col);
  if (col.empty()) {
    SetError(nameRequired ? kMsgColumnNameExpected : kMsgColumnParam);
    return r;
  }
  // "#EPS" is another way to write the name 'EPS'; "#" before a digit is left alone.
  if (col[0] == '#' && col.size() > 1 && !(col[1] >= '0' && col[1] <= '9'))
    col = "'" + col.substr(1) + "'";
  if (((col[0] >= '0' && col[0] <= '9') || col[0] == DecimalSeparator) && !HasArithmeticOperator(col)) {
    if (nameRequired) {
      SetError(kMsgColumnNameExpected);
      return r;
    }
    // A column number is not checked against the table here: 2 simply becomes '#2'.
    r.text = "'#" + col + "'";
    r.resolved = true;
    return r;
  }
  r.resolved = nameRequired;
  if (IsQuoted(col)) {
    col = WithoutQuotes(col);
    r.resolved = true;
    // '#3' names column 3 whatever its name, as the same text in a string
    // variable does; '#' followed by anything but a number is an error.
    if (!col.empty() && col[0] == '#') {
      char* end = nullptr;
      const double n = std::strtod(col.c_str() + 1, &end);
      if (end == col.c_str() + 1 || *end != '\0' || !(n >= 0)) {
        SetPlaceholder(1, col);
        SetError(kMsgEvaluationFailed);
        return r;
      }
      r.text = "'" + col + "'";
      return r;
    }
  }
  // A string variable, an element such as X$[1] or a CONCAT$ call gives the column's name only on
  // evaluation, so no search is made now and the text goes on unquoted.
  if (!col.empty() && (col.back() == '$' || col.find("$[") != std::string::npos ||
                       UpperCase(col).find("CONCAT$(") != std::string::npos)) {
    r.isString = true;
    r.resolved = false;
  }
  // From 36001 up the table itself hangs on a string variable, so its columns cannot be searched
  // yet. Below that, a positive number refers to a Lookup file and a negative one to a table of
  // the document by its ID. A name found in column 2 becomes '#2'.
  if (r.resolved && std::llabs(tableNo) < 36001) {
    int n = 0;
    if (tableNo > 0) {
      if (const LookupFileRec* f = LookupFileByRef(static_cast<int>(tableNo))) n = f->ColumnIndex(col);
    } else {
      const TableRec* t = nullptr;
      if (TableCount(kind) > 0 && tableNo < 0)
        t = kind == kTableParametric ? ParametricTable() : TableByID(kind, static_cast<int>(-tableNo));
      if (t == nullptr) {
        SetPlaceholder(1, kind == kTableParametric ? "Parametric" : kind == kTableArrays ? "Arrays" : "Lookup");
        MessageHelpContext = kind == kTableParametric ? 6 : kind == kTableArrays ? 4 : 8;
        SetError(kMsgNoTable);
        r.text = col;
        return r;
      }
      n = t->ColumnIndex(col);
    }
    if (n <= 0) {
      SetPlaceholder(1, col);
      SetError(kMsgColumnNotFound);
      return r;
    }
    r.text = "'#" + std::to_string(n) + "'";
    return r;
  }
  r.text = col;
  // Reached by a name whose table is still open: the quotes go back on so that it is not read as a
  // variable.
  if (!r.isString && !IsQuoted(col) && (r.resolved || nameRequired)) r.text = "'" + col + "'";
  return r;
}

// ---- Lookup, LookupCol, LookupRow -------------------------------------------------

void LookupFormatError(int code) {
  if (code == tok::Lookup) {
    MessageHelpContext = 110;
    SetError(kMsgLookupFormat);
  } else if (code == tok::LookupCol) {
    MessageHelpContext = 111;
    SetError(kMsgLookupColFormat);
  } else {
    MessageHelpContext = 112;
    SetError(kMsgLookupRowFormat);
  }
}

void CompileLookupCall(std::string& w, int start, int open, int code, int sub, int& pos) {
  CallArgs ca = SplitCall(w, open);
  if (ca.close < 0) {
    SetError(kMsgSyntax);
    return;
  }
  std::vector<std::string>& a = ca.args;
  // A negative number is read as minus a table's ID, so with the table argument left out the call
  // means table 1. The same default serves Interpolate.
  long long table = -1;
  if (a.size() == 3) {
    table = TableArgumentNumber(a[0], NextConstantIndex() + 1);
    if (ErrorState != 0) return;
    if (table == 0) {
      SetError(kMsgLookupNotFound);
      return;
    }
    // From here on both forms of the call have the same two arguments at the same indexes.
    a.erase(a.begin());
  } else if (a.size() != 2) {
    LookupFormatError(code);
    return;
  }
  // a: the two arguments after the table.
  std::vector<std::string> out{std::to_string(sub), NumText(table)};
  if (code == tok::LookupCol) {
    out.push_back(a[0]);
    out.push_back(a[1]);
  } else {
    const int colIdx = code == tok::Lookup ? 1 : 0;
    ColumnResult cr = ResolveColumnArgument(UpperCase(a[static_cast<size_t>(colIdx)]), table,
                                            TableKindOf(table), false);
    if (ErrorState != 0) return;
    // The column text carries its flag behind a separator, so this one entry makes two arguments.
    // With 'eps' as column 2, Lookup('L', 2, 'eps') becomes the sub number, the table number, 2,
    // '#2' and 1. LookupCol names no column and gets no flag.
    const std::string colText = cr.text + Sep() + ((cr.resolved || cr.isString) ? "1" : "0");
    if (code == tok::Lookup) {
      out.push_back(a[0]);
      out.push_back(colText);
    } else {
      out.push_back(colText);
      out.push_back(a[1]);
    }
  }
  // Done only after all arguments have passed, so a refused call does not mark the equation.
  PrefixTildeToEquation();
  EmitTableCall(w, start, ca.close, code, out, pos);
}

// ---- Interpolate and Differentiate ------------------------------------------------------

void InterpolateFormatError(int sub) {
  SetPlaceholder(1, sub >= 4 ? "Differentiate" : "Interpolate");
  MessageHelpContext = sub >= 4 ? 186 : 183;
  SetError(kMsgFunctionFormat);
}

// name=value: the name (upper case, no quotes) and the value text; false
// when there is no "=".
bool SplitNamedValue(const std::string& arg, std::string& name, std::string& value) {
  const size_t eq = arg.find('=');
  if (eq == std::string::npos) return false;
  name = UpperCase(WithoutQuotes(TrimBlanks(arg.substr(0, eq))));
  value = arg.substr(eq + 1);
  return true;
}

void CompileInterpolateCall(std::string& w, int start, int open, int sub, int& pos) {
  CallArgs ca = SplitCall(w, open);
  if (ca.close < 0 || ca.args.size() < 3 || ca.args.size() > 4) {
    InterpolateFormatError(sub);
    return;
  }
  std::vector<std::string>& a = ca.args;
  long long table = -1;
  if (a.size() == 4) {
    const std::string t = TrimBlanks(a[0]);
    if (IsStringVariableName(t)) {
      table = StringVariableTableNumber(t, NextConstantIndex() + 1);
    } else {
      table = FindLookupTable(WithoutQuotes(t));
    }
    if (ErrorState != 0) return;
    if (table == 0) {
      SetError(kMsgLookupNotFound);
      return;
    }
    a.erase(a.begin());
  }
  const int kind = TableKindOf(table);
  ColumnResult ra = ResolveColumnArgument(UpperCase(a[0]), table, kind, true);
  if (ErrorState != 0) return;
  ColumnResult rb = ResolveColumnArgument(UpperCase(a[1]), table, kind, true);
  if (ErrorState != 0) return;
  // Names are compared as written, not by column number: a column given as '#2' must be called
  // '#2' before the "=" too, even if its title is EPS.
  const std::string nameA = UpperCase(WithoutQuotes(TrimBlanks(a[0])));
  const std::string nameB = UpperCase(WithoutQuotes(TrimBlanks(a[1])));
  std::string name, value;
  if (!SplitNamedValue(a[2], name, value)) {
    InterpolateFormatError(sub);
    return;
  }
  std::string flag;
  const ColumnResult* first = &ra;
  const ColumnResult* second = &rb;
  if (name == nameB) {
    flag = "1";
  } else if (name == nameA) {
    // The second column emitted is the one searched and the first the one that gives the result.
    // Interpolate('L', 'eps', 'age', age=12) keeps its order with flag 1; with eps=0.15 the two
    // are swapped and the flag is -1, so the result is an age.
    flag = NumText(-1);
    first = &rb;
    second = &ra;
  } else {
    SetPlaceholder(1, nameB);
    SetPlaceholder(2, nameA);
    SetPlaceholder(3, sub >= 4 ? "Differentiate" : "Interpolate");
    SetPlaceholder(4, name);
    MessageHelpContext = sub >= 4 ? 186 : 183;
    SetError(kMsgIndependentName);
    return;
  }
  PrefixTildeToEquation();
  EmitTableCall(w, start, ca.close, tok::Interpolate,
                {std::to_string(sub), NumText(table), first->text, second->text, flag, value}, pos);
}

// ---- Interpolate2D ----------------------------------------------------------------------

void CompileInterpolate2DCall(std::string& w, int start, int open, int& pos) {
  // Set before the first check so that the errors below carry this help page; it is put back to 0
  // once the call has passed.
  MessageHelpContext = 399;
  CallArgs ca = SplitCall(w, open);
  if (ca.close < 0) {
    SetError(kMsgSyntax);
    return;
  }
  std::vector<std::string>& a = ca.args;
  if (a.size() == 1) {
    SetPlaceholder(1, "Interpolate2D");
    SetError(kMsgFunctionFormat);
    return;
  }
  // The optional last argument gets its default here, with the unary-minus code as in other
  // working text, so that a single count is left to check.
  if (a.size() == 6) a.push_back(NumText(-16));
  if (a.size() != 7) {
    SetPlaceholder(1, "Interpolate2D");
    SetPlaceholder(2, "6 or 7");
    SetError(kMsgArgCount);
    return;
  }
  const std::string t = TrimBlanks(a[0]);
  long long table = IsStringVariableName(t) ? StringVariableTableNumber(t, NextConstantIndex() + 1)
                                            : FindLookupTable(WithoutQuotes(t));
  if (ErrorState != 0) return;
  if (table == 0) {
    SetError(kMsgLookupNotFound);
    return;
  }
  const int kind = TableKindOf(table);
  ColumnResult c[3];
  std::string names[3];
  for (int i = 0; i < 3; ++i) {
    c[i] = ResolveColumnArgument(UpperCase(a[static_cast<size_t>(i) + 1]), table, kind, true);
    if (ErrorState != 0) return;
    names[i] = UpperCase(WithoutQuotes(TrimBlanks(a[static_cast<size_t>(i) + 1])));
  }
  // Compared as written and before the "=" arguments are read, since the search below relies on a
  // name fitting one column only.
  if (names[1] == names[0] || names[1] == names[2] || names[0] == names[2]) {
    SetPlaceholder(1, "Interpolate2D");
    SetError(kMsgThreeColumns);
    return;
  }
  // Places, counted from 1, of the two given columns among the three. For columns X, Y, Z with Y=2
  // and Z=5 they are 2 and 3; the columns themselves keep the order in which they were written.
  int idx[2] = {0, 0};
  std::string values[2];
  for (int k = 0; k < 2; ++k) {
    std::string name;
    if (!SplitNamedValue(a[static_cast<size_t>(k) + 4], name, values[k])) {
      SetPlaceholder(1, "Interpolate2D");
      SetError(kMsgFunctionFormat);
      return;
    }
    for (int i = 0; i < 3; ++i)
      if (name == names[i]) idx[k] = i + 1;
    if (idx[k] == 0) {
      SetPlaceholder(1, names[1] + Sep() + " " + names[0]);
      SetPlaceholder(2, names[2]);
      SetPlaceholder(3, "Interpolate2D");
      SetPlaceholder(4, name);
      SetError(kMsgIndependentName);
      return;
    }
    // Tested on the second round only, when both places are known: the same column may not be
    // given twice.
    if (k == 1 && idx[1] == idx[0]) {
      SetPlaceholder(1, name);
      SetPlaceholder(2, "Interpolate2D");
      SetError(kMsgBothIndependent);
      return;
    }
  }
  MessageHelpContext = 0;
  PrefixTildeToEquation();
  EmitTableCall(w, start, ca.close, tok::Interpolate2D,
                {"1", NumText(table), c[0].text, c[1].text, c[2].text, std::to_string(idx[0]),
                 std::to_string(idx[1]), values[0], values[1], a[6]},
                pos);
}

// ---- TableValue and the column statistics -----------------------------------------------

// Number of a string variable that names a column: inside a routine its
// parameter number, else its number in the current block; 0 when none.
int ColumnStringVariable(const std::string& name) {
  // Routine parameters are compared by their upper-case names, and the number returned is the
  // parameter's ParVarNo, not its place in Pars.
  const std::string uc = UpperName(TrimBlanks(name));
  if (CurrentRoutineNo > 0) {
    if (FuncProcRec* r = Routine(CurrentRoutineNo)) {
      for (const ParRec& p : r->Pars)
        if (p.UCName == uc) return p.ParVarNo;
    }
    return 0;
  }
  return VariableIndexByName(CurrentBlock(), uc);
}

// The column indicator of TableValue and the statistics: 32766 + string
// index of a literal name, 65532 + number of a string variable, or the text.
bool EncodeColumnIndicator(std::string& col, const char* fnName, const std::string& kindName) {
  std::string c = TrimBlanks(col);
  if (IsQuoted(c)) c = "#" + WithoutQuotes(c);
  if (!c.empty() && c[0] == '#') {
    // String index 4 gives 32770, while variable 7 gives 65539 below. The two ranges stay apart as
    // long as string indexes are under 32766.
    col = std::to_string(32766 + InternString(c.substr(1)));
    return true;
  }
  if (c.find('$') != std::string::npos) {
    const int v = ColumnStringVariable(c);
    if (v <= 0) {
      SetPlaceholder(1, fnName);
      SetPlaceholder(2, kindName);
      MessageHelpContext = 124;
      SetError(kMsgColumnIndicator);
      // Outside a routine the variable may only be entered by an equation further on, so another
      // pass is asked for in which it can be found.
      if (CurrentRoutineNo == 0) SecondPassNeeded = true;
      return false;
    }
    col = std::to_string(65532 + v);
  }
  // Text that is neither quoted, marked with "#" nor holds a "$" passes unchanged, so a column
  // number or numeric expression is left for evaluation.
  return true;
}

void CompileTableValueCall(std::string& w, int start, int open, int& pos) {
  CallArgs ca = SplitCall(w, open);
  if (ca.close < 0) {
    SetError(kMsgSyntax);
    return;
  }
  std::vector<std::string>& a = ca.args;
  if (a.size() == 2) {
    // TableValue(2, 'd') means the first Parametric table; without one, the name 'Table 1' is put
    // in. Unlike the Lookup calls, the table's name goes into the call as text and is not looked
    // up here.
    const TableRec* p = TableCount(kTableParametric) > 0 ? TableByID(kTableParametric, 1) : nullptr;
    a.insert(a.begin(), "'" + (p != nullptr ? p->Name : std::string("Table 1")) + "'");
  }
  if (a.size() != 3) {
    SetPlaceholder(1, "tablevalue");
    SetPlaceholder(2, "3");
    MessageHelpContext = 124;
    SetError(kMsgArgCount);
    return;
  }
  if (!EncodeColumnIndicator(a[2], "TableValue", "Parametric table")) return;
  PrefixTildeToEquation();
  EmitTableCall(w, start, ca.close, tok::TableValue, a, pos);
}

const char* StatisticName(int sub) {
  // Indexed by the sub number. The help pages in CompileTableStatisticCall and the list in
  // IsParametricStatistic follow the same order, and CompileTableCall admits 1 to 10, so a new
  // statistic must be entered in all of them.
  static const char* const names[] = {"",          "SumParametric", "AvgParametric", "SumLookup",
                                      "AvgLookup", "StdDevParametric", "StdDevLookup",
                                      "MinParametric", "MaxParametric", "MinLookup", "MaxLookup"};
  return sub >= 1 && sub <= 10 ? names[sub] : "";
}

bool IsParametricStatistic(int sub) { return sub == 1 || sub == 2 || sub == 5 || sub == 7 || sub == 8; }

void CompileTableStatisticCall(std::string& w, int start, int open, int sub, int& pos) {
  static const int help[] = {0, 421, 420, 423, 422, 507, 506, 525, 526, 528, 527};
  CallArgs ca = SplitCall(w, open);
  if (ca.close < 0) {
    SetError(kMsgSyntax);
    return;
  }
  std::vector<std::string>& a = ca.args;
  const size_t n = a.size();
  const int kind = IsParametricStatistic(sub) ? kTableParametric : kTableLookup;
  // The forms are a column, a table and a column, or those two with both limits; three arguments
  // would leave one limit open and are refused.
  if (n != 1 && n != 2 && n != 4) {
    StoredMessageText = std::string("Wrong number of arguments for ") + StatisticName(sub);
    MessageHelpContext = sub >= 1 && sub <= 10 ? help[sub] : 0;
    SetError(kMsgStoredText);
    return;
  }
  if (n == 1) {
    // One argument: the column of the first table of the function's kind.
    const TableRec* t = TableCount(kind) > 0 ? TableByID(kind, 1) : nullptr;
    a.insert(a.begin(), "'" + (t != nullptr ? t->Name : std::string()) + "'");
    if (ErrorState == kMsgArgCount) ClearError();
  }
  std::string kindName = TableKindName(kind);
  if (!EncodeColumnIndicator(a[1], StatisticName(sub), kindName)) {
    // Replaces the help page that EncodeColumnIndicator sets, which is the one of TableValue.
    MessageHelpContext = help[sub];
    return;
  }
  // Brings every form to four arguments, and the sub number in front makes five. MaxLookup('L',
  // 'eps') becomes 10, 'L', 32766 plus the string index of eps, 1 and 999999.
  if (a.size() < 4) {
    a.push_back("1");
    a.push_back("999999");
  }
  a.insert(a.begin(), std::to_string(sub));
  if (sub >= 1 && sub <= 9 && CurrentEquation != nullptr) CurrentEquation->OneUnknown = false;
  PrefixTildeToEquation();
  EmitTableCall(w, start, ca.close, tok::TableStats, a, pos);
}

}  // namespace

// False means that this is no table call and nothing was touched, so another compiler may try it.
// True means only that the call was taken up: it may have failed, and ErrorState tells.
bool CompileTableCall(std::string& w, int& pos, const std::string& uc, int code, int sub) {
  switch (code) {
    case tok::Interpolate: case tok::Interpolate2D: case tok::Lookup: case tok::LookupCol:
    case tok::LookupRow: case tok::TableValue:
      break;
    case tok::TableStats:
      // Keeps the sub number inside the tables of names and help pages that the statistics index
      // with it.
      if (sub < 1 || sub > 10) return false;
      break;
    default:
      return false;
  }
  const int start = pos;
  const int len = static_cast<int>(uc.size());
  const int open = start + len;
  // The parenthesis must follow the name directly; the name's length is taken from uc, which has
  // to match the text at pos.
  if (open >= static_cast<int>(w.size()) || w[static_cast<size_t>(open)] != '(') return false;
  // The spelling in the source is fixed before the call is compiled, because EmitTableCall
  // overwrites the name and moves TextShift, from which the source position is worked out.
  if (const FunctionCatalogueRec* rec = FindBuiltinFunction(uc))
    FixVariableCase(w.substr(static_cast<size_t>(start), static_cast<size_t>(len)), rec->Name,
                    StatementStart + start - 1 + TextShift, NameKind::Function);
  switch (code) {
    case tok::Lookup: case tok::LookupCol: case tok::LookupRow:
      CompileLookupCall(w, start, open, code, sub, pos);
      break;
    case tok::Interpolate: CompileInterpolateCall(w, start, open, sub, pos); break;
    case tok::Interpolate2D: CompileInterpolate2DCall(w, start, open, pos); break;
    case tok::TableValue: CompileTableValueCall(w, start, open, pos); break;
    case tok::TableStats: CompileTableStatisticCall(w, start, open, sub, pos); break;
    default: break;
  }
  return true;
}

namespace {
class TableLookupDirectives final : public LookupDirectiveService {
 public:
  void OpenLookup(const std::string& args) override { ExecuteOpenLookup(args); }
  void CopyToLookup(int run) override { ExecuteCopyToLookup(run); }
  void SaveLookup(int run) override { ExecuteSaveLookup(run); }
};
TableLookupDirectives g_lookupDirectives;
}  // namespace

// Call it once: the compiler is appended without a look at what is there, so a second call would
// enter it twice. The directive service is held by address and therefore lives in a static object.
void InstallTableFunctions() {
  NameCompilers().OtherCalls.push_back(CompileTableCall);
  InstallLookupDirectiveService(&g_lookupDirectives);
}

}  // namespace zor
