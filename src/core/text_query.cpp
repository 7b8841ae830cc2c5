#include "core/text_query.h"

#include "core/unattended.h"

namespace zor {

namespace {
TextQueryHost g_default;              // the headless answer, never changed
TextQueryHost* g_host = &g_default;   // the installed host (one per program)
}  // namespace

// Nobody to answer: the headless answer, whatever host the screen installed.
TextQueryHost& TextQueries() { return NobodyToAnswer() ? g_default : *g_host; }

void InstallTextQueryHost(TextQueryHost* h) { g_host = h != nullptr ? h : &g_default; }

}  // namespace zor
