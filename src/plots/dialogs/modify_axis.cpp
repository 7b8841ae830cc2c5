/*
 * Edits the scale, ticks, grid and label format of one axis of a 2D plot tab. Activate takes
 * backups and finds out how the curves share axes, SetDefaults fills the controls from one
 * representative curve and the tab's settings, and Apply checks the controls, stores them and
 * copies the result to the curves on the same axis. SwitchTo applies the present axis before
 * loading another, so several axes can change in one session. Ok then moves texts and objects to
 * the new scale, while Cancel restores the backups taken at the start.
 */
#include "plots/dialogs/modify_axis.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "core/document_state.h"
#include "core/errors.h"
#include "core/macro_recorder.h"
#include "core/model.h"
#include "core/numformat.h"
#include "core/numtext.h"
#include "core/values.h"
#include "equations/names.h"
#include "equations/vartable.h"
#include "plots/dialogs/plot_setup.h"
#include "plots/dialogs/remap.h"

namespace zor {

namespace {

// These values are stored in a curve's Style. Their order matters: SetDefaults tests for "fixed or
// exponential" with <= kAxisStyleFixed.
constexpr uint8_t kAxisStyleExp = 0, kAxisStyleFixed = 1, kAxisStyleHidden = 2, kAxisStyleAuto = 3;

// Half away from zero, as the dialog rounds typed counts and sizes.
long RoundHalfAway(double v) { return std::lround(v); }

bool ParseNumber(const std::string& text, double& v) {
  bool ok = false;
  v = ParseRealOrInf(text, ok);
  return ok;
}

// A Main variable that can stand for a scale value: it exists, is in use
// and has been given a value.
bool UsableScaleVariable(int k) {
  const BlockRec& b = MainBlock();
  return k >= 1 && k <= b.NVars() && b.Var(k).InUse != 0 && b.Var(k).Value != kCleared;
}

std::string Trimmed(const std::string& s) {
  size_t a = 0, e = s.size();
  while (a < e && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
  while (e > a && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(a, e - a);
}

}  // namespace

// Axis numbers run 0 for X2, 1 for X, 2 for Y and 3 for Y2, and they index the per-axis arrays in
// the plot settings. Case is ignored, and an unknown word gives -1.
int AxisNoFromWord(std::string_view word) {
  std::string w(word);
  for (char& c : w) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (w == "X") return 1;
  if (w == "Y") return 2;
  if (w == "Y2") return 3;
  if (w == "X2") return 0;
  return -1;
}

std::string AxisWord(int axisNo) {
  switch (axisNo) {
    case 0: return "X2";
    case 1: return "X";
    case 2: return "Y";
    default: return "Y2";
  }
}

// Refuses a missing tab, a tab without curves and a 3D plot, so the later methods can rely on a
// first curve.
bool ModifyAxisModel::Activate(int axisNo) {
  PlotTab* t = plots_.CurrentTab();
  if (t == nullptr || t->Curves.empty() || t->Is3D()) return false;
  plots_.Freshen(plots_.Current + 1);
  plots_.ClearUndo();
  plots_.MakeUndo(PlotUndo::Texts | PlotUndo::Objects | PlotUndo::Curves);
  // Cancel restores from these copies, so they are taken before SetDefaults, which may itself
  // change a curve.
  backupSettings_ = t->Settings;
  backupCurves_ = t->Curves;
  const PlotCurve& first = t->Curves[0];
  polar_ = first.PlotType == static_cast<uint8_t>(PlotKind::PolarPlot);
  band_ = first.PlotType == static_cast<uint8_t>(PlotKind::BandedPlot);
  hasY2_ = false;
  sameScale_ = false;
  for (size_t i = 1; i < t->Curves.size(); ++i) {
    const PlotCurve& c = t->Curves[i];
    // A later curve with a hidden Y scale and the first curve's Y limits marks left and right as
    // one common scale. Apply then passes Y changes on to both sides. The scan ends at the first
    // Y2 curve, after that curve has had this test too.
    if (c.Style[1] == kAxisStyleHidden && c.MinV[1] == first.MinV[1] && c.MaxV[1] == first.MaxV[1]) sameScale_ = true;
    if (c.YScale == 2) {
      hasY2_ = true;
      break;
    }
  }
  hasX2_ = t->X2ScaleExists();
  // A polar plot opens on axis 2 whatever was asked for.
  AxisNo = polar_ ? 2 : std::clamp(axisNo, 0, 3);
  SetDefaults();
  // The first curve's limits before any edit; Ok needs them as the old scale when it moves texts
  // and objects.
  holdMin_ = first.MinV;
  holdMax_ = first.MaxV;
  return true;
}

// Apply asks this as well, so an interval the dialog does not show is neither checked nor stored.
bool ModifyAxisModel::IntervalShown() const {
  if (polar_) return AxisNo != 1;
  return !Log && !band_;
}

void ModifyAxisModel::SetDefaults() {
  PlotTab& t = *plots_.CurrentTab();
  const PlotSettings& s = t.Settings;
  const PlotCurve& first = t.Curves[0];
  const size_t ax = static_cast<size_t>(AxisNo);
  AutoScalingEnabled = !band_ && first.TableNo >= 0 && !polar_;
  AutoScaling = AutoScalingEnabled && s.AutoAxisScaling[ax];
  // -1 means that no curve uses this axis. SetDefaults then returns early, and Apply stores
  // nothing while curve_ stays negative.
  curve_ = -1;
  if (AxisNo == 0 || AxisNo == 3) {
    cAxis_ = AxisNo == 0 ? 1 : 2;
    // The search starts at the second curve, so the first curve is never picked to represent X2 or
    // Y2.
    for (size_t i = 1; i < t.Curves.size(); ++i)
      if ((AxisNo == 0 ? t.Curves[i].XScale : t.Curves[i].YScale) == 2) {
        curve_ = static_cast<int>(i);
        break;
      }
    if (curve_ < 0) {
      ErrorBeep();
      return;
    }
  } else {
    curve_ = 0;
    cAxis_ = AxisNo;
  }
  const PlotCurve& c = t.Curves[static_cast<size_t>(curve_)];
  const size_t a = static_cast<size_t>(cAxis_ - 1);
  ScaleBy = AxisNo == 0 ? 0 : s.ScaleAxisBy[ax];
  Reverse = s.ReverseScale[ax];
  Ticks239 = c.Ticksat239[a] != 0;
  // Number format of the limits: a hidden scale borrows the first curve's.
  uint8_t style = c.Style[a];
  if (style == kAxisStyleHidden) style = first.Style[a] <= kAxisStyleFixed ? first.Style[a] : kAxisStyleAuto;
  const DecForm form{style, c.PlotDigits[a]};
  // Each axis owns three neighbouring entries of MinMaxVarNo: minimum, maximum, interval. For axis
  // 2 these are entries 6, 7 and 8.
  const size_t slot = ax * 3;
  auto shown = [&](size_t k, double v) {
    const int var = s.MinMaxVarNo[slot + k];
    // A limit tied to a usable variable shows the variable's name instead of a number, and one
    // such entry is enough to rule out automatic scaling.
    if (UsableScaleVariable(var)) {
      AutoScaling = false;
      AutoScalingEnabled = false;
      return MainBlock().Var(var).Name;
    }
    return FormatNumberUngrouped(v, form);
  };
  MinText = shown(0, c.MinV[a]);
  MaxText = shown(1, c.MaxV[a]);
  // A stored interval of 0 is worked out from the number of divisions: limits 0 and 100 with 5
  // major ticks give 20. With no ticks either, it stays 0, which avoids a division by zero.
  const double interval = c.Interval[a] != 0 || c.MajorTicks[a] == 0 ? c.Interval[a]
                                                                       : (c.MaxV[a] - c.MinV[a]) / c.MajorTicks[a];
  IntervalText = shown(2, interval);
  Log = c.LogLinear[a] == 1;
  if (polar_) {
    MinText = "0";
    if (AxisNo == 1) {
      MaxText = Log ? "2\u03C0" : "360";
      Segments = std::clamp<int>(c.MajorTicks[0], 2, 36);
      // On the circumferential axis ZeroLine holds two flags, 1 for zero at the top and 2 for
      // clockwise, so 3 means both.
      Clockwise = c.ZeroLine[0] >= 2;
      ZeroAtTop = c.ZeroLine[0] == 1 || c.ZeroLine[0] == 3;
    }
  }
  GridsOrTicks = true;
  GridLines = c.GridLines[a];
  int minor = c.MinorTicks[a];
  // A negative count says that the divisions are drawn as grid lines, not ticks. With grid lines
  // on, -4 shows as 4 with GridsOrTicks off, and the positive count goes back into the curve until
  // Apply sets the sign again.
  if (GridLines && minor < 0) {
    GridsOrTicks = false;
    minor = -minor;
    t.Curves[static_cast<size_t>(curve_)].MinorTicks[a] = static_cast<int16_t>(minor);
  }
  ZeroLine = c.ZeroLine[a] != 0;
  MinorText = std::to_string(std::max(minor, 0));
  ShowScale = c.Style[a] != kAxisStyleHidden;
  StyleLetter = c.Style[a] == kAxisStyleExp ? 'E' : c.Style[a] == kAxisStyleFixed ? 'F' : 'A';
  Digits = std::clamp<int>(c.PlotDigits[a], 0, 9);
  FontNo = s.AxisFontNo[ax];
  SizeText = std::to_string(s.AxisSizeNo[ax]);
  Bold = (s.AxisStyleNo[ax] & 1) != 0;
  Italic = (s.AxisStyleNo[ax] & 2) != 0;
  ColorNo = s.AxisColorNo[ax];
  Angle = s.Angle[ax];
  // Apply compares the edits with these texts to see whether the user typed something. An
  // untouched limit therefore keeps its full precision even if the text shows it rounded.
  shownMin_ = MinText;
  shownMax_ = MaxText;
}

// Ties a scale entry to a variable when the text is not a number. After a bad name, a declined
// question or a failed creation, the entry's link is set to 0 and false is returned; blank text
// and the X2 axis return false with the link unchanged.
bool ModifyAxisModel::TakeVariable(const std::string& text, int slot, const char* word) {
  PlotSettings& s = plots_.CurrentTab()->Settings;
  const std::string name = Trimmed(text);
  if (name.empty() || AxisNo == 0) return false;
  // CheckVariableName reports through ErrorState, so an older error must be cleared first or a
  // good name would be rejected.
  ClearError();
  CheckVariableName(name);
  if (ErrorState != 0) {
    ClearError();
    s.MinMaxVarNo[static_cast<size_t>(slot)] = 0;
    return false;
  }
  // A name that does not exist yet is created only after the user agrees.
  if (VariableIndexByName(MainBlock(), name) == 0) {
    SetPlaceholder(1, name);
    SetPlaceholder(2, word);
    if (Alert(LoadMessage(kMsgAllocateScaleVariable), kAlertWarningYesNo, true) != kModalYes) {
      s.MinMaxVarNo[static_cast<size_t>(slot)] = 0;
      return false;
    }
  }
  SetCurrentBlock(nullptr);
  const int k = FindOrAddVariable(name);
  if (k <= 0) {
    ClearError();
    s.MinMaxVarNo[static_cast<size_t>(slot)] = 0;
    return false;
  }
  s.MinMaxVarNo[static_cast<size_t>(slot)] = static_cast<int16_t>(k);
  // Marks the variable as having no value yet. UsableScaleVariable rejects kCleared, so the dialog
  // goes on showing the number until the variable gets a value.
  if (MainBlock().Var(k).Value == kNotSet) MainBlock().Var(k).Value = kCleared;
  return true;
}

namespace {

// Tells how many points of the curves drawn against the same axis as curve c
// (a: 0 X, 1 Y) a logarithmic scale cannot show, when there are any.
// The smallest and largest values above zero of the curves on c's axis a
// (lo > hi when there is none).
std::pair<double, double> PositiveRangeOnAxis(const PlotTab& t, const PlotCurve& c, size_t a) {
  // Starting with the low end above the high end makes an empty result recognisable: a single
  // accepted value is enough to bring lo <= hi.
  double lo = kNotSet, hi = -kNotSet;
  for (const PlotCurve& k : t.Curves) {
    if (a == 0 ? k.XScale != c.XScale : k.YScale != c.YScale) continue;
    const std::vector<double>& v = a == 0 ? k.X : k.Y;
    const size_t n = std::min(v.size(), static_cast<size_t>(std::max<int>(k.NPts, 0)));
    for (size_t i = 0; i < n; ++i) {
      if (!std::isfinite(v[i]) || v[i] == kNotSet || !(v[i] > 0)) continue;
      lo = std::min(lo, v[i]);
      hi = std::max(hi, v[i]);
    }
  }
  return {lo, hi};
}

// Counts the points at or below zero on the axis that c uses and shows one message with that count
// and the total. Points that are not set or not finite enter neither number, and no message
// appears when nothing is lost.
void TellPointsOffLogAxis(const PlotTab& t, const PlotCurve& c, size_t a) {
  int off = 0, all = 0;
  for (const PlotCurve& k : t.Curves) {
    if (a == 0 ? k.XScale != c.XScale : k.YScale != c.YScale) continue;
    const std::vector<double>& v = a == 0 ? k.X : k.Y;
    const size_t n = std::min(v.size(), static_cast<size_t>(std::max<int>(k.NPts, 0)));
    for (size_t i = 0; i < n; ++i) {
      if (!std::isfinite(v[i]) || v[i] == kNotSet) continue;
      ++all;
      if (v[i] <= 0) ++off;
    }
  }
  if (off == 0) return;
  const std::string what = off == 1 ? "1 point" : std::to_string(off) + " points";
  Alert(what + " of " + std::to_string(all) + " on this axis " + (off == 1 ? "has" : "have") +
            " a value of zero or below, which a logarithmic scale cannot show: " + (off == 1 ? "it is" : "they are") +
            " left out of the plot.",
        kAlertInformation, false);
}

}  // namespace

// Stores the controls step by step and returns the first field it refuses, or None. The axis is
// still the one SetDefaults loaded, so AxisNo must not change in between.
AxisField ModifyAxisModel::Apply() {
  PlotTab& t = *plots_.CurrentTab();
  if (curve_ < 0) return AxisField::None;
  PlotSettings& s = t.Settings;
  PlotCurve& c = t.Curves[static_cast<size_t>(curve_)];
  const size_t a = static_cast<size_t>(cAxis_ - 1);
  const size_t ax = static_cast<size_t>(AxisNo);
  const size_t slot = ax * 3;
  const bool circumferential = polar_ && AxisNo == 1;
  auto refuse = [](AxisField f) {
    ErrorBeep();
    return f;
  };
  // 1. Scale kind. Switched to logarithmic, the axis cannot show values of
  // zero or below: the user is told how many points of its curves go unseen.
  const bool toLog = Log && c.LogLinear[a] != 1 && !polar_;
  // The switch to logarithmic was detected just above, because this line overwrites the old kind
  // it is compared with.
  c.LogLinear[a] = Log ? 1 : 0;
  if (toLog) TellPointsOffLogAxis(t, c, a);
  if (Log) c.Ticksat239[a] = Ticks239 ? 1 : 0;
  // 2 to 4. Limits (the circumferential axis has none to type).
  if (!circumferential) {
    double v = 0;
    // Text that is not a number is tried as a variable name. A typed number removes the link to a
    // variable; a name sets the link and leaves the stored limit as it is here.
    if (MinText != shownMin_) {
      if (ParseNumber(MinText, v)) {
        c.MinV[a] = v;
        s.MinMaxVarNo[slot] = 0;
      } else if (!TakeVariable(MinText, static_cast<int>(slot), "minimum")) {
        return refuse(AxisField::Min);
      }
    }
    // An axis just made logarithmic, its limits left as they were, spans the
    // decades around the values above zero of its curves, the ones it shows.
    if (toLog && MinText == shownMin_ && MaxText == shownMax_) {
      const auto [lo, hi] = PositiveRangeOnAxis(t, c, a);
      // If no value is above zero, the limits stay, and the check below still lifts a minimum of
      // zero or less.
      if (lo <= hi) {
        PlotAxisScale range = ScaleDataRange(lo, hi, true);
        if (!(range.Max > range.Min)) {  // one value: the decade it starts
          // If the only positive value is 50, log10 gives 1.7, rounded down to 1, so the axis runs
          // from 10 to 100.
          range.Min = std::pow(10.0, std::floor(std::log10(lo)));
          range.Max = range.Min * 10;
        }
        c.MinV[a] = range.Min;
        c.MaxV[a] = range.Max;
      }
    }
    // A logarithmic axis needs a minimum above zero. This comes before the comparison of the
    // limits, so a maximum of 0.001 or less is then refused.
    if (Log && !polar_ && c.MinV[a] <= 0) c.MinV[a] = 0.001;
    if (MaxText != shownMax_) {
      if (ParseNumber(MaxText, v)) {
        c.MaxV[a] = v;
        s.MinMaxVarNo[slot + 1] = 0;
      } else if (!TakeVariable(MaxText, static_cast<int>(slot + 1), "maximum")) {
        return refuse(AxisField::Max);
      }
    }
    // Written as a negation so that a limit that is not a number is refused too. Equal limits are
    // refused as well, since the interval step needs a positive range.
    if (!(c.MaxV[a] > c.MinV[a])) return refuse(AxisField::Max);
  }
  // 5. Scale factor.
  s.ScaleAxisBy[ax] = static_cast<int16_t>(AxisNo == 0 ? 0 : ScaleBy);
  // 6. Interval.
  if (circumferential) {
    c.MajorTicks[0] = static_cast<int16_t>(std::clamp(Segments, 2, 36));
  } else if (IntervalShown()) {
    double v = 0;
    const double range = c.MaxV[a] - c.MinV[a];
    if (ParseNumber(IntervalText, v)) {
      // The interval has to be smaller than the whole range; one equal to the range is refused.
      if (!(v > 0 && v < range)) return refuse(AxisField::Interval);
      c.Interval[a] = v;
      // The number of divisions is rounded and at least 1: a range of 10 with interval 3 gives 3.
      // The exact interval is kept beside it.
      c.MajorTicks[a] = static_cast<int16_t>(std::clamp<long>(RoundHalfAway(range / v), 1, 32767));
      s.MinMaxVarNo[slot + 2] = 0;
    } else if (!TakeVariable(IntervalText, static_cast<int>(slot + 2), "interval")) {
      return refuse(AxisField::Interval);
    }
  }
  // 7. Grid and zero lines.
  c.GridLines[a] = GridLines;
  if (circumferential)
    c.ZeroLine[a] = static_cast<uint8_t>((Clockwise ? 2 : 0) + (ZeroAtTop ? 1 : 0));
  else
    c.ZeroLine[a] = ZeroLine && !(Log && !polar_) ? 1 : 0;
  // 8. Ticks or grid lines per division.
  {
    double v = 0;
    // A blank edit counts as no minor divisions.
    const std::string minor = Trimmed(MinorText).empty() ? "0" : MinorText;
    if (!ParseNumber(minor, v) || RoundHalfAway(v) < 0 || v > 32767) return refuse(AxisField::MinorTicks);
    const long n = RoundHalfAway(v);
    // The sign carries the choice between ticks and grid lines, which SetDefaults reads back. A
    // count of 0 has no sign and returns as ticks.
    c.MinorTicks[a] = static_cast<int16_t>(GridsOrTicks ? n : -n);
  }
  // 9. Number format.
  if (!ShowScale) {
    // The digits are left alone when the scale is hidden, so they are still there when it is shown
    // again.
    c.Style[a] = kAxisStyleHidden;
  } else {
    c.Style[a] = StyleLetter == 'A' ? kAxisStyleAuto : StyleLetter == 'E' ? kAxisStyleExp : kAxisStyleFixed;
    c.PlotDigits[a] = static_cast<int16_t>(std::clamp(Digits, 0, 9));
  }
  // 10. The labels' font.
  {
    double v = 0;
    if (!ParseNumber(SizeText, v) || RoundHalfAway(v) < 1 || v > 32767) return refuse(AxisField::Size);
    s.AxisFontNo[ax] = static_cast<int16_t>(FontNo);
    s.AxisSizeNo[ax] = static_cast<int16_t>(RoundHalfAway(v));
    // Bit 1 is bold and bit 2 italic, the same bits SetDefaults tests.
    s.AxisStyleNo[ax] = static_cast<int16_t>((Bold ? 1 : 0) + (Italic ? 2 : 0));
    s.AxisColorNo[ax] = static_cast<int16_t>(ColorNo);
    s.Angle[ax] = static_cast<int16_t>(std::clamp(Angle, -90, 90));
    // Font, size, style and colour go to all four axes; the label angle stays with this one.
    if (SameFont)
      for (size_t o = 0; o < 4; ++o) {
        s.AxisFontNo[o] = s.AxisFontNo[ax];
        s.AxisSizeNo[o] = s.AxisSizeNo[ax];
        s.AxisStyleNo[o] = s.AxisStyleNo[ax];
        s.AxisColorNo[o] = s.AxisColorNo[ax];
      }
  }
  // 11. Direction.
  s.ReverseScale[ax] = Reverse;
  // 12. The other curves on the same axis follow.
  const PlotCurve ref = c;
  // For X, curves on the primary axis copy from the first curve, and those on the second axis copy
  // from the first curve found there, so both groups are brought into line whichever X axis was
  // edited.
  if (cAxis_ == 1) {
    int upperRef = -1;
    for (size_t i = 1; i < t.Curves.size(); ++i) {
      PlotCurve& o = t.Curves[i];
      if (o.XScale != 2) {
        const PlotCurve& f = t.Curves[0];
        o.MinV[0] = f.MinV[0];
        o.MaxV[0] = f.MaxV[0];
        o.LogLinear[0] = f.LogLinear[0];
        o.ZeroLine[0] = f.ZeroLine[0];
      } else if (upperRef < 0) {
        upperRef = static_cast<int>(i);
      } else {
        const PlotCurve& u = t.Curves[static_cast<size_t>(upperRef)];
        o.MinV[0] = u.MinV[0];
        o.MaxV[0] = u.MaxV[0];
        o.LogLinear[0] = u.LogLinear[0];
        o.ZeroLine[0] = u.ZeroLine[0];
        o.MajorTicks[0] = u.MajorTicks[0];
      }
    }
  } else {
    const bool right = AxisNo == 3;
    for (size_t i = 0; i < t.Curves.size(); ++i) {
      if (static_cast<int>(i) == curve_) continue;
      PlotCurve& o = t.Curves[i];
      // Curves on the other Y side are skipped unless both sides form one common scale.
      if (!sameScale_ && ((o.YScale == 2) != right)) continue;
      // When Y2 was edited the first curve keeps its own limits, even with a common scale.
      if (right && i == 0) continue;
      o.MinV[1] = ref.MinV[1];
      o.MaxV[1] = ref.MaxV[1];
      o.LogLinear[1] = ref.LogLinear[1];
      o.ZeroLine[1] = ref.ZeroLine[1];
      o.MajorTicks[1] = ref.MajorTicks[1];
      o.Interval[1] = ref.Interval[1];
    }
  }
  // 13.
  MarkDocumentChanged();
  // Automatic scaling is saved only where it is allowed, so an axis tied to a variable ends up
  // with it off.
  s.AutoAxisScaling[ax] = AutoScalingEnabled && AutoScaling;
  // 14.
  if (!suspendRecording_ && Recorder().Recording()) RecordLine();
  return AxisField::None;
}

// Builds the macro command from the controls, not from the curve, so a limit given by a variable
// is recorded by its name. Bold and italic together read "BoldItalic", and automatic scaling
// replaces the three limit values.
std::string ModifyAxisModel::MacroLine() const {
  const PlotTab* t = plots_.Tabs.empty() ? nullptr : &plots_.Tabs[static_cast<size_t>(std::max(plots_.Current, 0))];
  std::string line = "ModifyAxis " + AxisWord(AxisNo);
  line += " Name='" + (t != nullptr ? t->UserCaption : std::string()) + "'";
  if (AutoScaling && AutoScalingEnabled)
    line += " AutoScale";
  else
    line += " Min=" + MinText + " Max=" + MaxText + " Int=" + IntervalText;
  double v = 0;
  ParseNumber(SizeText, v);
  line += " Size=" + std::to_string(RoundHalfAway(v));
  line += " Style=";
  if (!Bold && !Italic) line += "None";
  if (Bold) line += "Bold";
  if (Italic) line += "Italic";
  line += " Color=" + ColorNameByIndex(ColorNo);
  line += Log ? " Log" : " Linear";
  if (Log && Ticks239) line += " Ticks239=ON";
  if (GridLines) line += " Grids=ON";
  if (!ShowScale)
    line += " ShowScale=OFF";
  else
    line += std::string(" Format=") + StyleLetter + std::to_string(Digits);
  return line;
}

void ModifyAxisModel::RecordLine() const { Recorder().Record(MacroLine()); }

bool ModifyAxisModel::SwitchTo(int axisNo) {
  if (axisNo < 0 || axisNo > 3) return false;
  // Except on polar plots, a switch writes no macro line, so only the axis shown when Ok is called
  // gets recorded.
  if (!polar_) suspendRecording_ = true;
  const AxisField refused = Apply();
  LastRefused = refused;
  suspendRecording_ = false;
  // A refused field keeps the user on the present axis. A polar plot switches anyway, and
  // LastRefused still holds the refused field.
  if (refused != AxisField::None && !polar_) return false;
  AxisNo = axisNo;
  SetDefaults();
  return true;
}

AxisField ModifyAxisModel::Ok() {
  const AxisField refused = Apply();
  LastRefused = refused;
  if (refused != AxisField::None) return refused;
  PlotTab& t = *plots_.CurrentTab();
  // Apply has stored the new limits by now; the held ones supply the old scale for moving texts
  // and objects. SwitchTo does not do this, so it happens once, for the axis shown at the end.
  RemapTextsToScale(t, AxisNo, holdMin_, holdMax_);
  RemapObjectsToScale(t, AxisNo, holdMin_, holdMax_);
  plots_.Freshen(plots_.Current + 1);
  return AxisField::None;
}

void ModifyAxisModel::Cancel() {
  PlotTab* t = plots_.CurrentTab();
  if (t == nullptr) return;
  // Every field the dialog may have stored, of every axis it was switched
  // through, comes back; the dialog changes nothing else of the tab.
  t->Settings = backupSettings_;
  t->Curves = backupCurves_;
  // The undo entry made by Activate has no use once the tab is back in its old state.
  plots_.ClearUndo();
}

// On the circumferential axis the kind chooses the angle unit, so the full circle reads 360 here
// and 2π in ChooseLog. Only the controls change; the curve follows in Apply.
void ModifyAxisModel::ChooseLinear() {
  Log = false;
  if (polar_ && AxisNo == 1) {
    MaxText = "360";
    IntervalText = "30";
  }
}

void ModifyAxisModel::ChooseLog() {
  Log = true;
  if (polar_) {
    if (AxisNo == 1) MaxText = "2\u03C0";
  } else {
    // Off polar plots, a logarithmic scale starts with the automatic number format, which the user
    // can still change before Apply.
    StyleLetter = 'A';
  }
}

}  // namespace zor
