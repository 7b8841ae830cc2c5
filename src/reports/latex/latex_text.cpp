// Text rules of the LaTeX writer. Every routine walks its text forward and
// bounds its loops by the text's length: text a rule has just produced is
// either passed over or held behind a placeholder, never searched again.
#include "reports/latex/latex_text.h"

#include <algorithm>
#include <array>

#include "core/binio.h"
#include "core/textutil.h"

namespace zor {
namespace {

bool In(std::string_view set, char ch) { return set.find(ch) != std::string_view::npos; }
// The cast matters where char is signed: a byte from 0x80 up would be negative there and count as
// a control character, which would end superscripts in the middle of a UTF-8 letter.
bool IsControl(char ch) { return static_cast<unsigned char>(ch) < 0x20; }

std::size_t FindNoCase(const std::string& text, std::string_view upperWord, std::size_t from = 0) {
  return LatexFindNoCase(text, upperWord, from);
}

// Index of the brace that closes the group opened at open (nested braces
// counted); npos when it is not closed.
std::size_t MatchingBrace(const std::string& text, std::size_t open) {
  // Depth goes to 1 at the brace at open itself, so open must be the index of a "{". Escaped
  // braces are counted like plain ones.
  int depth = 0;
  for (std::size_t i = open; i < text.size(); ++i) {
    if (text[i] == '{') ++depth;
    else if (text[i] == '}' && --depth == 0) return i;
  }
  return std::string::npos;
}

// One Greek name as GreekToLatex and IsLatexGreekName look it up. An empty name marks a letter
// without an entry, and both routines pass over it.
struct GreekEntry {
  // Must be upper case, because FindNoCase folds only the text it searches, not the word.
  std::string_view name;
  // Tells whether a name typed all in capitals gets a capital command: GAMMA gives \Gamma, but
  // ALPHA gives \alpha.
  bool capital;
};
// Indexed by the letters A..Z; searched in this order.
constexpr std::array<GreekEntry, 26> kGreek{{
    {"ALPHA", false}, {"BETA", false},   {"CHI", false},    {"DELTA", true},  {"EPSILON", false},
    {"PHI", true},    {"GAMMA", true},   {"ETA", false},    {"IOTA", false},  {"JTHETA", false},
    {"KAPPA", false}, {"LAMBDA", true},  {"MU", false},     {"NU", false},    {"", false},
    {"PI", false},    {"THETA", true},   {"RHO", false},    {"SIGMA", true},  {"TAU", false},
    {"UPSILON", false}, {"", false},     {"OMEGA", true},   {"XI", true},     {"PSI", true},
    {"ZETA", false},
}};

}  // namespace

// Folds the case of text alone, so a word holding a lower-case letter is not found. A from beyond
// the last possible match simply gives npos.
std::size_t LatexFindNoCase(const std::string& text, std::string_view upperWord, std::size_t from) {
  // An empty word would match at every position and could keep a caller's search-and-replace loop
  // from ending, so it counts as not found.
  if (upperWord.empty() || text.size() < upperWord.size()) return std::string::npos;
  for (std::size_t i = from; i + upperWord.size() <= text.size(); ++i) {
    std::size_t k = 0;
    while (k < upperWord.size() && UpperAscii(text[i + k]) == upperWord[k]) ++k;
    if (k == upperWord.size()) return i;
  }
  return std::string::npos;
}

// Compares whole names, so "alpha1" is not a Greek name although GreekToLatex can still find alpha
// inside a longer text.
bool IsLatexGreekName(std::string_view name) {
  for (const GreekEntry& e : kGreek)
    if (!e.name.empty() && EqualNoCase(e.name, name)) return true;
  return false;
}

// Derives the separators and delimiter sets from the decimal separator, so that one character does
// not play two parts: with "," as the decimal separator lists use ";" and equations ":", otherwise
// lists use "," and equations ";".
LatexContext MakeLatexContext(char decimalSeparator) {
  LatexContext c;
  const bool comma = decimalSeparator == ',';
  c.decimalSeparator = decimalSeparator;
  c.listSeparator = comma ? ';' : ',';
  c.equationSeparator = comma ? ':' : ';';
  // Of point and comma, the one that is not the decimal separator may end a name or operand. The
  // decimal separator must stay out of these sets, or 1.5E3 would be split at its point and
  // NumberToLatex would see 5 as the whole mantissa.
  const char other = comma ? '.' : ',';
  c.nameDelimiters = std::string(" =+-*/^{}()") + other + ":;[]" + kLatexUnaryMinus + "\r\"";
  // Unlike nameDelimiters this set holds no parentheses, brackets or braces: SuperscriptsToLatex
  // counts those itself, so an exponent can contain them.
  c.operandDelimiters = std::string(" =+-*/^") + other + ":;?" + kLatexUnaryMinus + "\r\"";
  c.digits = std::string("0123456789") + decimalSeparator;
  c.programNameDelimiters = std::string(" =+-*/^(){}[]:") + c.listSeparator + c.equationSeparator +
                            kLatexUnaryMinus + "\"";
  return c;
}

// The order of the two steps counts: blanks after a carriage return go, then one carriage return,
// while blanks before it stay. "a \r " becomes "a ".
void TrimLatexLine(std::string& line) {
  while (!line.empty() && line.back() == ' ') line.pop_back();
  if (!line.empty() && line.back() == '\r') line.pop_back();
}

// Replaces the suffix at the end of a name by apostrophes, so T_dprime+1 becomes T''+1. The three
// suffixes cannot be taken for each other, as each has its underscore right before its own first
// letter.
void LatexPrimes(std::string& text, const LatexContext& c) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 3> kPrimes{
      {{"_PRIME", "'"}, {"_DPRIME", "''"}, {"_TPRIME", "'''"}}};
  // Each round replaces a suffix by a shorter text, so the rounds end.
  for (bool replaced = true; replaced;) {
    replaced = false;
    for (const auto& [suffix, primes] : kPrimes) {
      std::size_t p = FindNoCase(text, suffix);
      if (p == std::string::npos) continue;
      std::size_t after = p + suffix.size();
      // The suffix must close the name. In x_prime_2 the next character is an underscore, which is
      // no delimiter here, so the text stays; a suffix before an array index is left too, although
      // "[" is a delimiter.
      if (after == text.size() || (text[after] != '[' && In(c.programNameDelimiters, text[after]))) {
        text.replace(p, suffix.size(), primes);
        replaced = true;
      }
    }
  }
}

