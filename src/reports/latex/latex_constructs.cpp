// Construct rules of the LaTeX equation translator. Like the text rules, each
// walks its statement forward: what a rule writes is passed over, never
// searched again, so every loop is bounded by the statement's length.
#include "reports/latex/latex_constructs.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>

#include "core/catalogue.h"
#include "core/errors.h"
#include "core/numtext.h"
#include "core/textutil.h"
#include "equations/routines.h"
#include "reports/latex/latex_out.h"
#include "reports/latex/latex_preamble.h"
#include "solver/outside_calls.h"
#include "solver/outside_compile.h"
#include "units/unitexpr.h"

namespace zor {
namespace {

bool In(std::string_view set, char ch) { return set.find(ch) != std::string_view::npos; }

// Thin forwarder that keeps the calls below short; like std::string::find it takes a start offset
// and gives npos when nothing matches, and the loops below rely on that to end.
std::size_t FindNoCase(const std::string& text, std::string_view upperWord, std::size_t from = 0) {
  return LatexFindNoCase(text, upperWord, from);
}

// The ')' that closes the '(' at open (nested parentheses counted); npos when
// it is not closed.
std::size_t MatchingParen(const std::string& text, std::size_t open) {
  // text[open] must be the '(' itself, since the count starts from it. In "a(b(c)d)" with open = 1
  // the depth runs 1, 2, 1, 0 and the result is 7.
  int depth = 0;
  for (std::size_t i = open; i < text.size(); ++i) {
    if (text[i] == '(') ++depth;
    else if (text[i] == ')' && --depth == 0) return i;
  }
  return std::string::npos;
}

// Gives text.size() when the blanks run to the end, so a caller has to check the bound before it
// reads the character there.
std::size_t SkipBlanks(const std::string& text, std::size_t i) {
  while (i < text.size() && text[i] == ' ') ++i;
  return i;
}

// A prefix test without a word boundary: "ENDIF" passes for "END" as well, which is why
// IndentLatexLine also looks at the character after END when it decides whether a routine closes.
// A text shorter than the word compares unequal.
bool StartsWithWord(const std::string& upperTrimmed, std::string_view word) {
  return upperTrimmed.compare(0, word.size(), word) == 0;
}

// The conversion factor as the shortest decimal text that reads back as it.
std::string ShortestFactorText(double factor) {
  // The shortest form of a double needs at most 24 characters, so 40 are enough and the error code
  // of to_chars is not looked at.
  char buf[40];
  auto r = std::to_chars(buf, buf + sizeof buf, factor);
  std::string s(buf, r.ptr);
  // to_chars writes the exponent with a small 'e'; ConvertToLatex splits the text at a capital
  // one.
  for (char& ch : s)
    if (ch == 'e') ch = 'E';
  return s;
}

}  // namespace

// Levels count from 1, so level n is entry n - 1. A level of 0 or less, or one not set so far,
// reads as false instead of running out of the vector.
bool LatexNesting::ElseFlag(int level) const {
  return level >= 1 && static_cast<std::size_t>(level) <= elseFlags.size() &&
         elseFlags[static_cast<std::size_t>(level - 1)];
}

// Grows the list on demand, with false for the levels in between, and ignores a level below 1.
// KeywordsToLatex passes ifDepth + elseCount, which is 0 for an Else without an open If.
void LatexNesting::SetElseFlag(int level, bool on) {
  if (level < 1) return;
  if (elseFlags.size() < static_cast<std::size_t>(level)) elseFlags.resize(static_cast<std::size_t>(level), false);
  elseFlags[static_cast<std::size_t>(level - 1)] = on;
}

// Takes the quoted strings out in reading order and leaves one marker character for each, so that
// the rules run afterwards cannot change what stands between the quotes. StringConstantsToLatex
// pairs markers and entries by position alone, so nothing in between may reorder or drop a marker.
// A quote is closed by the very next one: 'a''b' yields two entries. An unpaired last quote stays
// in the text.
void ExtractStringConstants(std::string& text, std::deque<std::string>& strings) {
  for (;;) {
    std::size_t open = text.find('\'');
    if (open == std::string::npos) return;
    std::size_t close = text.find('\'', open + 1);
    if (close == std::string::npos) return;
    strings.push_back(text.substr(open + 1, close - open - 1));
    text.replace(open, close - open + 1, 1, kLatexStringConst);
  }
}

// Puts the strings back, the first entry at the first marker, each escaped and wrapped in
// "\SC{...}". The deque is empty on return whether or not the markers sufficed.
void StringConstantsToLatex(std::string& text, std::deque<std::string>& strings) {
  std::size_t from = 0;
  while (!strings.empty()) {
    std::size_t p = text.find(kLatexStringConst, from);
    std::string entry = std::move(strings.front());
    strings.pop_front();
    if (p == std::string::npos) break;
    // A string prints as it stands, every character of it.
    std::replace(entry.begin(), entry.end(), kLatexBackslash, '\\');
    const std::string escaped = LatexEscapeText(entry);
    std::string out = "\\SC{" + escaped + "}";
    text.replace(p, 1, out);
    // The search resumes behind the inserted text, so a marker character that came from a string's
    // own contents is not filled with the next entry.
    from = p + out.size();
  }
  // Entries left without a marker are dropped; kept, they would be paired with the markers of a
  // later text.
  strings.clear();
}

// Turns Factorial(5) into "5!" and Factorial(n+1) into "(n+1)!". At most ten matches are looked
// at, and a match refused as part of a longer name uses up a round too. A call whose parenthesis
// is not closed ends the search and stays as written.
void FactorialToLatex(std::string& text, const LatexContext& c) {
  // The group markers that FunctionCallToLatex puts around arguments count as delimiters too, so a
  // name that directly follows one is still seen as a whole name.
  const std::string match = c.nameDelimiters + kLatexGroupOpen + kLatexGroupClose;
  static constexpr std::string_view kWord = "FACTORIAL";
  std::size_t from = 0;
  for (int round = 0; round < 10; ++round) {
    std::size_t p = FindNoCase(text, kWord, from);
    if (p == std::string::npos) break;
    std::size_t after = p + kWord.size();
    if (after >= text.size()) break;
    std::size_t open = SkipBlanks(text, after);
    bool counts = (p == 0 || In(match, text[p - 1])) && open < text.size() && text[open] == '(';
    if (!counts) {
      from = p + 1;
      continue;
    }
    std::size_t close = MatchingParen(text, open);
    if (close == std::string::npos) break;
    std::string arg = text.substr(open + 1, close - open - 1);
    // An argument with an operator keeps its parentheses, since "n+1!" would read as n + (1!).
    std::string out = arg.find_first_of("+-*/^") != std::string::npos ? "(" + arg + ")!" : arg + "!";
    text.replace(p, close + 1 - p, out);
    from = p;  // the argument may hold a further call
  }
}

// Replaces each Convert(from, to) by its numeric factor and the units as a fraction between bars.
// With a factor of 0.3048, Convert(ft, m) becomes 0.3048 followed by m over ft. The factor is
// worked out here, so the printed text carries the number and not the call.
void ConvertToLatex(std::string& text, const LatexContext& c) {
  static constexpr std::string_view kTemp = "CONVERTTEMP";
  // Names holding ConvertTemp would match the search for CONVERT below. Changing the first letter
  // to 'T' hides them until the loop after the main one writes "ConvertTemp" back.
  for (std::size_t p = FindNoCase(text, kTemp); p != std::string::npos; p = FindNoCase(text, kTemp, p + 1))
    text[p] = 'T';
  static constexpr std::string_view kWord = "CONVERT";
  std::size_t from = 0;
  for (;;) {
    std::size_t p = FindNoCase(text, kWord, from);
    if (p == std::string::npos || p + kWord.size() >= text.size()) break;
    std::size_t after = p + kWord.size();
    // Part of a longer name (converter1): not a call; the search goes on after it.
    if (!In(c.nameDelimiters, text[after])) {
      from = p + 1;
      continue;
    }
    std::size_t open = SkipBlanks(text, after);
    // With the blanks gone, after is the position of the '(' itself. If they ran to the end of the
    // text, text[after] reads the terminating null character, which is not '(', and the match is
    // passed over.
    text.erase(after, open - after);
    if (text[after] != '(') {
      from = p + 1;
      continue;
    }
    std::size_t close = MatchingParen(text, after);
    if (close == std::string::npos) break;
    std::string args = text.substr(after + 1, close - after - 1);
    std::size_t sep = args.find(c.listSeparator);
    // Without a list separator the whole argument is the first unit and the second stays empty.
    std::string from1 = TrimBlanks(sep == std::string::npos ? args : args.substr(0, sep));
    std::string to1 = sep == std::string::npos ? std::string() : TrimBlanks(args.substr(sep + 1));
    // The lookup gets the unit texts with '$' and '%' in place of their markers; the two
    // replacements at the end of the function turn these characters back into markers.
    for (std::string* u : {&from1, &to1}) {
      std::size_t d = u->find(kLatexDollar);
      if (d != std::string::npos) (*u)[d] = '$';
      std::size_t q = u->find(kLatexPercent);
      if (q != std::string::npos) (*u)[q] = '%';
    }
    double factor = 1.0;
    std::string factorText;
    {
      PriorError prior;  // the lookup's own error is cleared, the caller's kept
      // A missing unit is looked up as "1". When the lookup fails the factor is set to 1 again,
      // whatever the call left in it, and the units are still printed.
      if (!TryConversionFactor(from1.empty() ? "1" : from1, to1.empty() ? "1" : to1, factor))
        factor = 1.0;
      ClearError();
      prior.Restore();
    }
    factorText = ShortestFactorText(factor);
    std::size_t e = factorText.find('E');
    if (e != std::string::npos) {
      // Rewrites E notation as a power of ten, without a plus sign or leading zeros: "1E-05"
      // splits into "1" and "-05" and gives "1\times 10^(-5)", while "1E+06" goes through "06" to
      // "1\times 10^(6)". An exponent that is empty or zero leaves the mantissa alone.
      std::string mant = factorText.substr(0, e), exp = factorText.substr(e + 1);
      if (!exp.empty() && (exp[0] == '+' || exp[0] == '0')) exp.erase(0, 1);
      if (exp.compare(0, 2, "-0") == 0) exp.erase(1, 1);
      if (exp.size() > 1 && exp[0] == '0') exp.erase(0, 1);
      double expValue = 0;
      bool zero = exp.empty() || (TryParseReal(exp, expValue) && expValue == 0);
      factorText = zero ? mant : mant + "\\times 10^(" + exp + ")";
    }
    factorText += "\\ ";
    for (std::string* u : {&from1, &to1}) {
      // A '/' within a unit is written as a marker, because DivisionsToFrac would take a plain one
      // for a quotient; that function turns the marker back into '/' at its end. The '-' in a unit
      // is a product sign here, so "kg-K" prints with a centred dot.
      std::replace(u->begin(), u->end(), '/', kLatexSlash);
      ReplaceAll(*u, "-", " \\cdot ");
    }
    if (to1.empty()) to1 = "1";
    // Without a source unit there is nothing to divide by, so the target unit is printed alone and
    // not as a fraction.
    std::string body = from1.empty()
        ? std::string(" \\left") + kLatexFactorBar + factorText + "{\\rm " + to1 + "} \\right" + kLatexFactorBar
        : std::string(" \\left") + kLatexFactorBar + factorText + "\\frac {\\rm{" + to1 + "}}{\\rm{" + from1 +
              "}}\\right" + kLatexFactorBar;
    std::string out = "\\rm {" + body + "}";
    text.replace(p, close + 1 - p, out);
    from = p + out.size();
  }
  // Undoes the masking from the top of the function. Both spellings have 11 letters, so the
  // replacement does not move the text behind it.
  for (std::size_t p = FindNoCase(text, "TONVERTTEMP"); p != std::string::npos;
       p = FindNoCase(text, "TONVERTTEMP", p + 1))
    text.replace(p, 11, "ConvertTemp");
  std::replace(text.begin(), text.end(), '$', kLatexDollar);
  std::replace(text.begin(), text.end(), '%', kLatexPercent);
}

// Takes the first '/' of the text, walks left for the start of its numerator and right for the end
// of its denominator, and replaces both by "\frac" or, for two simple operands, by a slash on the
// line. Then it starts over from the beginning until no '/' is left.
void DivisionsToFrac(std::string& text, const LatexContext& c) {
  auto opening = [](char ch) { return ch == '(' || ch == '[' || ch == kLatexUnitBracket || ch == '{'; };
  auto closing = [](char ch) { return ch == ')' || ch == ']' || ch == '}'; };
  // Which of the three depths a bracket character counts in.
  auto kind = [](char ch) {
    // Parentheses, braces and the remaining brackets are counted apart, so a closing bracket of
    // one kind cannot balance an opening one of another.
    if (ch == '(' || ch == ')') return 0;
    if (ch == '{' || ch == '}') return 2;
    return 1;
  };
  // The outer parentheses go only when the first one is closed by the last character: "(a+b)"
  // becomes "a+b", but "(a)+(b)" stays, since there the first pair ends earlier.
  auto stripParens = [](std::string& s) {
    if (s.size() >= 2 && s.front() == '(' && MatchingParen(s, 0) == s.size() - 1) s = s.substr(1, s.size() - 2);
  };
  // Says whether the operand is free of name delimiters, and as a side effect wraps a plain name
  // of two or more characters in "\V{...}". Numbers, and names that already hold a subscript, a
  // bar or a command, are left as they are. It is therefore called for both operands, even when
  // the first is not simple.
  auto simple = [&](std::string& s) {
    if (s.find_first_of(c.nameDelimiters) != std::string::npos) return false;
    if (s.size() >= 2 && s.find_first_of("_|\\") == std::string::npos && !IsDigit(s[0])) s = "\\V{" + s + "}";
    return true;
  };
  // Each round replaces one '/' of the text and writes none.
  for (std::size_t slash = text.find('/'); slash != std::string::npos; slash = text.find('/')) {
    int depth[3] = {0, 0, 0};
    std::size_t start = 0;
    // Going left, a closing bracket lowers its depth and an opening one raises it. A depth above
    // zero means that the bracket encloses the '/', so the numerator starts just behind it: in
    // "(a/b)" it is "a".
    for (std::size_t k = slash; k-- > 0;) {
      char ch = text[k];
      if (opening(ch)) {
        if (++depth[kind(ch)] > 0) {
          start = k + 1;
          break;
        }
      } else if (closing(ch)) {
        --depth[kind(ch)];
      } else if (In(c.operandDelimiters, ch) && ch != '^' && depth[0] == 0 && depth[1] == 0 &&
                 depth[2] == 0 && k != slash - 1) {
        start = k + 1;
        break;
      }
    }
    std::size_t numStart = start;
    while (numStart < slash && text[numStart] == ' ') ++numStart;
    std::string num = text.substr(numStart, slash - numStart);
    depth[0] = depth[1] = depth[2] = 0;
    std::size_t end = slash + 1;
    for (; end < text.size(); ++end) {
      char ch = text[end];
      if (opening(ch)) {
        ++depth[kind(ch)];
      } else if (closing(ch)) {
        // Going right, a closing bracket without a partner belongs to a group around the whole
        // quotient and ends the denominator without being taken into it.
        if (--depth[kind(ch)] < 0) break;
      } else if (In(c.operandDelimiters, ch) && ch != '^' && ch != ' ' && depth[0] == 0 &&
                 depth[1] == 0 && depth[2] == 0) {
        break;
      }
    }
    std::string den = text.substr(slash + 1, end - slash - 1);
    stripParens(num);
    stripParens(den);
    const bool numSimple = simple(num);
    const bool denSimple = simple(den);
    std::string out;
    if (numSimple && denSimple) {
      // The slash goes in as a marker; a real '/' would be found by the next round and the loop
      // would not end.
      out = num + kLatexSlash + den;
    } else {
      // Handles a quotient whose numerator is a fraction already. "(a+b)/c/d" is first "\frac
      // {a+b}{ c }/d"; the walk left then stops at the blank after "\frac", so the numerator is
      // "{a+b}{ c }". The "\frac" in front of it becomes the outer one and a new one is written
      // inside: "\frac {\frac {a+b}{ c }}{ d }".
      std::size_t frac = text.find("\\frac");
      if (frac != std::string::npos && frac < numStart && frac + 5 + 1 == numStart)
        out = "{\\frac " + num + "}{ " + den + " }";
      else
        out = "\\frac {" + num + "}{ " + den + " }";
    }
    text.replace(numStart, end - numStart, out);
  }
  // Has to wait until the loop is done. It also restores the slashes that ConvertToLatex marked
  // within units.
  std::replace(text.begin(), text.end(), kLatexSlash, '/');
}

// Replaces the name of each call by latexName and sets a group marker before the '(' and after the
// matching ')'. A match counts when a delimiter, a group marker or the start of the text stands
// before it and a '(' follows, blanks allowed. At most 25 matches are looked at, and an unclosed
// call ends the search.
void FunctionCallToLatex(std::string& text, std::string_view searchName, std::string_view latexName,
                         const LatexContext& c) {
  std::string search = UpperCase(searchName);
  // The text is expected to carry the marker instead of '$', so the name of a string function is
  // searched in the same form.
  std::replace(search.begin(), search.end(), '$', kLatexDollar);
  const std::string match = c.nameDelimiters + kLatexGroupOpen + kLatexGroupClose;
  bool anyCounted = false;
  std::size_t from = 0;
  for (int round = 0; round < 25; ++round) {
    std::size_t p = FindNoCase(text, search, from);
    if (p == std::string::npos) break;
    std::size_t after = p + search.size();
    std::size_t open = SkipBlanks(text, after);
    bool counts = (p == 0 || In(match, text[p - 1])) && open < text.size() && text[open] == '(';
    if (!counts) {
      // A name met first inside a longer word stops the search for the line.
      if (!anyCounted) break;
      from = p + 1;
      continue;
    }
    anyCounted = true;
    std::size_t close = MatchingParen(text, open);
    if (close == std::string::npos) break;
    // The edits run from the back to the front, so that open and p still hold when they are used.
    text.insert(close + 1, 1, kLatexGroupClose);
    text.insert(open, 1, kLatexGroupOpen);
    text.replace(p, after - p, latexName);
    // Continues behind the new name, which may contain the searched one, as "\sin" does for SIN.
    // The arguments are still ahead, so nested calls are found.
    from = p + latexName.size();
  }
}

namespace {
// A routine's name as written: its underscores are characters of the name,
// not subscripts.
std::string RoutineNameToLatex(const std::string& name) {
  std::string out;
  for (char ch : name) {
    out += ch == '_' ? kLatexNameUnderscore : ch;
  }
  // A string function's "$" (and any other special) is escaped with the
  // rest of the text at the end.
  ProtectLatexSpecials(out, true);
  return out;
}
}  // namespace

// Runs FunctionCallToLatex once per known name: first the built-in functions in the form their
// LatexStyle asks for, then the routines, then the outside functions and outside routines. A
// continue within the switch skips the whole catalogue entry, so a name too short for its style is
// left as written.
void FunctionNamesToLatex(std::string& text, const LatexContext& c) {
  const auto& catalogue = FunctionCatalogue();
  for (std::size_t slot = 1; slot < catalogue.size(); ++slot) {
    const FunctionCatalogueRec& f = catalogue[slot];
    const std::string& name = f.Name;
    std::string latex;
    switch (f.LatexStyle) {
      case 1: latex = "\\" + LowerCase(name); break;
      case 3: latex = "\\abs"; break;
      case 2: {
        if (name.empty()) continue;
        // Upright with a capital first letter; a name whose template writes
        // capitals inside it (IntegralValue) keeps them.
        const std::size_t at = FindNoCase(f.Template, name);
        const std::string written = at != std::string::npos ? f.Template.substr(at, name.size()) : std::string();
        const bool mixed = written.size() > 1 && std::any_of(written.begin() + 1, written.end(), [](char ch) {
                             return ch >= 'A' && ch <= 'Z';
                           });
        std::string shown = mixed ? written : std::string(1, UpperAscii(name[0])) + LowerCase(name.substr(1));
        // CONCAT$ and the other string functions: the "$" is escaped with
        // the rest of the text at the end.
        ProtectLatexSpecials(shown, true);
        latex = "\\mbox{" + shown + "}";
        break;
      }
      case -4: {
        // Uses the two characters after the underscore as letter and subscript: a name like
        // Bessel_J0 gives "J_0 ".
        std::size_t u = name.find('_');
        if (u == std::string::npos || u + 2 >= name.size()) continue;
        latex = std::string(1, name[u + 1]) + "_" + name[u + 2] + " ";
        break;
      }
      case 4:
        // The seventh character stands for the whole name, so a shorter name is skipped.
        if (name.size() < 7) continue;
        latex = std::string(1, name[6]);
        break;
      default: continue;
    }
    FunctionCallToLatex(text, name, latex, c);
  }
  // Brings the name to one spelling. The new text still matches the search, which ignores case, so
  // the next search must start at p + 1 or the loop would not end.
  for (std::size_t p = FindNoCase(text, "CONVERTTEMP"); p != std::string::npos;
       p = FindNoCase(text, "CONVERTTEMP", p + 1))
    text.replace(p, 11, "ConvertTemp");
  for (int slot = 1; slot <= RoutineCount(); ++slot) {
    const FuncProcRec* r = Routine(slot);
    if (r == nullptr || r->Name.empty() || IsLatexGreekName(r->Name)) continue;
    std::string search = r->Name;
    // A name whose first underscore is its last character is searched without it, but printed from
    // the full name: "calc_" is looked for as "calc", whereas "my_calc_" is searched as it is.
    if (search.find('_') == search.size() - 1) search.pop_back();
    FunctionCallToLatex(text, search, "\\F{" + RoutineNameToLatex(r->Name) + "}", c);
  }
  for (const auto& f : OutsideFunctions()) {
    if (f->Name.empty()) continue;
    std::string shown = std::string(1, UpperAscii(f->Name[0])) + LowerCase(f->Name.substr(1));
    FunctionCallToLatex(text, f->Name, "\\F{" + RoutineNameToLatex(shown) + "}", c);
  }
  for (const auto& r : OutsideRoutines()) {
    if (r->Name.empty()) continue;
    FunctionCallToLatex(text, r->Name, "\\F{" + RoutineNameToLatex(UpperCase(r->Name)) + "}", c);
  }
}

// Replaces property function names by their macros and sets the first argument in "\F{...}". It
// works on text where the parentheses are already "\left(" with a blank before them, because the
// search is for the name followed by a blank and a backslash.
void PropertyCallsToLatex(std::string& text, const LatexContext& c) {
  // The test below refuses a name that follows a backslash, so this one gets its plain letters
  // back first.
  ReplaceAll(text, "\\sigma_LJ ", "sigma_LJ ");
  for (int slot = 1; slot <= kPropertyFunctionCount; ++slot) {
    const PropertyFunctionRec& prop = PropertyFunctionSlot(slot);
    std::string search = UpperCase(prop.Name);
    std::replace(search.begin(), search.end(), '$', kLatexDollar);
    search += " \\";
    const std::string macro = LatexPropertyMacro(prop.Name);
    std::size_t from = 0;
    for (int round = 0; round < 25; ++round) {
      std::size_t p = FindNoCase(text, search, from);
      if (p == std::string::npos) break;
      from = p + 1;
      // Only a whole name: not the tail of a longer one or of a command.
      if (p > 0 && (IsLetter(text[p - 1]) || IsDigit(text[p - 1]) || text[p - 1] == '_' ||
                    text[p - 1] == '\\'))
        continue;
      // The blank and the backslash at the end of the search text are not part of the name and
      // stay in place.
      std::size_t nameLen = search.size() - 2;
      text.replace(p, nameLen, macro);
      std::size_t open = text.find('(', p + macro.size());
      from = p + macro.size();
      if (open == std::string::npos) continue;
      if (open + 1 < text.size() && text[open + 1] == ' ') text.erase(open + 1, 1);
      std::size_t a = open + 1;
      if (a >= text.size()) continue;
      std::size_t b = a + 1;
      // The first argument ends at a list separator, an underscore, a ')', a backslash or a '$'
      // marker. In "\left(Water,T" it is "Water", which becomes "\F{Water}".
      while (b < text.size() && text[b] != c.listSeparator && text[b] != '_' && text[b] != ')' &&
             text[b] != '\\' && text[b] != kLatexDollar)
        ++b;
      // The brace at the back goes in first, so that a is still valid. After both insertions the
      // closing brace is at b + 3, and the search resumes right after it.
      text.insert(b, "}");
      text.insert(a, "\\F{");
      from = b + 4;
    }
  }
}

// Replaces the first whole-word match by the lower-case keyword in "\K{...}", or in "\KS{...}"
// when a blank comes before it in the line. A match right after '{' is refused, so a keyword
// already converted is not taken again. The result is false when nothing matched, but also for a
// Then or Else with more text behind it, although the text has been changed.
bool KeywordToLatex(std::string& text, std::string_view keyword, const LatexContext& c) {
  const std::string upper = UpperCase(keyword);
  std::size_t from = 0;
  for (;;) {
    std::size_t p = FindNoCase(text, upper, from);
    if (p == std::string::npos) return false;
    std::size_t after = p + upper.size();
    bool counts = (p == 0 || (text[p - 1] != '{' && In(c.nameDelimiters, text[p - 1]))) &&
                  (after == text.size() || In(c.nameDelimiters, text[after]));
    if (!counts) {
      from = p + 1;
      continue;
    }
    const bool inside = text.find(' ') < p;
    std::string out = (inside ? "\\KS{" : "\\K{") + LowerCase(keyword) + "}";
    text.replace(p, upper.size(), out);
    bool found = true;
    auto spaceComparisons = [&] {
      ReplaceAll(text, "<", " <");
      ReplaceAll(text, ">", " >");
    };
    if (upper == "UNTIL" && StartsWithUpper(text, "\\K{UNTIL}")) spaceComparisons();
    if (upper == "THEN" || upper == "ELSE") {
      // A leading If can be plain or already written as "\F{If}" like a function call. Both are
      // brought to the second form, and then the character at index 1 is changed to give "\K{If}".
      if (StartsWithUpper(text, "IF ")) text.replace(0, 2, "\\F{If}");
      if (StartsWith(text, "\\F{If}")) {
        text[1] = 'K';
        spaceComparisons();
      }
      // Looked up again because the edits above may have moved it. "If x>1 Then" opens a block and
      // returns true; "If x>1 Then y=2" is complete on its line and returns false, so
      // KeywordsToLatex does not wait for an EndIf.
      std::size_t end = text.find(out, 0);
      if (end != std::string::npos &&
          text.find_first_not_of(' ', end + out.size()) != std::string::npos)
        found = false;
    }
    return found;
  }
}

// Converts the keywords of one line and carries the nesting over to the next lines through n.
// Lines have to come in document order, since IndentLatexLine takes its indentation from these
// counts.
void KeywordsToLatex(std::string& text, LatexNesting& n, const LatexContext& c) {
  // Leading blanks must go first: KeywordToLatex takes a keyword with a blank before it for one
  // inside the line, and looks for If at position 0. A line of blanks becomes empty.
  text.erase(0, text.find_first_not_of(' ') == std::string::npos ? text.size() : text.find_first_not_of(' '));
  KeywordToLatex(text, "CALL", c);
  KeywordToLatex(text, "MODULE", c);
  if (KeywordToLatex(text, "PROCEDURE", c)) n.insideRoutine = true;
  if (KeywordToLatex(text, "FUNCTION", c)) n.insideRoutine = true;
  KeywordToLatex(text, "GOTO", c);
  KeywordToLatex(text, "PRINT", c);
  if (KeywordToLatex(text, "REPEAT", c)) ++n.repeatDepth;
  if (n.repeatDepth > 0 && KeywordToLatex(text, "UNTIL", c)) --n.repeatDepth;
  // ifDepth counts the open Then branches and elseCount the open Else branches; their sum is the
  // level whose flag says which branch is open. Then gives 1 + 0 with flag 1 false, Else turns
  // that into 0 + 1 with flag 1 true.
  if (KeywordToLatex(text, "THEN", c)) {
    ++n.ifDepth;
    n.SetElseFlag(n.ifDepth + n.elseCount, false);
  }
  if (KeywordToLatex(text, "ELSE", c)) {
    n.SetElseFlag(n.ifDepth + n.elseCount, true);
    if (n.ifDepth > 0) --n.ifDepth;
    ++n.elseCount;
  }
  if (KeywordToLatex(text, "ENDIF", c)) {
    // The flag of the current level tells which count to lower. After Then and Else the level is 0
    // + 1 and its flag is true, so elseCount drops; without an Else it is 1 + 0 with a false flag,
    // and ifDepth drops.
    if (n.ElseFlag(n.ifDepth + n.elseCount)) {
      if (n.elseCount > 0) --n.elseCount;
    } else if (n.ifDepth > 0) {
      --n.ifDepth;
    }
  }
  for (std::size_t p = FindNoCase(text, " FOR "); p != std::string::npos; p = FindNoCase(text, " FOR ", p + 1))
    text.replace(p, 5, "\\KS{\\ \\mbox{for}}");
  for (std::size_t p = FindNoCase(text, " TO "); p != std::string::npos; p = FindNoCase(text, " TO ", p + 1))
    text.replace(p, 4, "\\KS{\\mbox{to}}");
  if (KeywordToLatex(text, "DUPLICATE", c)) ++n.duplicateDepth;
  if (KeywordToLatex(text, "END", c)) {
    // An End closes the innermost Duplicate first. With none open it clears all block counts, so
    // an If or Repeat left open does not indent the text that follows.
    if (n.duplicateDepth > 0) {
      --n.duplicateDepth;
    } else {
      n.elseCount = n.ifDepth = n.repeatDepth = 0;
      n.elseFlags.clear();
      if (n.insideRoutine) {
        n.insideRoutine = false;
        n.spaceBeforeNext = true;
      }
    }
  }
}

// Writes one "\I " per open level ahead of the line. It compares the line with plain keywords and
// expects the counts as they were before KeywordsToLatex handled this line: a closing word such as
// Until is still counted as inside its block, and the subtractions below move it one step out.
void IndentLatexLine(LatexOut& out, const std::string& line, LatexNesting& n, bool& continuation) {
  std::string head = UpperCase(line);
  // For an empty or blank line find_first_not_of gives npos, and min turns that into erasing the
  // whole text.
  head.erase(0, std::min(head.size(), head.find_first_not_of(' ')));
  auto items = [&](int count) {
    for (int i = 0; i < count; ++i) out.Write("\\I ");
  };
  if (continuation) {
    items(1);
    continuation = false;
  }
  if (n.insideRoutine) {
    // The End of the routine itself gets no indentation, but only when no inner block is open.
    // head[3] exists here, because a text that starts with END and is not three characters long is
    // longer.
    bool closes = StartsWithWord(head, "END") && (head.size() == 3 || In(" ;:", head[3])) &&
                  n.duplicateDepth == 0 && n.elseCount == 0 && n.ifDepth == 0 && n.repeatDepth == 0;
    if (!closes) items(1);
    bool elseOrEndif = StartsWithWord(head, "ELSE") || StartsWithWord(head, "ENDIF");
    items(n.ifDepth - (n.ifDepth > 0 && elseOrEndif ? 1 : 0));
    items(n.elseCount - (n.elseCount > 0 && StartsWithWord(head, "ENDIF") ? 1 : 0));
    items(n.repeatDepth - (n.repeatDepth > 0 && StartsWithWord(head, "UNTIL") ? 1 : 0));
  }
  items(n.duplicateDepth - (n.duplicateDepth > 0 && StartsWithWord(head, "END") ? 1 : 0));
}

bool IntegralToLatex(std::string& text, const LatexContext& c) {
  ReplaceAll(text, std::string(1, c.listSeparator) + " ", std::string(1, c.listSeparator));
  static constexpr std::string_view kHead = "INTEGRAL \\LEFT(";
  std::vector<std::size_t> found;
  for (std::size_t p = FindNoCase(text, kHead); p != std::string::npos && found.size() < 2;
       p = FindNoCase(text, kHead, p + 1)) {
    if (p == 0 || In(c.nameDelimiters, text[p - 1])) found.push_back(p);
  }
  if (found.empty()) return false;
  // Of two calls the later one is taken. For a nested pair that is the inner one, so the outer
  // call keeps its head and can be found by a further run.
  const std::size_t p = found.back();
  const std::size_t open = p + kHead.size() - 1;  // the '(' of "\left("
  std::size_t close = MatchingParen(text, open);   // the ')' of its "\right)"
  if (close == std::string::npos) return false;
  std::size_t argsEnd = close;
  // Moves the end back over the six characters of "\right", so that they do not end up in the last
  // argument.
  if (argsEnd >= 6 && text.compare(argsEnd - 6, 7, "\\right)") == 0) argsEnd -= 6;
  std::vector<std::string> args;
  int depth = 0;
  std::size_t a = open + 1;
  for (std::size_t i = open + 1; i < argsEnd; ++i) {
    if (text[i] == '(') ++depth;
    else if (text[i] == ')') --depth;
    else if (text[i] == c.listSeparator && depth == 0) {
      args.push_back(text.substr(a, i - a));
      a = i + 1;
    }
  }
  // The last argument has no separator behind it. Adding it here also means that args has at least
  // one entry, so args[0] below exists even for an empty list.
  args.push_back(text.substr(a, argsEnd - a));
  for (std::string& s : args) s = TrimBlanks(s);
  std::string integrand = args[0];
  std::string var = args.size() > 1 ? args[1] : std::string();
  var = var.substr(0, var.find_first_of(" )"));
  // A sum or difference is bracketed so that the differential applies to all of it.
  if (integrand.find_first_of("+-") != std::string::npos) integrand = "\\left[ " + integrand + " \\right]";
  std::string out = args.size() >= 4
      ? "\\int_{" + args[2] + "}^{" + args[3] + "} " + integrand + "\\mbox{\\ d}" + var
      : "\\int " + integrand + "\\mbox{\\ d}" + var;
  text.replace(p, close + 1 - p, out);
  return true;
}

void ListSeparatorSpacing(std::string& text, const LatexContext& c) {
  std::size_t from = 0;
  for (int k = 0; k < 50; ++k) {
    std::size_t p = text.find(c.listSeparator, from);
    if (p == std::string::npos) break;
    text.insert(p + 1, "\\ ");
    // Steps over the separator and the two characters just inserted. At most 50 separators are
    // spaced.
    from = p + 3;
  }
}

// Sets a derivative with upright d's: with the marker between them, "\V{dT}" and "dx" become
// "\mbox{\rm d}\V{T}/\mbox{\rm d}x". The name before the marker must start with 'd' inside "\V{",
// and a 'd' must follow the marker directly.
void DerivativeToLatex(std::string& text) {
  static constexpr std::string_view kUprightD = "\\mbox{\\rm d}";
  for (std::size_t p = text.find(kLatexBackslash); p != std::string::npos; p = text.find(kLatexBackslash)) {
    text[p] = '/';
    if (p + 1 >= text.size() || text[p + 1] != 'd') break;
    std::size_t v = text.rfind("\\V{", p);
    if (v == std::string::npos || v + 3 >= p || text[v + 3] != 'd') break;
    // Edited from right to left, so that v stays valid until the last insertion.
    text.replace(p + 1, 1, kUprightD);
    text.erase(v + 3, 1);
    text.insert(v, kUprightD);
  }
  // A backslash the derivative rule leaves is printed as itself.
  ReplaceAll(text, std::string(1, kLatexBackslash), "\\backslash ");
}

namespace {
// Removes the first "\left(" after head and the "\right)" that closes it, as the root sign or the
// bars already group the argument: "\sqrt{\left(x+1\right)}" becomes "\sqrt{x+1}". Only the first
// head in the text is treated, and an unclosed pair is left alone.
void DropParensAfter(std::string& text, std::string_view head) {
  std::size_t h = text.find(head);
  if (h == std::string::npos) return;
  std::size_t open = text.find("\\left(", h);
  if (open == std::string::npos) return;
  int depth = 0;
  for (std::size_t i = open; i < text.size(); ++i) {
    if (text.compare(i, 6, "\\left(") == 0) {
      ++depth;
      i += 5;
    } else if (text.compare(i, 7, "\\right)") == 0) {
      if (--depth == 0) {
        // The closing part is erased first, since erasing at open would shift i.
        text.erase(i, 7);
        text.erase(open, 6);
        return;
      }
      i += 6;
    }
  }
}
}  // namespace

void SqrtToLatex(std::string& text) { DropParensAfter(text, "\\sqrt"); }
void AbsToLatex(std::string& text) { DropParensAfter(text, "\\abs{"); }

// Puts the name of a named argument in "\mbox{...}": ",T=5" becomes ",\mbox{T}=5". The search
// starts from list separators, so the first argument is not touched. Texts with Interpolate,
// Differentiate or a converted Sum are left whole.
void NamedArgumentsToLatex(std::string& text, const LatexContext& c) {
  const std::string upper = UpperCase(text);
  if (upper.find("INTERPOLATE") != std::string::npos || upper.find("DIFFERENTIATE") != std::string::npos ||
      upper.find("{SUM}") != std::string::npos)
    return;
  const std::string ends = std::string(1, c.listSeparator) + ")]";
  for (std::size_t sep = text.find(c.listSeparator); sep != std::string::npos;
       sep = text.find(c.listSeparator, sep + 1)) {
    std::size_t end = text.find_first_of(ends, sep + 1);
    if (end == std::string::npos) end = text.size();
    // The '=' of a named argument, not one after a group this argument did
    // not open (A_{i,j} = 3).
    std::size_t eq = std::string::npos;
    int depth = 0;
    for (std::size_t k = sep + 1; k < end && depth >= 0; ++k) {
      if (text[k] == '{') ++depth;
      else if (text[k] == '}') --depth;
      else if (text[k] == '=' && depth == 0) {
        eq = k;
        break;
      }
    }
    if (eq == std::string::npos) continue;
    std::string name = text.substr(sep + 1, eq - sep - 1);
    // Drops the "\V" command and keeps its braces, so "\V{Tx}" goes into the box as "{Tx}".
    for (std::size_t v = FindNoCase(name, "\\V"); v != std::string::npos; v = FindNoCase(name, "\\V", v))
      name.erase(v, 2);
    std::string out = "\\mbox{" + name + "}";
    text.replace(sep + 1, eq - sep - 1, out);
    // Moves sep to the last character of the box, so the next search starts at the '='.
    sep += out.size();
  }
}

}  // namespace zor
