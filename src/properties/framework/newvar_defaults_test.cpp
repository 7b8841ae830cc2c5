#include "properties/framework/newvar_defaults.h"

#include <gtest/gtest.h>

#include "core/errors.h"
#include "core/handles.h"
#include "equations/compile_state.h"

namespace zor {
namespace {

// The routine-variable record as the routine table keeps it (the fields the
// defaults touch).
struct TestParRec {
  std::string Name, UCName;
  // Many members start at values unlike the defaults (ExtraV1 is 1, not 0; InUse is 5, not 0), so
  // a default that was not written would show.
  double Value = 0, ExtraV1 = 1, ExtraV2 = 1;
  std::string Units, AltUnits;
  DecForm DisplayF;
  int Show = 0, ParVarNo = 0, InUse = 5, inFuncNo = 0, ArrayNo = 0, ColNo = 3;
  bool IsStringVar = false, AutoSetUnits = true, SetUnits = false, Selected = true,
       ExtraB1 = true, ExtraB2 = true, isInteger = true;
  int ValueInt = 0;
  int ParRecExtraInt[10] = {1};
  bool ParRecExtraBool[10] = {true};
  double ParRecExtraExt[4] = {1};
};

TEST(NewVariableTest, DefaultsAndStringNames) {
  std::list<TestParRec> kept;
  TestParRec p;
  InitNewVariable(p, 2, 7, "x", "FUNC", kept);
  EXPECT_EQ(p.UCName, "X");
  EXPECT_EQ(p.Value, kRoutineVarUndefined);
  EXPECT_EQ(p.DisplayF, (DecForm{3, 4}));
  EXPECT_FALSE(p.IsStringVar);
  EXPECT_EQ(p.ParVarNo, 7);
  EXPECT_EQ(p.inFuncNo, 2);
  EXPECT_EQ(p.ArrayNo, -32766);
  EXPECT_EQ(p.ValueInt, -32766);
  EXPECT_FALSE(p.Selected);
  EXPECT_EQ(p.ParRecExtraExt[0], kRoutineVarUndefined);
  for (const char* s : {"name$", "a$[3]", "b$[1,2]"}) {
    InitNewVariable(p, 2, 7, s, "FUNC", kept);
    EXPECT_TRUE(p.IsStringVar) << s;
    EXPECT_EQ(p.DisplayF.Style, 4) << s;
  }
  InitNewVariable(p, 2, 7, "a[3]", "FUNC", kept);
  EXPECT_FALSE(p.IsStringVar);
  EXPECT_TRUE(IsRoutineStringVarName("s$"));
  // The shortest element form: "$" at position 0 and "[" at position 1. In "ab[$1]" the "$" comes
  // after the bracket and does not count.
  EXPECT_TRUE(IsRoutineStringVarName("$[1]"));
  EXPECT_FALSE(IsRoutineStringVarName("ab[$1]"));
}

TEST(NewVariableTest, KeptSettingsReturnToTheSameRoutineOnly) {
  std::list<TestParRec> kept;
  TestParRec k;
  k.Name = "Q";
  k.UCName = "MYFUNC";  // the routine's name is kept here
  k.Units = "kJ";
  k.DisplayF = DecForm{1, 2};
  k.Show = 0;
  // Matches neither routine 3 nor routine 4, so the entry can be claimed by routine name alone:
  // "OtherFunc" fails, "myfunc" fits in upper case.
  k.inFuncNo = 9;
  kept.push_back(k);
  TestParRec other;
  InitNewVariable(other, 3, 1, "q", "OtherFunc", kept);
  EXPECT_TRUE(other.Units.empty());
  EXPECT_EQ(kept.size(), 1u);
  TestParRec p;
  InitNewVariable(p, 4, 1, "q", "myfunc", kept);
  EXPECT_EQ(p.Units, "kJ");
  // True although the kept entry has SetUnits false, because its units are not empty.
  EXPECT_TRUE(p.SetUnits);
  EXPECT_EQ(p.DisplayF, (DecForm{1, 2}));
  EXPECT_EQ(p.Show, 0);
  EXPECT_TRUE(kept.empty());
}

TEST(NewVariableTest, ResolveStringVariableNameAndTilde) {
  ResetBlocks();
  int idx = InternString("MyTable");
  MainBlock().Variable.emplace_back();
  VariableRec& v = MainBlock().Variable.back();
  v.Name = "T$";
  v.UCName = "T$";
  v.isStringVar = true;
  v.Value = idx;
  // The hash slot holds the variable's number counted from 1, hence 1 for the first one.
  MainBlock().VarNameHash[VariableHashSlot(MainBlock(), "T$")] = 1;
  EquationRec eq;
  eq.PEqn = "x = lookup(T$, 1, 1)";
  CurrentEquation = &eq;
  // Starts at -1 to show that an unresolved name really sets the index to 0.
  int index = -1;
  std::string result;
  ResolveStringVariableName("abc", index, result);
  EXPECT_EQ(result, "abc");
  EXPECT_EQ(index, 0);
  EXPECT_EQ(eq.PEqn, "x = lookup(T$, 1, 1)");
  ASSERT_EQ(VariableIndexByName("T$"), 1);
  ResolveStringVariableName("T$", index, result);
  EXPECT_EQ(result, "MyTable");
  EXPECT_EQ(index, idx);
  EXPECT_EQ(eq.PEqn, "~x = lookup(T$, 1, 1)");
  PrefixTildeToEquation(eq);
  PrefixTildeToEquation(eq);
  EXPECT_EQ(eq.PEqn, "~x = lookup(T$, 1, 1)");
  // eq is a local, so the global pointer must not outlive it.
  CurrentEquation = nullptr;
  ResetBlocks();
}

}  // namespace
}  // namespace zor
