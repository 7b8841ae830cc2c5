// Purge Unused Variables: removes from the Main block every variable that no
// equation and nothing else of the document refers to, and every subprogram
// that is not in use, then renumbers every stored reference to the variables
// that stay.
//
// References held outside the equations (table columns, Diagram items, plot
// texts, report fields) are reached through one interface: each subsystem
// that keeps Main-variable numbers adds a holder, which marks what it uses
// and renumbers by the old-to-new map. The tables add theirs at start-up; the
// Diagram, the plots and the reports add theirs when they come.
//
// How to use it:
//   class PlotReferences : public VariableReferenceHolder { ... };
//   AddVariableReferenceHolder(&plotReferences);   // at start-up
//   PurgeUnusedClick();                             // the Options menu
#pragma once
#include <vector>

#include "app/variable_references.h"

namespace zor {

// What the count of step one found.
struct UnusedCount {
  int Variables = 0;    // unused Main variables, plus those of subprograms in use
  int Subprograms = 0;  // subprograms not in use
};

// After a check: marks the variables used (referred to by an equation, as
// another's guess or limit, or by a holder) and counts the rest.
UnusedCount CountUnusedVariables();

// The command: a quiet Check/Format, the count, message 642 (Yes/No) or
// message 406, then the compaction and renumbering and a second quiet
// check. Refuses with an error while a holder cannot renumber.
void PurgeUnusedClick();

// The compaction alone, after CountUnusedVariables: answers the Main
// block's old-to-new map (entry 0 is 0). Exposed for tests.
std::vector<int> PurgeCountedVariables();

}  // namespace zor
