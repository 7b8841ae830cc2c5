// The shipped units file against the exact definitions of its units (NIST
// SP 811, the SI Brochure), the identities that tie its units together, and
// the reading of prefixed names that the file has only in another case.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "core/errors.h"
#include "core/message_ids.h"
#include "units/unitexpr.h"
#include "units/unitlib.h"

namespace zor {
namespace {

class UnitFactorsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ReadUnitsFile(ZOR_SOURCE_DATA_DIR); }
  void SetUp() override {
    ClearError();
    UnitSearchFromEnd = false;
  }
  void TearDown() override {
    ClearError();
    UnitSearchFromEnd = false;
  }
  // The factor from one unit text to another; NaN when the conversion fails.
  static double Factor(const std::string& from, const std::string& to) {
    ClearError();
    double f = 1;
    std::string text;
    ConversionFactor(from, to, f, text);
    const bool failed = ErrorState > 0;
    ClearError();
    return failed ? std::nan("") : f;
  }
};

constexpr double kPi = std::numbers::pi;
constexpr double kFoot = 0.3048, kInch = 0.0254, kPound = 0.45359237, kGravity = 9.80665;
constexpr double kBtu = 1055.05585262, kGallon = 231 * kInch * kInch * kInch;

// Each unit with an exact definition, to the SI unit of its kind.
TEST_F(UnitFactorsTest, ExactDefinitions) {
  struct Def {
    const char* unit;
    const char* si;
    double exact;
  } defs[] = {
      {"ft", "m", kFoot},
      {"in", "m", kInch},
      {"yd", "m", 3 * kFoot},
      {"mi", "m", 5280 * kFoot},
      {"fathom", "m", 6 * kFoot},
      {"furlong", "m", 660 * kFoot},
      {"mil", "m", 1e-3 * kInch},
      {"nmi", "m", 1852},
      {"au", "m", 149597870700.0},
      {"ly", "m", 299792458.0 * 365.25 * 86400},
      {"lbm", "kg", kPound},
      {"lb", "kg", kPound},
      {"lbmol", "kmol", kPound},
      {"oz", "kg", kPound / 16},
      {"grain", "kg", kPound / 7000},
      {"ton", "kg", 2000 * kPound},
      {"ton_UK", "kg", 2240 * kPound},
      {"slug", "kg", kPound * kGravity / kFoot},
      {"acre", "m^2", 43560 * kFoot * kFoot},
      {"gal", "m^3", kGallon},
      {"qt", "m^3", kGallon / 4},
      {"pt", "m^3", kGallon / 8},
      {"cup", "m^3", kGallon / 16},
      {"tbsp", "m^3", kGallon / 256},
      {"tsp", "m^3", kGallon / 768},
      {"bbl", "m^3", 42 * kGallon},
      {"gal_UK", "m^3", 4.54609e-3},
      {"gpm", "m^3/s", kGallon / 60},
      {"cfm", "m^3/s", kFoot * kFoot * kFoot / 60},
      {"mph", "m/s", 5280 * kFoot / 3600},
      {"knot", "m/s", 1852.0 / 3600},
      {"kph", "m/s", 1000.0 / 3600},
      {"lbf", "N", kPound * kGravity},
      {"kip", "N", 1000 * kPound * kGravity},
      {"ozf", "N", kPound * kGravity / 16},
      {"poundal", "N", kPound * kFoot},
      {"psia", "Pa", kPound * kGravity / (kInch * kInch)},
      {"psf", "Pa", kPound * kGravity / (kFoot * kFoot)},
      {"reyn", "Pa-s", kPound * kGravity / (kInch * kInch)},
      {"torr", "Pa", 101325.0 / 760},
      {"inH2O", "Pa", 1000 * kInch * kGravity},
      {"ftH2O", "Pa", 1000 * kFoot * kGravity},
      {"mmHg", "Pa", 13595.1 * 1e-3 * kGravity},
      {"inHg", "Pa", 13595.1 * kInch * kGravity},
      {"Btu", "J", kBtu},
      {"therm", "J", 1e5 * kBtu},
      {"MMBtu", "J", 1e6 * kBtu},
      {"cal", "J", 4.1868},
      {"Cal", "J", 4186.8},
      {"eV", "J", 1.602176634e-19},
      {"hp", "W", 550 * kFoot * kPound * kGravity},
      {"Btuh", "W", kBtu / 3600},
      {"MBH", "W", kBtu / 3.6},
      {"R", "K", 5.0 / 9},
      {"F", "K", 5.0 / 9},
      {"DELTAF", "K", 5.0 / 9},
      {"deg", "rad", kPi / 180},
      {"grad", "rad", kPi / 200},
      {"rev", "rad", 2 * kPi},
      {"arcmin", "rad", kPi / 10800},
      {"arcsec", "rad", kPi / 648000},
      {"rpm", "rad/s", 2 * kPi / 60},
      {"rps", "rad/s", 2 * kPi},
      {"faraday", "coulomb", 6.02214076e23 * 1.602176634e-19},
      {"Debye", "coulomb-m", 1e-21 / 299792458.0},
      {"oersted", "A/m", 1000 / (4 * kPi)},
      {"fc", "lux", 1 / (kFoot * kFoot)},
  };
  for (const Def& d : defs) {
    const double f = Factor(d.unit, d.si);
    EXPECT_NEAR(f / d.exact, 1.0, 1e-12) << d.unit << " to " << d.si << ": " << f;
  }
}

