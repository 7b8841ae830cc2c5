// The Residuals listing: every equation of the Main set and of each shown
// subprogram or module, in the order the solver took them, with block,
// residuals, unit state, evaluation count and text. The variables a block
// determines are bold on that block's lines, integration variables red. The
// listing owns no model data: it reads the block, equation and variable
// records a solution left, and writes only the working fields Extra (claim
// marks), UnitsOK (checked when still -9) and ResPVPos-like line indexes (kept
// in the listing, not in the records).
//
// How to use it:
//   PrepareResidualsListing();                 // claim marks, units to check
//   ResidualsListing l = BuildResidualsListing();
//   for (auto& line : l.lines) ... line.text, line.runs, line.eqn
#pragma once
#include <string>
#include <vector>

#include "core/model.h"

namespace zor {

// What the listing shows of the analyses and macros that are built above it;
// the default has nothing running.
class ResidualSources {
 public:
  virtual ~ResidualSources() = default;
  // Main variables that macro commands set, in list order.
  virtual std::vector<int> MacroSetVariables() const { return {}; }
  // While a Min/Max runs: its independent variables and its evaluation count.
  virtual std::vector<int> MinMaxIndependents() const { return {}; }
  virtual int MinMaxEvaluations() const { return 0; }
  // While a Parametric run is under way: the columns entered for this run,
  // as (Main variable number, value); and the run count of the table.
  struct TableInput {
    int varNo = 0;
    double value = 0;
    int column = 0;
  };
  virtual int TableRunNo() const { return 0; }
  virtual std::vector<TableInput> TableInputs() const { return {}; }
  virtual int TableRunCount() const { return 0; }
};
const ResidualSources& ResidualSourcesInEffect();
void InstallResidualSources(const ResidualSources* s);  // nullptr: the default

// A styled stretch of a line's text (byte offsets).
struct StyleRun {
  enum Kind { Bold, Red };
  int start = 0;
  int length = 0;
  Kind kind = Bold;
};

struct ResidualLine {
  enum class Look { Plain, Count, Header, Note, RedNote };
  std::string text;             // fields separated by TAB, no style marks
  std::vector<StyleRun> runs;   // bold and red stretches of text
  Look look = Look::Plain;
  EquationRec* eqn = nullptr;   // the equation of the line, null for the others
  BlockRec* block = nullptr;    // the set of the line (Main for counts and notes)
};

struct ResidualsListing {
  std::vector<ResidualLine> lines;
  bool hasIntegral = false;
  // Index of the line of an equation, -1 when it is not listed.
  int LineOf(const EquationRec* e) const;
};

// Before a listing: every variable unclaimed (Extra 32766) and, with
// AutoCheckUnits on, every equation's units to be checked again.
void PrepareResidualsListing();

// Builds the whole listing; with forPrint the notes at the end of Main are
// left out.
ResidualsListing BuildResidualsListing(bool forPrint = false);

// ---- Text rewriting, also used by other windows ----

// Mark bytes of a line under construction: bold on/off, red on/back to black.
inline constexpr char kMarkBold = '\x01', kMarkBoldOff = '\x02', kMarkRed = '\x03',
                      kMarkBlack = '\x04';
// Splits a line holding mark bytes into plain text and runs.
void SplitStyleMarks(const std::string& marked, std::string& text, std::vector<StyleRun>& runs);

// An equation text holding the call mark (byte 254, or the call word of an
// outside procedure's equation) is rebuilt from the Equations text: the line
// of the equation from its CALL on, cut at ";". An output of a procedure's or
// subprogram's CALL becomes that CALL as written in its own statement.
void FixCall(std::string& s, const EquationRec& eqn);
// "@" + set number + "\" becomes the set's name ("\" kept); a number that does
// not parse or an "@" without "\" leaves the rest of the text as written.
void FixAtSigns(std::string& s);
// Evaluates subscripts: T[i+1] becomes T[4] when i is 3; ranges, array
// constants (X=[1,2]) and subscripts that cannot be evaluated stay.
std::string EvaluateSubscripts(const std::string& s);
// Surrounds each delimited occurrence of name in t with mark and mark + 1.
std::string MarkName(const std::string& name, const std::string& t, char mark, bool complex,
                     bool& foundRed);
// The field texts of the listing.
std::string RelResidualField(double relRes);
std::string AbsResidualField(double res);
std::string CallsField(int countUse);

}  // namespace zor

namespace zor {

// ---- Per-equation commands of the Residuals and Computational Flow windows ----

// The status line of an equation: each variable once, in the order of its
// first operand, as name=value [units] followed by three blanks; empty for an
// equation without code or with an operand outside its set.
std::string ResidualStatusText(BlockRec& block, const EquationRec& eqn, bool showUnits);
// Units field of an equation's line: " X " while its checking is off, else
// "OK " when its last check found nothing, " ? " otherwise.
std::string UnitsFieldText(const EquationRec& eqn);
// Turns unit checking of the equation off or on and keeps the document's
// no-unit-check list in step (its stored text, once); the document changes.
void ToggleUnitChecking(EquationRec& eqn, bool keepList = true);
// The equation's distinct variables in order of first use; false when one
// of them belongs to a module or routine (its name begins with "@").
bool EquationVariableSubset(BlockRec& block, const EquationRec& eqn, std::vector<int>& varNos);

// Opens the Variable Information dialog in its units mode on the variables
// of one equation or group of a set; true when it closed with OK.
bool OpenVariableSubset(BlockRec& block, const std::vector<int>& varNos);

}  // namespace zor
