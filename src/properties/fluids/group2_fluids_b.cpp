// Hydrogen, parahydrogen, deuterium, R23, R123, carbon monoxide, n-hexane,
// cyclohexane, R142b, R218, R245fa, R41, R143a, R116, sulfur hexafluoride,
// hydrogen sulfide, ethanol, R124 and n-dodecane.
#include <array>
#include <cmath>
#include <memory>
#include <string>

#include "core/arith.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/numformat.h"
#include "core/options.h"
#include "core/unitconv.h"
#include "properties/fluids/group2_cited.h"
#include "properties/fluids/group2_fluids.h"
#include "properties/fluids/group2_forms.h"
#include "properties/framework/factory.h"
#include "properties/framework/unit_basis.h"

namespace zor::g2 {

namespace {

// Adapter between the registry and the classes below. It ignores its int argument and returns the
// object through a base pointer, so each instantiation has the one function type that
// RegisterPropertyClass takes. C must be default constructible, because a fluid gets all its data
// in its own constructor.
template <class C>
std::unique_ptr<PropertyObject> Make(int) {
  return std::make_unique<C>();
}

// The tau and delta exponents of the 40-term series shared by deuterium,
// carbon monoxide and (merged) R123.
constexpr double k40T[40] = {3, 4, 5, 0, 0.5, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 1, 2, 3, 2, 2,
                             3, 3, 3, 4, 5, 3, 4, 5, 3, 4, 5, 3, 4, 5, 3, 4, 5, 3, 4, 5};
// Entry i of the three 40-entry tables belongs to one term, so they must be edited together.
// Entries 0 to 2 and 22 to 24 have delta exponent 0 and the same tau exponents 3, 4 and 5. They
// form pairs whose coefficients must be equal and opposite, or the series would not vanish at zero
// density.
constexpr int k40D[40] = {0, 0, 0, 1, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 4, 5, 5, 6, 7,
                          7, 8, 0, 0, 0, 2, 2, 2, 4, 4, 4, 6, 6, 6, 8, 8, 8, 10, 10, 10};
// Exponent l of the damping factor exp(-delta^l), where 0 means a plain polynomial term. Entries
// 22 to 39 use exp(-delta^2).
constexpr int k40L[40] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                          0, 0, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};

// Cp polynomial c_k T^k for a heat capacity given as a quartic in tau in
// kJ/(kg K): c tau^k = c Tc^k T^-k, scaled to cp/R.
constexpr std::array<CpPoly, 5> TauQuartic(const double (&c)[5], double Tc, double MW, double R) {
  // Value-initialised because a constexpr function must not leave the array uninitialised on the
  // way to its first assignment.
  std::array<CpPoly, 5> r{};
  // The power of T is -k, since tau = Tc/T. For R23 and k = 1 the coefficient is -1.921431 *
  // 299.2793 * 70.014 / 8.31451, about -4842.3, so the term is -4842.3/T. At T = Tc it gives
  // -16.18, which is -1.921431 * MW / R as it must be.
  for (int k = 0; k < 5; ++k) r[static_cast<size_t>(k)] = {c[k] * IPow(Tc, k) * MW / R, -k};
  return r;
}

}  // namespace

// ===========================================================================
// Hydrogen and parahydrogen (Leachman et al. 2009), deuterium.

namespace {

// The second number of each pair is a temperature already divided by Tc: 16.0205159149 * 33.145 K
// is 531 K. It is therefore tied to the Tc in kHydrogenC. Tables used with uInKelvin hold plain
// kelvin instead.
constexpr PETerm kHydrogenPE[] = {{1.616, 16.0205159149},
                                  {-0.4117, 22.6580178006},
                                  {-0.792, 60.0090511389},
                                  {0.758, 74.9434303817},
                                  {1.217, 206.9392065168}};
// Reduced with parahydrogen's own Tc of 32.938 K, so 15.1496751472 stands for 499 K. The values
// cannot be exchanged with a table scaled by hydrogen's Tc.
constexpr PETerm kParaHydrogenPE[] = {{4.30256, 15.1496751472},  {13.0289, 25.0925982148},
                                      {-47.7365, 29.4735563787}, {50.0013, 35.4059141417},
                                      {-18.6261, 40.724998482},  {0.993973, 163.7925799988},
                                      {0.536078, 309.2173173842}};
// The coefficient of ln(tau) is the constant part of cp/R less one, so 1.5 means that cp/R starts
// from 2.5 before the Planck-Einstein terms add to it. The constants a1 and a2 shift entropy and
// enthalpy only and leave cp alone.
constexpr IdealPart kHydrogenIdeal{
    .a1 = -1.4579856475, .a2 = 1.888076782, .logTau = 1.5, .pe = kHydrogenPE};
constexpr IdealPart kParaHydrogenIdeal{
    .a1 = -1.4485891134, .a2 = 1.884521239, .logTau = 1.5, .pe = kParaHydrogenPE};

// The tables are template arguments, so every fluid gets its own instantiation and with it its own
// static object. With ordinary parameters the first caller's tables would be kept for both
// hydrogens.
template <const double* N, const double* T, const int* D, const int* L, const double* GN,
          const double* GT, const int* GD, const double* GEta, const double* GEps,
          const double* GBeta, const double* GGamma>
const ResidualHelmholtz& LeachmanRes() {
  // Built on the first call and then shared by all instances. C++ makes the initialisation of a
  // local static happen once even with several threads, and the object lives until the program
  // ends, so its address may be handed out.
  static const ResidualHelmholtz r = [] {
    std::vector<ResidualHelmholtz::GaussianTerm> g;
    // The initialiser takes the delta exponent before the tau exponent, while the template
    // parameters list GT before GD. Swapping them would compile wherever the conversion is allowed
    // and give wrong results.
    for (int i = 0; i < 5; ++i) g.push_back({GN[i], GD[i], GT[i], GEta[i], GEps[i], GBeta[i], GGamma[i]});
    // A pointer template argument carries no array length, so the 9 power terms and 5 Gaussian
    // terms are fixed here and each table must hold at least that many. The 1.0 is written out
    // only to reach the Gaussian argument behind it.
    return PowerTable(std::span<const double>(N, 9), std::span<const double>(T, 9),
                      std::span<const int>(D, 9), std::span<const int>(L, 9), 1.0, std::move(g));
  }();
  return r;
}

// Pairs of coefficient and exponent in 1 - Tr. With divTr the sum is divided by Tr and gives
// ln(P/Pc). At 20.369 K, Tr is 0.61454, the sum is -1.5664 and the quotient -2.5489, so P =
// 0.07817 * 1296.4, about 101.3 kPa.
constexpr AncTerm kHydrogenP[] = {{-4.89789, 1}, {0.988558, 1.5}, {0.349689, 2}, {0.499356, 2.85}};
constexpr AncTerm kParaHydrogenP[] = {
    {-4.87767, 1}, {1.03359, 1.5}, {0.82668, 2.65}, {-0.129412, 7.4}};
// The last argument of Series divides the listed powers, so 1 to 6 over 3 become the exponents 1/3
// to 2 in 1 - Tr. Vapour-pressure series pass 2 and so work in half powers.
constexpr auto kHydrogenRhoL = Series<6>(
    {1.09127083, 4.04453506, -12.3837358, 20.5053534, -16.4671914, 4.9783632}, {1, 2, 3, 4, 5, 6}, 3);
constexpr auto kHydrogenRhoV = Series<6>(
    {-1.06608177, -4.1552886, 14.7014337, -26.5006503, 24.9283518, -8.93667121}, {1, 2, 3, 4, 5, 6}, 3);
constexpr auto kParaHydrogenRhoL =
    Series<4>({1.84356238, -0.726958163, 1.80896997, -1.14218534}, {1, 2, 3, 4}, 3);
constexpr auto kParaHydrogenRhoV =
    Series<4>({-1.64036754, 0.0755177589, -0.255238129, 0.861219545}, {1, 2, 3, 4}, 3);
// The three entries are vapour pressure, liquid density and vapour density, in that order. DensAdd
// adds its series to a0 and yields a density relative to the critical one, so a0 is the value left
// at Tr = 1, where every term is zero.
const Ancillaries3 kHydrogenAnc{{.kind = Anc::Pressure, .terms = kHydrogenP, .divTr = true},
                                {.kind = Anc::DensAdd, .terms = kHydrogenRhoL, .a0 = 0.973225562},
                                {.kind = Anc::DensAdd, .terms = kHydrogenRhoV, .a0 = 1.02510517}};
const Ancillaries3 kParaHydrogenAnc{
    {.kind = Anc::Pressure, .terms = kParaHydrogenP, .divTr = true},
    {.kind = Anc::DensAdd, .terms = kParaHydrogenRhoL, .a0 = 0.928519585},
    {.kind = Anc::DensAdd, .terms = kParaHydrogenRhoV, .a0 = 1.05271881}};

constexpr Constants kHydrogenC{65, 8.31434, 2.01594, 33.145, 1296.4, VccFromMolar(15.508, 2.01594),
                               13.957, 120, 13.957, 1000, 2000000, 15, 50, 13.95, 33.2,
                               {0.0064906, 0.00051694, -0.0026287}, {1.25, 2.25, 3.25}, 0,
                               2.827, 59.7};
// R differs from the value used for hydrogen. Each equation of state belongs with the gas constant
// of its own set, so these constants should not be unified: doing so would shift pressures and
// energies away from the fitted coefficients.
constexpr Constants kParaHydrogenC{104, 8.314472, 2.01594, 32.938, 1285.8,
                                   VccFromMolar(15.538, 2.01594), 13.8033, 120, 13.8033, 1000,
                                   2000000, 15, 50, 13.8, 32.97, {0.005328, 0, 0},
                                   {1.065, 2.25, 3.25}, 0, 2.827, 59.7};

// Deuterium: a heat capacity in three temperature ranges.
constexpr CpPoly kD2A[] = {{-366.2677, -3}, {189.289, -2},    {-35.64, -1},          {5.675028, 0},
                           {-0.1390138, 1}, {0.00267895, 2}, {-0.00001410305, 3}};
// The ranges are separate fits that have to meet at their limits. At 40 K the first polynomial
// gives cp/R = 2.720 and this one 2.721, so a changed digit in either would show up as a step in
// the heat capacity.
constexpr CpPoly kD2B[] = {{-756283, -3},    {76717.1, -2},     {-2999.595, -1},
                           {58.28115, 0},    {-0.5012545, 1},   {0.002252036, 2},
                           {-0.000003974849, 3}};
// Pair of coefficient and temperature in K for a Planck-Einstein term. At 40 K the exponent is 75
// and the term vanishes; at 140 K it still takes only about 0.001 off cp/R.
constexpr CpPlanck kD2BE[] = {{-4285.262, 3000}};
// Meets the middle range at 140 K, where both give a cp/R of 3.550.
constexpr CpPoly kD2C[] = {{-1057520, -3}, {33924.78, -2},    {-351.6268, -1},
                           {5.208463, 0},  {-0.004153, 1},    {0.000004758919, 2},
                           {-1.654519E-9, 3}};
constexpr CpPlanck kD2CE[] = {{-0.07855977, 3000}};
// Each entry opens with the lower temperature limit of its range, in ascending order: up to 40 K,
// 40 K to 140 K, and above. The offset sOff below repeats the constant 5.675028 of kD2A, so the
// two have to be changed together.
constexpr CpSegment kD2Seg[] = {{0, kD2A}, {40, kD2B, kD2BE}, {140, kD2C, kD2CE}};
// The first range is taken without a lower limit, with c0 ln(T/298.15) in S.
const IdealPart kD2Ideal{.segments = kD2Seg,
                         .T0 = 298.15,
                         .P0 = 100,
                         .h0 = 847.29,
                         .s0 = 196.176029,
                         .indefinite = true,
                         .sOff = -5.675028 * std::log(298.15)};

// Coefficients 22 to 24 repeat the first three with opposite sign. Together with the shared
// exponent tables each pair becomes n tau^t times a difference that is zero at delta = 0, as a
// residual part must be. A correction to one of the pair must be made to the other.
constexpr double kD2N[40] = {
    -1375.91106518,   1.11292576928,   -0.127793487455,  0.0101995916346, 1.8848287615,
    -3.42522058721,   0.359866167305,  0.637303161574,   0.0533740295088, -0.184894423373,
    0.0146869585552,  364.219215029,   -0.00399672142999, 0.171541157222, 0.30120044976,
    -0.00747894945728, -0.171798352545, -20.199046709,   0.073097574924,  -0.00796849780469,
    2.54581736637,    -0.39512614839,  1375.91106518,    -1.11292576928,  0.127793487455,
    1012.03236472,    -2.73676090815,  0.127778754813,   331.255732862,   -1.36822270066,
    0.419737687885,   71.151923485,    -0.293844998675,  0.139896432842,  8.07600310186,
    -0.0734527807061, -0.00152106366889, 1.15515241634,  -0.0161573650194, -0.000304177662685};
const ResidualHelmholtz& D2Res() {
  static const ResidualHelmholtz r = PowerTable(kD2N, k40T, k40D, k40L, 0.99988472);
  return r;
}
// Powers over 2, so the exponents run from 1.5 to 7.5. The terms are large and of alternating sign
// and mostly cancel, which is why the coefficients cannot be rounded.
constexpr auto kD2P = Series<8>({-66.1943778897, 483.586319533, -2050.27583195, 5150.28645896,
                                 -7560.46936499, 6040.47259215, -2049.12156427, 58.6139169416},
                                {3, 4, 5, 6, 7, 8, 9, 15}, 2);
constexpr auto kD2L = Series<8>({-132.074177432, 100.591087645, -9098.16255971, 24297.9433071,
                                 -35382.3197337, 22238.1111413, -5728.51019997, -1243.66899921},
                                {2, 3, 4, 5, 6, 7, 9, 23}, 3);
constexpr auto kD2V = Series<4>({-1.90520013096, -6.94715084644, -697.947256978, 750.455022888},
                                {1, 4, 23, 24}, 3);
// The cap trMax keeps Tr below 1, so that 1 - Tr stays positive and its fractional powers stay
// real. The liquid series has a further term in ln(Tr); being zero at Tr = 1, it leaves the
// critical density, a0 = 1, unchanged.
const Ancillaries3 kD2Anc{
    {.kind = Anc::Pressure, .terms = kD2P, .divTr = true, .trMax = 0.999999},
    {.kind = Anc::DensAdd, .terms = kD2L, .a0 = 1, .lnTr = -1654.4756131},
    {.kind = Anc::DensExp, .terms = kD2V}};
// The trailing underscore keeps this name apart from kD2C, the heat-capacity polynomial of the
// third range.
constexpr Constants kD2C_{79, 8.31431, 4.0282, 38.34, 1665.3, VccFromMolar(17.327, 4.0282), 18.71,
                          199, 18.71, 423, 320000, 20, 60, -1, -1, {0, 0, 0}, {1, 1, 1}, 0,
                          2.948, 39.3};

}  // namespace

