/*
 * Drives the format model without a window: each test builds variables or a routine, opens a model
 * on one of them, makes menu choices, calls Apply and then reads the records back. A recording
 * host stands in for the Solution window, so undo entries, clears and refreshes can be counted.
 * The engine's blocks, routines and descriptions are global, which is why the fixture resets them
 * before and after each test.
 */
#include "units/dialogs/variable_format.h"

#include <gtest/gtest.h>

#include <memory>

#include "app/engine.h"
#include "core/display_style.h"
#include "core/errors.h"
#include "core/numformat.h"
#include "equations/routines.h"
#include "equations/vartable.h"
#include "units/unitlib.h"

namespace zor {
namespace {

// The key description methods are not overridden, so those tests run the base class code on
// VariableComments.
class RecordingHost : public VariableFormatHost {
 public:
  std::string CurrentTab() override { return tab; }
  void ClearUndo() override { undo.clear(); ++clears; }
  void AddUndo(const FormatUndoEntry& e) override { undo.push_back(e); }
  void Refresh() override { ++refreshes; }
  std::string tab = "Main";
  std::vector<FormatUndoEntry> undo;
  int clears = 0, refreshes = 0;
};

class VariableFormatTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartEngine();
    ResetEngineState();
    ResetBlocks();
    DisposeUserRoutines();
    VariableComments.clear();
    // The conversion tests, such as C to F, need the unit definitions to be loaded.
    ReadUnitsFile(ZOR_SOURCE_DATA_DIR);
    InstallVariableFormatHost(&host);
  }
  void TearDown() override {
    // The host is a member of the fixture, so the global pointer must be taken off it before the
    // fixture is destroyed.
    InstallVariableFormatHost(nullptr);
    ResetBlocks();
    DisposeUserRoutines();
    VariableComments.clear();
    ClearError();
  }
  // Returns the new variable's number, which is the count after the push and so starts at 1. The
  // number also goes into AlphaVar, or Apply would not visit the variable. A negative show marks
  // it as selected.
  static int AddVar(BlockRec& b, const std::string& name, const std::string& units = "", int16_t show = 1) {
    VariableRec v;
    v.Name = name;
    v.UCName = UpperName(name);
    v.Units = units;
    v.Show = show;
    v.DisplayF = {DecStyle::FixedDecimal, 3};
    v.InUse = 1;
    b.Variable.push_back(v);
    b.AlphaVar.push_back(static_cast<int16_t>(b.NVars()));
    return b.NVars();
  }
  static VariableFormatRequest For(int varNo, int block = 0) {
    VariableFormatRequest r;
    r.block = block;
    r.varNo = varNo;
    return r;
  }
  RecordingHost host;
};

TEST_F(VariableFormatTest, StyleWordPacksAndUnpacks) {
  EXPECT_EQ(PackDisplayStyle(3, 8, 2, 1), 1382);
  const DisplayStyle s = UnpackDisplayStyle(1382);
  EXPECT_EQ(s.textColor, 3);
  EXPECT_EQ(s.background, 8);
  EXPECT_EQ(s.hilite, 2);
  EXPECT_EQ(s.complexStyle, 1);

  // A selected variable (negative word) opens with its style.
  BlockRec& main = MainBlock();
  const int x = AddVar(main, "x", "", -1382);
  // Must be set before the model opens; otherwise the constructor resets the complex style to 0
  // and CS() would not be 1.
  main.doComplex = true;
  VariableFormatModel m(For(x));
  // The constructor itself removes the selection mark from the record, before any Apply.
  EXPECT_EQ(main.Var(x).Show, 1382);
  EXPECT_EQ(m.FC(), 3);
  EXPECT_EQ(m.BC(), 8);
  EXPECT_EQ(m.Hilite(), 2);
  EXPECT_EQ(m.CS(), 1);
  EXPECT_TRUE(m.ComplexVisible());
  EXPECT_FALSE(m.AltUnitsVisible());
}

TEST_F(VariableFormatTest, UnitsAreStoredWithMiddleDotsAndAlternateUnitsMustConvert) {
  const int h = AddVar(MainBlock(), "h");
  {
    VariableFormatModel m(For(h));
    // The end blanks are trimmed and the inner one becomes the dot.
    ASSERT_TRUE(m.Apply(" kJ kg ", "", false, ""));
    EXPECT_EQ(MainBlock().Var(h).Units, "kJ\u00B7kg");
    EXPECT_EQ(host.clears, 1);
    EXPECT_EQ(host.refreshes, 1);
  }
  {
    VariableFormatModel m(For(h));
    EXPECT_TRUE(m.Apply("C", "F", false, ""));
    EXPECT_EQ(MainBlock().Var(h).AltUnits, "F");
  }
  {
    VariableFormatModel m(For(h));
    // A length does not convert to a mass, so Apply returns before it touches the record.
    EXPECT_FALSE(m.Apply("m", "kg", false, ""));
    EXPECT_EQ(ErrorState, 0);
    EXPECT_EQ(MainBlock().Var(h).Units, "C");  // nothing changed
    // Still 2 from the two successful calls; the refused one did not refresh.
    EXPECT_EQ(host.refreshes, 2);
  }
  {
    VariableFormatModel m(For(h));  // empty units empty the alternate units
    // Accepted, because the conversion check is skipped when the units are empty.
    ASSERT_TRUE(m.Apply("", "F", false, ""));
    EXPECT_EQ(MainBlock().Var(h).AltUnits, "");
  }
}

