// Whether the open document holds changes that are not saved, and whose they
// are. Every model of the document (the tables, the plots, the Diagram, the
// equations) marks it changed when it is edited, and the document code marks
// it saved after a read, a save or a reset. The flag lives below every model
// so that each can mark it without knowing the document code.
//
// A change made by a statement of a running macro is that run's own; every
// other change (typed, made in a dialog or by a command the user chose, or
// left by an earlier run) is the user's work. Whatever is to empty or replace
// the document asks about the user's work first (app/discard_guard.h); a
// run may discard what it made itself, as its own statements said.
#pragma once

namespace zor {

// True for a new document and after a read or a save.
bool DocumentSaved();
// The open document changed: a save is needed to keep the change.
void MarkDocumentChanged();
// The open document is as its file holds it (after a read, save or reset).
void MarkDocumentSaved();
// Whether the unsaved changes include the user's work (any change not made
// by a statement of the macro that is running now).
bool UsersWorkUnsaved();
// A macro run ends: what it changed and left unsaved is now part of the
// document the user sees, and counts as the user's work from here on.
void AdoptRunChanges();

}  // namespace zor
