// Property function calls in the equation compiler: Enthalpy(Air, T=300),
// Entropy(CO2, T=T1, P=P1), MolarMass(Water), T_sat(R134a)... The substance
// is resolved here, once; the property object made for it joins the chain of
// the equation being compiled (EquationRec::PropFuncs, in call order), and
// the call is rewritten into the plain form that the conversion compiles:
//   code char ( [sub-code ,] value1 , ... , valueN , substance )
// where the substance is a string constant, a string variable (substance
// given at run time) or 0 (a solid or liquid, known by its index).
//
// The property classes live in a later subsystem: their factory reaches this
// compiler (and the evaluator) through PropertyService, installed at
// start-up.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/property_object.h"

namespace zor {

struct EquationRec;

// What the compiler, the directives and the evaluator need of the property
// library, which is built after them. The default (nothing installed) has no
// substances: property calls compile to message 100, "Property functions are
// not available in this version.", and there are no caches to drop.
class PropertyService {
 public:
  virtual ~PropertyService() = default;
  // False for the default: no property library is installed.
  virtual bool Available() const { return false; }
  // Substance number of a name: table entries 1..999, 1000 for a solid or
  // liquid (with *solidIndex set), -1 with the error state set (unknown name,
  // full table). May append a NASA species to the substance table.
  virtual int Lookup(std::string_view /*name*/, int* /*solidIndex*/) { return -1; }
  // 1-based index of a solid or liquid name, 0 when it is none.
  virtual int FindSolidLiquid(std::string_view /*name*/) { return 0; }
  // A new object of a substance number, nullptr with the error state set.
  virtual std::unique_ptr<PropertyObject> Create(int /*substanceNo*/) { return nullptr; }
  // Replaces obj (an object of eqn's chain) by one for the substance named
  // by string constant nameIndex; obj then points at the new object.
  virtual bool Resolve(int /*nameIndex*/, EquationRec& /*eqn*/, PropertyObject*& /*obj*/) { return false; }
  // Drops the remembered property states (run at the start of every
  // compilation and when the unit system changes: units or the reference
  // state may differ).
  virtual void InvalidateCaches() {}
};
PropertyService& PropertyFactory();
void InstallPropertyService(PropertyService* s);  // nullptr: the default

// Installs CompilePropertyCall in NameCompilers().
void InstallPropertyCallCompiler();

// The name compiler: takes a property function name followed by "(".
bool CompilePropertyCall(std::string& text, int& pos, const std::string& ucName);

// The operation of a property code and sub-code (PropertyOp::Done when the
// pair names none). Cp and SpecHeat share SpecHeat; isIdealGas also serves
// FluidType$; Density is 1/Volume.
PropertyOp PropertyOperation(int code, int sub);
// The operation the compiler tries once on a new object (inputs of 1.0), or
// PropertyOp::Done for the calls that are not tried.
PropertyOp CheckedPropertyOperation(int code, int sub, int substanceNo);

// Indicator codes of the letters T P H U S V X C K B D W R (0 for others).
int PropertyIndicatorCode(char letter);

}  // namespace zor
