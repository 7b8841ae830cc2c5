// The state a solution sets while it runs: one solution of the equations
// (the Solve command, a run of a table, a trial point of a search, a
// perturbed point of an uncertainty propagation) opens a SolutionScope,
// which starts it clean and leaves nothing of it behind, however it ends.
//
// On entry and on every way out:
//  - every property call of every equation (of every set and every user
//    routine) is unused and its cursor at the first call, so that a call
//    stopped by an error marks nothing for the next evaluation;
//  - the memos of the property calls, of the user routines' calls and of
//    the subprograms' solutions are forgotten, so that no answer of a
//    calculation before serves this one;
//  - the evaluation's flags (Jacobian depth, routine and block being
//    evaluated, the bound-conflict check, the routines running) are at rest.
// On entry the error state is cleared (unless the caller keeps it: the
// Solve command reads what its compile left), and the flags above and the
// current set are held; on exit they are put back. The error state a
// calculation ends with stays: it is its outcome, for its caller to report.
#pragma once

namespace zor {

struct BlockRec;

class SolutionScope {
 public:
  enum class Error { Clear, Keep };
  explicit SolutionScope(Error error = Error::Clear);
  ~SolutionScope();
  SolutionScope(const SolutionScope&) = delete;
  SolutionScope& operator=(const SolutionScope&) = delete;

 private:
  BlockRec* block_;
  int jacobianDepth_;
  int evalRoutineNo_;
  int evaluatingBlockNo_;
  bool boundConflictCheck_;
};

// The marks and memos a calculation leaves (the list above), cleared.
void ClearSolutionMarks();

}  // namespace zor
