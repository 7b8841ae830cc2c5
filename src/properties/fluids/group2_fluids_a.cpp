// Butenes, n-pentane, n-heptane, n-octane, neopentane, isohexane, carbonyl
// sulfide, n-nonane, n-decane, acetone, nitrous oxide, sulfur dioxide,
// R236fa, propylene, RC318 and methanol.
#include <array>
#include <cmath>
#include <memory>

#include "core/errors.h"
#include "core/unitconv.h"
#include "properties/fluids/group2_cited.h"
#include "properties/fluids/group2_fluids.h"
#include "properties/fluids/group2_forms.h"
#include "properties/framework/factory.h"

namespace zor::g2 {

namespace {

// The index argument is ignored: each fluid number is registered with its own instantiation, so
// the type C alone decides what is built. C needs a default constructor that leaves the object
// ready for use, and the returned unique_ptr hands ownership to the caller.
template <class C>
std::unique_ptr<PropertyObject> Make(int) {
  return std::make_unique<C>();
}

}  // namespace

// ===========================================================================
// Butene family: one body, every coefficient in fields that each isomer's
// constructor fills.

struct ButeneData {
  // Field order matters, because the four tables below fill this aggregate by position. Two
  // neighbouring doubles that change places would still compile.
  double a1, a2, c0;
  double v[4], u[4];
  // Not owned and without a length. The Butene1 constructor copies exactly 12 values, so a shorter
  // array would be read past its end.
  const double* a;  // 12 residual coefficients
  double NP[6], Nf[5], Ng[6];
  std::array<double, 13> vis, con;
};

// The forms live inside the object here, unlike the shared constants that the other fluids use,
// since one body serves four isomers with different numbers. The protected constructor copies a
// ButeneData into the public fields, builds the term arrays from them and hands the member
// addresses to Init.
class Butene1 : public Fluid<GenEOST1> {
 public:
  Butene1();
  // Copying is deleted because ideal_ and anc_ hold views of pe_, np_, nf_ and ng_, and Init is
  // given the addresses of ideal_, res_ and anc_. A memberwise copy would go on referring to the
  // arrays of the object it came from.
  Butene1(const Butene1&) = delete;
  Butene1& operator=(const Butene1&) = delete;

  // These values are read while the constructor builds the forms. Writing to a1, a2, c0, u, v, NP,
  // Nf or Ng later does not change ideal_ or the term arrays, which hold their own copies.
  double a1 = 0, a2 = 0, c0 = 0;
  std::array<double, 4> u{}, v{};
  std::array<double, 12> a{};
  std::array<double, 6> NP{};
  std::array<double, 5> Nf{};
  std::array<double, 6> Ng{};

 protected:
  Butene1(const Constants& c, const ButeneData& d);

