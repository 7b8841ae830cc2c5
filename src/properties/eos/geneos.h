// GenEOS: the general engine of every fluid whose equation of state is a
// reduced Helmholtz energy. A fluid class supplies its constants, its
// Helmholtz function (a coefficient table, HelmholtzEquation, or overrides of
// the Phi_* operations) and its saturation ancillaries (a table,
// SaturationAncillaries, or overrides of PSat/rho_f/rho_g); the engine finds
// the state from any two independent properties, checks ranges, applies the
// reference state, converts units and answers every property operation.
//
// Internal units: K, kPa, kJ/kg, kJ/(kg K), m^3/kg, kg/m^3.
//
// A library fluid is a class derived from one of the transport bases
// (transport.h) whose constructor sets ID, R, MW, TCC, PCC, VCC, TCorrMin,
// TCorrMax, PCorrMax, Tf, TPlotLow, TPLotHigh, points Equation and
// Ancillaries at its static tables, fills the transport coefficients and
// ends with ShiftReference(). Nothing else needs overriding.
#pragma once
#include <array>
#include <vector>

#include "core/property_object.h"
#include "properties/eos/helmholtz.h"

namespace zor {

// Slots of GenEOSResult (index 0 unused).
namespace GenSlot {
inline constexpr int T = 1, P = 2, h = 3, u = 4, s = 5, v = 6, x = 7;
inline constexpr int Key = 10, Ref = 11, PhaseWord = 12;
}  // namespace GenSlot

// The last state computed by doCalc, in the user's units (after reference
// offsets and molar scaling): slots 1..7 T, P, h, u, s, v, x; 10 the fluid's
// ID; 11 its reference selector; 12 the string index of the phase word.
// Shared by every GenEOS object; 999 everywhere after a failed state.
extern std::array<double, 13> GenEOSResult;

// Forgets the cached state (the compile step and the document reset call it).
void InvalidateGenEOSCache();

// Saturation ancillary equations, theta = 1 - T/Tr:
//   kind PressureExp:   P   = Pr exp((Tr/T if useTauR) * sum n theta^t)
//   kind DensityPoly:   rho = rhor (1 + sum n theta^t)
//   kind DensityExp:    rho = rhor exp((Tr/T if useTauR) * sum n theta^t)
struct Ancillary {
  enum Kind { None, PressureExp, DensityPoly, DensityExp };
  Kind kind = None;
  double Tr = 0, reducing = 0;  // K and kPa or kg/m^3
  bool useTauR = false;
  std::vector<double> n, t;
  double Evaluate(double T) const;
};
struct SaturationAncillaries {
  Ancillary pSat, rhoL, rhoV;
  bool improveDensities = false;  // refine rho_f, rho_g with Improve_rho
};

// The working state of one doCalc call, SI.
struct GenEOSState {
  double T = 0, P = 0, v = 0, u = 0, h = 0, s = 0, x = 0;
};

class GenEOS : public PropertyObject {
 public:
  GenEOS();  // the defaults of the base constructor
  ~GenEOS() override = default;

  // ---- fields ----
  int ID = 0;
  double TPlotLow = 0, TPLotHigh = 0;
  bool doingPropertyPlot = false;
  double TSurTenMin = -999, TSurTenMax = -999;
  std::array<double, 3> SurTenC{-999, 0, 0};
  std::array<double, 3> SurTenX{-999, 1, 1};
  bool isBlend = false;
  double R = 8.314472;    // kJ/(kmol K)
  double TCC = 999, PCC = 999, VCC = 999, MW = 999;
  double TCorrMin = 0, TCorrMax = 99999, PCorrMax = 1e308;
  double Tf = -999;
  double DipoleV = -99, sigmaLJ = -999, ek = -999;
  // Table-driven fluids point these at their constant tables.
  const HelmholtzEquation* Equation = nullptr;
  const SaturationAncillaries* Ancillaries = nullptr;

