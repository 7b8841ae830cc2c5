// The built-in ideal gases: their constants, cp correlations and data records.
#include <cmath>
#include <memory>

#include "core/arith.h"
#include "core/errors.h"
#include "core/options.h"
#include "core/unitconv.h"
#include "properties/framework/idealgas.h"
#include "properties/framework/idealgas_transport.h"
#include "properties/framework/propwarn.h"
#include "properties/framework/unit_basis.h"

namespace zor {

// Supplies the built-in ideal gases from one constant table. MakeBuiltinIdealGas turns a substance
// number into an object whose constructor copies its table row, attaches the shared transport
// record from GetIdealGasData and has the references anchored by SetupRefs. The two integral
// methods then evaluate the row's correlation, selected by its CpForm, and add the offsets h0 and
// s0. Octane and hexane take a separate path, because their hyperbolic coefficients must be in
// place before the references are anchored.
enum class CpForm { Polynomial, PowerSeries, Constant, Hyperbolic };

struct BuiltinGasInfo {
  int gasType;
  int substanceNo;
  const char* name;
  CpForm form;
  double TRef, PRef, hRef, sRef, CpAvg, R, MW, TLow, THigh, DELTAH_Fusion, DipoleV, ek, sigma;
  // Limits in K for the enthalpy warning; the sLo and sHi below serve entropy separately. The two
  // can differ: SO2 has 3500 as the upper enthalpy limit but 1500 for entropy. The texts are
  // printed as they stand, so a changed limit needs its text changed too.
  double hLo, hHi;
  const char* hText;
  double sLo, sHi;
  const char* sText;
  bool lowAlways;               // the low side warns even while an error is set
  std::array<double, 6> c;      // polynomial A..F (enthalpy set); constant cp in c[0]
  // IntCpDTdt reads this set for substance 12 alone, so giving another gas its own entropy set
  // also means extending the test there. The other rows hold zeros here.
  std::array<double, 6> cs;     // polynomial entropy set (N2 only; else same as c)
  // Each th is a temperature in K that is divided by T, and the c before it is the weight of that
  // term. c0 is the value cp/R approaches at low temperature.
  std::array<double, 7> hyper;  // hyperbolic c0, c1, th1, c2, th2, c3, th3
};

namespace {

// In kJ/kmol-K. Octane, hexane, helium and argon carry slightly different values in their rows, so
// the R of a gas has to be read from its row rather than from here.
constexpr double kR = 8.31434;
constexpr std::array<double, 6> kNone{};
constexpr std::array<double, 7> kNoHyper{};

// Coefficients left out become zero, so POLY(20.786) gives a constant cp in c[0] followed by five
// zeros.
#define POLY(...) std::array<double, 6>{__VA_ARGS__}

// CpAvg of C2H5OH and CH3OH is 1.4 MW.
const BuiltinGasInfo kGases[] = {
    {202, 4, "CH4", CpForm::Polynomial, 298.15, 100, -74595.4, 186.36, 36.15, kR, 16.043, 200,
     3500, 940, 0, 148.6, 3.758, 200, 3500, "200 K< T < 3500 K.", 200, 3500, "200<T<3500", false,
     POLY(-3.06011685, 0.101356154, -3.25166882E-5, 3.85938722E-9, 3443.18007, 0), kNone, kNoHyper},
    {203, 5, "C2H6", CpForm::Polynomial, 298.15, 100, -83846.37, 229.207, 53.1, kR, 30.07, 200,
     2000, 2860, 0, 215.7, 4.443, 199.9, 2000.1, "200 K < T < 2000 K.", 199.9, 2000.1,
     "200<T<2000", false,
     POLY(-14.072523, 0.216082725, -9.98587352E-5, 1.72670322E-8, 3280.25468, 0), kNone, kNoHyper},
    {204, 6, "C3H8", CpForm::Polynomial, 298.15, 100, -104673.5, 270.298, 74, kR, 44.097, 200,
     3500, 3530, 0, 237.1, 5.118, 200, 3500, "200<T<3500", 200, 3500, "200<T<3500", false,
     POLY(119.521354, 0.125505829, -4.20918179E-5, 4.81903805E-9, -37993.0433, 4194786.24), kNone,
     kNoHyper},
    {205, 7, "C4H10", CpForm::Polynomial, 298.15, 100, -125782.2, 309.862, 99.5, kR, 58.124, 200,
     3500, 4660, 0, 531.4, 4.687, 200, 3500, "200<T<3500", 200, 3500, "200<T<3500 K", false,
     POLY(165.091415, 0.152654557, -5.15640776E-5, 5.92344254E-9, -51149.6974, 5635141.32), kNone,
     kNoHyper},
    {206, 12, "N2", CpForm::Polynomial, 298.15, 100, 0, 191.598, 29, kR, 28.013, 200, 3500, 710, 0,
     98.94, 3.656, 200, 3500, "200<T<3500 K", 200, 3500, "200<T<3500 K", true,
     POLY(17.540419, 0.0179864505, -6.16997196E-6, 7.42639992E-10, 2707.86101, -212232.72),
     POLY(18.60065, 0.01669693, -5.54206E-6, 6.412575E-10, 2360.175, -174604.9), kNoHyper},
    {207, 14, "O2", CpForm::Polynomial, 298.15, 100, 0, 205.137, 29.5, kR, 31.999, 200, 3500, 440,
     0, 118.5, 3.428, 200, 3500, "200<T<3500 K", 200, 3500, "200<T<3500 K", true,
     POLY(34.3468982, 0.004442831, -1.3043024E-6, 1.85043744E-10, -3404.58713, 453301.789), kNone,
     kNoHyper},
    {208, 9, "CO2", CpForm::Polynomial, 298.15, 100, -393486, 213.774, 37, kR, 44.01, 200, 3500,
     9020, 0, 195.2, 3.941, 200, 3500, "200<T<3500 K", 200, 3500, "200<T<3500 K", true,
     POLY(53.0466414, 0.0127981675, -4.72049348E-6, 5.82641255E-10, -8281.21469, 742554.584),
     kNone, kNoHyper},
    {209, 8, "CO", CpForm::Polynomial, 298.15, 100, -110528.4, 197.648, 29, kR, 28.01, 200, 3500,
     830, 0.1, 91.7, 3.69, 200, 3500, "200<T<3500 K", 200, 3500, "200<T<3500 K", true,
     POLY(20.6966946, 0.0156936121, -5.37612421E-6, 6.36536241E-10, 1449.0993, -64976.6401),
     kNone, kNoHyper},
    {210, 10, "H2", CpForm::Polynomial, 298.15, 100, 0, 130.673, 28.9, kR, 2.016, 200, 3500, 120,
     0, 59.7, 2.827, 200, 3500, "200<T<3500 K", 200, 3500, "200<T<3500 K", true,
     POLY(20.3890675, 0.00766051931, -7.6994221E-7, -1.45825845E-11, 3563.26193, -501221.556),
     kNone, kNoHyper},
    {211, 11, "H2O", CpForm::Polynomial, 298.15, 100, -241811.2, 188.818, 33.7, kR, 18.016, 200,
     3500, 6010, 1.8, 809.1, 2.641, 200, 3500, "200<T<3500 K", 200, 3500, "200<T<3500 K", true,
     POLY(15.8584938, 0.0274607784, -6.34391712E-6, 5.31296493E-10, 4264.23006, -368257.514),
     kNone, kNoHyper},
    {212, 13, "NO2", CpForm::Polynomial, 298.15, 100, 34191, 240.156, 35, kR, 46.006, 200, 3500,
     -999, -99, 323, 3.636, 200, 3500, "200<T<3500 K", 200, 3500, "200<T<3500 K", true,
     POLY(57.7415375, 0.00745949233, -3.40454419E-6, 5.46297599E-10, -10781.962, 1196763.42),
     kNone, kNoHyper},
    {213, 25, "SO2", CpForm::Polynomial, 298.15, 100, -296791.8, 248.207, 35, kR, 64.063, 200,
     3500, 7402, 1.6, 335.4, 4.112, 200, 3500, "200<T<3500 K", 200, 1500, "200<T<1500 K", true,
     POLY(64.4312944, 0.000484612731, -8.68444273E-7, 1.6957761E-10, -11178.4053, 1129875.87),
     kNone, kNoHyper},
    {214, 27, "NO", CpForm::Polynomial, 298.15, 100, 91265.7, 210.735, 27, kR, 30.006, 200, 3500,
     2300, 0.2, 116.7, 3.492, 20, 3500, "20<T<3500 K", 200, 3500, "200<T<3500 K", true,
     POLY(24.7494628, 0.0131501409, -4.70847892E-6, 5.76815623E-10, -103.61899, 161409.658), kNone,
     kNoHyper},
    {215, 66, "C2H4", CpForm::Polynomial, 298.15, 100, 52496.8, 219.309, 43.43, kR, 28.043, 200,
     3500, 3350, 0, 224.7, 4.163, 200, 3500, "200 K < T < 3500 K.", 200, 3500, "200<T<3500",
     false,
     POLY(68.1477183, 0.0616705827, -2.03980365E-5, 2.31210245E-9, -20428.1561, 2347318.9), kNone,
     kNoHyper},
    {216, 69, "C2H2", CpForm::Polynomial, 298.15, 100, 228186, 200.904, 50, kR, 26.038, 200, 3500,
     3760, 0, 231.8, 4.033, 200, 3500, "200 K < T < 3500 K.", 200, 3500, "200 K < T < 3500 K.",
     false,
     POLY(52.1281008, 0.027373742, -7.28950779E-6, 7.13283658E-10, -5013.75946, 114011.254), kNone,
     kNoHyper},
    {217, 70, "C8H18", CpForm::Hyperbolic, 298.15, 100, -208737, 467.321, 225, 8.31451, 114.23, 200,
     1000, 20700, 0, 452.1, 6.362, 200, 1000, "200<T<1000 K", 200, 1000, "200<T<1000 K", true,
     kNone, kNone, {4, 15.6865, 158.922, 33.8029, 815.064, 48.1731, 1693.07}},
    {218, 71, "C6H14", CpForm::Hyperbolic, 298.15, 100, -166910, 388.826, 145, 8.31451, 86.172,
     200, 1000, 13100, 0, 399.3, 5.949, 200, 1000, "200<T<1000 K", 200, 1000, "200<T<1000 K", true,
     kNone, kNone, {4, 11.6977, 182.326, 26.8142, 859.207, 38.6164, 1826.59}},
    {219, 72, "C2H5OH", CpForm::Polynomial, 298.15, 101.3, -234935.6, 280.576, 1.4 * 46.069, kR,
     46.069, 200, 3500, 3205, 1.7, 362.6, 4.53, 200, 3500, "200 K < T < 3500 K.", 200, 3500,
     "200 K < T < 3500 K.", false,
     POLY(112.285628, 0.0842468481, -2.79545346E-5, 3.17330119E-9, -33103.244, 3645070.08), kNone,
     kNoHyper},
    {220, 92, "C5H12", CpForm::PowerSeries, 298.15, 100, -146751, 349.539, 120, kR, 72.15, 200,
     1500, 8393, 0, 341.1, 5.784, 200, 1500, "200<T<1500", 200, 1500, "200<T<1500 K", false, kNone,
     kNone, kNoHyper},
    {221, 94, "He", CpForm::Constant, 298.15, 101.3, 0, 126.146, 20.776, 8.31431, 4.003, 50, 6000,
     -999, 0, 10.22, 2.551, 50, 6000, "50<T<6000 K", 50, 6000, "50<T<6000 K", true,
     POLY(20.78603), kNone, kNoHyper},
    {222, 96, "Ar", CpForm::Constant, 298.15, 101.3, 0, 154.837, 20.786, 8.31451, 39.948, 100, 1500,
     -999, 0, 143.2, 3.35, 100, 6000, "100<T<6000 K", 100, 6000, "100<T<6000 K", true,
     POLY(20.786), kNone, kNoHyper},
    {223, 103, "CH3OH", CpForm::Polynomial, 298.15, 101.3, -200927.7, 239.795, 1.4 * 32.042, kR,
     32.042, 200, 3500, 5020, 1.7, 481.8, 3.626, 200, 3500, "200 K < T < 3500 K.", 200, 3500,
     "200 K < T < 3500 K.", false,
     POLY(52.0056536, 0.0707377573, -2.33903428E-5, 2.66531797E-9, -14891.9542, 2005068.54), kNone,
     kNoHyper},
};

#undef POLY

// Linear search by gas type. The BuiltinGas constructor dereferences the result directly, so a
// type passed to it must have a row in kGases.
const BuiltinGasInfo* InfoOfType(int gasType) {
  for (const auto& g : kGases)
    if (g.gasType == gasType) return &g;
  return nullptr;
}

// ---- The record cache ----

std::unique_ptr<AirPropDataRec> gCache[kGasTypeLast + 2];
// Goes up once for each cache slot filled; asking again for the same gas leaves it unchanged.
int gBuilt = 0;

}  // namespace

// Builds the record on the first request and hands out the same pointer afterwards. The cache owns
// the record and nothing here empties a slot, so callers may keep the pointer but must not delete
// it.
const AirPropDataRec* GetIdealGasData(int gasType) {
  // The type is used directly as an index into gCache, so this test has to come first.
  if (gasType < kGasTypeAir || gasType > kGasTypeLast) return nullptr;
  auto& slot = gCache[gasType];
  if (!slot) {
    const IdealGasTransportRow* t = TransportRowOfType(gasType);
    // The slot stays empty in this case, so a later call looks for the row again.
    if (t == nullptr) return nullptr;
    auto r = std::make_unique<AirPropDataRec>();
    r->GasName = t->name;
    r->Tc = t->Tc;
    r->Pc = t->Pc;
    r->vc = t->vc;
    r->omega = t->omega;
    r->Tf = t->Tf;
    // Element 0 holds the number of the correlation form and the coefficients start at element 1.
    // That is why the loop shifts by one; the conductivity array C1 below is laid out the same
    // way, with seven coefficients.
    r->V1[0] = t->viscForm;
    for (int i = 0; i < 6; ++i) r->V1[i + 1] = t->visc[i];
    r->VTL = t->VTL;
    r->VTH = t->VTH;
    r->C1[0] = t->condForm;
    for (int i = 0; i < 7; ++i) r->C1[i + 1] = t->cond[i];
    r->CTL = t->CTL;
    r->CTH = t->CTH;
    slot = std::move(r);
    ++gBuilt;
  }
  return slot.get();
}

int IdealGasRecordsBuilt() { return gBuilt; }

// Translates a substance number to a gas type, for example 12 (N2) to 206. Zero can stand for "not
// built in" because no row uses it as a type.
int BuiltinGasType(int substanceNo) {
  for (const auto& g : kGases)
    if (g.substanceNo == substanceNo) return g.gasType;
  return 0;
}

// Returns null for a substance that is not built in, so the caller has to test the result. Air is
// handled first because it has its own class and no row in kGases.
std::unique_ptr<IdealG> MakeBuiltinIdealGas(int substanceNo) {
  if (substanceNo == 1) return std::make_unique<Air>();
  int type = BuiltinGasType(substanceNo);
  if (type == 0) return nullptr;
  // These two need the subclasses: the integrals in BuiltinGas add nothing for the hyperbolic form
  // and would return just h0 or s0.
  if (type == 217) return std::make_unique<C8H18>();
  if (type == 218) return std::make_unique<C6H14>();
  return std::make_unique<BuiltinGas>(type);
}

// ---- BuiltinGas ----

BuiltinGas::BuiltinGas(int gasType) : info_(InfoOfType(gasType)) {
  const BuiltinGasInfo& g = *info_;
  RefNo = gasType;
  PropData = GetIdealGasData(gasType);
  // The reference state, MW, R and CpAvg are filled in before SetupRefs runs further down, so that
  // the anchoring finds them set. The plot limits and molecular constants after that call play no
  // part in the integrals here.
  TRef = g.TRef;
  PRef = g.PRef;
  hRef = g.hRef;
  sRef = g.sRef;
  MW = g.MW;
  R = g.R;
  CpAvg = g.CpAvg;
  // The hyperbolic gases set their coefficients before anchoring the
  // references (their constructor calls SetupRefs itself).
  if (g.form != CpForm::Hyperbolic) SetupRefs();
  TLow = g.TLow;
  THigh = g.THigh;
  DipoleV = g.DipoleV;
  DELTAH_Fusion = g.DELTAH_Fusion;
  ek = g.ek;
  sigma = g.sigma;
}

// The two sides follow different rules. Above the range, a warning needs a clean ErrorState and
// Checking off; below it, gases with lowAlways set warn regardless. At 150 K with an error
// pending, N2 still warns while CH4 stays silent. A temperature exactly on a limit counts as
// inside.
void BuiltinGas::WarnIfOutside(double T, bool enthalpy) {
  const BuiltinGasInfo& g = *info_;
  double lo = enthalpy ? g.hLo : g.sLo, hi = enthalpy ? g.hHi : g.sHi;
  const char* text = enthalpy ? g.hText : g.sText;
  bool quiet = ErrorState > 0 || Checking;
  if (T < lo && (g.lowAlways || !quiet)) RangeWarning(g.name, text);
  if (T > hi && !quiet) RangeWarning(g.name, text);
}

// Reports the enthalpy limits only. A text without a unit gains one, so "200<T<3500" of C3H8
// becomes "200<T<3500 K".
std::string BuiltinGas::CorrelationRange() const {
  std::string r = info_->hText != nullptr ? info_->hText : "";
  if (!r.empty() && r.back() != 'K') r += " K";
  return r;
}

// Antiderivative of cp plus the offset h0. The polynomial and power series have no lower limit of
// their own, so their bare value means nothing until h0 has been anchored.
double BuiltinGas::IntCpdt(double T) {
  WarnIfOutside(T, true);
  const BuiltinGasInfo& g = *info_;
  const auto& c = g.c;
  double v = 0;
  switch (g.form) {
    case CpForm::Polynomial:
      // Term by term integral of cp = A + B T + C T^2 + D T^3 + E/T + F/T^2. The E term gives the
      // logarithm and the F term the negative 1/T.
      v = c[0] * T + c[1] * T * T / 2 + c[2] * T * T * T / 3 + c[3] * T * T * T * T / 4 +
          c[4] * std::log(T) - c[5] / T;
      break;
    case CpForm::PowerSeries:
      // The coefficients are written out here, not in the table. They integrate cp = 26.671 +
      // 0.32324 T + 4.282E-5 T^2 - 1.6639E-7 T^3 + 5.6036E-11 T^4, and IntCpDTdt repeats the same
      // cp divided by T, so a change must be made in both.
      v = 26.671 * T + 0.16162 * T * T + 1.42733333E-5 * T * T * T - 4.15975E-8 * std::pow(T, 4) +
          1.12072E-11 * std::pow(T, 5);
      break;
    // Measured from TRef, so it vanishes there. For helium at 398.15 K, 100 K above TRef, it gives
    // 2078.603 before any division by MW.
    case CpForm::Constant: v = c[0] * (T - TRef); break;
    case CpForm::Hyperbolic: break;
  }
  // The correlations are molar. The offset is added after this division, so h0 must already be in
  // the basis in force.
  if (MassBasis()) v /= MW;
  return v + h0;
}

double BuiltinGas::IntCpDTdt(double T) {
  WarnIfOutside(T, false);
  const BuiltinGasInfo& g = *info_;
  // Nitrogen has separately fitted coefficients for entropy; the other gases use one set for both
  // integrals.
  const auto& c = g.substanceNo == 12 ? g.cs : g.c;
  double v = 0;
  switch (g.form) {
    case CpForm::Polynomial:
      // Integral of cp/T for the same six-term cp as in IntCpdt, which moves the logarithm from
      // the E term to the A term.
      v = c[0] * SafeLn(T) + c[1] * T + c[2] * T * T / 2 + c[3] * T * T * T / 3 - c[4] / T -
          c[5] / (2 * T * T);
      break;
    case CpForm::PowerSeries:
      v = 26.671 * std::log(T) + 0.32324 * T + 2.141E-5 * T * T - 5.54633333E-8 * T * T * T +
          1.4009E-11 * std::pow(T, 4);
      break;
    case CpForm::Constant: v = c[0] * (std::log(T) - std::log(TRef)); break;
    case CpForm::Hyperbolic: break;
  }
  if (MassBasis()) v /= MW;
  return v + s0;
}

// ---- Octane and hexane ----

namespace {
// Integral of cp/R over T, in K, matching HyperCpR. The minus sign on the tanh term is right:
// tanh(th/T) falls as T rises, so the term still adds a positive cp.
double HyperG(const std::array<double, 7>& c, double T) {
  double u1 = c[2] / T, u2 = c[4] / T, u3 = c[6] / T;
  return c[0] * T + c[1] * c[2] / std::tanh(u1) - c[3] * c[4] * std::tanh(u2) +
         c[5] * c[6] / std::tanh(u3);
}
// Integral of cp/(R T) over T. The logarithms cancel the extra terms left when the u/tanh(u) and
// u*tanh(u) parts are differentiated, leaving u^2/sinh^2 and u^2/cosh^2 divided by T.
double HyperK(const std::array<double, 7>& c, double T) {
  double u1 = c[2] / T, u2 = c[4] / T, u3 = c[6] / T;
  return c[0] * std::log(T) + c[1] * (u1 / std::tanh(u1) - std::log(std::sinh(u1))) -
         c[3] * (u2 * std::tanh(u2) - std::log(std::cosh(u2))) +
         c[5] * (u3 / std::tanh(u3) - std::log(std::sinh(u3)));
}
// Dimensionless cp/R, the function whose integrals are HyperG and HyperK; the three must be
// changed together. For octane at 298.15 K the sum is about 22.6, so cp is about 188 kJ/kmol-K.
double HyperCpR(const std::array<double, 7>& c, double T) {
  double u1 = c[2] / T, u2 = c[4] / T, u3 = c[6] / T;
  double a = u1 / std::sinh(u1), b = u2 / std::cosh(u2), d = u3 / std::sinh(u3);
  return c[0] + c[1] * a * a + c[3] * b * b + c[5] * d * d;
}
}  // namespace

// Cpc must be filled before SetupRefs, since the integrals of this class read it. Calling
// SetupRefs here rather than in the base constructor also matters because virtual calls made
// during the base constructor cannot reach the overrides of this class.
C8H18::C8H18(int gasType) : BuiltinGas(gasType) {
  Cpc = info_->hyper;
  SetupRefs();
}

// The integral is a difference from TRef, so it equals h0 there. Nothing is divided by MW at this
// point: the result has whatever basis R has.
double C8H18::IntCpdt(double T) {
  WarnIfOutside(T, true);
  return R * (HyperG(Cpc, T) - HyperG(Cpc, TRef)) + h0;
}

double C8H18::IntCpDTdt(double T) {
  WarnIfOutside(T, false);
  return R * (HyperK(Cpc, T) - HyperK(Cpc, TRef)) + s0;
}

// Evaluates cp directly instead of differentiating the enthalpy. It accepts temperature (type 1)
// as the single argument.
double C8H18::SpecHeat(const PropInfoItems& p) {
  if (!(NIndVar == 1 && VarType[0] == 1)) {
    SetPlaceholder(1, "ideal gas SpecHeat");
    // An error that is already pending is kept, so the first cause is the one reported.
    if (ErrorState <= 0) {
      ErrorState = kMsgOnlyTemperatureArg;
      MessageHelpContext = 139;
    }
    return kPropertyFailed;
  }
  double T = ToSI(Qty::Temperature, p[0]);
  if (!Checking && ErrorState <= 0) {
    // Tested after the conversion, so it means below absolute zero whatever unit the user chose.
    if (T < 0) {
      ErrorState = kMsgNegativeTemperature;
      return 1;
    }
    if (T < 200 || T > 1000) RangeWarning(info_->name, "200<T<1000 K");
  }
  double cp = R * HyperCpR(Cpc, T);
  ConvertFromSI(Qty::OldHeatCapacity, cp);
  // Applied after the unit conversion, for SI with joules only: a converted value of 1.7 becomes
  // 1700.
  if (UnitInfo().Units == UnitType::SI && UnitInfo().EUnits == EnergyType::Joule) cp *= 1000;
  return cp;
}

}  // namespace zor
