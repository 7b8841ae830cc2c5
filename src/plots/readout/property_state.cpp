/*
 * Builds the read-out text for a point on a property chart by asking a substance's property object
 * for further properties at that point. The chart's code chooses which two independent properties
 * x and y stand for, and StateAsker puts the questions one at a time, turning each failure into a
 * missing value. The property code works on global unit settings, a conversion switch and an error
 * state, so the caller's are saved first and put back at the end.
 */
#include "plots/readout/property_state.h"

#include <cmath>
#include <memory>
#include <optional>

#include "core/errors.h"
#include "core/numformat.h"
#include "core/options.h"
#include "core/property_object.h"
#include "core/unitconv.h"
#include "properties/framework/factory.h"

namespace zor {

namespace {

DecForm Form(uint8_t style, int digits) {
  DecForm f;
  f.Style = style;
  f.Digits = static_cast<int16_t>(digits);
  return f;
}

// Bits of a tab's UnitSettings.
namespace PlotUnits {
// The bits combine: 31 = 1 + 2 + 4 + 8 + 16 selects SI, CF, Mass and kP.
constexpr uint8_t Defined = 1, SI = 2, C = 4, Mass = 8, kPa = 16, Pa = 32, MPa = 64;
}

// The unit system, conversion switch and error state of the caller, put
// back on every way out.
class ScopedPropertyState {
 public:
  // Has to be constructed before the globals are changed, since it copies them at this moment.
  ScopedPropertyState() : units_(UnitInfo()), conversion_(PropertyConversionOn) {}
  ~ScopedPropertyState() {
    UnitInfo() = units_;
    PropertyConversionOn = conversion_;
    error_.Restore();
  }
  ScopedPropertyState(const ScopedPropertyState&) = delete;
  ScopedPropertyState& operator=(const ScopedPropertyState&) = delete;

 private:
  SavedErrorState error_;
  UnitInfoRec units_;
  bool conversion_;
};

void ApplyPlotUnits(uint8_t set) {
  // Without the Defined bit the tab has no units of its own, and the caller's stay in force.
  if ((set & PlotUnits::Defined) == 0) return;
  UnitInfoRec& u = UnitInfo();
  u.Units = (set & PlotUnits::SI) ? UnitType::SI : UnitType::Eng;
  u.TUnits = (set & PlotUnits::C) ? TUnitType::CF : TUnitType::KR;
  u.Specific = (set & PlotUnits::Mass) ? SpecificType::Mass : SpecificType::Molar;
  // Should several pressure bits be set, Pa goes before kPa and kPa before MPa; with none of them
  // the unit is baratm.
  u.PUnits = (set & PlotUnits::Pa)    ? PUnitType::Pa
             : (set & PlotUnits::kPa) ? PUnitType::kP
             : (set & PlotUnits::MPa) ? PUnitType::MPa
                                      : PUnitType::baratm;
}

// Asks one property of an object with the given independent properties.
struct StateAsker {
  PropertyObject& obj;
  std::array<int, 3> codes{};
  PropInfoItems values{};
  int count = 2;

