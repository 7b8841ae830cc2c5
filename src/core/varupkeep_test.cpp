/*
 * Exercises the routines that keep variable records up to date: guesses, limits, units, the
 * reference list and value traces. A test fills Main, and at times further blocks, through AddVar
 * and AddBlock, calls a routine and reads the records back by their 1-based numbers. Blocks,
 * default records, traces and the installed services are shared by the whole program, so the
 * fixture sets them up before each test that uses it and clears them afterwards.
 */
#include "core/varupkeep.h"

#include <gtest/gtest.h>

#include "core/handles.h"
#include "core/options.h"

namespace zor {
namespace {

// Finish with the returned reference before adding to the same block again, as the tests here do;
// after that, reach the record through Var(n).
VariableRec& AddVar(BlockRec& b, const std::string& name, double value = kNotSet,
                    double guess = 1.0) {
  VariableRec v;
  v.Name = name;
  v.UCName = UpperName(name);
  v.Value = value;
  v.Guess = guess;
  b.Variable.push_back(v);
  // Comes after push_back so that NVars() counts the new record: the first variable is stored as
  // 1, the number Var(1) takes.
  b.VarNameHash[VariableHashSlot(b, v.UCName)] = b.NVars();
  return b.Variable.back();
}

// The list holds the block through a smart pointer, so the returned reference stays valid when
// more blocks are added.
BlockRec& AddBlock(const std::string& name, bool subprogram) {
  auto b = std::make_unique<BlockRec>();
  b->Name = name;
  b->UCName = UpperName(name);
  b->isSubProgram = subprogram;
  b->inUse = true;
  // Read before the push, so the tag equals the index the block is about to get.
  b->Tag = static_cast<int16_t>(Blocks().blocks.size());
  Blocks().blocks.push_back(std::move(b));
  return *Blocks().blocks.back();
}

// Counts second-pass requests instead of running a pass, and lets a test pretend that a Jacobian
// is being evaluated by raising jacobianDepth.
struct SecondPassRecorder : UpkeepServices {
  int requests = 0;
  int jacobianDepth = 0;
  void RequestSecondPass() override { ++requests; }
  int JacobianDepth() override { return jacobianDepth; }
};

class VarUpkeepTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetBlocks();
    MainBlock().inUse = true;
    ResetDefaultVarInfo(DefaultVarInfo());
    // PropagateArrayUnits turns this off and TearDown does not restore it, so every test has to
    // start by setting it.
    FormatInfo().DoAutoSetUnits = true;
    InstallUpkeepServices(&services_);
    ClearTrace();
  }
  void TearDown() override {
    // The installed pointer leads to a member of the fixture, so it is withdrawn before the
    // fixture is destroyed.
    InstallUpkeepServices(nullptr);
    ClearTrace();
    ResetBlocks();
    ResetDefaultVarInfo(DefaultVarInfo());
  }
  SecondPassRecorder services_;
};

TEST_F(VarUpkeepTest, UpdateGuessesTakesOnlyRealValues) {
  BlockRec& m = MainBlock();
  // Only 5.0 and -2.5 may replace the starting guess of 7; the negative number shows that sign
  // alone does not mark a value as missing.
  const double values[] = {5.0, kCleared, kUndefined, kNotSet, -2.5};
  for (int i = 0; i < 5; ++i) {
    VariableRec& v = AddVar(m, "x" + std::to_string(i), values[i], 7.0);
    v.InUse = static_cast<int16_t>(i + 1);
  }
  AddVar(m, "unref", 3.0, 7.0);  // InUse 0: not referenced in this compile
  UpdateGuesses(1);
  EXPECT_EQ(m.Var(1).Guess, 5.0);
  EXPECT_EQ(m.Var(2).Guess, 7.0);
  EXPECT_EQ(m.Var(3).Guess, 7.0);
  EXPECT_EQ(m.Var(4).Guess, 7.0);
  EXPECT_EQ(m.Var(5).Guess, -2.5);
  EXPECT_EQ(m.Var(6).Guess, 7.0);
}