  // ---- Helmholtz operations (tau, delta) ----
  // All derivatives in one pass; the hot path of every solver.
  virtual void Helmholtz(double tau, double delta, HelmholtzDerivs& d);
  // The residual part and its derivatives (what the pressure and its
  // density slope need): from the residual table alone for a table-driven
  // fluid, else the whole of Helmholtz. The ideal fields are then 0 or set.
  void HelmholtzResidual(double tau, double delta, HelmholtzDerivs& d);
  virtual double Phi_id(double tau, double delta);
  virtual double phi_res(double tau, double delta);
  virtual double dPhi_res_delta(double tau, double delta);
  virtual double dPhi_res_delta_delta(double tau, double delta);
  virtual double dPhi_res_delta_tau(double tau, double delta);
  virtual double dPhi_id_tau(double tau, double delta);
  virtual double dPhi_id_tau_tau(double tau, double delta);
  virtual double dPhi_res_tau(double tau, double delta);
  virtual double dPhi_res_tau_tau(double tau, double delta);

  // ---- saturation (K, kPa, kg/m^3) ----
  // rho_f and rho_g end in `return Improve_rho(T, estimate, side)` or return
  // what they computed without calling it; a fluid that changes the refined
  // density afterwards answers false here (the solvers then do not reuse
  // the estimate of SaturatedDensityEstimates, see RefinedFromEstimate).
  virtual bool PlainRefinement() const { return true; }
  // True for a fluid whose rho_f and rho_g keep to its equation's own
  // saturation states everywhere below the near-critical bands (auxiliary
  // equations fitted to them): OnVapourPressure then leaves them as they are.
  virtual bool SaturatedDensitiesHoldTheEquation() const { return false; }
  // False for an equation whose isotherms may have more than one pair of
  // equal pressure and Gibbs energy near the saturation curve (one built of
  // regions): its vapour pressure and ends are then the fluid's own, not
  // moved onto the equation's equilibrium or isotherm.
  virtual bool SinglePairEquilibrium() const { return true; }
  virtual double PSat(double T, double Q);
  // The vapour pressure the engine works with (kPa): PSat where it keeps to
  // the equation's own phase-equilibrium pressure within the fit's accuracy
  // (FitOrEquationPressure), else the equation's; close below Tc, where PSat
  // strays from the equation (measured once per fluid, see PressureJoin) or
  // ends short of Pc, the equation's vapour pressure carried onto the stated
  // critical point as the near-critical ends are (EquationVapourPressure),
  // joined smoothly to the former where the two agree. Pc at Tc.
  double VapourPressure(double T, double Q);
  // PSat, or where it strays from the equation's own equilibrium pressure at
  // T by more than the fit's accuracy (a relative 1e-3), that pressure; in
  // between (up to twice that) joined smoothly. Faded out from twice the
  // near-critical band in to the band. Blends: PSat.
  double FitOrEquationPressure(double T, double Q);
  // An upper bound on |ln(PSat / the equation's vapour pressure)| near T, as
  // measured at the fluid's nodes either side of T (0 where the fit is the
  // answer as it stands, infinity where no equilibrium was found there).
  double FitStrayNear(double T);
  // The equation's own phase-equilibrium pressure at T; false where none.
  bool EquationPressureAt(double T, double& P);
  // The equation's vapour pressure at z = 1 - T/Tc (0 < z), carried onto the
  // stated critical point as EquationEnds carries the ends: the equilibrium
  // pressure at the temperature of those ends, scaled from the equation's
  // critical pressure to Pc. False where the equation's curve is not known.
  bool EquationVapourPressure(double z, double& P);
  // VapourPressure(T, Q) where it decides on which side of it a pressure P
  // lies; PSat where P is further from PSat than the two can differ, or,
  // before the fit has been measured, where P lies well outside both PSat
  // and the equation's own vapour pressure at T (the fit is then not
  // measured for a state off the dome).
  double VapourPressureFor(double T, double Q, double P);
  // 1 - T/Tc within which VapourPressure leaves PSat, and the width of the
  // stretch beyond it over which it blends back to PSat; 0 where PSat is
  // kept throughout.
  double PressureJoin(double* width = nullptr);
  // VapourPressure through a memo of the last temperature and quality while a state is
  // solved (doCalc); the quality counts only for a blend.
  double SatPressure(double T, double Q);
  virtual double PBub(double T) { return PSat(T, 0); }
  virtual double PDew(double T) { return PSat(T, 1); }
  virtual double TSat(double P, double Q);
  virtual double rho_f(double T);
  virtual double rho_g(double T);
  virtual double SpecHeat_v(const PropInfoItems& p);

