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

DetachedEquation CompileDetachedLine(std::string text, bool evaluating) {
  SetCurrentBlock(nullptr);
  const bool heldCalc = CalculatorCompiling, heldEvaluation = CalculatorEvaluation;
  ClearError();
  CalculatorCompiling = true;
  CalculatorEvaluation = evaluating;
  DetachedEquation rec(CompileApart(std::move(text), 0).release());
  CalculatorCompiling = heldCalc;
  CalculatorEvaluation = heldEvaluation;
  if (ErrorState > 0 || rec == nullptr || rec->PolArray.empty()) return nullptr;
  return rec;
}

}  // namespace zor
