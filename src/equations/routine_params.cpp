/*
 * Builds the records of a routine's parameters and locals and carries the user's units and formats
 * from one compile to the next. HoldParInfo collects them from the old list, TakeSavedParInfo adds
 * those kept for a routine that was absent, and the second InitNewVariable puts them on the new
 * record of the same upper-case name. The index functions map names to parameter numbers.
 */
#include "equations/routine_params.h"

#include "equations/string_names.h"

namespace zor {

ParRec InitNewVariable(int routineNo, int parVarNo, std::string_view name) {
  ParRec p;
  p.Name = std::string(name.substr(0, kMaxNameLength));
  p.UCName = UpperName(p.Name);
  p.ParVarNo = parVarNo;
  p.inFuncNo = routineNo;
  p.IsStringVar = IsStringParameterName(p.Name);
  if (p.IsStringVar) p.DisplayF = DecForm{4, 4};
  return p;
}

bool CarriesUserParInfo(const ParRec& p) {
  // Comparing with a fresh record of the same name keeps the differing default format of string
  // variables from counting as the user's.
  const ParRec fresh = InitNewVariable(p.inFuncNo, p.ParVarNo, p.Name);
  const bool ownUnits = !p.AutoSetUnits && !p.Units.empty();
  return ownUnits || p.SetUnits || !p.AltUnits.empty() || p.DisplayF != fresh.DisplayF || p.Show != fresh.Show;
}

void HoldParInfo(const std::vector<ParRec>& pars, HeldParInfoMap& held) {
  for (const ParRec& p : pars) {
    if (p.UCName.empty()) continue;
    const bool ownUnits = !p.AutoSetUnits && !p.Units.empty();
    if (CarriesUserParInfo(p))
      held[p.UCName] = HeldParInfo{ownUnits ? p.Units : std::string(), p.AltUnits, p.DisplayF, p.Show, p.SetUnits};
    else
      held.erase(p.UCName);
  }
}

std::vector<SavedParInfo>& SavedRoutineParInfo() {
  static std::vector<SavedParInfo> list;
  return list;
}

void TakeSavedParInfo(std::string_view routineUC, HeldParInfoMap& held) {
  auto& list = SavedRoutineParInfo();
  // The predicate copies a matching entry and then has it erased, so it is handed over once.
  std::erase_if(list, [&](const SavedParInfo& s) {
    if (s.Routine != routineUC) return false;
    held[UpperName(s.Name)] = s.Info;
    return true;
  });
}

ParRec InitNewVariable(int routineNo, int parVarNo, std::string_view name, const HeldParInfoMap& held) {
  ParRec p = InitNewVariable(routineNo, parVarNo, name);
  const auto it = held.find(p.UCName);
  if (it == held.end()) return p;
  const HeldParInfo& h = it->second;
  p.Units = h.Units;
  p.AltUnits = h.AltUnits;
  p.DisplayF = h.DisplayF;
  p.Show = h.Show;
  p.SetUnits = h.SetUnits;
  return p;
}

void RoutineParameterSlot(RoutineParameterIndex& index, std::string_view name, int32_t parVarNo) {
  index.byName[UpperName(name)] = parVarNo;
}

void RebuildRoutineParameterIndex(RoutineParameterIndex& index, const std::vector<ParRec>& pars,
                                  const std::vector<ParRec>& commonPars) {
  index.byName.clear();
  index.byName.reserve(pars.size() + commonPars.size());
  // Later entries must not hide earlier ones: parameters come first.
  for (const ParRec& p : commonPars) index.byName.emplace(p.UCName, p.ParVarNo);
  // Assignment overwrites what emplace put in, so a parameter wins over a $COMMON name.
  for (const ParRec& p : pars) index.byName[p.UCName] = p.ParVarNo;
}

// found is needed because 0 is a valid number, that of the function value.
int32_t FindRoutineParameter(const RoutineParameterIndex& index, std::string_view name, bool& found) {
  auto it = index.byName.find(UpperName(name));
  found = it != index.byName.end();
  return found ? it->second : 0;
}

}  // namespace zor
