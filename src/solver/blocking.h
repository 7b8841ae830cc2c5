// Structural blocking: the equations of a set are ordered into the smallest
// groups that must be solved together (strongly connected blocks of the
// equation/variable incidence graph after a maximum matching), in an order in
// which they can be solved one after the other.
#pragma once
#include <cstdint>
#include <vector>

namespace zor {

struct BlockRec;
struct EquationRec;

// The blocked structure of one equation set. Rows are equations and columns
// variables, both in block order: row i is matched to column i. Block k
// (1-based) holds rows blockStart[k-1] .. blockStart[k]-1. The entries of each
// row are kept only for columns inside the row's block (pruned), in CSR form;
// `val` holds the Jacobian entries of the block being solved.
struct SparseStructure {
  int32_t nRows = 0, nCols = 0;
  std::vector<EquationRec*> rowEqn;  // equation of each row (nullptr: none)
  std::vector<int32_t> colVar;       // variable number of each column (0: none)
  std::vector<int32_t> blockStart;   // size Blocks + 1, blockStart[0] = 0
  std::vector<int32_t> ptr;          // row i: entries ptr[i] .. ptr[i+1]-1
  std::vector<int32_t> col;          // column (block order) of each entry
  std::vector<int32_t> var;          // variable number of each entry
  std::vector<double> val;           // Jacobian entry
  // The rounding each entry may carry (a difference quotient of rounded
  // residuals); empty or 0 where the entry is taken as exact.
  std::vector<double> rounding;
  int32_t Blocks() const { return static_cast<int32_t>(blockStart.size()) - 1; }
};

// Blocks one set (or, with nullptr, every set of the block list in order; the
// Main set is current at the end). Errors: 26 (too many variable references,
// shown at once), 307, 58.
void BlockEquations(BlockRec* set);
// Blocks the current set.
void BlockEquationSet();
// Blocks set b with an explicit list of unknown variable numbers (used when a
// set is built directly, without the 16-bit reference list).
void BlockEquationSetWithUnknowns(BlockRec& b, const std::vector<int32_t>& unknowns);
// Where the equations and unknowns of set b do not pair up (a maximum
// matching of equations to the variables they contain): the unknowns that no
// equation is left to determine, and the equations left with no unknown of
// their own. What the Debug window shows of a set whose counts differ.
struct StructuralMismatch {
  std::vector<int32_t> unmatchedVariables;
  std::vector<EquationRec*> unmatchedEquations;
};
StructuralMismatch FindStructuralMismatch(BlockRec& b);
// The unknowns of set b (less those given as known) that can be chosen
// free: those that some maximum matching of the equations to the variables
// they name leaves without an equation, whichever matching the blocking
// took.
std::vector<int32_t> FreeableVariables(BlockRec& b, const std::vector<int32_t>& known = {});
// Frees the blocked structure of one set, or of every set with nullptr (the
// Main set is then made current).
void FreeSparseMatrices(BlockRec* set);

}  // namespace zor