  // ---- engine operations ----
  void ShiftReference();
  // The saturated density of the side (0 liquid, 1 vapour) at T: rho_f or
  // rho_g, near the critical point passed through NearCriticalDensity. The
  // solvers take the saturated ends from here.
  double SaturatedDensity(double T, int side);
  // The fluid's saturated density r of the side at T brought onto its
  // isotherm at the vapour pressure (SatPressure), wherever the fluid's own
  // ends stand (outside the near-critical band); where the isotherm has no
  // density of that pressure on the side, the equation's phase equilibrium.
  double OnVapourPressure(double T, int side, double r);
  // Near the critical point: the saturated density of the side from the
  // equation's own phase equilibrium, given the fluid's answer r (its
  // refined or estimated density) and its estimate rho0. Within the band
  // below Tc (NearCriticalBand) the ends are the equilibrium of the equation
  // carried onto the stated critical point (see OwnEquilibrium); over the
  // next band they are blended smoothly into r; beyond that r stands,
  // unless it was held at the critical density (then the equilibrium at T).
  double NearCriticalDensity(double T, int side, double rho0, double r);
  // 1 - T/Tc below which the saturated ends come from the equilibrium: at
  // least 2e-3, wider for an equation whose own critical temperature lies
  // further from the stated one.
  double NearCriticalBand();
  // The critical point of the equation itself (dP/drho = d2P/drho2 = 0), K
  // and kg/m^3; false where it was not found.
  bool EquationCriticalPoint(double& T, double& rho);
  double Improve_rho(double T, double rho, double Q);
  // rho_f(T) and rho_g(T) with every Improve_rho refinement left out: the
  // estimates the refinements start from. True when a refinement was left
  // out (rf and rg are then estimates, else the saturated densities).
  bool SaturatedDensityEstimates(double T, double& rf, double& rg);
  // rho_f(T) (side 0) or rho_g(T) (side 1) after SaturatedDensityEstimates
  // at the same T gave the estimate: the refinement left out there, from the
  // same start, without computing the estimate again.
  double RefinedFromEstimate(double T, int side, double estimate);
  // T (K), rho (kg/m^3; per kmol on the molar basis the caller multiplies by MW)
  // and P (kPa) of the state of a call; false with the error set otherwise.
  bool GetTrhoP(const char* SF, const PropInfoItems& v, double& T, double& rho, double& P);
  void CheckRange(int IType, double Value);
  void doCalc(int NIndVars, int DepVar, int In1, int In2, double Value1, double Value2);

  // Property-plot data: see the request codes of the plot dialog. The arrays
  // are resized to the planned count and hold N points afterwards.
  void PlotData(int Code, int& NCode, InfoArray& Info, int& N, std::vector<double>& xData,
                std::vector<double>& yData);

  // ---- property operations ----
  double isIdealGas(const PropInfoItems& p) override;
  double MolarMass(const PropInfoItems& p) override;
  double Tcrit(const PropInfoItems& p) override;
  double Pcrit(const PropInfoItems& p) override;
  double vcrit(const PropInfoItems& p) override;
  double diPoleF(const PropInfoItems& p) override;
  double Temperature(const PropInfoItems& p) override;
  double Pressure(const PropInfoItems& p) override;
  double Enthalpy(const PropInfoItems& p) override;
  double IntEnergy(const PropInfoItems& p) override;
  double Entropy(const PropInfoItems& p) override;
  double Volume(const PropInfoItems& p) override;
  double Quality(const PropInfoItems& p) override;
  double SpecHeat(const PropInfoItems& p) override;
  double CVF(const PropInfoItems& p) override;
  double Prandtl(const PropInfoItems& p) override;
  double SoundSpeed(const PropInfoItems& p) override;
  double SurfaceTension(const PropInfoItems& p) override;
  double VolExpCoef(const PropInfoItems& p) override;
  void PlotRequest(int code, int& nCode, InfoArray& info, int& n, std::vector<double>& x,
                   std::vector<double>& y) override;
  double aCentricFactor(const PropInfoItems& p) override;
  double Fugacity(const PropInfoItems& p) override;
  double Ttriple(const PropInfoItems& p) override;
  double T_sat(const PropInfoItems& p) override;
  double P_sat(const PropInfoItems& p) override;
  double enthalpyoffusion(const PropInfoItems& p) override;
  double LJ_ek(const PropInfoItems& p) override;
  double LJ_sigma(const PropInfoItems& p) override;
  double Phase(const PropInfoItems& p) override;
  double Compressibility(const PropInfoItems& p) override;
  double NormalBoilingPt(const PropInfoItems& p) override;
  double Enthalpy_vaporization(const PropInfoItems& p) override;
  double IsentropicExponent(const PropInfoItems& p) override;

