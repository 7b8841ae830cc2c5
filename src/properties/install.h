// Start-up wiring of the property library: the factory service the equation
// compiler and the evaluator reach property objects through, and the drop of
// remembered property states at each compilation. The classes of each family
// are registered by their own start-up steps (src/app/engine.cpp).
#pragma once

namespace zor {

void InstallPropertyServices();

}  // namespace zor
