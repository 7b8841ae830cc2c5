// Viscosity and thermal conductivity of the transport bases.
#include "properties/eos/transport.h"

#include <cmath>

#include "core/arith.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/numformat.h"
#include "core/options.h"
#include "core/unitconv.h"
#include "properties/framework/unit_basis.h"

namespace zor {

namespace {

// Gives callers a one-line exit: the name goes into the first placeholder, the error is set, and
// -999 is handed back to be returned as the property value.
double Fail(const char* name, int id) {
  SetPlaceholder(1, name);
  SetError(id);
  return -999;
}

// Liquid thermal conductivity of helium, 2.2 K to 5.1 K by 0.1 K, W/(m K).
constexpr double kHeliumK[30] = {
    0.0148, 0.0155, 0.0160, 0.0165, 0.0168, 0.0171, 0.0174, 0.0176, 0.0178, 0.0180,
    0.0182, 0.0184, 0.0186, 0.0188, 0.0190, 0.0191, 0.0192, 0.0194, 0.0195, 0.0196,
    0.0196, 0.0197, 0.0197, 0.0199, 0.0200, 0.0202, 0.0205, 0.0210, 0.0222, 0.0263};
// Conductivity compares ID with this value to use the table above instead of a fitted liquid
// function.
constexpr int kHeliumID = 33;

// Collision-integral coefficients of GenEOST2.
constexpr double kG[9] = {-3.0328138281, 16.918880086, -37.189364917, 41.288861858,
                          -24.615921140, 8.9488430960, -1.8739245042, 0.20966101390,
                          -0.0096570440};
// Hard-sphere viscosity and conductivity coefficients of GenEOST4.
constexpr double kHSV[8] = {1.0945, -9.26324, 71.0385, -301.9012,
                            797.69, -1221.977, 987.5574, -319.4636};
// Both coefficient sets are polynomials in v0/V, lowest power first, whose sum is a base-10
// exponent.
constexpr double kHSK[5] = {1.0655, -3.538, 12.120, -12.469, 4.562};

}  // namespace

// ---------------------------------------------------------------------------
// GenEOST1

bool GenEOST1::TransportState(const PropInfoItems& p, const char* name, int help, double& T,
                              double& rhoR, double& x) {
  // While checking, the call ends here without an error, so a false return does not by itself mean
  // that an error was set.
  if (Checking) return false;
  // Only an error raised by this doCalc stops the call; one that was already pending does not. The
  // Key test then makes sure that the shared GenEOSResult holds a state of this fluid before it is
  // read.
  const int before = ErrorState;
  doCalc(NIndVar, DependentCode(), VarType[0], VarType[1], p[0], p[1]);
  if ((ErrorState > 0 && before == 0) || GenEOSResult[GenSlot::Key] != ID) return false;
  x = GenEOSResult[7];
  // Transport properties are not defined for a mixture of phases. The band leaves a margin of
  // 0.001 at each end, so a saturated state with rounding error still passes as liquid or vapour.
  if (x > 0.001 && x < 0.999) {
    SetPlaceholder(1, name);
    SetPlaceholder(2, FormatNumber(x, DecForm{DecStyle::Auto, 4}));
    if (ErrorState == 0) MessageHelpContext = help;
    SetError(kMsgTwoPhaseUndetermined);
    return false;
  }
  T = ToSI(Qty::Temperature, GenEOSResult[1]);
  double v = ToSI(Qty::SpecificVolume, GenEOSResult[6]);
  // On a molar basis v is in m^3/kmol; dividing by MW gives m^3/kg, the basis of VCC, so the ratio
  // below is dimensionless.
  if (Molar()) v /= MW;
  rhoR = VCC / v;
  return true;
}

// Warns without stopping, so the fit is still evaluated at T. A negative lo marks a range that is
// not given and turns the test off.
void GenEOST1::FitRangeWarning(double T, double lo, double hi) const {
  if (lo >= 0 && (T < lo || T > hi))
    AddMessageWarning(kMsgTemperatureRange, {FormatAuto(lo) + " < T [K] < " + FormatAuto(hi), FormatAuto(T) + " K"}, HelpContext);
}

// Evaluates the low-density fit in Pa s. VisCoef[1] and [2] hold its range, the coefficients start
// at [3], and a negative [1] means there is no fit. Callers must test failed before using the
// result, because they scale it and add density terms.
double GenEOST1::DiluteViscosity(double T, int form, bool& failed) {
  failed = false;
  const double* b = &VisCoef[3];
  if (VisCoef[1] < 0) { failed = true; Fail("Viscosity", kMsgPropertyNotAvailable); return -999; }
  FitRangeWarning(T, VisCoef[1], VisCoef[2]);
  switch (form) {
    case 1: return SafeSqrt(T) * 1e-12 / (b[0] + b[1] / T + b[2] / (T * T));
    case 2: return (b[0] + b[1] * T + b[2] * T * T + b[3] * T * T * T) * 1e-12;
    // This form has no 1e-12 factor, unlike the two above, so its coefficients must give Pa s
    // directly.
    case 5: return b[0] + b[1] * std::sqrt(T) + b[2] * T + b[3] * T * std::sqrt(T);
    default:
      // No dilute-gas function of this form: report it rather than a made-up value.
      failed = true;
      Fail("Viscosity", kMsgPropertyNotAvailable);
      return -999;
  }
}

// Adds a density term to the dilute value, picked by range of reduced density. The pieces meet
// closely: at 0.9 the second gives (mu - mu0) xi = 2.65 and the dense form gives 2.65 as well.
double GenEOST1::PolarDensityCorrection(double mu0, double rhoR) const {
  // mu0 in micropoise; answers micropoise.
  const double xi = std::pow(TCC, 1.0 / 6.0) / (std::sqrt(MW) * std::pow(PCC / 100, 2.0 / 3.0));
  auto dense = [&](double r) {
    // D starts almost at zero, since 2.2 cubed is 10.648 against 10.65, so switching it on at 2.2
    // causes no visible jump.
    const double D = r > 2.2 ? 4.75e-4 * std::pow(r * r * r - 10.65, 2) : 0.0;
    return mu0 + std::pow(10.0, 4 - std::pow(10.0, 0.6439 - 0.1005 * r - D)) / xi;
  };
  if (rhoR <= 0.1) return mu0 + 1.656 * std::pow(rhoR, 1.111) / xi;
  if (rhoR <= 0.9) return mu0 + 0.0607 * std::pow(9.045 * rhoR + 0.63, 1.739) / xi;
  if (rhoR <= 2.6) return dense(rhoR);
  // Beyond the range the correction is held at its value for 2.6 and a warning is added, so the
  // caller still gets a number.
  AddMessageWarning(kMsgPressureRange, {"reduced density < 2.6"}, HelpContext);
  return dense(2.6);
}

double GenEOST1::Viscosity(const PropInfoItems& p) {
  double T, rhoR, x;
  if (!TransportState(p, "Viscosity", 144, T, rhoR, x)) return -999;
  const double code = VisCoef[0];
  // The tens of the code choose the dilute form and the units the liquid form: 12 gives 1 and 2.
  // Subtracting 0.9 first keeps a units digit of 5 from rounding up: 15 gives 1.41 and so 1,
  // whereas 15 / 10 would round to 2.
  const int dilute = static_cast<int>(std::lround((code - 0.9) / 10));
  const int liquid = static_cast<int>(std::lround(code - 10.0 * dilute));
  double mu;
  // A state above TCC takes the gas branch whatever its quality, so the liquid fit is used only up
  // to the critical temperature.
  if (x <= 0.99 && T <= TCC) {
    const double lo = VisCoef[7], hi = VisCoef[8];
    const double* e = &VisCoef[9];
    if (lo < 0) return Fail("Viscosity", kMsgPropertyNotAvailable);
    if (T < lo || T > hi) {
      // Outside the fitted liquid range: an error, not a stand-in value.
      SetPlaceholder(1, FormatAuto(lo) + " < T [K] < " + FormatAuto(hi));
      SetPlaceholder(2, FormatAuto(T) + " K");
      SetPlaceholder(3, " for the liquid viscosity");
      // The help context is set only for the first error, so a message already pending keeps its
      // own.
      if (ErrorState == 0 && HelpContext > 0) MessageHelpContext = HelpContext;
      SetError(kMsgTemperatureRange);
      return -999;
    }
    // Each form carries its own scale factor so that mu comes out in Pa s, as the conversion at
    // the end expects.
    switch (liquid) {
      case 2: mu = (e[0] + e[1] / T + e[2] / (T * T) + e[3] / (T * T * T)) * 1e-6; break;
      case 3: mu = 0.001 * std::exp(e[0] + e[1] / T + e[2] * T + e[3] * T * T); break;
      case 4: mu = e[0] * Power(T, e[1]); break;
      case 5: mu = std::pow(10.0, e[0] + e[1] / T + e[2] * T + e[3] * T * T); break;
      default: mu = (e[0] + e[1] * T + e[2] * T * T + e[3] * T * T * T) * 1e-6; break;
    }
  } else {
    bool failed;
    const double mu0 = DiluteViscosity(T, dilute, failed);
    if (failed) return -999;
    // 1 Pa s is 10 poise, hence 1e7 micropoise; the density corrections work in that unit and the
    // result is divided back afterwards.
    const double m0 = mu0 * 1e7;  // micropoise
    double m;
    // A dipole moment strictly between 0 and 0.1 debye selects the quartic in reduced density;
    // other values go to PolarDensityCorrection.
    if (DipoleV > 0 && DipoleV < 0.1) {
      const double xi =
          std::pow(TCC, 1.0 / 6.0) / (std::sqrt(MW) * std::pow(PCC / 100, 2.0 / 3.0));
      const double t = 1.023 + 0.23364 * rhoR + 0.58533 * rhoR * rhoR -
                       0.40758 * rhoR * rhoR * rhoR + 0.093324 * rhoR * rhoR * rhoR * rhoR;
      // The quartic does not reduce to 1 at zero density (1.023 to the fourth is 1.095), so below
      // 0.1 the factor is set to 1 and the dilute value is returned unchanged.
      const double t4 = rhoR < 0.1 ? 1.0 : t * t * t * t;
      m = m0 + (t4 - 1) / xi;
    } else {
      m = PolarDensityCorrection(m0, rhoR);
    }
    mu = m / 1e7;
  }
  return FromSI(Qty::Viscosity, mu);
}

// Has no failure flag: callers recognise an unknown form by comparing the result with exactly
// -999, so that value must not be altered here. They also test ConCoef[1] for missing data before
// calling.
double GenEOST1::DiluteConductivity(double T, int form) {
  const double* c = &ConCoef[3];
  FitRangeWarning(T, ConCoef[1], ConCoef[2]);
  switch (form) {
    case 1: return SafeSqrt(T) / (c[0] + c[1] / T + c[2] / (T * T));
    case 2: return c[0] + c[1] * T + c[2] * T * T + c[3] * T * T * T;
    default: Fail("Conductivity", kMsgPropertyNotAvailable); return -999;
  }
}

// Adds a density term to l0 in three ranges that nearly join: at 0.5 the first two give about
// 1.80e-5 / G, and at 2.0 the last two about 1.51e-4 / G. Above 2.8 it sets an error rather than
// holding the last value, as the viscosity correction does.
double GenEOST1::DenseGasConductivity(double l0, double rhoR, bool& failed) const {
  failed = false;
  // The units cancel to a dimensionless critical compressibility: kPa m^3/kmol over kJ/kmol, with
  // R on the molar basis.
  const double Zc = PCC * VCC * MW / (R * TCC);
  const double G = std::pow(Zc, 5) * std::pow(TCC, 1.0 / 6.0) * std::sqrt(MW) /
                   std::pow(PCC / 100, 2.0 / 3.0);
  if (rhoR <= 0.5) return l0 + 5.8576e-5 * (std::exp(0.535 * rhoR) - 1) / G;
  if (rhoR <= 2.0) return l0 + 5.48104e-5 * (std::exp(0.67 * rhoR) - 1.069) / G;
  if (rhoR <= 2.8) return l0 + 1.2451584e-5 * (std::exp(1.155 * rhoR) + 2.016) / G;
  failed = true;
  SetError(kMsgConductivityPressureRange);
  return -1;
}

double GenEOST1::Conductivity(const PropInfoItems& p) {
  double T, rhoR, x;
  if (!TransportState(p, "Conductivity", 130, T, rhoR, x)) return -999;
  const double code = ConCoef[0];
  const int dilute = static_cast<int>(std::lround(code));
  // The integer part of the code is the dilute form and the first decimal the liquid form: 2.1
  // gives 2 and 1. Rounding absorbs the binary error left in 2.1 - 2.
  const int liquid = static_cast<int>(std::lround((code - std::trunc(code)) * 10));
  double k;
  if (x < 0.99) {
    const double lo = ConCoef[7], hi = ConCoef[8];
    const double* a = &ConCoef[9];
    if (lo < 0) return Fail("Conductivity", kMsgPropertyNotAvailable);
    if (T < lo || T > hi) {
      SetPlaceholder(1, FormatAuto(lo) + " < T [K] < " + FormatAuto(hi));
      SetPlaceholder(2, FormatAuto(T) + " K");
      SetPlaceholder(3, " for the liquid conductivity");
      if (ErrorState == 0 && HelpContext > 0) MessageHelpContext = HelpContext;
      SetError(kMsgTemperatureRange);
      return -999;
    }
    if (ID == kHeliumID) {
      // i is the 1-based number of the table point at or below T. For 3.05 K it is 9, the point at
      // 3.0 K, and the result lies halfway between 0.0178 and 0.0180, at 0.0179. Below 2.2 K the
      // first interval is extended; from 5.1 K the last value is held.
      int i = static_cast<int>((T - 2.2) / 2.9 * 29) + 1;
      if (i < 1) i = 1;
      if (i >= 30) k = kHeliumK[29];
      else
        k = kHeliumK[i - 1] +
            (kHeliumK[i] - kHeliumK[i - 1]) * (T - (2.2 + 0.1 * (i - 1))) / 0.1;
    } else if (liquid == 1) {
      k = std::pow(10.0, a[0] + a[1] * Power(1 - T / a[2], 2.0 / 7.0));
    } else {
      k = a[0] + a[1] * T + a[2] * T * T + a[3] * T * T * T;
    }
  } else {
    if (ConCoef[1] < 0) return Fail("Conductivity", kMsgDataNotForConditions);
    const double l0 = DiluteConductivity(T, dilute);
    if (l0 == -999) return -999;
    bool failed;
    k = DenseGasConductivity(l0, rhoR, failed);
    // A density beyond the correction's range answers -1, while the other failures of this method
    // answer -999.
    if (failed) return -1;
  }
  return FromSI(Qty::Conductivity, k);
}

// ---------------------------------------------------------------------------
// GenEOST2

bool GenEOST2::MolarState(const PropInfoItems& p, const char* name, int help, double& T,
                          double& rho) {
  // Follows the same steps and refusals as GenEOST1::TransportState but delivers a molar density,
  // since the GenEOST2 correlations are written in kmol/m^3, which equals mol/dm^3.
  if (Checking) return false;
  const int before = ErrorState;
  doCalc(NIndVar, DependentCode(), VarType[0], VarType[1], p[0], p[1]);
  if ((ErrorState > 0 && before == 0) || GenEOSResult[GenSlot::Key] != ID) return false;
  const double x = GenEOSResult[7];
  if (x > 0.001 && x < 0.999) {
    SetPlaceholder(1, name);
    SetPlaceholder(2, FormatNumber(x, DecForm{DecStyle::Auto, 4}));
    if (ErrorState == 0) MessageHelpContext = help;
    SetError(kMsgTwoPhaseUndetermined);
    return false;
  }
  T = ToSI(Qty::Temperature, GenEOSResult[1]);
  const double v = ToSI(Qty::SpecificVolume, GenEOSResult[6]);
  rho = Molar() ? 1.0 / v : 1.0 / (v * MW);  // kmol/m^3
  return true;
}

// Dilute-gas viscosity in uPa s. The sum is the reciprocal of the collision integral, in powers of
// eps_k / T that fall by thirds from 1 to -5/3.
double GenEOST2::Mu0(double T) const {
  double s = 0;
  for (int i = 1; i <= 9; ++i) s += kG[i - 1] * std::pow(eps_k / T, (4.0 - i) / 3.0);
  const double omega = 1.0 / s;
  return C0 * std::sqrt(T) / (sigma * sigma * omega);
}

double GenEOST2::Viscosity(const PropInfoItems& p) {
  double T, rho;
  if (!MolarState(p, "Viscosity", 144, T, rho)) return -999;
  const double mu0 = Mu0(T);
  const double mu1 = Fv[0] + Fv[1] * std::pow(Fv[2] - std::log(T / Fv[3]), 2);
  const double rhoc = 1.0 / (VCC * MW);
  // Relative distance from the critical density, so the theta term below drops out at rho = rhoc.
  const double theta = (rho - rhoc) / rhoc;
  // The inner exponent is zero at rho = 0, so exp(0) - 1 removes the excess term and the dilute
  // value mu0 remains.
  const double dmu = std::exp(Ev[0] + Ev[1] / T) *
                     (std::exp(std::pow(rho, 0.1) * (Ev[2] + Ev[3] / std::pow(T, 1.5)) +
                               theta * std::sqrt(rho) * (Ev[4] + Ev[5] / T + Ev[6] / (T * T))) -
                      1);
  return FromSI(Qty::Viscosity, (mu0 + mu1 * rho + dmu) * 1e-6);
}

double GenEOST2::Conductivity(const PropInfoItems& p) {
  double T, rho;
  if (!MolarState(p, "Conductivity", 130, T, rho)) return -999;
  const double u = Gi[8] / T;
  double cp0 = 0;
  // Builds cp0/R from powers T^-3 to T^3, then adds a vibrational term with characteristic
  // temperature Gi[8]; the factor R follows once both parts are in.
  for (int i = 1; i <= 7; ++i) cp0 += Gi[static_cast<size_t>(i - 1)] * std::pow(T, i - 4);
  cp0 += Gi[7] * u * u * std::exp(u) / std::pow(std::exp(u) - 1, 2);
  cp0 *= R;
  // A monatomic gas has cp0 = 2.5 R, which leaves only the 3.75 R part; the bracket adds the
  // internal modes. The 0.001 joins uPa s (1e-6) with kJ (1e3) to give W/(m K).
  const double l0 = Mu0(T) * 0.001 / MW * ((cp0 - 2.5 * R) * (Gt[0] + Gt[1] * eps_k / T) + 3.75 * R);
  const double L1 = Et[0] + Et[1] / T + Et[2] / (T * T);
  const double L2 = Et[3] + Et[4] / T + Et[5] / (T * T);
  const double L3 = Et[6] + Et[7] / T;
  return FromSI(Qty::Conductivity, l0 + rho * (L1 + L2 * rho) / (1 + L3 * rho));
}

// ---------------------------------------------------------------------------
// GenEOST3

double GenEOST3::Viscosity(const PropInfoItems&) {
  // Reports the property as unavailable without calculating a state; a derived fluid with its own
  // model, such as CarbonDioxide, overrides this.
  SetPlaceholder(1, "Viscosity");
  SetError(kMsgPropertyNotAvailable);
  return -1;
}

double GenEOST3::Conductivity(const PropInfoItems&) {
  SetPlaceholder(1, "Conductivity");
  SetError(kMsgPropertyNotAvailable);
  return -1;
}

// ---------------------------------------------------------------------------
// GenEOST4

double GenEOST4::Viscosity(const PropInfoItems& p) {
  double T, rhoR, x;
  if (!TransportState(p, "Viscosity", 144, T, rhoR, x)) return -999;
  double mu;
  if (x <= 0.99) {
    // Recovers the specific volume from the reduced density, because the hard-sphere relation
    // needs the actual molar volume.
    const double v = VCC / rhoR;            // m^3/kg
    const double V = v * MW / 1000.0;       // m^3/mol
    const double Tr = T / TCC;
    // The quadratic in Tr gives the hard-sphere volume in cm^3/mol; 1e-6 turns it into m^3/mol so
    // that r is a plain ratio.
    const double v0 = (vo[0] + vo[1] * Tr + vo[2] * Tr * Tr) * 1e-6;
    const double r = v0 / V;
    double f = kHSV[0], ri = 1;
    for (int i = 1; i <= 7; ++i) { ri *= r; f += kHSV[i] * ri; }
    const double M = MW / 1000.0;
    // R in kJ/(kmol K) has the same number in J/(mol K), so with M in kg/mol the root is in SI
    // units.
    mu = std::pow(10.0, f) * std::sqrt(M * R * T) / (6.035e8 * std::pow(V, 2.0 / 3.0));
  } else {
    const int dilute = static_cast<int>(std::lround(VisCoef[0] / 10));
    bool failed;
    // Only forms 1 and 2 are accepted here; another code is passed as 0, which DiluteViscosity
    // answers with its error.
    const double mu0 = DiluteViscosity(T, dilute == 1 || dilute == 2 ? dilute : 0, failed);
    if (failed) return -999;
    mu = PolarDensityCorrection(mu0 * 1e7, rhoR) / 1e7;
  }
  return FromSI(Qty::Viscosity, mu);
}

double GenEOST4::Conductivity(const PropInfoItems& p) {
  double T, rhoR, x;
  if (!TransportState(p, "Conductivity", 130, T, rhoR, x)) return -999;
  // TransportState lets through only qualities up to 0.001 or from 0.999. Moving the upper group
  // to 1.01 sends saturated vapour to the gas branch, which tests x > 1.
  if (x >= 0.999) x = 1.01;
  double k;
  if (x > 1) {
    if (ConCoef[1] < 0) return Fail("Conductivity", kMsgPropertyNotAvailable);
    const int dilute = static_cast<int>(std::lround(ConCoef[0]));
    const double l0 = DiluteConductivity(T, dilute);
    if (l0 == -999) return -999;
    bool failed;
    k = DenseGasConductivity(l0, rhoR, failed);
    if (failed) return -1;
  } else {
    // -999 in co[0] marks a fluid without hard-sphere conductivity data.
    if (co[0] == -999) return Fail("Conductivity", kMsgDataNotForConditions);
    const double v = VCC / rhoR;
    const double V = v * MW / 1000.0;
    const double Tr = T / TCC;
    const double v0 = (vo[0] + vo[1] * Tr + vo[2] * Tr * Tr) * 1e-6;
    const double r = v0 / V;
    double f = kHSK[0], ri = 1;
    for (int i = 1; i <= 4; ++i) { ri *= r; f += kHSK[i] * ri; }
    const double M = MW / 1000.0;
    // The factor in front corrects the hard-sphere value linearly in temperature: it is co[0] at
    // the critical point and co[0] - 0.2 co[1] at Tr = 0.8.
    k = (co[0] + co[1] * (Tr - 1)) * std::pow(10.0, f) * std::sqrt(R * T / M) /
        (1.936e7 * std::pow(V, 2.0 / 3.0));
  }
  return FromSI(Qty::Conductivity, k);
}

}  // namespace zor
