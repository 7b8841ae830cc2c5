// Registration of the third group of Helmholtz library fluids.
#include "properties/fluids/fluid_class.h"
#include "properties/fluids/group3.h"
#include "properties/framework/factory.h"

namespace zor {

// Pairs each id with the MakeFluid instance of a class. Ids 39 and 40 are second entries for
// Propane and n_butane, whose constant tables carry 52 and 54.
void InstallHelmholtzFluidsGroup3() {
  RegisterPropertyClass(52, MakeFluid<Propane>);
  RegisterPropertyClass(39, MakeFluid<Propane>);
  RegisterPropertyClass(54, MakeFluid<n_butane>);
  RegisterPropertyClass(40, MakeFluid<n_butane>);
  RegisterPropertyClass(53, MakeFluid<Isobutane>);
  RegisterPropertyClass(105, MakeFluid<MM>);
  RegisterPropertyClass(106, MakeFluid<D4>);
  RegisterPropertyClass(149, MakeFluid<D5>);
  RegisterPropertyClass(127, MakeFluid<MDM>);
  RegisterPropertyClass(148, MakeFluid<MD4M>);
  RegisterPropertyClass(131, MakeFluid<o_xylene>);
  RegisterPropertyClass(133, MakeFluid<p_xylene>);
  RegisterPropertyClass(132, MakeFluid<ethylbenzene>);
  RegisterPropertyClass(134, MakeFluid<m_xylene>);
  // From here on each id equals the first argument of the fluid's Constants call, such as 73 in
  // kR125 or 135 in kDmc, so a change to one belongs in both places.
  RegisterPropertyClass(73, MakeFluid<R125>);
  RegisterPropertyClass(129, MakeFluid<R1234yf>);
  RegisterPropertyClass(109, MakeFluid<R1234ze>);
  RegisterPropertyClass(130, MakeFluid<R143m>);
  RegisterPropertyClass(136, MakeFluid<R161>);
  RegisterPropertyClass(126, MakeFluid<DimethylEther>);
  RegisterPropertyClass(135, MakeFluid<dimethylcarbonate>);
}

}  // namespace zor
