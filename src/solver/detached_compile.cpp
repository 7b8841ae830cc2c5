#include "solver/detached_compile.h"

#include "core/errors.h"
#include "core/model.h"
#include "equations/compile_state.h"
#include "equations/compiler.h"
#include "equations/dispatch.h"
#include "equations/vartable.h"
#include "solver/solver_state.h"

namespace zor {

namespace {
// A statement position far before the Equations text.
constexpr int kOutsideEquationsText = -(1 << 24);
}  // namespace

std::unique_ptr<EquationRec> CompileDetachedLine(std::string text, bool evaluating) {
  SetCurrentBlock(nullptr);
  BlockRec& main = MainBlock();
  const bool heldAvailable = SolutionAvailable, heldDetached = DetachedCompile;
  const bool heldCalc = CalculatorCompiling, heldEvaluation = CalculatorEvaluation;
  const int heldStart = StatementStart, heldEnd = StatementEnd;
  EquationRec* const heldEquation = CurrentEquation;
  EquationRec* const heldLast = main.LastEqnHndl;
  ClearError();
  DetachedCompile = true;
  CalculatorCompiling = true;
  CalculatorEvaluation = evaluating;
  StatementStart = StatementEnd = kOutsideEquationsText;
  CurrentEquation = nullptr;
  CompileEquationLine(text, StatementStart, StatementEnd, 0);
  EquationRec* const made = CurrentEquation;
  CalculatorCompiling = heldCalc;
  CalculatorEvaluation = heldEvaluation;
  DetachedCompile = heldDetached;
  StatementStart = heldStart;
  StatementEnd = heldEnd;
  SolutionAvailable = heldAvailable;
  CurrentEquation = heldEquation;
  main.LastEqnHndl = heldLast;
  std::unique_ptr<EquationRec> rec;
  for (auto it = DetachedEquations.begin(); it != DetachedEquations.end(); ++it)
    if (it->get() == made) {
      rec = std::move(*it);
      DetachedEquations.erase(it);
      break;
    }
  if (ErrorState > 0 || rec == nullptr || rec->PolArray.empty()) return nullptr;
  return rec;
}

}  // namespace zor
