// Compiling one equation outside the document's equations: a calculator
// line, a table column's equation, a curve fit's equation. The record is
// made in the Main block but kept out of its equation list, the variables it
// makes stay out of the solution's count, and nothing the compiler does
// reaches the Equations text.
#pragma once
#include <memory>
#include <string>

namespace zor {

struct EquationRec;

// Compiles text into a record of its own; evaluating tells the evaluator
// that the calculator is evaluating (values of variables not yet solved are
// taken as they are). Answers nullptr with the error state left set on a
// compile error, or with no error when the text compiled to nothing.
std::unique_ptr<EquationRec> CompileDetachedLine(std::string text, bool evaluating);

}  // namespace zor