// Units of one quantity spelled two ways convert alike.
TEST_F(UnitFactorsTest, Identities) {
  struct Same {
    const char* a;
    const char* b;
    double factor;  // one a in b
  } cases[] = {
      {"therm", "Btu", 1e5},
      {"ftH2O", "inH2O", 12},
      {"in.H2O", "inH2O", 1},
      {"acre", "ft^2", 43560},
      {"rpm", "rev/min", 1},
      {"rev/min", "rpm", 1},
      {"rps", "rev/s", 1},
      {"rps", "rpm", 60},
      {"1/rpm", "s", 60},  // the time of one revolution
      {"s/rev", "1/Hz", 1},
      {"lbf", "lbm-m/s^2", kGravity},
      {"slug", "lbf-s^2/ft", 1},
      {"psi", "lbf/in^2", 1},
      {"hp", "ft-lbf/s", 550},
      {"Btu/lbm-R", "kJ/kg-K", 4.1868},
      {"ton", "Btu/hr", 12000},  // the power ton, taken on a retry
      {"bbl", "gal", 42},
      {"gal", "in^3", 231},
      {"fathom", "ft", 6},
      {"furlong", "ft", 660},
      {"mi", "ft", 5280},
  };
  for (const Same& c : cases) {
    EXPECT_NEAR(Factor(c.a, c.b) / c.factor, 1.0, 1e-12) << c.a << " to " << c.b;
  }
  // Shaft power from torque and speed: 500 N-m at 600 rpm.
  EXPECT_NEAR(500 * 600 * Factor("rpm", "rad/s"), 500 * 600 * 2 * kPi / 60, 1e-9);
}

// A rotation rate (an angle per time) and a rate without an angle convert
// with the angle counted in revolutions (n in rev/s, omega = 2*pi*n): one
// revolution per second is one hertz. Between two rotation rates, and for a
// pure angle, the radian measure stands. Each row is checked both ways.
TEST_F(UnitFactorsTest, RotationRatesAgainstFrequencies) {
  struct Rate {
    const char* from;
    const char* to;
    double factor;
  } cases[] = {
      {"rpm", "Hz", 1.0 / 60},
      {"rps", "Hz", 1},
      {"rpm", "1/min", 1},
      {"rps", "1/s", 1},
      {"rad/s", "Hz", 1 / (2 * kPi)},
      {"deg/s", "Hz", 1.0 / 360},
      {"rpm", "kHz", 1.0 / 60000},
      {"rev/min", "Hz", 1.0 / 60},
      {"rpm/s", "Hz/s", 1.0 / 60},  // an angular acceleration against a rate of change of frequency
      {"rpm", "rad/s", 2 * kPi / 60},
      {"rps", "rpm", 60},
      {"1/rpm", "s", 60},  // the time of one revolution
      {"s/rev", "1/Hz", 1},
      {"deg", "-", kPi / 180},
      {"rev", "-", 2 * kPi},
      {"N-m-rpm", "W", 2 * kPi / 60},  // shaft power: torque times speed, in radians
  };
  for (const Rate& c : cases) {
    EXPECT_NEAR(Factor(c.from, c.to) / c.factor, 1.0, 1e-12) << c.from << " to " << c.to;
    EXPECT_NEAR(Factor(c.to, c.from) * c.factor, 1.0, 1e-12) << c.to << " to " << c.from;
  }
  // 1800 rpm is 30 Hz, and a value converted there and back is unchanged.
  ClearError();
  EXPECT_NEAR(ConvertValue("rpm", "Hz", 1800), 30, 1e-12);
  EXPECT_NEAR(ConvertValue("Hz", "rpm", ConvertValue("rpm", "Hz", 1800)), 1800, 1e-9);
  EXPECT_EQ(ErrorState, 0);
}

