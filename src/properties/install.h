// Start-up wiring of the property library: installs the factory service the
// equation compiler and the evaluator reach property objects through, and the
// compiler of property function calls.
#pragma once

namespace zor {

// Idempotent.
void InstallPropertyServices();

}  // namespace zor
