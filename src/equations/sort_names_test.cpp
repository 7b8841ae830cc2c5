// The alphabetical order of the variables: names, then the elements of an
// array by their numeric subscripts, ties in the order given.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/charsets.h"
#include "core/model.h"
#include "equations/modules.h"

namespace zor {
namespace {

std::vector<std::string> Sorted(const std::vector<std::string>& names, int first, int last) {
  BlockRec b;
  for (const std::string& n : names) {
    VariableRec v;
    v.Name = v.UCName = n;
    b.Variable.push_back(v);
    b.AlphaVar.push_back(static_cast<int16_t>(b.NVars()));
  }
  SortVariablesByName(b, first, last);
  std::vector<std::string> out;
  for (int16_t k : b.AlphaVar) out.push_back(b.Var(k).UCName);
  return out;
}

TEST(SortVariablesByName, NamesThenSubscriptsTiesKeepTheirOrder) {
  SetDecimalPointCharsets();
  const std::vector<std::string> names = {
      "X[10]", "B",      "X[2]",  "A[2,1]", "A[1,10]", "X[1]", "A[1,2]", "X[I]",  "X[J]",
      "AB",    "A",      "X[01]", "X[1.5]", "X[-3]",   "Y",    "A[1,2]", "X[1E2]", "Z[3]"};
  EXPECT_EQ(Sorted(names, 0, static_cast<int>(names.size()) - 1),
            (std::vector<std::string>{"A", "AB", "A[1,2]", "A[1,2]", "A[1,10]", "A[2,1]", "B", "X[-3]",
                                      "X[I]", "X[J]", "X[1]", "X[01]", "X[1.5]", "X[2]", "X[10]",
                                      "X[1E2]", "Y", "Z[3]"}));  // "[" comes after the letters
  // A part of the list only.
  EXPECT_EQ(Sorted({"C", "B", "A", "Z", "Y"}, 1, 3),
            (std::vector<std::string>{"C", "A", "B", "Z", "Y"}));
  // A subscript read as not-a-number has no order: the list is still a
  // permutation of the names, every name in its place among the others.
  const auto odd = Sorted({"X[NAN]", "X[2]", "B", "X[1]", "A"}, 0, 4);
  EXPECT_EQ(odd.front(), "A");
  EXPECT_EQ(odd[1], "B");
  EXPECT_EQ(odd.size(), 5u);
}

}  // namespace
}  // namespace zor
