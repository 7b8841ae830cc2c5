// The Computational Flow tree: one root per equation set (each shown
// subprogram or module, then Main), under it one group per stage of the
// solution in the solver's order (Diagram inputs, constants, equations solved
// alone, each simultaneous block), under each group its equations; and the
// source of every variable (the group that determined it). Built from the
// records a solution left; writes only the variables' IFBlock, IFXTRA and
// IFVarNo working fields.
#pragma once
#include <string>
#include <vector>

#include "core/model.h"

namespace zor {

// Source codes kept in VariableRec::IFBlock (n > 0: simultaneous block n).
enum FlowSource : int {
  kSourceUnassigned = -9999,
  kSourceSingle = -101,
  kSourceConst = -102,
  kSourceDiagram = -103,
  kSourceMinMax = -104,
  kSourceMacro = -105,
  kSourceVarInfo = -106,
  kSourceTable = -107,
  kSourceInput = -108,
  kSourceCommon = -109,
  kSourceIntegral = -110,
  kSourceImport = -111,
};
// The word of a source code, or its number.
std::string FlowSourceText(int code);

// Node states: 1 solved, 2 not solved to tolerance, 3 never evaluated, 4 a
// block whose determined variables do not match its equations in number.
enum FlowState : int { kFlowSolved = 1, kFlowUnsolved = 2, kFlowNotEvaluated = 3, kFlowUnbalanced = 4 };

struct FlowLine {
  std::string text;
  EquationRec* eqn = nullptr;  // null for a Diagram input line and the "no equations" line
  int state = kFlowSolved;
};

struct FlowGroup {
  BlockRec* block = nullptr;
  int id = 0;    // block number, or kSourceSingle / kSourceConst / kSourceDiagram
  int kind = 0;  // 0 block, 1 constants, 2 single unknown equations, 3 Diagram window
  std::string text;
  int state = kFlowSolved;
  std::vector<FlowLine> lines;
  std::vector<int> variables;  // variable numbers of block, in order of first use
};

struct FlowRoot {
  BlockRec* block = nullptr;
  std::string text;
  std::vector<FlowGroup> groups;
};

struct FlowTree {
  std::vector<FlowRoot> roots;
  bool empty() const { return roots.empty(); }
};

FlowTree BuildFlowTree();

// Appends to list, once each, the variable operands of the equation (the
// partner variables in an imaginary-part equation of a complex set).
void CollectEquationVariables(BlockRec& block, const EquationRec* eqn, std::vector<int>& list);

// Display name of a variable in the grid: internal "@n\" names become the
// set's name, cut to 30 characters; a remaining "@" name shows what follows
// its first ".".
std::string FlowDisplayName(const VariableRec& v);
// Residual text of the equation grid: sign kept, four digits.
std::string FlowResidualText(double x);
// The value column: FormatNumber, cut to 14 characters and ">" when longer
// than 15.
std::string FlowValueText(const VariableRec& v);
// Whether the variable is an entered cell of the current Parametric run.
bool IsTableRunInput(const BlockRec& block, int varNo, int* column = nullptr);

}  // namespace zor
