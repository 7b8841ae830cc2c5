/*
 * Turns a numeric request into default values for a family of lines, or into the x and y points of
 * one line, on the T-s, T-v, P-v, P-h and h-s diagrams of water. SteamPlots builds a Plotter,
 * which converts the range limits to the user's units, and then switches on the code. A typical
 * point picks two inputs, calls State and stores axis values read back from the global
 * LastSteamState, so a store has to follow its own state call before another one runs. PlotRequest
 * wraps this for the caller and trims the arrays to the point count.
 */
#include "properties/eos/steam_plots.h"

#include <algorithm>
#include <cmath>

#include "core/errors.h"
#include "core/options.h"
#include "core/unitconv.h"
#include "properties/eos/steam_hgk.h"
#include "properties/eos/steam_nbs.h"
#include "properties/eos/steam_state.h"

namespace zor {
namespace {

constexpr double kTlo = 273.16, kPlo = 0.62, kTc = 647.134, kPc = 22064, kVc = 0.0031059;
// Top temperature of the diagrams: 647.134 + 0.8 * (647.134 - 273.16), about 946.3.
constexpr double kThi = kTc + 0.8 * (kTc - kTlo);
constexpr double kSc = 4.4298, kHc = 2100;

bool MolarBasis() { return UnitInfo().Specific == SpecificType::Molar; }

// An SI value in the user's units; energies, entropies and volumes per kmol
// on a molar basis when `perMole` is set.
double U(Qty q, double si, bool perMole = true) {
  // The flag is global and is left on after the call.
  PropertyConversionOn = true;
  ConvertFromSI(q, si);
  const bool specific = q == Qty::Enthalpy || q == Qty::InternalEnergy || q == Qty::Entropy ||
                        q == Qty::SpecificVolume;
  if (perMole && MolarBasis() && specific) si *= kSteamMolarMass;
  return si;
}

// Holds references to the caller's curve and point count, so the store methods write straight into
// the result. The limits are converted once, at construction, so a change of units needs a new
// Plotter.
struct Plotter {
  SteamNBS& o;
  int code;
  PropertyPlotCurve& c;
  int& n;
  double Tlo = U(Qty::Temperature, kTlo), Tc = U(Qty::Temperature, kTc), Thi = U(Qty::Temperature, kThi);
  double Plo = U(Qty::Pressure, kPlo), Pc = U(Qty::Pressure, kPc);