TEST_F(VarUpkeepTest, SubprogramGuessesFromMainOnlyWhenCalledOnce) {
  BlockRec& m = MainBlock();
  AddVar(m, "a", 11.0);
  AddVar(m, "b", 22.0);  // the last Main variable is taken too
  BlockRec& s = AddBlock("Sub", true);
  // Extra pairs p with Main variable 1 and q with variable 2, hence the expected guesses 11 and
  // 22.
  AddVar(s, "p", kNotSet, 1.0).Extra = 1;
  AddVar(s, "q", kNotSet, 1.0).Extra = 2;
  s.CallNo = 1;
  UpdateGuesses(-1);
  EXPECT_EQ(s.Var(1).Guess, 11.0);
  EXPECT_EQ(s.Var(2).Guess, 22.0);

  // Called twice: the subprogram keeps its own guesses.
  s.Var(1).Guess = s.Var(2).Guess = 1.0;
  s.CallNo = 2;
  UpdateGuesses(2);
  EXPECT_EQ(s.Var(1).Guess, 1.0);
  EXPECT_EQ(s.Var(2).Guess, 1.0);

  // A Main variable without a value gives no guess.
  s.CallNo = 1;
  // With CallNo back at 1, only the missing value can hold the copy back; the guess is still 1.0,
  // so a copied kCleared would show.
  m.Var(1).Value = kCleared;
  UpdateGuesses(2);
  EXPECT_EQ(s.Var(1).Guess, 1.0);
}

TEST_F(VarUpkeepTest, AutoUpdateGuessesOnlyFlaggedBlocks) {
  AddVar(MainBlock(), "x", 4.0).InUse = 1;
  BlockRec& s = AddBlock("Sub", true);
  AddVar(s, "y", 6.0).InUse = 1;
  s.AutoUpdateGuesses = true;
  AutoUpdateGuesses();
  EXPECT_EQ(MainBlock().Var(1).Guess, 1.0);
  EXPECT_EQ(s.Var(1).Guess, 6.0);
}

TEST_F(VarUpkeepTest, ResetGuessesAndLimitsByFirstLetter) {
  // Default records are indexed by letter from A = 0, so T is 19; the first three numbers are
  // guess, lower and upper limit.
  DefaultVarInfo()[19] = {300.0, 0.0, 5000.0, {}, "K"};  // T
  BlockRec& m = MainBlock();
  for (const char* n : {"T1", "t2", "x", "@1\\T", "T5"}) {
    VariableRec& v = AddVar(m, n, 1.0, 9.0);
    v.Lower = -1;
    v.Upper = 1;
    v.LowerVarNo = 3;
  }
  BlockRec& mod = AddBlock("Mod", false);
  mod.inEqnWindow = true;
  for (int i = 0; i < 5; ++i) AddVar(mod, "T" + std::to_string(i), 1.0, 9.0);
  BlockRec& lib = AddBlock("Lib", false);
  lib.isExternal = true;
  AddVar(lib, "T", 1.0, 9.0);

  // A positive number picks that one variable in Main and in Mod alike, so variable 5 changes in
  // both while its neighbours keep 9; 0, used below, takes all variables.
  ResetGuesses(5);
  EXPECT_EQ(m.Var(5).Guess, 300.0);
  EXPECT_EQ(m.Var(1).Guess, 9.0);
  EXPECT_EQ(mod.Var(5).Guess, 300.0);
  EXPECT_EQ(mod.Var(4).Guess, 9.0);

  ResetGuesses(0);
  EXPECT_EQ(m.Var(1).Guess, 300.0);
  EXPECT_EQ(m.Var(2).Guess, 300.0);
  EXPECT_EQ(m.Var(3).Guess, 1.0);    // X: the default record of X
  EXPECT_EQ(m.Var(4).Guess, 9.0);    // "@" variables have no default record
  EXPECT_EQ(mod.Var(1).Guess, 300.0);
  EXPECT_EQ(lib.Var(1).Guess, 9.0);  // external blocks are left alone

  ResetLimits(-1);
  EXPECT_EQ(m.Var(1).Lower, 0.0);
  EXPECT_EQ(m.Var(1).Upper, 5000.0);
  EXPECT_EQ(m.Var(3).Lower, kOpenLower);
  EXPECT_EQ(m.Var(1).LowerVarNo, 0);
}

