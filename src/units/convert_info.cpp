/*
 * Turns the unit library into two linked lists, the groups and the units of the chosen group, and
 * keeps the selection that yields the conversion lines. Activate must run first, since it fills
 * groups_, which ClickGroup and GroupIndexOf rely on; ClickGroup then rebuilds units_, and
 * ClickUnit works on its rows. units_ and selected_ run in parallel, so code that adds or removes
 * rows must adjust both. The chosen group's index is shared by all models through RememberedGroup.
 */
#include "units/convert_info.h"

#include <algorithm>

#include "core/errors.h"
#include "units/unitexpr.h"
#include "units/unitlib.h"

namespace zor {

namespace {

// Groups match by whole string, so the trailing blank counts. For "Area " the length unit "m"
// gives the row "m^2".
struct DerivedGroup {
  const char* group;
  const char* source;
  const char* suffix;
};
constexpr DerivedGroup kDerived[] = {
    {"Area ", "Length ", "^2"},
    {"Volume ", "Length ", "^3"},
    {"Velocity ", "Length ", "/s"},
    {"Power ", "Energy ", "/s"},
};

}  // namespace

int& ConvertInfoModel::RememberedGroup() {
  static int group = 0;
  return group;
}

bool ConvertInfoModel::Activate() {
  const std::vector<UnitDefRec>& list = UnitList();
  if (list.empty()) return false;
  groups_.clear();
  // A group is listed once as long as its units stand together in the file.
  for (size_t i = 0; i < list.size(); ++i)
    if (i == 0 || list[i].Group != list[i - 1].Group) groups_.push_back(list[i].Group);
  std::sort(groups_.begin(), groups_.end());
  int& remembered = RememberedGroup();
  // The index may come from an earlier list: with 12 remembered and only 10 groups now, the choice
  // falls back to 0, which exists because a non-empty unit list gives at least one group.
  if (remembered < 0 || remembered >= static_cast<int>(groups_.size())) remembered = 0;
  groupIndex_ = remembered;
  dimension_ = groups_[static_cast<size_t>(groupIndex_)];
  FillUnitsOfGroup();
  return true;
}

int ConvertInfoModel::GroupIndexOf(const std::string& group) const {
  auto it = std::find(groups_.begin(), groups_.end(), group);
  return it == groups_.end() ? -1 : static_cast<int>(it - groups_.begin());
}

int ConvertInfoModel::UnitIndexOf(const std::string& text) const {
  for (size_t i = 0; i < units_.size(); ++i)
    if (units_[i].text == text) return static_cast<int>(i);
  return -1;
}

void ConvertInfoModel::FillUnitsOfGroup() {
  units_.clear();
  const std::vector<UnitDefRec>& list = UnitList();
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].Group == dimension_) units_.push_back({list[i].Name, static_cast<int>(i)});
  // Taken from the group's own first unit, before the swap below and before derived rows are
  // appended.
  dimensionText_ = units_.empty() ? std::string()
                                  : UnitDimensionText(list[static_cast<size_t>(units_.front().unit)].Exponents);
  // Cost and non-dimensional groups show their named unit second.
  if (units_.size() >= 2 && (units_[0].text == "%" || units_[0].text == "$")) std::swap(units_[0], units_[1]);
  selected_.assign(units_.size(), false);
  // Row numbers of the old list mean nothing in the new one, so the click history goes too.
  sel1_ = sel2_ = sel3_ = focused_ = -1;
  copyEnabled_ = false;
  line_ = "Select 2 items from the list on the right to obtain conversion factor";
  inverse_.clear();
}

void ConvertInfoModel::AddDerivedUnits() {
  const std::vector<UnitDefRec>& list = UnitList();
  for (const DerivedGroup& d : kDerived) {
    if (dimension_ != d.group) continue;
    // The row keeps the index of its source unit: "ft^2" made from "ft" points at "ft" in
    // UnitList().
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i].Group == d.source) units_.push_back({list[i].Name + d.suffix, static_cast<int>(i)});
  }
  selected_.resize(units_.size(), false);
}

void ConvertInfoModel::ClickGroup(int index) {
  // Clicking the chosen group changes nothing (its derived units are listed
  // once, when the group is chosen).
  if (index < 0 || index >= static_cast<int>(groups_.size()) || index == groupIndex_) return;
  groupIndex_ = RememberedGroup() = index;
  dimension_ = groups_[static_cast<size_t>(index)];
  FillUnitsOfGroup();
  // Must follow FillUnitsOfGroup, which puts the prompt back.
  line_.clear();
  AddDerivedUnits();
}

void ConvertInfoModel::ClickUnit(int index, bool ctrl) {
  const int n = static_cast<int>(units_.size());
  if (index < 0 || index >= n) return;
  line_.clear();
  inverse_.clear();
  if (ctrl) {
    selected_[static_cast<size_t>(index)] = !selected_[static_cast<size_t>(index)];
  } else {
    selected_.assign(units_.size(), false);
    selected_[static_cast<size_t>(index)] = true;
  }
  focused_ = index;
  // sel1_ is the latest click, sel3_ the one two clicks before. Clicking row 4, then 7 and 2 with
  // Ctrl, gives 2, 7, 4, so row 4 is deselected when the count reaches 3.
  sel3_ = sel2_;
  sel2_ = sel1_;
  sel1_ = index;
  int count = static_cast<int>(std::count(selected_.begin(), selected_.end(), true));
  if (count > 2 && sel3_ >= 0) {
    selected_[static_cast<size_t>(sel3_)] = false;
    count = static_cast<int>(std::count(selected_.begin(), selected_.end(), true));
  }
  if (count > 2) return;
  copyEnabled_ = count == 1;
  if (count != 2) return;
  // Rows are gathered in list order, not click order: clicking 7 and then 2 puts row 2 on the left
  // of line_.
  std::vector<int> rows;
  for (int i = 0; i < n; ++i)
    if (selected_[static_cast<size_t>(i)]) rows.push_back(i);
  const std::string& a = units_[static_cast<size_t>(rows[0])].text;
  const std::string& b = units_[static_cast<size_t>(rows[1])].text;
  double factor = 1;
  std::string t;
  ClearError();
  ConversionFactor(a, b, factor, t);
  line_ = "1 " + a + " = " + t + " " + b;
  ClearError();
  ConversionFactor(b, a, factor, t);
  inverse_ = "1 " + b + " = " + t + " " + a;
  ClearError();
}

std::string ConvertInfoModel::CopyText() const {
  return focused_ >= 0 && focused_ < static_cast<int>(units_.size()) ? units_[static_cast<size_t>(focused_)].text
                                                                      : std::string();
}

}  // namespace zor
