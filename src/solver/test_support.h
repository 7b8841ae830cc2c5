// Test helpers: equation sets built by hand from token programs.
#pragma once
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/model.h"
#include "core/options.h"
#include "core/tokens.h"
#include "core/values.h"

namespace zor::testing_support {

// A fresh Main set with default options; variables are unknowns unless told.
class SetBuilder {
 public:
  // Program-wide state is reset here and b() answers MainBlock(), so all builders share one block
  // and making another one starts that block afresh.
  SetBuilder() {
    ResetBlocks();
    ErrorState = 0;
    AbortFlag = false;
    StopCriteria() = StopCriteriaRec{};
    FormatInfo().DontEnhanceConvergence = false;
    FormatInfo().ShowWarnings = true;
    b().inUse = true;
  }
  BlockRec& b() { return MainBlock(); }
  int Var(const std::string& name, double guess = 1.0, double lower = kOpenLower,
          double upper = kOpenUpper, bool unknown = true) {
    VariableRec v;
    v.Name = name;
    v.UCName = UpperName(name);
    v.Guess = guess;
    v.Value = guess;
    v.Lower = lower;
    v.Upper = upper;
    b().Variable.push_back(v);
    // Read after the push, so it is the number of the variable just added.
    int k = b().NVars();
    if (unknown) {
      b().VarRefNo.push_back(static_cast<int16_t>(k));
      // The size after the push is a position counted from 1, so VarRefNo[InUse - 1] leads back to
      // k. A known variable gets -1 and no entry.
      b().Var(k).InUse = static_cast<int16_t>(b().VarRefNo.size());
    } else {
      b().Var(k).InUse = -1;
    }
    return k;
  }
  EquationRec& Eq(std::vector<int32_t> pol, std::vector<double> cons = {},
                  const std::string& text = "") {
    auto e = std::make_unique<EquationRec>();
    e->PolArray = std::move(pol);
    e->ConArray = std::move(cons);
    e->PEqn = text;
    b().Equations.push_back(std::move(e));
    // The equation lives on the heap, so this reference stays good when a later Eq() makes the
    // list grow.
    return *b().Equations.back();
  }
};

// Token helpers.
inline constexpr int32_t V = tok::Var;
inline constexpr int32_t C = tok::Const;

}  // namespace zor::testing_support
