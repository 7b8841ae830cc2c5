// Reuse of the compiled equations of the previous compile, and direct
// assignments: an equation that sets a variable to a constant sets its value
// at compile time and leaves the set of equations to solve.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/model.h"

namespace zor {

// The records of the previous compile not yet taken over, found by their text
// (one hash look-up per new equation). Records are kept per equation set.
void AddToEquationPool(int blockTag, std::vector<std::unique_ptr<EquationRec>>&& eqns);
void AddToEquationPool(int blockTag, std::unique_ptr<EquationRec> eqn);
void ClearEquationPool();
size_t EquationPoolSize();

// Takes over the pooled record whose text equals text (case counts; a record
// whose text begins with "~" never matches) into CurrentEquation and registers
// its variables again. Answers whether a record was taken over.
bool ReuseCompiledEquation(const std::string& text);
// A record whose compile failed holds half a program: the next compile (the
// second pass that a first pass's error is put off to) compiles its text
// afresh rather than take the record over.
void MarkCompileFailed(const EquationRec* e);
// Called once the records of the last compile are in the pool.
void ForgetFailedCompiles();


// Run at the end of every CompileEquation.
void DetectDirectAssignment();
void TakeUnitsFromConstant();
void ApplyDirectAssignment(double value);
void CopyLimitValues(int v);
void SetRoutineLocalValue(int k, double value);
bool IsSingleUnknownEquation();

}  // namespace zor
