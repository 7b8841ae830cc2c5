// Data of the built-in ideal-gas records: critical data, triple point and the
// viscosity and conductivity fits with their ranges.
#pragma once

namespace zor {

struct IdealGasTransportRow {
  int gasType;
  const char* name;
  double Tc, Pc, vc, omega, Tf;
  int viscForm;
  double VTL, VTH;
  int condForm;
  double CTL, CTH;
  double visc[6];  // c1..c6
  double cond[7];  // c1..c7
};

// The row of a gas type (201..223), nullptr for other numbers.
const IdealGasTransportRow* TransportRowOfType(int gasType);

}  // namespace zor
