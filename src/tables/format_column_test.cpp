/*
 * Drives FormatColumnModel directly, without a view, against small tables built in the engine. The
 * fixture resets the engine before each test and the shared state after it, and its helpers supply
 * a table with cells in column 1 and fields that point to that column. The tests cover the
 * statistics, the uncertainty of the sum, what the model shows on opening, and which edits Ok
 * accepts.
 */
#include "tables/format_column.h"

#include <gtest/gtest.h>

#include "app/engine.h"
#include "core/errors.h"
#include "core/numformat.h"
#include "core/options.h"
#include "tables/table_model.h"

namespace zor {
namespace {

class FormatColumnTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartEngine();
    ResetEngineState();
    ResetAllTables();
  }
  void TearDown() override {
    ResetAllTables();
    // The model reads this engine-wide switch in its constructor and one test turns it on, so
    // leaving it set would hide the alternate units in later tests.
    FormatInfo().doComplex = false;
    ClearError();
  }
  // A Lookup table whose column 1 holds the given cells (kNotSet: empty).
  TableRec& Table(const std::vector<double>& cells) {
    // Three columns, though only the first is filled: the Ok test counts on this when a move to
    // column 9 ends at 3.
    TableRec* t = NewTable(kTableLookup, static_cast<int>(cells.size()), 3, "Lookup 1");
    for (size_t r = 0; r < cells.size(); ++r)
      if (cells[r] != kNotSet) t->SetCell(static_cast<int>(r) + 1, 1, cells[r]);
    return *t;
  }
  static FormatColumnFields Fields(int kind, DecForm form = {DecStyle::FixedDecimal, 2}) {
    FormatColumnFields f;
    f.TN = kind;
    f.ColNo = 1;
    f.Form = form;
    f.UnitStr = "m";
    return f;
  }
};

TEST_F(FormatColumnTest, StatisticsCountOnlyFilledCellsInTheChosenFormat) {
  struct Case {
    std::vector<double> cells;
    ColumnStatistics expected;
  } cases[] = {
      {{1, 2, 3}, {"6.00", "2.00", "1.00", "1.00", "3.00"}},
      {{1, kNotSet, 2, kNotSet, 3}, {"6.00", "2.00", "1.00", "1.00", "3.00"}},
      {{4.5}, {"4.50", "4.50", "", "", ""}},  // one value: Sum and Average only
      {{kNotSet, kNotSet}, {}},
  };
  for (const Case& c : cases) {
    ResetAllTables();
    TableRec& t = Table(c.cells);
    FormatColumnModel m(Fields(kTableLookup), &t);
    const ColumnStatistics s = m.Statistics();
    EXPECT_EQ(s.sum, c.expected.sum);
    EXPECT_EQ(s.average, c.expected.average);
    EXPECT_EQ(s.stdDev, c.expected.stdDev);
    EXPECT_EQ(s.minimum, c.expected.minimum);
    EXPECT_EQ(s.maximum, c.expected.maximum);
  }
  // The statistics follow the style chosen; Time shows them fixed with 3 decimals.
  TableRec& t = Table({1, 2, 3});
  // One model serves the remaining checks, because Statistics reads the format and the table anew
  // at each call.
  FormatColumnModel m(Fields(kTableLookup), &t);
  m.ChooseStyle(DecStyle::FloatDecimal);
  m.ChooseDigits(1);
  EXPECT_EQ(m.Statistics().sum, FormatNumber(6, {DecStyle::FloatDecimal, 1}));
  m.ChooseStyle(DecStyle::TimeForm);
  EXPECT_EQ(m.Statistics().average, "2.000");
  // A string column shows none.
  t.Columns[0].isStrVar = true;
  EXPECT_EQ(m.Statistics().sum, "");
}

TEST_F(FormatColumnTest, UncertaintyOfTheSumIsTheRootSumOfSquares) {
  TableRec& t = Table({1, 2, 3});
  TDataLink& c = t.Columns[0];
  c.UncertaintyPos = 0;
  // Both arrays are indexed by row number from 1, so taking the size of Data gives each row its
  // slot.
  c.UncertData.assign(c.Data.size(), kNotSet);
  c.UncertData[1] = 0.3;
  c.UncertData[3] = 0.4;  // row 2 has none and adds nothing
  // 0.09 + 0.16 = 0.25, whose root is 0.50.
  EXPECT_EQ(FormatColumnModel(Fields(kTableLookup), &t, true).Statistics().sum, "6.00\u00B10.50");
  EXPECT_EQ(FormatColumnModel(Fields(kTableLookup), &t, false).Statistics().sum, "6.00");
}

