/*
 * Supplies the words and data that the progress windows display, without touching a window.
 * Registered sources form one program-wide stack, and each report is built afresh by running them
 * in order, so nothing carries over between draws. The caption is then worked out from the
 * finished report alone. The callback for the table view is a second shared slot, which a new
 * installation overwrites.
 */
#include "core/progress_model.h"

#include <algorithm>
#include <utility>

#include "core/charsets.h"
#include "core/model.h"
#include "core/numformat.h"
#include "core/run_context.h"

namespace zor {

std::string EquationsSummaryText(const BlockRec& b) {
  int n = 0;
  bool unblocked = false;
  for (const auto& e : b.Equations) {
    // Empty slots are left out of the count.
    if (!e) continue;
    ++n;
    if (e->Block <= 0) unblocked = true;
  }
  // All unnumbered equations together add a single block: Blocks = 2 with three of them gives 3.
  const int m = b.Blocks + (unblocked ? 1 : 0);
  std::string t = std::to_string(n) + (n == 1 ? " equation in " : " equations in ") +
                  std::to_string(m) + " block" + (m >= 2 ? "s" : " ");
  return t;
}

std::string ElapsedSecondsText(int64_t ms) {
  if (ms < 0) ms = -ms;
  const int64_t tenths = ms / 100;
  // The division cuts off rather than rounds, so 12399 ms gives the digits "123" and "12.3 sec".
  // Below one second only one digit is left and the whole part stays empty: 50 ms gives ".0 sec".
  std::string digits = std::to_string(tenths);
  std::string whole = digits.size() > 1 ? digits.substr(0, digits.size() - 1) : "";
  const char sep = DecimalSeparator;
  return whole + sep + digits.back() + " sec";
}

namespace {
std::vector<const ProgressSource*>& Sources() {
  static std::vector<const ProgressSource*> s;
  return s;
}
}  // namespace

ProgressSourceScope::ProgressSourceScope(ProgressSource source) {
  Sources().push_back(new ProgressSource(std::move(source)));
}

// Removes the newest source, not one it looks up, so scopes must end in the reverse order of their
// creation.
ProgressSourceScope::~ProgressSourceScope() {
  delete Sources().back();
  Sources().pop_back();
}

ProgressReport CurrentProgressReport() {
  ProgressReport r;
  r.tableRun = ActiveRun().TableRunNumber;
  // The run number is set beforehand, so a source can read or replace it.
  for (const ProgressSource* s : Sources()) (*s)(r);
  if (!r.minMax && r.rows.empty()) {
    const BlockRec& main = MainBlock();
    const int n = std::min<int>(main.NEqnIntegralVars, static_cast<int>(main.IntegralInfo.size()));
    for (int i = 0; i < n; ++i) {
      const int k = main.IntegralInfo[static_cast<size_t>(i)].VarNo;
      // VarNo counts from 1; a number outside the block's variables gets no row.
      if (k < 1 || k > static_cast<int>(main.NVars())) continue;
      const VariableRec& v = main.Var(k);
      r.rows.push_back({v.Name, FormatNumber(v.Value, DecForm{DecStyle::Auto, 4}), ""});
    }
  }
  return r;
}

namespace {
RunningTableView& RunView() {
  static RunningTableView view;
  return view;
}
}  // namespace

void InstallRunningTableView(RunningTableView view) { RunView() = std::move(view); }

void ShowTableRunInView(const std::string& tableName, int run) {
  if (run > 0 && RunView()) RunView()(tableName, run);
}

std::string MinMaxCaptionText(bool maximize, const std::string& objective) {
  return std::string(maximize ? "Maximization of " : "Minimization of ") + objective.substr(0, 46);
}

// A search's caption takes precedence over the table name: run 3 of a table gives "Minimization of
// f in Run 3".
std::string ProgressCaption(const ProgressReport& r) {
  if (r.tableRun > 0) {
    const std::string n = std::to_string(r.tableRun);
    if (r.minMax) return r.minMaxCaption + " in Run " + n;
    if (!r.tableName.empty()) return r.tableName + ": Run " + n;
    return "Run " + n;
  }
  if (r.minMax) return r.minMaxCaption;
  return "Calculation Progress";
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
