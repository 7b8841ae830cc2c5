// What the Solution window lists, as an engine model: the variables of the
// Main block in the window's order. zor-cli prints the same listing.
#pragma once
#include <vector>

namespace zor {

struct BlockRec;

// Numbers of the variables of block b that the Solution window lists: the
// variables in use and shown, in alphabetical order of name (case-insensitive;
// equal names keep their order in the block).
std::vector<int> SolutionOrder(const BlockRec& b);

}  // namespace zor
