/*
 * Adapts the factory's free functions to the service interface: lookups, creation and resolution
 * are passed straight on, and clearing the caches goes to the three modules that remember results.
 */
#include "properties/install.h"

#include "equations/propcalls.h"
#include "properties/framework/factory.h"
#include "properties/eos/martinhou.h"
#include "properties/eos/steam_state.h"
#include "properties/eos/geneos.h"

namespace zor {

namespace {

class LibraryPropertyService final : public PropertyService {
 public:
  bool Available() const override { return true; }
  int Lookup(std::string_view name, int* solidIndex) override {
    return LookupSubstanceForCompile(name, solidIndex);
  }
  // The zor:: qualifier is needed: a plain call would find this member and recurse without end.
  int FindSolidLiquid(std::string_view name) override { return zor::FindSolidLiquid(name); }
  std::unique_ptr<PropertyObject> Create(int substanceNo) override { return CreatePropertyObject(substanceNo); }
  bool Resolve(int nameIndex, EquationRec& eqn, PropertyObject*& obj) override {
    return ResolveSubstanceObject(nameIndex, eqn, obj);
  }
  void InvalidateCaches() override {
    InvalidateFreonResult();
    InvalidateLastSteamState();
    InvalidateGenEOSCache();
  }
};
// Only the address is registered, so the object needs static storage.
LibraryPropertyService g_service;

}  // namespace

void InstallPropertyServices() { InstallPropertyService(&g_service); }

}  // namespace zor