TEST_F(FormatColumnTest, OpeningByKindAndSelection) {
  TableRec& t = Table({1});
  FormatColumnModel param(Fields(kTableParametric, {DecStyle::TimeForm, 4}), &t);
  EXPECT_EQ(param.Caption(), "Format Parametric Table Column 1");
  EXPECT_EQ(param.DigitsText(), "S");  // Time with 4 digits opens with 2
  EXPECT_EQ(param.Fields().Form.Digits, 2);
  EXPECT_TRUE(param.DeleteShown());
  EXPECT_FALSE(param.TitleEnabled());
  // The column opened as Time, not String, so the String entry has to be disabled for this
  // Parametric table.
  for (const ColumnStyleEntry& e : param.StyleMenu()) {
    EXPECT_NE(e.style, DecStyle::NoShow);  // Hidden only for an Arrays table
    if (e.style == DecStyle::StrVar) {
      EXPECT_FALSE(e.enabled);
    }
  }

  FormatColumnModel arrays(Fields(kTableArrays), &t);
  EXPECT_EQ(arrays.Caption(), "Format Arrays Table Column 1");
  EXPECT_FALSE(arrays.DeleteShown());
  EXPECT_EQ(arrays.StyleMenu().back().style, DecStyle::NoShow);
  arrays.ChooseStyle(DecStyle::NoShow);
  EXPECT_TRUE(arrays.HiddenStyle());
  EXPECT_EQ(arrays.GroupTitle(), "Delete Column");

  FormatColumnFields several = Fields(kTableLookup);
  several.SelLeft = 2;
  several.SelRight = 4;
  // 2 < 4 makes this a multiple selection, which takes away Delete even though a Lookup table
  // otherwise offers it.
  FormatColumnModel multi(several, &t);
  EXPECT_EQ(multi.Caption(), "Format Columns 2 to 4");
  EXPECT_FALSE(multi.DeleteShown());

  // Choosing Time while the digits are 4 keeps them until the next opening.
  FormatColumnModel lookup(Fields(kTableLookup, {DecStyle::FixedDecimal, 4}), &t);
  lookup.ChooseStyle(DecStyle::TimeForm);
  EXPECT_EQ(lookup.Fields().Form.Digits, 4);
  EXPECT_EQ(lookup.DigitsText(), "S");
  EXPECT_TRUE(lookup.TitleEnabled());
  // V was not set, so the title formats 987.654321, rounded to one decimal.
  EXPECT_EQ(FormatColumnModel(Fields(kTableLookup, {DecStyle::FixedDecimal, 1}), &t).GroupTitle(),
            "Format: 987.7");
}

TEST_F(FormatColumnTest, OkRefusesAlternateUnitsThatDoNotConvert) {
  TableRec& t = Table({1, 2, 3});
  FormatColumnFields f = Fields(kTableLookup);
  f.ColWidth = 80;
  FormatColumnModel m(f, &t);
  // A length does not convert to a mass, so Ok returns before it stores anything and clears the
  // error its trial raised.
  EXPECT_FALSE(m.Ok("m", "kg", "Length", true));
  EXPECT_EQ(ErrorState, 0);
  EXPECT_EQ(m.Fields().AltUnitStr, "");

  m.SetPosition(9);  // clamped to the last column
  ASSERT_TRUE(m.Ok("m", " ft ", " Length ", true));
  EXPECT_EQ(m.Fields().AltUnitStr, "ft");
  EXPECT_TRUE(m.Fields().ShowAltUnits);
  EXPECT_EQ(m.Fields().TitleStr, "Length");
  EXPECT_EQ(m.Fields().ColNo, 3);
  EXPECT_EQ(m.Fields().ColWidth, 130);  // widened to show the alternate units

  // Temperature units must pass the trial conversion as well, even when the alternate units are
  // not to be displayed.
  FormatColumnModel temp(Fields(kTableLookup), &t);
  EXPECT_TRUE(temp.Ok("C", "F", "", false));

  // In complex mode the alternate units are neither shown nor lost.
  FormatInfo().doComplex = true;
  FormatColumnFields withAlt = Fields(kTableArrays);
  withAlt.AltUnitStr = "ft";
  withAlt.ShowAltUnits = true;
  // Has to be built after doComplex is set, since the constructor decides once whether the
  // alternate units are shown.
  FormatColumnModel complex(withAlt, &t);
  EXPECT_FALSE(complex.AltUnitsShown());
  // The empty text and the false flag are what hidden controls deliver, and they must not
  // overwrite the stored "ft".
  ASSERT_TRUE(complex.Ok("m", "", "", false));
  EXPECT_EQ(complex.Fields().AltUnitStr, "ft");
  EXPECT_TRUE(complex.Fields().ShowAltUnits);
}

}  // namespace
}  // namespace zor
