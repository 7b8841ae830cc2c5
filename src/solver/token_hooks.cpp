/*
 * Keeps a program-wide table with a short row of function pointers per token code. AddTokenHook
 * fills a row from the front, and RunTokenHooks walks it until a hook answers something other than
 * NotHandled. Rows are only ever cleared whole, so the first null ends a row.
 */
#include "solver/token_hooks.h"

#include <array>
#include <cstddef>

namespace zor {
namespace {
constexpr int kCodes = 256;
constexpr int kPerCode = 4;
std::array<std::array<TokenHook, kPerCode>, kCodes> g_hooks{};
}  // namespace

void AddTokenHook(int token, TokenHook hook) {
  if (token < 0 || token >= kCodes || hook == nullptr) return;
  for (TokenHook& h : g_hooks[static_cast<std::size_t>(token)]) {
    if (h == hook) return;
    // A fifth different hook finds no free slot and is dropped silently.
    if (h == nullptr) {
      h = hook;
      return;
    }
  }
}

void RemoveTokenHooks(int token) {
  if (token >= 0 && token < kCodes) g_hooks[static_cast<std::size_t>(token)].fill(nullptr);
}

HookResult RunTokenHooks(EquationRec& eqn, int token, double* st, int& sp, int routineNo) {
  if (token < 0 || token >= kCodes) return HookResult::NotHandled;
  for (TokenHook h : g_hooks[static_cast<std::size_t>(token)]) {
    if (h == nullptr) break;
    HookResult r = h(eqn, token, st, sp, routineNo);
    if (r != HookResult::NotHandled) return r;
  }
  return HookResult::NotHandled;
}

}  // namespace zor
