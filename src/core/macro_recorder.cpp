/*
 * Keeps one process-wide pointer through which callers reach the current recorder.
 */
#include "core/macro_recorder.h"

namespace zor {
namespace {

MacroRecorder g_default;
MacroRecorder* g_recorder = &g_default;

}  // namespace

MacroRecorder& Recorder() { return *g_recorder; }

// The pointer is only borrowed, so r must outlive its installation.
void InstallMacroRecorder(MacroRecorder* r) { g_recorder = r ? r : &g_default; }

}  // namespace zor