 private:
  // Backing storage for the views in ideal_ and anc_. The arrays are members, not locals of the
  // constructor, because the views must stay valid as long as the forms are used.
  std::array<PETerm, 4> pe_{};
  IdealPart ideal_;
  ResidualHelmholtz res_;
  std::array<AncTerm, 6> np_{}, ng_{};
  std::array<AncTerm, 5> nf_{};
  Ancillaries3 anc_;
};

namespace {
// The first number repeats the one under which the class is registered at the end of this file.
// Then come the gas constant in J/(mol K), the molar mass, the critical temperature in K and the
// critical pressure in kPa. The critical density 4.24 mol/L times 56.107 g/mol is 237.9 kg/m3, or
// about 0.0042 m3/kg as a specific volume.
constexpr Constants kButene1C{140, 8.314472, 56.107, 419.29, 4005.1, VccFromMolar(4.24, 56.107),
                              87.8, 3848, 87.8, 525, 50000, 220, 500, 87.8, 419.29,
                              {0.056, 0, 0}, {1.2341, 1.76, 2.26}, 0.34, 5.0, 332.95};
constexpr Constants kIsobuteneC{141, 8.314472, 56.107, 418.09, 4009.8,
                                VccFromMolar(4.17, 56.107), 132.4, 5931, 132.4, 525, 50000,
                                220, 500, 132.4, 418.09, {0.05544, 0, 0}, {1.2453, 1.76, 2.26},
                                0.5, 5.026, 332.0};
constexpr Constants kCis2ButeneC{146, 8.314472, 56.107, 435.75, 4225.5,
                                 VccFromMolar(4.244, 56.107), 134.3, 7310, 134.3, 525, 50000,
                                 220, 500, 134.3, 435.75, {0.05881, 0, 0}, {1.245, 1.76, 2.26},
                                 0.3, 5.0264, 346.0};
constexpr Constants kTrans2ButeneC{147, 8.314472, 56.107, 428.61, 4027.3,
                                   VccFromMolar(4.213, 56.107), 167.6, 9758, 167.6, 525, 50000,
                                   220, 500, 167.6, 428.61, {0.06764, 0, 0},
                                   {1.405, 1.76, 2.26}, 0, 5.01, 340.0};

// The constructor turns these numbers into forms: c0 = 3.9197 ends up as a ln(tau) factor of
// 2.9197, and the first pair v = 2.9406, u = 274 K becomes one Planck-Einstein term.
const ButeneData kButene1D{
    -0.00101126, 2.3869174, 3.9197, {2.9406, 6.5395, 14.535, 5.8971}, {274, 951, 2127, 5752},
    kButene1, {0.1373067, -10.30516, 9.838019, -11.247, 6.224628, 1.359148},
    {2.060048, 1.405101, 0.9041566, 0.3611366, -0.03052004},
    {2.139592, -67.72021, -4.1984, -14.13511, -52.62415, -3.524763},
    {25, 175, 800, -914300, 31562, -8.4164, 0, 160, 419.29, -7.9218, 495.03, 0.01439, -2.0853E-5},
    {2.1, 220, 800, -0.00293, 3.0205E-5, 1.0192E-7, 0, 87.8, 400, -1.6539, 0.9786, 419.59, 0}};
const ButeneData kIsobuteneD{
    -0.12737888, 2.3125128, 4.0, {4.8924, 7.832, 7.2867, 8.7293}, {399, 1270, 2005, 4017},
    kIsobutene, {-0.07825571, -4.734515, -4.645976, 7.65221, -24.15978, 39.62113},
    {27.1537, 2.353455, -0.6724812, 3.088867, -3.285697},
    {0.6401383, -478.5125, -1.957165, -15.0178, -35.67538, -4.580696},
    {25, 175, 1000, -863000, 32415, -7.1963, 0, 240, 418.09, -8.119, 341.26, 0.019893,
     -3.1057E-5},
    {2.1, 250, 850, -0.00327, 3.0146E-5, 1.2529E-7, 0, 132.4, 397, -1.4902, 0.8491, 417.9, 0}};
const ButeneData kCis2ButeneD{
    0.2591542, 2.4189888, 3.9687, {3.2375, 7.0437, 11.414, 7.3722}, {248, 1183, 2092, 4397},
    kCis2Butene, {0.05249372, -8.49065, 5.699615, -7.922267, 10.20684, -22.47415},
    {-2.462855, 1.127363, 1.513747, -0.5092254, 0.943148},
    {1.679022, -1210.363, -3.802277, -22.17365, 4.348894, -2.345943},
    {25, 277, 450, -992300, 32622, -10.258, 0, 200, 435.75, -9.3837, 685.24, 0.018356,
     -2.3948E-5},
    {2.1, 270, 1000, -0.02545, 1.2682E-4, 2.2968E-9, 0, 134.3, 414, -1.6584, 0.9867, 435.58, 0}};
const ButeneData kTrans2ButeneD{
    0.5917816, 2.1427758, 3.9988, {5.3276, 13.29, 9.6745, 0.40087}, {362, 1603, 3729, 4527},
    kTrans2Butene, {0.003942353, -7.507757, 2.934252, -3.834709, 2.583226, -11.35471},
    {-239.042, 0.5367108, 2.611506, -3.304297, 5.164473},
    {1.180906, -3317.84, -3.037573, -21.33753, 20.3626, -3.101167},
    {25, 277, 450, -992300, 32622, -10.258, 0, 200, 428.61, -10.9461, 813.34, 0.024583,
     -3.2036E-5},
    {2.1, 285, 1257, -0.02331, 1.2197E-4, 4.7243E-9, 0, 167.6, 407, -1.6736, 0.999, 428.63, 0}};
}  // namespace

Butene1::Butene1() : Butene1(kButene1C, kButene1D) {}

// Works in three steps: plain copies of the table, then the form objects that depend on those
// copies, then Init. Init stays last so that it is handed complete forms and the transport
// coefficients are already in place.
Butene1::Butene1(const Constants& c, const ButeneData& d) {
  VisCoef = d.vis;
  ConCoef = d.con;
  a1 = d.a1;
  a2 = d.a2;
  c0 = d.c0;
  // v and u belong together by index: v[k] is the weight and u[k] the characteristic temperature
  // of the same term, so both tables must keep the same order.
  for (int k = 0; k < 4; ++k) {
    v[static_cast<size_t>(k)] = d.v[k];
    u[static_cast<size_t>(k)] = d.u[k];
  }
  for (int k = 0; k < 12; ++k) a[static_cast<size_t>(k)] = d.a[k];
  for (int k = 0; k < 6; ++k) NP[static_cast<size_t>(k)] = d.NP[k];
  for (int k = 0; k < 5; ++k) Nf[static_cast<size_t>(k)] = d.Nf[k];
  for (int k = 0; k < 6; ++k) Ng[static_cast<size_t>(k)] = d.Ng[k];
  // The forms of the family over these fields.
  for (size_t k = 0; k < 4; ++k) pe_[k] = {v[k], u[k]};
  ideal_.a1 = a1;
  ideal_.a2 = a2;
  // c0 is the constant part of cp/R. Integrating it twice gives (c0 - 1) ln(tau), the 1 coming
  // from the step from cp to cv, so isobutene with c0 = 4 gets a factor of 3.
  ideal_.logTau = c0 - 1;
  ideal_.pe = pe_;
  // The u values are temperatures and still have to be divided by Tc: 274 K over 419.29 K gives a
  // reduced 0.6535 for 1-butene. Without the flag, 274 itself would be taken as the reduced value.
  ideal_.uInKelvin = true;
  res_ = ShortForm(ShortSet::Butene, a);
  // The exponents are the same for the whole family and pair with NP, Nf and Ng by position, not
  // by size; the liquid set, for example, opens with 12. Reordering a coefficient array without
  // its exponents changes the curve and still compiles.
  static constexpr double eP[6] = {0.2, 1, 1.5, 2.5, 5, 8};
  static constexpr double eF[5] = {12, 0.33, 0.5, 1.5, 2.5};
  static constexpr double eG[6] = {0.1, 13.9, 0.2, 2.4, 5.8, 0.8};
  for (size_t k = 0; k < 6; ++k) np_[k] = {NP[k], eP[k]};
  for (size_t k = 0; k < 5; ++k) nf_[k] = {Nf[k], eF[k]};
  for (size_t k = 0; k < 6; ++k) ng_[k] = {Ng[k], eG[k]};
  // ln(P/Pc) is the sum of N x^e with x = 1 - Tr, divided by Tr because of divTr. For 1-butene at
  // Tr = 0.7 the sum is about -1.906 and the quotient -2.723, so P is 0.0657 Pc, about 263 kPa.
  anc_.pSat = {.kind = Anc::Pressure, .terms = np_, .divTr = true};
  // Liquid density over critical density is a0 plus the sum, so a0 = 1 makes the ratio exactly 1
  // at Tc, where x is zero. At Tr = 0.7 1-butene gives about 2.50, or 594 kg/m3.
  anc_.rhoL = {.kind = Anc::DensAdd, .terms = nf_, .a0 = 1};
  // Here the sum is the logarithm of the density ratio, so no a0 is needed to reach 1 at Tc. At Tr
  // = 0.7 the 1-butene sum is about -3.58 and the ratio 0.028, or 6.6 kg/m3.
  anc_.rhoV = {.kind = Anc::DensExp, .terms = ng_};
  // Init gets addresses, so the three forms must live as long as the object. Members meet that
  // here; the other fluids pass constants with static storage.
  Init(c, {&ideal_, &res_, &anc_});
}

// The isomers add no state or behaviour. Their constants and table alone tell them apart from
// 1-butene, so a change to the Butene1 constructor affects all four fluids.
class Isobutene : public Butene1 {
 public:
  Isobutene() : Butene1(kIsobuteneC, kIsobuteneD) {}
};
class cis_2_butene : public Butene1 {
 public:
  cis_2_butene() : Butene1(kCis2ButeneC, kCis2ButeneD) {}
};
class trans_2_butene : public Butene1 {
 public:
  trans_2_butene() : Butene1(kTrans2ButeneC, kTrans2ButeneD) {}
};

// ===========================================================================
// n-Pentane, n-heptane, n-octane: the non-polar short form of Span and
// Wagner; heat-capacity ideal parts; series ancillaries in sqrt(1 - Tr) and
// (1 - Tr)^(1/3).

namespace {

// Pentane has its own gas constant instead of the usual 8.3145, and the heat-capacity factors
// below divide by the same value that its Constants carry. Changing one without the other would
// shift cp.
constexpr double kPentaneMW = 72.147, kPentaneR = 8.315952424, kPentaneTc = 469.69;
// The bare numbers give cp in kJ/(kg K) over powers of Tc/T. The factor M/R makes it cp/R, and
// Tc^k moves the reducing temperature into the coefficient, so that the stored exponent applies to
// T in kelvin. At T = Tc the five numbers add up to 2.410 kJ/(kg K), or cp/R = 20.9.
constexpr CpPoly kPentaneCp[] = {
    {6.212948 * kPentaneMW / kPentaneR, 0},
    {-6.301861 * kPentaneTc * kPentaneMW / kPentaneR, -1},
    {3.180197 * IPow(kPentaneTc, 2) * kPentaneMW / kPentaneR, -2},
    {-0.748372 * IPow(kPentaneTc, 3) * kPentaneMW / kPentaneR, -3},
    {0.06696589 * IPow(kPentaneTc, 4) * kPentaneMW / kPentaneR, -4}};
constexpr CpSegment kPentaneSeg[] = {{0, kPentaneCp}};
// At T0 and P0 the ideal gas is given enthalpy h0 and entropy s0, which fixes the two integration
// constants left open by the heat capacity. The molar mass turns kJ/kg into J/mol: 328.017 times
// 72.147 is about 23665 J/mol.
constexpr IdealPart kPentaneIdeal{.segments = kPentaneSeg,
                                  .T0 = 273.15,
                                  .P0 = 101.325,
                                  .h0 = 328.016907988 * kPentaneMW,
                                  .s0 = 1.046156071 * kPentaneMW};

// The constant 4 is cp/R of a rigid non-linear molecule: 5/2 for translation at constant pressure
// plus 3/2 for rotation. Vibration comes from the hyperbolic terms.
constexpr CpPoly kFour[] = {{4.0, 0}};
// Each entry adds n (z / sinh z)^2 with z = theta/T, or the same with cosh where the flag is true.
// Heptane at 300 K: 4 + 12.35 + 3.56 + 0.05 = 19.96, so cp is about 166 J/(mol K).
constexpr CpHyper kHeptaneHyp[] = {
    {13.7266, 169.789, false}, {30.4707, 836.195, true}, {43.5561, 1760.46, false}};
constexpr CpHyper kOctaneHyp[] = {
    {15.6865, 158.922, false}, {33.8029, 815.064, true}, {48.1731, 1693.07, false}};
constexpr CpSegment kHeptaneSeg[] = {{0, kFour, {}, kHeptaneHyp}};
constexpr CpSegment kOctaneSeg[] = {{0, kFour, {}, kOctaneHyp}};
constexpr IdealPart kHeptaneIdeal{.segments = kHeptaneSeg,
                                  .T0 = 273.15,
                                  .P0 = 101.325,
                                  .h0 = -4372.69646518 * 100.202,
                                  .s0 = -3.55179166 * 100.202,
                                  .indefinite = true};
constexpr IdealPart kOctaneIdeal{.segments = kOctaneSeg,
                                 .T0 = 273.15,
                                 .P0 = 101.325,
                                 .h0 = -4042.290524 * 114.231,
                                 .s0 = -3.431584 * 114.231,
                                 .indefinite = true};

// The last argument divides the integer exponents, so 2 here means (1 - Tr)^1, 5 means (1 -
// Tr)^2.5 and 22 means (1 - Tr)^11. The coefficients are large and of mixed sign, so they cancel
// heavily and shortening their digits would show in the result.
constexpr auto kPentaneP = Series<10>(
    {-6.49204390961, -95.7804465304, 2780.31360207, -73028.8680457, 300469.345073,
     -553408.429369, 506976.550422, -189589.90573, 16261.451717, -10814.7045756},
    {2, 5, 7, 9, 10, 11, 12, 13, 20, 22}, 2);
constexpr auto kHeptaneP = Series<10>(
    {-6.37119688002, -17.5806424579, 131.746888849, -538.17742893, 1371.95327589,
     -2208.54557025, 2103.38181155, -964.052878201, 118.621183564, -6.22728283612},
    {2, 3, 4, 5, 6, 7, 8, 9, 11, 24}, 2);
constexpr auto kOctaneP = Series<10>(
    {-5.4024663921, -39.8959957748, 305.339826023, -1256.73832349, 2977.9746337,
     -3538.82333283, 5330.83552744, -5149.29617419, 1695.83750537, -363.875953356},
    {2, 3, 4, 5, 6, 7, 9, 10, 12, 15}, 2);
// With divisor 3 the exponents run in cube-root steps: 1, 2 and 16 stand for 1/3, 2/3 and 16/3.
// The leading 1/3 power gives the steep fall of the liquid density close to Tc.
constexpr auto kPentaneL = Series<11>(
    {1.87156863635, 1.59275854699, -12.7044183715, 41.4344456971, -11.331430985,
     -215.412132748, 526.082346685, -532.127187873, 213.669612087, -13.6345463222,
     3.25992802876},
    {1, 2, 3, 4, 5, 6, 7, 8, 9, 13, 16}, 3);
constexpr auto kHeptaneL = Series<9>(
    {8.07737729715, -61.0415288339, 254.902894424, -555.809008053, 677.321321684,
     -438.810354259, 118.724343223, -3.59356361374, 3.5427592401},
    {1, 2, 3, 4, 5, 6, 7, 23, 24}, 3);
constexpr auto kOctaneL = Series<9>(
    {10.4952152529, -133.51095695, 832.344177257, -2745.6392648, 5288.05447812,
     -6002.63604856, 3742.16702536, -993.029819486, 5.53446336085},
    {1, 2, 3, 4, 5, 6, 7, 8, 17}, 3);
constexpr auto kPentaneV = Series<8>(
    {-1.03648697132, -9.16553054154, -32.5473499798, -175446.922021, 778552.393173,
     -1311034.49551, 990848.673674, -283211.887557},
    {1, 2, 4, 20, 21, 22, 23, 24}, 3);
constexpr auto kHeptaneV = Series<10>(
    {-4.47713400585, -901.328036589, 1929.16029121, -1631.16760296, 903.848403773,
     -8177.21112079, 92576.3678247, -397846.401542, 485018.917193, -172626.252549},
    {1, 4, 5, 6, 10, 16, 20, 22, 23, 24}, 3);
constexpr auto kOctaneV = Series<9>(
    {-8.0726842229, 73.4875031371, 719.3013621, -547.214223873, 941.262564557, -614.44863185,
     321.198430672, -1086.0446908, 1165.2941121},
    {1, 2, 4, 5, 8, 9, 15, 23, 24}, 3);

// lnTr adds its coefficient times ln(Tr) to the sum. That is zero at Tc and leaves the critical
// limit unchanged; at Tr = 0.7 the liquid value adds about 0.04. refine names the phase whose
// density is refined, 0 for liquid and 1 for vapour.
const Ancillaries3 kPentaneAnc{
    {.kind = Anc::Pressure, .terms = kPentaneP, .divTr = true},
    {.kind = Anc::DensAdd, .terms = kPentaneL, .a0 = 1, .lnTr = -0.111379516893, .refine = 0},
    {.kind = Anc::DensExp, .terms = kPentaneV, .lnTr = -22.5108825956, .refine = 1}};
const Ancillaries3 kHeptaneAnc{
    {.kind = Anc::Pressure, .terms = kHeptaneP, .divTr = true},
    {.kind = Anc::DensAdd, .terms = kHeptaneL, .a0 = 1, .refine = 0},
    {.kind = Anc::DensExp, .terms = kHeptaneV, .lnTr = -157.539643798, .refine = 1}};
// Capping Tr at 1 keeps 1 - Tr from going negative. The octane pressure series has odd half powers
// such as 3/2, which would yield NaN for a negative base.
const Ancillaries3 kOctaneAnc{
    {.kind = Anc::Pressure, .terms = kOctaneP, .divTr = true, .trMax = 1},
    {.kind = Anc::DensAdd, .terms = kOctaneL, .a0 = 1, .refine = 0},
    {.kind = Anc::DensExp, .terms = kOctaneV, .lnTr = 349.616386832}};

// Built on the first call and kept until the program ends, so pentane objects share one residual
// part and its address stays valid for them. The language makes the initialisation of a
// function-local static thread-safe. Heptane and octane work the same way.
const ResidualHelmholtz& PentaneRes() {
  static const ResidualHelmholtz r = ShortForm(ShortSet::NonPolar, kPentane);
  return r;
}
const ResidualHelmholtz& HeptaneRes() {
  static const ResidualHelmholtz r = ShortForm(ShortSet::NonPolar, kHeptane);
  return r;
}
const ResidualHelmholtz& OctaneRes() {
  static const ResidualHelmholtz r = ShortForm(ShortSet::NonPolar, kOctane);
  return r;
}

constexpr Constants kPentaneC{35, kPentaneR, kPentaneMW, kPentaneTc, 3364, 1.0 / 232, 143.47,
                              8420, 177, 590, 55000, 200, 500, 144, 469,
                              {0.0562267, -0.0037496, -0.0029861}, {1.25, 2.25, 3.25}, 0,
                              5.784, 341.1};
constexpr Constants kHeptaneC{84, 8.31451, 100.202, 540.13, 2727,
                              VccFromMolar(2.315323, 100.202), 182.55, 1420, 182.55, 750,
                              100000, 250, 650, 182.55, 540.13,
                              {0.0541778, -0.00075856, 0.0039897}, {1.25, 2.25, 3.25}, 0,
                              6.495, 400};
constexpr Constants kOctaneC{81, 8.31451, 114.231, 569.32, 2497, 0.004261275, 216.37, 20700,
                             216.37, 750, 100000, 250, 600, 216.37, 568.8,
                             {0.0565399, -0.0104928, 0.0084723}, {1.25, 2.25, 3.25}, 0, 6.362,
                             452.1};

}  // namespace

// The classes from here on hold no forms of their own. Their constructors set transport
// coefficients and pass the addresses of shared constants, so many objects can use one set.
class Pentane : public Fluid<GenEOST1> {
 public:
  Pentane() {
    VisCoef = {21, 290, 1000, -1815619, 31842.51, -10.88013, 0, 177, 470, 5969.232, -46.79928,
               0.1258519, -1.136323E-4};
    ConCoef = {2.0, 290, 600, -0.004740728, 3.174056E-5, 1.066017E-7, 0, 144, 470,
               0.2127936, -2.958655E-4, -8.424014E-8, 0};
    Init(kPentaneC, {&kPentaneIdeal, &PentaneRes(), &kPentaneAnc});
  }
};

class n_heptane : public Fluid<GenEOST1> {
 public:
  n_heptane() {
    // Unused trailing coefficients are written as zeros to fill the fixed table of 13 values.
    VisCoef = {24, 250, 600, 1395821, 15126.57, 3.280525, 0, 230, 500, 97111.35, -3.384031, 0,
               0};
    ConCoef = {2.0, 360, 750, -0.006142557, 3.281095E-5, 9.209193E-8, 0, 260, 540.13,
               0.2149324, -3.352265E-4, 1.432996E-7, 0};
    Init(kHeptaneC, {&kHeptaneIdeal, &HeptaneRes(), &kHeptaneAnc});
  }
};

class n_octane : public Fluid<GenEOST1> {
 public:
  n_octane() {
    VisCoef = {24, 250, 750, 332857, 17628.6, 0, 0, 216, 500, 1043040, -3.73551, 0, 0};
    ConCoef = {2.0, 300, 650, -0.001479339, 1.368949E-5, 1.01889E-7, 0, 200, 525, 0.232786,
               -4.36273E-4, 2.82978E-7, 0};
    Init(kOctaneC, {&kOctaneIdeal, &OctaneRes(), &kOctaneAnc});
  }
};

// ===========================================================================
// Neopentane, isohexane, carbonyl sulfide, n-nonane, n-decane (Lemmon and
// Span 2006 short forms).

namespace {

constexpr PETerm kNeopentanePE[] = {{14.422, 710}, {12.868, 1725}, {17.247, 3280}, {12.663, 7787}};
constexpr PETerm kIsohexanePE[] = {{7.9127, 325}, {16.871, 1150}, {19.257, 2397}, {14.075, 5893}};
constexpr PETerm kCosPE[] = {{2.1651, 768}, {0.93456, 1363}, {1.0623, 3175}, {0.34269, 12829}};
constexpr PETerm kNonanePE[] = {{24.926, 1221}, {24.842, 2244}, {11.188, 5008}, {17.483, 11724}};
constexpr PETerm kDecanePE[] = {{25.685, 1193}, {28.233, 2140}, {12.417, 4763}, {10.035, 10862}};
// logTau is stored with the 1 already taken off, while the butene constructor subtracts it from c0
// itself. A new fluid entered in this style needs c0 - 1 here.
constexpr IdealPart kNeopentaneIdeal{
    .a1 = 0.8702452614, .a2 = 1.6071746358, .logTau = 3, .pe = kNeopentanePE, .uInKelvin = true};
constexpr IdealPart kIsohexaneIdeal{
    .a1 = 6.9259123919, .a2 = -0.3128629679, .logTau = 3, .pe = kIsohexanePE, .uInKelvin = true};
constexpr IdealPart kCosIdeal{
    .a1 = -3.6587449805, .a2 = 3.7349245016, .logTau = 2.5, .pe = kCosPE, .uInKelvin = true};
// The constant part of cp/R is 17.349 here, far above the 4 that translation and rotation account
// for, so it also takes in part of the vibration of the long chain.
constexpr IdealPart kNonaneIdeal{.a1 = 10.7927224829,
                                 .a2 = -8.2418318753,
                                 .logTau = 16.349,
                                 .pe = kNonanePE,
                                 .uInKelvin = true};
constexpr IdealPart kDecaneIdeal{.a1 = 13.9361966549,
                                 .a2 = -10.5265128286,
                                 .logTau = 18.109,
                                 .pe = kDecanePE,
                                 .uInKelvin = true};

// The butene-family ancillary forms with the pressure exponents 1, 1.5, 2.5, 5.
struct ButeneFormAnc {
  // Holds the terms by value, so that a fluid's set can be a constexpr object at namespace scope
  // for the views made by ButeneFormAnc3 to point into.
  AncTerm p[4], l[5], v[6];
};
// Pairs coefficients with exponents by position. The array references fix the sizes, so too many
// coefficients do not compile, but a list that is too short would be padded with zeros.
constexpr ButeneFormAnc MakeButeneForm(const double (&N)[4], const double (&F)[5],
                                       const double (&G)[6]) {
  ButeneFormAnc a{};
  const double eP[4] = {1, 1.5, 2.5, 5};
  const double eF[5] = {12, 0.33, 0.5, 1.5, 2.5};
  const double eG[6] = {0.1, 13.9, 0.2, 2.4, 5.8, 0.8};
  for (int i = 0; i < 4; ++i) a.p[i] = {N[i], eP[i]};
  for (int i = 0; i < 5; ++i) a.l[i] = {F[i], eF[i]};
  for (int i = 0; i < 6; ++i) a.v[i] = {G[i], eG[i]};
  return a;
}
constexpr ButeneFormAnc kNeopentaneA =
    MakeButeneForm({-6.985228, 1.685782, -2.100779, -2.381124},
                   {485.6439, 1.335738, 0.8646004, 0.7140856, -0.7576371},
                   {0.5225443, 961.2087, -1.757107, -12.89505, -50.53724, -5.099012});
constexpr ButeneFormAnc kIsohexaneA =
    MakeButeneForm({-7.488134, 1.933808, -2.577446, -2.838486},
                   {0.4153045, 1.468561, 1.008419, 0.04709262, 0.3450363},
                   {2.07581, -127.1087, -3.968742, -15.33236, -50.43554, -4.322969});
constexpr ButeneFormAnc kCosA =
    MakeButeneForm({-6.519399, 1.569714, -1.345895, -2.07816},
                   {0.922357, 0.9445931, 1.416177, -0.005754686, 0.2440624},
                   {0.7428009, -599.5839, -2.033498, -11.18721, -38.69324, -4.667124});
// The result views the arrays inside a, so the argument must outlive it. The three callers below
// pass constexpr objects at namespace scope; a temporary would leave dangling views.
constexpr Ancillaries3 ButeneFormAnc3(const ButeneFormAnc& a) {
  return {{.kind = Anc::Pressure, .terms = a.p, .divTr = true},
          {.kind = Anc::DensAdd, .terms = a.l, .a0 = 1},
          {.kind = Anc::DensExp, .terms = a.v}};
}
const Ancillaries3 kNeopentaneAnc = ButeneFormAnc3(kNeopentaneA);
const Ancillaries3 kIsohexaneAnc = ButeneFormAnc3(kIsohexaneA);
const Ancillaries3 kCosAnc = ButeneFormAnc3(kCosA);

// Pressure N1 x + N2 x^1.5 + N3 x^2 + N4 x^3.5 + N5 x^5.5 [+ N6/x], Tr at most
// 0.999999; densities in (1 - Tr)^(1/3), refined.
constexpr AncTerm kNonaneP[] = {
    {-10.505866, 1}, {16.4018404, 1.5}, {-33.0326185, 2}, {14.2890695, 3.5}, {-84.9033086, 5.5}};
// The sixth term has exponent -1 and grows without bound as x goes to zero, so the decane pressure
// has both a highest Tr and a smallest x. At Tr = 0.7 the term adds about 0.0001.
constexpr AncTerm kDecaneP[] = {{-10.0765252, 1},  {12.4452132, 1.5}, {-26.9833021, 2},
                                {5.35033766, 3.5}, {-78.3154369, 5.5}, {3.36718932E-5, -1}};
// The exponents are 1/3, 2/3, 4/3, 8/3 and 10/3. Decane, acetone and sulfur dioxide use the same
// five for their liquid.
constexpr auto kNonaneL = Series<5>({1.84984016, 1.17937792, -0.943843618, 2.65187124, -1.75748577},
                                    {1, 2, 4, 8, 10}, 3);
constexpr auto kDecaneL = Series<5>({1.94371187, 0.658780948, 0.242165984, -0.309148898, 0.730010872},
                                    {1, 2, 4, 8, 10}, 3);
constexpr auto kNonaneV = Series<7>({-1.98692695, 3.4049584, -60.2893991, 2091.97237, -6659.17106,
                                     7695.99634, -3160.29828},
                                    {1, 3, 4, 7, 8, 9, 10}, 3);
constexpr auto kDecaneV = Series<7>({-1.91626389, -3.88155641, -35.0787501, 1550.52827, -5097.62599,
                                     6052.53168, -2553.66477},
                                    {1, 3, 4, 7, 8, 9, 10}, 3);
// divTr is left out, so the pressure sum is ln(P/Pc) itself, unlike in the butene form. For nonane
// at Tr = 0.7 the five terms add up to about -3.33, giving 0.0358 Pc or roughly 82 kPa.
const Ancillaries3 kNonaneAnc{{.kind = Anc::Pressure, .terms = kNonaneP, .trMax = 0.999999},
                              {.kind = Anc::DensAdd, .terms = kNonaneL, .a0 = 1, .refine = 0},
                              {.kind = Anc::DensExp, .terms = kNonaneV, .refine = 1}};
const Ancillaries3 kDecaneAnc{
    {.kind = Anc::Pressure, .terms = kDecaneP, .trMax = 0.999999, .xMin = 1e-6},
    {.kind = Anc::DensAdd, .terms = kDecaneL, .a0 = 1, .refine = 0},
    {.kind = Anc::DensExp, .terms = kDecaneV, .refine = 1}};

// Each coefficient array given as template argument gets its own instantiation and so its own
// static, built once on first use. N is a bare pointer without a size, and the 12 is fixed here,
// so the array must hold at least 12 values.
template <const double* N>
const ResidualHelmholtz& NonPolarRes() {
  static const ResidualHelmholtz r = ShortForm(ShortSet::NonPolar, std::span<const double>(N, 12));
  return r;
}
// Same scheme with the polar exponent set. Both forms take 12 coefficients but attach them to
// different powers, so a fluid's array has to go with the set it was fitted for; the compiler
// cannot tell the two uses apart.
template <const double* N>
const ResidualHelmholtz& PolarRes() {
  static const ResidualHelmholtz r = ShortForm(ShortSet::Polar, std::span<const double>(N, 12));
  return r;
}

constexpr Constants kNeopentaneC{137, 8.314472, 72.15, 433.74, 3196, VccFromMolar(3.27, 72.15),
                                 256.6, 3146, 256.6, 550, 200000, 280, 470, 256.6, 433.74,
                                 {0.047906, 0, 0}, {1.2745, 1.76, 2.26}, 0, 6.44, 191.0};
constexpr Constants kIsohexaneC{138, 8.314472, 86.17536, 497.7, 3040,
                                VccFromMolar(2.715, 86.17536), 119.6, 6268, 119.6, 550, 1000000,
                                240, 550, 119.6, 497.7, {0.050054, 0, 0}, {1.1892, 1.76, 2.26},
                                0, 5.799, 395.2};
constexpr Constants kCosC{139, 8.314472, 60.0751, 378.77, 6370, VccFromMolar(7.41, 60.0751),
                          134.3, 4728, 134.3, 550, 50000, 220, 600, 134.3, 378.77,
                          {0.07596, 0, 0}, {1.466, 1.76, 2.26}, 0.71, 4.13, 336};
// The critical specific volume is given directly here instead of through VccFromMolar; its
// reciprocal is about 232.1 kg/m3.
constexpr Constants kNonaneC{100, 8.314472, 128.2551, 594.55, 2281, 0.00430774532609632, 219.7,
                             15468, 220, 600, 800000, 240, 540, 219.7, 594.55, {0.0539, 0, 0},
                             {1.26, 1.76, 2.26}, 0, 6.638, 472.1};
constexpr Constants kDecaneC{102, 8.314472, 142.28168, 617.7, 2103, 0.00428559184023314, 243.5,
                             28715, 243.5, 675, 800000, 280, 650, 243.5, 617.7, {0.0536, 0, 0},
                             {1.26, 1.76, 2.26}, 0, 6.86, 490.5};

}  // namespace

class neopentane : public Fluid<GenEOST1> {
 public:
  neopentane() {
    VisCoef = {25, 290, 600, 804100, 23255, -4.7189, 0, 256.6, 433.74, -7.6261, 785.69,
               0.00687757, -8.1947E-6};
    ConCoef = {2.1, 270, 425, 7.1E-4, -8.1028E-6, 1.8759E-7, 0, 256.6, 412, -1.7534, 1.0306,
               433.78, 0};
    Init(kNeopentaneC, {&kNeopentaneIdeal, &NonPolarRes<kNeopentane>(), &kNeopentaneAnc});
  }
};

class isohexane : public Fluid<GenEOST1> {
 public:
  isohexane() {
    VisCoef = {25, 119.6, 550, -215520.6, 24217.37, -1.106478, 0, 258, 498, -8.1822, 670.47,
               0.012528, -1.5278E-5};
    ConCoef = {2.1, 330, 1000, -0.02517, 1.182E-4, 9.7793E-9, 0, 119.6, 473, -1.7102, 0.9861,
               497.5, 0};
    Init(kIsohexaneC, {&kIsohexaneIdeal, &NonPolarRes<kIsohexane>(), &kIsohexaneAnc});
  }
};

class carbonylSulfide : public Fluid<GenEOST1> {
 public:
  carbonylSulfide() {
    VisCoef = {25, 134.3, 1000, -1149000, 49840, -9.9991, 0, 134.3, 378.77, -5.7939, 309.12,
               0.0070546, -1.3233E-5};
    ConCoef = {2.1, 220, 1300, -0.00452, 6.3569E-5, -5.6376E-9, 0, 134.3, 378.77, -1.5784,
               0.9882, 378.77, 0};
    Init(kCosC, {&kCosIdeal, &NonPolarRes<kCarbonylSulfide>(), &kCosAnc});
  }
};

class n_nonane : public Fluid<GenEOST1> {
 public:
  n_nonane() {
    VisCoef = {25, 273, 773, -680200, 18688, 0.034929, 0, 220, 594, -9.0742, 968.61, 0.012677,
               -1.2675E-5};
    ConCoef = {2.1, 449, 678, -0.00655, 3.2637E-5, 7.715E-8, 0, 219.7, 594.55, -1.7865, 1.1033,
               595.65, 0};
    Init(kNonaneC, {&kNonaneIdeal, &NonPolarRes<kNonane>(), &kNonaneAnc});
  }
};

class n_decane : public Fluid<GenEOST1> {
 public:
  n_decane() {
    VisCoef = {25, 278, 783, -729700, 18506, 0.48008, 0, 243, 617.7, -9.0716, 1017.7, 0.012247,
               -1.1892E-5};
    ConCoef = {2.1, 449, 678, -0.00113, 8.109E-6, 9.6092E-8, 0, 243.5, 617.7, -1.7768, 1.0839,
               637, 0};
    Init(kDecaneC, {&kDecaneIdeal, &NonPolarRes<kDecane>(), &kDecaneAnc});
  }
};

// ===========================================================================
// Acetone, nitrous oxide, sulfur dioxide (polar short forms) and R236fa.

namespace {

constexpr PETerm kAcetonePE[] = {{3.7072, 310}, {7.0675, 3480}, {11.012, 1576}};
constexpr PETerm kN2OPE[] = {{2.1769, 879}, {1.6145, 2372}, {0.48393, 5447}};
constexpr PETerm kSO2PE[] = {{1.062, 775}, {1.9401, 1851}};
constexpr PETerm kR236faPE[] = {{9.8782, 962}, {18.236, 2394}, {49.934, 5188}};
constexpr IdealPart kAcetoneIdeal{
    .a1 = -9.4883659997, .a2 = 7.1422719708, .logTau = 3, .pe = kAcetonePE, .uInKelvin = true};
constexpr IdealPart kN2OIdeal{
    .a1 = -4.4262736272, .a2 = 4.3120475243, .logTau = 2.5, .pe = kN2OPE, .uInKelvin = true};
// The linear heat-capacity term c1 T of sulfur dioxide: -c1 Tc/(2 tau).
constexpr PowTerm kSO2Pow[] = {{-7.2453E-5 * 430.64 / 2, -1}};
// The power term can be checked by going back to cp: a term A/tau adds -2A/tau to cp/R. With A =
// -0.0156 that equals 7.2453E-5 times T, or about 0.031 at 430.64 K.
constexpr IdealPart kSO2Ideal{.a1 = -4.5328346436,
                              .a2 = 4.4777967379,
                              .logTau = 3,
                              .powers = kSO2Pow,
                              .pe = kSO2PE,
                              .uInKelvin = true};
constexpr IdealPart kR236faIdeal{
    .a1 = -17.5983849, .a2 = 8.87150449, .logTau = 9.175, .pe = kR236faPE, .uInKelvin = true};

// The three polar fluids share this exponent order: five positive powers of x and a last term in
// 1/x. Its coefficient is tiny, yet the term would dominate if x could shrink to zero, hence the
// limits in PolarAnc.
constexpr AncTerm kAcetoneP[] = {{-9.749559, 1},  {15.43842, 1.5},   {-30.72368, 2},
                                 {15.6914, 3.5},  {-72.81602, 5.5},  {1.990941E-7, -1}};
constexpr AncTerm kN2OP[] = {{-6.94181631, 1},  {2.79254597, 1.5},  {-9.61833807, 2},
                             {-9.80540767, 3.5}, {-31.2497524, 5.5}, {7.16390377E-11, -1}};
constexpr AncTerm kSO2P[] = {{-7.84550975, 1},  {5.70342692, 1.5},  {-15.0744334, 2},
                             {-3.69890771, 3.5}, {-48.2761325, 5.5}, {-3.49204084E-7, -1}};
constexpr auto kAcetoneL = Series<5>({2.015342, 0.1718567, 1.322591, -2.794928, 2.591093},
                                     {1, 2, 4, 8, 10}, 3);
// Nitrous oxide has three liquid terms, with the powers 1/3, 2/3 and 1, where the other two polar
// fluids have five.
constexpr auto kN2OL = Series<3>({1.81553617, 0.0864002646, 0.829691425}, {1, 2, 3}, 3);
constexpr auto kSO2L = Series<5>({1.72285936, 0.932654572, 0.00189605975, 0.496432544,
                                  -0.275984797},
                                 {1, 2, 4, 8, 10}, 3);
constexpr auto kAcetoneV = Series<7>({-2.651191, 26.70135, -118.1185, 2585.906, -7690.54,
                                      8435.292, -3313.765},
                                     {1, 3, 4, 7, 8, 9, 10}, 3);
constexpr auto kN2OV = Series<6>({-0.218043305, -24.5847101, 124.64788, -335.052623, 424.739621,
                                  -217.490929},
                                 {1, 2, 3, 4, 5, 6}, 3);
constexpr auto kSO2V = Series<7>({-1.74833502, -14.3611932, 16.0965334, 211.672493, -1071.28268,
                                  1619.75676, -819.046556},
                                 {1, 3, 4, 7, 8, 9, 10}, 3);
// Settings common to acetone, nitrous oxide and sulfur dioxide. The pressure sum is not divided by
// Tr, x is held at 1E-6 or more so that the 1/x term stays finite, and both densities are refined
// for their phase. The result keeps views, not copies, so the arrays must outlive it, as the
// namespace constants passed below do.
constexpr Ancillaries3 PolarAnc(std::span<const AncTerm> p, std::span<const AncTerm> l,
                                std::span<const AncTerm> v) {
  return {{.kind = Anc::Pressure, .terms = p, .trMax = 0.999999, .xMin = 1e-6},
          {.kind = Anc::DensAdd, .terms = l, .a0 = 1, .refine = 0},
          {.kind = Anc::DensExp, .terms = v, .refine = 1}};
}
const Ancillaries3 kAcetoneAnc = PolarAnc(kAcetoneP, kAcetoneL, kAcetoneV);
const Ancillaries3 kN2OAnc = PolarAnc(kN2OP, kN2OL, kN2OV);
const Ancillaries3 kSO2Anc = PolarAnc(kSO2P, kSO2L, kSO2V);

constexpr AncTerm kR236faL[] = {
    {-1.515982, 12}, {1.494043, 0.33}, {0.9606561, 0.5}, {0.2313947, 1.5}, {0.3041087, 2.5}};
constexpr AncTerm kR236faV[] = {{0.7054894, 0.1},  {-191.3921, 13.9}, {-2.057567, 0.2},
                                {-15.97062, 2.4},  {-63.8547, 5.8},   {-5.604428, 0.8}};
// R236fa follows the butene exponents 0.2, 1, 1.5, 2.5, 5 and 8, so its pressure goes with divTr
// and not with PolarAnc.
constexpr AncTerm kR236faP[] = {{-0.009719863, 0.2}, {-7.821132, 1},   {1.705826, 1.5},
                                {-2.700343, 2.5},    {-5.180336, 5},   {0.160132, 8}};
const Ancillaries3 kR236faAnc{{.kind = Anc::Pressure, .terms = kR236faP, .divTr = true},
                              {.kind = Anc::DensAdd, .terms = kR236faL, .a0 = 1},
                              {.kind = Anc::DensExp, .terms = kR236faV}};

// The lambda, called on the spot, lets the static be assembled from local tables once, on the
// first call.
const ResidualHelmholtz& R236faRes() {
  static const ResidualHelmholtz r = [] {
    // The four arrays are columns of one table. Rows with l = 0 are plain n delta^d tau^t, so the
    // first is 0.04453255 delta^4 tau^1.07. Rows with l > 0 also carry exp(-delta^l), as the sixth
    // does: -1.425119 delta tau^2.33 exp(-delta^2). Moving an entry in one column alone mixes up
    // two terms.
    static constexpr double n[10] = {0.04453255, 1.777017,   -2.230519, -0.6708606,
                                     0.1587907,  -1.425119,  -0.6461628, 0.8469985,
                                     -0.5635356, -0.01535611};
    static constexpr double t[10] = {1.07, 0.222, 0.66, 1.33, 0.227, 2.33, 1.94, 1.53, 2.65, 0.722};
    static constexpr int d[10] = {4, 1, 1, 2, 3, 1, 3, 2, 2, 7};
    static constexpr int l[10] = {0, 0, 0, 0, 0, 2, 2, 1, 2, 1};
    // n, d, t, eta, epsilon, beta, gamma
    std::vector<ResidualHelmholtz::GaussianTerm> g = {
        {1.156362, 1, 1.11, 1.02, 0.712, 1.42, 1.13},
        {-0.407031, 1, 2.31, 1.336, 0.91, 2.31, 0.67},
        {-0.2172753, 3, 3.68, 1.055, 0.677, 0.89, 0.46},
        {-1.007176, 3, 4.23, 5.84, 0.718, 80, 1.28},
        {-6.902909E-5, 2, 0.614, 16.2, 1.64, 108, 1.2}};
    // The bell factor of a Gaussian term is 1 where delta = epsilon and tau = gamma. With beta =
    // 80 the fourth one falls to exp(-0.8) = 0.45 when tau is 0.1 away from 1.28, so it acts in a
    // narrow band of temperature.
    return PowerTable(n, t, d, l, 1.0, std::move(g));
  }();
  return r;
}

constexpr Constants kAcetoneC{107, 8.314472, 58.07914, 508.1, 4700, VccFromMolar(4.7, 58.07914),
                              178.5, 5691, 178.5, 550, 700000, 280, 510, 178.5, 508.1,
                              {0.0622, 0, 0}, {1.124, 1.76, 2.26}, 2.88, 4.6, 560.2};
constexpr Constants kN2OC{128, 8.314472, 44.0128, 309.52, 7245, VccFromMolar(10.27, 44.0128),
                          182.33, 6540, 182.33, 525, 50000, 200, 350, 182.33, 309.52,
                          {0.07137, 0, 0}, {1.2062, 1.76, 2.26}, 0.18, 3.828, 234.2};
constexpr Constants kSO2C{110, 8.314472, 64.0638, 430.64, 7884, VccFromMolar(8.195, 64.0638),
                          197.7, 7402, 197.7, 525, 35000, 250, 460, 197.7, 430.64,
                          {0.0872, 0, 0}, {1.181, 1.76, 2.26}, 1.63, 4.11, 335.4};
// -999 appears twice as a marker, not as a measured value; Methanol::Viscosity returns the same
// number when it has no result.
constexpr Constants kR236faC{150, 8.314472, 152.0384, 398.07, 3200,
                             VccFromMolar(3.626, 152.0384), 179.6, -999, 179.6, 400, 70000, 240,
                             400, 179.6, 398.07, {0.05236, 0, 0}, {1.2248, 1.76, 2.26}, -999,
                             5.64, 307.2};

}  // namespace

class Acetone : public Fluid<GenEOST1> {
 public:
  Acetone() {
    VisCoef = {25, 298, 650, -405500, 26655, -0.56936, 0, 223, 508.1, -10.2126, 903.05,
               0.018385, -2.0353E-5};
    ConCoef = {2.1, 273, 572, -8.4E-4, 8.7475E-6, 1.0678E-7, 0, 178.5, 483, -1.3857, 0.7643,
               508.2, 0};
    Init(kAcetoneC, {&kAcetoneIdeal, &PolarRes<kAcetone>(), &kAcetoneAnc});
  }
};

class NitrousOxide : public Fluid<GenEOST1> {
 public:
  NitrousOxide() {
    VisCoef = {25, 182, 1000, -568000, 55600, -15.2, 0, 171, 309.52, -2.5267, 21.8, -0.004923,
               -4.274E-6};
    ConCoef = {2.0, 182, 1000, -0.00603, 7.9837E-5, -2.2582E-9, 0, 182.33, 280, 0.2539,
               5.4127E-5, -2.1713E-6, 0};
    Init(kN2OC, {&kN2OIdeal, &PolarRes<kNitrousOxide>(), &kN2OAnc});
  }
};

class SulfurDioxide : public Fluid<GenEOST1> {
 public:
  SulfurDioxide() {
    VisCoef = {25, 200, 1000, -1110300, 50200, -10.8, 0, 200, 430.64, -5.67, 406.7, 0.006141,
               -1.254E-5};
    ConCoef = {2.0, 198, 1000, -0.00394, 4.4847E-5, 2.1066E-9, 0, 197.7, 400, 0.3822,
               -6.254E-4, -5.6891E-19, 0};
    Init(kSO2C, {&kSO2Ideal, &PolarRes<kSulfurDioxide>(), &kSO2Anc});
  }
};

class R236fa : public Fluid<GenEOST1> {
 public:
  R236fa() {
    VisCoef = {55, 179.6, 370, -1.954669E-4, 3.710696E-5, -2.30052E-6, 4.883258E-8, 179.6,
               398.07, -15.34286, 1332.02, 0.03957426, -5.018698E-5};
    ConCoef = {2.2, 180, 370, 0.01593952, -1.217531E-4, 3.736599E-7, 0, 179.6, 398.07,
               0.1899783, -4.833939E-4, 3.048003E-7, 0};
    Init(kR236faC, {&kR236faIdeal, &R236faRes(), &kR236faAnc});
  }
};

// ===========================================================================
// Propylene and RC318: integer exponents, terms that vanish at zero density.

namespace {

// A term a tau^k adds -k(k - 1) a tau^k to cp/R. At tau = 1 the five add 12.107, the constant part
// 1 - 0.344 adds 0.656 and the Planck-Einstein term -3.733, so cp/R is about 9.03 at Tc.
constexpr PowTerm kPropylenePow[] = {{-8.1082769999989, -1},
                                     {0.81634388333326, -2},
                                     {-0.06848788999998, -3},
                                     {0.0029157403999959, -4},
                                     {-0.012626259499984, 2}};
// uInKelvin is not set for propylene, so 1.6844944 is already reduced; times 365.5699 K it stands
// for about 615.8 K. The negative weight makes this a fitted correction to the power terms, not a
// vibration.
constexpr PETerm kPropylenePE[] = {{-4.703242, 1.6844944}};
constexpr IdealPart kPropyleneIdeal{.a1 = 14.2649076,
                                    .a2 = -3.948176,
                                    .logTau = -0.34408619,
                                    .powers = kPropylenePow,
                                    .pe = kPropylenePE};

const ResidualHelmholtz& PropyleneRes() {
  static const ResidualHelmholtz r = [] {
    // Terms 1-3 as n tau^t (exp(-delta^2) - 1), written as two power terms.
    static constexpr double n3[3] = {-0.63192268146, -0.102655250604, 0.0070798923};
    static constexpr double t3[3] = {3, 4, 5};
    // The fourth to last kinds of row share one layout: n, then the delta power d, then the tau
    // power t. The twelfth row, for example, is -0.01141334722 delta^4 / tau, so negative and zero
    // tau powers have to be supported.
    static constexpr double n[26] = {
        0.18624829,     -1.292611017,  -0.05410160974,   0.5069017035,    -1.0606146125,
        0.763136083,    -0.0850733053, 0.438262575,      0.02316495716,   0.025503741325,
        -0.57327581,    -0.01141334722, 0.2502895522,    -0.0468392547833, 0.00325228355714,
        -0.63192268146, -0.102655250604, -0.11049992895, -0.31596134073,  -0.051327625302,
        -0.04918627871, -0.017109208434, -0.01492467645, -0.0042773021085, -8.554604217E-4,
        -1.4257673695E-4};
    static constexpr int d[26] = {1, 1, 1, 2, 2, 2, 3, 3, 4, 4, 4, 4, 5,
                                  6, 7, 2, 2, 2, 4, 4, 6, 6, 8, 8, 10, 12};
    static constexpr double t[26] = {1, 2, 3, 0, 1, 2, 2, 3, 0, 1, 3, -1, 3,
                                     3, 3, 3, 4, 5, 3, 4, 3, 4, 3, 4, 4, 4};
    std::vector<ResidualHelmholtz::PowerTerm> p;
    for (int i = 0; i < 3; ++i) {
      // The pair cancels at zero density, where the residual part has to vanish: a lone delta^0
      // term would leave n3 tau^t behind. At delta = 1 and tau = 1 the first pair gives 0.6319 (1
      // - 0.3679), about 0.3995. Both pushes must keep the same coefficient and tau power.
      p.push_back({n3[i], 0, t3[i], 2});
      p.push_back({-n3[i], 0, t3[i], 0});
    }
    // The first 15 rows are polynomial and the remaining 11 carry exp(-delta^2), so the limit of
    // 15 depends on the row order. The delta^7 row is the last one without the exponential.
    for (int i = 0; i < 26; ++i) p.push_back({n[i], d[i], t[i], i < 15 ? 0 : 2});
    return ResidualHelmholtz(std::move(p), {}, {});
  }();
  return r;
}

constexpr AncTerm kPropyleneP[] = {
    {-6.553517503, 1}, {0.9576459287, 1.5}, {-4.747026377, 4}, {1.931420851, 4.5}};
// Exponents such as 2.5/3 are not whole thirds, so the terms are listed directly instead of
// through Series with integer steps of 1/3.
constexpr AncTerm kPropyleneL[] = {{-6.74466759, 0.5},  {104.1706604, 2.0 / 3},
                                   {-361.0992136, 2.5 / 3}, {570.3992324, 1},
                                   {-439.5392123, 3.5 / 3}, {135.5081768, 4.0 / 3},
                                   {-1.323118818, 6.5 / 3}};
constexpr auto kPropyleneV = Series<5>(
    {-1.45595914978, 21.80914996, -13.1075005899, -39.1454518373, -113.910069526},
    {1, 4, 5, 20, 50}, 3);
// Propylene is the one fluid here whose liquid density takes the exponential form, so it has no a0
// = 1: the sum is zero at Tc and exp(0) already gives 1.
const Ancillaries3 kPropyleneAnc{
    {.kind = Anc::Pressure, .terms = kPropyleneP, .divTr = true},
    {.kind = Anc::DensExp, .terms = kPropyleneL, .refine = 0},
    {.kind = Anc::DensExp, .terms = kPropyleneV, .lnTr = 14.1732778102, .refine = 1}};

constexpr double kRC318MW = 200.04, kRC318R = 8.31451;
// cp in kJ/(kg K) as a cubic in T itself, not in reduced temperature, turned into cp/R by M/R =
// 24.059. At 300 K the polynomial gives 0.7848 kJ/(kg K), or cp/R = 18.9.
constexpr CpPoly kRC318Cp[] = {{0.121 * kRC318MW / kRC318R, 0},
                               {0.002903 * kRC318MW / kRC318R, 1},
                               {-2.5327E-6 * kRC318MW / kRC318R, 2},
                               {7.7191E-10 * kRC318MW / kRC318R, 3}};
constexpr CpSegment kRC318Seg[] = {{0, kRC318Cp}};
// The reference pressure is 1 kPa, not one atmosphere, which matters for s0. h0 and s0 have no
// molar-mass factor because they are already molar.
constexpr IdealPart kRC318Ideal{
    .segments = kRC318Seg, .T0 = 273.15, .P0 = 1, .h0 = 63304.96671, .s0 = 325.3113813};

const ResidualHelmholtz& RC318Res() {
  static const ResidualHelmholtz r = [] {
    // The first three rows and rows 17 to 19 have d = 0, the same tau powers and opposite
    // coefficients, and only the later ones carry exp(-delta^2). At zero density they cancel
    // exactly, as in the propylene pairs, so a change to one must be made to its partner too.
    static constexpr double n[22] = {
        -1.04729119796,  1.38034128822,   -0.333625769594, 1.09415569278,  -2.68265237178,
        1.73403063905,   -1.63611246876,  0.304834499143,  0.102771551787, -0.0232367895587,
        0.166151957803,  -0.0250103914479, 0.0935680977639, 0.0431929127445, -0.133439845861,
        0.0255416632165, 1.04729119796,   -1.38034128822,  0.333625769594, -0.510485781618,
        1.81840728111,   -1.3853089397};
    static constexpr int d[22] = {0, 0, 0, 1, 1, 1, 1, 1, 2, 2, 2, 3, 3, 4, 4, 5, 0, 0, 0, 2, 2, 2};
    static constexpr double t[22] = {3, 4, 5, 0, 1, 2, 3, 4, 0, 1, 2, 0, 1, 0, 1, 1, 3, 4, 5, 3, 4, 5};
    static constexpr int l[22] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 2, 2, 2, 2};
    return PowerTable(n, t, d, l, 0.99943992);
  }();
  return r;
}

constexpr AncTerm kRC318P[] = {{-7.736884, 1}, {2.043795, 1.5}, {-1.577618, 2}, {-3.893301, 3.5}};
constexpr auto kRC318L = Series<3>({1.832747, 0.7432422, 0.5716629}, {1, 2, 9}, 3);
constexpr auto kRC318V = Series<4>({21.80264, -98.95039, 168.1172, -112.7954}, {1, 2, 3, 4}, 3);
// The vapour constant a0 sits inside the exponent. At Tr = 0.7 the four terms add up to about
// -1.966 and a0 brings this to -4.009, so the density ratio is 0.0182.
const Ancillaries3 kRC318Anc{
    {.kind = Anc::Pressure, .terms = kRC318P, .divTr = true},
    {.kind = Anc::DensAdd, .terms = kRC318L, .a0 = 1, .refine = 0},
    {.kind = Anc::DensExp, .terms = kRC318V, .a0 = -2.043095, .refine = 1}};

constexpr Constants kPropyleneC{61, 8.31434, 42.0804, 365.5699, 4664.6, 0.0044765161960356,
                                87.95, 3000, 100, 600, 200000, 150, 450, 100, 365.5699,
                                {0.052169, 0, 0}, {1.1847, 1, 1}, 0.4, 4.678, 298.9};
constexpr Constants kRC318C{62, kRC318R, kRC318MW, 388.38, 2777.5, VccFromMolar(3.09938, kRC318MW),
                            233.35, 2770, 233.5, 623, 60000, 260, 450, 233.5, 388.38,
                            {0.047095, 0, 0}, {1.1725, 1, 1}, 0.14, 5.947, 299.76};

}  // namespace