// The constructor only supplies data, and the calculations come from the base classes. In the
// transport tables the first number is followed by two blocks, gas and then liquid, each made of a
// lower and an upper temperature and four coefficients.
class Hydrogen : public Fluid<GenEOST1> {
 public:
  Hydrogen() {
    VisCoef = {21, 18, 1000, 749528.5, 35234.07, -29.31211, 0.01363444, 14, 32, 111.494,
               -10.5763, 0.3761205, -0.004680285};
    ConCoef = {2, 14, 1000, 0.005538174, 0.0006360428, -2.058751E-7, 0, 14, 32, -0.2258847,
               0.03837044, -0.001454693, 0.00001755615};
    // Init receives addresses, not values. All three point to objects with static storage, so they
    // are the same for every instance and remain valid however long they are kept. A local object
    // must not be passed here.
    Init(kHydrogenC,
         {&kHydrogenIdeal,
          &LeachmanRes<kHydrogenN, kHydrogenT, kHydrogenD, kHydrogenL, kHydrogenGN, kHydrogenGT,
                       kHydrogenGD, kHydrogenGEta, kHydrogenGEpsilon, kHydrogenGBeta,
                       kHydrogenGGamma>(),
          &kHydrogenAnc});
  }
};

// Only the conductivity table is filled, because Viscosity is overridden with a density-dependent
// formula and does not read VisCoef.
class ParaHydrogen : public Fluid<GenEOST1> {
 public:
  ParaHydrogen() {
    ConCoef = {2, -1, -1, 0, 0, 0, 0, -1, -1, 0, 0, 0, 0};
    Init(kParaHydrogenC,
         {&kParaHydrogenIdeal,
          &LeachmanRes<kParaHydrogenN, kParaHydrogenT, kParaHydrogenD, kParaHydrogenL,
                       kParaHydrogenGN, kParaHydrogenGT, kParaHydrogenGD, kParaHydrogenGEta,
                       kParaHydrogenGEpsilon, kParaHydrogenGBeta, kParaHydrogenGGamma>(),
          &kParaHydrogenAnc});
  }
  // Adds a dense-fluid term B exp(C/T) to the dilute-gas viscosity. TransportState resolves the
  // call's inputs into temperature and reduced density; when it fails the outputs are not used and
  // -999 is returned as the error value.
  double Viscosity(const PropInfoItems& p) override {
    double T, rhoR, x;
    if (!TransportState(p, "Viscosity", 144, T, rhoR, x)) return -999;
    // Reduced density over critical volume gives kg/m^3, and 0.001 turns that into g/cm^3, the
    // unit the constants below expect. A reduced density of 1 becomes 31.32 kg/m^3 or 0.03132.
    const double rho = rhoR / VCC * 0.001;  // g/cm^3
    // The factor 1e-7 converts micropoise to Pa s. At 300 K the expression gives 89.6 micropoise,
    // that is 8.96e-6 Pa s.
    const double eta0 = 8.5558 * std::pow(T, 1.5) / (T + 19.55) * (T + 650.39) / (T + 1175.9) * 1e-7;
    // Because exp(ln(rho) + ...) is rho times an exponential, B falls to zero with the density.
    // The branch returns that limit directly and so never takes the logarithm of zero.
    const double B = rho > 0 ? std::exp(std::log(rho) + 5.7694 + 65 * std::pow(rho, 1.5) -
                                        6e-6 * std::exp(127.2 * rho)) *
                                   1e-7
                             : 0.0;
    const double q = rho / 0.07;
    // At q = 1 the two powers cancel and the last exponential is negligible, so C is 10. At zero
    // density C is 10 - 17.63 = -7.63, which has no effect because B is then zero.
    const double C = 10 + 7.2 * (std::pow(q, 6) - std::pow(q, 1.5)) - 17.63 * std::exp(-58.75 * q * q * q);
    // The sum is in Pa s, and FromSI turns it into the unit the caller has selected.
    return FromSI(Qty::Viscosity, eta0 + B * std::exp(C / T));
  }
};

class Deuterium : public Fluid<GenEOST1> {
 public:
  Deuterium() {
    VisCoef = {23, -1, -1, 0, 0, 0, 0, -1, -2, 0, 0, 0, 0};
    ConCoef = {2, 20, 1400, 0.0113405656, 0.000482506821, -2.91987133E-7, 1.12418701E-10, 20, 24,
               0.001656079, -0.0000485095, 0.000001480077, 0};
    Init(kD2C_, {&kD2Ideal, &D2Res(), &kD2Anc});
  }
};

// ===========================================================================
// R23 and R123: their own transport models.

namespace {

// Kept as separate constants because TauQuartic needs them at compile time and kR23C uses them
// again. The heat capacity and the equation of state thus share one Tc, MW and R.
constexpr double kR23Tc = 299.2793, kR23MW = 70.014, kR23R = 8.31451;
constexpr auto kR23Cp = TauQuartic({1.787316, -1.921431, 1.158205, -0.3272369, 0.03550747},
                                   kR23Tc, kR23MW, kR23R);
constexpr CpSegment kR23Seg[] = {{0, kR23Cp}};
// The reference enthalpy and entropy are molar, in J/mol and J/(mol K), and hold at T0 and P0.
// Here P0 is 1 kPa, not atmospheric pressure, so s0 cannot be compared directly with fluids
// referred to 101.325 kPa.
constexpr IdealPart kR23Ideal{
    .segments = kR23Seg, .T0 = 273.15, .P0 = 1, .h0 = 26632.36993, .s0 = 178.8420355};
// There are 27 terms: 10 plain polynomial ones, 10 with exp(-delta^2) and 7 with exp(-delta^4).
// Column i of n, t, d and l describes one term, so an entry cannot be moved in one array alone.
const ResidualHelmholtz& R23Res() {
  static const ResidualHelmholtz r = [] {
    static constexpr double n[27] = {
        0.350093635099,  -1.31185838205,  -0.254118065769, 0.104275296122,   -0.205326997924,
        0.25604099375,   0.0118078220087, 0.000532850915621, 0.000956700157221,
        -0.00000118990410423, -0.180609172794, 0.138077199166, 0.0507828500811,
        0.0439772083175, -0.0723557234469, 0.00256500006055, 0.0263213487134,
        0.0139266509424, -0.0105325247813, 0.001364756715, -0.00592653649931,
        -0.0644925101471, -0.022763518671, 0.122367812706, 0.0318153208563, 0.0146725272055,
        -0.0923639585566};
    // The tau exponents are fitted numbers, fractional and in part negative, and are therefore of
    // type double; the delta exponents and l are integers.
    static constexpr double t[27] = {-0.14, 1.49, 2.41, 0.05,  1.59,  2.04,  -0.27, 2.76, -0.06,
                                     3.25,  5.36, 5.28, 4.23,  3.35,  6.93,  8.48,  6.01, 3.34,
                                     7.1,   5.46, 16.06, 19.37, 10.81, 22.79, 34.95, 9.94, 29.16};
    static constexpr int d[27] = {1, 1, 1, 2, 2, 2, 3, 4, 6, 8, 1, 2, 2, 3,
                                  3, 6, 6, 7, 7, 10, 2, 3, 4, 4, 5, 5, 5};
    static constexpr int l[27] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 2, 2,
                                  2, 2, 2, 2, 2, 2, 4, 4, 4, 4, 4, 4, 4};
    return PowerTable(n, t, d, l);
  }();
  return r;
}
constexpr AncTerm kR23P[] = {{-7.59491161941, 1},
                             {3.45842471619, 1.5},
                             {-3.60176406935, 2},
                             {-150.169057312, 9},
                             {174.72744916, 9.5}};