TEST_F(VarUpkeepTest, MainVariableHasValue) {
  BlockRec& m = MainBlock();
  AddVar(m, "a", kNotSet);
  AddVar(m, "b", 2.0);
  VariableRec& c = AddVar(m, "c", kCleared);
  c.HoldValue = 4.0;
  EXPECT_FALSE(MainVariableHasValue(0));
  EXPECT_FALSE(MainVariableHasValue(4));
  // The first query of an unset variable only turns kNotSet into kCleared; the second finds
  // kCleared and requests another pass.
  EXPECT_FALSE(MainVariableHasValue(1));
  EXPECT_EQ(m.Var(1).Value, kCleared);
  EXPECT_EQ(services_.requests, 0);
  EXPECT_FALSE(MainVariableHasValue(1));
  EXPECT_EQ(services_.requests, 1);
  EXPECT_TRUE(MainVariableHasValue(2));

  EXPECT_TRUE(MainVariableHasValueOrHold(3));
  m.Var(3).HoldValue = kNotSet;
  EXPECT_FALSE(MainVariableHasValueOrHold(3));
  EXPECT_TRUE(MainVariableHasValueOrHold(2));
  // Variable 3 was already kCleared, yet the count has not moved: the variant that accepts a held
  // value requests no pass.
  EXPECT_EQ(services_.requests, 1);
}

TEST_F(VarUpkeepTest, RemoveVariableReferenceRenumbers) {
  BlockRec& m = MainBlock();
  for (int i = 1; i <= 4; ++i) AddVar(m, "v" + std::to_string(i), 10.0 * i);
  m.VarRefNo = {4, 2, 3, 1};
  // InUse is the 1-based position in VarRefNo: variables 4, 2, 3, 1 get 1, 2, 3, 4. Removing
  // variable 2 moves variable 3 from 3 to 2 and variable 1 from 4 to 3.
  for (int i = 0; i < 4; ++i) m.Var(m.VarRefNo[i]).InUse = static_cast<int16_t>(i + 1);
  RemoveVariableReference(2);
  EXPECT_EQ(m.VarRefNo, (std::vector<int16_t>{4, 3, 1}));
  EXPECT_EQ(m.Var(3).InUse, 2);
  EXPECT_EQ(m.Var(1).InUse, 3);
  RemoveVariableReference(9);  // absent: nothing happens
  EXPECT_EQ(m.VarRefNo.size(), 3u);
}

TEST_F(VarUpkeepTest, PropagateArrayUnits) {
  BlockRec& b = MainBlock();
  AddVar(b, "T[1]");
  AddVar(b, "T[2]").Units = "psia";
  AddVar(b, "T[3]");
  AddVar(b, "T[4]").Units = "bar";
  AddVar(b, "TX").Units = "psia";
  // Elements with blank units or the old "psia" follow T[1] to "kPa"; T[4] keeps its differing
  // "bar", and TX is no element of T.
  PropagateArrayUnits(1, b, "kPa", true, "psia");
  EXPECT_EQ(b.Var(1).Units, "kPa");
  EXPECT_EQ(b.Var(2).Units, "kPa");
  EXPECT_EQ(b.Var(3).Units, "kPa");
  EXPECT_TRUE(b.Var(3).AutoSetUnits);
  EXPECT_EQ(b.Var(4).Units, "bar");
  EXPECT_EQ(b.Var(5).Units, "psia");

  FormatInfo().DoAutoSetUnits = false;
  // T[2] holds exactly the old units named here, so only the switch prevents the change.
  PropagateArrayUnits(1, b, "Pa", true, "kPa");
  EXPECT_EQ(b.Var(2).Units, "kPa");
}

