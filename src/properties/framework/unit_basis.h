// The unit basis in effect (UnitInfo()), as the property routines ask for it.
#pragma once
#include "core/options.h"

namespace zor {

// Specific properties per mole.
inline bool Molar() { return UnitInfo().Specific == SpecificType::Molar; }
// Specific properties per unit mass.
inline bool MassBasis() { return UnitInfo().Specific == SpecificType::Mass; }
// The English unit system.
inline bool English() { return UnitInfo().Units == UnitType::Eng; }

}  // namespace zor
