#include "equations/tokencode.h"

#include <cstdlib>

#include "core/charsets.h"
#include "core/errors.h"
#include "equations/compile_state.h"

namespace zor {

namespace {
inline constexpr int16_t kArgCountEnd = 9999;
}  // namespace

std::vector<FunctionRefRec> PendingFunctionRefs;

FunctionRefRec NewFunctionRef(int32_t routineNo, std::string_view name) {
  FunctionRefRec r;
  r.FuncName = std::string(name.substr(0, kMaxNameLength));
  r.theFuncNo = routineNo;
  return r;
}

void AddCallArgument(FunctionRefRec& rec, int32_t value) {
  rec.ArgArray.push_back(value);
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
  rec.ArgName.resize(static_cast<size_t>(rec.NActualArgs));
  rec.ArgName[static_cast<size_t>(rec.NActualArgs - 1)] = arrayName;
}

namespace {
// Marks of a plain argument's note in ArgName: a variable ("=" and its
// upper-case name) or a number.
inline constexpr char kVariableArgument = '=';
inline constexpr const char* kNumberArgument = "#";

bool NameCharacter(char c) {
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
  for (size_t k = i + 1; k + 1 < t.size(); ++k) {
    const char c = t[k];
    if (!((c >= '0' && c <= '9') || c == ListSeparator)) return false;
  }
  return t.size() > i + 2;
}

bool PlainNumber(std::string_view t) {
  if (t.empty()) return false;
  const std::string s(t);
  char* end = nullptr;
  std::strtod(s.c_str(), &end);
  return end != nullptr && *end == '\0' && end != s.c_str();
}
}  // namespace

void NoteArgumentAsWritten(FunctionRefRec& rec, std::string_view argText) {
  if (rec.NActualArgs < 1) return;
  size_t a = 0, b = argText.size();
  while (a < b && argText[a] == ' ') ++a;
  while (b > a && argText[b - 1] == ' ') --b;
  const std::string_view t = argText.substr(a, b - a);
  std::string note;
  if (PlainVariableName(t)) {
    note = std::string(1, kVariableArgument);
    for (char c : t) note += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  } else if (PlainNumber(t)) {
    note = kNumberArgument;
  } else {
    return;
  }
  rec.ArgName.resize(static_cast<size_t>(rec.NActualArgs));
  rec.ArgName[static_cast<size_t>(rec.NActualArgs - 1)] = note;
}

std::string ArgumentAsWritten(const FunctionRefRec& rec, int k) {
  int first = 0;
  for (int g = 0; g < rec.NActualArgs && g < static_cast<int>(rec.ArgCount.size()); ++g) {
    const int n = rec.ArgCount[static_cast<size_t>(g)];
    if (n == kArgCountEnd) break;
    if (k < first + n) {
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

bool NamesArrayRange(const std::string& argName) {
  return !argName.empty() && argName[0] != kVariableArgument && argName != kNumberArgument;
}

void RenameArgumentsAsWritten(FunctionRefRec& rec, std::string (*rename)(const std::string& ucName, const void* data),
                              const void* data) {
  for (std::string& note : rec.ArgName) {
    if (note.empty() || note[0] != kVariableArgument) continue;
    const std::string to = rename(note.substr(1), data);
    if (to.empty() || to == kNumberArgument) {
      note = to;
      continue;
    }
    note = std::string(1, kVariableArgument);
    for (char c : to) note += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  }
}

void PrefixArgumentsAsWritten(FunctionRefRec& rec, const std::string& prefix) {
  std::string up;
  for (char c : prefix) up += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  for (std::string& note : rec.ArgName)
    if (!note.empty() && note[0] == kVariableArgument) note = std::string(1, kVariableArgument) + up + note.substr(1);
}

namespace {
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
  if (PendingFunctionRefs.empty() || CurrentEquation == nullptr) {
    SetError(kMsgStackError);
    return;
  }
  FunctionRefRec r = std::move(PendingFunctionRefs.back());
  PendingFunctionRefs.pop_back();
  AppendFunctionRef(std::move(r));
  EmitToken(208);
  CurrentEquation->CallsFunction = true;
}

int FindNameStart(std::string_view text, int pos) {
  if (pos <= 1) {
    SetError(kMsgSyntax);
    return pos;
  }
  for (int p = std::min<int>(pos, static_cast<int>(text.size())); p >= 1; --p) {
    if (IsNameDelimiter(text[p - 1])) return p;
  }
  return 0;
}

void PrefixTildeToEquation(EquationRec* e) {
  if (e == nullptr) e = CurrentEquation;
  if (e != nullptr) PrefixTildeToEquation(*e);
}

}  // namespace zor
