#include "core/progress_model.h"

#include "core/charsets.h"
#include "core/model.h"

namespace zor {

std::string EquationsSummaryText(const BlockRec& b) {
  int n = 0;
  bool unblocked = false;
  for (const auto& e : b.Equations) {
    if (!e) continue;
    ++n;
    if (e->Block <= 0) unblocked = true;
  }
  const int m = b.Blocks + (unblocked ? 1 : 0);
  std::string t = std::to_string(n) + (n == 1 ? " equation in " : " equations in ") +
                  std::to_string(m) + " block" + (m >= 2 ? "s" : " ");
  return t;
}

std::string ElapsedSecondsText(int64_t ms) {
  if (ms < 0) ms = -ms;
  const int64_t tenths = ms / 100;
  std::string digits = std::to_string(tenths);
  std::string whole = digits.size() > 1 ? digits.substr(0, digits.size() - 1) : "";
  const char sep = DecimalSeparator;
  return whole + sep + digits.back() + " sec";
}

bool CompilingInputRequestsAbort(const PolledInput& e) {
  switch (e.kind) {
    case PolledInputKind::KeyDown:
      return e.key != PolledKey::Shift && e.key != PolledKey::Control && e.key != PolledKey::Alt &&
             e.key != PolledKey::Meta;
    case PolledInputKind::MouseDown: return e.onAbortButton;
    default: return false;
  }
}

}  // namespace zor
