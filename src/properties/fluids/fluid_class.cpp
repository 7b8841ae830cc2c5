// Shared pieces of the Helmholtz library's fluid classes.
#include "properties/fluids/fluid_class.h"

#include <cmath>

#include "core/errors.h"
#include "core/host.h"
#include "core/numformat.h"
#include "core/options.h"
#include "core/substances.h"
#include "core/unitconv.h"

namespace zor {

// Copies every listed field unconditionally, so a constant the fluid leaves out arrives as its
// FluidConstants default, -999 markers included. A field added to that struct needs a line here to
// reach the engine.
void StoreFluidConstants(GenEOS& f, const FluidConstants& c) {
  f.ID = c.ID;
  f.isBlend = c.isBlend;
  f.R = c.R;
  f.TCC = c.TCC;
  f.PCC = c.PCC;
  f.VCC = c.VCC;
  f.MW = c.MW;
  f.Tf = c.Tf;
  f.DELTAH_Fusion = c.DELTAH_Fusion;
  f.DipoleV = c.DipoleV;
  f.TPlotLow = c.TPlotLow;
  f.TPLotHigh = c.TPLotHigh;
  f.TCorrMin = c.TCorrMin;
  f.TCorrMax = c.TCorrMax;
  f.PCorrMax = c.PCorrMax;
  f.TSurTenMin = c.TSurTenMin;
  f.TSurTenMax = c.TSurTenMax;
  f.SurTenC = c.SurTenC;
  f.SurTenX = c.SurTenX;
}

// Each cp0 term adds F(tau) - F(tau0) - (tau - tau0) F'(tau0). F goes into logTau or powers, and
// the rest into a1 and a2, so a term and its slope vanish at the reference state and hR and sR
// keep their meaning there.
IdealHelmholtz IdealFromCp0Poly(double Tc, double rhoc, double T0, double rho0,
                                std::initializer_list<std::pair<double, double>> cpR, double hR,
                                double sR) {
  // alpha0 = hR tau/Tc - sR - 1 + ln(delta tau0/(delta0 tau))
  //          - tau Int(cp0/R tau^-2, tau0..tau) + Int(cp0/R / tau, tau0..tau)
  IdealHelmholtz I;
  const double tau0 = Tc / T0, delta0 = rho0 / rhoc;
  I.a1 = -sR - 1 + std::log(tau0 / delta0);
  I.a2 = hR / Tc;
  I.logTau = -1;
  for (const auto& [c, k] : cpR) {
    // A constant term needs its own case because b below would divide by k = 0. With c = 3.5,
    // logTau becomes 2.5.
    if (k == 0) {
      // F = c ln tau
      I.logTau += c;
      I.a1 += c - c * std::log(tau0);
      I.a2 += -c / tau0;
    } else {
      // F = b tau^-k with b = -c Tc^k / (k (k + 1))
      const double b = -c * std::pow(Tc, k) / (k * (k + 1));
      I.powers.push_back({b, -k});
      const double F0 = b * std::pow(tau0, -k), dF0 = -k * b * std::pow(tau0, -k - 1);
      I.a1 += -F0 + tau0 * dF0;
      I.a2 += -dF0;
    }
  }
  return I;
}

// The result is 0 for x = 0 even when y is 0 or negative, unlike std::pow.
double PosPow(double x, double y) { return x > 0.0 ? std::exp(y * std::log(x)) : 0.0; }

// Fills s only after every refusal has been passed, so on false the caller's struct is untouched
// and must not be used.
bool TransportCallState(GenEOS& f, const PropInfoItems& p, const char* name, int help,
                        TransportStateSI& s) {
  if (f.Checking) return false;
  const int before = ErrorState;
  const int dep = (f.VarType[0] == 4 || f.VarType[1] == 4) ? 3 : 4;
  f.doCalc(f.NIndVar, dep, f.VarType[0], f.VarType[1], p[0], p[1]);
  // An error pending from before does not stop the call. The Key test guards against reading a
  // state that another fluid left in the shared result.
  if ((ErrorState > 0 && before == 0) || GenEOSResult[GenSlot::Key] != f.ID) return false;
  const double x = GenEOSResult[GenSlot::x];
  if (x > 0.001 && x < 0.999) {
    SetPlaceholder(1, name);
    SetPlaceholder(2, FormatNumber(x, DecForm{DecStyle::Auto, 4}));
    if (ErrorState == 0) MessageHelpContext = help;
    SetError(kMsgTwoPhaseUndetermined);
    return false;
  }
  s.x = x;
  s.T = ToSI(Qty::Temperature, GenEOSResult[GenSlot::T]);
  s.P = ToSI(Qty::Pressure, GenEOSResult[GenSlot::P]);
  // The reciprocal is taken in the user's units and then converted as a density. On a molar basis
  // that gives kmol/m^3, which MW turns into kg/m^3.
  double rho = ToSI(Qty::Density, 1.0 / GenEOSResult[GenSlot::v]);
  if (UnitInfo().Specific == SpecificType::Molar) rho *= f.MW;
  s.rho = rho;
  return true;
}

double TransportResult(Qty quantity, double valueSI) {
  // Keeps a marker such as the -999 of FluidFail from being scaled into something that looks like
  // a property value.
  if (ErrorState > 0) return valueSI;
  return FromSI(quantity, valueSI);
}

// Returns the marker so that a model can set the error and leave in one statement.
double FluidFail(int id, const char* text) {
  SetPlaceholder(1, text);
  SetError(id);
  return -999;
}

void AddMixtureWarning(const GenEOS& f, const char* what) {
  const auto& t = SubstanceTable();
  // An ID outside the substance table gives an empty name instead of an out-of-range read, and the
  // warning is still added.
  const std::string name =
      f.ID >= 0 && f.ID < static_cast<int>(t.size()) ? t[static_cast<size_t>(f.ID)].Name : "";
  AddMessageWarning(kMsgMixtureCriticalValue, {name, what}, f.HelpContext);
}

}  // namespace zor
