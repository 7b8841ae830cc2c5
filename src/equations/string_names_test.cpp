/*
 * Checks name resolution against a small hand-built block, then runs the four spelling rules over
 * one table of names. The resolution test shares the global blocks and CurrentEquation with the
 * code under test, so it resets both at its end.
 */
#include "equations/string_names.h"

#include <gtest/gtest.h>

#include "core/charsets.h"
#include "core/handles.h"
#include "core/model.h"
#include "equations/compile_state.h"

namespace zor {
namespace {

TEST(StringNamesTest, ResolvesStringVariablesAndMarksTheEquation) {
  ResetBlocks();
  int idx = InternString("MyTable");
  // The block was just reset, so this variable is number 1, the number entered by hand in the hash
  // slot below.
  MainBlock().Variable.emplace_back();
  VariableRec& v = MainBlock().Variable.back();
  v.Name = "T$";
  v.UCName = "T$";
  v.isStringVar = true;
  v.Value = idx;
  MainBlock().VarNameHash[VariableHashSlot(MainBlock(), "T$")] = 1;
  EquationRec eq;
  eq.PEqn = "x = lookup(T$, 1, 1)";
  CurrentEquation = &eq;
  // Starts at -1 so that the 0 expected below proves the call wrote it.
  int index = -1;
  std::string result;
  ResolveStringVariableName("abc", index, result);
  EXPECT_EQ(result, "abc");
  EXPECT_EQ(index, 0);
  EXPECT_EQ(eq.PEqn, "x = lookup(T$, 1, 1)");
  // Stops here if the hand-made hash entry is not found, since the resolution below depends on it.
  ASSERT_EQ(VariableIndexByName("T$"), 1);
  ResolveStringVariableName("T$", index, result);
  EXPECT_EQ(result, "MyTable");
  EXPECT_EQ(index, idx);
  EXPECT_EQ(eq.PEqn, "~x = lookup(T$, 1, 1)");
  // Marking an equation twice must not add a second "~".
  PrefixTildeToEquation(eq);
  EXPECT_EQ(eq.PEqn, "~x = lookup(T$, 1, 1)");
  for (const char* s : {"name$", "a$[3]", "b$[1,2]"}) EXPECT_TRUE(IsStringVariableReference(s)) << s;
  // In ab[$1] the "[" comes before the "$", so "$[" is not found.
  for (const char* s : {"a[3]", "ab[$1]", ""}) EXPECT_FALSE(IsStringVariableReference(s)) << s;
  // eq is local to this test; the global pointer must not outlive it.
  CurrentEquation = nullptr;
  ResetBlocks();
}

// The four rules on the same names: where they part shows what each reads.
TEST(StringNamesTest, TheRulesDifferOnlyWhereTheirTextsDo) {
  // The "A$," case needs the comma to be the list separator.
  SetDecimalPointCharsets();
  struct Case {
    const char* name;
    bool variable, parameter, reference, stored, storedComplex;
  };
  const Case cases[] = {
      {"A$", true, true, true, true, true},
      {"A$[3]", true, true, true, true, true},
      {"A$,", true, false, false, false, false},    // cut from an argument list
      {"A$[2]_r", true, true, false, true, true},   // complex part of an element
      {"A$_r", false, false, false, false, true},   // complex part of a string
      {"A$B", false, false, false, false, false},
      {"X[A$[1]]", true, true, true, true, true},
      {"AB", false, false, false, false, false},
      {"", false, false, false, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsStringVariableName(c.name), c.variable) << c.name;
    EXPECT_EQ(IsStringParameterName(c.name), c.parameter) << c.name;
    EXPECT_EQ(IsStringVariableReference(c.name), c.reference) << c.name;
    EXPECT_EQ(IsStoredStringVariableName(c.name), c.stored) << c.name;
    EXPECT_EQ(IsStoredStringVariableName(c.name, true), c.storedComplex) << c.name;
  }
}

}  // namespace
}  // namespace zor
