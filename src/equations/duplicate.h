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

}  // namespace zor
