/*
 * Checks the unit library from text to lookup: lists are loaded from strings in memory, from the
 * data folder or from temporary files, then read back through UnitList or the lookup functions.
 * The list is global and outlives a test, so each test loads its own before it looks anything up.
 * Messages go to a headless alert host, whose count and last text stand for what a user would have
 * been shown, while failed lookups are seen in ErrorState instead. The last part also runs the
 * property units and the default-units files through the expression parser, which depends on the
 * same list.
 */
#include "units/unitlib.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "core/binio.h"
#include "core/charsets.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/paths.h"
#include "core/prefs.h"

namespace zor {
namespace {

// The library works on global state, so the fixture puts the alert host, the pending error, the
// search direction, the decimal separator and DistributableMode back after a test. ShippedUnitData
// runs without this fixture and relies on that state being restored.
class UnitLibTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallAlertHost(&alerts);
    ClearError();
    UnitSearchFromEnd = false;
    SetDecimalPointCharsets();
  }
  void TearDown() override {
    // The host is a member of the fixture, so the global pointer has to be dropped before the
    // fixture is destroyed.
    InstallAlertHost(nullptr);
    SetDecimalPointCharsets();
    UnitSearchFromEnd = false;
    // Left on, this would send the next ReadUnitsFile to the stored list and make it ignore its
    // folder.
    DistributableMode = false;
    ClearError();
  }
  HeadlessAlertHost alerts;
};

// Compares the exact spelling and returns the first match, going round the case, plural and prefix
// rules of FindUnitByName. The pointer points into the live list and is good only until that list
// is replaced; nullptr when the name is absent.
const UnitDefRec* Find(std::string_view name) {
  for (const auto& u : UnitList()) {
    if (u.Name == name) return &u;
  }
  return nullptr;
}