// Goes through kGreek name by name and replaces each whole word by its command, in dollar signs
// when the text is not already in math mode. The case of the typed name chooses between the small
// and the capital command.
void GreekToLatex(std::string& text, const LatexContext& c, bool math) {
  // At the start of the text, a GAMMA_ followed by nothing, a parenthesis or a blank loses its
  // underscore, which would otherwise open a subscript with no content.
  if (StartsWithUpper(text, "GAMMA_") && (text.size() == 6 || text[6] == '(' || text[6] == ' '))
    text.erase(5, 1);
  // Underscore, backslash and bar also bound a Greek word, so alpha_1 is found and becomes
  // \alpha_1, with the subscript left for SubscriptsToLatex.
  const std::string word = c.nameDelimiters + "_\\|";
  const std::string_view wrap = math ? "" : "$";
  for (const GreekEntry& e : kGreek) {
    if (e.name.empty()) continue;
    // DELTA is the one name that may run straight into more letters, as in DELTAT for a difference
    // of T; the others need a delimiter behind them.
    const bool delta = e.name == "DELTA";
    std::size_t from = 0;
    for (;;) {
      std::size_t p = FindNoCase(text, e.name, from);
      if (p == std::string::npos) break;
      std::size_t end = p + e.name.size();
      bool startOk = p == 0 || In(word, text[p - 1]);
      bool endOk = delta || end == text.size() || In(word, text[end]);
      if (!startOk || !endOk) {
        from = p + 1;  // not a word: the search goes on after its first letter
        continue;
      }
      // One small letter is enough for the small command: GAMMA gives \Gamma, while Gamma and
      // gamma both give \gamma.
      bool allCaps = true;
      for (std::size_t i = p; i < end; ++i)
        if (text[i] >= 'a' && text[i] <= 'z') allCaps = false;
      std::string name = LowerCase(e.name);
      if (allCaps && e.capital) name[0] = UpperAscii(name[0]);
      std::string out;
      std::size_t stop = end;
      if (delta) {
        while (stop < text.size() && !In(word, text[stop])) ++stop;
      }
      // The letters joined to delta go into one group with it, so that a following subscript
      // belongs to both: in math mode DELTAT_1 becomes {\Delta T}_1. The blank keeps the letters
      // from joining the command name.
      if (delta && stop > end) {
        out = std::string(wrap) + "{\\" + name + " " + text.substr(end, stop - end) + "}" +
              std::string(wrap);
      } else {
        out = std::string(wrap) + "\\" + name + std::string(wrap);
      }
      text.replace(p, stop - p, out);
      // The search must resume behind the output: the new command contains the name it was made
      // from, with a backslash before it that counts as a word start, so it would match again
      // without end.
      from = p + out.size();
    }
  }
  // JTHETA went through the loop like the other names and came out as \jtheta, which is no
  // standard command; here it gets its real one.
  ReplaceAll(text, "\\jtheta", "\\varphi");
}

// Turns each marker and the operand behind it into a braced superscript. For x^(a+b)*c the scan
// passes the plus because a parenthesis is open, stops at the star, drops the outer parentheses
// and gives x^{a+b}*c.
void SuperscriptsToLatex(std::string& text, const LatexContext& c, bool math, char marker) {
  const std::string_view wrap = math ? "" : "$";
  std::size_t from = 0;
  for (;;) {
    std::size_t p = text.find(marker, from);
    if (p == std::string::npos) break;
    // These depths count from the marker on, so a negative one means a bracket that was opened
    // before the marker.
    int paren = 0, bracket = 0, brace = 0;
    std::size_t i = p + 1;
    for (; i < text.size(); ++i) {
      char ch = text[i];
      if ((In(c.operandDelimiters, ch) || IsControl(ch)) && paren == 0) break;
      // With the bar as marker a subscript, a command or an array index ends the superscript;
      // after a caret these characters are taken into it.
      if (marker == '|' && (ch == '_' || ch == '\\' || ch == '[')) break;
      if (ch == '(') ++paren;
      else if (ch == ')') --paren;
      else if (ch == '[') ++bracket;
      else if (ch == ']') --bracket;
      else if (ch == '{') ++brace;
      else if (ch == '}') --brace;
      // The closing bracket belongs to the surrounding expression and stays outside: (x^2) becomes
      // (x^{2}).
      if (paren < 0 || bracket < 0 || brace < 0) break;
    }
    std::string sup = text.substr(p + 1, i - p - 1);
    // A backslash at the end starts whatever follows the superscript. It is handed back by moving
    // i, as inside the group it would escape the closing brace.
    if (!sup.empty() && sup.back() == '\\') {
      sup.pop_back();
      --i;
    }
    if (sup.size() >= 2 && sup.front() == '(' && sup.back() == ')') sup = sup.substr(1, sup.size() - 2);
    std::string out = std::string(wrap) + "^{" + sup + "}" + std::string(wrap);
    text.replace(p, i - p, out);
    // The superscript itself is searched on: x^(a^2) gives x^{a^{2}}.
    from = p + wrap.size() + 2;
  }
}

