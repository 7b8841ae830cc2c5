/*
 * Forwards to the installed service through a pointer that never becomes null; the caller keeps
 * ownership.
 */
#include "core/solution_values.h"

namespace zor {
namespace {

SolutionValuesService g_default;
SolutionValuesService* g_service = &g_default;

}  // namespace

SolutionValuesService& SolutionValues() { return *g_service; }

void InstallSolutionValuesService(SolutionValuesService* s) { g_service = s ? s : &g_default; }

}  // namespace zor