  // ---- SI helpers on (T, rho) for fluid classes and tests ----
  double Rs() const { return R / MW; }  // kJ/(kg K)
  // Single-phase state at T, rho (no dome test).
  void StateAt(double T, double rho, GenEOSState& st);
  // The ancillary-based state at T and v (mixes inside the dome), with the
  // phase in st.x (-100 liquid, 100 vapour or above Tc, else the quality).
  void StateTV(double T, double v, GenEOSState& st);

 protected:
  // State of the call: T, rho (kg/m^3, mass basis), quality; false with an
  // error (or while checking).
  bool StateForDerived(const PropInfoItems& p, double& T, double& rho, double& x);
  int DependentCode() const { return (VarType[0] == 4 || VarType[1] == 4) ? 3 : 4; }
  double StateOp(const PropInfoItems& p, int dep, int slot);

 private:
  friend class GenEOSSolver;
  double CentralDiff(double (GenEOS::*f)(double, double), double tau, double delta,
                     bool inTau, double factor);
  bool skipRefinement_ = false;    // Improve_rho returns its start density
  // While an (h|u, s) search runs, TSat stops after a step under a
  // millikelvin (see GenEOSSolver::SolveES).
  int coarseTSat_ = 0;
  bool refinementSkipped_ = false;  // and notes it here, with its arguments
  struct SkippedRefinement {
    double T = -1, rho0 = 0, Q = 0;
  } skipped_[2];
  struct SatPressureMemo {
    bool on = false, valid = false;
    double T = 0, Q = 0, P = 0;
  } satMemo_;
  friend class SatPressureMemoScope;

 public:
  // The residual terms at the saturated density Improve_rho returned last
  // for side 0 (liquid) or 1 (vapour), when it settled in one Newton step:
  // evaluated at the start and carried to the returned density (to second
  // order in a step of at most 1e-10 of the density). Only valid while T
  // and rho match the call's.
  struct RefinedDensity {
    double T = -1, rho = -1;
    HelmholtzDerivs d;
  };
  const RefinedDensity& LastRefined(int side) const { return refined_[side != 0]; }

 private:
  // rho_f(T) and rho_g(T) unrefined, as SaturatedDensityEstimates gives
  // them, leaving what the refinements of the call in progress noted as it
  // was.
  void EstimatesAside(double T, double& rf, double& rg);
  // Improve_rho proper: Newton from start, else the secant from rho0.
  double RefineDensity(double T, double rho0, double Q, double start, RefinedDensity* out);
 public:
  // The liquid and vapour densities (kg/m^3) at T with equal pressure and
  // Gibbs energy (T below the equation's own critical temperature, which
  // may lie a little above Tc); false where no such pair is found from the
  // starts rl > rv.
  bool SaturationEquilibrium(double T, double& rl, double& rv);

