/*
 * Turns a typed variable name into the display code, counts the cells a coded name takes, and maps
 * Symbol-font text to Unicode. GreekName splits the name into a stem and a suffix, converts marks
 * in the suffix, then looks the stem up in kGreek, and cuts the joined result last. GreekName and
 * NameDisplayChars both read the global ShowSubscripts option, so a name must be coded and counted
 * under the same setting; PrimeSuffixToQuotes works regardless of it.
 */
#include "core/greek_names.h"

#include <algorithm>
#include <array>
#include <utility>

#include "core/charsets.h"
#include "core/options.h"
#include "core/textutil.h"

namespace zor {
namespace {

// Entry i (1..26) for letter code 64 + i: the Greek letter name it spells.
constexpr std::array<const char*, 27> kGreek = {
    "",      "ALPHA", "BETA",   "CHI",   "DELTA",   "EPSILON", "PHI",   "GAMMA", "ETA",
    "IOTA",  "JTHETA", "KAPPA", "LAMBDA", "MU",     "NU",      "",      "",      "THETA",
    "RHO",   "SIGMA", "TAU",    "UPSILON", "",      "OMEGA",   "XI",    "PSI",   "ZETA"};
// Letters whose Greek letter has a distinct capital form.
constexpr std::string_view kHasCapital = "DFGJLQSWXY";

bool IsNameEnd(const std::string& s, size_t pos) {
  if (pos >= s.size()) return true;
  const char c = s[pos];
  return IsNameDelimiter(c) || c == '_' || c == '|';
}

// Replaces word (upper case) at the start of suffix by code when it is the
// whole suffix or a name delimiter, "_" or "|" follows it.
bool ReplaceLeading(std::string& suffix, const char* word, const char* code) {
  // The word must be given in upper case, since only the suffix is converted for the comparison.
  // The end test protects longer words: "_dot_1" becomes "\._1", while "_dots" stays.
  const std::string w(word);
  if (suffix.size() < w.size() || UpperCase(suffix.substr(0, w.size())) != w) return false;
  if (!IsNameEnd(suffix, w.size())) return false;
  suffix.replace(0, w.size(), code);
  return true;
}

void CutTo(std::string& s, int maxLen) {
  if (maxLen >= 0 && s.size() > static_cast<size_t>(maxLen)) s.resize(static_cast<size_t>(maxLen));
}

}  // namespace

void GreekName(std::string& name, int maxLen, bool& greek) {
  greek = false;
  if (!FormatInfo().ShowSubscripts) return;
  std::string prefix, suffix;
  bool splitAtMark = false;
  const size_t us = name.find('_');
  // DELTA needs no mark after it: "DELTAT" splits into "DELTA" and "_@T" and ends as "D_@T". With
  // "_" right behind it, as in "Delta_T", the ordinary split applies and gives "d_T".
  if (UpperCase(name).rfind("DELTA", 0) == 0 && us != 5) {
    prefix = name.substr(0, 5);
    suffix = "_@" + name.substr(5);
  } else {
    // npos is the largest size_t, so min picks the earlier mark, and gives npos only when neither
    // is present.
    const size_t cut = std::min(us, name.find('|'));
    if (cut == std::string::npos) {
      prefix = name;
    } else {
      prefix = name.substr(0, cut);
      suffix = name.substr(cut);
      splitAtMark = true;
    }
  }
  if (splitAtMark) {
    // The word is found anywhere in the suffix and without an end test, unlike the accents below;
    // 9 is its length.
    const size_t inf = UpperCase(suffix).find("_INFINITY");
    if (inf != std::string::npos) suffix.replace(inf, 9, std::string("_") + kSymbolInfinity);
    static constexpr std::array<std::pair<const char*, const char*>, 7> kAccents = {{
        {"_DOT", "\\."}, {"|STAR", "*"}, {"_DDOT", "\\:"}, {"|PLUS", "|+"},
        {"_BAR", "\\_"}, {"_TILDE", "\\~"}, {"_HAT", "\\^"}}};
    // At most one entry of the list is converted, and only directly after the stem: "x_dot_1"
    // becomes "x\._1", but "x_1_dot" keeps its text.
    for (const auto& [w, c] : kAccents)
      if (ReplaceLeading(suffix, w, c)) break;
    ReplaceLeading(suffix, "|MINUS", "|-");
  }
  const std::string trimmed = TrimBlanks(prefix);
  const std::string up = UpperCase(trimmed);
  if (!trimmed.empty() && trimmed[0] == kSymbolInfinity) {
    greek = true;
  } else if (!up.empty() && up[0] >= 'A' && up[0] <= 'Z') {
    // The first letter gives the table entry, except for the names whose
    // Symbol-font letter is another one.
    int idx = up[0] - 64;
    // The first letter alone would compare "ETA" with EPSILON, the entry for E; index 8, the place
    // of H, holds ETA.
    if (up == "ETA") idx = 'H' - 64;
    else if (up == "OMEGA") idx = 'W' - 64;
    else if (up == "PHI") idx = 'F' - 64;
    else if (up == "PSI") idx = 'Y' - 64;
    else if (up == "THETA") idx = 'Q' - 64;
    // idx is 1 to 26 here, within the 27 entries. The entry for P is empty, so "pi" stays as
    // typed.
    const char* entry = kGreek[static_cast<size_t>(idx)];
    if (*entry != '\0' && up == entry) {
      greek = true;
      const char letter = static_cast<char>(idx + 64);
      const bool capitalForm = kHasCapital.find(letter) != std::string_view::npos;
      const bool writtenInCapitals = trimmed == up;
      // idx + 96 is the small letter. "GAMMA" gives "G" and "Gamma" gives "g", while "ALPHA" gives
      // "a" because A is not in kHasCapital. Blanks around the stem are dropped with it.
      prefix = std::string(1, capitalForm && writtenInCapitals ? letter : static_cast<char>(idx + 96));
    }
  }
  name = prefix + suffix;
  CutTo(name, maxLen);
}

void GreekNameU(std::string& name, bool& greek) {
  std::string s = name.substr(0, 255);
  GreekName(s, 255, greek);
  name = s;
}

void PrimeSuffixToQuotes(std::string& name, int maxLen) {
  static constexpr std::array<std::pair<const char*, const char*>, 3> kPrimes = {{
      {"_PRIME", "'"}, {"_DPRIME", "''"}, {"_TPRIME", "'''"}}};
  for (const auto& [w, q] : kPrimes) {
    const std::string word(w);
    // The upper-case copy is made anew in each round, because an earlier replacement shifts the
    // text. "_PRIME" cannot match inside "_DPRIME", where a D follows the "_".
    const size_t at = UpperCase(name).find(word);
    if (at == std::string::npos) continue;
    const size_t end = at + word.size();
    if (end < name.size()) {
      const char c = name[end];
      // An index after the word prevents the change: "x_prime[1]" stays as it is, while
      // "x_prime_1" becomes "x'_1".
      if (c == '[' || !(IsNameDelimiter(c) || c == '_')) continue;
    }
    name.replace(at, word.size(), q);
  }
  CutTo(name, maxLen);
}

int NameDisplayChars(std::string_view name) {
  if (!FormatInfo().ShowSubscripts) return static_cast<int>(name.size());
  if (name.empty()) return 0;
  int count = 1;
  bool quoted = name[0] == '\'';
  for (size_t i = 1; i < name.size(); ++i) {
    const char c = name[i];
    // Between apostrophes "_" is an ordinary character and takes a cell of its own; the
    // apostrophes are counted too.
    if (c == '\'') quoted = !quoted;
    if (!quoted && c == '_') {
      if (i + 1 >= name.size()) break;  // a final "_" counts none
      const char n = name[i + 1];
      if (n == '.' || n == '@' || n == '\\' || n == '_') {
        i += 2;  // the "_", the code character and the next one count none
      } else {
        // The "_" takes no cell and the character after it takes one: "T_12" counts T, 1 and 2,
        // which gives 3.
        ++i;
        ++count;
      }
      continue;
    }
    ++count;
  }
  return count;
}

int NameDisplayWidth(std::string_view name, int avgCharWidth) {
  return NameDisplayChars(name) * avgCharWidth;
}

std::u32string SymbolToUnicode(const std::string& s) {
  // Symbol-font letters A..Z / a..z to Greek (the font's own layout).
  static constexpr char32_t kUpper[26] = {0x391, 0x392, 0x3A7, 0x394, 0x395, 0x3A6, 0x393, 0x397, 0x399,
                                          0x3D1, 0x39A, 0x39B, 0x39C, 0x39D, 0x39F, 0x3A0, 0x398, 0x3A1,
                                          0x3A3, 0x3A4, 0x3A5, 0x3C2, 0x3A9, 0x39E, 0x3A8, 0x396};
  static constexpr char32_t kLower[26] = {0x3B1, 0x3B2, 0x3C7, 0x3B4, 0x3B5, 0x3C6, 0x3B3, 0x3B7, 0x3B9,
                                          0x3D5, 0x3BA, 0x3BB, 0x3BC, 0x3BD, 0x3BF, 0x3C0, 0x3B8, 0x3C1,
                                          0x3C3, 0x3C4, 0x3C5, 0x3D6, 0x3C9, 0x3BE, 0x3C8, 0x3B6};
  // Signs of the font's upper half that the plot texts' symbol grids offer.
  static constexpr std::pair<unsigned char, char32_t> kSigns[] = {
      {0xA3, 0x2264}, {0xA5, 0x221E}, {0xA8, 0x2666}, {0xAB, 0x2194}, {0xAC, 0x2190}, {0xAD, 0x2191},
      {0xAE, 0x2192}, {0xAF, 0x2193}, {0xB3, 0x2265}, {0xB4, 0x00D7}, {0xB6, 0x2202}, {0xB7, 0x2022},
      {0xB8, 0x00F7}, {0xB9, 0x2260}, {0xBB, 0x2248}, {0xD0, 0x2220}, {0xD5, 0x220F}, {0xD6, 0x221A},
      {0xDB, 0x21D4}, {0xDE, 0x21D2}, {0xE5, 0x2211}, {0xF2, 0x222B}};
  std::u32string out;
  for (size_t i = 0; i < s.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // A character of the upper half written in UTF-8 (two bytes) is its code.
    if ((c == 0xC2 || c == 0xC3) && i + 1 < s.size() && (static_cast<unsigned char>(s[i + 1]) & 0xC0) == 0x80) {
      // The code is the low two bits of the first byte followed by the low six of the second: C2
      // A5 gives 0xA5, the infinity sign. The result is at least 0x80, so it cannot be taken for a
      // letter below.
      c = static_cast<unsigned char>(((c & 0x03) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3F));
      ++i;
    }
    if (c >= 'A' && c <= 'Z') {
      out += kUpper[c - 'A'];
    } else if (c >= 'a' && c <= 'z') {
      out += kLower[c - 'a'];
    } else {
      char32_t u = c;
      for (const auto& [code, sign] : kSigns)
        if (code == c) u = sign;
      out += u;
    }
  }
  return out;
}

}  // namespace zor
