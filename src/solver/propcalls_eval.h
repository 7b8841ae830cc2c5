// Evaluation of the property tokens 209..223: finds the equation's property
// object for the call, takes the substance and the inputs off the value stack,
// replaces the object when the substance given at run time changed, calls the
// object's operation and leaves the result in the lowest slot the call used.
#pragma once
#include <cstdint>

namespace zor {

struct EquationRec;

// Runs property token t of eqn on the value stack st[1..sp]. Answers false
// when the evaluation must end at once (the caller answers kFailedValue);
// otherwise errors are left in ErrorState for the token loop to notice.
// Allocates nothing unless the substance changed.
bool EvaluatePropertyToken(EquationRec& eqn, int32_t t, double* st, int& sp);

// Every property object of eqn unused again and the cursor at the first one:
// the start of each evaluation of the equation, whatever the evaluation
// before it left (one that failed between two calls leaves objects marked).
void StartPropertyCalls(EquationRec& eqn);

// Whether the pending error is one that a property call of the evaluation
// in hand stopped it with (a state outside its substance's range, a state
// its equations could not find). Each evaluation of an equation forgets
// what the one before it noted (ForgetPropertyCallError).
// The error the last failing property call left (0: none since the
// evaluation began); inline, as every evaluation of an equation forgets it.
inline int g_propertyCallError = 0;
bool ErrorFromPropertyCall();
inline void ForgetPropertyCallError() { g_propertyCallError = 0; }

}  // namespace zor