TEST_F(VariableFormatTest, SelectedVariablesTakeOnlyWhatChanged) {
  BlockRec& main = MainBlock();
  const int a = AddVar(main, "a", "m");
  // Selected, with its own colours and hilite, to show that these survive a change of digits.
  const int b = AddVar(main, "b", "kPa", -static_cast<int16_t>(PackDisplayStyle(2, 1, 3, 0)));
  const int c = AddVar(main, "c", "C", -1);
  main.Var(c).DisplayF = {DecStyle::FloatDecimal, 2};
  const int d = AddVar(main, "d", "K");  // not selected
  main.Var(b).AutoSetUnits = true;

  VariableFormatModel m(For(a));
  // The only change: digits go from 3 to 5, while the units passed to Apply are the "m" the
  // variable opened with.
  m.ChooseDigits(5);
  ASSERT_TRUE(m.Apply("m", "", false, ""));
  EXPECT_EQ(main.Var(a).DisplayF, (DecForm{DecStyle::FixedDecimal, 5}));
  EXPECT_EQ(main.Var(b).DisplayF, (DecForm{DecStyle::FixedDecimal, 5}));
  // Digits go from 2 to 5, but the exponential style stays because the style was not changed in
  // the dialog.
  EXPECT_EQ(main.Var(c).DisplayF, (DecForm{DecStyle::FloatDecimal, 5}));  // style kept
  EXPECT_EQ(main.Var(b).Units, "kPa");
  EXPECT_EQ(main.Var(c).Units, "C");
  // The style word did not change, so it stays negative and b is still selected for the second
  // Apply below.
  EXPECT_EQ(main.Var(b).Show, -PackDisplayStyle(2, 1, 3, 0));  // colours kept
  EXPECT_FALSE(main.Var(b).AutoSetUnits);
  EXPECT_EQ(main.Var(d).DisplayF.Digits, 3);
  // One undo entry per item changed, with what it held before.
  ASSERT_EQ(host.undo.size(), 3u);
  EXPECT_EQ(host.undo[0].itemNo, a);
  EXPECT_EQ(host.undo[0].displayF.Digits, 3);
  EXPECT_EQ(host.undo[1].itemNo, b);
  EXPECT_EQ(host.undo[1].units, "kPa");
  EXPECT_TRUE(host.undo[1].autoSetUnits);
  EXPECT_EQ(host.undo[2].itemNo, c);

  // Changing the hilite reaches the selected ones and clears their mark.
  VariableFormatModel bold(For(a));
  bold.ChooseHilite(kHiliteBox);
  ASSERT_TRUE(bold.Apply("m", "", false, ""));
  // The new hilite changes the word, which is stored positive. The colours 2 and 1 remain b's own.
  EXPECT_EQ(main.Var(b).Show, PackDisplayStyle(2, 1, kHiliteBox, 0));
}

TEST_F(VariableFormatTest, ComplexPartsShareTheirUnits) {
  BlockRec& main = MainBlock();
  main.doComplex = true;
  const int zr = AddVar(main, "Z_r");
  const int zi = AddVar(main, "Z_i");
  {
    // Opened on the imaginary part first and on the real part afterwards, so the partner is looked
    // up in both directions.
    VariableFormatModel m(For(zi));
    ASSERT_TRUE(m.Apply("V", "", false, ""));
  }
  EXPECT_EQ(main.Var(zr).Units, "V");
  {
    VariableFormatModel m(For(zr));
    // In a complex set the alternate text is dropped before the conversion check, so a text that
    // is no unit does not make Apply fail.
    ASSERT_TRUE(m.Apply("A", "ignored", false, ""));
  }
  EXPECT_EQ(main.Var(zi).Units, "A");
  EXPECT_EQ(main.Var(zr).AltUnits, "");
}

