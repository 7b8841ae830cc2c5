// Return to an empty document (New, Exit, before a document is read), and the
// block helpers the document reader uses.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "equations/compile_state.h"
#include "core/run_context.h"

namespace zor {

struct BlockRec;

// ActiveRun().LoadingLibrary (equations/compile_state.h), raised by the library loader
// while a library file is read: the reset then keeps the tables and plots.
// Raised by the Exit command before its reset: library routines and blocks go too.
extern bool ExitPending;

// Resets of later subsystems (tables, plots, the Diagram, the Report window)
// are added through core/document_resets.h; ResetDocument runs them.

// Empties the document: its name, Equations text and password, Main variables and
// equations, the document's routines and subprogram blocks (those of library
// files stay unless ExitPending), the kept sections and records, every option
// record in effect (the default variable information and the integration
// settings included) copied whole from the user's defaults, the document
// marked saved (core/document_state.h), DocumentVersion the program's.
void ResetDocument();

// Frees a block's variables and empties its name hash.
void ClearBlockVariables(BlockRec& b);
// The block of that name (list positions 1 on; Main is never matched),
// created when missing. A block found keeps its variables with InUse 0.
BlockRec& FindOrAddDocumentBlock(const std::string& name);

}  // namespace zor