// Copies text to out, opening a group at an underscore and closing it at a stop character or at
// the end of the text. Outside math mode the group gets its own dollar signs: T_in+1 becomes
// T$_{in}$+1.
void SubscriptsToLatex(std::string& text, const LatexContext& /*c*/, bool math) {
  // The backslash is a stop so that a command after a subscript is not drawn into it.
  std::string stop = std::string(" =+-*/^(){},:;") + kLatexUnaryMinus + "\r\"\\";
  // In text mode a dollar sign starts or ends a formula of its own, so the subscript's formula has
  // to be closed before it.
  if (!math) stop += '$';
  const std::string wrap = math ? "" : "$";
  ReplaceAll(text, "_ ", "");
  bool open = false;
  std::string out;
  out.reserve(text.size() + 8);
  for (std::size_t i = 0; i < text.size(); ++i) {
    char ch = text[i];
    if (ch == '_') {
      // For an underscore at the very end, i + 1 equals the text's length, which compare accepts.
      // The word shrinks to one placeholder character in text, which the next round of the loop
      // then copies.
      if (text.compare(i + 1, 8, "infinity") == 0) {
        text.replace(i + 1, 8, 1, kLatexInfinity);
      }
      // LaTeX rejects a second subscript on the same base, so a further underscore becomes a
      // separator inside the open group: T_a_b gives one group with a and b in it.
      if (open) {
        out += kLatexSubscriptSep;
      } else {
        if (!math) out += '$';
        out += "_{";
        open = true;
      }
      continue;
    }
    // A stop character right after the opening brace or a separator does not close the group, so
    // that x_-1 becomes x_{-1} and not an empty subscript followed by -1.
    if (open) {
      // An array index ends the subscript too: P_hi[2] -> P_{hi}[2].
      if ((ch == '[' || In(stop, ch)) && !out.empty() && out.back() != '{' && out.back() != kLatexSubscriptSep) {
        out += "}" + wrap;
        open = false;
        out += ch;
        continue;
      }
      // A dollar sign that did not close the group is dropped, since it would break the formula
      // the group stands in.
      if (ch == '$') continue;
    }
    out += ch;
  }
  if (open) out += "}" + wrap;
  text = std::move(out);
}

// Joins the indices in place and moves on behind the separator, so a row of them works too:
// A[1][2][3] becomes A[1,2,3] with the list separator of the context.
void IndicesToLatex(std::string& text, const LatexContext& c) {
  // Array elements keep their brackets, as the program shows them, so that
  // T[1] never reads as the name T_1; a second index right after the first
  // joins it: A[1][2] -> A[1,2]. Quoted strings are left alone.
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    // The closing quote is skipped along with the text. Without one, the rest counts as quoted and
    // no more indices are joined.
    if (text[i] == '\'') {
      const std::size_t q = text.find('\'', i + 1);
      if (q == std::string::npos) break;
      i = q;
      continue;
    }
    if (text[i] == ']' && text[i + 1] == '[') text.replace(i, 2, 1, c.listSeparator);
  }
  // Turned back after the loop on purpose: a unit's bracket directly after an index would
  // otherwise look like a second index and be joined to the first.
  std::replace(text.begin(), text.end(), kLatexUnitBracket, '[');
}

// Finds the suffix, walks back to the start of the name before it and puts that name into the
// command's braces: with suffix _dot and command "\dot ", m_dot becomes \dot {m}.
std::string DecorationToLatex(std::string_view textIn, std::string_view suffix,
                              std::string_view command, const LatexContext& c, bool math) {
  std::string text(textIn);
  const std::string upper = UpperCase(suffix);
  const std::string wrap = math ? "" : "$";
  std::size_t from = 0;
  for (;;) {
    std::size_t p = FindNoCase(text, upper, from);
    if (p == std::string::npos) break;
    // The name starts after the nearest name delimiter. In text mode a dollar sign ends the walk
    // as well, so that a finished formula before the name is not pulled into the braces.
    std::size_t start = p;
    while (start > 0 && !In(c.nameDelimiters, text[start - 1]) && (math || text[start - 1] != '$'))
      --start;
    std::string out = wrap + std::string(command) + "{" + text.substr(start, p - start) + "}" + wrap;
    text.replace(start, p + suffix.size() - start, out);
    // Continuing behind the output keeps the command and its braces from being read as part of a
    // later name.
    from = start + out.size();
  }
  return text;
}

// Hides the marks in a comment that have nothing to act on, which would otherwise open empty
// groups. Each is swapped for a one-character placeholder, so positions do not move;
// ResolveCommentMarks writes the final LaTeX.
void ProtectCommentMarks(std::string& text, const LatexContext& c) {
  // The characters that end a subscript (SubscriptsToLatex) or an operand
  // (SuperscriptsToLatex): a mark right before one of them opens nothing.
  const std::string subscriptStop = std::string(" =+-*/^(){},:;$") + kLatexUnaryMinus + "\r\"\\";
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool last = i + 1 >= text.size();
    const char next = last ? '\0' : text[i + 1];
    if (text[i] == '_' && (last || (next != '_' && In(subscriptStop, next)) || IsControl(next)))
      text[i] = kLatexNameUnderscore;
    else if (text[i] == '^' && (last || In(c.operandDelimiters, next) || IsControl(next)))
      text[i] = kLatexTextCaret;
    else if (text[i] == '|' && (last || In(c.operandDelimiters, next) || IsControl(next) || next == '|'))
      text[i] = kLatexTextBar;
  }
  // An ampersand ending the text is held back the same way and comes out as \&.
  if (!text.empty() && text.back() == '&') text.back() = kLatexAmpersand;
}

// Has to run after the subscript and superscript rules, because the \_ and \^{} it writes contain
// the very marks those rules look for. Building a new string keeps its own backslashes and braces
// from being read again.
void ResolveCommentMarks(std::string& text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (char ch : text) {
    if (ch == kLatexNameUnderscore) out += "\\_";
    else if (ch == kLatexTextCaret) out += "\\^{}";
    else if (ch == kLatexTextBar) out += "\\textbar{}";
    else if (ch == kLatexAmpersand) out += "\\&";
    else if (ch == '~') out += "\\~{}";
    else out += ch;
  }
  text = std::move(out);
}

