// The Calculator: one-line expressions evaluated with the equation language.
// A line "?expression" is answered below itself; "Name=expression" defines a
// calculator variable in the Main block (marked InUse = -9, hidden from the
// Solution window); CLEAR, EXIT and SOLVE are commands. Expressions may use
// the variables of the equations (with the values of the last solution), the
// calculator's own variables and every built-in function. The window (ui/)
// shows the text and inserts the answers; this model does the rest.
//
// How to use it:
//   CalculatorModel calc;
//   calc.Activate();
//   CalculatorOutcome r = calc.Evaluate("?2+3", 0);   // r.answer == "5.000000"
//   calc.Close();                                     // drops its variables
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "solver/detached_compile.h"

namespace zor {

// The calculator window is the active window (the Edit commands serve it).
extern bool CalculatorActive;
// Number of times the window was made in this run.
extern int CalculatorOpenings;

// InUse of a variable that the calculator defined.
inline constexpr int kCalculatorVariable = -9;

// The text the window shows the first time it is made in a run.
extern const char* const kCalculatorInitialText;

// Digit grouping between two digits outside parentheses and brackets goes
// ("1,234" becomes "1234"; "f(1,234)" keeps its comma); then, on any line but
// the first, the first "%" becomes the last answer.
std::string PrepareCalcLine(std::string_view line, int lineNo, std::string_view lastResult);
// A subscript that names a variable in use (X[i] with i = 2) becomes the
// variable's value rounded to a whole number, halves to even (X[2]).
std::string ExpandIndexVariables(std::string_view line);
// An answer as the window shows it: six decimals from 1E-6 to 1E6, else the
// automatic style.
std::string FormatCalculatorAnswer(double value);

// The Solution window's font settings for the calculator's editor: the face
// for SFontNo (empty: keep the current) and the points for SFontSizeNo (0:
// keep).
std::string CalculatorFontName(int sFontNo);
int CalculatorFontPoints(int sFontSizeNo);

struct EquationRec;
// Compiles one equation of the Main block into a record of its own, outside
// the block's equation list; the variables it makes stay out of the
// solution's count. nullptr after an error, which has been reported.
DetachedEquation CompileDetachedEquation(const std::string& text);

struct CalculatorOutcome {
  enum class Kind {
    Nothing,   // empty line, or a refused one (the message was shown)
    Answer,    // insert `answer` below the line
    Defined,   // a calculator variable got a value
    Clear,     // empty the window
    Exit,      // hide the window
    Solve      // the equations were solved
  };
  Kind kind = Kind::Nothing;
  std::string answer;
};

class CalculatorModel {
 public:
  CalculatorModel();
  // Whether this is the first window of the run (it shows the initial text).
  bool FirstOfRun() const { return first_; }

  void Activate();
  void Deactivate();
  // Hiding the window: the variables the calculator added to the Main block
  // since the last activation go.
  void Close();

  // Evaluates line `lineNo` (from 0) of the window.
  CalculatorOutcome Evaluate(const std::string& line, int lineNo);
  const std::string& LastResult() const { return lastResult_; }
  int HeldVariableCount() const { return holdNVars_; }

 private:
  CalculatorOutcome Define(const std::string& s);
  CalculatorOutcome Query(const std::string& s);
  // Compiles a line and notes the names it added to the Main block.
  std::string lastResult_;
  int holdNVars_ = 0;
  std::vector<std::string> made_;  // upper-case names the calculator's lines added
  bool first_ = false;
};

}  // namespace zor
