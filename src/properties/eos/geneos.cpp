// GenEOS: fields, Helmholtz defaults, doCalc with its state cache, range
// checks, reference states and the property operations.
#include "properties/eos/geneos.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/arith.h"
#include "core/errors.h"
#include "core/handles.h"
#include "core/host.h"
#include "core/model.h"
#include "core/numformat.h"
#include "core/options.h"
#include "core/substances.h"
#include "core/unitconv.h"
#include "equations/compile_state.h"
#include "properties/eos/geneos_internal.h"
#include "properties/framework/unit_basis.h"
#include "solver/solver_state.h"

namespace zor {

// Turns two given properties of a fluid into its full state and derives further properties from
// it. Most operations pass inputs and codes to doCalc, which converts them to SI on a mass basis,
// lets a GenEOSSolver fill a GenEOSState and writes the converted state into this shared array,
// where they read their answer. The derived ones turn temperature and density back to SI and take
// Helmholtz derivatives there. One cache key, gCache, describes what the array holds, so code that
// overwrites the array must also drop the key. Slots 1 to 7 are T, P, h, u, s, v and x; GenSlot
// names the special ones.
std::array<double, 13> GenEOSResult{};

namespace {

// Key of the cached state: the inputs exactly as given, the fluid, its
// reference selector and offsets, and the unit system they were read in.
struct CacheKey {
  bool valid = false;
  bool quiet = false;  // made while a Jacobian was filled: its range was not checked
  // The codes are stored after doCalc has sorted them, so in1 < in2 and a pair given in either
  // order matches the same key.
  int id = 0, in1 = 0, in2 = 0;
  // Compared exactly, without tolerance: even a tiny step in an input is solved anew.
  double v1 = 0, v2 = 0;
  uint8_t ref = 0;
  // Part of the key because the stored h, u and s already have these offsets taken off.
  double hoff = 0, soff = 0;
  UnitInfoRec units;
};
// There is one key for all GenEOS objects, so solving one fluid displaces the stored state of
// another.
CacheKey gCache;

// Index of a phase word in the string table, interned once (and again after
// the table was reset).
int PhaseIndex(const char* word) {
  struct Slot { const char* w; int idx; };
  // An index of 0 means not interned yet. The two spellings of undefined are separate entries:
  // FillFailed stores the lower-case word, Phase returns the capitalised one on failure.
  static Slot slots[] = {{"superheated", 0}, {"supercritical", 0}, {"saturated", 0},
                         {"liquid", 0},      {"undefined", 0},     {"Undefined", 0}};
  for (Slot& s : slots) {
    if (std::strcmp(s.w, word) != 0) continue;
    // A remembered index is reused only if the table still gives this word there; after a reset
    // the index may be empty or belong to another string.
    if (s.idx <= 0 || StringByIndex(s.idx) != word) {
      // Interning may change ErrorState. A pending positive error is put back, while with none
      // pending the new error stands.
      const int keep = ErrorState;
      s.idx = InternString(word);
      if (ErrorState != keep && keep > 0) ErrorState = keep;
    }
    return s.idx;
  }
  return InternString(word);
}

// Gives null for an id outside the table, so callers must test it. The pointer refers to the
// table's own element and must not be kept across a rebuild.
SubstanceRec* EntryOf(int id) {
  auto& t = SubstanceTable();
  return id >= 0 && id < static_cast<int>(t.size()) ? &t[static_cast<size_t>(id)] : nullptr;
}

std::string FluidName(int id) {
  const SubstanceRec* e = EntryOf(id);
  return e ? e->Name : std::string();
}

// Replaces the whole state after a failed solve, so no operation can return numbers of an earlier
// one. StateOp does not test for errors, so its callers then get 999.
void FillFailed() {
  for (int k = 1; k <= 11; ++k) GenEOSResult[static_cast<size_t>(k)] = 999;
  GenEOSResult[GenSlot::PhaseWord] = PhaseIndex("undefined");
  gCache.valid = false;
}

// The margin of 0.001 lets the saturation lines count as single phase: x = 0, x = 1 or 0.0005 give
// false, 0.5 gives true. The markers outside 0 to 1, negative for liquid and 100 or more for
// superheated, give false too.
bool TwoPhase(double x) { return x > 0.001 && x < 0.999; }

void Set214(const char* name, double x, int help) {
  SetPlaceholder(1, name);
  SetPlaceholder(2, FormatNumber(x, DecForm{DecStyle::Auto, 4}));
  // Changed only while no error is pending, so an earlier error keeps its own help page.
  if (ErrorState == 0) MessageHelpContext = help;
  SetError(kMsgTwoPhaseUndetermined);
}

// Saves and restores the call codes and Checking of an object.
struct CallCodes {
  PropertyObject& o;
  int n;
  std::array<int, 3> types;
  bool checking;
  explicit CallCodes(PropertyObject& obj)
      : o(obj), n(obj.NIndVar), types(obj.VarType), checking(obj.Checking) {}
  // Runs on every return path, so an operation may change the codes and leave early. The object
  // must outlive this guard. The saved types can be edited, which Enthalpy_vaporization uses to
  // choose what is put back.
  ~CallCodes() {
    o.NIndVar = n;
    o.VarType = types;
    o.Checking = checking;
  }
};

}  // namespace

// Needed after a change the key does not record, such as new constants or another equation for the
// same fluid id; otherwise doCalc could return the old state for equal inputs.
void InvalidateGenEOSCache() {
  gCache.valid = false;
  GenEOSResult[GenSlot::Key] = 0;
}

GenEOS::GenEOS() {
  // A value that is not positive marks the heat of fusion as not given; see enthalpyoffusion.
  DELTAH_Fusion = -999;
}

// ---------------------------------------------------------------------------
// Helmholtz operations

void GenEOS::Helmholtz(double tau, double delta, HelmholtzDerivs& d) {
  if (Equation) {
    Equation->Evaluate(tau, delta, d);
    return;
  }
  // Without an Equation each term comes from its own operation, and the derivative defaults fall
  // back on differences of Phi_id and phi_res.
  d.a0 = Phi_id(tau, delta);
  d.a0_t = dPhi_id_tau(tau, delta);
  d.a0_tt = dPhi_id_tau_tau(tau, delta);
  d.ar = phi_res(tau, delta);
  d.ar_d = dPhi_res_delta(tau, delta);
  d.ar_dd = dPhi_res_delta_delta(tau, delta);
  d.ar_t = dPhi_res_tau(tau, delta);
  d.ar_tt = dPhi_res_tau_tau(tau, delta);
  d.ar_dt = dPhi_res_delta_tau(tau, delta);
}

// For callers that need only the residual terms. They must not rely on the ideal-gas fields: with
// an Equation these keep their initial values, without one they are computed as well.
void GenEOS::HelmholtzResidual(double tau, double delta, HelmholtzDerivs& d) {
  if (!Equation) {
    Helmholtz(tau, delta, d);
    return;
  }
  // Resetting first keeps ideal-gas values from an earlier use of d from surviving.
  d = HelmholtzDerivs{};
  Equation->residual.Evaluate(tau, delta, d);
}

// Symmetric difference quotient with a step relative to the variable: tau = 1.5 and factor 1e-4
// evaluate f at 1.50015 and 1.49985 and divide by 0.0003. The variable must not be zero, as both
// points would then coincide and give 0/0.
double GenEOS::CentralDiff(double (GenEOS::*f)(double, double), double tau, double delta,
                           bool inTau, double factor) {
  const double x = inTau ? tau : delta;
  const double xp = x * (1 + factor), xm = x * (1 - factor);
  const double fp = inTau ? (this->*f)(xp, delta) : (this->*f)(tau, xp);
  const double fm = inTau ? (this->*f)(xm, delta) : (this->*f)(tau, xm);
  // Dividing by the distance of the points really used, not by 2 * x * factor, takes the rounding
  // of xp and xm into account.
  return (fp - fm) / (xp - xm);
}

// Returns from the enclosing function when an Equation exists and falls through otherwise. Each
// use evaluates the whole table for one field, so code that needs several derivatives should call
// Helmholtz once.
#define ZOR_FROM_TABLE(field)             \
  if (Equation) {                         \
    HelmholtzDerivs d;                    \
    Equation->Evaluate(tau, delta, d);    \
    return d.field;                       \
  }

// A base function has nothing to be differenced from, so without an Equation it is the constant
// 999, and a difference taken of that constant is 0.
double GenEOS::Phi_id(double tau, double delta) { ZOR_FROM_TABLE(a0) return 999; }
double GenEOS::phi_res(double tau, double delta) { ZOR_FROM_TABLE(ar) return 999; }
double GenEOS::dPhi_res_delta(double tau, double delta) {
  ZOR_FROM_TABLE(ar_d)
  return CentralDiff(&GenEOS::phi_res, tau, delta, false, 1e-4);
}
// A difference of a difference: when dPhi_res_delta is itself numerical, one call costs four
// evaluations of phi_res.
double GenEOS::dPhi_res_delta_delta(double tau, double delta) {
  ZOR_FROM_TABLE(ar_dd)
  return CentralDiff(&GenEOS::dPhi_res_delta, tau, delta, false, 1e-4);
}
double GenEOS::dPhi_res_delta_tau(double tau, double delta) {
  ZOR_FROM_TABLE(ar_dt)
  return CentralDiff(&GenEOS::dPhi_res_delta, tau, delta, true, 1e-4);
}
double GenEOS::dPhi_id_tau(double tau, double delta) {
  ZOR_FROM_TABLE(a0_t)
  return CentralDiff(&GenEOS::Phi_id, tau, delta, true, 1e-4);
}
double GenEOS::dPhi_id_tau_tau(double tau, double delta) {
  ZOR_FROM_TABLE(a0_tt)
  return CentralDiff(&GenEOS::dPhi_id_tau, tau, delta, true, 1e-4);
}
// The step is ten times that of the other derivatives. A wider step has more truncation error but
// less rounding noise, which dPhi_res_tau_tau would amplify when it differences this result.
double GenEOS::dPhi_res_tau(double tau, double delta) {
  ZOR_FROM_TABLE(ar_t)
  return CentralDiff(&GenEOS::phi_res, tau, delta, true, 1e-3);
}
double GenEOS::dPhi_res_tau_tau(double tau, double delta) {
  ZOR_FROM_TABLE(ar_tt)
  return CentralDiff(&GenEOS::dPhi_res_tau, tau, delta, true, 1e-4);
}
#undef ZOR_FROM_TABLE

// The second argument has no effect. Without ancillary equations the result is 999 and no error is
// raised; the same holds for rho_f and rho_g.
double GenEOS::PSat(double T, double /*Q*/) {
  return Ancillaries ? Ancillaries->pSat.Evaluate(T) : 999;
}
// The ancillary curve gives an estimate, which Improve_rho refines if the fluid asks for it; its
// last argument is 0 here for liquid and 1 in rho_g for vapour.
double GenEOS::rho_f(double T) {
  if (!Ancillaries) return 999;
  const double r = Ancillaries->rhoL.Evaluate(T);
  return Ancillaries->improveDensities ? Improve_rho(T, r, 0) : r;
}
double GenEOS::rho_g(double T) {
  if (!Ancillaries) return 999;
  const double r = Ancillaries->rhoV.Evaluate(T);
  return Ancillaries->improveDensities ? Improve_rho(T, r, 1) : r;
}

// ---------------------------------------------------------------------------
// Range checks and warnings

namespace {
}  // namespace

// Value is in SI units. A temperature outside the correlation or a pressure above its limit only
// warns and the result stands, while a pressure of zero or less is an error.
void GenEOS::CheckRange(int IType, double Value) {
  // States made while a Jacobian is filled go unchecked; doCalc marks them quiet, so a later
  // ordinary call solves and checks them again.
  if (JacobianDepth > 0) return;
  auto forName = [&] { return (" for " + FluidName(ID)).substr(0, 35); };
  switch (IType) {
    case 1:
      if (Value < TCorrMin || Value > TCorrMax) {
        AddMessageWarning(kMsgTemperatureRange, {FormatAuto(TCorrMin) + " < T [K] < " + FormatAuto(TCorrMax), FormatAuto(Value) + " K",
                                forName()});
      }
      break;
    case 2:
      if (Value <= 0) {
        // Placeholders are filled only when no error is pending, since an earlier message may
        // still need its own texts.
        if (ErrorState == 0) {
          SetPlaceholder(1, "0 < P [kPa] < " + FormatAuto(PCorrMax));
          SetPlaceholder(3, forName());
          if (HelpContext > 0) MessageHelpContext = HelpContext;
        }
        SetError(kMsgPressureRange);
      } else if (Value > PCorrMax) {
        AddMessageWarning(kMsgPressureRange, {"0 < P [kPa] < " + FormatAuto(PCorrMax), "", forName()});
      }
      break;
    case 7:
      // Rounding noise just below zero passes: -5e-7 counts as 0, while -1e-5 raises the quality
      // error.
      if (Value > -1e-6 && Value < 0) Value = 0;
      if (Value < 0 || Value > 1) SetError(kMsgQualityRange);
      break;
    default: break;
  }
}

// ---------------------------------------------------------------------------
// doCalc

void GenEOS::doCalc(int NIndVars, int DepVar, int In1, int In2, double Value1, double Value2) {
  // Keeps an error pending at entry as the one reported. Each return below calls Restore first,
  // and an added one should do the same.
  PriorError prior;
  if (NIndVars != 2) {
    SetError(In1 == 0 ? kMsgPropIndicator : kMsgNeedsTwoInputs);
    MessageHelpContext = 129;
    prior.Restore();
    return;
  }
  if (In1 == In2) { SetError(kMsgIdenticalInputs); prior.Restore(); return; }
  if (DepVar == In1 || DepVar == In2) {
    SetError(kMsgSameAsDependent);
    MessageHelpContext = 129;
    prior.Restore();
    return;
  }
  // While checking, wrong counts and clashing codes are still reported above, but nothing is
  // solved and GenEOSResult keeps its former content.
  if (Checking) { prior.Restore(); return; }
  // Gives the solver and the cache one order per pair: codes (6, 2) become (2, 6) with their
  // values. The limit test that follows relies on it, looking at In1 only for the low end and In2
  // only for the high end.
  if (In2 < In1) { std::swap(In1, In2); std::swap(Value1, Value2); }
  if (In1 < 1 || In2 > 7) {
    SetError(kMsgPropIndicator);
    MessageHelpContext = 129;
    prior.Restore();
    return;
  }
  SubstanceRec* entry = EntryOf(ID);
  const uint8_t ref = entry ? entry->ReferenceState : 0;
  const double hoff = entry ? entry->HReferenceOffset : 0.0;
  const double soff = entry ? entry->SReferenceOffset : 0.0;

  // Last-state cache: the same fluid, reference, units and inputs again.
  const EquationRec* eq = CurrentEquation;
  // A cache hit returns before CheckRange and so raises no warning. An equation that still has
  // warnings to give must therefore solve again.
  const bool warningPass = eq && eq->DoWarning && eq->CountUseWarning > 0 &&
                           eq->CountUseWarning != eq->CountUse;
  // The pair (T, P) is solved anew each time, and a quiet state serves only calls made while a
  // Jacobian is filled. The Key and Ref slots are compared besides the key, so overwriting them,
  // as ShiftReference does with Ref, also prevents a hit.
  if (gCache.valid && !warningPass && (!gCache.quiet || JacobianDepth > 0) && !(In1 == 1 && In2 == 2) &&
      GenEOSResult[GenSlot::Key] == ID && GenEOSResult[GenSlot::Ref] == ref &&
      gCache.id == ID && gCache.in1 == In1 && gCache.in2 == In2 && gCache.v1 == Value1 &&
      gCache.v2 == Value2 && gCache.ref == ref && gCache.hoff == hoff && gCache.soff == soff &&
      gCache.units == UnitInfo()) {
    prior.Restore();
    return;
  }

  const bool molar = Molar();
  // The order matters, because the offsets are SI values per unit mass: convert units, go from
  // molar to mass, then add the offset. A given h of 200 with hoff 50 is solved as 250 on the
  // formulation's own scale. u takes the same offset as h, which keeps h - u equal to P * v.
  auto toSI = [&](int code, double v) {
    ConvertToSI(code, v);
    if (molar && code >= 3 && code <= 6) v /= MW;
    if (code == 3 || code == 4) v += hoff;
    if (code == 5) v += soff;
    return v;
  };
  GenEOSState st;
  const SatPressureMemoScope memo(*this);
  GenEOSSolver solver(*this, st);
  solver.code1 = In1; solver.code2 = In2;
  solver.user1 = Value1; solver.user2 = Value2;
  solver.hoff = hoff; solver.soff = soff;
  solver.Solve(In1, In2, toSI(In1, Value1), toSI(In2, Value2));

  // Tested before Restore, which may put an earlier error back and make a good solve look failed.
  if (ErrorState > 0) {
    FillFailed();
    prior.Restore();
    return;
  }
  // During a property plot the ranges are not checked and the PhaseWord slot keeps its former
  // word.
  if (!doingPropertyPlot) {
    CheckRange(1, st.T);
    CheckRange(2, st.P);
    // Later tests override earlier ones, so their order counts: x = 0.4 ends as saturated, x =
    // -100 passes both quality tests and ends as liquid, and x = 100 above both critical values
    // stays supercritical.
    const char* word = "superheated";
    if (st.P > PCC && st.T > TCC) word = "supercritical";
    if (st.x < 100) word = "saturated";
    if (st.x < 0) word = "liquid";
    GenEOSResult[GenSlot::PhaseWord] = PhaseIndex(word);
  }
  // Undoes toSI step by step in reverse order; a change to one must be mirrored in the other, or
  // inputs will not come back as given.
  auto fromSI = [&](int code, double v) {
    if (code == 3 || code == 4) v -= hoff;
    if (code == 5) v -= soff;
    if (molar && code >= 3 && code <= 6) v *= MW;
    ConvertFromSI(code, v);
    return v;
  };
  // Reached even if CheckRange has just raised the pressure error; the state is then stored, but
  // not marked valid for reuse.
  GenEOSResult[1] = fromSI(1, st.T);
  GenEOSResult[2] = fromSI(2, st.P);
  GenEOSResult[3] = fromSI(3, st.h);
  GenEOSResult[4] = fromSI(4, st.u);
  GenEOSResult[5] = fromSI(5, st.s);
  GenEOSResult[6] = fromSI(6, st.v);
  GenEOSResult[7] = st.x;
  // Marks the array as belonging to this fluid; StateForDerived, Phase and GetTrhoP compare it
  // before they use the state.
  GenEOSResult[GenSlot::Key] = ID;
  GenEOSResult[GenSlot::Ref] = ref;
  // Only a state without error is reused; one made while a Jacobian was
  // filled (range not checked) only by Jacobians.
  gCache.valid = ErrorState == 0;
  gCache.quiet = JacobianDepth > 0;
  gCache.id = ID; gCache.in1 = In1; gCache.in2 = In2;
  gCache.v1 = Value1; gCache.v2 = Value2;
  gCache.ref = ref; gCache.hoff = hoff; gCache.soff = soff;
  gCache.units = UnitInfo();
  prior.Restore();
}

// ---------------------------------------------------------------------------
// Reference states

void GenEOS::ShiftReference() {
  // Solves the saturated liquid at the chosen reference point and stores the h and s offsets in
  // the substance table, where doCalc reads them. Since they live in the table, they apply to
  // every object of this substance.
  PropertyConversionOn = true;
  SubstanceRec* entry = EntryOf(ID);
  GenEOSResult[GenSlot::Ref] = 999;
  gCache.valid = false;
  if (!entry) return;
  // Cleared before any exit below, so a refused option, a failed solve or a selector without a
  // shift leaves the formulation's own zero points.
  entry->HReferenceOffset = 0;
  entry->SReferenceOffset = 0;
  const int sel = entry->ReferenceState;
  auto refuse = [&](const char* opt) {
    SetPlaceholder(1, entry->Name);
    SetPlaceholder(2, opt);
    SetError(kMsgReferenceOptionInvalid);
  };
  // Offsets are found in SI on a mass basis: offset = formulation value at
  // the reference point - value wanted there; doCalc converts afterwards.
  double T = 0, P = 0, hWant = 0, sWant = 0;
  bool byP = false;
  switch (sel) {
    case 0:
      // With selector 0 only R134a is shifted, to h = 0 and s = 0 for saturated liquid at 233.15
      // K.
      if (entry->Name != "R134a") return;
      T = 233.15;
      break;
    case 1:
      // Saturated liquid exists only below the critical point. Written as a negated comparison,
      // the test also refuses a NaN constant.
      if (!(PCC > 101.3)) { refuse("NBP"); return; }
      P = 101.325; byP = true;
      break;
    case 2:
      if (!(TCC > 233.15)) { refuse("ASH"); return; }
      T = 233.15;
      break;
    case 3:
      if (!(TCC > 273.15)) { refuse("IIR"); return; }
      // If the formulation gives h = 250 at 273.15 K, the offset becomes 50, and doCalc then
      // reports 250 - 50 = 200 there.
      T = 273.15; hWant = 200; sWant = 1;
      break;
    default: return;
  }
  PriorError prior;
  GenEOSState st;
  const SatPressureMemoScope memo(*this);
  GenEOSSolver solver(*this, st);
  solver.code1 = byP ? 2 : 1; solver.code2 = 7;
  // The solver gets the input in the user's units here, while SolvePX and SolveTX take it in SI.
  solver.user1 = FromSI(byP ? 2 : 1, byP ? P : T); solver.user2 = 0;
  if (byP) solver.SolvePX(P, 0); else solver.SolveTX(T, 0);
  if (ErrorState > 0) {
    // For this option the solver's error is cleared first, so that the refusal of the option is
    // reported in its place; the other options keep the solver's error.
    if (sel == 1) { ErrorState = 0; refuse("NBP"); }
  } else {
    entry->HReferenceOffset = st.h - hWant;
    entry->SReferenceOffset = st.s - sWant;
  }
  prior.Restore();
  GenEOSResult[GenSlot::Ref] = 999;
  gCache.valid = false;
}

// ---------------------------------------------------------------------------
// Constant operations

double GenEOS::isIdealGas(const PropInfoItems&) { return 0; }
double GenEOS::MolarMass(const PropInfoItems&) { return MW; }
double GenEOS::Tcrit(const PropInfoItems&) {
  PropertyConversionOn = true;
  return FromSI(Qty::Temperature, TCC);
}
double GenEOS::Pcrit(const PropInfoItems&) {
  PropertyConversionOn = true;
  return FromSI(Qty::Pressure, PCC);
}
double GenEOS::vcrit(const PropInfoItems&) {
  PropertyConversionOn = true;
  double v = FromSI(Qty::SpecificVolume, VCC);
  return Molar() ? v * MW : v;
}
double GenEOS::Ttriple(const PropInfoItems&) {
  PropertyConversionOn = true;
  return FromSI(Qty::Temperature, Tf);
}

double GenEOS::diPoleF(const PropInfoItems&) {
  // Zero is a valid dipole moment; only a negative value means not given.
  if (DipoleV >= 0) return DipoleV;
  // Reported even over a pending error or while checking.
  SetPlaceholder(1, "Dipole");
  ErrorState = kMsgPropertyNotAvailable;
  return -999;
}

double GenEOS::enthalpyoffusion(const PropInfoItems&) {
  if (DELTAH_Fusion > 0) {
    PropertyConversionOn = true;
    const double v = FromSI(Qty::Enthalpy, DELTAH_Fusion);
    // DELTAH_Fusion is held per mole, unlike the mass-based h of a solved state, so here it is the
    // mass basis that needs MW.
    return Molar() ? v : v / MW;
  }
  return FailC("Enthalpy_Fusion");
}

double GenEOS::LJ_ek(const PropInfoItems&) {
  // The factor 1.8 turns kelvin into degrees Rankine; a negative ek means not given.
  if (ek >= 0) return UnitInfo().Units == UnitType::Eng ? ek * 1.8 : ek;
  return FailC("Lennard Jones potentials");
}

double GenEOS::LJ_sigma(const PropInfoItems&) {
  if (sigmaLJ >= 0) {
    // sigmaLJ is held in ångström: 3.7 becomes 3.7e-10 m, then feet for English units.
    const double m = sigmaLJ * 1e-10;
    return UnitInfo().Units == UnitType::Eng ? m / 0.3048 : m;
  }
  return FailC("Lennard Jones potentials");
}

// Follows the definition of the acentric factor from the vapour pressure at 0.7 of the critical
// temperature: a reduced pressure of 0.1 gives 0, one of 0.05 gives about 0.30.
double GenEOS::aCentricFactor(const PropInfoItems&) {
  return -1.0 - std::log10(PSat(0.7 * TCC, 0) / PCC);
}

double GenEOS::NormalBoilingPt(const PropInfoItems&) {
  PriorError prior;
  const double T = TSat(101.3, 0);
  const bool failed = ErrorState > 0;
  prior.Restore();  // an earlier error stays the one reported
  if (failed) return -999;
  PropertyConversionOn = true;
  return FromSI(Qty::Temperature, T);
}

double GenEOS::T_sat(const PropInfoItems& p) {
  doingPropertyPlot = false;
  if (NIndVar != 1 || VarType[0] != 2) {
    SetPlaceholder(1, "T_sat");
    SetPlaceholder(2, "pressure");
    SetError(kMsgOnlyOneParameter);
    return -999;
  }
  // doCalc needs two inputs, so quality is lent as the second. At a given pressure the temperature
  // is the same across the dome, so 0.5 serves as well as any other quality. NIndVar must go back
  // to 1, or the next call would fail the test above.
  NIndVar = 2;
  VarType[1] = 7;
  doCalc(2, 1, VarType[0], 7, p[0], 0.5);
  NIndVar = 1;
  return GenEOSResult[1];
}

double GenEOS::P_sat(const PropInfoItems& p) {
  doingPropertyPlot = false;
  if (NIndVar != 1 || VarType[0] != 1) {
    SetPlaceholder(1, "P_sat");
    SetPlaceholder(2, "temperature");
    SetError(kMsgOnlyOneParameter);
    return -999;
  }
  NIndVar = 2;
  VarType[1] = 7;
  // The mirror of T_sat; the dependent code is 2 because doCalc rejects one equal to an input.
  doCalc(2, 2, VarType[0], 7, p[0], 0.5);
  NIndVar = 1;
  return GenEOSResult[2];
}

// ---------------------------------------------------------------------------
// State operations

double GenEOS::StateOp(const PropInfoItems& p, int dep, int slot) {
  // Clears the plot flag so that the range checks and the phase word are active for this call.
  doingPropertyPlot = false;
  doCalc(NIndVar, dep, VarType[0], VarType[1], p[0], p[1]);
  return GenEOSResult[static_cast<size_t>(slot)];
}

double GenEOS::Temperature(const PropInfoItems& p) {
  // Only an error raised by this call is reworded; one already pending keeps its number.
  const int before = ErrorState;
  const double r = StateOp(p, 1, 1);
  if (before == 0 && (ErrorState == kMsgNegativeTemperature || ErrorState == kMsgNegativePressure))
    ErrorState = kMsgPressureMustBePositive;
  return r;
}
double GenEOS::Pressure(const PropInfoItems& p) { return StateOp(p, 2, 2); }
double GenEOS::Enthalpy(const PropInfoItems& p) { return StateOp(p, 3, 3); }
double GenEOS::IntEnergy(const PropInfoItems& p) { return StateOp(p, 4, 4); }
double GenEOS::Entropy(const PropInfoItems& p) { return StateOp(p, 5, 5); }
double GenEOS::Volume(const PropInfoItems& p) {
  const double v = StateOp(p, 6, 6);
  // A zero can be the array's initial content, for example when Checking kept doCalc from solving;
  // it is returned as -999.
  return v == 0 ? -999 : v;
}
double GenEOS::Quality(const PropInfoItems& p) {
  // Dropping the stored state makes each quality call solve again.
  GenEOSResult[GenSlot::Key] = 0;
  gCache.valid = false;
  return StateOp(p, 7, 7);
}

// Common first step of the derived properties: solves the state and hands back T and mass density
// in SI, with x as stored. The outputs are set only when it returns true.
bool GenEOS::StateForDerived(const PropInfoItems& p, double& T, double& rho, double& x) {
  {
    const bool keep = Checking;
    // The solve must run even in a checking pass, so the flag is lifted around doCalc and put back
    // before any return.
    Checking = false;
    const int before = ErrorState;
    doCalc(NIndVar, DependentCode(), VarType[0], VarType[1], p[0], p[1]);
    Checking = keep;
    if (ErrorState > 0 && before == 0) return false;
    // With an error already pending, ErrorState cannot tell whether this solve worked, so the
    // fluid's mark in the array is tested as well.
    if (GenEOSResult[GenSlot::Key] != ID) return false;
  }
  T = ToSI(Qty::Temperature, GenEOSResult[1]);
  rho = ToSI(Qty::Density, 1.0 / GenEOSResult[6]);
  // On a molar basis 1 / v counts moles: with MW = 18, 0.05 kmol/m3 becomes 0.9 kg/m3.
  if (Molar()) rho *= MW;
  x = GenEOSResult[7];
  return true;
}

namespace {
// A is the slope of P with T at constant density divided by Rs * rho, and B the slope of P with
// density at constant T divided by Rs * T. Both tend to 1 for a thin gas.
struct Derived {
  double tau, delta, cv, A, B, Rs;
  HelmholtzDerivs d;
};
Derived DerivedAt(GenEOS& f, double T, double rho) {
  Derived r{};
  r.tau = f.TCC / T;
  // VCC is the critical volume, so the product is density over critical density.
  r.delta = rho * f.VCC;
  f.Helmholtz(r.tau, r.delta, r.d);
  r.Rs = f.Rs();
  r.cv = -r.Rs * r.tau * r.tau * (r.d.a0_tt + r.d.ar_tt);
  r.A = 1.0 + r.delta * r.d.ar_d - r.delta * r.tau * r.d.ar_dt;
  r.B = 1.0 + 2.0 * r.delta * r.d.ar_d + r.delta * r.delta * r.d.ar_dd;
  return r;
}
// Takes a value in SI per unit mass; the molar step comes before the unit conversion.
double HeatCapacityOut(double c, double MW) {
  if (UnitInfo().Specific == SpecificType::Molar) c *= MW;
  ConvertFromSI(Qty::HeatCapacity, c);
  return c;
}
}  // namespace

double GenEOS::SpecHeat(const PropInfoItems& p) {
  if (Checking) return 1;
  double T, rho, x;
  if (!StateForDerived(p, T, rho, x)) return -1;
  if (TwoPhase(x)) { Set214("SpecHeat", x, 139); return -1; }
  const Derived d = DerivedAt(*this, T, rho);
  // For a thin gas this is cv + Rs. Towards the critical point B goes to 0 and the result grows
  // without bound.
  return HeatCapacityOut(d.cv + d.Rs * d.A * d.A / d.B, MW);
}

double GenEOS::SpecHeat_v(const PropInfoItems& p) {
  if (Checking) return 1;
  double T, rho, x;
  if (!StateForDerived(p, T, rho, x)) return -1;
  if (TwoPhase(x)) { Set214("SpecHeat", x, 139); return -1; }
  return HeatCapacityOut(DerivedAt(*this, T, rho).cv, MW);
}

double GenEOS::CVF(const PropInfoItems& p) {
  const int before = ErrorState;
  // The value is discarded: the call serves for its errors, whose first placeholder is then
  // changed to Cv.
  SpecHeat(p);
  if (before == 0) SetPlaceholder(1, "Cv");
  if (ErrorState > 0 && before == 0) return -1;
  CallCodes keep(*this);
  return SpecHeat_v(p);
}

double GenEOS::VolExpCoef(const PropInfoItems& p) {
  double T, rho, x;
  if (Checking) {
    // Evaluated as usual, with doCalc computing nothing while checking.
  }
  if (!StateForDerived(p, T, rho, x)) return -1;
  if (TwoPhase(x)) { Set214("VolExpCoef", x, 347); return -1; }
  const Derived d = DerivedAt(*this, T, rho);
  // For a thin gas this tends to 1 / T, about 0.00333 per kelvin at 300 K.
  return FromSI(Qty::PerTemperature, d.A / (T * d.B));
}

double GenEOS::Compressibility(const PropInfoItems& p) {
  double T, rho, x;
  if (!StateForDerived(p, T, rho, x)) return -1;
  if (TwoPhase(x)) { Set214("CompressibilityFactor", x, 619); return -1; }
  // Still the pressure of the state StateForDerived has just solved; another doCalc in between
  // would replace it.
  const double P = ToSI(Qty::Pressure, GenEOSResult[2]);
  return P * MW / (R * rho * T);
}

double GenEOS::SoundSpeed(const PropInfoItems& p) {
  const int before = ErrorState;
  // Run first for its errors only, so the two-phase case is refused here and needs no test of its
  // own below.
  SpecHeat(p);
  if (before == 0 && ErrorState == kMsgTwoPhaseUndetermined) SetPlaceholder(1, "SoundSpeed");
  if (ErrorState > 0 && before == 0) return -99;
  if (Checking) return -99;
  double T, rho, x;
  if (!StateForDerived(p, T, rho, x)) return -99;
  const Derived d = DerivedAt(*this, T, rho);
  // The factor 1000 turns kJ/kg into m2/s2. For a thin gas the bracket becomes 1 + Rs / cv, the
  // ratio of the heat capacities.
  const double w2 = d.Rs * T * 1000.0 * (d.B - d.A * d.A / (d.tau * d.tau * (d.d.a0_tt + d.d.ar_tt)));
  // The negated comparison catches NaN as well as negative values.
  if (!(w2 >= 0)) {
    SetError(kMsgSqrtOfNegative);
    return -99;
  }
  return FromSI(Qty::Velocity, std::sqrt(w2));
}

double GenEOS::IsentropicExponent(const PropInfoItems& p) {
  CallCodes keep(*this);
  Checking = false;
  const int before = ErrorState;
  doCalc(NIndVar, DependentCode(), VarType[0], VarType[1], p[0], p[1]);
  if (ErrorState > 0 && before == 0) return -999;
  // Copied now, because each doCalc below overwrites the array, which ends up holding the last
  // shifted state.
  const double v0 = GenEOSResult[6], P0 = GenEOSResult[2], s0 = GenEOSResult[5];
  // Moves the volume by 0.1 percent each way at constant entropy; doCalc sorts the codes 6 and 5
  // itself.
  doCalc(2, 1, 6, 5, 1.001 * v0, s0);
  if (ErrorState > 0 && before == 0) return -999;
  const double P1 = GenEOSResult[2];
  doCalc(2, 1, 6, 5, 0.999 * v0, s0);
  if (ErrorState > 0 && before == 0) return -999;
  const double P2 = GenEOSResult[2];
  // Central difference of -(v / P) * dP/dv: a gas with P proportional to v^-1.4 gives about 1.4.
  return -(v0 / P0) * (P1 - P2) / (1.001 * v0 - 0.999 * v0);
}

double GenEOS::Enthalpy_vaporization(const PropInfoItems& p) {
  if (NIndVar != 1 || (VarType[0] != 1 && VarType[0] != 2)) {
    SetPlaceholder(1, "Enthalpy_vaporization");
    SetPlaceholder(2, FluidName(SubstanceNo ? SubstanceNo : ID));
    SetError(kMsgInputTOrP);
    return -999;
  }
  CallCodes keep(*this);
  Checking = false;
  NIndVar = 2;
  VarType[1] = 7;
  const int before = ErrorState;
  // The dependent code must differ from the given one, or doCalc refuses the call.
  const int dep = VarType[0] == 1 ? 2 : 1;
  doCalc(2, dep, VarType[0], 7, p[0], 0);
  // Must be read before the second solve replaces the liquid state by the vapour one.
  const double hf = GenEOSResult[3];
  if (ErrorState > 0 && before == 0) return -999;
  doCalc(2, dep, VarType[0], 7, p[0], 1);
  const double hg = GenEOSResult[3];
  if (ErrorState > 0 && before == 0) return -999;
  // The second code stays quality, as the operation always left it.
  keep.types[1] = 7;
  return hg - hf;
}

double GenEOS::Prandtl(const PropInfoItems& p) {
  SetPlaceholder(1, "Prandtl number");
  if (Checking) return -999;
  if (NIndVar != 2) { SetError(kMsgNeedsTwoInputs); return -999; }
  const int before = ErrorState;
  const double mu = Viscosity(p);
  // The three properties are tested one by one, so the first new error ends the calculation and is
  // the one reported.
  if (ErrorState > 0 && before == 0) return -999;
  double cp = SpecHeat(p);
  if (ErrorState > 0 && before == 0) return -999;
  double k = Conductivity(p);
  if (ErrorState > 0 && before == 0) return -999;
  if (UnitInfo().Units == UnitType::SI && UnitInfo().EUnits == EnergyType::kJoule) k /= 1000;
  if (Molar()) cp /= MW;
  return mu * cp / k;
}

double GenEOS::SurfaceTension(const PropInfoItems& p) {
  // A negative lower limit marks a fluid without a surface tension correlation.
  if (TSurTenMin < 0) return FailB("Surface tension");
  if (NIndVar != 1 || VarType[0] != 1) {
    SetPlaceholder(1, "SurfaceTension");
    SetError(kMsgOnlyTemperatureArg);
    return -999;
  }
  const double T = ToSI(Qty::Temperature, p[0]);
  if (T < TSurTenMin || T > TSurTenMax) {
    // Outside the range there is only a warning, and the correlation is still evaluated.
    AddMessageWarning(kMsgTemperatureRange, {FormatAuto(TSurTenMin) + " K < T < " + FormatAuto(TSurTenMax) + " K", FormatAuto(T) + " K"});
  }
  double sigma = 0;
  // Each term is a power of the distance to the critical temperature, so with positive exponents
  // the sum falls to 0 at TCC.
  for (int i = 0; i < 3; ++i) sigma += SurTenC[static_cast<size_t>(i)] *
                                       Power(1.0 - T / TCC, SurTenX[static_cast<size_t>(i)]);
  return FromSI(Qty::SurfaceTension, sigma);
}

double GenEOS::Phase(const PropInfoItems& p) {
  if (Checking) return PhaseIndex("undefined");
  CallCodes keep(*this);
  Checking = false;
  const int before = ErrorState;
  doCalc(NIndVar, DependentCode(), VarType[0], VarType[1], p[0], p[1]);
  if ((ErrorState > 0 && before == 0) || GenEOSResult[GenSlot::Key] != ID)
    return PhaseIndex("Undefined");
  // The number returned is an index into the string table, not a quantity.
  return GenEOSResult[GenSlot::PhaseWord];
}

double GenEOS::Fugacity(const PropInfoItems& p) {
  const bool keep = Checking;
  Checking = false;
  const int before = ErrorState;
  doCalc(NIndVar, DependentCode(), VarType[0], VarType[1], p[0], p[1]);
  Checking = keep;
  if (ErrorState > 0 && before == 0) return -999;
  if (Checking) return 1;
  const double T = ToSI(Qty::Temperature, GenEOSResult[1]);
  double rho = ToSI(Qty::Density, 1.0 / GenEOSResult[6]);
  if (Molar()) rho *= MW;
  const double delta = rho * VCC, tau = TCC / T;
  HelmholtzDerivs d;
  Helmholtz(tau, delta, d);
  // Logarithm of the fugacity coefficient from the residual terms alone. In the thin gas limit
  // they vanish, the factor is 1 and the fugacity equals the pressure.
  const double lnfp = d.ar + delta * d.ar_d - std::log(1 + delta * d.ar_d);
  // The factor has no dimension, so the result is in the user's pressure unit without conversion.
  return GenEOSResult[2] * std::exp(lnfp);
}

// T, rho and P are written only when the result is true. While checking it returns false without
// raising an error, so callers must handle that case themselves.
bool GenEOS::GetTrhoP(const char* SF, const PropInfoItems& v, double& T, double& rho,
                      double& P) {
  if (Checking) return false;
  const int before = ErrorState;
  doCalc(NIndVar, DependentCode(), VarType[0], VarType[1], v[0], v[1]);
  if (ErrorState > 0 && before == 0) return false;
  if (GenEOSResult[GenSlot::Key] != ID) return false;
  const double x = GenEOSResult[7];
  if (TwoPhase(x)) {
    SetPlaceholder(1, SF);
    SetPlaceholder(2, FormatNumber(x, DecForm{DecStyle::Auto, 4}));
    SetError(kMsgTwoPhaseUndetermined);
    return false;
  }
  T = ToSI(Qty::Temperature, GenEOSResult[1]);
  rho = ToSI(Qty::Density, 1.0 / GenEOSResult[6]);
  P = ToSI(Qty::Pressure, GenEOSResult[2]);
  return true;
}

}  // namespace zor
