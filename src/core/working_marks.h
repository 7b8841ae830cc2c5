// The internal marks of an equation's working copy read back as the user
// wrote them.
#pragma once
#include <algorithm>
#include <string>

#include "core/charsets.h"

namespace zor {

// Reads the unary-minus mark back as "-" and drops the end mark, in place.
// Neither byte occurs in UTF-8 text, so a text that holds one took it from a
// working copy: a statement made from another's working text, or a piece of
// one quoted in a message.
// Every compiled statement and every message placeholder passes here, so the
// common case (no mark) is one plain pass over the bytes.
inline void RestoreWorkingMarks(std::string& text) {
  const auto isMark = [](char c) { return c == kUnaryMinusChar || c == kEndMarkChar; };
  if (std::none_of(text.begin(), text.end(), isMark)) return;
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == kUnaryMinusChar) out += '-';
    else if (c != kEndMarkChar) out += c;
  }
  text = std::move(out);
}

}  // namespace zor