constexpr auto kR23L = Series<5>(
    {1.90560450477, -2.61966653422, 14.7887984695, -22.1876621201, 11.2876339094}, {1, 2, 3, 4, 5}, 3);
constexpr auto kR23V = Series<8>({-2.26918215108, 0.873632889936, -7.29149185458, -33.7977378746,
                                  5561.74851072, -18183.5762711, 20267.5983245, -7725.32259479},
                                 {1, 2, 3, 10, 18, 19, 20, 21}, 3);
// The refine values are the same phase selectors that Improve_rho takes as its last argument: 0
// for the liquid root and 1 for the vapour root. Exchanging them would let the solver look for the
// wrong phase.
const Ancillaries3 kR23Anc{
    {.kind = Anc::Pressure, .terms = kR23P, .divTr = true, .xFloor = 1e-6},
    {.kind = Anc::DensAdd, .terms = kR23L, .a0 = 1, .refine = 0},
    {.kind = Anc::DensExp, .terms = kR23V, .refine = 1}};
// The critical volume is given directly in m^3/kg and corresponds to 7.511 mol/L. The densities
// named rc in the transport formulas of R23 are fit constants far above it.
constexpr Constants kR23C{49, kR23R, kR23MW, kR23Tc, 4827.3, 0.001901491339657693529, 118.02, 4060,
                          118.02, 475, 120000, 160, 400, 118.02, 299.2793, {0.06562, 0, 0},
                          {1.29, 1, 1}, 1.6, 4.278, 243.9};

// A term n tau^t adds -n t (t - 1) tau^t to cp/R. With t = -1, -2 and -3 and the ln(tau)
// coefficient 1.04600632 this gives cp/R = 2.046 + 22.232 Tr - 11.658 Tr^2 + 2.692 Tr^3.
constexpr PowTerm kR123Pow[] = {{-11.11598236, -1}, {1.94307929, -2}, {-0.22430514, -3}};
constexpr IdealPart kR123Ideal{
    .a1 = -13.25901969, .a2 = 10.96546316, .logTau = 1.04600632, .powers = kR123Pow};
// Expands 37 coefficients into the same 40 terms that deuterium and carbon monoxide use: 6 from
// the merged pairs, 19 plain ones and 15 with exp(-delta^2).
const ResidualHelmholtz& R123Res() {
  static const ResidualHelmholtz r = [] {
    static constexpr double n[37] = {
        -8.275297947394,    0.858640316032,     -0.06233747097571,  -0.8349993318414,
        -0.5330748036676,   2.522760355829,     -2.123352956341,    -0.3243768323151,
        1.396905242519,     -1.815018094838,    -0.3986926950947,   -1.228306178439,
        -0.2359169391129,   -0.05031941160479,  0.2620370227347,    0.1479764505839,
        0.05166614246743,   0.06283323398742,   -0.04411694711849,  0.006804179685408,
        -0.005637746030165, 0.0006915849685774, -5.04615646973,     -0.01720355084844,
        -0.06233747097571,  -1.619932205936,    -0.008601775424222, 0.06390733706309,
        -0.2125633622893,   -0.1127615215095,   0.0213024456877,    -0.02793136221301,
        -0.02819038037737,  0.01891274755152,   0.00479751474075,   -0.01233801484092,
        0.003782549510305};
    std::vector<ResidualHelmholtz::PowerTerm> p;
    // n tau^t (exp(-delta^2) - 1) for the first three.
    for (int i = 0; i < 3; ++i) {
      p.push_back({n[i], 0, k40T[i], 2});
      // Subtracts the undamped term, written as a second entry with l = 0. Both have delta
      // exponent 0, so without this one the residual energy would not go to zero with the density.
      p.push_back({-n[i], 0, k40T[i], 0});
    }
    // Coefficients 3 to 21 keep their position in the shared tables. The fields of a term are
    // coefficient, delta exponent, tau exponent and l.
    for (int i = 3; i < 22; ++i) p.push_back({n[i], k40D[i], k40T[i], 0});
    // The shared tables list the exponents of the first three terms again at 22 to 24, already
    // dealt with above, so the index moves on by 3. Coefficient 22 takes entry 25 (tau^3 delta^2)
    // and coefficient 36 takes entry 39 (tau^5 delta^10).
    for (int i = 22; i < 37; ++i) p.push_back({n[i], k40D[i + 3], k40T[i + 3], 2});
    return ResidualHelmholtz(std::move(p), {}, {});
  }();
  return r;
}
constexpr AncTerm kR123P[] = {{-7.44755268, 1},
                              {2.22205828, 1.5},
                              {-1.90007722, 2},
                              {-3.19471827, 4},
                              {-1.29982316, 6.5}};
// These exponents are written out in full because they mix 0.355 with thirds, which Series with
// its common divisor does not cover.
constexpr AncTerm kR123L[] = {
    {2.03212541, 0.355}, {0.615138615, 2.0 / 3}, {-0.78309375, 1}, {0.953698023, 4.0 / 3}};
// The vapour-density entry stays empty, since R123::rho_g computes its own estimate. Code that
// evaluates this entry directly would have no correlation to work with.
const Ancillaries3 kR123Anc{{.kind = Anc::Pressure, .terms = kR123P, .divTr = true},
                            {.kind = Anc::DensAdd, .terms = kR123L, .a0 = 1, .refine = 0},
                            {}};
// The critical volume is the reciprocal of a critical density of 550 kg/m^3. R123::rho_g relies on
// it for the critical compressibility factor.
constexpr Constants kR123C{17, 8.31451, 152.93, 456.831, 3668, 1.0 / 550, 166, -999, 166, 525,
                           40000, 200, 500, 166, 456.831, {0.05602, 0, 0}, {1.235, 1, 1}, 1.356,
                           5.909, 275.2};

}  // namespace

class R23 : public Fluid<GenEOST3> {
 public:
  R23() { Init(kR23C, {&kR23Ideal, &R23Res(), &kR23Anc}); }
  // Interpolates between a dilute-gas viscosity and a dense-fluid expression, with weights that
  // depend on how close the density is to the fit constant rc. Everything is in micropascal
  // seconds until the last line.
  double Viscosity(const PropInfoItems& p) override {
    double T, rho;
    if (!State(p, "Viscosity", T, rho)) return -999;
    const double x = std::log(T / 243.91);
    // Collision integral as a quartic in ln(T*), where T* = T/243.91. At T = 243.91 K the
    // logarithm is zero and omega is exp(0.4425728), about 1.557.
    const double omega = std::exp(0.4425728 - 0.5138403 * x + 0.1547566 * x * x -
                                  0.02821844 * x * x * x + 0.001578286 * x * x * x * x);
    // Kinetic-theory value with a molecular diameter of 0.42781 nm. At 300 K omega is about 1.409
    // and the result about 15.0 micropascal seconds.
    const double eta0 = 0.3125 * std::sqrt(MW * 1.380658e-23 * T / 1.891910135811252183e27) *
                        1e24 / (0.42781 * 0.42781 * omega);
    // In mol/L, like rho. The formulas below divide by rc - rho and raise it to a fractional
    // power, so they require rho < 32.174 mol/L.
    const double rc = 32.174;
    const double etad = 0.1832 * std::sqrt(T) * rc * rc / (rc - rho) *
                        std::exp(771.23 * rho / ((rc - rho) * 8.31451 * T));
    // At zero density the first weight is 1 and the second 0, which leaves eta0. Halfway to rc
    // both weights are 0.5^1.3163, about 0.402, so they do not add up to 1 and this is not a
    // linear average.
    const double eta =
        eta0 * Power((rc - rho) / rc, 1.3163) + etad * Power(rho / rc, 1.3163);
    return FromSI(Qty::Viscosity, eta * 1e-6);
  }
  // Same scheme as Viscosity but with its own rc and exponent, so the two sets of constants are
  // not interchangeable. The gas part at 300 K is 0.05366 * 300 - 2.537 = 13.56 mW/(m K), and the
  // factor 0.001 at the end converts to W/(m K).
  double Conductivity(const PropInfoItems& p) override {
    double T, rho;
    if (!State(p, "Conductivity", T, rho)) return -999;
    const double lam0 = 0.05366 * T - 2.537;
    const double rc = 68.345;
    const double lamd = 0.14914 * std::sqrt(T) * rc * rc / (rc - rho) *
                        std::exp(2508.58 * rho / ((rc - rho) * 8.31451 * T));
    const double lam =
        lam0 * Power((rc - rho) / rc, 0.94215) + lamd * Power(rho / rc, 0.94215);
    return FromSI(Qty::Conductivity, lam * 0.001);
  }

 private:
  // T in K and the molar density in mol/L of the call's state.
  bool State(const PropInfoItems& p, const char* name, double& T, double& rho) {
    // Nothing is calculated during a checking pass or once an error is set. T and rho then remain
    // unassigned, so a caller must return as soon as it sees false.
    if (Checking || ErrorState > 0) return false;
    double P;
    if (!GetTrhoP(name, p, T, rho, P)) return false;
    // GetTrhoP delivers the density on the basis the user chose. Only a mass density needs
    // dividing: 700.14 kg/m^3 becomes 10 mol/L. Dropping the test would scale molar inputs twice.
    if (!Molar()) rho /= MW;
    return true;
  }
};

class R123 : public Fluid<GenEOST3> {
 public:
  R123() { Init(kR123C, {&kR123Ideal, &R123Res(), &kR123Anc}); }
  // Vapour density from the vapour pressure and a corresponding-states
  // compressibility factor.
  double rho_g(double T) override {
    // TCC is in K and Tr is dimensionless. The polynomial below is meant for saturation states,
    // where Tr does not exceed 1.
    const double Tr = T / TCC;
    // The factor (1 - Tr)^0.355 vanishes at the critical point, so X is 1 there whatever the
    // polynomial gives.
    const double X = 1 + Power(1 - Tr, 0.355) * (19.3645723 - 61.8013768 * Tr +
                                                 68.0458573 * Tr * Tr - 26.4760176 * Tr * Tr * Tr);
    // Critical compressibility factor from the fluid's own constants, 3668 * 152.93 / (550 *
    // 8.31451 * 456.831), about 0.2685.
    const double Zc = PCC * VCC * MW / (R * TCC);
    const double Ps = PSat(T, 0);
    // At Tr = 1 both X and Ps/PCC are 1, so Z equals Zc and the estimate below becomes the
    // critical density. At low pressure Ps/PCC goes to zero and Z to 1, the ideal gas.
    const double Z = 1 + (Zc - 1) * X * (Ps / PCC) / Tr;
    // The units work out directly: kPa * g/mol over J/mol is kg/m^3. The estimate is only a
    // starting value, and the last argument 1 asks for the vapour root.
    return Improve_rho(T, Ps * MW / (R * T * Z), 1);
  }
  // Sum of a gas part in T, a part linear in density and a part in density alone, in micropascal
  // seconds. At 300 K and zero density only the first remains, 10.86.
  double Viscosity(const PropInfoItems& p) override {
    double T, rho;
    if (!State(p, "Viscosity", " for the viscosity of R123", T, rho)) return -999;
    // The constant 176.2848671115698343 is 322295.1 / 1828.263, so the last bracket is exactly
    // balanced at zero density. If either number changes, the constant must be recomputed. The
    // fraction has a pole at 1828.263 kg/m^3, and densities are expected to stay below it.
    const double eta = (-2.273638 + 0.05099859 * T - 2.402786e-5 * T * T) +
                       (-0.02226486 + 5.550623e-5 * T) * rho +
                       (-0.1009812 * rho + 6.161902e-5 * rho * rho - 8.84048e-8 * rho * rho * rho -
                        322295.1 / (rho - 1828.263) - 176.2848671115698343);
    return FromSI(Qty::Viscosity, eta * 1e-6);
  }
  double Conductivity(const PropInfoItems& p) override {
    double T, rho;
    if (!State(p, "Conductivity", " for the thermal conductivity of R123", T, rho)) return -999;
    // The density polynomial has no constant term, so the first bracket alone is the dilute-gas
    // value: 10.36 mW/(m K) at 300 K.
    const double lam = (0.05006573 * T - 4.656772) +
                       (0.02722289 * rho - 2.581605e-5 * rho * rho + 2.626926e-8 * rho * rho * rho);
    return FromSI(Qty::Conductivity, lam * 0.001);
  }