// Works in two directions: protect swaps each special character for a one-byte placeholder so that
// other rules can add real LaTeX in between, and the second call turns the placeholders into
// escaped characters.
void ProtectLatexSpecials(std::string& text, bool protect) {
  static constexpr std::string_view kSpecials = "$%#&{}";
  if (protect) {
    for (char& ch : text) {
      std::size_t k = kSpecials.find(ch);
      // The placeholder is found by adding the position in kSpecials to kLatexDollar, so the six
      // placeholder codes must be consecutive and in the order of kSpecials.
      if (k != std::string_view::npos) ch = static_cast<char>(kLatexDollar + k);
    }
    // A final ampersand is given back plain; a caller that wants it escaped has to protect it
    // again, as EscapeLatexMathText does.
    if (!text.empty() && text.back() == kLatexAmpersand) text.back() = '&';
    return;
  }
  std::string out;
  out.reserve(text.size() + 8);
  for (char ch : text) {
    if (ch >= kLatexDollar && ch <= kLatexCloseBrace) {
      out += '\\';
      out += kSpecials[static_cast<std::size_t>(ch - kLatexDollar)];
    } else {
      out += ch;
    }
  }
  text = std::move(out);
}

// Rewrites exponents in E notation. An E counts only with a plain number before it: 1.5E-05
// becomes 1.5\times 10^{-5}, or 1.5\mbox{E-5} with boxForm, while the e in a name such as Re is
// passed over.
void NumberToLatex(std::string& text, const LatexContext& c, bool boxForm) {
  if (text.size() < 2) return;
  std::size_t from = 0;
  // The limit counts each E or e looked at, including those that are not exponents.
  for (int count = 0; count < 25; ++count) {
    std::size_t p = text.find_first_of("Ee", from);
    if (p == std::string::npos) break;
    std::size_t start = p;
    while (start > 0 && !In(c.nameDelimiters, text[start - 1])) --start;
    // The mantissa must have at least one character, and the loop below requires all of them to be
    // digits or the decimal separator.
    bool exponent = start < p;
    for (std::size_t i = start; i < p && exponent; ++i) exponent = In(c.digits, text[i]);
    if (!exponent) {
      from = p + 1;
      continue;
    }
    std::size_t end = p + 1;
    // A sign is accepted directly after the E only; a later one belongs to the expression, so
    // 1E3-2 has the exponent 3.
    if (end < text.size() && (In(c.digits, text[end]) || text[end] == '+' || text[end] == '-')) {
      ++end;
      while (end < text.size() && In(c.digits, text[end])) ++end;
    }
    std::string exp = text.substr(p + 1, end - p - 1);
    for (int k = 0; k < 2 && !exp.empty() && exp[0] == '+'; ++k) exp.erase(0, 1);
    // Drops one leading zero behind a minus, and the next line one without a sign: -05 becomes -5
    // and 05 becomes 5.
    if (exp.compare(0, 2, "-0") == 0) exp.erase(1, 1);
    if (!exp.empty() && exp[0] == '0') exp.erase(0, 1);
    // A table's cell keeps the sign of a positive exponent, as every other
    // form of the number writes it (1.5E+30).
    const std::string boxed = exp.empty() ? std::string("+0") : exp[0] == '-' ? exp : "+" + exp;
    std::string out = boxForm ? "\\mbox{E" + boxed + "}" : "\\times 10^{" + exp + "}";
    // The replacement has an e or E of its own, in \times or in the box, so the search goes on
    // behind it.
    text.replace(p, end - p, out);
    from = p + out.size();
  }
}

// \aa is a text-mode command, so in a formula it needs a box around it.
void LatexAring(std::string& text, bool math) {
  // In text mode the command is braced so that letters after it do not join it.
  ReplaceAll(text, "\u00E5", math ? "\\mbox{\\aa}" : "{\\aa}");
}

// Puts names of two or more characters into \V{}, leaving single letters, commands and finished
// groups as they are. Temp+x becomes "\V{Temp} +x ", with the blank added at the start still at
// the end.
void WrapLatexVariables(std::string& text, const LatexContext& c) {
  // The added blank gives a command or name at the end of the text something to stop at. It is not
  // removed again.
  text += ' ';
  const std::string end = c.nameDelimiters + "\\_";
  std::size_t i = 0;
  while (i < text.size()) {
    char ch = text[i];
    if (ch == '{') {
      // The group right after "\frac " is entered so that names in it are wrapped too; other
      // groups are skipped whole. The test on i keeps the comparison from reaching before the
      // start of the text.
      if (i >= 6 && text.compare(i - 6, 6, "\\frac ") == 0) {
        ++i;
        continue;
      }
      std::size_t close = MatchingBrace(text, i);
      // With an unclosed brace the extent of the group is unknown, so the rest of the text stays
      // unwrapped.
      if (close == std::string::npos) break;
      i = close + 1;
      continue;
    }
    if (ch == '\\') {
      if (text.compare(i, 4, "\\SC{") == 0) {
        std::size_t close = MatchingBrace(text, i + 3);
        if (close == std::string::npos) break;
        i = close;
      }
      // A command is taken to reach to the next blank, so the rules that write commands before
      // this one must put a blank after them, or the name that follows is skipped as well.
      std::size_t blank = text.find(' ', i);
      if (blank == std::string::npos) break;
      i = blank + 1;
      continue;
    }
    if (!IsLetter(ch)) {
      ++i;
      continue;
    }
    std::size_t stop = i;
    while (stop < text.size() && !In(end, text[stop])) ++stop;
    bool wrap = stop - i >= 2 && (i == 0 || text[i - 1] != '\\') &&
                (stop == text.size() || text[stop] != '\\');
    if (wrap) {
      // A closing bracket that comes before any opening one means the name stands inside an array
      // index, where it is not wrapped.
      std::size_t close = text.find(']', stop), open = text.find('[', stop);
      if (close != std::string::npos && (open == std::string::npos || close < open)) wrap = false;
    }
    if (!wrap) {
      // A letter is no delimiter, so stop lies at least one character further and the loop cannot
      // stand still.
      i = stop;
      continue;
    }
    std::string out = "\\V{" + text.substr(i, stop - i) + "} ";
    text.replace(i, stop - i, out);
    i += out.size();
  }
}

