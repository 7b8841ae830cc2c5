/*
 * Holds the single run context, handed out by reference.
 */
#include "core/run_context.h"

namespace zor {

namespace {
RunContext g_run;
}

RunContext& ActiveRun() { return g_run; }

void ResetRunContext() { g_run = RunContext{}; }

}  // namespace zor
