// Ethane (Buecker and Wagner 2006, transport of GenEOST2) and the noble
// gases neon, xenon and krypton (transport of GenEOST1). Xenon and krypton
// share a residual polynomial whose blocks are added only inside given
// regions of the (delta, tau) plane, and an ideal part that gains a function
// of tau in the compressed liquid.
#include <cmath>

#include "core/arith.h"
#include "core/errors.h"
#include "properties/fluids/fluid_class.h"
#include "properties/fluids/group1.h"

namespace zor {

namespace {

// Ethane: Buecker-JPCRD-2006 (tools/make_helmholtz_tables.py Ethane.json --no-ancillaries)
// Tc = 305.322 K, pc = 4872.2 kPa, rhoc = 6.856886685 mol/dm^3 = 206.1800000067324 kg/m^3, M = 30.069039999999998 kg/kmol,
// R = 8.314472 kJ/(kmol K), Ttriple = 90.368 K, Tmax = 675 K, pmax = 900000 kPa
const ResidualHelmholtz::PowerTerm kEthanePower[] = {
    // n, d, t, l[, g]
    {0.83440745735241, 1, 0.25, 0},  // 1
    {-1.4287360607171, 1, 1, 0},  // 2
    {0.34430242210927, 2, 0.25, 0},  // 3
    {-0.42096677920265, 2, 0.75, 0},  // 4
    {0.012094500886549, 4, 0.75, 0},  // 5
    {-0.57976201597341, 1, 2, 1},  // 6
    {-0.033127037870838, 1, 4.25, 1},  // 7
    {-0.1175165489413, 2, 0.75, 1},  // 8
    {-0.11160957833067, 2, 2.25, 1},  // 9
    {0.062181592654406, 3, 3, 1},  // 10
    {0.098481795434443, 6, 1, 1},  // 11
    {-0.098268582682358, 6, 1.25, 1},  // 12
    {-0.00023977831007049, 7, 2.75, 1},  // 13
    {0.00069885663328821, 9, 1, 1},  // 14
    {1.9665987803305e-05, 10, 2, 1},  // 15
    {-0.014586152207928, 2, 2.5, 2},  // 16
    {0.046354100536781, 4, 5.5, 2},  // 17
    {0.0060764622180645, 4, 7, 2},  // 18
    {-0.0026447330147828, 5, 0.5, 2},  // 19
    {-0.042931872689904, 5, 5.5, 2},  // 20
    {0.0029987786517263, 6, 2.5, 2},  // 21
    {0.005291933517501, 8, 4, 2},  // 22
    {-0.0010383897798198, 9, 2, 2},  // 23
    {-0.054260348214694, 2, 10, 3},  // 24
    {-0.21959362918493, 3, 16, 3},  // 25
    {0.35362456650354, 3, 18, 3},  // 26
    {-0.12477390173714, 3, 20, 3},  // 27
    {0.18425693591517, 4, 14, 3},  // 28
    {-0.16192256436754, 4, 18, 3},  // 29
    {-0.082770876149064, 5, 12, 3},  // 30
    {0.050160758096437, 5, 19, 3},  // 31
    {0.0093614326336655, 6, 7, 3},  // 32
    {-0.00027839186242864, 11, 15, 3},  // 33
    {2.3560274071481e-05, 14, 9, 3},  // 34
    {0.0039238329738527, 3, 26, 4},  // 35
    {-0.00076488325813618, 3, 28, 4},  // 36
    {-0.004994430444073, 4, 28, 4},  // 37
    {0.0018593386407186, 8, 22, 4},  // 38
    {-0.00061404353331199, 10, 13, 4},  // 39
};
// Gaussian terms of the usual form n delta^d tau^t exp(-alpha (delta - epsilon)^2 - beta (tau -
// gamma)^2). They are centred on delta = 1, and the steep beta confines them to a narrow band of
// tau around gamma, so they shape the near-critical region and fade outside it: at delta = 1.5,
// alpha = 15 leaves a factor of exp(-3.75), about 0.02.
const ResidualHelmholtz::GaussianTerm kEthaneGauss[] = {
    // n, d, t, alpha, epsilon, beta, gamma
    {-0.0023312179367924, 1, 0, 15, 1, 150, 1.05},  // 40
    {0.002930104790876, 1, 3, 15, 1, 150, 1.05},  // 41
    {-0.00026912472842883, 3, 3, 15, 1, 150, 1.05},  // 42
    {184.13834111814, 3, 0, 20, 1, 275, 1.22},  // 43
    {-10.397127984854, 2, 3, 20, 1, 400, 1.16},  // 44
};

// Built on the first call and kept for the life of the program, so the constructor can store a
// plain pointer to it and the Ethane objects share one equation.
const HelmholtzEquation& EthaneEquation() {
  // The first three numbers are the ideal part's constant, its factor on tau and its factor on ln
  // tau. The pairs are n and theta of the terms n ln(1 - exp(-theta tau)). Empty braces hold the
  // place of term kinds that ethane does not use.
  static const HelmholtzEquation eq = HelmholtzEquation::Make(
      {9.212802589, -4.68224855, 3.003039265,
       {},
       {{1.117433359, 1.4091052332}, {3.467773215, 4.0099170712}, {6.94194464, 6.5967098342},
        {5.970850948, 13.9798102659}},
       {}},
      kEthanePower, kEthaneGauss);
  return eq;
}

// Saturation curve fits, filled once by the lambda. Their reducing values 305.3221, 4872.2 and
// 206.18 repeat TCC, PCC and 1 / VCC from kEthane, so a change in one place needs the same change
// in the other.
const SaturationAncillaries& EthaneAncillaries() {
  static const SaturationAncillaries a = [] {
    SaturationAncillaries s;
    s.pSat = {Ancillary::PressureExp, 305.3221, 4872.2, true,
              {-6.48647577, 1.47010078, -1.66261122, 3.57898378, -4.79105705},
              {1, 1.5, 2.5, 3.5, 4}};
    s.rhoL = {Ancillary::DensityExp, 305.3221, 206.18, false,
              {1.56138026, -0.381552776, 0.078537204, 0.0370315089},
              {0.329, 2.0 / 3, 4.0 / 3, 19.0 / 6}};
    s.rhoV = {Ancillary::DensityExp, 305.3221, 206.18, true,
              {-1.89879145, -3.65459262, 0.850562745, 0.363965487, -1.50005943, -2.26690389},
              {0.346, 5.0 / 6, 1, 2, 3, 5}};
    // Asks for the fitted densities to be refined, not used as they come out of the fits.
    s.improveDensities = true;
    return s;
  }();
  return a;
}

// Neon: terms 1..18 polynomial, 19..29 with exp(-delta^c).
const ResidualHelmholtz::PowerTerm kNeonPower[] = {
    // n, d, t, c
    {3.532653449, 1, 0.5, 0},      {-4.513954384, 1, 0.75, 0},    {-0.1524027959, 1, 3.5, 0},
    {2.188568609, 2, 0.5, 0},      {-7.44299997, 2, 0.75, 0},     {7.755627402, 2, 1, 0},
    {-3.122553128, 2, 1.5, 0},     {1.014206899, 2, 2.5, 0},      {-0.05289214086, 3, 0.25, 0},
    {0.1566849239, 3, 0.5, 0},     {-0.222852705, 3, 2.5, 0},     {-0.01410150942, 4, 1, 0},
    {0.07036229719, 4, 3, 0},      {-0.05882048367, 4, 4, 0},     {0.01571172741, 4, 5, 0},
    {0.001292202769, 6, 1, 0},     {0.0007902035603, 6, 5, 0},    {-0.0003794403616, 6, 6, 0},
    {0.04652799333, 1, 4, 3},      {0.04524001818, 2, 1, 2},      {-0.2383421991, 2, 5, 2},
    {0.00629359013, 2, 8, 4},      {-0.001272313644, 2, 12, 6},   {-1.75235256E-7, 2, 32, 6},
    {0.007188419232, 4, 10, 2},    {-0.05403006914, 8, 6, 2},     {0.07578222187, 8, 7, 2},
    {-0.03808588254, 8, 8, 2},     {0.006034022431, 8, 9, 2},
};

// Neon is monatomic, so its ideal part has no vibration terms: the factor 1.5 on ln tau alone
// gives the constant ideal heat capacity cv = 1.5 R.
const HelmholtzEquation& NeonEquation() {
  static const HelmholtzEquation eq =
      HelmholtzEquation::Make({10.72380803, -16.75308709, 1.5, {}, {}, {}}, kNeonPower);
  return eq;
}

// Gathers the constants of a noble gas from positional arguments. Apart from the id and the array
// C they are plain doubles, so two swapped values still compile; check the order against this
// signature when adding a gas. vcc is a volume per mass, which is why callers with a molar
// critical density multiply it by MW before inverting.
FluidConstants Noble(int id, double R, double MW, double Tc, double Pc, double vcc, double Tf,
                     double dHf, double TCorrMin, double TCorrMax, double PCorrMax,
                     double TPlotLow, double TPlotHigh, double TSurMin, double TSurMax,
                     std::array<double, 3> C, double sigma, double ek) {
  FluidConstants c;
  c.ID = id; c.R = R; c.MW = MW; c.TCC = Tc; c.PCC = Pc; c.VCC = vcc;
  c.Tf = Tf; c.DELTAH_Fusion = dHf;
  c.TCorrMin = TCorrMin; c.TCorrMax = TCorrMax; c.PCorrMax = PCorrMax;
  c.TPlotLow = TPlotLow; c.TPLotHigh = TPlotHigh;
  c.TSurTenMin = TSurMin; c.TSurTenMax = TSurMax;
  // The three gases share these surface tension exponents; just the coefficients C differ.
  c.SurTenC = C; c.SurTenX = {1.25, 2.25, 3.25};
  c.DipoleV = 0; c.sigmaLJ = sigma; c.ek = ek;
  return c;
}

// The critical density is given in mol/dm^3: 23.88 * 20.179 = 481.87 kg/m^3, whose inverse becomes
// VCC.
const FluidConstants kNeon = Noble(55, 8.3144, 20.179, 44.49, 2680, 1.0 / (23.88 * 20.179),
                                   24.562, 340, 24.56, 700, 70000, 25, 80, 24.55, 44.5,
                                   {0.0082803, 0.0173278, -0.0027336}, 2.82, 32.8);
// Xenon's surface tension is valid from its triple point to its critical
// point (161.4 K to 289.74 K).
const FluidConstants kXenon = Noble(75, 8.3143, 131.3, 289.74, 5840, 1.0 / 1099, 161.36, 1810,
                                    161.4, 800, 350000, 170, 350, 161.4, 289.74,
                                    {0.0491907, 0.0132643, -0.0104283}, 4.047, 231);
// 10.834 * 83.80423 is about 907.94 kg/m^3. KryptonAncillaries repeats this product as its
// reducing density, so the two must stay equal.
const FluidConstants kKrypton = Noble(87, 8.3143, 83.80423, 209.433, 5510,
                                      1.0 / (10.834 * 83.80423), 115.77, 0, 115.77, 800, 300000,
                                      120, 300, 115.77, 209.43, {0.0120211, -0.156265, 0.3954992},
                                      3.655, 178.9);

// Takes the base type so that neon, xenon and krypton can share it, and replaces both arrays
// whole. A list with fewer than 13 numbers would still compile and end in zeros, so count the
// entries when editing one.
void SetFitted(GenEOST1& f, const std::array<double, 13>& vis, const std::array<double, 13>& con) {
  f.VisCoef = vis;
  f.ConCoef = con;
}

}  // namespace

// ---------------------------------------------------------------------------
// Ethane

namespace {
// Filled field by field, not through Noble, because ethane's surface tension has a single term
// with its own exponent.
const FluidConstants kEthane = [] {
  FluidConstants c;
  c.ID = 48;
  c.R = 8.3144;
  c.MW = 30.07;
  c.TCC = 305.3221;
  c.PCC = 4872.2;
  c.VCC = 1.0 / 206.18;
  c.Tf = 90.368;
  c.DELTAH_Fusion = 2860;
  c.TCorrMin = 90.348; c.TCorrMax = 675; c.PCorrMax = 900000;
  c.TPlotLow = 100; c.TPLotHigh = 400;
  c.TSurTenMin = 90.1; c.TSurTenMax = 303.15;
  // The two zero coefficients switch off the second and third terms, so their exponents of 1 have
  // no effect.
  c.SurTenC = {0.050666, 0, 0};
  c.SurTenX = {1.2334, 1, 1};
  c.DipoleV = 0;
  c.sigmaLJ = 4.443; c.ek = 215.7;
  return c;
}();
}  // namespace

Ethane::Ethane() {
  StoreFluidConstants(*this, kEthane);
  // These triple-point values use other units than the constants above. Pt / (R Tt) = 1.1308E-6 /
  // (0.0083144 * 90.348) is about 1.505E-6, close to rhotv, so Pt is in MPa, not kPa like PCC, and
  // the densities are in mol/dm^3: 21.68 * 30.07 is about 652 kg/m^3 of liquid.
  Tt = 90.348; Pt = 1.1308E-6; rhotl = 21.68; rhotv = 1.5154E-6;
  // This molecular size and energy differ from sigmaLJ = 4.443 and ek = 215.7 in kEthane. The two
  // sets belong to different fits and must not be merged.
  sigma = 0.44011; eps_k = 240; C0 = 0.146388493;
  Fv = {2.102436247, -1.065920192, 1.4, 305.33};
  Ev = {-19.03481042, 1799.260494, 15.61316986, -14972.21136, 0.1130374601, -21.86440756,
        8235.954037};
  Et = {0.002863803648, -0.459858003, 77.72750057, 1.38460594E-6, 0.018740040714, -3.009947821,
        -0.04225741011, 1.028764297};
  Gt = {1.545691277, -0.5086287855};
  Gi = {-693414.06909, 31534.834135, -610.3375287, 9.9507922459, -0.028657877948,
        9.0922897821E-5, -5.2750109915E-8, -14.243593411, 3000};
  Equation = &EthaneEquation();
  Ancillaries = &EthaneAncillaries();
  // Runs in the body of the most derived constructor, after the equation and ancillaries are in
  // place. From a base class constructor, virtual calls would reach the base versions instead of
  // this fluid's overrides.
  ShiftReference();
  StoreLennardJones(*this, kEthane);
}

// ---------------------------------------------------------------------------
// Neon

NEON::NEON() {
  // No Ancillaries are set here, because NEON supplies its own PSat, rho_f and rho_g.
  StoreFluidConstants(*this, kNeon);
  Equation = &NeonEquation();
  SetFitted(*this,
            {21, 27, 1000, 1522462, 132953.6, -121.0937, 0.05751615, 25, 44, 932.9838, -56.47833,
             1.265551, -0.01027686},
            {2, 27, 1000, 0.002920369, 0.000201711, -1.797972E-7, 8.466614E-11, 26, 44, 0.4158779,
             -0.02383733, 0.0006923518, -0.00000778127});
  ShiftReference();
  StoreLennardJones(*this, kNeon);
}

// Saturation pressure as PCC exp(series in T / TCC); at and above the critical temperature it
// stays at PCC. The terms are in the thousands and nearly cancel: at T = TCC they sum to about
// -0.004. Keep every digit of the coefficients, since an error of 0.1 in one of them can shift the
// pressure by about 10 percent.
double NEON::PSat(double T, double) {
  if (T >= TCC) return PCC;
  // With r = sqrt(x), the products below give the half powers: x * r is x^1.5 and 1 / r is x^-0.5.
  const double x = T / TCC, r = std::sqrt(x);
  return PCC * std::exp(340.0876 / x + 7038.592 + 9463.633 * x + 845.6158 * x * x -
                        4382.367 * x * r - 10888.39 * r - 2417.175 / r);
}

// Saturated liquid density straight from the fit, with no refinement against the equation. A is
// divided by T, not TCC, so it grows without limit as T falls. At 27 K, A = 0.648, the bracket
// comes to about 2.505 and the density to about 1207 kg/m^3.
double NEON::rho_f(double T) {
  if (T >= TCC) return 1 / VCC;
  const double A = (TCC - T) / T;
  return (1 + 92.56541069 * A - 35.57640388 * Power(A, 5.0 / 3) + 3.4966718474 * A * A * A +
          86.52011555 * std::log(T / TCC) + 1.216513966 * Power(A, 0.325)) /
         VCC;
}

// Saturated vapour density, also used as fitted. The sum stands in a divisor, so a larger sum
// means a thinner vapour; at th = 0 it is 1.7E-5 and the result meets 1 / VCC. The early return
// keeps th positive for the fractional powers.
double NEON::rho_g(double T) {
  if (T >= TCC) return 1 / VCC;
  const double th = (TCC - T) / TCC;
  return 1 / VCC /
         std::exp(1.698759E-5 - 739.0727 * Power(th, 0.325) - 123.7462 * Power(th, 1.5) +
                  77.38572 * th * th - 114.1601 * Power(th, 0.5) + 818.8142 * Power(th, 1.0 / 3) +
                  101.4785 * th);
}

// ---------------------------------------------------------------------------
// Xenon and krypton

struct RegionFluid::Table {
  // Constant and tau factor of the ideal part, which is ln delta + a1 + a2 tau + 1.5 ln tau before
  // any extra.
  double a1, a2;
  double idealDelta;  // the ideal extra g(tau) applies for delta above this and tau > 1
  double g[7];        // g = g0 tau^-2 + g1 tau^-1 + g2 + g3 tau + g4 tau^2 + g5 tau^4 + g6 ln tau
  // Region limits in delta (d...) and tau (t...). The declaration order is not the order of size:
  // in both tables dL < dG < d3 < d1 < dH < d2, and tL and tH lie on either side of 1. Helmholtz
  // relies on this ordering when it picks blocks.
  double dL, d1, d2, d3, dG, dH, tL, tH;
  int nA;             // block A: d = 1..nA for each t = 0, 1, 2, 4
  const double* A;    // 4 nA coefficients, by t then d
  const double* BC;   // blocks B and C, d = 0..9
  // Coefficients of terms without delta. In both tables nF25 is -nE and nF22 equals nD, so change
  // them in pairs.
  double nD, nE, nF25, nF22;
  const double* G251;  // block G, d = 0..7 (t = 251)
  const double* G22;   // block G, d = 0..7 (t = 22); null: none
  const double* H251;
  const double* H22;
};

namespace {

// Four runs of nine, one for each tau exponent 0, 1, 2 and 4. Entry 9, -1.29473945013, is
// therefore t = 1, d = 1.
constexpr double kXeA[36] = {
    0.52945739413, -0.27775579777218, 0.898340882659456, -1.20623655397997, 0.956866219200524,
    -0.458914319703639, 0.13215507805494, -0.0210544926412244, 0.0014251836147063,
    -1.29473945013, 0.738519807301185, -2.1122104244933, 3.19206504160464, -2.6679897998171,
    1.30659486083917, -0.372232790554641, 0.0572052025665238, -0.00365928021401717,
    -0.26432338037, -0.431949998686017, 1.83902156220763, -3.30601744339311, 3.03217382835015,
    -1.57932722717288, 0.472971609312376, -0.0759353345644017, 0.00506811321479228,
    -0.0825248664597, -0.0476769370481859, -0.0499143465623385, 0.589705352844385,
    -0.741677755311757, 0.424296047524845, -0.129539515998537, 0.0205907979618382,
    -0.00134498854076415};
// One set of coefficients serves two blocks: Helmholtz multiplies it by tau^22 up to d1 and by
// tau^25.83 beyond. The first entry is the d = 0 term, so it adds to the energy but not to the
// pressure.
constexpr double kXeBC[10] = {0.0244864676517544, -0.234995427905, 1.03041976159443,
                              -2.35506001968558, 3.09053410629846, -2.46692437743023,
                              1.22231054464634, -0.368204522378883, 0.0618979069998237,
                              -0.00446204637343553};
constexpr double kXeG251[8] = {0.000660333117312127, -0.011249016690723, 0.0692348675955316,
                               -0.215030346360135, 0.374415592290691, -0.370143554686627,
                               0.19355644308848, -0.0414883948254374};
// Each entry is 0.69863 times its partner in kXeG251, and kXeH22 relates to kXeH251 in the same
// way. Each pair thus acts as one polynomial in delta times (tau^251 + 0.69863 tau^22), and
// editing one array alone would break that.
constexpr double kXeG22[8] = {0.000461328616204362, -0.007858902071601, 0.0483695650324947,
                              -0.150226680333793, 0.261578016531853, -0.258593442315315,
                              0.135224364349486, -0.0289850429602371};
// Takes over from kXeG251 above d3, close to delta = 1. The two polynomials meet there: at delta =
// 1 both sum to about -4.4E-5.
constexpr double kXeH251[8] = {0.906671322540466, -5.7211497654934, 15.4059862817635,
                               -22.9358645361542, 20.378089906726, -10.8013931711466,
                               3.1619403214448, -0.394324402957488};
constexpr double kXeH22[8] = {0.633427910267997, -3.9969676443858, 10.7630863064375,
                              -16.0236861827927, 14.2367477430551, -7.54617879080108,
                              2.20902679991349, -0.275486911655232};

// Four runs of eight here, against nine for xenon, so entry 8, -1.27214354012, is t = 1, d = 1.
// The run length must match nA in kKryptonTable.
constexpr double kKrA[32] = {
    0.519672502036, 0.0671892287122, -0.0966611592039, 0.0985470644692, -0.023353520661,
    -0.0051976424437, 0.00321933763259, -0.000393439324353, -1.27214354012, -0.182743415152,
    0.719480170528, -0.707247719289, 0.355239051593, -0.0979500578089, 0.0151527112531,
    -0.00106076229105, -0.304195278069, 0.419997617309, -0.90001031095, 0.749746412235,
    -0.348439271634, 0.0952046091246, -0.0148130118037, 0.00105725273839, -0.0792034670094,
    -0.138515149378, 0.357408535595, -0.147929154234, -0.0393286414881, 0.0431757965299,
    -0.0111071649507, 0.000966480006008};
constexpr double kKrBC[10] = {0.0244864819192, -0.232946293394, 1.01252764055, -2.29398745191,
                              2.98413830865,   -2.36122615123, 1.15973735158, -0.346308823756,
                              0.0577094261154, -0.00412383441338};
constexpr double kKrG251[8] = {0.000660333968685, -0.0111509264338, 0.06803268315,
                               -0.209454082263,   0.361525829849,   -0.354284331885,
                               0.183647798821,    -0.0390212400471};
constexpr double kKrH251[8] = {0.906671564342, -5.67126193851, 15.1384788251, -22.3410812112,
                               19.6765469743,  -10.3385951624, 3.00007260276, -0.370875453076};

// Values follow the field order of Table. Most are plain doubles, so a misplaced one would not be
// caught by the compiler.
const RegionFluid::Table kXenonTable = {
    6.63284367542, -1.4020567, 1.011086,
    {0.19264642, -0.87538506, 2.4301208, -2.82129622439, 1.21277456417, -0.140134189109,
     0.44435064},
    0.3690271065, 1.0131868972, 2.1159010009, 1.0022688917, 0.556816051, 1.3516436688,
    0.852514919, 1.017293998,
    9, kXeA, kXeBC,
    -0.00293445738153347, -0.00165300481369294, 0.00165300481369294, -0.00293445738153347,
    kXeG251, kXeG22, kXeH251, kXeH22};

// The null G22 and H22 mean that krypton's near-critical blocks have no tau^22 part; Helmholtz
// tests for null before reading them.
const RegionFluid::Table kKryptonTable = {
    7.38482804179, -1.9485882, 1.00227,
    {0.23120376, -1.1304806, 2.6302873, -2.85479759243, 1.26794773183, -0.14551604393,
     0.2109553},
    0.3722733342, 1.0220995683, 2.1345139692, 1.0110855644, 0.5617142024, 1.3635336914,
    0.8771929825, 1.0309278351,
    8, kKrA, kKrBC,
    -0.00293446479626, -0.00165209405399, 0.00165209405399, -0.00293446479626,
    kKrG251, nullptr, kKrH251, nullptr};

// Sum of n delta^d tau^t with its five derivatives.
struct Acc {
  double f = 0, fd = 0, fdd = 0, ft = 0, ftt = 0, fdt = 0;
  // Adds one term. The powers are computed once as v, and each derivative follows by multiplying
  // with exponent / variable. For n = 1, d = 2, t = 4 at delta = 2, tau = 1: v = 4, fd = 4, fdd =
  // 2, ft = 16, ftt = 48, fdt = 16. With d = 0 the density derivatives gain nothing. IntPower
  // takes the exponent first, the reverse of std::pow.
  void Add(double n, int d, double t, double delta, double tau) {
    const double v = n * IntPower(d, delta) * std::pow(tau, t);
    f += v;
    fd += v * d / delta;
    fdd += v * d * (d - 1) / (delta * delta);
    ft += v * t / tau;
    ftt += v * t * (t - 1) / (tau * tau);
    fdt += v * d * t / (delta * tau);
  }
};

// The density fits give starting values; RegionFluid's rho_f and rho_g refine them themselves, so
// improveDensities is not set here.
const SaturationAncillaries& XenonAncillaries() {
  static const SaturationAncillaries a = [] {
    SaturationAncillaries s;
    s.pSat = {Ancillary::PressureExp, 289.74, 5840, true,
              {-5.988397, 1.358585, -0.9018093, 2.91158110500326E-8}, {1, 1.5, 2.5, 12}};
    s.rhoL = {Ancillary::DensityPoly, 289.74, 1099, false,
              {1.45719734554, 1.41168578505, -2.60949660778, 2.53925455832},
              {1.0 / 3, 2.0 / 3, 4.0 / 3, 5.0 / 3}};
    s.rhoV = {Ancillary::DensityExp, 289.74, 1099, false,
              {-1.59929593442, -2.04441765307, -7.61503847209, -31.0289854685},
              {1.0 / 3, 2.0 / 3, 5.0 / 3, 5}};
    return s;
  }();
  return a;
}

// Holds a liquid density fit alone, because KRYPTON overrides PSat and RhoVEstimate.
const SaturationAncillaries& KryptonAncillaries() {
  static const SaturationAncillaries a = [] {
    SaturationAncillaries s;
    const double rhoc = 10.834 * 83.80423;
    s.rhoL = {Ancillary::DensityPoly, 209.433, rhoc, false,
              {3.30638956777, -20.3292732437, 101.969323909, -252.378968606, 340.264193236,
               -238.228172321, 68.1255405159},
              {1.0 / 3, 2.0 / 3, 1, 4.0 / 3, 5.0 / 3, 2, 7.0 / 3}};
    return s;
  }();
  return a;
}

}  // namespace

// Fills out with the ideal and residual parts and their plain derivatives in tau and delta. The
// ideal part comes first, then the residual is summed in an Acc from block A plus whichever blocks
// the point (delta, tau) falls into. For xenon at delta = 1.2, tau = 1.01 these are C, the nE term
// and both H arrays.
void RegionFluid::Helmholtz(double tau, double delta, HelmholtzDerivs& out) {
  const Table& T = *table_;
  const double dl = delta > 0 ? delta : 1e-6;
  out = HelmholtzDerivs{};
  // The factor 1.5 on ln tau is the monatomic gas value: -tau^2 a0_tt gives cv / R = 1.5.
  out.a0 = std::log(dl) + T.a1 + T.a2 * tau + 1.5 * std::log(tau);
  out.a0_t = T.a2 + 1.5 / tau;
  out.a0_tt = -1.5 / (tau * tau);
  // The compressed liquid extra depends on tau alone, so it changes energy and entropy but not
  // pressure. For xenon g(1) is about -0.0013, so switching it on at tau = 1 makes just a small
  // step.
  if (delta > T.idealDelta && tau > 1) {
    const double* g = T.g;
    const double t2 = tau * tau;
    out.a0 += g[0] / t2 + g[1] / tau + g[2] + g[3] * tau + g[4] * t2 + g[5] * t2 * t2 +
              g[6] * std::log(tau);
    out.a0_t += -2 * g[0] / (t2 * tau) - g[1] / t2 + g[3] + 2 * g[4] * tau +
                4 * g[5] * t2 * tau + g[6] / tau;
    out.a0_tt += 6 * g[0] / (t2 * t2) + 2 * g[1] / (t2 * tau) + 2 * g[4] + 12 * g[5] * t2 -
                 g[6] / t2;
  }
  Acc a;
  static constexpr double kTA[4] = {0, 1, 2, 4};
  for (int k = 0; k < 4; ++k)
    for (int d = 1; d <= T.nA; ++d) a.Add(T.A[k * T.nA + d - 1], d, kTA[k], delta, tau);
  // The limits are half open so that B and C never both apply: delta = d1 belongs to B, and C
  // starts just above it.
  if (T.dL < delta && delta <= T.d1)
    for (int d = 0; d <= 9; ++d) a.Add(T.BC[d], d, 22, delta, tau);
  if (T.d1 < delta && delta < T.d2)
    for (int d = 0; d <= 9; ++d) a.Add(T.BC[d], d, 25.83, delta, tau);
  // Above d3 the nD term survives just for tau <= 1, while nE needs tau > 1. For xenon at delta =
  // 1.2, tau = 0.95 takes nD and tau = 1.05 takes nE.
  if (T.dL < delta && delta < T.d2 && (delta <= T.d3 || tau <= 1)) a.Add(T.nD, 0, 22, delta, tau);
  if (1 < delta && delta < T.d2 && tau > 1) a.Add(T.nE, 0, 25.83, delta, tau);
  // Past d2 blocks B and C have ended, and for tau < 1 two terms with d = 0 remain. They leave the
  // pressure untouched.
  if (delta >= T.d2 && tau < 1) {
    a.Add(T.nF25, 0, 25.83, delta, tau);
    a.Add(T.nF22, 0, 22, delta, tau);
  }
  // Near-critical window, for xenon about 285 K to 340 K. tau^251 makes the limits matter: it is
  // about 4E-18 at tL, so the block fades out there, but already about 74 at tH and would grow
  // explosively beyond.
  if (T.tL < tau && tau < T.tH) {
    const double* n251 = nullptr;
    const double* n22 = nullptr;
    // The seam delta = d3 belongs to G, so exactly one set is chosen between dG and dH.
    if (T.dG < delta && delta <= T.d3) { n251 = T.G251; n22 = T.G22; }
    else if (T.d3 < delta && delta < T.dH) { n251 = T.H251; n22 = T.H22; }
    if (n251)
      for (int d = 0; d <= 7; ++d) a.Add(n251[d], d, 251, delta, tau);
    if (n22)
      for (int d = 0; d <= 7; ++d) a.Add(n22[d], d, 22, delta, tau);
  }
  out.ar = a.f; out.ar_d = a.fd; out.ar_dd = a.fdd;
  out.ar_t = a.ft; out.ar_tt = a.ftt; out.ar_dt = a.fdt;
}

// This and the next four methods each evaluate the whole equation and return one number. Code that
// needs several values at the same state should call Helmholtz once.
double RegionFluid::Phi_id(double tau, double delta) {
  HelmholtzDerivs d;
  Helmholtz(tau, delta, d);
  return d.a0;
}
double RegionFluid::dPhi_id_tau(double tau, double delta) {
  HelmholtzDerivs d;
  Helmholtz(tau, delta, d);
  return d.a0_t;
}
double RegionFluid::phi_res(double tau, double delta) {
  HelmholtzDerivs d;
  Helmholtz(tau, delta, d);
  return d.ar;
}
double RegionFluid::dPhi_res_delta(double tau, double delta) {
  HelmholtzDerivs d;
  Helmholtz(tau, delta, d);
  return d.ar_d;
}
double RegionFluid::dPhi_res_tau(double tau, double delta) {
  HelmholtzDerivs d;
  Helmholtz(tau, delta, d);
  return d.ar_t;
}

// Refines the liquid estimate with Improve_rho, whose last argument is 0 for liquid and 1 for
// vapour here. An estimate at or below the critical density is not a usable liquid start, so the
// critical density is returned instead.
double RegionFluid::rho_f(double T) {
  const double rc = 1 / VCC;
  if (std::fabs(T - TCC) <= 1e-5 || T >= TCC) return rc;
  const double est = RhoLEstimate(T);
  return est > rc ? Improve_rho(T, est, 0) : rc;
}

double RegionFluid::rho_g(double T) {
  const double rc = 1 / VCC;
  // Temperatures within 1e-5 K below TCC count as critical too, where liquid and vapour are too
  // close to tell apart.
  if (std::fabs(T - TCC) <= 1e-5 || T >= TCC) return rc;
  return Improve_rho(T, RhoVEstimate(T), 1);
}

XENON::XENON() {
  StoreFluidConstants(*this, kXenon);
  // Must be set before ShiftReference or anything else that may evaluate the equation, since
  // Helmholtz dereferences table_ without a check.
  table_ = &kXenonTable;
  Ancillaries = &XenonAncillaries();
  SetFitted(*this,
            {21, 120, 1500, 1167022, 78269.1, -15.88055, 0, 161.4, 289.7, 3461.359, -33.81501,
             0.121319, -0.0001553879},
            {2, 200, 1500, 0.0004123846, 0.00001816733, -3.145182E-9, 0, 161.4, 289.7,
             0.04499357, 0.0008901592, -0.000006047207, 9.560814E-9});
  ShiftReference();
  StoreLennardJones(*this, kXenon);
}

KRYPTON::KRYPTON() {
  StoreFluidConstants(*this, kKrypton);
  table_ = &kKryptonTable;
  Ancillaries = &KryptonAncillaries();
  SetFitted(*this,
            {21, 115, 800, -380353, 94391.28, -32.48272, 0, 115.77, 209.4, 4034.584, -59.6445,
             0.3129836, -0.0005681389},
            {2, 115, 800, -0.0001686677, 0.00003522889, -1.218648E-8, 0, 115.77, 209.4,
             0.2269489, -0.001054156, 6.665454E-7, 0});
  ShiftReference();
  StoreLennardJones(*this, kKrypton);
}

// Clamping T to TCC makes s zero and the result exactly PCC at and above the critical point, so no
// early return is needed. s is the square root of 1 - T / TCC, so s2, s3 and s7 are its powers 1,
// 1.5 and 3.5. At 115.77 K the result is about 73.2 kPa.
double KRYPTON::PSat(double T, double) {
  const double x = std::min(T, TCC), s = std::sqrt(1 - x / TCC);
  const double s2 = s * s, s3 = s2 * s, s7 = s3 * s3 * s;
  return PCC * std::exp(TCC / x * (-5.87105900208 * s2 + 1.0481128586 * s3 - 1.27764011027 * s7));
}

// Starting value for RegionFluid::rho_g, which has already turned away T >= TCC. A is the cube
// root of 1 - T / TCC, so A^13 and A^24 stand for the powers 13/3 and 8. The coefficients are in
// the thousands and the logarithm offsets the rest, so keep all their digits.
double KRYPTON::RhoVEstimate(double T) {
  const double A = Power(1 - T / TCC, 1.0 / 3);
  const double A3 = A * A * A;
  return std::exp(4443.17984502 * A3 + 335.9229618 * A3 * A + 507.449481798 * A3 * A3 +
                  2574.5157926 * A3 * A3 * A + 2776.81285153 * IntPower(13, A) +
                  2818.62116515 * IntPower(24, A) + 4540.55481275 * std::log(T / TCC)) /
         VCC;
}

}  // namespace zor
