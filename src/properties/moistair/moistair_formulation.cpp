#include "properties/moistair/moistair_formulation.h"

#include <algorithm>
#include <cmath>

#include "core/arith.h"
#include "core/errors.h"
#include "core/numformat.h"
#include "core/options.h"
#include "core/unitconv.h"
#include "properties/eos/steam_nbs.h"
#include "properties/framework/propwarn.h"
#include "properties/framework/unit_basis.h"

namespace zor::psych {

namespace {

constexpr int kT = 1, kP = 2, kX = 7;

// A steam object for one state given by two inputs in the user's units (a
// local object: nothing is allocated per call).
SteamNBS Steam(int c1, int c2) {
  SteamNBS s;
  s.SubstanceNo = kSubstanceSteam;
  s.isIce = false;
  s.NIndVar = 2;
  s.VarType = {c1, c2, 0};
  s.Checking = false;
  return s;
}

// The steam object works on the 1968 temperature scale, the correlations of
// this file on the 1990 scale: at 100 C the two differ by 0.026 K, which is
// 0.09 % in the saturation pressure. A temperature in the user's units on
// the 1990 scale becomes the one the steam object must be given for the same
// state (the difference T90 - T68 of Rusby 1991, 0 to 630 C).
double SteamScale(double T) {
  static constexpr double b[8] = {-0.148759, -0.267408, 1.080760, 1.269056,
                                  -4.089591, -1.871251, 7.438081, -3.536296};
  const double TK = ToSI(kT, T);
  const double x = std::clamp((TK - 273.15) / 630.0, 0.0, 1.0);
  double d = 0, xi = 1;
  for (double bi : b) {
    xi *= x;
    d += bi * xi;
  }
  return FromSI(kT, TK - d);
}

// Hyland-Wexler: ln p = c0/T + c1 + c2 T + c3 T^2 + c4 T^3 + c5 T^4 + c6 ln T
// over ice below 273.15 K and over liquid water above (p in kPa, T in K).
constexpr double kOverIce[7] = {-5674.5359,   -0.51523057,    -0.009677843, 6.2215701E-7,
                                2.0747825E-9, -9.4842024E-13, 4.1635019};
constexpr double kOverWater[7] = {-5800.2206,    -5.516256, -0.048640239, 4.1764768E-5,
                                  -1.4452093E-8, 0,         6.5459673};

double CorrelationSatPressure(double T) {
  const double* c = T < 273.15 ? kOverIce : kOverWater;
  const double lnT = SafeLn(T);
  if (ErrorState > 0) return 1.0;
  const double lnp = c[0] / T + c[1] + T * (c[2] + T * (c[3] + T * (c[4] + T * c[5]))) + c[6] * lnT;
  return std::exp(lnp);
}

// dp/dT of CorrelationSatPressure (kPa/K).
double CorrelationSatSlope(double T) {
  const double* c = T < 273.15 ? kOverIce : kOverWater;
  const double dlnp =
      -c[0] / (T * T) + c[2] + T * (2 * c[3] + T * (3 * c[4] + T * 4 * c[5])) + c[6] / T;
  return CorrelationSatPressure(T) * dlnp;
}

// The correlations for water hand over to the steam formulation at
// kSteamFromK. Over the band below it the two are joined with a weight that
// rises from 0 to 1 with zero slope at both ends, so a joined property and
// its slope are continuous. The correlations and the steam formulation agree
// there to 4E-5 in the saturation pressure, and a joined value lies between
// them.
constexpr double kJoinFromK = 371.0, kSteamFromK = 373.0;

double SteamWeight(double TK) {
  if (TK <= kJoinFromK) return 0;
  if (TK >= kSteamFromK) return 1;
  const double u = (TK - kJoinFromK) / (kSteamFromK - kJoinFromK);
  return u * u * (3 - 2 * u);
}

// The steam formulation's saturation pressure at T (user's units, 1990
// scale) in the user's units and, when hg is given, the enthalpy of its
// vapour at 0.01 kPa (an ideal gas); false, with its message set, where it
// has none.
bool SteamSaturation(double T, double& p, double* hg) {
  auto s = Steam(kT, kX);
  const double T68 = SteamScale(T);
  p = s.Pressure({T68, 1.0, 0.0});
  if (ErrorState > 0) return false;
  if (hg) {
    s.VarType = {kT, kP, 0};
    *hg = s.Enthalpy({T68, FromSI(kP, 0.01), 0.0});
    if (ErrorState > 0) return false;
  }
  return true;
}

}  // namespace

double SatPressure(double TK) {
  const double pc = CorrelationSatPressure(TK);
  const double w = SteamWeight(TK);
  if (w == 0 || ErrorState > 0) return pc;
  double p = 0;
  if (!SteamSaturation(FromSI(kT, TK), p, nullptr)) {
    ErrorState = 0;  // the correlation stands in for the steam formulation
    return pc;
  }
  p = ToSI(kP, p);
  return w == 1 ? p : std::exp((1 - w) * std::log(pc) + w * std::log(p));
}

namespace {

// Secant steps on ps(T) = p (kPa) from T0, where ps - p is f0, and T1 (K).
double SolveSatTemperature(double (*ps)(double), double p, double T0, double f0, double T1) {
  for (int step = 1; step <= 100; ++step) {
    if (ErrorState > 0) return T1;
    const double f1 = ps(T1) - p;
    if (ErrorState > 0) return T1;
    if (f1 == f0) {
      // No secant through two equal values: the last trial is as close as the
      // iteration can come.
      if (std::fabs(f1) < 1E-6) return T1;
      break;
    }
    const double T2 = T1 - f1 * (T1 - T0) / (f1 - f0);
    if (std::fabs(f1) < 1E-6) return T2;
    if (!std::isfinite(T2) || T2 <= 0) break;
    T0 = T1;
    f0 = f1;
    T1 = T2;
  }
  // The saturation curve bends at the triple point, where the secant steps
  // can hop across it without settling.
  if (std::fabs(T0 - T1) < 0.01 && std::fabs(T0 - 273.15) < 1) return (T0 + T1) / 2;
  SetError(kMsgNoConvergence);
  return T1;
}

}  // namespace

double SatTemperature(double p, double TStart) {
  // The root on the correlation first; in and above the join a few steps
  // on the joined curve from there, which lies close to the correlation
  // (each of its values there costs a solve of the steam formulation).
  const double T = SolveSatTemperature(CorrelationSatPressure, p, TStart,
                                       CorrelationSatPressure(TStart) - p, TStart - 2);
  if (ErrorState > 0 || SteamWeight(T) == 0) return T;
  // The first step is Newton's with the correlation's slope.
  const double f = SatPressure(T) - p;
  if (f == 0) return T;
  return SolveSatTemperature(SatPressure, p, T, f, T - f / CorrelationSatSlope(T));
}

double DryAirEnthalpyIntegral(double T) {
  if (T < 0) {
    SetError(kMsgNoConvergence);
    return 999;
  }
  if (T == 0) return 999;  // the integral is not defined at absolute zero
  return -18101000.0 / (2 * T * T) + 853030.0 / T - 236360.0 / std::sqrt(T) -
         6447.8 * std::log(T) + 300.72 * std::sqrt(T) - 0.13861 * T + 3.4807E-5 * T * T;
}

double DryAirEnthalpy(double T) {
  const UnitInfoRec& u = UnitInfo();
  if (u.Units == UnitType::SI) {
    const double TK = u.TUnits == TUnitType::CF ? T + 273.15 : T;
    double h = DryAirEnthalpyIntegral(TK) - DryAirEnthalpyIntegral(273.15);
    if (u.EUnits == EnergyType::Joule) h *= 1000;
    return h;
  }
  const double TK = u.TUnits == TUnitType::CF ? (T + 459.67) / 1.8 : T / 1.8;
  return (DryAirEnthalpyIntegral(TK) - DryAirEnthalpyIntegral(255.37222222222222)) * 0.42992;
}

double WaterEnthalpy(double T) {
  const double TK = ToSI(kT, T);
  const bool pending = ErrorState > 0;
  double w = SteamWeight(TK), hs = 0;
  if (w > 0 || TK < 233.15) {
    auto s = Steam(kT, kX);
    hs = s.Enthalpy({w > 0 ? SteamScale(T) : T, 0.0, 0.0});
    if (ErrorState <= 0) {
      if (w == 1 || TK < 233.15) return hs;
    } else {
      if (!pending) ErrorState = 0;  // the correlation stands in for the steam object
      w = 0;
    }
  }
  double h = TK <= 273.15 ? 2.069 * (TK - 273.15) - 333.38 : 4.18689213 * (TK - 273.15);
  if (Molar()) h *= kMolarMassWater;
  ConvertFromSI(Qty::Enthalpy, h);
  if (TK > 373.15) AddPropertyWarning(std::string(MessageText(kMsgAbove100C)));
  return w > 0 ? (1 - w) * h + w * hs : h;
}

double SatVaporEnthalpy(double T, double& pws) {
  if (ErrorState > 0) {
    pws = -999;
    return 1;
  }
  const double TK = ToSI(kT, T);
  double w = SteamWeight(TK), ps = 0, hs = 0;
  if (w > 0) {
    const bool ok = SteamSaturation(T, ps, &hs);
    if (ok && w == 1) {
      pws = ps;
      return hs;
    }
    // In the join band the correlations stand in where the steam object
    // fails; above it its message stands.
    if (!ok && w < 1) ErrorState = 0;
    if (!ok) w = 0;
  }
  pws = CorrelationSatPressure(TK);
  double hg = 2002.56039 + 1.78924952 * TK + 0.000128253153 * TK * TK;
  if (Molar()) hg *= kMolarMassWater;
  ConvertFromSI(Qty::Pressure, pws);
  ConvertFromSI(Qty::Enthalpy, hg);
  if (TK < 190) {
    const std::string saved = Placeholder[1];
    SetPlaceholder(1, FormatNumber(TK, DecForm{DecStyle::Auto, 4}));
    std::string text = LoadMessage(kMsgBelow190K);
    Placeholder[1] = saved;
    AddPropertyWarning(text);
  }
  if (w > 0) {
    pws = std::exp((1 - w) * std::log(pws) + w * std::log(ps));
    hg = (1 - w) * hg + w * hs;
  }
  return hg;
}

double VirialB(double T) { return 7E-9 - 1.47184E-9 * std::exp(1734.29 / T); }
double dBdT(double T) { return 2.552597394E-6 * std::exp(1734.29 / T) / (T * T); }
double VirialC(double T) { return 1.04E-15 - 3.35297E-18 * std::exp(3645.09 / T); }
double dCdT(double T) { return 3.35297E-18 * 3645.09 * std::exp(3645.09 / T) / (T * T); }

double VaporEntropy(double p, double T) {
  {
    auto s = Steam(kT, kP);
    const double v = s.Entropy({T, p, 0.0});
    if (ErrorState <= 0) return v;
  }
  // The steam object's message stays set; the correlation is the fallback
  // value only.
  const double TK = ToSI(kT, T);
  const double pPa = 1000 * ToSI(kP, p);
  const double s0 = 1.7920705 * std::log(TK) + 1.92703 + 0.0010959485 * TK -
                    3.892708E-6 * TK * TK + 8.2520238E-9 * TK * TK * TK -
                    8.0622878E-12 * std::pow(TK, 4) + 3.0897984E-15 * std::pow(TK, 5);
  double s = s0 - kRWater * std::log(pPa) - kRWater * pPa * (VirialB(TK) + TK * dBdT(TK)) -
             0.23076 * pPa * pPa * (VirialC(TK) + TK * dCdT(TK));
  if (Molar()) s *= kMolarMassWater;
  ConvertFromSI(Qty::Entropy, s);
  return s;
}

double TGivenWR(double w, double R, double P) {
  double pws = w * P / (R * (w + kMWRatio));
  ConvertToSI(kP, pws);
  const double T = SatTemperature(pws, 300);
  if (ErrorState > 0) return 0;
  return FromSI(kT, T);
}

double WGivenD(double P, double D) {
  double pws = 0;
  SatVaporEnthalpy(D, pws);
  return kMWRatio * pws / (P - pws);
}

double WGivenB(double P, double B, double T) {
  double pwsB = 0, pwsT = 0;
  const double hgB = SatVaporEnthalpy(B, pwsB);
  const double hgT = SatVaporEnthalpy(T, pwsT);
  const double hfB = WaterEnthalpy(B);
  const double ws = kMWRatio * pwsB / (P - pwsB);
  const double k = Molar() ? kMolarMassWater : 1.0;
  return (k * (DryAirEnthalpy(B) - DryAirEnthalpy(T)) + ws * (hgB - hfB)) / (hgT - hfB);
}

}  // namespace zor::psych