 private:
  RefinedDensity refined_[2];
  // While set, VapourPressure gives PSat: the equation's own curve and the
  // start table of the refinements are found on the fit (a start changes
  // only how fast a refinement reaches its root).
  int fitPressureOnly_ = 0;
  struct FitPressureScope {
    GenEOS& f;
    explicit FitPressureScope(GenEOS& g) : f(g) { ++g.fitPressureOnly_; }
    ~FitPressureScope() { --f.fitPressureOnly_; }
    FitPressureScope(const FitPressureScope&) = delete;
    FitPressureScope& operator=(const FitPressureScope&) = delete;
  };
  bool recordingStarts_ = false;  // Improve_rho hands its start and result to
  bool startSeen_ = false;        // the start table being built
  double seenStart_ = 0, seenResult_ = 0;
  // What the tables and states kept below were found or computed for.
  struct MemoIdentity {
    int id = 0;
    const void *equation = nullptr, *ancillaries = nullptr;
    double tc = 0, vc = 0;
    bool operator==(const MemoIdentity&) const = default;
  };
  MemoIdentity Identity() const { return {ID, Equation, Ancillaries, TCC, VCC}; }
  MemoIdentity endsIdentity_;
  struct EstimatedEndsMemo {
    double T = -1, rf = 0;
    bool vap = false;
    GenEOSState liq, vapour;
  };
  std::array<EstimatedEndsMemo, 4> endsMemo_{};
  unsigned endsNext_ = 0;
  double criticalS_ = 0;
  bool criticalKept_ = false;
  struct StartTableRef {  // the start table of a side and what it was found for
    const void* table = nullptr;
    MemoIdentity identity;
  } startTable_[2];
  struct EquilibriumMemo {  // the last pair SaturationEquilibrium found
    double T = -1, rl = 0, rv = 0;
    bool ok = false;
    MemoIdentity identity;
  } equilibrium_;
  // A blend's ends close to Tc: its own bubble and dew densities at the
  // inner edge of the band, each carried on to the critical density by a
  // power of 1 - T/Tc that meets it there in value and slope.
  bool CriticalApproach(double T, double& rl, double& rv);
  struct ApproachMemo {
    bool ok = false, set = false;
    // |rho - rho_c| / rho_c of each end at the band's edge and its exponent
    double liquid = 0, vapour = 0, betaL = 0, betaV = 0;
    MemoIdentity identity;
  } approach_;
  // The equation's own critical point and its coexistence curve: the
  // equilibrium followed in from 5 % below its critical temperature, kept as
  // the mean and half the difference of the reduced end densities against
  // ln(1 - T/Tce).
  struct CriticalCurve {
    bool set = false, ok = false;
    double Tc = 0, rhoc = 0, Pc = 0, band = 2e-3, mapBand = 0, pressureBand = 0;
    std::vector<double> lnz, mean, lnHalf;
    // Where the equilibrium carried onto the stated critical point does not
    // close the dome in order, the ends below z = lawZ follow the law of the
    // coexistence curve from the ends there instead: the mean of the
    // rho_c-reduced ends 1 + lawSlope (z/lawZ)^lawMeanPower, half their
    // difference lawHalf (z/lawZ)^lawBeta.
    bool law = false;
    double lawZ = 0, lawSlope = 0, lawHalf = 0, lawBeta = 0.5, lawMeanPower = 1;
    MemoIdentity identity;
  } curve_;
  const CriticalCurve& OwnCurve();
  struct PressureJoinMemo {  // what PressureJoin found, and for what
    bool set = false;
    double z = 0, width = 0, pc = 0;
    MemoIdentity identity;
  } pressureJoin_;
  void BuildOwnCurve();
  // While the curve is built: checks that the ends NearCriticalDensity gives
  // from it close the dome in order (the liquid end falling and the vapour
  // end rising towards Tc on their sides of the critical density, half
  // their difference small close to Tc), and where they do not puts the
  // law of the coexistence curve in their place from the last two points
  // in order (see CriticalCurve::law), unless its ends would lie further off
  // their isotherm at the vapour pressure than the ends it replaces.
  void CloseEndsInOrder();
  // |ln(P(T, rho) / P)|: how far the density rho lies off its isotherm at P.
  double IsothermOffset(double T, double rho, double P);
  // The ends of the equation's equilibrium at ze = 1 - T/Tce below its own
  // critical temperature: Newton from the curve, else the curve itself.
  bool OwnEquilibrium(double ze, double& rl, double& rv);
  // The ends from the equation at z = 1 - T/Tc below the stated critical
  // point: the equilibrium at T carried onto the stated critical point
  // within a few mapping bands below it (see the definition).
  bool EquationEnds(double z, double& rl, double& rv);
  friend struct SaturatedDensityStarts;
};

}  // namespace zor