class Propylene : public Fluid<GenEOST1> {
 public:
  Propylene() {
    VisCoef = {22, 225, 575, -1122706, 36131.15, -11.43829, 0, 100, 325, 196.2013, -96733.38,
               14849900, 1304392000};
    ConCoef = {2.0, 200, 600, -0.009336824, 6.184987E-5, 8.439854E-8, 0, 100, 360, 0.2813954,
               -7.749675E-4, 1.266735E-6, -1.902468E-9};
    Init(kPropyleneC, {&kPropyleneIdeal, &PropyleneRes(), &kPropyleneAnc});
  }
};

class RC318 : public Fluid<GenEOST1> {
 public:
  RC318() {
    VisCoef = {21, 232, 575, 246032.9, 37866.96, 0, 0, 290, 375, 4024.914, -19.95172,
               0.02521645, 0};
    ConCoef = {2.0, 233, 575, -0.00830294, 6.877231E-5, 0, 0, 230, 360, 0.1404283,
               -1.724551E-4, -2.612388E-7, 0};
    Init(kRC318C, {&kRC318Ideal, &RC318Res(), &kRC318Anc});
  }
};

// ===========================================================================
// Methanol (de Reuck and Craven): rescaled reduced variables inside the
// exponentials, its own ancillary forms and liquid viscosity.