 private:
  // T in K and the mass density in kg/m^3; a warning outside 253 K to 425 K.
  bool State(const PropInfoItems& p, const char* name, const char* what, double& T,
             double& rho) {
    if (Checking || ErrorState > 0) return false;
    double P;
    if (!GetTrhoP(name, p, T, rho, P)) return false;
    // The opposite conversion to the one in R23: these correlations are written in kg/m^3, so it
    // is a molar density that is multiplied by MW.
    if (Molar()) rho *= MW;
    // Outside the range only a warning is issued and the property is still calculated by
    // extrapolation. The limits 253 K and 425 K themselves give no warning. The text in what tells
    // the user which property is concerned.
    if (T < 253 || T > 425)
      AddMessageWarning(kMsgTemperatureRange, {"253 K <= T <= 425 K", FormatNumber(T, DecForm{DecStyle::Auto, 3}) + " K", what},
                        HelpContext);
    return true;
  }
};

// ===========================================================================
// Carbon monoxide, n-hexane and cyclohexane: polynomial heat capacities.

namespace {

constexpr double kCOMW = 28.001, kCOR = 8.31431;
constexpr CpPoly kCOCp[] = {{1.0394 * kCOMW / kCOR, 0},
                            {0.0000046275 * kCOMW / kCOR, 1},
                            {-5.7057E-8 * kCOMW / kCOR, 2},
                            {1.2025E-10 * kCOMW / kCOR, 3},
                            {-5.5409E-14 * kCOMW / kCOR, 4}};
constexpr CpSegment kCOSeg[] = {{0, kCOCp}};
constexpr IdealPart kCOIdeal{
    .segments = kCOSeg, .T0 = 298.15, .P0 = 101.325, .h0 = 8141.65, .s0 = 197.3312};
// As for deuterium, coefficients 22 to 24 are the first three with opposite sign and must stay so.
// Here the call passes no fifth argument to PowerTable, so its default applies.
constexpr double kCON[40] = {
    -17.2096587419,   -3.52587374754,   0.464676374273,  1.154329895,       -2.5329131347,
    1.71207329605,    -1.605078802,     0.0959218184634, -0.0282508936457,  0.55275630753,
    -1.35534293566,   6.23269136678,    0.0153303374625, 0.071568593971,    -0.0613955346596,
    -0.000764694337181, -0.0381073679928, -0.267885090951, 0.0280009893044, -0.00393677578401,
    0.0286062461922,  -0.00408503531555, 17.2096587419,  3.52587374754,     -0.464676374273,
    12.7558323746,    2.81088731689,    -0.464676373837, 3.79591453245,     1.40544365712,
    -0.168541832724,  0.957601845354,   0.248955844623,  -0.0561806108551,  0.0534589321097,
    0.0622389610974,  0.00511501336085, 0.0207792309235, -0.000242503669185, 0.00102300267121};
const ResidualHelmholtz& CORes() {
  static const ResidualHelmholtz r = PowerTable(kCON, k40T, k40D, k40L);
  return r;
}
constexpr auto kCOP = Series<5>(
    {-6.27000552237, 1.799270908, -1.16588167897, -9.27630581077, 186.20242319}, {2, 3, 4, 13, 25}, 2);
constexpr auto kCOL = Series<6>({-2.93727295676, 38.0209920513, -92.2665713853, 329.828706832,
                                 -479.216543175, 212.98817665},
                                {1, 2, 3, 5, 6, 7}, 3);
constexpr auto kCOV = Series<3>({405.315805386, -666.27003194, 439.241025441}, {4, 5, 6}, 3);
// The vapour series combines coefficients of several hundred with a ln(Tr) term, and these largely
// cancel. The coefficient lnTr belongs to the fit and cannot be left out or adjusted by itself.
const Ancillaries3 kCOAnc{
    {.kind = Anc::Pressure, .terms = kCOP, .divTr = true},
    {.kind = Anc::DensAdd, .terms = kCOL, .a0 = 1, .refine = 0},
    {.kind = Anc::DensExp, .terms = kCOV, .lnTr = 96.8831781938, .refine = 1}};
constexpr Constants kCOC{67, kCOR, kCOMW, 132.8, 3493.5, VccFromMolar(10.85, kCOMW), 68.127, 830,
                         68.127, 1000, 30000, 75, 225, 68.1271, 132.8,
                         {0.0350998, -0.0093076, -0.0017393}, {1.25, 2.25, 3.25}, 0.1, 3.69, 91.7};

// Already in units of R, so no scaling is applied. At 298.15 K the five terms sum to 17.15, that
// is about 142.6 J/(mol K).
constexpr CpPoly kHexaneCp[] = {{14.98189, 0},
                                {-0.06297024, 1},
                                {0.0003703404, 2},
                                {-5.289704E-7, 3},
                                {2.589765E-10, 4}};
constexpr CpSegment kHexaneSeg[] = {{0, kHexaneCp}};
constexpr IdealPart kHexaneIdeal{
    .segments = kHexaneSeg, .T0 = 298.15, .P0 = 101.325, .h0 = 31286.953, .s0 = 91.449};
// The two coefficients of 2.61128818398 with opposite sign share tau^3 and delta^0, one plain and
// one damped. They cancel at zero density, in the same way as the pairs in the 40-term series.
const ResidualHelmholtz& HexaneRes() {
  static const ResidualHelmholtz r = [] {
    static constexpr double n[13] = {2.61128818398,  0.45139678077,   -0.783362300734,
                                     -1.08785843809, 0.124906986929,  -0.0155020819852,
                                     0.42399441457,  -0.636532521368, -0.0524764104726,
                                     0.0120405133154, 0.000992632580157, -2.61128818398,
                                     -0.558196781075};
    static constexpr double t[13] = {3, 0, 1, 3, 4, 5, 0, 1, 2, 1, 2, 3, 3};
    static constexpr int d[13] = {0, 1, 1, 1, 1, 1, 2, 2, 2, 5, 5, 0, 2};
    static constexpr int l[13] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 2};
    return PowerTable(n, t, d, l, 0.42752599);
  }();
  return r;
}
constexpr auto kHexaneP = Series<6>({-8.35955469293, 6.72656762496, -13.704280473, 12.0770395265,
                                     -9.07486800833, -107.553828218},
                                    {2, 3, 4, 5, 8, 26}, 2);
constexpr auto kHexaneL = Series<3>({3.28936075, -2.48167821, 2.2676225}, {1, 2, 3}, 3);
constexpr auto kHexaneV = Series<4>(
    {-13.9741253403, -32.5619125064, -39.5259820129, -114.576263027}, {2, 5, 13, 24}, 3);
const Ancillaries3 kHexaneAnc{
    {.kind = Anc::Pressure, .terms = kHexaneP, .divTr = true, .trMax = 0.999999},
    {.kind = Anc::DensAdd, .terms = kHexaneL, .a0 = 0.788251033, .refine = 0},
    {.kind = Anc::DensExp, .terms = kHexaneV, .lnTr = -19.4685887152}};
// This R, 8.315952424, differs from that of the neighbouring fluids. It belongs to the fitted set
// and should not be replaced by a newer constant.
constexpr Constants kHexaneC{68, 8.315952424, 86.172, 507.85, 3058,
                             VccFromMolar(2.715922819, 86.172), 177.83, 13100, 222.04, 644, 55000,
                             250, 550, 177.83, 507.85, {0.0522937, 0.0061685, -0.0035869},
                             {1.25, 2.25, 3.25}, 0, 5.949, 399.3};

constexpr CpPoly kCyclohexaneCp[] = {{-6.235388, 0}, {0.07168427, 1}, {-0.00002700306, 2}};
constexpr CpSegment kCyclohexaneSeg[] = {{0, kCyclohexaneCp}};
constexpr IdealPart kCyclohexaneIdeal{.segments = kCyclohexaneSeg,
                                      .T0 = 279.47,
                                      .P0 = 101.325,
                                      .h0 = 33884.7421195,
                                      .s0 = 96.6115664};
// The values of l are not sorted, unlike in most other tables: two plain terms follow the
// exp(-delta^4) ones, and l goes up to 6. Terms can therefore not be grouped by position.
const ResidualHelmholtz& CyclohexaneRes() {
  static const ResidualHelmholtz r = [] {
    static constexpr double n[26] = {
        0.8425412659,  -3.138388327,  1.679072631,   -0.153819249,    0.1984911143,
        -0.144532594,  0.0003746346428, -0.6427428062, 0.2280757615,  -1.868116802,
        -1.028243711,  0.5821457418,  -0.255891152,  0.01276844113,   -0.005158613166,
        0.06334794755, -0.06014686589, 0.0001861479616, 0.0001745721652, 0.4439056828,
        -0.6264920642, 2.132589969,   -0.003620300991, 0.2534453992,  0.01669144715,
        0.003985052291};
    static constexpr double t[26] = {0, 1.5, 2.5, 1.5, 1, 2.5, 2, 5, 6, 5.5, 3, 7, 6,
                                     6.5, 5.5, 11, 11, 0.5, 3, 0.5, 1, 4, 4, 1.5, 2, 0.5};
    static constexpr int d[26] = {1, 1, 1, 2, 3, 3, 7, 1, 1, 2, 3, 3, 5,
                                  8, 10, 3, 4, 6, 6, 1, 1, 2, 2, 4, 4, 8};
    static constexpr int l[26] = {0, 0, 0, 0, 0, 0, 0, 2, 2, 2, 2, 2, 2,
                                  2, 2, 4, 4, 0, 0, 3, 3, 2, 6, 2, 4, 2};
    return PowerTable(n, t, d, l);
  }();
  return r;
}
constexpr AncTerm kCyclohexaneP[] = {
    {-6.905101, 1}, {1.080827, 1.5}, {-3.723156, 3.5}, {0.9915958, 7}, {-8.507266, 10.5}};
