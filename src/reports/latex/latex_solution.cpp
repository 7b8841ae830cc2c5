/*
 * Turns the solved variables into LaTeX text, one table for each chosen tab or, without usable
 * tabs, a single table for Main. WriteLatexSolution picks a writer from the tab's object number;
 * the writer filters and orders its variables, and LatexVariableItem turns each into one formula.
 * Most writers collect these formulas and let LatexGrid lay them out, while the key-variable and
 * uncertainty tables have fixed columns and write their rows themselves. The values come from
 * shared program state (Blocks, SolutionModel, AnalysisResults, FormatInfo), which must be filled
 * before the call and is only read here. Escaping depends on order: source characters are
 * protected first, and LaTeX commands are added afterwards.
 */
#include "reports/latex/latex_solution.h"

#include <algorithm>
#include <cmath>

#include "core/binio.h"
#include "core/display_style.h"
#include "core/handles.h"
#include "core/numformat.h"
#include "core/options.h"
#include "core/textutil.h"
#include "core/uncertainty_amount.h"
#include "equations/routines.h"
#include "equations/vartable.h"
#include "windows/solution/solution_analyses.h"
#include "windows/solution/solution_window.h"

namespace zor {

namespace {

// Stands for the minus sign of a unit exponent while the unit's other minus
// signs become \mbox{-}.
constexpr char kExponentMinus = '\x01';

// The entries of one longtable with their separators: " & " between the
// entries of a row, " \\" at a row's end, nothing after the last entry.
class LatexGrid {
 public:
  // At least one column is kept, so a count of 0 or less still gives a valid column list. The grid
  // holds a reference to out, which must outlive it.
  LatexGrid(LatexOut& out, int columns) : out_(out), columns_(std::max(1, columns)) {}
  // An empty heading also drops the vspace line, which would otherwise pull the table up over the
  // text before it. Entries must follow, since it writes the matching end of the longtable.
  void Begin(const std::string& heading, const char* vspace) {
    if (!heading.empty()) {
      out_.WriteLine("\\subsubsection*{" + heading + "}");
      out_.WriteLine(vspace);
    }
    out_.WriteLine("\\setlength\\LTleft{0pt}");
    out_.WriteLine("\\setlength\\LTright{0pt}");
    out_.WriteLine("\\begin{longtable}{" + std::string(static_cast<size_t>(columns_), 'l') + "}");
  }
  // With 2 columns and 5 items the rows hold 2, 2 and 1 entries. The test for the last item comes
  // before the column count, so a full last row gets no row end either.
  void Entries(const std::vector<std::string>& items) {
    int col = 0;
    for (size_t i = 0; i < items.size(); ++i) {
      out_.Write(items[i]);
      if (i + 1 == items.size()) break;
      if (++col == columns_) {
        out_.WriteLine(" \\\\");
        col = 0;
      } else {
        out_.WriteLine(" & ");
      }
    }
    out_.WriteLine("\\end{longtable}");
  }

