// Evaluation of tokens whose subsystems live outside the evaluator (tables,
// lookup files, integrals, outside routines). A subsystem adds a hook for a
// token code at start-up; the evaluator offers it the value stack exactly as
// the token finds it (for OneArg/TwoArg/ThreeArg/TableStats only sub-codes the
// evaluator does not know itself are offered). A hook that takes the token
// leaves the stack as the token's rule says and answers Ok, or sets the error
// and answers Failed; NotHandled passes the token on to the next hook.
#pragma once

namespace zor {

struct EquationRec;

enum class HookResult { NotHandled, Ok, Failed };
using TokenHook = HookResult (*)(EquationRec& eqn, int token, double* st, int& sp, int routineNo);

// Adds a hook for token code 0..255 (at most four per code; a repeat of the
// same hook is ignored).
void AddTokenHook(int token, TokenHook hook);
void RemoveTokenHooks(int token);
// Runs the hooks of the token in the order they were added.
HookResult RunTokenHooks(EquationRec& eqn, int token, double* st, int& sp, int routineNo);

}  // namespace zor