constexpr auto kCyclohexaneL = Series<4>(
    {1.744987527, 0.6809805909, 0.4994644939, -0.8916325138}, {1, 2, 7, 20}, 3);
constexpr auto kCyclohexaneV = Series<5>(
    {0.4657794656, -8.407267114, 6.351041449, -25.81512773, -65.13864581}, {1, 2, 5, 8, 22}, 3);
const Ancillaries3 kCyclohexaneAnc{
    {.kind = Anc::Pressure, .terms = kCyclohexaneP, .divTr = true, .trMax = 0.999999},
    {.kind = Anc::DensAdd, .terms = kCyclohexaneL, .a0 = 1, .refine = 0},
    {.kind = Anc::DensExp, .terms = kCyclohexaneV, .refine = 1}};
constexpr Constants kCyclohexaneC{78, 8.31434, 84.1608, 553.64, 4075, VccFromMolar(3.2438, 84.1608),
                                  279.47, 2630, 279.4699, 700, 80000, 280, 650, 279.47, 553.64,
                                  {0.0653, 0, 0}, {1.26, 1, 1}, 0.3, 6.182, 297.1};

}  // namespace

class CarbonMonoxide : public Fluid<GenEOST1> {
 public:
  CarbonMonoxide() {
    VisCoef = {21, 70, 1000, 273744.5, 71908.55, -53.26172, 0.02160956, 70, 130, 2095.326,
               -51.0894, 0.4480442, -0.001354604};
    ConCoef = {2, 70, 1000, 0.0001137922, 0.0001090438, -8.111346E-8, 3.391962E-11, 70, 130,
               0.275452, -0.001566155, -0.000001149184, 0};
    Init(kCOC, {&kCOIdeal, &CORes(), &kCOAnc});
  }
};

class Hexane : public Fluid<GenEOST1> {
 public:
  Hexane() {
    VisCoef = {21, 222.01, 644, -534829.9, 24729.61, -3.438549, 0, 222, 505, 5970.291,
               -41.38045, 0.09860561, -0.00007923934};
    ConCoef = {2, 222, 644, -0.005009562, 0.00003464424, 8.988663E-8, 0, 222, 505, 0.2700711,
               -0.0007038558, 9.127346E-7, -5.91038E-10};
    Init(kHexaneC, {&kHexaneIdeal, &HexaneRes(), &kHexaneAnc});
  }
  // The refined vapour density only when it stays within 5 % of the ancillary.
  bool PlainRefinement() const override { return false; }
  // Guards against a refinement that converges to a different root. PlainRefinement returns false
  // because this method does more than refine the ancillary value.
  double rho_g(double T) override {
    const double est = EvalAnc(kHexaneAnc.rhoV, *this, T);
    const double rho = Improve_rho(T, est, 1);
    // With an estimate of 10, a refined 10.4 is returned, but 10.6 is rejected and 10 returned
    // instead. If the refinement yields NaN the comparison is false, so the estimate is used then
    // too.
    return std::fabs(est - rho) / est < 0.05 ? rho : est;
  }
};

class Cyclohexane : public Fluid<GenEOST1> {
 public:
  Cyclohexane() {
    VisCoef = {23, 273.15, 1273.15, -470500, 26320, -4.41, 0, 279.47, 553.64, -4.398, 1380,
               -0.00155, 0.000001157};
    ConCoef = {2, 273, 1070, -0.008614, 0.00001863, 1.704E-7, -7.249E-11, 267, 527, 0.1626,
               -0.00009513, -1.382E-7, 0};
    Init(kCyclohexaneC, {&kCyclohexaneIdeal, &CyclohexaneRes(), &kCyclohexaneAnc});
  }
};

// ===========================================================================
// R142b, R218, R245fa, R41 (polar short forms), R143a and R116.

namespace {

// N must point to at least 12 coefficients. The exponents come from the common polar set inside
// ShortForm, so a fluid contributes only its coefficients, and each N has its own static object.
template <const double* N>
const ResidualHelmholtz& PolarRes() {
  static const ResidualHelmholtz r = ShortForm(ShortSet::Polar, std::span<const double>(N, 12));
  return r;
}

// The second numbers are temperatures in K, because the ideal parts below set uInKelvin. Without
// that flag 473 would be taken as a value already divided by Tc.
constexpr PETerm kR142bPE[] = {{5.0385, 473}, {6.8356, 1256}, {4.0591, 2497}, {2.8136, 6840}};
constexpr PETerm kR218PE[] = {{7.2198, 326}, {7.2692, 595}, {11.599, 1489}};
constexpr PETerm kR245faPE[] = {{5.5728, 222}, {10.385, 1010}, {12.554, 2450}};
constexpr PETerm kR41PE[] = {{5.6936, 1841}, {2.9351, 4232}};
// Produces a heat-capacity term linear in T. With n = -c Tc / 2 and exponent -1, -n t (t - 1)
// tau^t becomes c T, where c = 0.00016937. At 300 K this adds 0.051 to cp/R. The 317.28 must agree
// with the Tc in kR41C.
constexpr PowTerm kR41Pow[] = {{-0.00016937 * 317.28 / 2, -1}};
constexpr IdealPart kR142bIdeal{
    .a1 = -12.6016527149, .a2 = 8.3160183265, .logTau = 3, .pe = kR142bPE, .uInKelvin = true};
constexpr IdealPart kR218Ideal{
    .a1 = -15.6587335175, .a2 = 11.4531412796, .logTau = 3, .pe = kR218PE, .uInKelvin = true};
constexpr IdealPart kR245faIdeal{
    .a1 = -13.4283638514, .a2 = 9.87236538, .logTau = 3, .pe = kR245faPE, .uInKelvin = true};
constexpr IdealPart kR41Ideal{.a1 = -4.867644116,
                              .a2 = 4.2527951258,
                              .logTau = 3,
                              .powers = kR41Pow,
                              .pe = kR41PE,
                              .uInKelvin = true};

// Attaches the fixed exponents 1, 1.5, 2, 3.5 and 5.5, so that the order of the five numbers alone
// decides which power each one belongs to.
constexpr std::array<AncTerm, 5> ShortP(const double (&A)[5]) {
  return {{{A[0], 1}, {A[1], 1.5}, {A[2], 2}, {A[3], 3.5}, {A[4], 5.5}}};
}
constexpr auto kR142bP = ShortP({-9.05663337, 13.8699319, -28.0063659, 13.830129, -67.6472643});
constexpr auto kR218P = ShortP({-9.53251972, 14.2142445, -28.8935771, 12.2172709, -71.9950504});
constexpr auto kR245faP = ShortP({-8.89701512, 9.36744232, -22.1492126, 2.5154218, -66.9346266});
constexpr auto kR41P = ShortP({-7.8675378, 7.09581799, -17.1739286, 2.62165558, -49.3748584});
constexpr auto kR142bL = Series<5>(
    {1.91407884, 0.336516822, 0.718768166, -1.17082294, 1.27676618}, {1, 2, 4, 8, 10}, 3);
constexpr auto kR218L = Series<4>({1.72024049, 0.846300289, -0.266688522, 0.785255547}, {1, 2, 8, 10}, 3);
constexpr auto kR245faL = Series<4>({1.90188888, 0.646323779, 0.841887683, -0.495482635}, {1, 2, 8, 10}, 3);
constexpr auto kR41L = Series<5>(
    {1.59940896, 1.26785128, -0.41465468, 1.17341833, -0.753048817}, {1, 2, 4, 8, 10}, 3);
constexpr auto kR142bV = Series<7>({-2.04993481, 5.49227335, -53.2678122, 1663.95777, -5274.75136,
                                    6083.96512, -2494.059},
                                   {1, 3, 4, 7, 8, 9, 10}, 3);
constexpr auto kR218V = Series<6>(
    {-0.509927194, -62.4842084, 147.38358, -1217.04969, 2260.87318, -1195.86921}, {1, 3, 4, 7, 8, 9}, 3);
constexpr auto kR245faV = Series<6>(
    {-1.13344714, -46.502507, 108.243849, -962.47329, 1827.93199, -994.152881}, {1, 3, 4, 7, 8, 9}, 3);
constexpr auto kR41V = Series<6>(
    {-1.54483135, -30.5165631, 68.2098311, -648.168867, 1249.42594, -688.413902}, {1, 3, 4, 7, 8, 9}, 3);
// The spans do not own their terms, so the arrays passed in must outlive the result, as the
// namespace-scope tables do. divTr is absent on purpose of the data: these sums are ln(P/Pc) as
// they stand. R142b at 264.03 K gives -3.69 and so 0.0249 * 4055, about 101 kPa.
constexpr Ancillaries3 ShortAnc(std::span<const AncTerm> p, std::span<const AncTerm> l,
                                std::span<const AncTerm> v) {
  return {{.kind = Anc::Pressure, .terms = p, .trMax = 0.999999},
          {.kind = Anc::DensAdd, .terms = l, .a0 = 1, .refine = 0},
          {.kind = Anc::DensExp, .terms = v, .refine = 1}};
}
const Ancillaries3 kR142bAnc = ShortAnc(kR142bP, kR142bL, kR142bV);
const Ancillaries3 kR218Anc = ShortAnc(kR218P, kR218L, kR218V);
const Ancillaries3 kR245faAnc = ShortAnc(kR245faP, kR245faL, kR245faV);
const Ancillaries3 kR41Anc = ShortAnc(kR41P, kR41L, kR41V);

constexpr Constants kR142bC{101, 8.314472, 100.4953, 410.26, 4055, 0.002242152466367713004,
                            142.72, -999, 142.72, 470, 60000, 200, 360, 142.72, 410.26,
                            {0.05513, 0, 0}, {1.214, 1.76, 2.26}, 2.14, 5.362, 278.2};
constexpr Constants kR218C{97, 8.314472, 188.02, 345.02, 2640, 0.001592407401509602217, 125.45,
                           -999, 130, 440, 20000, 150, 400, 130, 345.02, {0.04307, 0, 0},
                           {1.22, 2, 1}, 0.14, 5.8, 266.35};
constexpr Constants kR245faC{98, 8.314472, 134.048, 427.16, 3651, 0.001937684079987598822, 171.05,
                             -999, 175, 440, 200000, 180, 400, 171.05, 427.16,
                             {0.054784, 0.050456, -0.063002}, {1.26, 1.76, 2.26}, 1.549, 5.529,
                             329.72};
constexpr Constants kR41C{99, 8.314472, 34.03292, 317.28, 5897, 0.003159457837035164766, 129.82,
                          -999, 129.82, 425, 70000, 140, 400, 129.82, 317.28, {0.0633, 0, 0},
                          {1.26, 1.76, 2.26}, 1.85, 4.123, 244.88};

// Carries the whole heat capacity. The ln(tau) coefficient of -1 makes the constant part of cp/R
// zero, and this term adds 16.59105 * 0.33 * 1.33 * tau^-0.33 = 7.282 Tr^0.33, which with Tc =
// 345.847 K is 1.0578 T^0.33.
constexpr PowTerm kR143aPow[] = {{-16.59105, -0.33}};
constexpr PETerm kR143aPE[] = {{4.4402, 5.1784408}, {3.7515, 2.3795962}};
constexpr IdealPart kR143aIdeal{.a1 = 5.903087,
                                .a2 = 7.307253,
                                .logTau = -1,
                                .powers = kR143aPow,
                                .pe = kR143aPE};
const ResidualHelmholtz& R143aRes() {
  static const ResidualHelmholtz r = PowerTable(kR143aN, kR143aT, kR143aD, kR143aL);
  return r;
}
constexpr AncTerm kR143aP[] = {
    {-7.3526, 1}, {1.9162, 1.5}, {-1.2203, 2}, {-2.0532, 3.5}, {-1.7354, 5.5}};
constexpr auto kR143aRhoL = Series<3>({1.795, 0.8709, 0.3116}, {1, 2, 8}, 3);
constexpr AncTerm kR143aRhoV[] = {
    {-3.072, 0.39}, {-8.061, 1.333333}, {-23.74, 3.66666667}, {-61.37, 7.6666667}};
const Ancillaries3 kR143aAnc{
    {.kind = Anc::Pressure, .terms = kR143aP, .divTr = true, .trMax = 0.999999},
    {.kind = Anc::DensAdd, .terms = kR143aRhoL, .a0 = 1, .refine = 0},
    {.kind = Anc::DensExp, .terms = kR143aRhoV, .refine = 1}};
constexpr Constants kR143aC{82, 8.314472, 84.041, 345.847, 3761, VccFromMolar(5.12845, 84.041),
                            161.34, -999, 161.34, 650, 50000, 250, 450, 161.34, 345.847,
                            {0.045672, 0.080337, -0.138843}, {1.26, 1.76, 2.26}, 2.32, 5.028,
                            266.9};

// Every coefficient comes with its own power of T, so the unsorted order does no harm: the terms
// are simply summed. The powers run from -3 to 3, with the linear one absent.
constexpr CpPoly kR116Cp[] = {{27.4009901, 0},      {-0.0000026057376855, 2},
                              {9.7501305219E-10, 3}, {-6559.250418, -1},
                              {787904.9649, -2},     {-34166787.86, -3}};
constexpr CpSegment kR116Seg[] = {{0, kR116Cp}};
// No h0 or s0 is given, so the members keep their defaults and only T0 and P0 fix the reference
// state.
constexpr IdealPart kR116Ideal{.segments = kR116Seg, .T0 = 273.15, .P0 = 1};
// Terms with l = 1, that is exp(-delta), occur here besides l = 2, 3 and 4. An l of 1 is a damped
// term, and only 0 means a plain polynomial.
const ResidualHelmholtz& R116Res() {
  static const ResidualHelmholtz r = [] {
    static constexpr double n[23] = {
        2.1775273,   -5.5052198,  -1.3675742,   -0.81284229, -0.40207525, 2.5890073,
        1.4500537,   -1.0445036,  0.98965288,   -0.86794888, 0.28240917,  0.04515422,
        -0.030294024, -0.017668398, 0.0020592774, 4.2059839, 0.2150038,   -0.16449561,
        -0.12396086, 0.15814552,  -0.14362345,  0.018637877, 0.016342835};
    static constexpr double t[23] = {0.25, 1, 3, 4, 0.25, 1, 3.5, 1.5, 2.5, 3, 3, 1,
                                     3,    1, 1, 2, 5,    2, 4,   8,   10,  10, 18};
    static constexpr int d[23] = {1, 1, 1, 1, 2, 2, 2, 3, 3, 4, 5, 6, 6, 7, 8, 1, 1, 4, 4, 5, 5, 8, 4};
    static constexpr int l[23] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 2, 2, 3, 3, 3, 4};
    return PowerTable(n, t, d, l);
  }();
  return r;
}
// Coefficients up to a million with alternating signs and exponents up to 10. Near the critical
// point the terms are tiny, but at low temperature they grow and cancel, so every digit counts.
constexpr AncTerm kR116P[] = {{-7.15981111, 1}, {-46.8130016, 3},  {17154.7725, 6},
                              {-160157.514, 7}, {604197.585, 8},   {-1055775.12, 9},
                              {708009.241, 10}};
