// Start-up of the solver: installs the solver service of the equation
// language and the compile driver's solve hooks. The programs and the tests
// call it once before compiling.
#pragma once

namespace zor {

void InstallSolverService();

}  // namespace zor
