#include "windows/solution/solution_listing.h"

#include <algorithm>
#include <cstdio>

#include "core/handles.h"
#include "core/model.h"
#include "core/numformat.h"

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

namespace {

std::string ValueText(const VariableRec& v, ListingStyle style) {
  if (v.isStringVar) return "'" + StringByIndex(static_cast<int>(v.Value)) + "'";
  if (style == ListingStyle::Csv) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17g", v.Value);
    return buf;
  }
  return FormatNumber(v.Value, v.DisplayF);
}

}  // namespace

std::string SolutionListingText(const BlockRec& b, ListingStyle style, const char* eol) {
  std::string out;
  for (int k : SolutionOrder(b)) {
    const VariableRec& v = b.Var(k);
    if (style == ListingStyle::Csv) {
      out += v.Name + "," + ValueText(v, style) + "," + v.Units;
    } else {
      out += v.Name + "=" + ValueText(v, style);
      if (!v.Units.empty()) out += " [" + v.Units + "]";
    }
    out += eol;
  }
  return out;
}

}  // namespace zor
