#include "equations/names.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <vector>

#include "core/charsets.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/model.h"
#include "core/numtext.h"
#include "core/options.h"
#include "core/run_context.h"
#include "core/textutil.h"
#include "core/working_marks.h"
#include "equations/compile_state.h"
#include "equations/compiler.h"
#include "equations/dispatch.h"
#include "equations/tokencode.h"
#include "equations/vartable.h"

namespace zor {

bool InCallStatementArgs = false;
bool InFunctionCallArgs = false;
bool DependsOnTableRun = false;

IndexEnvironment& IndexEnv() {
  static IndexEnvironment env;
  return env;
}

namespace {

inline constexpr int kFailed = -999;

// Masked blank inside a quoted string while the blanks are removed.
inline constexpr char kMaskedBlank = '\x02';

void ReplaceError(int id) { ErrorState = id; }

// Nearest integer (halves to even) of a value that must fit a subscript.
bool ToIndex(double v, int& out) {
  if (!std::isfinite(v) || std::fabs(v) > 2.0e9) return false;
  out = static_cast<int>(RoundHalfEven(v));
  return true;
}

// The error for a subscript value that ToIndex refuses: a number beyond the
// limit is named as such.
void RefuseSubscriptValue(double v) {
  MessageHelpContext = 4;
  if (!std::isfinite(v)) {
    SetError(kMsgBadSubscript);
    return;
  }
  char text[40];
  std::snprintf(text, sizeof text, "%.15g", v);
  SetPlaceholder(1, text);
  SetError(kMsgSubscriptTooLarge);
}

// A number written in a subscript, rounded to a whole number; one beyond
// the range of subscripts stays as it is, for ToIndex to refuse.
double ParseIndexNumber(std::string_view s) {
  // Most subscripts are short whole numbers: read those digit by digit.
  const bool negative = !s.empty() && s[0] == '-';
  const std::string_view digits = negative ? s.substr(1) : s;
  if (!digits.empty() && digits.size() <= 9 &&
      std::all_of(digits.begin(), digits.end(), [](char c) { return IsDigit(c); })) {
    int whole = 0;
    for (char c : digits) whole = whole * 10 + (c - '0');
    return negative ? -static_cast<double>(whole) : static_cast<double>(whole);
  }
  double v = 0;
  if (!TryParseReal(s, v)) return 0;
  return RoundHalfEven(v);
}

// ---- the index evaluator -------------------------------------------------

int OperatorOf(char c) {
  switch (c) {
    case '*': return 1;
    case '/': return 2;
    case '+': return 3;
    case '-': return 4;
    default: return c == kUnaryMinusChar ? 4 : 0;
  }
}

// After a name: the operator that follows, or op 5 at the end of the slice.
void AfterName(std::string_view s, int i, int& op, int& opPos) {
  if (i >= static_cast<int>(s.size())) {
    op = 5;
    opPos = i;
    return;
  }
  op = OperatorOf(s[i]);
  opPos = i;
  if (op == 0) {
    MessageHelpContext = 4;
    SetError(kMsgBadSubscript);
  }
}

bool EndsName(std::string_view s, int i, int bracketDepth) {
  char c = s[i];
  switch (c) {
    case ' ': case '\r': case '"': case '(': case ')': case '*': case '+': case '-':
    case '/': case ':': case '=': case '^':
      return true;
    default: break;
  }
  if (c == kUnaryMinusChar) return true;
  if ((c == ',' || c == ';') && (c != ListSeparator || bracketDepth == 0)) return true;
  if (c == '.' && i + 1 < static_cast<int>(s.size()) && s[i + 1] == '.') return true;
  return false;
}

// A string variable, or an element of a string array ("S$[2]"): a text,
// never a subscript or a loop limit.
static bool NamesAString(const std::string& name) {
  const std::string base = name.substr(0, name.find('['));
  return !base.empty() && base.back() == '$';
}

// Value of a block variable named in a subscript (ReadIndexTerm, last rows).
double IndexVariableValue(const std::string& name, int sliceOffset, bool& ok) {
  ok = true;
  BlockRec& b = CurrentBlock();
  int k = VariableIndexByName(name);
  if (ErrorState != 0) {
    ok = false;
    return 0;
  }
  if (k <= 0) {
    if (CompilePass == 1 && CurrentEquation != nullptr) {
      int nk = FindOrAddVariable(name, CurrentEquation->SelBeg, CurrentEquation->SelEnd);
      if (ErrorState != 0) {
        ok = false;
        return 0;
      }
      SecondPassNeeded = true;
      return -9900.0 - nk;
    }
    SetPlaceholder(1, name);
    SetError(kMsgUndefinedName);
    ok = false;
    return 0;
  }
  const VariableRec& v = b.Var(k);
  double value = 0;
  bool fixed = false;
  if (v.InUse < 0) {
    value = v.Value;
    fixed = true;
  } else if (CompilePass == 2 && v.Extra < 0) {
    value = v.HoldValue;
    fixed = true;
  } else if (CompilePass == 1) {
    SecondPassNeeded = true;
    return -9990.0;
  }
  if (fixed) {
    int iv = 0;
    if (!ToIndex(value, iv)) {
      RefuseSubscriptValue(value);
      ok = false;
      return 0;
    }
    std::string stored = v.Name;
    FixVariableCase(name, stored, StatementStart + sliceOffset, NameKind::Variable);
    return iv;
  }
  // Known only at run time.
  MessageHelpContext = 4;
  SetError(kMsgBadSubscript);
  const int run = IndexEnv().TableRunNo;
  if (run > 0 && IndexEnv().TableCellOfVariable != nullptr) {
    double cell = 0;
    if (IndexEnv().TableCellOfVariable(k, run, cell) && std::fabs(cell) < 32766) {
      DependsOnTableRun = true;
      ClearError();
      return RoundHalfEven(cell);
    }
  }
  if (CompileOnly) {
    SetPlaceholder(1, "Subscript");
    SetPlaceholder(2, name);
    SetPlaceholder(3, "subscript");
    StoredMessageText = LoadMessage(kMsgCannotDetermine);
    return -1;
  }
  ok = false;
  return 0;
}

// One term of an index expression starting at start; op and opPos tell the
// operator that ends it (0 none, 1 "*", 2 "/", 3 "+", 4 "-", 5 a name ended
// the text).
double ReadIndexTerm(std::string_view s, int start, int sliceOffset, int& op, int& opPos) {
  op = 0;
  opPos = static_cast<int>(s.size());
  const int n = static_cast<int>(s.size());
  int i = start;
  bool negative = false;
  std::string number;
  while (i < n) {
    char c = s[i];
    if (IsDigit(c) || c == '.') {
      number += c;
      ++i;
      continue;
    }
    if (c == '(' || c == ')') {
      MessageHelpContext = 4;
      SetError(kMsgBadSubscript);
      return 0;
    }
    if (c == '*' || c == '/' || c == '+') {
      op = OperatorOf(c);
      opPos = i;
      return ParseIndexNumber(number);
    }
    if (c == '-' || c == kUnaryMinusChar) {
      if (i == 0 && number.empty()) {
        negative = true;
        number += '-';
        ++i;
        continue;
      }
      op = 4;
      opPos = i;
      return ParseIndexNumber(number);
    }
    // A name.
    if (!number.empty() && number != "-") {
      MessageHelpContext = 4;
      SetError(kMsgBadSubscript);
      return 0;
    }
    const int nameStart = i;
    int depth = 0;
    while (i < n) {
      if (s[i] == '[') ++depth;
      else if (s[i] == ']') --depth;
      else if (EndsName(s, i, depth)) break;
      ++i;
    }
    std::string name(s.substr(nameStart, static_cast<size_t>(i - nameStart)));
    if (name.empty()) {  // an operator where a term belongs: "A[=-3..2]"
      MessageHelpContext = 4;
      SetError(kMsgBadSubscript);
      return 0;
    }
    if (name.size() > static_cast<size_t>(kMaxNameLength)) name.resize(kMaxNameLength);
    const std::string uc = UpperCase(name);
    double value = 0;
    if (uc.back() == '#') {
      if (uc == "TABLERUN#") {
        value = IndexEnv().TableRunNo;
        DependsOnTableRun = true;
        if (CurrentEquation != nullptr) CurrentEquation->UsesTableRunNo = true;
      } else {
        double cv = 0;
        if (IndexEnv().ConstantValueByName != nullptr && IndexEnv().ConstantValueByName(uc, cv))
          value = RoundHalfEven(cv);
      }
      AfterName(s, i, op, opPos);
    } else if (NamesAString(uc)) {
      MessageHelpContext = 190;
      SetError(kMsgStringUse);
      return 0;
    } else if (CurrentRoutineNo != 0) {
      double pv = 0;
      if (IndexEnv().RoutineParameterValue == nullptr ||
          !IndexEnv().RoutineParameterValue(uc, pv)) {
        SetPlaceholder(1, name);
        SetError(kMsgUndefinedName);
        return 0;
      }
      int iv = 0;
      value = ToIndex(pv, iv) ? iv : 0;
      AfterName(s, i, op, opPos);
      if (ErrorState == 0) SetError(kMsgSubscriptNotSet);
    } else {
      bool ok = true;
      value = IndexVariableValue(name, sliceOffset + nameStart, ok);
      if (!ok) return 0;
      if (ErrorState == 0) AfterName(s, i, op, opPos);
    }
    return negative ? -value : value;
  }
  return ParseIndexNumber(number);
}

// The usual subscript of a copy of a DUPLICATE line, a whole number or the
// sum or difference of two ("12", "3+1", "7-1", each of up to 9 digits),
// worked out directly; nothing for any other text.
std::optional<int> PlainIndexSum(std::string_view s) {
  size_t k = 0;
  auto whole = [&](int& out) {
    const size_t from = k;
    out = 0;
    while (k < s.size() && IsDigit(s[k]) && k - from < 9) out = out * 10 + (s[k++] - '0');
    return k > from && (k == s.size() || !IsDigit(s[k]));
  };
  int a = 0, b = 0;
  if (!whole(a)) return std::nullopt;
  if (k == s.size()) return a;
  const char op = s[k++];
  if ((op != '+' && op != '-') || !whole(b) || k != s.size()) return std::nullopt;
  return op == '+' ? a + b : a - b;
}

void ApplyPendingOperators(std::vector<double>& values, std::vector<int>& pending) {
  for (int op : pending) {
    if (values.size() < 2) {
      SetError(kMsgSyntax);
      break;
    }
    double r = op == 3 ? values[0] + values[1] : values[0] - values[1];
    values.erase(values.begin());
    values[0] = r;
  }
  pending.clear();
}

// ---- limit expressions -------------------------------------------------------

int LimitOfName(const std::string& text) {
  const std::string uc = UpperCase(text);
  if (uc.back() == '#') {
    double cv = 0;
    if (IndexEnv().ConstantValueByName != nullptr && IndexEnv().ConstantValueByName(uc, cv)) {
      int iv = 0;
      if (ToIndex(cv, iv)) return iv;
    }
    return 0;
  }
  if (NamesAString(uc)) {
    MessageHelpContext = 190;
    SetError(kMsgStringUse);
    return kFailed;
  }
  if (CurrentRoutineNo != 0) {
    double pv = 0;
    if (IndexEnv().RoutineParameterValue != nullptr && IndexEnv().RoutineParameterValue(uc, pv)) {
      if (pv == kUndefined) {
        MessageHelpContext = 122;
        SetError(kMsgLimitRoutine);
        return kFailed;
      }
      int iv = 0;
      return ToIndex(pv, iv) ? iv : 0;
    }
    SetError(kMsgDuplicateLimit);
    return kFailed;
  }
  BlockRec& b = CurrentBlock();
  int k = VariableIndexByName(text);
  if (k <= 0) {
    SetPlaceholder(2, "the variable");
    SetError(kMsgDuplicateLimit);
    return kFailed;
  }
  const VariableRec& v = b.Var(k);
  if (v.InUse < 0) {
    int iv = 0;
    if (ToIndex(v.Value, iv)) return iv;
    SetPlaceholder(2, v.Name);
    SetError(kMsgDuplicateLimit);
    return kFailed;
  }
  const bool inModule = b.Tag > 0;
  SetPlaceholder(2, v.Name);
  if (inModule)
    SetPlaceholder(3, std::string(b.isSubProgram ? "Subprogram " : "Module ") + b.Name);
  if (IndexEnv().TableRunNo > 0) {
    if (!inModule && IndexEnv().TableCellOfVariable != nullptr) {
      double cell = 0;
      if (IndexEnv().TableCellOfVariable(k, IndexEnv().TableRunNo, cell)) {
        int iv = 0;
        if (ToIndex(cell, iv)) {
          DependsOnTableRun = true;
          return iv;
        }
      }
    }
    SetError(inModule ? kMsgLimitModule : kMsgDuplicateLimit);
    return kFailed;
  }
  SetPlaceholder(1, "Loop limit");
  SetPlaceholder(2, text);
  StoredMessageText = LoadMessage(inModule ? kMsgLimitModule : kMsgCannotDetermine);
  // A compile that only checks reports the stored text as a warning.
  SetError(CompileOnly ? kMsgStoredWarning : kMsgDuplicateLimit);
  return kFailed;
}

int LimitRec(std::string text, int depth) {
  if (depth > 200 || text.empty()) {
    SetPlaceholder(1, text);
    SetError(kMsgCannotInterpret);
    return kFailed;
  }
  // Subscripts inside the limit are replaced by their values first.
  size_t lb = text.find('[');
  if (lb != std::string::npos) {
    size_t rb = text.find(']', lb);
    if (rb == std::string::npos) {
      SetError(kMsgDuplicateLimit);
      return kFailed;
    }
    const std::string subscript = text.substr(lb + 1, rb - lb - 1);
    // An array range (A[1..2], an argument of MAX say) has no single value:
    // the limit is refused as any other it cannot settle, naming the whole.
    if (subscript.find("..") != std::string::npos || subscript.find(static_cast<char>(255)) != std::string::npos) {
      SetError(kMsgDuplicateLimit);
      return kFailed;
    }
    int v = LimitRec(subscript, depth + 1);
    if (ErrorState != 0) return kFailed;
    text = text.substr(0, lb + 1) + std::to_string(v) + text.substr(rb);
  }
  const int n = static_cast<int>(text.size());
  auto findLast = [&](auto pred) {
    int d = 0, found = -1;
    for (int i = 0; i < n; ++i) {
      char c = text[i];
      if (c == '(') ++d;
      else if (c == ')') --d;
      else if (d == 0 && pred(i)) found = i;
    }
    return found;
  };
  int p = findLast([&](int i) {
    char c = text[i];
    if (c == '+') return i > 0 && !(UpperAscii(text[i - 1]) == 'E' && i > 1 && IsDigit(text[i - 2]));
    if (c == '-' || c == kUnaryMinusChar) {
      if (i == 0) return true;
      char b = text[i - 1];
      return OperatorOf(b) == 0 && b != '(' && !(UpperAscii(b) == 'E' && i > 1 && IsDigit(text[i - 2]));
    }
    return false;
  });
  if (p >= 0) {
    int left = 0;
    if (p > 0) {
      left = LimitRec(text.substr(0, static_cast<size_t>(p)), depth + 1);
      if (ErrorState != 0) return kFailed;
    }
    int right = LimitRec(text.substr(static_cast<size_t>(p) + 1), depth + 1);
    if (ErrorState != 0) return kFailed;
    return text[p] == '+' ? left + right : left - right;
  }
  p = findLast([&](int i) { return text[i] == '*' || text[i] == '/'; });
  if (p >= 0) {
    int left = LimitRec(text.substr(0, static_cast<size_t>(p)), depth + 1);
    if (ErrorState != 0) return kFailed;
    int right = LimitRec(text.substr(static_cast<size_t>(p) + 1), depth + 1);
    if (ErrorState != 0) return kFailed;
    if (text[p] == '*') return static_cast<int>(static_cast<long long>(left) * right);
    if (right == 0) {
      SetError(CompileOnly ? kMsgCancelled : kMsgDivZero);
      return kFailed;
    }
    return left / right;
  }
  if (text.front() == '(' && text.back() == ')') return LimitRec(text.substr(1, n - 2), depth + 1);
  if (text.front() == kUnaryMinusChar) return -LimitRec(text.substr(1), depth + 1);
  if (IsDigit(text.front()) || text.front() == DecimalSeparator) {
    auto v = GroupedStrToInt(text);
    if (!v) {
      SetPlaceholder(1, text);
      SetError(kMsgCannotInterpret);
      return 0;
    }
    return *v;
  }
  return LimitOfName(text);
}

// ---- array assignments ---------------------------------------------------------

std::string ArrayAssignmentDisplay(const std::string& text) {
  std::string r;
  for (char c : text) {
    if (c == '(' || c == ')' || c == kEndMarkChar) continue;
    if (c == kUnaryMinusChar) c = '-';
    if (c == '=') {
      r += " = ";
    } else if (c == ListSeparator) {
      r += c;
      r += ' ';
    } else {
      r += c;
    }
  }
  size_t a = r.find_first_not_of(' ');
  size_t b = r.find_last_not_of(' ');
  return a == std::string::npos ? std::string() : r.substr(a, b - a + 1);
}

// text[pos] is "[", rangeDot the first "." of ".." in it.
int AssignArrayRange(std::string& text, int bracketPos, int rangeDot) {
  const int n = static_cast<int>(text.size());
  int low = EvaluateIndexExpression(text, bracketPos + 1, rangeDot - 1);
  if (ErrorState != 0) return ErrorState;
  int p = rangeDot + 2;
  int q = p;
  while (q < n && text[q] != ']' && text[q] != ListSeparator) ++q;
  if (q >= n) {
    MessageHelpContext = 4;
    SetError(kMsgBadSubscript);
    return ErrorState;
  }
  int high = EvaluateIndexExpression(text, p, q - 1);
  if (ErrorState == kMsgSubscriptNotSet) ClearError();
  if (ErrorState != 0) return ErrorState;
  const size_t nameAt = !text.empty() && text[0] == '(' ? 1 : 0;
  if (RefuseReversedRange(std::string_view(text).substr(nameAt, static_cast<size_t>(q) + 1 - nameAt), low, high))
    return ErrorState;

  // The right side: "=(" then "[" ... "]" then ")" and the end mark.
  size_t eq = text.find('=');
  size_t open = eq == std::string::npos ? std::string::npos : eq + 1;
  if (open != std::string::npos && open < text.size() && text[open] == '(') ++open;
  size_t last = text.size();
  while (last > 0 && (text[last - 1] == kEndMarkChar || text[last - 1] == ')')) --last;
  if (open == std::string::npos || open >= text.size() || text[open] != '[' || last == 0 ||
      text[last - 1] != ']' || last <= open) {
    SetError(kMsgArrayBraces);
    return ErrorState;
  }

  // Left side: "(" name "[" range rest ")".
  const int leftStart = text[0] == '(' ? 1 : 0;
  size_t firstClose = text.find(']', static_cast<size_t>(leftStart));
  if (firstClose == std::string::npos || firstClose > eq) {
    SetError(kMsgSyntax);
    return ErrorState;
  }
  std::string base = text.substr(static_cast<size_t>(leftStart),
                                 static_cast<size_t>(bracketPos - leftStart));
  std::string rest = text.substr(static_cast<size_t>(q), firstClose - q + 1);
  // The rest of a further dimension may hold more brackets: take the left
  // side up to its closing ")".
  size_t leftEnd = eq > 0 && text[eq - 1] == ')' ? eq - 1 : eq;
  if (leftEnd > static_cast<size_t>(q)) rest = text.substr(static_cast<size_t>(q), leftEnd - q);
  const std::string display = ArrayAssignmentDisplay(text);
  const std::string listText = text.substr(open, last - open);

  // The statement itself is replaced by the element equations.
  BlockRec& b = CurrentBlock();
  int lineNo = CurrentEquation != nullptr ? CurrentEquation->LineNo : CompileLineNo;
  if (CurrentEquation != nullptr && !b.Equations.empty() &&
      b.Equations.back().get() == CurrentEquation) {
    b.Equations.pop_back();
    CurrentEquation = b.Equations.empty() ? nullptr : b.Equations.back().get();
    b.LastEqnHndl = CurrentEquation;
  }
  const int start = StatementStart, end = StatementEnd;

  int lp = 0;
  int count = 0;
  for (long long i = low; i <= high; ++i) {
    std::string item = NextListItem(listText, lp);
    if (item.empty()) {
      SetPlaceholder(1, std::to_string(static_cast<long long>(high) - low + 1));
      SetPlaceholder(2, base.substr(0, kMaxNameLength));
      SetPlaceholder(3, std::to_string(count));
      SetError(kMsgTooFewValues);
      return ErrorState;
    }
    ++count;
    std::string stmt = base + "[" + std::to_string(i) + rest + "=" + item;
    // The pieces come from the working copy: each element's statement is
    // compiled, kept and shown as text the user could have written.
    RestoreWorkingMarks(stmt);
    const std::string copy = stmt;
    StatementStart = start;
    StatementEnd = end;
    EquationRec* before = CurrentEquation;
    CompileEquationLine(stmt, start, end, lineNo);
    if (ErrorState != 0) return ErrorState;
    if (CurrentEquation != nullptr && CurrentEquation != before) {
      EquationRec* element = CurrentEquation;
      CompileImaginaryPart(copy);
      if (ErrorState != 0) return ErrorState;
      if (i == low && !ActiveRun().LoadingLibrary) {
        element->isArrayAssignment = 1;
        element->ArrayAssignmentEqn = display;
      } else if (i != low) {
        element->isArrayAssignment = 2;
      }
      // The imaginary part (complex mode) is listed with its real part.
      if (CurrentEquation != element && element->isArrayAssignment != 0) CurrentEquation->isArrayAssignment = 2;
    }
  }
  if (!NextListItem(listText, lp).empty()) {
    SetPlaceholder(1, std::to_string(static_cast<long long>(high) - low + 1));
    SetPlaceholder(2, base.substr(0, kMaxNameLength));
    Warnings().AddWarning(LoadMessage(kMsgExtraValues));
  }
  ErrorState = kStatementHandledElsewhere;
  return ErrorState;
}

}  // namespace

// ---- index expressions -------------------------------------------------------

bool RefuseReversedRange(std::string_view range, long long low, long long high) {
  if (high >= low || ErrorState > 0) return false;
  std::string shown;
  for (char c : range.substr(0, 60)) shown += c == static_cast<char>(255) ? std::string("..") : std::string(1, c);
  StoredMessageText = "The array range " + shown + " ends before it starts (" + std::to_string(high) + " is less than " +
                      std::to_string(low) + "): write the smaller index first.";
  MessageHelpContext = 4;
  SetError(kMsgStoredText);
  return true;
}

int EvaluateIndexExpression(std::string_view text, int first, int last) {
  if (first < 0) first = 0;
  if (last >= static_cast<int>(text.size())) last = static_cast<int>(text.size()) - 1;
  if (last < first) {
    MessageHelpContext = 4;
    SetError(kMsgBadSubscript);
    return 0;
  }
  std::string_view s = text.substr(static_cast<size_t>(first), static_cast<size_t>(last - first + 1));
  if (const std::optional<int> plain = PlainIndexSum(s)) return *plain;
  const int n = static_cast<int>(s.size());
  int op = 0, opPos = 0;
  double v = ReadIndexTerm(s, 0, first, op, opPos);
  if (ErrorState == kMsgBadSubscript && ScratchCompile) {
    v = 1;
    ClearError();
  }
  if (ErrorState == kMsgStoredWarning) return kFailed;
  if (ErrorState != 0) {
    if (ErrorState == kMsgSubscriptNotSet) return v >= 1 ? static_cast<int>(v) : 100;
    if (ErrorState != kMsgStringUse) MessageHelpContext = 4;
    if (ErrorState != kMsgUncertAverage && ErrorState != kMsgUncertIndex &&
        ErrorState != kMsgStringUse && ErrorState != kMsgSubscriptTooLarge)
      ReplaceError(kMsgBadSubscript);
    return 0;
  }
  std::vector<double> values{v};
  std::vector<int> pending;
  while (op > 0 && ErrorState == 0) {
    int op2 = 0;
    if (opPos + 1 < n) {
      int nextPos = 0;
      double w = ReadIndexTerm(s, opPos + 1, first, op2, nextPos);
      values.push_back(w);
      opPos = nextPos;
    } else if (op <= 4) {
      SetError(kMsgSyntax);  // an operator ends the text
      return kFailed;
    }
    if (op == 1 || op == 2) {
      if (values.size() < 2) {
        SetError(kMsgSyntax);
        return kFailed;
      }
      double b = values.back();
      values.pop_back();
      if (op == 2 && b == 0) {
        SetError(kMsgDivZero);
        break;
      }
      values.back() = op == 1 ? values.back() * b : values.back() / b;
    } else if (op == 3 || op == 4) {
      pending.push_back(op);
    }
    op = op2;
  }
  // Sums and differences after all products, from the left.
  ApplyPendingOperators(values, pending);
  if (values.empty()) return kFailed;
  int r = 0;
  if (!ToIndex(values.front(), r)) {
    RefuseSubscriptValue(values.front());
    return 0;
  }
  return r;
}

int EvaluateLimitExpression(std::string_view text) {
  std::string t(text);
  int v = LimitRec(t, 0);
  return ErrorState != 0 ? kFailed : v;
}

int LimitValue(std::string_view text, std::string_view loopVarName) {
  int v = EvaluateLimitExpression(text);
  if (ErrorState == kMsgSubscriptNotSet) ClearError();
  if (ErrorState == kMsgDuplicateLimit) {
    SetPlaceholder(1, UpperCase(loopVarName));
    MessageHelpContext = 102;
    return -1;
  }
  return v;
}

int NextListSeparator(std::string_view text, int pos, bool& found) {
  found = false;
  int paren = 0, bracket = 0;
  const int n = static_cast<int>(text.size());
  for (int i = std::max(pos, 0); i < n; ++i) {
    char c = text[i];
    if (c == '(') ++paren;
    else if (c == ')') --paren;
    else if (c == '[') ++bracket;
    else if (c == ']') --bracket;
    else if (c == ListSeparator && paren == 0 && bracket == 0) {
      found = true;
      return i;
    }
  }
  return n;
}

// ---- names and subscripts ------------------------------------------------------

void CheckVariableName(std::string_view name) {
  if (name.empty()) return;
  std::string copy = UpperCase(name);
  if (!(copy[0] == '@' || (copy[0] >= 'A' && copy[0] <= 'Z'))) {
    SetPlaceholder(1, std::string(1, name[0]));
    MessageHelpContext = 2;
    SetError(kMsgIllegalName);
    return;
  }
  int i = 0;
  for (; i < static_cast<int>(copy.size()) && ErrorState == 0; ++i) {
    char c = copy[i];
    if (OperatorCode(c) > 0 || c == '{' || c == '}' || c == '"') {
      SetPlaceholder(1, std::string(1, c));
      MessageHelpContext = 2;
      SetError(kMsgIllegalName);
      break;
    }
    if (c == '[') {
      bool symbolic = false;
      CheckSubscript(copy, i, symbolic);
      if (ErrorState == kStatementHandledElsewhere) ClearError();
    }
  }
  if (i > kMaxNameLength || static_cast<int>(copy.size()) > kMaxNameLength) {
    if (ErrorState != 0 && i <= kMaxNameLength) return;
    SetPlaceholder(1, "");
    ReplaceError(kMsgNameTooLong);
  }
}

int CheckSubscript(std::string& text, int& pos, bool& symbolic) {
  // Blanks kept inside the brackets are dropped now.
  if (text.find(kMiddleDot) != std::string::npos) {
    int before = 0;
    for (int i = 0; i < pos && i < static_cast<int>(text.size()); ++i)
      if (text[i] == kMiddleDot) ++before;
    std::erase(text, kMiddleDot);
    pos -= before;
  }
  const int p0 = pos;
  if (ScratchCompile) {
    int depth = 0;
    for (int i = p0; i < static_cast<int>(text.size()); ++i) {
      if (text[i] == '[') ++depth;
      else if (text[i] == ']' && --depth == 0) {
        pos = i;
        return ErrorState;
      }
    }
    pos = static_cast<int>(text.size()) - 1;
    SetError(kMsgBadSubscript);
    return ErrorState;
  }
  if (ErrorState == 0) {
    // The usual subscripts of a DUPLICATE copy: a whole number ("X[12]"),
    // left as written, or the sum or difference of two ("X[12+1]"), written
    // as its value; the scan below comes to the same.
    size_t close = static_cast<size_t>(p0) + 1;
    bool sum = false;
    for (; close < text.size(); ++close) {
      const char c = text[close];
      if (c == '+' || c == '-') sum = true;
      else if (!IsDigit(c)) break;
    }
    if (close < text.size() && text[close] == ']') {
      const size_t first = static_cast<size_t>(p0) + 1;
      if (const std::optional<int> v = PlainIndexSum(std::string_view(text).substr(first, close - first))) {
        if (sum) {
          char digits[16];
          const size_t n = static_cast<size_t>(std::to_chars(digits, digits + sizeof digits, *v).ptr - digits);
          text.replace(first, close - first, digits, n);
          close = first + n;
        }
        pos = static_cast<int>(close);
        return ErrorState;
      }
    }
  }
  int start = p0 + 1;
  int depth = 1;
  bool expression = false;
  bool done = false;
  int i = p0 + 1;
  auto isOp = [](char c) { return c == '*' || c == '+' || c == '-' || c == '/'; };
  auto replacePart = [&](int v) {
    // A plain number stays as written (X[01] and X[1] are different names).
    if (!expression) return;
    char digits[16];
    const int n = static_cast<int>(std::to_chars(digits, digits + sizeof digits, v).ptr - digits);
    text.replace(static_cast<size_t>(start), static_cast<size_t>(i - start), digits, static_cast<size_t>(n));
    i += n - (i - start);
  };
  for (; !done && ErrorState == 0 && i < static_cast<int>(text.size()); ++i) {
    char c = text[i];
    if (IsDigit(c)) continue;
    if (IsLetter(c) || c == '#') {
      symbolic = true;
      expression = true;
    } else if (isOp(c)) {
      expression = true;
    } else if (c == '!' || c == '$' || c == '%' || c == '&' || c == '\\' || c == '_' ||
               c == '`' || c == '~') {
      if (i == start) {
        MessageHelpContext = 4;
        SetError(kMsgBadSubscript);
      } else {
        symbolic = true;
      }
    } else if (c == kUnaryMinusChar) {
      if (i != start) {
        MessageHelpContext = 4;
        SetError(kMsgBadSubscript);
      }
      expression = true;
    } else if (c == '[') {
      ++depth;
    } else if (c == ']') {
      if (i > 0 && isOp(text[i - 1])) {
        SetError(kMsgSyntax);
        break;
      }
      if (--depth == 0) {
        int v = EvaluateIndexExpression(text, start, i - 1);
        if (ErrorState == kMsgStoredWarning) return ErrorState;
        if (ErrorState == 0) replacePart(v);
        done = true;
        pos = i;
      }
    } else if (c == ListSeparator && depth == 1) {
      if (isOp(text[i - 1])) {
        MessageHelpContext = 4;
        SetError(kMsgBadSubscript);
        break;
      }
      int v = EvaluateIndexExpression(text, start, i - 1);
      if (ErrorState == kMsgStoredWarning) return ErrorState;
      if (ErrorState != 0) break;
      replacePart(v);
      start = i + 1;
      expression = false;
    } else if ((c == ',' || c == ';') && (c != ListSeparator || depth > 1)) {
      // passed over
    } else if (c == '.') {
      const bool range = i + 1 < static_cast<int>(text.size()) && text[i + 1] == '.';
      if (range && (InCallStatementArgs || InFunctionCallArgs)) {
        if (i > start) {
          int v = EvaluateIndexExpression(text, start, i - 1);
          if (ErrorState == kMsgStoredWarning) return ErrorState;
          if (ErrorState != 0) break;
          if (expression || IsLetter(text[start])) {
            expression = true;
            replacePart(v);
          }
        }
        ++i;  // the second "."
        start = i + 1;
        expression = false;
      } else if (range && !expression && i > start) {
        return AssignArrayRange(text, p0, i);
      } else {
        MessageHelpContext = 4;
        SetError(kMsgBadSubscript);
      }
    } else {
      MessageHelpContext = 4;
      SetError(kMsgBadSubscript);
    }
  }
  if (!done && ErrorState == 0) {
    // No closing bracket.
    MessageHelpContext = 4;
    SetError(kMsgBadSubscript);
    pos = static_cast<int>(text.size()) - 1;
  }
  return ErrorState;
}

std::string NextListItem(const std::string& text, int& pos) {
  const int n = static_cast<int>(text.size());
  int i = pos + 1;
  if (i >= n || text[i] == ']' || text[i] == ')') {
    pos = std::min(i, n);
    return {};
  }
  int depth = 0;
  const int begin = i;
  for (; i < n; ++i) {
    char c = text[i];
    if (c == '[' || c == '(') ++depth;
    else if (c == ']' || c == ')') {
      if (depth == 0) break;
      --depth;
    } else if (c == ListSeparator && depth == 0) {
      break;
    }
  }
  pos = i;
  std::string item = text.substr(static_cast<size_t>(begin), static_cast<size_t>(i - begin));
  size_t a = item.find_first_not_of(' ');
  return a == std::string::npos ? std::string() : item.substr(a);
}

// ---- blanks and spelling ---------------------------------------------------------

namespace {

using ByteSet = std::array<bool, 256>;

constexpr ByteSet MakeByteSet(std::initializer_list<char> chars, bool controls) {
  ByteSet set{};
  for (int c = 0; c < 32 && controls; ++c) set[static_cast<size_t>(c)] = true;
  for (char c : chars) set[static_cast<unsigned char>(c)] = true;
  return set;
}

// The bytes that end a run of bytes kept as they stand while the blanks of
// subscripts are protected, outside and inside brackets. Control characters
// end a run too, the NUL after the text among them.
constexpr ByteSet kOutsideSubscriptStops = MakeByteSet({'[', '\'', kMiddleDot}, true);
constexpr ByteSet kInsideSubscriptStops = MakeByteSet({']', ' ', '\'', kMiddleDot}, true);

// Blanks inside [...] become middle dots and a run of middle dots one dot; a
// bracket inside a quoted string ('[A B]') is text and opens nothing. With
// dropControls, tabs become blanks first and other control characters go.
// Only text[from, end) is read, from outside brackets and quotes; in place:
// the text kept never runs ahead of the text read.
void ProtectBlanks(std::string& text, bool dropControls, size_t from = 0) {
  char* d = text.data();
  const size_t n = text.size();
  size_t k = from;
  size_t kept = from;
  bool inside = false;
  bool quoted = false;
  for (;;) {
    // A run of bytes kept as they stand; they move only once one has gone.
    const ByteSet& stops = inside ? kInsideSubscriptStops : kOutsideSubscriptStops;
    size_t run = k;
    while (!stops[static_cast<unsigned char>(d[run])]) ++run;  // d[n] is a stop
    if (kept != k) std::memmove(d + kept, d + k, run - k);
    kept += run - k;
    if (run == n) break;
    k = run + 1;
    char c = d[run];
    if (dropControls && c == '\t') c = ' ';
    else if (dropControls && static_cast<unsigned char>(c) < 32) continue;
    if (c == '\'') quoted = !quoted;
    else if (c == '[' && !quoted) inside = true;
    else if (c == ']' && !quoted) inside = false;
    else if (inside && c == ' ') c = kMiddleDot;
    if (c == kMiddleDot && kept > 0 && d[kept - 1] == kMiddleDot) continue;
    d[kept++] = c;
  }
  text.resize(kept);
}

// Position of the first CONVERT in any case in text; npos when none. With
// skipControls, control characters but tabs between its letters are passed
// over (as they are once removed: protecting blanks changes no letter). Most
// statements hold few C's: the candidates are the earlier of the next "C"
// and the next "c".
size_t FindConvertWord(std::string_view text, bool skipControls) {
  constexpr std::string_view kRest = "ONVERT";
  size_t upper = text.find('C'), lower = text.find('c');
  while (upper != lower) {  // both npos: no candidate left
    const size_t k = std::min(upper, lower);
    size_t m = 0;
    for (size_t at = k + 1; m < kRest.size() && at < text.size(); ++at) {
      const char c = text[at];
      if (skipControls && c != '\t' && static_cast<unsigned char>(c) < 32) continue;
      if (UpperAscii(c) != kRest[m]) break;
      ++m;
    }
    if (m == kRest.size()) return k;
    if (k == upper) upper = text.find('C', k + 1);
    else lower = text.find('c', k + 1);
  }
  return std::string_view::npos;
}

// What RemoveStatementBlanks makes of a blank: kept.back() is the last
// character kept so far, next the character after the blank, if any.
enum class BlankFate { Masked, Dropped, EndsGoto, JoinsName };

BlankFate JudgeBlank(std::string_view kept, int quotes, const char* next, bool angleDelimits) {
  auto isDelim = [&](char c) { return IsNameDelimiter(c) || (angleDelimits && c == '<'); };
  // A blank ends the label of a GOTO: the rest is kept as it stands.
  if (CurrentRoutineNo != 0 && StartsWithUpper(kept, "GOTO")) return BlankFate::EndsGoto;
  if ((quotes & 1) != 0) return BlankFate::Masked;
  if (kept.empty() || next == nullptr || isDelim(kept.back()) || isDelim(*next))
    return BlankFate::Dropped;
  return BlankFate::JoinsName;
}

// The error for a blank between two characters of a name; text is the
// statement with the rest kept from that blank.
void RefuseBlankInName(const std::string& text) {
  if (StartsWithUpper(text, "IF")) {
    MessageHelpContext = 150;
    SetError(kMsgIfOutsideRoutine);
  } else {
    MessageHelpContext = 0;
    SetError(kMsgSyntaxMissingOperator);
  }
}

// Removes the blanks of a statement. With protect, the blanks of subscripts
// are protected in the same pass, for a statement that holds no CONVERT: the
// statement as protected is the text read less the control characters but
// tabs (tabs read as blanks), with the blanks in brackets as middle dots and
// one dot of each run of them, and a blank of it lies outside brackets.
// Without protect the text is protected already and holds no control
// characters. Returns whether a blank was masked.
bool RemoveBlanks(std::string& text, bool protect, bool angleDelimits) {
  // The bytes that end a run kept as it stands, outside and inside brackets.
  static constexpr ByteSet kOutsideStops = MakeByteSet({' ', '\'', '[', kMiddleDot}, true);
  static constexpr ByteSet kInsideStops = MakeByteSet({' ', '\'', ']', kMiddleDot}, true);
  static constexpr ByteSet kProtectedStops = MakeByteSet({' ', '\'', '\0'}, false);
  char* d = text.data();
  const size_t n = text.size();
  size_t k = 0;  // the next byte to read
  size_t o = 0;  // the bytes kept, d[0, o)
  bool inside = false;
  bool masked = false;
  int quotes = 0;
  for (;;) {
    const ByteSet& stops = !protect ? kProtectedStops : inside ? kInsideStops : kOutsideStops;
    char c;
    while (!stops[static_cast<unsigned char>(c = d[k])]) {  // d[n] is a stop
      d[o++] = c;
      ++k;
    }
    if (k == n) break;
    ++k;
    if (c == '\t') c = ' ';
    else if (static_cast<unsigned char>(c) < 32) continue;
    // A bracket inside a quoted string is text: it opens no subscript.
    const bool quoted = (quotes & 1) != 0;
    if (c == '[' && !quoted) inside = true;
    else if (c == ']' && !quoted) inside = false;
    else if (inside && c == ' ') c = kMiddleDot;
    // d[o - 1] stands for the character of the statement before c: a blank
    // dropped just before a middle dot followed a delimiter, no middle dot.
    if (c == kMiddleDot && o > 0 && d[o - 1] == kMiddleDot) continue;
    if (c != ' ') {
      if (c == '\'') ++quotes;
      d[o++] = c;
      continue;
    }
    // The character of the statement after the blank: the next byte but
    // control characters, a tab read as a blank (outside brackets none changes).
    size_t j = k;
    while (j < n && d[j] != '\t' && static_cast<unsigned char>(d[j]) < 32) ++j;
    const char after = j < n && d[j] == '\t' ? ' ' : d[j];
    const BlankFate fate =
        JudgeBlank(std::string_view(d, o), quotes, j < n ? &after : nullptr, angleDelimits);
    if (fate == BlankFate::Masked) {
      d[o++] = kMaskedBlank;
      masked = true;
    } else if (fate == BlankFate::Dropped) {
      if (o == 0) ++StatementStart;
    } else {
      // The rest of the statement is kept from the blank on.
      text.erase(o, k - 1 - o);
      if (protect) ProtectBlanks(text, true, o);
      if (fate == BlankFate::JoinsName) RefuseBlankInName(text);
      return masked;
    }
  }
  text.resize(o);
  return masked;
}

}  // namespace

void ProtectSubscriptBlanks(std::string& text) { ProtectBlanks(text, false); }

void ProtectConvertBlanks(std::string& text) {
  // The first CONVERT in any case; the delimiters around it are no letters,
  // so the text itself answers for them.
  constexpr std::string_view kWord = "CONVERT";
  const size_t p = FindConvertWord(text, false);
  if (p == std::string::npos) return;
  if (!IsDelimitedNameAt(kWord, text, static_cast<int>(p), NameDelimiters)) return;
  size_t open = text.find('(', p + 7);
  if (open == std::string::npos) return;
  int depth = 0;
  for (size_t i = open; i < text.size(); ++i) {
    char c = text[i];
    if (c == '(') ++depth;
    else if (c == ')') {
      if (--depth == 0) break;
    } else if (c == ' ' && i > 0 && i + 1 < text.size() && !IsNameDelimiter(text[i - 1]) &&
               !IsNameDelimiter(text[i + 1])) {
      text[i] = kMiddleDot;
    }
  }
}

void RemoveStatementBlanks(std::string& text) {
  // Tabs count as blanks; other control characters go (a masked-blank byte
  // cannot come from the text: it is a control character).
  const bool convert = FindConvertWord(text, true) != std::string_view::npos;
  if (convert) {
    ProtectBlanks(text, true);
    ProtectConvertBlanks(text);
  }
  if (RemoveBlanks(text, !convert, CurrentBlock().doComplex))
    for (char& c : text)
      if (c == kMaskedBlank) c = ' ';
}

bool IsDelimitedNameAt(std::string_view name, std::string_view text, int p,
                       std::string_view delimiters) {
  const int n = static_cast<int>(text.size());
  const int len = static_cast<int>(name.size());
  if (p < 0 || p + len > n) return false;
  const bool before = p == 0 || delimiters.find(text[p - 1]) != std::string_view::npos ||
                      (p >= 2 && text[p - 1] == '.' && text[p - 2] == '.');
  if (!before) return false;
  if (p + len == n) return true;
  const char after = text[p + len];
  return after != '[' && delimiters.find(after) != std::string_view::npos;
}

namespace {

bool IsSpellingChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '$';
}

}  // namespace