namespace {

// Characteristic values already divided by the reducing temperature, as for propylene. Some
// weights are negative, so the terms have meaning as a sum and not one by one.
constexpr PETerm kMethanolPE[] = {{10.9926773951, 4.11978538315}, {18.3368299465, 3.26499998052},
                                  {-16.3660043791, 3.76946349682}, {-6.22323476219, 2.93149354474},
                                  {2.80353628228, 8.22555789084},  {1.07780989422, 10.3162789084},
                                  {0.9696569702, 0.532489267209}};
constexpr IdealPart kMethanolIdeal{
    .a1 = 7.41125248, .a2 = -2.39910683, .logTau = 2.9007911885, .pe = kMethanolPE};

// Two kinds of term are combined: power terms with an optional exponential in density, and eight
// general terms with exponentials in both density and temperature. Just the variables inside the
// exponentials are rescaled, delta' = sd delta and tau' = st tau, so the factors are folded into
// the coefficients once and the evaluation can work with plain delta and tau.
const ResidualHelmholtz& MethanolRes() {
  static const ResidualHelmholtz r = [] {
    constexpr double sd = 1.00863030999, st = 0.998480657603;
    static constexpr double n[36] = {
        -2.80062505988,   12.5636372418,   -13.0310563173,   3.2659313406,    -4.11425343805,
        3.46397741254,    -0.083644396759, -0.369240098923,  0.00313180842152, 0.603201474111,
        -0.231158593638,  0.106114844945,  -0.0792228164995, -4.22419150975E-5, 0.00758196739214,
        -2.44617434701E-5, 1.15080328802E-6, -12.5099747447, 27.0392835391,   -21.2070717086,
        6.3279947227,     14.3687921636,   -28.7450766617,   18.5397216068,   -3.88720372879,
        -4.16602487963,   5.29665875982,   0.509360272812,   -3.30257604839,  -0.311045210826,
        0.273460830583,   0.518916583979,  -0.00227570803104, 0.0211658196182, -0.0114335123221,
        0.00249860798459};
    static constexpr int d[36] = {1, 1, 1, 1, 2, 2, 2, 2, 2, 3, 3, 3, 4, 4, 5, 6, 7, 1,
                                  1, 1, 1, 2, 2, 2, 2, 3, 4, 5, 5, 5, 5, 6, 9, 6, 6, 4};
    static constexpr double t[36] = {0, 1, 2, 3, 1, 2, 3, 4, 6, 0, 3, 4, 0, 7, 1, 6, 7, 1,
                                     2, 3, 4, 1, 2, 3, 5, 1, 2, 1, 2, 4, 5, 2, 5, 9, 14, 19};
    static constexpr int c[36] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2,
                                  2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 4, 4, 6};
    std::vector<ResidualHelmholtz::PowerTerm> p;
    // exp(-(sd delta)^c) equals exp(-sd^c delta^c), so sd^c becomes the factor in the exponential:
    // about 1.0173 for c = 2 and 1.0350 for c = 4. Rows with c = 0 have no exponential and get a
    // neutral 1.
    for (int i = 0; i < 36; ++i)
      p.push_back({n[i], d[i], t[i], c[i], c[i] ? std::pow(sd, c[i]) : 1.0});
    // n delta^d exp(a tau' - b - (g delta')^k): general terms with a tau
    // exponential of slope a st.
    struct T3 { int d; double a; int b, g, k; double n; };
    // The columns are d, a, b, g, k and n. a and b repeat by group: 3.9 and 6 for the rows with
    // delta^1, 23.1 and 25 for those with delta^3.
    static constexpr T3 s3[8] = {{1, 3.9, 6, 2, 2, -8.19291988442},
                                 {1, 3.9, 6, 2, 3, 0.478601004557},
                                 {1, 3.9, 6, 3, 2, -0.444161392885},
                                 {1, 3.9, 6, 3, 4, 0.17962181041},
                                 {1, 3.9, 6, 4, 2, -0.687602278259},
                                 {3, 23.1, 25, 3, 3, 2.40459848295},
                                 {3, 23.1, 25, 4, 2, -6.88463987466},
                                 {3, 23.1, 25, 4, 4, 1.13992982501}};
    std::vector<ResidualHelmholtz::GeneralTerm> gen;
    // The constant exp(-b) goes into the coefficient: for the first row -8.19292 exp(-6) is about
    // -0.02031. The density factor is (2 sd)^2 = 4.0693 and the slope -3.9 st = -3.8941, negative
    // because the general term subtracts its exponent while a tau' is added. The casts are
    // required, since braces do not accept a conversion from int to double.
    for (const T3& q : s3)
      gen.push_back({q.n * std::exp(-q.b), static_cast<double>(q.d), 0.0,
                     std::pow(q.g * sd, q.k), static_cast<double>(q.k), -q.a * st, 1.0});
    return ResidualHelmholtz(std::move(p), {}, {}, std::move(gen));
  }();
  return r;
}

