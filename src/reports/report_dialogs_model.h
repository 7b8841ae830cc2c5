// What the Report window's small dialogs decide, without Qt: the variables
// Insert Variable lists and the insertion type its three boxes give, and the
// list of tab positions of Set Tab Positions in inches or centimetres.
#pragma once
#include <string>
#include <vector>

namespace zor {

// ---- Insert Variable ----

struct InsertVariableItem {
  std::string caption;  // the name in upper case
  int varNo = 0;
};
// The Main block's variables in alphabetical order, without names starting
// with "@", column placeholders (InUse -9) and, when hideArrays, array
// elements (names ending in "]").
std::vector<InsertVariableItem> InsertVariableItems(bool hideArrays);
// The insertion type of the boxes: value 1, value and units 2, all three 3,
// units 4, name 5, name and value 6; 0 for name and units or none.
int InsertTypeFromBoxes(bool name, bool value, bool units);

// ---- Set Tab Positions ----

class TabPositionList {
 public:
  // The stops of a paragraph in points, listed in the current unit.
  void Load(const std::vector<int>& points);
  const std::vector<std::string>& Items() const { return items_; }
  bool Centimetres() const { return cm_; }
  // "in" <-> "cm": every listed value converted, two decimals.
  void ToggleUnits();
  // Adds a value in its ascending place. A text already listed is not added
  // again (true); a text that is no number adds nothing and answers false
  // (the caller plays the sound), as does an unreadable entry met while
  // walking the list (which is removed).
  bool Add(const std::string& text);
  void Remove(int index);
  // The listed values as stops in points, in list order; an entry that
  // cannot be read keeps its place number (1, 2, ...).
  std::vector<int> Points() const;

 private:
  std::vector<std::string> items_;
  bool cm_ = false;
};

}  // namespace zor
