// Find in the Diagram: what is listed, once each, in which order, and the
// stepping that wraps.
#include "diagram/find.h"

#include <gtest/gtest.h>

namespace zor {
namespace {

TEST(DiagramFind, ListsEachTiedItemOnceInOrderAndWraps) {
  DiagramModel m;
  // Returns a reference into TextList that the next push_back may invalidate, so each call below
  // uses it at once, within its own statement.
  auto text = [&](DiagTextType type, int varNo, int window) -> DiagramTextRec& {
    DiagramTextRec t;
    t.TextType = static_cast<uint8_t>(type);
    t.VarNo = static_cast<int16_t>(varNo);
    t.WindowNo = static_cast<int16_t>(window);
    m.TextList.push_back(t);
    return m.TextList.back();
  };
  text(DiagTextType::justtext, 0, 0).VarNo_Left = 1;                 // 0: bound by position
  text(DiagTextType::outputvar, 1, 2).HideVarNo = 1;                 // 1: by name and hide: once
  text(DiagTextType::inputvar, 2, 0);                                // 2: another variable
  text(DiagTextType::inputvar, 3, 0).DropDown = DiagramDropDown{{"low//t", "high"}};  // 3: a drop-down naming T
  text(DiagTextType::outputvar, 4, 0).DropDown = DiagramDropDown{{"t"}};              // 4: no "//": no match
  DiagramObject o;
  o.Rec.AngleVarNo = 1;
  o.Rec.WindowNo = 1;
  // An untied object comes first, so the expected index 1 shows that the position in the list is
  // reported, not the number of the hit.
  m.ObjectList.push_back(DiagramObject{});
  m.ObjectList.push_back(o);
  DiagramCheckBoxRec c;
  c.DoWhenChecked = {"x = 2", "t = 300"};
  // Tied twice, by the second statement line and by HideVarNo, yet expected once.
  c.HideVarNo = 1;
  m.CheckButtonList.push_back(c);
  DiagramRadioGroupRec r;
  // Only the second set of statements names T, so the search has to look past the first.
  r.DowhenChecked = {{"y=1"}, {"y=T"}};
  m.RadioGroupList.push_back(r);
  DiagramButtonRec b;
  b.VarNo = {0, 1, 0, 0};
  m.ButtonList.push_back(b);
  const auto names = [](int n) { return n == 1 ? std::string("T") : n == 2 ? "P" : n == 3 ? "S" : "Q"; };

  // The lower-case "t" has to match "T". Texts 1 and 3 are found by name and come before text 0,
  // which is bound by position only.
  const std::vector<FoundItem> found = FindDiagramItems(m, "t", 1, names);
  const std::vector<FoundItem> expected = {
      {FoundKind::Text, 1, 2},       {FoundKind::Text, 3, 0},       {FoundKind::Text, 0, 0},
      {FoundKind::Object, 1, 1},     {FoundKind::CheckBox, 0, 0},   {FoundKind::RadioGroup, 0, 0},
      {FoundKind::Button, 0, 0}};
  EXPECT_EQ(found, expected);
  // No such variable: nothing.
  EXPECT_TRUE(FindDiagramItems(m, "NOSUCH", 0, names).empty());

  DiagramFindList list;
  // A list that was never set has nothing to step to.
  EXPECT_EQ(list.Next(), nullptr);
  list.Set({{FoundKind::Text, 0, 0}, {FoundKind::Object, 1, 1}});
  EXPECT_EQ(list.Next()->kind, FoundKind::Text);
  EXPECT_EQ(list.Next()->kind, FoundKind::Object);
  EXPECT_EQ(list.Next()->kind, FoundKind::Text);  // wraps
  // Three steps through two entries give the positions 1, 2 and 1.
  EXPECT_EQ(list.Index(), 1);
}

}  // namespace
}  // namespace zor
