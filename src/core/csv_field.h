// Fields of the comma-separated files the program writes (RFC 4180).
#pragma once
#include <string>
#include <string_view>

namespace zor {

// One field: a field that holds the separator, a double quote, a carriage
// return or a line feed is enclosed in double quotes, an inner double quote
// doubled; any other field as it is.
std::string CsvField(std::string_view s, char separator = ',');

}  // namespace zor
