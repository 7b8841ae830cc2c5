// Property-plot data of the GenEOS fluids: default values of the line
// families and the points of one line, in the user's units. Every point is a
// state from doCalc; while the data are made, doCalc skips range checks and
// the phase word. Point counts are fixed per request and the arrays are sized
// once, before the first point.
#include <algorithm>
#include <cmath>

#include "core/errors.h"
#include "core/options.h"
#include "core/unitconv.h"
#include "properties/eos/geneos.h"

namespace zor {

namespace {

// Slots of GenEOSResult read as coordinates, by request code.
struct Axes { int x, y; };

// One state of a plot, inputs in the user's units; true when it succeeded.
bool PlotState(GenEOS& f, int c1, double v1, int c2, double v2) {
  CheckUserAbort();  // a cancel becomes error 58 and costs this point
  const bool cancelled = ErrorState == kMsgCancelled;
  // The error of an earlier failed state is cleared so that it cannot fail this one. A cancel is
  // put back after the clearing, so it is still set on return, and GenEOSResult keeps the state
  // before it because doCalc is not run.
  ErrorState = 0;
  if (cancelled) { ErrorState = kMsgCancelled; return false; }
  // doCalc wants a dependent property that is not one of its inputs, so the lowest free code is
  // taken: inputs 1 and 2 give 3, inputs 2 and 7 give 1. The choice does not limit the caller, who
  // reads whatever slots it needs from GenEOSResult.
  int dep = 1;
  while (dep == c1 || dep == c2) ++dep;
  f.doCalc(2, dep, c1, c2, v1, v2);
  return ErrorState == 0;
}

// Reads the shared result of the last doCalc, in the user's units. The next PlotState overwrites
// it, so a value needed later must be copied out first.
double Res(int slot) { return GenEOSResult[static_cast<size_t>(slot)]; }

// The points of one curve.
struct Curve {
  // References to the caller's arrays: the points are written straight into them, and positions
  // that are not reached keep the zero of the constructor until PlotRequest cuts them off.
  std::vector<double>& xs;
  std::vector<double>& ys;
  Axes axes;
  int n = 0;
  Curve(std::vector<double>& x, std::vector<double>& y, Axes a, int capacity)
      : xs(x), ys(y), axes(a) {
    xs.assign(static_cast<size_t>(capacity), 0.0);
    ys.assign(static_cast<size_t>(capacity), 0.0);
  }
  // Stores the last state at its own index (1-based) whatever happened.
  void Fixed(int index) {
    const size_t k = static_cast<size_t>(index - 1);
    // An index past the capacity is dropped; an index of 0 wraps to a huge unsigned value and is
    // dropped as well.
    if (k >= xs.size()) return;
    xs[k] = Res(axes.x);
    ys[k] = Res(axes.y);
    // Raising n to the index lets Counted carry on behind fixed points: after Fixed(2) the next
    // counted point goes to the third position.
    n = std::max(n, index);
  }
  // Stores the last state at the next free index when it succeeded.
  void Counted(bool ok) {
    if (!ok || static_cast<size_t>(n) >= xs.size()) return;
    xs[static_cast<size_t>(n)] = Res(axes.x);
    ys[static_cast<size_t>(n)] = Res(axes.y);
    ++n;
  }
};

// Turns the raw values in info[0] and info[n-1] into n evenly spaced round ones; the entries
// between them are not read, only overwritten. The step is the difference divided by n, rounded to
// the fewest decimals (1 to 4) that leave it nonzero. With n = 4, first 1.23 and last 1.87, the
// step 0.16 becomes 0.2 and the values 1.2, 1.4, 1.6, 1.8.
void RoundStep(InfoArray& info, int n, bool nonane) {
  double d = 0;
  int m = 1;
  for (m = 1; m <= 4; ++m) {
    const double p = std::pow(10.0, m);
    d = std::nearbyint(p * (info[static_cast<size_t>(n - 1)] - info[0]) / n) / p;
    if (d != 0) break;
  }
  // The loop leaves m at 5 when even four decimals round the step to zero; the first value is then
  // rounded to four decimals and all n values come out equal.
  if (m > 4) m = 4;
  // With the flag set the family starts 0.2 lower, in the user's entropy units, and runs at half
  // the step. The halving comes after the rounding, so the step may have one decimal more than the
  // start value.
  if (nonane) {
    info[0] -= 0.2;
    d /= 2;
  }
  const double p = std::pow(10.0, m);
  info[0] = std::nearbyint(p * info[0]) / p;
  for (int k = 2; k <= n; ++k) info[static_cast<size_t>(k - 1)] = info[static_cast<size_t>(k - 2)] + d;
}

}  // namespace

void GenEOS::PlotData(int Code, int& NCode, InfoArray& Info, int& N, std::vector<double>& X,
                      std::vector<double>& Y) {
  // Cleared by the destructor because the switch below returns from many places; a return added
  // later needs no cleanup of its own.
  struct PlotFlag {
    bool& f;
    explicit PlotFlag(bool& flag) : f(flag) { f = true; }
    ~PlotFlag() { f = false; }
  } flag(doingPropertyPlot);
  PropertyConversionOn = true;
  const double Tc = TCC, Pc = PCC, Tlo = TPlotLow, Thi = TPLotHigh;
  // The bubble pressure at the lowest plot temperature is the lower end of the pressure grids. It
  // has to be positive, since its logarithm is taken.
  const double Plo = PSat(Tlo, 0);
  // Limits and grids are worked out in K and kPa, while PlotState takes and Res gives the user's
  // units. Each value crossing between the two goes through one of these four conversions.
  auto uT = [](double T) { return FromSI(Qty::Temperature, T); };
  auto uP = [](double P) { return FromSI(Qty::Pressure, P); };
  auto siT = [](double T) { return ToSI(Qty::Temperature, T); };
  auto siP = [](double P) { return ToSI(Qty::Pressure, P); };
  // One-based access to Info. Requests for default values fill it and set NCode to their count;
  // requests for a line read NCode as the number of the line and take its constant property from
  // info(NCode), so NCode must then be a valid index.
  auto info = [&](int k) -> double& { return Info[static_cast<size_t>(k - 1)]; };
  auto Tgrid = [&](int i, int NT) { return Tlo + (double(i) / NT) * (Tc - Tlo); };
  // Equal steps in ln P, which spread the points evenly on a logarithmic pressure axis. With Plo =
  // 10 and Pc = 4000 kPa, step 15 of 30 gives 200 kPa, the geometric mean.
  auto Pgrid = [&](int i, int NT) {
    return std::exp(std::log(Plo) + (double(i) / NT) * (std::log(Pc) - std::log(Plo)));
  };
  auto nilPointers = [&] { X.clear(); Y.clear(); };
  // The same numbers serve as input codes for PlotState and as slots for Res, so they must agree
  // with GenSlot.
  constexpr int T_ = 1, P_ = 2, h_ = 3, s_ = 5, v_ = 6, x_ = 7;

  // For codes 11 to 76 the tens digit picks the axes as x, y: 1 is s, T; 2 is v, T; 3 is v, P; 4
  // is h, P; 6 is s, h; 7 is h, T. The last digit picks the line: 1 saturated liquid, 2 saturated
  // vapour, 3 an isobar or isotherm, 4 constant quality, 6 constant v or s.
  switch (Code) {
    // ---- constants and default values ----
    case 1:
      NCode = 4;
      info(1) = MW;
      info(2) = uT(Tc);
      info(3) = uP(Pc);
      info(4) = FromSI(Qty::SpecificVolume, VCC);
      return;
    case 10: case 20: case 70:
      NCode = 4;
      // Saturation pressures at the middle of four equal temperature slices, from the top down,
      // which spaces the isobars evenly in T across the dome. With Tlo = 200 and Tc = 400 K they
      // belong to 375, 325, 275 and 225 K.
      for (int k = 1; k <= 4; ++k) info(k) = uP(PSat(Tc - (Tc - Tlo) * (k - 0.5) / 4, 0));
      nilPointers();
      return;
    case 60: {
      NCode = 6;
      // Both ends must be in place before the loop, which fills entries 2 to 5 between them in
      // equal logarithmic steps, falling from 0.9 Pc.
      info(1) = uP(0.9 * Pc);
      info(6) = uP(std::min(10.0, Plo));
      for (int i = 2; i <= 5; ++i)
        info(i) = std::exp(std::log(info(1)) + ((i - 1) / 5.0) * (std::log(info(6)) - std::log(info(1))));
      nilPointers();
      return;
    }
    case 30: case 40:
      NCode = 4;
      // On entry info(k) holds a fraction, not a temperature: 0 stands for Pc and 1 for Plo on a
      // logarithmic scale. It is replaced by the saturation temperature there, so the caller must
      // fill the four entries before each such request.
      for (int k = 1; k <= 4; ++k) {
        const double Pk = std::exp(std::log(Pc) - info(k) * (std::log(Pc) - std::log(Plo)));
        info(k) = uT(TSat(Pk, 0));
      }
      nilPointers();
      return;
    case 15: {
      NCode = 6;
      PlotState(*this, T_, uT(Tlo), x_, 0);
      info(1) = Res(v_);
      PlotState(*this, T_, uT(Tlo), x_, 1);
      info(6) = Res(v_);
      for (int i = 1; i <= 5; ++i)
        info(i) = std::exp(std::log(info(1)) + (i / 6.0) * (std::log(info(6)) - std::log(info(1))));
      return;
    }
    case 88: {
      NCode = 6;
      PlotState(*this, T_, uT(Tlo + 0.2 * (Tc - Tlo)), x_, 0);
      const double h1 = Res(h_);
      PlotState(*this, T_, uT(Tlo + 0.8 * (Tc - Tlo)), x_, 1);
      const double h2 = Res(h_);
      // The factor runs from 0.2 to 1.2, so the last value lies a fifth of the span above h2. With
      // h1 = 200 and h2 = 400 the values are 240, 280, 320, 360, 400 and 440.
      for (int i = 1; i <= 6; ++i) info(i) = h1 + (i / 5.0) * (h2 - h1);
      return;
    }
    case 25:
      NCode = 4;
      PlotState(*this, P_, uP(0.5 * Pc), x_, 0.9);
      info(1) = Res(s_);
      PlotState(*this, T_, uT(Tc), P_, uP(0.5 * Pc));
      info(4) = Res(s_);
      // Only entries 1 and 4 are set, as RoundStep needs no others. They run from a wet state of
      // quality 0.9 to the vapour at Tc, both at half the critical pressure.
      RoundStep(Info, 4, false);
      nilPointers();
      return;
    case 35: {
      NCode = 4;
      PlotState(*this, P_, uP(0.95 * Pc), x_, 1);
      info(1) = Res(s_);
      PlotState(*this, P_, uP(Plo), x_, 1);
      const double vg = Res(v_);
      // A volume 1.4 times that of the saturated vapour at the same pressure puts the upper
      // entropy in the superheated region.
      PlotState(*this, P_, uP(Plo), v_, 1.4 * vg);
      info(4) = Res(s_);
      RoundStep(Info, 4, false);
      nilPointers();
      return;
    }
    case 45: {
      NCode = 5;
      double Pk[6], h1 = 0, h5 = 0;
      for (int k = 1; k <= 5; ++k) {
        Pk[k] = std::exp(std::log(Pc) + ((k - 0.5) / 5) * (std::log(Plo) - std::log(Pc)));
        PlotState(*this, P_, uP(Pk[k]), x_, 1);
        info(k) = Res(s_);
        if (k == 1) h1 = Res(h_);
        if (k == 5) h5 = Res(h_);
      }
      // Where the saturated vapour has less enthalpy at the low pressure than near Pc, the
      // entropies are taken at enthalpies above h1 instead of on the dome. With h1 = 400 and h5 =
      // 350 the fifth state is at 440. RoundStep then uses only the first and fifth entries.
      if (h5 < h1)
        for (int k = 2; k <= 5; ++k) {
          PlotState(*this, P_, uP(Pk[k]), h_, h1 + ((k - 1) / 5.0) * (h1 - h5));
          info(k) = Res(s_);
        }
      RoundStep(Info, 5, ID == 100);
      nilPointers();
      return;
    }

    // ---- saturation lines ----
    case 11: case 61: {
      Checking = false;
      Curve c(X, Y, {s_, Code == 11 ? T_ : h_}, 35);
      const double Tm = (Tlo + Tc) / 2;
      double T30 = Tlo;
      for (int i = 1; i <= 30; ++i) {
        const double T = Code == 11 ? Tgrid(i - 1, 30) : Tm + (i / 35.0) * (Tc - Tm);
        if (i == 30) T30 = T;
        c.Counted(PlotState(*this, T_, uT(T), x_, 0));
      }
      // The dome is flat and strongly curved near its top, so the gap left by the grid is closed
      // in shrinking steps. For code 11 with Tlo = 200 and Tc = 500 K, T30 is 490 K and the extra
      // points lie at 495, 497.5, 499 and 499.8 K. The last point stays just under Tc, where a
      // quality still has a meaning.
      for (double f : {0.5, 0.75, 0.9, 0.98}) c.Counted(PlotState(*this, T_, uT(T30 + f * (Tc - T30)), x_, 0));
      c.Counted(PlotState(*this, T_, uT(Tc - 1e-6), x_, 0));
      N = c.n;
      return;
    }
    case 12: case 62: {
      Curve c(X, Y, {s_, Code == 12 ? T_ : h_}, 34);
      // The vapour line starts from the liquid state just under Tc, the same state that ends the
      // liquid line, so the two curves meet without a gap.
      PlotState(*this, T_, uT(Tc - 1e-6), x_, 0);
      c.Fixed(1);
      const double fs[3] = {0.998, 0.99, 0.98};
      for (int i = 2; i <= 4; ++i) {
        PlotState(*this, T_, uT(Tlo + fs[i - 2] * (Tc - Tlo)), x_, 1);
        c.Fixed(i);
      }
      for (int i = 5; i <= 34; ++i) {
        PlotState(*this, T_, uT(Tgrid(34 - i, 30)), x_, 1);
        c.Fixed(i);
      }
      N = 34;
      return;
    }
    case 21: case 71: {
      Checking = false;
      Curve c(X, Y, {Code == 21 ? v_ : h_, T_}, 36);
      const double T30 = Tgrid(29, 30);
      for (int i = 1; i <= 30; ++i) c.Counted(PlotState(*this, T_, uT(Tgrid(i - 1, 30)), x_, 0));
      for (int i = 31; i <= 36; ++i) {
        // The distance to Tc shrinks with the square of the remaining steps: if T30 is 10 K below
        // Tc, points 31 to 35 lie about 6.9, 4.4, 2.5, 1.1 and 0.3 K below it.
        const double T = Tc - ((36.0 - i) * (36.0 - i) / 36) * (Tc - T30) - 1e-6;
        c.Counted(PlotState(*this, T_, uT(T), x_, 0));
      }
      N = c.n;
      return;
    }
    case 22: case 72: {
      Curve c(X, Y, {Code == 22 ? v_ : h_, T_}, 36);
      const double T30 = Tgrid(29, 30);
      for (int i = 1; i <= 6; ++i) {
        const double T = Tc - ((i - 1.0) * (i - 1.0) / 36) * (Tc - T30) - 1e-6;
        c.Counted(PlotState(*this, T_, uT(T), x_, i == 1 ? 0 : 1));
      }
      for (int i = 7; i <= 36; ++i) c.Counted(PlotState(*this, T_, uT(Tgrid(36 - i, 30)), x_, 1));
      N = c.n;
      return;
    }
    case 31: case 41: {
      Checking = false;
      Curve c(X, Y, {Code == 31 ? v_ : h_, P_}, 36);
      const double P30 = Pgrid(29, 30);
      for (int i = 1; i <= 30; ++i) {
        PlotState(*this, P_, uP(Pgrid(i - 1, 30)), x_, 0);
        c.Fixed(i);
      }
      for (int i = 31; i <= 36; ++i) {
        PlotState(*this, P_, uP(Pc - 1e-6 - ((36.0 - i) * (36.0 - i) / 25) * (Pc - P30)), x_, 0);
        c.Fixed(i);
      }
      // Points are stored by index whether or not their state succeeded, so the count is fixed; a
      // failed state leaves its 999 values in its position.
      N = 36;
      return;
    }
    case 32: case 42: {
      Curve c(X, Y, {Code == 32 ? v_ : h_, P_}, 36);
      const double P30 = Pgrid(29, 30);
      for (int i = 1; i <= 6; ++i) {
        PlotState(*this, P_, uP(Pc - 1e-6 - ((i - 1.0) * (i - 1.0) / 25) * (Pc - P30)), x_,
                  i == 1 ? 0 : 1);
        c.Fixed(i);
      }
      for (int i = 7; i <= 36; ++i) {
        PlotState(*this, P_, uP(Pgrid(36 - i, 30)), x_, 1);
        c.Fixed(i);
      }
      N = 36;
      return;
    }

    // ---- isobars ----
    case 13: case 63: case 73: {
      const double Pu = info(NCode), P = siP(Pu);
      const Axes ax = Code == 13 ? Axes{s_, T_} : Code == 63 ? Axes{s_, h_} : Axes{h_, T_};
      Curve c(X, Y, ax, 20);
      if (P <= Pc && Code != 63) {
        PlotState(*this, P_, Pu, x_, 0);
        c.Fixed(1);
        PlotState(*this, P_, Pu, x_, 1);
        c.Fixed(2);
        // Taken before the next PlotState replaces the result. Inside the dome the isobar needs
        // only its two ends; the remaining 18 points step in entropy from here to the state at
        // Thi.
        const double sg = Res(s_);
        PlotState(*this, T_, uT(Thi), P_, Pu);
        const double sTop = Res(s_);
        for (int i = 3; i <= 20; ++i)
          c.Counted(PlotState(*this, s_, sg + (sTop - sg) * (i - 2) / 18.0, P_, Pu));
        N = c.n;
        return;
      }
      PlotState(*this, T_, uT(Thi), P_, Pu);
      const double sHigh = Res(s_);
      double sLow;
      if (P > Pc || Code != 63) {
        double Ts = Thi - 0.05 * (Thi - Tlo);
        if (Ts > Tc) Ts = Tc - 0.35 * (Tc - Tlo);
        PlotState(*this, T_, uT(Ts), x_, 0);
        sLow = Res(s_);
      } else {
        // Reached only for code 63 at or below Pc. The isobar is drawn into the dome down to
        // quality 0.1, and without that state there is no lower limit and so no line.
        if (!PlotState(*this, P_, Pu, x_, 0.1)) { N = 0; return; }
        sLow = Res(s_);
      }
      for (int i = 1; i <= 20; ++i)
        c.Counted(PlotState(*this, s_, sHigh + ((i - 1) / 19.0) * (sLow - sHigh) * 1.001, P_, Pu));
      N = c.n;
      return;
    }
    case 23: {
      const double Pu = info(NCode), P = siP(Pu);
      Curve c(X, Y, {v_, T_}, 30);
      if (P <= Pc) {
        PlotState(*this, P_, Pu, x_, 0);
        c.Fixed(1);
        PlotState(*this, P_, Pu, x_, 1);
        c.Fixed(2);
        const double vg = Res(v_);
        PlotState(*this, T_, uT(Thi), P_, Pu);
        const double vTop = Res(v_);
        for (int i = 3; i <= 30; ++i)
          c.Counted(PlotState(*this, P_, Pu, v_, vg + (vTop - vg) * (i - 2) / 28.0));
      } else {
        // Above Pc the isobar has no saturated ends, so the saturated liquid volume a little below
        // Tc serves as its lower limit. The factor 1.001 in the loop carries the last point just
        // past it.
        PlotState(*this, T_, uT(Tc - 0.05 * (Tc - Tlo)), x_, 0);
        const double vLow = Res(v_);
        PlotState(*this, T_, uT(Thi), P_, Pu);
        const double vHigh = Res(v_);
        for (int i = 1; i <= 30; ++i)
          c.Counted(PlotState(*this, P_, Pu, v_, vHigh + ((i - 1) / 29.0) * (vLow - vHigh) * 1.001));
      }
      N = c.n;
      return;
    }

    // ---- isotherms ----
    case 33: {
      const double Tu = info(NCode), T = siT(Tu);
      const double Ptop = std::min(10 * Pc, PCorrMax);
      if (T <= Tc) {
        Curve c(X, Y, {v_, P_}, 76);
        PlotState(*this, T_, Tu, x_, 0);
        const double Psat = siP(Res(P_));
        // The last of these pressures is one step short of Psat. Temperature and pressure do not
        // fix the quality on the saturation line, so the two ends are computed from T and x
        // instead.
        for (int i = 1; i <= 16; ++i) {
          const double P = std::exp(std::log(Ptop) + ((i - 1) / 16.0) * (std::log(Psat) - std::log(Ptop)));
          PlotState(*this, P_, uP(P), T_, Tu);
          c.Fixed(i);
        }
        PlotState(*this, T_, Tu, x_, 0);
        c.Fixed(17);
        PlotState(*this, T_, Tu, x_, 1);
        c.Fixed(18);
        const double Pdew = siP(Res(P_));
        // An extra point at 0.3 of a step below the dew pressure follows the curve where it leaves
        // the dome; the 57 full steps after it end at Plo.
        PlotState(*this, P_, uP(std::exp(std::log(Pdew) + 0.3 * (std::log(Plo) - std::log(Pdew)) / 57)), T_, Tu);
        c.Fixed(19);
        for (int i = 20; i <= 76; ++i) {
          PlotState(*this, P_, uP(std::exp(std::log(Pdew) + ((i - 19) / 57.0) * (std::log(Plo) - std::log(Pdew)))), T_, Tu);
          c.Fixed(i);
        }
        N = 76;
      } else {
        Curve c(X, Y, {v_, P_}, 76);
        PlotState(*this, P_, uP(Pc - 10), x_, 1);
        const double vA = Res(v_);
        PlotState(*this, P_, uP(Plo), x_, 1);
        const double vB = Res(v_);
        // Above Tc the isotherm is stepped in volume, from vA up to vB in equal ratios. Both are
        // already in the user's units and go back in unconverted.
        for (int i = 1; i <= 76; ++i)
          c.Counted(PlotState(*this, T_, Tu, v_, std::exp(std::log(vB) + ((76.0 - i) / 75) * (std::log(vA) - std::log(vB)))));
        N = c.n;
      }
      return;
    }
    case 43: {
      const double Tu = info(NCode), T = siT(Tu);
      const double Ptop = std::min(10 * Pc, PCorrMax);
      // The flag is off just for the range check of the line's own temperature and must be on
      // again before the first state, so that the points are computed as plot data.
      doingPropertyPlot = false;
      CheckRange(1, T);
      doingPropertyPlot = true;
      if (T <= Tc) {
        Curve c(X, Y, {h_, P_}, 46);
        PlotState(*this, T_, Tu, x_, 0);
        const double Pbub = siP(Res(P_));
        double Pdew = Pbub;
        // For a pure fluid one saturation pressure serves both branches; a blend has a lower dew
        // pressure, and its vapour branch must start from that.
        if (isBlend) {
          PlotState(*this, T_, Tu, x_, 1);
          Pdew = siP(Res(P_));
        }
        for (int j = 1; j <= 16; ++j) {
          const double P = std::exp(std::log(Ptop) + ((j - 1) / 16.0) * (std::log(Pbub) - std::log(Ptop)));
          c.Counted(PlotState(*this, P_, uP(P), T_, Tu));
        }
        const int cnt = c.n;
        PlotState(*this, T_, Tu, x_, 0);
        c.Fixed(cnt + 1);
        PlotState(*this, T_, Tu, x_, 1);
        c.Fixed(cnt + 2);
        // Liquid states that failed leave fewer than 16 points, and the vapour branch takes up the
        // free positions, so that the line still has 46. With cnt = 16 there are 27 steps down to
        // Plo, with cnt = 10 there are 33.
        const int m = 46 - cnt - 3;
        for (int i = cnt + 3; i <= 46; ++i) {
          const double frac = i == cnt + 3 ? 0.3 / m : double(i - cnt - 3) / m;
          PlotState(*this, P_, uP(std::exp(std::log(Pdew) + frac * (std::log(Plo) - std::log(Pdew)))), T_, Tu);
          c.Fixed(i);
        }
        N = 46;
      } else {
        Curve c(X, Y, {h_, P_}, 48);
        for (int i = 1; i <= 48; ++i)
          c.Counted(PlotState(*this, P_, uP(std::exp(std::log(Ptop) + (i / 48.0) * (std::log(Plo) - std::log(Ptop)))), T_, Tu));
        N = c.n;
      }
      return;
    }

    // ---- lines of constant quality ----
    case 14: case 24: case 64: case 74: case 34: case 44: {
      const double x = info(NCode);
      Axes ax{s_, T_};
      if (Code == 24) ax = {v_, T_};
      if (Code == 64) ax = {s_, h_};
      if (Code == 74) ax = {h_, T_};
      if (Code == 34) ax = {v_, P_};
      if (Code == 44) ax = {h_, P_};
      Curve c(X, Y, ax, 31);
      for (int i = 0; i <= 30; ++i) {
        if (Code == 14 || Code == 24) {
          // The grid starts at Thi, which may lie above Tc; Counted drops the states that fail
          // there, so the line begins at the first one that exists.
          c.Counted(PlotState(*this, T_, uT(Thi + (i / 30.0) * (Tlo - Thi)), x_, x));
        } else if (Code == 64 || Code == 74) {
          const double P = std::exp(std::log(0.9 * Pc) + (i / 30.0) * (std::log(Plo) - std::log(0.9 * Pc)));
          c.Counted(PlotState(*this, P_, uP(P), x_, x));
        } else {
          const double Ptop = Plo + 0.9 * (Pc - Plo);
          const double P = std::exp(std::log(Ptop) + (i / 30.0) * (std::log(Plo) - std::log(Ptop)));
          c.Counted(PlotState(*this, P_, uP(P), x_, x));
        }
      }
      N = c.n;
      return;
    }

    // ---- the second family ----
    case 16: {
      Checking = false;
      const double v = info(NCode);
      Curve c(X, Y, {s_, T_}, 36);
      // A volume with a saturated vapour state has a kink where it enters the dome. Half the
      // points then go to each side, and point 18 is computed from v and x so that it sits exactly
      // on the dew line. Otherwise 36 plain steps in temperature are used.
      if (PlotState(*this, v_, v, x_, 1)) {
        const double Tsat = siT(Res(T_));
        for (int i = 1; i <= 18; ++i) {
          const double T = Thi + ((i - 1) / 17.0) * (Tsat - Thi);
          // A large volume may reach saturation only below Tlo; this keeps such temperatures off
          // the plot.
          if (T < Tlo) continue;
          c.Counted(i == 18 ? PlotState(*this, v_, v, x_, 1) : PlotState(*this, T_, uT(T), v_, v));
        }
        for (int i = 1; i <= 18; ++i) {
          const double T = Tsat + (i / 18.0) * (Tlo - Tsat);
          if (T < Tlo) continue;
          c.Counted(PlotState(*this, T_, uT(T), v_, v));
        }
      } else {
        for (int i = 1; i <= 36; ++i) {
          const double T = Thi + (i / 36.0) * (Tlo - Thi);
          if (T < Tlo) continue;
          c.Counted(PlotState(*this, T_, uT(T), v_, v));
        }
      }
      N = c.n;
      return;
    }
    case 89: case 90: {
      const double h = info(NCode);
      const int refSlot = Code == 89 ? s_ : v_;
      Curve c(X, Y, {refSlot, T_}, 31);
      const double Ttop = (Tc + Thi) / 2;
      PlotState(*this, T_, uT(Tlo), x_, 0);
      // The saturated liquid at Tlo marks the left edge of the plot. Points not beyond it in s or
      // v are left out, as are those with a negative quality, the engine's flag for liquid.
      const double ref = Res(refSlot);
      for (int i = 0; i <= 30; ++i) {
        const bool ok = PlotState(*this, T_, uT(Ttop - (i / 30.0) * (Ttop - Tlo)), h_, h);
        // The enthalpy must be the one asked for (to the solver's accuracy).
        c.Counted(ok && Res(x_) >= 0 && Res(refSlot) > ref &&
                  std::fabs(Res(h_) - h) <= 1e-7 * (std::fabs(h) + 1));
      }
      N = c.n;
      return;
    }
    case 26: case 36: case 46: case 76: case 99: {
      const double s = info(NCode);
      Axes ax{v_, T_};
      if (Code == 36) ax = {v_, P_};
      if (Code == 46) ax = {h_, P_};
      if (Code == 76) ax = {h_, T_};
      Curve c(X, Y, ax, 32);
      for (int i = 0; i <= 30; ++i) {
        if (Code == 99) {
          // Code 99 steps in temperature from twice Tc down to Tlo; the other codes step in
          // pressure from 4 Pc down to Plo and keep only the states no hotter than Thi.
          c.Counted(PlotState(*this, T_, uT(2 * Tc + (i / 30.0) * (Tlo - 2 * Tc)), s_, s));
        } else {
          const double P = std::exp(std::log(4 * Pc) + (i / 30.0) * (std::log(Plo) - std::log(4 * Pc)));
          const bool ok = PlotState(*this, P_, uP(P), s_, s);
          c.Counted(ok && siT(Res(T_)) <= Thi);
        }
      }
      N = c.n;
      return;
    }
    default:
      return;  // not a request of this family: nothing changes
  }
}

// The property plot's request: the answer of PlotData, cut to its points.
void GenEOS::PlotRequest(int code, int& nCode, InfoArray& info, int& n, std::vector<double>& x,
                         std::vector<double>& y) {
  // PlotData leaves N alone for default values and unknown codes, so these answer with no points.
  n = 0;
  x.clear();
  y.clear();
  PlotData(code, nCode, info, n, x, y);
  // The count is held to what the arrays contain, so that the resizing below can only shorten
  // them, cutting off the unused zeros of a line with failed states.
  if (n < 0 || n > static_cast<int>(std::min(x.size(), y.size()))) n = static_cast<int>(std::min(x.size(), y.size()));
  x.resize(static_cast<size_t>(n));
  y.resize(static_cast<size_t>(n));
}

}  // namespace zor
