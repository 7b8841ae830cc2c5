#include "windows/solution/solution_listing.h"

#include <algorithm>

#include "core/model.h"

namespace zor {

std::vector<int> SolutionOrder(const BlockRec& b) {
  std::vector<int> order;
  for (int k = 1; k <= b.NVars(); ++k) {
    const auto& v = b.Var(k);
    if (v.InUse != 0 && v.Show != 0) order.push_back(k);
  }
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int c) { return b.Var(a).UCName < b.Var(c).UCName; });
  return order;
}

}  // namespace zor
