#include "equations/solver_service.h"

namespace zor {

namespace {
// The solver installed at start-up (solver/install.cpp); nullptr until then.
SolverService* g_solver = nullptr;
}  // namespace

SolverService* SolverServices() { return g_solver; }
void SetSolverService(SolverService* s) { g_solver = s; }

}  // namespace zor
