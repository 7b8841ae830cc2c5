// Parameters and locals of user functions and procedures, and the name index
// that finds them while a routine is compiled.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/model.h"
#include "core/values.h"

namespace zor {

// Value of a routine variable that has not been given one.
inline constexpr double kRoutineValueNotSet = kUndefined;

// One parameter or local of a routine. ParVarNo is its number in the routine's
// list (0 the function value, 1..NPars the inputs, then the outputs, then the
// locals); a $COMMON parameter has minus the number of its Main variable.
struct ParRec {
  std::string Name, UCName;
  double Value = kRoutineValueNotSet;
  int32_t ParVarNo = 0;
  int32_t inFuncNo = 0;
  bool IsStringVar = false;
  bool AutoSetUnits = false;
  int16_t Show = 1;
  std::string Units;
  DecForm DisplayF{3, 4};
  std::string AltUnits;      // alternative units shown beside the value
  bool SetUnits = false;     // units given by the user (not set automatically)
  int16_t ArrayNo = -32766;  // first array index; -32766 not an array element
  int16_t ColNo = 0;         // column in the Arrays table, 0 none
  // Solution-window state: selected, and the page rectangle (left, top,
  // right, bottom) where the local was last drawn.
  bool Selected = false;
  int32_t SolnRect[4] = {0, 0, 0, 0};
};

// A new record as the header and the body compiler make them.
ParRec InitNewVariable(int routineNo, int parVarNo, std::string_view name);

// What the user gave one variable of a routine: its units (unless the unit
// check set them), alternative units and display format. Every compile
// builds a routine's list afresh; the variable of the same name takes these
// back, as a variable of Main keeps its record from compile to compile.
struct HeldParInfo {
  std::string Units, AltUnits;
  DecForm DisplayF{3, 4};
  int16_t Show = 1;
  bool SetUnits = false;
};
// By upper-case name.
using HeldParInfoMap = std::unordered_map<std::string, HeldParInfo>;

// Enters what each record of pars carries; a record that carries nothing of
// its own drops its name's entry (units cleared stay cleared).
void HoldParInfo(const std::vector<ParRec>& pars, HeldParInfoMap& held);
// A new record with what held keeps for its name.
ParRec InitNewVariable(int routineNo, int parVarNo, std::string_view name, const HeldParInfoMap& held);

// Whether the record carries something the user gave it (units not set by
// the unit check, alternative units, a display format or a Show of its own).
bool CarriesUserParInfo(const ParRec& p);

// What the user gave the variables of routines that are not compiled now:
// the open document's file brought it, or the routines were dropped for a
// second compiling pass. A routine made by that name takes its entries,
// which then leave the list; the document writes back the rest as it read
// them.
struct SavedParInfo {
  std::string Routine;         // upper-case routine name
  std::string Name;            // the variable's name
  HeldParInfo Info;
  std::vector<uint8_t> Image;  // the stored record as read; empty when made here
};
std::vector<SavedParInfo>& SavedRoutineParInfo();
// Moves the routine's entries into held.
void TakeSavedParInfo(std::string_view routineUC, HeldParInfoMap& held);

// Name index of one routine's parameter list: upper-case name -> ParVarNo.
struct RoutineParameterIndex {
  std::unordered_map<std::string, int32_t> byName;
};

// Rebuilds the index from the list (the locals and the $COMMON parameters).
void RebuildRoutineParameterIndex(RoutineParameterIndex& index, const std::vector<ParRec>& pars,
                                  const std::vector<ParRec>& commonPars);
// ParVarNo of the name (any case) or, in found, false when it is not there.
int32_t FindRoutineParameter(const RoutineParameterIndex& index, std::string_view name, bool& found);
// Enters one name (overwrites an older entry).
void RoutineParameterSlot(RoutineParameterIndex& index, std::string_view name, int32_t parVarNo);

}  // namespace zor