// A prefixed name that the file has only in another case is read as its SI
// prefix on the unit the rest names, never as the unit of the other prefix.
// Names that show no prefix by their case keep the case-blind reading.
TEST_F(UnitFactorsTest, PrefixLettersKeepTheirMeaning) {
  struct Trap {
    const char* name;
    const char* si;
    double meaning;
  } traps[] = {
      {"mW", "W", 1e-3},       {"mJ", "J", 1e-3},         {"mPa", "Pa", 1e-3},  {"mHz", "Hz", 1e-3},
      {"mohm", "ohm", 1e-3},   {"mPa-s", "Pa-s", 1e-3},   {"mw", "W", 1e-3},    {"mpa", "Pa", 1e-3},
      {"Mg", "kg", 1e3},       {"Mm", "m", 1e6},          {"Ms", "s", 1e6},     {"MV", "V", 1e6},
      {"MA", "A", 1e6},        {"ML", "m^3", 1e3},        {"Mbar", "Pa", 1e11}, {"MT", "tesla", 1e6},
      {"MH", "henry", 1e6},    {"MAh", "coulomb", 3.6e9}, {"Gmol", "kmol", 1e6}, {"Gmole", "kmol", 1e6},
      {"mWs", "W", 1e-3},
      // Read as the file has them.
      {"KPA", "Pa", 1e3},      {"KW", "W", 1e3},          {"MM", "m", 1e-3},    {"MW", "W", 1e6},
      {"MPA", "Pa", 1e6},      {"Mhz", "Hz", 1e6},        {"MMHG", "Pa", 133.322387415},
      {"Min", "s", 60},        {"MIN", "s", 60},          {"Grad", "rad", kPi / 200},
      {"Mile", "m", 1609.344}, {"Pound", "kg", kPound},   {"Pt", "m^3", kGallon / 8},
  };
  for (const Trap& t : traps) {
    EXPECT_NEAR(Factor(t.name, t.si) / t.meaning, 1.0, 1e-12) << t.name;
  }
  // Run-time conversions from strings read the same way.
  ClearError();
  EXPECT_NEAR(ConvertValue("mW", "W", 250), 0.25, 1e-15);
  EXPECT_NEAR(ConvertValue("Mg", "kg", 2), 2000, 1e-9);
  EXPECT_EQ(ErrorState, 0);
}

// A first letter that is no prefix is never read as one: Nm is no nanometre
// and Ns no nanosecond (nor the plural of N); the name is unknown, and the
// message names it as written. Capitals only, and names whose rest is no
// decimal multiple, keep the case-blind reading.
TEST_F(UnitFactorsTest, LetterThatIsNoPrefixIsNotReadAsOne) {
  struct Refused {
    const char* text;
    const char* unit;
  } cases[] = {{"Nm", "Nm"}, {"Ns", "Ns"}, {"Cm", "Cm"}, {"Dm", "Dm"}, {"Um", "Um"}, {"Nm/s", "Nm"}, {"N-Nm", "Nm"}};
  for (const Refused& c : cases) {
    ClearError();
    double f = 1;
    std::string text;
    ConversionFactor(c.text, "m", f, text);
    EXPECT_EQ(ErrorState, kMsgUnknownUnit) << c.text;
    EXPECT_NE(StoredMessageText.find(std::string(c.unit) + " is not a recognized unit"), std::string::npos)
        << StoredMessageText;
  }
  ClearError();
  EXPECT_NEAR(Factor("NM", "m"), 1e-9, 1e-24);  // capitals: as the file has it
  EXPECT_NEAR(Factor("Nmi", "m"), 1852, 1e-9);   // the nautical mile: no multiple of mi
  EXPECT_NEAR(Factor("Kg", "kg"), 1, 1e-15);     // K is kilo
  EXPECT_NEAR(Factor("N-m", "J"), 1, 1e-15);
}

