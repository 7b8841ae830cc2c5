// The text item dialog's model and the drop-down strings dialog: new items,
// names bound to variables, slider bounds, Apply, Cancel, markup codes, tab
// order, several items at once, string inputs and their strings files.
#include "diagram/dialogs/text_item.h"

#include <gtest/gtest.h>

#include <fstream>

#include "core/handles.h"
#include "core/message_ids.h"
#include "diagram/diagram_codec.h"
#include "diagram/diagram_test_fixture.h"
#include "diagram/dialogs/strings_dialog.h"
#include "documents/doc_test_support.h"
#include "equations/vartable.h"

namespace zor {
namespace {

// Helpers that drive the dialog model as a view would, without one. Each test owns its
// DiagramModel, while the variables go into MainBlock(), so a test can look at the items and at
// the variables they are bound to separately.
class TextItemDialogTest : public doctest::DocumentTest {
 protected:
  // Takes up a variable that exists already and overwrites its value, so a second call with the
  // same name answers the same index.
  int Var(const char* name, double value) {
    const int k = FindOrAddVariable(name);
    MainBlock().Var(k).Value = value;
    return k;
  }
  std::string VarName(int k) { return k > 0 ? MainBlock().Var(k).Name : std::string(); }
  // A new item of `kind` stored by OK; answers its index.
  int Add(DiagramModel& m, TextItemKind kind, const std::string& text, int varNo = 0) {
    TextItemDialogModel d(m, 0);
    // With -1 a new item is made only while nothing in the window is selected; otherwise the
    // selected item would be modified. The Close below unselects everything, which lets Add be
    // called several times in a row.
    d.Activate(-1);
    d.ChooseKind(kind);
    d.Text = text;
    // The kind must be chosen before the variable, because the variable list depends on the kind.
    // 0 stands for no variable.
    if (varNo) d.ChooseVariable(varNo);
    EXPECT_TRUE(d.Ok().Stored);
    d.Close();
    return d.Item();
  }
};

TEST_F(TextItemDialogTest, NewItemsStartFromDefaultsThenCopyTheLast) {
  DiagramModel m;
  const int first = Add(m, TextItemKind::Text, "Pressure");
  // A reference into the list: adding an item may move the records, so it is read only before the
  // second Add.
  const DiagramTextRec& a = m.TextList[static_cast<size_t>(first)];
  EXPECT_EQ(a.theRect.Left, 25);
  EXPECT_EQ(a.theRect.Top, 50);
  EXPECT_EQ(a.SizeNo, 12);
  EXPECT_EQ(a.TextColor, 0u);
  EXPECT_EQ(a.FillColor, kDiagramWhite);
  EXPECT_TRUE(a.Opaque && a.WithUnits && a.ShowVar);
  EXPECT_FALSE(a.Hidden);
  EXPECT_EQ(a.theText, "Pressure");

  // Size and colour are changed in the stored item, not through a dialog, so the second item can
  // only get them by copying the last one.
  m.TextList[0].SizeNo = 10;
  m.TextList[0].TextColor = 0xFF;
  const int second = Add(m, TextItemKind::Text, "Temperature");
  const DiagramTextRec& b = m.TextList[static_cast<size_t>(second)];
  EXPECT_EQ(b.theRect.Left, 25);
  // The new item lands two font sizes below the copied one: 50 + 2 * 10 = 70, with the left edge
  // kept.
  EXPECT_EQ(b.theRect.Top, 50 + 2 * 10);
  EXPECT_EQ(b.TextColor, 0xFFu);
  EXPECT_EQ(m.TextList.size(), 2u);
}

TEST_F(TextItemDialogTest, NameBindsPositionColourHideAndText) {
  DiagramModel m;
  TextItemDialogModel d(m, 0);
  d.Activate(-1);
  d.Text = "label";
  // The index must end up behind the suffix: T[2] gives T.left[2], not T[2].left. The text
  // variable also takes a $ before the index, as string variables do.
  d.Name = "T[2]";
  ASSERT_TRUE(d.Ok().Stored);
  const DiagramTextRec& t = m.TextList[0];
  EXPECT_EQ(VarName(t.VarNo_Left), "T.left[2]");
  EXPECT_EQ(VarName(t.VarNo_Top), "T.top[2]");
  EXPECT_EQ(VarName(t.ColorVarNo), "T.color[2]");
  EXPECT_EQ(VarName(t.HideVarNo), "T.hide[2]");
  EXPECT_EQ(VarName(t.VarNo), "T.text$[2]");
  EXPECT_EQ(MainBlock().Var(t.HideVarNo).Value, 0);
  EXPECT_EQ(MainBlock().Var(t.HideVarNo).Guess, 0);

  // A second dialog on the stored item has to arrive at the same name, index included.
  TextItemDialogModel again(m, 0);
  again.Activate(0);
  EXPECT_EQ(again.Name, "T[2]");
  EXPECT_EQ(again.Caption(), "Modify Diagram Text Item");
  // A refused name makes no variable and keeps the dialog open.
  const int before = MainBlock().NVars();
  again.Name = "a.b";
  EXPECT_EQ(again.Ok().Field, TextField::Name);
  EXPECT_EQ(MainBlock().NVars(), before);
  // An empty name unbinds.
  again.Name = "";
  // A refused OK leaves the model usable: the same dialog is corrected and stored here, without
  // another Activate.
  ASSERT_TRUE(again.Ok().Stored);
  EXPECT_EQ(m.TextList[0].VarNo_Left, 0);
  EXPECT_EQ(m.TextList[0].ColorVarNo, 0);
}

TEST_F(TextItemDialogTest, SliderBoundsAreNumbersWithSignOrVariables) {
  DiagramModel m;
  const int x = Var("x", 3);
  const int tmin = Var("Tmin", 0);
  const int item = Add(m, TextItemKind::Input, "", x);
  // Opens a fresh dialog for each bound, so every case starts from what the one before it stored.
  auto setMinimum = [&](const std::string& text) {
    TextItemDialogModel d(m, 0);
    d.Activate(item);
    d.Slider = true;
    d.Minimum = text;
    d.Maximum = "100";
    return d.Ok();
  };
  ASSERT_TRUE(setMinimum("Tmin").Stored);
  // The bound belongs to the Main variable x, not to the item; the item itself only carries the
  // slider.
  EXPECT_EQ(MainBlock().Var(x).LowerVarNo, tmin);
  EXPECT_TRUE(m.TextList[static_cast<size_t>(item)].Slider.has_value());
  {
    TextItemDialogModel d(m, 0);
    d.Activate(item);
    EXPECT_EQ(d.Minimum, "Tmin");  // the bound shows its variable
  }
  ASSERT_TRUE(setMinimum("5").Stored);
  EXPECT_EQ(MainBlock().Var(x).Lower, 5);
  EXPECT_EQ(MainBlock().Var(x).LowerVarNo, 0);  // a number frees the bound
  ASSERT_TRUE(setMinimum("-5").Stored);
  EXPECT_EQ(MainBlock().Var(x).Lower, -5);
  // Text that is neither a number nor an existing Main variable is refused, and the result names
  // the control to return to.
  EXPECT_EQ(setMinimum("nosuch").Field, TextField::Minimum);
}

TEST_F(TextItemDialogTest, NewThenOkLeavesNoProvisionalItem) {
  DiagramModel m;
  TextItemDialogModel d(m, 0);
  d.Activate(-1);
  EXPECT_TRUE(d.ApplyShown());
  d.Text = "one";
  ASSERT_TRUE(d.Apply().Stored);
  // The next item is offered 25 below the first, which took the default top of 50.
  EXPECT_EQ(d.Top, "75");
  EXPECT_EQ(m.TextList.size(), 2u);  // the next provisional item
  // Nothing was changed after Apply, so OK drops the provisional item instead of storing a second
  // "one", and still reports Stored.
  ASSERT_TRUE(d.Ok().Stored);
  ASSERT_EQ(m.TextList.size(), 1u);
  EXPECT_EQ(m.TextList[0].theText, "one");
}

TEST_F(TextItemDialogTest, CancelRestoresTheItemWithItsDropDownAndSlider) {
  DiagramModel m;
  std::string err;
  DiagramReadOptions opt;
  opt.Version = diagramtest::kV;
  ASSERT_TRUE(DecodeDiagramSection(diagramtest::DiagramFixture(), opt, m, err)) << err;
  // A full copy of the model, taken before the dialog touches the live items.
  const DiagramModel held = m;
  int slider = -1;
  for (size_t i = 0; i < m.TextList.size(); ++i)
    if (m.TextList[i].Slider) slider = static_cast<int>(i);
  // Guards the test itself: without an item that has a slider in the fixture, the comparison below
  // would prove little.
  ASSERT_GE(slider, 0);
  TextItemDialogModel d(m, 0);
  d.Activate(slider);
  d.Size = "20";
  d.Frame = !d.Frame;
  d.Background = !d.Background;
  // OK runs first on purpose: Cancel has to put the list back even after the edits have reached
  // the live item.
  d.Ok();
  d.Cancel();
  EXPECT_EQ(m.TextList, held.TextList);
  EXPECT_FALSE(m.Backup);
}

TEST_F(TextItemDialogTest, SuffixCodesBecomeMarkupOnce) {
  // Only the first w/v pair member changes, since a code is replaced once, and "_ddot" shows that
  // letter case is ignored. The minus case is written as two literals because a 1 directly after
  // \x93 would be read as another hex digit; the three bytes are an en dash in UTF-8.
  const std::pair<const char*, const char*> cases[] = {
      {"x_DOT", "x\\."},
      {"v_BAR and w_BAR", "v\\_ and w_BAR"},
      {"a_ddot", "a\\:"},
      {"k|MINUS1", "k\xE2\x80\x93" "1"},
      {"plain", "plain"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(ConvertSuffixCodes(in), out) << in;
  DiagramModel m;
  // OK applies the same conversion to the text it stores.
  Add(m, TextItemKind::Text, "x_DOT");
  EXPECT_EQ(m.TextList[0].theText, "x\\.");
}

TEST_F(TextItemDialogTest, TabPositionOneMakesTheFirstInput) {
  DiagramModel m;
  const int a = Var("a", 1), b = Var("b", 2), c = Var("c", 3);
  Add(m, TextItemKind::Input, "", a);
  Add(m, TextItemKind::Input, "", b);
  const int third = Add(m, TextItemKind::Input, "", c);
  TextItemDialogModel d(m, 0);
  d.Activate(third);
  EXPECT_EQ(d.TabPos, 3);
  EXPECT_EQ(d.TabCount(), 3);
  d.TabPos = 1;
  ASSERT_TRUE(d.Ok().Stored);
  // The tab order is the order of the inputs in TextList. Moving c from position 3 to 1 gives c,
  // a, b, so after this OK the index `third` no longer leads to c's item.
  EXPECT_EQ(m.TextList[0].VarNo, c);
  EXPECT_EQ(m.TextList[1].VarNo, a);
}

TEST_F(TextItemDialogTest, SeveralSelectedItemsTakeOnlyTheChangedColour) {
  DiagramModel m;
  for (const char* s : {"a", "b", "c"}) Add(m, TextItemKind::Text, s);
  // One item differs in size, so writing the size box to all selected items would show up below.
  m.TextList[2].SizeNo = 20;
  // Add leaves everything unselected, so the selection is made here; two or more selected items
  // switch Activate(-1) to multi-item mode.
  for (DiagramTextRec& t : m.TextList) t.Selected = true;
  TextItemDialogModel d(m, 0);
  d.Activate(-1);
  ASSERT_TRUE(d.MultiSelected());
  EXPECT_EQ(d.Caption(), "Change Selected Diagram Text Items");
  d.TextColor = 0x0000FF;
  ASSERT_TRUE(d.Ok().Stored);
  for (const DiagramTextRec& t : m.TextList) EXPECT_EQ(t.TextColor, 0x0000FFu);
  EXPECT_EQ(m.TextList[2].SizeNo, 20);
  EXPECT_EQ(m.TextList[0].theText, "a");
}

TEST_F(TextItemDialogTest, OutputsNeedAVariable) {
  DiagramModel m;
  Var("y", 2);
  TextItemDialogModel d(m, 0);
  d.Activate(-1);
  d.ChooseKind(TextItemKind::Output);
  // Cleared directly, so the case does not depend on what ChooseKind leaves chosen.
  d.VarNo = 0;
  EXPECT_EQ(d.Ok().Field, TextField::SelectVariable);
  // The refusal kept the dialog open with its provisional item still in the list; Cancel takes
  // that item away.
  d.Cancel();
  EXPECT_TRUE(m.TextList.empty());
}

TEST_F(TextItemDialogTest, FormattedTextBecomesARichTextObject) {
  DiagramModel m;
  TextItemDialogModel d(m, 2);
  d.Activate(-1);
  EXPECT_TRUE(d.FormattedEnabled());
  d.ChooseKind(TextItemKind::Formatted);
  // The result goes to ObjectList instead of TextList, under the window number the dialog was
  // built with.
  d.OkFormatted("{\\rtf1 hi}", {10, 20, 580, 200});
  EXPECT_TRUE(m.TextList.empty());  // the provisional item went
  ASSERT_EQ(m.ObjectList.size(), 1u);
  const DiagramObject& o = m.ObjectList[0];
  EXPECT_EQ(o.Rec.ObjectType, static_cast<uint8_t>(PlotObjectKind::RichText));
  EXPECT_EQ(o.Rec.WindowNo, 2);
  EXPECT_EQ(std::string(o.RichText.begin(), o.RichText.end()), "{\\rtf1 hi}");
}

TEST_F(TextItemDialogTest, AFormattedBlockCoversNoItemThatActsInRunMode) {
  // An input and a Calculate button where new items land, a check box below
  // them, and items of another window and plain texts, which do not count.
  DiagramModel m;
  DiagramTextRec input;
  input.TextType = static_cast<uint8_t>(DiagTextType::inputvar);
  input.theRect = {25, 50, 90, 66};
  m.TextList.push_back(input);
  DiagramTextRec plain;
  // The first case ends at 250 to 430 and so lies over this text at 300 to 320, which shows that
  // plain text does not push a block down.
  plain.theRect = {25, 300, 90, 320};
  m.TextList.push_back(plain);
  DiagramButtonRec calc;
  calc.HoldLeft = 25;
  calc.HoldTop = 80;
  calc.Width = 100;
  calc.Height = 25;
  m.ButtonList.push_back(calc);
  DiagramCheckBoxRec box;
  box.HoldLeft = 400;
  box.HoldTop = 220;
  box.Width = 80;
  box.Height = 17;
  m.CheckButtonList.push_back(box);
  struct Case {
    int window;
    SmallRect in, out;
  };
  // In the first case the block is 180 high. The button ends at 80 + 25 = 105, and a block moved
  // just below it still meets the check box at 220. That box counts as 20 high and ends at 240;
  // the block goes to 250 and ends at 250 + 180 = 430. In the last case the block spans 200 to
  // 380, between the button, which ends at 125, and the check box, which starts at 400.
  const Case cases[] = {
      {0, {10, 20, 580, 200}, {10, 250, 580, 430}},  // below the button, then below the check box (20 high at least)
      {0, {10, 400, 580, 500}, {10, 400, 580, 500}},  // nothing under it
      {1, {10, 20, 580, 200}, {10, 20, 580, 200}},    // another window's items
      {0, {200, 20, 380, 200}, {200, 20, 380, 200}},  // beside them
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in.Top);
    const SmallRect r = ClearOfRunModeItems(m, c.window, c.in);
    EXPECT_EQ(r.Left, c.out.Left);
    EXPECT_EQ(r.Top, c.out.Top);
    EXPECT_EQ(r.Right, c.out.Right);
    EXPECT_EQ(r.Bottom, c.out.Bottom);
  }
  // The dialog places the block so.
  TextItemDialogModel d(m, 0);
  d.Activate(-1);
  d.ChooseKind(TextItemKind::Formatted);
  d.OkFormatted("{\\rtf1 hi}", {10, 20, 580, 200});
  EXPECT_EQ(m.ObjectList.back().Rec.theRect.Top, 250);
}

// ---- Strings ----

TEST_F(TextItemDialogTest, AllowableStringsDropQuotesAndEmptyLines) {
  EXPECT_EQ(AllowableStrings("'Water'\n'R134a'\n\n"), (std::vector<std::string>{"Water", "R134a"}));
  // A quote alone on its line and a quote inside a word both stay, and \r\n ends a line like \n.
  EXPECT_EQ(AllowableStrings("'\nIt's\r\nx"), (std::vector<std::string>{"'", "It's", "x"}));
  // A file in the program folder is kept by its bare name, one elsewhere by its full path.
  EXPECT_EQ(StringsFileName(ProgramFolder() + "/fluids.txt"), "fluids.txt");
  EXPECT_EQ(StringsFileName(Path("fluids.txt")), Path("fluids.txt"));
}

TEST_F(TextItemDialogTest, NewStringVariableGetsADollar) {
  DiagramModel m;
  TextItemDialogModel d(m, 0);
  d.Activate(-1);
  d.ChooseKind(TextItemKind::Input);
  EXPECT_EQ(d.Variables().back().VarNo, kNewStringVariableEntry);
  // An empty answer means success: the blanks were trimmed and the $ added.
  EXPECT_EQ(d.NewStringVariable("  Fluid"), "");
  EXPECT_EQ(VarName(d.VarNo), "Fluid$");
  EXPECT_TRUE(d.StringEditShown());
  EXPECT_EQ(d.UnitsCaption(), "Use string list");
  // OK with the string list on and no strings asks for them at once.
  d.EditStrings = [](DiagramTextRec& t) { t.DropDown->Items = {"Water", "R134a"}; };
  ASSERT_TRUE(d.Ok().Stored);
  const DiagramTextRec& t = m.TextList[0];
  ASSERT_TRUE(t.DropDown);
  // A string variable's value is the index of its string, so the number is looked up; OK has
  // chosen the first string of the list.
  EXPECT_EQ(StringByIndex(static_cast<int>(MainBlock().Var(t.VarNo).Value)), "Water");

  TextItemDialogModel e(m, 0);
  e.Activate(-1);
  e.ChooseKind(TextItemKind::Input);
  // The clash is found only once the $ is added, since the existing variable is Fluid$. VarNo
  // stays on the new-variable entry, which makes the following OK refuse.
  EXPECT_EQ(e.NewStringVariable("Fluid"), "Variable Fluid$ is already in use");
  EXPECT_EQ(e.VarNo, kNewStringVariableEntry);
  EXPECT_EQ(e.Ok().Field, TextField::Variable);
  e.Cancel();
}

TEST_F(TextItemDialogTest, StringsFileReadAndLost) {
  const std::string file = Path("fluids.txt");
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // dialog reads it.
  std::ofstream(file) << "Water\nAir\n";
  DiagramTextRec t;
  t.VarNo = static_cast<int16_t>(Var("F$", 1));
  t.DropDown = DiagramDropDown{{"old"}};
  StringsDialogModel s;
  std::string message;
  ASSERT_TRUE(s.Begin(t, message));
  EXPECT_EQ(s.Caption, "Enter allowable strings for F$");
  EXPECT_EQ(s.Memo, "old");
  s.Browsed(file);
  EXPECT_TRUE(s.FromFile);
  s.Ok(t);
  EXPECT_EQ(t.DropDown->Items, (std::vector<std::string>{"Water", "Air"}));
  EXPECT_GT(t.FileNo, 0);

  std::filesystem::remove(file);
  StringsDialogModel again;
  // The item still refers to the deleted file. Begin fails with a message naming it and sets
  // FileNo to 0, which cuts the item's link to the file.
  EXPECT_FALSE(again.Begin(t, message));
  EXPECT_NE(message.find("fluids.txt"), std::string::npos);
  EXPECT_EQ(t.FileNo, 0);
  EXPECT_EQ(t.DropDown->Items.size(), 2u);  // the strings it had stay
}

}  // namespace
}  // namespace zor