std::string LetterCaseNote(std::string_view equationText, std::string_view name) {
  const std::string uc = UpperCase(name), ucText = UpperCase(equationText);
  if (uc.empty()) return {};
  const bool element = uc.back() == ']';
  for (size_t p = ucText.find(uc); p != std::string::npos; p = ucText.find(uc, p + 1)) {
    if (p > 0 && IsSpellingChar(ucText[p - 1])) continue;
    const size_t end = p + uc.size();
    if (!element && end < ucText.size() && (IsSpellingChar(ucText[end]) || ucText[end] == '['))
      continue;
    const std::string_view typed = equationText.substr(p, uc.size());
    if (typed == name) continue;
    const SavedErrorState callers;  // their placeholders stay as they were
    SetPlaceholder(1, typed);
    SetPlaceholder(2, name);
    std::string note = "  " + LoadMessage(kMsgNamesIgnoreCase);
    callers.Restore();
    return note;
  }
  return {};
}

void FixVariableCase(std::string_view typed, std::string_view canonical, int textPos,
                     NameKind kind) {
  if (ActiveRun().LoadingLibrary || textPos < 0) return;
  std::string spelling;
  auto byCase = [&](int option) {
    if (option == 1) {
      spelling = std::string(canonical);
      for (char& c : spelling)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      return true;
    }
    if (option == 2) {
      spelling = UpperCase(canonical);
      return true;
    }
    return false;
  };
  switch (kind) {
    case NameKind::Function:
      if (!byCase(FormatInfo().BoldFunctions)) return;
      break;
    case NameKind::Keyword:
      if (!byCase(FormatInfo().BoldKeywords)) return;
      break;
    case NameKind::Variable:
      if (!FormatInfo().SameCase) return;
      spelling = std::string(canonical);
      break;
    default:
      spelling = std::string(canonical);
      break;
  }
  if (spelling == typed || spelling.size() != typed.size() || typed.empty()) return;
  EditorHost& ed = Editor();
  if (ed.ReadOnly()) return;
  std::string all = ed.Text();
  const int a = std::max(0, textPos - 4);
  const int probe = std::min<int>(a + 2, static_cast<int>(all.size()));
  int lineStart = probe;
  while (lineStart > 0 && all[lineStart - 1] != '\r' && all[lineStart - 1] != '\n') --lineStart;
  size_t lineEnd = all.find_first_of("\r\n", static_cast<size_t>(probe));
  if (lineEnd == std::string::npos) lineEnd = all.size();
  // The first occurrence from there that stands alone as a name.
  auto delim = [](char c) { return c == '\n' || IsNameDelimiter(c); };
  size_t hit = static_cast<size_t>(std::max(lineStart, a - 1));
  for (;; ++hit) {
    hit = all.find(typed, hit);
    if (hit == std::string::npos || hit + typed.size() > lineEnd) return;
    const size_t after = hit + typed.size();
    const bool before = hit == 0 || delim(all[hit - 1]);
    const bool behind = after >= all.size() || (all[after] != '[' && delim(all[after]));
    if (before && behind) break;
  }
  all.replace(hit, typed.size(), spelling);
  ed.SetText(all);
}

}  // namespace zor
