// Wires the macro engine into the program: called once at start-up by the
// windowed program and the console after the engine has started.
#pragma once

namespace zor {

void InstallMacroEngine();

}  // namespace zor
