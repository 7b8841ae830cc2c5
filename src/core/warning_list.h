// The Warnings window's model: the warnings that did not stop a solution, one
// line each, linked to the equation that raised them so that the window can
// select it in the Equations text. A warning raised again for the same
// equation replaces its older line; the list stops at 750 lines. The window
// (ui/) only displays this list.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/host.h"
#include "core/model_events.h"

namespace zor {

struct EquationRec;

// Where a warning line leads: the equation, its place in the Equations text
// and the iteration in which the warning was raised.
struct WarningInfo {
  const EquationRec* Eqn = nullptr;  // none for a line of an equation written with "~"
  int32_t SelBeg = 0, SelEnd = 0;
  int32_t IterationNo = 0;
  int32_t FuncOpen = 0;  // routine open when raised (0 none)
  // When set, the equation whose iterations tell whether the line is grey
  // (IterationNo is then its iteration): the equation the solver was
  // evaluating, around the routine or the equation that raised the warning.
  const EquationRec* Iterated = nullptr;
  int32_t RoutineCall = 0;  // with Iterated: the open routine's call count when raised
};

struct WarningLine {
  std::string Text;
  const EquationRec* Source = nullptr;  // the equation the line belongs to (none: none)
  std::optional<WarningInfo> Info;       // empty: the line links nowhere
  // Set once the solve that raised the line ended (Settle): Earlier then holds
  // whether it came before its equation's final iteration, and the line no
  // longer reads its equation, which a later compile may discard.
  bool Settled = false;
  bool Earlier = false;
};

// What the engine knows at the moment a warning is raised; installed by the
// solver (the equation being evaluated, the open routine, the table run).
struct WarningSource {
  EquationRec* Eqn = nullptr;
  int RoutineNo = 0;           // CurrentRoutineNo
  int RoutineIterations = 0;   // the open routine's call count (for greying)
  bool RoutineFromLibrary = false;
  bool ExternalBlock = false;  // outside routines, the current block was loaded from a library
  EquationRec* CallingEquation = nullptr;  // first unmarked traceback entry with an equation
  // The equation of the solver's own iterations under way (none: Eqn's).
  EquationRec* Iterated = nullptr;
  int TableRun = 0;
  std::string RunTableName;
};
using WarningSourceProvider = std::function<WarningSource()>;

class WarningList {
 public:
  static constexpr int kMaxLines = 750;
  static constexpr const char* kCapLine = "Additional warnings are not displayed...";
  static constexpr const char* kGrayNote =
      "Warnings shown in gray did not occur in the final iteration.  Updating guess values may "
      "eliminate these warnings.";

  // Empties the list (the compile driver before a run).
  void SetupForWarnings();
  void Add(const std::string& text);
  const std::vector<WarningLine>& Lines() const { return lines_; }
  int Count() const { return static_cast<int>(lines_.size()); }
  bool Pending() const { return !lines_.empty(); }
  // Lines raised before the final iteration of their equation (or routine):
  // the window shows them in grey. routineIterations answers the current call
  // count of a routine number.
  std::vector<bool> GrayLines(const std::function<int(int)>& routineIterations) const;
  // Whether a line was raised before the final iteration of its equation (or
  // of its routine, when routineIterations answers the routine's call count):
  // the rule GrayLines applies to each line, for hosts that list warnings
  // elsewhere. The equation of info must still exist.
  static bool RaisedBeforeFinalIteration(const WarningInfo& info,
                                         const std::function<int(int)>& routineIterations);
  // Where a warning raised now would lead, by the rules of Add: none when it
  // belongs to no equation; skipped is set when its equation does not show
  // warnings.
  std::optional<WarningInfo> PlaceOfNewWarning(const std::string& text, bool& skipped) const;

  // The end of a solve: every line it raised is settled (grey or not, by
  // the rule above), then SettleEvents() announce it, so that other hosts
  // settle their warnings while the equations still exist.
  void Settle();

  // Announces every change of the lines (emptied, a line added or replaced).
  ModelEvents& Events() { return events_; }
  ModelEvents& SettleEvents() { return settled_; }

  bool Suppressed = false;           // while set, Add does nothing
  bool AlwaysDisplay = true;         // "Always display warnings"
  bool ScrollToLine = true;          // "Scroll to line in Equations window"
  WarningSourceProvider Source;      // empty: no equation context
  // The current call count of a routine number, installed with Source: a
  // line raised in a routine's latest run stays (its result may be taken
  // again, without running it, in the final iteration).
  std::function<int(int)> RoutineIterations;

 private:
  void AddLine(EquationRec* e, const WarningSource& src, const std::string& text);
  std::vector<WarningLine> lines_;
  ModelEvents events_;
  ModelEvents settled_;
};

WarningList& WarningsModel();
// The change notices of WarningsModel().
ModelEvents& WarningEvents();

// The WarningHost that fills WarningsModel() (the windowed program installs it;
// warnings raised while a macro runs go to the macro log instead).
class ModelWarningHost : public WarningHost {
 public:
  void AddWarning(const std::string& text) override;
};

// The warnings of a run as a host that writes them afterwards gives them
// (the console, the macro log): each text once, in the order raised, less
// the warnings of an equation that its final iteration no longer raised (an
// intermediate Newton step outside a table), by the rule the Warnings window
// greys its lines with. Every such host gathers through one of these.
class SettledWarnings {
 public:
  SettledWarnings();
  SettledWarnings(const SettledWarnings&) = delete;
  SettledWarnings& operator=(const SettledWarnings&) = delete;
  void Add(const std::string& text);
  // The texts kept since the last Take, in order; the gathering starts anew.
  std::vector<std::string> Take();

 private:
  struct Item {
    std::string text;
    std::optional<WarningInfo> place;  // the equation and iteration that raised it last, until settled
    bool kept = false;  // raised where no iteration counts, or in the final iteration of a solve
  };
  // Decides, while the equations still exist, which items their final
  // iteration raised (at the end of each solve, WarningList::Settle).
  void Settle();
  std::vector<Item> items_;  // in the order they came, each text once
  std::unordered_map<std::string, size_t> seen_;  // text -> index in items_
  ModelEvents::Subscription settled_;
};

}  // namespace zor
