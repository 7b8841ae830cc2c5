// Time per evaluation of compiled equations holding property function calls:
// the cost the evaluator adds around the property objects (cursor, stack,
// one virtual call), for ideal gases and IAPWS-95 water.
#include <benchmark/benchmark.h>

#include <string>

#include "core/errors.h"
#include "core/host.h"
#include "core/model.h"
#include "core/options.h"
#include "core/substances.h"
#include "equations/compile_state.h"
#include "equations/driver.h"
#include "properties/install.h"
#include "solver/evaluator.h"
#include "solver/install.h"

namespace {

using namespace zor;

// Compiles text (one equation with property calls) and answers its record.
EquationRec* CompileOne(const std::string& text, TextBufferEditor& editor) {
  ResetCompileState();
  ResetBlocks();
  ErrorState = 0;
  if (SubstanceCount() < 1) BuildSubstanceTable({});
  InstallEditorHost(&editor);
  UnitInfo().TUnits = TUnitType::KR;
  FormatInfo().ShowWarnings = false;
  editor.SetText(text);
  CompileOnly = true;
  CompileEquations(false, false);
  CompileOnly = false;
  for (auto& e : MainBlock().Equations)
    if (e && !e->PropFuncs.empty()) return e.get();
  return nullptr;
}

void Run(benchmark::State& state, const char* text) {
  TextBufferEditor editor;
  EquationRec* e = CompileOne(text, editor);
  if (e == nullptr) {
    state.SkipWithError("compile failed");
    return;
  }
  for (auto _ : state) {
    ErrorState = 0;
    benchmark::DoNotOptimize(EvaluateEquation(*e));
  }
  InstallEditorHost(nullptr);
}

void BM_IdealGasEnthalpy(benchmark::State& s) { Run(s, "x=Enthalpy(Air,T=350)"); }
void BM_IdealGasTwoCalls(benchmark::State& s) {
  Run(s, "x=Enthalpy(Air,T=350)+Entropy(N2,T=350,P=200)");
}
void BM_StringVariableSubstance(benchmark::State& s) {
  Run(s, "F$='Air'\nx=Enthalpy(F$,T=350)");
}
void BM_IapwsEnthalpy(benchmark::State& s) { Run(s, "x=Enthalpy(Steam_IAPWS,T=573.15,P=1000)"); }

BENCHMARK(BM_IdealGasEnthalpy);
BENCHMARK(BM_IdealGasTwoCalls);
BENCHMARK(BM_StringVariableSubstance);
BENCHMARK(BM_IapwsEnthalpy);

}  // namespace
