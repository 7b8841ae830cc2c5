#include "core/binio.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

#include "core/values.h"

namespace zor {
namespace {

std::array<uint8_t, 10> Ext(std::initializer_list<uint8_t> b) {
  std::array<uint8_t, 10> a{};
  std::copy(b.begin(), b.end(), a.begin());
  return a;
}

TEST(Extended, KnownEncodings) {
  EXPECT_EQ(DoubleToExtended(1.0), Ext({0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F}));
  EXPECT_EQ(DoubleToExtended(-2.0), Ext({0, 0, 0, 0, 0, 0, 0, 0x80, 0x00, 0xC0}));
  EXPECT_EQ(DoubleToExtended(0.0), Ext({0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  // pi as a double: mantissa 0xC90FDAA22168C000, exponent 0x4000.
  EXPECT_EQ(DoubleToExtended(M_PI),
            Ext({0x00, 0xC0, 0x68, 0x21, 0xA2, 0xDA, 0x0F, 0xC9, 0x00, 0x40}));
}

uint64_t Bits(double v) {
  uint64_t u = 0;
  std::memcpy(&u, &v, sizeof u);
  return u;
}

TEST(Extended, DoublesRoundTripBitForBit) {
  // Every finite double outside the not-set band comes back with the same bits:
  // both zeros, the smallest and largest subnormals, the smallest normals, the
  // largest magnitudes below the band (and -DBL_MAX, which is below no band),
  // and ordinary values whose mantissas use all 53 bits.
  const double below_not_set = std::nextafter(9.98e307, 0.0);
  for (double v : {0.0, -0.0, 1.0, -1.5, 0.1, 1e-6, 1e-9, 273.15, 1e300, -1e-300, 9e307,
                   DBL_TRUE_MIN, -DBL_TRUE_MIN, DBL_MIN - DBL_TRUE_MIN, -(DBL_MIN - DBL_TRUE_MIN),
                   DBL_MIN, -DBL_MIN, std::nextafter(DBL_MIN, 1.0), below_not_set, -below_not_set,
                   -DBL_MAX, std::nextafter(1.0, 2.0), std::nextafter(1.0, 0.0),
                   123456789.123456789, -0.004, M_PI}) {
    auto b = DoubleToExtended(v);
    EXPECT_EQ(Bits(ExtendedToDouble(b.data())), Bits(v)) << v;
  }
  // Infinities go through the open-limit forms and come back; NaN stays NaN.
  for (double v : {kInfinity, -kInfinity}) {
    auto b = DoubleToExtended(v);
    EXPECT_EQ(ExtendedToDouble(b.data()), v);
  }
  auto nan = DoubleToExtended(std::numeric_limits<double>::quiet_NaN());
  EXPECT_TRUE(std::isnan(ExtendedToDouble(nan.data())));
}

TEST(Extended, LongerMantissasRoundToNearestEven) {
  // Stored values with more precision than a double come back as the nearest
  // double, ties to even; a carry out of the mantissa moves into the exponent,
  // and past the largest double to infinity.
  auto ext = [](uint64_t m, uint16_t se) {
    std::array<uint8_t, 10> b{};
    for (int i = 0; i < 8; ++i) b[i] = static_cast<uint8_t>(m >> (8 * i));
    b[8] = static_cast<uint8_t>(se & 0xFF);
    b[9] = static_cast<uint8_t>(se >> 8);
    return ExtendedToDouble(b.data());
  };
  const uint64_t one = 0x8000000000000000ULL;  // 1.0 at exponent 0x3FFF
  const double ulp = std::nextafter(1.0, 2.0) - 1.0;
  struct Case {
    uint64_t m;
    uint16_t se;
    double want;
  } cases[] = {
      {one | 0x3FF, 0x3FFF, 1.0},                       // below half: down
      {one | 0x400, 0x3FFF, 1.0},                       // tie, even stays
      {one | 0xC00, 0x3FFF, 1.0 + 2 * ulp},             // tie, odd goes up to even
      {one | 0x401, 0x3FFF, 1.0 + ulp},                 // above half: up
      {~uint64_t{0}, 0x3FFF, 2.0},                      // carry into the exponent
      {~uint64_t{0}, 0xBFFF, -2.0},
      {~uint64_t{0}, 0x3FFF + 1023, kInfinity},         // carry past the largest double
      {one | 0x400, 0x3FFF - 1022, DBL_MIN},            // smallest normal, tie to even
      {one, 0x3FFF - 1023, DBL_MIN / 2},                // subnormal result
  };
  for (const Case& c : cases) EXPECT_EQ(Bits(ext(c.m, c.se)), Bits(c.want)) << std::hex << c.m << " " << c.se;
}

TEST(Extended, MarkersMapToTheirStoredForms) {
  // 1E+3999 / -1E+3999 open limits, 9.99E+3998 not set, -9.99999E-997 not defined.
  const auto up = Ext({0x4E, 0x70, 0x44, 0x98, 0xE9, 0x68, 0xC8, 0xA7, 0xE3, 0x73});
  const auto lo = Ext({0x4E, 0x70, 0x44, 0x98, 0xE9, 0x68, 0xC8, 0xA7, 0xE3, 0xF3});
  const auto ns = Ext({0x72, 0x50, 0x17, 0x77, 0x18, 0x75, 0x9D, 0xA7, 0xE3, 0x73});
  const auto ud = Ext({0xC7, 0x79, 0x07, 0xEA, 0xE3, 0x1B, 0x3C, 0xA4, 0x12, 0xB3});
  EXPECT_EQ(DoubleToExtended(kOpenUpper), up);
  EXPECT_EQ(DoubleToExtended(kOpenLower), lo);
  EXPECT_EQ(DoubleToExtended(kNotSet), ns);
  EXPECT_EQ(DoubleToExtended(kUndefined), ud);
  EXPECT_EQ(ExtendedToDouble(up.data()), kOpenUpper);
  EXPECT_EQ(ExtendedToDouble(lo.data()), kOpenLower);
  EXPECT_EQ(ExtendedToDouble(ns.data()), kNotSet);
  EXPECT_EQ(ExtendedToDouble(ud.data()), kUndefined);
}

TEST(Extended, ValuesBeyondDoubleRange) {
  // 1E+4000 (exponent 0x73E4) overflows to infinity; a tiny positive value to 0;
  // the x87 infinity and NaN encodings decode as such.
  auto big = Ext({0, 0, 0, 0, 0, 0, 0, 0x80, 0xE4, 0x73});
  EXPECT_EQ(ExtendedToDouble(big.data()), kInfinity);
  auto tiny = Ext({0, 0, 0, 0, 0, 0, 0, 0x80, 0x10, 0x00});
  EXPECT_EQ(ExtendedToDouble(tiny.data()), 0.0);
  auto inf = Ext({0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0xFF});
  EXPECT_EQ(ExtendedToDouble(inf.data()), kOpenLower);
  auto nan = Ext({0, 0, 0, 0, 0, 0, 0, 0xC0, 0xFF, 0x7F});
  EXPECT_TRUE(std::isnan(ExtendedToDouble(nan.data())));
}

TEST(Real48, EncodesAndRoundTrips) {
  auto one = DoubleToReal48(1.0);
  EXPECT_EQ(one, (std::array<uint8_t, 6>{0x81, 0, 0, 0, 0, 0}));
  auto m = DoubleToReal48(-0.5);
  EXPECT_EQ(m, (std::array<uint8_t, 6>{0x80, 0, 0, 0, 0, 0x80}));
  for (double v : {3.14159, -273.15, 1e-30, 1e30, 0.0, 12345.678}) {
    auto b = DoubleToReal48(v);
    EXPECT_NEAR(Real48ToDouble(b.data()), v, std::fabs(v) * 4e-12) << v;
  }
  // Out of range: the largest magnitude, or zero.
  auto huge = DoubleToReal48(1e60);
  EXPECT_GT(Real48ToDouble(huge.data()), 1e38);
  auto small = DoubleToReal48(1e-60);
  EXPECT_EQ(Real48ToDouble(small.data()), 0.0);
}

TEST(ByteReader, ReadingPastTheEndFailsAndStaysFailed) {
  const std::vector<uint8_t> bytes = {1, 2, 3};
  ByteReader rd(bytes);
  EXPECT_EQ(rd.U16(), 0x0201);
  EXPECT_EQ(rd.I32(), 0);  // only one byte left
  EXPECT_FALSE(rd.ok());
  EXPECT_EQ(rd.U8(), 0);   // sticky: the remaining byte is not handed out
  EXPECT_EQ(rd.remaining(), 0u);
}

TEST(ByteReader, ShortStrings) {
  ByteWriter w;
  w.ShortString("kJ/kg", 30);
  w.ShortString(std::string(40, 'x'), 30);  // cut to 30
  w.ShortString("\xC2\xB0" "C", 30);        // degree sign: one byte in the file
  ASSERT_EQ(w.size(), 93u);
  EXPECT_EQ(w.data()[62], 2);
  EXPECT_EQ(w.data()[63], 0xB0);
  ByteReader rd(w.data());
  EXPECT_EQ(rd.ShortString(30), "kJ/kg");
  EXPECT_EQ(rd.ShortString(30), std::string(30, 'x'));
  EXPECT_EQ(rd.ShortString(30), "\xC2\xB0" "C");
  EXPECT_TRUE(rd.ok());
  EXPECT_TRUE(rd.AtEnd());

  // A length byte beyond the declared size marks a damaged string.
  std::vector<uint8_t> bad(11, 'a');
  bad[0] = 11;
  ByteReader rb(bad);
  EXPECT_EQ(rb.ShortString(10), "");
  EXPECT_FALSE(rb.ok());
}

TEST(Cp1252, ConvertsBothWays) {
  EXPECT_EQ(Cp1252ToUtf8("\x80\xB0\xE9"), "\xE2\x82\xAC\xC2\xB0\xC3\xA9");
  EXPECT_EQ(Utf8ToCp1252("\xE2\x82\xAC\xC2\xB0\xC3\xA9"), "\x80\xB0\xE9");
  EXPECT_EQ(Utf8ToCp1252("\xE4\xB8\xAD"), "?");  // not in the code page
  EXPECT_EQ(Utf8ToCp1252("a\xFF" "b"), "a?b");   // malformed UTF-8
}

}  // namespace
}  // namespace zor
