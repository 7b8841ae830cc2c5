// o-xylene, p-xylene, ethylbenzene (Zhou et al. 2012) and m-xylene (Zhou
// et al. 2012): residual parts of polynomial, exponential and Gaussian bell
// terms, ideal parts of four Planck-Einstein terms in K, unrefined
// ancillaries and the GenEOST1 transport correlations.
#include <cmath>

#include "core/arith.h"
#include "properties/fluids/fluid_class.h"
#include "properties/fluids/group3.h"
#include "properties/fluids/group3_forms.h"

namespace zor {

// Serves four C8H10 isomers from one class: each fluid is a constant record of coefficients, and
// the subclasses differ mainly in the record they pass to the shared constructor. That constructor
// copies the constants and transport coefficients into the object, takes a pointer to the
// Helmholtz equation, and keeps a pointer to the record itself. PSat, rho_f and rho_g later read
// their coefficients through that pointer and scale them with the object's own TCC, PCC and VCC. A
// record must therefore outlive its objects, as the static ones here do.
struct o_xylene::Data {
  FluidConstants c;
  double a1, a2;
  // vx[0] is the constant part of the ideal heat capacity, so ux[0] is only a placeholder; entries
  // 1 to 4 pair a weight with a temperature in K.
  double vx[5], ux[5];
  double n[16], t[16];
  int d[16];
  int nTerms;        // 16, or 15 for m-xylene
  int nPoly;         // polynomial terms before the five exponential ones
  g3::Bell bells[4];
  // Coefficients of PSat, rho_f and rho_g in that order. The matching exponents are written out in
  // those methods, so the order here must follow them.
  double NP[4], Nf[5], Ng[6];
  std::array<double, 13> ConCoef, VisCoef;
  // Held as a function so that the equation is built when a fluid is first constructed, not while
  // the record is being initialized.
  const HelmholtzEquation* (*equation)(const o_xylene::Data&);
};

namespace {

HelmholtzEquation XyleneEquation(const o_xylene::Data& x) {
  IdealHelmholtz id;
  id.a1 = x.a1;
  id.a2 = x.a2;
  // Integrating a constant heat capacity ratio c twice leaves c - 1 on ln(tau): 3.748798 gives
  // 2.748798 for o-xylene.
  id.logTau = x.vx[0] - 1;
  for (int i = 1; i <= 4; ++i)
    if (x.vx[i] != 0) id.planck.push_back({x.vx[i], x.ux[i] / x.c.TCC});
  // Zero marks a term without an exponential factor in delta. With nPoly = 7, indices 7 to 11
  // receive 2, 2, 1, 2, 1, while 0 to 6 (polynomial) and 12 to 15 (bells) stay 0. This needs
  // nTerms = nPoly + 5 + 4.
  int l[16] = {};
  const int lExp[5] = {2, 2, 1, 2, 1};
  for (int k = 0; k < 5; ++k) l[x.nPoly + k] = lExp[k];
  const size_t n = static_cast<size_t>(x.nTerms);
  // The spans stop at nTerms, which keeps m-xylene's padding slot out of the equation.
  return g3::BuildEquation(std::move(id), std::span(x.n, n), std::span(x.t, n),
                           std::span(x.d, n), std::span(l, n), std::span(x.bells, 4));
}

// The record is a template argument so that each fluid gets its own static equation; the unnamed
// parameter only fits the signature of Data::equation.
template <const o_xylene::Data& D>
const HelmholtzEquation* EquationOf(const o_xylene::Data&) {
  // Built on the first call and then shared by all objects of the fluid, so the returned pointer
  // stays valid and must not be deleted.
  static const HelmholtzEquation eq = XyleneEquation(D);
  return &eq;
}

// Gathers what the isomers have in common, such as the molar mass and the 700 K upper limit.
// Arguments are positional, and -999 stands for a value that is not given.
FluidConstants XyleneConstants(int id, double Tc, double Pc, double rhocMolar, double Tf,
                               double hfus, double Pmax, double Tplot, double TsMin,
                               double stC, double stX, double dipole, double sLJ, double ek) {
  FluidConstants c;
  c.ID = id;
  c.R = 8.314472;
  c.MW = 106.165;
  c.TCC = Tc;
  c.PCC = Pc;
  // Critical density arrives in kmol/m3 and becomes a specific volume: 2.6845 * 106.165 = 285.0
  // kg/m3, or 0.003509 m3/kg for o-xylene.
  c.VCC = 1 / (rhocMolar * 106.165);
  c.Tf = Tf;
  c.DELTAH_Fusion = hfus;
  c.TCorrMin = Tf;
  c.TCorrMax = 700;
  c.PCorrMax = Pmax;
  c.TPlotLow = Tplot;
  c.TPLotHigh = 700;
  c.TSurTenMin = TsMin;
  c.TSurTenMax = Tc;
  c.SurTenC = {stC, 0, 0};
  // Only the first surface tension coefficient is nonzero, so the two trailing exponents of 1 are
  // fillers.
  c.SurTenX = {stX, 1, 1};
  c.DipoleV = dipole;
  c.sigmaLJ = sLJ;
  c.ek = ek;
  return c;
}

// Con and Vis fill fixed slots of a 13-entry array. Both share the order up to slot 10;
// conductivity then ends with Tc and 0, where viscosity has c2 and c3.
std::array<double, 13> Con(double g0, double g1, double g2, double l1, double l2, double c0,
                           double c1, double Tc) {
  return {2.1, 400, 825, g0, g1, g2, 0, l1, l2, c0, c1, Tc, 0};
}
std::array<double, 13> Vis(double t1, double g0, double g1, double g2, double l1, double l2,
                           double c0, double c1, double c2, double c3) {
  return {25, t1, 1000, g0, g1, g2, 0, l1, l2, c0, c1, c2, c3};
}


// The initializers call ordinary functions, so the records may be filled only at program start-up;
// a static object in another source file should not construct these fluids.
extern const o_xylene::Data kOXylene, kPXylene, kEthylbenzene, kMXylene;

// Enthalpies of fusion in kJ/kmol: 13.6 kJ/mol (o-xylene), 17.1 kJ/mol
// (p-xylene) and 9.2 kJ/mol (ethylbenzene).
const o_xylene::Data kOXylene = {
    XyleneConstants(131, 630.259, 3737.5, 2.6845, 248, 13600, 70000, 280, 250, 0.0662, 1.2596,
                    0.45, -999, -999),
    10.137376, -0.91282993,
    {3.748798, 4.754892, 6.915052, 25.84813, 10.93886}, {0, 225, 627, 1726, 4941},
    {0.0036765156, -0.13918171, 0.014104203, 1.5398899, -2.3600925, -0.44359159, 0.19596977,
     -1.0909408, -0.21890801, 1.1179223, -0.93563815, -0.018102996, 1.4172368, -0.57134695,
     -0.081944041, -40.682878},
    {1, 0.6, 0.91, 0.3, 0.895, 1.167, 0.435, 2.766, 3.8, 1.31, 3, 0.77, 1.41, 4.8, 1.856, 2},
    {5, 1, 4, 1, 1, 2, 3, 1, 3, 2, 2, 7, 1, 1, 3, 3},
    16, 7,
    {{1.1723, 2.442, 1.2655, 0.552}, {1.095, 1.342, 0.3959, 0.728},
     {1.6166, 3, 0.7789, 0.498}, {20.4, 450, 1.162, 0.894}},
    {-7.6923, 2.03118, -2.714803, -2.938038},
    {-8.345032, 0.6025182, 2.492648, -1.402329, 1.578491},
    {0.6141833, -45.42527, -1.710523, -13.32963, -59.78212, -6.104771},
    Con(-0.00979, 7.4087e-5, 1.8418e-8, 248, 600, -1.7372, 1.0282, 630.259),
    Vis(248, -1976300, 28022, -5.9293, 265, 630, -10.8805, 1250, 0.016116, -1.3993e-5),
    EquationOf<kOXylene>};

const o_xylene::Data kPXylene = {
    XyleneConstants(133, 616.168, 3531.5, 2.69392, 286.4, 17100, 200000, 290, 180, 0.0625,
                    1.225, 0, 4.428, 490),
    5.9815241, -0.52477835,
    {5.2430504, 5.2291378, 19.549862, 16.656178, 5.939091}, {0, 414, 1256, 2649, 6681},
    {0.0010786811, -0.103161822, 0.0421544125, 1.47865376, -2.4266, -0.46575193, 0.190290995,
     -1.06376565, -0.209934069, 1.25159879, -0.951328356, -0.0269980032, 1.3710318,
     -0.494160616, -0.0724317468, -3.69464746},
    {1, 0.83, 0.83, 0.281, 0.932, 1.1, 0.443, 2.62, 2.5, 1.2, 3, 0.778, 1.13, 4.5, 2.2, 2},
    {5, 1, 4, 1, 1, 2, 3, 1, 3, 2, 2, 7, 1, 1, 3, 3},
    16, 7,
    {{1.179, 2.445, 1.267, 0.54944}, {1.065, 1.483, 0.4242, 0.7234},
     {1.764, 4.971, 0.864, 0.4926}, {13.675, 413, 1.1465, 0.8459}},
    {-7.850404, 2.218323, -2.762186, -3.172874},
    {-7.844477, 1.217126, 1.356925, -0.1571197, 0.5390365},
    {1.143307, 91.71092, -2.675329, -14.64195, -57.90842, -5.321212},
    Con(-0.0087, 4.7349e-5, 5.8829e-8, 286, 585, -1.7354, 1.0254, 616.168),
    Vis(286, -1722600, 25098, -2.8232, 288, 616.168, -12.4655, 1440, 0.01991, -1.6994e-5),
    EquationOf<kPXylene>};

// The last ideal weight is 0, so XyleneEquation skips it and this fluid has three Planck-Einstein
// terms; its paired 1 has no effect.
const o_xylene::Data kEthylbenzene = {
    XyleneConstants(132, 617.12, 3622.4, 2.741016, 178.2, 9200, 60000, 280, 180, 0.06575,
                    1.2596, 0.24, -999, -999),
    5.70409, -0.52414353,
    {5.2557889, 9.7329909, 11.201832, 25.440749, 0}, {0, 585, 4420, 1673, 1},
    {0.0018109418, -0.076824284, 0.041823789, 1.5059649, -2.4122441, -0.47788846, 0.18814732,
     -1.0657412, -0.20797007, 1.1222031, -0.99300799, -0.027300984, 1.3757894, -0.44477155,
     -0.07769742, -2.16719},
    {1, 1, 0.92, 0.27, 0.962, 1.033, 0.513, 2.31, 3.21, 1.26, 2.29, 1, 0.6, 3.6, 2.1, 0.5},
    {5, 1, 4, 1, 1, 2, 3, 1, 3, 2, 2, 7, 1, 1, 3, 3},
    16, 7,
    {{1.178, 2.437, 1.2667, 0.5494}, {1.07, 1.488, 0.4237, 0.7235},
     {1.775, 4, 0.8573, 0.493}, {15.45, 418.6, 1.15, 0.8566}},
    {-7.815898, 2.491897, -3.278066, -2.629457},
    {-17.66248, 1.435384, 0.9804764, 0.02871542, 0.5237585},
    {0.7386942, 111.9659, -2.146268, -14.44333, -58.39452, -5.369413},
    Con(-0.00797, 4.0572e-5, 6.7289e-8, 178, 586, -1.7498, 1.0437, 617.12),
    Vis(409, -426700, 24735, -5.4264, 210, 617.12, -8.2585, 830.65, 0.010784, -1.0618e-5),
    EquationOf<kEthylbenzene>};

// One polynomial term fewer than the others: exponentials start at index 6 and bells at 11, and
// the final 0 in n, t and d is padding.
const o_xylene::Data kMXylene = {
    XyleneConstants(134, 616.89, 3534.6, 2.665, 225.3, -999, 200000, 280, 225, 0.06484,
                    1.2596, 0.3, 5.433, 502),
    12.652887, 0.45975624,
    {2.169909, 4.44312, 2.862794, 24.83298, 16.26077}, {0, 160, 190, 1333, 3496},
    {1.2791017e-5, 0.041063111, 1.505996, -2.3095875, -0.46969, 0.171031, -1.001728,
     -0.3945766, 0.6970578, -0.3002876, -0.024311, 0.815488, -0.330647, -0.123393, -0.54661, 0},
    {1, 0.91, 0.231, 0.772, 1.205, 0.323, 2.7, 3.11, 0.768, 4.1, 0.818, 2, 2.9, 3.83, 0.5, 0},
    {8, 4, 1, 1, 2, 3, 1, 3, 2, 2, 7, 1, 1, 3, 3, 0},
    15, 6,
    {{1.0244, 1.66, 1.1013, 0.713}, {1.3788, 1.9354, 0.6515, 0.9169},
     {0.9806, 1.0323, 0.4975, 0.6897}, {6.3563, 78, 1.26, 0.7245}},
    {-8.820394, 5.856725, -9.464749, 8.46599},
    {1.802233, 1.488427, 1.000431, 0.2844473, 0.08462287},
    {0.5607647, -125.9737, -1.845056, -14.66573, -56.20071, -5.682031},
    Con(-0.00375, 2.9995e-5, 7.4603e-8, 225, 600, -1.7286, 1.0193, 616.89),
    Vis(250, -2162000, 27820, -6.0531, 225, 616.89, -9.0517, 924.6, 0.012583, -1.185e-5),
    EquationOf<kMXylene>};

}  // namespace

// Constants, correlations and equation are all set before ShiftReference runs; keep that order
// when adding a step.
o_xylene::o_xylene(const Data& d) : data_(&d) {
  StoreFluidConstants(*this, d.c);
  ConCoef = d.ConCoef;
  VisCoef = d.VisCoef;
  Equation = d.equation(d);
  ShiftReference();
  StoreLennardJones(*this, d.c);
}

o_xylene::o_xylene() : o_xylene(kOXylene) {}
p_xylene::p_xylene() : o_xylene(kPXylene) {}
ethylbenzene::ethylbenzene() : o_xylene(kEthylbenzene) {}
// The body runs after the shared constructor, so its assignment replaces whatever the record's
// -999 left in the field.
m_xylene::m_xylene() : o_xylene(kMXylene) {
  // No enthalpy of fusion is given: the field stays 0 (the operation then
  // reports that the data are not available).
  DELTAH_Fusion = 0;
}

// Wagner form: ln(P/Pc) is a series in 1 - T/Tc divided by T/Tc. The quality argument is ignored,
// so bubble and dew pressure are equal. For o-xylene at 0.9 Tc the series is -0.7136, the exponent
// -0.7929 and P about 1691 kPa.
double o_xylene::PSat(double T, double) {
  const double Tr = T / TCC, th = 1 - Tr;
  // At and above Tc the result is held at Pc, which also keeps negative bases out of the
  // fractional powers.
  if (th <= 0) return PCC;
  const double* N = data_->NP;
  return PCC * std::exp((N[0] * th + N[1] * Power(th, 1.5) + N[2] * Power(th, 2.5) +
                         N[3] * IntPower(5, th)) /
                        Tr);
}

// The series gives the density ratio directly, without an exponential. For o-xylene at 0.9 Tc it
// sums to 2.031, so the liquid density is about 579 kg/m3.
double o_xylene::rho_f(double T) {
  const double th = 1 - T / TCC;
  if (th <= 0) return 1 / VCC;
  const double* N = data_->Nf;
  return (1 + N[0] * IntPower(12, th) + N[1] * Power(th, 0.33) + N[2] * std::sqrt(th) +
          N[3] * Power(th, 1.5) + N[4] * Power(th, 2.5)) /
         VCC;
}

// Here the series is the logarithm of the density ratio. It vanishes at Tc, where the curve meets
// rho_f at 1/VCC. For o-xylene at 0.9 Tc it is -1.612, giving about 56.8 kg/m3.
double o_xylene::rho_g(double T) {
  const double th = 1 - T / TCC;
  const double* N = data_->Ng;
  return std::exp(N[0] * Power(th, 0.1) + N[1] * Power(th, 13.9) + N[2] * Power(th, 0.2) +
                  N[3] * Power(th, 2.4) + N[4] * Power(th, 5.8) + N[5] * Power(th, 0.8)) /
         VCC;
}

}  // namespace zor