// Rewrites a unit in steps whose order matters, and cuts the text back to maxLength after each, so
// the limit applies to the LaTeX and not to the unit as typed.
void UnitTextToLatex(std::string& text, const LatexContext& c, std::size_t maxLength) {
  auto cut = [&] {
    if (text.size() > maxLength) text.resize(maxLength);
  };
  // Blanks must go first: the steps below write blanks of their own after \left(, \right) and the
  // decorations, and those must not become \; spaces.
  ReplaceAll(text, " ", "\\;");
  cut();
  ReplaceAll(text, "(", " \\left( ");
  cut();
  ReplaceAll(text, ")", " \\right) ");
  cut();
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kDecorations{
      {{"_dot", "\\dot "}, {"_tilde", "\\tilde "}, {"_ddot", "\\ddot "}, {"_bar", "\\bar "},
       {"_hat", "\\hat "}}};
  // The semicolon of a \; written above is a name delimiter, so in "a b_dot" the dot goes over b
  // alone: a\;\dot {b}.
  for (const auto& [suffix, command] : kDecorations) {
    text = DecorationToLatex(text, suffix, command, c, true);
    cut();
  }
  // A bare percent sign would start a LaTeX comment and swallow the rest of the line.
  ReplaceAll(text, "%", "\\%");
  cut();
}

// Each subscript reaches to the next blank or the end and gets a formula of its own, so "m_a b"
// becomes "m{$_{a}$} b".
void UnitSubscriptsToLatex(std::string& text, std::size_t maxLength) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&') {
      out += "\\&";
    } else if (text[i] == '_') {
      std::size_t blank = text.find(' ', i + 1);
      if (blank == std::string::npos) blank = text.size();
      out += "{$_{" + text.substr(i + 1, blank - i - 1) + "}$}";
      // Steps back by one so that the loop's increment lands on the blank, which is then copied as
      // ordinary text.
      i = blank - 1;
    } else {
      out += text[i];
    }
  }
  if (out.size() > maxLength) out.resize(maxLength);
  text = std::move(out);
}

// For plain text outside formulas. One pass into a new string means that added backslashes and
// braces are not escaped themselves. It must come before LatexAsciiText, whose commands it would
// turn into visible text.
std::string LatexEscapeText(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (char ch : text) {
    switch (ch) {
      // The empty group ends the command name, so letters that follow do not join it; the other
      // named commands here have it for the same reason.
      case '\\': out += "\\textbackslash{}"; break;
      case '{': case '}': case '$': case '&': case '#': case '%': case '_':
        out += '\\';
        out += ch;
        break;
      case '^': out += "\\^{}"; break;
      case '~': out += "\\~{}"; break;
      // The default font has no "|", "<" or ">" of its own at these codes.
      case '|': out += "\\textbar{}"; break;
      case '<': out += "\\textless{}"; break;
      case '>': out += "\\textgreater{}"; break;
      default: out += ch;
    }
  }
  return out;
}

void CollapseLatexCarets(std::string& text) {
  // TeX reads two carets in a row as the start of a character code. The position does not advance
  // after an erase, so a longer run also shrinks to a single caret: ^^^^ becomes ^.
  for (std::size_t p = text.find("^^"); p != std::string::npos; p = text.find("^^", p)) text.erase(p, 1);
}

void EscapeLatexMathText(std::string& text) {
  // Typed backslashes are parked first, because the following steps add backslashes that must stay
  // commands. They come back in the last step: a_b\c ends as a\_b\backslash c.
  std::replace(text.begin(), text.end(), '\\', kLatexBackslash);
  CollapseLatexCarets(text);
  ProtectLatexSpecials(text, true);
  // Protecting leaves a final ampersand plain, so it is parked here for the next call to escape it
  // like the others.
  if (!text.empty() && text.back() == '&') text.back() = kLatexAmpersand;
  ProtectLatexSpecials(text, false);
  ReplaceAll(text, "_", "\\_");
  ReplaceAll(text, "~", "\\sim ");
  ReplaceAll(text, std::string(1, kLatexBackslash), "\\backslash ");
}

namespace {

// The LaTeX letter of a Greek code point ("" when it is none); latin tells
// that the capital is written as a Latin letter.
std::string_view GreekLetterCommand(char32_t c, bool& latin) {
  // Indexed from U+03B1, with the final sigma in its place before sigma, so the order and the
  // count of 25 must match the Unicode block.
  static constexpr std::array<std::string_view, 25> kSmall{
      "alpha", "beta", "gamma", "delta", "epsilon", "zeta",    "eta", "theta", "iota",
      "kappa", "lambda", "mu",  "nu",    "xi",      "o",       "pi",  "rho",   "varsigma",
      "sigma", "tau",    "upsilon", "varphi", "chi", "psi",    "omega"};
  // Indexed from U+0391. The empty entry stands at U+03A2, which is not assigned; it makes the
  // caller treat that code as not Greek.
  static constexpr std::array<std::string_view, 25> kCapital{
      "A",      "B",     "Gamma", "Delta", "E",   "Z",   "H",     "Theta", "I",
      "K",      "Lambda", "M",    "N",     "Xi",  "O",   "Pi",    "P",     "",
      "Sigma",  "T",     "Upsilon", "Phi", "X",   "Psi", "Omega"};
  latin = false;
  if (c >= 0x3B1 && c <= 0x3C9) return kSmall[c - 0x3B1];
  if (c >= 0x391 && c <= 0x3A9) {
    const std::string_view n = kCapital[c - 0x391];
    // One-letter entries are capitals that look like a Latin letter and have no command in
    // standard LaTeX, so the caller sets them as text.
    latin = n.size() == 1;
    return n;
  }
  switch (c) {
    case 0x3D1: return "vartheta";
    case 0x3D5: return "phi";
    case 0x3D6: return "varpi";
    default: return {};
  }
}

}  // namespace

