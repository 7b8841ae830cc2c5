// The line, box and polyline dialogs' models over a plot tab and over a
// recording owner that stands for a Diagram window.
#include "plots/dialogs/object_props.h"

#include <gtest/gtest.h>

#include "plots/tools/plot_tools.h"

namespace zor {
namespace {

// Builds an object with line style 1. A line's Curvature starts at 3 because the line dialog keeps
// its arrow size in that field, while boxes and the rest start with no rounding. SingleArrow
// starts true so that a test can see it being cleared.
PlotObject Obj(PlotObjectKind k, SmallRect r, bool selected = true) {
  PlotObject o;
  o.ObjectType = static_cast<uint8_t>(k);
  o.theRect = r;
  o.Selected = selected;
  o.LineNo = 1;
  o.Curvature = k == PlotObjectKind::Line ? 3 : 0;
  o.SingleArrow = true;
  return o;
}

// The bounds are worked out after the points are set, because the polyline dialog shows and moves
// the object by theRect.
PlotObject Poly(bool open, const std::vector<PixelPoint>& pts) {
  PlotObject o = NewPolylineObject(open, 1);
  SetPolylineVertices(o, pts);
  UpdatePolylineBounds(o);
  o.Selected = true;
  return o;
}

// Stands for a Diagram: offers what it is told, records what it is asked,
// and keeps what is stored.
class RecordingOwner : public ObjectDialogOwner {
 public:
  std::vector<PlotObject> List;
  bool Names = true, HideOn = true, AngleOn = true, FlipsOn = true;
  std::string Bound;  // the name BoundName answers
  // Mutable, so that the const queries can log themselves. The order of the entries is part of
  // what the tests compare.
  mutable std::vector<std::string> Asked;
  int Stores = 0, Undos = 0, Drops = 0;
  NameBinding LastBinding;

