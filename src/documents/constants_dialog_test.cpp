// The Constants dialog and the Add New Constant dialog through their models:
// the grid's cells and sorting, Paste into the editor, Add then Done or
// Store, the conversion and refusals of a new constant, and a constant made
// in the dialog, stored, loaded again and used by the equations.
#include "documents/constants_dialog.h"

#include "core/numformat.h"
#include "core/prefs.h"
#include "documents/doc_test_support.h"

namespace zor::doctest {
namespace {

// Each test starts from the constants in the test data, in SI units, and clears the global table
// and unit settings afterwards.
class ConstantsDialogTest : public DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    UnitInfo() = DefaultUnitInfo();
    UnitInfo().Units = UnitType::SI;
    // A fatal failure here keeps the test body from running on an empty table.
    ASSERT_TRUE(LoadConstantsFile(std::string(ZOR_TESTDATA_DIR) + "/testdata/constants"));
  }
  void TearDown() override {
    UnitInfo() = DefaultUnitInfo();
    // Reset here because a test may set this global, and it would otherwise carry over into the
    // next one.
    DistributableMode = false;
    ConstantList().clear();
    DocumentTest::TearDown();
  }
  // Reads the cells through Row, so the order compared is the one the grid would show. A column
  // other than name or units gives the value.
  static std::vector<std::string> Column(const ConstantsDialogModel& m, int column) {
    std::vector<std::string> out;
    for (int r = 0; r < m.RowCount(); ++r) {
      const ConstantCells c = m.Row(r);
      out.push_back(column == kConstantNameColumn ? c.name : column == kConstantUnitsColumn ? c.units : c.value);
    }
    return out;
  }
  // Builds a numeric constant's fields in the order name, SI value and units, English value and
  // units; an empty value is the one Convert has to fill.
  static NewConstantModel Fields(std::string name, std::string si, std::string siUnits, std::string eng,
                                std::string engUnits) {
    NewConstantModel n;
    n.name = std::move(name);
    n.description = "test";
    n.siValue = std::move(si);
    n.siUnits = std::move(siUnits);
    n.engValue = std::move(eng);
    n.engUnits = std::move(engUnits);
    return n;
  }
};

TEST_F(ConstantsDialogTest, GridShowsTheUnitSystemInEffectAndSortsByAHeaderClick) {
  // Set by hand so that the check after construction proves the model cleared it.
  ConstantList().front().Changed = true;
  UnitInfo().PUnits = PUnitType::baratm;
  ConstantsDialogModel m;
  EXPECT_FALSE(ConstantList().front().Changed);  // opening clears the marks
  // Sorted by description as loaded.
  EXPECT_EQ(Column(m, kConstantNameColumn),
            (std::vector<std::string>{"Hello#$", "P_atm#", "g#", "sigma#", "R#"}));
  const ConstantCells p = m.Row(1);
  EXPECT_EQ(p.description, "Atmospheric pressure");
  EXPECT_EQ(p.units, "bar");  // kPa follows the pressure unit in effect
  // The expected text goes through the same formatter as the cell, so the test does not depend on
  // how many digits are shown.
  EXPECT_EQ(p.value, FormatAuto(1.01325));
  EXPECT_EQ(m.Row(0).value, "hello world");  // a string constant shows its string, no units
  EXPECT_EQ(m.Row(0).units, "");

  // The clicks run on one model in this order, so the second name click reverses the first and
  // each new column starts ascending again.
  struct Click {
    int column;
    bool ascending;
    std::vector<std::string> names;
  } clicks[] = {
      {kConstantNameColumn, true, {"g#", "Hello#$", "P_atm#", "R#", "sigma#"}},
      {kConstantNameColumn, false, {"sigma#", "R#", "P_atm#", "Hello#$", "g#"}},
      // Values compare as numbers (the string constant's is its string index).
      {kConstantValueColumn, true, {}},
      {kConstantUnitsColumn, true, {"Hello#$", "P_atm#", "R#", "g#", "sigma#"}},
  };
  for (const Click& c : clicks) {
    m.SortBy(c.column);
    EXPECT_EQ(m.SortColumn(), c.column);
    EXPECT_EQ(m.Ascending(), c.ascending) << c.column;
    // The value order is checked separately below, as it also depends on the index of the string
    // constant.
    if (c.column != kConstantValueColumn) {
      EXPECT_EQ(Column(m, kConstantNameColumn), c.names) << c.column;
    }
  }
  // By value: the numbers in ascending order.
  m.SortBy(kConstantValueColumn);
  // Coming from the units column, the three clicks give ascending, descending and ascending order,
  // so the table ends up ascending.
  m.SortBy(kConstantValueColumn);
  m.SortBy(kConstantValueColumn);
  std::vector<double> values;
  for (const ConstantRec& r : ConstantList()) {
    std::string u;
    // The string constant is left out because its number is only an index; the remaining values
    // must still be in order without it.
    if (r.Name.back() != '$') values.push_back(GetConstantValue(r, u));
  }
  EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
}

