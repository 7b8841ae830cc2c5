/*
 * Works on the shared constants table directly: the grid reads its rows from it, a header click
 * reorders it and a new constant is appended to it. What makes Done possible is a copy taken when
 * the model is constructed, which Done puts back unless Paste or Store has dropped it first. The
 * second model turns typed text into a record, with Accept checking the name before it lets
 * Convert parse the numbers and fill a missing one. Refusals leave a focus field behind for the
 * view, and an accepted record reaches the table only when the caller passes it to Add.
 */
#include "documents/constants_dialog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/charsets.h"
#include "core/errors.h"
#include "core/handles.h"
#include "core/host.h"
#include "core/numformat.h"
#include "core/numtext.h"
#include "core/prefs.h"
#include "core/textutil.h"
#include "documents/constants_file.h"
#include "units/unitexpr.h"

namespace zor {

namespace {

bool IsStringName(const std::string& n) { return n.size() >= 2 && n.compare(n.size() - 2, 2, "#$") == 0; }
bool EndsWithHash(const std::string& n) { return !n.empty() && n.back() == '#'; }

// Seven significant digits, so 14.503774 becomes "1.450377E+01", or "1,450377E+01" when the
// decimal separator is a comma.
std::string ExponentialText(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.6E", v);
  std::string t = buf;
  if (DecimalSeparator == ',') std::replace(t.begin(), t.end(), '.', ',');
  return t;
}

// The conversion factor between two unit texts; no units on either side is
// a factor of 1. A failure shows the conversion's own message.
bool FactorBetween(const std::string& from, const std::string& to, double& f) {
  f = 1;
  if (from.empty() && to.empty()) return true;
  SavedErrorState held;
  // Starting from a cleared state makes ErrorState reflect this conversion alone. The result is
  // copied to failed before Restore brings back the caller's earlier error.
  ClearError();
  std::string factorText;
  ConversionFactor(from, to, f, factorText);
  const int failed = ErrorState;
  if (failed != 0) Alert(LoadMessage(failed), kAlertError, true);
  held.Restore();
  return failed == 0;
}

}  // namespace

ConstantCells CellsOf(const ConstantRec& rec) {
  ConstantCells c;
  c.name = rec.Name;
  // The two endings exclude each other, as a string name ends in "$"; a name with neither, such as
  // "g", is shown as "g#".
  if (!EndsWithHash(c.name) && !IsStringName(c.name)) c.name += "#";
  c.description = rec.Description;
  if (!rec.Name.empty() && rec.Name.back() == '$') {
    // A string constant keeps its string's index in Value, stored as a double; its units cell
    // stays empty.
    c.value = StringByIndex(static_cast<int>(rec.Value[0]));
  } else {
    const double v = GetConstantValue(rec, c.units);
    c.value = FormatAuto(v);
  }
  return c;
}

ConstantsDialogModel::ConstantsDialogModel() {
  // The marks are cleared before the copy is taken, so a table restored by Done has none set
  // either.
  for (ConstantRec& r : ConstantList()) r.Changed = false;
  backup_ = ConstantList();
}

int ConstantsDialogModel::RowCount() const { return static_cast<int>(ConstantList().size()); }

ConstantCells ConstantsDialogModel::Row(int row) const {
  if (row < 0 || row >= RowCount()) return {};
  return CellsOf(ConstantList()[static_cast<size_t>(row)]);
}

// The table itself is reordered, so a row number obtained before the call may name another
// constant afterwards. Done brings back the old order too while the backup is kept.
void ConstantsDialogModel::SortBy(int column) {
  if (column < kConstantNameColumn || column > kConstantUnitsColumn) return;
  // The model starts on the description column, ascending, so a first click on that header already
  // gives descending order.
  ascending_ = column == sortColumn_ ? !ascending_ : true;
  sortColumn_ = column;
  auto& list = ConstantList();
  const auto value = [](const ConstantRec& r) {
    std::string units;
    return GetConstantValue(r, units);
  };
  const auto units = [](const ConstantRec& r) {
    std::string u;
    GetConstantValue(r, u);
    return UpperCase(u);
  };
  const auto less = [&](const ConstantRec& a, const ConstantRec& b) {
    switch (column) {
      case kConstantNameColumn: return UpperCase(a.Name) < UpperCase(b.Name);
      case kConstantDescriptionColumn: return UpperCase(a.Description) < UpperCase(b.Description);
      case kConstantValueColumn: return value(a) < value(b);
      default: return units(a) < units(b);
    }
  };
  if (ascending_) {
    std::stable_sort(list.begin(), list.end(), less);
  } else {
    // Swapping the arguments reverses the order while equal rows still compare as equal, which
    // stable_sort requires; negating less would break that. Ties keep their present order in both
    // directions.
    std::stable_sort(list.begin(), list.end(), [&](const ConstantRec& a, const ConstantRec& b) { return less(b, a); });
  }
}

bool ConstantsDialogModel::AddEnabled() const { return !DistributableMode; }

bool ConstantsDialogModel::Paste(int row) {
  if (row < 0 || row >= RowCount()) return false;
  // From here on Done leaves the table as it is, including any new sort order.
  keepBackup_ = false;
  backup_.clear();
  const std::string name = ConstantList()[static_cast<size_t>(row)].Name;
  Clipboard().SetText(name);
  EditorHost& e = Editor();
  if (!e.ReadOnly()) {
    const int at = e.SelectionStart();
    e.ReplaceRanges({{at, e.SelectionLength(), name}});
    // The caret ends up behind the name: "g#" put at position 6 leaves it at 8.
    const int end = at + static_cast<int>(name.size());
    e.Select(end, end);
  }
  return true;
}

// The record goes to the end whatever the sort order, so its row is the last one until the next
// SortBy.
int ConstantsDialogModel::Add(ConstantRec rec) {
  ConstantList().push_back(std::move(rec));
  added_ = true;
  return RowCount() - 1;
}

bool ConstantsDialogModel::Store(const std::string& folder) {
  keepBackup_ = false;
  backup_.clear();
  return StoreConstantsFile(folder);
}

void ConstantsDialogModel::Done() {
  // Without this check a dropped, empty backup would replace the whole table.
  if (!keepBackup_) return;
  ConstantList() = backup_;
}

// ---- Add New Constant ----

bool NewConstantModel::ConvertEnabled() const {
  const bool si = !TrimBlanksTabs(siValue).empty();
  const bool eng = !TrimBlanksTabs(engValue).empty();
  return si != eng;
}

bool NewConstantModel::Convert() {
  focus_ = Field::None;
  siValue = TrimBlanksTabs(siValue);
  engValue = TrimBlanksTabs(engValue);
  siUnits = TrimBlanksTabs(siUnits);
  engUnits = TrimBlanksTabs(engUnits);
  // An empty text passes and leaves its number untouched, because the empty side is computed
  // further down.
  const auto parse = [&](const std::string& text, double& out, Field field) {
    if (text.empty()) return true;
    bool ok = false;
    out = ParseRealOrInf(LocalizeDecimalPoint(text), ok);
    if (ok) return true;
    SetPlaceholder(1, text);
    Alert(LoadMessage(kMsgCannotInterpret), kAlertError, true);
    focus_ = field;
    return false;
  };
  // The SI value is parsed first and a failure stops there, so two bad values bring up one
  // message.
  if (!parse(siValue, si_, Field::SIValue) || !parse(engValue, eng_, Field::EnglishValue)) return false;
  if (siValue.empty() && engValue.empty()) {
    // Nothing to convert from: the SI value is asked for.
    SetPlaceholder(1, siValue);
    Alert(LoadMessage(kMsgCannotInterpret), kAlertError, true);
    focus_ = Field::SIValue;
    return false;
  }
  if (!engUnits.empty() && siUnits.empty()) {
    SetPlaceholder(1, "SI");
    Alert(LoadMessage(kMsgEnterUnits), kAlertWarning, true);
    focus_ = Field::SIUnits;
    return false;
  }
  if (!siUnits.empty() && engUnits.empty()) {
    SetPlaceholder(1, "English");
    Alert(LoadMessage(kMsgEnterUnits), kAlertWarning, true);
    focus_ = Field::EnglishUnits;
    return false;
  }
  double f = 1;
  // The factor runs from the given side to the empty one: 100 kPa to psia gives about 14.50377.
  // The member keeps the full double while the field gets the rounded text.
  if (engValue.empty()) {
    if (!FactorBetween(siUnits, engUnits, f)) return focus_ = Field::EnglishUnits, false;
    eng_ = si_ * f;
    engValue = ExponentialText(eng_);
  } else if (siValue.empty()) {
    if (!FactorBetween(engUnits, siUnits, f)) return focus_ = Field::SIUnits, false;
    si_ = eng_ * f;
    siValue = ExponentialText(si_);
  } else {
    if (!FactorBetween(engUnits, siUnits, f)) return focus_ = Field::SIUnits, false;
    // The tolerance is 0.1 % of the SI value: 100 kPa against 20 psia (about 137.9 kPa) asks,
    // 14.5038 psia does not. Rounding in a value filled by an earlier Convert is far below that,
    // so running it again from Accept raises no question. An SI value of 0 leaves no tolerance.
    if (std::fabs(si_ - eng_ * f) > 0.001 * std::fabs(si_) &&
        Alert(LoadMessage(kMsgConstantValuesInconsistent), kAlertConfirm, true) != kModalYes) {
      focus_ = Field::EnglishValue;
      return false;
    }
  }
  return true;
}

std::optional<ConstantRec> NewConstantModel::Accept() {
  focus_ = Field::None;
  std::string n = name;
  // For a name of blanks only the search returns npos, and erase then empties the string.
  n.erase(0, n.find_first_not_of(' '));
  n = TrimRightBlanksTabs(n);
  if (n.empty()) {
    focus_ = Field::Name;
    return std::nullopt;
  }
  // The ending has to match the kind: "k#$" is refused for a number and "k#" for a string.
  const bool goodEnd = isString ? IsStringName(n) : EndsWithHash(n);
  if (!goodEnd || !IsLetter(n[0])) {
    SetPlaceholder(1, n);
    Alert(LoadMessage(kMsgConstantNameForm), kAlertWarning, true);
    focus_ = Field::Name;
    return std::nullopt;
  }
  const std::string uc = UpperCase(n);
  for (const ConstantRec& r : ConstantList())
    if (UpperCase(r.Name) == uc) {
      Alert(LoadMessage(kMsgConstantNameInUse), kAlertWarning, true);
      focus_ = Field::Name;
      return std::nullopt;
    }
  ConstantRec rec;
  rec.Name = CutToChars(n, 30);
  rec.Description = CutToChars(description, 255);
  if (isString) {
    rec.TextV[0] = CutToChars(text, 30);
    const double idx = InternString(rec.TextV[0]);
    // Both slots get the same index, so the string does not depend on the unit system.
    rec.Value = {idx, idx};
    return rec;
  }
  // Convert has to run before the record is filled, since it writes the missing text and both
  // numbers used below. Slot 0 is SI and slot 1 English.
  if (!Convert()) return std::nullopt;
  rec.TextV = {CutToChars(siValue, 30), CutToChars(engValue, 30)};
  rec.Value = {si_, eng_};
  rec.Units = {CutToChars(siUnits, 30), CutToChars(engUnits, 30)};
  return rec;
}

}  // namespace zor