TEST_F(VariableFormatTest, KeyVariableAndItsDescription) {
  BlockRec& main = MainBlock();
  const int a = AddVar(main, "a");
  const int b = AddVar(main, "b");
  main.Var(b).KeyVarNo = 4;
  // Three entries for two variables, because the list is indexed by variable number and entry 0 is
  // unused.
  VariableComments.assign(3, "");
  VariableComments[static_cast<size_t>(b)] = "first|second";

  VariableFormatModel opened(For(b));
  EXPECT_TRUE(opened.KeyVisible());
  EXPECT_TRUE(opened.KeyChecked());
  EXPECT_EQ(opened.Memo(), "first\nsecond");

  VariableFormatModel m(For(a));
  EXPECT_FALSE(m.KeyChecked());
  // The checked state comes from the argument, although the model opened unchecked. Key number 4
  // is taken by b, so a gets 5, and the line break is stored as a bar.
  ASSERT_TRUE(m.Apply("", "", true, "line 1\nline 2"));
  EXPECT_EQ(main.Var(a).KeyVarNo, 5);  // the next number
  EXPECT_EQ(VariableComments[static_cast<size_t>(a)], "line 1|line 2");

  // On a routine's tab the box is hidden and the key number left alone.
  host.tab = "MYPROC";
  VariableFormatModel other(For(b));
  EXPECT_FALSE(other.KeyVisible());
  // The false is ignored because the box is hidden; b keeps its number 4.
  ASSERT_TRUE(other.Apply("", "", false, ""));
  EXPECT_EQ(main.Var(b).KeyVarNo, 4);

  host.tab = "Key Variables";
  VariableFormatModel off(For(b));
  // Here the box is visible, so the same false removes the key number.
  ASSERT_TRUE(off.Apply("", "", false, ""));
  EXPECT_EQ(main.Var(b).KeyVarNo, 0);
}

TEST_F(VariableFormatTest, StyleMenusAndTime) {
  const int t = AddVar(MainBlock(), "t");
  MainBlock().Var(t).DisplayF = {DecStyle::FixedDecimal, 4};
  VariableFormatModel m(For(t));
  // Time allows 1 or 2 digits, so the 4 of the record becomes 2, shown as hours, minutes and
  // seconds.
  m.ChooseStyle(DecStyle::TimeForm);
  EXPECT_EQ(m.DigitsText(), "Hr:Min:Sec");
  EXPECT_EQ(m.Form().Digits, 2);
  m.ChooseStyle(DecStyle::Auto);
  EXPECT_FALSE(m.DigitsEnabled());
  // Hidden turns off the style menu as well, even though Auto is a style that leaves it enabled.
  m.ChooseHilite(kHiliteHidden);
  EXPECT_FALSE(m.StyleEnabled());

  const int s = AddVar(MainBlock(), "s$");
  MainBlock().Var(s).DisplayF = {DecStyle::StrVar, 0};
  VariableFormatModel str(For(s));
  EXPECT_EQ(str.StyleText(), "String Var");
  // Ignored: a string variable cannot be given a numeric style.
  str.ChooseStyle(DecStyle::FixedDecimal);
  EXPECT_EQ(str.Form().Style, DecStyle::StrVar);
}

TEST_F(VariableFormatTest, RoutineParametersTakeTheUnitsAndFormat) {
  auto r = std::make_unique<FuncProcRec>();
  r->Name = r->UCName = "F";
  for (const char* n : {"F", "X", "Y"}) {
    ParRec p;
    p.Name = p.UCName = n;
    p.Units = "m";
    r->Pars.push_back(p);
  }
  // Y is selected and X is the one shown, so Apply must reach both and leave F alone.
  r->Pars[2].Selected = true;
  r->Eqns.push_back(std::make_unique<EquationRec>());
  // The routine sits at index 1 because a request with routine 0 means a block variable. After the
  // move r is empty, so the checks below fetch it through Routine(1).
  RoutineTable().resize(2);
  RoutineTable()[1] = std::move(r);
  VariableFormatRequest req;
  req.routine = 1;
  req.local = 1;
  VariableFormatModel m(req);
  ASSERT_TRUE(m.Valid());
  EXPECT_FALSE(m.KeyVisible());
  m.ChooseDigits(1);
  ASSERT_TRUE(m.Apply("ft", "", false, ""));
  FuncProcRec& f = *Routine(1);
  EXPECT_EQ(f.Pars[1].Units, "ft");
  // Y follows because the typed "ft" is compared with the "m" X had at opening, not with the value
  // just written to X.
  EXPECT_EQ(f.Pars[2].Units, "ft");
  EXPECT_EQ(f.Pars[0].Units, "m");
  EXPECT_TRUE(f.Pars[2].SetUnits);
  EXPECT_EQ(f.Pars[2].DisplayF.Digits, 1);
  // The equation is marked although nothing in it refers to the changed parameters.
  EXPECT_EQ(f.Eqns[0]->UnitsOK, -9);
  ASSERT_EQ(host.undo.size(), 2u);
  EXPECT_EQ(host.undo[0].routineNo, 1);
}

}  // namespace
}  // namespace zor
