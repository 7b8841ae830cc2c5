/*
 * Turns variables, box states and tab stops into what two dialogs show and return. Tab positions
 * are kept as text in the current unit and parsed anew by each operation that needs a number, so
 * the unit flag and the texts have to change together.
 */
#include "reports/report_dialogs_model.h"

#include <algorithm>
#include <cmath>

#include "core/model.h"
#include "core/numformat.h"
#include "core/numtext.h"
#include "core/textutil.h"

namespace zor {

std::vector<InsertVariableItem> InsertVariableItems(bool hideArrays) {
  std::vector<InsertVariableItem> out;
  const BlockRec& main = MainBlock();
  for (int k = 1; k <= main.NVars(); ++k) {
    const VariableRec& v = main.Var(k);
    // The empty test comes first: Name[0] here and back() in the next check both need a character.
    if (v.Name.empty() || v.Name[0] == '@' || v.InUse == -9) continue;
    if (hideArrays && v.Name.back() == ']') continue;
    out.push_back({UpperCase(v.Name), k});
  }
  // Captions that are equal keep the order of their variable numbers.
  std::stable_sort(out.begin(), out.end(),
                   [](const InsertVariableItem& a, const InsertVariableItem& b) { return a.caption < b.caption; });
  return out;
}

int InsertTypeFromBoxes(bool name, bool value, bool units) {
  if (value && !name) return units ? 2 : 1;
  if (value && name) return units ? 3 : 6;
  if (units) return name ? 0 : 4;
  return name ? 5 : 0;
}

namespace {

std::string TwoDecimals(double x) { return FormatReal(DecForm{1, 2}, x); }

bool Number(const std::string& text, double& x) { return TryParseReal(Trim(text), x); }

}  // namespace

void TabPositionList::Load(const std::vector<int>& points) {
  items_.clear();
  for (int p : points) items_.push_back(TwoDecimals(cm_ ? p / 72.0 * 2.54 : p / 72.0));
}

void TabPositionList::ToggleUnits() {
  cm_ = !cm_;
  for (std::string& s : items_) {
    double x = 0;
    // Converts the rounded text, not the original points. An entry that does not parse stays as it
    // is.
    if (Number(s, x)) s = TwoDecimals(cm_ ? x * 2.54 : x / 2.54);
  }
}

bool TabPositionList::Add(const std::string& text) {
  if (std::find(items_.begin(), items_.end(), text) != items_.end()) return true;
  double x = 0;
  if (!Number(text, x)) return false;
  bool ok = true;
  // After an erase i stays, since the next entry has moved into its place. The walk stops at the
  // first larger value, so "1.0" goes behind an existing "1.00".
  for (size_t i = 0; i < items_.size();) {
    double y = 0;
    if (!Number(items_[i], y)) {
      items_.erase(items_.begin() + static_cast<long>(i));
      ok = false;
      continue;
    }
    if (y > x) {
      items_.insert(items_.begin() + static_cast<long>(i), text);
      return ok;
    }
    ++i;
  }
  items_.push_back(text);
  return ok;
}

void TabPositionList::Remove(int index) {
  if (index >= 0 && index < static_cast<int>(items_.size())) items_.erase(items_.begin() + index);
}

std::vector<int> TabPositionList::Points() const {
  std::vector<int> out;
  for (size_t i = 0; i < items_.size(); ++i) {
    double x = 0;
    // 1.27 cm gives 1.27 * 72 / 2.54 = 36 points.
    out.push_back(Number(items_[i], x) ? static_cast<int>(std::lround(cm_ ? x * 72 / 2.54 : x * 72))
                                       : static_cast<int>(i) + 1);
  }
  return out;
}

}  // namespace zor
