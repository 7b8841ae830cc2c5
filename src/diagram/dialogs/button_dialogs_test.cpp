// The Diagram's button dialogs: pictures, names and their variables, drawn
// plots keeping their aspect, and what each member adds.
#include "diagram/dialogs/button_dialogs.h"

#include <gtest/gtest.h>

#include "documents/doc_test_support.h"
#include "equations/vartable.h"

namespace zor {
namespace {

class ButtonDialogTest : public doctest::DocumentTest {
 protected:
  std::string VarName(int k) { return k > 0 ? MainBlock().Var(k).Name : std::string(); }
  DiagramModel m;
};

TEST_F(ButtonDialogTest, PictureSetsSizeAndCaption) {
  HelpButtonDialogModel d(m);
  d.NewButton();
  d.Activate();
  d.ChooseGlyph(GlyphChoice::Picture);
  d.PictureChosen("/pics/pump.jpg", std::pair{48, 32});
  EXPECT_EQ(d.Width, "48");
  EXPECT_EQ(d.Height, "32");
  EXPECT_EQ(d.CaptionLabel(), "Picture:");
  EXPECT_EQ(d.ButtonCaption, "/pics/pump.jpg");
  d.PictureChosen("/pics/broken.jpg", std::nullopt);  // unreadable: nothing changes
  EXPECT_EQ(d.ButtonCaption, "/pics/pump.jpg");
  d.ChooseGlyph(GlyphChoice::Plain);
  EXPECT_EQ(d.ButtonCaption, "");
  EXPECT_EQ(d.CaptionLabel(), "Caption:");
}

TEST_F(ButtonDialogTest, NameBindsAndAnEmptyNameUnbinds) {
  PlotButtonDialogModel d(m);
  d.NewButton();
  d.Activate();
  d.Name = "P[2]";
  ASSERT_EQ(d.Ok(), ButtonField::None);
  DiagramButtonRec b;
  d.StoreInto(b);
  EXPECT_EQ(VarName(b.VarNo[0]), "P.left[2]");
  EXPECT_EQ(VarName(b.VarNo[1]), "P.top[2]");
  EXPECT_EQ(VarName(b.HideVarNo), "P.hide[2]");
  EXPECT_EQ(MainBlock().Var(b.HideVarNo).Guess, 0);

  PlotButtonDialogModel again(m);
  again.LoadFrom(b);
  again.Activate();
  EXPECT_EQ(again.Name, "P[2]");
  again.Name = " ";
  ASSERT_EQ(again.Ok(), ButtonField::None);
  again.StoreInto(b);
  EXPECT_EQ(b.VarNo[0], 0);
  EXPECT_EQ(b.VarNo[1], 0);
  EXPECT_EQ(b.HideVarNo, 0);

  again.Name = "a.b";
  EXPECT_EQ(again.Ok(), ButtonField::Name);
  again.Name = "";
  again.Left = "1x";
  EXPECT_EQ(again.Ok(), ButtonField::Left);
}

TEST_F(ButtonDialogTest, DrawnPlotKeepsItsAspect) {
  PlotObject o;
  o.ObjectType = static_cast<uint8_t>(PlotObjectKind::Meta);
  o.DiagPlotWindowNo = 1;
  o.theRect = {10, 10, 410, 310};
  o.SingleArrow = true;
  PlotButtonDialogModel d(m);
  d.LoadFromPicture(o);
  d.Activate();
  EXPECT_FALSE(d.KindsEnabled());
  d.Width = "200";
  d.WidthLeft();
  EXPECT_EQ(d.Height, "150");
  d.Height = "30";
  d.HeightLeft();
  EXPECT_EQ(d.Width, "40");
  ASSERT_EQ(d.Ok(), ButtonField::None);
  d.StoreIntoPicture(o);
  EXPECT_EQ(o.theRect, (SmallRect{10, 10, 50, 40}));
  EXPECT_FLOAT_EQ(o.AspectRatio, 0.75f);
}

TEST_F(ButtonDialogTest, HelpAndPrintMembers) {
  HelpButtonDialogModel h(m);
  h.NewButton();
  h.Activate();
  EXPECT_FALSE(h.OkEnabled());
  EXPECT_EQ(h.Ok(), ButtonField::FileName);
  h.FileName = " guide.pdf ";
  EXPECT_TRUE(h.OkEnabled());
  ASSERT_EQ(h.Ok(), ButtonField::None);
  DiagramButtonRec b;
  h.StoreInto(b);
  EXPECT_EQ(b.LinkButtonFileName, "guide.pdf");
  EXPECT_EQ(b.ButtonType, TButtonType::HelpBButton);

  PrintButtonDialogModel p(m);
  p.NewButton();
  p.ButtonCaption = "Send";
  p.Action = 1;
  EXPECT_EQ(p.Delete(), 3);
  EXPECT_EQ(p.ButtonCaption, "Print");
  EXPECT_EQ(p.Action, 0);
}

TEST_F(ButtonDialogTest, LinkButtons) {
  LinkButtonDialogModel d(m);
  d.NewButton();
  d.Activate();
  EXPECT_EQ(d.ButtonNo, 1);
  EXPECT_EQ(d.ButtonCaption, "Link");
  EXPECT_EQ(d.BitMapNo, 2);
  EXPECT_EQ(d.Left, "10");
  EXPECT_EQ(d.Width, "60");
  EXPECT_EQ(d.Height, "25");
  EXPECT_FALSE(d.DeleteShown());
  EXPECT_FALSE(d.ChildWindowEnabled());

  // A link to the main window.
  HotAreaRec h;
  h.Name = "Pump";
  m.HotAreaList.push_back(h);
  d.ButtonNo = static_cast<int>(LinkKind::ChildWindow);
  d.WindowIndex = 0;
  ASSERT_EQ(d.Ok(), ButtonField::None);
  DiagramButtonRec b;
  d.StoreInto(b);
  EXPECT_EQ(b.LinkButtonFileName, "0");

  // A lookup link shows its choice again; an unknown pattern the first.
  d.ButtonNo = static_cast<int>(LinkKind::Lookup);
  d.LookupIndex = 3;
  ASSERT_EQ(d.Ok(), ButtonField::None);
  d.StoreInto(b);
  EXPECT_EQ(b.LinkButtonFileName, "*.*");
  LinkButtonDialogModel again(m);
  again.LoadFrom(b);
  again.Activate();
  EXPECT_EQ(again.LookupIndex, 3);
  EXPECT_TRUE(again.DeleteShown());
  b.LinkButtonFileName = "*.DAT";
  again.LoadFrom(b);
  again.Activate();
  EXPECT_EQ(again.LookupIndex, 0);

  // A transparent button is hidden; back to plain shows Hide unchecked.
  again.ChooseGlyph(GlyphChoice::Transparent);
  EXPECT_TRUE(again.Hidden);
  EXPECT_FALSE(again.HideShown);
  again.ChooseGlyph(GlyphChoice::Plain);
  EXPECT_FALSE(again.Hidden);
  ASSERT_EQ(again.Ok(), ButtonField::None);
  EXPECT_EQ(again.BitMapNo, 0);
}

TEST_F(ButtonDialogTest, SaveButtonNamesItsFileVariable) {
  LoadSaveButtonDialogModel d(m);
  d.NewButton(true);
  d.Activate();
  EXPECT_EQ(d.Caption(), "Save Button Information");
  d.Name = "Out";
  ASSERT_EQ(d.Ok(), ButtonField::None);
  DiagramButtonRec b;
  d.StoreInto(b);
  EXPECT_EQ(b.ButtonType, TButtonType::SaveBButton);
  EXPECT_EQ(VarName(b.VarNo[0]), "Out.left");
  EXPECT_EQ(VarName(b.VarNo[1]), "Out.top");
  EXPECT_EQ(VarName(b.HideVarNo), "Out.hide");
  EXPECT_EQ(VarName(b.LinkButtonNo), "Out.filename$");
}

}  // namespace
}  // namespace zor
