// Groups and the palette; the line, box and polyline dialogs on Diagram
// objects through the Diagram's owner; which dialog a double click opens.
#include <gtest/gtest.h>

#include <fstream>

#include "diagram/dialogs/group_palette.h"
#include "diagram/dialogs/item_dispatch.h"
#include "diagram/object_owner.h"
#include "documents/doc_test_support.h"
#include "equations/vartable.h"

namespace zor {
namespace {

class DiagramGroupOwnerTest : public doctest::DocumentTest {
 protected:
  std::string VarName(int k) { return k > 0 ? MainBlock().Var(k).Name : std::string(); }
  // Builds an object with just the fields these tests depend on; the rest keep their defaults.
  static DiagramObject Object(PlotObjectKind kind, SmallRect r, bool selected = false) {
    DiagramObject o;
    o.Rec.ObjectType = static_cast<uint8_t>(kind);
    o.Rec.theRect = r;
    o.Rec.Selected = selected;
    // LineNo is one above the dialog's line type, so 1 stands for type 0.
    o.Rec.LineNo = 1;
    return o;
  }
  DiagramModel m;
};

TEST_F(DiagramGroupOwnerTest, GroupNameBindsAndHidingReachesTheMembers) {
  m.ObjectList.push_back(Object(PlotObjectKind::Line, {0, 0, 10, 10}));
  m.ObjectList[0].Rec.Hide = true;  // its own state, kept for ungrouping
  m.TextList.push_back(DiagramTextRec{});
  m.ButtonList.push_back(DiagramButtonRec{});
  DiagramObject g = Object(PlotObjectKind::Group, {});
  // The three zeros are positions in three different lists: object 0, text 0 and button 0. The
  // separators before each tell which list is meant.
  g.GroupList = {0, kGroupKindSeparator, 0, kGroupKindSeparator, 0, kGroupKindSeparator, kGroupKindSeparator};
  m.ObjectList.push_back(g);

  GroupDialogModel d(m);
  ASSERT_TRUE(d.Activate(1));
  d.Name = "G";
  d.Hide = true;
  ASSERT_TRUE(d.Ok());
  const PlotObject& r = m.ObjectList[1].Rec;
  EXPECT_EQ(VarName(r.HideVarNo), "G.hide");
  EXPECT_EQ(VarName(r.VarNo[0]), "G.left");
  EXPECT_EQ(VarName(r.VarNo[1]), "G.top");
  EXPECT_EQ(VarName(r.VarNo[2]), "G.width");
  EXPECT_EQ(VarName(r.VarNo[3]), "G.height");
  EXPECT_TRUE(m.ObjectList[0].Rec.Hide && m.TextList[0].Hidden && m.ButtonList[0].Hidden);
  // The held flag is the member's state from before the group's was applied: the line was already
  // hidden, the text was not.
  EXPECT_TRUE(m.ObjectList[0].Rec.HoldHidden);
  EXPECT_FALSE(m.TextList[0].HoldHidden);

  GroupDialogModel again(m);
  ASSERT_TRUE(again.Activate(1));
  EXPECT_EQ(again.Name, "G");
  // The dot makes the name invalid, so Ok refuses it and the group keeps its binding.
  again.Name = "a.b";
  EXPECT_FALSE(again.Ok());
}

TEST_F(DiagramGroupOwnerTest, PaletteListsPicturesByFolder) {
  const std::filesystem::path root = dir / "Palette";
  std::filesystem::create_directories(root / "pumps");
  // The subfolder exists but holds no pictures yet, so choosing all folders finds nothing and
  // pasting stays off.
  PaletteModel empty(root.string());
  empty.Choose(0);
  EXPECT_FALSE(empty.PasteEnabled());
  // Picks files that test the filter: an upper-case extension must be accepted and notes.txt left
  // out.
  for (const char* f : {"a.bmp", "notes.txt", "pumps/p1.JPG", "pumps/p2.wmf"})
    std::ofstream((root / f).string()) << "x";
  PaletteModel p(root.string());
  // The subfolder is upper-cased for display only; the model keeps the real path apart, so pumps
  // still opens where letter case matters.
  ASSERT_EQ(p.Choices(), (std::vector<std::string>{"All files in Palette Folder", "..\\PUMPS"}));
  p.Choose(0);
  // Entry 0 covers the palette folder and its subfolders: a.bmp plus the two pictures in pumps.
  ASSERT_EQ(p.Files().size(), 3u);
  // The palette folder is scanned before its subfolders, so its own picture leads the list.
  EXPECT_EQ(std::filesystem::path(p.Files()[0]).filename(), "a.bmp");
  p.Choose(1);
  EXPECT_EQ(p.Files().size(), 2u);
  EXPECT_TRUE(p.PasteEnabled());
}

TEST_F(DiagramGroupOwnerTest, LineNamesBindSevenVariables) {
  m.ObjectList.push_back(Object(PlotObjectKind::Line, {10, 20, 110, 120}, true));
  DiagramObjectOwner owner(m, 0, {1280, 1024});
  LineDialogModel d(owner);
  ASSERT_TRUE(d.Activate());
  EXPECT_TRUE(d.NameShown());
  EXPECT_TRUE(m.Backup.has_value());  // the undo copy
  // The copy is taken after Activate, so it includes the undo copy and any later difference comes
  // from Ok.
  const DiagramModel held = m;
  const int before = MainBlock().NVars();
  // One name has a dot, the other starts with a digit.
  for (const char* bad : {"a.b", "2x"}) {
    d.Name = bad;
    EXPECT_EQ(d.Ok().Field, ObjectField::Name) << bad;
    // A refused name must leave nothing half done: the model is equal to the copy and no variable
    // has been added.
    EXPECT_EQ(m, held);
    EXPECT_EQ(MainBlock().NVars(), before);
  }
  d.Name = "Arrow[2]";
  ASSERT_TRUE(d.Ok().Stored);
  const PlotObject& o = m.ObjectList[0].Rec;
  // The four numbers in VarNo are the end points X1, Y1, X2 and Y2; colour, hide and line type
  // have fields of their own, seven in all.
  EXPECT_EQ(VarName(o.VarNo[0]), "Arrow.X1[2]");
  EXPECT_EQ(VarName(o.VarNo[3]), "Arrow.Y2[2]");
  EXPECT_EQ(VarName(o.LineColorVarNo), "Arrow.Color[2]");
  EXPECT_EQ(VarName(o.HideVarNo), "Arrow.Hide[2]");
  EXPECT_EQ(VarName(o.LineVarNo), "Arrow.Linetype[2]");
  EXPECT_TRUE(m.Backup.has_value());  // OK keeps it for Undo

  // OK leaves its objects unselected, so the line is selected again before the dialog is reopened.
  m.ObjectList[0].Rec.Selected = true;
  DiagramObjectOwner again(m, 0, {1280, 1024});
  LineDialogModel e(again);
  ASSERT_TRUE(e.Activate());
  EXPECT_EQ(e.Name, "Arrow[2]");
  // Cancel drops the undo copy, where OK had kept it.
  e.Cancel();
  EXPECT_FALSE(m.Backup.has_value());
}

TEST_F(DiagramGroupOwnerTest, SelectedLinesTakeTheLookNotThePoints) {
  // The lines differ in Top (0, 10, 20) so that a copied position would show. The cast is needed
  // because braces do not allow narrowing from int.
  for (int i = 0; i < 3; ++i) m.ObjectList.push_back(Object(PlotObjectKind::Line, {0, int16_t(i * 10), 50, 50}, true));
  DiagramObjectOwner owner(m, 0, {1280, 1024});
  LineDialogModel d(owner);
  ASSERT_TRUE(d.Activate());
  // Type 2 is stored as LineNo 3.
  d.LineType = 2;
  d.LineColor = 0xFF;
  d.ArrowHead = 1;
  d.ArrowSize = 5;
  d.Locked = true;
  d.Hide = true;
  ASSERT_TRUE(d.Ok().Stored);
  for (int i = 0; i < 3; ++i) {
    const PlotObject& o = m.ObjectList[static_cast<size_t>(i)].Rec;
    EXPECT_EQ(o.LineNo, 3);
    EXPECT_EQ(o.LineColor, 0xFFu);
    EXPECT_EQ(o.ArrowHead, 1);
    // A line keeps its arrow size in Curvature.
    EXPECT_EQ(o.Curvature, 5);
    EXPECT_TRUE(o.Locked && o.Hide);
    // Each line still has its own Top: the look is shared among the selection, the points are not.
    EXPECT_EQ(o.theRect.Top, i * 10);
    EXPECT_FALSE(o.Selected);
  }
}

TEST_F(DiagramGroupOwnerTest, BoxAndPolygonNames) {
  m.ObjectList.push_back(Object(PlotObjectKind::Box, {10, 10, 60, 40}, true));
  {
    DiagramObjectOwner owner(m, 0, {1280, 1024});
    BoxDialogModel d(owner);
    ASSERT_TRUE(d.Activate());
    d.Name = "Box1";
    ASSERT_TRUE(d.Ok().Stored);
  }
  // b refers into ObjectList, so it is read before the push_back below, which may move the
  // objects.
  const PlotObject& b = m.ObjectList[0].Rec;
  // A box binds eleven variables. An unbound one would give an empty name and fail the comparison.
  for (int16_t k : {b.VarNo[0], b.VarNo[1], b.VarNo[2], b.VarNo[3], b.AngleVarNo, b.FillColorVarNo,
                    b.LineColorVarNo, b.FillStyleVarNo, b.LineVarNo, b.TransparentVarNo, b.HideVarNo})
    EXPECT_EQ(VarName(k).substr(0, 5), "Box1.");
  EXPECT_EQ(MainBlock().Var(b.HideVarNo).Value, 0);

  DiagramObject poly = Object(PlotObjectKind::PolyLine, {100, 50, 200, 150}, true);
  poly.Rec.SingleArrow = false;  // a polygon
  // The box is deselected so that the polygon is the only selected object when its dialog opens.
  m.ObjectList[0].Rec.Selected = false;
  m.ObjectList.push_back(poly);
  DiagramObjectOwner owner(m, 0, {1280, 1024});
  PolylineDialogModel p(owner);
  ASSERT_TRUE(p.Activate());
  p.Name = "Tank";
  ASSERT_TRUE(p.Ok().Stored);
  const PlotObject& t = m.ObjectList[1].Rec;
  EXPECT_EQ(VarName(t.VarNo[0]), "Tank.Left");
  // A new variable starts from the figure as drawn: the left edge, 100, becomes both its guess and
  // its value.
  EXPECT_EQ(MainBlock().Var(t.VarNo[0]).Guess, 100);
  EXPECT_EQ(MainBlock().Var(t.VarNo[0]).Value, 100);
  for (int16_t k : {t.VarNo[1], t.LineColorVarNo, t.LineVarNo, t.FillColorVarNo, t.HideVarNo, t.TransparentVarNo,
                    t.FillStyleVarNo})
    EXPECT_EQ(VarName(k).substr(0, 5), "Tank.");
}

TEST_F(DiagramGroupOwnerTest, DeleteKeepsGroupsPointingRight) {
  m.ObjectList.push_back(Object(PlotObjectKind::Line, {0, 0, 5, 5}, true));
  m.ObjectList.push_back(Object(PlotObjectKind::Box, {0, 0, 5, 5}));
  DiagramObject g = Object(PlotObjectKind::Group, {});
  // The group at index 2 has the box at index 1 as its one member, and the box's InGroup points
  // back at 2.
  g.GroupList = {1, kGroupKindSeparator, kGroupKindSeparator, kGroupKindSeparator, kGroupKindSeparator};
  m.ObjectList.push_back(g);
  m.ObjectList[1].InGroup = 2;
  DiagramObjectOwner owner(m, 0, {1280, 1024});
  LineDialogModel d(owner);
  ASSERT_TRUE(d.Activate());
  d.Delete();
  ASSERT_EQ(m.ObjectList.size(), 2u);
  // Taking out object 0 moves both others down one, so the box's link goes from 2 to 1 and the
  // group's member from 1 to 0.
  EXPECT_EQ(m.ObjectList[0].InGroup, 1);
  EXPECT_EQ(m.ObjectList[1].GroupList[0], 0);
}

TEST_F(DiagramGroupOwnerTest, DoubleClickChoosesTheDialog) {
  m.ObjectList.push_back(Object(PlotObjectKind::Line, {}));
  m.ObjectList.push_back(Object(PlotObjectKind::Box, {}));
  m.ObjectList.push_back(Object(PlotObjectKind::Meta, {}));
  m.ObjectList.push_back(Object(PlotObjectKind::Meta, {}));
  // The plot window number is all that sets this object apart from the one before it, and it leads
  // to the plot dialog instead of the box dialog.
  m.ObjectList[3].Rec.DiagPlotWindowNo = 1;
  m.ObjectList.push_back(Object(PlotObjectKind::PolyLine, {}));
  m.ObjectList.push_back(Object(PlotObjectKind::Group, {}));
  m.ObjectList.push_back(Object(PlotObjectKind::CheckBox, {}, true));
  m.TextList.push_back(DiagramTextRec{});
  m.HotAreaList.push_back(HotAreaRec{});
  using K = DiagramHitKind;
  // Each row gives what was hit, whether Ctrl+Shift was held, the window number and the dialog
  // expected. A hot area needs Ctrl+Shift to open its dialog, while a line hit with Ctrl+Shift
  // opens the window size dialog.
  const struct {
    DiagramHit hit;
    bool ctrlShift;
    int window;
    ItemDialog want;
  } cases[] = {
      {{K::Group, 5}, false, 0, ItemDialog::Group},
      {{K::Text, 0}, false, 0, ItemDialog::TextItem},
      {{K::Object, 0}, false, 0, ItemDialog::Line},
      {{K::Object, 1}, false, 0, ItemDialog::Box},
      {{K::Object, 2}, false, 0, ItemDialog::Box},
      {{K::Object, 3}, false, 0, ItemDialog::PlotButton},
      {{K::Object, 4}, false, 0, ItemDialog::Polyline},
      {{K::HotArea, 0}, true, 0, ItemDialog::HotArea},
      {{K::HotArea, 0}, false, 0, ItemDialog::WindowSize},
      {{K::Object, 0}, true, 0, ItemDialog::WindowSize},
      // A check box has its own control; selected objects away from the
      // pointer open nothing of theirs.
      {{K::Object, 6}, false, 0, ItemDialog::WindowSize},
      {{K::None, -1}, false, 0, ItemDialog::WindowSize},
      {{K::None, -1}, false, 2, ItemDialog::ChildWindowMenu},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ChooseItemDialog(m, c.window, c.hit, c.ctrlShift), c.want)
        << static_cast<int>(c.hit.Kind) << " " << c.hit.Index;
  // A selected text changes the outcome of a hit on nothing, unlike the selected check box in the
  // table.
  m.TextList[0].Selected = true;
  EXPECT_EQ(ChooseItemDialog(m, 0, {}, false), ItemDialog::SelectedTexts);
}

}  // namespace
}  // namespace zor
