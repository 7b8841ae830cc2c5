// Martin-Hou fluid data: names by fluid index, the coefficient sets of the
// built-in fluids and the cache of coefficient records.
#include <memory>

#include "core/substances.h"
#include "properties/eos/martinhou.h"

namespace zor {

namespace {

// Constant form of a record. Vis and Con hold 13 values while the record's arrays hold 16, so
// LoadFreonData copies element by element.
struct BuiltinSet {
  int index;
  double QQ[66];
  double Vis[13];
  double Con[13];
};

// R11, the classical set of the fluid.
constexpr BuiltinSet kR11 = {
    1,
    {0, 34.57, 57.63811, 43.6322, -42.82356, 36.70663, 0, 0, 42.14702865, -4344.343807,
     -12.84596753, 4.0083725E-03, 0.0313605356, 862.07, 0.078117, 0.0019, -3.126759,
     1.318523E-03, -35.76999, -0.025341, 4.875121E-05, 1.220367, 1.687277E-03, -1.805062E-06, 0,
     -2.35893E-05, 2.448303E-08, -1.478379E-04, 105750400, -94721.03, 0, 4.5, 580, 0, 0.023815,
     2.798823E-04, -2.123734E-07, 5.999018E-11, -336.80703, 50.5418, -0.0918395, 639.5, 848.07,
     0.028927, 292.824, 0},
    {1, 200, 380, 4.3547E-07, 5.11161E-04, -0.050128, 0, 230, 500, 17578, -151.49, 0.44774,
     -4.4568E-04},
    {2, 270, 420, 5.97101E-03, 2.28456E-05, 0, 0, 235, 450, 0.311445649, -1.532608E-03,
     3.742682E-06, -3.7448037E-09},
};

// The sets fitted to reference equations of state by tools/mh_fit.py.
#include "properties/eos/martinhou_fitted.inc"

// R11 is tested first because its set stands apart from the fitted table, which is searched
// linearly by its index field, so the order of its sets is free.
const BuiltinSet* FindSet(int index) {
  if (index == 1) return &kR11;
  for (const BuiltinSet& s : kFittedSets)
    if (s.index == index) return &s;
  return nullptr;
}

// Slot 0 is a blank so that a fluid index addresses its name directly: index 5 gives "R22_MH".
constexpr const char* kNames[kFreonBuiltinCount + 1] = {
    "",           "R11",        "R12",        "R13",       "R14",        "R22_MH",
    "R114",       "R500",       "R502",       "R134a_MH",  "Ammonia_MH", "R123",
    "Nitrogen",   "CarbonDioxide_MH", "Oxygen_MH", "Propane_MH", "Helium_MH", "Methane_MH",
    "Butane",     "R32",        "R141b",      "R407C",     "R410A",      "R404A",
    "R507A",      "R508A",      "R423A",      "R1234yf_MH", "HFE7500"};

// The cache owns the records and callers get raw pointers. Resetting or replacing a slot destroys
// its record, so a pointer taken earlier must not be used afterwards.
std::unique_ptr<FreonPropDataRec>* Cache() {
  static std::unique_ptr<FreonPropDataRec> cache[kFreonCacheSize + 1];
  return cache;
}

}  // namespace

// Only looks up: nullptr means either an index out of range or a record not yet loaded.
FreonPropDataRecPtr FreonCacheEntry(int index) {
  if (index < 1 || index > kFreonCacheSize) return nullptr;
  return Cache()[index].get();
}

void ClearFreonDataCache() {
  for (int i = 0; i <= kFreonCacheSize; ++i) Cache()[i].reset();
}

void InvalidateFreonDataEntry(int index) {
  if (index >= 1 && index <= kFreonCacheSize) Cache()[index].reset();
}

// Used by the user-file reader to install a completely read record.
void StoreFreonDataEntry(int index, std::unique_ptr<FreonPropDataRec> rec) {
  // An index out of range stores nothing, and the record passed in is destroyed on return.
  if (index >= 1 && index <= kFreonCacheSize) Cache()[index] = std::move(rec);
}

// Asks the constant sets, not the cache, so a stored user record does not count.
bool FreonDataAvailable(int index) { return FindSet(index) != nullptr; }

FreonPropDataRecPtr LoadFreonData(int index) {
  if (index < 1 || index > kFreonBuiltinCount) return nullptr;
  // Held by reference so that the move below fills the cache itself.
  auto& slot = Cache()[index];
  if (slot) return slot.get();
  const BuiltinSet* set = FindSet(index);
  if (!set) return nullptr;
  auto rec = std::make_unique<FreonPropDataRec>();
  for (int i = 0; i < 66; ++i) rec->QQ[i] = set->QQ[i];
  // Elements 13 to 15 keep the zeros of the record's initializers.
  for (int i = 0; i < 13; ++i) {
    rec->VisCoef[i] = set->Vis[i];
    rec->ConCoef[i] = set->Con[i];
  }
  // Installed only once filled, so the cache never holds a partly copied set.
  slot = std::move(rec);
  return slot.get();
}

std::string FreonFluidName(int index) {
  if (index >= 1 && index <= kFreonBuiltinCount) return kNames[index];
  if (index >= 29 && index <= kFreonCacheSize && index <= SubstanceCount()) {
    std::string n = SubstanceTable()[index].Name;
    if (n.size() > 30) n.resize(30);
    return n;
  }
  return "";
}

}  // namespace zor
