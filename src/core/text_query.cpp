#include "core/text_query.h"

namespace zor {

namespace {
TextQueryHost g_default;              // the headless answer, never changed
TextQueryHost* g_host = &g_default;   // the installed host (one per program)
}  // namespace

TextQueryHost& TextQueries() { return *g_host; }

void InstallTextQueryHost(TextQueryHost* h) { g_host = h != nullptr ? h : &g_default; }

}  // namespace zor
