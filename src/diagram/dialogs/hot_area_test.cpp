// The hot area dialog's boxes and the deletion of hot areas with their child
// windows, nested windows and the links that pointed to them.
#include "diagram/dialogs/hot_area.h"

#include <gtest/gtest.h>

#include "documents/doc_test_support.h"
#include "equations/vartable.h"

namespace zor {
namespace {

class HotAreaDialogTest : public doctest::DocumentTest {};

// Hot areas A (window 1), B (2), C (3, lying in window 1) and D (4); each
// window holds a text item, an object, a button, a check box and a radio
// group named after it; the main window holds child-window links to every
// window and to itself.
DiagramModel Nested() {
  DiagramModel m;
  const char* names[] = {"A", "B", "C", "D"};
  for (int n = 1; n <= 4; ++n) {
    HotAreaRec h;
    h.Name = names[n - 1];
    h.theRect = {10, 10, 50, 50};
    h.inWindowNo = n == 3 ? 1 : 0;
    h.Form = n - 1;
    m.HotAreaList.push_back(h);
    HotAreaWindow w;
    w.DiagramWindowNo = n;
    w.InWindowNo = h.inWindowNo;
    m.HotAreaWindows.push_back(w);
  }
  for (int w = 1; w <= 4; ++w) {
    const std::string tag = names[w - 1];
    DiagramTextRec t;
    t.WindowNo = static_cast<int16_t>(w);
    t.theText = tag;
    m.TextList.push_back(t);
    DiagramObject o;
    o.Rec.WindowNo = static_cast<int16_t>(w);
    o.Rec.LineNo = static_cast<int16_t>(w);
    m.ObjectList.push_back(o);
    DiagramButtonRec b;
    b.WindowNo = w;
    b.Caption = tag;
    m.ButtonList.push_back(b);
    DiagramCheckBoxRec c;
    c.WindowNo = static_cast<int16_t>(w);
    c.Caption = tag;
    m.CheckButtonList.push_back(c);
    DiagramRadioGroupRec r;
    r.WindowNo = static_cast<int16_t>(w);
    r.Caption = tag;
    m.RadioGroupList.push_back(r);
  }
  for (int target = 0; target <= 4; ++target) {
    DiagramButtonRec link;
    link.ButtonType = TButtonType::LinkBButton;
    link.LinkButtonNo = 4;
    link.LinkButtonFileName = std::to_string(target);
    link.Caption = "to" + std::to_string(target);
    m.ButtonList.push_back(link);
  }
  // A link on window 1 itself goes with its window.
  DiagramButtonRec onA;
  onA.ButtonType = TButtonType::LinkBButton;
  onA.LinkButtonNo = 4;
  onA.WindowNo = 1;
  onA.LinkButtonFileName = "4";
  onA.Caption = "onA";
  m.ButtonList.push_back(onA);
  return m;
}

template <class L>
std::vector<std::pair<std::string, int>> Placed(const L& list) {
  std::vector<std::pair<std::string, int>> out;
  for (const auto& x : list) out.emplace_back(x.Caption, static_cast<int>(x.WindowNo));
  return out;
}

TEST_F(HotAreaDialogTest, DeletingANestedHotAreaRenumbersEverything) {
  DiagramModel m = Nested();
  DeleteHotArea(m, 0);  // A, and C inside it
  ASSERT_EQ(m.HotAreaList.size(), 2u);
  EXPECT_EQ(m.HotAreaList[0].Name, "B");
  EXPECT_EQ(m.HotAreaList[1].Name, "D");
  EXPECT_EQ(HotAreaWindowNo(m, 0), 1);
  EXPECT_EQ(HotAreaWindowNo(m, 1), 2);
  ASSERT_EQ(m.TextList.size(), 2u);
  EXPECT_EQ(m.TextList[0].theText, "B");
  EXPECT_EQ(m.TextList[0].WindowNo, 1);
  EXPECT_EQ(m.TextList[1].WindowNo, 2);
  ASSERT_EQ(m.ObjectList.size(), 2u);
  EXPECT_EQ(m.ObjectList[1].Rec.LineNo, 4);
  EXPECT_EQ(m.ObjectList[1].Rec.WindowNo, 2);
  const std::vector<std::pair<std::string, int>> controls{{"B", 1}, {"D", 2}};
  EXPECT_EQ(Placed(m.CheckButtonList), controls);
  EXPECT_EQ(Placed(m.RadioGroupList), controls);
  // Buttons: window 1's go (its link too), links to A and C go, the others
  // follow their windows; the main window's link stays "0".
  std::vector<std::pair<std::string, std::string>> buttons;
  for (const DiagramButtonRec& b : m.ButtonList) buttons.emplace_back(b.Caption, b.LinkButtonFileName);
  const std::vector<std::pair<std::string, std::string>> want{
      {"B", ""}, {"D", ""}, {"to0", "0"}, {"to2", "1"}, {"to4", "2"}};
  EXPECT_EQ(buttons, want);
  EXPECT_EQ(m.ButtonList[1].WindowNo, 2);
}

TEST_F(HotAreaDialogTest, DeletingTheLastHotAreaKeepsTheOthers) {
  DiagramModel m = Nested();
  HotAreaDialogModel d(m, {1280, 1024});
  ASSERT_TRUE(d.Activate(3));
  d.Delete();
  EXPECT_EQ(m.HotAreaList.size(), 3u);
  EXPECT_EQ(m.CheckButtonList.size(), 3u);
  EXPECT_EQ(m.TextList.back().WindowNo, 3);
}

TEST_F(HotAreaDialogTest, BoxesTakeNumbersOrVariables) {
  DiagramModel m = Nested();
  HotAreaDialogModel d(m, {1280, 1024});
  ASSERT_TRUE(d.Activate(1));
  EXPECT_EQ(d.Width, "40");
  EXPECT_EQ(d.NavigationCaption(), "Show navigation button");
  d.Left = "30";
  d.Width = "120";
  ASSERT_EQ(d.Ok(), HotAreaField::None);
  EXPECT_EQ(m.HotAreaList[1].theRect.Right, 150);
  d.Width = "W";
  ASSERT_EQ(d.Ok(), HotAreaField::None);
  const int w = VariableIndexByName(MainBlock(), "W");
  ASSERT_GT(w, 0);
  EXPECT_EQ(m.HotAreaList[1].VarNo[2], w);
  EXPECT_EQ(m.HotAreaList[1].theRect.Right, 150);
  EXPECT_EQ(MainBlock().Var(w).Value, 150);  // a new variable starts at the edge
  for (const char* bad : {"10-5", "1,5", "", "a b"}) {
    d.Top = bad;
    EXPECT_EQ(d.Ok(), HotAreaField::Top) << bad;
  }
  // Another window to come from; the window's caption follows the name.
  d.Top = "5";
  d.Name = "Pump";
  d.AccessedFrom = 1;
  ASSERT_EQ(d.Ok(), HotAreaField::None);
  EXPECT_EQ(m.HotAreaList[1].inWindowNo, 1);
  EXPECT_EQ(m.HotAreaWindows[1].Caption, "Pump");
  EXPECT_EQ(m.HotAreaWindows[1].InWindowNo, 1);
}

}  // namespace
}  // namespace zor