constexpr AncTerm kMethanolL[] = {{1.8145364, 1.0 / 3},  {1.2703194, 2.0 / 3},
                                  {-1.0182657, 4.0 / 3}, {2.756272, 11.0 / 3},
                                  {-1.8958692, 13.0 / 3}};
constexpr AncTerm kMethanolV[] = {
    {-9.74320519, 1.0 / 6},   {62.7207077, 1.0 / 3},   {-711.162934, 2.0 / 3},
    {-12873.2378, 3.5 / 3},   {9540.90636, 4.5 / 3},   {-80622.9292, 7.5 / 3},
    {89038.0974, 8.0 / 3},    {-26882.7787, 10.5 / 3}, {15339.2797, 15.0 / 3},
    {-13918.6128, 18.0 / 3},  {-8774.28382, 45.0 / 3}, {9258.53159, 63.0 / 3}};
// The pressure slot stays empty because PSat is overridden below with a form of its own; the
// densities still come from the series.
const Ancillaries3 kMethanolAnc{
    {},
    {.kind = Anc::DensAdd, .terms = kMethanolL, .a0 = 1, .refine = 0},
    {.kind = Anc::DensExp, .terms = kMethanolV, .lnTr = -7361.56195, .refine = 1}};

constexpr Constants kMethanolC{64, 8.31448, 32.04216, 513.38, 8103.5, 0.003552448347401029,
                               175.61, 3180, 175.61, 570, 800000, 200, 550, 176, 512.6,
                               {0.1226257, -0.1994044, 0.1533744}, {1.25, 2.25, 3.25}, 1.7,
                               3.626, 481.8};

}  // namespace

