#include "core/warning_list.h"

#include <algorithm>

#include "core/errors.h"
#include "core/fp_status.h"
#include "core/model.h"

namespace zor {

WarningList& WarningsModel() {
  static WarningList w;
  return w;
}

ModelEvents& WarningEvents() { return WarningsModel().Events(); }

void WarningList::SetupForWarnings() {
  lines_.clear();
  events_.Changed();
}

namespace {
// The equation a warning belongs to: a warning from inside a library routine
// (or a library block) belongs to the equation that called it.
EquationRec* OwningEquation(const WarningSource& src) {
  if (((src.RoutineNo > 0 && src.RoutineFromLibrary) || (src.RoutineNo == 0 && src.ExternalBlock)) &&
      src.CallingEquation != nullptr)
    return src.CallingEquation;
  return src.Eqn;
}
}  // namespace

void WarningList::Add(const std::string& text) {
  if (Suppressed) return;
  const AlertRoutes& routes = Routes();
  if (routes.MacroRunning || routes.DiagramMacroRunning) {
    MacroLogLine(text);
    return;
  }
  WarningSource src = Source ? Source() : WarningSource{};
  EquationRec* e = OwningEquation(src);
  if (e != nullptr && !e->DoWarning) return;
  std::string line = text;
  if (src.TableRun > 0) {
    const std::string run = std::to_string(src.TableRun);
    const std::string prefix = (src.RunTableName.empty() ? "Run " + run : src.RunTableName + ", Run " + run) + ": ";
    // (A warning its caller named the run of already keeps the one prefix.)
    if (line.rfind(prefix, 0) != 0 && line.rfind("Run " + run + ": ", 0) != 0) line = prefix + line;
  }
  const int n = Count();
  if (n < kMaxLines) {
    AddLine(e, src, line);
  } else if (n == kMaxLines) {
    lines_.push_back(WarningLine{kCapLine, nullptr, std::nullopt});
    events_.Changed();
  }
}

namespace {
// The run number of a line written "Run n: ..." (0 when the line has no such prefix).
int RunOfLine(const std::string& s) {
  if (s.rfind("Run ", 0) != 0) return 0;
  const size_t colon = s.find(':');
  if (colon == std::string::npos) return 0;
  try {
    return std::stoi(s.substr(4, colon - 4));
  } catch (...) {
    return 0;
  }
}
}  // namespace

namespace {
// The iteration a line counts in: the solver's equation under way when the
// source names one; otherwise the line's own equation, kept (for the rule
// only) when its text is marked "~" and the line links nowhere.
void SetIteration(WarningInfo& w, const WarningSource& src, const EquationRec* e) {
  if (src.Iterated != nullptr) {
    w.Iterated = src.Iterated;
    w.IterationNo = src.Iterated->IterationNo;
    w.RoutineCall = src.RoutineIterations;
  } else if (w.Eqn == nullptr) {
    w.Iterated = e;
  }
}

// The equation remembers that it raised a warning, so that a property's
// cache of its last state is not used at its next evaluation, which raises
// the warning again if it still holds (the final iteration must raise what
// holds at the solution). Answers where the warning's line links to.
std::optional<WarningInfo> MarkRaisedIn(const std::string& text, EquationRec& e, const WarningSource& src) {
  e.CountUseWarning = e.CountUse;
  if (text.empty() || (text.size() > 1 && text[1] == '~')) return std::nullopt;
  const bool tilde = !e.PEqn.empty() && e.PEqn[0] == '~';
  WarningInfo w;
  w.Eqn = tilde ? nullptr : &e;
  w.SelBeg = e.SelBeg;
  w.SelEnd = e.SelEnd;
  w.IterationNo = e.IterationNo;
  w.FuncOpen = src.RoutineNo;
  SetIteration(w, src, &e);
  return w;
}
}  // namespace

void WarningList::AddLine(EquationRec* e, const WarningSource& src, const std::string& text) {
  auto identical = [&] {
    return std::any_of(lines_.begin(), lines_.end(), [&](const WarningLine& l) { return l.Text == text; });
  };
  if (e == nullptr && identical()) return;
  const size_t before = lines_.size();
  // An older line of the same equation gives way to the new one, except inside
  // a routine (different texts stay) and for other runs of a table.
  for (size_t i = 0; i < lines_.size();) {
    const WarningLine& l = lines_[i];
    bool same = e != nullptr ? l.Source == e : (l.Source == nullptr && l.Info.has_value() == false);
    if (e == nullptr) same = false;  // lines without an equation are never replaced
    if (same && src.RoutineNo > 0 && l.Text != text) same = false;
    if (same && src.TableRun > 0 && RunOfLine(l.Text) != 0 && RunOfLine(l.Text) != src.TableRun)
      same = false;
    if (same) {
      lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
  if (identical()) {
    if (lines_.size() != before) events_.Changed();  // older lines gave way
    return;
  }
  WarningLine l;
  l.Text = text;
  l.Source = e;
  if (e != nullptr) l.Info = MarkRaisedIn(text, *e, src);
  lines_.push_back(std::move(l));
  events_.Changed();
}

bool WarningList::RaisedBeforeFinalIteration(const WarningInfo& info,
                                             const std::function<int(int)>& routineIterations) {
  if (info.Iterated != nullptr) {
    if (info.IterationNo >= info.Iterated->CountUse) return false;
    return !(info.FuncOpen > 0 && routineIterations && info.RoutineCall >= routineIterations(info.FuncOpen));
  }
  if (info.Eqn == nullptr) return false;
  const int ref = info.FuncOpen > 0 && routineIterations ? routineIterations(info.FuncOpen) : info.Eqn->CountUse;
  return info.IterationNo < ref;
}

std::vector<bool> WarningList::GrayLines(const std::function<int(int)>& routineIterations) const {
  std::vector<bool> gray(lines_.size(), false);
  const size_t n = std::min<size_t>(lines_.size(), kMaxLines);
  for (size_t i = 0; i < n; ++i) {
    const WarningLine& l = lines_[i];
    if (l.Settled) {
      gray[i] = l.Earlier;
    } else if (l.Info && RaisedBeforeFinalIteration(*l.Info, routineIterations ? routineIterations : RoutineIterations)) {
      gray[i] = true;
    }
  }
  return gray;
}

void WarningList::Settle() {
  bool changed = false;
  for (WarningLine& l : lines_) {
    if (l.Settled) continue;
    l.Settled = true;
    l.Earlier = l.Info && RaisedBeforeFinalIteration(*l.Info, RoutineIterations);
    changed = changed || l.Earlier;
  }
  settled_.Changed();
  if (changed) events_.Changed();
}

std::optional<WarningInfo> WarningList::PlaceOfNewWarning(const std::string& text, bool& skipped) const {
  skipped = false;
  const WarningSource src = Source ? Source() : WarningSource{};
  EquationRec* e = OwningEquation(src);
  if (e == nullptr) return std::nullopt;
  if (!e->DoWarning) {
    skipped = true;
    return std::nullopt;
  }
  return MarkRaisedIn(text, *e, src);
}

SettledWarnings::SettledWarnings() : settled_(WarningsModel().SettleEvents(), [this](uint64_t) { Settle(); }) {}

void SettledWarnings::Add(const std::string& text) {
  bool skipped = false;
  std::optional<WarningInfo> place = WarningsModel().PlaceOfNewWarning(text, skipped);
  if (skipped) return;
  const auto [at, fresh] = seen_.emplace(text, items_.size());
  if (fresh) items_.push_back(Item{text, std::nullopt, false});
  // Raised again: the latest iteration counts (a text that some solve's
  // final iteration raised stays kept: a table's earlier run, say).
  Item& item = items_[at->second];
  item.place = place;
  if (!place) item.kept = true;
}

void SettledWarnings::Settle() {
  for (Item& item : items_) {
    if (!item.place) continue;
    if (!WarningList::RaisedBeforeFinalIteration(*item.place, WarningsModel().RoutineIterations)) item.kept = true;
    item.place.reset();
  }
}

std::vector<std::string> SettledWarnings::Take() {
  Settle();
  std::vector<std::string> out;
  for (Item& item : items_)
    if (item.kept) out.push_back(std::move(item.text));
  items_.clear();
  seen_.clear();
  return out;
}

void ModelWarningHost::AddWarning(const std::string& text) {
  // The Warnings window redraws as the list changes.
  FloatingPointStatusScope screen;
  WarningsModel().Add(text);
}

}  // namespace zor
