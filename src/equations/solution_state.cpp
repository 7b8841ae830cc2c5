#include "equations/solution_state.h"

namespace zor {

namespace {
// The solution of the one open document: the compiler, the solver, the
// analyses and the windows all read it, whatever layer they are in.
SolveReport g_solution;
}  // namespace

bool SolutionAvailable() { return g_solution.available; }
const SolveReport& LastSolveReport() { return g_solution; }

void RecordSolveReport(const SolveReport& report) { g_solution = report; }
void ForgetSolution() { g_solution.available = false; }
void ClearSolveReport() { g_solution = SolveReport{}; }

SolutionHold HoldSolution() { return SolutionHold(g_solution.available); }
void RestoreSolution(const SolutionHold& held) { g_solution.available = held.available_; }

}  // namespace zor