constexpr auto kR116L = Series<9>({78.3785283, -1249.47655, 10064.8926, -46309.788, 129659.802,
                                   -225321.504, 237730.944, -139631.455, 35055.6405},
                                  {2, 3, 4, 5, 6, 7, 8, 9, 10}, 3);
constexpr auto kR116V = Series<6>(
    {-1.7827806, -16.571944, 29.2216954, -292.660238, 581.605573, -343.629641}, {1, 3, 4, 7, 8, 9}, 3);
const Ancillaries3 kR116Anc{
    {.kind = Anc::Pressure, .terms = kR116P, .trMax = 0.999999, .guarded = true},
    {.kind = Anc::DensAdd, .terms = kR116L, .a0 = 1, .refine = 0},
    {.kind = Anc::DensExp, .terms = kR116V}};
constexpr Constants kR116C{85, 8.31451, 138.01, 293.03, 3042, VccFromMolar(4.5069198, 138.01), 176,
                           0, 176, 425, 50000, 200, 400, 161.34, 293.03,
                           {0.05059375, -0.0119435, 0}, {1.29, 2, 1}, 0, 5.249, 226.2};

}  // namespace

class R142b : public Fluid<GenEOST1> {
 public:
  R142b() {
    VisCoef = {25, 260, 1000, -645000, 43456, -9.818, 0, 260, 1000, -19.8159, 1511.5, 0.061839,
               -0.000080549};
    ConCoef = {2.1, 260, 1000, -0.00972, 0.000062984, 2.5156E-8, 0, 142.72, 390, -1.7037, 0.9591,
               410.2, 0};
    Init(kR142bC, {&kR142bIdeal, &PolarRes<kR142b>(), &kR142bAnc});
  }
};

class R218 : public Fluid<GenEOST1> {
 public:
  R218() {
    VisCoef = {25, 135, 440, -673398.4, 47035.21, -9.829984, 0, 135, 345.02, -10.9508, 755.9635,
               0.03067484, -0.00005087555};
    ConCoef = {2, 135, 440, 0.0004535948, -0.000003304371, 1.754332E-7, -9.606942E-11, 130,
               345.02, 0.07908078, 0.00026005, -0.00000197793, 2.41147E-9};
    Init(kR218C, {&kR218Ideal, &PolarRes<kR218>(), &kR218Anc});
  }
};

class R245fa : public Fluid<GenEOST1> {
 public:
  R245fa() {
    VisCoef = {21, 260, 500, -1512010, 41657.75, -9.394057, 0, 270, 425, 10139.07, -73.88164,
               0.1860789, -0.000160211};
    ConCoef = {2, 260, 500, -0.005803138, 0.00005498727, 3.626765E-8, 0, 270, 420, 0.1839456,
               -0.0003899407, 1.51503E-7, 0};
    Init(kR245faC, {&kR245faIdeal, &PolarRes<kR245fa>(), &kR245faAnc});
  }
};

class R41 : public Fluid<GenEOST1> {
 public:
  R41() {
    VisCoef = {25, 129.82, 1000, -90100, 47265, -12.197, 0, 129.82, 317.28, -10.1229, 504.87,
               0.030365, -0.000054345};
    ConCoef = {2.1, 129.82, 1000, -0.00436, 0.000063911, -3.4987E-9, 0, 129.82, 317.28, -1.2953,
               0.9173, 317.7, 0};
    Init(kR41C, {&kR41Ideal, &PolarRes<kR41>(), &kR41Anc});
  }
};

class R143a : public Fluid<GenEOST1> {
 public:
  R143a() {
    VisCoef = {20, 200, 650, -847340, 46035, -17.585, 0.0022519, 170, 340, 7107.177, -70.11214,
               0.2391205, -0.000276805};
    ConCoef = {2, 200, 650, 0.00084879, -6.7991E-7, 2.0283E-7, -1.6333E-10, 170, 340, 0.2430172,
               -0.0007623015, 6.103059E-7, 0};
    Init(kR143aC, {&kR143aIdeal, &R143aRes(), &kR143aAnc});
  }
};

class R116 : public Fluid<GenEOST1> {
 public:
  R116() {
    VisCoef = {21, 170, 1000, -533591.2, 54628.54, -14.79029, 0, -1, -1, 0, 0, 0, 0};
    ConCoef = {2, 190, 1000, -0.003205172, 0.00004586545, 3.762123E-8, 0, 180, 280, 0.159,
               -0.000414, 0, 0};
    Init(kR116C, {&kR116Ideal, &R116Res(), &kR116Anc});
  }
};

// ===========================================================================
// Sulfur hexafluoride and hydrogen sulfide.

