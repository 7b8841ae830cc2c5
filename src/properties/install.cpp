#include "properties/install.h"

#include "equations/propcalls.h"
#include "properties/framework/factory.h"
#include "equations/driver.h"
#include "properties/eos/martinhou.h"
#include "properties/eos/steam_state.h"
#include "properties/eos/geneos.h"

namespace zor {

void InstallPropertyServices() {
  PropertyFactoryService& s = PropertyFactory();
  s.Lookup = [](std::string_view name, int* solidIndex) {
    return LookupSubstanceForCompile(name, solidIndex);
  };
  s.FindSolidLiquid = [](std::string_view name) { return FindSolidLiquid(name); };
  s.Create = [](int substanceNo) { return CreatePropertyObject(substanceNo); };
  s.Resolve = [](int nameIndex, EquationRec& eqn, PropertyObject*& obj) {
    return ResolveSubstanceObject(nameIndex, eqn, obj);
  };
  // Remembered property states do not outlive a compilation (the unit system
  // or the reference state may have changed).
  DriverHooks().BeforeCompile.push_back([] {
    InvalidateFreonResult();
    InvalidateLastSteamState();
    InvalidateGenEOSCache();
  });
}

}  // namespace zor
