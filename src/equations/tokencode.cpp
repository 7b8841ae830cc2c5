#include "equations/tokencode.h"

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
