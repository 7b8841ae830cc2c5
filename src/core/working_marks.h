// The internal marks of an equation's working copy read back as the user
// wrote them.
#pragma once
#include <string>
#include <string_view>

#include "core/charsets.h"

namespace zor {

// Reads the unary-minus mark back as "-" and drops the end mark, in place.
// Neither byte occurs in UTF-8 text, so a text that holds one took it from a
// working copy: a statement made from another's working text, or a piece of
// one quoted in a message.
inline void RestoreWorkingMarks(std::string& text) {
  constexpr std::string_view kMarks("\xC0\xC1", 2);
  static_assert(kMarks[0] == kUnaryMinusChar && kMarks[1] == kEndMarkChar);
  if (text.find_first_of(kMarks) == std::string::npos) return;
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == kUnaryMinusChar) out += '-';
    else if (c != kEndMarkChar) out += c;
  }
  text = std::move(out);
}

}  // namespace zor