TEST_F(ConstantsDialogTest, PastePutsTheNameAtTheCaretAndOnTheClipboard) {
  ClipboardHost clipboard;
  InstallClipboardHost(&clipboard);
  editor.SetText("w = 2*XX\n");
  // Positions 6 to 8 cover "XX". Row 2 is "g#", also two characters long, so the caret is expected
  // at 8 again.
  editor.Select(6, 8);  // the selection is replaced
  ConstantsDialogModel m;
  ASSERT_TRUE(m.PasteShown());
  // An out-of-range row is refused before the backup, clipboard or editor is touched.
  EXPECT_FALSE(m.Paste(99));
  ASSERT_TRUE(m.Paste(2));
  EXPECT_EQ(editor.Text(), "w = 2*g#\n");
  EXPECT_EQ(editor.SelectionStart(), 8);
  EXPECT_EQ(clipboard.GetText(), "g#");
  // The clipboard host is a local object, so it is uninstalled before it goes out of scope.
  InstallClipboardHost(nullptr);
}

TEST_F(ConstantsDialogTest, AddedConstantsAreLostOnDoneAndKeptByStore) {
  const size_t before = ConstantList().size();
  {
    ConstantsDialogModel m;
    EXPECT_EQ(m.DoneCaption(), "Done");
    // The English value is left empty, so Accept converts it: 1.62 / 0.3048 is about 5.314961
    // ft/s^2.
    NewConstantModel n = Fields("g_moon#", "1.62", "m/s^2", "", "ft/s^2");
    const auto rec = n.Accept();
    ASSERT_TRUE(rec);
    // The new row's index equals the old size, as Add appends at the end.
    EXPECT_EQ(m.Add(*rec), static_cast<int>(before));
    EXPECT_FALSE(m.PasteShown());
    EXPECT_TRUE(m.StoreShown());
    EXPECT_EQ(m.DoneCaption(), "Cancel");
    // Neither Paste nor Store has run on this model, so the backup is still there and the added
    // constant disappears.
    m.Done();
  }
  EXPECT_EQ(ConstantList().size(), before);

  ConstantsDialogModel m;
  NewConstantModel n = Fields("g_moon#", "1.62", "m/s^2", "", "ft/s^2");
  m.Add(*n.Accept());
  // A string constant needs no value fields, since Accept returns its record without calling
  // Convert.
  NewConstantModel s;
  s.name = "Planet#$";
  s.isString = true;
  s.text = "Moon";
  m.Add(*s.Accept());
  ASSERT_TRUE(m.Store(dir.string()));
  m.Done();  // after Store there is nothing to take back
  EXPECT_EQ(ConstantList().size(), before + 2);

  // The stored file loads again with the new constants, usable at once.
  ASSERT_TRUE(LoadConstantsFile(dir.string()));
  ASSERT_EQ(ConstantList().size(), before + 2);
  std::string units;
  bool found = false;
  // The upper-case spelling shows that the lookup by name ignores case. The SI value was typed,
  // not converted, and comes back as 1.62.
  EXPECT_DOUBLE_EQ(ConstantValueByName("G_MOON#", units, found), 1.62);
  EXPECT_EQ(units, "m/s^2");
  UnitInfo().Units = UnitType::Eng;
  // The tolerance leaves room for an English value rounded to seven digits, which is off by less
  // than 1e-6 here.
  EXPECT_NEAR(ConstantValueByName("g_moon#", units, found), 1.62 / 0.3048, 1e-5);
  EXPECT_EQ(units, "ft/s^2");
  // Back to SI before solving, or g_moon# would give its ft/s^2 value and W would not be 80 *
  // 1.62.
  UnitInfo().Units = UnitType::SI;
  ASSERT_EQ(Solve("W = 80 [kg] * g_moon#\nw$ = Planet#$\n"), 0);
  EXPECT_DOUBLE_EQ(Value("W"), 80 * 1.62);
}

// AddEnabled reads the global at the time of the call; TearDown clears it again.
TEST_F(ConstantsDialogTest, AddingInDistributableModeIsRefused) {
  DistributableMode = true;
  ConstantsDialogModel m;
  EXPECT_FALSE(m.AddEnabled());
}

