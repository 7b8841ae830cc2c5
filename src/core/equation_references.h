#pragma once
// The variables an equation's token program reads.

#include <vector>

namespace zor {

struct EquationRec;

// Numbers of the variables (real and imaginary parts) the compiled token
// program of `e` reads, in the order it reads them, repeats included.
std::vector<int> VariableReferences(const EquationRec& e);

}  // namespace zor
