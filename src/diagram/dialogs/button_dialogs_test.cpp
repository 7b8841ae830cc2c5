// The Diagram's button dialogs: pictures, names and their variables, drawn
// plots keeping their aspect, and what each member adds.
#include "diagram/dialogs/button_dialogs.h"

#include <gtest/gtest.h>

#include <functional>

#include "core/document_state.h"

#include "documents/doc_test_support.h"
#include "equations/vartable.h"

namespace zor {
namespace {

// Each test starts with an empty m, while the variables that a name binds live in the main block,
// so a binding is checked by looking up there the number kept in the record.
class ButtonDialogTest : public doctest::DocumentTest {
 protected:
  // Variable numbers start at 1 and 0 means unbound, so an unbound number gives an empty string
  // and never reaches Var.
  std::string VarName(int k) { return k > 0 ? MainBlock().Var(k).Name : std::string(); }
  DiagramModel m;
};

TEST_F(ButtonDialogTest, PictureSetsSizeAndCaption) {
  HelpButtonDialogModel d(m);
  d.NewButton();
  d.Activate();
  d.ChooseGlyph(GlyphChoice::Picture);
  // The size comes as width, then height, and fills the text boxes as strings, while the path
  // takes the caption's place.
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
  // The subscript moves to the end of each variable name: P[2] binds P.left[2], not P[2].left.
  d.Name = "P[2]";
  ASSERT_EQ(d.Ok(), ButtonField::None);
  DiagramButtonRec b;
  d.StoreInto(b);
  EXPECT_EQ(VarName(b.VarNo[0]), "P.left[2]");
  EXPECT_EQ(VarName(b.VarNo[1]), "P.top[2]");
  EXPECT_EQ(VarName(b.HideVarNo), "P.hide[2]");
  EXPECT_EQ(MainBlock().Var(b.HideVarNo).Guess, 0);

  // A second model that has only the stored record must show the same name again, subscript
  // included.
  PlotButtonDialogModel again(m);
  again.LoadFrom(b);
  again.Activate();
  EXPECT_EQ(again.Name, "P[2]");
  // A name of blanks counts as no name: OK succeeds and all three variable numbers go back to 0.
  again.Name = " ";
  ASSERT_EQ(again.Ok(), ButtonField::None);
  again.StoreInto(b);
  EXPECT_EQ(b.VarNo[0], 0);
  EXPECT_EQ(b.VarNo[1], 0);
  EXPECT_EQ(b.HideVarNo, 0);

  // A dot is refused in the name itself, as in P.left it divides the name from the suffix. Ok
  // reports the field at fault.
  again.Name = "a.b";
  EXPECT_EQ(again.Ok(), ButtonField::Name);
  // The name is emptied first so that the check gets as far as Left, where 1x is no number.
  again.Name = "";
  again.Left = "1x";
  EXPECT_EQ(again.Ok(), ButtonField::Left);
}

TEST_F(ButtonDialogTest, DrawnPlotKeepsItsAspect) {
  PlotObject o;
  o.ObjectType = static_cast<uint8_t>(PlotObjectKind::Meta);
  // A picture object with a plot window number counts as a plot; without one a double click would
  // open the box dialog.
  o.DiagPlotWindowNo = 1;
  // The plot is 400 wide and 300 high, so height over width is 0.75.
  o.theRect = {10, 10, 410, 310};
  o.SingleArrow = true;
  PlotButtonDialogModel d(m);
  d.LoadFromPicture(o);
  d.Activate();
  EXPECT_FALSE(d.KindsEnabled());
  // Leaving the width box works out the height: 200 * 0.75 = 150.
  d.Width = "200";
  d.WidthLeft();
  EXPECT_EQ(d.Height, "150");
  // Leaving the height box goes the other way: 30 / 0.75 = 40.
  d.Height = "30";
  d.HeightLeft();
  EXPECT_EQ(d.Width, "40");
  ASSERT_EQ(d.Ok(), ButtonField::None);
  d.StoreIntoPicture(o);
  // The top left corner stays at 10, 10 and the new size is added to it: right 10 + 40 = 50,
  // bottom 10 + 30 = 40.
  EXPECT_EQ(o.theRect, (SmallRect{10, 10, 50, 40}));
  EXPECT_FLOAT_EQ(o.AspectRatio, 0.75f);
}

TEST_F(ButtonDialogTest, HelpAndPrintMembers) {
  HelpButtonDialogModel h(m);
  h.NewButton();
  h.Activate();
  // With no file name OK is disabled, and a direct call of Ok still refuses and names the field.
  EXPECT_FALSE(h.OkEnabled());
  EXPECT_EQ(h.Ok(), ButtonField::FileName);
  // Blanks around the file name are accepted here and trimmed before it is stored.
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
  // Delete returns its result code and also puts the caption and action back to their defaults, so
  // "Send" and 1 are gone.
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
  // A new button is not in the diagram yet, so there is nothing to delete.
  EXPECT_FALSE(d.DeleteShown());
  // m has no hot areas at this point, hence no child window to link to.
  EXPECT_FALSE(d.ChildWindowEnabled());

  // A link to the main window.
  HotAreaRec h;
  h.Name = "Pump";
  m.HotAreaList.push_back(h);
  d.ButtonNo = static_cast<int>(LinkKind::ChildWindow);
  // Index 0 is the main window, and the link keeps its window number as text, "0".
  d.WindowIndex = 0;
  ASSERT_EQ(d.Ok(), ButtonField::None);
  DiagramButtonRec b;
  d.StoreInto(b);
  EXPECT_EQ(b.LinkButtonFileName, "0");

  // A lookup link shows its choice again; an unknown pattern the first.
  d.ButtonNo = static_cast<int>(LinkKind::Lookup);
  // The record gets the pattern text of the choice, not its index, so loading has to search for
  // the pattern again.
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
  // One model serves both load and save buttons; true makes it a save button, as the caption and
  // the stored type show.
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
  // LinkButtonNo holds the kind of link in a link button, but here it holds the number of the
  // variable for the file name.
  EXPECT_EQ(VarName(b.LinkButtonNo), "Out.filename$");
}

// The program's properties dialogs for the kinds with a model: the model
// is run with `user` in place of its view, as the windowed dialogs run it.
struct ModelButtonDialogs : DiagramButtonDialogs {
  explicit ModelButtonDialogs(DiagramModel& m) : m(m) {}
  // Counts the dialogs opened, then lets the production code load the model, call user on it and
  // store the fields according to the result.
  int EditButton(TButtonType t, ButtonDialogFields& f) override {
    ++shown;
    return EditButtonThroughModel(m, t, f, user);
  }
  // Only notes which group was asked for, so a test can tell this path from EditButton.
  void EditGroup(int objectIndex) override { groups.push_back(objectIndex); }
  DiagramModel& m;
  // Plays the person at the dialog: it gets the loaded model and returns the dialog's result code.
  // It must be set before EditButton runs, since calling an empty std::function throws.
  std::function<int(ButtonDialogModel&)> user;
  int shown = 0;
  std::vector<int> groups;
};

// Fixed measures that need neither fonts nor files: 6 per byte of text, so "Go" is 12 wide, and no
// picture can be read.
struct PlainMetrics : ButtonFaceMetrics {
  int TextWidth(const std::string& text) const override { return 6 * static_cast<int>(text.size()); }
  bool ReadPicture(const std::string&, const std::string&, int&, int&) const override { return false; }
};

TEST_F(ButtonDialogTest, ButtonPropertiesRunTheKindsModelAndDeletionKeepsGroupsRight) {
  // Button 0 an ungrouped link to a document; 1 and 2 members of group 0.
  DiagramButtonRec link = NewDiagramButton(TButtonType::LinkBButton, 0);
  link.Caption = "Go";
  link.LinkButtonNo = static_cast<int>(LinkKind::Document);
  link.LinkButtonFileName = "PUMP.ZOR";
  link.LinkBitmapNo = 2;
  SetButtonFace(link, kFaceIcon);
  link.HoldLeft = 30;
  link.HoldTop = 40;
  link.Width = 60;
  m.ButtonList.push_back(link);
  for (TButtonType t : {TButtonType::HelpBButton, TButtonType::PrintBButton}) {
    m.ButtonList.push_back(NewDiagramButton(t, 0));
    // inGroup is the position of the group in ObjectList; the group object is added there as entry
    // 0 below.
    m.ButtonList.back().inGroup = 0;
  }
  DiagramObject group;
  // Separators split the list into objects, texts, buttons, check boxes and radio groups. Two
  // empty sections come first, so 1 and 2 are positions in ButtonList.
  group.GroupList = {kGroupKindSeparator, kGroupKindSeparator, 1, 2, kGroupKindSeparator, kGroupKindSeparator,
                     kGroupKindSeparator};
  m.ObjectList.push_back(group);

  ModelButtonDialogs dialogs(m);
  DiagramButtonHost host;
  PlainMetrics metrics;
  DiagramViewport view;
  view.ScrollY = 15;  // the window is scrolled: the button keeps its held place

  // The link dialog's model sees the button and takes a new caption.
  MarkDocumentSaved();
  dialogs.user = [](ButtonDialogModel& d) {
    // A cast to a reference throws when the type is wrong, so the test fails if a link button is
    // given another kind's model.
    auto& l = dynamic_cast<LinkButtonDialogModel&>(d);
    EXPECT_TRUE(l.DeleteShown());
    EXPECT_EQ(l.DocumentFile, "PUMP.ZOR");
    EXPECT_EQ(l.ButtonCaption, "Go");
    l.ButtonCaption = "Open pump";
    return l.Ok() == ButtonField::None ? kButtonDialogOk : kButtonDialogCancel;
  };
  ASSERT_TRUE(EditButtonProperties(m, 0, view, metrics, dialogs, host));
  // This reference is good only while ButtonList keeps its elements in place, so the checks after
  // the deletion read the list again.
  const DiagramButtonRec& b = m.ButtonList[0];
  EXPECT_EQ(b.Caption, "Open pump");
  EXPECT_EQ(b.LinkButtonNo, static_cast<int>(LinkKind::Document));
  EXPECT_EQ(b.LinkButtonFileName, "PUMP.ZOR");
  EXPECT_EQ(b.LinkBitmapNo, 2);
  EXPECT_TRUE(b.HasGlyph);
  EXPECT_EQ(b.HoldLeft, 30);
  EXPECT_EQ(b.HoldTop, 40);
  EXPECT_FALSE(DocumentSaved());

  // Cancel changes nothing and leaves the document saved.
  MarkDocumentSaved();
  dialogs.user = [](ButtonDialogModel& d) {
    d.ButtonCaption = "Never";
    return kButtonDialogCancel;
  };
  // The call returns true on cancel too, so its result does not tell whether the button changed.
  EXPECT_TRUE(EditButtonProperties(m, 0, view, metrics, dialogs, host));
  EXPECT_EQ(m.ButtonList[0].Caption, "Open pump");
  EXPECT_TRUE(DocumentSaved());

  // A grouped button opens its group's dialog, not its own.
  const int shown = dialogs.shown;
  // Button 2 belongs to group 0, so the group dialog gets object index 0 and the count of button
  // dialogs stays as it was.
  EXPECT_TRUE(EditButtonProperties(m, 2, view, metrics, dialogs, host));
  EXPECT_EQ(dialogs.shown, shown);
  EXPECT_EQ(dialogs.groups, std::vector<int>{0});

  // Delete: the button goes and the group's members, counted by position,
  // move down with the buttons after it.
  dialogs.user = [](ButtonDialogModel& d) { return d.DeleteResult(); };
  EXPECT_TRUE(EditButtonProperties(m, 0, view, metrics, dialogs, host));
  ASSERT_EQ(m.ButtonList.size(), 2u);
  EXPECT_EQ(m.ButtonList[0].ButtonType, TButtonType::HelpBButton);
  // Members 1 and 2 are now 0 and 1; the separators stay, as they mark which list a number refers
  // to.
  EXPECT_EQ(m.ObjectList[0].GroupList,
            (std::vector<int32_t>{kGroupKindSeparator, kGroupKindSeparator, 0, 1, kGroupKindSeparator,
                                  kGroupKindSeparator, kGroupKindSeparator}));
  EXPECT_FALSE(DocumentSaved());
}

}  // namespace
}  // namespace zor
