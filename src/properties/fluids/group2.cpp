/*
 * Chains the two per-source registration functions into one install call.
 */
#include "properties/fluids/group2.h"

#include "properties/fluids/group2_fluids.h"

namespace zor {

void InstallHelmholtzFluidsGroup2() {
  g2::RegisterFluidsA();
  g2::RegisterFluidsB();
}

}  // namespace zor
