/*
 * Builds and reads the call records of the equation being compiled. A record is filled one value
 * at a time: AddCallArgument must open an argument before its array name or its note as written
 * can be attached. Array names and notes share the list ArgName and are told apart by their first
 * character. Records of user functions wait on a stack until their call code is reached and then
 * move to the equation together with the token.
 */
#include "equations/tokencode.h"

#include <algorithm>
#include <cstdlib>

#include "core/charsets.h"
#include "core/errors.h"
#include "core/working_marks.h"
#include "equations/compile_state.h"

namespace zor {

namespace {
inline constexpr int16_t kArgCountEnd = 9999;
}  // namespace

// Last in, first out, so for nested calls the record added last is taken first.
std::vector<FunctionRefRec> PendingFunctionRefs;

FunctionRefRec NewFunctionRef(int32_t routineNo, std::string_view name) {
  FunctionRefRec r;
  r.FuncName = std::string(name.substr(0, kMaxNameLength));
  r.theFuncNo = routineNo;
  return r;
}

// The values 5, -1, -1, 7 make two arguments and leave ArgCount as 3, 1, 9999: the first holds
// three entries, the second one.
void AddCallArgument(FunctionRefRec& rec, int32_t value) {
  rec.ArgArray.push_back(value);
  // On the first entry the counts are started afresh, whatever the record held before.
  if (rec.ArgArray.size() == 1) {
    rec.NActualArgs = 0;
    rec.ArgCount.clear();
  }
  if (value >= 0) {
    ++rec.NActualArgs;
    rec.ArgCount.resize(static_cast<size_t>(rec.NActualArgs) + 1);
    rec.ArgCount[rec.NActualArgs - 1] = 1;
    rec.ArgCount[rec.NActualArgs] = kArgCountEnd;
  } else if (rec.NActualArgs > 0) {
    // A further element of the current actual argument (an expanded range).
    int16_t& n = rec.ArgCount[rec.NActualArgs - 1];
    if (n < INT16_MAX) ++n;
  }
}

void NameCallArgument(FunctionRefRec& rec, const std::string& arrayName) {
  if (rec.NActualArgs < 1) return;
  // Growing the list to the current argument leaves empty names for earlier arguments that
  // received none.
  rec.ArgName.resize(static_cast<size_t>(rec.NActualArgs));
  rec.ArgName[static_cast<size_t>(rec.NActualArgs - 1)] = arrayName;
}

namespace {
// Marks of a plain argument's note in ArgName: a variable ("=" and its
// upper-case name) or a number.
inline constexpr char kVariableArgument = '=';
inline constexpr const char* kNumberArgument = "#";

bool NameCharacter(char c) {
  // Bytes from 0x80 up count as name characters, so that accented letters in UTF-8 do not end a
  // name.
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         static_cast<unsigned char>(c) >= 0x80;
}

// A variable's name as written alone: a name, optionally with subscripts
// that are whole numbers.
bool PlainVariableName(std::string_view t) {
  if (t.empty() || (t[0] >= '0' && t[0] <= '9') || !NameCharacter(t[0])) return false;
  size_t i = 1;
  while (i < t.size() && NameCharacter(t[i])) ++i;
  if (i == t.size()) return true;
  if (t[i] != '[' || t.back() != ']') return false;
  // Only digits and the list separator may stand between the brackets: x[12] passes, x[i] does
  // not, as its element depends on i.
  for (size_t k = i + 1; k + 1 < t.size(); ++k) {
    const char c = t[k];
    if (!((c >= '0' && c <= '9') || c == ListSeparator)) return false;
  }
  // Refuses empty brackets: "x[]" has length 3 and i is 1, so 3 > 3 fails, while "x[1]" gives 4 >
  // 3.
  return t.size() > i + 2;
}

// A number as written: digits with one decimal separator and an exponent,
// after any signs, and optionally its units in brackets.
bool WrittenNumber(std::string_view t) {
  size_t i = 0;
  while (i < t.size() && (t[i] == '-' || t[i] == '+' || t[i] == ' ')) ++i;
  size_t digits = 0;
  bool point = false;
  for (; i < t.size(); ++i) {
    const char c = t[i];
    // The list separator never counts as a decimal point, and a second point ends the digits,
    // which makes the text no number.
    if (c >= '0' && c <= '9') ++digits;
    else if ((c == '.' || c == DecimalSeparator) && c != ListSeparator && !point) point = true;
    else break;
  }
  // A sign or a point alone is not a number.
  if (digits == 0) return false;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    size_t k = i + 1;
    if (k < t.size() && (t[k] == '-' || t[k] == '+')) ++k;
    const size_t first = k;
    while (k < t.size() && t[k] >= '0' && t[k] <= '9') ++k;
    // An exponent letter needs at least one digit after it, so "1e" and "1e+" are refused.
    if (k == first) return false;
    i = k;
  }
  while (i < t.size() && t[i] == ' ') ++i;
  // For "2 [m]" the scan has passed the digit and the blank and now stands at the bracket, which
  // the last test accepts as units.
  if (i == t.size()) return true;
  // Its units: one bracketed group that ends the argument.
  return t[i] == '[' && t.back() == ']' && t.find(']', i) == t.size() - 1;
}

// A named constant (sigma#, g#): a number.
bool ConstantName(std::string_view t) {
  if (t.size() < 2 || t.back() != '#' || (t[0] >= '0' && t[0] <= '9')) return false;
  return std::all_of(t.begin(), t.end() - 1, NameCharacter);
}

// Whether the parenthesis at t[0] is closed by the last character.
bool EnclosedInParentheses(std::string_view t) {
  // Checking both ends is not enough: in "(a)*(b)" the first parenthesis closes at the third
  // character, so the loop answers false.
  if (t.size() < 2 || t.front() != '(' || t.back() != ')') return false;
  int depth = 0;
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i] == '(') ++depth;
    else if (t[i] == ')' && --depth == 0) return i + 1 == t.size();
  }
  return false;
}
}  // namespace

