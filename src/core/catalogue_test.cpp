/*
 * Checks the character sets and separators for each decimal convention, then pins the built-in
 * function and property function tables slot by slot together with their look-ups. The tables are
 * read without any set-up; only the help-file paths need BuildFunctionCatalogue to run first. The
 * separators are process-wide globals, so the character set test puts the decimal-point forms back
 * before it ends. Slots count from 1 behind an empty record 0, which is why the expected table
 * sizes are one above the number of functions.
 */
#include "core/catalogue.h"

#include <gtest/gtest.h>

#include <numbers>

#include "core/charsets.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/model.h"

namespace zor {
namespace {

TEST(Charsets, DecimalPointAndCommaForms) {
  HeadlessAlertHost alerts;
  InstallAlertHost(&alerts);
  EXPECT_TRUE(InitCharacterSets('.'));
  EXPECT_EQ(ListSeparator, ',');
  EXPECT_EQ(StatementSeparator, ';');
  EXPECT_EQ(DecimalSeparator, '.');
  EXPECT_EQ(DigitGroupingChar, ',');
  // The order matters as much as the contents, because a character's code is its index plus one:
  // the list separator at index 3 gives 4, "^" at index 10 gives 11.
  EXPECT_EQ(OperatorChars, std::string("\xC1)(,+-=*/\xC0^:"));
  EXPECT_EQ(OperatorCode(','), 4);
  EXPECT_EQ(OperatorCode('^'), 11);
  EXPECT_EQ(OperatorCode(kUnaryMinusChar), 10);
  EXPECT_EQ(NameDelimiters, std::string(" =+-*/^(){},:;[]\xC0\r\""));
  EXPECT_EQ(BracketFreeDelimiters.size(), 17u);
  EXPECT_EQ(NumberChars, "0123456789.E+-");
  EXPECT_EQ(IntegerChars, "0123456789.");
  EXPECT_FALSE(IsNumberChar(','));

  EXPECT_TRUE(InitCharacterSets(','));
  EXPECT_EQ(alerts.count, 0);
  EXPECT_EQ(ListSeparator, ';');
  EXPECT_EQ(StatementSeparator, ':');
  EXPECT_EQ(DigitGroupingChar, '.');
  EXPECT_EQ(OperatorChars[3], ';');
  // Build clears the code table before filling it. Without that the comma would keep its code 4
  // from the decimal-point form, although it is now part of a number.
  EXPECT_EQ(OperatorCode(','), 0);
  // The colon appears twice, once in its own place and once in place of the semicolon, so the
  // string keeps its 19 characters.
  EXPECT_EQ(NameDelimiters, std::string(" =+-*/^(){};::[]\xC0\r\""));
  EXPECT_TRUE(IsNumberChar(','));
  EXPECT_EQ(IntegerChars, "0123456789,");
  EXPECT_EQ(BracketFreeDelimiters, std::string(" =+-*/^(){},:;\xC0\r\""));

  // Any other separator: message 396 once, then the comma forms.
  SetDecimalPointCharsets();
  // Starting from the decimal-point forms shows that the comma forms checked below come from this
  // call and are not left over from the block above. The count of 1 covers all three calls so far,
  // since "." and "," raise no alert.
  EXPECT_FALSE(InitCharacterSets('\''));
  EXPECT_EQ(alerts.count, 1);
  EXPECT_EQ(alerts.last_text, LoadMessage(kMsgDecimalSeparator));
  EXPECT_EQ(alerts.last_kind, kAlertWarning);
  EXPECT_EQ(DecimalSeparator, ',');
  EXPECT_EQ(ListSeparator, ';');

  // Also resets DataFileDecimalChar and the user's separator, which the call with the apostrophe
  // changed.
  InitCharacterSets('.');
  // The host is a local of this test, so its pointer must not stay installed after the test
  // returns.
  InstallAlertHost(nullptr);
}

TEST(FunctionCatalogue, SlotsCodesAndArguments) {
  ASSERT_EQ(FunctionCatalogue().size(), 140u);
  struct Case {
    int slot;
    const char* name;
    int nargs, code, sub;
  };
  // Within a letter the slots are not strictly alphabetical: PROBABILITY has 96 and PRINT 97.
  // Inserting a function in the middle moves the later slot numbers here and in the letter index
  // below.
  const Case cases[] = {
      {1, "ABS", 1, 232, 0},          {2, "ANGLE", 1, 202, 4},
      {11, "ARRAYELMT", 2, 234, 1},   {12, "AVERAGE", 2, 233, 3},
      {17, "BESSELI", 2, 249, 13},    {21, "BESSEL_J0", 1, 200, 3},
      {29, "CHR$", 1, 247, 25},       {33, "CONVERT", 2, 201, 0},
      {34, "CONVERTTEMP", 3, 250, 2}, {38, "DATE$", 0, 0, 0},
      {44, "Duplicate", 0, 0, 0},     {45, "ZORFileDir$", 0, 0, 0},
      {50, "ERROR", 1, 198, 1},       {56, "IF", 5, 204, 0},
      {59, "INTEGRAL", 2, 251, 1},    {61, "INTERPOLATE", 2, 241, 3},
      {64, "INTERPOLATE2D", 6, 242, 1}, {65, "INTERPOLATE2DM", 0, 1, 0},
      {74, "LOOKUPCOL1", 2, 245, 3},  {79, "LOOP#", 0, 0, 0},
      {94, "PI", 0, 0, 0},            {96, "PROBABILITY", 4, 243, 101},
      {97, "PRINT", 2, 233, 9},       {99, "PRODUCT", -2, 196, 0},
      {100, "P_1f", 5, 1, 0},         {102, "PWF", 3, 1, 0},
      {110, "SIN", 1, 228, 0},        {120, "SUM", -2, 195, 0},
      {123, "TABLENAME$", 0, 32, 0},  {124, "TABLERUN#", 0, 32, 0},
      {126, "TABLEVALUE", 3, 252, 0}, {136, "UNITSYSTEM", 1, 248, 0},
      {137, "UNITSYSTEM$", 1, 247, 30}, {139, "WARNING", 1, 198, 20},
  };
  for (const Case& c : cases) {
    const FunctionCatalogueRec& f = FunctionCatalogueSlot(c.slot);
    SCOPED_TRACE(c.name);
    EXPECT_EQ(f.Name, c.name);
    EXPECT_EQ(f.NArgs, c.nargs);
    EXPECT_EQ(f.Code, c.code);
    EXPECT_EQ(f.SubCode, c.sub);
  }
  // Every slot has a group, an upper-case key and a name of at most 16 characters.
  for (int k = 1; k <= kFunctionCatalogueSize; ++k) {
    const auto& f = FunctionCatalogueSlot(k);
    EXPECT_GE(f.Category, 1) << f.Name;
    EXPECT_LE(f.Category, 15) << f.Name;
    EXPECT_LE(f.Name.size(), 16u);
    // Look-ups ignore case through this key, so it has to follow Name even where Name is mixed
    // case, as in "P_1f".
    EXPECT_EQ(f.UCName, UpperName(f.Name));
  }
  const auto& pi = FunctionCatalogueSlot(94);
  EXPECT_DOUBLE_EQ(pi.Value, std::numbers::pi);
  EXPECT_EQ(pi.LatexStyle, 0);
  // A negative context -k selects entry k - 1 of FunctionHelpFiles: -1 for PWF leads to element 0,
  // the PWF.htm path, and -3 to element 2.
  EXPECT_EQ(FunctionCatalogueSlot(102).HelpContext, -1);
  EXPECT_EQ(FunctionCatalogueSlot(101).HelpContext, -3);
  EXPECT_EQ(FunctionCatalogueSlot(98).HelpContext, 0);  // POLARTORECT
  EXPECT_EQ(FunctionCatalogueSlot(28).LatexStyle, 1);   // CHI_SQUARE
  EXPECT_EQ(FunctionCatalogueSlot(15).LatexStyle, -4);  // BESSEL_I0
  EXPECT_EQ(FunctionCatalogueSlot(57).Category2, 11);   // IF$
  EXPECT_EQ(FunctionCatalogueSlot(120).Category, 10);   // SUM
  EXPECT_EQ(FunctionCatalogueSlot(120).Category2, 1);
  EXPECT_EQ(FunctionCategoryCaption(13), "Trigonometric Functions");
  EXPECT_EQ(FunctionCategoryCaption(0), "All Functions");
}

TEST(FunctionCatalogue, LetterIndexRuns) {
  const auto& idx = FunctionLetterIndex();
  const uint8_t expected[27] = {1,  15, 27, 38, 45, 52, 55, 56, 56, 67, 67, 67, 81, 89,
                                94, 94, 103, 103, 108, 123, 134, 139, 139, 140, 140, 140, 0};
  for (int k = 0; k < 27; ++k) EXPECT_EQ(idx[k], expected[k]) << k;
  // Each run holds only names of its letter (the three special ZOR... names
  // sit inside the "E" run), and the runs cover every slot.
  for (int letter = 0; letter < 26; ++letter) {
    // Byte 26 is 0 and cannot serve as an end, so the run of Z is closed by hand at 140.
    const int to = letter < 25 ? idx[letter + 1] : 140;
    for (int k = idx[letter]; k < to; ++k) {
      if (k >= 45 && k <= 47) continue;
      EXPECT_EQ(FunctionCatalogueSlot(k).UCName[0], 'A' + letter) << k;
    }
  }
}

TEST(FunctionCatalogue, LookupByName) {
  EXPECT_EQ(FindBuiltinFunctionSlot("sin"), 110);
  EXPECT_EQ(FindBuiltinFunctionSlot("SiN"), 110);
  EXPECT_EQ(FindBuiltinFunctionSlot("Pi"), 94);
  // The last slot of the U run (134 to 138), followed by the last and first slots of the whole
  // table, to catch a search that stops or starts one off.
  EXPECT_EQ(FindBuiltinFunctionSlot("uppercase$"), 138);
  EXPECT_EQ(FindBuiltinFunctionSlot("warning"), 139);
  EXPECT_EQ(FindBuiltinFunctionSlot("abs"), 1);
  EXPECT_EQ(FindBuiltinFunctionSlot("lookup$row"), 71);
  EXPECT_EQ(FindBuiltinFunctionSlot("p_1f"), 100);
  // The whole name must match: neither a longer name nor a mere beginning of SIN counts.
  EXPECT_EQ(FindBuiltinFunctionSlot("sinx"), 0);
  EXPECT_EQ(FindBuiltinFunctionSlot("si"), 0);
  // Without a leading letter there is no run to search; the empty name has no first character at
  // all.
  EXPECT_EQ(FindBuiltinFunctionSlot("_sin"), 0);
  EXPECT_EQ(FindBuiltinFunctionSlot("1abs"), 0);
  EXPECT_EQ(FindBuiltinFunctionSlot(""), 0);
  EXPECT_EQ(FindBuiltinFunctionSlot("xyz"), 0);
  // Special names written without parentheses are outside the letter runs.
  EXPECT_EQ(FindBuiltinFunctionSlot("ZORFileDir$"), 0);
  // The look-up by letter goes to the empty run of Z, while the record sits at slot 45. The full
  // scan does not depend on the first letter and finds it.
  EXPECT_EQ(FindCatalogueName("zorfiledir$"), 45);
  ASSERT_NE(FindBuiltinFunction("Cosh"), nullptr);
  EXPECT_EQ(FindBuiltinFunction("Cosh")->Code, 239);
  // Routine names: library routines (code 1) may be defined by the user.
  EXPECT_TRUE(IsReservedFunctionName("sin"));
  // Code 0 still reserves a name; only Code 1 frees it, as for P_1f and PWF below.
  EXPECT_TRUE(IsReservedFunctionName("Duplicate"));
  EXPECT_FALSE(IsReservedFunctionName("P_1f"));
  EXPECT_FALSE(IsReservedFunctionName("PWF"));
  EXPECT_FALSE(IsReservedFunctionName("myfunc"));
}

TEST(FunctionCatalogue, HelpFilesAndUnitKeys) {
  BuildFunctionCatalogue("/opt/zor/");
  // Stops the test here on a wrong size, because element 2 is read below.
  ASSERT_EQ(FunctionHelpFiles().size(), 3u);
  EXPECT_EQ(FunctionHelpFiles()[0], "/opt/zor/Userlib/ZOR_SYSTEM/PWF.htm");
  EXPECT_EQ(FunctionHelpFiles()[2], "/opt/zor/Userlib/ZOR_SYSTEM/P1P2.CHM@20");
  EXPECT_EQ(UnitSystemKeys()[0], "SI");
  EXPECT_EQ(UnitSystemKeys()[10], "C");
  EXPECT_EQ(UnitSystemKeys()[17], "J");
}

TEST(PropertyFunctions, TableAndLookup) {
  ASSERT_EQ(PropertyFunctionTable().size(), 52u);
  struct Case {
    int slot;
    const char* name;
    int ind, code, sub;
    const char* symbol;
    const char* kinds;
  };
  // The last string has one place per family in the order of the flags array below; only "-" means
  // not served. "---A--" is moist air alone, and isIdealGas sets no family.
  const Case cases[] = {
      {1, "MolarMass", 0, 217, 1, "MW@", "RI--NS"},
      {4, "Density", 2, 214, 2, "rho@", "RIBANS"},
      {5, "Volume", 2, 214, 1, "v@", "RIBANS"},
      {13, "WetBulb", 3, 219, 0, "wb@", "---A--"},
      {20, "isIdealGas", 0, 217, 5, "IDEAL@", "------"},
      {23, "SurfaceTension", -1, 216, 6, "sigma@", "R----S"},
      {31, "T_sat", -2, 218, 1, "T_sat@", "R-----"},
      {37, "FreezingPt", -2, 223, 1, "T_F@", "--B--S"},
      {42, "TotalThermalExp", 1, 223, 4, "", "-----S"},
      {51, "IsentropicExponent", 2, 216, 13, "K_s@", "RI--N-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PropertyFunctionRec& p = PropertyFunctionSlot(c.slot);
    EXPECT_EQ(p.Name, c.name);
    EXPECT_EQ(p.NIndicators, c.ind);
    EXPECT_EQ(p.Code, c.code);
    EXPECT_EQ(p.SubCode, c.sub);
    EXPECT_EQ(p.Symbol, c.symbol);
    const bool flags[6] = {p.RealFluid, p.IdealGas, p.Brine, p.MoistAir, p.NasaSpecies, p.Solid};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(flags[k], c.kinds[k] != '-') << k;
    EXPECT_EQ(FindPropertyFunctionSlot(c.name), c.slot);
  }
  EXPECT_EQ(FindPropertyFunctionSlot("enthalpy"), 6);
  EXPECT_EQ(FindPropertyFunctionSlot("PHASE$"), 36);
  EXPECT_EQ(FindPropertyFunctionSlot("Enthalpies"), 0);
  EXPECT_EQ(FindPropertyFunction("cp")->SubCode, 8);
  EXPECT_EQ(FindPropertyFunctionByCode(214, 2), 4);
  EXPECT_EQ(FindPropertyFunctionByCode(223, 11), 50);
  // 224 lies just past the property range 209 to 223.
  EXPECT_EQ(FindPropertyFunctionByCode(224, 0), 0);
  // Codes stay within the property range and no (code, sub-code) pair repeats.
  for (int a = 1; a <= kPropertyFunctionCount; ++a) {
    const auto& p = PropertyFunctionSlot(a);
    EXPECT_GE(p.Code, 209);
    EXPECT_LE(p.Code, 223);
    // The look-up returns a single slot, so if two slots shared a pair, at least one of them would
    // get the other's number and fail here.
    EXPECT_EQ(FindPropertyFunctionByCode(p.Code, p.SubCode), a) << p.Name;
  }
}

}  // namespace
}  // namespace zor
