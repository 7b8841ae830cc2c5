// The readers every macro command uses for its string, number, plot and
// colour arguments.
//
// How to use it:
//   std::string file = ResolveMacroString(arg);   // 'a.txt', or F$ holding it
//   double n = MacroNumberArgument("x");           // Main variable X, rounded
//   int colour = ColorIndexByName("Red");          // 2
#pragma once
#include <string>

#include "core/values.h"

namespace zor {

struct VariableRec;

// The value of a number argument that could not be read: the not-defined
// marker (kUndefined, core/values.h).

// A text (a file name of any length): a name of a string variable of the
// current block (ending in "$" or holding "$[") becomes the variable's
// string; then one pair of enclosing single quotes is removed.
// These string readers read a variable's string only while its value stands
// (ValueStands in equations/solution_state.h), as a number is read: a string
// of the equations without a solution of the equations as they now stand
// ends the statement with the same refusal (MacroValueNotStanding,
// macros/macro_engine.h); a string the macro assigned or one given from
// outside reads as what it is.
std::string ResolveMacroString(const std::string& text);
// The same for a text looked up in the Main block; then every
// single quote is removed (a count other than 0 or 2 sets error 343).
std::string ResolveMacroText(const std::string& text);
// A number literal (first character a digit or the decimal separator, read
// with the point as decimal character; no sign) as it is, or the value of a
// Main variable of that name rounded to a whole number (halves to even);
// kUndefined when it is neither.
double MacroNumberArgument(const std::string& text);
// A macro reads the value of a Main variable (an assignment's right side, an
// IF condition, a table cell, a number argument) only while it stands
// (ValueStands in equations/solution_state.h): a value of the solution of
// the equations as they now stand, or one given from outside them. A guess,
// the mark CLEAR leaves and a failed Solve's last iteration are no values to
// compute with. True, with the macro's error "command: ... so what." set,
// when v's value does not stand.
bool RefusedNotStanding(const VariableRec& v, const std::string& command, const std::string& what);
// The same for a variable a statement takes as a number.
bool RefusedUnsolvedArgument(const VariableRec& v);
// A macro gave Main variable k a value (an assignment, a dialog's answer,
// IMPORT, a file command), `before` being what it held. While a solution
// stands and the equations read k, a changed value leaves the solution
// behind, as an edit of the equations does.
void NoteMacroWrite(int k, double before);
// Whether an equation of the Main block reads variable k (a variable of the
// equations, not one only macros use).
bool ReadByEquations(int k);
// The string of a Main string variable named name ("" when there is none).
bool MainStringVariable(const std::string& name, std::string& value);
// The 1-based plot tab a reference names: 'caption' (any case), a number
// 1..9..., 0 for the tab shown; a string variable holding a caption. 0 when
// no tab bears the caption, -1 for a reference of no known form.
int PlotNumberByReference(const std::string& reference);
// BLACK 0, BLUE 1, RED 2 ... WHITE 16 in any case, or a number; 0 otherwise.
int ColorIndexByName(const std::string& name);
// The reverse, ColorNameByIndex, is the plot dialogs' (plots/dialogs/plot_setup.h).
// Reads an integer argument of a command; a text that is no integer ends
// the run (MacroConversionFailure).
int MacroIntegerArgument(const std::string& text);

}  // namespace zor
