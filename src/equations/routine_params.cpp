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

void RoutineParameterSlot(RoutineParameterIndex& index, std::string_view name, int32_t parVarNo) {
  index.byName[UpperName(name)] = parVarNo;
}

void RebuildRoutineParameterIndex(RoutineParameterIndex& index, const std::vector<ParRec>& pars,
                                  const std::vector<ParRec>& commonPars) {
  index.byName.clear();
  index.byName.reserve(pars.size() + commonPars.size());
  // Later entries must not hide earlier ones: parameters come first.
  for (const ParRec& p : commonPars) index.byName.emplace(p.UCName, p.ParVarNo);
  for (const ParRec& p : pars) index.byName[p.UCName] = p.ParVarNo;
}

int32_t FindRoutineParameter(const RoutineParameterIndex& index, std::string_view name, bool& found) {
  auto it = index.byName.find(UpperName(name));
  found = it != index.byName.end();
  return found ? it->second : 0;
}

}  // namespace zor
