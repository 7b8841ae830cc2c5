// Compiling one equation outside the document's equations: a calculator
// line, a table column's equation, a curve fit's equation. The record is
// made in the Main block but kept out of its equation list, the variables it
// makes stay out of the solution's count, and nothing the compiler does
// reaches the Equations text.
//
// Evaluating such a record leaves the engine pointing at it (the equation
// being evaluated, the one that left a warning, the last one of the Main
// block, the traceback). The record's owner is a DetachedEquation, whose
// deleter clears those pointers before the record dies, so that a later
// property call or warning never reads a freed record.
#pragma once
#include <memory>
#include <string>
#include <vector>

namespace zor {

struct EquationRec;

// Clears every engine pointer that refers to e (nothing when none does).
void ForgetEquationRecord(const EquationRec* e);

struct DetachedEquationDeleter {
  void operator()(EquationRec* e) const noexcept;
};
using DetachedEquation = std::unique_ptr<EquationRec, DetachedEquationDeleter>;

// Compiles text into a record of its own; evaluating tells the evaluator
// that the calculator is evaluating (values of variables not yet solved are
// taken as they are). Answers nullptr with the error state left set on a
// compile error, or with no error when the text compiled to nothing. A
// statement of several records (a CALL of several outputs) answers its last.
DetachedEquation CompileDetachedLine(std::string text, bool evaluating);
// The same, answering every record the statement made, in order (a CALL
// statement of n outputs: n assignments). Empty on a compile error (the
// error state left set) or when the text compiled to nothing.
std::vector<DetachedEquation> CompileDetachedLines(std::string text, bool evaluating);

}  // namespace zor
