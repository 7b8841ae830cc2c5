// The Warnings window's list: one line per warning and equation, a new text
// for the same equation replacing the old one, table-run prefixes, the
// 750-line cap and the grey marking of warnings from earlier iterations.
#include <gtest/gtest.h>

#include "core/errors.h"
#include "core/model.h"
#include "core/warning_list.h"

namespace zor {
namespace {

class WarningListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    list.Source = [this] { return src; };
  }
  WarningList list;
  WarningSource src;
};

TEST_F(WarningListTest, SameEquationKeepsOneLineAndLinksToIt) {
  EquationRec e;
  e.SelBeg = 5;
  e.SelEnd = 12;
  e.PEqn = "x = y";
  src.Eqn = &e;
  list.Add("first");
  list.Add("first");
  ASSERT_EQ(list.Count(), 1);
  list.Add("second");
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Lines()[0].Text, "second");
  ASSERT_TRUE(list.Lines()[0].Info.has_value());
  EXPECT_EQ(list.Lines()[0].Info->SelBeg, 5);
  EXPECT_EQ(list.Lines()[0].Info->Eqn, &e);
  // Without an equation, different texts all stay; identical ones once.
  src.Eqn = nullptr;
  list.Add("a");
  list.Add("b");
  list.Add("a");
  EXPECT_EQ(list.Count(), 3);
  EXPECT_FALSE(list.Lines()[1].Info.has_value());
}

TEST_F(WarningListTest, TableRunsKeepTheirOwnLines) {
  EquationRec e;
  src.Eqn = &e;
  src.TableRun = 1;
  list.Add("w");
  src.TableRun = 2;
  list.Add("w");
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Lines()[0].Text, "Run 1: w");
  EXPECT_EQ(list.Lines()[1].Text, "Run 2: w");
  list.Add("v");
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Lines()[1].Text, "Run 2: v");
  src.RunTableName = "Table 1";
  list.Add("u");
  EXPECT_EQ(list.Lines().back().Text, "Table 1, Run 2: u");
}

TEST_F(WarningListTest, CapsAt750LinesAndGraysOldIterations) {
  for (int i = 0; i < 760; ++i) list.Add("w" + std::to_string(i));
  ASSERT_EQ(list.Count(), 751);
  EXPECT_EQ(list.Lines()[750].Text, WarningList::kCapLine);
  list.SetupForWarnings();
  EquationRec e;
  e.IterationNo = 3;
  e.CountUse = 3;
  src.Eqn = &e;
  list.Add("old");
  e.CountUse = 5;  // the equation was evaluated again without the warning
  auto gray = list.GrayLines(nullptr);
  ASSERT_EQ(gray.size(), 1u);
  EXPECT_TRUE(gray[0]);
  list.Suppressed = true;
  list.Add("quiet");
  EXPECT_EQ(list.Count(), 1);
}

TEST_F(WarningListTest, WarningsOfALibraryRoutineLinkToTheCallingEquation) {
  EquationRec inner, caller;
  src.Eqn = &inner;
  src.RoutineNo = 2;
  src.RoutineFromLibrary = true;
  src.CallingEquation = &caller;
  list.Add("w");
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Lines()[0].Info->Eqn, &caller);
  caller.DoWarning = false;
  list.Add("x");
  EXPECT_EQ(list.Count(), 1);
}

}  // namespace
}  // namespace zor
