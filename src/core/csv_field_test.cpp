#include "core/csv_field.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "core/charsets.h"
#include "core/numtext.h"

namespace zor {
namespace {

// What printf's "%.17g" writes, digit for digit, for numbers at the ends of
// the range, at the switch between the fixed and the exponent form, and for
// the values that are no numbers; the decimal comma in effect changes
// nothing, and each finite number reads back as itself.
TEST(CsvField, NumbersArePrintfsSeventeenDigits) {
  const double inf = std::numeric_limits<double>::infinity();
  const double values[] = {0.0, -0.0, 1.0, -1.0, 0.1, 1.0 / 3.0, 3600.0, 1e-5, 9.9999999999999995e-5,
                           1e-4, 1e16, 1e17, 123456789012345678.0, 1.7976931348623157e308,
                           2.2250738585072014e-308, 4.9406564584124654e-324, -5e-324, inf, -inf,
                           std::nan(""), -std::nan("")};
  SetDecimalCommaCharsets();
  for (const double x : values) {
    char expected[64];
    std::snprintf(expected, sizeof expected, "%.17g", x);
    EXPECT_EQ(CsvNumber(x), expected);
    double back = 0.0;
    if (std::isfinite(x)) {
      EXPECT_TRUE(TryParsePointReal(CsvNumber(x), back)) << expected;
      EXPECT_EQ(back, x) << expected;
    }
  }
  SetDecimalPointCharsets();
}

}  // namespace
}  // namespace zor
