/*
 * Turns a variable name into marked-up display text: a spelled-out Greek letter becomes one Symbol
 * font letter, words such as _DOT become accent codes and prime words become quotes. GreekName
 * cuts the name into stem and suffix, rewrites each and joins them again; GreekNameU does the same
 * under a fixed cap of 255. The width functions count the characters such text shows, reading "_"
 * as a mark on what follows it. GreekName and the count consult the shared ShowSubscripts option
 * on each call; the prime rewrite does not.
 */
#include "equations/varnames_fmt.h"

#include <array>

#include "core/charsets.h"
#include "core/options.h"

namespace zor {

namespace {

// Upper-case name of the Greek letter written with each Latin letter of the
// Symbol font (A..Z); empty where none is spelled out.
constexpr std::array<std::string_view, 26> kGreekNames = {
    "ALPHA", "BETA",  "CHI",   "DELTA", "EPSILON", "PHI",   "GAMMA", "ETA",  "IOTA",
    "JTHETA", "KAPPA", "LAMBDA", "MU",  "NU",      "",      "",      "THETA", "RHO",
    "SIGMA", "TAU",   "UPSILON", "",    "OMEGA",   "XI",    "PSI",   "ZETA"};
// Letters whose Greek letter has a distinct capital form.
constexpr std::string_view kCapitalForms = "DFGJLQSWXY";

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
// Only a to z change and the length stays the same, so a position found in the upper-case copy is
// valid in the original text.
std::string UpperStr(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = Upper(c);
  return r;
}

bool EndsWord(std::string_view s, size_t at) {
  if (at >= s.size()) return true;
  const char c = s[at];
  return c == '_' || c == '|' || IsNameDelimiter(c);
}

// Replaces a word at the start of the suffix (compared in upper case) when it
// is the whole suffix or a name delimiter, "_" or "|" follows it.
bool ReplaceLeading(std::string& suffix, std::string_view word, std::string_view code) {
  if (suffix.size() < word.size() || UpperStr(suffix.substr(0, word.size())) != word) return false;
  if (!EndsWord(suffix, word.size())) return false;
  suffix.replace(0, word.size(), code);
  return true;
}

}  // namespace

void GreekName(std::string& name, int maxLen, bool& greek) {
  // Cleared before the early return, so a caller's old value does not survive a name left as it
  // is.
  greek = false;
  if (!FormatInfo().ShowSubscripts || name.empty()) return;
  const std::string uc = UpperStr(name);
  std::string prefix, suffix;
  bool split = false;
  const size_t under = name.find('_');
  // DELTA alone or with text stuck to it gets a "_@" mark: DELTAP becomes D_@P. With an underscore
  // right after it, DELTA_T takes the ordinary split below and gives D_T.
  if (uc.rfind("DELTA", 0) == 0 && under != 5) {
    prefix = name.substr(0, 5);
    suffix = "_@" + name.substr(5);
  } else {
    const size_t bar = name.find('|');
    // npos is the largest size_t, so min picks whichever mark exists and stays npos when neither
    // does.
    size_t at = std::min(under, bar);
    if (at != std::string::npos) {
      prefix = name.substr(0, at);
      suffix = name.substr(at);
      split = true;
    } else {
      prefix = name;
    }
  }
  if (split) {
    const std::string us = UpperStr(suffix);
    size_t inf = us.find("_INFINITY");
    if (inf != std::string::npos) suffix.replace(inf, 9, std::string("_") + kSymbolInfinity);
    static constexpr std::pair<std::string_view, std::string_view> kAccents[] = {
        {"_DOT", "\\."}, {"|STAR", "*"},  {"_DDOT", "\\:"}, {"|PLUS", "|+"},
        {"_BAR", "\\_"}, {"_TILDE", "\\~"}, {"_HAT", "\\^"}};
    // At most one of these is replaced, and only at the front of the suffix: x_dot_1 becomes
    // x\._1.
    for (auto [word, code] : kAccents)
      if (ReplaceLeading(suffix, word, code)) break;
    ReplaceLeading(suffix, "|MINUS", "|-");
  }
  // The stem.
  size_t a = prefix.find_first_not_of(' ');
  size_t b = prefix.find_last_not_of(' ');
  std::string stem = a == std::string::npos ? std::string() : prefix.substr(a, b - a + 1);
  if (!stem.empty() && stem[0] == kSymbolInfinity) {
    greek = true;
  } else if (!stem.empty()) {
    const std::string us = UpperStr(stem);
    for (size_t k = 0; k < kGreekNames.size(); ++k) {
      if (kGreekNames[k].empty() || kGreekNames[k] != us) continue;
      greek = true;
      const char letter = static_cast<char>('A' + k);
      // DELTA (k = 3, letter D) gives D and Delta gives d; BETA gives b even in capitals, as B is
      // not in kCapitalForms.
      const bool capitals = us == stem;
      const bool hasCapital = kCapitalForms.find(letter) != std::string_view::npos;
      prefix = std::string(1, hasCapital && capitals ? letter : static_cast<char>(letter + 32));
      break;
    }
  }
  name = prefix + suffix;
  if (maxLen >= 0 && name.size() > static_cast<size_t>(maxLen)) name.resize(maxLen);
}

void GreekNameU(std::string& name, bool& greek) {
  // The rewrite can lengthen a name, as "_@" does, so the cap is applied here and again to the
  // result.
  std::string s = name.substr(0, 255);
  GreekName(s, 255, greek);
  name = s;
}

void PrimeSuffixToQuotes(std::string& name, int maxLen) {
  static constexpr std::pair<std::string_view, std::string_view> kPrimes[] = {
      {"_PRIME", "'"}, {"_DPRIME", "''"}, {"_TPRIME", "'''"}};
  for (auto [word, quotes] : kPrimes) {
    // Taken anew in each round, because an earlier replacement shortens the name and shifts the
    // positions.
    const std::string uc = UpperStr(name);
    size_t p = uc.find(word);
    if (p == std::string::npos) continue;
    const size_t after = p + word.size();
    // An index bracket right after the word keeps it spelled out, so v_PRIME[2] is unchanged while
    // u_tprime_2 becomes u'''_2.
    const bool ok = after >= name.size() ||
                    (name[after] != '[' && (name[after] == '_' || IsNameDelimiter(name[after])));
    if (ok) name.replace(p, word.size(), quotes);
  }
  if (maxLen >= 0 && name.size() > static_cast<size_t>(maxLen)) name.resize(maxLen);
}

int NameDisplayChars(std::string_view name) {
  if (!FormatInfo().ShowSubscripts) return static_cast<int>(name.size());
  if (name.empty()) return 0;
  int count = 1;
  bool quoted = name[0] == '\'';
  for (size_t i = 1; i < name.size(); ++i) {
    const char c = name[i];
    if (c == '\'') quoted = !quoted;
    if (c != '_' || quoted) {
      ++count;
      continue;
    }
    if (i + 1 >= name.size()) break;  // a final "_" counts none
    const char n = name[i + 1];
    if (n == '.' || n == '@' || n == '\\' || n == '_') {
      // With the loop's own step this passes three characters, so T_.x counts 1.
      i += 2;  // the code and the character it works on
    } else {
      ++count;
      i += 1;
    }
  }
  return count;
}

int NameDisplayWidth(std::string_view name, int avgCharWidth) {
  return NameDisplayChars(name) * avgCharWidth;
}

}  // namespace zor