 private:
  LatexOut& out_;
  int columns_;
};

// A Value of -9999 is a marker rather than a result, and HoldValue is printed in its place.
double ShownValue(const VariableRec& v) { return v.Value == -9999 ? v.HoldValue : v.Value; }

// Leaves out hidden variables, names that begin with "@", and array elements (a "[" in the name)
// while the array window is in use.
bool Listed(const VariableRec& v) {
  if (v.Show == 0 || StartsWith(v.Name, "@")) return false;
  return !(FormatInfo().UseArrayWindow && v.Name.find('[') != std::string::npos);
}

bool HasTabs() { return SolutionModel().Tabs().size() >= 2; }

// Writes the variables of Main or of a subprogram. With fewer than two tabs there is no heading,
// as nothing needs telling apart; Main also needs ShowLocal for its heading.
void WriteBlockVariables(LatexOut& out, const BlockRec& b, const LatexSectionOptions& o, const LatexContext& cx) {
  std::string heading;
  if (HasTabs()) {
    if (b.Tag == 0) {
      if (FormatInfo().ShowLocal) heading = "Variables in Main program";
    } else {
      // The cut to 54 characters comes before the conversion to LaTeX, so it counts characters of
      // the name and cannot split a command.
      heading = LatexHeadingText(CutToChars("Variables in Subprogram " + b.Name, 54), cx);
    }
  }
  LatexGrid g(out, o.solutionColumns);
  g.Begin(heading, "\\vspace{-0.18 in}");
  std::vector<std::string> items;
  for (int k : ListingOrder(b)) {
    const VariableRec& v = b.Var(k);
    if (!Listed(v)) continue;
    items.push_back(LatexVariableItem(v.Name, v.Show, v.isStringVar, 0, v.Units, v.DisplayF, ShownValue(v), o, cx));
  }
  g.Entries(items);
}

// A module's variables live in Main's list under names that carry the block's tag and the call
// number. This tells whether at least one exists for the given call, which is how
// WriteModuleVariables finds where the calls end.
bool CallHasLocals(const BlockRec& b, int call) {
  for (const VariableRec& v : MainBlock().Variable) {
    int block = 0, c = 0;
    if (SplitCallVariableName(v.Name, block, c) && block == b.Tag && c == call) return true;
  }
  return false;
}

// Writes one table per call of the module, counting from 1. The loop stops at the first call
// without variables, so it relies on call numbers that have no gaps.
void WriteModuleVariables(LatexOut& out, const BlockRec& b, const LatexSectionOptions& o, const LatexContext& cx) {
  const BlockRec& main = MainBlock();
  for (int call = 1; CallHasLocals(b, call); ++call) {
    // The call's statement is program text, printed as it stands: its "_"s
    // are no subscripts.
    std::string heading =
        LatexHeadingText(CutToChars("Variables in Module " + b.Name, 50) + ":" + std::to_string(call), cx);
    // Calls count from 1 but the statement list from 0: call 1 takes element 0. When the list is
    // shorter than the call number, the heading goes without the statement.
    if (!b.CallStatementList.empty() && static_cast<size_t>(call) <= b.CallStatementList.size())
      heading += "  (" + LatexEscapeText(std::string(b.CallStatementList[static_cast<size_t>(call - 1)])) + ")";
    LatexGrid g(out, o.solutionColumns);
    g.Begin(heading, "\\vspace{-0.2in}");
    std::vector<std::string> items;
    for (int k : ListingOrder(main)) {
      const VariableRec& v = main.Var(k);
      int block = 0, c = 0;
      if (v.Show == 0 || !SplitCallVariableName(v.Name, block, c) || block != b.Tag || c != call) continue;
      // What stands before the first dot ties the name to its call, which the heading already
      // states, so only the rest is printed. A name without a dot is printed whole.
      const size_t dot = v.Name.find('.');
      const std::string plain = dot == std::string::npos ? v.Name : v.Name.substr(dot + 1);
      items.push_back(LatexVariableItem(plain, v.Show, v.isStringVar, 0, v.Units, v.DisplayF, v.Value, o, cx));
    }
    g.Entries(items);
  }
}

// Writes the values held in a function's or procedure's parameter list, in the order of that list.
// An unknown routine number writes nothing, not even a heading.
void WriteRoutineVariables(LatexOut& out, int routineNo, const LatexSectionOptions& o, const LatexContext& cx) {
  const FuncProcRec* r = Routine(routineNo);
  if (r == nullptr) return;
  LatexGrid g(out, o.solutionColumns);
  g.Begin(LatexHeadingText(std::string("Variables in ") + (r->IsFunction() ? "Function " : "Procedure ") + r->Name, cx),
          "\\vspace{-0.2in}");
  std::vector<std::string> items;
  // Element 0 is printed for a function and passed over for a procedure. Entries without a value
  // are left out too, so neither marker number reaches the report.
  for (size_t i = r->IsFunction() ? 0 : 1; i < r->Pars.size(); ++i) {
    const ParRec& p = r->Pars[i];
    if (p.Show == 0 || p.Value == kNotSet || p.Value == kUndefined) continue;
    items.push_back(LatexVariableItem(p.Name, p.Show, p.IsStringVar, 0, p.Units, p.DisplayF, p.Value, o, cx));
  }
  g.Entries(items);
}

// A key variable's description in the second column: "_" opens math for a
// subscript and a blank closes it; "|" continues on a new row. The
// characters that LaTeX reads as commands are escaped.
std::string KeyDescriptionToLatex(const std::string& utf8) {
  const std::string& text = utf8;
  std::string s;
  bool math = false;
  for (char c : text) {
    switch (c) {
      // A second "_" inside an open subscript adds no "$", since that would close the math instead
      // of opening it.
      case '_': s += math ? "_" : "$_"; math = true; break;
      case ' ': s += math ? "$ " : " "; math = false; break;
      case '|': s += math ? "$\\\\ & " : "\\\\ & "; math = false; break;
      case '\r': case '\n': s += math ? "$ " : " "; math = false; break;
      case '%': case '#': case '&': case '$': case '{': case '}': s += '\\'; s += c; break;
      case '\\': s += math ? "\\backslash " : "\\textbackslash{}"; break;
      case '^': s += math ? "\\hat{}" : "\\^{}"; break;
      case '~': s += math ? "\\sim " : "\\~{}"; break;
      default: s += c;
    }
  }
  // A description that ends inside a subscript, such as "T_1", still needs its closing "$", or the
  // math would run on into the row end.
  if (math) s += "$";
  return s;
}

void WriteKeyVariables(LatexOut& out, const LatexSectionOptions& o, const LatexContext& cx) {
  out.WriteLine("\\subsubsection*{Key Variables}");
  out.WriteLine("\\vspace{-0.18 in}");
  out.WriteLine("\\setlength\\LTleft{0pt}");
  out.WriteLine("\\setlength\\LTright{0pt}");
  out.WriteLine("\\begin{longtable}{ll}");
  const BlockRec& main = MainBlock();
  // The list gives the order of the rows and holds numbers into Main that count from 1. A number
  // outside Main's range is skipped before Var is called with it.
  for (int k : KeyVariableList()) {
    if (k < 1 || k > main.NVars()) continue;
    const VariableRec& v = main.Var(k);
    if (v.Show == 0 || StartsWith(v.Name, "@")) continue;
    out.WriteLine(LatexVariableItem(v.Name, v.Show, v.isStringVar, 0, v.Units, v.DisplayF, v.Value, o, cx) + " & ");
    // VariableComments is indexed by the variable number itself, without subtracting 1. A variable
    // past its end gets an empty description but keeps its row.
    const std::string d = static_cast<size_t>(k) < VariableComments.size() ? VariableComments[static_cast<size_t>(k)]
                                                                             : std::string();
    out.Write(KeyDescriptionToLatex(d));
    out.WriteLine(" \\\\");
  }
  out.WriteLine("\\end{longtable}");
}

// Each calculated variable gets a row of its own, followed by one row per measured variable with
// the partial derivative and its share of the uncertainty. Without results only the column titles
// are written.
void WriteUncertainty(LatexOut& out, const LatexSectionOptions& o, const LatexContext& cx) {
  const UncertaintyResultsView* u = AnalysisResults().Uncertainty();
  const BlockRec& main = MainBlock();
  out.WriteLine("\\subsubsection*{Uncertainty Analysis}");
  out.WriteLine("\\vspace{-0.2in}");
  out.WriteLine("\\setlength\\LTleft{0pt}");
  out.WriteLine("\\setlength\\LTright{0pt}");
  out.WriteLine("\\begin{longtable}{lll}");
  out.WriteLine(
      "Variable$\\pm$Uncertainty & \\hspace{0.5in} Partial Derivative & \\hspace{0.5in} \\% of Uncertainty \\\\");
  if (u != nullptr) {
    auto valid = [&](int v) { return v >= 1 && v <= main.NVars(); };
    // Measured variables are printed in listing order, but the partials are stored in the order of
    // u->measured. That is why each one is looked up there, and its position p, not its place in
    // the listing, selects the partial.
    const std::vector<int> order = ListingOrder(main);
    for (size_t ci = 0; ci < u->calculated.size(); ++ci) {
      const int c = u->calculated[ci];
      if (!valid(c)) continue;
      const VariableRec& cv = main.Var(c);
      out.WriteLine(LatexVariableItem(cv.Name, cv.Show, cv.isStringVar, c, cv.Units, cv.DisplayF, cv.Value, o, cx) +
                    " \\\\");
      for (int m : order) {
        const auto it = std::find(u->measured.begin(), u->measured.end(), m);
        if (it == u->measured.end()) continue;
        const size_t p = static_cast<size_t>(it - u->measured.begin());
        const VariableRec& mv = main.Var(m);
        out.WriteLine(LatexVariableItem(mv.Name, mv.Show, mv.isStringVar, m, mv.Units, mv.DisplayF, mv.Value, o, cx) +
                      " & ");
        out.WriteLine("\\hspace{0.5in}");
        // A partial that the results do not hold counts as 0 and so gives a share of 0.
        const double d = ci < u->partials.size() && p < u->partials[ci].size() ? u->partials[ci][p] : 0.0;
        out.Write("${{\\partial} " + VariableNameToLatex(std::string(CutToChars(cv.Name, 30)), cx) + " / {\\partial }" +
                  VariableNameToLatex(std::string(CutToChars(mv.Name, 30)), cx) + " = " + std::string(FormatNumber(d, mv.DisplayF)) +
                  " \\rm}$ & ");
        out.WriteLine("\\hspace{0.5in}");
        // The share is the squared product of partial and measured uncertainty over the squared
        // total. With d = 2, um = 0.5 and a total of 2 it is 1 / 4, printed as 25.00 %. A total of
        // 0 gives 0 instead of a division by zero.
        const double um = UncertaintyAmount(mv.Uncertainty, mv.RelativeUC, mv.Value);
        const double share = cv.Uncertainty == 0 ? 0.0 : std::pow(d * um, 2) / std::pow(cv.Uncertainty, 2) * 100.0;
        out.WriteLine(std::string(FormatNumber(share, DecForm{DecStyle::FixedDecimal, 2})) + " \\% \\\\");
      }
    }
  }
  out.WriteLine("\\end{longtable}");
}

}  // namespace

// Works on the name in place through steps whose order matters: special characters are protected
// before decorations, superscripts and subscripts add commands and braces of their own.
// LatexVariableItem also sends values that contain "//" through here.
std::string VariableNameToLatex(std::string s, const LatexContext& cx) {
  GreekToLatex(s, cx, true);
  // Braces are dropped while those present cannot be confused with the ones that the later steps
  // put around subscripts and exponents.
  s.erase(std::remove_if(s.begin(), s.end(), [](char c) { return c == '{' || c == '}'; }), s.end());
  ProtectLatexSpecials(s, true);
  // A final "&" is not a line that goes on: it is a character of the name.
  if (!s.empty() && s.back() == '&') s.back() = kLatexAmpersand;
  ProtectLatexSpecials(s, false);
  LatexPrimes(s, cx);
  for (const auto& [suffix, command] : {std::pair{"_dot", "\\dot"}, std::pair{"_ddot", "\\ddot"},
                                        std::pair{"_bar", "\\bar"}, std::pair{"_hat", "\\hat"},
                                        std::pair{"_tilde", "\\tilde"}})
    s = DecorationToLatex(s, suffix, command, cx, true);
  SuperscriptsToLatex(s, cx, true, '|');
  SubscriptsToLatex(s, cx, true);
  std::replace(s.begin(), s.end(), '`', '\'');
  // The separator and infinity stand as single placeholder characters during the subscript step
  // and get their printed form only after it.
  ReplaceAll(s, std::string(1, kLatexSubscriptSep), std::string(1, cx.listSeparator));
  ReplaceAll(s, std::string(1, kLatexInfinity), "\\infty");
  WrapLatexVariables(s, cx);
  // The wrapping step leaves a blank at the end; the "=" follows the name.
  while (!s.empty() && s.back() == ' ') s.pop_back();
  // Superscripts spelt "plus" or "star" become the signs themselves. This has to follow the
  // superscript step, which builds the "^{...}" searched for here.
  ReplaceAll(s, "^{plus}", "^{+}");
  ReplaceAll(s, "^{star}", "^{*}");
  return s;
}

std::string LatexUnitsText(std::string s, bool color) {
  // Cutting before escaping keeps the limit on the source text and leaves the added commands
  // whole.
  s = CutUtf8(s, 30);
  EscapeLatexMathText(s);
  // Exponents: "^" and what follows up to "/", "-", a blank or "*" are
  // braced; a sign that opens the exponent belongs to it (s^-1 gives s^{-1}).
  for (size_t i = 0; i + 1 < s.size(); ++i) {
    // "W/m^2-K" becomes "W/m^{2}-K": the brace closes before the "-", which here joins two units.
    // An exponent that runs to the end of the text is closed there and ends the loop.
    if (s[i] != '^') continue;
    s.insert(i + 1, "{");
    size_t j = i + 2;
    if (j < s.size() && (s[j] == '-' || s[j] == '+')) {
      // The sign is swapped for a placeholder because the later replacement of "-" would otherwise
      // turn it into a text hyphen inside the exponent.
      if (s[j] == '-') s[j] = kExponentMinus;
      ++j;
    }
    const size_t end = s.find_first_of("/- *", j);
    if (end == std::string::npos) {
      s += "}";
      break;
    }
    s.insert(end, "}");
    // Continues at the brace just inserted, so a further "^" in the same units is still found, as
    // in "m^2/s^2".
    i = end;
  }
  ReplaceAll(s, "*", " \\! \\cdot \\!");
  if (!s.empty()) {
    s = "\\left[" + s + "\\right]";
    if (color) s = "\\ {\\color{blue} " + s + "}";
  }
  s = ReplaceAllNoCase("ohm", "\\Omega", s);
  // Runs after the exponent signs were set aside and before they are put back, so only the hyphens
  // between units become \mbox{-}.
  ReplaceAll(s, "-", " \\mbox{-} ");
  std::replace(s.begin(), s.end(), kExponentMinus, '-');
  return s;
}

// Gives empty text for strings, for numbers outside Main and for variables without an uncertainty,
// so the caller can append the result without a test.
std::string UncertaintyLatexText(int varNo) {
  const BlockRec& main = MainBlock();
  if (AnalysisResults().Uncertainty() == nullptr || varNo < 1 || varNo > main.NVars()) return {};
  const VariableRec& v = main.Var(varNo);
  if (v.isStringVar || v.Uncertainty == kNotSet) return {};
  const double u = UncertaintyAmount(v.Uncertainty, v.RelativeUC, v.Value);
  return "\\pm " + std::string(FormatNumber(u, v.DisplayF));
}

// Builds one formula in four parts: name, value, units and the highlight around them. With a name
// part T, the value 25, units C, no colour and no highlight, the result is "${T=25
// \rm\left[C\right]}$".
std::string LatexVariableItem(const std::string& nameUtf8, int show, bool isString, int varNo,
                              const std::string& unitsUtf8, DecForm format, double value,
                              const LatexSectionOptions& o, const LatexContext& cx) {
  std::string name = std::string(CutToChars(nameUtf8, 30));
  // A backslash in the name would read as the start of a command once the name stands in math, so
  // it is shown as "/".
  std::replace(name.begin(), name.end(), '\\', '/');
  name = VariableNameToLatex(name, cx);

  // For a string variable the number is an index into the string store, hence the rounding to a
  // whole number.
  std::string v = std::string(isString ? StringByIndex(static_cast<int>(std::lround(value))) : FormatNumber(value, format));
  // The value's characters are escaped below; the uncertainty's plus-minus
  // sign is LaTeX and joins it afterwards.
  const std::string plusMinus = varNo >= 1 ? UncertaintyLatexText(varNo) : std::string();
  if (isString && v.find("//") == std::string::npos) {
    // A string prints as it stands, every character of it.
    v = "\\SC{" + LatexEscapeText(v) + "}";
  } else if (v.find("//") == std::string::npos) {
    // Backslashes wait as a placeholder while the other characters are protected. Put in earlier,
    // the backslash and braces of \textbackslash{} would themselves be open to escaping.
    std::replace(v.begin(), v.end(), '\\', kLatexBackslash);
    ProtectLatexSpecials(v, true);
    if (!v.empty() && v.back() == '&') v.back() = kLatexAmpersand;
    ProtectLatexSpecials(v, false);
    ReplaceAll(v, std::string(1, kLatexBackslash), "\\textbackslash{}");
  } else {
    // Written like a name; its backslashes and carets stay characters.
    std::replace(v.begin(), v.end(), '\\', kLatexBackslash);
    CollapseLatexCarets(v);
    ReplaceAll(v, " ", "\\ ");
    v = VariableNameToLatex(v, cx);
    ReplaceAll(v, std::string(1, kLatexBackslash), "\\backslash ");
  }
  // The uncertainty joins before the number step, so value and uncertainty are converted together.
  v += plusMinus;
  if (!isString) NumberToLatex(v, cx, false);
  // The sign of show plays no part in the style; only its magnitude is unpacked.
  const DisplayStyle st = UnpackDisplayStyle(std::abs(show));
  if (o.color && st.textColor != 0) v = "{\\color{" + std::string(TextColorName(st.textColor)) + "}" + v + "}";
  // These two control characters hold the place of braces in the value until the escaping is done.
  std::replace(v.begin(), v.end(), '\x1c', '{');
  std::replace(v.begin(), v.end(), '\x1d', '}');

  const std::string units = LatexUnitsText(std::string(unitsUtf8), o.color);

  // Both 0 and kNoBackground mean no background, and without the colour option the box is left out
  // as well.
  const bool background = o.color && st.background != 0 && st.background != kNoBackground;
  const std::string b = background ? std::string(HighlightColorName(st.background)) : std::string();
  std::string open, close;
  // Each close string undoes its open string in reverse order. The "$" stands inside \colorbox and
  // \fbox because their argument is set as text, not math.
  switch (st.hilite) {
    case kHiliteUnderline:
      open = background ? "\\colorbox{" + b + "}{$\\underline{" : "$\\underline{";
      close = background ? "}$}" : "}$";
      break;
    case kHiliteBold:
      open = background ? "\\colorbox{" + b + "}{$\\bf{" : "$\\bf{";
      close = background ? "}$}" : "}$";
      break;
    case kHiliteBox:
      open = background ? "\\colorbox{" + b + "}{\\fbox{$" : "\\fbox{$";
      close = background ? "$}}" : "$}";
      break;
    default:
      open = background ? "\\colorbox{" + b + "}{${" : "${";
      close = background ? "}$}" : "}$";
  }
  return open + name + "=" + v + " \\rm" + units + close;
}

// Writes the chosen tabs in the order of the tab strip. A chosenTabs shorter than the strip leaves
// the remaining tabs out.
void WriteLatexSolution(LatexOut& out, const std::vector<bool>& chosenTabs, const LatexSectionOptions& o,
                        const LatexContext& cx) {
  out.WriteLine("\\subsection*{Solution}");
  const SolutionWindowModel& w = SolutionModel();
  const auto& tabs = w.Tabs();
  // Without a visible strip of several tabs, or with ShowLocal off, Main alone is written and
  // chosenTabs is not consulted.
  if (!(w.TabStripVisible() && tabs.size() > 1 && FormatInfo().ShowLocal)) {
    WriteBlockVariables(out, MainBlock(), o, cx);
    return;
  }
  BlockList& bl = Blocks();
  for (size_t i = 0; i < tabs.size(); ++i) {
    if (i >= chosenTabs.size() || !chosenTabs[i]) continue;
    const int obj = tabs[i].object;
    // The special tab numbers are tested before the sign. Of the rest, a positive number is an
    // index into the block list and a negative one is a routine number with its sign turned; a
    // block number without a block writes nothing.
    if (obj == kMainTabObject) {
      WriteBlockVariables(out, MainBlock(), o, cx);
    } else if (obj == kKeyVariablesTabObject) {
      WriteKeyVariables(out, o, cx);
    } else if (obj == kUncertaintyTabObject) {
      WriteUncertainty(out, o, cx);
    } else if (obj > 0 && static_cast<size_t>(obj) < bl.blocks.size() && bl.blocks[static_cast<size_t>(obj)]) {
      const BlockRec& b = *bl.blocks[static_cast<size_t>(obj)];
      if (b.isSubProgram) WriteBlockVariables(out, b, o, cx);
      else WriteModuleVariables(out, b, o, cx);
    } else if (obj < 0) {
      WriteRoutineVariables(out, -obj, o, cx);
    }
  }
}

}  // namespace zor
