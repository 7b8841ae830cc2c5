// Property-plot data of ideal gases: the values that label the families of
// lines (isobars, isotherms, isochores, isentropes) and the points of each
// line, in the user's units, within the gas's plot range TLow..THigh.
#include <algorithm>
#include <cmath>

#include "core/errors.h"
#include "core/options.h"
#include "core/unitconv.h"
#include "properties/framework/idealgas.h"

namespace zor {

namespace {

// Answers the property plots of an ideal gas by code: the tens digit picks the diagram and the
// last digit the request. PlotRequest calls IdealGasPlots, which calls IdealG::PlotData, and that
// evaluates the gas's own property functions. Requests ending in 0 or 5 give the label values of a
// family of lines; those ending in 3 or 6 give the points of one line, chosen by its index among
// those labels. So the labels must be fetched first and passed back in.
constexpr int kPoints = 48;

// The limits are in the user's pressure unit. The unit switch comes last and overrides the choice
// made for the unit system.
void PressureRange(double& lo, double& hi) {
  lo = 10;
  hi = 1000;
  if (UnitInfo().Units == UnitType::Eng) lo = 1, hi = 100;
  switch (UnitInfo().PUnits) {
    case PUnitType::baratm: lo = 0.1, hi = 10; break;
    case PUnitType::Pa: lo = 10, hi = 1000000; break;
    case PUnitType::MPa: lo = 0.01, hi = 1; break;
    default: break;
  }
}

// Point i runs from 1 to 48: 1 gives a exactly and 48 gives b. The 47 is kPoints - 1 and must
// change with it. From 200 to 3500, point 2 is about 270.2.
double Lerp(double a, double b, int i) { return a + (i - 1) / 47.0 * (b - a); }
// Equal ratios instead of equal steps; both ends must be positive.
double LogLerp(double a, double b, int i) {
  return std::exp(std::log(a) + (i - 1) / 47.0 * (std::log(b) - std::log(a)));
}

}  // namespace

// The info array is used from index 1. For label requests ncode is the number of labels returned;
// for line requests it is an input, the index of the wanted label.
void IdealG::PlotData(int code, int& ncode, std::vector<double>& info, int& n,
                      std::vector<double>& x, std::vector<double>& y) {
  Checking = false;
  if (info.size() < 7) info.resize(7, 0.0);
  // Declares which two properties the next call receives. As used here, 1 is temperature, 2
  // pressure, 5 entropy and 6 specific volume; the order must match the argument list.
  auto in2 = [&](int vt1, int vt2) {
    NIndVar = 2;
    VarType = {vt1, vt2, 0};
  };
  auto lineArrays = [&]() {
    x.assign(kPoints, 0.0);
    y.assign(kPoints, 0.0);
    n = kPoints;
  };
  switch (code) {
    case 1:
      ncode = 4;
      info[1] = MW, info[2] = 0, info[3] = 0, info[4] = 0;
      return;
    case 10:
    case 20:
    case 60: {
      PropertyConversionOn = true;
      ncode = 4;
      const double p[4] = {100, 200, 500, 1000};
      for (int k = 0; k < 4; ++k) info[k + 1] = FromSI(Qty::Pressure, p[k]);
      return;
    }
    case 11: case 12: case 21: case 22: case 31: case 32: case 41: case 42: case 61: case 62:
      n = 0;
      x.clear();
      y.clear();
      return;
    case 30:
    case 40:
      PropertyConversionOn = true;
      ncode = 6;
      // Six evenly spaced isotherms, both ends included. For a range of 200 to 3500 K they are
      // 200, 860, 1520, 2180, 2840 and 3500 K.
      for (int k = 0; k <= 5; ++k) info[k + 1] = FromSI(Qty::Temperature, TLow + k * (THigh - TLow) / 5);
      x.clear();
      y.clear();
      return;
    case 15: {
      NIndVar = 2;
      VarType = {1, 2, 0};
      // The smallest volume is at the lowest temperature and highest pressure, the largest at the
      // opposite corner. The labels between are spaced logarithmically.
      double va = Volume({FromSI(Qty::Temperature, TLow), FromSI(Qty::Pressure, 1000), 0});
      double vb = Volume({FromSI(Qty::Temperature, THigh), FromSI(Qty::Pressure, 10), 0});
      ncode = 6;
      for (int k = 0; k <= 5; ++k)
        info[k + 1] = k == 0 ? va : (k == 5 ? vb : std::exp(std::log(va) + k / 5.0 * (std::log(vb) - std::log(va))));
      return;
    }
    case 25: {
      in2(1, 6);
      double s1 = Entropy({FromSI(Qty::Temperature, TLow), FromSI(Qty::SpecificVolume, 1000), 0});
      double s2 = Entropy({FromSI(Qty::Temperature, THigh), FromSI(Qty::SpecificVolume, 0.001), 0});
      // The first label lies a twelfth of the span above s1, rounded to one decimal. With s1 = 6
      // and s2 = 12, f is 6.5, d is 0.9 and the last label is 11.0.
      double f = std::nearbyint(10 * (s1 + 0.5 * (s2 - s1) / 6)) / 10;
      double d = std::nearbyint(10 * (s2 - f) / 6) / 10;
      if (d == 0) d = std::nearbyint(100 * (s2 - f)) / 100;
      ncode = 6;
      for (int k = 0; k <= 5; ++k) info[k + 1] = f + k * d;
      return;
    }
    case 35:
    case 45: {
      in2(1, 2);
      double s1 = Entropy({FromSI(Qty::Temperature, TLow), FromSI(Qty::Pressure, 500), 0});
      double s2 = Entropy({FromSI(Qty::Temperature, THigh), FromSI(Qty::Pressure, 1000), 0});
      // Lower pressure means higher entropy, so the upper end is taken again at 100 kPa when the
      // first choice falls below s1.
      if (s2 < s1) s2 = Entropy({FromSI(Qty::Temperature, THigh), FromSI(Qty::Pressure, 100), 0});
      double f = std::nearbyint(10 * (s1 + (1.5 / 6) * (s2 - s1))) / 10;
      double d = std::nearbyint(10 * (s2 - s1) / 6) / 10;
      // A narrow span can round to a step of zero, which would put all six labels on one value.
      if (d == 0) d = s2 - s1;
      ncode = 6;
      for (int k = 0; k <= 5; ++k) info[k + 1] = f + k * d;
      return;
    }
    default: break;
  }

  // Line requests.
  const bool temperatureLine = code == 13 || code == 23 || code == 63 || code == 16 || code == 26;
  const bool pressureLine = code == 33 || code == 43 || code == 36 || code == 46;
  if (!temperatureLine && !pressureLine) return;
  // Without a valid label index, the point arrays and n stay as they were.
  if (ncode < 1 || ncode >= static_cast<int>(info.size())) return;
  PropertyConversionOn = true;
  // Already in the user's units, as the labels were converted when they were made.
  const double sel = info[ncode];
  lineArrays();
  if (temperatureLine) {
    const bool down = code == 16 || code == 26;
    const double a = down ? THigh : TLow, b = down ? TLow : THigh;
    for (int i = 1; i <= kPoints; ++i) {
      double T = FromSI(Qty::Temperature, Lerp(a, b, i));
      if (down) {
        // Clears the error at each point, so that one failed point does not affect the next.
        ErrorState = 0;
        MessageHelpContext = 0;
      }
      double xv = 0;
      switch (code) {
        case 13: in2(1, 2); xv = Entropy({T, sel, 0}); break;
        case 23: in2(1, 2); xv = Volume({T, sel, 0}); break;
        case 63: {
          in2(1, 2);
          xv = Entropy({T, sel, 0});
          // The enthalpy of an ideal gas depends on temperature alone, so only the first argument
          // counts. The next pass sets two arguments again through in2.
          NIndVar = 1;
          y[i - 1] = Enthalpy({T, sel, 0});
          break;
        }
        case 16: in2(6, 1); xv = Entropy({sel, T, 0}); break;
        case 26: in2(5, 1); xv = Volume({sel, T, 0}); break;
      }
      x[i - 1] = xv;
      if (code != 63) y[i - 1] = T;
    }
    return;
  }
  double plo, phi;
  PressureRange(plo, phi);
  int kept = 0;
  for (int i = 1; i <= kPoints; ++i) {
    const bool logSpaced = code == 33 || code == 46;
    double P = logSpaced ? LogLerp(plo, phi, i) : Lerp(plo, phi, i);
    ErrorState = 0;
    MessageHelpContext = 0;
    double xv = 0;
    switch (code) {
      case 33: in2(1, 2); xv = Volume({sel, P, 0}); break;
      case 43: NIndVar = 1; VarType = {1, 2, 0}; xv = Enthalpy({sel, P, 0}); break;
      case 36:
      case 46: {
        in2(5, 2);
        xv = code == 36 ? Volume({sel, P, 0}) : Enthalpy({sel, P, 0});
        double T = ToSI(Qty::Temperature, Temperature({sel, P, 0}));
        // Skipping leaves kept unchanged, so the arrays stay without gaps. An isentrope is thus
        // cut off where it leaves the gas's temperature range.
        if (ErrorState > 0 || T < TLow || T > THigh) continue;
        break;
      }
    }
    x[kept] = xv;
    y[kept] = P;
    ++kept;
  }
  n = kept;
  x.resize(kept);
  y.resize(kept);
}

}  // namespace zor

