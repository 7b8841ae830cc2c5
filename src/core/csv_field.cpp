#include "core/csv_field.h"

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

}  // namespace zor
