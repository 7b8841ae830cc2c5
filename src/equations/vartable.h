// The variable table of an equation set: creating a variable with the defaults
// of its first letter, finding or creating a variable by name, and the list of
// variables referenced by the current compile.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/model.h"
#include "core/varupkeep.h"  // RemoveVariableReference

namespace zor {

// Largest number of variables of one block.
inline constexpr int MaxVariables = kMaxVariables;

// Display styles that variable creation cares about.
inline constexpr uint8_t kStyleNoShow = 2;
inline constexpr uint8_t kStyleAuto = 3;
inline constexpr uint8_t kStyleStrVar = 4;

// Set while an equation is compiled only to be looked at or outside the
// Equations window: its variables are not registered.
extern bool ScratchCompile;
// With ScratchCompile: subscripts keep the names they are written with (the
// statement of a DUPLICATE loop as written) instead of becoming A[i].
extern bool KeepWrittenSubscripts;
// Set while the Calculator compiles one of its lines: names that no equation
// uses stay unused (InUse 0), and a constant's units are not given to the
// variable on the left.
extern bool CalculatorCompiling;
// One comment line per variable number of the Main block (line 0 unused).
extern std::vector<std::string> VariableComments;
// Given to every new variable's SolnRect.
extern std::array<int32_t, 4> DefaultSolutionRect;

// Number (1..NVars) of the named variable of CurrentBlock(), created when
// missing; 0 with the error state set when it could not be created. textPos
// is the 0-based position in the Equations text from which a spelling fix-up
// searches (-1: none).
int FindOrAddVariable(std::string_view name, int textPos = -1, int endPos = -1);
// The same for a name of at most kMaxNameLength characters whose upper-case
// form the caller holds already.
int FindOrAddVariableUpper(std::string_view name, const std::string& ucName, int textPos);
// Appends a variable to CurrentBlock(); it becomes number NVars. Error 70 at
// the limit of MaxVariables.
void CreateVariable(std::string_view name);
// Records a reference of the current compile (once per compile); a non-empty
// spelling becomes the variable's Name at its first reference.
void RegisterVariableInUse(int k, std::string_view spelling);
// Routine variables: the ParVarNo of a name in the routine being compiled.
// The routine table installs the resolver; without one the answer is 0 with
// error 229.
using RoutineVariableResolver = int (*)(std::string_view name, int textOffset);
extern RoutineVariableResolver FindOrAddRoutineVariableHook;
int FindOrAddRoutineVariable(std::string_view name, int textOffset);

// Helpers of CreateVariable, exposed for tests.
std::string ApplyGenericSubscript(std::string_view name, int maxLen);
void InheritArrayElementInfo(int k);

}  // namespace zor
