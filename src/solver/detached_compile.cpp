/*
 * Compiles text into equation records that the caller owns, and clears the solver's shared
 * pointers to a record before it is freed. Each compiled record gets an owner whose deleter runs
 * that clearing pass first, so the state searched here doesn't keep a dead address.
 */
#include "solver/detached_compile.h"

#include "core/errors.h"
#include "core/model.h"
#include "equations/dispatch.h"
#include "equations/vartable.h"
#include "solver/solver_state.h"

namespace zor {

void ForgetEquationRecord(const EquationRec* e) {
  if (e == nullptr) return;
  if (CurrentEquation == e) CurrentEquation = nullptr;
  if (PendingWarningEquation == e) PendingWarningEquation = nullptr;
  if (WarningEquation == e) WarningEquation = nullptr;
  for (const std::unique_ptr<BlockRec>& b : Blocks().blocks)
    if (b != nullptr && b->LastEqnHndl == e) b->LastEqnHndl = nullptr;
  for (TracebackRec& t : TracebackList)
    if (t.eqn == e) t.eqn = nullptr;
}

void DetachedEquationDeleter::operator()(EquationRec* e) const noexcept {
  ForgetEquationRecord(e);
  delete e;
}

std::vector<DetachedEquation> CompileDetachedLines(std::string text, bool evaluating) {
  SetCurrentBlock(nullptr);
  const bool heldCalc = CalculatorCompiling, heldEvaluation = CalculatorEvaluation;
  ClearError();
  CalculatorCompiling = true;
  CalculatorEvaluation = evaluating;
  std::vector<std::unique_ptr<EquationRec>> made = CompileApartAll(std::move(text), 0);
  CalculatorCompiling = heldCalc;
  CalculatorEvaluation = heldEvaluation;
  std::vector<DetachedEquation> out;
  // Wrapped before the error test, so that on failure the early return frees the records through
  // the deleter, which also clears any pointers the compile left to them.
  for (std::unique_ptr<EquationRec>& e : made) out.emplace_back(e.release());
  if (ErrorState > 0) return {};
  std::erase_if(out, [](const DetachedEquation& e) { return e == nullptr || e->PolArray.empty(); });
  return out;
}

DetachedEquation CompileDetachedLine(std::string text, bool evaluating) {
  std::vector<DetachedEquation> made = CompileDetachedLines(std::move(text), evaluating);
  if (made.empty()) return nullptr;
  // Of three records the third is returned; the other two are freed on return.
  return std::move(made.back());
}

}  // namespace zor
