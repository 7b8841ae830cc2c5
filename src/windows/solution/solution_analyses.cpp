/*
 * Holds a borrowed pointer to the installed analyses, never null; the installer must keep that
 * object alive.
 */
#include "windows/solution/solution_analyses.h"

namespace zor {
namespace {
const SolutionAnalyses g_none;
const SolutionAnalyses* g_installed = &g_none;
}  // namespace

const SolutionAnalyses& AnalysisResults() { return *g_installed; }
void InstallSolutionAnalyses(const SolutionAnalyses* a) { g_installed = a != nullptr ? a : &g_none; }

}  // namespace zor
