// The compile summary: how many equations and variables a block has and
// whether the problem is properly specified, in one sentence; and the number
// of degrees of freedom that the Solve command and minimisation then use.
#pragma once
#include <string>

namespace zor {

struct BlockRec;

// Equations of the block that count: all but those made from Diagram inputs,
// except Diagram equations whose text has "@" as its second character.
// Leaves CurrentEquation as none.
int CountBlockEquations(const BlockRec& block);

// The summary sentence (at most 255 characters); sets DegreesOfFreedom.
// parametricCount: variables set in the Parametric table.
std::string CompileStatisticsText(const BlockRec& block, int parametricCount);

// The summary sentence with its verdict, also in a run that compiles
// quietly (a table run, whose columns are counted by parametricCount): for
// a set whose count has been found wrong. Leaves DegreesOfFreedom alone.
std::string CountVerdictText(const BlockRec& block, int parametricCount);

// Empty when a routine's set (a subprogram, or a module solved as one) has
// as many equations as unknowns, as the Main program must; otherwise the
// summary sentence that names it under- or overspecified. Leaves
// DegreesOfFreedom alone (it is the Main program's).
std::string RoutineCountVerdict(const BlockRec& block);

// What the summary needs of the Diagram window and the language choice.
struct SummaryContext {
  bool DiagramVisible = false;
  int DiagramInputItems = 0;  // text items of kind input
  // -1: choose by the user's locale and the presence of ZOR.FRA in the
  // program folder; 0 English; 1 French.
  int Language = -1;
};
SummaryContext& SummarySettings();

// A $Complex Off that ended complex mode for a whole set (the Main program or
// a subprogram is compiled in the mode its last directive sets): its line,
// so that an underspecified set that uses the imaginary unit's letter as a
// variable says why. Forgotten at the start of each compilation.
void NoteComplexModeEnded(const BlockRec& block, int line);
void ForgetComplexModeEnds();

// Whole tenths of a second as text with the decimal separator before the last
// digit (12 -> "1.2", 3 -> ".3").
std::string FormatTenths(long tenths);

}  // namespace zor
