// The Unit Conversion Information dialog's model: the groups of the unit
// library, the units of the chosen group (with the units derived from another
// group for Area, Volume, Velocity and Power), and the conversion factor
// between the two units last selected, both ways. The Qt view is
// units/ui/convert_info_dlg.h; tests drive the model.
//
// How to use it:
//   ConvertInfoModel m;
//   if (!m.Activate()) { show message 666; close; }
//   m.ClickGroup(m.GroupIndexOf("Area "));
//   m.ClickUnit(m.UnitIndexOf("m^2"), false);
//   m.ClickUnit(m.UnitIndexOf("ft^2"), true);      // Ctrl+click adds
//   m.ConversionLine();                             // "1 m^2 = 10.7639104 ft^2"
#pragma once
#include <string>
#include <vector>

namespace zor {

inline constexpr int kConvertInfoHelpContext = 182;

class ConvertInfoModel {
 public:
  struct UnitItem {
    std::string text;  // the unit's name, with the suffix of a derived unit
    int unit = -1;     // the unit it shows: its index in UnitList()
  };

  // FormActivate: false when the unit list is empty (message 666 is then
  // shown and the dialog closes). Lists the groups, chooses the one chosen
  // last (without its derived units) and clears the selection.
  bool Activate();

  const std::vector<std::string>& Groups() const { return groups_; }
  int GroupIndex() const { return groupIndex_; }
  int GroupIndexOf(const std::string& group) const;
  const std::string& Dimension() const { return dimension_; }
  // The dimension text of the group, "(L^2)" style.
  const std::string& DimensionText() const { return dimensionText_; }
  const std::vector<UnitItem>& Units() const { return units_; }
  int UnitIndexOf(const std::string& text) const;

  // A click on another group: its units are listed, then the units derived
  // from another group. Clicking the chosen group changes nothing.
  void ClickGroup(int index);
  // A click on unit row index, with Ctrl held (adds to or removes from the
  // selection) or not (selects only that row). At most the two latest clicks
  // stay selected.
  void ClickUnit(int index, bool ctrl);
  const std::vector<bool>& Selected() const { return selected_; }
  int Focused() const { return focused_; }
  bool CopyEnabled() const { return copyEnabled_; }
  const std::string& ConversionLine() const { return line_; }
  const std::string& InverseLine() const { return inverse_; }
  // Copy: the focused unit's text for the clipboard ("" when none).
  std::string CopyText() const;

  // The group chosen last; survives the dialog (0 at start-up).
  static int& RememberedGroup();

 private:
  void FillUnitsOfGroup();
  void AddDerivedUnits();
  std::vector<std::string> groups_;
  int groupIndex_ = 0;
  std::string dimension_, dimensionText_;
  std::vector<UnitItem> units_;
  std::vector<bool> selected_;
  int sel1_ = -1, sel2_ = -1, sel3_ = -1;
  int focused_ = -1;
  bool copyEnabled_ = false;
  std::string line_, inverse_;
};

}  // namespace zor
