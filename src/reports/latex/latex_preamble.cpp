// The LaTeX preamble and the expansion of its macros.
#include "reports/latex/latex_preamble.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "core/binio.h"
#include "core/catalogue.h"
#include "core/numformat.h"
#include "core/numtext.h"
#include "core/paths.h"
#include "core/textutil.h"

namespace zor {
namespace {

// One row feeds both ways of using a macro: WriteLatexPreamble defines macro as symbol, and
// ExpandLatexMacros replaces macro by expanded. A changed symbol therefore usually needs the same
// change in expanded, or the report file and the copied text will differ. The table must have as
// many rows as there are property functions: a row too many does not compile, while a missing one
// leaves an empty row that would write a definition without a name.
struct PropertyMacro {
  std::string_view macro;     // without the backslash
  std::string_view symbol;    // what the preamble defines it as (inside \mathrm{})
  std::string_view expanded;  // what it becomes without a preamble
};

// The property macros in the order the preamble writes them. Every property
// function has one: those with a symbol of their own first, then the others,
// which print their name upright.
constexpr std::array<PropertyMacro, kPropertyFunctionCount> kPropertyMacros{{
    {"temperature", "T", "\\mbox{T}"},
    {"pressure", "P", "\\mbox{P}"},
    {"volume", "v", "\\mbox{v}"},
    {"density", "\\rho", "\\rho"},
    {"intenergy", "u", "\\mbox{u}"},
    {"enthalpy", "h", "\\mbox{h}"},
    {"entropy", "s", "\\mbox{s}"},
    {"molarmass", "MW", "\\mbox{MW}"},
    {"enthalpyfusion", "\\Delta h_{fusion}", "\\Delta h_{fusion}"},
    {"quality", "x", "\\mbox{x}"},
    {"viscosity", "\\mu", "\\mu"},
    {"conductivity", "k", "\\mbox{k}"},
    {"prandtl", "P_r", "\\mbox{P_r}"},
    {"cp", "c_p", "\\mbox{c_p}"},
    {"cv", "c_v", "\\mbox{c_v}"},
    {"specheat", "c_p", "\\mbox{c_p}"},
    {"soundspeed", "c", "\\mbox{c}"},
    {"wetbulb", "wb", "wb"},
    {"humrat", "\\omega", "\\omega"},
    {"acentricfactor", "\\omega", "\\omega"},
    {"relhum", "\\phi", "\\phi"},
    {"dewpoint", "DP", "\\mbox{DP}"},
    {"volexpcoef", "\\beta", "\\beta"},
    {"compressibilityfactor", "Z", "\\mathrm{Z}"},
    {"surfacetension", "\\gamma", "\\gamma"},
    {"tcrit", "T_{crit}", "\\mbox{T_{crit}}"},
    {"pcrit", "P_{crit}", "\\mbox{P_{crit}}"},
    {"vcrit", "v_{crit}", "\\mbox{v_{crit}}"},
    {"ttriple", "T_{triple}", "\\mbox{T_{triple}}"},
    {"fugacity", "fugacity", "\\mbox{fugacity}"},
    {"tsat", "T_{sat}", "\\mbox{T_{sat}}"},
    {"psat", "P_{sat}", "\\mbox{P_{sat}}"},
    {"eklj", "ek_{LJ}", "\\mathrm{ek_{LJ}}"},
    {"sigmalj", "\\sigma_{LJ}", "\\mathrm{\\sigma_{LJ}}"},
    {"isidealgas", "IsIdealGas", "\\mathrm{IsIdealGas}"},
    {"dipole", "Dipole", "\\mathrm{Dipole}"},
    {"phase", "Phase\\$", "\\mathrm{Phase\\$}"},
    {"freezingpt", "FreezingPt", "\\mathrm{FreezingPt}"},
    {"fluidtype", "FluidType\\$", "\\mathrm{FluidType\\$}"},
    {"electricalresistivity", "ElectricalResistivity", "\\mathrm{ElectricalResistivity}"},
    {"linearexpcoef", "LinearExpCoef", "\\mathrm{LinearExpCoef}"},
    {"totalthermalexp", "TotalThermalExp", "\\mathrm{TotalThermalExp}"},
    {"youngsmodulus", "YoungsModulus", "\\mathrm{YoungsModulus}"},
    {"poissonsratio", "PoissonsRatio", "\\mathrm{PoissonsRatio}"},
    {"ultimatestress", "UltimateStress", "\\mathrm{UltimateStress}"},
    {"yieldstress", "YieldStress", "\\mathrm{YieldStress}"},
    {"emissivity", "Emissivity", "\\mathrm{Emissivity}"},
    {"normalboilingpt", "NormalBoilingPt", "\\mathrm{NormalBoilingPt}"},
    {"enthalpyvaporization", "Enthalpy\\_vaporization", "\\mathrm{Enthalpy\\_vaporization}"},
    {"molarmasssoln", "MolarMass\\_soln", "\\mathrm{MolarMass\\_soln}"},
    {"isentropicexponent", "IsentropicExponent", "\\mathrm{IsentropicExponent}"},
}};

// The lines of the preamble that never change.
constexpr std::array<std::string_view, 12> kColours{
    "\\definecolor{silver}{rgb}{0.75,0.75,0.75}", "\\definecolor{gray}{rgb}{0.5,0.5,0.5}",
    "\\definecolor{aqua}{rgb}{0.5,1,1}",           "\\definecolor{navy}{rgb}{0.0,0.0,0.5}",
    "\\definecolor{orange}{rgb}{1.0,0.5,0.0}",     "\\definecolor{teal}{rgb}{0.25,0.5,0.5}",
    "\\definecolor{olive}{rgb}{0.5,0.5,0.0}",      "\\definecolor{purple}{rgb}{0.5,0.0,0.5}",
    "\\definecolor{brown}{rgb}{0.5,0.25,0.0}",     "\\definecolor{fuchsia}{rgb}{1.0,0.5,1.0}",
    "\\definecolor{buff}{rgb}{1.0,0.94,0.80}",     "\\definecolor{lime}{rgb}{0.5,1.0,0.0}"};
// ExpandLatexMacros has a rule for each of these macros, so a macro added here needs one there
// too, or it stays unexpanded in copied text.
constexpr std::array<std::string_view, 7> kReportMacros{
    "\\newcommand{\\abs}[1]{\\left|#1\\right|}",
    "\\newcommand{\\F}[1]{\\mbox{$#1$}}",
    "\\newcommand{\\K}[1]{\\mbox{\\sf#1\\ \\ \\mit}}",
    "\\newcommand{\\KS}[1]{\\mbox{\\sf\\ \\ #1\\ \\ \\mit}}",
    "\\newcommand{\\SC}[1]{\\mbox{`#1'}\\  }",
    "\\newcommand{\\V}[1]{\\mbox{$ #1 $}}",
    "\\newcommand{\\I}{\\mbox{\\hspace{0.20in}}}"};

// A page length in inches as the preamble writes it (always with a decimal
// point, whatever the document's decimal separator).
std::string Inches(double x) {
  // The result also closes the brace that the caller opened, so callers write "\\setlength{...}{"
  // and add nothing after it. For example -0.6 gives "-0.6in}".
  std::string s = FormatSignificant(x, 2);
  std::replace(s.begin(), s.end(), ',', '.');
  return s + "in}";
}

// Index of the '}' that closes the group opened at open; npos when none.
std::size_t GroupEnd(const std::string& line, std::size_t open) {
  // The character at open must be the '{' itself, which raises the depth to 1. In "\\abs{x^{2}}"
  // open is 4, the inner group raises the depth to 2 and back, and the '}' at index 10 brings it
  // to 0.
  int depth = 0;
  for (std::size_t i = open; i < line.size(); ++i) {
    if (line[i] == '{') ++depth;
    else if (line[i] == '}' && --depth == 0) return i;
  }
  // The group does not close on this line. The rules in ExpandLatexMacros then still replace the
  // head and leave out the edit at the closing brace.
  return std::string::npos;
}

}  // namespace

std::string LatexPropertyMacro(std::string_view propertyName) {
  // Slot 0 means that the catalogue does not know the name; real slots start at 1.
  if (FindPropertyFunctionSlot(propertyName) == 0) return {};
  // A TeX command name is made of letters, so the case is folded and the first '_' and any '$' are
  // dropped. "Phase$" becomes "\\phase", which must match a macro name in kPropertyMacros.
  std::string macro = LowerCase(propertyName);
  std::size_t u = macro.find('_');
  if (u != std::string::npos) macro.erase(u, 1);
  std::erase(macro, '$');
  return "\\" + macro;
}

void WriteLatexPreamble(LatexOut& out, const LatexOptions& o) {
  const std::string size = std::to_string(o.fontSize);
  out.WriteLine("%LaTeX reported generated by ZOR");
  if (o.leftJustify) {
    out.WriteLine("\\documentclass[" + size + "pt,fleqn]{article}");
    // \\mathindent exists only with the fleqn option, so it may be set in this branch alone.
    out.WriteLine("\\mathindent 0.0in");
  } else {
    out.WriteLine("\\documentclass[" + size + "pt]{article}");
  }
  if (o.landscape) {
    out.WriteLine("\\usepackage{lscape}");
    out.WriteLine("\\landscape");
  }
  if (!o.numberPages) out.WriteLine("\\pagestyle{empty}");
  out.WriteLine("\\usepackage[ansinew]{inputenc}");
  out.WriteLine("\\usepackage{times}");
  out.WriteLine("\\usepackage{graphicx}");
  out.WriteLine("\\usepackage{color}");
  for (std::string_view line : kColours) out.WriteLine(line);

  // Reads one length field and converts centimetres to inches. A field that is no number returns
  // false and leaves inches alone; the caller then writes no line, and LaTeX keeps the value of
  // the document class.
  auto length = [&](const std::string& field, double& inches) {
    double v = 0;
    if (!TryParseReal(Trim(field), v)) return false;
    inches = o.inches ? v : v / 2.54;
    return true;
  };
  double v = 0;
  // A top margin of 2.54 cm is 1 inch, which gives a \\headsep of 1 - 1.6 = -0.6in; negative
  // lengths are valid here.
  if (length(o.topMargin, v)) out.WriteLine("\\setlength{\\headsep}{" + Inches(v - 1.6));
  if (length(o.textHeight, v)) out.WriteLine("\\setlength{\\textheight}{" + Inches(v));
  if (!o.landscape) out.WriteLine("\\setlength{\\footskip}{1.0 in}");
  if (length(o.leftMargin, v)) {
    out.WriteLine("\\setlength{\\oddsidemargin}{" + Inches(v - 1.2));
    out.WriteLine("\\setlength{\\evensidemargin}{" + Inches(v - 1.2));
  }
  if (length(o.textWidth, v)) out.WriteLine("\\setlength{\\textwidth}{" + Inches(v + 0.3));
  out.WriteLine("\\usepackage{longtable}");
  for (std::string_view line : kReportMacros) out.WriteLine(line);
  // \\newcommand stops with an error on a name that is already defined, so the macro names must
  // differ from each other and from the commands of LaTeX and the packages loaded above.
  for (const PropertyMacro& m : kPropertyMacros)
    out.WriteLine("\\newcommand{\\" + std::string(m.macro) + "}{\\mathrm{" + std::string(m.symbol) + "}}");
  out.WriteLine("\\begin{document}");

  std::string title = o.title;
  // For a title of spaces alone find_first_not_of gives npos, and the minimum turns that into the
  // whole length, so the title becomes empty.
  title.erase(0, std::min(title.size(), title.find_first_not_of(' ')));
  // The cut comes before the escaping, so it cannot split an escape sequence in two.
  title = CutUtf8(title, 255);
  if (title.empty()) return;
  std::string escaped;
  // One pass over the bytes, with the result in a second string, so the '$' and '\\' that an
  // escape adds are not escaped again. "a_b" becomes "a$\\_$b". Bytes of non-ASCII letters take
  // the default case unchanged.
  for (char ch : title) {
    switch (ch) {
      case '\\': escaped += "$\\backslash$"; break;
      case '$': escaped += "$\\$$"; break;
      case '_': escaped += "$\\_$"; break;
      case '&': escaped += "$\\&$"; break;
      case '%': escaped += "$\\%$"; break;
      case '#': escaped += "$\\#$"; break;
      case '{': escaped += "$\\{$"; break;
      case '}': escaped += "$\\}$"; break;
      case '^': escaped += "\\^{}"; break;
      case '~': escaped += "\\~{}"; break;
      default: escaped += ch;
    }
  }
  out.WriteLine("\\begin{center}");
  out.WriteLine("\\bf \\mbox{" + escaped + "}");
  out.WriteLine("\\vspace{0.2 in}");
  out.WriteLine("\\end{center}");
}

void ExpandLatexMacros(std::string& line) {
  // Each rule replaces the head it finds, so no rule finds its own text again.
  auto groupRule = [&](std::string_view head, auto&& apply) {
    for (std::size_t from = 0;;) {
      std::size_t p = line.find(head, from);
      if (p == std::string::npos) return;
      // Each head ends in '{', so its last character is the opening brace. That brace also keeps
      // the rule for "\\K{" away from "\\KS{".
      std::size_t open = p + head.size() - 1;
      std::size_t close = GroupEnd(line, open);
      from = apply(p, open, close);
    }
  };
  // The closing brace is edited before the head, because a new head of another length would shift
  // close. The same order holds in the rules below. The returned position lies just behind the new
  // head.
  groupRule("\\abs{", [&](std::size_t p, std::size_t, std::size_t close) {
    if (close != std::string::npos) line.replace(close, 1, "\\right|");
    line.replace(p, 5, "\\left|");
    return p + 6;
  });
  // Just the two characters "\\F" are replaced; the braces of the group stay and become those of
  // \\mbox.
  groupRule("\\F{", [&](std::size_t p, std::size_t, std::size_t) {
    line.replace(p, 2, "\\mbox");
    return p + 5;
  });
  groupRule("\\K{", [&](std::size_t p, std::size_t, std::size_t close) {
    if (close != std::string::npos) line.insert(close, "\\ ");
    line.replace(p, 2, "\\mbox");
    return p + 5;
  });
  groupRule("\\KS{", [&](std::size_t p, std::size_t, std::size_t close) {
    if (close != std::string::npos) line.insert(close, "\\ ");
    line.replace(p, 4, "\\mbox{\\ ");
    return p + 8;
  });
  groupRule("\\SC{", [&](std::size_t p, std::size_t open, std::size_t close) {
    if (close != std::string::npos) line.replace(close, 1, "'}\\ ");
    line.insert(open + 1, "'");
    line.replace(p, 4, "\\mbox{");
    return p + 6;
  });
  groupRule("\\V{", [&](std::size_t p, std::size_t, std::size_t) {
    line.replace(p, 3, "\\mbox{\\it ");
    return p + 10;
  });
  for (std::size_t p = line.find("\\I "); p != std::string::npos; p = line.find("\\I ", p + 1))
    line.replace(p, 3, "\\mbox{\\hspace{0.20in}} ");
  for (const PropertyMacro& m : kPropertyMacros) {
    // The space at the end marks the end of the name, so "\\enthalpy " does not match inside
    // "\\enthalpyfusion ". It is left out of the replacement and stays in the line; a macro with
    // no space behind it is not expanded.
    const std::string head = "\\" + std::string(m.macro) + " ";
    for (std::size_t p = line.find(head); p != std::string::npos; p = line.find(head, p + m.expanded.size()))
      line.replace(p, head.size() - 1, m.expanded);
  }
  // The command is cut up to the next '}', or to the end of the line when there is none. The
  // search goes on from the same p, since the text behind the cut has moved there.
  for (std::size_t p = line.find("\\color{"); p != std::string::npos; p = line.find("\\color{", p)) {
    std::size_t close = line.find('}', p);
    line.erase(p, close == std::string::npos ? std::string::npos : close + 1 - p);
  }
  // "kg^{} \\! \\cdot \\!K" becomes "kg  \\cdot K"; the spaces around the removed parts stay.
  ReplaceAll(line, "\\!", "");
  ReplaceAll(line, "^{}", "");
}

bool CopyLatexToClipboard(const std::string& fileName) {
  std::string bytes;
  if (!ReadWholeFile(fileName, bytes)) return false;
  std::vector<std::string> lines = SplitLines(bytes);
  std::string text;
  for (std::string& line : lines) {
    ExpandLatexMacros(line);
    text += line;
    text += "\r\n";
  }
  WriteFileAtomic(fileName, text);
  // The bytes of the file are taken as Windows-1252, in line with the ansinew encoding that the
  // preamble declares, while the clipboard function is given UTF-8.
  bool ok = CopyTextToClipboard(Cp1252ToUtf8(text));
  // The file goes even when the clipboard refused the text. After a failed read the function has
  // already returned, and the file is left where it is.
  std::remove(fileName.c_str());
  return ok;
}

}  // namespace zor