class Methanol : public Fluid<GenEOST1> {
 public:
  // VisCoef is not set, since Viscosity is overridden and reads no coefficient table.
  Methanol() {
    ConCoef = {2.0, 280, 600, 0.0256, -1.49E-4, 4.864E-7, -2.76E-10, 290, 350, 0.2207, -7.5E-5,
               0, 0};
    Init(kMethanolC, {&kMethanolIdeal, &MethanolRes(), &kMethanolAnc});
  }
  // ln(P/Pc) = Tr (sum of a^k), a = sqrt(1/Tr - 1).
  double PSat(double T, double) override {
    const double Tr = T / TCC;
    // At and above Tc the series vanishes: P = PCC.
    const double a2 = Tr < 1 ? 1 / Tr - 1 : 0.0;
    // a is real because a2 is never below zero for a positive T. Odd powers are built from it, so
    // no further root or pow call is needed.
    const double a = std::sqrt(a2);
    const double a3 = a2 * a, a4 = a2 * a2, a5 = a4 * a;
    // At Tr = 0.7, or 359.4 K, a2 is 0.4286 and the bracket about -5.146. Times Tr that is -3.603,
    // so P is 0.02725 PCC, about 221 kPa.
    return PCC * std::exp(Tr * (-8.8738823 * a2 + 2.3698322 * a3 - 10.852598 * a4 -
                                0.12446396 * a5));
  }
  // Liquid only: vapour and two-phase states have no viscosity.
  double Viscosity(const PropInfoItems& p) override {
    // Leaves before any state is evaluated, so a call made while Checking is set returns the
    // no-value number and touches no error state here.
    if (Checking) return -999;
    double T, rho, P;
    if (!GetTrhoP("Viscosity", p, T, rho, P)) {
      // The two-phase message is replaced by the more general one that the data do not cover these
      // conditions. ErrorState is cleared first so that the old code does not remain when the new
      // one is set. Other errors stay as GetTrhoP left them, and the result is -999 either way.
      if (ErrorState == kMsgTwoPhaseUndetermined) {
        SetPlaceholder(1, "Viscosity");
        ErrorState = 0;
        SetError(kMsgDataNotForConditions);
      }
      return -999;
    }
    // A positive x means that vapour is present. The test comes after GetTrhoP has succeeded, so
    // that it looks at the state just evaluated.
    if (GenEOSResult[GenSlot::x] > 0) {
      SetPlaceholder(1, "Viscosity");
      SetError(kMsgDataNotForConditions);
      return -999;
    }
    // The correlation is centred on 298.15 K, where b is 0 and Ps is 79500 kPa; the factor 1000
    // turns MPa into the kPa of P.
    const double b = (T - 298.15) / 25;
    const double Ps = (79.5 + 38.5 * b) * 1000;
    // The pressure factor is 1 at 101.3 kPa, leaving the exponential in 1/T. At 298.15 K that
    // gives 8.203E-6 times 66.50, about 5.455E-4 Pa s. Raising P to 10000 kPa multiplies it by
    // (89500 / 79601.3)^0.441, about 1.053.
    const double mu = 8.203E-6 * std::exp(1251.4 / T) *
                      std::pow((Ps + P) / (Ps + 101.3), 0.441 + 0.239 * b);
    // mu is in Pa s up to this point and is converted to the caller's unit here; the error returns
    // above skip the conversion, so -999 stays recognisable.
    return FromSI(Qty::Viscosity, mu);
  }
};

