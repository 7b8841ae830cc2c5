// The pages of the Debug window, computed from the blocks, equations and
// variables without a screen: why a set of equations cannot be solved (too
// few or too many equations, the variables that appear only once), the
// variables held at a limit and the equations not solved to tolerance, the
// unit problems of every equation, and the chain of routine calls under way
// when an error occurred.
//
// A page is a list of texts placed by character column and line in a look
// (colour and style), and for each line what a click on it reaches. The page
// keeps its work marks in its own arrays: building it never changes the
// variables' or equations' records (the Check Units page runs the unit
// check, which may set automatic units as a compile does).
//
// How to use it:
//   DebugMemory memory;                                  // one per window
//   DebugPage p = BuildDebugPage(kDebugModeMissing, &MainBlock(), memory);
//   for (const std::string& s : DebugPageText(p)) puts(s.c_str());
//   if (const DebugTarget* t = p.TargetAt(line)) ...     // a click
#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/host.h"

namespace zor {

struct BlockRec;
struct EquationRec;

// Looks of page texts.
enum DebugLook : int {
  kLookPlain = 1,        // black
  kLookRedUnderline = 2, // red, underlined
  kLookBlue = 3,
  kLookGreen = 4,
  kLookBold = 6,         // black bold
  kLookGray = 11,
  kLookUnderline = 21,   // black underlined
  kLookBlueItalic = 31,
};

struct DebugText {
  int line = 0;        // page line, from 0 at the top
  int column = 1;      // character column from 1; 0: right after the text before it
  int look = kLookPlain;
  std::string text;
  bool link = false;   // the "Computational Flow Window" link
};

// What a click on a page line reaches.
struct DebugTarget {
  enum Kind : uint8_t {
    None,
    JumpToLine,           // select a line (or a name on it) of the Equations text
    ConstrainedVariable,  // the Variable Information dialog on a variable
    EquationMenu,         // the pop-up menu of an equation
  };
  Kind kind = None;
  int editorLine = 0;      // JumpToLine: 1-based line of the Equations text
  std::string name;        // JumpToLine: the variable's name to select there ("" the whole line)
  BlockRec* block = nullptr;
  int varNo = 0;           // ConstrainedVariable
  bool atLower = false;    // ConstrainedVariable: the value sits on its lower bound
  EquationRec* eqn = nullptr;  // EquationMenu
  int routine = 0;         // EquationMenu: the user routine of the equation, 0 a block's
};

struct DebugPage {
  DebugWindowMode mode = kDebugModeMissing;
  std::string caption;
  std::vector<DebugText> texts;
  std::vector<int> rules;           // lines with a horizontal rule at their top
  std::vector<DebugTarget> targets; // by page line
  int lines = 0;                    // lines of the page (the scroll range)
  int clickColumns = 255;           // clicks right of this many columns do nothing

  // What the page found, for callers without a screen.
  int dof = 0;                      // missing (> 0) or too many (< 0) equations
  int badBlock = 0;                 // solution block the problem was placed at
  std::vector<std::string> suspects, redundant, once;
  std::vector<std::string> constrainedVariables, constrainedEquations;
  int unitProblems = 0;
  std::vector<std::string> variablesWithoutUnits;  // the Check Units page's list

  const DebugTarget* TargetAt(int line) const;
};

// Equations the missing-equations page listed as redundant: found once per
// Debug window and kept while the window lives.
struct DebugMemory {
  std::vector<EquationRec*> redundant;
  bool didDuplicateSearch = false;
  void Clear() { *this = DebugMemory{}; }
};

// Text for the console, gathered line by line in pieces so that a long one
// is never copied as it grows.
class ConsoleText {
 public:
  // The line and a line feed after it.
  void AddLine(std::string_view line);
  // The line before all others.
  void AddFirstLine(std::string_view line);
  // Each line up to a NUL in it, as printf's "%s" prints it.
  void CutLinesAtNul();
  bool empty() const { return pieces_.empty(); }
  std::string Joined() const;
  void Write(std::FILE* out) const;

 private:
  struct Piece {
    std::unique_ptr<char[]> bytes;
    size_t size = 0, capacity = 0;
  };
  std::vector<Piece> pieces_;
};

// Builds the page of a mode for a block (nullptr: Main; the Check Units,
// Constrained and Traceback pages go over every block themselves).
DebugPage BuildDebugPage(DebugWindowMode mode, BlockRec* block, DebugMemory& memory);

// The page as plain text lines, texts placed at their columns: for the
// console and for tests.
std::vector<std::string> DebugPageText(const DebugPage& page);

// What Check Units finds, for a program without windows, as the console
// prints it: the count the Solution window gives, then the lines of the
// Check Units page (each equation whose units disagree, with its message;
// the variables without units) trimmed, less the blank ones and the hint
// about clicking; each line ends in a line feed. Empty when the check finds
// nothing. The error state is left as it was.
ConsoleText UnitCheckVerdictText();
// An equation as the Check Units page shows it: without its "~", a CALL's
// output as the CALL statement was written, block references named.
std::string CheckUnitsEquationText(const EquationRec& e);
// The same, line by line.
std::vector<std::string> UnitCheckVerdictLines();

// The window caption of a mode.
std::string DebugCaption(DebugWindowMode mode);

// ---- The pieces, exposed for their tests ----

// Missing (> 0) or too many (< 0) equations: Main counts its referenced
// variables against the equations not solved alone, another block its
// variables less its inputs against its equations.
int DebugDegreesOfFreedom(const BlockRec& b);
// Each variable of an equation once, in token order, then the variables of
// its integrals.
std::vector<int> EquationVariables(const BlockRec& b, const EquationRec& e);
// Internal block references ("@" + block number + "\") replaced by the names
// of the blocks, the "\" kept; the result cut to maxChars characters.
std::string ExpandBlockReferences(std::string_view name, size_t maxChars = 255);
// A routine statement's stored text back as the user wrote it: condition
// markers turned into their operators, the outer doubled parentheses dropped.
std::string FormatRoutineEquation(const std::string& text);
// 1-based line of the Equations text at a character position; 0 when the
// position is outside the text.
int EditorLineAt(const std::string& text, int pos);

// ---- The window's commands (the view calls them) ----

// Shows the Equations window and selects a line, or the name on it when it is
// found there as a whole word. True when the name was found.
bool JumpToDebugLine(int line, const std::string& name);
// Selects an equation's text in the Equations window.
void JumpToEquation(const EquationRec& eqn);
// The Variable Information dialog on the variables of a block equation in
// units mode; message 467 for an equation with a module variable. False when
// nothing was opened.
bool SetEquationVariableUnits(BlockRec& block, const EquationRec& eqn);
// After Set Variable Units (either form): an Arrays table that exists is
// built again, so that its columns show the new units.
void RebuildArraysAfterUnits();
// The help topic of the equation popup's Help item.
inline constexpr int kDebugPopupHelpTopic = 259;
// Turns the unit check of an equation off and remembers its text.
void DisableUnitChecking(EquationRec& eqn);
// The Variable Information dialog on a constrained variable's block.
bool OpenConstrainedVariable(const DebugTarget& t);

}  // namespace zor
