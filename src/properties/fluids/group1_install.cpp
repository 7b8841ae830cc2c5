// Registration of the first group of Helmholtz library fluids.
#include "properties/fluids/group1.h"

#include "properties/fluids/fluid_class.h"
#include "properties/framework/factory.h"

namespace zor {

// Each call passes the MakeFluid instantiation itself, not its result, so registering builds no
// fluid. Where a class and its constants are defined in these sources, the number agrees with the
// ID there, for example 28 for Nitrogen and 90 for Fluorine; keep the two in step.
void InstallHelmholtzFluidsGroup1() {
  RegisterPropertyClass(28, MakeFluid<Nitrogen>);
  RegisterPropertyClass(59, MakeFluid<Argon>);
  RegisterPropertyClass(31, MakeFluid<Oxygen>);
  RegisterPropertyClass(74, MakeFluid<Air_ha>);
  RegisterPropertyClass(142, MakeFluid<R410A>);
  RegisterPropertyClass(143, MakeFluid<R407C>);
  RegisterPropertyClass(144, MakeFluid<R404A>);
  RegisterPropertyClass(145, MakeFluid<R507A>);
  // Ammonia is registered under two numbers, 50 and 41, so both lead to the same class.
  RegisterPropertyClass(50, MakeFluid<ammonia>);
  RegisterPropertyClass(41, MakeFluid<ammonia>);
  RegisterPropertyClass(51, MakeFluid<Methane>);
  RegisterPropertyClass(33, MakeFluid<Helium>);
  // Carbon dioxide likewise answers to both 29 and 43.
  RegisterPropertyClass(29, MakeFluid<CarbonDioxide>);
  RegisterPropertyClass(43, MakeFluid<CarbonDioxide>);
  RegisterPropertyClass(47, MakeFluid<R134a>);
  RegisterPropertyClass(57, MakeFluid<R22_ha>);
  RegisterPropertyClass(37, MakeFluid<R32>);
  RegisterPropertyClass(58, MakeFluid<R152a>);
  RegisterPropertyClass(48, MakeFluid<Ethane>);
  RegisterPropertyClass(55, MakeFluid<NEON>);
  RegisterPropertyClass(75, MakeFluid<XENON>);
  RegisterPropertyClass(87, MakeFluid<KRYPTON>);
  RegisterPropertyClass(125, MakeFluid<Benzene>);
  RegisterPropertyClass(91, MakeFluid<Toluene>);
  RegisterPropertyClass(93, MakeFluid<R227ea>);
  RegisterPropertyClass(60, MakeFluid<IsoPentane>);
  RegisterPropertyClass(90, MakeFluid<Fluorine>);
  RegisterPropertyClass(34, MakeFluid<Ethylene>);
}

}  // namespace zor
