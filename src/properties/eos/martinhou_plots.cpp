// Points of the property diagrams of the Martin-Hou fluids (T-s, T-v, P-v,
// P-h, h-s) for the property-plot dialog: default values of the families of
// lines, the saturation lines and the points of one line. Limits and spacing
// are in English units; values are exchanged in the user's units.
#include "properties/eos/martinhou_plots.h"

#include <algorithm>
#include <cmath>

#include "core/abort.h"
#include "core/arith.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/unitconv.h"

namespace zor {

namespace {

constexpr int kMaxRetries = 400;  // bound of the saturation-point retries

// Serves one plot request. It keeps references to the fluid object and the curve, so it must not
// outlive either. The limits Tc, Pc, Tlo and Plo stay in English units, while the result slots and
// stored points are in the user's units; each crossing goes through FromE or ToE.
class Plotter {
 public:
  Plotter(R11& o, PropertyPlotCurve& c) : o_(o), c_(c) {
    // The fluid is selected before FreonQQ is read, because that table is shared and holds the
    // constants of the selected fluid.
    SelectFreonFluid(o.RefNo, o.PropDataPtr);
    Tc = FreonQQ[MHQ::Tc];
    Pc = FreonQQ[MHQ::Pc];
    vc = FreonQQ[MHQ::vc];
    // A TPlotMin within 1 of -999 counts as not set. The lower limit is then the smaller of 420
    // and 0.65 Tc: Tc = 600 gives 390, Tc = 700 gives 420. Tlo has to be settled before the next
    // line, which may take the vapour pressure there.
    Tlo = std::fabs(o.TPlotMin + 999) > 1 ? o.TPlotMin : MinReal(420.0, 0.65 * Tc);
    Plo = o.PPlotMin > 0 ? o.PPlotMin : MinReal(FreonVaporPressure(Tlo), 14.7);
    ClearError();
  }

  double Tc, Pc, vc, Tlo, Plo;

  // The converter changes its argument in place, so v is taken by value and the caller's number
  // stays untouched.
  double FromE(Qty q, double v) const {
    ConvertFromEnglish(q, v, o_.MW);
    return v;
  }
  double ToE(Qty q, double v) const {
    ConvertToEnglish(q, v, o_.MW);
    return v;
  }

  // One state from two inputs in the user's units; true when it exists. A
  // saturated state, or a liquid taken from one, above the limit of the
  // fluid's sound dome is no point of a line: it is dropped together with
  // the warning it raised, so that every line stops at the limit as the
  // saturation lines do. The warnings of the states kept go on.
  bool State(int c1, double v1, int c2, double v2) {
    int wanted = 4;
    if (c1 == 4 || c2 == 4) wanted = 3;
    SelectFreonFluid(o_.RefNo, o_.PropDataPtr);
    o_.NIndVar = 2;
    o_.VarType = {c1, c2, 0};
    CollectingWarningHost held;
    {
      // The member initializer notes the current host before the constructor body installs the
      // collecting one, and the destructor puts it back on every way out of the block. The block
      // closes before the kept warnings are passed on, so these reach the outer host and not the
      // collector itself.
      struct Hold {
        WarningHost& outer = Warnings();
        explicit Hold(WarningHost* h) { InstallWarningHost(h); }
        ~Hold() { InstallWarningHost(&outer); }
      } hold(&held);
      FreonState(o_.SubstanceNo, false, o_.isBlend, o_.MW, o_.PPlotMax, 2, wanted, c1, c2, v1, v2);
    }
    // A dropped state leaves ErrorState clear; only the return value tells it from a state that
    // was kept.
    if (ErrorState <= 0 && InBand()) return false;
    for (const std::string& w : held.items) Warnings().AddWarning(w);
    return ErrorState <= 0;
  }
  // The state just formed lies on the dome above its sound limit.
  bool InBand() {
    // Slot 1 is in the user's units and is converted before the comparison with Tc. The margin of
    // 1e-9 Tc keeps a state placed exactly at the limit from being lost to rounding in the unit
    // conversions. With Tc = 700 and a limit of 690, a saturated state at 695 is dropped and one
    // at 690 stays.
    const double x = Slot(7), T = ToE(Qty::Temperature, Slot(1));
    const bool onDome = x == -100 || (x >= 0 && x <= 1);
    return onDome && T > 0.9 * Tc && T <= Tc && T > Top() + 1e-9 * Tc;
  }
  // Highest pressure [psia] of a state of quality x on the sound dome: a
  // blend's dew pressure bounds its two-phase states and its vapour.
  double TopPressure(double x) {
    return x > 0 && o_.isBlend && FreonQQ[MHQ::G] > 0.001 ? FreonDewPressure(Top())
                                                          : FreonVaporPressure(Top());
  }
  double Slot(int code) const { return FreonResult[code]; }