namespace {

// One code point of text read at i (advanced past it): UTF-8, or a byte that
// starts no valid sequence read as code page 1252.
char32_t NextCodePoint(std::string_view s, std::size_t& i) {
  const auto b = static_cast<unsigned char>(s[i]);
  // The number of continuation bytes the first byte announces: 0 for ASCII, -1 for a byte that
  // cannot start a sequence.
  const int n = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
  // The bound makes sure the whole sequence lies inside the text; a sequence cut off at the end
  // falls through to the single-byte reading.
  if (n > 0 && i + static_cast<std::size_t>(n) < s.size()) {
    // Keeps the payload bits of the first byte; each continuation byte then adds six. C3 A9 gives
    // 3, then 3 * 64 + 0x29 = 0xE9.
    char32_t cp = n == 1 ? (b & 0x1F) : n == 2 ? (b & 0x0F) : (b & 0x07);
    bool ok = true;
    for (int k = 1; k <= n && ok; ++k) {
      const auto d = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
      ok = (d & 0xC0) == 0x80;
      cp = (cp << 6) | (d & 0x3F);
    }
    // Rejects code points written with more bytes than they need, such as C0 80 for zero.
    const char32_t least = n == 1 ? 0x80 : n == 2 ? 0x800 : 0x10000;
    if (ok && cp >= least && cp <= 0x10FFFF) {
      i += static_cast<std::size_t>(n) + 1;
      return cp;
    }
  }
  // After a failed sequence just one byte is consumed, so the bytes behind it are each tried
  // afresh.
  ++i;
  if (b < 0x80) return b;
  // Code page 1252 (0x80..0x9F hold letters of their own).
  static constexpr char16_t k80[32] = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                       0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
                                       0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                       0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
  // From 0xA0 up code page 1252 agrees with Latin-1, where the byte is the code point. Unassigned
  // bytes below that give U+FFFD.
  return b < 0xA0 ? k80[b - 0x80] : b;
}

// The accent command of a letter and its base letter, for the letters of the
// Latin-1 and Latin Extended-A blocks that the default font encoding (OT1)
// can set; letters it lacks (ogonek, stroke) answer false.
bool AccentedLetter(char32_t c, char& accent, char& base) {
  // Each entry is the accent command followed by the base letter, and an empty one means no accent
  // form. U+00C9 is entry 9, "'E", which LatexAsciiText writes as \mbox{\'{E}}.
  static constexpr const char* kLatin1[64] = {
      "`A", "'A", "^A", "~A", "\"A", "rA", "",   "cC", "`E", "'E", "^E", "\"E", "`I", "'I", "^I", "\"I",
      "",   "~N", "`O", "'O", "^O", "~O", "\"O", "",   "",   "`U", "'U", "^U", "\"U", "'Y", "",   "",
      "`a", "'a", "^a", "~a", "\"a", "ra", "",   "cc", "`e", "'e", "^e", "\"e", "`i", "'i", "^i", "\"i",
      "",   "~n", "`o", "'o", "^o", "~o", "\"o", "",   "",   "`u", "'u", "^u", "\"u", "'y", "",   "\"y"};
  static constexpr const char* kExtendedA[128] = {
      "=A", "=a", "uA", "ua", "", "", "'C", "'c", "^C", "^c", ".C", ".c", "vC", "vc", "vD", "vd",
      "", "", "=E", "=e", "uE", "ue", ".E", ".e", "", "", "vE", "ve", "^G", "^g", "uG", "ug",
      ".G", ".g", "cG", "cg", "^H", "^h", "", "", "~I", "~i", "=I", "=i", "uI", "ui", "", "",
      ".I", "", "", "", "^J", "^j", "cK", "ck", "", "'L", "'l", "cL", "cl", "vL", "vl", "",
      "", "", "", "'N", "'n", "cN", "cn", "vN", "vn", "", "", "", "=O", "=o", "uO", "uo",
      "HO", "Ho", "", "", "'R", "'r", "cR", "cr", "vR", "vr", "'S", "'s", "^S", "^s", "cS", "cs",
      "vS", "vs", "cT", "ct", "vT", "vt", "", "", "~U", "~u", "=U", "=u", "uU", "uu", "rU", "ru",
      "HU", "Hu", "", "", "^W", "^w", "^Y", "^y", "\"Y", "'Z", "'z", ".Z", ".z", "vZ", "vz", "",
  };
  const char* e = c >= 0xC0 && c <= 0xFF    ? kLatin1[c - 0xC0]
                  : c >= 0x100 && c <= 0x17F ? kExtendedA[c - 0x100]
                                             : "";
  // accent and base are left unchanged here, so they may be used only after a true result.
  if (*e == '\0') return false;
  accent = e[0];
  base = e[1];
  return true;
}

// The LaTeX of a code point that has no accent form; "" when none.
std::string_view LatexOfCodePoint(char32_t c) {
  // Text-only commands stand in \mbox and mathematical ones in \ensuremath, so that the result
  // works both inside and outside a formula.
  switch (c) {
    case 0xA0: return "~";
    case 0xA1: return "\\mbox{!`}";
    case 0xA2: return "\\mbox{\\textcent}";
    case 0xA3: return "\\mbox{\\pounds}";
    case 0xA4: return "\\mbox{\\textcurrency}";
    case 0xA5: return "\\mbox{\\textyen}";
    case 0xA6: return "\\mbox{\\textbrokenbar}";
    case 0xA7: return "\\mbox{\\S}";
    case 0xA8: return "\\mbox{\\textasciidieresis}";
    case 0xA9: return "\\mbox{\\copyright}";
    case 0xAA: return "\\mbox{\\textordfeminine}";
    case 0xAB: return "\\ensuremath{\\ll}";
    case 0xAC: return "\\ensuremath{\\neg}";
    case 0xAD: return "-";
    case 0xAE: return "\\mbox{\\textregistered}";
    case 0xAF: return "\\mbox{\\textasciimacron}";
    // The empty group gives the raised sign a base of its own, so it does not clash with a
    // superscript already on the character before it.
    case 0xB0: return "\\ensuremath{{}^{\\circ}}";
    case 0xB1: return "\\ensuremath{\\pm}";
    case 0xB2: return "\\ensuremath{{}^{2}}";
    case 0xB3: return "\\ensuremath{{}^{3}}";
    case 0xB4: return "\\mbox{\\textasciiacute}";
    case 0xB5: return "\\mbox{\\textmu}";
    case 0xB6: return "\\mbox{\\P}";
    case 0xB7: return "\\ensuremath{\\cdot}";
    case 0xB8: return "\\mbox{\\c{}}";
    case 0xB9: return "\\ensuremath{{}^{1}}";
    case 0xBA: return "\\mbox{\\textordmasculine}";
    case 0xBB: return "\\ensuremath{\\gg}";
    case 0xBC: return "\\mbox{\\textonequarter}";
    case 0xBD: return "\\mbox{\\textonehalf}";
    case 0xBE: return "\\mbox{\\textthreequarters}";
    case 0xBF: return "\\mbox{?`}";
    case 0xC6: return "\\mbox{\\AE}";
    case 0xD7: return "\\ensuremath{\\times}";
    case 0xD8: return "\\mbox{\\O}";
    case 0xDF: return "\\mbox{\\ss}";
    case 0xE6: return "\\mbox{\\ae}";
    case 0xF7: return "\\ensuremath{\\div}";
    case 0xF8: return "\\mbox{\\o}";
    case 0x131: return "\\mbox{\\i}";
    case 0x141: return "\\mbox{\\L}";
    case 0x142: return "\\mbox{\\l}";
    case 0x152: return "\\mbox{\\OE}";
    case 0x153: return "\\mbox{\\oe}";
    case 0x192: return "\\ensuremath{f}";
    case 0x2C6: return "\\mbox{\\textasciicircum}";
    case 0x2DC: return "\\mbox{\\textasciitilde}";
    case 0x2002: case 0x2003: case 0x2009: case 0x200A: case 0x202F: return "~";
    case 0x2010: case 0x2011: return "-";
    case 0x2012: case 0x2013: return "\\mbox{--}";
    case 0x2014: case 0x2015: return "\\mbox{---}";
    case 0x2016: return "\\ensuremath{\\|}";
    case 0x2018: return "\\mbox{`}";
    case 0x2019: return "\\mbox{'}";
    case 0x201A: return "\\mbox{,}";
    case 0x201C: return "\\mbox{``}";
    case 0x201D: return "\\mbox{''}";
    case 0x201E: return "\\mbox{,,}";
    case 0x2020: return "\\mbox{\\dag}";
    case 0x2021: return "\\mbox{\\ddag}";
    case 0x2022: return "\\ensuremath{\\bullet}";
    case 0x2026: return "\\ensuremath{\\ldots}";
    case 0x2030: return "\\mbox{\\textperthousand}";
    case 0x2032: return "\\ensuremath{{}^{\\prime}}";
    case 0x2033: return "\\ensuremath{{}^{\\prime\\prime}}";
    case 0x2039: return "\\ensuremath{<}";
    case 0x203A: return "\\ensuremath{>}";
    case 0x2070: return "\\ensuremath{{}^{0}}";
    case 0x2071: return "\\ensuremath{{}^{i}}";
    case 0x207A: return "\\ensuremath{{}^{+}}";
    case 0x207B: return "\\ensuremath{{}^{-}}";
    case 0x207F: return "\\ensuremath{{}^{n}}";
    case 0x20AC: return "\\mbox{\\texteuro}";
    case 0x2103: return "\\ensuremath{{}^{\\circ}}C";
    case 0x2109: return "\\ensuremath{{}^{\\circ}}F";
    case 0x2113: return "\\ensuremath{\\ell}";
    case 0x2122: return "\\mbox{\\texttrademark}";
    case 0x2126: return "\\ensuremath{\\Omega}";
    case 0x212B: return "\\mbox{\\AA}";
    case 0x2190: return "\\ensuremath{\\leftarrow}";
    case 0x2191: return "\\ensuremath{\\uparrow}";
    case 0x2192: return "\\ensuremath{\\rightarrow}";
    case 0x2193: return "\\ensuremath{\\downarrow}";
    case 0x2194: return "\\ensuremath{\\leftrightarrow}";
    case 0x21D0: return "\\ensuremath{\\Leftarrow}";
    case 0x21D2: return "\\ensuremath{\\Rightarrow}";
    case 0x21D4: return "\\ensuremath{\\Leftrightarrow}";
    case 0x2200: return "\\ensuremath{\\forall}";
    case 0x2202: return "\\ensuremath{\\partial}";
    case 0x2203: return "\\ensuremath{\\exists}";
    case 0x2205: return "\\ensuremath{\\emptyset}";
    case 0x2206: return "\\ensuremath{\\Delta}";
    case 0x2207: return "\\ensuremath{\\nabla}";
    case 0x2208: return "\\ensuremath{\\in}";
    case 0x2209: return "\\ensuremath{\\notin}";
    case 0x220F: return "\\ensuremath{\\prod}";
    case 0x2211: return "\\ensuremath{\\sum}";
    case 0x2212: return "\\ensuremath{-}";
    case 0x2213: return "\\ensuremath{\\mp}";
    case 0x2215: return "/";
    case 0x2217: return "\\ensuremath{\\ast}";
    case 0x2218: return "\\ensuremath{\\circ}";
    case 0x2219: case 0x22C5: return "\\ensuremath{\\cdot}";
    case 0x221A: return "\\ensuremath{\\surd}";
    case 0x221D: return "\\ensuremath{\\propto}";
    case 0x221E: return "\\ensuremath{\\infty}";
    case 0x2220: return "\\ensuremath{\\angle}";
    case 0x2223: return "\\ensuremath{\\mid}";
    case 0x2225: return "\\ensuremath{\\parallel}";
    case 0x2227: return "\\ensuremath{\\wedge}";
    case 0x2228: return "\\ensuremath{\\vee}";
    case 0x2229: return "\\ensuremath{\\cap}";
    case 0x222A: return "\\ensuremath{\\cup}";
    case 0x222B: return "\\ensuremath{\\int}";
    case 0x222E: return "\\ensuremath{\\oint}";
    case 0x2234: return "\\ensuremath{\\therefore}";
    case 0x223C: return "\\ensuremath{\\sim}";
    case 0x2245: return "\\ensuremath{\\cong}";
    case 0x2248: return "\\ensuremath{\\approx}";
    case 0x2260: return "\\ensuremath{\\neq}";
    case 0x2261: return "\\ensuremath{\\equiv}";
    case 0x2264: return "\\ensuremath{\\leq}";
    case 0x2265: return "\\ensuremath{\\geq}";
    case 0x226A: return "\\ensuremath{\\ll}";
    case 0x226B: return "\\ensuremath{\\gg}";
    case 0x2282: return "\\ensuremath{\\subset}";
    case 0x2283: return "\\ensuremath{\\supset}";
    case 0x2286: return "\\ensuremath{\\subseteq}";
    case 0x2287: return "\\ensuremath{\\supseteq}";
    case 0x2295: return "\\ensuremath{\\oplus}";
    case 0x2297: return "\\ensuremath{\\otimes}";
    case 0x22A5: return "\\ensuremath{\\perp}";
    case 0x2300: return "\\ensuremath{\\emptyset}";
    case 0x25A1: return "\\ensuremath{\\Box}";
    case 0x25B3: return "\\ensuremath{\\triangle}";
    default: return {};
  }
}

}  // namespace

