// Edit-mode commands of a Diagram window: undo and its faults, the arrow
// keys, drawing order, pictures, cut and paste, grouping and alignment.
#include "diagram/editing.h"

#include <functional>

#include "core/document_state.h"
#include "diagram/buttons.h"
#include "diagram/clip_streams.h"
#include "diagram/diagram_codec.h"
#include "diagram/dialogs/text_item.h"
#include "diagram/edit_test_fixture.h"
#include "diagram/grouping.h"
#include "diagram/mouse_edit.h"
#include "diagram/movies.h"

namespace zor {
namespace {

using namespace edittest;

// Adds nothing of its own: the model m, the selection sel, W(), names and alerts that the tests
// use come from the shared fixture. GoogleTest builds a new fixture object for each test, so
// changes to its members do not carry over from one test to the next.
class EditingTest : public EditTest {};

// Undo is an exchange, not a one-way restore: the state it replaces becomes the new copy, so a
// second call redoes. The test changes the texts, an object, the background and the offset after
// the copy, since each of them has to come back.
TEST_F(EditingTest, UndoExchangesAndRedoes) {
  m.TextList = {Text(0, 0, 10, 10, "a")};
  m.ObjectList = {Box(0, 0, 10, 10)};
  m.Background = DiagramPicture{8, 100, 100, {1, 2}};
  m.DiagramOffset = {5, 5};
  // The copy has to be taken before the edits below. It also records the window number, 0, and the
  // client size, 600 by 350, which the undo calls compare and hand back.
  TakeUndoCopy(m, 0, 600, 350);
  const DiagramModel before = m;
  m.TextList.push_back(Text(20, 20, 30, 30, "b"));
  m.ObjectList[0].Rec.theRect = {50, 50, 60, 60};
  m.Background.reset();
  m.DiagramOffset = {0, 0};
  const DiagramModel after = m;
  int w = 800, h = 500;
  // The sizes go both ways: the current 800 by 500 goes into the copy and the saved size comes
  // out, so w reads 600 here. The next call exchanges again and w is back at 800.
  ASSERT_TRUE(UndoDiagram(m, 0, &w, &h));
  EXPECT_EQ(m.TextList, before.TextList);
  EXPECT_EQ(m.ObjectList, before.ObjectList);
  EXPECT_EQ(m.Background, before.Background);
  EXPECT_EQ(m.DiagramOffset, before.DiagramOffset);
  EXPECT_EQ(w, 600);
  ASSERT_TRUE(UndoDiagram(m, 0, &w, &h));
  EXPECT_EQ(m.TextList, after.TextList);
  EXPECT_EQ(m.ObjectList, after.ObjectList);
  EXPECT_EQ(w, 800);
  // Another window gets the items back but keeps its size.
  int w2 = 300, h2 = 200;
  // A third exchange, so the items are those of `before` again. The copy belongs to window 0, and
  // window 3 therefore keeps its width of 300 although the items are swapped.
  UndoDiagram(m, 3, &w2, &h2);
  EXPECT_EQ(m.TextList, before.TextList);
  EXPECT_EQ(w2, 300);
}

// With no copy taken beforehand, undo has to return false and leave the model equal to what it
// was, not exchange it with an empty one.
TEST_F(EditingTest, UndoWithoutACopyLeavesEverything) {
  m.TextList = {Text(0, 0, 10, 10)};
  m.ObjectList = {Box(0, 0, 10, 10)};
  const DiagramModel before = m;
  EXPECT_FALSE(UndoDiagram(m, 0));
  EXPECT_EQ(m, before);
}

TEST_F(EditingTest, ArrowKeys) {
  m.TextList = {Text(0, 0, 10, 10)};
  m.TextList[0].Locked = m.TextList[0].Selected = true;
  m.ObjectList = {Box(0, 0, 10, 10), Box(20, 20, 30, 30)};
  m.ObjectList[0].Rec.Locked = m.ObjectList[0].Rec.Selected = true;
  m.ObjectList[1].Rec.Selected = true;
  // The check box is left in its default window and position, so a HoldLeft of 1 after the first
  // nudge is the step itself.
  DiagramCheckBoxRec c;
  c.Selected = true;
  m.CheckButtonList = {c};
  NudgeSelection(W(), 1, 0, false);
  EXPECT_EQ(m.TextList[0].theRect.Left, 1);           // a locked text moves
  EXPECT_EQ(m.ObjectList[0].Rec.theRect.Left, 0);     // a locked object does not
  EXPECT_EQ(m.ObjectList[1].Rec.theRect.Left, 21);
  EXPECT_EQ(m.CheckButtonList[0].HoldLeft, 1);
  // One object selected with the caret in a rich-text item: the caret moves instead.
  m.ObjectList[0].Rec.Selected = false;
  // The last argument holds back only the drawn object: it stays at top 20 while the selected text
  // still goes from top 0 to 1. The same call without it then moves the object from 20 to 21.
  NudgeSelection(W(), 0, 1, true);
  EXPECT_EQ(m.ObjectList[1].Rec.theRect.Top, 20);
  EXPECT_EQ(m.TextList[0].theRect.Top, 1);
  NudgeSelection(W(), 0, 1, false);
  EXPECT_EQ(m.ObjectList[1].Rec.theRect.Top, 21);
}

TEST_F(EditingTest, DrawingOrderKeepsGroupLinks) {
  m.ObjectList = {Box(0, 0, 10, 10), Box(20, 0, 30, 10), Obj(PlotObjectKind::Group, 0, 0, 0, 0)};
  m.ObjectList[0].InGroup = 2;
  // Entry 0 is the index of the first box; the 88s are the separators that end each of the five
  // kinds of member. Together with InGroup = 2 on the box this links both ways, and a reorder has
  // to renumber both sides.
  m.ObjectList[2].GroupList = {0, 88, 88, 88, 88, 88};
  m.ObjectList[0].Rec.Selected = true;
  // The list goes from box, second box, group to second box, group, box. The moved box is now at
  // index 2, the group at 1, so InGroup turns from 2 to 1 and the group's first entry from 0 to 2.
  EXPECT_TRUE(ChangeDrawingOrder(W(), DrawOrder::ToFront));
  EXPECT_EQ(m.ObjectList[2].Rec.theRect.Left, 0);
  EXPECT_EQ(m.ObjectList[2].InGroup, 1);
  EXPECT_EQ(m.ObjectList[1].GroupList[0], 2);
  EXPECT_FALSE(ChangeDrawingOrder(W(), DrawOrder::ToFront));  // already last
  // One step back puts the moved box between the other two, at index 1; ToBack then takes it to
  // index 0, where a further ToBack has nothing to do and returns false.
  EXPECT_TRUE(ChangeDrawingOrder(W(), DrawOrder::Backward));
  EXPECT_EQ(m.ObjectList[1].Rec.theRect.Left, 0);
  EXPECT_TRUE(ChangeDrawingOrder(W(), DrawOrder::ToBack));
  EXPECT_FALSE(ChangeDrawingOrder(W(), DrawOrder::ToBack));
  EXPECT_EQ(m.ObjectList[0].Rec.theRect.Left, 0);
}

TEST_F(EditingTest, PicturesRotateFlipWithUndoAndChange) {
  DiagramObject pic = Obj(PlotObjectKind::Meta, 0, 0, 50, 50);
  pic.Rec.Picture = {1, 2, 3};
  pic.Rec.Angle = 0;
  m.ObjectList = {pic};
  sel.SelectedObjectNo = 0;
  // Marks the document as saved first, so that the unsaved state checked after the loop can only
  // come from the rotations.
  MarkDocumentSaved();
  // Four turns make a full circle, so Angle has to come back to exactly 0 and not to a full-turn
  // value.
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(RotateSelectedPicture(W()));
  EXPECT_EQ(m.ObjectList[0].Rec.Angle, 0);
  EXPECT_FALSE(DocumentSaved());
  ASSERT_TRUE(FlipSelectedPicture(W(), true));
  EXPECT_TRUE(m.ObjectList[0].Rec.FlipHoriz);
  // One undo takes back the flip, which shows that the flip made its own copy before it changed
  // the picture.
  UndoDiagram(m, 0);
  EXPECT_FALSE(m.ObjectList[0].Rec.FlipHoriz);
  // The object stays selected and keeps its picture bytes; only its kind changes. The refusal
  // below therefore depends on the kind, not on whether there is a picture.
  m.ObjectList[0].Rec.ObjectType = static_cast<uint8_t>(PlotObjectKind::Box);
  EXPECT_FALSE(RotateSelectedPicture(W()));
}

// Takes one text, one box, one polyline and one button through cut, paste into the same window and
// paste into another window. `before` keeps the uncut, unselected state as the source for the
// later copies.
TEST_F(EditingTest, CutPasteAndDelete) {
  m.TextList = {Text(0, 0, 10, 10)};
  m.ObjectList = {Box(20, 20, 40, 40), Poly({{0, 0}, {10, 10}})};
  DiagramButtonRec b;
  b.Caption = "Go";
  b.HoldLeft = 50, b.HoldTop = 60, b.Width = 40, b.Height = 20;
  m.ButtonList = {b};
  const DiagramModel before = m;
  // Nothing selected: nothing cut.
  EXPECT_TRUE(CutSelection(W()).Empty());
  EXPECT_EQ(m, before);
  SelectAllItems(W());
  // The cut returns the removed items, so the later paste needs nothing that is still in the
  // model; all three lists are empty by then.
  DiagramClipItems c = CutSelection(W());
  EXPECT_TRUE(m.TextList.empty() && m.ObjectList.empty() && m.ButtonList.empty());
  EXPECT_EQ(c.Buttons[0].Caption, "Go");
  // Pasted back: 10 right and down, polyline points 5, selected.
  PasteItems(W(), c);
  EXPECT_EQ(m.TextList[0].theRect.Left, 10);
  EXPECT_EQ(m.ObjectList[0].Rec.theRect, (SmallRect{30, 30, 50, 50}));
  // A polyline's points are shifted by 5 where the box moved by 10, so {0, 0} becomes {5, 5} and
  // {10, 10} becomes {15, 15}.
  EXPECT_EQ(PolyVertices(m.ObjectList[1].Rec), (std::vector<CanvasPoint>{{5, 5}, {15, 15}}));
  EXPECT_EQ(m.ButtonList[0].HoldLeft, 60);
  EXPECT_TRUE(m.ObjectList[0].Rec.Selected && m.ButtonList[0].Selected);
  // Into a child window: every item takes its number.
  UnselectAll(W());
  // Nothing is selected in `before`, so the copy is empty and the paste adds nothing to window 4.
  PasteItems(W(4), CopySelection(before, 0));
  EXPECT_EQ(NAllSelected(m, 4), 0);  // nothing was selected in `before`
  DiagramModel all = before;
  DiagramSelection s2;
  // Selects the items in a separate model with its own selection record, so m and sel are not
  // touched while the source of the next paste is prepared.
  SelectAllItems({all, s2, 0, true});
  PasteItems(W(4), CopySelection(all, 0));
  // The four are the text, the box, the polyline and the button. All arrive selected and carry
  // window number 4, which is why they are counted there and not in window 0.
  EXPECT_EQ(NAllSelected(m, 4), 4);
  EXPECT_EQ(m.ObjectList.back().Rec.WindowNo, 4);
  EXPECT_EQ(PolyVertices(m.ObjectList.back().Rec)[0], (CanvasPoint{0, 0}));  // from another window
}

TEST_F(EditingTest, Grouping) {
  m.TextList = {Text(0, 0, 10, 10)};
  m.ObjectList = {Box(20, 20, 40, 40), Box(50, 50, 60, 60)};
  DiagramButtonRec b;
  m.ButtonList = {b};
  // A group of one.
  m.ObjectList[0].Rec.Selected = true;
  // The result is the group's index: with two boxes in the list the new object lands at 2. The
  // expected list holds member 0, then a separator for each of the five kinds, also for the empty
  // ones.
  EXPECT_EQ(GroupSelection(W()), 2);
  EXPECT_EQ(m.ObjectList[0].InGroup, 2);
  EXPECT_EQ(m.ObjectList[2].GroupList, (std::vector<int32_t>{0, 88, 88, 88, 88, 88}));
  // The group, a text and a button join a new group; the old group is a member.
  SelectGroup(m, 2);
  m.TextList[0].Selected = m.ButtonList[0].Selected = true;
  m.TextList[0].Hidden = false;
  // The first box is skipped because its own group, 2, is selected too; it joins through that
  // group and keeps InGroup 2. The list reads object 2, text 0, button 0, then the separators of
  // the empty check box and radio group kinds.
  EXPECT_EQ(GroupSelection(W()), 3);
  EXPECT_EQ(m.ObjectList[3].GroupList, (std::vector<int32_t>{2, 88, 0, 88, 0, 88, 88, 88}));
  EXPECT_EQ(m.ObjectList[2].InGroup, 3);
  EXPECT_EQ(m.ObjectList[0].InGroup, 2);
  EXPECT_EQ(m.ButtonList[0].inGroup, 3);
  // Undo: the new group leaves; the button no longer names it.
  ASSERT_TRUE(UndoDiagram(m, 0));
  EXPECT_EQ(m.ObjectList.size(), 3u);
  EXPECT_EQ(m.ButtonList[0].inGroup, -1);
  ASSERT_TRUE(UndoDiagram(m, 0));  // redo
  EXPECT_EQ(m.ButtonList[0].inGroup, 3);
  // A member hidden by its group is shown again after Ungroup.
  m.TextList[0].Hidden = true;
  UnselectAll(W());
  // Group 2 is itself a member of group 3, so dissolving it also tests the links of the group that
  // contains it.
  m.ObjectList[3].Rec.Selected = m.ObjectList[2].Rec.Selected = true;
  // Two groups selected: only the first in list order goes.
  ASSERT_TRUE(UngroupSelection(W()));
  // The other group stays, renumbered, without the dissolved member.
  ASSERT_EQ(m.ObjectList.size(), 3u);
  EXPECT_EQ(m.ObjectList[2].Rec.ObjectType, static_cast<uint8_t>(PlotObjectKind::Group));
  // Object 2 is gone, so its entry leaves the list, which now starts with the separator of the
  // empty object kind. The former group 3 moved to index 2, and the button and the text follow
  // from 3 to 2.
  EXPECT_EQ(m.ObjectList[2].GroupList, (std::vector<int32_t>{88, 0, 88, 0, 88, 88, 88}));
  EXPECT_EQ(m.ObjectList[0].InGroup, -1);
  EXPECT_EQ(m.ButtonList[0].inGroup, 2);
  EXPECT_EQ(m.TextList[0].inGroup, 2);
}

TEST_F(EditingTest, UngroupRestoresMembersAndSplitsFigures) {
  m.TextList = {Text(0, 0, 10, 10)};
  m.TextList[0].Selected = true;
  GroupSelection(W());
  m.TextList[0].Hidden = true;  // as the group's attributes would set it
  // No selection call is needed here, since GroupSelection leaves the new group selected. Hidden
  // comes back as false because grouping stored that value before the line above changed it.
  ASSERT_TRUE(UngroupSelection(W()));
  EXPECT_FALSE(m.TextList[0].Hidden);
  EXPECT_EQ(m.TextList[0].inGroup, -1);
  EXPECT_TRUE(m.ObjectList.empty());
  // A figure without text records adds only drawn objects.
  DiagramObject fig = Obj(PlotObjectKind::Meta, 0, 0, 100, 100);
  // The separator ends the drawn parts and is not itself an object of the diagram, so three
  // members give two objects. The figure is removed, and the parts take the number of the window,
  // 0.
  fig.Members = {Box(0, 0, 10, 10, 7), Obj(PlotObjectKind::Line, 0, 0, 5, 5, 7),
                 Obj(PlotObjectKind::TextSeparator, 0, 0, 0, 0)};
  fig.Rec.Selected = true;
  m.ObjectList = {fig};
  ASSERT_TRUE(UngroupSelection(W()));
  ASSERT_EQ(m.ObjectList.size(), 2u);
  EXPECT_EQ(m.ObjectList[0].Rec.WindowNo, 0);
  EXPECT_EQ(m.TextList.size(), 1u);
}

TEST_F(EditingTest, ToolEnablementRules) {
  struct Case {
    // The initialisers below follow the order t, o, n, k, anyUngrouped, figure: texts, drawn
    // objects, all selected items, groups among the objects, then the two flags. For example {1,
    // 2, 3, 1, ...} is one text and two objects, one of them a group.
    DiagramSelectionCounts c;
    bool align, group, ungroup;
  };
  const std::vector<Case> cases = {
      {{1, 0, 1, 0, true, false}, false, false, false},
      {{0, 1, 1, 0, false, true}, false, false, true},  // one figure picture
      {{1, 1, 2, 0, true, false}, true, true, false},
      {{0, 2, 2, 0, false, false}, false, true, false},  // all grouped: no alignment
      {{1, 2, 3, 1, false, false}, false, false, true},
      {{1, 2, 3, 1, true, false}, true, false, false},  // a group with an ungrouped item
      {{0, 2, 2, 2, false, false}, false, false, false},  // two groups
      {{0, 0, 3, 0, true, false}, false, true, false},    // controls only
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    // Puts the row number in the failure message, since the checks in the loop are the same for
    // every row.
    SCOPED_TRACE(i);
    const DiagramToolEnablement e = ToolEnablement(cases[i].c);
    EXPECT_EQ(e.Align, cases[i].align);
    EXPECT_EQ(e.Group, cases[i].group);
    EXPECT_EQ(e.Ungroup, cases[i].ungroup);
  }
  // Two plain boxes outside any group: both count as objects, both set anyUngrouped, and IsInGroup
  // finds neither a member nor a group object.
  m.ObjectList = {Box(0, 0, 1, 1), Box(0, 0, 1, 1)};
  m.ObjectList[0].Rec.Selected = m.ObjectList[1].Rec.Selected = true;
  const DiagramSelectionCounts c = CountSelection(m, 0);
  EXPECT_EQ(c.o, 2);
  EXPECT_TRUE(c.anyUngrouped);
  EXPECT_FALSE(IsInGroup(m, 0));
}

// Every way the user adds to a Diagram stops at the 16-bit counts of the
// document's sections: nothing is added and the message names the limit.
TEST_F(EditingTest, AddingPastTheStoredCountsIsRefused) {
  // These dialogs answer OK at once, so a refused addition in the table cannot be the result of a
  // cancelled dialog.
  struct AnswerOk : DiagramButtonDialogs {
    int EditButton(TButtonType, ButtonDialogFields&) override { return kModalOk; }
    int SelectCalcType() override { return kModalOk; }
  } dialogs;
  // Fixed metrics, 6 per character and no picture, keep the button sizes independent of installed
  // fonts and files.
  struct Metrics : ButtonFaceMetrics {
    int TextWidth(const std::string& t) const override { return 6 * static_cast<int>(t.size()); }
    bool ReadPicture(const std::string&, const std::string&, int&, int&) const override { return false; }
  } metrics;
  const DiagramViewport view;
  names.name = "Area";
  // Says which of the two lists a case fills to its limit; the other one holds a single record.
  enum Full { Items, Objects };
  struct Case {
    const char* path;
    Full full;
    // Must return true only when something was added, so each entry turns the result of its
    // command, an index, a count or a flag, into that one answer.
    std::function<bool()> adds;  // whether something was added
  };
  const Case cases[] = {
      {"text item dialog", Items, [&] { return TextItemDialogModel(m, 0).Activate(-1); }},
      {"text item Apply",
       Items,
       [&] {
         TextItemDialogModel d(m, 0);
         d.Activate(0);
         return d.Apply().Stored;
       }},
      {"formatted text",
       Objects,
       [&] {
         TextItemDialogModel d(m, 0);
         d.Activate(0);
         return d.OkFormatted("{\\rtf1 x}", {10, 20, 200, 100});
       }},
      {"Calculate button", Items, [&] { return CalcButtonTool(m, 0, view, metrics, dialogs) >= 0; }},
      {"Link button", Items, [&] { return LinkButtonTool(m, 0, metrics, dialogs) >= 0; }},
      {"Print button",
       Items,
       [&] {
         PrintToolState state;
         return PrintButtonTool(m, 0, view, metrics, state) >= 0;
       }},
      {"Save button",
       Items,
       [&] { return LoadSaveButtonTool(m, 0, TButtonType::SaveBButton, view, metrics, dialogs) >= 0; }},
      {"movie button", Items, [&] { return MovieButtonTool(m, 0, dialogs) >= 0; }},
      {"hot area", Items, [&] { return FinishHotArea(m, 0, {0, 0, 50, 50}) >= 0; }},
      {"group", Objects, [&] { return GroupSelection(W()) >= 0; }},
      {"ungroup figure",
       Objects,
       [&] {
         // Turns the selected first object into a figure with two parts. Ungrouping removes the
         // figure and adds both, a net gain of one object, which is already one too many for the
         // full list.
         DiagramObject& fig = m.ObjectList[0];
         fig.Rec.ObjectType = static_cast<uint8_t>(PlotObjectKind::Meta);
         fig.Members = {Box(0, 0, 10, 10), Box(20, 20, 30, 30)};
         return UngroupSelection(W());
       }},
      {"paste items", Objects, [&] { return PasteItems(W(), DiagramClipItems{{}, {Box(0, 0, 5, 5)}, {}, {}, {}}) > 0; }},
      {"paste picture", Objects, [&] { return AddPastedPicture(W(), {1, 2, 3}, {10, 10}) >= 0; }},
      {"paste text", Objects, [&] { return AddPastedText(W(), "x", 200, 100) >= 0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // The lambdas read m when they run, so the fresh model assigned here is the one they work on.
    m = DiagramModel{};
    // The section's first record and the Report text count as well.
    m.TextList.resize(c.full == Items ? kMaxDiagramRecords - 1 : 1);
    m.ObjectList.resize(c.full == Objects ? kMaxDiagramRecords - 1 : 1);
    m.ObjectList[0] = Box(0, 0, 10, 10);
    // Group and ungroup need a selection: with none, GroupSelection returns -1 before it looks at
    // the room, and the expected message would not appear.
    m.ObjectList[0].Rec.Selected = true;
    // Confirms that the chosen list cannot take even one more record; without this a refusal
    // further down could have another cause.
    ASSERT_FALSE(DiagramHasRoomFor(m, c.full == Items ? 1 : 0, c.full == Objects ? 1 : 0));
    const DiagramModel before = m;
    // Cleared for each case, so that the count of one below means exactly one message for this
    // refusal.
    alerts.shown.clear();
    EXPECT_FALSE(c.adds());
    EXPECT_EQ(m.TextList.size(), before.TextList.size());
    EXPECT_EQ(m.ObjectList.size(), before.ObjectList.size());
    EXPECT_EQ(m.ButtonList.size(), before.ButtonList.size());
    EXPECT_EQ(m.HotAreaList.size(), before.HotAreaList.size());
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_NE(alerts.shown[0].find("at most 32767 items and 32767 objects"), std::string::npos) << alerts.shown[0];
  }
}

TEST_F(EditingTest, Alignment) {
  // Builds three selected boxes, each 20 wide, at the given left sides and at tops 0, 30 and 60.
  // Object 0 is named as first selected, which makes it the reference that the others align to.
  auto three = [&](int a, int b, int c) {
    m = DiagramModel{};
    m.ObjectList = {Box(a, 0, a + 20, 10), Box(b, 30, b + 20, 40), Box(c, 60, c + 20, 70)};
    for (auto& o : m.ObjectList) o.Rec.Selected = true;
    sel.FirstSelected = 0;
    sel.FirstSelectedType = PSelectType::PObject;
  };
  three(0, 10, 100);
  // Equal spacing keeps the outer boxes and moves the middle one: 0 to 20, 50 to 70 and 100 to 120
  // leave gaps of 30. The 0 as last argument leaves the vertical direction alone.
  AlignSelection(W(), 4, 0);
  EXPECT_EQ(m.ObjectList[1].Rec.theRect.Left, 50);
  EXPECT_EQ(m.ObjectList[2].Rec.theRect.Left, 100);
  // Left sides: the reference stays, a locked object stays.
  three(30, 10, 100);
  m.ObjectList[2].Rec.Locked = true;
  AlignSelection(W(), 1, 0);
  EXPECT_EQ(m.ObjectList[0].Rec.theRect.Left, 30);
  EXPECT_EQ(m.ObjectList[1].Rec.theRect.Left, 30);
  EXPECT_EQ(m.ObjectList[2].Rec.theRect.Left, 100);
  // Centres by integer division; a line drawn right to left keeps its direction.
  m = DiagramModel{};
  m.ObjectList = {Box(0, 0, 11, 10), Line(40, 20, 10, 20)};
  for (auto& o : m.ObjectList) o.Rec.Selected = true;
  // The reference centre is 11 / 2 = 5 and the line's is (40 + 10) / 2 = 25, so both ends move by
  // -20: 40 becomes 20 and 10 becomes -10. Left stays greater than Right, which keeps the drawing
  // direction.
  AlignSelection(W(), 3, 0);
  EXPECT_EQ(m.ObjectList[1].Rec.theRect, (SmallRect{20, 20, -10, 20}));
  // Two items: equal spacing changes nothing.
  m.ObjectList = {Box(0, 0, 10, 10), Box(100, 0, 110, 10)};
  for (auto& o : m.ObjectList) o.Rec.Selected = true;
  // Spacing moves only what lies between the two outer items; with two items there is nothing
  // between them in either direction.
  AlignSelection(W(), 4, 4);
  EXPECT_EQ(m.ObjectList[0].Rec.theRect, (SmallRect{0, 0, 10, 10}));
  EXPECT_EQ(m.ObjectList[1].Rec.theRect, (SmallRect{100, 0, 110, 10}));
}

}  // namespace
}  // namespace zor
