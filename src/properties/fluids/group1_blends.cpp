// The refrigerant blends R410A, R407C, R404A and R507A as pseudo-pure fluids
// (Lemmon 2003): bubble and dew lines, a per-blend ideal part and residual
// table, and density-polynomial transport correlations. R410A carries the
// family's methods; each blend's constructor stores its own numbers.
#include <cmath>
#include <map>

#include "core/arith.h"
#include "core/errors.h"
#include "core/options.h"
#include "core/unitconv.h"
#include "properties/fluids/fluid_class.h"
#include "properties/fluids/group1.h"

namespace zor {

namespace {

using PT = ResidualHelmholtz::PowerTerm;

// n, d, t, l (l = 0: no exponential factor).
const PT kR410APower[] = {
    {0.987252, 1, 0.44, 0},    {-1.03017, 1, 1.2, 0},     {1.17666, 1, 2.97, 0},
    {-0.138991, 2, 2.95, 0},   {0.00302373, 5, 0.2, 0},   {-2.53639, 1, 1.93, 1},
    {-1.9668, 2, 1.78, 1},     {-0.83048, 3, 3, 1},       {0.172477, 5, 0.2, 1},
    {-0.261116, 5, 0.74, 1},   {-0.0745473, 5, 3, 1},     {0.679757, 1, 2.1, 2},
    {-0.6523, 1, 4.3, 2},      {0.0553849, 4, 0.25, 2},   {-0.071097, 4, 7, 2},
    {-0.000875332, 9, 4.7, 2}, {0.020076, 2, 13, 3},      {-0.0139761, 2, 16, 3},
    {-0.018511, 4, 25, 3},     {0.0171939, 5, 17, 3},     {-0.00482049, 6, 7.4, 3},
};
const PT kR407CPower[] = {
    {1.0588, 1, 0.241, 0},       {-1.12018, 1, 0.69, 0},     {0.629064, 1, 2.58, 0},
    {-0.351953, 2, 1.15, 0},     {0.00455978, 5, 0.248, 0},  {-1.75725, 1, 2.15, 1},
    {-1.12009, 2, 2.43, 1},      {0.0277353, 2, 5.3, 1},     {0.898881, 3, 0.76, 1},
    {-1.17591, 3, 1.48, 1},      {0.0818591, 5, 0.24, 1},    {-0.0794097, 5, 2.86, 1},
    {-0.0000104047, 5, 8, 1},    {0.233779, 1, 3.3, 2},      {-0.29179, 1, 4.7, 2},
    {0.0154776, 4, 0.45, 2},     {-0.0314579, 4, 8.4, 2},    {-0.00442552, 2, 16.2, 3},
    {-0.0101254, 4, 26, 3},      {0.00915953, 5, 16, 3},     {-0.00361575, 6, 8.7, 3},
};
// R404A and R507A: 22 terms. The last term of each completes the published
// equation; without it neither reproduces its own critical point.
const PT kR404APower[] = {
    {6.10984, 1, 0.67, 0},      {-7.79453, 1, 0.91, 0},     {0.0183377, 1, 5.96, 0},
    {0.26227, 2, 0.7, 0},       {-0.00351688, 2, 6, 0},     {0.0116181, 4, 0.3, 0},
    {0.00105992, 6, 0.7, 0},    {0.850922, 1, 1.7, 1},      {-0.520084, 1, 3.3, 1},
    {-0.0464225, 1, 7, 1},      {0.62119, 2, 2.05, 1},      {-0.195505, 2, 4.3, 1},
    {0.336159, 3, 2.7, 1},      {-0.0376062, 4, 1.8, 1},    {-0.00636579, 7, 1.25, 1},
    {-0.0758262, 2, 12, 2},     {-0.0221041, 3, 6, 2},      {0.0310441, 4, 8.7, 2},
    {0.0132798, 4, 11.6, 2},    {0.0689437, 2, 13, 3},      {-0.0507525, 3, 17, 3},
    {0.0161382, 5, 16, 3},
};
const PT kR507APower[] = {
    {6.24982, 1, 0.692, 0},     {-8.07855, 1, 0.943, 0},    {0.0264843, 1, 5.8, 0},
    {0.286215, 2, 0.77, 0},     {-0.00507076, 2, 5.84, 0},  {0.0109552, 4, 0.24, 0},
    {0.00116124, 6, 0.69, 0},   {1.38469, 1, 2, 1},         {-0.922473, 1, 3, 1},
    {-0.0503562, 1, 7, 1},      {0.822098, 2, 2.2, 1},      {-0.277727, 2, 4.3, 1},
    {0.358172, 3, 2.7, 1},      {-0.0126426, 4, 1.2, 1},    {-0.0060701, 7, 1.23, 1},
    {-0.0815653, 2, 12, 2},     {-0.0233323, 3, 6, 2},      {0.0352952, 4, 8.5, 2},
    {0.0159566, 4, 11.5, 2},    {0.0755927, 2, 13, 3},      {-0.0542007, 3, 17, 3},
    {0.0170451, 5, 16.2, 3},
};

}  // namespace

// Everything a blend's constructor stores.
struct R410A::BlendData {
  FluidConstants c;
  std::array<double, 3> AG;
  std::array<double, 6> BG;
  std::array<double, 2> AGC;
  std::array<double, 4> BGC;
  std::array<double, 6> ad;
  std::array<double, 4> bd;
  std::array<double, 4> NB, ND, fB, fD;
  std::array<double, 6> rf, rg;
  std::span<const PT> residual;
  const HelmholtzEquation* (*equation)();
};

namespace {

FluidConstants BlendConstants(int id, double Tc, double Pc, double vccMW, double MW,
                              double TSurTenMin, double C1, double X1) {
  FluidConstants c;
  c.ID = id;
  c.isBlend = true;
  c.R = 8.314472;
  c.TCC = Tc;
  c.PCC = Pc;
  c.MW = MW;
  c.VCC = vccMW / MW;
  c.Tf = -999;
  c.DELTAH_Fusion = -999;
  c.DipoleV = 0;
  c.TPlotLow = 225; c.TPLotHigh = 425;
  c.TCorrMin = 200; c.TCorrMax = 450; c.PCorrMax = 50000;
  c.TSurTenMin = TSurTenMin; c.TSurTenMax = Tc;
  c.SurTenC = {C1, 0, 0};
  c.SurTenX = {X1, 1, 1};
  c.sigmaLJ = -999; c.ek = -999;
  return c;
}

// The ideal part ln delta - ln tau + a1 + a2 tau + a3 tau^b1
// + sum a4..a6 ln(1 - exp(-b4..b6 tau)) as an equation table.
HelmholtzEquation BlendEquation(const std::array<double, 6>& a, const std::array<double, 4>& b,
                                std::span<const PT> residual) {
  return HelmholtzEquation::Make(
      {a[0], a[1], -1, {{a[2], b[0]}}, {{a[3], b[1]}, {a[4], b[2]}, {a[5], b[3]}}, {}},
      residual);
}

const R410A::BlendData& Data410A();

}  // namespace

namespace {
const R410A::BlendData& Data410A() {
  static const R410A::BlendData d{
      BlendConstants(142, 344.494, 4901.2, 0.1581277672359266287, 72.5854, 200, 0.066245056,
                     1.2483712),
      {-1.507, 0.04894, -9.305E-6},
      {-0.003038, 2.927E-4, -9.559E-7, 1.739E-9, -1.455E-12, 4.756E-16},
      {-8.872, 0.0741},
      {0.03576, -9.045E-6, 4.343E-8, -3.705E-12},
      {36.8871, 7.15807, -46.87575, 2.0623, 5.9751, 1.5612},
      {-0.1, 2.02326, 5.00154, 11.2484},
      {-7.2818, 2.5093, -3.2695, -2.8022},
      {-7.4411, 1.9883, -2.4925, -3.2633},
      {1, 1.8, 2.4, 4.9},
      {1, 1.6, 2.4, 5},
      {-191.1086, 1.879991, 0.8971328, 0.1075652, 0.598787, 0},
      {0.8096508, 932.9541, -2.05208, -14.26089, -55.62861, -5.536677},
      kR410APower,
      [] {
        static const HelmholtzEquation e = BlendEquation(
            {36.8871, 7.15807, -46.87575, 2.0623, 5.9751, 1.5612}, {-0.1, 2.02326, 5.00154, 11.2484},
            kR410APower);
        return &e;
      }};
  return d;
}

const R410A::BlendData& Data407C() {
  static const R410A::BlendData d{
      BlendConstants(143, 359.345, 4631.7, 0.1901140684410646388, 86.2036, 220, 0.063375424,
                     1.2533592),
      {-1.507, 0.04894, -9.305E-6},
      {-0.003038, 2.927E-4, -9.559E-7, 1.739E-9, -1.455E-12, 4.756E-16},
      {-9.628, 0.07638},
      {0.02715, 4.963E-5, -4.912E-8, 2.884E-11},
      {2.13194, 8.05008, -14.3914, 1.4245, 3.9419, 3.1209},
      {-0.4, 2.40437, 5.25122, 13.3632},
      {0.48722, -6.6959, -1.4165, -2.5109},
      {-0.087077, -6.6364, -2.4648, -3.4776},
      {0.54, 0.925, 2.7, 4.7},
      {0.4, 0.965, 3.1, 5},
      {-247.0864, 1.975751, 1.003665, -0.290111, 1.204472, 0},
      {0.5302277, 1802.064, -1.622148, -14.67342, -68.07324, -5.905332},
      kR407CPower,
      [] {
        static const HelmholtzEquation e = BlendEquation(
            {2.13194, 8.05008, -14.3914, 1.4245, 3.9419, 3.1209}, {-0.4, 2.40437, 5.25122, 13.3632},
            kR407CPower);
        return &e;
      }};
  return d;
}

const R410A::BlendData& Data404A() {
  static const R410A::BlendData d{
      BlendConstants(144, 345.27, 3734.8, 0.2024291497975708502, 97.6038, 200, 0.048704521,
                     1.252844),
      {0.9766, 0.03676, 2.938E-6},
      {0.00226, 1.786E-4, -4.202E-7, 8.489E-10, -8.67E-13, 3.566E-16},
      {-8.624, 0.0736},
      {0.03222, 2.569E-5, -2.693E-8, 2.007E-11},
      {7.00407, 7.98695, -18.8664, 0.63078, 3.5979, 5.0335},
      {-0.3, 1.19617, 2.32861, 5.00188},
      {0.061067, -6.5646, -3.6162, -3.9771},
      {-2.6863E-4, -6.5757, -4.1802, -7.9102},
      {0.54, 0.965, 3.7, 9},
      {0.1, 0.972, 3.8, 9},
      {35.80819, 1.450539, 1.09722, 0.1125298, 0.3715689, 0},
      {0.7160434, -1044.298, -2.046336, -14.57366, -55.05644, -5.359783},
      kR404APower,
      [] {
        static const HelmholtzEquation e = BlendEquation(
            {7.00407, 7.98695, -18.8664, 0.63078, 3.5979, 5.0335}, {-0.3, 1.19617, 2.32861, 5.00188},
            kR404APower);
        return &e;
      }};
  return d;
}

const R410A::BlendData& Data507A() {
  // BGC[2] is 3.065E-5: the value 0.03065 found in older tables is off by a
  // factor 1000 and gives liquid conductivities of tens of W/(m K).
  static const R410A::BlendData d{
      BlendConstants(145, 343.765, 3704.5, 0.2014504431909750201, 98.8592, 220, 0.048523774,
                     1.251764),
      {-2.53, 0.05626, -2.323E-5},
      {5.308E-4, 2.234E-4, -6.742E-7, 1.411E-9, -1.388E-12, 5.274E-16},
      {-8.656, 0.07383},
      {0.02799, 3.065E-5, -3.644E-8, 2.609E-11},
      {9.93541, 7.9985, -21.6054, 0.95006, 4.1887, 5.5184},
      {-0.25, 1.05886, 2.37081, 5.14305},
      {-7.4853, 2.0115, -2.0141, -3.7763},
      {-7.5459, 2.338, -2.237, -4.1535},
      {1, 1.5, 2.2, 4.6},
      {1, 1.5, 2.1, 4.7},
      {-976.2378, 0.9476017, 1.94269, -1.50197, 2.740217, 0},
      {1.04958, -5989.845, -2.588039, -15.65877, -39.29449, -4.879724},
      kR507APower,
      [] {
        static const HelmholtzEquation e = BlendEquation(
            {9.93541, 7.9985, -21.6054, 0.95006, 4.1887, 5.5184}, {-0.25, 1.05886, 2.37081, 5.14305},
            kR507APower);
        return &e;
      }};
  return d;
}
}  // namespace

R410A::R410A() : R410A(Data410A()) {}
R407C::R407C() : R410A(Data407C()) {}
R404A::R404A() : R410A(Data404A()) {}
R507A::R507A() : R410A(Data507A()) {}

namespace {
BlendLines& SharedLines(int id) {
  static std::map<int, BlendLines> lines;
  return lines[id];
}
}  // namespace

R410A::R410A(const BlendData& b) {
  lines_ = &SharedLines(b.c.ID);
  StoreFluidConstants(*this, b.c);
  AG = b.AG; BG = b.BG; AGC = b.AGC; BGC = b.BGC;
  ad = b.ad; bd = b.bd;
  NB = b.NB; ND = b.ND; fB = b.fB; fD = b.fD;
  rf = b.rf; rg = b.rg;
  Equation = b.equation();
  ShiftReference();
  StoreLennardJones(*this, b.c);
}

double R410A::PBubFit(double T) const {
  const double th = 1 - T / TCC;
  double s = 0;
  for (size_t k = 0; k < 4; ++k) s += NB[k] * Power(th, fB[k]);
  return PCC * std::exp(TCC / T * s);
}

double R410A::PDewFit(double T) const {
  const double th = 1 - T / TCC;
  double s = 0;
  for (size_t k = 0; k < 4; ++k) s += ND[k] * Power(th, fD[k]);
  return PCC * std::exp(TCC / T * s);
}

double R410A::PBub(double T) {
  if (T >= TCC) return PCC;
  return lines_->bubble.At(T, TCC, PCC, PBubFit(T), [this](double t) { return PBubFit(t); });
}

double R410A::PDew(double T) {
  if (T >= TCC) return PCC;
  return lines_->dew.At(T, TCC, PCC, PDewFit(T), [this](double t) { return PDewFit(t); });
}

double R410A::PSat(double T, double Q) { return (1 - Q) * PBub(T) + Q * PDew(T); }

double R410A::LiquidFit(double T) const {
  const double th = 1 - T / TCC, rc = 1 / VCC;
  return rc * (1 + rf[0] * Power(th, 12) + rf[1] * Power(th, 0.33) + rf[2] * Power(th, 0.5) +
               rf[3] * Power(th, 1.5) + rf[4] * Power(th, 2.5));
}

double R410A::VapourFit(double T) const {
  const double th = 1 - T / TCC, rc = 1 / VCC;
  return rc * std::exp(rg[0] * Power(th, 0.1) + rg[1] * Power(th, 13.9) + rg[2] * Power(th, 0.2) +
                       rg[3] * Power(th, 2.4) + rg[4] * Power(th, 5.8) + rg[5] * Power(th, 0.8));
}

double R410A::rho_f(double T) {
  const double rc = 1 / VCC;
  if (!(T < TCC)) return rc;
  return lines_->liquid.At(T, TCC, rc, LiquidFit(T), [this](double t) { return LiquidFit(t); });
}

double R410A::rho_g(double T) {
  const double rc = 1 / VCC;
  if (!(T < TCC)) return rc;
  return lines_->vapour.At(T, TCC, rc, VapourFit(T), [this](double t) { return VapourFit(t); });
}

double R410A::Tcrit(const PropInfoItems&) {
  PropertyConversionOn = true;
  AddMixtureWarning(*this, "temperature");
  return FromSI(Qty::Temperature, TCC);
}

double R410A::Pcrit(const PropInfoItems&) {
  PropertyConversionOn = true;
  AddMixtureWarning(*this, "pressure");
  return FromSI(Qty::Pressure, PCC);
}

double R410A::vcrit(const PropInfoItems&) {
  PropertyConversionOn = true;
  AddMixtureWarning(*this, "volume");
  const double v = FromSI(Qty::SpecificVolume, VCC);
  return UnitInfo().Specific == SpecificType::Molar ? v * MW : v;
}

double R410A::Ttriple(const PropInfoItems&) { return FluidFail(kMsgPropertiesNotAvailable, "Triple point"); }
double R410A::T_sat(const PropInfoItems&) { return FluidFail(kMsgNotApplicable, "T_sat"); }
double R410A::P_sat(const PropInfoItems&) { return FluidFail(kMsgNotApplicable, "P_sat"); }

double R410A::Viscosity(const PropInfoItems& p) {
  TransportStateSI s;
  if (!TransportCallState(*this, p, "Viscosity", 144, s)) return -999;
  double eta = AG[0] + AG[1] * s.T + AG[2] * s.T * s.T, r = 1;
  for (double b : BG) { r *= s.rho; eta += b * r; }
  return TransportResult(Qty::Viscosity, eta / 1e6);
}

double R410A::Conductivity(const PropInfoItems& p) {
  TransportStateSI s;
  if (!TransportCallState(*this, p, "Conductivity", 130, s)) return -999;
  double k = AGC[0] + AGC[1] * s.T, r = 1;
  for (double b : BGC) { r *= s.rho; k += b * r; }
  return TransportResult(Qty::Conductivity, k / 1000);
}

}  // namespace zor
