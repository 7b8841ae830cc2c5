#include "equations/solution_state.h"

#include "core/model.h"
#include "equations/compile_state.h"
#include "equations/diagram_inputs.h"
#include "tables/table_model.h"

namespace zor {

namespace {
// The solution of the one open document: the compiler, the solver, the
// analyses and the windows all read it, whatever layer they are in.
SolveReport g_solution;
// Something made the values stale since the last solve recorded its report
// (an edit, a new input, CLEAR's compile): the report no longer speaks for
// the values the variables hold.
bool g_changedSinceReport = false;
// A solve ran since the document was read or begun.
bool g_solvedSinceReset = false;
// A Diagram update gave the directly solved variables their values, and
// nothing changed since.
bool g_directValuesCurrent = false;
// The text changed since its last compile without error.
bool g_editedSinceCompile = false;
}  // namespace

void RecordEquationsEdited() { g_editedSinceCompile = true; }
void RecordEquationsCompiled() { g_editedSinceCompile = false; }
bool EquationsEditedSinceCompile() { return g_editedSinceCompile; }

bool SolutionAvailable() { return g_solution.available; }
const SolveReport& LastSolveReport() { return g_solution; }

bool LastSolveFailed() { return !g_solution.available && g_solution.ran && g_solution.error != 0; }

bool HoldsUnsolvedValue(const VariableRec& v) { return v.InUse > 0 && LastSolveFailed(); }

std::string NoSolutionMessage(const std::string& command, const std::string& what) {
  if (LastSolveFailed() && !g_changedSinceReport)
    return command + ": the last Solve found no solution, so " + what + ".";
  return command + ": there is no solution of the equations as they now stand, so " + what + ".";
}

bool GivenFromOutside(const VariableRec& v) {
  if (v.InUse == -4) return true;
  const BlockRec& main = MainBlock();
  for (const DiagramTextItem& t : DiagramInputs().TextList)
    if (t.TextType == kInputVarText && t.VarNo >= 1 && t.VarNo <= main.NVars() && &main.Var(t.VarNo) == &v)
      return true;
  return false;
}

bool TableValuesStand(int kind) {
  return (kind != kTableArrays && kind != kTableIntegral) || g_solution.available;
}

bool ValueStands(const VariableRec& v) {
  if (v.Value == kNotSet) return false;
  if (g_solution.available || GivenFromOutside(v)) return true;
  return LastSolveFailed() && !g_changedSinceReport && v.InUse < 0 && v.InUse != -9;
}

bool NothingSolvedYet() { return !g_solvedSinceReset; }

bool NoResultYet(const VariableRec& v) { return NothingSolvedYet() && !ValueStands(v); }

void RecordDiagramUpdate() {
  g_solution.available = false;
  g_changedSinceReport = true;
  g_directValuesCurrent = true;
}
bool DirectValueCurrent(const VariableRec& v) {
  return g_directValuesCurrent && v.InUse < 0 && v.InUse != -9 && v.Value != kNotSet && v.Value != kCleared;
}

void RecordSolveReport(const SolveReport& report) {
  g_directValuesCurrent = false;
  g_solution = report;
  if (report.ran || report.available) g_solvedSinceReset = true;
  g_changedSinceReport = false;
}
void ForgetSolution() {
  g_directValuesCurrent = false;
  g_solution.available = false;
  g_changedSinceReport = true;
}
void ClearSolveReport() {
  g_directValuesCurrent = false;
  g_solution = SolveReport{};
  g_changedSinceReport = false;
  g_solvedSinceReset = false;
  g_editedSinceCompile = false;
}

StartingValues::StartingValues() {
  for (const VariableRec& v : MainBlock().Variable) held_.push_back({v.Name, v.Value, v.HoldValue});
}

StartingValues::~StartingValues() {
  if (g_solution.available) return;
  BlockRec& main = MainBlock();
  // The command compiled: its variables are those it found, by name (a
  // compile may have added some, which keep what it left).
  size_t next = 0;
  for (VariableRec& v : main.Variable) {
    const Held* h = nullptr;
    if (next < held_.size() && held_[next].name == v.Name) h = &held_[next++];
    for (size_t i = 0; h == nullptr && i < held_.size(); ++i)
      if (held_[i].name == v.Name) h = &held_[i];
    if (h == nullptr) continue;
    v.Value = h->value;
    v.HoldValue = h->hold;
  }
  // The values are no longer those the last compile left.
  EquationsCompiled = false;
}

SolutionHold HoldSolution() { return SolutionHold(g_solution.available, g_changedSinceReport); }
void RestoreSolution(const SolutionHold& held) {
  g_solution.available = held.available_;
  g_changedSinceReport = held.changed_;
}

}  // namespace zor
