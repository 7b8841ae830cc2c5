#include "solver/detached_compile.h"

#include "core/errors.h"
#include "core/model.h"
#include "equations/dispatch.h"
#include "equations/vartable.h"
#include "solver/solver_state.h"

namespace zor {

std::unique_ptr<EquationRec> CompileDetachedLine(std::string text, bool evaluating) {
  SetCurrentBlock(nullptr);
  const bool heldCalc = CalculatorCompiling, heldEvaluation = CalculatorEvaluation;
  ClearError();
  CalculatorCompiling = true;
  CalculatorEvaluation = evaluating;
  std::unique_ptr<EquationRec> rec = CompileApart(std::move(text), 0);
  CalculatorCompiling = heldCalc;
  CalculatorEvaluation = heldEvaluation;
  if (ErrorState > 0 || rec == nullptr || rec->PolArray.empty()) return nullptr;
  return rec;
}

}  // namespace zor
