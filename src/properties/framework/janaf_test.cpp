/*
 * Checks the JANAF procedure against known gas data, then its message texts, then its answers to
 * damaged database files. The tests go through JanafProcedure, mostly by way of the fixture's Run,
 * which returns the text argument as the call left it: empty after success, otherwise the message.
 * Numbers arrive in the shared vector out, so a value must be copied before the next Run replaces
 * it.
 */
#include "properties/framework/janaf.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>

namespace zor {
namespace {

class JanafTest : public ::testing::Test {
 protected:
  std::string folder = DefaultJanafFolder();
  std::vector<double> out = std::vector<double>(3, 0.0);
  std::string Run(const std::string& name, double T, std::string dir = "") {
    std::string text = name;
    JanafProcedure(text, 0, {T}, out, dir.empty() ? folder : dir);
    return text;
  }
};

TEST_F(JanafTest, ShippedRecordsGiveTableValues) {
  // CO2 at 298.15 K: enthalpy of formation -393.5 MJ/kmol, S 213.8, cp 37.1.
  EXPECT_EQ(Run("co2", 298.15), "");
  EXPECT_NEAR(out[0], 37.13, 0.05);
  EXPECT_NEAR(out[1], -393510, 150);
  EXPECT_NEAR(out[2], 213.78, 0.1);
  // N2 cp at 300 K within 0.2 % of the JANAF table (29.125 J/mol-K).
  EXPECT_EQ(Run("N2", 300), "");
  EXPECT_NEAR(out[0] / 29.125, 1, 0.002);
  // 1000 K uses the high-temperature set, 999.999 the low one: both agree
  // closely because the sets join there.
  Run("H2O", 1000);
  double hi = out[0];
  Run("H2O", 999.999);
  EXPECT_NEAR(hi, out[0], 0.05);
  EXPECT_NE(hi, out[0]);
}

TEST_F(JanafTest, Messages) {
  std::string text = "CO2";
  JanafProcedure(text, -1, {300}, out, folder);
  EXPECT_EQ(text, "CALL JANAF('Substance',T:CP,H,S)");
  std::vector<double> two(2, 7.0);
  text = "CO2";
  JanafProcedure(text, 0, {300}, two, folder);
  EXPECT_EQ(text, "Wrong number of outputs for JANAF.");
  // The 7.0 survives, so the output count is checked before a slot is written; an unknown
  // substance, tested below, does set the slots to -999.
  EXPECT_EQ(two[0], 7.0);
  text = "CO2";
  JanafProcedure(text, 0, {300, 1}, out, folder);
  EXPECT_EQ(text, "Wrong number of inputs for JANAF.");
  EXPECT_EQ(Run("XYZ", 300), "XYZ was not found in the database.");
  EXPECT_EQ(out[0], -999);
  // The limits themselves are valid: 199 fails, while 200 and 6000 pass.
  EXPECT_EQ(Run("CO2", 199), "The data for CO2 are valid for temperatures between  200 and 6000 K");
  EXPECT_EQ(Run("CO2", 200), "");
  EXPECT_EQ(Run("CO2", 6000), "");
  EXPECT_EQ(Run("CO2", 300, "/nonexistent"), "JANAF.DLP was not found or unreadable. ");
}

TEST_F(JanafTest, DamagedFiles) {
  namespace fs = std::filesystem;
  // The process id keeps test runs going on at the same time out of each other's folder.
  fs::path dir = fs::temp_directory_path() / ("zor_janaf_test_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // An offset beyond the end.
  {
    // The inner block closes the stream, which flushes the bytes before Run reads the file.
    std::ofstream f(dir / "JANAF.DLP", std::ios::binary);
    // The last four bytes, low byte first, give 255, far past this 8-byte file.
    const unsigned char bytes[8] = {1, 2, 3, 4, 0xFF, 0, 0, 0};
    f.write(reinterpret_cast<const char*>(bytes), 8);
  }
  EXPECT_EQ(Run("CO2", 300, dir.string()), "JANAF.DLP was not found or unreadable. ");
  // A truncated record area: nothing found, no crash.
  {
    std::ofstream f(dir / "JANAF.DLP", std::ios::binary);
    std::string junk(100, 'x');
    f.write(junk.data(), 100);
    const unsigned char off[4] = {0, 0, 0, 0};
    f.write(reinterpret_cast<const char*>(off), 4);
  }
  EXPECT_EQ(Run("CO2", 300, dir.string()), "CO2 was not found in the database.");
  fs::remove_all(dir);
}

}  // namespace
}  // namespace zor
