#include "macros/install.h"

#include "macros/macro_engine.h"

namespace zor {

void InstallMacroEngine() {
  // The dispatch table carries the runner's own commands from its creation;
  // the command families register theirs at their places here as they come.
  (void)MacroDispatchTable();
}

}  // namespace zor