  // A state from two inputs in the user's units.
  bool State(int c1, double v1, int c2, double v2) {
    // An error left by an earlier call would make this state look failed, so it is cleared first.
    ErrorState = 0;
    // The calls below use input code 1 for temperature, 2 for pressure, 5 for entropy, 6 for
    // volume and 7 for quality, in either order.
    const int wanted = c1 == 4 || c2 == 4 ? 3 : 4;
    SteamNBSState(o.Checking, o.isIce, 2, wanted, c1, c2, v1, v2);
    return ErrorState <= 0;
  }
  // The tens digit of the code picks the axes: code 33 gives 3, so x is volume and y is pressure.
  double X() const {
    const SteamStateRec& r = LastSteamState;
    switch (code / 10) {
      case 1: case 6: return r.s;
      case 2: case 3: return r.v;
      default: return r.h;
    }
  }
  double Y() const {
    const SteamStateRec& r = LastSteamState;
    switch (code / 10) {
      case 1: case 2: return r.T;
      case 6: return r.h;
      default: return r.P;
    }
  }
  // Has to run before the first store, which writes into arrays of this size.
  void Start(int capacity) {
    c.allocated = true;
    c.x.assign(capacity, 0.0);
    c.y.assign(capacity, 0.0);
    n = 0;
  }
  // Stores the point of the last state at index i (1-based) whatever it is.
  void Fixed(int i) {
    // For points with a set place in the line: a failed state still fills its index, and n is the
    // highest index stored, not a count of good states. The index must lie within the capacity.
    c.x[i - 1] = X();
    c.y[i - 1] = Y();
    if (i > n) n = i;
  }
  void Fixed(int i, double x, double y) {
    c.x[i - 1] = x;
    c.y[i - 1] = y;
    if (i > n) n = i;
  }
  // Stores the point at the next index when the state succeeded.
  void Counted(bool ok) {
    // A failed state leaves no gap, since the next good one takes its index; n can therefore end
    // below the number of states tried.
    if (!ok || n >= static_cast<int>(c.x.size())) return;
    c.x[n] = X();
    c.y[n] = Y();
    ++n;
  }
  double TGrid(int i, int nt) const { return Tlo + (static_cast<double>(i) / nt) * (Tc - Tlo); }
  // Equal ratios instead of equal steps, because the pressures span more than four decades.
  double PGrid(int i, int nt) const {
    return std::exp(std::log(Plo) + (static_cast<double>(i) / nt) * (std::log(Pc) - std::log(Plo)));
  }
  // Goes from a at f = 0 to b at f = 1 by equal ratios, upwards or downwards. Both ends must be
  // positive for the logarithm.
  static double LogStep(double a, double b, double f) {
    return std::exp(std::log(a) + f * (std::log(b) - std::log(a)));
  }
};

// Spreads n values from the first entry with a one-decimal step. The range is divided by n, so the
// last entry serves as a bound and is replaced: 5.0 and 6.5 with n = 4 give 0.375, rounded to 0.4,
// hence 5.0, 5.4, 5.8, 6.2.
void OneDecimalRounding(InfoArray& info, int n) {
  info[0] = std::nearbyint(10 * info[0]) / 10;
  const double d = std::nearbyint(10 * (info[n - 1] - info[0]) / n) / 10;
  for (int k = 2; k <= n; ++k) info[k - 1] = info[k - 2] + d;
}

}  // namespace

bool SteamPlots(SteamNBS& o, int code, int& nCode, InfoArray& info, int& n, PropertyPlotCurve& curve) {
  Plotter p{o, code, curve, n};
  const bool molar = MolarBasis();
  // The critical point is stored beside computed states, so it needs their molar or mass basis.
  const double sc = U(Qty::Entropy, kSc, false) * (molar ? kSteamMolarMass : 1.0);
  const double hc = U(Qty::Enthalpy, kHc, false) * (molar ? kSteamMolarMass : 1.0);
  auto sStep = [&](double ds) { return U(Qty::Entropy, ds, false) * (molar ? kSteamMolarMass : 1.0); };
  // Default values are answered in info, so the curve is marked as having no points. The count n
  // is not touched here.
  auto nil = [&] {
    curve.allocated = false;
    curve.x.clear();
    curve.y.clear();
  };
  // The range check keeps an index outside 1..10 from reading beyond info; 0.0 stands in then.
  const double value = nCode >= 1 && nCode <= 10 ? info[nCode - 1] : 0.0;

  switch (code) {
    // ---- Default values -------------------------------------------------
    case 1:
      nCode = 4;
      info[0] = 18;
      info[1] = U(Qty::Temperature, kTc);
      info[2] = U(Qty::Pressure, kPc);
      info[3] = U(Qty::SpecificVolume, kVc, false);
      return true;
    case 10: case 20:
      nCode = 4;
      for (int k = 1; k <= 4; ++k) {
        // info arrives holding fractions and leaves holding pressures. Fraction 0 is the critical
        // temperature and 1 the lower limit; 0.5 gives 647.134 - 186.987 = 460.147.
        const double Tk = kTc - info[k - 1] * (kTc - kTlo);
        info[k - 1] = U(Qty::Pressure, 1000 * hgk::AuxSatPressure(Tk));
      }
      nil();
      return true;
    case 60:
      nCode = 4;
      info[0] = U(Qty::Pressure, 19857.6);
      info[3] = U(Qty::Pressure, 1.0);
      // Equal ratios of about 27 between the ends: in SI units 19857.6, 733, 27.1 and 1.
      for (int i = 2; i <= 3; ++i) info[i - 1] = Plotter::LogStep(info[0], info[3], (i - 1) / 3.0);
      nil();
      return true;
    case 15:
      nCode = 6;
      o.VarType[0] = 1;
      o.VarType[1] = 2;
      p.State(1, p.Tlo, 7, 0);
      info[0] = LastSteamState.v;
      p.State(1, p.Tlo, 7, 1);
      info[5] = LastSteamState.v;
      for (int i = 1; i <= 5; ++i) info[i - 1] = Plotter::LogStep(info[0], info[5], i / 6.0);
      return true;
    case 30: case 40:
      nCode = 4;
      for (int k = 1; k <= 4; ++k) {
        // The incoming fraction runs on a log scale: 0.5 gives the root of 22064 * 0.62, about
        // 117. SI constants are used because U converts the result afterwards.
        const double Pk = Plotter::LogStep(kPc, kPlo, info[k - 1]);
        ErrorState = 0;
        info[k - 1] = U(Qty::Temperature, hgk::SatTemperature(Pk));
      }
      nil();
      return true;
    case 25: case 35:
      nCode = 4;
      info[0] = U(Qty::Entropy, 5.0, false);
      info[3] = U(Qty::Entropy, code == 25 ? 6.5 : 9.5, false);
      OneDecimalRounding(info, 4);
      nil();
      return true;
    case 45:
      nCode = 6;
      for (int k = 1; k <= 6; ++k) {
        // Midpoints of six equal log slices, so neither end of the range is used. State takes user
        // units, hence p.Pc and not kPc.
        const double Pk = Plotter::LogStep(p.Pc, p.Plo, (k - 0.5) / 6);
        p.State(2, Pk, 7, 1);
        info[k - 1] = LastSteamState.s;
      }
      OneDecimalRounding(info, 6);
      nil();
      return true;

    // ---- Saturation lines (fixed) ----------------------------------------
    case 11: case 61: {
      // State passes this flag on, so it is set before the first state call.
      o.Checking = false;
      p.Start(18);
      const double Tm = (p.Tlo + p.Tc) / 2;
      for (int i = 1; i <= 14; ++i) {
        const double T = code == 11 ? p.TGrid(i - 1, 14) : Tm + (i / 14.0) * (Tm - p.Tlo);
        p.State(1, T, 7, 0);
        p.Fixed(i);
      }
      // The T-s dome is flat near its top, where even temperature steps would leave wide gaps.
      // Entropy is stepped instead, to 0.45, 0.30 and 0.15 below the critical value.
      for (int i = 15; i <= 17; ++i) {
        p.State(5, sc + sStep(0.15 * (i - 18)), 7, 0);
        p.Fixed(i);
      }
      // Written from the constants without a state call, so the liquid and vapour lines meet in
      // exactly the same point.
      p.Fixed(18, sc, code == 11 ? p.Tc : hc);
      return true;
    }
    case 12: case 62: {
      p.Start(14);
      p.Fixed(1, sc, code == 12 ? p.Tc : hc);
      for (int i = 2; i <= 4; ++i) {
        p.State(5, sc + sStep(0.1 * (i - 1)), 7, 1);
        p.Fixed(i);
      }
      // The grid index falls from 9 to 0, so this line runs from the critical point down to the
      // lower limit.
      for (int i = 5; i <= 14; ++i) {
        p.State(1, p.TGrid(14 - i, 10), 7, 1);
        p.Fixed(i);
      }
      return true;
    }
    case 21: case 22: {
      if (code == 21) o.Checking = false;
      p.Start(13);
      // Ten even temperatures reach about 609.7, then 635.134, 644.134 and 647.134 close in on the
      // critical point. The vapour line takes the same temperatures in reverse.
      for (int i = 1; i <= 13; ++i) {
        double T;
        if (code == 21) T = i <= 10 ? p.TGrid(i - 1, 10) : U(Qty::Temperature, 647.134 - 3.0 * (13 - i) * (13 - i));
        else T = i <= 3 ? U(Qty::Temperature, 647.134 - 3.0 * (i - 1) * (i - 1)) : p.TGrid(13 - i, 10);
        p.State(1, T, 7, code == 21 ? 0 : 1);
        p.Fixed(i);
      }
      return true;
    }
    case 31: case 41: case 32: case 42: {
      const bool liquid = code == 31 || code == 41;
      if (liquid) o.Checking = false;
      p.Start(24);
      // Twenty log-spaced pressures stop one step short of the critical one; 16664, 19664, 21464
      // and 22064 fill in the top. The vapour lines run the other way.
      for (int i = 1; i <= 24; ++i) {
        double P;
        if (liquid) P = i <= 20 ? p.PGrid(i - 1, 20) : U(Qty::Pressure, 22064 - 600.0 * (24 - i) * (24 - i));
        else P = i <= 4 ? U(Qty::Pressure, 22064 - 600.0 * (i - 1) * (i - 1)) : p.PGrid(24 - i, 20);
        p.State(2, P, 7, liquid ? 0 : 1);
        p.Fixed(i);
      }
      return true;
    }

    // ---- Isobars ---------------------------------------------------------
    case 13: case 63: {
      const double P = value;
      p.Start(22);
      // On T-s the two-phase part is level, so its two saturation ends are enough. The other 20
      // points are even entropy steps up to the top temperature.
      if (P <= p.Pc && code == 13) {
        p.State(2, P, 7, 0);
        p.Fixed(1);
        p.State(2, P, 7, 1);
        p.Fixed(2);
        const double sg = LastSteamState.s;
        p.State(1, p.Thi, 2, P);
        const double sTop = LastSteamState.s;
        for (int i = 3; i <= 22; ++i) {
          p.State(5, sg + (sTop - sg) * (i - 2) / 20.0, 2, P);
          p.Fixed(i);
        }
        return true;
      }
      // Finds the entropy of the cold end. Above the critical pressure no saturation state exists
      // at P, so saturated liquid at about 628.4 K supplies it; a lower pressure on h-s starts at
      // quality 0.1.
      if (P > p.Pc || code == 13) p.State(1, p.Tc - 0.05 * (p.Tc - p.Tlo), 7, 0);
      else p.State(2, P, 7, 0.1);
      const double sLow = LastSteamState.s;
      p.State(1, p.Thi, 2, P);
      const double sHigh = LastSteamState.s;
      // Runs from hot to cold, and the factor 1.001 carries the last point slightly past sLow.
      for (int i = 1; i <= 22; ++i)
        p.Counted(p.State(5, sHigh + ((i - 1) / 21.0) * (sLow - sHigh) * 1.001, 2, P));
      return true;
    }
    case 23: {
      const double P = value;
      p.Start(12);
      if (P <= p.Pc) {
        p.State(2, P, 7, 0);
        p.Fixed(1);
        p.State(2, P, 7, 1);
        p.Fixed(2);
        const double vg = LastSteamState.v;
        p.State(1, p.Thi, 2, P);
        const double vTop = LastSteamState.v;
        for (int i = 3; i <= 12; ++i) {
          p.State(2, P, 6, vg + (vTop - vg) * (i - 2) / 10.0);
          p.Fixed(i);
        }
        return true;
      }
      p.State(1, p.Tc - 0.05 * (p.Tc - p.Tlo), 7, 0);
      const double vLow = LastSteamState.v;
      p.State(1, p.Thi, 2, P);
      const double vHigh = LastSteamState.v;
      for (int i = 1; i <= 12; ++i)
        p.Counted(p.State(2, P, 6, vHigh + ((i - 1) / 11.0) * (vLow - vHigh) * 1.001));
      return true;
    }

    // ---- Isotherms -------------------------------------------------------
    case 33: case 43: {
      const double T = value;
      // The total is 19 + vapourSteps: 16 liquid points, 2 at saturation, 1 close to the vapour
      // line, then the steps down to Plo.
      const int total = code == 33 ? 47 : 27;
      const int vapourSteps = code == 33 ? 28 : 8;
      const double Ptop = U(Qty::Pressure, 81500);
      p.Start(total);
      if (T <= p.Tc) {
        p.State(1, T, 7, 0);
        const double Psat = LastSteamState.P;
        // Ends at 15/16 of the way, because at the saturation pressure T and P no longer fix one
        // state. Quality fixes the next two points.
        for (int i = 1; i <= 16; ++i) {
          p.State(2, Plotter::LogStep(Ptop, Psat, (i - 1) / 16.0), 1, T);
          p.Fixed(i);
        }
        p.State(1, T, 7, 0);
        p.Fixed(17);
        p.State(1, T, 7, 1);
        p.Fixed(18);
        p.State(2, Plotter::LogStep(Psat, p.Plo, 0.3 / vapourSteps), 1, T);
        p.Fixed(19);
        for (int i = 20; i <= total; ++i) {
          p.State(2, Plotter::LogStep(Psat, p.Plo, (i - 19.0) / vapourSteps), 1, T);
          p.Fixed(i);
        }
        return true;
      }
      if (code == 33) {
        p.State(2, p.Pc - U(Qty::Pressure, 10), 7, 1);
        const double vA = LastSteamState.v;
        p.State(2, p.Plo, 7, 1);
        const double vB = LastSteamState.v;
        // The fraction falls from 1 to 0, so volume grows from vA to vB and pressure drops along
        // the line, as in the branch above.
        for (int i = 1; i <= 47; ++i)
          p.Counted(p.State(1, T, 6, Plotter::LogStep(vB, vA, (47.0 - i) / 46)));
      } else {
        const double P0 = U(Qty::Pressure, 32416);
        for (int i = 1; i <= 27; ++i) p.Counted(p.State(1, T, 2, Plotter::LogStep(P0, p.Plo, i / 27.0)));
      }
      return true;
    }

    // ---- Lines of constant quality ---------------------------------------
    case 14: case 24: case 64: case 34: case 44: {
      const double x = value;
      p.Start(22);
      for (int i = 0; i <= 21; ++i) {
        if (code == 14 || code == 24) {
          p.Counted(p.State(1, p.Tc + (i / 21.0) * (p.Tlo - p.Tc), 7, x));
        } else if (code == 64) {
          p.Counted(p.State(2, Plotter::LogStep(U(Qty::Pressure, 19857.6), U(Qty::Pressure, 1), i / 21.0), 7, x));
        } else {
          // About 19857.7 in SI units, which keeps the line below the critical pressure.
          const double Ptop = p.Plo + 0.9 * (U(Qty::Pressure, 22064) - p.Plo);
          p.Counted(p.State(2, Plotter::LogStep(Ptop, p.Plo, i / 21.0), 7, x));
        }
      }
      return true;
    }

    // ---- Second family ---------------------------------------------------
    case 16: {
      const double v = value;
      o.Checking = false;
      p.Start(24);
      // Succeeds when saturated vapour can have this volume. Tsat then becomes a point of the
      // line: 12 points come down to it, and the next 12 start one step below, so it is not stored
      // twice.
      if (p.State(7, 1, 6, v)) {
        const double Tsat = LastSteamState.T;
        for (int i = 1; i <= 12; ++i) p.Counted(p.State(1, p.Thi + ((i - 1) / 11.0) * (Tsat - p.Thi), 6, v));
        for (int i = 1; i <= 12; ++i) p.Counted(p.State(1, Tsat + (i / 12.0) * (p.Tlo - Tsat), 6, v));
      } else {
        for (int i = 1; i <= 24; ++i) p.Counted(p.State(1, p.Thi + (i / 24.0) * (p.Tlo - p.Thi), 6, v));
      }
      return true;
    }
    case 26: case 36: case 46: {
      const double s = value;
      p.Start(23);
      for (int i = 0; i <= 21; ++i) {
        if (code == 26) p.Counted(p.State(1, U(Qty::Temperature, 920 + (i / 21.0) * (300 - 920)), 5, s));
        else p.Counted(p.State(2, Plotter::LogStep(U(Qty::Pressure, 81500), p.Plo, i / 21.0), 5, s));
      }
      return true;
    }
    default:
      // No argument has been written to by this point, so the caller's values stay as they were.
      return false;
  }
}

// The property plot's request: the answer of SteamPlots, its point arrays handed
// to the caller; a code the family does not answer gives no points.
void SteamNBS::PlotRequest(int code, int& nCode, InfoArray& info, int& n, std::vector<double>& x,
                      std::vector<double>& y) {
  PropertyPlotCurve curve;
  // SteamPlots leaves n alone for default values and unknown codes, so it needs a value here.
  n = 0;
  const bool known = SteamPlots(*this, code, nCode, info, n, curve);
  if (!known || !curve.allocated) n = 0;
  x = known && curve.allocated ? std::move(curve.x) : std::vector<double>{};
  y = known && curve.allocated ? std::move(curve.y) : std::vector<double>{};
  if (n > static_cast<int>(std::min(x.size(), y.size()))) n = static_cast<int>(std::min(x.size(), y.size()));
  // Drops the zero-filled tail left when states were skipped, which would otherwise plot as points
  // at the origin.
  x.resize(static_cast<size_t>(n));
  y.resize(static_cast<size_t>(n));
}

}  // namespace zor