TEST_F(ConstantsDialogTest, ConvertFillsTheMissingValueAndChecksTwoGivenOnes) {
  NewConstantModel n = Fields("c#", "100", "kPa", "", "psia");
  EXPECT_TRUE(n.ConvertEnabled());
  ASSERT_TRUE(n.Convert());
  EXPECT_EQ(n.engValue, "1.450377E+01");
  // The blanks are trimmed but the typed number keeps its form; only the value filled in is
  // written with an exponent.
  n = Fields("c#", "", "kPa", " 14.50377 ", "psia");
  ASSERT_TRUE(n.Convert());
  EXPECT_EQ(n.engValue, "14.50377");
  // 14.50377 psia is a rounded figure and converts to slightly less than 100 kPa, about 99.99997,
  // hence the exponent 01 and the tolerance on the next check.
  EXPECT_EQ(n.siValue.substr(n.siValue.size() - 4), "E+01");
  EXPECT_NEAR(std::stod(n.siValue), 100, 1e-3);
  // No units on either side: the same number.
  n = Fields("c#", "2.5", "", "", "");
  ASSERT_TRUE(n.Convert());
  EXPECT_EQ(n.engValue, "2.500000E+00");

  // Both given: a mismatch asks; No keeps the dialog open on the English value.
  n = Fields("c#", "100", "kPa", "20", "psia");
  EXPECT_FALSE(n.ConvertEnabled());
  // 20 psia is about 137.9 kPa, far more than 0.1 % away from 100, so the question comes up and
  // gets this answer.
  alerts.answer = kModalNo;
  EXPECT_FALSE(n.Convert());
  EXPECT_EQ(alerts.last_text, LoadMessage(kMsgConstantValuesInconsistent));
  EXPECT_EQ(n.Focus(), NewConstantModel::Field::EnglishValue);
  // The same fields pass once the answer is Yes; the mismatch is accepted as typed.
  alerts.answer = kModalYes;
  EXPECT_TRUE(n.Convert());
  alerts.answer = 0;
  // The count starts again from zero so that it covers just the conversion below. 14.5038 psia
  // differs from 100 kPa by about 0.0002, against a limit of 0.1.
  alerts.count = 0;
  n = Fields("c#", "100", "kPa", "14.5038", "psia");  // within 0.1 %: nothing asked
  EXPECT_TRUE(n.Convert());
  EXPECT_EQ(alerts.count, 0);

  // The cases follow the order of the checks in Convert: unreadable values, no value at all, units
  // on one side only, and units that do not convert. For the last one the focus goes to the units
  // of the side being filled.
  struct Refusal {
    NewConstantModel fields;
    int message;
    NewConstantModel::Field focus;
  } refusals[] = {
      {Fields("c#", "1x", "m", "", "ft"), kMsgCannotInterpret, NewConstantModel::Field::SIValue},
      {Fields("c#", "", "m", "3..2", "ft"), kMsgCannotInterpret, NewConstantModel::Field::EnglishValue},
      {Fields("c#", "", "", "", ""), kMsgCannotInterpret, NewConstantModel::Field::SIValue},
      {Fields("c#", "1", "", "", "ft"), kMsgEnterUnits, NewConstantModel::Field::SIUnits},
      {Fields("c#", "1", "m", "", ""), kMsgEnterUnits, NewConstantModel::Field::EnglishUnits},
      {Fields("c#", "1", "m", "", "kg"), kMsgInconsistentUnits, NewConstantModel::Field::EnglishUnits},
  };
  for (Refusal& r : refusals) {
    alerts.last_text.clear();
    EXPECT_FALSE(r.fields.Convert()) << r.message;
    // Comparing the beginning is enough to tell the messages apart without depending on text
    // filled in further on.
    EXPECT_EQ(alerts.last_text.substr(0, 12), LoadMessage(r.message).substr(0, 12)) << alerts.last_text;
    EXPECT_EQ(r.fields.Focus(), r.focus) << r.message;
  }
}

TEST_F(ConstantsDialogTest, OkRefusesBadAndTakenNamesAndMakesTheRecord) {
  struct Case {
    std::string name;
    bool isString;
    int message;  // 0: refused without a message (empty name)
  } cases[] = {
      {"   ", false, 0},
      {"k", false, kMsgConstantNameForm},
      {"k#$", false, kMsgConstantNameForm},
      {"k#", true, kMsgConstantNameForm},
      {"1k#", false, kMsgConstantNameForm},
      {"G#", false, kMsgConstantNameInUse},  // case is ignored
  };
  for (const Case& c : cases) {
    // The values and units are valid in every case, so a refusal can only come from the name.
    NewConstantModel n = Fields(c.name, "1", "m", "", "ft");
    n.isString = c.isString;
    alerts.last_text.clear();
    EXPECT_FALSE(n.Accept()) << c.name;
    EXPECT_EQ(n.Focus(), NewConstantModel::Field::Name);
    EXPECT_EQ(alerts.last_text, c.message ? LoadMessage(c.message).substr(0, alerts.last_text.size()) : "")
        << c.name;
  }
  // The leading blank must be gone from the stored name.
  NewConstantModel n = Fields(" k_b#", "1.380649E-23", "J/K", "", "Btu/R");
  const auto rec = n.Accept();
  ASSERT_TRUE(rec);
  EXPECT_EQ(rec->Name, "k_b#");
  EXPECT_EQ(rec->Description, "test");
  EXPECT_EQ(rec->TextV[0], "1.380649E-23");
  // One Btu is 1055.056 J and one kelvin spans 1.8 degrees Rankine, so going from J/K to Btu/R
  // divides by both, giving about 7.27E-27.
  EXPECT_NEAR(rec->Value[1], 1.380649E-23 / 1055.056 / 1.8, 1e-28);
  EXPECT_EQ(rec->Units[1], "Btu/R");
}

}  // namespace
}  // namespace zor::doctest