#include "properties/framework/idealgas_plots.h"

namespace zor {

// Returns false, with the arguments untouched, for a code outside the list.
bool IdealGasPlots(IdealG& obj, int code, int& nCode, InfoArray& info, int& n, PropertyPlotCurve& curve) {
  static constexpr int kCodes[] = {1,  10, 11, 12, 13, 15, 16, 20, 21, 22, 23, 25, 26, 30, 31,
                                   32, 33, 35, 36, 40, 41, 42, 43, 45, 46, 60, 61, 62, 63};
  bool known = false;
  for (int c : kCodes) known = known || c == code;
  if (!known) return false;
  // Shifts the caller's values by one place for PlotData, which counts from 1; they are shifted
  // back after the call.
  std::vector<double> values(info.size() + 1, 0.0);
  for (size_t i = 0; i < info.size(); ++i) values[i + 1] = info[i];
  std::vector<double> x, y;
  int points = n;
  obj.PlotData(code, nCode, values, points, x, y);
  for (size_t i = 0; i < info.size(); ++i) info[i] = values[i + 1];
  const int request = code % 10;
  if (code != 1 && (request == 3 || request == 6)) {  // a line: its points
    n = points;
    curve.allocated = true;
    curve.x = std::move(x);
    curve.y = std::move(y);
  } else if (code != 1 && (request == 1 || request == 2 || code == 30 || code == 40)) {
    // For codes 30 and 40 the caller's n is left alone, as those return labels.
    if (request != 0) n = 0;  // no saturation lines
    curve.allocated = false;
    curve.x.clear();
    curve.y.clear();
  }
  return true;
}

// The property plot's request: the answer of IdealGasPlots, its point arrays handed
// to the caller; a code the family does not answer gives no points.
void IdealG::PlotRequest(int code, int& nCode, InfoArray& info, int& n, std::vector<double>& x,
                      std::vector<double>& y) {
  // Starting from an unallocated curve and n = 0 means a label request ends with empty arrays.
  PropertyPlotCurve curve;
  n = 0;
  const bool known = IdealGasPlots(*this, code, nCode, info, n, curve);
  if (!known || !curve.allocated) n = 0;
  x = known && curve.allocated ? std::move(curve.x) : std::vector<double>{};
  y = known && curve.allocated ? std::move(curve.y) : std::vector<double>{};
  // Keeps n within both arrays, so a caller can index x and y up to n.
  if (n > static_cast<int>(std::min(x.size(), y.size()))) n = static_cast<int>(std::min(x.size(), y.size()));
  x.resize(static_cast<size_t>(n));
  y.resize(static_cast<size_t>(n));
}

}  // namespace zor