  // A state of a line that polls for cancel first; false on failure.
  bool LineState(int c1, double v1, int c2, double v2) {
    // On cancel no state is computed, so the slots still hold the previous one. The error set here
    // makes the request end as failed, and the loops of the callers stop on AbortFlag.
    ClearError();
    PollAbort();
    if (AbortFlag) {
      SetError(kMsgCancelled);
      return false;
    }
    return State(c1, v1, c2, v2);
  }

  // Sets the flag without which PlotRequest hands over no points, and zero-fills room for n
  // points. Put ignores indices outside this room, so the count given here must cover the longest
  // form of the line. Counted lines may use less; PlotRequest cuts off the zeros left at the end.
  void Plan(int n) {
    c_.allocated = true;
    c_.x.assign(n, 0.0);
    c_.y.assign(n, 0.0);
  }
  void Put(int i, double x, double y) {
    if (i >= 1 && i <= static_cast<int>(c_.x.size())) {
      c_.x[i - 1] = x;
      c_.y[i - 1] = y;
    }
  }
  void PutSlots(int i, int xc, int yc) { Put(i, Slot(xc), Slot(yc)); }
  // Counted lines: a point is appended only when its state exists.
  void Append(int& n, int xc, int yc) {
    ++n;
    PutSlots(n, xc, yc);
  }

  // Step 0 is Tlo and step nt is Tc: with Tlo = 400, Tc = 700 and nt = 32, step 8 gives 475.
  double LinearStep(double i, double nt) const { return Tlo + (i / nt) * (Tc - Tlo); }
  // Even steps in the logarithm of pressure: from Plo = 10 to Pc = 1000, step 16 of 32 gives 100.
  // The last step stops at 0.998 Pc, just short of the critical point. Both limits must be
  // positive.
  double LogStep(double i, double nt) const {
    if (i >= nt) return 0.998 * Pc;
    return std::exp(std::log(Plo) + (i / nt) * (std::log(Pc) - std::log(Plo)));
  }

  // Saturated point at T [R] and quality x, retried 1 user degree lower
  // while it fails (at most kMaxRetries times). Answers the temperature used
  // (user's units).
  // The saturation lines end where the fluid's dome stops being sound.
  double SatPointAtT(int i, int xc, int yc, double TR, double x) {
    // The cap at the dome limit comes first, since State would refuse anything above it and spend
    // retries on the way down. The slots are stored on each pass, so the point holds the values of
    // the last try.
    double T = FromE(Qty::Temperature, MinReal(TR, Top()));
    for (int k = 0;; ++k) {
      PollAbort();
      ClearError();
      MessageHelpContext = 0;
      const bool ok = State(1, T, 7, x);
      PutSlots(i, xc, yc);
      if (ok || k >= kMaxRetries || AbortFlag) break;
      T -= 1;
    }
    return T;
  }
  // The same at P [psia], lowered by 5 user units while it fails.
  void SatPointAtP(int i, int xc, double Ppsia, double x) {
    double P = FromE(Qty::Pressure, MinReal(Ppsia, TopPressure(x)));
    for (int k = 0;; ++k) {
      PollAbort();
      ClearError();
      MessageHelpContext = 0;
      const bool ok = State(2, P, 7, x);
      PutSlots(i, xc, 2);
      // The last test keeps the pressure positive: a failing start at 12 tries 12, 7 and 2, then
      // stops.
      if (ok || k >= kMaxRetries || AbortFlag || P - 5 <= 0) break;
      P -= 5;
    }
  }

  // Highest temperature of a sound saturated state [R], sought once.
  double Top() {
    // Zero marks a limit not yet sought. The result is kept for the life of the Plotter, so the
    // search serves one fluid and one request.
    if (top_ <= 0) {
      SelectFreonFluid(o_.RefNo, o_.PropDataPtr);
      top_ = FreonSoundDomeTop(o_.isBlend);
    }
    return top_;
  }

