// The Solution section of the LaTeX report: one longtable per Solution tab
// chosen (Main, subprograms, each call of a module, routine locals, key
// variables, uncertainty results), each value written as a small formula
// of name, "=", value and units with the Solution window's colours,
// highlights and units.
//
// How to use it:
//   WriteLatexSolution(out, chosenTabs, options, context);   // chosenTabs by tab position
#pragma once
#include <string>
#include <vector>

#include "core/model.h"
#include "reports/latex/latex_sections.h"

namespace zor {

void WriteLatexSolution(LatexOut& out, const std::vector<bool>& chosenTabs, const LatexSectionOptions& o,
                        const LatexContext& cx);

// One entry, without a line end: open + name + "=" + value + " \rm" + units
// + close. varNo >= 1 appends the Main variable's uncertainty. Texts are
// UTF-8, and so is the result.
std::string LatexVariableItem(const std::string& name, int show, bool isString, int varNo, const std::string& units,
                              DecForm format, double value, const LatexSectionOptions& o, const LatexContext& cx);
// A variable name (UTF-8) in LaTeX math.
std::string VariableNameToLatex(std::string name, const LatexContext& cx);
// The units of an entry (UTF-8), "" for none.
std::string LatexUnitsText(std::string units, bool color);
// "\pm u" of Main variable varNo when uncertainty results stand ("" otherwise).
std::string UncertaintyLatexText(int varNo);

}  // namespace zor
