// The second group of Helmholtz library fluids: butenes, the n-alkanes from
// pentane to dodecane, neopentane, isohexane, carbonyl sulfide, acetone,
// nitrous oxide, sulfur dioxide, propylene, methanol, ethanol, the hydrogens,
// carbon monoxide, cyclohexane, sulfur hexafluoride, hydrogen sulfide and the
// refrigerants R23, R116, R123, R124, R142b, R143a, R218, R236fa, R245fa,
// R41 and RC318.
#pragma once

namespace zor {

// Registers the classes of the group with the property factory.
void InstallHelmholtzFluidsGroup2();

}  // namespace zor