  R11& o_;
  PropertyPlotCurve& c_;
  double top_ = 0;
};

// Axes of each diagram: the property codes of x and y.
void Axes(int diagram, int& xc, int& yc) {
  // The diagram number is code / 10. Codes 13 and 89 give 1 and 8, and both take the default axes,
  // so the constant-enthalpy line of code 89 is drawn on T-s.
  switch (diagram) {
    case 2: xc = 6; yc = 1; break;  // T-v
    case 3: xc = 6; yc = 2; break;  // P-v
    case 4: xc = 3; yc = 2; break;  // P-h
    case 6: xc = 5; yc = 3; break;  // h-s
    default: xc = 5; yc = 1; break; // T-s
  }
}

void TenthRounding(InfoArray& info, int n) {
  info[0] = std::nearbyint(10 * info[0]) / 10;
  double d = std::nearbyint(10 * (info[n - 1] - info[0]) / n) / 10;
  // A narrow span would round to a step of zero and make all lines coincide, so hundredths are
  // used: 0.4 to 0.51 with n = 4 gives a step of 0.03.
  if (d == 0) d = std::nearbyint(100 * (info[n - 1] - info[0]) / n) / 100;
  for (int k = 2; k <= n; ++k) info[k - 1] = info[k - 2] + d;
}

}  // namespace

// Codes for default values fill info and set nCode. Codes for a line with a parameter work the
// other way round: they read its value from info at position nCode, in the user's units, and fill
// curve and n. False means the code is not answered.
bool MartinHouPlots(R11& obj, int code, int& nCode, InfoArray& info, int& n, PropertyPlotCurve& curve) {
  if (!obj.PropDataPtr) return false;
  const bool isDefault = code == 1 || code % 10 == 0 || code == 15 || code == 25 ||
                         code == 35 || code == 45 || code == 88;
  const bool answered =
      code == 1 || (code >= 10 && code <= 16) || (code >= 20 && code <= 26) ||
      (code >= 30 && code <= 36) || (code >= 40 && code <= 46) || (code >= 60 && code <= 64) ||
      code == 88 || code == 89;
  if (!answered) return false;
  // Plot states keep no object flags of the call that asked.
  const int keepN = obj.NIndVar;
  const auto keepVT = obj.VarType;
  // Runs at every return below, so the two fields are restored however a case ends.
  struct Restore {
    R11& o;
    int n;
    std::array<int, 3> vt;
    ~Restore() {
      o.NIndVar = n;
      o.VarType = vt;
    }
  } restore{obj, keepN, keepVT};

  Plotter p(obj, curve);
  const double Tc = p.Tc, Pc = p.Pc, Tlo = p.Tlo, Plo = p.Plo;
  int xc = 5, yc = 1;
  Axes(code / 10, xc, yc);
  if (isDefault && code != 1 && code != 15 && code != 88) {
    curve = PropertyPlotCurve{};
  }
  auto I = [&](int k) -> double& { return info[k - 1]; };

  switch (code) {
    case 1: {
      nCode = 4;
      I(1) = obj.MW;
      I(2) = p.FromE(Qty::Temperature, Tc);
      I(3) = p.FromE(Qty::Pressure, Pc);
      I(4) = Pc * p.vc / (FreonQQ[MHQ::R] * Tc);
      return true;
    }
    case 10:
    case 20:
      nCode = 4;
      // Quarter steps from Tc down to Tlo: limits of 700 and 400 give the vapour pressures at 625,
      // 550, 475 and 400.
      for (int k = 1; k <= 4; ++k) I(k) = p.FromE(Qty::Pressure, FreonVaporPressure(Tc - (Tc - Tlo) * k / 4));
      return true;
    case 60: {
      nCode = 6;
      const double a = 0.9 * Pc, b = MinReal(1.0, FreonVaporPressure(Tlo));
      for (int k = 1; k <= 6; ++k)
        I(k) = p.FromE(Qty::Pressure, std::exp(std::log(a) + (k - 1) / 5.0 * (std::log(b) - std::log(a))));
      return true;
    }
    case 30:
    case 40:
      nCode = 4;
      for (int k = 1; k <= 4; ++k) {
        // On entry I(k) is a fraction of the logarithmic span, and it is replaced by a
        // temperature. With Pc = 1000 and Plo = 10, a fraction of 0.5 stands for 100 psia. A
        // second call needs fresh fractions.
        const double Pk = std::exp(std::log(Pc) - I(k) * (std::log(Pc) - std::log(Plo)));
        // Within 1 psia of the critical pressure Tc is taken directly, without the saturation
        // solution.
        const double Tk = std::fabs(Pk - Pc) < 1 ? Tc : FreonSatTemperature(Pk);
        I(k) = p.FromE(Qty::Temperature, Tk);
      }
      return true;
    case 15: {
      nCode = 6;
      obj.Checking = false;
      const double T = p.FromE(Qty::Temperature, Tlo);
      ClearError();
      p.State(1, T, 7, 0.01);
      // Each state overwrites the same slots, so the first volume is saved before the next call.
      const double a = p.Slot(6);
      ClearError();
      p.State(1, T, 7, 1);
      const double b = p.Slot(6);
      for (int k = 1; k <= 6; ++k)
        I(k) = std::exp(std::log(a) + (k - 1) / 5.0 * (std::log(b) - std::log(a)));
      return true;
    }
    case 88: {
      nCode = 6;
      ClearError();
      p.State(1, p.FromE(Qty::Temperature, Tlo + 0.2 * (Tc - Tlo)), 7, 0.01);
      const double h1 = p.Slot(3);
      ClearError();
      p.State(1, p.FromE(Qty::Temperature, Tlo + 0.8 * (Tc - Tlo)), 7, 1);
      const double h2 = p.Slot(3);
      for (int k = 1; k <= 6; ++k) I(k) = h1 + ((k - 1) / 5.0) * (h2 - h1);
      return true;
    }
    case 25: {
      nCode = 4;
      ClearError();
      p.State(2, p.FromE(Qty::Pressure, 0.5 * Pc), 7, 0.9);
      I(1) = p.Slot(5);
      ClearError();
      p.State(1, p.FromE(Qty::Temperature, Tc), 2, p.FromE(Qty::Pressure, 0.5 * Pc));
      I(4) = p.Slot(5);
      TenthRounding(info, 4);
      return true;
    }
    case 35: {
      nCode = 4;
      ClearError();
      p.State(2, p.FromE(Qty::Pressure, MinReal(0.9 * Pc, p.TopPressure(1))), 7, 1);
      I(1) = p.Slot(5);
      ClearError();
      p.State(2, p.FromE(Qty::Pressure, Plo), 7, 1);
      const double vg = p.Slot(6);
      ClearError();
      p.State(2, p.FromE(Qty::Pressure, Plo), 6, 1.2 * vg);
      I(4) = p.Slot(5);
      TenthRounding(info, 4);
      return true;
    }
    case 45: {
      nCode = 5;
      double P[6], h[6];
      for (int k = 1; k <= 5; ++k) {
        // Midpoints of five equal logarithmic steps: Pc = 1000 and Plo = 10 give about 631 for k =
        // 1 and 15.8 for k = 5.
        P[k] = std::exp(std::log(Pc) + ((k - 0.5) / 5) * (std::log(Plo) - std::log(Pc)));
        ClearError();
        p.State(2, p.FromE(Qty::Pressure, P[k]), 7, 1);
        I(k) = p.Slot(5);
        h[k] = p.Slot(3);
      }
      // When the saturated vapour has less enthalpy at the lowest pressure than at the highest,
      // entropies 2 to 5 are taken again at enthalpies above h[1]. With h[1] = 120 and h[5] = 100,
      // the targets run from 124 to 136.
      if (h[5] < h[1]) {
        for (int k = 2; k <= 5; ++k) {
          ClearError();
          p.State(2, p.FromE(Qty::Pressure, P[k]), 3, h[1] + ((k - 1) / 5.0) * (h[1] - h[5]));
          I(k) = p.Slot(5);
        }
      }
      TenthRounding(info, 5);
      return true;
    }
    default:
      break;
  }

  const bool blend = obj.isBlend;
  const double Tend = blend ? 1.0 : 0.0;
  switch (code) {
    case 11:
    case 61: {
      p.Plan(35);
      const double Tm = (Tlo + Tc) / 2;
      for (int i = 1; i <= 32; ++i) {
        const double T = code == 11 ? p.LinearStep(i - 1, 32) : Tm + (i / 35.0) * (Tc - Tm);
        p.SatPointAtT(i, xc, yc, T, 0);
      }
      p.SatPointAtT(33, xc, yc, Tlo + 0.96 * (Tc - Tlo), 0);
      p.SatPointAtT(34, xc, yc, Tlo + 0.98 * (Tc - Tlo), 0);
      p.SatPointAtT(35, xc, yc, Tc - 0.001 - Tend, 0);
      n = 35;
      return true;
    }
    case 12:
    case 62: {
      p.Plan(35);
      // The vapour line opens with a liquid point just under Tc, which joins it to the end of the
      // liquid line.
      const double T1 = p.SatPointAtT(1, xc, yc, Tc - 0.0001 - Tend, 0);
      if (code == 12) {
        const double y1 = curve.y[0];
        // Point 2 first serves as scratch for the vapour temperature near the top; the next calls
        // overwrite it with the quarter point. This works because y is temperature on T-s.
        p.SatPointAtT(2, xc, yc, Tc, 1);
        const double y2 = curve.y[1];
        p.SatPointAtT(2, xc, yc, p.ToE(Qty::Temperature, y1 + 0.25 * (y2 - y1)), 1);
        p.SatPointAtT(3, xc, yc, p.ToE(Qty::Temperature, y1 + 0.5 * (y2 - y1)), 1);
      } else {
        // On h-s the y values are enthalpies, so the temperature answered by SatPointAtT is used
        // instead.
        const double T1R = p.ToE(Qty::Temperature, T1);
        p.SatPointAtT(2, xc, yc, T1R, 1);
        p.SatPointAtT(3, xc, yc, T1R - 0.001, 1);
      }
      for (int i = 4; i <= 35; ++i) p.SatPointAtT(i, xc, yc, p.LinearStep(35 - i, 32), 1);
      n = 35;
      return true;
    }
    case 21: {
      p.Plan(34);
      for (int i = 1; i <= 32; ++i) p.SatPointAtT(i, xc, yc, p.LinearStep(i - 1, 32), 0);
      p.SatPointAtT(33, xc, yc, 0.99 * Tc, 0);
      p.Put(34, p.FromE(Qty::SpecificVolume, p.vc), p.FromE(Qty::Temperature, Tc));
      n = 34;
      return true;
    }
    case 22: {
      p.Plan(34);
      p.Put(1, p.FromE(Qty::SpecificVolume, p.vc), p.FromE(Qty::Temperature, Tc));
      p.SatPointAtT(2, xc, yc, Tc, 1);
      const double vm = (curve.x[1] + p.FromE(Qty::SpecificVolume, p.vc)) / 2;
      ClearError();
      // If no saturated vapour is found at the middle volume, the point stored just before stays.
      if (p.State(6, vm, 7, 1)) p.Put(2, vm, MinReal(p.Slot(1), p.FromE(Qty::Temperature, Tc)));
      for (int i = 3; i <= 34; ++i) p.SatPointAtT(i, xc, yc, p.LinearStep(34 - i, 32), 1);
      n = 34;
      return true;
    }
    case 31:
    case 41: {
      p.Plan(34);
      for (int i = 1; i <= 32; ++i) p.SatPointAtP(i, xc, p.LogStep(i, 32), 0);
      p.SatPointAtP(33, xc, 0.985 * Pc, 0);
      if (code == 31) {
        p.Put(34, p.FromE(Qty::SpecificVolume, p.vc), p.FromE(Qty::Pressure, Pc));
      } else {
        p.SatPointAtP(34, xc, 0.995 * Pc, 1);
        // Left in info for code 42, which starts its vapour line at this enthalpy. Code 41
        // therefore has to run first, on the same info array.
        I(10) = curve.x[33];
      }
      n = 34;
      return true;
    }
    case 32:
    case 42: {
      p.Plan(35);
      const double PcU = p.FromE(Qty::Pressure, Pc);
      if (code == 32) p.Put(1, p.FromE(Qty::SpecificVolume, p.vc), PcU);
      else p.Put(1, I(10), PcU);
      const double x1 = curve.x[0];
      // The saturated vapour at the 31st pressure step, the far end of the
      // intermediate points.
      p.SatPointAtP(35, xc, p.LogStep(31, 32), 1);
      const double x2 = curve.x[34], P2 = curve.y[34];
      int next = 2;
      for (int k = 1; k <= 2; ++k) {
        // Aims at one third and two thirds of the way: x1 = 100 and x2 = 130 give 110 and 120.
        const double aim = x1 - k * (x1 - x2) / 3;
        if (code == 32) {
          ClearError();
          if (p.State(6, aim, 7, 1)) {
            p.Put(next++, p.Slot(6), MinReal(p.Slot(2), PcU));
          }
        } else {
          double P = 0.9999 * PcU;
          bool ok = false;
          // Walks down from the critical pressure in tenths of the span to P2 and takes the first
          // state whose enthalpy exceeds the aim. Reaching P2 also ends the walk.
          for (int pass = 0; pass < 100; ++pass) {
            P -= (PcU - P2) / 10;
            ClearError();
            ok = p.State(2, P, 7, 1);
            if ((ok && p.Slot(3) > aim) || P <= P2) break;
          }
          if (ok) p.Put(next++, p.Slot(3), p.Slot(2));
        }
      }
      // Continues at the first free place, which is 2 to 4 depending on how many intermediate
      // points were found. The line thus has 33 to 35 points without a gap.
      for (int i = 1; i <= 32; ++i) p.SatPointAtP(next + i - 1, xc, p.LogStep(32 - i, 32), 1);
      n = next + 31;
      curve.x.resize(n);
      curve.y.resize(n);
      return true;
    }
    case 13:
    case 63: {
      p.Plan(32);
      const double P = I(nCode);
      const double PcU = p.FromE(Qty::Pressure, Pc);
      if (P <= PcU && code == 13) {
        p.LineState(2, P, 7, 0);
        p.PutSlots(1, xc, yc);
        p.LineState(2, P, 7, 1);
        p.PutSlots(2, xc, yc);
        const double sg = p.Slot(5);
        ClearError();
        p.State(2, p.FromE(Qty::Pressure, 0.9 * Pc), 1, p.FromE(Qty::Temperature, Tc + 0.3 * (Tc - Tlo)));
        double sTop = p.Slot(5);
        ClearError();
        p.State(1, p.FromE(Qty::Temperature, Tlo), 7, 1);
        // The larger entropy is the end of the vapour branch, so the line reaches at least to that
        // of saturated vapour at Tlo.
        sTop = MaxReal(sTop, p.Slot(5));
        for (int i = 3; i <= 32; ++i) {
          p.LineState(2, P, 5, sg + (sTop - sg) * (i - 2) / 30.0);
          p.PutSlots(i, xc, yc);
          if (AbortFlag) break;
        }
        n = 32;
        return true;
      }
      const double q = code == 13 || P > PcU ? 1.0 : 0.1;
      ClearError();
      if (code == 13 || P > PcU) p.State(1, p.FromE(Qty::Temperature, Tc - 0.0001), 7, 1);
      else p.State(2, P, 7, 0.1);
      const double sLow = p.Slot(5);
      ClearError();
      p.State(1, p.FromE(Qty::Temperature, Tlo), 7, q);
      double sHigh = p.Slot(5);
      ClearError();
      p.State(2, P, 1, p.FromE(Qty::Temperature, Tc + 0.25 * (Tc - Tlo)));
      sHigh = MaxReal(sHigh, p.Slot(5));
      n = 0;
      for (int i = 1; i <= 32 && !AbortFlag; ++i)
        if (p.LineState(2, P, 5, sHigh + (i / 32.0) * (sLow - sHigh))) p.Append(n, xc, yc);
      return true;
    }
    case 23: {
      p.Plan(32);
      const double P = I(nCode);
      const double Ttop = Tc + 0.25 * (Tc - Tlo);
      if (P <= p.FromE(Qty::Pressure, Pc)) {
        p.LineState(2, P, 7, 0);
        p.PutSlots(1, xc, yc);
        p.LineState(2, P, 7, 1);
        p.PutSlots(2, xc, yc);
        // Reads the vapour state formed just above; for a blend this is not the temperature of the
        // liquid point.
        const double Tsat = p.ToE(Qty::Temperature, p.Slot(1));
        for (int i = 3; i <= 32 && !AbortFlag; ++i) {
          p.LineState(2, P, 1, p.FromE(Qty::Temperature, Tsat + (Ttop - Tsat) * (i - 2) / 30.0));
          p.PutSlots(i, xc, yc);
        }
        n = 32;
        return true;
      }
      n = 0;
      for (int i = 1; i <= 32 && !AbortFlag; ++i)
        if (p.LineState(2, P, 1, p.FromE(Qty::Temperature, Tc + 5 + ((32 - i) / 31.0) * (Ttop - Tc))))
          p.Append(n, xc, yc);
      return true;
    }
    case 33:
    case 43: {
      p.Plan(40);
      const double T = I(nCode);
      const double Ptop = obj.PPlotMax > 0 ? obj.PPlotMax : 2.5 * Pc;
      if (p.ToE(Qty::Temperature, T) <= Tc) {
        ClearError();
        p.State(1, T, 7, 0);
        double Psat = p.ToE(Qty::Pressure, p.Slot(2));
        // The liquid points stop at 15/16 of the way to Psat. At saturation, pressure and
        // temperature no longer fix the state, so points 17 and 18 are formed from quality.
        for (int i = 1; i <= 16 && !AbortFlag; ++i) {
          const double P =
              std::exp(std::log(Ptop) + ((i - 1) / 16.0) * (std::log(Psat) - std::log(Ptop)));
          p.LineState(2, p.FromE(Qty::Pressure, P), 1, T);
          p.PutSlots(i, xc, yc);
        }
        p.LineState(1, T, 7, 0);
        p.PutSlots(17, xc, yc);
        p.LineState(1, T, 7, 1);
        p.PutSlots(18, xc, yc);
        // A blend's vapour pressure at T differs from that of its liquid, so the vapour branch
        // starts from the value just computed.
        if (blend) Psat = p.ToE(Qty::Pressure, p.Slot(2));
        const double L = std::log(Plo) - std::log(Psat);
        // An extra point at 0.3 of the first step, close to the dome.
        p.LineState(2, p.FromE(Qty::Pressure, std::exp(std::log(Psat) + 0.3 * L / 21)), 1, T);
        p.PutSlots(19, xc, yc);
        for (int i = 20; i <= 40 && !AbortFlag; ++i) {
          p.LineState(2, p.FromE(Qty::Pressure, std::exp(std::log(Psat) + ((i - 19) / 21.0) * L)), 1, T);
          p.PutSlots(i, xc, yc);
        }
        n = 40;
        return true;
      }
      // Point 1 is only scratch for the two volume bounds; the appended points overwrite it.
      p.SatPointAtP(1, xc, Pc - 1, 1);
      const double xA = curve.x[0];
      p.SatPointAtP(1, xc, Plo, 1);
      const double xB = curve.x[0];
      n = 0;
      for (int i = 1; i <= 40 && !AbortFlag; ++i) {
        bool ok;
        if (code == 33) {
          const double v = std::exp(std::log(xB) + ((40 - i) / 39.0) * (std::log(xA) - std::log(xB)));
          ok = p.LineState(1, T, 6, v);
        } else {
          const double P =
              std::exp(std::log(Plo) + 1.2 * ((40 - i) / 39.0) * (std::log(Pc) - std::log(Plo)));
          ok = p.LineState(1, T, 2, p.FromE(Qty::Pressure, P));
        }
        if (ok) p.Append(n, xc, yc);
      }
      return true;
    }
    case 14:
    case 24: {
      p.Plan(33);
      const double x = I(nCode);
      n = 0;
      for (int i = 0; i <= 32 && !AbortFlag; ++i)
        if (p.LineState(1, p.FromE(Qty::Temperature, 0.95 * Tc + (i / 32.0) * (Tlo - 0.95 * Tc)), 7, x))
          p.Append(n, xc, yc);
      return true;
    }
    case 64: {
      p.Plan(33);
      const double x = I(nCode);
      const double Pl = MinReal(1.0, FreonVaporPressure(Tlo));
      const double a = std::log(0.9 * Pc), Ptop = p.TopPressure(x);
      n = 0;
      for (int i = 0; i <= 32 && !AbortFlag; ++i) {
        const double P = MinReal(std::exp(a + (i / 32.0) * (std::log(Pl) - a)), Ptop);
        // Steps above the dome limit all collapse onto Ptop. Only the first is kept, so the line
        // starts at the limit without repeated points.
        if (i > 0 && P == Ptop) continue;
        if (p.LineState(2, p.FromE(Qty::Pressure, P), 7, x)) p.Append(n, xc, yc);
      }
      return true;
    }
    case 34:
    case 44: {
      p.Plan(42);
      const double x = I(nCode);
      const double Ptop = Plo + 0.9 * (Pc - Plo), Pdome = p.TopPressure(x);
      n = 0;
      for (int i = 0; i <= 41 && !AbortFlag; ++i) {
        const double P =
            MinReal(std::exp(std::log(Ptop) + (i / 41.0) * (std::log(Plo) - std::log(Ptop))), Pdome);
        if (i > 0 && P == Pdome) continue;
        if (p.LineState(2, p.FromE(Qty::Pressure, P), 7, x)) p.Append(n, xc, yc);
      }
      return true;
    }
    case 16: {
      p.Plan(32);
      obj.Checking = false;
      const double v = I(nCode);
      const double Thi = std::fabs(obj.TPlotMax + 999) > 1 ? obj.TPlotMax : 1.25 * Tc;
      ClearError();
      n = 0;
      // When saturated vapour of this volume exists, its temperature divides the line: 16 points
      // down to it and 16 below, so the bend at the dome is itself a point.
      if (p.State(6, v, 7, 1)) {
        const double Tsat = p.ToE(Qty::Temperature, p.Slot(1));
        for (int i = 1; i <= 16; ++i) {
          ClearError();
          if (p.State(1, p.FromE(Qty::Temperature, Thi + ((i - 1) / 15.0) * (Tsat - Thi)), 6, v)) p.Append(n, xc, yc);
        }
        for (int i = 1; i <= 16; ++i) {
          ClearError();
          if (p.State(1, p.FromE(Qty::Temperature, Tsat + (i / 16.0) * (Tlo - Tsat)), 6, v)) p.Append(n, xc, yc);
        }
      } else {
        for (int i = 1; i <= 32; ++i) {
          ClearError();
          if (p.State(1, p.FromE(Qty::Temperature, 1.25 * Tc + (i / 32.0) * (Tlo - 1.25 * Tc)), 6, v))
            p.Append(n, xc, yc);
        }
      }
      return true;
    }
    case 89: {
      p.Plan(31);
      const double h = I(nCode);
      n = 0;
      for (int i = 0; i <= 30 && !AbortFlag; ++i) {
        const double T = MinReal(Tc - (i / 30.0) * (Tc - Tlo), p.Top());
        if (i > 0 && T == p.Top()) continue;
        // Only states with quality from 0 to 1 are kept, so the line stays within the two-phase
        // region.
        if (p.LineState(1, p.FromE(Qty::Temperature, T), 3, h) && p.Slot(7) >= 0 &&
            p.Slot(7) <= 1)
          p.Append(n, xc, yc);
      }
      return true;
    }
    case 26:
    case 36:
    case 46: {
      p.Plan(43);
      const double s = I(nCode);
      const double Ptop = obj.PPlotMax > 0 ? obj.PPlotMax : 2.5 * Pc;
      n = 0;
      for (int i = 0; i <= 41 && !AbortFlag; ++i) {
        const double P = std::exp(std::log(Ptop) + (i / 41.0) * (std::log(Plo) - std::log(Ptop)));
        if (p.LineState(2, p.FromE(Qty::Pressure, P), 5, s)) p.Append(n, xc, yc);
      }
      return true;
    }
    default:
      return false;
  }
}

// The property plot's request: the answer of MartinHouPlots, its point arrays handed
// to the caller; a code the family does not answer gives no points.
void R11::PlotRequest(int code, int& nCode, InfoArray& info, int& n, std::vector<double>& x,
                      std::vector<double>& y) {
  PropertyPlotCurve curve;
  n = 0;
  const bool known = MartinHouPlots(*this, code, nCode, info, n, curve);
  if (!known || !curve.allocated) n = 0;
  x = known && curve.allocated ? std::move(curve.x) : std::vector<double>{};
  y = known && curve.allocated ? std::move(curve.y) : std::vector<double>{};
  // The count is held to the shorter array before both are cut to it, so x, y and n agree for the
  // caller.
  if (n > static_cast<int>(std::min(x.size(), y.size()))) n = static_cast<int>(std::min(x.size(), y.size()));
  x.resize(static_cast<size_t>(n));
  y.resize(static_cast<size_t>(n));
}

}  // namespace zor
