// The siloxanes MM, D4, D5, MDM and MD4M (Colonna et al. 2006, 2008): the
// twelve-term Span-Wagner form for non-polar fluids with per-fluid
// coefficients, an ideal part integrated from a molar cp0 polynomial with a
// stored reference enthalpy and entropy (273.15 K, 1 kPa), and the GenEOST1
// transport correlations.
#include <cmath>

#include "core/arith.h"
#include "properties/fluids/fluid_class.h"
#include "properties/fluids/group3.h"
#include "properties/fluids/group3_forms.h"

namespace zor {

struct MM::Data {
  FluidConstants c;
  double rhocMolar;  // kmol/m^3 (VCC = 1/(rhocMolar MW))
  double h0, s0;     // kJ/kmol, kJ/(kmol K) of the ideal gas at 273.15 K, 1 kPa
  double F[5];       // cp0 = sum F_k T^k, kJ/(kmol K)
  double a[12];
  double NP[6], Nf[5], Ng[6];
  std::array<double, 13> ConCoef, VisCoef;
  const HelmholtzEquation* (*equation)(const MM::Data&);
};

namespace {

// Exponents of the non-polar short form.
constexpr double kSWt[12] = {0.25, 1.125, 1.5, 1.375, 0.25, 0.875, 0.625, 1.75, 3.625, 3.625,
                             14.5, 12};
constexpr int kSWd[12] = {1, 1, 1, 2, 3, 7, 2, 5, 1, 4, 3, 4};
constexpr int kSWl[12] = {0, 0, 0, 0, 0, 0, 1, 1, 2, 2, 3, 3};

HelmholtzEquation SiloxaneEquation(const MM::Data& s) {
  const double T0 = 273.15, P0 = 1.0;
  const double R = s.c.R, rhoc = 1 / s.c.VCC;
  const double rho0 = P0 * s.c.MW / (R * T0);
  IdealHelmholtz id = IdealFromCp0Poly(
      s.c.TCC, rhoc, T0, rho0,
      {{s.F[0] / R, 0}, {s.F[1] / R, 1}, {s.F[2] / R, 2}, {s.F[3] / R, 3}, {s.F[4] / R, 4}},
      s.h0 / R, s.s0 / R);
  return g3::BuildEquation(std::move(id), s.a, kSWt, kSWd, kSWl);
}

template <const MM::Data& D>
const HelmholtzEquation* EquationOf(const MM::Data&) {
  static const HelmholtzEquation eq = SiloxaneEquation(D);
  return &eq;
}

FluidConstants SiloxaneConstants(int id, double MW, double Tc, double Pc, double rhocMolar,
                                 double Tf, double hfus, double TcorrMin, double TsMin,
                                 double TsMax, double stC, double stX, double dipole) {
  FluidConstants c;
  c.ID = id;
  c.R = 8.314472;
  c.MW = MW;
  c.TCC = Tc;
  c.PCC = Pc;
  c.VCC = 1 / (rhocMolar * MW);
  c.Tf = Tf;
  c.DELTAH_Fusion = hfus;
  c.TCorrMin = TcorrMin;
  c.TCorrMax = 673;
  c.PCorrMax = 30000;
  c.TPlotLow = 300;
  c.TPLotHigh = 600;
  c.TSurTenMin = TsMin;
  c.TSurTenMax = TsMax;
  c.SurTenC = {stC, 0, 0};
  c.SurTenX = {stX, 2, 1};
  c.DipoleV = dipole;
  return c;
}

// Gas polynomials and liquid correlations shared by D4 and the larger
// siloxanes (the latter carry no validity range).
constexpr double kD4ConGas[4] = {-0.01415, 6.7033e-5, 3.7115e-9, 0};
constexpr double kD4VisGas[4] = {-856100, 24239, -3.2718, 0};

std::array<double, 13> Con(double code, double g1, double g2, const double (&gas)[4], double l1,
                           double l2, double c0, double c1, double Tc) {
  return {code, g1, g2, gas[0], gas[1], gas[2], gas[3], l1, l2, c0, c1, Tc, 0};
}
std::array<double, 13> Vis(double code, double g1, double g2, const double (&gas)[4], double l1,
                           double l2, double c0, double c1, double c2, double c3) {
  return {code, g1, g2, gas[0], gas[1], gas[2], gas[3], l1, l2, c0, c1, c2, c3};
}

// Critical temperatures of the equations; D5 (with its critical pressure and
// molar density 0.78909027 kmol/m^3) and MD4M (0.62235694 kmol/m^3) are
// reduced by the values their coefficients were fitted with.
//
// The vapour-pressure coefficients NP of MM, D5 and MD4M are refitted to the
// saturation curves of their own equations (tools/group3_fit_ancillary.py,
// within 0.02 %, 0.1 % and 0.4 % from 230 K to 0.95 Tc); the earlier fits
// were 4 % (D5) to 5 % (MD4M) off at the normal boiling point and turned
// over below 270 K (MM), where no saturation temperature could be found
// for pressures under 1.2 kPa.
constexpr double kMMTc = 518.69997204, kD4Tc = 586.49127187, kD5Tc = 619.23462341,
                 kMDMTc = 564.09, kMD4MTc = 653.2;

extern const MM::Data kMMData, kD4Data, kD5Data, kMDMData, kMD4MData;

constexpr double kMMGasCon[4] = {-0.00955, 6.6223e-5, 1.588e-8, 0};
constexpr double kMMGasVis[4] = {-688000, 25931, -3.8932, 0};

const MM::Data kMMData = {
    SiloxaneConstants(105, 162.37752, kMMTc, 1939.39, 1.87467076, 204.93, 11920, 273, 204.93,
                      kMMTc, 0.04566, 1.272, 0.66),
    1.87467076, 71745.508, 308.48808132,
    {51.894, 0.74134, -0.000416, 7e-8, 0},
    {1.01686012, -2.19713029, 0.75443188, -0.68003426, 0.19082162, 0.0010530133, 0.6284595,
     0.030903042, -0.83948727, -0.20262381, -0.035131597, 0.025902341},
    {-0.01708699249, -7.800408445, 1.433070316, -3.157150258, -4.601692736, 0.1510628629},
    {-239.042, 0.5367108, 2.611506, -3.304297, 5.164473},
    {1.559183, -2935.114, -3.731071, -20.72866, -42.49364, -4.026498},
    Con(2.1, 374, 1000, kMMGasCon, 205, 492, -1.7621, 0.9977, kMMTc),
    Vis(25, 205, 1000, kMMGasVis, 240, 519, -3.3863 - 3, 574.18, 0.0067648, -9.7088e-6),
    EquationOf<kMMData>};

const MM::Data kD4Data = {
    SiloxaneConstants(106, 296.61576, kD4Tc, 1332, 1.03512231, 290.25, 18000, 290.25 + 0.01,
                      290.8, kD4Tc, 0.04293, 1.2097, 0.66),
    1.03512231, -26546.475, -58.34003725,
    {-18.256, 1.4272, -0.0009902, 3e-7, 0},
    {1.05392408, -2.22981918, 0.77573923, -0.6937405, 0.18721557, 0.0004219333, 0.70301835,
     0.047851888, -0.8025348, -0.18968872, -0.022211781, 0.0060103354},
    {-0.001041397, -8.63863, 1.806181, -5.147972, -7.152968, 1.163025},
    {60.49519, 2.331372, -0.1792873, 1.326206, -0.7323191},
    {0.7249374, 401.4073, -2.144159, -20.53463, -94.39305, -6.111888},
    Con(2.1, 448, 1000, kD4ConGas, 290.25, 557, -1.8019, 1.0388, kD4Tc),
    Vis(25, 290.8, 1000, kD4VisGas, 290.25, kD4Tc, 4.9229 - 3, -349.36, -0.013404, 6.271e-6),
    EquationOf<kD4Data>};

const MM::Data kD5Data = {
    SiloxaneConstants(149, 370.7697, kD5Tc, 1161.46, 0.78909027, 226, 121.3 * 370.7697,
                      226 + 0.01, -999, -999, 0.04293, 1.2097, -999),
    0.78909027, -59892.268, -147.07904952,
    {-34.898, 1.8615, -0.0014034, 5e-7, 0},
    {1.40844725, -2.29248044, 0.42851607, -0.73506382, 0.16103808, 0.00029643278, 0.82412481,
     0.15214274, -0.6849589, -0.055703624, 0.01305539, -0.031853761},
    {-0.009447916811, -9.494818473, 3.150399394, -6.533188545, -5.232704137, 2.913261289},
    {4.520157, 2.597657, -0.5914756, 2.042086, -0.7199185},
    {0.8948154, 1248.874, -2.404056, -23.6143, -82.21859, -5.760205},
    Con(2.1, -999, -999, kD4ConGas, -999, -999, -1.8019, 1.0388, kD5Tc),
    Vis(25, -999, -999, kD4VisGas, -999, -999, 4.9229 - 3, -349.36, -0.013404, 6.271e-6),
    EquationOf<kD5Data>};

const MM::Data kMDMData = {
    SiloxaneConstants(127, 236.531, kMDMTc, 1415, 1 / (0.003895 * 236.531), 187.2, 18000, 273,
                      -999, -999, 0.04293, 1.2097, 0.66),
    1 / (0.003895 * 236.531), -18451.1, -34.93910344,
    {298.0991, -0.939, 0.00561135, -8.296264e-6, 4.180745e-9},
    {1.19735372, -2.40380622, 0.3256564, -0.19971259, 0.11206277, 0.00015893999, 0.51234323,
     -0.020660361, -0.38978114, -0.1186931, -0.037203537, 0.018359984},
    {-0.001167951, -8.573557, 2.029998, -4.198722, -8.343438, 6.95597},
    {2.528184, 1.473701, 0.955898, 0.2774644, 0.2708002},
    {0.516011, 278.9987, -1.752585, -18.49619, -87.38288, -6.235635},
    Con(2.1, -999, -999, kD4ConGas, -999, -999, -1.8019, 1.0388, kMDMTc),
    Vis(-999, -999, 1000, kD4VisGas, -999, -999, 4.9229 - 3, -349.36, -0.013404, 6.271e-6),
    EquationOf<kMDMData>};

const MM::Data kMD4MData = {
    SiloxaneConstants(148, 458.99328, kMD4MTc, 877.47, 0.62235694, 214.15, -999, 214.15 + 0.01,
                      290.8, 653.2, 0.04293, 1.2097, -999),
    0.62235694, -130650.898819, -309.581897,
    {-20.071, 2.2285, -0.0013114, 2.862e-7, 0},
    {1.18492421, -1.87465636, -0.06571351, -0.61812689, 0.19535804, 0.0005067874, 1.23544082,
     0.049462708, -0.73685283, -0.19991438, -0.055118673, 0.028325885},
    {0.02710701251, -11.2171865, 5.484093512, -9.857733565, -5.120993539, -3.65785801},
    {2.528184, 1.473701, 0.955898, 0.2774644, 0.2708002},
    {3.419311, -419.867, -6.539855, -34.11323, -43.49871, -3.003638},
    Con(2.1, -999, 999, kD4ConGas, -999, -999, -1.8019, 1.0388, kMD4MTc),
    Vis(-999, -999, 1000, kD4VisGas, -999, -999, 4.9229 - 3, -349.36, -0.013404, 6.271e-6),
    EquationOf<kMD4MData>};

}  // namespace

MM::MM(const Data& d) : data_(&d) {
  StoreFluidConstants(*this, d.c);
  ConCoef = d.ConCoef;
  VisCoef = d.VisCoef;
  Equation = d.equation(d);
  ShiftReference();
  StoreLennardJones(*this, d.c);
}

MM::MM() : MM(kMMData) {}
D4::D4() : MM(kD4Data) {}
D5::D5() : MM(kD5Data) {}
MDM::MDM() : MM(kMDMData) {}
MD4M::MD4M() : MM(kMD4MData) {}

double MM::PSat(double T, double) {
  const double Tr = T / TCC, th = 1 - Tr;
  if (th <= 0) return PCC;
  const double* N = data_->NP;
  return PCC * std::exp((N[0] * Power(th, 0.2) + N[1] * th + N[2] * Power(th, 1.5) +
                         N[3] * Power(th, 2.5) + N[4] * IntPower(5, th) +
                         N[5] * IntPower(8, th)) /
                        Tr);
}

double MM::rho_f(double T) {
  const double th = 1 - T / TCC;
  // At and above the critical temperature the critical density stands in.
  if (th <= 0) return 1 / VCC;
  const double* N = data_->Nf;
  const double rho = (1 + N[0] * IntPower(12, th) + N[1] * Power(th, 0.33) +
                      N[2] * std::sqrt(th) + N[3] * Power(th, 1.5) + N[4] * Power(th, 2.5)) /
                     VCC;
  return Improve_rho(T, rho, 0);
}

double MM::rho_g(double T) {
  const double th = 1 - T / TCC;
  const double* N = data_->Ng;
  return std::exp(N[0] * Power(th, 0.1) + N[1] * Power(th, 13.9) + N[2] * Power(th, 0.2) +
                  N[3] * Power(th, 2.4) + N[4] * Power(th, 5.8) + N[5] * Power(th, 0.8)) /
         VCC;
}

}  // namespace zor