namespace {

// Also used to turn the reference values below from a mass basis to a molar one: kJ/kg times g/mol
// is J/mol.
constexpr double kSF6MW = 146.054;
constexpr CpPoly kSF6Cp[] = {{3.9837756784, 0}};
constexpr CpPlanck kSF6PE[] = {{2.2181851, 1114.38},
                               {-10.9213373, 925.64},
                               {3.31024979, 499.26},
                               {17.5189671, 884.9},
                               {2.89035238, 1363.93}};
// One range from 0 K upward. The offsets below repeat the constant 3.9837756784 to move its lower
// integration limit to 273.15 K, so they must follow any change in kSF6Cp.
constexpr CpSegment kSF6Seg[] = {{0, kSF6Cp, kSF6PE}};
// The constant part integrated from 273.15 K, the Planck-Einstein part
// without a lower limit.
const IdealPart kSF6Ideal{.segments = kSF6Seg,
                          .T0 = 273.15,
                          .P0 = 101.325,
                          .h0 = -37.09666672 * kSF6MW,
                          .s0 = -0.19148923 * kSF6MW,
                          .indefinite = true,
                          .hOff = -3.9837756784 * 273.15,
                          .sOff = -3.9837756784 * std::log(273.15)};
constexpr double kSF6N[12] = {1.2279403,  -3.3035623,   1.2094019,  -0.12316,
                              0.11044657, 0.00032952153, 0.27017629, -0.062910351,
                              -0.3182889, -0.099557419,  -0.036909694, 0.019136427};
// Uses the non-polar exponent set, whereas R142b, R218, R245fa and R41 use the polar one. The 12
// coefficients only make sense with the set they were fitted to.
const ResidualHelmholtz& SF6Res() {
  static const ResidualHelmholtz r = ShortForm(ShortSet::NonPolar, kSF6N);
  return r;
}
constexpr auto kSF6P = Series<7>({-7.13417624571, 2.30267603313, -2.67465005324, 1.76644904503,
                                  -4.88929171474, -16.9230818417, 92.9281453623},
                                 {2, 3, 4, 5, 8, 13, 15}, 2);
constexpr auto kSF6L = Series<7>({2.27145196243, -5.11437526135, 22.4450926729, -37.9404480648,
                                  24.0640235055, -4.64501351788, -28.1529996663},
                                 {1, 2, 3, 4, 5, 10, 20}, 3);
constexpr auto kSF6V = Series<5>(
    {-1.81388687647, -1.80982173953, -7.3243316212, 4.85166253058, -21.4379599036}, {1, 2, 4, 6, 9}, 3);
const Ancillaries3 kSF6Anc{{.kind = Anc::Pressure, .terms = kSF6P, .divTr = true},
                           {.kind = Anc::DensAdd, .terms = kSF6L, .a0 = 1, .refine = 0},
                           {.kind = Anc::DensExp, .terms = kSF6V, .refine = 1}};
constexpr Constants kSF6C{83, 8.31451, kSF6MW, 318.7232, 3755, 0.001347436502054840666, 222.38,
                          5024, 222.38, 750, 60000, 250, 400, 222.38, 318.7232, {0.05488, 0, 0},
                          {1.289, 2.25, 3.25}, 0, 4.112, 222.1};

constexpr PETerm kH2SPE[] = {{0.9767422, 4.506266}, {2.151898, 10.15526}};
// The ln(tau) coefficient 3 means a constant cp/R of 4, the value of a rigid non-linear molecule.
// The Planck-Einstein temperatures are reduced by Tc here, as uInKelvin is not set.
constexpr IdealPart kH2SIdeal{.a1 = 7.881037, .a2 = -3.20986, .logTau = 3, .pe = kH2SPE};
// Sorted by l from 0 to 4: 11 plain terms, then 5, 3, 2 and 2 damped ones. The exponents 0.705 and
// the like are fitted values.
const ResidualHelmholtz& H2SRes() {
  static const ResidualHelmholtz r = [] {
    static constexpr double n[23] = {
        0.154578,    -1.717693,   -1.595211,  2.046589,   -1.690358,  0.9483623,
        -0.06800772, 0.004372273, 0.00003788552, -0.0000368098, 0.000008710726, 0.6886876,
        2.751922,    -1.492558,   0.9202832,  -0.2103469, 0.001084359, 0.03754723,
        -0.05885793, -0.02329265, -0.00012726, -0.01336824, 0.01053057};
    static constexpr double t[23] = {0.241, 0.705, 1,    0.626, 1.12, 1.63, 0.21, 3.08,
                                     0.827, 3.05,  3.05, 0.11,  1.07, 1.95, 0.142, 2.13,
                                     4.92,  1.75,  3.97, 11.8,  10,   9.83, 14.2};
    static constexpr int d[23] = {1, 1, 1, 2, 2, 2, 3, 4, 8, 9, 10, 1, 1, 1, 2, 5, 1, 4, 4, 3, 8, 2, 3};
    static constexpr int l[23] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 2, 2, 2, 3, 3, 4, 4};
    return PowerTable(n, t, d, l);
  }();
  return r;
}
constexpr AncTerm kH2SP[] = {{-6.423889, 1}, {1.699405, 1.5}, {-1.211219, 2}, {-2.217591, 4.5}};
constexpr AncTerm kH2SL[] = {{2.122841, 0.354}, {-0.8907727, 0.5}, {0.1148276, 2.5}};
constexpr AncTerm kH2SV[] = {{-2.001663, 0.354},     {-3.339645, 5.0 / 6}, {-0.6781599, 1.5},
                             {-13.33131, 2.5},       {-3.988066, 25.0 / 6}, {-75.23041, 47.0 / 6}};
// The liquid density is an exponential series here, not a sum added to 1 as for the other fluids
// nearby. Both forms give the critical density at Tr = 1, but the coefficients cannot be moved
// from one kind to the other.
const Ancillaries3 kH2SAnc{
    {.kind = Anc::Pressure, .terms = kH2SP, .divTr = true, .trMax = 0.999999},
    {.kind = Anc::DensExp, .terms = kH2SL, .refine = 0},
    {.kind = Anc::DensExp, .terms = kH2SV, .refine = 1}};
// The molar mass is written out in three places in this initialiser, and all of them have to be
// changed together.
constexpr Constants kH2SC{88, 8.314472, 34.082, 373.37, 8962.91, VccFromMolar(10.2, 34.082), 187.67,
                          69.7 * 34.082, 187.67, 760, 170000, 250, 450, -999, -999, {0, 0, 0},
                          {1, 1, 1}, 0.9, 2.641, 301.1};

// Ethanol (Dillon and Penoncello 2004): a cubic ideal-gas heat capacity
// referred to 273.15 K and 1 kPa, 23 residual terms (15 polynomial, 6 with
// exp(-delta^2), 2 with exp(-delta^4)).
constexpr double kEthanolMW = 46.06904;
// Already cp/R. At 273.15 K the terms are 3.535 + 3.802 + 1.020 - 0.328 = 8.028, about 66.7 J/(mol
// K).
constexpr CpPoly kEthanolCp[] = {
    {3.534987, 0}, {0.0139187, 1}, {0.00001366488, 2}, {-1.609845E-8, 3}};
constexpr CpSegment kEthanolSeg[] = {{0, kEthanolCp}};
constexpr IdealPart kEthanolIdeal{
    .segments = kEthanolSeg, .T0 = 273.15, .P0 = 1, .h0 = 45800, .s0 = 180};
const ResidualHelmholtz& EthanolRes() {
  static const ResidualHelmholtz r = [] {
    static constexpr double n[23] = {
        11.4008942201,     -39.5227128302,    41.3063408370,      -18.8892923721,
        4.72310314140,     -0.00778322827052, 0.171707850032,     -1.53758307602,
        1.42405508571,     0.132732097050,    -0.114231649761,    0.00000327686088736,
        0.000495699527725, -0.0000701090149558, -0.00000225019381648, -0.255406026981,
        -0.0632036870646,  -0.0314882729522,  0.0256187828185,    -0.0308694499382,
        0.00722046283076,  0.00299286406225,  0.000972795913095};
    static constexpr double t[23] = {-0.5, 0, 0.5, 1.5, 2, 5, -0.5, 1, 2, 0, 2.5, 6,
                                     2,    2, 4,   5,   3, 7, 5.5,  4, 1, 22, 23};
    static constexpr int d[23] = {1, 1, 1, 1, 1, 1, 2, 2, 2, 3, 3, 6, 7, 8, 8, 1, 3, 3, 6, 7, 8, 2, 7};
    static constexpr int l[23] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 2, 2, 2, 2, 4, 4};
    return PowerTable(n, t, d, l);
  }();
  return r;
}
// Vapour pressure in c = 1 - Tr (Tr held below 1); saturated densities in
// y = (1 - Tr)^(1/3).
constexpr AncTerm kEthanolP[] = {
    {-0.0514770863682, 0.5}, {-8.27075196981, 1}, {-5.49245388577, 3}, {5.64828891406, 5.5}};
constexpr auto kEthanolL = Series<5>(
    {2.22194636037, -0.0469267553094, 10.3035666311, -17.2304684516, 8.23564165285},
    {1, 3, 5, 6, 8}, 3);
constexpr auto kEthanolV = Series<4>(
    {-8.35647816638, -2.38721859682, -39.6946441837, -9.99133502692}, {2, 5, 10, 16}, 3);
const Ancillaries3 kEthanolAnc{
    {.kind = Anc::Pressure, .terms = kEthanolP, .divTr = true, .trMax = 0.999999},
    {.kind = Anc::DensAdd, .terms = kEthanolL, .a0 = 1, .refine = 0},
    {.kind = Anc::DensExp, .terms = kEthanolV}};
constexpr Constants kEthanolC{80, 8.314472, kEthanolMW, 513.9, 6148,
                              VccFromMolar(5.991, kEthanolMW), 159.1, 5020, 249.9, 650.1, 280000,
                              250, 650, 159, 513.9, {0.1114452, -0.1460229, 0.0895703},
                              {1.25, 2.25, 3.25}, 1.7, 4.53, 362.6};

}  // namespace

class SF6 : public Fluid<GenEOST1> {
 public:
  SF6() {
    VisCoef = {21, 222.38, 750, 1165862, 52887.51, -14.59768, 0, 230, 318.7232, 9701.674,
               -93.95634, 0.3165734, -0.0003667276};
    ConCoef = {2, 200, 750, -0.01069246, 0.00008470728, -2.070267E-8, 0, 240, 318.7232,
               0.1467608, -0.0003531605, 1.684377E-8, 0};
    Init(kSF6C, {&kSF6Ideal, &SF6Res(), &kSF6Anc});
  }
};

class H2S : public Fluid<GenEOST1> {
 public:
  H2S() {
    VisCoef = {21, 250, 500, 26663857, -173562.7, 566.6686, -0.4819088, 190, 350, 6125.917,
               -56.81032, 0.1810235, -0.0001946164};
    ConCoef = {2, 213, 600, -0.009621652, 0.00008894781, -3.275404E-8, 0, -1, -1, 0, 0, 0, 0};
    Init(kH2SC, {&kH2SIdeal, &H2SRes(), &kH2SAnc});
  }
};

class Ethanol : public Fluid<GenEOST1> {
 public:
  Ethanol() {
    // The liquid-viscosity range ends at 5160 K, as the correlation was
    // published (not 516 K).
    VisCoef = {25, 200, 1000, 149900, 30741, -4.4479, 0, 240, 5160, -9.4406, 1117.6, 0.013721,
               -0.000015465};
    ConCoef = {2.1, 351, 991, -0.00556, 0.00004362, 8.5033E-8, 0, 159, 450, -1.3172, 0.6987,
               516.25, 0};
    Init(kEthanolC, {&kEthanolIdeal, &EthanolRes(), &kEthanolAnc});
  }
};

// ===========================================================================
// R124 and n-dodecane.

namespace {

constexpr PowTerm kR124Pow[] = {{-7.389735, -1}, {0.8736831, -2}, {-0.1115133, -3}};
constexpr IdealPart kR124Ideal{
    .a1 = -11.669406, .a2 = 9.8760443, .logTau = 2.175638, .powers = kR124Pow};
// The last terms have tau exponents up to 45. They are negligible well above Tc, where tau is
// small, and grow steeply below it, so a small error in such an exponent shows mainly at low
// temperature.
const ResidualHelmholtz& R124Res() {
  static const ResidualHelmholtz r = [] {
    static constexpr double n[20] = {
        -0.01262962, 2.168373,    -3.330033,  0.1610361,   -0.00009666145, 0.0119131,
        -0.002880217, 0.001681346, 0.00001594968, 0.1289674, 0.00001182213, -0.4713997,
        -0.2412873,  0.6868066,   -0.08621095, 0.000004728645, 0.01487933, -0.03001338,
        0.001849606, 0.0004126073};
    static constexpr double t[20] = {2, 0.5, 1, 0.5, 2.5, -1,   1, 0,  -0.5, 1.5,
                                     1, 2.5, -0.25, 1, 5,  2, 15, 20, 15, 45};
    static constexpr int d[20] = {1, 1, 1, 2, 2, 3, 5, 6, 8, 2, 12, 1, 1, 1, 1, 15, 3, 3, 4, 9};
    static constexpr int l[20] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 2, 2, 2, 2, 2, 3, 3, 4, 4};
    return PowerTable(n, t, d, l);
  }();
  return r;
}
constexpr auto kR124P = Series<9>({0.00140634525829, -7.55254401645, 2.65472638735, -3.09029549774,
                                   2.75832032779, -3.75832852856, -4.38424018497, -320.196465624,
                                   334.477789413},
                                  {1, 2, 3, 4, 5, 6, 15, 24, 25}, 2);