// A name that matches a prefixed unit only by a first letter whose case
// changes what it means as a prefix, with a rest that is no unit of that
// kind (Mh: mH, or a megahour?), is unknown, as is a name whose rest, written
// in another case than the unit it matches, names another unit (pA: the
// ampere A, not Pa; mG: the gauss G, not mg). Capitals, K for kilo and
// capitalised words keep their readings.
TEST_F(UnitFactorsTest, CaseThatChangesTheUnitIsRefused) {
  for (const char* text : {"Mh", "mh", "Uh", "Pf", "Nf", "Uf", "pA", "mG", "kG", "aH", "Mh/s", "Mh^2"}) {
    ClearError();
    double f = 1;
    std::string out;
    ConversionFactor(text, "henry", f, out);
    EXPECT_EQ(ErrorState, kMsgUnknownUnit) << text;
    const std::string name = std::string(text).substr(0, 2);
    EXPECT_NE(StoredMessageText.find(name + " is not a recognized unit"), std::string::npos) << StoredMessageText;
  }
  struct Kept {
    const char *from, *to;
    double factor;
  } kept[] = {{"MH", "henry", 1e6}, {"mH", "henry", 1e-3}, {"KPA", "Pa", 1e3}, {"kpa", "Pa", 1e3},
              {"KW", "W", 1e3},     {"Kg", "kg", 1},       {"MM", "m", 1e-3},  {"Mile", "mile", 1},
              {"Min", "s", 60},     {"Mol", "mol", 1},     {"Hr", "s", 3600},  {"Pa", "Pa", 1},
              {"Kpa", "Pa", 1e3},   {"Mg", "kg", 1e3},     {"mW", "W", 1e-3}};
  for (const Kept& k : kept) {
    EXPECT_NEAR(Factor(k.from, k.to) / k.factor, 1.0, 1e-12) << k.from;
  }
}

// Over the whole file: no name that differs from a unit's only in the case of
// a first letter that is an SI prefix converts as that unit when the letter
// as written means another power of ten, or is no prefix at all (Nm, Ns:
// those are refused; K counts as kilo).
TEST_F(UnitFactorsTest, NoPrefixOfTheFileIsReadAsItsTwin) {
  auto prefix = [](char c) -> double {
    switch (c) {
      case 'Y': return 1e24; case 'Z': return 1e21; case 'E': return 1e18; case 'P': return 1e15;
      case 'T': return 1e12; case 'G': return 1e9; case 'M': return 1e6; case 'k': return 1e3;
      case 'h': return 1e2; case 'd': return 1e-1; case 'c': return 1e-2; case 'm': return 1e-3;
      case 'u': return 1e-6; case 'n': return 1e-9; case 'p': return 1e-12; case 'f': return 1e-15;
      case 'a': return 1e-18; case 'z': return 1e-21; case 'y': return 1e-24;
      default: return 0;
    }
  };
  int read = 0, refused = 0;
  for (const UnitDefRec& u : UnitList()) {
    if (u.Name.size() < 2) continue;
    const char first = u.Name[0];
    const char twin = first >= 'a' && first <= 'z' ? static_cast<char>(first - 32)
                      : first >= 'A' && first <= 'Z' ? static_cast<char>(first + 32)
                                                     : first;
    if (twin == first || twin == 'K' || (prefix(twin) == 0 && prefix(first) == 0)) continue;
    const std::string name = twin + u.Name.substr(1);
    bool inFile = false;
    for (const UnitDefRec& o : UnitList()) inFile = inFile || o.Name == name;
    if (inFile) continue;
    // The rest of the name as a unit of the same kind, the unit a decimal
    // multiple of it: its first letter is read as a prefix.
    UnitDims restDims;
    ClearError();
    const double rest = FindUnitByName(u.Name.substr(1), restDims);
    if (ErrorState > 0 || restDims != u.Exponents) continue;
    const double decades = std::log10(u.ToSI / rest);
    if (std::fabs(decades - std::round(decades)) > 1e-9) continue;  // not a prefix of it (grad, rad)
    UnitDims d;
    ClearError();
    const double f = FindUnitByName(name, d);
    if (prefix(twin) == 0) {
      if (std::fabs(decades) < 1e-9) continue;
      EXPECT_EQ(ErrorState, kMsgUnknownUnit) << name << " read as " << u.Name;
      ++refused;
      continue;
    }
    EXPECT_EQ(ErrorState, 0) << name;
    EXPECT_NEAR(f / (prefix(twin) * rest), 1.0, 1e-12) << name << " read as " << u.Name;
    ++read;
  }
  EXPECT_GE(read, 17);
  EXPECT_GE(refused, 5);
}

}  // namespace
}  // namespace zor