  const std::vector<PlotObject>& Objects() const override { return List; }
  ScreenSize Screen() const override { return {1280, 1024}; }
  bool NamesApply() const override { return Names; }
  bool HideApplies() const override { return HideOn; }
  bool AngleApplies() const override { return AngleOn; }
  bool FlipsApply() const override { return FlipsOn; }
  std::string BoundName(const PlotObject&, const std::string& word) const override {
    Asked.push_back("BoundName" + word);
    return Bound;
  }
  // Accepts any text that is not empty and does not begin with a digit. "a.b" and "Box]" therefore
  // pass here, so where a test sees them refused, the model itself has refused them.
  bool NameIsValid(const std::string& name) const override {
    Asked.push_back("NameIsValid " + name);
    return !name.empty() && !(name[0] >= '0' && name[0] <= '9');
  }
  void MakeUndoCopy() override { ++Undos; }
  void DropUndoCopy() override { ++Drops; }
  // Replaces the whole list, so a second model opened on the same owner starts from what the first
  // one stored.
  void Store(std::vector<PlotObject> objects, int, const NameBinding& b) override {
    ++Stores;
    List = std::move(objects);
    LastBinding = b;
  }
};

PlotTab TabWith(std::vector<PlotObject> objects) {
  PlotTab t;
  t.Objects = std::move(objects);
  return t;
}

// On a screen 1920 wide, 9999 becomes 1910 for the first point and 1920 for the second, so the two
// ends stay 10 pixels apart. The Y values were not edited and stay at 20 and 40.
TEST(LineDialog, PointsAreCappedByTheScreenAndHeadsStored) {
  PlotTab tab = TabWith({Obj(PlotObjectKind::Line, {10, 20, 30, 40})});
  PlotObjectOwner owner(tab, {1920, 1080});
  LineDialogModel m(owner);
  ASSERT_TRUE(m.Activate());
  EXPECT_FALSE(m.NameShown());
  EXPECT_EQ(m.X2, "30");
  m.X1 = "9999";
  m.X2 = "9999";
  m.DoubleArrow = true;
  m.ArrowHead = 4;  // Stick
  EXPECT_TRUE(m.Ok().Stored);
  const PlotObject& o = tab.Objects[0];
  EXPECT_EQ(o.theRect, (SmallRect{1910, 20, 1920, 40}));
  EXPECT_FALSE(o.SingleArrow);
  EXPECT_EQ(o.ArrowHead, 4);
  EXPECT_FALSE(o.Selected);  // the plot's selection is cleared
  EXPECT_EQ(LineDialogModel::ArrowKindAt(70), 3);
}

TEST(LineDialog, SeveralSelectedLinesTakeTheLookButKeepTheirPoints) {
  PlotTab tab = TabWith({Obj(PlotObjectKind::Line, {10, 10, 50, 50}), Obj(PlotObjectKind::Line, {1, 2, 3, 4}),
                         Obj(PlotObjectKind::Line, {5, 6, 7, 8}), Obj(PlotObjectKind::Line, {9, 9, 9, 9}, false)});
  // Animation must be on for the dialog to show its time frame fields.
  tab.Settings.Animate = 1;
  PlotObjectOwner owner(tab, {1920, 1080});
  LineDialogModel m(owner);
  ASSERT_TRUE(m.Activate());
  EXPECT_FALSE(m.PointsEnabled());
  EXPECT_TRUE(m.TimeShown());
  // The dialog counts line types from 0 and the object from 1, so type 3 is stored as LineNo 4.
  m.LineType = 3;
  m.LineColor = 0x0000FF;
  m.ArrowHead = 1;
  m.ArrowSize = 7;
  m.Locked = true;
  // Frame 4 with Equal false is stored as AnimateOrder -4: the size is the frame and the minus
  // sign carries the flag.
  m.Frame = {4, false};
  ASSERT_TRUE(m.Ok().Stored);
  // The checks start at the second object, since the point here is what reaches the other selected
  // lines and not the one the dialog was opened on.
  for (int i : {1, 2}) {
    const PlotObject& o = tab.Objects[static_cast<size_t>(i)];
    EXPECT_EQ(o.LineNo, 4);
    EXPECT_EQ(o.LineColor, 0x0000FFu);
    EXPECT_EQ(o.ArrowHead, 1);
    EXPECT_EQ(o.Curvature, 7);
    EXPECT_TRUE(o.Locked);
    EXPECT_EQ(o.AnimateOrder, -4);
  }
  EXPECT_EQ(tab.Objects[1].theRect, (SmallRect{1, 2, 3, 4}));
  EXPECT_EQ(tab.Objects[3].LineNo, 1);  // not selected: untouched
  EXPECT_FALSE(tab.Objects[3].Locked);
}

// A refused box, angle, location or name leaves the owner as it was: nothing
// is stored, the undo copy stays for OK, and Cancel drops it.
TEST(ObjectDialogs, ARefusedFieldStoresNothingAndCancelLeavesTheOwnerAsItWas) {
  RecordingOwner owner;
  owner.List = {Obj(PlotObjectKind::Line, {10, 20, 30, 40}), Obj(PlotObjectKind::Box, {0, 0, 100, 50}, false),
                Poly(false, {{10, 10}, {40, 10}, {40, 30}})};
  owner.List[2].Selected = false;  // one object at a time, so that names apply
  const std::vector<PlotObject> before = owner.List;
  {
    LineDialogModel m(owner);
    ASSERT_TRUE(m.Activate());
    // These valid edits come before the bad field on purpose. If OK stored anything before it had
    // checked all the fields, the comparison at the end would show it.
    m.ArrowHead = 2;
    m.LineColor = 0xFF;
    m.LineType = 5;
    m.Y2 = "4x";
    EXPECT_EQ(m.Ok().Field, ObjectField::Y2);
    m.Y2 = "40";
    m.Name = "2nd";
    EXPECT_EQ(m.Ok().Field, ObjectField::Name);
    // The recording owner would accept this name, so the refusal comes from the model's own check
    // for a dot.
    m.Name = "a.b";
    EXPECT_EQ(m.Ok().Field, ObjectField::Name);
    m.Cancel();
  }
  owner.List[0].Selected = false;
  owner.List[1].Selected = true;
  {
    BoxDialogModel m(owner);
    ASSERT_TRUE(m.Activate());
    m.FillStyle = 1;
    m.Angle = "12z";
    EXPECT_EQ(m.Ok().Field, ObjectField::Angle);
    m.Angle = "5";
    m.Name = "Box]";
    EXPECT_EQ(m.Ok().Field, ObjectField::Name);
    m.Cancel();
  }
  owner.List[1].Selected = false;
  owner.List[2].Selected = true;
  {
    PolylineDialogModel m(owner);
    ASSERT_TRUE(m.Activate());
    m.ChooseFillColor(0xFF);
    // A location takes neither a decimal comma nor an empty text. The angle field differs: there
    // an empty text counts as 0.
    m.Left = "1,5";
    EXPECT_EQ(m.Ok().Field, ObjectField::Left);
    m.Left = "";
    EXPECT_EQ(m.Ok().Field, ObjectField::Left);
    m.Cancel();
  }
  owner.List[2].Selected = false;
  // The test itself has switched the selection from object to object, so Selected is levelled
  // before the lists are compared.
  std::vector<PlotObject> expected = before;
  for (PlotObject& o : expected) o.Selected = false;
  EXPECT_EQ(owner.Stores, 0);
  EXPECT_EQ(owner.List, expected);
  // One undo copy for each of the three Activate calls, and one drop for each Cancel. A refused OK
  // adds to neither count.
  EXPECT_EQ(owner.Undos, 3);
  EXPECT_EQ(owner.Drops, 3);
}

TEST(ObjectDialogs, NamesAreAskedForOnlyWhereTheOwnerBindsThem) {
  RecordingOwner owner;
  owner.List = {Obj(PlotObjectKind::Line, {10, 20, 30, 40})};
  // With a variable number in the first place, opening the dialog looks up the name behind it
  // through the first property word, ".X1".
  owner.List[0].VarNo[0] = 5;
  owner.Bound = "Arrow[2]";
  LineDialogModel m(owner);
  ASSERT_TRUE(m.Activate());
  EXPECT_TRUE(m.NameShown());
  EXPECT_EQ(m.Name, "Arrow[2]");
  m.Name = "Arrow";
  m.Hide = true;
  ASSERT_TRUE(m.Ok().Stored);
  EXPECT_EQ(owner.Asked, (std::vector<std::string>{"BoundName.X1", "NameIsValid Arrow"}));
  EXPECT_TRUE(owner.LastBinding.Apply);
  EXPECT_EQ(owner.LastBinding.Name, "Arrow");
  std::vector<std::string> words;
  for (const PropertyWord& w : owner.LastBinding.Words) words.push_back(w.Word);
  EXPECT_EQ(words, (std::vector<std::string>{".X1", ".Y1", ".X2", ".Y2", ".Color", ".Hide", ".Linetype"}));
  // The third word is ".X2", and its guess is the right end of the line as it stands in the
  // object.
  EXPECT_EQ(owner.LastBinding.Words[2].Guess, 30);
  EXPECT_TRUE(owner.List[0].Hide);

  // An owner that binds nothing and hides nothing is never asked.
  RecordingOwner plain;
  // The object still carries a variable number and an angle, so an empty Asked list shows that the
  // owner's answers, and not the object's fields, decide.
  plain.Names = plain.HideOn = plain.AngleOn = plain.FlipsOn = false;
  plain.List = {Obj(PlotObjectKind::Meta, {0, 0, 10, 10})};
  plain.List[0].VarNo[0] = 5;
  plain.List[0].Angle = 40;
  BoxDialogModel b(plain);
  ASSERT_TRUE(b.Activate());
  EXPECT_FALSE(b.NameShown() || b.HideShown() || b.AngleShown() || b.FlipsShown());
  b.Name = "x.y";  // not shown, so not checked
  b.Hide = true;
  b.FlipHoriz = true;
  // This text would be no angle at all, but the field is hidden: OK goes through and the stored 40
  // stays.
  b.Angle = "bad1";
  ASSERT_TRUE(b.Ok().Stored);
  EXPECT_TRUE(plain.Asked.empty());
  EXPECT_FALSE(plain.LastBinding.Apply);
  EXPECT_FALSE(plain.List[0].Hide);
  EXPECT_FALSE(plain.List[0].FlipHoriz);
  EXPECT_EQ(plain.List[0].Angle, 40);
}

TEST(BoxDialog, OpensNormalisedKeepsTheAspectAndReducesTheAngle) {
  RecordingOwner owner;
  // Left 200 and right 100 are swapped on opening, which gives left 100, width 100 and height 50.
  owner.List = {Obj(PlotObjectKind::Box, {200, 50, 100, 100})};  // drawn right to left
  BoxDialogModel m(owner);
  ASSERT_TRUE(m.Activate());
  EXPECT_EQ(m.Left, "100");
  EXPECT_EQ(m.Width, "100");
  EXPECT_EQ(m.Height, "50");
  // Entering a size field fixes the ratio for the edits that follow: 100 to 50 here, so width 60
  // gives height 30.
  m.SizeEntered();
  m.Width = "60";
  m.WidthChanged();
  EXPECT_EQ(m.Height, "30");
  m.Height = "x";
  m.HeightChanged();
  EXPECT_EQ(m.Width, "60");  // no number: the other box stays

  // 725 loses two full turns and becomes 5, -30 is kept, and an empty text means 0. Text that
  // starts with a blank and has no number leaves the old 77, unlike "12z" above, which is refused.
  const std::pair<const char*, int16_t> angles[] = {{"725", 5}, {"-30", -30}, {"", 0}, {" abc", 77}};
  for (const auto& [text, stored] : angles) {
    // Each pass starts again from 77 and a selected box, so that the result of one text cannot
    // pass for that of the next.
    owner.List[0].Angle = 77;
    owner.List[0].Selected = true;
    BoxDialogModel a(owner);
    ASSERT_TRUE(a.Activate());
    a.Angle = text;
    ASSERT_TRUE(a.Ok().Stored) << text;
    EXPECT_EQ(owner.List[0].Angle, stored) << text;
  }

  BoxDialogModel f(owner);
  owner.List[0].Selected = true;
  ASSERT_TRUE(f.Activate());
  f.ChooseFillColor(0x0000FF);
  // Style 0 resets the colour to white, and choosing a colour afterwards switches the style back
  // to 1, so the two fields stay in step.
  f.ChooseFillStyle(0);
  EXPECT_EQ(f.FillColor, 0xFFFFFFu);
  f.ChooseFillColor(0x0000FF);
  EXPECT_EQ(f.FillStyle, 1);
}

TEST(BoxDialog, CornerRoundingGoesToTheOtherSelectedObjects) {
  PlotTab tab = TabWith({Obj(PlotObjectKind::Box, {0, 0, 10, 10}), Obj(PlotObjectKind::Box, {0, 0, 20, 20}),
                         Obj(PlotObjectKind::Circle, {0, 0, 30, 30})});
  PlotObjectOwner owner(tab, {1920, 1080});
  BoxDialogModel m(owner);
  ASSERT_TRUE(m.Activate());
  // The rounding is stored in Curvature, and it reaches the second box and the circle although the
  // dialog opened on the first box.
  m.Corner = 40;
  ASSERT_TRUE(m.Ok().Stored);
  EXPECT_EQ(tab.Objects[1].Curvature, 40);
  EXPECT_EQ(tab.Objects[2].Curvature, 40);

  for (PlotObject& o : tab.Objects) o.Selected = true;
  BoxDialogModel e(owner);
  // Prefer picks the object the dialog opens on by its index from 0. OK from an ellipse writes 0
  // to the boxes, although all three objects hold 40 from the first pass.
  e.Prefer = 2;  // the ellipse
  ASSERT_TRUE(e.Activate());
  ASSERT_TRUE(e.Ok().Stored);
  EXPECT_EQ(tab.Objects[0].Curvature, 0);
  EXPECT_EQ(tab.Objects[1].Curvature, 0);
}

TEST(PolylineDialog, LocationMovesEveryPointWithinTheScreen) {
  PlotTab tab = TabWith({Poly(true, {{100, 50}, {130, 80}, {160, 60}})});
  tab.Settings.Animate = 1;
  PlotObjectOwner owner(tab, {1280, 1024});
  PolylineDialogModel m(owner);
  ASSERT_TRUE(m.Activate());
  EXPECT_FALSE(m.Polygon());
  EXPECT_EQ(m.Left, "100");
  // Moving the left edge from 100 to 150 adds 50 to each x, and the y values stay.
  m.Left = "150";
  m.Frame = {5, false};
  ASSERT_TRUE(m.Ok().Stored);
  EXPECT_EQ(PolylineVertices(tab.Objects[0]), (std::vector<PixelPoint>{{150, 50}, {180, 80}, {210, 60}}));
  EXPECT_EQ(tab.Objects[0].theRect.Left, 150);
  EXPECT_EQ(tab.Objects[0].AnimateOrder, -5);

  tab.Objects[0].Selected = true;
  PolylineDialogModel again(owner);
  ASSERT_TRUE(again.Activate());
  EXPECT_EQ(again.Frame.Frame, 5);
  EXPECT_FALSE(again.Frame.Equal);
  // The left edge is held to 1270, 10 less than the screen width. The third point lies 60 to the
  // right of it and lands on 1330, so the shape is kept and not squeezed.
  again.Left = "99999";
  ASSERT_TRUE(again.Ok().Stored);
  EXPECT_EQ(tab.Objects[0].theRect.Left, 1270);
  EXPECT_EQ(PolylineVertices(tab.Objects[0])[2].x, 1330);
}

// The box is selected too, yet it stays because it is of another kind.
TEST(ObjectDialogs, DeleteRemovesOnlyTheDialogsKind) {
  PlotTab tab = TabWith({Obj(PlotObjectKind::Line, {0, 0, 5, 5}), Obj(PlotObjectKind::Box, {0, 0, 9, 9}),
                         Obj(PlotObjectKind::Meta, {0, 0, 9, 9}, false)});
  PlotObjectOwner owner(tab, {1920, 1080});
  LineDialogModel m(owner);
  ASSERT_TRUE(m.Activate());
  m.Delete();
  ASSERT_EQ(tab.Objects.size(), 2u);
  EXPECT_EQ(tab.Objects[0].ObjectType, static_cast<uint8_t>(PlotObjectKind::Box));
  EXPECT_EQ(tab.Objects[1].ObjectType, static_cast<uint8_t>(PlotObjectKind::Meta));
}

// What each dialog hands a Diagram owner to bind: the property words in
// order, and which guesses and values it sets.
TEST(ObjectDialogs, EachDialogBindsItsOwnPropertyWords) {
  // Writes each word with "=" and the whole part of its guess when a guess is set, and "!" when a
  // value is set, so that one string shows order and flags together.
  auto words = [](const std::vector<PropertyWord>& ws) {
    std::string s;
    for (const PropertyWord& w : ws) s += w.Word + (w.SetGuess ? "=" + std::to_string(static_cast<int>(w.Guess)) : "") +
                                         (w.SetValue ? "!" : "") + " ";
    return s;
  };
  RecordingOwner owner;
  owner.List = {Obj(PlotObjectKind::Box, {10, 20, 110, 70})};
  BoxDialogModel box(owner);
  ASSERT_TRUE(box.Activate());
  box.Name = "Box1";
  ASSERT_TRUE(box.Ok().Stored);
  EXPECT_EQ(words(owner.LastBinding.Words),
            ".left .top .width .height .angle .fillColor .lineColor .FillType .LineType .Transparent .hide=0! ");
  owner.List[0].Selected = true;
  BoxDialogModel unnamed(owner);
  ASSERT_TRUE(unnamed.Activate());
  unnamed.Left = "11";  // a change: an unchanged OK stores nothing
  ASSERT_TRUE(unnamed.Ok().Stored);
  EXPECT_TRUE(owner.LastBinding.Apply);  // an empty name unbinds
  EXPECT_EQ(owner.LastBinding.Name, "");

  owner.List = {Poly(false, {{10, 10}, {40, 10}, {40, 30}})};
  // Set so that the last word, .FillType, has a guess other than 0 to show.
  owner.List[0].FillStyleNo = 2;
  PolylineDialogModel tank(owner);
  ASSERT_TRUE(tank.Activate());
  tank.Name = "Tank[2]";
  ASSERT_TRUE(tank.Ok().Stored);
  EXPECT_EQ(owner.LastBinding.Name, "Tank[2]");
  EXPECT_EQ(words(owner.LastBinding.Words),
            ".Left=10! .top=10! .LineColor=0 .LineType=1 .FillColor=65280 .Hide=0 .Transparent=0 .FillType=2 ");
}

// The property word is cut off without regard to case, and an array index behind it moves to the
// name. A variable without that word gives an empty name.
TEST(ObjectDialogs, NamesReadBackFromTheirFirstVariable) {
  EXPECT_EQ(NameFromBoundVariable("Arrow.X1", ".X1"), "Arrow");
  EXPECT_EQ(NameFromBoundVariable("Arrow.x1[2]", ".X1"), "Arrow[2]");
  EXPECT_EQ(NameFromBoundVariable("Tank.Left", ".LEFT"), "Tank");
  EXPECT_EQ(NameFromBoundVariable("Tank", ".LEFT"), "");
  EXPECT_EQ(SplitIndexedName("Box[3]").Base, "Box");
  EXPECT_EQ(SplitIndexedName("Box[3]").Index, "[3]");
}

}  // namespace
}  // namespace zor
