#include "core/csv_field.h"

#include <charconv>

namespace zor {

std::string CsvField(std::string_view s, char separator) {
  const bool quoted = s.find(separator) != std::string_view::npos || s.find_first_of("\"\r\n") != std::string_view::npos;
  if (!quoted) return std::string(s);
  return CsvQuoted(s);
}

std::string CsvQuoted(std::string_view s) {
  std::string q = "\"";
  for (char c : s) {
    if (c == '"') q += '"';
    q += c;
  }
  return q + "\"";
}

std::string CsvNumber(double x) {
  // to_chars with a precision writes what printf does with it, without
  // printf's arbitrary-precision digit generation or its locale.
  char buf[40];
  const auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::general, 17);
  return std::string(buf, r.ptr);
}

}  // namespace zor
