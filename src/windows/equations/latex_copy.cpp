#include "windows/equations/latex_copy.h"

namespace zor {

namespace {

// What LatexCopier() answers while no writer is installed.
EquationsLatexCopier g_defaultCopier;
// The installed writer: one for the program, replaced only at start-up.
EquationsLatexCopier* g_copier = &g_defaultCopier;

}  // namespace

EquationsLatexCopier& LatexCopier() { return *g_copier; }

void InstallLatexCopier(EquationsLatexCopier* copier) { g_copier = copier != nullptr ? copier : &g_defaultCopier; }

}  // namespace zor
