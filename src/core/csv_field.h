// Fields of the comma-separated files the program writes (RFC 4180).
#pragma once
#include <string>
#include <string_view>

namespace zor {

// One field: a field that holds the separator, a double quote, a carriage
// return or a line feed is enclosed in double quotes, an inner double quote
// doubled; any other field as it is.
std::string CsvField(std::string_view s, char separator = ',');
// A text value always in double quotes (an inner one doubled): a reader
// tells it from a number, as a text cell of a table must be.
std::string CsvQuoted(std::string_view s);
// A number with 17 significant digits, exactly as printf's "%.17g" writes it
// in the C locale (3600, 1.0000000000000001e-05, -inf, nan): every double
// reads back as itself, whatever the decimal separator in effect.
std::string CsvNumber(double x);

}  // namespace zor
