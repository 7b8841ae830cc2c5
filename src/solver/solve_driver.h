// The Solve command driver: after the Main set compiled without error it
// counts the degrees of freedom, solves the equations with a single unknown,
// checks guesses, blocks the rest and solves the blocks, runs the directives
// that follow a solution, and reports. The compile driver reaches it through
// SolverService::Solve (equations/solver_service.h, installed by
// solver/install.cpp); its report is the solution state
// (equations/solution_state.h).
#pragma once

#include <string>

#include "equations/solution_state.h"

namespace zor {

struct BlockRec;

// Runs the Solve command once over the compiled equations; records its report
// as the solution state and answers it.
SolveReport SolveCommand();
// The pass over the equations with a single unknown as a solution runs it,
// with bound conflicts checked; a first pass starts a new solution (the failed
// block of the last one is forgotten).
void SolveSingleUnknownPass(bool first);
// An analysis that solved with the solver's own steps (Solve Table, Min/Max,
// uncertainty) ended: its report (whether its values stand, its error, the
// solver's figures of its last solve) is recorded as the solution state and
// answered. message is the failure's text as it was reported; "" takes the
// text of error as it reads now.
SolveReport RecordAnalysisReport(bool available, int error, const std::string& message = {});
// Reports ErrorState at the current set's LastEqnHndl.
void ReportErrorAtLastEquation();
// Number of equations of a set that still take part in the solution.
int ActiveEquationCount(const BlockRec& b);

}  // namespace zor