// A leading minus is not stripped, so -x1 is an expression, whereas -2 is still a number because
// WrittenNumber accepts signs.
WrittenArgument ClassifyWrittenArgument(std::string_view argText, std::string* ucName) {
  // A copy is needed because the marks are restored in place; t only views this copy, and the name
  // is copied out before returning.
  std::string text(argText);
  RestoreWorkingMarks(text);
  std::string_view t = text;
  // Blanks around it, a unary plus and parentheses that enclose all of it
  // leave it what it is: (x1) and +x1 pass x1, (2 [m]) a number.
  for (;;) {
    while (!t.empty() && (t.front() == ' ' || t.front() == '+')) t.remove_prefix(1);
    while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
    // Removing one pair can expose more blanks or signs, hence the loop: "( +x1)" becomes " +x1"
    // and then "x1".
    if (!EnclosedInParentheses(t)) break;
    t = t.substr(1, t.size() - 2);
  }
  if (PlainVariableName(t)) {
    if (ucName != nullptr) {
      ucName->clear();
      // Only a to z are changed; other bytes, such as those of accented letters, stay as they are.
      for (char c : t) *ucName += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    return WrittenArgument::kVariable;
  }
  if (WrittenNumber(t) || ConstantName(t)) return WrittenArgument::kNumber;
  return WrittenArgument::kExpression;
}

void NoteArgumentAsWritten(FunctionRefRec& rec, std::string_view argText) {
  if (rec.NActualArgs < 1) return;
  std::string name;
  std::string note;
  switch (ClassifyWrittenArgument(argText, &name)) {
    case WrittenArgument::kVariable: note = std::string(1, kVariableArgument) + name; break;
    case WrittenArgument::kNumber: note = kNumberArgument; break;
    // An expression leaves no note, so its place in ArgName is empty or lies beyond the end of the
    // list.
    case WrittenArgument::kExpression: return;
  }
  rec.ArgName.resize(static_cast<size_t>(rec.NActualArgs));
  rec.ArgName[static_cast<size_t>(rec.NActualArgs - 1)] = note;
}

// Walks the counts to find the argument that holds value k. With counts 3, 1, 9999, k = 3 falls in
// the second argument, while k = 0 to 2 fall in a range and give an empty text.
std::string ArgumentAsWritten(const FunctionRefRec& rec, int k) {
  int first = 0;
  for (int g = 0; g < rec.NActualArgs && g < static_cast<int>(rec.ArgCount.size()); ++g) {
    const int n = rec.ArgCount[static_cast<size_t>(g)];
    if (n == kArgCountEnd) break;
    if (k < first + n) {
      // Several values mean a range, whose entry is an array name and not a note; a short list
      // means nothing was noted.
      if (n != 1 || g >= static_cast<int>(rec.ArgName.size())) return {};
      const std::string& note = rec.ArgName[static_cast<size_t>(g)];
      if (note == kNumberArgument) return note;
      if (!note.empty() && note[0] == kVariableArgument) return note.substr(1);
      return {};
    }
    first += n;
  }
  return {};
}

// Empty entries, "=" notes and the lone "#" are ruled out; what remains is an array name.
bool NamesArrayRange(const std::string& argName) {
  return !argName.empty() && argName[0] != kVariableArgument && argName != kNumberArgument;
}

void RenameArgumentsAsWritten(FunctionRefRec& rec, std::string (*rename)(const std::string& ucName, const void* data),
                              const void* data) {
  for (std::string& note : rec.ArgName) {
    if (note.empty() || note[0] != kVariableArgument) continue;
    const std::string to = rename(note.substr(1), data);
    // These two answers are stored without the "=" mark, so the argument no longer counts as a
    // variable and later renames pass it by.
    if (to.empty() || to == kNumberArgument) {
      note = to;
      continue;
    }
    note = std::string(1, kVariableArgument);
    for (char c : to) note += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  }
}

// The prefix goes between the mark and the name: "=X1" with prefix "p." becomes "=P.X1". Numbers
// and array names are left alone.
void PrefixArgumentsAsWritten(FunctionRefRec& rec, const std::string& prefix) {
  std::string up;
  for (char c : prefix) up += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  for (std::string& note : rec.ArgName)
    if (!note.empty() && note[0] == kVariableArgument) note = std::string(1, kVariableArgument) + up + note.substr(1);
}

namespace {
// The member pointer selects which of the equation's two lists grows. The pointer returned holds
// only until that list grows again.
FunctionRefRec* AppendTo(std::vector<FunctionRefRec> EquationRec::*list, FunctionRefRec&& rec) {
  if (CurrentEquation == nullptr) {
    SetError(kMsgStackError);
    return nullptr;
  }
  auto& v = CurrentEquation->*list;
  v.push_back(std::move(rec));
  return &v.back();
}
}  // namespace

FunctionRefRec* AppendFunctionRef(FunctionRefRec&& rec) {
  return AppendTo(&EquationRec::FuncRefs, std::move(rec));
}

FunctionRefRec* AppendNArgFunctionRef(FunctionRefRec&& rec) {
  return AppendTo(&EquationRec::NArgFuncRefs, std::move(rec));
}

void TakePendingFunctionRef() {
  // Both conditions are tested before anything is popped, so a failed call leaves the stack as it
  // was.
  if (PendingFunctionRefs.empty() || CurrentEquation == nullptr) {
    SetError(kMsgStackError);
    return;
  }
  FunctionRefRec r = std::move(PendingFunctionRefs.back());
  PendingFunctionRefs.pop_back();
  // Record and token are added in the same call, so the equation gains one record for each 208
  // emitted here.
  AppendFunctionRef(std::move(r));
  EmitToken(208);
  CurrentEquation->CallsFunction = true;
}

int FindNameStart(std::string_view text, int pos) {
  if (pos <= 1) {
    SetError(kMsgSyntax);
    return pos;
  }
  // The search starts at pos itself, clamped to the text length. For "a+SUM" and pos 5 it stops at
  // 2, the plus sign, which as a 0-based index is the first character of the name.
  for (int p = std::min<int>(pos, static_cast<int>(text.size())); p >= 1; --p) {
    if (IsNameDelimiter(text[p - 1])) return p;
  }
  return 0;
}

void PrefixTildeToEquation(EquationRec* e) {
  if (e == nullptr) e = CurrentEquation;
  // With neither an argument nor a current equation there is nothing to mark, and the call does
  // nothing.
  if (e != nullptr) PrefixTildeToEquation(*e);
}

}  // namespace zor
