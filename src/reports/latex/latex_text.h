// Text rules of the LaTeX writer: the routines that rewrite the program's own
// notation (names with "_" subscripts and "|" superscripts, "[ ]" indices,
// Greek letter names, name suffixes such as "_dot", numbers with an "E"
// exponent, unit texts) as LaTeX source. Each works in place on one
// UTF-8 text and never reports an error: a text that matches no
// rule stays as it is. Writing files, whole equations and the preamble live
// in latex_equations.h and latex_preamble.h.
//
// Between the steps of a translation, characters that later steps must not
// touch are held as the control characters 0x0B..0x1F (kLatex* below).
//
// Most routines take a math-mode flag: in math mode the result stands inside
// a display environment; in text mode each piece of mathematics a routine
// produces is wrapped in "$" ... "$" on its own.
//
// How to use it:
//   LatexContext c = MakeLatexContext(DecimalSeparator);   // once per report
//   std::string s = name;                                  // UTF-8
//   GreekToLatex(s, c, /*math=*/false);
//   SubscriptsToLatex(s, c, /*math=*/false);               // s is ready for text mode
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace zor {

// Placeholders held between the steps of a translation.
inline constexpr char kLatexRuleMark = '\x0B';      // text a rule just produced
inline constexpr char kLatexWordBreak = '\x0C';     // breaks an occurrence that is not a word
inline constexpr char kLatexDollar = '\x0E';        // the user's "$" (then % # & { })
inline constexpr char kLatexPercent = '\x0F';
inline constexpr char kLatexHash = '\x10';
inline constexpr char kLatexAmpersand = '\x11';
inline constexpr char kLatexOpenBrace = '\x12';
inline constexpr char kLatexCloseBrace = '\x13';
inline constexpr char kLatexNameUnderscore = '\x14';  // "_" of a routine's name, never a subscript
inline constexpr char kLatexTextCaret = '\x15';      // "^" of a comment that raises nothing
inline constexpr char kLatexFactorBar = '\x16';     // a "|" around a conversion factor
inline constexpr char kLatexTextBar = '\x02';       // "|" of a comment that raises nothing
inline constexpr char kLatexInfinity = '\x17';      // "infinity" after "_"
inline constexpr char kLatexSubscriptSep = '\x18';  // a second subscript separator
inline constexpr char kLatexStringConst = '\x19';   // the place of a string constant
inline constexpr char kLatexApostrophe = '\x1A';    // an apostrophe of a comment
inline constexpr char kLatexBackslash = '\x1B';     // a backslash of the equations text
inline constexpr char kLatexGroupOpen = '\x1C';     // "{" of an argument group
inline constexpr char kLatexGroupClose = '\x1D';    // "}" of an argument group
inline constexpr char kLatexUnitBracket = '\x1E';   // "[" of a unit text
inline constexpr char kLatexSlash = '\x1F';         // "/" that is not a fraction
// The character that the equation reader uses for a unary minus; a name ends there.
inline constexpr char kLatexUnaryMinus = static_cast<char>(0xC0);

// The character sets and separators of one report, built once at its start.
struct LatexContext {
  char decimalSeparator = '.';
  char listSeparator = ',';      // ';' with a decimal comma
  char equationSeparator = ';';  // ':' with a decimal comma
  // blank = + - * / ^ { } ( ) <other separator> : ; [ ] 0xC0 CR "
  std::string nameDelimiters;
  // blank = + - * / ^ <other separator> : ; ? 0xC0 CR "
  std::string operandDelimiters;
  // the ten digits and the decimal separator
  std::string digits;
  // the equation language's: blank = + - * / ^ ( ) { } [ ] : <list sep>
  // <equation sep> 0xC0 "
  std::string programNameDelimiters;
};
// The other separator of the sets is '.' for a decimal comma and ',' otherwise.
LatexContext MakeLatexContext(char decimalSeparator);

// Position of the first occurrence of upperWord (written in capitals) in text
// at or after from, comparing without regard to case; npos when none.
std::size_t LatexFindNoCase(const std::string& text, std::string_view upperWord, std::size_t from = 0);
// Whether name (any case) is one of the Greek letter names of GreekToLatex.
bool IsLatexGreekName(std::string_view name);

// The line without trailing blanks, then without one trailing carriage return.
void TrimLatexLine(std::string& line);
// Name suffixes _PRIME, _DPRIME, _TPRIME (any case) become ', '' and '''.
void LatexPrimes(std::string& text, const LatexContext& c);
// Greek letter names (whole words) become LaTeX letters: ALPHA -> \alpha,
// DELTA -> \Delta, Delta -> \delta, DELTAT -> {\Delta T}, jtheta -> \varphi.
void GreekToLatex(std::string& text, const LatexContext& c, bool math);
// marker ('^' or '|') and the operand after it become ^{operand}.
void SuperscriptsToLatex(std::string& text, const LatexContext& c, bool math, char marker);
// The part of a name after "_" becomes _{...}; T_1_2 -> T_{1<0x18>2};
// an array index ends it: P_hi[2] -> P_{hi}[2].
void SubscriptsToLatex(std::string& text, const LatexContext& c, bool math);
// Array indices keep their brackets: A[i,j] stays, A[1][2] -> A[1,2].
void IndicesToLatex(std::string& text, const LatexContext& c);
// The text with every name<suffix> written command{name} (not a whole-word
// search: x_dotted with "_dot" gives "\dot {x}ted").
std::string DecorationToLatex(std::string_view text, std::string_view suffix,
                              std::string_view command, const LatexContext& c, bool math);
// Comment text: a "_", "^" or "|" that starts no sub- or superscript (at the end,
// or before a blank or a delimiter) becomes its placeholder, which prints as
// the character; a trailing "&" is text, not a continuation; "~" prints as
// itself, not as a space. Run before the script rules; the placeholders are
// resolved by ResolveCommentMarks (which also writes "~" and a protected
// "&" as themselves).
void ProtectCommentMarks(std::string& text, const LatexContext& c);
void ResolveCommentMarks(std::string& text);
// protect: $ % # & { } to the placeholders 0x0E..0x13 (a trailing "&" stays);
// restore: the placeholders to \$ \% \# \& \{ \}.
void ProtectLatexSpecials(std::string& text, bool protect);
// Numbers with an E exponent: 1.5E-03 -> 1.5\times 10^{-3}, or with boxForm
// 1.5\mbox{E-3}.
void NumberToLatex(std::string& text, const LatexContext& c, bool boxForm);
// The letter å (UTF-8) becomes \mbox{\aa} (math) or \aa (text).
void LatexAring(std::string& text, bool math);
// Names of two or more letters become \V{name} (a blank is appended first).
void WrapLatexVariables(std::string& text, const LatexContext& c);
// A unit or label text prepared for math mode, cut to maxLength.
void UnitTextToLatex(std::string& text, const LatexContext& c, std::size_t maxLength = 255);
// name_sub words become name{$_{sub}$} for text mode, cut to maxLength.
void UnitSubscriptsToLatex(std::string& text, std::size_t maxLength = 255);

// Document text (UTF-8) as LaTeX text mode that prints it as it
// stands: \ { } $ & # % _ ^ ~ | < > escaped, so no text of a document can be read
// as a command.
std::string LatexEscapeText(std::string_view text);
// Runs of carets made one caret: TeX reads "^^" followed by a character as
// another character (^^5c is a backslash), so document text that keeps its
// carets for exponents must never hold two in a row.
void CollapseLatexCarets(std::string& text);
// Document text (UTF-8) made to print as it stands in math mode
// (units, labels): \ { } $ & # % _ ~ escaped; single carets stay exponents.
void EscapeLatexMathText(std::string& text);

// The letters beyond ASCII of a UTF-8 text written as LaTeX commands that
// stand in text and in math mode alike (\mbox{\'e}, \ensuremath{\pm},
// \ensuremath{{}^{2}}, \ensuremath{\Omega}), so the report file is ASCII and
// a letter typed anywhere in a document prints wherever it lands. A letter
// with no such command (a CJK character) is written "?" and appended once to
// *untypeset (blank-separated) when given. A byte that starts no UTF-8
// sequence is read as code page 1252.
std::string LatexAsciiText(std::string_view utf8, std::string* untypeset = nullptr);


// LaTeX colour names of the program's colour numbers (text, Solution
// highlight, table cell background); the non-standard ones are defined by the
// preamble.
std::string_view TextColorName(int colorNo);
std::string_view HighlightColorName(int colorNo);
std::string_view CellColorName(int colorNo);

}  // namespace zor
