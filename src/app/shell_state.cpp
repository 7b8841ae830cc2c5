/*
 * Keeps both shell state records as function-local statics, built on first call and shared by all
 * callers.
 */
#include "app/shell_state.h"

#include "core/errors.h"
#include "core/message_ids.h"

namespace zor {

ShellState& Shell() {
  static ShellState s;
  return s;
}

bool CalculationUnderWay() { return Shell().CalculationsRunning || Shell().SolveInProgress; }

bool PassCalculationGate() {
  // SolveInProgress alone does not close this gate, unlike CalculationUnderWay.
  if (Shell().CalculationsRunning) {
    SetError(kMsgCancelled);
    return false;
  }
  return true;
}

FileShellState& FileShell() {
  static FileShellState s;
  return s;
}

}  // namespace zor