constexpr auto kR124L = Series<5>(
    {1.74882870619, 0.949067328957, -1.11621079817, 1.48079339285, -0.291892223155}, {1, 2, 5, 6, 10}, 3);
constexpr auto kR124V = Series<10>({-0.763575811884, -12.0571916705, 454.149416628, -3122.82329407,
                                    10527.8490896, -20815.0923632, 24519.8344454, -16000.9273345,
                                    4448.10597005, -132.784817228},
                                   {1, 2, 4, 5, 6, 7, 8, 9, 10, 22}, 3);
const Ancillaries3 kR124Anc{{.kind = Anc::Pressure, .terms = kR124P, .divTr = true},
                            {.kind = Anc::DensAdd, .terms = kR124L, .a0 = 1, .refine = 0},
                            {.kind = Anc::DensExp, .terms = kR124V, .refine = 1}};
constexpr Constants kR124C{86, 8.314471, 136.475, 395.425, 3624.295, 1.0 / 560, 74, -999, 100, 450,
                           40000, 125, 450, 100, 395.425, {0.05219, 0, 0}, {1.203, 1, 1}, 1.469,
                           5.501, 275.8};

constexpr PETerm kDodecanePE[] = {{37.776, 1280}, {29.369, 2399}, {12.461, 5700}, {7.7733, 13869}};
// Written as 23.085 - 1 to keep the constant part of cp/R visible: the ln(tau) coefficient is that
// constant less one.
constexpr IdealPart kDodecaneIdeal{.a1 = -5.26408884,
                                   .a2 = -0.261482703,
                                   .logTau = 23.085 - 1,
                                   .pe = kDodecanePE,
                                   .uInKelvin = true};
const ResidualHelmholtz& DodecaneRes() {
  static const ResidualHelmholtz r = PowerTable(kDodecaneN, kDodecaneT, kDodecaneD, kDodecaneL);
  return r;
}
constexpr auto kDodecaneP = Series<5>({-1.589759, 1.867645, -31.99315, 51.8547, -34.92149},
                                      {1, 2, 3, 4, 5}, 2);
// Unlike the other liquid series this one is in kg/m^3 and not relative to the critical density.
// At 298.15 K, with (1 - Tr)^(1/3) = 0.8178, it gives 217.9 + 427.9 - 26.5 + 126.0, about 745
// kg/m^3.
constexpr auto kDodecaneRhoL = Series<3>({523.2632, -39.63661, 230.4463}, {1, 2, 3}, 3);
constexpr auto kDodecaneRhoV = Series<4>({-16.4278, 71.87494, -96.47689, 128.289}, {1, 2, 3, 4}, 3);
const Ancillaries3 kDodecaneAnc{
    {.kind = Anc::Pressure, .terms = kDodecaneP, .a0 = 0.08482288, .divTr = true, .trMax = 1},
    {.kind = Anc::DensAbs, .terms = kDodecaneRhoL, .a0 = 217.9131},
    {.kind = Anc::DensExp, .terms = kDodecaneRhoV, .a0 = 0.9424839, .lnTr = 66.10872}};
// The first factor of the critical volume is 1/1.33 in L/mol; divided by the molar mass it becomes
// 0.004414 m^3/kg.
constexpr Constants kDodecaneC{89, 8.314472, 170.33484, 658.1, 1817, 0.7518796992481203008 / 170.33484,
                               263.6, 36820, 263.6, 800, 700000, 270, 700, 263.6, 658.1,
                               {0.0351971, 0.0629282, -0.0556479}, {1.25, 2.25, 3.25}, 0, 7.356,
                               522.6};

}  // namespace

class R124 : public Fluid<GenEOST4> {
 public:
  // Besides the two coefficient tables this class sets vo and co, members that come with the
  // GenEOST4 base. The second block of both tables has a temperature range but only zero
  // coefficients.
  R124() {
    VisCoef = {21, 160, 440, -466189.6, 42555.33, -6.918163, 0, 100, 440, 0, 0, 0, 0};
    ConCoef = {2, 120, 450, -0.0006581747, 0.00001771932, 8.107612E-8, 0, 100, 440, 0, 0, 0, 0};
    vo = {68.27, -15.83, 0};
    co = {1.7, 0.7};
    Init(kR124C, {&kR124Ideal, &R124Res(), &kR124Anc});
  }
};

class n_dodecane : public Fluid<GenEOST3> {
 public:
  n_dodecane() { Init(kDodecaneC, {&kDodecaneIdeal, &DodecaneRes(), &kDodecaneAnc}); }
  // The liquid estimate refined; the estimate itself when the refinement set an error.
  bool PlainRefinement() const override { return false; }
  // Refines the ancillary density towards the liquid root. PlainRefinement returns false because
  // of the fallback.
  double rho_f(double T) override {
    const double est = EvalAnc(kDodecaneAnc.rhoL, *this, T);
    // Remembered so that a failure of this refinement can be told from an error that was already
    // set. In the second case the refined value is returned as it is. The error state itself is
    // not cleared here.
    const int before = ErrorState;
    const double rho = Improve_rho(T, est, 0);
    return ErrorState > 0 && before == 0 ? est : rho;
  }
  // Adds three contributions: dilute gas, first density correction and residual part. The first
  // two are in micropascal seconds, the last in millipascal seconds.
  double Viscosity(const PropInfoItems& p) override {
    double T, rho;
    if (!State(p, "Viscosity", 144, T, rho)) return -999;
    const double Ts = T / 522.592, lnTs = std::log(Ts);
    const double omega = std::exp(0.382987 - 0.56105 * lnTs + 0.0313962 * lnTs * lnTs);
    const double sigma = 0.735639;
    // Uses the molecular diameter 0.735639 nm. At 500 K omega is about 1.504 and eta0 about 7.66
    // micropascal seconds.
    const double eta0 = 0.021357 * std::sqrt(MW * T) / (sigma * sigma * omega);
    static constexpr double b[8] = {219.73999, -1015.3226, 2471.0125, -3375.1717,
                                    2491.6597, -787.26086, 14.085455, -0.34664158};
    static constexpr double tb[8] = {-0.25, -0.5, -0.75, -1, -1.25, -1.5, -2.5, -5.5};
    // Starts from the constant term, to which the loop adds eight powers of the reduced
    // temperature. At T = 522.592 K all powers are 1 and the large coefficients cancel to Bs =
    // -1.177.
    double Bs = -19.572881;
    for (int i = 0; i < 8; ++i) Bs += b[i] * Power(Ts, tb[i]);
    // The factor 0.4430118840543 is 0.6022137 * 0.735639, so it already contains sigma once and
    // the product carries sigma cubed. A change of sigma has to be made in this number as well.
    const double eta1 = eta0 * (1 + 0.4430118840543 * sigma * sigma * Bs * rho);
    // Molar density times the critical molar volume, that is rho / 1.33, gives the reduced
    // density.
    const double d = rho * VCC * MW, Tr = T / TCC;
    // Close-packed limit of the reduced density, 4.557 at Tr = 1. The last term of deta divides by
    // d0 - d, so the formula requires d < d0.
    const double d0 = 2.32661 + 2.23089 * std::sqrt(Tr);
    // Each term contains d, and 1/(d0 - d) - 1/d0 is zero as well at d = 0, so the residual part
    // disappears for the dilute gas.
    const double deta = -0.0471703 * d * d / Tr + 0.0298429 * d * d / (Tr * Tr) +
                        0.00827816 * d * d * d / Tr - 0.0134156 * d * d * d / (Tr * Tr) +
                        0.503109 * d * (1 / (d0 - d) - 1 / d0);
    const double eta = (eta1 + 1000 * deta) * 1e-6;
    // Checked at the end because State does not reject a call when an error was already set; this
    // also catches one raised during the calculation.
    return ErrorState > 0 ? -999 : FromSI(Qty::Viscosity, eta);
  }
  double Conductivity(const PropInfoItems& p) override {
    // Tested before any work, since the result below is returned without a further look at the
    // error state.
    if (ErrorState > 0) return -999;
    double T, rho;
    if (!State(p, "Conductivity", 130, T, rho)) return -999;
    const double Tr = T / TCC, d = rho * VCC * MW;
    // Dilute-gas part, a cubic in Tr, already in W/(m K). At Tr = 0.5 it is 0.0106.
    double lam = 0.00436343 - 0.0264054 * Tr + 0.0922394 * Tr * Tr - 0.0291756 * Tr * Tr * Tr;
    static constexpr double B1[3] = {0.0693347, -0.0331695, 0.00676165};
    static constexpr double B2[3] = {-0.0280792, 0.00173922, 0.00309558};
    double dk = 1;
    for (int i = 0; i < 3; ++i) {
      // Multiplied before use, so dk is d, d^2 and d^3 in the three passes. Starting at 1 and
      // multiplying afterwards would add a density-independent term to the gas value.
      dk *= d;
      lam += (B1[i] + B2[i] * Tr) * dk;
    }
    return FromSI(Qty::Conductivity, lam);
  }

 private:
  // T in K and the molar density in mol/L of the call's state.
  bool State(const PropInfoItems& p, const char* name, int help, double& T, double& rho) {
    // Only the checking pass is refused here. Errors set earlier are left to the callers, which
    // test ErrorState themselves.
    if (Checking) return false;
    const int before = ErrorState;
    double P;
    if (!GetTrhoP(name, p, T, rho, P)) {
      // The help context is changed only if this very call raised the two-phase error, so the help
      // entry of an earlier message is not overwritten. The callers pass 144 for viscosity and 130
      // for conductivity.
      if (ErrorState == kMsgTwoPhaseUndetermined && before == 0) MessageHelpContext = help;
      return false;
    }
    // Viscosity and Conductivity multiply this density by VCC * MW, which is right only for mol/L,
    // so a mass density has to be converted.
    if (!Molar()) rho /= MW;
    return true;
  }
};

// ===========================================================================

void RegisterFluidsB() {
  // Each number must equal the first entry of the Constants the class passes to Init, for example
  // 65 here and in kHydrogenC. The list follows the order of the classes, not of the numbers. A
  // new fluid needs its line here, or the registry does not learn about it from this function.
  RegisterPropertyClass(65, Make<Hydrogen>);
  RegisterPropertyClass(104, Make<ParaHydrogen>);
  RegisterPropertyClass(79, Make<Deuterium>);
  RegisterPropertyClass(49, Make<R23>);
  RegisterPropertyClass(17, Make<R123>);
  RegisterPropertyClass(67, Make<CarbonMonoxide>);
  RegisterPropertyClass(68, Make<Hexane>);
  RegisterPropertyClass(78, Make<Cyclohexane>);
  RegisterPropertyClass(101, Make<R142b>);
  RegisterPropertyClass(97, Make<R218>);
  RegisterPropertyClass(98, Make<R245fa>);
  RegisterPropertyClass(99, Make<R41>);
  RegisterPropertyClass(82, Make<R143a>);
  RegisterPropertyClass(85, Make<R116>);
  RegisterPropertyClass(83, Make<SF6>);
  RegisterPropertyClass(88, Make<H2S>);
  RegisterPropertyClass(80, Make<Ethanol>);
  RegisterPropertyClass(86, Make<R124>);
  RegisterPropertyClass(89, Make<n_dodecane>);
}

}  // namespace zor::g2
