// The Equations section of a LaTeX report: reading the equations text into
// statements and comments, and translating and writing each one.
#include "reports/latex/latex_equations.h"

#include <algorithm>

#include "core/binio.h"
#include "core/charsets.h"
#include "core/options.h"
#include "core/textutil.h"

namespace zor {
namespace {

// The polar form of a complex number, r<angle, prints as r\angle angle (with
// a degree sign when angles are in degrees), never as a comparison: its "<"
// becomes kPolarAngle, and kPolarDegree follows the angle's operand.
constexpr char kPolarAngle = '\x08';
// Both marks lie below 0x20, so EquationToLatex has to replace them before its final clean-up,
// which drops the control characters that remain.
constexpr char kPolarDegree = '\x01';

// Passes over <=, <>, <- and the like, and marks the other "<" characters. With degrees, "5<30+1"
// has its operand end at the "+", so the degree mark goes between 30 and +1, and the result prints
// as 5 \angle 30^{\circ}+1.
void MarkPolarForms(std::string& line, bool degrees) {
  for (std::size_t lt = line.find('<'); lt != std::string::npos; lt = line.find('<', lt + 1)) {
    const char before = lt > 0 ? line[lt - 1] : ' ';
    const char after = lt + 1 < line.size() ? line[lt + 1] : ' ';
    if (after == '=' || after == '>' || after == '-' || before == '<' || before == '-') continue;
    line[lt] = kPolarAngle;
    if (!degrees) continue;
    std::size_t j = lt + 1;
    while (j < line.size() && line[j] == ' ') ++j;
    // A leading sign is part of the angle, although + and - end the operand further on. A minus
    // gets here only after a space, since "<-" was passed over above.
    if (j < line.size() && (line[j] == '-' || line[j] == '+')) ++j;
    int depth = 0;
    for (; j < line.size(); ++j) {
      const char c = line[j];
      if (c == '(' || c == '[') {
        ++depth;
      } else if (c == ')' || c == ']') {
        // A closing bracket that was not opened inside the angle ends it, as in "(5<30)". Inside
        // brackets operators do not count, so in "2<(a+b)*c" the mark follows the ")".
        if (depth == 0) break;
        --depth;
      } else if (depth == 0 && std::string_view("+-*/^=,;: {\"").find(c) != std::string_view::npos) {
        break;
      }
    }
    // At the end of the line j equals the size and the mark is appended. It goes in behind lt, so
    // the outer search can carry on from lt + 1.
    line.insert(j, 1, kPolarDegree);
  }
}

}  // namespace

namespace {

bool In(std::string_view set, char ch) { return set.find(ch) != std::string_view::npos; }

std::size_t CountOf(const std::string& s, char ch) {
  return static_cast<std::size_t>(std::count(s.begin(), s.end(), ch));
}

void ReplaceChar(std::string& s, char from, std::string_view to) { ReplaceAll(s, std::string(1, from), to); }

// Whether the '[' at pos follows a number, so that it opens a units text
// ("x = 5 [m]") rather than an index ("x[5]") or an array ("y = [1,2]").
bool IsUnitsBracket(const std::string& text, std::size_t pos, const LatexContext& c) {
  // Walks back from the bracket, with k one past the character under test. In "x5[1]" the 5 counts
  // as a digit, but the letter x then shows a name, so the bracket is an index.
  std::size_t k = pos;
  while (k > 0 && (text[k - 1] == ' ' || text[k - 1] == '\t')) --k;
  if (k > 0 && text[k - 1] == '=') return false;
  bool digits = false;
  for (; k > 0; --k) {
    char ch = text[k - 1];
    if (In(c.digits, ch)) {
      digits = true;
      continue;
    }
    if (ch == ' ' || ch == '\t') continue;
    const bool e = ch == 'E' || ch == 'e';
    // An E this close to the bracket must prove to be an exponent below: in "2E5[m]" it has a
    // digit on both sides, so the walk goes on to the 2 and the bracket opens units.
    if (e && pos - (k - 1) > 3) continue;
    if (In(OperatorChars, ch) || ch == ']' || static_cast<unsigned char>(ch) < 0x20) return digits;
    if (IsLetter(ch)) {
      bool exponent = e && k >= 2 && In(c.digits, text[k - 2]) && k < text.size() &&
                      (text[k] == '-' || IsDigit(text[k]));
      if (!exponent) return false;
      continue;
    }
    return false;
  }
  // The walk reached the start of the text, so the digits seen decide. A bracket at position 0
  // gives false.
  return digits;
}

// Past the brace comment opened at pos: the index of its matching '}' (or the
// end of the text).
std::size_t SkipBraceComment(const std::string& text, std::size_t pos) {
  // Braces nest: for "{a {b} c}" the depth runs 1, 2, 1, 0, and the index of the last brace is
  // returned.
  int depth = 0;
  for (std::size_t i = pos; i < text.size(); ++i) {
    if (text[i] == '{') ++depth;
    else if (text[i] == '}' && --depth == 0) return i;
  }
  return text.size();
}

// Whether a directive would end a verbatim environment early.
bool EndsVerbatim(const std::string& line) {
  for (std::size_t p = line.find("\\end"); p != std::string::npos; p = line.find("\\end", p + 1)) {
    std::size_t q = p + 4;
    while (q < line.size() && line[q] == ' ') ++q;
    // q may equal the size of the line, which compare accepts; it then finds no match.
    if (line.compare(q, 10, "{verbatim}") == 0) return true;
  }
  return false;
}

// A line written in \texttt{} with every special character escaped.
std::string TypewriterText(const std::string& line) { return "\\texttt{" + LatexEscapeText(line) + "}"; }

}  // namespace

// A directive is printed as typed and not translated. Neither way out ends its last line, so what
// is written next follows the two spaces.
void WriteLatexDirective(LatexOut& out, const std::string& directive) {
  const bool beyondAscii = std::any_of(directive.begin(), directive.end(),
                                       [](char ch) { return static_cast<unsigned char>(ch) >= 0x80; });
  if (EndsVerbatim(directive) || beyondAscii) {
    // It would leave the verbatim environment and pass the rest to LaTeX;
    // a letter beyond ASCII is written as a command, which verbatim would
    // print as it stands.
    out.Write("\\noindent" + TypewriterText(directive) + "  ");
    return;
  }
  out.WriteLine("\\begin{verbatim}");
  out.WriteLine(directive);
  out.Write("\\end{verbatim}  ");
}

void WriteLatexEquations(LatexOut& out, const LatexContext& c, const LatexOptions& o,
                         const std::string& equationsUtf8) {
  LatexEquationsSection s(out, c, o);
  s.Write(equationsUtf8);
}

// Collects characters in statement_ until a carriage return or a separator ends it, while
// ReadLatexComment fills comment_ and attachedComment_. All state is reset first, so numbering and
// nesting start afresh for each text.
void LatexEquationsSection::Write(const std::string& textIn) {
  if (!o_.clipboard) out_.WriteLine("\\subsection*{Equations}");
  equationCount_ = 0;
  statement_.clear();
  comment_.clear();
  attachedComment_.clear();
  nesting_ = LatexNesting{};
  strings_.clear();
  continued_ = continuationIndent_ = false;

  // Lines end with a carriage return here; the editor and text files on this
  // platform end them with a line feed alone.
  std::string text;
  text.reserve(textIn.size());
  for (std::size_t i = 0; i < textIn.size(); ++i) {
    if (textIn[i] == '\n') {
      // "\r\n" keeps its "\r" and loses the "\n", while a lone "\n" becomes "\r". Each line end
      // thus ends a statement once.
      if (i == 0 || textIn[i - 1] != '\r') text += '\r';
    } else {
      text += textIn[i];
    }
  }
  for (std::size_t i = 0; i < text.size(); ++i) {
    char ch = text[i];
    if (ch == '\0') continue;
    if (ch == '\r') {
      EndStatement();
    } else if (ch == '"') {
      ReadLatexComment(text, i);
    } else if (ch == c_.equationSeparator && !(ch == ':' && i + 1 < text.size() && text[i + 1] == '=')) {
      // The ":" of ":=" never gets here, so an assignment is not split. When several equations may
      // share a line, the separator stays in the statement, followed by a spacing item.
      if (o_.oneEquationPerLine) EndStatement();
      else statement_ += std::string(1, ch) + " \\I ";
    } else if (ch == '[') {
      // Brackets of a $ directive and brackets inside a string constant, where the count of
      // apostrophes so far is odd, are ordinary text.
      const std::size_t first = statement_.find_first_not_of(' ');
      const bool directive = first != std::string::npos && statement_[first] == '$';
      const bool inString = CountOf(statement_, '\'') % 2 == 1;
      if (!directive && !inString && IsUnitsBracket(text, i, c_)) {
        // "5 [m]" is turned into 5 "[m]" so that ReadLatexComment handles both ways of giving
        // units. The closing quote goes in first, because inserting at i would shift close.
        std::size_t close = text.find(']', i);
        if (close != std::string::npos) text.insert(close + 1, 1, '"');
        text.insert(i, 1, '"');
        --i;  // the inserted quote is read next, as a units comment
      } else {
        statement_ += '[';
      }
    } else if (ch == '\\') {
      statement_ += kLatexBackslash;
    } else if (ch == '{') {
      // Line ends inside the braces are skipped too, so a statement can go on after a brace
      // comment of several lines.
      i = SkipBraceComment(text, i);
    } else {
      statement_ += ch;
    }
  }
  // The last line may have no line end, so what has been collected is written here.
  EndStatement();
  out_.WriteLine();
  strings_.clear();
}

// pos comes in at the opening quote and leaves at the last character used, as the caller's loop
// adds one. Units at the start of the comment go into statement_; the rest goes to comment_, whose
// leading quote later tells EquationToLatex that it is a comment.
void LatexEquationsSection::ReadLatexComment(const std::string& text, std::size_t& pos) {
  comment_ = "\"";
  std::size_t i = pos + 1;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  for (; i < text.size() && text[i] != '"'; ++i) {
    char ch = text[i];
    if (ch == '\\') {
      comment_ += " \\textbackslash ";
    } else if (ch == '\'') {
      // The backquote becomes the apostrophe placeholder in EndStatement; a plain apostrophe would
      // be taken for the start of a string constant.
      comment_ += '`';
    } else if (ch == '[' && comment_ == "\"") {
      std::string u = std::string(" \\   \\left") + kLatexUnitBracket + " \\rm ";
      ++i;
      // Slashes in units are held as placeholders, or DivisionsToFrac would build fractions from
      // them.
      for (; i < text.size() && text[i] != ']' && text[i] != '\r'; ++i)
        u += text[i] == '/' ? kLatexSlash : text[i] == '\\' ? kLatexBackslash : text[i];
      const bool closed = i < text.size() && text[i] == ']';
      // LaTeX needs a \right for each \left, so units without a closing bracket end with the
      // invisible "\right.".
      u += closed ? " \\right]" : " \\right.";
      // A '^' between a letter and a following '-' or digit: kg-K, m2.
      for (std::size_t k = 1; k < u.size(); ++k)
        if (IsLetter(u[k - 1]) && (u[k] == '-' || IsDigit(u[k]))) u.insert(k++, 1, '^');
      std::string v;
      for (std::size_t k = 0; k < u.size(); ++k) {
        // A "-" with no number after it joins two units and becomes a centered dot. One before a
        // digit or a point stays a sign.
        if (u[k] == '-' && !(k + 1 < u.size() && (IsDigit(u[k + 1]) || u[k + 1] == '.'))) v += " \\! \\cdot \\!";
        else v += u[k];
      }
      u.clear();
      for (std::size_t k = 0; k < v.size(); ++k) {
        // Puts a negative exponent in parentheses: "s-1" is "s^-1" by now, e stops after the 1,
        // and the result is "s^(-1)".
        if (v.compare(k, 2, "^-") == 0 && k + 2 < v.size() && IsDigit(v[k + 2])) {
          std::size_t e = k + 2;
          while (e < v.size() && IsDigit(v[e])) ++e;
          u += "^(" + v.substr(k + 1, e - k - 1) + ")";
          k = e - 1;
        } else if (v[k] == '-') {
          u += std::string(" \\mbox") + kLatexGroupOpen + "-" + kLatexGroupClose;
        } else {
          u += v[k];
        }
      }
      if (statement_.empty() || statement_.back() != ' ') statement_ += ' ';
      statement_ += u;
      // Here i is at the carriage return or the end of the text. Stepping back one lets the caller
      // read the carriage return next and end the statement.
      if (!closed) {
        // A units text the line ends without closing ends the comment too.
        pos = i - 1;
        return;
      }
    } else if (ch == '\r') {
      comment_ += "\\newline";
      comment_ += ch;
    } else {
      comment_ += ch;
    }
  }
  pos = i;  // at the closing quote, or the end of the text
  if (i >= text.size()) return;  // the statement ends with the text
  const bool statementHolds = statement_.find_first_not_of(' ') != std::string::npos;
  // A comment that is not attached stays in comment_, and EndStatement writes it as a paragraph of
  // its own.
  if (o_.commentsSeparate || !statementHolds || comment_.size() <= 1) return;
  std::string t = comment_.substr(1);
  bool bold = false;
  if (!t.empty() && t[0] == '!') {
    bold = true;
    t = "\\bf " + t.substr(1);
  }
  ProtectCommentMarks(t, c_);
  ReplaceAll(t, "{", "\\{");
  ReplaceAll(t, "}", "\\}");
  // The escapes above hold braces that the next replacements must not touch.
  ReplaceAll(t, "\\{", std::string(1, kLatexOpenBrace));
  ReplaceAll(t, "\\}", std::string(1, kLatexCloseBrace));
  // The user's braces are hidden by now, so the braces added here are the only real ones.
  t = "\\mbox{\\I " + t + "}";
  // Dollar signs must be escaped before "<" and ">" get theirs, or the math switches in "$<$"
  // would be escaped as well.
  ReplaceAll(t, "$", "\\$");
  ReplaceAll(t, "%", "\\%");
  ReplaceAll(t, "&", "\\&");
  ReplaceAll(t, "#", "\\#");
  ReplaceAll(t, "<", "$<$");
  ReplaceAll(t, ">", "$>$");
  SuperscriptsToLatex(t, c_, false, '^');
  SuperscriptsToLatex(t, c_, false, '|');
  SubscriptsToLatex(t, c_, false);
  ReplaceChar(t, kLatexSubscriptSep, std::string(1, c_.listSeparator));
  ReplaceChar(t, kLatexOpenBrace, "\\{");
  ReplaceChar(t, kLatexCloseBrace, "\\}");
  ResolveCommentMarks(t);
  if (o_.color)
    t = "{\\color{" + std::string(TextColorName(bold ? o_.boldCommentColor : o_.commentColor)) + "} " + t + "}";
  if (!attachedComment_.empty()) attachedComment_ += ' ';
  attachedComment_ += t;
  // Emptied so that EndStatement does not write the attached comment a second time.
  comment_.clear();
}

// Writes the statement first and then the comment left over, and empties both buffers. A directive
// goes out directly and is cleared, so the equation rules never see it.
void LatexEquationsSection::EndStatement() {
  ReplaceAll(statement_, "**", "^");
  ReplaceAll(comment_, "**", "^");
  // For a blank statement the search gives npos, which min cuts down to the size, so the whole
  // text is erased.
  statement_.erase(0, std::min(statement_.size(), statement_.find_first_not_of(' ')));
  if (!statement_.empty() && statement_[0] == '$') {
    std::string directive = statement_;
    ReplaceChar(directive, kLatexBackslash, "\\");
    WriteLatexDirective(out_, directive);
    statement_.clear();
  }
  std::replace(statement_.begin(), statement_.end(), '`', kLatexApostrophe);
  std::replace(comment_.begin(), comment_.end(), '`', kLatexApostrophe);
  EquationToLatex(statement_);
  if (statement_.empty() && !comment_.empty()) {
    out_.WriteLine();
    out_.WriteLine("\\vspace{0.10in}");
    out_.WriteLine("\\noindent");
  }
  if (!comment_.empty()) EquationToLatex(comment_);
  statement_.clear();
  comment_.clear();
}

// Translates one statement or, when it starts with a quote, one comment. String constants are
// taken out first and put back near the end, so the rules between cannot change them. The rules
// depend on their order, since many look for text that an earlier one wrote, or that a later one
// will change. It works on a copy, so the caller still has to clear its buffer.
void LatexEquationsSection::EquationToLatex(std::string line) {
  if (line.compare(0, 2, "//") == 0) return;
  line.erase(0, std::min(line.size(), line.find_first_not_of(' ')));
  TrimLatexLine(line);
  const bool commentMode = !line.empty() && line[0] == '"';
  bool bold = false;
  if (commentMode) {
    line.erase(0, 1);
    if (!line.empty() && line[0] == '!') {
      bold = true;
      line = "\\bf " + line.substr(1);
    } else {
      line = "\\rm " + line;
    }
    TrimLatexLine(line);
  }
  ExtractStringConstants(line, strings_);
  FactorialToLatex(line, c_);
  ProtectLatexSpecials(line, true);
  if (commentMode) ProtectCommentMarks(line, c_);
  if (line.empty()) return;
  // Tested after the return for empty lines, so a blank line does not use up the gap due after a
  // routine.
  if (nesting_.spaceBeforeNext) {
    out_.WriteLine("\\vspace{0.1 in}");
    nesting_.spaceBeforeNext = false;
  }
  if (!line.empty() && line.back() == '&') {
    line.pop_back();
    continued_ = true;
    ReplaceAll(line, std::string("\\left") + kLatexUnitBracket, std::string(1, kLatexUnitBracket));
  }
  bool display = false;
  if (!commentMode) {
    // Unnumbered equations and the parts of a continued one count too, so the label gives the
    // position among all statements written.
    ++equationCount_;
    if (!o_.equationNumbers || continued_) {
      display = true;
      out_.WriteLine("\\begin{displaymath} ");
      // Indentation reads the keywords and the nesting as they are before KeywordsToLatex changes
      // both. It also clears continuationIndent_, so the flag for the following line must be set
      // after this call.
      IndentLatexLine(out_, line, nesting_, continuationIndent_);
      if (continued_) continuationIndent_ = true;
    } else {
      out_.WriteLine("\\begin{equation}");
      IndentLatexLine(out_, line, nesting_, continuationIndent_);
      out_.WriteLine("\\label{ZOR Eqn:" + std::to_string(equationCount_) + "}");
    }
    continued_ = false;

    // In complex mode an equation's "<" is the polar form (a routine's is a
    // comparison).
    if (FormatInfo().doComplex && !nesting_.insideRoutine)
      MarkPolarForms(line, UnitInfo().Trig == TrigType::Degrees);
    // Convert, divisions and function names are matched with plain parentheses, so these steps
    // must run before "(" turns into "\left(". Convert goes ahead of the divisions because it
    // writes the unit ratio itself.
    ConvertToLatex(line, c_);
    GreekToLatex(line, c_, true);
    SuperscriptsToLatex(line, c_, true, '^');
    DivisionsToFrac(line, c_);
    FunctionNamesToLatex(line, c_);
    LatexPrimes(line, c_);
    // From here on the parentheses carry \left and \right with their spaces, the form that the
    // property, integral and square root steps look for.
    ReplaceAll(line, "(", " \\left( ");
    ReplaceAll(line, ")", " \\right) ");
    for (auto [suffix, command] : {std::pair{"_dot", "\\dot "}, std::pair{"_tilde", "\\tilde "},
                                   std::pair{"_ddot", "\\ddot "}, std::pair{"_bar", "\\bar "},
                                   std::pair{"_hat", "\\hat "}})
      line = DecorationToLatex(line, suffix, command, c_, true);
    ReplaceAll(line, "<=", "\\leq ");
    ReplaceAll(line, ">=", "\\geq ");
    // Updates nesting_, which sets the indentation of the next statement and decides whether its
    // "<" is a polar form.
    KeywordsToLatex(line, nesting_, c_);
    PropertyCallsToLatex(line, c_);
    SubscriptsToLatex(line, c_, true);
    IndicesToLatex(line, c_);
    // Each call converts one integral, so a statement can have two converted. This precedes the
    // list spacing, while the separators between the arguments are still bare.
    if (IntegralToLatex(line, c_)) IntegralToLatex(line, c_);
    ListSeparatorSpacing(line, c_);
    SuperscriptsToLatex(line, c_, true, '|');
    ReplaceChar(line, kLatexGroupOpen, "{");
    ReplaceChar(line, kLatexGroupClose, "}");
    NumberToLatex(line, c_, false);
    ProtectLatexSpecials(line, false);
    WrapLatexVariables(line, c_);
    // A "~" of a name is a character, never a space.
    ReplaceAll(line, "~", "\\sim ");
    ReplaceAll(line, "*", "\\cdot ");
    DerivativeToLatex(line);
    // The spelled-out signs are put in after "*" became \cdot, so a star in a superscript stays a
    // star.
    ReplaceAll(line, "^{plus}", "^{+}");
    ReplaceAll(line, "^{minus}", "^{-}");
    ReplaceAll(line, "^{star}", "^{*}");
    LatexAring(line, true);
    SqrtToLatex(line);
    AbsToLatex(line);
    // Runs after WrapLatexVariables, as it turns the \V{xy} of an argument name into an \mbox.
    NamedArgumentsToLatex(line, c_);
  } else {
    SuperscriptsToLatex(line, c_, false, '^');
    SuperscriptsToLatex(line, c_, false, '|');
    GreekToLatex(line, c_, false);
    for (auto [suffix, command] : {std::pair{"_dot", "\\dot"}, std::pair{"_ddot", "\\ddot"},
                                   std::pair{"_bar", "\\bar"}, std::pair{"_hat", "\\hat"}})
      line = DecorationToLatex(line, suffix, command, c_, false);
    // The longest arrow goes first, or "<->" would lose its "->" half. The arrows wait as
    // placeholders while single "<" and ">" get their dollar signs.
    ReplaceAll(line, "<->", std::string(1, kLatexRuleMark));
    ReplaceAll(line, "->", std::string(1, kLatexWordBreak));
    ReplaceAll(line, "<-", std::string(1, kLatexFactorBar));
    ReplaceAll(line, "<", "$<$");
    ReplaceAll(line, ">", "$>$");
    ReplaceChar(line, kLatexRuleMark, "$\\leftrightarrow$");
    ReplaceChar(line, kLatexWordBreak, "$\\rightarrow$");
    ReplaceChar(line, kLatexFactorBar, "$\\leftarrow$");
    ProtectLatexSpecials(line, false);
    SubscriptsToLatex(line, c_, false);
    LatexAring(line, false);
    ReplaceChar(line, kLatexBackslash, "\\textbackslash{}");
    ResolveCommentMarks(line);
  }
  StringConstantsToLatex(line, strings_);
  ReplaceChar(line, kLatexSubscriptSep, std::string(1, c_.listSeparator));
  ReplaceChar(line, kLatexApostrophe, "'");
  ReplaceChar(line, kLatexInfinity, "\\infty");
  ReplaceChar(line, kPolarAngle, "\\angle ");
  ReplaceChar(line, kPolarDegree, "^{\\circ}");
  ReplaceChar(line, kLatexFactorBar, "|");
  // Whatever placeholder a rule did not reach prints as the character it holds.
  std::string clean;
  clean.reserve(line.size());
  for (char ch : line) {
    switch (ch) {
      case kLatexGroupOpen: clean += '{'; break;
      case kLatexGroupClose: clean += '}'; break;
      case kLatexUnitBracket: clean += '['; break;
      case kLatexSlash: clean += '/'; break;
      case kLatexNameUnderscore: clean += "\\_"; break;
      default:
        // Keeps tabs and, through the unsigned cast, the bytes of UTF-8 letters. Other control
        // characters are dropped, such as the carriage return after a \newline.
        if (static_cast<unsigned char>(ch) >= 0x20 || ch == '\t') clean += ch;
    }
  }
  line = std::move(clean);
  if (commentMode && o_.color) {
    line = "{\\color{" + std::string(TextColorName(bold ? o_.boldCommentColor : o_.commentColor)) + "} " +
           line + "}";
    ReplaceAll(line, "\t", " \\hspace{0.20in} ");
  }
  if (!commentMode) {
    // Parentheses of an equation carry \left or \right, which LaTeX wants in pairs. For "y = (a"
    // there is one opening and no closing, so one "\right." is added at the end; surplus closings
    // get "\left." in front.
    std::size_t opens = CountOf(line, '('), closes = CountOf(line, ')');
    for (std::size_t k = closes; k < opens; ++k) line += " \\right.";
    for (std::size_t k = opens; k < closes; ++k) line = "\\left. " + line;
  }
  out_.WriteLine(line);
  if (!commentMode) {
    // The attached comment is an \mbox and has to be written inside the math environment, before
    // its end.
    if (!attachedComment_.empty()) {
      out_.WriteLine(attachedComment_);
      attachedComment_.clear();
    }
    out_.WriteLine(display ? "\\end{displaymath}" : "\\end{equation}");
  }
}

}  // namespace zor
