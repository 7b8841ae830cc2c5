// The unit check's view of user functions and procedures: their parameters,
// results and locals as the routine table holds them, the locals made for
// array elements with computed subscripts, and the units that automatic unit
// setting and direct assignments inside a routine give its variables.
#pragma once
#include <string>

#include "units/check/unitcheck.h"

namespace zor {

// Reads the routine table of the compiler. Routine numbers are slots of
// RoutineTable(); parameter numbers are ParVarNo (0 the function value).
class RoutineUnitServices : public UnitCheckServices {
 public:
  int RoutineCount() override;
  bool Routine(int routineNo, UnitCheckRoutine& out) override;
  // i is the ParVarNo of the record, as the routine-variable operand holds it.
  bool RoutineParameter(int routineNo, int i, UnitCheckParam& out) override;
  bool RoutineArrayElement(int routineNo, const std::string& ucName, UnitCheckParam& out) override;
  bool SetRoutineParameterUnits(int routineNo, const std::string& name,
                                const std::string& units) override;
};

// Installs the services above for the unit check, and the hook through which
// a direct assignment inside a routine (x := 3 [m], a units comment) gives
// the routine variable its units.
void InstallRoutineUnitChecks();

}  // namespace zor