// Turns text into pure ASCII by trying accents, the symbol table, Greek letters and raised or
// lowered digits in turn. ASCII passes unchanged, so LaTeX already in the text survives. What
// finds no form becomes "?" and is added to untypeset, which may be null.
std::string LatexAsciiText(std::string_view text, std::string* untypeset) {
  std::string out;
  out.reserve(text.size() + 16);
  for (std::size_t i = 0; i < text.size();) {
    // Remembers where the character began, as NextCodePoint moves i past it and its original bytes
    // may be needed below.
    const std::size_t start = i;
    const char32_t c = NextCodePoint(text, i);
    if (c < 0x80) {
      out += static_cast<char>(c);
      continue;
    }
    char accent = 0, base = 0;
    if (AccentedLetter(c, accent, base)) {
      out += "\\mbox{\\";
      out += accent;
      out += '{';
      // An accent over an i stands on the dotless i.
      out += base == 'i' && accent != '.' ? std::string("\\i") : std::string(1, base);
      out += "}}";
      continue;
    }
    if (const std::string_view l = LatexOfCodePoint(c); !l.empty()) {
      out += l;
      continue;
    }
    bool latin = false;
    if (const std::string_view g = GreekLetterCommand(c, latin); !g.empty()) {
      out += latin ? "\\mbox{" + std::string(g) + "}" : "\\ensuremath{\\" + std::string(g) + "}";
      continue;
    }
    // The digit is the distance from U+2070: U+2074 gives 4. Raised 0 to 3 have codes elsewhere or
    // entries of their own and were handled by LatexOfCodePoint.
    if (c >= 0x2074 && c <= 0x2079) {  // superscript digits 4..9
      out += "\\ensuremath{{}^{" + std::string(1, static_cast<char>('0' + (c - 0x2070))) + "}}";
      continue;
    }
    if (c >= 0x2080 && c <= 0x2089) {  // subscript digits
      out += "\\ensuremath{{}_{" + std::string(1, static_cast<char>('0' + (c - 0x2080))) + "}}";
      continue;
    }
    // These take no space in print, so they are dropped without a question mark or an entry in the
    // list.
    if (c == 0x200B || c == 0x200C || c == 0x200D || c == 0xFEFF) continue;  // zero-width
    out += '?';
    if (untypeset != nullptr) {
      std::string letter;
      // A length of one means the byte was read as code page 1252 and is not valid UTF-8, so the
      // letter is encoded anew; otherwise its own bytes are copied.
      if (c == 0xFFFD || i - start == 1) AppendUtf8(letter, c);
      else letter.assign(text.substr(start, i - start));
      // Blanks on both sides make the search compare whole entries, so each letter is listed once.
      // The list is added to, not cleared, so one string can collect the letters of several calls.
      const std::string padded = " " + *untypeset + " ";
      if (padded.find(" " + letter + " ") == std::string::npos) {
        if (!untypeset->empty()) *untypeset += ' ';
        *untypeset += letter;
      }
    }
  }
  return out;
}

