// What a click in a Diagram window finds: objects and their handles, lines
// within their bands, turned and rounded shapes, groups, hot areas, texts.
#include "diagram/hit_testing.h"

#include "diagram/edit_test_fixture.h"

namespace zor {
namespace {

using namespace edittest;

class HitTest : public EditTest {};

TEST_F(HitTest, ObjectsHandlesAndBands) {
  // One click on a small model, with the index, part and near-miss flag it must give. As sound
  // defaults to false, the other cases also check that no near miss is reported.
  struct Case {
    const char* what;
    std::vector<DiagramObject> objects;
    CanvasPoint p;
    int index;
    ObjectPart part;
    bool sound = false;
  };
  DiagramObject turned = Box(100, 100, 200, 150);
  // Any angle but 0 switches OnObject to the stored outline, so the corners are given by hand. The
  // hit at (150, 160) lies below the upright rectangle, which ends at 150, and so proves that the
  // outline decides.
  turned.Rec.Angle = 45;
  // A diamond around (150, 125).
  turned.Rec.RotatedRect = {PlotPoint32{150, 75}, {200, 125}, {150, 175}, {100, 125}, {150, 75}};
  DiagramObject rounded = Box(0, 0, 100, 100);
  // Each corner is a quarter of a 40 by 40 ellipse. (5, 5) gives a squared distance of about 1.05
  // and is outside; (12, 12) gives about 0.28 and is inside.
  rounded.Rec.Curvature = 40;
  // The points sit on the edges of the bands: a handle at 100 ends at 102, so 103 is body, and a
  // horizontal line reaches 6 pixels, not 7. The open polyline's miss at (80, 40) is within its
  // bounds but far from both segments, while the closed figure is hit in its interior.
  const std::vector<Case> cases = {
      {"the later of two overlapping rectangles", {Box(0, 0, 100, 100), Box(50, 50, 150, 150)}, {75, 75}, 1,
       ObjectPart::Box},
      {"on the top-left handle", {Box(100, 100, 200, 150)}, {102, 102}, 0, ObjectPart::Box1},
      {"3 right of a handle's centre: the body", {Box(100, 100, 200, 150)}, {103, 110}, 0, ObjectPart::Box},
      {"right-middle handle", {Box(100, 100, 200, 150)}, {199, 125}, 0, ObjectPart::Box4},
      {"horizontal line, 6 below", {Line(0, 50, 100, 50)}, {50, 56}, 0, ObjectPart::Line},
      {"horizontal line, 7 below", {Line(0, 50, 100, 50)}, {50, 57}, -1, ObjectPart::None},
      {"vertical line, 3 beside", {Line(50, 0, 50, 100)}, {53, 50}, 0, ObjectPart::Line},
      {"vertical line, 4 beside: heard", {Line(50, 0, 50, 100)}, {54, 50}, -1, ObjectPart::None, true},
      {"line end handle", {Line(10, 10, 90, 60)}, {91, 61}, 0, ObjectPart::Corner2},
      {"turned rectangle: no handle at its corner", {turned}, {100, 100}, -1, ObjectPart::None},
      {"turned rectangle: inside the outline", {turned}, {150, 160}, 0, ObjectPart::Box},
      {"rounded corner outside the rounding", {rounded}, {5, 5}, -1, ObjectPart::None},
      {"rounded rectangle inside the rounding", {rounded}, {12, 12}, 0, ObjectPart::Box},
      {"ellipse corner misses", {Obj(PlotObjectKind::Circle, 0, 0, 100, 60)}, {8, 8}, -1, ObjectPart::None},
      {"ellipse body", {Obj(PlotObjectKind::Circle, 0, 0, 100, 60)}, {50, 20}, 0, ObjectPart::Circle},
      {"polyline point", {Poly({{10, 10}, {100, 10}, {100, 80}})}, {100, 11}, 0, ObjectPart::PolyLinePt},
      {"polyline segment", {Poly({{10, 10}, {100, 10}, {100, 80}})}, {50, 14}, 0, ObjectPart::PolyLinePt},
      {"inside an open polyline is no hit", {Poly({{10, 10}, {100, 10}, {100, 80}})}, {80, 40}, -1,
       ObjectPart::None},
      {"inside a polygon", {Poly({{10, 10}, {100, 10}, {100, 80}, {10, 10}}, false)}, {80, 30}, 0,
       ObjectPart::PolyLinePt},
      {"another window's object", {Box(0, 0, 100, 100, 2)}, {50, 50}, -1, ObjectPart::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The model is new for each case but sel is not; OnObject must reset ObjectID itself for the
    // misses to pass.
    m = DiagramModel{};
    m.ObjectList = c.objects;
    DiagramObjectHitInfo info;
    EXPECT_EQ(OnObject(W(), c.p, true, false, &info), c.index);
    EXPECT_EQ(sel.ObjectID, c.part);
    EXPECT_EQ(info.soundMiss, c.sound);
  }
}

TEST_F(HitTest, PolylinePointIsPickedAndSegmentPicksNone) {
  m.ObjectList = {Poly({{10, 10}, {100, 10}, {100, 80}})};
  OnObject(W(), {100, 11}, true, false);
  // Vertices count from 1, so the second point at (100, 10) is 2. The click on the segment below
  // then replaces it with 0, the figure as a whole.
  EXPECT_EQ(m.ObjectList[0].Rec.SelectedPt, 2);
  EXPECT_TRUE(m.ObjectList[0].Rec.Selected);
  OnObject(W(), {50, 12}, true, false);
  EXPECT_EQ(m.ObjectList[0].Rec.SelectedPt, 0);
}

// OnObject does not select boxes itself, so the flags checked here change only through clearing.
TEST_F(HitTest, BodyClickKeepsOrReplacesTheSelection) {
  m.ObjectList = {Box(0, 0, 50, 50), Box(100, 0, 150, 50), Box(200, 0, 250, 50)};
  m.ObjectList[0].Rec.Selected = m.ObjectList[1].Rec.Selected = true;
  OnObject(W(), {120, 20}, true, false);  // a selected one: the others stay
  EXPECT_TRUE(m.ObjectList[0].Rec.Selected);
  OnObject(W(), {220, 20}, true, true);  // Shift on an unselected one: they stay
  EXPECT_TRUE(m.ObjectList[0].Rec.Selected && m.ObjectList[1].Rec.Selected);
  // The Shift click left the third box unselected, so the same point now counts as a click on an
  // unselected body and clears the others.
  OnObject(W(), {220, 20}, true, false);  // without Shift: cleared
  EXPECT_FALSE(m.ObjectList[0].Rec.Selected || m.ObjectList[1].Rec.Selected);
}

TEST_F(HitTest, GroupedObjectAnswersItsGroupInEditMode) {
  m.ObjectList = {Box(0, 0, 50, 50), Obj(PlotObjectKind::Group, 0, 0, 0, 0)};
  // Both directions of the link are needed: OnObject and GroupAtClick climb by InGroup, while
  // SelectGroup finds the box through the leading 0 of GroupList.
  m.ObjectList[0].InGroup = 1;
  m.ObjectList[1].GroupList = {0, 88, 88, 88, 88, 88};
  EXPECT_EQ(OnObject(W(), {20, 20}, true, false), 1);
  EXPECT_EQ(OnObject(W(0, false), {20, 20}, true, false), 0);
  // The box is not selected yet, so this goes through GroupAtClick's probe and not its shortcut
  // for selected members.
  EXPECT_EQ(GroupAtClick(W(), {20, 20}), 1);
  EXPECT_EQ(GroupAtClick(W(), {80, 80}), -1);
  SelectGroup(m, 1);
  EXPECT_TRUE(m.ObjectList[0].Rec.Selected);
}

TEST_F(HitTest, DisabledHotAreaOnlyWithCtrlShift) {
  HotAreaRec h;
  h.theRect = {10, 10, 60, 60};
  h.Enabled = false;
  m.HotAreaList = {h};
  EXPECT_EQ(InHotArea(m, 0, {20, 20}, false), -1);
  EXPECT_EQ(InHotArea(m, 0, {20, 20}, true), 0);
  // Printing overrides Ctrl and Shift, which on their own had just made the disabled area count.
  EXPECT_EQ(InHotArea(m, 0, {20, 20}, true, true), -1);  // printing
  EXPECT_EQ(InHotArea(m, 1, {20, 20}, true), -1);
}

TEST_F(HitTest, FirstSelectedTextIsTheLastSelectedInListOrder) {
  m.TextList = {Text(0, 0, 10, 10), Text(0, 20, 10, 30), Text(0, 40, 10, 50), Text(0, 60, 10, 70)};
  // The fourth text stays unselected, so the expected 2 is the last selected one and not simply
  // the end of the list.
  for (int i : {0, 1, 2}) m.TextList[static_cast<size_t>(i)].Selected = true;
  sel.FirstSelectedText = -1;
  SetFirstSelectedText(W());
  EXPECT_EQ(sel.FirstSelectedText, 2);
  EXPECT_EQ(sel.FirstSelectedType, PSelectType::PText);
  // A first text that is no longer selected is replaced.
  m.TextList[2].Selected = false;
  // The stored position 2 is still in range, but its flag is off; it is dropped and the backward
  // search stops at 1.
  SetFirstSelectedText(W());
  EXPECT_EQ(sel.FirstSelectedText, 1);
}

TEST_F(HitTest, TextClicksCtrlTogglesShiftAdds) {
  m.TextList = {Text(0, 0, 50, 20), Text(0, 40, 50, 60)};
  EXPECT_EQ(TextHitTest(W(), {5, 5}, false, false), 0);
  EXPECT_TRUE(m.TextList[0].Selected);
  // Shift keeps the first text selected. The Ctrl click that follows toggles only the second one
  // off.
  TextHitTest(W(), {5, 45}, true, false);
  EXPECT_TRUE(m.TextList[0].Selected && m.TextList[1].Selected);
  TextHitTest(W(), {5, 45}, false, true);
  EXPECT_FALSE(m.TextList[1].Selected);
  // Run mode: a plain text is not clicked.
  EXPECT_EQ(TextHitTest(W(0, false), {5, 5}, false, false), -1);
}

}  // namespace
}  // namespace zor
