// Equations with a single unknown are solved one at a time, before blocking,
// by a safeguarded secant search within the variable's limits.
#pragma once

namespace zor {

struct EquationRec;

// The pass over the current set; with first set, every set is blocked first
// and each candidate's guesses are checked. Errors 21, 22, 23, 310, 585, 58.
void SolveSingleUnknownEquations(bool first);
// Tries one equation; solved tells whether it was solved (then Skip is set and
// its variable is no longer an unknown). next is the last negative block
// number given out (lowered by one for each equation tried).
void SolveOneEquation(EquationRec& eqn, bool& solved, int& next, bool retry);
// Which side of the equal sign holds the unknown vno alone, when the
// equation is written explicitly in it ("x = f(...)" or "f(...) = x" with x
// nowhere else): 1 the left side, 2 the right side, 0 neither. The tokens
// show only that the unknown opens or closes its side ("x^2 = 1" passes):
// callers also require that side to have evaluated to the unknown's value.
int ExplicitSide(const EquationRec& e, int vno);
// True when the equation calls a subprogram (or a routine sharing $COMMON).
bool IsSubprogramOrCommonCall(const EquationRec& eqn);
// The variable the last solve of eqn on its own solved it for; 0 where none.
int UnknownSolvedFor(const EquationRec& eqn);

}  // namespace zor