// Numbers outside the table fall back to black. The bound must be changed together with the
// array's size.
std::string_view TextColorName(int colorNo) {
  static constexpr std::array<std::string_view, 17> kNames{
      "black", "blue", "red",  "green",   "purple", "brown", "yellow", "green", "olive",
      "cyan",  "gray", "fuchsia", "navy", "teal",   "silver", "orange", "white"};
  return colorNo >= 0 && colorNo < 17 ? kNames[static_cast<std::size_t>(colorNo)] : "black";
}

// The three colour tables number their colours differently: 1 is blue for text, yellow for a
// highlight and aqua for a cell, so a number must go to the function of its own kind.
std::string_view HighlightColorName(int colorNo) {
  static constexpr std::array<std::string_view, 10> kNames{
      "white", "yellow", "silver", "teal", "aqua", "fuchsia", "red", "green", "olive", "navy"};
  return colorNo >= 0 && colorNo < 10 ? kNames[static_cast<std::size_t>(colorNo)] : "white";
}

// As with highlights, an unknown number gives white, which leaves the background blank on white
// paper.
std::string_view CellColorName(int colorNo) {
  static constexpr std::array<std::string_view, 8> kNames{
      "white", "aqua", "gray", "yellow", "teal", "fuchsia", "lime", "buff"};
  return colorNo >= 0 && colorNo < 8 ? kNames[static_cast<std::size_t>(colorNo)] : "white";
}

}  // namespace zor
