/*
 * Checks the display forms of variable names: Greek letters, accents, primes and the character
 * counts behind the widths. The fixture sets the character sets and turns ShowSubscripts on before
 * each test, since the functions read that shared option.
 */
#include "equations/varnames_fmt.h"

#include <gtest/gtest.h>

#include "core/charsets.h"
#include "core/options.h"

namespace zor {
namespace {

class VarNamesFmtTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetDecimalPointCharsets();
    FormatInfo().ShowSubscripts = true;
  }
};

TEST_F(VarNamesFmtTest, GreekLettersAndAccents) {
  struct Case {
    const char* in;
    std::string out;
    bool greek;
  } cases[] = {
      {"alpha", "a", true},          {"DELTA", "D_@", true},     {"DELTA_T", "D_T", true},
      {"Delta", "d_@", true},        {"DELTAP", "D_@P", true},   {"BETA", "b", true},
      {"ETA", "h", true},           {"eta", "h", true},         {"OMEGA", "W", true},
      {"T_DOT", "T\\.", false},      {"x_dot_1", "x\\._1", false}, {"x_dots", "x_dots", false},
      {"PI", "PI", false},           {"OMICRON", "OMICRON", false},
      {"h_INFINITY", std::string("h_") + kSymbolInfinity, false},
      {"v|STAR", "v*", false},       {"w|MINUS", "w|-", false},  {"theta_BAR", "q\\_", true},
  };
  // The limit of 30 is longer than any result here, so no case is cut. x_dots stays because the
  // word goes on after _dot, and PI because its slot in the letter table is empty.
  for (const Case& c : cases) {
    std::string n = c.in;
    bool greek = false;
    GreekName(n, 30, greek);
    EXPECT_EQ(n, c.out) << c.in;
    EXPECT_EQ(greek, c.greek) << c.in;
  }
}

TEST_F(VarNamesFmtTest, OptionOffLeavesNamesAlone) {
  FormatInfo().ShowSubscripts = false;
  std::string n = "alpha_DOT";
  // Starts as true to show that GreekName clears the flag even when it leaves the name alone.
  bool greek = true;
  GreekName(n, 30, greek);
  EXPECT_EQ(n, "alpha_DOT");
  EXPECT_FALSE(greek);
  EXPECT_EQ(NameDisplayChars("T_1"), 3);
  FormatInfo().ShowSubscripts = true;
}

TEST_F(VarNamesFmtTest, PrimesAndWidths) {
  std::string n = "v_PRIME";
  PrimeSuffixToQuotes(n, 30);
  EXPECT_EQ(n, "v'");
  n = "v_PRIME[2]";
  PrimeSuffixToQuotes(n, 30);
  EXPECT_EQ(n, "v_PRIME[2]");
  n = "u_tprime_2";
  PrimeSuffixToQuotes(n, 30);
  EXPECT_EQ(n, "u'''_2");
  // The underscore itself is not counted: T and 1 make 2, which at 7 per character gives the width
  // of 14 below.
  EXPECT_EQ(NameDisplayChars("T_1"), 2);
  EXPECT_EQ(NameDisplayChars("T_.x"), 1);
  EXPECT_EQ(NameDisplayChars("T_"), 1);
  EXPECT_EQ(NameDisplayWidth("T_1", 7), 14);
}

}  // namespace
}  // namespace zor
