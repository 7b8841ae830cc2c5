#include "properties/install.h"

#include "equations/propcalls.h"
#include "properties/framework/factory.h"
#include "equations/driver.h"
#include "properties/eos/martinhou.h"
#include "properties/eos/steam_nbs.h"
#include "properties/eos/steam_state.h"
#include "properties/eos/geneos.h"
#include "properties/fluids/group1.h"
#include "properties/moistair/moistair.h"
#include "properties/framework/outside_lib.h"
#include "properties/fluids/group2.h"
#include "properties/fluids/group3.h"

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
  InstallPropertyCallCompiler();
  InstallWaterClasses();
  // The real-fluid classes of the library.
  InstallHelmholtzFluidsGroup1();
  InstallHelmholtzFluidsGroup2();
  InstallHelmholtzFluidsGroup3();
  InstallMartinHouFluids();
  InstallMoistAirAndBrines();
  InstallOutsideLibrary();
  // Remembered property states do not outlive a compilation (the unit system
  // or the reference state may have changed).
  static bool hooked = false;
  if (!hooked) {
    hooked = true;
    DriverHooks().BeforeCompile.push_back([] {
      InvalidateFreonResult();
      InvalidateLastSteamState();
      InvalidateGenEOSCache();
    });
  }
}

}  // namespace zor
