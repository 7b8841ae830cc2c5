// What the Solution window lists, as an engine model: the variables of the
// Main block in the window's order, and the listing as text. zor-cli prints
// the same listing, and the windowed program's batch runs write it.
#pragma once
#include <string>
#include <vector>

namespace zor {

struct BlockRec;

// Numbers of the variables of block b that the Solution window lists: the
// variables in use and shown, in alphabetical order of name (case-insensitive;
// equal names keep their order in the block; after a compile, in the order it
// sorted them, array elements by subscript).
std::vector<int> SolutionOrder(const BlockRec& b);

enum class ListingStyle {
  // "name=value [units]" (no brackets without units), values in the
  // variable's display format.
  Text,
  // "name,value,units" (RFC 4180 fields: a string is its text, quoted when
  // it holds a comma, a quote or a line end), values in shortest round-trip
  // form (%.17g).
  Csv,
};
// The listing of block b, one variable per line in SolutionOrder, each line
// ended by eol. String variables show their text in single quotes. The
// variables of module calls kept in the block follow the others, named as the
// module's tab names them ("M\1: A").
std::string SolutionListingText(const BlockRec& b, ListingStyle style, const char* eol = "\n");

}  // namespace zor