  // The value, or nullopt when the operation set an error. oneVar: from the
  // first independent property alone.
  std::optional<double> Ask(PropertyOp op, bool oneVar = false) {
    // Cleared before each question, so that one failed property does not spoil those asked after
    // it.
    ClearError();
    obj.NIndVar = oneVar ? 1 : count;
    obj.VarType = oneVar ? std::array<int, 3>{codes[0], 0, 0} : codes;
    // A copy, so that zeroing the unused entries leaves `values` intact for the next question.
    PropInfoItems p = values;
    if (oneVar) p[1] = p[2] = 0;
    const double v = obj.Call(op, p);
    if (ErrorState != 0 || !std::isfinite(v)) return std::nullopt;
    return v;
  }
};

std::string Auto4(double v) { return FormatNumber(v, Form(DecStyle::Auto, 4)); }

}  // namespace

// Answers `s` with the state appended. `s` comes back unchanged for a substance of zero or less,
// when no property object can be made, and for an unknown code.
std::string PropertyStateTextOf(int substance, uint8_t unitSettings, int code, std::string s, double y, double x,
                                double chartPressure) {
  if (substance <= 0) return s;
  // Must come before the next three steps, which overwrite what it saves; as a local object it
  // also restores on the early returns.
  ScopedPropertyState keep;
  ClearError();
  PropertyConversionOn = true;
  ApplyPlotUnits(unitSettings);
  std::unique_ptr<PropertyObject> obj;
  try {
    obj = CreatePropertyObject(substance);
  } catch (...) {
    return s;
  }
  if (!obj) return s;
  obj->NIndVar = 2;
  obj->Checking = false;
  StateAsker ask{*obj};
  std::string out;
  // A missing value adds no text. The result lets a case stop when its first property already
  // fails.
  const auto add = [&](const char* label, std::optional<double> v, Qty q) {
    if (!v) return false;
    out += label + Auto4(*v) + " " + PropertyUnitsText(q);
    return true;
  };
  const auto addQuality = [&](std::optional<double> v) {
    // A value outside 0 to 1, such as 1.2, is left out, as is one that could not be found.
    if (v && *v >= 0 && *v <= 1) out += "   x=" + Auto4(*v);
  };
  const auto idealGas = [&] {
    const auto v = ask.Ask(PropertyOp::isIdealGas);
    // A failed question counts as not ideal, so the full set of properties is then used.
    return v && *v != 0;
  };
  try {
    switch (code) {
      case -11: case -13: {
        ask.codes = {1, 5, 0};
        ask.values = {y, x, 0};
        const bool ideal = idealGas();
        add("   P=", ask.Ask(PropertyOp::Pressure), Qty::Pressure);
        // For an ideal gas the enthalpy is asked from the first independent property alone, here y
        // under code 1, the temperature.
        add("   h=", ask.Ask(PropertyOp::Enthalpy, ideal), Qty::Enthalpy);
        if (!ideal) addQuality(ask.Ask(PropertyOp::Quality));
        add("   v=", ask.Ask(PropertyOp::Volume), Qty::SpecificVolume);
        break;
      }
      case -21: case -23: {
        ask.codes = {1, 6, 0};
        ask.values = {y, x, 0};
        const bool ideal = idealGas();
        add("   P=", ask.Ask(PropertyOp::Pressure), Qty::Pressure);
        add("   h=", ask.Ask(PropertyOp::Enthalpy, ideal), Qty::Enthalpy);
        if (!ideal) addQuality(ask.Ask(PropertyOp::Quality));
        add("   s=", ask.Ask(PropertyOp::Entropy), Qty::Entropy);
        break;
      }
      case -31: case -33: {
        ask.codes = {2, 6, 0};
        ask.values = {y, x, 0};
        const bool ideal = idealGas();
        add("   T=", ask.Ask(PropertyOp::Temperature), Qty::Temperature);
        // Asked with both properties even for an ideal gas: the first one here is code 2, the
        // pressure, which alone does not fix the enthalpy.
        add("   h=", ask.Ask(PropertyOp::Enthalpy), Qty::Enthalpy);
        if (!ideal) addQuality(ask.Ask(PropertyOp::Quality));
        add("   s=", ask.Ask(PropertyOp::Entropy), Qty::Entropy);
        break;
      }
      case -41: case -43: {
        ask.codes = {3, 2, 0};
        // x comes first here, unlike the cases above, so that it goes with code 3 and is the one
        // used when an ideal gas's temperature is asked from a single property.
        ask.values = {x, y, 0};
        const bool ideal = idealGas();
        add("   T=", ask.Ask(PropertyOp::Temperature, ideal), Qty::Temperature);
        add("   v=", ask.Ask(PropertyOp::Volume), Qty::SpecificVolume);
        if (!ideal) addQuality(ask.Ask(PropertyOp::Quality));
        add("   s=", ask.Ask(PropertyOp::Entropy), Qty::Entropy);
        break;
      }
      case -61: case -63: {
        ask.codes = {3, 5, 0};
        ask.values = {y, x, 0};
        const bool ideal = idealGas();
        // Without a temperature the remaining questions are skipped and no state text is added.
        if (!add("   T=", ask.Ask(PropertyOp::Temperature, ideal), Qty::Temperature)) break;
        add("   P=", ask.Ask(PropertyOp::Pressure), Qty::Pressure);
        add("   v=", ask.Ask(PropertyOp::Volume), Qty::SpecificVolume);
        if (!ideal) addQuality(ask.Ask(PropertyOp::Quality));
        break;
      }
      case -71: case -73: {
        ask.codes = {1, 3, 0};
        ask.values = {y, x, 0};
        if (!add("   P=", ask.Ask(PropertyOp::Pressure), Qty::Pressure)) break;
        add("   v=", ask.Ask(PropertyOp::Volume), Qty::SpecificVolume);
        // No ideal-gas test in this case; the range check in addQuality() alone decides whether x
        // is shown.
        addQuality(ask.Ask(PropertyOp::Quality));
        add("   s=", ask.Ask(PropertyOp::Entropy), Qty::Entropy);
        break;
      }
      case -51: case -59: {
        // The two codes have their axes swapped: temperature is x for -51 and y for -59.
        const double T = code == -51 ? x : y, w = code == -51 ? y : x;
        const double P = chartPressure;
        // Written as a negation so that a pressure that is not a number is turned away along with
        // a negative one.
        if (!(P >= 0)) break;
        // Three independent properties are needed here, so the count must be raised from 2 before
        // the first question.
        ask.count = 3;
        ask.codes = {1, 13, 2};
        ask.values = {T, w, P};
        const auto rh = ask.Ask(PropertyOp::RelHum);
        // A point outside 0 to 1 relative humidity gets no state text, and `s` is answered as it
        // came.
        if (!rh || *rh < 0 || *rh > 1) break;
        std::string chart = "T=" + FormatNumber(T, Form(DecStyle::FixedDecimal, 1)) + " " +
                            PropertyUnitsText(Qty::Temperature) + "   w=" + Auto4(w) + " ";
        chart += "   rh=" + FormatNumber(*rh, Form(DecStyle::FixedDecimal, 3));
        if (const auto h = ask.Ask(PropertyOp::Enthalpy))
          chart += "   h=" + Auto4(*h) + " " + PropertyUnitsText(Qty::Enthalpy);
        if (const auto wb = ask.Ask(PropertyOp::WetBulb))
          chart += "   WB=" + FormatNumber(*wb, Form(DecStyle::FixedDecimal, 1)) + " " +
                   PropertyUnitsText(Qty::Temperature);
        if (const auto dp = ask.Ask(PropertyOp::DewPoint))
          chart += "   DP=" + FormatNumber(*dp, Form(DecStyle::FixedDecimal, 1)) + " " +
                   PropertyUnitsText(Qty::Temperature);
        if (const auto v = ask.Ask(PropertyOp::Volume))
          chart += "   v=" + Auto4(*v) + " " + PropertyUnitsText(Qty::SpecificVolume);
        // This read-out replaces `s`, where the other cases append to it.
        return chart;
      }
      default: break;
    }
  } catch (...) {
    // A failure inside the property code ends the read-out of the state.
  }
  // What was collected before an exception is kept, so a state may be shown in part.
  return s + out;
}

}  // namespace zor
