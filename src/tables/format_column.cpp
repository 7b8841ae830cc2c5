/*
 * Holds an edited copy of one column's display settings and derives from it the captions, style
 * menu, enabled states and statistics a dialog shows. The constructor brings the incoming fields
 * into range and keeps the opening format in hold_, which for Parametric and Arrays tables decides
 * what can be done with the String style. The Choose and Set methods change only the model, and
 * the texts are worked out anew on each call. Ok checks the alternate units before it stores any
 * edit, so a refused call leaves the fields as they were.
 */
#include "tables/format_column.h"

#include <algorithm>
#include <cmath>

#include "core/document_state.h"
#include "core/errors.h"
#include "core/numformat.h"
#include "core/options.h"
#include "core/textutil.h"
#include "units/unitexpr.h"

namespace zor {

namespace {

struct BackColorRec {
  const char* name;
  uint32_t rgb;
};
// The position in this list is the number kept in BackColorIndex, so a changed order would
// recolour columns that already hold an index.
constexpr BackColorRec kBackColors[kTableBackColors] = {
    {"White", 0xFFFFFF}, {"Aqua", 0x00FFFF}, {"Gray", 0xC0C0C0}, {"Yellow", 0xFFFF00},
    {"Teal", 0x008080},  {"Fuchsia", 0xFF00FF}, {"Lime", 0x00FF00}, {"Buff", 0xFFFFCE},
};

// A value outside the cases gives an empty text, not null, because StyleText builds a std::string
// from the result.
const char* StyleName(int style) {
  switch (style) {
    case DecStyle::FloatDecimal: return "Exponential";
    case DecStyle::FixedDecimal: return "Fixed decimal";
    case DecStyle::NoShow: return "Hidden";
    case DecStyle::Auto: return "Auto format";
    case DecStyle::StrVar: return "String";
    case DecStyle::EngDecimal: return "Engineering";
    case DecStyle::TimeForm: return "Time";
    default: return "";
  }
}

// A cell counts when it is not the empty-cell mark.
bool Counts(double v) { return std::fabs(v / kNotSet) < 0.9999; }

}  // namespace

const char* TableBackColorName(int index) {
  return index >= 0 && index < kTableBackColors ? kBackColors[index].name : "";
}
// An index outside the list falls back to white, while TableBackColorName gives an empty name for
// it.
uint32_t TableBackColor(int index) {
  return index >= 0 && index < kTableBackColors ? kBackColors[index].rgb : 0xFFFFFF;
}

FormatColumnModel::FormatColumnModel(const FormatColumnFields& fields, const TableRec* table,
                                     bool showUncertainty, int lastColumn)
    : f_(fields), table_(table), showUncertainty_(showUncertainty) {
  // A positive lastColumn wins, then the table's column count, then the column's own number. The
  // floor of 1 keeps 1..lastColumn_ a valid range for std::clamp.
  lastColumn_ = lastColumn > 0 ? lastColumn : (table != nullptr ? std::max(1, table->NC()) : std::max(1, f_.ColNo));
  // Time has two digit settings, 1 shown as M and 2 as S, so a column arriving with 4 digits opens
  // with 2. This runs before hold_ is taken, so HoldForm returns the adjusted digits too.
  if (f_.Form.Style == DecStyle::TimeForm) f_.Form.Digits = static_cast<int16_t>(std::clamp<int>(f_.Form.Digits, 1, 2));
  f_.BackColorIndex = std::clamp(f_.BackColorIndex, 0, kTableBackColors - 1);
  f_.ColWidth = std::clamp(f_.ColWidth, kMinColumnWidth, kMaxColumnWidth);
  position_ = std::clamp(f_.ColNo, 1, lastColumn_);
  if (FormatInfo().doComplex || showUncertainty_) {
    altShown_ = false;
  } else {
    initialAlt_ = f_.AltUnitStr;
    initialAltChecked_ = !f_.AltUnitStr.empty() && f_.ShowAltUnits;
  }
  hold_ = f_.Form;
}

std::string FormatColumnModel::Caption() const {
  if (MultipleColumns()) return "Format Columns " + std::to_string(f_.SelLeft) + " to " + std::to_string(f_.SelRight);
  const char* kind = f_.TN == kTableParametric ? "Parametric"
                     : f_.TN == kTableLookup   ? "Lookup"
                     : f_.TN == kTableArrays   ? "Arrays"
                                               : "Integral";
  return std::string("Format ") + kind + " Table Column " + std::to_string(f_.ColNo);
}

bool FormatColumnModel::DeleteShown() const {
  return !MultipleColumns() && (f_.TN == kTableParametric || f_.TN == kTableLookup);
}

std::vector<ColumnStyleEntry> FormatColumnModel::StyleMenu() const {
  const int s = f_.Form.Style;
  const bool fixedKind = f_.TN == kTableParametric || f_.TN == kTableArrays;
  // Time and Hidden get no tick even when they are the current style.
  auto tick = [s](int style) {
    return s == style && (style == DecStyle::Auto || style == DecStyle::FixedDecimal ||
                          style == DecStyle::FloatDecimal || style == DecStyle::EngDecimal ||
                          style == DecStyle::StrVar);
  };
  std::vector<ColumnStyleEntry> menu = {
      {"&Auto format", DecStyle::Auto, true, tick(DecStyle::Auto)},
      {"&Fixed decimal", DecStyle::FixedDecimal, true, tick(DecStyle::FixedDecimal)},
      {"Exponential", DecStyle::FloatDecimal, true, tick(DecStyle::FloatDecimal)},
      {"Engineering", DecStyle::EngDecimal, true, tick(DecStyle::EngDecimal)},
      {"Time", DecStyle::TimeForm, true, false},
      // A Parametric or Arrays column becomes a string column only through
      // its variable.
      {"String", DecStyle::StrVar, !fixedKind || hold_.Style == DecStyle::StrVar, tick(DecStyle::StrVar)},
  };
  if (f_.TN == kTableArrays) menu.push_back({"Hidden", DecStyle::NoShow, true, false});
  return menu;
}

// A style out of range, or Hidden outside an Arrays table, is ignored silently. The digits stay as
// they are, and the enabled flags of StyleMenu are not checked here, so the caller has to respect
// them.
void FormatColumnModel::ChooseStyle(int style) {
  if (style < 0 || style > DecStyle::TimeForm) return;
  if (style == DecStyle::NoShow && f_.TN != kTableArrays) return;
  f_.Form.Style = static_cast<uint8_t>(style);
}

void FormatColumnModel::ChooseDigits(int digits) {
  f_.Form.Digits = static_cast<int16_t>(std::clamp(digits, 0, 9));
}

std::string FormatColumnModel::StyleText() const { return StyleName(f_.Form.Style); }

std::string FormatColumnModel::DigitsText() const {
  if (f_.Form.Style == DecStyle::TimeForm) return f_.Form.Digits >= 2 ? "S" : "M";
  return std::to_string(f_.Form.Digits);
}

// Judged by the opening format, so the answer stays the same whatever ChooseStyle does afterwards.
bool FormatColumnModel::StyleBoxEnabled() const {
  return !(hold_.Style == DecStyle::StrVar && (f_.TN == kTableParametric || f_.TN == kTableArrays));
}

bool FormatColumnModel::DigitsEnabled() const {
  const int s = f_.Form.Style;
  return s == DecStyle::FloatDecimal || s == DecStyle::FixedDecimal || s == DecStyle::EngDecimal ||
         s == DecStyle::TimeForm;
}

std::string FormatColumnModel::GroupTitle() const {
  if (HiddenStyle()) return "Delete Column";
  if (f_.Form.Style == DecStyle::StrVar) return "Format";
  // Without a usable value the example number is shown: 987.654321 as Fixed decimal with 1 digit
  // gives "Format: 987.7".
  const double v = Counts(f_.V) ? f_.V : kFormatColumnExample;
  return "Format: " + FormatNumber(v, f_.Form);
}

const char* FormatColumnModel::HiddenNote() {
  return "A hidden column can be restored by changing the Display setting in Variable Info command with Show "
         "Array Variables unchecked.";
}

// Makes two passes over the rows, since the squared deviations need the average from the first.
// One filled cell gives only sum and average. No table, no matching column or a string column
// leaves all the texts blank.
ColumnStatistics FormatColumnModel::Statistics() const {
  ColumnStatistics out;
  if (table_ == nullptr) return out;
  const TDataLink* col = nullptr;
  for (const TDataLink& c : table_->Columns)
    if (c.Column == f_.ColNo) col = &c;
  if (col == nullptr || col->isStrVar) return out;
  DecForm form = f_.Form;
  if (form.Style == DecStyle::TimeForm) form = DecForm{DecStyle::FixedDecimal, 3};
  // Rows are numbered from 1, and the smaller count bounds both loops when table and column
  // disagree.
  const int n = std::min(table_->NR, col->Rows());
  const bool withUncertainty = showUncertainty_ && col->UncertaintyPos >= 0 && !col->UncertData.empty();
  int count = 0;
  // A cell that counts is smaller in magnitude than kNotSet, so the first one replaces both
  // starting values.
  double sum = 0, minimum = kNotSet, maximum = -kNotSet, sumSquaredUncertainty = 0;
  for (int r = 1; r <= n; ++r) {
    const double v = col->Data[static_cast<size_t>(r)];
    if (!Counts(v)) continue;
    ++count;
    sum += v;
    minimum = std::min(minimum, v);
    maximum = std::max(maximum, v);
    // A row without an uncertainty adds nothing to the uncertainty of the sum.
    if (withUncertainty && static_cast<size_t>(r) < col->UncertData.size()) {
      const double u = col->UncertData[static_cast<size_t>(r)];
      if (Counts(u)) sumSquaredUncertainty += u * u;
    }
  }
  if (count >= 1) {
    out.sum = FormatNumber(sum, form);
    const double u = std::sqrt(sumSquaredUncertainty);
    if (withUncertainty && u > 0 && n >= 1 && Counts(col->Data[static_cast<size_t>(n)]))
      out.sum += "\u00B1" + FormatNumber(u, form);
    out.average = FormatNumber(sum / count, form);
  }
  if (count >= 2) {
    const double avg = sum / count;
    double ss = 0;
    for (int r = 1; r <= n; ++r) {
      const double v = col->Data[static_cast<size_t>(r)];
      if (Counts(v)) ss += (v - avg) * (v - avg);
    }
    // Divides by count - 1: for 1, 2, 3 the average is 2, ss is 2 and the result is sqrt(2 / 2) =
    // 1. The test for two values keeps the divisor above zero.
    out.stdDev = FormatNumber(std::sqrt(ss / (count - 1)), form);
    out.minimum = FormatNumber(minimum, form);
    out.maximum = FormatNumber(maximum, form);
  }
  return out;
}

// Kept apart from f_.ColNo until Ok, so Caption and Statistics go on describing the column the
// dialog was opened for.
void FormatColumnModel::SetPosition(int column) { position_ = std::clamp(column, 1, lastColumn_); }

void FormatColumnModel::SetWidth(int pixels) { f_.ColWidth = std::clamp(pixels, kMinColumnWidth, kMaxColumnWidth); }

// A bad index keeps the current colour, whereas the constructor clamps one.
void FormatColumnModel::SetBackColor(int index) {
  if (index >= 0 && index < kTableBackColors) f_.BackColorIndex = index;
}

bool FormatColumnModel::Ok(const std::string& units, const std::string& altUnits, const std::string& title,
                           bool showAltUnits) {
  const std::string alt = TrimBlanks(altUnits);
  if (altShown_ && !alt.empty()) {
    // Only the error state of the trial conversion matters, not its number. It is cleared first so
    // that an older error does not count as a refusal.
    ClearError();
    ConvertValue(units, alt, 1.0);
    if (ErrorState != 0) {
      ClearError();
      return false;
    }
  }
  f_.UnitStr = units;
  // While the alternate-units controls are hidden (complex mode,
  // uncertainties) the column keeps the alternate units it has.
  if (altShown_) {
    f_.AltUnitStr = alt;
    f_.ShowAltUnits = !alt.empty() && showAltUnits;
  }
  if (f_.TN == kTableLookup) f_.TitleStr = TrimBlanks(title);
  f_.ColNo = position_;
  // A width of 80 becomes 130, while 92 stays. ShowAltUnits can be true here even with the
  // controls hidden, because the stored flag is then kept.
  if (f_.ColWidth <= 91 && f_.ShowAltUnits) f_.ColWidth = 130;
  MarkDocumentChanged();
  return true;
}

}  // namespace zor
