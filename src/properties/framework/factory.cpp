/*
 * Turns substance numbers and names into property objects. A number is served by a registered
 * maker, by a built-in ideal gas class, or by the kind noted in the substance table, and names are
 * matched against that table, the solids and liquids, and the NASA gas records.
 * LookupSubstanceForCompile yields a number only, while ResolveSubstanceObject also replaces the
 * object in an equation's chain by one of the right class. The makers are shared state and must be
 * registered before objects that depend on them are created.
 */
#include "properties/framework/factory.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "core/errors.h"
#include "core/handles.h"
#include "core/model.h"
#include "core/programs.h"
#include "core/substances.h"
#include "core/textutil.h"
#include "properties/framework/idealgas.h"

namespace zor {

namespace {

// Indexed by substance number, with null meaning nothing registered. Being a function-local
// static, it is built on first use, so registering from another static initializer is no problem.
std::array<PropertyClassMaker, kBuiltinSubstanceLast + 1>& Makers() {
  static std::array<PropertyClassMaker, kBuiltinSubstanceLast + 1> m{};
  return m;
}
PropertyClassMaker& SolidLiquidMaker() {
  static PropertyClassMaker m = nullptr;
  return m;
}
PropertyClassMaker& UserFluidMaker() {
  static PropertyClassMaker m = nullptr;
  return m;
}

std::string EntryName(int n) {
  // Tested first because this number has a fixed wording and is not looked up in the table.
  if (n == kSolidLiquidSubstance) return "this solid or liquid";
  if (n >= 0 && n <= SubstanceCount()) return SubstanceTable()[n].Name;
  return "substance " + std::to_string(n);
}

void NotAvailableYet(int n) {
  // The text must be stored before SetError, which is given only the number of the stored message.
  StoredMessageText = "The properties of " + EntryName(n) +
                      " are not available in this version of the program.";
  SetError(kMsgStoredText);
}

// The class of a built-in substance number (0..150) made here; nullptr for
// a number whose class is registered by its own subsystem, or that has none.
std::unique_ptr<PropertyObject> MakeBuiltinClass(int n) {
  switch (n) {
    case 0:  // DEFER: the substance is known only at run time
      return std::make_unique<PropertyObject>();
    // Ideal gases: air and the 22 built-in gases.
    case 1: case 4: case 5: case 6: case 7: case 8: case 9: case 10: case 11: case 12:
    case 13: case 14: case 25: case 27: case 66: case 69: case 70: case 71: case 72:
    case 92: case 94: case 96: case 103:
      return MakeBuiltinIdealGas(n);
    // Water (both formulations), moist air (2, kind 3), the Martin-Hou fluids
    // (kind 2), the Helmholtz library fluids (kind -2) and the brines
    // (112..124, kind 102) come with their own classes, installed with
    // RegisterPropertyClass; without one they answer "not available".
    default:
      return nullptr;
  }
}

// Number of an entry by exact upper-case name, entries 1..count; -1 none.
int FindExact(const std::string& uc) {
  // Entry 0 is skipped, and the first match wins. The comparison is case-sensitive, so callers
  // pass the name in upper case.
  const auto& t = SubstanceTable();
  int count = SubstanceCount();
  for (int k = 1; k <= count; ++k)
    if (t[k].UCName == uc) return k;
  return -1;
}

// Appends a NASA species found at record recNo; -1 with error 375 when full.
int AppendNasaSpecies(const std::string& uc, int recNo) {
  if (SubstanceCount() >= kMaxSubstances - 1) {
    SetPlaceholder(1, "1000");
    SetError(kMsgTooManySubstances);
    MessageHelpContext = kSubstanceHelpContext;
    return -1;
  }
  SubstanceRec rec;
  rec.Name = uc;
  rec.Kind = kSubstanceNasa;
  // For a NASA species this field carries the record number, not a help topic;
  // CreatePropertyObject reads it back to build the NASAGAS object.
  rec.HelpContext = recNo;
  int n = AppendSubstance(std::move(rec));
  if (n < 0) {
    SetPlaceholder(1, "1000");
    MessageHelpContext = kSubstanceHelpContext;
  }
  return n;
}

void NotASubstance(const std::string& name) {
  SetPlaceholder(1, name);
  SetError(kMsgNotASubstance);
  MessageHelpContext = kSubstanceHelpContext;
}

}  // namespace

void RegisterPropertyClass(int substanceNo, PropertyClassMaker maker) {
  // Numbers outside the range, including 0 for the deferred substance, are ignored silently. A
  // second registration replaces the first, and a null maker removes it.
  if (substanceNo >= 1 && substanceNo <= kBuiltinSubstanceLast) Makers()[substanceNo] = maker;
}
void RegisterSolidLiquidClass(PropertyClassMaker maker) { SolidLiquidMaker() = maker; }
void RegisterUserFluidClass(PropertyClassMaker maker) { UserFluidMaker() = maker; }
void ClearRegisteredPropertyClasses() {
  Makers().fill(nullptr);
  SolidLiquidMaker() = nullptr;
  UserFluidMaker() = nullptr;
}

// Takes copies, so later registering or clearing does not alter the snapshot.
RegisteredPropertyClasses SaveRegisteredPropertyClasses() {
  RegisteredPropertyClasses saved;
  saved.builtin.assign(Makers().begin(), Makers().end());
  saved.solidLiquid = SolidLiquidMaker();
  saved.userFluid = UserFluidMaker();
  return saved;
}

void RestoreRegisteredPropertyClasses(const RegisteredPropertyClasses& saved) {
  // Bounded by the smaller size, so a snapshot with fewer entries leaves the remaining makers as
  // they are.
  std::copy_n(saved.builtin.begin(), std::min(saved.builtin.size(), Makers().size()), Makers().begin());
  SolidLiquidMaker() = saved.solidLiquid;
  UserFluidMaker() = saved.userFluid;
}

// The caller owns the result. A number out of range gives nullptr without an error, whereas a
// class that is not registered gives nullptr with one.
std::unique_ptr<PropertyObject> CreatePropertyObject(int n) {
  std::unique_ptr<PropertyObject> obj;
  if (n < 0 || n > kSolidLiquidSubstance) return nullptr;
  if (n == kSolidLiquidSubstance) {
    if (SolidLiquidMaker() == nullptr) {
      NotAvailableYet(n);
      return nullptr;
    }
    obj = SolidLiquidMaker()(n);
  } else if (n <= kBuiltinSubstanceLast) {
    // A registered maker takes precedence over the built-in ideal gas of the same number.
    if (Makers()[n] != nullptr) {
      obj = Makers()[n](n);
    } else {
      obj = MakeBuiltinClass(n);
      if (!obj) {
        NotAvailableYet(n);
        return nullptr;
      }
    }
  } else {
    // The sign of the kind is dropped, and a number past the end of the table is treated as kind
    // 1.
    int kind = n <= SubstanceCount() ? std::abs(SubstanceTable()[n].Kind) : 1;
    if (kind == kSubstanceNasa) {
      obj = std::make_unique<NASAGAS>(SubstanceTable()[n].HelpContext);
    } else if (kind == kSubstanceRealFluid) {
      if (UserFluidMaker() == nullptr) {
        NotAvailableYet(n);
        return nullptr;
      }
      obj = UserFluidMaker()(n);
    } else {
      obj = std::make_unique<JANAFFile>(n);
    }
  }
  if (!obj) return nullptr;
  obj->SubstanceNo = n;
  if (n < kSolidLiquidSubstance && n <= SubstanceCount()) {
    // Marks the table entry as used as soon as an object for it exists.
    SubstanceTable()[n].Used = true;
    // Only numbers below 80 pass on their help topic; in the appended NASA entries the same field
    // is a record number and must not be shown as help.
    obj->HelpContext = n < 80 ? SubstanceTable()[n].HelpContext : 0;
  } else {
    obj->HelpContext = 0;
  }
  obj->NextObject = nullptr;
  return obj;
}

std::vector<std::string>& SolidLiquidNames() {
  static std::vector<std::string> names;
  return names;
}

// Returns the position counted from 1, so that 0 can mean not found; of duplicate names the first
// counts.
int FindSolidLiquid(std::string_view name) {
  std::string uc = UpperCase(TrimBlanks(name));
  const auto& v = SolidLiquidNames();
  for (size_t i = 0; i < v.size(); ++i)
    if (UpperCase(TrimBlanks(v[i])) == uc) return static_cast<int>(i) + 1;
  return 0;
}

// The substance table comes first, then the solids and liquids, then the NASA records, so a table
// entry hides a solid of the same name. solidIndex may be null and is written only when a solid or
// liquid matches.
int LookupSubstanceForCompile(std::string_view name, int* solidIndex) {
  std::string uc = UpperCase(TrimBlanks(name));
  if (int n = FindExact(uc); n > 0) return n;
  if (int k = FindSolidLiquid(uc); k > 0) {
    if (solidIndex) *solidIndex = k;
    return kSolidLiquidSubstance;
  }
  MessageHelpContext = kSubstanceHelpContext;
  int rec = FindNasaGasRecord(uc);
  // An error raised by the search itself stays pending and is not replaced by the one for an
  // unknown name.
  if (ErrorState > 0) return -1;
  // The species joins the table here, so the next lookup of the same name is answered by
  // FindExact.
  if (rec > 0) return AppendNasaSpecies(uc, rec);
  NotASubstance(uc);
  return -1;
}

bool ResolveSubstanceObject(int nameIndex, EquationRec& eqn, PropertyObject*& obj) {
  std::string uc = UpperCase(TrimBlanks(StringByIndex(nameIndex)));
  int n = FindExact(uc);
  int solidIndex = 0;
  // Here the NASA records are searched before the solids and liquids.
  if (n < 0) {
    MessageHelpContext = kSubstanceHelpContext;
    int rec = FindNasaGasRecord(uc);
    if (ErrorState > 0) return false;
    if (rec > 0) {
      n = AppendNasaSpecies(uc, rec);
      if (n < 0) return false;
    } else if (int k = FindSolidLiquid(uc); k > 0) {
      n = kSolidLiquidSubstance;
      solidIndex = k;
    } else {
      NotASubstance(uc);
      return false;
    }
  }
  std::unique_ptr<PropertyObject> fresh = CreatePropertyObject(n);
  if (!fresh) {
    NotASubstance(uc);
    return false;
  }
  if (obj != nullptr) {
    // Holds the string index of the name for table substances, but the position in the solids list
    // for a solid or liquid.
    fresh->ExternalStrNo = n < kSolidLiquidSubstance ? nameIndex : solidIndex;
    // The new object takes over the state of the call, namely its input codes, checking flag and
    // link; this must happen before the old object is freed below.
    fresh->NIndVar = obj->NIndVar;
    fresh->VarType = obj->VarType;
    fresh->CodeCharNo = obj->CodeCharNo;
    fresh->Checking = obj->Checking;
    fresh->NextObject = obj->NextObject;
  }
  fresh->SubstanceNo = n;
  if (n < kSolidLiquidSubstance && SubstanceTable()[n].Kind == kSubstanceBrine) {
    // Code 8 becomes 102, the concentration code that BrineObject searches for; only the first two
    // inputs are changed.
    for (int i = 0; i < 2; ++i)
      if (fresh->VarType[i] == 8) fresh->VarType[i] = 102;
  }
  // The vector owns the objects and NextObject links them by plain pointers, so both must be
  // updated together.
  auto& chain = eqn.PropFuncs;
  for (size_t i = 0; i < chain.size(); ++i) {
    if (chain[i].get() != obj) continue;
    // The predecessor still points to the old object and would be left dangling after the
    // replacement.
    if (i > 0) chain[i - 1]->NextObject = fresh.get();
    // Taken before the move, which leaves fresh empty; the caller's pointer now refers to the new
    // object.
    obj = fresh.get();
    chain[i] = std::move(fresh);  // frees the old object
    return true;
  }
  // Reached when obj is not in this equation's chain: the new object is destroyed on return, and
  // obj stays as it was.
  SetError(kMsgPropertyAllocation);
  return false;
}

}  // namespace zor
