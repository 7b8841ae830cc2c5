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
// compiler (and the evaluator) through PropertyFactoryService, installed at
// start-up.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/property_object.h"

namespace zor {

struct EquationRec;

struct PropertyFactoryService {
  // Substance number of a name: table entries 1..999, 1000 for a solid or
  // liquid (with *solidIndex set), -1 with the error state set (unknown name,
  // full table). May append a NASA species to the substance table.
  std::function<int(std::string_view name, int* solidIndex)> Lookup;
  // 1-based index of a solid or liquid name, 0 when it is none.
  std::function<int(std::string_view name)> FindSolidLiquid;
  // A new object of a substance number, nullptr with the error state set.
  std::function<std::unique_ptr<PropertyObject>(int substanceNo)> Create;
  // Replaces obj (an object of eqn's chain) by one for the substance named
  // by string constant nameIndex; obj then points at the new object.
  std::function<bool(int nameIndex, EquationRec& eqn, PropertyObject*& obj)> Resolve;
};
// The installed service; empty members until the property code installs it.
PropertyFactoryService& PropertyFactory();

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