TEST_F(UnitLibTest, GroupLinesGiveNameAndExponents) {
  // Six units result: the two lines before the first '$' and the '}' line are skipped. In M/L-T^2
  // the slash turns the sign for all that follows, giving M 1, L -1, T -2; in L^2-L the exponents
  // add up to 3. "#$" becomes "$" only after the test for a group line, so it names a unit rather
  // than starting a group.
  ASSERT_TRUE(ReadUnitsText(
      "free header line\nhdr 2\n   $Length (L)\nft 0.3048\n}skip 1\n"
      "$Pressure (M/L-T^2)\npsia 6894.75788958\n$X (L^2-L)\nxx 1\n$Cost ($)\n#$ 1\n"
      "$Nothing ()\n- 1\n$Freq (/T)\nHz 1\n"));
  ASSERT_EQ(UnitList().size(), 6u);
  const UnitDefRec* ft = Find("ft");
  ASSERT_NE(ft, nullptr);
  // The name runs from after '$' up to the '(', so the blank before the bracket stays in it.
  EXPECT_EQ(ft->Group, "Length ");
  EXPECT_DOUBLE_EQ(ft->ToSI, 0.3048);
  EXPECT_EQ(ft->Exponents, (UnitDims{1, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(Find("psia")->Exponents, (UnitDims{-1, 1, -2, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(Find("xx")->Exponents[kDimL], 3.0);
  ASSERT_NE(Find("$"), nullptr);
  EXPECT_EQ(Find("$")->Exponents[kDimCost], 1.0);
  EXPECT_EQ(Find("-")->Exponents, UnitDims{});
  EXPECT_EQ(Find("Hz")->Exponents[kDimT], -1.0);
  EXPECT_EQ(Find("hdr"), nullptr);
  EXPECT_EQ(alerts.count, 0);
}

TEST_F(UnitLibTest, BadLinesStopTheReadingAndKeepEarlierUnits) {
  // The line without a blank ends the reading: m before it is kept, and the sound line for in
  // after it is not reached.
  EXPECT_FALSE(ReadUnitsText("$Length (L)\nm 1\nftnoblank\nin 0.0254\n"));
  EXPECT_EQ(UnitList().size(), 1u);
  EXPECT_NE(alerts.last_text.find("ftnoblank"), std::string::npos);
  EXPECT_NE(alerts.last_text.find("Improper format"), std::string::npos);

  EXPECT_FALSE(ReadUnitsText("$Length (L)\nm 1\nft about\nin 0.0254\n"));
  // One unit, not two, because ReadUnitsText empties the list before it reads.
  EXPECT_EQ(UnitList().size(), 1u);
  EXPECT_EQ(alerts.last_text.rfind("about can not be converted", 0), 0u);
  EXPECT_NE(alerts.last_text.find("ft about"), std::string::npos);
  EXPECT_EQ(ErrorState, 0);  // shown at once, not left pending
}

TEST_F(UnitLibTest, FactorsReadWithACommaDecimalSeparator) {
  // The file is written with decimal points whatever the user's separator; the reader turns the
  // point into the current separator before parsing, so 0.3048 must come out unchanged. INF is
  // accepted as a factor.
  SetDecimalCommaCharsets();
  ASSERT_TRUE(ReadUnitsText("$Length (L)\nft 0.3048\nfar INF\n"));
  EXPECT_DOUBLE_EQ(Find("ft")->ToSI, 0.3048);
  EXPECT_TRUE(std::isinf(Find("far")->ToSI));
}

TEST_F(UnitLibTest, LookupRules) {
  ASSERT_TRUE(ReadUnitsText("$Length (L)\nft 0.3048\n$Time (T)\nhour 3600\n"));
  UnitDims d;
  // In "Ft" the case of the first letter differs from the unit, and f is the prefix for 1e-15
  // while F is none. The name is still not refused, since no unit t exists that ft could be a
  // multiple of.
  for (const char* n : {"ft", "FT", "Ft", " (ft) "}) {
    EXPECT_DOUBLE_EQ(FindUnitByName(n, d), 0.3048) << n;
    EXPECT_EQ(d[kDimL], 1.0);
  }
  // No unit is called HOURS, so the final S is dropped and HOUR finds hour without regard to case.
  EXPECT_DOUBLE_EQ(FindUnitByName("HOURS", d), 3600);
  EXPECT_EQ(d[kDimT], 1.0);
  EXPECT_DOUBLE_EQ(FindUnitByName("dim", d), 1.0);
  EXPECT_EQ(d, UnitDims{});
  EXPECT_DOUBLE_EQ(FindUnitByName("", d), 1.0);
  EXPECT_EQ(ErrorState, 0);

  // A failed lookup also answers 1, so only ErrorState tells it from a real factor of 1. The '*'
  // in the name selects the message that advises a hyphen.
  EXPECT_DOUBLE_EQ(FindUnitByName("KG*M", d), 1.0);
  EXPECT_EQ(ErrorState, kMsgUnknownUnitStar);
  EXPECT_EQ(MessageHelpContext, kUnitsHelpContext);
  EXPECT_NE(StoredMessageText.find("Use a hyphen"), std::string::npos);
  ClearError();
  FindUnitByName("FURLONGX", d);
  EXPECT_EQ(ErrorState, kMsgUnknownUnit);
  EXPECT_EQ(StoredMessageText.rfind("FURLONGX is not a recognized unit.", 0), 0u);
}

// The reading of a name that two units answer to is said, with a name that
// reaches the other unit; a name read in its own case by its only unit is not.
TEST_F(UnitLibTest, AmbiguousReadingsNameTheOtherUnit) {
  ReadUnitsFile(ZOR_SOURCE_DATA_DIR);
  struct Case {
    const char* name;
    bool ambiguous;
    const char* readAs;
    const char* alternative;
  } cases[] = {
      {"minute", true, "min", "arcmin"},  // a time and an angle of one name
      {"MINUTE", true, "min", "arcmin"},
      // The ton of refrigeration has no name of its own: it is written as
      // the multiple of a power unit that has one.
      {"ton", true, "ton (Mass)", "12000 [Btuh] for ton (Power)"},
      {"TON", true, "ton (Mass)", "12000 [Btuh] for ton (Power)"},
      {"H", false, "", ""},
      {"h", false, "", ""},
      {"m", false, "", ""},
      {"kW", false, "", ""},
  };
  for (const Case& c : cases) {
    std::string readAs, alternative;
    EXPECT_EQ(AmbiguousUnitReading(c.name, readAs, alternative), c.ambiguous) << c.name;
    // Cases that are not ambiguous leave the expected texts empty, and only the answer is checked
    // for them.
    if (*c.readAs != 0) {
      EXPECT_EQ(readAs, c.readAs) << c.name;
      EXPECT_EQ(alternative, c.alternative) << c.name;
    }
  }
  // Searched from the end, ton is the power unit, and the mass ton is
  // written out instead.
  {
    UnitSearchFromEnd = true;
    std::string readAs, alternative;
    EXPECT_TRUE(AmbiguousUnitReading("ton", readAs, alternative));
    // The lookups below count on the forward search: from the end, "Ab" would be read as AB, the
    // time.
    UnitSearchFromEnd = false;
    EXPECT_EQ(readAs, "ton (Power)");
    // The mass ton is 907.18474 kg, which is 2000 lbm; that ratio has a single significant digit,
    // and the multiple with the fewest digits is chosen.
    EXPECT_EQ(alternative, "2000 [lbm] for ton (Mass)");
  }
  // A name that matches no unit in its own case is read as the first that
  // matches without regard to case, and that is said.
  auto unit = [](const char* name, double toSI, int dim, const char* group) {
    // UCName stays empty here because SetUnitList fills it in from Name.
    UnitDefRec u;
    u.Name = name;
    u.ToSI = toSI;
    u.Exponents[static_cast<size_t>(dim)] = 1;
    u.Group = group;
    return u;
  };
  // ab and AB share one search key but differ in dimension, so neither can be reached by a name of
  // its own. alpha and beta have the same group and factor as one of them and a key nobody shares,
  // which makes them the names to offer.
  SetUnitList({unit("ab", 1, kDimL, "Length "), unit("alpha", 1, kDimL, "Length "),
               unit("AB", 1, kDimT, "Time "), unit("beta", 1, kDimT, "Time ")});
  std::string readAs, alternative;
  // An exact spelling held by a single unit leaves nothing in doubt, even though another unit
  // matches when case is ignored.
  EXPECT_FALSE(AmbiguousUnitReading("AB", readAs, alternative));
  EXPECT_FALSE(AmbiguousUnitReading("ab", readAs, alternative));
  ASSERT_TRUE(AmbiguousUnitReading("Ab", readAs, alternative));
  EXPECT_EQ(readAs, "alpha");
  EXPECT_EQ(alternative, "beta");
  UnitDims d;
  EXPECT_DOUBLE_EQ(FindUnitByName("Ab", d), 1.0);
  EXPECT_EQ(d[kDimL], 1.0);
  ReadUnitsFile(ZOR_SOURCE_DATA_DIR);
}

TEST_F(UnitLibTest, StandardFileNamesThatAppearTwice) {
  ReadUnitsFile(ZOR_SOURCE_DATA_DIR);
  // A missing units file is passed over in silence, so the size shows that the data folder was
  // really read.
  ASSERT_GT(UnitList().size(), 200u);
  UnitDims d;
  EXPECT_DOUBLE_EQ(FindUnitByName("TON", d), 907.18474);
  EXPECT_EQ(d[kDimM], 1.0);
  // A name written in a unit's own case finds that unit whatever the
  // direction; in another case the first unit of the name wins.
  EXPECT_DOUBLE_EQ(FindUnitByName("g", d), 0.001);
  EXPECT_DOUBLE_EQ(FindUnitByName("G", d), 0.0001);  // gauss
  EXPECT_DOUBLE_EQ(FindUnitByName("H", d), 1.0);     // henry
  // The henry is kg m^2 / (s^2 A^2), hence -2 for the current.
  EXPECT_EQ(d[kDimC], -2.0);
  EXPECT_DOUBLE_EQ(FindUnitByName("h", d), 3600.0);  // hour
  EXPECT_DOUBLE_EQ(FindUnitByName("HOURS", d), 3600.0);
  EXPECT_DOUBLE_EQ(FindUnitByName("Henrys", d), 1.0);
  UnitSearchFromEnd = true;
  // The ton found from the end is a power, 12000 Btu per hour in watts, with time to the power -3.
  // The exact matches g and H below do not depend on the direction.
  EXPECT_DOUBLE_EQ(FindUnitByName("TON", d), 12000 * 1055.05585262 / 3600);
  EXPECT_EQ(d[kDimT], -3.0);
  EXPECT_DOUBLE_EQ(FindUnitByName("g", d), 0.001);
  EXPECT_DOUBLE_EQ(FindUnitByName("H", d), 1.0);
  // Values the rest of the program relies on.
  UnitSearchFromEnd = false;
  EXPECT_DOUBLE_EQ(FindUnitByName("PSIA", d), 6894.7572931683613);
  EXPECT_DOUBLE_EQ(FindUnitByName("BTU", d), 1055.05585262);
  EXPECT_DOUBLE_EQ(FindUnitByName("R", d), 5.0 / 9);
  EXPECT_DOUBLE_EQ(FindUnitByName("DEG", d), 0.017453292519943295);
  EXPECT_DOUBLE_EQ(FindUnitByName("$", d), 1);
  EXPECT_EQ(d[kDimCost], 1.0);
  // The literal is split because F is a hex digit and would otherwise be taken into the \xB0
  // escape.
  EXPECT_DOUBLE_EQ(FindUnitByName("\xC2\xB0" "F", d), 5.0 / 9);
  EXPECT_EQ(ErrorState, 0);
}

TEST_F(UnitLibTest, MissingFileChangesNothing) {
  ASSERT_TRUE(ReadUnitsText("$Length (L)\nm 1\n"));
  // ReadUnitsFile clears the old list only once the new text is in memory, so a file that is not
  // found leaves m in place.
  ReadUnitsFile("/nonexistent/folder");
  EXPECT_EQ(UnitList().size(), 1u);
  EXPECT_EQ(alerts.count, 0);
}

// A deferred units file is read by the first reader of the list, its
// messages shown then with the caller's placeholders kept; a list set before
// that replaces it.
TEST_F(UnitLibTest, DeferredFileIsReadOnFirstLookup) {
  namespace fs = std::filesystem;
  // The process id keeps test runs at the same time out of each other's folder.
  const fs::path dir = fs::temp_directory_path() / ("zor_units_defer_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // The stream is a temporary, closed at the end of this statement, so the file is complete before
  // anything reads it.
  std::ofstream(dir / "UNITS.TXT") << "$Length (L)\nm 1\nft 0.3048\nbadline\nin 0.0254\n";
  ASSERT_TRUE(ReadUnitsText("$Mass (M)\nkg 1\n"));

  DeferUnitsFile(dir.string());
  EXPECT_EQ(alerts.count, 0);
  // Placeholder 1 is the one the message for badline fills, so it shows whether the caller's text
  // is put back.
  SetPlaceholder(1, "caller's");
  UnitDims d{};
  // This lookup sets off the reading: m and ft replace kg, then badline stops it with one message.
  EXPECT_DOUBLE_EQ(FindUnitByName("FT", d), 0.3048);
  EXPECT_EQ(d[kDimL], 1.0);
  EXPECT_EQ(Find("kg"), nullptr);
  EXPECT_EQ(Find("in"), nullptr);  // the bad line stopped the reading
  EXPECT_EQ(alerts.count, 1);
  EXPECT_NE(alerts.last_text.find("badline"), std::string::npos);
  EXPECT_EQ(Placeholder[1], "caller's");
  EXPECT_EQ(UnitList().size(), 2u);
  EXPECT_EQ(alerts.count, 1);  // read once

  DeferUnitsFile(dir.string());
  // Setting a list cancels the deferred file. Had UnitList read it after all, badline would have
  // raised the count to 2.
  SetUnitList({UnitDefRec{"g", "", 0.001, {}, "Mass"}});
  EXPECT_EQ(UnitList().size(), 1u);
  EXPECT_EQ(alerts.count, 1);
  fs::remove_all(dir);
}

TEST_F(UnitLibTest, StoredListRoundTripAndDamage) {
  ASSERT_TRUE(ReadUnitsText("$Length (L)\nft 0.3048\n$Pressure (M/L-T^2)\nkPa 1000\n"));
  ByteWriter w;
  WriteStoredUnitList(w);
  // Two bytes of count, then 190 per unit: 41 for the name with its length byte, 10 for the
  // factor, 90 for nine exponents, 41 for the group and 8 for the link slots.
  EXPECT_EQ(w.size(), 2u + 2 * kStoredUnitDefSize);
  std::vector<UnitDefRec> back;
  std::string why;
  ByteReader r(w.data());
  ASSERT_TRUE(ReadStoredUnitList(r, back, why));
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[1].Name, "kPa");
  // The upper-case key is not stored; the reader builds it again from the name.
  EXPECT_EQ(back[1].UCName, "KPA");
  EXPECT_EQ(back[1].Group, "Pressure ");
  EXPECT_DOUBLE_EQ(back[1].ToSI, 1000);
  EXPECT_EQ(back[1].Exponents[kDimT], -2.0);

  // The missing 5 bytes lie in the link slots, which are skipped on reading, yet the list is
  // refused: 375 bytes remain where two records need 380. The check comes before the first record,
  // so back stays empty.
  std::vector<uint8_t> cut(w.data().begin(), w.data().end() - 5);
  ByteReader rc(cut);
  back.clear();
  EXPECT_FALSE(ReadStoredUnitList(rc, back, why));
  EXPECT_TRUE(back.empty());

  // A count of zero is a valid, empty list and not damage.
  std::vector<uint8_t> zero{0, 0};
  ByteReader rz(zero);
  EXPECT_TRUE(ReadStoredUnitList(rz, back, why));
  EXPECT_TRUE(back.empty());
}

TEST_F(UnitLibTest, DistributableProgramReadsItsStoredList) {
  ASSERT_TRUE(ReadUnitsText("$Length (L)\nft 0.3048\n"));
  ByteWriter w;
  w.Bytes("program bytes ");
  int64_t offset = static_cast<int64_t>(w.size());
  WriteStoredUnitList(w);
  std::string path = (std::filesystem::temp_directory_path() / ("zor_units_prog_" + std::to_string(::getpid()) + ".bin")).string();
  {
    std::ofstream o(path, std::ios::binary);
    o.write(reinterpret_cast<const char*>(w.data().data()), static_cast<std::streamsize>(w.size()));
  }
  // Emptied first, so that the one unit found later can only have come from the program file.
  FreeUnitList();
  DistributableMode = true;
  SetStoredUnitListSource(path, offset);
  ReadUnitsFile("ignored");
  ASSERT_EQ(UnitList().size(), 1u);
  EXPECT_EQ(UnitList()[0].Name, "ft");
  EXPECT_EQ(alerts.count, 0);

  // A seek beyond the file or a missing file: a message, and the list stays.
  SetStoredUnitListSource(path, offset + 100000);
  ReadUnitsFile("ignored");
  EXPECT_EQ(UnitList().size(), 1u);
  EXPECT_EQ(alerts.count, 1);
  SetStoredUnitListSource(path + ".missing", 0);
  ReadUnitsFile("ignored");
  EXPECT_EQ(UnitList().size(), 1u);
  EXPECT_EQ(alerts.count, 2);
  // A damaged list (count larger than the records): nothing enters the list.
  std::vector<uint8_t> bad = w.data();
  // The count now exceeds the single record that follows it, and the length check refuses the list
  // before a record is read.
  bad[static_cast<std::size_t>(offset)] = 9;
  {
    std::ofstream o(path, std::ios::binary);
    o.write(reinterpret_cast<const char*>(bad.data()), static_cast<std::streamsize>(bad.size()));
  }
  SetStoredUnitListSource(path, offset);
  ReadUnitsFile("ignored");
  EXPECT_EQ(UnitList().size(), 1u);
  EXPECT_EQ(alerts.count, 3);
  std::remove(path.c_str());
}

}  // namespace
}  // namespace zor

// The shipped data: every units text the property routines give and every
// line of the default-units files is a valid unit expression.
#include "core/unitconv.h"
#include "core/options.h"
#include "units/unitexpr.h"

namespace zor {
namespace {

TEST(ShippedUnitData, PropertyUnitsAndDefaultUnitsParse) {
  ReadUnitsFile(ZOR_SOURCE_DATA_DIR);
  // The unit settings are global, so they are copied here and put back after the loops.
  UnitInfoRec saved = UnitInfo();
  for (UnitType sys : {UnitType::SI, UnitType::Eng}) {
    for (SpecificType sp : {SpecificType::Mass, SpecificType::Molar}) {
      for (EnergyType en : {EnergyType::Joule, EnergyType::kJoule}) {
        for (PUnitType pu : {PUnitType::kP, PUnitType::baratm, PUnitType::Pa, PUnitType::MPa}) {
          UnitInfo().Units = sys;
          UnitInfo().Specific = sp;
          UnitInfo().EUnits = en;
          UnitInfo().PUnits = pu;
          // 32 combinations of settings times 24 codes make 768 unit texts.
          for (int code : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 21, 22,
                           23, 24, 102}) {
            std::string u = PropertyUnitsText(code);
            // Cleared before each parse so that a failure is reported against the text that caused
            // it.
            ClearError();
            UnitDims d;
            ParseUnitExpression(u, d);
            EXPECT_EQ(ErrorState, 0) << "code " << code << " units " << u;
          }
        }
      }
    }
  }
  UnitInfo() = saved;
  for (const char* f : {"SI_DefaultUnits.unt", "Eng_DefaultUnits.unt"}) {
    std::string text;
    ASSERT_TRUE(ReadWholeFile(JoinPath(ZOR_SOURCE_DATA_DIR, f), text)) << f;
    std::size_t pos = 0, lines = 0;
    while (pos < text.size()) {
      std::size_t e = text.find('\n', pos);
      // The last line may lack a newline and then ends with the text.
      if (e == std::string::npos) e = text.size();
      std::string line = text.substr(pos, e - pos);
      pos = e + 1;
      if (line.empty()) continue;
      ++lines;
      ClearError();
      UnitDims d;
      ParseUnitExpression(line, d);
      EXPECT_EQ(ErrorState, 0) << f << ": " << line;
    }
    // Without a minimum, an empty file would pass with nothing parsed.
    EXPECT_GT(lines, 30u) << f;
  }
  ClearError();
}

}  // namespace
}  // namespace zor

namespace zor {
namespace {

TEST_F(UnitLibTest, HostileUnitsFilesAreSafe) {
  // The '^' has no digit after it, which gives L the exponent 0, and the line is cut to 255 bytes
  // before it is taken apart.
  std::string junk = "$G (L^";
  junk += std::string(1000, 'x');
  junk += "\n\xFF\xFE\x00\x01 2\n";
  junk += std::string(300, 'y') + " 1\n";
  junk.push_back('\0');
  junk += "$\n$(\n()\n";
  // The answer is not checked, since a malformed line may stop the reading; what counts is that it
  // returns and keeps names and groups within their limit.
  ReadUnitsText(junk);
  for (const auto& u : UnitList()) {
    EXPECT_LE(u.Name.size(), static_cast<std::size_t>(kMaxUnitName));
    EXPECT_LE(u.Group.size(), static_cast<std::size_t>(kMaxUnitName));
  }
  EXPECT_GE(alerts.count, 1);  // "()" has no blank
}

}  // namespace
}  // namespace zor
