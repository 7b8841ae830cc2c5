#include "core/equation_references.h"

#include "core/model.h"
#include "core/tokens.h"

namespace zor {

std::vector<int> VariableReferences(const EquationRec& e) {
  std::vector<int> refs;
  const auto& p = e.PolArray;
  for (size_t i = 0; i < p.size(); ++i) {
    const int32_t t = p[i];
    if (t == tok::EndOfCode) break;
    if (t > 0 || !tok::HasArgWord(t)) continue;
    if (i + 1 >= p.size()) break;
    const int v = p[++i];
    if (t == tok::Var || t == tok::ImagVar) refs.push_back(v);
  }
  return refs;
}

}  // namespace zor
