/*
 * Computes liquid properties of aqueous brines from 18-term polynomials in concentration and
 * temperature. A property call finds its inputs by their codes in VarType, turns the temperature
 * into Celsius, checks it and the concentration against the fit, and then evaluates the fit and
 * converts the result to the user's units. Enthalpy builds on IntEnergy and Volume, Prandtl on
 * three plain properties, and molar results on GetMolarMass. Nested calls that rewrite the shared
 * NIndVar and VarType do so under a CodesGuard. Failures travel through the global ErrorState,
 * which callers test after nested calls.
 */
#include "properties/framework/brines.h"

#include <cmath>
#include <utility>

#include "core/errors.h"
#include "core/numformat.h"
#include "core/options.h"
#include "core/unitconv.h"
#include "properties/framework/propwarn.h"
#include "properties/framework/unit_basis.h"

namespace zor {

namespace {

constexpr int kT = 1, kP = 2, kC = kBrineConcentrationCode;
constexpr double kMolarMassWater = 18.015268;

// Powers (i, j) of (x - xm) and (T - Tm) of the 18 rows.
constexpr int kPowX[18] = {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 4, 4, 5};
// Row k of a coefficient table belongs to the powers at index k of both arrays, so their order
// must match the tables: row 9, for example, multiplies (x - xm)^2 (T - Tm). The two powers never
// add up to more than 5.
constexpr int kPowT[18] = {0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 0, 1, 0};

// Keeps the first error: one already pending is not replaced by a later one.
void Fail(int id) {
  if (ErrorState <= 0) SetError(id);
}

// Temperature in C from the user's units.
double ToCelsius(double T) {
  const UnitInfoRec& u = UnitInfo();
  if (u.Units == UnitType::SI) return u.TUnits == TUnitType::KR ? T - 273.15 : T;
  // 68 F and 527.67 R both give 20 C; FromCelsius must stay the exact inverse.
  return u.TUnits == TUnitType::KR ? T / 1.8 - 273.15 : (T - 32) * 5.0 / 9.0;
}

// A temperature in C in the user's units, and the letter of that unit.
double FromCelsius(double t, const char** letter = nullptr) {
  const UnitInfoRec& u = UnitInfo();
  const char* l;
  double v;
  if (u.Units == UnitType::SI) {
    if (u.TUnits == TUnitType::KR) l = "K", v = t + 273.15;
    else l = "C", v = t;
  } else {
    if (u.TUnits == TUnitType::KR) l = "R", v = 1.8 * t + 491.67;
    else l = "F", v = 1.8 * t + 32;
  }
  if (letter) *letter = l;
  return v;
}

// The text of a message with its placeholders, leaving those of the error
// state as they were.
std::string MessageWith(int id, const std::string& p1, const std::string& p2,
                        const std::string& p3) {
  // Copied before the first SetPlaceholder, because a warning may be composed while an error still
  // holds its own texts here. Placeholder is used from index 1, hence the shift by one.
  std::string saved[4] = {Placeholder[1], Placeholder[2], Placeholder[3], Placeholder[4]};
  SetPlaceholder(1, p1);
  SetPlaceholder(2, p2);
  SetPlaceholder(3, p3);
  std::string text = LoadMessage(id);
  for (int k = 1; k <= 4; ++k) Placeholder[k] = saved[k - 1];
  return text;
}

// Restores the call's input codes and count after a nested call.
struct CodesGuard {
  // A reference, so the guarded object must outlive the guard; the destructor restores the codes
  // on early returns too.
  PropertyObject& o;
  int n;
  std::array<int, 3> vt;
  explicit CodesGuard(PropertyObject& obj) : o(obj), n(obj.NIndVar), vt(obj.VarType) {}
  ~CodesGuard() {
    o.NIndVar = n;
    o.VarType = vt;
  }
};

}  // namespace

// Splits the table's rows of five columns into one coefficient array per property, so that Regress
// needs only the array of the property asked for. d.Table must not be null.
BrineObject::BrineObject(const BrineData& d) {
  SubstanceNo = d.SubstanceNo;
  Name = d.Name;
  Tm = d.Tm;
  xm = d.xm;
  T_low = d.T_low;
  T_high = d.T_high;
  x_low = d.x_low;
  x_high = d.x_high;
  MWB = d.MWB;
  T_refC = d.T_refC;
  hwref = d.hwref;
  EXCESS1 = d.EXCESS1;
  HeatofMixingFitType = d.HeatofMixingFitType;
  C_heatofmixing = d.HeatOfMixing;
  for (int k = 0; k < 18; ++k) {
    const auto& row = (*d.Table)[static_cast<size_t>(k)];
    C_FreezingPt[k] = row[0];
    C_density[k] = row[1];
    C_spHeat[k] = row[2];
    C_Conductivity[k] = row[3];
    C_viscosity[k] = row[4];
  }
}

// Works in the fit's own units and checks no range; callers convert and check. At x = xm and T =
// Tm every term but row 0 vanishes, so the result there is C[0].
double BrineObject::Regress(double T, double x, const C17& C) const {
  const double dx = x - xm, dT = T - Tm;
  double px[6] = {1, dx, dx * dx, 0, 0, 0};
  for (int i = 3; i < 6; ++i) px[i] = px[i - 1] * dx;
  const double pt[4] = {1, dT, dT * dT, dT * dT * dT};
  double f = 0;
  for (int k = 0; k < 18; ++k) f += C[static_cast<size_t>(k)] * px[kPowX[k]] * pt[kPowT[k]];
  return f;
}

// Integrates each term exactly: (T - Tm)^j becomes (T - Tm)^(j+1) / (j+1), and j + 1 is at least
// 1. The lower limit T_low cancels when IntEnergy takes the difference of two such integrals.
double BrineObject::CpIntegral(double t, double x) const {
  const double dx = x - xm;
  const double a = t - Tm, b = T_low - Tm;
  double f = 0;
  for (int k = 0; k < 18; ++k) {
    const int j = kPowT[k];
    f += C_spHeat[static_cast<size_t>(k)] * std::pow(dx, kPowX[k]) *
         (std::pow(a, j + 1) - std::pow(b, j + 1)) / (j + 1);
  }
  return f;
}

// Fits 1 and 2 are multiplied by M to reach the molar basis; fit 3 is molar already and leaves M
// unused. IntEnergy divides the result by M again.
double BrineObject::HeatOfMixing(double x, double M) const {
  const C6& C = C_heatofmixing;
  switch (HeatofMixingFitType) {
    case 1: return M * C[0] * (1 - std::exp(C[1] * x + C[2] * x * x));
    case 2:
      return M * (C[0] + x * (C[1] + x * (C[2] + x * (C[3] + x * (C[4] + x * C[5])))));
    case 3: {
      // Amounts in kmol in 100 kg of solution, from which z becomes a mole fraction.
      const double nb = x / MWB, nw = (100 - x) / kMolarMassWater;
      double z = nb / (nb + nw);
      // z is the solute's mole fraction when EXCESS1 is set, otherwise the water's; this decides
      // the sign of y and so of the odd terms.
      if (!EXCESS1) z = 1 - z;
      const double y = 2 * z - 1;
      double s = 0, p = 1;
      // p holds y^k. The factor z * (1 - z) below makes the heat of mixing zero for either pure
      // component.
      for (int k = 0; k < 6; ++k, p *= y) s += C[static_cast<size_t>(k)] * p;
      return z * (1 - z) * s;
    }
    default: return 0;
  }
}

// Where a code occurs twice the first position counts. On failure t and x keep the caller's
// values.
bool BrineObject::FindTC(const PropInfoItems& p, int n, double& t, double& x) {
  int ti = -1, ci = -1;
  for (int i = 0; i < n && i < 3; ++i) {
    if (VarType[static_cast<size_t>(i)] == kT && ti < 0) ti = i;
    if (VarType[static_cast<size_t>(i)] == kC && ci < 0) ci = i;
  }
  if (ti < 0 || ci < 0) {
    Fail(kMsgBadBrineIndicator);
    return false;
  }
  t = p[static_cast<size_t>(ti)];
  x = p[static_cast<size_t>(ci)];
  return true;
}

void BrineObject::TemperatureRangeWarning(double tC, double userT, const char* what, double x) {
  // Below its freezing point the solution is no liquid: the lower end of the
  // range is the freezing point where that lies above the fit's own end.
  double lowC = T_low;
  bool freezing = false;
  if (x >= x_low && x <= x_high) {
    // A freezing point depends on the concentration alone, so the fit is taken at the middle of
    // the temperature range, exactly as in FreezingPt; the two must agree.
    const double tf = Regress((T_low + T_high) / 2, x, C_FreezingPt);
    if (std::isfinite(tf) && tf > T_low && tf < T_high) {
      lowC = tf;
      freezing = true;
    }
  }
  // For EG at 30 % the low end is about -14.6 C, so -14 C passes quietly and -40 C gives the
  // warning.
  if (tC >= lowC && tC <= T_high) return;
  const char* l = "";
  const double lo = FromCelsius(lowC, &l), hi = FromCelsius(T_high);
  const std::string unit = std::string(" ") + l;
  const std::string range = FormatSignificant(lo, 3) + unit + (freezing ? " (the freezing point)" : "") +
                            " to " + FormatSignificant(hi, 3) + unit;
  AddPropertyWarning(MessageWith(kMsgTemperatureRange, range, FormatSignificant(userT, 3) + unit,
                                 std::string(what) + Name));
}

// Returns true when x is outside, whether it warned or raised the error; a NaN counts as outside
// because both comparisons fail.
bool BrineObject::ConcentrationOutside(double x, const char* what, bool asError) {
  if (x >= x_low && x <= x_high) return false;
  const std::string range = FormatSignificant(x_low, 3) + "% to " + FormatSignificant(x_high, 3) + " %";
  const std::string given = FormatSignificant(x, 3) + " %";
  const std::string where = std::string(what) + Name;
  if (!asError) {
    AddPropertyWarning(MessageWith(kMsgConcentrationRange, range, given, where));
    return true;
  }
  // The placeholders are touched only when no error is pending, since they would otherwise garble
  // the text of that error.
  if (ErrorState <= 0) {
    SetPlaceholder(1, range);
    SetPlaceholder(2, given);
    SetPlaceholder(3, where);
    if (HelpContext > 0) MessageHelpContext = HelpContext;
    SetError(kMsgConcentrationRange);
  }
  return true;
}

// For every other brine this equals x_high, which leaves FreezingPt no extra room beyond the data.
double BrineObject::EutecticConcentration() const {
  // Sodium chloride: 23.3 % at -21.1 C; its data end at 23 %.
  return SubstanceNo == 121 ? 23.3 : x_high;
}

double BrineObject::isIdealGas(const PropInfoItems&) { return -2; }

// A temperature outside the range only warns and the fit is extrapolated, while a concentration
// outside it is an error without a value.
double BrineObject::Plain(const PropInfoItems& p, int which) {
  static const char* const kWhat[4] = {" for the Density of ", " for the SpecHeat of ",
                                       " for the Conductivity of ", " for the Viscosity of "};
  double T = 0, x = 0;
  // Only the first two inputs are searched, so T and C must stand there; Enthalpy reorders its
  // inputs for this reason.
  if (!FindTC(p, NIndVar < 2 ? NIndVar : 2, T, x)) return -99;
  // A checking call ends once the codes are verified, before any input value is used.
  if (Checking) return -99;
  const double t = ToCelsius(T);
  TemperatureRangeWarning(t, T, kWhat[which], x);
  if (ConcentrationOutside(x, kWhat[which], true)) return kPropertyFailed;
  switch (which) {
    case 0: {  // specific volume
      // The fit gives density: 1038.046 kg/m^3 becomes 0.00096335 m^3/kg, then a volume per kmol
      // on a molar basis.
      double v = 1.0 / Regress(t, x, C_density);
      ConvertFromSI(Qty::SpecificVolume, v);
      if (Molar()) v *= GetMolarMass(p);
      return v;
    }
    case 1: {
      // The fit is in J/kg-K: 3718.25 becomes 3.71825 kJ/kg-K, and the next line brings it back
      // when SI energies are in joules.
      double cp = Regress(t, x, C_spHeat) / 1000;
      if (!English() && UnitInfo().EUnits == EnergyType::Joule) cp *= 1000;
      ConvertFromSI(Qty::OldHeatCapacity, cp);
      if (Molar()) cp *= GetMolarMass(p);
      return cp;
    }
    case 2: {
      double k = Regress(t, x, C_Conductivity);
      ConvertFromSI(Qty::Conductivity, k);
      return k;
    }
    default: {
      // The fit gives the logarithm of mPa-s: 0.4705 becomes 1.6008 mPa-s, that is 0.0016008 Pa-s.
      double mu = std::exp(Regress(t, x, C_viscosity)) * 0.001;
      ConvertFromSI(Qty::Viscosity, mu);
      return mu;
    }
  }
}

double BrineObject::Volume(const PropInfoItems& p) { return Plain(p, 0); }
double BrineObject::SpecHeat(const PropInfoItems& p) { return Plain(p, 1); }
// The liquid is treated as incompressible, for which cv equals cp.
double BrineObject::CVF(const PropInfoItems& p) { return SpecHeat(p); }
double BrineObject::Conductivity(const PropInfoItems& p) { return Plain(p, 2); }
double BrineObject::Viscosity(const PropInfoItems& p) { return Plain(p, 3); }

double BrineObject::FreezingPt(const PropInfoItems& p) {
  int ci = -1;
  bool withT = false;
  for (int i = 0; i < NIndVar && i < 2; ++i) {
    if (VarType[static_cast<size_t>(i)] == kC && ci < 0) ci = i;
    if (VarType[static_cast<size_t>(i)] == kT) withT = true;
  }
  if (ci < 0) {
    Fail(kMsgBadBrineIndicator);
    return -99;
  }
  if (Checking) return -99;
  // A temperature among the inputs is tolerated, but its value plays no part in the result.
  if (withT) AddPropertyWarning(std::string(MessageText(kMsgFreezingNeedsNoT)));
  // With sodium chloride data ending at 23 %, 23.2 % is still answered through the eutectic limit
  // of 23.3 %, and 23.4 % is an error.
  const double x = p[static_cast<size_t>(ci)];
  // The freezing line ends at the eutectic, which may lie a little beyond the
  // concentrations of the other properties' data.
  if (!(x > x_high && x <= EutecticConcentration()) && ConcentrationOutside(x, " for the FreezingPt of ", true))
    return kPropertyFailed;
  return FromCelsius(Regress((T_low + T_high) / 2, x, C_FreezingPt));
}

// Divides 100 kg of solution by the kmol of solute and water in it, so 0 % gives 18.015268 and 100
// % gives MWB. The concentration must be the first input.
double BrineObject::MolarMass_soln(const PropInfoItems& p) {
  if (NIndVar < 1 || VarType[0] != kC) {
    Fail(kMsgBadBrineIndicator);
    return kPropertyFailed;
  }
  if (Checking) return -99;
  const double x = p[0];
  if (!(x >= 0 && x <= 100)) {
    Fail(kMsgCompositionRange);
    return kPropertyFailed;
  }
  return 100 / (x / MWB + (100 - x) / kMolarMassWater);
}

double BrineObject::GetMolarMass(const PropInfoItems& p) {
  // Position 0 stands unless the concentration is found at 1 or 2. Inputs T = 20, C = 30 thus
  // become 30, 20 for MolarMass_soln, which reads only the first.
  int pos = 0;
  for (int i = 1; i < 3 && i < NIndVar; ++i)
    if (VarType[static_cast<size_t>(i)] == kC) {
      pos = i;
      break;
    }
  PropInfoItems q = p;
  std::swap(q[0], q[static_cast<size_t>(pos)]);
  CodesGuard g(*this);
  if (NIndVar < 1) NIndVar = 1;
  VarType[0] = kC;
  const bool checking = Checking;
  // Cleared because MolarMass_soln returns no real value while checking; CodesGuard does not cover
  // this flag, so it is put back by hand.
  Checking = false;
  const double M = MolarMass_soln(q);
  Checking = checking;
  return M;
}

double BrineObject::IntEnergy(const PropInfoItems& p) {
  // A reference temperature below -900 (the default is -999) or a fit type of 0 marks a brine
  // without energy data.
  if (T_refC < -900 || HeatofMixingFitType <= 0) {
    if (ErrorState <= 0 && !Checking) {
      SetPlaceholder(1, "IntEnergy");
      SetError(kMsgPropertyNotAvailable);
    }
    return kPropertyFailed;
  }
  double T = 0, x = 0;
  if (!FindTC(p, NIndVar, T, x)) return kPropertyFailed;
  if (Checking) return kPropertyFailed;
  const double t = ToCelsius(T);
  TemperatureRangeWarning(t, T, " for the IntEnergy of ", x);
  // Unlike the plain properties, the energy is still computed outside the concentration range,
  // with a warning.
  ConcentrationOutside(x, " for the IntEnergy of ", false);
  const double M = GetMolarMass(p);
  if (ErrorState > 0) return kPropertyFailed;
  // The molar terms divided by M give kJ/kg, and the integral in J/kg is divided by 1000 to match.
  // At T_refC the two integrals cancel and only the first part remains.
  double u = (HeatOfMixing(x, M) + hwref) / M + (CpIntegral(t, x) - CpIntegral(T_refC, x)) / 1000;
  ConvertFromSI(Qty::Enthalpy, u);
  if (Molar()) u *= M;
  return u;
}

double BrineObject::Enthalpy(const PropInfoItems& p) {
  // The inputs are taken by their codes wherever they stand, so that the
  // order T, C, P of a call does not matter.
  int pos[3] = {-1, -1, -1};  // positions of T, C, P
  for (int i = 0; i < NIndVar && i < 3; ++i) {
    const int c = VarType[static_cast<size_t>(i)];
    const int k = c == kT ? 0 : c == kC ? 1 : c == kP ? 2 : -1;
    if (k >= 0 && pos[k] < 0) pos[k] = i;
  }
  if (pos[2] < 0) {
    Fail(kMsgNeedsPressure);
    return kPropertyFailed;
  }
  if (pos[0] < 0 || pos[1] < 0) {
    Fail(kMsgBadBrineIndicator);
    return kPropertyFailed;
  }
  // T and C come first because Volume searches only the first two inputs; the codes set below must
  // follow the same order.
  PropInfoItems q{p[static_cast<size_t>(pos[0])], p[static_cast<size_t>(pos[1])],
                  p[static_cast<size_t>(pos[2])]};
  CodesGuard g(*this);
  NIndVar = 3;
  VarType = {kT, kC, kP};
  const double u = IntEnergy(q);
  if (ErrorState > 0 || Checking) return kPropertyFailed;
  double v = Volume(q);  // user's units, per kmol on a molar basis
  if (ErrorState > 0) return kPropertyFailed;
  const double M = Molar() ? GetMolarMass(q) : 1.0;
  // Volume answered in the user's units and basis, so both are undone before the product is
  // formed.
  v = ToSI(Qty::SpecificVolume, v / M);
  // At 200 kPa and 1038.046 kg/m^3 this adds about 0.193 kJ/kg to the internal energy.
  double Pv = ToSI(kP, q[2]) * v;  // kPa m^3/kg = kJ/kg
  ConvertFromSI(Qty::Enthalpy, Pv);
  if (Molar()) Pv *= M;
  return u + Pv;
}

double BrineObject::Prandtl(const PropInfoItems& p) {
  // While checking, FindTC is called only for the error it raises on missing inputs.
  if (Checking) {
    double T = 0, x = 0;
    FindTC(p, NIndVar < 2 ? NIndVar : 2, T, x);
    return kPropertyFailed;
  }
  const double mu = Viscosity(p);
  if (ErrorState > 0) return kPropertyFailed;
  double k = Conductivity(p);
  if (ErrorState > 0) return kPropertyFailed;
  double cp = SpecHeat(p);
  if (ErrorState > 0) return kPropertyFailed;
  // cp is in kJ here, so k goes from W to kW to make the ratio dimensionless: 3.71825 * 0.00216645
  // / 0.000464897 is about 17.33.
  if (!English() && UnitInfo().EUnits == EnergyType::kJoule) k /= 1000;
  if (Molar()) {
    AddPropertyWarning(std::string(MessageText(kMsgMassBasisOnly)));
    // Viscosity and conductivity have no molar form, so cp must return to the mass basis.
    cp /= GetMolarMass(p);
  }
  return cp * mu / k;
}

// The looked-up data are dereferenced at once, so every number listed must be one that
// FindBrineData knows.
#define ZOR_BRINE_CTOR(cls, no) \
  cls::cls() : BrineObject(*FindBrineData(no)) {}
ZOR_BRINE_CTOR(EG, 112)
ZOR_BRINE_CTOR(PG, 113)
ZOR_BRINE_CTOR(EA, 114)
ZOR_BRINE_CTOR(MA, 115)
ZOR_BRINE_CTOR(GLYC, 116)
ZOR_BRINE_CTOR(NH3W, 117)
ZOR_BRINE_CTOR(K2CO3, 118)
ZOR_BRINE_CTOR(CACL2, 119)
ZOR_BRINE_CTOR(MGCL2, 120)
ZOR_BRINE_CTOR(NACL, 121)
ZOR_BRINE_CTOR(KAC, 122)
ZOR_BRINE_CTOR(KFO, 123)
ZOR_BRINE_CTOR(LICL, 124)
#undef ZOR_BRINE_CTOR

std::unique_ptr<PropertyObject> MakeBrineObject(int n) {
  // The numbers repeat those of the constructors above; a new brine needs a matching entry in both
  // lists.
  switch (n) {
    case 112: return std::make_unique<EG>();
    case 113: return std::make_unique<PG>();
    case 114: return std::make_unique<EA>();
    case 115: return std::make_unique<MA>();
    case 116: return std::make_unique<GLYC>();
    case 117: return std::make_unique<NH3W>();
    case 118: return std::make_unique<K2CO3>();
    case 119: return std::make_unique<CACL2>();
    case 120: return std::make_unique<MGCL2>();
    case 121: return std::make_unique<NACL>();
    case 122: return std::make_unique<KAC>();
    case 123: return std::make_unique<KFO>();
    case 124: return std::make_unique<LICL>();
    default: return nullptr;
  }
}

}  // namespace zor
