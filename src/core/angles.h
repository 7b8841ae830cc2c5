// The factor from the angle unit of the unit settings to radians.
#pragma once

#include "core/options.h"

namespace zor {

// pi/180 to full double precision. The stored factor (UnitInfoRec::RDConv)
// has nine digits, which leaves cos(90 deg) and sin(180 deg) near 1E-8
// instead of at rounding level; conversions take this value instead.
inline constexpr double kExactDegreesToRadians = 0.017453292519943295;

// Radians per unit of angle of u: its factor, with a stored degree factor
// (nine digits or more) taken as pi/180 exactly.
inline double AngleToRadians(const UnitInfoRec& u) {
  const double d = u.RDConv - kExactDegreesToRadians;
  return d < 1e-8 && d > -1e-8 ? kExactDegreesToRadians : u.RDConv;
}

}  // namespace zor
