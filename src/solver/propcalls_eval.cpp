#include "solver/propcalls_eval.h"

#include "core/errors.h"
#include "core/model.h"

namespace zor {

bool EvaluatePropertyToken(EquationRec&, int32_t, double*, int&) {
  if (ErrorState <= 0) {
    StoredMessageText = "This function is not available in this version.";
    SetError(100);
  }
  return false;
}

}  // namespace zor