TEST_F(VarUpkeepTest, ClearAutomaticUnits) {
  BlockRec& b = MainBlock();
  VariableRec& a = AddVar(b, "a");
  a.Units = "kJ";
  a.AutoSetUnits = true;
  AddVar(b, "c").Units = "m";
  ClearAutomaticUnits();
  EXPECT_EQ(b.Var(1).Units, "");
  EXPECT_FALSE(b.Var(1).AutoSetUnits);
  EXPECT_EQ(b.Var(2).Units, "m");
}

TEST(UnitStrings, StripComments) {
  EXPECT_EQ(StripUnitComments("kJ/kg {per cycle}"), "kJ/kg ");
  // A pair of backslashes encloses a comment just as braces do, and goes together with the text
  // between.
  EXPECT_EQ(StripUnitComments("m\\ \\s"), "ms");
  EXPECT_EQ(StripUnitComments("m{open"), "m{open");
  EXPECT_EQ(StripUnitComments("a\\b\\c{d}e"), "ace");
  EXPECT_EQ(StripUnitComments(std::string(40, 'k')).size(), 30u);
}

TEST_F(VarUpkeepTest, ResolveUnitString) {
  ResetStringTable();
  const int kpa = InternString("kPa {gauge}");
  // A string variable's value is its index in the string table, which the fixture does not reset;
  // the test does so itself at both ends.
  AddVar(MainBlock(), "U$", kpa);
  EXPECT_EQ(ResolveUnitString("-", 0, true), "");
  EXPECT_EQ(ResolveUnitString("U$", 0, true), "kPa ");
  EXPECT_EQ(ResolveUnitString("U$", 0, false), "kPa {gauge}");
  EXPECT_EQ(ResolveUnitString("W$", 0, true), "W$");  // no such variable: as given
  EXPECT_EQ(ResolveUnitString("J {x}", 0, true), "J ");
  MainBlock().Var(1).Value = 1;  // "??" is never taken
  EXPECT_EQ(ResolveUnitString("U$", 0, false), "U$");
  ResetStringTable();
}

TEST_F(VarUpkeepTest, TraceKeepsToItsCapacity) {
  BlockRec& m = MainBlock();
  AddVar(m, "a", 1.0, 0.5);
  AddVar(m, "b", 2.0);
  // Variable 2 gets trace 1 and variable 1 trace 2, stored at TraceArrays[0] and [1]. Element 1
  // starts as the guess, leaving room for two values out of a capacity of 3.
  StartTrace({2, 1}, 3);
  EXPECT_EQ(FindTraceIndex(1), 2);
  EXPECT_EQ(FindTraceIndex(2), 1);
  EXPECT_EQ(FindTraceIndex(3), 0);
  EXPECT_EQ(TraceArrays[1][1], 0.5);
  m.Block = 7;
  for (double v : {10.0, 20.0, 30.0, 40.0}) {
    m.Var(1).Value = v;
    RecordTraceValue(1);
  }
  const auto& a = TraceArrays[1];
  EXPECT_EQ(a[2], 10.0);
  EXPECT_EQ(a[3], 20.0);
  EXPECT_EQ(a.size(), 4u);
  // Element 0 is a header: its whole part went from 2 to 4 as 10 and 20 were stored, one past the
  // last filled index, and its fraction is block 7 / 10000.
  EXPECT_DOUBLE_EQ(a[0], 4.0007);

  // Not while a Jacobian is evaluated.
  services_.jacobianDepth = 1;
  m.Var(2).Value = 5.0;
  RecordTraceValue(2);
  // The header still reads 2, so nothing was stored and the removal below writes 5.0 to element 2.
  EXPECT_EQ(TraceArrays[0][0], 2.0);
  services_.jacobianDepth = 0;

  // A traced variable leaving the reference list records its value.
  m.VarRefNo = {2};
  m.Var(2).InUse = 1;
  RemoveVariableReference(2);
  EXPECT_EQ(TraceArrays[0][2], 5.0);
}

}  // namespace
}  // namespace zor