// ===========================================================================

void RegisterFluidsA() {
  // Each number must equal the first entry of the Constants that the class passes to Init, as 140
  // does in kButene1C. The compiler does not compare the two, so a new fluid needs the same number
  // entered in both places.
  RegisterPropertyClass(140, Make<Butene1>);
  RegisterPropertyClass(141, Make<Isobutene>);
  RegisterPropertyClass(146, Make<cis_2_butene>);
  RegisterPropertyClass(147, Make<trans_2_butene>);
  RegisterPropertyClass(35, Make<Pentane>);
  RegisterPropertyClass(84, Make<n_heptane>);
  RegisterPropertyClass(81, Make<n_octane>);
  RegisterPropertyClass(137, Make<neopentane>);
  RegisterPropertyClass(138, Make<isohexane>);
  RegisterPropertyClass(139, Make<carbonylSulfide>);
  RegisterPropertyClass(100, Make<n_nonane>);
  RegisterPropertyClass(102, Make<n_decane>);
  RegisterPropertyClass(107, Make<Acetone>);
  RegisterPropertyClass(128, Make<NitrousOxide>);
  RegisterPropertyClass(110, Make<SulfurDioxide>);
  RegisterPropertyClass(150, Make<R236fa>);
  RegisterPropertyClass(61, Make<Propylene>);
  RegisterPropertyClass(62, Make<RC318>);
  RegisterPropertyClass(64, Make<Methanol>);
}

}  // namespace zor::g2
