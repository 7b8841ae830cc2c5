/*
 * Collects the items tied to one variable and steps through the result. FindDiagramItems goes
 * through the model list by list and hands each hit to a helper that drops repeats. Shown
 * variables, drop-down entries and statement lines are matched by upper-case name, the other ties
 * by number. DiagramFindList keeps the result and a 1-based position that Next moves on.
 */
#include "diagram/find.h"

#include <algorithm>

#include "core/textutil.h"

namespace zor {
namespace {

// upperName has to be in upper case already; only the lines are converted. The name may stand
// anywhere in a line.
bool Contains(const std::vector<std::string>& lines, const std::string& upperName) {
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& l) { return UpperCase(l).find(upperName) != std::string::npos; });
}

template <typename A>
bool AnyIs(const A& a, int n) {
  return std::find(a.begin(), a.end(), n) != a.end();
}

// A drop-down entry's part after "//" names the variable (entries cut to 30
// characters, compared in upper case).
bool DropDownNames(const DiagramTextRec& t, const std::string& upperName) {
  if (!t.DropDown) return false;
  for (const std::string& e : t.DropDown->Items) {
    const std::string u = UpperCase(e.substr(0, 30));
    const size_t at = u.find("//");
    // The search starts behind the slashes: "low//t" becomes "LOW//T" with at = 3, and T is looked
    // for from position 5.
    if (at != std::string::npos && u.find(upperName, at + 2) != std::string::npos) return true;
  }
  return false;
}

}  // namespace

std::vector<FoundItem> FindDiagramItems(const DiagramModel& m, const std::string& name, int varNo,
                                        const std::function<std::string(int)>& varName) {
  std::vector<FoundItem> out;
  // Without this return, 0 would match every number field that is set to 0.
  if (varNo <= 0) return out;
  const std::string upper = UpperCase(name.substr(0, 30));
  auto add = [&out](FoundKind k, size_t i, int window) {
    const FoundItem f{k, static_cast<int>(i), window};
    // Needed because a text item can be hit in both passes below; the first hit fixes its place in
    // the order.
    if (std::find(out.begin(), out.end(), f) == out.end()) out.push_back(f);
  };
  for (size_t i = 0; i < m.TextList.size(); ++i) {
    const DiagramTextRec& t = m.TextList[i];
    const auto type = static_cast<DiagTextType>(t.TextType);
    if (type != DiagTextType::inputvar && type != DiagTextType::outputvar) continue;
    if (UpperCase(varName(t.VarNo)) == upper || DropDownNames(t, upper)) add(FoundKind::Text, i, t.WindowNo);
  }
  // A second pass over the same list, this time for every text type, so that items found by name
  // come first even when they stand later in the list.
  for (size_t i = 0; i < m.TextList.size(); ++i) {
    const DiagramTextRec& t = m.TextList[i];
    if (t.VarNo_Left == varNo || t.VarNo_Top == varNo || t.HideVarNo == varNo || t.ColorVarNo == varNo)
      add(FoundKind::Text, i, t.WindowNo);
  }
  for (size_t i = 0; i < m.ObjectList.size(); ++i) {
    const PlotObject& o = m.ObjectList[i].Rec;
    if (AnyIs(o.VarNo, varNo) || o.LineColorVarNo == varNo || o.FillColorVarNo == varNo || o.AngleVarNo == varNo ||
        o.HideVarNo == varNo)
      add(FoundKind::Object, i, o.WindowNo);
  }
  for (size_t i = 0; i < m.CheckButtonList.size(); ++i) {
    const DiagramCheckBoxRec& c = m.CheckButtonList[i];
    if (Contains(c.DoWhenChecked, upper) || c.HideVarNo == varNo || AnyIs(c.VarNo, varNo))
      add(FoundKind::CheckBox, i, c.WindowNo);
  }
  for (size_t i = 0; i < m.RadioGroupList.size(); ++i) {
    const DiagramRadioGroupRec& r = m.RadioGroupList[i];
    const bool inStatements =
        std::any_of(r.DowhenChecked.begin(), r.DowhenChecked.end(), [&](const auto& l) { return Contains(l, upper); });
    if (inStatements || r.HideVarNo == varNo || AnyIs(r.VarNo, varNo)) add(FoundKind::RadioGroup, i, r.WindowNo);
  }
  for (size_t i = 0; i < m.ButtonList.size(); ++i) {
    const DiagramButtonRec& b = m.ButtonList[i];
    if (b.HideVarNo == varNo || AnyIs(b.VarNo, varNo)) add(FoundKind::Button, i, b.WindowNo);
  }
  return out;
}

const FoundItem* DiagramFindList::Next() {
  if (items_.empty()) return nullptr;
  ++index_;
  // With two entries the positions run 1, 2, then 3, which is past the end and becomes 1.
  if (index_ > static_cast<int>(items_.size())) index_ = 1;
  return &items_[static_cast<size_t>(index_ - 1)];
}

}  // namespace zor
