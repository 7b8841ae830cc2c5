// DUPLICATE k=a,b ... END: the statements of the block are collected while
// the text is read and, at the outermost END, unrolled (Main program and
// modules) or turned into a counting loop (functions and procedures).
#pragma once
#include <string>

namespace zor {

// Answers true when the statement belonged to DUPLICATE handling.
bool CompileDuplicateStatement(std::string& text);
// A DUPLICATE block is open; frees the open levels.
bool DuplicateOpen();
void DisposeDuplicates();
// The loop variable, as its DUPLICATE statement writes it, of the open
// DUPLICATE level whose loop variable is name (any case); "" for none.
std::string OpenDuplicateLoopVariable(const std::string& name);

// An index that the equations of Main, a module or a subprogram replace by
// its values (a DUPLICATE loop variable, the index of a SUM or PRODUCT) is
// no variable: a variable of the same name (names ignore case) elsewhere in
// those equations would be taken as the index inside the loop or the sum.
// Notes such an index of the current block with the statement that names it
// (what: "Duplicate statement", "SUM function" ...); inside a function or
// procedure, where a loop counts a variable of the routine, nothing is noted.
void NoteReplacedIndex(const std::string& name, const std::string& what);
// After the whole text: the first noted index whose block has a variable of
// its name gives error 224 naming both, the index's statement selected
// (true); false when there is none. Forgets the notes.
bool RefuseIndexNamedAsVariable();
void ForgetReplacedIndexes();

}  // namespace zor
